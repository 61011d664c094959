// Styles and numbering: lookup and ids, copying, default numbering, list counting, number texts, style-sheet text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/unicode.h"
#include "doc_test_util.h"
#include "document/numbering.h"
#include "document/styles.h"

namespace lumvex {
namespace {

using testutil::U8;

// Turns UTF-16 results into UTF-8 so comparisons and failure messages read as plain text.
std::string S(const std::u16string& s) { return Utf16ToUtf8(s); }

TEST(StyleCollection, FindStyleByNameClassAndMask) {
    TQzRTFProps props;
    auto& c = props.ParStyles();
    // Add trims the name and hands out ids from 101 upward. Adding a name that already exists, in
    // any case, returns the existing style.
    EXPECT_EQ(c.Add(u"  Heading 1 ")->id(), 101);
    EXPECT_EQ(S(c.GetStyleName(101)), "Heading 1");
    EXPECT_EQ(c.Add(u"heading 1")->id(), 101) << "an existing name is answered";
    EXPECT_EQ(c.Add(u"p intro")->id(), 102);
    EXPECT_EQ(c.Add(u"p")->id(), 103);
    // The "class.name" form; FindStyle reaches it with the name "p" and the class "NOTE".
    EXPECT_EQ(c.Add(u"note.p")->id(), 104);
    // The second argument is the style's user mask. FindStyle matches the style only when this
    // mask shares a bit with the requested one.
    EXPECT_EQ(c.Add(u"q", 2)->id(), 105);
    struct Case { const char16_t* name; const char16_t* cls; std::uint32_t mask; int want; };
    const Case cases[] = {
        {u"HEADING 1", u"", QzAllUsers, 101},  // with a blank: the whole name, any case
        {u"p", u"INTRO", QzAllUsers, 102},     // name and class part
        {u"p", u"intro", QzAllUsers, 103},     // class parts are compared exactly (upper case)
        {u".P", u"", QzAllUsers, 103},         // leading "." dropped, any case, no class part
        {u"p", u"X", QzAllUsers, 103},         // unknown class: the plain style
        {u"p", u"NOTE", QzAllUsers, 104},      // "class.name" is tried first
        {u"q", u"", 1, 0},                     // no shared user bit
        {u"q", u"", 6, 105},                   // was nil: the miss under mask 1 was remembered for all masks
        {u"zz", u"", QzAllUsers, 0},
    };
    // Each lookup also sets CurrID to the id found, or to 0 when nothing matches.
    for (const Case& k : cases) {
        const TQzRTFStyleElement* e = c.FindStyle(k.name, k.cls, k.mask);
        EXPECT_EQ(e ? e->id() : 0, k.want) << U8(k.name) << "/" << U8(k.cls);
        EXPECT_EQ(c.CurrID(), k.want);
    }
    // CSSClassName returns the class part, and NameNoSpace replaces the blank with an underscore.
    EXPECT_EQ(S(c.GetStyle(102)->CSSClassName()), "INTRO");
    EXPECT_EQ(S(c.GetStyle(101)->NameNoSpace()), "Heading_1");
    std::vector<std::u16string> list;
    // The list starts with three fixed entries before the style names. The third argument names
    // the entry whose position is returned; an empty name gives 0, and with false an unknown name
    // gives -1.
    EXPECT_EQ(c.GetStringList(list, true, u"P"), 5);
    EXPECT_EQ(S(list[0]) + S(list[1]) + S(list[2]) + S(list[3]), "<default><Edit Style...><New Style...>Heading 1");
    EXPECT_EQ(c.GetStringList(list, true, u""), 0);
    EXPECT_EQ(c.GetStringList(list, false, u"zz"), -1);
}

TEST(StyleCollection, IdsAreNeverHandedOutTwice) {
    TQzRTFProps props;
    auto& c = props.ParStyles();
    EXPECT_EQ(c.Add(u"a")->id(), 101);
    // AddWithId takes the requested id and moves the counter past it, so the next Add gets 501.
    EXPECT_EQ(c.AddWithId(u"b", 500)->id(), 500);
    EXPECT_EQ(c.Add(u"c")->id(), 501);
    // ClearStyles deletes the styles but keeps the counter, so 502 comes next and a manual 502
    // then collides and throws. Clear also resets the counter to 101.
    c.ClearStyles();
    EXPECT_EQ(c.Add(u"d")->id(), 502) << "deleting styles frees no ids";
    EXPECT_THROW(c.AddWithId(u"e", 502), Error);
    c.Clear();
    EXPECT_EQ(c.Add(u"e")->id(), 101);

    // A number-style name carries its id after "NumSty_", and the counter moves past that id, so
    // an unnamed add gets 301.
    auto& n = props.NumberStyles();
    n.Clear();
    EXPECT_EQ(n.Add(u"NumSty_300")->id(), 300);
    EXPECT_EQ(n.Add(u"")->id(), 301) << "was 101: a name-made id must advance the counter";
    // The "OutSty<group>_<id>" form also sets FGroup, here group 2 with id 400.
    TQzRTFStyleElement* o = n.Add(u"OutSty2_400");
    EXPECT_EQ(o->id(), 400);
    EXPECT_EQ(o->FGroup, 2);
    // Adding an existing number-style name returns the existing style.
    EXPECT_EQ(n.Add(u"NumSty_300"), n.GetStyle(300));
    // Each of these names throws the same Error: another prefix, a missing group, an id that is
    // not a number, zero or too large, or no id at all.
    for (const char16_t* bad : {u"Foo", u"OutSty_5", u"NumSty_x", u"NumSty_0", u"NumSty_99999999999", u"OutSty3"}) {
        try {
            n.Add(bad);
            ADD_FAILURE() << U8(bad);
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Numberstyle name does not start with NumSty_") << U8(bad);
        }
    }
}

TEST(StyleCollection, MissCacheForgetsOnRenameAndIsBounded) {
    TQzRTFProps props;
    auto& c = props.ParStyles();
    // The miss for "Quote" is remembered. Renaming a style must drop remembered misses, or the new
    // name would still be reported missing.
    TQzRTFStyleElement* s = c.Add(u"Body");
    EXPECT_EQ(c.FindStyle(u"Quote"), nullptr);
    EXPECT_EQ(c.MissCount(), 1u);
    s->SetName(u"Quote");
    EXPECT_EQ(c.FindStyle(u"Quote"), s) << "a rename must clear remembered misses";
    // 3000 distinct misses stay within kMaxRememberedMisses, and a miss is still reported as
    // nullptr after the list is trimmed.
    for (int i = 0; i < 3000; ++i) c.FindStyle(u"m" + Utf8ToUtf16(std::to_string(i)));
    EXPECT_LE(c.MissCount(), TQzRTFStyleCollection::kMaxRememberedMisses);
    EXPECT_EQ(c.FindStyle(u"m2999"), nullptr);
}

TEST(StyleCollection, CircularBaseChainsEnd) {
    TQzRTFProps src, dst;
    auto& c = src.ParStyles();
    TQzRTFStyleElement* a = c.Add(u"A");
    TQzRTFStyleElement* b = c.Add(u"B");
    TQzRTFStyleElement* self = c.Add(u"Self");
    a->ASet(QzAT_IndentLeft, 100);
    // SetStyle with these false flags is not checked, which lets the test build the loops A to B
    // to A and Self to Self.
    a->SetStyle(b->id(), false, false);  // unchecked setter: closes a loop A -> B -> A
    b->SetStyle(a->id(), false, false);
    self->SetStyle(self->id(), false, false);
    EXPECT_EQ(c.CheckStyleIntegrity(nullptr, a->id()), qzStyleCircularReference);
    EXPECT_EQ(c.CheckStyleIntegrity(self, self->id()), qzStyleCircularReference);
    EXPECT_EQ(c.CheckStyleIntegrity(nullptr, 999), qzStyleUnknown);
    EXPECT_EQ(c.CheckStyleIntegrity(nullptr, 0), qzStyleOk);

    // AddCopy brings A's base chain along but stops where the chain returns to A. So dst holds two
    // styles, the copy keeps its indent and its base B, and no loop remains.
    const int id = dst.ParStyles().AddCopy(a);  // was endless recursion
    ASSERT_GT(id, 0);
    EXPECT_EQ(dst.ParStyles().Count(), 2);
    EXPECT_EQ(dst.ParStyles().GetStyle(id)->AGetDef(QzAT_IndentLeft, 0), 100);
    EXPECT_EQ(dst.ParStyles().CheckStyleIntegrity(nullptr, id), qzStyleOk);
    EXPECT_EQ(S(dst.ParStyles().GetStyle(id)->ABaseStyleName()), "B");
    // Copying the same name again returns the existing id, and nullptr gives 0.
    EXPECT_EQ(dst.ParStyles().AddCopy(a), id) << "the same name is reused";
    EXPECT_EQ(dst.ParStyles().AddCopy(nullptr), 0);

    // A loop read from a file is cut where it would close.
    TQzRTFProps loaded;
    // X and Y name each other and Z names itself, yet after loading every style passes the
    // integrity check.
    loaded.ParStyles().SetQzCSS("X=Style:'Y';\r\nY=Style:'X';\r\nZ=Style:'Z';\r\n", false);
    for (int i = 0; i < loaded.ParStyles().Count(); ++i)
        EXPECT_EQ(loaded.ParStyles().CheckStyleIntegrity(nullptr, loaded.ParStyles().Item(i)->id()), qzStyleOk);
}

TEST(NumberText, EveryMode) {
    struct Case { int mode; std::int64_t n; const char* want; };
    // Mode 1 is decimal with a sign. Modes 2 and 3 are upper and lower Roman for 1..3999, empty
    // for 0 or less and decimal above. Modes 4 and 5 are letters: 27 gives aa, 52 gives az, 702
    // gives zz, and 703 starts again at a. Mode 23 adds a leading zero, and the other listed modes
    // give no text.
    const Case cases[] = {
        {1, 42, "42"}, {1, 0, "0"}, {1, -3, "-3"},
        {2, 1994, "MCMXCIV"}, {3, 1994, "mcmxciv"}, {2, 4, "IV"}, {3, 3999, "mmmcmxcix"},
        {2, 0, ""}, {2, -7, ""}, {2, 4000, "4000"}, {2, 9000000000000LL, "9000000000000"},
        {5, 1, "a"}, {5, 26, "z"}, {5, 27, "aa"}, {5, 52, "az"}, {5, 702, "zz"}, {5, 703, "a"}, {4, 28, "AB"},
        {5, 0, ""}, {4, -1, ""}, {5, 9000000000000LL, "mv"},
        {23, 7, "07"}, {23, 12, "012"},
        {0, 5, ""}, {6, 5, ""}, {7, 5, ""}, {8, 5, ""}, {9, 5, ""}, {14, 5, ""}, {15, 5, ""}, {16, 5, ""},
        {19, 5, ""}, {20, 5, ""}, {22, 5, ""}, {24, 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(S(QzNumberInMode(c.mode, c.n)), c.want) << c.mode << " " << c.n;
}

TEST(NumberText, ModeTable) {
    // modes[v] is the mode for enum value v, from qz_none to qz_01, and the mapping holds both
    // ways. Every other listed mode maps back to qz_none.
    const int modes[] = {0, 24, 19, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 23};
    for (int v = qz_none; v <= qz_01; ++v) {
        EXPECT_EQ(QzModeOfNumberStyle(static_cast<TQzNumberStyle>(v)), modes[v]);
        EXPECT_EQ(QzNumberStyleOfMode(modes[v]), v);
    }
    for (int m : {9, 10, 11, 12, 13, 14, 17, 18, 20, 21, 22, 99}) EXPECT_EQ(QzNumberStyleOfMode(m), qz_none) << m;
    // Modes 7 to 19 and mode 24 are the non-counting ones.
    for (int m = 0; m <= 25; ++m) EXPECT_EQ(QzIsNonCountingMode(m), (m >= 7 && m <= 19) || m == 24) << m;
}

TEST(Numbering, DefaultSet) {
    TQzRTFProps props;
    auto& n = props.NumberStyles();
    struct Row { int id; int mode; const char* b; const char* a; const char* font; int indent; int group; int level; };
    // Ids 1 to 13 are one style per mode, 101 to 106 are bullet styles, and 107 to 115 are the
    // nine levels of outline group 1; every one is indented 360.
    const Row rows[] = {
        {1, 24, "l", "", "Wingdings", 360, 0, 0}, {2, 19, "l", "", "Wingdings", 360, 0, 0},
        {3, 1, "", ".", "", 360, 0, 0}, {4, 2, "", ".", "", 360, 0, 0}, {5, 3, "", ".", "", 360, 0, 0},
        {6, 4, "", ")", "", 360, 0, 0}, {7, 5, "", ")", "", 360, 0, 0}, {8, 6, "", "", "", 360, 0, 0},
        {9, 7, "", "", "", 360, 0, 0}, {10, 8, "", "", "", 360, 0, 0}, {11, 15, "", "", "", 360, 0, 0},
        {12, 16, "", "", "", 360, 0, 0}, {13, 23, "", "", "", 360, 0, 0},
        {101, 24, "p", "", "Wingdings", 360, 0, 0}, {102, 24, "n", "", "Wingdings", 360, 0, 0},
        {103, 24, "v", "", "Wingdings", 360, 0, 0}, {104, 24, "\u0178", "", "Wingdings", 360, 0, 0},
        {105, 24, "\u00B7", "", "Symbol", 360, 0, 0}, {106, 24, "\u00A7", "", "Wingdings", 360, 0, 0},
        {107, 2, "", ".", "", 360, 1, 1}, {108, 4, "", ".", "", 360, 1, 2}, {109, 1, "", ".", "", 360, 1, 3},
        {110, 5, "", ")", "", 360, 1, 4}, {111, 3, "(", ")", "", 360, 1, 5}, {112, 5, "(", ")", "", 360, 1, 6},
        {113, 1, "(", ")", "", 360, 1, 7}, {114, 1, "(", ")", "", 360, 1, 8}, {115, 1, "(", ")", "", 360, 1, 9},
    };
    ASSERT_EQ(n.Count(), static_cast<int>(std::size(rows)));
    for (const Row& r : rows) {
        const TQzRTFNumberingStyle* s = n.GetNumStyle(r.id);
        ASSERT_NE(s, nullptr) << r.id;
        EXPECT_EQ(s->AGetDef(QzAT_NumberMode, -1), r.mode) << r.id;
        EXPECT_EQ(S(s->TextB()), r.b) << r.id;
        EXPECT_EQ(S(s->TextA()), r.a) << r.id;
        EXPECT_EQ(S(s->Font()), r.font) << r.id;
        EXPECT_EQ(s->Indent(), r.indent) << r.id;
        EXPECT_EQ(s->FGroup, r.group) << r.id;
        EXPECT_EQ(s->FLevelInGroup, r.level) << r.id;
    }
    // Style 111 is lower Roman with "(" before and ")" after, so 2 becomes "(ii)".
    EXPECT_EQ(S(n.GetNumStyle(111)->GetNumberString(2)), "(ii)");

    TQzRTFProps legal;
    // With legal outlines as the default, each level's text repeats all higher levels. Level 2 at
    // number 4 therefore gives "1.4.", the level above counting as 1.
    legal.NumberStyles().FGenerateLegalOutlineAsDefault = true;
    legal.NumberStyles().InitOutlineStyles(false);
    const TQzRTFNumberingStyle* l9 = legal.NumberStyles().FindNumberStyle(-1, 9);
    ASSERT_NE(l9, nullptr);
    EXPECT_EQ(S(l9->NumberText()), "{1}.{2}.{3}.{4}.{5}.{6}.{7}.{8}.{9}.");
    EXPECT_EQ(l9->Indent(), 0);
    EXPECT_EQ(S(legal.NumberStyles().FindNumberStyle(-1, 2)->GetNumberString(4)), "1.4.");

    // Locked styles survive; with onlyIfNoLocked nothing else is made.
    n.GetNumStyle(3)->FLock = qzClearDoesNotDelete;
    n.InitOutlineStyles(true);
    EXPECT_EQ(n.Count(), 1);
    n.InitOutlineStyles(false);
    EXPECT_EQ(n.Count(), static_cast<int>(std::size(rows)));
    EXPECT_NE(n.GetNumStyle(3), nullptr);
}

TEST(Numbering, OutlineGroupsAndLookups) {
    TQzRTFProps props;
    auto& n = props.NumberStyles();
    std::vector<TQzRTFNumberingStyle*> styles;
    // Each of the nine new levels gets indent 200 and the template group 2 as its abstract, and
    // the new group becomes the default group.
    const int g = n.NewOutlineGroup(qzNumIncIndent, styles, 200);
    EXPECT_EQ(g, 3) << "group 1 is the default outline, 2 the abstract template";
    EXPECT_EQ(n._DefaultGroupNr, g);
    ASSERT_EQ(styles.size(), 9u);
    const char* texts[] = {"{1})", "{2})", "{3})", "({4})", "({5})", "({6})", "{7}.", "{8}.", "{9}."};
    const int modes[] = {1, 5, 3, 1, 5, 3, 1, 5, 3};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(S(styles[i]->NumberText()), texts[i]);
        EXPECT_EQ(styles[i]->AGetDef(QzAT_NumberMode, 0), modes[i]);
        EXPECT_EQ(styles[i]->AGetDef(QzAT_Number_Abstract, 0), 2);
        EXPECT_EQ(styles[i]->Indent(), 200);
    }
    // With -1, level 1 comes from group 1 here. With a style id, the level is looked up in that
    // style's group.
    EXPECT_TRUE(n.FindNumberStyle(-1, 1) && n.FindNumberStyle(-1, 1)->FGroup == 1);
    EXPECT_EQ(n.FindNumberStyle(styles[0]->id(), 4), styles[3]);
    // Level 0 is treated as level 1 of the group.
    EXPECT_EQ(n.FindNumberStyle(styles[5]->id(), 0), styles[0]) << "level 0 restarts at level 1 of the group";
    EXPECT_EQ(n.GetOutlineGroupId(styles[2]->id()), g);
    EXPECT_EQ(n.GetOutlineGroupId(9999), -1);
    // Group 0 has no outline, and level 42 lies beyond nine and yields the last level of group g.
    EXPECT_EQ(n.AddOutlineStyle(0, 1), nullptr);
    EXPECT_EQ(n.AddOutlineStyle(g, 42), styles[8]);
    // AddNumberStyle reuses a style with the same mode and texts, here default 7. A new
    // combination gets an id above the defaults' 115.
    const int id = n.AddNumberStyle(qz_a, u"", u")", u"", 0, 0, false, 0, 0);
    EXPECT_EQ(id, 7) << "the default lower-letter style matches";
    EXPECT_GT(n.AddNumberStyle(qz_a, u"", u"]", u"", 0, 0, false, 0, 0), 115);
    EXPECT_EQ(n.FindBulletStyle()->id(), 1);
    std::vector<std::pair<std::u16string, int>> outlines;
    // Each outline is described by its level texts with the number 1.
    ASSERT_EQ(n.GetOutlineList(outlines), 2) << "the abstract group is not listed";
    EXPECT_EQ(S(outlines[0].first), "I. A. 1. a) (i) (a) (1) (1) (1) ");
    EXPECT_EQ(S(outlines[1].first), "1) a) i) (1) (a) (i) 1. a. i. ");
    EXPECT_EQ(outlines[1].second, g);
    // With -1, FGroupItems is filled from the default group g. Entry 4 holds styles[4] and its
    // text for number 1, "a".
    n.InitGroupArray(-1);
    EXPECT_EQ(n.FGroupItems[4].style, styles[4]);
    EXPECT_EQ(S(n.FGroupItems[4]._TmpLevelText), "a");
    // A value set on the abstract group's style shows through TextStyleInherited of styles[1].
    // Values the style sets itself, such as mode 5, take precedence.
    n.AddOutlineStyle(2, 1)->ASet(QzAT_Number_SPACE, 77);  // first style of the abstract group
    const auto inherited = styles[1]->TextStyleInherited();
    EXPECT_EQ(inherited->AGetDef(QzAT_Number_SPACE, 0), 77);
    EXPECT_EQ(inherited->AGetDef(QzAT_NumberMode, 0), 5) << "own values win";
    TQzTextStyle dest(&props);
    // Level 3 at indent 200 gives a left indent of 3 * 200 = 600 and a hanging first line of -200.
    // nullptr removes the left indent from dest.
    QzApplyIndents(styles[2], dest);
    EXPECT_EQ(dest.AGetDef(QzAT_IndentLeft, 0), 600);
    EXPECT_EQ(dest.AGetDef(QzAT_IndentFirst, 0), -200);
    QzApplyIndents(nullptr, dest);
    EXPECT_FALSE(dest.AHasAttrib(QzAT_IndentLeft));
}

class RenumberTest : public ::testing::Test, public testutil::DocFixture {
protected:
    // One paragraph per entry: numbering style id (0 = none) and level.
    std::vector<TParagraph*> Build(std::initializer_list<std::pair<int, int>> pars) {
        std::vector<TParagraph*> out;
        for (auto [id, level] : pars) {
            TParagraph* p = AddPar(body, u"x");
            if (id) p->ASet(QzAT_NumberStyle, id);
            if (level) p->ASet(QzAT_NumberLevel, level);
            out.push_back(p);
        }
        return out;
    }
    std::vector<int> Numbers(const std::vector<TParagraph*>& ps, const TQzNumberingOptions& o = {}) {
        // Renumbers the whole body before reading each Number, so every call sees the current
        // attributes.
        QzRenumberText(*body, nullptr, o);
        std::vector<int> v;
        for (auto* p : ps) v.push_back(p->Number);
        return v;
    }
    std::vector<std::string> Texts(const std::vector<TParagraph*>& ps) {
        std::vector<std::string> v;
        for (auto* p : ps) v.push_back(S(QzGetNumberText(*p)));
        return v;
    }
};

TEST_F(RenumberTest, SimpleListsRestartsAndBullets) {
    auto ps = Build({{3, 0}, {3, 0}, {3, 0}});
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 2, 3}));
    // A start value resets the counter at that paragraph, and the next paragraph continues from
    // it.
    ps[1]->ASet(QzAT_NumberStart, 5);
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 5, 6}));
    ps[1]->ADel(QzAT_NumberStart);
    ps[1]->ASet(QzAT_NumberStyle, 1);  // a bullet keeps the counter running
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(Texts(ps), (std::vector<std::string>{"1.", "l", "2."}));
    ps[1]->ASet(QzAT_NumberStyle, 4);  // another counting style restarts both ways
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Texts(ps), (std::vector<std::string>{"1.", "I.", "1."}));
    ps[1]->ADel(QzAT_NumberStyle);
    // Without a style the middle paragraph gets 0 while the list continues at 2.
    // AutoRestartSimpleNumbering starts it again at 1.
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Numbers(ps, {.AutoRestartSimpleNumbering = true}), (std::vector<int>{1, 0, 1}));
    ps[1]->ASet(QzAT_NumberStyle, 3);
    // Skip gives number 0 and empty text but does not break the list, so the third paragraph is
    // still 2.
    ps[1]->ASet(QzAT_NumberFLAGS, QzNumberFlag_Skip);
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Texts(ps)[1], "");
}

