// File name masks.
#include "base/file_mask.h"

#include "base/errors.h"

namespace lumvex {

namespace {

// Invalid bytes map to this base plus the byte (0xFF gives 0x1100FF), equal to no code point, so
// they match only themselves.
constexpr char32_t kInvalidByteBase = 0x110000;  // above every code point

char32_t AsciiLower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Decodes one character at text[i], advancing i. Invalid UTF-8 yields one
// character per byte, outside the code point range so it only matches itself.
char32_t NextChar(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // 0xC0, 0xC1, continuation bytes and leads above 0xF4 keep len 0 and count as single invalid
    // bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    }
    // A sequence cut off by the end of the text consumes only its lead byte.
    if (len == 0 || i + len > text.size()) {
        ++i;
        return kInvalidByteBase + b0;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on
        // the next call.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kInvalidByteBase + b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values past 0x10FFFF and UTF-16 surrogates each count as one invalid lead
    // byte.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalidByteBase + b0;
    }
    i += len;
    return cp;
}

// False when any byte is non-ASCII or one of "*", "?" or "[".
bool IsPlainAscii(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || c == '*' || c == '?' || c == '[') return false;
    }
    return true;
}

}  // namespace

FileMask::FileMask(std::string_view mask) : text_(mask) {
    std::size_t i = 0;
    while (i < mask.size()) {
        const std::size_t start = i;
        const char32_t c = NextChar(mask, i);
        Token t{};
        if (c == '*') {
            // Runs of "*" collapse into one AnyRun token: "a**b" compiles to a, AnyRun, b.
            if (!tokens_.empty() && tokens_.back().kind == Kind::AnyRun) continue;
            t.kind = Kind::AnyRun;
        } else if (c == '?') {
            t.kind = Kind::AnyOne;
        } else if (c == '[') {
            t.kind = Kind::Set;
            if (i < mask.size() && mask[i] == '!') {
                t.negate = true;
                ++i;
            }
            bool closed = false;
            while (i < mask.size()) {
                char32_t lo = NextChar(mask, i);
                // A "]" right after "[" or "[!" closes the set at once, leaving an empty set.
                if (lo == ']') {
                    closed = true;
                    break;
                }
                char32_t hi = lo;
                // A "-" makes a range only when not followed by "]", so "[a-]" holds "a" and "-";
                // bounds keep their case.
                if (i + 1 < mask.size() && mask[i] == '-' && mask[i + 1] != ']') {
                    ++i;
                    hi = NextChar(mask, i);
                }
                t.ranges.push_back({lo, hi});
            }
            if (!closed) {
                // start + 1 is the 1-based byte offset of the "[": "a[bc" reports position 2.
                throw MaskError("Invalid mask \"" + text_ + "\": the set opened at position " +
                                std::to_string(start + 1) + " is not closed");
            }
        } else {
            t.kind = Kind::Literal;
            t.ch = AsciiLower(c);
        }
        tokens_.push_back(std::move(t));
    }

    // Star-only masks match everything; "*.TXT" becomes Suffix with suffix_ ".txt"; other masks,
    // the empty one included, use the general matcher.
    if (tokens_.size() == 1 && tokens_[0].kind == Kind::AnyRun) {
        shape_ = Shape::Everything;
    } else if (!tokens_.empty() && tokens_[0].kind == Kind::AnyRun && IsPlainAscii(mask.substr(1))) {
        shape_ = Shape::Suffix;
        for (char c : mask.substr(1)) suffix_ += static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    }
}

bool FileMask::TokenMatches(const Token& t, char32_t c) const {
    switch (t.kind) {
        case Kind::AnyOne:
            return true;
        case Kind::Literal:
            return AsciiLower(c) == t.ch;
        case Kind::Set: {
            const char32_t lower = AsciiLower(c);
            // The character, its lower-case and its upper-case forms are all tried, so "[A-Z]"
            // accepts "q" and "[a-c]" accepts "B".
            const char32_t upper = (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
            bool in = false;
            for (const Range& r : t.ranges) {
                if ((c >= r.lo && c <= r.hi) || (lower >= r.lo && lower <= r.hi) ||
                    (upper >= r.lo && upper <= r.hi)) {
                    in = true;
                    break;
                }
            }
            return in != t.negate;
        }
        case Kind::AnyRun:
            break;
    }
    return false;
}

bool FileMask::Matches(std::string_view name) const {
    if (shape_ == Shape::Everything) return true;
    if (shape_ == Shape::Suffix) {
        if (name.size() < suffix_.size()) return false;
        // Compares the name's last bytes, folded to lower case, with the already lower-cased
        // suffix; names shorter than it fail.
        const std::string_view tail = name.substr(name.size() - suffix_.size());
        for (std::size_t k = 0; k < tail.size(); ++k) {
            if (AsciiLower(static_cast<unsigned char>(tail[k])) != static_cast<unsigned char>(suffix_[k])) return false;
        }
        return true;
    }

    // Greedy match with backtracking to the last "*": O(names × mask) at worst.
    std::size_t ti = 0;     // token index
    std::size_t ni = 0;     // byte index in name
    std::size_t starTok = std::string::npos, starName = 0;
    while (ni < name.size()) {
        // Remembers the latest star and where in the name it began, then tries the tokens after
        // it.
        if (ti < tokens_.size() && tokens_[ti].kind == Kind::AnyRun) {
            starTok = ti++;
            starName = ni;
            continue;
        }
        std::size_t next = ni;
        const char32_t c = NextChar(name, next);
        if (ti < tokens_.size() && TokenMatches(tokens_[ti], c)) {
            ++ti;
            ni = next;
            continue;
        }
        // On a mismatch, or with tokens used up and name left, the last star swallows one more
        // character and matching resumes after it; with no star the match fails. "*ab" against
        // "aab": "a" matches, "a" fails "b", the star takes the first "a", then "ab" matches.
        if (starTok == std::string::npos) return false;
        ti = starTok + 1;
        NextChar(name, starName);
        ni = starName;
    }
    while (ti < tokens_.size() && tokens_[ti].kind == Kind::AnyRun) ++ti;
    // Trailing stars match the empty rest; the empty mask thus matches only the empty name.
    return ti == tokens_.size();
}

}  // namespace lumvex
