// Cell width operations of TParagraph: widths in twips, percentages, moving column borders, aligning rows.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "document/attr_codes.h"
#include "document/par_tables_internal.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"

namespace lumvex {
namespace {

using tables::GroupFirst;
using tables::IsColCont;

constexpr std::int64_t kMaxCodeValue = 8388607;  // largest value a code stores (24 bits, signed)
// 72 twips is one twentieth of an inch, at 1440 twips per inch.
constexpr int kBorderCatch = 72;                 // twips within which a border counts as hit

int ClampInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }
int ClampCode(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxCodeValue - 1, kMaxCodeValue)); }

// Falls back to 96 pixels per inch when there are no props or they report 0 or less, so the
// conversions never divide by zero.
int Ppi(const TParagraph& p) {
    const TQzRTFProps* props = p.RTFProps();
    const int v = props ? props->XPixelsPerInch() : 96;
    return v > 0 ? v : 96;
}

// Conversions truncate toward zero; products are taken in 64 bits.
int PxToTw(int px, int ppi) { return ClampInt(static_cast<std::int64_t>(px) * 1440 / ppi); }
// At 96 ppi, 100 px are 1500 twips and back again; 1 twip gives 0 px.
int TwToPx(int tw, int ppi) { return ClampInt(static_cast<std::int64_t>(tw) * ppi / 1440); }

// num / den rounded to nearest, halves to even; den > 0.
std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den) {
    // Works on the magnitude, so negatives round symmetrically: 5/2 gives 2, 7/2 gives 4, and -5/2
    // gives -2.
    const bool neg = num < 0;
    const std::uint64_t n = neg ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
    const std::uint64_t d = static_cast<std::uint64_t>(den);
    std::uint64_t q = n / d;
    const std::uint64_t r = n % d;
    if (r * 2 > d || (r * 2 == d && (q & 1))) ++q;
    return neg ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

// The width a cell takes in a row: its COLWIDTH, else its computed width.
std::int64_t CellTw(const TParagraph& c) {
    const int w = c.AGetDef(QzAT_COLWIDTH, 0);
    return w > 0 ? w : c._IsWidthTw();
}

// A fixed width replaces any percentage and is clamped to what a code holds.
void SetFixedWidth(TParagraph& c, std::int64_t w) {
    c.ASet(QzAT_COLWIDTH, ClampCode(w));
    c.ADel(QzAT_COLWIDTH_PC);
    c.prop |= PaprBit(paprMustReformat);
}

std::vector<TParagraph*> ChildrenOf(const TParagraph* par) {
    std::vector<TParagraph*> v;
    for (TParagraph* c = par ? par->ChildPar() : nullptr; c; c = c->NextPar()) v.push_back(c);
    return v;
}

}  // namespace

int TParagraph::CellWidthTwips() const { return PxToTw(FIsWidth, Ppi(*this)); }

// The width is stored in pixels, so a round trip can lose twips: at 96 ppi, 1000 twips become 66
// px and read back as 990.
void TParagraph::SetCellWidthTwips(int value) { FIsWidth = TwToPx(value, Ppi(*this)); }

// Resolution order: a table's BoxWidth; a non-zero pixel width, or any width of a
// column-continuation cell; 0 for other non-cells; a non-zero COLWIDTH; a percentage; else an
// equal share of the table.
int TParagraph::_IsWidthTw() const {
    int v = 0;
    if (FParagraphType == qzIsTable && AGet(QzAT_BoxWidth, v)) return v;
    const int isWidth = FIsWidth;
    if (isWidth != 0 || (IsTableCell() && IsColCont(this))) return PxToTw(isWidth, Ppi(*this));
    if (!IsTableCell()) return 0;
    if (AGet(QzAT_COLWIDTH, v) && v != 0) return v;
    TParagraph* t = ParentTable();
    const int tableTw = t ? t->_IsWidthTw() : 0;
    // Percentages are in hundredths (10000 = 100%) of the table width minus AGetAllColWidth(). A
    // 9000-twip table, 3000 from AGetAllColWidth() and a percentage of 5000 give 3000 twips.
    if (AGet(QzAT_COLWIDTH_PC, v)) return ClampInt((static_cast<std::int64_t>(tableTw) - AGetAllColWidth()) * v / 10000);
    const int n = ColCount();
    // An equal share: a 9000-twip table with 3 columns gives 3000 to each.
    return n > 0 ? tableTw / n : 0;
}

int TParagraph::ColXOffTw() const {
    if (!IsTableCell()) return -1;
    std::int64_t x = 0;
    for (TParagraph* c = FPrevPar; c; c = c->FPrevPar) x += c->_IsWidthTw();
    return ClampInt(x);
}

