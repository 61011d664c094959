// Reader base: characters, paragraphs, blocks from tags, report groups and the numbering map.
#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "io/text_reader.h"
#include "io/writer_base.h"

using namespace lumvex;

namespace {

// A reader bound to an empty input, with one current paragraph in its loaded block.
struct Document {
    // The base Document is built before Fixture's members, so the reader below gets a collection
    // whose RTF properties already exist; the numbering test reaches NumberStyles through them.
    Document() { doc.MakeRTFProps(); }
    TQzRTFDataCollection doc;
};
struct Fixture : Document {
    // Parse runs in the constructor body, after both reader and empty are built, so it does not
    // depend on their declaration order.
    Fixture() { reader.Parse(empty); }
    TQzTextReader reader{&doc};
    TQzViewStream empty{""};
};

// ReadByte consumes the opening '<' first, so ReadCreate starts at the tag name; the tag is
// returned by value, so it outlives the local source and buffer.
TQzCustomHTMLTag Tag(const std::string& text) {
    TQzMemorySource src(text);
    TQzInputBuffer in;
    in.Bind(src);
    in.ReadByte();
    TQzCustomHTMLTag tag;
    tag.ReadCreate(in, {});
    return tag;
}

}  // namespace

TEST(ReaderBase, SkipWhiteSpaceKeepsOneBlank) {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    TQzTextReader reader(&doc);
    TQzViewStream empty("");
    reader.Parse(empty);
    // FSkipWhiteSpace is on only for this one print: the run of space, CR, LF and space between
    // the letters collapses to a single blank, so "a \r\n b" yields "a b".
    reader.FSkipWhiteSpace = true;
    reader.PrintWideString(u"a \r\n b");
    reader.FSkipWhiteSpace = false;
    EXPECT_EQ(Utf16ToUtf8(reader.FCurrentParagraph->GetText()), "a b");
}

TEST(ReaderBase, EmojiSequencesBecomeOneSymbolObject) {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    TQzTextReader reader(&doc);
    TQzViewStream empty("");
    reader.Parse(empty);
    // U+1F44D followed by the skin-tone modifier U+1F3FD joins into one object, and 0x41 is a
    // plain 'A' that ends the sequence.
    reader.PrintUnicodeEntity(0x1F44D);
    reader.PrintUnicodeEntity(0x1F3FD);
    reader.PrintUnicodeEntity(0x41);
    TParagraph* par = reader.FCurrentParagraph;
    // Two characters: the symbol object at index 0 and 'A' at index 1.
    ASSERT_EQ(par->CharCount(), 2);
    TQzTextObj* obj = par->GetObjectRef(0);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->NameIs(u"SYMBOL"));
    // 128077 is 0x1F44D in decimal, so only the base code point is kept as the stored source.
    EXPECT_EQ(Utf16ToUtf8(obj->StoredSource()), "128077");
    EXPECT_EQ(obj->CParam() & 0xFF, 3);  // where the model's modifier text looks
    // The plain text still gives back both code points, so the modifier survives even though the
    // source holds only the base.
    EXPECT_EQ(Utf16ToUtf8(QzObjectPlainText(*obj)), "\U0001F44D\U0001F3FD");
    EXPECT_EQ(par->CharAt(1), u'A');
}

TEST(ReaderBase, AppendingOneCharacterAtATimeGrowsGeometrically) {
    // Was: the paragraph grew by six entries per step, so a long line cost quadratic time.
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    TQzTextReader reader(&doc);
    TQzViewStream empty("");
    reader.Parse(empty);
    int growths = 0;
    int capacity = reader.FCurrentParagraph->Capacity();
    // A million single appends with fewer than 40 capacity changes holds only if each growth
    // multiplies the capacity; fixed steps would need many thousands of changes.
    for (int i = 0; i < 1000000; ++i) {
        reader.AddUnicodeChar(static_cast<char16_t>('a' + i % 26));
        if (reader.FCurrentParagraph->Capacity() != capacity) {
            ++growths;
            capacity = reader.FCurrentParagraph->Capacity();
        }
    }
    EXPECT_EQ(reader.FCurrentParagraph->CharCount(), 1000000);
    EXPECT_LT(growths, 40);
}

TEST(ReaderBase, TableRowUnderAPlainParagraphIsReported) {
    Fixture f;
    // A table-row child placed under a plain paragraph; the next NewParagraph notices the bad
    // nesting, sets FNeedTableRepair and records exactly one problem.
    TParagraph* row = f.reader.FCurrentParagraph->AppendChild();
    row->SetParagraphType(qzIsTableRow);
    f.reader.NewParagraph(100);
    EXPECT_TRUE(f.reader.FNeedTableRepair);
    ASSERT_EQ(f.reader.FProblems.size(), 1u);
    EXPECT_EQ(f.reader.FProblems[0], "Table Nesting Problem");
}

TEST(ReaderBase, ChildLevelsAndPageBreaks) {
    Fixture f;
    TParagraph* top = f.reader.FCurrentParagraph;
    // NewChildParagraph descends one level below the current top paragraph.
    TParagraph* child = f.reader.NewChildParagraph(10);
    EXPECT_EQ(child->ParentPar(), top);
    EXPECT_EQ(f.reader.FParLevel, 1);
    // The first leave returns to level 0; a second finds no level to leave and answers false.
    EXPECT_TRUE(f.reader.LeaveChildLevel());
    EXPECT_FALSE(f.reader.LeaveChildLevel());
    // The pending break goes onto the next new paragraph, which follows top as a sibling, and the
    // flag is cleared once used.
    f.reader.FNextParNeedsPageBreak = true;
    TParagraph* next = f.reader.NewParagraph(100);
    EXPECT_EQ(top->NextPar(), next);
    EXPECT_TRUE(next->HasProp(paprNewPage));
    EXPECT_FALSE(f.reader.FNextParNeedsPageBreak);
}

