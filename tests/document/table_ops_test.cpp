// Table operations: spans and navigation, merging and splitting cells, splitting tables, the row protocol, templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "doc_test_util.h"
#include "document/attr_codes.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

class TableOpsTest : public ::testing::Test, public testutil::DocFixture {
protected:
    void TearDown() override { CheckBlock(*body); }
    static std::string Txt(const TParagraph* p) { return p ? U8(p->GetText()) : "<null>"; }
    // Texts of a row's cells, children after a "/".
    static std::string RowText(const TParagraph* row) {
        std::string s;
        for (const TParagraph* c = row->ChildPar(); c; c = c->NextPar()) {
            if (!s.empty()) s += "|";
            s += Txt(c);
            for (const TParagraph* k = c->ChildPar(); k; k = k->NextPar()) s += "/" + Txt(k);
        }
        return s;
    }
};

TEST_F(TableOpsTest, NavigationAndSpans) {
    TParagraph* t = Grid(3, 3);
    TParagraph* c11 = t->GetCell(1, 1);
    TParagraph* inner = c11->AppendNewPar(true);  // a paragraph inside the cell navigates like the cell
    EXPECT_EQ(Txt(inner->RowUp()), "0,1");
    EXPECT_EQ(Txt(inner->RowDown()), "2,1");
    EXPECT_EQ(Txt(t->GetCell(1, 2)->nextcell()), "2,0");  // across the row end
    EXPECT_EQ(Txt(t->GetCell(1, 0)->prevcell()), "0,2");
    EXPECT_EQ(t->GetCell(2, 2)->nextcell(), nullptr);
    EXPECT_EQ(t->GetCell(0, 0)->prevcell(), nullptr);
    EXPECT_EQ(Txt(c11->ColFirst()), "1,0");
    EXPECT_EQ(Txt(c11->ColLast()), "1,2");
    EXPECT_EQ(c11->RowFirst(), t->ChildPar());
    EXPECT_EQ(c11->RowLast(), t->LastChild());
    EXPECT_EQ(c11->get_Rows(3), nullptr);
    EXPECT_EQ(c11->get_Cols(-1), nullptr);
    TParagraph* outside = body->FirstPar();
    EXPECT_EQ(outside->ColSpan(), 0);
    EXPECT_EQ(outside->RowUp(), nullptr);
    EXPECT_EQ(outside->nextcell(), nullptr);

    t->GetCell(0, 0)->IncludeProp(paprRowMergeFirst);
    t->GetCell(1, 0)->IncludeProp(paprRowMerge);
    t->GetCell(2, 0)->IncludeProp(paprRowMerge);
    t->GetCell(0, 1)->IncludeProp(paprColMergeFirst);
    t->GetCell(0, 2)->IncludeProp(paprColMerge);
    EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 3);
    EXPECT_EQ(t->GetCell(0, 1)->ColSpan(), 2);
    EXPECT_EQ(c11->ColSpan(), 1);
    EXPECT_EQ(c11->RowSpan(), 1);
    EXPECT_FALSE(t->ValidateTable());  // consistent flags stay
}

