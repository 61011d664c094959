// Desktop arrangement of paint pages and desktop painting.
#include "layout/paint_desktop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lumvex {

namespace {

// Twips to screen pixels, rounded (64-bit product, clamped).
int TwToPx(int tw, int dpi) {
    // Adding half of 1440 with the sign of tw makes the division round half away from zero, and
    // the 64-bit product keeps large twips times dpi from overflowing; for example, 1000 tw at 96
    // dpi gives (96000 + 720) / 1440 = 67 (exactly 66.67).
    const std::int64_t v = (static_cast<std::int64_t>(tw) * dpi + (tw >= 0 ? 720 : -720)) / 1440;
    // The clamp to plus or minus 2^28 leaves headroom so that later sums, such as 2 * xOff + row
    // width, still fit in an int.
    return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 28), 1 << 28));
}

// Zoom percent is held in 1..1000; the lower bound also keeps the division by z in colsAtZoom from
// dividing by zero.
int ClampZoom(std::int64_t z) { return static_cast<int>(std::clamp<std::int64_t>(z, 1, 1000)); }

// Shown part of a page for the layout mode.
void ShapePage(TQzRTFEnginePaintPages& p, TQzLayoutMode mode, bool first, int& shownW, int& shownH) {
    // Text width and area height are at least 1, even when the margins are larger than the page.
    const int textW = std::max(1, p.Width - p.MarginLeft - p.MarginRight);
    const int areaH = std::max(1, p.Height - p.MarginTop - p.MarginBottom);
    shownW = p.Width;
    shownH = p.Height;
    // Normal modes show only the text column, and as tall as the measured text, or the whole text
    // area when no text bottom is known. The negative offsets put the page corner one margin above
    // and left of the shown part. Each page gets the soft-break flag, except the first and pages
    // that begin at a hard break.
    if (QzIsNormalMode(mode)) {
        shownW = textW;
        shownH = p.RTFTextHeight > 0 ? p.RTFTextHeight : areaH;
        p.RTFXOff = -p.MarginLeft;
        p.RTFYOff = -p.MarginTop;
        p.Modes = qzNoXMargins | qzNoYMargins | qzUseTextHeight | (first || p.StartedWithFF ? 0 : qzSoftPageBreak);
    } else if (mode == qzlayPageGap || mode == qzlayShrunkenLayout) {
        shownH = areaH;
        p.RTFYOff = -p.MarginTop;
        p.Modes = qzNoYMargins;
    }
}

}  // namespace

