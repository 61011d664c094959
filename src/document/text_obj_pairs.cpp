// TQzTextObj pairs: finding the partner of an opening or closing object and the embedded text between them.
#include <algorithm>

#include "base/errors.h"
#include "document/document.h"
#include "document/paragraph.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

// Whether o is the partner self looks for; counts nesting for untagged pairs.
// count is the untagged nesting depth.
bool IsPartner(const TQzTextObj& self, const TQzTextObj& o, int& count, bool forward) {
    // An object never counts as its own partner; without this, a tagged object would match itself
    // through its equal tag.
    if (&o == &self) return false;
    // A tagged object pairs with the first other object that carries the same tag, whatever its
    // type or kind. Nesting depth only applies to untagged objects.
    if (self.Tag() != 0) return o.Tag() == self.Tag();
    if (o.ObjType() != self.ObjType()) return false;
    // The direction decides what nests. Going forward, another opener of the same type goes one
    // level deeper and a closer climbs out; going backward the roles swap.
    const bool deeper = forward ? o.IsStartTag() : o.IsEndTag();
    const bool closes = forward ? o.IsEndTag() : o.IsStartTag();
    if (deeper) {
        ++count;
    } else if (closes) {
        // Callers start count at 1. Forward trace: a nested opener raises it to 2, its closer
        // drops it back to 1, and the next closer at depth 1 is the partner.
        if (count == 1) return true;
        --count;
    }
    return false;
}

}  // namespace

// Returns the paragraph holding the partner closing object and writes its position to index, or
// returns null. With a null hostPar the search starts from this object's own place; otherwise it
// starts just after index in hostPar.
TParagraph* TQzTextObj::GetEndTag(TParagraph* hostPar, int& index) const {
    // An untagged object that is not an opener has no closing partner to look for.
    if (FTag == 0 && !IsStartTag()) return nullptr;
    TParagraph* par = hostPar;
    int pos = index;
    if (!hostPar) {
        par = FParentParObj;
        pos = ParentPosInPar();
        if (!par || pos < 0) return nullptr;
        // Only a tagged closing object gets here, and it answers with its own position.
        if (IsEndTag()) {
            index = pos;
            return par;
        }
    }
    int count = 1;
    // Scanning starts one past the starting position. Each later paragraph reached through GetNext
    // is scanned from 0, and the loop step resets pos even for skipped paragraphs.
    for (++pos; par; par = par->GetNext(), pos = 0) {
        if (par->ObjectRefCount() == 0) continue;  // no objects: nothing to look at
        for (; pos < par->CharCount(); ++pos) {
            const TQzTextObj* o = par->GetObjectRef(pos);
            if (o && IsPartner(*this, *o, count, true)) {
                index = pos;
                return par;
            }
        }
    }
    return nullptr;
}

// Mirror of GetEndTag: walks backward through prev() to find the opening partner, and returns null
// when none is found.
TParagraph* TQzTextObj::GetStartTag(TParagraph* hostPar, int& index) const {
    if (FTag == 0 && !IsEndTag()) return nullptr;
    TParagraph* par = hostPar;
    int pos = index;
    if (!hostPar) {
        par = FParentParObj;
        pos = ParentPosInPar();
        if (!par || pos < 0) return nullptr;
        if (IsStartTag()) {
            index = pos;
            return par;
        }
    }
    int count = 1;
    // Starts one before the given position, capped at the last character, so an index past the
    // paragraph's end still scans from its end. With no paragraph this gives -1.
    pos = std::min(pos - 1, par ? par->CharCount() - 1 : -1);
    while (par) {
        if (par->ObjectRefCount() > 0) {
            for (; pos >= 0; --pos) {
                const TQzTextObj* o = par->GetObjectRef(pos);
                if (o && IsPartner(*this, *o, count, false)) {
                    index = pos;
                    return par;
                }
            }
        }
        par = par->prev();
        // The previous paragraph is scanned from its last character; when there is none, the loop
        // ends.
        pos = par ? par->CharCount() - 1 : -1;
    }
    return nullptr;
}