TEST_F(TableOpsTest, MergeCellMovesContentAndObjects) {
    struct Case { bool keep; int cells; const char* row0; int width; };
    const Case cases[] = {
        {true, 3, "0,0/0,1||0,2", 1000},  // the merged cell stays as an empty continuation
        {false, 2, "0,0/0,1|0,2", 2000},  // removed, its width added
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keep);
        TParagraph* t = Grid(2, 3);
        TParagraph* n = t->GetCell(0, 1);
        auto* img = new TQzTextObj(qzobjImage);
        n->AppendObject(std::unique_ptr<TQzTextObj>(img), 0u);
        n->AppendNewPar(true)->Insert(0, u"kid", 0u);
        TParagraph* c = t->GetCell(0, 0);
        ASSERT_TRUE(c->MergeCell(k.keep));
        CheckBlock(*body);
        EXPECT_EQ(t->ChildPar()->ChildrenCount(), k.cells);
        EXPECT_EQ(c->HasProp(paprColMergeFirst), k.keep);  // a span of one is no span
        EXPECT_EQ(c->ColSpan(), k.keep ? 2 : 1);
        EXPECT_EQ(c->AGetDef(QzAT_COLWIDTH, 0), k.width);
        // The object moved (same identity) into the cell's new child.
        ASSERT_NE(c->ChildPar(), nullptr);
        EXPECT_EQ(c->ChildPar()->GetObjectRef(3), img);
        EXPECT_EQ(img->FParentParObj, c->ChildPar());
        EXPECT_EQ(Txt(c->ChildPar()->NextPar()), "kid");
        if (k.keep) {
            EXPECT_EQ(RowText(t->ChildPar()), "0,0/0,1/kid||0,2");
            EXPECT_TRUE(t->GetCell(0, 1)->HasProp(paprColMerge));
            // Merging again takes the cell after the span.
            ASSERT_TRUE(c->MergeCell(true));
            EXPECT_EQ(c->ColSpan(), 3);
            EXPECT_FALSE(c->MergeCell(true));  // nothing left to merge
        } else {
            EXPECT_EQ(RowText(t->ChildPar()), "0,0/0,1/kid|0,2");
        }
        EXPECT_FALSE(t->GetCell(1, 2)->MergeCell(false));
        EXPECT_FALSE(t->ValidateTable());
        t->DeleteParagraph();
        CheckBlock(*body);
    }
}

TEST_F(TableOpsTest, SplitCellUnmergesOrSplitsText) {
    TParagraph* t = Grid(3, 3);
    TParagraph* c = t->GetCell(0, 0);
    c->MergeCell(true);
    c->MergeCell(true);
    ASSERT_EQ(c->ColSpan(), 3);
    // Breaking a group up one cell at a time.
    EXPECT_TRUE(t->GetCell(0, 2)->SplitCell(0, qzSplitDontBreakUpInGroups));
    EXPECT_EQ(c->ColSpan(), 2);
    EXPECT_TRUE(t->GetCell(0, 1)->SplitCell(0, 0));  // from a continuation cell: the whole group
    EXPECT_EQ(c->ColSpan(), 1);
    EXPECT_FALSE(c->HasProp(paprColMergeFirst));
    EXPECT_FALSE(t->GetCell(0, 1)->HasProp(paprColMerge));
    // Vertical groups.
    TParagraph* v = t->GetCell(0, 2);
    v->IncludeProp(paprRowMergeFirst);
    t->GetCell(1, 2)->IncludeProp(paprRowMerge);
    EXPECT_TRUE(v->SplitCell(0, qzOnlySplitMergedCells));
    EXPECT_FALSE(t->GetCell(1, 2)->HasProp(paprRowMerge));
    EXPECT_FALSE(v->SplitCell(0, qzOnlySplitMergedCells));  // plain now: stays

    // The insertion point behind the split follows its text into the new cell.
    {
        TParagraph* cell = t->GetCell(1, 0);  // "1,0"
        doc.Cursor().SetPosition(cell, 3);
        ASSERT_TRUE(cell->SplitCell(1, 0));
        EXPECT_EQ(doc.Cursor().active_paragraph, cell->NextPar());
        EXPECT_EQ(doc.Cursor().active_posinpar, 2);
        TParagraph* c2 = t->GetCell(1, 3);  // "1,2"
        doc.Cursor().SetPosition(c2, 0);
        ASSERT_TRUE(c2->SplitCell(2, qzSplitCreateBefore));
        EXPECT_EQ(doc.Cursor().active_paragraph, c2->PrevPar());  // the head went in front
        EXPECT_EQ(Txt(c2->PrevPar()), "1,");
        EXPECT_EQ(Txt(c2), "2");
    }
    struct Case { TQzSplitCellModes mode; int pos; const char* row; };
    const Case cases[] = {
        {0, 2, "2,|0|2,1|2,2"},
        {qzSplitCreateBefore, 2, "2,|0|2,1|2,2"},
        {0, 99, "2,0||2,1|2,2"},  // beyond the text: an empty new cell
    };
    for (const Case& k : cases) {
        TParagraph* row = t->LastChild();
        TParagraph* cell = row->ChildPar();
        ASSERT_TRUE(cell->SplitCell(k.pos, k.mode));
        CheckBlock(*body);
        EXPECT_EQ(RowText(row), k.row);
        EXPECT_EQ(row->ChildPar()->AGetDef(QzAT_COLWIDTH, 0) + row->ChildPar()->NextPar()->AGetDef(QzAT_COLWIDTH, 0), 1000);
        // The original cell keeps the head, except with qzSplitCreateBefore (it keeps the tail).
        EXPECT_EQ(row->ChildPar() == cell, !(k.mode & qzSplitCreateBefore));
        row->DeleteParagraph();
        t->AppendNewRow(true);
        for (int i = 0; i < 3; ++i) {
            TParagraph* nc = t->LastChild()->AppendNewCell(true);
            nc->ASet(QzAT_COLWIDTH, 1000);
            nc->Insert(0, Utf8ToUtf16("2," + std::to_string(i)), 0u);
        }
    }
}

