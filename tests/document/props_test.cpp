// Shared tables: typed attribute accessors, colours, fonts, string pool, Init, documents and resolution.
#include <gtest/gtest.h>

#include <memory>

#include "base/device.h"
#include "document/rtf_props.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

// Members are built in order: the device environment, props over it, then a stored attribute
// interface over props.
class PropsTest : public ::testing::Test {
protected:
    DeviceEnvironment env;
    TQzRTFProps props{&env};
    TQzStoredCharAttrInterface attr{&props};

    // Returns the raw stored 16-bit value, or -1 when the code is absent, so -1 in a case means
    // "deleted or never stored".
    int Stored(int code) {
        int v = -1;
        return attr.GetIntValue(code, v) ? v : -1;
    }
};

// Each case clears the interface first. Sizes are stored in hundredths and clamp to 65534. Spacing
// and level store the magnitude with 0x8000 added for negatives (-20 becomes 32768+20 = 32788),
// and 0 deletes.
TEST_F(PropsTest, TypedSettersClampAndDelete) {
    struct Case { const char* what; std::function<void()> set; int code; int stored; };
    const Case cases[] = {
        {"size 10.5", [&] { attr.SetFontSize(10.5); }, QzAT_CharFontSize, 1050},
        {"size 700 clamps", [&] { attr.SetFontSize(700); }, QzAT_CharFontSize, 65534},
        {"size 0 deletes", [&] { attr.SetFontSize(0); }, QzAT_CharFontSize, -1},
        {"spacing -20", [&] { attr.SetCharSpacing(-20); }, QzAT_CharSpacing, 32788},
        {"spacing 40000 clamps", [&] { attr.SetCharSpacing(40000); }, QzAT_CharSpacing, 32767},
        {"spacing -40000 clamps (was dropped)", [&] { attr.SetCharSpacing(-40000); }, QzAT_CharSpacing, 65535},
        {"spacing 0 deletes", [&] { attr.SetCharSpacing(0); }, QzAT_CharSpacing, -1},
        {"level -3", [&] { attr.SetCharLevel(-3); }, QzAT_CharLevel, 32771},
        {"value above 16 bits ignored", [&] { attr.SetIntValue(QzAT_CharWidth, 70000); }, QzAT_CharWidth, -1},
        {"code 17 ignored", [&] { attr.SetIntValue(17, 5); }, 17, -1},
        {"black is index 0", [&] { attr.SetColor(0); }, QzAT_CharColor, 0},
        {"clNone deletes", [&] { attr.SetColor(clNone); }, QzAT_CharColor, -1},
        {"colour name", [&] { attr.SetColorString(u"teal"); }, QzAT_CharColor, 10},
        {"bare hex is RRGGBB", [&] { attr.SetColorString(u"FF0000"); }, QzAT_CharColor, 1},
        {"auto deletes", [&] { attr.SetColorString(u"Auto"); }, QzAT_CharColor, -1},
    };
    for (const auto& c : cases) {
        attr.Clear();
        c.set();
        EXPECT_EQ(Stored(c.code), c.stored) << c.what;
    }
    attr.SetCharSpacing(-20);
    EXPECT_EQ(attr.GetCharSpacing(), -20);
    attr.SetCharSpacing(-40000);
    EXPECT_EQ(attr.GetCharSpacing(), -32767);
    attr.SetFontSize(10.5);
    EXPECT_DOUBLE_EQ(attr.GetFontSize(), 10.5);
    // Negative underline modes read back as 0.
    attr.SetUnderlineMode(-5);
    EXPECT_EQ(attr.GetUnderlineMode(), 0);
}

