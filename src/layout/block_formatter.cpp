// The page formatter: paragraphs, tables, keeps, widows and orphans, headers, footers and footnotes on pages.
#include "layout/block_formatter.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "base/limits.h"
#include "document/attr_codes.h"
#include "document/document.h"
#include "document/sections.h"
#include "layout/table_layout.h"

namespace lumvex {
namespace {

// Passed as the page height when a special block's page is set up. PlaceLinesFrom never moves a
// line on for lack of room in special mode, so header, footer and note lines stay on the first
// page.
constexpr int kSpecialPageTwips = 14400000;  // height of the one page of a header, footer or note

// Thrown when a page starts where the old page of the same index started (partial reformat).
struct TPagesInSync {
    // Index of the new page whose first line matched the old page of the same index; Format's
    // catch keeps the old pages from this index on.
    int page;
};

// The next paragraph the page loop places after p: a table with its rows, a text box
// paragraph without its text, other paragraphs in reading order.
TParagraph* NextUnit(const TParagraph* p) {
    // A table or a text box paragraph skips its whole subtree, so rows and cells are never visited
    // as units here; PlaceTable walks them itself.
    if (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTextBoxPar) return p->NextAfterSubtree();
    return p->GetNext();
}

// True for a cell and for any paragraph whose parent is a table. Used to keep table content out of
// column-count scans, balancing and the sync and restart points.
bool InTable(const TParagraph* p) { return p->IsTableCell() || p->ParentTable() != nullptr; }

// One layout pass over a block. It keeps the page list being built, the current free rectangle
// (rect) and the vertical cursor (y). Placing a paragraph or row moves y down, and NextRect or
// NewPage resets y when the content no longer fits.
class TPager {
public:
    TPager(TQzFormatContext& ctx, TQzSTDRTFBlockFormatter& owner, TQzRTFDataBlock& block, TQzVirtPageList& pages,
           bool special, int specialWidth)
        : ctx(ctx), owner(owner), block(block), pages(pages), special(special), specialWidth(specialWidth) {}

    // Format moves the previous layout in here and takes the first k pages back out, so only the
    // pages from the restart index on remain for AddLine to compare with.
    TQzVirtPageList old;  // pages of the previous layout (partial reformat)
    // Format sets this to k + 1 on a partial reformat, so the page where formatting restarted is
    // never taken over from the old layout.
    int syncFrom = INT_MAX;  // pages from this index on may sync with old
    // Format climbs to the top-level ancestor of the changed paragraph. When it is null, p ==
    // mustPlace is never true in Run, so syncing never happens.
    const TParagraph* mustPlace = nullptr;  // the changed paragraph (top level): sync only after it
    // Set once mustPlace has been placed. Lines placed before that never end the pass early, so
    // the changed paragraph always gets its new layout.
    bool syncArmed = false;
    // NewPage adds one per page. ChangeColumns and Restore subtract one per page they pop, so the
    // count matches the pages this pass really produced.
    int pagesMade = 0;
    // Set by NewPage when too many empty pages run in a row. Run's loop then stops placing units.
    bool tooSmall = false;

    // Finds the section and the column set in force at start, opens the first page, places units
    // one by one, then finishes the last page with its columns balanced.
    void Run(TParagraph* start) {
        sect = SectionAt(start);
        colCount = 1;
        // The column count in force at the start: the page formatted again starts with the set
        // it started with before; else the last paragraph before the start that sets one.
        if (startColumns > 0) {
            // These values come from SetSectionFromPage, i.e. the set recorded on the old page
            // being formatted again, so no walk is needed.
            colCount = startColumns;
            colGap = startColumnGap;
        } else if (!special)
            for (TParagraph* p = block.FirstParOrNull(); p; p = NextUnit(p)) {
                if (!InTable(p) && ColumnsOf(p) > 0) {
                    colCount = ColumnsOf(p);
                    // A missing QzAT_COLUMN_X gives 720, the same fallback that ChangeColumns and
                    // NewPage use for the gap.
                    colGap = p->AGetDefInherited(QzAT_COLUMN_X, 720);
                }
                if (p == start) break;
            }
        // On a partial reformat the kept pages are already in the list, so NewPage first runs
        // FinishPage, without balancing, on the last kept page.
        NewPage(false);
        for (TParagraph* p = start; p && !tooSmall; p = NextUnit(p)) {
            PlaceUnit(*p);
            // Armed after the changed paragraph is placed, so AddLine's sync check only applies to
            // lines placed after it.
            if (p == mustPlace) syncArmed = true;
        }
        // The final page is always finished with balancing, so a column set that ends with the
        // text is balanced too.
        FinishPage(true);
    }

    // Called by Format with old page k, so Run and SectionAt start with the section and column set
    // that page started with.
    void SetSectionFromPage(const TQzVirtPage& pg) {
        startSectionID = pg.FPageSectionID;
        startColumns = pg.FStartColumns;
        startColumnGap = pg.FStartColumnGap;
    }

private:
    // ------------------------------------------------------------ pages and rectangles

    TQzRTFSectionProps* SectionAt(TParagraph* start) {
        // A section ID recorded on a page wins when it is still found. Otherwise the section is
        // derived from section-start paragraphs.
        if (startSectionID > 0)
            if (TQzRTFSectionProps* s = ctx.Doc.FindSectionProps(startSectionID)) return s;
        // The last section start before (or at) the start paragraph.
        TQzRTFSectionProps* s = ctx.Doc.GetSectionProps(0);
        // A page formatted again in the first section: no walk from the start of the text.
        if (block.Kind() != qzIsBody || (startColumns > 0 && startSectionID <= 0)) return s;
        // The last section-start paragraph at or before start wins. Its SectionID must be positive
        // and must resolve to section properties.
        for (TParagraph* p = block.FirstParOrNull(); p; p = NextUnit(p)) {
            if (p->HasProp(paprNewSection) && p->SectionID > 0)
                if (TQzRTFSectionProps* f = ctx.Doc.FindSectionProps(p->SectionID)) s = f;
            if (p == start) break;
        }
        return s;
    }

    // The column count a paragraph starts (a section's first paragraph carries it); -1 for none.
    int ColumnsOf(const TParagraph* p) const {
        // Gives -1 in special blocks or when the attribute is absent. Otherwise the value is
        // clamped, e.g. 0 becomes 1 and 100 becomes 64.
        int v = 0;
        if (special || !p || !p->AGet(QzAT_COLUMNS, v)) return -1;
        return std::clamp(v, 1, 64);
    }

