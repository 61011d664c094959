// The RTF tokenizer: token sequences, parameters, escapes, binary data, nesting and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/limits.h"
#include "io/rtf_tokenizer.h"

namespace lumvex {
namespace {

// Appends one bracketed tag for each flag the token carries, always in this order. A token with no
// flags adds nothing.
std::string Flags(const TRtfToken& t) {
    std::string s;
    if (t.Has(rtfParamClamped)) s += "[clamped]";
    if (t.Has(rtfNameTruncated)) s += "[truncated]";
    if (t.Has(rtfBadHex)) s += "[badhex]";
    if (t.Has(rtfTooDeep)) s += "[deep]";
    if (t.Has(rtfUnbalanced)) s += "[unbalanced]";
    return s;
}

// Gives each kind of token a short form to compare against. Control symbols and hex bytes show
// their byte as two hex digits. The buffer of 8 holds "sym" or "\'" plus two digits and the
// terminating zero.
std::string Describe(const TRtfToken& t) {
    char hex[8];
    switch (t.Kind) {
        case rtkEnd: return "$";
        case rtkGroupOpen: return "{" + Flags(t);
        case rtkGroupClose: return "}" + Flags(t);
        case rtkControlWord:
            return "\\" + std::string(t.Name()) + (t.HasParam ? std::to_string(t.Param) : "") + Flags(t);
        case rtkControlSymbol: std::snprintf(hex, sizeof hex, "sym%02x", t.Byte); return hex;
        case rtkHexByte: std::snprintf(hex, sizeof hex, "\\'%02x", t.Byte); return hex;
        case rtkIgnorable: return "\\*";
        case rtkBinary: return "bin[" + std::string(t.Data) + "]";
        case rtkText: return "'" + std::string(t.Data) + "'" + Flags(t);
        // Only a negative bin count is told apart; every other error token reads as past-end.
        case rtkError: return t.Error == rteBinaryNegative ? "error:negative" : "error:past-end";
    }
    return "?";
}

// All tokens up to the end, separated by blanks.
std::string Tokens(TRtfTokenizer& tok) {
    std::string out;
    // The end token stops the loop and is not part of the result.
    for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next()) {
        if (!out.empty()) out += ' ';
        out += Describe(t);
    }
    return out;
}

// A tokenizer pulling the input `chunk` bytes at a time.
TRtfTokenizer Chunked(std::string_view input, std::size_t chunk, TRtfNulMode mode = rnulIgnore) {
    // The callback appends up to chunk bytes to the buffer and returns how many it added. Once pos
    // reaches the end, n is 0, which tells the tokenizer the input is exhausted. The input is a
    // string_view, so the caller's string must outlive the tokenizer.
    return TRtfTokenizer(
        [input, chunk, pos = std::size_t{0}](std::string& buffer, std::size_t) mutable {
            const std::size_t n = std::min(chunk, input.size() - pos);
            buffer.append(input.substr(pos, n));
            pos += n;
            return n;
        },
        mode);
}

// Tokens with their offsets, adjacent text runs joined (a chunk boundary may split a run).
std::string JoinedTokens(TRtfTokenizer& tok) {
    std::string out;
    bool inText = false;
    for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next()) {
        // A chunk boundary can split one text run into several tokens. Runs after the first are
        // inserted before the closing quote, and the first run's offset is kept. Bad-hex tokens
        // stay apart because they are a separate apostrophe.
        const bool text = t.Kind == rtkText && !t.Has(rtfBadHex);
        if (text && inText) {
            out.insert(out.size() - 1, t.Data);
            continue;
        }
        out += " " + std::to_string(t.Offset) + ":" + Describe(t);
        inText = text;
    }
    return out;
}

// The tokens of the input read in one piece; reading it in small chunks must give the same.
std::string Tokens(std::string_view input, TRtfNulMode mode = rnulIgnore) {
    // Whole-input reading is the reference for the chunk sizes 1, 2 and 7. Sizes like 7 put
    // boundaries in the middle of words, parameters and escapes.
    TRtfTokenizer whole(input, mode);
    const std::string joined = JoinedTokens(whole);
    for (std::size_t chunk : {1, 2, 7}) {
        TRtfTokenizer pulled = Chunked(input, chunk, mode);
        EXPECT_EQ(JoinedTokens(pulled), joined) << "chunks of " << chunk << ": " << input;
    }
    // A fresh tokenizer produces the returned tokens, without offsets.
    TRtfTokenizer tok(input, mode);
    return Tokens(tok);
}

