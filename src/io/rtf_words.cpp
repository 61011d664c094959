// The RTF control-word table as constant data, with a first-byte index built at compile time.
#include "io/rtf_words.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace lumvex {
namespace {

// Registration order. The standard RTF words set the property of the same name in RTF;
// the qz words carry the document-model properties that plain RTF lacks. Rows without a
// comment do what their name says.
constexpr TQzRTFTagParams kTags[] = {
    // Symbols: the action id is the character.
    // 9: tab character
    {"tab", 0, false, 9, rtaSymbol},
    {"qztab", 0, false, 9, rtaSymbol},
    // 10: line feed (code 10): line break inside the paragraph
    {"\n", 0, false, 10, rtaSymbol},
    {"\r", 0, false, 10, rtaSymbol},
    {"line", 0, false, 10, rtaSymbol},
    // 34: double quote
    {"ldblquote", 0, false, 34, rtaSymbol},
    {"rdblquote", 0, false, 34, rtaSymbol},
    // 39: apostrophe
    {"lquote", 0, false, 39, rtaSymbol},
    {"rquote", 0, false, 39, rtaSymbol},
    // 92: backslash
    {"\\", 0, false, 92, rtaSymbol},
    // 123: "{"
    {"{", 0, false, 123, rtaSymbol},
    // 125: "}"
    {"}", 0, false, 125, rtaSymbol},
    // 160: no-break space U+00A0
    {"~", 0, false, 160, rtaSymbol},
    {"_", 0, false, 160, rtaSymbol},
    {"enspace", 0, false, 160, rtaSymbol},
    {"emspace", 0, false, 160, rtaSymbol},
    // Destinations: the action id is the destination.
    // 2: skipped (rdsSkip)
    {"printim", 0, false, 2, rtaDestination},
    {"rxe", 0, false, 2, rtaDestination},
    {"tc", 0, false, 2, rtaDestination},
    {"buptim", 0, false, 2, rtaDestination},
    {"creatim", 0, false, 2, rtaDestination},
    {"private1", 0, false, 2, rtaDestination},
    {"revtim", 0, false, 2, rtaDestination},
    {"ftncn", 0, false, 2, rtaDestination},
    {"ftnsep", 0, false, 2, rtaDestination},
    {"ftnsepc", 0, false, 2, rtaDestination},
    // Word's own destinations, skipped even when a damaged file lost their "\*" (their payload is no text)
    {"themedata", 0, false, 2, rtaDestination},
    {"colorschememapping", 0, false, 2, rtaDestination},
    {"datastore", 0, false, 2, rtaDestination},
    {"latentstyles", 0, false, 2, rtaDestination},
    {"lsdlockedexcept", 0, false, 2, rtaDestination},
    {"panose", 0, false, 2, rtaDestination},
    {"falt", 0, false, 2, rtaDestination},
    {"fontemb", 0, false, 2, rtaDestination},
    {"fontfile", 0, false, 2, rtaDestination},
    {"xmlnstbl", 0, false, 2, rtaDestination},
    {"rsidtbl", 0, false, 2, rtaDestination},
    {"mmathpr", 0, false, 2, rtaDestination},
    {"wgrffmtfilter", 0, false, 2, rtaDestination},
    {"pgdsctbl", 0, false, 2, rtaDestination},
    {"filetbl", 0, false, 2, rtaDestination},
    {"revtbl", 0, false, 2, rtaDestination},
    {"protusertbl", 0, false, 2, rtaDestination},
    {"passwordhash", 0, false, 2, rtaDestination},
    {"fchars", 0, false, 2, rtaDestination},
    {"lchars", 0, false, 2, rtaDestination},
    {"defchp", 0, false, 2, rtaDestination},
    {"defpap", 0, false, 2, rtaDestination},
    {"listpicture", 0, false, 2, rtaDestination},
    {"docvar", 0, false, 2, rtaDestination},
    // 3: picture (rdsPicture)
    {"pict", 0, false, 3, rtaDestination},
    {"nonshppict", 0, false, 4, rtaDestination},
    // 5: picture in the maker's own image format (rdsPicture); skipped with loIgnoreZorvaneObjects
    {"zorvane", 0, false, 5, rtaDestination},
    {"shppict", 0, false, 6, rtaDestination},
    {"picprop", 0, false, 7, rtaDestination},
    {"blipuid", 0, false, 8, rtaDestination},
    // 9: field (rdsField); value 2 (formfield) inside a field marks a form field
    {"field", 1, true, 9, rtaDestination},
    {"formfield", 2, true, 9, rtaDestination},
    // 11: field instruction into the field builder (rdsFieldStringBuilder), only inside a field
    {"fldinst", 0, false, 11, rtaDestination},
    {"qzfldinst", 0, false, 11, rtaDestination},
    {"qzfldparam", 0, false, 12, rtaDestination},
    {"qzparname", 0, false, 13, rtaDestination},
    {"qztable", 0, false, 14, rtaDestination},
    {"qzcellname", 0, false, 15, rtaDestination},
    {"qzcellcom", 0, false, 16, rtaDestination},
    // 17: field result: text of the field; PAGE-like fields are completed here
    {"fldrslt", 0, false, 17, rtaDestination},
    // 18: font table (rdsFontTbl)
    {"fonttbl", 0, false, 18, rtaDestination},
    // 19: colour table (rdsColorTable)
    {"colortbl", 0, false, 19, rtaDestination},
    {"nesttableprops", 0, false, 20, rtaDestination},
    // 21: information item; value 0-10 selects the names Title, Subject, Author, Keywords,
    //   Operator, DocComm, Generator, Manager, Company, Category, HLinkBase (rdsInfoItem); other
    //   values take the name from the collected text
    {"title", 0, true, 21, rtaDestination},
    {"subject", 1, true, 21, rtaDestination},
    {"author", 2, true, 21, rtaDestination},
    {"keywords", 3, true, 21, rtaDestination},
    {"operator", 4, true, 21, rtaDestination},
    {"doccomm", 5, true, 21, rtaDestination},
    {"comment", 5, true, 21, rtaDestination},
    {"manager", 7, true, 21, rtaDestination},
    {"company", 8, true, 21, rtaDestination},
    {"category", 9, true, 21, rtaDestination},
    {"hlinkbase", 10, true, 21, rtaDestination},
    {"staticval", 1000, true, 21, rtaDestination},
    {"info", 0, true, 22, rtaDestination},
    {"userprops", 1, true, 22, rtaDestination},
    {"propname", 0, false, 23, rtaDestination},
    {"qzbininfo", 0, false, 24, rtaDestination},
    {"qzbinname", 0, false, 25, rtaDestination},
    {"qzbindata", 0, false, 26, rtaDestination},
    // 27: footnote (rdsFootnote; the extended reader reads it into a footnote block)
    {"footnote", 0, false, 27, rtaDestination},
    // 30: bookmark start (rdsBookmark); skipped with "-nobookmarks,"
    {"bkmkstart", 0, false, 30, rtaDestination},
    // 31: bookmark end; skipped with "-nobookmarks,"
    {"bkmkend", 0, false, 31, rtaDestination},
    // 32: header; value = range (0 all pages, 1 odd, 2 even, 3 first page)
    {"header", 0, true, 32, rtaDestination},
    {"headerf", 3, true, 32, rtaDestination},
    {"headerl", 2, true, 32, rtaDestination},
    {"headerr", 1, true, 32, rtaDestination},
    {"qzheader", 0, false, 32, rtaDestination},
    // 33: footer; value = range as for headers
    {"footer", 0, true, 33, rtaDestination},
    {"footerf", 3, true, 33, rtaDestination},
    {"footerl", 2, true, 33, rtaDestination},
    {"footerr", 1, true, 33, rtaDestination},
    {"qzfooter", 0, false, 33, rtaDestination},
    {"qzelementname", 0, false, 34, rtaDestination},
    // 35: style sheet (rdsStyleSheet); skipped with "-nostyles," or loIgnoreStylesheet
    {"stylesheet", 0, false, 35, rtaDestination},
    // 37: list table (rdsListtable); skipped with "-nonumstyles," or loIgnoreListTable
    {"listtable", 0, false, 37, rtaDestination},
    {"list", 0, false, 38, rtaDestination},
    {"listname", 0, false, 39, rtaDestination},
    // 40: list level (rdsListLevel), at most nine per list
    {"listlevel", 0, false, 40, rtaDestination},
    // 41: list override table (rdsListOverride); skipped with loIgnoreListTable
    {"listoverridetable", 0, false, 41, rtaDestination},
    {"listoverride", 0, false, 42, rtaDestination},
    // 43: level text (rdsLevelText)
    {"leveltext", 0, false, 43, rtaDestination},
    {"liststylename", 0, false, 44, rtaDestination},
    {"levelnumbers", 0, false, 45, rtaDestination},
    // 46: number text of a list paragraph: skipped, kept as formatted text with
    //   loDontIgnoreNumberText or "-nonumstyles,"
    {"listtext", 0, false, 46, rtaDestination},
    // 47: old-style numbering definition (rdsPNDef); skipped with loIgnoreNumberDefs
    {"pn", 0, false, 47, rtaDestination},
    {"pntxta", 0, false, 48, rtaDestination},
    {"pntxtb", 0, false, 49, rtaDestination},
    // 50: old-style number text: skipped, read as text with loDontIgnoreNumberText or
    //   "-nonumstyles,"
    {"pntext", 0, false, 50, rtaDestination},
    {"qzmergepar", 0, false, 52, rtaDestination},
    // 54: paragraph background image file name (rdsParPic); value = image mode bits
    {"qzbackbmp", 0, false, 54, rtaDestination},
    {"objdata", 0, false, 55, rtaDestination},
    {"objclass", 0, false, 56, rtaDestination},
    {"objname", 0, false, 57, rtaDestination},
    {"objtime", 0, false, 58, rtaDestination},
    {"shpinst", 0, false, 60, rtaDestination},
    {"shprslt", 0, false, 61, rtaDestination},
    // 62: shape text (rdsShpText); a text box in the extended reader
    {"shptxt", 0, false, 62, rtaDestination},
    {"sn", 63, true, 63, rtaDestination},
    {"sv", 64, true, 64, rtaDestination},
    {"sp", 65, true, 65, rtaDestination},
    {"do", 0, false, 66, rtaDestination},
    {"qzfldfrm", 0, false, 67, rtaDestination},
    {"generator", 0, false, 70, rtaDestination},
    {"ffname", 0, false, 71, rtaDestination},
    {"ffdeftext", 0, false, 72, rtaDestination},
    {"ffformat", 0, false, 73, rtaDestination},
    {"nonesttables", 0, false, 74, rtaDestination},
    {"qzpicname", 0, false, 75, rtaDestination},
    {"qzpicsource", 0, false, 76, rtaDestination},
    {"qzmergevar", 0, false, 77, rtaDestination},
    {"qzextradata", 0, false, 78, rtaDestination},
    {"qzobjdata", 0, false, 79, rtaDestination},
    {"qzparpic", 0, false, 80, rtaDestination},
    {"pnseclvl", 0, false, 533, rtaDestination},
    // Actions.
    // 1: binary data of N bytes: into the picture data inside a picture, else skipped
    {"bin", 0, false, 1, rtaAction},
    {"red", 0, false, 2, rtaAction},
    {"green", 0, false, 3, rtaAction},
    {"blue", 0, false, 4, rtaAction},
    // 5: character attributes reset to the default font and size; deleted-text mode off; inside
    //   the font or colour table the destination becomes normal text
    {"plain", 0, false, 5, rtaAction},
    // 6: bold on (value not 0) or off
    {"b", 1, false, 6, rtaAction},
    // 7: italic on or off
    {"i", 1, false, 7, rtaAction},
    // 8: underline on (underline mode automatic) or off (underline colour cleared)
    {"ul", 1, false, 8, rtaAction},
    {"ulnone", 0, true, 8, rtaAction},
    // 9: underline mode QzAT_UnderlineMode = value (6 is double)
    {"uld", 2, true, 9, rtaAction},
    {"uldash", 3, true, 9, rtaAction},
    {"uldashd", 4, true, 9, rtaAction},
    {"uldashdd", 5, true, 9, rtaAction},
    {"uldb", 6, true, 9, rtaAction},
    {"ulhwave", 7, true, 9, rtaAction},
    {"ulldash", 8, true, 9, rtaAction},
    {"ulth", 9, true, 9, rtaAction},
    {"ulthd", 10, true, 9, rtaAction},
    {"ulthdash", 11, true, 9, rtaAction},
    {"ulthdashd", 12, true, 9, rtaAction},
    {"ulthdashdd", 13, true, 9, rtaAction},
    {"ulthldash", 14, true, 9, rtaAction},
    {"ululdbwave", 15, true, 9, rtaAction},
    {"ulw", 16, true, 9, rtaAction},
    {"ulwave", 17, true, 9, rtaAction},
    {"ulcurly", 18, true, 9, rtaAction},
    {"ulc", 0, false, 10, rtaAction},
    // 11: font: in the font table the entry number, else the font N
    {"f", 0, false, 11, rtaAction},
    {"fcharset", 0, false, 12, rtaAction},
    // 13: font size in half points (value / 2 points); ignored for values of 2000 and more, with
    //   loIgnoreFontSize or "-ignorefontsize,"
    {"fs", 100, false, 13, rtaAction},
    // 14: text colour
    {"cf", 0, false, 14, rtaAction},
    // 15: background (highlight) colour
    {"cb", 0, false, 15, rtaAction},
    {"highlight", 0, false, 15, rtaAction},
    // 16: protected character style on or off
    {"shad", 1, false, 16, rtaAction},
    {"qzprot", 1, false, 17, rtaAction},
    // 18: hidden character style on or off
    {"v", 1, false, 18, rtaAction},
    {"nosupersub", 1, false, 19, rtaAction},
    // 20: superscript on (subscript off)
    {"super", 1, false, 20, rtaAction},
    {"sub", 1, false, 21, rtaAction},
    // 22: raised by N half points: QzAT_CharLevel = N
    {"up", 6, false, 22, rtaAction},
    // 23: lowered by N half points: QzAT_CharLevel = N + 32768
    {"dn", 6, false, 23, rtaAction},
    // 24: strike-out on (double strike-out off)
    {"strike", 1, false, 24, rtaAction},
    {"striked", 1, false, 25, rtaAction},
    // 26: paragraph properties of the group reset
    {"pard", 0, true, 26, rtaAction},
    // 27: QzAT_IndentLeft = value (twips)
    {"li", 0, false, 27, rtaAction},
    {"lin", 0, false, 27, rtaAction},
    {"ri", 0, false, 28, rtaAction},
    {"rin", 0, false, 28, rtaAction},
    {"fi", 0, false, 29, rtaAction},
    {"fin", 0, false, 29, rtaAction},
    // 30: QzAT_Alignment = value (0 left, 1 centre, 2 right, 3 justified)
    {"qc", 1, true, 30, rtaAction},
    {"ql", 0, true, 30, rtaAction},
    {"qr", 2, true, 30, rtaAction},
    {"qj", 3, true, 30, rtaAction},
    // 31: QzAT_VertAlignment = value (0 top, 1 centre, 2 bottom, 3 justified), for cells the
    //   cell's
    {"vertalt", 0, true, 31, rtaAction},
    {"vertalc", 1, true, 31, rtaAction},
    {"vertalb", 2, true, 31, rtaAction},
    {"vertalj", 3, true, 31, rtaAction},
    {"clvertalt", 0, true, 31, rtaAction},
    {"clvertalc", 1, true, 31, rtaAction},
    {"clvertalb", 2, true, 31, rtaAction},
    {"clvertalj", 3, true, 31, rtaAction},
    {"sb", 0, false, 32, rtaAction},
    // 33: line spacing: after slmult 1, QzAT_LineHeight = value × 100 / 240 (percent) and
    //   QzAT_SpaceBetween removed; otherwise QzAT_SpaceBetween = value (twips; 1000 means 0) and
    //   QzAT_LineHeight removed
    {"sl", 0, false, 33, rtaAction},
    {"slmult", 0, false, 34, rtaAction},
    {"sa", 0, false, 35, rtaAction},
    {"keep", 1, true, 36, rtaAction},
    // 37: keep with next (QzAT_ParKeepN); ignored with "-ignorekeepn,"
    {"keepn", 0, true, 37, rtaAction},
    {"qzkeepn", 1, true, 37, rtaAction},
    // 38: QzAT_ParProtected = value (2 protected, 3 merge start, 4 merge end)
    {"qzparprot", 2, true, 38, rtaAction},
    {"qzmergestart", 3, true, 38, rtaAction},
    {"qzmergeend", 4, true, 38, rtaAction},
    {"tqr", 1, true, 39, rtaAction},
    {"tqc", 2, true, 39, rtaAction},
    {"tqdec", 3, true, 39, rtaAction},
    {"tldot", 1, true, 40, rtaAction},
    {"tlmdot", 2, true, 40, rtaAction},
    {"tlhyph", 3, true, 40, rtaAction},
    {"tlul", 4, true, 40, rtaAction},
    {"tlth", 5, true, 40, rtaAction},
    {"tleq", 6, true, 40, rtaAction},
    {"tlarrow", 7, true, 40, rtaAction},
    {"tbxcolor", 0, false, 41, rtaAction},
    // 42: adds a tab at the position with the pending kind, fill and colour
    {"tx", 0, false, 42, rtaAction},
    {"tb", 0, false, 43, rtaAction},
    // 44: inserts a "UNICODEC" text object whose parameter is 8211 (en dash), 8212 (em dash) or
    //   8226 (bullet)
    {"endash", 1, true, 44, rtaAction},
    {"emdash", 2, true, 44, rtaAction},
    {"bullet", 3, true, 44, rtaAction},
    {"chftn", 0, false, 45, rtaAction},
    // 46: paragraph shading QzAT_ShadingValue = value / 100 (values 1-99 give 1)
    {"shading", 0, false, 46, rtaAction},
    {"cbpat", 0, false, 47, rtaAction},
    {"cfpat", 0, false, 48, rtaAction},
    {"bgbnil", -1, true, 49, rtaAction},
    {"bgbdiag", 3, true, 49, rtaAction},
    {"bgcross", 4, true, 49, rtaAction},
    {"bgdcross", 5, true, 49, rtaAction},
    {"bgdkbdiag", 6, true, 49, rtaAction},
    {"bgdkcross", 7, true, 49, rtaAction},
    {"bgdkdcross", 8, true, 49, rtaAction},
    {"bgdkfdiag", 9, true, 49, rtaAction},
    {"bgdkhor", 10, true, 49, rtaAction},
    {"bgdkvert", 11, true, 49, rtaAction},
    {"bgfdiag", 12, true, 49, rtaAction},
    {"bghoriz", 13, true, 49, rtaAction},
    {"bgvert", 14, true, 49, rtaAction},
    {"clshdng", 0, false, 50, rtaAction},
    {"clcbpat", 0, false, 51, rtaAction},
    {"clcfpat", 0, false, 52, rtaAction},
    {"clshdnil", -1, true, 53, rtaAction},
    {"clbgbdiag", 3, true, 53, rtaAction},
    {"clbgcross", 4, true, 53, rtaAction},
    {"clbgdcross", 5, true, 53, rtaAction},
    {"clbgdkbdiag", 6, true, 53, rtaAction},
    {"clbgdkcross", 7, true, 53, rtaAction},
    {"clbgdkdcross", 8, true, 53, rtaAction},
    {"clbgdkfdiag", 9, true, 53, rtaAction},
    {"clbgdkhor", 10, true, 53, rtaAction},
    {"clbgdkvert", 11, true, 53, rtaAction},
    {"clbgfdiag", 12, true, 53, rtaAction},
    {"clbghoriz", 13, true, 53, rtaAction},
    {"clbgvert", 14, true, 53, rtaAction},
    {"clshdngraw", 0, false, 54, rtaAction},
    {"clcbpatraw", 0, false, 55, rtaAction},
    {"clcfpatraw", 0, false, 56, rtaAction},
    {"clshdrawnil", -1, true, 57, rtaAction},
    {"rawclbgbdiag", 3, true, 57, rtaAction},
    {"rawclbgcross", 4, true, 57, rtaAction},
    {"rawclbgdcross", 5, true, 57, rtaAction},
    {"rawclbgdkbdiag", 6, true, 57, rtaAction},
    {"rawclbgdkcross", 7, true, 57, rtaAction},
    {"rawclbgdkdcross", 8, true, 57, rtaAction},
    {"rawclbgdkfdiag", 9, true, 57, rtaAction},
    {"rawclbgdkhor", 10, true, 57, rtaAction},
    {"rawclbgdkvert", 11, true, 57, rtaAction},
    {"rawclbgfdiag", 12, true, 57, rtaAction},
    {"rawclbghoriz", 13, true, 57, rtaAction},
    {"rawclbgvert", 14, true, 57, rtaAction},
    {"box", 0, false, 58, rtaAction},
    // 59: selects the paragraph border side for the following border words (0 left, 1 top, 2
    //   right, 3 bottom, 8 bar)
    {"brdrl", 0, true, 59, rtaAction},
    {"brdrt", 1, true, 59, rtaAction},
    {"brdrr", 2, true, 59, rtaAction},
    {"brdrb", 3, true, 59, rtaAction},
    {"brdrbar", 8, true, 59, rtaAction},
    {"trbrdrl", 0, true, 60, rtaAction},
    {"trbrdrt", 1, true, 60, rtaAction},
    {"trbrdrr", 2, true, 60, rtaAction},
    {"trbrdrb", 3, true, 60, rtaAction},
    {"trbrdrv", 4, true, 60, rtaAction},
    {"trbrdrh", 5, true, 60, rtaAction},
    {"clbrdrl", 0, true, 61, rtaAction},
    {"clbrdrt", 1, true, 61, rtaAction},
    {"clbrdrr", 2, true, 61, rtaAction},
    {"clbrdrb", 3, true, 61, rtaAction},
    {"cldglu", 6, true, 61, rtaAction},
    {"cldgll", 7, true, 61, rtaAction},
    {"tsbrdrl", 0, true, 62, rtaAction},
    {"tsbrdrt", 1, true, 62, rtaAction},
    {"tsbrdrr", 2, true, 62, rtaAction},
    {"tsbrdrb", 3, true, 62, rtaAction},
    {"tsbrdrv", 4, true, 62, rtaAction},
    {"tsbrdrh", 5, true, 62, rtaAction},
    {"tsbrdrdgl", 6, true, 62, rtaAction},
    {"tsbrdrdgr", 7, true, 62, rtaAction},
    // 63: border line type QzAT_BorderType of the selected side (0 single, 1 none, 2 thick, 3
    //   shadow, 4 double, 5 dotted, 6 dashed, 7 hairline, 8 inset, 9-28 further styles) and marks
    //   the side in QzAT_BorderFlags
    {"brdrs", 0, true, 63, rtaAction},
    {"brdrtbl", 1, true, 63, rtaAction},
    {"brdnil", 1, true, 63, rtaAction},
    {"brdrnone", 1, true, 63, rtaAction},
    {"brdrth", 2, true, 63, rtaAction},
    {"brdrsh", 3, true, 63, rtaAction},
    {"brdrdb", 4, true, 63, rtaAction},
    {"brdrdot", 5, true, 63, rtaAction},
    {"brdrdash", 6, true, 63, rtaAction},
    {"brdrhair", 7, true, 63, rtaAction},
    {"brdrinset", 8, true, 63, rtaAction},
    {"brdrdashsm", 9, true, 63, rtaAction},
    {"brdrdashd", 10, true, 63, rtaAction},
    {"brdrdashdd", 11, true, 63, rtaAction},
    {"brdroutset", 12, true, 63, rtaAction},
    {"brdrtriple", 13, true, 63, rtaAction},
    {"brdrtnthsg", 14, true, 63, rtaAction},
    {"brdrthtnsg", 15, true, 63, rtaAction},
    {"brdrtnthtnsg", 16, true, 63, rtaAction},
    {"brdrtnthmg", 17, true, 63, rtaAction},
    {"brdrthtnmg", 18, true, 63, rtaAction},
    {"brdrtnthtnmg", 19, true, 63, rtaAction},
    {"brdrtnthlg", 20, true, 63, rtaAction},
    {"brdrthtnlg", 21, true, 63, rtaAction},
    {"brdrtnthtnlg", 22, true, 63, rtaAction},
    {"brdrwavy", 23, true, 63, rtaAction},
    {"brdrwavydb", 24, true, 63, rtaAction},
    {"brdrdashdotstr", 25, true, 63, rtaAction},
    {"brdremboss", 26, true, 63, rtaAction},
    {"brdrengrave", 27, true, 63, rtaAction},
    {"brdrframe", 28, true, 63, rtaAction},
    {"brdrw", 0, false, 64, rtaAction},
    {"brdrcf", 0, false, 65, rtaAction},
    {"brsp", 0, false, 66, rtaAction},
    {"qzcellfrm", 0, false, 67, rtaAction},
    {"qzmaxpar", 0, false, 69, rtaAction},
    {"qzparnowwrap", 1, true, 70, rtaAction},
    {"nowwrap", 1, true, 70, rtaAction},
    {"qzformatted", 0, false, 71, rtaAction},
    {"qzparid", 0, false, 73, rtaAction},
    {"qzparhide", 1, true, 74, rtaAction},
    {"qzreadonly", 1, true, 75, rtaAction},
    {"qzparflg", 0, false, 76, rtaAction},
    {"tblstart", 0, false, 198, rtaAction},
    {"tblend", 0, false, 199, rtaAction},
    // 200: end of row
    {"row", 0, false, 200, rtaAction},
    // 201: end of cell
    {"cell", 0, false, 201, rtaAction},
    // 202: in table
    {"intbl", 0, false, 202, rtaAction},
    {"nestrow", 0, false, 203, rtaAction},
    {"nestcell", 0, false, 204, rtaAction},
    // 205: table nesting depth
    {"itap", 0, false, 205, rtaAction},
    // 206: row definition start (row properties reset)
    {"trowd", 0, false, 206, rtaAction},
    {"tcelld", 0, false, 207, rtaAction},
    {"irow", 0, false, 208, rtaAction},
    {"irowband", 0, false, 209, rtaAction},
    {"lastrow", 0, false, 210, rtaAction},
    {"trleft", 0, false, 211, rtaAction},
    // 212: cell right border position (adds a cell)
    {"cellx", 0, false, 212, rtaAction},
    {"clmgf", 0, false, 213, rtaAction},
    {"clmrg", 0, false, 214, rtaAction},
    {"clvmgf", 0, false, 215, rtaAction},
    {"clvmrg", 0, false, 216, rtaAction},
    {"trftswidth", 0, false, 217, rtaAction},
    {"trwwidth", 0, false, 218, rtaAction},
    {"trgaph", 0, false, 219, rtaAction},
    {"tbllkborder", 4, true, 220, rtaAction},
    {"tbllkshading", 8, true, 220, rtaAction},
    {"tbllkfont", 16, true, 220, rtaAction},
    {"tbllkcolor", 32, true, 220, rtaAction},
    {"tbllkbestfit", 64, true, 220, rtaAction},
    {"tbllkhdrrows", 128, true, 220, rtaAction},
    {"tbllklastrow", 256, true, 220, rtaAction},
    {"tbllkhdrcols", 512, true, 220, rtaAction},
    {"tbllklastcol", 1024, true, 220, rtaAction},
    {"trautofit", 0, false, 221, rtaAction},
    // 222: row flags: header row 1, footer row 2, keep 4, keep with next 8, right-to-left 32,
    //   hidden 2048 (ltrrow clears right-to-left)
    {"trhdr", 1, true, 222, rtaAction},
    {"trhidden", 2048, true, 222, rtaAction},
    {"trfooter", 2, true, 222, rtaAction},
    {"trkeep", 4, true, 222, rtaAction},
    {"trkeepfollow", 8, true, 222, rtaAction},
    {"taprtl", 32, true, 222, rtaAction},
    {"rtlrow", 32, true, 222, rtaAction},
    {"ltrrow", 1000, true, 222, rtaAction},
    {"trql", 0, true, 223, rtaAction},
    {"trqc", 1, true, 223, rtaAction},
    {"trqr", 2, true, 223, rtaAction},
    {"trrh", 0, false, 224, rtaAction},
    {"trpaddl", 0, false, 225, rtaAction},
    {"trpaddt", 0, false, 226, rtaAction},
    {"trpaddr", 0, false, 227, rtaAction},
    {"trpaddb", 0, false, 228, rtaAction},
    {"trpaddfl", 0, false, 229, rtaAction},
    {"trpaddft", 0, false, 230, rtaAction},
    {"trpaddfr", 0, false, 231, rtaAction},
    {"trpaddfb", 0, false, 232, rtaAction},
    {"trspdl", 0, false, 233, rtaAction},
    {"trspdt", 0, false, 234, rtaAction},
    {"trspdr", 0, false, 235, rtaAction},
    {"trspdb", 0, false, 236, rtaAction},
    {"trspdfl", 0, false, 237, rtaAction},
    {"trspdft", 0, false, 238, rtaAction},
    {"trspdfr", 0, false, 239, rtaAction},
    {"trspdfb", 0, false, 240, rtaAction},
    {"clpadl", 0, false, 241, rtaAction},
    {"clpadt", 0, false, 242, rtaAction},
    {"clpadr", 0, false, 243, rtaAction},
    {"clpadb", 0, false, 244, rtaAction},
    {"clpadfl", 0, false, 245, rtaAction},
    {"clpadft", 0, false, 246, rtaAction},
    {"clpadfr", 0, false, 247, rtaAction},
    {"clpadfb", 0, false, 248, rtaAction},
    {"clwwidth", 0, false, 250, rtaAction},
    {"clftswidth", 0, false, 251, rtaAction},
    // 252: picture type (2 bitmap, 3 EMF, 4 PNG, 5 JPEG, 6 Mac PICT)
    {"emfblip", 3, true, 252, rtaAction},
    {"bmpblip", 2, true, 252, rtaAction},
    {"wbmpfile", 2, true, 252, rtaAction},
    {"pngblip", 4, true, 252, rtaAction},
    {"jpegblip", 5, true, 252, rtaAction},
    {"macpict", 6, true, 252, rtaAction},
    {"pmmetafile", 0, false, 253, rtaAction},
    {"wmetafile", 1, false, 254, rtaAction},
    {"picbmp", 0, false, 255, rtaAction},
    {"dibitmap", 0, false, 256, rtaAction},
    {"wbitmap", 0, false, 257, rtaAction},
    {"wbmbitspixel", 0, false, 258, rtaAction},
    {"picbpp", 0, false, 258, rtaAction},
    {"wbmplanes", 1, false, 259, rtaAction},
    {"wbmwidthbytes", 0, false, 260, rtaAction},
    {"picw", 0, false, 261, rtaAction},
    {"pich", 0, false, 262, rtaAction},
    // 263: desired picture width (twips)
    {"picwgoal", 0, false, 263, rtaAction},
    {"qzobjw", 0, false, 263, rtaAction},
    {"pichgoal", 0, false, 264, rtaAction},
    {"qzobjh", 0, false, 264, rtaAction},
    {"picscalex", 100, false, 265, rtaAction},
    {"picscaley", 100, false, 266, rtaAction},
    {"picscaled", 0, false, 267, rtaAction},
    {"defshp", 0, false, 268, rtaAction},
    {"piccropl", 0, false, 269, rtaAction},
    {"piccropr", 0, false, 270, rtaAction},
    {"piccropt", 0, false, 271, rtaAction},
    {"piccropb", 0, false, 272, rtaAction},
    {"bliptag", 0, false, 273, rtaAction},
    {"qzobjtag", 0, false, 273, rtaAction},
    {"blipupi", 0, false, 274, rtaAction},
    {"ppar", 1, true, 275, rtaAction},
    {"ppag", 2, true, 275, rtaAction},
    {"relx", 0, false, 276, rtaAction},
    {"rely", 0, false, 277, rtaAction},
    {"picwrap", 0, false, 278, rtaAction},
    {"qzomode", 0, false, 279, rtaAction},
    {"qzoframe", 0, false, 280, rtaAction},
    {"qzfopen", 0, false, 281, rtaAction},
    {"qzfclose", 0, false, 282, rtaAction},
    {"qziparam", 0, false, 283, rtaAction},
    {"shpleft", 0, false, 284, rtaAction},
    {"shptop", 0, false, 285, rtaAction},
    {"shpright", 0, false, 286, rtaAction},
    {"shpbottom", 0, false, 287, rtaAction},
    {"shpfhdr", 0, false, 288, rtaAction},
    {"shpbypage", 0, false, 289, rtaAction},
    {"shpbypara", 0, false, 290, rtaAction},
    {"shpwr", 0, false, 291, rtaAction},
    {"shpwrk", 0, false, 292, rtaAction},
    {"shpfblwtxt", 0, false, 293, rtaAction},
    {"shpbxpage", 0, false, 294, rtaAction},
    {"shpbxpara", 1, false, 294, rtaAction},
    {"shpbxcolumn", 2, false, 294, rtaAction},
    {"pgnx", 0, false, 295, rtaAction},
    {"pgny", 0, false, 296, rtaAction},
    {"pgndec", 1, true, 297, rtaAction},
    {"pgnucrm", 2, true, 297, rtaAction},
    {"pgnlcrm", 3, true, 297, rtaAction},
    {"pgnucltr", 4, true, 297, rtaAction},
    {"pgnlcltr", 5, true, 297, rtaAction},
    {"pgnrestart", 6, true, 297, rtaAction},
    // 298: paper width / section page width (twips)
    {"paperw", 12240, false, 298, rtaAction},
    {"paperh", 15480, false, 299, rtaAction},
    {"margl", 1800, false, 300, rtaAction},
    {"margr", 1800, false, 301, rtaAction},
    {"margt", 1440, false, 302, rtaAction},
    {"margb", 1440, false, 303, rtaAction},
    {"facingp", 1, true, 304, rtaAction},
    {"landscape", 1, true, 305, rtaAction},
    {"deftab", 720, false, 306, rtaAction},
    {"qzspecialhf", 0, false, 307, rtaAction},
    {"margh", 254, false, 308, rtaAction},
    {"headery", 254, false, 308, rtaAction},
    {"margf", 254, false, 309, rtaAction},
    {"footery", 254, false, 309, rtaAction},
    {"qzprheadfoot", 0, false, 310, rtaAction},
    {"titlepg", 1, true, 311, rtaAction},
    {"margmirror", 1, true, 312, rtaAction},
    {"pgbrdrhead", 1, false, 313, rtaAction},
    {"pgbrdrfoot", 2, false, 313, rtaAction},
    {"pgbrdrt", 3, false, 313, rtaAction},
    {"pgbrdrb", 4, false, 313, rtaAction},
    {"pgbrdrl", 5, false, 313, rtaAction},
    {"pgbrdrr", 6, false, 313, rtaAction},
    {"brdrart", 0, true, 314, rtaAction},
    {"pgnstart", 1, false, 315, rtaAction},
    // 316: page break before the paragraph
    {"pagebb", 0, false, 316, rtaAction},
    // 317: hard page break before the next paragraph (value 10: column break)
    {"page", 0, false, 317, rtaAction},
    {"column", 10, true, 317, rtaAction},
    // 318: end of paragraph
    {"par", 0, false, 318, rtaAction},
    // 319: section end (value 0) or section format reset (value 1)
    {"sect", 0, true, 319, rtaAction},
    {"sectd", 1, true, 319, rtaAction},
    // 320: section break kind (0 page, 1 even, 2 odd, 3 none, 4 column)
    {"sbknone", 3, true, 320, rtaAction},
    {"sbkcol", 4, true, 320, rtaAction},
    {"sbkpage", 0, true, 320, rtaAction},
    {"sbkeven", 1, true, 320, rtaAction},
    {"sbkodd", 2, true, 320, rtaAction},
    {"rtlpar", 1, true, 321, rtaAction},
    {"ltrpar", 0, true, 321, rtaAction},
    {"qzshppos", 0, false, 322, rtaAction},
    {"sectionpg", 1, true, 323, rtaAction},
    {"qzresoutl", 1, true, 324, rtaAction},
    {"qzrelx", 0, false, 325, rtaAction},
    {"qzignpar", 0, false, 326, rtaAction},
    {"qzpage", 0, false, 327, rtaAction},
    {"qzframeparam", 0, false, 328, rtaAction},
    {"qzmodeparam", 0, false, 329, rtaAction},
    {"qzshpflg", 1, false, 330, rtaAction},
    {"posrelh", 2, false, 331, rtaAction},
    {"posrelv", 2, false, 332, rtaAction},
    {"shpbxignore", 1, false, 333, rtaAction},
    {"shpbyignore", 1, false, 334, rtaAction},
    {"widctlpar", 1, true, 335, rtaAction},
    {"nowidctlpar", 2, true, 335, rtaAction},
    {"shprotation", 0, false, 336, rtaAction},
    {"shp", 0, false, 337, rtaAction},
    {"qzrender", 0, false, 338, rtaAction},
    {"shpbxmargin", 2, false, 339, rtaAction},
    {"shpbymargin", 2, false, 340, rtaAction},
    // 500: paragraph style number (applies the style; in the style sheet: the style being defined)
    {"s", 0, false, 500, rtaAction},
    // 501: character style number (applies the character style)
    {"cs", 0, false, 501, rtaAction},
    {"ds", 0, false, 503, rtaAction},
    {"fn", 0, false, 504, rtaAction},
    {"additive", 0, false, 505, rtaAction},
    {"sbasedon", 0, false, 506, rtaAction},
    {"snext", 0, false, 507, rtaAction},
    {"shidden", 0, false, 508, rtaAction},
    {"autoupd", 0, false, 510, rtaAction},
    {"listid", 0, false, 512, rtaAction},
    {"levelid", 0, false, 512, rtaAction},
    {"outlinelevel", 0, false, 513, rtaAction},
    {"listtemplateid", 0, false, 514, rtaAction},
    {"listsimple", 0, false, 515, rtaAction},
    {"listhybrid", 0, true, 515, rtaAction},
    {"listrestarthdn", 0, false, 516, rtaAction},
    {"liststyleid", 0, false, 517, rtaAction},
    {"levelstartat", 0, false, 518, rtaAction},
    {"levelnfc", 0, false, 519, rtaAction},
    {"levelnfcn", 0, false, 519, rtaAction},
    {"leveljc", 0, false, 520, rtaAction},
    {"leveljcn", 0, false, 520, rtaAction},
    {"levelold", 0, false, 521, rtaAction},
    {"levelprev", 0, false, 522, rtaAction},
    {"levelprevspace", 0, false, 523, rtaAction},
    {"levelindent", 0, false, 524, rtaAction},
    {"levelspace", 0, false, 525, rtaAction},
    {"levelfollow", 0, false, 526, rtaAction},
    {"levellegal", 0, false, 527, rtaAction},
    {"levelnorestart", 0, false, 528, rtaAction},
    {"levelpicture", 0, false, 529, rtaAction},
    {"listoverridecount", 0, false, 530, rtaAction},
    // 531: list override number of the paragraph: applies the numbering style
    {"ls", 0, false, 531, rtaAction},
    // 532: QzAT_NumberLevel = list level of the paragraph
    {"ilvl", 0, false, 532, rtaAction},
    {"pnlvl", 0, false, 533, rtaAction},
    {"pnlvlbody", 10, true, 533, rtaAction},
    {"pnlvlblt", 24, true, 534, rtaAction},
    {"pndec", 1, true, 534, rtaAction},
    {"pnucltr", 4, true, 534, rtaAction},
    {"pnlcltr", 5, true, 534, rtaAction},
    {"pnucrm", 2, true, 534, rtaAction},
    {"pnlcrm", 3, true, 534, rtaAction},
    {"pnord", 6, true, 534, rtaAction},
    {"pnordt", 8, true, 534, rtaAction},
    {"pncard", 7, true, 534, rtaAction},
    {"pncnum", 19, true, 534, rtaAction},
    {"pnindent", 0, false, 535, rtaAction},
    {"pnf", 0, false, 536, rtaAction},
    {"pnfs", 0, false, 537, rtaAction},
    {"pnprev", 2, true, 538, rtaAction},
    {"pnhang", 512, true, 538, rtaAction},
    {"pnstart", 1, false, 539, rtaAction},
    {"pnlvlcont", 2048, true, 540, rtaAction},
    {"proptype", 0, false, 541, rtaAction},
    // 542: ansicpg: code page for 8-bit text (0 to 65001)
    {"ansicpg", 1252, false, 542, rtaAction},
    {"mac", 10000, true, 542, rtaAction},
    {"pc", 437, true, 542, rtaAction},
    {"pca", 850, true, 542, rtaAction},
    // 543: fallback character count after u
    {"uc", 2, false, 543, rtaAction},
    {"u", 0, false, 544, rtaAction},
    // 545: default font number
    {"deff", 0, false, 545, rtaAction},
    {"ffmaxlen", 0, false, 546, rtaAction},
    {"fldedit", 0, false, 547, rtaAction},
    {"inspnt", 0, false, 548, rtaAction},
    {"inaut", 1, false, 549, rtaAction},
    {"qzrtf", 1, false, 553, rtaAction},
    {"qzfnnr", 0, false, 554, rtaAction},
    {"qznr", 0, false, 557, rtaAction},
    {"qzsnr", 0, false, 558, rtaAction},
    {"tblleft", 0, false, 559, rtaAction},
    {"tblright", 0, false, 560, rtaAction},
    {"toc", 0, false, 568, rtaAction},
    {"expndtw", 0, false, 569, rtaAction},
    {"qzlevel", 0, false, 570, rtaAction},
    // 571: date, date variants, time or page number object
    {"chdate", 1, true, 571, rtaAction},
    {"chdpl", 2, true, 571, rtaAction},
    {"chdpa", 3, true, 571, rtaAction},
    {"chtime", 4, true, 571, rtaAction},
    {"chpgn", 5, true, 571, rtaAction},
    {"-", 0, false, 572, rtaAction},
    {"qzoutlinebreak", 1, true, 573, rtaAction},
    {"caps", 1, false, 574, rtaAction},
    {"qzparsel", 0, false, 575, rtaAction},
    {"qzhzlino", 0, false, 578, rtaAction},
    {"qzhzlinc", 0, false, 579, rtaAction},
    {"qzhzlinw", 0, false, 580, rtaAction},
    // 581: horizontal line: inserts a qzobjHorizontalLine object with the collected colour, width
    //   and offsets
    {"qzhzline", 0, false, 581, rtaAction},
    {"qzhzlinetw", 0, false, 582, rtaAction},
    {"lower", 1, false, 583, rtaAction},
    {"scaps", 1, false, 584, rtaAction},
    {"sdefault", 1, false, 585, rtaAction},
    {"shpz", 0, false, 587, rtaAction},
    // 590: run type of the following text: 0 low ANSI, 1 high ANSI, 2 double-byte
    {"loch", 0, true, 590, rtaAction},
    {"hich", 1, true, 590, rtaAction},
    {"dbch", 2, true, 590, rtaAction},
    // 591: associated font: the font of the current run type
    {"af", 0, false, 591, rtaAction},
    {"absw", 0, false, 1000, rtaAction},
    {"absh", 0, false, 1001, rtaAction},
    {"pvpara", 0, true, 1003, rtaAction},
    {"pvmrg", 1, true, 1003, rtaAction},
    {"pvpg", 2, true, 1003, rtaAction},
    {"posyil", 3, true, 1003, rtaAction},
    {"posyt", 4, true, 1003, rtaAction},
    {"posyc", 5, true, 1003, rtaAction},
    {"posyb", 6, true, 1003, rtaAction},
    {"posyin", 7, true, 1003, rtaAction},
    {"posyout", 8, true, 1003, rtaAction},
    {"posx", 0, false, 1004, rtaAction},
    {"posnegx", 0, false, 1004, rtaAction},
    {"posy", 0, false, 1005, rtaAction},
    {"posnegy", 0, false, 1005, rtaAction},
    {"abslock", 0, false, 1006, rtaAction},
    {"nowrap", 0, false, 1007, rtaAction},
    {"dxfrtext", 0, false, 1008, rtaAction},
    {"dxfrtextx", 0, false, 1009, rtaAction},
    {"dxfrtexty", 0, false, 1010, rtaAction},
    {"frmtxlrtb", 1, true, 1012, rtaAction},
    {"frmtxtbrl", 2, true, 1012, rtaAction},
    {"frmtxbtlr", 3, true, 1012, rtaAction},
    {"frmtxlrtbv", 4, true, 1012, rtaAction},
    {"frmtxtbrlv", 5, true, 1012, rtaAction},
    // 1013: column count of the section
    {"cols", 1, false, 1013, rtaAction},
    {"colsx", 1, false, 1014, rtaAction},
    {"colsy", 1, false, 1015, rtaAction},
    {"colsw", 1, false, 1016, rtaAction},
    {"colno", 1, false, 1017, rtaAction},
    {"colsr", 1, false, 1018, rtaAction},
    {"linebetcol", 1, true, 1019, rtaAction},
    {"colflg", 0, false, 1020, rtaAction},
    // 1021: OLE object start (skipped when the next image is to be ignored)
    {"object", 0, false, 1021, rtaAction},
    {"result", 0, false, 1022, rtaAction},
    {"objw", 0, false, 1023, rtaAction},
    {"objh", 0, false, 1024, rtaAction},
    {"objupdate", 1, true, 1025, rtaAction},
    {"dpx", 0, false, 1100, rtaAction},
    {"dpy", 0, false, 1101, rtaAction},
    {"dpxsize", 0, false, 1102, rtaAction},
    {"dpysize", 0, false, 1103, rtaAction},
    {"dpfillfgcr", 0, false, 1104, rtaAction},
    {"dpfillfgcg", 0, false, 1105, rtaAction},
    {"dpfillfgcb", 0, false, 1106, rtaAction},
    {"dpfillbgcr", 0, false, 1107, rtaAction},
    {"dpfillbgcg", 0, false, 1108, rtaAction},
    {"dpfillbgcb", 0, false, 1109, rtaAction},
    {"dpfillpat", 0, false, 1110, rtaAction},
    {"dplinew", 0, false, 1111, rtaAction},
    {"dplinecor", 0, false, 1112, rtaAction},
    {"dplinecog", 0, false, 1113, rtaAction},
    {"dplinecob", 0, false, 1114, rtaAction},
    // Section actions: change the current section's page.
    // 298: section page width
    {"pgwsxn", 12240, false, 298, rtaSectionAction},
    {"pghsxn", 15480, false, 299, rtaSectionAction},
    {"marglsxn", 1800, false, 300, rtaSectionAction},
    {"margrsxn", 1800, false, 301, rtaSectionAction},
    {"margtsxn", 1440, false, 302, rtaSectionAction},
    {"margbsxn", 1440, false, 303, rtaSectionAction},
    // 305: section landscape
    {"lndscpsxn", 1, true, 305, rtaSectionAction},
    {"margmirsxn", 1, true, 312, rtaSectionAction},
};

constexpr std::size_t kTagCount = std::size(kTags);
static_assert(kTagCount < 65536, "row numbers are kept in 16 bits");

constexpr bool AllNamesLowerCase() {
    for (const TQzRTFTagParams& tag : kTags) {
        if (tag.Name.empty()) return false;
        for (char c : tag.Name)
            if (c >= 'A' && c <= 'Z') return false;
    }
    return true;
}
// A name with an upper-case letter could never match: the tokenizer lower-cases words.
static_assert(AllNamesLowerCase(), "RTF tag names must be lower case and not empty");

// Lookup order: first byte, then length, then bytes. The first byte selects a bucket and
// the length comparison settles most steps of the binary search inside it.
constexpr bool TagLess(std::string_view a, std::string_view b) {
    if (a[0] != b[0]) return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

struct TTagIndex {
    std::array<std::uint16_t, kTagCount> Order{};  // row numbers in lookup order
    std::array<std::uint16_t, 257> Start{};        // bucket of byte b is Order[Start[b], Start[b + 1])
};

constexpr TTagIndex BuildIndex() {
    TTagIndex index;
    for (std::size_t i = 0; i < kTagCount; ++i) index.Order[i] = static_cast<std::uint16_t>(i);
    std::sort(index.Order.begin(), index.Order.end(),
              [](std::uint16_t a, std::uint16_t b) { return TagLess(kTags[a].Name, kTags[b].Name); });
    std::size_t row = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        index.Start[b] = static_cast<std::uint16_t>(row);
        while (row < kTagCount && static_cast<unsigned char>(kTags[index.Order[row]].Name[0]) == b) ++row;
    }
    index.Start[256] = static_cast<std::uint16_t>(row);
    return index;
}

constexpr TTagIndex kIndex = BuildIndex();

constexpr bool NamesUnique() {
    for (std::size_t i = 1; i < kTagCount; ++i)
        if (kTags[kIndex.Order[i - 1]].Name == kTags[kIndex.Order[i]].Name) return false;
    return true;
}
// With unique names the first match is the only one, so lookup order cannot change a result.
static_assert(NamesUnique(), "RTF tag names must be unique");

}  // namespace

std::span<const TQzRTFTagParams> RTFTagTable() { return kTags; }

const TQzRTFTagParams* FindRTFTag(std::string_view name) {
    if (name.empty()) return nullptr;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const auto begin = kIndex.Order.begin() + kIndex.Start[first];
    const auto end = kIndex.Order.begin() + kIndex.Start[first + 1];
    const auto it = std::lower_bound(begin, end, name, [](std::uint16_t row, std::string_view key) {
        return TagLess(kTags[row].Name, key);
    });
    if (it == end || kTags[*it].Name != name) return nullptr;
    return &kTags[*it];
}

}  // namespace lumvex
