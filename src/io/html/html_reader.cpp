// TQzHTMLReader: HTML, XHTML fragments and optional BBCode text into the document, with CSS.
#include "io/html/html_reader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>

#include "base/code_page.h"
#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "io/html/html_entities.h"
#include "io/html/html_images.h"
#include "io/registry.h"
#include "io/writer_base.h"

namespace lumvex {

namespace {

constexpr int kMaxEntityName = 32;   // longer "&..." runs are text
constexpr int kMaxBBCode = 64;       // longer "[...]" runs are text
constexpr int kListIndent = 360;     // twips per list level
constexpr int kMaxRowSpan = 65534;

// Text with its character references decoded ("&amp;", "&#39;", "&quot;"); unknown ones stay.
std::u16string DecodeRefs(std::u16string v) {
    // Nothing is copied when the text holds no "&": the value comes back unchanged; otherwise the
    // text before the first "&" is copied at once and the scan starts there.
    std::size_t amp = v.find('&');
    if (amp == std::u16string::npos) return v;
    std::u16string out(v, 0, amp);
    for (std::size_t i = amp; i < v.size();) {
        if (v[i] == '&') {
            const std::size_t semi = v.find(';', i + 1);
            // The name between "&" and ";" may have at most 32 units: for "&amp;" at i = 0 the
            // semicolon is at 4, so the name is "amp" and 4 - 0 <= 33 holds.
            if (semi != std::u16string::npos && semi - i <= 33) {
                const int code = QzHTMLEntityCode(std::u16string_view(v).substr(i + 1, semi - i - 1));
                // Only codes above zero are replaced; for any other code the "&" is copied as a
                // plain unit and the scan goes on after it.
                if (code > 0) {
                    const char32_t c = QzHTMLEntityChar(code);
                    // Characters beyond the 16-bit range become a surrogate pair: U+1F600 minus
                    // 0x10000 is 0xF600, which gives 0xD83D (0xF600 >> 10 = 0x3D) and 0xDE00
                    // (0xF600 & 0x3FF = 0x200).
                    if (c > 0xFFFF) {
                        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                    } else {
                        out.push_back(static_cast<char16_t>(c));
                    }
                    i = semi + 1;
                    continue;
                }
            }
        }
        // An unknown or unterminated reference keeps its "&", and the characters after it are
        // copied on later turns of the loop.
        out.push_back(v[i++]);
    }
    return out;
}

// An attribute value with its character references decoded.
std::u16string Attr(const TQzCustomHTMLTag& tag, std::u16string_view name, std::u16string_view def = {}) {
    // Unlike the member Attr, this one does no code page decoding; it only decodes the references.
    return DecodeRefs(tag.ParamString(name, def));
}



// Only A to Z are folded, so selectors and attribute keywords compare without case for ASCII text
// alone.
std::u16string LowerAscii(std::u16string_view v) {
    std::u16string l(v);
    for (char16_t& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    return l;
}

// The name must already be lower case and exactly two units long, so "h7" and "H1" are not
// headings.
bool IsHeading(std::u16string_view n) { return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'; }

// Elements whose open tag closes an open p, h1..h6 (and, for li, an open li).
bool ClosesParagraph(std::u16string_view n) {
    // Used by OpenBlock: an opening tag from this list ends the innermost open p, heading, dt or
    // dd before the new block starts.
    static constexpr std::u16string_view kNames[] = {
        u"div", u"p", u"li", u"ul", u"ol", u"table", u"tr", u"td", u"th", u"center", u"blockquote", u"pre", u"dl",
        u"dt", u"dd", u"address", u"article", u"section", u"header", u"footer", u"nav", u"aside", u"main",
        u"figure", u"figcaption", u"form", u"fieldset", u"hr", u"hgroup", u"details", u"summary", u"caption"};
    return IsHeading(n) || std::find(std::begin(kNames), std::end(kNames), n) != std::end(kNames);
}

// Containers kept on the element stack (besides lists and tables).
bool IsBlockElement(std::u16string_view n) {
    // Names from this list get an element on FStack; their end tags go through PopTo, and a
    // self-closing form of them gives an empty paragraph.
    static constexpr std::u16string_view kNames[] = {
        u"div", u"p", u"center", u"blockquote", u"pre", u"dl", u"dt", u"dd", u"address", u"article",
        u"section", u"header", u"footer", u"nav", u"aside", u"main", u"figure", u"figcaption", u"form",
        u"fieldset", u"hgroup", u"details", u"summary", u"caption", u"li", u"ul", u"ol", u"table", u"tr",
        u"td", u"th", u"tdx", u"body", u"noscript", u"dir", u"menu"};
    return IsHeading(n) || std::find(std::begin(kNames), std::end(kNames), n) != std::end(kNames);
}

bool IsCellName(std::u16string_view n) { return n == u"td" || n == u"th" || n == u"tdx"; }
bool IsParagraphLike(std::u16string_view n) { return n == u"p" || IsHeading(n) || n == u"dt" || n == u"dd"; }

// Whether an open element stops the search of a close tag for name.
bool Barrier(std::u16string_view open, std::u16string_view closing) {
    // Barrier examples: an end tag "</td>" stops at an open inner table, so it cannot close the
    // outer table's cell, and "</p>" stops at an open div, so a p outside the div stays open.
    if (open == u"table") return closing != u"table";
    if (open == u"tr") return closing != u"tr" && closing != u"table";
    if (IsCellName(open)) return !IsCellName(closing) && closing != u"tr" && closing != u"table";
    if (open == u"div") return closing != u"div" && closing != u"table" && !IsCellName(closing) && closing != u"tr";
    if (open == u"ul" || open == u"ol")
        return closing == u"li";
    return false;
}

// Returns -1 for any unknown keyword; callers then leave the alignment unset.
int AlignValue(std::u16string_view v) {
    const std::u16string l = LowerAscii(v);
    if (l == u"left") return 0;
    if (l == u"center" || l == u"middle") return 1;
    if (l == u"right") return 2;
    if (l == u"justify") return 3;
    return -1;
}

// A pixel or percent attribute: pixels as twips, or a percentage (percent set).
int LengthAttr(const TQzCustomHTMLTag& tag, std::u16string_view name, int ppi, bool& percent, bool& given) {
    // Leading blanks are skipped, the integer digits are read and capped at 1,000,000, and
    // fraction digits are skipped, so "50.5%" counts as 50 percent; "given" stays false when no
    // digit came first.
    percent = given = false;
    const std::u16string v = Attr(tag, name);
    if (v.empty()) return 0;
    long long n = 0;
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ')) ++i;
    bool digits = false;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = std::min<long long>(n * 10 + (v[i] - '0'), 1000000);
        digits = true;
    }
    while (i < v.size() && ((v[i] >= '0' && v[i] <= '9') || v[i] == '.')) ++i;
    // A value such as "auto" or "%" has no digits: the result is 0 with given false, and callers
    // keep their own defaults.
    if (!digits) return 0;
    given = true;
    // Percentages are capped at 100, so "150%" gives 100.
    if (i < v.size() && v[i] == '%') {
        percent = true;
        return static_cast<int>(std::min<long long>(n, 100));
    }
    // Pixels become twips at FPixelsPerInch: "100" at 96 ppi gives 100 * 1440 / 96 = 1500; the max
    // with 1 keeps a zero ppi from dividing by zero.
    return static_cast<int>(std::min<long long>(n * 1440 / std::max(ppi, 1), 8000000));
}

// Splits on any unit at or below the blank and keeps at most 16 words; ElementStyle uses it for
// the class list.
std::vector<std::u16string> Words(std::u16string_view s) {
    std::vector<std::u16string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] <= ' ') ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] > ' ') ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
        if (out.size() >= 16) break;
    }
    return out;
}

// Paragraph values of a property set, without the character codes (runs carry those).
std::vector<TQzParValue> ParValues(const TQzTextStyle& s) {
    // Codes above QzAT_CharStyleSheet count as paragraph codes; character codes stay on the runs
    // and are not copied into paragraph formats.
    std::vector<TQzParValue> out;
    for (int i = 0; i < s.ACountAttr(); ++i) {
        int code = 0, value = 0;
        if (s._AGetQzAT_GetValue(i, code, value) && code > QzAT_CharStyleSheet) out.emplace_back(code, value);
    }
    return out;
}

}  // namespace

// An open block element: the paragraph format inside it and the state to restore at its end.
struct TQzHTMLReader::TElement {
    // The lower-case tag name; PopTo and the close tag logic compare end tags against it.
    std::u16string Name;
    TQzParFormat Format;
    // The character attributes in effect at the open tag; PopTop puts them back, so styles opened
    // inside the block end with it.
    TQzCharAttr CA;
    std::size_t FontDepth = 0;  // font stack size at the open tag
    bool IgnoredTable = false;  // a table beyond the depth cap
    bool Cell = false;          // a td/th that opened a cell
    bool List = false;          // a ul/ol that opened a list
    bool Pre = false;           // white space is kept inside (pre, or CSS white-space)
    bool Caption = false;       // a table's caption: its text is a paragraph before the table
    bool NumberPending = false; // a list item whose number no paragraph shows yet
};

// An open table: columns covered by spans, widths of the previous row, the table's own values.
struct TQzHTMLReader::TTableDef {
    // Passed to the builder's RowDef, StartCell and EndCell, so each nesting level of tables keeps
    // its own row definition.
    int Depth = 1;                 // builder depth (1 the outer table)
    TParagraph* Table = nullptr;   // made with the first cell
    TParagraph* Row = nullptr;
    bool InRow = false, InCell = false, Bordered = false;
    bool Started = false;          // the builder's table began (with the first row)
    int ColNr = 0, MaxCols = 0, PendingColSpan = 0, BorderWidth = 15;
    std::array<int, kMaxColCount> RowSpan{};      // rows each column is still covered for
    std::array<bool, kMaxColCount> SpanCont{};    // the column continues a horizontal span
    // CurDef collects the current row's cell widths and becomes PrevDef at CloseRow; a cell
    // without a width of its own copies PrevDef of its column.
    std::array<TQzCellDef, kMaxColCount> PrevDef{}, CurDef{};  // widths per column
    std::vector<TQzParValue> Values;  // table paragraph values
    std::vector<TQzParValue> RowValues;
};

// One entry per open list element, pushed by OpenList and popped when its element leaves the
// stack.
struct TQzHTMLReader::TList {
    bool Ordered = false;
    // The number style index from NumberStyleOf; 0 means no number style.
    int NumStyle = 0;
    int Start = 1;
    // Only the first item of a list writes the list's Start value as its number start.
    bool First = true;
};

// The registry entry: class name, the HTML and HTM extensions, the content test and the factory;
// the static local is built on the first call only.
const TZorvaneReaderWriterClass& TQzHTMLReader::Class() {
    static const TZorvaneReaderWriterClass c{"TQzHTMLReader", {"HTML", "HTM"}, &QzAcceptsHTMLContents,
                                             &QzCreateReaderWriter<TQzHTMLReader>};
    return c;
}

// The entity table is installed before any reference can be looked up.
TQzHTMLReader::TQzHTMLReader(TQzRTFDataCollection* doc) : TQzCustomTextReader(doc) { QzInstallHTMLEntities(); }

TQzHTMLReader::~TQzHTMLReader() = default;

void TQzHTMLReader::SetOptions(std::string_view text) {
    TQzCustomTextReader::SetOptions(text);
    // Options without any "-" switch the BBCode, line-end and ignore-HTML flags off; otherwise
    // each named option can only switch its flag on, and span objects follow whichever option is
    // named.
    if (text.find('-') == std::string_view::npos) {
        FOptuseBBCodes = FOptuseCR = FOptIgnoreSTDHTML = false;
    } else {
        FOptuseBBCodes = FOptuseBBCodes || HasOption("-usebbcodes,");
        FOptuseCR = FOptuseCR || HasOption("-usecr,");
        FOptIgnoreSTDHTML = FOptIgnoreSTDHTML || HasOption("-ignorehtml,");
        // When both span options are named, "-spanobjects," wins because it is tested first.
        if (HasOption("-spanobjects,")) FOptNoSpanObjects = false;
        else if (HasOption("-nospanobjects,")) FOptNoSpanObjects = true;
        FOptIgnoreSpan = FOptIgnoreSpan || HasOption("-ignorespan,");
        FOptIgnoreEmptySpan = FOptIgnoreEmptySpan || HasOption("-ignoreemptyspan,");
        FOptOnlyInBodyTag = FOptOnlyInBodyTag || HasOption("-onlyinbodytag,");
    }
    // FLoadDIVTree follows FOptDivTree after both branches.
    FLoadDIVTree = FOptDivTree;
}

// ---------------------------------------------------------------- run

