// The document's undo: recording (UndoBufferSaveTo), applying document records, levels and locks.
#include "document/doc_undo.h"

#include <algorithm>
#include <climits>

#include "base/unicode.h"
#include "document/attr_apply.h"
#include "document/document.h"
#include "document/paragraph.h"

namespace lumvex {

namespace {

// Records document edits as undo records, keeps them on a per-document or shared undo stack, and
// applies them back for undo and redo. UndoBufferSaveTo and the text helpers check the locks, then
// store paragraph copies, attribute words, cursor positions or whole-text copies as
// TQzToolsUndoObject records; CanCombine merges consecutive typing into one record. Apply finds
// its block by ID and its paragraph by level numbers. When _ActivateRedo is set, Apply first
// records the inverse change and then restores. The flags in TQzDocUndoState (FInUNDO, FInRedo,
// FInSaveForRedo, the locks and the level count) steer which list each new record joins.
constexpr TParProp kNoCopyFlags = PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected) | PaprBit(paprHasDroppedMarker);
constexpr int kMsgUndoChanged = 1034;

// Next paragraph of root's subtree in pre-order (nullptr after the last).
const TParagraph* NextIn(const TParagraph* p, const TParagraph* root) {
    // Pre-order walk: go to the first child if there is one, else climb until an ancestor below
    // root has a next sibling. With root R holding A (child A1) and B, the order is R, A, A1, B,
    // nullptr. Root's own siblings are never reached.
    if (p->ChildPar()) return p->ChildPar();
    for (; p && p != root; p = p->ParentPar())
        if (p->NextPar()) return p->NextPar();
    return nullptr;
}

// Copies the paragraph (and its subtree) outside any block, keeping what the model shows:
// text, words, objects, properties, style, names, numbers and flags.
TParagraph* CopyForUndo(const TParagraph& s, bool children) {
    // The copy belongs to no block. The loop walks the original and the copy side by side in
    // pre-order, so it relies on the copy having the same shape. It sets name, number, group and
    // inherited flags on every node, or only on the root when children is false.
    TParagraph* c = s.CreateCopy(nullptr, children, true);
    const TParagraph* a = &s;
    TParagraph* b = c;
    while (a && b) {
        b->StoreName(a->GetName());
        b->Number = a->Number;
        b->NumGroup = a->NumGroup;
        b->InheritedFlags = a->InheritedFlags;
        if (!children) break;
        a = NextIn(a, &s);
        // NextIn takes and returns const pointers; the walk is over the freshly made copy, which
        // this function owns.
        b = const_cast<TParagraph*>(NextIn(b, c));
    }
    return c;
}

// The paragraph takes the copy's content; its identity, place and children stay.
void RestoreFrom(TParagraph& p, const TParagraph& src, bool text) {
    // With text, the current characters are cleared and the copy's characters are inserted.
    // Without it, only what Assign carries and the fields below change.
    if (text) {
        p.ClearText(false);
        p.Insert(0, src);
    }
    p.Assign(src);
    p.FLoadedCharAttr = src.FLoadedCharAttr;
    p.SectionID = src.SectionID;
    // paprNewSection is mirrored in both directions, so restoring also removes a section start
    // that was added after the copy was taken.
    if (src.HasProp(paprNewSection)) p.IncludeProp(paprNewSection);
    else p.ExcludeProp(paprNewSection);
    // Both flags are set so the restored paragraph is set up and laid out again.
    p.IncludeProps(PaprBit(paprMustInit) | PaprBit(paprMustReformat));
}

void RestoreTotal(TParagraph& p, TParagraph& src) {
    RestoreFrom(p, src, true);
    p.SetParagraphType(src.ParagraphType());
    // The live paragraph keeps its own selection and dropped-marker bits (kNoCopyFlags). Every
    // other bit comes from the copy, and init and reformat are forced on.
    p.prop = (src.prop & ~kNoCopyFlags) | (p.prop & kNoCopyFlags) | PaprBit(paprMustInit) | PaprBit(paprMustReformat);
    p.FLevel = src.FLevel;
    p.FAClassNr = src.FAClassNr;
    p.SetState(src.State());
    p.StoreName(src.GetName());
    p.Number = src.Number;
    p.NumGroup = src.NumGroup;
    p.InheritedFlags = src.InheritedFlags;
    // The kept children replace the current ones.
    while (TParagraph* c = p.ChildPar()) {
        c->UnlinkParagraph();
        TParagraph::FreeTree(c, &p);
    }
    // The copy's children are moved, not cloned. After this the source copy has no children left.
    while (TParagraph* k = src.ChildPar()) {
        k->UnlinkParagraph();
        p.AppendChild(k);
    }
}

bool IsRowOrTable(const TParagraph* p) {
    return p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow;
}

}  // namespace

// Frees the whole sibling chain starting at p, which is how FData and FDataTree are released. A
// null pointer is ignored.
void TQzParChainDeleter::operator()(TParagraph* p) const {
    if (p) TParagraph::FreeChain(p);
}

// ---------------------------------------------------------------- the record

TQzToolsUndoObject::TQzToolsUndoObject(TQzRTFDataCollection* doc) : FDataCollection(doc) {
    // Records default to undoCustom. The text helpers and the cursor and section cases override
    // this.
    FSource = doc;
    FOperation = undoCustom;
}