// Each style bit has three states: undefined (bit clear in mask), off (mask set, ON clear) or on
// (both set).
TEST_F(PropsTest, StyleOperationsAreTriState) {
    attr.IncludeStyle(afsBold);
    attr.ExcludeStyle(afsItalic);
    // Bold on and italic off give mask 1|2 = 3 and ON 1.
    EXPECT_EQ(Stored(6), 3);
    EXPECT_EQ(Stored(7), 1);
    attr.UndefineStyle(afsItalic, false);
    EXPECT_EQ(Stored(6), 1);
    // Once the mask is empty, both the mask and ON codes are deleted, not left at 0.
    attr.UndefineStyle(afsBold, false);
    EXPECT_EQ(Stored(6), -1);
    EXPECT_EQ(Stored(7), -1);
    attr.SetUnderlineMode(qzulNone);
    attr.IncludeStyles(QzSTY(afsUnderline));
    EXPECT_EQ(Stored(QzAT_UnderlineMode), -1) << "underlining on removes the explicit none";
    // The first argument is the mask and the second the ON bits: underline plus bold in the mask
    // (5), only bold on.
    attr.SetCharStyles(QzSTY(afsUnderline) | QzSTY(afsBold), QzSTY(afsBold));
    EXPECT_EQ(Stored(6), 5);
    EXPECT_EQ(Stored(7), 1);
    EXPECT_EQ(attr.GetFontStyle(), fsBold);
    attr.SetFontStyle(fsItalic | fsStrikeOut);
    EXPECT_EQ(attr.GetFontStyle(), fsItalic | fsStrikeOut);
    // SetFontStyle defines all four bits in 0xF at once and switches on only the styles given.
    EXPECT_EQ(Stored(6), 0xF | 4);
}

// A stored interface keeps the cache index of its record. GetCharAttr is greater than 0 once
// something is set.
TEST_F(PropsTest, StoredInterfaceRemembersItsIndex) {
    attr.SetFontName(u"Courier New");
    const std::uint32_t idx = attr.GetCharAttr();
    EXPECT_GT(idx, 0u);
    // The QzCF_Deleted flag in the index is ignored: the helper loads the same record and reports
    // the plain index.
    auto helper = props.AttrHelperCreate(idx | QzCF_Deleted);
    EXPECT_EQ(helper->GetFontName(), u"Courier New");
    EXPECT_EQ(helper->GetCharAttr(), idx);
    // Bit (code-1) marks CharFont as ignored: SetFont has no effect and Clear keeps the font while
    // dropping the size.
    helper->SetIgnoredAttr(1u << (QzAT_CharFont - 1));
    helper->SetFontSize(9);
    helper->SetFont(0);  // ignored
    helper->Clear();     // keeps the ignored code
    EXPECT_EQ(helper->GetFontName(), u"Courier New");
    EXPECT_EQ(helper->GetFontSize(), 0);
    EXPECT_EQ(helper->GetCharAttr(), idx);
    TQzTextStyle* sheet = props.ParStyles().Add(u"Emphasis");
    sheet->ASetCharStyle(tsTRUE, QzSTY(afsItalic));
    sheet->ASet(QzAT_CharFontSize, 900);
    TQzStoredCharAttrInterface redundant(&props);
    redundant.SetFontSize(9);
    redundant.SetCharStyles(QzSTY(afsItalic) | QzSTY(afsBold), QzSTY(afsItalic) | QzSTY(afsBold));
    redundant.SetCharStyleSheet(sheet->ElementId());
    // The sheet already gives italic and 900 (9 pt), so these are removed and only bold stays in
    // the mask.
    redundant.RemoveRedundantProps();
    EXPECT_EQ(redundant.GetFontSize(), 0);
    int on = 0, mask = 0;
    redundant.GetStyles(on, mask);
    EXPECT_EQ(mask, QzSTY(afsBold));

    TQzAbstractCharAttrStore store;
    attr.SetColor(0x123456);
    // The store keeps values such as font names and RGB colours, so AttrLoad can rebuild them in a
    // different props table.
    attr.AttrSave(store);
    TQzRTFProps other;
    TQzStoredCharAttrInterface there(&other);
    EXPECT_TRUE(there.AttrLoad(store));
    EXPECT_EQ(there.GetFontName(), u"Courier New");
    EXPECT_EQ(there.GetColor(), 0x123456);
}

