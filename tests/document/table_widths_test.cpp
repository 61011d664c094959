// Cell widths: widths in twips, percentages, moving column borders, making rows as wide as the table, aligning borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_test_util.h"
#include "document/attr_codes.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;

class TableWidthsTest : public ::testing::Test, public testutil::DocFixture {
protected:
    void TearDown() override { CheckBlock(*body); }
    // A table with one row per entry; each number is a cell's COLWIDTH (0: no COLWIDTH).
    TParagraph* Table(const std::vector<std::vector<int>>& rows, TParagraph* after = nullptr) {
        TParagraph* t = TParagraph::CreateTable(after ? after : AddPar(body, u"before"));
        for (const auto& widths : rows) {
            TParagraph* r = t->AppendNewRow(true);
            for (int w : widths) {
                TParagraph* c = r->AppendNewCell(true);
                if (w) c->ASet(QzAT_COLWIDTH, w);
            }
        }
        return t;
    }
    // One code of every cell: rows separated by "/", "-" where the code is absent.
    static std::string Codes(const TParagraph* t, int code) {
        std::string s;
        for (const TParagraph* r = t->ChildPar(); r; r = r->NextPar()) {
            if (!s.empty()) s += "/";
            for (const TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
                int v = 0;
                s += (c == r->ChildPar() ? "" : ",") + (c->AGet(code, v) ? std::to_string(v) : std::string("-"));
            }
        }
        return s;
    }
};

TEST_F(TableWidthsTest, WidthsInTwips) {
    TParagraph* t = Table({{2000, 0, 0, 0}});
    t->ASet(QzAT_BoxWidth, 8000);
    TParagraph* row = t->ChildPar();
    row->GetChildren(1)->ASet(QzAT_COLWIDTH_PC, 2500);
    EXPECT_EQ(t->_IsWidthTw(), 8000);
    EXPECT_EQ(row->GetChildren(0)->_IsWidthTw(), 2000);
    EXPECT_EQ(row->GetChildren(1)->_IsWidthTw(), 1500);  // (8000 - 2000) x 25 %
    EXPECT_EQ(row->GetChildren(2)->_IsWidthTw(), 2000);  // the table shared by four cells
    EXPECT_EQ(row->GetChildren(3)->ColXOffTw(), 5500);
    EXPECT_EQ(row->ColXOffTw(), -1);
    // A width from layout wins; it is kept in layout pixels (96 per inch here).
    TParagraph* c = row->GetChildren(2);
    c->SetCellWidthTwips(1445);
    EXPECT_EQ(c->FIsWidth, 96);
    EXPECT_EQ(c->CellWidthTwips(), 1440);
    EXPECT_EQ(c->_IsWidthTw(), 1440);
    EXPECT_EQ(body->FirstPar()->_IsWidthTw(), 0);
}

TEST_F(TableWidthsTest, CorrectColWidthPCAddsUpTo100Percent) {
    struct Case { std::vector<int> pc; std::vector<int> fixed; const char* want; };
    const Case cases[] = {
        {{2000, 3000, 3000}, {0, 0, 0}, "2500,3750,3750"},
        {{1, 3, 19996}, {0, 0, 0}, "0,2,9998"},        // halves round to even: 0.5 -> 0, 1.5 -> 2
        {{5000, 2000, 1000}, {0, 900, 0}, "8333,-,1667"},  // a cell with COLWIDTH drops its percentage
        {{0, 0}, {0, 0}, "0,0"},                        // nothing to spread
    };
    for (const Case& k : cases) {
        TParagraph* t = Table({k.fixed});
        for (size_t i = 0; i < k.pc.size(); ++i) t->GetCell(0, static_cast<int>(i))->ASet(QzAT_COLWIDTH_PC, k.pc[i]);
        t->GetCell(0, 0)->CorrectColWidthPC();
        EXPECT_EQ(Codes(t, QzAT_COLWIDTH_PC), k.want);
        t->DeleteParagraph();
    }
}