// Works within this paragraph's row. A cell with COLWIDTH loses its percentage, and the remaining
// percentages are scaled to total 10000, the last taking the remainder: 3000, 3000, 3000 become
// 3333, 3333, 3334. Percentages summing to 0 or less are not rescaled.
void TParagraph::CorrectColWidthPC() {
    std::vector<TParagraph*> withPc;
    std::int64_t sum = 0;
    for (TParagraph* c : ChildrenOf(ParentRow())) {
        if (c->AHasAttrib(QzAT_COLWIDTH)) {
            c->ADel(QzAT_COLWIDTH_PC);
            continue;
        }
        int pc = 0;
        if (!c->AGet(QzAT_COLWIDTH_PC, pc)) continue;
        withPc.push_back(c);
        sum += pc;
    }
    if (sum <= 0) return;
    std::int64_t given = 0;
    for (size_t i = 0; i < withPc.size(); ++i) {
        TParagraph* c = withPc[i];
        const std::int64_t v = i + 1 < withPc.size() ? RoundHalfEven(10000LL * c->AGetDef(QzAT_COLWIDTH_PC, 0), sum)
                                                      : 10000 - given;
        c->ASet(QzAT_COLWIDTH_PC, ClampCode(v));
        c->prop |= PaprBit(paprMustReformat);
        given += v;
    }
}

// Sets the percentage of this cell, or of the same column in every row with as many cells and the
// same group level. The old value minus the new one is then passed to the following cells.
void TParagraph::ASetColumnWidthPC(int widthPC, bool distributeToAll, bool onlyThisRow) {
    TParagraph* cell = Cell();
    TParagraph* row = cell ? cell->FParentPar : nullptr;
    if (!row) return;
    TParagraph* table = ParentTable();
    auto apply = [&](TParagraph* c) {
        int old = 0;
        const bool hadPc = c->AGet(QzAT_COLWIDTH_PC, old);
        if (!hadPc) {
            const int tw = table ? table->_IsWidthTw() : 0;
            // Without a percentage, the old value is derived from twips: a 3000-twip cell in a
            // 9000-twip table gives 3333.
            old = tw > 0 ? ClampInt(RoundHalfEven(10000LL * c->_IsWidthTw(), tw)) : 0;
        }
        const std::int64_t delta = static_cast<std::int64_t>(old) - widthPC;
        c->ASet(QzAT_COLWIDTH_PC, widthPC);
        c->ADel(QzAT_COLWIDTH);
        c->prop |= PaprBit(paprMustReformat);
        // A percentage never goes below 0.
        auto add = [](TParagraph* x, std::int64_t d) {
            x->ASet(QzAT_COLWIDTH_PC, ClampCode(std::max<std::int64_t>(0, x->AGetDef(QzAT_COLWIDTH_PC, 0) + d)));
            x->prop |= PaprBit(paprMustReformat);
        };
        if (distributeToAll) {
            std::vector<TParagraph*> rest;
            for (TParagraph* x = c->FNextPar; x; x = x->FNextPar)
                if (x->AHasAttrib(QzAT_COLWIDTH_PC)) rest.push_back(x);
            const std::int64_t n = static_cast<std::int64_t>(rest.size());
            // The difference is spread over the following cells that have a percentage, the last
            // taking the remainder. A difference of 1000 over three cells gives 333, 333, 334, and
            // -1000 gives -333, -333, -334.
            for (std::int64_t i = 0; i < n; ++i) add(rest[static_cast<size_t>(i)], i + 1 < n ? delta / n : delta - (n - 1) * (delta / n));
        } else if (hadPc && c->FNextPar) {
            // Otherwise, only a cell that already had a percentage passes the difference to the
            // next cell.
            add(c->FNextPar, delta);
        }
    };
    if (onlyThisRow || !table) {
        apply(cell);
        return;
    }
    const int col = cell->SiblingNr();
    const int cells = row->ChildrenCount();
    const int level = row->AGetDef(QzAT_GROUPLEVEL, 0);
    for (TParagraph* r = table->FChildPar; r; r = r->FNextPar)
        if (r->FParagraphType == qzIsTableRow && r->ChildrenCount() == cells && r->AGetDef(QzAT_GROUPLEVEL, 0) == level)
            apply(r->GetChildren(col));
}

