// RTF escaping: each kind of text, and body text read back through the tokenizer unchanged.
#include <gtest/gtest.h>

#include <string>

#include "base/code_page.h"
#include "base/unicode.h"
#include "io/rtf_escape.h"
#include "io/rtf_tokenizer.h"

namespace lumvex {
namespace {

TEST(RtfEscape, BodyText) {
    struct Case {
        int codePage;
        TRtfCharMode mode;
        std::u16string text;
        std::string rtf;
    } cases[] = {
        {1252, rcmCodePage, u"a{b}c\\", "a\\{b\\}c\\\\"},
        {1252, rcmCodePage, u"caf\u00E9 \u20AC", "caf\\'E9 \\'80"},
        {1252, rcmCodePage, u"\u2013\u201C", "\\'96\\'93"},          // through the page, not \endash
        {1252, rcmCodePage, u"\u0093", "\\u147 ?"},                    // a C1 control the page lacks
        {1252, rcmCodePage, u"\u00B1\u00BC\u00BD", "\\u177 ?\\u188 ?\\u189 ?"},
        {1252, rcmCodePage, u"\u4E2D", "\\u20013 ?"},
        {1252, rcmCodePage, u"\uFFFD\u8000", "\\u-3 ?\\u-32768 ?"},   // above 32767: negative
        {1252, rcmCodePage, u"\U0001F600", "\\u-10179 ?\\u-8704 ?"},  // one escape per surrogate
        {1251, rcmCodePage, u"\u0416\u00E9", "\\'C6\\u233 ?"},
        {0, rcmCodePage, u"\u00E9", "\\'E9"},                         // 0 means 1252
        {1252, rcmUnicode, u"\u00E9", "\\u233 ?"},
        {932, rcmCodePage, u"\u00E9", "\\u233 ?"},                    // multi-byte pages use \u
        {99999, rcmCodePage, u"\u00E9", "\\u233 ?"},
        // A control word takes a blank only before a byte that would extend it, and at the end.
        {1252, rcmCodePage, u"a\tb", "a\\tab b"},
        {1252, rcmCodePage, u"\t;\t\t1\t-\t ", "\\tab;\\tab\\tab 1\\tab -\\tab  "},
        {1252, rcmCodePage, u"a\nb\t", "a\\line b\\tab "},
        {1252, rcmCodePage, u"\x01\r", "\\'01\\'0D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRtfTextEscaper(c.codePage, c.mode).Escape(c.text), c.rtf) << c.rtf;
    }
}

TEST(RtfEscape, StringsFontNamesAndLevelTexts) {
    std::string s;
    AppendRtfString(u"Caf\u00E9 {x}\t", s);
    EXPECT_EQ(s, "Caf\\u233 ? \\{x\\}\\tab ");
    EXPECT_EQ(RtfFontName(u"  Arial Narrow $x;y"), "Arial Narrow");
    EXPECT_EQ(RtfFontName(u"Fo;n\tt{1}"), "Font\\{1\\}");
    EXPECT_EQ(RtfFontName(u"\uFF2D\uFF33 Mincho"), "\\u-211 ?\\u-205 ? Mincho");
    EXPECT_EQ(RtfLevelText(std::u16string(u"\x00.", 2)), "\\'02\\'00.;");
    EXPECT_EQ(RtfLevelText(u"\u2022"), "\\'01\\u8226 ?;");
    EXPECT_EQ(RtfLevelText(u"\x01\t;"), "\\'03\\'01\\'09;;");
    EXPECT_EQ(RtfLevelText(std::u16string(300, u'x')).substr(0, 4), "\\'FF");
}

// Decodes body text the way the reader does for one code page: text and "\'hh" through the
// page, "\u" modulo 65536 with its fallback skipped, "\tab", "\line" and escaped symbols.
std::u16string ReadBack(std::string_view rtf, int codePage) {
    const CodePage& page = CodePage::FromNumber(codePage);
    TRtfTokenizer tok(rtf);
    std::u16string text;
    for (TRtfToken t = tok.Next(); t.Kind != rtkEnd; t = tok.Next()) {
        if (t.Kind == rtkText)
            for (char b : t.Data) text += page.CharOf(static_cast<unsigned char>(b));
        else if (t.Kind == rtkHexByte)
            text += page.CharOf(t.Byte);
        else if (t.Kind == rtkControlSymbol)
            text += static_cast<char16_t>(t.Byte);
        else if (t.Name() == "tab")
            text += u'\t';
        else if (t.Name() == "line")
            text += u'\n';
        else if (t.Name() == "u") {
            text += static_cast<char16_t>(t.Param & 0xFFFF);
            tok.SkipUnicodeFallback(1);
        } else
            ADD_FAILURE() << "unexpected token at " << t.Offset;
    }
    return text;
}

TEST(RtfEscape, BodyTextReadsBackUnchangedInEveryMode) {
    std::u16string text;
    for (char16_t c = 1; c < 0x600; ++c) text += c;
    text += u"\u4E2D\u20AC\u2013\uFFFD\U0001F600 1-x\t\t9";
    for (int codePage : {1252, 1251, 1250, 932}) {
        for (TRtfCharMode mode : {rcmCodePage, rcmUnicode}) {
            const std::string rtf = TRtfTextEscaper(codePage, mode).Escape(text);
            for (char b : rtf) ASSERT_LT(static_cast<unsigned char>(b), 128) << "output is 7-bit";
            EXPECT_EQ(Utf16ToUtf8(ReadBack(rtf, codePage == 932 ? 1252 : codePage)), Utf16ToUtf8(text))
                << codePage << " " << mode;
        }
    }
}

}  // namespace
}  // namespace lumvex
