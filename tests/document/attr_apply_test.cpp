// Change lists applied through the attribute interfaces: the state a selection reads, toggles,
// increments, numbering levels, tab stops and the writing mode.
#include <gtest/gtest.h>

#include "document/attr_apply.h"
#include "document/cursor_fixture.h"

namespace lumvex {
namespace {

// Adds readers on top of CursorDoc that look up the record stored at a position. Each lookup goes
// from the paragraph's attribute word, through the index, to the document's attribute cache.
struct AttrDoc : testutil::CursorDoc {
    using CursorDoc::CursorDoc;
    TQzCharAttr At(TParagraph* par, int pos) { return AttrAt(par, pos); }
    // A position counts as bold only when its record holds CharStyleON with the afsBold bit set. A
    // record that carries bold only in the mask, as an explicit off, reads as not bold.
    bool Bold(TParagraph* par, int pos) {
        const TQzCharAttr a = At(par, pos);
        return a.Has(QzAT_CharStyleON) && (a.Get(QzAT_CharStyleON) & QzSTY(afsBold));
    }
};

// The text is "bold normal": four bold characters and seven that are not, so the 11-character
// selection is mixed. On mixed text the first toggle makes every character bold. Once all are
// bold, the second toggle turns bold off. The two undos then walk back one toggle each.
TEST(AttrApply, MixedValuesReadAsNotSetAndToggleMakesAllBold) {
    AttrDoc d({u"bold normal"});
    TQzCharAttr bold;
    bold.Set(QzAT_CharStyleON, QzSTY(afsBold));
    // Positions 0 to 3 are the word "bold".
    for (int i = 0; i < 4; ++i) d.p[0]->SetCharAttr(i, d.Index(bold));
    auto& s = d.c.SelectedTextAttr();
    d.Select(d.p[0], 0, d.p[0], 11);
    int v = 0;
    EXPECT_FALSE(s.GetIntValue(QzAT_CharStyleON, v));  // bold differs within the selection
    s.ToggleCharstyle(QzSTY(afsBold));
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(d.Bold(d.p[0], i)) << i;
    ASSERT_TRUE(s.GetIntValue(QzAT_CharStyleON, v));
    EXPECT_TRUE(v & QzSTY(afsBold));
    d.doc.NewUndolevel();  // as the editor does between commands
    s.ToggleCharstyle(QzSTY(afsBold));  // all bold: off, recorded in the mask
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(d.Bold(d.p[0], i)) << i;
    const TQzCharAttr a = d.At(d.p[0], 0);
    EXPECT_TRUE(a.Has(QzAT_CharStyleMask) && (a.Get(QzAT_CharStyleMask) & QzSTY(afsBold)));
    // One undo step per change.
    d.doc.Undo();
    // The first undo reverts only the second toggle, so position 6 in "normal" is bold again. The
    // second undo restores the mixed start: 6 plain, 0 bold.
    EXPECT_TRUE(d.Bold(d.p[0], 6));
    d.doc.Undo();
    EXPECT_FALSE(d.Bold(d.p[0], 6));
    EXPECT_TRUE(d.Bold(d.p[0], 0));
}

// The text carries a double underline in colour 2. Switching underline off removes the mode and
// colour codes with it, so no underline details are left on text that has no underline.
TEST(AttrApply, UnderlineOffAlsoDropsModeAndColour) {
    AttrDoc d({u"under"});
    TQzCharAttr u;
    u.Set(QzAT_CharStyleON, QzSTY(afsUnderline));
    u.Set(QzAT_UnderlineMode, qzulDouble);
    u.Set(QzAT_UnderlineColor, 2);
    d.p[0]->SetCharAttrInText(d.Index(u));
    d.Select(d.p[0], 0, d.p[0], 5);
    d.c.SelectedTextAttr().ToggleCharstyle(QzSTY(afsUnderline));
    const TQzCharAttr a = d.At(d.p[0], 2);
    EXPECT_FALSE(a.Has(QzAT_UnderlineMode));
    EXPECT_FALSE(a.Has(QzAT_UnderlineColor));
}

// The selection runs from "one" position 1 to "two" position 2. A value is read only when both
// paragraphs agree. Indent 360 is in both. Space after is only in p0. Size 2400 is only in p1's
// text. Tab 720 is common, so the count is 1. Tab 1440 is only in p0, which makes it the single
// difference.
TEST(AttrApply, StateOfASelection) {
    AttrDoc d({u"one", u"two", u"three"});
    d.p[0]->TabstopAdd(720, tkLeft, tkNoFill, 0);
    d.p[0]->TabstopAdd(1440, tkLeft, tkNoFill, 0);
    d.p[1]->TabstopAdd(720, tkLeft, tkNoFill, 0);
    d.p[0]->ASet(QzAT_IndentLeft, 360);
    d.p[1]->ASet(QzAT_IndentLeft, 360);
    d.p[0]->ASet(QzAT_SpaceAfter, 100);
    TQzCharAttr big;
    big.Set(QzAT_CharFontSize, 2400);
    d.p[1]->SetCharAttrInText(d.Index(big));
    auto& s = d.c.SelectedTextAttr();
    d.Select(d.p[0], 1, d.p[1], 2);
    int v = 0;
    EXPECT_TRUE(s.GetIntValue(QzAT_IndentLeft, v));
    EXPECT_EQ(v, 360);
    EXPECT_FALSE(s.GetIntValue(QzAT_SpaceAfter, v));
    EXPECT_FALSE(s.GetIntValue(QzAT_CharFontSize, v));
    ASSERT_EQ(s.TabstopCount(), 1);
    ASSERT_EQ(s.TabstopDiffCount(), 1);
    TTabKind k;
    TTabFill f;
    int col = 0;
    s.TabstopDiffGet(0, v, k, f, col);
    EXPECT_EQ(v, 1440);
    // Nothing selected: nothing to read, nothing applied.
    d.c.HideSelection();
    EXPECT_FALSE(s.GetIntValue(QzAT_IndentLeft, v));
    // With no selection, ASet has no range to apply to, so p0 keeps its 360.
    s.ASet(QzAT_IndentLeft, 1000);
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_IndentLeft, 0), 360);
}

