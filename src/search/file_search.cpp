// The file search engine.
#include "search/file_search.h"

#include "base/file_mask.h"
#include "base/list_syntax.h"
#include "base/unicode.h"
#include "search/line_matcher.h"

#include <charconv>
#include <cstring>
#include <memory>

namespace lumvex {

namespace {

// Files up to this size are read whole, so line numbers are counted only up to hits;
// larger files go through in blocks of this size.
constexpr std::size_t kBlockBytes = 16u * 1024 * 1024;
// First buffer size when the file size was not queried.
constexpr std::size_t kFirstBlockBytes = 256u * 1024;

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Reads one file and records its matching lines.
class FileScanner {
public:
    FileScanner(LineMatcher& matcher) : matcher_(matcher) {}

    // Scans the file; fills rec (lines found before a read error stay). Returns false
    // when the file could not be opened or a read failed.
    bool Scan(IReadFile& file, std::uint64_t sizeHint, TQzFileSearchRec& rec) {
        // Size + 1 lets one read return the whole file and the next report its end.
        std::size_t want = sizeHint == 0 ? kFirstBlockBytes
                           : sizeHint < kBlockBytes ? static_cast<std::size_t>(sizeHint) + 1 : kBlockBytes;
        if (buffer_.size() < want) buffer_.resize(want);
        std::size_t filled = 0;
        std::int64_t lineBase = 0;  // lines before buffer_[0]
        bool eof = false;
        while (!eof) {
            if (filled == buffer_.size()) buffer_.resize(buffer_.size() * 2);
            const std::int64_t n = file.Read(buffer_.data() + filled, buffer_.size() - filled);
            if (n < 0) {
                // Lines that were read whole before the failure still count.
                ScanBlock(std::string_view(buffer_.data(), CutPoint(filled)), lineBase, rec, false);
                return false;
            }
            if (n == 0) eof = true;
            filled += static_cast<std::size_t>(n);
            if (!eof && filled < buffer_.size()) continue;

            const std::size_t cut = eof ? filled : CutPoint(filled);
            if (cut == 0) continue;  // one line longer than the buffer: grow and read on
            lineBase = ScanBlock(std::string_view(buffer_.data(), cut), lineBase, rec, !eof);
            std::memmove(buffer_.data(), buffer_.data() + cut, filled - cut);
            filled -= cut;
        }
        return true;
    }

private:
    // End of the last whole line in buffer_[0, filled): after its last LF, or after its
    // last CR when that CR is not the final byte (an LF may follow in the next block).
    std::size_t CutPoint(std::size_t filled) const {
        const char* b = buffer_.data();
        const void* nl = memrchr(b, '\n', filled);
        std::size_t cut = nl ? static_cast<const char*>(nl) - b + 1 : 0;
        if (cut + 1 < filled) {
            const void* cr = memrchr(b + cut, '\r', filled - 1 - cut);
            if (cr) cut = static_cast<const char*>(cr) - b + 1;
        }
        return cut;
    }

    // Scans whole lines; returns the line count after the block when asked to count.
    std::int64_t ScanBlock(std::string_view block, std::int64_t lineBase, TQzFileSearchRec& rec, bool countAll) {
        const char* counted = block.data();
        std::int64_t line = lineBase;
        const bool hasCR = std::memchr(block.data(), '\r', block.size()) != nullptr;
        matcher_.ForEachMatch(block, [&](const char* ls, const char* le) {
            line += CountLineBreaks(counted, ls, hasCR);
            counted = ls;
            rec.FoundList.push_back({NormaliseFoundLine(std::string_view(ls, static_cast<std::size_t>(le - ls)), line), line});
            ++rec.count;
        });
        if (countAll) line += CountLineBreaks(counted, block.data() + block.size(), hasCR);
        return line;
    }

    LineMatcher& matcher_;
    std::string buffer_;
};

// One run of NowSearch: the prepared parameters and the folder walk.
class Walk {
public:
    Walk(IFileSystem& fs, const TQzSearchParams& p, ISearchObserver* obs, std::vector<TQzFileSearchRec>* found,
         std::size_t& foundCount, const std::atomic<bool>& abortNow)
        : fs_(fs), params_(p), obs_(obs), found_(found), foundCount_(foundCount), abortNow_(abortNow) {
        for (const std::string& m : ParseList(p.MaskList)) include_.emplace_back(m);
        for (const std::string& m : ParseList(p.ExclMaskList)) exclude_.emplace_back(m);
        listOnly_ = p.Text1.empty();
        if (!listOnly_) {
            matcher_ = std::make_unique<LineMatcher>(p.Text1, p.Text2, p.CaseSensitive);
            scanner_ = std::make_unique<FileScanner>(*matcher_);
        }
        maxKB_ = ParseMaxKB(p.MaxFileSize);
    }