TQzRTFDataBlock* TQzHTMLReader::Parse(TQzStream& source) {
    // Every per-read container is cleared, so a reader used twice starts each read with empty
    // stacks, tables, lists and style sheets.
    TQzCustomTextReader::Parse(source);
    FStack.clear();
    FTables.clear();
    FLists.clear();
    FFontStack.clear();
    FCSS.Clear();
    // On an exception the builder is released before rethrowing, so no builder outlives a failed
    // read.
    try {
        ReadGuarded([&] {
            FBuilder = std::make_unique<TQzDocBuilder>(*this);
            FBuilder->SetIgnoreTableWidth(true);
            // Output goes to the body block of all pages before anything is written.
            SelectBlock(qzIsBody, qzraOnAllPages, u"");
            // Each margin becomes 360 twips (a quarter inch) unless only the body is loaded or
            // page margins are to be ignored.
            if (!FLoadBodyOnly && !(FLoadOptions & QzOpt(loIgnorePageMargins))) {
                TTextHeader& h = FRTFDataCollection->Header();
                h.SetLeftMargin(360);
                h.SetRightMargin(360);
                h.SetTopMargin(360);
                h.SetBottomMargin(360);
            }
            if (FAttrInterface) FAttrInterface->Clear();
            // FBodyCA is the base character format; an opening body tag restores it and adds the
            // body's CSS.
            FBodyCA = FAttrInterface ? FAttrInterface->CA() : TQzCharAttr();
            // When the option asks for it and a STARTFRAGMENT marker lies ahead, text is held back
            // until the start-fragment tag clears FWaiting.
            FWaiting = FOptWaitForFragment && LookAhead("STARTFRAGMENT", 500);
            // Without a code page option, 8-bit text is read as code page 1252 until a charset or
            // UTF-8 detection says otherwise.
            FCodePage = &CodePage::FromNumber(FOptCodePage > 0 ? FOptCodePage : 1252);
            Run();
            Finish();
        });
    } catch (...) {
        FBuilder.reset();
        throw;
    }
    FBuilder.reset();
    return FRTFData;
}

void TQzHTMLReader::Run() {
    // Byte order marks choose the encoding before anything else can.
    const int b0 = ReadByte();
    // A second byte is read only when a first exists, so an empty input gives b0 = b1 = -1 and no
    // unread.
    const int b1 = b0 >= 0 ? ReadByte() : -1;
    if (b0 == 0xFF && b1 == 0xFE) {
        FInput.SetCharUnit(TQzCharUnit::cuUtf16LE);
    } else if (b0 == 0xFE && b1 == 0xFF) {
        FInput.SetCharUnit(TQzCharUnit::cuUtf16BE);
    } else {
        // Bytes that are no byte order mark are put back in the same count they were read, so the
        // first characters of the page are parsed normally.
        if (b1 >= 0) FInput.UnreadChars(2);
        else if (b0 >= 0) FInput.UnreadChars(1);
        if (HasUTF8Mark()) {
            FUtf8 = FNowUTF8 = FOptUTF8 = true;
            FCharsetDeclared = true;
        }
    }
    // The UTF-8 option forces UTF-8 decoding even without a mark.
    if (FOptUTF8) FUtf8 = FNowUTF8 = true;
    // "units": after a UTF-16 byte order mark the input yields 16-bit units, which need no
    // charset; a later meta charset is then ignored.
    const bool units = FInput.CharUnit() != TQzCharUnit::cuByte;
    if (units) FCharsetDeclared = true;
    TQzCustomHTMLTag tag;
    int c;
    // Main loop: each character is a tag start, an entity start, a BBCode start, a line end under
    // "-usecr," or text.
    while ((c = ReadChar()) >= 0) {
        if (c == '<' && !FOptIgnoreSTDHTML) {
            // A tag starts with a letter, "/", "!" or "?"; any other "<" is text ("1 <2", "<&>").
            const int next = ReadChar();
            // The character after "<" is only peeked: it is put back for ReadTag or for the text.
            if (next >= 0) FInput.UnreadChars(1);
            const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
            if (!letter && next != '/' && next != '!' && next != '?') {
                if (TextAllowed()) TextByte('<');
                continue;
            }
            // Pending text is written before the tag takes effect, so it keeps the attributes it
            // was read with.
            FlushText();
            tag.Clear();
            ReadTag(tag);
            // ReadTag found no tag: the "<" becomes text.
            if (tag.Typ() == qzttNoTag) {
                if (TextAllowed()) TextByte('<');
                continue;
            }
            HandleTag(tag);
            continue;
        }
        if (c == '&') {
            ReadEntity();
            continue;
        }
        if (c == '[' && FOptuseBBCodes) {
            std::u16string code;
            int d = 0;
            // A BBCode name is read up to "]" and may not cross "[", a line end or "<"; past
            // kMaxBBCode units the read stops and the run stays text.
            while (static_cast<int>(code.size()) <= kMaxBBCode && (d = ReadChar()) >= 0 && d != ']' && d != '[' &&
                   d != '\n' && d != '\r' && d != '<')
                code.push_back(static_cast<char16_t>(d));
            // Without a closing "]", the stop character is put back and "[" plus the units read
            // are written as text.
            if (d != ']') {
                if (d >= 0) FInput.UnreadChars(1);
                if (TextAllowed()) {
                    TextByte('[');
                    // In unit input each unit goes through PutUnit; in byte input ASCII goes
                    // through TextByte, which also collapses blanks.
                    for (char16_t ch : code) units || ch >= 0x80 ? PutUnit(ch) : TextByte(ch);
                }
                continue;
            }
            FlushText();
            tag.Clear();
            // An empty or unknown code such as "[foo]" is written back as the literal text
            // "[foo]".
            if (code.empty() || !ProcessBBCode(code, tag)) {
                if (TextAllowed()) {
                    TextByte('[');
                    for (char16_t ch : code) units || ch >= 0x80 ? PutUnit(ch) : TextByte(ch);
                    TextByte(']');
                }
            } else if (tag.Typ() != qzttNoTag) {
                HandleTag(tag);
            }
            continue;
        }
        // With "-usecr,", a CR or an LF not after a CR ends the paragraph, so CR LF gives one end;
        // not inside BBCode blocks or pre text.
        if ((c == '\r' || (c == '\n' && FInput.LastChar != '\r')) && FOptuseCR && FBBBlocks == 0 && TextAllowed() && !FPre) {
            FlushText();
            FBuilder->EndParagraph();
            FHasSPC = FLineHasText = false;
            continue;
        }
        // Text in the head, in hidden elements or between table cells is dropped.
        if (!TextAllowed()) continue;
        if (units) {
            if (c < 0x80) TextByte(c);
            else PutUnit(static_cast<char16_t>(c));
        } else {
            TextByte(c);
        }
    }
    FlushText();
}

void TQzHTMLReader::Finish() {
    // Everything still open is closed in order: elements first (which closes their tables and
    // lists), then tables left without an element, then the builder.
    FlushText();
    while (!FStack.empty()) PopTop(u"");
    while (!FTables.empty()) CloseTable();
    FFontStack.clear();
    FBuilder->Finish();
    // A read that produced no paragraph still leaves one empty paragraph.
    if (FRTFData && !FRTFData->FirstParOrNull()) FBuilder->Paragraph();  // a document has a paragraph
    if (FRTFData) FRTFData->RenumberText();
    // The title bytes are decoded only now, with the charset known at the end, since a meta
    // charset may follow the title.
    if (FInput.CharUnit() == TQzCharUnit::cuByte) FTitle = DecodeBytes(FTitleBytes);
    FTitle = DecodeRefs(FTitle);
    // Control characters of the title, line ends included, become blanks before it is stored as
    // the "Title" variable.
    for (char16_t& c : FTitle)
        if (c < ' ') c = ' ';
    if (!FTitle.empty()) FRTFDataCollection->Variables().SetString(u"Title", FTitle);
}

// ---------------------------------------------------------------- text

bool TQzHTMLReader::TextAllowed() const {
    // Text is not written while the head is read, while a fragment is awaited, inside a select, or
    // inside hidden elements such as iframe or svg.
    if (FReadingHead || FWaiting || FInSelect || FHidden > 0) return false;
    // Inside a table but outside a cell text is dropped, unless deeper tables are being flattened
    // or a caption comes before the table's first row.
    if (!FTables.empty() && !FTables.back()->InCell && FTablesIgnored == 0 &&
        !(FCaption > 0 && !FTables.back()->Started))
        return false;
    return true;
}

void TQzHTMLReader::TextByte(int c) {
    // In pre text CR is dropped, LF ends the paragraph (but the first LF after <pre> is skipped),
    // NUL is dropped and every other byte is kept, blanks included.
    if (FPre > 0) {
        if (c == '\r') return;
        if (c == '\n') {
            if (FSkipNextLF) {
                FSkipNextLF = false;
                return;
            }
            FlushText();
            FBuilder->EndParagraph();
            FLineHasText = false;
            return;
        }
        FSkipNextLF = false;
        if (c == 0) return;
        FLineHasText = true;
        FPendingBytes.push_back(static_cast<char>(c));
        return;
    }
    // Outside pre, white space runs collapse into one pending blank, written only before the next
    // visible character and only after text on the line: "  a \n b" gives "a b".
    if (c <= ' ') {
        if (FLineHasText) FHasSPC = true;
        return;
    }
    // The first non-ASCII byte of a page without a declared charset decides between UTF-8 and the
    // code page.
    if (c >= 0x80 && !FCharsetDeclared) DetectUtf8(c);
    // The pending blank goes before the character, so a blank at the end of a block is never
    // written.
    if (FHasSPC) {
        FPendingBytes.push_back(' ');
        FHasSPC = false;
    }
    FLineHasText = true;
    FPendingBytes.push_back(static_cast<char>(c));
}

void TQzHTMLReader::DetectUtf8(int first) {
    // No charset was named: text that is UTF-8 where it first leaves ASCII is read as UTF-8.
    FCharsetDeclared = true;
    std::string seq(1, static_cast<char>(first));
    // Number of continuation bytes the lead byte asks for: 0xF0 and above 3, 0xE0 and above 2,
    // 0xC0 and above 1; 0x80 to 0xBF lead nothing and never choose UTF-8.
    const int need = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    int got = 0;
    for (; got < need; ++got) {
        const int d = ReadByte();
        if (d < 0) break;
        seq.push_back(static_cast<char>(d));
        // A byte that is no continuation byte ends the sequence; it is counted so that it is put
        // back too.
        if ((d & 0xC0) != 0x80) {
            ++got;
            break;
        }
    }
    // All bytes read after the first are put back and are read again as ordinary text.
    if (got) FInput.UnreadChars(got);
    // "é" as C3 A9 is valid and switches to UTF-8; Latin-1 E9 followed by "t" is not, so the code
    // page stays, and either way no further detection runs.
    if (need > 0 && IsValidUtf8(seq)) {
        FUtf8 = FNowUTF8 = true;
        FCodePage = nullptr;
    }
}

void TQzHTMLReader::PutUnit(char16_t c) {
    if (c == 0xFEFF) return;  // a byte-order mark inside the text is no character
    // Pending bytes are decoded first so byte text and unit text keep their order in the run.
    DecodePending();
    // Outside pre a pending blank is written before the unit, as TextByte does for bytes.
    if (FPre == 0 && FHasSPC) {
        FRun.push_back(u' ');
        FHasSPC = false;
    }
    FLineHasText = true;
    FRun.push_back(c);
}

void TQzHTMLReader::PrintChar(char32_t c) {
    if (c == 0) return;
    if (c > 0xFFFF) {
        PutUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        // The low surrogate skips PutUnit, so no pending blank can come between the two halves.
        FRun.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        PutUnit(static_cast<char16_t>(c));
    }
}

std::u16string TQzHTMLReader::Attr(const TQzCustomHTMLTag& tag, std::u16string_view name,
                                   std::u16string_view def) const {
    // In byte input with an 8-bit page, a value whose units all lie below 0x100 with some at 0x80
    // or above holds raw bytes; they are decoded with the page, so "caf\xE9" on page 1252 gives
    // "café".
    std::u16string v = tag.ParamString(name, def);
    // Values of 8-bit pages hold their bytes as characters: decode them like the text.
    if (!FNowUTF8 && FCodePage && FInput.CharUnit() == TQzCharUnit::cuByte &&
        std::any_of(v.begin(), v.end(), [](char16_t c) { return c >= 0x80; }) &&
        std::all_of(v.begin(), v.end(), [](char16_t c) { return c < 0x100; }))
        v = FCodePage->Decode(std::string(v.begin(), v.end()));
    return DecodeRefs(std::move(v));
}

