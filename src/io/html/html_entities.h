// Named character entities, charset names and font-size steps of HTML input.
#pragma once

#include <string_view>

namespace lumvex {

// The code of the text between "&" and ";": "#65" and "#x41" are numbers (0 when not a number,
// capped at 0x10FFFF); otherwise the entity table is searched for an exactly equal name, then
// for one equal without regard to case. -1 when the name is unknown. Codes 128, 150, 151 and 153
// are Windows-1252 positions; QzHTMLEntityChar turns them into characters.
int QzHTMLEntityCode(std::u16string_view name);
// The character an entity code stands for: the Windows-1252 positions 128..159 become the
// characters they hold in that code page (euro sign, dashes, trade mark), everything else is itself.
char32_t QzHTMLEntityChar(int code);
// Installs the entity table into the tag tokenizer's attribute decoding (idempotent).
void QzInstallHTMLEntities();

// The code page a charset name names: the first table entry that is a prefix of the lower-cased
// name wins; "utf-8"/"utf8" give 65001; 0 for an unknown name.
int QzHTMLCharsetCodePage(std::string_view name);

// Points of the HTML font sizes 1 to 7 (clamped).
int QzHTMLFontSizePoints(int htmlSize);
// The HTML font size (1..7) whose point range holds points (hundredths of a point); 0 for a size
// between two ranges.
int QzHTMLSizeOfPoints(int hundredths);

}  // namespace lumvex
