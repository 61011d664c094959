// Table operations of TParagraph: spans, navigation, merging and splitting cells, the row protocol and templates.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "document/attr_codes.h"
#include "document/cursor.h"
#include "document/document.h"
#include "document/par_extras.h"
#include "document/par_tables_internal.h"
#include "document/paragraph.h"

namespace lumvex {

TParExtras& TParagraph::Extras() {
    if (!FExtras) FExtras = std::make_unique<TParExtras>();
    return *FExtras;
}

// ---------------------------------------------------------------- navigation

int TParagraph::ColSpan() const {
    // Returns 0 outside a cell, and 1 for a cell that does not start a horizontal span,
    // continuation cells included. From a span's first cell it counts the following siblings that
    // carry paprColMerge without paprColMergeFirst. So cells A (first), B, C (continuations) and D
    // give 3, and a new span starting right after stops the count.
    TParagraph* c = Cell();
    if (!c) return 0;
    if (!c->HasProp(paprColMergeFirst)) return 1;
    int n = 1;
    for (TParagraph* p = c->FNextPar; p && p->HasProp(paprColMerge) && !p->HasProp(paprColMergeFirst); p = p->FNextPar) ++n;
    return n;
}

// Works like ColSpan but walks down with RowDown, which picks the cell at the same sibling index
// in the next row. A first cell whose two lower neighbours are continuations gives 3.
int TParagraph::RowSpan() const {
    TParagraph* c = Cell();
    if (!c) return 0;
    if (!c->HasProp(paprRowMergeFirst)) return 1;
    int n = 1;
    for (TParagraph* d = c->RowDown(); d && d->HasProp(paprRowMerge) && !d->HasProp(paprRowMergeFirst); d = d->RowDown()) ++n;
    return n;
}

// A negative index yields null without asking the table; any other index is passed to GetChildren
// on the table paragraph.
TParagraph* TParagraph::get_Rows(int index) const {
    TParagraph* t = ParentTable();
    return t && index >= 0 ? t->GetChildren(index) : nullptr;
}

// Indexes the cells of this paragraph's row, so each continuation cell of a horizontal span takes
// its own index.
TParagraph* TParagraph::get_Cols(int index) const {
    TParagraph* r = ParentRow();
    return r && index >= 0 ? r->GetChildren(index) : nullptr;
}

TParagraph* TParagraph::ColFirst() const {
    TParagraph* r = ParentRow();
    return r ? r->FChildPar : nullptr;
}

TParagraph* TParagraph::ColLast() const {
    TParagraph* r = ParentRow();
    return r ? r->LastChild() : nullptr;
}

// Stays inside the row and is null at the last cell; nextcell is the variant that crosses into the
// next row.
TParagraph* TParagraph::ColNext() const {
    TParagraph* c = Cell();
    return c ? c->FNextPar : nullptr;
}

TParagraph* TParagraph::ColPrior() const {
    TParagraph* c = Cell();
    return c ? c->FPrevPar : nullptr;
}

TParagraph* TParagraph::RowFirst() const {
    TParagraph* t = ParentTable();
    return t ? t->FChildPar : nullptr;
}

TParagraph* TParagraph::RowLast() const {
    TParagraph* t = ParentTable();
    return t ? t->LastChild() : nullptr;
}

TParagraph* TParagraph::RowNext() const {
    TParagraph* r = ParentRow();
    return r ? r->FNextPar : nullptr;
}

TParagraph* TParagraph::RowPrior() const {
    TParagraph* r = ParentRow();
    return r ? r->FPrevPar : nullptr;
}

// Matches by sibling index, not by place on the page. In rows with different cell counts or
// widths, the cell returned may lie elsewhere horizontally. Null in the first row.
TParagraph* TParagraph::RowUp() const {
    TParagraph* c = Cell();
    if (!c || !c->FParentPar || !c->FParentPar->FPrevPar) return nullptr;
    return c->FParentPar->FPrevPar->GetChildren(c->SiblingNr());
}

TParagraph* TParagraph::RowDown() const {
    TParagraph* c = Cell();
    if (!c || !c->FParentPar || !c->FParentPar->FNextPar) return nullptr;
    return c->FParentPar->FNextPar->GetChildren(c->SiblingNr());
}

// Follows reading order: the next sibling, else the first cell of the first later row that has any
// children. Rows without cells are passed over, and the last cell of the table yields null.
TParagraph* TParagraph::nextcell() const {
    TParagraph* c = Cell();
    if (!c) return nullptr;
    if (c->FNextPar) return c->FNextPar;
    for (TParagraph* r = c->FParentPar ? c->FParentPar->FNextPar : nullptr; r; r = r->FNextPar)
        if (r->FChildPar) return r->FChildPar;
    return nullptr;
}

// Mirrors nextcell: the previous sibling, else the last cell of the nearest earlier row that has
// cells.
TParagraph* TParagraph::prevcell() const {
    TParagraph* c = Cell();
    if (!c) return nullptr;
    if (c->FPrevPar) return c->FPrevPar;
    for (TParagraph* r = c->FParentPar ? c->FParentPar->FPrevPar : nullptr; r; r = r->FPrevPar)
        if (TParagraph* last = r->LastChild()) return last;
    return nullptr;
}

// ---------------------------------------------------------------- merge and split

namespace {

// An unset width reads as 0, so it adds nothing to the sums below and is not written back.
int CellWidth(const TParagraph& c) { return c.AGetDef(QzAT_COLWIDTH, 0); }

}  // namespace

// Joins the cell, or its horizontal span, with the next cell to its right. Continuation cells are
// refused because they carry paprColMerge. A first cell passes because ValidateRows strips that
// bit from first cells.
bool TParagraph::MergeCell(bool keepMergedColumn) {
    TParagraph* c = Cell();
    if (!c || c->HasProp(paprColMerge)) return false;
    TParagraph* last = c;
    // Skips this cell's own continuations, so n is the first cell past the current span. If the
    // span ends the row, n is null and nothing merges.
    while (last->FNextPar && last->FNextPar->HasProp(paprColMerge) && !last->FNextPar->HasProp(paprColMergeFirst))
        last = last->FNextPar;
    TParagraph* n = last->FNextPar;
    if (!n) return false;
    // The neighbour's own span comes along: its continuation cells become ours.
    const bool nMerged = n->HasProp(paprColMergeFirst);
    // The neighbour's text moves into a new child paragraph of c, built from n's attributes
    // through ACopy and n's loaded character attributes; JoinFrom then moves the text. An empty
    // neighbour adds no child.
    if (n->CharCount() > 0) {
        auto* p = new TParagraph(c->FRTFProps, c->FRTFDataBlock);
        p->ACopy(*n, 1, 59);
        p->FLoadedCharAttr = n->FLoadedCharAttr;
        c->AppendChild(p);
        p->JoinFrom(*n);
        n->Changed();
    }
    // n's child paragraphs move as one chain to the end of c's children. Their parent links are
    // cleared first, so AppendChildren receives an unattached chain.
    if (TParagraph* kids = n->FChildPar) {
        n->FChildPar = nullptr;
        for (TParagraph* k = kids; k; k = k->FNextPar) k->FParentPar = nullptr;
        c->AppendChildren(kids);
    }
    c->IncludeProp(paprColMergeFirst);
    c->prop |= PaprBit(paprMustReformat);
    // With keepMergedColumn the neighbour stays in the row as a continuation, so the row keeps its
    // cell count and widths. Otherwise n is deleted and its width is added to c.
    if (keepMergedColumn) {
        n->ExcludeProp(paprColMergeFirst);
        n->IncludeProp(paprColMerge);
    } else {
        // The sum is taken in 64 bits and capped at INT32_MAX; widths 2000 and 3000 give 5000.
        // When both widths are unset, no width is written.
        const std::int64_t w = static_cast<std::int64_t>(CellWidth(*c)) + CellWidth(*n);
        if (w > 0) c->ASet(QzAT_COLWIDTH, static_cast<int>(std::min<std::int64_t>(w, INT32_MAX)));
        n->DeleteParagraph();
        // With n gone, c keeps paprColMergeFirst only if n brought continuations of its own or c's
        // old ones still follow. Two plain cells merged this way end as one plain cell.
        if (!nMerged && !(c->FNextPar && c->FNextPar->HasProp(paprColMerge) &&
                          !c->FNextPar->HasProp(paprColMergeFirst)))
            c->ExcludeProp(paprColMergeFirst);  // nothing is left to span
    }
    c->ValidateTable();  // a removed cell may have anchored a vertical merge
    QzStructureChanged();
    return true;
}

// A cell in a span has its span dissolved instead of being cut; only a plain cell is cut in two at
// posinpar. A continuation cell is first resolved to the first cell of its span.
bool TParagraph::SplitCell(int posinpar, TQzSplitCellModes mode) {
    TParagraph* c = Cell();
    if (!c) return false;
    if (c->HasProp(paprColMerge) && !c->HasProp(paprColMergeFirst)) {  // a continuation: its first cell
        for (TParagraph* p = c->FPrevPar; p; p = p->FPrevPar)
            if (p->HasProp(paprColMergeFirst)) { c = p; break; }
    }
    bool done = false;
    if (c->HasProp(paprColMergeFirst)) {
        std::vector<TParagraph*> cont;
        for (TParagraph* p = c->FNextPar; p && p->HasProp(paprColMerge) && !p->HasProp(paprColMergeFirst); p = p->FNextPar)
            cont.push_back(p);
        // qzSplitDontBreakUpInGroups shortens a horizontal span by its last cell instead of
        // dissolving it. With A+B+C, C is freed and A+B stays; with A+B, B is freed and A loses
        // its first flag because nothing is left to span.
        if (mode & qzSplitDontBreakUpInGroups) {
            if (!cont.empty()) cont.back()->ExcludeProp(paprColMerge);
            if (cont.size() <= 1) c->ExcludeProp(paprColMergeFirst);
        } else {
            for (TParagraph* p : cont) p->ExcludeProp(paprColMerge);
            c->ExcludeProp(paprColMergeFirst);
        }
        done = true;
    }
    // Vertical spans are dissolved only when groups may be broken up; each continuation below the
    // first cell loses paprRowMerge.
    if (c->HasProp(paprRowMergeFirst) && !(mode & qzSplitDontBreakUpInGroups)) {
        for (TParagraph* d = c->RowDown(); d && d->HasProp(paprRowMerge) && !d->HasProp(paprRowMergeFirst); d = d->RowDown())
            d->ExcludeProp(paprRowMerge);
        c->ExcludeProp(paprRowMergeFirst);
        done = true;
    }
    // After a span is dissolved, no new cell is made. With qzOnlySplitMergedCells, a plain cell
    // returns false unchanged.
    if (done || (mode & qzOnlySplitMergedCells)) {
        if (done) {
            c->prop |= PaprBit(paprMustReformat);
            QzStructureChanged();
        }
        return done;
    }
    // A plain cell becomes two; each gets half the width.
    posinpar = std::clamp(posinpar, 0, c->FCharCount);
    auto* n = new TParagraph(c->FRTFProps, c->FRTFDataBlock);
    n->Assign(*c);
    // The new cell takes c's properties without merge, selection and dropped-marker bits, so it
    // starts as a plain, unselected cell.
    n->prop = c->prop & ~(QzMergeProps | PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected) |
                          PaprBit(paprHasDroppedMarker));
    n->FLoadedCharAttr = c->FLoadedCharAttr;
    c->SplitMoveTail(*n, posinpar);
    // Markers and the insertion point behind posinpar follow their text.
    if (TQzRTFDataCursor* cur = c->Cursor()) cur->MarkersMove(c, posinpar, n, 0, true);
    // Halving keeps the sum: 1001 gives 501 to c and 500 to n. An unset width stays unset on both
    // cells.
    const int w = CellWidth(*c);
    if (w > 0) {
        c->ASet(QzAT_COLWIDTH, w - w / 2);
        n->ASet(QzAT_COLWIDTH, w / 2);
    }
    if (mode & qzSplitCreateBefore) {
        // The text before posinpar goes into the new cell in front.
        c->SetPrevPar(n);
        // n holds the tail: swap the texts so that the cell in front has the head.
        TParagraph tmp(c->FRTFProps, c->FRTFDataBlock);
        // tmp is a local that is destroyed at the end of this block, so ParagraphFreed is called
        // first, naming n as the paragraph that now holds tmp's text.
        tmp.JoinFrom(*c);
        c->JoinFrom(*n);
        n->JoinFrom(tmp);
        if (TQzRTFDataCursor* cur = c->Cursor()) cur->ParagraphFreed(&tmp, n);
    } else {
        // Without qzSplitCreateBefore, the new cell holding the tail follows c in the row.
        c->LinkChainAfter(n);
    }
    c->Changed();
    n->Changed();
    return true;
}

