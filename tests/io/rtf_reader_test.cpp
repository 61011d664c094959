// RTF reader: text, code pages and Unicode, destinations, formatting runs, fields, pictures and hostile input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/font_query.h"
#include "rtf_read_test_support.h"

using namespace rtftest;

namespace {

// One parameter row: the name used for the test label and failure message, the RTF input, the
// expected text, and the format string passed to Load. The format defaults to "RTF" and can also
// carry reader options, as "RTF-parasnewline," does in the "par as new line" row.
struct TextCase {
    const char* name;
    std::string rtf;
    std::string expected;  // UTF-8, paragraphs joined by "|"
    const char* format = "RTF";
};

// gtest finds this overload by argument-dependent lookup, since it shares the anonymous namespace
// with TextCase, and uses it to print a failing parameter as its name instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RtfText : public ::testing::TestWithParam<TextCase> {};

// Each row checks only Load's joined text; the name is streamed again so the failing row shows in
// the assertion message.
TEST_P(RtfText, GivesText) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Load(c.rtf, c.format).text, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"paragraphs", R"({\rtf1 Hello\par World})", "Hello|World"},
        TextCase{"root group ends reading", R"({\rtf1 a}b)", "a"},
        TextCase{"upper-case word", R"({\rtf1 {\B x}\PAR y})", "x|y"},
        TextCase{"trailing par leaves no empty paragraph", R"({\rtf1 a\par})", "a"},
        TextCase{"empty paragraphs kept", R"({\rtf1 a\par\par b})", "a||b"},
        TextCase{"symbols", R"({\rtf1 a\tab b\line c\~d\emdash\endash\bullet\{\}\\})",
                 "a\tb\nc\u00a0d\u2014\u2013\u2022{}\\"},
        TextCase{"unicode skips its fallback", R"({\rtf1 \u8364?x})", "\u20acx"},
        TextCase{"uc2 skips two", R"({\rtf1\uc2 \u8364 ab c})", "\u20ac c"},
        TextCase{"hex escape counts as one", R"({\rtf1\uc1 \u8364\'80x})", "\u20acx"},
        TextCase{"brace ends the fallback", R"({\rtf1\uc3 \u8364{x}y})", "\u20acxy"},
        TextCase{"uc is group scoped", R"({\rtf1 {\uc2 \u65 ab}\u66 cd})", "ABd"},
        TextCase{"negative u and lone surrogates", R"({\rtf1 \u-2?\u-3?})", "\ufffe\ufffd"},
        TextCase{"1252 hex", R"({\rtf1\ansi \'80\'93q\'94})", "\u20ac\u201cq\u201d"},
        TextCase{"font charset picks the code page",
                 R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}{\f1\fcharset161 Times;}}\f0 \'c6{\f1 \'c6}})",
                 "\u0416\u0396"},
        TextCase{"ansicpg for charset 0", R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}}\f0 \'c6})",
                 "\u0416"},
        TextCase{"double-byte font", R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 \'82\'a0\'93\'fa})",
                 "\u3042\u65e5"},
        TextCase{"unknown starred destination skipped", R"({\rtf1 {\*\unknownthing abc}def})", "def"},
        TextCase{"unknown group without star is text", R"({\rtf1 {\unknownthing abc}def})", "abcdef"},
        TextCase{"known skipped destinations", R"({\rtf1 {\info{\title T}}{\stylesheet{\s1 Heading;}}{\*\listtable{\list x}}A})",
                 "A"},
        TextCase{"bad hex is an apostrophe", R"({\rtf1 a\'zz})", "a'zz"},
        TextCase{"picture bytes are no text", R"({\rtf1 a{\pict\pngblip\picw10\pich10 89504e47}b})", "ab"},
        TextCase{"hyperlink result stays text", R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}} end})",
                 "link end"},
        TextCase{"other field results stay text", R"({\rtf1 {\field{\*\fldinst PAGE}{\fldrslt 7}}})", "7"},
        TextCase{"merge field is an object", R"({\rtf1 {\field{\*\fldinst MERGEFIELD Name}{\fldrslt <<Name>>}}!})",
                 "!"},
        TextCase{"header text is not body text", R"({\rtf1 {\header head\par}body})", "body"},
        TextCase{"footnote text is not body text", R"({\rtf1 a{\footnote note}b})", "ab"},
        TextCase{"par as new line", R"({\rtf1 a\par b\par c\par})", "a\nb\nc", "RTF-parasnewline,"},
        TextCase{"page break", R"({\rtf1 a\page b})", "a|b"}),
    [](const ::testing::TestParamInfo<TextCase>& i) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'; "uc2 skips two" becomes "uc2_skips_two".
        std::string n = i.param.name;
        // The cast to unsigned char keeps isalnum defined for UTF-8 bytes above 127.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(RtfReader, SurrogatePairsBecomeOneScalar) {
    // A pair beyond 16 bits becomes a SYMBOL object holding the scalar; a broken pair stays two units.
    const Loaded l = Load(R"({\rtf1 \u-10179?\u-8704?})");
    // Adding 65536 turns -10179 into 0xD83D and -8704 into 0xDE00. Then 0x10000 + 0x3D*0x400 +
    // 0x200 = 65536 + 62464 + 512 = 128512.
    EXPECT_TRUE(Contains(l.Dump(), "128512")) << l.Dump();
    const Loaded cjk = Load(R"({\rtf1 \u-10176?\u-9216?})");
    // -10176 becomes 0xD840 and -9216 becomes 0xDC00, so the scalar is 0x10000 + 0x40*0x400 + 0 =
    // 131072.
    EXPECT_TRUE(Contains(cjk.Dump(), "131072")) << cjk.Dump();
}

