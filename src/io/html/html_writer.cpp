// TQzHTMLWriter: the document as HTML or XHTML that the HTML reader reads back.
#include "io/html/html_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "base/unicode.h"
#include "document/qz_object.h"
#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "document/text_obj.h"
#include "io/html/html_entities.h"
#include "io/html/html_images.h"

namespace lumvex {

namespace {

// Whole values print without decimals and others with two, so 12.0 gives "12" and 10.5 gives
// "10.50"; the cast test also decides what counts as whole.
std::string Num(double v) {
    char buf[32];
    if (v == static_cast<long long>(v)) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The buffer holds exactly "#rrggbb" plus its terminator, and each channel is written as two
// lower-case hex digits.
std::string ColorCss(TColor c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", ColorRed(c), ColorGreen(c), ColorBlue(c));
    return buf;
}

// EnsureCharAttr opens these tags in this order (u, s, i, b, sup, sub) and CloseCharTags closes
// them in reverse, so the nesting stays well formed.
constexpr struct { WrtStyle Bit; const char* Tag; } kStyleTags[] = {
    {QzSTY(afsUnderline), "u"}, {QzSTY(afsStrikeOut), "s"}, {QzSTY(afsItalic), "i"},
    {QzSTY(afsBold), "b"},      {QzSTY(afsSuper), "sup"},   {QzSTY(afsSub), "sub"},
};

// Blanks a page would collapse (leading, trailing, repeated) or tabs: the paragraph keeps its white space.
bool NeedsPreWrap(const TParagraph* par) {
    // A paragraph with no characters needs no pre-wrap. For "a  b", " a" or "a\tb" this answers
    // true, and for "a b" it answers false.
    const int n = par->CharCount();
    if (n == 0) return false;
    if (par->CharAt(0) == ' ' || par->CharAt(n - 1) == ' ') return true;
    for (int i = 0; i < n; ++i) {
        const char16_t c = par->CharAt(i);
        if (c == 9 || (c == ' ' && i + 1 < n && par->CharAt(i + 1) == ' ')) return true;
    }
    return false;
}

}  // namespace

// The tables, the writer modes and the end-of-paragraph handling in selections are set up for the
// base writer before any options are read.
TQzHTMLWriter::TQzHTMLWriter(TQzRTFDataCollection* doc) : TQzCustomTextWriter(doc) {
    FDontSeparateTables = true;
    WriterModes = 2048;
    FNeedEndParInSelections = true;
}

// One writer class is registered for the three format names, and the factory makes a TQzHTMLWriter
// for each of them.
const TZorvaneReaderWriterClass& TQzHTMLWriter::Class() {
    static const TZorvaneReaderWriterClass c{"TQzHTMLWriter", {"HTML", "XHTML", "HTM"}, nullptr,
                                             &QzCreateReaderWriter<TQzHTMLWriter>};
    return c;
}

void TQzHTMLWriter::SetOptions(std::string_view text) {
    // The format name is the text before the first '-', lowercased and without a leading dot, so
    // ".XHTML-pageinfo," selects XHTML mode.
    TQzCustomTextWriter::SetOptions(text);
    const std::string format = QzLowerAscii(text.substr(0, text.find('-')));
    const std::string_view f = std::string_view(format).substr(format.starts_with('.') ? 1 : 0);
    if (f == "xhtml") {
        FXHTMLMode = true;
        // XHTML has no predefined &nbsp; entity, so the numeric reference is used there.
        nbsp = "&#160;";
        FOptUseStdWidthHeight = false;
    }
    // Each of these options can only be switched on here; a flag set before stays set. HasOption
    // matches the name together with its trailing comma.
    FOptWriteBaseFont = FOptWriteBaseFont || HasOption("-writebasefont,");
    FOptUseDefaultFont = FOptUseDefaultFont || HasOption("-usedefaultfont,");
    FOptWriteAllFontNames = FOptWriteAllFontNames || HasOption("-writeallfontnames,");
    FOptPageInfo = FOptPageInfo || HasOption("-pageinfo,");
    FOptDontEmbedImages = FOptDontEmbedImages || HasOption("-dontembedimages,");
    FOptPrependCid = FOptPrependCid || HasOption("-prependcid,");
    FOptWritePxValues = FOptWritePxValues || HasOption("-writepxvalues,");
    // The font element and the standard width/height attributes are forced off in XHTML mode,
    // whatever the options say.
    FOptWriteFont = !FXHTMLMode && (FOptWriteFont || HasOption("-writefont,"));
    FOptDontWriteStyleParam = FOptDontWriteStyleParam || HasOption("-dontwritestyleparam,");
    FOptWriteAllColWidths = FOptWriteAllColWidths || HasOption("-writeallcolwidths,");
    FOptUseStdWidthHeight = !FXHTMLMode && (FOptUseStdWidthHeight || HasOption("-usestdwidthheight,"));
    FOptDontWriteFontParams = FOptDontWriteFontParams || HasOption("-dontwritefontparams,");
    FOptNoAutoNbsp = FOptNoAutoNbsp || HasOption("-noautonbsp,");
    FOptIgnoreHeaderFooter = FOptIgnoreHeaderFooter || HasOption("-ignoreheaderfooter,");
    FOptDontWriteListType = FOptDontWriteListType || HasOption("-dontwritelisttype,");
    FOptWriteNumbers = FOptWriteNumbers || HasOption("-writenumbers,");
    // When both border options are given, the "dont" form wins. When neither is given, the current
    // setting stays.
    if (HasOption("-dontwriteborderasstyle,")) FOptWriteBorderAsStyle = false;
    else if (HasOption("-writeborderasstyle,")) FOptWriteBorderAsStyle = true;
}

// ---------------------------------------------------------------- output helpers

std::string TQzHTMLWriter::Length(int twips) const {
    // Twips become pixels at 96 per inch or points at 20 per point. For 300 twips that is "20px"
    // or "15pt".
    if (FOptWritePxValues) return Num(static_cast<double>(twips) * 96 / 1440) + "px";
    return Num(twips / 20.0) + "pt";
}

bool TQzHTMLWriter::WriteAttr(std::string_view name, std::string_view value) {
    // The UTF-8 value is converted to UTF-16 so that AttrText escapes one form only.
    return WriteAttrW(name, Utf8ToUtf16(value));
}

bool TQzHTMLWriter::WriteAttrW(std::string_view name, std::u16string_view value) { return WriteBytes(AttrText(name, value)); }

std::string TQzHTMLWriter::AttrText(std::string_view name, std::u16string_view value) {
    // Every value is quoted, so the output is XHTML as well as HTML; markup characters and
    // everything beyond ASCII are character references.
    std::string out = " ";
    out.append(name);
    out += "=\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        char32_t c = value[i];
        // A surrogate pair becomes one code point. For example D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, which is written as "&#128512;". A lone surrogate is written as a
        // reference to its own value.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (value[++i] - 0xDC00);
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c < 32 || c >= 127) out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        else out.push_back(static_cast<char>(c));
    }
    out += "\"";
    return out;
}

