// TQzRTFDataCursor: deleting the selection or a range (with undo records) and loading the writing attributes.
#include <algorithm>

#include "document/attr_apply.h"
#include "document/cursor.h"
#include "document/document.h"
#include "document/paragraph.h"

namespace lumvex {

namespace {

// Tables and table rows count as structure rather than text, so the deletion code steps through
// them instead of deleting their characters.
bool IsStructural(const TParagraph* p) {
    return p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow;
}

// Follows first children down through tables and rows to the first paragraph that holds text;
// nullptr stays nullptr, and a structural paragraph without children is returned as it is.
TParagraph* FirstTextIn(TParagraph* p) {
    while (p && IsStructural(p) && p->ChildPar()) p = p->ChildPar();
    return p;
}

void FreeChildren(TParagraph& p) {
    // Reads the first child again on every pass, because unlinking removes it from the list; the
    // loop ends when p has no children left.
    while (TParagraph* c = p.ChildPar()) {
        c->UnlinkParagraph();
        TParagraph::FreeTree(c, &p);
    }
}

// Closes the undo level opened for one deletion, also after an exception.
struct UndoLevel {
    TQzRTFDataCollection* doc;
    bool open;
    // Opens an undo level only when asked; the destructor closes only a level this object opened,
    // so StartUndolevel and EndUndolevel calls stay paired on every return path.
    UndoLevel(TQzRTFDataCollection* d, bool on) : doc(d), open(on) {
        if (open) doc->StartUndolevel();
    }
    ~UndoLevel() {
        if (open) doc->EndUndolevel();
    }
    UndoLevel(const UndoLevel&) = delete;
    UndoLevel& operator=(const UndoLevel&) = delete;
};

}  // namespace

bool TQzRTFDataCursor::DeleteInParagraph(TParagraph* p, int s, int e, bool withUndo) {
    // Clamps both ends into the paragraph, e.g. with 10 characters s=-2, e=15 become 0 and 10; an
    // empty or reversed range returns false and records no undo.
    s = std::clamp(s, 0, p->CharCount());
    e = std::clamp(e, s, p->CharCount());
    if (s >= e) return false;
    if (withUndo) FOwner->UndoSaveTextDelete(p, s, e - s, qzutDeleteText);
    // Read before DeleteChars, while index s still holds the first deleted character.
    FirstCharAttrInClearedSelection = p->CharAttrWord(s) & QzCF_IndexMask;
    // Keeps the insertion point on the same text: with s=3, e=7 a cursor at 9 moves to 5, one at 5
    // moves to 3, and one at 3 or before stays.
    if (active_paragraph == p) {
        if (active_posinpar > e) active_posinpar -= e - s;
        else if (active_posinpar > s) active_posinpar = s;
    }
    p->DeleteChars(s, e - s);
    return true;
}

bool TQzRTFDataCursor::JoinParagraphs(TParagraph* ps, TParagraph* pe, int e, bool withUndo) {
    TQzRTFDataCollection* doc = FOwner;
    // Joining is skipped when the start paragraph's inherited paragraph flags have bit 0x10 set,
    // or when the document forbids combining paragraphs of different styles and the two style ids
    // differ.
    const bool join = !(ps->AGetDefInherited(QzAT_ParFlags, 0) & 0x10) &&
                      !(doc->HasOption(qzfDontCombineDifferentStylePars) && ps->StyleId() != pe->StyleId());
    if (!join) {
        if (withUndo) doc->UndoBufferSaveTo(pe, qzuReplaceParText, false, 0, qzutDeleteText);
        // Only the first e characters of pe go; pe stays a separate paragraph and false tells the
        // caller nothing was joined. A cursor in pe shifts back by e, e.g. e=4 moves 6 to 2 and 3
        // to 0.
        if (active_paragraph == pe) active_posinpar = std::max(active_posinpar - e, 0);
        pe->DeleteChars(0, e);
        return false;
    }
    // The end paragraph goes (undo puts it back whole); its remaining text joins the start.
    if (withUndo) doc->UndoBufferSaveTo(pe, qzuInsertPar, false, 0, qzutDeleteText);
    if (active_paragraph == pe) active_posinpar = std::max(active_posinpar - e, 0);
    pe->DeleteChars(0, e);
    ps->JoinFrom(*pe);
    // Children of pe are detached, their parent pointers cleared and appended to ps before pe is
    // freed, so FreeTree does not take them along.
    if (TParagraph* kids = pe->ChildPar()) {  // text below the end paragraph stays
        pe->FChildPar = nullptr;
        for (TParagraph* k = kids; k; k = k->FNextPar) k->FParentPar = nullptr;
        ps->AppendChildren(kids);
    }
    pe->UnlinkParagraph();
    TParagraph::FreeTree(pe, ps);
    return true;
}

bool TQzRTFDataCursor::DeleteRange(TParagraph* ps, int s, TParagraph* pe, int e, bool withUndo) {
    if (ps == pe) return DeleteInParagraph(ps, s, e, withUndo);
    TQzRTFDataCollection* doc = FOwner;
    // Deleting up to the start of a table that directly follows: only the start's tail goes.
    if (pe->Cell() && e == 0 && ps->NextPar() && IsStructural(ps->NextPar()) && FirstTextIn(ps->NextPar()) == pe)
        return DeleteInParagraph(ps, s, ps->CharCount(), withUndo);
    // Decided before anything changes, because ComparePos needs the paragraphs still in place.
    const bool cursorInRange = active_paragraph && ComparePos(ps, s, active_paragraph, active_posinpar) <= 0 &&
                               ComparePos(active_paragraph, active_posinpar, pe, e) <= 0;
    if (ps->ParentPar() == pe->ParentPar() && !IsStructural(ps) && !IsStructural(pe)) {
        // Siblings: the start keeps its head, the paragraphs between go, the end's tail joins.
        if (withUndo) doc->UndoBufferSaveTo(ps, ps->ChildPar() ? qzuReplaceParTotal : qzuReplaceParText, false, 0, qzutDeleteText);
        // When s is at the end of ps, no character of ps is deleted, so the attribute comes from
        // the first character of pe.
        FirstCharAttrInClearedSelection = (s < ps->CharCount() ? ps->CharAttrWord(s) : pe->CharAttrWord(0)) & QzCF_IndexMask;
        // At s == 0 all text of ps goes, so ps takes over attributes of pe through ACopy before
        // being emptied.
        if (s == 0) ps->ACopy(*pe, 1, 94);
        ps->DeleteChars(s, ps->CharCount() - s);
        // Children of ps lie after its text and so inside the range.
        FreeChildren(*ps);
        for (TParagraph* m = ps->NextPar(); m && m != pe;) {
            // Saved before m is unlinked and freed, since m's links are gone afterwards.
            TParagraph* next = m->NextPar();
            if (withUndo) doc->UndoBufferSaveTo(m, qzuInsertPar, false, 0, qzutDeleteText);
            m->UnlinkParagraph();
            TParagraph::FreeTree(m, ps);
            m = next;
        }
        // The result is not needed: if pe is not joined it survives as its own paragraph with its
        // remaining tail.
        JoinParagraphs(ps, pe, e, withUndo);
        if (cursorInRange) SetPosition(ps, s);
        return true;
    }
    // Across structures (into or out of tables): one whole-block record, then tables and
    // paragraphs wholly inside the range go and partly covered cells lose their text.
    if (withUndo) doc->UndoBufferSaveTo(ps, qzuReplaceCompleteText, false, 0, qzutDeleteText);
    // Clamps the index to a real character, e.g. an empty ps gives max(-1,0)=0 and s equal to the
    // count gives the last character.
    FirstCharAttrInClearedSelection = ps->CharAttrWord(std::min(s, std::max(ps->CharCount() - 1, 0))) & QzCF_IndexMask;
    for (TParagraph* p = ps->GetNext(); p && p != pe;) {
        // p encloses the end (e.g. the table or row holding pe): its structure stays, any own text
        // is cleared, and GetNext steps into it.
        if (p->Contains(pe)) {
            if (!IsStructural(p)) p->DeleteChars(0, p->CharCount());
            p = p->GetNext();
            continue;
        }
        // Taken before p can be freed, and it skips p's subtree, which is handled as a whole
        // below.
        TParagraph* next = p->NextAfterSubtree();
        // Cells are emptied but kept, so the table keeps its grid.
        if (p->IsTableCell()) {
            p->DeleteChars(0, p->CharCount());
            FreeChildren(*p);
        } else if (p->ParagraphType() == qzIsTableRow && p->ParentPar() &&
                   (p->ParentPar()->Contains(ps) || p->ParentPar()->Contains(pe))) {
            for (TParagraph* c = p->ChildPar(); c; c = c->NextPar()) {
                c->DeleteChars(0, c->CharCount());
                FreeChildren(*c);
            }
        } else {
            // Anything else lies wholly inside the range and is freed with its subtree.
            p->UnlinkParagraph();
            TParagraph::FreeTree(p, ps);
        }
        p = next;
    }
    ps->DeleteChars(s, ps->CharCount() - s);
    if (active_paragraph == pe) active_posinpar = std::max(active_posinpar - e, 0);
    pe->DeleteChars(0, e);
    // After trimming, the ends may be adjacent text siblings; they are joined with e=0 because pe
    // was already trimmed, and without undo because the whole-block record covers it.
    if (ps->ParentPar() == pe->ParentPar() && ps->NextPar() == pe && !IsStructural(ps) && !IsStructural(pe))
        JoinParagraphs(ps, pe, 0, false);
    if (cursorInRange) SetPosition(ps, std::min(s, ps->CharCount()));
    return true;
}

bool TQzRTFDataCursor::EmptyBlock(TQzRTFDataBlock* block, bool withUndo) {
    TQzRTFDataCollection* doc = FOwner;
    TParagraph* oldFirst = block->FirstPar();
    // The style id comes from the cursor's paragraph when there is one, taken before the block is
    // cleared.
    const int oldStyle = active_paragraph ? active_paragraph->StyleId() : oldFirst->StyleId();
    std::unique_ptr<TQzTextStyle> keep = oldFirst->CreateStyleCopy();
    const TQzPagePropertyKind kind = block->Kind();
    const bool keepAll = (FOptions & qzClearSelectionDontRemoveParAttr) || kind == qzIsHeader || kind == qzIsFooter ||
                         kind == qzIsFootnote || kind == qzIsOwnerSelected;
    // The selection is dropped first, so no ends point into paragraphs the clear frees.
    HideSelection();
    if (FCursorRTFData != block) SetRTFData(block);
    TParagraph* fresh = nullptr;
    if (withUndo && !(FOptions & qzNeverMoveTextToUndoButCopy)) {
        doc->UndoBufferSaveTo(nullptr, qzuReplaceCompleteTextDontCopy, false, 0, qzutDeleteSelection);
        if (block->FirstParOrNull()) {  // recording was off: nothing moved
            fresh = block->Clear(false);
        } else {
            // Text moved into the undo buffer: the block's first paragraph takes attributes from
            // the saved copy of the old one through ACopy.
            fresh = block->FirstPar();
            fresh->ACopy(*keep, 1, 59);
        }
    } else {
        if (withUndo) doc->UndoBufferSaveTo(nullptr, qzuReplaceCompleteText, false, 0, qzutDeleteSelection);
        fresh = block->Clear(false);
    }
    // For header, footer, footnote and owner-selected blocks, or with the option set, the new
    // paragraph gets all properties of the old first paragraph; the style id is set afterwards in
    // every case.
    if (keepAll) fresh->Assign(*keep);
    fresh->SetStyle(oldStyle, false, false);
    for (int i = 1; i <= FTextMarkerPos; ++i) {  // markers of the text that went
        auto& m = FTextMarkers[static_cast<size_t>(i - 1)];
        // Markers still naming this block whose paragraph is gone or no longer in it are moved to
        // the start of the new paragraph, which is flagged as carrying a dropped marker.
        if (m.RTFDataBlock == block && (!m.ThePar || m.ThePar->RTFDataBlock() != block)) {
            m.ThePar = fresh;
            m.posinpar = 0;
            fresh->IncludeProp(paprHasDroppedMarker);
        }
    }
    SetPosition(fresh, 0);
    return true;
}

bool TQzRTFDataCursor::ClearTextInbetween(TParagraph* par_s, int pos_s, TParagraph* par_e, int pos_e, bool withUndo,
                                          bool overrideProtection) {
    // Both ends must be in the same block; otherwise nothing happens and false is returned.
    if (!par_s || !par_e || !par_s->RTFDataBlock() || par_s->RTFDataBlock() != par_e->RTFDataBlock()) return false;
    if (ComparePos(par_s, pos_s, par_e, pos_e) > 0) {
        std::swap(par_s, par_e);
        std::swap(pos_s, pos_e);
    }
    pos_s = std::clamp(pos_s, 0, par_s->CharCount());
    pos_e = std::clamp(pos_e, 0, par_e->CharCount());
    // Equal positions in one paragraph delete nothing; equal positions in different paragraphs
    // still go on and may join them.
    if (par_s == par_e && pos_s >= pos_e) return false;
    if (!overrideProtection && (FProtection & ppProtectSelectedTextToo)) {
        bool prot = false;
        CallForRange(par_s, pos_s, par_e, pos_e, [&](TParagraph& p, int from, int to) {
            if (prot) return;
            // An empty paragraph in the range is checked at position 0, so a protected empty
            // paragraph also stops the deletion.
            if (p.CharCount() == 0) prot = IsProtected(p, 0);
            for (int i = from; i < to && !prot; ++i) prot = IsProtected(p, i);
        });
        if (prot) {
            // Nothing was deleted, and the answer says so.
            SectionIsProtected = true;
            return false;
        }
    }
    // Undo is written only when the document records it, whatever the caller asked.
    withUndo = withUndo && FOwner->UndoRecording();
    UndoLevel level(FOwner, withUndo);
    TQzRTFDataBlock* block = par_s->RTFDataBlock();
    TParagraph* last = block->LastInnerPar();
    bool deleted;
    // The range spans the whole block (first text paragraph at 0 to the end of the last inner
    // paragraph without children): the block is emptied as a whole. A range inside one paragraph
    // always goes through DeleteRange.
    if (par_s != par_e && par_s == FirstTextIn(block->FirstPar()) && pos_s == 0 && par_e == last &&
        pos_e == last->CharCount() && !last->ChildPar())
        deleted = EmptyBlock(block, withUndo);
    else
        deleted = DeleteRange(par_s, pos_s, par_e, pos_e, withUndo);
    if (deleted) FOwner->BroadcastToEngines(qzmsgCursorMoved, active_paragraph);
    return deleted;
}

bool TQzRTFDataCursor::ClearSelection(bool ifTableEmpty, bool overrideProtection, bool updateCPPosition) {
    (void)ifTableEmpty;
    if (!FCursorRTFData) return false;
    FLastSelectMode = qzSelectUnknown;
    FClearedParList.clear();
    SectionIsProtected = false;
    FirstCharAttrInClearedSelection = -1;
    // Without a selection the engines still hear that the selection is cleared, and false is
    // returned.
    if (!IsSelected()) {
        FOwner->BroadcastToEngines(qzmsgSelectionCleared);
        return false;
    }
    const bool withUndo = FOwner->UndoRecording();
    bool deleted = false;
    FSelectText = false;
    if (parblock_count > 0) {
        std::vector<TParagraph*> cells = GetSelectedCells();
        if (!overrideProtection && (FProtection & ppProtectSelectedTextToo)) {
            // Each selected cell's subtree is walked with GetNext while the cell contains the
            // paragraph; one protected character anywhere cancels the whole deletion.
            for (TParagraph* c : cells)
                for (TParagraph* p = c; p && c->Contains(p); p = p->GetNext()) {
                    bool prot = false;
                    for (int i = 0; i < p->CharCount() && !prot; ++i) prot = IsProtected(*p, i);
                    if (prot) {
                        SectionIsProtected = true;
                        return false;
                    }
                }
        }
        UndoLevel level(FOwner, withUndo);
        TParagraph* table = cells.empty() ? nullptr : cells.front()->ParentTable();
        std::vector<TParagraph*> fullRows, clear;
        int rows = 0;
        // A row is full when it has cells and each carries the selected flag, e.g. in a 3-row
        // table with rows 1 and 2 fully selected, those rows go and the selected cells of row 3
        // are only emptied.
        for (TParagraph* row = table ? table->ChildPar() : nullptr; row; row = row->NextPar()) {
            ++rows;
            bool all = row->ChildPar() != nullptr;
            for (TParagraph* c = row->ChildPar(); c; c = c->NextPar()) all = all && c->HasProp(paprCellIsSelected);
            if (all) fullRows.push_back(row);
        }
        for (TParagraph* c : cells)
            if (std::find(fullRows.begin(), fullRows.end(), c->ParentPar()) == fullRows.end()) clear.push_back(c);
        // Called only after full rows are found, because that test reads the cells' selection
        // flags.
        HideSelection();
        for (TParagraph* c : clear) {
            if (withUndo) FOwner->UndoBufferSaveTo(c, c->ChildPar() ? qzuReplaceParTotal : qzuReplaceParText, false, 0, qzutDeleteSelection);
            c->DeleteChars(0, c->CharCount());
            FreeChildren(*c);
            FClearedParList.push_back(c);
            deleted = true;
        }
        TParagraph* target = nullptr;
        // Every row is full: the whole table goes, and the cursor moves to the end of the text
        // paragraph before it, or else to the start of the first text after it.
        if (table && !fullRows.empty() && static_cast<int>(fullRows.size()) == rows) {
            TParagraph* before = table->prev();
            while (before && IsStructural(before)) before = before->prev();
            if (withUndo) FOwner->UndoBufferSaveTo(table, qzuInsertPar, false, 0, qzutDeleteSelection);
            TParagraph* after = table->NextAfterSubtree();
            table->DeleteParagraph();
            target = before ? before : FirstTextIn(after);
            if (target) SetPosition(target, before ? target->CharCount() : 0);
            deleted = true;
        } else {
            // Rows are deleted last to first.
            for (auto it = fullRows.rbegin(); it != fullRows.rend(); ++it) {
                if (withUndo) FOwner->UndoBufferSaveTo(*it, qzuInsertPar, false, 0, qzutDeleteSelection);
                (*it)->DeleteParagraph();
                deleted = true;
            }
            if (!FClearedParList.empty()) SetPosition(FClearedParList.front(), 0);
            else if (table) SetPosition(FirstTextIn(table), 0);
        }
        parblock_count = 0;
    } else {
        int spos = 0, epos = 0;
        // Both ends are read before HideSelection forgets them.
        TParagraph* sp = GetBlockStart(spos);
        TParagraph* ep = GetBlockEnd(epos);
        HideSelection();
        if (sp && ep) {
            deleted = ClearTextInbetween(sp, spos, ep, epos, withUndo, overrideProtection);
            // The cursor is clamped to the start of the deleted range only if sp is still in the
            // document and in the cursor's block.
            if (deleted && updateCPPosition && sp->RTFDataBlock() == FCursorRTFData && FOwner->VerifyPar(sp) &&
                active_paragraph == sp)
                active_posinpar = std::min(spos, sp->CharCount());
        }
    }
    if (deleted) {
        FOwner->BroadcastToEngines(qzmsgReformat);
        FOwner->BroadcastToEngines(qzmsgRepaint);
    }
    FOwner->BroadcastToEngines(qzmsgSelectionCleared);
    return deleted;
}

// ---------------------------------------------------------------- writing attributes

void TQzRTFDataCursor::GetCharAttr(TThreeState lock) {
    // tsFALSE only releases the lock and loads nothing.
    if (lock == tsFALSE) {
        FGetCharAttrLock = false;
        return;
    }
    if (FGetCharAttrLock || _UseStoredAttr || !active_paragraph) return;
    TParagraph* p = active_paragraph;
    int pos = active_posinpar;
    // A forward selection with the cursor at its end: the attribute comes from the first selected
    // character, since pos+1 makes the index below equal the selection start.
    if (IsSelected() && !block_reverse && block_e_par == p && block_e_posinpar == pos && block_s_par) {
        p = block_s_par;
        pos = block_s_posinpar + 1;  // the first selected character
    }
    // Same position as the locked one: nothing is loaded again unless tsTRUE forces it.
    if (p == FLockedGetCharAttrPar && pos == FLockedGetCharAttrPos && lock != tsTRUE) return;
    std::uint32_t w = 0;
    if (p->CharCount() == 0) {
        w = p->FLoadedCharAttr;
    } else {
        // The character before the position, or the first one at the start.
        int i = std::clamp(pos - 1, 0, p->CharCount() - 1);
        // An object character gives no useful attribute: a closing object right after another
        // object steps back to it, otherwise the next non-object character is taken, otherwise the
        // previous one.
        if (p->IsCharObject(i)) {
            const TQzTextObj* o = p->GetObjectRef(i);
            const bool closingAfterOpening = o && o->IsClosing() && i > 0 && p->IsCharObject(i - 1);
            if (closingAfterOpening) {
                --i;
            } else if (i + 1 < p->CharCount() && !p->IsCharObject(i + 1)) {
                ++i;
            } else if (i > 0 && !p->IsCharObject(i - 1)) {
                --i;
            }
        }
        // Protected characters are skipped, forward first and backward if only protected text
        // follows, e.g. count 5, 2..4 protected, i=3: forward reaches 5, backward stops at 1.
        if ((FProtection & ppDontUseAttrOfProtected) && IsProtected(*p, i)) {
            int j = i;
            while (j < p->CharCount() && IsProtected(*p, j)) ++j;
            if (j == p->CharCount()) {
                j = i;
                while (j > 0 && IsProtected(*p, j)) --j;
            }
            i = j;
        }
        w = p->CharAttrWord(std::clamp(i, 0, p->CharCount() - 1));
    }
    // Only the attribute index bits of the word reach the default attribute.
    if (TQzOwnedCharAttrInterface* def = FOwner->DefaultAttr()) def->SetCharAttr(w & QzCF_IndexMask);
    if (FSelectedText) FSelectedText->MarkStale();
    if (lock == tsTRUE) {
        FGetCharAttrLock = true;
        FLockedGetCharAttrPar = p;
        FLockedGetCharAttrPos = pos;
    }
}

// Only stores the position GetCharAttr compares against; it does not set FGetCharAttrLock.
void TQzRTFDataCursor::LockGetCharAttr(bool lockAtCurrPos) {
    FLockedGetCharAttrPar = lockAtCurrPos ? active_paragraph : nullptr;
    FLockedGetCharAttrPos = lockAtCurrPos ? active_posinpar : 0;
}

}  // namespace lumvex
