// TQzRTFDataCursor: position, moves, markers and selection, kept valid while paragraphs change or go.
#include "document/cursor.h"

#include <algorithm>
#include <climits>

#include "document/attr_apply.h"
#include "document/document.h"
#include "document/paragraph.h"
#include "document/text_finder.h"

namespace lumvex {

namespace {

// Both selection marks are set and cleared together through this mask.
constexpr TParProp kSelMarks = PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected);

bool IsStructural(const TParagraph* p) {
    // Tables and rows hold cells rather than text, so the cursor never rests in them unless row
    // positions are allowed.
    return p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow;
}

// Paragraphs the cursor can stand in: not tables, rows or continuation cells of a span.
bool IsTextPar(const TParagraph* p) { return !IsStructural(p) && !p->HasProp(paprColMerge); }

// Walks forward in GetNext order. A continuation cell of a span is skipped together with its whole
// subtree; if the paragraph after it is not a text paragraph, the search goes on from there.
TParagraph* NextTextPar(const TParagraph* p) {
    for (TParagraph* n = p->GetNext(); n; n = n->GetNext()) {
        if (n->HasProp(paprColMerge)) {  // skip the continuation cell with its children
            TParagraph* after = n->NextAfterSubtree();
            if (!after) return nullptr;
            n = after;
            if (IsTextPar(n)) return n;
            continue;
        }
        if (IsTextPar(n)) return n;
    }
    return nullptr;
}

// Walks backward and skips any text paragraph whose cell, or any cell enclosing it through parent
// tables, is a continuation cell of a span.
TParagraph* PrevTextPar(const TParagraph* p) {
    for (TParagraph* n = p->prev(); n; n = n->prev()) {
        if (!IsTextPar(n)) continue;
        const TParagraph* c = n->Cell();
        bool inMerged = false;
        for (; c; c = c->ParentPar() ? c->ParentPar()->Cell() : nullptr)
            if (c->HasProp(paprColMerge)) inMerged = true;
        if (!inMerged) return n;
    }
    return nullptr;
}

// First paragraph the cursor can stand in at or below p.
TParagraph* FirstTextIn(TParagraph* p) {
    while (p && IsStructural(p) && p->ChildPar()) p = p->ChildPar();
    // Can still return a table or row that has no child, so callers check IsStructural on the
    // result.
    return p;
}

}  // namespace

TQzRTFDataCursor::TQzRTFDataCursor(TQzRTFDataCollection* owner) : FOwner(owner) {}
TQzRTFDataCursor::~TQzRTFDataCursor() = default;

// Null leaves the block while keeping the paragraph and position fields. A block the owner does
// not verify is ignored. The selection is hidden before switching, and the old paragraph is kept
// only if the new block validates it; otherwise the cursor goes to offset 0 of the block's first
// text paragraph.
void TQzRTFDataCursor::SetRTFData(TQzRTFDataBlock* block) {
    if (block == FCursorRTFData) return;
    if (!block) {
        FCursorRTFData = nullptr;
        FOwner->BroadcastToEngines(qzmsgBlockEntered, nullptr);
        return;
    }
    if (!FOwner->Verify(block)) return;
    HideSelection();
    FCursorRTFData = block;
    if (!active_paragraph || !block->Validate(active_paragraph)) {
        active_paragraph = FirstTextIn(block->FirstPar());
        active_posinpar = 0;
    }
    FOwner->BroadcastToEngines(qzmsgBlockEntered, block);
}

void TQzRTFDataCursor::SetPosition(TParagraph* par, int posinpar) {
    active_paragraph = par;
    // Sets the position directly, with no broadcast, no selection update and no lock check; the
    // offset is clamped to 0..CharCount.
    active_posinpar = par ? std::clamp(posinpar, 0, par->CharCount()) : 0;
    if (par && par->RTFDataBlock() != FCursorRTFData && FOwner->Verify(par->RTFDataBlock()))
        FCursorRTFData = par->RTFDataBlock();
}

int TQzRTFDataCursor::position() const {
    // -1 means no block is entered.
    if (!FCursorRTFData) return -1;
    return FCursorRTFData->GetPosition(active_paragraph, active_posinpar);
}

// Goes through MoveTo, so locks, tables and selection extension all apply to the absolute
// position.
void TQzRTFDataCursor::SetAbsolutePosition(int pos) {
    if (!FCursorRTFData) return;
    int pip = 0;
    TParagraph* p = FCursorRTFData->SetPosition(pos, pip);
    MoveTo(p, pip);
}

TParagraph* TQzRTFDataCursor::FirstPar() const { return FCursorRTFData ? FCursorRTFData->FirstParOrNull() : nullptr; }
TParagraph* TQzRTFDataCursor::LastPar() const { return FCursorRTFData ? FCursorRTFData->LastInnerPar() : nullptr; }

// A set callback decides on its own. Otherwise an empty paragraph, or one without properties, is
// never protected, and pos is clamped to the last character: position 10 in a 10-character
// paragraph reads the attribute of character 9.
bool TQzRTFDataCursor::IsProtected(const TParagraph& par, int pos) const {
    if (OnIsProtected) return OnIsProtected(par, pos);
    if (par.CharCount() == 0 || !par.RTFProps()) return false;
    TQzCharAttr ca;
    const std::uint32_t w = par.CharAttrWord(std::clamp(pos, 0, par.CharCount() - 1));
    // The low bits of the character's attribute word select the stored attribute; its char style
    // must carry the protected flag.
    if (!par.RTFProps()->Attributes().GetCharAttr(w & QzCF_IndexMask, ca)) return false;
    return ca.Has(QzAT_CharStyleON) && (ca.Get(QzAT_CharStyleON) & QzSTY(afsProtected));
}

// ---------------------------------------------------------------- moves

bool TQzRTFDataCursor::MoveTo(TParagraph* par, int posinpar, bool updateScreen, bool mouseMove) {
    // The remembered column is reset on every call, even one that fails; MoveLine sets it again
    // after its own MoveTo.
    FMoved = false;
    FMaxPosInLine = FMaxPosInLineX = -1;
    if (FNoManualChange || _LockedByCode || !par) return false;
    // A text-box paragraph takes the cursor into its first child, which is created when missing.
    if (par->ParagraphType() == qzIsTextBoxPar) {
        if (!par->ChildPar()) par->AppendChild();
        par = par->ChildPar();
        posinpar = 0;
    }
    // Staying at the same place succeeds without broadcasting, except when leaving a row position.
    if (par == active_paragraph && posinpar == active_posinpar && !FMovedToRow) {
        FMoved = true;
        return true;
    }
    if (par->HasProp(paprColMerge)) {
        // A continuation cell stands for its span: the end of the span's first cell.
        TParagraph* c = par->Cell();
        while (c && c->HasProp(paprColMerge) && c->PrevPar()) c = c->PrevPar();
        if (c) {
            par = c->LastInnerChild();
            posinpar = par->CharCount();
        }
    }
    TQzRTFDataBlock* block = par->RTFDataBlock();
    // Entering another block hides the selection and stops extending it; the move fails if
    // SetRTFData refuses the block.
    if (block != FCursorRTFData) {
        HideSelection();
        FSelectText = false;
        SetRTFData(block);
        if (FCursorRTFData != block) return false;
    }
    // A row is a valid stop only when the cursor is already on it or the options allow row
    // positions; other tables and rows send the cursor to their first text paragraph.
    const bool rowAllowed = par->ParagraphType() == qzIsTableRow && (FMovedToRow || (FOptions & qzAllowCursorInRow));
    if (IsStructural(par) && !rowAllowed) {
        par = FirstTextIn(par);
        posinpar = 0;
        if (IsStructural(par)) return false;
    }
    FMovedToRow = rowAllowed && par->ParagraphType() == qzIsTableRow;
    TParagraph* oldPar = active_paragraph;
    const int oldPos = active_posinpar;
    // If selection extension or the broadcast throws, the earlier position is restored before the
    // exception leaves.
    try {
        active_paragraph = par;
        active_posinpar = std::clamp(posinpar, 0, par->CharCount());
        if (FSelectText && !FDisableTextSelection && !(FOptions & qzDisableSelection))
            SelectToHere(par, active_posinpar, mouseMove);
        if (updateScreen) FOwner->BroadcastToEngines(qzmsgCursorMoved, par);
    } catch (...) {
        active_paragraph = oldPar;
        active_posinpar = oldPos;
        throw;
    }
    FMoved = true;
    TQzLineRange r;
    LineOf(par, active_posinpar, r);
    // Marks a cursor at the end of a non-empty line, so LineOf later reports the upper line for a
    // wrap position.
    ShowCAtLineEnd = active_posinpar == r.StartPos + r.Len && r.Len > 0;
    return true;
}

