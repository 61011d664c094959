// The property text form: writing, reading, escaping and round trips between props.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "base/unicode.h"
#include "document/prop_text.h"
#include "document/rtf_props.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

// Each test gets a fresh props table and a style set bound to it; `set` is declared after `props`,
// so it is built after the table whose address it keeps and destroyed before it.
class TextFormTest : public ::testing::Test {
protected:
    TQzRTFProps props;
    TQzTextStyle set{&props};
};

TEST_F(TextFormTest, WritesCodesInStorageOrder) {
    // Switching bold on writes two codes, CharStyleMask:1 (bold is defined) and CharStyleON:1
    // (bold is on), both stored before IndentLeft.
    set.ASetCharStyle(tsTRUE, QzSTY(afsBold));
    set.ASet(QzAT_IndentLeft, 720);
    // Writer flags as these cases show: with the second false, character codes come out as P
    // numbers while IndentLeft stays named; the fourth true turns every code into P<code>; the
    // fifth true uses abbreviations.
    EXPECT_EQ(set.AGetQzSS(false, true, false, false, false), "CharStyleMask:1;CharStyleON:1;IndentLeft:720;");
    EXPECT_EQ(set.AGetQzSS(false, true, false, false, true), "cSM:1;cSO:1;IL:720;");
    EXPECT_EQ(set.AGetQzSS(false, false, false, false, false), "P6:1;P7:1;IndentLeft:720;");
    EXPECT_EQ(set.AGetQzSS(false, true, false, true, false), "P6:1;P7:1;P17:720;");
    // The overload with a code list writes only the listed codes, here dropping both style
    // entries.
    EXPECT_EQ(set.AGetQzSS(false, true, {QzAT_IndentLeft}), "IndentLeft:720;");
    // TColor is BGR, so 0x0000FF is red and is written as clRed.
    set.ASetColor(QzAT_BGColor, 0x0000FF);
    set.ASet(QzAT_ParKeepN, 1);
    set.ASet(QzAT_paresC, 1);
    // Output follows storage order. ParKeepN and paresC are written under their full names even in
    // abbreviated mode.
    EXPECT_EQ(set.AGetQzSS(false, true, false, false, true), "cSM:1;cSO:1;IL:720;bgBC:clRed;ParKeepN:1;paresC:1;");
}

// The 50-unit string is written cut to 40 units. Reading into a different props table adds fonts
// and strings to that table, so stored numbers differ but resolved values match.
TEST_F(TextFormTest, FontsStringsAndCuts) {
    set.ASetFontName(u"Times New Roman");
    set.ASetStringPropW(QzAT_NumberTEXTB, std::u16string(50, u'x'));
    const std::string text = set.AGetQzSS(false, true, true, false, false);
    EXPECT_EQ(text, "CharFont:'Times New Roman';NumberTEXTB:'" + std::string(40, 'x') + "';");
    TQzRTFProps other;
    TQzTextStyle there(&other);
    // `text` comes from `props`, but `there` resolves the font name against `other`.
    there.SetStyleString(text);
    // CharFont holds an index into `other`'s font table; -1 only appears if the code is missing.
    EXPECT_EQ(other.GetFontName(there.AGetDef(QzAT_CharFont, -1)), u"Times New Roman");
    // 2 means the table's default entry at index 0 plus Times New Roman.
    EXPECT_EQ(other.FontMaxAnz(), 2) << "added as a new font";
    EXPECT_EQ(there.AGetStringPropW(QzAT_NumberTEXTB), std::u16string(40, u'x'));
}

