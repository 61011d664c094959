// File masks: wildcards, sets, case rules and the invalid-mask error.
#include "base/errors.h"
#include "base/file_mask.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(FileMask, Matching) {
    const struct {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.pas", "UNIT1.PAS", true},
        {"*.pas", "unit1.pas.bak", false},
        {"*.*", "Makefile", false},  // "." is an ordinary character
        {"*.*", "a.b", true},
        {"*.*", ".hidden", true},
        {"*", "", true},
        {"*", "anything at all", true},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"?", "ä", true},  // one character, two bytes
        {"a?c", "abc", true},
        {"a*c", "ac", true},
        {"a*c", "abcbc", true},
        {"a*c", "abcb", false},
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c*", "xxaxxcxxbxx", false},
        {"[a-c]x", "Bx", true},  // ranges ignore ASCII case too
        {"[a-c]x", "dx", false},
        {"[!a-c]x", "dx", true},
        {"[!a-c]x", "ax", false},
        {"[xyz]", "Y", true},
        {"[*?]", "*", true},
        {"[*?]", "a", false},
        {"[a-]", "-", true},  // "-" last is literal
        {"ÄRGER", "ärger", false},  // only ASCII letters ignore case
        {"ärger.txt", "ärger.TXT", true},
        {"*.~*", "file.~pas", true},
        {"*.txt", "a.txt", true},
        {"*.TXT", "A.txt", true},
        {"*x", "\xff" "x", true},  // a byte outside UTF-8 is one character
        {"?x", "\xff" "x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileMask(c.mask).Matches(c.name), c.match) << c.mask << " vs " << c.name;
    }
}

TEST(FileMask, UnclosedSetNamesMaskAndPosition) {
    const struct {
        const char* mask;
        const char* position;
    } cases[] = {{"[ab", "position 1"}, {"*.[ch", "position 3"}, {"ok[!", "position 3"}};
    for (const auto& c : cases) {
        try {
            FileMask m(c.mask);
            ADD_FAILURE() << c.mask << " was accepted";
        } catch (const MaskError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(std::string("\"") + c.mask + "\""), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.position), std::string::npos) << msg;
        }
    }
}

TEST(FileMask, PathologicalStarsStayFast) {
    // Backtracking over many stars must not explode.
    FileMask m("*a*a*a*a*a*a*a*a*a*a*b");
    EXPECT_FALSE(m.Matches(std::string(5000, 'a')));
}

}  // namespace
}  // namespace lumvex
