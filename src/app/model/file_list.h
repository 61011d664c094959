// The found-file list of the workspace: file items, lookups, merging search results, tree building.
#pragma once

#include "search/file_search.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumvex {

// One entry of the found-file list, or a folder item made for the tree.
struct TFileItem {
    // Sort and grouping key: the folder part of path with its trailing "/". Paths keep
    // their case on Linux, so this is not upper-cased; the sort folds ASCII case.
    std::string dir;
    // File item: the full path as given. Folder item: the folder with its "/".
    std::string path;
    // File item: 0-based index of the first found line; 0 without found lines.
    std::int64_t LineNr = 0;
    // Folder item: number of file nodes placed under it; 0 for a file item. A node is a
    // folder node exactly when SubCount > 0.
    int SubCount = 0;
    // The file's found lines (text, 0-based line index), copied from the search result.
    std::vector<TQzFoundLine> FoundList;
};

// Path helpers. Paths use "/" and are compared exactly (with case).
// The folder part: everything up to and including the last "/"; empty without one.
std::string FolderPart(std::string_view path);
// The name part: everything after the last "/".
std::string FileNamePart(std::string_view path);
// ASCII letters a-z to upper case; other bytes unchanged.
std::string UpperAscii(std::string_view s);
// Ordinal comparison with ASCII letters folded: <0, 0, >0.
int CompareTextAscii(std::string_view a, std::string_view b);
bool SameTextAscii(std::string_view a, std::string_view b);

// Orders file items by folder: ASCII case folded first, then the raw bytes so that
// folders differing only in case (distinct on Linux) stay apart.
struct TFileDirComparer {
    bool operator()(const std::unique_ptr<TFileItem>& a, const std::unique_ptr<TFileItem>& b) const;
};

// One top-level node of the file tree: a folder node with its files, or (flat mode) a
// file node. Children of a folder node are FileList[FirstChild .. FirstChild+SubCount).
struct TFileTreeNode {
    TFileItem* Item = nullptr;  // the folder item or the file item; owned by TFoundFiles
    int FirstChild = 0;         // folder node: index in FileList of its first file
};

// The found-file list and the data of its tree, free of any GUI.
class TFoundFiles {
public:
    // The found files; owned. Sorted by folder after FillFileTree.
    const std::vector<std::unique_ptr<TFileItem>>& FileList() const { return FileList_; }
    // Folder items of the current tree; owned, replaced by every rebuild.
    const std::vector<std::unique_ptr<TFileItem>>& DirFreeList() const { return DirFreeList_; }
    // Top-level nodes of the tree built by the last FillFileTree.
    const std::vector<TFileTreeNode>& Roots() const { return Roots_; }
    bool Flat() const { return Flat_; }

    // Appends a new item for path; no duplicate test (callers test first).
    TFileItem& AddFile(const std::string& path);
    // Index of the first item whose path equals path, or -1.
    int FindFileI(std::string_view path) const;
    // The item for path; with a non-empty alias list (comma-separated extensions such as
    // "PAS,DFM") a path that differs only by one of those extensions matches too.
    TFileItem* FindFile(std::string_view path, std::string_view aliasList) const;
    // FindFile(path, aliasList) != nullptr, answered from hash sets that are built on
    // the first call after a change, for filters that ask once per listed entry.
    bool IsListed(std::string_view path, std::string_view aliasList) const;

    // Merges a search result: a record whose path is already listed is skipped, unless
    // the list was empty before the merge (then every record is taken, duplicates too).
    // Does not rebuild the tree. Returns the number of items added.
    std::size_t MergeSearchResult(const std::vector<TQzFileSearchRec>& result);

    // Sorts FileList by folder (TFileDirComparer), keeping the order within a folder.
    void SortByDir();
    // Sorts FileList by folder and rebuilds the tree data, folder nodes or flat.
    void FillFileTree(bool flat);
    // Frees every file and folder item and the tree.
    void ClearFiles();

    // The node texts and hints of the tree.
    static std::string NodeText(const TFileItem& item);
    static std::string NodeHint(const TFileItem& item);

private:
    std::vector<std::unique_ptr<TFileItem>> FileList_;
    std::vector<std::unique_ptr<TFileItem>> DirFreeList_;
    std::vector<TFileTreeNode> Roots_;
    bool Flat_ = false;
    // IsListed's index: the paths, and the paths without extension; valid until FileList changes.
    mutable std::unordered_set<std::string> pathIndex_, baseIndex_;
    mutable bool indexValid_ = false;
};

// The folder-free part of an extension list parse: items separated by commas, and
// outside double quotes by spaces; upper-cased ASCII.
std::vector<std::string> ParseAliasList(std::string_view aliasList);

}  // namespace lumvex
