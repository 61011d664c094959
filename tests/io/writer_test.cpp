// The writer base: encoders, output buffer and the walk over blocks, tables and paragraphs.
#include <gtest/gtest.h>

#include "document/text_obj.h"
#include "io/registry.h"
#include "io/writer_base.h"
#include "writer_test_support.h"

namespace lumvex {
namespace {

using iotest::AddTable;
using iotest::MakeDoc;
using iotest::SetParagraphs;

// Each case encodes, decodes the result, then decodes again with the trailing "=" removed; all
// must give the input. Worked: "a" is 8 bits, filling two characters plus two pads, "YQ=="; "abc"
// is 24 bits, four characters and no padding.
TEST(Encoders, Base64) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\0\xFF", 2), "AP8="},
        {"Man is", "TWFuIGlz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QzBase64Encode(c.in), c.out) << c.in;
        std::string back;
        ASSERT_TRUE(QzBase64Decode(c.out, back));
        EXPECT_EQ(back, c.in);
        // Readers accept the unpadded form too.
        std::string unpadded = c.out;
        while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
        ASSERT_TRUE(QzBase64Decode(unpadded, back));
        EXPECT_EQ(back, c.in);
    }
    std::string junk;
    // A character outside the Base64 alphabet makes decoding fail.
    EXPECT_FALSE(QzBase64Decode("YQ*=", junk));
}

// 360 bytes give 480 characters, four full lines of 120, each followed by "\r\n" including the
// last, so the text is 488 long and line n starts at n * 122; decoding the text with its line ends
// still returns the original bytes.
TEST(Encoders, Base64LineBreaksEvery120Characters) {
    std::string bytes(360, '\0');
    // i * 7 narrowed to char wraps modulo 256, giving varied byte values including zero.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    const std::string s = QzBase64Encode(bytes);
    ASSERT_EQ(s.size(), 480u + 4 * 2);
    for (std::size_t line = 0; line < 4; ++line) {
        EXPECT_EQ(s.substr(line * 122 + 120, 2), "\r\n") << line;
        EXPECT_EQ(s.substr(line * 122, 120).find_first_of("\r\n"), std::string::npos);
    }
    std::string back;
    ASSERT_TRUE(QzBase64Decode(s, back));
    EXPECT_EQ(back, bytes);
}

TEST(Encoders, Hex) {
    // Two lowercase digits per byte, high nibble first; empty input gives empty output.
    EXPECT_EQ(QzHexEncode(std::string("\x00\xFF\x10\xab", 4)), "00ff10ab");
    EXPECT_EQ(QzHexEncode(""), "");
}

// A writer whose output helpers are called directly.
class TOutWriter : public TQzCustomTextWriter {
public:
    using TQzCustomTextWriter::TQzCustomTextWriter;
    // One static record per class, built on first use and returned by reference, so ClassType
    // answers the same object on every call.
    static const TZorvaneReaderWriterClass& Class() {
        static const TZorvaneReaderWriterClass c{"TOutWriter", {}, nullptr, &QzCreateReaderWriter<TOutWriter>};
        return c;
    }
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }
};

// Runs one writer through BeginOutput, the callback and EndOutput on a memory stream; the helpers
// write through an output buffer, so the stream is read only after EndOutput.
template <class F>
std::string Output(const std::string& options, F&& write) {
    auto doc = MakeDoc();
    TOutWriter w(doc.get());
    w.SetOptions(options);
    TQzMemoryStream s;
    w.BeginOutput(s);
    write(w);
    w.EndOutput(s);
    return s.Data();
}

// Without options, characters beyond ASCII become numeric references unless they have a named
// entity (160, 163), and markup characters and quotes become references; code 128 comes out as
// &#8364;, not &#128;. With -utf8 the non-ASCII character is written as UTF-8 bytes, yet "<" still
// becomes &lt;.
TEST(WriterOutput, HTMLChar) {
    const struct {
        char32_t code;
        const char* options;
        std::string out;
    } cases[] = {
        {'"', "", "&#34;"},      {'\'', "", "&#39;"},         {128, "", "&#8364;"},  {0x4E2D, "", "&#20013;"},
        {'<', "", "&lt;"},       {'>', "", "&gt;"},           {'&', "", "&amp;"},    {160, "", "&nbsp;"},
        {163, "", "&pound;"},    {9, "", "&#9;"},             {'a', "", "a"},        {0xE4, "", "&#228;"},
        {0x4E2D, "-utf8", "\xE4\xB8\xAD"},                   {'<', "-utf8", "&lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Output(c.options, [&](TOutWriter& w) { w.WriteHTMLChar(c.code); }), c.out)
            << static_cast<unsigned>(c.code) << c.options;
    // WriteHTMLString also turns "%" into &#37;; WriteHTMLStringW writes "&" as &#38;, where
    // WriteHTMLChar gives &amp;.
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.WriteHTMLString("100% <ok>"); }), "100&#37; &lt;ok&gt;");
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.WriteHTMLStringW(u"a&b%\u00e4"); }), "a&#38;b&#37;&#228;");
}

