// Table operations of TParagraph: row splitting and appending, table checks, merged-cell grids, row navigation.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/document.h"
#include "document/par_extras.h"
#include "document/par_tables_internal.h"
#include "document/paragraph.h"

namespace lumvex {

// ---------------------------------------------------------------- shared helpers

namespace tables {

// Walks left over continuation cells to the first cell of the span. Null, a cell that is not a
// continuation, or a continuation with no predecessor comes back as it is.
TParagraph* GroupFirst(TParagraph* c) {
    while (c && IsColCont(c) && c->PrevPar()) c = c->PrevPar();
    return c;
}

// Only walks from a span's first cell, going right over its continuations to the last one. Any
// other cell, a continuation included, is returned unchanged, which is why SplitRow passes it
// GroupFirst's result.
TParagraph* GroupLast(TParagraph* c) {
    if (!c || !c->HasProp(paprColMergeFirst)) return c;
    while (IsColCont(c->NextPar())) c = c->NextPar();
    return c;
}

// Takes a snapshot before rows are restructured: for every vertical continuation among owner's
// rows, the cell directly above it at this moment. Repair compares the later RowUp against this
// snapshot.
TVSpanLinks::TVSpanLinks(TParagraph* owner) {
    for (TParagraph* r = owner ? owner->ChildPar() : nullptr; r; r = r->NextPar())
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar())
            if (IsRowCont(c)) FAbove[c] = c->RowUp();
}

TParagraph* TVSpanLinks::Above(TParagraph* cell) const {
    auto it = FAbove.find(cell);
    return it == FAbove.end() ? nullptr : it->second;
}

// Registers a cell made after the snapshot as standing in for forCell. Its own expected upper cell
// is forCell, and a continuation that now finds newCell above it counts as still hanging from
// forCell.
void TVSpanLinks::StandIn(TParagraph* newCell, TParagraph* forCell) {
    FAbove[newCell] = forCell;
    FStandIn[newCell] = forCell;
}

void TVSpanLinks::Repair(TParagraph* owner) {
    for (TParagraph* r = owner ? owner->ChildPar() : nullptr; r; r = r->NextPar())
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
            if (!IsRowCont(c)) continue;
            TParagraph* up = c->RowUp();
            TParagraph* expected = Above(c);
            auto si = up ? FStandIn.find(up) : FStandIn.end();
            const bool same = up && expected && (up == expected || (si != FStandIn.end() && si->second == expected));
            if (same && (up->HasProp(paprRowMerge) || up->HasProp(paprRowMergeFirst))) continue;
            // The span is cut here: what hung below this cell now hangs from it.
            c->ExcludeProp(paprRowMerge);
            if (IsRowCont(c->RowDown())) c->IncludeProp(paprRowMergeFirst);
        }
    // ValidateRows then clears first flags that were left without a continuation below.
    ValidateRows(owner);
}

namespace {
// Copies the template's values into the paragraph so it stops depending on it. The link is
// cleared, Assign takes the template's attributes, and the local codes are removed and refilled
// with the paragraph's own values. A local code the paragraph lacked stays absent even if the
// template set it.
void TakeTemplateValues(TParagraph& p) {
    TQzTextStyle* t = p.SourceTemplate();
    if (!t) return;
    // The codes a paragraph keeps for itself even while it shares a template.
    static constexpr int kLocal[] = {QzAT_GROUPLEVEL, QzAT_ParProtected, QzAT_ParKeep, QzAT_ParKeepN,
                                     QzAT_ParID,      QzAT_PAR_NAME,     QzAT_USERPROPA, QzAT_USERPROPB};
    p.SetSourceTemplate(nullptr);
    std::vector<std::pair<int, int>> own;
    for (int code : kLocal) {
        int v = 0;
        if (p.AGet(code, v)) own.emplace_back(code, v);
    }
    p.Assign(*t);
    for (int code : kLocal) p.ADel(code);
    for (auto [code, v] : own) p.ASet(code, v);
}
}  // namespace

// Does nothing for a row with neither link. Otherwise the row and each child take their template
// values, then the row's template pointer and index are reset.
void DetachRowFromTemplate(TParagraph& row) {
    if (!row.FTemplatePar && !row.SourceTemplate()) return;
    TakeTemplateValues(row);
    for (TParagraph* c = row.ChildPar(); c; c = c->NextPar()) TakeTemplateValues(*c);
    row.FTemplatePar = nullptr;
    row.FSourceTemplateIndex = 0;
}

