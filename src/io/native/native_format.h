// The vocabulary of the native document format: tag and attribute names, block and paragraph names, paragraph flag bits, value escaping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"

namespace lumvex {

// The first tag of every file; the content test looks for its name.
inline constexpr std::string_view QzNativeSignature = "<!Zorvane_Format";
inline constexpr int QzNativeVersion = 800;

// Block kinds and ranges by name, in enumeration order.
inline constexpr std::string_view QzNativeKindNames[] = {
    "Body", "Header", "Footer", "Unused", "LoadedBody", "Deleted", "OwnerSelected",
};
inline constexpr std::string_view QzNativeRangeNames[] = {
    "OnAllPages",  "OnOddPages",    "OnEvenPages", "OnFirstPage",    "OnLastPage",    "NotOnFirstAndLastPages",
    "NotOnLastPage", "Named",       "Ignored",     "NotOnFirstPage", "OnGivenPageNr", "Temporary",
};

// The "mode" attribute of a paragraph tag: one bit per stored paragraph flag.
struct TQzNativeModeBit {
    std::uint32_t bit;
    TParOneProp flag;
};
inline constexpr TQzNativeModeBit QzNativeModeBits[] = {
    {1, paprIsPositioned},
    {2, paprColMerge},
    {4, paprRowMerge},
    {8, paprIsHeader},
    {16, paprIsFooter},
    {32, paprReadFromHTML},
    {64, paprNewPage},  // not written, and not read, with page breaks switched off
    {128, paprPagenrRestart},
    {256, paprInActive},
    {512, paprIsCollapsed},
    {1024, paprRightToLeft},
    {2048, paprNewColumn},
    {4096, paprHidden},
    {8192, paprGridTable},
    {16384, paprGridDataRow},
    {32768, paprGridDataRowNeedData},
    {65536, paprIsCellLabel},
    // Flags beyond the original set, so that a document reads back as it was saved; readers that
    // do not know them ignore them.
    {1u << 17, paprAutoFit},
    {1u << 18, paprDisableAutoFit},
    {1u << 19, paprDisableHyphenation},
    {1u << 20, paprIsMergeCommandStart},
    {1u << 21, paprIsMergeCommandEnd},
    {1u << 22, paprCanRemoveInAppend},
    {1u << 23, paprIsClippedCell},
    {1u << 24, paprIgnoreSPANStyles},
    {1u << 25, paprColMergeFirst},
    {1u << 26, paprRowMergeFirst},
};
// The mode value of a paragraph's flags (withPageBreak: paprNewPage counts).
std::uint32_t QzNativeModeOf(TParProp flags, bool withPageBreak);
// The flags a mode value stands for; unknown bits are ignored.
TParProp QzNativePropsOfMode(std::uint32_t mode, bool withPageBreak);

// Paragraph type of an element name (lower case): -1 for a name that is no paragraph element.
int QzNativeParagraphType(std::u16string_view lowerName);

// Appends UTF-16 text for a quoted attribute value: printable ASCII stays, everything else and the
// characters that end or escape a value become "&#n;" (surrogate pairs as one character).
void QzNativeAppendQuoted(std::string& out, std::u16string_view text);
// Appends property-text bytes for a "[[...]]" or quoted value: as the HTML string form (bytes above
// 127 as the entity of their Windows-1252 character), with "[" and "]" as entities too so that no
// text can end the brackets early.
void QzNativeAppendPropText(std::string& out, std::string_view bytes);
// The property text of an attribute value read by the tag reader (brackets removed, entities
// decoded): the bytes the writer escaped, as UTF-8. Text of other writers that is no UTF-8 is read
// as Windows-1252.
std::string QzNativePropTextOf(std::u16string_view decoded);
// Appends a text character of the document ("&lt;", "&#233;", ...).
void QzNativeAppendTextChar(std::string& out, char32_t code);

// The character of a Windows-1252 byte.
char16_t QzNativeCp1252Char(std::uint8_t b);

}  // namespace lumvex

namespace lumvex {

class TQzRTFProps;

// The text form of the character attribute codes 1..lastCode (UTF-8, font names as they are).
std::string QzNativeCharAttrText(TQzRTFProps* props, const TQzCharAttr& ca, int lastCode, bool abbreviated);
// Character attributes of such a text; "CharStyleON" without "CharStyleMask" defines the bits it
// switches on. Fonts and colours missing from props are added.
TQzCharAttr QzNativeCharAttrOf(TQzRTFProps* props, std::string_view utf8, bool abbreviated);

}  // namespace lumvex

namespace lumvex {

// The property text of a set as the file stores it (AGetQzSS without names, with character
// attributes and tab stops), with the font codes besides the character font written as font
// names, so that they name the same font in another document.
std::string QzNativePropsText(const TQzTextStyle& set, bool abbreviated);
// Merges such a text into a set.
void QzNativeSetProps(TQzTextStyle& set, std::string_view utf8, bool abbreviated);

}  // namespace lumvex