// ---------------------------------------------------------------- header and footer

bool TQzHTMLWriter::WriteHeader() {
    // Renumbering here keeps each paragraph's Number current for OpenListFor, which uses it for
    // the start attribute of a list that goes on.
    if (TQzRTFDataBlock* b = FRTFDataCollection->Body()) b->RenumberText();  // the numbers lists start at
    if (FRTFProps) {
        // Font 0 is the default font, with Arial when it has no name. EnsureCharAttr leaves out
        // font-family when a run uses this same font.
        FDefFont = FRTFProps->GetFontName(0);
        if (FDefFont.empty()) FDefFont = u"Arial";
    }
    // With only the body wanted, the default font is still set up but no document markup is
    // written.
    if (FOptOnlyBody) return true;
    bool ok = true;
    if (FXHTMLMode) ok = WriteBytes("<!DOCTYPE html>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n");
    else ok = WriteBytes("<!DOCTYPE html>\r\n<html>\r\n");
    ok = ok && WriteBytes("<head>");
    ok = ok && WriteBytes(FXHTMLMode ? "<meta charset=\"utf-8\"/>\r\n" : "<meta charset=\"utf-8\">\r\n");
    std::u16string title = FRTFDataCollection->Variables().GetString(u"Title");
    // The title comes from the document variables, with Subject used when Title is empty.
    if (title.empty()) title = FRTFDataCollection->Variables().GetString(u"Subject");
    ok = ok && WriteBytes("<title>") && WriteHTMLStringW(title) && WriteBytes("</title>\r\n");
    // The style sheet gives every div the default font and size, in hundredths of a point (1200
    // gives "12pt"), and removes paragraph margins.
    ok = ok && WriteBytes("<style><!--\r\ndiv{font-family:'") && WriteHTMLStringW(FDefFont) && WriteBytes("';font-size:") &&
         WriteBytes(Num(FDefFontSize / 100.0)) && WriteBytes("pt;}\r\np{margin:0;}\r\n--></style>\r\n</head>\r\n<body");
    if (FOptPageInfo) {
        const TTextHeader& h = FRTFDataCollection->Header();
        // Page margins are given in twips and written in inches, so 1440 becomes "1in".
        ok = ok && WriteBytes(" style=\"margin-left:" + Num(h.LeftMargin() / 1440.0) + "in;margin-right:" +
                              Num(h.RightMargin() / 1440.0) + "in;margin-top:" + Num(h.TopMargin() / 1440.0) +
                              "in;margin-bottom:" + Num(h.BottomMargin() / 1440.0) + "in\"");
    }
    ok = ok && WriteBytes(">\r\n");
    // Clipboard output marks where the fragment starts, and WriteFooter writes the matching end
    // marker.
    if (FClipboardOperation) ok = ok && WriteBytes("<!--StartFragment-->");
    return ok;
}

bool TQzHTMLWriter::WriteFooter() {
    // Open character tags and every list, including nested ones, are closed before the body ends.
    bool ok = CloseCharTags() && CloseLists(0);
    if (FClipboardOperation) ok = ok && WriteBytes("<!--EndFragment-->");
    if (!FOptOnlyBody) ok = ok && WriteBytes("</body>\r\n</html>\r\n");
    return ok;
}