// FOnApply receives the changed record and a mask with bit (code-1) for each touched code. Outside
// BeginUpdate/EndUpdate each change is sent at once; inside, changes are collected and sent
// together by EndUpdate.
TEST_F(PropsTest, OwnedInterfaceHandsOverCollectedChanges) {
    TQzCharAttr first;
    first.Set(QzAT_CharFontSize, 1000);
    TQzOwnedCharAttrInterface owned(&props, first);
    std::vector<std::uint32_t> applied;
    TQzCharAttr last;
    owned.FOnApply = [&](TQzOwnedCharAttrInterface&, const TQzCharAttr& changes, std::uint32_t mask) {
        applied.push_back(mask);
        last = changes;
    };
    owned.SetFontSize(12);
    ASSERT_EQ(applied.size(), 1u) << "outside an update bracket every change is handed over";
    EXPECT_EQ(last.Get(QzAT_CharFontSize), 1200);
    owned.BeginUpdate();
    owned.IncludeStyle(afsBold);
    owned.SetCharWidth(0);  // deleting is a change too
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_TRUE(owned.EndUpdate());
    ASSERT_EQ(applied.size(), 2u);
    // Mask for bold and the CharWidth deletion: the mask and ON codes plus CharWidth, one bit
    // each.
    EXPECT_EQ(applied[1], (1u << (QzAT_CharStyleMask - 1)) | (1u << (QzAT_CharStyleON - 1)) | (1u << (QzAT_CharWidth - 1)));
    EXPECT_EQ(last.Get(QzAT_CharStyleON), 1);
    // Nothing is pending after EndUpdate, so Apply returns false.
    EXPECT_FALSE(owned.Apply());
    // While locked, setters change nothing: the size stays 12.
    owned.SetLocked(true);
    owned.SetFontSize(20);
    EXPECT_EQ(owned.GetFontSize(), 12);
}

// GetFontCharsetList groups attribute cache entries by font, charset and styles and fills `map`
// from cache index to group. The ignore flags merge groups that differ only in those fields.
TEST_F(PropsTest, FontCharsetListGroupsCacheEntries) {
    const int georgia = props.AddFontName(u"Georgia");
    // Builds a record and returns its cache index; a negative charset leaves the code out.
    auto add = [&](int font, int charset, int styles) {
        TQzCharAttr ca;
        ca.Set(QzAT_CharFont, static_cast<std::uint16_t>(font));
        if (charset >= 0) ca.Set(QzAT_CharCharset, static_cast<std::uint16_t>(charset));
        if (styles) TQzCharAttrInterface::SetCharStyles(ca, styles, styles);
        return props.Attributes().GetIndex(ca);
    };
    const int a = add(georgia, 0, 0), b = add(georgia, 238, 0), c = add(georgia, 0, 1), d = add(0, -1, 0);
    std::vector<int> map;
    EXPECT_EQ(props.GetFontCharsetList(map, 0).size(), 4u);  // index 0 and d share font 0
    EXPECT_EQ(map[static_cast<size_t>(d)], map[0]);
    // Ignoring charset and styles leaves two groups: Georgia for a, b and c, and font 0 for index
    // 0 and d.
    const auto merged = props.GetFontCharsetList(map, TQzRTFProps::qzgfignore_Charset | TQzRTFProps::qzgfignore_Styles);
    EXPECT_EQ(merged.size(), 2u);
    EXPECT_EQ(map[static_cast<size_t>(a)], map[static_cast<size_t>(b)]);
    EXPECT_EQ(map[static_cast<size_t>(a)], map[static_cast<size_t>(c)]);
}

