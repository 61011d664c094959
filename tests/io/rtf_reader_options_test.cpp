// RTF reader options on styles, and files written by older versions of this program.
#include <gtest/gtest.h>

#include <stdexcept>

#include "io/rtf_read_test_support.h"

namespace rtftest {
namespace {

constexpr const char* kStyles =
    R"({\rtf1\ansi{\stylesheet{\s0 Normal;}{\s1\b\sbasedon0 Heading;}{\s2\i Unused;}}\pard\s1 h\par})";

struct TOptionCase {
    const char* name;
    const char* format;
    const char* rtf;
    std::vector<const char*> present, absent;  // pieces of the dump
};

const TOptionCase kOptionCases[] = {
    {"all_styles", "RTF", kStyles, {"\"Heading\"", "\"Unused\"", "base \"Normal\"", "par style"}, {}},
    // The used style and its base are created, nothing else.
    {"only_used_styles", "RTF-onlyusedstyles,", kStyles, {"\"Heading\"", "\"Normal\""}, {"\"Unused\""}},
    {"dont_use_par_styles", "RTF-dontuseparstyles,", kStyles, {"\"Heading\""}, {"par style"}},
    {"no_par_styles", "RTF-noparstyles,", kStyles, {"\"Heading\""}, {"par style"}},
    // A paragraph keeps only what its style does not give it, unless "-dontfixattr,".
    {"equal_to_style_removed", "RTF", R"({\rtf1\ansi{\stylesheet{\s1\li720 Indented;}}\pard\s1\li720\ri100 a\par})",
     {"props IndentRight:100;"}, {"IndentLeft:720;IndentRight:100;"}},
    {"dont_fix_attr", "RTF-dontfixattr,", R"({\rtf1\ansi{\stylesheet{\s1\li720 Indented;}}\pard\s1\li720\ri100 a\par})",
     {"IndentLeft:720;IndentRight:100;"}, {}},
    // Files of version 5.0 of this program: keep-with-next ignored, first cell measured from 0.
    {"old_version_keepn", "RTF", R"({\rtf1\ansi{\*\generator Zorvane_5.0;}\pard\keepn a\par})", {}, {"ParKeepN"}},
    {"old_version_option", "RTF-zorvane4,", R"({\rtf1\ansi\pard\keepn a\par})", {}, {"ParKeepN"}},
    {"new_version_keepn", "RTF", R"({\rtf1\ansi{\*\generator Zorvane_9.3-QZX;}\pard\keepn a\par})", {"ParKeepN:1"}, {}},
    {"old_version_trleft", "RTF", R"({\rtf1\ansi{\*\generator Zorvane_5.1;}\trowd\trleft500\cellx1000\cellx2000\pard\intbl a\cell b\cell\row})",
     {"COLWIDTH:1000;"}, {}},
    {"new_version_trleft", "RTF", R"({\rtf1\ansi\trowd\trleft500\cellx1000\cellx2000\pard\intbl a\cell b\cell\row})",
     {"COLWIDTH:500;"}, {}},
};

class RtfReaderOptions : public testing::TestWithParam<TOptionCase> {};

TEST_P(RtfReaderOptions, ShapeTheModel) {
    const TOptionCase& c = GetParam();
    const std::string dump = Load(c.rtf, c.format).Dump();
    for (const char* piece : c.present) EXPECT_TRUE(Contains(dump, piece)) << piece << "\n" << dump;
    for (const char* piece : c.absent) EXPECT_FALSE(Contains(dump, piece)) << piece << "\n" << dump;
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfReaderOptions, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<TOptionCase>& info) { return std::string(info.param.name); });

// An existing style keeps its properties with "-dontoverwritestyles,"; without it the file's win.
TEST(RtfReaderOptionsStyles, DontOverwriteKeepsExistingStyles) {
    for (const bool keep : {true, false}) {
        Loaded l;
        l.doc->MakeRTFProps();
        l.doc->RTFProps()->ParStyles().Add(u"Heading")->ASet(QzAT_IndentLeft, 100);
        TQzRTFReaderEx reader(l.doc.get());
        TQzViewStream in(R"({\rtf1\ansi{\stylesheet{\s1\li900 Heading;}}\pard\s1 h\par})");
        TQzLoadParams p;
        p.FormatName = keep ? "RTF-dontoverwritestyles," : "RTF";
        p.Reader = &reader;
        ASSERT_TRUE(QzLoadFromStream(*l.doc, in, p));
        EXPECT_EQ(l.doc->RTFProps()->ParStyles().GetStyle(u"Heading")->AGetDef(QzAT_IndentLeft, 0), keep ? 100 : 900);
    }
}

// A failure inside a control word names the word's place in the file and fails the load.
TEST(RtfReaderErrors, ReportThePosition) {
    struct TFailingReader : TQzRTFReaderEx {
        using TQzRTFReaderEx::TQzRTFReaderEx;
        void DoControlWord(TRtfAct id, TRtfGroup group, int value, bool section) override {
            if (id == TRtfAct::b) throw std::runtime_error("boom");
            TQzRTFReaderEx::DoControlWord(id, group, value, section);
        }
    };
    Loaded l;
    l.doc->MakeRTFProps();
    TFailingReader reader(l.doc.get());
    TQzViewStream in(R"({\rtf1\ansi a\b b\par})");
    TQzLoadParams p;
    p.FormatName = "RTF";
    p.Reader = &reader;
    EXPECT_THROW(QzLoadFromStream(*l.doc, in, p), std::runtime_error);
    ASSERT_FALSE(reader.FProblems.empty());
    EXPECT_EQ(reader.FProblems.back(), "boom at 13");
}

}  // namespace
}  // namespace rtftest
