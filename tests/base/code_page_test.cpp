// The code page service and Unicode helpers.
#include "base/code_page.h"
#include "base/errors.h"
#include "base/unicode.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(CodePage, SystemIsWindows1252AndRoundTripsEveryByte) {
    // The system page must be single-byte, and decoding all 256 bytes then encoding the result
    // must give back the same bytes with lossless set to true.
    const CodePage& cp = CodePage::System();
    ASSERT_TRUE(cp.IsSingleByte());
    EXPECT_EQ(cp.Decode("\x80\xC4\xE4"), u"\u20AC\u00C4\u00E4");
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    bool lossless = false;
    EXPECT_EQ(cp.Encode(cp.Decode(all), &lossless), all);  // undefined bytes such as 0x81 too
    EXPECT_TRUE(lossless);
}

TEST(CodePage, EncodeReportsCharactersItCannotHold) {
    // lossless starts true here and false in the earlier test, so each test sees that Encode
    // writes the flag in both directions; a character the page cannot hold becomes '?'.
    bool lossless = true;
    EXPECT_EQ(CodePage::System().Encode(u"a\u0416b", &lossless), "a?b");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(CodePage::Get("UTF-8").Encode(u"\u0416", &lossless), "\xD0\x96");
    EXPECT_TRUE(lossless);
}

TEST(CodePage, LowerTableFollowsUnicodeLowerCase) {
    // LowerTable is indexed by byte value and gives the lower-case byte; bytes with no lower case
    // in the page, such as '1', map to themselves.
    const auto& lower = CodePage::System().LowerTable();
    const struct {
        unsigned char from, to;
    } cases[] = {{'A', 'a'}, {'z', 'z'}, {0xC4, 0xE4}, {0xDE, 0xFE}, {0x8A, 0x9A}, {0x9F, 0xFF}, {0xDF, 0xDF}, {'1', '1'}};
    for (const auto& c : cases) EXPECT_EQ(lower[c.from], c.to) << int(c.from);
}

TEST(CodePage, NamesAndNumbers) {
    // Get returns the same object for the same name, which the address comparison checks.
    EXPECT_EQ(&CodePage::Get("windows-1252"), &CodePage::Get("windows-1252"));
    EXPECT_TRUE(CodePage::FromNumber(1251).IsSingleByte());
    EXPECT_EQ(CodePage::FromNumber(1251).Decode("\xC0"), u"\u0410");
    EXPECT_FALSE(CodePage::FromNumber(65001).IsSingleByte());
    // Code page 1200 reads "A\0" as one two-byte unit, low byte first.
    EXPECT_EQ(CodePage::FromNumber(1200).Decode(std::string("A\0", 2)), u"A");
    // An unknown name throws CodePageError, and so does SetSystem with "UTF-8".
    EXPECT_THROW(CodePage::Get("no-such-page"), CodePageError);
    EXPECT_THROW(CodePage::SetSystem("UTF-8"), CodePageError);
}

TEST(Unicode, ConversionsAndValidation) {
    EXPECT_EQ(Utf8ToUtf16("\xC3\xA4\xF0\x9F\x98\x80"), u"\u00E4\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"\u00E4\U0001F600"), "\xC3\xA4\xF0\x9F\x98\x80");
    // A byte that is not valid UTF-8 becomes U+FFFD instead of failing the conversion.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"a\uFFFD");
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA4"));
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    EXPECT_EQ(Latin1ToUtf8("\xC4"), "\xC3\x84");
}

TEST(Unicode, FullLowerCase) {
    EXPECT_EQ(ToLowerFull(u"\u00C4RGER"), u"\u00E4rger");
    // Full lower-casing may lengthen the text: one UTF-16 unit becomes two here.
    EXPECT_EQ(ToLowerFull(u"\u0130"), u"i\u0307");  // grows: root locale, no Turkish rule
    EXPECT_EQ(ToLowerFullUtf8("\xC3\x84RGER \xE2\x84\xAA"), "\xC3\xA4rger k");  // Kelvin sign
}

}  // namespace
}  // namespace lumvex