// Characters go in one UTF-16 unit per call, so a surrogate pair arrives in two calls and the high
// half must be held until its partner comes; an unpaired half becomes the replacement character. A
// character missing from the chosen code page becomes "?", and code page 932 writes two bytes for
// one character.
TEST(WriterOutput, CharInCodePages) {
    const struct {
        std::u16string text;
        const char* options;
        std::string out;
    } cases[] = {
        {u"\u0416", "-codepage1251", "\xC6"},
        {u"\u0416", "", "?"},
        {u"\u20AC\u00E4", "", "\x80\xE4"},
        {u"\u20AC", "-codepage1251", "\x88"},
        {u"a\u4E2D", "-codepage1251", "a?"},
        {u"\u00E4\U0001F600", "-utf8", "\xC3\xA4\xF0\x9F\x98\x80"},  // the pair becomes one character
        {u"\xD800x", "-utf8", "\xEF\xBF\xBDx"},                        // a lone half is replaced
        {u"\u3042", "-codepage932", "\x82\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Output(c.options, [&](TOutWriter& w) { for (char16_t ch : c.text) w.WriteChar(ch); }), c.out)
            << c.options;
}

TEST(WriterOutput, NumbersWideCharsAndTags) {
    // Integers are written in decimal with a minus sign when negative; zero is "0".
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.WriteInteger(-42); w.WriteInteger(0); }), "-420");
    // WriteFloat writes two decimals: 3.14159 gives "3.14" and -0.5 gives "-0.50".
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.WriteFloat(3.14159); w.WriteByte(' '); w.WriteFloat(-0.5); }),
              "3.14 -0.50");
    // By default the low byte comes first; with LittleEndian set the high byte comes first.
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.WriteWideChar(0x1234); }), "\x34\x12");
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.LittleEndian = true; w.WriteWideChar(0x1234); }), "\x12\x34");
    // With FOptUnicode a one-byte string is widened through the code page, so the single byte 0x80
    // leaves as two bytes.
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.FOptUnicode = true; w.WriteString(std::string_view("\x80")); }),
              "\xAC\x20");
    // CloseXMLTags(n) closes inner tags until n stay open: 1 closes b, then 0 closes a; in both
    // calls the returned value equals the count left open.
    EXPECT_EQ(Output("", [](TOutWriter& w) {
                  w.WriteXMLTag("a", {"x=\"1\""});
                  w.WriteXMLTag("b");
                  EXPECT_EQ(w.CloseXMLTags(1), 1);
                  EXPECT_EQ(w.CloseXMLTags(0), 0);
              }),
              "<a x=\"1\"><b></b></a>");
    // The second argument skips that many leading bytes: from offset 1 only the last two bytes are
    // written.
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.WriteHexEncoded("\x01\x02\x03", 1); }), "0203");
    // A nonzero LockWriting suppresses output, so nothing reaches the stream.
    EXPECT_EQ(Output("", [](TOutWriter& w) { w.LockWriting = 1; w.WriteBytes("hidden"); }), "");
}

// 3000 small pieces, then one 20000-byte block: the stream must get every byte in order, and each
// Write except the last, and except any the size of the big block, hands over at most 8187 bytes,
// so the buffer is emptied before it overflows.
TEST(WriterOutput, BufferFlushesBeforeItsLimit) {
    auto doc = MakeDoc();
    TOutWriter w(doc.get());
    // With its default limit the stream accepts everything; it is used here for its Chunks record
    // of Write sizes.
    iotest::TLimitedStream s;
    w.BeginOutput(s);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        expected += piece;
        ASSERT_TRUE(w.WriteBytes(piece));
    }
    const std::string big(20000, 'z');
    ASSERT_TRUE(w.WriteBytes(big));
    expected += big;
    w.EndOutput(s);
    EXPECT_EQ(s.Data(), expected);
    for (std::size_t i = 0; i + 1 < s.Chunks.size(); ++i) {
        if (s.Chunks[i] != big.size()) {
            EXPECT_LE(s.Chunks[i], 8187u);
        }
    }
}