    // A new column set: on an empty page the page is set up again, else the running set is
    // balanced and the new one starts below it (or on a new page when no line fits there).
    void ChangeColumns(int cols, int gap) {
        // The new count and gap are stored first, because the NewPage calls below read colCount
        // and colGap when they set up the page.
        colCount = cols;
        colGap = gap > 0 ? gap : 720;
        if (PageEmpty()) {
            // An empty page is popped and made again, so Init lays out the new column set. The
            // hard-break flag is carried over, and pagesMade is decremented to offset NewPage's
            // increment.
            const bool hard = Page().FStartedWithFF;
            pages.pop_back();
            --pagesMade;
            NewPage(hard);
            return;
        }
        TQzVirtPage& pg = Page();
        // The running set is balanced before its lowest line is measured, so the new set starts
        // right under the balanced columns.
        BalanceColumns(pg, setFirst);
        int bottom = Rect().Y;
        for (const auto& ln : pg.fLineRes)
            if (ln.rectset_nr >= setFirst) bottom = std::max(bottom, ln.Y + ln.h);
        const int limit = Rect().Y + Rect().maxh;
        // When less than half an inch (YPpi / 2 pixels) is left below the running set, the new set
        // starts on a new page instead.
        if (limit - bottom < ctx.YPpi() / 2) {
            NewPage(false);
            return;
        }
        // Worked example: textW 600, 2 columns and gapPx 48 give colW (600 - 48) / 2 = 276. The
        // second column then starts at marginLeft + 324. The 64-bit arithmetic keeps large widths
        // from overflowing.
        const int textW = std::max(1, pg.FWidth - pg.FMarginLeft - pg.FMarginRight);
        const int gapPx = cols > 1 ? std::max(0, ctx.TwToX(colGap)) : 0;
        const std::int64_t colW =
            std::max<std::int64_t>(1, (static_cast<std::int64_t>(textW) - static_cast<std::int64_t>(cols - 1) * gapPx) / cols);
        // The new rectangles are appended after the existing ones, so setFirst becomes the index
        // of the first new column.
        setFirst = pg.FreeRectCount();
        for (int c = 0; c < cols; ++c) {
            TQzVirtPagePrintRect r;
            r.x = static_cast<int>(std::min<std::int64_t>(INT_MAX, pg.FMarginLeft + (colW + gapPx) * c));
            r.Y = bottom;
            r.w = static_cast<int>(colW);
            r.maxh = r.maxhmax = limit - bottom;
            // A 1-based column number when there are several columns, 0 for a single one.
            r.IsColumn = cols > 1 ? c + 1 : 0;
            pg.FFreePageRects.push_back(r);
        }
        // The cursor moves to the first new column at the shared top.
        rect = setFirst;
        y = bottom;
    }

    // The page being filled is always the last one in the list.
    TQzVirtPage& Page() { return *pages.back(); }
    TQzVirtPagePrintRect& Rect() { return Page().FFreePageRects[static_cast<size_t>(rect)]; }
    // The usable bottom of the rectangle, less the room already reserved for footnotes on this
    // page.
    int Bottom() { return Rect().Y + Rect().maxh - Page()._ReservedAreaAtBottom; }
    // A rectangle counts as empty while the cursor is still at its top.
    bool RectEmpty() { return y <= Rect().Y; }
    bool PageEmpty() { return Page().LineCount() == 0; }

    // Looks up the header or footer text for this page index in the current section, falling back
    // to section 0. It is laid out through owner.OnSpecialBlock at widthPx, and the height of its
    // first page is returned. Without a callback, a block or any text, blk is null and 0 is
    // returned.
    int SpecialHeight(TQzPagePropertyKind kind, int pageIndex, int widthPx, TQzRTFDataBlock*& blk) {
        blk = nullptr;
        if (!owner.OnSpecialBlock) return 0;
        bool hide = false;
        const int secID = sect ? std::max(0, sect->SectionID()) : 0;
        blk = ctx.Doc.FindSpecialText(nullptr, 0, pageIndex, kind, false, hide, secID);
        if (!blk && secID > 0) blk = ctx.Doc.FindSpecialText(nullptr, 0, pageIndex, kind, false, hide, 0);
        if (!blk || blk->IsEmpty(false, true)) {
            blk = nullptr;
            return 0;
        }
        const TQzVirtPageList* hp = owner.OnSpecialBlock(*blk, widthPx);
        if (!hp || hp->empty()) {
            blk = nullptr;
            return 0;
        }
        return hp->front()->TextHeight();
    }

