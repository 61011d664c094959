// lumvex-cli search: the file search engine with grep-like output.
#include "base/errors.h"
#include "base/list_syntax.h"
#include "cli/commands.h"
#include "search/file_search.h"

#include <algorithm>
#include <cctype>

namespace lumvex::cli {

namespace {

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
    "  -maxsize KB     skip files of KB kilobytes or more (default 2000; not a number: no limit)\n"
    "  -recursive      descend into subfolders\n"
    "  -history        search history files (*.~*) too\n"
    "\n"
    "Exit status: 0 something found, 1 nothing found, 2 error.\n";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Buffered output of found lines; the engine hands over each file when complete.
class PrintingObserver final : public ISearchObserver {
public:
    PrintingObserver(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
    ~PrintingObserver() override { Flush(); }

    void FileLocked(const std::string& path) override {
        Flush();
        std::fprintf(err_, "Locked: %s\n", path.c_str());
    }
    void RecordAdded(const TQzFileSearchRec& rec) override {
        if (rec.FoundList.empty()) {
            buf_ += rec.path;
            buf_ += '\n';
        }
        for (const TQzFoundLine& line : rec.FoundList) {
            buf_ += rec.path;
            buf_ += ':';
            buf_ += std::to_string(line.index + 1);
            buf_ += ':';
            buf_ += line.text;
            buf_ += '\n';
        }
        if (buf_.size() >= 1 << 16) Flush();
    }
    void Flush() {
        if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), out_);
        buf_.clear();
    }

private:
    std::FILE* out_;
    std::FILE* err_;
    std::string buf_;
};

}  // namespace

int Search(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    TQzSearchParams p;
    p.MaskList = "*";
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string word = Lower(a);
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
            if (!value(p.MaxFileSize)) return kExitError;
        } else if (word == "-recursive") {
            p.Recursive = true;
        } else if (word == "-history") {
            p.SkipHistory = false;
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
    if (p.Text1.empty() && !p.Text2.empty()) std::swap(p.Text1, p.Text2);
    p.PathList = WriteList(folders);

    TQzFileSearchEngine engine;
    engine.SetKeepResults(false);
    PrintingObserver printer(out, err);
    try {
        engine.NowSearch(p, &printer);
    } catch (const Error& e) {
        std::fprintf(err, "lumvex-cli search: %s\n", e.what());
        return kExitError;
    }
    printer.Flush();
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("lumvex-cli search: could not write the results\n", err);
        return kExitError;
    }
    return engine.FoundCount() > 0 ? kExitFound : kExitNothing;
}

}  // namespace lumvex::cli