struct Case {
    std::string input;
    std::string tokens;
};

TEST(RtfTokenizer, TokenSequences) {
    const Case cases[] = {
        {"{\\rtf1\\ansi Hello}", "{ \\rtf1 \\ansi 'Hello' }"},
        {"\\B\\Fs20x", "\\b \\fs20 'x'"},                    // upper-case letters read as lower case
        {"\\li-120 x", "\\li-120 'x'"},
        {"\\b  x", "\\b ' x'"},                              // one blank ends the word, the next is text
        {"\\b;x", "\\b ';x'"},                               // any other byte is read again
        {"\\b\tx\\i\r\ny", "\\b '\tx' \\i 'y'"},             // line ends end a word too; a tab is text
        {"\\li-x", "\\li 'x'"},                              // a lone "-" is no parameter
        {"\\fs007", "\\fs7"},
        {"ab\r\ncd\x01" "e\tf", "'ab' 'cd' 'e\tf'"},         // CR, LF, control bytes dropped; tab kept
        {"\\{\\}\\\\\\~\\_\\-\\\n\\\r\\\t\\:", "sym7b sym7d sym5c sym7e sym5f sym2d sym0a sym0d sym09 sym3a"},
        {"\\'e9\\'C6x", "\\'e9 \\'c6 'x'"},
        {"\\'zz", "'''[badhex] 'zz'"},                       // not an escape: apostrophe, then text
        {"\\'4", "'''[badhex] '4'"},
        {"{\\*\\foo x}", "{ \\* \\foo 'x' }"},
        {"{\\* \r\n\\foo}", "{ \\* \\foo }"},                // blanks after \* are skipped
        {"{\\pict\\bin4 {}\\x}", "{ \\pict bin[{}\\x] }"},   // binary bytes are not RTF
        {"\\bin x", "bin[] 'x'"},
        {"\\bin-5 x", "error:negative 'x'"},
        {"\\bin10 abc", "error:past-end"},
        {"\\bin999999999 abc", "error:past-end"},
        {"\\fs2147483647 \\fs-2147483648", "\\fs2147483647 \\fs-2147483648"},
        {"\\fs2147483648 x", "\\fs2147483647[clamped] 'x'"},
        {"\\fs99999999999999 x", "\\fs2147483647[clamped] 'x'"},
        {"\\u-99999999999", "\\u-2147483648[clamped]"},
        {"\\fs00000000000024", "\\fs24"},                    // leading zeros do not count
        {"ab\\", "'ab'"},                                    // a final backslash is dropped
        {"}}{", "}[unbalanced] }[unbalanced] {"},
    };
    // Every case is also checked by the chunked comparison inside Tokens.
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.input), c.tokens) << c.input;
}

TEST(RtfTokenizer, ZeroByteIsDroppedOrEndsTheInput) {
    // The input has an explicit length of 12, so its zero bytes stay in the string: "a", NUL, "b",
    // "\bin2 ", two NULs and "c".
    const std::string input("a\0b\\bin2 \0\0c", 12);
    EXPECT_EQ(Tokens(input), std::string("'a' 'b' bin[\0\0] 'c'", 19));
    // In rnulEndsInput mode the first zero byte after "a" ends the input, so only 'a' is read.
    EXPECT_EQ(Tokens(input, rnulEndsInput), "'a'");
    // Here the first zero bytes belong to the two binary bytes of \bin2 and are kept. The zero
    // after 'c' ends the input, so 'd' is never read.
    const std::string binary("\\bin2 \0\0c\0d", 11);
    EXPECT_EQ(Tokens(binary, rnulEndsInput), std::string("bin[\0\0] 'c'", 11)) << "binary bytes may be zero";
}