// Deep-copies the template row with its name and styles and links the copy back to it. Cells are
// paired with template cells by position, only cell children get a source template, and pairing
// stops at the end of the shorter chain.
TParagraph* CopyTemplateRow(TParagraph& tmpl, int index, TQzRTFDataBlock* block) {
    TParagraph* row = tmpl.CopyTree(block, true, true, qzParCopyName | qzParCopyStyles);
    row->FTemplatePar = &tmpl;
    row->FSourceTemplateIndex = index;
    row->SetSourceTemplate(&tmpl);
    TParagraph* tc = tmpl.ChildPar();
    for (TParagraph* c = row->ChildPar(); c && tc; c = c->NextPar(), tc = tc->NextPar())
        if (c->IsTableCell()) c->SetSourceTemplate(tc);
    return row;
}

}  // namespace tables

using tables::GroupFirst;
using tables::GroupLast;
using tables::IsColCont;
using tables::IsRowCont;

namespace {

// SplitRow caps the width of its indent cell at this value.
constexpr std::int64_t kMaxCodeValue = 8388607;  // largest value a code stores (24 bits, signed)
// The merge bits of one direction, passed as keepFlags when a copy must keep that direction of a
// span.
constexpr TParProp kColMergeBits = PaprBit(paprColMerge) | PaprBit(paprColMergeFirst);
constexpr TParProp kRowMergeBits = PaprBit(paprRowMerge) | PaprBit(paprRowMergeFirst);

// An empty cell with the properties of src (no text, no children), not linked yet.
TParagraph* EmptyCellLike(const TParagraph& src, TParProp keepFlags) {
    auto* c = new TParagraph(src.RTFProps(), src.RTFDataBlock());
    c->Assign(src);
    // The properties are rebuilt rather than copied: the cell, reformat and init bits, plus only
    // those of src's bits named in keepFlags. Selection and every other flag of src are dropped.
    c->prop = PaprBit(paprIsTable) | PaprBit(paprMustReformat) | PaprBit(paprMustInit) | (src.prop & keepFlags);
    c->FLoadedCharAttr = src.FLoadedCharAttr;
    return c;
}

std::int64_t CellTw(const TParagraph& c) {
    const int w = c.AGetDef(QzAT_COLWIDTH, 0);
    // An explicit positive width wins; otherwise the width comes from _IsWidthTw.
    return w > 0 ? w : c._IsWidthTw();
}

// Takes the cells first..last out of their row, in order. Template links are already gone.
std::vector<TParagraph*> CutCells(TParagraph* first, TParagraph* last) {
    // All cells are collected before any is unlinked, since unlinking would break the NextPar
    // walk. last must be reachable from first through NextPar.
    std::vector<TParagraph*> cells;
    for (TParagraph* x = first;; x = x->NextPar()) {
        cells.push_back(x);
        if (x == last) break;
    }
    for (TParagraph* x : cells) x->UnlinkParagraph();
    return cells;
}

}  // namespace

// ---------------------------------------------------------------- navigation

TParagraph* TParagraph::ParentParentTable() const {
    // Goes one nesting level out: the table that holds the cell containing this paragraph's table.
    // Null when that table is not inside a cell.
    TParagraph* t = ParentTable();
    TParagraph* holder = t && t->FParentPar ? t->FParentPar->Cell() : nullptr;
    return holder ? holder->ParentTable() : nullptr;
}

TParagraph* TParagraph::get_ColsByName(std::u16string_view name) const {
    TParagraph* r = ParentRow();
    // An empty name, or a paragraph outside a row, yields null; otherwise the first match in row
    // order is returned.
    if (!r || name.empty()) return nullptr;
    const std::u16string want = ToLowerFull(name);
    for (TParagraph* c = r->FChildPar; c; c = c->FNextPar)
        if (c->GetName().size() == name.size() && ToLowerFull(c->GetName()) == want) return c;
    return nullptr;
}

