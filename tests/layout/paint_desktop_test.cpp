// Paint pages on the desk for every layout mode, and desktop painting with the shared buffer.
#include "layout/paint_desktop.h"

#include <string>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// Letter portrait, letter portrait after a hard page break, letter landscape (1-inch margins).
std::vector<TQzPageExtent> ThreePages() {
    // Every page keeps the default extent except TextBottomTw, and the copies below inherit it, so
    // all three pages have 2880 twips (192 px at 96 dpi) of text height.
    TQzPageExtent portrait;
    portrait.TextBottomTw = 1440 + 2880;  // two inches of text
    TQzPageExtent ff = portrait;
    ff.StartedWithFF = true;
    // 15840 x 12240 twips is 1056 x 816 px, so the landscape text area is 1056 - 192 = 864 px
    // wide, the widest of the three.
    TQzPageExtent landscape = portrait;
    landscape.WidthTw = 15840;
    landscape.HeightTw = 12240;
    return {portrait, ff, landscape};
}

// Turns a desk into one line for zoom, columns and desk size, then one line per page with its
// position, its size taken from the edges, the offset of the content into that rectangle and its
// modes, so a whole arrangement compares as one string.
std::string Describe(const TQzDesk& d) {
    std::string s = "zoom " + std::to_string(d.Zooming) + " cols " + std::to_string(d.Columns) + " desk " +
                    std::to_string(d.DeskWidth) + "x" + std::to_string(d.DeskHeight) + "\n";
    for (const TQzRTFEnginePaintPages& p : d.Pages)
        s += "  " + std::to_string(p.RTFPageNr) + ": " + std::to_string(p.Left) + "," + std::to_string(p.Top) + " " +
             std::to_string(p.Right - p.Left) + "x" + std::to_string(p.Bottom - p.Top) + " off " +
             std::to_string(p.RTFXOff) + "," + std::to_string(p.RTFYOff) + " modes " + std::to_string(p.Modes) + "\n";
    return s;
}

