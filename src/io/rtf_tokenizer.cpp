// The RTF tokenizer: one pass over the bytes, one token per call, nesting kept as a counter.
#include "io/rtf_tokenizer.h"

#include <array>
#include <limits>

#include "base/limits.h"

namespace lumvex {
namespace {

constexpr bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr int HexValue(unsigned char c) {
    return IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
}

// Bytes that end a text run: the three RTF specials and every control byte except tab.
constexpr std::array<bool, 256> kEndsText = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 32; ++c) table[c] = c != '\t';
    table['\\'] = table['{'] = table['}'] = true;
    return table;
}();

}  // namespace

TRtfTokenizer::TRtfTokenizer(std::string_view input, TRtfNulMode nulMode)
    : FInput(input), FNulMode(nulMode) {}

TRtfTokenizer::TRtfTokenizer(TSource source, TRtfNulMode nulMode)
    : FSource(std::move(source)), FNulMode(nulMode) {}

bool TRtfTokenizer::Pull(std::size_t& pos) {
    while (pos >= FInput.size() && !FSourceDone) {
        // What lies before the current token has been handed out and is not needed again.
        const std::size_t drop = FPos;
        const std::size_t moved = pos - drop;  // pos may be FPos itself
        FBuffer.erase(0, drop);
        FBase += drop;
        FPos = 0;
        pos = moved;
        if (FSource(FBuffer, kChunk) == 0) FSourceDone = true;
        FInput = FBuffer;
    }
    return pos < FInput.size();
}

bool TRtfTokenizer::IsEndByte(std::size_t& pos) {
    return !Have(pos) || (FNulMode == rnulEndsInput && FInput[pos] == '\0');
}

bool TRtfTokenizer::AtEnd() { return IsEndByte(FPos); }

TRtfToken TRtfTokenizer::Next() {
    TRtfToken token;
    while (!AtEnd()) {
        const auto c = static_cast<unsigned char>(FInput[FPos]);
        token.Offset = Position();
        if (c == '{') {
            ++FPos;
            ++FDepth;
            token.Kind = rtkGroupOpen;
            if (FDepth > static_cast<std::size_t>(limits::kMaxRtfGroupDepth)) {
                token.Flags |= rtfTooDeep;
                FOverflowed = true;
            }
            return token;
        }
        if (c == '}') {
            ++FPos;
            token.Kind = rtkGroupClose;
            if (FDepth == 0)
                token.Flags |= rtfUnbalanced;
            else
                --FDepth;
            return token;
        }
        if (c == '\\') {
            ReadBackslash(token);
            if (token.Kind != rtkEnd) return token;
            continue;  // a backslash as the last byte: nothing more to read
        }
        if (kEndsText[c]) {
            ++FPos;  // CR, LF and other control bytes carry no text
            continue;
        }
        ReadText(token);
        return token;
    }
    token = TRtfToken{};
    token.Offset = Position();
    return token;
}

void TRtfTokenizer::ReadBackslash(TRtfToken& token) {
    std::size_t p = FPos + 1;
    if (IsEndByte(p)) {
        FPos = p;
        return;
    }
    const auto c = static_cast<unsigned char>(FInput[p]);
    if (IsLetter(c)) {
        ReadControlWord(token);
        return;
    }
    if (c == '\'') {
        std::size_t last = p + 2;
        const bool hex = Have(last) && IsHexDigit(FInput[last - 1]) && IsHexDigit(FInput[last]);
        p = last - 2;  // the window may have moved
        if (hex) {
            token.Kind = rtkHexByte;
            token.Byte = static_cast<std::uint8_t>(HexValue(FInput[p + 1]) * 16 + HexValue(FInput[p + 2]));
            FPos = p + 3;
        } else {
            // Not an escape after all: the apostrophe is text and what follows is read again.
            token.Kind = rtkText;
            token.Flags |= rtfBadHex;
            token.Data = FInput.substr(p, 1);
            FPos = p + 1;
        }
        return;
    }
    FPos = p + 1;
    if (c == '*') {
        token.Kind = rtkIgnorable;
        while (!AtEnd() && static_cast<unsigned char>(FInput[FPos]) <= ' ') ++FPos;
        return;
    }
    token.Kind = rtkControlSymbol;
    token.Byte = c;
}