// Steps count characters forward and crosses into the next text paragraph at offset 0. With row
// positions allowed, passing the end of the last paragraph of a row's last cell stops on the row,
// and the next step leaves the table.
bool TQzRTFDataCursor::MoveNext(int count, bool skipHidden) {
    if (FNoManualChange || !active_paragraph) return false;
    FLastCPMove = count;
    TParagraph* p = active_paragraph;
    int pos = active_posinpar;
    bool onRow = FMovedToRow;
    for (int i = 0; i < count; ++i) {
        if (onRow) {  // from a row the next step goes on after the row
            TParagraph* n = p->NextAfterSubtree();
            n = n ? (IsTextPar(n) ? n : NextTextPar(n)) : nullptr;
            if (n && IsStructural(n)) n = FirstTextIn(n);
            if (!n) break;
            p = n;
            pos = 0;
            onRow = false;
            continue;
        }
        if (pos < p->CharCount()) {
            ++pos;
            // A hidden character does not count as a step: with count 1 over a hidden "a" followed
            // by "b", the cursor moves two places.
            if (skipHidden && FLineSource && FLineSource->IsHidden(*p, pos - 1)) --i;
            continue;
        }
        if (FOptions & qzAllowCursorInRow) {
            TParagraph* row = p->ParentRow();
            TParagraph* cell = p->Cell();
            if (row && cell && !cell->NextPar() && cell->LastInnerChild() == p) {
                p = row;
                pos = 0;
                onRow = true;
                continue;
            }
        }
        TParagraph* n = NextTextPar(p);
        if (!n) break;
        p = n;
        pos = 0;
    }
    FMovedToRow = onRow;
    const bool moved = p != active_paragraph || pos != active_posinpar || onRow;
    const bool ok = MoveTo(p, pos, true);
    // MoveTo has already broadcast the move; a real move is broadcast once more here.
    if (moved && ok) FOwner->BroadcastToEngines(qzmsgCursorMoved, p);
    return ok && moved;
}

// From a row position the first step lands at the end of the row's last inner paragraph and uses
// up one of the count.
bool TQzRTFDataCursor::MoveBack(int count, bool skipHidden) {
    if (FNoManualChange || !active_paragraph) return false;
    FLastCPMove = -count;
    TParagraph* p = active_paragraph;
    int pos = active_posinpar;
    if (FMovedToRow && p->ParagraphType() == qzIsTableRow) {  // from a row into its last cell
        p = p->LastInnerChild();
        pos = p->CharCount();
        FMovedToRow = false;
        --count;
    }
    for (int i = 0; i < count; ++i) {
        if (pos > 0) {
            --pos;
            if (skipHidden && FLineSource && FLineSource->IsHidden(*p, pos)) --i;
            continue;
        }
        TParagraph* n = PrevTextPar(p);
        if (!n) break;
        p = n;
        pos = p->CharCount();
    }
    FMovedToRow = false;
    const bool moved = p != active_paragraph || pos != active_posinpar;
    const bool ok = MoveTo(p, pos, true);
    // Broadcasts the move even when the position stayed the same.
    FOwner->BroadcastToEngines(qzmsgCursorMoved, p);
    return ok && moved;
}

// Changes the position directly, without MoveTo: no locks, selection or broadcast. At the end of
// the last text paragraph it stays put.
void TQzRTFDataCursor::CPMoveNext() {
    if (!active_paragraph) return;
    if (active_posinpar < active_paragraph->CharCount()) {
        ++active_posinpar;
    } else if (TParagraph* n = NextTextPar(active_paragraph)) {
        active_paragraph = n;
        active_posinpar = 0;
    }
}

// Like CPMoveNext: no MoveTo, and at the start of the first text paragraph it does not move.
void TQzRTFDataCursor::CPMoveBack() {
    if (!active_paragraph) return;
    if (active_posinpar > 0) {
        --active_posinpar;
    } else if (TParagraph* n = PrevTextPar(active_paragraph)) {
        active_paragraph = n;
        active_posinpar = n->CharCount();
    }
}

bool TQzRTFDataCursor::MoveDownPar() {
    if (!active_paragraph) return false;
    TParagraph* n = NextTextPar(active_paragraph);
    if (!n) return false;
    const bool ok = MoveTo(n, 0);
    FOwner->BroadcastToEngines(qzmsgCursorMoved, n);
    return ok;
}

bool TQzRTFDataCursor::MoveUpPar() {
    if (!active_paragraph) return false;
    TParagraph* n = PrevTextPar(active_paragraph);
    if (!n) {
        // At the top, the remembered column is dropped as well.
        FMaxPosInLine = -1;
        return false;
    }
    const bool ok = MoveTo(n, n->CharCount());
    FOwner->BroadcastToEngines(qzmsgCursorMoved, n);
    return ok;
}

int TQzRTFDataCursor::LineOf(TParagraph* p, int pos, TQzLineRange& r) const {
    const int n = FLineSource ? FLineSource->LineCount(*p) : 0;
    if (n <= 0) {
        r = {0, p->CharCount()};
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        r = FLineSource->Line(*p, i);
        const int end = r.StartPos + r.Len;
        if (pos < end) return i;
        // A position at a line boundary belongs to the upper line when shown at its end.
        if (pos == end && (i + 1 == n || (ShowCAtLineEnd && p == active_paragraph && pos == active_posinpar))) return i;
    }
    // A position past every line falls to the last line.
    return n - 1;
}

int TQzRTFDataCursor::active_line() const {
    if (!active_paragraph) return -1;
    TQzLineRange r;
    return LineOf(active_paragraph, active_posinpar, r);
}

int TQzRTFDataCursor::cursor_pos() const {
    if (!active_paragraph) return 0;
    TQzLineRange r;
    LineOf(active_paragraph, active_posinpar, r);
    // The column is counted from the start of the cursor's line, not of the paragraph.
    return active_posinpar - r.StartPos;
}

void TQzRTFDataCursor::SetCursorPos(int pos) {
    if (!active_paragraph) return;
    TQzLineRange r;
    LineOf(active_paragraph, active_posinpar, r);
    // For a line from 5 to 12 ending in a line feed, pos 99 clamps to 12 and then steps back to
    // 11.
    int target = r.StartPos + std::clamp(pos, 0, r.Len);
    // A line ending in a line feed keeps the cursor before it.
    if (target == r.StartPos + r.Len && r.Len > 0 && active_paragraph->CharAt(target - 1) == 10) --target;
    MoveTo(active_paragraph, target);
    // The end-of-line display applies only when the asked column reached the line end.
    ShowCAtLineEnd = pos >= r.Len && target == r.StartPos + r.Len;
}