TEST_F(RenumberTest, OutlineLevelsAndLevelTexts) {
    auto ps = Build({{107, 1}, {107, 2}, {107, 2}, {107, 1}, {107, 2}, {107, 5}, {107, 5}});
    // Each level counts on its own and restarts after a higher level, so the level 2 after the
    // second level 1 is 1 again; level 5 runs 1, 2.
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(ps[1]->NumGroup, 1);
    EXPECT_EQ(Texts(ps), (std::vector<std::string>{"I.", "A.", "B.", "II.", "A.", "(i)", "(ii)"}));

    // Level 2 switches to decimal with "{1}.{2}", which puts the level-1 number in front of its
    // own.
    TQzRTFNumberingStyle* l2 = doc.RTFProps()->NumberStyles().FindNumberStyle(-1, 2);
    l2->SetNumberText(u"{1}.{2}");
    doc.RTFProps()->NumberStyles().FindNumberStyle(-1, 1)->ASet(QzAT_NumberMode, 1);
    l2->ASet(QzAT_NumberMode, 1);
    ps[3]->ASet(QzAT_NumberStart, 3);
    // Three more level-2 paragraphs follow ps[4] and count 2, 3, 4. The last reads "3.4" because
    // ps[3] started level 1 at 3.
    ps.push_back(Build({{107, 2}, {107, 2}, {107, 2}})[2]);
    Numbers(ps);
    EXPECT_EQ(ps.back()->Number, 4);
    EXPECT_EQ(S(QzGetNumberText(*ps.back())), "3.4");

    // Numbering through a named style; the paragraph's own level wins.
    TQzTextStyle* heading = doc.RTFProps()->ParStyles().Add(u"Heading");
    heading->ASet(QzAT_NumberStyle, 107);
    heading->ASet(QzAT_NumberLevel, 1);
    TParagraph* h = AddPar(body, u"h");
    h->SetStyle(heading, false, false);
    TParagraph* h2 = AddPar(body, u"h2");
    h2->SetStyle(heading, false, false);
    h2->ASet(QzAT_NumberLevel, 2);
    QzRenumberText(*body, nullptr);
    // h counts on from ps[3]'s 3 to 4. h2 takes level 2 from itself and shows "4.1".
    EXPECT_EQ(h->Number, 4);
    EXPECT_EQ(S(QzGetNumberText(*h2)), "4.1");
    // DisableNumberPropsInStyles ignores numbering that is reached only through the paragraph
    // style. Once the paragraph sets the style itself, level 2 resolves to l2.
    EXPECT_EQ(QzFindParNumberStyle(*h2, {.DisableNumberPropsInStyles = true}).style, nullptr);
    h2->ASet(QzAT_NumberStyle, 107);
    EXPECT_EQ(QzFindParNumberStyle(*h2, {.DisableNumberPropsInStyles = true}).style, l2);
}

