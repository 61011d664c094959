// TQzRTFEngineEdit: cursor moves, text position <-> point, the paint pages on the desk and scrolling.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "document/cursor.h"
#include "document/paragraph.h"
#include "document/text_obj.h"
#include "layout/engine_edit.h"
#include "layout/engine_pars.h"
#include "layout/layout_types.h"

namespace lumvex {

namespace {

// The enclosing group of a paragraph for Home and End: its cell, its text box, or nullptr.
TParagraph* GroupOf(TParagraph* p) {
    // A cell wins over any text box around it, so Home and End inside a table that sits in a text
    // box stay within the cell. Otherwise the parent chain is walked upward to the nearest
    // text-box paragraph.
    if (TParagraph* cell = p->Cell()) return cell;
    for (TParagraph* q = p->ParentPar(); q; q = q->ParentPar())
        if (q->ParagraphType() == qzIsTextBoxPar) return q;
    return nullptr;
}

// Vertical distance of y from the band [top, bottom).
int Distance(int v, int lo, int hi) { return v < lo ? lo - v : v >= hi ? v - hi + 1 : 0; }

}  // namespace

// ---------------------------------------------------------------- desk

void TQzRTFEngineEdit::ReorderPaintPages() {
    // Collects one extent per formatted page in layout order, in twips, for QzArrangePaintPages to
    // place on the desk.
    std::vector<TQzPageExtent> extents;
    extents.reserve(Layout().Pages().size());
    for (const auto& p : Layout().Pages()) {
        TQzPageExtent e;
        e.WidthTw = p->FPageWidth;
        e.HeightTw = p->FPageHeight;
        e.MarginLeftTw = p->FPageMarginLeft;
        e.MarginTopTw = p->FPageMarginTop;
        e.MarginRightTw = p->FPageMarginRight;
        e.MarginBottomTw = p->FPageMarginBottom;
        // A page with no vertical resolution is treated as 96 dpi, so the division below never
        // divides by zero.
        const int ly = p->FYPixelsPerInch > 0 ? p->FYPixelsPerInch : 96;
        // The last printed y position is in pixels and is converted to twips with a 64-bit
        // product, for example 480 px at 96 dpi gives 480*1440/96 = 7200 twips.
        e.TextBottomTw = static_cast<int>(static_cast<std::int64_t>(p->FLastPrintedYPos) * 1440 / ly);
        e.StartedWithFF = p->FStartedWithFF;
        e.Color = View.PaperColor;
        extents.push_back(e);
    }
    DeskSettings.ScreenDpi = View.ScreenDpi;
    // The old desk size and zoom are kept so OnDeskChanged fires only when one of them changes.
    // The buffer is invalidated either way, because page positions may move while the size stays
    // the same.
    const int oldW = FDesk.DeskWidth, oldH = FDesk.DeskHeight, oldZoom = FDesk.Zooming;
    FDesk = QzArrangePaintPages(extents, DeskSettings);
    InvalidateBuffer();
    if (OnDeskChanged && (oldW != FDesk.DeskWidth || oldH != FDesk.DeskHeight || oldZoom != FDesk.Zooming))
        OnDeskChanged(*this);
}

// Both copies of the options are kept equal. Pages are not rearranged here; only the buffer is
// invalidated.
void TQzRTFEngineEdit::SetViewOptions(TQzViewOptions options) {
    DeskSettings.ViewOptions = options;
    View.ViewOptions = options;
    InvalidateBuffer();
}

void TQzRTFEngineEdit::SetWindowSize(int width, int height) {
    // Negative window sizes become 0 before the desk is rearranged.
    DeskSettings.WindowWidth = std::max(0, width);
    DeskSettings.WindowHeight = std::max(0, height);
    ReorderPaintPages();
}

void TQzRTFEngineEdit::SetZooming(int percent) {
    // The zoom is limited to 10..500 percent. An explicit zoom switches auto zoom off.
    DeskSettings.Zooming = std::clamp(percent, 10, 500);
    DeskSettings.AutoZoom = qzAutoZoomOff;
    ReorderPaintPages();
}

void TQzRTFEngineEdit::SetLayoutMode(TQzLayoutMode mode) {
    DeskSettings.LayoutMode = mode;
    ReorderPaintPages();
}

void TQzRTFEngineEdit::SetAutoZoom(TQzAutoZoom zoom) {
    DeskSettings.AutoZoom = zoom;
    ReorderPaintPages();
}

void TQzRTFEngineEdit::SetPageColumns(int columns) {
    // At least one page column is always used.
    DeskSettings.PageColumns = std::max(1, columns);
    ReorderPaintPages();
}

int TQzRTFEngineEdit::DeskWidth() const {
    // The desk size is stored unzoomed and scaled here, for example 2000 at 150% gives
    // lround(2000*1.5) = 3000.
    return static_cast<int>(std::lround(FDesk.DeskWidth * (FDesk.Zooming / 100.0)));
}
int TQzRTFEngineEdit::DeskHeight() const {
    return static_cast<int>(std::lround(FDesk.DeskHeight * (FDesk.Zooming / 100.0)));
}

void TQzRTFEngineEdit::SetTopOffset(int y) {
    // The offset is limited to [0, desk height - window height], for example desk 3000 and window
    // 800 allow 0..2200. A desk smaller than the window pins it to 0. An unchanged value returns
    // without repainting.
    const int v = std::clamp(y, 0, std::max(0, DeskHeight() - DeskSettings.WindowHeight));
    if (v == View.TopOffset) return;
    View.TopOffset = v;
    InvalidateBuffer();
}

void TQzRTFEngineEdit::SetLeftOffset(int x) {
    const int v = std::clamp(x, 0, std::max(0, DeskWidth() - DeskSettings.WindowWidth));
    if (v == View.LeftOffset) return;
    View.LeftOffset = v;
    InvalidateBuffer();
}

RectF TQzRTFEngineEdit::PaintPageRect(int paintPageNr) const {
    // An index outside the desk pages gives an empty rectangle.
    if (paintPageNr < 0 || paintPageNr >= static_cast<int>(FDesk.Pages.size())) return {};
    return QzPaintPageScreenRect(FDesk, View, DeskSettings.WindowWidth, paintPageNr);
}

// Maps a zero-based formatted page index to the paint page that shows it (RTFPageNr is one-based),
// or -1 when no paint page shows it.
int TQzRTFEngineEdit::PaintPageOfFormatted(int pageIndex) const {
    const auto& pages = FDesk.Pages;
    // Fast path: the paint page at the same index usually shows the same formatted page, so the
    // linear search below is skipped.
    if (pageIndex >= 0 && pageIndex < static_cast<int>(pages.size()) && pages[static_cast<size_t>(pageIndex)].RTFPageNr == pageIndex + 1)
        return pageIndex;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].RTFPageNr == pageIndex + 1) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- point -> position