bool TQzRTFDataCursor::MoveDownLine() { return MoveLine(+1); }
bool TQzRTFDataCursor::MoveUpLine() { return MoveLine(-1); }

// The horizontal target is either the line source's X of the position or a plain character column.
// A remembered X from an earlier vertical move wins, so moving through a short line does not lose
// the column.
bool TQzRTFDataCursor::MoveLine(int dir) {
    if (!active_paragraph || FNoManualChange) return false;
    TParagraph* p = active_paragraph;
    TQzLineRange r;
    const int line = LineOf(p, active_posinpar, r);
    auto lineCount = [&](TParagraph* q) { return FLineSource ? std::max(FLineSource->LineCount(*q), 1) : 1; };
    auto xOf = [&](TParagraph* q, int ln, int pos, const TQzLineRange& lr) {
        return FLineSource && FLineSource->LineCount(*q) > 0 ? FLineSource->XOfPos(*q, ln, pos) : pos - lr.StartPos;
    };
    const int x = FMaxPosInLineX >= 0 ? FMaxPosInLineX : xOf(p, line, active_posinpar, r);
    TParagraph* target = p;
    int tline = line + dir;
    if (tline < 0 || tline >= lineCount(p)) {
        target = nullptr;
        TParagraph* cell = p->Cell();
        // Moving down leaves a cell from its last inner paragraph; moving up leaves it only from
        // the cell paragraph itself.
        const bool cellEdge = cell && (dir > 0 ? cell->LastInnerChild() == p : cell == p);
        if (cellEdge) {
            TParagraph* other = dir > 0 ? cell->GetRowNext() : cell->GetRowPrior();
            // Down goes to the next cell along the row order, starting at its first line; up goes
            // to the last inner paragraph of the cell before it.
            if (other) target = dir > 0 ? other : other->LastInnerChild();
            else {
                // Leaving the table: the paragraph after (before) it.
                TParagraph* table = cell->ParentTable();
                target = table ? (dir > 0 ? NextTextPar(table->LastInnerChild()) : PrevTextPar(table)) : nullptr;
            }
        }
        if (!cellEdge) target = dir > 0 ? NextTextPar(p) : PrevTextPar(p);
        if (!target) return false;
        tline = dir > 0 ? 0 : lineCount(target) - 1;
    }
    TQzLineRange tr;
    if (FLineSource && FLineSource->LineCount(*target) > 0) tr = FLineSource->Line(*target, tline);
    else tr = {0, target->CharCount()};
    // The target line's position comes from the X coordinate, or from the column clamped to the
    // line length when there is no line source.
    int pos = FLineSource && FLineSource->LineCount(*target) > 0 ? FLineSource->PosOfX(*target, tline, x)
                                                                  : tr.StartPos + std::clamp(x, 0, tr.Len);
    pos = std::clamp(pos, tr.StartPos, tr.StartPos + tr.Len);
    // A line ending in a line feed keeps the cursor before the line feed.
    if (pos == tr.StartPos + tr.Len && tr.Len > 0 && target->CharAt(pos - 1) == 10) --pos;
    const bool ok = MoveTo(target, pos);
    // The column survives a series of up and down moves.
    FMaxPosInLineX = x;
    FMaxPosInLine = pos - tr.StartPos;
    const bool lastLine = tline + 1 >= lineCount(target);
    // The end-of-line display applies only on a non-empty line that is not the paragraph's last
    // one.
    ShowCAtLineEnd = pos == tr.StartPos + tr.Len && pos > tr.StartPos && !lastLine;
    FOwner->BroadcastToEngines(qzmsgCursorMoved, target);
    return ok;
}

bool TQzRTFDataCursor::MoveToLineStart() {
    if (!active_paragraph) return false;
    TQzLineRange r;
    LineOf(active_paragraph, active_posinpar, r);
    const bool ok = MoveTo(active_paragraph, r.StartPos);
    ShowCAtLineEnd = false;
    return ok;
}

bool TQzRTFDataCursor::MoveToLineEnd() {
    if (!active_paragraph) return false;
    TQzLineRange r;
    LineOf(active_paragraph, active_posinpar, r);
    int pos = r.StartPos + r.Len;
    // The line feed that ends a line stays after the cursor.
    if (pos > r.StartPos && active_paragraph->CharAt(pos - 1) == 10) --pos;
    const bool ok = MoveTo(active_paragraph, pos);
    ShowCAtLineEnd = pos == r.StartPos + r.Len && r.Len > 0;
    return ok;
}

// At the paragraph end it goes to offset 0 of the next text paragraph. Otherwise it runs to the
// next end delimiter and then past blanks: in "ab cd" from 0 it stops at 3.
bool TQzRTFDataCursor::MoveNextWord() {
    if (!active_paragraph) return false;
    TParagraph* p = active_paragraph;
    int pos = active_posinpar;
    const int n = p->CharCount();
    if (pos >= n) {
        TParagraph* next = NextTextPar(p);
        return next && MoveTo(next, 0);
    }
    while (pos < n && !IsWordEndDelimiter(p->CharAt(pos))) ++pos;
    while (pos < n && (p->CharAt(pos) == u' ' || p->CharAt(pos) == 9 || p->CharAt(pos) == 160)) ++pos;
    if (pos == active_posinpar) ++pos;  // a lone delimiter is a word of its own
    return MoveTo(p, pos);
}

bool TQzRTFDataCursor::MovePrevWord() {
    if (!active_paragraph) return false;
    TParagraph* p = active_paragraph;
    int pos = active_posinpar;
    if (pos == 0) {
        TParagraph* prev = PrevTextPar(p);
        return prev && MoveTo(prev, prev->CharCount());
    }
    while (pos > 0 && (p->CharAt(pos - 1) == u' ' || p->CharAt(pos - 1) == 9 || p->CharAt(pos - 1) == 160)) --pos;
    const int start = pos;
    while (pos > 0 && !IsWordStartDelimiter(p->CharAt(pos - 1))) --pos;
    if (pos == start && pos > 0) --pos;
    return MoveTo(p, pos);
}

char16_t TQzRTFDataCursor::Char() const {
    // 0 means the cursor is at the paragraph end.
    if (!active_paragraph || active_posinpar >= active_paragraph->CharCount()) return 0;
    return active_paragraph->CharAt(active_posinpar);
}

bool TQzRTFDataCursor::IsSpace() const {
    const char16_t c = Char();
    return c == u' ' || c == 9 || c == 160;
}

bool TQzRTFDataCursor::IsWordDelimiter() const { return IsWordEndDelimiter(Char()); }

bool TQzRTFDataCursor::IsWordStartDelimiter(char16_t c) {
    // Characters 1, 2, 3, tab, line feed, space, no-break space and ( ) * - / [ ] count; anything
    // above 167 never does.
    if (c > 167) return false;
    switch (c) {
        case 1: case 2: case 3: case 9: case 10: case 32: case 160:
        case u'(': case u')': case u'*': case u'-': case u'/': case u'[': case u']':
            return true;
        default:
            return false;
    }
}

bool TQzRTFDataCursor::IsWordEndDelimiter(char16_t c) {
    // Forward scans also stop at , . and ; while backward scans do not, so "a.b" splits only when
    // moving forward.
    return IsWordStartDelimiter(c) || c == u',' || c == u'.' || c == u';';
}

// ---------------------------------------------------------------- markers

int TQzRTFDataCursor::DropMarker() { return DropMarkerAt(active_paragraph, active_posinpar); }

