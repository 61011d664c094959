// The search engine against grep -rnF on the same generated tree (LF endings).
#include "search/file_search.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

namespace lumvex {
namespace {

// Builds up to 199 lines of up to 9 random pieces each, so a file can be empty. With asciiOnly the
// draw is limited to the first 13 entries, which leaves out the last three raw byte escapes.
std::string RandomContent(std::mt19937& rng, bool asciiOnly) {
    static const std::vector<std::string> words = {"needle", "Needle", "NEEDLE", "hay", "stack", "\t", "  ", "x",
                                                   "need", "le", "*", ";", "\"", "\xC3\xA4", "\xE4", "\x01"};
    std::string s;
    const int lines = static_cast<int>(rng() % 200);
    for (int l = 0; l < lines; ++l) {
        const int n = static_cast<int>(rng() % 10);
        for (int w = 0; w < n; ++w) {
            const std::string& word = words[rng() % (asciiOnly ? 13 : words.size())];
            s += word;
            // A space follows about a third of the pieces, so phrases such as "y s" and "e ne" can
            // form across two pieces.
            if (rng() % 3 == 0) s += ' ';
        }
        s += '\n';
    }
    // A quarter of the files end in a line with no line break, so both sides must report an
    // unterminated last line.
    if (rng() % 4 == 0) s += "needle without end";
    return s;
}

std::set<std::string> RunGrep(const std::string& root, const std::string& text, bool ignoreCase) {
    // LC_ALL=C makes grep compare plain bytes. -F takes the text literally, so "*" is not a
    // pattern. -a prints the lines of files that hold control or non-UTF-8 bytes instead of a
    // binary-file notice.
    const std::string cmd = std::string("LC_ALL=C grep -rnFa ") + (ignoreCase ? "-i " : "") + "-e '" + text + "' '" + root + "'";
    std::set<std::string> out;
    FILE* p = ::popen(cmd.c_str(), "r");
    // Without a pipe the set stays empty, and the caller's non-empty assertion then fails the
    // test.
    if (!p) return out;
    std::string all;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
    ::pclose(p);
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string::npos) end = all.size();
        // path:N:raw  ->  path:N:normalised
        const std::string line = all.substr(pos, end - pos);
        // The first two colons split the path, the line number and the line; the generated paths
        // hold no colon.
        const std::size_t c1 = line.find(':');
        const std::size_t c2 = line.find(':', c1 + 1);
        const std::int64_t number = std::stoll(line.substr(c1 + 1, c2 - c1 - 1));
        out.insert(line.substr(0, c2 + 1) + NormaliseFoundLine(line.substr(c2 + 1), number - 1));
        pos = end + 1;
    }
    return out;
}

std::set<std::string> RunEngine(const std::string& root, const std::string& text, bool caseSensitive) {
    TQzSearchParams p;
    p.PathList = root;
    p.MaskList = "*";
    p.Recursive = true;
    // Every file is taken, as grep takes them: history files are not skipped, and "0" sets no size
    // limit.
    p.SkipHistory = false;
    p.MaxFileSize = "0";
    p.Text1 = text;
    p.CaseSensitive = caseSensitive;
    TQzFileSearchEngine engine;
    engine.NowSearch(p);
    std::set<std::string> out;
    for (const auto& r : engine.FoundList()) {
        // Builds the same path:N:text form as RunGrep, turning the zero-based index back into
        // grep's one-based number.
        for (const auto& l : r.FoundList) out.insert(r.path + ":" + std::to_string(l.index + 1) + ":" + l.text);
    }
    return out;
}

class GrepDifferential : public ::testing::Test {
protected:
    void MakeTree(bool asciiOnly) {
        // Fixed seeds make each tree the same on every run.
        std::mt19937 rng(asciiOnly ? 7 : 42);
        for (int i = 0; i < 120; ++i) {
            // The 120 files are spread over at most 18 folders, d0..d5/e0..e2.
            const std::string dir = "d" + std::to_string(rng() % 6) + "/e" + std::to_string(rng() % 3) + "/";
            tree.File(dir + "f" + std::to_string(i) + ".txt", RandomContent(rng, asciiOnly));
        }
    }
    test::TempTree tree;
};

TEST_F(GrepDifferential, CaseSensitiveMatchesGrepLineForLine) {
    MakeTree(false);
    // With the trailing slash gone, grep prints root/d0/... and the engine's paths match it
    // character for character.
    const std::string root = tree.Root().substr(0, tree.Root().size() - 1);  // the engine adds the "/"
    for (const char* text : {"needle", "le", "\t", "*", "e ne", "\xC3\xA4"}) {
        // RunGrep's flag means "ignore case" while RunEngine's means "case sensitive", so false
        // here and true below ask for the same search.
        const auto grep = RunGrep(root, text, false);
        // An empty grep result would let the comparison pass with nothing checked.
        ASSERT_FALSE(grep.empty()) << text;
        EXPECT_EQ(RunEngine(root, text, true), grep) << text;
    }
}

TEST_F(GrepDifferential, CaseInsensitiveOnAsciiMatchesGrep) {
    // The tree is ASCII only because grep under LC_ALL=C folds case only for ASCII letters, so
    // non-ASCII bytes would compare differently.
    MakeTree(true);
    const std::string root = tree.Root().substr(0, tree.Root().size() - 1);
    for (const char* text : {"needle", "NeEd", "y s"}) {
        const auto grep = RunGrep(root, text, true);
        ASSERT_FALSE(grep.empty()) << text;
        EXPECT_EQ(RunEngine(root, text, false), grep) << text;
    }
}

}  // namespace
}  // namespace lumvex
