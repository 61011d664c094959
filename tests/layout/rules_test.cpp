// Line rules on the fixed measurer (8 px a character, lines 15 px with base 12, 96 dpi, default tab
// 720 twips = 48 px): tabs, alignment and justification, line heights and spacing.
#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

struct TBroken {
    std::vector<std::string> lines;
    std::vector<int> widths;  // CharPos widths
    std::vector<int> xoff;
    std::vector<TLine> records;
};

TBroken Break(const std::u16string& text, int width, const std::function<void(TParagraph&)>& setup = {},
              TQzLayoutOptions options = QzDefaultLayoutOptions, int defTab = 720) {
    TDoc d;
    auto pars = d.Set({text});
    if (setup) setup(*pars[0]);
    TQzFormatContext ctx(*d.doc, nullptr, options);
    TQzBreakArea a;
    a.RectWidth = width;
    a.DefaultTabTw = defTab;
    BreakParagraph(ctx, *pars[0], a);
    TBroken b;
    b.lines = LineTexts(*pars[0]);
    for (const TQzCharPos& cp : ParLayout(*pars[0]).CharPos) {
        b.widths.push_back(cp.Width);
        b.xoff.push_back(cp.xoff);
    }
    b.records = ParLayout(*pars[0]).Lines;
    return b;
}

TEST(Rules, Tabs) {
    auto stop = [](int tw, TTabKind k) { return [=](TParagraph& p) { p.TabstopAdd(tw, k, tkNoFill, 0); }; };
    struct Case {
        const char* name;
        std::u16string text;
        std::function<void(TParagraph&)> setup;
        int tabIndex, width;
    } cases[] = {
        {"default stop", u"a\tb", {}, 1, 40},                          // 48 - 8
        {"left stop", u"a\tb", stop(1440, tkLeft), 1, 88},              // 96 - 8
        {"right stop", u"a\tbc", stop(2880, tkRight), 1, 168},          // 192 - 8 - 16
        {"centre stop", u"a\tbc", stop(2880, tkCenter), 1, 176},        // 192 - 8 - 8
        {"decimal stop", u"a\t12.5", stop(2880, tkDecimal), 1, 168},    // up to the point
        {"decimal without point", u"a\t125", stop(2880, tkDecimal), 1, 160},  // like a right stop
        {"bar stops are skipped", u"a\tb", stop(480, tkBarTab), 1, 40},
        {"past the last stop", u"a\tb\tc", stop(1440, tkLeft), 3, 40},  // x 104 -> default stop 144
    };
    for (const Case& c : cases) EXPECT_EQ(Break(c.text, 400, c.setup).widths[static_cast<size_t>(c.tabIndex)], c.width) << c.name;
}

TEST(Rules, TabsAtTheEdgeNeverLoop) {
    // No stop left before the edge: the tab starts a new line; alone on a line it takes no room.
    EXPECT_EQ(Break(u"abcdef\tx", 60).lines, (std::vector<std::string>{"abcdef", "\tx"}));
    // Without default stops (\deftab0) every tab breaks; each line still holds a character.
    const TBroken b = Break(u"ab\t\t\tc", 400, {}, QzDefaultLayoutOptions, 0);
    EXPECT_EQ(b.lines, (std::vector<std::string>{"ab", "\t", "\t", "\tc"}));
    // With the option the tab stays on its line.
    EXPECT_EQ(Break(u"abcdef\tx", 60, {}, qzIgnboreAllTabsInPageMargin).lines.size(), 1u);
    // Hanging indent: the first tab goes to the left indent.
    const TBroken h = Break(u"1.\tItem", 400, [](TParagraph& p) {
        p.ASet(QzAT_IndentLeft, 720);
        p.ASet(QzAT_IndentFirst, -360);
    });
    EXPECT_EQ(h.widths[2], 48 - 24 - 16);
}

TEST(Rules, AlignmentAndJustification) {
    auto align = [](int a) { return [=](TParagraph& p) { p.ASet(QzAT_Alignment, a); }; };
    EXPECT_EQ(Break(u"abc", 100, align(1)).xoff[0], 38);   // centred: (100 - 24) div 2
    EXPECT_EQ(Break(u"abc  ", 100, align(2)).xoff[0], 76);  // right: trailing spaces do not count
    // Justified: 12 free pixels over the three spaces, the last line stays left.
    const TBroken j = Break(u"aa bb cc dd ee", 100, align(3));
    ASSERT_EQ(j.lines, (std::vector<std::string>{"aa bb cc dd ", "ee"}));
    EXPECT_EQ(j.xoff, (std::vector<int>{0, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 0, 0}));
    // 13 pixels: the first space gets the remainder.
    const TBroken r = Break(u"aa bb cc dd ee", 101, align(3));
    EXPECT_EQ(r.xoff[3] + r.xoff[6] + r.xoff[9], 13);
    EXPECT_EQ(r.xoff[3], 5);
    // Only spaces after the last tab stretch; a soft line break ends an unstretched line.
    const TBroken t = Break(u"a b\tc d e\nf", 100, align(3));
    EXPECT_EQ(t.xoff[2], 0);
    EXPECT_EQ(t.xoff[6] + t.xoff[8], 0);
    EXPECT_GT(Break(u"a b\tc d e\nf", 100, align(3), qzJustifySoftLinebreaks).xoff[6], 0);
    EXPECT_EQ(Break(u"abc", 100, align(3), qzfDisableJustifiedText).xoff[0], 0);
}

TEST(Rules, LineHeightsAndSpacing) {
    struct Case {
        const char* name;
        std::function<void(TParagraph&)> setup;
        int height, base;
    } cases[] = {
        {"natural", {}, 15, 12},
        {"double", [](TParagraph& p) { p.ASet(QzAT_LineHeight, 200); }, 30, 19},
        {"exactly 24 pt", [](TParagraph& p) { p.ASet(QzAT_SpaceBetween, -480); }, 32, 20},
        {"at least 24 pt", [](TParagraph& p) { p.ASet(QzAT_SpaceBetween, 480); }, 32, 20},
        {"at least less than natural", [](TParagraph& p) { p.ASet(QzAT_SpaceBetween, 100); }, 15, 12},
        {"half: shrunk", [](TParagraph& p) { p.ASet(QzAT_LineHeight, 50); }, 8, 6},
        {"space before and after", [](TParagraph& p) {
             p.ASet(QzAT_SpaceBefore, 240);
             p.ASet(QzAT_SpaceAfter, 120);
         }, 39, 28},
    };
    for (const Case& c : cases) {
        const TBroken b = Break(u"abc", 400, c.setup);
        ASSERT_EQ(b.records.size(), 1u) << c.name;
        EXPECT_EQ(b.records[0].Height, c.height) << c.name;
        EXPECT_EQ(b.records[0].BASE, c.base) << c.name;
    }
    // An empty paragraph has one line of its font's height.
    EXPECT_EQ(Break(u"", 400).records[0].Height, 15);
}

}  // namespace
}  // namespace lumvex::layouttest
