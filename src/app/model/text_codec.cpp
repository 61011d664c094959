// Encoding detection and the exact conversions between file bytes and the viewer's UTF-8 buffer.
#include "app/model/text_codec.h"

#include "base/code_page.h"

#include <array>
#include <cstdint>

namespace lumvex {

namespace {

const CodePage& PageOf(int codePage) {
    // Code page 0 stands for the system page; any other number is looked up.
    return codePage == 0 ? CodePage::System() : CodePage::FromNumber(codePage);
}

void AppendUtf8(std::string& out, char32_t c) {
    // Encodes without checking the value. Example: U+00E9 goes to 0xC0 | 0x03 and 0x80 | 0x29, the
    // two bytes C3 A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {  // unpaired surrogates too: they come back as themselves
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the UTF-8 sequence at text[i] (1 to 4), or 0 when it is malformed. With
// allowSurrogates, the three-byte forms of U+D800 ... U+DFFF count as well.
std::size_t SequenceLength(std::string_view text, std::size_t i, bool allowSurrogates, char32_t* code) {
    // b reads relative to i. b(0) is always in range, and later bytes are read only after the
    // length check below.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    std::size_t n = 0;
    char32_t v = 0, min = 0;
    // Lead bytes 0x80-0xC1 and 0xF5-0xFF are rejected at once. Overlong forms pass here and fail
    // the min check, for example E0 80 80, which builds 0 < 0x800.
    if (c >= 0xC2 && c <= 0xDF) n = 2, v = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, v = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, v = c & 0x07, min = 0x10000;
    else return 0;
    // A sequence cut off by the end of the text is malformed.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b(k) & 0x3F);
    }
    // F4 followed by a continuation byte from 0x90 up builds a value above 0x10FFFF and is
    // rejected.
    if (v < min || v > 0x10FFFF) return 0;
    if (v >= 0xD800 && v <= 0xDFFF && !allowSurrogates) return 0;
    *code = v;
    return n;
}

char32_t ReadUnit(std::string_view bytes, std::size_t i, int width, bool bigEndian) {
    // Big endian takes the bytes in order; little endian starts from the last byte of the unit.
    // For example, the bytes 41 00 read as 0x0041 in little endian.
    char32_t v = 0;
    for (int k = 0; k < width; ++k) {
        const auto byte = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(bigEndian ? k : width - 1 - k)]);
        v = (v << 8) | byte;
    }
    return v;
}

void WriteUnit(std::string& out, char32_t v, int width, bool bigEndian) {
    // The mirror of ReadUnit: the shift picks the byte of v that belongs at each output position.
    for (int k = 0; k < width; ++k) {
        const int shift = 8 * (bigEndian ? width - 1 - k : k);
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Each 2-byte unit yields at most 3 UTF-8 bytes, and a 4-byte pair yields 4, so 1.5 times the
    // input always suffices.
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2) {
        char32_t u = ReadUnit(bytes, i, 2, bigEndian);
        // A high surrogate is joined only with a following low one. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate goes out in its three-byte form, which
        // EncodeUnits reads back as the same unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= bytes.size()) {
            const char32_t low = ReadUnit(bytes, i + 2, 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    // An odd last byte stays a byte; from 0x80 up it cannot be read as a character and
    // is written back unchanged.
    if (i < bytes.size()) out += bytes[i];
    return out;
}

std::string DecodeUtf32(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        const char32_t u = ReadUnit(bytes, i, 4, bigEndian);
        // Values above 0x10FFFF become U+FFFD, so such files do not round-trip. Surrogate values
        // pass as their three-byte forms.
        AppendUtf8(out, u <= 0x10FFFF ? u : U'\uFFFD');
    }
    // One to three trailing bytes that make no whole unit are kept raw.
    out.append(bytes.substr(i));
    return out;
}

// The UTF-8 buffer as UTF-16 or UTF-32 units; bytes that are no UTF-8 go out unchanged.
std::string EncodeUnits(std::string_view utf8, int width, bool bigEndian) {
    std::string out;
    out.reserve(utf8.size() * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // Surrogates are allowed here so lone units decoded from UTF-16 are written back
        // unchanged.
        const std::size_t n = SequenceLength(utf8, i, true, &c);
        if (n == 0) {
            // A byte that starts no valid sequence is copied as one byte. This returns the odd
            // last byte that DecodeUtf16 kept.
            out += utf8[i++];
            continue;
        }
        i += n;
        // Splits a code point beyond the BMP into a surrogate pair, the reverse of the join in
        // DecodeUtf16.
        if (width == 2 && c >= 0x10000) {
            WriteUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, bigEndian);
            WriteUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, bigEndian);
        } else {
            WriteUnit(out, c, width, bigEndian);
        }
    }
    return out;
}

