// PaintRTFPage over formatted pages: display-list dumps of text runs, marks, selection, print and scale.
#include <string>

#include "base/display_list.h"
#include "layout/paint_engine.h"
#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

// Paints one page at the origin, scaling its 96-dpi size by res / 96 and passing res for both
// resolutions, so res 192 asks for 1632 x 2112.
std::string PaintPage(TQzPagePainter& painter, const TQzVirtPage& page, TQzPaintModes mode, int res = 96) {
    RecordingCanvas c;
    painter.PaintRTFPage(0, 0, 0, page.FWidth * res / 96.0, page.FHeight * res / 96.0, c, mode, res, res, -1, -1, 0, &page);
    return DumpDisplayList(c.List());
}

// Searching resumes one character after each hit, so overlapping matches all count.
int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The two modes differ only in qzpOutputToPrinter, so any difference between the screen and print
// dumps comes from that flag.
constexpr TQzPaintModes kScreen = qzpShowSymbolsOptional | qzpShowSelection;
constexpr TQzPaintModes kPrint = qzpShowSymbolsOptional | qzpShowSelection | qzpOutputToPrinter;

TEST(PaintPage, RunsAtLayoutPositionsWithMarksOnScreenOnly) {
    TDoc d;
    d.Set({u"Hi there", u""});
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    TQzPagePainter painter(layout);
    painter.ViewOptions = qzShowCR | qzShowSPC;
    // The first paragraph's mark sits at 125 + 8 * 8 = 189, right after its eight characters. The
    // empty paragraph's mark is one 15-pixel line lower, at baseline 123.
    const TQzVirtPage& page = *layout.Pages()[0];
    // 8 pixels a character from the left margin (125), baseline 12 below the line top (96); the
    // marks at two thirds of the font size; the empty paragraph shows only its pilcrow.
    EXPECT_EQ(PaintPage(painter, page, kScreen),
              "save\n"
              "clip 0 0 816 1056\n"
              "fill 0 0 816 1056 #ffffff\n"
              "glyphs \"Arial\" 16 #000000 125,108 \"Hi there\"\n"
              "glyphs \"Arial\" 10.67 #505090 143.4,108 \"\xC2\xB7\"\n"
              "glyphs \"Arial\" 10.67 #505090 189,108 \"\xC2\xB6\"\n"
              "glyphs \"Arial\" 10.67 #505090 125,123 \"\xC2\xB6\"\n"
              "restore\n");
    // For the printer the space and paragraph marks are dropped, while the text run keeps its
    // position.
    EXPECT_EQ(PaintPage(painter, page, kPrint),
              "save\n"
              "clip 0 0 816 1056\n"
              "fill 0 0 816 1056 #ffffff\n"
              "glyphs \"Arial\" 16 #000000 125,108 \"Hi there\"\n"
              "restore\n");
    painter.ViewOptions = qzShowFF | qzShowCR;
    d.Body().FirstPar()->GetNext()->IncludeProp(paprNewPage);
    // The hard break needs a new layout, and painter2 is built over it because painter was
    // constructed from the old one.
    TQzDocumentLayout broken(*d.doc);
    broken.FormatAll();
    TQzPagePainter painter2(broken);
    painter2.ViewOptions = qzShowFF | qzShowCR;
    EXPECT_EQ(Count(PaintPage(painter2, *broken.Pages()[0], kScreen), "\"\xC2\xB6\xC2\xAC\""), 1);  // before the hard break
}