bool TQzHTMLWriter::WriteElementStart(TQzRTFDataBlock*) {
    // Headers, footers and notes have no place in a page of their own: only the body is written.
    return false;
}

// ---------------------------------------------------------------- character attributes

bool TQzHTMLWriter::CloseCharTags() {
    bool ok = true;
    // Tags close innermost first, which reverses the order in which EnsureCharAttr opened them.
    while (!FOpenChar.empty()) {
        ok = ok && WriteBytes("</") && WriteBytes(FOpenChar.back()) && WriteBytes(">");
        FOpenChar.pop_back();
    }
    // The dirty flag makes the next printed character reopen the current attribute's tags, even
    // when the attribute index has not changed.
    FAttrDirty = true;  // the next character opens them again
    return ok;
}

bool TQzHTMLWriter::UpdateCharAttr(std::uint32_t index) {
    // Inside a covered span cell nothing is tracked, so the attribute state stays as the writing
    // cell left it.
    if (FSkipCell) return true;
    last_charattr_index = index;
    // A repeated index with its tags still open writes nothing. A new index only closes tags here,
    // and the new tags open lazily in EnsureCharAttr.
    if (index == FCurAttr && !FAttrDirty) return true;
    const bool ok = CloseCharTags();
    FCurAttr = index;
    return ok;
}

bool TQzHTMLWriter::EnsureCharAttr() {
    // Tags open with the text they format, so no element stays empty.
    if (!FAttrDirty) return true;
    // The flag is cleared before any early return, so an attribute that cannot be read is not
    // looked up again for each character.
    FAttrDirty = false;
    bool ok = true;
    TQzCharAttr ca;
    const std::uint32_t index = FCurAttr;
    if (!FRTFProps || !FRTFProps->Attributes().GetCharAttr(index, ca)) return ok;
    // A style shows only when its bit is both switched on and inside the mask.
    const int on = ca.Get(QzAT_CharStyleON) & ca.Get(QzAT_CharStyleMask);
    for (const auto& s : kStyleTags) {
        if (!(on & s.Bit)) continue;
        ok = ok && WriteBytes("<") && WriteBytes(s.Tag) && WriteBytes(">");
        FOpenChar.emplace_back(s.Tag);
    }
    // With font parameters off, only the style tags above are written.
    if (FOptDontWriteFontParams) return ok;
    std::string css;
    if (ca.Has(QzAT_CharBGColor)) {
        const TColor c = FRTFProps->GetColor(ca.Get(QzAT_CharBGColor));
        if (c != clNone) css += "background-color:" + ColorCss(c) + ";";
    }
    if (ca.Has(QzAT_CharColor)) {
        const TColor c = FRTFProps->GetColor(ca.Get(QzAT_CharColor));
        if (c != clNone) css += "color:" + ColorCss(c) + ";";
    }
    std::u16string font;
    if (ca.Has(QzAT_CharFont)) font = FRTFProps->GetFontName(ca.Get(QzAT_CharFont));
    // The font name and size are left out when they match the document default, so that inherited
    // values are not repeated. WriteAllFontNames writes them anyway.
    if (!font.empty() && (FOptWriteAllFontNames || font != FDefFont)) css += "font-family:'" + Utf16ToUtf8(font) + "';";
    const int size = ca.Has(QzAT_CharFontSize) ? ca.Get(QzAT_CharFontSize) : 0;
    // The size is in hundredths of a point, so 1100 is written as "11pt". A size of zero or less
    // is not written.
    if (size > 0 && (FOptWriteAllFontNames || size != FDefFontSize)) css += "font-size:" + Num(size / 100.0) + "pt;";
    // Without any CSS, no span or font element is opened and only the style tags stand.
    if (css.empty()) return ok;
    // The font element form carries face, HTML size and color as attributes. The span form carries
    // the collected CSS.
    if (FOptWriteFont) {
        ok = ok && WriteBytes("<font");
        if (!font.empty()) ok = ok && WriteAttrW("face", font);
        if (const int hs = QzHTMLSizeOfPoints(size); size > 0 && hs > 0) ok = ok && WriteAttr("size", std::to_string(hs));
        if (ca.Has(QzAT_CharColor)) ok = ok && WriteAttr("color", ColorCss(FRTFProps->GetColor(ca.Get(QzAT_CharColor))));
        ok = ok && WriteBytes(">");
        FOpenChar.emplace_back("font");
    } else {
        ok = ok && WriteBytes("<span") && WriteAttr("style", css) && WriteBytes(">");
        FOpenChar.emplace_back("span");
    }
    return ok;
}

// ---------------------------------------------------------------- paragraphs

