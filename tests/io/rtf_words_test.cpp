// The RTF control-word table: properties every row must have (it is the one source of the
// vocabulary), lookup edge cases, values, and the fuzz dictionary generated from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "io/rtf_words.h"

namespace lumvex {
namespace {

TEST(RtfWords, EveryRowIsFoundAndItsKindGroupAndActionAgree) {
    const auto table = RTFTagTable();
    ASSERT_GT(table.size(), 600u);
    std::map<std::pair<int, int>, TRtfGroup> groupOfAction;  // (kind, action) -> group
    for (const TQzRTFTagParams& row : table) {
        SCOPED_TRACE(std::string(row.Name));
        EXPECT_EQ(FindRTFTag(row.Name), &row) << "names are unique and every row is found";
        switch (row.TagAction) {
            case rtaSymbol:
                EXPECT_EQ(row.Group, TRtfGroup::Symbol);
                EXPECT_GT(row.ActionID, 0);
                EXPECT_LT(row.ActionID, 0x10000) << "a symbol's action is its character";
                break;
            case rtaDestination: EXPECT_EQ(row.Group, TRtfGroup::Destination); break;
            case rtaAction:
            case rtaSectionAction:
                EXPECT_NE(row.Group, TRtfGroup::Symbol);
                EXPECT_NE(row.Group, TRtfGroup::Destination);
                break;
            default: ADD_FAILURE() << "unknown kind"; break;
        }
        // One handler per action: every word of an action is in the same group.
        if (row.TagAction == rtaAction) {
            const auto [it, added] = groupOfAction.try_emplace({row.TagAction, row.ActionID}, row.Group);
            EXPECT_EQ(it->second, row.Group) << "action " << row.ActionID << " is in two groups";
        }
        // A default that always wins is the point of the row: it has one.
        if (row.UseDefaultValue && row.TagAction != rtaDestination) {
            EXPECT_TRUE(row.TagAction != rtaSymbol) << "symbols take no value";
        }
    }
    // The section words address the same page values as the document words.
    for (const TQzRTFTagParams& row : table) {
        if (row.TagAction == rtaSectionAction) {
            EXPECT_EQ(row.Group, TRtfGroup::Page) << row.Name;
        }
    }
}

TEST(RtfWords, NamedActionsKeepTheirWords) {
    struct Case {
        const char* word;
        TQzRTFTagAction kind;
        int action;
        TRtfGroup group;
    } cases[] = {
        {"par", rtaAction, +TRtfAct::par, TRtfGroup::Par},
        {"page", rtaAction, +TRtfAct::pageBreak, TRtfGroup::Par},
        {"cellx", rtaAction, +TRtfAct::cellx, TRtfGroup::Table},
        {"b", rtaAction, +TRtfAct::b, TRtfGroup::Char},
        {"loch", rtaAction, +TRtfAct::runType, TRtfGroup::Char},
        {"mac", rtaAction, +TRtfAct::codePage, TRtfGroup::Document},
        {"pngblip", rtaAction, +TRtfAct::pictureType, TRtfGroup::Picture},
        {"ls", rtaAction, +TRtfAct::ls, TRtfGroup::List},
        {"pgwsxn", rtaSectionAction, +TRtfAct::paperw, TRtfGroup::Page},
        {"fonttbl", rtaDestination, +TRtfDest::fonttbl, TRtfGroup::Destination},
        {"themedata", rtaDestination, +TRtfDest::skip, TRtfGroup::Destination},
        {"field", rtaDestination, +TRtfDest::field, TRtfGroup::Destination},
        {"emdash", rtaAction, +TRtfAct::specialChar, TRtfGroup::Text},
    };
    for (const Case& c : cases) {
        const TQzRTFTagParams* tag = FindRTFTag(c.word);
        ASSERT_NE(tag, nullptr) << c.word;
        EXPECT_EQ(tag->TagAction, c.kind) << c.word;
        EXPECT_EQ(tag->ActionID, c.action) << c.word;
        EXPECT_EQ(tag->Group, c.group) << c.word;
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
        {"mac", true, 5, 10000},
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

// libFuzzer dictionary syntax: backslash and quote escaped, bytes below 32 as \xHH.
std::string DictEntry(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The dictionary of the RTF fuzz targets is the table's words plus the syntax the tokenizer
// handles itself; LUMVEX_UPDATE_DICT=1 writes it after a change of the table.
TEST(RtfWords, FuzzDictionaryIsGeneratedFromTheTable) {
    std::string want = "# RTF control words of the reader's table, one per line, plus the syntax the tokenizer "
                       "handles itself.\n# Generated by tests/io/rtf_words_test.cpp (LUMVEX_UPDATE_DICT=1).\n";
    std::set<std::string> seen;
    for (const TQzRTFTagParams& row : RTFTagTable()) {
        const std::string entry = DictEntry("\\" + std::string(row.Name));
        if (seen.insert(entry).second) want += entry + "\n";
    }
    for (const char* syntax : {"\\-", "{", "}", "\\*", "\\'", "\\bin", "\\u-", "{\\rtf1", "\\'e9", "\\\t"}) {
        const std::string entry = DictEntry(syntax);
        if (seen.insert(entry).second) want += entry + "\n";
    }
    const std::string path = LUMVEX_SOURCE_DIR "/fuzz/rtf.dict";
    if (std::getenv("LUMVEX_UPDATE_DICT")) std::ofstream(path) << want;
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), want) << "regenerate with LUMVEX_UPDATE_DICT=1";
}

}  // namespace
}  // namespace lumvex
