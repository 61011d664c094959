// Saving a whole file: a temporary file beside the target and a rename, or straight into a device.
#include "base/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvex {

namespace {

// ---- temporary files the SIGINT and SIGTERM handler removes
// Fixed slots, so the handler touches no heap and no lock: a slot is live while its state is
// kLive, and its path is written before that state is published.
constexpr int kSlotCount = 32;
constexpr std::size_t kSlotPath = 4096;
enum : int { kFree = 0, kClaimed = 1, kLive = 2 };
struct TCleanupSlot {
    std::atomic<int> state{kFree};
    char path[kSlotPath];
};
TCleanupSlot gSlots[kSlotCount];
struct sigaction gOldInt, gOldTerm;
std::once_flag gHandlersInstalled;

void RemoveTemporariesOnSignal(int sig, siginfo_t* info, void* context) {
    for (TCleanupSlot& slot : gSlots)
        if (slot.state.load() == kLive) ::unlink(slot.path);
    // Then whatever the signal meant before: the earlier handler, or the default (ending the
    // process; the signal stays blocked until this handler returns).
    const struct sigaction& old = sig == SIGINT ? gOldInt : gOldTerm;
    if (old.sa_flags & SA_SIGINFO) {
        old.sa_sigaction(sig, info, context);
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
        old.sa_handler(sig);
    } else {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
}

void InstallHandlers() {
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction& old = sig == SIGINT ? gOldInt : gOldTerm;
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;  // the signal ends nothing
        struct sigaction sa {};
        sa.sa_sigaction = &RemoveTemporariesOnSignal;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigfillset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// The slot now naming path; -1 when every slot is taken or the path is too long (the file
// then only misses the clean-up on a signal).
int RegisterTemporary(const std::string& path) {
    std::call_once(gHandlersInstalled, InstallHandlers);
    if (path.size() >= kSlotPath) return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = kFree;
        if (!gSlots[i].state.compare_exchange_strong(expected, kClaimed)) continue;
        std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
        gSlots[i].state.store(kLive);
        return i;
    }
    return -1;
}

void UnregisterTemporary(int& slot) {
    if (slot >= 0) gSlots[slot].state.store(kFree);
    slot = -1;
}

// ---- the target

// path with symbolic links in its last component followed (relative targets resolve against
// the link's folder); errno-style error in err (ELOOP for a cycle).
std::string FollowLinks(std::string path, int& err) {
    constexpr int kMaxLinks = 40;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            err = errno;
            return path;
        }
        target.resize(static_cast<std::size_t>(n));
        const std::size_t slash = path.find_last_of('/');
        path = target.starts_with('/') || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    err = ELOOP;
    return path;
}

// A new file beside target, created exclusively with mode (the umask applies); -1 (errno set)
// when that fails.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                                  (static_cast<unsigned long long>(::getpid()) << 20) ^ (counter++ * 0x9E3779B9ull);
        std::string suffix(6, 'x');
        for (char& c : suffix) {
            c = kDigits[seed % 36];
            seed /= 36;
        }
        name = target + "." + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the temporary file the owner, group and mode of the file it replaces, as far as the
// system lets us; set-id bits go when the owner or group could not be kept.
void TakeOverOwnerAndMode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            mode &= ~S_ISUID;
            if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~S_ISGID;
        }
    }
    ::fchmod(fd, mode);
}

std::string LinkNotice(const std::string& target, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || st.st_nlink <= 1) return {};
    return "'" + target + "' has " + std::to_string(st.st_nlink - 1) + " more hard link(s); they keep the old contents";
}

}  // namespace

std::string HardLinkNotice(const std::string& path) {
    int err = 0;
    const std::string target = FollowLinks(path, err);
    struct stat st {};
    if (err || ::stat(target.c_str(), &st) != 0) return {};
    return LinkNotice(target, st);
}

AtomicFile::AtomicFile(std::string path) {
    int err = 0;
    FTarget = FollowLinks(std::move(path), err);
    if (err) {
        Fail(err);
        return;
    }
    struct stat st {};
    const bool exists = ::stat(FTarget.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        Fail(errno);
        return;
    }
    int fd = -1;
    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // A device or a pipe takes the bytes as they come; replacing it would break it.
        fd = ::open(FTarget.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            Fail(errno);
            return;
        }
    } else {
        if (exists && S_ISDIR(st.st_mode)) {
            Fail(EISDIR);
            return;
        }
        if (exists && !S_ISREG(st.st_mode)) {
            FError = "not a regular file";
            return;
        }
        // A file the user may not write is not replaced behind its back.
        if (exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) {
            Fail(errno);
            return;
        }
        fd = CreateTemporary(FTarget, exists ? 0600 : 0666, FTemp);
        if (fd < 0) {
            Fail(errno);
            FTemp.clear();
            return;
        }
        FSlot = RegisterTemporary(FTemp);
        if (exists) {
            TakeOverOwnerAndMode(fd, st);
            FNotice = LinkNotice(FTarget, st);
        }
    }
    FFile = ::fdopen(fd, "wb");
    if (!FFile) {
        Fail(errno);
        ::close(fd);
        Discard();
        return;
    }
    // Whole documents go through here: large writes keep the number of system calls small
    // (stdio takes the size only with a buffer of our own).
    constexpr std::size_t kBufferSize = 1 << 18;
    FBuffer = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(FFile, FBuffer.get(), _IOFBF, kBufferSize);
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Fail(int error) {
    if (FError.empty()) FError = std::strerror(error != 0 ? error : EIO);
}

void AtomicFile::Discard() {
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    FTemp.clear();
    UnregisterTemporary(FSlot);
}

bool AtomicFile::Commit() {
    if (!FFile) return false;
    const int fd = ::fileno(FFile);
    errno = 0;
    bool ok = std::fflush(FFile) == 0 && !std::ferror(FFile);
    if (!ok) Fail(errno);
    // A device or pipe has nothing to sync; a file must be on disk before it replaces the old one.
    if (ok && !FTemp.empty() && ::fsync(fd) != 0) {
        Fail(errno);
        ok = false;
    }
    errno = 0;
    if (std::fclose(FFile) != 0 && ok) {
        Fail(errno);
        ok = false;
    }
    FFile = nullptr;
    if (ok && !FTemp.empty()) {
        if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
            Fail(errno);
            ok = false;
        } else {
            FTemp.clear();  // it is the target now
        }
    }
    Discard();
    return ok;
}

bool AtomicFile::Abandon() {
    // Nothing has touched errno since the failed write when stdio saw one.
    if (FFile && std::ferror(FFile)) Fail(errno);
    if (FError.empty()) FError = "the contents could not be produced";
    Discard();
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    AtomicFile file(path);
    bool ok = file.File() != nullptr;
    if (ok && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size())
        ok = file.Abandon();
    ok = ok && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

}  // namespace lumvex