TParagraph* TParagraph::GetRowNext(int bestColNr) const {
    TParagraph* c = Cell();
    if (!c || !c->FParentPar) return nullptr;
    // A negative bestColNr means this cell's own index.
    if (bestColNr < 0) bestColNr = c->SiblingNr();
    // The rows this cell spans downwards are passed over.
    TParagraph* d = c;
    while (IsRowCont(d->RowDown())) d = d->RowDown();
    for (TParagraph* r = d->FParentPar->FNextPar; r; r = r->FNextPar) {
        // Children that are not rows, and empty rows, are passed over. A row with too few cells
        // offers its last cell, and GroupFirst moves to the start of a horizontal span.
        if (r->FParagraphType != qzIsTableRow || !r->FChildPar) continue;
        TParagraph* x = r->GetChildren(bestColNr);
        x = GroupFirst(x ? x : r->LastChild());
        if (IsRowCont(x)) continue;  // covered by a span from above: the next visible cell is lower
        return x;
    }
    return nullptr;
}

TParagraph* TParagraph::GetRowPrior(int bestColNr) const {
    TParagraph* c = Cell();
    if (!c || !c->FParentPar) return nullptr;
    if (bestColNr < 0) bestColNr = c->SiblingNr();
    // Only the nearest earlier row that has cells is used. A cell there that continues a vertical
    // span climbs to that span's first cell: with a span over rows 2 to 4 in the column, starting
    // from row 5 gives row 2's cell.
    for (TParagraph* r = c->FParentPar->FPrevPar; r; r = r->FPrevPar) {
        if (r->FParagraphType != qzIsTableRow || !r->FChildPar) continue;
        TParagraph* x = r->GetChildren(bestColNr);
        x = GroupFirst(x ? x : r->LastChild());
        // A continuation shows the first cell of its span, higher up.
        while (IsRowCont(x) && x->RowUp()) x = GroupFirst(x->RowUp());
        return x;
    }
    return nullptr;
}

// ---------------------------------------------------------------- splitting and appending rows