// Runs in three passes: build each paint page and find the cell size (the largest shown width and
// height), then choose the columns and zoom, then place the pages row by row. The cell size starts
// at 1, so the divisions by cellW below are never by zero.
TQzDesk QzArrangePaintPages(const std::vector<TQzPageExtent>& pages, const TQzDeskSettings& s) {
    TQzDesk desk;
    desk.LayoutMode = s.LayoutMode;
    // A resolution of 0 or below falls back to 96 dpi.
    const int dpi = s.ScreenDpi > 0 ? s.ScreenDpi : 96;
    const TQzLayoutMode mode = s.LayoutMode;
    const int n = static_cast<int>(pages.size());
    std::vector<int> shownW(pages.size()), shownH(pages.size());
    int cellW = 1, cellH = 1;
    for (int i = 0; i < n; ++i) {
        const TQzPageExtent& e = pages[static_cast<size_t>(i)];
        TQzRTFEnginePaintPages p;
        p.RTFPageNr = i + 1;
        p.Color = e.Color;
        p.WidthTw = e.WidthTw;
        p.HeightTw = e.HeightTw;
        p.Width = std::max(1, TwToPx(e.WidthTw, dpi));
        p.Height = std::max(1, TwToPx(e.HeightTw, dpi));
        p.MarginLeft = TwToPx(e.MarginLeftTw, dpi);
        p.MarginTop = TwToPx(e.MarginTopTw, dpi);
        p.MarginRight = TwToPx(e.MarginRightTw, dpi);
        p.MarginBottom = TwToPx(e.MarginBottomTw, dpi);
        // With TextBottomTw 0, or a text bottom above the top margin, RTFTextHeight becomes 0, and
        // ShapePage then uses the whole text-area height.
        p.LastPrintedYPos = TwToPx(e.TextBottomTw, dpi);
        p.RTFTextHeight = std::max(0, p.LastPrintedYPos - p.MarginTop);
        p.StartedWithFF = e.StartedWithFF;
        // Only index 0 counts as the first page, which never gets a soft page break.
        ShapePage(p, mode, i == 0, shownW[static_cast<size_t>(i)], shownH[static_cast<size_t>(i)]);
        cellW = std::max(cellW, shownW[static_cast<size_t>(i)]);
        cellH = std::max(cellH, shownH[static_cast<size_t>(i)]);
        desk.Pages.push_back(p);
    }

    // Normal modes use NormalTopOffsetTw for both the left and the top desk margin.
    const bool normal = QzIsNormalMode(mode), gapMode = QzIsPageGapMode(mode);
    const int xOff = normal ? TwToPx(s.NormalTopOffsetTw, dpi) : TwToPx(s.XOffsetTw, dpi);
    const int yOff = normal ? TwToPx(s.NormalTopOffsetTw, dpi) : TwToPx(s.YOffsetTw, dpi);
    const int xBetween = TwToPx(s.XBetweenTw, dpi);
    // Normal modes stack pages with no gap. With YBetweenTw 288 at 96 dpi the gap is 19 px, and it
    // is raised to 22 when page numbers sit in the gap.
    int gap = normal ? 0 : gapMode ? TwToPx(s.YPageGapBetweenTw, dpi) : TwToPx(s.YBetweenTw, dpi);
    if (gapMode) gap = std::max(gap, 19);  // room for the "--- N" text
    else if (!normal && (s.ViewOptions & qzPageNumbersInGap)) gap = std::max(gap, 22);
    if (mode == qzThumbNailView && (s.ViewOptions & qzAutoThumbnailMode)) gap = std::max(gap, 22);

    // Columns and zoom.
    int cols = 1;
    // PageColumns applies only to layout, full layout and shrunken layout; the dual page view
    // always uses two columns.
    if (mode == qzlayLayout || mode == qzlayFullLayout || mode == qzlayShrunkenLayout) cols = std::max(1, s.PageColumns);
    if (mode == qzDualPageView) cols = 2;
    int zoom = ClampZoom(s.Zooming);
    const bool haveWindow = s.WindowWidth > 0 && s.WindowHeight > 0;
    // c cells plus c - 1 spaces between them; for example, cellW 816, xBetween 19 and c 2 give
    // 1651.
    auto rowWidth = [&](int c) { return static_cast<std::int64_t>(c) * cellW + static_cast<std::int64_t>(c - 1) * xBetween; };
    // The zoom that makes one row plus both desk margins fill the window width; for example,
    // window 1000, xOff 19, one 816 px column: 100000 / 854 = 117 %.
    auto fitWidth = [&](int c) { return ClampZoom(static_cast<std::int64_t>(s.WindowWidth) * 100 / (2 * xOff + rowWidth(c))); };
    auto colsAtZoom = [&](int z) {
        // Unzoomed width left at zoom z after the desk margins. Adding one xBetween covers the c -
        // 1 spaces: window 1000 at 50 % gives 1962, and (1962 + 19) / 835 = 2 columns. The result
        // is clamped to 1..n, and to 1 with no pages.
        const std::int64_t avail = static_cast<std::int64_t>(s.WindowWidth) * 100 / z - 2 * xOff;
        return static_cast<int>(std::clamp<std::int64_t>((avail + xBetween) / (cellW + xBetween), 1, std::max(1, n)));
    };
    if (mode == qzThumbNailView) {
        // The thumbnail zoom scales the widest cell to ThumbWidth (at least 8 px): 120 / 816 gives
        // 14 %. The columns then fill the window at that zoom, or come from PageColumns when there
        // is no window.
        zoom = ClampZoom(static_cast<std::int64_t>(std::max(8, s.ThumbWidth)) * 100 / cellW);
        cols = haveWindow ? colsAtZoom(zoom) : std::max(1, s.PageColumns);
    } else if (haveWindow && !gapMode) {
        switch (s.AutoZoom) {
            case qzAutoZoomOff: break;
            case qzAutoZoomWidth: zoom = fitWidth(cols); break;
            case qzAutoZoomFullPage:
                // Full page takes the smaller of the width fit and the zoom at which one row's
                // tallest page plus top and bottom desk margins fits the window height.
                zoom = std::min(fitWidth(cols),
                                ClampZoom(static_cast<std::int64_t>(s.WindowHeight) * 100 / (2 * yOff + cellH)));
                break;
            // Keeps the zoom and fits as many columns as the window holds; normal modes keep one
            // column.
            case qzAutoZoomAdjustColumnCount:
                if (!normal) cols = colsAtZoom(zoom);
                break;
            // Puts every page in one row and zooms that row to the window width.
            case qzAutoZoomAsManyAsPossibleInRow:
                if (!normal) cols = std::max(1, n);
                zoom = fitWidth(cols);
                break;
            // Puts every page in one row and keeps the zoom from the settings.
            case qzAutoZoomHorizontalTiles:
                if (!normal) cols = std::max(1, n);
                break;
        }
    } else if (haveWindow && s.AutoZoom == qzAutoZoomWidth) {
        zoom = fitWidth(1);
    }
    // Normal and page-gap modes always stack one page per row, whatever was chosen above.
    if (normal || gapMode) cols = 1;

    // Rows.
    const int shift = mode == qzDualPageView && (s.ViewOptions & qzDualPageStartsRight) ? 1 : 0;
    int rowTop = yOff, rowH = 0, lastRow = -1, bottom = yOff;
    for (int i = 0; i < n; ++i) {
        TQzRTFEnginePaintPages& p = desk.Pages[static_cast<size_t>(i)];
        // Example with shift 1 and cols 2: page 0 is slot 1 (row 0, col 1), and page 1 is slot 2
        // (row 1, col 0).
        const int slot = i + shift, row = slot / cols, col = slot % cols;
        if (row != lastRow) {
            // A new row starts below the previous row's tallest page plus the gap.
            if (lastRow >= 0) rowTop += rowH + gap;
            rowH = 0;
            lastRow = row;
        }
        const int w = shownW[static_cast<size_t>(i)], h = shownH[static_cast<size_t>(i)];
        // Outside the normal modes each page is centred in its cell by (cellW - w) / 2; normal
        // modes align pages left.
        p.Left = xOff + col * (cellW + xBetween) + (normal ? 0 : (cellW - w) / 2);
        p.Top = rowTop;
        p.Right = p.Left + w;
        p.Bottom = p.Top + h;
        rowH = std::max(rowH, h);
        bottom = p.Bottom;
    }
    // The desk bottom uses the last row's tallest page, not the last page alone. With no pages it
    // stays at yOff.
    if (lastRow >= 0) bottom = rowTop + rowH;
    // Only occupied columns count toward the desk width: 3 pages with 5 columns give 3. The empty
    // dual-view slot counts as occupied.
    const int usedCols = std::max(1, std::min(cols, n + shift));
    desk.DeskWidth = static_cast<int>(std::min<std::int64_t>(2 * xOff + rowWidth(usedCols), 1 << 28));
    // The desk height adds the bottom desk margin, equal to the top one.
    desk.DeskHeight = bottom + yOff;
    desk.Zooming = zoom;
    desk.Columns = cols;
    return desk;
}