TEST(PaintDesktop, ArrangementOfEveryLayoutMode) {
    // 96 dpi: letter is 816 x 1056, margins 96, landscape 1056 x 816. Window 1000 x 700.
    struct Case {
        TQzLayoutMode mode;
        TQzAutoZoom zoom;
        const char* expected;
    };
    // In the gap modes each page is centred in a column as wide as the widest page, with 19-pixel
    // gaps: portrait left is 19 + (1056 - 816) / 2 = 139, and tops run 19, 19 + 864 + 19 = 902,
    // then 1785. The stacked text-area modes place pages 4 px in with no gap, at 4, 196 and 388.
    const Case cases[] = {
        {qzlayNormal, qzAutoZoomOff,  // text areas stacked, no gaps, soft breaks marked
         "zoom 100 cols 1 desk 872x584\n"
         "  1: 4,4 624x192 off -96,-96 modes 14\n"
         "  2: 4,196 624x192 off -96,-96 modes 14\n"
         "  3: 4,388 864x192 off -96,-96 modes 15\n"},
        {qzWordWrapView, qzAutoZoomOff,
         "zoom 100 cols 1 desk 872x584\n"
         "  1: 4,4 624x192 off -96,-96 modes 14\n"
         "  2: 4,196 624x192 off -96,-96 modes 14\n"
         "  3: 4,388 864x192 off -96,-96 modes 15\n"},
        {qzlayShowManualPageBreaks, qzAutoZoomWidth,  // fits the widest text area to the window
         "zoom 114 cols 1 desk 872x584\n"
         "  1: 4,4 624x192 off -96,-96 modes 14\n"
         "  2: 4,196 624x192 off -96,-96 modes 14\n"
         "  3: 4,388 864x192 off -96,-96 modes 15\n"},
        {qzlayPageGap, qzAutoZoomOff,  // text area height, 19-pixel gap at least
         "zoom 100 cols 1 desk 1094x2428\n"
         "  1: 139,19 816x864 off 0,-96 modes 4\n"
         "  2: 139,902 816x864 off 0,-96 modes 4\n"
         "  3: 19,1785 1056x624 off 0,-96 modes 4\n"},
        {qzlayExtendedPageGap, qzAutoZoomOff,
         "zoom 100 cols 1 desk 1094x3004\n"
         "  1: 139,19 816x1056 off 0,0 modes 0\n"
         "  2: 139,1094 816x1056 off 0,0 modes 0\n"
         "  3: 19,2169 1056x816 off 0,0 modes 0\n"},
        {qzlayShrunkenLayout, qzAutoZoomOff,
         "zoom 100 cols 1 desk 1094x2428\n"
         "  1: 139,19 816x864 off 0,-96 modes 4\n"
         "  2: 139,902 816x864 off 0,-96 modes 4\n"
         "  3: 19,1785 1056x624 off 0,-96 modes 4\n"},
        {qzlayLayout, qzAutoZoomFullPage,  // a whole page fits the window height
         "zoom 63 cols 1 desk 1094x3004\n"
         "  1: 139,19 816x1056 off 0,0 modes 0\n"
         "  2: 139,1094 816x1056 off 0,0 modes 0\n"
         "  3: 19,2169 1056x816 off 0,0 modes 0\n"},
        {qzlayFullLayout, qzAutoZoomAsManyAsPossibleInRow,  // all pages in one row, zoomed to fit
         "zoom 30 cols 3 desk 3244x1094\n"
         "  1: 139,19 816x1056 off 0,0 modes 0\n"
         "  2: 1214,19 816x1056 off 0,0 modes 0\n"
         "  3: 2169,19 1056x816 off 0,0 modes 0\n"},
        {qzDualPageView, qzAutoZoomOff,  // two in a row
         "zoom 100 cols 2 desk 2169x1929\n"
         "  1: 139,19 816x1056 off 0,0 modes 0\n"
         "  2: 1214,19 816x1056 off 0,0 modes 0\n"
         "  3: 19,1094 1056x816 off 0,0 modes 0\n"},
        {qzThumbNailView, qzAutoZoomOff,  // 120-pixel pages, as many as fit
         "zoom 11 cols 3 desk 3244x1094\n"
         "  1: 139,19 816x1056 off 0,0 modes 0\n"
         "  2: 1214,19 816x1056 off 0,0 modes 0\n"
         "  3: 2169,19 1056x816 off 0,0 modes 0\n"},
    };
    // The expected zooms agree with window extent over desk extent, truncated: 1000 / 872 gives
    // 114, 700 / 1094 gives 63 and 1000 / 3244 gives 30. The desk sizes stay at their 100 percent
    // values. Every mode gets the same 1000 x 700 window.
    for (const Case& c : cases) {
        TQzDeskSettings s;
        s.LayoutMode = c.mode;
        s.AutoZoom = c.zoom;
        s.WindowWidth = 1000;
        s.WindowHeight = 700;
        EXPECT_EQ(Describe(QzArrangePaintPages(ThreePages(), s)), c.expected) << "mode " << int(c.mode);
    }
}

// The dual case keeps the default window size, and the later zoom cases still carry
// qzDualPageStartsRight in ViewOptions. At 25 percent more columns would fit in 1400 px than there
// are pages, so the count stops at three.
TEST(PaintDesktop, DualViewCanStartRightAndColumnsAdjustToTheZoom) {
    TQzDeskSettings s;
    s.LayoutMode = qzDualPageView;
    s.ViewOptions = qzDualPageStartsRight;
    const TQzDesk dual = QzArrangePaintPages(ThreePages(), s);
    EXPECT_GT(dual.Pages[0].Left, dual.Pages[1].Left);    // first page alone on the right
    EXPECT_EQ(dual.Pages[1].Top, dual.Pages[2].Top);      // pages 2 and 3 share a row
    s.LayoutMode = qzlayLayout;
    s.AutoZoom = qzAutoZoomAdjustColumnCount;
    s.Zooming = 50;
    s.WindowWidth = 1400;
    s.WindowHeight = 700;
    EXPECT_EQ(QzArrangePaintPages(ThreePages(), s).Columns, 2);
    s.Zooming = 25;
    EXPECT_EQ(QzArrangePaintPages(ThreePages(), s).Columns, 3);  // never more than the pages
}

