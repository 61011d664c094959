// The DOCX writer: the document walk into WordprocessingML parts, then the package around them.
#include "io/docx_writer.h"

#include <algorithm>
#include <cstdio>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/colors.h"
#include "document/doc_variables.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "document/text_obj.h"
#include "io/rtf_sections.h"
#include "io/zip_package.h"

namespace lumvex {

namespace {

// Every part this writer builds starts with this declaration: RootOpen copies it, and so do the
// property, relationship and content-types parts built in WriteFooter.
constexpr const char* kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr int kMaxPageTwips = 31680;  // the largest page side Word accepts (22 inches)

// A paragraph counts as a cell paragraph when its parent is a table row. ParProps then leaves out
// paragraph borders and shading, because WriteCell writes them into the cell's tcPr instead.
bool IsCellPar(const TParagraph* p) { return p->ParentPar() && p->ParentPar()->ParagraphType() == qzIsTableRow; }

// Plain decimal with no padding; a negative value keeps its minus sign, which the hanging-indent
// and spacing code relies on not happening by turning values positive first.
void AppendInt(std::string& out, std::int64_t v) { out += std::to_string(v); }

// name="value" with the value escaped.
void Attr(std::string& out, std::string_view name, std::string_view utf8Value) {
    // The leading blank lets callers chain attributes straight after an element name. The value
    // goes through the UTF-8 escaper, so it drops control bytes other than tab and escapes the
    // double quote that would end the attribute.
    out += ' ';
    out += name;
    out += "=\"";
    QzAppendXmlText(utf8Value, out);
    out += '"';
}
// Numbers need no escaping, so this overload writes the digits directly between the quotes.
void Attr(std::string& out, std::string_view name, std::int64_t v) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendInt(out, v);
    out += '"';
}

// <w:name w:val="v"/>
void Val(std::string& out, std::string_view element, std::string_view v) {
    // The element name is given without its prefix; "w:" is added here. For example, Val(o, "jc",
    // "center") appends <w:jc w:val="center"/>.
    out += "<w:";
    out += element;
    Attr(out, "w:val", v);
    out += "/>";
}
void Val(std::string& out, std::string_view element, std::int64_t v) {
    out += "<w:";
    out += element;
    Attr(out, "w:val", v);
    out += "/>";
}

// Short form of the UTF-16 to UTF-8 conversion, used for names and instructions that go into
// attributes.
std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Colours Word can show as highlighting, with their names.
constexpr std::pair<TColor, const char*> kHighlights[] = {
    {RGBToColor(0, 0, 0), "black"},        {RGBToColor(0, 0, 255), "blue"},      {RGBToColor(0, 255, 255), "cyan"},
    {RGBToColor(0, 255, 0), "green"},      {RGBToColor(255, 0, 255), "magenta"}, {RGBToColor(255, 0, 0), "red"},
    {RGBToColor(255, 255, 0), "yellow"},   {RGBToColor(255, 255, 255), "white"}, {RGBToColor(0, 0, 139), "darkBlue"},
    {RGBToColor(0, 139, 139), "darkCyan"}, {RGBToColor(0, 100, 0), "darkGreen"}, {RGBToColor(139, 0, 139), "darkMagenta"},
    {RGBToColor(139, 0, 0), "darkRed"},    {RGBToColor(128, 128, 0), "darkYellow"},
    {RGBToColor(169, 169, 169), "darkGray"}, {RGBToColor(211, 211, 211), "lightGray"}};

// Six upper-case hex digits, red first, with no leading '#'. For example, red 255, green 0, blue
// 128 gives "FF0080". Eight bytes hold the six digits and the terminating NUL.
std::string HexOfColor(TColor c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", ColorRed(c), ColorGreen(c), ColorBlue(c));
    return buf;
}

// The level text of a numbering style with "%1".."%9" for the placeholders 0..8.
std::string LevelText(const TQzRTFNumberingStyle& s, int level) {
    // The placeholders are the char16_t values 0 to 8 in the text; the loop below turns each into
    // "%" plus one more than its value. Modes 24 and 19 take the bullet branch, mode 7 always ends
    // with an empty text, and mode 0 gets no placeholder added.
    const int mode = s.AGetDef(QzAT_NumberMode, 0);
    std::u16string text;
    if (s.AHasAttrib(QzAT_NumberTEXT)) {
        // A text without a number shows no number (a heading list "Appendix"); only an empty
        // one gets the level's number.
        text = s.AGetStringPropW(QzAT_NumberTEXT);
        // The placeholder for level L is the character L-1, with L clamped to 1..9. For example,
        // level 3 with an empty text becomes the single character 2, written out as "%3".
        if (text.empty() && mode != 24 && mode != 19 && mode != 7 && mode != 0)
            text = static_cast<char16_t>(std::clamp(level, 1, 9) - 1);
    } else if (mode == 24 || mode == 19) {
        // Before-text and after-text are joined with no number between them; when both are empty
        // the text falls back to U+2022.
        text = s.AGetStringPropW(QzAT_NumberTEXTB) + s.AGetStringPropW(QzAT_NumberTEXTA);
        if (text.empty()) text = u"\u2022";
    } else if (mode != 0) {
        // Before-text, the level's placeholder, then after-text. For example, before "(" and after
        // ")" at level 2 give "(" + char 1 + ")", written as "(%2)".
        text = s.AGetStringPropW(QzAT_NumberTEXTB) + static_cast<char16_t>(std::clamp(level, 1, 9) - 1) +
               s.AGetStringPropW(QzAT_NumberTEXTA);
    }
    // This runs after every branch above, so mode 7 never writes a level text, whatever its stored
    // strings hold.
    if (mode == 7) text.clear();
    while (!text.empty() && text.back() == 0) text.pop_back();
    std::string out;
    for (char16_t c : text) {
        // Values 0 to 8 are placeholders: 0 becomes "%1" and 8 becomes "%9". Every other character
        // is escaped and encoded one at a time.
        if (c <= 8) {
            out += '%';
            out += static_cast<char>('1' + c);
        } else {
            QzAppendXmlText(std::u16string_view(&c, 1), out);
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- escaping

void QzAppendXmlText(std::u16string_view text, std::string& out) {
    // Walks the UTF-16 text, joins each surrogate pair into one code point and drops unpaired
    // halves. It also drops control characters other than tab, along with U+FFFE and U+FFFF. It
    // escapes & < > and the double quote, then encodes the rest as UTF-8. The apostrophe is not
    // escaped, since every attribute here is written in double quotes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
                // For example, the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
                // which the four-byte branch writes as F0 9F 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                continue;  // an unpaired half is no character
            }
        } else if (c >= 0xDC00 && c < 0xE000) {
            continue;
        }
        // Line feed and carriage return are dropped here as well; callers that need breaks turn
        // them into elements first, as WriteChar does.
        if (c < 0x20 && c != 9) continue;  // XML 1.0 holds no other control characters
        if (c == 0xFFFE || c == 0xFFFF) continue;
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            default: break;
        }
        // One byte below 0x80. Below 0x800 takes two bytes: for example, U+00E9 becomes C3 A9.
        // Below 0x10000 takes three bytes, and anything above takes four.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// Works byte by byte on text that is already UTF-8. Bytes of 0x80 and above fall to the default
// case and are copied as they are, so multi-byte sequences pass through whole. Only control bytes
// other than tab are removed, and only the four markup characters are escaped.
void QzAppendXmlText(std::string_view utf8, std::string& out) {
    for (char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != 9) continue;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
}

// ---------------------------------------------------------------- TQzDOCXWriterOut

void TQzDOCXWriterOut::OpenWTag(TQzDOCXItemType item, std::string_view params) {
    // WTags is the stack of elements opened through this method; CloseWTag checks against it.
    // Elements written with Raw or WriteProperty are not on it. The depth limit raises
    // ReaderWriterError rather than growing without bound. The params string goes in unescaped, so
    // callers must pass finished attribute text.
    if (static_cast<int>(WTags.size()) >= kMaxDepth) throw ReaderWriterError("Tag nesting too deep");
    Data += "<w:";
    Data += QzDOCXItemName(item);
    if (!params.empty()) {
        Data += ' ';
        Data += params;
    }
    Data += '>';
    WTags.push_back(item);
}

// Throws when nothing is open or when the element on top is not the one being closed. Callers
// therefore get an error, not malformed XML, when starts and ends of tables, rows, cells or
// paragraphs come out of order.
void TQzDOCXWriterOut::CloseWTag(TQzDOCXItemType item) {
    if (WTags.empty()) throw ReaderWriterError("No tag is open");
    if (WTags.back() != item)
        throw ReaderWriterError("Tag mismatch, expected " + std::string(QzDOCXItemName(WTags.back())) + ", got " +
                                std::string(QzDOCXItemName(item)));
    WTags.pop_back();
    Data += "</w:";
    Data += QzDOCXItemName(item);
    Data += '>';
}

// Writes a self-closing element with one w: attribute. The element is not pushed on WTags, since
// it has no closing tag to match.
void TQzDOCXWriterOut::WriteProperty(TQzDOCXItemType item, std::string_view attr, std::int64_t number) {
    Data += "<w:";
    Data += QzDOCXItemName(item);
    Data += " w:";
    Data += attr;
    Data += "=\"";
    AppendInt(Data, number);
    Data += "\"/>";
}

// Same as the numeric WriteProperty, plus w:type="dxa" for measurements given as a plain number.
void TQzDOCXWriterOut::WritePropertyDXA(TQzDOCXItemType item, std::string_view attr, std::int64_t number) {
    Data += "<w:";
    Data += QzDOCXItemName(item);
    Data += " w:";
    Data += attr;
    Data += "=\"";
    AppendInt(Data, number);
    Data += "\" w:type=\"dxa\"/>";
}

// The text value goes through the UTF-8 escaper, so callers pass unescaped text.
void TQzDOCXWriterOut::WriteProperty(TQzDOCXItemType item, std::string_view attr, std::string_view text) {
    Data += "<w:";
    Data += QzDOCXItemName(item);
    Data += " w:";
    Data += attr;
    Data += "=\"";
    QzAppendXmlText(text, Data);
    Data += "\"/>";
}

// Params are copied raw, as in OpenWTag; an empty params string gives just <w:name/>.
void TQzDOCXWriterOut::WriteProperty(TQzDOCXItemType item, std::string_view params) {
    Data += "<w:";
    Data += QzDOCXItemName(item);
    if (!params.empty()) {
        Data += ' ';
        Data += params;
    }
    Data += "/>";
}

// Escapes and encodes straight into the part being built, without opening a run or a w:t element.
void TQzDOCXWriterOut::WriteTranslatedString(std::u16string_view text) { QzAppendXmlText(text, Data); }

// ---------------------------------------------------------------- class

TQzDOCXWriter::TQzDOCXWriter(TQzRTFDataCollection* doc) : TQzCustomTextWriter(doc) {}
TQzDOCXWriter::~TQzDOCXWriter() = default;

// A function-local static, built once on first use. It registers the writer under the "DOCX"
// format name together with a factory that creates instances.
const TZorvaneReaderWriterClass& TQzDOCXWriter::Class() {
    static const TZorvaneReaderWriterClass c{"TQzDOCXWriter", {"DOCX"}, nullptr, &QzCreateReaderWriter<TQzDOCXWriter>};
    return c;
}

// The base class reads the option string first; each option here can only switch its flag on. The
// keys include their trailing comma. Nothing in this method clears a flag.
void TQzDOCXWriter::SetOptions(std::string_view optionString) {
    TQzCustomTextWriter::SetOptions(optionString);
    if (HasOption("-lockfields,")) FOptLockFields = true;
    if (HasOption("-dontwriteqzatstrings,")) FOptDontWriteQzStrings = true;
    if (HasOption("-activatetrackchanges,")) FOptTrackChanges = true;
}

// Parts are held through unique_ptr, so the references kept in FDocumentPart, FFootnotesPart and
// FCurrent stay valid while later parts are pushed onto the vector.
TQzDOCXWriter::TPartOut& TQzDOCXWriter::NewPart(std::string name, TQzDOCXPropType type) {
    FParts.push_back(std::make_unique<TPartOut>(TPartOut{std::move(name), type, {}, {}}));
    return *FParts.back();
}

// Declares every namespace prefix that any part may use (w, r, mc, v, o, wp, a, pic, wps), so that
// text boxes and pictures can appear in the main document, headers, footers or notes alike. The
// caller appends the matching closing tag.
std::string TQzDOCXWriter::RootOpen(const char* element) const {
    std::string s = kXmlDecl;
    s += '<';
    s += element;
    s += " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
         " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
         " xmlns:v=\"urn:schemas-microsoft-com:vml\""
         " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
         " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
         " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
         " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">";
    return s;
}

// Resets all per-write state so the same writer object can write again. The main document becomes
// the first entry in FParts, which makes it the first part WriteFooter adds to the package.
// FCurrent starts on it, and every Raw and Out call goes to FCurrent.
void TQzDOCXWriter::PrepareWrite() {
    FParts.clear();
    FDocumentPart = &NewPart(QzDOCXParts[qzdocxMainDocument].FileName, qzdocxMainDocument);
    FCurrent = FDocumentPart;
    FFootnotesPart = nullptr;
    FRunProps.clear();
    FRunContent.clear();
    FTextOpen = false;
    FCharAttr = TQzCharAttr{};
    FSkipLevelPar = nullptr;
    FCellEndsWithTable.clear();
    FBoxes.clear();
    FBoxPart.reset();
    FPendingBoxes.clear();
    FBoxOwnPar = false;
    FSpannedCells.clear();
    FLastWasTable = false;
    FSection = &FRTFDataCollection->Header();
    FSectionId = 0;
    FSectionStartPar = nullptr;
    FSectionClosedBefore = nullptr;
    FCurrent_col_count = 1;
    FCurrent_col_distance = 720;
    FFirstBodyPar = true;
    FOpenFields = 0;
    FUsedStyles.clear();
    FUsedNumberStyles.clear();
    FStyleIds.clear();
    FStyleIdSet.clear();
    FBookmarkIds.clear();
    FBookmarkNr = 0;
    // Ids for the paragraph-name bookmarks in WriteParagraphStart count up from here, which keeps
    // them apart from the ids of FBookmarkNr, since those count up from 1.
    FCustomNameID = 1000000;
    FImageID = FDrawingId = 0;
    FImageTypes.clear();
    FImages.clear();
    FDocumentRelations.clear();
    FHeaderFooterOverrides.clear();
    FHeadFoot.clear();
    FHasEven = false;
    FGlobalSectionID = -1;
    // Adds the loaded-body, owner-selected and deleted kinds to DontSaveElements, on top of any
    // bits already set there.
    DontSaveElements |= (1u << qzIsLoadedBody) | (1u << qzIsOwnerSelected) | (1u << qzIsDeleted);
    // Footnote ids follow the order of the blocks; references are written after the notes.
    FFootnoteIds.clear();
    // Footnote blocks are numbered 1, 2, 3 in block order. For example, with three footnote blocks
    // the second one gets id 2. Ids -1 and 0 stay free for the separator notes that
    // WriteElementStart puts in front.
    int nextNote = 1;
    for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i)
        if (TQzRTFDataBlock* b = FRTFDataCollection->Block(i); b->Kind() == qzIsFootnote)
            FFootnoteIds.emplace(b->FName, nextNote++);
}

bool TQzDOCXWriter::WriteHeader() {
    // The body element goes on the WTags stack, so WriteFooter's CloseWTag(qzdocx_body) finds it
    // on top once every paragraph and table is closed.
    Raw(RootOpen("w:document"));
    Out().OpenWTag(qzdocx_body);
    return true;
}

// ---------------------------------------------------------------- runs

void TQzDOCXWriter::OpenText() {
    // Records where <w:t> starts in FRunContent. CloseText later needs this offset to add
    // xml:space or to remove an element that received no text.
    if (FTextOpen) return;
    FTextStart = FRunContent.size();
    FRunContent += "<w:t>";
    FTextOpen = true;
}

void TQzDOCXWriter::CloseText() {
    if (!FTextOpen) return;
    FTextOpen = false;
    // Offset +5 skips the five characters of "<w:t>". The insert below at +4 lands just before its
    // '>', which turns the tag into <w:t xml:space="preserve">. The "\xC2\xA0" test looks for the
    // UTF-8 form of the no-break space.
    const std::string_view text = std::string_view(FRunContent).substr(FTextStart + 5);
    if (text.empty()) {
        // An empty text element is removed entirely, so a tab or break written right after
        // OpenText leaves no empty <w:t></w:t>.
        FRunContent.resize(FTextStart);
        return;
    }
    // Blanks at the ends of a text are only kept with xml:space.
    if (text.find(' ') != std::string_view::npos || text.find("\xC2\xA0") != std::string_view::npos)
        FRunContent.insert(FTextStart + 4, " xml:space=\"preserve\"");
    FRunContent += "</w:t>";
}

// Closes any open text first, so elements such as tab, br or sym stand between w:t elements rather
// than inside one.
void TQzDOCXWriter::AppendRunContent(std::string_view xml) {
    CloseText();
    FRunContent += xml;
}

// Wraps the collected content in one w:r with the current properties and writes it into the part
// directly, outside the WTags stack. With no content nothing is written, so a change of properties
// alone never produces an empty run.
void TQzDOCXWriter::FlushRun() {
    CloseText();
    if (FRunContent.empty()) return;
    std::string& d = Out().Data;
    d += "<w:r>";
    if (!FRunProps.empty()) {
        d += "<w:rPr>";
        d += FRunProps;
        d += "</w:rPr>";
    }
    d += FRunContent;
    d += "</w:r>";
    FRunContent.clear();
}

// Flushes whatever is pending, then writes the given markup as a run of its own with the current
// FRunProps. The content is not added to later text.
void TQzDOCXWriter::WholeRun(std::string_view content) {
    FlushRun();
    FRunContent = content;
    FlushRun();
}

// When the attributes equal the current ones and properties have already been built, the run
// simply goes on. Otherwise the pending text is flushed under its old properties before new ones
// are computed. An empty FRunProps forces a rebuild even for equal attributes; this is the state
// each paragraph starts in.
bool TQzDOCXWriter::UpdateCharAttr(std::uint32_t index) {
    TQzCharAttr ca;
    FRTFProps->Attributes().GetCharAttr(index, ca);
    if (ca == FCharAttr && !FRunProps.empty()) return true;
    FlushRun();
    FCharAttr = ca;
    FRunProps = RunProps(ca);
    return true;
}

// Tab maps to <w:tab/>, line feed and vertical tab to <w:br/>. Every other control character is
// dropped. A high surrogate is held back until its low half arrives: for example, D83D then DE00
// becomes one four-byte character. A high half followed by anything else is lost, and a lone low
// half is dropped by the escaper.
bool TQzDOCXWriter::WriteChar(char16_t code) {
    switch (code) {
        case 9: AppendRunContent("<w:tab/>"); return true;
        case 10: case 11: AppendRunContent("<w:br/>"); return true;
        default: break;
    }
    if (code < 32) return true;  // no other control character has a place in the text
    if (code >= 0xD800 && code < 0xDC00) {
        FPendingHigh = code;  // the pair is written with its second half
        return true;
    }
    OpenText();
    if (FPendingHigh && code >= 0xDC00 && code < 0xE000) {
        const char16_t pair[2] = {FPendingHigh, code};
        QzAppendXmlText(std::u16string_view(pair, 2), FRunContent);
    } else {
        QzAppendXmlText(std::u16string_view(&code, 1), FRunContent);
    }
    FPendingHigh = 0;
    return true;
}

bool TQzDOCXWriter::WriteHyphen() {
    AppendRunContent("<w:softHyphen/>");
    return true;
}

// ---------------------------------------------------------------- properties

std::string TQzDOCXWriter::ColorHex(int paletteIndex) const {
    // Looks the palette index up in the document's colour table; clNone becomes "auto" and any
    // other colour becomes six hex digits.
    const TColor c = FRTFProps->GetColor(paletteIndex);
    return c == clNone ? std::string("auto") : HexOfColor(c);
}

// The mask says which styles the attribute sets, and on says which of those are switched on. A set
// style that is off is written with w:val="0" so that it overrides a style's value, while an unset
// style is not written at all. For example, a mask of bold and italic with only bold on gives
// <w:b/><w:i w:val="0"/>.
std::string TQzDOCXWriter::RunProps(const TQzCharAttr& ca) const {
    std::string o;
    const int mask = ca.Get(QzAT_CharStyleMask), on = ca.Get(QzAT_CharStyleON) & mask;
    auto toggle = [&](int bit, const char* element) {
        if (!(mask & QzSTY(static_cast<TOneWrtStyle>(bit)))) return;
        o += "<w:";
        o += element;
        o += (on & QzSTY(static_cast<TOneWrtStyle>(bit))) ? "/>" : " w:val=\"0\"/>";
    };
    if (ca.Has(QzAT_CharFont))
        if (const TQzRTFFont* f = FRTFProps->Font(ca.Get(QzAT_CharFont)); f && !f->Name.empty()) {
            // The same font name goes into the ascii, hAnsi and cs slots, so one font covers all
            // script ranges.
            const std::string name = Utf8(f->Name);
            o += "<w:rFonts";
            Attr(o, "w:ascii", name);
            Attr(o, "w:hAnsi", name);
            Attr(o, "w:cs", name);
            o += "/>";
        }
    toggle(afsBold, "b");
    toggle(afsItalic, "i");
    // Upper case is written as caps on or off. Lower case, when set and on, writes a caps element
    // with w:val="false" instead, and only when no upper-case bit is set.
    if (mask & QzSTY(afsUppercaseStyle)) o += (on & QzSTY(afsUppercaseStyle)) ? "<w:caps/>" : "<w:caps w:val=\"0\"/>";
    else if ((mask & QzSTY(afsLowercaseStyle)) && (on & QzSTY(afsLowercaseStyle))) o += "<w:caps w:val=\"false\"/>";
    toggle(afsSmallCaps, "smallCaps");
    toggle(afsStrikeOut, "strike");
    toggle(afsDoubleStrikeOut, "dstrike");
    toggle(afsNoProof, "noProof");
    toggle(afsHidden, "vanish");
    if (ca.Has(QzAT_CharColor)) Val(o, "color", ColorHex(ca.Get(QzAT_CharColor)));
    if (ca.Has(QzAT_CharSpacing)) {
        const int v = ca.Get(QzAT_CharSpacing);
        // Values above 32767 become 32768 - v: for example, 32778 gives -10. Smaller values are
        // written as they are.
        Val(o, "spacing", v > 32767 ? 32768 - v : v);
    }
    // Only positive widths are written, clamped to 1..600.
    if (ca.Has(QzAT_CharWidth) && ca.Get(QzAT_CharWidth) > 0) Val(o, "w", std::clamp<int>(ca.Get(QzAT_CharWidth), 1, 600));
    if (ca.Has(QzAT_CharFontSize) && ca.Get(QzAT_CharFontSize) > 0) {
        // Rounds the stored size to the nearest multiple of 50 and divides, with 2 as the minimum.
        // For example, 1200 gives (1225) / 50 = 24, and 60 gives 1, raised to 2. The same value
        // goes into sz and szCs.
        const int hp = std::max((ca.Get(QzAT_CharFontSize) + 25) / 50, 2);
        Val(o, "sz", hp);
        Val(o, "szCs", hp);
    }
    std::string shd;
    // A background colour that exactly equals one of the named colours becomes a highlight. Any
    // other colour except clNone becomes a clear shading fill, held in shd and appended after the
    // underline element.
    if (ca.Has(QzAT_CharBGColor)) {
        const TColor c = FRTFProps->GetColor(ca.Get(QzAT_CharBGColor));
        const char* name = nullptr;
        for (const auto& [color, n] : kHighlights)
            if (color == c) name = n;
        if (name) Val(o, "highlight", name);
        else if (c != clNone) shd = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + HexOfColor(c) + "\"/>";
    }
    const int ulBit = QzSTY(afsUnderline);
    if (mask & ulBit) {
        const int mode = ca.Get(QzAT_UnderlineMode);
        // Underline switched off, or switched on with mode none, both write "none". A mode outside
        // 0..19 falls back to the table's first entry.
        if (!(on & ulBit) || mode == qzulNone) {
            Val(o, "u", "none");
        } else {
            o += "<w:u";
            Attr(o, "w:val", QzDOCXUnderlines[static_cast<std::size_t>(mode >= 0 && mode < 20 ? mode : 0)]);
            if (ca.Has(QzAT_UnderlineColor)) Attr(o, "w:color", ColorHex(ca.Get(QzAT_UnderlineColor)));
            o += "/>";
        }
    }
    o += shd;
    // When both bits are on, superscript wins and subscript is not written.
    if (on & QzSTY(afsSuper)) Val(o, "vertAlign", "superscript");
    else if (on & QzSTY(afsSub)) Val(o, "vertAlign", "subscript");
    return o;
}

// Values for the given side override the general border values, and those fall back to 0. The
// width is halved and clamped to 2..96, with 4 used when no positive width is set. For example, 20
// gives 10, 300 gives 96, and 0 gives 4. A border type outside 0..28 uses the table's first entry.
std::string TQzDOCXWriter::BorderSide(const char* element, const TQzTextStyle& s, int side) const {
    const TQzBorderSideCodes& c = QzBorderSideCodes[side];
    const int type = s.AGetDef(c.typeCode, s.AGetDef(QzAT_BorderType, 0));
    const int width = s.AGetDef(c.widthCode, s.AGetDef(QzAT_BorderWidth, 0));
    int color = -1;
    if (!s.AGet(c.colorCode, color)) s.AGet(QzAT_BorderColor, color);
    std::string o = "<w:";
    o += element;
    Attr(o, "w:val", QzDOCXBorders[static_cast<std::size_t>(type >= 0 && type < 29 ? type : 0)]);
    // Eighths of a point, 2 to 96; the reader doubles the value back.
    Attr(o, "w:sz", std::clamp(width > 0 ? width / 2 : 4, 2, 96));
    Attr(o, "w:space", 0);
    Attr(o, "w:color", color >= 0 ? ColorHex(color) : std::string("auto"));
    o += "/>";
    return o;
}

// Background wins over foreground, and only the fill is written. With neither colour set the
// result is empty, so callers can append it without checking.
std::string TQzDOCXWriter::Shading(const TQzTextStyle& s) const {
    int bg = -1, fg = -1;
    s.AGet(QzAT_BGColor, bg);
    s.AGet(QzAT_FGColor, fg);
    if (bg < 0 && fg < 0) return {};
    const int fill = bg >= 0 ? bg : fg;
    std::string o = "<w:shd w:val=\"clear\" w:color=\"auto\"";
    Attr(o, "w:fill", ColorHex(fill));
    o += "/>";
    return o;
}

// Works through a list of pending styles. insert().second is false for a style already marked,
// which both avoids duplicates and ends cycles in base or next links. For example, style A based
// on B with next style C marks A, B and C. StylesPart can then write basedOn and next for all of
// them.
void TQzDOCXWriter::UseStyle(int styleId) {
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    // The style, and the styles it is based on or followed by, so the links hold.
    for (std::vector<int> todo{styleId}; !todo.empty();) {
        const int id = todo.back();
        todo.pop_back();
        const TQzRTFStyleElement* s = styles.GetStyle(id);
        if (!s || !FUsedStyles.insert(id).second) continue;
        if (const TQzTextStyle* base = s->ABaseStyle()) todo.push_back(base->ElementId());
        if (const std::u16string next = s->NextStyleName(); !next.empty())
            if (const TQzRTFStyleElement* n = styles.GetStyle(next)) todo.push_back(n->id());
    }
}

// The id is made once per style and cached. '|', '-' and '#' become 'x', leading underscores are
// removed, and an empty result becomes "Style" plus the number. A clash gets the first free suffix
// from 2 upward. For example, "Heading-1" becomes "Headingx1", and a second style mapping to the
// same id becomes "Headingx12".
std::string TQzDOCXWriter::StyleIdOf(int styleId) {
    if (auto it = FStyleIds.find(styleId); it != FStyleIds.end()) return it->second;
    const TQzRTFStyleElement* s = FRTFProps->ParStyles().GetStyle(styleId);
    std::string id = s ? Utf8(s->Name()) : std::string();
    for (char& c : id)
        if (c == '|' || c == '-' || c == '#') c = 'x';
    while (!id.empty() && id.front() == '_') id.erase(0, 1);
    if (id.empty()) id = "Style" + std::to_string(styleId);
    std::string unique = id;
    for (int n = 2; FStyleIdSet.count(unique); ++n) unique = id + std::to_string(n);
    FStyleIdSet.insert(unique);
    FStyleIds.emplace(styleId, unique);
    return unique;
}

int TQzDOCXWriter::NumIdOf(const TQzRTFNumberingStyle& s) const {
    // A style that is not in a group is a list of its own, so its numId is its own id.
    if (s.FGroup <= 0) return s.id();
    // All levels of an outline list share one list, so that their numbers count together.
    const TQzRTFNumberStyleCollection& ns = FRTFProps->NumberStyles();
    // Scans the whole collection on each call and takes the smallest id in the group. For example,
    // a group with ids 7, 5 and 9 gives 5 for all three, and NumberingPart then writes one num
    // element for them.
    int first = s.id();
    for (int i = 0; i < ns.Count(); ++i)
        if (const TQzRTFNumberingStyle* o = ns.NumStyle(i); o->FGroup == s.FGroup) first = std::min(first, o->id());
    return first;
}

// Builds the children of one pPr. isParagraph is false for style definitions, which suppresses
// pStyle and the list switch-off. isCell drops borders and shading, which the cell's tcPr carries
// instead. par may be null, which skips bidi and the paragraph-mark run properties. The calls to
// UseStyle and into FUsedNumberStyles record what StylesPart and NumberingPart must write later.
std::string TQzDOCXWriter::ParProps(const TQzTextStyle& s, bool isParagraph, bool isCell, TParagraph* par) {
    std::string o;
    int v;
    if (isParagraph && s.StyleId() > 0 && FRTFProps->ParStyles().GetStyle(s.StyleId())) {
        UseStyle(s.StyleId());
        Val(o, "pStyle", StyleIdOf(s.StyleId()));
    }
    if (s.AGetDef(QzAT_ParKeepN, 0) && !FOptIgnoreKeepN) o += "<w:keepNext/>";
    if (s.AGetDef(QzAT_ParKeep, 0)) o += "<w:keepLines/>";
    // A number style of 0 on a styled paragraph writes numId 0, which stops the list that the
    // paragraph style would otherwise bring.
    if (isParagraph && s.AGet(QzAT_NumberStyle, v) && v == 0 && s.StyleId() > 0)
        o += "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>";  // the style's list switched off
    if (s.AGet(QzAT_NumberStyle, v) && v > 0 && !FOptNoNumStyles)
        if (const TQzRTFNumberingStyle* ns = FRTFProps->NumberStyles().GetNumStyle(v)) {
            FUsedNumberStyles.insert(v);
            // Grouped styles take the paragraph's level, or the style's own level in its group,
            // clamped to 1..9 and written 0-based; ungrouped styles always write level 0. For
            // example, level 3 gives ilvl 2.
            const int level = ns->FGroup > 0 ? std::clamp(s.AGetDef(QzAT_NumberLevel, ns->FLevelInGroup), 1, 9) : 1;
            o += "<w:numPr>";
            Val(o, "ilvl", level - 1);
            Val(o, "numId", NumIdOf(*ns));
            o += "</w:numPr>";
        }
    // In the flags, bit 2 is top, 1 is left, 8 is bottom and 4 is right. They are written in the
    // order top, left, bottom, right, and cells always get 0 here.
    const int flags = isCell ? 0 : s.AGetDef(QzAT_BorderFlags, 0);
    if (flags & 0x0F) {
        o += "<w:pBdr>";
        if (flags & 2) o += BorderSide("top", s, BlTop);
        if (flags & 1) o += BorderSide("left", s, BlLeft);
        if (flags & 8) o += BorderSide("bottom", s, BLBottom);
        if (flags & 4) o += BorderSide("right", s, BlRight);
        o += "</w:pBdr>";
    }
    if (!isCell) o += Shading(s);
    if (s.TabstopCount() > 0) {
        std::string tabs;
        for (int i = 0; i < s.TabstopCount(); ++i) {
            int pos, color;
            TTabKind kind;
            TTabFill fill;
            // Tab stops that cannot be read, or whose position lies outside 0..31680, are skipped.
            // A kind outside 0..4 uses the first entry, and a leader is written only for fills
            // 1..5.
            if (!s.TabstopGet(i, pos, kind, fill, color) || pos < 0 || pos > 31680) continue;
            tabs += "<w:tab";
            Attr(tabs, "w:val", QzDOCXTabKinds[static_cast<std::size_t>(kind >= 0 && kind < 5 ? kind : 0)]);
            if (fill > 0 && fill < 6) Attr(tabs, "w:leader", QzDOCXTabLeaders[static_cast<std::size_t>(fill)]);
            Attr(tabs, "w:pos", pos);
            tabs += "/>";
        }
        if (!tabs.empty()) o += "<w:tabs>" + tabs + "</w:tabs>";
    }
    if (par && par->HasProp(paprRightToLeft)) o += "<w:bidi/>";
    {
        std::string sp;
        if (s.AGet(QzAT_SpaceBefore, v)) Attr(sp, "w:before", std::max(v, 0));
        if (s.AGet(QzAT_SpaceAfter, v)) Attr(sp, "w:after", std::max(v, 0));
        if (s.AGet(QzAT_LineHeight, v) && v > 0) {
            Attr(sp, "w:line", static_cast<std::int64_t>(v) * 240 / 100);
            sp += " w:lineRule=\"auto\"";
        } else if (s.AGet(QzAT_SpaceBetween, v) && v != 0) {
            Attr(sp, "w:line", v < 0 ? -static_cast<std::int64_t>(v) : v);
            sp += v < 0 ? " w:lineRule=\"exact\"" : " w:lineRule=\"atLeast\"";
        }
        if (!sp.empty()) o += "<w:spacing" + sp + "/>";
    }
    {
        std::string ind;
        if (s.AGet(QzAT_IndentLeft, v)) Attr(ind, "w:left", v);
        if (s.AGet(QzAT_IndentRight, v)) Attr(ind, "w:right", v);
        // A negative first-line indent is a hanging indent; the attribute itself is never negative.
        if (s.AGet(QzAT_IndentFirst, v)) Attr(ind, v < 0 ? "w:hanging" : "w:firstLine", v < 0 ? -static_cast<std::int64_t>(v) : v);
        if (!ind.empty()) o += "<w:ind" + ind + "/>";
    }
    // Values 0 to 3 map to left, center, right and both; any other value writes no jc element.
    if (s.AGet(QzAT_Alignment, v) && v >= 0 && v <= 3) {
        static constexpr const char* kJc[] = {"left", "center", "right", "both"};
        Val(o, "jc", kJc[v]);
    }
    if (s.AGet(QzAT_ParIsOutline, v) && v >= 0 && v <= 9) Val(o, "outlineLvl", v);
    // An empty paragraph has no run to carry its formatting. Its loaded character attributes,
    // masked to their index, go into the paragraph mark's rPr instead, so the empty line keeps its
    // font and size.
    if (par && par->IsEmpty() && par->FLoadedCharAttr) {
        TQzCharAttr ca;
        FRTFProps->Attributes().GetCharAttr(par->FLoadedCharAttr & QzCF_IndexMask, ca);
        if (const std::string rpr = RunProps(ca); !rpr.empty()) o += "<w:rPr>" + rpr + "</w:rPr>";
    }
    return o;
}

// ---------------------------------------------------------------- sections

bool TQzDOCXWriter::IsBodyTop(const TParagraph* par) const {
    // True only for paragraphs with no parent, in the body block, written into the main document
    // part, and with page information not switched off. Header, footer, note and text-box
    // paragraphs are never body-top. A null paragraph gives false, which lets callers pass
    // NextPar() of the last paragraph.
    return FCurrent == FDocumentPart && FRTFData == body && par && !par->ParentPar() && !FOptNoPageInfo &&
           !FOptOnlyBody && !FClipboardOperation;
}

bool TQzDOCXWriter::BreaksSection(const TParagraph* par) const {
    if (!IsBodyTop(par)) return false;
    // For a table, the properties of its first child are what count.
    const TParagraph* p = par->ParagraphType() == qzIsTable && par->ChildPar() ? par->ChildPar() : par;
    if (p->HasProp(paprNewSection)) return true;
    int cols = 0;
    // A standard paragraph breaks the section when its column count differs from the current one;
    // a count of 0 counts as 1. For example, with the current count at 1, COLUMNS 2 breaks and
    // COLUMNS 0 does not.
    return p->ParagraphType() == qzIsSTDPar && p->AGet(QzAT_COLUMNS, cols) && std::max(cols, 1) != FCurrent_col_count;
}

std::string TQzDOCXWriter::SectionProps(bool last) {
    (void)last;
    // Uses the section found by StartSection, or the document header when none was found. Only
    // references recorded for the current FSectionId are written.
    const TQzRTFSectionProps& sec = FSection ? *FSection : FRTFDataCollection->Header();
    std::string o = "<w:sectPr>";
    bool hasFirst = false;
    for (const THeadFoot& hf : FHeadFoot) {
        if (hf.Section != FSectionId) continue;
        const char* type = hf.Range == qzraOnFirstPage ? "first" : hf.Range == qzraOnEvenPages ? "even" : "default";
        hasFirst |= hf.Range == qzraOnFirstPage;
        o += hf.Header ? "<w:headerReference" : "<w:footerReference";
        Attr(o, "w:type", type);
        Attr(o, "r:id", hf.RelId);
        o += "/>";
    }
    const TParagraph* start = FSectionStartPar;
    const char* type = "nextPage";
    // The first section has no start paragraph and writes no type element. Later sections take
    // nextColumn or nextPage from their start paragraph, otherwise continuous; nextPage is also
    // dropped when page breaks are switched off.
    if (start) {
        const TParagraph* p = start->ParagraphType() == qzIsTable && start->ChildPar() ? start->ChildPar() : start;
        type = p->HasProp(paprNewColumn) ? "nextColumn"
               : (p->HasProp(paprNewPage) && !FOptNoPageBreaks) ? "nextPage" : "continuous";
    }
    if (start) Val(o, "type", type);
    // Both sides are clamped to 1..kMaxPageTwips. The right, left, header and footer margins are
    // floored at 0, while top and bottom are written as they are.
    const int w = std::clamp(sec.PageWidth(), 1, kMaxPageTwips), h = std::clamp(sec.PageHeight(), 1, kMaxPageTwips);
    o += "<w:pgSz";
    Attr(o, "w:w", w);
    Attr(o, "w:h", h);
    if (sec.Landscape()) o += " w:orient=\"landscape\"";
    o += "/><w:pgMar";
    Attr(o, "w:top", sec.TopMargin());
    Attr(o, "w:right", std::max(sec.RightMargin(), 0));
    Attr(o, "w:bottom", sec.BottomMargin());
    Attr(o, "w:left", std::max(sec.LeftMargin(), 0));
    Attr(o, "w:header", std::max(sec.MarginHeader(), 0));
    Attr(o, "w:footer", std::max(sec.MarginFooter(), 0));
    o += " w:gutter=\"0\"/>";
    // A cols element is written only for more than one column, using the count and distance that
    // StartSection last set.
    if (FCurrent_col_count > 1) {
        o += "<w:cols";
        Attr(o, "w:num", FCurrent_col_count);
        Attr(o, "w:space", FCurrent_col_distance);
        o += "/>";
    }
    // titlePg is written when the section has a first-page header or footer, or when its layout
    // asks for one.
    if (hasFirst || sec.Layout.hasTitlePg) o += "<w:titlePg/>";
    o += "</w:sectPr>";
    return o;
}

// Only a paragraph with the new-section property switches the section id and its properties; a
// change of column count alone keeps both. Without a column count, a new section resets to one
// column. The start paragraph is kept so that SectionProps can choose the break type.
void TQzDOCXWriter::StartSection(TParagraph* par) {
    const TParagraph* p = par->ParagraphType() == qzIsTable && par->ChildPar() ? par->ChildPar() : par;
    if (p->HasProp(paprNewSection)) {
        FSectionId = p->SectionID;
        FSection = FRTFDataCollection->FindSectionProps(p->SectionID);
    }
    int cols = 0;
    if (p->AGet(QzAT_COLUMNS, cols)) {
        FCurrent_col_count = std::max(cols, 1);
        FCurrent_col_distance = p->AGetDef(QzAT_COLUMN_X, 720);
    } else if (p->HasProp(paprNewSection)) {
        FCurrent_col_count = 1;
    }
    FSectionStartPar = par;
}

// ---------------------------------------------------------------- paragraphs

bool TQzDOCXWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle*) {
    // Tables and rows write nothing here; WriteTable and WriteRow handle them. While a merged cell
    // is being skipped, its content is suppressed too. An empty level paragraph is remembered in
    // FSkipLevelPar, so the matching WriteParagraphEnd writes no closing tag either.
    if (type == qzIsTable || type == qzIsTableRow) return true;
    if (!FSpannedCells.empty()) return true;
    if (type == qzIsTextBoxPar) return StartTextBox(par);
    // Level paragraphs (report groups, XML levels) without text write no paragraph.
    const bool level = type == qzIsXMLTopLevel || type == qzIsXMLSubLevel || type == qzIsReportGroup;
    if (level && par->IsEmpty()) {
        FSkipLevelPar = par;
        return true;
    }
    // A paragraph after a nested table means the enclosing cell no longer ends with that table, so
    // WriteCell needs no extra empty paragraph.
    if (!FCellEndsWithTable.empty()) FCellEndsWithTable.back() = false;
    FLastWasTable = false;
    if (BreaksSection(par)) {
        // When the paragraph before already carries the closing sectPr (FSectionClosedBefore), or
        // nothing has been written to the body yet, no separate section paragraph is needed.
        if (FSectionClosedBefore != par && !FFirstBodyPar) {
            // The section before ends in a paragraph of its own.
            Raw("<w:p><w:pPr>" + SectionProps(false) + "</w:pPr></w:p>");
        }
        StartSection(par);
    }
    Out().OpenWTag(qzdocx_p);
    // Report bands get no pPr; their content starts with the band field below.
    std::string ppr = QzIsReportBand(type) ? std::string() : ParProps(*par, true, IsCellPar(par), par);
    // The sectPr of a section goes into its last paragraph.
    if (IsBodyTop(par) && BreaksSection(par->NextPar())) {
        ppr += SectionProps(false);
        FSectionClosedBefore = par->NextPar();
    }
    if (!ppr.empty()) Raw("<w:pPr>" + ppr + "</w:pPr>");
    // Boxes are inserted after pPr, which must be the first child of the paragraph. Inside a text
    // box they keep waiting, since the box's content is still being collected.
    if (!FPendingBoxes.empty() && FBoxes.empty()) {
        Raw(FPendingBoxes);  // text boxes stand before the paragraph that anchors them
        FPendingBoxes.clear();
    }
    // Each non-empty name becomes a bookmark with a start and an end right next to each other,
    // under an id of its own from FCustomNameID. For example, a paragraph name of Total writes the
    // name "qz$par_name=Total".
    if (!FOptDontWriteQzStrings) {
        struct TNamed {
            const char* key;
            std::u16string value;
        };
        const TNamed named[] = {{"qz$par_basename=", par->GetName()},
                                {"qz$par_name=", par->AGetStringPropW(QzAT_PAR_NAME)},
                                {"qz$par_commmand=", par->AGetStringPropW(QzAT_PAR_COMMAND)},
                                {"qz$par_caption=", par->AGetStringPropW(QzAT_ParCaption)}};
        for (const TNamed& n : named) {
            if (n.value.empty()) continue;
            const int id = FCustomNameID++;
            std::string b = "<w:bookmarkStart";
            Attr(b, "w:id", id);
            Attr(b, "w:name", n.key + Utf8(n.value));
            b += "/><w:bookmarkEnd";
            Attr(b, "w:id", id);
            b += "/>";
            Raw(b);
        }
    }
    // A page break is written as a run only after the first body paragraph, only when no section
    // break already starts the new page, and only in the main document.
    if (par->HasProp(paprNewPage) && !FOptNoPageBreaks && !FFirstBodyPar && !BreaksSection(par) &&
        FCurrent == FDocumentPart)
        Raw("<w:r><w:br w:type=\"page\"/></w:r>");
    if (QzIsReportBand(type)) {
        static constexpr const char* kBands[] = {"REPORT_GROUP_START", "REPORT_DATABAND", "REPORT_HEADERBAND",
                                                 "REPORT_FOOTERBAND"};
        // The band's position after qzIsReportGroup picks the name, and out-of-range values use
        // the first one. For example, a data band writes REPORT_DATABAND \* QZREPORT "<command>"
        // as a simple field with no result.
        const int band = type - qzIsReportGroup;
        std::u16string inst = Utf8ToUtf16(kBands[band >= 0 && band < 4 ? band : 0]);
        inst += u" \\* QZREPORT \"" + par->AGetStringPropW(QzAT_PAR_COMMAND) + u"\"";
        SimpleField(inst, u"");
    }
    if (FCurrent == FDocumentPart && FRTFData == body) FFirstBodyPar = false;
    // Clearing the properties and the remembered attribute makes the first UpdateCharAttr of the
    // paragraph build its run properties afresh.
    FRunProps.clear();
    FCharAttr = TQzCharAttr{};
    last_charattr_index = -1;
    return true;
}

