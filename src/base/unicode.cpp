// Unicode helpers over ICU.
#include "base/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uniset.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstring>
#include <memory>

namespace lumvex {

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // A UTF-16 string never has more units than its UTF-8 source has bytes, so this reservation
    // always suffices.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t n = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c;
        // Advances i past one character; an ill-formed sequence is consumed and yields U+FFFD.
        U8_NEXT_OR_FFFD(s, i, n, c);
        if (c <= 0xFFFF) {
            out += static_cast<char16_t>(c);
        } else {
            // Supplementary characters become a surrogate pair: U+1F600 gives D83D DE00.
            out += static_cast<char16_t>(U16_LEAD(c));
            out += static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // One byte per unit is only a lower bound; append grows the string for multi-byte characters.
    out.reserve(utf16.size());
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n;) {
        UChar32 c = utf16[i++];
        // A lead surrogate followed by a trail surrogate combines into one code point; any other
        // surrogate is unpaired and becomes U+FFFD below. Either way c is a valid scalar value,
        // which the unchecked append needs.
        if (U16_IS_LEAD(c) && i < n && U16_IS_TRAIL(utf16[i])) {
            c = U16_GET_SUPPLEMENTARY(c, utf16[i]);
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = 0xFFFD;
        }
        char buf[4];
        int32_t len = 0;
        U8_APPEND_UNSAFE(buf, len, c);
        out.append(buf, static_cast<std::size_t>(len));
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t n = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time: most text is mostly ASCII.
        while (n - i >= 8) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            // A high bit in any of the eight bytes leaves the fast path. Decoding then goes byte
            // by byte from the first of those bytes.
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, n, c);
        // U8_NEXT returns a negative value for an ill-formed sequence.
        if (c < 0) return false;
    }
    return true;
}

bool IsAscii(std::string_view bytes) {
    unsigned char acc = 0;
    // ORing all bytes leaves the high bit set if any byte is non-ASCII; empty input is ASCII.
    for (char c : bytes) acc |= static_cast<unsigned char>(c);
    return acc < 0x80;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    // The extra quarter covers text with some non-ASCII bytes; more simply grows the string.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            // Two-byte encoding of code points 0x80 to 0xFF: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::u16string ToLowerFull(std::u16string_view text) {
    if (text.empty()) return {};
    // The 8 units of slack cover most expansions, such as U+0130 becoming two units. On overflow
    // u_strToLower returns the length it needs.
    std::u16string out(text.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t len = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                         reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), "", &status);
        // The retry uses exactly the reported length, so two attempts suffice. If both overflow,
        // the loop ends and the input is returned unchanged.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(len), u'\0');
            continue;
        }
        // On any other ICU failure the text is returned unlowered.
        if (U_FAILURE(status)) return std::u16string(text);
        out.resize(static_cast<std::size_t>(len));
        return out;
    }
    return std::u16string(text);
}

namespace {
struct CaseMapCloser {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};
// Each thread opens its own root-locale case map on first use; it is closed when the thread ends.
UCaseMap* RootCaseMap() {
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
    }();
    return map.get();
}
}  // namespace

void ToLowerFullUtf8(std::string_view utf8, std::string& out) {
    // Same two-attempt scheme as ToLowerFull, resizing out to the length ICU reports on overflow.
    out.resize(utf8.size() + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t len = ucasemap_utf8ToLower(RootCaseMap(), out.data(), static_cast<int32_t>(out.size()),
                                                 utf8.data(), static_cast<int32_t>(utf8.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(len));
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(static_cast<std::size_t>(len));
        return;
    }
    // On failure, or after two overflows, out receives the input unchanged.
    out.assign(utf8);
}

std::string ToLowerFullUtf8(std::string_view utf8) {
    std::string out;
    ToLowerFullUtf8(utf8, out);
    return out;
}

std::string CodePointToUtf8(char32_t c) {
    // Replacement keeps U8_APPEND_UNSAFE within valid scalars and the 4-byte buffer.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    char buf[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
    return std::string(buf, static_cast<std::size_t>(n));
}

std::vector<std::string> LowerCaseSources(char32_t c) {
    std::vector<std::string> out;
    // Values above U+10FFFF have no case variants; the result is empty.
    if (c > 0x10FFFF) return out;
    // Every character whose lower case is c has the same case folding as c.
    icu::UnicodeSet set(static_cast<UChar32>(c), static_cast<UChar32>(c));
    // Adds every case variant of c. For c = 'k' the set also holds 'K' and U+212A, the Kelvin
    // sign.
    set.closeOver(USET_CASE_INSENSITIVE);
    auto lowersTo = [&](UChar32 x) {
        char16_t in[2], lower[8];
        int32_t n = 0;
        U16_APPEND_UNSAFE(in, n, x);
        UErrorCode status = U_ZERO_ERROR;
        // Eight units hold the full lower case of any single character.
        const int32_t len = u_strToLower(reinterpret_cast<UChar*>(lower), 8, reinterpret_cast<const UChar*>(in), n, "", &status);
        if (U_FAILURE(status)) return false;
        int32_t i = 0;
        UChar32 first;
        U16_NEXT(lower, i, len, first);
        // Accepted only when the lower case is exactly one code point equal to c. 'K' lowers to
        // "k" and qualifies for c = 'k', while U+0130 lowers to two code points.
        return i == len && first == static_cast<UChar32>(c);
    };
    if (lowersTo(static_cast<UChar32>(c))) out.push_back(CodePointToUtf8(c));
    const int32_t ranges = set.getRangeCount();
    for (int32_t r = 0; r < ranges; ++r) {
        for (UChar32 x = set.getRangeStart(r); x <= set.getRangeEnd(r); ++x) {
            // c was already tested first so that it leads the list; the two characters the header
            // excludes are skipped.
            if (x == static_cast<UChar32>(c) || x == 0x130 || x == 0x3A3) continue;
            if (lowersTo(x)) out.push_back(CodePointToUtf8(static_cast<char32_t>(x)));
        }
    }
    return out;
}

}  // namespace lumvex
