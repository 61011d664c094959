// Random edits through the cursor with undo recording: typing, deleting, splitting, joining,
// attribute, style and table changes. Shared by the document and corpus tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document/attr_apply.h"
#include "document/document.h"
#include "document/dump.h"

namespace lumvex::testutil {

// Keeps the document, the body block it edits, a generator seeded once so that one seed always
// gives the same edit sequence, and the IDs of two paragraph styles it adds itself; Step is the
// only public entry.
class RandomEditor {
public:
    // The cursor is bound to the body before any edit runs, and both styles get SpaceBefore 120 so
    // that applying one visibly changes paragraph attributes; their IDs feed Style().
    RandomEditor(TQzRTFDataCollection& doc, unsigned seed) : FDoc(doc), FRng(seed) {
        FBlock = doc.Body();
        doc.Cursor().SetRTFData(FBlock);
        for (const char16_t* n : {u"EditA", u"EditB"}) {
            TQzTextStyle* s = doc.RTFProps()->ParStyles().AddStyle(n);
            s->ASet(QzAT_SpaceBefore, 120);
            FStyles.push_back(doc.RTFProps()->ParStyles().GetID(n));
        }
    }

    // One edit as one undo step; answers a short name of what it did.
    std::string Step() {
        TQzRTFDataCursor& cur = FDoc.Cursor();
        // The three undo calls bracket the edit: records made between StartUndolevel and
        // EndUndolevel belong to this step, and NewUndolevel opens a fresh level so the next
        // Step's records do not join them.
        cur.HideSelection();
        FDoc.StartUndolevel();
        std::string what;
        // Out of ten values, 0 and 1 both type (a 20% share), 2 to 8 pick one edit each, and 9
        // falls to the default backspace.
        switch (Rand(10)) {
            case 0: case 1: what = Type(); break;
            case 2: what = DeleteRange(); break;
            case 3: what = Split(); break;
            case 4: what = Join(); break;
            case 5: what = CharAttr(); break;
            case 6: what = ParAttr(); break;
            case 7: what = Style(); break;
            case 8: what = Table(); break;
            default: what = Backspace(); break;
        }
        FDoc.EndUndolevel();
        FDoc.NewUndolevel();
        return what;
    }

private:
    // Guards n <= 0 so an empty range answers 0 instead of dividing by zero; Rand(1) is always 0.
    int Rand(int n) { return n <= 0 ? 0 : static_cast<int>(FRng() % static_cast<unsigned>(n)); }

    // Walks the body's paragraph chain and leaves out table and row containers and column-merged
    // paragraphs, so the text edits only land where characters can be typed.
    std::vector<TParagraph*> TextPars() {
        std::vector<TParagraph*> v;
        for (TParagraph* p = FBlock->FirstPar(); p; p = p->GetNext())
            if (p->ParagraphType() != qzIsTable && p->ParagraphType() != qzIsTableRow && !p->HasProp(paprColMerge))
                v.push_back(p);
        return v;
    }
    TParagraph* AnyPar() {
        auto v = TextPars();
        return v.empty() ? nullptr : v[static_cast<size_t>(Rand(static_cast<int>(v.size())))];
    }
    // The position runs from 0 to CharCount inclusive, so the cursor may sit after the last
    // character; false when there is no paragraph or MoveTo refuses the place.
    bool Place(TParagraph*& p, int& pos) {
        p = AnyPar();
        if (!p) return false;
        pos = Rand(p->CharCount() + 1);
        return FDoc.Cursor().MoveTo(p, pos);
    }

    std::string Type() {
        TParagraph* p;
        int pos;
        if (!Place(p, pos)) return "none";
        static const char16_t* words[] = {u"a", u"xy", u" word", u"ÄÖ", u"long typed text "};
        std::u16string w = words[Rand(5)];
        // Typing one character at a time, as the keyboard does.
        for (char16_t c : w) {
            // The position is read again for each character because the previous one moved the
            // cursor. The new character takes the attribute of the one before it (of the first
            // when at 0), or the loaded attribute of an empty paragraph, masked to its index bits.
            const int at = FDoc.Cursor().active_posinpar;
            TParagraph* ap = FDoc.Cursor().active_paragraph;
            const std::uint32_t attr = ap->CharCount() ? ap->CharAttrWord(std::max(at - 1, 0)) : ap->FLoadedCharAttr;
            ap->Insert(at, std::u16string_view(&c, 1), attr & QzCF_IndexMask);
            FDoc.UndoSaveTextInput(ap, at, 1);
            FDoc.Cursor().MoveTo(ap, at + 1);
        }
        return "type";
    }

