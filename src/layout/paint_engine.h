// TQzRTFEnginePaint: the paint engine of one view: desktop and page painting over the editing engine.
#pragma once

#include "layout/engine_edit.h"
#include "layout/paint_desktop.h"
#include "layout/paint_page.h"

namespace lumvex {

class TQzDocumentLayout;

class TQzRTFEnginePaint : public TQzRTFEngineEdit {
public:
    // Paints a layout the caller owns (it must outlive the engine).
    explicit TQzRTFEnginePaint(TQzDocumentLayout& layout);
    // Formats and paints doc in a layout of its own (measurer nullptr: the document's).
    explicit TQzRTFEnginePaint(TQzRTFDataCollection& doc, IMeasurer* measurer = nullptr,
                               TQzLayoutOptions options = QzDefaultLayoutOptions);

    TQzDesktopEvents Events;
    TQzPagePainter Painter;          // view options, selection, line events
    bool OwnBuffer = false;          // a private double buffer instead of the shared one
    bool ShowCursorSelection = true; // the painter shows the cursor's selection

    // The view options of painter and desk together.
    void SetViewOptions(TQzViewOptions options) override;
    // Paints the visible part of the desk (nothing while locked); the double buffer is
    // dropped when the text changed.
    void PaintDesktop(ICanvas& dest, int screenWidth, int screenHeight, TQzPaintDesktopModes modes,
                      const RectF* clipRect = nullptr);
    // The text changed: the next paint paints again.
    void InvalidateBuffer() override;

private:
    void SyncSelection();

    TQzPaintBuffer FOwnBuffer;
    bool FSelectionFromCursor = false;  // Painter.Selection was set from the cursor
};

}  // namespace lumvex