int TQzRTFDataCursor::DropMarkerAt(TParagraph* par, int posinpar) {
    // The marker array grows ten entries at a time, and FTextMarkerPos is both the stack height
    // and the newest id.
    if (static_cast<int>(FTextMarkers.size()) <= FTextMarkerPos) FTextMarkers.resize(static_cast<size_t>(FTextMarkerPos) + 10);
    TQzDroppedTextMarkers& m = FTextMarkers[static_cast<size_t>(FTextMarkerPos)];
    m.ThePar = par;
    m.posinpar = std::max(posinpar, 0);
    // A marker dropped without a paragraph records the current block.
    m.RTFDataBlock = par ? par->RTFDataBlock() : FCursorRTFData;
    if (par) par->IncludeProp(paprHasDroppedMarker);
    // Ids start at 1: the first marker dropped returns 1.
    return ++FTextMarkerPos;
}

int TQzRTFDataCursor::DropMarkerAtSelStart() {
    // 0 means there was no selection, so no marker was dropped.
    int pos = 0;
    TParagraph* p = GetBlockStart(pos);
    return p ? DropMarkerAt(p, pos) : 0;
}

int TQzRTFDataCursor::DropMarkerAtSelEnd() {
    int pos = 0;
    TParagraph* p = GetBlockEnd(pos);
    return p ? DropMarkerAt(p, pos) : 0;
}

bool TQzRTFDataCursor::GotoMarker(bool collect, int id) {
    // Negative ids count from the top: -1 is the newest marker and -2 the one before it.
    if (id < 0) id = FTextMarkerPos + 1 + id;
    if (id < 1 || id > FTextMarkerPos) return false;
    // Copied before CollectMarker can clear the entry.
    const TQzDroppedTextMarkers m = FTextMarkers[static_cast<size_t>(id - 1)];
    if (collect) CollectMarker(id);
    // A marker without a block leaves the current block and still reports success.
    if (!m.RTFDataBlock) {
        SetRTFData(nullptr);
        return true;
    }
    if (!FOwner->Verify(m.RTFDataBlock) || !m.ThePar) return false;
    SetRTFData(m.RTFDataBlock);
    return MoveTo(m.ThePar, m.posinpar, true);
}

void TQzRTFDataCursor::CollectMarker(int id) {
    // Collecting id removes it and every newer marker; paragraphs that lose markers get their flag
    // recomputed.
    if (id < 1 || id > FTextMarkerPos) return;
    std::vector<TParagraph*> touched;
    for (int i = id - 1; i < FTextMarkerPos; ++i) {
        if (FTextMarkers[static_cast<size_t>(i)].ThePar) touched.push_back(FTextMarkers[static_cast<size_t>(i)].ThePar);
        FTextMarkers[static_cast<size_t>(i)] = {};
    }
    FTextMarkerPos = id - 1;
    for (TParagraph* p : touched) UpdateMarkerFlag(p);
}

void TQzRTFDataCursor::CollectAllMarker() { CollectMarker(1); }

int TQzRTFDataCursor::DropMarkerPosition(int id) const {
    if (id < 1 || id > FTextMarkerPos) return -1;
    const TQzDroppedTextMarkers& m = FTextMarkers[static_cast<size_t>(id - 1)];
    // -1 also when the marker lies in another block or its paragraph has gone.
    if (!m.RTFDataBlock || m.RTFDataBlock != FCursorRTFData || !m.ThePar) return -1;
    return m.RTFDataBlock->GetPosition(m.ThePar, m.posinpar);
}

bool TQzRTFDataCursor::SelectMarker(int fromMarker, int toMarker) {
    if ((FOptions & qzDisableSelection) || fromMarker < 1 || toMarker < 1 || fromMarker > FTextMarkerPos ||
        toMarker > FTextMarkerPos)
        return false;
    const TQzDroppedTextMarkers a = Marker(fromMarker), b = Marker(toMarker);
    // Both markers must be in the same block; the selection runs from the first marker to the
    // second, in either order.
    if (!a.ThePar || !b.ThePar || !a.RTFDataBlock || a.RTFDataBlock != b.RTFDataBlock) return false;
    if (!MoveTo(a.ThePar, a.posinpar)) return false;
    SelectFromHere(a.ThePar, a.posinpar);
    const bool ok = SelectToHere(b.ThePar, b.posinpar);
    FSelectText = false;
    return ok;
}

bool TQzRTFDataCursor::SelectMarkerStartLen(int fromMarker, int length) {
    if ((FOptions & qzDisableSelection) || fromMarker < 1 || fromMarker > FTextMarkerPos) return false;
    const TQzDroppedTextMarkers a = Marker(fromMarker);
    if (!a.ThePar || !a.RTFDataBlock) return false;
    if (!MoveTo(a.ThePar, a.posinpar)) return false;
    const int start = std::clamp(a.posinpar, 0, a.ThePar->CharCount());
    // The sum is done in 64 bits so a large length cannot overflow, then clamped to the paragraph:
    // start 3 with length -10 gives end 0, a reversed selection of 0..3.
    const int end = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{start} + length, 0, a.ThePar->CharCount()));
    SelectFromHere(a.ThePar, start);
    const bool ok = SelectToHere(a.ThePar, end);
    FSelectText = false;
    return ok;
}

// A linear scan of the live markers keeps the paragraph's marker flag exact.
void TQzRTFDataCursor::UpdateMarkerFlag(TParagraph* par) const {
    for (int i = 0; i < FTextMarkerPos; ++i)
        if (FTextMarkers[static_cast<size_t>(i)].ThePar == par) {
            par->IncludeProp(paprHasDroppedMarker);
            return;
        }
    par->ExcludeProp(paprHasDroppedMarker);
}

void TQzRTFDataCursor::MarkersShift(TParagraph* par, int from, int delta) {
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        // Markers at or after from move by delta: inserting 3 characters at 5 moves a marker at 5
        // to 8.
        if (m.ThePar == par && m.posinpar >= from) m.posinpar += delta;
    }
    UpdateMarkerFlag(par);
}

void TQzRTFDataCursor::MarkersDelete(TParagraph* par, int index, int count) {
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar != par) continue;
        // Deleting 4 characters at 2 moves a marker at 7 to 3 and one at 4 to 2.
        if (m.posinpar >= index + count) m.posinpar -= count;
        else if (m.posinpar > index) m.posinpar = index;
    }
}

// Markers at or after fromPos move to the other paragraph at pos - fromPos + offset: splitting at
// 6 into a new paragraph with offset 0 moves a marker at 9 to 3. With alsoCursor, the cursor and
// both selection ends follow the same rule.
void TQzRTFDataCursor::MarkersMove(TParagraph* from, int fromPos, TParagraph* to, int offset, bool alsoCursor) {
    bool any = false;
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar == from && m.posinpar >= fromPos) {
            m.ThePar = to;
            m.RTFDataBlock = to->RTFDataBlock();
            m.posinpar = std::max(m.posinpar - fromPos, 0) + offset;
            any = true;
        }
    }
    if (any) {
        to->IncludeProp(paprHasDroppedMarker);
        UpdateMarkerFlag(from);
    }
    if (!alsoCursor) return;
    auto move = [&](TParagraph*& p, int& pos) {
        if (p == from && pos >= fromPos) {
            p = to;
            pos = std::max(pos - fromPos, 0) + offset;
        }
    };
    move(active_paragraph, active_posinpar);
    move(block_s_par, block_s_posinpar);
    move(block_e_par, block_e_posinpar);
}

