// Large RTF structures cost linear work: sizes that would take minutes if any step walked what
// was read before (rows of a table, cells of a row, paragraphs of a cell), and messages that
// come once with a count instead of once per occurrence.
#include <gtest/gtest.h>

#include <string>

#include "rtf_read_test_support.h"

using namespace rtftest;

namespace {

// Counts only the direct children: it steps to the first child, then follows NextPar along the
// siblings. A null paragraph gives 0.
int CountChildren(const TParagraph* p) {
    int n = 0;
    for (const TParagraph* c = p ? p->ChildPar() : nullptr; c; c = c->NextPar()) ++n;
    return n;
}

TEST(RtfBounded, ManyRowsAndManyParagraphsInACell) {
    // 60000 rows, so any step that rescans the rows already read would cost about 1.8e9 visits and
    // take minutes.
    constexpr int kRows = 60000;
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < kRows; ++i) rtf += "\\trowd\\cellx1000\\intbl r" + std::to_string(i) + "\\cell\\row\n";
    rtf += "\\trowd\\cellx1000\\intbl ";
    // The final row's single cell gets 60000 "p" paragraphs, then "last" at the end.
    for (int i = 0; i < kRows; ++i) rtf += "p\\par ";
    rtf += "last\\cell\\row\\pard after\\par}";
    const Loaded l = Load(rtf);
    TParagraph* table = l.doc->Body()->FirstParOrNull();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->ParagraphType(), qzIsTable);
    // The 60000 one-cell rows plus the final row that holds many paragraphs.
    EXPECT_EQ(CountChildren(table), kRows + 1);
    // LastChild is the final row, and its ChildPar is that row's first cell.
    const TParagraph* lastCell = table->LastChild()->ChildPar();
    EXPECT_EQ(CountChildren(lastCell), kRows) << "the cell's own text and its further paragraphs";
    // "after" must be the table's next sibling, so the reader has left the table after \row\pard.
    EXPECT_EQ(Utf16ToUtf8(table->NextPar()->GetText()), "after");
}

TEST(RtfBounded, CellsBeyondTheCapKeepTheirTextInTheLastCell) {
    constexpr int kCells = 40000;
    std::string rtf = "{\\rtf1\\ansi \\trowd";
    // 400 cell boundaries, 10 twips apart, which is more than the row is allowed to keep.
    for (int i = 1; i <= 400; ++i) rtf += "\\cellx" + std::to_string(i * 10);
    for (int i = 0; i < kCells; ++i) rtf += "\\intbl c" + std::to_string(i) + "\\cell ";
    rtf += "\\row}";
    const Loaded l = Load(rtf);
    const TParagraph* row = l.doc->Body()->FirstParOrNull()->ChildPar();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CountChildren(row), kMaxRtfRowCells);
    const TParagraph* last = row->LastChild();
    // The last kept cell holds its own text first; each later cell's text becomes one of its child
    // paragraphs.
    EXPECT_EQ(Utf16ToUtf8(last->GetText()), "c300");
    EXPECT_EQ(Utf16ToUtf8(last->LastChild()->GetText()), "c" + std::to_string(kCells - 1)) << "no text is lost";
    int folded = 0;
    for (const auto& p : l.problems) folded += Contains(p, "text of further cells") ? 1 : 0;
    EXPECT_EQ(folded, 1) << "reported once per row";
}

TEST(RtfBounded, TooDeepTableMessageComesOnceWithACount) {
    std::string rtf = "{\\rtf1\\ansi ";
    // 1000 paragraphs, each at nesting depth 90, so each one hits the depth limit.
    for (int i = 0; i < 1000; ++i) rtf += "\\pard\\itap90 x\\par ";
    rtf += "}";
    const Loaded l = Load(rtf);
    int deep = 0;
    for (const auto& p : l.problems)
        if (Contains(p, "nested too deeply; inner tables flattened")) {
            ++deep;
            EXPECT_TRUE(Contains(p, "(1000 times)")) << p;
        }
    EXPECT_EQ(deep, 1);
}

}  // namespace