std::string DecodeSingleByte(std::string_view bytes, const CodePage& page) {
    std::array<std::string, 256> table;
    // The UTF-8 form of all 256 byte values is built once per call. Each input byte then costs one
    // table lookup.
    for (int b = 0; b < 256; ++b) AppendUtf8(table[static_cast<std::size_t>(b)], page.CharOf(static_cast<unsigned char>(b)));
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // An ASCII byte that the page maps to itself is copied directly. ASCII bytes mapped
        // elsewhere still go through the table.
        if (b < 0x80 && page.CharOf(b) == b) out += ch;
        else out += table[b];
    }
    return out;
}

std::u16string ToUtf16(std::string_view utf8, bool* lossless) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // Surrogates are refused here. A lone surrogate's three bytes each fail on their own,
        // giving three "?" and lossless false.
        const std::size_t n = SequenceLength(utf8, i, false, &c);
        if (n == 0) {
            if (lossless) *lossless = false;
            out += u'?';
            ++i;
            continue;
        }
        i += n;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace

bool IsUnicodeCodePage(int codePage) {
    // Only these five pages are Unicode; every other number, 0 included, is not.
    return codePage == kCpUtf8 || codePage == kCpUtf16LE || codePage == kCpUtf16BE || codePage == kCpUtf32LE ||
           codePage == kCpUtf32BE;
}

std::string_view SignatureOf(int codePage) {
    using namespace std::string_view_literals;
    switch (codePage) {
        // The UTF-16LE mark is the first two bytes of the UTF-32LE mark, which sets the order of
        // the tests in DetectEncoding.
        case kCpUtf8: return "\xEF\xBB\xBF"sv;
        case kCpUtf16LE: return "\xFF\xFE"sv;
        case kCpUtf16BE: return "\xFE\xFF"sv;
        case kCpUtf32LE: return "\xFF\xFE\x00\x00"sv;
        case kCpUtf32BE: return "\x00\x00\xFE\xFF"sv;
        default: return {};
    }
}

