// Cursor moves (characters, words, lines through a fake line source, paragraphs, cells),
// selections, markers across edits and deleting.
#include <gtest/gtest.h>

#include <climits>

#include "document/attr_apply.h"
#include "document/cursor_fixture.h"
#include "document/dump.h"

namespace lumvex {
namespace {

using testutil::U8;

// Lines of at most `width` characters; each character is 10 pixels wide.
class FixedLines : public IQzLineSource {
public:
    explicit FixedLines(int width) : W(width) {}
    // Lines are the ceiling of count / W, with at least one for an empty paragraph. Ten characters
    // at W = 4 give three lines: 0-3, 4-7 and 8-9.
    int LineCount(const TParagraph& p) override { return std::max(1, (p.CharCount() + W - 1) / W); }
    TQzLineRange Line(const TParagraph& p, int line) override {
        const int s = line * W;
        return {s, std::min(W, p.CharCount() - s)};
    }
    // The x is counted in pixels from the start of the line.
    int XOfPos(const TParagraph&, int line, int pos) override { return (pos - line * W) * 10; }
    int PosOfX(const TParagraph& p, int line, int x) override {
        const TQzLineRange r = Line(p, line);
        // Rounds x to the nearest character boundary and clamps it to the line: x = 14 gives 1 and
        // x = 15 gives 2.
        return r.StartPos + std::clamp((x + 5) / 10, 0, r.Len);
    }
    int W;
};

using testutil::CursorDoc;

// The paragraphs are "hello", "two words" and "end". A paragraph end counts as one step: three
// steps from hello@4 pass hello@5 and two@0 to reach two@1. At the end or start of the block the
// move returns false and stays put. Word moves from 0 and from 6 both land at 4, the start of
// "words".
TEST(CursorMove, CharacterWordAndParagraphMoves) {
    struct Case {
        const char* name;
        int par, pos;
        std::function<bool(TQzRTFDataCursor&)> move;
        bool ok;
        int toPar, toPos;
    };
    const std::vector<Case> cases = {
        {"next in text", 0, 1, [](auto& c) { return c.MoveNext(); }, true, 0, 2},
        {"next over end", 0, 5, [](auto& c) { return c.MoveNext(); }, true, 1, 0},
        {"next three across end", 0, 4, [](auto& c) { return c.MoveNext(3); }, true, 1, 1},
        {"next at block end", 2, 3, [](auto& c) { return c.MoveNext(); }, false, 2, 3},
        {"back over start", 1, 0, [](auto& c) { return c.MoveBack(); }, true, 0, 5},
        {"back at block start", 0, 0, [](auto& c) { return c.MoveBack(); }, false, 0, 0},
        {"up par from middle", 1, 5, [](auto& c) { return c.MoveUpPar(); }, true, 0, 5},
        {"up par in first", 0, 2, [](auto& c) { return c.MoveUpPar(); }, false, 0, 2},
        {"down par", 0, 3, [](auto& c) { return c.MoveDownPar(); }, true, 1, 0},
        {"next word", 1, 0, [](auto& c) { return c.MoveNextWord(); }, true, 1, 4},
        {"prev word", 1, 6, [](auto& c) { return c.MovePrevWord(); }, true, 1, 4},
    };
    for (const Case& k : cases) {
        CursorDoc d({u"hello", u"two words", u"end"});
        // Each case builds a fresh document, so earlier moves leave no cursor or column state
        // behind.
        d.c.MoveTo(d.p[static_cast<size_t>(k.par)], k.pos);
        EXPECT_EQ(k.move(d.c), k.ok) << k.name;
        EXPECT_EQ(d.c.active_paragraph, d.p[static_cast<size_t>(k.toPar)]) << k.name;
        EXPECT_EQ(d.c.active_posinpar, k.toPos) << k.name;
    }
}

// Moving forward from the end of "before" skips the table and row paragraphs and lands in cell
// 0,0. Moving back returns to before@6. MoveTo on the table itself also lands at the start of that
// cell.
TEST(CursorMove, TablesAndCells) {
    CursorDoc d({u"top"});
    TParagraph* t = d.Grid(2, 2);  // "before" then the table
    TParagraph* before = t->PrevPar();
    TParagraph* c00 = t->GetCell(0, 0);
    TParagraph* c11 = t->GetCell(1, 1);
    d.c.MoveTo(before, before->CharCount());
    EXPECT_TRUE(d.c.MoveNext());
    EXPECT_EQ(d.c.active_paragraph, c00);  // into the first cell, not the table or row
    EXPECT_TRUE(d.c.MoveBack());
    EXPECT_EQ(d.At(), "before@6");
    EXPECT_TRUE(d.c.MoveTo(t, 3));
    EXPECT_EQ(d.c.active_paragraph, c00);
    EXPECT_EQ(d.c.active_posinpar, 0);
    // A continuation cell stands for the end of its span's first cell.
    TParagraph* c01 = t->GetCell(0, 1);
    c01->IncludeProp(paprColMerge);
    c00->IncludeProp(paprColMergeFirst);
    EXPECT_TRUE(d.c.MoveTo(c01, 0));
    EXPECT_EQ(d.c.active_paragraph, c00);
    EXPECT_EQ(d.c.active_posinpar, c00->CharCount());
    // Down from the last line of a cell goes to the cell below.
    d.c.MoveTo(t->GetCell(0, 0), 1);
    EXPECT_TRUE(d.c.MoveDownLine());
    EXPECT_EQ(d.c.active_paragraph, t->GetCell(1, 0));
    d.c.MoveTo(c11, 0);
    EXPECT_TRUE(d.c.MoveNext(10));  // the table ends the block: the cursor stops at its end
    EXPECT_EQ(d.c.active_paragraph, c11);
    EXPECT_EQ(d.c.active_posinpar, c11->CharCount());
}

TEST(CursorMove, LinesThroughALineSource) {
    FixedLines lines(4);
    CursorDoc d({u"abcdefghij", u"xy", u"klmnopqrst"});
    d.c.FLineSource = &lines;
    d.c.MoveTo(d.p[0], 2);  // line 0, column 2
    EXPECT_EQ(d.c.active_line(), 0);
    EXPECT_TRUE(d.c.MoveDownLine());
    EXPECT_EQ(d.At(), "abcdefghij@6");
    EXPECT_TRUE(d.c.MoveDownLine());
    EXPECT_EQ(d.At(), "abcdefghij@10");  // the last line is shorter: its end
    EXPECT_TRUE(d.c.MoveDownLine());
    EXPECT_EQ(d.At(), "xy@2");
    EXPECT_TRUE(d.c.MoveDownLine());
    EXPECT_EQ(d.At(), "klmnopqrst@2");  // the column was kept over the short line
    EXPECT_TRUE(d.c.MoveUpLine());
    EXPECT_TRUE(d.c.MoveUpLine());
    EXPECT_EQ(d.At(), "abcdefghij@10");
    d.c.MoveTo(d.p[0], 0);
    EXPECT_FALSE(d.c.MoveUpLine());
    // A position at a line boundary shown at the end of the upper line.
    d.c.MoveTo(d.p[0], 5);
    EXPECT_TRUE(d.c.MoveToLineEnd());
    EXPECT_EQ(d.c.active_posinpar, 8);
    EXPECT_TRUE(d.c.ShowCAtLineEnd);
    EXPECT_EQ(d.c.active_line(), 1);
    EXPECT_TRUE(d.c.MoveToLineStart());
    EXPECT_EQ(d.c.active_posinpar, 4);
    EXPECT_EQ(d.c.cursor_pos(), 0);
}

// The marker sits before 'd' at 3. Inserting "xy" at 1 moves it to 5. Deleting the first four
// characters of "axybcdef" leaves "cdef" with the marker at 1. It follows the text into the
// split-off tail and back after the join.
TEST(CursorMarkers, FollowTextThroughEdits) {
    CursorDoc d({u"abcdef", u"next"});
    const int m = d.c.DropMarkerAt(d.p[0], 3);
    d.p[0]->Insert(1, u"xy", 0u);
    EXPECT_TRUE(d.c.GotoMarker(m));
    EXPECT_EQ(d.c.active_posinpar, 5);
    d.p[0]->DeleteChars(0, 4);
    EXPECT_TRUE(d.c.GotoMarker(m));
    EXPECT_EQ(d.c.active_posinpar, 1);
    // Split behind the marker, then join again.
    TParagraph* tail = d.p[0]->SplitAt(0);
    EXPECT_TRUE(d.c.GotoMarker(m));
    EXPECT_EQ(d.c.active_paragraph, tail);
    d.c.ClearTextInbetween(d.p[0], 0, tail, 0, false);
    EXPECT_TRUE(d.c.GotoMarker(m));
    EXPECT_EQ(d.At(), "cdef@1");
    // Collecting frees this marker and all later ones.
    d.c.DropMarker();
    d.c.DropMarker();
    // After GotoMarker(true, 2), the next DropMarker is given index 2 again and marker 0 can no
    // longer be reached.
    EXPECT_TRUE(d.c.GotoMarker(true, 2));
    EXPECT_EQ(d.c.DropMarker(), 2);
    EXPECT_FALSE(d.c.GotoMarker(0));
}

// Later clicks extend the selection: word, then sentence with its trailing space, then the whole
// paragraph. A click on either bracket of "f(a(b)c)" selects the outer group. The point in "1.5"
// does not end a sentence, and "/" and "-" separate words.
TEST(CursorSelect, WordsSentencesBrackets) {
    struct Case {
        std::u16string text;
        int pos;
        int clicks;  // SelectWord calls, later ones extending
        const char* want;
    };
    const std::vector<Case> cases = {
        {u"ab cd", 1, 1, "ab"},
        {u"ab cd", 3, 1, "cd"},
        {u"x. ab cd. y", 3, 2, "ab cd. "},
        {u"x. ab cd. y", 3, 3, "x. ab cd. y"},
        {u"f(a(b)c)", 1, 1, "(a(b)c)"},
        {u"f(a(b)c)", 7, 1, "(a(b)c)"},
        {u"v 1.5 w", 2, 2, "v 1.5 w"},
        {u"path/to-file", 5, 1, "to"},
    };
    for (const Case& k : cases) {
        CursorDoc d({k.text});
        for (int i = 0; i < k.clicks; ++i) d.c.SelectWord(d.p[0], k.pos, i > 0);
        EXPECT_EQ(U8(d.c.GetSelTextW()), k.want) << U8(k.text) << " clicks " << k.clicks;
        EXPECT_EQ(d.c.FLastSelectMode, qzSelectWord);
    }
}

// SelLength counts "ne" as 2 and "two" as 3, "th" as 2, plus two paragraph ends: 2+1+3+1+2 = 9.
// Only the fully covered middle paragraph carries paprIsSelected.
TEST(CursorSelect, RangesMarksAndPositions) {
    CursorDoc d({u"one", u"two", u"three"});
    d.c.MoveTo(d.p[0], 1);
    d.c.SelectFromHere(d.p[0], 1);
    d.c.MoveTo(d.p[2], 2);  // moves extend while selecting
    EXPECT_TRUE(d.c.IsSelected());
    EXPECT_FALSE(d.c.block_reverse);
    EXPECT_TRUE(d.p[1]->HasProp(paprIsSelected));
    EXPECT_FALSE(d.p[0]->HasProp(paprIsSelected));
    EXPECT_EQ(U8(d.c.GetSelTextW(u"|")), "ne|two|th");
    EXPECT_EQ(d.c.SelStart(), 1);
    EXPECT_EQ(d.c.SelLength(), 9);  // paragraph ends count one each
    d.c.MoveTo(d.p[0], 0);  // backwards past the anchor
    EXPECT_TRUE(d.c.block_reverse);
    int s = 0;
    EXPECT_EQ(d.c.GetBlockStart(s), d.p[0]);
    EXPECT_EQ(s, 0);
    d.c.FSelectText = false;
    EXPECT_TRUE(d.c.HideSelection());
    EXPECT_FALSE(d.p[1]->HasProp(paprIsSelected));
    EXPECT_FALSE(d.c.HideSelection());

    // SetSelPosLen(5, 0) collapses to the cursor at offset 5, which is "two"@1 after "one" and its
    // end. Offset 4 is the start of "two".
    EXPECT_TRUE(d.c.SetSelPosLen(0, INT_MAX));
    for (TParagraph* p : d.p) EXPECT_TRUE(p->HasProp(paprIsSelected));
    EXPECT_FALSE(d.c.SetSelPosLen(5, 0));
    EXPECT_FALSE(d.c.IsSelected());
    EXPECT_EQ(d.At(), "two@1");
    // An end past the largest integer means the end of the text, without overflow.
    EXPECT_TRUE(d.c.SetSelPosLen(4, INT_MAX - 2));
    EXPECT_EQ(U8(d.c.GetSelTextW(u"|")), "two|three");
    EXPECT_TRUE(d.c.SetSelPosLen(INT_MAX - 1, INT_MAX));
    EXPECT_EQ(U8(d.c.GetSelTextW(u"|")), "");
}

// The grid is 2 by 3. A row selection covers its three cells and a column selection its two. A
// drag from cell 0,0 into cell 1,1 covers the 2-by-2 block, four cells, leaving cell 1,2 out.
TEST(CursorSelect, CellSelections) {
    CursorDoc d({u"top"});
    TParagraph* t = d.Grid(2, 3);
    d.c.MoveTo(t->GetCell(0, 1), 0);
    EXPECT_TRUE(d.c.SelectThisRow());
    EXPECT_EQ(d.c.parblock_count, 3);
    EXPECT_EQ(d.c.block_s_par, t->GetCell(0, 0));
    EXPECT_EQ(d.c.block_s_posinpar, 0);
    EXPECT_EQ(d.c.block_e_par, t->GetCell(0, 2));
    EXPECT_EQ(d.c.block_e_posinpar, 3);
    EXPECT_TRUE(d.c.SelectThisColumn());
    EXPECT_EQ(d.c.parblock_count, 2);
    EXPECT_TRUE(d.c.SelectThisTable());
    EXPECT_EQ(d.c.parblock_count, 6);
    // A mouse drag from one cell into another selects the cells between.
    d.c.HideSelection();
    d.c.MoveTo(t->GetCell(0, 0), 1);
    d.c.SelectFromHere(t->GetCell(0, 0), 1);
    d.c.MoveTo(t->GetCell(1, 1), 1);
    EXPECT_EQ(d.c.parblock_count, 4);
    EXPECT_FALSE(t->GetCell(1, 2)->HasProp(paprCellIsSelected));
}

// Clearing from a@1 to g@1 joins the ends into "ahi". With qzfDontCombineDifferentStylePars and p1
// in another style, the text between still goes. The two paragraphs stay separate, giving "a|ef".
TEST(CursorDelete, JoinsOrKeepsParagraphs) {
    {
        CursorDoc d({u"abc", u"def", u"ghi"});
        EXPECT_TRUE(d.c.ClearTextInbetween(d.p[0], 1, d.p[2], 1, false));
        EXPECT_EQ(d.Text(d.body), "ahi");
    }
    {
        CursorDoc d({u"abc", u"def"});
        d.doc.FFormatOptions |= qzfDontCombineDifferentStylePars;
        const int id = d.doc.RTFProps()->ParStyles().GetID(d.doc.RTFProps()->ParStyles().AddStyle(u"Other"));
        d.p[1]->SetStyle(id, false, false);
        EXPECT_TRUE(d.c.ClearTextInbetween(d.p[0], 1, d.p[1], 1, false));
        EXPECT_EQ(d.Text(d.body), "a|ef");
    }
}

TEST(CursorDelete, WholeBodyLeavesOneParagraphWithItsCodes) {
    CursorDoc d({u"abc", u"def"});
    d.p[0]->ASet(QzAT_IndentLeft, 720);
    d.p[0]->ASet(QzAT_BorderTypeL, 1);
    d.c.SelectAll(d.body);
    EXPECT_TRUE(d.c.ClearSelection());
    EXPECT_EQ(d.Text(d.body), "");
    TParagraph* f = d.body->FirstPar();
    EXPECT_EQ(f->AGetDef(QzAT_IndentLeft, 0), 720);
    EXPECT_FALSE(f->AHasAttrib(QzAT_BorderTypeL));  // codes above 59 go
    EXPECT_EQ(d.c.active_paragraph, f);
    EXPECT_EQ(d.c.active_posinpar, 0);
}

// Position 3 is protected, and clearing 1..5 covers it. The call returns false, sets
// SectionIsProtected and leaves the text whole.
TEST(CursorDelete, ProtectedTextStopsTheDeletionAndSaysSo) {
    CursorDoc d({u"abcdef"});
    TQzCharAttr prot;
    prot.Set(QzAT_CharStyleON, QzSTY(afsProtected));
    d.p[0]->SetCharAttr(3, static_cast<std::uint32_t>(d.doc.RTFProps()->Attributes().GetIndex(prot)));
    d.c.FProtection = ppProtectSelectedTextToo;
    // Was: true although nothing was deleted.
    EXPECT_FALSE(d.c.ClearTextInbetween(d.p[0], 1, d.p[0], 5, true));
    EXPECT_TRUE(d.c.SectionIsProtected);
    EXPECT_EQ(d.Text(d.body), "abcdef");
    EXPECT_TRUE(d.c.ClearTextInbetween(d.p[0], 4, d.p[0], 6, true, true));  // override
    EXPECT_EQ(d.Text(d.body), "abcd");
}

// UndoClear makes the dump the state that undo must return to. Deleting a row shrinks the table to
// one row. Clearing a cell empties it and adds it to FClearedParList. Selecting every row removes
// the table. Undoing all of it restores the dump exactly.
TEST(CursorDelete, CellSelectionDeletesRowsAndClearsCells) {
    CursorDoc d({u"top"});
    TParagraph* t = d.Grid(2, 2);
    d.doc.UndoClear();
    const std::string before = DumpDocument(d.doc);
    d.c.MoveTo(t->GetCell(0, 0), 0);
    d.c.SelectThisRow();
    EXPECT_TRUE(d.c.ClearSelection());
    EXPECT_EQ(t->RowCount(), 1);
    d.c.MoveTo(t->GetCell(0, 1), 0);
    d.c.SelectThisCell();
    EXPECT_TRUE(d.c.ClearSelection());
    EXPECT_EQ(U8(t->GetCell(0, 1)->GetText()), "");
    EXPECT_EQ(d.c.FClearedParList.size(), 1u);
    d.c.SelectThisTable();
    EXPECT_TRUE(d.c.ClearSelection());  // every row: the table goes
    EXPECT_EQ(d.Text(d.body), "top|before");
    while (d.doc.CanUndo()) d.doc.Undo();
    EXPECT_EQ(DumpDocument(d.doc), before);
}

}  // namespace
}  // namespace lumvex
