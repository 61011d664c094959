// TQzRTFEngineEdit: typing, Enter, page breaks and deletions through the cursor, with undo and
// the reformat scope of each action.
#include "layout/engine_edit.h"

#include <algorithm>
#include <mutex>

#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/rtf_props.h"
#include "document/char_attr_interface.h"
#include "document/cursor.h"
#include "document/doc_undo.h"
#include "document/paragraph.h"
#include "layout/engine_pars.h"
#include "layout/layout_types.h"

namespace lumvex {

namespace {

// A UTF-16 trailing unit. DeleteForward and DeleteBack use both surrogate tests so that a
// surrogate pair is deleted as one character.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The character set of a Windows code page (1, the default set, for pages without one).
int QzCharsetFromCodePage(int codePage) {
    // Maps the listed code pages to character set numbers, and InputString keeps the result in
    // pre_charset. For example, code page 1251 gives 204, and any page not listed gives 1.
    switch (codePage) {
        case 1252: return 0;
        case 1250: return 238;
        case 1251: return 204;
        case 1253: return 161;
        case 1254: return 162;
        case 1255: return 177;
        case 1256: return 178;
        case 1257: return 186;
        case 1258: return 163;
        case 874: return 222;
        case 932: return 128;
        case 936: return 134;
        case 949: return 129;
        case 950: return 136;
        default: return 1;
    }
}

// The process-wide lock of Lock and Unlock.
std::recursive_mutex& EngineMutex() {
    // One recursive mutex is shared by every engine in the process. Lock on one engine blocks Lock
    // on any other engine from another thread, while the same thread may lock again, as nested
    // Lock calls need.
    static std::recursive_mutex m;
    return m;
}

}  // namespace

// One user action. Nested scopes (a key handled inside InputString) share the outer one.
class TQzRTFEngineEdit::TEditScope {
public:
    // outer is taken before the increment, so only a scope opened while FBusy is 0 resets the
    // per-action flags and later runs AfterEdit. A nested scope (e.g. DeleteOne called from
    // InputString) keeps the outer action's flags, so the reformat scope builds up over every
    // step.
    TEditScope(TQzRTFEngineEdit& e, bool handlePaint) : e(e), handlePaint(handlePaint), outer(e.FBusy == 0) {
        ++e.FBusy;
        // The cursor's line source is installed again first, because the engine that installed it
        // may no longer exist.
        e.EnsureLineSource();
        if (outer) {
            e.NeedFullReformat = false;
            e.FNeedNewPageReformat = false;
            e.FLastTypedPar = nullptr;
            // The action starts by trusting the structure; selection deletions set this to false
            // so that ReformatStale pages the body from its start.
            e.FStructureTrusted = true;
        }
    }
    // Without Done (an early return or an exception) the busy count is still restored, but no
    // reformat or notification happens for this scope.
    ~TEditScope() {
        if (!finished) --e.FBusy;
    }
    // The action is complete: the outermost scope reformats and notifies.
    void Done() {
        if (finished) return;
        finished = true;
        // FBusy is lowered before AfterEdit so that the reformat and its callbacks run with the
        // engine no longer busy.
        --e.FBusy;
        if (outer) e.AfterEdit(handlePaint);
    }
    TEditScope(const TEditScope&) = delete;
    TEditScope& operator=(const TEditScope&) = delete;

private:
    TQzRTFEngineEdit& e;
    bool handlePaint;
    bool outer;
    bool finished = false;
};

TQzRTFEngineEdit::~TQzRTFEngineEdit() {
    // A recursive mutex must be unlocked once per lock, so every Lock this engine still holds is
    // released here. No pending reformat runs at this point.
    while (FLockCount > 0) {
        --FLockCount;
        EngineMutex().unlock();
    }
}

bool TQzRTFEngineEdit::UndoOn() const {
    // Undo is recorded only when the cursor's block enables it and the document is recording; a
    // cursor without a block gives false.
    TQzRTFDataBlock* b = Cursor().RTFData();
    return b && b->FActivateUNDO && Document().UndoRecording();
}

void TQzRTFEngineEdit::LoadWritingAttr() {
    // Loads the cursor's writing attribute at its position. FAttrLoaded lets InputString and
    // InsertWideString skip this when an earlier action already loaded it; actions that move the
    // cursor reload it themselves.
    Cursor().GetCharAttr();
    FAttrLoaded = true;
}

// ---------------------------------------------------------------- InputString

bool TQzRTFEngineEdit::InputString(std::u16string_view text, bool handlePaint, int codePage) {
    TQzRTFDataCollection& doc = Document();
    TQzRTFDataCursor& c = Cursor();
    // An empty body takes no input and buffers none.
    if (!RTFData()->FirstParOrNull()) return false;
    // The first call records the current selection. Input is refused while that same selection
    // (same position and length) is still selected, and the first input after it changes clears
    // the switch and goes on.
    if (ProtectSelectionUntilUnselected) {
        int pos = 0, len = 0;
        c.GetSelPosLen(pos, len);
        if (FProtSelStart < 0) {
            FProtSelStart = pos;
            FProtSelLen = len;
        }
        if (c.IsSelected() && pos == FProtSelStart && len == FProtSelLen) return false;
        ProtectSelectionUntilUnselected = false;
        FProtSelStart = FProtSelLen = -1;
    }
    if (IgnoreNextXChars > 0) {
        // Keys to ignore are taken from the front of text. With IgnoreNextXChars 3, "abcde" leaves
        // "de" and a count of 0, while "ab" leaves nothing and a count of 1.
        const size_t drop = std::min(text.size(), static_cast<size_t>(IgnoreNextXChars));
        IgnoreNextXChars -= static_cast<int>(drop);
        text.remove_prefix(drop);
    }
    // Empty text still goes on when keys are buffered, so such a call flushes the buffer.
    if (text.empty() && InputBuffer.empty()) return false;
    // A running action (a nested call) and a held Lock both count as busy. Returning true reports
    // the keys as accepted although nothing is inserted yet.
    if (FBusy > 0 || Locked()) {
        // Keys typed while the engine works are kept for the next input.
        InputBuffer.append(text);
        return true;
    }
    // A cursor without a block is set to the displayed body, and a cursor without a paragraph goes
    // to the body's first text paragraph; if there is none, no input happens.
    if (!c.RTFData()) c.SetRTFData(RTFData());
    if (!c.active_paragraph) c.MoveTo(QzFirstTextIn(c.RTFData()->FirstPar()), 0, false);
    if (!c.active_paragraph) return false;
    doc.FModified = true;
    if (OnEditStart) OnEditStart(*this);
    // pre_charset is computed again only when the code page differs from the last one. Any nonzero
    // code page writes it into the default character attribute, which InputChars uses for new
    // text.
    if (codePage != 0 && codePage != pre_codepage) {
        pre_codepage = codePage;
        pre_charset = QzCharsetFromCodePage(codePage);
    }
    if (codePage != 0 && doc.DefaultAttr()) doc.DefaultAttr()->SetIntValue(QzAT_CharCharset, pre_charset);
    // Buffered keys come before text, so the order of typing is kept.
    std::u16string all = std::move(InputBuffer);
    InputBuffer.clear();
    all.append(text);
    // Under ppAllExceptForEditFields, input inside a merge field is given as a whole to the
    // handler, which may refuse all of it. The field is found through the cached field spans.
    if (ProtectedProp.Has(TProtectProp::ppAllExceptForEditFields) && OnEditFieldCheckInputString)
        if (TQzTextObj* f = OpenCodeAt(c.active_paragraph, c.active_posinpar, QzObjTypeBit(qzobjMergeField)))
            if (!OnEditFieldCheckInputString(*this, *f, all)) return false;

    bool done = false;
    try {
        TEditScope scope(*this, handlePaint);
        TQzRTFDataBlock* block = c.RTFData();
        // A block whose first paragraph has no following paragraph gets a full reformat, as does
        // input that is exactly one line feed, carriage return or form feed.
        NeedFullReformat = block->FirstParOrNull() && !block->FirstParOrNull()->GetNext();
        if (!FAttrLoaded) LoadWritingAttr();
        if (all == u"\n" || all == u"\r" || all == u"\f") NeedFullReformat = true;
        // Keys make one undo step; plain typing goes to the compact typing records, which
        // combine until a word ends.
        const bool undo = UndoOn() && all.find_first_of(u"\r\f\b\x7f") != std::u16string::npos;
        // Only input holding an Enter, page break, backspace or delete opens an undo level here.
        // The key handlers' own levels nest inside it, so the whole input is undone in one step.
        if (undo) doc.StartUndolevel();
        // Closes the level if an action throws. On the normal path it is switched off before the
        // explicit EndUndolevel, so the level is not closed twice.
        struct LevelEnd {
            TQzRTFDataCollection& d;
            bool on;
            ~LevelEnd() {
                if (on) d.EndUndolevel();
            }
        } levelEnd{doc, undo};
        size_t i = 0;
        // Splits the input at the four key characters: each key runs its own handler, and each
        // stretch between keys goes to InputChars in one call. For example, "ab", carriage return,
        // "c" gives InputChars("ab"), InputEnter, InputChars("c").
        while (i < all.size()) {
            const char16_t ch = all[i];
            if (ch == 13 || ch == 12 || ch == 8 || ch == 127) {
                bool ok = false;
                if (ch == 13) ok = InputEnter();
                else if (ch == 12) ok = InputPageBreak();
                else if (ch == 8) ok = Backspace();
                else ok = DeleteOne();
                // done becomes true when any step succeeds; a failing key does not stop the later
                // steps.
                done = done || ok;
                ++i;
                continue;
            }
            size_t j = i;
            while (j < all.size() && all[j] != 13 && all[j] != 12 && all[j] != 8 && all[j] != 127) ++j;
            std::u16string_view run(all.data() + i, j - i);
            // A line feed stays in the text as a soft break, but it moves lines, so the reformat
            // is full.
            if (run.find(u'\n') != std::u16string_view::npos) NeedFullReformat = true;
            // InputChars comes before the ||, so it runs even when done is already true.
            done = InputChars(run) || done;
            i = j;
        }
        if (undo) {
            levelEnd.on = false;
            doc.EndUndolevel();
        }
        scope.Done();
    } catch (...) {
        // The document stays formatted and the cursor in text.
        ReformatAll(false);
        // The scope has already ended here, so FBusy is restored. The document is paged again, the
        // cursor goes to the first text position, and the exception is passed on.
        if (TParagraph* first = QzFirstTextIn(RTFData()->FirstParOrNull())) c.SetPosition(first, 0);
        throw;
    }
    return done;
}

bool TQzRTFEngineEdit::InsertWideString(std::u16string_view text, bool handlePaint) {
    // Inserts text as typed characters in one undo level, without the key dispatch, buffering or
    // selection-protection handling of InputString; InputChars still drops control characters.
    if (!RTFData()->FirstParOrNull() || text.empty()) return false;
    TQzRTFDataCursor& c = Cursor();
    if (!c.RTFData()) c.SetRTFData(RTFData());
    if (!c.active_paragraph) c.MoveTo(QzFirstTextIn(c.RTFData()->FirstPar()), 0, false);
    if (!c.active_paragraph) return false;
    Document().FModified = true;
    TEditScope scope(*this, handlePaint);
    if (!FAttrLoaded) LoadWritingAttr();
    const bool undo = UndoOn();
    if (undo) Document().StartUndolevel();
    const bool ok = InputChars(text);
    if (undo) Document().EndUndolevel();
    scope.Done();
    return ok;
}

bool TQzRTFEngineEdit::ClearSelectionForInput() {
    TQzRTFDataCursor& c = Cursor();
    // A selection that IsSelected(true) does not report is only hidden, and the input overwrites
    // nothing.
    if (!c.IsSelected(true)) {
        if (c.IsSelected()) c.HideSelection();
        return true;
    }
    // Deleting the selection may remove paragraphs and tables without stale marks, so the next
    // reformat pages the whole body.
    NeedFullReformat = true;
    FStructureTrusted = false;
    const bool ok = c.ClearSelection(false, false, true);
    // A failed clear stops the input only when the cursor reports a protected section; otherwise
    // typing goes on where the cursor stands.
    if (!ok && c.SectionIsProtected) return false;
    // The deletion moved the cursor, so the writing attribute is read again at the new position.
    LoadWritingAttr();
    return true;
}

bool TQzRTFEngineEdit::InputChars(std::u16string_view input) {
    TQzRTFDataCollection& doc = Document();
    TQzRTFDataCursor& c = Cursor();
    // Control characters other than tab and line feed are no text (character 1 marks objects).
    std::u16string kept;
    kept.reserve(input.size());
    // For example, "a", character 1, "b" keeps "ab". When nothing remains, the call fails before
    // any selection is deleted.
    for (char16_t ch : input)
        if (ch >= 32 || ch == 9 || ch == 10) kept.push_back(ch);
    const std::u16string_view text = kept;
    if (text.empty()) return false;
    if (!ClearSelectionForInput()) return false;
    TParagraph* p = c.active_paragraph;
    if (!p) return false;
    if (p->ParagraphType() == qzIsTextBoxPar) {  // a text box gets its first paragraph
        if (!p->ChildPar()) p->AppendChild();
        p = p->ChildPar();
        c.SetPosition(p, 0);
        // The new child paragraph has no layout yet, hence the full reformat.
        NeedFullReformat = true;
    }
    // The cursor position is clamped to the paragraph, e.g. 12 in a 10-character paragraph gives
    // 10.
    int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    const TQzProtectedMode prot = IsProtected(p, pos);
    // Insert mode checks insertion and overwrite mode checks overwriting at the position; a
    // refusal drops the whole run.
    if (c.FInserting ? (prot & qzNoInsertChar) : (prot & qzNoOverwrite)) return false;
    // New text carries the index part of the default character attribute, which InputString may
    // have updated with the charset. Without a default attribute, index 0 is used.
    const std::uint32_t attr = doc.DefaultAttr() ? doc.DefaultAttr()->GetCharAttr() & QzCF_IndexMask : 0;
    const int len = static_cast<int>(text.size());
    // Overwrite mode at the end of the paragraph inserts, since there is nothing to replace.
    if (c.FInserting || pos >= p->CharCount()) {
        p->Insert(pos, text, attr);
        if (UndoOn()) {
            // Insertions become compact typing records that merge with earlier ones until
            // NewUndolevel closes them after a trailing space.
            doc.UndoSaveTextInput(p, pos, len);
            // A word is one undo step.
            if (text.back() == u' ') doc.NewUndolevel();
        }
    } else {
        // Overwriting saves the whole paragraph text before the change, since characters are
        // replaced.
        if (UndoOn()) doc.UndoBufferSaveTo(p, qzuReplaceParText, false, 0, qzutInput);
        p->Overwrite(pos, text, attr);
    }
    // paprMustInit marks the paragraph as stale for ReformatStale. FLastTypedPar lets AfterEdit
    // reformat just this paragraph when nothing asked for a full reformat.
    p->IncludeProp(paprMustInit);
    FLastTypedPar = p;
    pos += len;
    c.MoveTo(p, pos, true);
    // After a soft line break the caret stands at the start of the next line; at the end of
    // the paragraph it is shown at the end of its line.
    const bool afterBreak = text.back() == 10 || (doc.FMaxParLength > 0 && pos >= doc.FMaxParLength);
    // For example, typing "x" at the end of a 5-character paragraph gives pos 6, equal to
    // CharCount, so the caret is shown at the end of its line. A trailing line feed, or reaching
    // FMaxParLength, gives false.
    c.ShowCAtLineEnd = !afterBreak && pos == p->CharCount();
    return true;
}

// ---------------------------------------------------------------- footnotes

TQzRTFDataBlock* TQzRTFEngineEdit::InputFootnote(std::u16string_view initText, TQzInputFootnoteModes mode) {
    TQzRTFDataCollection& doc = Document();
    TQzRTFDataCursor& c = Cursor();
    // Footnotes are inserted only when the cursor is in the displayed body itself and the body has
    // paragraphs.
    if (!RTFData()->FirstParOrNull() || !c.active_paragraph || c.RTFData() != RTFData()) return nullptr;
    TEditScope scope(*this, true);
    // Returning early from here skips Done, so no AfterEdit runs for this scope.
    if (!ClearSelectionForInput()) return nullptr;
    TParagraph* p = c.active_paragraph;
    const int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    if (IsProtected(p, pos) & qzNoInsertChar) return nullptr;
    if (!FAttrLoaded) LoadWritingAttr();
    const std::uint32_t attr = doc.DefaultAttr() ? doc.DefaultAttr()->GetCharAttr() & QzCF_IndexMask : 0;
    // The note block is appended under a footnote name made unique with the FOOT_ prefix. The
    // reference object inserted below carries the same name, which ties the two together.
    const std::u16string name = doc.UniqueName(qzIsFootnote, u"FOOT_");
    TQzRTFDataBlock* note = doc.Append(qzIsFootnote, qzraNamed, name, 0);
    TParagraph* np = note->FirstPar();
    np->SetText(initText, attr);
    // With the number option, the note starts with the number object at 0 and a space at 1,
    // followed by initText.
    if (mode & qzCreateNumberInFootnote) {
        // The note's automatic number: the field object the readers make for it.
        auto nr = std::make_unique<TQzTextObj>(qzobjTextObject);
        nr->SetName(u"SYMBOL");
        nr->SetSource(u"FOOTNR");
        std::uint32_t nrAttr = attr;
        // Superscript is added to both the style-on and style-mask values of a copy of the text's
        // attribute, keeping styles already set. The attribute cache then returns the index of
        // that combination.
        if ((mode & qzNumberInFootnoteIsSuperScript) && p->RTFProps()) {
            TQzCharAttr ca;
            TQzAttrCache& cache = p->RTFProps()->Attributes();
            cache.GetCharAttr(attr, ca);
            const int on = ca.Has(QzAT_CharStyleON) ? ca.Get(QzAT_CharStyleON) : 0;
            const int msk = ca.Has(QzAT_CharStyleMask) ? ca.Get(QzAT_CharStyleMask) : 0;
            ca.Set(QzAT_CharStyleON, static_cast<std::uint16_t>(on | QzSTY(afsSuper)));
            ca.Set(QzAT_CharStyleMask, static_cast<std::uint16_t>(msk | QzSTY(afsSuper)));
            nrAttr = static_cast<std::uint32_t>(cache.GetIndex(ca));
        }
        np->Insert(0, std::move(nr), nrAttr);
        np->Insert(1, u" ", attr);
    }
    // The body paragraph's text is saved before the reference object is inserted at the cursor.
    if (UndoOn()) doc.UndoBufferSaveTo(p, qzuReplaceParText, false, 0, qzutInsertObject);
    auto ref = std::make_unique<TQzTextObj>(qzobjFootnote);
    ref->SetName(name);
    p->Insert(pos, std::move(ref), attr);
    p->IncludeProp(paprMustInit);
    // The inserted object makes the cached field spans out of date.
    FieldSpansChanged();
    NeedFullReformat = true;
    // The cursor goes either to the end of the note's text or just after the reference mark in the
    // body.
    if (mode & qzPlaceCursorInFootnote) {
        c.MoveTo(np, np->CharCount());
    } else {
        c.MoveTo(p, pos + 1);
        c.ShowCAtLineEnd = false;
    }
    scope.Done();
    return note;
}

// ---------------------------------------------------------------- Enter and page break

bool TQzRTFEngineEdit::RemoveNumbering(TParagraph* p) {
    // Only a numbered paragraph qualifies, and the KeepNumberingOnEnter option turns this off.
    if (KeepNumberingOnEnter || !p->AHasAttrib(QzAT_NumberStyle)) return false;
    // Merge fields, hyperlinks and bookmarks do not count as content, so a paragraph holding only
    // such objects is still empty.
    const TQzTextObjTypes ignored = QzObjTypeBit(qzobjMergeField) | QzObjTypeBit(qzobjHyperlink) | QzObjTypeBit(qzobjBookmark);
    if (!p->IsEmpty(false, ignored, ignored)) return false;
    if (UndoOn()) Document().UndoBufferSaveTo(p, qzuUpdateAttr, false, 0, qzutInput);
    p->ADel(QzAT_NumberStyle);
    p->ADel(QzAT_NumberLevel);
    // The numbering's first-line indent is folded into the left indent. Left 720 with first -360
    // becomes left 360 with no first-line indent; equal values, including both absent (0), are
    // both removed.
    const int left = p->AGetDef(QzAT_IndentLeft, 0), first = p->AGetDef(QzAT_IndentFirst, 0);
    if (left == first) {
        p->ADel(QzAT_IndentLeft);
        p->ADel(QzAT_IndentFirst);
    } else {
        p->ASet(QzAT_IndentLeft, left + first);
        p->ADel(QzAT_IndentFirst);
    }
    p->IncludeProp(paprMustInit);
    NeedFullReformat = true;
    // true tells InputEnter that Enter ended the numbering, so no paragraph is split.
    return true;
}

bool TQzRTFEngineEdit::InputEnter() {
    TQzRTFDataCollection& doc = Document();
    TQzRTFDataCursor& c = Cursor();
    // Enter always asks for a full reformat with renumbering, even when it is refused below.
    FNeedNewPageReformat = true;
    NeedFullReformat = true;
    TParagraph* p = c.active_paragraph;
    if (!p) return false;
    if (IsProtected(p, c.active_posinpar) & qzNoInsertPar) return false;
    // Without a real selection, an empty numbered paragraph loses its numbering instead of being
    // split.
    if (!c.IsSelected(true) && RemoveNumbering(p)) return true;
    if (!ClearSelectionForInput()) return false;
    p = c.active_paragraph;
    const int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    const bool undo = UndoOn();
    // The cursor position is saved first, so that undoing the Enter puts it back.
    if (undo) doc.UndoBufferSaveTo(nullptr, qzuStoreCursorPos, false, 0, qzutInput);
    if (TParagraph* cell = p->Cell()) {
        TParagraph* table = cell->ParentTable();
        // Enter at the very start of a table that opens the text: an empty paragraph before it.
        if (table && !table->ParentPar() && !table->PrevPar() && pos == 0 && p == cell &&
            cell == QzFirstTextIn(table)) {
            // The new paragraph goes before the table with the standard type and the default
            // character attribute; the cursor stays in the first cell.
            TParagraph* n = table->PrependNewPar(true);
            n->SetParagraphType(qzIsSTDPar);
            n->FLoadedCharAttr = doc.DefaultAttr() ? doc.DefaultAttr()->GetCharAttr() & QzCF_IndexMask : 0;
            // Recording qzuDeletePar lets undo remove the inserted paragraph.
            if (undo) doc.UndoBufferSaveTo(n, qzuDeletePar, false, 0, qzutInput);
            return true;
        }
        // Enter at the end of the last cell when nothing follows the table: a paragraph after it.
        if (table && !table->ParentPar() && !table->NextPar() && pos == p->CharCount() &&
            p == table->LastInnerChild()) {
            // The paragraph after the table receives the cursor, shown at its line start.
            TParagraph* n = table->AppendParagraphAsNext(true);
            n->SetParagraphType(qzIsSTDPar);
            n->FLoadedCharAttr = doc.DefaultAttr() ? doc.DefaultAttr()->GetCharAttr() & QzCF_IndexMask : 0;
            if (undo) doc.UndoBufferSaveTo(n, qzuDeletePar, false, 0, qzutInput);
            c.MoveTo(n, 0);
            c.ShowCAtLineEnd = false;
            return true;
        }
        // The row-insert option: an empty copy of the row goes below it.
        if (InsertRowOnEnter) {
            // The copy becomes the row's next paragraph. The loop walks each paragraph inside it
            // and clears the selection and page-break marks taken over from the original.
            TParagraph* row = p->ParentRow();
            TParagraph* copy = row->CreateCopy(row->RTFDataBlock(), true, false);
            row->SetNextPar(copy);
            for (TParagraph* q = copy; q && copy->Contains(q); q = q->GetNext())
                q->ExcludeProps(PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected) | PaprBit(paprNewPage));
            if (undo) doc.UndoBufferSaveTo(copy, qzuDeletePar, false, 0, qzutInput);
            c.MoveTo(QzFirstTextIn(copy), 0);
            return true;
        }
    }
    // From here Enter splits the paragraph. The text is saved before the split and the new
    // paragraph is recorded for deletion, so undo restores a single paragraph.
    if (undo) doc.UndoBufferSaveTo(p, qzuReplaceParText, false, 0, qzutInput);
    const bool atEnd = pos >= p->CharCount();
    TParagraph* n = p->SplitAt(pos);
    if (!n) return false;
    if (p->Cell() && atEnd) n->ADelAllFromTo(60, 90);  // a new paragraph in a cell has no borders of its own
    if (undo) doc.UndoBufferSaveTo(n, qzuDeletePar, false, 0, qzutInput);
    // An empty new paragraph, e.g. from Enter at the end, writes with the default character
    // attribute.
    if (n->CharCount() == 0) n->FLoadedCharAttr = doc.DefaultAttr() ? doc.DefaultAttr()->GetCharAttr() & QzCF_IndexMask : 0;
    // Objects on either side of the split may move between paragraphs, so the cached field spans
    // are dropped.
    if (p->HasObjects() || n->HasObjects()) FieldSpansChanged();
    c.MoveTo(n, 0);
    c.ShowCAtLineEnd = false;
    // The writing attribute is read again at the start of the new paragraph.
    LoadWritingAttr();
    return true;
}

