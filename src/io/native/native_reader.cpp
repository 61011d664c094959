// The native reader: text and entities, the tag dispatch, paragraph elements, blocks, footnotes, styles, sections and objects.
#include "io/native/native_reader.h"

#include <algorithm>
#include <climits>

#include "base/limits.h"
#include "base/unicode.h"
#include "document/qz_object.h"
#include "document/styles.h"
#include "io/native/native_format.h"
#include "io/native/native_objects.h"
#include "io/writer_base.h"

namespace lumvex {

namespace {

// These problem texts are reported when the reader repairs a table whose tags are missing or out
// of order.
constexpr std::u16string_view kTdMissing = u"ZORVANE READER: <TD> missing";
constexpr std::u16string_view kEndTdMissing = u"ZORVANE READER: </TD> missing";
constexpr std::u16string_view kTrMissing = u"ZORVANE READER: <TR> missing";

// Open elements deeper than this are read into the deepest one.
constexpr std::size_t kMaxOpenElements = limits::kMaxNestingDepth - 1;
// Footnotes inside footnotes deeper than this are read as text of the note around them.
constexpr std::size_t kMaxReturnDepth = limits::kMaxTableDepth;
// A raw ("-embedded") stream is copied in pieces, so a size the file states is never allocated up front.
constexpr std::uint64_t kCopyPiece = 1u << 16;

bool IsRow(const TParagraph* p) { return p && p->ParagraphType() == qzIsTableRow; }
bool IsTableOrGroup(const TParagraph* p) {
    return p && (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRowGroup);
}
bool IsCellName(std::u16string_view n) { return n == u"td" || n == u"th"; }

// Case folding covers ASCII only. A character outside ASCII matches only the same byte value.
bool SameNoCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != static_cast<unsigned char>(y)) return false;
    }
    return true;
}

// Code points above 0x10FFFF become U+FFFD. For example, 0x1F600 gives the pair D83D DE00.
void AppendScalar(std::u16string& out, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else if (c < 0x10000) {
        out += static_cast<char16_t>(c);  // lone surrogates are kept as the document held them
    } else {
        out += u'\uFFFD';
    }
}

bool NamedEntity(std::u16string_view name, char32_t& ch) {
    static constexpr struct {
        std::u16string_view name;
        char32_t ch;
    } kNames[] = {{u"amp", '&'}, {u"lt", '<'}, {u"gt", '>'}, {u"quot", '"'}, {u"apos", '\''}, {u"nbsp", 0xA0},
                  {u"pound", 0xA3}};
    for (const auto& e : kNames)
        if (e.name == name) {
            ch = e.ch;
            return true;
        }
    // Names beyond the seven built-in ones go to the optional hook, when one is set.
    return TQzCustomHTMLTag::OnNamedEntity && TQzCustomHTMLTag::OnNamedEntity(name, ch);
}

// The character of an entity name ("#233", "#xE9", "eacute"); false when it names none.
bool EntityChar(std::u16string_view name, char32_t& ch) {
    // Digits are checked one by one and the value is capped at 0x10FFFF while it grows, so a long
    // number cannot overflow. "#x" without digits and "#0" name no character.
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        std::u16string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        std::uint32_t v = 0;
        for (const char16_t d : digits) {
            int k;
            if (d >= '0' && d <= '9') k = d - '0';
            else if (hex && d >= 'a' && d <= 'f') k = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F') k = d - 'A' + 10;
            else return false;
            v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(k);
            if (v > 0x10FFFF) return false;
        }
        ch = v;
        return v >= 1;
    }
    return !name.empty() && NamedEntity(name, ch);
}

// A bare number value ("-12"); def when it is none.
int IntValue(std::u16string_view v, int def) {
    // One pair of quotes is stripped. A lone quote leaves an empty string, which gives def.
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
    bool negative = false;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    // At most ten digits are allowed, so the value fits in long long, and anything above INT_MAX
    // gives def. For example, "-12" gives -12 and "12a" gives def.
    if (v.empty() || v.size() > 10) return def;
    long long n = 0;
    for (const char16_t c : v) {
        if (c < '0' || c > '9') return def;
        n = n * 10 + (c - '0');
    }
    if (n > INT_MAX) return def;
    return static_cast<int>(negative ? -n : n);
}

template <std::size_t N>
int IndexOfName(const std::string_view (&names)[N], std::u16string_view value) {
    for (std::size_t i = 0; i < N; ++i)
        if (SameNoCase(value, names[i])) return static_cast<int>(i);
    return -1;
}

}  // namespace

const TZorvaneReaderWriterClass& TZORVANEReader::Class() {
    static const TZorvaneReaderWriterClass c{
        "TZORVANEReader", {"ZORVANE", "ZVN"},
        [](std::string_view sample) { return sample.find(QzNativeSignature) != std::string_view::npos; },
        &QzCreateReaderWriter<TZORVANEReader>};
    return c;
}

TZORVANEReader::TZORVANEReader(TQzRTFDataCollection* doc) : TQzCustomTextReader(doc) {}

TZORVANEReader::~TZORVANEReader() = default;

void TZORVANEReader::SetOptions(std::string_view optionString) {
    TQzCustomTextReader::SetOptions(optionString);
    // The option decides whether "qzsty" values are read in the abbreviated form. "wsty" values
    // are always abbreviated.
    if (HasOption("-abbreviated,")) FOptAppreviated = true;
}

TQzRTFDataBlock* TZORVANEReader::Parse(TQzStream& source) {
    TQzCustomTextReader::Parse(source);
    // Reading starts in the body, which is the first loaded block. After the input ends, text is
    // flushed, elements are closed, and each saved return point is restored and closed in turn, so
    // blocks and notes left open still end.
    ReadGuarded([&] {
        SelectBlock(qzIsBody, qzraOnAllPages, u"");
        FLoadedBlocks.assign(1, FRTFData);
        FInput.FDontUseHistory = true;
        ReadDocument();
        FlushText();
        CloseAllElements();
        while (!FReturns.empty()) {  // blocks and notes the file left open
            Restore(std::move(FReturns.back()));
            FReturns.pop_back();
            CloseAllElements();
        }
        // Pending base styles are resolved here as well, for files that have no closing stylesheet
        // tag.
        FSkipElement = 0;
        ResolveBases();
        // List numbers are counted, not stored; asking for numbering that was never made would make it.
        if (FRTFProps->NumberStylesCreated())
            for (TQzRTFDataBlock* block : FLoadedBlocks)
                if (FRTFDataCollection->Verify(block)) block->RenumberText();
    });
    return FRTFData;
}

