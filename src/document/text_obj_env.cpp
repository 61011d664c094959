// Document-wide text-object work: LoopAllObj, CodeLocate, CodeSelect and the pair and cursor part of TQzObjectEnv.
#include "document/text_obj_env.h"

#include <algorithm>
#include <charconv>

#include "base/unicode.h"
#include "document/document.h"
#include "document/paragraph.h"

namespace lumvex {
namespace {

// A name that carries a tag number ("Mark#12"), split for qzCompareObjTag.
struct TNameAndTag {
    std::u16string Name;
    int Tag = 0;
};

// Answers the whole string as a decimal int. It answers -1 when the string is empty, has anything
// after the digits or does not fit, so "12" gives 12 while "12a" and "" give -1.
int TagNumber(std::u16string_view s) {
    const std::string a = Utf16ToUtf8(s);
    int v = 0;
    const auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
    return a.empty() || ec != std::errc() || p != a.data() + a.size() ? -1 : v;
}

// Without qzCompareObjTag the tag stays 0 and the name is used whole. With it, "Mark#12" gives
// Mark and 12, the # being found at index 4 of 7. A name without a usable "#" keeps its whole text
// and takes its tag from TagNumber: "Mark" gives -1, and "Mark#" also stays whole, since the last
// character is never examined.
TNameAndTag SplitNameAndTag(std::u16string_view aName, TQzCodeLocateOptions options) {
    if (!(options & qzCompareObjTag)) return {std::u16string(aName), 0};
    // The "#" is looked for from the second-to-last character backwards, over at most 20 characters.
    const int n = static_cast<int>(aName.size());
    for (int i = n - 2, steps = 0; i >= 0 && steps < 20; --i, ++steps)
        if (aName[static_cast<size_t>(i)] == u'#')
            return {std::u16string(aName.substr(0, static_cast<size_t>(i))), TagNumber(aName.substr(static_cast<size_t>(i) + 1))};
    return {std::u16string(aName), TagNumber(aName)};
}

// Where a search by name starts.
TParagraph* SearchStart(TQzRTFDataCollection& doc, TQzCodeLocateOptions options, int& pos) {
    TQzRTFDataCursor& cur = doc.Cursor();
    pos = 0;
    // A cursor start wins over qzGlobalSearch when the cursor has an active paragraph; every other
    // start uses position 0.
    if ((options & qzStartAtCursorPosition) && cur.active_paragraph) {
        pos = cur.active_posinpar;
        return cur.active_paragraph;
    }
    if (options & qzGlobalSearch) return doc.FirstPar();
    // Without a global search the cursor's block is searched, falling back to the document body;
    // the answer is null when neither yields a paragraph.
    TQzRTFDataBlock* b = cur.RTFData() ? cur.RTFData() : doc.Body();
    return b ? b->FirstParOrNull() : nullptr;
}

// A quick filter before a character scan. Object references are numbered from 1 to ObjectRefCount,
// so a paragraph none of whose references has the wanted type is skipped.
bool HoldsType(const TParagraph& p, TQzTextObjType code, bool anyType) {
    for (int r = 1; r <= p.ObjectRefCount(); ++r)
        if (const TQzTextObj* o = p.ObjectRef(r); o && (anyType || o->ObjType() == code)) return true;
    return false;
}

// Calls visit(par, pos, obj) for the objects from the start on until it answers true.
template <typename Visit>
bool ScanByName(TQzRTFDataCollection& doc, TQzTextObjType code, TQzCodeLocateOptions options, Visit&& visit) {
    int pos = 0;
    const bool anyType = (options & qzDontCompareObjType) != 0;
    // Only the first paragraph starts at pos; the comma in the step resets pos to 0 for each
    // following one. qzGlobalSearch walks with globalnext instead of GetNext.
    for (TParagraph* p = SearchStart(doc, options, pos); p;
         p = (options & qzGlobalSearch) ? p->globalnext() : p->GetNext(), pos = 0) {
        if (!HoldsType(*p, code, anyType)) continue;
        // std::max keeps a negative cursor position from indexing before the paragraph.
        for (int i = std::max(pos, 0); i < p->CharCount(); ++i) {
            TQzTextObj* o = p->GetObjectRef(i);
            if (o && (anyType || o->ObjType() == code) && visit(p, i, *o)) return true;
        }
    }
    return false;
}

}  // namespace

// The answer counts callback calls, including the one that answered false, so a stop at the third
// object answers 3.
int LoopAllObj(TQzRTFDataCollection& doc, void* param, const TQzLoopAllObjCallback& callBack,
               TQzRTFDataBlock* onlyFromDataBlock) {
    int calls = 0;
    for (int b = doc.BlockCount() - 1; b >= 0; --b) {
        TQzRTFDataBlock* block = doc.Block(b);
        if (onlyFromDataBlock && block != onlyFromDataBlock) continue;
        for (TParagraph* p = block->FirstParOrNull(); p; p = p->GetNext()) {
            // Paragraphs without object references are passed over without a character scan.
            if (p->ObjectRefCount() == 0) continue;
            for (int i = 0; i < p->CharCount(); ++i) {
                TQzTextObj* o = p->GetObjectRef(i);
                if (!o) continue;
                ++calls;
                if (!callBack(doc, *block, *p, param, *o)) return calls;
            }
        }
    }
    return calls;
}

bool CodeLocate(TQzRTFDataCollection& doc, TParagraph*& resultPar, int& resultPosInPar, std::u16string_view aName,
                TQzTextObjType code, TQzTextObjModes cmpModes, TQzCodeLocateOptions options,
                std::u16string_view cmpStr2) {
    // The outputs are cleared first, so a failed search leaves null and 0.
    resultPar = nullptr;
    resultPosInPar = 0;
    const TNameAndTag key = SplitNameAndTag(aName, options);
    const bool byName = options & qzCompareName, bySource = options & qzCompareSource;
    return ScanByName(doc, code, options, [&](TParagraph* p, int i, const TQzTextObj& o) {
        // A zero cmpModes accepts any mode; otherwise the object must share at least one bit with
        // it.
        if (cmpModes && !(o.Mode() & cmpModes)) return false;
        // With both flags the name is compared with the name part of aName and the source with
        // cmpStr2. With qzCompareSource alone the source is compared with the name part of aName.
        // With neither, every object of the type that passes the mode test matches.
        if (byName && bySource) {
            if (!o.CompareName(key.Name) || !o.CompareSource(cmpStr2)) return false;
        } else if (byName) {
            if (!o.CompareName(key.Name)) return false;
        } else if (bySource) {
            if (!o.CompareSource(key.Name)) return false;
        }
        // A name with no readable tag asks for tag -1.
        if ((options & qzCompareObjTag) && o.Tag() != key.Tag) return false;
        resultPar = p;
        resultPosInPar = i;
        return true;
    });
}

bool CodeSelect(TQzRTFDataCollection& doc, std::u16string_view aName, TQzTextObjType code, bool onlyText,
                bool stopAtParEnd, TQzCodeLocateOptions options) {
    const TNameAndTag key = SplitNameAndTag(aName, options);
    return ScanByName(doc, code, options, [&](TParagraph* p, int i, const TQzTextObj& o) {
        // Only opening objects start a selection; a matching closing object is passed over.
        if (!o.IsStartTag()) return false;
        if ((options & qzCompareName) && !o.CompareName(key.Name)) return false;
        if ((options & qzCompareSource) && !o.CompareSource(key.Name)) return false;
        // The parameter text is compared with the name part of aName, ignoring case.
        if ((options & qzCompareParams) && !QzSameTextNoCase(o.Params(), key.Name)) return false;
        if ((options & qzCompareObjTag) && o.Tag() != key.Tag) return false;
        int endPos = 0;
        TParagraph* endPar = o.GetEndTag(nullptr, endPos);
        // When the partner lies in another paragraph or is missing, the selection runs to the end
        // of the opening object's paragraph instead.
        if (stopAtParEnd && endPar != p) {
            endPar = p;
            endPos = p->CharCount();
        } else if (!endPar) {
            return false;  // no partner: passed over
        } else if (!onlyText) {
            ++endPos;  // after the closing object
        }
        // Example: an opening object at 3 and its partner at 10 in one paragraph select 4..10 with
        // onlyText and 3..11 without.
        const int startPos = onlyText ? i + 1 : i;
        TQzRTFDataCursor& cur = doc.Cursor();
        // The cursor ends at the selection's end once the selection is made.
        cur.SetPosition(p, startPos);
        cur.SpeedSelectFromTo(p, startPos, endPar, endPos);
        cur.SetPosition(endPar, endPos);
        return true;
    });
}

// ---------------------------------------------------------------- object environment

int TQzObjectEnv::ObjCount() {
    // The list is rebuilt on every call, so GetTextObjectList indices refer to the latest
    // ObjCount; without a document it stays empty.
    FTxtObjLst.clear();
    if (!FRTFData) return 0;
    LoopAllObj(*FRTFData, nullptr, [&](auto&, auto&, auto&, void*, TQzTextObj& o) {
        FTxtObjLst.push_back(&o);
        return true;
    });
    return static_cast<int>(FTxtObjLst.size());
}

TQzTextObj* TQzObjectEnv::GetTextObjectList(int index) const {
    // Out-of-range indices answer null.
    return index >= 0 && index < static_cast<int>(FTxtObjLst.size()) ? FTxtObjLst[static_cast<size_t>(index)] : nullptr;
}

TQzTextObj* TQzObjectEnv::LocateInner(TParagraph* par, int posinpar, TQzTextObjTypes matchTypes,
                                      TParagraph*& startPar, TParagraph*& endPar, int& startPosInPar,
                                      int& endPosInPar) const {
    // The outputs are cleared first, so every failure leaves nulls and zeros.
    startPar = endPar = nullptr;
    startPosInPar = endPosInPar = 0;
    if (!par) return nullptr;
    // The position is clamped to the paragraph and the scan starts one before it. So posinpar 5 in
    // a 3-character paragraph starts at index 2, and posinpar 0 goes straight to the previous
    // paragraph.
    int pos = std::min(std::max(posinpar, 0), par->CharCount()) - 1;  // the characters before the position
    // Earlier paragraphs are reached through prev, each scanned from its last character; the step
    // resets pos even for paragraphs passed over by continue.
    for (TParagraph* p = par; p; p = p->prev(), pos = p ? p->CharCount() - 1 : -1) {
        if (p->ObjectRefCount() == 0) continue;
        for (; pos >= 0; --pos) {
            TQzTextObj* o = p->GetObjectRef(pos);
            if (!o || !(matchTypes & QzObjTypeBit(o->ObjType()))) continue;
            if (o->IsEndTag()) return nullptr;  // a closed pair lies between: nothing around
            if (!o->IsStartTag()) continue;
            int e = 0;
            TParagraph* ep = o->GetEndTag(nullptr, e);
            // An opening object without a partner ends the search with nothing.
            if (!ep) return nullptr;
            startPar = p;
            startPosInPar = pos;
            endPar = ep;
            endPosInPar = e;
            return o;
        }
    }
    return nullptr;
}

TQzTextObj* TQzObjectEnv::LocateNext(TQzTextObjTypes matchTypes, TParagraph*& startPar, TParagraph*& endPar,
                                     int& startPosInPar, int& endPosInPar) const {
    // One character outside the opening object: the search then starts before it.
    TParagraph* from = startPar;
    // The previous opening object's own position is the new start. The backward scan therefore
    // begins one character before it and finds a pair that opens further back.
    const int at = startPosInPar;
    return LocateInner(from, at, matchTypes, startPar, endPar, startPosInPar, endPosInPar);
}

bool TQzObjectEnv::FindSibling(TParagraph*& par, int& posinpar) const {
    // A null paragraph or a position without an object answers false and leaves par and posinpar
    // unchanged.
    const TQzTextObj* o = par ? par->GetObjectRef(posinpar) : nullptr;
    if (!o) return false;
    int pos = 0;
    TParagraph* p = nullptr;
    // An opening object jumps to its closing partner and a closing object to its opening one;
    // other objects have no partner.
    if (o->IsStartTag()) p = o->GetEndTag(nullptr, pos);
    else if (o->IsEndTag()) p = o->GetStartTag(nullptr, pos);
    if (!p) return false;
    par = p;
    posinpar = pos;
    return true;
}

TQzRTFDataBlock* TQzObjectEnv::CursorBlock() const {
    if (!FRTFData) return nullptr;
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    // The cursor's own block comes first, then the block of its active paragraph.
    if (cur.RTFData()) return cur.RTFData();
    return cur.active_paragraph ? cur.active_paragraph->RTFDataBlock() : nullptr;
}

TQzTextObj* TQzObjectEnv::AtCP() const {
    if (!FRTFData) return nullptr;
    const TQzRTFDataCursor& cur = FRTFData->Cursor();
    return cur.active_paragraph ? cur.active_paragraph->GetObjectRef(cur.active_posinpar) : nullptr;
}

bool TQzObjectEnv::GotoNext() {
    if (!CursorBlock()) return false;
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    // The scan starts one past the cursor, so an object at the cursor itself is skipped; each
    // following paragraph is scanned from 0.
    int pos = cur.active_posinpar + 1;
    for (TParagraph* p = cur.active_paragraph; p; p = p->GetNext(), pos = 0) {
        for (; pos < p->CharCount(); ++pos)
            if (p->IsCharObject(pos)) {
                cur.SetPosition(p, pos);
                return true;
            }
    }
    return false;
}

bool TQzObjectEnv::GotoPrior() {
    if (!CursorBlock()) return false;
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    TParagraph* p = cur.active_paragraph;
    // The position is clamped to the paragraph's length, then stepped back one. At position 0 the
    // scan moves at once to the last character of the previous paragraph.
    int pos = std::min(cur.active_posinpar, p ? p->CharCount() : 0) - 1;
    for (; p; p = p->prev(), pos = p ? p->CharCount() - 1 : -1) {
        for (; pos >= 0; --pos)
            if (p->IsCharObject(pos)) {
                cur.SetPosition(p, pos);
                return true;
            }
    }
    return false;
}

bool TQzObjectEnv::GotoObject(const TQzTextObj* obj) {
    if (!FRTFData || !obj || !obj->ParentPar()) return false;
    TParagraph* p = obj->ParentPar();
    const int pos = obj->ParentPosInPar();
    // A negative position or a paragraph outside any block answers false without moving the
    // cursor.
    if (pos < 0 || !p->RTFDataBlock()) return false;
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    // The cursor's block is switched before positioning, so the object may lie in a block other
    // than the current one.
    cur.SetRTFData(p->RTFDataBlock());
    cur.SetPosition(p, pos);
    return true;
}

TQzTextObj* TQzObjectEnv::TextObjectGet(int tag, bool locateInAllTexts) const {
    // Walks a block's paragraphs and their object references, numbered from 1, and answers the
    // first object with the tag. A null block answers null.
    auto inBlock = [&](TQzRTFDataBlock* b) -> TQzTextObj* {
        for (TParagraph* p = b ? b->FirstParOrNull() : nullptr; p; p = p->GetNext())
            for (int r = 1; r <= p->ObjectRefCount(); ++r)
                if (TQzTextObj* o = p->ObjectRef(r); o && o->Tag() == tag) return o;
        return nullptr;
    };
    TQzRTFDataBlock* own = CursorBlock();
    if (TQzTextObj* o = inBlock(own)) return o;
    if (!locateInAllTexts || !FRTFData) return nullptr;
    // The cursor's block, already searched, is skipped; the other blocks are tried in index order,
    // so the lowest-index match wins.
    for (int i = 0; i < FRTFData->BlockCount(); ++i)
        if (FRTFData->Block(i) != own)
            if (TQzTextObj* o = inBlock(FRTFData->Block(i))) return o;
    return nullptr;
}

}  // namespace lumvex
