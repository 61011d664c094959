// Saving a whole file atomically.
#include "base/atomic_file.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace lumvex {

AtomicFile::AtomicFile(std::string path) : FPath(std::move(path)) {
    std::string tmpl = FPath + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return;
    FFile = ::fdopen(fd, "wb");
    if (!FFile) {
        ::close(fd);
        std::remove(tmpl.c_str());
        return;
    }
    // Whole documents go through here: large writes keep the number of system calls small
    // (stdio takes the size only with a buffer of our own).
    constexpr std::size_t kBufferSize = 1 << 18;
    FBuffer = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(FFile, FBuffer.get(), _IOFBF, kBufferSize);
    FTemp = std::move(tmpl);
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
    if (!FFile) return;
    std::fclose(FFile);
    FFile = nullptr;
    std::remove(FTemp.c_str());
}

bool AtomicFile::Commit() {
    if (!FFile) return false;
    const int fd = ::fileno(FFile);
    bool ok = std::fflush(FFile) == 0 && !std::ferror(FFile);
    // Readable like any other document, not 0600 as mkstemp creates it.
    ok = ok && ::fchmod(fd, 0644) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (std::fclose(FFile) == 0) && ok;
    FFile = nullptr;
    if (ok && std::rename(FTemp.c_str(), FPath.c_str()) != 0) ok = false;
    if (!ok) std::remove(FTemp.c_str());
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    if (!file.File()) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size()) return false;
    return file.Commit();
}

}  // namespace lumvex
