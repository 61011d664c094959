// TQzVirtPage: one formatted page of a text block (size, margins, free rectangles, placed lines, frames).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/layout_types.h"

namespace lumvex {

class TQzRTFDataBlock;
class TQzTextObj;

// A free rectangle of a page, in layout pixels relative to the page's top left corner.
struct TQzVirtPagePrintRect {
    int x = 0, Y = 0, w = 0;
    int h = 0;          // height used by placed lines
    int maxh = 0;       // height available
    int maxhmax = 0;    // largest height ever available
    int LineCount = 0;  // lines placed in it
    int IsColumn = 0;   // 0, or the column number from 1
    int columnflags = 0;
    int Flags = 0;      // 1: the full-width rectangle below a column section
    int Options = 0;
};

// One placed line of a page (pixels relative to the page's top left corner).
struct TQzVirtPageImageLineRef {
    TParagraph* Par = nullptr;   // the paragraph (for a table row: the cell paragraph)
    void* LineUserData = nullptr;
    std::uint32_t lineflags = 0; // qzlf... bits of layout_types.h
    std::int32_t txoff = 0;      // x of the line's first character relative to x (TLine::PartXoff)
    std::int32_t x = 0;          // left edge of the free rectangle (or cell) the line lies in
    std::int32_t Y = 0;          // top of the line box, including space above
    std::int32_t w = 0;          // width of that rectangle (or cell)
    std::int32_t h = 0;          // height of the line box (TLine::Height, cut by ReduceMaxY)
    std::int32_t LineNr = 0;     // index of the line in Par's Lines
    std::int32_t table_col = 0;  // column of the cell, 0 outside tables
    std::int32_t extrah = 0;     // extra height below the line (cells stretched to the row height)
    std::int32_t tybase = 0;     // baseline from Y (TLine::BASE)
    std::int32_t NextLineNr = 0;
    std::int32_t column_set = 0;
    std::int32_t rectset_nr = 0; // the free rectangle the line lies in
};

// Frame flag: first frame of the bottom stack (the footnote separator is drawn above it).
inline constexpr std::uint16_t qzfrmFirstBottomFrame = 0x8000;

// A block shown on the page: header, footer, footnote (continuation), text box.
struct TQzVirtPageRTFDataFrame_Record {
    TQzRTFDataBlock* RTFData = nullptr;
    std::uint16_t Flags = 0;
    std::int32_t x = 0, w = 0, h = 0, Y = 0;
    std::int16_t zorder = 0;
    std::int16_t SelectedPage = 0;  // the page of the block's own page list shown in the frame
    TQzTextObj* txtobj = nullptr;   // the object that anchors it (the footnote reference)
};

// Modes of a page's formatting.
enum TQzReformatPropMode : std::uint32_t {
    qzfrmParentHasHeader = 1, qzfrmParentHasFooter = 2, qzfrmMustKeepRowTogether = 4, qzfrmIsKeepRowTogether = 8,
    qzfrmHasNewPage = 16, qzfrmHasDynamic = 32, qzfrmHasFooterRows = 64, qzfrmForceNewPageAtStart = 128,
};

class TQzVirtPage {
public:
    // Sets up an empty page: size and margins in twips converted at the resolution, one free
    // rectangle (or one per column, colCount >= 2, with the gap offx twips).
    void Init(int logPageNr, int xPixelsPerInch, int yPixelsPerInch, int widthTW, int heightTW, int marginleft,
              int margintop, int marginright, int marginbottom, int colCount = 1, int offx = 0);

    // Appends a placed line, counts it in its rectangle; answers its index.
    int AddLine(const TQzVirtPageImageLineRef& lineData, int rectnr);
    const TQzVirtPageImageLineRef& GetLine(int nr) const { return fLineRes[static_cast<size_t>(nr)]; }
    TQzVirtPageImageLineRef& Line(int nr) { return fLineRes[static_cast<size_t>(nr)]; }
    int LineCount() const { return static_cast<int>(fLineRes.size()); }
    // Removes lines from nr on (rolling the page back), keeping the rectangles' counts.
    void TruncateLines(int nr);
    // The line index of line lin of Par, -1 when not on the page.
    int LineNrFromParLin(const TParagraph* par, int lin) const;
    int FindPar(const TParagraph* par) const;  // first line of par, -1 when absent
    // Lowest line bottom (also stored in FLastPrintedYPos).
    int TextHeight();
    // Cuts every line reaching below maxy; answers whether a line changed.
    bool ReduceMaxY(int maxy);
    int FreeRectCount() const { return static_cast<int>(FFreePageRects.size()); }

    TQzRTFDataBlock* FOwner = nullptr;
    int defcolmode = 0;  // bit 0: no column balancing
    // Size and margins in twips.
    int FPageWidth = 0, FPageHeight = 0;
    int FPageMarginLeft = 0, FPageMarginRight = 0, FPageMarginTop = 0, FPageMarginBottom = 0;
    int FPagenrOffset = 0;
    // The same in layout pixels.
    int FWidth = 0, FHeight = 0;
    int FMarginLeft = 0, FMarginRight = 0, FMarginTop = 0, FMarginBottom = 0;
    int FXPixelsPerInch = 96, FYPixelsPerInch = 96;
    int FLastPrintedYPos = 0, FLastPrintedXPos = 0;
    int FMarginHeaderTop = 0;
    std::vector<TQzVirtPageRTFDataFrame_Record> fRTFDataRefLinks;  // header, footer, footnotes
    std::vector<TQzVirtPagePrintRect> FFreePageRects;
    std::vector<int> _BottomLines;  // indices into fRTFDataRefLinks of the footnote stack
    int _ReservedAreaAtBottom = 0;  // footnote area (and table footer rows)
    std::vector<TQzVirtPageImageLineRef> fLineRes;
    int FPageSectionID = 0;
    int FStartColumns = 1, FStartColumnGap = 720;  // column set the page started with (gap in twips)
    std::uint32_t FMode = 0;  // TQzReformatPropMode bits
    int FPagenrAsDefined = 1;     // page number as printed
    int FRTFPageNrInSection = 1;  // page number inside its section
    TParagraph* FStartPar = nullptr;
    TParagraph* FLastTextPar = nullptr;
    int FHeaderRowHeight = 0;
    int Fmaxy_on_page = 0, Fmaxy_on_page_possible = 0;
    bool FStartedWithFF = false;  // started by a hard page break
    int FRTFPageNr = 0;           // index in the block's page list
};

using TQzVirtPageList = std::vector<std::unique_ptr<TQzVirtPage>>;

}  // namespace lumvex