TEST(RtfReader, FormattingRuns) {
    const Loaded l = Load(
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;})"
        R"(\f0\fs24 a{\b b}{\i\ul i}{\cf1 r}{\f1 c}\plain p{\super s}{\strike t}\par})");
    const std::string d = l.Dump();
    // One paragraph, so no "|". Run offsets follow this text: a=0, b=1, i=2, r=3, c=4, p=5, s=6,
    // t=7.
    EXPECT_EQ(l.text, "abirc" "pst");
    // The file's default font and RTF's default size become the document's; text keeps what differs.
    EXPECT_TRUE(Contains(d, "default-attr CharFont:'Arial';CharFontSize:1200;\n")) << d;
    // "a" is in Arial at \fs24, which equals both defaults, so its run carries no attributes at
    // all.
    EXPECT_TRUE(Contains(d, "run 0+1\n")) << d;
    EXPECT_TRUE(Contains(d, "run 1+1 CharStyleMask:1;CharStyleON:1;")) << d;
    // \deff1 makes Courier New the default, so Arial text keeps its font, and 1000 differs from
    // the default 1200 so the size stays too.
    EXPECT_TRUE(Contains(Load(R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}\f0\fs20 a\par})").Dump(),
                         "run 0+1 CharFont:'Arial';CharFontSize:1000;\n"))
        << "only what equals the defaults goes";
    EXPECT_TRUE(Contains(d, "CharColor:clRed")) << d;
    EXPECT_TRUE(Contains(d, "CharFont:'Courier New'")) << d;
    // Group end restores: "p" after \plain has neither bold nor the size.
    EXPECT_TRUE(Contains(d, "run 5+1 \n") || Contains(d, "run 5+1\n")) << d;
}

