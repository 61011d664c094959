// The found-file list: lookups, merging search results, sorting and the tree's nodes.
#include "app/model/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumvex {
namespace {

TQzFileSearchRec Rec(const std::string& path, std::vector<TQzFoundLine> lines = {}) {
    TQzFileSearchRec r;
    r.path = path;
    r.count = static_cast<int>(lines.size());
    r.FoundList = std::move(lines);
    return r;
}

// Node texts of the tree, children indented.
std::vector<std::string> Dump(const TFoundFiles& f) {
    std::vector<std::string> out;
    for (const TFileTreeNode& n : f.Roots()) {
        out.push_back(TFoundFiles::NodeText(*n.Item));
        for (int i = 0; i < n.Item->SubCount; ++i)
            out.push_back("  " + TFoundFiles::NodeText(*f.FileList()[static_cast<std::size_t>(n.FirstChild + i)]));
    }
    return out;
}

TEST(FoundFiles, TreeInFolderAndFlatModeWithNodeTextsAndHints) {
    TFoundFiles f;
    for (const char* p : {"/B/x.txt", "/a/y.txt", "/A/z.txt", "/a/w.txt", "/a/sub/v.txt"}) f.AddFile(p);
    f.FillFileTree(false);
    // Folders sort with ASCII case folded, "/A/" and "/a/" stay apart (Linux paths
    // differ by case), files of a folder keep the order in which they came.
    EXPECT_EQ(Dump(f), (std::vector<std::string>{"/A/ [1]", "  z.txt", "/a/ [2]", "  y.txt", "  w.txt",
                                                 "/a/sub/ [1]", "  v.txt", "/B/ [1]", "  x.txt"}));
    const TFileItem& folder = *f.Roots()[1].Item;
    EXPECT_EQ(TFoundFiles::NodeHint(folder), "Directory\r/a/");
    EXPECT_EQ(TFoundFiles::NodeHint(*f.FileList()[1]), "/a/y.txt");
    EXPECT_EQ(f.DirFreeList().size(), 4u);

    f.FillFileTree(true);
    EXPECT_EQ(Dump(f), (std::vector<std::string>{"z.txt", "y.txt", "w.txt", "v.txt", "x.txt"}));
    EXPECT_TRUE(f.DirFreeList().empty());
    for (const auto& item : f.FileList()) EXPECT_EQ(item->SubCount, 0);

    // A folder node shows the folder as spelled in its first file's path; dir keeps case.
    EXPECT_EQ(f.FileList()[0]->dir, "/A/");
}

TEST(FoundFiles, SortByDirMatchesAStableSortWithTheComparer) {
    // Folders differing in case, by prefix only, and with bytes above ASCII, in a scrambled order.
    const char* dirs[] = {"/a/", "/A/", "/a/b/", "/ab/", "/B/", "/b/", "/ä/", "/a_/", "/a/B/", "/"};
    TFoundFiles f;
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) paths.push_back(std::string(dirs[(i * 7 + i / 13) % 10]) + "f" + std::to_string(i));
    for (const auto& p : paths) f.AddFile(p);
    std::vector<std::unique_ptr<TFileItem>> expect;
    for (const auto& p : paths) {
        expect.push_back(std::make_unique<TFileItem>());
        expect.back()->dir = FolderPart(p);
        expect.back()->path = p;
    }
    std::stable_sort(expect.begin(), expect.end(), TFileDirComparer());
    f.SortByDir();
    ASSERT_EQ(f.FileList().size(), expect.size());
    for (std::size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(f.FileList()[i]->path, expect[i]->path) << i;
}

TEST(FoundFiles, MergeSkipsListedFilesExceptIntoAnEmptyList) {
    TFoundFiles f;
    // Into an empty list every record is taken, even a file found twice.
    const std::vector<TQzFileSearchRec> first = {Rec("/d/a.c", {{"int a;", 4}, {"a++", 9}}), Rec("/d/b.c"),
                                                 Rec("/d/a.c", {{"int a;", 4}})};
    EXPECT_EQ(f.MergeSearchResult(first), 3u);
    EXPECT_EQ(f.FileList()[0]->LineNr, 4);
    ASSERT_EQ(f.FileList()[0]->FoundList.size(), 2u);
    EXPECT_EQ(f.FileList()[0]->FoundList[1].text, "a++");
    EXPECT_EQ(f.FileList()[1]->LineNr, 0);

    // The same result again, plus new files (one of them twice), adds each new file once.
    std::vector<TQzFileSearchRec> second = first;
    second.push_back(Rec("/d/c.c", {{"c", 0}}));
    second.push_back(Rec("/d/c.c", {{"c", 0}}));
    second.push_back(Rec("/D/a.c"));  // another file on Linux
    EXPECT_EQ(f.MergeSearchResult(second), 2u);
    ASSERT_EQ(f.FileList().size(), 5u);
    EXPECT_EQ(f.FileList()[3]->path, "/d/c.c");
    EXPECT_EQ(f.FileList()[4]->path, "/D/a.c");

    f.ClearFiles();
    EXPECT_TRUE(f.FileList().empty());
    EXPECT_TRUE(f.Roots().empty());
}

TEST(FoundFiles, FindFileWithAndWithoutAliasExtensions) {
    TFoundFiles f;
    f.AddFile("/x/Unit1.pas");
    f.AddFile("/x/readme");
    f.AddFile("/x/Unit1.pas");
    struct Case { const char* path; const char* alias; int expect; };  // index of the item or -1
    const Case cases[] = {
        {"/x/Unit1.pas", "", 0},        {"/x/unit1.pas", "", -1},         {"/x/Unit1.dfm", "", -1},
        {"/x/Unit1.dfm", "PAS,DFM", 0}, {"/x/Unit1.DFM", "pas, dfm", 0}, {"/x/Unit1.h", "PAS,DFM", -1},
        {"/x/Unit1.dfm", "\"DFM\"", 0}, {"/x/readme", "PAS", 1},         {"/y/Unit1.dfm", "DFM", -1},
    };
    for (const Case& c : cases) {
        TFileItem* item = f.FindFile(c.path, c.alias);
        const int got = item ? (item == f.FileList()[0].get() ? 0 : 1) : -1;
        EXPECT_EQ(got, c.expect) << c.path << " / " << c.alias;
        EXPECT_EQ(f.IsListed(c.path, c.alias), c.expect >= 0) << c.path << " / " << c.alias;
    }
    EXPECT_EQ(f.FindFileI("/x/readme"), 1);
    EXPECT_EQ(f.FindFileI("/x/none"), -1);
    // The lookup index follows later changes of the list.
    EXPECT_FALSE(f.IsListed("/x/new.c", ""));
    f.AddFile("/x/new.c");
    EXPECT_TRUE(f.IsListed("/x/new.c", ""));
}

TEST(FoundFiles, PathParts) {
    EXPECT_EQ(FolderPart("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(FolderPart("c.txt"), "");
    EXPECT_EQ(FileNamePart("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(FileNamePart("/a/b/"), "");
    EXPECT_EQ(UpperAscii("/äbc/x"), "/äBC/X");
}

}  // namespace
}  // namespace lumvex
