// The program's command line: option table, values as written, files, folders, patterns.
#include "app/model/command_line.h"

#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

struct Parsed {
    TSearchFields fields;
    TStartOptions options;
};

Parsed Apply(std::vector<std::string> args) {
    Parsed r;
    ApplyCommandLine(args, r.fields, r.options);
    return r;
}

TEST(CommandLine, OptionsMatchInLowerCaseValuesAsWritten) {
    Parsed r = Apply({"-PATH", "/Src/Dir", "-Mask", "*.CPP;*.H", "-EXMASK", "*.Bak", "-Text", "Foo Bar",
                   "-TEXT2", "Baz", "-CS_YES", "-MaxSize", "12", "-Recursive", "-History", "-EditMode",
                   "-FlatList", "-SEARCH"});
    EXPECT_EQ(r.fields.Path, "/Src/Dir");
    EXPECT_EQ(r.fields.Mask, "*.CPP;*.H");
    EXPECT_EQ(r.fields.ExclMask, "*.Bak");
    EXPECT_EQ(r.fields.Text1, "Foo Bar");
    EXPECT_EQ(r.fields.Text2, "Baz");
    EXPECT_TRUE(r.fields.CaseSensitive);
    EXPECT_EQ(r.fields.MaxFileSize, "12");
    EXPECT_TRUE(r.fields.Recursive);
    EXPECT_FALSE(r.fields.SkipHistory);
    EXPECT_FALSE(r.options.OpenReadOnly);
    EXPECT_TRUE(r.options.FlatList);
    EXPECT_TRUE(r.options.ShowDialog);
    EXPECT_FALSE(r.options.AutoStart);

    EXPECT_FALSE(Apply({"-cs_yes", "-cs_no"}).fields.CaseSensitive);
    EXPECT_EQ(Apply({"-text1", "a", "-text", "b"}).fields.Text1, "b");
    EXPECT_TRUE(Apply({"-searchdia"}).options.ShowDialog);
}

TEST(CommandLine, NoListSkipsTheNextArgumentAndLastValueIsEmpty) {
    Parsed r = Apply({"-nolist", "-recursive"});
    EXPECT_TRUE(r.options.NoFoundList);
    EXPECT_FALSE(r.fields.Recursive);

    TSearchFields fields;
    fields.Path = "/preset";
    TStartOptions options;
    ApplyCommandLine({"-path"}, fields, options);
    EXPECT_EQ(fields.Path, "");
    // A trailing -nolist has nothing to skip.
    EXPECT_TRUE(Apply({"-nolist"}).options.NoFoundList);
}

TEST(CommandLine, AutoStartAloneDoesNotOpenTheDialog) {
    Parsed r = Apply({"-autostart"});
    EXPECT_TRUE(r.options.AutoStart);
    EXPECT_FALSE(r.options.ShowDialog);
}

TEST(CommandLine, FoldersFilesAndPatterns) {
    test::TempTree t;
    const std::string a = t.Folder("Alpha");
    const std::string b = t.Folder("Beta Dir");
    const std::string main = t.File("Src/Main.Pas", "x");
    t.File("Src/unit2.pas");
    t.File("Src/Other.txt");
    t.Folder("Src/sub.pas");  // a folder matching the pattern is not taken

    // Two folders: joined with ";", the one with a space quoted, and the dialog opens.
    Parsed folders = Apply({a, b});
    EXPECT_EQ(folders.fields.Path, a + ";\"" + b + "\"");
    EXPECT_TRUE(folders.options.ShowDialog);

    // A file: kept with its case, and the empty folder field gets its folder with "/".
    Parsed file = Apply({main});
    ASSERT_EQ(file.options.Files, std::vector<std::string>{main});
    EXPECT_EQ(file.fields.Path, t.Root() + "Src/");
    EXPECT_FALSE(file.options.ShowDialog);
    // A folder field already set is kept.
    EXPECT_EQ(Apply({"-path", "/x", main}).fields.Path, "/x");

    // A pattern: the matching regular files of its folder, not of subfolders.
    Parsed pattern = Apply({t.Root() + "Src/*.pas"});
    EXPECT_EQ(pattern.options.Files,
              (std::vector<std::string>{t.Root() + "Src/Main.Pas", t.Root() + "Src/unit2.pas"}));

    // Misspelt options and broken patterns have no effect.
    Parsed nothing = Apply({"-recursivee", t.Root() + "Src/[a", t.Root() + "nowhere/*.x"});
    EXPECT_TRUE(nothing.options.Files.empty());
    EXPECT_FALSE(nothing.fields.Recursive);
    EXPECT_EQ(nothing.fields.Path, "");
}

}  // namespace
}  // namespace lumvex