    void Run() {
        for (const std::string& item : ParseList(params_.PathList)) {
            SearchFolder(WithSlash(item));
            if (abortNow_) return;
        }
    }

private:
    // Walks one top folder depth first with an explicit stack: a folder's own files
    // first, then its subfolders in listing order.
    void SearchFolder(const std::string& top) {
        struct Frame {
            std::vector<std::string> subfolders;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        stack.push_back({ProcessEntries(top), 0});
        while (!stack.empty() && !abortNow_) {
            Frame& f = stack.back();
            if (f.next == f.subfolders.size()) {
                stack.pop_back();
                continue;
            }
            const std::string sub = f.subfolders[f.next++];
            Status(1, sub);
            std::vector<std::string> inner = ProcessEntries(sub);
            if (abortNow_) return;
            stack.push_back({std::move(inner), 0});
        }
    }

    // Processes the entries of folder F in listing order; returns the subfolders to visit.
    std::vector<std::string> ProcessEntries(const std::string& folder) {
        std::vector<std::string> subfolders;
        std::vector<FolderEntry> entries;
        if (!fs_.ListFolder(folder, entries)) return subfolders;
        SortFolderEntries(entries);
        for (const FolderEntry& e : entries) {
            if (e.kind == EntryKind::Folder) {
                if (params_.Recursive && !IsHiddenName(e.name)) {
                    std::string sub = folder + e.name + "/";
                    if (!fs_.IsFolder(sub + ".noindex")) subfolders.push_back(std::move(sub));
                }
            } else if (e.kind == EntryKind::File) {
                if (params_.SkipHistory && IsHistoryFile(e.name)) continue;  // no abort test for these
                ProcessFile(folder, e.name);
            }
            if (abortNow_) break;
        }
        return subfolders;
    }

    bool Taken(const std::string& path, const std::string& name) {
        bool taken = false;
        for (const FileMask& m : include_) {
            if (m.Matches(name)) {
                taken = true;
                break;
            }
        }
        if (!taken) return false;
        for (const FileMask& m : exclude_) {
            if (m.Matches(name)) return false;
        }
        if (maxKB_ > 0) {
            const auto size = fs_.FileSize(path);
            if (!size) return false;  // vanished since the listing
            sizeHint_ = *size;
            if (static_cast<std::int64_t>(*size / 1024) >= maxKB_) return false;
        } else {
            sizeHint_ = 0;
        }
        return true;
    }

    void ProcessFile(const std::string& folder, const std::string& name) {
        const std::string path = folder + name;
        if (!Taken(path, name)) return;
        if (obs_) obs_->FileTaken(path);
        TQzFileSearchRec rec;
        rec.path = path;
        if (!listOnly_) {
            if (!matcher_->CanMatch()) return;
            bool ok = false;
            if (auto file = fs_.Open(path)) ok = scanner_->Scan(*file, sizeHint_, rec);
            if (!ok) {
                Status(1, "Locked: " + name);
                if (obs_) obs_->FileLocked(path);
            }
            if (rec.count == 0) return;
        }
        ++foundCount_;
        if (found_) {
            found_->push_back(std::move(rec));
            Status(0, std::to_string(foundCount_));
            if (obs_) obs_->RecordAdded(found_->back());
        } else {
            Status(0, std::to_string(foundCount_));
            if (obs_) obs_->RecordAdded(rec);
        }
    }

    void Status(int panel, const std::string& text) {
        if (obs_) obs_->StatusChanged(panel, text);
    }

    IFileSystem& fs_;
    const TQzSearchParams& params_;
    ISearchObserver* obs_;
    std::vector<TQzFileSearchRec>* found_;  // null when results are not kept
    std::size_t& foundCount_;
    const std::atomic<bool>& abortNow_;
    std::vector<FileMask> include_, exclude_;
    bool listOnly_ = true;
    std::unique_ptr<LineMatcher> matcher_;
    std::unique_ptr<FileScanner> scanner_;
    std::int64_t maxKB_ = 0;
    std::uint64_t sizeHint_ = 0;  // size of the file being taken, 0 when not queried
};

}  // namespace

void TQzFileSearchEngine::NowSearch(const TQzSearchParams& params, ISearchObserver* observer) {
    if (inSearch_) return;
    ClearFoundList();
    abortNow_ = false;
    foundCount_ = 0;
    inSearch_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inSearch_};
    Walk walk(fs_, params, observer, keepResults_ ? &found_ : nullptr, foundCount_, abortNow_);  // throws MaskError before reading
    walk.Run();
}

std::string NormaliseFoundLine(std::string_view raw, std::int64_t index) {
    std::string kept(raw.size(), '\0');
    char* out = kept.data();
    std::size_t k = 0;
    bool lastWasSpace = true;
    unsigned char high = 0;  // OR of the kept bytes: below 0x80 means ASCII
    for (char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x21 && b <= 0xEF) {
            out[k++] = ch;
            high |= b;
            lastWasSpace = false;
        } else if ((b == 0x20 || b == 0x09) && !lastWasSpace) {
            out[k++] = ' ';
            lastWasSpace = true;
        }
    }
    kept.resize(k);
    if (k == 0) return std::to_string(index);
    if (high < 0x80 || IsValidUtf8(kept)) return kept;
    return Latin1ToUtf8(kept);
}

std::int64_t ParseMaxKB(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) return 0;
    return value;
}

bool IsHistoryFile(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot);
    return ext.size() >= 2 && ext[1] == '~';
}

}  // namespace lumvex
