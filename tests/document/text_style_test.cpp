// Property sets: storage, inheritance, templates, character styles, borders and tab stops.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "document/rtf_props.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

class TextStyleTest : public ::testing::Test {
protected:
    // The property owner that every style in these tests shares.
    TQzRTFProps props;
    TQzTextStyle set{&props};

    // Lists the attribute codes in storage order by reading each slot in turn.
    std::vector<int> Codes(const TQzTextStyle& s) {
        std::vector<int> out;
        for (int i = 0; i < s.ACountAttr(); ++i) {
            int code = 0, value = 0;
            s._AGetQzAT_GetValue(i, code, value);
            out.push_back(code);
        }
        return out;
    }
    // A chain s1 <- s2 <- ... <- sN, each based on the one before; returns the last.
    TQzTextStyle* Chain(int n) {
        TQzTextStyle* prev = nullptr;
        for (int i = 1; i <= n; ++i) {
            // Names run SB, SC and so on, built as 'A' + i.
            TQzTextStyle* s = props.ParStyles().Add(u"S" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
            // Each new style is based on the previous one, so the style returned last has the
            // longest chain.
            if (prev) s->ASetBaseStyle(prev);
            prev = s;
        }
        return prev;
    }
};

TEST_F(TextStyleTest, SetGetDeleteKeepStorageOrder) {
    // ASet returns the previous value, 0 when the attribute was absent. Setting the same value
    // again does not add a second entry.
    EXPECT_EQ(set.ASet(17, 720), 0);
    EXPECT_EQ(set.ASet(17, 720), 0);
    EXPECT_EQ(set.ACountAttr(), 1);
    EXPECT_EQ(set.ASet(17, 360), 720);
    set.ASet(17, -100);
    EXPECT_EQ(set.AGetDef(17, 0), -100);
    // A value of (1 << 24) + 5 reads back as 5, while -100 was kept as written.
    set.ASet(17, (1 << 24) + 5);
    EXPECT_EQ(set.AGetDef(17, 0), 5);
    set.AClear();
    set.ASet(17, 1);
    set.ASet(18, 2);
    set.ASet(19, 3);
    // Deleting removes the slot. Setting 18 again appends it after 19 instead of restoring its old
    // place.
    set.ADel(18);
    EXPECT_EQ(Codes(set), (std::vector<int>{17, 19}));
    set.ASet(18, 4);
    EXPECT_EQ(Codes(set), (std::vector<int>{17, 19, 18}));
    // Setting the neutral value 0 removes the attribute.
    set.ASetNeutral(19, 0);
    EXPECT_FALSE(set.AHasAttrib(19));
    // ASetAdd ORs bits in and ASetDel clears them, so 3 with bit 1 cleared gives 2. AGetFlag
    // answers true for a set bit, false for a clear one, and ignore when the attribute is absent.
    set.ASetAdd(90, 3);
    set.ASetDel(90, 1);
    EXPECT_EQ(set.AGetDef(90, 0), 2);
    EXPECT_EQ(set.AGetFlag(90, 2), tsTRUE);
    EXPECT_EQ(set.AGetFlag(90, 1), tsFALSE);
    EXPECT_EQ(set.AGetFlag(91, 1), tsIgnore);
    // AInc clamps at its minimum of 0, so -50 on an absent attribute stores 0, not the default -1.
    set.AInc(20, -50, 0);
    EXPECT_EQ(set.AGetDef(20, -1), 0);
    set.ADelAttr(true, true, true);
    EXPECT_EQ(set.ACountAttr(), 0);
}

TEST_F(TextStyleTest, ColoursStringsAndFonts) {
    set.ASetColor(50, 0);
    // Black is stored as index 15, but AGetColor still returns 0. clNone removes the attribute.
    EXPECT_EQ(set.AGetDef(50, -1), 15) << "black is stored as BlackColorIndex";
    EXPECT_EQ(set.AGetColor(50), 0);
    set.ASetColor(50, clNone);
    EXPECT_FALSE(set.AHasAttrib(50));
    EXPECT_EQ(set.AGetColor(50), clNone);
    // The digits of "#123456" are read in order as red, green and blue, and red ends up in the low
    // byte: 0x563412.
    set.ASetColorString(51, u"#123456");
    EXPECT_EQ(set.AGetColor(51), 0x563412);
    try {
        // A number code that is not a string property refuses string access with an exception.
        set.AGetStringPropW(17);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "17 is is not a string property number!");
    }
    EXPECT_THROW(set.ASetStringPropW(1, u"x"), Error);
    set.ASetStringPropW(QzAT_PAR_NAME, u"Überschrift");
    EXPECT_EQ(set.AGetStringPropW(QzAT_PAR_NAME), u"Überschrift");
    // Code 200 is accepted as a string property.
    set.ASetStringPropW(200, u"free code");
    EXPECT_EQ(set.AGetStringPropW(200), u"free code");
    set.ASetFontName(u"Georgia");
    EXPECT_EQ(set.AGetFontName(), u"Georgia");
    // An empty font name removes the font attribute.
    set.ASetFontName(u"");
    EXPECT_FALSE(set.AHasAttrib(QzAT_CharFont));
}

