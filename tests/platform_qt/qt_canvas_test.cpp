// The QPainter player: pixels of filled, clipped, inverted and glyph commands, and text in a PDF.
#include "platform/qt/qt_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The white background makes any drawn ink show as a change from white.
QImage Render(const DisplayList& list, int w = 100, int h = 100) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    PlayOnPainter(list, p);
    return img;
}

bool IsDark(QRgb c) { return qGray(c) < 128; }

// QRect's right() and bottom() are inclusive, so QRect(10, 21, 30, 29) counts x 10..39 and y
// 21..49.
int DarkPixels(const QImage& img, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += IsDark(img.pixel(x, y));
    return n;
}

TEST(QtCanvas, TransformClipFillAndSaveLevels) {
    RecordingCanvas c;
    c.Save();
    c.Scale(2, 2);
    c.Clip({0, 0, 20, 20});                                        // device 0..40
    c.FillRect({10, 10, 30, 30}, CanvasColor::Rgb(255, 0, 0));     // device 20..80, clipped to 40
    c.Restore();
    c.Restore();                                                   // unbalanced: ignored
    c.Save();                                                      // left open: closed by the player
    c.Translate(50, 50);
    c.FillRect({0, 0, 10, 10}, CanvasColor::Rgb(0, 0, 255));        // device 50..60
    const QImage img = Render(c.List());
    // Pixel (30, 30) lies both in the red fill (20..80) and in the clip (0..40).
    EXPECT_EQ(img.pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(45, 45), qRgb(255, 255, 255));  // outside the clip
    // x 19 is just left of the fill, which starts at device 20.
    EXPECT_EQ(img.pixel(19, 30), qRgb(255, 255, 255));
    // The translation comes after the Restore, so the scale of 2 no longer applies and the blue
    // square covers 50..60.
    EXPECT_EQ(img.pixel(55, 55), qRgb(0, 0, 255));
}

TEST(QtCanvas, InvertTwiceRestoresAndFrameStaysInside) {
    RecordingCanvas c;
    c.FillRect({0, 0, 10, 10}, CanvasColor::Rgb(0, 0, 0));
    c.InvertRect({0, 0, 20, 20});
    c.InvertRect({10, 0, 10, 20});
    c.FrameRect({40, 40, 10, 10}, {CanvasColor::Rgb(0, 0, 0), 1, TPenStyle::psSolid});
    const QImage img = Render(c.List());
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));   // black inverted once
    EXPECT_EQ(img.pixel(5, 15), qRgb(0, 0, 0));        // white inverted once
    EXPECT_EQ(img.pixel(15, 5), qRgb(255, 255, 255));  // white inverted twice
    // A 10-wide frame at 40 with a 1-pixel pen covers pixels 40 through 49. Both of its edges are
    // dark, pixel 50 lies outside, and the centre 45 stays unfilled.
    EXPECT_EQ(img.pixel(40, 40), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(49, 49), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(45, 45), qRgb(255, 255, 255));
}

TEST(QtCanvas, GlyphsLandAtTheirPositionsWithOrWithoutGlyphIndexes) {
    if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "Liberation Sans not installed";
    const GlyphFont font{kSans, 0, 40, false, false, u"Arial"};
    RecordingCanvas byText;
    // No glyph indexes are given, so the player finds the glyphs from the text: one position per
    // character, on a baseline at y 50.
    byText.Execute(cmd::GlyphRun{font, CanvasColor::Rgb(0, 0, 0), {}, {{10, 50}, {60, 50}}, u"HI"});
    const QImage a = Render(byText.List());
    // "H" cap height at 40 px is about 29 px: ink lies between baseline - 30 and the baseline.
    EXPECT_GT(DarkPixels(a, QRect(10, 21, 30, 29)), 100);
    // "I" is narrow, so its box is only 10 pixels wide and needs fewer dark pixels.
    EXPECT_GT(DarkPixels(a, QRect(60, 21, 10, 29)), 50);
    // Rows 52..99 lie below the baseline, and neither letter has a descender.
    EXPECT_EQ(DarkPixels(a, QRect(0, 52, 100, 48)), 0);
    EXPECT_EQ(DarkPixels(a, QRect(0, 0, 100, 18)), 0);
    EXPECT_EQ(DarkPixels(a, QRect(42, 0, 16, 100)), 0);  // the gap the positions leave

    // The same font file at the same size, without hinting, supplies the glyph indexes to pass in
    // directly.
    QRawFont raw(QString::fromUtf8(kSans), 40, QFont::PreferNoHinting);
    const auto ids = raw.glyphIndexesForString(QStringLiteral("HI"));
    ASSERT_EQ(ids.size(), 2);
    RecordingCanvas byGlyph;
    byGlyph.Execute(cmd::GlyphRun{font, CanvasColor::Rgb(0, 0, 0), {ids[0], ids[1]}, {{10, 50}, {60, 50}}, u"HI"});
    // The two runs must give identical pixels, not merely similar ones.
    EXPECT_EQ(Render(byGlyph.List()), a);
}

TEST(QtCanvas, GlyphRunsInAPdfAreTextWithTheFontEmbedded) {
    if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "Liberation Sans not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("t.pdf");
    {
        QPdfWriter writer(pdf);
        // At 72 dpi one painter unit is one PDF point.
        writer.setResolution(72);
        QPainter p(&writer);
        RecordingCanvas c;
        const std::u16string text = u"Hello world";
        // Positions at the font's own advances, as layout computes them.
        QRawFont raw(QString::fromUtf8(kSans), 12, QFont::PreferNoHinting);
        const auto ids = raw.glyphIndexesForString(QString::fromStdU16String(text));
        const auto advances = raw.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
        std::vector<PointF> pos;
        // The run starts one inch in; each glyph is placed at the sum of the advances before it.
        double x = 72;
        for (const QPointF& a : advances) {
            pos.push_back({x, 100});
            x += a.x();
        }
        // The colour and the glyph indexes are left empty, so the player works from the text.
        c.Execute(cmd::GlyphRun{{kSans, 0, 12, false, false, u"Arial"}, {}, {}, pos, text});
        c.InvertRect({0, 0, 50, 50});  // no raster operations on a PDF: skipped
        PlayOnPainter(c.List(), p);
    }
    // Collects a command's standard output; a failed popen gives an empty string.
    auto run = [](const std::string& command) {
        std::string out;
        if (FILE* f = popen(command.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            pclose(f);
        }
        return out;
    };
    const std::string path = pdf.toStdString();
    const std::string text = run("pdftotext -layout '" + path + "' - 2>/dev/null");
    // Empty text alone could also mean a failure, so the test is skipped only when pdftotext is
    // not found.
    if (text.empty() && run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_NE(text.find("Hello world"), std::string::npos) << text;
    const std::string fonts = run("pdffonts '" + path + "' 2>/dev/null");
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    // pdffonts prints "yes" in its emb column for a font embedded in the file.
    EXPECT_NE(fonts.find(" yes "), std::string::npos) << fonts;  // embedded
}

}  // namespace
}  // namespace lumvex
