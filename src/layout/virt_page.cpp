// TQzVirtPage: page set-up, placed lines and their queries.
#include "layout/virt_page.h"

#include <algorithm>
#include <climits>

namespace lumvex {
namespace {

// Converts twips to pixels at ppi pixels per inch (1440 twips to the inch). The product is rounded
// half away from zero in 64 bits and then clamped to int. For example 11906 twips at 96 ppi give
// (1142976 + 720) / 1440 = 794, and -10 twips at 96 ppi give -1.
int Px(int tw, int ppi) {
    const std::int64_t p = static_cast<std::int64_t>(tw) * ppi;
    const std::int64_t v = p >= 0 ? (p + 720) / 1440 : -((-p + 720) / 1440);
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

void TQzVirtPage::Init(int logPageNr, int xPixelsPerInch, int yPixelsPerInch, int widthTW, int heightTW,
                       int marginleft, int margintop, int marginright, int marginbottom, int colCount, int offx) {
    FRTFPageNr = logPageNr;
    FStartColumns = std::max(1, colCount);
    FStartColumnGap = offx;
    // Resolutions below 1 become 1, so every Px call below uses a positive factor.
    FXPixelsPerInch = std::max(1, xPixelsPerInch);
    FYPixelsPerInch = std::max(1, yPixelsPerInch);
    FPageWidth = widthTW;
    FPageHeight = heightTW;
    FPageMarginLeft = marginleft;
    FPageMarginTop = margintop;
    FPageMarginRight = marginright;
    FPageMarginBottom = marginbottom;
    FWidth = Px(widthTW, FXPixelsPerInch);
    FHeight = Px(heightTW, FYPixelsPerInch);
    FMarginLeft = Px(marginleft, FXPixelsPerInch);
    FMarginRight = Px(marginright, FXPixelsPerInch);
    FMarginTop = Px(margintop, FYPixelsPerInch);
    FMarginBottom = Px(marginbottom, FYPixelsPerInch);
    // Lines and free rectangles start empty again, while the frame list fRTFDataRefLinks and the
    // page numbering fields keep their values.
    fLineRes.clear();
    FFreePageRects.clear();
    // The text area is the page minus both margins, and it stays at least 1 pixel each way even
    // when the margins exceed the page.
    const int textW = std::max(1, FWidth - FMarginLeft - FMarginRight);
    const int textH = std::max(1, FHeight - FMarginTop - FMarginBottom);
    Fmaxy_on_page_possible = textH;
    Fmaxy_on_page = textH;
    if (colCount < 2) {
        TQzVirtPagePrintRect r;
        r.x = FMarginLeft;
        r.Y = FMarginTop;
        r.w = textW;
        r.maxh = r.maxhmax = textH;
        FFreePageRects.push_back(r);
        return;
    }
    // The gap in pixels is never negative and sits between neighbouring columns. The remaining
    // text width is split evenly, at least 1 pixel per column. For example textW 600, three
    // columns and a 20 pixel gap give columns 186 wide, starting at the left margin plus 0, 206
    // and 412.
    const int gap = std::max(0, Px(offx, FXPixelsPerInch));
    const std::int64_t colW = std::max<std::int64_t>(1, (static_cast<std::int64_t>(textW) - static_cast<std::int64_t>(colCount - 1) * gap) / colCount);
    for (int c = 0; c < colCount; ++c) {
        TQzVirtPagePrintRect r;
        r.x = static_cast<int>(std::min<std::int64_t>(INT_MAX, FMarginLeft + (colW + gap) * c));
        r.Y = FMarginTop;
        r.w = static_cast<int>(colW);
        r.maxh = r.maxhmax = textH;
        r.IsColumn = c + 1;
        FFreePageRects.push_back(r);
    }
}

// The line keeps rectnr even when it names no rectangle. Only a valid rectnr raises that
// rectangle's LineCount, which TruncateLines lowers again.
int TQzVirtPage::AddLine(const TQzVirtPageImageLineRef& lineData, int rectnr) {
    fLineRes.push_back(lineData);
    fLineRes.back().rectset_nr = rectnr;
    if (rectnr >= 0 && rectnr < FreeRectCount()) ++FFreePageRects[static_cast<size_t>(rectnr)].LineCount;
    return LineCount() - 1;
}

// Pops lines from the end and lowers the rectangle counts that AddLine raised. A negative nr
// empties the page.
void TQzVirtPage::TruncateLines(int nr) {
    while (LineCount() > std::max(nr, 0)) {
        const int r = fLineRes.back().rectset_nr;
        if (r >= 0 && r < FreeRectCount()) --FFreePageRects[static_cast<size_t>(r)].LineCount;
        fLineRes.pop_back();
    }
}

// A linear scan, so the first matching line wins.
int TQzVirtPage::LineNrFromParLin(const TParagraph* par, int lin) const {
    for (int i = 0; i < LineCount(); ++i)
        if (fLineRes[static_cast<size_t>(i)].Par == par && fLineRes[static_cast<size_t>(i)].LineNr == lin) return i;
    return -1;
}

int TQzVirtPage::FindPar(const TParagraph* par) const {
    for (int i = 0; i < LineCount(); ++i)
        if (fLineRes[static_cast<size_t>(i)].Par == par) return i;
    return -1;
}

// With no lines the height is 0.
int TQzVirtPage::TextHeight() {
    int bottom = 0;
    for (const auto& ln : fLineRes) bottom = std::max(bottom, ln.Y + ln.h);
    FLastPrintedYPos = bottom;
    return bottom;
}

// A line that starts below maxy keeps its entry with height 0, since lines are never removed here.
bool TQzVirtPage::ReduceMaxY(int maxy) {
    bool changed = false;
    for (auto& ln : fLineRes) {
        if (ln.Y + ln.h <= maxy) continue;
        ln.h = std::max(0, maxy - ln.Y);
        changed = true;
    }
    return changed;
}

}  // namespace lumvex
