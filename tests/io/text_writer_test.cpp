// Plain text writers: line ends, cells, code pages, UTF-8 and UTF-16, and round trips through the readers.
#include <gtest/gtest.h>

#include "io/doc_io.h"
#include "io/registry.h"
#include "io/text_writer.h"
#include "writer_test_support.h"

namespace lumvex {
namespace {

using iotest::AddTable;
using iotest::MakeDoc;
using iotest::SetParagraphs;

// Runs the writer chosen by format over the whole document and returns its bytes as one string;
// options follow the name after a dash, as in "TXT-utf8" or "TXT-codepage1251".
std::string Save(TQzRTFDataCollection& doc, const std::string& format) { return QzAsANSIString(doc, format); }

// Each case sets the body to pars and compares the exact bytes: a line end goes between paragraphs
// but never after the last, so one paragraph gives none and an empty middle paragraph gives two in
// a row.
TEST(TextWriter, LineEndsBetweenParagraphsOnly) {
    const struct {
        std::vector<std::u16string> pars;
        const char* format;
        std::string out;
    } cases[] = {
        {{u"one"}, "TXT", "one"},
        {{u"a", u"", u"b"}, "TXT", "a\r\n\r\nb"},
        {{u"a", u"b"}, "ANSI-nolinefeed,", "a\rb"},
        {{u"a\tb", u"\f"}, "TXT", "a\tb\r\n\f"},  // control characters stay
        {{u"\u00e4", u"\u4e2d"}, "TXT-utf8", "\xEF\xBB\xBF\xC3\xA4\r\n\xE4\xB8\xAD"},
        {{u"\u0416\u4e2d"}, "TXT-codepage1251", "\xC6?"},
        {{u"\u0416"}, "TXT", "?"},
        {{u"ab", u"c"}, "UNI", std::string("a\0b\0\r\0\n\0c\0", 10)},
        {{u"\u4e2d"}, "UNICODE-littleendian,", "\x4e\x2d"},
    };
    // A fresh document per case keeps paragraphs of one case out of the next; the format is
    // streamed with a failure so the failing case is named.
    for (const auto& c : cases) {
        auto doc = MakeDoc();
        SetParagraphs(*doc, c.pars);
        EXPECT_EQ(Save(*doc, c.format), c.out) << c.format;
    }
}

// Cells of a row are joined by tabs and each row ends with a line end; the extra paragraph in the
// first cell ends with a line end of its own, so "more" stands on its own line before the tab to
// r0c1.
TEST(TextWriter, CellsAreSeparatedByTabs) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"before", u"after"});
    TParagraph* table = AddTable(pars[0], 2, 2);
    // The first ChildPar is the first row and the second its first cell; AppendChild adds a
    // paragraph inside that cell.
    table->ChildPar()->ChildPar()->AppendChild()->SetText(u"more");  // a second paragraph in a cell
    EXPECT_EQ(Save(*doc, "TXT"), "before\r\nr0c0\r\nmore\tr0c1\r\nr1c0\tr1c1\r\nafter");
    // All characters here are ASCII, so the UNI output is twice the TXT size; only the sizes are
    // compared.
    EXPECT_EQ(Save(*doc, "UNI").size(), Save(*doc, "TXT").size() * 2);
}

// WriteText takes the end position and start position before the end and start paragraphs: from
// offset 1 of "abc" to offset 3 of "def" gives "bc", a line end and "def", with no line end after
// the last selected paragraph.
TEST(TextWriter, SelectionNeverEndsItsLastParagraph) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"abc", u"def", u"ghi"});
    TQzTextWriter w(doc.get());
    TQzMemoryStream s;
    ASSERT_TRUE(w.WriteText(s, nullptr, 3, 1, pars[1], pars[0]));
    EXPECT_EQ(s.Data(), "bc\r\ndef");
}

// A layout reporting one line start at offset 3 splits "abcdef" into "abc" and "def"; the
// softlinebreaks option writes a bare "\n" there, and without it the text stays whole.
TEST(TextWriter, SoftLineBreaks) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"abcdef"});
    // Lines as the layout would report them: "abc" and "def".
    struct TwoLines final : TQzParLayoutBase {
        std::vector<int> LineStarts() const override { return {3}; }
    };
    // The paragraph receives the layout by unique_ptr; the writer only reads its line starts.
    pars[0]->SetLayout(std::make_unique<TwoLines>());
    EXPECT_EQ(Save(*doc, "TXT-softlinebreaks,"), "abc\ndef");
    EXPECT_EQ(Save(*doc, "TXT"), "abcdef");
}

TEST(TextWriter, LongMixedTextAcrossTheOutputBuffer) {
    // One- to four-byte characters cross the 8 KiB buffer at every offset; surrogate halves
    // alone become U+FFFD, a pair split over two attribute runs stays one character.
    std::u16string text;
    std::string utf8, cp1252;
    // Each group is 7 UTF-16 units and 12 UTF-8 bytes, so 2000 groups make 24000 bytes and the
    // output passes through the buffer several times with boundaries falling inside multi-byte
    // characters.
    for (int i = 0; i < 2000; ++i) {
        text += u"ab\u00e9\u20ac\U0001F600x";
        utf8 += "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x";
        cp1252 += "ab\xE9\x80?x";
    }
    // A lone high half, "y" and a lone low half: each unpaired half becomes the replacement
    // character in UTF-8 and "?" in the code page.
    text += u"\xD800y\xDC00";
    utf8 += "\xEF\xBF\xBDy\xEF\xBF\xBD";
    cp1252 += "?y?";
    auto doc = MakeDoc();
    TParagraph* par = SetParagraphs(*doc, {text})[0];
    // The two halves of one pair go in by separate calls with attribute numbers 5 and 6, so they
    // sit in different runs; the writer still joins them into one four-byte UTF-8 character and
    // one "?" in the code page.
    par->Insert(par->CharCount(), std::u16string_view(u"\xD83D"), 5);
    par->Insert(par->CharCount(), std::u16string_view(u"\xDE00!"), 6);
    EXPECT_EQ(Save(*doc, "TXT-utf8"), "\xEF\xBB\xBF" + utf8 + "\xF0\x9F\x98\x80!");
    EXPECT_EQ(Save(*doc, "TXT"), cp1252 + "?!");
}