// The range ends at position 0 of "two", so no character of p1 is selected. The alignment
// therefore reaches only p0.
TEST(AttrApply, RangeEndingAtStartOfAParagraphLeavesItsProperties) {
    AttrDoc d({u"one", u"two"});
    d.Select(d.p[0], 0, d.p[1], 0);
    d.c.SelectedTextAttr().ASet(QzAT_Alignment, 2);
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_Alignment, 0), 2);
    EXPECT_FALSE(d.p[1]->AHasAttrib(QzAT_Alignment));
}

// Between BeginUpdate and EndUpdate the changes are only collected. EndUpdate applies the font
// size, the italic and the space before together. A single Undo removes all three, which leaves
// nothing more to undo.
TEST(AttrApply, BatchedChangesMakeOneUndoStep) {
    AttrDoc d({u"one", u"two"});
    d.Select(d.p[0], 0, d.p[1], 3);
    auto& s = d.c.SelectedTextAttr();
    s.BeginUpdate();
    s.SetIntValue(QzAT_CharFontSize, 1800);
    s.IncludeStyle(afsItalic);
    s.ASet(QzAT_SpaceBefore, 240);
    EXPECT_EQ(d.At(d.p[0], 0).Mask(), 0);  // nothing before the bracket closes
    s.EndUpdate();
    EXPECT_EQ(d.At(d.p[1], 1).Get(QzAT_CharFontSize), 1800);
    EXPECT_EQ(d.p[1]->AGetDef(QzAT_SpaceBefore, 0), 240);
    d.doc.Undo();
    EXPECT_EQ(d.At(d.p[1], 1).Mask(), 0);
    EXPECT_FALSE(d.p[0]->AHasAttrib(QzAT_SpaceBefore));
    EXPECT_FALSE(d.doc.CanUndo());
}

// 65000 plus 2000 would pass QzMaxCharValue, so the result is held at the cap. The paragraph path
// does the same through an apply record: Op is the increment, BValue the code and AValue the
// amount. There, 60000 plus 100000 is also capped. In an empty document, 200 on top of the
// starting size gives 1400.
TEST(AttrApply, FontSizeIncrementsCapAtOneValueEverywhere) {
    AttrDoc d({u"text"});
    TQzCharAttr big;
    big.Set(QzAT_CharFontSize, 65000);
    d.p[0]->SetCharAttrInText(d.Index(big));
    d.Select(d.p[0], 0, d.p[0], 4);
    auto& s = d.c.SelectedTextAttr();
    s.AInc(QzAT_CharFontSize, 2000, 0);
    EXPECT_EQ(d.At(d.p[0], 0).Get(QzAT_CharFontSize), QzMaxCharValue);
    // The same cap through a paragraph's property set.
    TQzTextStyleApplyRec r;
    r.Op = qzStyleAInc;
    r.BValue = QzAT_CharFontSize;
    r.AValue = 100000;
    d.p[0]->ASet(QzAT_CharFontSize, 60000);
    QzApplyParOps(*d.p[0], &r, 1, {});
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_CharFontSize, 0), QzMaxCharValue);
    // Without any size, the increment starts from a default size.
    AttrDoc e({u"x"});
    e.Select(e.p[0], 0, e.p[0], 1);
    e.c.SelectedTextAttr().AInc(QzAT_CharFontSize, 200, 0);
    EXPECT_EQ(e.At(e.p[0], 0).Get(QzAT_CharFontSize), 1400);
}

