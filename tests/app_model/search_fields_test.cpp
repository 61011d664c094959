// Search dialog field edits: drops on the mask and folder fields, and the "..." button.
#include "app/model/search_fields.h"
#include "base/ini_file.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// The names mode drops "unit1.PAS" as a repeat of "Unit1.pas" in another case and quotes the name
// with a space; the extensions mode appends only extensions the field lacks.
TEST(SearchFields, DropOnMaskFieldNamesOrExtensions) {
    const std::vector<std::string> files = {"/a/Unit1.pas", "/b/unit1.PAS", "/a/Form.dfm", "/a/My File.txt"};
    struct Case { const char* field; TDropMode mode; const char* expect; };
    const Case cases[] = {
        {"*.*", TDropMode::dmNames, "Unit1.pas;Form.dfm;\"My File.txt\""},  // "*.*" is replaced
        {"*.*", TDropMode::dmExtensions, "*.pas;*.dfm;*.txt"},
        {"*.C;*.PAS", TDropMode::dmExtensions, "*.C;*.PAS;*.dfm;*.txt"},  // present ones, any case, kept once
        {"", TDropMode::dmExtensions, "*.pas;*.dfm;*.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(DropOnMaskField(c.field, files, c.mode), c.expect) << c.field;
    // A file without an extension contributes the bare "*" pattern.
    EXPECT_EQ(DropOnMaskField("*.*", {"/a/Makefile"}, TDropMode::dmExtensions), "*");
}

TEST(SearchFields, DropOnPathFieldFoldersAndFileFolders) {
    // The stub counts every path not ending in 't' as a folder, so the two ".txt" files contribute
    // their folders, while "/SRC/" and the second "/docs" are left out of the expected text.
    auto isFolder = [](const std::string& p) { return p.back() != 't'; };
    EXPECT_EQ(DropOnPathField("/src", {"/src/a.txt", "/docs", "/SRC/", "/my dir/b.txt", "/docs"}, isFolder),
              "/src;/src/;/docs;\"/my dir/\"");
}

TEST(SearchFields, SelectedFilesSetFolderAndExtensionMasks) {
    TSearchFields f;
    f.Mask = "*.old";
    // The old "*.old" mask is replaced, and the shared folder is quoted for its space.
    ApplySelectedFiles(f, {"/My Src/a.cpp", "/My Src/b.h", "/My Src/c.cpp", "/My Src/Makefile"});
    EXPECT_EQ(f.Path, "\"/My Src/\"");
    // Makefile yields "*", and the expected mask ends with ";".
    EXPECT_EQ(f.Mask, "*.cpp;*.h;*;");
    TSearchFields g = f;
    // An empty selection leaves the folder field unchanged.
    ApplySelectedFiles(g, {});
    EXPECT_EQ(g.Path, f.Path);
}

}  // namespace
}  // namespace lumvex

namespace lumvex {
namespace {

// Both flags pass through ToParams and survive a write and read of the settings file.
TEST(SearchFields, DocumentAndBinaryOptionsReachTheEngineAndTheSettingsFile) {
    TSearchFields f;
    EXPECT_FALSE(f.ToParams().SearchDocuments);  // off by default: the byte search
    f.SearchDocuments = true;
    f.SkipBinary = true;
    EXPECT_TRUE(f.ToParams().SearchDocuments);
    EXPECT_TRUE(f.ToParams().SkipBinary);
    IniFile ini;
    WriteSearchOptions(ini, f);
    TSearchFields back;
    ReadSearchOptions(ini, back);
    EXPECT_TRUE(back.SearchDocuments);
    EXPECT_TRUE(back.SkipBinary);
    IniFile empty;
    ReadSearchOptions(empty, back);  // missing keys keep the fields
    EXPECT_TRUE(back.SearchDocuments);
}

}  // namespace
}  // namespace lumvex