    // balancePrevious: the page ends a column section (not an overflow), so its columns balance.
    void NewPage(bool hard, bool balancePrevious = false) {
        // The previous page is finished before the new one is made, with balancing only when the
        // caller asks for it.
        if (!pages.empty()) FinishPage(balancePrevious);
        auto pg = std::make_unique<TQzVirtPage>();
        const int index = static_cast<int>(pages.size());
        pg->FOwner = &block;
        if (special) {
            // The width in pixels is converted to twips for Init. The first rectangle's width is
            // then set to specialWidth directly, so it matches the pixel width whatever the
            // conversion gives.
            pg->Init(index, ctx.XPpi(), ctx.YPpi(), ctx.XToTw(specialWidth), kSpecialPageTwips, 0, 0, 0, 0);
            pg->FFreePageRects[0].w = specialWidth;
        } else {
            const TQzRTFSectionProps& s = *sect;
            int margl = s.LeftMargin(), margr = s.RightMargin();
            // With mirrored margins, pages at odd indices (the second, fourth, ...) swap their
            // left and right margins.
            if (s.marginmirror() && (index & 1)) std::swap(margl, margr);
            int margt = s.TopMargin(), margb = s.BottomMargin();
            const int w = std::max(1, s.PageWidth()), h = std::max(1, s.PageHeight());
            const int textWpx = std::max(1, ctx.TwToX(static_cast<std::int64_t>(w) - margl - margr));
            TQzRTFDataBlock *hb = nullptr, *fb = nullptr;
            // Only body blocks get headers and footers, and each one is measured at the page's
            // text width.
            const int hh = block.Kind() == qzIsBody ? SpecialHeight(qzIsHeader, index, textWpx, hb) : 0;
            const int fh = block.Kind() == qzIsBody ? SpecialHeight(qzIsFooter, index, textWpx, fb) : 0;
            // The header and footer distances are raised to at least 254.
            const int hMargin = std::max(254, s.MarginHeader()), fMargin = std::max(254, s.MarginFooter());
            if (hb) {
                // The header height is converted from pixels to twips (0 when the ppi is 0). Above
                // three quarters of the page height it counts as half the page, e.g. 12000 on a
                // 15840 page counts as 7920. The top margin grows only if hMargin plus that height
                // exceeds it.
                std::int64_t hTw = ctx.Props.YPixelsPerInch() > 0 ? static_cast<std::int64_t>(hh) * 1440 / ctx.YPpi() : 0;
                if (hTw > static_cast<std::int64_t>(h) * 3 / 4) hTw = h / 2;
                margt = static_cast<int>(std::max<std::int64_t>(margt, hMargin + hTw));
            }
            if (fb) {
                // The footer needs its height in twips plus its distance from the page edge,
                // capped the same way. Unless qzFooterMinimumDistanceToText is set, 57 more are
                // added before this is compared with the bottom margin.
                std::int64_t b = static_cast<std::int64_t>(fh) * 1440 / ctx.YPpi() + fMargin;
                if (b > static_cast<std::int64_t>(h) * 3 / 4) b = h / 2;
                if (!ctx.Has(qzFooterMinimumDistanceToText)) b += 57;
                margb = static_cast<int>(std::max<std::int64_t>(margb, b));
            }
            // When the margins leave less than 200 of page height (e.g. margt + margb >= 15640 on
            // a 15840 page), both are dropped to 0.
            if (static_cast<std::int64_t>(margt) + margb >= static_cast<std::int64_t>(h) - 200) margt = margb = 0;
            const int gap = colGap > 0 ? colGap : 720;
            pg->Init(index, ctx.XPpi(), ctx.YPpi(), w, h, margl, margt, margr, margb, colCount, gap);
            pg->FPageSectionID = s.SectionID();
            // The header frame sits hMargin down from the page top, in pixels, and
            // FMarginHeaderTop records that position.
            if (hb) {
                TQzVirtPageRTFDataFrame_Record f;
                f.RTFData = hb;
                f.x = ctx.TwToX(margl);
                f.w = textWpx;
                f.Y = ctx.TwToY(hMargin);
                f.h = hh;
                pg->fRTFDataRefLinks.push_back(f);
                pg->FMarginHeaderTop = f.Y;
            }
            if (fb) {
                TQzVirtPageRTFDataFrame_Record f;
                f.RTFData = fb;
                f.x = ctx.TwToX(margl);
                f.w = textWpx;
                f.h = fh;
                // The footer frame ends fMargin above the page's bottom edge.
                f.Y = pg->FHeight - ctx.TwToY(fMargin) - fh;
                pg->fRTFDataRefLinks.push_back(f);
            }
        }
        pg->FStartedWithFF = hard;
        pages.push_back(std::move(pg));
        ++pagesMade;
        // Each new page starts in its first rectangle with its first column set, at that
        // rectangle's top.
        rect = 0;
        setFirst = 0;
        y = Rect().Y;
        // Both limits must be passed. AddLine resets emptyPagesInRow, so only a run of pages that
        // received no line stops formatting.
        if (++emptyPagesInRow > QzMaxEmptyPagesInRow && static_cast<int>(pages.size()) > QzRunawayPageLimit) {
            tooSmall = true;
            ctx.Doc.StatusMsg(0, u"Page too small [10000]");
        }
    }

    // Column balancing: the lines of a page's columns are refilled so that the columns end at
    // about the same height (target: total height / columns, 1/20 inch tolerance); nothing is
    // done when the first column is at most half an inch taller than the target. Table rows
    // stay as they are (their cells would come apart).
    void BalanceColumns(TQzVirtPage& pg, int first) {
        // Only the rectangles from first on belong to the set being balanced.
        const int cols = pg.FreeRectCount() - first;
        // No balancing for a single column, when it is switched off, when bit 1 of defcolmode is
        // set, or on an empty page.
        if (cols < 2 || ctx.Has(qzDisableBalancedColumns) || (pg.defcolmode & 1) || pg.LineCount() == 0) return;
        std::int64_t total = 0;
        for (const auto& ln : pg.fLineRes) {
            if (ln.rectset_nr < first) continue;
            // Any table line in the set leaves the whole set unbalanced.
            if (ln.table_col || InTable(ln.Par)) return;
            total += ln.h;
        }
        const int top = pg.FFreePageRects[static_cast<size_t>(first)].Y;
        // The target is rounded up, e.g. total 1000 over 3 columns gives 334.
        const std::int64_t target = (total + cols - 1) / cols;
        int firstBottom = top;
        for (const auto& ln : pg.fLineRes)
            if (ln.rectset_nr == first) firstBottom = std::max(firstBottom, ln.Y + ln.h);
        // When the first column is no more than half an inch above target and the last column
        // already holds lines, the set is left as it is.
        if (firstBottom - top - target <= ctx.YPpi() / 2 && pg.FFreePageRects.back().LineCount > 0) return;
        const int tolerance = ctx.YPpi() / 20;
        int col = first, y = top;
        // The line counts are rebuilt below as each line is reassigned.
        for (int i = first; i < pg.FreeRectCount(); ++i) pg.FFreePageRects[static_cast<size_t>(i)].LineCount = 0;
        for (auto& ln : pg.fLineRes) {
            if (ln.rectset_nr < first) continue;
            // A line moves to the next column when it would pass target plus tolerance. A column
            // is never left empty, and the last column takes all the rest.
            if (y > top && y - top + ln.h > target + tolerance && col + 1 < pg.FreeRectCount()) {
                ++col;
                y = top;
            }
            const TQzVirtPagePrintRect& r = pg.FFreePageRects[static_cast<size_t>(col)];
            ln.x = r.x;
            ln.w = r.w;
            ln.Y = y;
            ln.rectset_nr = col;
            ++pg.FFreePageRects[static_cast<size_t>(col)].LineCount;
            y += ln.h;
        }
    }

    // Finishing flags the page's last line, restacks the footnote frames and recomputes the text
    // height.
    void FinishPage(bool balance = false) {
        TQzVirtPage& pg = Page();
        if (balance) BalanceColumns(pg, setFirst);
        if (pg.LineCount() > 0) pg.fLineRes.back().lineflags |= qzlfLastBeforePageBreak;
        // Footnote frames stacked at the bottom, the lowest ending at the bottom margin.
        int bottom = pg.FHeight - pg.FMarginBottom;
        // Walks the frames from the last added to the first. With the bottom at 1000 and heights
        // 50 then 30, the second frame gets Y 970 and the first gets Y 920.
        for (auto it = pg._BottomLines.rbegin(); it != pg._BottomLines.rend(); ++it) {
            TQzVirtPageRTFDataFrame_Record& f = pg.fRTFDataRefLinks[static_cast<size_t>(*it)];
            bottom -= f.h;
            f.Y = bottom;
        }
        pg.TextHeight();
    }