TParagraph* TParagraph::SplitRow(TQzSplitRowModes mode) {
    // The split starts at the first cell of the horizontal span holding the cursor cell, so that
    // span is moved whole.
    TParagraph* c = GroupFirst(Cell());
    TParagraph* row = c ? c->FParentPar : nullptr;
    // Needs a row that itself sits in a table or a template list.
    if (!row || row->FParagraphType != qzIsTableRow || !row->FParentPar) return nullptr;
    TParagraph* owner = row->FParentPar;
    const bool templateRow = owner->FParagraphType == qzIsTableTemplateList;
    // Template rows are refused when qzDontModifyTemplate is set.
    if (templateRow && (mode & qzDontModifyTemplate)) return nullptr;
    // qzOnlyMoveOneCell moves just c's horizontal group; otherwise everything from c to the end of
    // the row moves.
    TParagraph* lastMoved = (mode & qzOnlyMoveOneCell) ? GroupLast(c) : row->LastChild();
    TParagraph* next = row->FNextPar;
    // Appending or prepending to the next row needs a next sibling that is a row; otherwise a new
    // row is made.
    const bool toNext = (mode & (qzAppendToNextRow | qzPrependToNextRow)) && next && next->FParagraphType == qzIsTableRow;
    const bool emptiesRow = c == row->FChildPar && !lastMoved->FNextPar;
    if (emptiesRow && !toNext) return nullptr;  // the whole row: nothing to split off

    // The snapshot is taken before any cell moves, because Repair needs the old upper cells.
    tables::TVSpanLinks links(owner);
    // A generated row whose shape changes no longer matches its template.
    tables::DetachRowFromTemplate(*row);
    if (toNext) tables::DetachRowFromTemplate(*next);
    std::vector<TParagraph*> left;  // the cells that stay in front of the moved ones
    for (TParagraph* x = row->FChildPar; x != c; x = x->FNextPar) left.push_back(x);

    TParagraph* target = next;
    if (!toNext) {
        target = new TParagraph(FRTFProps, FRTFDataBlock);
        target->FParagraphType = qzIsTableRow;
        // The new row takes the row's attributes, but of its properties only the reformat bit.
        target->Assign(*row);
        target->prop = PaprBit(paprMustReformat);
        row->LinkChainAfter(target);
        // qzAddIndentCell replaces the cells left behind with one empty cell as wide as all of
        // them, capped at kMaxCodeValue: cells of 1500 and 2500 give 4000. Its percentage width is
        // removed, and with no known width its width is removed too.
        const bool oneIndent = (mode & qzAddIndentCell) != 0;
        if (!left.empty() && oneIndent) {
            std::int64_t w = 0;
            for (TParagraph* x : left) w += CellTw(*x);
            TParagraph* ic = EmptyCellLike(*left.front(), 0);
            ic->ADel(QzAT_COLWIDTH_PC);
            if (w > 0) ic->ASet(QzAT_COLWIDTH, static_cast<int>(std::min<std::int64_t>(w, kMaxCodeValue)));
            else ic->ADel(QzAT_COLWIDTH);
            target->AppendChild(ic);
        } else if (!(mode & qzDontCopyIndentCells)) {
            // Copies keep the columns of the moved cells; spans passing down through the cells
            // left behind run on through their copies.
            for (size_t j = 0; j < left.size(); ++j) {
                TParagraph* src = left[j];
                TParagraph* ic = EmptyCellLike(*src, kColMergeBits);
                // next is the row that followed row before target was inserted, so below is the
                // cell under the one left behind.
                TParagraph* below = next && next->FParagraphType == qzIsTableRow ? next->GetChildren(static_cast<int>(j)) : nullptr;
                if ((src->prop & kRowMergeBits) && below && links.Above(below) == src) {
                    ic->IncludeProp(paprRowMerge);
                    links.StandIn(ic, src);
                }
                target->AppendChild(ic);
            }
        }
    }
    TParagraph* anchor = nullptr;
    // The moved cells keep their order. The first goes to the target's end, or to its front when
    // prepending to the next row, and each later one is linked right after its predecessor.
    for (TParagraph* x : CutCells(c, lastMoved)) {
        if (anchor) anchor->SetNextPar(x);
        else if (toNext && (mode & qzPrependToNextRow)) target->PrependChildren(x);
        else target->AppendChild(x);
        anchor = x;
    }
    for (TParagraph* x = target->FChildPar; x; x = x->FNextPar) x->prop |= PaprBit(paprMustReformat);
    row->prop |= PaprBit(paprMustReformat);
    target->prop |= PaprBit(paprMustReformat);
    // An emptied template row stays: generated rows may still point at it.
    if (!row->FChildPar && !(mode & qzDontFreeRows) && !templateRow) row->DeleteParagraph();
    // Repair runs once every cell is in place and cuts the vertical spans that the move broke.
    links.Repair(owner);
    return target;
}

TParagraph* TParagraph::RowAppend() {
    // Inserts an empty row right after this paragraph's row, with one empty cell for each cell of
    // that row. Each new cell keeps its source cell's attributes and horizontal merge bits, so
    // horizontal spans keep their shape.
    TParagraph* row = ParentRow();
    if (!row || !row->FParentPar) return nullptr;
    TParagraph* owner = row->FParentPar;
    tables::TVSpanLinks links(owner);
    auto* nr = new TParagraph(FRTFProps, FRTFDataBlock);
    nr->FParagraphType = qzIsTableRow;
    nr->Assign(*row);
    // Of the row's own properties, only the grid-data bits carry over.
    nr->prop = PaprBit(paprMustReformat) | (row->prop & (PaprBit(paprGridDataRow) | PaprBit(paprGridDataRowNeedData)));
    if (row->FTemplatePar) {  // a generated row's copy shares the same template
        nr->FTemplatePar = row->FTemplatePar;
        nr->FSourceTemplateIndex = row->FSourceTemplateIndex;
        nr->SetSourceTemplate(row->SourceTemplate());
    }
    // below is the row that followed before the insert, and b is its cell at the same index.
    TParagraph* below = row->FNextPar && row->FNextPar->FParagraphType == qzIsTableRow ? row->FNextPar : nullptr;
    int j = 0;
    for (TParagraph* s = row->FChildPar; s; s = s->FNextPar, ++j) {
        TParagraph* x = EmptyCellLike(*s, kColMergeBits);
        if (row->FTemplatePar) x->SetSourceTemplate(s->SourceTemplate());
        // Inside a vertical span the new cell lengthens it.
        TParagraph* b = below ? below->GetChildren(j) : nullptr;
        if ((s->prop & kRowMergeBits) && b && links.Above(b) == s) {
            x->IncludeProp(paprRowMerge);
            links.StandIn(x, s);
        }
        nr->AppendChild(x);
    }
    // The row is linked only after all its cells exist; Repair then checks spans against the
    // snapshot.
    row->LinkChainAfter(nr);
    links.Repair(owner);
    return nr;
}