// Every reference to the freed paragraph moves to relocateTo at offset 0, and relocateTo may be
// null. The marker pass depends on the paragraph's marker flag being kept accurate.
void TQzRTFDataCursor::ParagraphFreed(TParagraph* par, TParagraph* relocateTo) {
    auto fix = [&](TParagraph*& p, int& pos) {
        if (p == par) {
            p = relocateTo;
            pos = 0;
        }
    };
    fix(active_paragraph, active_posinpar);
    fix(block_s_par, block_s_posinpar);
    fix(block_e_par, block_e_posinpar);
    if (FLockedGetCharAttrPar == par) FLockedGetCharAttrPar = nullptr;
    FClearedParList.erase(std::remove(FClearedParList.begin(), FClearedParList.end(), par), FClearedParList.end());
    if (FFinder) FFinder->ParagraphFreed(par);
    if (FCurrentPar) FCurrentPar->ParagraphFreed(par);
    if (!par->HasProp(paprHasDroppedMarker)) return;
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar != par) continue;
        m.ThePar = relocateTo;
        m.posinpar = 0;
        if (relocateTo) relocateTo->IncludeProp(paprHasDroppedMarker);
    }
}

// When the current block goes, all position and selection state is reset. Markers in the block are
// emptied but stay in the stack, so the ids of other markers do not change.
void TQzRTFDataCursor::BlockFreed(TQzRTFDataBlock* block) {
    if (FCursorRTFData == block) {
        FCursorRTFData = nullptr;
        active_paragraph = block_s_par = block_e_par = nullptr;
        active_posinpar = block_s_posinpar = block_e_posinpar = 0;
        parblock_count = 0;
        FLockedGetCharAttrPar = nullptr;
        FClearedParList.clear();
        if (FFinder) FFinder->Clear();
    }
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.RTFDataBlock == block) m = {};
    }
}

// ---------------------------------------------------------------- selection