    // Moves to the next column rectangle or a new page.
    void NextRect() {
        // The next rectangle on the same page is used first, and a new page only after the last
        // one.
        if (rect + 1 < Page().FreeRectCount()) {
            ++rect;
            y = Rect().Y;
            return;
        }
        NewPage(false);
        // A page break inside a table repeats the table's header rows at the top of the new page.
        if (currentTable) RepeatHeaderRows();
    }

    // Records one laid-out line on the current page and rectangle, and writes the page position
    // back into the paragraph's layout.
    void AddLine(TParagraph& par, int lineNr, int x, int w, int tableCol, std::uint32_t flags) {
        TQzParLayout& l = ParLayout(par);
        TLine& ln = l.Lines[static_cast<size_t>(lineNr)];
        const int pageIndex = static_cast<int>(pages.size()) - 1;
        // Sync is only tried at the first line of a top-level paragraph opening an empty page,
        // from syncFrom on, where an old page of that index exists.
        if (syncArmed && PageEmpty() && lineNr == 0 && !currentTable && !(flags & qzlfRepeatedRow) && pageIndex >= syncFrom &&
            pageIndex < static_cast<int>(old.size())) {
            const TQzVirtPage& o = *old[static_cast<size_t>(pageIndex)];
            if (o.LineCount() > 0 && o.GetLine(0).Par == &par && o.GetLine(0).LineNr == 0 && o.GetLine(0).Y == y &&
                o.FMarginTop == Page().FMarginTop)
                throw TPagesInSync{pageIndex};
        }
        TQzVirtPageImageLineRef r;
        r.Par = &par;
        r.x = x;
        r.w = w;
        r.Y = y;
        r.h = ln.Height;
        r.tybase = ln.BASE;
        r.txoff = ln.PartXoff;
        r.LineNr = lineNr;
        r.table_col = tableCol;
        // The paragraph's last line is flagged in addition to the caller's flags.
        r.lineflags = flags | (lineNr + 1 == static_cast<int>(l.Lines.size()) ? qzlfLastLineInPar : 0);
        if (l.Clipped) r.lineflags |= qzlfClipped;
        const int idx = Page().AddLine(r, rect);
        // Repeated header rows are extra copies, so they leave the row's own page, line and Y
        // records untouched.
        if (!(flags & qzlfRepeatedRow)) {
            ln.PageNum = pageIndex;
            ln.PageLineNr = idx;
            if (lineNr == 0) {
                l.pagenr = pageIndex;
                l.Y = y;
                l.FStartLineNr = idx;
            }
            l.lastpagenr = pageIndex;
            l.lasty = y + ln.Height;
        }
        // FStartPar keeps the first paragraph placed on the page, and FLastTextPar the latest one.
        if (!Page().FStartPar) Page().FStartPar = &par;
        Page().FLastTextPar = &par;
        emptyPagesInRow = 0;
    }

    // ------------------------------------------------------------ paragraphs

    TQzBreakArea Area(int width, bool inCell) const {
        // The tab default comes from the current section, else 720.
        TQzBreakArea a;
        a.RectWidth = width;
        a.DefaultTabTw = sect ? sect->DefaultTabstop() : 720;
        a.InTableCell = inCell;
        return a;
    }

    // The paragraph is broken again when it has no layout, is flagged for init or reformat, has no
    // lines, or was broken for another width (judged by its first line).
    void EnsureBroken(TParagraph& par, int width, bool inCell) {
        const TQzParLayout* l = ParLayoutOrNull(par);
        if (!l || par.HasProp(paprMustInit) || par.HasProp(paprMustReformat) || l->Lines.empty() ||
            l->Lines.front().RectWidth != width)
            BreakParagraph(ctx, par, Area(width, inCell));
    }

    // The sum is capped at INT_MAX / 2 so that callers adding heights together do not overflow.
    int ParHeight(TParagraph& par, int width) {
        if (par.ParagraphType() == qzIsTable) return TableHeight(par, width, 0);
        EnsureBroken(par, width, false);
        std::int64_t h = 0;
        for (const TLine& ln : ParLayout(par).Lines) h += ln.Height;
        return static_cast<int>(std::min<std::int64_t>(h, INT_MAX / 2));
    }

    // The order matters: the section switch, then a column change (with a hard break before it),
    // then a hard or column break, then the table or paragraph itself.
    void PlaceUnit(TParagraph& par) {
        if (!special && par.HasProp(paprNewSection) && par.SectionID > 0)
            if (TQzRTFSectionProps* s = ctx.Doc.FindSectionProps(par.SectionID)) sect = s;
        if (!special && !InTable(&par)) {
            const int cols = ColumnsOf(&par);
            if (cols > 0 && cols != colCount) {
                const bool hard = par.HasProp(paprNewPage) && !ctx.Has(qzfIgnoreHardPagebreaks);
                // After this break the page is empty, so ChangeColumns rebuilds the page and the
                // hard-break check below does not break again.
                if (hard && !PageEmpty()) NewPage(true, true);  // the break comes first, the set starts the page
                ChangeColumns(cols, par.AGetDefInherited(QzAT_COLUMN_X, 720));
            }
        }
        const bool hard = par.HasProp(paprNewPage) && !ctx.Has(qzfIgnoreHardPagebreaks) && !special;
        if (hard && !PageEmpty()) NewPage(true, true);
        else if (!special && par.HasProp(paprNewColumn) && !RectEmpty()) NextRect();
        if (par.ParagraphType() == qzIsTable) {
            PlaceTable(par);
            return;
        }
        const int width = Rect().w;
        EnsureBroken(par, width, false);
        TQzParLayout& l = ParLayout(par);
        // A hidden paragraph gets the current page number on each line but adds no line to the
        // page.
        if (par.HasProp(paprHidden)) {
            for (TLine& ln : l.Lines) ln.PageNum = static_cast<int>(pages.size()) - 1;
            l.pagenr = l.lastpagenr = static_cast<int>(pages.size()) - 1;
            return;
        }
        KeepWithNext(par, width);
        PlaceParagraphLines(par);
    }