TEST_F(TextStyleTest, NameLockAndNilProps) {
    set.SetName(u"Heading");
    // Once qzstyDontChangeName is set, SetName throws and the old name stays.
    set.SetStyleProps(set.StyleProps() | qzstyDontChangeName);
    try {
        set.SetName(u"Other");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Name cannot be modified");
    }
    EXPECT_EQ(set.GetName(), u"Heading");
}

TEST_F(TextStyleTest, InheritanceThroughTenBaseStyles) {
    // Chain(11) returns the last of eleven styles, and set is based on it.
    TQzTextStyle* root = Chain(11);  // root of a chain of eleven styles
    TQzTextStyle* deepest = props.ParStyles().Find(101);
    deepest->ASet(QzAT_IndentLeft, 333);
    props.ParStyles().Find(102)->ASet(QzAT_IndentRight, 44);
    set.SetStyle(root, false, false);
    // Lookup follows at most ten base styles. From set, style 102 is reached but 101, one step
    // further, is not. The chain's own last style still reaches 101.
    EXPECT_EQ(set.AGetDefInherited(QzAT_IndentRight, -1), 44) << "ten sets up";
    EXPECT_EQ(set.AGetDefInherited(QzAT_IndentLeft, -1), -1) << "eleven sets up is beyond the chain";
    EXPECT_EQ(root->AGetDefInherited(QzAT_IndentLeft, -1), 333);
    EXPECT_EQ(set.AGetDefOrStyle(QzAT_IndentRight, 0), 44);
    props.ParStyles().Find(103)->ASet(QzAT_BorderFlags, 1);
    // A border flag read through a style comes back with QzBRD_FromStyle added.
    EXPECT_EQ(set.AGetDefOrStyle(QzAT_BorderFlags, 0), 1 | QzBRD_FromStyle);
    EXPECT_EQ(set.AGetFlagInherited(QzAT_BorderFlags, 1), tsTRUE);
    root->ASet(QzAT_ParFlags, 4);
    set.ASet(QzAT_ParFlags, 1);
    int flags = 0;
    // Flags from set and its base chain are ORed together: 1 | 4 = 5.
    EXPECT_TRUE(set.AGetAllInheritedFlags(QzAT_ParFlags, flags));
    EXPECT_EQ(flags, 5);
}

TEST_F(TextStyleTest, LoopsEndWithoutHanging) {
    TQzTextStyle* a = props.ParStyles().Add(u"A");
    TQzTextStyle* b = props.ParStyles().Add(u"B");
    b->ASetBaseStyle(a);
    try {
        // A direct two-style loop is rejected with an exception.
        a->ASetBaseStyle(b);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Circular reference!");
    }
    // The name form does not throw and sets no base, so StyleId stays 0.
    a->SetABaseStyleName(u"b");  // the name form refuses quietly
    EXPECT_EQ(a->StyleId(), 0);
    // A style based on itself reads back as having no base.
    a->SetStyle(a, false, false);  // based on itself: detached when read
    EXPECT_EQ(a->ABaseStyle(), nullptr);
    EXPECT_EQ(a->StyleId(), 0);
    int v = 0;
    // b is based on a, and neither defines the attribute, so the lookup ends with false.
    EXPECT_FALSE(b->AGetInherited(QzAT_IndentLeft, v));
}