std::string TQzHTMLWriter::ParCSS(TParagraph* par, bool cell) const {
    // Alignment values 0 to 3 map to left, center, right and justify. Other values write nothing.
    std::string css;
    int v = 0;
    if (par->AGet(QzAT_Alignment, v)) {
        static constexpr const char* kAlign[] = {"left", "center", "right", "justify"};
        if (v >= 0 && v <= 3) css += std::string("text-align:") + kAlign[v] + ";";
    }
    // Margins and indents belong to block paragraphs only. A cell's box is sized by the table.
    if (!cell) {
        if (par->AGet(QzAT_IndentLeft, v) && v) css += "margin-left:" + Length(v) + ";";
        if (par->AGet(QzAT_IndentRight, v) && v) css += "margin-right:" + Length(v) + ";";
        if (par->AGet(QzAT_SpaceBefore, v) && v) css += "margin-top:" + Length(v) + ";";
        if (par->AGet(QzAT_SpaceAfter, v) && v) css += "margin-bottom:" + Length(v) + ";";
        if (par->AGet(QzAT_IndentFirst, v) && v) css += "text-indent:" + Length(v) + ";";
    }
    // The line height value is written as a percentage as it stands, so 150 gives
    // "line-height:150%".
    if (par->AGet(QzAT_LineHeight, v) && v > 0) css += "line-height:" + Num(v) + "%;";
    if (par->AGet(QzAT_BGColor, v) && FRTFProps) {
        const TColor c = FRTFProps->GetColor(v);
        if (c != clNone) css += "background-color:" + ColorCss(c) + ";";
    }
    // The low four flag bits are left, top, right and bottom. All four together use the shorthand.
    if (par->AGet(QzAT_BorderFlags, v) && (v & 15) && FOptWriteBorderAsStyle) {
        int w = par->AGetDef(QzAT_BorderWidth, 15);
        // The border width in twips becomes pixels with a floor of 1. The default of 15 twips
        // gives 1px, and 45 gives 3px.
        const std::string width = Num(std::max(1.0, w * 96 / 1440.0)) + "px solid";
        if ((v & 15) == 15) css += "border:" + width + ";";
        else {
            if (v & 1) css += "border-left:" + width + ";";
            if (v & 2) css += "border-top:" + width + ";";
            if (v & 4) css += "border-right:" + width + ";";
            if (v & 8) css += "border-bottom:" + width + ";";
        }
    }
    // Only cells get vertical alignment, with 0 to 2 mapping to top, middle and bottom.
    if (cell && par->AGet(QzAT_VertAlignment, v)) {
        static constexpr const char* kV[] = {"top", "middle", "bottom"};
        if (v >= 0 && v <= 2) css += std::string("vertical-align:") + kV[v] + ";";
    }
    return css;
}

bool TQzHTMLWriter::CloseLists(std::size_t downTo) {
    bool ok = true;
    // Lists close innermost first, down to a stack depth of downTo. Each entry stores its own
    // closing tag.
    while (FNumStack.size() > downTo) {
        ok = ok && WriteBytes(FNumStack.back().ClosedTag);
        FNumStack.pop_back();
    }
    return ok;
}

bool TQzHTMLWriter::OpenListFor(TParagraph* par) {
    const int numStyle = par->AGetDef(QzAT_NumberStyle, 0);
    // The base is the list depth when the innermost open cell started, so a cell's paragraphs
    // never close lists that were opened outside it.
    const std::size_t base = FTableListBase.empty() ? 0 : FTableListBase.back();
    // A paragraph without numbering, or any paragraph when numbers are written as text, ends the
    // lists open in the current cell or the body.
    if (numStyle <= 0 || FOptWriteNumbers) return CloseLists(base);
    const TQzRTFNumberingStyle* ns = FRTFProps ? FRTFProps->NumberStyles().GetNumStyle(numStyle) : nullptr;
    // Without a numbering style, mode 24 is assumed, which falls to the disc bullet list below.
    const int mode = ns ? ns->AGetDef(QzAT_NumberMode, 24) : 24;
    int level = par->AGetDef(QzAT_NumberLevel, 0);
    // Without a level, the level comes from the left indent in steps of 360 twips. An indent of
    // 1080 gives level 3, and the result is clamped to 1 through 9.
    if (level <= 0) level = std::max(1, par->AGetDef(QzAT_IndentLeft, 360) / 360);
    level = std::clamp(level, 1, 9);
    bool ok = true;
    // Deeper lists close, and so does a list at the same level with another numbering style, so
    // that a new list opens in its place.
    while (FNumStack.size() > base &&
           (FNumStack.back().NumLevel > level || (FNumStack.back().NumLevel == level && FNumStack.back().NumStyle != numStyle))) {
        ok = ok && WriteBytes(FNumStack.back().ClosedTag);
        FNumStack.pop_back();
    }
    int start = 0;
    bool restart = par->AGet(QzAT_NumberStart, start);
    // At the same level with the same style, the item continues the open list. A NumberStart value
    // closes that list and opens a new one instead.
    if (FNumStack.size() > base && FNumStack.back().NumLevel == level) {
        if (!restart) return ok;
        // A list that starts again is a list of its own.
        ok = ok && WriteBytes(FNumStack.back().ClosedTag);
        FNumStack.pop_back();
    }
    std::string open;
    // Only modes 1 to 5 count as ordered for the plain tags and the start number. Unknown modes
    // still get "<ol type=\"1\">" unless list types are switched off, in which case they get
    // "<ul>".
    const bool ordered = mode >= 1 && mode <= 5;
    if (FOptDontWriteListType) open = ordered ? "<ol>" : "<ul>";
    else if (mode == 2) open = "<ol type=\"I\">";
    else if (mode == 3) open = "<ol type=\"i\">";
    else if (mode == 4) open = "<ol type=\"A\">";
    else if (mode == 5) open = "<ol type=\"a\">";
    else if (mode == 19) open = "<ul style=\"list-style-type:circle;\">";
    else if (mode == 24 || mode == 15 || mode == 16 || mode == 0) open = "<ul style=\"list-style-type:disc;\">";
    else open = "<ol type=\"1\">";
    // A list that goes on after other paragraphs starts at the number its first item shows.
    if (!restart && ordered && par->Number > 1) {
        // This relies on the renumbering in WriteHeader. An item numbered 4 after interrupting
        // paragraphs opens a list with start 4.
        start = par->Number;
        restart = true;
    }
    // The start attribute goes before the final '>', so "<ol type=\"I\">" becomes "<ol type=\"I\"
    // start=\"4\">". A start of 1 is left implicit, and bullet lists never get one.
    if (restart && start != 1 && open.starts_with("<ol")) open.insert(open.size() - 1, " start=\"" + std::to_string(start) + "\"");
    ok = ok && WriteBytes(open) && WriteBytes("\r\n");
    // The entry keeps the level and style that later paragraphs are compared against.
    FNumStack.push_back({open.starts_with("<ol") ? "</ol>\r\n" : "</ul>\r\n", level, numStyle});
    return ok;
}

