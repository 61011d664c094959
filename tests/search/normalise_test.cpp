// Normalising found lines and the small parsing rules of the search fields.
#include "search/file_search.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(NormaliseFoundLine, Rules) {
    const struct {
        std::string raw;
        std::int64_t index;
        std::string out;
    } cases[] = {
        {"\t\tif  x  then", 0, "if x then"},
        {"x  ", 3, "x "},                               // one trailing space may remain
        {"\t\t\x01\x02", 17, "17"},                       // nothing kept: the index instead
        {"", 5, "5"},
        {std::string("a\0b\x1F" "c", 5), 0, "abc"},                 // control bytes dropped, no space added
        {"a \x01 b", 0, "a b"},                          // dropped bytes keep the space state
        {"\xC3\xA4rger", 0, "\xC3\xA4rger"},            // valid UTF-8 stays UTF-8
        {"\xC4rger", 0, "\xC3\x84rger"},                 // otherwise read as Latin-1
        {"smile \xF0\x9F\x98\x80!", 0, "smile \xC2\x9F\xC2\x98\xC2\x80!"},  // 0xF0 dropped, rest Latin-1
        {"\xFF\xFE", 2, "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseFoundLine(c.raw, c.index), c.out) << c.raw;
}

TEST(SearchFields, MaxKBAndHistoryNames) {
    const struct {
        const char* text;
        std::int64_t kb;
    } sizes[] = {{"2000", 2000}, {"0", 0}, {"-5", -5}, {"+7", 7}, {"", 0}, {"12kb", 0}, {" 1", 0}, {"99999999999999999999", 0}};
    for (const auto& c : sizes) EXPECT_EQ(ParseMaxKB(c.text), c.kb) << c.text;

    const struct {
        const char* name;
        bool history;
    } names[] = {{"file.~pas", true}, {"~file.pas", false}, {"a.b.~", true}, {"file.~", true}, {"file.", false}, {"noext", false}, {"a.~b.c", false}};
    for (const auto& c : names) EXPECT_EQ(IsHistoryFile(c.name), c.history) << c.name;
}

}  // namespace
}  // namespace lumvex
