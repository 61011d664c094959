// Table layout: the grid, the column width pass (grow and shrink), cell placement, the table's place, row cell widths, the writers' grid.
#include "layout/table_layout.h"

#include <algorithm>
#include <climits>

#include "base/errors.h"
#include "base/limits.h"
#include "document/attr_codes.h"
#include "document/rtf_props.h"

namespace lumvex {
namespace {

// Saturates a 64-bit value to the int range, so an oversized product or sum ends as INT_MAX or
// INT_MIN instead of wrapping; 3000000000 becomes INT_MAX.
int ClampInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// The width pass converts by truncation (a x b div c); products in 64 bits.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) { return c == 0 ? 0 : ClampInt(a * b / c); }

int Ppi(const TParagraph& p) {
    const TQzRTFProps* props = p.RTFProps();
    // Horizontal pixels per inch from the paragraph's RTF props; 96 is used when there are no
    // props or the value is not positive.
    const int v = props ? props->XPixelsPerInch() : 96;
    return v > 0 ? v : 96;
}

bool IsTable(const TParagraph& p) { return p.ParagraphType() == qzIsTable; }

// Twips to pixels at 1440 twips per inch, truncated; at 96 ppi 1440 tw gives 96 px and 150 tw
// gives 10 px.
int TwPx(const TParagraph& p, int tw) { return MulDiv(tw, Ppi(p), 1440); }

// Paddings of a cell in twips: each side defaults to PaddingAll.
int CellPadTw(const TParagraph& c) {
    const int all = c.AGetDef(QzAT_PaddingAll, 0);
    // Left plus right only; with PaddingAll 100 and PaddingLeft 60 the result is 60 + 100 = 160
    // twips.
    return c.AGetDef(QzAT_PaddingLeft, all) + c.AGetDef(QzAT_PaddingRight, all);
}

// Results of nested tables already measured in this pass (nesting is measured once per level).
struct TPass {
    // Min and max width of each table already measured, keyed by the table paragraph.
    std::unordered_map<const TParagraph*, std::pair<int, int>> measured;
    int depth = 0;
};
// Set by the outermost UpdateTable and cleared when it returns, so nested tables measured during
// that call share one cache and depth count; thread_local keeps passes on other threads apart.
thread_local TPass* gPass = nullptr;

int UpdateTable(TQzFormatContext& ctx, TParagraph& table, int pageWidth, bool alignToWidth, int& parmin, int& parmaxall);

void Raise(int& acc, int v) { acc = std::max(acc, v); }

// Non-table paragraph: rows return their width unmeasured; otherwise the paragraph is initialised
// when flagged or missing a layout, forced to pageWidth when aligning, and its own and its
// children's min and max widths raise the accumulators, child tables going through UpdateTable.
int UpdateOther(TQzFormatContext& ctx, TParagraph& par, int pageWidth, bool alignToWidth, int& parmin, int& parmaxall) {
    if (par.ParagraphType() == qzIsTableRow) return par.FIsWidth;
    if (par.HasProp(paprMustInit) || !ParLayoutOrNull(par)) InitializePar(ctx, par);
    if (alignToWidth) par.FIsWidth = pageWidth;
    Raise(parmin, ParLayout(par).FMinWidth);
    Raise(parmaxall, ParLayout(par).FMaxWidth);
    for (TParagraph* c = par.ChildPar(); c; c = c->NextPar()) {
        if (IsTable(*c)) {
            int mn = 0, mx = 0;
            UpdateTable(ctx, *c, pageWidth, alignToWidth, mn, mx);
            Raise(parmin, mn);
            Raise(parmaxall, mx);
            continue;
        }
        if (c->HasProp(paprMustInit) || !ParLayoutOrNull(*c)) InitializePar(ctx, *c);
        if (alignToWidth) c->FIsWidth = pageWidth;
        Raise(parmin, ParLayout(*c).FMinWidth);
        Raise(parmaxall, ParLayout(*c).FMaxWidth);
        if (TParagraph* g = c->ChildPar()) {
            // Seeded with the current accumulators so the recursive result can only raise them.
            int mn = parmin, mx = parmaxall;
            UpdateOther(ctx, *g, pageWidth, alignToWidth, mn, mx);
            Raise(parmin, mn);
            Raise(parmaxall, mx);
        }
    }
    return par.FIsWidth;
}

int UpdateCell(TQzFormatContext& ctx, TParagraph& cell, int pageWidth, bool alignToWidth, int& parmin, int& parmaxall) {
    return UpdateOther(ctx, cell, pageWidth, alignToWidth, parmin, parmaxall);
}

// Final pass after the column edges (A) are settled: each cell is measured aligned to its column
// width, which is its right edge minus the previous column's edge; a row's last cell stretches to
// the last column's edge, so with edges 100, 250, 400 a two-cell row gives its second cell 300.
void PlaceCells(TQzFormatContext& ctx, TQzRowColArray& g) {
    for (int c = 0; c < g.FColCount; ++c) {
        for (int r = 0; r < g.FRowCount; ++r) {
            TParagraph* x = g.GetCells(r, c);
            if (!x) continue;
            const int e = g.GetCells(r, c + 1) ? c : g.FColCount - 1;
            const std::uint16_t f = g.GetFlags(r, c);
            int mn = 0, mx = 0;
            if (!(f & (qzflIsColSpanFirst | qzflIsColSpan))) {
                const int w = std::max(0, g.GetA(r, e) - (c > 0 ? g.GetA(r, c - 1) : 0));
                UpdateCell(ctx, *x, w, true, mn, mx);
            } else if (f & qzflIsColSpanLast) {
                int n = c;
                TParagraph* first = x;
                while (n > 0 && first->HasProp(paprColMerge)) {
                    first->FIsWidth = 0;
                    --n;
                    first = g.GetCells(r, n);
                    if (!first) break;
                }
                if (!first) continue;
                const int w = std::max(0, g.GetA(r, e) - (n > 0 ? g.GetA(r, n - 1) : 0));
                UpdateCell(ctx, *first, w, true, mn, mx);
            } else {
                // Cells inside a span that is not yet closed get width 0; the span's first cell
                // gets its width when the last cell is reached in a later column.
                x->FIsWidth = 0;
            }
        }
    }
}

int UpdateTable(TQzFormatContext& ctx, TParagraph& table, int pageWidth, bool alignToWidth, int& parmin, int& parmaxall) {
    TPass local;
    const bool outer = gPass == nullptr;
    if (outer) gPass = &local;
    // Clears gPass on every return of the outermost call, including the early ones below.
    struct TReset {
        bool outer;
        ~TReset() {
            if (outer) gPass = nullptr;
        }
    } reset{outer};
    // Caps recursion through nested tables; deeper tables keep their current width.
    if (gPass->depth >= limits::kMaxTableDepth) return table.FIsWidth;
    // A nested table measured once already answers from the pass.
    if (!alignToWidth) {
        auto it = gPass->measured.find(&table);
        if (it != gPass->measured.end()) {
            Raise(parmin, it->second.first);
            Raise(parmaxall, it->second.second);
            return table.FIsWidth;
        }
    }
    ++gPass->depth;
    // Declared after the reset guard, so it runs first on return while gPass is still set.
    struct TDepth {
        ~TDepth() { --gPass->depth; }
    } depthGuard;

    TQzRowColArray g(&table);
    int w = 0, pc = 0;
    // An explicit box width in twips fixes the table and narrows the space for its columns; the
    // percentage form is in hundredths of a percent and only used when aligning, so 5000 of 600 px
    // gives 300.
    if (table.AGet(QzAT_BoxWidth, w) && w > 0) {
        w = TwPx(table, w);
        pageWidth = std::min(pageWidth, w);
        table.FIsWidth = w;
    } else if (alignToWidth && table.AGet(QzAT_BoxWidth_PC, pc) && pc > 0) {
        w = MulDiv(pageWidth, pc, 10000);
        pageWidth = std::min(pageWidth, w);
        table.FIsWidth = w;
    } else {
        table.FIsWidth = alignToWidth ? pageWidth : 0;
    }
    int pcSum = 0;
    for (int c = 0; c < g.FColCount; ++c)
        if (TParagraph* x = g.GetCells(0, c)) pcSum += std::max(0, x->AGetDef(QzAT_COLWIDTH_PC, 0));
    // Column percentages are relative to the first row's total, so 3000 and 1000 on 600 px give
    // 450 and 150; with none set, 10000 stands in as the total.
    if (pcSum == 0) pcSum = 10000;
    const bool topLevel = table.ParentPar() == nullptr;
    // A holds each row's cumulative minimum right edge and B the cumulative maximum; colMin,
    // colMax and naturalSum collect per-column and total natural widths.
    std::vector<int> colMin(static_cast<size_t>(g.FColCount), 0), colMax(static_cast<size_t>(g.FColCount), 0);
    std::int64_t naturalSum = 0;
    bool anyAuto = false;
    for (int c = 0; c < g.FColCount; ++c) {
        int edgeMax = 0;
        for (int r = 0; r < g.FRowCount; ++r) {
            TParagraph* x = g.GetCells(r, c);
            if (!x) continue;
            int cmin = 0, cmax = 0, limit = pageWidth, start = c;
            bool fixed = false;
            const std::uint16_t f = g.GetFlags(r, c);
            if (!(f & (qzflIsColSpanFirst | qzflIsColSpan))) {
                int v = 0;
                // A fixed twip width becomes both the limit and the minimum, e.g. 2880 tw at 96
                // ppi gives 192 px; a percentage width applies only to top-level tables and only
                // if it fits within the limit.
                if (x->AGet(QzAT_COLWIDTH, v)) {
                    limit = std::min(limit, TwPx(*x, v));
                    fixed = true;
                    cmin = limit;
                } else if (topLevel && x->AGet(QzAT_COLWIDTH_PC, v)) {
                    const int px = MulDiv(pageWidth, v, pcSum);
                    if (px <= limit) {
                        limit = px;
                        fixed = true;
                        cmin = px;
                    }
                }
                limit = std::max(limit, 0);
                UpdateCell(ctx, *x, limit, fixed, cmin, cmax);
            } else if (f & qzflIsColSpanLast) {
                TParagraph* first = x;
                while (start > 0 && first->HasProp(paprColMerge)) {
                    TParagraph* prev = g.GetCells(r, start - 1);
                    if (!prev) break;
                    first = prev;
                    --start;
                }
                limit = std::max(0, pageWidth - (start > 0 ? g.GetA(r, start - 1) : 0));
                UpdateCell(ctx, *first, limit, false, cmin, cmax);
                x = first;
            }
            // Both paddings plus 150 twips of extra room; with no padding at 96 ppi that adds 10
            // px.
            const int pad = TwPx(*x, CellPadTw(*x) + 150);
            cmin += pad;
            cmax += pad;
            // Edges are measured from the left edge of the span's first column, so a spanning cell
            // pushes only its last column's edge.
            g.SetA(r, c, ClampInt(static_cast<std::int64_t>(start > 0 ? g.GetA(r, start - 1) : 0) + cmin));
            g.SetB(r, c, ClampInt(static_cast<std::int64_t>(start > 0 ? g.GetB(r, start - 1) : 0) + cmax));
            edgeMax = std::max(edgeMax, g.GetA(r, c));
            colMax[static_cast<size_t>(c)] = std::max(colMax[static_cast<size_t>(c)], cmax);
            colMin[static_cast<size_t>(c)] = std::max(colMin[static_cast<size_t>(c)], cmin);
            if (fixed) g.SetFlags(r, c, g.GetFlags(r, c) | qzflFixed);
            else anyAuto = true;
        }
        // Every row takes the largest minimum edge of the column, which lines the column up across
        // rows; B stays per row.
        for (int r = 0; r < g.FRowCount; ++r) g.SetA(r, c, edgeMax);
        naturalSum += colMax[static_cast<size_t>(c)];
    }
    auto shiftAll = [&](int c, std::int64_t shift) {
        for (int r = 0; r < g.FRowCount; ++r) g.SetA(r, c, ClampInt(g.GetA(r, c) + shift));
    };
    const int n = g.FColCount;
    // Content fits and the table is not stretched: edges become running sums of colMax (120 and 80
    // give edges 120 and 200) and the table is as wide as their total.
    if (!alignToWidth && naturalSum < pageWidth) {
        table.FIsWidth = ClampInt(naturalSum);
        std::int64_t sum = 0;
        for (int c = 0; c < n; ++c) {
            sum += colMax[static_cast<size_t>(c)];
            for (int r = 0; r < g.FRowCount; ++r) g.SetA(r, c, ClampInt(sum));
        }
        PlaceCells(ctx, g);
        gPass->measured[&table] = {ClampInt(naturalSum), ClampInt(naturalSum)};
        Raise(parmin, table.FIsWidth);
        Raise(parmaxall, table.FIsWidth);
        return table.FIsWidth;
    }
    // After the alignment above all rows share the edges, so row 0's last edge is the table
    // minimum.
    const int tableMin = n > 0 ? g.GetA(0, n - 1) : 0;
    Raise(parmin, tableMin);
    int maxB = 0;
    for (int r = 0; r < g.FRowCount && n > 0; ++r) maxB = std::max(maxB, g.GetB(r, n - 1));
    Raise(parmaxall, maxB);
    gPass->measured[&table] = {tableMin, maxB};
    // With no auto-sized cell the table is marked not to autofit again and shrinks to its minimum,
    // writing the width back in twips (300 px at 96 ppi gives 4500).
    if (!anyAuto) {
        table.IncludeProp(paprDisableAutoFit);
        if (tableMin < table.FIsWidth) {
            table.FIsWidth = tableMin;
            table.ASet(QzAT_BoxWidth, MulDiv(table.FIsWidth, 1440, Ppi(table)));
        }
        return table.FIsWidth;
    }
    // Too wide and not stretched: edges stay at their minimums and cells are not re-placed.
    if (!alignToWidth) return table.FIsWidth;
    const std::int64_t extra = static_cast<std::int64_t>(pageWidth) - parmin;
    // Less than a pixel per column: edges become 0, 1, 2, ... regardless of content.
    if (pageWidth < n) {
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < g.FRowCount; ++r) g.SetA(r, c, c);
    } else if (extra >= 1) {
        // Growth goes to columns whose max exceeds their min, weighted by max; if none can grow,
        // the last column with non-zero max, or column 0, takes it all.
        std::vector<std::int64_t> weight(static_cast<size_t>(n), 0);
        if (n == 1) {
            weight[0] = 1;
        } else {
            bool any = false;
            for (int c = 0; c < n; ++c)
                if (colMax[static_cast<size_t>(c)] > colMin[static_cast<size_t>(c)]) {
                    weight[static_cast<size_t>(c)] = colMax[static_cast<size_t>(c)];
                    any = true;
                }
            if (!any) {
                int c = n - 1;
                while (c > 0 && colMax[static_cast<size_t>(c)] == 0) --c;
                weight[static_cast<size_t>(c)] = 1;
            }
        }
        std::int64_t weightSum = 0;
        int growing = 0;
        for (std::int64_t wv : weight) {
            weightSum += wv;
            growing += wv > 0;
        }
        // Each weighted column gets extra·weight/sum capped at its max−min, the last weighted one
        // what is left, and the last column any remainder; shift accumulates so later edges move
        // too. With extra 100 and weights 200, 100: 66 then 34.
        std::int64_t left = extra, shift = 0;
        for (int c = 0; c < n; ++c) {
            std::int64_t gr = 0;
            const std::int64_t wv = weight[static_cast<size_t>(c)];
            if (c == n - 1 && left > 0) {
                gr = left;
            } else if (wv > 0) {
                --growing;
                if (growing > 0) gr = std::min<std::int64_t>(extra * wv / std::max<std::int64_t>(weightSum, 1),
                                                             colMax[static_cast<size_t>(c)] - colMin[static_cast<size_t>(c)]);
                else gr = left;
                left -= gr;
            }
            shift += gr;
            if (shift != 0) shiftAll(c, shift);
        }
    } else if (extra < 0) {
        // Shrinking weights only columns whose minimum is at least two thirds of an even share of
        // parmin (900 over 3 columns: 200) and whose max differs from min.
        const std::int64_t need = -extra;
        std::vector<std::int64_t> weight(static_cast<size_t>(n), 0);
        if (n == 1) {
            weight[0] = 1;
        } else {
            for (int c = 0; c < n; ++c)
                if (colMin[static_cast<size_t>(c)] >= static_cast<std::int64_t>(parmin) * 2 / (3 * n) &&
                    colMax[static_cast<size_t>(c)] != colMin[static_cast<size_t>(c)])
                    weight[static_cast<size_t>(c)] = colMax[static_cast<size_t>(c)];
        }
        std::int64_t weightSum = 0;
        int growing = 0;
        for (std::int64_t wv : weight) {
            weightSum += wv;
            growing += wv > 0;
        }
        if (weightSum > 0) {
            // left starts negative and rises as shares are taken; the last column absorbs what
            // remains and shift moves each edge left by the total taken so far.
            std::int64_t left = extra, shift = 0;
            for (int c = 0; c < n; ++c) {
                std::int64_t s = 0;
                const std::int64_t wv = weight[static_cast<size_t>(c)];
                if (c == n - 1 && left < 0) {
                    s = -left;
                } else if (wv > 0) {
                    --growing;
                    s = growing > 0 ? need * wv / weightSum : -left;
                }
                if (s > colMin[static_cast<size_t>(c)]) s = 0;  // never more than the column's minimum
                shift += s;
                left += s;
                if (shift != 0) shiftAll(c, -shift);
            }
        }
    }
    PlaceCells(ctx, g);
    // A stretched table fills the available width, so that width is both its min and max for the
    // caller.
    Raise(parmin, pageWidth);
    Raise(parmaxall, pageWidth);
    return table.FIsWidth;
}

}  // namespace

