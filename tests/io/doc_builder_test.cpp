// The document builder driven through its explicit calls, as a reader of a tree format drives it.
#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/qz_object.h"
#include "document/rtf_props.h"
#include "io/builder/doc_builder.h"
#include "io/text_reader.h"

using namespace lumvex;

namespace {

// A reader bound to an empty input; the builder writes into its loaded block.
struct Document {
    // MakeRTFProps runs before the reader is bound to the collection.
    Document() { doc.MakeRTFProps(); }
    TQzRTFDataCollection doc;
};
struct Fixture : Document {
    Fixture() {
        // Parsing the empty stream gives the reader a loaded block with its first paragraph, which
        // the builder then extends.
        reader.Parse(empty);
    }
    // The first paragraph the builder made (the text reader leaves an empty one before it).
    TParagraph* First() const { return reader.FRTFData->FirstParOrNull()->NextPar(); }
    std::string Text(TParagraph* p) const { return p ? Utf16ToUtf8(p->GetText()) : "<none>"; }
    TQzTextReader reader{&doc};
    TQzViewStream empty{""};
};

TQzCellDef Cell(int width) {
    TQzCellDef c;
    c.Width = width;
    return c;
}

}  // namespace

TEST(DocBuilder, ParagraphsTablesAndNestedTablesFromExplicitCalls) {
    Fixture f;
    TQzDocBuilder b(f.reader);
    // Alignment 1 applies to "Title" only; the empty format resets it before the table.
    b.SetParagraphFormat({0, {{QzAT_Alignment, 1}}});
    b.Text(u"Title");
    b.EndParagraph();
    b.SetParagraphFormat({});
    b.StartTable();
    // Cell contents come first and each row's cell definitions are added just before EndRow, which
    // attaches them to that row.
    for (const char16_t* row : {u"A", u"B"}) {
        b.StartRow();
        b.StartCell();
        b.Text(row);
        b.EndCell();
        b.StartCell();
        b.Text(std::u16string(row) + u"2");
        if (row[0] == u'B') {  // a table inside the second cell of the second row
            b.StartTable();
            b.StartCell();
            b.Text(u"inner");
            b.EndCell();
            // The inner table goes straight to StartCell without StartRow; its one row gets a 500
            // wide cell.
            b.RowDef().AddCell(Cell(500), f.reader);
            b.EndRow();
            b.EndTable();
            b.Text(u"after inner");
        }
        b.EndCell();
        // Widths 1000 and 2000 give the table its width of 3000 and each cell its column width.
        b.RowDef().AddCell(Cell(1000), f.reader);
        b.RowDef().AddCell(Cell(2000), f.reader);
        b.EndRow();
    }
    b.EndTable();
    b.Text(u"after");
    b.Finish();

    TParagraph* title = f.First();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(f.Text(title), "Title");
    EXPECT_EQ(title->AGetDef(QzAT_Alignment, 0), 1);
    TParagraph* table = title->NextPar();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->ParagraphType(), qzIsTable);
    EXPECT_EQ(table->AGetDef(QzAT_BoxWidth, 0), 3000) << "the first row's cells give the table its width";
    TParagraph* row1 = table->ChildPar();
    ASSERT_NE(row1, nullptr);
    TParagraph* row2 = row1->NextPar();
    ASSERT_NE(row2, nullptr);
    EXPECT_EQ(row2->NextPar(), nullptr);
    EXPECT_EQ(f.Text(row1->ChildPar()), "A");
    EXPECT_EQ(row1->ChildPar()->AGetDef(QzAT_COLWIDTH, 0), 1000);
    // The second cell of the second row holds "B2" and, as its child, the inner table.
    TParagraph* b2 = row2->ChildPar()->NextPar();
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(f.Text(b2), "B2");
    EXPECT_EQ(b2->AGetDef(QzAT_COLWIDTH, 0), 2000);
    TParagraph* inner = b2->ChildPar();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ParagraphType(), qzIsTable);
    // Table, row and cell: the text sits two levels below the inner table paragraph.
    EXPECT_EQ(f.Text(inner->ChildPar()->ChildPar()), "inner");
    EXPECT_EQ(f.Text(inner->NextPar()), "after inner");
    EXPECT_EQ(f.Text(table->NextPar()), "after");
    // front() is only evaluated when the expectation fails, that is when the list is not empty.
    EXPECT_TRUE(f.reader.FProblems.empty()) << f.reader.FProblems.front();
}