// SetStyleString replaces the whole set, so each case starts from an empty set. Names are
// case-insensitive, spaces around values are skipped, and unknown names or out-of-range P numbers
// are skipped while later entries still load.
TEST_F(TextFormTest, ReadsTheSyntaxVariants) {
    struct Case { const char* text; int code; int value; };
    const Case cases[] = {
        {"P17:720;", 17, 720},
        {"IndentLeft: 720 ;", 17, 720},
        {"indentleft:-5", 17, -5},
        {"IndentLeft:abc;", 17, INT32_MIN},
        {"IL:9;", 17, INT32_MIN},  // abbreviations only when asked for
        {"Unknown:1;IndentRight:4;", 18, 4},
        {"IndentRight", 18, INT32_MIN},  // a name without ":" ends the text
        {"  \n\tSpaceBefore:\t7;", 20, 7},
        {"P300:1;P0:1;SpaceAfter:3;", 21, 3},
    };
    // `v` is preset to INT32_MIN because AGet leaves it untouched when the code is absent, so
    // INT32_MIN in the table means nothing was stored.
    for (const auto& c : cases) {
        set.SetStyleString(c.text);
        int v = INT32_MIN;
        set.AGet(c.code, v);
        EXPECT_EQ(v, c.value) << c.text;
    }
    // Reader flags: the first is merge, the second accepts abbreviations. Full names such as
    // ParKeepN are still read in this mode.
    set.ASetQzSS(std::string_view("IL:9;ParKeepN:1;resO:2;"), false, true, false);
    EXPECT_EQ(set.AGetDef(17, 0), 9);
    EXPECT_TRUE(set.AHasAttrib(QzAT_ParKeepN)) << "the first row of a shared abbreviation wins";
    // resO sets only paresO and neither neighbour, as the message says for a shared abbreviation.
    EXPECT_FALSE(set.AHasAttrib(QzAT_paresC));
    EXPECT_TRUE(set.AHasAttrib(QzAT_paresO));
    EXPECT_FALSE(set.AHasAttrib(QzAT_paresP));
    // A colour code takes a colour name or a $-prefixed BGR value. A quoted value that is not a
    // colour goes to the string pool instead of the palette.
    set.SetStyleString("BGColor:navy;FGColor:\"quoted\";CharColor:$00563412;");
    EXPECT_EQ(set.AGetColor(QzAT_BGColor), 0x800000);
    EXPECT_EQ(set.AGetColor(QzAT_CharColor), 0x563412);
    // FGColor holds a string-pool number here, so it resolves through ANumberToString rather than
    // GetColor.
    EXPECT_EQ(props.ANumberToString(set.AGetDef(QzAT_FGColor, 0)), u"quoted");
}

// Fill and fill-colour entries come before the position entry of the stop they belong to:
// TabFillColor:clRed before TabBar gives stop 2 palette index 1.
TEST_F(TextFormTest, TabStops) {
    set.SetStyleString("TabFill:1;TabL:1440;TabR:5000;TabFillColor:clRed;TabBar:6000;");
    ASSERT_EQ(set.TabstopCount(), 3);
    int pos = 0, color = 0;
    TTabKind kind = tkLeft;
    TTabFill fill = tkNoFill;
    set.TabstopGet(1, pos, kind, fill, color);
    EXPECT_EQ(pos, 5000);
    EXPECT_EQ(kind, tkRight);
    EXPECT_EQ(fill, tkDots);
    set.TabstopGet(2, pos, kind, fill, color);
    EXPECT_EQ(kind, tkBarTab);
    EXPECT_EQ(color, 1);
    // Reading and then writing with names reproduces the input exactly, so the writer emits the
    // modifiers in the same places.
    EXPECT_EQ(set.AGetQzSS(false, true, true, false, false),
              "TabFill:1;TabL:1440;TabR:5000;TabFillColor:clRed;TabBar:6000;");
    // TabstopWord packs one stop into a 32-bit word; a `Tab:` entry with that number rebuilds the
    // stop without the separate modifiers.
    const std::uint32_t word = set.TabstopWord(2);
    TQzTextStyle other(&props);
    other.SetStyleString("Tab:" + std::to_string(word) + ";");
    EXPECT_EQ(other.TabstopWord(0), word);
    // With the fourth writer flag set, tabs come out as packed Tab words instead of TabL/TabR
    // entries.
    EXPECT_EQ(set.AGetQzSS(false, true, true, true, false).substr(0, 4), "Tab:");
}