bool TQzToolsUndoObject::CanCombine(TQzUndoObject& newRec) {
    auto* n = dynamic_cast<TQzToolsUndoObject*>(&newRec);
    // Only records for the same document, type, kind, block, destination and paragraph position
    // can merge. Anything else stays a separate step.
    if (!n || n->FDataCollection != FDataCollection || n->FTyp != FTyp || n->FAKind != FAKind ||
        n->FRTFDataBlockID != FRTFDataBlockID || n->FDestinationId != FDestinationId || n->FirstLevelNr != FirstLevelNr ||
        n->SecondLevelNr != SecondLevelNr || n->ChildNr != ChildNr)
        return false;
    // Typing that continues the range: with FCPPos 5 and FLen 3 (characters 5 to 7), a new insert
    // at 8 with length 1 makes FLen 4.
    if (FTyp == qzuInsertText && n->FCPPos == FCPPos + FLen) {
        FLen += n->FLen;
        return true;
    }
    if (FTyp == qzuDeleteText) {
        // Backspace deletes just before the stored range. With "cd" at 5, deleting "b" at 4 gives
        // "bcd" at 4. The words are prepended in the same order, so they stay aligned with the
        // characters.
        if (n->FCPPos + n->FLen == FCPPos) {  // backspace
            FText.insert(0, n->FText);
            FWords.insert(FWords.begin(), n->FWords.begin(), n->FWords.end());
            FCPPos = n->FCPPos;
        } else if (n->FCPPos == FCPPos) {  // delete forward
            FText += n->FText;
            FWords.insert(FWords.end(), n->FWords.begin(), n->FWords.end());
        } else {
            return false;
        }
        // The length always follows the stored text, so both deletion directions keep FLen equal
        // to FText's size.
        FLen = static_cast<int>(FText.size());
        return true;
    }
    return false;
}

std::size_t TQzToolsUndoObject::MemoryUsage() const {
    // The total counts the text, the base class's FData byte buffer and the attribute words. The
    // lambda adds every paragraph of every tree in a sibling chain, at six bytes per unit of
    // capacity plus the node size.
    std::size_t n = sizeof(*this) + FText.capacity() * sizeof(char16_t) + TQzUndoObject::FData.capacity() +
                    FWords.capacity() * sizeof(std::uint32_t);
    auto tree = [&](const TParagraph* root) {
        for (const TParagraph* t = root; t; t = t->NextPar())
            for (const TParagraph* p = t; p; p = NextIn(p, t))
                n += sizeof(TParagraph) + static_cast<std::size_t>(p->Capacity()) * 6;
    };
    tree(FData.get());
    tree(FDataTree.get());
    return n;
}

// ---------------------------------------------------------------- document state

TQzDocUndoState& TQzRTFDataCollection::UndoState() {
    // The undo state is created on first use, so every member below can call UndoState without a
    // check.
    if (!FUndo) FUndo = std::make_unique<TQzDocUndoState>();
    return *FUndo;
}

TQzUndoStack& TQzRTFDataCollection::UndoStack() {
    TQzDocUndoState& st = UndoState();
    // A shared global stack takes precedence. Otherwise a local stack is built lazily, and this
    // document's link with its callbacks is registered on it once.
    if (st.FGlobalUndoStack) return *st.FGlobalUndoStack;
    if (!st.FLocalUndoStack) st.FLocalUndoStack = std::make_unique<TQzUndoStack>();
    TQzUndoStack& s = *st.FLocalUndoStack;
    if (!s.FindLink(this)) {
        TQzUndoManagerLink& l = s.AddUndoLink(this);
        l.BeforeApply = [this](TQzUndoStack& stack, const void*) {
            TQzDocUndoState& u = UndoState();
            // BeforeApply runs before the stack applies records. It clears the reformat request so
            // that only changes made by this apply can set it.
            u.FUndoMustReformat = false;
            FCursor.HideSelection();
            // The cursor as it is now goes first into the opposite list: undone last, it puts
            // the cursor back where the change left it.
            u.FInSaveForRedo = !u.FInRedo;
            if (u._ActivateRedo && FCursor.active_paragraph && !stack.Locked(this))
                UndoBufferSaveTo(nullptr, qzuStoreCursorPos, false, 0, qzutRedo);
        };
        l.AfterApply = [this](TQzUndoStack&, const void*) {
            TQzDocUndoState& u = UndoState();
            // AfterApply restores the redo-list choice, reformats once if any record asked for it,
            // and then reports the change.
            u.FInSaveForRedo = u.FInRedo;
            if (u.FUndoMustReformat) {
                u.FUndoMustReformat = false;
                BroadcastToEngines(qzmsgReformat);
            }
            UndoChange();
        };
    }
    return s;
}

void TQzRTFDataCollection::SetGlobalUndoStack(TQzUndoStack* stack) {
    TQzDocUndoState& st = UndoState();
    if (st.FGlobalUndoStack == stack) return;
    // Leaving a global stack removes this document's records and link from it. The local stack,
    // and with it the local history, is dropped in every case.
    if (st.FGlobalUndoStack) st.FGlobalUndoStack->ClearSource(this), st.FGlobalUndoStack->DeleteUndoLink(this);
    st.FLocalUndoStack.reset();
    st.FGlobalUndoStack = stack;
    if (stack) {
        // The same callbacks as the local stack's link.
        TQzUndoStack* saved = stack;
        // The global pointer is cleared for a moment so that UndoStack builds a local stack with a
        // fully set-up link, whose callbacks are then copied onto the shared stack. Passing
        // nullptr instead leaves no stack, and the next UndoStack call builds an empty local one.
        st.FGlobalUndoStack = nullptr;
        UndoStack();  // builds a local stack with the link ...
        TQzUndoManagerLink* local = st.FLocalUndoStack->FindLink(this);
        TQzUndoManagerLink& l = saved->AddUndoLink(this);
        l.BeforeApply = local->BeforeApply;
        l.AfterApply = local->AfterApply;
        st.FLocalUndoStack.reset();  // ... and drops it again
        st.FGlobalUndoStack = saved;
    }
}

bool TQzRTFDataCollection::UndoRecording() {
    TQzDocUndoState& st = UndoState();
    // Recording is off while the lock flag is set (a disable or an open stream), while the disable
    // count is positive, or while the stack itself is locked for this document.
    return !st.FUndoLocked && st.FUndoLockCount <= 0 && !UndoStack().Locked(this);
}

