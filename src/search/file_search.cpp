// The file search engine.
#include "search/file_search.h"

#include "base/file_mask.h"
#include "base/limits.h"
#include "base/list_syntax.h"
#include "base/unicode.h"
#include "search/line_matcher.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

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

// How the search of one taken file ended.
enum class ScanEnd {
    Complete,        // read to its end (or not read at all: list-only search)
    Locked,          // could not be opened, a read failed, or a document could not be loaded
    LineTooLong,     // a line longer than kMaxLineBytes
    OverSizeLimit,   // more bytes than the size limit (the size queried before was smaller)
    OutOfMemory,     // an allocation failed
    Binary,          // skipped as binary
    Stopped,         // abandoned after an abort request; nothing of it is delivered
};

const char* SkipMessage(ScanEnd end) {
    switch (end) {
        case ScanEnd::LineTooLong: return "a line is longer than 16 MiB; the rest of the file is not searched";
        case ScanEnd::OverSizeLimit: return "the file holds more bytes than the size limit; the rest is not searched";
        case ScanEnd::OutOfMemory: return "not enough memory; the rest of the file is not searched";
        default: return "";
    }
}

// What the scan of a file needs besides the matcher.
struct ScanOptions {
    bool skipBinary = false;
    const IDocumentText* documents = nullptr;  // null: every file is searched as bytes
    std::uint64_t limitBytes = 0;              // bytes read that end the scan; 0: none
};

// Reads one file and records its matching lines.
class FileScanner {
public:
    FileScanner(LineMatcher& matcher, const ScanOptions& options) : matcher_(matcher), options_(options) {}

    // Scans the file; fills rec (lines found before an early end stay). stop, when given,
    // is asked between reads and ends the scan with ScanEnd::Stopped.
    ScanEnd Scan(IReadFile& file, const std::string& path, std::uint64_t sizeHint, TQzFileSearchRec& rec,
                 const std::function<bool()>& stop) {
        try {
            return ScanFile(file, path, sizeHint, rec, stop);
        } catch (const std::bad_alloc&) {
            buffer_ = std::string();  // give the memory back before the next file
            return ScanEnd::OutOfMemory;
        } catch (const std::length_error&) {
            buffer_ = std::string();
            return ScanEnd::OutOfMemory;
        }
    }

private:
    ScanEnd ScanFile(IReadFile& file, const std::string& path, std::uint64_t sizeHint, TQzFileSearchRec& rec,
                     const std::function<bool()>& stop) {
        // Size + 1 lets one read return the whole file and the next report its end.
        std::size_t want = sizeHint == 0 ? kFirstBlockBytes
                           : sizeHint < kBlockBytes ? static_cast<std::size_t>(sizeHint) + 1 : kBlockBytes;
        if (buffer_.size() < want) buffer_.resize(want);
        std::size_t filled = 0;
        std::int64_t lineBase = 0;  // lines before buffer_[0]
        std::uint64_t total = 0;    // bytes read
        bool eof = false, first = true;
        while (!eof) {
            if (stop && stop()) return ScanEnd::Stopped;
            if (filled == buffer_.size()) {
                // The buffer holds part of one line only: grow it, up to the line cap.
                if (buffer_.size() >= kMaxLineBytes) return ScanEnd::LineTooLong;
                buffer_.resize(std::min(buffer_.size() * 2, kMaxLineBytes));
            }
            std::size_t room = buffer_.size() - filled;
            if (options_.limitBytes > 0) room = static_cast<std::size_t>(std::min<std::uint64_t>(room, options_.limitBytes - total));
            const std::int64_t n = file.Read(buffer_.data() + filled, room);
            if (n < 0) {
                // Lines that were read whole before the failure still count.
                ScanBlock(std::string_view(buffer_.data(), CutPoint(filled)), lineBase, rec, false);
                return ScanEnd::Locked;
            }
            if (n == 0) eof = true;
            filled += static_cast<std::size_t>(n);
            total += static_cast<std::uint64_t>(n);
            // Files whose size is not known in advance (those under /proc say 0) or that grow
            // while they are read stop at the limit: holding that many bytes, they are too big.
            const bool over = options_.limitBytes > 0 && total >= options_.limitBytes;
            if (!eof && !over && filled < buffer_.size()) continue;

            if (first) {
                first = false;
                if (options_.skipBinary && std::memchr(buffer_.data(), '\0', std::min(filled, kBinaryTestBytes)))
                    return ScanEnd::Binary;
                if (options_.documents &&
                    options_.documents->Recognises(path, std::string_view(buffer_.data(), std::min(filled, kDocumentHeadBytes))))
                    return ScanDocument(file, path, filled, eof, rec, stop);
            }
            if (over) {
                ScanBlock(std::string_view(buffer_.data(), CutPoint(filled)), lineBase, rec, false);
                return ScanEnd::OverSizeLimit;
            }
            const std::size_t cut = eof ? filled : CutPoint(filled);
            if (cut == 0) continue;  // one line longer than the buffer: grow and read on
            lineBase = ScanBlock(std::string_view(buffer_.data(), cut), lineBase, rec, !eof);
            std::memmove(buffer_.data(), buffer_.data() + cut, filled - cut);
            filled -= cut;
        }
        return ScanEnd::Complete;
    }

