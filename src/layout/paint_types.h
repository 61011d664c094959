// Enumerations and flag sets of the paint engine: layout modes, zoom, desktop and page paint flags, view options.
#pragma once

#include <cstdint>

namespace lumvex {

// How the engine shows its pages, in this order. The first three are the normal modes, the last
// five the page modes.
enum TQzLayoutMode : std::uint8_t {
    qzlayNormal,                // no pages: the text area of every page, one below the other
    qzWordWrapView,             // no pages: text wrapped at the window width
    qzlayShowManualPageBreaks,  // like normal, hard page breaks shown
    qzlayPageGap,               // text areas one below the other, a gap line between pages
    qzlayExtendedPageGap,       // whole pages one below the other, a gap line between pages
    qzlayShrunkenLayout,        // pages without their top and bottom margins, framed on the desk
    qzlayLayout,                // whole pages framed on the desk
    qzlayFullLayout,            // whole pages framed on the desk (pages in PageColumns columns)
    qzDualPageView,             // two pages side by side
    qzThumbNailView,            // as many small pages in a row as fit
};
inline constexpr int kQzLayoutModeCount = 10;

inline bool QzIsNormalMode(TQzLayoutMode m) { return m <= qzlayShowManualPageBreaks; }
inline bool QzIsPageGapMode(TQzLayoutMode m) { return m == qzlayPageGap || m == qzlayExtendedPageGap; }
inline bool QzIsPageMode(TQzLayoutMode m) { return m >= qzlayShrunkenLayout; }

enum TQzAutoZoom : std::uint8_t {
    qzAutoZoomOff,
    qzAutoZoomWidth,                  // the page row fits the window width
    qzAutoZoomFullPage,               // a whole page fits the window
    qzAutoZoomAdjustColumnCount,      // as many page columns as fit at the current zoom
    qzAutoZoomAsManyAsPossibleInRow,  // every page in one row, zoomed to fit the width
    qzAutoZoomHorizontalTiles,        // every page in one row at the current zoom
};

// How a paint page is shown (TQzRTFEnginePaintPagesModes), one bit each.
using TQzRTFEnginePaintPagesModes = std::uint32_t;
inline constexpr TQzRTFEnginePaintPagesModes qzSoftPageBreak = 1u << 0;          // page continues the previous one
inline constexpr TQzRTFEnginePaintPagesModes qzNoXMargins = 1u << 1;             // left and right margins not shown
inline constexpr TQzRTFEnginePaintPagesModes qzNoYMargins = 1u << 2;             // top and bottom margins not shown
inline constexpr TQzRTFEnginePaintPagesModes qzUseTextHeight = 1u << 3;          // page as tall as its text
inline constexpr TQzRTFEnginePaintPagesModes qzUseProvidedWidthHeight = 1u << 4; // size given by the caller
inline constexpr TQzRTFEnginePaintPagesModes qzDrawFunctionMode = 1u << 5;       // painted by Draw
inline constexpr TQzRTFEnginePaintPagesModes qzNoViewPortAPI = 1u << 6;          // scale every coordinate
inline constexpr TQzRTFEnginePaintPagesModes qzNoViewPortOrgAPI = 1u << 7;       // translate every coordinate
inline constexpr TQzRTFEnginePaintPagesModes qzUseWorldScaling = 1u << 8;        // scale by the canvas transform
inline constexpr TQzRTFEnginePaintPagesModes qzUpsideDownPrinting = 1u << 9;     // page turned by 180 degrees
inline constexpr TQzRTFEnginePaintPagesModes qzRTF2DestResConversion = 1u << 10; // layout to device resolution

// Desktop paint flags (TQzPaintDesktopModes).
using TQzPaintDesktopModes = std::uint32_t;
inline constexpr TQzPaintDesktopModes qzClearDoubleBuffer = 1u << 0;        // paint again even if buffered
inline constexpr TQzPaintDesktopModes qzDontUseDoubleBuffer = 1u << 1;      // paint straight onto the canvas
inline constexpr TQzPaintDesktopModes qzDontClearBackground = 1u << 2;      // leave the desk as it is
inline constexpr TQzPaintDesktopModes qzDontPaintPageBackground = 1u << 3;  // no paper colour
inline constexpr TQzPaintDesktopModes qzDontPaintImages = 1u << 4;          // images as nothing
inline constexpr TQzPaintDesktopModes qzDrawFocusOptional = 1u << 5;        // show focus-dependent marks

// Page paint flags (TQzPaintModes), bits 0 to 32.
using TQzPaintModes = std::uint64_t;
inline constexpr TQzPaintModes qzpPaintHGrid = 1ull << 0;                  // horizontal grid lines
inline constexpr TQzPaintModes qzpPaintVGrid = 1ull << 1;                  // vertical grid lines
inline constexpr TQzPaintModes qzpNoImages = 1ull << 2;                    // images not painted
inline constexpr TQzPaintModes qzpNoTextAtAll = 1ull << 3;                 // no text runs
inline constexpr TQzPaintModes qzpNoParShading = 1ull << 4;                // no paragraph backgrounds
inline constexpr TQzPaintModes qzpNoParLines = 1ull << 5;                  // no paragraph borders
inline constexpr TQzPaintModes qzpAllFontsAreBlack = 1ull << 6;            // every text colour is black
inline constexpr TQzPaintModes qzpUsePrintPageNumberFromEnviroment = 1ull << 7;  // page fields from the print job
inline constexpr TQzPaintModes qzpWhiteIsTransparent = 1ull << 8;          // white backgrounds not painted
inline constexpr TQzPaintModes qzpGrayHeaderFooter = 1ull << 9;            // headers and footers in grey
inline constexpr TQzPaintModes qzpGrayAll = 1ull << 10;                    // all text in grey
inline constexpr TQzPaintModes qzpNoHeaderFooter = 1ull << 11;             // headers and footers left out
inline constexpr TQzPaintModes qzpNoWatermarks = 1ull << 12;               // no watermark
inline constexpr TQzPaintModes qzpShowSelection = 1ull << 13;              // paint the selection
inline constexpr TQzPaintModes qzpShowGridlines = 1ull << 14;              // table grid lines (screen)
inline constexpr TQzPaintModes qzpShowTableRowIndicator = 1ull << 15;      // row markers (screen)
inline constexpr TQzPaintModes qzpShowHotStyles = 1ull << 16;              // hover styles of links
inline constexpr TQzPaintModes qzpTextAsBlocks = 1ull << 17;               // text as grey bars (thumbnails)
inline constexpr TQzPaintModes qzpShowMargins = 1ull << 18;                // guides: margins, columns, sections
inline constexpr TQzPaintModes qzpPrintPageFrame = 1ull << 19;             // frame around the page
inline constexpr TQzPaintModes qzpShowSpecialTextAreas = 1ull << 20;       // display styles of special text
inline constexpr TQzPaintModes qzpNoPageBackground = 1ull << 21;           // no paper colour
inline constexpr TQzPaintModes qzpNoPageScaling = 1ull << 22;              // layout pixels are device pixels
inline constexpr TQzPaintModes qzpShowFocusOptional = 1ull << 23;          // focus-dependent marks
inline constexpr TQzPaintModes qzpShowSymbolsOptional = 1ull << 24;        // marks for invisible characters
inline constexpr TQzPaintModes qzpOutputToPrinter = 1ull << 25;            // print-out (no screen-only items)
inline constexpr TQzPaintModes qzpInPaintDesktop = 1ull << 26;             // called by PaintDesktop
inline constexpr TQzPaintModes qzpInPaintForPdfExport = 1ull << 27;        // PDF export (print rules)
inline constexpr TQzPaintModes qzpInUseSaveDC = 1ull << 28;                // canvas state saved by the caller
inline constexpr TQzPaintModes qzpPaintAllParBackground = 1ull << 29;      // backgrounds of every paragraph
inline constexpr TQzPaintModes qzpPaintAllCellBackground = 1ull << 30;     // backgrounds of every cell
inline constexpr TQzPaintModes qzpMetafilesAsBitmaps = 1ull << 31;         // metafiles rendered to pixels
inline constexpr TQzPaintModes qzpNoSaveDC = 1ull << 32;                   // no save/restore around the page

// Whether the paint goes to paper (printer or PDF): no selection, guides or marks then.
inline bool QzPaintsForPrint(TQzPaintModes m) { return (m & (qzpOutputToPrinter | qzpInPaintForPdfExport)) != 0; }

// View options the painter reads (bits of the engine's view option set).
using TQzViewOptions = std::uint32_t;
inline constexpr TQzViewOptions qzShowNL = 1u << 0;                 // soft line breaks marked
inline constexpr TQzViewOptions qzShowCR = 1u << 1;                 // paragraph ends marked
inline constexpr TQzViewOptions qzShowCRButNotInCells = 1u << 2;    // paragraph ends outside cells marked
inline constexpr TQzViewOptions qzShowFF = 1u << 3;                 // hard page breaks marked
inline constexpr TQzViewOptions qzShowSPC = 1u << 4;                // spaces marked
inline constexpr TQzViewOptions qzShowHardSPC = 1u << 5;            // non-breaking spaces marked
inline constexpr TQzViewOptions qzShowTAB = 1u << 6;                // tabs marked
inline constexpr TQzViewOptions qzHideSelection = 1u << 7;          // the selection is never shown
inline constexpr TQzViewOptions qzDontExtendSelectionToRightMargin = 1u << 8;  // selection ends at the text
inline constexpr TQzViewOptions qzDrawPageMarginLines = 1u << 9;    // dotted margin lines
inline constexpr TQzViewOptions qzDrawHeaderFooterLines = 1u << 10; // header and footer boundaries
inline constexpr TQzViewOptions qzShowColumns = 1u << 11;           // column rectangles
inline constexpr TQzViewOptions qzShowColumnCenterLine = 1u << 12;  // line between columns
inline constexpr TQzViewOptions qzDontDrawSectionMarker = 1u << 13; // no section start markers
inline constexpr TQzViewOptions qzPageNumbersInGap = 1u << 14;      // page numbers in the gap between pages
inline constexpr TQzViewOptions qzDontGrayHeaderFooterInLayout = 1u << 15;  // headers in colour in page modes
inline constexpr TQzViewOptions qzDisable2PassPaint = 1u << 16;     // background and text in one pass
inline constexpr TQzViewOptions qzDisableMisspellMarkers = 1u << 17;
inline constexpr TQzViewOptions qzDontFillDesktop = 1u << 18;       // the desk is not filled
inline constexpr TQzViewOptions qzHidePageFrames = 1u << 19;        // no section page borders
inline constexpr TQzViewOptions qzShowGridlines = 1u << 20;         // table grid lines
inline constexpr TQzViewOptions qzAutoThumbnailMode = 1u << 21;     // page numbers under thumbnails
inline constexpr TQzViewOptions qzDualPageStartsRight = 1u << 22;   // the dual view starts with a right page

}  // namespace lumvex