void TQzRTFDataCollection::UndoChange() {
    TQzDocUndoState& st = UndoState();
    // Notifications are silenced while the lock flag is set, including during an open stream.
    // UndoStreamEnd sends the one it held back.
    if (st.FUndoLocked) return;
    if (st.OnUndoChange) st.OnUndoChange(*this, UndoStack());
    BroadcastToEngines(kMsgUndoChanged);
}

bool TQzRTFDataCollection::CanUndo() { return UndoStack().CanUndo(); }
bool TQzRTFDataCollection::CanRedo() { return UndoStack().CanRedo(); }

TQzUndoKind TQzRTFDataCollection::UndoKind() {
    TQzUndoObject* r = UndoStack().LastUndoObj();
    if (!r) return qzutNone;
    auto* d = dynamic_cast<TQzToolsUndoObject*>(r);
    // An empty stack gives qzutNone. A record not made by this file gives qzutAny.
    return d ? d->FAKind : qzutAny;
}

void TQzRTFDataCollection::UndoDisable() {
    TQzDocUndoState& st = UndoState();
    // Disable calls nest. For example, two disables and one enable leave the count at 1 and
    // recording still off.
    ++st.FUndoLockCount;
    st.FUndoLocked = true;
}

void TQzRTFDataCollection::UndoEnable() {
    TQzDocUndoState& st = UndoState();
    if (st.FUndoLockCount > 0) --st.FUndoLockCount;
    // The count never goes below zero, and an open stream keeps the lock on even when the count
    // reaches zero.
    st.FUndoLocked = st.FUndoLockCount > 0 || st.FStreamOpen;
}

void TQzRTFDataCollection::UndoLock(bool mode) {
    TQzDocUndoState& st = UndoState();
    if (mode) {
        // A complete lock also counts as a disable, and while it is held UndoClear does nothing.
        ++st.FUndoCompleteLock;
        UndoDisable();
    } else {
        if (st.FUndoCompleteLock > 0) --st.FUndoCompleteLock;
        UndoEnable();
    }
}

void TQzRTFDataCollection::UndoClear() {
    TQzDocUndoState& st = UndoState();
    if (st.FUndoCompleteLock > 0) return;
    // An open stream is closed first, so the lock flag falls back to the disable count.
    if (st.FStreamOpen) UndoStreamEnd();
    if (st.FGlobalUndoStack) {
        // On a shared stack only this document's records are removed. A local stack is cleared
        // entirely, unless it is locked.
        if (!st.FGlobalUndoStack->Locked(this)) st.FGlobalUndoStack->ClearSource(this);
    } else if (st.FLocalUndoStack && !st.FLocalUndoStack->Locked(nullptr)) {
        st.FLocalUndoStack->Clear();
    }
    st.FLastWasUNDO = false;
    st.FUndoLevel = 0;
    UndoChange();
}

void TQzRTFDataCollection::NewUndolevel() { UndoStack().NewUndoBreakTopLevel(); }

void TQzRTFDataCollection::AlwaysNewUndolevel() {
    TQzUndoStack& s = UndoStack();
    s.NewUndoBreak();
    // The destination is cleared so that the "same paragraph" checks in UndoBufferSaveTo no longer
    // match this record.
    if (auto* d = dynamic_cast<TQzToolsUndoObject*>(s.RecentAction())) d->FDestinationId = 0;
}

void TQzRTFDataCollection::StartUndolevel() {
    // No level is opened while recording is off. A later EndUndolevel then finds the count at zero
    // and only reports the stack's group state.
    if (!UndoRecording()) return;
    ++UndoState().FUndoLevel;
    UndoStack().StartUndoLevel();
}

bool TQzRTFDataCollection::EndUndolevel() {
    TQzDocUndoState& st = UndoState();
    // An unmatched end changes nothing and reports whether the stack is still inside a group.
    if (st.FUndoLevel <= 0) return UndoStack().InGroup();
    --st.FUndoLevel;
    const bool open = UndoStack().EndUndoLevel();
    // Listeners are told only when the outermost level closes, not at every nested end.
    if (st.FUndoLevel == 0) UndoChange();
    return open;
}

// ---------------------------------------------------------------- recording