    // Keep with next: the chain of this and the following keep-with-next paragraphs (and the
    // first one without) moves to a new page when it fits on an empty page but not here.
    // Each chain is summed once.
    void KeepWithNext(TParagraph& par, int width) {
        // Paragraphs inside a chain already checked are skipped. Reaching chainEnd clears it, e.g.
        // with A and B keep-with-next and C not, A sums A + B + C, B is skipped and C clears the
        // chain.
        if (chainEnd) {
            if (&par == chainEnd) chainEnd = nullptr;
            return;
        }
        if (special || ctx.Has(qzfIgnoreKeepN) || par.AGetDefInherited(QzAT_ParKeepN, 0) == 0) return;
        std::int64_t sum = 0;
        TParagraph* last = &par;
        for (TParagraph* p = &par; p; p = NextUnit(p)) {
            sum += ParHeight(*p, width);
            last = p;
            if (p->ParagraphType() == qzIsTable || p->AGetDefInherited(QzAT_ParKeepN, 0) == 0) break;
            // Once the sum is taller than a page, summing stops, because such a chain is never
            // moved.
            if (sum > Page().Fmaxy_on_page_possible) break;  // taller than a page: never moved
        }
        // A chain of one paragraph leaves chainEnd unset.
        chainEnd = last == &par ? nullptr : last;
        const std::int64_t room = Bottom() - y;
        // The move uses NextRect, so it goes to the next column when there is one. It happens only
        // when the chain fits an empty page and the page already has lines.
        if (sum > room && sum <= Page().Fmaxy_on_page_possible && !PageEmpty()) NextRect();
    }

    // Enough of the last page and the cursor to undo one attempt at placing a paragraph.
    struct TSnapshot {
        size_t pageCount;
        int lineCount;
        int rect, y;
        int reserved;
        size_t frames, bottomLines;
    };
    TSnapshot Snap() {
        return {pages.size(), Page().LineCount(), rect, y, Page()._ReservedAreaAtBottom, Page().fRTFDataRefLinks.size(),
                Page()._BottomLines.size()};
    }
    void Restore(const TSnapshot& s) {
        // Pages added during the attempt are dropped, and pagesMade is kept in step.
        while (pages.size() > s.pageCount) {
            pages.pop_back();
            --pagesMade;
        }
        TQzVirtPage& pg = Page();
        pg.TruncateLines(s.lineCount);
        pg._ReservedAreaAtBottom = s.reserved;
        pg.fRTFDataRefLinks.resize(s.frames);
        pg._BottomLines.resize(s.bottomLines);
        rect = s.rect;
        y = s.y;
    }

    // At most two attempts. The second attempt places the paragraph again after Restore, with a
    // forced break before one line.
    void PlaceParagraphLines(TParagraph& par) {
        const TSnapshot snap = Snap();
        // A paragraph starting at the top of the first rectangle is never retried, because moving
        // it could not help.
        const bool atTop = RectEmpty() && rect == 0;
        int forceBefore = -1;
        for (int attempt = 0; attempt < 2; ++attempt) {
            PlaceLinesFrom(par, forceBefore);
            if (attempt == 1 || atTop) return;
            // Lines per page: how many stayed on the first page, how many on the last.
            TQzParLayout& l = ParLayout(par);
            const int n = static_cast<int>(l.Lines.size());
            // A one-line paragraph, or one that stayed on one page, is done.
            if (n < 2 || l.pagenr == l.lastpagenr) return;
            int onFirst = 0, onLast = 0;
            for (const TLine& ln : l.Lines) {
                onFirst += ln.PageNum == l.pagenr;
                onLast += ln.PageNum == l.lastpagenr;
            }
            const bool keep = !ctx.Has(qzfIgnoreKeep) && par.AGetDefInherited(QzAT_ParKeep, 0) != 0;
            // With keep set, or one line alone on the first page under qzfAvoidWidows, the whole
            // paragraph starts in the next rectangle.
            if (keep || (ctx.Has(qzfAvoidWidows) && onFirst == 1)) {
                forceBefore = 0;  // the whole paragraph moves, once
            } else if (ctx.Has(qzfAvoidOrphans) && onLast == 1 && n >= 3) {
                forceBefore = n - 2;  // two lines go to the later page
            } else if (ctx.Has(qzfAvoidOrphans) && onLast == 1) {
                // With two lines and only one on the last page, the whole paragraph moves.
                forceBefore = 0;
            } else {
                return;
            }
            Restore(snap);
        }
    }

    // Places the lines of par; line forceBefore (if any) starts a new page or column.
    void PlaceLinesFrom(TParagraph& par, int forceBefore) {
        TQzParLayout& l = ParLayout(par);
        const int n = static_cast<int>(l.Lines.size());
        for (int i = 0; i < n; ++i) {
            const int h = l.Lines[static_cast<size_t>(i)].Height;
            // The forced break is skipped when the rectangle is already empty, so nothing moves
            // twice.
            if (i == forceBefore && !RectEmpty()) NextRect();
            int fn = FootnoteHeight(par, i);
            // The fit test counts the room this line's footnotes need. After moving on, that room
            // is measured again, since the separator is only counted on a page without notes.
            if (y + h + fn > Bottom() && !RectEmpty() && !special) {
                NextRect();
                fn = FootnoteHeight(par, i);
            }
            const int x = Rect().x;
            AddLine(par, i, x, Rect().w, 0, 0);
            if (fn > 0) AddFootnotes(par, i);
            y += h;
            // A line taller than an empty page is cut at the bottom.
            if (!special && y > Bottom() && Page().LineCount() == 1) Page().ReduceMaxY(Bottom());
        }
    }

    // ------------------------------------------------------------ footnotes

    std::vector<TQzRTFDataBlock*> FootnotesOf(TParagraph& par, int lineNr) {
        // Scans this line's characters for footnote objects. Each is resolved by name, and only
        // blocks of footnote kind are kept.
        std::vector<TQzRTFDataBlock*> v;
        if (special || !par.HasObjects() || !owner.OnSpecialBlock) return v;
        const TLine& ln = ParLayout(par).Lines[static_cast<size_t>(lineNr)];
        for (int i = ln.CharStart; i < ln.CharStart + ln.CharPLen; ++i) {
            if (!par.IsCharObject(i)) continue;
            const TQzTextObj* o = par.GetObjectRef(i);
            if (!o || o->ObjType() != qzobjFootnote) continue;
            TQzRTFDataBlock* b = ctx.Doc.FindAnyName(o->Name());
            if (b && b->Kind() == qzIsFootnote) v.push_back(b);
        }
        return v;
    }