// ---------------------------------------------------------------- text

void TZORVANEReader::ReadDocument() {
    for (;;) {
        const int c = ReadByte();
        if (c < 0) break;
        // A '<' ends the pending text and starts markup even while skipping, so the closing tag of
        // a skipped block is still seen.
        if (c == '<') {
            FlushText();
            ReadMarkup();
        } else if (FSkipElement) {
            continue;
        } else if (c == '&') {
            ReadEntity();
        } else if (c >= 0x80) {
            // A raw byte above 127 is read as its code page 1252 character.
            FText += QzNativeCp1252Char(static_cast<std::uint8_t>(c));
        } else if (c != 13 && c != 10) {  // line ends between tags are layout of the file
            FText += static_cast<char16_t>(c);
        }
    }
}

void TZORVANEReader::FlushText() {
    if (FText.empty()) return;
    // Text is dropped while skipping, or when no block receives text.
    if (!FSkipElement && FWorkRTFData) {
        TParagraph* par = CurrentParagraph();
        // Text between the rows of a table belongs to no cell.
        if (par && par->ParagraphType() != qzIsTable && par->ParagraphType() != qzIsTableRow) AddUnicodeText(FText);
    }
    FText.clear();
}

void TZORVANEReader::ReadEntity() {
    // "&#n;" is what the writer puts out for every character beyond ASCII: read it straight.
    int c = ReadByte();
    // This fast path handles a decimal "&#n;" with at most 7 digits, a value of 1..0x10FFFF and a
    // closing ';'. Otherwise the bytes read are put back and the general parse runs.
    if (c == '#') {
        char32_t v = 0;
        int digits = 0, d;
        while ((d = ReadByte()) >= '0' && d <= '9' && digits < 7) {
            v = v * 10 + static_cast<char32_t>(d - '0');
            ++digits;
        }
        if (d == ';' && digits > 0 && v >= 1 && v <= 0x10FFFF) {
            AppendScalar(FText, v);
            return;
        }
        // This puts back the digits and '#', plus the stopping byte when there was one. For
        // example, "&#12x" puts back 4 bytes.
        UnreadChars(digits + 1 + (d >= 0 ? 1 : 0));
    } else if (c >= 0) {
        UnreadChars(1);
    }
    std::u16string name;
    // The name stops at ';', whitespace or control, '<', '&' or 32 characters. A stopping byte
    // other than ';' is put back for the main loop.
    while ((c = ReadByte()) >= 0 && c != ';' && c > 32 && c != '<' && c != '&' && name.size() < 32)
        name += static_cast<char16_t>(c);
    const bool semicolon = c == ';';
    if (c >= 0 && !semicolon) UnreadChars(1);
    char32_t ch = 0;
    if (EntityChar(name, ch)) {
        AppendScalar(FText, ch);
        return;
    }
    // An unknown name stays as literal text: '&', the name, and its ';' when one was there.
    FText += u'&';
    for (const char16_t b : name) FText += QzNativeCp1252Char(static_cast<std::uint8_t>(b));
    if (semicolon) FText += u';';
}