void TQzRTFDataCollection::UndoBufferSaveTo(TQzTextStyle* aStyle, TQzUndoType typ, bool saveInRedoBuffer, int posinpar,
                                            TQzUndoKind kind) {
    TQzDocUndoState& st = UndoState();
    TQzUndoStack& stack = UndoStack();
    if (stack.Locked(this) || st.FUndoLockCount > 0) return;
    // True while undo or redo is applying records, when new records are inverse records rather
    // than user edits.
    const bool applying = st.FInUNDO || st.FInRedo || stack.WhileUndo() || stack.WhileRedo();
    if (!applying) {
        // A user edit right after an undo, or while redo entries exist, starts a new step. This
        // keeps it from merging into the undone group.
        if (st.FLastWasUNDO || stack.CanRedo()) stack.NewUndoBreak();
        st.FLastWasUNDO = false;
        st.FInSaveForRedo = false;
    }
    const bool toRedo = st.FInSaveForRedo || saveInRedoBuffer;
    auto* par = dynamic_cast<TParagraph*>(aStyle);
    // Apart from cursor positions and whole-text copies, a record needs a paragraph and the lock
    // flag off. Cursor records can still be saved during an open stream, because only the disable
    // count blocks them at the earlier check.
    if (typ != qzuStoreCursorPos && typ != qzuStoreCursorPosAbsoluteIndex && typ != qzuReplaceCompleteText &&
        typ != qzuReplaceCompleteTextDontCopy && (!par || st.FUndoLocked))
        return;
    if ((typ == qzuReplaceCompleteText || typ == qzuReplaceCompleteTextDontCopy) && st.FUndoLocked) return;
    // Records are made only for paragraphs whose block the document still verifies.
    if (par && (!par->RTFDataBlock() || !Verify(par->RTFDataBlock()))) return;

    // A row that is its table's only row stands for the table when it is re-inserted.
    if (typ == qzuInsertPar && par->ParagraphType() == qzIsTableRow && par->ParentPar() &&
        par->ParentPar()->ChildrenCount() == 1)
        par = par->ParentPar();

    // These types are deduplicated by paragraph identity. Table cells are left out for attribute
    // and property changes, so every change to a cell is recorded.
    const bool keepsDest = typ == qzuReplaceParText || typ == qzuUpdateBaseStyle ||
                           ((typ == qzuUpdateAttr || typ == qzuUpdatePROP) && !par->IsTableCell());
    if (keepsDest && !toRedo && !stack.UndoBreak()) {
        // Repeated changes of one paragraph keep only the first state.
        auto* last = dynamic_cast<TQzToolsUndoObject*>(stack.RecentAction());
        if (last && last->FDataCollection == this && last->FTyp == typ && last->FDestinationId == par->FIDPTR()) return;
    }

    auto rec = std::make_unique<TQzToolsUndoObject>(this);
    rec->FTyp = typ;
    rec->FAKind = kind;
    // Records without a paragraph use the cursor's block. If there is none, nothing is recorded.
    TQzRTFDataBlock* block = par ? par->RTFDataBlock() : FCursor.RTFData();
    if (!block) return;
    rec->FRTFDataBlockID = block->ID();
    if (par) {
        block->GetParagraphNr(par, rec->FirstLevelNr, rec->SecondLevelNr, rec->ChildNr);
        // FSectionID is non-zero only when the paragraph starts a section; Apply of
        // qzuStoreSectionID reads zero as "no section start".
        rec->FSectionID = par->HasProp(paprNewSection) ? par->SectionID : 0;
        rec->FStyleNr = par->StyleId();
        if (keepsDest) rec->FDestinationId = par->FIDPTR();
    }
    switch (typ) {
        case qzuStoreCursorPos: {
            TParagraph* cp = FCursor.active_paragraph;
            if (!cp || !cp->RTFDataBlock()) return;
            auto* last = dynamic_cast<TQzToolsUndoObject*>(stack.RecentAction());
            // Outside undo and redo, a cursor position is skipped when the most recent record
            // already targets the cursor's paragraph.
            if (!applying && !toRedo && last && last->FDataCollection == this && last->FDestinationId == cp->FIDPTR()) return;
            block = cp->RTFDataBlock();
            rec->FRTFDataBlockID = block->ID();
            block->GetParagraphNr(cp, rec->FirstLevelNr, rec->SecondLevelNr, rec->ChildNr);
            rec->FDestinationId = cp->FIDPTR();
            rec->FCPPos = FCursor.active_posinpar;
            rec->FOperation = undoCustomSkip;
            break;
        }
        case qzuStoreCursorPosAbsoluteIndex:
            if (!FCursor.active_paragraph || !FCursor.RTFData()) return;
            rec->FRTFDataBlockID = FCursor.RTFData()->ID();
            rec->FCPPos = FCursor.position();
            rec->FOperation = undoCustomSkip;
            break;
        case qzuReplaceParText:
            rec->FData.reset(CopyForUndo(*par, false));
            // FCPPos is -1 when the cursor is in another paragraph. Apply then keeps the cursor
            // where it is, clamped to the restored text.
            rec->FCPPos = FCursor.active_paragraph == par ? FCursor.active_posinpar : -1;
            break;
        case qzuReplaceCompleteText:
        case qzuReplaceCompleteTextDontCopy: {
            if (par) block = par->RTFDataBlock();
            rec->FRTFDataBlockID = block->ID();
            rec->FirstLevelNr = rec->SecondLevelNr = rec->ChildNr = 0;
            if (typ == qzuReplaceCompleteTextDontCopy) {
                FCursor.HideSelection();
                // The live tree is moved into the record instead of being copied. This is what
                // Apply uses to hand the current text to the redo list before swapping trees.
                rec->FDataTree.reset(block->ReleaseTree());
                // The paragraphs leave the document: nothing may point at them any more, and
                // they belong to no block (the record may outlive this one).
                for (TParagraph* p = rec->FDataTree.get(); p; p = p->NextPar()) {
                    for (TParagraph* q = p; q; q = const_cast<TParagraph*>(NextIn(q, p))) {
                        FCursor.ParagraphFreed(q, nullptr);
                        q->ExcludeProps(kNoCopyFlags);
                    }
                    p->SetBlockRecursive(nullptr);
                }
                // Both variants are stored as qzuReplaceCompleteText, because the record now holds
                // a tree either way.
                rec->FTyp = qzuReplaceCompleteText;
            } else {
                TParagraph* last = nullptr;
                // Each top-level paragraph is copied deeply, and the copies are linked by hand
                // into one sibling chain owned by FDataTree.
                for (TParagraph* p = block->FirstParOrNull(); p; p = p->NextPar()) {
                    TParagraph* c = CopyForUndo(*p, true);
                    if (last) {
                        last->FNextPar = c;
                        c->FPrevPar = last;
                    } else {
                        rec->FDataTree.reset(c);
                    }
                    last = c;
                }
            }
            break;
        }
        case qzuReplaceParTotal:
            rec->FData.reset(CopyForUndo(*par, true));
            break;
        case qzuUpdateAttr:
        case qzuUpdatePROP:
        case qzuUpdateBaseStyle:
            rec->FData.reset(CopyForUndo(*par, false));
            // Only properties, style and attributes are needed here. Apply for these types never
            // reads the copy's text.
            rec->FData->ClearText(false);
            break;
        case qzuUpdateTextStyleAttr:
            return;
        case qzuDeletePar:
        case qzuSwapWithNext:
            // Deleting or swapping back needs only the paragraph's position, which was stored
            // above.
            break;
        case qzuInsertPar:
            if (TParagraph* parent = par->ParentPar())
                block->GetParagraphNr(parent, rec->FParentFirst, rec->FParentSecond, rec->FParentChild);
            // The parent's position and the sibling index let Apply relink the copy at the same
            // place after the paragraph is gone.
            rec->FSiblingIndex = par->SiblingNr();
            rec->FData.reset(CopyForUndo(*par, true));
            break;
        case qzuSetObjectData: {
            TQzTextObj* o = par->GetObjectRef(posinpar);
            if (!o) return;
            rec->FCPPos = posinpar;
            // The object's serialized data goes into the base class's byte buffer, not into the
            // paragraph copy.
            rec->TQzUndoObject::FData = o->AGetQzSS(false);
            break;
        }
        case qzuStoreSectionID:
            rec->FOperation = undoCustomSkip;
            break;
        case qzuInsertText:
        case qzuDeleteText:
        case qzuUndefined:
            return;  // made by UndoSaveTextInput and UndoSaveTextDelete
    }
    stack.Save(toRedo, std::move(rec));
}