bool TQzRTFEngineEdit::InputPageBreak() {
    TQzRTFDataCollection& doc = Document();
    TQzRTFDataCursor& c = Cursor();
    // Like Enter, a page break always asks for a full reformat and renumbering.
    FNeedNewPageReformat = true;
    NeedFullReformat = true;
    TParagraph* p = c.active_paragraph;
    if (!p) return false;
    if (IsProtected(p, c.active_posinpar) & qzNoInsertPar) return false;
    const bool undo = UndoOn();
    // Inside a table no paragraph is split. The page-break flag is toggled on the row, or on the
    // whole table for its first row or a header row, so a second page break removes it.
    if (TParagraph* row = p->ParentRow()) {
        // In a table the row (the whole table from its first or a header row) starts a page.
        TParagraph* table = row->ParentTable();
        TParagraph* target = row;
        if (table && (row == table->ChildPar() || row->HasProp(paprIsHeader))) target = table;
        if (undo) doc.UndoBufferSaveTo(target, qzuUpdatePROP, false, 0, qzutInput);
        if (target->HasProp(paprNewPage)) target->ExcludeProp(paprNewPage);
        else target->IncludeProp(paprNewPage);
        // Both the target and the cursor's paragraph are marked as stale so that ReformatStale
        // covers them.
        target->IncludeProp(paprMustReformat);
        p->IncludeProp(paprMustReformat);
        return true;
    }
    if (!ClearSelectionForInput()) return false;
    p = c.active_paragraph;
    const int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    if (undo) doc.UndoBufferSaveTo(p, qzuReplaceParText, false, 0, qzutInput);
    // Outside tables the paragraph is split, and the part after the cursor starts the new page.
    TParagraph* n = p->SplitAt(pos);
    if (!n) return false;
    n->IncludeProp(paprNewPage);
    if (undo) doc.UndoBufferSaveTo(n, qzuDeletePar, false, 0, qzutInput);
    c.MoveTo(n, 0);
    c.ShowCAtLineEnd = false;
    LoadWritingAttr();
    return true;
}

