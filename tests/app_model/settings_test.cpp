// Workspace settings: recent-file rules, the INI keys and their order, placement, file location.
#include "app/model/settings.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

const std::array<std::string, 2> kNames = {"Edit1", "Edit2"};

std::vector<std::string> Paths(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back("/f" + std::to_string(i));
    return v;
}

TEST(RecentFiles, TenEntriesMostRecentFirstDuplicatesMoveUp) {
    TRecentFiles r;
    for (int i = 1; i <= 11; ++i) r.Add("/f" + std::to_string(i));
    std::vector<std::string> expect = Paths(2, 11);
    std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(r.Items(), expect);  // the oldest (/f1) dropped

    // Re-adding a listed path to a full list: the tenth goes first, so nine remain.
    r.Add("/f5");
    ASSERT_EQ(r.Items().size(), 9u);
    EXPECT_EQ(r.Items().front(), "/f5");
    EXPECT_EQ(std::count(r.Items().begin(), r.Items().end(), "/f5"), 1);
    EXPECT_EQ(r.Items().back(), "/f3");

    TRecentFiles s;
    s.Add("/a");
    s.Add("/b");
    s.Add("/a");
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"/a", "/b"}));
    s.Add("/A");  // another path on Linux
    EXPECT_EQ(s.Items().size(), 3u);
}

TEST(Settings, SavedStateMatchesGoldenFile) {
    TRecentFiles r;
    r.Add("/old/b.txt");
    r.Add("/new/a.cpp");
    std::array<TViewSettings, 2> views;
    views[1].WrapMode = 2;
    views[1].FontName = "DejaVu Sans Mono";
    views[1].ShowSpace = true;
    IniFile ini;
    SaveSettings(ini, r, kNames, views);
    std::string golden =
        "[Global]\nLastFile_0=/new/a.cpp\nLastFile_1=/old/b.txt\nLastFile_2=\n";
    for (int v = 1; v <= 2; ++v) {
        const std::string e = "Edit" + std::to_string(v);
        golden += e + ".Show.Space=" + (v == 2 ? "1" : "0") + "\n" + e + ".Show.TabTail=0\n" + e +
                  ".Show.TabHead=0\n" + e + ".Show.CR=0\n" + e + ".Show.LF=0\n" + e + ".Show.CRLF=0\n" + e +
                  ".Show.LineWrap=0\n" + e + ".UseTabs=0\n" + e + ".AutoIndent=1\n" + e + ".ShowWrapRuler=1\n" +
                  e + ".HighlightSelectedLine=1\n" + e + ".CursorBoundToChars=0\n" + e +
                  ".WrapMode=" + (v == 2 ? "2" : "0") + "\n" + e + ".FontName=" +
                  (v == 2 ? "DejaVu Sans Mono" : "Consolas") + "\n" + e + ".FontSize=11\n" + e + ".FontBold=0\n" +
                  e + ".FontItalic=0\n" + e + ".FontStrikeOut=0\n" + e + ".FontUnderline=0\n" + e +
                  ".CustomGutterPaint=0\n";
    }
    EXPECT_EQ(ini.ToText(), golden);

    // Read back into fresh state: the same list and views.
    IniFile back;
    back.LoadFromText(ini.ToText());
    TRecentFiles r2;
    std::array<TViewSettings, 2> v2;
    LoadSettings(back, r2, kNames, v2);
    EXPECT_EQ(r2.Items(), r.Items());
    EXPECT_EQ(v2[0], views[0]);
    EXPECT_EQ(v2[1], views[1]);
}

TEST(Settings, ShrunkListDoesNotBringBackStaleEntries) {
    // Was: keys left from a longer list were read back after a restart.
    IniFile ini;
    ini.LoadFromText("[Global]\nLastFile_0=/a\nLastFile_1=/b\nLastFile_2=/c\nOther=keep\n");
    TRecentFiles r;
    r.Add("/z");
    std::array<TViewSettings, 2> views;
    SaveSettings(ini, r, kNames, views);
    EXPECT_EQ(ini.ReadString("Global", "Other", ""), "keep");
    TRecentFiles back;
    LoadSettings(ini, back, kNames, views);
    EXPECT_EQ(back.Items(), std::vector<std::string>{"/z"});
}