bool TQzHTMLWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle*) {
    // Resetting the last character makes a leading blank or tab of the paragraph count as line
    // start in WriteChar.
    LastChar = 0;
    if (FSkipCell) return true;
    bool ok = true;
    // Table and row paragraphs have their markup written by WriteTable and WriteRow, so nothing is
    // written here.
    if (type == qzIsTable || type == qzIsTableRow) return true;
    const bool cell = par->IsTableCell();
    if (cell) {
        FPreWrap = false;  // set by WriteCell
        if (NeedsPreWrap(par)) {
            // The cell's text keeps its white space in an element of its own.
            FPreWrap = true;
            FCloseParTag.emplace_back("div");
            last_charattr_index = -1;
            return WriteBytes("<div style=\"white-space:pre-wrap;\">");
        }
        // An empty entry still pairs with WriteParagraphEnd, which then writes no closing tag for
        // the cell text.
        FCloseParTag.emplace_back();  // the cell's own text: no element of its own
        last_charattr_index = -1;
        return true;
    }
    ok = OpenListFor(par);
    // An item is written as li only when OpenListFor left a list open above the current cell's
    // base.
    const bool numbered = par->AGetDef(QzAT_NumberStyle, 0) > 0 && !FNumStack.empty() &&
                          FNumStack.size() > (FTableListBase.empty() ? 0 : FTableListBase.back());
    const std::string tag = numbered ? "li" : "div";
    ok = ok && WriteBytes("<") && WriteBytes(tag);
    std::string css = ParCSS(par, false);
    if (numbered) {
        // The list places its items: indents of the item are the list's.
        css.clear();
        int v = 0;
        // Only non-left alignment is kept for list items, since left is the default.
        if (par->AGet(QzAT_Alignment, v) && v > 0 && v <= 3) css = std::string("text-align:") + (v == 1 ? "center" : v == 2 ? "right" : "justify") + ";";
    }
    if (par->HasProp(paprNewPage)) css += "page-break-before:always;";
    FPreWrap = NeedsPreWrap(par);
    if (FPreWrap) css += "white-space:pre-wrap;";
    // With the style attribute off, only the legacy align attribute survives. Indents, colors and
    // pre-wrap are dropped.
    if (FOptDontWriteStyleParam) {
        int v = 0;
        if (par->AGet(QzAT_Alignment, v) && v >= 0 && v <= 3) {
            static constexpr const char* kAlign[] = {"left", "center", "right", "justify"};
            ok = ok && WriteAttr("align", kAlign[v]);
        }
    } else if (!css.empty()) {
        ok = ok && WriteAttr("style", css);
    }
    ok = ok && WriteBytes(">");
    FCloseParTag.push_back(tag);
    last_charattr_index = -1;
    // An empty paragraph gets a no-break space so that its line does not collapse.
    if (par->CharCount() == 0 && !FOptNoAutoNbsp) ok = ok && WriteBytes(nbsp);
    return ok;
}

bool TQzHTMLWriter::WriteParagraphEnd(TParagraph*, TQzParagraphType type, bool) {
    if (FSkipCell) return true;
    FPreWrap = false;
    if (type == qzIsTable || type == qzIsTableRow) return true;
    // Links, spans and merge fields opened in the paragraph close here, so none of them crosses
    // the paragraph's element.
    bool ok = CloseAllPairs();  // elements end with their paragraph
    if (FCloseParTag.empty()) return ok;
    const std::string tag = std::move(FCloseParTag.back());
    FCloseParTag.pop_back();
    // An empty entry stands for a cell's own text, which has no element to close.
    if (tag.empty()) return ok;
    return ok && WriteBytes("</") && WriteBytes(tag) && WriteBytes(">\r\n");
}