    // Room the footnotes of line lineNr need on the current page (separator included).
    int FootnoteHeight(TParagraph& par, int lineNr) {
        std::int64_t h = 0;
        for (TQzRTFDataBlock* b : FootnotesOf(par, lineNr)) {
            const TQzVirtPageList* pl = owner.OnSpecialBlock(*b, FootnoteWidth());
            if (pl && !pl->empty()) h += pl->front()->TextHeight();
        }
        if (h == 0) return 0;
        // The separator room (TwToY(144)) is counted only for the first note on a page, matching
        // what AddFootnotes reserves.
        if (Page()._BottomLines.empty()) h += ctx.TwToY(144);
        const int textH = Page().Fmaxy_on_page_possible;
        // A very tall note does not pull its reference to the next page.
        if (!ctx.Has(qzfKeepFootnotesOnPage) && h > textH / 4) return 0;
        // The room is capped at the page's text height.
        return static_cast<int>(std::min<std::int64_t>(h, textH));
    }

    int FootnoteWidth() { return std::max(1, Page().FWidth - Page().FMarginLeft - Page().FMarginRight); }

    void AddFootnotes(TParagraph& par, int lineNr) {
        for (TQzRTFDataBlock* b : FootnotesOf(par, lineNr)) {
            const TQzVirtPageList* pl = owner.OnSpecialBlock(*b, FootnoteWidth());
            if (!pl || pl->empty()) continue;
            TQzVirtPage& pg = Page();
            TQzVirtPageRTFDataFrame_Record f;
            f.RTFData = b;
            f.x = pg.FMarginLeft;
            f.w = FootnoteWidth();
            f.h = pl->front()->TextHeight();
            // The first frame on a page carries the first-frame flag and reserves the separator
            // room once.
            if (pg._BottomLines.empty()) {
                f.Flags |= qzfrmFirstBottomFrame;
                pg._ReservedAreaAtBottom += ctx.TwToY(144);
            }
            pg._ReservedAreaAtBottom += f.h;
            // _BottomLines holds indices into fRTFDataRefLinks, which FinishPage uses to stack the
            // frames.
            pg._BottomLines.push_back(static_cast<int>(pg.fRTFDataRefLinks.size()));
            pg.fRTFDataRefLinks.push_back(f);
        }
    }

    // ------------------------------------------------------------ tables

    struct TCellBox {
        TParagraph* cell;
        int x, w;  // relative to the table's left edge
        int col;
    };

    // Cell x positions accumulate from tableX using the widths SetupRow stored, with negative
    // widths taken as 0.
    std::vector<TCellBox> RowCells(TParagraph& row, int tableX) {
        std::vector<TCellBox> v;
        int x = tableX, col = 0;
        for (TParagraph* c = row.ChildPar(); c; c = c->NextPar(), ++col) {
            const int w = std::max(0, c->FIsWidth);
            v.push_back({c, x, w, col});
            x += w;
        }
        return v;
    }

    // The paragraphs shown in a cell: the cell itself, then its children.
    int CellContentHeight(TParagraph& cell, int width, int depth) {
        const TQzParLayout* pad = nullptr;
        // The first break supplies the padding. The cell is broken again at the inner width when
        // its first line was broken at another width.
        EnsureBroken(cell, width, true);
        pad = ParLayoutOrNull(cell);
        const int inner = std::max(1, width - pad->FPaddingL - pad->FPaddingR);
        if (!ParLayout(cell).Lines.empty() && ParLayout(cell).Lines.front().RectWidth != inner)
            BreakParagraph(ctx, cell, Area(inner, true));
        std::int64_t h = 0;
        for (const TLine& ln : ParLayout(cell).Lines) h += ln.Height;
        // Child paragraphs use the inner width, and nested tables are measured one level deeper.
        for (TParagraph* c = cell.ChildPar(); c; c = c->NextPar()) {
            if (c->ParagraphType() == qzIsTable) {
                h += TableHeight(*c, inner, depth + 1);
                continue;
            }
            EnsureBroken(*c, inner, true);
            for (const TLine& ln : ParLayout(*c).Lines) h += ln.Height;
        }
        // The result is capped at INT_MAX / 4 so that row sums stay in range.
        return static_cast<int>(std::min<std::int64_t>(h, INT_MAX / 4));
    }

    // Height of each row, measured once per row and level.
    std::unordered_map<const TParagraph*, int> rowHeights;

    // The row's height is that of its tallest cell, skipping merged cells of width 0. A minimum
    // height raises it and a positive maximum then lowers it, so the maximum wins when both apply.
    int RowHeight(TParagraph& row, int depth) {
        int h = 0;
        for (TParagraph* c = row.ChildPar(); c; c = c->NextPar()) {
            if (c->HasProp(paprColMerge) && c->FIsWidth == 0) continue;
            h = std::max(h, CellContentHeight(*c, std::max(1, c->FIsWidth), depth));
        }
        int minH = 0, maxH = 0;
        if (!ctx.Has(qzfIgnoreMinimumRowheight) && row.AGet(QzAT_BoxMinHeight, minH)) h = std::max(h, ctx.TwToY(minH));
        if (!ctx.Has(qzfIgnoreMaximumRowheight) && row.AGet(QzAT_BoxMaxHeight, maxH) && maxH > 0)
            h = std::min(h, ctx.TwToY(maxH));
        // Cached so that PlaceRow, RepeatHeaderRows and nested placement reuse the measured
        // heights.
        rowHeights[&row] = h;
        return h;
    }