TEST(RtfReader, FontNamesFollowWhatIsInstalled) {
    // Installs the given font-installed query for one scope. The constructor keeps the query that
    // QzSetFontInstalledQuery returns, and the destructor puts it back, so later tests see the
    // earlier service however the block is left.
    struct QueryGuard {
        explicit QueryGuard(TQzFontInstalledQuery q) : old(QzSetFontInstalledQuery(q)) {}
        ~QueryGuard() { QzSetFontInstalledQuery(old); }
        TQzFontInstalledQuery old;
    };
    const std::string rtf = R"({\rtf1{\fonttbl{\f0\fcharset238 Arial CE;}{\f1\fcharset2 Zapf Odd;}}\f0 a\f1 b\par})";
    // The fonts of the runs "a" and "b".
    auto fonts = [&](std::string_view format) {
        const std::string d = Load(rtf, format).Dump();
        std::string out;
        // The search starts after the first "block " so that the default-attr line before it is
        // not counted. Only the fonts of the runs "a" and "b" are collected, joined by "+".
        for (std::size_t at = d.find("CharFont:'", d.find("block ")); at != std::string::npos;
             at = d.find("CharFont:'", at + 1)) {
            // 10 is the length of "CharFont:'", so from points at the first character of the
            // quoted name.
            const std::size_t from = at + 10;
            out += (out.empty() ? "" : "+") + d.substr(from, d.find('\'', from) - from);
        }
        return out;
    };
    // Without a font service nothing is known: " CE" goes, other names stay.
    EXPECT_EQ(fonts("RTF-ignoreunkownfonts,-dontfixattr,"), "Arial+Zapf Odd");
    {
        // The query reports only "Arial CE" as installed. That name is then kept whole, while
        // under ignoreunkownfonts the uninstalled "Zapf Odd" is replaced.
        QueryGuard q([](std::u16string_view f) { return f == u"Arial CE"; });
        EXPECT_EQ(fonts("RTF-dontfixattr,"), "Arial CE+Zapf Odd");
        EXPECT_EQ(fonts("RTF-ignoreunkownfonts,-dontfixattr,"), "Arial CE+Arial") << "an unknown font becomes Arial";
    }
}

TEST(RtfReader, ParagraphPropertiesAreGroupScopedAndResetByPard) {
    // \par does not reset paragraph words, so \qc\li720 apply to both "a" and "b"; only \pard
    // clears them before "c".
    const Loaded l = Load(R"({\rtf1 \qc\li720 a\par b\par\pard c\par})");
    const std::string d = l.Dump();
    EXPECT_EQ(l.text, "a|b|c");
    const auto first = d.find("text \"a\"");
    const auto third = d.find("text \"c\"");
    ASSERT_NE(first, std::string::npos);
    const std::string beforeC = d.substr(0, third);
    // This slice starts at b's text, so the only paragraph properties it can hold are c's, written
    // after \pard.
    const std::string afterB = d.substr(d.find("text \"b\""));
    EXPECT_TRUE(Contains(beforeC, "Alignment:1")) << d;
    EXPECT_TRUE(Contains(beforeC, "IndentLeft:720")) << d;
    EXPECT_FALSE(Contains(afterB, "Alignment")) << d;
}

TEST(RtfReader, StyleSheetEntriesBecomeParagraphStyles) {
    const Loaded l = Load(R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s1\qc\b\fs32 Big Title;}{\*\cs10 Char;}}\s1 Head\par\pard Body})");
    const std::string d = l.Dump();
    EXPECT_EQ(l.text, "Head|Body");
    // \fs32 becomes 1600 by the same times-50 rule. Bold and centring are stored in the style
    // rather than on the text.
    EXPECT_TRUE(Contains(d, "\"Big Title\" par\n    props CharFontSize:1600;CharStyleMask:1;CharStyleON:1;Alignment:1;")) << d;
    EXPECT_TRUE(Contains(d, "par style 101 \"Big Title\"\n")) << d;
    // The starred character style \cs10 does not become a paragraph style.
    EXPECT_FALSE(Contains(d, "\"Char\"")) << d;
    // After "Head", \pard drops \s1, so no later paragraph refers to style 101.
    EXPECT_EQ(d.find("style 101", d.find("text \"Head\"")), std::string::npos) << d;
}

TEST(RtfReader, PageWords) {
    const Loaded l = Load(R"({\rtf1\paperw11906\paperh16838\margl720\margr700\margt600\margb500 x})");
    // The dump lists margr before margl whatever order the words come in.
    EXPECT_TRUE(Contains(l.Dump(), "paperw:11906;paperh:16838;margr:700;margl:720;margt:600;margb:500;")) << l.Dump();
    const Loaded defaults = Load(R"({\rtf1 x})");
    // Without page words the page is 12240 by 15840 twips, with 1800 side margins and 1440 top and
    // bottom margins.
    EXPECT_TRUE(Contains(defaults.Dump(), "paperw:12240;paperh:15840;margr:1800;margl:1800;margt:1440;margb:1440;"));
}

