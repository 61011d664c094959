// The extension table of the syntax schemes and the open rules built on it.
#include "app/model/scheme_table.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(SchemeTable, EveryRowAndCaseInsensitiveMatch) {
    const std::pair<const char*, const char*> rows[] = {
        {"cpp", "CPP"}, {"hpp", "CPP"}, {"cxx", "CPP"}, {"h", "CPP"}, {"c", "C"}, {"js", "JavaScript"},
        {"json", "Json"}, {"vb", "VB"}, {"pl", "Perl"}, {"pm", "Perl"}, {"py", "Python"}, {"tcl", "TCL"},
        {"html", "HTML"}, {"htm", "HTML"}, {"xml", "XML"}, {"php", "PHP"}, {"asp", "ASP_VB"}, {"lua", "Lua"},
        {"rex", "Rexx"}, {"dfm", "DFM"}, {"pas", "Pascal"}, {"css", "CSS"}, {"txt", "Text"}, {"log", "Text"},
        {"sql", "SQL"}, {"zvn", "XML"}, {"cs", "JavaScript"}, {"groupproj", "XML"}, {"fmx", "DFM"},
        {"dproj", "XML"}, {"PAS", "Pascal"}, {"Py", "Python"}, {"dat", ""}, {"", ""}, {"man", ""}, {"c++", ""}};
    for (const auto& [ext, scheme] : rows) EXPECT_EQ(SchemeForExtension(ext), scheme) << ext;
    for (std::string_view name : kSyntaxSchemeNames) EXPECT_FALSE(name.empty());
}

TEST(SchemeTable, OpenRulesByExtension) {
    // Text files are decoded with Unicode detection; others are read as possibly binary.
    EXPECT_TRUE(OpensAsText("/a/unit.PAS"));
    EXPECT_TRUE(OpensAsText("/a/README.man"));
    EXPECT_TRUE(OpensAsText("/a/notes.txt"));
    EXPECT_FALSE(OpensAsText("/a/data.dat"));
    EXPECT_FALSE(OpensAsText("/a.b/Makefile"));  // the dot of a folder is no extension
    EXPECT_TRUE(IsBinaryExtension("/x/a.ZIP"));
    EXPECT_TRUE(IsBinaryExtension("/x/a.7z"));
    EXPECT_FALSE(IsBinaryExtension("/x/a.pas"));
    EXPECT_TRUE(IsWordProcessorExtension("/x/a.Docx", false));
    EXPECT_FALSE(IsWordProcessorExtension("/x/a.bat", false));
    EXPECT_TRUE(IsWordProcessorExtension("/x/a.BAT", true));
    EXPECT_EQ(ExtensionOf("/x/archive.tar.gz"), "gz");
}

}  // namespace
}  // namespace lumvex