// ---------------------------------------------------------------- checking a table

bool TParagraph::CheckTable(int headerRows, int footerRows, bool addRowSpanProp) {
    // Returns false outside a table; otherwise reports whether any structure or flag changed.
    TParagraph* t = ParentTable();
    if (!t) return false;
    bool changed = false;
    // Children of the table that are not rows: each run of them becomes one row.
    for (TParagraph* k = t->FChildPar; k;) {
        if (k->FParagraphType == qzIsTableRow) {
            k = k->FNextPar;
            continue;
        }
        auto* r = new TParagraph(FRTFProps, FRTFDataBlock);
        r->FParagraphType = qzIsTableRow;
        // Each run of non-row children is wrapped in one new row placed before the run: children
        // R1, P, Q, R2 become R1, (P, Q), R2.
        k->SetPrevPar(r);
        while (k && k->FParagraphType != qzIsTableRow) {
            TParagraph* after = k->FNextPar;
            r->AppendChild(k);
            k = after;
        }
        changed = true;
    }
    // Children of rows that are not cells: normal paragraphs become cells, others go into one.
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar) {
        for (TParagraph* k = r->FChildPar; k;) {
            TParagraph* after = k->FNextPar;
            // A standard paragraph becomes a cell by gaining paprIsTable. Any other child gets a
            // new cell of its own, placed where it stood.
            if (k->FParagraphType == qzIsSTDPar) {
                if (!k->IncludeProp(paprIsTable)) changed = true;
            } else {
                k->ExcludeProp(paprIsTable);
                auto* cell = new TParagraph(FRTFProps, FRTFDataBlock);
                cell->IncludeProp(paprIsTable);
                k->SetPrevPar(cell);
                cell->AppendChild(k);
                changed = true;
            }
            k = after;
        }
        // An empty row gets one cell and an empty table one row with one cell, so every row ends
        // with at least one cell.
        if (!r->FChildPar) {
            r->AppendNewCell(true);
            changed = true;
        }
    }
    if (!t->FChildPar) {
        t->AppendNewRow(true)->AppendNewCell(true);
        changed = true;
    }
    // Header and footer rows.
    const int rows = t->ChildrenCount();
    int i = 0;
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar, ++i) {
        const TParProp before = r->prop;
        const bool header = headerRows >= 0 ? i < headerRows : r->HasProp(paprIsHeader);
        const bool footer = !header && (footerRows >= 0 ? i >= rows - footerRows : r->HasProp(paprIsFooter));
        r->ExcludeProps(PaprBit(paprIsHeader) | PaprBit(paprIsFooter));
        if (header) r->IncludeProp(paprIsHeader);
        if (footer) r->IncludeProp(paprIsFooter);
        // Whole prop values are compared, so rewriting the same flags counts as no change.
        changed |= r->prop != before;
    }
    // First cells of spans whose readers marked only the continuations.
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar)
        for (TParagraph* c = r->FChildPar; c; c = c->FNextPar) {
            // A cell followed by a continuation gets paprColMergeFirst unless it is a continuation
            // itself. Vertical first flags are added only with addRowSpanProp.
            if (!c->HasProp(paprColMerge) && IsColCont(c->FNextPar) && !c->IncludeProp(paprColMergeFirst)) changed = true;
            if (addRowSpanProp && !IsRowCont(c) && IsRowCont(c->RowDown()) && !c->IncludeProp(paprRowMergeFirst))
                changed = true;
        }
    // Validating after the additions removes flags that still form no span, before the
    // last-continuation state is computed.
    changed |= ValidateTable();
    // The last continuation of each vertical span is marked for layout.
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar)
        for (TParagraph* c = r->FChildPar; c; c = c->FNextPar) {
            // The bottom continuation of each vertical span gets qzstRowMergeLast, and every other
            // cell loses it. This is state, not prop, so it does not count as a change.
            const bool last = IsRowCont(c) && !IsRowCont(c->RowDown());
            c->SetState(last ? (c->State() | qzstRowMergeLast) : (c->State() & ~qzstRowMergeLast));
        }
    // Reformatting and QzStructureChanged happen only when something changed.
    if (changed) {
        t->prop |= PaprBit(paprMustReformat);
        QzStructureChanged();
    }
    return changed;
}