// A merging read keeps codes the text does not mention and ignores Name and Style entries. A
// replacing read clears the set and applies them.
TEST_F(TextFormTest, MergeKeepsUnmentionedAndIgnoresNames) {
    TQzTextStyle* base = props.ParStyles().Add(u"Base");
    set.SetName(u"Mine");
    set.ASet(QzAT_IndentLeft, 1);
    // Name and Style are skipped here, so the name stays "Mine", StyleId stays 0 and only
    // IndentRight is added next to IndentLeft.
    set.ASetQzSS(std::string_view("Name:'New';Style:'Base';IndentRight:2;"), true, false, false);
    EXPECT_EQ(set.GetName(), u"Mine");
    EXPECT_EQ(set.StyleId(), 0);
    EXPECT_EQ(set.AGetDef(QzAT_IndentLeft, 0), 1);
    EXPECT_EQ(set.AGetDef(QzAT_IndentRight, 0), 2);
    set.SetStyleString("Name:'New';Style:'Base';Next:'Following';");
    EXPECT_EQ(set.GetName(), u"New");
    // Style:'Base' is resolved by name against the paragraph style list of `props`.
    EXPECT_EQ(set.ABaseStyle(), base);
    EXPECT_EQ(set.AGetStringPropW(QzAT_NextStyleName), u"Following");
    EXPECT_FALSE(set.AHasAttrib(QzAT_IndentLeft)) << "replaced, not merged";
    // A base name that is not in the list is kept as the UnresolvedBaseStyle string instead of
    // linking a style.
    set.SetStyleString("Style:'Missing';");
    EXPECT_EQ(set.AGetStringPropW(QzAT_UnresolvedBaseStyle), u"Missing");
    // The name survives a replacing read that has no Name entry, and neither the unresolved base
    // name nor the style link is written back, so only the name remains.
    EXPECT_EQ(set.AGetQzSS(true, true, true, false, false), "Name:'New';");
}

// String values that contain quotes, semicolons and name:value text must come back as one value
// after a write and a read.
TEST_F(TextFormTest, QuotesInValuesCannotInjectProperties) {
    const std::u16string evil = u"x';IndentLeft:9999;P50:3;Name:'y";
    set.ASetStringPropW(QzAT_PAR_NAME, evil);
    set.SetName(u"it's");
    // The writer doubles quote characters inside a quoted value, so the quote in `evil` and the
    // apostrophe in "it's" do not end the value.
    const std::string text = set.AGetQzSS(true, true, true, false, false);
    TQzTextStyle back(&props);
    back.ASetQzSS(text, false, false, false);
    EXPECT_FALSE(back.AHasAttrib(QzAT_IndentLeft)) << "was injected: the quote ended the value";
    EXPECT_FALSE(back.AHasAttrib(QzAT_BGColor));
    EXPECT_EQ(back.AGetStringPropW(QzAT_PAR_NAME), evil);
    EXPECT_EQ(back.GetName(), u"it's");
    // Texts of the old writer (no doubled quotes) still read.
    back.SetStyleString("PAR_NAME:'a;b';IndentLeft:3;PAR_COMMAND:\"say \"\"hi\"\"\";");
    EXPECT_EQ(back.AGetStringPropW(QzAT_PAR_NAME), u"a;b");
    EXPECT_EQ(back.AGetDef(QzAT_IndentLeft, 0), 3);
    EXPECT_EQ(back.AGetStringPropW(QzAT_PAR_COMMAND), u"say \"hi\"");
    // With no closing quote, the value runs to the end of the text and swallows the IndentLeft
    // entry.
    back.SetStyleString("PAR_NAME:'unterminated;IndentLeft:3;");
    EXPECT_EQ(back.AGetStringPropW(QzAT_PAR_NAME), u"unterminated;IndentLeft:3;");
}

