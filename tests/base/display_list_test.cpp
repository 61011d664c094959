// The display list records commands in order and the text player prints each as one line.
#include "base/display_list.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(DisplayList, TextPlayerPrintsEveryCommandKind) {
    // The CanvasSaver scope records "save" first and "restore" when the scope closes; the dump
    // lists the commands in recording order.
    RecordingCanvas c;
    {
        CanvasSaver s(c);
        c.Translate(10, 20.5);
        c.Scale(0.25, 0.25);
        c.Clip({0, 0, 100, 50});
        // FromBgr(0x0000FF) must print as #ff0000: the value's low byte ends up in the red
        // position of the printed colour.
        c.FillRect({1, 2, 3, 4}, CanvasColor::FromBgr(0x0000FF));
        // The second colour prints eight hex digits because its alpha of 128 is appended; opaque
        // Rgb colours print only six.
        c.FillGradient({0, 0, 5, 5}, CanvasColor::Rgb(1, 2, 3), {4, 5, 6, 128}, cmd::TGradientDirection::gdHorizontal);
        c.Line({0, 0}, {10, 0}, {CanvasColor{}, 1, TPenStyle::psDot});
        c.FrameRect({0, 0, 10, 10}, {CanvasColor::Rgb(0, 0, 255), 2, TPenStyle::psSolid});
        // An empty pen prints as black, width 1, solid.
        c.Polyline({{0, 0}, {1, 1}, {2, 0}}, {});
        c.FillPolygon({{0, 0}, {1, 1}, {2, 0}}, CanvasColor::Rgb(80, 80, 80));
        c.InvertRect({5, 5, 1, 12});
        // The default dump prints the family name, "+bold" and only the first glyph position.
        // gdAllPositions below prints every position with two decimals, so 9.333 becomes 9.33.
        c.Execute(cmd::GlyphRun{GlyphFont{"/f.ttf", 0, 16, true, false, u"Arial"}, {}, {}, {{1, 2}, {9.333, 2}}, u"Hé"});
        cmd::Label label;
        label.font = {u"Tahoma", 11, true};
        label.anchor = {600, 30};
        label.align = cmd::TLabelAlign::laRight;
        label.text = u"--- 2";
        c.Execute(std::move(label));
        auto img = std::make_shared<CanvasImage>();
        img->width = 2;
        img->height = 3;
        c.Execute(cmd::Image{{0, 0, 20, 30}, img});
    }
    EXPECT_EQ(DumpDisplayList(c.List()),
              "save\n"
              "translate 10 20.5\n"
              "scale 0.25 0.25\n"
              "clip 0 0 100 50\n"
              "fill 1 2 3 4 #ff0000\n"
              "gradient 0 0 5 5 #010203 #04050680 horizontal\n"
              "line 0,0 10,0 #000000 1 dot\n"
              "frame 0 0 10 10 #0000ff 2 solid\n"
              "polyline #000000 1 solid 0,0 1,1 2,0\n"
              "polygon #505050 0,0 1,1 2,0\n"
              "invert 5 5 1 12\n"
              "glyphs \"Arial\" 16 +bold #000000 1,2 \"H\xC3\xA9\"\n"
              "label \"Tahoma\" 11 bold right 600,30 #000000 \"--- 2\"\n"
              "image 0 0 20 30 2x3\n"
              "restore\n");
    RecordingCanvas all;
    all.Execute(cmd::GlyphRun{GlyphFont{"/f.ttf", 0, 16, false, false, u"Arial"}, {}, {}, {{1, 2}, {9.333, 2}}, u"ab"});
    EXPECT_EQ(DumpDisplayList(all.List(), TGlyphDumpMode::gdAllPositions),
              "glyphs \"Arial\" 16 #000000 1,2 9.33,2 \"ab\"\n");
}

TEST(DisplayList, ReplayAndBlitNestTheBuffer) {
    RecordingCanvas buffer;
    buffer.FillRect({0, 0, 50, 50}, CanvasColor::Rgb(255, 255, 255));
    // Take moves the recorded commands out of buffer, and the Blit then holds them as a shared
    // list.
    auto shared = std::make_shared<const DisplayList>(buffer.Take());
    RecordingCanvas screen;
    screen.Execute(cmd::Blit{shared, {10, 10, 20, 20}, {0, 0}});
    RecordingCanvas copy;
    PlayDisplayList(screen.List(), copy);
    // Nested commands are dumped under their blit with a two-space indent. Replaying into copy
    // gives the same command list, so the blit is copied as one command, not expanded.
    EXPECT_EQ(DumpDisplayList(copy.List()), "blit 10 10 20 20 -> 0,0\n  fill 0 0 50 50 #ffffff\n");
    EXPECT_EQ(copy.List().Commands(), screen.List().Commands());
}

}  // namespace
}  // namespace lumvex
