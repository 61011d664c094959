// TQzTextFinder: options as a table of cases, replacing, and finding backwards.
#include <gtest/gtest.h>

#include "document/attr_apply.h"
#include "document/cursor_fixture.h"
#include "document/text_finder.h"

namespace lumvex {
namespace {

using testutil::U8;

using FinderDoc = testutil::CursorDoc;

TEST(Finder, Options) {
    // One finder run: the options set on the finder, the search text, the expected hit (an empty
    // want means no hit) and its position in the paragraph.
    struct Case {
        std::u16string text, find;
        bool wholeWord, caseSensitive, endAtWord, endAtSpace;
        char16_t endChar;
        const char* want;  // "" = not found
        int at;
    };
    // The first four cases show where a wildcard match ends. With FEndAtWord, "a*" stops at the
    // word end; without it, it runs over the space to the end of the text. FEndAtSpace stops only
    // at a space, so the comma stays in, and FendChar ';' stops in front of the semicolon. The
    // whole-word case skips the "ab" inside "abc" and hits at 4, and FEndAtSpace makes "a*c" fail
    // in "a b c".
    const std::vector<Case> cases = {
        {u"xx abc def", u"a*", false, false, true, false, 0, "abc", 3},
        {u"xx abc def", u"a*", false, false, false, false, 0, "abc def", 3},
        {u"xx abc,def", u"a*", false, false, false, true, 0, "abc,def", 3},
        {u"xx abc;def", u"a*", false, false, false, false, u';', "abc", 3},
        {u"abc ab", u"ab", true, false, false, false, 0, "ab", 4},
        {u"Ärger", u"ä", false, false, false, false, 0, "Ä", 0},
        {u"Ärger", u"ä", false, true, false, false, 0, "", 0},
        {u"Hello", u"hello", false, true, false, false, 0, "", 0},
        {u"a-b+c", u"a*c", false, false, false, false, 0, "a-b+c", 0},
        {u"a b c", u"a*c", false, false, false, true, 0, "", 0},
        {u"no hit here", u"zzz", false, false, false, false, 0, "", 0},
        {u"abc", u"a*", false, false, false, false, 0, "abc", 0},
        {u"a", u"a*", false, false, false, false, 0, "", 0},  // the wildcard needs a character
    };
    for (const Case& k : cases) {
        FinderDoc d({k.text});
        TQzTextFinder& f = d.c.Finder();
        f.FWholeWord = k.wholeWord;
        f.FCaseSensitive = k.caseSensitive;
        f.FEndAtWord = k.endAtWord;
        f.FEndAtSpace = k.endAtSpace;
        f.FendChar = k.endChar;
        // Each case starts a fresh search from the document start after the options are set.
        f.ToStart();
        const bool hit = f.Next(k.find);
        EXPECT_EQ(hit, *k.want != 0) << U8(k.text) << " / " << U8(k.find);
        if (hit) {
            EXPECT_EQ(U8(f.FoundText()), k.want) << U8(k.text) << " / " << U8(k.find);
            EXPECT_EQ(f.FoundPosInPar(), k.at);
        }
    }
}

TEST(Finder, NextPrevAndSelect) {
    FinderDoc d({u"one two", u"two three two"});
    TQzTextFinder& f = d.c.Finder();
    f.ToStart();
    ASSERT_TRUE(f.Next(u"two"));
    // FoundPosition counts over the whole document: "one two" has 7 characters plus 1 for the
    // break, so the "two" that opens the second paragraph is at 8.
    EXPECT_EQ(f.FoundPosition(), 4);
    ASSERT_TRUE(f.Next(u"two"));
    EXPECT_EQ(f.FoundPosition(), 8);
    ASSERT_TRUE(f.Next(u"two"));
    EXPECT_EQ(f.FoundPosInPar(), 10);
    EXPECT_FALSE(f.Next(u"two"));
    // From the end, prev goes backwards, first to the last "two" (10 in its paragraph) and then to
    // the one at 0.
    f.ToEnd();
    ASSERT_TRUE(f.prev(u"two"));
    EXPECT_EQ(f.FoundPosInPar(), 10);
    ASSERT_TRUE(f.prev(u"two"));
    EXPECT_EQ(f.FoundPosInPar(), 0);
    // SelectText selects the last hit; the cursor's own Find then moves the selection to "three".
    f.SelectText();
    EXPECT_EQ(U8(d.c.GetSelTextW()), "two");
    EXPECT_TRUE(d.c.Find(u"three", false));
    EXPECT_EQ(U8(d.c.GetSelTextW()), "three");
}

TEST(Finder, AttributeFilter) {
    FinderDoc d({u"ab ab"});
    TQzCharAttr bold;
    bold.Set(QzAT_CharStyleON, QzSTY(afsBold));
    // Making characters 3 and 4 bold makes only the second "ab" match the bold filter set below.
    const auto b = static_cast<std::uint32_t>(d.doc.RTFProps()->Attributes().GetIndex(bold));
    TParagraph* p = d.body->FirstPar();
    p->SetCharAttr(3, b);
    p->SetCharAttr(4, b);
    TQzTextFinder& f = d.c.Finder();
    f.CharAttr().SetIntValue(QzAT_CharStyleON, QzSTY(afsBold));
    f.ToStart();
    ASSERT_TRUE(f.Next(u"ab"));
    EXPECT_EQ(f.FoundPosInPar(), 3);
    // Clear drops the attribute filter, so the first "ab" at 0 is found again.
    f.Clear();
    f.ToStart();
    ASSERT_TRUE(f.Next(u"ab"));
    EXPECT_EQ(f.FoundPosInPar(), 0);
}

TEST(Finder, ReplaceAll) {
    {
        FinderDoc d({u"aaa"});
        // The search goes on behind each replacement.
        EXPECT_EQ(d.c.Finder().ReplaceAllW(u"a", u"aa"), 3);
        EXPECT_EQ(d.Text(d.body), "aaaaaa");
    }
    {
        FinderDoc d({u"x-y-z", u"-"});
        // Text joins paragraphs with '|', so the lone "-" paragraph turns empty. There are three
        // replacements, and three Undo calls bring back the original text.
        EXPECT_EQ(d.c.Finder().ReplaceAllW(u"-", u""), 3);
        EXPECT_EQ(d.Text(d.body), "xyz|");
        d.doc.Undo();
        d.doc.Undo();
        d.doc.Undo();
        EXPECT_EQ(d.Text(d.body), "x-y-z|-");
    }
    {
        FinderDoc d({u"abc"});
        // An empty search text returns at once (was: an endless loop).
        EXPECT_EQ(d.c.Finder().ReplaceAllW(u"", u"x"), 0);
        EXPECT_EQ(d.c.Finder().ReplaceAll(u"", u"x"), 0);
    }
}

TEST(Finder, FoundTextInterfaceChangesTheHit) {
    FinderDoc d({u"plain mark plain"});
    TQzTextFinder& f = d.c.Finder();
    f.ToStart();
    ASSERT_TRUE(f.Next(u"mark"));
    // Changing FoundAttr acts on the hit "mark" (characters 6 to 9): character 7 becomes italic
    // and character 2, outside the hit, gets no style code.
    f.FoundAttr().IncludeStyle(afsItalic);
    TParagraph* p = d.body->FirstPar();
    TQzCharAttr a;
    d.doc.RTFProps()->Attributes().GetCharAttr(p->CharAttrWord(7) & QzCF_IndexMask, a);
    EXPECT_TRUE(a.Get(QzAT_CharStyleON) & QzSTY(afsItalic));
    d.doc.RTFProps()->Attributes().GetCharAttr(p->CharAttrWord(2) & QzCF_IndexMask, a);
    EXPECT_FALSE(a.Has(QzAT_CharStyleON));
}

}  // namespace
}  // namespace lumvex