// ---------------------------------------------------------------- deleting

bool TQzRTFEngineEdit::DeleteOne() {
    // Used by InputString for the delete key, where the flag is not needed.
    bool full = false;
    return DeleteOne(full);
}

// needFullReformat reports whether the deletion asked for more than a one-paragraph reformat;
// inside InputString it reflects the whole input so far.
bool TQzRTFEngineEdit::DeleteOne(bool& needFullReformat) {
    if (!RTFData()->FirstParOrNull() || !Cursor().active_paragraph) return false;
    TEditScope scope(*this, true);
    const bool undo = UndoOn();
    // One undo level per deletion; inside InputString it nests in the input's level.
    if (undo) Document().StartUndolevel();
    const bool ok = DeleteForward();
    if (undo) Document().EndUndolevel();
    needFullReformat = NeedFullReformat;
    scope.Done();
    return ok;
}

bool TQzRTFEngineEdit::Backspace() {
    if (!RTFData()->FirstParOrNull() || !Cursor().active_paragraph) return false;
    TEditScope scope(*this, true);
    const bool undo = UndoOn();
    if (undo) Document().StartUndolevel();
    const bool ok = DeleteBack();
    if (undo) Document().EndUndolevel();
    scope.Done();
    return ok;
}

bool TQzRTFEngineEdit::DeleteCharsAt(TParagraph* p, int from, int to) {
    TQzRTFDataCollection& doc = Document();
    // Both ends are clamped and an empty range is refused. from 5 with to 3 gives to 5 and false.
    from = std::clamp(from, 0, p->CharCount());
    to = std::clamp(to, from, p->CharCount());
    if (from >= to) return false;
    // Each character of the range is checked with checkClearSelection set; one protected character
    // refuses the whole deletion.
    for (int i = from; i < to; ++i)
        if (IsProtected(p, i, true) & qzNoDeleteChar) return false;
    // An object asks first and takes its pair partner with it.
    TParagraph* partnerPar = nullptr;
    int partnerPos = -1;
    // Only a one-character deletion of an object asks OnTextObjectDelete, which may refuse. A
    // paired object also finds the paragraph and position of its partner tag.
    if (to - from == 1 && p->IsCharObject(from)) {
        TQzTextObj* o = p->GetObjectRef(from);
        if (o && OnTextObjectDelete && !OnTextObjectDelete(*this, *o)) return false;
        if (o && o->HasMode(qzobjUsedPairwise)) {
            int idx = from;
            partnerPar = o->IsOpening() ? o->GetEndTag(p, idx) : o->GetStartTag(p, idx);
            partnerPos = idx;
        }
        FieldSpansChanged();
    }
    const bool undo = UndoOn();
    // The partner is deleted only when its position lies in its paragraph and outside the deleted
    // range.
    if (partnerPar && partnerPos >= 0 && partnerPos < partnerPar->CharCount() &&
        !(partnerPar == p && partnerPos >= from && partnerPos < to)) {
        // The later of the two goes first so that the earlier position stays valid.
        const bool partnerLater = partnerPar != p ? true : partnerPos > from;
        // A partner in another paragraph is treated as later. Say a start tag is at 2 and an end
        // tag at 7 in one paragraph: deleting at 2 removes 7 here and then 2 below. Deleting at 7
        // takes the other branch, which removes 7, then 2, and puts the cursor at 2.
        if (partnerLater) {
            if (undo) doc.UndoSaveTextDelete(partnerPar, partnerPos, 1);
            partnerPar->DeleteChars(partnerPos, 1);
            partnerPar->IncludeProp(paprMustInit);
        } else {
            if (undo) doc.UndoSaveTextDelete(p, from, to - from);
            p->DeleteChars(from, to - from);
            if (undo) doc.UndoSaveTextDelete(p, partnerPos, 1);
            p->DeleteChars(partnerPos, 1);
            p->IncludeProp(paprMustInit);
            Cursor().SetPosition(p, partnerPos);
            NeedFullReformat = true;
            return true;
        }
        // Two paragraphs changed, so a one-paragraph reformat is not enough.
        if (partnerPar != p) NeedFullReformat = true;
    }
    if (undo) doc.UndoSaveTextDelete(p, from, to - from);
    p->DeleteChars(from, to - from);
    p->IncludeProp(paprMustInit);
    // A deletion within one paragraph lets AfterEdit reformat just this paragraph.
    FLastTypedPar = p;
    Cursor().MoveTo(p, from, true);
    Cursor().ShowCAtLineEnd = false;
    return true;
}