bool TQzDOCXWriter::WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool) {
    // Mirrors the skips in WriteParagraphStart, so every opened w:p gets exactly one close and
    // skipped paragraphs get none.
    if (type == qzIsTable || type == qzIsTableRow) return true;
    if (!FSpannedCells.empty()) return true;
    if (FSkipLevelPar == par) {
        FSkipLevelPar = nullptr;
        return true;
    }
    // Pending text is flushed before the closing tag, so the last run stays inside its paragraph.
    FlushRun();
    if (type == qzIsTextBoxPar) {
        // A text box closes only the paragraph it opened for its own text; an empty box opened
        // none.
        if (FBoxOwnPar) Out().CloseWTag(qzdocx_p);
        FBoxOwnPar = false;
        return true;
    }
    // The end of a report group is marked by a REPORT_GROUP_END field placed inside the group's
    // last paragraph.
    if (par->ParagraphType() == qzIsReportGroup && par->HasProp(paprIsMergeCommandEnd))
        SimpleField(u"REPORT_GROUP_END", u"");
    Out().CloseWTag(qzdocx_p);
    return true;
}

bool TQzDOCXWriter::StartTextBox(TParagraph* box) {
    // A nested box is recorded with no saved part, so WriteLevelEnd does nothing for it and its
    // paragraphs go into the outer box's content.
    if (FBoxes.size() >= 1) {  // a box inside a box is written as its paragraphs
        FBoxes.push_back({box, nullptr});
        return true;
    }
    FBoxes.push_back({box, FCurrent});
    // Output goes to a temporary part with the same name and type as the current one.
    // Relationships added by pictures inside the box are collected there and moved to the real
    // part when the box ends.
    FBoxPart = std::make_unique<TPartOut>(TPartOut{FCurrent->Name, FCurrent->Type, {}, {}});
    FCurrent = FBoxPart.get();
    const TQzRTFSectionProps& page = FRTFDataCollection->Header();
    // The width is the page width minus the left and right margins, at least 1440 twips. The
    // height is always 720 twips. The drawing counter is shared with pictures, so docPr ids stay
    // unique across both.
    const std::int64_t cx = QzTwipsToEmu(std::max(page.PageWidth() - page.LeftMargin() - page.RightMargin(), 1440));
    const std::int64_t cy = QzTwipsToEmu(720);
    const int id = ++FDrawingId;
    std::string o = "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
                    "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent";
    Attr(o, "cx", cx);
    Attr(o, "cy", cy);
    o += "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr";
    Attr(o, "id", id);
    Attr(o, "name", "Text Box " + std::to_string(id));
    o += "/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
         "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext";
    Attr(o, "cx", cx);
    Attr(o, "cy", cy);
    o += "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>";
    Raw(o);
    if (!box->IsEmpty()) {
        // The box's own text is its first paragraph.
        Out().OpenWTag(qzdocx_p);
        FBoxOwnPar = true;
    } else {
        // An empty box opens no paragraph of its own; FSkipLevelPar makes WriteParagraphEnd skip
        // the matching end.
        FSkipLevelPar = box;
    }
    FRunProps.clear();
    FCharAttr = TQzCharAttr{};
    last_charattr_index = -1;
    return true;
}

