// The found-file list: item creation, lookups, merging and the tree data.
#include "app/model/file_list.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace lumvex {

namespace {

// Folds only 'a'..'z' to upper case; the case-insensitive compares and the alias match both go
// through it.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Path without its extension (from the last "." of the name part on).
std::string_view WithoutExtension(std::string_view path) {
    // Only "/" is a separator; a dot before the last slash belongs to a folder, so "v1.2/readme"
    // comes back whole while "a/b.tar.gz" gives "a/b.tar".
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// The extension without its dot, or empty.
std::string_view ExtensionOf(std::string_view path) {
    std::string_view base = WithoutExtension(path);
    // Equal sizes mean nothing was cut off; otherwise the dot is skipped, so "a/b.tar.gz" gives
    // "gz" and "a/x." gives an empty extension.
    return base.size() == path.size() ? std::string_view() : path.substr(base.size() + 1);
}

}  // namespace

std::string FolderPart(std::string_view path) {
    std::size_t slash = path.rfind('/');
    // Keeps the trailing slash: "a/b/c.txt" gives "a/b/", a bare name gives "".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNamePart(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = FoldAscii(c);
    return r;
}

int CompareTextAscii(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    // Equal bytes fold equally: skip the common prefix (long in sibling paths) at memcmp speed.
    std::size_t start = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first - a.begin());
    // Folded bytes compare as unsigned, so non-ASCII bytes sort after ASCII; "abc" against "ABD"
    // first differs at index 2, 'C' < 'D', giving -1; a proper prefix sorts first.
    for (std::size_t i = start; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

bool TFileDirComparer::operator()(const std::unique_ptr<TFileItem>& a,
                                  const std::unique_ptr<TFileItem>& b) const {
    int c = CompareTextAscii(a->dir, b->dir);
    if (c != 0) return c < 0;
    // Ties ignoring case fall back to byte order, so "Src/" and "src/" never compare equal;
    // SortByDir orders folders the same way.
    return a->dir < b->dir;
}

std::vector<std::string> ParseAliasList(std::string_view text) {
    std::vector<std::string> items;
    std::string cur;
    bool quoted = false;
    auto flush = [&] {
        if (!cur.empty()) items.push_back(UpperAscii(cur));
        cur.clear();
    };
    // Commas always split, spaces split only outside double quotes, quotes are dropped and empty
    // pieces skipped; e.g. txt, "m d" gives TXT and M D.
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' || (!quoted && c == ' ')) {
            flush();
        } else {
            cur += c;
        }
    }
    flush();
    return items;
}

TFileItem& TFoundFiles::AddFile(const std::string& path) {
    auto item = std::make_unique<TFileItem>();
    item->dir = FolderPart(path);
    item->path = path;
    // Items sit behind unique_ptr, so the returned reference survives vector growth and reordering
    // by SortByDir, until the list is cleared.
    FileList_.push_back(std::move(item));
    indexValid_ = false;
    return *FileList_.back();
}

int TFoundFiles::FindFileI(std::string_view path) const {
    for (std::size_t i = 0; i < FileList_.size(); ++i)
        if (FileList_[i]->path == path) return static_cast<int>(i);
    return -1;
}

TFileItem* TFoundFiles::FindFile(std::string_view path, std::string_view aliasList) const {
    if (aliasList.empty()) {
        int i = FindFileI(path);
        return i < 0 ? nullptr : FileList_[static_cast<std::size_t>(i)].get();
    }
    std::string_view base = WithoutExtension(path);
    const std::string ext = UpperAscii(ExtensionOf(path));
    const auto aliases = ParseAliasList(aliasList);
    // Decided once from the searched path's extension, compared case-insensitively against the
    // upper-cased aliases.
    const bool alias = std::find(aliases.begin(), aliases.end(), ext) != aliases.end();
    for (const auto& item : FileList_) {
        // The first item in list order wins; with aliases "PAS,DFM", "u/main.dfm" finds
        // "u/main.pas", and also an extensionless "u/main", as bases compare case-sensitively.
        if (alias && WithoutExtension(item->path) == base) return item.get();
        if (item->path == path) return item.get();
    }
    return nullptr;
}

bool TFoundFiles::IsListed(std::string_view path, std::string_view aliasList) const {
    // Rebuilt lazily after AddFile or ClearFiles, so repeated calls between changes pay for the
    // build once.
    if (!indexValid_) {
        pathIndex_.clear();
        baseIndex_.clear();
        for (const auto& item : FileList_) {
            pathIndex_.insert(item->path);
            baseIndex_.insert(std::string(WithoutExtension(item->path)));
        }
        indexValid_ = true;
    }
    if (pathIndex_.count(std::string(path))) return true;
    if (aliasList.empty()) return false;
    const std::string ext = UpperAscii(ExtensionOf(path));
    const auto aliases = ParseAliasList(aliasList);
    // Gives the same yes/no as FindFile: an exact path hit, or an alias extension together with
    // any item having the same path minus extension.
    return std::find(aliases.begin(), aliases.end(), ext) != aliases.end() &&
           baseIndex_.count(std::string(WithoutExtension(path)));
}

