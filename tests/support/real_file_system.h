// The machine's file system behind a class that search tests derive from to fail, count or hold
// some of its calls.
#pragma once

#include "search/file_system.h"

namespace lumvex::test {

class RealFileSystemWrapper : public IFileSystem {
public:
    bool ListFolder(const std::string& f, std::vector<FolderEntry>& e) override { return RealFileSystem().ListFolder(f, e); }
    bool IsFolder(const std::string& p) override { return RealFileSystem().IsFolder(p); }
    std::optional<std::uint64_t> FileSize(const std::string& p) override { return RealFileSystem().FileSize(p); }
    std::unique_ptr<IReadFile> Open(const std::string& path) override { return RealFileSystem().Open(path); }
};

}  // namespace lumvex::test
