// Table layout on the fixed measurer: column widths, table width and place, merged cells, the
// writers' grid, repeated header rows, deep nesting.
#include "base/errors.h"
#include "layout/table_layout.h"
#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

// A table after the first paragraph; rows of cell texts; widths in twips (0: none).
TParagraph* Table(TDoc& d, const std::vector<std::vector<std::u16string>>& rows, const std::vector<int>& widths = {}) {
    TParagraph* t = TParagraph::CreateTable(d.Body().FirstPar());
    for (const auto& cells : rows) {
        TParagraph* r = t->AppendNewRow(true);
        for (size_t i = 0; i < cells.size(); ++i) {
            TParagraph* c = r->AppendNewCell(true);
            c->SetText(cells[i]);
            if (i < widths.size() && widths[i]) c->ASet(QzAT_COLWIDTH, widths[i]);
        }
    }
    return t;
}

std::vector<int> CellWidths(const TParagraph* t) {
    std::vector<int> v;
    for (const TParagraph* c = t->ChildPar()->ChildPar(); c; c = c->NextPar()) v.push_back(c->FIsWidth);
    return v;
}

TEST(Tables, ColumnWidthPass) {
    {
        // Every cell fixed: the table is as wide as its columns (each with 150 twips = 10 px) and
        // keeps that width as BoxWidth.
        TDoc d;
        TParagraph* t = Table(d, {{u"a", u"b"}}, {1440, 1440});
        TQzFormatContext ctx(*d.doc);
        int mn = 0, mx = 0;
        QzUpdateMinMaxWidth(ctx, *t, 566, true, mn, mx);
        EXPECT_TRUE(t->HasProp(paprDisableAutoFit));
        EXPECT_EQ(t->FIsWidth, 2 * (96 + 10));
        EXPECT_EQ(t->AGetDef(QzAT_BoxWidth, 0), 212 * 1440 / 96);
    }
    {
        // One automatic column gets all the room.
        TDoc d;
        TParagraph* t = Table(d, {{u"short"}});
        TQzFormatContext ctx(*d.doc);
        int mn = 0, mx = 0;
        QzUpdateMinMaxWidth(ctx, *t, 500, true, mn, mx);
        EXPECT_EQ(CellWidths(t), (std::vector<int>{500}));
    }
    {
        // Growing: no column but the last grows past its natural width.
        TDoc d;
        TParagraph* t = Table(d, {{u"aa bb", u"cccc dddd eeee"}});
        TQzFormatContext ctx(*d.doc);
        int mn = 0, mx = 0;
        QzUpdateMinMaxWidth(ctx, *t, 500, true, mn, mx);
        const std::vector<int> w = CellWidths(t);
        EXPECT_EQ(w[0] + w[1], 500);
        EXPECT_LE(w[0], 5 * kCharW + 10);
    }
    {
        // Centred and narrower than the area: natural width, placed in the middle.
        TDoc d;
        TParagraph* t = Table(d, {{u"ab", u"cd"}});
        t->ASet(QzAT_Box_Align, 8);
        TQzFormatContext ctx(*d.doc);
        const int x = QzPlaceTable(ctx, *t, 566, false);
        EXPECT_EQ(t->FIsWidth, 2 * (16 + 10));
        EXPECT_EQ(x, (566 - 52) / 2);
    }
    {
        TDoc d;
        TParagraph* t = Table(d, {{u"a"}});
        t->ASet(QzAT_BoxWidth_PC, 12000);
        TQzFormatContext ctx(*d.doc);
        QzPlaceTable(ctx, *t, 566, false);
        EXPECT_EQ(t->AGetDef(QzAT_BoxWidth_PC, 0), 10000);
    }
}

TEST(Tables, MergedCellsAndTheWritersGrid) {
    TDoc d;
    TParagraph* t = Table(d, {{u"wide", u""}, {u"a", u"b"}}, {1000, 1010});
    TParagraph* cont = t->ChildPar()->ChildPar()->NextPar();
    cont->IncludeProp(paprColMerge);
    TQzFormatContext ctx(*d.doc);
    int mn = 0, mx = 0;
    QzUpdateMinMaxWidth(ctx, *t, 566, true, mn, mx);
    const TParagraph* second = t->ChildPar()->NextPar();
    EXPECT_EQ(cont->FIsWidth, 0);
    EXPECT_EQ(t->ChildPar()->ChildPar()->FIsWidth, second->ChildPar()->FIsWidth + second->ChildPar()->NextPar()->FIsWidth);
    TQzRowColArray g(t);
    EXPECT_EQ(g.GetFlags(0, 0) & qzflIsColSpanFirst, qzflIsColSpanFirst);
    EXPECT_EQ(g.GetFlags(0, 1) & (qzflIsColSpan | qzflIsColSpanLast), qzflIsColSpan | qzflIsColSpanLast);
    EXPECT_THROW(TQzRowColArray(d.Body().FirstPar()), Error);
    // Cell edges at 1000 and 2010 twips give grid edges 1000 and 2000.
    TDoc e;
    TParagraph* t2 = Table(e, {{u"a", u"b"}}, {1000, 1010});
    std::vector<int> grid;
    ASSERT_TRUE(QzCalculateTableGrid(*t2, true, grid));
    EXPECT_EQ(grid, (std::vector<int>{1000, 2000}));
    ASSERT_TRUE(QzCalculateTableGrid(*t2, false, grid));
    EXPECT_EQ(grid, (std::vector<int>{1000, 1000}));
    EXPECT_FALSE(QzCalculateTableGrid(*e.Body().FirstPar(), false, grid));
}

TEST(Tables, HeaderRowsRepeatOnEveryPage) {
    TDoc d;
    d.doc->Header().SetPageWH(12240, 6000, 1440, 1440, 1440, 1440, 0);
    std::vector<std::vector<std::u16string>> rows{{u"head", u"er"}};
    for (int i = 0; i < 30; ++i) rows.push_back({u"row", u"cell"});
    TParagraph* t = Table(d, rows);
    t->ChildPar()->IncludeProp(paprIsHeader);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    ASSERT_GE(layout.PageCount(), 3);
    for (int p = 1; p < layout.PageCount(); ++p) {
        const TQzVirtPage& pg = *layout.Pages()[static_cast<size_t>(p)];
        EXPECT_EQ(pg.GetLine(0).Par, t->ChildPar()->ChildPar()) << p;
        EXPECT_TRUE(pg.GetLine(0).lineflags & qzlfRepeatedRow) << p;
    }
    TQzDocumentLayout plain(*d.doc, nullptr, qzfNoTableHeaderRows);
    plain.FormatAll();
    EXPECT_FALSE(plain.Pages()[1]->GetLine(0).lineflags & qzlfRepeatedRow);
}

TEST(Tables, DeepNestingIsMeasuredOncePerLevel) {
    TDoc d;
    TParagraph* t = Table(d, {{u"outer"}});
    TParagraph* cell = t->ChildPar()->ChildPar();
    for (int depth = 0; depth < 40; ++depth) {
        TParagraph* inner = cell->AppendChild();
        inner->SetParagraphType(qzIsTable);
        TParagraph* row = inner->AppendNewRow(true);
        cell = row->AppendNewCell(true);
        cell->SetText(u"in");
    }
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    EXPECT_EQ(layout.PageCount(), 1);
    // Each paragraph is measured a bounded number of times, not 2^depth.
    EXPECT_LT(layout.Context().Stats.ParsMeasured, 400);
}

}  // namespace
}  // namespace lumvex::layouttest