// On an unnumbered paragraph, IncNumberingLevel sets level 1 and a nonzero numbering style. At
// level 9, a further increment leaves the level alone. Going down from level 1 removes the level,
// the style and the negative first indent together.
TEST(AttrApply, NumberingLevels) {
    AttrDoc d({u"item"});
    d.Select(d.p[0], 0, d.p[0], 4);
    auto& s = d.c.SelectedTextAttr();
    s.IncNumberingLevel();
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_NumberLevel, 0), 1);
    EXPECT_GT(d.p[0]->AGetDef(QzAT_NumberStyle, 0), 0);
    d.p[0]->ASet(QzAT_NumberLevel, 9);
    // The ASet just above bypassed the selection interface. MarkStale makes the selection read the
    // paragraph again before IncNumberingLevel acts.
    s.MarkStale();
    s.IncNumberingLevel();
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_NumberLevel, 0), 9);  // above 9 changes nothing
    d.p[0]->ASet(QzAT_NumberLevel, 1);
    d.p[0]->ASet(QzAT_IndentFirst, -360);
    s.DecNumberingLevel();
    EXPECT_FALSE(d.p[0]->AHasAttrib(QzAT_NumberLevel));
    EXPECT_FALSE(d.p[0]->AHasAttrib(QzAT_NumberStyle));
    EXPECT_FALSE(d.p[0]->AHasAttrib(QzAT_IndentFirst));
}

TEST(AttrApply, IndentSteps) {
    AttrDoc d({u"par"});
    d.Select(d.p[0], 0, d.p[0], 3);
    auto& s = d.c.SelectedTextAttr();
    // The indent step is the document's default tab stop, or 360 when that is not positive.
    const int step = d.doc.Header().DefaultTabstop() > 0 ? d.doc.Header().DefaultTabstop() : 360;
    s.IncIndent();
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_IndentLeft, 0), step);
    s.IncIndent();
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_IndentLeft, 0), 2 * step);
    // Two decrements bring the indent back to zero, and zero removes the code instead of storing
    // 0.
    s.DecIndent();
    s.DecIndent();
    EXPECT_FALSE(d.p[0]->AHasAttrib(QzAT_IndentLeft));
}

// With the cursor at the end and nothing selected, character values go to the document's default
// attribute for text typed next. Existing text keeps an empty record.
TEST(AttrApply, WritingModeChangesTheNextTextNotTheOld) {
    AttrDoc d({u"old"});
    d.c.MoveTo(d.p[0], 3);
    auto& w = d.c.WritingTextAttr();
    w.SetIntValue(QzAT_CharFontSize, 2800);
    EXPECT_EQ(d.At(d.p[0], 1).Mask(), 0);
    EXPECT_EQ(d.doc.DefaultAttr()->CA().Get(QzAT_CharFontSize), 2800);
    w.ASet(QzAT_Alignment, 1);  // paragraph values go to the cursor's paragraph
    EXPECT_EQ(d.p[0]->AGetDef(QzAT_Alignment, 0), 1);
    d.doc.Undo();
    EXPECT_FALSE(d.p[0]->AHasAttrib(QzAT_Alignment));
}

// CurrentCharAttr touches only the character at the cursor: colour 3 lands on position 1, not on
// 0. SetCAFSStyle with QzCF_Deleted sets a flag bit in the attribute word of positions 0 and 1 of
// the selection 0..2. It leaves the index part, and so the colour, unchanged.
TEST(AttrApply, CursorCharacterAndFlags) {
    AttrDoc d({u"abc"});
    auto& cc = d.c.CurrentCharAttr();
    d.c.MoveTo(d.p[0], 1);
    cc.SetIntValue(QzAT_CharColor, 3);
    EXPECT_EQ(d.At(d.p[0], 1).Get(QzAT_CharColor), 3);
    EXPECT_FALSE(d.At(d.p[0], 0).Has(QzAT_CharColor));
    d.Select(d.p[0], 0, d.p[0], 2);
    d.c.SelectedTextAttr().SetCAFSStyle(QzCF_Deleted, 0);
    EXPECT_TRUE(d.p[0]->CharAttrWord(1) & QzCF_Deleted);
    EXPECT_FALSE(d.p[0]->CharAttrWord(2) & QzCF_Deleted);
    EXPECT_EQ(d.At(d.p[0], 1).Get(QzAT_CharColor), 3);  // the attribute stays
}

}  // namespace
}  // namespace lumvex