bool TQzRTFEngineEdit::RemoveEmptyPar(TParagraph* p, bool backwards) {
    TQzRTFDataCollection& doc = Document();
    // Only an empty paragraph that the document allows to delete is removed: not a cell, not one
    // with child paragraphs, and only when a text paragraph exists in the direction of the move.
    if (p->CharCount() != 0 || p->Cell() || p->HasChildren() || !doc.MayDeletePar(p, p->ParagraphType())) return false;
    // next is the following sibling only when it is a text paragraph, and the breaks pass only to
    // it.
    TParagraph* next = p->NextPar() && QzIsTextPar(p->NextPar()) ? p->NextPar() : nullptr;
    TParagraph* target = backwards ? QzPrevTextPar(p) : QzNextTextPar(p);
    if (!target) return false;
    if (IsProtected(p, 0) & qzNoDeletePar) return false;
    const bool undo = UndoOn();
    if (next) {
        // Breaks and column settings of the removed paragraph pass to the next one.
        const bool passPage = p->HasProp(paprNewPage) && !next->HasProp(paprNewPage);
        const bool passSection = p->HasProp(paprNewSection) && !next->HasProp(paprNewSection);
        bool passColumns = false;
        for (int code : {QzAT_COLUMNS, QzAT_COLUMN_X, QzAT_COLRES3}) passColumns = passColumns || (p->AHasAttrib(code) && !next->AHasAttrib(code));
        // Page and section breaks and the three column attributes pass only where next lacks them,
        // so next keeps its own. next is saved once for undo before any change.
        if (passPage || passSection || passColumns) {
            if (undo) doc.UndoBufferSaveTo(next, qzuUpdateAttr, false, 0, qzutDeleteText);
            if (passPage) next->IncludeProp(paprNewPage);
            if (passSection) next->IncludeProp(paprNewSection);
            for (int code : {QzAT_COLUMNS, QzAT_COLUMN_X, QzAT_COLRES3}) {
                int v = 0;
                if (p->AGet(code, v) && !next->AHasAttrib(code)) next->ASet(code, v);
            }
        }
        next->IncludeProp(paprMustReformat);
    }
    // The paragraph before is marked too: reformatting starts on a page that cannot hold the
    // removed paragraph's lines before its own.
    if (TParagraph* prev = QzPrevTextPar(p)) prev->IncludeProp(paprMustReformat);
    // The paragraph is recorded for reinsertion before deletion. The cursor's target position is
    // taken first: moving backwards into a 7-character paragraph gives 7.
    if (undo) doc.UndoBufferSaveTo(p, qzuInsertPar, false, 0, qzutDeleteText);
    const int targetPos = backwards ? target->CharCount() : 0;
    p->DeleteParagraph();
    NeedFullReformat = FNeedNewPageReformat = true;
    Cursor().MoveTo(target, targetPos, true);
    // Moving backwards shows the caret at the end of the previous paragraph's last line.
    Cursor().ShowCAtLineEnd = backwards;
    return true;
}

