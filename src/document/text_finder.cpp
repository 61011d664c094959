// TQzTextFinder: the match loop (wildcards, word and case rules, attribute filter) and replacing.
#include "document/text_finder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/unicode.h"
#include "document/attr_apply.h"
#include "document/cursor.h"
#include "document/document.h"
#include "document/paragraph.h"

namespace lumvex {

namespace {

// One UTF-16 unit folded by its lower-case form (units whose lower case changes the length
// stay themselves); built once.
const std::array<char16_t, 65536>& FoldTable() {
    // Built once on first use and then only read. ASCII takes the direct A..Z shift. Surrogate
    // units keep their own value. Any other unit whose full lower case is longer than one unit,
    // such as one that lowers to two units, also maps to itself. Same() therefore compares one
    // unit against one unit and never changes the length of a hit.
    static const std::array<char16_t, 65536> table = [] {
        std::array<char16_t, 65536> t{};
        for (std::uint32_t c = 0; c < 65536; ++c) {
            t[c] = static_cast<char16_t>(c);
            if (c < 128) {
                if (c >= 'A' && c <= 'Z') t[c] = static_cast<char16_t>(c + 32);
            } else if (c < 0xD800 || c > 0xDFFF) {
                const char16_t u = static_cast<char16_t>(c);
                const std::u16string l = ToLowerFull(std::u16string_view(&u, 1));
                if (l.size() == 1) t[c] = l[0];
            }
        }
        return t;
    }();
    return table;
}

bool IsBlankOrObject(const TParagraph& p, int i) {
    const char16_t c = p.CharAt(i);
    // Space, tab, code 160 or an object character all count as the end of a word when FEndAtSpace
    // is set.
    return c == u' ' || c == 9 || c == 160 || p.IsCharObject(i);
}

bool IsStructural(const TParagraph* p) {
    // Table and table-row paragraphs carry no searchable text, so FindAgain steps over them in
    // both directions.
    return p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow;
}

}  // namespace

bool QzIsWordDelimiter(char16_t c) {
    // Digits are the only codes up to 64 that are not delimiters, so "a1" stays one word while "-"
    // or "," splits it.
    if (c <= 64) return !(c >= u'0' && c <= u'9');
    if (c > 255) return c == 733 || (c >= 8211 && c <= 8260);
    switch (c) {
        case u'[': case u']': case u'>': case u'#': case u'{': case u'}': case u'(': case u')': case u'\\':
        case u'_': case u'~': case 130: case 132: case 133: case 139: case 145: case 146: case 147: case 148:
        case 155: case 160: case 171: case 187:
            return true;
        default:
            return false;
    }
}

TQzTextFinder::TQzTextFinder(TQzRTFDataCursor* cursor) : FCursor(cursor) {}
TQzTextFinder::~TQzTextFinder() = default;

TQzOwnedCharAttrInterface& TQzTextFinder::CharAttr() {
    // Created on first use with an empty attribute set, so AttrOk accepts every hit until a filter
    // is set.
    if (!FCharAttr) FCharAttr = std::make_unique<TQzOwnedCharAttrInterface>(FCursor->Owner()->RTFProps(), TQzCharAttr{});
    return *FCharAttr;
}

TQzFoundTextAttrInterface& TQzTextFinder::FoundAttr() {
    if (!FFoundCharAttr) FFoundCharAttr = std::make_unique<TQzFoundTextAttrInterface>(FCursor);
    return *FFoundCharAttr;
}

void TQzTextFinder::ParagraphFreed(const TParagraph* par) {
    // A hit that points into a freed paragraph is dropped. The next FindAgain then fails Validate
    // and starts again from the block's first or last paragraph.
    if (FFindPar == par || FEndFindPar == par) {
        FFindPar = FEndFindPar = nullptr;
        FFindPosInPar = FEndFindPosInPar = 0;
        FDidFind = false;
    }
}

void TQzTextFinder::ToStart() {
    // A cursor without a block searches the document body.
    if (!FCursor->RTFData()) FCursor->SetRTFData(FCursor->Owner()->Body());
    // With no paragraph and no hit, the next FindAgain starts at the block's first paragraph, or
    // its last one when searching backwards.
    FFindPar = FEndFindPar = nullptr;
    FFindPosInPar = FEndFindPosInPar = 0;
    FDidFind = false;
    FBackwards = false;
}

void TQzTextFinder::ToEnd() {
    ToStart();
    FBackwards = true;
}

void TQzTextFinder::Clear() {
    FFindPar = FEndFindPar = nullptr;
    FFindPosInPar = FEndFindPosInPar = 0;
    FDidFind = false;
    FDontIgnoreObjects = false;
    if (FCharAttr) FCharAttr->Clear();
}

bool TQzTextFinder::Same(char16_t a, char16_t b) const {
    // Equal units match even when case counts. Only unequal units pay for the table lookup.
    if (a == b) return true;
    if (FCaseSensitive) return false;
    const auto& t = FoldTable();
    return t[a] == t[b];
}

int TQzTextFinder::MatchAt(const TParagraph& p, int i) const {
    const int n = p.CharCount();
    const std::u16string& pat = FFindString;
    const int m = static_cast<int>(pat.size());
    auto stops = [&](int k) {
        const char16_t c = p.CharAt(k);
        if (FendChar && c == FendChar) return true;
        if (FEndAtSpace && IsBlankOrObject(p, k)) return true;
        if (FEndAtWord && QzIsWordDelimiter(c)) return true;
        return false;
    };
    int k = i;
    for (int j = 0; j < m; ++j) {
        const char16_t pc = pat[static_cast<size_t>(j)];
        if (pc == FWildCard) {
            // A wildcard in the middle may match nothing: "a*c" matches "ac". For "abbc" it skips
            // both b's and stops at the 'c', which the next pattern unit then consumes, so the hit
            // ends at 4. A stop character met while scanning fails the match.
            if (j == m - 1) {  // a trailing wildcard takes the rest up to a stop (at least one character)
                int end = k;
                while (end < n && !stops(end)) ++end;
                if (end == k) return -1;
                k = end;
                continue;
            }
            const char16_t q = pat[static_cast<size_t>(j + 1)];
            // The scan looks for the unit that follows the wildcard. The loop step after this one
            // matches that unit at k.
            while (k < n && !Same(p.CharAt(k), q)) {
                if (stops(k)) return -1;
                ++k;
            }
            if (k >= n) return -1;
            continue;
        }
        // Object codes do not break a hit unless objects count.
        while (j > 0 && !FDontIgnoreObjects && k < n && (p.CharAt(k) == 2 || p.CharAt(k) == 3) && p.IsCharObject(k)) ++k;
        // Codes 2 and 3 that are objects are skipped between pattern units but never before the
        // first one. A hit therefore always starts on real text.
        if (k >= n || !Same(p.CharAt(k), pc)) return -1;
        ++k;
    }
    if (FWholeWord) {
        // The whole-word rule checks only the characters just outside the hit: the one before i
        // and the one at k.
        if (i > 0 && !QzIsWordDelimiter(p.CharAt(i - 1))) return -1;
        if (k < n && !QzIsWordDelimiter(p.CharAt(k))) return -1;
    }
    if (!AttrOk(p, i, k)) return -1;
    return k;
}

bool TQzTextFinder::AttrOk(const TParagraph& p, int s, int e) const {
    // With no filter there is nothing to test. A paragraph without properties cannot prove the
    // wanted attributes, so it fails.
    if (!FCharAttr || FCharAttr->CA().Empty()) return true;
    TQzRTFProps* props = p.RTFProps();
    if (!props) return false;
    const TQzCharAttr& want = FCharAttr->CA();
    for (int i = s; i < e;) {  // each run of equal words tested once
        const int end = p.AttrRunEnd(i, e);
        TQzCharAttr a;
        props->Attributes().GetCharAttr(p.CharAttrWord(i) & QzCF_IndexMask, a);
        for (int code = 1; code <= QzCharAttrCodes; ++code)
            if (want.Has(code) && (!a.Has(code) || a.Get(code) != want.Get(code))) return false;
        i = end;
    }
    return true;
}

bool TQzTextFinder::Hit(TParagraph* p, int i) {
    const int e = MatchAt(*p, i);
    if (e < 0) return false;
    FFindPar = FEndFindPar = p;
    FFindPosInPar = i;
    FEndFindPosInPar = e;
    FDidFind = true;
    // Attribute data read through FoundAttr belongs to the old hit, so it is marked stale.
    FoundAttr().MarkStale();
    return true;
}

bool TQzTextFinder::FindAgain() {
    // A search goes on after the previous hit only if one exists. The flag is cleared first so
    // that a failed search leaves no hit behind.
    const bool continueAfterHit = FDidFind;
    FDidFind = false;
    if (FFindString.empty()) return false;
    TQzRTFDataBlock* block = FCursor->RTFData() ? FCursor->RTFData() : FCursor->Owner()->Body();
    if (!block || !block->FirstParOrNull()) return false;
    TParagraph* p = FFindPar;
    int pos = FFindPosInPar;
    if (continueAfterHit && !FBackwards) {
        p = FEndFindPar;
        pos = FEndFindPosInPar;
        // A hit that ends where it starts would be found again at the same place, so forward
        // searching moves one unit on.
        if (pos == FFindPosInPar && p == FFindPar) ++pos;  // an empty hit must not repeat
    }
    // A paragraph that has left the block, or no paragraph at all, restarts the search from the
    // edge of the block.
    if (!p || !block->Validate(p)) {
        if (FBackwards) {
            p = block->LastInnerPar();
            pos = p->CharCount();
        } else {
            p = block->FirstParOrNull();
            pos = 0;
        }
    }
    if (FBackwards) {
        for (; p; p = p->prev(), pos = p ? p->CharCount() : 0) {
            if (IsStructural(p)) continue;
            // Going backwards, the first start tried is pos-1. Starting from the previous hit's
            // start, prev therefore never finds that same hit again.
            for (int i = std::min(pos, p->CharCount()) - 1; i >= 0; --i) {
                if (Hit(p, i)) return true;
            }
        }
        return false;
    }
    for (; p; p = p->GetNext(), pos = 0) {
        if (IsStructural(p)) continue;
        for (int i = pos; i < p->CharCount(); ++i) {
            if (Hit(p, i)) return true;
        }
    }
    return false;
}

bool TQzTextFinder::Next(std::u16string_view s) {
    // Next keeps FDidFind, so repeated calls walk forward from hit to hit.
    if (s != FFindString) FFindString = s;
    FBackwards = false;
    return FindAgain();
}

bool TQzTextFinder::prev(std::u16string_view s) {
    if (s != FFindString) FFindString = s;
    FBackwards = true;
    // prev clears the hit, so FindAgain goes on from the start of the last hit rather than from
    // its end.
    FDidFind = false;
    return FindAgain();
}

void TQzTextFinder::SelectText() {
    if (!FDidFind) return;
    FCursor->HideSelection();
    if (FFindPar == FEndFindPar && FFindPosInPar == FEndFindPosInPar) {
        FCursor->MoveTo(FFindPar, FFindPosInPar);
        return;
    }
    // The cursor is moved to the end first, so the caret sits at the end of the selection.
    FCursor->MoveTo(FEndFindPar, FEndFindPosInPar);
    FCursor->SpeedSelectFromTo(FFindPar, FFindPosInPar, FEndFindPar, FEndFindPosInPar);
    FCursor->Owner()->BroadcastToEngines(qzmsgSelectionChanged);
}

bool TQzTextFinder::MoveToFoundPositionStart() { return FDidFind && FCursor->MoveTo(FFindPar, FFindPosInPar); }
bool TQzTextFinder::MoveToFoundPositionEnd() { return FDidFind && FCursor->MoveTo(FEndFindPar, FEndFindPosInPar); }

int TQzTextFinder::DropMarkerAtFoundPosition(int offset) {
    if (!FDidFind) return 0;
    // The offset is added in 64 bits and clamped to 0..CharCount. A negative or very large offset
    // ends up at the start or end of the paragraph and never overflows.
    const std::int64_t pos = std::int64_t{FFindPosInPar} + offset;
    return FCursor->DropMarkerAt(FFindPar, static_cast<int>(std::clamp<std::int64_t>(pos, 0, FFindPar->CharCount())));
}

int TQzTextFinder::FoundPosition() const {
    if (!FDidFind || !FFindPar->RTFDataBlock()) return -1;
    return FFindPar->RTFDataBlock()->GetPosition(FFindPar, FFindPosInPar);
}

int TQzTextFinder::FoundLength() const {
    if (!FDidFind) return 0;
    if (FFindPar == FEndFindPar) return FEndFindPosInPar - FFindPosInPar;
    TQzRTFDataBlock* b = FFindPar->RTFDataBlock();
    return b->GetPosition(FEndFindPar, FEndFindPosInPar) - b->GetPosition(FFindPar, FFindPosInPar);
}

std::u16string TQzTextFinder::FoundText() const {
    // Hit always puts both ends in one paragraph. A hit that spans paragraphs gives empty text
    // here.
    if (!FDidFind || FFindPar != FEndFindPar) return {};
    return std::u16string(FFindPar->CharItem() + FFindPosInPar, static_cast<size_t>(FEndFindPosInPar - FFindPosInPar));
}

void TQzTextFinder::SetFoundText(std::u16string_view text) {
    FWasProtected = false;
    if (!FDidFind || FFindPar != FEndFindPar) return;
    TParagraph* p = FFindPar;
    const int s = FFindPosInPar, e = FEndFindPosInPar;
    // Protected characters are checked only under ppProtectSelectedTextToo. One protected
    // character in the hit leaves the whole hit unchanged.
    if (FCursor->FProtection & ppProtectSelectedTextToo)
        for (int i = s; i < e; ++i)
            if (FCursor->IsProtected(*p, i)) {
                FWasProtected = true;
                return;
            }
    TQzRTFDataCollection* doc = FCursor->Owner();
    const bool undo = doc->UndoRecording();
    // The replacement takes the attributes of the first replaced character.
    const std::uint32_t w = p->CharCount() ? p->CharAttrWord(std::min(s, p->CharCount() - 1)) : p->FLoadedCharAttr;
    // The delete and the insert share one undo level, so a single undo restores the old text.
    if (undo) {
        doc->StartUndolevel();
        doc->UndoSaveTextDelete(p, s, e - s, qzutReplace);
    }
    p->DeleteChars(s, e - s);
    p->Insert(s, text, w);
    if (undo) {
        doc->UndoSaveTextInput(p, s, static_cast<int>(text.size()), qzutReplace);
        doc->EndUndolevel();
    }
    // A cursor behind the replaced text is clamped to the new length, so a shorter paragraph never
    // leaves it out of range.
    if (FCursor->active_paragraph == p && FCursor->active_posinpar > s)
        FCursor->active_posinpar = std::min(FCursor->active_posinpar, p->CharCount());
    // The search goes on behind the inserted text. Replacing "a" with "aa" therefore never finds
    // its own output again.
    FEndFindPosInPar = s + static_cast<int>(text.size());
}

int TQzTextFinder::ReplaceAll(std::u16string_view source, std::u16string_view dest) {
    if (source.empty()) return 0;
    int count = 0;
    FFindString = source;
    FBackwards = false;
    while (FindAgain()) {
        SetFoundText(dest);
        if (FWasProtected) {
            // Protected text stays as it is. Moving the end at least one unit past the start keeps
            // the search from stopping on the same place again.
            FEndFindPosInPar = std::max(FEndFindPosInPar, FFindPosInPar + 1);
            continue;
        }
        ++count;
        if (dest.empty()) FEndFindPosInPar = FFindPosInPar;  // nothing inserted: go on right here
        // With the start set to -1, FindAgain no longer treats the hit as empty. It resumes
        // exactly at FEndFindPosInPar, which an empty replacement has moved back onto the replaced
        // start.
        FFindPosInPar = -1;  // a hit of its own, not an empty one at the same place
    }
    return count;
}

int TQzTextFinder::ReplaceAllW(std::u16string_view source, std::u16string_view dest) {
    if (source.empty()) return 0;
    // ToStart resets the position, so every hit in the block is replaced.
    ToStart();
    return ReplaceAll(source, dest);
}

}  // namespace lumvex