// A function-local static, so the process has one buffer, created on the first call.
TQzPaintBuffer& QzSharedPaintBuffer() {
    static TQzPaintBuffer buffer;
    return buffer;
}

// Every desktop paint gets the in-desktop, selection and special-area flags; the other flags are
// mapped from the desktop modes and the view options.
TQzPaintModes QzPaintDesktopPrepareExView(TQzPaintDesktopModes modes, TQzLayoutMode layout, TQzViewOptions view) {
    TQzPaintModes m = qzpInPaintDesktop | qzpShowSelection | qzpShowSpecialTextAreas;
    if (modes & qzDontPaintPageBackground) m |= qzpNoPageBackground;
    if (modes & qzDontPaintImages) m |= qzpNoImages;
    if (modes & qzDrawFocusOptional) m |= qzpShowFocusOptional;
    // Any of the symbol options turns on optional symbols.
    if (view & (qzShowNL | qzShowCR | qzShowCRButNotInCells | qzShowFF | qzShowSPC | qzShowHardSPC | qzShowTAB))
        m |= qzpShowSymbolsOptional;
    if (view & qzShowGridlines) m |= qzpShowGridlines;
    if (view & (qzDrawPageMarginLines | qzDrawHeaderFooterLines | qzShowColumns | qzShowColumnCenterLine)) m |= qzpShowMargins;
    // Normal modes never paint headers and footers; the other modes grey them unless
    // qzDontGrayHeaderFooterInLayout is set.
    if (QzIsNormalMode(layout)) m |= qzpNoHeaderFooter;
    else if (!(view & qzDontGrayHeaderFooterInLayout)) m |= qzpGrayHeaderFooter;
    if (layout == qzThumbNailView) m |= qzpTextAsBlocks;
    return m;
}

