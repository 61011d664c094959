// Unicode helpers over ICU: UTF conversions, validation and full lower-casing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);
// Equal when only the case of ASCII letters differs (names and keywords, not user text).
inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}
// Each byte read as the Latin-1 character of the same code, written as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// Full Unicode lower-casing (root locale, so no language-specific rules): a
// character may become several, as U+0130 becomes "i" + U+0307.
std::u16string ToLowerFull(std::u16string_view text);
// The same on UTF-8 text; the input must be valid UTF-8.
std::string ToLowerFullUtf8(std::string_view utf8);
// The same into out (reusing its storage).
void ToLowerFullUtf8(std::string_view utf8, std::string& out);

// The characters whose full lower case is exactly the one character c, as UTF-8, c first when
// it is its own lower case. Left out are the two characters whose lower case is not one
// character on its own: U+0130 (it becomes two) and U+03A3, capital sigma (final or not,
// depending on its neighbours).
std::vector<std::string> LowerCaseSources(char32_t c);
// The character as UTF-8 (U+FFFD for a surrogate or a value above U+10FFFF).
std::string CodePointToUtf8(char32_t c);

}  // namespace lumvex