int TQzRTFDataCursor::ComparePos(TParagraph* a, int ap, TParagraph* b, int bp) const {
    // Different paragraphs are ordered only by their start offsets in a's block, so both must be
    // in that block.
    if (a == b) return ap < bp ? -1 : ap > bp ? 1 : 0;
    TQzRTFDataBlock* block = a->RTFDataBlock();
    const int pa = block->GetPosition(a, 0), pb = block->GetPosition(b, 0);
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

void TQzRTFDataCursor::ClearSelectionMarks() {
    // Skipped when no marks were set, which saves a walk over every paragraph.
    if (!FCursorRTFData || !FMarksSet) return;
    FMarksSet = false;
    for (TParagraph* p = FCursorRTFData->FirstParOrNull(); p; p = p->GetNext()) p->ExcludeProps(kSelMarks);
}

void TQzRTFDataCursor::SelectionChanged() {
    FLastCPMove = 0;
    if (FSelectedText) FSelectedText->MarkStale();
    FOwner->BroadcastToEngines(qzmsgSelectionChanged);
}

// Sets only the anchor, leaving the end empty, and turns on extension for later moves. Returns
// whether a selection existed before.
bool TQzRTFDataCursor::SelectFromHere(TParagraph* fromPar, int fromPosInPar) {
    if (FLockSelection || (FOptions & qzDisableSelection)) return false;
    const bool had = IsSelected();
    if (had || parblock_count > 0) ClearSelectionMarks();
    parblock_count = 0;
    block_s_par = fromPar;
    block_s_posinpar = fromPar ? std::clamp(fromPosInPar, 0, fromPar->CharCount()) : 0;
    block_e_par = nullptr;
    block_e_posinpar = 0;
    block_reverse = false;
    FSelectText = true;
    return had;
}

// Marks the paragraphs strictly between s and e, plus s itself when it is empty and not
// structural; tables are never marked, and s == e marks nothing.
void TQzRTFDataCursor::MarkTextSelection(TParagraph* s, TParagraph* e) {
    ClearSelectionMarks();
    if (s == e) return;
    FMarksSet = true;
    if (s->CharCount() == 0 && !IsStructural(s)) s->IncludeProp(paprIsSelected);
    for (TParagraph* p = s->GetNext(); p && p != e; p = p->GetNext()) {
        p->ExcludeProp(paprCellIsSelected);
        if (p->ParagraphType() != qzIsTable) p->IncludeProp(paprIsSelected);
    }
}

void TQzRTFDataCursor::AddCell(TParagraph* cell) {
    // Cells already marked are ignored, so parblock_count counts distinct cells.
    if (!cell || cell->HasProp(paprCellIsSelected)) return;
    FMarksSet = true;
    cell->IncludeProps(kSelMarks);
    ++parblock_count;
}

// Selects a rectangle given by row numbers and left offsets: a in row 1 at 1440 twips and b in row
// 3 at 2880 take every cell in rows 1 to 3 whose left offset lies between 1440 and 2880.
bool TQzRTFDataCursor::SelectCells(TParagraph* a, TParagraph* b) {
    ClearSelectionMarks();
    parblock_count = 0;
    TParagraph* table = a->ParentTable();
    if (!table || table != b->ParentTable()) return false;
    const int ra = a->rownr(), rb = b->rownr();
    const int xa = a->ColXOffTw(), xb = b->ColXOffTw();
    const int x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    for (int r = std::min(ra, rb); r <= std::max(ra, rb); ++r) {
        TParagraph* row = table->GetChildren(r);
        if (!row) continue;
        for (TParagraph* c = row->ChildPar(); c; c = c->NextPar()) {
            const int x = c->ColXOffTw();
            if (x >= x0 && x <= x1) AddCell(c);
        }
    }
    return parblock_count > 0;
}

bool TQzRTFDataCursor::SelectToHere(TParagraph* destPar, int destPosInPar, bool mouseMove, bool noAutoSelExtension) {
    (void)mouseMove;
    (void)noAutoSelExtension;
    if (FOptions & qzDisableSelection) return false;
    if (FLockSelection || !active_paragraph || !destPar) return false;
    // Without an active anchor in the same block, the selection starts from the cursor.
    if (!FSelectText || !block_s_par || block_s_par->RTFDataBlock() != destPar->RTFDataBlock()) {
        block_s_par = active_paragraph;
        block_s_posinpar = active_posinpar;
    }
    parblock_count = 0;
    block_complete_par = false;
    destPosInPar = std::clamp(destPosInPar, 0, destPar->CharCount());
    if (destPar == block_s_par) {
        block_e_par = destPar;
        block_e_posinpar = destPosInPar;
        block_reverse = destPosInPar < block_s_posinpar;
        ClearSelectionMarks();
        // A cell paragraph without children that is selected from 0 to its end is marked as a
        // selected cell.
        if (destPar->IsTableCell() && !destPar->ChildPar() && destPar->CharCount() > 0 &&
            std::min(block_s_posinpar, destPosInPar) == 0 && std::max(block_s_posinpar, destPosInPar) == destPar->CharCount()) {
            destPar->IncludeProp(paprCellIsSelected);
            FMarksSet = true;
        }
    } else {
        TParagraph* anchor = block_s_par;
        const bool reverse = ComparePos(anchor, block_s_posinpar, destPar, destPosInPar) > 0;
        TParagraph* sc = anchor->Cell();
        TParagraph* dc = destPar->Cell();
        // When selection must stay in one cell, a destination in another cell of the same table is
        // pulled to the anchor cell's start or end; another table fails.
        if (FOptions & qzOnlySelectInSameCell) {
            if (sc != dc) {
                if (!sc || !dc || sc->ParentTable() != dc->ParentTable()) return false;
                destPar = reverse ? sc : sc->LastInnerChild();
                destPosInPar = reverse ? 0 : destPar->CharCount();
                dc = sc;
            }
        }
        // Cells of nested tables are lifted to the cells of the common table.
        while (sc && dc && sc != dc && sc->ParentTable() != dc->ParentTable()) {
            if (sc->TableDepth() >= dc->TableDepth()) {
                TParagraph* t = sc->ParentTable();
                sc = t && t->ParentPar() ? t->ParentPar()->Cell() : nullptr;
            } else {
                TParagraph* t = dc->ParentTable();
                dc = t && t->ParentPar() ? t->ParentPar()->Cell() : nullptr;
            }
        }
        block_e_par = destPar;
        block_e_posinpar = destPosInPar;
        block_reverse = reverse;
        // Two different cells of one table give a cell selection, though the text ends are still
        // stored.
        if (sc && dc && sc != dc && sc->ParentTable() == dc->ParentTable()) {
            SelectCells(sc, dc);
        } else {
            // A text selection that reaches into a table the anchor is not in takes the whole table.
            TParagraph* table = nullptr;
            // The loop keeps the outermost enclosing table that does not hold the anchor.
            for (TParagraph* p = destPar->ParentPar(); p; p = p->ParentPar())
                if (p->ParagraphType() == qzIsTable && !p->Contains(anchor)) table = p;
            if (table) {
                if (reverse) {
                    block_e_par = FirstTextIn(table);
                    block_e_posinpar = 0;
                } else {
                    block_e_par = table->LastInnerChild();
                    block_e_posinpar = block_e_par->CharCount();
                }
            }
            TParagraph* s = reverse ? block_e_par : anchor;
            TParagraph* e = reverse ? anchor : block_e_par;
            MarkTextSelection(s, e);
        }
    }
    SelectionChanged();
    return true;
}

// Sets the ends without clamping to paragraph lengths, without marks and without broadcasting.
void TQzRTFDataCursor::SpeedSelectFromTo(TParagraph* fromPar, int frompos, TParagraph* topar, int topos) {
    if (parblock_count > 0) HideSelection();
    block_s_par = fromPar;
    block_s_posinpar = std::max(frompos, 0);
    block_e_par = topar;
    block_e_posinpar = std::max(topos, 0);
    block_reverse = fromPar && topar && fromPar->RTFDataBlock() == topar->RTFDataBlock() &&
                    ComparePos(fromPar, block_s_posinpar, topar, block_e_posinpar) > 0;
}

// Resets all selection state, but repaints and broadcasts only when a selection existed.
bool TQzRTFDataCursor::HideSelection() {
    block_reverse = false;
    fHasFieldSelection = false;
    FLastSelectMode = qzSelectUnknown;
    FSelectText = false;
    const bool had = IsSelected();
    if (!FCursorRTFData) {
        block_s_par = block_e_par = nullptr;
        parblock_count = 0;
        return had;
    }
    if (had || parblock_count > 0) ClearSelectionMarks();
    block_s_par = block_e_par = nullptr;
    block_s_posinpar = block_e_posinpar = 0;
    parblock_count = 0;
    if (had) {
        if (FSelectedText) FSelectedText->MarkStale();
        FOwner->BroadcastToEngines(qzmsgRepaint);
        FOwner->BroadcastToEngines(qzmsgSelectionChanged);
    }
    return had;
}

bool TQzRTFDataCursor::IsSelected(bool ignoreNullLength) const {
    // A cell selection always counts; a text selection needs both ends, and with ignoreNullLength
    // an empty range does not count.
    if (parblock_count > 0) return true;
    if (!block_s_par || !block_e_par) return false;
    if (ignoreNullLength && block_s_par == block_e_par && block_s_posinpar == block_e_posinpar) return false;
    return true;
}

// With cells selected the start is the first selected cell at 0; otherwise it is the earlier end,
// chosen by block_reverse.
TParagraph* TQzRTFDataCursor::GetBlockStart(int& spos) const {
    spos = 0;
    if (parblock_count > 0) {
        const auto cells = GetSelectedCells();
        if (!cells.empty()) return cells.front();
    }
    if (!block_s_par || !block_e_par) return nullptr;
    if (block_reverse) {
        spos = block_e_posinpar;
        return block_e_par;
    }
    spos = block_s_posinpar;
    return block_s_par;
}

TParagraph* TQzRTFDataCursor::GetBlockEnd(int& epos) const {
    epos = 0;
    if (parblock_count > 0) {
        const auto cells = GetSelectedCells();
        if (!cells.empty()) {
            // The end of a cell selection is the end of the last selected cell's last inner
            // paragraph.
            TParagraph* last = cells.back()->LastInnerChild();
            epos = last->CharCount();
            return last;
        }
    }
    if (!block_s_par || !block_e_par) return nullptr;
    if (block_reverse) {
        epos = block_s_posinpar;
        return block_s_par;
    }
    epos = block_e_posinpar;
    return block_e_par;
}

// Starting from the anchor's table, it climbs to parents until a table holds a selected cell, then
// collects the selected cells of that table's subtree in document order; without a table it scans
// the whole block.
std::vector<TParagraph*> TQzRTFDataCursor::GetSelectedCells() const {
    std::vector<TParagraph*> out;
    if (parblock_count <= 0 || !FCursorRTFData) return out;
    TParagraph* from = block_s_par ? block_s_par : FCursorRTFData->FirstParOrNull();
    TParagraph* table = from ? from->ParentTable() : nullptr;
    while (table && table->ParentTable()) {
        bool any = false;
        for (TParagraph* p = table->ChildPar(); p && !any; p = p->NextPar())
            for (TParagraph* c = p->ChildPar(); c; c = c->NextPar()) any = any || c->HasProp(paprCellIsSelected);
        if (any) break;
        table = table->ParentTable();
    }
    TParagraph* root = table ? table : FCursorRTFData->FirstParOrNull();
    TParagraph* stop = table ? table->NextAfterSubtree() : nullptr;
    for (TParagraph* p = root; p && p != stop; p = p->GetNext())
        if (p->IsTableCell() && p->HasProp(paprCellIsSelected)) out.push_back(p);
    return out;
}

bool TQzRTFDataCursor::InsideSelection(bool orAtEnd) {
    return active_paragraph && (IsTextSelected(active_paragraph, active_posinpar) ||
                                (orAtEnd && [&] {
                                    int e = 0;
                                    TParagraph* ep = GetBlockEnd(e);
                                    return ep == active_paragraph && e == active_posinpar;
                                }()));
}

bool TQzRTFDataCursor::IsTextSelected(TParagraph* par, int posinpar) {
    if (!par || !IsSelected()) return false;
    // The paragraph mark settles whole paragraphs at once; other positions are compared against
    // the ends, start inclusive and end exclusive.
    if (par->RTFDataBlock() == FCursorRTFData && par->HasProp(paprIsSelected)) return true;
    int s = 0, e = 0;
    TParagraph* sp = GetBlockStart(s);
    TParagraph* ep = GetBlockEnd(e);
    if (!sp || !ep) return false;
    return ComparePos(sp, s, par, posinpar) <= 0 && ComparePos(par, posinpar, ep, e) < 0;
}

int TQzRTFDataCursor::SelStart() {
    int pos = 0, len = 0;
    GetSelPosLen(pos, len);
    return pos;
}

int TQzRTFDataCursor::SelLength() {
    int pos = 0, len = 0;
    GetSelPosLen(pos, len);
    return len;
}

void TQzRTFDataCursor::GetSelPosLen(int& pos, int& len) {
    // Without a selection, pos is the cursor position and len is 0.
    pos = position();
    len = 0;
    if (!FCursorRTFData || !IsSelected()) return;
    int s = 0, e = 0;
    TParagraph* sp = GetBlockStart(s);
    TParagraph* ep = GetBlockEnd(e);
    if (!sp || !ep) return;
    pos = FCursorRTFData->GetPosition(sp, s);
    len = std::max(FCursorRTFData->GetPosition(ep, e) - pos, 0);
}

// Length 0 only moves the cursor and returns false, and (0, INT_MAX) selects everything. A
// negative length selects backward: pos 10 with length -4 selects 6..10.
bool TQzRTFDataCursor::SetSelPosLen(int pos, int len) {
    if ((FOptions & qzDisableSelection) || !FCursorRTFData) return false;
    TQzRTFDataBlock* block = FCursorRTFData;
    int pip = 0;
    if (len == 0) {
        HideSelection();
        TParagraph* p = block->SetPosition(pos, pip);
        MoveTo(p, pip);
        return false;
    }
    if (pos == 0 && len == INT_MAX) {
        SelectAll(block);
        return true;
    }
    // 64 bits: pos + len may pass the largest integer (meaning: to the end).
    std::int64_t a = pos, b = std::int64_t{pos} + len;
    if (a > b) std::swap(a, b);
    a = std::max<std::int64_t>(a, 0);
    HideSelection();
    TParagraph* sp = block->SetPosition(static_cast<int>(std::min<std::int64_t>(a, INT_MAX)), pip);
    const int spos = pip;
    TParagraph* ep;
    int epos;
    // An end at or near the largest integer means the end of the block's last inner paragraph.
    if (b >= INT_MAX - 1) {
        ep = block->LastInnerPar();
        epos = ep->CharCount();
    } else {
        ep = block->SetPosition(static_cast<int>(b), epos);
    }
    // The cursor goes to the selection start here, while SelectAll puts it at the end.
    MoveTo(sp, spos);
    block_s_par = sp;
    block_s_posinpar = spos;
    block_e_par = ep;
    block_e_posinpar = epos;
    block_reverse = false;
    if (sp != ep) MarkTextSelection(sp, ep);
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectAll(TQzRTFDataBlock* block) {
    if (FOptions & qzDisableSelection) return false;
    // Enters the given block, or the body when no block is entered and none is given.
    if (block && FCursorRTFData && block != FCursorRTFData) SetRTFData(block);
    if (!FCursorRTFData) SetRTFData(block ? block : FOwner->Body());
    if (!FCursorRTFData) return false;
    HideSelection();
    TParagraph* first = FirstTextIn(FCursorRTFData->FirstPar());
    TParagraph* last = FCursorRTFData->LastInnerPar();
    MoveTo(last, last->CharCount());
    block_s_par = first;
    block_s_posinpar = 0;
    block_e_par = last;
    block_e_posinpar = last->CharCount();
    block_reverse = false;
    FMarksSet = true;
    for (TParagraph* p = FCursorRTFData->FirstParOrNull(); p; p = p->GetNext())
        if (p->ParagraphType() != qzIsTable) p->IncludeProp(paprIsSelected);
    SelectionChanged();
    return true;
}

namespace {
// Counts nesting from pos, which must hold the bracket itself, and returns the index where the
// depth falls back to 0, or -1 if it never does: "(a(b))" from 0 gives 5.
int MatchBracket(const TParagraph& p, int pos, char16_t open, char16_t close, int dir) {
    int depth = 0;
    for (int i = pos; i >= 0 && i < p.CharCount(); i += dir) {
        const char16_t c = p.CharAt(i);
        if (c == open) ++depth;
        else if (c == close) --depth;
        if (depth == 0) return i;
    }
    return -1;
}
bool IsBlank(char16_t c) { return c == u' ' || c == 9 || c == 160; }
}  // namespace

// A bracket selects through its matching bracket, with character 2 pairing with 3; otherwise the
// word between delimiters is taken.
bool TQzRTFDataCursor::SelectWord(TParagraph* par, int posinpar, bool extendSelection) {
    if (FLockSelection || !par) return false;
    FLastSelectMode = qzSelectWord;
    const int n = par->CharCount();
    posinpar = std::clamp(posinpar, 0, n);
    const char16_t c = posinpar < n ? par->CharAt(posinpar) : 0;
    int s = posinpar, e = posinpar;
    static constexpr char16_t kOpen[] = u"(<[{", kClose[] = u")>]}";
    int m = -1;
    if (c == 2) {
        m = MatchBracket(*par, posinpar, 2, 3, 1);
        if (m >= 0) e = m + 1;
    } else if (c && std::char_traits<char16_t>::find(kOpen, 4, c)) {
        const auto k = std::char_traits<char16_t>::find(kOpen, 4, c) - kOpen;
        m = MatchBracket(*par, posinpar, c, kClose[k], 1);
        if (m >= 0) e = m + 1;
    } else if (c && std::char_traits<char16_t>::find(kClose, 4, c)) {
        const auto k = std::char_traits<char16_t>::find(kClose, 4, c) - kClose;
        m = MatchBracket(*par, posinpar, c, kOpen[k], -1);
        if (m >= 0) {
            s = m;
            e = posinpar + 1;
        }
    }
    if (m < 0) {
        while (s > 0 && !IsWordStartDelimiter(par->CharAt(s - 1))) --s;
        while (e < n && !IsWordEndDelimiter(par->CharAt(e))) ++e;
        if (s == e && e < n) ++e;  // a delimiter alone is its own word
    }
    // Extending within one paragraph grows word to sentence to whole paragraph; a fully selected
    // cell paragraph becomes the cell. A sentence ends at ! or ?, or at a period not next to a
    // digit, so "3.5" does not end one.
    if (extendSelection && IsSelected() && parblock_count == 0) {
        int cs = 0, ce = 0;
        TParagraph* sp = GetBlockStart(cs);
        TParagraph* ep = GetBlockEnd(ce);
        auto isSentenceEnd = [&](int i, bool forward) {
            const char16_t ch = par->CharAt(i);
            if (ch == u'!' || ch == u'?') return true;
            if (ch != u'.') return false;
            const int nb = forward ? i + 1 : i - 1;
            return !(nb >= 0 && nb < n && par->CharAt(nb) >= u'0' && par->CharAt(nb) <= u'9');
        };
        if (sp == par && ep == par) {
            int ss = 0, se = n;
            for (int i = posinpar - 1; i >= 0; --i)
                if (isSentenceEnd(i, false)) {
                    ss = i + 1;
                    break;
                }
            while (ss < n && IsBlank(par->CharAt(ss))) ++ss;
            for (int i = posinpar; i < n; ++i)
                if (isSentenceEnd(i, true)) {
                    se = i + 1;
                    break;
                }
            while (se < n && IsBlank(par->CharAt(se))) ++se;
            if (cs == 0 && ce == n && par->IsTableCell()) return SelectThisCell(false);
            if (cs == ss && ce == se) {
                s = 0;
                e = n;
            } else if (cs == s && ce == e) {
                s = ss;
                e = se;
            }
        }
    }
    // Nothing to select, as at the end of the paragraph, gives false and leaves the selection
    // alone.
    if (s == e) return false;
    HideSelection();
    MoveTo(par, e, true);
    block_s_par = par;
    block_s_posinpar = s;
    block_e_par = par;
    block_e_posinpar = e;
    block_reverse = false;
    FLastSelectMode = qzSelectWord;
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectParagraph(TParagraph* par) {
    if (!par) par = active_paragraph;
    if (!par || FLockSelection) return false;
    HideSelection();
    // The cursor goes to the paragraph end; no paragraph marks are set for a one-paragraph
    // selection.
    MoveTo(par, par->CharCount(), true);
    block_s_par = block_e_par = par;
    block_s_posinpar = 0;
    block_e_posinpar = par->CharCount();
    FLastSelectMode = qzSelectParagraph;
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectLine() {
    if (!active_paragraph || FLockSelection) return false;
    TParagraph* par = active_paragraph;
    TQzLineRange r;
    LineOf(par, active_posinpar, r);
    HideSelection();
    // The range covers the whole line as LineOf gives it, including any line feed at its end.
    MoveTo(par, r.StartPos + r.Len, true);
    block_s_par = block_e_par = par;
    block_s_posinpar = r.StartPos;
    block_e_posinpar = r.StartPos + r.Len;
    FLastSelectMode = qzSelectLine;
    SelectionChanged();
    return true;
}

namespace {
// The text ends run from the first selected cell to the end of the last one's last inner
// paragraph.
void SetCellEnds(TQzRTFDataCursor& c, const std::vector<TParagraph*>& cells) {
    if (cells.empty()) return;
    c.block_s_par = cells.front();
    c.block_s_posinpar = 0;
    c.block_e_par = cells.back()->LastInnerChild();
    c.block_e_posinpar = c.block_e_par->CharCount();
    c.block_reverse = false;
}
}  // namespace

bool TQzRTFDataCursor::SelectThisCell(bool addToSelection) {
    TParagraph* cell = active_paragraph ? active_paragraph->Cell() : nullptr;
    if (!cell || FLockSelection) return false;
    // Adding keeps an existing cell selection; a text selection is dropped.
    if (!addToSelection || parblock_count == 0) HideSelection();
    AddCell(cell);
    SetCellEnds(*this, GetSelectedCells());
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectThisRow(bool addToSelection, TParagraph* cell) {
    if (!cell) cell = active_paragraph ? active_paragraph->Cell() : nullptr;
    if (!cell || FLockSelection) return false;
    // A reversed selection is dropped as well, even when adding.
    if (!addToSelection || parblock_count == 0 || block_reverse) HideSelection();
    for (TParagraph* c = cell->ParentPar()->ChildPar(); c; c = c->NextPar()) AddCell(c);
    SetCellEnds(*this, GetSelectedCells());
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectThisColumn(bool addToSelection, TParagraph* cell) {
    if (!cell) cell = active_paragraph ? active_paragraph->Cell() : nullptr;
    if (!cell || FLockSelection) return false;
    if (!addToSelection || parblock_count == 0) HideSelection();
    const int x = cell->ColXOffTw();
    TParagraph* table = cell->ParentTable();
    for (TParagraph* row = table ? table->ChildPar() : nullptr; row; row = row->NextPar())
        for (TParagraph* c = row->ChildPar(); c; c = c->NextPar())
            if (c->ColXOffTw() == x) AddCell(c);
    SetCellEnds(*this, GetSelectedCells());
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectThisTable() {
    TParagraph* cell = active_paragraph ? active_paragraph->Cell() : nullptr;
    if (!cell || FLockSelection) return false;
    HideSelection();
    for (TParagraph* row = cell->ParentTable()->ChildPar(); row; row = row->NextPar())
        for (TParagraph* c = row->ChildPar(); c; c = c->NextPar()) AddCell(c);
    SetCellEnds(*this, GetSelectedCells());
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectionExtend(int count) {
    // Moves only the end offset, within its own paragraph; a forward selection inside one
    // paragraph cannot shrink past its anchor: anchor 4, end 6, count -5 gives 4.
    if (!block_e_par) return false;
    const std::int64_t v = std::int64_t{block_e_posinpar} + count;
    int lo = 0;
    if (count < 0 && block_e_par == block_s_par && !block_reverse) lo = block_s_posinpar;
    block_e_posinpar = static_cast<int>(std::clamp<std::int64_t>(v, lo, block_e_par->CharCount()));
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::SelectionShiftStart(int count) {
    // Moves only the start offset; in a forward one-paragraph selection it cannot pass the end:
    // start 2, end 5, count 10 gives 5.
    if (!block_s_par) return false;
    const std::int64_t v = std::int64_t{block_s_posinpar} + count;
    int hi = block_s_par->CharCount();
    if (count > 0 && block_e_par == block_s_par && !block_reverse) hi = block_e_posinpar;
    block_s_posinpar = static_cast<int>(std::clamp<std::int64_t>(v, 0, hi));
    SelectionChanged();
    return true;
}

bool TQzRTFDataCursor::IsSelectionProtected() {
    if (!IsSelected()) return false;
    bool prot = false;
    CallForSelectedText([&](TParagraph& p, int from, int to) {
        if (prot) return;
        // An empty paragraph is judged by its position 0; once protection is found, the rest is
        // skipped.
        if (p.CharCount() == 0) prot = IsProtected(p, 0);
        for (int i = from; i < to && !prot; ++i) prot = IsProtected(p, i);
    });
    // SectionIsProtected is only ever set here, never cleared.
    if (prot) SectionIsProtected = true;
    return prot;
}

void TQzRTFDataCursor::CallForRange(TParagraph* spar, int spos, TParagraph* epar, int epos, const TQzSelectedParProc& proc,
                                    bool dontReportEmptyLastPar) {
    // Walks GetNext from spar up to and including epar, skipping tables and rows; with
    // dontReportEmptyLastPar, a final paragraph the range only reaches at offset 0 is left out.
    if (!spar || !epar) return;
    for (TParagraph* p = spar; p; p = p->GetNext()) {
        const bool last = p == epar;
        if (!IsStructural(p)) {
            const int from = p == spar ? std::clamp(spos, 0, p->CharCount()) : 0;
            const int to = last ? std::clamp(epos, 0, p->CharCount()) : p->CharCount();
            if (!(last && dontReportEmptyLastPar && p != spar && to == 0)) proc(*p, from, std::max(from, to));
        }
        if (last) break;
    }
}

void TQzRTFDataCursor::CallForSelectedText(const TQzSelectedParProc& proc, bool dontReportEmptyLastPar) {
    if (parblock_count > 0) {
        for (TParagraph* cell : GetSelectedCells()) {
            TParagraph* last = cell->LastInnerChild();
            // Each selected cell is reported as a whole range from its start to its last inner
            // paragraph's end.
            CallForRange(cell, 0, last, last->CharCount(), proc, false);
        }
        return;
    }
    int s = 0, e = 0;
    TParagraph* sp = GetBlockStart(s);
    TParagraph* ep = GetBlockEnd(e);
    CallForRange(sp, s, ep, e, proc, dontReportEmptyLastPar);
}

std::u16string TQzRTFDataCursor::GetSelTextW(std::u16string_view parBreak) {
    std::u16string out;
    bool first = true;
    CallForSelectedText([&](TParagraph& p, int from, int to) {
        // parBreak goes between reported ranges, never after the last one.
        if (!first) out += parBreak;
        first = false;
        out.append(p.CharItem() + from, static_cast<size_t>(to - from));
    });
    return out;
}

// ---------------------------------------------------------------- interfaces and finder

TQzSelectedTextAttrInterface& TQzRTFDataCursor::SelectedTextAttr() {
    // Created on first use and owned by the cursor; the same object is returned afterwards.
    if (!FSelectedText) FSelectedText = std::make_unique<TQzSelectedTextAttrInterface>(this);
    return *FSelectedText;
}

TQzCurrentWritingmodeAttrInterface& TQzRTFDataCursor::WritingTextAttr() {
    if (!FWritingTextAttr) FWritingTextAttr = std::make_unique<TQzCurrentWritingmodeAttrInterface>(this);
    return *FWritingTextAttr;
}

TQzCursorCharAttrInterface& TQzRTFDataCursor::CurrentCharAttr() {
    if (!FCurrentPar) FCurrentPar = std::make_unique<TQzCursorCharAttrInterface>(this);
    return *FCurrentPar;
}

TQzTextFinder& TQzRTFDataCursor::Finder() {
    if (!FFinder) FFinder = std::make_unique<TQzTextFinder>(this);
    return *FFinder;
}

bool TQzRTFDataCursor::Find(std::u16string_view findStr, bool findNext, bool moveToEnd) {
    TQzTextFinder& f = Finder();
    // A new search starts from the beginning; findNext continues from the last find.
    if (!findNext) f.ToStart();
    if (!f.Next(findStr)) return false;
    f.SelectText();
    if (moveToEnd) f.MoveToFoundPositionEnd();
    return true;
}

}  // namespace lumvex