// TColor is BGR: #RRGGBB and bare RRGGBB are swapped, so "#FF0000" is 0x0000FF. $ and 0x values
// are taken as BGR. Five digits, an empty string or unknown words give clNone.
TEST(PropsColors, NameParser) {
    struct Case { const char* name; TColor color; };
    const Case cases[] = {
        {"#FF0000", 0x0000FF}, {"FF0000", 0x0000FF},   {"$000000FF", 0x0000FF}, {"0x00FF0000", 0xFF0000},
        {"Teal", 0x808000},    {"transparent", clNone}, {"", clNone},          {"#GG0000", 0x0000FF},
        {"$0000FF", 0x0000FF}, {"00112233", 0x332211},  {"clRed", 0x0000FF},    {"clWindow", 0xFFFFFF},
        {"#12345", clNone},    {"rubbish", clNone},     {"#00aabbcc", 0xAABBCC},
    };
    for (const auto& c : cases) EXPECT_EQ(QzColorFromName(std::string_view(c.name)), c.color) << c.name;
    EXPECT_EQ(QzColorToName(clNone), "transparent");
    EXPECT_EQ(QzColorToName(0x808000), "teal");
    // Named colours come out in lower case and others as #RRGGBB, so 0x563412 becomes "#123456".
    EXPECT_EQ(QzColorToName(0x563412), "#123456");
    EXPECT_EQ(QzColorToIdent(0x0000FF), "clRed");
    EXPECT_EQ(QzColorToIdent(0x563412), "$00563412");
    // QzColorToIdent output, clRed or $00BBGGRR, reads back to the same colour, clNone included.
    for (TColor c : {0x000000, 0x563412, 0xFFFFFF, 0x010203, clNone}) {
        EXPECT_EQ(QzColorFromName(QzColorToIdent(c)), c);
    }
}

// Custom colours start at 16; indices below it are standard entries (red 1, teal 10, navy 11).
// Adding a known colour returns its index.
TEST_F(PropsTest, PaletteGrowsInSteps) {
    EXPECT_EQ(props.AddColor(0), 0);
    // The standard text colour maps to index 0.
    props.SetStandardTextColor(0x0000FF);
    EXPECT_EQ(props.AddColor(0x0000FF), 0);
    props.SetStandardTextColor(0);
    EXPECT_EQ(props.AddColor(0x123456), 16);
    EXPECT_EQ(props.AddColor(0x123456), 16);
    // 239 more colours fill indices 17 to 255; capacity is 255 and grows by 100 to 355 when index
    // 256 is added.
    for (int i = 0; i < 239; ++i) props.AddColor(0x200000 + i);
    EXPECT_EQ(props.NumPaletteEntries, 255);
    EXPECT_EQ(props.AddColor(0x300000), 256);
    EXPECT_EQ(props.NumPaletteEntries, 355);
    EXPECT_EQ(props.ColorTableCount(), 257);
    EXPECT_EQ(props.GetColor(256), 0x300000);
    // Indices past the table give clNone.
    EXPECT_EQ(props.GetColor(400), clNone);
    EXPECT_EQ(props.AddColor("navy"), 11);
    // While printing with all colours black, index 1 prints as 0 and index 12 as 0xFFFFFF, so not
    // every entry turns black.
    env.printingCounter = 1;
    env.allColorsAreBlack = true;
    EXPECT_EQ(props.GetColorTable(1), 0);
    EXPECT_EQ(props.GetColorTable(12), 0xFFFFFF);
}