namespace {

// Screen coordinates at the current zoom and scroll position.
struct TScreenPlace {
    double x, y, w, h;  // shown part
    double pageX, pageY, pageW, pageH;  // whole page
};

// Scales the 100 % desk coordinates by the zoom and subtracts the scroll offsets. Outside the
// normal modes, a desk narrower than the screen is centred horizontally: DeskWidth 854 at 100 % on
// a 1000 px screen gives cx = 73.
TScreenPlace Place(const TQzDesk& desk, const TQzDesktopView& view, int screenWidth, const TQzRTFEnginePaintPages& p) {
    const double f = desk.Zooming / 100.0;
    double cx = 0;
    if (!QzIsNormalMode(desk.LayoutMode) && desk.DeskWidth * f < screenWidth)
        cx = std::floor((screenWidth - desk.DeskWidth * f) / 2);
    TScreenPlace s;
    s.x = std::round(p.Left * f) - view.LeftOffset + cx;
    s.y = std::round(p.Top * f) - view.TopOffset;
    // Width and height are differences of rounded edges, so neighbouring pages meet exactly after
    // rounding.
    s.w = std::round(p.Right * f) - std::round(p.Left * f);
    s.h = std::round(p.Bottom * f) - std::round(p.Top * f);
    // The whole page is shifted by RTFXOff and RTFYOff, which puts hidden margins outside the
    // shown part.
    s.pageX = s.x + std::round(p.RTFXOff * f);
    s.pageY = s.y + std::round(p.RTFYOff * f);
    s.pageW = std::round(p.Width * f);
    s.pageH = std::round(p.Height * f);
    return s;
}

// Fills area minus the holes with the colour, as horizontal bands.
void FillAround(ICanvas& c, const RectF& area, const std::vector<RectF>& holes, CanvasColor color) {
    // Splits the area into horizontal bands at every hole edge that lies inside it. Within each
    // band, every hole either covers the band fully or misses it, so each band only needs the gaps
    // between hole spans.
    std::vector<double> ys{area.y, area.Bottom()};
    for (const RectF& h : holes) {
        if (h.y > area.y && h.y < area.Bottom()) ys.push_back(h.y);
        if (h.Bottom() > area.y && h.Bottom() < area.Bottom()) ys.push_back(h.Bottom());
    }
    std::sort(ys.begin(), ys.end());
    // Duplicate edges are removed so that no band has zero height.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
        const double y0 = ys[b], y1 = ys[b + 1];
        std::vector<std::pair<double, double>> spans;
        for (const RectF& h : holes)
            if (h.y <= y0 && h.Bottom() >= y1) spans.emplace_back(std::max(area.x, h.x), std::min(area.Right(), h.Right()));
        // Spans are sorted by left edge, and x moves to the furthest right edge, so overlapping
        // holes merge: on area 0..100, holes 20..40 and 30..60 leave fills of 0..20 and 60..100.
        std::sort(spans.begin(), spans.end());
        double x = area.x;
        for (const auto& [a, e] : spans) {
            if (a > x) c.FillRect({x, y0, a - x, y1 - y0}, color);
            x = std::max(x, e);
        }
        if (x < area.Right()) c.FillRect({x, y0, area.Right() - x, y1 - y0}, color);
    }
}