// ---------------------------------------------------------------- grid

TQzRowColArray::TQzRowColArray(TParagraph* table) : FParentTable(table) {
    // Only a table paragraph can back the grid; anything else raises an error.
    if (!table || !IsTable(*table)) throw Error("TQzRowColArray can only be used with tables.");
    Refresh();
}

// Rebuilds the grid: every child counts as a row, non-row children with zero cells; the column
// count is the widest row and FEqualColCount notes rows whose cell count differs from the first.
void TQzRowColArray::Refresh() {
    FRowCount = 0;
    FColCount = 0;
    FEqualColCount = true;
    int firstCount = -1;
    for (TParagraph* r = FParentTable->ChildPar(); r; r = r->NextPar()) {
        ++FRowCount;
        const int n = r->ParagraphType() == qzIsTableRow ? r->ChildrenCount() : 0;
        FColCount = std::max(FColCount, n);
        if (firstCount < 0) firstCount = n;
        else if (n != firstCount) FEqualColCount = false;
    }
    // One record per row and column plus one more, all reset.
    FAllCellCount = FRowCount * FColCount + 1;
    FAllCells.assign(static_cast<size_t>(FAllCellCount), TQzRowColArrayRec{});
    int row = 0;
    for (TParagraph* r = FParentTable->ChildPar(); r; r = r->NextPar(), ++row) {
        if (r->ParagraphType() != qzIsTableRow) continue;
        int col = 0, candidate = -1, lastCont = -1;
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar(), ++col) {
            At(row, col)->Par = c;
            // An unmerged cell closes any open span by marking its last continuation and becomes
            // the next span candidate.
            if (!c->HasProp(paprColMerge)) {
                if (lastCont >= 0) At(row, lastCont)->Flags |= qzflIsColSpanLast;
                lastCont = -1;
                candidate = col;
                continue;
            }
            // A merged cell with nothing before it in the row loses its merge flag and counts as a
            // plain cell.
            if (candidate < 0) {
                c->ExcludeProp(paprColMerge);
                candidate = col;
                continue;
            }
            // For cells A, B(merged), C(merged), D: A is marked first, B and C spans, and C last
            // when D is reached or the row ends.
            At(row, candidate)->Flags |= qzflIsColSpanFirst;
            At(row, col)->Flags |= qzflIsColSpan;
            lastCont = col;
            if (!c->NextPar()) At(row, col)->Flags |= qzflIsColSpanLast;
        }
    }
}