// The search starts from this object's own place, so pos only serves as the out-value for the
// partner's position.
TQzTextObj* TQzTextObj::EndTag() const {
    int pos = 0;
    TParagraph* par = GetEndTag(nullptr, pos);
    return par ? par->GetObjectRef(pos) : nullptr;
}

TQzTextObj* TQzTextObj::StartTag() const {
    int pos = 0;
    TParagraph* par = GetStartTag(nullptr, pos);
    return par ? par->GetObjectRef(pos) : nullptr;
}

// Writes the half-open range strictly between the pair. For example, an opener at 3 and a closer
// at 8 in one paragraph give startPos 4 and endPos 8, covering characters 4 to 7. Returns false
// for objects that are neither opener nor closer, or when a side is missing.
bool TQzTextObj::EmbeddedRange(TParagraph*& startPar, int& startPos, TParagraph*& endPar, int& endPos) const {
    if (IsStartTag()) {
        startPar = FParentParObj;
        startPos = ParentPosInPar() + 1;
        endPar = startPar ? GetEndTag(nullptr, endPos) : nullptr;
    } else if (IsEndTag()) {
        endPar = FParentParObj;
        endPos = ParentPosInPar();
        startPar = endPar ? GetStartTag(nullptr, startPos) : nullptr;
        // GetStartTag wrote the opener's own position, so the increment moves the range past it.
        ++startPos;
    } else {
        return false;
    }
    return startPar && endPar;
}

namespace {

// Calls fn(par, from, to) for each paragraph part of the range in reading order; answers
// the number of paragraph boundaries crossed (-1 when endPar is not reached).
template <typename Fn>
int ForRange(TParagraph* startPar, int startPos, TParagraph* endPar, int endPos, Fn&& fn) {
    // from is clamped into [0, CharCount] and to into [from, CharCount], so each callback gets
    // from <= to. A range from P1 to P3 calls fn for P1, P2 and P3 and returns 2.
    int boundaries = 0;
    for (TParagraph* p = startPar; p; p = p->GetNext()) {
        const int from = p == startPar ? std::clamp(startPos, 0, p->CharCount()) : 0;
        const int to = p == endPar ? std::clamp(endPos, from, p->CharCount()) : p->CharCount();
        fn(p, from, to);
        if (p == endPar) return boundaries;
        ++boundaries;
    }
    return -1;
}

}  // namespace

std::u16string TQzTextObj::EmbeddedText() const {
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    if (!EmbeddedRange(sp, s, ep, e)) return {};
    std::u16string out;
    ForRange(sp, s, ep, e, [&](TParagraph* p, int from, int to) {
        // A newline stands for each paragraph break crossed; object characters are left out of the
        // text.
        if (p != sp) out.push_back(u'\n');
        for (int i = from; i < to; ++i)
            if (!p->IsCharObject(i)) out.push_back(p->CharAt(i));
    });
    return out;
}

void TQzTextObj::EmbeddedTextWidthAndLength(int& width, int& len) const {
    width = 0;
    len = 0;
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    if (!EmbeddedRange(sp, s, ep, e)) return;
    // The sums are kept in 64 bits and capped at INT32_MAX when stored.
    std::int64_t w = 0, n = 0;
    const int boundaries = ForRange(sp, s, ep, e, [&](TParagraph* p, int from, int to) {
        // The length counts every position, object characters included (unlike EmbeddedText), and
        // adds one per paragraph break.
        n += to - from;
        const TQzParLayoutBase* l = p->Layout();
        if (!l) return;  // not measured yet
        for (int i = from; i < to; ++i) w += l->CharWidth(i);
    });
    // ForRange answers -1 when endPar is never reached; such a range adds no breaks.
    n += std::max(boundaries, 0);
    width = static_cast<int>(std::min<std::int64_t>(w, INT32_MAX));
    len = static_cast<int>(std::min<std::int64_t>(n, INT32_MAX));
}

int TQzTextObj::EmbeddedTextLength() const {
    int w = 0, len = 0;
    EmbeddedTextWidthAndLength(w, len);
    return len;
}

