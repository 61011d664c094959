// RTF lists: list and override tables, list references, old-style numbering, writing them and reading them back.
#include <gtest/gtest.h>

#include <string>

#include "document/numbering.h"
#include "document/rtf_props.h"
#include "io/rtf_writer.h"
#include "rtf_read_test_support.h"
#include "writer_test_support.h"

using namespace rtftest;

namespace {

// A two-level decimal list (ls1), a simple bullet list (ls2) and a list restarted at 7 by its
// override (ls3). The paragraphs carry their visible numbers in listtext groups, as files do.
const std::string kLists = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Symbol;}}
{\*\listtable
{\list\listtemplateid11{\listlevel\levelnfc0\leveljc0\levelfollow0\levelstartat1\levelindent0{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}
{\listlevel\levelnfc4\leveljc0\levelfollow0\levelstartat1\levelindent0{\leveltext\'04\'00.\'01);}{\levelnumbers\'01\'03;}\fi-360\li1440}\listid2020885420}
{\list\listtemplateid12\listsimple1{\listlevel\levelnfc23\leveljc0\levelfollow0\levelstartat1{\leveltext\'01\u8226 ?;}{\levelnumbers;}\f1\fs20\fi-360\li720}\listid7}}
{\*\listoverridetable{\listoverride\listid2020885420\listoverridecount0\ls1}{\listoverride\listid7\listoverridecount0\ls2}
{\listoverride\listid2020885420\listoverridecount0{\lfolevel\listoverridestartat\levelstartat7}\ls3}}
{\pard{\listtext 1.\tab}\ls1 one\par}
{\pard{\listtext 2.\tab}\ls1 two\par}
{\pard{\listtext 2.a)\tab}\ls1\ilvl1 sub\par}
{\pard{\listtext 3.\tab}\ls1\ilvl0 three\par}
{\pard{\listtext \u8226 ?\tab}\ls2 dot\par}
{\pard{\listtext 4.\tab}\ls1 four\par}
{\pard plain\par}
{\pard{\listtext 7.\tab}\ls3 seven\par}
{\pard{\listtext 8.\tab}\ls3 eight\par}
})";

// "number text|paragraph text" per paragraph of the body, ";" between paragraphs.
std::string Numbered(TQzRTFDataCollection& doc) {
    std::string out;
    for (TParagraph* p = doc.Body()->FirstParOrNull(); p; p = p->GetNext()) {
        if (!out.empty()) out += ";";
        out += Utf16ToUtf8(QzGetNumberText(*p, false, QzNumberingOptionsOf(&doc))) + "|" + Utf16ToUtf8(p->GetText());
    }
    return out;
}

std::string Write(TQzRTFDataCollection& doc, TStoreOptions store = 0, const std::string& options = "") {
    return iotest::WriteRtf(doc, options, store);
}

// The dump from the numbering set on: numbering styles and the body with its list numbers.
std::string NumberingDump(TQzRTFDataCollection& doc) {
    const std::string d = DumpDocument(doc);
    const std::size_t at = d.find("\nnumbering");
    return at == std::string::npos ? d : d.substr(at);
}

TEST(RtfLists, ListTableGivesNumberingStyles) {
    const Loaded l = Load(kLists);
    EXPECT_EQ(Numbered(*l.doc),
              "1.|one;2.|two;2.a)|sub;3.|three;\u2022|dot;4.|four;|plain;7.|seven;8.|eight");
    // The level of the first paragraph: a decimal level of an outline group with its own text.
    TParagraph* first = l.doc->Body()->FirstParOrNull();
    const TQzParNumbering n = QzFindParNumberStyle(*first);
    ASSERT_NE(n.style, nullptr);
    EXPECT_GT(n.style->FGroup, 0);
    EXPECT_EQ(n.style->FLevelInGroup, 1);
    EXPECT_EQ(n.style->AGetDef(QzAT_NumberMode, 0), 1);
    EXPECT_EQ(Utf16ToUtf8(n.style->NumberText()), "{1}.");
    EXPECT_EQ(n.style->AGetDef(QzAT_Number_STARTAT, 0), 1);
    EXPECT_EQ(n.style->AGetDef(QzAT_IndentLeft, 0), 720);
    // The simple list: one style outside any group, with the number font and size of its level.
    TParagraph* dot = first->GetNext()->GetNext()->GetNext()->GetNext();
    const TQzParNumbering b = QzFindParNumberStyle(*dot);
    ASSERT_NE(b.style, nullptr);
    EXPECT_EQ(b.style->FGroup, 0);
    EXPECT_EQ(b.style->AGetDef(QzAT_NumberMode, 0), 24);
    EXPECT_EQ(Utf16ToUtf8(b.style->Font()), "Symbol");
    EXPECT_EQ(b.style->Size(), 1000);
}

TEST(RtfLists, OptionsDecideBetweenListsAndNumberText) {
    const struct {
        const char* name;
        const char* format;
        TLoadOptions options;
        std::string expected;  // the first two paragraphs
    } cases[] = {
        {"lists", "RTF", 0, "1.|one;2.|two"},
        {"no numbering styles: the number text stays", "RTF-nonumstyles,", 0, "|1.\tone;|2.\ttwo"},
        {"list table ignored", "RTF", QzOpt(loIgnoreListTable), "|one;|two"},
        {"number text kept as well", "RTF", QzOpt(loDontIgnoreNumberText), "1.|1.\tone;2.|2.\ttwo"},
    };
    for (const auto& c : cases) {
        const Loaded l = Load(kLists, c.format, c.options);
        const std::string all = Numbered(*l.doc);
        const std::size_t cut = all.find(';', all.find(';') + 1);
        EXPECT_EQ(all.substr(0, cut), c.expected) << c.name;
    }
}

TEST(RtfLists, LevelTextsAndOverrideZero) {
    const struct {
        const char* name;
        std::string level;  // the contents of the list's one level
        std::string ls;     // the override number used by the table and the paragraph
        std::string expected;
    } cases[] = {
        {"text around the number", R"(\levelnfc0{\leveltext\'03(\'00);})", "1", "(1)|a;(2)|b"},
        {"a decimal level whose text has no number is a bullet", R"(\levelnfc0{\leveltext\'01\u8226 ?;})", "1",
         "\u2022|a;\u2022|b"},
        {"an empty level text shows nothing", R"(\levelnfc0{\leveltext\'00;})", "1", "|a;|b"},
        {"override number 0 defined by the file", R"(\levelnfc4{\leveltext\'02\'00.;})", "0", "a.|a;b.|b"},
    };
    for (const auto& c : cases) {
        const Loaded l = Load(R"({\rtf1{\*\listtable{\list{\listlevel)" + c.level +
                              R"(}\listid4}}{\*\listoverridetable{\listoverride\listid4\ls)" + c.ls + "}}\\pard\\ls" +
                              c.ls + " a\\par\\pard\\ls" + c.ls + " b\\par}");
        EXPECT_EQ(Numbered(*l.doc), c.expected) << c.name;
    }
    // Without such an override, 0 takes the numbering away.
    EXPECT_EQ(Numbered(*Load(kLists.substr(0, kLists.find("{\\pard")) + "\\pard\\ls1\\ls0 x\\par}").doc), "|x");
}

// Files write the style sheet before the list table.
const std::string kStyleList = R"({\rtf1{\stylesheet{\s1\ls1\ilvl0 Item;}}
{\*\listtable{\list{\listlevel\levelnfc2{\leveltext\'02\'00);}}\listid5}}
{\*\listoverridetable{\listoverride\listid5\ls1}}
{\pard\s1 a\par}{\pard\s1 b\par}})";

// Old-style outline levels and a plain old-style list.
const std::string kOldStyle = R"({\rtf1{\*\pn\pnlvl1\pndec{\pntxta .}}a\par\pard{\*\pn\pnlvl2\pnlcltr\pnprev{\pntxta )}}b\par
\pard{\*\pn\pnlvl1\pndec{\pntxta .}}c\par\pard{\*\pn\pnlvlbody\pnucrm\pnstart3{\pntxtb (}{\pntxta )}}d\par})";

TEST(RtfLists, StyleSheetEntryNamesAListReadLater) {
    const Loaded l = Load(kStyleList);
    EXPECT_EQ(Numbered(*l.doc), "i)|a;ii)|b");
}

// A file (or a body) and the "number|text" of its paragraphs.
struct NumberedCase {
    const char* name;
    std::string rtf;
    std::string expected;
};

TEST(RtfLists, OldStyleNumbering) {
    const NumberedCase cases[] = {
        {"repeated definitions are one list",
         R"({\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}a\par b\par
\pard{\pntext 3.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}c\par)",
         "1.|a;2.|b;3.|c"},
        {"bullets and text before",
         R"({\*\pn\pnlvlblt\pnf1{\pntxtb \'b7}}a\par\pard{\*\pn\pnlvlbody\pnucrm{\pntxtb (}{\pntxta )}}b\par)",
         "\u00b7|a;(I)|b"},
        {"outline levels",
         R"({\*\pn\pnlvl1\pndec{\pntxta .}}a\par\pard{\*\pn\pnlvl2\pnlcltr{\pntxta )}}b\par
\pard{\*\pn\pnlvl2\pnlcltr{\pntxta )}}c\par\pard{\*\pn\pnlvl1\pndec{\pntxta .}}d\par)",
         "1.|a;a)|b;b)|c;2.|d"},
        {"continuation without a number",
         R"({\*\pn\pnlvlbody\pndec{\pntxta .}}a\par\pard{\*\pn\pnlvlcont}b\par)", "1.|a;|b"},
        {"a list reference without a list wins over the old definition",
         R"({\*\pn\pnlvlbody\pndec{\pntxta .}}\ls3\ilvl0 a\par)", "|a"},
    };
    for (const auto& c : cases) {
        const Loaded l = Load("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}" + c.rtf + "}");
        EXPECT_EQ(Numbered(*l.doc), c.expected) << c.name;
    }
    // The old definitions are switched off by their option.
    const Loaded off = Load(R"({\rtf1{\*\pn\pnlvlbody\pndec}a\par})", "RTF", QzOpt(loIgnoreNumberDefs));
    EXPECT_EQ(Numbered(*off.doc), "|a");
}

TEST(RtfLists, HostileListsAreIgnored) {
    const NumberedCase cases[] = {
        {"unknown override, level out of range",
         R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'01\'00;}}\listid1}}{\*\listoverridetable{\listoverride\listid1\ls1}}
\pard\ls99\ilvl99 a\par\pard\ls1\ilvl-1 b\par})",
         "|a;1|b"},
        {"level text longer than its length byte, or without one",
         R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'7f\'00}}\listid1}{\list{\listlevel\levelnfc0{\leveltext x;}}\listid2}}
{\*\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid2\ls2}}\pard\ls1 a\par\pard\ls2 b\par})",
         "1|a;|b"},
        {"override of a missing list, list outside the table",
         R"({\rtf1{\list{\listlevel\levelnfc0}\listid1}{\*\listoverridetable{\listoverride\listid9\ls1}{\listoverride\ls2}}
\pard\ls1 a\par\pard\ls2 b\par})",
         "|a;|b"},
        {"ten levels: the tenth is dropped",
         R"({\rtf1{\*\listtable{\list)" + [] {
             std::string levels;
             for (int i = 0; i < 10; ++i)
                 levels += "{\\listlevel\\levelnfc" + std::string(i < 9 ? "0" : "9") + "{\\leveltext\\'01\\'0" +
                           std::to_string(i % 9) + ";}}";
             return levels;
         }() + R"(\listid1}}{\*\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1\ilvl8 a\par\pard\ls1\ilvl9 b\par})",
         "1|a;1|b"},
        {"level text of a lone \";\"", R"({\rtf1{\*\listtable{\list{\listlevel\leveltext;}\listid1}}{\*\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 a\par})",
         "|a"},
        // A numbering definition reached inside another one through a group of another kind
        // (found by fuzzing: the inner one took the outer one's record away).
        {"definition inside a definition", R"({\rtf1{\pn|{\fonttbl{\pn}}e\pnlcrm} a\par})", "i| a"},
    };
    for (const auto& c : cases) {
        const Loaded l = Load(c.rtf);
        EXPECT_EQ(Numbered(*l.doc), c.expected) << c.name;
        // No style of the dropped tenth level (mode 10) was made.
        const TQzRTFNumberStyleCollection& styles = l.doc->RTFProps()->NumberStyles();
        for (int i = 0; i < styles.Count(); ++i) EXPECT_NE(styles.Item(i)->AGetDef(QzAT_NumberMode, 0), 10) << c.name;
    }
}

