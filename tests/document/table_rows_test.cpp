// Reshaping rows and tables: SplitRow, RowAppend, CheckTable, CreateMergedCells, row navigation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_test_util.h"
#include "document/attr_codes.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

class TableRowsTest : public ::testing::Test, public testutil::DocFixture {
protected:
    void TearDown() override { CheckBlock(*body); }
    // Rows separated by "/", cells by "|"; merge flags after the text: F first, c continuation
    // (horizontal), V first, v continuation (vertical).
    static std::string Dump(const TParagraph* t) {
        std::string s;
        for (const TParagraph* r = t->ChildPar(); r; r = r->NextPar()) {
            if (r != t->ChildPar()) s += "/";
            for (const TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
                if (c != r->ChildPar()) s += "|";
                s += U8(c->GetText());
                if (c->HasProp(paprColMergeFirst)) s += "F";
                if (c->HasProp(paprColMerge)) s += "c";
                if (c->HasProp(paprRowMergeFirst)) s += "V";
                if (c->HasProp(paprRowMerge)) s += "v";
            }
        }
        return s;
    }
    static std::string Widths(const TParagraph* row) {
        std::string s;
        for (const TParagraph* c = row->ChildPar(); c; c = c->NextPar())
            s += (s.empty() ? "" : ",") + std::to_string(c->AGetDef(QzAT_COLWIDTH, -1));
        return s;
    }
};

TEST_F(TableRowsTest, SplitRowModes) {
    struct Case { int row, col; TQzSplitRowModes mode; const char* dump; };  // dump nullptr: nothing split
    const Case cases[] = {
        {1, 1, 0, "0,0|0,1|0,2/1,0/|1,1|1,2/2,0|2,1|2,2"},
        {1, 1, qzDontCopyIndentCells, "0,0|0,1|0,2/1,0/1,1|1,2/2,0|2,1|2,2"},
        {1, 2, qzAddIndentCell, "0,0|0,1|0,2/1,0|1,1/|1,2/2,0|2,1|2,2"},
        {1, 1, qzOnlyMoveOneCell, "0,0|0,1|0,2/1,0|1,2/|1,1/2,0|2,1|2,2"},
        {1, 1, qzAppendToNextRow, "0,0|0,1|0,2/1,0/2,0|2,1|2,2|1,1|1,2"},
        {1, 1, qzPrependToNextRow | qzOnlyMoveOneCell, "0,0|0,1|0,2/1,0|1,2/1,1|2,0|2,1|2,2"},
        {1, 0, qzAppendToNextRow, "0,0|0,1|0,2/2,0|2,1|2,2|1,0|1,1|1,2"},  // the emptied row goes
        {1, 0, qzAppendToNextRow | qzDontFreeRows, "0,0|0,1|0,2//2,0|2,1|2,2|1,0|1,1|1,2"},
        {2, 1, qzAppendToNextRow, "0,0|0,1|0,2/1,0|1,1|1,2/2,0/|2,1|2,2"},  // no next row: a new one
        {1, 0, 0, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.row << "," << k.col << " mode " << k.mode);
        TParagraph* t = Grid(3, 3);
        TParagraph* cell = t->GetCell(k.row, k.col);
        TParagraph* inner = cell->AppendNewPar(true);  // works from a paragraph inside the cell
        TParagraph* got = inner->SplitRow(k.mode);
        CheckBlock(*body);
        if (!k.dump) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(Dump(t), "0,0|0,1|0,2/1,0|1,1|1,2/2,0|2,1|2,2");
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got, cell->ParentRow());
            EXPECT_EQ(Dump(t), k.dump);
            EXPECT_FALSE(t->ValidateTable());
        }
        if (k.mode & qzAddIndentCell) {
            EXPECT_EQ(Widths(got), "2000,1000");  // the one indent cell covers both cells left behind
        }
        t->DeleteParagraph();
    }
    EXPECT_EQ(body->FirstPar()->SplitRow(0), nullptr);  // outside a table
}