// A page painter that records where each page went.
TQzPaintPageFunc FakePainter(int* calls) {
    // Each call bumps the counter and fills the page rectangle white. It then labels the page with
    // the zero-based number plus one, and with res / 48, clipY / 100 and clipH / 100 as single
    // digits. At 96 dpi this reads res 2, and a band starting at 812 reads 8.
    return [calls](int nr, const TQzRTFEnginePaintPages&, double x, double y, double pw, double ph, ICanvas& c,
                   TQzPaintModes, int res, double clipY, double clipH) {
        ++*calls;
        c.FillRect({x, y, pw, ph}, CanvasColor::Rgb(255, 255, 255));
        cmd::Label l;
        l.text = u"page " + std::u16string(1, static_cast<char16_t>(u'1' + nr)) + u" res " +
                 std::u16string(1, static_cast<char16_t>(u'0' + res / 48)) + u" band " +
                 std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(clipY) / 100)) +
                 std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(clipH) / 100));
        c.Execute(std::move(l));
    };
}

// The window is wider than the 1094-pixel desk, so pages are centred at (1200 - 816) / 2 = 192.
// Scrolled by 800, page 1 starts at 19 - 800 = -781 and page 2 at 902 - 800 = 102. Each white fill
// starts 96 px higher because the top margin is hidden. The gap from 83 gets a grey line and the
// next page's number.
TEST(PaintDesktop, PageGapModeWritesTheGapTextAndFillsAroundPages) {
    TQzDeskSettings s;
    s.LayoutMode = qzlayPageGap;
    const TQzDesk desk = QzArrangePaintPages(ThreePages(), s);
    TQzDesktopView view;
    view.TopOffset = 800;  // the gap between pages 1 and 2 is visible
    int calls = 0;
    RecordingCanvas c;
    // No buffer and no owner are passed, so the two visible pages are painted directly; page 3
    // starts at 985, below the 300-pixel window.
    QzPaintDesktop(c, 1200, 300, 0, nullptr, desk, view, nullptr, nullptr, FakePainter(&calls));
    EXPECT_EQ(calls, 2);
    const std::string dump = DumpDisplayList(c.List());
    EXPECT_EQ(dump,
              "save\n"
              "clip 0 0 1200 300\n"
              "fill 0 -781 192 864 #ffffff\n"
              "fill 1008 -781 192 864 #ffffff\n"
              "save\n"
              "clip 192 -781 816 864\n"
              "fill 192 -877 816 1056 #ffffff\n"
              "label \"\" 11 left 0,0 #000000 \"page 1 res 2 band 81\"\n"
              "restore\n"
              "fill 0 102 192 864 #ffffff\n"
              "fill 1008 102 192 864 #ffffff\n"
              "save\n"
              "clip 192 102 816 864\n"
              "fill 192 6 816 1056 #ffffff\n"
              "label \"\" 11 left 0,0 #000000 \"page 2 res 2 band 02\"\n"
              "restore\n"
              "fill 0 83 1200 19 #ffffff\n"
              "line 0,92 1200,92 #808080 1 solid\n"
              "label \"Tahoma\" 10.67 bold right 1193,90 #000000 \"--- 2\"\n"
                            "restore\n");
}