// ---------------------------------------------------------------- tables

bool TQzHTMLWriter::WriteTable(TParagraph* table, TQzTextStyle*, bool isStart) {
    if (FSkipCell) return true;
    // The end of a table only closes character tags and the table itself. The last cell has
    // already closed its lists.
    if (!isStart) return CloseCharTags() && WriteBytes("</table>\r\n");
    bool ok = CloseCharTags();
    // A table in the body ends the body's lists. Inside a cell, the lists stay open until that
    // cell ends.
    if (FTableListBase.empty()) ok = ok && CloseLists(0);
    // One border for the whole table when every cell has all four sides.
    bool allBorders = true, any = false;
    for (TParagraph* r = table->ChildPar(); r; r = r->NextPar())
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
            // Cells carrying either merge property are left out of the border test.
            if (c->HasProp(paprColMerge) || c->HasProp(paprRowMerge)) continue;  // covered by a span
            any = true;
            if ((c->AGetDef(QzAT_BorderFlags, 0) & 15) != 15) allBorders = false;
        }
    ok = ok && WriteBytes("<table");
    // When borders are not written as CSS, the attribute states all borders or none. Otherwise it
    // appears only when every counted cell has all four sides. A table with no counted cells gets
    // no border attribute.
    if (any && !FOptWriteBorderAsStyle) ok = ok && WriteAttr("border", allBorders ? "1" : "0");
    else if (any && allBorders) ok = ok && WriteAttr("border", "1");
    if (!FXHTMLMode) ok = ok && WriteAttr("cellpadding", "0") && WriteAttr("cellspacing", "0");
    std::string css = "border-collapse:collapse;";
    int v = 0;
    if (table->AGet(QzAT_BoxMarginLeft, v) && v) css += "margin-left:" + Length(v) + ";";
    // A percentage width is stored in hundredths, so 5000 gives "50%". It takes precedence over
    // the twips width.
    if (table->AGet(QzAT_BoxWidth_PC, v) && v > 0) css += "width:" + Num(v / 100.0) + "%;";
    else if (table->AGet(QzAT_BoxWidth, v) && v > 0) css += "width:" + Length(v) + ";";
    // Box alignment value 8 centers the table with auto margins on both sides.
    if (table->AGet(QzAT_Box_Align, v) && v == 8) css += "margin-left:auto;margin-right:auto;";
    ok = ok && WriteAttr("style", css) && WriteBytes(">\r\n");
    return ok;
}

bool TQzHTMLWriter::WriteRow(TParagraph*, TQzTextStyle*, bool isStart) {
    if (FSkipCell) return true;
    return isStart ? WriteBytes("<tr>") : WriteBytes("</tr>\r\n");
}

bool TQzHTMLWriter::WriteCell(TParagraph* cell, TQzTextStyle*, bool isStart) {
    // A continuation cell is a merged cell that is not the first of its merge.
    const bool continuation = (cell->HasProp(paprColMerge) && !cell->HasProp(paprColMergeFirst)) ||
                              (cell->HasProp(paprRowMerge) && !cell->HasProp(paprRowMergeFirst));
    if (!isStart) {
        if (continuation) {
            // The skip count follows nested covered cells. Writing is unlocked only when the count
            // returns to zero, which undoes the single lock taken on entry.
            if (FSkipCell > 0) --FSkipCell;
            if (FSkipCell == 0) --LockWriting;
            return true;
        }
        if (FSkipCell) return true;
        bool ok = CloseCharTags();
        // Lists opened inside the cell close down to the depth recorded at its start, and that
        // recorded depth is then dropped.
        if (!FTableListBase.empty()) {
            ok = ok && CloseLists(FTableListBase.back());
            FTableListBase.pop_back();
        }
        return ok && WriteBytes("</td>");
    }
    if (continuation) {
        // The cell a span covers is written by the span's first cell.
        if (FSkipCell == 0) ++LockWriting;
        ++FSkipCell;
        return true;
    }
    if (FSkipCell) return true;
    // The current list depth becomes the base that OpenListFor and the cell end use for this cell.
    FTableListBase.push_back(FNumStack.size());
    bool ok = WriteBytes("<td");
    if (const int span = cell->ColSpan(); span > 1) ok = ok && WriteAttr("colspan", std::to_string(span));
    if (const int span = cell->RowSpan(); span > 1) ok = ok && WriteAttr("rowspan", std::to_string(span));
    std::string css = ParCSS(cell, true);
    int v = 0;
    // Column widths follow the same rule as table widths, with the percentage in hundredths first
    // and then twips.
    if (cell->AGet(QzAT_COLWIDTH_PC, v) && v > 0) css += "width:" + Num(v / 100.0) + "%;";
    else if (cell->AGet(QzAT_COLWIDTH, v) && v > 0) css += "width:" + Length(v) + ";";
    if (!css.empty() && !FOptDontWriteStyleParam) ok = ok && WriteAttr("style", css);
    return ok && WriteBytes(">");
}