double TQzTextObj::EmbeddedTextAsFloat() const {
    // The program's number format is fixed: "." separates the fraction, "," is skipped.
    const std::u16string t = EmbeddedText();
    // Characters other than digits, '.' and '-' are ignored. Each '-' flips the sign wherever it
    // appears, and a second '.' stops parsing. For example, "1,234.5" gives 1234, then 0.5, so
    // 1234.5.
    double v = 0, scale = 0.1;
    bool negative = false, fraction = false;
    for (char16_t c : t) {
        if (c >= u'0' && c <= u'9') {
            const int d = c - u'0';
            if (fraction) {
                v += d * scale;
                scale /= 10;
            } else {
                v = v * 10 + d;
            }
        } else if (c == u'.') {
            if (fraction) break;
            fraction = true;
        } else if (c == u'-') {
            negative = !negative;
        }
    }
    return negative ? -v : v;
}

TQzTextObj* TQzTextObj::GetContainedObject(TQzTextObjTypes ofTypes) const {
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    if (!EmbeddedRange(sp, s, ep, e)) return nullptr;
    TQzTextObj* found = nullptr;
    ForRange(sp, s, ep, e, [&](TParagraph* p, int from, int to) {
        // Returns the first object in reading order whose type bit is in ofTypes. Once one is
        // found, the loop condition skips all later positions.
        for (int i = from; i < to && !found; ++i)
            if (TQzTextObj* o = p->GetObjectRef(i); o && (ofTypes & QzObjTypeBit(o->ObjType()))) found = o;
    });
    return found;
}

bool TQzTextObj::SelectEmbeddedText(bool alsoSelectTags) const {
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    if (!EmbeddedRange(sp, s, ep, e)) return false;
    TQzRTFDataCollection* doc = sp->Document();
    if (!doc) return false;
    // Widening by one on each side brings the opening and closing objects themselves into the
    // selection.
    if (alsoSelectTags) {
        --s;  // the opening object
        ++e;  // after the closing object
    }
    TQzRTFDataCursor& cur = doc->Cursor();
    // The cursor is placed at the start, the range is selected, and the cursor is left at the end
    // position.
    cur.SetPosition(sp, s);
    cur.SpeedSelectFromTo(sp, s, ep, e);
    cur.SetPosition(ep, e);
    return true;
}

void TQzTextObj::SetEmbeddedText(std::u16string_view text) {
    // Throws when the object carries qzobjLockEmbeddedText.
    if (HasMode(qzobjLockEmbeddedText)) throw Error("Programming error - text may not be changed!");
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    if (!EmbeddedRange(sp, s, ep, e)) return;
    // Across paragraphs, every paragraph from sp up to ep reached through NextPar must exist, have
    // no children and not be a table cell. Otherwise the method returns with nothing changed,
    // including when ep is never reached.
    if (sp != ep) {
        // Only a plain run of sibling paragraphs is joined here; other structures (tables
        // between the pair) are left to the editing engine.
        for (TParagraph* p = sp; p != ep; p = p->NextPar())
            if (!p || p->HasChildren() || p->IsTableCell()) return;
        if (ep->HasChildren() || ep->IsTableCell()) return;
    }
    // The new text takes the attribute word of the character just before s, which is the opening
    // object.
    const std::uint32_t attr = sp->CharAttrWord(s - 1);
    if (sp == ep) {
        sp->DeleteChars(s, e - s);
    } else {
        // Cuts the tail of the first paragraph and the head of the last, deletes the paragraphs in
        // between, then removes sp's paragraph end.
        sp->DeleteChars(s, sp->CharCount() - s);
        ep->DeleteChars(0, e);
        for (TParagraph* p = sp->NextPar(); p && p != ep;) {
            // The next paragraph is fetched before p is deleted.
            TParagraph* next = p->NextPar();
            p->DeleteParagraph();
            p = next;
        }
        sp->DeleteParagraphEnd();
    }
    sp->Insert(s, text, attr);
}

}  // namespace lumvex