TEST_F(RenumberTest, UsePrevPutsHigherLevelsInFront) {
    auto& n = doc.RTFProps()->NumberStyles();
    std::vector<TQzRTFNumberingStyle*> styles;
    // The new group's styles are all set to decimal, "." after the number, and UsePrev.
    const int g = n.AddOutlineGroup(styles, 1, 3);
    for (auto* s : styles) {
        s->ASet(QzAT_NumberMode, 1);
        s->SetTextA(u".");
        s->ASet(QzAT_NumberFLAGS, QzNumberFlag_UsePrev);
    }
    const int id = styles[0]->id();
    auto ps = Build({{id, 1}, {id, 2}, {id, 3}, {id, 2}});
    EXPECT_EQ(Numbers(ps), (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(ps[2]->NumGroup, g);
    // UsePrev puts the texts of all higher levels before a level's own, so level 3 reads "1.1.1.".
    // With true, QzGetNumberText gives just "1.".
    EXPECT_EQ(Texts(ps), (std::vector<std::string>{"1.", "1.1.", "1.1.1.", "1.2."}));
    EXPECT_EQ(S(QzGetNumberText(*ps[2], true)), "1.");
}

// Paragraph styles carry the numbering; every level shows the levels above it.
TEST_F(RenumberTest, NumberingByParagraphStyles) {
    auto& c = doc.RTFProps()->ParStyles();
    TQzRTFStyleElement* h1 = c.Add(u"H1");
    h1->ASet(QzAT_NumberMode, 1);
    h1->ASet(QzAT_NumberLevel, 1);
    h1->ASetStringPropW(QzAT_NumberTEXTA, u".");
    TQzRTFStyleElement* h2 = c.Add(u"H2");
    h2->ASet(QzAT_NumberMode, 5);
    h2->ASet(QzAT_NumberLevel, 2);
    h2->ASetStringPropW(QzAT_NumberTEXTA, u")");
    TQzRTFStyleElement* h2b = c.Add(u"H2 based");  // inherits the numbering of its base
    h2b->ASetBaseStyle(h2);
    TQzRTFStyleElement* plain = c.Add(u"Plain");
    struct Row { TQzRTFStyleElement* style; int number; const char* text; };
    const Row rows[] = {
        {h1, 1, "1. x"}, {h2, 1, "1.a) x"}, {h2b, 2, "1.b) x"}, {plain, 0, "x"},
        {h1, 2, "2. x"}, {h2, 1, "2.a) x"}, {h1, 3, "3. x"},
    };
    std::vector<TParagraph*> ps;
    for (const Row& r : rows) {
        ps.push_back(AddPar(body, u"x"));
        ps.back()->SetStyle(r.style, false, false);
    }
    // Without the format flag, styles that carry a mode and a level but no NumberStyle give every
    // paragraph 0.
    body->RenumberText();
    for (TParagraph* p : ps) EXPECT_EQ(p->Number, 0) << "styles without NumberStyle number nothing by default";

    // With qzfNumberingControlledByStyles the style values count. H1 is level 1 decimal, and H2 is
    // level 2 letters shown after the level-1 number. H2 based inherits from H2, and Plain gets no
    // number and no prefix.
    doc.FFormatOptions |= qzfNumberingControlledByStyles;
    body->RenumberText();
    for (size_t i = 0; i < ps.size(); ++i) {
        EXPECT_EQ(ps[i]->Number, rows[i].number) << i;
        EXPECT_EQ(U8(ps[i]->GetText(false, true, false)), rows[i].text) << i;
    }
    // A paragraph's own mode wins over its style; without a level it counts as a simple list.
    ps[3]->ASet(QzAT_NumberMode, 3);
    ps[3]->ASet(QzAT_NumberStart, 4);
    body->RenumberText();
    EXPECT_EQ(U8(ps[3]->GetText(false, true, false)), "iv x");
    // ps[3] now counts as a simple list, so the outline counters are untouched and ps[4] stays at
    // 2.
    EXPECT_EQ(ps[4]->Number, 2) << "the simple item leaves the outline counters alone";
}

// Items of HTML lists without numbering of their own count per list and per depth.
TEST_F(RenumberTest, HtmlListItems) {
    // list turns a paragraph into a list container with a mode, and item appends a list-item child
    // holding the text.
    auto list = [&](TParagraph* at, int mode) {
        at->SetParagraphType(qzIsHTML_UOL);
        at->ASet(QzAT_NumberMode, mode);
        return at;
    };
    auto item = [&](TParagraph* ul, const char16_t* text) {
        TParagraph* li = ul->AppendChild();
        li->SetParagraphType(qzIsHTML_LI);
        li->Insert(0, text, 0u);
        return li;
    };
    TParagraph* ol = list(AddPar(body, u""), 1);
    std::vector<TParagraph*> ps{item(ol, u"a"), item(ol, u"b")};
    // The inner list counts separately, in letters. After it, the outer list continues at 3.
    TParagraph* inner = list(ps[1]->AppendChild(), 5);  // nested below the second item
    ps.push_back(item(inner, u"b1"));
    ps.push_back(item(inner, u"b2"));
    ps.push_back(item(ol, u"c"));
    // A paragraph between lists ends the count, so the next list starts again at 1.
    ps.push_back(AddPar(body, u"between"));
    TParagraph* ol2 = list(AddPar(body, u""), 1);
    ps.push_back(item(ol2, u"d"));
    TParagraph* ul = list(AddPar(body, u""), 24);
    ps.push_back(item(ul, u"e"));
    TParagraph* own = item(ul, u"f");  // its own numbering wins
    own->ASet(QzAT_NumberStyle, 4);
    ps.push_back(own);
    body->RenumberText();
    std::vector<std::string> texts;
    for (TParagraph* p : ps) texts.push_back(U8(p->GetText(false, true, false)));
    EXPECT_EQ(texts, (std::vector<std::string>{"1. a", "2. b", "a) b1", "b) b2", "3. c", "between", "1. d", "l e",
                                                "I. f"}));
    // The container itself gets no number. GetText with false as its second argument leaves out
    // the number prefix.
    EXPECT_EQ(ol->Number, 0);
    EXPECT_EQ(U8(ps[1]->GetText(false, false, false)), "b");
}

// Clearing with styles brings back the default numbering, also for props other documents share.
TEST(NumberingClear, ClearWithStylesRecreatesDefaults) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared props" : "own props");
        testutil::DocFixture f;
        TQzRTFDataCollection other;
        // The no-op deleter lets other share f.doc's props without owning them. The reset at the
        // end drops that share before f is destroyed.
        if (shared) other.SetRTFProps(std::shared_ptr<TQzRTFProps>(f.doc.RTFProps(), [](TQzRTFProps*) {}));
        auto& n = f.doc.RTFProps()->NumberStyles();
        const int count = n.Count();
        n.GetNumStyle(3)->SetTextA(u"#");
        n.AddNumberStyle(qz_1, u"[", u"]", u"", 0, 0, false, 0, 0);
        ASSERT_EQ(n.Count(), count + 1);
        // Clear(true, true) discards the edited style 3 and the added style and recreates the
        // defaults, also when the props are shared.
        f.doc.Clear(true, true);
        auto& after = f.doc.RTFProps()->NumberStyles();
        EXPECT_EQ(after.Count(), count);
        EXPECT_EQ(U8(after.GetNumStyle(3)->TextA()), ".");
        if (shared) other.SetRTFProps(nullptr);
    }
}