// ---------------------------------------------------------------- text and objects

bool TQzHTMLWriter::WriteChar(char16_t code) {
    if (FSkipCell) return true;
    const char16_t last = LastChar;
    LastChar = code;
    // A carriage return is dropped, yet it still becomes LastChar, and it opens no character tags.
    if (code == 13) return true;
    // Tags open only here, with printed text, so a paragraph with no printed characters leaves no
    // empty formatting elements.
    if (!EnsureCharAttr()) return false;
    if (code == 10) return WriteBytes(FXHTMLMode ? "<br/>" : "<br>");
    // Blanks that a page would collapse: a second one, and one at the start of a paragraph.
    if (code == ' ' && !FPreWrap && (last == ' ' || last == 0 || last == 10) && !FOptNoAutoNbsp) return WriteBytes(nbsp);
    if (code == 0xA0) return WriteBytes(nbsp);
    if (code == 9) {
        if (FPreWrap) return WriteBytes("\t");
        // A tab at the start of a paragraph becomes eight no-break spaces. A tab elsewhere becomes
        // a character reference.
        if (last == 0 && !FOptNoAutoNbsp) {
            for (int i = 0; i < 8; ++i)
                if (!WriteBytes(nbsp)) return false;
            return true;
        }
        return WriteBytes("&#9;");
    }
    // A high surrogate waits for its low half. It is still recorded as LastChar, and if a
    // different character follows, the waiting half is discarded.
    if (code >= 0xD800 && code <= 0xDBFF) {
        FPendingHighSurrogate = code;
        return true;
    }
    if (code >= 0xDC00 && code <= 0xDFFF && FPendingHighSurrogate) {
        // Both halves combine as in AttrText, giving one numeric reference.
        const char32_t c = 0x10000 + ((static_cast<char32_t>(FPendingHighSurrogate) - 0xD800) << 10) + (code - 0xDC00);
        FPendingHighSurrogate = 0;
        return WriteBytes("&#" + std::to_string(static_cast<unsigned long>(c)) + ";");
    }
    FPendingHighSurrogate = 0;
    // Latin-1 characters are written as numeric references, so é (233) gives "&#233;".
    if (code >= 128 && code < 256) return WriteBytes("&#" + std::to_string(code) + ";");
    return WriteHTMLChar(code);
}

// XHTML has no predefined &shy; entity, so the numeric form is used there.
bool TQzHTMLWriter::WriteHyphen() { return FSkipCell ? true : WriteBytes(FXHTMLMode ? "&#173;" : "&shy;"); }

bool TQzHTMLWriter::WriteImage(TQzTextObj* obj) {
    if (!EnsureCharAttr()) return false;
    // The picture's bytes: from an image object, else from the hex the readers keep.
    std::string bytes;
    // The picture's bytes come from the image object when there are any. Otherwise they are
    // decoded from the "data" hex text, two digits per byte, with an odd last digit ignored.
    if (TQzImageBytes img; QzImageBytesOf(obj, img)) bytes = std::string(img.Bytes);
    if (bytes.empty()) {
        const std::u16string hex = obj->GetExtraProp(u"data");
        bytes.reserve(hex.size() / 2);
        auto digit = [](char16_t c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1])));
    }
    // The kind sniffed from the bytes takes precedence over the stored "type" property.
    std::u16string kind = QzImageKind(bytes);
    if (kind.empty()) kind = obj->GetExtraProp(u"type");
    std::u16string source = obj->StoredSource();
    std::string img = "<img";
    if (!obj->Name().empty()) img += AttrText("alt", obj->Name());
    // The size in twips becomes pixels at 96 per inch, so 1440 gives 96. Width and height are
    // written only when both are positive.
    const int w = obj->Width() * 96 / 1440, h = obj->Height() * 96 / 1440;
    if (w > 0 && h > 0) img += AttrText("width", Utf8ToUtf16(std::to_string(w))) + AttrText("height", Utf8ToUtf16(std::to_string(h)));
    if (!bytes.empty() && !FOptDontEmbedImages) {
        // Any kind outside the listed four is labeled png in the data URI.
        const std::string mime = kind == u"jpeg" ? "jpeg" : kind == u"gif" ? "gif" : kind == u"bmp" ? "bmp"
                                 : kind == u"svg" ? "svg+xml" : "png";
        img += " src=\"data:image/" + mime + ";base64," + QzBase64Encode(bytes, false) + "\"";
    } else {
        // Only a picture with bytes and no source of its own, with a save path set, is written to
        // a file.
        if (source.empty() && !bytes.empty() && !FSavePath.empty()) {
            // A picture without a source of its own goes into a file beside the output.
            std::string stem = FSaveName.empty() ? std::string("image") : FSaveName;
            // The output name's extension is dropped, but a leading dot is kept. With
            // "report.html" as the first attachment of kind "jpeg", the file is
            // "report_0001.jpeg".
            if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
            char number[16];
            std::snprintf(number, sizeof number, "_%04d.", static_cast<int>(FAttachments.size()) + 1);
            const std::string name = stem + number + (kind.empty() ? std::string("png") : Utf16ToUtf8(kind));
            std::ofstream out(FSavePath + name, std::ios::binary);
            // Only a file whose bytes were written is recorded and linked. Otherwise the picture
            // gets no src.
            if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
                FAttachments.push_back(FSavePath + name);
                source = Utf8ToUtf16(name);
            }
        }
        if (!source.empty()) img += AttrText("src", (FOptPrependCid ? u"cid:" : u"") + source);
    }
    return WriteBytes(img) && WriteBytes(FXHTMLMode ? "/>" : ">");
}

