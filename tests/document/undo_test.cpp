// Undo stack (steps, limit, redo, combining) and document records (text, structure, cursor).
#include <gtest/gtest.h>

#include "document/doc_test_util.h"
#include "document/dump.h"
#include "document/undo.h"

namespace lumvex {
namespace {

using testutil::U8;

// A base record that logs its application.
std::unique_ptr<TQzUndoObject> Rec(std::vector<int>& log, int id) {
    // The record's callback appends its id to the caller's log, which it captures by reference, so
    // the vector must outlive every Undo that can apply the record.
    auto r = std::make_unique<TQzUndoObject>();
    r->FID = id;
    r->FElement = id;  // distinct records never combine
    r->FOnApply = [&log, id](TQzUndoObject&) { log.push_back(id); };
    return r;
}

// Records 2 and 3 are saved inside one level, so the stack holds two steps: {1} and {2,3}. The
// first Undo applies the level newest first (3, then 2), and the second Undo applies 1.
TEST(UndoStack, LevelsMakeOneStepAndUndoNewestFirst) {
    TQzUndoStack s;
    std::vector<int> log;
    s.Save(false, Rec(log, 1));
    s.StartUndoLevel();
    s.Save(false, Rec(log, 2));
    s.Save(false, Rec(log, 3));
    EXPECT_FALSE(s.EndUndoLevel());
    EXPECT_EQ(s.Count(), 2);
    s.Undo();
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
    s.Undo();
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(s.CanUndo());
}

// Three steps are saved: {1}, {2,3} and {4}. With a limit of 2 the oldest step goes, so Count is 2
// and undoing everything logs 4, 3, 2.
TEST(UndoStack, MaxCountKeepsTheNewestWholeSteps) {
    TQzUndoStack s;
    std::vector<int> log;
    s.SetMaxCount(2);
    s.Save(false, Rec(log, 1));
    s.StartUndoLevel();
    s.Save(false, Rec(log, 2));
    s.Save(false, Rec(log, 3));
    s.EndUndoLevel();
    s.Save(false, Rec(log, 4));
    EXPECT_EQ(s.Count(), 2);
    while (s.CanUndo()) s.Undo();
    EXPECT_EQ(log, (std::vector<int>{4, 3, 2}));  // step 1 was dropped whole, step 2-3 kept whole
}

// A save with true while an undo is being applied is kept as the redo for it. An ordinary save
// (false) afterwards empties the redo list.
TEST(UndoStack, NewRecordAfterUndoFreesRedo) {
    TQzUndoStack s;
    std::vector<int> log;
    s.Save(false, Rec(log, 1));
    s.Undo();
    s.Save(true, Rec(log, 10));  // what applying the undo would record
    EXPECT_TRUE(s.CanRedo());
    s.Save(false, Rec(log, 2));
    EXPECT_FALSE(s.CanRedo());
}

// Input at 0 and then at 1 continues the same record, giving "ab". Input at 5 starts a second
// record. The break forces the input at 6 into a third record, even though it follows 5 directly.
TEST(UndoStack, TypingCombinesUntilABreak) {
    TQzUndoStack s;
    int src = 0;
    s.SaveTextInput(&src, 0, u"a");
    s.SaveTextInput(&src, 1, u"b");
    s.SaveTextInput(&src, 5, u"x");  // elsewhere: a record of its own
    s.NewUndoBreak();
    s.SaveTextInput(&src, 6, u"y");
    ASSERT_EQ(s.UndoList().size(), 3u);
    EXPECT_EQ(s.UndoList()[0]->FText, u"ab");
    EXPECT_EQ(std::u16string(s.UndoList()[0]->Description()), u"Deletion");
}

// The checkpoint taken after record 1 gets index 0. Undoing to it applies only the records saved
// after it, 3 then 2, and leaves 1 on the stack.
TEST(UndoStack, CheckpointsAndLocks) {
    TQzUndoStack s;
    std::vector<int> log;
    int src = 0;
    s.Save(false, Rec(log, 1));
    EXPECT_EQ(s.SaveCheckpoint(u"one"), 0);
    s.Save(false, Rec(log, 2));
    s.Save(false, Rec(log, 3));
    EXPECT_EQ(s.GetCheckpoints(), (std::vector<std::u16string>{u"one"}));
    s.UndoToCheckpoint(0);
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
    // Locks are kept per source pointer: locking &src does not make nullptr report locked.
    s.LockSaving(&src, false);
    EXPECT_TRUE(s.Locked(&src));
    EXPECT_FALSE(s.Locked(nullptr));
    s.UnlockSaving(&src);
    EXPECT_FALSE(s.Locked(&src));
}

// --- document records

struct UndoDoc : testutil::DocFixture {
    // The body's two paragraphs, "alpha" and "beta". The constructor puts the cursor at the start
    // of a.
    TParagraph* a;
    TParagraph* b;
    UndoDoc() {
        a = AddPar(body, u"alpha");
        b = AddPar(body, u"beta");
        doc.Cursor().SetRTFData(body);
        doc.Cursor().MoveTo(a, 0);
    }
    // The text goes into the paragraph before the record is saved. The length passed is t.size()
    // in UTF-16 units.
    void Type(TParagraph* p, int pos, std::u16string_view t) {
        p->Insert(pos, t, 0u);
        doc.UndoSaveTextInput(p, pos, static_cast<int>(t.size()));
    }
};

// Inputs at 5, 6 and 7 combine into one step inside the level. Undo removes all three and puts the
// cursor back at 5, the end of "alpha". Redo restores "alpha123".
TEST(DocUndo, ThreeTypedCharactersUndoInOneStep) {
    UndoDoc d;
    d.doc.StartUndolevel();
    d.Type(d.a, 5, u"1");
    d.Type(d.a, 6, u"2");
    d.Type(d.a, 7, u"3");
    d.doc.EndUndolevel();
    EXPECT_EQ(d.Text(d.body), "alpha123|beta");
    EXPECT_LE(d.doc.UndoStack().MemoryUsage(), 512u);
    EXPECT_TRUE(d.doc.Undo());
    EXPECT_EQ(d.Text(d.body), "alpha|beta");
    EXPECT_EQ(d.doc.Cursor().active_paragraph, d.a);
    EXPECT_EQ(d.doc.Cursor().active_posinpar, 5);
    EXPECT_FALSE(d.doc.CanUndo());
    EXPECT_TRUE(d.doc.Redo());
    EXPECT_EQ(d.Text(d.body), "alpha123|beta");
}

// The first two saves combine into one record, so that record keeps the state before any change,
// with no indent. AlwaysNewUndolevel makes the third save a new record, which holds 200. Undoing
// therefore gives 200 first and then no indent attribute.
TEST(DocUndo, RepeatedAttributeChangesKeepTheFirstStateUntilANewLevel) {
    UndoDoc d;
    d.doc.UndoBufferSaveTo(d.a, qzuUpdateAttr, false, 0, qzutChangeIndent);
    d.a->ASet(QzAT_IndentLeft, 100);
    d.doc.UndoBufferSaveTo(d.a, qzuUpdateAttr, false, 0, qzutChangeIndent);
    d.a->ASet(QzAT_IndentLeft, 200);
    EXPECT_EQ(d.doc.UndoStack().UndoList().size(), 1u);
    d.doc.AlwaysNewUndolevel();
    d.doc.UndoBufferSaveTo(d.a, qzuUpdateAttr, false, 0, qzutChangeIndent);
    d.a->ASet(QzAT_IndentLeft, 300);
    EXPECT_EQ(d.doc.UndoStack().UndoList().size(), 2u);
    EXPECT_EQ(d.doc.UndoKind(), qzutChangeIndent);
    d.doc.Undo();
    EXPECT_EQ(d.a->AGetDef(QzAT_IndentLeft, 0), 200);
    d.doc.Undo();
    EXPECT_FALSE(d.a->AHasAttrib(QzAT_IndentLeft));
}

// The paragraph is appended after a and saved as qzuDeletePar, so undoing removes it. The cursor
// is inside n at 2; after the undo it lands at the end of a, position 5.
TEST(DocUndo, UndoingAnInsertedParagraphMovesTheCursorToThePreviousEnd) {
    UndoDoc d;
    TParagraph* n = d.a->AppendNewPar(true);
    n->Insert(0, u"new", 0u);
    d.doc.UndoBufferSaveTo(n, qzuDeletePar);
    d.doc.Cursor().MoveTo(n, 2);
    d.doc.Undo();
    EXPECT_EQ(d.Text(d.body), "alpha|beta");
    EXPECT_EQ(d.doc.Cursor().active_paragraph, d.a);
    EXPECT_EQ(d.doc.Cursor().active_posinpar, 5);
}

TEST(DocUndo, DeletedParagraphsComeBackWhereTheyWere) {
    // The first top-level paragraph, and the first child of a cell ("numbers stepped back by
    // one" would put them elsewhere or lose them).
    UndoDoc d;
    // The cell is reached through two ChildPar calls from the grid, and kid is its first child.
    // Both deletions are in one level, so a single Undo must restore the whole dump.
    TParagraph* t = d.Grid(1, 1);
    TParagraph* cell = t->ChildPar()->ChildPar();
    TParagraph* kid = cell->AppendChild();
    kid->Insert(0, u"kid", 0u);
    const std::string before = DumpDocument(d.doc);
    d.doc.StartUndolevel();
    d.doc.UndoBufferSaveTo(d.a, qzuInsertPar);
    d.a->DeleteParagraph();
    d.doc.UndoBufferSaveTo(kid, qzuInsertPar);
    kid->DeleteParagraph();
    d.doc.EndUndolevel();
    EXPECT_NE(DumpDocument(d.doc), before);
    d.doc.Undo();
    EXPECT_EQ(DumpDocument(d.doc), before);
    // The block structure is also checked after restoring, beyond the textual dump.
    testutil::CheckBlock(*d.body);
}

TEST(DocUndo, UnmatchedStreamStartDoesNotEndRecordingForGood) {
    UndoDoc d;
    // A stream start with no end switches recording off. The insertion of "x" below is part of the
    // open series.
    d.doc.UndoStreamStart(qzutPaste);
    EXPECT_FALSE(d.doc.UndoRecording());
    d.a->Insert(0, u"x", 0u);
    d.doc.Undo();  // closes the stream and undoes the whole series
    EXPECT_EQ(d.Text(d.body), "alpha|beta");
    EXPECT_TRUE(d.doc.UndoRecording());
    // The first paragraph is looked up through the body again rather than taken from d.a.
    d.Type(d.body->FirstPar(), 0, u"y");  // the whole-text record brought back copies
    EXPECT_TRUE(d.doc.CanUndo());
}

TEST(DocUndo, LockedStackAnswersFalse) {
    UndoDoc d;
    d.Type(d.a, 0, u"x");
    // Locking with the document as source makes Undo return false and leaves the typed "x" in
    // place.
    d.doc.UndoStack().LockSaving(&d.doc, false);
    EXPECT_FALSE(d.doc.Undo());
    EXPECT_EQ(d.Text(d.body), "xalpha|beta");
}

TEST(DocUndo, RecordsSurviveTheirParagraphs) {
    // A record names its paragraph by numbers: once the block is cleared and refilled, an
    // old record finds whatever is there now or nothing, never freed memory.
    UndoDoc d;
    // The record names b, the second paragraph. After Clear the body has none, so the undo finds
    // nothing to change.
    d.doc.UndoBufferSaveTo(d.b, qzuReplaceParText);
    d.body->Clear(false);
    d.doc.Undo();  // finds no second paragraph: no effect
    EXPECT_EQ(d.Text(d.body), "");
}

TEST(DocUndo, ClearingTheDocumentClearsUndo) {
    UndoDoc d;
    d.Type(d.a, 0, u"x");
    d.doc.Clear(true, true);
    EXPECT_FALSE(d.doc.CanUndo());
}

}  // namespace
}  // namespace lumvex