// Row-major and bounds-checked: outside the grid the getters return 0 or null and the setters do
// nothing.
TQzRowColArrayRec* TQzRowColArray::At(int r, int c) {
    if (r < 0 || c < 0 || r >= FRowCount || c >= FColCount) return nullptr;
    return &FAllCells[static_cast<size_t>(r) * static_cast<size_t>(FColCount) + static_cast<size_t>(c)];
}
const TQzRowColArrayRec* TQzRowColArray::At(int r, int c) const { return const_cast<TQzRowColArray*>(this)->At(r, c); }
TParagraph* TQzRowColArray::GetCells(int r, int c) const { return At(r, c) ? At(r, c)->Par : nullptr; }
std::uint16_t TQzRowColArray::GetFlags(int r, int c) const { return At(r, c) ? At(r, c)->Flags : 0; }
void TQzRowColArray::SetFlags(int r, int c, std::uint16_t f) {
    if (auto* x = At(r, c)) x->Flags = f;
}
int TQzRowColArray::GetA(int r, int c) const { return At(r, c) ? At(r, c)->A : 0; }
void TQzRowColArray::SetA(int r, int c, int v) {
    if (auto* x = At(r, c)) x->A = v;
}
int TQzRowColArray::GetB(int r, int c) const { return At(r, c) ? At(r, c)->B : 0; }
void TQzRowColArray::SetB(int r, int c, int v) {
    if (auto* x = At(r, c)) x->B = v;
}