bool TQzHTMLWriter::OpenPair(const char* tag, std::string_view markup) {
    // Character tags close first and open again inside, so the elements nest.
    if (!CloseCharTags() || !WriteBytes(markup)) return false;
    FOpenPairs.emplace_back(tag);
    return true;
}

bool TQzHTMLWriter::ClosePair(const char* tag) {
    // A closing object whose opening one is not open in this paragraph writes nothing.
    for (std::size_t i = FOpenPairs.size(); i-- > 0;) {
        if (FOpenPairs[i] != tag) continue;
        bool ok = CloseCharTags();
        while (ok && FOpenPairs.size() > i) {
            ok = WriteBytes("</" + FOpenPairs.back() + ">");
            FOpenPairs.pop_back();
        }
        return ok;
    }
    return true;
}

bool TQzHTMLWriter::CloseAllPairs() {
    // This also runs at every paragraph end, so pairs never outlive their paragraph.
    bool ok = CloseCharTags();
    while (ok && !FOpenPairs.empty()) {
        ok = WriteBytes("</" + FOpenPairs.back() + ">");
        FOpenPairs.pop_back();
    }
    return ok;
}

bool TQzHTMLWriter::WriteObject(TQzTextObj* obj, TParagraph* par, int pos) {
    if (FSkipCell || !obj) return true;
    // Pictures and lines count as content, so a blank after them prints as a plain blank.
    if (obj->ObjType() == qzobjImage || obj->ObjType() == qzobjHorizontalLine) LastChar = 'x';  // content, not a blank
    switch (obj->ObjType()) {
    case qzobjHyperlink:
    case qzobjBookmark: {
        if (obj->IsClosing()) return ClosePair("a");
        // HTML anchors cannot nest, so an open one closes before a new one opens.
        if (std::find(FOpenPairs.begin(), FOpenPairs.end(), "a") != FOpenPairs.end() && !ClosePair("a")) return false;
        std::string a = "<a";
        if (obj->ObjType() == qzobjBookmark) {
            // name and id: links with "#name" find it in either form.
            a += AttrText("name", obj->Name()) + AttrText("id", obj->Name());
        } else {
            a += AttrText("href", obj->StoredSource());
            if (!obj->Name().empty()) a += AttrText("title", obj->Name());
            // Only non-empty extra properties are written, using the property name as the
            // attribute name.
            for (const char16_t* extra : {u"target", u"rel", u"type"}) {
                const std::u16string v = obj->GetExtraProp(extra);
                if (!v.empty()) a += AttrText(Utf16ToUtf8(extra), v);
            }
        }
        return OpenPair("a", a + ">");
    }
    case qzobjSPANStyle:
        if (obj->IsClosing()) return ClosePair("span");
        return OpenPair("span", "<span" + (obj->StoredSource().empty() ? std::string() : AttrText("style", obj->StoredSource())) + ">");
    case qzobjHorizontalLine: return CloseAllPairs() && WriteBytes(FXHTMLMode ? "<hr/>" : "<hr>");
    case qzobjMergeField:
        if (obj->IsClosing()) return ClosePair("mergefield");
        return OpenPair("mergefield", "<mergefield" + AttrText("name", obj->Name()) + AttrText("command", obj->StoredSource()) + ">");
    case qzobjImage:
        // An image object that has a referenced object but no data, no hex and no source is left
        // to the base writer.
        if (obj->ObjRef() && obj->ObjRef()->Data().empty() && obj->GetExtraProp(u"data").empty() &&
            obj->StoredSource().empty())
            return TQzCustomTextWriter::WriteObject(obj, par, pos);
        return WriteImage(obj);
    default: break;
    }
    // Other objects write their plain text as characters, with the current formatting and the
    // blank rules of WriteChar.
    const std::u16string text = QzObjectPlainText(*obj);
    if (!text.empty()) {
        for (char16_t c : text)
            if (!WriteChar(c)) return false;
        return true;
    }
    if (obj->ObjType() == qzobjTextObject) {
        if (obj->Name() == u"HTMLCODE") return true;  // markup of a page is not carried into another page
        // A text object without text keeps its name, source and optional iparam in a textobj
        // element. In XHTML that element is self-closing.
        bool ok = WriteBytes("<textobj") && WriteAttrW("name", obj->Name()) && WriteAttrW("source", obj->StoredSource());
        const std::u16string ip = obj->GetExtraProp(u"iparam");
        if (!ip.empty()) ok = ok && WriteAttrW("iparam", ip);
        return ok && WriteBytes(FXHTMLMode ? "/>" : "></textobj>");
    }
    return true;
}

}  // namespace lumvex