// Boxes that no following paragraph took up get a paragraph of their own. This happens at the end
// of a cell, a header or footer, or the document.
void TQzDOCXWriter::FlushPendingBoxes() {
    if (FPendingBoxes.empty()) return;
    Raw("<w:p>" + FPendingBoxes + "</w:p>");
    FPendingBoxes.clear();
}

bool TQzDOCXWriter::WriteLevelEnd(TParagraph* par) {
    // Only text-box levels matter here; the box is popped before the nested-box test, so nested
    // entries are removed too.
    if (par->ParagraphType() != qzIsTextBoxPar || FBoxes.empty()) return true;
    const TBox box = FBoxes.back();
    FBoxes.pop_back();
    if (!box.Saved) return true;
    FlushRun();
    while (FOpenFields > 0) EndComplexField();
    // A box whose content holds no paragraph gets an empty one, since the text-box content must
    // contain at least one block.
    if (FBoxWroteNothing()) Raw("<w:p/>");
    Raw("</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"91440\" "
        "tIns=\"45720\" rIns=\"91440\" bIns=\"45720\"><a:spAutoFit/></wps:bodyPr></wps:wsp></a:graphicData>"
        "</a:graphic></wp:inline></w:drawing></mc:Choice></mc:AlternateContent></w:r>");
    // Back in the saved part, the box's relationships move over and its whole run is queued in
    // FPendingBoxes. The next paragraph start, cell end or element end writes it out.
    FCurrent = box.Saved;
    for (TRel& r : FBoxPart->Rels) FCurrent->Rels.push_back(std::move(r));
    FPendingBoxes += FBoxPart->Out.Data;
    FBoxPart.reset();
    FRunProps.clear();
    FCharAttr = TQzCharAttr{};
    last_charattr_index = -1;
    return true;
}

