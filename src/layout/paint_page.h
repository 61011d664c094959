// PaintRTFPage: one formatted page drawn on a canvas at any device resolution (screen, print, preview).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "base/canvas.h"
#include "layout/measure.h"
#include "layout/paint_types.h"
#include "layout/virt_page.h"

namespace lumvex {

class TQzDocumentLayout;
class TQzRTFDataBlock;

// A selected range of one block, as absolute positions (GetPosition) from Start to End.
struct TQzPaintSelection {
    TQzRTFDataBlock* Block = nullptr;
    int Start = 0, End = 0;
    bool Empty() const { return !Block || End <= Start; }
};

// Stages of the engine's own paragraph hook around each line.
enum TQzInternPaintParEventStage : std::uint8_t { qzBeforeLineText, qzBeforeLineBorders, qzAfterLineText, qzAfterLineBorders };

// The line being painted, for the line events (layout pixels of the page).
struct TQzPaintLineInfo {
    const TQzVirtPage* Page = nullptr;
    const TQzVirtPageImageLineRef* Line = nullptr;
    RectF Rect;
};

// Colours of the screen-only items.
struct TQzPaintColors {
    CanvasColor Highlight = CanvasColor::Rgb(0x33, 0x99, 0xFF);      // selection background
    CanvasColor HighlightText = CanvasColor::Rgb(0xFF, 0xFF, 0xFF);  // selected text
    CanvasColor Guide = CanvasColor::Rgb(0xA0, 0xA0, 0xC8);          // margin, column and header lines
    CanvasColor Mark = CanvasColor::Rgb(0x50, 0x50, 0x90);           // marks for invisible characters
    CanvasColor Gray = CanvasColor::Rgb(0x80, 0x80, 0x80);           // grey text (headers in page modes)
    CanvasColor ObjectFrame = CanvasColor::Rgb(0x90, 0x90, 0x90);    // frame of an object without painter
};

// Everything PaintRTFPage needs besides the page: the formatted document, view options,
// selection and events. One per engine; it caches the font faces of the runs it painted.
class TQzPagePainter {
public:
    explicit TQzPagePainter(TQzDocumentLayout& layout);

    TQzDocumentLayout& Layout() { return FLayout; }
    TQzViewOptions ViewOptions = 0;
    TQzPaintSelection Selection;
    TQzPaintColors Colors;
    std::u16string SymbolFont = u"Arial";   // font of the paragraph, cell and space marks
    std::u16string ArrowFont = u"DejaVu Sans";  // font of the soft line break mark
    std::function<void(ICanvas&, const TQzVirtPage&, const RectF& pageRect)> OnPaintWatermark;
    std::function<void(ICanvas&, const TQzPaintLineInfo&)> OnCustomLinePaintBefore, OnCustomLinePaintAfter;
    std::function<void(ICanvas&, const TQzPaintLineInfo&, TQzInternPaintParEventStage)> InternPaintParEvent;

    // Paints page (nullptr: only its background) into x, y, pw, ph of the canvas. destXRes and
    // destYRes are the device resolution; clipY and clipH the band to paint in device pixels
    // from the page top (-1: all). paperColor is 0x00BBGGRR.
    void PaintRTFPage(int paintPageNr, double x, double y, double pw, double ph, ICanvas& dest, TQzPaintModes mode,
                      int destXRes, int destYRes, double clipY, double clipH, TQzRTFEnginePaintPagesModes pageMode,
                      const TQzVirtPage* page, std::uint32_t paperColor = 0xFFFFFF);

private:
    const GlyphFont& FaceOf(const FontRequest& request);
    void PaintGuides(ICanvas& c, const TQzVirtPage& page);
    void PaintFrames(ICanvas& c, const TQzVirtPage& page, TQzPaintModes mode, bool behindText, double bandTop,
                     double bandBottom);
    void PaintLines(ICanvas& c, const TQzVirtPage& page, double ox, double oy, TQzPaintModes mode, bool gray,
                    TQzRTFDataBlock* block, double bandTop, double bandBottom);
    void PaintLine(ICanvas& c, const TQzVirtPage& page, const TQzVirtPageImageLineRef& ln, double ox, double oy,
                   TQzPaintModes mode, bool gray, TQzRTFDataBlock* block);
    void PaintNumber(ICanvas& c, TParagraph& par, const TQzVirtPageImageLineRef& ln, double ox, double baseline,
                     double textStart, const FontRequest& font, CanvasColor color);
    void PaintMark(ICanvas& c, const std::u16string& family, std::u16string_view symbol, const FontRequest& runFont,
                   double x, double baseline, bool rightToLeft);

    TQzDocumentLayout& FLayout;
    std::map<std::tuple<std::u16string, int, bool, bool, int>, GlyphFont> FFaces;  // by font request
};

}  // namespace lumvex