TParagraph* TParagraph::SplitTable(TParagraph* beforeRow) {
    if (FParagraphType != qzIsTable || !beforeRow || beforeRow->FParentPar != this || !beforeRow->FPrevPar)
        return nullptr;
    auto* t = new TParagraph(FRTFProps, FRTFDataBlock);
    t->Assign(*this);
    t->FParagraphType = qzIsTable;
    // The new table copies attributes and properties, but not selection or dropped-marker bits.
    t->prop = prop & ~(PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected) | PaprBit(paprHasDroppedMarker));
    LinkChainAfter(t);
    // Cut the row chain and hang the tail under the new table.
    TParagraph* last = beforeRow->FPrevPar;
    last->FNextPar = nullptr;
    beforeRow->FPrevPar = nullptr;
    for (TParagraph* r = beforeRow; r; r = r->FNextPar) {
        r->FParentPar = t;
        if (r->FTemplatePar) r->ClearTemplateLinks();  // the templates stay with this table
    }
    t->FChildPar = beforeRow;
    // A vertical merge that crossed the cut starts again in the new table.
    for (TParagraph* c = beforeRow->FChildPar; c; c = c->FNextPar)
        if (c->HasProp(paprRowMerge) && !c->HasProp(paprRowMergeFirst)) {
            // A continuation in the new first row loses paprRowMerge and restarts the span if the
            // cell below continues it. A span over R1..R4 cut before R3 becomes R1+R2 in the old
            // table and R3+R4 in the new one.
            c->ExcludeProp(paprRowMerge);
            TParagraph* d = c->RowDown();
            if (d && d->HasProp(paprRowMerge) && !d->HasProp(paprRowMergeFirst)) c->IncludeProp(paprRowMergeFirst);
        }
    for (TParagraph* c = last->FChildPar; c; c = c->FNextPar)
        if (c->HasProp(paprRowMergeFirst)) c->ExcludeProp(paprRowMergeFirst);  // spans nothing now
    // Both tables are validated, so span flags left without a partner on either side of the cut
    // are removed.
    ValidateTable();
    t->ValidateTable();
    QzStructureChanged();
    return t;
}