// Looks for "<w:p" in the box's collected markup; "<wp:" elements do not match, because the colon
// comes after the w.
bool TQzDOCXWriter::FBoxWroteNothing() const { return FBoxPart && FBoxPart->Out.Data.find("<w:p") == std::string::npos; }

// ---------------------------------------------------------------- tables

bool TQzDOCXWriter::WriteTable(TParagraph* table, TQzTextStyle*, bool isStart) {
    // The end of a table closes tbl and marks the enclosing cell, if there is one, as ending with
    // a table.
    if (!FSpannedCells.empty()) return true;
    if (!isStart) {
        Out().CloseWTag(qzdocx_tbl);
        FLastWasTable = true;
        if (!FCellEndsWithTable.empty()) FCellEndsWithTable.back() = true;
        return true;
    }
    // A table can start a section just as a paragraph can; BreaksSection looks at its first row.
    if (BreaksSection(table)) {
        if (FSectionClosedBefore != table && !FFirstBodyPar) Raw("<w:p><w:pPr>" + SectionProps(false) + "</w:pPr></w:p>");
        StartSection(table);
    }
    if (FCurrent == FDocumentPart && FRTFData == body) FFirstBodyPar = false;
    Out().OpenWTag(qzdocx_tbl);  // boxes waiting for a paragraph go into the first cell's
    std::string o = "<w:tblPr>";
    int v;
    // A fixed width in twips wins. Otherwise a percentage width is halved: for example, 200 gives
    // 100 with type pct. With neither set the width is auto.
    if (table->AGet(QzAT_BoxWidth, v) && v > 0) {
        o += "<w:tblW";
        Attr(o, "w:w", v);
        o += " w:type=\"dxa\"/>";
    } else if (table->AGet(QzAT_BoxWidth_PC, v) && v > 0) {
        o += "<w:tblW";
        Attr(o, "w:w", v / 2);
        o += " w:type=\"pct\"/>";
    } else {
        o += "<w:tblW w:w=\"0\" w:type=\"auto\"/>";
    }
    // Bit 8 centres the table and bit 16 aligns it right; without either bit no jc is written.
    const int align = table->AGetDef(QzAT_Box_Align, 0);
    if (align & 8) Val(o, "jc", "center");
    else if (align & 16) Val(o, "jc", "right");
    if (table->AGet(QzAT_BoxMarginLeft, v)) {
        o += "<w:tblInd";
        Attr(o, "w:w", v);
        o += " w:type=\"dxa\"/>";
    }
    const int flags = table->AGetDef(QzAT_BorderFlags, 0);
    // 0x18F covers the four outer sides plus bit 128 for inside vertical and bit 256 for inside
    // horizontal borders.
    if (flags & 0x18F) {
        o += "<w:tblBorders>";
        if (flags & 2) o += BorderSide("top", *table, BlTop);
        if (flags & 1) o += BorderSide("left", *table, BlLeft);
        if (flags & 8) o += BorderSide("bottom", *table, BLBottom);
        if (flags & 4) o += BorderSide("right", *table, BlRight);
        if (flags & 256) o += BorderSide("insideH", *table, BlInsideH);
        if (flags & 128) o += BorderSide("insideV", *table, BlInsideV);
        o += "</w:tblBorders>";
    }
    o += "</w:tblPr><w:tblGrid>";
    // The grid: the widths of the row with the most cells.
    TParagraph* widest = nullptr;
    int most = 0;
    // With equal counts the first row found wins, because only a strictly larger count replaces
    // it.
    for (TParagraph* row = table->ChildPar(); row; row = row->NextPar()) {
        int n = 0;
        for (TParagraph* c = row->ChildPar(); c; c = c->NextPar()) ++n;
        if (n > most) {
            most = n;
            widest = row;
        }
    }
    if (widest)
        for (TParagraph* c = widest->ChildPar(); c; c = c->NextPar()) {
            int w = c->AGetDef(QzAT_COLWIDTH, 0);
            if (w <= 0) w = c->CellWidthTwips();
            // Widths of 1 or less, including a missing width, become 1440. For example, a cell
            // with no width and no computed width writes gridCol 1440.
            Val(o, "gridCol", std::max(w, 1) > 1 ? w : 1440);
        }
    o += "</w:tblGrid>";
    Raw(o);
    return true;
}

