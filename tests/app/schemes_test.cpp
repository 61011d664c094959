// Syntax schemes: every built-in one highlights and folds a file of its language; definition errors.
#include "app/file_viewer.h"
#include "app/model/scheme_table.h"
#include "app/schemes.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace lumvex {
namespace {

using Sci = QsciScintillaBase;

// One test case: a scheme name, text in its language, and a word the scheme must style as a
// keyword; a null keyword skips that check.
struct Sample {
    const char* scheme;
    const char* text;
    const char* keyword;  // a word the scheme shows as a keyword
};

// One sample per built-in syntax scheme; the first test asserts the count equals
// kSyntaxSchemeNames, and Text and XML have no keyword check.
const Sample kSamples[] = {
    {"ASP_JS", "<html>\n<body>\n<% var x = 1; if (x) { x = 2; } %>\n</body>\n</html>\n", "var"},
    {"ASP_VB", "<html>\n<body>\n<% Dim x\nIf x Then Response.Write(\"a\") End If %>\n</body>\n</html>\n", "Dim"},
    {"C", "#include <stdio.h>\n/* entry */\nint main(void) {\n  return printf(\"hi\\n\");\n}\n", "return"},
    {"CPP", "// the class\nclass A {\npublic:\n  virtual int f() const { return 42; }\n};\n", "virtual"},
    {"CSS", "/* page */\nbody {\n  color: #333;\n  margin: 0;\n}\n", "color"},
    {"DFM", "object Form1: TForm1\n  Caption = 'Main'\n  Left = 10\n  object Button1: TButton\n    Caption = 'OK'\n  end\nend\n",
     "object"},
    {"HTML", "<!-- page -->\n<html>\n<body class=\"x\">\n<p>Text &amp; more</p>\n</body>\n</html>\n", "body"},
    {"JavaScript", "// util\nfunction f(a) {\n  const s = 'x';\n  return a + 1;\n}\n", "function"},
    {"Json", "{\n  \"name\": \"lumvex\",\n  \"n\": 42,\n  \"ok\": true\n}\n", "true"},
    {"Lua", "-- helper\nlocal function f(x)\n  if x then return 'y' end\n  return 1\nend\n", "local"},
    {"Pascal", "{ unit }\nprocedure P;\nbegin\n  WriteLn('x');\n  x := 42;\nend;\n", "begin"},
    {"Perl", "# script\nsub f {\n  my $x = 'a';\n  return 42;\n}\n", "my"},
    {"PHP", "<html>\n<?php\n// c\nfunction f($a) { echo \"x\"; return 1; }\n?>\n</html>\n", "function"},
    {"Python", "# module\ndef f(x):\n    if x:\n        return 'y'\n    return 42\n", "def"},
    {"Rexx", "/* rexx */\nsay 'hello'\ndo i = 1 to 3\n  say i\nend\n", "say"},
    {"SQL", "-- query\nSELECT a, 'x' FROM t WHERE b = 42;\nBEGIN\n  UPDATE t SET a = 1;\nEND;\n", "SELECT"},
    {"TCL", "# helper\nproc f {x} {\n  set y \"a\"\n  return 42\n}\n", "proc"},
    {"Text", "plain text\nmore text\n", nullptr},
    {"VB", "' comment\nSub Main()\n    Dim s As String\n    s = \"x\"\nEnd Sub\n", "Dim"},
    {"XML", "<?xml version=\"1.0\"?>\n<!-- c -->\n<root a=\"1\">\n  <item>x</item>\n</root>\n", nullptr},
};

class SchemesTest : public ::testing::Test {
protected:
    // TViewer takes the prompts by reference; members are built in declaration order, so prompts
    // exists before viewer uses it.
    SchemesTest() : viewer(prompts) {}
    test::ScriptedPrompts prompts;
    TViewer viewer;
};

TEST_F(SchemesTest, EveryBuiltInSchemeHighlightsAndFoldsItsLanguage) {
    // A built-in scheme added without a sample fails here instead of going untested.
    ASSERT_EQ(std::size(kSamples), kSyntaxSchemeNames.size());
    // Every sample uses the same color scheme; only style numbers and fold levels are checked, not
    // colors.
    const TColorScheme colors = ParseColorScheme(viewer.ColorSchemes.Text("VSLight"));
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.scheme);
        ASSERT_TRUE(viewer.SyntaxSchemes.Contains(s.scheme));
        const TSyntaxScheme syntax = ParseSyntaxScheme(viewer.SyntaxSchemes.Text(s.scheme));
        TViewerDocument doc;
        doc.SetText(s.text);
        TViewerView& v = *viewer.Edit1;
        // Each sample gets its own document on the shared view; it is detached at the end of the
        // iteration, before doc is destroyed.
        v.AttachDocument(&doc);
        v.SetSchemes(syntax, colors);
        // End position -1 styles the whole document at once, so every style and fold level read
        // below is already set.
        v.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
        const long length = v.SendScintilla(Sci::SCI_GETLENGTH);
        std::set<int> styles;
        // Gathers the distinct style numbers over every byte position.
        for (long p = 0; p < length; ++p) styles.insert(static_cast<int>(v.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(p))));
        int headers = 0;
        for (long l = 0; l < v.SendScintilla(Sci::SCI_GETLINECOUNT); ++l)
            headers += (v.SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(l)) & Sci::SC_FOLDLEVELHEADERFLAG) != 0;
        // Plain text must stay in style 0 with no fold header; every other scheme must give at
        // least three styles and one header.
        if (std::string_view(s.scheme) == "Text") {
            EXPECT_EQ(styles, std::set<int>{0});
            EXPECT_EQ(headers, 0);
        } else {
            EXPECT_GE(styles.size(), 3u);
            EXPECT_GE(headers, 1);
        }
        if (s.keyword) {
            // The first occurrence of the keyword in the text is the position checked, e.g.
            // "return" in the C sample.
            const long at = static_cast<long>(std::string_view(s.text).find(s.keyword));
            const int style = static_cast<int>(v.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
            const auto cls = syntax.StyleClass.find(style);
            // A scheme whose lexer is "rules" uses the program's own lexer, where a keyword has
            // style 2; for any other lexer the style's class in StyleClass must start with
            // "keyword" or be "tag".
            const bool ownLexer = syntax.Lexer == "rules";
            EXPECT_TRUE(ownLexer ? style == 2 : cls != syntax.StyleClass.end() && (cls->second.startsWith("keyword") || cls->second == "tag"))
                << "style " << style << " at " << s.keyword;
        }
        v.AttachDocument(nullptr);
    }
}

