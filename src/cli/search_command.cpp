// lumvex-cli search: the file search engine with grep-like output.
#include "base/errors.h"
#include "base/list_syntax.h"
#include "cli/commands.h"
#include "io/document_text.h"
#include "search/file_search.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace lumvex::cli {

namespace {

// Printed on out for --help, with status 0.
constexpr const char* kSearchHelp =
    "Usage: lumvex-cli search [OPTION...] [FOLDER...]\n"
    "\n"
    "Searches the folders for files whose names pass the masks and, when a text is\n"
    "given, prints every line that holds the text (and the second text) as\n"
    "PATH:LINE:TEXT; without a text, prints the path of every file that passes.\n"
    "Option words are matched without regard to case.\n"
    "\n"
    "  -path LIST      folders to search (';'-separated; quote names with spaces)\n"
    "  -mask LIST      include masks (default *)\n"
    "  -exmask LIST    exclude masks\n"
    "  -text1 T, -text T  first text\n"
    "  -text2 T        second text, on the same line as the first\n"
    "  -cs_yes         case-sensitive\n"
    "  -cs_no          not case-sensitive (default)\n"
    "  -maxsize SIZE   skip files of SIZE or more: kilobytes, or a number with K, M or G\n"
    "                  (default 2000; 0: no limit)\n"
    "  -recursive      descend into subfolders\n"
    "  -history        search history files (*.~*) too\n"
    "  -docs           search RTF, DOCX, HTML and native documents in their text: one\n"
    "                  paragraph a line, as 'lumvex-cli text' prints it\n"
    "  -nobinary       skip files with a NUL byte in their first 8 KiB\n"
    "  -null           print a NUL byte instead of the ':' after each path\n"
    "  -j N            search with N threads (default: the number of cores)\n"
    "  --              the arguments that follow are folders\n"
    "\n"
    "Exit status: 0 something found, 1 nothing found, 2 error.\n";

// The unsigned char cast keeps std::tolower defined for bytes above 0x7F.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The size option in kilobytes as the engine takes it: a whole number of kilobytes, or one with
// the suffix K, M or G (B may follow); "0" means no limit. Nothing for anything else.
std::optional<std::string> ParseMaxSize(std::string_view text) {
    // from_chars accepts neither leading spaces nor '+'. "-5" parses but is refused as negative,
    // and "" or "K" stops with ptr at the start and is refused.
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr == text.data() || value < 0) return std::nullopt;
    std::string suffix(ptr, end);
    for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A 'B' is dropped only after one other letter: "3gb" becomes "G" and gives 3 * 1048576 =
    // 3145728, and "10KB" gives 10. "100B" keeps the suffix "B" and is refused.
    if (suffix.size() == 2 && suffix[1] == 'B') suffix.pop_back();
    std::int64_t scale = 0;
    if (suffix.empty() || suffix == "K") scale = 1;
    else if (suffix == "M") scale = 1024;
    else if (suffix == "G") scale = 1024 * 1024;
    else return std::nullopt;
    // 2^50 kilobytes is far beyond any file. The bound also keeps value * scale well inside int64,
    // so "2M" safely becomes 2048.
    if (value > (std::int64_t{1} << 50) / scale) return std::nullopt;  // beyond any file
    return std::to_string(value * scale);
}

// Control characters that a terminal would act on (C0 but tab, DEL, C1 in UTF-8) as "?".
void AppendForTerminal(std::string& out, std::string_view text) {
    // Works on bytes. C1 characters are matched as their two-byte UTF-8 form, C2 followed by 80 to
    // 9F, and both bytes become one '?': "\xC2\x9B" gives "?". Every other byte is copied
    // unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\t') || b == 0x7F) {
            out += '?';
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
}

// Buffered output of found lines; the engine hands over each file when complete.
class PrintingObserver final : public ISearchObserver {
public:
    // Whether out is a terminal is checked once, and that decides the masking of everything
    // written to out.
    PrintingObserver(std::FILE* out, std::FILE* err, bool nullAfterPath)
        : out_(out), err_(err), nullAfterPath_(nullAfterPath), terminal_(::isatty(::fileno(out)) == 1) {}
    // Whatever is still buffered when the observer is destroyed is written out.
    ~PrintingObserver() override { Flush(); }

