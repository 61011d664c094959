// Viewer encodings: detection rules and exact byte round trips through the UTF-8 buffer.
#include "app/model/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex {
namespace {

using namespace std::string_literals;

// Every byte value, NUL and the codes Windows-1252 leaves undefined (81 8D 8F 90 9D) included.
std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s + "\r\nend\n"s;
}

// Text with NUL, line ends and characters from several planes, as UTF-8.
const std::string kUnicodeText = "a\0b\r\n\xC3\xA4\xE2\x82\xAC \xF0\x9F\x98\x80 z\n"s;

TEST(TextCodec, SingleBytePagesRoundTripEveryByte) {
    for (const TEncodingEntry& e : EncodingList()) {
        if (e.CodePage == -2 || IsUnicodeCodePage(e.CodePage)) continue;
        SCOPED_TRACE(e.Description);
        const TTextEncoding enc{e.CodePage, false};
        const std::string buffer = DecodeText(AllBytes(), enc);
        bool multi = false;
        EXPECT_TRUE(IsValidUtf8(buffer, &multi));  // the views get readable text
        bool lossless = false;
        EXPECT_EQ(EncodeText(buffer, enc, &lossless), AllBytes());
        EXPECT_TRUE(lossless);
    }
    // The system page (0) is Windows-1252: 0x80 is the euro sign, 0x81 keeps its code.
    EXPECT_EQ(DecodeText("\x80\x81"s, {0, false}), "\xE2\x82\xAC\xC2\x81"s);
}

TEST(TextCodec, UnicodeFilesRoundTripWithAndWithoutSignature) {
    for (const int cp : {kCpUtf8, kCpUtf16LE, kCpUtf16BE, kCpUtf32LE, kCpUtf32BE}) {
        for (const bool sig : {false, true}) {
            SCOPED_TRACE(std::to_string(cp) + (sig ? " with signature" : ""));
            const TTextEncoding enc{cp, sig};
            const std::string file = EncodeText(kUnicodeText, enc);
            EXPECT_EQ(file.starts_with(SignatureOf(cp)), sig);
            // Loaded with detection: a signature decides; UTF-8 without one is found by its content.
            const TTextEncoding found = DetectEncoding(file, 1252, true);
            if (sig || cp == kCpUtf8) {
                EXPECT_EQ(found, enc);
            }
            EXPECT_EQ(DecodeText(file, enc), kUnicodeText);
            EXPECT_EQ(EncodeText(DecodeText(file, enc), enc), file);
        }
    }
}

TEST(TextCodec, MalformedInputStillComesBackUnchanged) {
    struct Case {
        int cp;
        std::string bytes;
    } cases[] = {
        {kCpUtf8, "ok \xFF\xC3 \xE2\x82 \xED\xA0\x80 end"s},     // stray, truncated, surrogate
        {kCpUtf16LE, "a\0\x00\xD8 \0\x00\xDC"s},                  // unpaired high and low surrogates
        {kCpUtf16BE, "\0a\xDC\x00"s},                             // a low surrogate alone
        {kCpUtf16LE, "a\0\xC3"s},                                 // odd length, last byte >= 0x80
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(EncodeText(DecodeText(c.bytes, {c.cp, false}), {c.cp, false}), c.bytes);
    }
}

TEST(TextCodec, Detection) {
    struct Case {
        std::string bytes;
        int defaultCp;
        bool detect;
        TTextEncoding expect;
    } cases[] = {
        {"\xEF\xBB\xBFx"s, 1252, true, {kCpUtf8, true}},
        {"\xFF\xFEx\0"s, 1252, true, {kCpUtf16LE, true}},
        {"\xFE\xFF\0x"s, 1252, true, {kCpUtf16BE, true}},
        {"\xFF\xFE\0\0x\0\0\0"s, 1252, true, {kCpUtf32LE, true}},  // not UTF-16 LE
        {"\0\0\xFE\xFF"s, 1252, true, {kCpUtf32BE, true}},
        {"Gr\xC3\xBC\xC3\x9F"s, 1252, true, {kCpUtf8, false}},     // valid, multi-byte
        {"plain ascii"s, 0, true, {0, false}},                      // valid but no multi-byte
        {"Gr\xFC\xDF"s, 1250, true, {1250, false}},                 // not UTF-8
        {"\xED\xA0\x80"s, 0, true, {0, false}},                     // encoded surrogate is not UTF-8
        {"Gr\xC3\xBC"s, 0, false, {0, false}},                      // detection off
        {"\xEF\xBB\xBFx"s, 1252, false, {1252, false}},
        {"\xEF\xBB\xBFx"s, kCpUtf8, false, {kCpUtf8, true}},        // the chosen page's own mark
        {""s, 0, true, {0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DetectEncoding(c.bytes, c.defaultCp, c.detect), c.expect);
    }
}

TEST(TextCodec, UnrepresentableCharactersAreReported) {
    bool lossless = true;
    EXPECT_EQ(EncodeText("a\xE2\x82\xAC\xE2\x86\x92"s, {1252, false}, &lossless), "a\x80?"s);
    EXPECT_FALSE(lossless);
    EXPECT_EQ(EncodeText("a\xE2\x86\x92"s, {kCpUtf16LE, true}, &lossless), "\xFF\xFE" "a\0\x92\x21"s);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(CodePageDisplayName(0), "windows-1252");
}

}  // namespace
}  // namespace lumvex