TEST_F(SchemesTest, RulesLexerFoldsNestedBlocksAndCarriesCommentsAcrossLines) {
    const TSyntaxScheme rexx = ParseSyntaxScheme(viewer.SyntaxSchemes.Text("Rexx"));
    TViewerDocument doc;
    // Lines: 0 "do" opens a block; 1 and 2 are a comment whose "end" must not close it; 3 "DO"
    // opens a nested block; 4 sits inside both; 5 and 6 close them; 7 is back at base level.
    doc.SetText("do\n  /* open\n  end */\n  DO\n    x\n  end\nend\nsay 1\n");
    TViewerView& v = *viewer.Edit1;
    v.AttachDocument(&doc);
    v.SetSchemes(rexx, ParseColorScheme(viewer.ColorSchemes.Text("VSDark")));
    v.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    auto level = [&](long line) {
        return static_cast<int>(v.SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)));
    };
    const int base = Sci::SC_FOLDLEVELBASE;
    EXPECT_EQ(level(0), base | Sci::SC_FOLDLEVELHEADERFLAG);
    // Only the level bits are compared, since this line's flags are not pinned down.
    EXPECT_EQ(level(2) & Sci::SC_FOLDLEVELNUMBERMASK, base + 1);  // "end" inside the comment does not close
    // The upper-case "DO" opens a header like "do", so block words match in any case.
    EXPECT_EQ(level(3), (base + 1) | Sci::SC_FOLDLEVELHEADERFLAG);
    EXPECT_EQ(level(4), base + 2);
    EXPECT_EQ(level(7), base);
    // The second comment line is comment from its first character.
    const long commentLine = v.SendScintilla(Sci::SCI_POSITIONFROMLINE, 2UL);
    EXPECT_EQ(v.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(commentLine)), 1);
    v.AttachDocument(nullptr);
}

TEST(SchemeDefinitions, FaultsAreNamed) {
    // Each malformed definition must throw ESchemeError with a message starting with the given
    // text; the first closes <keywords> with </syntax>, so the XML itself is invalid.
    const std::pair<const char*, const char*> cases[] = {
        {"<syntax name=\"X\" lexer=\"cpp\"><keywords set=\"1\">a</syntax>", "XML error"},
        {"<colors name=\"X\"/>", "The root element is <colors>, not <syntax>"},
        {"<syntax lexer=\"cpp\"/>", "The syntax scheme has no name"},
        {"<syntax name=\"X\" lexer=\"cpp\"><styles class=\"comment\" ids=\"1 x\"/></syntax>", "Invalid style number \"x\""},
        {"<syntax name=\"X\" lexer=\"cpp\"><bogus/></syntax>", "Unknown element <bogus>"},
        {"", "Empty syntax scheme"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseSyntaxScheme(text);
            // Reached only when parsing did not throw; the failing text is reported.
            ADD_FAILURE() << text;
        } catch (const ESchemeError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
        }
    }
    // A color class with only a name is rejected.
    EXPECT_THROW(ParseColorScheme("<colors name=\"X\"><class name=\"keyword\"/></colors>"), ESchemeError);
    const TSchemeCollection colors = BuiltInColorSchemes();
    // Every built-in color scheme must parse without error.
    for (std::string_view name : kColorSchemeNames)
        EXPECT_NO_THROW(ParseColorScheme(colors.Text(QString::fromLatin1(name.data(), name.size())))) << name;
}

}  // namespace
}  // namespace lumvex