namespace {
// A compact text record for len characters at pos of par; nullptr when nothing is recorded now.
std::unique_ptr<TQzToolsUndoObject> TextRecord(TQzRTFDataCollection& doc, TParagraph* par, TQzUndoType typ,
                                               TQzUndoKind kind, int pos, int len) {
    TQzDocUndoState& st = doc.UndoState();
    TQzUndoStack& stack = doc.UndoStack();
    // Returns nullptr for a missing paragraph, a non-positive length, or any lock. These are the
    // same conditions under which UndoBufferSaveTo records nothing.
    if (!par || len <= 0 || st.FUndoLocked || stack.Locked(&doc) || st.FUndoLockCount > 0) return nullptr;
    TQzRTFDataBlock* block = par->RTFDataBlock();
    if (!block || !doc.Verify(block)) return nullptr;
    const bool applying = st.FInUNDO || st.FInRedo || stack.WhileUndo() || stack.WhileRedo();
    if (!applying) {
        // Same step break as in UndoBufferSaveTo, so typed and structural records split alike
        // after an undo.
        if (st.FLastWasUNDO || stack.CanRedo()) stack.NewUndoBreak();
        st.FLastWasUNDO = false;
        st.FInSaveForRedo = false;
    }
    auto rec = std::make_unique<TQzToolsUndoObject>(&doc);
    rec->FTyp = typ;
    rec->FAKind = kind;
    rec->FOperation = typ == qzuInsertText ? undoCharInput : undoCharDelete;
    rec->FRTFDataBlockID = block->ID();
    block->GetParagraphNr(par, rec->FirstLevelNr, rec->SecondLevelNr, rec->ChildNr);
    rec->FDestinationId = par->FIDPTR();
    rec->FCPPos = pos;
    rec->FLen = len;
    return rec;
}
}  // namespace

void TQzRTFDataCollection::UndoSaveTextInput(TParagraph* par, int pos, int len, TQzUndoKind kind) {
    // An insert stores only position and length. Undoing it deletes that range, so the text itself
    // is not needed.
    if (auto rec = TextRecord(*this, par, qzuInsertText, kind, pos, len)) UndoStack().Save(UndoState().FInSaveForRedo, std::move(rec));
}

void TQzRTFDataCollection::UndoSaveTextDelete(TParagraph* par, int pos, int len, TQzUndoKind kind) {
    if (!par) return;
    // The range is clipped to the paragraph. With 10 characters, pos 8 and len 5 become len 2. A
    // negative length stays negative and TextRecord rejects it.
    pos = std::clamp(pos, 0, par->CharCount());
    len = std::min(len, par->CharCount() - pos);
    for (int i = pos; i < pos + len; ++i)
        if (par->IsCharObject(i)) {  // objects need the paragraph copy
            UndoBufferSaveTo(par, qzuReplaceParText, false, 0, kind);
            return;
        }
    auto rec = TextRecord(*this, par, qzuDeleteText, kind, pos, len);
    if (!rec) return;
    rec->FText.assign(par->CharItem() + pos, static_cast<size_t>(len));
    rec->FWords.reserve(static_cast<size_t>(len));
    // One attribute word is stored per character, in step with FText, so CanCombine can splice
    // both the same way.
    for (int i = pos; i < pos + len; ++i) rec->FWords.push_back(par->CharAttrWord(i));
    UndoStack().Save(UndoState().FInSaveForRedo, std::move(rec));
}

void QzUndoSaveParWords(TQzRTFDataCollection& doc, TParagraph* par, TQzUndoKind kind) {
    // The length 1 only passes TextRecord's length check. FLen is overwritten below with the real
    // character count.
    auto rec = TextRecord(doc, par, qzuReplaceParText, kind, 0, 1);
    if (!rec) return;
    TQzUndoStack& stack = doc.UndoStack();
    const bool toRedo = doc.UndoState().FInSaveForRedo;
    if (!toRedo && !stack.UndoBreak()) {
        // Repeated changes keep the first state.
        auto* last = dynamic_cast<TQzToolsUndoObject*>(stack.RecentAction());
        // A words-only record is recognized by a null FData. Because its destination is zero, the
        // paragraph identity is kept in FCPPos and compared there.
        if (last && last->FDataCollection == &doc && last->FTyp == qzuReplaceParText && !last->FData &&
            last->FirstLevelNr == rec->FirstLevelNr && last->SecondLevelNr == rec->SecondLevelNr &&
            last->ChildNr == rec->ChildNr && last->FCPPos == static_cast<int>(par->FIDPTR()))
            return;
    }
    rec->FOperation = undoCustom;
    rec->FDestinationId = 0;  // a paragraph copy for the same paragraph is still recorded
    rec->FCPPos = static_cast<int>(par->FIDPTR());
    rec->FLen = par->CharCount();
    rec->FValue = static_cast<int>(par->FLoadedCharAttr);
    // Each run of equal attributes adds its start and its word. For example, characters 0 to 2 in
    // word A and 3 to 5 in word B give {0, A, 3, B}.
    for (int i = 0; i < par->CharCount();) {  // runs as (start, word) pairs
        const int end = par->AttrRunEnd(i, par->CharCount());
        rec->FWords.push_back(static_cast<std::uint32_t>(i));
        rec->FWords.push_back(par->CharAttrWord(i));
        i = end;
    }
    stack.Save(toRedo, std::move(rec));
}