std::size_t TFoundFiles::MergeSearchResult(const std::vector<TQzFileSearchRec>& result) {
    const bool wasEmpty = FileList_.empty();
    // Same answers as FindFileI for every record, without a scan per record.
    std::unordered_set<std::string> listed;
    if (!wasEmpty)
        for (const auto& item : FileList_) listed.insert(item->path);
    std::size_t added = 0;
    FileList_.reserve(FileList_.size() + result.size());
    for (const TQzFileSearchRec& rec : result) {
        // Each added path joins the set, so one repeated within result is added once; when the
        // list started empty no check is made.
        if (!wasEmpty && !listed.insert(rec.path).second) continue;
        TFileItem& item = AddFile(rec.path);
        if (!rec.FoundList.empty()) item.LineNr = rec.FoundList.front().index;
        item.FoundList = rec.FoundList;
        ++added;
    }
    return added;
}

void TFoundFiles::SortByDir() {
    // Same order as a stable sort with TFileDirComparer, but the comparisons run over the
    // distinct folders only: files are grouped by folder in one pass, the folders sorted,
    // and the files placed by their folder's rank (stable, O(n + d log d)).
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::vector<std::string_view> dirs;
    std::vector<std::size_t> group(FileList_.size());
    for (std::size_t i = 0; i < FileList_.size(); ++i) {
        // Groups are keyed by the exact folder string in first-seen order; the views stay valid
        // because items move only as pointers.
        auto [it, added] = groupOf.try_emplace(FileList_[i]->dir, dirs.size());
        if (added) dirs.push_back(FileList_[i]->dir);
        group[i] = it->second;
    }
    std::vector<std::size_t> order(dirs.size());
    for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        int c = CompareTextAscii(dirs[a], dirs[b]);
        return c != 0 ? c < 0 : dirs[a] < dirs[b];
    });
    std::vector<std::size_t> start(dirs.size() + 1, 0);  // first slot of each group, by rank
    std::vector<std::size_t> rank(dirs.size());
    for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
    // start[r + 1] first counts the files of rank r; the prefix sum below turns this into each
    // rank's first slot.
    for (std::size_t g : group) ++start[rank[g] + 1];
    for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    std::vector<std::unique_ptr<TFileItem>> sorted(FileList_.size());
    // Example: folders "b/", "a/", "b/" give groups 0,1,0, ranks 1,0,1 and starts 0,1; files land
    // in slots 1,0,2, so "a/" comes first and the "b/" files keep their order.
    for (std::size_t i = 0; i < FileList_.size(); ++i) sorted[start[rank[group[i]]]++] = std::move(FileList_[i]);
    FileList_ = std::move(sorted);
}

void TFoundFiles::FillFileTree(bool flat) {
    // Sorting makes each folder one consecutive run, which the single pass below relies on.
    SortByDir();
    Roots_.clear();
    DirFreeList_.clear();
    Flat_ = flat;
    TFileItem* folder = nullptr;
    for (std::size_t i = 0; i < FileList_.size(); ++i) {
        TFileItem* item = FileList_[i].get();
        if (flat) {
            // Flat mode makes every file its own root with 0 in the second field and creates no
            // folder items.
            Roots_.push_back(TFileTreeNode{item, 0});
            continue;
        }
        if (!folder || item->dir != folder->dir) {
            auto f = std::make_unique<TFileItem>();
            f->path = FolderPart(item->path);
            f->dir = item->dir;
            folder = f.get();
            DirFreeList_.push_back(std::move(f));
            // An owned pseudo-item per folder, recorded with the index of its first file in
            // FileList_; the folder's files follow at consecutive indices.
            Roots_.push_back(TFileTreeNode{folder, static_cast<int>(i)});
        }
        // SubCount ends as the run length; NodeText and NodeHint treat SubCount > 0 as a folder.
        ++folder->SubCount;
    }
}

void TFoundFiles::ClearFiles() {
    indexValid_ = false;
    Roots_.clear();
    FileList_.clear();
    DirFreeList_.clear();
}

std::string TFoundFiles::NodeText(const TFileItem& item) {
    // A folder shows its path and count, e.g. "a/b/ [3]"; a file shows only its name part.
    if (item.SubCount > 0) return item.path + " [" + std::to_string(item.SubCount) + "]";
    return FileNamePart(item.path);
}

std::string TFoundFiles::NodeHint(const TFileItem& item) {
    if (item.SubCount > 0) return "Directory\r" + item.path;
    return item.path;
}

}  // namespace lumvex