// ---------------------------------------------------------------- merged cells on a common grid

int TParagraph::CreateMergedCells() {
    TParagraph* t = ParentTable();
    // Returns the number of continuation cells created, or 0 outside a table.
    if (!t) return 0;
    constexpr std::int64_t kTol = 20;  // edges closer than this are one column border
    struct RowCells {
        TParagraph* row;
        std::vector<std::int64_t> right;  // right edge of each cell, twips from the row's left edge
    };
    std::vector<RowCells> rows;
    std::vector<std::int64_t> edges;
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar) {
        // Rows that are not rows, that were generated from templates, or that are empty are left
        // out of both the grid and the cutting.
        if (r->FParagraphType != qzIsTableRow || r->FTemplatePar || !r->FChildPar) continue;
        RowCells rc{r, {}};
        std::int64_t x = 0;
        bool usable = true;
        for (TParagraph* c = r->FChildPar; c && usable; c = c->FNextPar) {
            const int w = c->AGetDef(QzAT_COLWIDTH, 0);
            usable = w > 0;
            x += w;
            rc.right.push_back(x);
        }
        // A row with any unset or nonpositive cell width contributes no edges and is not cut.
        if (!usable) continue;  // widths unknown: the row is left as it is
        edges.insert(edges.end(), rc.right.begin(), rc.right.end());
        rows.push_back(std::move(rc));
    }
    // The edges of all usable rows are sorted and merged: an edge less than kTol past the last
    // kept one is dropped. So 3000, 3010 and 3050 give 3000 and 3050.
    std::sort(edges.begin(), edges.end());
    std::vector<std::int64_t> grid;
    for (std::int64_t e : edges)
        if (grid.empty() || e - grid.back() >= kTol) grid.push_back(e);
    int created = 0;
    for (RowCells& rc : rows) {
        std::int64_t left = 0;
        TParagraph* c = rc.row->FChildPar;
        for (size_t i = 0; i < rc.right.size() && c; ++i) {
            TParagraph* nextCell = c->FNextPar;
            const std::int64_t right = rc.right[i];
            std::vector<std::int64_t> cuts;
            for (std::int64_t g : grid)
                if (g > left + kTol && g < right - kTol) cuts.push_back(g);
            if (!cuts.empty()) {
                // The cell keeps the first grid column; the others become continuation cells
                // with the cell's look, the last taking what is left so the row keeps its width.
                cuts.push_back(right);
                c->ASet(QzAT_COLWIDTH, static_cast<int>(cuts[0] - left));
                c->ADel(QzAT_COLWIDTH_PC);
                // A continuation that is cut stays a continuation and only gains more
                // continuations after it.
                if (!c->HasProp(paprColMerge)) c->IncludeProp(paprColMergeFirst);
                TParagraph* after = c;
                for (size_t k = 1; k < cuts.size(); ++k) {
                    // Pieces copy the cell's look and its vertical merge bits, and horizontally
                    // they are plain continuations.
                    TParagraph* piece = EmptyCellLike(*c, kRowMergeBits);
                    piece->ExcludeProps(PaprBit(paprColMergeFirst));
                    piece->IncludeProp(paprColMerge);
                    piece->ASet(QzAT_COLWIDTH, static_cast<int>(cuts[k] - cuts[k - 1]));
                    after->LinkChainAfter(piece);
                    after = piece;
                    ++created;
                }
                c->prop |= PaprBit(paprMustReformat);
            }
            // left moves to the cell's original right edge, so later cells are measured against
            // the row's edges from before the cut.
            left = right;
            c = nextCell;
        }
    }
    // Validation and reformatting run only when pieces were made.
    if (created) {
        ValidateTable();
        t->prop |= PaprBit(paprMustReformat);
    }
    return created;
}

}  // namespace lumvex