TEST_F(TextStyleTest, TemplateRedirectionAndLoops) {
    TQzTextStyle tmpl(&props), par(&props);
    // With a source template, writes go to the template: 17 lands in tmpl, while ParID stays on
    // par itself.
    par.SetSourceTemplate(&tmpl);
    par.ASet(17, 500);
    par.ASet(QzAT_ParID, 7);
    EXPECT_EQ(tmpl.AGetDef(17, 0), 500);
    EXPECT_FALSE(par.AHasAttrib(17) && !tmpl.AHasAttrib(17));
    EXPECT_EQ(tmpl.AGetDef(QzAT_ParID, 0), 0);
    EXPECT_EQ(par.AGetDef(QzAT_ParID, 0), 7);
    // Tab stops are also written to the template.
    par.TabstopAdd(720, tkLeft, tkNoFill, 0);
    EXPECT_EQ(tmpl.TabstopCount(), 1);
    // With qzstyIgnoreTemplate, par reads its own storage, which never received 17.
    par.SetStyleProps(par.StyleProps() | qzstyIgnoreTemplate);
    EXPECT_EQ(par.AGetDef(17, 0), 0);

    TQzTextStyle self(&props);
    // A style that is its own template throws on read and has its template cleared.
    self.SetSourceTemplate(&self);
    int v = 0;
    try {
        self.AGet(17, v);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Textstructure problem");
    }
    EXPECT_EQ(self.SourceTemplate(), nullptr);

    TQzTextStyle x(&props), y(&props), z(&props);
    x.SetSourceTemplate(&y);
    y.SetSourceTemplate(&z);
    // A three-style template loop is detected on both write and read.
    z.SetSourceTemplate(&x);
    try {
        x.ASet(17, 1);
        FAIL() << "was an endless loop";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Circular reference!");
    }
    EXPECT_THROW(y.AGet(18, v), Error);
}

TEST_F(TextStyleTest, CharacterStylesKeepExplicitOff) {
    TQzTextStyle* bold = props.ParStyles().Add(u"Bold");
    bold->ASetCharStyle(tsTRUE, QzSTY(afsBold));
    set.SetStyle(bold, false, false);
    // An explicit off over a bold base is stored as a setting, not as an absence.
    set.ASetCharStyle(tsFALSE, QzSTY(afsBold));
    EXPECT_EQ(set.AGetCharStyle(QzSTY(afsBold)), tsFALSE);
    EXPECT_TRUE(set.AHasAttrib(QzAT_CharStyleON)) << "an off state is stored, not left out";
    TQzCharAttr ca;
    // The mask bit is set and the ON bit is clear, so the explicit off wins over the base.
    set.AGetStyleCharAttr(ca, true, true);
    EXPECT_EQ(ca.Get(QzAT_CharStyleMask) & 1, 1);
    EXPECT_EQ(ca.Get(QzAT_CharStyleON) & 1, 0) << "was bold: the off state needed ON >= 1";
    // tsIgnore removes the explicit state, so the base's bold shows through.
    set.ASetCharStyle(tsIgnore, QzSTY(afsBold));
    set.AGetStyleCharAttr(ca, true, true);
    EXPECT_EQ(ca.Get(QzAT_CharStyleON) & 1, 1) << "undefined again: inherited bold";
    EXPECT_EQ(set.AGetCharStyle(QzSTY(afsBold)), tsIgnore);

    TQzCharAttr props1;
    props1.Set(QzAT_CharStyleMask, 1);
    props1.Set(QzAT_CharStyleON, 0);
    // AGetCharProps only fills bits not already in the mask. Bold, already defined as off, stays
    // 0, and italic is added: mask 3, ON 2.
    set.ASetCharStyle(tsTRUE, QzSTY(afsItalic) | QzSTY(afsBold));
    set.AGetCharProps(props1, true, false);
    EXPECT_EQ(props1.Get(QzAT_CharStyleMask), 3);
    EXPECT_EQ(props1.Get(QzAT_CharStyleON), 2) << "bits already defined stay";
}

