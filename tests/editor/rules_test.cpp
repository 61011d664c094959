// The rich-text component's dialog rules: filter entries, save-as names and formats, zoom steps and texts.
#include "editor/rich_text_rules.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// Copied into a std::string that outlives the loop, so the cases can hold a string_view of it.
const std::string kFilter(kQzDefaultFilter);

// Entries count from 1 as description|pattern pairs; 0 means no pattern matches, and matching
// ignores case, as "a.TXT" and "f.b" against "*.B" show.
TEST(RichTextRules, FilterEntryForFile) {
    const struct {
        std::string_view filter, name;
        int entry;
    } cases[] = {
        {kFilter, "a.rtf", 1},
        {kFilter, "x/y/page.HTML", 2},
        {kFilter, "page.htm", 2},
        {kFilter, "a.TXT", 3},
        {kFilter, "doc.zvn", 4},
        {kFilter, "doc.xyz", 0},
        {kFilter, "noext", 1},  // "*" alone: the first entry holding one
        {"A|*.A|B|*.B", "f.b", 2},  // the last entry counts too (no trailing "|")
        {"A|*.A|B|*.B|", "f.b", 2},
        {"", "f.b", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(QzFilterEntryForFile(c.filter, c.name), c.entry) << c.filter << " " << c.name;
}

TEST(RichTextRules, DialogPresetsByFormat) {
    TQzCustomFormat none;
    // Text after the dash is an option list and does not change the entry: "HTML-noimages," still
    // maps to entry 2, and "AUTO" takes the first.
    EXPECT_EQ(QzLoadFilterIndex(kFilter, "HTML-noimages,", none), 2);
    EXPECT_EQ(QzLoadFilterIndex(kFilter, "ANSI", none), 3);
    EXPECT_EQ(QzLoadFilterIndex(kFilter, "ZORVANE", none), 4);
    EXPECT_EQ(QzLoadFilterIndex(kFilter, "AUTO", none), 1);
    TQzCustomFormat custom{"XYZ", "xyz"};
    const std::string withCustom = QzDefaultFilter(custom);
    // The custom entry comes first: the 28 characters are its description and pattern, which is
    // why "XYZ" then loads as entry 1.
    EXPECT_EQ(withCustom.substr(0, 28), "Custom Format (*.xyz)|*.xyz|");
    EXPECT_EQ(QzLoadFilterIndex(withCustom, "XYZ", custom), 1);
    EXPECT_EQ(QzInsertFilterIndex(kFilter, "zorvane", ""), 4);
    // A plain "RTF" gives an empty format, while options after the dash are kept with the name
    // replaced by "AUTO".
    EXPECT_EQ(QzLoadFormatAfterDialog("RTF"), "");
    EXPECT_EQ(QzLoadFormatAfterDialog("RTF-noimages,"), "AUTO-noimages,");

    // A named format decides the entry and default extension whatever the file name; with "AUTO"
    // the name's ".txt" picks entry 3 and no default extension.
    const TQzSaveAsPreset html = QzSaveAsPreset(kFilter, "HTML", "a.rtf", none);
    EXPECT_EQ(html.FilterIndex, 2);
    EXPECT_EQ(html.DefaultExt, ".HTM");
    const TQzSaveAsPreset byName = QzSaveAsPreset(kFilter, "AUTO", "/d/notes.txt", none);
    EXPECT_EQ(byName.FilterIndex, 3);
    EXPECT_EQ(byName.DefaultExt, "");
}

TEST(RichTextRules, SaveAsTarget) {
    TQzCustomFormat none;
    const struct {
        std::string_view chosen;
        int entry;
        std::string_view format, name, savedFormat;
    } cases[] = {
        {"/d/letter", 3, "AUTO", "/d/letter.TXT", "AUTO"},          // no extension: the entry's
        {"/d/report.2023", 2, "AUTO", "/d/report.2023.HTM", "AUTO"},  // digits only count as none
        {"/d/plain", 1, "AUTO", "/d/plain.RTF", "AUTO"},
        {"/d/x.", 4, "AUTO", "/d/x..ZVN", "AUTO"},
        {"/d/notes.abc", 3, "AUTO", "/d/notes.abc", "ANSI-__AUTO"},   // unknown extension: the entry's format
        {"/d/notes.abc", 4, "RTF", "/d/notes.abc", "ZVN-__RTF"},
        {"/d/notes.abc", 5, "AUTO", "/d/notes.abc", "AUTO-__AUTO"},
        {"/d/page.html", 3, "AUTO", "/d/page.html", "AUTO"},          // a known extension chooses its writer
        {"/d/v1.2/name", 2, "AUTO", "/d/v1.2/name.HTM", "AUTO"},      // a dot in the folder is no extension
    };
    // For an unknown extension the saved format is the entry's format, then "-__", then the
    // requested one, as in "ZVN-__RTF".
    for (const auto& c : cases) {
        const TQzSaveAsTarget t = QzSaveAsTarget(c.chosen, c.entry, kFilter, c.format, none);
        EXPECT_EQ(t.FileName, c.name) << c.chosen;
        EXPECT_EQ(t.Format, c.savedFormat) << c.chosen;
    }
    TQzCustomFormat custom{"Xyz", ".xyz"};
    const std::string f = QzDefaultFilter(custom);
    // The custom extension is given with its dot, yet only one dot is appended: "/d/a" becomes
    // "/d/a.xyz".
    EXPECT_EQ(QzSaveAsTarget("/d/a", 1, f, "AUTO", custom).FileName, "/d/a.xyz");
    // The custom name "Xyz" comes back in capitals in the combined format.
    EXPECT_EQ(QzSaveAsTarget("/d/a.q", 1, f, "AUTO", custom).Format, "XYZ-__AUTO");
    EXPECT_EQ(QzSaveAsTarget("/d/a.XYZ", 2, f, "AUTO", custom).Format, "AUTO");
}

TEST(RichTextRules, ZoomStepsAndTexts) {
    // From 120 the step is 6 points, from 114 and from 100 it is 5, below 100 it is 2, and the
    // result stays between 1 and kQzMaxZoom.
    EXPECT_EQ(QzZoomStep(120, false), 114);
    EXPECT_EQ(QzZoomStep(114, true), 119);
    EXPECT_EQ(QzZoomStep(100, false), 95);
    EXPECT_EQ(QzZoomStep(99, false), 97);  // below 100 %: 2 points
    EXPECT_EQ(QzZoomStep(2, false), 1);
    EXPECT_EQ(QzZoomStep(1, false), 1);    // never below 1
    EXPECT_EQ(QzZoomStep(kQzMaxZoom, true), kQzMaxZoom);
    // A trailing percent sign and spaces around the number are accepted; zero, negatives, trailing
    // junk and empty text all give 0, and an oversized number is clamped to kQzMaxZoom.
    const std::pair<std::string_view, int> texts[] = {{"120", 120}, {"85%", 85}, {" 150 % ", 150}, {"0", 0},
                                                      {"-5", 0},    {"abc", 0},  {"12x", 0},      {"", 0},
                                                      {"99999", kQzMaxZoom}};
    for (const auto& [text, zoom] : texts) EXPECT_EQ(QzParseZoom(text), zoom) << text;
}

}  // namespace
}  // namespace lumvex