// Names are trimmed and compared without case, and "ArialMT" is stored as "Arial". Out-of-range
// indices give an empty name.
TEST_F(PropsTest, FontTableAndFilter) {
    EXPECT_EQ(props.AddFontName(u"  Arial "), 0);
    EXPECT_EQ(props.AddFontName(u"arial"), 0);
    bool added = false;
    EXPECT_EQ(props.AddFontName(u"Times New Roman", added), 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(props.GetFontName(7), u"");
    props.SetFontName(1, u"ArialMT");
    EXPECT_EQ(props.GetFontName(1), u"Arial");
    // A preselected list limits which fonts may be added: "Times=Arial" maps Times to Arial, names
    // outside the list return -1, and for a comma list the first allowed name is used.
    props.SetPreselectedFonts({u"Times=Arial", u"Verdana"});
    EXPECT_EQ(props.GetFontName(props.AddFontName(u"times")), u"Arial");
    EXPECT_EQ(props.GetFontName(props.AddFontName(u"verdana")), u"Verdana");
    EXPECT_EQ(props.AddFontName(u"Courier"), -1);
    EXPECT_EQ(props.AddFontName(u"Foo, Verdana, Courier"), props.AddFontName(u"Verdana"));
    EXPECT_EQ(props.AddFontName(u"Foo, Bar"), -1);
    // A list with one entry maps every name to it.
    props.SetPreselectedFonts({u"Tahoma"});
    EXPECT_EQ(props.GetFontName(props.AddFontName(u"Anything")), u"Tahoma");
    attr.SetFontName(u"Courier");  // refused names leave no font
    EXPECT_EQ(props.GetFontName(attr.GetFont()), u"Tahoma") << "single entry maps every name";
    // With two entries, Courier is refused and the attribute is left with no font.
    props.SetPreselectedFonts({u"Arial", u"Tahoma"});
    attr.SetFontName(u"Courier");
    EXPECT_EQ(attr.GetFont(), -1);

    TQzRTFProps fresh;
    fresh.AddFontName(u"Georgia");
    fresh.SetPreselectedFonts({u"Verdana"});
    // Setting the list renames fonts already in the table that are outside it.
    EXPECT_EQ(fresh.GetFontName(1), u"Arial") << "fonts outside the list are renamed";
    EXPECT_TRUE(fresh.GetFontIsSymbol(fresh.AddFontName(u"Verdana")) == false);
    TQzRTFProps sym;
    // Names are matched as symbol fonts while "Symbolic" is not, and an index past the table is
    // not a symbol font.
    for (const char16_t* n : {u"Symbol", u"wingdings 2", u"Webdings", u"Textil-Symbole X"}) {
        EXPECT_TRUE(sym.GetFontIsSymbol(sym.AddFontName(n))) << "symbol font";
    }
    EXPECT_FALSE(sym.GetFontIsSymbol(sym.AddFontName(u"Symbolic")));
    EXPECT_FALSE(sym.GetFontIsSymbol(99));
}

// BeforeAddFont may redirect a name to an existing index. AfterAddFont runs only when a new entry
// is made, so the redirected "Alias" does not count.
TEST_F(PropsTest, FontEventsAndFavorites) {
    props.BeforeAddFont = [](TQzRTFProps&, std::u16string_view name, int& index) {
        if (name == u"Alias") index = 0;
    };
    int afterCalls = 0;
    props.AfterAddFont = [&](TQzRTFProps&, std::u16string_view, int&) { ++afterCalls; };
    EXPECT_EQ(props.AddFontName(u"Alias"), 0);
    EXPECT_EQ(props.AddFontName(u"Georgia"), 1);
    EXPECT_EQ(afterCalls, 1);
    props.AddFontName(u"Verdana");
    // Verdana (index 2) comes before Arial (index 0) and Georgia, whose entry is 0, is left out.
    // The second argument caps the result size.
    EXPECT_EQ(props.GetFontFavorites({5, 0, 9}, 5), (std::vector<std::u16string>{u"Verdana", u"Arial"}));
    EXPECT_EQ(props.GetFontFavorites({5, 0, 9}, 1).size(), 1u);
}

// The string pool maps 0 to the empty string. Lookups ignore case, including ä/Ä, and keep the
// first spelling. Embedded NULs survive, and unknown numbers give an empty string.
TEST_F(PropsTest, StringPool) {
    EXPECT_EQ(props.AStringToNumber(u""), 0);
    const int abc = props.AStringToNumber(u"abc");
    EXPECT_EQ(props.AStringToNumber(u"ABC"), abc);
    EXPECT_EQ(props.ANumberToString(abc), u"abc");
    const std::u16string withNul(u"a\0b", 3);
    const int n = props.AStringToNumber(withNul);
    EXPECT_EQ(props.ANumberToString(n), withNul);
    EXPECT_EQ(props.AStringToNumber(u"ÄÖ"), props.AStringToNumber(u"äö"));
    EXPECT_EQ(props.ANumberToString(0), u"");
    EXPECT_EQ(props.ANumberToString(999), u"");
    // The A variants convert UTF-8 in and out.
    EXPECT_EQ(props.ANumberToStringA(props.AStringToNumberA("ümlaut")), "ümlaut");
}

// Init rebuilds the font table with the given default at index 0 and raises StateID. Cached
// records are remapped to the new indices, so they keep the same font and colours and their own
// cache index.
TEST_F(PropsTest, InitAgainKeepsCachedRecordsOnTheirFontsAndColours) {
    attr.SetFontName(u"Georgia");
    attr.SetColor(0x123456);
    attr.SetBGColor(0x0000FF);
    const std::uint32_t idx = attr.GetCharAttr();
    const int state = props.StateID();
    props.AddFontName(u"Zapf");
    props.Init(u"Verdana");
    EXPECT_GT(props.StateID(), state);
    EXPECT_EQ(props.GetFontName(0), u"Verdana");
    auto helper = props.AttrHelperCreate(idx);
    EXPECT_EQ(helper->GetFontName(), u"Georgia") << "was the font now at its old index";
    EXPECT_EQ(helper->GetColor(), 0x123456);
    EXPECT_EQ(helper->GetBGColor(), 0x0000FF);
    EXPECT_EQ(props.Attributes().GetIndex(helper->CA()), static_cast<int>(idx));
    // Without an argument the default font is Arial.
    props.Init();
    EXPECT_EQ(props.GetFontName(0), u"Arial");
}

// Counts reformat calls, keeps the last broadcast id and reports a fixed text width of 9000.
class FakeDocument : public IQzAttachedDocument {
public:
    void PropsReformat() override { ++reformats; }
    void PropsBroadcast(int id) override { last = id; }
    int PropsTextAreaWidth() const override { return 9000; }
    int reformats = 0, last = 0;
};

// Each attached document gets one bit of a 32-bit mask, from 1<<0 up to 1<<30. The 32nd is still
// attached but gets 0. Detaching frees a bit for reuse.
TEST_F(PropsTest, DocumentSlots) {
    std::vector<FakeDocument> docs(32);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(props.AttachRTFData(&docs[static_cast<size_t>(i)]), 1u << i);
    EXPECT_EQ(props.AttachRTFData(&docs[31]), 0u);
    EXPECT_EQ(props.AttachRTFData(&docs[3]), 1u << 3) << "an attached document keeps its bit";
    EXPECT_EQ(props.AttachedRTFDataCount(), 32);
    props.DetachRTFData(&docs[3]);
    EXPECT_EQ(props.AttachRTFData(&docs[31]), 1u << 3);
    // ReformatAll reformats every document and broadcasts id 1006 to them.
    props.ReformatAll();
    EXPECT_EQ(docs[0].reformats, 1);
    EXPECT_EQ(docs[0].last, 1006);
    props.BroadcastToEngines(1007);
    EXPECT_EQ(docs[31].last, 1007);
    EXPECT_EQ(props.TextAreaWidth(), 9000);
}

// Screen resolution is 96 dpi by default and 600 when formatting to the printer. Init with the
// second argument picks up a changed screen dpi, and a special reference device overrides both.
TEST_F(PropsTest, ResolutionAndFontCache) {
    EXPECT_EQ(props.XPixelsPerInch(), 96);
    props.SetFormatToPrinter(true);
    EXPECT_EQ(props.XPixelsPerInch(), 600);
    EXPECT_EQ(props.RefCanvas(), env.printer.get());
    props.SetFormatToPrinter(false);
    env.programScreenDpi = 120;
    props.Init({}, true);
    EXPECT_EQ(props.YPixelsPerInch(), 120);
    EXPECT_EQ(props.RefCanvas()->DpiX(), 120);
    auto special = std::make_shared<FixedReferenceDevice>(300);
    props.SetSpecialRefCanvas(special);
    EXPECT_EQ(props.RefCanvas(), special.get());

    FixedMeasurer measurer;
    FontRequest req{u"Arial", 1200, false, false, 0};
    // 12 pt at 120 dpi is 12/72*120 = 20 px em. Metrics are cached per request, so the second call
    // does not reach the measurer.
    const FontMetrics m = props.MeasureFont(measurer, req);
    EXPECT_EQ(m.ascent, 16);  // 12 pt at 120 dpi: 20 px em
    props.MeasureFont(measurer, req);
    EXPECT_EQ(measurer.metricsCalls, 1);
    // Init starts a new state, so the cached entry is not used.
    props.Init({}, true);  // a new state makes cached metrics stale
    props.MeasureFont(measurer, req);
    EXPECT_EQ(measurer.metricsCalls, 2);
}

// With no shading the result is white with alpha 0. Shading 0 returns the background colour; a
// shading value adds the foreground colour with alpha 255*50/100 = 127 and returns the background
// through `bg`. An explicit colour argument wins.
TEST_F(PropsTest, ParagraphShading) {
    TQzTextStyle par(&props);
    TColor bg = 0;
    int type = -1, alpha = -1;
    EXPECT_EQ(props.AParColor(&par, clNone, bg, type, alpha), clWhite);
    EXPECT_EQ(alpha, 0);
    par.ASet(QzAT_ShadingType, 0);
    par.ASet(QzAT_ShadingValue, 0);
    par.ASet(QzAT_BGColor, 5);
    EXPECT_EQ(props.AParColor(&par, clNone, bg, type, alpha), props.GetColor(5));
    EXPECT_EQ(alpha, 0);
    par.ASet(QzAT_ShadingValue, 50);
    par.ASet(QzAT_FGColor, 1);
    EXPECT_EQ(props.AParColor(&par, clNone, bg, type, alpha), props.GetColor(1));
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(bg, props.GetColor(5));
    EXPECT_EQ(props.AParColor(&par, 0x00FF00, bg, type, alpha), 0x00FF00);
    EXPECT_EQ(type, 0);
}

// Sets and attribute interfaces keep no props alive: after the props go they see nullptr, lose
// inherited values and keep their own codes.
TEST(PropsOwnership, SetsAndPropsMayGoInEitherOrder) {
    auto props = TQzRTFProps::Create();
    auto set = std::make_unique<TQzTextStyle>(props.get());
    TQzTextStyle* base = props->ParStyles().Add(u"Base");
    base->ASet(QzAT_IndentLeft, 100);
    set->SetStyle(base, false, false);
    auto attr = std::make_unique<TQzStoredCharAttrInterface>(props.get());
    attr->SetFontSize(12);
    props.reset();  // the props go first
    EXPECT_EQ(set->RTFProps(), nullptr);
    EXPECT_EQ(attr->Props(), nullptr);
    EXPECT_EQ(set->AGetDefInherited(QzAT_IndentLeft, -1), -1) << "the style went with the props";
    set->ASet(QzAT_IndentRight, 5);
    EXPECT_EQ(set->AGetDef(QzAT_IndentRight, 0), 5);
    // Without props there is no attribute cache, so the index is 0.
    EXPECT_EQ(attr->GetCharAttr(), 0u);

    auto props2 = TQzRTFProps::Create();
    { TQzTextStyle shortLived(props2.get()); }  // the set goes first
    props2->Init();
}

// Assign copies fonts, palette, string pool and paragraph styles, base links included. The
// target's attribute cache is reset to one entry.
TEST(PropsAssign, CopiesTablesAndClearsAttributes) {
    TQzRTFProps a, b;
    a.AddFontName(u"Georgia");
    a.AddColor(0x123456);
    const int s = a.AStringToNumber(u"text");
    TQzTextStyle* base = a.ParStyles().Add(u"Base");
    TQzTextStyle* child = a.ParStyles().Add(u"Child");
    child->ASetBaseStyle(base);
    base->ASetFontName(u"Georgia");
    b.Attributes().GetIndex(TQzCharAttr{{1}, {}});
    b.Assign(a);
    EXPECT_EQ(b.GetFontName(1), u"Georgia");
    EXPECT_EQ(b.GetColor(16), 0x123456);
    EXPECT_EQ(b.ANumberToString(s), u"text");
    EXPECT_EQ(b.Attributes().CacheCount(), 1);
    ASSERT_EQ(b.ParStyles().Count(), 2);
    // Name lookup ignores case, and the base link is rebuilt by name in the new list.
    EXPECT_EQ(b.ParStyles().FindByName(u"child")->ABaseStyleName(), u"Base");
    // Child has no font of its own; AGetFontName returns Georgia through its base style.
    EXPECT_EQ(b.ParStyles().FindByName(u"Child")->AGetFontName(), u"Georgia");
}

}  // namespace
}  // namespace lumvex