bool IsValidUtf8(std::string_view text, bool* multiByte) {
    bool multi = false;
    for (std::size_t i = 0; i < text.size();) {
        // Plain ASCII runs are the common case: skip them eight bytes at a time.
        while (i + 8 <= text.size()) {
            std::uint64_t w;
            __builtin_memcpy(&w, text.data() + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= text.size()) break;
        char32_t c = 0;
        const std::size_t n = SequenceLength(text, i, false, &c);
        // Returns at the first malformed sequence without setting *multiByte.
        if (n == 0) return false;
        multi = multi || n > 1;
        i += n;
    }
    if (multiByte) *multiByte = multi;
    return true;
}

bool IsAsciiOnly(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        __builtin_memcpy(&w, text.data() + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

TTextEncoding DetectEncoding(std::string_view bytes, int defaultCodePage, bool detectUnicode) {
    if (!detectUnicode) {
        // Without detection only the default page's own mark is looked for. A page without a mark
        // never reports one.
        const std::string_view mark = SignatureOf(defaultCodePage);
        return {defaultCodePage, !mark.empty() && bytes.starts_with(mark)};
    }
    // UTF-32LE is tested before UTF-16LE because the shorter mark is a prefix of the longer one.
    for (const int cp : {kCpUtf32LE, kCpUtf32BE, kCpUtf8, kCpUtf16LE, kCpUtf16BE}) {
        if (bytes.starts_with(SignatureOf(cp))) return {cp, true};
    }
    bool multi = false;
    // Pure ASCII is valid UTF-8 but has no multi-byte sequence, so it keeps the default page. Only
    // text with at least one multi-byte sequence and no malformed one is taken as UTF-8 without a
    // mark.
    if (IsValidUtf8(bytes, &multi) && multi) return {kCpUtf8, false};
    return {defaultCodePage, false};
}

std::string DecodeText(std::string_view bytes, const TTextEncoding& encoding) {
    const int cp = encoding.CodePage;
    // The mark is removed only when the encoding says there is one and the bytes really start with
    // it.
    if (encoding.Signature && bytes.starts_with(SignatureOf(cp))) bytes.remove_prefix(SignatureOf(cp).size());
    switch (cp) {
        // The UTF-8 bytes are kept as they are, malformed ones too, so EncodeText can write them
        // back unchanged.
        case kCpUtf8: return std::string(bytes);
        case kCpUtf16LE: return DecodeUtf16(bytes, false);
        case kCpUtf16BE: return DecodeUtf16(bytes, true);
        case kCpUtf32LE: return DecodeUtf32(bytes, false);
        case kCpUtf32BE: return DecodeUtf32(bytes, true);
        default: break;
    }
    const CodePage& page = PageOf(cp);
    if (page.IsSingleByte()) return DecodeSingleByte(bytes, page);
    // A multi-byte page decodes to UTF-16 through CodePage. Surrogate pairs are then joined, and
    // lone surrogates are written in their three-byte form.
    const std::u16string text = page.Decode(bytes);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        AppendUtf8(out, c);
    }
    return out;
}

std::string EncodeText(std::string_view utf8, const TTextEncoding& encoding, bool* lossless) {
    if (lossless) *lossless = true;
    const int cp = encoding.CodePage;
    // The mark is written only when the encoding carries one; pages without a mark get nothing.
    std::string out(encoding.Signature ? SignatureOf(cp) : std::string_view());
    switch (cp) {
        // append returns a reference, and the function's return type makes a copy of it.
        case kCpUtf8: return out.append(utf8);
        case kCpUtf16LE: return out + EncodeUnits(utf8, 2, false);
        case kCpUtf16BE: return out + EncodeUnits(utf8, 2, true);
        case kCpUtf32LE: return out + EncodeUnits(utf8, 4, false);
        case kCpUtf32BE: return out + EncodeUnits(utf8, 4, true);
        default: break;
    }
    const CodePage& page = PageOf(cp);
    bool ok = true;
    // ok starts true, and ToUtf16 clears it on a malformed sequence. The same flag is then passed
    // to the page's Encode.
    out += page.Encode(ToUtf16(utf8, &ok), &ok);
    if (lossless) *lossless = ok;
    return out;
}

std::string CodePageDisplayName(int codePage) {
    try {
        // When the lookup or Name throws, the number is shown instead, for example "CP437".
        return PageOf(codePage).Name();
    } catch (...) {
        return "CP" + std::to_string(codePage);
    }
}

const std::vector<TEncodingEntry>& EncodingList() {
    // Built on the first call and returned by reference, so every caller shares one list for the
    // program's lifetime.
    static const std::vector<TEncodingEntry> list = {
        {1252, "Western European (Windows-1252)"},
        {1250, "Central European (Windows-1250)"},
        {1251, "Cyrillic (Windows-1251)"},
        {1253, "Greek (Windows-1253)"},
        {1254, "Turkish (Windows-1254)"},
        {1257, "Baltic (Windows-1257)"},
        {-2, "-"},
        {28591, "Western European (ISO-8859-1)"},
        {28592, "Central European (ISO-8859-2)"},
        {28595, "Cyrillic (ISO-8859-5)"},
        {28605, "Latin 9 (ISO-8859-15)"},
        {-2, "-"},
        {kCpUtf8, "Unicode (UTF-8)"},
        {kCpUtf16LE, "Unicode (UTF-16 little endian)"},
        {kCpUtf16BE, "Unicode (UTF-16 big endian)"},
        {kCpUtf32LE, "Unicode (UTF-32 little endian)"},
        {kCpUtf32BE, "Unicode (UTF-32 big endian)"},
    };
    return list;
}

}  // namespace lumvex