bool TQzRTFEngineEdit::JoinWithNext(TParagraph* p) {
    TQzRTFDataCollection& doc = Document();
    TQzRTFDataCursor& c = Cursor();
    // Joining works only when the next text paragraph is p's sibling or first child; for a
    // sibling, neither may be a table cell.
    TParagraph* next = QzNextTextPar(p);
    if (!next) return false;
    const bool sibling = next == p->NextPar();
    const bool firstChild = next == p->ChildPar();
    // Cells and tables are never joined with their neighbours.
    if ((!sibling && !firstChild) || (sibling && (p->IsTableCell() || next->IsTableCell()))) return false;
    // Both the end of p and the start of next must allow paragraph deletion.
    if ((IsProtected(p, p->CharCount(), true) & qzNoDeletePar) || (IsProtected(next, 0, true) & qzNoDeletePar)) return false;
    const bool undo = UndoOn();
    // A page or column break before the next paragraph goes first, alone.
    if (next->HasProp(paprNewPage) || next->HasProp(paprNewColumn)) {
        // The break is removed as a step of its own, and the paragraphs stay separate until the
        // next delete.
        if (undo) doc.UndoBufferSaveTo(next, qzuUpdatePROP, false, 0, qzutDeleteText);
        next->ExcludeProp(paprNewPage);
        next->ExcludeProp(paprNewColumn);
        next->IncludeProp(paprMustReformat);
        NeedFullReformat = FNeedNewPageReformat = true;
        return true;
    }
    // at is where next's text begins after the join, and where the cursor goes.
    const int at = p->CharCount();
    if (p->HasObjects() || next->HasObjects()) FieldSpansChanged();
    bool joined = false;
    if (sibling) {
        // Two empty paragraphs that are the whole text: the cursor empties the block and p goes.
        TQzRTFDataBlock* block = p->RTFDataBlock();
        // Applies only when p is the block's first text paragraph and next is its last inner
        // paragraph, both empty and without children. The structure is then untrusted, so the body
        // is paged from its start.
        if (at == 0 && next->CharCount() == 0 && !next->ChildPar() && block && block->LastInnerPar() == next &&
            QzFirstTextIn(block->FirstPar()) == p) {
            NeedFullReformat = FNeedNewPageReformat = true;
            FStructureTrusted = false;
            return c.ClearTextInbetween(p, at, next, 0, undo);
        }
        // The cursor's range deletion from the end of p to the start of next merges the two,
        // recording undo when it is on.
        joined = c.ClearTextInbetween(p, at, next, 0, undo);
    } else {
        // For a first child, all of p is saved, and DeleteParagraphEnd merges its end with the
        // child.
        if (undo) doc.UndoBufferSaveTo(p, qzuReplaceParTotal, false, 0, qzutDeleteText);
        joined = p->DeleteParagraphEnd();
    }
    if (!joined) return false;
    p->IncludeProp(paprMustInit);
    NeedFullReformat = FNeedNewPageReformat = true;
    c.MoveTo(p, at, true);
    c.ShowCAtLineEnd = false;
    return true;
}

