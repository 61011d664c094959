// List syntax of the folder and mask fields, both ways.
#include "base/list_syntax.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

using Items = std::vector<std::string>;

TEST(ListSyntax, Parse) {
    const struct {
        const char* text;
        Items items;
    } cases[] = {
        {"", {}},
        {"*.pas;*.dfm", {"*.pas", "*.dfm"}},
        {"  a ;; b\t c;", {"a", "b", "c"}},                        // whitespace ends items, empties dropped
        {"C:\\My Files", {"C:\\My", "Files"}},                      // unquoted space splits
        {"\"/my files/\";x", {"/my files/", "x"}},                  // quoted item keeps spaces
        {"\"a;b\"", {"a;b"}},                                       // and ";"
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},                      // doubled quote is one quote
        {"\"open", {"open"}},                                       // runs to the end when unclosed
        {"\"a\"b", {"a", "b"}},                                     // the quoted item ends at its quote
        {"a\"b", {"a\"b"}},                                         // a quote inside a word is literal
        {"\"\";x", {"x"}},                                          // an empty quoted item is dropped
        {"/tmp/Ärger/", {"/tmp/Ärger/"}},                           // UTF-8 passes through
    };
    for (const auto& c : cases) EXPECT_EQ(ParseList(c.text), c.items) << c.text;
}

TEST(ListSyntax, WriteQuotesWhatWouldSplit) {
    EXPECT_EQ(WriteList({"a", "b"}), "a;b");
    EXPECT_EQ(WriteList({"/my files/", "x"}), "\"/my files/\";x");
    EXPECT_EQ(WriteList({"a;b", "q\"t", "tab\there"}), "\"a;b\";\"q\"\"t\";\"tab\there\"");
    EXPECT_EQ(WriteList({}), "");
}

TEST(ListSyntax, RoundTrip) {
    const Items lists[] = {
        {"plain", "with space", "semi;colon", "\"quoted\"", "ctl\x01", "ü/ß", " lead", "trail "},
        {"\"", "\"\"", ";", " "},
    };
    for (const Items& items : lists) EXPECT_EQ(ParseList(WriteList(items)), items);
}

}  // namespace
}  // namespace lumvex
