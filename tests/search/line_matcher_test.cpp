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

// Texts in other scripts and with awkward case pairs: the buffer scan (which decides most lines
// without lower-casing them) must agree with the per-line reference on every line.
TEST(LineMatcher, MultilingualLinesAgreeWithTheReference) {
    const std::vector<std::string> lines = {
        "Die Gr\xC3\xB6\xC3\x9F" "e des Hauses", "GR\xC3\x96SSE", "GR\xC3\x96\xE1\xBA\x9E" "E", "gr\xC3\xB6\xC3\x9F" "e",
        "Gr\xF6\xDF" "e in Windows-1252", "GR\xD6\xDF" "E", "gr\xF6\xDF" "e \xFF invalid UTF-8 \xC3",
        "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\xBC\xD0\xB8\xD1\x80", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
        "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3 \xCF\x83\xCE\xBF\xCF\x86\xCF\x8C\xCF\x82",
        "\xC4\xB0stanbul", "istanbul", "\xC4\xB1stanbul", "ISTANBUL", "\xE2\x84\xAA" "elvin", "kelvin", "\xC3\x85ngstr\xC3\xB6m \xE2\x84\xAB",
        "stra\xC3\x9F" "e", "STRASSE", "\xC5\xBF" "trasse", "\xC7\x85 \xC7\x84 \xC7\x86", "\xE1\x8E\xA0 \xEA\xAD\xB0",
        "\xF0\x90\x90\x80 \xF0\x90\x90\xA8 deseret", "plain ascii line", "", "\xC3\x84rger \xC3\xA4rger",
    };
    std::string buffer;
    for (const std::string& l : lines) buffer += l + "\n";
    const char* texts[] = {
        "gr\xC3\xB6\xC3\x9F" "e", "GR\xC3\x96\xC3\x9F" "E", "\xC3\xB6", "\xC3\x9F", "\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9C\xD0\x98\xD0\xA0",
        "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", "\xCF\x83", "\xCF\x82", "\xCE\xA3", "\xC4\xB0stanbul", "i\xCC\x87", "\xC4\xB1",
        "\xE2\x84\xAA", "\xC3\xA5ngstr", "\xC5\xBF", "\xC7\x86", "\xEA\xAD\xB0", "\xF0\x90\x90\xA8", "\xC3\xA4rger",
    };
    int matched = 0;
    for (const char* t1 : texts) {
        for (const char* t2 : {"", "e", "\xC3\xB6"}) {
            LineMatcher m(t1, t2, false);
            std::vector<std::string> expected, got;
            for (const std::string& line : lines)
                if (m.LineMatches(line)) expected.push_back(line);
            m.ForEachMatch(buffer, [&](const char* b, const char* e) { got.emplace_back(b, e); });
            EXPECT_EQ(got, expected) << "text " << t1 << " / " << t2;
            matched += static_cast<int>(expected.size());
        }
    }
    EXPECT_GT(matched, 40);  // the fixture exercises matches, not only misses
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