bool TQzRTFEngineEdit::DeleteForward() {
    TQzRTFDataCursor& c = Cursor();
    // A real selection is deleted as a whole instead of one character, and the body is paged again
    // from its start.
    if (c.IsSelected(true)) {
        NeedFullReformat = true;
        FStructureTrusted = false;
        return c.ClearSelection(false, false, true);
    }
    if (c.IsSelected()) c.HideSelection();
    TParagraph* p = c.active_paragraph;
    const int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    // An empty paragraph is removed first, moving the cursor to the next one; if that is refused,
    // the delete goes on to joining.
    if (p->CharCount() == 0 && RemoveEmptyPar(p, false)) return true;
    bool ok = false;
    if (pos < p->CharCount()) {
        int end = pos + 1;
        // A high surrogate followed by a low one is deleted as one character: at pos 3 with a pair
        // at 3 and 4, the range is 3 to 5.
        if (IsHighSurrogate(p->CharAt(pos)) && end < p->CharCount() && IsLowSurrogate(p->CharAt(end))) ++end;
        ok = DeleteCharsAt(p, pos, end);
    } else {
        // At the paragraph end, the next paragraph is joined to this one.
        ok = JoinWithNext(p);
    }
    if (ok) LoadWritingAttr();
    return ok;
}

bool TQzRTFEngineEdit::DeleteBack() {
    TQzRTFDataCursor& c = Cursor();
    if (c.IsSelected(true)) {
        NeedFullReformat = true;
        FStructureTrusted = false;
        return c.ClearSelection(false, false, true);
    }
    if (c.IsSelected()) c.HideSelection();
    TParagraph* p = c.active_paragraph;
    const int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    bool ok = false;
    if (p->CharCount() == 0 && RemoveEmptyPar(p, true)) {
        ok = true;
    } else if (pos > 0) {
        int start = pos - 1;
        // Backwards, a low surrogate at pos-1 takes its high partner at pos-2 with it.
        if (IsLowSurrogate(p->CharAt(start)) && start > 0 && IsHighSurrogate(p->CharAt(start - 1))) --start;
        ok = DeleteCharsAt(p, start, pos);
    } else {
        TParagraph* prev = QzPrevTextPar(p);
        // At the start of a paragraph, p is joined to the previous text paragraph only when that
        // paragraph is its previous sibling or its parent; the join runs on the previous
        // paragraph.
        if (prev && (prev == p->PrevPar() || prev == p->ParentPar())) ok = JoinWithNext(prev);
    }
    if (ok) LoadWritingAttr();
    return ok;
}