    // Cell widths of a row: the column pass's widths, else the cells' codes; the last cell
    // reaches the table's right edge; cells passing the table's edge are clipped.
    void SetupRow(TParagraph& row, int tableW, bool disableAutoFit) {
        std::vector<TParagraph*> cells;
        for (TParagraph* c = row.ChildPar(); c; c = c->NextPar()) cells.push_back(c);
        // A row without cells is left as it is.
        if (cells.empty()) return;
        const int n = static_cast<int>(cells.size());
        // Worked example: tableW 600 with 3 cells without width codes gives share 200. The last
        // cell takes 600 - 400 = 200.
        const int share = tableW / n;
        // The base for percent widths is the table width less the width of all columns in pixels,
        // and never below 0.
        const std::int64_t avail = std::max<std::int64_t>(0, static_cast<std::int64_t>(tableW) - ctx.TwToX(row.AGetAllColWidth()));
        std::int64_t sum = 0;
        bool clipped = false;
        for (int i = 0; i < n; ++i) {
            TParagraph& c = *cells[static_cast<size_t>(i)];
            std::int64_t w = 0;
            const bool auto_ = !disableAutoFit && !row.HasProp(paprDisableAutoFit) && !c.HasProp(paprDisableAutoFit) &&
                               !ctx.Has(qzDisableAutosizeTables);
            int v = 0;
            if (c.HasProp(paprColMerge)) {
                // A merged cell gets width 0, and its width is added to the cell that opens the
                // merge.
                w = 0;
            } else if (i == n - 1) {
                // The last cell always takes what the others leave, whatever its own codes say.
                w = std::max<std::int64_t>(0, tableW - sum);
            } else if (auto_ && c.FIsWidth > 0) {
                w = c.FIsWidth;
                for (int k = i + 1; k < n && cells[static_cast<size_t>(k)]->HasProp(paprColMerge); ++k)
                    w += std::max(0, cells[static_cast<size_t>(k)]->FIsWidth);
            } else if (c.AGet(QzAT_COLWIDTH, v)) {
                w = v >= 1 ? ctx.TwToX(v) : share;
                for (int k = i + 1; k < n && cells[static_cast<size_t>(k)]->HasProp(paprColMerge); ++k)
                    w += ctx.TwToX(std::max(0, cells[static_cast<size_t>(k)]->AGetDef(QzAT_COLWIDTH, 0)));
            } else if (c.AGet(QzAT_COLWIDTH_PC, v)) {
                // The percentage is in hundredths of a percent, e.g. 5000 gives half of avail.
                w = avail * v / 10000;
            } else {
                w = n > 1 ? share : tableW;
            }
            w = std::max<std::int64_t>(0, w);
            if (!ctx.Has(qzDontClipCells)) {
                // Unless qzDontClipCells is set, a cell passing the table's edge is cut to the
                // rest. Once nothing is left, every later cell gets width 0.
                if (clipped) w = 0;
                else if (sum + w > tableW) {
                    w = std::max<std::int64_t>(0, tableW - sum);
                    if (w < 1) clipped = true;
                }
            }
            c.FIsWidth = static_cast<int>(std::min<std::int64_t>(w, INT_MAX));
            sum += c.FIsWidth;
        }
    }

    int TableHeight(TParagraph& table, int width, int depth) {
        // Tables nested kMaxTableDepth levels or deeper measure 0 and, in PlaceCellContent, are
        // not placed.
        if (depth >= limits::kMaxTableDepth) return 0;
        // The left offset from QzPlaceTable is stored for placement. Nested tables pass true, and
        // their rows also have auto-fit turned off.
        tableOffset[&table] = QzPlaceTable(ctx, table, width, depth > 0);
        std::int64_t h = 0;
        for (TParagraph* r = table.ChildPar(); r; r = r->NextPar()) {
            SetupRow(*r, table.FIsWidth, depth > 0);
            h += RowHeight(*r, depth);
        }
        return static_cast<int>(std::min<std::int64_t>(h, INT_MAX / 4));
    }

    // Places the lines of a cell's content at (x, top); nested tables use their measured rows.
    void PlaceCellContent(TParagraph& cell, int x, int w, int col, std::uint32_t flags, int depth) {
        const TQzParLayout& pl = ParLayout(cell);
        const int innerX = x + pl.FPaddingL;
        const int inner = std::max(1, w - pl.FPaddingL - pl.FPaddingR);
        for (int i = 0; i < static_cast<int>(ParLayout(cell).Lines.size()); ++i) {
            AddLine(cell, i, innerX, inner, col, flags);
            y += ParLayout(cell).Lines[static_cast<size_t>(i)].Height;
        }
        for (TParagraph* c = cell.ChildPar(); c; c = c->NextPar()) {
            if (c->ParagraphType() == qzIsTable) {
                if (depth + 1 >= limits::kMaxTableDepth) continue;
                const int tableX = innerX + TableOffset(*c);
                for (TParagraph* r = c->ChildPar(); r; r = r->NextPar()) {
                    // Each cell of a nested row starts at the row's top, and the row then advances
                    // y by its measured height.
                    const int top = y;
                    for (const TCellBox& b : RowCells(*r, tableX)) {
                        y = top;
                        PlaceCellContent(*b.cell, b.x, b.w, b.col, flags, depth + 1);
                    }
                    y = top + rowHeights[r];
                }
                continue;
            }
            for (int i = 0; i < static_cast<int>(ParLayout(*c).Lines.size()); ++i) {
                AddLine(*c, i, innerX, inner, col, flags);
                y += ParLayout(*c).Lines[static_cast<size_t>(i)].Height;
            }
        }
    }

    std::unordered_map<const TParagraph*, int> tableOffset;  // left offset of a table in its area
    // A table that was never measured reads as offset 0, and operator[] inserts that entry.
    int TableOffset(const TParagraph& table) { return tableOffset[&table]; }

    void PlaceRow(TParagraph& row, int tableX, std::uint32_t flags) {
        // The cached height is used when there is one, else the row is measured at depth 0.
        const int h = rowHeights.count(&row) ? rowHeights[&row] : RowHeight(row, 0);
        // A row moves whole to the next rectangle when it does not fit and the rectangle has
        // content. Repeated header rows never trigger that move, so they cannot recurse into
        // NextRect.
        if (y + h > Bottom() && !RectEmpty() && !(flags & qzlfRepeatedRow)) {
            NextRect();
        }
        const int top = y;
        for (const TCellBox& b : RowCells(row, tableX)) {
            if (b.cell->HasProp(paprColMerge) && b.w == 0) continue;
            y = top;
            PlaceCellContent(*b.cell, b.x, b.w, b.col, flags, 0);
        }
        y = top + h;
        // A row taller than the page, starting at the rectangle's top, stays there with the page's
        // maximum Y reduced.
        if (y > Bottom() && Page().LineCount() > 0 && top == Rect().Y) Page().ReduceMaxY(Bottom());
    }

    // The leading rows marked as headers are placed again as repeated rows, and their total height
    // is recorded on the page.
    void RepeatHeaderRows() {
        if (!currentTable || ctx.Has(qzfNoTableHeaderRows)) return;
        int hh = 0;
        for (TParagraph* r = currentTable->ChildPar(); r && r->HasProp(paprIsHeader); r = r->NextPar()) {
            PlaceRow(*r, currentTableX, qzlfRepeatedRow);
            hh += rowHeights[r];
        }
        Page().FHeaderRowHeight = hh;
        if (hh > 0) Page().FMode |= qzfrmParentHasHeader;
    }