// Logs the walk's events as text.
class TLogWriter : public TQzCustomTextWriter {
public:
    using TQzCustomTextWriter::TQzCustomTextWriter;
    static const TZorvaneReaderWriterClass& Class() {
        static const TZorvaneReaderWriterClass c{"TLogWriter", {"LOG"}, nullptr, &QzCreateReaderWriter<TLogWriter>};
        return c;
    }
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }
    // Events appended in walk order; every override returns true through Add except
    // WriteElementStart.
    std::string log;
    // What WriteElementStart answers: false makes the walk skip the block's content and its
    // WriteElementEnd, while WriteElementGroupEnd still follows.
    bool acceptElements = false;

    bool WriteParagraphStart(TParagraph*, TQzParagraphType t, TQzTextStyle*) override { return Add("<p" + std::to_string(t)); }
    bool WriteParagraphEnd(TParagraph*, TQzParagraphType, bool) override { return Add(">"); }
    bool WriteLevelEnd(TParagraph*) override { return Add("L"); }
    // FATableLevel is the nesting depth during the walk: 1 for a body table, 2 for a table inside
    // a cell.
    bool WriteTable(TParagraph*, TQzTextStyle*, bool start) override {
        return Add(start ? "[T" + std::to_string(FATableLevel) : "T]");
    }
    bool WriteRow(TParagraph*, TQzTextStyle*, bool start) override { return Add(start ? "[R" : "R]"); }
    bool WriteCell(TParagraph*, TQzTextStyle*, bool start) override { return Add(start ? "[C" : "C]"); }
    // Only the low byte of c is kept; the texts in these tests are ASCII.
    bool WriteChar(char16_t c) override { return Add(std::string(1, static_cast<char>(c))); }
    bool WriteObject(TQzTextObj* o, TParagraph*, int) override {
        return Add("{" + Utf16ToUtf8(o->Name()) + "}");
    }
    // Logs the block kind by name; the return value decides whether the block's paragraphs and
    // WriteElementEnd follow.
    bool WriteElementStart(TQzRTFDataBlock* b) override {
        Add("(" + std::string(QzPagePropertyKindNames[b->Kind()]));
        return acceptElements;
    }
    bool WriteElementEnd(TQzRTFDataBlock*) override { return Add(")"); }
    bool WriteElementGroupEnd(TQzRTFDataBlock*) override { return Add("|"); }

private:
    bool Add(const std::string& s) {
        log += s;
        return true;
    }
};

// Defaults write the whole document: no start paragraph, start 0, end -1; WriteText takes end
// before start for both positions and paragraphs.
std::string Walk(TQzRTFDataCollection& doc, const std::string& options = "", TParagraph* sp = nullptr, int spos = 0,
                 TParagraph* ep = nullptr, int epos = -1, bool elements = false) {
    TLogWriter w(&doc);
    w.SetOptions(options);
    w.acceptElements = elements;
    TQzMemoryStream s;
    EXPECT_TRUE(w.WriteText(s, nullptr, epos, spos, ep, sp));
    return w.log;
}

// Table, row and cell brackets enclose the cell paragraphs, each logged as a full paragraph with
// start and end, and the body resumes with "z" after the table.
TEST(Walk, ParagraphsAndTablesInOrder) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"ab", u"z"});
    AddTable(pars[0], 2, 2);
    EXPECT_EQ(Walk(*doc),
              "<p0ab>"
              "[T1[R[C<p0r0c0>C][C<p0r0c1>C]R][R[C<p0r1c0>C][C<p0r1c1>C]R]T]"
              "<p0z>");
}

TEST(Walk, NestedTableAndChildren) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"a"});
    TParagraph* table = AddTable(pars[0], 1, 1);
    TParagraph* cell = table->ChildPar()->ChildPar();
    TParagraph* inner = cell->AppendNewTable(true);  // a table inside the cell
    inner->AppendNewRow(true)->AppendNewCell(true)->SetText(u"in");
    EXPECT_EQ(Walk(*doc), "<p0a>[T1[R[C<p0r0c0>[T2[R[C<p0in>C]R]T]C]R]T]");
}