    // Reads the rest of a recognised document (its first `filled` bytes are in buffer_) and
    // searches its text: the line index is the paragraph's.
    ScanEnd ScanDocument(IReadFile& file, const std::string& path, std::size_t filled, bool eof, TQzFileSearchRec& rec,
                         const std::function<bool()>& stop) {
        const std::uint64_t cap = options_.limitBytes > 0 ? std::min<std::uint64_t>(options_.limitBytes, limits::kMaxInputFileBytes)
                                                          : limits::kMaxInputFileBytes;
        std::string bytes(buffer_.data(), filled);
        while (!eof) {
            if (stop && stop()) return ScanEnd::Stopped;
            if (bytes.size() >= cap) return ScanEnd::OverSizeLimit;
            const std::size_t old = bytes.size();
            const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(old, kFirstBlockBytes), cap - old));
            bytes.resize(old + room);
            const std::int64_t n = file.Read(bytes.data() + old, room);
            if (n < 0) return ScanEnd::Locked;
            bytes.resize(old + static_cast<std::size_t>(n));
            eof = n == 0;
        }
        std::string text;
        if (!options_.documents->Extract(path, bytes, text)) return ScanEnd::Locked;
        ScanBlock(text, 0, rec, false);
        return ScanEnd::Complete;
    }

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
    const ScanOptions& options_;
    std::string buffer_;
};

// One step of the walk: a subfolder entered (status panel 1 shows it) or a taken file.
struct WalkEvent {
    enum class Kind { Folder, File, End } kind = Kind::End;
    std::string path;            // folder with "/" or the file's full path
    std::size_t nameAt = 0;      // where the file name starts in path
    std::uint64_t sizeHint = 0;  // size of the file, 0 when not queried
};

// The folder walk, one event at a time: each folder's files in listing order, then its
// subfolders depth first; an explicit stack, so folder depth never grows the call stack.
class Walker {
public:
    Walker(IFileSystem& fs, const TQzSearchParams& p) : fs_(fs), params_(p) {
        for (const std::string& m : ParseList(p.MaskList)) include_.emplace_back(m);
        for (const std::string& m : ParseList(p.ExclMaskList)) exclude_.emplace_back(m);
        tops_ = ParseList(p.PathList);
        maxKB_ = ParseMaxKB(p.MaxFileSize);
    }

    std::int64_t MaxKB() const { return maxKB_; }

