// TQzRTFEngineBasis: document attachment, the protection test and the field-span cache.
#include "layout/engine_basis.h"

#include <algorithm>

#include "base/errors.h"
#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/cursor.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"
#include "layout/layout_types.h"

namespace lumvex {

namespace {

// Only objects used pairwise (opening and closing tags) take part in the open-object stack; null
// answers false.
bool IsPairObject(const TQzTextObj* o) { return o && o->HasMode(qzobjUsedPairwise); }

// types is a bit set, and an object matches when the bit of its type is set.
bool OfType(const TQzTextObj* o, TQzTextObjTypes types) { return o && (types & QzObjTypeBit(o->ObjType())) != 0; }

// Applies the pair objects of par before position `end` to the stack of open objects.
void Advance(const TParagraph& par, int end, TQzTextObjTypes types, std::vector<TQzTextObj*>& stack) {
    if (par.ObjectRefCount() == 0) return;
    // Objects at end and after it are not applied; a negative end applies none.
    end = std::min(end, par.CharCount());
    for (int i = 0; i < end; ++i) {
        if (!par.IsCharObject(i)) continue;
        TQzTextObj* o = par.GetObjectRef(i);
        if (!IsPairObject(o) || !OfType(o, types)) continue;
        if (o->IsOpening()) {
            stack.push_back(o);
        } else if (o->IsClosing()) {
            // Pairs nest: a closing tag ends the innermost open object of its type.
            auto it = std::find_if(stack.rbegin(), stack.rend(), [&](const TQzTextObj* s) { return s->ObjType() == o->ObjType(); });
            // std::next(it).base() turns the reverse iterator into a forward one at the same
            // element. Example: with stack [link, field], a closing field removes field and keeps
            // link; a closing tag with no open match is ignored.
            if (it != stack.rend()) stack.erase(std::next(it).base());
        }
    }
}

// Text objects whose name keeps them editable under ppIsTextObjectCustom.
bool IsStandardFieldName(const TQzTextObj& o) {
    for (std::u16string_view n : {u"ERROR", u"PAGE", u"NUMPAGES", u"NEXTPAGE", u"PRIORPAGE", u"SECTIONPAGES", u"DATE", u"TIME"})
        if (o.NameIs(n)) return true;
    return false;
}

}  // namespace

TQzRTFEngineBasis::TQzRTFEngineBasis(TQzRTFDataCollection& doc, IMeasurer* measurer, TQzLayoutOptions options)
    : FDoc(doc), FOwnLayout(std::make_unique<TQzDocumentLayout>(doc, measurer, options)), FLayout(FOwnLayout.get()) {
    Attach();
}

TQzRTFEngineBasis::TQzRTFEngineBasis(TQzDocumentLayout& layout) : FDoc(layout.Document()), FLayout(&layout) { Attach(); }

void TQzRTFEngineBasis::Attach() {
    // Registers with the document, then offers its line source, then points a cursor that has no
    // block at the body.
    FDoc.SetRTFEngine(this, true);
    EnsureLineSource();
    if (!FDoc.Cursor().RTFData()) FDoc.Cursor().SetRTFData(FDoc.Body());
}

void TQzRTFEngineBasis::EnsureLineSource() {
    // Every engine answers the same: paragraphs keep one layout record for all views.
    if (!FDetached && !FDoc.Cursor().FLineSource) FDoc.Cursor().FLineSource = &FLineSource;
}

TQzRTFEngineBasis::~TQzRTFEngineBasis() {
    if (FDetached) return;
    TQzRTFDataCursor& c = FDoc.Cursor();
    // The cursor's line source is cleared only when it is this engine's, so another engine's
    // source stays.
    if (c.FLineSource == &FLineSource) c.FLineSource = nullptr;
    if (FCursorProtectionHooked) c.OnIsProtected = nullptr;  // it asks this engine
    FDoc.SetRTFEngine(this, false);
}

void TQzRTFEngineBasis::DataNotification(TQzRTFDataCollection& doc, int code, void* param) {
    (void)doc;
    if (FDetached) return;
    switch (code) {
        case qzmsgReformat: {
            const auto* range = static_cast<const TQzEngineReformatRange*>(param);
            // A reformat without range data, or one where objects changed or that is full, drops
            // the cached spans; other reformats keep them.
            if (!range || range->ObjectsChanged || range->FullReformat) DropFieldSpans();
            break;
        }
        case qzmsgReformatAll: case qzmsgTextLoaded: case qzmsgClearStart: case qzmsgClearEnd: case qzmsgBlockDestroying:
        case qzmsgTextObjectGone: case qzmsgBlockAppended:
            DropFieldSpans();
            break;
        case qzmsgDestroying:
            // The document goes first: nothing may be touched any more.
            FDetached = true;
            FFieldSpans.clear();
            // Returns without calling EngineNotification, unlike every other code, including the
            // ones that dropped spans.
            return;
        default:
            break;
    }
    EngineNotification(code, param);
}

void TQzRTFEngineBasis::ApplyProtectionToCursor() {
    TQzRTFDataCursor& c = FDoc.Cursor();
    // The cursor bits are rebuilt from zero on each call, and only the three props below map to
    // them.
    c.FProtection = 0;
    if (ProtectedProp.Has(TProtectProp::ppProtectSelectedTextToo)) c.FProtection |= lumvex::ppProtectSelectedTextToo;
    if (ProtectedProp.Has(TProtectProp::ppProtectSelectedWholeTextToo)) c.FProtection |= lumvex::ppProtectSelectedWholeTextToo;
    if (ProtectedProp.Has(TProtectProp::ppDontUseAttrOfProtected)) c.FProtection |= lumvex::ppDontUseAttrOfProtected;
    if (ProtectedProp.Empty()) {
        // With no protection prop set, the hook is removed only when this engine installed it.
        if (FCursorProtectionHooked) c.OnIsProtected = nullptr;
        FCursorProtectionHooked = false;
        return;
    }
    FCursorProtectionHooked = true;
    c.OnIsProtected = [this](const TParagraph& par, int pos) {
        // The cursor hook asks only whether deleting a character is refused, that is the
        // qzNoDeleteChar bit of IsProtected.
        return (IsProtected(const_cast<TParagraph*>(&par), pos) & qzNoDeleteChar) != 0;
    };
}

void TQzRTFEngineBasis::EnableProtection() {
    // FProtectionDisabled counts nested disables; while it is above 0, IsProtected answers 0 and
    // IsProtectedRow false. Enabling more often than disabling throws.
    if (FProtectionDisabled <= 0) throw Error("too many EnableProtection()!");
    --FProtectionDisabled;
}

// ---------------------------------------------------------------- field spans

const std::vector<TQzTextObj*>* TQzRTFEngineBasis::StackAtStart(TParagraph* par, TQzTextObjTypes types) {
    TQzRTFDataBlock* block = par->RTFDataBlock();
    auto it0 = std::find_if(FFieldSpans.begin(), FFieldSpans.end(), [&](const TFieldSpans& f) { return f.Types == types; });
    if (it0 == FFieldSpans.end()) {
        // The cache holds up to 4 type sets; when a fifth is needed, the oldest entry at the front
        // is dropped.
        if (FFieldSpans.size() >= 4) FFieldSpans.erase(FFieldSpans.begin());
        FFieldSpans.emplace_back();
        it0 = std::prev(FFieldSpans.end());
    }
    TFieldSpans& fs = *it0;
    // An entry is rebuilt when invalid, after a structure change, or when par lies in another
    // block than the cached one, so asking about two blocks in turn with the same types rebuilds
    // each time.
    if (!fs.Valid || fs.StructureVersion != QzStructureVersion() || fs.Block != block) {
        fs.OpenAtStart.clear();
        fs.Block = block;
        fs.Types = types;
        fs.StructureVersion = QzStructureVersion();
        fs.Valid = true;
        ++FFieldSpanBuilds;
        std::vector<TQzTextObj*> stack;
        for (TParagraph* p = block ? block->FirstParOrNull() : nullptr; p; p = p->GetNext()) {
            // One walk over the block stores a copy of the stack open at each paragraph start, but
            // only when it is not empty, so a missing entry means nothing is open there.
            if (!stack.empty()) fs.OpenAtStart.emplace(p, stack);
            Advance(*p, p->CharCount(), types, stack);
        }
    }
    auto it = fs.OpenAtStart.find(par);
    return it == fs.OpenAtStart.end() ? nullptr : &it->second;
}

std::vector<TQzTextObj*> TQzRTFEngineBasis::OpenCodesAt(TParagraph* par, int posinpar, TQzTextObjTypes checkedCodes) {
    std::vector<TQzTextObj*> stack;
    // A null paragraph, a paragraph in no block, or an empty type set answers an empty stack.
    if (!par || !par->RTFDataBlock() || checkedCodes == 0) return stack;
    if (const auto* start = StackAtStart(par, checkedCodes)) stack = *start;
    // Only objects before posinpar are applied, so a tag at posinpar itself does not count yet.
    Advance(*par, posinpar, checkedCodes, stack);
    return stack;
}

TQzTextObj* TQzRTFEngineBasis::OpenCodeAt(TParagraph* par, int posinpar, TQzTextObjTypes checkedCodes) {
    const std::vector<TQzTextObj*> stack = OpenCodesAt(par, posinpar, checkedCodes);
    // The innermost open object is the one pushed last.
    return stack.empty() ? nullptr : stack.back();
}

// ---------------------------------------------------------------- protection test

bool TQzRTFEngineBasis::CharCounts(const TParagraph& par, int pos) const {
    std::uint32_t word = 0;
    // With ppNoEditAfterProtection, pos is clamped to 0..CharCount, so the position after the last
    // character also gets an attribute; otherwise only real character positions can count.
    if (ProtectedProp.Has(TProtectProp::ppNoEditAfterProtection)) {
        if (par.CharCount() == 0) return false;
        word = par.GetCharAttrIndexAt(std::clamp(pos, 0, par.CharCount()));
    } else {
        if (pos < 0 || pos >= par.CharCount()) return false;
        word = par.CharAttrWord(pos);
    }
    TQzCharAttr ca;
    // No props, or an attribute index that is not found, means the character does not count.
    if (!par.RTFProps() || !par.RTFProps()->Attributes().GetCharAttr(word & QzCF_IndexMask, ca)) return false;
    const int on = ca.Has(QzAT_CharStyleON) ? ca.Get(QzAT_CharStyleON) : 0;
    const int mask = ca.Has(QzAT_CharStyleMask) ? ca.Get(QzAT_CharStyleMask) : 0;
    // A style holds only when its bit is set in both the on value and the mask.
    auto holds = [&](TOneWrtStyle s) { return (on & QzSTY(s)) && (mask & QzSTY(s)); };
    return (ProtectedProp.Has(TProtectProp::ppProtected) && holds(afsProtected)) ||
           (ProtectedProp.Has(TProtectProp::ppHidden) && holds(afsHidden));
}

TQzProtectedMode TQzRTFEngineBasis::ObjectProtection(TParagraph& par, int posinpar) const {
    // Only an object character at a valid position can be protected here.
    if (posinpar < 0 || posinpar >= par.CharCount() || !par.IsCharObject(posinpar)) return 0;
    TQzTextObj* o = par.GetObjectRef(posinpar);
    if (!o) return 0;
    constexpr TQzProtectedMode both = qzNoOverwrite | qzNoDeleteChar;
    // An object's own check callback decides alone, ahead of every prop.
    if (o->FOnCheckProtection) return o->FOnCheckProtection(*o) ? both : 0;
    const TQzTextObjType t = o->ObjType();
    const auto has = [&](TProtectProp p) { return ProtectedProp.Has(p); };
    // ppIsTextObjectCustom spares the standard field names, but ppIsTextObject protects every text
    // object whatever its name.
    if ((has(TProtectProp::ppProtectionTextObjects) && o->HasMode(qzobjWithinProtected)) ||
        (has(TProtectProp::ppIsInsertpoint) && t == qzobjMergeField) ||
        (has(TProtectProp::ppIsBookmark) && t == qzobjBookmark) || (has(TProtectProp::ppIsHyperlink) && t == qzobjHyperlink) ||
        (has(TProtectProp::ppIsTextObjectCustom) && t == qzobjTextObject && !IsStandardFieldName(*o)) ||
        (has(TProtectProp::ppIsTextObject) && t == qzobjTextObject) || (has(TProtectProp::ppIsImageObject) && t == qzobjImage))
        return both;
    return 0;
}

namespace {

bool SubtreeProtected(const TParagraph* p) {
    // Scans p and the paragraphs after it while p contains them, that is its subtree in reading
    // order, for a direct protection attribute.
    for (const TParagraph* q = p; q && p->Contains(q); q = q->GetNext())
        if (q->AGetDef(QzAT_ParProtected, 0) != 0) return true;
    return false;
}

bool ParProtected(const TParagraph* par) {
    const TQzParagraphType t = par->ParagraphType();
    // A table or row counts as protected when any paragraph inside it is.
    if (t == qzIsTable || t == qzIsTableRow) return SubtreeProtected(par);
    if (par->AGetDefInherited(QzAT_ParProtected, 0) != 0) return true;
    // The enclosing cell, row and table.
    const TParagraph* p = par;
    while (p->ParentPar()) {
        const TQzParagraphType pt = p->ParagraphType();
        const TQzParagraphType up = p->ParentPar()->ParagraphType();
        // The climb passes only through standard paragraphs and rows into a standard paragraph,
        // row or table parent, and stops at any other pair; each ancestor reached is tested
        // directly.
        if (!(pt == qzIsSTDPar || pt == qzIsTableRow) || !(up == qzIsSTDPar || up == qzIsTableRow || up == qzIsTable)) break;
        p = p->ParentPar();
        if (p->AGetDef(QzAT_ParProtected, 0) != 0) return true;
    }
    return false;
}

}  // namespace

TQzProtectedMode TQzRTFEngineBasis::IsProtected(TParagraph* par, int posinpar, bool checkClearSelection) {
    if (!par || FProtectionDisabled > 0) return 0;
    const auto has = [&](TProtectProp p) { return ProtectedProp.Has(p); };
    TQzProtectedMode r = 0;
    const int count = par->CharCount();
    // Paragraph protection overrides every other test with qzProtectedAll, and an HTML list
    // paragraph refuses typing, overwriting and deleting.
    if (has(TProtectProp::ppParProtected) && ParProtected(par)) {
        r = qzProtectedAll;
    } else if (par->ParagraphType() == qzIsHTML_UOL) {
        r = qzNoOverwrite | qzNoInsertChar | qzNoDeleteChar;
    } else {
        if (has(TProtectProp::ppProtected) || has(TProtectProp::ppHidden)) {
            // Example: protected characters 3..6. At pos 4, characters 4 and 3 both count, so
            // inserting is refused too; at pos 3, character 2 is free, so inserting before the run
            // stays allowed. At pos 0, the last character of the previous paragraph decides about
            // inserting.
            if (CharCounts(*par, posinpar)) {
                r |= qzNoOverwrite | qzNoDeleteChar;
                if (posinpar > 0 && posinpar < count && CharCounts(*par, posinpar - 1)) r |= qzNoInsertPar | qzNoInsertChar;
                if (posinpar == 0)
                    if (TParagraph* prev = par->prev(); prev && prev->CharCount() > 0 && CharCounts(*prev, prev->CharCount() - 1))
                        r |= qzNoInsertChar;
            }
        }
        bool objectTestsDone = false;
        if (has(TProtectProp::ppAllExceptForEditFields) || has(TProtectProp::ppNoNewParagraphsInEditFields)) {
            // Either of the edit-field modes marks the object tests done, so the text-object pass
            // and ObjectProtection are skipped.
            objectTestsDone = true;
            TQzTextObj* f = OpenCodeAt(par, posinpar, QzObjTypeBit(qzobjMergeField));
            if (has(TProtectProp::ppAllExceptForEditFields)) {
                // Inside an editable merge field that is not protected, only its closing tag is
                // guarded; anywhere else everything is refused, overriding the character bits.
                if (f && f->HasMode(qzobjWithinEditable) && !f->HasMode(qzobjWithinProtected)) {
                    const TQzTextObj* at = posinpar < count && par->IsCharObject(posinpar) ? par->GetObjectRef(posinpar) : nullptr;
                    if (at && at->IsClosing() && at->ObjType() == qzobjMergeField) r |= qzNoOverwrite | qzNoDeletePar | qzNoDeleteChar;
                } else {
                    r = qzProtectedAll;
                }
            }
            if (has(TProtectProp::ppNoNewParagraphsInEditFields) && f) r |= qzNoInsertPar | qzNoDeletePar;
        } else if (has(TProtectProp::ppIsMergedText)) {
            if (OpenCodeAt(par, posinpar, QzObjTypeBit(qzobjMergeField))) {
                objectTestsDone = true;
                // Inside a merge field everything is refused; at its closing tag, deleting is
                // allowed unless ppIsInsertpoint is set.
                r = qzProtectedAll;
                const TQzTextObj* at = posinpar < count && par->IsCharObject(posinpar) ? par->GetObjectRef(posinpar) : nullptr;
                if (at && at->IsClosing() && at->ObjType() == qzobjMergeField && !has(TProtectProp::ppIsInsertpoint)) r &= ~qzNoDeleteChar;
            }
        }
        if (!objectTestsDone && has(TProtectProp::ppProtectionTextObjects)) {
            const TQzTextObjTypes types = QzObjTypeBit(qzobjCustom) | QzObjTypeBit(qzobjHyperlink) | QzObjTypeBit(qzobjBookmark) |
                                          QzObjTypeBit(qzobjTextProtection) | QzObjTypeBit(qzobjSPANStyle) | QzObjTypeBit(qzobjCode);
            for (const TQzTextObj* o : OpenCodesAt(par, posinpar, types))
                if (o->HasMode(qzobjWithinProtected)) r = qzProtectedAll;
        }
        if (!objectTestsDone) r |= ObjectProtection(*par, posinpar);
        // A character measured with zero width, other than code 10, cannot be overwritten or
        // deleted; this needs a layout record and a paragraph not waiting to be measured.
        if (has(TProtectProp::ppIsInvisible) && posinpar < count && par->CharAt(posinpar) != 10)
            if (const TQzParLayout* l = ParLayoutOrNull(*par);
                l && !par->HasProp(paprMustInit) && posinpar < static_cast<int>(l->CharPos.size()) &&
                l->CharPos[static_cast<size_t>(posinpar)].Width == 0)
                r |= qzNoOverwrite | qzNoDeleteChar;
    }
    // At the end of the block's last inner paragraph, inserting is allowed again whatever
    // protection was found.
    if (has(TProtectProp::ppAllowEditAtTextEnd) && posinpar >= count && par->RTFDataBlock() &&
        par == par->RTFDataBlock()->LastInnerPar())
        r &= ~(qzNoInsertPar | qzNoInsertChar);
    // With ppNoEditBeforeProtection, typing at the start of a paragraph is refused when its first
    // character cannot be overwritten.
    if (has(TProtectProp::ppNoEditBeforeProtection) && posinpar == 0 && (r & qzNoOverwrite)) r |= qzNoInsertChar;
    // With ppCheckAllText the callback sees every position; otherwise only positions with some
    // protection bit set.
    if (OnCheckProtection && (has(TProtectProp::ppCheckAllText) || r != 0))
        OnCheckProtection(*this, *par, checkClearSelection, r, posinpar);
    return r;
}

bool TQzRTFEngineBasis::IsProtectedRow(TParagraph* rowpar, bool checkSelectedOnly) {
    if (!rowpar || FProtectionDisabled > 0) return false;
    // With checkSelectedOnly, cells without paprCellIsSelected are skipped.
    for (TParagraph* cell = rowpar->ChildPar(); cell; cell = cell->NextPar()) {
        if (checkSelectedOnly && !cell->HasProp(paprCellIsSelected)) continue;
        // The cell and the paragraphs directly inside it.
        for (TParagraph* p = cell; p; p = p == cell ? cell->ChildPar() : p->NextPar()) {
            if (IsProtected(p, 0) & qzNoDeletePar) return true;
            // Positions run from 0 to CharCount inclusive, so the paragraph end is tested too; the
            // first refusal answers true.
            for (int i = 0; i <= p->CharCount(); ++i)
                if (IsProtected(p, i) & qzNoDeleteChar) return true;
        }
    }
    return false;
}

}  // namespace lumvex
