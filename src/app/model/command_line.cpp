// The program's command line: option table, file and folder arguments, wildcard patterns.
#include "app/model/command_line.h"

#include "app/model/file_list.h"
#include "base/errors.h"
#include "base/file_mask.h"
#include "base/list_syntax.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace lumvex {

namespace {

namespace fs = std::filesystem;

// Only bytes 'A'..'Z' change, so UTF-8 and other non-ASCII bytes pass through untouched before the
// option names are compared.
std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Appends one item to a list field, quoted when it needs it, ";" in front when needed.
void AppendListItem(std::string& field, const std::string& item) {
    // An empty field gets no separator; field "a" with item "b" becomes "a;" followed by
    // WriteList's form of "b".
    if (!field.empty()) field += ';';
    field += WriteList({item});
}

// Every regular file in the pattern's folder whose name matches the pattern's name part.
std::vector<std::string> ExpandPattern(const std::string& pattern) {
    const std::string folder = FolderPart(pattern);
    const std::string name = FileNamePart(pattern);
    std::vector<std::string> result;
    // A pattern ending in "/" has no name part and expands to nothing.
    if (name.empty()) return result;
    try {
        FileMask mask(name);
        std::error_code ec;
        std::vector<std::string> names;
        // With no folder part the current directory is listed; an error opening or advancing the
        // iterator ends the listing with the names gathered so far.
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            if (!it->is_regular_file(ec2)) continue;
            std::string entry = it->path().filename().string();
            if (mask.Matches(entry)) names.push_back(entry);
        }
        // Listing order is arbitrary on Linux; give the files in a stable order.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            int c = CompareTextAscii(a, b);
            // Case-insensitive order first and byte order as the tie-break, so "A.txt" comes
            // before "a.txt" and no two different names compare equal.
            return c != 0 ? c < 0 : a < b;
        });
        for (const std::string& n : names) result.push_back(folder + n);
    } catch (const MaskError&) {
        // Not a usable pattern (for example an unclosed set): no effect.
    }
    return result;
}

}  // namespace

void ApplyCommandLine(const std::vector<std::string>& args, TSearchFields& fields,
                      TStartOptions& options) {
    // value() moves i onto the option's value, so the loop's own ++i steps past it; for a last
    // option i reaches args.size(), the value is empty and the loop ends.
    auto value = [&](std::size_t& i) -> std::string {
        return ++i < args.size() ? args[i] : std::string();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only matching uses the lowered copy; values and paths are stored from arg as written,
        // and an argument spelled like an option is always taken as that option.
        const std::string opt = LowerAscii(arg);
        if (opt == "-searchdia" || opt == "-search") {
            options.ShowDialog = true;
        } else if (opt == "-path") {
            fields.Path = value(i);
        } else if (opt == "-mask") {
            fields.Mask = value(i);
        } else if (opt == "-exmask") {
            fields.ExclMask = value(i);
        } else if (opt == "-text1" || opt == "-text") {
            fields.Text1 = value(i);
        } else if (opt == "-nolist") {
            options.NoFoundList = true;
            ++i;  // the argument after it is skipped unread
        } else if (opt == "-text2") {
            fields.Text2 = value(i);
        } else if (opt == "-cs_yes") {
            fields.CaseSensitive = true;
        } else if (opt == "-cs_no") {
            fields.CaseSensitive = false;
        } else if (opt == "-maxsize") {
            fields.MaxFileSize = value(i);
        } else if (opt == "-recursive") {
            fields.Recursive = true;
        } else if (opt == "-editmode") {
            options.OpenReadOnly = false;
        } else if (opt == "-flatlist") {
            options.FlatList = true;
        } else if (opt == "-autostart") {
            options.AutoStart = true;
        } else if (opt == "-history") {
            fields.SkipHistory = false;
        } else {
            // Not an option: tried as an existing regular file, then as an existing folder, else
            // as a wildcard pattern.
            std::error_code ec;
            const fs::path p(arg);
            if (fs::is_regular_file(p, ec)) {
                options.Files.push_back(arg);
                // Only the first file sets Path, and only if no -path or folder set it before;
                // e.g. "src/a.cpp" sets Path to the list form of "src/".
                if (fields.Path.empty()) fields.Path = WriteList({FolderPart(arg)});
            } else if (fs::is_directory(p, ec)) {
                AppendListItem(fields.Path, arg);
                options.ShowDialog = true;
            } else {
                // A pattern that matches nothing, or a missing file name, adds nothing and reports
                // nothing.
                for (std::string& f : ExpandPattern(arg)) options.Files.push_back(std::move(f));
            }
        }
    }
}

}  // namespace lumvex
