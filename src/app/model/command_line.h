// The program's command line: search options, files, folders and wildcard patterns.
#pragma once

#include "app/model/search_fields.h"

#include <string>
#include <vector>

namespace lumvex {

// What the command line changes besides the search dialog's fields. Starts with the
// values the main window has before the command line is read.
struct TStartOptions {
    bool ShowDialog = false;     // fShowDialog: run "File Search" when the window is shown
    bool NoFoundList = false;    // never show the found-line list
    bool OpenReadOnly = true;    // "Open Files as Readonly"
    bool FlatList = false;       // "Flat List" checked
    bool AutoStart = false;      // the dialog starts the search the next time it is shown
    std::vector<std::string> Files;  // paths to add to the found-file list, in order
};

// Applies the arguments (without the program name) in order. Options are matched after
// lower-casing ASCII letters; values are taken as written, and an option that takes a
// value but is last gets an empty one. Other arguments are an existing regular file,
// an existing folder, or else a wildcard pattern over the entries of its folder.
void ApplyCommandLine(const std::vector<std::string>& args, TSearchFields& fields,
                      TStartOptions& options);

}  // namespace lumvex