// Repairs the table holding this paragraph. Returns true when ValidateRows changed anything, and
// false when there is no parent table.
bool TParagraph::ValidateTable() {
    TParagraph* t = ParentTable();
    return t && tables::ValidateRows(t);
}

// Checks merge flags row by row, from the top. A horizontal first cell needs a continuation right
// after it, and a continuation needs an open span on its left. A vertical first cell needs a
// continuation below, and a vertical continuation needs a merged cell above. Wrong flags are
// removed; since rows are visited downwards, a continuation cleared in one row also clears the
// chain below it in the same pass.
bool tables::ValidateRows(TParagraph* t) {
    bool repaired = false;
    for (TParagraph* r = t ? t->ChildPar() : nullptr; r; r = r->NextPar()) {
        // inColSpan is set by a first cell, stays set across its continuations and is reset by a
        // plain cell. So a continuation that follows a plain cell loses its flag.
        bool inColSpan = false;
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
            if (c->HasProp(paprColMergeFirst)) {
                inColSpan = true;
                const bool hasCont = IsColCont(c->NextPar());
                if (!hasCont) { c->ExcludeProp(paprColMergeFirst); repaired = true; }
                // A first cell does not keep paprColMerge as well; MergeCell refuses any cell with
                // that bit.
                c->ExcludeProp(paprColMerge);
            } else if (c->HasProp(paprColMerge) && !inColSpan) {
                c->ExcludeProp(paprColMerge);
                repaired = true;
            } else if (!c->HasProp(paprColMerge)) {
                inColSpan = false;
            }
            if (c->HasProp(paprRowMergeFirst)) {
                TParagraph* d = c->RowDown();
                if (!d || !d->HasProp(paprRowMerge) || d->HasProp(paprRowMergeFirst)) {
                    c->ExcludeProp(paprRowMergeFirst);
                    repaired = true;
                }
                // A vertical first cell likewise drops paprRowMerge, and this clearing is not
                // reported as a repair.
                c->ExcludeProp(paprRowMerge);
            } else if (c->HasProp(paprRowMerge)) {
                TParagraph* u = c->RowUp();
                if (!u || !(u->HasProp(paprRowMerge) || u->HasProp(paprRowMergeFirst))) {
                    c->ExcludeProp(paprRowMerge);
                    repaired = true;
                }
            }
        }
    }
    return repaired;
}