TEST(ReaderBase, BlocksFromTags) {
    Fixture f;
    // The range and readonly attributes fill FRange and FReadonly of the newly selected header
    // block.
    EXPECT_TRUE(f.reader.SelectBlockFromTag(Tag("<header range=onfirstpage readonly=1>"), qzIsHeader, u"", false));
    TQzRTFDataBlock* header = f.reader.FWorkRTFData;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Kind(), qzIsHeader);
    EXPECT_EQ(header->FRange, qzraOnFirstPage);
    EXPECT_TRUE(header->FReadonly);
    f.reader.PrintWideString(u"ignored");  // no paragraph yet: nothing appended
    // CurrentParagraph creates the header's first paragraph; only after that does printed text
    // land in the block.
    f.reader.CurrentParagraph();
    f.reader.PrintWideString(u"head");
    EXPECT_EQ(Utf16ToUtf8(header->FirstPar()->GetText()), "head");

    // An unknown range value makes the selection answer false, yet a block is still selected, with
    // its range set to qzraIgnored.
    EXPECT_FALSE(f.reader.SelectBlockFromTag(Tag("<footer range=Sometimes>"), qzIsFooter, u"", false));
    EXPECT_EQ(f.reader.FWorkRTFData->FRange, qzraIgnored);
    // A non-empty name given without a range attribute yields qzraNamed.
    EXPECT_TRUE(f.reader.SelectBlockFromTag(Tag("<footer>"), qzIsFooter, u"named", false));
    EXPECT_EQ(f.reader.FWorkRTFData->FRange, qzraNamed);

    // Selecting the body points the working block back at the main data.
    f.reader.SelectBlock(qzIsBody, qzraOnAllPages, u"");
    EXPECT_EQ(f.reader.FWorkRTFData, f.reader.FRTFData);
    f.reader.FLoadBodyOnly = true;  // inserting: header text is dropped
    f.reader.SelectBlock(qzIsHeader, qzraOnAllPages, u"");
    // In body-only mode a header has no block, so NewParagraph has nowhere to add and answers
    // null.
    EXPECT_EQ(f.reader.FWorkRTFData, nullptr);
    EXPECT_EQ(f.reader.NewParagraph(100), nullptr);
}

TEST(ReaderBase, ReportGroupsTakeTheirParagraphs) {
    Fixture f;
    TParagraph* group = f.reader.FCurrentParagraph;
    group->SetParagraphType(qzIsReportGroup);
    group->SetState(qzstLevelBegin);
    // Paragraphs added after the level-begin group paragraph stay its siblings until
    // GroupReportParagraphs moves them under it.
    f.reader.NewParagraph(10)->SetText(u"a");
    f.reader.NewParagraph(10)->SetText(u"b");
    TParagraph* end = f.reader.NewParagraph(10);
    end->SetParagraphType(qzIsReportGroup);
    end->SetState(qzstLevelEnd);
    f.reader.NewParagraph(10)->SetText(u"after");
    // The two text paragraphs become children of the group, and the level-end paragraph ends up
    // neither a child nor the group's next sibling, so "after" follows the group directly.
    f.reader.GroupReportParagraphs();
    EXPECT_EQ(group->ChildrenCount(), 2);
    ASSERT_NE(group->NextPar(), nullptr);
    EXPECT_EQ(Utf16ToUtf8(group->NextPar()->GetText()), "after");

    Fixture twice;
    TParagraph* g = twice.reader.FCurrentParagraph;
    g->SetParagraphType(qzIsReportGroup);
    g->SetState(qzstLevelBegin);
    // A child already under the begin paragraph makes grouping throw ReaderWriterError.
    twice.reader.NewChildParagraph(10);
    EXPECT_THROW(twice.reader.GroupReportParagraphs(), ReaderWriterError);
}

TEST(ReaderBase, NumberingMapMapsEqualStylesToExistingOnes) {
    Fixture f;
    TQzRTFNumberStyleCollection& styles = f.doc.RTFProps()->NumberStyles();
    // existing and mine have identical settings; other differs in prefix, suffix and indent.
    const int existing = styles.AddNumberStyle(qz_1, u"", u".", u"", 360, 0, false, 0, 0);
    const int mine = styles.AddNumberStyle(qz_1, u"", u".", u"", 360, 0, false, 0, 0);
    const int other = styles.AddNumberStyle(qz_1, u"(", u")", u"", 720, 0, false, 0, 0);
    f.reader.AddNumberMap(5, styles.GetNumStyle(mine));
    f.reader.AddNumberMap(6, styles.GetNumStyle(other));
    // Number 5 maps to a style equal to an earlier one, so it is redirected there; 6 maps to a
    // style with no equal, so it keeps its own number; 7 has no map entry and passes through
    // unchanged.
    f.reader.MapNumberStyles();
    EXPECT_EQ(f.reader.MappedNumberNr(5), existing);
    EXPECT_EQ(f.reader.MappedNumberNr(6), other);
    EXPECT_EQ(f.reader.MappedNumberNr(7), 7);
}
