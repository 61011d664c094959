// The RTF tokenizer: splits RTF bytes into groups, control words, symbols, escapes and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumvex {

// Letters of a control word that are kept; the rest of a longer word is consumed and dropped.
inline constexpr std::size_t kMaxRtfWordLength = 60;
// Digits of a parameter that count; further digits are consumed and the value clamped.
inline constexpr int kMaxRtfParamDigits = 10;

enum TRtfTokenKind : std::uint8_t {
    rtkEnd,            // no more input (repeats once reached)
    rtkGroupOpen,      // "{"
    rtkGroupClose,     // "}"
    rtkControlWord,    // "\" letters, an optional signed parameter: Name(), HasParam, Param
    rtkControlSymbol,  // "\" and one byte that is no letter, "'" or "*": Byte
    rtkHexByte,        // "\'" and two hex digits: Byte
    rtkIgnorable,      // "\*": the destination that follows may be skipped when unknown
    rtkBinary,         // "\binN" and its N bytes: Data (Param = N)
    rtkText,           // a run of text bytes without CR, LF and other control bytes: Data
    rtkError,          // malformed input the reader should report: Error
};

// Flags of a token (bits).
enum TRtfTokenFlag : std::uint8_t {
    rtfParamClamped = 1,   // rtkControlWord: the parameter did not fit and was clamped
    rtfNameTruncated = 2,  // rtkControlWord: letters beyond kMaxRtfWordLength were dropped
    rtfBadHex = 4,         // rtkText: "\'" without two hex digits; Data is the apostrophe
    rtfTooDeep = 8,        // rtkGroupOpen: the group is deeper than kMaxRtfGroupDepth
    rtfUnbalanced = 16,    // rtkGroupClose: "}" without an open group (Depth() stays 0)
};

enum TRtfTokenError : std::uint8_t {
    rteNone,
    rteBinaryNegative,  // "\bin" with a negative count: nothing is skipped, reading goes on
    rteBinaryPastEnd,   // "\bin" with more bytes than remain: the rest of the input is dropped
};

// One token. Data views the input; the control word's name is held in the token itself.
struct TRtfToken {
    TRtfTokenKind Kind = rtkEnd;
    std::uint8_t Flags = 0;         // TRtfTokenFlag bits
    TRtfTokenError Error = rteNone;
    std::uint8_t Byte = 0;          // rtkControlSymbol, rtkHexByte
    bool HasParam = false;          // rtkControlWord, rtkBinary
    std::int32_t Param = 0;         // 0 when HasParam is false
    std::size_t Offset = 0;         // byte offset of the token's first byte (the "\" or "{")
    std::string_view Data;          // rtkText, rtkBinary

    // rtkControlWord: the letters, lower case, at most kMaxRtfWordLength; empty otherwise.
    std::string_view Name() const { return {FName, FNameLength}; }
    bool Has(TRtfTokenFlag flag) const { return (Flags & flag) != 0; }

private:
    friend class TRtfTokenizer;
    char FName[kMaxRtfWordLength] = {};
    std::uint8_t FNameLength = 0;
};

// What a zero byte outside binary data means.
enum TRtfNulMode : std::uint8_t {
    rnulIgnore,     // dropped like any other control byte
    rnulEndsInput,  // ends the input (clipboard data)
};

// Reads tokens from a byte span without copying it (the span must outlive the tokenizer), or
// from a source pulled in chunks, so a large file never lies in memory whole: only the
// current token and the chunk after it are kept. No recursion: nesting is one counter,
// every call advances or ends. A token's Data stays valid until the next call.
class TRtfTokenizer {
public:
    // Appends up to `want` further bytes to `buffer` and answers how many (0 at the end).
    using TSource = std::function<std::size_t(std::string& buffer, std::size_t want)>;
    static constexpr std::size_t kChunk = 64 * 1024;

    explicit TRtfTokenizer(std::string_view input, TRtfNulMode nulMode = rnulIgnore);
    explicit TRtfTokenizer(TSource source, TRtfNulMode nulMode = rnulIgnore);

    // The next token; rtkEnd at the end of input (and on every call after it).
    TRtfToken Next();

    // Skips the rest of the group whose "{" was the last group opened, up to and including
    // its "}", following nested groups, escapes and "\bin" data. Answers the "}" token, or
    // the rtkEnd or rtkError token that stopped the skip. Depth() is back to the level
    // outside the group afterwards.
    TRtfToken SkipGroup();

    // Skips the fallback characters that follow "\uN": up to count characters, where "\'hh"
    // counts as one and bytes below 32 do not count; any other "\", "{" or "}" stops the
    // skip (it is read next). Answers how many characters were skipped.
    std::size_t SkipUnicodeFallback(std::int64_t count);

    // Open groups after the last token.
    std::size_t Depth() const { return FDepth; }
    // Whether any group went deeper than kMaxRtfGroupDepth so far.
    bool Overflowed() const { return FOverflowed; }
    // Offset of the next unread byte in the whole input.
    std::size_t Position() const { return FBase + FPos; }
    bool AtEnd();

private:
    void ReadBackslash(TRtfToken& token);
    void ReadControlWord(TRtfToken& token);
    void ReadParameter(TRtfToken& token);
    void ReadBinary(TRtfToken& token);
    void ReadText(TRtfToken& token);
    bool IsEndByte(std::size_t& pos);
    // Whether the byte at window position pos exists, pulling more from the source when it
    // does not yet. Pulling drops the bytes before FPos, so pos and FPos move with them.
    bool Have(std::size_t& pos) { return pos < FInput.size() || (FSource && Pull(pos)); }
    bool Pull(std::size_t& pos);

    std::string_view FInput;        // the window: all of a span, or FBuffer
    std::size_t FPos = 0;           // FPos <= FInput.size()
    std::size_t FBase = 0;          // offset of FInput[0] in the whole input
    TSource FSource;
    std::string FBuffer;
    bool FSourceDone = false;
    std::size_t FDepth = 0;         // open groups; exact, never capped, so closing stays right
    bool FOverflowed = false;
    TRtfNulMode FNulMode;
};

}  // namespace lumvex