// ---------------------------------------------------------------- entry points

int QzUpdateMinMaxWidth(TQzFormatContext& ctx, TParagraph& par, int pageWidth, bool alignToWidth, int& parmin,
                        int& parmaxall) {
    if (IsTable(par)) return UpdateTable(ctx, par, pageWidth, alignToWidth, parmin, parmaxall);
    return UpdateOther(ctx, par, pageWidth, alignToWidth, parmin, parmaxall);
}

int QzPlaceTable(TQzFormatContext& ctx, TParagraph& table, int areaW, bool nested) {
    // Ratio of layout resolution to screen resolution, rounded; 192 over 96 gives 2, and the area
    // loses at least one pixel.
    const int sp = std::max(1, ctx.Props.Enviroment().programScreenDpi);
    const int p = static_cast<int>(static_cast<double>(ctx.XPpi()) / sp + 0.49);
    int W = std::max(1, areaW - std::max(1, p));
    table.FIsWidth = W;
    int x = 0;
    // Snaps a width that overshoots W by less than three ratio units back to W; with W 598 and
    // ratio 2, 602 becomes 598 but 604 stays.
    auto near = [&](int v) { return v > W && v - W < 3 * std::max(p, 1) ? W : v; };
    int v = 0;
    int R = W;
    if (table.AGet(QzAT_BoxWidth, v) && v > 0) {
        R = ctx.TwToX(v);
    } else if (table.AGet(QzAT_BoxWidth_PC, v) && v > 0) {
        // Percentages above 100 % are capped and the capped value is stored on the table.
        if (v > 10000) {
            v = 10000;
            table.ASet(QzAT_BoxWidth_PC, v);
        }
        R = static_cast<int>(static_cast<std::int64_t>(W) * v / 10000);
    }
    R = near(R);
    // A minimum width takes precedence over a maximum width, and either replaces the width found
    // so far.
    if (table.AGet(QzAT_BoxMinWidth, v) && v > 0) R = near(ctx.TwToX(v));
    else if (table.AGet(QzAT_BoxMaxWidth, v) && v > 0) R = near(ctx.TwToX(v));
    if (table.AGet(QzAT_BoxMarginLeft, v) && v > 0) {
        // Each margin leaves at least 10 px of the area and moves the left edge or narrows both
        // widths.
        const int m = std::min(ctx.TwToX(v), std::max(0, W - 10));
        x += m;
        W -= m;
        R -= m;
    }
    if (table.AGet(QzAT_BoxMarginRight, v) && v > 0) {
        const int m = std::min(ctx.TwToX(v), std::max(0, W - 10));
        W -= m;
        R -= m;
    }
    const int align = table.AGetDef(QzAT_Box_Align, 0);
    // Autosizing is skipped for nested tables, when the context disables it, or when the table was
    // marked not to autofit; tables aligned centre (8) or right (16) are measured without being
    // stretched.
    if (!nested && !ctx.Has(qzDisableAutosizeTables) && !table.HasProp(paprDisableAutoFit)) {
        int mn = 0, mx = 0;
        UpdateTable(ctx, table, std::max(R, 0), (align & (8 | 16)) == 0, mn, mx);
    }
    R = table.FIsWidth > 0 ? table.FIsWidth : R;
    if (table.AGet(QzAT_BoxWidth, v) && v > 0) R = ctx.TwToX(v);
    else if (R > W) W = R;
    // The measured width becomes the table width unless tables must stay in the text area and it
    // would not fit.
    if (R > 0 && (!ctx.Has(qzfKeepTablesInTextArea) || R < W)) W = R;
    table.FIsWidth = W;
    // Right alignment puts the table's right edge at the area's edge, centring uses half the free
    // space; area 600, width 300, x 0 gives 300 or 150.
    if (align & 16) x += std::max(0, areaW - W - x);
    else if (align & 8) x += std::max(0, (areaW - W - x) / 2);
    return x;
}