// The comparisons are strict, so rectangles that only share an edge do not intersect.
bool Intersects(const RectF& a, const RectF& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

void PaintDecorations(ICanvas& c, const TQzDesk& desk, const TQzDesktopView& view, int screenWidth, int nr,
                      const TScreenPlace& s, const TQzDesktopEvents& events) {
    const TQzLayoutMode mode = desk.LayoutMode;
    const TQzRTFEnginePaintPages& p = desk.Pages[static_cast<size_t>(nr)];
    // Label size is 8 points at the view's resolution, but at least 6 px: 10.67 px at 96 dpi.
    const double labelPx = std::max(6.0, 8.0 * view.ScreenDpi / 72);
    auto gapText = [&](int pageNr, std::u16string fallback) {
        // When the event is set, its text replaces the default.
        return events.OnGetPageGapText ? events.OnGetPageGapText(pageNr) : fallback;
    };
    auto numberText = [](int v) {
        const std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    };
    // In page modes the black frame lies one pixel outside the page. A 3 px shadow to the right
    // and below is drawn only for pages taller than 5 px.
    if (QzIsPageMode(mode)) {
        const CanvasPen frame{CanvasColor::Rgb(0, 0, 0), 1, TPenStyle::psSolid};
        c.FrameRect({s.x - 1, s.y - 1, s.w + 2, s.h + 2}, frame);
        if (s.h > 5) {
            const CanvasColor shadow = mode == qzThumbNailView ? CanvasColor::Rgb(80, 80, 80) : CanvasColor::Rgb(96, 96, 96);
            c.FillRect({s.x + s.w + 1, s.y + 3, 3, s.h + 1}, shadow);
            c.FillRect({s.x + 3, s.y + s.h + 1, s.w - 2, 3}, shadow);
        }
        if (nr == view.SelectedPage)
            c.FrameRect({s.x - 2, s.y - 2, s.w + 4, s.h + 4}, {CanvasColor::Rgb(0, 0, 255), 2, TPenStyle::psSolid});
        // The hover frame is drawn only in the thumbnail and dual page views.
        if (nr == view.HoverPage && (mode == qzThumbNailView || mode == qzDualPageView))
            c.FrameRect({s.x - 3, s.y - 3, s.w + 6, s.h + 6}, {CanvasColor::Rgb(0x33, 0x99, 0xFF), 2, TPenStyle::psSolid});
        if ((view.ViewOptions & qzPageNumbersInGap) || (mode == qzThumbNailView && (view.ViewOptions & qzAutoThumbnailMode))) {
            cmd::Label l;
            l.font.family = u"Tahoma";
            l.font.pixelSize = labelPx;
            // The number is centred below the page, inside the 22 px gap that the arrangement
            // reserves for it.
            l.anchor = {s.x + s.w / 2, s.y + s.h + 4 + labelPx};
            l.align = cmd::TLabelAlign::laCenter;
            l.text = gapText(p.RTFPageNr, numberText(p.RTFPageNr));
            c.Execute(std::move(l));
        }
    } else if (QzIsPageGapMode(mode) && nr > 0) {
        const TScreenPlace prev = Place(desk, view, screenWidth, desk.Pages[static_cast<size_t>(nr - 1)]);
        const double lineY = std::floor((prev.y + prev.h + s.y) / 2);
        c.Line({0, lineY}, {static_cast<double>(screenWidth), lineY}, {CanvasColor::Rgb(0x80, 0x80, 0x80), 1, TPenStyle::psSolid});
        cmd::Label l;
        l.font.family = u"Tahoma";
        l.font.pixelSize = labelPx;
        l.font.bold = true;
        l.anchor = {static_cast<double>(screenWidth - 7), lineY - 2};
        l.align = cmd::TLabelAlign::laRight;
        l.text = gapText(p.RTFPageNr, u"--- " + numberText(p.RTFPageNr));
        c.Execute(std::move(l));
    } else if (mode == qzlayShowManualPageBreaks && p.StartedWithFF && nr > 0) {
        c.Line({0, s.y}, {static_cast<double>(screenWidth), s.y}, {CanvasColor::Rgb(0x80, 0x80, 0x80), 1, TPenStyle::psDash});
    }
}

}  // namespace

RectF QzPaintPageScreenRect(const TQzDesk& desk, const TQzDesktopView& view, int screenWidth, int nr) {
    // A page number out of range returns an empty rectangle.
    if (nr < 0 || nr >= static_cast<int>(desk.Pages.size())) return {};
    const TScreenPlace s = Place(desk, view, screenWidth, desk.Pages[static_cast<size_t>(nr)]);
    return {s.pageX, s.pageY, s.pageW, s.pageH};
}