void TZORVANEReader::ReadMarkup() {
    TQzCustomHTMLTag tag;
    ReadTag(tag);
    const std::u16string& name = tag.NameLowercase();
    // Only a closing element tag, cs and pstyle are acted on; every other tag is dropped until the
    // block ends.
    if (FSkipElement) {
        // A skipped block still defines the character and paragraph styles the text after it uses.
        if (tag.Typ() == qzttClosing && name == u"element") {
            FSkipElement = 0;
            EndElement();
        } else if (tag.Typ() == qzttEmpty && name == u"cs") {
            CharStyle(tag);
        } else if (tag.Typ() == qzttEmpty && name == u"pstyle") {
            ParStyle(tag);
        }
        return;
    }
    switch (tag.Typ()) {
        // A '<' that starts no tag is plain text.
        case qzttNoTag:
            FText += u'<';
            break;
        case qzttEmpty:
            EmptyTag(tag);
            break;
        case qzttOpening:
            OpenTag(tag);
            break;
        case qzttClosing:
            CloseTag(tag);
            break;
        case qzttCData:
            // CDATA becomes a text object carrying the raw contents.
            if (FWorkRTFData && tag.ParamCount() > 0)
                PrintTextObj(qzobjCDATA, u"CDATA", false, false, false, tag.ParamRawValue(0));
            break;
        case qzttComment:
            // The file's first tag reads as a declaration: "<!Zorvane_Format V=800/>".
            if (name == u"!" && tag.ParamCount() > 0) {
                const std::u16string text = tag.ParamRawValue(0);
                const std::size_t v = text.find(u"V=");
                if (text.rfind(u"Zorvane_Format", 0) == 0 && v != std::u16string::npos) {
                    int version = 0;
                    // Digits after "V=" are read, and reading stops once the value reaches 100000,
                    // so it cannot overflow.
                    for (std::size_t i = v + 2; i < text.size() && text[i] >= '0' && text[i] <= '9' && version < 100000; ++i)
                        version = version * 10 + (text[i] - '0');
                    LoadingZorvaneVersion = version;
                }
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- tag dispatch

void TZORVANEReader::EmptyTag(const TQzCustomHTMLTag& tag) {
    const std::u16string& name = tag.NameLowercase();
    if (name == u"c") {
        // When nr is the only attribute, its raw value is parsed directly. Numbers 1..size index
        // the dense list and others the sparse map. An unknown number leaves the current
        // attributes as they are.
        const int nr = tag.ParamCount() == 1 && tag.ParamName(0) == u"nr" ? IntValue(tag.ParamRawValue(0), 0)
                                                                        : tag.ParamValue(u"nr", 0);
        if (nr >= 1 && static_cast<std::size_t>(nr) <= FCharAttrNr.size()) {
            FAttrInterface->SetCharAttr(FCharAttrNr[static_cast<std::size_t>(nr) - 1]);
        } else if (const auto it = FCharAttrSparse.find(nr); it != FCharAttrSparse.end()) {
            FAttrInterface->SetCharAttr(it->second);
        }
    } else if (name == u"cs") {
        CharStyle(tag);
    } else if (name == u"hy") {
        FLastWasHyphen = true;
    } else if (name == u"begin") {
        BeginPair(tag);
    } else if (name == u"end") {
        EndPair(tag);
    } else if (name == u"txtobj") {
        SingleObject(tag);
    } else if (name == u"globalpageformat") {
        PageFormat(tag, true);
    } else if (name == u"sectionpageformat") {
        PageFormat(tag, false);
    } else if (name == u"standardfont") {
        StandardFont(tag);
    } else if (name == u"variable") {
        Variable(tag, false);
    } else if (name == u"nstyle") {
        NumberStyle(tag);
    } else if (name == u"pstyle") {
        ParStyle(tag);
    } else if (name == u"zorvane_format") {
        LoadingZorvaneVersion = tag.ParamValue(u"v", 0);
    } else if (name == u"newsection") {
        if (!FWorkRTFData) return;
        TParagraph* par = CurrentParagraph();
        // A section starts at an empty paragraph, so a new one is made when the current paragraph
        // holds text or children.
        if (par && (par->CharCount() > 0 || par->ChildPar())) par = NewParagraph(0);
        if (!par) return;
        // pagebreak defaults to 1, so a page break is set unless the tag says 0 or page breaks are
        // switched off.
        if (tag.ParamValue(u"pagebreak", 1) == 1 && !FOptNoPageBreaks) par->IncludeProp(paprNewPage);
        FCurrentSectionProps = FRTFDataCollection->StartNewSection(par);
    } else if (const int type = QzNativeParagraphType(name); type >= 0 || IsCellName(name)) {
        // The element is opened and closed at once, leaving an empty paragraph or cell.
        OpenTag(tag);  // an empty paragraph element
        CloseParagraph(name);
    }
}

void TZORVANEReader::OpenTag(const TQzCustomHTMLTag& tag) {
    const std::u16string& name = tag.NameLowercase();
    if (name == u"element") {
        StartElement(tag);
    } else if (name == u"foot") {
        StartFootnote(tag);
    } else if (name == u"template") {
        // The rows up to </template> are the table's templates.
        TParagraph* table = FOpen.empty() ? nullptr : FOpen.back().par;
        // The table is pushed again under the name "template", so rows read up to </template> land
        // in the table, and the close moves them into its templates.
        if (table && table->ParagraphType() == qzIsTable) FOpen.push_back({table, u"template", false});
    } else if (name == u"txtobj") {
        EmbeddedData(SingleObject(tag), tag);
    } else if (name == u"editor") {
        // In-place editors are not part of this model: an object's editor keeps its object only.
        TQzTextObj* obj = tag.ParamEqual(u"parent", u"obj") ? SingleObject(tag) : nullptr;
        (void)obj;
        // The editor's data is still consumed, so it is never read as text.
        ReadBinary(tag);
    } else if (name == u"variable") {
        Variable(tag, true);
    } else if (name == u"mergefield") {
        FlushText();
        // The start of a merge field is an object whose name and command come from the tag.
        if (!FOptNoMergeFields && FWorkRTFData && CurrentParagraph())
            PrintTextObj(qzobjMergeField, tag.NormalizedParamString(u"name"), false, false, true,
                         tag.NormalizedParamString(u"command"));
    } else if (name == u"td" || name == u"th") {
        OpenParagraph(tag, qzIsSTDPar, true, name == u"th");
    } else if (const int type = QzNativeParagraphType(name); type >= 0) {
        OpenParagraph(tag, static_cast<TQzParagraphType>(type), false, false);
    }
}

void TZORVANEReader::CloseTag(const TQzCustomHTMLTag& tag) {
    const std::u16string& name = tag.NameLowercase();
    if (name == u"element") {
        EndElement();
    } else if (name == u"foot") {
        EndFootnote();
    } else if (name == u"template") {
        FlushText();
        // Only a template entry on top is closed. The table entry below it stays open.
        if (!FOpen.empty() && FOpen.back().name == u"template") {
            TParagraph* table = FOpen.back().par;
            FOpen.pop_back();
            table->MoveChildrenToTemplate();
            Reparent(table);
        }
    } else if (name == u"mergefield") {
        FlushText();
        if (!FOptNoMergeFields && FWorkRTFData && CurrentParagraph())
            PrintTextObj(qzobjMergeField, u"", false, true, false, u"");
    } else if (name == u"stylesheet") {
        // Base styles are resolved only here, once every style of the sheet and its number are
        // known.
        ResolveBases();
    } else if (IsCellName(name) || QzNativeParagraphType(name) >= 0) {
        CloseParagraph(name);
    }
}

// ---------------------------------------------------------------- paragraphs

TParagraph* TZORVANEReader::NewElementParagraph(TParagraph* parent) {
    if (parent) {
        // The parent becomes current so the new paragraph is made as its child. Resetting
        // FParLevel keeps the base's own depth counting from applying.
        FCurrentParagraph = parent;
        FParLevel = 0;  // the depth of open elements is bounded here, not by the base
        TParagraph* par = NewChildParagraph(0);
        return par;
    }
    // A paragraph of the top level follows the last one.
    while (FCurrentParagraph && FCurrentParagraph->ParentPar()) FCurrentParagraph = FCurrentParagraph->ParentPar();
    FParLevel = 0;
    return NewParagraph(0);
}

TParagraph* TZORVANEReader::EnsureRow() {
    if (!FOpen.empty()) {
        const TOpenElement& top = FOpen.back();
        // A row on top of the stack is reused.
        if (IsRow(top.par) && top.name == u"tr") return top.par;
        // A cell left open inside a row is closed first and reported, so the new cell goes into
        // the same row.
        if (IsCellName(top.name) && IsRow(top.par->ParentPar())) {
            Problem(1, kEndTdMissing);
            CloseParagraph(top.name);
            if (!FOpen.empty() && IsRow(FOpen.back().par)) return FOpen.back().par;
        }
    }
    // Otherwise a table and a row are made and marked auto-created. OpenParagraph pops them when a
    // non-table element follows.
    Problem(1, kTrMissing);
    TParagraph* table = NewElementParagraph(FOpen.empty() ? nullptr : FOpen.back().par);
    if (!table) return nullptr;
    table->SetParagraphType(qzIsTable);
    FOpen.push_back({table, u"table", true});
    TParagraph* row = NewElementParagraph(table);
    if (!row) return nullptr;
    row->SetParagraphType(qzIsTableRow);
    FOpen.push_back({row, u"tr", true});
    return row;
}

TParagraph* TZORVANEReader::OpenParagraph(const TQzCustomHTMLTag& tag, TQzParagraphType type, bool isCell,
                                          bool isHeader) {
    FlushText();
    if (!FWorkRTFData) return nullptr;
    // Past the depth limit the element is only counted in FIgnoredOpen, so its close tag is
    // swallowed. The problem is reported once per run of ignored elements.
    if (FOpen.size() >= kMaxOpenElements) {
        if (FIgnoredOpen++ == 0) Problem(1, u"ZORVANE READER: elements nested too deeply were flattened");
        return nullptr;
    }
    const std::u16string& name = tag.NameLowercase();
    // Any element other than a cell or a row ends the auto-created table wrappers.
    if (!isCell && type != qzIsTableRow)
        while (!FOpen.empty() && FOpen.back().autoCreated) FOpen.pop_back();  // a repaired table ends here
    TParagraph* parent = FOpen.empty() ? nullptr : FOpen.back().par;
    if (isCell) {
        parent = EnsureRow();
        if (!parent) return nullptr;
    } else if (type == qzIsTableRow) {
        // A new row closes a row left open. A row outside a table or row group gets an
        // auto-created table.
        if (!FOpen.empty() && FOpen.back().name == u"tr") CloseParagraph(u"tr");  // a row left open
        parent = FOpen.empty() ? nullptr : FOpen.back().par;
        if (!IsTableOrGroup(parent)) {
            TParagraph* table = NewElementParagraph(parent);
            if (!table) return nullptr;
            table->SetParagraphType(qzIsTable);
            FOpen.push_back({table, u"table", true});
            parent = table;
        }
    }
    TParagraph* par = NewElementParagraph(parent);
    if (!par) return nullptr;
    par->SetParagraphType(type);
    if (isCell) {
        // Cells are standard paragraphs marked as table cells, and th cells are also marked as
        // headers.
        par->IncludeProp(paprIsTable);
        if (isHeader) par->IncludeProp(paprIsHeader);
    }
    FOpen.push_back({par, name, false});
    ApplyParagraphAttributes(*par, tag);
    return par;
}

void TZORVANEReader::ApplyParagraphAttributes(TParagraph& par, const TQzCustomHTMLTag& tag) {
    FAttrInterface->Clear();  // every paragraph starts without character attributes
    par.FLoadedCharAttr = 0;
    // One pass over the attributes, applied in their order of meaning.
    int cs = 0, mode = 0, section = 0, base = 0, nsty = 0;
    bool name = false, cls = false, hasNsty = false;
    for (int i = 0; i < tag.ParamCount(); ++i) {
        const std::u16string& n = tag.ParamName(i);
        if (n == u"cs") cs = IntValue(tag.ParamRawValue(i), 0);
        else if (n == u"mode") mode = IntValue(tag.ParamRawValue(i), 0);
        else if (n == u"section") section = IntValue(tag.ParamRawValue(i), 0);
        else if (n == u"base") base = IntValue(tag.ParamRawValue(i), 0);
        else if (n == u"nsty") nsty = IntValue(tag.ParamRawValue(i), 0), hasNsty = true;
        else if (n == u"name") name = true;
        else if (n == u"class") cls = true;
    }
    // cs indexes attributes registered by <cs nr=...>: the dense list first, then the sparse map.
    // An unknown number leaves no attributes.
    if (cs > 0) {
        if (static_cast<std::size_t>(cs) <= FCharAttrNr.size()) par.FLoadedCharAttr = FCharAttrNr[static_cast<std::size_t>(cs) - 1];
        else if (const auto it = FCharAttrSparse.find(cs); it != FCharAttrSparse.end()) par.FLoadedCharAttr = it->second;
    }
    // The page-break bit of mode is ignored when page breaks are switched off.
    if (mode > 0) par.IncludeProps(QzNativePropsOfMode(static_cast<std::uint32_t>(mode), !FOptNoPageBreaks));
    // A section number counts only when a sectionpageformat with that id was read before it.
    if (section != 0) {
        if (const auto it = FSectionMap.find(section); it != FSectionMap.end()) {
            par.SectionID = it->second;
            par.IncludeProp(paprNewSection);
        }
    }
    if (name) par.StoreName(tag.NormalizedParamString(u"name"));
    // class names a paragraph style directly and wins over base. base is a number mapped through
    // FParStyleNr from earlier pstyle tags.
    if (cls) {
        if (const int id = FRTFProps->ParStyles().GetID(tag.NormalizedParamString(u"class")); id > 0)
            par.SetStyle(id, false, false);
    } else if (const int id = StyleIdOfNr(base); id > 0) {
        par.SetStyle(id, false, false);
    }
    // Property text is applied after the style, so it overrides the style's values.
    ReadProps(tag, par);
    int number = 0;
    // The file's number-style numbers are mapped to the document's. A number taken from the
    // property text is mapped only when a mapping exists.
    if (hasNsty) par.ASet(QzAT_NumberStyle, MappedNumberNr(nsty));
    else if (!FNumberMap.empty() && par.AGet(QzAT_NumberStyle, number) && number > 0) par.ASet(QzAT_NumberStyle, MappedNumberNr(number));
}

// An open element gives the parent for the next paragraph. At the top level, text continues after
// the closed paragraph.
void TZORVANEReader::Reparent(TParagraph* closed) {
    FParLevel = 0;
    if (!FOpen.empty()) {
        FCurrentParagraph = FOpen.back().par;
        return;
    }
    // The top level goes on after the paragraph just closed.
    FCurrentParagraph = closed;
}

void TZORVANEReader::CloseAllElements() {
    // Elements ignored for depth are forgotten first, so each CloseParagraph below closes a real
    // element and the loop ends.
    FIgnoredOpen = 0;
    while (!FOpen.empty()) {
        const std::u16string name = FOpen.back().name;
        CloseParagraph(name);
    }
}

void TZORVANEReader::CloseParagraph(std::u16string_view name) {
    FlushText();
    // While elements are ignored for depth, a close tag matches one of those.
    if (FIgnoredOpen > 0) {
        --FIgnoredOpen;
        return;
    }
    // The search runs from the top for the nearest open element of that name. Everything above it
    // closes with it, so a missing close tag is mended.
    std::size_t i = FOpen.size();
    while (i > 0 && FOpen[i - 1].name != name) --i;
    if (i == 0) {
        if (IsCellName(name)) Problem(1, kTdMissing);
        return;  // a close tag without its element
    }
    TParagraph* closed = FOpen[i - 1].par;
    while (FOpen.size() >= i) {
        TOpenElement e = FOpen.back();
        FOpen.pop_back();
        // A template entry shares its table's paragraph, so popping it closes nothing.
        if (e.name == u"template") continue;
        if (IsRow(e.par) && !e.par->ChildPar()) {
            // An empty row is no row: the table goes on without it.
            TParagraph* before = e.par->prev() ? e.par->prev() : e.par->ParentPar();
            if (closed == e.par) closed = before;
            if (FCurrentParagraph == e.par) FCurrentParagraph = before;
            e.par->DeleteParagraph();
        }
    }
    Reparent(closed);
}

// ---------------------------------------------------------------- blocks and notes

TZORVANEReader::TReturnPoint TZORVANEReader::Save(bool footnote) const {
    // A return point holds all that resuming needs: block, current paragraph, level, open
    // elements, character attributes, ignored count and whether it belongs to a note.
    return {FWorkRTFData, FCurrentParagraph, FParLevel, FOpen, FAttrInterface->GetCharAttr(), FIgnoredOpen, footnote};
}

void TZORVANEReader::Restore(TReturnPoint&& point) {
    FWorkRTFData = point.block;
    FCurrentParagraph = point.current;
    FParLevel = point.parLevel;
    FOpen = std::move(point.open);
    FIgnoredOpen = point.ignoredOpen;
    FAttrInterface->SetCharAttr(point.attr);
}

void TZORVANEReader::StartElement(const TQzCustomHTMLTag& tag) {
    FlushText();
    if (FInElement) EndElement();  // blocks do not nest
    int kind = IndexOfName(QzNativeKindNames, tag.NormalizedParamString(u"kind"));
    if (kind < 0) kind = qzIsOwnerSelected;
    // The body is not saved and restored. Reading goes on after its last paragraph with no open
    // elements.
    if (kind == qzIsBody) {  // more text of the body: it goes on at the end
        SetWorkBlock(FRTFData);
        for (TParagraph* p = FRTFData->FirstParOrNull(); p; p = p->NextPar()) FCurrentParagraph = p;
        FOpen.clear();
        FIgnoredOpen = 0;
        return;
    }
    // The current place is saved so EndElement can come back to it.
    FReturns.push_back(Save(false));
    FInElement = true;
    FOpen.clear();
    FIgnoredOpen = 0;
    const bool headFoot = kind == qzIsHeader || kind == qzIsFooter;
    // Headers and footers are skipped when only the body is loaded. FSkipElement drops their
    // content until </element>.
    if (headFoot && (FLoadBodyOnly || FOptOnlyBody || Has(loIgnoreHeaderFooter))) {
        FSkipElement = 1;
        return;
    }
    TQzRTFSectionProps* const section = FCurrentSectionProps;
    // The current section is cleared while the block is chosen so the tag's own section applies,
    // and it is restored afterwards.
    FCurrentSectionProps = nullptr;  // the tag names the block's section itself
    const bool known = SelectBlockFromTag(tag, static_cast<TQzPagePropertyKind>(kind), u"", true);
    FCurrentSectionProps = section;
    if (!known) Problem(1, u"Wrong parameters for <Element>");
    if (!FWorkRTFData) {
        FSkipElement = 1;
        return;
    }
    // The block's section is the mapped id of its section attribute, when that id is known.
    if (const auto it = FSectionMap.find(tag.ParamValue(u"section", 0)); it != FSectionMap.end())
        FWorkRTFData->FUsedForSectionID = it->second;
    FLoadedBlocks.push_back(FWorkRTFData);
}

void TZORVANEReader::EndElement() {
    FlushText();
    if (!FInElement) return;
    FInElement = false;
    CloseAllElements();
    // Notes left open inside the block end with it.
    while (!FReturns.empty()) {
        TReturnPoint p = std::move(FReturns.back());
        FReturns.pop_back();
        const bool footnote = p.footnote;
        Restore(std::move(p));
        // Footnote points are restored and closed one after another. The first non-footnote point
        // is the one saved by StartElement.
        if (!footnote) break;  // back in the body
        CloseAllElements();
    }
}

void TZORVANEReader::StartFootnote(const TQzCustomHTMLTag& tag) {
    FlushText();
    // A note with nowhere to go is counted, so its </foot> is swallowed. The depth limit bounds
    // the saved return points.
    if (!FWorkRTFData || FReturns.size() >= kMaxReturnDepth) {
        ++FIgnoredFeet;
        return;
    }
    TParagraph* par = CurrentParagraph();
    if (!par || par->ParagraphType() == qzIsTable || par->ParagraphType() == qzIsTableRow) {
        ++FIgnoredFeet;
        return;
    }
    auto obj = std::make_unique<TQzTextObj>(qzobjFootnote);
    std::string props;
    if (PropText(tag, u"qzsty", props)) obj->ASetQzSS(props);
    obj->_SetObjType(qzobjFootnote);
    // The note keeps its name unless the document has a block of that name already.
    if (!FBlockNamesKnown) {
        // Block names are gathered once, on the first footnote.
        for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i) FBlockNames.insert(FRTFDataCollection->Block(i)->FName);
        FBlockNamesKnown = true;
    }
    // Numbers count up until a name is free; for example, FOOT_1 taken gives FOOT_2. Every name
    // handed out is recorded, so later notes stay distinct.
    std::u16string name = obj->Name();
    while (name.empty() || FBlockNames.count(name)) name = u"FOOT_" + Utf8ToUtf16(std::to_string(++FFootnoteNr));
    FBlockNames.insert(name);
    obj->SetName(name);
    if (!AddObject(std::move(obj), QzObjCharSingle)) {
        ++FIgnoredFeet;
        return;
    }
    // The return point is saved after the anchor object is placed, and the note's text goes into a
    // new named footnote block.
    FReturns.push_back(Save(true));
    SetWorkBlock(FRTFDataCollection->Append(qzIsFootnote, qzraNamed, name, 0));
    FLoadedBlocks.push_back(FWorkRTFData);
    FOpen.clear();
    FIgnoredOpen = 0;
}

void TZORVANEReader::EndFootnote() {
    FlushText();
    if (FIgnoredFeet > 0) {
        --FIgnoredFeet;
        return;
    }
    // A </foot> without a footnote point on top is ignored, so it never unwinds a block.
    if (FReturns.empty() || !FReturns.back().footnote) return;
    CloseAllElements();
    TReturnPoint p = std::move(FReturns.back());
    FReturns.pop_back();
    Restore(std::move(p));
}

// ---------------------------------------------------------------- definitions

bool TZORVANEReader::PropText(const TQzCustomHTMLTag& tag, std::u16string_view name, std::string& out) const {
    if (!tag.HasParam(name)) return false;
    std::u16string v = tag.NormalizedParamString(name);
    // "[[" and "]]" are stripped. When the end was cut off, only the opening is removed, and other
    // values are used as they are.
    if (v.size() >= 4 && v.compare(0, 2, u"[[") == 0 && v.compare(v.size() - 2, 2, u"]]") == 0)
        v = v.substr(2, v.size() - 4);
    else if (v.size() >= 2 && v.compare(0, 2, u"[[") == 0)
        v = v.substr(2);  // cut off by the end of the input
    out = QzNativePropTextOf(v);
    return true;
}

bool TZORVANEReader::ReadProps(const TQzCustomHTMLTag& tag, TQzTextStyle& into) const {
    std::string text;
    // wsty is always abbreviated and qzsty follows the option. wsty wins when both are present.
    if (PropText(tag, u"wsty", text)) QzNativeSetProps(into, text, true);
    else if (PropText(tag, u"qzsty", text)) QzNativeSetProps(into, text, FOptAppreviated);
    else return false;
    return true;
}

int TZORVANEReader::StyleIdOfNr(int nr) const {
    if (nr <= 0) return 0;
    const auto it = FParStyleNr.find(nr);
    return it == FParStyleNr.end() ? 0 : it->second;
}

void TZORVANEReader::PageFormat(const TQzCustomHTMLTag& tag, bool global) {
    if (FOptNoPageInfo || FLoadBodyOnly || FOptOnlyBody) return;
    std::string text;
    if (!PropText(tag, u"qzcss", text)) return;
    // The global format goes into the current section, or into the document header when no section
    // has begun.
    if (global) {
        TQzRTFSectionProps& s = FCurrentSectionProps ? *FCurrentSectionProps : FRTFDataCollection->Header();
        s.ASetQzSS(text);
        return;
    }
    TQzRTFSectionProps* s = FRTFDataCollection->AddSectionProps();
    s->ASetQzSS(text);
    // The file's id maps to the new section's id, for the section attributes of later paragraphs
    // and blocks.
    FSectionMap[tag.ParamValue(u"id", 0)] = s->SectionID();
}

void TZORVANEReader::StandardFont(const TQzCustomHTMLTag& tag) {
    // Inserted text does not change the document's defaults.
    if (FClipboardOperation || FOptNoDefaultFont || FLoadBodyOnly) return;
    TQzOwnedCharAttrInterface* defaults = FRTFDataCollection->DefaultAttr();
    std::string text;
    if (!defaults || !PropText(tag, u"qzcss", text)) return;
    defaults->SetCA(QzNativeCharAttrOf(FRTFProps, text, false));
}

void TZORVANEReader::Variable(const TQzCustomHTMLTag& tag, bool open) {
    // Binary data is read even when variables are not kept, so it is never taken as text.
    const bool binary = open && tag.ParamEqual(u"data", u"binary");
    const std::string bytes = binary ? ReadBinary(tag) : std::string();
    if (FOptNoVariables || FOptDontAddRTFVariables || FClipboardOperation || Has(loDontLoadRTFVariables) ||
        Has(loDontAddRTFVariables))
        return;
    const std::u16string name = tag.NormalizedParamString(u"name");
    TQzRTFExtraDataCollection& vars = FRTFDataCollection->Variables();
    if (!binary) {
        // An empty variable tag always adds a string. An opened one adds a string only when it has
        // text.
        if (tag.HasParam(u"text") || !open) vars.AddString(name, tag.NormalizedParamString(u"text"), false);
        return;
    }
    // Binary values over the size limit are reported and left out.
    if (bytes.size() > QzMaxExtraDataBytes) {
        Problem(1, u"ZORVANE READER: variable \"" + name + u"\" is too large and was left out");
        return;
    }
    TQzRTFExtraDataItem* item = vars.AddStreamItem(name);
    item->FData.assign(bytes.begin(), bytes.end());
}

void TZORVANEReader::NumberStyle(const TQzCustomHTMLTag& tag) {
    if (FOptNoNumStyles) return;
    TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
    const int nid = tag.ParamValue(u"nid", 0);
    // nid wins over id as the file's number for the style.
    const int fileNr = nid > 0 ? nid : tag.ParamValue(u"id", 0);
    int group = tag.HasParam(u"ngroup") ? tag.ParamValue(u"ngroup", 0) : tag.ParamValue(u"group", 0);
    // A group or level out of range falls back to 0.
    if (group < 0 || group > 100000) group = 0;
    int level = tag.ParamValue(u"level", 0);
    if (level < 0 || level > 9) level = 0;
    TQzTextStyle props(FRTFProps);
    ReadProps(tag, props);
    if (tag.ParamValue(u"abstract", 0) > 0) props.ASet(QzAT_NumberFLAGS, props.AGetDef(QzAT_NumberFLAGS, 0) | QzNumberFlag_Abstract);
    TQzRTFNumberingStyle* same = fileNr > 0 ? styles.GetNumStyle(fileNr) : nullptr;
    // The style that already holds the file's number counts as the same when its group, its level
    // (for a grouped style) and its properties all match.
    auto isSame = [&](int g) {
        return same && same->FGroup == g && same->FLevelInGroup == (g ? level : same->FLevelInGroup) && same->AIsEqual(props);
    };
    if (group > 0) {
        // A group of the file keeps its number when the document has no such group or holds the
        // same styles in it; else it becomes a new group.
        auto it = FGroupMap.find(group);
        if (it == FGroupMap.end()) {
            bool taken = false;
            for (int i = 0; i < styles.Count() && !taken; ++i) taken = styles.Item(i)->FGroup == group;
            // For example, file group 3 already used by other, unequal styles maps to the highest
            // group plus 1; unused or equal, it stays 3. The mapping is kept, so the group's later
            // levels follow.
            it = FGroupMap.emplace(group, taken && !isSame(group) ? styles.HighestGroup() + 1 : group).first;
        }
        group = it->second;
    }
    // An equal style is reused and the file's number is mapped to it, adding nothing.
    if (isSame(group)) {
        AddNumberMap(fileNr, same);
        return;
    }
    if (same && group == 0) {
        // The number is taken by another style: an equal style without group stands in for it.
        for (int i = 0; i < styles.Count(); ++i) {
            TQzRTFNumberingStyle* s = styles.NumStyle(i);
            if (s->FGroup == 0 && s->AIsEqual(props)) {
                AddNumberMap(fileNr, s);
                return;
            }
        }
    }
    TQzRTFStyleElement* e = nullptr;
    // The file's number is kept when it is free. AddWithId throws for a number it cannot use, and
    // id 0 then gives a new one.
    if (fileNr > 0 && !same) {
        try {
            e = styles.AddWithId(tag.NormalizedParamString(u"name"), fileNr);
        } catch (const Error&) {
            e = nullptr;  // a number out of range gets a new one
        }
    }
    if (!e) e = styles.AddWithId(tag.NormalizedParamString(u"name"), 0);
    e->SetTextStyle(props);
    e->FGroup = group;
    e->FLevelInGroup = level;
    // The file's number is recorded with the new style, for later nsty values.
    if (fileNr > 0) AddNumberMap(fileNr, static_cast<TQzRTFNumberingStyle*>(e));
}

void TZORVANEReader::ParStyle(const TQzCustomHTMLTag& tag) {
    if (FOptOnlyBody) return;
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    const std::u16string name = tag.NormalizedParamString(u"name");
    // An unnamed style always becomes a new one.
    TQzRTFStyleElement* s = name.empty() ? nullptr : styles.GetStyle(name);
    const bool created = !s;
    if (!s) {
        // No new style is made when styles are switched off or unknown styles are to be ignored.
        if (FOptNoStyles || Has(loIgnoreStylesheet) || Has(loIgnoreUnknownStyles)) return;
        s = styles.AddWithId(name, 0);
    }
    // The number is mapped even when the style keeps its contents, so paragraphs still find it.
    if (const int nr = tag.ParamValue(u"nr", 0); nr > 0) FParStyleNr[nr] = s->id();
    if (!created && (Has(loDontOverwriteExistingStyles) || (s->FLock & qzLoadDoesNotOverride))) return;
    // An existing style is cleared first, so the file's definition replaces it instead of merging
    // into it.
    if (!created) {
        s->AClear();
        s->TabstopClear();
    }
    ReadProps(tag, *s);
    int number = 0;
    if (tag.HasParam(u"nsty")) s->ASet(QzAT_NumberStyle, MappedNumberNr(tag.ParamValue(u"nsty", 0)));
    else if (s->AGet(QzAT_NumberStyle, number) && number > 0) s->ASet(QzAT_NumberStyle, MappedNumberNr(number));
    // Bases are set later, once every number is known.
    if (const int baseNr = tag.ParamValue(u"base", 0); baseNr > 0) FPendingBases.emplace_back(s->id(), baseNr);
    if (tag.ParamValue(u"default", 0) > 0) s->SetIsDefault(true);
    if (tag.HasParam(u"next")) s->SetNextStyleName(tag.NormalizedParamString(u"next"));
}

void TZORVANEReader::ResolveBases() {
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    for (const auto& [id, baseNr] : FPendingBases) {
        TQzRTFStyleElement* s = styles.GetStyle(id);
        const int base = StyleIdOfNr(baseNr);
        // Unknown bases and a style naming itself as base are skipped.
        if (!s || base <= 0 || base == id) continue;
        try {
            s->ASetBaseStyle(styles.GetStyle(base));
        } catch (const Error&) {
            // a base that would close a loop is dropped
        }
    }
    FPendingBases.clear();
}

void TZORVANEReader::CharStyle(const TQzCustomHTMLTag& tag) {
    const int nr = tag.ParamValue(u"nr", 0);
    std::string text;
    TQzCharAttr ca;
    // As in ReadProps, wsty is always abbreviated and wins over qzsty.
    if (PropText(tag, u"wsty", text)) ca = QzNativeCharAttrOf(FRTFProps, text, true);
    else if (PropText(tag, u"qzsty", text)) ca = QzNativeCharAttrOf(FRTFProps, text, FOptAppreviated);
    if (const int base = StyleIdOfNr(tag.ParamValue(u"base", 0)); base > 0 && base <= 0xFFFF)
        ca.Set(QzAT_CharStyleSheet, static_cast<std::uint16_t>(base));
    // Setting the attributes through the interface yields their index, which is then recorded
    // under nr.
    FAttrInterface->SetCA(ca);
    const std::uint32_t index = FAttrInterface->GetCharAttr();
    if (nr <= 0) return;
    const auto n = static_cast<std::size_t>(nr);
    // Numbers in order grow the dense list, and a number beyond size+1 goes to the sparse map. For
    // example, nr 1, 2, 5 give a list of two, and the map holds 5.
    if (n == FCharAttrNr.size() + 1) FCharAttrNr.push_back(index);
    else if (n <= FCharAttrNr.size()) FCharAttrNr[n - 1] = index;
    else FCharAttrSparse[nr] = index;
}

// ---------------------------------------------------------------- objects

TQzTextObj* TZORVANEReader::AddObject(std::unique_ptr<TQzTextObj> obj, int ch) {
    if (!FWorkRTFData) return nullptr;
    TParagraph* par = CurrentParagraph();
    // Objects never go into table or row paragraphs.
    if (!par || par->ParagraphType() == qzIsTable || par->ParagraphType() == qzIsTableRow) return nullptr;
    // An anchor character outside 1..31 becomes the single-object character.
    if (ch < 1 || ch > 31) ch = QzObjCharSingle;
    TQzTextObj* raw = obj.get();
    try {
        // Capacity grows to at least double, with room for 7 more characters.
        const int need = par->CharCount() + 7;
        if (par->Capacity() < need) par->SetCapacity(std::max(need, par->Capacity() * 2));
        par->Insert(par->CharCount(), std::move(obj), CurrentAttrIndex(), static_cast<char16_t>(ch));
    } catch (const Error&) {
        return nullptr;  // the paragraph holds as many objects as it can
    }
    return raw;
}

void TZORVANEReader::ObjectProperties(TQzTextObj& obj, const TQzCustomHTMLTag& tag) {
    std::string text;
    // qzsty wins over wsty.
    if (PropText(tag, u"qzsty", text) || PropText(tag, u"wsty", text)) {
        try {
            obj.ASetQzSS(text);
        } catch (const Error&) {
            // an own style inside the text needs the object in its paragraph: it comes with "style"
        }
    }
    if (tag.HasParam(u"class")) obj.SetStyleName(tag.NormalizedParamString(u"class"));
    if (tag.HasParam(u"params")) obj.SetParams(tag.NormalizedParamString(u"params"));
    if (tag.HasParam(u"extra")) *obj.MakeExtra(true) = QzFromCommaText(tag.NormalizedParamString(u"extra"));
}

void TZORVANEReader::ObjectStyle(TQzTextObj& obj, const TQzCustomHTMLTag& tag) {
    std::string text;
    if (PropText(tag, u"style", text)) obj.MakeStyle(true)->ASetQzSS(text, false, false, false);
}

TQzTextObj* TZORVANEReader::SingleObject(const TQzCustomHTMLTag& tag) {
    FlushText();
    auto obj = std::make_unique<TQzTextObj>();
    ObjectProperties(*obj, tag);
    if (obj->ObjType() == qzobjImage && FOptNoImages) return nullptr;
    if (obj->ObjType() == qzobjMergeField && FOptNoMergeFields) return nullptr;
    // ch falls back to anchor, and then to the single-object character.
    const int ch = tag.ParamValue(u"ch", tag.ParamValue(u"anchor", QzObjCharSingle));
    TQzTextObj* raw = AddObject(std::move(obj), ch);
    if (raw) ObjectStyle(*raw, tag);
    // The embedded object's stream, when one came along.
    if (raw && tag.HasParam(u"objdata")) {
        const std::u16string text = tag.NormalizedParamString(u"objdata");
        std::string b64, stream;
        // Non-ASCII characters become '?', which is no Base64 character.
        for (char16_t c : text) b64.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        int objTag = 0, h = 0, w = 0;
        std::u16string name;
        if (QzBase64Decode(b64, stream))
            if (std::unique_ptr<TQzObject> e = CreateObjectFromStream(FRTFDataCollection, stream, objTag, h, w, name))
                raw->SetObjRef(std::move(e));
    }
    return raw;
}

void TZORVANEReader::BeginPair(const TQzCustomHTMLTag& tag) {
    FlushText();
    auto obj = std::make_unique<TQzTextObj>();
    ObjectProperties(*obj, tag);
    if (obj->ObjType() == qzobjMergeField && FOptNoMergeFields) return;
    // For the opening half, the pairwise and opening bits are set and the closing bit is cleared.
    // NewTag gives the tag that the closing object will share.
    obj->SetMode((obj->Mode() | QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening)) & ~QzModeBit(qzobjIsClosing));
    const int newTag = obj->NewTag();
    TQzTextObj* raw = AddObject(std::move(obj), tag.ParamValue(u"ch", QzObjCharSingle));
    if (!raw) return;
    ObjectStyle(*raw, tag);
    // Entries are keyed by the file's tag number. A stack per number lets pairs with the same
    // number nest.
    FObjectMap[tag.ParamValue(u"tag", 0)].push_back({raw, newTag});
}

void TZORVANEReader::EndPair(const TQzCustomHTMLTag& tag) {
    FlushText();
    const auto it = FObjectMap.find(tag.ParamValue(u"tag", 0));
    if (it == FObjectMap.end() || it->second.empty()) return;  // no such pair is open
    // The latest open object with that number is the one matched.
    const TPairEntry open = it->second.back();
    it->second.pop_back();
    auto obj = std::make_unique<TQzTextObj>(open.obj->ObjType());
    std::string text;
    // The closing object takes its properties from its own tag, or else the opening object's name.
    if (PropText(tag, u"qzsty", text) || PropText(tag, u"wsty", text)) obj->ASetQzSS(text);
    else obj->SetName(open.obj->Name());
    obj->_SetObjType(open.obj->ObjType());
    obj->SetMode((obj->Mode() | QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing)) & ~QzModeBit(qzobjIsOpening));
    obj->SetTag(open.newTag);
    AddObject(std::move(obj), tag.ParamValue(u"ch", QzObjCharClosing));
}

