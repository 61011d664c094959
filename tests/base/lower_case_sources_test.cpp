// LowerCaseSources against the lower case of every code point: the search decides lines with it
// instead of lower-casing them, so it must miss no character.
#include "base/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace lumvex {
namespace {

std::u16string Utf16(char32_t c) {
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

TEST(LowerCaseSources, CoverEveryCharacterWithAOneCharacterLowerCase) {
    std::map<std::u16string, std::vector<char32_t>> sources;  // lower case -> characters
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::u16string lower = ToLowerFull(Utf16(c));
        if (lower != Utf16(c)) sources[lower].push_back(c);
    }
    int checked = 0;
    for (const auto& [lower, chars] : sources) {
        if (lower == u"i\u0307") {  // U+0130, the only character that lower-cases to two
            EXPECT_EQ(chars, std::vector<char32_t>{0x130});
            continue;
        }
        ASSERT_TRUE(lower.size() == 1 || (lower.size() == 2 && lower[0] >= 0xD800)) << std::hex << static_cast<std::uint32_t>(chars[0]);
        const char32_t c = lower.size() == 1 ? lower[0] : 0x10000 + ((lower[0] - 0xD800) << 10) + (lower[1] - 0xDC00);
        const std::vector<std::string> got = LowerCaseSources(c);
        for (char32_t x : chars) {
            if (x == 0x3A3) continue;  // capital sigma: final or not, by its neighbours
            EXPECT_NE(std::find(got.begin(), got.end(), CodePointToUtf8(x)), got.end()) << std::hex << static_cast<std::uint32_t>(x) << " -> " << static_cast<std::uint32_t>(c);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(LowerCaseSources(U'k'), (std::vector<std::string>{"k", "K", "\xE2\x84\xAA"}));  // Kelvin sign
    EXPECT_EQ(LowerCaseSources(U'\u00DF'), (std::vector<std::string>{"\xC3\x9F", "\xE1\xBA\x9E"}));  // ß, ẞ
    EXPECT_EQ(LowerCaseSources(U'\u017F'), std::vector<std::string>{"\xC5\xBF"});  // long s stays long
}

}  // namespace
}  // namespace lumvex
