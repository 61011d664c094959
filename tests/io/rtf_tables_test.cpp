// RTF tables: rows and cells, widths, merges, nesting, the cell limit and table endings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "rtf_read_test_support.h"

using namespace rtftest;

namespace {

// Walks the body's paragraph chain with GetNext from its first paragraph and returns the first one
// whose type is a table. It returns nullptr when the chain has none, so callers check with
// ASSERT_NE before using the result.
TParagraph* FirstTable(const Loaded& l) {
    for (TParagraph* p = l.doc->Body()->FirstParOrNull(); p; p = p->GetNext())
        if (p->ParagraphType() == qzIsTable) return p;
    return nullptr;
}

TEST(RtfTables, RowsCellsAndWidths) {
    // Both rows define the same two edges, 1000 and 3000. The first row's second cell holds two
    // paragraphs, B and B2.
    const Loaded l = Load(R"({\rtf1 before\par
\trowd\trgaph108\trleft-108\cellx1000\cellx3000\pard\intbl A\cell B\par B2\cell\row
\trowd\trgaph108\trleft-108\cellx1000\cellx3000\pard\intbl C\cell D\cell\row
\pard after\par})");
    EXPECT_EQ(l.text, "before|A|B|B2|C|D|after");
    TParagraph* table = FirstTable(l);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RowCount(), 2);
    TParagraph* b = table->GetCell(0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->HasProp(paprIsTable));
    // A cell's width is the distance between its edge and the previous one: 3000 - 1000 = 2000.
    EXPECT_EQ(b->AGetDef(QzAT_COLWIDTH, 0), 2000);
    // The first cell of a row is measured from trleft rather than from zero: 1000 - (-108) = 1108.
    EXPECT_EQ(table->GetCell(1, 0)->AGetDef(QzAT_COLWIDTH, 0), 1108);
    EXPECT_EQ(table->AGetDef(QzAT_BoxMarginLeft, 0), -108);
    // trgaph108 gives the first cell no left padding; only the negative trleft is kept, on the
    // table.
    EXPECT_EQ(table->GetCell(0, 0)->AGetDef(QzAT_PaddingLeft, 0), 0);
    // The cell's second paragraph is its child.
    ASSERT_NE(b->ChildPar(), nullptr);
    EXPECT_EQ(Utf16ToUtf8(b->ChildPar()->GetText()), "B2");
}

TEST(RtfTables, CellWidthRules) {
    // A cellx left of the previous edge gives a 30 twips cell; one defined cell leaves the cell
    // without width and gives the table the width.
    const Loaded back = Load(R"({\rtf1 \trowd\cellx2000\cellx1000\intbl a\cell b\cell\row})");
    TParagraph* t = FirstTable(back);
    ASSERT_NE(t, nullptr);
    // The second edge, 1000, lies left of the first, 2000, so its width is not 1000 - 2000 but the
    // fixed 30 twips.
    EXPECT_EQ(t->GetCell(0, 1)->AGetDef(QzAT_COLWIDTH, 0), 30);
    const Loaded one = Load(R"({\rtf1 \trowd\cellx4000\intbl a\cell\row})");
    t = FirstTable(one);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->GetCell(0, 0)->AHasAttrib(QzAT_COLWIDTH));
    EXPECT_EQ(t->AGetDef(QzAT_BoxWidth, 0), 4000);
    const Loaded pc = Load(R"({\rtf1 \trowd\trftsWidth2\trwWidth5000\cellx1000\cellx2000\intbl a\cell b\cell\row})");
    // trftsWidth2 states the width in fiftieths of a percent, so trwWidth5000 is 100 %. The table
    // stores 5000 * 2 = 10000, which is 100 % in hundredths.
    EXPECT_EQ(FirstTable(pc)->AGetDef(QzAT_BoxWidth_PC, 0), 10000);  // 100 % stays 100 %
}

TEST(RtfTables, MergesAndPaddings) {
    const Loaded l = Load(R"({\rtf1
\trowd\clvmgf\clpadl50\clpadfl3\cellx1000\clmgf\cellx2000\clmrg\cellx3000\intbl a\cell b\cell c\cell\row
\trowd\clvmrg\cellx1000\cellx2000\cellx3000\intbl \cell e\cell f\cell\row})");
    TParagraph* t = FirstTable(l);
    ASSERT_NE(t, nullptr);
    // clvmgf marks the first row's cell as the start of a vertical merge; clvmrg in the next row
    // joins it.
    EXPECT_TRUE(t->GetCell(0, 0)->HasProp(paprRowMergeFirst));
    EXPECT_TRUE(t->GetCell(1, 0)->HasProp(paprRowMerge));
    // clmgf starts a horizontal merge, so the cell that begins it carries no ColMerge flag. Only
    // the clmrg cell after it does.
    EXPECT_FALSE(t->GetCell(0, 1)->HasProp(paprColMerge));
    EXPECT_TRUE(t->GetCell(0, 2)->HasProp(paprColMerge));
    // clpadfl3 makes clpadl50 a value in twips, which the reader stores as a left padding of 50.
    EXPECT_EQ(t->GetCell(0, 0)->AGetDef(QzAT_PaddingLeft, 0), 50);
    // The "RTF-ignorerowmerge," option keeps clvmrg from marking the second row's cell as merged.
    const Loaded ignored = Load(R"({\rtf1 \trowd\cellx1000\intbl a\cell\row\trowd\clvmrg\cellx1000\intbl \cell\row})",
                                "RTF-ignorerowmerge,");
    EXPECT_FALSE(FirstTable(ignored)->GetCell(1, 0)->HasProp(paprRowMerge));
}