// A footnote whose first paragraph holds only its reference mark takes the loaded note's style.
TEST(NumberingInsert, FootnoteFirstParagraphTakesLoadedStyle) {
    for (TQzPagePropertyKind kind : {qzIsFootnote, qzIsBody}) {
        testutil::DocFixture f;
        TQzRTFStyleElement* note = f.doc.RTFProps()->ParStyles().Add(u"Footnote Text");
        TQzRTFDataBlock* dest = kind == qzIsFootnote ? f.doc.Append(qzIsFootnote, qzraIgnored, u"", 0) : f.body;
        TParagraph* mark = dest->FirstPar();
        // The mark paragraph starts with a footnote reference object.
        mark->AppendObject(std::make_unique<TQzTextObj>(qzobjFootnote), 0u);
        TQzRTFDataBlock* loaded = f.Loaded({u"note", u"more"});
        loaded->FirstPar()->SetStyle(note, false, false);
        int last = 0;
        // The loaded first paragraph merges into mark at position 1, so mark holds the object plus
        // "note", 5 characters. Mark takes the loaded style only inside a footnote block.
        f.doc.InsertRTFData(loaded, dest, mark, 1, last, false, false);
        EXPECT_EQ(mark->StyleId(), kind == qzIsFootnote ? note->id() : 0) << kind;
        EXPECT_EQ(mark->CharCount(), 5);
    }
}