TEST(PaintPage, SelectionOverAPageBreakIsPaintedOnBothPagesAndNeverPrinted) {
    TDoc d;
    std::vector<std::u16string> texts(70, u"line");
    auto pars = d.Set(texts);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    ASSERT_EQ(layout.PageCount(), 2);  // 57 lines on the first page
    TQzPagePainter painter(layout);
    // Character 2 of paragraph 55 to character 2 of paragraph 58 covers 55 and 56, which end page
    // 1 (57 lines), and 57 and 58 on page 2. The first highlight's top is 96 + 55 * 15 = 921, and
    // its left is 125 + 2 * 8 = 141.
    painter.Selection = {&d.Body(), d.Body().GetPosition(pars[55], 2), d.Body().GetPosition(pars[58], 2)};
    for (int nr = 0; nr < 2; ++nr) {
        const std::string screen = PaintPage(painter, *layout.Pages()[static_cast<size_t>(nr)], kScreen);
        EXPECT_EQ(Count(screen, "#3399ff"), 2) << screen;  // two lines selected on each page
        EXPECT_EQ(Count(screen, "16 #ffffff "), 2);         // their text in the highlight text colour
        EXPECT_EQ(Count(PaintPage(painter, *layout.Pages()[static_cast<size_t>(nr)], kPrint), "#3399ff"), 0);
    }
    // A line selected to its end runs on to the right edge of its rectangle.
    const std::string first = PaintPage(painter, *layout.Pages()[0], kScreen);
    EXPECT_NE(first.find("fill 141 921 550 15 #3399ff"), std::string::npos) << first;
    painter.ViewOptions = qzDontExtendSelectionToRightMargin;
    // Without the extension, the highlight covers just the two selected characters, 2 * 8 = 16 px.
    EXPECT_NE(PaintPage(painter, *layout.Pages()[0], kScreen).find("fill 141 921 16 15 #3399ff"), std::string::npos);
    painter.ViewOptions = qzHideSelection;
    EXPECT_EQ(Count(PaintPage(painter, *layout.Pages()[0], kScreen), "#3399ff"), 0);
}

TEST(PaintPage, DeviceScaleUpsideDownAndPageFrame) {
    TDoc d;
    d.Set({u"x"});
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    TQzPagePainter painter(layout);
    const TQzVirtPage& page = *layout.Pages()[0];
    RecordingCanvas c;
    // The canvas moves to 10,20, flips about the far corner for upside-down output, then scales by
    // 192 / 96 = 2, so content is still drawn in 96-dpi units. With no background there is no
    // white fill, and the frame comes last.
    painter.PaintRTFPage(0, 10, 20, 1632, 2112, c, qzpOutputToPrinter | qzpPrintPageFrame | qzpNoPageBackground, 192, 192,
                         -1, -1, qzUpsideDownPrinting, &page);
    EXPECT_EQ(DumpDisplayList(c.List()),
              "save\n"
              "translate 10 20\n"
              "translate 1632 2112\n"
              "scale -1 -1\n"
              "scale 2 2\n"
              "clip 0 0 816 1056\n"
              "glyphs \"Arial\" 16 #000000 125,108 \"x\"\n"
              "frame 0 0 816 1056 #000000 0 solid\n"
              "restore\n");
    RecordingCanvas none;
    painter.PaintRTFPage(0, 0, 0, 0, 100, none, 0, 96, 96, -1, -1, 0, &page);
    EXPECT_TRUE(none.List().Empty());  // no size: nothing
}

TEST(PaintPage, EngineDesktopPaintsTheFormattedPagesInPageGapMode) {
    TDoc d;
    std::vector<std::u16string> texts(70, u"line");
    d.Set(texts);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    TQzRTFEnginePaint engine(layout);
    engine.DeskSettings.LayoutMode = qzlayPageGap;
    engine.ReorderPaintPages();
    ASSERT_EQ(engine.PaintPages().Pages.size(), 2u);
    // Scrolled by 800 in a 400-pixel window, the band holds the end of page 1, the gap label
    // before page 2 and the start of page 2.
    engine.View.TopOffset = 800;
    RecordingCanvas c;
    engine.PaintDesktop(c, 1000, 400, qzDontUseDoubleBuffer);
    const std::string dump = DumpDisplayList(c.List());
    EXPECT_EQ(Count(dump, "\"--- 2\""), 1);
    EXPECT_GT(Count(dump, "\"line\""), 10);  // lines of both pages within the band
    EXPECT_LT(Count(dump, "\"line\""), 40);  // but not the whole first page
}

}  // namespace
}  // namespace lumvex::layouttest