bool TQzDOCXWriter::WriteRow(TParagraph* row, TQzTextStyle*, bool isStart) {
    // The row's parent must be a table, or saving stops with an error. Height rules: a positive
    // maximum height wins and is exact, otherwise a positive minimum height is at-least. Header
    // rows write tblHeader.
    if (!FSpannedCells.empty()) return true;
    if (!isStart) {
        Out().CloseWTag(qzdocx_tr);
        return true;
    }
    if (row->ParentPar() == nullptr || row->ParentPar()->ParagraphType() != qzIsTable)
        throw ReaderWriterError("Tag error while saving\r");
    Out().OpenWTag(qzdocx_tr);
    std::string o;
    int v;
    if (row->AGet(QzAT_BoxMaxHeight, v) && v > 0) o += "<w:trHeight w:val=\"" + std::to_string(v) + "\" w:hRule=\"exact\"/>";
    else if (row->AGet(QzAT_BoxMinHeight, v) && v > 0) o += "<w:trHeight w:val=\"" + std::to_string(v) + "\" w:hRule=\"atLeast\"/>";
    if (row->HasProp(paprIsHeader)) o += "<w:tblHeader/>";
    if (!o.empty()) Raw("<w:trPr>" + o + "</w:trPr>");
    return true;
}

bool TQzDOCXWriter::WriteCell(TParagraph* cell, TQzTextStyle*, bool isStart) {
    if (!isStart) {
        // A merged cell that was pushed at its start is popped at its end. Ends of other cells
        // while skipping are cells nested inside skipped content and are ignored.
        if (!FSpannedCells.empty() && FSpannedCells.back() == cell) {
            FSpannedCells.pop_back();
            return true;
        }
        if (!FSpannedCells.empty()) return true;
        // Pending text and boxes are written before the cell closes. Written boxes form a
        // paragraph, so the cell then no longer ends with a table.
        FlushRun();
        if (!FPendingBoxes.empty()) {
            FlushPendingBoxes();
            if (!FCellEndsWithTable.empty()) FCellEndsWithTable.back() = false;
        }
        // A cell ends with a paragraph, also after a nested table.
        if (!FCellEndsWithTable.empty() && FCellEndsWithTable.back()) Raw("<w:p/>");
        if (!FCellEndsWithTable.empty()) FCellEndsWithTable.pop_back();
        // CloseWTag throws when tc is not on top, which catches a row or table left open inside
        // the cell.
        Out().CloseWTag(qzdocx_tc);
        return true;
    }
    // A cell nested inside a skipped merged cell is skipped as well and pushed, so that its end
    // pops it.
    if (!FSpannedCells.empty()) {
        FSpannedCells.push_back(cell);
        return true;
    }
    if (cell->HasProp(paprColMerge) && cell->PrevPar()) {
        // Covered by the span of a cell to its left: its text is part of that cell.
        FSpannedCells.push_back(cell);
        return true;
    }
    // A cell must open directly inside an open row.
    if (Out().WTags.empty() || Out().WTags.back() != qzdocx_tr) throw ReaderWriterError("Split Cell\r");
    Out().OpenWTag(qzdocx_tc);
    FCellEndsWithTable.push_back(false);
    std::string o = "<w:tcPr>";
    int pc = 0, w = cell->AGetDef(QzAT_COLWIDTH, 0);
    // A positive percentage width is halved and written as pct. Otherwise the width in twips is
    // used, or the computed cell width, floored at 0.
    if (cell->AGet(QzAT_COLWIDTH_PC, pc) && pc > 0) {
        o += "<w:tcW";
        Attr(o, "w:w", pc / 2);
        o += " w:type=\"pct\"/>";
    } else {
        if (w <= 0) w = cell->CellWidthTwips();
        o += "<w:tcW";
        Attr(o, "w:w", std::max(w, 0));
        o += " w:type=\"dxa\"/>";
    }
    int span = 1;
    // Counts the merged cells that follow. For example, a cell followed by two merged cells writes
    // gridSpan 3, and those two cells are skipped.
    for (TParagraph* n = cell->NextPar(); n && n->HasProp(paprColMerge); n = n->NextPar()) ++span;
    if (span > 1) Val(o, "gridSpan", span);
    // The first cell of a vertical merge restarts it; the cells below write vMerge with no value,
    // which continues it.
    if (cell->HasProp(paprRowMergeFirst)) Val(o, "vMerge", "restart");
    else if (cell->HasProp(paprRowMerge)) o += "<w:vMerge/>";
    const int flags = cell->AGetDef(QzAT_BorderFlags, 0);
    if (flags & 0x0F) {
        o += "<w:tcBorders>";
        if (flags & 2) o += BorderSide("top", *cell, BlTop);
        if (flags & 1) o += BorderSide("left", *cell, BlLeft);
        if (flags & 8) o += BorderSide("bottom", *cell, BLBottom);
        if (flags & 4) o += BorderSide("right", *cell, BlRight);
        o += "</w:tcBorders>";
    }
    o += Shading(*cell);
    int padAll = cell->AGetDef(QzAT_PaddingAll, 0), v;
    std::string mar;
    static constexpr struct {
        int code;
        const char* element;
    } kPad[] = {{QzAT_PaddingTop, "top"}, {QzAT_PaddingLeft, "start"}, {QzAT_PaddingBottom, "bottom"},
                {QzAT_PaddingRight, "end"}};
    // A padding set for a side wins over PaddingAll. Sides with neither set, or with PaddingAll at
    // 0, are left out. Negative values become 0. Left and right are written as start and end.
    for (const auto& p : kPad) {
        if (!cell->AGet(p.code, v)) {
            if (!padAll) continue;
            v = padAll;
        }
        mar += std::string("<w:") + p.element + " w:w=\"" + std::to_string(std::max(v, 0)) + "\" w:type=\"dxa\"/>";
    }
    if (!mar.empty()) o += "<w:tcMar>" + mar + "</w:tcMar>";
    // Value 1 means center and 2 means bottom; any other value writes no vAlign.
    if (cell->AGet(QzAT_VertAlignment, v) && v >= 1 && v <= 2) Val(o, "vAlign", v == 1 ? "center" : "bottom");
    o += "</w:tcPr>";
    Raw(o);
    return true;
}