TEST(RtfTokenizer, OffsetsPointAtTheFirstByteOfEachToken) {
    // The bytes are: { at 0, \b at 1, x at 4, } at 5 and CR LF at 6 and 7, which make no token.
    // Then come \'41 at 8 and \bin1 at 12, whose binary byte z is at 18, then { at 19. The end
    // token's offset is 20, the input length.
    TRtfTokenizer tok("{\\b x}\r\n\\'41\\bin1 z{");
    std::string offsets;
    for (TRtfToken t = tok.Next();; t = tok.Next()) {
        offsets += std::to_string(t.Offset) + " ";
        if (t.Kind == rtkEnd) break;
    }
    EXPECT_EQ(offsets, "0 1 4 5 8 12 19 20 ");
}

TEST(RtfTokenizer, LongWordsKeepTheirFirstLettersAndConsumeTheRest) {
    const std::string word(100, 'k');
    const std::string input = "\\" + word + "12 x";
    // The name keeps its first kMaxRtfWordLength letters. The remaining letters are consumed, so
    // the parameter 12 still belongs to this word.
    EXPECT_EQ(Tokens(input), "\\" + word.substr(0, kMaxRtfWordLength) + "12[truncated] 'x'");
    TRtfTokenizer tok(input);
    const TRtfToken t = tok.Next();
    EXPECT_EQ(t.Name(), word.substr(0, kMaxRtfWordLength));
    EXPECT_TRUE(t.Has(rtfNameTruncated));
    EXPECT_EQ(t.Param, 12);
    EXPECT_EQ(Tokens(tok), "'x'");
}

TEST(RtfTokenizer, DepthIsCountedAndTooDeepGroupsAreFlagged) {
    const int cap = limits::kMaxRtfGroupDepth;
    // The input has cap + 2 opening braces, then x, then as many closing braces, then y. Only the
    // two innermost levels lie past the cap.
    const std::string input = std::string(cap + 2, '{') + "x" + std::string(cap + 2, '}') + "y";
    TRtfTokenizer tok(input);
    int flagged = 0;
    std::size_t deepest = 0;
    for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next()) {
        if (t.Has(rtfTooDeep)) ++flagged;
        deepest = std::max(deepest, tok.Depth());
    }
    // Exactly two tokens are flagged, one for each level past the cap.
    EXPECT_EQ(flagged, 2);
    EXPECT_EQ(deepest, static_cast<std::size_t>(cap + 2));
    EXPECT_EQ(tok.Depth(), 0u) << "the counter is exact, so closing groups match";
    // Overflowed still reports the overflow after the depth has returned to 0.
    EXPECT_TRUE(tok.Overflowed());
}

TEST(RtfTokenizer, SkipGroupFollowsNestingEscapesAndBinaryData) {
    // SkipGroup starts inside the third token's group, at depth 2. It must not end at the escaped
    // \}, the binary byte } after \bin1 or the hex escape \'7d, and it must step over the inner
    // {}. The brace that matches is at offset 27.
    TRtfTokenizer tok("{a{\\*\\x {b\\}c}\\bin1 }\\'7d{}}d}e");
    EXPECT_EQ(Describe(tok.Next()), "{");
    EXPECT_EQ(Describe(tok.Next()), "'a'");
    EXPECT_EQ(Describe(tok.Next()), "{");
    const TRtfToken close = tok.SkipGroup();
    EXPECT_EQ(close.Kind, rtkGroupClose);
    EXPECT_EQ(close.Offset, 27u);
    // The skipped group's closing brace is counted, so the depth is back to that of the outer
    // group.
    EXPECT_EQ(tok.Depth(), 1u);
    EXPECT_EQ(Tokens(tok), "'d' } 'e'");
}

TEST(RtfTokenizer, SkippingEveryTooDeepGroupKeepsTheTextAroundIt) {
    const int cap = limits::kMaxRtfGroupDepth;
    // Opening cap groups puts "in" at the cap. The two groups around "deep" go past it and are
    // flagged.
    const std::string input =
        std::string(cap, '{') + "in{{deep}}" + std::string(cap, '}') + "out";
    TRtfTokenizer tok(input);
    std::string text;
    for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next()) {
        // Skipping at the first flagged group consumes the group inside it as well. "deep" is
        // therefore never reported, and the depth never exceeds cap + 1.
        if (t.Has(rtfTooDeep)) {
            EXPECT_EQ(tok.SkipGroup().Kind, rtkGroupClose);
        }
        if (t.Kind == rtkText) text += std::string(t.Data) + " ";
        EXPECT_LE(tok.Depth(), static_cast<std::size_t>(cap + 1));
    }
    EXPECT_EQ(text, "in out ");
    EXPECT_EQ(tok.Depth(), 0u);
}