    // The next event, or Kind::End when the walk is over.
    WalkEvent Next() {
        WalkEvent ev;
        for (;;) {
            if (stack_.empty()) {
                if (nextTop_ >= tops_.size()) return ev;
                Enter(WithSlash(tops_[nextTop_++]));
                continue;
            }
            Frame& f = stack_.back();
            if (f.nextEntry < f.entries.size()) {
                const FolderEntry& e = f.entries[f.nextEntry++];
                if (e.kind == EntryKind::Folder) {
                    if (params_.Recursive && !IsHiddenName(e.name)) {
                        std::string sub = f.folder + e.name + "/";
                        if (!fs_.IsFolder(sub + ".noindex")) f.subfolders.push_back(std::move(sub));
                    }
                } else if (e.kind == EntryKind::File) {
                    if (params_.SkipHistory && IsHistoryFile(e.name)) continue;
                    std::string path = f.folder + e.name;
                    if (!Taken(path, e.name, ev.sizeHint)) continue;
                    ev.kind = WalkEvent::Kind::File;
                    ev.nameAt = f.folder.size();
                    ev.path = std::move(path);
                    return ev;
                }
                continue;
            }
            if (f.nextSub < f.subfolders.size()) {
                std::string sub = std::move(f.subfolders[f.nextSub++]);
                Enter(sub);
                ev.kind = WalkEvent::Kind::Folder;
                ev.path = std::move(sub);
                return ev;
            }
            stack_.pop_back();
        }
    }

private:
    struct Frame {
        std::string folder;
        std::vector<FolderEntry> entries;
        std::size_t nextEntry = 0;
        std::vector<std::string> subfolders;
        std::size_t nextSub = 0;
    };

    void Enter(std::string folder) {
        Frame f;
        if (fs_.ListFolder(folder, f.entries)) SortFolderEntries(f.entries);
        f.folder = std::move(folder);
        stack_.push_back(std::move(f));
    }

    bool Taken(const std::string& path, const std::string& name, std::uint64_t& sizeHint) {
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
        sizeHint = 0;
        if (maxKB_ > 0) {
            const auto size = fs_.FileSize(path);
            if (!size) return false;  // vanished since the listing
            sizeHint = *size;
            if (static_cast<std::int64_t>(*size / 1024) >= maxKB_) return false;
        }
        return true;
    }

    IFileSystem& fs_;
    const TQzSearchParams& params_;
    std::vector<FileMask> include_, exclude_;
    std::vector<std::string> tops_;
    std::size_t nextTop_ = 0;
    std::vector<Frame> stack_;
    std::int64_t maxKB_ = 0;
};

// One run of NowSearch: the walk, the scans and the delivery of results to the observer.
class Search {
public:
    Search(IFileSystem& fs, const TQzSearchParams& p, ISearchObserver* obs, std::vector<TQzFileSearchRec>* found,
           std::size_t& foundCount, std::atomic<bool>& abortNow, const IDocumentText* documents)
        : fs_(fs), walker_(fs, p), obs_(obs), found_(found), foundCount_(foundCount), abortNow_(abortNow) {
        listOnly_ = p.Text1.empty();
        if (!listOnly_) matcher_ = std::make_unique<LineMatcher>(p.Text1, p.Text2, p.CaseSensitive);
        options_.skipBinary = p.SkipBinary;
        options_.documents = p.SearchDocuments ? documents : nullptr;
        const std::int64_t maxKB = walker_.MaxKB();
        if (maxKB > 0)
            options_.limitBytes = maxKB >= std::numeric_limits<std::int64_t>::max() / 1024
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : static_cast<std::uint64_t>(maxKB) * 1024;
    }

    void Run(int threads) {
        if (listOnly_ || !matcher_->CanMatch() || threads <= 1) {
            RunInline();
        } else {
            RunParallel(threads);
        }
    }

private:
    // Everything on the calling thread: each file is read right after FileTaken.
    void RunInline() {
        std::unique_ptr<FileScanner> scanner;
        if (!listOnly_) scanner = std::make_unique<FileScanner>(*matcher_, options_);
        while (!abortNow_) {
            WalkEvent ev = walker_.Next();
            if (ev.kind == WalkEvent::Kind::End) return;
            if (ev.kind == WalkEvent::Kind::Folder) {
                Status(1, ev.path);
                continue;
            }
            if (obs_) obs_->FileTaken(ev.path);
            TQzFileSearchRec rec;
            rec.path = std::move(ev.path);
            ScanEnd end = ScanEnd::Complete;
            if (!listOnly_) {
                if (!matcher_->CanMatch()) continue;
                auto file = fs_.Open(rec.path);
                end = file ? scanner->Scan(*file, rec.path, ev.sizeHint, rec, nullptr) : ScanEnd::Locked;
            }
            Deliver(std::move(rec), ev.nameAt, end);
        }
    }

