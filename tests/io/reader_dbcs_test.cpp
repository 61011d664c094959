// Byte-by-byte decoding: double-byte pages against ICU, lead-byte rules, single-byte pages.
#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <string>

#include "base/code_page.h"
#include "base/unicode.h"
#include "io/dbcs.h"

using namespace lumvex;

namespace {

// ICU serves as the reference decoder; two units per byte plus four leaves ample room, and the
// result is trimmed to the length ICU reports.
std::u16string IcuDecode(const char* name, std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name, &status);
    std::u16string out(bytes.size() * 2 + 4, u'\0');
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(conv);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Four bytes per UTF-16 unit plus slack covers these multibyte pages; the result is trimmed to the
// length written.
std::string IcuEncode(const char* name, std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name, &status);
    std::string out(text.size() * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
    ucnv_close(conv);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// d.c holds d.n decoded units, and n is 0 while a lead byte waits for its trail.
std::u16string Chars(const TQzDecodedChars& d) { return std::u16string(d.c, d.n); }

// Bytes are fed one at a time, so a held lead byte carries across calls; readerRanges picks
// AddDBCSChar with the reader's lead-byte rule over AddANSIChar with the platform rule.
std::u16string DecodeAll(std::string_view bytes, int cp, bool readerRanges) {
    TQzByteDecoder dec;
    std::u16string out;
    for (char b : bytes)
        out += Chars(readerRanges ? dec.AddDBCSChar(static_cast<std::uint8_t>(b), cp)
                                  : dec.AddANSIChar(static_cast<std::uint8_t>(b), cp));
    return out;
}

// A code page number, its ICU converter name, and a sample that ICU encodes for the round trips.
struct DbcsCase {
    int cp;
    const char* icuName;
    const char16_t* sample;
};
// Each sample mixes double-byte text with ASCII; the 932 sample also holds half-width katakana,
// single bytes in that page, and a backslash.
const DbcsCase kPages[] = {
    {932, "windows-932", u"日本語のテキスト、ｶﾀｶﾅ ABC \\ 表示"},
    {936, "windows-936", u"简体中文文本，测试 ABC"},
    {949, "windows-949", u"한국어 텍스트입니다 ABC"},
    {950, "windows-950", u"繁體中文文本，測試 ABC"},
};

}  // namespace

// Only leads the platform rule accepts are tried, each with every trail from 0x40 to 0xFE; ASSERT
// stops at the first mismatch and names the page, lead and trail.
TEST(ReaderDbcs, EveryPairOfEveryLeadByteMatchesIcu) {
    for (const DbcsCase& c : kPages) {
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            if (!QzIsLeadByte(c.cp, static_cast<std::uint8_t>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::u16string want = IcuDecode(c.icuName, std::string_view(bytes, 2));
                const std::u16string got = Chars(QzDecodeBytePair(c.cp, static_cast<std::uint8_t>(lead),
                                                                  static_cast<std::uint8_t>(trail)));
                ASSERT_EQ(Utf16ToUtf8(got), Utf16ToUtf8(want)) << c.cp << " " << lead << " " << trail;
            }
        }
    }
}

TEST(ReaderDbcs, TextRoundTripsThroughBothLeadByteRules) {
    for (const DbcsCase& c : kPages) {
        // ICU's encoding is decoded back under both rules, and each must give the sample
        // unchanged.
        const std::string bytes = IcuEncode(c.icuName, c.sample);
        EXPECT_EQ(Utf16ToUtf8(DecodeAll(bytes, c.cp, false)), Utf16ToUtf8(c.sample)) << c.cp;
        EXPECT_EQ(Utf16ToUtf8(DecodeAll(bytes, c.cp, true)), Utf16ToUtf8(c.sample)) << c.cp;
    }
}

TEST(ReaderDbcs, LeadByteRulesDoNotDependOnTheSystemCodePage) {
    // Was: 949 and 950 asked the system page for lead bytes, so with a single-byte system page
    // every Korean pair fell apart into two characters.
    const std::string korean = IcuEncode("windows-949", u"한국어");
    const std::string chinese = IcuEncode("windows-950", u"中文");
    for (const char* system : {"windows-1252", "windows-1251", "windows-1253"}) {
        // Switching among several single-byte system pages must not change how 949 and 950 pair
        // their bytes.
        CodePage::SetSystem(system);
        EXPECT_EQ(Utf16ToUtf8(DecodeAll(korean, 949, true)), "한국어") << system;
        EXPECT_EQ(Utf16ToUtf8(DecodeAll(chinese, 950, true)), "中文") << system;
    }
    // Leaves the system page at windows-1252, which the fallback check for unknown pages below
    // relies on.
    CodePage::SetSystem("windows-1252");
}

TEST(ReaderDbcs, LeadByteRanges) {
    struct Case { int cp; int byte; bool platform, reader; };
    // Each case holds the platform and reader answers; they differ for 932 at 0xFD and for 936 at
    // 0x80 and 0xFF, where the reader rule accepts more, and 1252 has no lead bytes at all.
    const Case cases[] = {
        {932, 0x80, false, false}, {932, 0x81, true, true}, {932, 0x9F, true, true}, {932, 0xA0, false, false},
        {932, 0xDF, false, false}, {932, 0xE0, true, true}, {932, 0xFC, true, true}, {932, 0xFD, false, true},
        {936, 0x80, false, true},  {936, 0x81, true, true}, {936, 0xFF, false, true},
        {949, 0x80, false, false}, {949, 0xFE, true, true}, {950, 0x81, true, true}, {950, 0x7F, false, false},
        {1252, 0x81, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QzIsLeadByte(c.cp, static_cast<std::uint8_t>(c.byte)), c.platform) << c.cp << " " << c.byte;
        EXPECT_EQ(QzIsReaderLeadByte(c.cp, static_cast<std::uint8_t>(c.byte)), c.reader) << c.cp << " " << c.byte;
    }
}

TEST(ReaderDbcs, PendingLeadByteAndForcedPairs) {
    TQzByteDecoder dec;
    // 0x82 is held as a lead byte, so nothing comes out until 0xA0 completes the pair.
    EXPECT_EQ(dec.AddANSIChar(0x82, 932).n, 0);
    EXPECT_EQ(Utf16ToUtf8(Chars(dec.AddANSIChar(0xA0, 932))), "あ");
    EXPECT_EQ(dec.AddANSIChar(0x82, 932).n, 0);  // a lone lead byte at the end gives nothing
    // Reset drops any held lead byte, so 'A' then decodes on its own.
    dec.Reset();
    EXPECT_EQ(Utf16ToUtf8(Chars(dec.AddANSIChar('A', 932))), "A");

    TQzByteDecoder forced;
    forced.ForceDBCS();
    EXPECT_EQ(Utf16ToUtf8(Chars(forced.AddDBCSChar(' ', 932))), " ");  // up to 32: itself
    EXPECT_EQ(forced.AddDBCSChar(0x41, 932).n, 0);                     // any other byte leads
    // The forced pair 0x41 0x42 must decode the way ICU reads the bytes "AB" in 932.
    EXPECT_EQ(Chars(forced.AddDBCSChar(0x42, 932)), IcuDecode("windows-932", "AB"));
}

TEST(ReaderDbcs, SingleBytePagesDecodeThroughTheCodePageService) {
    const CodePage& w1252 = CodePage::FromNumber(1252);
    // Bytes 0x80 to 0x9F, where windows-1252 departs from Latin-1, must match the CodePage table
    // one by one.
    for (int b = 0x80; b <= 0x9F; ++b)
        EXPECT_EQ(Chars(QzDecodeSingleByte(1252, static_cast<std::uint8_t>(b)))[0], w1252.CharOf(static_cast<unsigned char>(b)));
    EXPECT_EQ(Utf16ToUtf8(Chars(QzDecodeSingleByte(1252, 0x93))), "\u201C");
    EXPECT_EQ(Utf16ToUtf8(Chars(QzDecodeSingleByte(1251, 0xC6))), "Ж");
    EXPECT_EQ(Chars(QzDecodeSingleByte(0, 0x93))[0], 0x93);  // code page 0: plain bytes
    // Page 99999 falls back to the system page, left at windows-1252 above, so 0x93 gives the same
    // quote as on 1252.
    EXPECT_EQ(Utf16ToUtf8(Chars(QzDecodeSingleByte(99999, 0x93))), "\u201C");  // unknown: the system page
}