// ---------------------------------------------------------------- columns and rows

namespace {
// Picks the cell at p's column index in each row of its table. Rows where GetChildren finds
// nothing at that index are skipped. Since indexes count cells, a horizontal span changes which
// cell a row contributes.
template <class F>
void ForColumn(const TParagraph& p, F f) {
    TParagraph* t = p.ParentTable();
    const int col = p.ColNr();
    if (!t || col < 0) return;
    for (TParagraph* r = t->ChildPar(); r; r = r->NextPar())
        if (TParagraph* c = r->GetChildren(col)) f(*c);
}
}  // namespace

void TParagraph::ASetColumn(int code, int value) {
    // Each touched cell is also marked for reformatting.
    ForColumn(*this, [&](TParagraph& c) { c.ASet(code, value); c.prop |= PaprBit(paprMustReformat); });
}

void TParagraph::ADelColumn(int code) {
    ForColumn(*this, [&](TParagraph& c) { c.ADel(code); c.prop |= PaprBit(paprMustReformat); });
}

// Sets the code on every cell of the row, not on the row paragraph, and marks each cell for
// reformatting. Outside a row nothing happens.
void TParagraph::ASetRow(int code, int value) {
    TParagraph* r = ParentRow();
    if (!r) return;
    for (TParagraph* c = r->FChildPar; c; c = c->FNextPar) {
        c->ASet(code, value);
        c->prop |= PaprBit(paprMustReformat);
    }
}

