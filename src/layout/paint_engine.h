// TQzRTFEnginePaint: the paint engine of one view: paint pages of the formatted body on the desk, desktop and page painting.
#pragma once

#include "layout/paint_desktop.h"
#include "layout/paint_page.h"

namespace lumvex {

class TQzDocumentLayout;

class TQzRTFEnginePaint {
public:
    explicit TQzRTFEnginePaint(TQzDocumentLayout& layout);

    TQzDeskSettings DeskSettings;    // layout mode, zoom, desk spacing, window size
    TQzDesktopView View;             // scroll position, colours, selected page
    TQzDesktopEvents Events;
    TQzPagePainter Painter;          // view options, selection, line events
    bool OwnBuffer = false;          // a private double buffer instead of the shared one

    // Places the formatted pages on the desk (after every reformat, zoom or window change).
    void ReorderPaintPages();
    const TQzDesk& PaintPages() const { return FDesk; }
    // The view options of painter and desk together.
    void SetViewOptions(TQzViewOptions options);
    // Paints the visible part of the desk; the double buffer is dropped when the text changed.
    void PaintDesktop(ICanvas& dest, int screenWidth, int screenHeight, TQzPaintDesktopModes modes,
                      const RectF* clipRect = nullptr);
    // The text changed: the next paint paints again.
    void InvalidateBuffer();

private:
    TQzDocumentLayout& FLayout;
    TQzDesk FDesk;
    TQzPaintBuffer FOwnBuffer;
};

}  // namespace lumvex
