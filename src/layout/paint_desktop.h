// The desktop: paint pages arranged for each layout mode and zoom, the shared double buffer, and PaintDesktop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/canvas.h"
#include "base/display_list.h"
#include "layout/paint_types.h"

namespace lumvex {

// One page on the desktop. Places and sizes are screen pixels at 100 % zoom.
struct TQzRTFEnginePaintPages {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // place of the shown part on the desk
    int RTFXOff = 0, RTFYOff = 0;  // where the page's top left corner lies relative to Left, Top
                                   // (negative when margins are not shown)
    int RTFPageNr = 0;             // 1-based formatted page; 0 for a page without one
    TQzRTFEnginePaintPagesModes Modes = 0;
    std::uint32_t Color = 0xFFFFFF;  // paper colour, 0x00BBGGRR
    int Width = 0, Height = 0;       // whole page size
    int WidthTw = 0, HeightTw = 0;   // page size, twips
    int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int RTFTextHeight = 0;           // height of the text on the page
    int LastPrintedYPos = 0;         // bottom of the text from the page top
    bool StartedWithFF = false;      // the page starts at a hard page break
};

// What the arrangement needs of one formatted page, in twips.
struct TQzPageExtent {
    int WidthTw = 12240, HeightTw = 15840;
    int MarginLeftTw = 1440, MarginTopTw = 1440, MarginRightTw = 1440, MarginBottomTw = 1440;
    int TextBottomTw = 0;  // bottom of the text from the page top; 0 when unknown or empty
    bool StartedWithFF = false;
    std::uint32_t Color = 0xFFFFFF;
};

// The engine's desk settings (twips converted with the screen resolution).
struct TQzDeskSettings {
    TQzLayoutMode LayoutMode = qzlayLayout;
    TQzAutoZoom AutoZoom = qzAutoZoomOff;
    int Zooming = 100;        // percent, used unless an automatic zoom computes one
    int PageColumns = 1;      // page columns in the page modes
    int XOffsetTw = 288, YOffsetTw = 288;      // desk margins
    int XBetweenTw = 288, YBetweenTw = 288;    // space between pages in the page modes
    int YPageGapBetweenTw = 180;               // gap in the page-gap modes
    int NormalTopOffsetTw = 60;                // top offset of the normal modes
    int ThumbWidth = 120;                      // page width in the thumbnail view, pixels
    int ScreenDpi = 96;
    int WindowWidth = 0, WindowHeight = 0;
    TQzViewOptions ViewOptions = 0;
};

// The arrangement: paint pages, desk size and the zoom and column count it was made for.
struct TQzDesk {
    std::vector<TQzRTFEnginePaintPages> Pages;
    int DeskWidth = 0, DeskHeight = 0;  // at 100 % zoom
    int Zooming = 100;
    int Columns = 1;
    TQzLayoutMode LayoutMode = qzlayLayout;
};

// Places the pages for the layout mode (ReorderPaintPages). Pages in rows of Columns columns,
// each column as wide as the widest page and each page centred in it; rows as tall as their
// tallest page. Normal modes stack the text areas without gaps; the page-gap modes stack
// pages with the gap between them; page modes put them on the desk with the desk margins.
TQzDesk QzArrangePaintPages(const std::vector<TQzPageExtent>& pages, const TQzDeskSettings& settings);

// The off-screen buffer the desktop is painted into: a recorded display list of an area of the
// desk (screen pixels at the zoom it was drawn for). All editors share one; the one that used
// it last owns it, and any other editor invalidates it.
struct TQzPaintBuffer {
    const void* Owner = nullptr;
    bool Valid = false;
    int Left = 0, Top = 0, Width = 0, Height = 0;  // area held, scrolled desk pixels
    int Zooming = 0;
    std::shared_ptr<const DisplayList> List;
    void Invalidate() { Valid = false; }
};
TQzPaintBuffer& QzSharedPaintBuffer();

// What PaintDesktop shows besides the arrangement.
struct TQzDesktopView {
    int LeftOffset = 0, TopOffset = 0;  // scroll position, screen pixels at the current zoom
    CanvasColor DeskColor = CanvasColor::Rgb(0xA0, 0xA0, 0xA0);
    bool UseDeskColor2 = false;          // fill the desk with a gradient to DeskColor2
    CanvasColor DeskColor2 = CanvasColor::Rgb(0xE0, 0xE0, 0xE0);
    cmd::TGradientDirection DeskGradient = cmd::TGradientDirection::gdVertical;
    std::uint32_t PaperColor = 0xFFFFFF;  // 0x00BBGGRR
    int SelectedPage = -1;                // paint page with the blue frame
    int HoverPage = -1;                   // paint page under the mouse
    TQzViewOptions ViewOptions = 0;
    int ScreenDpi = 96;
};

// Paints one page: x, y, pw, ph is the page's rectangle on the canvas (whole page, screen
// pixels), destRes the device resolution at this zoom, clipY and clipH the band of the page to
// paint (page pixels at destRes from the page top; -1 for all).
using TQzPaintPageFunc = std::function<void(int paintPageNr, const TQzRTFEnginePaintPages& page, double x, double y,
                                            double pw, double ph, ICanvas& canvas, TQzPaintModes modes, int destRes,
                                            double clipY, double clipH)>;

struct TQzDesktopEvents {
    std::function<bool(ICanvas& canvas, const RectF& area)> OnPaintDesktopBackground;  // true: painted
    std::function<void(ICanvas& canvas)> AfterPrepareDoubleBuffer;
    std::function<std::u16string(int pageNr)> OnGetPageGapText;
};

// Page paint flags for a desktop paint (PaintDesktopPrepareExView).
TQzPaintModes QzPaintDesktopPrepareExView(TQzPaintDesktopModes modes, TQzLayoutMode layout, TQzViewOptions view);

// Paints the visible part of the desk (screenWidth x screenHeight, optionally only clip).
// owner identifies the editor for the shared buffer (buffer nullptr: no double buffer).
// Nothing is painted for an empty window, a zoom below 1 or a screen resolution of 0.
void QzPaintDesktop(ICanvas& dest, int screenWidth, int screenHeight, TQzPaintDesktopModes modes, const RectF* clip,
                    const TQzDesk& desk, const TQzDesktopView& view, TQzPaintBuffer* buffer, const void* owner,
                    const TQzPaintPageFunc& paintPage, const TQzDesktopEvents& events = {});

// The screen rectangle of paint page nr at the desk's zoom and the view's scroll position
// (whole page, margins included), for hit tests and caret placement.
RectF QzPaintPageScreenRect(const TQzDesk& desk, const TQzDesktopView& view, int screenWidth, int nr);

}  // namespace lumvex