TEST(RtfReader, InfoAndGeneratorBecomeVariables) {
    const Loaded l = Load(R"({\rtf1{\info{\title My Title}{\author Ann}}{\*\generator Gen 1.0;}x})");
    EXPECT_EQ(Utf16ToUtf8(l.doc->Variables().GetString(u"Title")), "My Title");
    EXPECT_EQ(Utf16ToUtf8(l.doc->Variables().GetString(u"Author")), "Ann");
    // The generator text is kept whole, including its trailing ";".
    EXPECT_EQ(Utf16ToUtf8(l.doc->Variables().GetString(u"generator")), "Gen 1.0;");
    EXPECT_EQ(l.text, "x");
}

TEST(RtfReader, HeaderAndFootnoteBlocks) {
    const Loaded l = Load(R"({\rtf1 {\header Head text\par}Body{\footnote\pard Note text}more})");
    const std::string d = l.Dump();
    // Header and footnote text go into blocks of their own, so the body reads only "Bodymore".
    EXPECT_EQ(l.text, "Bodymore");
    EXPECT_TRUE(Contains(d, "Head text")) << d;
    EXPECT_TRUE(Contains(d, "Note text")) << d;
    EXPECT_TRUE(Contains(d, "FOOT_1")) << d;
}

TEST(RtfReader, BookmarksAndHyperlinksArePairs) {
    const Loaded l = Load(R"({\rtf1 {\*\bkmkstart bm}x{\*\bkmkend bm} {\field{\*\fldinst HYPERLINK "http://e.org" \\o "tip"}{\fldrslt go}}})");
    const std::string d = l.Dump();
    EXPECT_TRUE(Contains(d, "bookmark name \"bm\" opening")) << d;
    EXPECT_TRUE(Contains(d, "bookmark name \"bm\" closing")) << d;
    // The \o "tip" switch does not become part of the link's source; only the address does.
    EXPECT_TRUE(Contains(d, "Source:[[http://e.org]]")) << d;
    EXPECT_TRUE(Contains(d, "hyperlink closing")) << d;
    // With RTF-nobookmarks the bookmark groups are dropped and the text between them stays.
    const Loaded none = Load(R"({\rtf1 {\*\bkmkstart bm}x{\*\bkmkend bm}})", "RTF-nobookmarks,");
    EXPECT_EQ(none.text, "x");
}

TEST(RtfReader, PicturesKeepBytesTypeAndSize) {
    const Loaded hex = Load(R"({\rtf1 {\pict\pngblip\picw20\pich10\picwgoal300\pichgoal150 89504E47
0d0a}})");
    const std::string d = hex.Dump();
    // The six bytes, as a PNG, 300 x 150 twips.
    EXPECT_TRUE(Contains(d, "embedded TQzOImage ext PNG bytes 6 fnv")) << d;
    EXPECT_TRUE(Contains(d, "size 300x150")) << d;
    // \bin3 reads exactly three raw bytes, "\x01", "\xff" and "}". That '}' is picture data, not a
    // group end, and the "}}" after it closes the picture and the root.
    const std::string bin = std::string(R"({\rtf1 {\pict\jpegblip\bin3 )") + std::string("\x01\xff}", 3) + "}}";
    const Loaded b = Load(bin);
    EXPECT_TRUE(Contains(b.Dump(), "embedded TQzOImage ext JPG bytes 3 fnv")) << b.Dump();
    // With RTF-noimages the picture group yields neither an object nor text.
    EXPECT_EQ(Load(R"({\rtf1 a{\pict\pngblip 8950}b})", "RTF-noimages,").text, "ab");
}

// ---------------------------------------------------------------- hostile input

