// The paint engine of one view.
#include "layout/paint_engine.h"

#include "document/cursor.h"
#include "layout/document_layout.h"

namespace lumvex {

// The painter works on the same layout as the edit engine.
TQzRTFEnginePaint::TQzRTFEnginePaint(TQzDocumentLayout& layout) : TQzRTFEngineEdit(layout), Painter(layout) {}

TQzRTFEnginePaint::TQzRTFEnginePaint(TQzRTFDataCollection& doc, IMeasurer* measurer, TQzLayoutOptions options)
    : TQzRTFEngineEdit(doc, measurer, options), Painter(Layout()) {}

// The painter gets the options first, so both agree when the base class acts on the change.
void TQzRTFEnginePaint::SetViewOptions(TQzViewOptions options) {
    Painter.ViewOptions = options;
    TQzRTFEngineEdit::SetViewOptions(options);
}

// The shared buffer is invalidated only when this engine last filled it; another editor's buffer
// is left alone.
void TQzRTFEnginePaint::InvalidateBuffer() {
    FOwnBuffer.Invalidate();
    TQzPaintBuffer& shared = QzSharedPaintBuffer();
    if (shared.Owner == this) shared.Invalidate();
}

// Copies the cursor selection into the painter as a start and end. It clears only a selection it
// set itself, so one set some other way survives.
void TQzRTFEnginePaint::SyncSelection() {
    if (!ShowCursorSelection) return;
    TQzRTFDataCursor& c = Cursor();
    if (c.IsSelected(true) && c.RTFData()) {
        int pos = 0, len = 0;
        c.GetSelPosLen(pos, len);
        Painter.Selection = {c.RTFData(), pos, pos + len};
        FSelectionFromCursor = true;
    } else if (FSelectionFromCursor) {
        Painter.Selection = {};
        FSelectionFromCursor = false;
    }
}

void TQzRTFEnginePaint::PaintDesktop(ICanvas& dest, int screenWidth, int screenHeight, TQzPaintDesktopModes modes,
                                     const RectF* clipRect) {
    if (Locked()) return;
    SyncSelection();
    // The thumbnail view always uses its own buffer rather than the shared one.
    const bool own = OwnBuffer || DeskSettings.LayoutMode == qzThumbNailView;
    TQzPaintBuffer* buffer = own ? &FOwnBuffer : &QzSharedPaintBuffer();
    const TQzVirtPageList& pages = Layout().Pages();
    auto paintPage = [&](int, const TQzRTFEnginePaintPages& p, double x, double y, double pw, double ph, ICanvas& c,
                         TQzPaintModes mode, int res, double clipY, double clipH) {
        // RTFPageNr is 1-based. Page 0, or a number past the layout's pages, gives a null page and
        // index -1.
        const TQzVirtPage* page =
            p.RTFPageNr >= 1 && p.RTFPageNr <= static_cast<int>(pages.size()) ? pages[static_cast<size_t>(p.RTFPageNr - 1)].get() : nullptr;
        Painter.PaintRTFPage(p.RTFPageNr - 1, x, y, pw, ph, c, mode, res, res, clipY, clipH, p.Modes, page, p.Color);
    };
    QzPaintDesktop(dest, screenWidth, screenHeight, modes, clipRect, PaintPages(), View, buffer, this, paintPage, Events);
}

}  // namespace lumvex