// Moves the column border at currValue to newValue, both in twips from the row's left edge. This
// is done in this row only, in the template rows, or in all rows of the table.
void TParagraph::ASetColumnWidth(int currValue, int newValue, bool onlyThisRow) {
    TParagraph* cell = Cell();
    TParagraph* row = cell ? cell->FParentPar : nullptr;
    if (!row) return;
    std::vector<TParagraph*> rows;
    if (onlyThisRow) rows.push_back(row);
    else if (row->FTemplatePar) rows = ChildrenOf(row->FTemplatePar->FParentPar);  // the template rows
    else rows = ChildrenOf(ParentTable());
    if (rows.empty()) rows.push_back(row);
    const int col = cell->SiblingNr();
    const int cells = row->ChildrenCount();
    for (TParagraph* r : rows) {
        if (r->FParagraphType != qzIsTableRow) continue;
        const std::vector<TParagraph*> rc = ChildrenOf(r);
        std::vector<std::int64_t> w;
        for (TParagraph* c : rc) w.push_back(CellTw(*c));
        const bool sameShape = static_cast<int>(rc.size()) == cells;
        int x = -1;
        if (sameShape) {
            x = col;
        } else {
            std::int64_t edge = 0;
            for (size_t i = 0; i < rc.size() && x < 0; ++i) {
                // Rows of another shape pick the first cell whose right edge is within 72 twips of
                // currValue and whose left edge lies before newValue. Edges at 2000 and 5000 with
                // currValue 5050 pick the second cell.
                if (std::llabs(edge + w[i] - currValue) <= kBorderCatch && edge < newValue) x = static_cast<int>(i);
                edge += w[i];
            }
        }
        if (x < 0 || x >= static_cast<int>(rc.size())) continue;
        TParagraph* X = rc[static_cast<size_t>(x)];
        // A border followed by a column continuation, or a cell with paprRowMerge, is not moved.
        if (IsColCont(X->FNextPar) || X->HasProp(paprRowMerge)) continue;
        // The first cell of X's group takes the group's whole new width, so its right edge lands
        // at newValue; the other cells of the group are set to zero width.
        TParagraph* F = GroupFirst(X);
        const int f = F->SiblingNr();
        std::int64_t before = 0, oldGroup = 0;
        for (int i = 0; i < f; ++i) before += w[static_cast<size_t>(i)];
        for (int i = f; i <= x; ++i) oldGroup += w[static_cast<size_t>(i)];
        const std::int64_t nw = std::max<std::int64_t>(0, newValue - before);
        SetFixedWidth(*F, nw);
        F->SetCellWidthTwips(ClampInt(nw));
        for (int i = f + 1; i <= x; ++i) {
            TParagraph* k = rc[static_cast<size_t>(i)];
            k->ASet(QzAT_COLWIDTH_PC, 0);
            k->ADel(QzAT_COLWIDTH);
            k->SetCellWidthTwips(0);
        }
        // The following cells make up for the change: a gain goes to the next cell alone, a
        // loss is taken from the next cells as far as each can give.
        std::int64_t diff = oldGroup - nw;
        for (int i = x + 1; i < static_cast<int>(rc.size()) && diff != 0; ++i) {
            const std::int64_t ow = w[static_cast<size_t>(i)];
            const std::int64_t v = std::max<std::int64_t>(0, ow + diff);
            SetFixedWidth(*rc[static_cast<size_t>(i)], v);
            diff = diff > 0 ? 0 : diff + (ow - v);
        }
    }
}

// Fits every row of the table and of its template list to the target width: BoxWidth, else
// tableDefWidth, else the computed width. Returns the largest overflow of any row that could not
// be fitted.
int TParagraph::FixAllRightCellWidths(bool adjustByPercent, int tableDefWidth, bool convertToPercent) {
    TParagraph* t = ParentTable();
    if (!t) return 0;
    int target = 0;
    if (!t->AGet(QzAT_BoxWidth, target)) target = tableDefWidth != 0 ? tableDefWidth : t->_IsWidthTw();
    if (target <= 0) return 0;
    const std::int64_t T = target;
    std::vector<TParagraph*> rows = ChildrenOf(t);
    for (TParagraph* r : ChildrenOf(t->TemplateList())) rows.push_back(r);
    std::int64_t excess = 0;
    for (TParagraph* r : rows) {
        const std::vector<TParagraph*> rc = ChildrenOf(r);
        if (r->FParagraphType != qzIsTableRow || rc.empty()) continue;
        std::vector<std::int64_t> w;
        std::int64_t total = 0;
        for (TParagraph* c : rc) total += w.emplace_back(CellTw(*c));
        TParagraph* last = rc.back();
        if (!convertToPercent && total < T) {
            w.back() += T - total;
            total = T;
            SetFixedWidth(*last, w.back());
            last->SetCellWidthTwips(ClampInt(w.back()));
        }
        const bool anyFixed = std::any_of(rc.begin(), rc.end(), [](TParagraph* c) { return c->AHasAttrib(QzAT_COLWIDTH); });
        if (!convertToPercent && anyFixed) {
            const std::int64_t beforeLast = total - w.back();
            // Scales the cells to the target, the last cell taking the rest: 2000, 3000, 5000
            // against 8000 become 1600, 2400, 4000.
            if (adjustByPercent && total > 0) {
                std::int64_t sum = 0;
                for (size_t i = 0; i + 1 < rc.size(); ++i) {
                    const std::int64_t v = RoundHalfEven(w[i] * T, total);
                    SetFixedWidth(*rc[i], v);
                    sum += v;
                }
                SetFixedWidth(*last, std::max<std::int64_t>(0, T - sum));
            } else if (!adjustByPercent && beforeLast < T) {
                SetFixedWidth(*last, T - beforeLast);
            } else {
                excess = std::max(excess, total - T);
            }
        } else if (convertToPercent && total > 0) {
            // Each cell becomes its share of the row in hundredths of a percent: 2000, 3000, 5000
            // give 2000, 3000, 5000.
            for (size_t i = 0; i < rc.size(); ++i) {
                rc[i]->ASet(QzAT_COLWIDTH_PC, ClampCode(RoundHalfEven(10000 * w[i], total)));
                rc[i]->ADel(QzAT_COLWIDTH);
                rc[i]->prop |= PaprBit(paprMustReformat);
            }
        }
    }
    return ClampInt(excess);
}