    std::string Backspace() {
        TParagraph* p;
        int pos;
        // A cursor at 0 answers none, so backspace never joins paragraphs here. n stays within
        // pos: with pos 2, Rand(2) gives 1 or 2 deletions.
        if (!Place(p, pos) || pos == 0) return "none";
        const int n = 1 + Rand(std::min(pos, 3));
        for (int i = 0; i < n; ++i) {
            TQzRTFDataCursor& c = FDoc.Cursor();
            const int at = c.active_posinpar;
            if (at == 0) break;
            c.ClearTextInbetween(c.active_paragraph, at - 1, c.active_paragraph, at, true);
        }
        return "backspace";
    }

    std::string DeleteRange() {
        auto v = TextPars();
        if (v.size() < 1) return "none";
        const size_t a = static_cast<size_t>(Rand(static_cast<int>(v.size())));
        // The range spans at most three paragraphs, clamped to the last one; start and end offsets
        // are drawn independently.
        const size_t b = std::min(v.size() - 1, a + static_cast<size_t>(Rand(3)));
        TQzRTFDataCursor& c = FDoc.Cursor();
        const int sp = Rand(v[a]->CharCount() + 1), ep = Rand(v[b]->CharCount() + 1);
        c.MoveTo(v[a], sp);
        c.SelectFromHere(v[a], sp);
        c.SelectToHere(v[b], ep);
        c.FSelectText = false;
        c.ClearSelection();
        return "delete";
    }

    std::string Split() {
        TParagraph* p;
        int pos;
        if (!Place(p, pos)) return "none";
        // The paragraph's text is recorded before SplitAt changes it, and the new paragraph only
        // after it exists, as one to delete.
        FDoc.UndoBufferSaveTo(p, qzuReplaceParText, false, 0, qzutInput);
        TParagraph* n = p->SplitAt(pos);
        FDoc.UndoBufferSaveTo(n, qzuDeletePar, false, 0, qzutInput);
        FDoc.Cursor().MoveTo(n, 0);
        return "split";
    }

    std::string Join() {
        TParagraph* p = AnyPar();
        if (!p) return "none";
        TParagraph* n = p->NextPar();
        // Joining into a table, row or cell is refused; otherwise clearing from p's end to n's
        // start merges n into p.
        if (!n || n->ParagraphType() == qzIsTable || n->ParagraphType() == qzIsTableRow || n->IsTableCell())
            return "none";
        FDoc.Cursor().ClearTextInbetween(p, p->CharCount(), n, 0, true);
        return "join";
    }

    // Callers check that TextPars is not empty first: with an empty list Rand(0) gives 0 and v[0]
    // would not exist.
    void SelectSome() {
        auto v = TextPars();
        const size_t a = static_cast<size_t>(Rand(static_cast<int>(v.size())));
        const size_t b = std::min(v.size() - 1, a + static_cast<size_t>(Rand(4)));
        TQzRTFDataCursor& c = FDoc.Cursor();
        c.MoveTo(v[a], Rand(v[a]->CharCount() + 1));
        c.SelectFromHere(c.active_paragraph, c.active_posinpar);
        c.SelectToHere(v[b], Rand(v[b]->CharCount() + 1));
        c.FSelectText = false;
    }

    std::string CharAttr() {
        if (TextPars().empty()) return "none";
        SelectSome();
        auto& s = FDoc.Cursor().SelectedTextAttr();
        switch (Rand(4)) {
            case 0: s.ToggleCharstyle(QzSTY(afsBold)); break;
            // Font sizes run 800 to 2600 in steps of 200; AInc raises the size by 200 with 400 as
            // its other bound.
            case 1: s.SetIntValue(QzAT_CharFontSize, 800 + 200 * Rand(10)); break;
            case 2: s.AInc(QzAT_CharFontSize, 200, 400); break;
            default: s.SetColor(Rand(2) ? 0x0000FF : 0x00FF00); break;
        }
        return "char-attr";
    }

    std::string ParAttr() {
        if (TextPars().empty()) return "none";
        SelectSome();
        auto& s = FDoc.Cursor().SelectedTextAttr();
        switch (Rand(3)) {
            case 0: s.IncIndent(); break;
            case 1: s.ASet(QzAT_Alignment, Rand(4)); break;
            // Tab stops land at 360, 720, up to 1800.
            default: s.TabstopAdd(360 * (1 + Rand(5)), tkLeft, tkNoFill, 0); break;
        }
        return "par-attr";
    }