// Font size is stored in hundredths (11 becomes 1100). CharStyleON:0 is written because a zero is
// a real value here: bold is defined and off.
TEST_F(TextFormTest, CharacterAttributeText) {
    TQzStoredCharAttrInterface attr(&props);
    attr.SetFontName(u"Courier New");
    attr.SetFontSize(11);
    attr.SetColor(0x0000FF);
    attr.SetCharStyles(QzSTY(afsBold), 0);
    attr.SetCharStyleSheet(4);
    EXPECT_EQ(attr.AGetQzSS(false, false),
              "CharFont:'Courier New';CharFontSize:1100;CharStyleMask:1;CharStyleON:0;CharColor:clRed;CharStyleSheet:4;");
    // The NoCharSheets variant leaves out CharStyleSheet and here writes abbreviations.
    EXPECT_EQ(attr.AGetQzSSNoCharSheets(true), "cF:'Courier New';cS:1100;cSM:1;cSO:0;cC:clRed;");
    // With the first flag, codes are written as P numbers, starting with the font at P1.
    EXPECT_EQ(attr.AGetQzSS(true, false).substr(0, 3), "P1:");

    TQzStoredCharAttrInterface back(&props);
    back.ASetQzSS(attr.AGetQzSS(false, false), false, false);
    EXPECT_EQ(back.CA(), attr.CA()) << "was bold: CharStyleON:0 was dropped as a zero";
    // An ON value given without a mask defines the same bits, so ON 3 also gives mask 3.
    back.ASetQzSS("CharStyleON:3;", false, false);
    int on = 0, mask = 0;
    back.GetStyles(on, mask);
    EXPECT_EQ(mask, 3);
    EXPECT_EQ(on, 3);
    // Merged styles: mask 2 with ON 0 defines italic as off. Old mask 3 / ON 3 becomes mask 3 / ON
    // 1.
    back.ASetQzSS("CharStyleMask:2;CharStyleON:0;CharWidth:0;", true, false);
    back.GetStyles(on, mask);
    EXPECT_EQ(mask, 3);
    EXPECT_EQ(on, 1) << "merged: italic switched off, bold kept";
    EXPECT_EQ(back.GetCharWidth(), 0) << "was ignored: a written 0 (ANSI charset, font 0) is a value";
    // The second reader flag accepts abbreviations such as cF and cC; teal is 0x808000 in BGR.
    back.ASetQzSS("cF:'Arial';cC:teal;", false, true);
    EXPECT_EQ(back.GetFontName(), u"Arial");
    EXPECT_EQ(back.GetColor(), 0x808000);
}

// Fixed seed 99 makes failures repeatable. Texts are 0 to 59 characters drawn from syntax
// characters, name fragments and non-ASCII bytes. The test only requires that no call throws.
TEST(TextFormInput, MalformedTextNeverFailsOrHangs) {
    std::mt19937 rng(99);
    const std::string alphabet = "PTabLRCD0123456789-:;'\" \t\nNameStyleCharFontIL$#clx\xC3\xA9\xFF";
    TQzRTFProps props;
    TQzTextStyle set(&props);
    TQzStoredCharAttrInterface attr(&props);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int n = static_cast<int>(rng() % 60);
        for (int k = 0; k < n; ++k) text += alphabet[rng() % alphabet.size()];
        // The loop indices alternate merge and abbreviation flags, so both reader modes and both
        // interfaces see each text.
        EXPECT_NO_THROW(set.ASetQzSS(text, i % 2 == 0, i % 3 == 0, false)) << text;
        EXPECT_NO_THROW(attr.ASetQzSS(text, i % 2 == 1, i % 3 == 0)) << text;
    }
    EXPECT_NO_THROW(set.AGetQzSS(true, true, true, false, false));
}

// ---------------------------------------------------------------- random round trips

std::u16string RandomText(std::mt19937& rng) {
    static const char16_t* pool[] = {u"a", u"b", u"'", u"\"", u";", u":", u" ", u"Z", u"\u00e9", u"\u20ac", u"\u4e2d", u"\U0001F600"};
    std::u16string s;
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) s += pool[rng() % std::size(pool)];
    return s;
}

// Yields 1 to 0xFFFFFF, because rng() % 0xFFFFFF is at most 0xFFFFFE before the +1.
TColor RandomColor(std::mt19937& rng) { return static_cast<TColor>(rng() % 0xFFFFFF) + 1; }