std::string TZORVANEReader::ReadBinary(const TQzCustomHTMLTag& tag) {
    std::string out;
    // With "-embedded", raw bytes of the stated size follow in the input. A size of 0 or less
    // reads nothing.
    if (tag.NormalizedParamString(u"data").find(u"-embedded") != std::u16string::npos) {
        const int size = tag.ParamValue(u"size", 0);
        for (std::uint64_t left = size > 0 ? static_cast<std::uint64_t>(size) : 0; left > 0;) {
            const std::uint64_t piece = std::min(left, kCopyPiece);
            const std::size_t got = CopyBytes(out, piece);
            left -= got;
            if (got < piece) break;  // the input ends first
        }
        return out;
    }
    // Base64 inside a comment, up to "-->" or the next tag.
    int c;
    // Whitespace and line ends are skipped before the comment.
    do c = ReadByte();
    while (c == ' ' || c == '\t' || c == 13 || c == 10);
    if (c != '<') {
        if (c >= 0) UnreadChars(1);
        return out;
    }
    int read = 0;
    bool comment = true;
    // Each byte of "!--" must follow. On a mismatch, everything read, including the '<', is put
    // back.
    for (const char want : std::string_view("!--")) {
        const int k = ReadByte();
        if (k >= 0) ++read;
        if (k != want) {
            comment = false;
            break;
        }
    }
    if (!comment) {
        UnreadChars(read + 1);
        return out;
    }
    std::string text;
    // Text is collected up to "-->". A '<' ends it early and is put back for the markup reader.
    // Dashes not part of the end are dropped.
    while ((c = ReadByte()) >= 0) {
        if (c == '<') {
            UnreadChars(1);
            break;
        }
        if (c != '-') {
            text += static_cast<char>(c);
            continue;
        }
        const int d = ReadByte();
        if (d == '-') {
            const int e = ReadByte();
            if (e == '>') break;
            if (e >= 0) UnreadChars(1);
        } else if (d >= 0) {
            UnreadChars(1);
        }
    }
    if (!QzBase64Decode(text, out)) {
        Problem(1, u"ZORVANE READER: binary data is no Base64 and was left out");
        out.clear();
    }
    return out;
}

void TZORVANEReader::EmbeddedData(TQzTextObj* obj, const TQzCustomHTMLTag& tag) {
    TQzNativeEmbedded data;
    data.Bytes = ReadBinary(tag);
    // With no object or no bytes nothing is loaded, but the bytes have still been consumed.
    if (!obj || data.Bytes.empty()) return;
    data.ClassName = tag.NormalizedParamString(u"type");
    // InPlace is set when the data attribute contains "qzinplace".
    data.InPlace = tag.NormalizedParamString(u"data").find(u"qzinplace") != std::u16string::npos;
    std::u16string problem;
    if (!QzNativeLoadEmbedded(*obj, data, problem)) Problem(1, problem);
}

}  // namespace lumvex