// Sums this row's cell widths in 64 bits and clamps the total to the int range. Unset widths count
// as 0, and outside a row the result is 0.
int TParagraph::AGetAllColWidth() const {
    TParagraph* r = ParentRow();
    std::int64_t w = 0;
    for (TParagraph* c = r ? r->FChildPar : nullptr; c; c = c->FNextPar) w += CellWidth(*c);
    return static_cast<int>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- row protocol

TParagraph* TParagraph::CreateRow(TParagraph* afterRow, bool appendAtEnd) {
    // Throws Error when called on a paragraph that is not a table.
    if (FParagraphType != qzIsTable) throw Error("Execute BeginRow only for paragraphs created by CreateTable");
    auto* r = new TParagraph(FRTFProps, FRTFDataBlock);
    r->FParagraphType = qzIsTableRow;
    // afterRow is used only if it is a row of this table and appendAtEnd is false. appendAtEnd, a
    // foreign afterRow or an empty table append the row at the end. Only a null afterRow with rows
    // present goes through SetChildPar.
    if (afterRow && afterRow->FParentPar == this && !appendAtEnd) afterRow->LinkChainAfter(r);
    else if (appendAtEnd || afterRow || !FChildPar) AppendChild(r);
    else SetChildPar(r);
    // Each new row carries a fresh row style in its extras. The caller fills it and EndRow
    // consumes it, so EndRow must follow CreateRow for the style to take effect.
    r->Extras().FRowStyle = std::make_unique<TQzTableRowStyle>(FRTFProps);
    return r;
}

// Null when the paragraph has no extras or EndRow has already taken its style.
TQzTableRowStyle* TParagraph::RowStyle() const { return FExtras ? FExtras->FRowStyle.get() : nullptr; }

// Refuses rows of other tables and rows without a pending style, so a second EndRow on the same
// row returns false.
bool TParagraph::EndRow(TParagraph* row) {
    if (FParagraphType != qzIsTable || !row || row->FParentPar != this || !row->RowStyle()) return false;
    // The style is moved out of the row, so it is destroyed when EndRow returns.
    std::unique_ptr<TQzTableRowStyle> style = std::move(row->FExtras->FRowStyle);
    row->AMerge(*style, true);
    TParagraph* c = row->FChildPar;
    // Cell definitions are matched to existing cells in order, and cells are appended when the row
    // runs out; three definitions on a one-cell row add two cells. Cells past the last definition
    // are left alone.
    for (const TQzTableCellDef& def : style->Cells) {
        if (!c) c = row->AppendNewCell(true);
        // A nonpositive width leaves the cell's width unchanged.
        if (def.Width > 0) c->ASet(QzAT_COLWIDTH, def.Width);
        // Merge flags are only added here, never cleared; ValidateTable then removes any that do
        // not form a span.
        c->prop |= def.MergeFlags & QzMergeProps;
        c = c->FNextPar;
    }
    ValidateTable();
    row->prop |= PaprBit(paprMustReformat);
    return true;
}

// ---------------------------------------------------------------- templates

TParagraph* TParagraph::TemplateList() const { return FExtras ? FExtras->FTemplateList : nullptr; }

// Moves every row of the table to the end of its template list, leaving the table without rows.
// The list paragraph is made on first use and lives in the extras, outside the child chain. A
// table without rows returns false.
bool TParagraph::MoveChildrenToTemplate() {
    if (FParagraphType != qzIsTable || !FChildPar) return false;
    TParagraph*& list = Extras().FTemplateList;
    if (!list) {
        list = new TParagraph(FRTFProps, FRTFDataBlock);
        list->FParagraphType = qzIsTableTemplateList;
    }
    // Rows made from the old templates lose their links before they become templates.
    for (TParagraph* r = FChildPar; r; r = r->FNextPar)
        if (r->FTemplatePar) r->ClearTemplateLinks();
    TParagraph* rows = FChildPar;
    FChildPar = nullptr;
    // Parent links are cleared so the rows reach AppendChildren as an unattached chain.
    for (TParagraph* r = rows; r; r = r->FNextPar) r->FParentPar = nullptr;
    list->AppendChildren(rows);
    return true;
}

// Does the reverse move: the template rows are appended after the rows the table already has, and
// the list paragraph is freed. Returns false when there is no list.
bool TParagraph::MoveTemplateToChildren() {
    TParagraph* list = TemplateList();
    if (!list) return false;
    // The templates become ordinary rows: rows made from them stop sharing their properties.
    for (TParagraph* r = FChildPar; r; r = r->FNextPar)
        if (r->FTemplatePar) r->ClearTemplateLinks();
    // The extras pointer is cleared before FreeTree, so TemplateList cannot return the freed list.
    FExtras->FTemplateList = nullptr;
    // An empty list is freed without adding rows.
    if (TParagraph* rows = list->FChildPar) {
        list->FChildPar = nullptr;
        for (TParagraph* r = rows; r; r = r->FNextPar) r->FParentPar = nullptr;
        AppendChildren(rows);
    }
    FreeTree(list);
    return true;
}

// Copies the template at index and appends the copy as the last row. No list, a negative index or
// no template at that index yields null.
TParagraph* TParagraph::AddRowFromTemplate(int index) {
    TParagraph* list = TemplateList();
    TParagraph* tmpl = list && index >= 0 ? list->GetChildren(index) : nullptr;
    if (!tmpl) return nullptr;
    TParagraph* row = tables::CopyTemplateRow(*tmpl, index, FRTFDataBlock);
    AppendChild(row);
    return row;
}

// Drops the template pointers of the row and of each direct child, keeping their current values
// and FSourceTemplateIndex. tables::DetachRowFromTemplate is the variant that first copies the
// template's values in.
void TParagraph::ClearTemplateLinks() {
    FTemplatePar = nullptr;
    SetSourceTemplate(nullptr);
    for (TParagraph* c = FChildPar; c; c = c->FNextPar) c->SetSourceTemplate(nullptr);
}

}  // namespace lumvex
