// Line breaking on the fixed measurer: break candidates, at least one character a line, empty lines.
#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

std::vector<std::string> Break(const std::u16string& text, int width) {
    TDoc d;
    auto pars = d.Set({text});
    TQzFormatContext ctx(*d.doc);
    TQzBreakArea a;
    a.RectWidth = width;
    BreakParagraph(ctx, *pars[0], a);
    return LineTexts(*pars[0]);
}

TEST(LineBreak, Candidates) {
    struct Case {
        std::u16string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {u"", 100, {""}},
        {u"abc def", 100, {"abc def"}},
        {u"abc defgh", 48, {"abc ", "defgh"}},                 // the space stays on the first line
        {u"abcdefghij", 40, {"abcde", "fghij"}},               // a long word breaks where it stops fitting
        {u"abcdefghij", 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},  // one character at least
        {u"10-15 20", 40, {"10-15 ", "20"}},                   // no break before a digit
        {u"ab 3.5x", 40, {"ab ", "3.5x"}},
        {u"well-known", 48, {"well-", "known"}},
        {u"ab-) cd", 40, {"ab-) ", "cd"}},                     // never before ")"
        {u"ab\ncd", 400, {"ab\n", "cd"}},                      // a soft line break ends the line
    };
    for (const Case& c : cases) EXPECT_EQ(Break(c.text, c.width), c.lines) << Utf16ToUtf8(c.text);
}

TEST(LineBreak, CaretPlacesOfALine) {
    TDoc d;
    auto pars = d.Set({u"ab cd"});
    TQzFormatContext ctx(*d.doc);
    TQzBreakArea a;
    a.RectWidth = 100;
    pars[0]->ASet(QzAT_Alignment, 2);  // right: 60 px before "ab cd" (40 px)
    BreakParagraph(ctx, *pars[0], a);
    EXPECT_EQ(LineOfPos(*pars[0], 4), 0);
    EXPECT_EQ(XOfPos(*pars[0], 0, 0), 60);
    EXPECT_EQ(XOfPos(*pars[0], 0, 2), 76);
    EXPECT_EQ(XOfPos(*pars[0], 0, 5), 100);
    EXPECT_EQ(PosOfX(*pars[0], 0, 0), 0);
    EXPECT_EQ(PosOfX(*pars[0], 0, 71), 1);
    EXPECT_EQ(PosOfX(*pars[0], 0, 73), 2);
    EXPECT_EQ(PosOfX(*pars[0], 0, 500), 5);
    // While the lines are stale every line query answers nothing.
    pars[0]->Insert(0, u"x", 0u);
    EXPECT_EQ(LineCount(*pars[0]), 0);
    EXPECT_EQ(GetLine(*pars[0], 0), nullptr);
    EXPECT_EQ(XOfPos(*pars[0], 0, 1), 0);
}

}  // namespace
}  // namespace lumvex::layouttest