TEST_F(TableRowsTest, SplitRowKeepsSpansTogether) {
    // Column 0 spans rows 0..2, column 1 spans rows 0..2, and row 1 has cells 1 and 2 merged... in
    // a 4-column grid so the horizontal span can move as a whole.
    struct Case { TQzSplitRowModes mode; const char* dump; };
    const Case cases[] = {
        // The copy left in front continues the span of column 0; the span of column 1 is cut where
        // its middle cell left, and the moved group restarts it below.
        {0, "0,0V|0,1|0,2|0,3/1,0v/v|1,1FV|c|1,3/2,0v|2,1v|2,2|2,3"},
        // Without copies nothing lines up any more below the moved cells.
        {qzDontCopyIndentCells, "0,0V|0,1|0,2|0,3/1,0v/1,1F|c|1,3/2,0|2,1|2,2|2,3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        TParagraph* t = Grid(3, 4);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) t->GetCell(r, c)->IncludeProp(r == 0 ? paprRowMergeFirst : paprRowMerge);
        t->GetCell(1, 1)->DeleteChars(0, 3);
        ASSERT_TRUE(t->GetCell(1, 1)->MergeCell(true));  // 1,1 takes 1,2 in as a child
        t->GetCell(1, 1)->ChildPar()->DeleteParagraph();
        t->GetCell(1, 1)->Insert(0, u"1,1", 0u);
        // Split from the continuation cell: the whole horizontal span moves.
        TParagraph* got = t->GetCell(1, 2)->SplitRow(k.mode);
        ASSERT_NE(got, nullptr);
        CheckBlock(*body);
        EXPECT_EQ(Dump(t), k.dump);
        EXPECT_FALSE(t->ValidateTable());
        if (k.mode == 0) {
            EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 4);
            EXPECT_EQ(t->GetCell(2, 1)->RowSpan(), 2);
            EXPECT_EQ(t->GetCell(2, 1)->ColSpan(), 2);
        }
        t->DeleteParagraph();
    }
}

TEST_F(TableRowsTest, MarkersAndCursorStayWithTheirCellsAfterSplitRow) {
    TParagraph* t = Grid(3, 3);
    TParagraph* moved = t->GetCell(1, 1);
    TParagraph* stays = t->GetCell(1, 0);
    TQzRTFDataCursor& cur = doc.Cursor();
    const int m1 = cur.DropMarkerAt(moved, 2);
    const int m2 = cur.DropMarkerAt(stays, 1);
    cur.SetPosition(t->GetCell(1, 2), 1);
    ASSERT_NE(moved->SplitRow(0), nullptr);
    EXPECT_EQ(cur.Marker(m1).ThePar, moved);
    EXPECT_EQ(cur.Marker(m1).posinpar, 2);
    EXPECT_EQ(cur.Marker(m2).ThePar, stays);
    EXPECT_TRUE(moved->HasProp(paprHasDroppedMarker));
    EXPECT_EQ(U8(cur.active_paragraph->GetText()), "1,2");
    EXPECT_EQ(cur.active_posinpar, 1);
    EXPECT_EQ(body->GetPosition(moved, 2), cur.DropMarkerPosition(m1));
    // A marker on a row the move empties goes to what follows it in reading order.
    TParagraph* row0 = t->ChildPar();
    const int m3 = cur.DropMarkerAt(row0, 0);
    TParagraph* row1 = row0->NextPar();
    ASSERT_NE(row0->ChildPar()->SplitRow(qzAppendToNextRow), nullptr);
    EXPECT_EQ(cur.Marker(m3).ThePar, row1);
    EXPECT_EQ(cur.Marker(m3).posinpar, 0);
    EXPECT_TRUE(row1->HasProp(paprHasDroppedMarker));
    CheckBlock(*body);
}

TEST_F(TableRowsTest, SplitRowOfTemplateRows) {
    TParagraph* t = Grid(1, 3);
    ASSERT_TRUE(t->MoveChildrenToTemplate());
    TParagraph* tmpl = t->TemplateList()->ChildPar();
    TParagraph* g = t->AddRowFromTemplate(0);
    // A generated row stops sharing the template, keeping the values it showed.
    tmpl->GetChildren(2)->ASet(QzAT_COLWIDTH, 1500);
    ASSERT_NE(g->GetChildren(1)->SplitRow(0), nullptr);
    EXPECT_EQ(g->FTemplatePar, nullptr);
    EXPECT_EQ(g->ChildPar()->SourceTemplate(), nullptr);
    EXPECT_EQ(Widths(g->NextPar()), "1000,1000,1500");
    tmpl->GetChildren(2)->ASet(QzAT_COLWIDTH, 700);
    EXPECT_EQ(Widths(g->NextPar()), "1000,1000,1500");
    // The template itself: refused with qzDontModifyTemplate; otherwise split, and an emptied
    // template row stays for the rows made from it.
    TParagraph* g2 = t->AddRowFromTemplate(0);
    EXPECT_EQ(tmpl->GetChildren(1)->SplitRow(qzDontModifyTemplate), nullptr);
    TParagraph* tmpl2 = tmpl->GetChildren(1)->SplitRow(0);
    ASSERT_NE(tmpl2, nullptr);
    EXPECT_EQ(tmpl2->PrevPar(), tmpl);
    EXPECT_EQ(tmpl2->ChildrenCount(), 3);
    EXPECT_EQ(tmpl->ChildPar()->SplitRow(qzAppendToNextRow), tmpl2);
    EXPECT_EQ(tmpl->ChildPar(), nullptr);
    EXPECT_EQ(g2->FTemplatePar, tmpl);
    EXPECT_EQ(g2->ChildPar()->AGetDef(QzAT_COLWIDTH, 0), 1000);  // its cells still read the moved template cells
    t->DeleteParagraph();
}