namespace {
void RestoreWords(TParagraph& p, const TQzToolsUndoObject& r) {
    p.FLoadedCharAttr = static_cast<std::uint32_t>(r.FValue);
    for (size_t k = 0; k + 1 < r.FWords.size(); k += 2) {
        const int s = static_cast<int>(r.FWords[k]);
        // A run ends where the next run starts, or at the paragraph end for the last run. Both
        // bounds are clipped to the current character count.
        const int e = k + 2 < r.FWords.size() ? static_cast<int>(r.FWords[k + 2]) : p.CharCount();
        for (int i = s; i < e && i < p.CharCount(); ++i) p.SetCharAttr(i, r.FWords[k + 1]);
    }
    p.Optimize();  // packs the words again
    p.IncludeProps(PaprBit(paprMustInit) | PaprBit(paprMustReformat));
}
}  // namespace

// ---------------------------------------------------------------- applying a record

void TQzToolsUndoObject::Apply() {
    TQzRTFDataCollection* doc = FDataCollection;
    if (!doc) return;
    TQzDocUndoState& st = doc->UndoState();
    // If the block has been removed since the record was made, the record does nothing.
    TQzRTFDataBlock* block = doc->FindItemID(FRTFDataBlockID);
    if (!block || !doc->Verify(block)) return;
    // Records made while applying go to the opposite list. Back restores the choice on every exit,
    // including the early returns.
    st.FInSaveForRedo = !st.FInRedo;
    struct Back {
        TQzDocUndoState& st;
        ~Back() { st.FInSaveForRedo = st.FInRedo; }
    } back{st};
    TQzRTFDataCursor& cur = doc->Cursor();
    // When set, each case below first records its inverse with kind qzutRedo, using the
    // paragraph's state before the change.
    const bool redo = st._ActivateRedo;
    // Redo repeats until this flag is set, so pure cursor records do not end a redo on their own.
    if (FTyp != qzuStoreCursorPos && FTyp != qzuStoreCursorPosAbsoluteIndex) st.FInsertedSomething = true;

    TParagraph* par = nullptr;
    // Whole-text and absolute-position records need only the block. Inserting a paragraph looks up
    // its parent itself.
    const bool needsPar = FTyp != qzuReplaceCompleteText && FTyp != qzuReplaceCompleteTextDontCopy &&
                          FTyp != qzuStoreCursorPosAbsoluteIndex && FTyp != qzuInsertPar;
    if (needsPar) {
        par = block->ParagraphFind(FirstLevelNr, SecondLevelNr, ChildNr);
        if (!par) return;
    }
    auto place = [&](TParagraph* p, int pos) {
        if (!p) return;
        if (cur.RTFData() != p->RTFDataBlock()) cur.SetRTFData(p->RTFDataBlock());
        cur.SetPosition(p, pos);
    };
    switch (FTyp) {
        case qzuStoreCursorPos:
            place(par, FCPPos);
            break;
        case qzuStoreCursorPosAbsoluteIndex: {
            int pip = 0;
            TParagraph* p = block->SetPosition(std::max(FCPPos, 0), pip);
            place(p, pip);
            break;
        }
        case qzuReplaceParText:
            if (!FData) {  // attribute words only
                // The words are applied only if the character count still matches the one
                // recorded. Otherwise the record is skipped.
                if (par->CharCount() != FLen) break;
                if (redo) QzUndoSaveParWords(*doc, par, qzutRedo);
                RestoreWords(*par, *this);
                break;
            }
            if (redo) doc->UndoBufferSaveTo(par, qzuReplaceParText, false, 0, qzutRedo);
            RestoreFrom(*par, *FData, true);
            if (FCPPos >= 0) place(par, FCPPos);
            else if (cur.active_paragraph == par) place(par, std::min(cur.active_posinpar, par->CharCount()));
            break;
        case qzuReplaceCompleteText:
        case qzuReplaceCompleteTextDontCopy: {
            cur.HideSelection();
            // The inverse record takes the live tree away, so old below may be null and only the
            // stored chain is adopted.
            if (redo) doc->UndoBufferSaveTo(nullptr, qzuReplaceCompleteTextDontCopy, false, 0, qzutRedo);
            TParagraph* old = block->ReleaseTree();
            TParagraph* chain = FDataTree.release();
            if (chain) block->AdoptChain(chain, nullptr);
            if (old) TParagraph::FreeChain(old, block->FirstParOrNull());
            block->FirstPar();
            // If the cursor is not in this block, it is moved to the start of the restored text.
            if (!cur.active_paragraph || cur.active_paragraph->RTFDataBlock() != block) place(block->FirstPar(), 0);
            break;
        }
        case qzuReplaceParTotal:
            if (redo) doc->UndoBufferSaveTo(par, qzuReplaceParTotal, false, 0, qzutRedo);
            // This moves the record's children into the live paragraph instead of cloning them.
            RestoreTotal(*par, *FData);
            break;
        case qzuUpdateAttr:
            if (redo) doc->UndoBufferSaveTo(par, qzuUpdateAttr, false, 0, qzutRedo);
            RestoreFrom(*par, *FData, false);
            // As in RestoreTotal, the live selection and marker bits survive and the other bits
            // come from the copy.
            par->prop = (FData->prop & ~kNoCopyFlags) | (par->prop & kNoCopyFlags) | PaprBit(paprMustInit);
            break;
        case qzuUpdatePROP:
            if (redo) doc->UndoBufferSaveTo(par, qzuUpdatePROP, false, 0, qzutRedo);
            par->prop = (FData->prop & ~kNoCopyFlags) | (par->prop & kNoCopyFlags) | PaprBit(paprMustReformat);
            break;
        case qzuUpdateBaseStyle:
            if (redo) doc->UndoBufferSaveTo(par, qzuUpdateBaseStyle, false, 0, qzutRedo);
            par->SetStyle(FStyleNr, false, false);
            par->IncludeProp(paprMustInit);
            break;
        case qzuDeletePar: {
            // The inverse is recorded before the deletion, while the paragraph still has a
            // position and content to copy.
            if (redo) doc->UndoBufferSaveTo(par, qzuInsertPar, false, 0, qzutRedo);
            TParagraph* before = par->prev();
            while (before && IsRowOrTable(before)) before = before->prev();
            const bool cursorInside = cur.active_paragraph && par->Contains(cur.active_paragraph);
            par->DeleteParagraph();
            par = before;  // the deleted paragraph is freed: the stale mark goes to the one before
            if (cursorInside) {
                if (before) place(before, before->CharCount());
                else place(block->FirstPar(), 0);
            }
            st.FUndoMustReformat = true;
            break;
        }
        case qzuInsertPar: {
            TParagraph* parent = nullptr;
            // A parent level number of zero is taken to mean the paragraph was top-level.
            if (FParentFirst > 0) {
                parent = block->ParagraphFind(FParentFirst, FParentSecond, FParentChild);
                if (!parent) return;
            }
            TParagraph* p = FData.release();
            if (!p) return;
            TParagraph* prevSib = nullptr;
            if (FSiblingIndex > 0) {
                // Top level: start at the first paragraph and step FSiblingIndex minus 1 times.
                // With index 3 this stops at the third paragraph, so the inserted one becomes
                // index 3.
                prevSib = parent ? parent->GetChildren(FSiblingIndex - 1) : block->FirstParOrNull();
                if (!parent)
                    for (int i = 1; prevSib && i < FSiblingIndex; ++i) prevSib = prevSib->NextPar();
            }
            // The copy goes after its previous sibling, as the first child, before the current
            // first paragraph, or as the whole chain of an empty block.
            if (prevSib) prevSib->SetNextPar(p);
            else if (parent) parent->SetChildPar(p);
            else if (TParagraph* first = block->FirstParOrNull()) first->SetPrevPar(p);
            else block->AdoptChain(p, nullptr);
            // The inverse deletion is recorded only after linking, because it needs the
            // paragraph's new position.
            if (redo) doc->UndoBufferSaveTo(p, qzuDeletePar, false, 0, qzutRedo);
            st.FUndoMustReformat = true;
            par = p;
            break;
        }
        case qzuSetObjectData:
            // If no object is found at the recorded position, nothing is restored and no inverse
            // is recorded.
            if (TQzTextObj* o = par->GetObjectRef(FCPPos)) {
                if (redo) doc->UndoBufferSaveTo(par, qzuSetObjectData, false, FCPPos, qzutRedo);
                o->ASetQzSS(TQzUndoObject::FData);
                par->IncludeProp(paprMustInit);
            }
            break;
        case qzuSwapWithNext:
            if (redo) doc->UndoBufferSaveTo(par, qzuSwapWithNext, false, 0, qzutRedo);
            par->SwapWithNextPar();
            st.FUndoMustReformat = true;
            break;
        case qzuStoreSectionID:
            if (redo) doc->UndoBufferSaveTo(par, qzuStoreSectionID, false, 0, qzutRedo);
            if (FSectionID > 0) {
                par->SectionID = FSectionID;
                par->IncludeProp(paprNewSection);
            } else {
                par->ExcludeProp(paprNewSection);
            }
            break;
        case qzuInsertText: {
            // Undoing typing deletes the typed range, clipped to the current text. The inverse
            // record then stores those characters for redo.
            const int pos = std::clamp(FCPPos, 0, par->CharCount());
            const int len = std::min(FLen, par->CharCount() - pos);
            if (redo) doc->UndoSaveTextDelete(par, pos, len, qzutRedo);
            par->DeleteChars(pos, len);
            place(par, pos);
            break;
        }
        case qzuDeleteText: {
            const int pos = std::clamp(FCPPos, 0, par->CharCount());
            const int len = static_cast<int>(FText.size());
            // The first word is given to the insert, and the rest are set per character. Any
            // characters beyond the stored words keep what the insert gave them.
            par->Insert(pos, FText, FWords.empty() ? 0u : FWords[0]);
            for (int i = 1; i < len && i < static_cast<int>(FWords.size()); ++i) par->SetCharAttr(pos + i, FWords[static_cast<size_t>(i)]);
            if (redo) doc->UndoSaveTextInput(par, pos, len, qzutRedo);
            place(par, pos + len);
            break;
        }
        default:
            break;
    }
    // par is either the paragraph the record changed or, after a deletion, the paragraph before
    // it.
    if (par) par->IncludeProp(paprMustReformat);
    doc->FModified = true;
    if (st.AfterApplyUndoObject) st.AfterApplyUndoObject(*doc, par, *this, FCPPos);
}