// Snaps borders that lie close together to one position. It works across the rows of this
// paragraph's table, or of a report group's tables that are not inside a cell, and returns the
// largest move in twips. A snapValue below 1 means 72.
int TParagraph::FixAllCellWidths(int snapValue) {
    const std::int64_t snap = snapValue >= 1 ? snapValue : kBorderCatch;
    // The tables: all tables of a report group that are not nested in a cell, else this one.
    std::vector<TParagraph*> tablesToFix;
    if (FParagraphType == qzIsReportGroup) {
        const TParagraph* end = NextAfterSubtree();
        for (TParagraph* p = FChildPar; p && p != end; p = p->GetNext())
            if (p->FParagraphType == qzIsTable && !(p->FParentPar && p->FParentPar->Cell())) tablesToFix.push_back(p);
    } else if (TParagraph* t = ParentTable()) {
        tablesToFix.push_back(t);
    }
    struct RowEdges {
        std::vector<TParagraph*> cells;
        std::vector<std::int64_t> right;
    };
    std::vector<RowEdges> rows;
    std::map<std::int64_t, int> count;  // how many rows have a border at each position
    for (TParagraph* t : tablesToFix)
        for (TParagraph* r = t->FChildPar; r; r = r->FNextPar) {
            // Template-linked rows, empty rows and rows with a cell of width 0 or less are neither
            // counted nor changed.
            if (r->FParagraphType != qzIsTableRow || r->FTemplatePar || !r->FChildPar) continue;
            RowEdges re{ChildrenOf(r), {}};
            std::int64_t x = 0;
            bool known = true;
            for (TParagraph* c : re.cells) {
                const std::int64_t w = CellTw(*c);
                known = known && w > 0;
                re.right.push_back(x += w);
            }
            if (!known) continue;
            for (std::int64_t e : re.right) ++count[e];
            rows.push_back(std::move(re));
        }
    // Clusters of nearby borders; each takes the position most rows already use.
    std::map<std::int64_t, std::int64_t> moveTo;
    // A cluster holds every border within snap of its first one, without chaining, and the most
    // used position wins, the leftmost on ties. With 3000 ×4, 3040 ×1 and 3100 ×2 and a snap of
    // 72, 3000 and 3040 go to 3000, and 3100 starts a new cluster.
    for (auto it = count.begin(); it != count.end();) {
        const std::int64_t start = it->first;
        std::int64_t best = start;
        int bestCount = 0;
        auto end = it;
        for (; end != count.end() && end->first - start <= snap; ++end)
            if (end->second > bestCount) {
                best = end->first;
                bestCount = end->second;
            }
        for (; it != end; ++it) moveTo[it->first] = best;
    }
    std::int64_t largest = 0;
    for (const RowEdges& re : rows) {
        std::int64_t left = 0, origLeft = 0;
        for (size_t i = 0; i < re.cells.size(); ++i) {
            const std::int64_t orig = re.right[i];
            std::int64_t right = moveTo[orig];
            if (right <= left) right = left + (orig - origLeft);  // too narrow to move: keeps its width
            const std::int64_t w = right - left;
            TParagraph* c = re.cells[i];
            // A cell is rewritten only when its width changes, or when it is a percentage cell
            // whose border moves; such a cell then becomes fixed.
            if (w != CellTw(*c) || (c->AHasAttrib(QzAT_COLWIDTH_PC) && right != orig)) SetFixedWidth(*c, w);
            largest = std::max<std::int64_t>(largest, std::llabs(right - orig));
            left = right;
            origLeft = orig;
        }
    }
    return ClampInt(largest);
}

}  // namespace lumvex