TEST_F(TableRowsTest, RowAppendCopiesTheShapeAndLengthensSpans) {
    TParagraph* t = Grid(2, 3);
    t->GetCell(0, 0)->IncludeProp(paprRowMergeFirst);
    t->GetCell(1, 0)->IncludeProp(paprRowMerge);
    ASSERT_TRUE(t->GetCell(0, 1)->MergeCell(true));
    t->GetCell(0, 1)->ChildPar()->DeleteParagraph();
    t->GetCell(0, 2)->ASet(QzAT_COLWIDTH, 1234);
    TParagraph* inner = t->GetCell(0, 1)->AppendNewPar(true);
    TParagraph* nr = inner->RowAppend();
    ASSERT_NE(nr, nullptr);
    CheckBlock(*body);
    EXPECT_EQ(nr->PrevPar(), t->ChildPar());
    EXPECT_EQ(Dump(t), "0,0V|0,1F|c/v|F|c/1,0v|1,1|1,2");
    EXPECT_EQ(Widths(nr), "1000,1000,1234");
    EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 3);
    // Below the end of a span the new cells are plain.
    TParagraph* last = t->LastChild()->ChildPar()->RowAppend();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Dump(t), "0,0V|0,1F|c/v|F|c/1,0v|1,1|1,2/||");
    EXPECT_FALSE(t->ValidateTable());
    EXPECT_EQ(body->FirstPar()->RowAppend(), nullptr);
}

TEST_F(TableRowsTest, CheckTableRepairsStructureAndFlags) {
    TParagraph* t = TParagraph::CreateTable(AddPar(body, u"before"));
    auto par = [&](std::u16string_view text) {
        auto* p = new TParagraph(body);
        p->Insert(0, text, 0u);
        return p;
    };
    t->AppendChild(par(u"stray"));  // a paragraph right under the table
    TParagraph* r1 = t->AppendNewRow(true);
    r1->AppendChild(par(u"a"));      // a normal paragraph under a row
    TParagraph* nested = new TParagraph(body);
    nested->SetParagraphType(qzIsTable);
    r1->AppendChild(nested);         // a table right under a row
    t->AppendNewRow(true);           // a row without cells
    TParagraph* r3 = t->AppendNewRow(true);
    for (int i = 0; i < 3; ++i) r3->AppendNewCell(true)->Insert(0, Utf8ToUtf16("x" + std::to_string(i)), 0u);
    TParagraph* r4 = t->AppendNewRow(true);
    for (int i = 0; i < 3; ++i) r4->AppendNewCell(true);
    r3->GetChildren(1)->IncludeProp(paprColMerge);  // readers often mark only continuations
    r4->GetChildren(2)->IncludeProp(paprRowMerge);
    r4->IncludeProp(paprIsHeader);

    EXPECT_TRUE(t->CheckTable(1, 1, true));
    CheckBlock(*body);
    EXPECT_EQ(Dump(t), "stray/a|//x0F|x1c|x2V/||v");  // row 2 got one empty cell
    EXPECT_EQ(t->GetCell(1, 1)->ChildPar(), nested);  // wrapped into a cell
    EXPECT_TRUE(t->GetCell(1, 1)->IsTableCell());
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(t->get_Rows(r)->HasProp(paprIsHeader), r == 0) << r;
        EXPECT_EQ(t->get_Rows(r)->HasProp(paprIsFooter), r == 4) << r;
    }
    EXPECT_TRUE(t->GetCell(4, 2)->HasParState(qzstRowMergeLast));
    EXPECT_FALSE(t->CheckTable(1, 1, true));  // in shape now
    // Without addRowSpanProp a continuation nothing starts is dropped; -1 keeps the header flags.
    t->GetCell(3, 2)->ExcludeProp(paprRowMergeFirst);
    EXPECT_TRUE(t->CheckTable(-1, 0, false));
    EXPECT_EQ(Dump(t), "stray/a|//x0F|x1c|x2/||");
    EXPECT_TRUE(t->ChildPar()->HasProp(paprIsHeader));
    EXPECT_FALSE(t->LastChild()->HasProp(paprIsFooter));
    EXPECT_FALSE(t->GetCell(4, 2)->HasParState(qzstRowMergeLast));
    // An empty table gets a row with a cell.
    TParagraph* empty = TParagraph::CreateTable(t);
    EXPECT_TRUE(empty->CheckTable());
    EXPECT_EQ(empty->RowCount(), 1);
    EXPECT_EQ(empty->ChildPar()->ChildrenCount(), 1);
    EXPECT_FALSE(body->FirstPar()->CheckTable());
}

