// The paint engine of one view.
#include "layout/paint_engine.h"

#include "layout/document_layout.h"

namespace lumvex {

TQzRTFEnginePaint::TQzRTFEnginePaint(TQzDocumentLayout& layout) : Painter(layout), FLayout(layout) {}

void TQzRTFEnginePaint::SetViewOptions(TQzViewOptions options) {
    DeskSettings.ViewOptions = options;
    View.ViewOptions = options;
    Painter.ViewOptions = options;
    InvalidateBuffer();
}

void TQzRTFEnginePaint::ReorderPaintPages() {
    std::vector<TQzPageExtent> extents;
    extents.reserve(FLayout.Pages().size());
    for (const auto& p : FLayout.Pages()) {
        TQzPageExtent e;
        e.WidthTw = p->FPageWidth;
        e.HeightTw = p->FPageHeight;
        e.MarginLeftTw = p->FPageMarginLeft;
        e.MarginTopTw = p->FPageMarginTop;
        e.MarginRightTw = p->FPageMarginRight;
        e.MarginBottomTw = p->FPageMarginBottom;
        const int ly = p->FYPixelsPerInch > 0 ? p->FYPixelsPerInch : 96;
        e.TextBottomTw = static_cast<int>(static_cast<std::int64_t>(p->FLastPrintedYPos) * 1440 / ly);
        e.StartedWithFF = p->FStartedWithFF;
        e.Color = View.PaperColor;
        extents.push_back(e);
    }
    DeskSettings.ScreenDpi = View.ScreenDpi;
    FDesk = QzArrangePaintPages(extents, DeskSettings);
    InvalidateBuffer();
}

void TQzRTFEnginePaint::InvalidateBuffer() {
    FOwnBuffer.Invalidate();
    TQzPaintBuffer& shared = QzSharedPaintBuffer();
    if (shared.Owner == this) shared.Invalidate();
}

void TQzRTFEnginePaint::PaintDesktop(ICanvas& dest, int screenWidth, int screenHeight, TQzPaintDesktopModes modes,
                                     const RectF* clipRect) {
    const bool own = OwnBuffer || DeskSettings.LayoutMode == qzThumbNailView;
    TQzPaintBuffer* buffer = own ? &FOwnBuffer : &QzSharedPaintBuffer();
    const TQzVirtPageList& pages = FLayout.Pages();
    auto paintPage = [&](int, const TQzRTFEnginePaintPages& p, double x, double y, double pw, double ph, ICanvas& c,
                         TQzPaintModes mode, int res, double clipY, double clipH) {
        const TQzVirtPage* page =
            p.RTFPageNr >= 1 && p.RTFPageNr <= static_cast<int>(pages.size()) ? pages[static_cast<size_t>(p.RTFPageNr - 1)].get() : nullptr;
        Painter.PaintRTFPage(p.RTFPageNr - 1, x, y, pw, ph, c, mode, res, res, clipY, clipH, p.Modes, page, p.Color);
    };
    QzPaintDesktop(dest, screenWidth, screenHeight, modes, clipRect, FDesk, View, buffer, this, paintPage, Events);
}

}  // namespace lumvex