// ---------------------------------------------------------------- undo and redo

namespace {
// Undo and redo leave the cursor in text: where a record put it, else near where it was.
void PlaceCursorAfterApply(TQzRTFDataCollection& doc, TQzRTFDataBlock* block, int oldPos) {
    TQzRTFDataCursor& cur = doc.Cursor();
    // If no record left the cursor in a paragraph, it goes back to its old absolute position in
    // the old block.
    if (!cur.active_paragraph && block && doc.Verify(block)) {
        int pip = 0;
        TParagraph* p = block->SetPosition(std::max(oldPos, 0), pip);
        if (cur.RTFData() != block) cur.SetRTFData(block);
        cur.SetPosition(p, pip);
    }
    TParagraph* p = cur.active_paragraph;
    if (p && IsRowOrTable(p)) {
        while (p->ChildPar() && IsRowOrTable(p)) p = p->ChildPar();
        cur.SetPosition(p, 0);
    }
}
}  // namespace

bool TQzRTFDataCollection::Undo() {
    TQzDocUndoState& st = UndoState();
    TQzUndoStack& stack = UndoStack();
    if (stack.Locked(this)) return false;
    // An open stream is closed before undoing, so its whole-text record is complete and the lock
    // is lifted.
    if (st.FStreamOpen) UndoStreamEnd();
    if (!stack.CanUndo()) return false;
    TQzRTFDataBlock* block = FCursor.RTFData();
    const int oldPos = FCursor.position();
    st.FInUNDO = true;
    st.FInRedo = false;
    struct Done {
        TQzDocUndoState& st;
        ~Done() { st.FInUNDO = false; }
    } done{st};
    stack.Undo();
    PlaceCursorAfterApply(*this, block, oldPos);
    if (st.FUndoMustReformat) {
        st.FUndoMustReformat = false;
        BroadcastToEngines(qzmsgReformat);
    }
    // The next user edit will start a new step instead of extending the undone one. The level
    // count is reset, since any open level was undone.
    st.FLastWasUNDO = true;
    st.FUndoLevel = 0;
    UndoChange();
    return true;
}