class StyleSheetText : public ::testing::Test, public testutil::DocFixture {};

TEST_F(StyleSheetText, RoundTripAndRemapping) {
    TQzRTFProps& props = *doc.RTFProps();
    auto& c = props.ParStyles();
    TQzRTFStyleElement* normal = c.Add(u"Normal");
    normal->ASet(QzAT_IndentLeft, 720);
    normal->SetIsDefault(true);
    normal->FLock = qzClearDoesNotDelete;
    TQzRTFStyleElement* heading = c.Add(u"Heading 1");
    heading->ASetBaseStyle(normal);
    heading->SetNextStyleName(u"Normal");
    heading->ASetFontName(u"Georgia");
    TQzRTFStyleElement* emph = c.Add(u"Emphasis");
    emph->FKind = qzIsCharStyle;
    emph->FLock = qzLoadDoesNotOverride;
    emph->ASet(QzAT_CharStyleON, 2);
    c.Add(u"Gone");
    // Writes one line per style: the name, flags such as Default and NoClear, then the style's own
    // properties.
    const std::string sheet = c.GetQzCSS();
    EXPECT_EQ(sheet.substr(0, sheet.find("\r\n") + 2), "Normal=Default:1;NoClear:1;" + normal->AGetQzSS(true, true, true, false, false) + "\r\n");

    TQzRTFProps other;
    // Loading reproduces the sheet exactly, sets the default style and reconnects the base style
    // by its name.
    other.ParStyles().SetQzCSS(sheet, false);
    EXPECT_EQ(other.ParStyles().GetQzCSS(), sheet) << "byte for byte";
    EXPECT_EQ(other.ParStyles().DefaultStyle(), 101);
    EXPECT_EQ(other.ParStyles().GetStyle(u"Heading 1")->ABaseStyle(), other.ParStyles().GetStyle(u"Normal"));
    EXPECT_EQ(other.ParStyles().GetStyle(u"Emphasis")->FLock, qzLoadDoesNotOverride);
    TQzRTFProps copy;
    copy.ParStyles().Assign(c);
    EXPECT_EQ(copy.ParStyles().GetQzCSS(), sheet);

    // Paragraph and character-style references follow the names into the new ids.
    TParagraph* p1 = AddPar(body, u"a");
    p1->SetStyle(heading, false, false);
    TParagraph* p2 = AddPar(body, u"b");
    p2->SetStyle(c.GetStyle(u"Gone"), false, false);
    TQzCharAttr ca;
    ca.Set(QzAT_CharStyleSheet, static_cast<std::uint16_t>(emph->id()));
    const int attr = props.Attributes().GetIndex(ca);
    p1->ASet(QzAT_CharStyleSheet, emph->id());
    const std::string reordered = "Emphasis=CharStyleON:2;\r\nHeading 1=Style:'Normal';\r\nNormal=IndentLeft:720;\r\nbad line\r\n";
    // Reassigns ids in the new order: Emphasis 101, Heading 1 102, Normal 103. The line without
    // "=" is skipped and Gone is dropped. Paragraph style ids and character-style ids, both in
    // paragraphs and in the attribute table, follow their names, and p2 falls back to 0.
    props.SetStylesheetQzCSS(reordered);
    EXPECT_EQ(S(c.GetStyleName(p1->StyleId())), "Heading 1");
    EXPECT_EQ(p1->StyleId(), 102);
    EXPECT_EQ(p2->StyleId(), 0) << "a style that is gone";
    EXPECT_EQ(p1->AGetDef(QzAT_CharStyleSheet, 0), 101);
    TQzCharAttr after;
    props.Attributes().GetCharAttr(static_cast<std::uint32_t>(attr), after);
    EXPECT_EQ(after.Get(QzAT_CharStyleSheet), 101) << "was left at the old id";
    EXPECT_EQ(c.Count(), 3);

    // Merging keeps the other styles and replaces the properties of known names.
    c.SetQzCSS("Normal=IndentLeft:10;\r\nExtra=IndentLeft:20;\r\n", true);
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(c.GetStyle(u"Normal")->AGetDef(QzAT_IndentLeft, 0), 10);
    EXPECT_EQ(p1->StyleId(), 102);
    c.GetStyle(u"Extra")->FLock = qzLoadDoesNotOverride;
    // qzLoadDoesNotOverride keeps Extra's value 20 against the merge.
    c.SetQzCSS("Extra=IndentLeft:30;\r\n", true);
    EXPECT_EQ(c.GetStyle(u"Extra")->AGetDef(QzAT_IndentLeft, 0), 20) << "locked against loading";
}