TEST_F(TableOpsTest, SplitTableRestartsVerticalMerges) {
    TParagraph* t = Grid(4, 2);
    for (int r = 0; r < 4; ++r) t->GetCell(r, 0)->IncludeProp(r == 0 ? paprRowMergeFirst : paprRowMerge);
    t->ASet(QzAT_IndentLeft, 77);
    EXPECT_EQ(t->SplitTable(t->ChildPar()), nullptr);  // before the first row: nothing to split
    TParagraph* other = Grid(1, 1);
    EXPECT_EQ(t->SplitTable(other->ChildPar()), nullptr);
    EXPECT_EQ(t->GetCell(0, 0)->SplitTable(t->GetChildren(1)), nullptr);  // only on the table
    TParagraph* t2 = t->SplitTable(t->GetChildren(2));
    ASSERT_NE(t2, nullptr);
    CheckBlock(*body);
    EXPECT_EQ(t->NextPar(), t2);
    EXPECT_EQ(t->ChildrenCount(), 2);
    EXPECT_EQ(t2->ChildrenCount(), 2);
    EXPECT_EQ(t2->AGetDef(QzAT_IndentLeft, 0), 77);
    EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 2);
    EXPECT_EQ(t2->GetCell(0, 0)->RowSpan(), 2);
    EXPECT_TRUE(t2->GetCell(0, 0)->HasProp(paprRowMergeFirst));
    EXPECT_EQ(Txt(t2->GetCell(0, 1)), "2,1");
    // Split again so that a one-row remainder of a group is no group at all.
    TParagraph* t3 = t2->SplitTable(t2->GetChildren(1));
    ASSERT_NE(t3, nullptr);
    EXPECT_FALSE(t2->GetCell(0, 0)->HasProp(paprRowMergeFirst));
    EXPECT_FALSE(t3->GetCell(0, 0)->HasProp(paprRowMergeFirst));
    EXPECT_FALSE(t3->GetCell(0, 0)->HasProp(paprRowMerge));
}