bool TQzRTFEngineEdit::DeleteWord(bool forward) {
    TQzRTFDataCursor& c = Cursor();
    if (!RTFData()->FirstParOrNull() || !c.active_paragraph) return false;
    // With a real selection, a word delete deletes the selection through DeleteOne or Backspace.
    if (c.IsSelected(true)) return forward ? DeleteOne() : Backspace();
    TParagraph* p = c.active_paragraph;
    const int pos = std::clamp(c.active_posinpar, 0, p->CharCount());
    const int n = p->CharCount();
    // Blanks are space, tab and the no-break space.
    auto blank = [&](int i) { const char16_t ch = p->CharAt(i); return ch == u' ' || ch == 9 || ch == 160; };
    int a = pos, b = pos;
    // Forward, the range runs to the next word-end delimiter and then over the blanks after it; at
    // the paragraph end, the delete key's join is used instead.
    if (forward) {
        if (pos >= n) return DeleteOne();
        while (b < n && !TQzRTFDataCursor::IsWordEndDelimiter(p->CharAt(b))) ++b;
        while (b < n && blank(b)) ++b;
        if (b == pos) ++b;  // a lone delimiter is a word of its own
    } else {
        if (pos == 0) return Backspace();
        while (a > 0 && blank(a - 1)) --a;
        // Backward, the blanks before the cursor are skipped first, then the word characters back
        // to a word-start delimiter. If no word character was passed, one more character before
        // the blanks is taken.
        const int wordEnd = a;
        while (a > 0 && !TQzRTFDataCursor::IsWordStartDelimiter(p->CharAt(a - 1))) --a;
        if (a == wordEnd && a > 0) --a;
    }
    // The scope opens only once the range is known, so the early returns above run actions with
    // their own scopes.
    TEditScope scope(*this, true);
    const bool undo = UndoOn();
    if (undo) Document().StartUndolevel();
    const bool ok = DeleteCharsAt(p, a, b);
    if (undo) Document().EndUndolevel();
    if (ok) LoadWritingAttr();
    scope.Done();
    return ok;
}

// ---------------------------------------------------------------- reformat

void TQzRTFEngineEdit::DoReformatRange(TParagraph* first, TParagraph* last) {
    // ReformatChanged compares against the version recorded here: an equal version means the
    // structure has not changed since the layout was last updated.
    Layout().ReformatRange(*first, *last);
    FLayoutStructureVersion = QzStructureVersion();
}

TQzEngineReformatRange TQzRTFEngineEdit::ReformatChanged(bool renumber) {
    // The stale range is trusted only when the structure version has not changed since the last
    // layout update.
    return ReformatStale(renumber, QzStructureVersion() == FLayoutStructureVersion);
}

