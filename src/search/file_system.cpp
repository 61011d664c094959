// The file-system seam of the search over POSIX.
#include "search/file_system.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvex {

namespace {

class PosixReadFile final : public IReadFile {
public:
    explicit PosixReadFile(int fd) : fd_(fd) {}
    ~PosixReadFile() override { ::close(fd_); }
    std::int64_t Read(char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

private:
    int fd_;
};

class PosixFileSystem final : public IFileSystem {
public:
    ~PosixFileSystem() override { CloseFolder(); }

    bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) override {
        CloseFolder();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return false;
        const int dfd = ::dirfd(dir);
        while (const dirent* e = ::readdir(dir)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
            EntryKind kind = EntryKind::Other;
            switch (e->d_type) {
                case DT_REG: kind = EntryKind::File; break;
                case DT_DIR: kind = EntryKind::Folder; break;
                case DT_LNK: kind = KindOfLink(dfd, n); break;
                case DT_UNKNOWN: kind = KindByStat(dfd, n); break;
                default: break;
            }
            entries.push_back({n, kind});
        }
        // Keep a handle on the folder: its files are sized and opened next, and a
        // lookup relative to it saves resolving the whole path each time.
        folderFd_ = ::dup(dfd);
        if (folderFd_ >= 0) folder_ = folder;
        ::closedir(dir);
        return true;
    }

    bool IsFolder(const std::string& path) override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    std::optional<std::uint64_t> FileSize(const std::string& path) override {
        struct stat st;
        const auto [dfd, name] = Relative(path);
        if (::fstatat(dfd, name, &st, 0) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    std::unique_ptr<IReadFile> Open(const std::string& path) override {
        // O_NONBLOCK: a file swapped for a FIFO after listing must not hang the walk.
        const auto [dfd, name] = Relative(path);
        const int fd = ::openat(dfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return nullptr;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixReadFile>(fd);
    }

private:
    void CloseFolder() {
        if (folderFd_ >= 0) ::close(folderFd_);
        folderFd_ = -1;
        folder_.clear();
    }

    // The folder handle and name to reach path with: relative to the last listed
    // folder when path is a direct entry of it, else the path itself.
    std::pair<int, const char*> Relative(const std::string& path) const {
        if (folderFd_ >= 0 && path.size() > folder_.size() && path.compare(0, folder_.size(), folder_) == 0 &&
            path.find('/', folder_.size()) == std::string::npos) {
            return {folderFd_, path.c_str() + folder_.size()};
        }
        return {AT_FDCWD, path.c_str()};
    }

    int folderFd_ = -1;   // handle of the last listed folder, or -1
    std::string folder_;  // its path, with the trailing "/"

    // A link counts as a file only when it leads to a regular file.
    static EntryKind KindOfLink(int dfd, const char* name) {
        struct stat st;
        if (::fstatat(dfd, name, &st, 0) != 0) return EntryKind::Other;
        return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    static EntryKind KindByStat(int dfd, const char* name) {
        struct stat st;
        if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Other;
        if (S_ISREG(st.st_mode)) return EntryKind::File;
        if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
        if (S_ISLNK(st.st_mode)) return KindOfLink(dfd, name);
        return EntryKind::Other;
    }
};

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

IFileSystem& RealFileSystem() {
    thread_local PosixFileSystem fs;  // it remembers the last listed folder: one per thread
    return fs;
}

void SortFolderEntries(std::vector<FolderEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const std::size_t n = std::min(a.name.size(), b.name.size());
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char x = FoldAscii(static_cast<unsigned char>(a.name[i]));
            const unsigned char y = FoldAscii(static_cast<unsigned char>(b.name[i]));
            if (x != y) return x < y;
        }
        if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        return a.name < b.name;  // std::string compares as unsigned bytes
    });
}

}  // namespace lumvex