namespace {

// Paints the desk area (canvas pixels; the canvas origin is the scroll position).
void PaintArea(ICanvas& c, const RectF& area, bool buffered, int screenWidth, TQzPaintDesktopModes modes,
               const TQzDesk& desk, const TQzDesktopView& view, const TQzPaintPageFunc& paintPage,
               const TQzDesktopEvents& events) {
    const CanvasSaver saver(c);
    c.Clip(area);
    const TQzLayoutMode mode = desk.LayoutMode;
    const CanvasColor paper = CanvasColor::FromBgr(view.PaperColor);
    const bool clearBackground = !(modes & qzDontClearBackground);
    // In page modes: the background event may take over whole fills, but it is never asked for
    // fills around holes. The qzDontFillDesktop option skips filling, and a gradient is used only
    // for whole fills. Fills around holes use the plain desk colour, and other modes use the paper
    // colour.
    auto fillDesk = [&](const RectF& r, const std::vector<RectF>* holes) {
        if (QzIsPageMode(mode)) {
            if (events.OnPaintDesktopBackground && !holes && events.OnPaintDesktopBackground(c, r)) return;
            if (view.ViewOptions & qzDontFillDesktop) return;
            if (view.UseDeskColor2 && !holes) {
                c.FillGradient(r, view.DeskColor, view.DeskColor2, view.DeskGradient);
                return;
            }
            if (holes) FillAround(c, r, *holes, view.DeskColor);
            else c.FillRect(r, view.DeskColor);
        } else {
            if (holes) FillAround(c, r, *holes, paper);
            else c.FillRect(r, paper);
        }
    };
    // Into a buffer the background goes first; straight onto the screen it is filled around the
    // pages afterwards, so that nothing flickers.
    if (buffered && clearBackground) fillDesk(area, nullptr);

    const TQzPaintModes pageModes = QzPaintDesktopPrepareExView(modes, mode, view.ViewOptions);
    // Device resolution at this zoom, at least 1: 96 dpi at 150 % gives 144.
    const int destRes = static_cast<int>(std::max<std::int64_t>(1, static_cast<std::int64_t>(view.ScreenDpi) * desk.Zooming / 100));
    std::vector<RectF> holes;
    std::vector<std::pair<int, TScreenPlace>> decorated;
    for (int nr = 0; nr < static_cast<int>(desk.Pages.size()); ++nr) {
        const TQzRTFEnginePaintPages& p = desk.Pages[static_cast<size_t>(nr)];
        const TScreenPlace s = Place(desk, view, screenWidth, p);
        const RectF shown{s.x, s.y, s.w, s.h};
        // Decorations reach a few pixels around the page (frame, shadow, gap line and number).
        const RectF reach{s.x - 4, s.y - 30, s.w + 8, s.h + 60};
        // Pages whose reach misses the area are skipped entirely: they are not painted, do not
        // become holes and get no decorations.
        if (!Intersects(reach, area)) continue;
        holes.push_back(shown);
        // In page-gap modes the paper colour extends across the area beside the page. That whole
        // band becomes a hole, so the desk fill leaves it alone.
        if (QzIsPageGapMode(mode)) {
            if (s.x > area.x) c.FillRect({area.x, s.y, s.x - area.x, s.h}, paper);
            if (s.x + s.w < area.Right()) c.FillRect({s.x + s.w, s.y, area.Right() - s.x - s.w, s.h}, paper);
            holes.push_back({area.x, s.y, area.w, s.h});
        }
        // A page near the area but outside it is not painted, yet it still gets its decorations.
        if (Intersects(shown, area)) {
            // Clip band in page pixels: the visible part, extended by half an inch above.
            const double visTop = std::max(area.y, s.y), visBottom = std::min(area.Bottom(), s.y + s.h);
            // Half an inch is destRes / 2 page pixels. For example, destRes 96, visTop 300 and
            // pageY 100 give clipY 152, and clipH is visBottom - 100 - 152.
            const double clipY = std::max(0.0, visTop - s.pageY - destRes / 2.0);
            const double clipH = visBottom - s.pageY - clipY;
            const CanvasSaver pageSaver(c);
            // Clipping to the shown part keeps hidden margins from being painted.
            c.Clip(shown);
            paintPage(nr, p, s.pageX, s.pageY, s.pageW, s.pageH, c, pageModes, destRes, clipY, clipH);
        }
        decorated.emplace_back(nr, s);
    }
    // When painting straight onto the screen, the background is filled only around the painted
    // pages, so they are never overdrawn.
    if (!buffered && clearBackground) fillDesk(area, &holes);
    // Decorations come last so that frames, shadows and labels lie on top of the background.
    for (const auto& [nr, s] : decorated) PaintDecorations(c, desk, view, screenWidth, nr, s, events);
}

}  // namespace

