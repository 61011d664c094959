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

}  // namespace
}  // namespace lumvex::layouttest