TEST(RtfTables, NestedTablesByItap) {
    // The inner table's cells come first at itap2 and end with nestcell. Their row is defined in
    // nesttableprops. The nonesttables group is the fallback for readers that do not nest, so
    // FALLBACK must not appear in the text.
    const Loaded l = Load(R"({\rtf1
\trowd\cellx5000
\pard\intbl\itap2 Deep A\nestcell Deep B\nestcell
{\*\nesttableprops\trowd\cellx2000\cellx4000\nestrow}
{\nonesttables FALLBACK\par}
\pard\intbl\itap1 Outer\cell
\row
\pard\itap0 Outside\par})");
    EXPECT_EQ(l.text, "|Deep A|Deep B|Outer|Outside");
    TParagraph* outer = FirstTable(l);
    ASSERT_NE(outer, nullptr);
    TParagraph* cell = outer->GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    TParagraph* inner = cell->ChildPar();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ParagraphType(), qzIsTable);
    // The inner row's edges are 2000 and 4000 from nesttableprops, so its second cell is 4000 -
    // 2000 = 2000 wide.
    EXPECT_EQ(inner->GetCell(0, 1)->AGetDef(QzAT_COLWIDTH, 0), 2000);
    EXPECT_TRUE(inner->IsNestedTable());
}

TEST(RtfTables, TableAtTheEndGetsAParagraphAfterIt) {
    // The input ends with the table's row and has no paragraph after it.
    const Loaded l = Load(R"({\rtf1 \trowd\cellx1000\intbl a\cell\row})");
    TParagraph* last = l.doc->Body()->LastPar();
    ASSERT_NE(last, nullptr);
    // The reader appends an empty standard paragraph after the table, so the body never ends on a
    // table.
    EXPECT_EQ(last->ParagraphType(), qzIsSTDPar);
    EXPECT_EQ(last->CharCount(), 0);
}

TEST(RtfTables, RowWithoutCellDefinitionsIsReported) {
    // trowd is followed directly by intbl, with no cellx defining any cell.
    const Loaded l = Load(R"({\rtf1 \trowd\intbl a\cell\row})");
    ASSERT_FALSE(l.problems.empty());
    // The first problem names the zero cell count and the table depth 0 of a top-level table.
    EXPECT_EQ(l.problems.front(), "Cellcount = 0 in TableDepth 0");
    // The cell's text is still loaded even though its row defines no cells.
    EXPECT_EQ(l.text, "a|");
}

TEST(RtfTables, TenThousandCellsAreCappedAndReported) {
    // There are 10000 edges at steps of 10 twips: 10, 20 and so on up to 100000.
    std::string rtf = "{\\rtf1 \\trowd";
    for (int i = 1; i <= 10000; ++i) rtf += "\\cellx" + std::to_string(i * 10);
    rtf += "\\intbl ";
    for (int i = 0; i < 10000; ++i) rtf += "c\\cell ";
    rtf += "\\row}";
    const Loaded l = Load(rtf);  // bounded work: the ctest time limit catches a runaway read
    ASSERT_FALSE(l.problems.empty());
    // The reader reports that the row has more than 301 cells and keeps only that many.
    EXPECT_TRUE(Contains(l.problems.front(), "more than 301 cells"));
    TParagraph* t = FirstTable(l);
    ASSERT_NE(t, nullptr);
    // Cell 300 is the last one kept. It spans 3000 to 3010, so its width is 10.
    EXPECT_EQ(t->GetCell(0, 300)->AGetDef(QzAT_COLWIDTH, 0), 10);
}

TEST(RtfTables, CellsWithoutRowDefinitionStillLoad) {
    // There is no trowd here, only intbl and cell words; the text of the cells and of the
    // paragraph after them still loads.
    const Loaded l = Load(R"({\rtf1 \pard\intbl a\cell b\cell\row\pard c\par})");
    EXPECT_EQ(l.text, "a|b|c");
}

}  // namespace
