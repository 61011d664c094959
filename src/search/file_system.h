// The file-system seam of the search: listing folders, sizes and reading files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumvex {

// What a folder entry is, as far as the search cares.
enum class EntryKind {
    File,    // a regular file, or a symbolic link to one
    Folder,  // a real folder (symbolic links to folders are not followed)
    Other,   // FIFOs, sockets, devices, broken links, links to folders: never opened
};

struct FolderEntry {
    std::string name;
    EntryKind kind;
};

// An open file read from start to end.
class IReadFile {
public:
    virtual ~IReadFile() = default;
    // Reads up to size bytes into buffer; returns the count, 0 at the end, -1 on an error.
    virtual std::int64_t Read(char* buffer, std::size_t size) = 0;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // Lists the entries of folder (path with a trailing "/"), without "." and "..",
    // in any order. Returns false when the folder cannot be listed.
    virtual bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) = 0;
    // True when path names a folder (following symbolic links).
    virtual bool IsFolder(const std::string& path) = 0;
    // Size in bytes of the file at path, or nothing when it cannot be queried.
    virtual std::optional<std::uint64_t> FileSize(const std::string& path) = 0;
    // Opens the file for reading, or returns null when it cannot be opened.
    virtual std::unique_ptr<IReadFile> Open(const std::string& path) = 0;
};

// The machine's own file system, through POSIX calls; one instance per thread.
IFileSystem& RealFileSystem();

// Sorts entries as the walk visits them: names compared byte by byte after folding
// ASCII A-Z to lower case, ties broken by the raw bytes.
void SortFolderEntries(std::vector<FolderEntry>& entries);

}  // namespace lumvex