TEST_F(TableRowsTest, CreateMergedCellsPutsRowsOnOneGrid) {
    TParagraph* t = Grid(3, 3);
    // Row 0: two cells, the first as wide as two columns; row 2 has a cell without width.
    t->GetCell(0, 1)->DeleteParagraph();
    t->GetCell(0, 0)->ASet(QzAT_COLWIDTH, 2000);
    t->GetCell(0, 0)->IncludeProp(paprRowMergeFirst);
    t->GetCell(1, 0)->ASet(QzAT_COLWIDTH, 1010);  // within 20 twips of 1000: the same border
    t->GetCell(1, 1)->ASet(QzAT_COLWIDTH, 990);
    t->GetCell(2, 2)->ADel(QzAT_COLWIDTH);
    t->GetCell(2, 0)->ASet(QzAT_COLWIDTH, 3000);
    EXPECT_EQ(t->CreateMergedCells(), 1);
    CheckBlock(*body);
    EXPECT_EQ(Dump(t), "0,0F|c|0,2/1,0|1,1|1,2/2,0|2,1|2,2");
    EXPECT_EQ(Widths(t->ChildPar()), "1010,990,1000");  // the border row 1 has; the row keeps its width
    EXPECT_EQ(Widths(t->get_Rows(2)), "3000,1000,-1");  // left as it was
    EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 2);
    EXPECT_EQ(t->CreateMergedCells(), 0);
    EXPECT_EQ(body->FirstPar()->CreateMergedCells(), 0);
}

TEST_F(TableRowsTest, RowNavigationAroundSpans) {
    TParagraph* t = Grid(4, 3);
    t->GetCell(1, 0)->IncludeProp(paprRowMergeFirst);
    t->GetCell(2, 0)->IncludeProp(paprRowMerge);
    t->GetCell(3, 1)->IncludeProp(paprColMergeFirst);
    t->GetCell(3, 2)->IncludeProp(paprColMerge);
    struct Case { int r, c; bool down; int best; const char* want; };
    const Case cases[] = {
        {0, 1, true, -1, "1,1"},
        {0, 0, true, -1, "1,0"},
        {1, 0, true, -1, "3,0"},   // passes the rows the cell spans
        {1, 1, true, 0, "3,0"},    // 2,0 is covered from above: the next visible cell is lower
        {2, 2, true, -1, "3,1"},   // a continuation answers its first cell
        {0, 1, true, 9, "1,2"},    // beyond the row: its last cell
        {3, 1, true, -1, "<null>"},
        {3, 0, false, -1, "1,0"},  // up into a span: its first cell
        {2, 1, false, -1, "1,1"},
        {0, 0, false, -1, "<null>"},
    };
    for (const Case& k : cases) {
        TParagraph* from = t->GetCell(k.r, k.c)->AppendNewPar(true);
        TParagraph* got = k.down ? from->GetRowNext(k.best) : from->GetRowPrior(k.best);
        EXPECT_EQ(got ? U8(got->GetText()) : "<null>", k.want) << k.r << "," << k.c << (k.down ? " down" : " up");
        from->DeleteParagraph();
    }
    EXPECT_EQ(body->FirstPar()->GetRowNext(), nullptr);

    // Nested tables and cells by name.
    TParagraph* holder = t->GetCell(1, 1);
    TParagraph* inner = TParagraph::CreateTable(holder);
    TParagraph* ic = inner->AppendNewRow(true)->AppendNewCell(true);
    ic->SetName(u"Price");
    EXPECT_EQ(ic->ParentParentTable(), t);
    EXPECT_EQ(inner->ParentParentTable(), t);
    EXPECT_EQ(holder->ParentParentTable(), nullptr);
    EXPECT_EQ(ic->get_ColsByName(u"price"), ic);
    EXPECT_EQ(ic->get_ColsByName(u"Pric"), nullptr);
    EXPECT_EQ(body->FirstPar()->get_ColsByName(u"Price"), nullptr);
}

}  // namespace
}  // namespace lumvex
