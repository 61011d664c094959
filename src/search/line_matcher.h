// Deciding which lines of a buffer match the one or two search texts.
#pragma once

#include "search/literal_finder.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// Texts are matched on raw line bytes. Case-sensitive: the first text occurs in the
// line and the second is empty or occurs too. Otherwise a line matches under one of
// two rules, both texts under the same rule:
//  - code-page rule: line bytes folded through the system single-byte code page's
//    lower-case table, texts lower-cased and encoded in that code page (off when a
//    text holds a character the code page cannot hold);
//  - UTF-8 rule: the line is valid UTF-8 and the texts, lower-cased, occur in its full
//    Unicode lower-case form.
class LineMatcher {
public:
    // text1 must not be empty. Texts are UTF-8 (or raw bytes in the case-sensitive mode).
    LineMatcher(std::string_view text1, std::string_view text2, bool caseSensitive);

    // False when no line can ever match (a text holding a line break, for example).
    bool CanMatch() const { return canMatch_; }

    // Calls onLine(begin, end) for every matching line of buffer, in order; buffer
    // holds whole lines (ending at LF, CR or CR LF, the last one possibly without a
    // terminator). begin/end delimit the line without its terminator.
    void ForEachMatch(std::string_view buffer, const std::function<void(const char*, const char*)>& onLine);

    // The reference decision for one line without terminator.
    bool LineMatches(std::string_view line) const;

private:
    // A lower-cased text as the raw forms of its characters: line bytes hold the text under the
    // UTF-8 rule where, from some position on, each character appears in one of its forms (a
    // line free of U+0130 and, for texts with a sigma, of capital sigma: their lower case
    // depends on more than the one character).
    class FormsText {
    public:
        FormsText() = default;
        explicit FormsText(std::u16string_view lowered);
        bool In(std::string_view line) const;
        // Raw forms of each character, UTF-8 (see LowerCaseSources).
        std::vector<std::vector<std::string>> chars;

    private:
        bool MatchAt(std::string_view line, std::size_t pos) const;
        std::array<bool, 256> first_{};  // first bytes of the first character's forms
        std::array<char, 2> firstBytes_{};  // the same when they are one or two, else firstCount_ 0
        int firstCount_ = 0;
    };

    void PrepareKeyed(std::u16string_view w1, std::u16string_view w2);
    bool LineMatchesFast(std::string_view line) const;
    bool IsKeyForm(const char* begin, const char* hit) const;
    void ScanKeyed(std::string_view buffer, const std::function<void(const char*, const char*)>& onLine) const;
    bool CodePageRule(std::string_view foldedLine) const;
    bool Utf8Rule(std::string_view rawLine) const;
    void ScanExact(std::string_view buffer, const LiteralFinder& f1, const LiteralFinder& f2,
                   const std::function<void(const char*, const char*)>& onLine) const;
    void ScanAnchored(std::string_view buffer, const std::function<void(const char*, const char*)>& onLine) const;
    void ScanFoldedMixed(std::string_view raw, std::string_view folded,
                         const std::function<void(const char*, const char*)>& onLine) const;

    bool caseSensitive_;
    bool canMatch_ = true;
    LiteralFinder exact1_, exact2_;   // case-sensitive texts
    bool cpRule_ = false;             // code-page rule usable
    LiteralFinder cp1_, cp2_;         // texts in the code page, lower-cased
    bool utf8Rule_ = false;           // UTF-8 rule usable
    LiteralFinder u1_, u2_;           // texts in UTF-8, lower-cased
    // Both texts ASCII and the code page folds exactly A-Z among ASCII and keeps
    // other bytes non-ASCII: then the code-page rule is an ASCII case-insensitive
    // search on raw bytes, and the UTF-8 rule can differ only on lines holding a
    // character whose lower case is ASCII (U+0130, U+212A).
    bool asciiTexts_ = false;
    LiteralFinder ci1_, ci2_;
    // Case-insensitive search with a fold table like ASCII: the longest ASCII run of
    // the lower-cased first text occurs, without regard to ASCII case, in the raw
    // bytes of every line that can match under either rule. Candidate lines are
    // found through it; empty when the first text has no ASCII character.
    LiteralFinder anchor_;
    bool anchorNeedsSpecials_ = false;  // the run holds "i" or "k", which U+0130/U+212A lower-case to
    std::array<unsigned char, 256> fold_{};
    // Texts that are not all ASCII, with a fold table like ASCII's: candidate lines are found
    // through the key bytes (at most 4) of the first text's rarest character, the bytes that end
    // one of its raw forms under either rule, and decided through FormsText without lower-casing.
    bool keyed_ = false;
    FormsText uf1_, uf2_;           // the texts under the UTF-8 rule
    bool sigmaText_ = false;        // a text holds a small sigma: lines with a capital one need ICU
    std::array<char, 4> keys_{};
    int keyCount_ = 0;
    std::array<bool, 256> keyAlone_{};   // a key byte that is a whole form (code page or ASCII)
    std::vector<std::string> keyForms_;  // multi-byte UTF-8 forms of the key character
    std::string folded_;              // scratch: the folded buffer
    mutable std::string lineScratch_;  // scratch of the per-line checks (no allocation per line)
};

// Positions of line boundaries in a buffer of lines ending at LF, CR or CR LF.
const char* LineStartBefore(const char* begin, const char* pos, bool hasCR);
const char* LineEndFrom(const char* pos, const char* end, bool hasCR);
// Start of the next line after the line ending at lineEnd (skips its terminator).
const char* NextLineStart(const char* lineEnd, const char* end);
// Number of line terminators in [begin, end); a CR LF counts once. A CR at end-1
// followed by LF at end counts as a terminator here.
std::int64_t CountLineBreaks(const char* begin, const char* end, bool hasCR);

}  // namespace lumvex