TEST(Settings, MissingKeysKeepCurrentValuesAndBadBooleansCountAsAbsent) {
    IniFile ini;
    ini.LoadFromText(
        "[Global]\nEdit1.UseTabs=yes\nEdit1.AutoIndent=0\nEdit1.ShowWrapRuler=5\nEdit2.FontSize=x\nEdit1.FontSize=4294967312\n"
        "Edit2.CustomGutterPaint=1\nLastFile_0=/a\nLastFile_1=\nLastFile_2=/c\n");
    std::array<TViewSettings, 2> views;
    views[0].UseTabs = true;  // the view's current value stands when the key is unusable
    views[1].FontSize = 14;
    views[0].CustomGutterPaint = true;  // reset to false when the file has no key for it
    TRecentFiles r;
    LoadSettings(ini, r, kNames, views);
    EXPECT_TRUE(views[0].UseTabs);
    EXPECT_FALSE(views[0].AutoIndent);
    EXPECT_TRUE(views[0].ShowWrapRuler);
    EXPECT_EQ(views[1].FontSize, 14);
    EXPECT_EQ(views[0].FontSize, 11);  // beyond int: absent, not wrapped round to 16
    EXPECT_FALSE(views[0].CustomGutterPaint);
    EXPECT_TRUE(views[1].CustomGutterPaint);
    EXPECT_EQ(r.Items(), std::vector<std::string>{"/a"});  // the empty key ends the list

    // More than ten keys: the first ten, in file order.
    IniFile many;
    std::string text = "[Global]\n";
    for (int i = 0; i < 12; ++i) text += "LastFile_" + std::to_string(i) + "=/f" + std::to_string(i) + "\n";
    many.LoadFromText(text);
    TRecentFiles r2;
    LoadSettings(many, r2, kNames, views);
    EXPECT_EQ(r2.Items(), Paths(0, 9));
}

TEST(WindowPlacement, TextRoundTripAndScreenAdaptation) {
    TWindowPlacement p{100, 50, 800, 600, true, 1920, 1080, "Sans,10,-1,5,400,0,0,0,0,0"};
    EXPECT_EQ(p.ToText(), "100,50,800,600,2,1920,1080,Sans,10,-1,5,400,0,0,0,0,0");
    EXPECT_EQ(TWindowPlacement::FromText(p.ToText()), p);
    for (const char* bad : {"", "1,2,3", "a,2,3,4,0,5,6,", "1,2,0,4,0,5,6,", "1,2,3,4,0,5,6"})
        EXPECT_FALSE(TWindowPlacement::FromText(bad).has_value()) << bad;

    // Same screen: unchanged. Half-size screen: scaled. Off-screen: moved back on.
    EXPECT_EQ(p.AdaptedTo(0, 0, 1920, 1080), p);
    TWindowPlacement half = p.AdaptedTo(0, 0, 960, 540);
    EXPECT_EQ((std::array<int, 4>{half.X, half.Y, half.Width, half.Height}), (std::array<int, 4>{50, 25, 400, 300}));
    TWindowPlacement far{3000, -200, 2500, 700, false, 1280, 800, ""};
    TWindowPlacement on = far.AdaptedTo(0, 0, 1280, 800);
    EXPECT_EQ((std::array<int, 4>{on.X, on.Y, on.Width, on.Height}), (std::array<int, 4>{0, 0, 1280, 700}));
}

TEST(Settings, FileLocation) {
    EXPECT_EQ(SettingsFilePath("/t/x.ini", "/opt/l", "lumvex", true, "/c", "/h"), "/t/x.ini");
    EXPECT_EQ(SettingsFilePath("", "/opt/l", "lumvex", true, "/c", "/h"), "/opt/l/lumvex.ini");
    EXPECT_EQ(SettingsFilePath("", "/opt/l", "lumvex", false, "/c", "/h"), "/c/lumvex/lumvex.ini");
    EXPECT_EQ(SettingsFilePath("", "/opt/l", "lumvex", false, "", "/h"), "/h/.config/lumvex/lumvex.ini");
}

}  // namespace
}  // namespace lumvex