TEST_F(TextStyleTest, MergeCopyAndCompare) {
    TQzTextStyle src(&props);
    src.ASet(6, 3);
    src.ASet(7, 3);
    src.ASet(17, 100);
    set.ASet(6, 1);
    set.ASet(7, 0);
    set.ASet(17, 50);
    // With false, codes 6 and 7 are combined with src as shown, while 17 keeps its own 50. With
    // true, 17 is replaced by 100.
    set.AMerge(src, false);
    EXPECT_EQ(set.AGetDef(6, 0), 3);
    EXPECT_EQ(set.AGetDef(7, 0), 2);
    EXPECT_EQ(set.AGetDef(17, 0), 50);
    set.AMerge(src, true);
    EXPECT_EQ(set.AGetDef(17, 0), 100);
    TQzTextStyle empty(&props);
    // Merging into an empty style copies every setting.
    empty.AMerge(src, false);
    EXPECT_TRUE(empty.AIsEqual(src));
    auto copy = src.CreateStyleCopy();
    EXPECT_TRUE(copy->AIsEqual(src));
    copy->ASet(18, 1);
    EXPECT_FALSE(copy->AIsEqual(src));
    // Removes settings equal to those in src, leaving only 18.
    copy->ADeleteEqualSettings(src);
    EXPECT_EQ(Codes(*copy), (std::vector<int>{18}));
    TQzTextStyle other(&props);
    other.ASet(17, 100);
    other.ASet(20, 5);
    TQzTextStyle keep(&props);
    keep.Assign(src);
    // Keeps only settings equal in other, so 17=100 survives and 6 and 7 go.
    keep.ADeleteDifferentSettings(other);
    EXPECT_EQ(Codes(keep), (std::vector<int>{17}));
    // Codes defined in other within 17..30 but missing here are set to 0, so 20 reads 0.
    keep.ASetUndefinedParSettingsToNull(other, 17, 30);
    EXPECT_EQ(keep.AGetDef(20, -1), 0);
    keep.ADelAllDefinedIn(other);
    EXPECT_EQ(keep.ACountAttr(), 0);
    // Copies only the codes 0..16 from src, which are 6 and 7.
    keep.ACopy(src, 0, 16);
    EXPECT_EQ(Codes(keep), (std::vector<int>{6, 7}));
}

TEST_F(TextStyleTest, BordersReadOwnSideAllSidesOrBase) {
    TQzTextStyle* base = props.ParStyles().Add(u"Boxed");
    set.ASet(QzAT_BorderFlags, 1);
    set.ASet(QzAT_BorderWidthL, 10);
    EXPECT_EQ(set.AGetBorderWidth(BlLeft), 0);
    set.ASet(QzAT_BorderWidthL, 15);
    EXPECT_EQ(set.AGetBorderWidth(BlLeft), 15);
    // The all-sides type also answers for the left side.
    set.ASet(QzAT_BorderType, 3);
    EXPECT_EQ(set.AGetBorderType(BlLeft), 3) << "all-sides code";
    // No top flag bit and no base style gives -1.
    EXPECT_EQ(set.AGetBorderWidth(BlTop), -1) << "no side bit and no base";
    base->ASet(QzAT_BorderFlags, 2);
    base->ASet(QzAT_BorderWidthT, 40);
    // The base style defines the top flag and width, so the top reads 40.
    set.SetStyle(base, false, false);
    EXPECT_EQ(set.AGetBorderWidth(BlTop), 40);
    TBorder border;
    // LineType has bits for the left side and for enabled. The all-sides border type makes
    // UseAllBorder true.
    EXPECT_TRUE(set.AGetBorder(border, false, true, true));
    EXPECT_EQ(border.LineType, (1u << BlLeft) | (1u << BlEnabled));
    EXPECT_EQ(border.BorderWidth[BlLeft], 15);
    EXPECT_TRUE(border.UseAllBorder);
    TQzTextStyle copy(&props);
    // Writing the border to another style and reading it back keeps the line type, left width and
    // all-sides type.
    copy.ASetBorder(border);
    TBorder again;
    copy.AGetBorder(again, false, true, true);
    EXPECT_EQ(again.LineType, border.LineType);
    EXPECT_EQ(again.BorderWidth[BlLeft], 15);
    EXPECT_EQ(again.AllBorderType, 3);
    // The hash changes when another attribute is set. Setting an indent also makes
    // ANeedUpdateProps true.
    const int hash = set.ABorderHash();
    EXPECT_NE(hash, 0);
    EXPECT_FALSE(set.ANeedUpdateProps());
    set.ASet(QzAT_IndentLeft, 5);
    EXPECT_TRUE(set.ANeedUpdateProps());
    EXPECT_NE(set.ABorderHash(), hash);
}

