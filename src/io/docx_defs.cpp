// Tables shared by the DOCX reader and writer.
#include "io/docx_defs.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace lumvex {

namespace {

// Member names in enumeration order, without the "qzdocx_" prefix.
constexpr std::array<std::string_view, QzDOCXItemTypeCount> kItemNames = {
    "", "document", "pgMar", "p", "t", "r", "i", "b", "u", "vertAlign", "strike", "dstrike", "vanish", "smallCaps",
    "caps", "highlight", "bidi", "pageBreakBefore", "pBdr", "shd", "contextualSpacing", "top", "left", "right",
    "between", "bottom", "insideH", "insideV", "rPrDefault", "pPrDefault", "spacing", "ind", "pPr", "rPr", "jc",
    "textAlignment", "lastRenderedPageBreak", "style", "styles", "name", "br", "cr", "dayLong", "dayShort",
    "noBreakHyphen", "softHyphen", "sym", "rFonts", "sz", "w", "szCs", "lang", "bCs", "noProof", "shadow", "rStyle",
    "color", "basedOn", "keepNext", "keepLines", "qFormat", "next", "pStyle", "nfStyle", "sdtPr", "alias", "font",
    "charset", "embedBold", "embedRegular", "embedBoldItalic", "altName", "numbering", "num", "numPr", "numId", "ilvl",
    "abstractNum", "abstractNumId", "nsid", "multiLevelType", "lvl", "numFmt", "lvlOverride", "start", "end", "isLgl",
    "lvlText", "lvlJc", "tabs", "tab", "outlineLvl", "tbl", "tblPr", "tblPrEx", "tblCellMar", "tblBorders", "tblInd",
    "tblW", "tr", "trPr", "trHeight", "tc", "tcPr", "tcMar", "tcW", "tblGrid", "gridCol", "gridSpan", "vMerge",
    "hMerge", "tblStylePr", "tcBorders", "drawing", "txbxContent", "body", "sectPr", "pgSz", "type", "cols",
    "headerReference", "footerReference", "footnoteReference", "footnoteRef", "smartTag", "customXml", "customXmlPr",
    "attr", "ftr", "hdr", "footnote", "endnote", "endnotes", "fldSimple", "bookmarkStart", "bookmarkEnd", "titlePg",
    "fldChar", "instrText", "pict", "docDefaults", "trackRevisions", "defaultTabStop"};
// Index i of kItemNames must name enum value i; the check pins the last name and the count of 143,
// so a name added or dropped on one side only stops the build.
static_assert(kItemNames.back() == "defaultTabStop" && QzDOCXItemTypeCount == 143);

// Only 'A' to 'Z' are shifted by 32; every other byte, UTF-8 included, is copied unchanged.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Built on the first call under the language's one-time static initialisation. Keys are
// lower-cased, so lookup ignores case. The loop starts at 1, which keeps the empty name of
// qzdocx_UNDEFINED out of the map. The map is allocated and never freed, so it stays valid even
// during static destruction.
const std::unordered_map<std::string, TQzDOCXItemType>& ItemIndex() {
    static const auto* index = [] {
        auto* m = new std::unordered_map<std::string, TQzDOCXItemType>();  // lives for the process
        for (int i = 1; i < QzDOCXItemTypeCount; ++i)
            m->emplace(LowerAscii(kItemNames[static_cast<std::size_t>(i)]), static_cast<TQzDOCXItemType>(i));
        return m;
    }();
    return *index;
}

}  // namespace

#define QZ_WML_CT(x) "application/vnd.openxmlformats-officedocument.wordprocessingml." x
#define QZ_REL(x) "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" x
// Entries follow TQzDOCXPropType order, main document to settings, so indexing with a part's enum
// value finds its file name, content type and relationship.
const std::array<TQzDOCXPart, 11> QzDOCXParts = {{
    {"document.xml", QZ_WML_CT("document.main+xml"), QZ_REL("officeDocument")},
    {"stylesWithEffects.xml", "application/vnd.ms-word.stylesWithEffects+xml",
     "http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects"},
    {"styles.xml", QZ_WML_CT("styles+xml"), QZ_REL("styles")},
    {"footer_%s_%d.xml", QZ_WML_CT("footer+xml"), QZ_REL("footer")},
    {"header_%s_%d.xml", QZ_WML_CT("header+xml"), QZ_REL("header")},
    {"footnotes.xml", QZ_WML_CT("footnotes+xml"), QZ_REL("footnotes")},
    {"fonttable.xml", QZ_WML_CT("fontTable+xml"), QZ_REL("fontTable")},
    {"numbering.xml", QZ_WML_CT("numbering+xml"), QZ_REL("numbering")},
    {"docProp/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"},
    {"docProp/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml",
     QZ_REL("extended-properties")},
    {"settings.xml", QZ_WML_CT("settings+xml"), QZ_REL("settings")},
}};
#undef QZ_WML_CT
#undef QZ_REL

// A value outside the table gives an empty view instead of reading past the array.
std::string_view QzDOCXItemName(TQzDOCXItemType t) {
    return t < QzDOCXItemTypeCount ? kItemNames[t] : std::string_view{};
}

TQzDOCXItemType QzDOCXItemOfName(std::string_view localName) {
    // No known name is longer than 21 characters, so the 32 cap only skips the lowercase copy for
    // oversized input.
    if (localName.empty() || localName.size() > 32) return qzdocx_UNDEFINED;
    const auto& index = ItemIndex();
    const auto it = index.find(LowerAscii(localName));
    return it == index.end() ? qzdocx_UNDEFINED : it->second;
}

// Several modes share one name: 7, 15 and 16 all give "custom", and 19 and 24 give "bullet". Mode
// 1 and any unlisted mode give "decimal". Reading a name back yields one mode per name, e.g.
// "custom" yields 7.
const char* QzDOCXNumFmtOfMode(int mode) {
    switch (mode) {
        case 2: return "upperRoman";
        case 3: return "lowerRoman";
        case 4: return "upperLetter";
        case 5: return "lowerLetter";
        case 6: return "ordinal";
        case 7: case 15: case 16: return "custom";
        case 8: return "ordinalText";
        case 19: case 24: return "bullet";
        case 23: return "decimalZero";
        default: return "decimal";
    }
}

// One inch is 914400 EMU and 1440 twips, so a twip is 635 EMU. Adding 457200, half the divisor,
// rounds half away from zero, and negatives are rounded as their mirror. For example, 317 EMU
// gives 0 and 318 gives 1. Clamping to ±1e15 first keeps emu*1440 inside int64.
int QzEmuToTwips(std::int64_t emu) {
    emu = std::clamp<std::int64_t>(emu, -1'000'000'000'000'000, 1'000'000'000'000'000);
    const std::int64_t tw = emu >= 0 ? (emu * 1440 + 457200) / 914400 : -((-emu * 1440 + 457200) / 914400);
    // The lower bound is -2147483647, not INT_MIN, so the result's negation also fits in an int.
    return static_cast<int>(std::clamp<std::int64_t>(tw, -2147483647, 2147483647));
}

// Clamping before the multiply keeps the product under about 1.37e12, well inside int64; for
// example, 1440 twips gives 914400 EMU.
std::int64_t QzTwipsToEmu(std::int64_t twips) { return std::clamp<std::int64_t>(twips, -2147483647, 2147483647) * 635; }

}  // namespace lumvex