// A report group paragraph (type 11 in the log) ends before its children; WriteLevelEnd comes
// after the last child and before the next paragraph.
TEST(Walk, LevelParagraphsEndBeforeTheirChildren) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"g", u"after"});
    pars[0]->SetParagraphType(qzIsReportGroup);
    pars[0]->AppendChild()->SetText(u"kid");
    EXPECT_EQ(Walk(*doc), "<p11g><p0kid>L<p0after>");
}

TEST(Walk, SelectionOpensEnclosingContainers) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"ab", u"xyz"});
    TParagraph* table = AddTable(pars[0], 1, 2);
    // cell0 holds "r0c0" and positions count within it, so starting at 2 the first cell writes
    // "c0"; the table, row and cell around the start are opened first.
    TParagraph* cell0 = table->ChildPar()->ChildPar();
    // From inside the first cell to the middle of the last paragraph: no end for that paragraph.
    EXPECT_EQ(Walk(*doc, "", cell0, 2, pars[1], 1), "[T1[R[C<p0c0>C][C<p0r0c1>C]R]T]<p0x");
    // Ending at the paragraph's end writes its end.
    EXPECT_EQ(Walk(*doc, "", pars[0], 1, pars[0], 2), "<p0b>");
    // A selection inside one cell closes the table after it.
    EXPECT_EQ(Walk(*doc, "", cell0, 0, cell0, 2), "[T1[R[C<p0r0>C]R]T]");
}

// The field and the bookmark are logged by name after "a"; -nomergefields drops the field,
// -ignorecollapsedpar the collapsed paragraph, and -nobookmarks only the bookmark.
TEST(Walk, OptionsFilterObjectsAndCollapsedParagraphs) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"a", u"hidden", u"b"});
    pars[1]->IncludeProp(paprIsCollapsed);
    auto field = std::make_unique<TQzTextObj>(qzobjMergeField);
    field->SetName(u"F");
    pars[0]->AppendObject(std::move(field), 0);
    auto mark = std::make_unique<TQzTextObj>(qzobjBookmark);
    mark->SetName(u"B");
    pars[0]->AppendObject(std::move(mark), 0);
    EXPECT_EQ(Walk(*doc), "<p0a{F}{B}><p0hidden><p0b>");
    EXPECT_EQ(Walk(*doc, "-nomergefields,-ignorecollapsedpar,"), "<p0a{B}><p0b>");
    EXPECT_EQ(Walk(*doc, "-nobookmarks,"), "<p0a{F}><p0hidden><p0b>");
}

// With blocks accepted, the header is walked first though appended after the footer, the footer
// next, then the body; the block set to qzIsDeleted is skipped, and -onlybody leaves just the
// body.
TEST(Walk, OtherBlocksByKindWithoutDeletedOnes) {
    auto doc = MakeDoc();
    SetParagraphs(*doc, {u"body"});
    doc->Append(qzIsFooter, qzraOnAllPages, u"", 0)->FirstPar()->SetText(u"f");
    doc->Append(qzIsHeader, qzraOnAllPages, u"", 0)->FirstPar()->SetText(u"h");
    TQzRTFDataBlock* gone = doc->Append(qzIsHeader, qzraOnFirstPage, u"", 0);
    gone->FirstPar()->SetText(u"x");
    gone->SetKind(qzIsDeleted);
    EXPECT_EQ(Walk(*doc, "", nullptr, 0, nullptr, -1, true), "(Header<p0h>)|(Footer<p0f>)|<p0body>");
    EXPECT_EQ(Walk(*doc, "-onlybody,", nullptr, 0, nullptr, -1, true), "<p0body>");
    // Without WriteElementStart accepting only the body is written; blocks not written are offered
    // again after the body (where formats that write them last take them).
    EXPECT_EQ(Walk(*doc), "(Header|(Footer|<p0body>(Header|(Footer|");
}

TEST(Walk, EmptyBodyWritesNothing) {
    auto doc = MakeDoc();
    EXPECT_EQ(Walk(*doc), "");
}

}  // namespace
}  // namespace lumvex