    // The buffered results are written first so that they come before this notice in the output.
    void FileLocked(const std::string& path) override {
        Flush();
        // Paths in messages on err are always masked, whether or not out is a terminal.
        std::fprintf(err_, "Locked: %s\n", Safe(path).c_str());
    }
    void FileSkipped(const std::string& path, const std::string& message) override {
        Flush();
        std::fprintf(err_, "lumvex-cli search: %s: %s\n", Safe(path).c_str(), message.c_str());
    }
    // A record without found lines means a search without text, so only its path is printed.
    // Otherwise each line prints as PATH:N:TEXT, with the 0-based index shown 1-based: index 4 is
    // printed as 5. With -null, a NUL byte replaces the separator right after the path.
    void RecordAdded(const TQzFileSearchRec& rec) override {
        if (rec.FoundList.empty()) {
            Append(rec.path);
            buf_ += nullAfterPath_ ? '\0' : '\n';
        }
        for (const TQzFoundLine& line : rec.FoundList) {
            Append(rec.path);
            buf_ += nullAfterPath_ ? '\0' : ':';
            buf_ += std::to_string(line.index + 1);
            buf_ += ':';
            Append(line.text);
            buf_ += '\n';
        }
        // Results are handed to stdio in chunks of about 64 KiB rather than one write per line.
        if (buf_.size() >= 1 << 16) Flush();
    }
    void Flush() {
        // The fwrite result is not checked here. Search reports write errors at the end through
        // fflush and ferror.
        if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), out_);
        buf_.clear();
    }

private:
    void Append(std::string_view text) {
        if (terminal_) AppendForTerminal(buf_, text);
        else buf_ += text;
    }
    std::string Safe(std::string_view text) const {
        std::string s;
        AppendForTerminal(s, text);
        return s;
    }

    std::FILE* out_;
    std::FILE* err_;
    bool nullAfterPath_;
    bool terminal_;  // found text and paths go to a terminal: its control characters are masked
    std::string buf_;
};

}  // namespace