bool TQzRTFEngineEdit::HitPage(const TQzVirtPage& page, TQzRTFDataBlock* block, int x, int y,
                               TQzRTFPositionAtXY& result) const {
    // The line whose band holds y (nearest band otherwise); among lines side by side (cells)
    // the one whose rectangle holds x, else the nearest.
    int best = -1;
    // Score = vertical distance * 1,000,000 + horizontal distance. The band distance decides
    // first, and x only separates lines at the same vertical distance, such as lines of cells side
    // by side.
    std::int64_t bestScore = INT64_MAX;
    for (int i = 0; i < page.LineCount(); ++i) {
        const TQzVirtPageImageLineRef& ln = page.GetLine(i);
        // Lines are skipped when their paragraph no longer has that many lines or still needs
        // formatting (paprMustInit), because their layout data is stale.
        if (!ln.Par || LineCount(*ln.Par) <= ln.LineNr || ln.Par->HasProp(paprMustInit)) continue;
        // Bands get at least one pixel of height. Distance is 0 inside [Y, Y+h), and below it
        // counts from the last row, for example band 100..120 and y=125 give 125-120+1 = 6.
        const int dy = Distance(y, ln.Y, ln.Y + std::max(1, ln.h + ln.extrah));
        const int dx = Distance(x, ln.x, ln.x + std::max(1, ln.w));
        const std::int64_t score = static_cast<std::int64_t>(dy) * 1000000 + dx;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // No usable line leaves result untouched and answers false.
    if (best < 0) return false;
    const TQzVirtPageImageLineRef& ln = page.GetLine(best);
    result.RTFData = block;
    result.Par = ln.Par;
    // PosOfX gets x relative to the line's left edge. The position is clamped so it never passes
    // the paragraph's character count.
    result.PosInPar = std::clamp(PosOfX(*ln.Par, ln.LineNr, x - ln.x), 0, ln.Par->CharCount());
    // LineNr receives the index of the line on the page, not the paragraph's own line number.
    result.LineNr = best;
    const int p = result.PosInPar;
    // TextObject is set only when a character exists at the position and it is an object.
    result.TextObject = p < ln.Par->CharCount() && ln.Par->IsCharObject(p) ? ln.Par->GetObjectRef(p) : nullptr;
    // A table border within 3 pixels.
    if (TParagraph* cell = ln.Par->Cell()) {
        // A point within 3 pixels of the line's left or right edge reports that cell edge. Any
        // other point clears Cell again.
        result.FrameBorder.Cell = cell;
        if (std::abs(x - ln.x) <= 3) result.FrameBorder.Edge = qzfbLeft;
        else if (std::abs(x - (ln.x + ln.w)) <= 3) result.FrameBorder.Edge = qzfbRight;
        else result.FrameBorder.Cell = nullptr;
    }
    return true;
}

bool TQzRTFEngineEdit::GetRTFPositionAtXY(int paintPageNr, int x, int y, TQzRTFPositionAtXY& result, bool xyAsTwips,
                                          TQzRTFPositionAtXYModes modes) {
    // With qzRTFData_HasPriority the caller's result.RTFData names the wanted block. It has to be
    // read before result is reset on the next line.
    TQzRTFDataBlock* want = (modes & qzRTFData_HasPriority) ? result.RTFData : nullptr;
    result = TQzRTFPositionAtXY{};
    if (paintPageNr < 0 || paintPageNr >= static_cast<int>(FDesk.Pages.size())) return false;
    // Paint page → formatted page through the one-based RTFPageNr.
    const int pageIndex = FDesk.Pages[static_cast<size_t>(paintPageNr)].RTFPageNr - 1;
    if (pageIndex < 0 || pageIndex >= Layout().PageCount()) return false;
    const TQzVirtPage& page = *Layout().Pages()[static_cast<size_t>(pageIndex)];
    if (xyAsTwips) {
        // Twips become pixels of this page, for example 1440 twips at 96 dpi gives 96.
        x = static_cast<int>(static_cast<std::int64_t>(x) * page.FXPixelsPerInch / 1440);
        y = static_cast<int>(static_cast<std::int64_t>(y) * page.FYPixelsPerInch / 1440);
    }
    result.PageNr = pageIndex;
    // Frames of headers, footers and notes shown on the page.
    for (const auto& f : page.fRTFDataRefLinks) {
        // Header, footer and note frames are tried before the body.
        if (!f.RTFData || (want && f.RTFData != want)) continue;
        // A wanted block is tried even when the point is outside its frame, so the caret's own
        // block keeps the hit. Without a wanted block, the point must lie inside the frame.
        if (!want && (x < f.x || x >= f.x + f.w || y < f.Y || y >= f.Y + f.h)) continue;
        const TQzVirtPageList* pages = Layout().BlockPages(f.RTFData);
        if (!pages || pages->empty()) continue;
        // The frame's selected page is clamped into that block's own page list.
        const int sel = std::clamp<int>(f.SelectedPage, 0, static_cast<int>(pages->size()) - 1);
        const TQzVirtPage& sp = *(*pages)[static_cast<size_t>(sel)];
        // The point is moved into the block page's coordinates: frame origin minus the block
        // page's margins. For example, frame x=500, margin 100 and click 520 give 520-400 = 120.
        if (HitPage(sp, f.RTFData, x - (f.x - sp.FMarginLeft), y - (f.Y - sp.FMarginTop), result)) {
            // PageNr reports the body page that shows the frame, not the index into the block's
            // own pages.
            result.PageNr = pageIndex;
            // Inside an open hyperlink pair, its source becomes the hover link.
            if (TQzTextObj* link = OpenCodeAt(result.Par, result.PosInPar, QzObjTypeBit(qzobjHyperlink)))
                result.PageHoverLink = link->Source();
            return true;
        }
    }
    // A wanted block that is not the body and was not hit ends the search. The body is not tried
    // in its place.
    if (want && want != RTFData()) return false;
    if (!HitPage(page, RTFData(), x, y, result)) return false;
    if (TQzTextObj* link = OpenCodeAt(result.Par, result.PosInPar, QzObjTypeBit(qzobjHyperlink))) result.PageHoverLink = link->Source();
    return true;
}

// Picks the paint page nearest the screen point, with the same vertical-first score as HitPage. It
// then rewrites x and y in place into that page's units and, on request, classifies the margin
// area.
int TQzRTFEngineEdit::GetPageAtXY(int& x, int& y, TQzMouseMarginArea& area, bool useMargins) const {
    area = qzInsidePaintPage;
    const int n = static_cast<int>(FDesk.Pages.size());
    int best = -1;
    std::int64_t bestScore = INT64_MAX;
    for (int i = 0; i < n; ++i) {
        const RectF r = PaintPageRect(i);
        const int dy = Distance(y, static_cast<int>(r.y), static_cast<int>(r.Bottom()));
        const int dx = Distance(x, static_cast<int>(r.x), static_cast<int>(r.Right()));
        const std::int64_t score = static_cast<std::int64_t>(dy) * 1000000 + dx;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
        // An exact hit cannot be beaten, so the search stops.
        if (score == 0) break;
    }
    if (best < 0) return -1;
    const TQzRTFEnginePaintPages& pp = FDesk.Pages[static_cast<size_t>(best)];
    const int pageIndex = pp.RTFPageNr - 1;
    const RectF r = PaintPageRect(best);
    // An empty paint rectangle would divide by zero in the scaling below, so it answers -1.
    if (pageIndex < 0 || pageIndex >= Layout().PageCount() || r.w <= 0 || r.h <= 0) return -1;
    const TQzVirtPage& page = *Layout().Pages()[static_cast<size_t>(pageIndex)];
    // Scales by page width over rectangle width, for example r.x=50, r.w=400, FWidth=800 and x=250
    // give (250-50)*800/400 = 400. floor keeps points left of or above the page negative.
    x = static_cast<int>(std::floor((x - r.x) * page.FWidth / r.w));
    y = static_cast<int>(std::floor((y - r.y) * page.FHeight / r.h));
    if (useMargins) {
        // Top and bottom margins are checked before left and right, so corners count as top or
        // bottom margin. Below the last printed line counts as after the text body.
        if (y < page.FMarginTop) area = qzTopMargin;
        else if (y >= page.FHeight - page.FMarginBottom) area = qzBottomMargin;
        else if (x < page.FMarginLeft) area = qzLeftMargin;
        else if (x >= page.FWidth - page.FMarginRight) area = qzRightMargin;
        else if (y >= page.FLastPrintedYPos) area = qzAfterTextBody;
        else area = qzInsideTextBody;
    }
    return best;
}

bool TQzRTFEngineEdit::GetParAtXY(int x, int y, TParagraph*& par, int& posinpar, bool xNotImportant, bool findNextPage) {
    TQzMouseMarginArea area;
    int px = x, py = y;
    // Margins are not classified here; only the page and the page coordinates matter.
    int nr = GetPageAtXY(px, py, area, false);
    if (nr < 0) return false;
    // With findNextPage, a point above the chosen page uses the following paint page instead.
    if (findNextPage && py < 0 && nr + 1 < static_cast<int>(FDesk.Pages.size())) ++nr;
    // Ignoring x makes the vertical distance alone pick the line.
    if (xNotImportant) px = 0;
    TQzRTFPositionAtXY hit;
    // hit.RTFData must hold the cursor's block before the call, because the priority mode reads
    // it.
    hit.RTFData = Cursor().RTFData();
    // When the caret is in a header, footer or note, that block is tried first with priority. If
    // it misses, a plain hit over frames and body follows.
    if (!GetRTFPositionAtXY(nr, px, py, hit, false, Cursor().RTFData() != RTFData() ? qzRTFData_HasPriority : 0) &&
        !GetRTFPositionAtXY(nr, px, py, hit))
        return false;
    par = hit.Par;
    posinpar = hit.PosInPar;
    return par != nullptr;
}

// ---------------------------------------------------------------- position -> point

bool TQzRTFEngineEdit::GetXYPositionAtRTF(TParagraph* par, int pos, TQzXYPositionAtRTF& result,
                                          TQzGetXYPositionAtRTFModes mode) {
    result = TQzXYPositionAtRTF{};
    if (!par || !par->RTFDataBlock()) return false;
    const int lines = LineCount(*par);
    // A paragraph without lines, or one that still needs formatting, has no position to report.
    if (lines <= 0 || par->HasProp(paprMustInit)) return false;
    pos = std::clamp(pos, 0, par->CharCount());
    int line = LineOfPos(*par, pos);
    const TQzRTFDataCursor& c = Cursor();
    if (line > 0 && c.ShowCAtLineEnd && c.active_paragraph == par && c.active_posinpar == pos &&
        GetLine(*par, line)->CharStart == pos)
        --line;
    const TLine& tl = *GetLine(*par, line);
    TQzRTFDataBlock* block = par->RTFDataBlock();
    int paintPage = -1;
    int ox = 0, oy = 0;
    const TQzVirtPageImageLineRef* ln = nullptr;
    if (block == RTFData()) {
        // For the body, PageNum and PageLineNr index the body pages directly.
        if (tl.PageNum < 0 || tl.PageNum >= Layout().PageCount()) return false;
        const TQzVirtPage& page = *Layout().Pages()[static_cast<size_t>(tl.PageNum)];
        if (tl.PageLineNr < 0 || tl.PageLineNr >= page.LineCount()) return false;
        ln = &page.GetLine(tl.PageLineNr);
        // The cached page line may describe another line, so it is looked up again by paragraph
        // and line number.
        if (ln->Par != par || ln->LineNr != line) {
            const int idx = page.LineNrFromParLin(par, line);
            if (idx < 0) return false;
            ln = &page.GetLine(idx);
        }
        result.PageNr = tl.PageNum;
        paintPage = PaintPageOfFormatted(tl.PageNum);
    } else {
        // A header, footer or note: the first shown page that shows the block, the caret's
        // page first.
        const TQzVirtPageList* own = Layout().BlockPages(block);
        if (!own || own->empty()) return false;
        // For other blocks, PageNum indexes the block's own page list.
        const int selPage = tl.PageNum;
        if (selPage < 0 || selPage >= static_cast<int>(own->size())) return false;
        const TQzVirtPage& sp = *(*own)[static_cast<size_t>(selPage)];
        const int idx = sp.LineNrFromParLin(par, line);
        if (idx < 0) return false;
        ln = &sp.GetLine(idx);
        // The first body page whose frame shows that block page gives the paint page. Its frame
        // origin minus the block page's margins reverses the shift used when hit testing.
        for (int i = 0; i < Layout().PageCount() && paintPage < 0; ++i) {
            const TQzVirtPage& page = *Layout().Pages()[static_cast<size_t>(i)];
            for (const auto& f : page.fRTFDataRefLinks) {
                if (f.RTFData != block || f.SelectedPage != selPage) continue;
                paintPage = PaintPageOfFormatted(i);
                result.PageNr = i;
                ox = f.x - sp.FMarginLeft;
                oy = f.Y - sp.FMarginTop;
                break;
            }
        }
    }
    if (paintPage < 0) return false;
    int x = ox + ln->x + XOfPos(*par, line, pos);
    // qzRightPosition adds the width of the character at pos, which yields its right edge.
    if (mode & qzRightPosition) {
        const TQzParLayout* pl = ParLayoutOrNull(*par);
        if (pl && pos < static_cast<int>(pl->CharPos.size())) x += pl->CharPos[static_cast<size_t>(pos)].Width;
    }
    // SpaceAbove is clamped inside the line, for example h=20 and SpaceAbove=30 give 19, so at
    // least one pixel remains.
    const int top = oy + ln->Y + std::clamp(tl.SpaceAbove, 0, std::max(0, ln->h - 1));
    int y = top;
    if (mode & qzUseBaseline) y = oy + ln->Y + ln->tybase;
    else if (mode & qzUseBottomLine) y = oy + ln->Y + ln->h;
    // The height runs from the top used above to the line's bottom, with a minimum of 1, even when
    // y was moved to the baseline or bottom.
    result.Height = std::max(1, oy + ln->Y + ln->h - top);
    result.PaintPageNr = paintPage;
    // qzCalcScrolling turns page units into screen pixels with the paint rectangle's scale, for
    // example FWidth 800 shown 400 wide gives fx = 0.5.
    if (mode & qzCalcScrolling) {
        const RectF r = PaintPageRect(paintPage);
        const TQzVirtPage& page = *Layout().Pages()[static_cast<size_t>(result.PageNr)];
        const double fx = page.FWidth > 0 ? r.w / page.FWidth : 1.0, fy = page.FHeight > 0 ? r.h / page.FHeight : 1.0;
        x = static_cast<int>(std::lround(r.x + x * fx));
        y = static_cast<int>(std::lround(r.y + y * fy));
        result.Height = std::max(1, static_cast<int>(std::lround(result.Height * fy)));
    }
    result.X = x;
    result.Y = y;
    return true;
}

bool TQzRTFEngineEdit::UpdateCaret() {
    const TQzRTFDataCursor& c = Cursor();
    TQzXYPositionAtRTF p;
    // Fails when there is no active paragraph or its position is not shown on any paint page. The
    // caret fields then keep their old values.
    if (!c.active_paragraph || !GetXYPositionAtRTF(c.active_paragraph, c.active_posinpar, p, qzCalcScrolling)) return false;
    FCursorX = p.X;
    FCursorY = p.Y;
    FCursorH = p.Height;
    return true;
}

void TQzRTFEngineEdit::ScrollToCaret() {
    if (!UpdateCaret() || DeskSettings.WindowHeight <= 0) return;
    // Scrolls only as far as needed: a caret above the window scrolls up by its overshoot. For
    // example, window 800 with Y=850 and H=20 adds 70 to the top offset.
    if (FCursorY < 0) SetTopOffset(View.TopOffset + FCursorY);
    else if (FCursorY + FCursorH > DeskSettings.WindowHeight)
        SetTopOffset(View.TopOffset + FCursorY + FCursorH - DeskSettings.WindowHeight);
    if (DeskSettings.WindowWidth > 0) {
        // Horizontally, a 16-pixel margin is kept beyond the caret.
        if (FCursorX < 0) SetLeftOffset(View.LeftOffset + FCursorX - 16);
        else if (FCursorX >= DeskSettings.WindowWidth) SetLeftOffset(View.LeftOffset + FCursorX - DeskSettings.WindowWidth + 16);
    }
    // Scrolling changed the offsets, so the screen position of the caret is taken again.
    UpdateCaret();
}

// ---------------------------------------------------------------- moves

bool TQzRTFEngineEdit::MoveToText(TParagraph* par, int pos) {
    if (!par) return false;
    return Cursor().MoveTo(par, pos);
}

void TQzRTFEngineEdit::AfterMove(bool resetPaging) {
    // MovePage passes false so its paging offset survives. Every other move clears it.
    if (resetPaging) FPagingOff = 0;
    LoadWritingAttr();
    ScrollToCaret();
    if (OnCaretMoved) OnCaretMoved(*this);
}

bool TQzRTFEngineEdit::c_move(TQzMoveMode mode, bool mark) {
    TQzRTFDataCursor& c = Cursor();
    // Line data must exist before any line-based move.
    EnsureLineSource();
    // Without an active paragraph the caret is first put at the body's first text, with the cursor
    // block set to the body if it has none.
    if (!c.active_paragraph) {
        if (!RTFData()->FirstParOrNull()) return false;
        if (!c.RTFData()) c.SetRTFData(RTFData());
        c.MoveTo(QzFirstTextIn(c.RTFData()->FirstPar()), 0, false);
        if (!c.active_paragraph) return false;
    }
    // The qzNoBlockMarking engine mode turns every marking move into a plain move.
    mark = mark && !(EngineModes & qzNoBlockMarking);
    int selStartPos = 0, selEndPos = 0;
    // The selection ends are taken now because the branch below may hide the selection, and
    // Start/EndOfSelection still need them.
    TParagraph* selStart = c.IsSelected() ? c.GetBlockStart(selStartPos) : nullptr;
    TParagraph* selEnd = c.IsSelected() ? c.GetBlockEnd(selEndPos) : nullptr;
    if (mark) {
        // When no marking is in progress, an existing selection restarts from the end that
        // block_reverse chooses. Without a selection, marking starts at the caret.
        if (!c.FSelectText) {
            if (c.IsSelected()) {
                // Extend from the anchor of the existing selection.
                TParagraph* anchor = c.block_reverse ? c.block_e_par : c.block_s_par;
                const int apos = c.block_reverse ? c.block_e_posinpar : c.block_s_posinpar;
                c.SelectFromHere(anchor, apos);
            } else {
                c.SelectFromHere(c.active_paragraph, c.active_posinpar);
            }
        }
    } else {
        // A plain move drops both the text selection and any paragraph block selection.
        c.FSelectText = false;
        if (c.IsSelected() || c.parblock_count > 0) c.HideSelection();
    }
    TParagraph* p = c.active_paragraph;
    const int pos = c.active_posinpar;
    bool moved = false;
    switch (mode) {
        case qzmLStart:
            moved = c.MoveToLineStart();
            break;
        case qzmLEnd: {
            moved = c.MoveToLineEnd();
            TParagraph* q = c.active_paragraph;
            const int e = c.active_posinpar;
            // A single space after a word ends the line: the caret stops before it.
            if (q && e >= 2 && q->CharAt(e - 1) == u' ' && q->CharAt(e - 2) != u' ') {
                // For example "word " with e=5: char 4 is a space and char 3 is not, so the caret
                // goes to 4 and is no longer shown at the line end.
                moved = c.MoveTo(q, e - 1) || moved;
                c.ShowCAtLineEnd = false;
            }
            break;
        }
        case qzmPagUp:
        case qzmPagDown:
            // MovePage calls AfterMove itself with the paging offset kept, so this returns before
            // the shared AfterMove.
            moved = MovePage(mode == qzmPagUp ? -1 : 1, mark);
            return moved;
        case qzmHome: {
            // Inside a cell or text box, Home and End stay within that group; otherwise they use
            // the whole block.
            TParagraph* g = GroupOf(p);
            moved = MoveToText(g ? QzFirstTextIn(g) : QzFirstTextIn(c.RTFData()->FirstPar()), 0);
            break;
        }
        case qzmEnd: {
            TParagraph* g = GroupOf(p);
            TParagraph* last = g ? g->LastInnerChild() : c.RTFData()->LastInnerPar();
            while (last && !QzIsTextPar(last)) last = last->prev();
            // The loop above walked back to the last text paragraph, and the caret goes after its
            // last character.
            moved = last && MoveToText(last, last->CharCount());
            break;
        }
        case qzmCLeft:
            moved = c.MoveBack(1, true);
            break;
        case qzmCRight:
            moved = c.MoveNext(1, true);
            break;
        case qzmCUp:
        case qzmCDown: {
            // The remembered caret x is restored after the move so repeated Up/Down keep the same
            // column. If a move fails in a header, footer or note, the caret goes to the
            // neighbouring layer.
            const int keepX = c.FMaxPosInLineX;
            moved = mode == qzmCUp ? c.MoveUpLine() : c.MoveDownLine();
            if (!moved && c.RTFData() != RTFData()) moved = MoveLayer(mode == qzmCUp ? -1 : 1);
            if (moved && keepX >= 0) c.FMaxPosInLineX = keepX;
            break;
        }
        case qzmWLeft:
            moved = c.MovePrevWord();
            break;
        case qzmWRight:
            moved = c.MoveNextWord();
            break;
        case qzmEndOfSelection:
        case qzmStartOfSelection: {
            // The selection was dropped above unless marking: its ends were taken before.
            TParagraph* sp = mode == qzmStartOfSelection ? selStart : selEnd;
            moved = sp && c.MoveTo(sp, mode == qzmStartOfSelection ? selStartPos : selEndPos);
            break;
        }
        case qzmFieldStart:
        case qzmFieldEnd:
            moved = MoveField(mode == qzmFieldEnd);
            break;
        case qzmRowUp: case qzmRowDown: case qzmColumnLeft: case qzmColumnRight: case qzmTableUp: case qzmTableDown:
            moved = MoveCell(mode);
            break;
        case qzmNextLayer:
            moved = MoveLayer(1);
            break;
        case qzmPrevLayer:
            moved = MoveLayer(-1);
            break;
    }
    // A move counts only when the position changed. Line start and end count whenever the cursor
    // call succeeded.
    moved = moved && (c.active_paragraph != p || c.active_posinpar != pos || mode == qzmLEnd || mode == qzmLStart);
    AfterMove(true);
    return moved;
}

bool TQzRTFEngineEdit::MoveField(bool toEnd) {
    TQzRTFDataCursor& c = Cursor();
    // Object types that come as opening and closing pairs.
    const TQzTextObjTypes pairs = QzObjTypeBit(qzobjMergeField) | QzObjTypeBit(qzobjHyperlink) | QzObjTypeBit(qzobjBookmark) |
                                  QzObjTypeBit(qzobjCustom) | QzObjTypeBit(qzobjSPANStyle) | QzObjTypeBit(qzobjCode) |
                                  QzObjTypeBit(qzobjTextProtection);
    // OpenCodeAt finds the pair that encloses the caret; without one, nothing moves.
    TQzTextObj* f = OpenCodeAt(c.active_paragraph, c.active_posinpar, pairs);
    if (!f) return false;
    TParagraph* host = f->FParentParObj;
    const int at = f->ParentPosInPar();
    if (!host || at < 0) return false;
    // Field start means right after the opening object.
    if (!toEnd) return c.MoveTo(host, at + 1);
    // GetEndTag takes idx in and out: it returns the paragraph holding the closing object and sets
    // idx to its position.
    int idx = at;
    TParagraph* ep = f->GetEndTag(host, idx);
    return ep && c.MoveTo(ep, idx);
}

bool TQzRTFEngineEdit::MoveCell(TQzMoveMode mode) {
    TQzRTFDataCursor& c = Cursor();
    // Callers reach this only with an active paragraph. Outside a cell it answers false.
    TParagraph* cell = c.active_paragraph->Cell();
    if (!cell) return false;
    TParagraph* table = cell->ParentTable();
    // Leaving the table upward lands at the end of the text paragraph before it. Leaving downward
    // lands at the start of the first text after its last inner child.
    auto before = [&]() {
        TParagraph* q = table ? QzPrevTextPar(table) : nullptr;
        return q && MoveToText(q, q->CharCount());
    };
    auto after = [&]() {
        TParagraph* q = table ? QzNextTextPar(table->LastInnerChild()) : nullptr;
        return q && MoveToText(q, 0);
    };
    TParagraph* target = nullptr;
    switch (mode) {
        case qzmRowUp:
            target = cell->RowUp();
            if (!target) return before();
            break;
        case qzmRowDown:
            target = cell->RowDown();
            if (!target) return after();
            break;
        case qzmColumnLeft:
            target = cell->ColPrior();
            // Left from the first column wraps to the last cell of the previous row, and right
            // from the last column wraps to the first cell of the next row.
            if (!target && cell->ParentRow() && cell->ParentRow()->RowPrior()) target = cell->ParentRow()->RowPrior()->ColLast();
            if (!target) return before();
            break;
        case qzmColumnRight:
            target = cell->ColNext();
            if (!target && cell->ParentRow() && cell->ParentRow()->RowNext()) target = cell->ParentRow()->RowNext()->ColFirst();
            if (!target) return after();
            break;
        case qzmTableUp:
            return before();
        case qzmTableDown:
            return after();
        default:
            return false;
    }
    while (target && target->HasProp(paprColMerge) && target->PrevPar()) target = target->PrevPar();
    // The target was walked back with PrevPar past cells marked paprColMerge. The caret goes to
    // the start of the first text in it.
    return MoveToText(QzFirstTextIn(target), 0);
}

bool TQzRTFEngineEdit::MoveLayer(int dir) {
    // The blocks of the caret's page in order: headers, the body, footers and notes.
    TQzRTFDataCursor& c = Cursor();
    TQzXYPositionAtRTF at;
    int pageIndex = 0;
    // If the caret's position cannot be found, page 0 is used.
    if (GetXYPositionAtRTF(c.active_paragraph, c.active_posinpar, at)) pageIndex = std::max(0, at.PageNr);
    if (pageIndex >= Layout().PageCount()) return false;
    const TQzVirtPage& page = *Layout().Pages()[static_cast<size_t>(pageIndex)];
    // Layer order on the page: header frames, then the body, then all other frames, each in frame
    // order.
    std::vector<TQzRTFDataBlock*> layers;
    for (const auto& f : page.fRTFDataRefLinks)
        if (f.RTFData && f.RTFData->Kind() == qzIsHeader) layers.push_back(f.RTFData);
    layers.push_back(RTFData());
    for (const auto& f : page.fRTFDataRefLinks)
        if (f.RTFData && f.RTFData->Kind() != qzIsHeader) layers.push_back(f.RTFData);
    // A caret block that the page does not show cannot step to another layer.
    const auto it = std::find(layers.begin(), layers.end(), c.RTFData());
    if (it == layers.end()) return false;
    const std::ptrdiff_t i = (it - layers.begin()) + dir;
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(layers.size())) return false;
    TQzRTFDataBlock* b = layers[static_cast<size_t>(i)];
    // Moving forward enters the next layer at its first text. Moving back enters the previous
    // layer at the end of its last text paragraph.
    if (dir > 0) return MoveToText(QzFirstTextIn(b->FirstPar()), 0);
    TParagraph* last = b->LastInnerPar();
    while (last && !QzIsTextPar(last)) last = last->prev();
    return last && MoveToText(last, last->CharCount());
}