TEST_F(TableOpsTest, ColumnRowCodesAndWidths) {
    TParagraph* t = Grid(3, 3);
    t->AppendNewRow(true)->AppendNewCell(true);  // a short row has no cell in column 2
    TParagraph* inner = t->GetCell(1, 2)->AppendNewPar(true);
    inner->ASetColumn(QzAT_IndentLeft, 5);
    t->GetCell(0, 0)->ASetRow(QzAT_SpaceBefore, 7);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(t->GetCell(r, c)->AGetDef(QzAT_IndentLeft, 0), c == 2 ? 5 : 0) << r << c;
            EXPECT_EQ(t->GetCell(r, c)->AGetDef(QzAT_SpaceBefore, 0), r == 0 ? 7 : 0) << r << c;
        }
    EXPECT_EQ(inner->AGetDef(QzAT_IndentLeft, 0), 0);  // cells only
    t->GetCell(0, 2)->ADelColumn(QzAT_IndentLeft);
    EXPECT_EQ(t->GetCell(2, 2)->AGetDef(QzAT_IndentLeft, 0), 0);
    EXPECT_EQ(t->GetCell(1, 1)->AGetAllColWidth(), 3000);
    EXPECT_EQ(body->FirstPar()->AGetAllColWidth(), 0);
    inner->CellSelectionAdd();
    EXPECT_TRUE(t->GetCell(1, 2)->HasProp(paprCellIsSelected));
    inner->CellSelectionRemove();
    EXPECT_FALSE(t->GetCell(1, 2)->HasProp(paprCellIsSelected));
}

TEST_F(TableOpsTest, ValidateTableRepairsOrphanFlags) {
    TParagraph* t = Grid(2, 3);
    t->GetCell(0, 1)->IncludeProp(paprColMerge);       // no first cell before it
    t->GetCell(0, 2)->IncludeProp(paprColMergeFirst);  // nothing after it
    t->GetCell(1, 0)->IncludeProp(paprRowMerge);       // nothing above
    t->GetCell(1, 1)->IncludeProp(paprRowMergeFirst);  // last row
    EXPECT_TRUE(t->GetCell(1, 1)->ValidateTable());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(t->GetCell(r, c)->prop & QzMergeProps, 0u) << r << "," << c;
    EXPECT_FALSE(body->FirstPar()->ValidateTable());
}

TEST_F(TableOpsTest, RowProtocolAppliesCellDefinitions) {
    TParagraph* p = AddPar(body, u"x");
    try {
        p->CreateRow(nullptr, true);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Execute BeginRow only for paragraphs created by CreateTable");
    }
    TParagraph* t = TParagraph::CreateTable(p);
    TParagraph* r1 = t->CreateRow(nullptr, true);
    TQzTableRowStyle* rs = r1->RowStyle();
    ASSERT_NE(rs, nullptr);
    rs->ASet(QzAT_BoxMinHeight, 400);
    rs->AddCell(1500);
    rs->AddCell(2000, PaprBit(paprColMergeFirst));
    rs->AddCell(0, PaprBit(paprColMerge));
    r1->AppendNewCell(true)->Insert(0, u"read", 0u);  // the reader fills the first cell
    EXPECT_FALSE(t->EndRow(p));
    EXPECT_TRUE(t->EndRow(r1));
    CheckBlock(*body);
    EXPECT_EQ(r1->RowStyle(), nullptr);
    EXPECT_FALSE(t->EndRow(r1));  // closed
    EXPECT_EQ(r1->ChildrenCount(), 3);
    EXPECT_EQ(Txt(r1->ChildPar()), "read");
    EXPECT_EQ(r1->AGetDef(QzAT_BoxMinHeight, 0), 400);
    EXPECT_EQ(r1->GetChildren(0)->AGetDef(QzAT_COLWIDTH, 0), 1500);
    EXPECT_EQ(r1->GetChildren(1)->ColSpan(), 2);
    // Placement: first without a row to follow, after a given row otherwise.
    TParagraph* r0 = t->CreateRow(nullptr, false);
    TParagraph* rMid = t->CreateRow(r0, false);
    EXPECT_EQ(t->ChildPar(), r0);
    EXPECT_EQ(r0->NextPar(), rMid);
    EXPECT_EQ(rMid->NextPar(), r1);
    EXPECT_TRUE(t->EndRow(r0));
    t->DeleteParagraph();  // rows with open styles are freed cleanly
}