TEST(StyleSheetTextNumbering, RoundTrip) {
    TQzRTFProps a, b;
    // Default number styles are written as NumSty_<id> lines, and outline ones as
    // OutSty<group>_<id> with LevelInGroup.
    const std::string sheet = a.NumberStyles().GetQzCSS();
    EXPECT_NE(sheet.find("NumSty_13="), std::string::npos);
    EXPECT_NE(sheet.find("OutSty1_107=LevelInGroup:1;"), std::string::npos);
    b.NumberStyles().SetQzCSS(sheet, false);
    EXPECT_EQ(b.NumberStyles().GetQzCSS(), sheet);
    EXPECT_EQ(b.NumberStyles().FindNumberStyle(-1, 5)->FLevelInGroup, 5);
    // After loading, the counter continues past the highest default id, 115.
    EXPECT_EQ(b.NumberStyles().Add(u"")->id(), 116);
    // In merge mode the NumSty_2000 line creates a style with id 2000.
    b.NumberStyles().SetQzCSS("Bogus=NumberMode:1;\r\nNumSty_2000=NumberMode:3;\r\n", true);
    EXPECT_EQ(b.NumberStyles().GetNumStyle(2000)->AGetDef(QzAT_NumberMode, 0), 3);
}

}  // namespace
}  // namespace lumvex