bool TQzRTFEngineEdit::MovePage(int dir, bool mark) {
    (void)mark;
    TQzRTFDataCursor& c = Cursor();
    // One page step is four fifths of the window, at least 1, for example a 600-pixel window gives
    // 480.
    const int step = std::max(1, DeskSettings.WindowHeight * 4 / 5);
    TParagraph* oldPar = c.active_paragraph;
    const int oldPos = c.active_posinpar;
    bool moved = false;
    if (UpdateCaret()) {
        const int x = FCursorX;
        // The target point is the middle of the caret line shifted by one step.
        const int y = FCursorY + FCursorH / 2 + dir * step;
        TParagraph* par = nullptr;
        int pos = 0;
        // A hit that returns the same position counts as no move.
        if (GetParAtXY(x, y, par, pos) && (par != oldPar || pos != oldPos)) moved = c.MoveTo(par, pos);
    }
    // If the point gave no new position, the move falls back to a single line.
    if (!moved) moved = dir < 0 ? c.MoveUpLine() : c.MoveDownLine();
    // The view scrolls by the step whether or not the caret moved, and FPagingOff records it.
    SetTopOffset(View.TopOffset + dir * step);
    FPagingOff = dir * step;
    AfterMove(false);
    return moved;
}

bool TQzRTFEngineEdit::c_pos(int x, int y, bool mark, bool scroll) {
    TQzRTFDataCursor& c = Cursor();
    EnsureLineSource();
    TParagraph* par = nullptr;
    int pos = 0;
    // A point that hits no paragraph leaves the cursor and selection untouched.
    if (!GetParAtXY(x, y, par, pos)) return false;
    mark = mark && !(EngineModes & qzNoBlockMarking);
    if (mark) {
        // The first marking click anchors the selection at the current caret. Later drags keep
        // that anchor.
        if (!c.IsSelected() && !c.FSelectText) c.SelectFromHere(c.active_paragraph, c.active_posinpar);
        c.FSelectText = true;
    } else {
        c.FSelectText = false;
        if (c.IsSelected() || c.parblock_count > 0) c.HideSelection();
    }
    // The caret is never shown at a line end after a click.
    const bool moved = c.MoveTo(par, pos, true, mark);
    c.ShowCAtLineEnd = false;
    FPagingOff = 0;
    LoadWritingAttr();
    // Without scroll only the caret's screen position is refreshed; the offsets stay.
    if (scroll) ScrollToCaret();
    else UpdateCaret();
    if (OnCaretMoved) OnCaretMoved(*this);
    return moved;
}

}  // namespace lumvex