// The document ends in a second paragraph of the last cell; after "last" the row end is still
// written, so this output ends with a line end, unlike a body ending in a plain paragraph.
TEST(TextWriter, DocumentEndingInsideATable) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"before"});
    TParagraph* table = AddTable(pars[0], 2, 2);
    // ChildPar then NextPar reaches the second row, ChildPar then NextPar its second cell, and
    // AppendChild adds "last" inside that cell.
    table->ChildPar()->NextPar()->ChildPar()->NextPar()->AppendChild()->SetText(u"last");
    EXPECT_EQ(Save(*doc, "TXT"), "before\r\nr0c0\tr0c1\r\nr1c0\tr1c1\r\nlast\r\n");
}

// Objects inserted with QzObjCharSingle each take one character position; expected bytes follow
// insertion order: the emoji with its skin tone modifier, the character of code 74, nothing for
// the footnote number and the bookmark, the UNICODEC character, then "z". TXT writes "?" for each
// of the emoji's two characters.
TEST(TextWriter, SymbolsAndEmojiAsTheirCharacters) {
    auto doc = MakeDoc();
    TParagraph* par = SetParagraphs(*doc, {u"a"})[0];
    // Builds the object, moves it into the paragraph at its end and returns the raw pointer so the
    // caller can set further parameters; the paragraph owns the object after Insert.
    auto add = [&](TQzTextObjType type, std::u16string_view name, std::u16string_view source, int iParam = 0) {
        auto obj = std::make_unique<TQzTextObj>(type);
        obj->SetName(name);
        obj->SetSource(source);
        obj->SetIParam(iParam);
        TQzTextObj* raw = obj.get();
        par->Insert(par->CharCount(), std::move(obj), 0, QzObjCharSingle);
        return raw;
    };
    add(qzobjTextObject, u"SYMBOL", u"\\f \"Noto Color Emoji\" 128077")->SetCParam(3);  // with a skin tone
    add(qzobjTextObject, u"SYMBOL", u"74 \\f \"Wingdings\" \\s 12");
    add(qzobjTextObject, u"SYMBOL", u"FOOTNR");  // the footnote number has no character
    add(qzobjTextObject, u"UNICODEC", u"", 2);
    add(qzobjBookmark, u"mark", u"");
    par->Insert(par->CharCount(), std::u16string_view(u"z"), 0);
    const struct {
        const char* format;
        std::string out;
    } cases[] = {
        {"TXT-utf8", "\xEF\xBB\xBF" "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDJ\xE2\x80\x94z"},
        {"TXT", "a??J\x97z"},
        {"UNI", std::string("a\0\x3D\xD8\x4D\xDC\x3C\xD8\xFD\xDFJ\0\x14\x20z\0", 16)},
    };
    for (const auto& c : cases) EXPECT_EQ(Save(*doc, c.format), c.out) << c.format;
}

// Round trips through the readers: bytes in, the same bytes out.
TEST(TextRoundTrip, ByteForByte) {
    // Every byte from 0x80 to 0x9F is appended, so each must come back unchanged after a read and
    // a write in the same code page.
    std::string cp1252 = "Caf\xE9 \x80 \r\n";
    for (int b = 0x80; b <= 0x9F; ++b) cp1252 += static_cast<char>(b);
    cp1252 += "\r\n\r\nend\tx";
    const struct {
        std::string bytes;
        const char *readFormat, *writeFormat;
        std::string expected;  // empty: the input itself
    } cases[] = {
        {cp1252, "AUTO", "TXT", ""},
        {"\xEF\xBB\xBF" "a\xC3\xA4\r\n\xE2\x82\xAC b", "AUTO", "TXT-utf8", ""},
        {std::string("a\0\xE4\0\r\0\n\0\x3D\xD8\x00\xDE", 12), "UNICODE", "UNI", ""},
        {std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), "AUTO", "UNI", std::string("a\0\r\0\n\0b\0", 8)},
        {std::string("\0a\0\r\0\n\x4e\x2d", 8), "UNICODE-bigendian,", "UNI-littleendian,", ""},
    };
    // An empty expected string means the output must equal the input; the UTF-16 input read with
    // AUTO starts with a two-byte mark that the writer does not write back, so its expected bytes
    // omit it.
    for (const auto& c : cases) {
        auto doc = MakeDoc();
        ASSERT_TRUE(QzSetANSIString(*doc, c.bytes, c.readFormat)) << c.readFormat;
        EXPECT_EQ(Save(*doc, c.writeFormat), c.expected.empty() ? c.bytes : c.expected) << c.writeFormat;
    }
}

// Bytes read with the code page option become Unicode text, which the UTF-8 output shows, and
// writing with the same option gives the input bytes back exactly.
TEST(TextRoundTrip, Cp1251ThroughTheCodePageOption) {
    auto doc = MakeDoc();
    const std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0";
    ASSERT_TRUE(QzSetANSIString(*doc, bytes, "ANSI-codepage1251"));
    EXPECT_EQ(Save(*doc, "TXT-utf8"), "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n\xD0\xBC\xD0\xB8\xD1\x80");
    EXPECT_EQ(Save(*doc, "TXT-codepage1251"), bytes);
}

}  // namespace
}  // namespace lumvex