// ---------------------------------------------------------------- fields and objects

void TQzDOCXWriter::ComplexField(std::u16string_view instruction, bool open) {
    // Writes begin, the instruction padded with blanks, and separate as three runs carrying the
    // current run properties. Later text becomes the field's result until EndComplexField. A field
    // that is not meant to stay open is ended at once, with an empty result.
    FlushRun();
    const std::string rpr = FRunProps.empty() ? std::string() : "<w:rPr>" + FRunProps + "</w:rPr>";
    std::string o = "<w:r>" + rpr + "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>" + rpr +
                    "<w:instrText xml:space=\"preserve\"> ";
    QzAppendXmlText(instruction, o);
    o += " </w:instrText></w:r><w:r>" + rpr + "<w:fldChar w:fldCharType=\"separate\"/></w:r>";
    Raw(o);
    ++FOpenFields;
    if (!open) EndComplexField();
}

void TQzDOCXWriter::EndComplexField() {
    // With no open field this does nothing, so closing objects without a matching start are
    // ignored.
    if (FOpenFields <= 0) return;
    FlushRun();
    --FOpenFields;
    const std::string rpr = FRunProps.empty() ? std::string() : "<w:rPr>" + FRunProps + "</w:rPr>";
    Raw("<w:r>" + rpr + "<w:fldChar w:fldCharType=\"end\"/></w:r>");
}

// An empty result gives a self-closing fldSimple. Otherwise the result is one run with the current
// run properties and preserved blanks. Option -lockfields adds fldLock.
void TQzDOCXWriter::SimpleField(std::u16string_view instruction, std::u16string_view result) {
    FlushRun();
    std::string o = "<w:fldSimple";
    Attr(o, "w:instr", Utf8(instruction));
    if (FOptLockFields) o += " w:fldLock=\"true\"";
    if (result.empty()) {
        o += "/>";
    } else {
        o += "><w:r>";
        if (!FRunProps.empty()) o += "<w:rPr>" + FRunProps + "</w:rPr>";
        o += "<w:t xml:space=\"preserve\">";
        QzAppendXmlText(result, o);
        o += "</w:t></w:r></w:fldSimple>";
    }
    Raw(o);
}

bool TQzDOCXWriter::CloseOpenCode(TQzTextObj*) {
    while (FOpenFields > 0) EndComplexField();
    // Called when a code ends; it closes every field still open, inner ones first, through the
    // counter.
    return true;
}

bool TQzDOCXWriter::WriteBookmark(TQzTextObj* obj) {
    FlushRun();
    std::string o;
    auto start = [&](int id) {
        o += "<w:bookmarkStart";
        Attr(o, "w:id", id);
        Attr(o, "w:name", Utf8(obj->Name()));
        o += "/>";
    };
    auto end = [&](int id) {
        o += "<w:bookmarkEnd";
        Attr(o, "w:id", id);
        o += "/>";
    };
    // A closing bookmark finds its id through the object's Tag and removes it, so a second close
    // is ignored. An opening one takes the next FBookmarkNr, starting at 1. A bookmark that is
    // neither writes its start and end together under one id.
    if (obj->IsClosing()) {
        const auto it = FBookmarkIds.find(obj->Tag());
        if (it == FBookmarkIds.end()) return true;  // its start was not written
        end(it->second);
        FBookmarkIds.erase(it);
    } else if (obj->IsOpening()) {
        const int id = ++FBookmarkNr;
        FBookmarkIds[obj->Tag()] = id;
        start(id);
    } else {
        const int id = ++FBookmarkNr;
        start(id);
        end(id);
    }
    Raw(o);
    return true;
}

bool TQzDOCXWriter::WritePicture(TQzTextObj* obj) {
    std::string bytes, ext;
    // Bytes come from QzImageBytesOf when it succeeds, with a leading dot removed from the
    // extension.
    if (TQzImageBytes img; QzImageBytesOf(obj, img)) {
        bytes = std::string(img.Bytes);
        ext = img.Extension;
        if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    } else {
        // Otherwise the "data" property is read as hex pairs. It stops at the first character that
        // is not a hex digit, and a single trailing digit is ignored. For example, "1Fa0" gives
        // the bytes 0x1F and 0xA0. The type "jpeg" becomes "jpg".
        const std::u16string hex = obj->GetExtraProp(u"data");
        const std::string type = QzLowerAscii(Utf8(obj->GetExtraProp(u"type")));
        ext = type == "jpeg" ? "jpg" : type;
        bytes.reserve(hex.size() / 2);
        auto nibble = [](char16_t c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
            if (hi < 0 || lo < 0) break;
            bytes += static_cast<char>(hi * 16 + lo);
        }
    }
    static constexpr std::pair<const char*, const char*> kTypes[] = {
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"gif", "image/gif"}, {"bmp", "image/bmp"},
        {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"tif", "image/tiff"}, {"tiff", "image/tiff"}};
    const char* contentType = nullptr;
    for (const auto& [e, t] : kTypes)
        if (ext == e) contentType = t;
    // Extensions are matched exactly against the list above. An unlisted extension, or no bytes at
    // all, writes nothing and returns true.
    if (!contentType || bytes.empty()) return true;  // a kind no reader could show
    // FImageTypes collects one content-type default per extension for the package's types list.
    FImageTypes[ext] = contentType;
    const int nr = ++FImageID;
    // The image goes to word/img/img_N.ext. The relationship in the current part names it relative
    // to word/, under id rIdImgN. Inside a text box that part is the box part, whose relationships
    // WriteLevelEnd moves over.
    const std::string partName = "img/img_" + std::to_string(nr) + "." + ext;
    FImages.emplace_back("word/" + partName, std::move(bytes));
    const std::string relId = "rIdImg" + std::to_string(nr);
    FCurrent->Rels.push_back({relId, QzDOCXImageRelationship, partName, false});
    // A width or height that is zero or negative becomes 1440 twips, before conversion to the EMU
    // used by the drawing.
    int w = obj->Width(), h = obj->Height();
    if (w <= 0) w = 1440;
    if (h <= 0) h = 1440;
    const std::int64_t cx = QzTwipsToEmu(w), cy = QzTwipsToEmu(h);
    const int id = ++FDrawingId;
    std::string o = "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent";
    Attr(o, "cx", cx);
    Attr(o, "cy", cy);
    o += "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr";
    Attr(o, "id", id);
    Attr(o, "name", "Picture " + std::to_string(id));
    o += "/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic><pic:nvPicPr><pic:cNvPr";
    Attr(o, "id", id);
    Attr(o, "name", "Picture " + std::to_string(id));
    o += "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip";
    Attr(o, "r:embed", relId);
    o += "/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext";
    Attr(o, "cx", cx);
    Attr(o, "cy", cy);
    o += "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
         "</a:graphic></wp:inline></w:drawing>";
    WholeRun(o);
    return true;
}