TEST(RtfLists, WriterOptions) {
    const Loaded l = Load(kLists);
    const struct {
        const char* name;
        TStoreOptions store;
        const char* options;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"lists", 0, "",
         {"{\\*\\listtable", "\\listsimple1", "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}",
          "{\\listoverride\\listid1\\listoverridecount0\\ls1}", "\\ls1", "\\ilvl1", "{\\listtext 2.a)\\tab}"},
         {"\\pn"}},
        {"no number text", QzOpt(soDontSaveListText), "", {"\\ls1"}, {"\\listtext"}},
        {"no list table", QzOpt(soDontSaveListStyle), "", {"{\\listtext 1.\\tab}"}, {"\\listtable", "\\ls"}},
        {"old-style numbering", QzOpt(soSaveOldPNNumbering), "",
         {"{\\*\\pn\\pnlvl1\\pndec\\pnstart1", "{\\pntxta .}", "\\pnlvl2\\pnlcltr\\pnprev", "\\pnlvlblt",
          "{\\pntext 1.\\tab}"},
         {"\\listtable", "\\ls"}},
        {"no numbering", 0, "-nonumberprops,", {}, {"\\listtable", "\\ls", "\\listtext", "\\pn"}},
    };
    for (const auto& c : cases) {
        const std::string out = Write(*l.doc, c.store, c.options);
        for (const std::string& s : c.present) EXPECT_NE(out.find(s), std::string::npos) << c.name << ": " << s << "\n" << out;
        for (const std::string& s : c.absent) EXPECT_EQ(out.find(s), std::string::npos) << c.name << ": " << s << "\n" << out;
    }
}

