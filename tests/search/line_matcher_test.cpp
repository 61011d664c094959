// Line matching: both texts, case rules, and the buffer scan against the per-line reference.
#include "base/code_page.h"
#include "search/line_matcher.h"

#include <gtest/gtest.h>

#include <random>

namespace lumvex {
namespace {

TEST(LineMatcher, SingleLineDecisions) {
    const std::string cp1252Upper = CodePage::System().Encode(u"\u00C4RGER");
    const std::string cp1252Lower = CodePage::System().Encode(u"\u00E4rger");
    const struct {
        const char* t1;
        const char* t2;
        bool cs;
        std::string line;
        bool match;
    } cases[] = {
        {"*", "", true, "a * b", true},
        {"*", "", true, "a b", false},                  // "*" is a literal, not a wildcard
        {"foo", "bar", true, "bar then foo", true},     // any order
        {"aa", "aaa", true, "aaa", true},               // overlapping allowed
        {"foo", "bar", true, "foo only", false},
        {"Foo", "", true, "foo", false},
        {"Foo", "", false, "xFOOx", true},
        {"\xC3\x84rger", "", false, cp1252Upper, true},  // code-page rule: file in Windows-1252
        {"\xC3\x84rger", "", false, cp1252Lower, true},
        {"\xC3\x84rger", "", false, "\xC3\x84RGER", true},  // UTF-8 rule: file in UTF-8
        {"\xC3\x84rger", "", false, "\xC3\xA4rger", true},
        {"\xC3\x84rger", "", false, "\xC3\x84RGER \xFF", false},  // invalid UTF-8: no UTF-8 rule
        {"\xD0\x96", "", false, "\xD0\xB6", true},       // not in Windows-1252: UTF-8 rule only
        {"k", "", false, "\xE2\x84\xAA", true},          // Kelvin sign lower-cases to k
        {"i", "", false, "\xC4\xB0", true},              // U+0130 lower-cases to i + U+0307
        {"\xC3\xA4", "x", false, "\xC3\x84 X", true},    // both texts under the UTF-8 rule
        {"\t", "", true, "\t\t", true},
    };
    for (const auto& c : cases) {
        LineMatcher m(c.t1, c.t2, c.cs);
        EXPECT_EQ(m.LineMatches(c.line), c.match) << c.t1 << " / " << c.t2 << " in " << c.line;
    }
}

TEST(LineMatcher, LineBreakInTextNeverMatches) {
    EXPECT_FALSE(LineMatcher("a\nb", "", true).CanMatch());
    EXPECT_FALSE(LineMatcher("a", "b\rc", false).CanMatch());
    EXPECT_TRUE(LineMatcher("a", "", false).CanMatch());
}

// The buffer scan must report exactly the lines the per-line reference accepts,
// whatever the mix of endings, cases and non-ASCII bytes.
TEST(LineMatcher, BufferScanAgreesWithLineReference) {
    std::mt19937 rng(12345);
    const std::vector<std::string> pieces = {"foo", "FOO", "Foo", "bar", "x", " ", "\t", "\xC3\x84", "\xC3\xA4",
                                             "\xC4", "\xE4", "\xFF", "rger", "RGER", "k", "\xE2\x84\xAA"};
    const std::vector<std::string> ends = {"\n", "\r", "\r\n"};
    const struct {
        const char* t1;
        const char* t2;
        bool cs;
    } searches[] = {{"foo", "", true}, {"foo", "", false}, {"foo", "bar", false}, {"\xC3\xA4rger", "", false},
                    {"\xC3\x84", "x", false}, {"k", "", false}, {"o", "", true}};
    for (int round = 0; round < 200; ++round) {
        std::string buffer;
        std::vector<std::string> lines;
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int l = 0; l < n; ++l) {
            std::string line;
            const int parts = static_cast<int>(rng() % 6);
            for (int p = 0; p < parts; ++p) line += pieces[rng() % pieces.size()];
            lines.push_back(line);
            buffer += line;
            if (l + 1 < n || rng() % 2) buffer += ends[rng() % ends.size()];
        }
        for (const auto& s : searches) {
            LineMatcher m(s.t1, s.t2, s.cs);
            std::vector<std::string> expected, got;
            for (const std::string& line : lines) {
                if (m.LineMatches(line)) expected.push_back(line);
            }
            m.ForEachMatch(buffer, [&](const char* b, const char* e) { got.emplace_back(b, e); });
            EXPECT_EQ(got, expected) << "round " << round << " text " << s.t1;
        }
    }
}

TEST(LineBreaks, CountingAndBounds) {
    const std::string text = "a\r\nb\rc\nd";
    EXPECT_EQ(CountLineBreaks(text.data(), text.data() + text.size(), true), 3);
    const char* b = text.data();
    EXPECT_EQ(LineStartBefore(b, b + 6, true), b + 5);  // "c" starts after the lone CR
    EXPECT_EQ(LineEndFrom(b + 3, b + text.size(), true), b + 4);
    EXPECT_EQ(NextLineStart(b + 1, b + text.size()), b + 3);  // CR LF is one terminator
}

}  // namespace
}  // namespace lumvex
