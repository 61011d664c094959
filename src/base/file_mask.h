// File name masks: "*", "?", sets "[a-z]" / "[!...]", ASCII letters without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// A compiled mask matched against a file name alone. "*" matches any run of
// characters (also none), "?" exactly one character, "[...]" one character of a set
// (ranges such as a-z; "!" first negates), every other character itself; "." is
// ordinary, so "*.*" needs a dot. Letters A-Z match a-z and back; other characters
// match exactly. Names are UTF-8: a character is one code point, a byte that is not
// part of valid UTF-8 counts as one character of its own.
class FileMask {
public:
    // Compiles the mask; throws MaskError naming the mask and the 1-based position
    // of the fault when a set is not closed.
    explicit FileMask(std::string_view mask);

    bool Matches(std::string_view name) const;
    const std::string& Text() const { return text_; }

private:
    enum class Kind { Literal, AnyOne, AnyRun, Set };
    struct Range {
        char32_t lo, hi;
    };
    struct Token {
        Kind kind;
        char32_t ch = 0;          // Literal: the character, ASCII letters lower-cased
        bool negate = false;      // Set: "!" first
        std::vector<Range> ranges;  // Set: its members
    };
    enum class Shape { General, Everything, Suffix };

    bool TokenMatches(const Token& t, char32_t c) const;

    std::string text_;
    std::vector<Token> tokens_;
    Shape shape_ = Shape::General;
    std::string suffix_;  // Shape::Suffix: the ASCII tail after a leading "*", lower-cased
};

}  // namespace lumvex