TEST(PaintDesktop, BufferedPaintsCopyWhileTheAreaIsHeld) {
    TQzDeskSettings s;
    s.LayoutMode = qzlayLayout;
    const TQzDesk desk = QzArrangePaintPages(ThreePages(), s);
    TQzPaintBuffer buffer;
    TQzDesktopView view;
    int calls = 0;
    // The values are equal but the objects are distinct: the repaint for editorB below shows the
    // buffer tells owners apart by the address passed in.
    const int editorA = 0, editorB = 0;
    RecordingCanvas first;
    QzPaintDesktop(first, 1100, 600, 0, nullptr, desk, view, &buffer, &editorA, FakePainter(&calls));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(first.List().Size(), 1u);
    // The whole first paint reaches the canvas as a single blit of the window; the check ends one
    // character past the blit line.
    EXPECT_EQ(DumpDisplayList(first.List()).substr(0, 26), "blit 0 0 1100 600 -> 0,0\n ");

    view.TopOffset = 20;  // within the 32 extra pixels: one copy, no painting
    RecordingCanvas scrolled;
    QzPaintDesktop(scrolled, 1100, 600, 0, nullptr, desk, view, &buffer, &editorA, FakePainter(&calls));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(scrolled.List().Size(), 1u);
    // The copy's source moves down by the scroll offset instead of the painter being called again.
    EXPECT_EQ(std::get<cmd::Blit>(scrolled.List().Commands()[0]).source, (RectF{0, 20, 1100, 600}));

    // This is the same view with another owner, so the held area is not reused and the page is
    // painted again.
    QzPaintDesktop(scrolled, 1100, 600, 0, nullptr, desk, view, &buffer, &editorB, FakePainter(&calls));
    EXPECT_EQ(calls, 2);  // another editor used the buffer
    QzPaintDesktop(scrolled, 1100, 600, qzClearDoubleBuffer, nullptr, desk, view, &buffer, &editorB, FakePainter(&calls));
    EXPECT_EQ(calls, 3);
    view.TopOffset = 100;
    QzPaintDesktop(scrolled, 1100, 600, 0, nullptr, desk, view, &buffer, &editorB, FakePainter(&calls));
    EXPECT_EQ(calls, 4);  // scrolled out of the held area

    // A zero window width, or a zoom of 0, produces no commands and no painter calls.
    RecordingCanvas none;
    QzPaintDesktop(none, 0, 600, 0, nullptr, desk, view, &buffer, &editorB, FakePainter(&calls));
    TQzDesk zero = desk;
    zero.Zooming = 0;
    QzPaintDesktop(none, 1100, 600, 0, nullptr, zero, view, &buffer, &editorB, FakePainter(&calls));
    EXPECT_TRUE(none.List().Empty());
    EXPECT_EQ(calls, 4);
}

// The thumbnail settings fit all three pages into 600 x 400, so each is painted once. The dump is
// only searched for marks, not compared whole.
TEST(PaintDesktop, PageModesFrameShadowAndSelectedPage) {
    TQzDeskSettings s;
    s.LayoutMode = qzThumbNailView;
    s.WindowWidth = 600;
    s.WindowHeight = 400;
    s.ViewOptions = qzAutoThumbnailMode;
    const TQzDesk desk = QzArrangePaintPages(ThreePages(), s);
    TQzDesktopView view;
    view.SelectedPage = 1;
    view.ViewOptions = qzAutoThumbnailMode;
    int calls = 0;
    RecordingCanvas c;
    QzPaintDesktop(c, 600, 400, qzDontUseDoubleBuffer, nullptr, desk, view, nullptr, nullptr, FakePainter(&calls));
    const std::string dump = DumpDisplayList(c.List());
    EXPECT_EQ(calls, 3);
    EXPECT_NE(dump.find("#505050"), std::string::npos);            // dark grey thumbnail shadow
    EXPECT_NE(dump.find("#0000ff 2 solid"), std::string::npos);    // the selected page's frame
    EXPECT_NE(dump.find("label \"Tahoma\" 10.67 center"), std::string::npos);
    EXPECT_NE(dump.find("\"3\""), std::string::npos);               // the page number under page 3
}

}  // namespace
}  // namespace lumvex