TEST(DocBuilder, MalformedCallsAreRepaired) {
    Fixture f;
    TQzDocBuilder b(f.reader);
    b.EndCell();  // outside any table: a cell is made for it
    b.EndRow();   // a row without definitions: kept, reported
    b.StartTable();
    b.StartCell();
    b.Text(u"x");
    // Definitions beyond kMaxRowCells are dropped: five more than the limit still leave exactly
    // kMaxRowCells.
    for (int i = 0; i < TQzDocBuilder::kMaxRowCells + 5; ++i) b.RowDef().AddCell(Cell(10), f.reader);
    EXPECT_EQ(b.RowDef().Cells.size(), static_cast<std::size_t>(TQzDocBuilder::kMaxRowCells));
    b.Finish();  // the table is left open: a paragraph follows it
    TParagraph* last = f.reader.FRTFData->LastPar();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ParagraphType(), qzIsSTDPar);
    // Two problems are reported, the row without definitions first.
    ASSERT_EQ(f.reader.FProblems.size(), 2u);
    EXPECT_EQ(f.reader.FProblems[0], "Cellcount = 0 in TableDepth 0");
}

TEST(DocBuilder, BlocksFieldsBookmarksAndPictures) {
    Fixture f;
    TQzDocBuilder b(f.reader);
    b.Text(u"see ");
    // The instruction holds a link with a \l anchor; NeedsClosing means the returned state must be
    // handed to EndField after the result text.
    const TQzFieldState link = b.StartFieldResult(u" HYPERLINK \"http://x.test/\" \\l \"top\" ");
    EXPECT_TRUE(link.NeedsClosing);
    b.Text(u"here");
    b.EndField(link);
    // A MERGEFIELD result is marked to be skipped, so the caller should not emit its text.
    EXPECT_TRUE(b.StartFieldResult(u"MERGEFIELD Name").SkipResult);
    b.Bookmark(u"mark  ", false);
    TQzPictureData pic;
    pic.Type = u"png";
    pic.PicWGoal = 300;
    pic.PicHGoal = 200;
    // ScaleX 50 halves the goal width: 300 × 50 / 100 = 150.
    pic.ScaleX = 50;
    // Nine hex digits: the odd last one makes no byte, leaving the four bytes checked below.
    pic.Hex = "89504E470";
    TQzTextObj* image = b.Picture(pic);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 150);
    ASSERT_NE(image->ObjRef(), nullptr);
    EXPECT_EQ(image->ObjRef()->Data(), "\x89PNG");
    ASSERT_TRUE(b.EnterBlock(qzIsHeader, qzraOnAllPages, u""));
    b.Text(u"head");
    // Entering the header while inside it is refused and returns false.
    EXPECT_FALSE(b.EnterBlock(qzIsHeader, qzraOnAllPages, u"")) << "a block inside itself";
    b.LeaveBlock();
    // The footnote gets the generated name "FOOT_1", under which it is looked up below.
    ASSERT_TRUE(b.StartFootnote());
    b.Text(u"note");
    b.LeaveBlock();
    b.Text(u" end");
    b.Finish();

    TParagraph* p = f.First();
    ASSERT_NE(p, nullptr);
    // Objects stand in the text as placeholder characters: link open, link close, merge field,
    // bookmark, picture, footnote.
    int objects = 0;
    // Each object occupies one character position of the paragraph text.
    for (int i = 0; i < p->CharCount(); ++i) objects += p->IsCharObject(i) ? 1 : 0;
    EXPECT_EQ(objects, 6);
    // Position 4 follows "see ", so it is the link's opening placeholder; its source joins the URL
    // and the \l anchor with "#".
    EXPECT_EQ(Utf16ToUtf8(p->GetObjectRef(4)->Source()), "http://x.test/#top");
    // Headers are found by kind, page rule, name and index; the header here has an empty name and
    // index 0.
    TQzRTFDataBlock* header = f.doc.Find(qzIsHeader, qzraOnAllPages, u"", 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(f.Text(header->FirstParOrNull()), "head");
    TQzRTFDataBlock* note = f.doc.Find(qzIsFootnote, qzraNamed, u"FOOT_1", 0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(f.Text(note->FirstParOrNull()), "note");
}