void QzPaintDesktop(ICanvas& dest, int screenWidth, int screenHeight, TQzPaintDesktopModes modes, const RectF* clip,
                    const TQzDesk& desk, const TQzDesktopView& viewIn, TQzPaintBuffer* buffer, const void* owner,
                    const TQzPaintPageFunc& paintPage, const TQzDesktopEvents& events) {
    // Nothing is painted for an empty window, a zoom below 1 or a missing resolution.
    if (screenWidth <= 0 || screenHeight <= 0 || desk.Zooming < 1 || viewIn.ScreenDpi <= 0) return;
    TQzDesktopView view = viewIn;
    // Negative scroll offsets are treated as 0.
    view.LeftOffset = std::max(0, view.LeftOffset);
    view.TopOffset = std::max(0, view.TopOffset);
    const bool useBuffer = buffer && !(modes & qzDontUseDoubleBuffer);
    if (!useBuffer) {
        RectF area{0, 0, static_cast<double>(screenWidth), static_cast<double>(screenHeight)};
        // The clip is intersected with the window, and an empty intersection paints nothing. The
        // buffered path below ignores the clip and copies the whole window.
        if (clip) {
            const double x0 = std::max(area.x, clip->x), y0 = std::max(area.y, clip->y);
            const double x1 = std::min(area.Right(), clip->Right()), y1 = std::min(area.Bottom(), clip->Bottom());
            if (x1 <= x0 || y1 <= y0) return;
            area = {x0, y0, x1 - x0, y1 - y0};
        }
        PaintArea(dest, area, false, screenWidth, modes, desk, view, paintPage, events);
        return;
    }
    // A buffer last filled by another owner is invalidated before any reuse.
    if (buffer->Owner != owner) buffer->Invalidate();
    // The buffer is reused only when it is valid, was drawn at the same zoom, and the scrolled
    // window lies inside the held area. For example, with Left 0 and Width 1032 on a 1000 px
    // screen, scrolling right by up to 32 px reuses it.
    const bool holdsArea = buffer->Valid && buffer->List && buffer->Zooming == desk.Zooming &&
                           view.LeftOffset >= buffer->Left && view.TopOffset >= buffer->Top &&
                           view.LeftOffset + screenWidth <= buffer->Left + buffer->Width &&
                           view.TopOffset + screenHeight <= buffer->Top + buffer->Height;
    if (!holdsArea || (modes & qzClearDoubleBuffer)) {
        // The buffer holds the window plus 32 pixels to the right and below, drawn for the
        // current scroll position: scrolling by less than that is a single copy.
        const int areaW = screenWidth + 32, areaH = screenHeight + 32;
        RecordingCanvas recorder;
        PaintArea(recorder, {0, 0, static_cast<double>(areaW), static_cast<double>(areaH)}, true, screenWidth, modes, desk,
                  view, paintPage, events);
        // The event can add to the recording before it is stored.
        if (events.AfterPrepareDoubleBuffer) events.AfterPrepareDoubleBuffer(recorder);
        buffer->Owner = owner;
        buffer->Valid = true;
        buffer->Left = view.LeftOffset;
        buffer->Top = view.TopOffset;
        buffer->Width = areaW;
        buffer->Height = areaH;
        buffer->Zooming = desk.Zooming;
        // The buffer's area starts at the current scroll position, so the next copy offset is 0
        // until the view scrolls.
        buffer->List = std::make_shared<const DisplayList>(recorder.Take());
    }
    // Copies the window-sized part at the scroll difference onto the destination origin.
    dest.Execute(cmd::Blit{buffer->List,
                           {static_cast<double>(view.LeftOffset - buffer->Left), static_cast<double>(view.TopOffset - buffer->Top),
                            static_cast<double>(screenWidth), static_cast<double>(screenHeight)},
                           {0, 0}});
}

}  // namespace lumvex