bool TQzDOCXWriter::WriteObject(TQzTextObj* obj, TParagraph*, int) {
    // No objects are written inside skipped merged cells.
    if (!obj || !FSpannedCells.empty()) return true;
    const int t = obj->ObjType();
    const bool closing = obj->IsClosing(), opening = obj->IsOpening();
    switch (t) {
        case qzobjHyperlink: {
            if (closing) {
                EndComplexField();
                return true;
            }
            // The target comes from the stored source, or from the name when the source is empty.
            // An opening hyperlink keeps the field open until its closing object; a hyperlink that
            // is neither opening nor closing becomes a field with an empty result.
            const std::u16string target = obj->StoredSource().empty() ? obj->Name() : obj->StoredSource();
            ComplexField(u"HYPERLINK \"" + target + u"\"", opening);
            return true;
        }
        case qzobjMergeField: {
            if (closing) {
                EndComplexField();
                return true;
            }
            ComplexField(u"MERGEFIELD " + obj->Name(), opening);
            return true;
        }
        case qzobjBookmark:
            return WriteBookmark(obj);
        case qzobjFootnote: {
            // Only footnotes numbered in PrepareWrite get a reference. The FootnoteReference style
            // is put in front of the current properties for this one run and then restored;
            // StylesPart defines that style whenever a footnotes part was created.
            const auto it = FFootnoteIds.find(obj->Name());
            if (it == FFootnoteIds.end()) return true;
            std::string o = "<w:footnoteReference";
            Attr(o, "w:id", it->second);
            o += "/>";
            // Raised by the note reference character style, as other writers do.
            FlushRun();
            const std::string saved = FRunProps;
            FRunProps = "<w:rStyle w:val=\"FootnoteReference\"/>" + saved;
            WholeRun(o);
            FRunProps = saved;
            return true;
        }
        case qzobjImage:
            if (FOptNoImages) return true;
            return WritePicture(obj);
        case qzobjTextObject: {
            // The footnote number symbol inside a note writes footnoteRef, with the same temporary
            // reference style.
            if (obj->NameIs(u"SYMBOL") && obj->StoredSource() == kFootnoteNumberSource) {
                FlushRun();
                const std::string saved = FRunProps;
                FRunProps = "<w:rStyle w:val=\"FootnoteReference\"/>" + saved;
                WholeRun("<w:footnoteRef/>");
                FRunProps = saved;
                return true;
            }
            if (obj->NameIs(u"SYMBOL") || obj->NameIs(u"UNICODEC")) {
                // A symbol of a symbol font keeps its font; others are plain characters.
                const std::u16string& src = obj->StoredSource();
                const std::size_t f = src.find(u"\\f");
                if (obj->NameIs(u"SYMBOL") && f != std::u16string::npos) {
                    // The decimal digits before "\f" make the character code, capped at 0xFFFF,
                    // and the font is the text between the next two double quotes. For example,
                    // the source 61 \f "Symbol" gives w:char="003D" with w:font="Symbol". Without
                    // both quotes the font is empty.
                    int code = 0;
                    for (char16_t c : src.substr(0, f))
                        if (c >= '0' && c <= '9') code = std::min(code * 10 + (c - '0'), 0xFFFF);
                    std::u16string font = src.substr(f + 2);
                    const std::size_t q1 = font.find(u'"'), q2 = q1 == std::u16string::npos ? q1 : font.find(u'"', q1 + 1);
                    font = q2 == std::u16string::npos ? std::u16string() : font.substr(q1 + 1, q2 - q1 - 1);
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "%04X", code);
                    std::string o = "<w:sym";
                    Attr(o, "w:font", Utf8(font));
                    Attr(o, "w:char", hex);
                    o += "/>";
                    AppendRunContent(o);
                    return true;
                }
                // Each character goes through WriteChar, so control characters and surrogate pairs
                // follow its rules.
                for (char16_t c : QzObjectPlainText(*obj)) WriteChar(c);
                return true;
            }
            // Any other text object becomes a simple field: its name, its stored source after a
            // blank, and its embedded text as the result.
            std::u16string inst = obj->Name();
            if (!obj->StoredSource().empty()) inst += u" " + obj->StoredSource();
            SimpleField(inst, obj->EmbeddedText());
            return true;
        }
        case qzobjCustom:
            // A custom object writes a simple field with no result; closing objects and objects
            // without a name write nothing.
            if (closing || obj->Name().empty()) return true;
            SimpleField(obj->StoredSource().empty() ? obj->Name() : obj->Name() + u" " + obj->StoredSource(), u"");
            return true;
        default:
            return true;
    }
}

// ---------------------------------------------------------------- headers, footers, footnotes

bool TQzDOCXWriter::WriteElementStart(TQzRTFDataBlock* block) {
    // Returns true when the block gets a part and FCurrent now points at it, and false when it is
    // not written.
    const TQzPagePropertyKind kind = block->Kind();
    if (kind == qzIsFootnote) {
        const auto it = FFootnoteIds.find(block->FName);
        if (it == FFootnoteIds.end()) return false;
        // The footnotes part is created on the first note. It starts with the separator and
        // continuation notes, ids -1 and 0, in front of the notes numbered from 1.
        if (!FFootnotesPart) {
            FFootnotesPart = &NewPart(QzDOCXParts[qzdocxFootnotes].FileName, qzdocxFootnotes);
            FFootnotesPart->Out.Data = RootOpen("w:footnotes");
            FFootnotesPart->Out.Data +=
                "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/>"
                "</w:r></w:p></w:footnote>";
        }
        FCurrent = FFootnotesPart;
        Raw("<w:footnote w:id=\"" + std::to_string(it->second) + "\">");
        // A note without paragraphs gets an empty one, since a footnote must hold a block.
        if (!block->FirstParOrNull()) Raw("<w:p/>");
        return true;
    }
    if (kind != qzIsHeader && kind != qzIsFooter) return false;
    if (FOptOnlyBody || FOptNoPageInfo || !block->FirstParOrNull()) return false;
    // Only the kinds the format knows: all pages, even pages, the first page; odd pages stand
    // for all pages when a section has no block for all pages.
    TQzPagePropertyRange range = block->FRange;
    const int section = block->FUsedForSectionID;
    if (range == qzraOnOddPages) {
        bool hasAll = false;
        for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i)
            if (const TQzRTFDataBlock* b = FRTFDataCollection->Block(i);
                b->Kind() == kind && b->FUsedForSectionID == section && b->FRange == qzraOnAllPages)
                hasAll = true;
        if (hasAll) return false;
        range = qzraOnAllPages;
    }
    if (range != qzraOnAllPages && range != qzraOnEvenPages && range != qzraOnFirstPage) return false;
    const bool header = kind == qzIsHeader;
    char name[96];
    // The part name comes from a format string, filled with the range's type name and the block's
    // id; 96 bytes is the buffer for the result.
    std::snprintf(name, sizeof name, QzDOCXParts[header ? qzdocxHeader : qzdocxFooter].FileName,
                  QzDOCXHeaderTypes[static_cast<std::size_t>(range)], block->ID());
    FCurrent = &NewPart(name, header ? qzdocxHeader : qzdocxFooter);
    // The reference is recorded for its section, so SectionProps can write it, and added to the
    // document's relationships under "eId" plus the block's id. Any even-page block turns on
    // evenAndOddHeaders in the settings part.
    const std::string relId = "eId" + std::to_string(block->ID());
    FHeadFoot.push_back({section, range, header, relId});
    FDocumentRelations.push_back({relId, QzDOCXParts[header ? qzdocxHeader : qzdocxFooter].RelationshipType, name, false});
    FHasEven |= range == qzraOnEvenPages;
    Raw(RootOpen(header ? "w:hdr" : "w:ftr"));
    FRunProps.clear();
    FCharAttr = TQzCharAttr{};
    return true;
}

bool TQzDOCXWriter::WriteElementEnd(TQzRTFDataBlock* block) {
    // Text, boxes and fields still open are closed inside the note, header or footer before its
    // end tag.
    FlushRun();
    FlushPendingBoxes();
    while (FOpenFields > 0) EndComplexField();
    if (block->Kind() == qzIsFootnote) Raw("</w:footnote>");
    else Raw(block->Kind() == qzIsHeader ? "</w:hdr>" : "</w:ftr>");
    // Every element opened in the block must be closed by now. Output then returns to the main
    // document.
    if (!Out().WTags.empty()) throw ReaderWriterError("Tag error while saving\r");
    FCurrent = FDocumentPart;
    FRunProps.clear();
    FCharAttr = TQzCharAttr{};
    return true;
}

bool TQzDOCXWriter::WriteElementGroupEnd(TQzRTFDataBlock* block) {
    // The footnotes root is closed once, after the last note, and only when any note was written.
    if (block->Kind() == qzIsFootnote && FFootnotesPart) FFootnotesPart->Out.Data += "</w:footnotes>";
    return true;
}

// ---------------------------------------------------------------- package

std::string TQzDOCXWriter::NumberingPart() {
    // Only number styles recorded as used are written. Each distinct numId gets one abstractNum,
    // with abstract ids counted from 0 in collection order. The num elements follow, sorted by
    // numId in the std::map. For example, used styles 5 and 7 in one group with 5 the smallest
    // give abstract 0 and num 5.
    TQzRTFNumberStyleCollection& ns = FRTFProps->NumberStyles();
    std::string abstracts, nums;
    std::map<int, int> abstractOfNumId;  // numId -> abstractNumId
    int nextAbstract = 0;
    auto level = [&](const TQzRTFNumberingStyle& s, int lvl) {
        std::string o = "<w:lvl";
        Attr(o, "w:ilvl", lvl - 1);
        o += ">";
        // The start value defaults to 1, and mode 0 gives numFmt none. Alignment 1 means center
        // and 2 means right; any other value means left.
        Val(o, "start", s.AGetDef(QzAT_Number_STARTAT, 1));
        const int mode = s.AGetDef(QzAT_NumberMode, 0);
        Val(o, "numFmt", mode == 0 ? "none" : QzDOCXNumFmtOfMode(mode));
        Val(o, "lvlText", LevelText(s, lvl));
        const int align = s.AGetDef(QzAT_Number_ALIGN, 0);
        Val(o, "lvlJc", align == 1 ? "center" : align == 2 ? "right" : "left");
        int v;
        std::string ind;
        if (s.AGet(QzAT_IndentLeft, v)) Attr(ind, "w:left", v);
        if (s.AGet(QzAT_IndentFirst, v)) Attr(ind, v < 0 ? "w:hanging" : "w:firstLine", v < 0 ? -static_cast<std::int64_t>(v) : v);
        if (!ind.empty()) o += "<w:pPr><w:ind" + ind + "/></w:pPr>";
        if (s.AGet(QzAT_NumberFONT, v))
            if (const TQzRTFFont* f = FRTFProps->Font(v); f && !f->Name.empty()) {
                const std::string name = Utf8(f->Name);
                o += "<w:rPr><w:rFonts";
                Attr(o, "w:ascii", name);
                Attr(o, "w:hAnsi", name);
                o += "/></w:rPr>";
            }
        o += "</w:lvl>";
        return o;
    };
    std::set<int> groupsDone;
    for (int i = 0; i < ns.Count(); ++i) {
        const TQzRTFNumberingStyle* s = ns.NumStyle(i);
        if (!FUsedNumberStyles.count(s->id())) continue;
        const int numId = NumIdOf(*s);
        if (abstractOfNumId.count(numId)) continue;
        const int abstractId = nextAbstract++;
        abstractOfNumId[numId] = abstractId;
        std::string o = "<w:abstractNum";
        Attr(o, "w:abstractNumId", abstractId);
        o += ">";
        // A grouped list searches levels 1 to 9 for the style at that level in the group. Missing
        // levels are left out, not filled in.
        if (s->FGroup > 0) {
            o += "<w:multiLevelType w:val=\"multilevel\"/>";
            for (int lvl = 1; lvl <= 9; ++lvl) {
                const TQzRTFNumberingStyle* ls = nullptr;
                for (int k = 0; k < ns.Count() && !ls; ++k)
                    if (ns.NumStyle(k)->FGroup == s->FGroup && ns.NumStyle(k)->FLevelInGroup == lvl) ls = ns.NumStyle(k);
                if (ls) o += level(*ls, lvl);
            }
        } else {
            o += "<w:multiLevelType w:val=\"singleLevel\"/>";
            o += level(*s, 1);
        }
        o += "</w:abstractNum>";
        abstracts += o;
    }
    for (const auto& [numId, abstractId] : abstractOfNumId) {
        nums += "<w:num";
        Attr(nums, "w:numId", numId);
        nums += ">";
        Val(nums, "abstractNumId", abstractId);
        nums += "</w:num>";
    }
    return RootOpen("w:numbering") + abstracts + nums + "</w:numbering>";
}