int Search(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    TQzSearchParams p;
    // The default include mask "*" lets every file name through until -mask replaces it.
    p.MaskList = "*";
    std::vector<std::string> folders;
    bool nullAfterPath = false, onlyFolders = false;
    // hardware_concurrency may return 0 when the count is unknown, and max(1, ...) then gives a
    // single thread.
    int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--", every argument is a folder, even one that starts with '-'.
        if (onlyFolders) {
            folders.push_back(a);
            continue;
        }
        // Only the option word is lowercased, so "-MASK" works. Values are taken from args
        // unchanged, so masks and texts keep their case.
        const std::string word = Lower(a);
        // Takes the next argument as the option's value and moves i past it, so the value is never
        // read as an option or folder.
        auto value = [&](std::string& target) -> bool {
            if (i + 1 >= args.size()) {
                std::fprintf(err, "lumvex-cli search: option '%s' needs a value\n", a.c_str());
                return false;
            }
            target = args[++i];
            return true;
        };
        if (word == "--help" || word == "-h") {
            std::fputs(kSearchHelp, out);
            return 0;
        }
        if (word == "-path") {
            std::string list;
            if (!value(list)) return kExitError;
            // The list may name several folders. Each one is added after any folders given before
            // it.
            for (std::string& f : ParseList(list)) folders.push_back(std::move(f));
        } else if (word == "-mask") {
            if (!value(p.MaskList)) return kExitError;
        } else if (word == "-exmask") {
            if (!value(p.ExclMaskList)) return kExitError;
        } else if (word == "-text1" || word == "-text") {
            if (!value(p.Text1)) return kExitError;
        } else if (word == "-text2") {
            if (!value(p.Text2)) return kExitError;
        } else if (word == "-cs_yes") {
            p.CaseSensitive = true;
        } else if (word == "-cs_no") {
            p.CaseSensitive = false;
        } else if (word == "-maxsize") {
            std::string size;
            if (!value(size)) return kExitError;
            const std::optional<std::string> kb = ParseMaxSize(size);
            if (!kb) {
                std::fprintf(err, "lumvex-cli search: -maxsize: '%s' is not a size (kilobytes, or a number with K, M or G)\n",
                             size.c_str());
                return kExitError;
            }
            p.MaxFileSize = *kb;
        } else if (word == "-recursive") {
            p.Recursive = true;
        } else if (word == "-history") {
            p.SkipHistory = false;
        } else if (word == "-docs") {
            p.SearchDocuments = true;
        } else if (word == "-nobinary") {
            p.SkipBinary = true;
        } else if (word == "-null") {
            nullAfterPath = true;
        } else if (word == "-j" || (word.size() > 2 && word.rfind("-j", 0) == 0 && std::isdigit(static_cast<unsigned char>(word[2])))) {
            std::string count = word.substr(2);
            if (count.empty() && !value(count)) return kExitError;
            int n = 0;
            const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
            // The whole count must be digits in 1..1024: "4x" leaves ptr short and is refused, and
            // "0" is refused by the range.
            if (ec != std::errc() || ptr != count.data() + count.size() || n < 1 || n > 1024) {
                std::fprintf(err, "lumvex-cli search: -j: '%s' is not a thread count (1 to 1024)\n", count.c_str());
                return kExitError;
            }
            threads = n;
        } else if (a == "--") {
            onlyFolders = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(err, "lumvex-cli search: unknown option '%s'\n", a.c_str());
            return kExitError;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.empty()) {
        std::fputs("lumvex-cli search: no folder given (see --help)\n", err);
        return kExitError;
    }
    // A folder that is missing is an error (the search still runs over the others).
    bool missing = false;
    std::vector<std::string> existing;
    for (const std::string& f : folders) {
        struct stat st;
        // An empty name stops the command at once, unlike a missing folder, which is only
        // reported.
        if (f.empty()) {
            std::fputs("lumvex-cli search: an empty folder name was given\n", err);
            return kExitError;
        }
        if (::stat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            // access tells apart a path that exists but is not a folder from one that does not
            // exist at all.
            std::fprintf(err, "lumvex-cli search: '%s': %s\n", f.c_str(), ::access(f.c_str(), F_OK) == 0 ? "not a folder" : "no such folder");
            missing = true;
        } else {
            existing.push_back(f);
        }
    }
    // When only -text2 is given, it becomes the first text, so the search still runs on it.
    if (p.Text1.empty() && !p.Text2.empty()) std::swap(p.Text1, p.Text2);
    // Only folders that exist are searched. They are joined back into one list string for the
    // engine.
    p.PathList = WriteList(existing);

    // The static object is built once, on the first call, and the engine keeps only its address.
    static const TDocumentTextFunctions documents(&QzIsTextDocument, &QzDocumentTextLines);
    TQzFileSearchEngine engine;
    engine.SetKeepResults(false);
    engine.SetThreads(threads);
    engine.SetDocumentText(&documents);
    PrintingObserver printer(out, err, nullAfterPath);
    try {
        // Each file's record reaches the printer through RecordAdded. Locked and skipped files are
        // reported on err without stopping the search.
        engine.NowSearch(p, &printer);
    } catch (const Error& e) {
        std::fprintf(err, "lumvex-cli search: %s\n", e.what());
        return kExitError;
    }
    // The last results are handed to stdio before fflush, so a write error from any point of the
    // search shows in ferror.
    printer.Flush();
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("lumvex-cli search: could not write the results\n", err);
        return kExitError;
    }
    // A missing folder gives an error status even when the other folders produced matches.
    if (missing) return kExitError;
    // Found and nothing-found map to the statuses 0 and 1 described in the help text.
    return engine.FoundCount() > 0 ? kExitFound : kExitNothing;
}

}  // namespace lumvex::cli
