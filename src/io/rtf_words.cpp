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
    {"tab", 0, false, 9, rtaSymbol, TRtfGroup::Symbol},
    {"qztab", 0, false, 9, rtaSymbol, TRtfGroup::Symbol},
    // 10: line feed (code 10): line break inside the paragraph
    {"\n", 0, false, 10, rtaSymbol, TRtfGroup::Symbol},
    {"\r", 0, false, 10, rtaSymbol, TRtfGroup::Symbol},
    {"line", 0, false, 10, rtaSymbol, TRtfGroup::Symbol},
    // 34: double quote
    {"ldblquote", 0, false, 34, rtaSymbol, TRtfGroup::Symbol},
    {"rdblquote", 0, false, 34, rtaSymbol, TRtfGroup::Symbol},
    // 39: apostrophe
    {"lquote", 0, false, 39, rtaSymbol, TRtfGroup::Symbol},
    {"rquote", 0, false, 39, rtaSymbol, TRtfGroup::Symbol},
    // 92: backslash
    {"\\", 0, false, 92, rtaSymbol, TRtfGroup::Symbol},
    // 123: "{"
    {"{", 0, false, 123, rtaSymbol, TRtfGroup::Symbol},
    // 125: "}"
    {"}", 0, false, 125, rtaSymbol, TRtfGroup::Symbol},
    // 160: no-break space U+00A0
    {"~", 0, false, 160, rtaSymbol, TRtfGroup::Symbol},
    {"_", 0, false, 160, rtaSymbol, TRtfGroup::Symbol},
    {"enspace", 0, false, 160, rtaSymbol, TRtfGroup::Symbol},
    {"emspace", 0, false, 160, rtaSymbol, TRtfGroup::Symbol},
    // Destinations: the action id is the destination.
    // 2: skipped (rdsSkip)
    {"printim", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"rxe", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"tc", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"buptim", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"creatim", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"private1", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"revtim", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"ftncn", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"ftnsep", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"ftnsepc", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    // Word's own destinations, skipped even when a damaged file lost their "\*" (their payload is no text)
    {"themedata", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"colorschememapping", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"datastore", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"latentstyles", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"lsdlockedexcept", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"panose", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"falt", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"fontemb", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"fontfile", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"xmlnstbl", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"rsidtbl", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"mmathpr", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"wgrffmtfilter", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"pgdsctbl", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"filetbl", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"revtbl", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"protusertbl", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"passwordhash", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"fchars", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"lchars", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"defchp", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"defpap", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"listpicture", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    {"docvar", 0, false, +TRtfDest::skip, rtaDestination, TRtfGroup::Destination},
    // 3: picture (rdsPicture)
    {"pict", 0, false, +TRtfDest::pict, rtaDestination, TRtfGroup::Destination},
    {"nonshppict", 0, false, +TRtfDest::nonshppict, rtaDestination, TRtfGroup::Destination},
    // 5: picture in the maker's own image format (rdsPicture); skipped with loIgnoreZorvaneObjects
    {"zorvane", 0, false, +TRtfDest::zorvane, rtaDestination, TRtfGroup::Destination},
    {"shppict", 0, false, +TRtfDest::shppict, rtaDestination, TRtfGroup::Destination},
    {"picprop", 0, false, +TRtfDest::picprop, rtaDestination, TRtfGroup::Destination},
    {"blipuid", 0, false, +TRtfDest::blipuid, rtaDestination, TRtfGroup::Destination},
    // 9: field (rdsField); value 2 (formfield) inside a field marks a form field
    {"field", 1, true, +TRtfDest::field, rtaDestination, TRtfGroup::Destination},
    {"formfield", 2, true, +TRtfDest::field, rtaDestination, TRtfGroup::Destination},
    // 11: field instruction into the field builder (rdsFieldStringBuilder), only inside a field
    {"fldinst", 0, false, +TRtfDest::fldinst, rtaDestination, TRtfGroup::Destination},
    {"qzfldinst", 0, false, +TRtfDest::fldinst, rtaDestination, TRtfGroup::Destination},
    {"qzfldparam", 0, false, +TRtfDest::qzfldparam, rtaDestination, TRtfGroup::Destination},
    {"qzparname", 0, false, +TRtfDest::qzparname, rtaDestination, TRtfGroup::Destination},
    {"qztable", 0, false, +TRtfDest::qztable, rtaDestination, TRtfGroup::Destination},
    {"qzcellname", 0, false, +TRtfDest::qzcellname, rtaDestination, TRtfGroup::Destination},
    {"qzcellcom", 0, false, +TRtfDest::qzcellcom, rtaDestination, TRtfGroup::Destination},
    // 17: field result: text of the field; PAGE-like fields are completed here
    {"fldrslt", 0, false, +TRtfDest::fldrslt, rtaDestination, TRtfGroup::Destination},
    // 18: font table (rdsFontTbl)
    {"fonttbl", 0, false, +TRtfDest::fonttbl, rtaDestination, TRtfGroup::Destination},
    // 19: colour table (rdsColorTable)
    {"colortbl", 0, false, +TRtfDest::colortbl, rtaDestination, TRtfGroup::Destination},
    {"nesttableprops", 0, false, +TRtfDest::nesttableprops, rtaDestination, TRtfGroup::Destination},
    // 21: information item; value 0-10 selects the names Title, Subject, Author, Keywords,
    //   Operator, DocComm, Generator, Manager, Company, Category, HLinkBase (rdsInfoItem); other
    //   values take the name from the collected text
    {"title", 0, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"subject", 1, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"author", 2, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"keywords", 3, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"operator", 4, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"doccomm", 5, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"comment", 5, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"manager", 7, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"company", 8, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"category", 9, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"hlinkbase", 10, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"staticval", 1000, true, +TRtfDest::infoItem, rtaDestination, TRtfGroup::Destination},
    {"info", 0, true, +TRtfDest::info, rtaDestination, TRtfGroup::Destination},
    {"userprops", 1, true, +TRtfDest::info, rtaDestination, TRtfGroup::Destination},
    {"propname", 0, false, +TRtfDest::propname, rtaDestination, TRtfGroup::Destination},
    {"qzbininfo", 0, false, +TRtfDest::qzbininfo, rtaDestination, TRtfGroup::Destination},
    {"qzbinname", 0, false, +TRtfDest::qzbinname, rtaDestination, TRtfGroup::Destination},
    {"qzbindata", 0, false, +TRtfDest::qzbindata, rtaDestination, TRtfGroup::Destination},
    // 27: footnote (rdsFootnote; the extended reader reads it into a footnote block)
    {"footnote", 0, false, +TRtfDest::footnote, rtaDestination, TRtfGroup::Destination},
    // 30: bookmark start (rdsBookmark); skipped with "-nobookmarks,"
    {"bkmkstart", 0, false, +TRtfDest::bkmkstart, rtaDestination, TRtfGroup::Destination},
    // 31: bookmark end; skipped with "-nobookmarks,"
    {"bkmkend", 0, false, +TRtfDest::bkmkend, rtaDestination, TRtfGroup::Destination},
    // 32: header; value = range (0 all pages, 1 odd, 2 even, 3 first page)
    {"header", 0, true, +TRtfDest::header, rtaDestination, TRtfGroup::Destination},
    {"headerf", 3, true, +TRtfDest::header, rtaDestination, TRtfGroup::Destination},
    {"headerl", 2, true, +TRtfDest::header, rtaDestination, TRtfGroup::Destination},
    {"headerr", 1, true, +TRtfDest::header, rtaDestination, TRtfGroup::Destination},
    {"qzheader", 0, false, +TRtfDest::header, rtaDestination, TRtfGroup::Destination},
    // 33: footer; value = range as for headers
    {"footer", 0, true, +TRtfDest::footer, rtaDestination, TRtfGroup::Destination},
    {"footerf", 3, true, +TRtfDest::footer, rtaDestination, TRtfGroup::Destination},
    {"footerl", 2, true, +TRtfDest::footer, rtaDestination, TRtfGroup::Destination},
    {"footerr", 1, true, +TRtfDest::footer, rtaDestination, TRtfGroup::Destination},
    {"qzfooter", 0, false, +TRtfDest::footer, rtaDestination, TRtfGroup::Destination},
    {"qzelementname", 0, false, +TRtfDest::qzelementname, rtaDestination, TRtfGroup::Destination},
    // 35: style sheet (rdsStyleSheet); skipped with "-nostyles," or loIgnoreStylesheet
    {"stylesheet", 0, false, +TRtfDest::stylesheet, rtaDestination, TRtfGroup::Destination},
    // 37: list table (rdsListtable); skipped with "-nonumstyles," or loIgnoreListTable
    {"listtable", 0, false, +TRtfDest::listtable, rtaDestination, TRtfGroup::Destination},
    {"list", 0, false, +TRtfDest::list, rtaDestination, TRtfGroup::Destination},
    {"listname", 0, false, +TRtfDest::listname, rtaDestination, TRtfGroup::Destination},
    // 40: list level (rdsListLevel), at most nine per list
    {"listlevel", 0, false, +TRtfDest::listlevel, rtaDestination, TRtfGroup::Destination},
    // 41: list override table (rdsListOverride); skipped with loIgnoreListTable
    {"listoverridetable", 0, false, +TRtfDest::listoverridetable, rtaDestination, TRtfGroup::Destination},
    {"listoverride", 0, false, +TRtfDest::listoverride, rtaDestination, TRtfGroup::Destination},
    // 43: level text (rdsLevelText)
    {"leveltext", 0, false, +TRtfDest::leveltext, rtaDestination, TRtfGroup::Destination},
    {"liststylename", 0, false, +TRtfDest::liststylename, rtaDestination, TRtfGroup::Destination},
    {"levelnumbers", 0, false, +TRtfDest::levelnumbers, rtaDestination, TRtfGroup::Destination},
    // 46: number text of a list paragraph: skipped, kept as formatted text with
    //   loDontIgnoreNumberText or "-nonumstyles,"
    {"listtext", 0, false, +TRtfDest::listtext, rtaDestination, TRtfGroup::Destination},
    // 47: old-style numbering definition (rdsPNDef); skipped with loIgnoreNumberDefs
    {"pn", 0, false, +TRtfDest::pn, rtaDestination, TRtfGroup::Destination},
    {"pntxta", 0, false, +TRtfDest::pntxta, rtaDestination, TRtfGroup::Destination},
    {"pntxtb", 0, false, +TRtfDest::pntxtb, rtaDestination, TRtfGroup::Destination},
    // 50: old-style number text: skipped, read as text with loDontIgnoreNumberText or
    //   "-nonumstyles,"
    {"pntext", 0, false, +TRtfDest::pntext, rtaDestination, TRtfGroup::Destination},
    {"qzmergepar", 0, false, +TRtfDest::qzmergepar, rtaDestination, TRtfGroup::Destination},
    // 54: paragraph background image file name (rdsParPic); value = image mode bits
    {"qzbackbmp", 0, false, +TRtfDest::qzbackbmp, rtaDestination, TRtfGroup::Destination},
    {"objdata", 0, false, +TRtfDest::objdata, rtaDestination, TRtfGroup::Destination},
    {"objclass", 0, false, +TRtfDest::objclass, rtaDestination, TRtfGroup::Destination},
    {"objname", 0, false, +TRtfDest::objname, rtaDestination, TRtfGroup::Destination},
    {"objtime", 0, false, +TRtfDest::objtime, rtaDestination, TRtfGroup::Destination},
    {"shpinst", 0, false, +TRtfDest::shpinst, rtaDestination, TRtfGroup::Destination},
    {"shprslt", 0, false, +TRtfDest::shprslt, rtaDestination, TRtfGroup::Destination},
    // 62: shape text (rdsShpText); a text box in the extended reader
    {"shptxt", 0, false, +TRtfDest::shptxt, rtaDestination, TRtfGroup::Destination},
    {"sn", 63, true, +TRtfDest::sn, rtaDestination, TRtfGroup::Destination},
    {"sv", 64, true, +TRtfDest::sv, rtaDestination, TRtfGroup::Destination},
    {"sp", 65, true, +TRtfDest::sp, rtaDestination, TRtfGroup::Destination},
    {"do", 0, false, +TRtfDest::drawObject, rtaDestination, TRtfGroup::Destination},
    {"qzfldfrm", 0, false, +TRtfDest::qzfldfrm, rtaDestination, TRtfGroup::Destination},
    {"generator", 0, false, +TRtfDest::generator, rtaDestination, TRtfGroup::Destination},
    {"ffname", 0, false, +TRtfDest::ffname, rtaDestination, TRtfGroup::Destination},
    {"ffdeftext", 0, false, +TRtfDest::ffdeftext, rtaDestination, TRtfGroup::Destination},
    {"ffformat", 0, false, +TRtfDest::ffformat, rtaDestination, TRtfGroup::Destination},
    {"nonesttables", 0, false, +TRtfDest::nonesttables, rtaDestination, TRtfGroup::Destination},
    {"qzpicname", 0, false, +TRtfDest::qzpicname, rtaDestination, TRtfGroup::Destination},
    {"qzpicsource", 0, false, +TRtfDest::qzpicsource, rtaDestination, TRtfGroup::Destination},
    {"qzmergevar", 0, false, +TRtfDest::qzmergevar, rtaDestination, TRtfGroup::Destination},
    {"qzextradata", 0, false, +TRtfDest::qzextradata, rtaDestination, TRtfGroup::Destination},
    {"qzobjdata", 0, false, +TRtfDest::qzobjdata, rtaDestination, TRtfGroup::Destination},
    {"qzparpic", 0, false, +TRtfDest::qzparpic, rtaDestination, TRtfGroup::Destination},
    {"pnseclvl", 0, false, +TRtfDest::pnseclvl, rtaDestination, TRtfGroup::Destination},
    // Actions.
    // 1: binary data of N bytes: into the picture data inside a picture, else skipped
    {"bin", 0, false, +TRtfAct::bin, rtaAction, TRtfGroup::Document},
    {"red", 0, false, +TRtfAct::red, rtaAction, TRtfGroup::Colour},
    {"green", 0, false, +TRtfAct::green, rtaAction, TRtfGroup::Colour},
    {"blue", 0, false, +TRtfAct::blue, rtaAction, TRtfGroup::Colour},
    // 5: character attributes reset to the default font and size; deleted-text mode off; inside
    //   the font or colour table the destination becomes normal text
    {"plain", 0, false, +TRtfAct::plain, rtaAction, TRtfGroup::Char},
    // 6: bold on (value not 0) or off
    {"b", 1, false, +TRtfAct::b, rtaAction, TRtfGroup::Char},
    // 7: italic on or off
    {"i", 1, false, +TRtfAct::i, rtaAction, TRtfGroup::Char},
    // 8: underline on (underline mode automatic) or off (underline colour cleared)
    {"ul", 1, false, +TRtfAct::ul, rtaAction, TRtfGroup::Char},
    {"ulnone", 0, true, +TRtfAct::ul, rtaAction, TRtfGroup::Char},
    // 9: underline mode QzAT_UnderlineMode = value (6 is double)
    {"uld", 2, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"uldash", 3, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"uldashd", 4, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"uldashdd", 5, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"uldb", 6, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulhwave", 7, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulldash", 8, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulth", 9, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulthd", 10, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulthdash", 11, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulthdashd", 12, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulthdashdd", 13, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulthldash", 14, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ululdbwave", 15, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulw", 16, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulwave", 17, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulcurly", 18, true, +TRtfAct::underlineMode, rtaAction, TRtfGroup::Char},
    {"ulc", 0, false, +TRtfAct::ulc, rtaAction, TRtfGroup::Char},
    // 11: font: in the font table the entry number, else the font N
    {"f", 0, false, +TRtfAct::f, rtaAction, TRtfGroup::Font},
    {"fcharset", 0, false, +TRtfAct::fcharset, rtaAction, TRtfGroup::Font},
    // 13: font size in half points (value / 2 points); ignored for values of 2000 and more, with
    //   loIgnoreFontSize or "-ignorefontsize,"
    {"fs", 100, false, +TRtfAct::fs, rtaAction, TRtfGroup::Char},
    // 14: text colour
    {"cf", 0, false, +TRtfAct::cf, rtaAction, TRtfGroup::Char},
    // 15: background (highlight) colour
    {"cb", 0, false, +TRtfAct::cb, rtaAction, TRtfGroup::Char},
    {"highlight", 0, false, +TRtfAct::cb, rtaAction, TRtfGroup::Char},
    // 16: protected character style on or off
    {"shad", 1, false, +TRtfAct::shad, rtaAction, TRtfGroup::Char},
    {"qzprot", 1, false, +TRtfAct::qzprot, rtaAction, TRtfGroup::Char},
    // 18: hidden character style on or off
    {"v", 1, false, +TRtfAct::v, rtaAction, TRtfGroup::Char},
    {"nosupersub", 1, false, +TRtfAct::nosupersub, rtaAction, TRtfGroup::Char},
    // 20: superscript on (subscript off)
    {"super", 1, false, +TRtfAct::super, rtaAction, TRtfGroup::Char},
    {"sub", 1, false, +TRtfAct::sub, rtaAction, TRtfGroup::Char},
    // 22: raised by N half points: QzAT_CharLevel = N
    {"up", 6, false, +TRtfAct::up, rtaAction, TRtfGroup::Char},
    // 23: lowered by N half points: QzAT_CharLevel = N + 32768
    {"dn", 6, false, +TRtfAct::dn, rtaAction, TRtfGroup::Char},
    // 24: strike-out on (double strike-out off)
    {"strike", 1, false, +TRtfAct::strike, rtaAction, TRtfGroup::Char},
    {"striked", 1, false, +TRtfAct::striked, rtaAction, TRtfGroup::Char},
    // 26: paragraph properties of the group reset
    {"pard", 0, true, +TRtfAct::pard, rtaAction, TRtfGroup::Par},
    // 27: QzAT_IndentLeft = value (twips)
    {"li", 0, false, +TRtfAct::li, rtaAction, TRtfGroup::Par},
    {"lin", 0, false, +TRtfAct::li, rtaAction, TRtfGroup::Par},
    {"ri", 0, false, +TRtfAct::ri, rtaAction, TRtfGroup::Par},
    {"rin", 0, false, +TRtfAct::ri, rtaAction, TRtfGroup::Par},
    {"fi", 0, false, +TRtfAct::fi, rtaAction, TRtfGroup::Par},
    {"fin", 0, false, +TRtfAct::fi, rtaAction, TRtfGroup::Par},
    // 30: QzAT_Alignment = value (0 left, 1 centre, 2 right, 3 justified)
    {"qc", 1, true, +TRtfAct::alignment, rtaAction, TRtfGroup::Par},
    {"ql", 0, true, +TRtfAct::alignment, rtaAction, TRtfGroup::Par},
    {"qr", 2, true, +TRtfAct::alignment, rtaAction, TRtfGroup::Par},
    {"qj", 3, true, +TRtfAct::alignment, rtaAction, TRtfGroup::Par},
    // 31: QzAT_VertAlignment = value (0 top, 1 centre, 2 bottom, 3 justified), for cells the
    //   cell's
    {"vertalt", 0, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"vertalc", 1, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"vertalb", 2, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"vertalj", 3, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"clvertalt", 0, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"clvertalc", 1, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"clvertalb", 2, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"clvertalj", 3, true, +TRtfAct::vertAlign, rtaAction, TRtfGroup::Par},
    {"sb", 0, false, +TRtfAct::sb, rtaAction, TRtfGroup::Par},
    // 33: line spacing: after slmult 1, QzAT_LineHeight = value × 100 / 240 (percent) and
    //   QzAT_SpaceBetween removed; otherwise QzAT_SpaceBetween = value (twips; 1000 means 0) and
    //   QzAT_LineHeight removed
    {"sl", 0, false, +TRtfAct::sl, rtaAction, TRtfGroup::Par},
    {"slmult", 0, false, +TRtfAct::slmult, rtaAction, TRtfGroup::Par},
    {"sa", 0, false, +TRtfAct::sa, rtaAction, TRtfGroup::Par},
    {"keep", 1, true, +TRtfAct::keep, rtaAction, TRtfGroup::Par},
    // 37: keep with next (QzAT_ParKeepN); ignored with "-ignorekeepn,"
    {"keepn", 0, true, +TRtfAct::keepn, rtaAction, TRtfGroup::Par},
    {"qzkeepn", 1, true, +TRtfAct::keepn, rtaAction, TRtfGroup::Par},
    // 38: QzAT_ParProtected = value (2 protected, 3 merge start, 4 merge end)
    {"qzparprot", 2, true, +TRtfAct::parProtection, rtaAction, TRtfGroup::Par},
    {"qzmergestart", 3, true, +TRtfAct::parProtection, rtaAction, TRtfGroup::Par},
    {"qzmergeend", 4, true, +TRtfAct::parProtection, rtaAction, TRtfGroup::Par},
    {"tqr", 1, true, +TRtfAct::tabKind, rtaAction, TRtfGroup::Par},
    {"tqc", 2, true, +TRtfAct::tabKind, rtaAction, TRtfGroup::Par},
    {"tqdec", 3, true, +TRtfAct::tabKind, rtaAction, TRtfGroup::Par},
    {"tldot", 1, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tlmdot", 2, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tlhyph", 3, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tlul", 4, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tlth", 5, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tleq", 6, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tlarrow", 7, true, +TRtfAct::tabLeader, rtaAction, TRtfGroup::Par},
    {"tbxcolor", 0, false, +TRtfAct::tbxcolor, rtaAction, TRtfGroup::Par},
    // 42: adds a tab at the position with the pending kind, fill and colour
    {"tx", 0, false, +TRtfAct::tx, rtaAction, TRtfGroup::Par},
    {"tb", 0, false, +TRtfAct::tb, rtaAction, TRtfGroup::Par},
    // 44: inserts a "UNICODEC" text object whose parameter is 8211 (en dash), 8212 (em dash) or
    //   8226 (bullet)
    {"endash", 1, true, +TRtfAct::specialChar, rtaAction, TRtfGroup::Text},
    {"emdash", 2, true, +TRtfAct::specialChar, rtaAction, TRtfGroup::Text},
    {"bullet", 3, true, +TRtfAct::specialChar, rtaAction, TRtfGroup::Text},
    {"chftn", 0, false, +TRtfAct::chftn, rtaAction, TRtfGroup::Text},
    // 46: paragraph shading QzAT_ShadingValue = value / 100 (values 1-99 give 1)
    {"shading", 0, false, +TRtfAct::shading, rtaAction, TRtfGroup::Par},
    {"cbpat", 0, false, +TRtfAct::cbpat, rtaAction, TRtfGroup::Par},
    {"cfpat", 0, false, +TRtfAct::cfpat, rtaAction, TRtfGroup::Par},
    {"bgbnil", -1, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgbdiag", 3, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgcross", 4, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdcross", 5, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdkbdiag", 6, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdkcross", 7, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdkdcross", 8, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdkfdiag", 9, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdkhor", 10, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgdkvert", 11, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgfdiag", 12, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bghoriz", 13, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"bgvert", 14, true, +TRtfAct::parPattern, rtaAction, TRtfGroup::Par},
    {"clshdng", 0, false, +TRtfAct::clshdng, rtaAction, TRtfGroup::Table},
    {"clcbpat", 0, false, +TRtfAct::clcbpat, rtaAction, TRtfGroup::Table},
    {"clcfpat", 0, false, +TRtfAct::clcfpat, rtaAction, TRtfGroup::Table},
    {"clshdnil", -1, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgbdiag", 3, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgcross", 4, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdcross", 5, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdkbdiag", 6, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdkcross", 7, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdkdcross", 8, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdkfdiag", 9, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdkhor", 10, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgdkvert", 11, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgfdiag", 12, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbghoriz", 13, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clbgvert", 14, true, +TRtfAct::cellPattern, rtaAction, TRtfGroup::Table},
    {"clshdngraw", 0, false, +TRtfAct::clshdngraw, rtaAction, TRtfGroup::Table},
    {"clcbpatraw", 0, false, +TRtfAct::clcbpatraw, rtaAction, TRtfGroup::Table},
    {"clcfpatraw", 0, false, +TRtfAct::clcfpatraw, rtaAction, TRtfGroup::Table},
    {"clshdrawnil", -1, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgbdiag", 3, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgcross", 4, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdcross", 5, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdkbdiag", 6, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdkcross", 7, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdkdcross", 8, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdkfdiag", 9, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdkhor", 10, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgdkvert", 11, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgfdiag", 12, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbghoriz", 13, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"rawclbgvert", 14, true, +TRtfAct::rawCellPattern, rtaAction, TRtfGroup::Table},
    {"box", 0, false, +TRtfAct::box, rtaAction, TRtfGroup::Border},
    // 59: selects the paragraph border side for the following border words (0 left, 1 top, 2
    //   right, 3 bottom, 8 bar)
    {"brdrl", 0, true, +TRtfAct::parBorderSide, rtaAction, TRtfGroup::Border},
    {"brdrt", 1, true, +TRtfAct::parBorderSide, rtaAction, TRtfGroup::Border},
    {"brdrr", 2, true, +TRtfAct::parBorderSide, rtaAction, TRtfGroup::Border},
    {"brdrb", 3, true, +TRtfAct::parBorderSide, rtaAction, TRtfGroup::Border},
    {"brdrbar", 8, true, +TRtfAct::parBorderSide, rtaAction, TRtfGroup::Border},
    {"trbrdrl", 0, true, +TRtfAct::rowBorderSide, rtaAction, TRtfGroup::Border},
    {"trbrdrt", 1, true, +TRtfAct::rowBorderSide, rtaAction, TRtfGroup::Border},
    {"trbrdrr", 2, true, +TRtfAct::rowBorderSide, rtaAction, TRtfGroup::Border},
    {"trbrdrb", 3, true, +TRtfAct::rowBorderSide, rtaAction, TRtfGroup::Border},
    {"trbrdrv", 4, true, +TRtfAct::rowBorderSide, rtaAction, TRtfGroup::Border},
    {"trbrdrh", 5, true, +TRtfAct::rowBorderSide, rtaAction, TRtfGroup::Border},
    {"clbrdrl", 0, true, +TRtfAct::cellBorderSide, rtaAction, TRtfGroup::Border},
    {"clbrdrt", 1, true, +TRtfAct::cellBorderSide, rtaAction, TRtfGroup::Border},
    {"clbrdrr", 2, true, +TRtfAct::cellBorderSide, rtaAction, TRtfGroup::Border},
    {"clbrdrb", 3, true, +TRtfAct::cellBorderSide, rtaAction, TRtfGroup::Border},
    {"cldglu", 6, true, +TRtfAct::cellBorderSide, rtaAction, TRtfGroup::Border},
    {"cldgll", 7, true, +TRtfAct::cellBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrl", 0, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrt", 1, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrr", 2, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrb", 3, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrv", 4, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrh", 5, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrdgl", 6, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    {"tsbrdrdgr", 7, true, +TRtfAct::styleBorderSide, rtaAction, TRtfGroup::Border},
    // 63: border line type QzAT_BorderType of the selected side (0 single, 1 none, 2 thick, 3
    //   shadow, 4 double, 5 dotted, 6 dashed, 7 hairline, 8 inset, 9-28 further styles) and marks
    //   the side in QzAT_BorderFlags
    {"brdrs", 0, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtbl", 1, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdnil", 1, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrnone", 1, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrth", 2, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrsh", 3, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdb", 4, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdot", 5, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdash", 6, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrhair", 7, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrinset", 8, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdashsm", 9, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdashd", 10, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdashdd", 11, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdroutset", 12, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtriple", 13, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtnthsg", 14, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrthtnsg", 15, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtnthtnsg", 16, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtnthmg", 17, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrthtnmg", 18, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtnthtnmg", 19, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtnthlg", 20, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrthtnlg", 21, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrtnthtnlg", 22, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrwavy", 23, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrwavydb", 24, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrdashdotstr", 25, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdremboss", 26, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrengrave", 27, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrframe", 28, true, +TRtfAct::borderType, rtaAction, TRtfGroup::Border},
    {"brdrw", 0, false, +TRtfAct::brdrw, rtaAction, TRtfGroup::Border},
    {"brdrcf", 0, false, +TRtfAct::brdrcf, rtaAction, TRtfGroup::Border},
    {"brsp", 0, false, +TRtfAct::brsp, rtaAction, TRtfGroup::Par},
    {"qzcellfrm", 0, false, +TRtfAct::qzcellfrm, rtaAction, TRtfGroup::Table},
    {"qzmaxpar", 0, false, +TRtfAct::qzmaxpar, rtaAction, TRtfGroup::Par},
    {"qzparnowwrap", 1, true, +TRtfAct::parNoWrap, rtaAction, TRtfGroup::Par},
    {"nowwrap", 1, true, +TRtfAct::parNoWrap, rtaAction, TRtfGroup::Par},
    {"qzformatted", 0, false, +TRtfAct::qzformatted, rtaAction, TRtfGroup::Par},
    {"qzparid", 0, false, +TRtfAct::qzparid, rtaAction, TRtfGroup::Par},
    {"qzparhide", 1, true, +TRtfAct::qzparhide, rtaAction, TRtfGroup::Par},
    {"qzreadonly", 1, true, +TRtfAct::qzreadonly, rtaAction, TRtfGroup::Par},
    {"qzparflg", 0, false, +TRtfAct::qzparflg, rtaAction, TRtfGroup::Par},
    {"tblstart", 0, false, +TRtfAct::tblstart, rtaAction, TRtfGroup::Table},
    {"tblend", 0, false, +TRtfAct::tblend, rtaAction, TRtfGroup::Table},
    // 200: end of row
    {"row", 0, false, +TRtfAct::row, rtaAction, TRtfGroup::Table},
    // 201: end of cell
    {"cell", 0, false, +TRtfAct::cell, rtaAction, TRtfGroup::Table},
    // 202: in table
    {"intbl", 0, false, +TRtfAct::intbl, rtaAction, TRtfGroup::Table},
    {"nestrow", 0, false, +TRtfAct::nestrow, rtaAction, TRtfGroup::Table},
    {"nestcell", 0, false, +TRtfAct::nestcell, rtaAction, TRtfGroup::Table},
    // 205: table nesting depth
    {"itap", 0, false, +TRtfAct::itap, rtaAction, TRtfGroup::Table},
    // 206: row definition start (row properties reset)
    {"trowd", 0, false, +TRtfAct::trowd, rtaAction, TRtfGroup::Table},
    {"tcelld", 0, false, +TRtfAct::tcelld, rtaAction, TRtfGroup::Table},
    {"irow", 0, false, +TRtfAct::irow, rtaAction, TRtfGroup::Table},
    {"irowband", 0, false, +TRtfAct::irowband, rtaAction, TRtfGroup::Table},
    {"lastrow", 0, false, +TRtfAct::lastrow, rtaAction, TRtfGroup::Table},
    {"trleft", 0, false, +TRtfAct::trleft, rtaAction, TRtfGroup::Table},
    // 212: cell right border position (adds a cell)
    {"cellx", 0, false, +TRtfAct::cellx, rtaAction, TRtfGroup::Table},
    {"clmgf", 0, false, +TRtfAct::clmgf, rtaAction, TRtfGroup::Table},
    {"clmrg", 0, false, +TRtfAct::clmrg, rtaAction, TRtfGroup::Table},
    {"clvmgf", 0, false, +TRtfAct::clvmgf, rtaAction, TRtfGroup::Table},
    {"clvmrg", 0, false, +TRtfAct::clvmrg, rtaAction, TRtfGroup::Table},
    {"trftswidth", 0, false, +TRtfAct::trftswidth, rtaAction, TRtfGroup::Table},
    {"trwwidth", 0, false, +TRtfAct::trwwidth, rtaAction, TRtfGroup::Table},
    {"trgaph", 0, false, +TRtfAct::trgaph, rtaAction, TRtfGroup::Table},
    {"tbllkborder", 4, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllkshading", 8, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllkfont", 16, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllkcolor", 32, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllkbestfit", 64, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllkhdrrows", 128, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllklastrow", 256, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllkhdrcols", 512, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"tbllklastcol", 1024, true, +TRtfAct::tableLook, rtaAction, TRtfGroup::Table},
    {"trautofit", 0, false, +TRtfAct::trautofit, rtaAction, TRtfGroup::Table},
    // 222: row flags: header row 1, footer row 2, keep 4, keep with next 8, right-to-left 32,
    //   hidden 2048 (ltrrow clears right-to-left)
    {"trhdr", 1, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"trhidden", 2048, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"trfooter", 2, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"trkeep", 4, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"trkeepfollow", 8, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"taprtl", 32, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"rtlrow", 32, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"ltrrow", 1000, true, +TRtfAct::rowFlag, rtaAction, TRtfGroup::Table},
    {"trql", 0, true, +TRtfAct::rowAlign, rtaAction, TRtfGroup::Table},
    {"trqc", 1, true, +TRtfAct::rowAlign, rtaAction, TRtfGroup::Table},
    {"trqr", 2, true, +TRtfAct::rowAlign, rtaAction, TRtfGroup::Table},
    {"trrh", 0, false, +TRtfAct::trrh, rtaAction, TRtfGroup::Table},
    {"trpaddl", 0, false, +TRtfAct::trpaddl, rtaAction, TRtfGroup::Table},
    {"trpaddt", 0, false, +TRtfAct::trpaddt, rtaAction, TRtfGroup::Table},
    {"trpaddr", 0, false, +TRtfAct::trpaddr, rtaAction, TRtfGroup::Table},
    {"trpaddb", 0, false, +TRtfAct::trpaddb, rtaAction, TRtfGroup::Table},
    {"trpaddfl", 0, false, +TRtfAct::trpaddfl, rtaAction, TRtfGroup::Table},
    {"trpaddft", 0, false, +TRtfAct::trpaddft, rtaAction, TRtfGroup::Table},
    {"trpaddfr", 0, false, +TRtfAct::trpaddfr, rtaAction, TRtfGroup::Table},
    {"trpaddfb", 0, false, +TRtfAct::trpaddfb, rtaAction, TRtfGroup::Table},
    {"trspdl", 0, false, +TRtfAct::trspdl, rtaAction, TRtfGroup::Table},
    {"trspdt", 0, false, +TRtfAct::trspdt, rtaAction, TRtfGroup::Table},
    {"trspdr", 0, false, +TRtfAct::trspdr, rtaAction, TRtfGroup::Table},
    {"trspdb", 0, false, +TRtfAct::trspdb, rtaAction, TRtfGroup::Table},
    {"trspdfl", 0, false, +TRtfAct::trspdfl, rtaAction, TRtfGroup::Table},
    {"trspdft", 0, false, +TRtfAct::trspdft, rtaAction, TRtfGroup::Table},
    {"trspdfr", 0, false, +TRtfAct::trspdfr, rtaAction, TRtfGroup::Table},
    {"trspdfb", 0, false, +TRtfAct::trspdfb, rtaAction, TRtfGroup::Table},
    {"clpadl", 0, false, +TRtfAct::clpadl, rtaAction, TRtfGroup::Table},
    {"clpadt", 0, false, +TRtfAct::clpadt, rtaAction, TRtfGroup::Table},
    {"clpadr", 0, false, +TRtfAct::clpadr, rtaAction, TRtfGroup::Table},
    {"clpadb", 0, false, +TRtfAct::clpadb, rtaAction, TRtfGroup::Table},
    {"clpadfl", 0, false, +TRtfAct::clpadfl, rtaAction, TRtfGroup::Table},
    {"clpadft", 0, false, +TRtfAct::clpadft, rtaAction, TRtfGroup::Table},
    {"clpadfr", 0, false, +TRtfAct::clpadfr, rtaAction, TRtfGroup::Table},
    {"clpadfb", 0, false, +TRtfAct::clpadfb, rtaAction, TRtfGroup::Table},
    {"clwwidth", 0, false, +TRtfAct::clwwidth, rtaAction, TRtfGroup::Table},
    {"clftswidth", 0, false, +TRtfAct::clftswidth, rtaAction, TRtfGroup::Table},
    // 252: picture type (2 bitmap, 3 EMF, 4 PNG, 5 JPEG, 6 Mac PICT)
    {"emfblip", 3, true, +TRtfAct::pictureType, rtaAction, TRtfGroup::Picture},
    {"bmpblip", 2, true, +TRtfAct::pictureType, rtaAction, TRtfGroup::Picture},
    {"wbmpfile", 2, true, +TRtfAct::pictureType, rtaAction, TRtfGroup::Picture},
    {"pngblip", 4, true, +TRtfAct::pictureType, rtaAction, TRtfGroup::Picture},
    {"jpegblip", 5, true, +TRtfAct::pictureType, rtaAction, TRtfGroup::Picture},
    {"macpict", 6, true, +TRtfAct::pictureType, rtaAction, TRtfGroup::Picture},
    {"pmmetafile", 0, false, +TRtfAct::pmmetafile, rtaAction, TRtfGroup::Picture},
    {"wmetafile", 1, false, +TRtfAct::wmetafile, rtaAction, TRtfGroup::Picture},
    {"picbmp", 0, false, +TRtfAct::picbmp, rtaAction, TRtfGroup::Picture},
    {"dibitmap", 0, false, +TRtfAct::dibitmap, rtaAction, TRtfGroup::Picture},
    {"wbitmap", 0, false, +TRtfAct::wbitmap, rtaAction, TRtfGroup::Picture},
    {"wbmbitspixel", 0, false, +TRtfAct::picbpp, rtaAction, TRtfGroup::Picture},
    {"picbpp", 0, false, +TRtfAct::picbpp, rtaAction, TRtfGroup::Picture},
    {"wbmplanes", 1, false, +TRtfAct::wbmplanes, rtaAction, TRtfGroup::Picture},
    {"wbmwidthbytes", 0, false, +TRtfAct::wbmwidthbytes, rtaAction, TRtfGroup::Picture},
    {"picw", 0, false, +TRtfAct::picw, rtaAction, TRtfGroup::Picture},
    {"pich", 0, false, +TRtfAct::pich, rtaAction, TRtfGroup::Picture},
    // 263: desired picture width (twips)
    {"picwgoal", 0, false, +TRtfAct::picwgoal, rtaAction, TRtfGroup::Picture},
    {"qzobjw", 0, false, +TRtfAct::picwgoal, rtaAction, TRtfGroup::Picture},
    {"pichgoal", 0, false, +TRtfAct::pichgoal, rtaAction, TRtfGroup::Picture},
    {"qzobjh", 0, false, +TRtfAct::pichgoal, rtaAction, TRtfGroup::Picture},
    {"picscalex", 100, false, +TRtfAct::picscalex, rtaAction, TRtfGroup::Picture},
    {"picscaley", 100, false, +TRtfAct::picscaley, rtaAction, TRtfGroup::Picture},
    {"picscaled", 0, false, +TRtfAct::picscaled, rtaAction, TRtfGroup::Picture},
    {"defshp", 0, false, +TRtfAct::defshp, rtaAction, TRtfGroup::Picture},
    {"piccropl", 0, false, +TRtfAct::piccropl, rtaAction, TRtfGroup::Picture},
    {"piccropr", 0, false, +TRtfAct::piccropr, rtaAction, TRtfGroup::Picture},
    {"piccropt", 0, false, +TRtfAct::piccropt, rtaAction, TRtfGroup::Picture},
    {"piccropb", 0, false, +TRtfAct::piccropb, rtaAction, TRtfGroup::Picture},
    {"bliptag", 0, false, +TRtfAct::bliptag, rtaAction, TRtfGroup::Picture},
    {"qzobjtag", 0, false, +TRtfAct::bliptag, rtaAction, TRtfGroup::Picture},
    {"blipupi", 0, false, +TRtfAct::blipupi, rtaAction, TRtfGroup::Picture},
    {"ppar", 1, true, +TRtfAct::anchor, rtaAction, TRtfGroup::Picture},
    {"ppag", 2, true, +TRtfAct::anchor, rtaAction, TRtfGroup::Picture},
    {"relx", 0, false, +TRtfAct::relx, rtaAction, TRtfGroup::Picture},
    {"rely", 0, false, +TRtfAct::rely, rtaAction, TRtfGroup::Picture},
    {"picwrap", 0, false, +TRtfAct::picwrap, rtaAction, TRtfGroup::Picture},
    {"qzomode", 0, false, +TRtfAct::qzomode, rtaAction, TRtfGroup::Picture},
    {"qzoframe", 0, false, +TRtfAct::qzoframe, rtaAction, TRtfGroup::Shape},
    {"qzfopen", 0, false, +TRtfAct::qzfopen, rtaAction, TRtfGroup::Shape},
    {"qzfclose", 0, false, +TRtfAct::qzfclose, rtaAction, TRtfGroup::Shape},
    {"qziparam", 0, false, +TRtfAct::qziparam, rtaAction, TRtfGroup::Shape},
    {"shpleft", 0, false, +TRtfAct::shpleft, rtaAction, TRtfGroup::Shape},
    {"shptop", 0, false, +TRtfAct::shptop, rtaAction, TRtfGroup::Shape},
    {"shpright", 0, false, +TRtfAct::shpright, rtaAction, TRtfGroup::Shape},
    {"shpbottom", 0, false, +TRtfAct::shpbottom, rtaAction, TRtfGroup::Shape},
    {"shpfhdr", 0, false, +TRtfAct::shpfhdr, rtaAction, TRtfGroup::Shape},
    {"shpbypage", 0, false, +TRtfAct::shpbypage, rtaAction, TRtfGroup::Shape},
    {"shpbypara", 0, false, +TRtfAct::shpbypara, rtaAction, TRtfGroup::Shape},
    {"shpwr", 0, false, +TRtfAct::shpwr, rtaAction, TRtfGroup::Shape},
    {"shpwrk", 0, false, +TRtfAct::shpwrk, rtaAction, TRtfGroup::Shape},
    {"shpfblwtxt", 0, false, +TRtfAct::shpfblwtxt, rtaAction, TRtfGroup::Shape},
    {"shpbxpage", 0, false, +TRtfAct::shapeXAnchor, rtaAction, TRtfGroup::Shape},
    {"shpbxpara", 1, false, +TRtfAct::shapeXAnchor, rtaAction, TRtfGroup::Shape},
    {"shpbxcolumn", 2, false, +TRtfAct::shapeXAnchor, rtaAction, TRtfGroup::Shape},
    {"pgnx", 0, false, +TRtfAct::pgnx, rtaAction, TRtfGroup::Shape},
    {"pgny", 0, false, +TRtfAct::pgny, rtaAction, TRtfGroup::Shape},
    {"pgndec", 1, true, +TRtfAct::pageNumbering, rtaAction, TRtfGroup::Section},
    {"pgnucrm", 2, true, +TRtfAct::pageNumbering, rtaAction, TRtfGroup::Section},
    {"pgnlcrm", 3, true, +TRtfAct::pageNumbering, rtaAction, TRtfGroup::Section},
    {"pgnucltr", 4, true, +TRtfAct::pageNumbering, rtaAction, TRtfGroup::Section},
    {"pgnlcltr", 5, true, +TRtfAct::pageNumbering, rtaAction, TRtfGroup::Section},
    {"pgnrestart", 6, true, +TRtfAct::pageNumbering, rtaAction, TRtfGroup::Section},
    // 298: paper width / section page width (twips)
    {"paperw", 12240, false, +TRtfAct::paperw, rtaAction, TRtfGroup::Page},
    {"paperh", 15480, false, +TRtfAct::paperh, rtaAction, TRtfGroup::Page},
    {"margl", 1800, false, +TRtfAct::margl, rtaAction, TRtfGroup::Page},
    {"margr", 1800, false, +TRtfAct::margr, rtaAction, TRtfGroup::Page},
    {"margt", 1440, false, +TRtfAct::margt, rtaAction, TRtfGroup::Page},
    {"margb", 1440, false, +TRtfAct::margb, rtaAction, TRtfGroup::Page},
    {"facingp", 1, true, +TRtfAct::facingp, rtaAction, TRtfGroup::Page},
    {"landscape", 1, true, +TRtfAct::landscape, rtaAction, TRtfGroup::Page},
    {"deftab", 720, false, +TRtfAct::deftab, rtaAction, TRtfGroup::Page},
    {"qzspecialhf", 0, false, +TRtfAct::qzspecialhf, rtaAction, TRtfGroup::Page},
    {"margh", 254, false, +TRtfAct::headery, rtaAction, TRtfGroup::Page},
    {"headery", 254, false, +TRtfAct::headery, rtaAction, TRtfGroup::Page},
    {"margf", 254, false, +TRtfAct::footery, rtaAction, TRtfGroup::Page},
    {"footery", 254, false, +TRtfAct::footery, rtaAction, TRtfGroup::Page},
    {"qzprheadfoot", 0, false, +TRtfAct::qzprheadfoot, rtaAction, TRtfGroup::Page},
    {"titlepg", 1, true, +TRtfAct::titlepg, rtaAction, TRtfGroup::Page},
    {"margmirror", 1, true, +TRtfAct::margmirror, rtaAction, TRtfGroup::Page},
    {"pgbrdrhead", 1, false, +TRtfAct::pageBorder, rtaAction, TRtfGroup::Section},
    {"pgbrdrfoot", 2, false, +TRtfAct::pageBorder, rtaAction, TRtfGroup::Section},
    {"pgbrdrt", 3, false, +TRtfAct::pageBorder, rtaAction, TRtfGroup::Section},
    {"pgbrdrb", 4, false, +TRtfAct::pageBorder, rtaAction, TRtfGroup::Section},
    {"pgbrdrl", 5, false, +TRtfAct::pageBorder, rtaAction, TRtfGroup::Section},
    {"pgbrdrr", 6, false, +TRtfAct::pageBorder, rtaAction, TRtfGroup::Section},
    {"brdrart", 0, true, +TRtfAct::brdrart, rtaAction, TRtfGroup::Section},
    {"pgnstart", 1, false, +TRtfAct::pgnstart, rtaAction, TRtfGroup::Section},
    // 316: page break before the paragraph
    {"pagebb", 0, false, +TRtfAct::pagebb, rtaAction, TRtfGroup::Par},
    // 317: hard page break before the next paragraph (value 10: column break)
    {"page", 0, false, +TRtfAct::pageBreak, rtaAction, TRtfGroup::Par},
    {"column", 10, true, +TRtfAct::pageBreak, rtaAction, TRtfGroup::Par},
    // 318: end of paragraph
    {"par", 0, false, +TRtfAct::par, rtaAction, TRtfGroup::Par},
    // 319: section end (value 0) or section format reset (value 1)
    {"sect", 0, true, +TRtfAct::section, rtaAction, TRtfGroup::Section},
    {"sectd", 1, true, +TRtfAct::section, rtaAction, TRtfGroup::Section},
    // 320: section break kind (0 page, 1 even, 2 odd, 3 none, 4 column)
    {"sbknone", 3, true, +TRtfAct::sectionBreak, rtaAction, TRtfGroup::Section},
    {"sbkcol", 4, true, +TRtfAct::sectionBreak, rtaAction, TRtfGroup::Section},
    {"sbkpage", 0, true, +TRtfAct::sectionBreak, rtaAction, TRtfGroup::Section},
    {"sbkeven", 1, true, +TRtfAct::sectionBreak, rtaAction, TRtfGroup::Section},
    {"sbkodd", 2, true, +TRtfAct::sectionBreak, rtaAction, TRtfGroup::Section},
    {"rtlpar", 1, true, +TRtfAct::direction, rtaAction, TRtfGroup::Par},
    {"ltrpar", 0, true, +TRtfAct::direction, rtaAction, TRtfGroup::Par},
    {"qzshppos", 0, false, +TRtfAct::qzshppos, rtaAction, TRtfGroup::Shape},
    {"sectionpg", 1, true, +TRtfAct::sectionpg, rtaAction, TRtfGroup::Section},
    {"qzresoutl", 1, true, +TRtfAct::qzresoutl, rtaAction, TRtfGroup::Par},
    {"qzrelx", 0, false, +TRtfAct::qzrelx, rtaAction, TRtfGroup::Shape},
    {"qzignpar", 0, false, +TRtfAct::qzignpar, rtaAction, TRtfGroup::Par},
    {"qzpage", 0, false, +TRtfAct::qzpage, rtaAction, TRtfGroup::Shape},
    {"qzframeparam", 0, false, +TRtfAct::qzframeparam, rtaAction, TRtfGroup::Shape},
    {"qzmodeparam", 0, false, +TRtfAct::qzmodeparam, rtaAction, TRtfGroup::Shape},
    {"qzshpflg", 1, false, +TRtfAct::qzshpflg, rtaAction, TRtfGroup::Shape},
    {"posrelh", 2, false, +TRtfAct::posrelh, rtaAction, TRtfGroup::Shape},
    {"posrelv", 2, false, +TRtfAct::posrelv, rtaAction, TRtfGroup::Shape},
    {"shpbxignore", 1, false, +TRtfAct::shpbxignore, rtaAction, TRtfGroup::Shape},
    {"shpbyignore", 1, false, +TRtfAct::shpbyignore, rtaAction, TRtfGroup::Shape},
    {"widctlpar", 1, true, +TRtfAct::widowControl, rtaAction, TRtfGroup::Par},
    {"nowidctlpar", 2, true, +TRtfAct::widowControl, rtaAction, TRtfGroup::Par},
    {"shprotation", 0, false, +TRtfAct::shprotation, rtaAction, TRtfGroup::Shape},
    {"shp", 0, false, +TRtfAct::shp, rtaAction, TRtfGroup::Shape},
    {"qzrender", 0, false, +TRtfAct::qzrender, rtaAction, TRtfGroup::Shape},
    {"shpbxmargin", 2, false, +TRtfAct::shpbxmargin, rtaAction, TRtfGroup::Shape},
    {"shpbymargin", 2, false, +TRtfAct::shpbymargin, rtaAction, TRtfGroup::Shape},
    // 500: paragraph style number (applies the style; in the style sheet: the style being defined)
    {"s", 0, false, +TRtfAct::s, rtaAction, TRtfGroup::Style},
    // 501: character style number (applies the character style)
    {"cs", 0, false, +TRtfAct::cs, rtaAction, TRtfGroup::Style},
    {"ds", 0, false, +TRtfAct::ds, rtaAction, TRtfGroup::Style},
    {"fn", 0, false, +TRtfAct::fn, rtaAction, TRtfGroup::Style},
    {"additive", 0, false, +TRtfAct::additive, rtaAction, TRtfGroup::Style},
    {"sbasedon", 0, false, +TRtfAct::sbasedon, rtaAction, TRtfGroup::Style},
    {"snext", 0, false, +TRtfAct::snext, rtaAction, TRtfGroup::Style},
    {"shidden", 0, false, +TRtfAct::shidden, rtaAction, TRtfGroup::Style},
    {"autoupd", 0, false, +TRtfAct::autoupd, rtaAction, TRtfGroup::Style},
    {"listid", 0, false, +TRtfAct::listid, rtaAction, TRtfGroup::List},
    {"levelid", 0, false, +TRtfAct::listid, rtaAction, TRtfGroup::List},
    {"outlinelevel", 0, false, +TRtfAct::outlinelevel, rtaAction, TRtfGroup::List},
    {"listtemplateid", 0, false, +TRtfAct::listtemplateid, rtaAction, TRtfGroup::List},
    {"listsimple", 0, false, +TRtfAct::listsimple, rtaAction, TRtfGroup::List},
    {"listhybrid", 0, true, +TRtfAct::listsimple, rtaAction, TRtfGroup::List},
    {"listrestarthdn", 0, false, +TRtfAct::listrestarthdn, rtaAction, TRtfGroup::List},
    {"liststyleid", 0, false, +TRtfAct::liststyleid, rtaAction, TRtfGroup::List},
    {"levelstartat", 0, false, +TRtfAct::levelstartat, rtaAction, TRtfGroup::List},
    {"levelnfc", 0, false, +TRtfAct::levelnfc, rtaAction, TRtfGroup::List},
    {"levelnfcn", 0, false, +TRtfAct::levelnfc, rtaAction, TRtfGroup::List},
    {"leveljc", 0, false, +TRtfAct::leveljc, rtaAction, TRtfGroup::List},
    {"leveljcn", 0, false, +TRtfAct::leveljc, rtaAction, TRtfGroup::List},
    {"levelold", 0, false, +TRtfAct::levelold, rtaAction, TRtfGroup::List},
    {"levelprev", 0, false, +TRtfAct::levelprev, rtaAction, TRtfGroup::List},
    {"levelprevspace", 0, false, +TRtfAct::levelprevspace, rtaAction, TRtfGroup::List},
    {"levelindent", 0, false, +TRtfAct::levelindent, rtaAction, TRtfGroup::List},
    {"levelspace", 0, false, +TRtfAct::levelspace, rtaAction, TRtfGroup::List},
    {"levelfollow", 0, false, +TRtfAct::levelfollow, rtaAction, TRtfGroup::List},
    {"levellegal", 0, false, +TRtfAct::levellegal, rtaAction, TRtfGroup::List},
    {"levelnorestart", 0, false, +TRtfAct::levelnorestart, rtaAction, TRtfGroup::List},
    {"levelpicture", 0, false, +TRtfAct::levelpicture, rtaAction, TRtfGroup::List},
    {"listoverridecount", 0, false, +TRtfAct::listoverridecount, rtaAction, TRtfGroup::List},
    // 531: list override number of the paragraph: applies the numbering style
    {"ls", 0, false, +TRtfAct::ls, rtaAction, TRtfGroup::List},
    // 532: QzAT_NumberLevel = list level of the paragraph
    {"ilvl", 0, false, +TRtfAct::ilvl, rtaAction, TRtfGroup::List},
    {"pnlvl", 0, false, +TRtfAct::pnLevel, rtaAction, TRtfGroup::List},
    {"pnlvlbody", 10, true, +TRtfAct::pnLevel, rtaAction, TRtfGroup::List},
    {"pnlvlblt", 24, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pndec", 1, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnucltr", 4, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnlcltr", 5, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnucrm", 2, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnlcrm", 3, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnord", 6, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnordt", 8, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pncard", 7, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pncnum", 19, true, +TRtfAct::pnMode, rtaAction, TRtfGroup::List},
    {"pnindent", 0, false, +TRtfAct::pnindent, rtaAction, TRtfGroup::List},
    {"pnf", 0, false, +TRtfAct::pnf, rtaAction, TRtfGroup::List},
    {"pnfs", 0, false, +TRtfAct::pnfs, rtaAction, TRtfGroup::List},
    {"pnprev", 2, true, +TRtfAct::pnFlags, rtaAction, TRtfGroup::List},
    {"pnhang", 512, true, +TRtfAct::pnFlags, rtaAction, TRtfGroup::List},
    {"pnstart", 1, false, +TRtfAct::pnstart, rtaAction, TRtfGroup::List},
    {"pnlvlcont", 2048, true, +TRtfAct::pnlvlcont, rtaAction, TRtfGroup::List},
    {"proptype", 0, false, +TRtfAct::proptype, rtaAction, TRtfGroup::Document},
    // 542: ansicpg: code page for 8-bit text (0 to 65001)
    {"ansicpg", 1252, false, +TRtfAct::codePage, rtaAction, TRtfGroup::Document},
    {"mac", 10000, true, +TRtfAct::codePage, rtaAction, TRtfGroup::Document},
    {"pc", 437, true, +TRtfAct::codePage, rtaAction, TRtfGroup::Document},
    {"pca", 850, true, +TRtfAct::codePage, rtaAction, TRtfGroup::Document},
    // 543: fallback character count after u
    {"uc", 2, false, +TRtfAct::uc, rtaAction, TRtfGroup::Document},
    {"u", 0, false, +TRtfAct::u, rtaAction, TRtfGroup::Document},
    // 545: default font number
    {"deff", 0, false, +TRtfAct::deff, rtaAction, TRtfGroup::Document},
    {"ffmaxlen", 0, false, +TRtfAct::ffmaxlen, rtaAction, TRtfGroup::Document},
    {"fldedit", 0, false, +TRtfAct::fldedit, rtaAction, TRtfGroup::Document},
    {"inspnt", 0, false, +TRtfAct::inspnt, rtaAction, TRtfGroup::Document},
    {"inaut", 1, false, +TRtfAct::inaut, rtaAction, TRtfGroup::Document},
    {"qzrtf", 1, false, +TRtfAct::qzrtf, rtaAction, TRtfGroup::Document},
    {"qzfnnr", 0, false, +TRtfAct::qzfnnr, rtaAction, TRtfGroup::Document},
    {"qznr", 0, false, +TRtfAct::qznr, rtaAction, TRtfGroup::Document},
    {"qzsnr", 0, false, +TRtfAct::qzsnr, rtaAction, TRtfGroup::Document},
    {"tblleft", 0, false, +TRtfAct::tblleft, rtaAction, TRtfGroup::Document},
    {"tblright", 0, false, +TRtfAct::tblright, rtaAction, TRtfGroup::Document},
    {"toc", 0, false, +TRtfAct::toc, rtaAction, TRtfGroup::Document},
    {"expndtw", 0, false, +TRtfAct::expndtw, rtaAction, TRtfGroup::Char},
    {"qzlevel", 0, false, +TRtfAct::qzlevel, rtaAction, TRtfGroup::Par},
    // 571: date, date variants, time or page number object
    {"chdate", 1, true, +TRtfAct::dateTimeObject, rtaAction, TRtfGroup::Text},
    {"chdpl", 2, true, +TRtfAct::dateTimeObject, rtaAction, TRtfGroup::Text},
    {"chdpa", 3, true, +TRtfAct::dateTimeObject, rtaAction, TRtfGroup::Text},
    {"chtime", 4, true, +TRtfAct::dateTimeObject, rtaAction, TRtfGroup::Text},
    {"chpgn", 5, true, +TRtfAct::dateTimeObject, rtaAction, TRtfGroup::Text},
    {"-", 0, false, +TRtfAct::optionalHyphen, rtaAction, TRtfGroup::Text},
    {"qzoutlinebreak", 1, true, +TRtfAct::outlineBreak, rtaAction, TRtfGroup::Par},
    {"caps", 1, false, +TRtfAct::caps, rtaAction, TRtfGroup::Char},
    {"qzparsel", 0, false, +TRtfAct::qzparsel, rtaAction, TRtfGroup::Par},
    {"qzhzlino", 0, false, +TRtfAct::qzhzlino, rtaAction, TRtfGroup::Text},
    {"qzhzlinc", 0, false, +TRtfAct::qzhzlinc, rtaAction, TRtfGroup::Text},
    {"qzhzlinw", 0, false, +TRtfAct::qzhzlinw, rtaAction, TRtfGroup::Text},
    // 581: horizontal line: inserts a qzobjHorizontalLine object with the collected colour, width
    //   and offsets
    {"qzhzline", 0, false, +TRtfAct::qzhzline, rtaAction, TRtfGroup::Text},
    {"qzhzlinetw", 0, false, +TRtfAct::qzhzlinetw, rtaAction, TRtfGroup::Text},
    {"lower", 1, false, +TRtfAct::lower, rtaAction, TRtfGroup::Char},
    {"scaps", 1, false, +TRtfAct::scaps, rtaAction, TRtfGroup::Char},
    {"sdefault", 1, false, +TRtfAct::sdefault, rtaAction, TRtfGroup::Style},
    {"shpz", 0, false, +TRtfAct::shpz, rtaAction, TRtfGroup::Shape},
    // 590: run type of the following text: 0 low ANSI, 1 high ANSI, 2 double-byte
    {"loch", 0, true, +TRtfAct::runType, rtaAction, TRtfGroup::Char},
    {"hich", 1, true, +TRtfAct::runType, rtaAction, TRtfGroup::Char},
    {"dbch", 2, true, +TRtfAct::runType, rtaAction, TRtfGroup::Char},
    // 591: associated font: the font of the current run type
    {"af", 0, false, +TRtfAct::af, rtaAction, TRtfGroup::Char},
    {"absw", 0, false, +TRtfAct::absw, rtaAction, TRtfGroup::Frame},
    {"absh", 0, false, +TRtfAct::absh, rtaAction, TRtfGroup::Frame},
    {"pvpara", 0, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"pvmrg", 1, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"pvpg", 2, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posyil", 3, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posyt", 4, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posyc", 5, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posyb", 6, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posyin", 7, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posyout", 8, true, +TRtfAct::frameVertAnchor, rtaAction, TRtfGroup::Frame},
    {"posx", 0, false, +TRtfAct::posx, rtaAction, TRtfGroup::Frame},
    {"posnegx", 0, false, +TRtfAct::posx, rtaAction, TRtfGroup::Frame},
    {"posy", 0, false, +TRtfAct::posy, rtaAction, TRtfGroup::Frame},
    {"posnegy", 0, false, +TRtfAct::posy, rtaAction, TRtfGroup::Frame},
    {"abslock", 0, false, +TRtfAct::abslock, rtaAction, TRtfGroup::Frame},
    {"nowrap", 0, false, +TRtfAct::nowrap, rtaAction, TRtfGroup::Frame},
    {"dxfrtext", 0, false, +TRtfAct::dxfrtext, rtaAction, TRtfGroup::Frame},
    {"dxfrtextx", 0, false, +TRtfAct::dxfrtextx, rtaAction, TRtfGroup::Frame},
    {"dxfrtexty", 0, false, +TRtfAct::dxfrtexty, rtaAction, TRtfGroup::Frame},
    {"frmtxlrtb", 1, true, +TRtfAct::frameTextFlow, rtaAction, TRtfGroup::Frame},
    {"frmtxtbrl", 2, true, +TRtfAct::frameTextFlow, rtaAction, TRtfGroup::Frame},
    {"frmtxbtlr", 3, true, +TRtfAct::frameTextFlow, rtaAction, TRtfGroup::Frame},
    {"frmtxlrtbv", 4, true, +TRtfAct::frameTextFlow, rtaAction, TRtfGroup::Frame},
    {"frmtxtbrlv", 5, true, +TRtfAct::frameTextFlow, rtaAction, TRtfGroup::Frame},
    // 1013: column count of the section
    {"cols", 1, false, +TRtfAct::cols, rtaAction, TRtfGroup::Section},
    {"colsx", 1, false, +TRtfAct::colsx, rtaAction, TRtfGroup::Section},
    {"colsy", 1, false, +TRtfAct::colsy, rtaAction, TRtfGroup::Section},
    {"colsw", 1, false, +TRtfAct::colsw, rtaAction, TRtfGroup::Section},
    {"colno", 1, false, +TRtfAct::colno, rtaAction, TRtfGroup::Section},
    {"colsr", 1, false, +TRtfAct::colsr, rtaAction, TRtfGroup::Section},
    {"linebetcol", 1, true, +TRtfAct::linebetcol, rtaAction, TRtfGroup::Section},
    {"colflg", 0, false, +TRtfAct::colflg, rtaAction, TRtfGroup::Section},
    // 1021: OLE object start (skipped when the next image is to be ignored)
    {"object", 0, false, +TRtfAct::object, rtaAction, TRtfGroup::Object},
    {"result", 0, false, +TRtfAct::result, rtaAction, TRtfGroup::Object},
    {"objw", 0, false, +TRtfAct::objw, rtaAction, TRtfGroup::Object},
    {"objh", 0, false, +TRtfAct::objh, rtaAction, TRtfGroup::Object},
    {"objupdate", 1, true, +TRtfAct::objupdate, rtaAction, TRtfGroup::Object},
    {"dpx", 0, false, +TRtfAct::dpx, rtaAction, TRtfGroup::Drawing},
    {"dpy", 0, false, +TRtfAct::dpy, rtaAction, TRtfGroup::Drawing},
    {"dpxsize", 0, false, +TRtfAct::dpxsize, rtaAction, TRtfGroup::Drawing},
    {"dpysize", 0, false, +TRtfAct::dpysize, rtaAction, TRtfGroup::Drawing},
    {"dpfillfgcr", 0, false, +TRtfAct::dpfillfgcr, rtaAction, TRtfGroup::Drawing},
    {"dpfillfgcg", 0, false, +TRtfAct::dpfillfgcg, rtaAction, TRtfGroup::Drawing},
    {"dpfillfgcb", 0, false, +TRtfAct::dpfillfgcb, rtaAction, TRtfGroup::Drawing},
    {"dpfillbgcr", 0, false, +TRtfAct::dpfillbgcr, rtaAction, TRtfGroup::Drawing},
    {"dpfillbgcg", 0, false, +TRtfAct::dpfillbgcg, rtaAction, TRtfGroup::Drawing},
    {"dpfillbgcb", 0, false, +TRtfAct::dpfillbgcb, rtaAction, TRtfGroup::Drawing},
    {"dpfillpat", 0, false, +TRtfAct::dpfillpat, rtaAction, TRtfGroup::Drawing},
    {"dplinew", 0, false, +TRtfAct::dplinew, rtaAction, TRtfGroup::Drawing},
    {"dplinecor", 0, false, +TRtfAct::dplinecor, rtaAction, TRtfGroup::Drawing},
    {"dplinecog", 0, false, +TRtfAct::dplinecog, rtaAction, TRtfGroup::Drawing},
    {"dplinecob", 0, false, +TRtfAct::dplinecob, rtaAction, TRtfGroup::Drawing},
    // Section actions: change the current section's page.
    // 298: section page width
    {"pgwsxn", 12240, false, +TRtfAct::paperw, rtaSectionAction, TRtfGroup::Page},
    {"pghsxn", 15480, false, +TRtfAct::paperh, rtaSectionAction, TRtfGroup::Page},
    {"marglsxn", 1800, false, +TRtfAct::margl, rtaSectionAction, TRtfGroup::Page},
    {"margrsxn", 1800, false, +TRtfAct::margr, rtaSectionAction, TRtfGroup::Page},
    {"margtsxn", 1440, false, +TRtfAct::margt, rtaSectionAction, TRtfGroup::Page},
    {"margbsxn", 1440, false, +TRtfAct::margb, rtaSectionAction, TRtfGroup::Page},
    // 305: section landscape
    {"lndscpsxn", 1, true, +TRtfAct::landscape, rtaSectionAction, TRtfGroup::Page},
    {"margmirsxn", 1, true, +TRtfAct::margmirror, rtaSectionAction, TRtfGroup::Page},
};

// The count comes from the initializer itself, so adding or removing a row resizes
// TTagIndex::Order and every loop bound below without another edit. A tag's row number is its
// position in kTags, which is also its position in the span that RTFTagTable answers.
constexpr std::size_t kTagCount = std::size(kTags);
// Order holds row numbers from 0 to kTagCount - 1 and Start holds bucket bounds up to kTagCount
// itself, since Start[256] is the total. Both are std::uint16_t, and keeping kTagCount at or below
// 65535 means every static_cast to 16 bits in BuildIndex keeps its value. A table grown past that
// fails to compile here instead of wrapping row numbers and sending lookups to wrong rows.
static_assert(kTagCount < 65536, "row numbers are kept in 16 bits");

// Declared constexpr so a static_assert can run it over every row during compilation. It answers
// false at the first empty name or at the first byte from 'A' to 'Z'. Only those 26 ASCII bytes
// count as upper case, so digits, punctuation such as "-" or "~", control bytes such as "\n", and
// bytes of 128 and above all pass.
constexpr bool AllNamesLowerCase() {
    // Rows are visited in registration order. No index exists yet at this point, and none is
    // needed, because each row is checked on its own.
    for (const TQzRTFTagParams& tag : kTags) {
        // The empty test also matters to the rest of this file: TagLess, BuildIndex and
        // NamesUnique read Name[0] of every row. An empty row is therefore reported by the assert
        // below with its own message, before any of those reads.
        if (tag.Name.empty()) return false;
        // Each byte is tested separately, so one upper-case letter anywhere fails the whole table;
        // "Par" and "pAr" are rejected alike.
        for (char c : tag.Name)
            if (c >= 'A' && c <= 'Z') return false;
    }
    // Reached only when every row passed both tests. For the current table the static_assert below
    // proves this, so FindRTFTag and its callers may rely on every row being lower case and
    // non-empty.
    return true;
}
// A name with an upper-case letter could never match: the tokenizer lower-cases words.
static_assert(AllNamesLowerCase(), "RTF tag names must be lower case and not empty");

// Lookup order: first byte, then length, then bytes. The first byte selects a bucket and
// the length comparison settles most steps of the binary search inside it.
constexpr bool TagLess(std::string_view a, std::string_view b) {
    // The first byte is compared as unsigned char so that this order matches the bucket walk in
    // BuildIndex, which counts b upward from 0 to 255. If it were compared as a plain char, which
    // may be signed, a byte of 128 or more would sort ahead of byte 0, and its rows would fall
    // outside the bucket the walk assigns to them. Both views must be non-empty. The asserts above
    // ensure that for the rows, and the empty check in FindRTFTag ensures it for the key.
    if (a[0] != b[0]) return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    // Inside one bucket, shorter names come first whatever their letters. "b" precedes "bin", and
    // "box" (three bytes) precedes "blue" (four), even though "blue" is smaller in plain string
    // order.
    if (a.size() != b.size()) return a.size() < b.size();
    // Only names with the same first byte and the same length reach this line, and
    // std::string_view ordering then decides; for example, "bin" sorts before "box". Two names
    // compare equal here only when they are the same bytes. That makes the order strict and total
    // over distinct names, which is what std::sort and std::lower_bound require.
    return a < b;
}

// The lookup index, computed once by BuildIndex and held as the constant kIndex. Order sorts the
// row numbers by TagLess without moving any row of kTags. Start cuts Order into 256 buckets by
// first byte, so FindRTFTag binary-searches only the rows that share the key's first byte.
struct TTagIndex {
    // A permutation of 0 to kTagCount - 1, so each row appears exactly once. Because TagLess ranks
    // the first byte before anything else, the rows that share a first byte sit next to each other
    // here.
    std::array<std::uint16_t, kTagCount> Order{};  // row numbers in lookup order
    // There are 257 entries so that Start[b + 1] exists even for b = 255, and an empty bucket has
    // Start[b] == Start[b + 1]. Traced for the current table: "\n" sorts first, then "\r", "-",
    // "\\" and "_". So Start[0] to Start[10] are 0, Start[11] to Start[13] are 1, Start[14] to
    // Start[45] are 2, Start[46] to Start[92] are 3, Start[93] to Start[95] are 4, and Start[96]
    // and Start[97] are 5, where the rows starting with 'a' begin.
    std::array<std::uint16_t, 257> Start{};        // bucket of byte b is Order[Start[b], Start[b + 1])
};

// Runs only during the constant evaluation of kIndex; std::sort is usable here because it is
// constexpr since C++20. The work is one sort of kTagCount row numbers plus one linear walk over
// 256 byte values and kTagCount rows. All of it is paid at compile time.
constexpr TTagIndex BuildIndex() {
    // Both arrays start zeroed through their {} initializers, so every element has a defined value
    // during constant evaluation, even before the loops below write it.
    TTagIndex index;
    // The identity permutation: before sorting, Order[i] names row i, so the sort below starts
    // from registration order.
    for (std::size_t i = 0; i < kTagCount; ++i) index.Order[i] = static_cast<std::uint16_t>(i);
    // Sorts the 16-bit row numbers, not the rows, so kTags keeps its registration order for
    // RTFTagTable while lookups follow TagLess. Equal names would compare neither less nor
    // greater, and std::sort does not keep their relative order, so their places would be
    // arbitrary; NamesUnique rejects that case.
    std::sort(index.Order.begin(), index.Order.end(),
              [](std::uint16_t a, std::uint16_t b) { return TagLess(kTags[a].Name, kTags[b].Name); });
    // One cursor into Order, shared by all 256 buckets. It only moves forward, so each row is
    // passed exactly once across the whole walk.
    std::size_t row = 0;
    // Bytes are walked upward from 0, the same direction in which TagLess sorts first bytes. The
    // rows for each byte are therefore met exactly when b reaches that byte, and no bucket needs a
    // search.
    for (std::size_t b = 0; b < 256; ++b) {
        // Recorded before the inner loop advances, so Start[b] is the first row of bucket b. For a
        // byte that starts no name, it equals the next bucket's start. The inner loop then
        // consumes every row whose first byte is b; at b = 10, for example, it takes the single
        // "\n" row and moves the cursor from 0 to 1.
        index.Start[b] = static_cast<std::uint16_t>(row);
        while (row < kTagCount && static_cast<unsigned char>(kTags[index.Order[row]].Name[0]) == b) ++row;
    }
    // After b = 255 the cursor has passed every row, because every first byte lies in 0 to 255, so
    // row equals kTagCount here. Writing it closes the last bucket and lets FindRTFTag read
    // Start[first + 1] when first is 255.
    index.Start[256] = static_cast<std::uint16_t>(row);
    // Returned by value into the constexpr kIndex; no part of the index is computed at run time.
    return index;
}

// A constexpr variable is constant-initialized, so the index is complete before any code runs, and
// FindRTFTag needs no setup call and no first-use check. The static_asserts around it are checked
// during the same compilation, so a table that breaks their rules never builds.
constexpr TTagIndex kIndex = BuildIndex();

// Uses the sorted Order instead of comparing every pair. Identical names share their first byte,
// length and bytes, so TagLess places them side by side, and one pass over neighbours finds any
// duplicate.
constexpr bool NamesUnique() {
    // Starts at 1 so that each step compares a row with the one before it. A table of kTagCount
    // rows takes kTagCount - 1 comparisons, and a one-row table takes none.
    for (std::size_t i = 1; i < kTagCount; ++i)
        if (kTags[kIndex.Order[i - 1]].Name == kTags[kIndex.Order[i]].Name) return false;
    // Reached only when no two neighbours match. Two "tab" rows, for example, would stop the build
    // at the assert below rather than leave FindRTFTag answering whichever of them the sort
    // happened to place first.
    return true;
}
// With unique names the first match is the only one, so lookup order cannot change a result.
static_assert(NamesUnique(), "RTF tag names must be unique");

}  // namespace

// Answers all kTagCount rows in registration order, the order written above, not the lookup order
// of kIndex. The view refers to an array with static storage duration, so it stays valid for the
// whole run and can be kept and iterated at any time.
std::span<const TQzRTFTagParams> RTFTagTable() { return kTags; }

// Answers the row whose name equals name byte for byte, or nullptr. The match is case-sensitive
// and every row is lower case, so a caller must pass lower-case letters, as the tokenizer's Name()
// provides; "Par" finds nothing. A returned pointer refers into kTags and stays valid for the
// whole run. The name view is only read during the call and need not be null-terminated.
const TQzRTFTagParams* FindRTFTag(std::string_view name) {
    // Also protects the read of name[0] below. An empty name could never match anyway, because
    // every row's name is non-empty.
    if (name.empty()) return nullptr;
    // Cast to unsigned char so that a byte of 128 or more indexes Start[128] to Start[255] rather
    // than a negative position. This matches the unsigned order used by TagLess and BuildIndex.
    const unsigned char first = static_cast<unsigned char>(name[0]);
    // The first row of the key's bucket. For the name "zz", Start['z'] selects the rows that start
    // with 'z'.
    const auto begin = kIndex.Order.begin() + kIndex.Start[first];
    // first + 1 is at most 256, the last valid index of Start. For a byte that starts no name, end
    // equals begin and the search below answers end at once; this happens, for example, for any
    // name that starts with an upper-case letter.
    const auto end = kIndex.Order.begin() + kIndex.Start[first + 1];
    // lower_bound answers the first row in the bucket whose name is not less than the key under
    // TagLess. Sort and search share TagLess, so the bucket is ordered as the search expects.
    // Traced for "zz": the 'z' bucket holds only "zorvane", which is longer (7 bytes against 2),
    // so it is not less than the key and the search stops on it.
    const auto it = std::lower_bound(begin, end, name, [](std::uint16_t row, std::string_view key) {
        // The lambda takes the element first and the key second, the order in which
        // std::lower_bound passes them. The key shares the bucket's first byte, so each comparison
        // is settled by length, then by bytes.
        return TagLess(kTags[row].Name, key);
    });
    // end means every name in the bucket sorts before the key. Otherwise the search found the
    // first name not less than the key, which is a match only if it is equal. Testing end first
    // keeps *it from being read at end, which may be one past Order. In the "zz" trace the row
    // holds "zorvane", so the answer is nullptr.
    if (it == end || kTags[*it].Name != name) return nullptr;
    // A found row. For "b", the bucket's only one-byte name is "b", so it is the bucket's first
    // row; the search lands on it and its address is answered.
    return &kTags[*it];
}

}  // namespace lumvex