// Style properties go through ParProps and RunProps just as paragraphs do. This can record further
// number styles, which NumberingPart then includes.
std::string TQzDOCXWriter::StylesPart() {
    std::string o = RootOpen("w:styles");
    o += "<w:docDefaults><w:rPrDefault><w:rPr>";
    // The document's default character attributes become the run defaults; paragraph defaults stay
    // empty.
    if (const TQzOwnedCharAttrInterface* d = FRTFDataCollection->DefaultAttr()) o += RunProps(d->CA());
    o += "</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>";
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    // Styles are written in collection order, so a base style comes before what is based on it.
    for (int i = 0; i < styles.Count(); ++i) {
        TQzRTFStyleElement* s = styles.Item(i);
        // Only styles marked by UseStyle are written, and each is written as a paragraph style.
        // basedOn and next are written only when their target is also marked.
        if (!s || !FUsedStyles.count(s->id())) continue;
        o += "<w:style w:type=\"paragraph\"";
        Attr(o, "w:styleId", StyleIdOf(s->id()));
        o += ">";
        // The description is the visible name when there is one; otherwise the internal name.
        Val(o, "name", Utf8(s->Description().empty() ? s->Name() : s->Description()));
        if (const TQzTextStyle* base = s->ABaseStyle(); base && base->ElementId() > 0 && FUsedStyles.count(base->ElementId()))
            Val(o, "basedOn", StyleIdOf(base->ElementId()));
        if (const std::u16string next = s->NextStyleName(); !next.empty())
            if (const TQzRTFStyleElement* n = styles.GetStyle(next); n && FUsedStyles.count(n->id()))
                Val(o, "next", StyleIdOf(n->id()));
        o += "<w:qFormat/>";
        if (const std::string ppr = ParProps(*s, false, false, nullptr); !ppr.empty()) o += "<w:pPr>" + ppr + "</w:pPr>";
        TQzCharAttr ca;
        s->AGetCharProps(ca, false, true);
        if (const std::string rpr = RunProps(ca); !rpr.empty()) o += "<w:rPr>" + rpr + "</w:rPr>";
        o += "</w:style>";
    }
    // The character style used by footnote references is added whenever a footnotes part exists.
    if (FFootnotesPart)
        o += "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote reference\"/>"
             "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>";
    return o + "</w:styles>";
}

std::string TQzDOCXWriter::SettingsPart() const {
    std::string o = RootOpen("w:settings");
    if (FOptTrackChanges) o += "<w:trackRevisions/>";
    const int tab = FRTFDataCollection->Header().DefaultTabstop();
    // A default tab stop that is not positive becomes 720.
    Val(o, "defaultTabStop", tab > 0 ? tab : 720);
    if (FHasEven) o += "<w:evenAndOddHeaders/>";
    return o + "</w:settings>";
}

std::string TQzDOCXWriter::CorePropsPart() const {
    std::string o = kXmlDecl;
    o += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
         " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
         " xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    TQzRTFExtraDataCollection& vars = FRTFDataCollection->Variables();
    // The first eight property entries are core properties; the rest go into AppPropsPart.
    // Variables that are empty are left out.
    for (std::size_t i = 0; i < 8; ++i) {
        const std::u16string v = vars.GetString(Utf8ToUtf16(QzDOCXProperties[i].Variable));
        if (v.empty()) continue;
        o += std::string("<") + QzDOCXProperties[i].Element + ">";
        QzAppendXmlText(v, o);
        o += std::string("</") + QzDOCXProperties[i].Element + ">";
    }
    return o + "</cp:coreProperties>";
}

std::string TQzDOCXWriter::AppPropsPart() const {
    std::string o = kXmlDecl;
    o += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
         " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>";
    // The application name, plus a fixed suffix, fills the Application element.
    QzAppendXmlText(FApplicationName + " by Brenvik", o);
    o += "</Application>";
    TQzRTFExtraDataCollection& vars = FRTFDataCollection->Variables();
    for (std::size_t i = 8; i < QzDOCXProperties.size(); ++i) {
        const std::u16string v = vars.GetString(Utf8ToUtf16(QzDOCXProperties[i].Variable));
        if (v.empty()) continue;
        o += std::string("<") + QzDOCXProperties[i].Element + ">";
        QzAppendXmlText(v, o);
        o += std::string("</") + QzDOCXProperties[i].Element + ">";
    }
    // The version string gets "00" appended.
    o += "<AppVersion>" + FAppVersion + "00</AppVersion>";
    return o + "</Properties>";
}

std::string TQzDOCXWriter::RelsPart(const std::vector<TRel>& rels) {
    std::string o = kXmlDecl;
    o += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // One Relationship per entry; External relationships also get TargetMode="External".
    for (const TRel& r : rels) {
        o += "<Relationship";
        Attr(o, "Id", r.Id);
        Attr(o, "Type", r.Type);
        Attr(o, "Target", r.Target);
        if (r.External) o += " TargetMode=\"External\"";
        o += "/>";
    }
    return o + "</Relationships>";
}

bool TQzDOCXWriter::WriteFooter() {
    // The last paragraph's run, leftover boxes and open fields are closed first. The final
    // section's sectPr then goes directly into the body, which must be the only element still
    // open.
    FlushRun();
    FlushPendingBoxes();
    while (FOpenFields > 0) EndComplexField();
    FCurrent = FDocumentPart;
    if (!FOptNoPageInfo && !FOptOnlyBody) Raw(SectionProps(true));
    Out().CloseWTag(qzdocx_body);
    Raw("</w:document>");
    if (!Out().WTags.empty()) throw ReaderWriterError("Tag error while saving\r");

    ZipPackage zip;
    if (!zip.OpenWrite()) return false;
    std::vector<TRel> packageRels, docRels = FDocumentRelations;
    std::string overrides;
    // Adds a part under word/ and records its content-type override with a leading slash.
    auto part = [&](const std::string& name, TQzDOCXPropType type, std::string data) {
        overrides += "<Override PartName=\"/word/" + name + "\" ContentType=\"" + QzDOCXParts[type].ContentType + "\"/>";
        return zip.AddFromString("word/" + name, std::move(data));
    };
    // Ids here are "rId" plus the list's new size, counted after the "eId" entries already in the
    // list, so each new one is unique among the rIds. For example, with two header references, the
    // footnotes part gets rId3.
    auto related = [&](TQzDOCXPropType type, const std::string& name) {
        docRels.push_back({"rId" + std::to_string(docRels.size() + 1), QzDOCXParts[type].RelationshipType, name, false});
    };
    bool ok = true;
    // Main document, headers, footers and footnotes, each with its own relationships.
    for (const auto& p : FParts) {
        // The part's markup is moved into the package. A failed add stops all later adds, because
        // ok && skips the call.
        ok = ok && part(p->Name, p->Type, std::move(p->Out.Data));
        if (p->Type == qzdocxFootnotes) related(qzdocxFootnotes, p->Name);
        // Each part other than the main document gets its own relationships file, but only when it
        // has relationships. The main document's own entries join docRels below.
        if (p.get() != FDocumentPart && !p->Rels.empty())
            ok = ok && zip.AddFromString("word/_rels/" + p->Name + ".rels", RelsPart(p->Rels));
    }
    for (const TRel& r : FDocumentPart->Rels) docRels.push_back(r);
    std::string styles = StylesPart();  // may name more numbering styles
    if (!FUsedNumberStyles.empty()) {
        ok = ok && part(QzDOCXParts[qzdocxNumbering].FileName, qzdocxNumbering, NumberingPart());
        related(qzdocxNumbering, QzDOCXParts[qzdocxNumbering].FileName);
    }
    ok = ok && part(QzDOCXParts[qzdocxExtendedProperties].FileName, qzdocxExtendedProperties, AppPropsPart());
    ok = ok && part(QzDOCXParts[qzdocxCoreProperties].FileName, qzdocxCoreProperties, CorePropsPart());
    ok = ok && part(QzDOCXParts[qzdocxSettings].FileName, qzdocxSettings, SettingsPart());
    related(qzdocxSettings, QzDOCXParts[qzdocxSettings].FileName);
    ok = ok && part(QzDOCXParts[qzdocxStyles].FileName, qzdocxStyles, std::move(styles));
    related(qzdocxStyles, QzDOCXParts[qzdocxStyles].FileName);
    for (auto& [name, bytes] : FImages) ok = ok && zip.AddFromString(name, std::move(bytes));
    // The package-level relationships point to the main document and to both property parts, under
    // the same word/ names the part lambda used.
    packageRels.push_back({"rId1", QzDOCXParts[qzdocxMainDocument].RelationshipType, "word/document.xml", false});
    packageRels.push_back({"rId2", QzDOCXParts[qzdocxCoreProperties].RelationshipType,
                           std::string("word/") + QzDOCXParts[qzdocxCoreProperties].FileName, false});
    packageRels.push_back({"rId3", QzDOCXParts[qzdocxExtendedProperties].RelationshipType,
                           std::string("word/") + QzDOCXParts[qzdocxExtendedProperties].FileName, false});
    std::string types = kXmlDecl;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // One Default per image extension, next to the fixed defaults for rels and xml, followed by
    // the overrides collected for each part.
    for (const auto& [ext, type] : FImageTypes) types += "<Default Extension=\"" + ext + "\" ContentType=\"" + type + "\"/>";
    types += overrides + "</Types>";
    ok = ok && zip.AddFromString("[Content_Types].xml", std::move(types));
    ok = ok && zip.AddFromString("_rels/.rels", RelsPart(packageRels));
    ok = ok && zip.AddFromString("word/_rels/document.xml.rels", RelsPart(docRels));
    std::string bytes;
    ok = ok && zip.CloseWrite(bytes);
    // On any failure the package's error is added to FProblems and nothing is written to the
    // output.
    if (!ok) {
        FProblems.push_back(zip.Error());
        return false;
    }
    // The parts' markup has been moved into the package; clearing FParts frees what is left before
    // the bytes are written.
    FParts.clear();
    return WriteBytes(bytes) && Flush();
}

}  // namespace lumvex
