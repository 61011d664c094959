// What the DOCX reader and writer share: namespaces, element names, value tables, package part types.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumvex {

// The nine namespaces the reader tells apart, with the prefix assumed before a declaration.
struct TQzDOCXNamespace {
    const char* Uri;
    const char* DefaultPrefix;  // "" when none is assumed
};
inline constexpr int QzDOCXNamespaceCount = 9;
inline constexpr std::array<TQzDOCXNamespace, QzDOCXNamespaceCount> QzDOCXNamespaces{{
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r:"},      // 0 relationships
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w:"},             // 1 WordprocessingML
    {"urn:schemas-microsoft-com:vml", "v:"},                                            // 2 VML
    {"urn:schemas-microsoft-com:office:office", ""},                                    // 3 Office VML extensions
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp:"},  // 4 drawing placement
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a:"},                    // 5 DrawingML
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic:"},               // 6 pictures
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", ""},                // 7 markup compatibility
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", ""},          // 8 shapes
}};
inline constexpr int QzNsRel = 0, QzNsW = 1, QzNsV = 2, QzNsO = 3, QzNsWP = 4, QzNsA = 5, QzNsPic = 6, QzNsMC = 7,
                     QzNsWPS = 8, QzNsNone = 9;

// TQzDOCXItemType: WordprocessingML local names; 0 is qzdocx_UNDEFINED.
enum TQzDOCXItemType : std::uint8_t {
    qzdocx_UNDEFINED, qzdocx_document, qzdocx_pgMar, qzdocx_p, qzdocx_t, qzdocx_r, qzdocx_i, qzdocx_b, qzdocx_u,
    qzdocx_vertAlign, qzdocx_strike, qzdocx_dstrike, qzdocx_vanish, qzdocx_smallCaps, qzdocx_Caps, qzdocx_highlight,
    qzdocx_bidi, qzdocx_pageBreakBefore, qzdocx_pBdr, qzdocx_shd, qzdocx_contextualSpacing, qzdocx_top, qzdocx_left,
    qzdocx_right, qzdocx_between, qzdocx_bottom, qzdocx_insideH, qzdocx_insideV, qzdocx_rPrDefault, qzdocx_pPrDefault,
    qzdocx_spacing, qzdocx_ind, qzdocx_pPr, qzdocx_rPr, qzdocx_jc, qzdocx_textAlignment, qzdocx_lastRenderedPageBreak,
    qzdocx_style, qzdocx_styles, qzdocx_name, qzdocx_br, qzdocx_cr, qzdocx_dayLong, qzdocx_dayShort,
    qzdocx_noBreakHyphen, qzdocx_softHyphen, qzdocx_sym, qzdocx_rFonts, qzdocx_sz, qzdocx_w, qzdocx_szCs, qzdocx_lang,
    qzdocx_bCs, qzdocx_noProof, qzdocx_shadow, qzdocx_rStyle, qzdocx_color, qzdocx_basedOn, qzdocx_keepNext,
    qzdocx_keepLines, qzdocx_qFormat, qzdocx_next, qzdocx_pStyle, qzdocx_nfStyle, qzdocx_sdtPr, qzdocx_alias,
    qzdocx_font, qzdocx_charset, qzdocx_embedBold, qzdocx_embedRegular, qzdocx_embedBoldItalic, qzdocx_altName,
    qzdocx_numbering, qzdocx_num, qzdocx_numPr, qzdocx_numId, qzdocx_ilvl, qzdocx_abstractNum, qzdocx_abstractNumId,
    qzdocx_nsid, qzdocx_multiLevelType, qzdocx_lvl, qzdocx_numFmt, qzdocx_lvlOverride, qzdocx_start, qzdocx_end,
    qzdocx_isLgl, qzdocx_lvlText, qzdocx_lvlJc, qzdocx_tabs, qzdocx_tab, qzdocx_outlineLvl, qzdocx_tbl, qzdocx_tblPr,
    qzdocx_tblPrEx, qzdocx_tblCellMar, qzdocx_tblBorders, qzdocx_tblInd, qzdocx_tblW, qzdocx_tr, qzdocx_trPr,
    qzdocx_trHeight, qzdocx_tc, qzdocx_tcPr, qzdocx_tcMar, qzdocx_tcW, qzdocx_tblGrid, qzdocx_gridCol, qzdocx_gridSpan,
    qzdocx_vMerge, qzdocx_hMerge, qzdocx_tblStylePr, qzdocx_tcBorders, qzdocx_drawing, qzdocx_txbxContent, qzdocx_body,
    qzdocx_sectPr, qzdocx_pgSz, qzdocx_type, qzdocx_cols, qzdocx_headerReference, qzdocx_footerReference,
    qzdocx_footnoteReference, qzdocx_footnoteRef, qzdocx_smartTag, qzdocx_customXml, qzdocx_customXmlPr, qzdocx_attr,
    qzdocx_ftr, qzdocx_hdr, qzdocx_footnote, qzdocx_endnote, qzdocx_endnotes, qzdocx_fldSimple, qzdocx_bookmarkStart,
    qzdocx_bookmarkEnd, qzdocx_titlePg, qzdocx_fldChar, qzdocx_instrText, qzdocx_pict, qzdocx_docDefaults,
    qzdocx_trackRevisions, qzdocx_defaultTabStop,
};
inline constexpr int QzDOCXItemTypeCount = qzdocx_defaultTabStop + 1;  // 143 with qzdocx_UNDEFINED