TQzEngineReformatRange TQzRTFEngineEdit::ReformatStale(bool renumber, bool trusted) {
    TQzEngineReformatRange r;
    TQzRTFDataBlock* body = RTFData();
    // Structural paragraphs are skipped. Any other paragraph without a layout, or marked
    // paprMustInit or paprMustReformat, widens the range from the first such paragraph to the
    // last, so stale paragraphs 3 and 8 give 3 to 8.
    for (TParagraph* p = body->FirstParOrNull(); p; p = p->GetNext()) {
        if (QzIsStructuralPar(p)) continue;
        if (!ParLayoutOrNull(*p) || p->HasProp(paprMustInit) || p->HasProp(paprMustReformat)) {
            if (!r.First) r.First = p;
            r.Last = p;
        }
    }
    // Numbering is updated from the first stale paragraph before measuring.
    if (renumber) body->RenumberText(r.First);
    if (r.First && trusted) {
        DoReformatRange(r.First, r.Last);
    } else {
        // Nothing stale (another view formatted the change), or paragraphs may have gone
        // where no stale mark tells: the old pages may name freed paragraphs, so the body is
        // paged again from its start (stale paragraphs alone are measured).
        Layout().RepageAll();
        FLayoutStructureVersion = QzStructureVersion();
        r = {};
        r.FullReformat = true;
    }
    // Both paths end by reordering the pages to paint.
    ReorderPaintPages();
    return r;
}

void TQzRTFEngineEdit::ReformatAll(bool initializeAll) {
    // While locked, the request is only noted; Unlock runs it, in full if any deferred request
    // asked for that.
    if (Locked()) {
        FPendingReformat = true;
        FPendingFull = FPendingFull || initializeAll;
        return;
    }
    // A layout without pages is formatted in full; otherwise the body is paged again.
    if (initializeAll || Layout().Pages().empty()) Layout().FormatAll();
    else Layout().RepageAll();
    FLayoutStructureVersion = QzStructureVersion();
    ReorderPaintPages();
}

void TQzRTFEngineEdit::AfterEdit(bool handlePaint) {
    TQzRTFDataCollection& doc = Document();
    // A locked engine notes the edit and skips the reformat, the broadcast and painting.
    if (Locked()) {
        FPendingReformat = true;
        return;
    }
    TQzEngineReformatRange range;
    // With no full reformat requested, the last typed paragraph alone is reformatted, whether it
    // is in the body or in another block.
    if (!NeedFullReformat && FLastTypedPar && FLastTypedPar->RTFDataBlock() == RTFData()) {
        // Only the characters of one paragraph changed.
        range.First = range.Last = FLastTypedPar;
        DoReformatRange(FLastTypedPar, FLastTypedPar);
        ReorderPaintPages();
    } else if (!NeedFullReformat && FLastTypedPar) {
        // A header, footer or note: its pages are made again with the body's.
        range.First = range.Last = FLastTypedPar;
        DoReformatRange(FLastTypedPar, FLastTypedPar);
        ReorderPaintPages();
    } else {
        // Engine edits mark a live paragraph before every one they remove; a deleted
        // selection may take tables and paragraphs with it unmarked.
        range = ReformatStale(FNeedNewPageReformat, FStructureTrusted);
        // FullReformat is set even when a range was found, telling other views that page breaks
        // may have moved.
        range.FullReformat = true;
    }
    InvalidateBuffer();
    // The other views of the document reformat the same range.
    if (doc.EngineCount() > 1) doc.BroadcastToEngines(qzmsgReformat, &range, this);
    // Caret, scrolling and repaint callbacks run only when the caller asked for them; keys handled
    // inside InputString follow its handlePaint.
    if (handlePaint) {
        UpdateCaret();
        ScrollToCaret();
        if (OnInvalidate) OnInvalidate(*this);
        if (OnCaretMoved) OnCaretMoved(*this);
    }
}

void TQzRTFEngineEdit::EngineNotification(int code, void* param) {
    switch (code) {
        case qzmsgReformat: {
            if (FBusy > 0) return;  // our own action reformats when it ends
            // While locked, the broadcast range is dropped, and Unlock reformats whatever is
            // stale.
            if (Locked()) {
                FPendingReformat = true;
                return;
            }
            const auto* range = static_cast<const TQzEngineReformatRange*>(param);
            // A model broadcast carries no param, so the stale paragraphs are found by scanning,
            // trusted only if the structure version is unchanged.
            if (range && range->First && range->Last) {
                DoReformatRange(range->First, range->Last);
                ReorderPaintPages();
            } else {
                ReformatChanged();
            }
            InvalidateBuffer();
            UpdateCaret();
            if (OnInvalidate) OnInvalidate(*this);
            break;
        }
        // Loading, clearing and full-reformat requests format everything; while busy or locked
        // they are deferred as full.
        case qzmsgReformatAll: case qzmsgTextLoaded: case qzmsgClearEnd:
            if (FBusy > 0 || Locked()) {
                FPendingReformat = FPendingFull = true;
                return;
            }
            ReformatAll(true);
            InvalidateBuffer();
            UpdateCaret();
            if (OnInvalidate) OnInvalidate(*this);
            break;
        case qzmsgRepaint: case qzmsgSelectionChanged: case qzmsgSelectionCleared:
            InvalidateBuffer();
            // During an action the buffer is invalidated, but OnInvalidate is not called.
            if (FBusy == 0 && OnInvalidate) OnInvalidate(*this);
            break;
        case qzmsgCursorMoved:
            // OnCaretMoved fires only when UpdateCaret reports a change and no action is running.
            if (FBusy == 0 && UpdateCaret() && OnCaretMoved) OnCaretMoved(*this);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- locking

void TQzRTFEngineEdit::Lock() {
    // Lock waits until the process-wide mutex is free. The count lets Unlock and the destructor
    // release exactly what this engine took.
    EngineMutex().lock();
    ++FLockCount;
}

void TQzRTFEngineEdit::Unlock() {
    // An Unlock without a matching Lock does nothing.
    if (FLockCount <= 0) return;
    --FLockCount;
    EngineMutex().unlock();
    // The deferred reformat runs only at the outermost Unlock: in full if any deferred request
    // wanted that, otherwise through the stale scan.
    if (FLockCount == 0 && FPendingReformat) {
        FPendingReformat = false;
        const bool full = FPendingFull;
        FPendingFull = false;
        if (full) ReformatAll(true);
        else ReformatChanged();
        InvalidateBuffer();
        UpdateCaret();
        if (OnInvalidate) OnInvalidate(*this);
    }
}

}  // namespace lumvex