TEST_F(TableWidthsTest, ASetColumnWidthPC) {
    struct Case { int col, pc; bool distribute, onlyThisRow; const char* want; };
    const Case cases[] = {
        {0, 2000, false, false, "2000,4000,4000/2000,4000,4000/3000,3000,4000"},
        {0, 2000, true, false, "2000,3500,4500/2000,3500,4500/3000,3000,4000"},
        {0, 2000, false, true, "2000,4000,4000/3000,3000,4000/3000,3000,4000"},
        {2, 6000, false, true, "3000,3000,6000/3000,3000,4000/3000,3000,4000"},  // no next cell
        {0, 1001, true, true, "1001,3999,5000/3000,3000,4000/3000,3000,4000"},  // remainder to the last
    };
    for (const Case& k : cases) {
        TParagraph* t = Table({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) t->GetCell(r, c)->ASet(QzAT_COLWIDTH_PC, c == 2 ? 4000 : 3000);
        t->get_Rows(2)->ASet(QzAT_GROUPLEVEL, 1);  // another group: never follows
        t->GetCell(0, k.col)->ASetColumnWidthPC(k.pc, k.distribute, k.onlyThisRow);
        EXPECT_EQ(Codes(t, QzAT_COLWIDTH_PC), k.want) << k.col << " " << k.pc;
        t->DeleteParagraph();
    }
    // Without a percentage the old one comes from the width; the cell loses COLWIDTH.
    TParagraph* t = Table({{1500, 0, 0}});
    t->ASet(QzAT_BoxWidth, 6000);
    t->GetCell(0, 1)->ASet(QzAT_COLWIDTH_PC, 4000);
    t->GetCell(0, 0)->ASetColumnWidthPC(2000, true, true);
    EXPECT_EQ(Codes(t, QzAT_COLWIDTH_PC), "2000,4500,-");  // 2500 % before: 500 to the one that has one
    EXPECT_EQ(Codes(t, QzAT_COLWIDTH), "-,-,-");
}

TEST_F(TableWidthsTest, ASetColumnWidthMovesABorder) {
    struct Case { int r, c, curr, next; bool onlyThisRow; bool merge; const char* want; };
    const Case cases[] = {
        {0, 0, 1000, 1500, false, false, "1500,500,1000/1500,500,1000/2000,1000"},
        {0, 1, 2000, 2400, true, false, "1000,1400,600/1000,1000,1000/2000,1000"},
        {0, 0, 1000, 400, false, false, "400,1600,1000/400,1600,1000/2000,1000"},  // a gain goes to the next cell
        {2, 0, 2000, 2500, false, false, "1000,1500,500/1000,1500,500/2500,500"},   // found by its edge
        {0, 0, 1000, 2800, true, false, "2800,0,200/1000,1000,1000/2000,1000"},     // a loss runs on
        {0, 1, 2000, 2500, true, true, "2500,-,500/1000,1000,1000/2000,1000"},      // a span: its first cell
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.r << "," << k.c << " " << k.curr << "->" << k.next);
        TParagraph* t = Table({{1000, 1000, 1000}, {1000, 1000, 1000}, {2000, 1000}});
        if (k.merge) {
            t->GetCell(0, 0)->IncludeProp(paprColMergeFirst);
            t->GetCell(0, 1)->IncludeProp(paprColMerge);
        }
        t->GetCell(k.r, k.c)->ASetColumnWidth(k.curr, k.next, k.onlyThisRow);
        EXPECT_EQ(Codes(t, QzAT_COLWIDTH), k.want);
        if (k.merge) {
            EXPECT_EQ(t->GetCell(0, 1)->AGetDef(QzAT_COLWIDTH_PC, -1), 0);
            EXPECT_EQ(t->GetCell(0, 0)->CellWidthTwips(), 2490);  // 166 pixels: twips truncated
        }
        t->DeleteParagraph();
    }
    // A span's first cell is not moved at its own edge (the span goes on behind it).
    TParagraph* t = Table({{1000, 1000, 1000}});
    t->GetCell(0, 0)->IncludeProp(paprColMergeFirst);
    t->GetCell(0, 1)->IncludeProp(paprColMerge);
    t->GetCell(0, 0)->ASetColumnWidth(1000, 1200, true);
    EXPECT_EQ(Codes(t, QzAT_COLWIDTH), "1000,1000,1000");
}