TEST(RtfLists, ReadWriteReadKeepsTheNumbering) {
    EXPECT_EQ(Numbered(*Load(kOldStyle).doc), "1.|a;1.a)|b;2.|c;(III)|d");
    // Each form reads back as the same model; the other form keeps the numbers the text shows.
    const struct {
        const std::string* source;
        TStoreOptions same, other;
    } cases[] = {{&kLists, 0, QzOpt(soSaveOldPNNumbering)},
                 {&kStyleList, 0, QzOpt(soSaveOldPNNumbering)},
                 {&kOldStyle, QzOpt(soSaveOldPNNumbering), 0}};
    for (const auto& c : cases) {
        const Loaded first = Load(*c.source);
        const std::string rtf = Write(*first.doc, c.same);
        EXPECT_EQ(NumberingDump(*Load(rtf).doc), NumberingDump(*first.doc)) << rtf;
        const std::string other = Write(*first.doc, c.other);
        EXPECT_EQ(Numbered(*Load(other).doc), Numbered(*first.doc)) << other;
    }
}

TEST(RtfLists, UnusedListsGoOutOnlyWhenAllStylesAreAskedFor) {
    // ls2 names the bullet list; no paragraph uses it.
    const std::string rtf = R"({\rtf1\ansi{\*\listtable
{\list\listtemplateid11{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}
{\listlevel\levelnfc4\levelstartat1{\leveltext\'02\'01);}{\levelnumbers\'01;}\fi-360\li1440}\listid5}
{\list\listtemplateid12\listsimple1{\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}{\levelnumbers;}\fi-360\li720}\listid7}}
{\*\listoverridetable{\listoverride\listid5\listoverridecount0\ls1}{\listoverride\listid7\listoverridecount0\ls2}}
\pard\ls1 one\par
})";
    const Loaded first = Load(rtf);
    const std::string all = Write(*first.doc, QzOpt(soAllStylesInCollection));
    EXPECT_NE(all.find("\\u8226"), std::string::npos) << all;
    // The outline styles every document starts with are not written, so none is doubled.
    EXPECT_EQ(NumberingDump(*Load(all).doc), NumberingDump(*first.doc)) << all;
    EXPECT_EQ(Write(*first.doc).find("\\u8226"), std::string::npos) << "only used lists by default";
}

TEST(RtfLists, NumberingBuiltInCodeReadsBack) {
    // Default styles: a decimal simple list and the default outline group.
    Loaded l;
    l.doc->MakeRTFProps();
    TQzRTFNumberStyleCollection& styles = l.doc->RTFProps()->NumberStyles();
    TParagraph* p = l.doc->Body()->FirstPar();
    const char16_t* texts[] = {u"a", u"b", u"c", u"d"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) p = p->AppendNewPar(true);
        p->SetText(texts[i]);
        if (i < 2) {
            p->ASet(QzAT_NumberStyle, qz_1);
        } else {
            p->ASet(QzAT_NumberStyle, styles.FindNumberStyle(-1, 1)->id());
            p->ASet(QzAT_NumberLevel, i - 1);
        }
    }
    l.doc->Body()->RenumberText();
    const std::string before = Numbered(*l.doc);
    EXPECT_EQ(before, "1.|a;2.|b;I.|c;A.|d");
    const Loaded back = Load(Write(*l.doc));
    EXPECT_EQ(Numbered(*back.doc), before);
}

}  // namespace