// Fills 1 to 25 random codes from 1 to 200 and 0 to 4 tab stops. The value kind of each named code
// decides whether it gets a string, font, colour or plain int.
void FillRandom(TQzTextStyle& s, TQzRTFProps& props, std::mt19937& rng) {
    s.AClear();
    const int n = 1 + static_cast<int>(rng() % 25);
    for (int i = 0; i < n; ++i) {
        const int code = 1 + static_cast<int>(rng() % 200);
        // These codes are left out; the merge test shows the unresolved base name is not written
        // back, so it could not round-trip.
        if (code == QzAT_NextStyleName || code == QzAT_UnresolvedBaseStyle || code == 180) continue;
        const TQzExpectedValueForCode kind = QzCodeKind(code);
        // Codes above the named range get plain ints from -10000 to 9999.
        if (code > QzAT_MaxNamedCode) {
            s.ASet(code, static_cast<int>(rng() % 20000) - 10000);
        } else if (code == QzAT_CharFont) {
            // The "Font " prefix keeps the name non-empty.
            s.ASetFontName(u"Font " + RandomText(rng));
        } else if (code == QzAT_NumberTEXTA || code == QzAT_NumberTEXTB) {
            // At most 12 pieces of at most 2 units each gives 24 units, so the cut never applies.
            s.ASetStringPropW(code, RandomText(rng));  // shorter than the 40-unit cut
        } else if (kind == qzexSTRING) {
            s.ASetStringPropW(code, RandomText(rng));
        } else if (kind == qzexCOLOR) {
            s.ASetColor(code, RandomColor(rng));
        } else {
            s.ASet(code, static_cast<int>(rng() % 200000) - 100000);
        }
    }
    const int tabs = static_cast<int>(rng() % 5);
    for (int i = 0; i < tabs; ++i) {
        // Odd-numbered stops get a palette colour through AddColor, even ones index 0. Kind takes
        // 0 to 4 and fill 0 to 7.
        s.TabstopAdd(static_cast<int>(rng() % 20000), static_cast<TTabKind>(rng() % 5),
                     static_cast<TTabFill>(rng() % 8), i % 2 ? props.AddColor(RandomColor(rng)) : 0);
    }
}

// Values compared by meaning: strings, font names and colours resolved in their props.
std::string Canonical(const TQzTextStyle& s) {
    TQzRTFProps& p = *s.RTFProps();
    std::string out;
    for (int i = 0; i < s.ACountAttr(); ++i) {
        int code = 0, v = 0;
        // Reads the i-th stored pair by position; the loop visits the codes in storage order.
        s._AGetQzAT_GetValue(i, code, v);
        out += std::to_string(code) + "=";
        const TQzExpectedValueForCode kind = QzCodeKind(code);
        // Codes above QzAT_MaxNamedCode fall through to the raw number, matching FillRandom, which
        // gives them plain ints.
        if (code == QzAT_CharFont) out += Utf16ToUtf8(p.GetFontName(v));
        else if (code <= QzAT_MaxNamedCode && kind == qzexSTRING) out += Utf16ToUtf8(p.ANumberToString(v));
        else if (code <= QzAT_MaxNamedCode && kind == qzexCOLOR) out += std::to_string(p.GetColor(v));
        else out += std::to_string(v);
        out += ";";
    }
    for (int i = 0; i < s.TabstopCount(); ++i) {
        int pos = 0, color = 0;
        TTabKind kind = tkLeft;
        TTabFill fill = tkNoFill;
        s.TabstopGet(i, pos, kind, fill, color);
        // The tab colour is resolved through the palette so palette indices in two tables compare
        // by RGB.
        out += "tab" + std::to_string(pos) + "/" + std::to_string(kind) + "/" + std::to_string(fill) + "/" +
               std::to_string(p.GetColor(color)) + ";";
    }
    return out;
}