TEST_F(TableOpsTest, TemplateRowsShareAndLetGo) {
    TParagraph* t = Grid(2, 2);
    EXPECT_FALSE(body->FirstPar()->MoveChildrenToTemplate());
    ASSERT_TRUE(t->MoveChildrenToTemplate());
    CheckBlock(*body);
    EXPECT_EQ(t->ChildPar(), nullptr);
    TParagraph* list = t->TemplateList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ParagraphType(), qzIsTableTemplateList);
    EXPECT_EQ(list->ChildrenCount(), 2);
    EXPECT_EQ(t->AddRowFromTemplate(2), nullptr);
    TParagraph* g = t->AddRowFromTemplate(1);
    TParagraph* g2 = t->AddRowFromTemplate(1);
    ASSERT_NE(g, nullptr);
    CheckBlock(*body);
    EXPECT_EQ(g->FTemplatePar, list->GetChildren(1));
    EXPECT_EQ(g->FSourceTemplateIndex, 1);
    EXPECT_EQ(Txt(g->ChildPar()), "1,0");
    // The cells read the template's properties.
    list->GetChildren(1)->ChildPar()->ASet(QzAT_IndentLeft, 321);
    EXPECT_EQ(g->ChildPar()->AGetDef(QzAT_IndentLeft, 0), 321);
    // A generated row that leaves the table lets go of the templates, which go with the table.
    g2->UnlinkParagraph();
    EXPECT_EQ(g2->FTemplatePar, nullptr);
    EXPECT_EQ(g2->ChildPar()->SourceTemplate(), nullptr);
    body->AppendPar(g2);
    // Back to rows: templates first in the table again, after the generated one.
    ASSERT_TRUE(t->MoveTemplateToChildren());
    EXPECT_EQ(t->TemplateList(), nullptr);
    EXPECT_EQ(t->ChildrenCount(), 3);
    EXPECT_EQ(g->FTemplatePar, nullptr);
    EXPECT_EQ(g->ChildPar()->SourceTemplate(), nullptr);
    EXPECT_FALSE(t->MoveTemplateToChildren());
    // Templates again, then the table is freed with its template list.
    ASSERT_TRUE(t->MoveChildrenToTemplate());
    t->AddRowFromTemplate(0);
    t->DeleteParagraph();
    CheckBlock(*body);
    EXPECT_EQ(Txt(g2->ChildPar()), "1,0");
}

TEST_F(TableOpsTest, TemplatesGoWithTheTableNotWithItsRows) {
    TParagraph* t = Grid(1, 2);
    t->MoveChildrenToTemplate();
    t->AddRowFromTemplate(0);
    t->ClearText(true);  // frees the rows and then the templates
    EXPECT_EQ(t->TemplateList(), nullptr);
    EXPECT_EQ(t->ChildPar(), nullptr);
    // Rows that outlive their table (moved out, or split off) keep no link into its templates.
    TParagraph* u = Grid(1, 2);
    u->MoveChildrenToTemplate();
    TParagraph* kept = u->AddRowFromTemplate(0);
    u->AddRowFromTemplate(0);
    TParagraph* moved = u->AddRowFromTemplate(0);
    TParagraph* u2 = u->SplitTable(moved);
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ(moved->FTemplatePar, nullptr);
    EXPECT_EQ(moved->ChildPar()->SourceTemplate(), nullptr);
    u->DeleteParagraphKeepChildren();
    EXPECT_EQ(kept->FTemplatePar, nullptr);
    EXPECT_EQ(kept->ChildPar()->SourceTemplate(), nullptr);
    EXPECT_EQ(Txt(kept->ChildPar()), "0,0");
    EXPECT_EQ(kept->ChildPar()->AGetDef(QzAT_COLWIDTH, 0), 1000);
}

}  // namespace
}  // namespace lumvex