bool TQzRTFDataCollection::Redo() {
    TQzDocUndoState& st = UndoState();
    TQzUndoStack& stack = UndoStack();
    if (stack.Locked(this)) return false;
    if (st.FStreamOpen) UndoStreamEnd();
    if (!stack.CanRedo()) return false;
    st.FInRedo = true;
    st.FInsertedSomething = false;
    TQzRTFDataBlock* block = FCursor.RTFData();
    const int oldPos = FCursor.position();
    struct Done {
        TQzDocUndoState& st;
        ~Done() {
            st.FInRedo = false;
            st.FInSaveForRedo = false;
        }
    } done{st};
    // Steps that only move the cursor are passed over until a change is redone.
    bool more = true;
    // The loop stops when a record that changes content has been applied, or when the stack
    // reports nothing more to redo.
    do {
        more = stack.Redo();
    } while (more && !st.FInsertedSomething);
    PlaceCursorAfterApply(*this, block, oldPos);
    if (st.FUndoMustReformat) {
        st.FUndoMustReformat = false;
        BroadcastToEngines(qzmsgReformat);
    }
    st.FLastWasUNDO = true;
    UndoChange();
    return true;
}

// ---------------------------------------------------------------- whole-text records

void TQzRTFDataCollection::UndoStoreComplete(bool asStream) {
    if (!UndoRecording() || !FCursor.RTFData()) return;
    if (asStream) {
        // Starting and then closing a stream records the cursor and a whole-text copy as one
        // group, and leaves no stream open.
        UndoStreamStart(qzutAny);
        UndoStreamEnd();
        return;
    }
    UndoStack().NewUndoBreak();
    StartUndolevel();
    UndoBufferSaveTo(nullptr, qzuStoreCursorPosAbsoluteIndex);
    UndoBufferSaveTo(nullptr, qzuReplaceCompleteText);
    EndUndolevel();
}

void TQzRTFDataCollection::UndoStreamStart(TQzUndoKind kind) {
    TQzDocUndoState& st = UndoState();
    // A second start while open is ignored, so one record holds the text as it was before the
    // whole series.
    if (st.FStreamOpen) return;  // the first start keeps the state before the whole series
    if (UndoRecording() && FCursor.RTFData()) {
        try {
            UndoStack().NewUndoBreak();
            StartUndolevel();
            UndoBufferSaveTo(nullptr, qzuStoreCursorPosAbsoluteIndex, false, 0, kind);
            UndoBufferSaveTo(nullptr, qzuReplaceCompleteText, false, 0, kind);
            EndUndolevel();
        } catch (...) {
            // Recording never fails the edit; the series just has no record.
        }
    }
    st.FStreamOpen = true;
    // While the stream is open, paragraph records are refused because the lock flag is set. The
    // whole-text copy already covers every change.
    st.FUndoLocked = true;
}

void TQzRTFDataCollection::UndoStreamEnd() {
    TQzDocUndoState& st = UndoState();
    if (!st.FStreamOpen) return;
    st.FStreamOpen = false;
    // The lock falls back to the disable count, and the notification held back during the stream
    // is sent.
    st.FUndoLocked = st.FUndoLockCount > 0;
    UndoChange();
}

void TQzRTFDataCollection::UndoBufferSaveCurrentTable(TQzUndoKind kind) {
    TParagraph* table = nullptr;
    // The loop overwrites table for each table ancestor, so it ends on the outermost table around
    // the cursor.
    for (TParagraph* p = FCursor.active_paragraph; p; p = p->ParentPar())
        if (p->ParagraphType() == qzIsTable) table = p;
    if (!table || !UndoRecording()) return;
    StartUndolevel();
    UndoBufferSaveTo(nullptr, qzuStoreCursorPosAbsoluteIndex, false, 0, kind);
    // The cursor position and a deep copy of the table are recorded in one level, so undoing
    // restores both together.
    UndoBufferSaveTo(table, qzuReplaceParTotal, false, 0, kind);
    EndUndolevel();
}

}  // namespace lumvex