double Seconds(const std::string& rtf, Loaded& out) {
    // steady_clock cannot go backwards, so the measured span covers only the Load call.
    const auto t0 = std::chrono::steady_clock::now();
    out = Load(rtf);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(RtfReaderHostile, MillionNestedGroups) {
    std::string rtf = "{\\rtf1 a";
    rtf.append(1000000, '{');
    rtf += "deep";
    rtf.append(1000000, '}');
    rtf += "b}";
    Loaded l;
    // The load must end in under 10 seconds, and the depth limit must be reported as the first
    // problem while the text before it survives.
    EXPECT_LT(Seconds(rtf, l), 10.0);
    EXPECT_TRUE(Contains(l.text, "a")) << l.text.substr(0, 100);
    ASSERT_FALSE(l.problems.empty());
    EXPECT_TRUE(Contains(l.problems.front(), "nested too deeply"));
}

TEST(RtfReaderHostile, HugeSizesAreCheckedAgainstTheInput) {
    Loaded l;
    // \bin asks for far more bytes than the input holds, yet reading stops at once and keeps "a".
    EXPECT_LT(Seconds(R"({\rtf1 a\bin999999999 xyz})", l), 5.0);
    EXPECT_EQ(l.text, "a");
    EXPECT_LT(Seconds(R"({\rtf1 {\pict\pngblip\bin999999999 xyz}b})", l), 5.0);
    EXPECT_LT(Seconds(R"({\rtf1 \trowd\cellx100\intbl\itap999999999 x\nestcell\cell\row y})", l), 5.0);
    EXPECT_TRUE(Contains(l.text, "x"));
    EXPECT_TRUE(Contains(l.text, "y"));
    EXPECT_LT(Seconds(R"({\rtf1 \uc999999999\u65 abc\fs999999999 d\cf999999999 e\f999999999 f})", l), 5.0);
    EXPECT_TRUE(Contains(l.text, "A"));
}

TEST(RtfReaderHostile, EveryInputTerminates) {
    // Truncations and unbalanced braces of a small document all load.
    const std::string base =
        R"({\rtf1{\fonttbl{\f0\fcharset128 M;}}{\colortbl;\red1;}\trowd\clvmrg\cellx100\intbl\f0\'82 x\cell\row)"
        R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt {\pict 0a}}}\u-10179?}})";
    // Every prefix is loaded, from the empty string to the whole document; only ending matters, so
    // the result is discarded.
    for (std::size_t n = 0; n <= base.size(); ++n) {
        Loaded l = Load(base.substr(0, n));
        (void)l;
    }
    // Closing braces before the root group are ignored.
    EXPECT_EQ(Load("}}}{\\rtf1 a}").text, "a");
    // A skipped root group ends the input like any closing root group.
    EXPECT_EQ(Load("{\\*\\foo a}{\\rtf1 b}").text, "");
}

TEST(RtfReaderHostile, BlockNestedInItselfIsSkipped) {
    // Was a use-after-free: the inner header cleared the block the outer header goes back to.
    const Loaded l = Load(R"({\rtf1 body{\header a{\header b}c}{\footer d{\footnote e}f} end})");
    EXPECT_EQ(l.text, "body end");
    const std::string dump = l.Dump();
    // The inner header and its "b" are skipped, so the outer header keeps "a" and "c" joined as
    // one text.
    EXPECT_TRUE(Contains(dump, "text \"ac\"")) << dump;
    EXPECT_TRUE(Contains(dump, "text \"e\"")) << dump;  // another kind of block may nest
    // Skipping the nested block is reported as a problem.
    EXPECT_FALSE(l.problems.empty());
}

TEST(RtfReaderHostile, DeeplyNestedFieldsAreCapped) {
    std::string rtf = "{\\rtf1 ";
    // There are 200 hyperlink fields, each result holding one "x" and the next field.
    for (int i = 0; i < 200; ++i) rtf += "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt x";
    for (int i = 0; i < 200; ++i) rtf += "}}";
    rtf += " end}";
    const Loaded l = Load(rtf);
    EXPECT_TRUE(Contains(l.text, "end"));
    // Only a run of 31 x's is required, not all 200, so results past the nesting cap may be
    // dropped while "end" must remain.
    EXPECT_TRUE(Contains(l.text, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
}

}  // namespace