// Collects column boundaries in twips across all rows, snapped down to multiples of 20, and gives
// each cell its pixel width and grid span; returns false only for non-tables.
bool QzCalculateTableGrid(TParagraph& table, bool needxpos, std::vector<int>& grid) {
    grid.clear();
    if (!IsTable(table)) return false;
    const int ppi = Ppi(table);
    for (TParagraph* r = table.ChildPar(); r; r = r->NextPar()) {
        std::int64_t L = 0;
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
            const int cw = c->AGetDef(QzAT_COLWIDTH, 0);
            // Cell width is COLWIDTH, or the current width in twips when that is 0; the unsnapped
            // running edge L avoids accumulating rounding.
            const std::int64_t R = L + (cw ? cw : c->_IsWidthTw());
            const int G = ClampInt(R / 20 * 20);
            // Y1 holds the cell's snapped right boundary for the span pass below; a boundary of
            // 1013 tw becomes 1000, giving 66 px at 96 ppi.
            ParLayout(*c).Y1 = G;
            c->FIsWidth = MulDiv(G - L / 20 * 20, ppi, 1440);
            if (std::find(grid.begin(), grid.end(), G) == grid.end()) grid.push_back(G);
            L = R;
        }
    }
    std::sort(grid.begin(), grid.end());
    const int count = static_cast<int>(grid.size());
    for (TParagraph* r = table.ChildPar(); r; r = r->NextPar()) {
        int i = 0;
        for (TParagraph* c = r->ChildPar(); c; c = c->NextPar()) {
            int n = 0;
            // A cell spans every grid boundary up to its own; the row's last cell takes all that
            // remain, so with grid 1000, 2000, 3000 and cells ending at 2000 and 3000 the first
            // spans 2.
            if (c->NextPar()) {
                const int y1 = ParLayout(*c).Y1;
                while (i + n < count && grid[static_cast<size_t>(i + n)] <= y1) ++n;
            } else {
                n = count - i;
            }
            i += n;
            if (n > 1) c->ASet(QzAT_GridSpan, n);
            else c->ADel(QzAT_GridSpan);
        }
    }
    // Without positions the list becomes widths, walking from the end so each difference uses an
    // unchanged predecessor: 1000, 2000, 3000 becomes 1000, 1000, 1000.
    if (!needxpos)
        for (int k = count - 1; k > 0; --k) grid[static_cast<size_t>(k)] -= grid[static_cast<size_t>(k - 1)];
    return true;
}

}  // namespace lumvex
