// RTF faults seen in files made by other programs, each with the smallest input that shows it.
#include <gtest/gtest.h>

#include <string>

#include "rtf_read_test_support.h"

using namespace rtftest;

namespace {

struct FaultCase {
    const char* name;
    std::string rtf;
    std::string expected;  // UTF-8, paragraphs joined by "|"
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RtfFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RtfFault, GivesTheText) {
    const FaultCase& c = GetParam();
    EXPECT_EQ(Load(c.rtf).text, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RtfFault,
    ::testing::Values(
        // The first tab after \u is its one fallback character; the next tab and the digits are text.
        FaultCase{"TabAfterUnicode", "{\\rtf1\\ansi\\uc1 a\\u8212\t\t12 b}", "a\xE2\x80\x94\t12 b"},
        FaultCase{"LineBreakInFallbackDoesNotCount", "{\\rtf1\\ansi\\uc1 a\\u8212\r\n?b}", "a\xE2\x80\x94" "b"},
        // Mac character sets: Mac Roman for \mac and fcharset77, Shift-JIS for fcharset78.
        FaultCase{"MacRoman", "{\\rtf1\\mac caf\\'8e}", "caf\xC3\xA9"},
        FaultCase{"MacFontCharsets",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Times;}{\\f1\\fcharset78 Osaka;}{\\f2\\fcharset89 Cyr;}}"
                  "\\f0 caf\\'8e \\f1 \\'82\\'a0\\f2 \\'80}",
                  "caf\xC3\xA9 \xE3\x81\x82\xD0\x90"},
        // Associated fonts: the run type's font decides the code page of a byte.
        FaultCase{"WesternFontInShiftJisDocument",
                  "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f31505\\fcharset128 MS Mincho;}"
                  "{\\f31506\\fcharset0 Times New Roman;}}"
                  "\\hich\\af31506\\dbch\\af31505\\loch\\f31506 \\'93quoted\\'94 {\\dbch\\af31505 \\'82\\'a0}}",
                  "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE3\x81\x82"},
        // Text some generators put into the nested row's properties is kept.
        FaultCase{"TextInNestTableProps", "{\\rtf1\\ansi before {\\*\\nesttableprops inside} after}",
                  "before inside after"},
        // Word's destinations are skipped even without "\*"; their payload is no text.
        FaultCase{"WordDestinationsWithoutStar",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0{\\panose 02020603050405020304}Times;}}"
                  "{\\themedata 504b0304}{\\colorschememapping 3c3f786d6c}{\\latentstyles\\lsdstimax376 x}"
                  "{\\rsidtbl \\rsid1234}{\\mmathPr\\mmathFont34}{\\xmlnstbl {\\xmlns1 http://x.test}}"
                  "{\\datastore 0105000002}{\\listtable{\\list{\\listlevel}}}text}",
                  "text"},
        // A lead byte left alone never pairs with what follows a group boundary or a \u.
        FaultCase{"LeadByteBeforeGroup",
                  "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'82{\\b AFTER}}",
                  "\xEF\xBF\xBD" "AFTER"},
        FaultCase{"LeadByteBeforeUnicode",
                  "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'82\\u65?B}",
                  "\xEF\xBF\xBD" "AB"},
        FaultCase{"PairStillDecodes",
                  "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'82\\'a0x}",
                  "\xE3\x81\x82x"}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// Numbers of list paragraphs in a table cell count from the list's start, the cell's own
// first paragraph included, as outside tables.
TEST(RtfFaults, ListNumbersInsideCellsStartAtTheListStart) {
    const Loaded l = Load(
        "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
        "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\ls1 a\\par\\pard\\intbl\\ls1 b\\par\\pard\\intbl\\ls1 c\\cell"
        "\\pard\\intbl x\\cell\\row\\pard after\\par}");
    std::string numbers;
    for (TParagraph* p = l.doc->Body()->FirstParOrNull(); p; p = p->GetNext())
        if (p->CharCount() > 0) numbers += Utf16ToUtf8(p->GetText()) + "=" + std::to_string(p->Number) + " ";
    EXPECT_EQ(numbers, "a=1 b=2 c=3 x=0 after=0 ");
}

}  // namespace