    // Hands one scanned file to the observer and the result list, as the one-thread search does.
    void Deliver(TQzFileSearchRec&& rec, std::size_t nameAt, ScanEnd end) {
        if (end == ScanEnd::Stopped) return;
        const std::string name = rec.path.substr(nameAt);
        if (end == ScanEnd::Locked) {
            Status(1, "Locked: " + name);
            if (obs_) obs_->FileLocked(rec.path);
        } else if (end == ScanEnd::LineTooLong || end == ScanEnd::OverSizeLimit || end == ScanEnd::OutOfMemory) {
            Status(1, "Skipped: " + name);
            if (obs_) obs_->FileSkipped(rec.path, SkipMessage(end));
        }
        if (!listOnly_ && rec.count == 0) return;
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

    // ---- worker threads

    // A taken file on its way from the walk through a worker to the delivery.
    struct Job {
        std::int64_t seq = 0;  // position among the taken files
        std::size_t nameAt = 0;
        std::uint64_t sizeHint = 0;
        std::unique_ptr<IReadFile> file;  // opened by the walk; null when that failed
        TQzFileSearchRec rec;
        ScanEnd end = ScanEnd::Complete;
        std::size_t bytes = 0;  // memory its result holds, roughly
        bool done = false;      // guarded by mutex_
    };
    // An entry of the delivery queue: a folder status or a file.
    struct Pending {
        std::string folder;
        std::unique_ptr<Job> job;
        bool taken = false;  // FileTaken was called for it
    };

    // Files taken ahead of the delivery, at most; and the memory of finished results that wait
    // for an earlier file, beyond which workers take only the file the delivery waits for.
    static std::size_t Window(int threads) { return std::max<std::size_t>(64, 16 * static_cast<std::size_t>(threads)); }
    static constexpr std::size_t kMaxWaitingBytes = 64u * 1024 * 1024;

    bool Abandoned(std::int64_t seq) const {
        return cancelAll_ || (abortNow_ && seq > keepUpTo_.load());
    }

    void Worker() {
        LineMatcher matcher(*matcher_);
        FileScanner scanner(matcher, options_);
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(mutex_);
                workCv_.wait(lock, [&] {
                    return shutdown_ || (!queue_.empty() && (waitingBytes_ < kMaxWaitingBytes || queue_.front()->seq == oldest_));
                });
                if (shutdown_) return;
                job = queue_.front();
                queue_.pop_front();
            }
            const std::int64_t seq = job->seq;
            if (Abandoned(seq)) {
                job->end = ScanEnd::Stopped;
            } else if (!job->file) {
                job->end = ScanEnd::Locked;
            } else {
                job->end = scanner.Scan(*job->file, job->rec.path, job->sizeHint, job->rec,
                                        [this, seq] { return Abandoned(seq); });
            }
            job->file.reset();
            std::size_t bytes = sizeof(Job);
            for (const TQzFoundLine& l : job->rec.FoundList) bytes += sizeof(l) + l.text.capacity();
            job->bytes = bytes;
            {
                std::lock_guard lock(mutex_);
                job->done = true;
                waitingBytes_ += bytes;
            }
            doneCv_.notify_all();
        }
    }

    void RunParallel(int threads) {
        std::deque<Pending> pending;  // declared first: the workers are joined before it goes
        struct Joiner {
            Search& s;
            std::vector<std::thread> threads;
            ~Joiner() {
                {
                    std::lock_guard lock(s.mutex_);
                    s.shutdown_ = true;
                    s.cancelAll_ = true;
                }
                s.workCv_.notify_all();
                for (std::thread& t : threads) t.join();
            }
        } joiner{*this, {}};
        for (int i = 0; i < threads; ++i) joiner.threads.emplace_back([this] { Worker(); });

        const std::size_t window = Window(threads);
        std::size_t filesPending = 0;
        std::int64_t nextSeq = 0;
        bool walkDone = false;
        for (;;) {
            // Deliver what is ready, in order.
            while (!pending.empty()) {
                Pending& front = pending.front();
                if (!front.job) {
                    Status(1, front.folder);
                    pending.pop_front();
                    if (abortNow_) return;
                    continue;
                }
                Job& job = *front.job;
                if (!front.taken) {
                    front.taken = true;
                    keepUpTo_ = job.seq;  // asked to stop in FileTaken: this file is still searched
                    if (obs_) obs_->FileTaken(job.rec.path);
                    abortAtTaken_ = abortNow_;
                }
                if (!WaitFor(job)) break;  // not ready: walk on, or wait below
                {
                    std::lock_guard lock(mutex_);
                    waitingBytes_ -= job.bytes;
                    oldest_ = job.seq + 1;
                }
                workCv_.notify_all();
                Deliver(std::move(job.rec), job.nameAt, job.end);
                pending.pop_front();
                --filesPending;
                if (abortNow_) return;
            }
            if (abortNow_ && pending.empty()) return;
            // Folder statuses count too, with room: a held file must not let a walk through
            // many empty folders pile up.
            if (!abortNow_ && !walkDone && filesPending < window && pending.size() < 16 * window) {
                WalkEvent ev = walker_.Next();
                if (ev.kind == WalkEvent::Kind::End) {
                    walkDone = true;
                } else if (ev.kind == WalkEvent::Kind::Folder) {
                    pending.push_back({std::move(ev.path), nullptr, false});
                } else {
                    auto job = std::make_unique<Job>();
                    job->seq = nextSeq++;
                    job->nameAt = ev.nameAt;
                    job->sizeHint = ev.sizeHint;
                    job->file = fs_.Open(ev.path);
                    job->rec.path = std::move(ev.path);
                    {
                        std::lock_guard lock(mutex_);
                        queue_.push_back(job.get());
                    }
                    workCv_.notify_one();
                    pending.push_back({{}, std::move(job), false});
                    ++filesPending;
                }
                continue;
            }
            if (pending.empty()) return;
            WaitFor(*pending.front().job, std::chrono::milliseconds(50));
            if (!IsDone(*pending.front().job)) {
                if (obs_) obs_->Waiting();
                // A stop asked for while waiting drops the file being waited for too.
                if (abortNow_ && !abortAtTaken_) keepUpTo_ = pending.front().job->seq - 1;
            }
        }
    }

    bool IsDone(const Job& job) {
        std::lock_guard lock(mutex_);
        return job.done;
    }
    // Whether job is done, waiting up to timeout for it.
    bool WaitFor(const Job& job, std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) {
        std::unique_lock lock(mutex_);
        if (timeout.count() > 0) doneCv_.wait_for(lock, timeout, [&] { return job.done; });
        return job.done;
    }

    IFileSystem& fs_;
    Walker walker_;
    ISearchObserver* obs_;
    std::vector<TQzFileSearchRec>* found_;  // null when results are not kept
    std::size_t& foundCount_;
    std::atomic<bool>& abortNow_;
    bool listOnly_ = true;
    std::unique_ptr<LineMatcher> matcher_;
    ScanOptions options_;

    // Shared with the workers.
    std::mutex mutex_;
    std::condition_variable workCv_, doneCv_;
    std::deque<Job*> queue_;            // files for the workers, in order; guarded by mutex_
    std::size_t waitingBytes_ = 0;      // result memory of finished files not yet delivered; guarded
    std::int64_t oldest_ = 0;           // the file the delivery waits for; guarded
    bool shutdown_ = false;             // guarded
    std::atomic<bool> cancelAll_ = false;
    std::atomic<std::int64_t> keepUpTo_ = -1;  // after an abort, files up to this one are still searched
    bool abortAtTaken_ = false;         // the abort came from the last FileTaken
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
    Search search(fs_, params, observer, keepResults_ ? &found_ : nullptr, foundCount_, abortNow_, documents_);  // throws MaskError before reading
    search.Run(threads_);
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