    // The table is measured at the rectangle's width before placement, which also fills rowHeights
    // and the offset.
    void PlaceTable(TParagraph& table) {
        const int areaW = Rect().w;
        TableHeight(table, areaW, 0);
        const int tableX = Rect().x + TableOffset(table);
        // Tables that must not break start on a new page when their first rows do not fit.
        if (ctx.Has(qzfDontBreakTables) && !RectEmpty()) {
            // The header rows plus the first body row must fit, e.g. headers of 40 and 40 with a
            // body row of 100 need 180.
            int need = 0;
            for (TParagraph* r = table.ChildPar(); r; r = r->NextPar()) {
                need += rowHeights[r];
                if (!r->HasProp(paprIsHeader)) break;
            }
            if (y + need > Bottom()) NextRect();
        }
        // currentTable makes NextRect repeat the header rows while this table is being placed.
        currentTable = &table;
        currentTableX = tableX;
        for (TParagraph* r = table.ChildPar(); r; r = r->NextPar()) {
            // A row with the keep-with-next flag chained into the next row is not modelled; rows place one by one.
            PlaceRow(*r, tableX, 0);
        }
        currentTable = nullptr;
        TQzParLayout& tl = ParLayout(table);
        // The table's first page is taken from its first row's first cell, and its last page is
        // the current one.
        tl.pagenr = ParLayout(*table.ChildPar()->ChildPar()).pagenr;
        tl.lastpagenr = static_cast<int>(pages.size()) - 1;
    }

    TQzFormatContext& ctx;
    TQzSTDRTFBlockFormatter& owner;
    TQzRTFDataBlock& block;
    TQzVirtPageList& pages;
    bool special;
    int specialWidth;
    TQzRTFSectionProps* sect = nullptr;
    int startSectionID = 0;
    int colCount = 1, colGap = 720;
    int startColumns = 0, startColumnGap = 720;  // column set of the first page formatted again (0: unknown)
    int setFirst = 0;  // first free rectangle of the running column set on the page
    int rect = 0, y = 0;
    int emptyPagesInRow = 0;
    TParagraph* currentTable = nullptr;
    int currentTableX = 0;
    const TParagraph* chainEnd = nullptr;  // last paragraph of the keep-with-next chain checked last
};

}  // namespace

// Special blocks always start from an empty list, at a width of at least 1 pixel.
void TQzSTDRTFBlockFormatter::FormatSpecial(TQzRTFDataBlock& block, TQzVirtPageList& pages, int widthPx) {
    pages.clear();
    TPager pager(ctx, *this, block, pages, true, std::max(1, widthPx));
    pager.Run(block.FirstPar());
    FPagesFormatted += pager.pagesMade;
    ctx.Stats.PagesFormatted += pager.pagesMade;
}

// Returns the index of the first page formatted again (0 for a full layout). Pages before it are
// kept unchanged.
int TQzSTDRTFBlockFormatter::Format(TQzRTFDataBlock& block, TQzVirtPageList& pages, int fromPage,
                                    const TParagraph* changed) {
    FPageTooSmall = false;
    TParagraph* start = block.FirstPar();
    int k = 0;
    // A partial reformat needs a requested page above 0 and more than one existing page. The index
    // is clamped to the last page.
    if (fromPage > 0 && static_cast<int>(pages.size()) > 1) {
        k = std::min(fromPage, static_cast<int>(pages.size()) - 1);
        // Back to a page that starts with the first line of a paragraph outside tables.
        while (k > 0) {
            const TQzVirtPage& pg = *pages[static_cast<size_t>(k)];
            if (pg.LineCount() > 0 && pg.GetLine(0).LineNr == 0 && !InTable(pg.GetLine(0).Par) &&
                !(pg.GetLine(0).lineflags & qzlfRepeatedRow) && !pg.FStartedWithFF)
                break;
            --k;
        }
        if (k > 0) start = pages[static_cast<size_t>(k)]->GetLine(0).Par;
    }
    TPager pager(ctx, *this, block, pages, false, 0);
    // The previous layout moves to pager.old, and the first k pages are moved back unchanged.
    pager.old = std::move(pages);
    pages.clear();
    for (int i = 0; i < k; ++i) pages.push_back(std::move(pager.old[static_cast<size_t>(i)]));
    if (k > 0) pager.SetSectionFromPage(*pager.old[static_cast<size_t>(k)]);
    pager.syncFrom = k > 0 ? k + 1 : INT_MAX;
    if (changed) {
        while (changed->ParentPar()) changed = changed->ParentPar();
        pager.mustPlace = changed;
    }
    try {
        pager.Run(start);
    } catch (const TPagesInSync& s) {
        // The pages from here on are those of the previous layout.
        pages.pop_back();
        for (size_t i = static_cast<size_t>(s.page); i < pager.old.size(); ++i) {
            pages.push_back(std::move(pager.old[i]));
        }
        // The page before the synced one ends where the formatter left it.
        pages[static_cast<size_t>(s.page) - 1]->TextHeight();
    }
    FPagesFormatted += pager.pagesMade;
    ctx.Stats.PagesFormatted += pager.pagesMade;
    FPageTooSmall = pager.tooSmall;
    // FRTFPageNr is the page's index in the final list.
    for (size_t i = 0; i < pages.size(); ++i) pages[i]->FRTFPageNr = static_cast<int>(i);
    // Page numbers as printed restart with sections that ask for it.
    int nr = 0, inSection = 0, lastSection = -1;
    for (auto& pg : pages) {
        const TQzRTFSectionProps* s = ctx.Doc.FindSectionProps(pg->FPageSectionID);
        const bool newSection = pg->FPageSectionID != lastSection;
        if (newSection && lastSection >= 0 && s &&
            ((s->select() & qzsec_ResetPageNumber) || ctx.Has(qzfSectionsRestartPageNumbers)))
            nr = 0;
        inSection = newSection ? 1 : inSection + 1;
        lastSection = pg->FPageSectionID;
        pg->FPagenrAsDefined = ++nr;
        pg->FRTFPageNrInSection = inSection;
    }
    // Vertical centring between the margins.
    if (ctx.Has(qzfCenterOnPageVert)) {
        for (size_t i = static_cast<size_t>(k); i < pages.size(); ++i) {
            TQzVirtPage& pg = *pages[i];
            if (pg.LineCount() == 0) continue;
            int top = INT_MAX, bottom = 0;
            for (const auto& ln : pg.fLineRes) {
                top = std::min(top, ln.Y);
                bottom = std::max(bottom, ln.Y + ln.h);
            }
            // With top margin 100, height 1100, bottom margin 100 and text from 100 to 500, the
            // shift is 100 + (900 - 400) / 2 - 100 = 250. Only downward shifts are applied.
            const int shift = pg.FMarginTop + (pg.FHeight - pg.FMarginTop - pg.FMarginBottom - (bottom - top)) / 2 - top;
            if (shift <= 0) continue;
            for (auto& ln : pg.fLineRes) ln.Y += shift;
            pg.TextHeight();
        }
    }
    return k;
}

}  // namespace lumvex
