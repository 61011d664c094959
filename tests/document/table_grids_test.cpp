// Data grids and property grids built on template rows, and QuickFind in a paragraph.
#include <gtest/gtest.h>

#include <string>

#include "doc_test_util.h"
#include "document/attr_codes.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

class TableGridsTest : public ::testing::Test, public testutil::DocFixture {
protected:
    void TearDown() override { CheckBlock(*body); }
    // rows x cols cells "r,c", 1000 twips wide, between "before" and "after".
    TParagraph* Grid(int rows, int cols) {
        TParagraph* t = DocFixture::Grid(rows, cols);
        t->AppendParagraphAsNext(true)->Insert(0, u"after", 0u);
        return t;
    }
    // First cell's text of every row, "/" between rows.
    static std::string Rows(const TParagraph* t) {
        std::string s;
        for (const TParagraph* r = t->ChildPar(); r; r = r->NextPar())
            s += (s.empty() ? "" : "/") + (r->ChildPar() ? U8(r->ChildPar()->GetText()) : std::string());
        return s;
    }
};

TEST_F(TableGridsTest, GridLifecycle) {
    TParagraph* t = Grid(2, 2);
    TQzRTFDataCursor& cur = doc.Cursor();
    cur.SetPosition(t->GetCell(1, 1), 2);
    const int m = cur.DropMarkerAt(t->GetCell(0, 0), 1);
    ASSERT_TRUE(t->GetCell(0, 0)->GridActivate(true));
    CheckBlock(*body);
    EXPECT_TRUE(t->HasProp(paprGridTable));
    EXPECT_EQ(t->ChildPar(), nullptr);
    EXPECT_EQ(t->TemplateList()->ChildrenCount(), 2);
    // Positions in the rows that left the text go behind the table.
    EXPECT_EQ(U8(cur.active_paragraph->GetText()), "after");
    EXPECT_EQ(U8(cur.Marker(m).ThePar->GetText()), "after");
    EXPECT_FALSE(t->GridActivate(true));

    // Three records of two template rows each; the fill marks the rows as filled.
    auto fill = [](TParagraph& row, int record) {
        TParagraph* c = row.ChildPar()->NextPar();
        c->ClearText(false);
        c->Insert(0, Utf8ToUtf16("rec" + std::to_string(record)), 0u);
    };
    EXPECT_EQ(t->GridUpdate(3, fill), 6);
    CheckBlock(*body);
    EXPECT_EQ(Rows(t), "0,0/1,0/0,0/1,0/0,0/1,0");
    EXPECT_EQ(U8(t->GetCell(5, 1)->GetText()), "rec2");
    EXPECT_FALSE(t->get_Rows(5)->HasProp(paprGridDataRowNeedData));
    TParagraph* keep = t->get_Rows(2);
    // A row of its own after the data (a total line) stays last.
    TParagraph* total = t->AppendNewRow(true);
    total->AppendNewCell(true)->Insert(0, u"total", 0u);
    EXPECT_EQ(t->GridUpdate(2), 4);
    EXPECT_EQ(Rows(t), "0,0/1,0/0,0/1,0/total");
    EXPECT_EQ(t->get_Rows(2), keep);  // rows that fit are kept
    EXPECT_EQ(t->GridUpdate(3), 6);
    EXPECT_EQ(Rows(t), "0,0/1,0/0,0/1,0/0,0/1,0/total");
    EXPECT_TRUE(t->get_Rows(5)->HasProp(paprGridDataRowNeedData));
    CheckBlock(*body);

    // Switching off keeps what the rows show, including values read from the templates.
    t->TemplateList()->ChildPar()->ChildPar()->ASet(QzAT_COLWIDTH, 1234);
    EXPECT_EQ(t->GetCell(0, 0)->AGetDef(QzAT_COLWIDTH, 0), 1234);
    ASSERT_TRUE(t->GridActivate(false));
    CheckBlock(*body);
    EXPECT_EQ(t->TemplateList(), nullptr);
    EXPECT_FALSE(t->HasProp(paprGridTable));
    EXPECT_EQ(t->RowCount(), 7);
    EXPECT_EQ(t->get_Rows(0)->FTemplatePar, nullptr);
    EXPECT_EQ(t->GetCell(0, 0)->SourceTemplate(), nullptr);
    EXPECT_FALSE(t->get_Rows(0)->HasProp(paprGridDataRow));
    EXPECT_EQ(t->GetCell(0, 0)->AGetDef(QzAT_COLWIDTH, 0), 1234);
    EXPECT_EQ(t->GetCell(2, 0)->AGetDef(QzAT_COLWIDTH, 0), 1234);
    EXPECT_EQ(t->GridUpdate(1), 0);  // not a grid
    EXPECT_FALSE(t->GridActivate(false));
    EXPECT_FALSE(body->FirstPar()->GridActivate(true));
}

TEST_F(TableGridsTest, PropertyGrid) {
    TParagraph* p = AddPar(body, u"props");
    TParagraph* g = p->AppendPropertyGrid(2000, 4000);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(p->NextPar(), g);
    EXPECT_TRUE(g->HasProp(paprGridTable));
    TParagraph* w = g->AppendPropertyRow(u"Width", u"12");
    TParagraph* h = w->ChildPar()->AppendPropertyRow(u"Height", u"30");  // from inside the grid
    ASSERT_NE(h, nullptr);
    CheckBlock(*body);
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(U8(h->GetName()), "Height");
    TParagraph* value = h->get_ColsByName(u"value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(U8(value->GetText()), "30");
    EXPECT_EQ(U8(h->ChildPar()->GetText()), "Height");
    EXPECT_TRUE(h->ChildPar()->HasProp(paprIsCellLabel));
    EXPECT_FALSE(value->HasProp(paprIsCellLabel));
    EXPECT_EQ(value->AGetDef(QzAT_COLWIDTH, 0), 4000);
    EXPECT_TRUE(h->HasProp(paprGridDataRow));
    EXPECT_EQ(p->AppendPropertyRow(u"x", u"y"), nullptr);  // not in a grid
}

TEST_F(TableGridsTest, QuickFind) {
    TParagraph* p = AddPar(body, u"Hello world, hello_there ");
    p->Insert(6, std::make_unique<TQzTextObj>(qzobjBookmark), 0u);  // "Hello \1world, ..."
    struct Case { const char16_t* text; int start; TQzQuickFindOptions opt; int want; };
    const Case cases[] = {
        {u"hello", 0, 0, 14},
        {u"hello", 0, qzqfIgnoreCase, 0},
        {u"HELLO", 1, qzqfIgnoreCase, 14},
        {u"hello", 0, qzqfIgnoreCase | qzqfWholeWord, 0},
        {u"hello", 1, qzqfIgnoreCase | qzqfWholeWord, -1},  // "hello_there" is one word
        {u"world", 0, qzqfWholeWord, 7},
        {u" world", 0, 0, -1},                               // an object lies between
        {u"there ", 0, 0, 20},
        {u"there  ", 0, 0, -1},                              // longer than what is left
        {u"", 0, 0, -1},
        {u"e", 99, 0, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(p->QuickFind(k.text, k.start, k.opt), k.want) << U8(k.text) << " from " << k.start;
}

}  // namespace
}  // namespace lumvex
