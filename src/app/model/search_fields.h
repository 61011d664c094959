// The values of the search dialog's fields, and the field edits made by drag and drop and "...".
#pragma once

#include "search/file_search.h"

#include <functional>
#include <string>
#include <vector>

namespace lumvex {

// What the search dialog's controls hold; the dialog copies them in and out.
struct TSearchFields {
    std::string Path;                 // edPath: folder list in the list syntax
    std::string Mask = "*.*";         // edMask
    std::string ExclMask;             // edExclMask
    std::string MaxFileSize = "2000";  // edMaxFileSize, kilobytes as text
    std::string Text1;                // edText1
    std::string Text2;                // edText2
    bool Recursive = false;           // chRecursive
    bool CaseSensitive = false;       // chCaseSensitive
    bool SkipHistory = true;          // chSkipHistory
    bool SearchDocuments = false;     // chSearchDocuments: documents in their text
    bool SkipBinary = false;          // chSkipBinary

    TQzSearchParams ToParams() const;
};

class IniFile;
// The dialog's options kept in the settings file ("SearchInsideDocuments", "SkipBinaryFiles" in
// the section "Global"); a missing key leaves the field as it is.
void ReadSearchOptions(const IniFile& ini, TSearchFields& fields);
void WriteSearchOptions(IniFile& ini, const TSearchFields& fields);

// The Ctrl state of a drop on a mask field.
enum class TDropMode { dmNames, dmExtensions };

// Dropping files on a mask field: the field's items (none when it holds exactly "*.*")
// plus each dropped file's name, or with dmExtensions "*" + its extension, leaving out
// items already present (ASCII case folded). Returns the new field text.
std::string DropOnMaskField(const std::string& field, const std::vector<std::string>& paths,
                            TDropMode mode);

// Dropping files or folders on the folder field: folders as they are, files by their
// folder (with "/"), leaving out items already present. isFolder tells which is which.
std::string DropOnPathField(const std::string& field, const std::vector<std::string>& paths,
                            const std::function<bool(const std::string&)>& isFolder);

// The "..." button: the folder of the first file, and "*.ext;" for each distinct
// extension in order (the text keeps its trailing ";"). Nothing changes for no files.
void ApplySelectedFiles(TSearchFields& fields, const std::vector<std::string>& files);

}  // namespace lumvex
