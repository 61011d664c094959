// The RTF control-word table: every row against the reference list, lookup edge cases, values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/rtf_words.h"

namespace lumvex {
namespace {

struct TRow {
    std::string Name;
    int DefaultValue, UseDefaultValue, ActionID, Kind;
};

// The reference list: name, default, use-default flag, action id and kind, tab-separated;
// "\n", "\r" and "\\" in a name stand for LF, CR and a backslash.
std::vector<TRow> LoadReferenceRows() {
    std::ifstream in(LUMVEX_SOURCE_DIR "/tests/io/data/rtf_words.tsv");
    std::vector<TRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TRow row;
        std::getline(fields, row.Name, '\t');
        fields >> row.DefaultValue >> row.UseDefaultValue >> row.ActionID >> row.Kind;
        if (row.Name == "\\n") row.Name = "\n";
        else if (row.Name == "\\r") row.Name = "\r";
        else if (row.Name == "\\\\") row.Name = "\\";
        rows.push_back(row);
    }
    return rows;
}

TEST(RtfWords, EveryReferenceRowIsInTheTableInOrderAndIsFound) {
    const std::vector<TRow> rows = LoadReferenceRows();
    const auto table = RTFTagTable();
    ASSERT_EQ(rows.size(), 665u) << "reference list not read";
    ASSERT_EQ(table.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRow& want = rows[i];
        const TQzRTFTagParams& got = table[i];
        SCOPED_TRACE("row " + std::to_string(i) + " " + want.Name);
        EXPECT_EQ(got.Name, want.Name);
        EXPECT_EQ(got.DefaultValue, want.DefaultValue);
        EXPECT_EQ(got.UseDefaultValue, want.UseDefaultValue != 0);
        EXPECT_EQ(got.ActionID, want.ActionID);
        EXPECT_EQ(static_cast<int>(got.TagAction), want.Kind);
        EXPECT_EQ(FindRTFTag(want.Name), &got);
    }
}

TEST(RtfWords, UnknownWordsPrefixesAndExtensionsAreNotFound) {
    // "b" shares its first letter with dozens of rows, "cell" is a prefix of "cellx" and
    // the other way round, "pn" is a word and a prefix of many.
    for (const char* known : {"b", "i", "ul", "cell", "cellx", "pn", "pnseclvl", "bkmkstart",
                              "u", "uc", "zorvane", "qzhzlinetw", "\\", "{", "}", "-"}) {
        EXPECT_NE(FindRTFTag(known), nullptr) << known;
    }
    for (const char* unknown : {"", "bkmkstartx", "bkmkstar", "B", "Par", "cel", "cellxx",
                                "pnx", "zz", "zorvanex", "a", "xyz", "\t", "*", "'"}) {
        EXPECT_EQ(FindRTFTag(unknown), nullptr) << unknown;
    }
    EXPECT_EQ(FindRTFTag(std::string_view("b\0", 2)), nullptr) << "an embedded zero is part of the name";
    EXPECT_EQ(FindRTFTag(std::string(200, 'b')), nullptr);
    EXPECT_EQ(FindRTFTag("\xE9t\xE9"), nullptr) << "bytes from 128 up";
}

TEST(RtfWords, ValueTakesTheDefaultWhenNoParameterOrWhenTheRowSaysSo) {
    struct Case {
        const char* word;
        bool hasParam;
        int param;
        int value;
    } cases[] = {
        {"ul", false, 0, 1},          // underline on without a parameter
        {"ul", true, 0, 0},           // ul0 switches it off
        {"ulnone", true, 5, 0},       // its default always wins
        {"qc", true, 7, 1},           // centres whatever the parameter
        {"fs", false, 0, 100},        // 50 points
        {"fs", true, 2000, 2000},     // passed on; ignoring it is the reader's decision
        {"uc", false, 0, 2},
        {"paperw", false, 0, 12240},
        {"li", true, -360, -360},
        {"field", true, 9, 1},
        {"formfield", false, 0, 2},
        {"lndscpsxn", true, 0, 1},
    };
    for (const Case& c : cases) {
        const TQzRTFTagParams* tag = FindRTFTag(c.word);
        ASSERT_NE(tag, nullptr) << c.word;
        EXPECT_EQ(RTFTagValue(*tag, c.hasParam, c.param), c.value) << c.word;
    }
    EXPECT_EQ(FindRTFTag("lndscpsxn")->TagAction, rtaSectionAction);
    EXPECT_EQ(FindRTFTag("landscape")->TagAction, rtaAction);
    EXPECT_EQ(FindRTFTag("landscape")->ActionID, FindRTFTag("lndscpsxn")->ActionID);
}

}  // namespace
}  // namespace lumvex