// The local name of an item type ("" for qzdocx_UNDEFINED); capitals are written "caps".
std::string_view QzDOCXItemName(TQzDOCXItemType t);
// The item type of a WordprocessingML local name, compared without regard to case; 0 when unknown.
TQzDOCXItemType QzDOCXItemOfName(std::string_view localName);

// Underline kinds: index = UnderlineMode; the first match wins when reading.
inline constexpr std::array<const char*, 20> QzDOCXUnderlines = {
    "single", "single", "dotted", "dash", "dotDash", "dotDotDash", "double", "wavyHeavy", "dashLong", "thick",
    "dottedHeavy", "dashedHeavy", "dashDotHeavy", "dashDotDotHeavy", "dashLongHeavy", "wavyDouble", "words", "wave",
    "wave", "none"};
// Border line kinds: index = border type code; the first match wins when reading.
inline constexpr std::array<const char*, 29> QzDOCXBorders = {
    "single", "none", "double", "single", "double", "dotted", "dashed", "single", "inset", "dashSmallGap",
    "dotDash", "dotDotDash", "outset", "triple", "thickThinSmallGap", "thinThickSmallGap", "thinThickThinSmallGap",
    "thinThickMediumGap", "thickThinMediumGap", "thinThickThinMediumGap", "thickThinLargeGap", "thinThickLargeGap",
    "thinThickThinLargeGap", "wave", "doubleWave", "dashDotStroked", "threeDEmboss", "threeDEngrave", "dotted"};
// Header and footer kinds: index = TQzPagePropertyRange.
inline constexpr std::array<const char*, 12> QzDOCXHeaderTypes = {
    "default", "odd", "even", "first", "onLastPage", "notOnFirstAndLastPages", "notOnLastPage", "named", "ignored",
    "notOnFirstPage", "onGivenPageNr", "temporary"};
// Section break kinds ("w:type").
inline constexpr std::array<const char*, 5> QzDOCXBreakTypes = {"nextPage", "continuous", "evenPage", "nextColumn",
                                                                 "oddPage"};
// Tab stop kinds (TTabKind order) and leaders (TTabFill order).
inline constexpr std::array<const char*, 5> QzDOCXTabKinds = {"left", "right", "center", "decimal", "bar"};
inline constexpr std::array<const char*, 6> QzDOCXTabLeaders = {"none", "dot", "middleDot", "hyphen", "underscore",
                                                                  "heavy"};

// Shading patterns and their QzAT_ShadingType values.
struct TQzDOCXShading {
    const char* Name;
    int Type;
};
inline constexpr std::array<TQzDOCXShading, 9> QzDOCXShadings = {{
    {"clear", 1}, {"solid", 0}, {"nil", 2}, {"diagStripe", 3}, {"horzCross", 4}, {"diagCross", 5},
    {"horzStripe", 13}, {"vertStripe", 14}, {"reverseDiagStripe", 9}}};

// Number formats read ("w:numFmt") and the numbering mode they give.
struct TQzDOCXNumFmt {
    const char* Name;
    int Mode;
};
inline constexpr std::array<TQzDOCXNumFmt, 10> QzDOCXNumFmtsRead = {{
    {"decimal", 1}, {"upperRoman", 2}, {"lowerRoman", 3}, {"upperLetter", 4}, {"lowerLetter", 5}, {"ordinal", 6},
    {"custom", 7}, {"ordinalText", 8}, {"bullet", 24}, {"decimalZero", 23}}};  // "01": what the writer writes for 23
inline constexpr int QzDOCXNumModeOther = 23;  // any other format
// The format written for a numbering mode.
const char* QzDOCXNumFmtOfMode(int mode);

// Package parts the writer stores (TQzDOCXPropType) with their content and relationship types.
enum TQzDOCXPropType : int {
    qzdocxMainDocument, qzdocxStylesWithEffects, qzdocxStyles, qzdocxFooter, qzdocxHeader, qzdocxFootnotes,
    qzdocxFontTable, qzdocxNumbering, qzdocxCoreProperties, qzdocxExtendedProperties, qzdocxSettings,
};
struct TQzDOCXPart {
    const char* FileName;  // a printf pattern for headers and footers (range name, block id)
    const char* ContentType;
    const char* RelationshipType;
};
extern const std::array<TQzDOCXPart, 11> QzDOCXParts;
inline constexpr const char* QzDOCXImageRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* QzDOCXHyperlinkRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr const char* QzDOCXEndnotesRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";

// Document variables and the property elements that hold them.
struct TQzDOCXProperty {
    const char* Variable;
    const char* Element;
};
inline constexpr std::array<TQzDOCXProperty, 10> QzDOCXProperties = {{
    {"title", "dc:title"}, {"author", "dc:creator"}, {"subject", "dc:subject"}, {"category", "cp:category"},
    {"keywords", "cp:keywords"}, {"contentStatus", "cp:contentStatus"}, {"doccomm", "dc:description"},
    {"lastModifiedBy", "cp:lastModifiedBy"}, {"HyperlinkBase", "HyperlinkBase"}, {"Company", "Company"}}};

// Report band keywords (first word of a field instruction) and the markers around report data.
inline constexpr const char* QzDOCXObjectMarker = "\\* ZORVANE";
inline constexpr const char* QzDOCXReportMarker = "\\* QZREPORT";

// EMU (914400 an inch) to twips, rounded; and back. Both clamp to 32 bits.
int QzEmuToTwips(std::int64_t emu);
std::int64_t QzTwipsToEmu(std::int64_t twips);

}  // namespace lumvex