void TRtfTokenizer::ReadControlWord(TRtfToken& token) {
    token.Kind = rtkControlWord;
    std::size_t p = FPos + 1;
    std::size_t length = 0;
    for (; Have(p) && IsLetter(static_cast<unsigned char>(FInput[p])); ++p) {
        if (length == kMaxRtfWordLength) {
            token.Flags |= rtfNameTruncated;
            continue;
        }
        char letter = FInput[p];
        if (letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
        token.FName[length++] = letter;
    }
    token.FNameLength = static_cast<std::uint8_t>(length);
    FPos = p;
    if (!AtEnd() && (FInput[FPos] == '-' || IsDigit(static_cast<unsigned char>(FInput[FPos]))))
        ReadParameter(token);
    // One blank or control byte ends the word and belongs to it; any other byte is read again.
    // A tab is text: after "\\u1234" it is the fallback character, elsewhere a tab.
    if (!AtEnd() && static_cast<unsigned char>(FInput[FPos]) <= ' ' && FInput[FPos] != '\t') ++FPos;
    if (token.Name() == "bin") ReadBinary(token);
}

void TRtfTokenizer::ReadParameter(TRtfToken& token) {
    std::size_t p = FPos;
    const bool negative = FInput[p] == '-';
    if (negative) ++p;
    std::int64_t value = 0;
    int significant = 0;
    std::size_t digits = 0;
    bool clamped = false;
    for (; Have(p) && IsDigit(static_cast<unsigned char>(FInput[p])); ++p, ++digits) {
        const int digit = FInput[p] - '0';
        if (significant == 0 && digit == 0) continue;  // leading zeros do not use up the cap
        if (significant == kMaxRtfParamDigits) {
            clamped = true;  // the rest is consumed so that it is not read as text
            continue;
        }
        value = value * 10 + digit;
        ++significant;
    }
    FPos = p;
    if (digits == 0) return;  // a lone "-" is dropped; the word has no parameter
    if (negative) value = -value;
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (clamped || value < kMin || value > kMax) {
        value = negative ? kMin : kMax;
        token.Flags |= rtfParamClamped;
    }
    token.HasParam = true;
    token.Param = static_cast<std::int32_t>(value);
}

void TRtfTokenizer::ReadBinary(TRtfToken& token) {
    const std::int64_t count = token.HasParam ? token.Param : 0;
    if (count < 0) {
        token.Kind = rtkError;
        token.Error = rteBinaryNegative;
        return;
    }
    // The data must lie in the window whole; it grows only by bytes that really follow, so a
    // count past the end costs no more memory than the input itself.
    std::size_t last = FPos + static_cast<std::size_t>(count);
    if (count > 0) --last;
    if (count > 0 && !Have(last)) {
        // The bytes announced are not there; reading them as RTF would only give noise.
        token.Kind = rtkError;
        token.Error = rteBinaryPastEnd;
        FPos = FInput.size();
        return;
    }
    token.Kind = rtkBinary;
    token.Data = FInput.substr(FPos, static_cast<std::size_t>(count));
    FPos += static_cast<std::size_t>(count);
}

void TRtfTokenizer::ReadText(TRtfToken& token) {
    std::size_t p = FPos;
    while (p < FInput.size() && !kEndsText[static_cast<unsigned char>(FInput[p])]) ++p;
    token.Kind = rtkText;
    token.Data = FInput.substr(FPos, p - FPos);
    FPos = p;
}

TRtfToken TRtfTokenizer::SkipGroup() {
    const std::size_t outside = FDepth == 0 ? 0 : FDepth - 1;
    for (;;) {
        TRtfToken token = Next();
        if (token.Kind == rtkEnd || (token.Kind == rtkError && token.Error == rteBinaryPastEnd))
            return token;
        if (token.Kind == rtkGroupClose && FDepth == outside) return token;
    }
}

std::size_t TRtfTokenizer::SkipUnicodeFallback(std::int64_t count) {
    std::size_t skipped = 0;
    while (count > 0 && !AtEnd()) {
        const auto c = static_cast<unsigned char>(FInput[FPos]);
        if (c == '\\') {
            std::size_t last = FPos + 3;
            const bool hexEscape = Have(last) && FInput[last - 2] == '\'' && IsHexDigit(FInput[last - 1]) &&
                                   IsHexDigit(FInput[last]);
            if (!hexEscape) break;
            FPos += 4;
        } else if (c == '{' || c == '}') {
            break;
        } else {
            ++FPos;
            // Line breaks inside the fallback do not count; a tab (as any other byte) is the character.
            if (c == '\r' || c == '\n') continue;
        }
        ++skipped;
        --count;
    }
    return skipped;
}

}  // namespace lumvex