std::u16string TQzHTMLReader::DecodeBytes(std::string_view bytes) const {
    // UTF-8 is used when the text is UTF-8 or no code page is set (DetectUtf8 and a UTF-8 charset
    // clear it); pure ASCII is widened without a lookup.
    if (FUtf8 || !FCodePage) return Utf8ToUtf16(bytes);
    if (IsAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
    return FCodePage->Decode(bytes);
}

void TQzHTMLReader::DecodePending() {
    if (FPendingBytes.empty()) return;
    // An empty run takes ASCII bytes by widening them; otherwise the decoded text is appended
    // after what the run holds.
    if (FRun.empty() && IsAscii(FPendingBytes)) FRun.assign(FPendingBytes.begin(), FPendingBytes.end());
    else FRun += DecodeBytes(FPendingBytes);
    FPendingBytes.clear();
}

void TQzHTMLReader::FlushText() {
    DecodePending();
    if (FRun.empty()) return;
    // Any written text clears the innermost element's pending number, so a later block in the same
    // list item does not copy the item's numbered format.
    if (!FStack.empty()) FStack.back()->NumberPending = false;
    FBuilder->Text(FRun);
    FRun.clear();
}

void TQzHTMLReader::BreakLine() {
    // After a line or paragraph break, blanks before the next text are dropped.
    FHasSPC = false;
    FLineHasText = false;
}

void TQzHTMLReader::ReadEntity() {
    std::u16string name;
    int c = -1;
    // The name ends at a blank or control character, "<", ";", "&", the end of input, or after 32
    // units.
    while (static_cast<int>(name.size()) < kMaxEntityName && (c = ReadChar()) > ' ' && c != '<' && c != ';' &&
           c != '&')
        name.push_back(static_cast<char16_t>(c));
    // Only a name closed by ";" is looked up; "&amp" without a semicolon stays text.
    if (c == ';' && !name.empty()) {
        const int code = QzHTMLEntityCode(name);
        if (code >= 0) {
            if (!TextAllowed()) return;
            // Code 173 writes no character: the pending text is flushed and the next character is
            // marked instead.
            if (code == 173) {  // soft hyphen: a mark on the next character
                FlushText();
                FLastWasHyphen = true;
                return;
            }
            // Code 0 is a known name that writes nothing.
            if (code >= 1) PrintChar(QzHTMLEntityChar(code));
            return;
        }
    }
    // No entity: "&" and the characters read are text; the character that ended the name is read again.
    if (c >= 0 && c != ';') FInput.UnreadChars(1);
    if (!TextAllowed()) return;
    const bool units = FInput.CharUnit() != TQzCharUnit::cuByte;
    TextByte('&');
    for (char16_t ch : name) units && ch >= 0x80 ? PutUnit(ch) : TextByte(ch);
    if (c == ';') TextByte(';');
}

void TQzHTMLReader::ReadRawText(std::u16string_view closing) {
    // Everything up to "</" + closing (without case) is the element's text.
    std::string bytes;
    // Byte input collects raw bytes for later decoding; unit input collects units directly.
    std::u16string units;
    const bool wide = FInput.CharUnit() != TQzCharUnit::cuByte;
    int c;
    while ((c = ReadChar()) >= 0) {
        if (c == '<') {
            // After "<", "/" and the closing name are matched one character at a time; "read"
            // counts the characters taken, so a mismatch can put them all back.
            std::size_t k = 0;
            int d = ReadChar();
            bool match = d == '/';
            int read = d >= 0 ? 1 : 0;
            while (match && k < closing.size()) {
                d = ReadChar();
                if (d < 0) {
                    match = false;
                    break;
                }
                ++read;
                // Only A to Z are folded, so the closing name must be given in lower case.
                if ((d >= 'A' && d <= 'Z' ? d + 32 : d) != closing[k]) match = false;
                ++k;
            }
            if (match) {
                // Attributes and blanks of the end tag are skipped up to its ">".
                while ((d = ReadChar()) >= 0 && d != '>') {
                }
                break;
            }
            // A "<" that starts no matching end tag is kept as text: "<style>a<b</style>" gives
            // "a<b".
            FInput.UnreadChars(read);
        }
        if (wide) units.push_back(static_cast<char16_t>(c));
        else bytes.push_back(static_cast<char>(c));
        // Past 64 Mi characters the element's text ends and the rest of the input is read as
        // normal markup.
        if (bytes.size() + units.size() > (64u << 20)) break;  // a runaway element: the rest is dropped
    }
    // FCollectedBytes keeps the raw bytes (empty in unit input) for callers that decode later,
    // such as the title.
    FCollected = wide ? units : DecodeBytes(bytes);
    FCollectedBytes = std::move(bytes);
}

// ---------------------------------------------------------------- tags

void TQzHTMLReader::HandleTag(TQzCustomHTMLTag& tag) {
    // A new serial per tag makes ElementStyle's cache miss even when the same tag object is reused
    // for the next tag.
    ++FTagSerial;
    switch (tag.Typ()) {
    case qzttStartFragment:
        FWaiting = false;
        return;
    case qzttEndFragment:
        // Fragment markers are handled even while waiting: the end marker makes the reader wait
        // again for another start marker.
        if (FOptWaitForFragment) FWaiting = true;
        return;
    case qzttProcessing:
        ProcessingTag(tag);
        return;
    case qzttComment:
    case qzttCData:
        return;
    default: break;
    }
    if (FWaiting) return;
    const std::u16string& n = tag.NameLowercase();
    // Table section and column tags are ignored in both forms, so their rows go straight into the
    // table.
    if (n == u"tbody" || n == u"thead" || n == u"tfoot" || n == u"colgroup" || n == u"col") return;
    if (tag.Typ() == qzttClosing) {
        CloseTag(tag);
        return;
    }
    static constexpr std::u16string_view kEmpty[] = {u"img", u"br", u"meta", u"input", u"pagenr", u"tab", u"page",
                                                     u"pagecount", u"hr", u"link", u"wbr", u"area", u"base",
                                                     u"pagebreak", u"pageref", u"textobj"};
    // A tag counts as empty when it is written "<x/>" or its name is a void element such as img or
    // br, slash or not.
    if (tag.Typ() == qzttEmpty || std::find(std::begin(kEmpty), std::end(kEmpty), n) != std::end(kEmpty)) {
        if (tag.Typ() == qzttEmpty && (n == u"textobj")) {
            EmptyTag(tag);
            return;
        }
        // A self-closing block name such as "<div/>" gives an empty paragraph in EmptyTag; a
        // self-closing inline name like "<b/>" does nothing.
        if (std::find(std::begin(kEmpty), std::end(kEmpty), n) != std::end(kEmpty) || n == u"section" ||
            n == u"p" || IsBlockElement(n)) {
            EmptyTag(tag);
            return;
        }
        // <b/> and the like: nothing to open.
        return;
    }
    OpenTag(tag);
}

void TQzHTMLReader::ProcessingTag(const TQzCustomHTMLTag& tag) {
    // An "<?xml encoding=...?>" declaration is used only when no charset has been declared yet.
    if (tag.NameEqual(u"xml") && tag.HasParam(u"encoding") && !FCharsetDeclared) SetCharset(Attr(tag, u"encoding"));
}

void TQzHTMLReader::SetCharset(std::u16string_view name) {
    // Charset names are used only for byte input.
    if (FInput.CharUnit() != TQzCharUnit::cuByte) return;  // a byte order mark decided
    const std::string n = Utf16ToUtf8(name);
    const int cp = QzHTMLCharsetCodePage(n);
    FCharsetDeclared = true;
    // 65001 is the UTF-8 code page: text is decoded as UTF-8 from here on.
    if (cp == 65001) {
        FUtf8 = FNowUTF8 = true;
        FCodePage = nullptr;
        return;
    }
    try {
        // The page is taken by number when the name maps to one, otherwise by name; a throw leaves
        // the previous FCodePage in place.
        FCodePage = cp > 0 ? &CodePage::FromNumber(cp) : &CodePage::Get(n);
        FUtf8 = FNowUTF8 = false;
    } catch (const std::exception&) {
        FCharsetDeclared = false;  // unknown name: the text decides
    }
}

void TQzHTMLReader::Meta(const TQzCustomHTMLTag& tag) {
    // "<meta charset=...>" names the charset directly; the http-equiv form carries it in
    // "content".
    if (tag.HasParam(u"charset") && !tag.HasParam(u"content")) {
        SetCharset(Attr(tag, u"charset"));
        return;
    }
    // From "text/html; charset=ISO-8859-1" the lower-cased text after "charset", blanks and "=" is
    // passed on, here "iso-8859-1".
    const std::u16string content = ToLowerFull(Attr(tag, u"content"));
    const std::size_t p = content.find(u"charset");
    if (p == std::u16string::npos) return;
    std::size_t i = p + 7;
    while (i < content.size() && (content[i] == ' ' || content[i] == '=')) ++i;
    SetCharset(std::u16string_view(content).substr(i));
}

void TQzHTMLReader::EmptyTag(TQzCustomHTMLTag& tag) {
    const std::u16string& n = tag.NameLowercase();
    // Meta and link tags are handled even in the head; every other empty tag there is ignored
    // until the body starts.
    if (n == u"meta") return Meta(tag);
    if (n == u"link") return LinkedStyleSheet(tag);
    if (FReadingHead && !FInBody) return;
    if (n == u"br") {
        if (!TextAllowed()) return;
        // A line break inside the paragraph; the next line starts without a pending blank.
        FBuilder->Char(10);
        BreakLine();
        return;
    }
    if (n == u"img" || (n == u"input" && tag.ParamEqual(u"type", u"image"))) {
        if (TextAllowed()) Image(tag);
        return;
    }
    if (n == u"hr") return HorizontalLine(tag);
    if (n == u"tab") {
        if (!TextAllowed()) return;
        FBuilder->Char(9);
        FLineHasText = true;
        return;
    }
    if (n == u"pagenr" || n == u"pagecount") {
        if (TextAllowed()) FBuilder->Object(qzobjTextObject, n == u"pagenr" ? u"PAGE" : u"NUMPAGES", u"");
        return;
    }
    if (n == u"textobj") {
        if (TextAllowed()) {
            if (TQzTextObj* o = FBuilder->Object(qzobjTextObject, Attr(tag, u"name"), Attr(tag, u"source")))
                o->SetExtraProp(u"iparam", Utf8ToUtf16(std::to_string(tag.ParamValue(u"iparam", 0))));
        }
        return;
    }
    if (n == u"pageref") {
        if (TextAllowed()) FBuilder->Object(qzobjReference, Attr(tag, u"name"), Attr(tag, u"text"));
        return;
    }
    // A page break closes any open p, ends the block and marks the next paragraph for a page
    // break; an empty "<section/>" also asks for a section break.
    if (n == u"page" || n == u"pagebreak" || (n == u"section" && tag.Typ() == qzttEmpty)) {
        CloseOpenParagraphElement();
        BreakBlock();
        FNextParNeedsPageBreak = true;
        if (n == u"section") FBuilder->SectionBreak();
        return;
    }
    // "<p/>" and other self-closing block names: the block is ended, an empty paragraph is ended
    // and the block is ended again, leaving one blank paragraph.
    if (n == u"p" || IsBlockElement(n)) {
        // <p/>: an empty paragraph.
        if (!TextAllowed()) return;
        CloseOpenParagraphElement();
        BreakBlock();
        FBuilder->EndParagraph();
        BreakBlock();
    }
}

void TQzHTMLReader::OpenTag(TQzCustomHTMLTag& tag) {
    const std::u16string& n = tag.NameLowercase();
    if (n == u"head") {
        // A head tag after the body has started is ignored.
        if (!FInBody) FReadingHead = true;
        return;
    }
    if (n == u"body") {
        FReadingHead = false;
        FInBody = true;
        // The body tag restarts from the saved body format, applies its CSS and keeps the result
        // as the new base.
        if (FAttrInterface) {
            FAttrInterface->SetCA(FBodyCA);
            ApplyCharCSS(tag, false);
            FBodyCA = FAttrInterface->CA();
        }
        return;
    }
    if (n == u"html" || n == u"meta" || n == u"link") return;
    if (n == u"title") {
        ReadRawText(u"title");
        // Both forms of the title are kept: bytes for decoding at the end, decoded text for unit
        // input.
        FTitleBytes = FCollectedBytes;  // decoded at the end: a charset may follow the title
        FTitle = FCollected;
        return;
    }
    if (n == u"style") {
        ReadRawText(u"style");
        if (!(FLoadHTMLOptions & QzOpt(loIgnoreEmbeddedCSSStyleSheet))) AddStyleSheet(FCollected);
        return;
    }
    // The element's content up to its end tag is read and discarded, so markup inside is not
    // parsed.
    if (n == u"script" || n == u"textboxcode" || n == u"template") {
        // Scripts are never run, and their text is not kept.
        ReadRawText(n);
        return;
    }
    if (n == u"select") {
        FInSelect = true;
        return;
    }
    // Before a body tag, only block elements and b, i, a, span and font end the head; other tags
    // there are ignored.
    if (FReadingHead && !FInBody) {
        // Body content without a body tag ends the head.
        if (!IsBlockElement(n) && n != u"b" && n != u"i" && n != u"a" && n != u"span" && n != u"font") return;
        FReadingHead = false;
    }
    if (n == u"textbox" || n == u"iframe" || n == u"object" || n == u"svg" || n == u"math" || n == u"button" ||
        n == u"datalist") {
        // Hidden elements count up and record their names; CloseTag drops everything from the
        // innermost matching name, so misnested hidden end tags still close.
        ++FHidden;
        FHiddenTags.push_back(n);
        return;
    }
    if (n == u"ul" || n == u"ol" || n == u"dir" || n == u"menu") return OpenList(tag, n == u"ol");
    if (n == u"li") return ListItem(tag);
    if (n == u"table") return OpenTable(tag);
    if (n == u"tr") return OpenRow(tag);
    if (IsCellName(n)) return OpenCell(tag);
    if (IsBlockElement(n)) return OpenBlock(tag);
    if (n == u"a") return Anchor(tag);
    // Spans become character formatting through the font stack when span objects are off or spans
    // are to be ignored.
    if (n == u"font" || (n == u"span" && (FOptNoSpanObjects || FOptIgnoreSpan))) return Font(tag);
    if (n == u"span") {
        // With "-ignoreemptyspan,", a span without style, class or id has no effect at all.
        if (FOptIgnoreEmptySpan && !tag.HasParam(u"style") && !tag.HasParam(u"class") && !tag.HasParam(u"id")) return;
        FlushText();
        // FSpanObjects counts span objects that were opened, so only that many span end tags close
        // a span object.
        if (FBuilder->Object(qzobjSPANStyle, Attr(tag, u"name"), Attr(tag, u"style"), false, true)) ++FSpanObjects;
        return;
    }
    if (n == u"b" || n == u"strong") return InlineStyle(tag, afsBold, afsBold, false);
    if (n == u"i" || n == u"em" || n == u"cite" || n == u"var" || n == u"dfn" || n == u"address")
        return InlineStyle(tag, afsItalic, afsItalic, false);
    if (n == u"u" || n == u"ins") return InlineStyle(tag, afsUnderline, afsUnderline, false);
    if (n == u"s" || n == u"strike" || n == u"del") return InlineStyle(tag, afsStrikeOut, afsStrikeOut, false);
    // Subscript clears superscript and the other way round; the other inline styles only add their
    // own flag.
    if (n == u"sub") return InlineStyle(tag, afsSub, afsSuper, true);
    if (n == u"sup" || n == u"super") return InlineStyle(tag, afsSuper, afsSub, true);
    if (n == u"code" || n == u"tt" || n == u"kbd" || n == u"samp") {
        PushFont(n);
        if (FAttrInterface) FAttrInterface->SetFontName(u"Courier New");
        ApplyCharCSS(tag, true);
        return;
    }
    if (n == u"small" || n == u"big" || n == u"mark" || n == u"q" || n == u"abbr" || n == u"label" ||
        n == u"time" || n == u"nobr" || n == u"bdi" || n == u"bdo" || n == u"acronym" || n == u"data") {
        PushFont(n);
        // small is 5/6 of the size with a floor of 6, big is 6/5: at 12 points small gives 10 and
        // big 14.4; an unknown size counts as 12.
        if (FAttrInterface && (n == u"small" || n == u"big")) {
            const double size = FAttrInterface->GetFontSize();
            const double base = size > 0 ? size : 12;
            FAttrInterface->SetFontSize(n == u"small" ? std::max(base * 5 / 6, 6.0) : base * 6 / 5);
        }
        if (FAttrInterface && n == u"mark") FAttrInterface->SetBGColor(RGBToColor(255, 255, 0));
        ApplyCharCSS(tag, true);
        return;
    }
    if (n == u"mergefield") {
        if (TextAllowed()) FBuilder->Object(qzobjMergeField, Attr(tag, u"name"), Attr(tag, u"command"), false, true);
        return;
    }
    if (n == u"noframes") return;
}

void TQzHTMLReader::CloseTag(const TQzCustomHTMLTag& tag) {
    const std::u16string& n = tag.NameLowercase();
    if (n == u"head") {
        FReadingHead = false;
        return;
    }
    if (n == u"select") {
        FInSelect = false;
        return;
    }
    if (n == u"body" || n == u"html") return;
    // While hidden elements are open, every end tag but a hidden element's own is ignored.
    if (FHidden > 0) {
        for (std::size_t i = FHiddenTags.size(); i-- > 0;)
            if (FHiddenTags[i] == n) {
                FHiddenTags.resize(i);
                FHidden = static_cast<int>(FHiddenTags.size());
                return;
            }
        return;
    }
    if (n == u"a") {
        // Each "<a>" pushed one FAnchors entry: empty ends a hyperlink object, "\x01" does
        // nothing, and any other value ends the bookmark of that name.
        if (FAnchors.empty()) return;
        const std::u16string name = FAnchors.back();
        FAnchors.pop_back();
        if (name.empty()) FBuilder->Object(qzobjHyperlink, u"", u"", true, false);
        else if (name != u"\x01") FBuilder->Bookmark(name, true);
        return;
    }
    // Span end tags are handled here only in span object mode; in the other modes they go to the
    // font stack below.
    if (n == u"span" && !FOptNoSpanObjects && !FOptIgnoreSpan) {
        if (FSpanObjects > 0) {
            --FSpanObjects;
            FBuilder->Object(qzobjSPANStyle, u"", u"", true, false);
        }
        return;
    }
    if (n == u"mergefield") {
        FBuilder->Object(qzobjMergeField, u"", u"", true, false);
        return;
    }
    if (n == u"p" && !FStack.empty()) {
        // </p> without an open p: an empty paragraph, as browsers show it.
        bool open = false;
        // The search for an open p stops at a barrier or at a cell, so "</p>" cannot close a p
        // outside the current cell or div.
        for (std::size_t i = FStack.size(); i-- > 0;) {
            if (FStack[i]->Name == u"p") {
                open = true;
                break;
            }
            if (Barrier(FStack[i]->Name, n) || IsCellName(FStack[i]->Name)) break;
        }
        if (!open) return;
    }
    if (IsBlockElement(n) || n == u"dir" || n == u"menu") {
        // A block end tag closes its element and every element above it; PopTo passes the name so
        // inner cells left open are reported.
        PopTo(n, true);
        return;
    }
    // Inline elements: the attributes saved at the matching open tag come back. A blank before
    // the end tag keeps the attributes of the text before it.
    for (std::size_t i = FFontStack.size(); i-- > 0;) {
        // The innermost entry with the same tag name is matched; all entries above it go with it,
        // so "<b><i>x</b>" also ends the italics.
        if (FFontStack[i].Tag == n) {
            PrintPendingBlank();
            FlushText();
            // Blocks opened after the inline element keep their own saved states.
            const std::size_t floor = FStack.empty() ? 0 : FStack.back()->FontDepth;
            // An entry below the current block's floor was opened before the block: "<b><p>x</b>"
            // keeps bold until the p ends.
            if (i < floor) return;
            if (FAttrInterface) FAttrInterface->SetCA(FFontStack[i].CA);
            FFontStack.resize(i);
            return;
        }
    }
}

// ---------------------------------------------------------------- character formatting

void TQzHTMLReader::PushFont(std::u16string_view tag) {
    // The pending blank and text are written first, so they keep the attributes from before the
    // new element.
    PrintPendingBlank();
    FlushText();
    // At the depth cap one entry is added and the entry at the current block's floor is removed,
    // so the stack does not grow past the cap.
    if (FFontStack.size() >= static_cast<std::size_t>(limits::kMaxNestingDepth)) {
        // Too deep: the oldest state stays, later ones share it.
        FFontStack.push_back(FFontStack.back());
        FFontStack.back().Tag = tag;
        FFontStack.erase(FFontStack.begin() + static_cast<std::ptrdiff_t>(FStack.empty() ? 0 : FStack.back()->FontDepth));
        return;
    }
    // Each entry pairs a tag name with the character attributes to restore at its end tag.
    FFontStack.push_back({std::u16string(tag), FAttrInterface ? FAttrInterface->CA() : TQzCharAttr()});
}

void TQzHTMLReader::PrintPendingBlank() {
    // A collapsed blank is written now when text precedes it on the line, so it takes the
    // attributes in effect before a style change.
    if (!FHasSPC || !FLineHasText || !TextAllowed()) return;
    FHasSPC = false;
    if (FInput.CharUnit() == TQzCharUnit::cuByte) FPendingBytes.push_back(' ');
    else FRun.push_back(u' ');
}

void TQzHTMLReader::InlineStyle(const TQzCustomHTMLTag& tag, TOneWrtStyle on, TOneWrtStyle off, bool hasOff) {
    // The state is saved before the flag changes, so the end tag restores it exactly.
    PushFont(tag.NameLowercase());
    if (!FAttrInterface) return;
    FAttrInterface->IncludeStyle(on);
    if (hasOff) FAttrInterface->ExcludeStyle(off);
    ApplyCharCSS(tag, true);
}

void TQzHTMLReader::Font(const TQzCustomHTMLTag& tag) {
    // CSS of the font tag applies first; size, color, bgcolor and face attributes then override
    // it.
    PushFont(tag.NameLowercase());
    if (!FAttrInterface) return;
    ApplyCharCSS(tag, true);
    if (tag.NameEqual(u"span")) return;
    const std::u16string size = Attr(tag, u"size");
    // Size forms: "5" is size 5, "+1" is 3 + 1 = 4 and "-2" is 1 on the HTML scale; a value
    // containing "pt" (as BBCode size gives) is points, capped at 1638.
    if (!size.empty()) {
        int n = 0;
        bool digits = false, rel = false, minus = false;
        std::size_t i = 0;
        if (size[0] == '+' || size[0] == '-') {
            rel = true;
            minus = size[0] == '-';
            i = 1;
        }
        for (; i < size.size() && size[i] >= '0' && size[i] <= '9'; ++i) {
            n = std::min(n * 10 + (size[i] - '0'), 10000);
            digits = true;
        }
        if (digits) {
            // Digits are capped at 10000 during the scan, so a long value cannot overflow.
            if (ToLowerFull(size).find(u"pt") != std::u16string::npos) FAttrInterface->SetFontSize(std::min(n, 1638));
            else FAttrInterface->SetFontSize(QzHTMLFontSizePoints(rel ? 3 + (minus ? -n : n) : n));
        }
    }
    if (tag.HasParam(u"color")) FAttrInterface->SetColorString(Attr(tag, u"color"));
    if (tag.HasParam(u"bgcolor")) FAttrInterface->SetBGColorString(Attr(tag, u"bgcolor"));
    if (tag.HasParam(u"face")) {
        const std::u16string face = QzCSSFontFamily(Attr(tag, u"face"));
        if (!face.empty()) FAttrInterface->SetFontName(face);
    }
}

void TQzHTMLReader::ApplyCharCSS(const TQzCustomHTMLTag& tag, bool charStyle) {
    // Without an attribute interface there is nothing to change; an empty style leaves the
    // attributes as they are.
    if (!FAttrInterface) return;
    const TQzCSSParserStyleQz& style = ElementStyle(tag, charStyle);
    if (!style.FElemements.empty()) style.ApplyToAttr(*FAttrInterface, FPixelsPerInch);
}

const TQzCSSParserStyleQz& TQzHTMLReader::ElementStyle(const TQzCustomHTMLTag& tag, bool charStyle) const {
    // One tag asks several times (paragraph, white space, characters): the answer is kept.
    TStyleCache& cache = FStyleCache[charStyle ? 1 : 0];
    // Two cache slots, paragraph and character; a hit needs the same tag object, the same serial,
    // name and parameter count, so OpenBlock's repeated calls reuse one result.
    if (cache.Tag == &tag && cache.Serial == FTagSerial && cache.Name == tag.NameLowercase() &&
        cache.Params == tag.ParamCount())
        return cache.Style;
    cache.Tag = &tag;
    cache.Serial = FTagSerial;
    cache.Name = tag.NameLowercase();
    cache.Params = tag.ParamCount();
    TQzCSSParserStyleQz& s = cache.Style;
    // The slot is rebuilt in place; a returned reference stays valid until the next call for
    // another tag with the same slot.
    s = TQzCSSParserStyleQz();
    s.IsCharStyle = charStyle;
    const std::u16string& t = tag.NameLowercase();
    if (!FRules.empty()) {
        // Rules are merged in this order: element name, each class (".c", then "p.c"), then the id
        // ("#i", then "p#i").
        auto add = [&](const std::u16string& key) {
            if (auto it = FRules.find(key); it != FRules.end()) s.Merge(*it->second);
        };
        add(t);
        const std::u16string cls = Attr(tag, u"class");
        // Class names are lower-cased and split into at most 16 words.
        if (!cls.empty())
            for (const std::u16string& c : Words(LowerAscii(cls))) {
                add(u"." + c);
                add(t + u"." + c);
            }
        const std::u16string id = Attr(tag, u"id");
        if (!id.empty()) {
            const std::u16string l = LowerAscii(id);
            add(u"#" + l);
            add(t + u"#" + l);
        }
    }
    // The style attribute is set last, unless the load options ignore it.
    if (!(FLoadHTMLOptions & QzOpt(loIgnoreStyleParameter)) && tag.ParamIndex(u"style") >= 0)
        s.SetAsString(Attr(tag, u"style"));
    return s;
}

// ---------------------------------------------------------------- style sheets

void TQzHTMLReader::AddStyleSheet(std::u16string_view text) {
    // After each sheet is added the whole key map is rebuilt from every rule parsed so far.
    FCSS.Add(text);
    // Lookup by plain selector: "p", ".c", "p.c", "#i", "p#i" (lower case).
    FRules.clear();
    // Keys look like "p", ".note", "p.note", "#top" or "p#top"; a later rule with the same key
    // replaces an earlier one in the map.
    for (int i = 0; i < FCSS.StyleCount(); ++i) {
        const TQzCSSParserStyle* s = FCSS.GetAStyle(i);
        // Comments and rules with a namespace, combinators, attribute or universal selectors are
        // left out of the map.
        if (s->IsComment || !s->aNameSpace.empty() || s->FName.find_first_of(u" >+~[*") != std::u16string::npos) continue;
        std::u16string key = LowerAscii(s->aName);
        if (!s->aClass.empty()) key += u"." + LowerAscii(s->aClass);
        if (!s->aID.empty()) key += u"#" + LowerAscii(s->aID);
        if (!key.empty()) FRules[key] = s;
    }
}

void TQzHTMLReader::LinkedStyleSheet(const TQzCustomHTMLTag& tag) {
    if (FLoadHTMLOptions & QzOpt(loIgnoreLinkedCSSStyleSheet)) return;
    if (!ToLowerFull(Attr(tag, u"rel")).starts_with(u"stylesheet")) return;
    // Only a rel starting with "stylesheet" is read; the href's text is taken as given by
    // NormalizedParamString.
    const std::string href = Utf16ToUtf8(tag.NormalizedParamString(u"href"));
    // Only a sheet beside the document or below its folder is read; nothing is fetched.
    if (href.empty() || href.find("://") != std::string::npos || href.front() == '/' || href.find("..") != std::string::npos ||
        href.find(':') != std::string::npos)
        return;
    // Relative sheets resolve against the CSS path when one is set, otherwise against the load
    // path; without either nothing is read.
    const std::string base = !FCssPath.empty() ? FCssPath : FLoadPath;
    if (base.empty()) return;
    std::string bytes;
    // At most 4 MiB are read; QzReadLocalFile checks the name again.
    if (!QzReadLocalFile(base, href, 4u << 20, bytes)) return;
    // A sheet that is valid UTF-8 is read as such; other sheets use the page's decoding.
    AddStyleSheet(IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : DecodeBytes(bytes));
}

// ---------------------------------------------------------------- blocks

void TQzHTMLReader::SetFormatFromStack() {
    // The builder's paragraph format is the innermost element's format, or empty when no element
    // is open.
    FBuilder->SetParagraphFormat(FStack.empty() ? TQzParFormat{} : FStack.back()->Format);
}

bool TQzHTMLReader::DropLoneNbsp() {
    // A block or cell holding a lone no-break space is how pages write an empty one.
    TParagraph* p = FCurrentParagraph;
    // Only a paragraph already written (not pending) that holds exactly one U+00A0, has no child
    // paragraphs and is a standard paragraph qualifies.
    if (FBuilder->ParagraphPending() || !p || p->CharCount() != 1 || p->CharAt(0) != 0xA0 || p->ChildPar() ||
        p->ParagraphType() != qzIsSTDPar)
        return false;
    p->DeleteChar(0);
    return true;
}

void TQzHTMLReader::BreakBlock() {
    FlushText();
    BreakLine();
    TParagraph* p = FCurrentParagraph;
    // A lone no-break space is removed and the now empty paragraph is kept as a line of its own.
    if (DropLoneNbsp()) {
        FBuilder->BreakParagraph();  // it stays, empty
        return;
    }
    // An empty paragraph (a cell not yet written to) takes the new format instead of a new paragraph.
    if (!FBuilder->ParagraphPending() && p && p->CharCount() == 0 && !p->ChildPar() &&
        p->ParagraphType() == qzIsSTDPar) {
        if (!FStack.empty())
            for (const auto& [code, value] : FStack.back()->Format.Values) {
                if (value == 0) p->ADel(code);
                else p->ASet(code, value);
            }
        return;
    }
    // Otherwise the builder breaks the paragraph; a block start or end thus never leaves two
    // breaks in a row for one empty paragraph.
    FBuilder->BreakParagraph();
}

void TQzHTMLReader::CloseOpenParagraphElement() {
    // The search runs from the innermost element outward and pops everything from the innermost p,
    // heading, dt or dd up.
    for (std::size_t i = FStack.size(); i-- > 0;) {
        const std::u16string& e = FStack[i]->Name;
        if (IsParagraphLike(e)) {
            while (FStack.size() > i) PopTop(u"");
            return;
        }
        // Structural containers end the search: a p outside a div, list, list item, quote or cell
        // stays open.
        if (e == u"tr" || e == u"ul" || e == u"ol" || e == u"div" || e == u"table" || IsCellName(e) || e == u"li" ||
            e == u"blockquote")
            return;
    }
}

bool TQzHTMLReader::PopTo(std::u16string_view name, bool closeTag) {
    for (std::size_t i = FStack.size(); i-- > 0;) {
        const std::u16string& e = FStack[i]->Name;
        // A cell name matches any cell, and "ul" or "ol" matches any list element, dir and menu
        // included.
        if (e == name || (IsCellName(name) && IsCellName(e)) || ((name == u"ul" || name == u"ol") && FStack[i]->List)) {
            while (FStack.size() > i + 1) PopTop(closeTag ? name : u"");
            // The target element itself is popped with an empty closing name, so only the elements
            // above it can be reported.
            PopTop(u"");
            return true;
        }
        // Returns false when a barrier comes first or no element matches; then nothing is popped.
        if (Barrier(e, name)) return false;
    }
    return false;
}

bool TQzHTMLReader::PushElement(const std::u16string& name, TQzParFormat format, bool force) {
    // Structural table elements pass force, so rows and cells stay paired with the builder's table
    // calls even past the nesting cap.
    if (!force && FStack.size() >= static_cast<std::size_t>(limits::kMaxNestingDepth)) {
        // Too deep: the element is not kept; its content stays in the enclosing one.
        if (!FReportedDepth) Problem(20, u"HTML elements nested too deeply; inner elements flattened");
        FReportedDepth = true;
        return false;
    }
    auto e = std::make_unique<TElement>();
    e->Name = name;
    e->Format = std::move(format);
    e->CA = FAttrInterface ? FAttrInterface->CA() : TQzCharAttr();
    // The font stack size at push time is the floor below which CloseTag will not restore inline
    // states.
    e->FontDepth = FFontStack.size();
    FStack.push_back(std::move(e));
    SetFormatFromStack();
    return true;
}

void TQzHTMLReader::PopTop(std::u16string_view closing) {
    if (FStack.empty()) return;
    FlushText();
    std::unique_ptr<TElement> e = std::move(FStack.back());
    const std::u16string& n = e->Name;
    // Outside pre text, blanks at the end of the current paragraph are deleted one by one.
    if (!e->Pre && FPre == 0) {
        // Blanks at the end of a block are not shown.
        TParagraph* p = FCurrentParagraph;
        if (!FBuilder->ParagraphPending() && p)
            while (p->CharCount() > 0 && p->CharAt(p->CharCount() - 1) == ' ') p->DeleteChar(p->CharCount() - 1);
    }
    // Only a cell element that opened a builder cell closes one; a cell of a flattened table just
    // ends as a block.
    if (IsCellName(n) && e->Cell) {
        // "closing" is non-empty only when an outer end tag popped this cell, so the repair is
        // reported.
        if (!closing.empty()) Report(u"missing </TD> or </TH>");
        CloseCell();
    } else if (n == u"tr") {
        // A row closed by "</table>" had no end tag of its own.
        if (closing == u"table") Report(u"</tr> is missing");
        if (!FTables.empty()) CloseRow();
    } else if (n == u"table") {
        // A flattened table only lowers the count; a real one ends the builder's table.
        if (e->IgnoredTable) --FTablesIgnored;
        else CloseTable();
    } else if (e->List) {
        if (!FLists.empty()) FLists.pop_back();
    }
    if (e->Pre && FPre > 0) --FPre;
    if (e->Caption && FCaption > 0) --FCaption;
    FStack.pop_back();
    // The saved attributes come back and the font stack is cut to the block's floor, so inline
    // elements left open inside end with it.
    if (FAttrInterface) FAttrInterface->SetCA(e->CA);
    if (FFontStack.size() > e->FontDepth) FFontStack.resize(e->FontDepth);
    SetFormatFromStack();
    // Ending a table structure element does not break a paragraph; ending any other block does.
    if (n != u"tr" && n != u"table" && !IsCellName(n)) BreakBlock();
}

void TQzHTMLReader::ParagraphAttributes(const TQzCustomHTMLTag& tag, TQzTextStyle& props, TQzCSSApplyContext& ctx,
                                        bool table) const {
    if (!(FLoadHTMLOptions & QzOpt(loIgnoreStdHTMLParams))) {
        if (tag.HasParam(u"align")) {
            const int a = AlignValue(Attr(tag, u"align"));
            // For tables, align maps left to 2, center to 8 and right to 16 in the box alignment;
            // justify is dropped.
            if (table) {
                if (a >= 0 && a <= 2) props.ASet(QzAT_Box_Align, a == 0 ? 2 : a == 1 ? 8 : 16);
            } else if (a >= 0) {
                props.ASet(QzAT_Alignment, a);
            }
            // HTMLSyntax bits kept here: 1 for align or valign, 2 for bgcolor; bit 4 (HTML table)
            // and 8 (width attribute) are set by the table code.
            props.ASet(QzAT_HTMLSyntax, props.AGetDef(QzAT_HTMLSyntax, 0) | 1);
        }
        if (tag.HasParam(u"valign")) {
            const std::u16string v = LowerAscii(Attr(tag, u"valign"));
            // Unknown valign values set nothing, but the syntax bit is still set.
            const int va = v == u"top" ? 0 : v == u"bottom" ? 2 : v == u"middle" || v == u"center" ? 1 : -1;
            if (va >= 0) props.ASet(QzAT_VertAlignment, va);
            props.ASet(QzAT_HTMLSyntax, props.AGetDef(QzAT_HTMLSyntax, 0) | 1);
        }
        if (tag.HasParam(u"bgcolor") && !(FLoadHTMLOptions & QzOpt(loIgnoreShading))) {
            // bgcolor sets background and foreground to the same colour at 100 percent shading; an
            // unreadable colour sets nothing.
            const TColor c = QzColorFromName(Attr(tag, u"bgcolor"), clNone);
            if (c != clNone) {
                props.ASetColor(QzAT_BGColor, c);
                props.ASetColor(QzAT_FGColor, c);
                props.ASet(QzAT_ShadingValue, 100);
                props.ASet(QzAT_HTMLSyntax, props.AGetDef(QzAT_HTMLSyntax, 0) | 2);
            }
        }
    }
    // CSS applies after the HTML attributes, so a style value wins over align or bgcolor.
    const TQzCSSParserStyleQz& style = ElementStyle(tag, false);
    if (!style.FElemements.empty()) style.ApplyToPar(props, ctx);
    // nowrap counts when bare or written as "nowrap" or "1".
    if (tag.HasParam(u"nowrap") && (Attr(tag, u"nowrap").empty() || tag.ParamEqual(u"nowrap", u"nowrap") ||
                                    tag.ParamEqual(u"nowrap", u"1")))
        props.ASet(QzAT_NoWrap, 1);
}

TQzParFormat TQzHTMLReader::InheritedFormat() const {
    // Only alignment, line spacing and the left and right indents pass to a child block; spacing
    // before and after is not inherited.
    TQzParFormat f;
    if (FStack.empty()) return f;
    // Alignment and line spacing are inherited; indents of enclosing blocks add up.
    for (const auto& [code, value] : FStack.back()->Format.Values)
        if (code == QzAT_Alignment || code == QzAT_LineHeight || code == QzAT_SpaceBetween || code == QzAT_IndentLeft ||
            code == QzAT_IndentRight)
            f.Values.emplace_back(code, value);
    return f;
}

void TQzHTMLReader::OpenBlock(const TQzCustomHTMLTag& tag) {
    const std::u16string& n = tag.NameLowercase();
    // A new block ends an open p or heading first, as a browser does.
    if (ClosesParagraph(n)) CloseOpenParagraphElement();
    TQzTextStyle props(FRTFProps);
    TQzParFormat format = InheritedFormat();
    // The first block inside a list item takes the item's whole format, so it shows the item's
    // number and hanging indent.
    if (!FStack.empty() && FStack.back()->NumberPending) {
        // The first block of a list item ("<li><p>") shows the item's number.
        format = FStack.back()->Format;
        FStack.back()->NumberPending = false;
    }
    for (const auto& [code, value] : format.Values) props.ASet(code, value);
    // The inherited left indent is set aside so the element's own indent can be added to it after
    // the CSS.
    const int inheritedIndent = props.AGetDef(QzAT_IndentLeft, 0);
    props.ADel(QzAT_IndentLeft);
    if (n == u"center") props.ASet(QzAT_Alignment, 1);
    // blockquote and dd indent by 720 twips (half an inch).
    if (n == u"blockquote" || n == u"dd") props.ASet(QzAT_IndentLeft, 720);
    if (IsHeading(n) || n == u"p") {
        // p and headings get 120 twips after; headings also get 240 twips before.
        props.ASet(QzAT_SpaceAfter, 120);
        if (IsHeading(n)) props.ASet(QzAT_SpaceBefore, 240);
    }
    TQzCSSApplyContext ctx;
    ctx.PixelsPerInch = FPixelsPerInch;
    ParagraphAttributes(tag, props, ctx, false);
    // Indents add up: a blockquote inside a blockquote gets 720 + 720 = 1440 twips; a zero total
    // removes the attribute.
    props.ASet(QzAT_IndentLeft, props.AGetDef(QzAT_IndentLeft, 0) + inheritedIndent);
    if (props.AGetDef(QzAT_IndentLeft, 0) == 0) props.ADel(QzAT_IndentLeft);
    format.Values = ParValues(props);
    BreakBlock();
    if (!PushElement(n, std::move(format), false)) return;
    // A caption before the table's first row counts as a caption, so its text passes TextAllowed
    // and is written before the table.
    if (n == u"caption" && !FTables.empty() && !FTables.back()->Started) {
        FStack.back()->Caption = true;
        ++FCaption;
    }
    if (ctx.PageBreakBefore) FNextParNeedsPageBreak = true;
    if (FAttrInterface) {
        if (IsHeading(n)) {
            // h1 to h6 become bold at 24, 18, 14, 12, 10 and 8 points.
            static constexpr int kPoints[] = {24, 18, 14, 12, 10, 8};
            FAttrInterface->IncludeStyle(afsBold);
            FAttrInterface->SetFontSize(kPoints[n[1] - '1']);
        }
        if (n == u"pre") {
            FAttrInterface->SetFontName(u"Courier New");
            FAttrInterface->SetFontSize(10);
        }
        if (n == u"address") FAttrInterface->IncludeStyle(afsItalic);
        ApplyCharCSS(tag, false);
    }
    const TQzCSSParserStyleQz& style = ElementStyle(tag, false);
    const TQzCSSParserStyleElement* ws = style.GetElement(qzcss_white_space);
    // Blanks are kept in pre and in blocks with CSS white-space pre, pre-wrap or pre-line; FPre
    // counts these blocks.
    if (n == u"pre" || (ws && (ws->HasValue(u"pre") || ws->HasValue(u"pre-wrap") || ws->HasValue(u"pre-line")))) {
        FStack.back()->Pre = true;
        ++FPre;
        FSkipNextLF = n == u"pre";  // the line end right after <pre> is no line
    }
}

// ---------------------------------------------------------------- lists

void TQzHTMLReader::OpenList(const TQzCustomHTMLTag& tag, bool ordered) {
    // A list ends any open paragraph element first.
    CloseOpenParagraphElement();
    TQzNumberStyle kind = qz_bullet;
    int ul = 0;
    // Counts the open unordered lists: an unordered list without type inside an odd number of them
    // gets circles, so levels alternate bullet, circle, bullet.
    for (const TList& l : FLists) ul += l.Ordered ? 0 : 1;
    if (ordered) {
        const std::u16string type = Attr(tag, u"type");
        // For ordered lists the type is case sensitive: "A", "a", "I" and "i"; any other value
        // numbers with digits.
        kind = type == u"A" ? qz_lg_a : type == u"a" ? qz_a : type == u"I" ? qz_lg_i : type == u"i" ? qz_i : qz_1;
    } else {
        const std::u16string type = ToLowerFull(Attr(tag, u"type"));
        kind = type == u"circle" || (type.empty() && ul % 2 == 1) ? qz_circle : qz_bullet;
    }
    TQzTextStyle props(FRTFProps);
    TQzCSSApplyContext ctx;
    ctx.PixelsPerInch = FPixelsPerInch;
    const TQzCSSParserStyleQz& style = ElementStyle(tag, false);
    style.ApplyToPar(props, ctx);
    // A CSS list style, read as a number mode, overrides the type attribute.
    if (int mode; props.AGet(QzAT_NumberMode, mode)) kind = QzNumberStyleOfMode(mode);
    TList list;
    list.Ordered = ordered;
    // start is clamped to plus or minus 1,000,000.
    list.Start = std::clamp(tag.ParamValue(u"start", 1), -1000000, 1000000);
    list.NumStyle = NumberStyleOf(kind);
    BreakBlock();
    TQzParFormat format = InheritedFormat();
    if (!PushElement(tag.NameLowercase(), std::move(format), false)) return;
    FStack.back()->List = true;
    FLists.push_back(list);
}

void TQzHTMLReader::ListItem(const TQzCustomHTMLTag& tag) {
    // An open item of the same list ends.
    for (std::size_t i = FStack.size(); i-- > 0;) {
        const std::u16string& e = FStack[i]->Name;
        if (e == u"li") {
            while (FStack.size() > i) PopTop(u"");
            break;
        }
        // The search for an open item stops at a list or table part, so a nested list's item does
        // not close the outer item.
        if (FStack[i]->List || e == u"table" || e == u"tr" || IsCellName(e)) break;
    }
    CloseOpenParagraphElement();
    // An item without an open list gets an implicit unordered list.
    if (FLists.empty()) {
        TQzCustomHTMLTag ul;
        ul.SetName(u"ul");
        ul.SetTyp(qzttOpening);
        OpenList(ul, false);
    }
    TList& list = FLists.back();
    int ordered = 0, unordered = 0;
    // ordered + unordered is the list nesting depth; the ordered count is the numbering level.
    for (const TList& l : FLists) (l.Ordered ? ordered : unordered)++;
    TQzTextStyle props(FRTFProps);
    TQzParFormat base = InheritedFormat();
    for (const auto& [code, value] : base.Values)
        if (code != QzAT_IndentLeft) props.ASet(code, value);
    TQzCSSApplyContext ctx;
    ctx.PixelsPerInch = FPixelsPerInch;
    ParagraphAttributes(tag, props, ctx, false);
    // Without a CSS indent the item is indented 360 twips per level, at most 20 levels: the third
    // level gets 1080.
    if (!props.AHasAttrib(QzAT_IndentLeft))
        props.ASet(QzAT_IndentLeft, std::min(ordered + unordered, 20) * kListIndent);
    // The negative first line indent hangs the number in front of the text.
    props.ASet(QzAT_IndentFirst, -kListIndent);
    int mode = -1;
    if (props.AGet(QzAT_NumberMode, mode)) props.ADel(QzAT_NumberMode);
    int numStyle = list.NumStyle;
    // A CSS number mode on the item overrides the list's style for this item alone.
    if (mode >= 0) {
        const TQzNumberStyle kind = QzNumberStyleOfMode(mode);
        numStyle = NumberStyleOf(kind);
    }
    if (numStyle > 0) props.ASet(QzAT_NumberStyle, numStyle);
    // The numbering level is capped at 9.
    if (list.Ordered) props.ASet(QzAT_NumberLevel, std::min(ordered, 9));
    // A value attribute sets this item's number; otherwise only the first item of an ordered list
    // writes the list's start.
    if (tag.HasParam(u"value")) props.ASet(QzAT_NumberStart, std::clamp(tag.ParamValue(u"value", 1), -1000000, 1000000));
    else if (list.First && list.Ordered) props.ASet(QzAT_NumberStart, list.Start);
    list.First = false;
    TQzParFormat format;
    format.Values = ParValues(props);
    BreakBlock();
    if (PushElement(u"li", std::move(format), false)) {
        // The item waits for its first text or block: until then a block inside takes its numbered
        // format.
        FStack.back()->NumberPending = true;
        ApplyCharCSS(tag, false);
    }
}

int TQzHTMLReader::NumberStyleOf(TQzNumberStyle kind) {
    // qz_none gives 0, which ListItem treats as no number style.
    if (kind == qz_none) return 0;
    // Bullets are characters of the text font, so the text of a list reads as a page shows it.
    auto& numbers = FRTFProps->NumberStyles();
    if (kind == qz_bullet) return numbers.AddNumberStyle(kind, u"\u2022", u"", u"", kListIndent, 0, false, 0, 0);
    if (kind == qz_circle) return numbers.AddNumberStyle(kind, u"\u25e6", u"", u"", kListIndent, 0, false, 0, 0);
    // The five ordered kinds get a "." after the number; other kinds get none.
    const bool ordered = kind == qz_1 || kind == qz_lg_i || kind == qz_i || kind == qz_lg_a || kind == qz_a;
    return numbers.AddNumberStyle(kind, u"", ordered ? u"." : u"", u"", kListIndent, 0, false, 0, 0);
}

// ---------------------------------------------------------------- tables

int TQzHTMLReader::TableDepth() const { return static_cast<int>(FTables.size()); }

void TQzHTMLReader::OpenTable(const TQzCustomHTMLTag& tag) {
    CloseOpenParagraphElement();
    // Tables at the depth cap, and every table inside a flattened one, count in FTablesIgnored;
    // their rows and cells only break paragraphs.
    if (TableDepth() >= limits::kMaxTableDepth || FTablesIgnored > 0) {
        // Deeper tables are flattened: their cells become paragraphs of the cell they are in.
        if (!FReportedTables) Problem(20, u"HTML tables nested too deeply; inner tables flattened");
        FReportedTables = true;
        ++FTablesIgnored;
        BreakBlock();
        // If the element cannot be pushed the count is undone, since PopTop could never lower it.
        if (PushElement(u"table", InheritedFormat(), false)) FStack.back()->IgnoredTable = true;
        else --FTablesIgnored;
        return;
    }
    if (!FTables.empty()) {
        // A table directly inside a table or row gets a cell of its own first.
        TTableDef& outer = *FTables.back();
        // A table inside a row but outside a cell gets an implicit cell first.
        if (!outer.InCell) {
            TQzCustomHTMLTag td;
            td.SetName(u"td");
            td.SetTyp(qzttOpening);
            OpenCell(td);
        }
    }
    FlushText();
    BreakLine();
    auto t = std::make_unique<TTableDef>();
    t->Depth = TableDepth() + 1;
    TQzTextStyle props(FRTFProps);
    bool pc = false, given = false;
    const int width = LengthAttr(tag, u"width", FPixelsPerInch, pc, given);
    if (given && width > 0) {
        // A percent width is stored times 100 (50 percent gives 5000), a pixel width in twips;
        // HTMLSyntax 8 marks a width from the attribute.
        props.ASet(pc ? QzAT_BoxWidth_PC : QzAT_BoxWidth, pc ? width * 100 : width);
        props.ASet(QzAT_HTMLSyntax, 8);
    }
    if (tag.HasParam(u"cellspacing"))
        props.ASet(QzAT_paresD, std::clamp(tag.ParamValue(u"cellspacing", 0), 0, 1000) * 1440 / FPixelsPerInch);
    if (tag.HasParam(u"cellpadding")) {
        const int p = std::clamp(tag.ParamValue(u"cellpadding", 0), 0, 1000) * 1440 / FPixelsPerInch;
        props.ASet(QzAT_paresC, p);
        props.ASet(QzAT_PaddingAll, p);
    }
    // A bare border counts as 1; border="2" at 96 ppi gives 30 twips, which each cell later takes
    // for its four borders.
    const int border = std::clamp(tag.ParamValue(u"border", tag.HasParam(u"border") ? 1 : 0), 0, 100);
    if (border > 0) {
        t->Bordered = true;
        t->BorderWidth = border * 1440 / FPixelsPerInch;
        props.ASet(QzAT_BorderWidth, t->BorderWidth);
    }
    TQzCSSApplyContext ctx;
    ctx.PixelsPerInch = FPixelsPerInch;
    ctx.IsTable = true;
    ParagraphAttributes(tag, props, ctx, true);
    // Table alignment is carried by the box alignment; paragraph and vertical alignment are
    // dropped.
    props.ADel(QzAT_Alignment);
    props.ADel(QzAT_VertAlignment);
    // A CSS width clears the attribute-width bit.
    if (const TQzCSSParserStyleQz& s = ElementStyle(tag, false); s.GetElement(qzcss_width))
        props.ASet(QzAT_HTMLSyntax, props.AGetDef(QzAT_HTMLSyntax, 0) & ~8);
    // Only paragraph-level codes are kept, applied to the table paragraph once it exists.
    for (int i = 0; i < props.ACountAttr(); ++i) {
        int code = 0, value = 0;
        if (props._AGetQzAT_GetValue(i, code, value) && code > QzAT_CharStyleSheet) t->Values.emplace_back(code, value);
    }
    BreakBlock();
    FTables.push_back(std::move(t));  // the builder's table starts with the first row (a caption goes before it)
    // Pushed with force, so the table element is on the stack for every table in FTables.
    PushElement(u"table", TQzParFormat{}, true);
}

void TQzHTMLReader::ApplyTableProps(TTableDef& t) {
    if (!t.Table) return;
    // A box width of 0 is removed before the table's own values are set.
    if (t.Table->AGetDef(QzAT_BoxWidth, -1) == 0) t.Table->ADel(QzAT_BoxWidth);
    for (const auto& [code, value] : t.Values) t.Table->ASet(code, value);
    // Bit 4 marks the table as coming from HTML.
    t.Table->ASet(QzAT_HTMLSyntax, t.Table->AGetDef(QzAT_HTMLSyntax, 0) | 4);  // an HTML table
}

void TQzHTMLReader::OpenRow(const TQzCustomHTMLTag& tag) {
    CloseOpenParagraphElement();
    if (FTablesIgnored > 0) {
        BreakBlock();
        return;
    }
    if (FTables.empty()) {
        Report(u"Wrong Table closings");
        BreakBlock();
        return;
    }
    // A new row closes the row still open, with its cells.
    if (FTables.back()->InRow) PopTo(u"tr", false);
    TTableDef& t = *FTables.back();
    FlushText();
    // The builder's table starts with the first row, so a caption before it stays outside the
    // table.
    if (!t.Started) {
        BreakBlock();
        FBuilder->StartTable();
        t.Started = true;
    }
    FBuilder->StartRow();
    t.InRow = true;
    t.ColNr = 0;
    t.PendingColSpan = 0;
    // Widths are collected anew for each row.
    t.CurDef = {};
    TQzTextStyle props(FRTFProps);
    TQzCSSApplyContext ctx;
    ctx.PixelsPerInch = FPixelsPerInch;
    ctx.IsCell = true;
    ParagraphAttributes(tag, props, ctx, false);
    // The row values are kept to pass on to the row's cells and to the row paragraph at CloseRow.
    TQzRowDef& def = FBuilder->RowDef(t.Depth);
    t.RowValues = ParValues(props);
    bool pc = false, given = false;
    const int h = LengthAttr(tag, u"height", FPixelsPerInch, pc, given);
    // A pixel height sets the row height; a CSS minimum height overrides it.
    if (given && !pc) def.RowHeight = h;
    if (ctx.RowMinHeight > 0) def.RowHeight = ctx.RowMinHeight;
    PushElement(u"tr", TQzParFormat{}, true);
    // Character CSS of the row reaches its cells.
    ApplyCharCSS(tag, false);
}

void TQzHTMLReader::ContinuationCell(bool vertical, bool horizontal) {
    TTableDef& t = *FTables.back();
    const int col = t.ColNr;
    TQzCellDef cd = col < kMaxColCount ? t.PrevDef[static_cast<std::size_t>(col)] : TQzCellDef{};
    // Only the width flags of the column above are kept, plus the merge flags; the placeholder is
    // started and ended at once, holding no text.
    cd.Flags = (cd.Flags & (cfWidthPercent | cfWidthTwips)) | (vertical ? cfVMergeCont : 0) | (horizontal ? cfHMergeCont : 0);
    FBuilder->RowDef(t.Depth).AddCell(cd, *this);
    FBuilder->StartCell(t.Depth);
    FBuilder->EndCell(t.Depth);
    // A vertical placeholder uses up one row of the column's span.
    if (vertical && col < kMaxColCount && t.RowSpan[static_cast<std::size_t>(col)] > 0) --t.RowSpan[static_cast<std::size_t>(col)];
    // The placeholder's width is recorded so the next row can copy it.
    if (col < kMaxColCount) t.CurDef[static_cast<std::size_t>(col)] = cd;
    ++t.ColNr;
    t.MaxCols = std::max(t.MaxCols, t.ColNr);
}

void TQzHTMLReader::OpenCell(const TQzCustomHTMLTag& tag) {
    // A cell ends any open paragraph element first.
    CloseOpenParagraphElement();
    if (FTablesIgnored > 0) {
        BreakBlock();
        return;
    }
    if (FTables.empty()) {
        Report(u"Wrong Table closings");
        BreakBlock();
        return;
    }
    // A cell outside a row opens an implicit row, reported once.
    if (!FTables.back()->InRow) {
        Report(u"Forgotten <TR>");
        TQzCustomHTMLTag tr;
        tr.SetName(u"tr");
        tr.SetTyp(qzttOpening);
        OpenRow(tr);
    }
    // The previous cell is closed here, with its column span continuations.
    if (FTables.back()->InCell) PopTo(u"td", false);
    TTableDef& t = *FTables.back();
    FlushText();
    // Columns still covered by a span from a row above.
    while (t.ColNr < kMaxColCount && t.RowSpan[static_cast<std::size_t>(t.ColNr)] > 0)
        ContinuationCell(true, t.SpanCont[static_cast<std::size_t>(t.ColNr)]);
    // Covered columns are filled first: with "<td rowspan=2>A<td>B" in row 1, row 2's first cell
    // lands in column 1 after a placeholder in column 0.
    const int col = t.ColNr;
    // ucol keeps the index inside the arrays for cells past kMaxColCount.
    const auto ucol = static_cast<std::size_t>(std::min(col, kMaxColCount - 1));
    TQzTextStyle props(FRTFProps);
    // The row's values reach the cell only when the row is the innermost element; column widths
    // are not passed on.
    if (!FStack.empty() && FStack.back()->Name == u"tr")
        for (const auto& [code, value] : t.RowValues)
            if (code != QzAT_COLWIDTH && code != QzAT_COLWIDTH_PC) props.ASet(code, value);
    // Cells are vertically centred unless attributes or CSS say otherwise.
    props.ASet(QzAT_VertAlignment, 1);
    TQzCSSApplyContext ctx;
    ctx.PixelsPerInch = FPixelsPerInch;
    ctx.IsCell = true;
    ParagraphAttributes(tag, props, ctx, false);
    bool pc = false, given = false;
    const int width = LengthAttr(tag, u"width", FPixelsPerInch, pc, given);
    TQzCellDef cd;
    int w = 0;
    // Width comes first from CSS percent, then CSS twips, then the attribute, then the column
    // above; percent widths are in fiftieths of a percent: width="50%" gives 2500.
    if (props.AGet(QzAT_COLWIDTH_PC, w) && w > 0) {
        cd.Flags = cfWidthPercent;
        // The CSS percent value is halved into that same scale.
        cd.BestWidth = w / 2;
    } else if (props.AGet(QzAT_COLWIDTH, w) && w > 0) {
        cd.Flags = cfWidthTwips;
        cd.BestWidth = cd.Width = w;
    } else if (given && width > 0) {
        cd.Flags = pc ? cfWidthPercent : cfWidthTwips;
        cd.BestWidth = pc ? width * 50 : width;
        cd.Width = pc ? 0 : width;
    } else if (col < kMaxColCount) {
        cd = t.PrevDef[ucol];
        cd.Flags &= cfWidthPercent | cfWidthTwips;
    }
    props.ADel(QzAT_COLWIDTH);
    props.ADel(QzAT_COLWIDTH_PC);
    // In a bordered table a cell without its own border flags gets all four borders (15) at the
    // table's border width.
    if (t.Bordered && !props.AHasAttrib(QzAT_BorderFlags)) {
        props.ASet(QzAT_BorderFlags, 15);
        props.ASet(QzAT_BorderWidth, t.BorderWidth);
    }
    // colspan is clamped to 1..1000 and rowspan to 1..65534.
    const int colspan = std::clamp(tag.ParamValue(u"colspan", 1), 1, 1000);
    const int rowspan = std::clamp(tag.ParamValue(u"rowspan", 1), 1, kMaxRowSpan);
    // Spans are followed within the column array; a span beyond it is cut there.
    t.PendingColSpan = col < kMaxColCount ? std::min(colspan - 1, kMaxColCount - 1 - col) : 0;
    if (rowspan > 1 && col < kMaxColCount)
        for (int k = 0; k <= t.PendingColSpan; ++k) {
            t.RowSpan[static_cast<std::size_t>(col + k)] = rowspan - 1;
            // Every spanned column is covered for rowspan - 1 more rows; columns after the first
            // are also marked as horizontal continuations.
            t.SpanCont[static_cast<std::size_t>(col + k)] = k > 0;
        }
    bool hpc = false, hgiven = false;
    const int h = LengthAttr(tag, u"height", FPixelsPerInch, hpc, hgiven);
    // The row height is the largest height asked for by the row and its cells.
    if (hgiven && !hpc) FBuilder->RowDef(t.Depth).RowHeight = std::max(FBuilder->RowDef(t.Depth).RowHeight, h);
    if (ctx.RowMinHeight > 0) FBuilder->RowDef(t.Depth).RowHeight = std::max(FBuilder->RowDef(t.Depth).RowHeight, ctx.RowMinHeight);
    // The cell's text paragraphs take its alignment; the cell keeps its box values.
    TQzParFormat format;
    int align = 0;
    if (props.AGet(QzAT_Alignment, align)) format.Values.emplace_back(QzAT_Alignment, align);
    // Forced, so each builder cell has a stack element that will close it.
    PushElement(tag.NameLowercase(), std::move(format), true);
    FStack.back()->Cell = true;
    FBuilder->RowDef(t.Depth).AddCell(cd, *this);
    FBuilder->StartCell(t.Depth);
    // After StartCell the current paragraph is the cell; its parent is the row and the row's
    // parent the table, whose values are applied once known.
    TParagraph* cell = FCurrentParagraph;
    if (cell && cell->IsTableCell()) {
        for (const auto& [code, value] : ParValues(props)) cell->ASet(code, value);
        // The first cell of a merge carries the merge-first flags; the placeholders carry the
        // continuation flags.
        if (t.PendingColSpan > 0) cell->IncludeProp(paprColMergeFirst);
        if (rowspan > 1) cell->IncludeProp(paprRowMergeFirst);
        t.Row = cell->ParentPar();
        if (!t.Table && t.Row) {
            t.Table = t.Row->ParentPar();
            ApplyTableProps(t);
        }
    }
    if (col < kMaxColCount) t.CurDef[ucol] = cd;
    t.InCell = true;
    ++t.ColNr;
    t.MaxCols = std::max(t.MaxCols, t.ColNr);
    BreakLine();
    if (FAttrInterface && tag.NameEqual(u"th")) FAttrInterface->IncludeStyle(afsBold);
    ApplyCharCSS(tag, false);
}

void TQzHTMLReader::CloseCell() {
    if (FTables.empty() || !FTables.back()->InCell) return;
    TTableDef& t = *FTables.back();
    FlushText();
    // A cell holding only a no-break space is left empty.
    DropLoneNbsp();
    FBuilder->EndCell(t.Depth);
    t.InCell = false;
    const int span = t.PendingColSpan;
    t.PendingColSpan = 0;
    // One horizontal placeholder per spanned column follows the cell.
    for (int k = 0; k < span; ++k) ContinuationCell(false, true);
    BreakLine();
}

void TQzHTMLReader::CloseRow() {
    if (FTables.empty() || !FTables.back()->InRow) return;
    TTableDef& t = *FTables.back();
    if (t.InCell) CloseCell();
    // Columns at the end of the row still covered from above.
    while (t.ColNr < std::min(t.MaxCols, kMaxColCount) && t.RowSpan[static_cast<std::size_t>(t.ColNr)] > 0)
        ContinuationCell(true, t.SpanCont[static_cast<std::size_t>(t.ColNr)]);
    // The row paragraph is taken before EndRow, since t.Row is reset below.
    TParagraph* row = t.Row;
    FBuilder->EndRow(t.Depth);
    if (row) {
        // Row values reach the row paragraph without the alignments, which were meant for its
        // cells.
        for (const auto& [code, value] : t.RowValues)
            if (code != QzAT_VertAlignment && code != QzAT_Alignment) row->ASet(code, value);
        FixRow(t, row);
    }
    t.InRow = false;
    t.Row = nullptr;
    // This row's widths become the defaults for the next row.
    t.PrevDef = t.CurDef;
    // Columns a row did not reach keep their rows to cover.
}

void TQzHTMLReader::FixRow(TTableDef& t, TParagraph* row) {
    // Cells without a width of their own get none (the builder writes 0).
    for (TParagraph* c = row->ChildPar(); c; c = c->NextPar())
        if (c->AGetDef(QzAT_COLWIDTH, -1) == 0) c->ADel(QzAT_COLWIDTH);
    // Table values are applied again after each row.
    ApplyTableProps(t);
}

void TQzHTMLReader::CloseTable() {
    if (FTables.empty()) return;
    TTableDef& t = *FTables.back();
    if (t.InRow) CloseRow();
    // The table values are applied once more before the builder's table ends; a table without rows
    // never started one.
    ApplyTableProps(t);
    if (t.Started) FBuilder->EndTable();
    FTables.pop_back();
    BreakLine();
}

// The set of messages lives for the reader's object, so each distinct repair is reported once.
void TQzHTMLReader::Report(std::u16string_view message) {
    // Each repair is reported once per read: real pages repeat them for every row.
    if (FReported.insert(std::u16string(message)).second) Problem(20, message);
}

// ---------------------------------------------------------------- objects

void TQzHTMLReader::Anchor(const TQzCustomHTMLTag& tag) {
    // Text is flushed before and after the pending blank, so the blank stays in front of the link
    // or bookmark.
    FlushText();
    PrintPendingBlank();
    FlushText();
    // A name, or an id when there is neither name nor href, makes a bookmark; "<a name=x href=y>"
    // becomes only a bookmark.
    std::u16string name = Attr(tag, u"name");
    const bool link = tag.HasParam(u"href");
    if (name.empty() && !link) name = Attr(tag, u"id");
    // Each branch pushes exactly one FAnchors entry, so every "</a>" pops the entry of its own
    // open tag.
    if (!TextAllowed()) {
        FAnchors.push_back(u"\x01");
        return;
    }
    if (!name.empty() && !FOptNoBookmarks) {
        FBuilder->Bookmark(name, false);
        FAnchors.push_back(name);
        return;
    }
    // Without an href, or with hyperlinks turned off, the element leaves no trace.
    if (!link || FOptNoHyperlinks) {
        FAnchors.push_back(u"\x01");
        return;
    }
    const std::u16string href = tag.NormalizedParamString(u"href");
    TQzTextObj* o = FBuilder->Object(qzobjHyperlink, Attr(tag, u"title"), href, false, true);
    if (!o) {
        FAnchors.push_back(u"\x01");
        return;
    }
    for (const char16_t* extra : {u"target", u"rel", u"type"})
        if (tag.HasParam(extra)) o->SetExtraProp(extra, Attr(tag, extra));
    // Past the nesting cap the oldest link entry is dropped, so the list cannot grow without
    // bound.
    FAnchors.push_back(u"");
    if (FAnchors.size() > static_cast<std::size_t>(limits::kMaxNestingDepth)) FAnchors.erase(FAnchors.begin());
}

void TQzHTMLReader::HorizontalLine(const TQzCustomHTMLTag& tag) {
    // Between table cells a rule becomes a bottom border flag (2) on the current row instead.
    if (!TextAllowed()) {
        if (!FTables.empty() && FTables.back()->InRow) FBuilder->RowDef(FTables.back()->Depth).RowProps.emplace_back(QzAT_BorderFlags, 2);
        return;
    }
    CloseOpenParagraphElement();
    BreakBlock();
    TQzTextObj* o = FBuilder->Object(qzobjHorizontalLine, u"", u"");
    if (o) {
        const TTextHeader& h = FRTFDataCollection->Header();
        // The text width is the page width less both margins, at least one inch (1440 twips).
        const int textWidth = std::max(h.PageWidth() - h.LeftMargin() - h.RightMargin(), 1440);
        bool pc = false, given = false;
        const int w = LengthAttr(tag, u"width", FPixelsPerInch, pc, given);
        // width="50%" on a 9000-twip text width gives 4500; a pixel width is in twips; without a
        // width the rule spans the text.
        o->SetWidth(given ? (pc ? static_cast<int>(static_cast<long long>(textWidth) * w / 100) : w) : textWidth);
        const int size = tag.ParamValue(u"size", 0);
        // size counts 20 twips per unit, capped at 1000; otherwise a pixel height, else 20 twips.
        if (size > 0) o->SetHeight(std::min(size, 1000) * 20);
        else {
            const int hh = LengthAttr(tag, u"height", FPixelsPerInch, pc, given);
            o->SetHeight(given && !pc ? hh : 20);
        }
    }
    // The rule's paragraph is left aligned and ended, so following text starts a new paragraph.
    FBuilder->SetParagraphValue(QzAT_Alignment, 0);
    BreakBlock();
}

void TQzHTMLReader::Image(const TQzCustomHTMLTag& tag) {
    // Images are dropped entirely when the options turn them off.
    if (FOptNoImages || (FLoadOptions & QzOpt(loIgnoreGraphics))) return;
    PrintPendingBlank();
    FlushText();
    const std::u16string src = tag.NormalizedParamString(u"src");
    const std::u16string alt = Attr(tag, u"alt");
    const TTextHeader& h = FRTFDataCollection->Header();
    const int textWidth = std::max(h.PageWidth() - h.LeftMargin() - h.RightMargin(), 1440);
    const int textHeight = std::max(h.PageHeight() - h.TopMargin() - h.BottomMargin(), 1440);
    bool wpc = false, wgiven = false, hpc = false, hgiven = false;
    int w = LengthAttr(tag, u"width", FPixelsPerInch, wpc, wgiven);
    int hh = LengthAttr(tag, u"height", FPixelsPerInch, hpc, hgiven);
    // Percent sizes are taken of the text width or height.
    if (wpc) w = static_cast<int>(static_cast<long long>(textWidth) * w / 100);
    if (hpc) hh = static_cast<int>(static_cast<long long>(textHeight) * hh / 100);
    // CSS width and height in absolute units override the attributes; CSS percentages are ignored.
    if (const TQzCSSParserStyleQz& s = ElementStyle(tag, true); !s.FElemements.empty()) {
        if (const auto* e = s.GetElement(qzcss_width); e && e->GetAtoms(0) && e->GetAtoms(0)->Typ != qzcaPercent) {
            if (const int t = e->GetTwipValue(0, kQzCSSNoValue, FPixelsPerInch); t != kQzCSSNoValue && t > 0) { w = t; wgiven = true; }
        }
        if (const auto* e = s.GetElement(qzcss_height); e && e->GetAtoms(0) && e->GetAtoms(0)->Typ != qzcaPercent) {
            if (const int t = e->GetTwipValue(0, kQzCSSNoValue, FPixelsPerInch); t != kQzCSSNoValue && t > 0) { hh = t; hgiven = true; }
        }
    }
    TQzPictureData pic;
    std::string bytes;
    // A "data:" source is decoded first; otherwise a file beside the document is tried.
    if (QzDecodeDataImage(src, pic.Type, bytes) || QzReadLocalImage(FLoadPath, src, pic.Type, bytes)) {
        // The picture's pixel size is read; an unknown side counts as 16 pixels.
        QzImageSize(bytes, pic.PicW, pic.PicH);
        // A missing side follows the picture's aspect ratio.
        const int pw = pic.PicW > 0 ? pic.PicW : 16, ph = pic.PicH > 0 ? pic.PicH : 16;
        if (!wgiven && !hgiven) {
            // With no size given, pixels become twips: a 200-pixel-wide picture at 96 ppi gives
            // 3000.
            w = static_cast<int>(std::min<long long>(static_cast<long long>(pw) * 1440 / FPixelsPerInch, 8000000));
            hh = static_cast<int>(std::min<long long>(static_cast<long long>(ph) * 1440 / FPixelsPerInch, 8000000));
        } else if (!wgiven) {
            // One given side sets the other by the picture's ratio: a 200 by 100 picture given
            // width 4500 twips gets height 4500 * 100 / 200 = 2250.
            w = static_cast<int>(std::min<long long>(static_cast<long long>(hh) * pw / ph, 8000000));
        } else if (!hgiven) {
            hh = static_cast<int>(std::min<long long>(static_cast<long long>(w) * ph / pw, 8000000));
        }
        // Both goal sizes are at least 1 twip.
        pic.PicWGoal = std::max(w, 1);
        pic.PicHGoal = std::max(hh, 1);
        // The picture bytes are stored hex-encoded in the picture data.
        pic.Hex = QzHexEncode(bytes);
        if (TQzTextObj* o = FBuilder->Picture(std::move(pic))) {
            o->SetName(alt);
            // The source text of a data URI is not kept; a file name is.
            if (!src.starts_with(u"data:")) o->SetSource(src);
            if (tag.HasParam(u"class")) o->SetExtraProp(u"class", Attr(tag, u"class"));
            FLineHasText = true;
            return;
        }
    }
    // A picture that is not read stays a reference to its source.
    TQzTextObj* o = FBuilder->Object(qzobjImage, alt, src.starts_with(u"data:") ? std::u16string() : src);
    if (!o) {
        PrintWideString(u"[missing:" + src + u"]");
        return;
    }
    // Sizes given as attributes or CSS are kept; with pictures unread they are not adjusted to any
    // ratio.
    o->SetWidth(wgiven ? w : 16 * 1440 / FPixelsPerInch);
    o->SetHeight(hgiven ? hh : 16 * 1440 / FPixelsPerInch);
    FLineHasText = true;
}

// ---------------------------------------------------------------- BBCodes

bool TQzHTMLReader::ProcessBBCode(std::u16string_view code, TQzCustomHTMLTag& tag) {
    // The name is lower-cased; the value after the first "=" keeps its case from the original
    // code.
    std::u16string lower = ToLowerFull(code);
    std::u16string value;
    if (const std::size_t eq = lower.find('='); eq != std::u16string::npos) {
        value = std::u16string(code.substr(eq + 1));
        lower.resize(eq);
    }
    // "[/b]" is the closing form of "b".
    const bool closing = !lower.empty() && lower[0] == '/';
    const std::u16string name = closing ? lower.substr(1) : lower;
    auto make = [&](std::u16string_view tagName) {
        tag.SetName(tagName);
        tag.SetTyp(closing ? qzttClosing : qzttOpening);
    };
    // "[k]" is bold as well.
    if (name == u"b" || name == u"k") make(u"b");
    else if (name == u"i" || name == u"u" || name == u"s") make(name);
    else if (name == u"color") {
        make(u"font");
        if (!closing) tag.AddParam(u"color", value);
    } else if (name == u"size") {
        make(u"font");
        // "[size=14]" becomes a font size of 14 points.
        if (!closing) tag.AddParam(u"size", value + u"pt");
    } else if (name == u"align" || name == u"center" || name == u"left" || name == u"right" || name == u"justify") {
        make(u"div");
        if (!closing) tag.AddParam(u"align", name == u"align" ? value : name);
        // FBBBlocks counts open BBCode blocks and never goes below zero; while it is above zero
        // "-usecr," line ends do not end paragraphs.
        FBBBlocks = std::max(0, FBBBlocks + (closing ? -1 : 1));
    } else if (name == u"list") {
        // "[list=1]" or "[list=a]" is an ordered list with that type; "[list]" is unordered.
        make(u"ol");
        if (!closing && !value.empty()) tag.AddParam(u"type", value);
        if (!closing && value.empty()) make(u"ul");
        // "[/list]" takes the name of the innermost open list element, so PopTo closes it whether
        // ordered or not.
        if (closing) {
            // The innermost list ends, ordered or not.
            for (std::size_t i = FStack.size(); i-- > 0;)
                if (FStack[i]->List) {
                    tag.SetName(FStack[i]->Name);
                    break;
                }
        }
        FBBBlocks = std::max(0, FBBBlocks + (closing ? -1 : 1));
    } else if (name == u"*" && !closing) {
        make(u"li");
    } else if (name == u"url") {
        make(u"a");
        if (!closing && !value.empty()) tag.AddParam(u"href", value);
    } else if (name == u"email") {
        make(u"a");
        // "[email=...]" becomes a "mailto:" link with the class "maillink".
        if (!closing) {
            tag.AddParam(u"href", u"mailto:" + value);
            tag.AddParam(u"class", u"maillink");
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace lumvex