// A fixed seed and 400 rounds, with abbreviations on every odd round. Each text is read back into
// the same table, compared raw, and into another table, compared through Canonical.
TEST(TextFormRoundTrip, RandomPropertySetsIntoSameAndOtherProps) {
    std::mt19937 rng(20261213);
    std::unique_ptr<TQzRTFProps> props, other;
    for (int round = 0; round < 400; ++round) {
        // Fresh tables now and then: a tab stop holds only 8 bits of palette index.
        if (round % 10 == 0) {
            props = std::make_unique<TQzRTFProps>();
            other = std::make_unique<TQzRTFProps>();
        }
        TQzTextStyle s(props.get()), same(props.get()), there(other.get());
        FillRandom(s, *props, rng);
        const bool abbreviated = round % 2 == 1;
        const std::string text = s.AGetQzSS(false, true, true, false, abbreviated);
        // Same table, so strings, fonts and colours map to identical indices and AIsEqual can
        // compare raw values.
        same.ASetQzSS(text, false, abbreviated, false);
        ASSERT_TRUE(same.AIsEqual(s)) << text;
        ASSERT_TRUE(same.TabstopEqual(s)) << text;
        there.ASetQzSS(text, false, abbreviated, false);
        ASSERT_EQ(Canonical(there), Canonical(s)) << text;
        // The generic P-number form, with tabs as packed words, must also restore the exact set.
        const std::string generic = s.AGetQzSS(false, true, true, true, false);
        same.ASetQzSS(generic, false, false, false);
        ASSERT_TRUE(same.AIsEqual(s)) << generic;
        ASSERT_TRUE(same.TabstopEqual(s)) << generic;
    }
}

// Each round picks each of codes 1 to 16 with even chance. Style mask and ON are set together,
// which is why the ON case is empty.
TEST(TextFormRoundTrip, RandomCharacterAttributes) {
    std::mt19937 rng(7);
    TQzRTFProps props, other;
    TQzStoredCharAttrInterface a(&props), same(&props), there(&other);
    static const char16_t* fonts[] = {u"Arial", u"Times New Roman", u"Caf\u00e9 Sans", u"O'Brien Mono"};
    for (int round = 0; round < 400; ++round) {
        a.Clear();
        for (int code = 1; code <= 16; ++code) {
            if (rng() % 2) continue;
            switch (code) {
                case QzAT_CharFont: a.SetFontName(fonts[rng() % 4]); break;
                case QzAT_CharColor: a.SetColor(RandomColor(rng)); break;
                case QzAT_CharBGColor: a.SetBGColor(RandomColor(rng)); break;
                case QzAT_UnderlineColor: a.SetUnderlineColor(RandomColor(rng)); break;
                // The mask is 1 to 0x7FFF and never 0, while ON may be 0.
                case QzAT_CharStyleMask: a.SetCharStyles(static_cast<int>(rng() % 0x7FFF) + 1, static_cast<int>(rng() % 0x7FFF)); break;
                case QzAT_CharStyleON: break;
                // Zero values are included because a written 0 must read back as stored, not as a
                // deletion.
                default: a.SetIntValue(code, static_cast<int>(rng() % 65536)); break;  // 0 included
            }
        }
        const bool abbreviated = round % 3 == 0;
        const std::string text = a.AGetQzSS(false, abbreviated);
        same.ASetQzSS(text, false, abbreviated);
        ASSERT_EQ(same.CA(), a.CA()) << text;
        const std::string generic = a.AGetQzSS(true, false);
        same.ASetQzSS(generic, false, false);
        ASSERT_EQ(same.CA(), a.CA()) << generic;
        // GetCharAttr is the cache index of the attribute record; identical content must resolve
        // to the same index.
        ASSERT_EQ(props.Attributes().GetIndex(same.CA()), static_cast<int>(a.GetCharAttr()));
        there.ASetQzSS(text, false, abbreviated);
        ASSERT_EQ(there.GetFontName(), a.GetFontName()) << text;
        ASSERT_EQ(there.GetColor(), a.GetColor()) << text;
        ASSERT_EQ(there.GetBGColor(), a.GetBGColor()) << text;
        ASSERT_EQ(there.GetUnderlineColor(), a.GetUnderlineColor()) << text;
        // These codes are compared as raw numbers across the two props tables.
        for (int code : {2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 15, 16}) {
            int x = -1, y = -1;
            a.GetIntValue(code, x);
            there.GetIntValue(code, y);
            ASSERT_EQ(x, y) << "code " << code << " in " << text;
        }
    }
}

}  // namespace
}  // namespace lumvex