TEST_F(TextStyleTest, TabStops) {
    EXPECT_TRUE(set.TabstopAdd(1440, tkLeft, tkNoFill, 0));
    EXPECT_TRUE(set.TabstopAdd(720, tkLeft, tkNoFill, 0));
    // A stop at an existing position replaces its kind, fill and colour and returns false, so the
    // count stays 2.
    EXPECT_FALSE(set.TabstopAdd(720, tkCenter, tkDots, 3));
    EXPECT_EQ(set.TabstopCount(), 2);
    int pos = 0, color = 0;
    TTabKind kind = tkLeft;
    TTabFill fill = tkNoFill;
    // Stops keep the order they were added in, so index 1 is the 720 stop.
    ASSERT_TRUE(set.TabstopGet(1, pos, kind, fill, color));
    EXPECT_EQ(pos, 720);
    EXPECT_EQ(kind, tkCenter);
    EXPECT_EQ(fill, tkDots);
    EXPECT_EQ(color, 3);
    // The packed word holds the kind in the low 3 bits, the fill from bit 3, the colour from bit
    // 6, and the position plus 14400 from bit 14.
    EXPECT_EQ(set.TabstopWord(1), static_cast<std::uint32_t>(tkCenter | (tkDots << 3) | (3 << 6) | ((720 + 14400) << 14)));
    set.TabStopSort();
    set.TabstopGet(0, pos, kind, fill, color);
    EXPECT_EQ(pos, 720);
    // An index out of range returns false and zeroes pos.
    EXPECT_FALSE(set.TabstopGet(5, pos, kind, fill, color));
    EXPECT_EQ(pos, 0);
    // -20000 is clamped to -14400, and 300000 to 247743.
    set.TabstopAdd(-20000, tkLeft, tkNoFill, 0);  // clamped rather than wrapped
    set.TabstopGet(2, pos, kind, fill, color);
    EXPECT_EQ(pos, -14400);
    set.TabstopAdd(300000, tkLeft, tkNoFill, 0);
    set.TabstopGet(3, pos, kind, fill, color);
    EXPECT_EQ(pos, 247743);
    set.TabstopMove(720, 800);
    EXPECT_EQ(set.TabstopFind(800), 3);
    set.TabstopClear();
    EXPECT_EQ(set.TabstopCount(), 0);
}

TEST_F(TextStyleTest, NextAndPreviousTabStop) {
    struct Case { const char* what; std::vector<std::pair<int, TTabKind>> tabs; int after, until, def; int answer, value; TTabKind kind; };
    // The answer is 10000 for a default stop, the index for an own stop, 0 when the stop lies
    // beyond until (its value is still returned), and -1 when there is none, which leaves value
    // untouched. A right tab beyond until is cut back to until.
    const Case cases[] = {
        {"default after 719", {}, 719, 10000, 720, 10000, 1440, tkLeft},
        {"default after 0", {}, 0, 10000, 720, 10000, 720, tkLeft},
        {"default beyond until", {}, 9500, 10000, 720, 0, 10080, tkLeft},
        {"right tab beyond until", {{9000, tkRight}}, 5000, 8000, 0, 0, 8000, tkRight},
        {"nearest own tab", {{3000, tkLeft}, {2000, tkCenter}, {1500, tkBarTab}}, 1000, 10000, 720, 1, 2000, tkCenter},
        {"none", {}, 0, 10000, 0, -1, -7, tkLeft},
    };
    for (const auto& c : cases) {
        TQzTextStyle s(&props);
        for (auto [p, k] : c.tabs) s.TabstopAdd(p, k, tkNoFill, 0);
        int value = -7;
        TTabKind kind = tkLeft;
        EXPECT_EQ(s.TabstopGetNext(c.after, c.until, c.def, value, kind), c.answer) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
    }
    TQzTextStyle* base = props.ParStyles().Add(u"Tabs");
    base->TabstopAdd(4000, tkDecimal, tkNoFill, 0);
    set.SetStyle(base, false, false);
    int value = 0;
    TTabKind kind = tkLeft;
    // When set has no stops of its own, the base style's decimal stop at 4000 is used.
    EXPECT_EQ(set.TabstopGetNext(0, 10000, 0, value, kind), 0) << "asks the base style";
    EXPECT_EQ(value, 4000);
    EXPECT_EQ(set.TabstopGetFirstPos(), 4000);
    set.TabstopAdd(1000, tkLeft, tkNoFill, 0);
    // The own stop at 1000 is the previous one before 2000.
    EXPECT_EQ(set.TabstopGetPrev(2000, value, 0, kind), 0);
    EXPECT_EQ(value, 1000);
    // With a default step of 720, the default stop 1440 is returned and marked with 10000.
    EXPECT_EQ(set.TabstopGetPrev(2000, value, 720, kind), 10000) << "default stop 1440 lies after";
    EXPECT_EQ(value, 1440);
    TQzTextStyle bare(&props);
    // A style with no stops answers the same default stop.
    EXPECT_EQ(bare.TabstopGetPrev(2000, value, 720, kind), 10000);
    EXPECT_EQ(value, 1440);
}

}  // namespace
}  // namespace lumvex