TEST(RtfTokenizer, UnicodeFallbackSkipping) {
    struct FallbackCase {
        std::string input;  // starts with a \u word
        std::int64_t count;
        std::size_t skipped;
        std::string rest;
    } cases[] = {
        {"\\u8364 ?x", 1, 1, "'x'"},
        {"\\u8364 ??x", 2, 2, "'x'"},
        {"\\u1 \\'e9x", 1, 1, "'x'"},          // a hex escape is one character
        {"\\u1 \r\nab", 1, 1, "'b'"},          // line breaks do not count
        {"\\u1 a{b}", 5, 1, "{ 'b' }"},        // a brace ends the skip
        {"\\u1 \\par x", 1, 0, "\\par 'x'"},   // so does any other control word
        {"\\u1 \\'zzx", 1, 0, "'''[badhex] 'zzx'"},
        {"\\u1 ab", 99999999999, 2, ""},
        {"\\u1 ab", 0, 0, "'ab'"},
    };
    for (const FallbackCase& c : cases) {
        TRtfTokenizer tok(c.input);
        ASSERT_EQ(tok.Next().Name(), "u") << c.input;
        EXPECT_EQ(tok.SkipUnicodeFallback(c.count), c.skipped) << c.input;
        EXPECT_EQ(Tokens(tok), c.rest) << c.input;
        TRtfTokenizer pulled = Chunked(c.input, 1);
        ASSERT_EQ(pulled.Next().Name(), "u") << c.input;
        EXPECT_EQ(pulled.SkipUnicodeFallback(c.count), c.skipped) << "one byte at a time: " << c.input;
    }
}

// Hostile inputs finish in one pass with a bounded number of tokens and no allocation.
TEST(RtfTokenizer, HostileInputsEndInOnePass) {
    const std::size_t million = 1000000;
    {
        // Opening braces never close here, so there is one token per byte and the depth counter
        // reaches the full million.
        const std::string input(million, '{');
        TRtfTokenizer tok(input);
        std::size_t tokens = 0;
        while (tok.Next().Kind != rtkEnd) ++tokens;
        EXPECT_EQ(tokens, million);
        EXPECT_EQ(tok.Depth(), million);
        EXPECT_TRUE(tok.Overflowed());
    }
    {
        const std::string input = std::string(million, '{') + "x";
        TRtfTokenizer tok(input);
        for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next())
            if (t.Has(rtfTooDeep)) {
                // The group opened past the cap has no closing brace, so SkipGroup runs to the end
                // of the input and returns the end token.
                EXPECT_EQ(tok.SkipGroup().Kind, rtkEnd);
            }
        // Position stops at the input length of a million braces plus x, so the skip read every
        // byte once.
        EXPECT_EQ(tok.Position(), million + 1);
    }
    // A bin count that is larger than what remains gives the past-end error, and nothing after it
    // is tokenized.
    EXPECT_EQ(Tokens("{\\pict\\bin999999999}"), "{ \\pict error:past-end");
    // A word of a million letters keeps 60 and its flag, and the blank after it still ends the
    // word.
    EXPECT_EQ(Tokens("\\" + std::string(million, 'x') + " y"), "\\" + std::string(60, 'x') + "[truncated] 'y'");
    EXPECT_EQ(Tokens("\\fs" + std::string(million, '7')), "\\fs2147483647[clamped]");
    {
        // Each pair of backslashes is one control symbol for a backslash, so a million bytes give
        // half a million tokens.
        const std::string input(million, '\\');
        TRtfTokenizer tok(input);
        std::size_t symbols = 0;
        for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next(), ++symbols)
            ASSERT_EQ(Describe(t), "sym5c");
        EXPECT_EQ(symbols, million / 2);
    }
}

}  // namespace
}  // namespace lumvex