    std::string Style() {
        if (TextPars().empty()) return "none";
        SelectSome();
        FDoc.Cursor().SelectedTextAttr().SetStyle(FStyles[static_cast<size_t>(Rand(2))], false, false);
        return "style";
    }

    std::string Table() {
        TQzRTFDataCursor& c = FDoc.Cursor();
        // Clear or delete cells of an existing table, or insert a new table.
        for (TParagraph* p = FBlock->FirstPar(); p; p = p->GetNext())
            if (p->IsTableCell() && Rand(3) == 0) {
                c.MoveTo(p, 0);
                if (Rand(2)) c.SelectThisCell(false);
                else c.SelectThisRow(false);
                c.ClearSelection();
                return "table-cells";
            }
        TParagraph* after = AnyPar();
        // No table is inserted after a paragraph inside a cell.
        if (!after || after->Cell()) return "none";
        TParagraph* t = TParagraph::CreateTable(after);
        // One to three rows and columns, each cell 1200 wide and holding the text "cell".
        const int rows = 1 + Rand(3), cols = 1 + Rand(3);
        for (int r = 0; r < rows; ++r) {
            TParagraph* row = t->AppendNewRow(true);
            for (int k = 0; k < cols; ++k) {
                TParagraph* cell = row->AppendNewCell(true);
                cell->ASet(QzAT_COLWIDTH, 1200);
                cell->Insert(0, u"cell", 0u);
            }
        }
        FDoc.UndoBufferSaveTo(t, qzuDeletePar, false, 0, qzutChangeTable);
        // A new table at the end of the block needs a paragraph behind it (recorded after
        // the table, so that undo removes it first).
        if (!t->NextPar()) {
            TParagraph* tail = new TParagraph(FBlock);
            t->SetNextPar(tail);
            FDoc.UndoBufferSaveTo(tail, qzuDeletePar, false, 0, qzutChangeTable);
        }
        return "table-insert";
    }

    TQzRTFDataCollection& FDoc;
    TQzRTFDataBlock* FBlock;
    std::mt19937 FRng;
    std::vector<int> FStyles;
};

// Runs `steps` random edits, then undoes and redoes all of them; the dumps before and after
// must agree. Answers a failure description, empty when all went well.
inline std::string UndoRedoRoundTrip(TQzRTFDataCollection& doc, unsigned seed, int steps) {
    RandomEditor ed(doc, seed);
    // Clearing the undo history first makes the start dump the state that undoing everything must
    // reach.
    doc.UndoClear();
    const std::string start = DumpDocument(doc);
    std::string log;
    int idle = 0;
    for (int i = 0; i < steps; ++i) {
        const std::string what = ed.Step();
        idle += what == "none";
        log += what + " ";
    }
    const std::string edited = DumpDocument(doc);
    // Also fails when more than half the steps did nothing, e.g. 11 idle steps out of 20, so a run
    // proves little unless most edits took effect.
    if (edited == start || idle > steps / 2) return "the edits did not change the document: " + log;
    if (std::getenv("LUMVEX_EDIT_LOG")) std::fprintf(stderr, "%s\n", log.c_str());
    int guard = 0;
    // The guard stops after 99999 undos should CanUndo never turn false; the cursor check runs
    // after every single undo, not only at the end.
    while (doc.CanUndo() && ++guard < 100000) {
        doc.Undo();
        // Undo leaves the cursor in a text paragraph of the document.
        const TParagraph* cp = doc.Cursor().active_paragraph;
        if (!cp || !doc.VerifyPar(cp) || cp->ParagraphType() == qzIsTable || cp->ParagraphType() == qzIsTableRow)
            return "undo left the cursor outside the text (seed " + std::to_string(seed) + ", " +
                   (!cp ? "none" : !doc.VerifyPar(cp) ? "not in the document" : "structure") + "): " + log;
    }
    const std::string undone = DumpDocument(doc);
    if (undone != start) return "undo differs (seed " + std::to_string(seed) + "): " + log + "\n--- start\n" + start + "\n--- undone\n" + undone;
    guard = 0;
    while (doc.CanRedo() && ++guard < 100000) doc.Redo();
    const std::string redone = DumpDocument(doc);
    if (redone != edited) return "redo differs (seed " + std::to_string(seed) + "): " + log + "\n--- edited\n" + edited + "\n--- redone\n" + redone;
    // An empty answer means the round trip held.
    return {};
}

}  // namespace lumvex::testutil
