// The font measurer against values read from Liberation Sans by hand (OS/2 usWinAscent 1854,
// usWinDescent 434, hhea line gap 67, 2048 units per em; advances A 1366, x 1024, space 569, W 1933).
#include <gtest/gtest.h>

#include "base/font_query.h"
#include "platform/fonts/font_measurer.h"

namespace lumvex {
namespace {

class FontMeasurerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test of the fixture is skipped, not failed, when the measurer reports it cannot be
        // used.
        if (!m.Usable()) GTEST_SKIP() << "Liberation Sans is not installed";
    }
    TQzFontMeasurer m;
};

// 12 pt is 16 pixels at 96 dpi (12 × 96 / 72) and 100 pixels at 600 dpi, the two sizes the metric
// cases work from.
FontRequest Arial(int dpi, bool bold = false) {
    FontRequest f;
    f.name = u"Arial";
    f.sizeHundredths = 1200;
    f.dpi = dpi;
    f.bold = bold;
    return f;
}

TEST_F(FontMeasurerTest, MetricsAndAdvancesOfLiberationSans) {
    struct Case {
        // Descent is height minus ascent (18 − 15 = 3, 112 − 91 = 21); advances round to nearest,
        // e.g. A is 1366 × 16 / 2048 = 10.67 → 11 and space 569 × 100 / 2048 = 27.8 → 28.
        int dpi, ascent, descent, leading, a, x, space, w;
    } cases[] = {
        // 16 px: height round(2288 * 16 / 2048) = 18, ascent ceil(14.48) = 15, leading round(0.52) = 1.
        {96, 15, 3, 1, 11, 8, 4, 15},
        // 100 px: height round(111.7) = 112, ascent ceil(90.5) = 91, leading round(3.27) = 3.
        {600, 91, 21, 3, 67, 50, 28, 94},
    };
    for (const Case& c : cases) {
        const FontMetrics fm = m.Metrics(Arial(c.dpi));
        EXPECT_EQ(fm.ascent, c.ascent) << c.dpi;
        EXPECT_EQ(fm.descent, c.descent) << c.dpi;
        EXPECT_EQ(fm.externalLeading, c.leading) << c.dpi;
        EXPECT_EQ(m.TextWidth(Arial(c.dpi), u"A"), c.a) << c.dpi;
        EXPECT_EQ(m.TextWidth(Arial(c.dpi), u"x"), c.x) << c.dpi;
        EXPECT_EQ(m.TextWidth(Arial(c.dpi), u" "), c.space) << c.dpi;
        EXPECT_EQ(m.TextWidth(Arial(c.dpi), u"W"), c.w) << c.dpi;
    }
}

TEST_F(FontMeasurerTest, FamiliesMapToTheirMetricCompatibleFonts) {
    EXPECT_EQ(QzMappedFontFamily(u"Times New Roman"), "Liberation Serif");
    EXPECT_EQ(QzMappedFontFamily(u"courier new"), "Liberation Mono");
    EXPECT_EQ(QzMappedFontFamily(u"Calibri"), "Carlito");
    EXPECT_EQ(QzMappedFontFamily(u"Cambria"), "Caladea");
    EXPECT_EQ(QzMappedFontFamily(u"Some Unknown Face"), "DejaVu Sans");
    // A bold Arial request resolves through the mapping to the real bold file of Liberation Sans,
    // so no emboldening is simulated.
    const FontFace face = m.Face(Arial(96, true));
    EXPECT_NE(face.file.find("LiberationSans-Bold"), std::string::npos) << face.file;
    EXPECT_FALSE(face.syntheticBold);
}

TEST_F(FontMeasurerTest, ShapedRunsKeepGlyphsAndAddUpToTheRun) {
    const std::u16string text = u"AVAV To";
    // One advance and one glyph id per UTF-16 unit of the run.
    std::vector<std::int32_t> plain(text.size()), kerned(text.size());
    std::vector<std::uint32_t> g1(text.size()), g2(text.size());
    m.ShapeRun(Arial(600), text, ShapeDirection::LeftToRight, false, plain.data(), g1.data());
    m.ShapeRun(Arial(600), text, ShapeDirection::LeftToRight, true, kerned.data(), g2.data());
    EXPECT_EQ(g1[0], 36u);  // the glyph of "A"
    // Kerning changes only the advances, never which glyphs are chosen.
    EXPECT_EQ(g1, g2);
    // Sums in 64 bits so the comparison cannot overflow.
    std::int64_t sp = 0, sk = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        sp += plain[i];
        sk += kerned[i];
    }
    EXPECT_LT(sk, sp);  // "AV" kerns closer
    // Hebrew is shaped right to left; every unit keeps an advance.
    const std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD";
    std::vector<std::int32_t> ha(hebrew.size());
    std::vector<std::uint32_t> hg(hebrew.size());
    m.ShapeRun(Arial(96), hebrew, ShapeDirection::RightToLeft, false, ha.data(), hg.data());
    for (std::int32_t a : ha) EXPECT_GT(a, 0);
}

TEST_F(FontMeasurerTest, InstalledQueryKnowsMappedFamilies) {
    // The query is global state: it is installed here and cleared at the end so it cannot leak
    // into other tests.
    QzRegisterFontInstalledQuery();
    // "Arial" counts as installed because the query answers through the family mapping.
    EXPECT_EQ(QzFontInstalled(u"Arial"), true);
    EXPECT_EQ(QzFontInstalled(u"Liberation Serif"), true);
    EXPECT_EQ(QzFontInstalled(u"No Such Family 123"), false);
    QzSetFontInstalledQuery(nullptr);
}

}  // namespace
}  // namespace lumvex
