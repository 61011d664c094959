// The file search engine: walks folders, tests masks and sizes, scans files for lines.
#pragma once

#include "search/file_system.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// One matching line of a found file.
struct TQzFoundLine {
    std::string text;     // the normalised line, UTF-8 (see NormaliseFoundLine)
    std::int64_t index;   // 0-based index of the line in the file
};

// One found file.
struct TQzFileSearchRec {
    std::string path;                    // folder as searched (with its "/") + name as listed
    int count = 0;                       // number of entries in FoundList
    std::vector<TQzFoundLine> FoundList;  // matching lines in file order; empty in list-only mode
};

// The parameters of one search, as the dialog's fields hold them.
struct TQzSearchParams {
    std::string PathList;           // folder list in the list syntax
    std::string MaskList = "*.*";   // include masks in the list syntax
    std::string ExclMaskList;       // exclude masks in the list syntax
    std::string MaxFileSize = "2000";  // kilobytes; not a number or <= 0: no limit
    std::string Text1;              // first text; empty: list files only
    std::string Text2;              // second text, on the same line as the first
    bool Recursive = false;
    bool CaseSensitive = false;
    bool SkipHistory = true;        // skip files whose extension starts ".~"
    bool SkipBinary = false;        // skip files holding a NUL byte in their first kBinaryTestBytes
    bool SearchDocuments = false;   // search documents in their text (needs SetDocumentText)
};

// A file with a NUL byte among its first this many bytes is binary for SkipBinary.
inline constexpr std::size_t kBinaryTestBytes = 8 * 1024;
// Longest line the engine holds; a file with a longer line is searched up to it and skipped
// with a message.
inline constexpr std::size_t kMaxLineBytes = 16u * 1024 * 1024;
// How many of a file's first bytes IDocumentText::Recognises sees.
inline constexpr std::size_t kDocumentHeadBytes = 512;

// Turns the files that a document reader recognises into lines of text, so that a search
// finds words of the document rather than of its markup or compressed parts.
class IDocumentText {
public:
    virtual ~IDocumentText() = default;
    // Whether the file is a document to search in its text; head holds its first bytes
    // (up to kDocumentHeadBytes, fewer for a shorter file).
    virtual bool Recognises(const std::string& path, std::string_view head) const = 0;
    // The document's text as UTF-8, one paragraph a line, each line ended by "\n"; false
    // when the document cannot be loaded. Called from worker threads, also at the same time.
    virtual bool Extract(const std::string& path, std::string_view bytes, std::string& text) const = 0;
};

// A document text source made of two functions (those of io/document_text.h).
class TDocumentTextFunctions final : public IDocumentText {
public:
    using TRecognises = bool (*)(std::string_view fileName, std::string_view head);
    using TExtract = bool (*)(std::string_view fileName, std::string_view bytes, std::string& text);
    TDocumentTextFunctions(TRecognises recognises, TExtract extract) : recognises_(recognises), extract_(extract) {}
    bool Recognises(const std::string& path, std::string_view head) const override { return recognises_(path, head); }
    bool Extract(const std::string& path, std::string_view bytes, std::string& text) const override {
        return extract_(path, bytes, text);
    }

private:
    TRecognises recognises_;
    TExtract extract_;
};

// Receives the progress of a search. Every call happens on the searching thread.
class ISearchObserver {
public:
    virtual ~ISearchObserver() = default;
    // Status panel texts: panel 0 holds the number of found files, panel 1 the current
    // folder and messages such as "Locked: " + name.
    virtual void StatusChanged(int /*panel*/, const std::string& /*text*/) {}
    // Once for every file that passed masks and size, before it is read: the dialog
    // lets the GUI process pending events here (and may request an abort).
    virtual void FileTaken(const std::string& /*path*/) {}
    // A file that could not be opened or read; the search goes on.
    virtual void FileLocked(const std::string& /*path*/) {}
    // A found file, complete, just appended to the result list.
    virtual void RecordAdded(const TQzFileSearchRec& /*rec*/) {}
    // A taken file whose search ended early for another reason than a read error (a line
    // longer than kMaxLineBytes, more bytes than the size limit, no memory left); lines found
    // before stay. message says why, in English.
    virtual void FileSkipped(const std::string& /*path*/, const std::string& /*message*/) {}
    // Called about every 50 ms while the search waits for its worker threads: the dialog lets
    // the GUI process events here (and may request an abort).
    virtual void Waiting() {}
};

class TQzFileSearchEngine {
public:
    explicit TQzFileSearchEngine(IFileSystem& fs = RealFileSystem()) : fs_(fs) {}

    // Runs a search; replaces FoundList. Throws MaskError for an invalid mask before
    // any folder is read. Not reentrant: a call while InSearch() is true does nothing.
    void NowSearch(const TQzSearchParams& params, ISearchObserver* observer = nullptr);
    // Empties the result list.
    void ClearFoundList() { found_.clear(); }

    // Threads that read and scan files. 1 (the default) does everything on the calling
    // thread; with more, the walk and every observer call stay on the calling thread and
    // happen in exactly the order of the one-thread search. Values below 1 count as 1.
    void SetThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }
    int Threads() const { return threads_; }
    // The document text source used when TQzSearchParams::SearchDocuments is set (not owned;
    // null: documents are searched as bytes).
    void SetDocumentText(const IDocumentText* source) { documents_ = source; }

    // Asks a running search to stop after the entry it is processing. With worker threads,
    // files not yet handed to the observer are dropped at once; may be called from any thread.
    void RequestAbort() { abortNow_ = true; }
    bool AbortNow() const { return abortNow_; }
    bool InSearch() const { return inSearch_; }

    const std::vector<TQzFileSearchRec>& FoundList() const { return found_; }
    // When false, found files go to the observer only and FoundList stays empty, so a
    // caller that streams results keeps no memory per file. Default true.
    void SetKeepResults(bool keep) { keepResults_ = keep; }
    // Number of files found by the last search (kept or not).
    std::size_t FoundCount() const { return foundCount_; }

    // Hands the result list over, leaving it empty.
    std::vector<TQzFileSearchRec> TakeFoundList() { return std::move(found_); }

private:
    IFileSystem& fs_;
    std::vector<TQzFileSearchRec> found_;
    std::atomic<bool> abortNow_ = false;  // may be set from the observer or another thread
    bool inSearch_ = false;
    bool keepResults_ = true;
    std::size_t foundCount_ = 0;
    int threads_ = 1;
    const IDocumentText* documents_ = nullptr;
};

// The normalised, display-ready form of a found line: bytes 0x21..0xEF kept, each run
// of spaces and tabs as one space and none at the start, all other bytes dropped; the
// decimal index when nothing is left. Returned as UTF-8: the kept bytes as they are
// when they form valid UTF-8, else read as Latin-1.
std::string NormaliseFoundLine(std::string_view raw, std::int64_t index);

// The maximum size field read as a decimal integer: 0 when it is not a number.
std::int64_t ParseMaxKB(std::string_view text);

// True when name is a history (backup) file: its extension, from the last "." on,
// is at least two characters long and its second character is "~".
bool IsHistoryFile(std::string_view name);

}  // namespace lumvex