TEST_F(TableWidthsTest, FixAllRightCellWidths) {
    struct Case { bool adjust, toPercent; int result; const char* widths; const char* pcs; };
    const Case cases[] = {
        // The short row's last cell is widened; the wide row's first cell alone passes the table.
        {false, false, 1000, "1000,3000/4500,500/1000,3000", "-,-/-,-/-,-"},
        {true, false, 0, "1000,3000/3600,400/1000,3000", "-,-/-,-/-,-"},
        {false, true, 0, "-,-/-,-/-,-", "5000,5000/9000,1000/2500,7500"},
    };
    for (const Case& k : cases) {
        TParagraph* t = Table({{1000, 1000}, {4500, 500}, {1000, 3000}});
        t->ASet(QzAT_BoxWidth, 4000);
        EXPECT_EQ(t->FixAllRightCellWidths(k.adjust, 0, k.toPercent), k.result);
        EXPECT_EQ(Codes(t, QzAT_COLWIDTH), k.widths);
        EXPECT_EQ(Codes(t, QzAT_COLWIDTH_PC), k.pcs);
        t->DeleteParagraph();
    }
    // The target comes from BoxWidth, else the given width; nothing without a width.
    TParagraph* t = Table({{1000, 1000}});
    EXPECT_EQ(t->FixAllRightCellWidths(false, 0, false), 0);
    EXPECT_EQ(Codes(t, QzAT_COLWIDTH), "1000,1000");
    t->FixAllRightCellWidths(false, 2500, false);
    EXPECT_EQ(Codes(t, QzAT_COLWIDTH), "1000,1500");
    // Template rows are made as wide too.
    TParagraph* g = Table({{500, 500}});
    g->ASet(QzAT_BoxWidth, 3000);
    g->MoveChildrenToTemplate();
    g->FixAllRightCellWidths(false, 0, false);
    EXPECT_EQ(g->TemplateList()->ChildPar()->LastChild()->AGetDef(QzAT_COLWIDTH, 0), 2500);
}

TEST_F(TableWidthsTest, FixAllCellWidthsAlignsNearbyBorders) {
    TParagraph* t = Table({{1000, 1000, 1000}, {1000, 1000, 1000}, {1030, 970, 1000}, {990, 1010, 1000}, {1000, 30, 970}});
    EXPECT_EQ(t->FixAllCellWidths(50), 30);
    // The most used position wins; a cell too narrow to keep a border of its own keeps its width.
    EXPECT_EQ(Codes(t, QzAT_COLWIDTH), "1000,1000,1000/1000,1000,1000/1000,1000,1000/1000,1000,1000/1000,30,970");
    EXPECT_EQ(t->FixAllCellWidths(50), 0);
    EXPECT_EQ(t->FixAllCellWidths(10), 0);

    // A report group aligns all its tables together; a nested table keeps its own borders.
    TParagraph* group = AddPar(body, u"group");
    group->SetParagraphType(qzIsReportGroup);
    TParagraph* a = Table({{1000, 2000}});
    TParagraph* b = Table({{1040, 1960}}, a);
    group->AppendChild(a);
    group->AppendChild(b);
    TParagraph* nested = TParagraph::CreateTable(a->GetCell(0, 0));
    nested->AppendNewRow(true)->AppendNewCell(true)->ASet(QzAT_COLWIDTH, 1020);
    EXPECT_EQ(group->FixAllCellWidths(20), 0);  // 40 apart: not within 20
    EXPECT_EQ(group->FixAllCellWidths(0), 40);  // within 72
    EXPECT_EQ(Codes(b, QzAT_COLWIDTH), "1000,2000");
    EXPECT_EQ(Codes(nested, QzAT_COLWIDTH), "1020");
    EXPECT_EQ(body->FirstPar()->FixAllCellWidths(50), 0);
}

}  // namespace
}  // namespace lumvex
