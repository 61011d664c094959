// Byte streams over memory and stdio files.
#include "io/io_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace lumvex {

// Clamping FPos to the size keeps the subtraction from wrapping, so a position past the end reads
// 0 bytes. For example, 10 bytes at position 7 with n=5 give k=3.
std::size_t TQzMemoryStream::Read(char* buf, std::size_t n) {
    const std::size_t k = std::min(n, FData.size() - std::min(FPos, FData.size()));
    if (k) std::memcpy(buf, FData.data() + FPos, k);
    FPos += k;
    return k;
}

std::size_t TQzMemoryStream::Write(const char* buf, std::size_t n) {
    // At the end the bytes are appended. Otherwise they overwrite from FPos, and the string grows
    // only by what runs past the end. For example, 10 bytes at position 8 with n=4 are resized to
    // 12.
    if (FPos == FData.size()) {
        FData.append(buf, n);
    } else {
        if (FPos + n > FData.size()) FData.resize(FPos + n);
        std::memcpy(FData.data() + FPos, buf, n);
    }
    FPos += n;
    return n;
}

bool TQzMemoryStream::Seek(std::int64_t pos) {
    // A position equal to the size (the end) is allowed. Anything beyond it fails and leaves FPos
    // unchanged.
    if (pos < 0 || static_cast<std::uint64_t>(pos) > FData.size()) return false;
    FPos = static_cast<std::size_t>(pos);
    return true;
}

std::size_t TQzViewStream::Read(char* buf, std::size_t n) {
    // Seek keeps FPos within the view, so this subtraction cannot wrap.
    const std::size_t k = std::min(n, FBytes.size() - FPos);
    if (k) std::memcpy(buf, FBytes.data() + FPos, k);
    FPos += k;
    return k;
}

bool TQzViewStream::Seek(std::int64_t pos) {
    if (pos < 0 || static_cast<std::uint64_t>(pos) > FBytes.size()) return false;
    FPos = static_cast<std::size_t>(pos);
    return true;
}

namespace {
bool IsRegularFile(std::FILE* f) {
    struct stat st {};
    // Only a regular file counts as seekable. A pipe, a terminal or a failed open (null) does not,
    // and then Seek skips forward and Peek buffers into FAhead.
    return f && ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

TQzFileStream::TQzFileStream(const std::string& path, TMode mode)
    : FFile(std::fopen(path.c_str(), mode == fmRead ? "rb" : "wb")), FOwned(true) {
    FSeekable = IsRegularFile(FFile);
}

TQzFileStream::TQzFileStream(std::FILE* f) : FFile(f), FOwned(false) {
    FSeekable = IsRegularFile(FFile);
    if (FSeekable) {
        // A wrapped file may already be past its start, so FPos starts from the file's current
        // offset and Position agrees with the file.
        const long p = std::ftell(f);
        FPos = p < 0 ? 0 : p;
    }
}

TQzFileStream::~TQzFileStream() {
    if (FFile && FOwned) std::fclose(FFile);
}

std::size_t TQzFileStream::Read(char* buf, std::size_t n) {
    if (!FFile) return 0;
    std::size_t got = 0;
    // Bytes peeked from a pipe come first, because fread has already taken them out of the file.
    if (!FAhead.empty()) {
        got = std::min(n, FAhead.size());
        std::memcpy(buf, FAhead.data(), got);
        FAhead.erase(0, got);
    }
    // fread may return short on a pipe, so reading goes on until n bytes arrive or fread yields
    // nothing at the end or on an error.
    while (got < n) {
        const std::size_t k = std::fread(buf + got, 1, n - got, FFile);
        if (k == 0) {
            NoteReadError();
            break;
        }
        got += k;
    }
    // FPos counts every byte handed to the caller, including those taken from the look-ahead.
    FPos += static_cast<std::int64_t>(got);
    return got;
}

std::size_t TQzFileStream::Write(const char* buf, std::size_t n) {
    if (!FFile) return 0;
    const std::size_t k = std::fwrite(buf, 1, n, FFile);
    FPos += static_cast<std::int64_t>(k);
    return k;
}

bool TQzFileStream::Seek(std::int64_t pos) {
    if (!FFile || pos < 0) return false;
    if (FSeekable) {
        if (std::fseek(FFile, static_cast<long>(pos), SEEK_SET) != 0) return false;
        FAhead.clear();
        FPos = pos;
        return true;
    }
    // A pipe only goes forward: skip bytes.
    if (pos < FPos) return false;
    char tmp[4096];
    while (FPos < pos) {
        // Each pass reads at most 4096 bytes through Read, which drains the look-ahead first and
        // advances FPos. For example, skipping 10000 bytes reads 4096, 4096 and then 1808.
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(pos - FPos, sizeof tmp));
        if (Read(tmp, want) == 0) return false;
    }
    return true;
}

std::int64_t TQzFileStream::Size() const {
    if (!FSeekable) return -1;
    struct stat st {};
    if (::fstat(::fileno(FFile), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::string TQzFileStream::Peek(std::size_t n) {
    if (!FFile) return {};
    if (FSeekable) {
        std::string s(n, '\0');
        // The seekable Peek reads and then seeks back to this offset, so the file position and
        // FPos are both left as they were.
        const std::int64_t at = FPos;
        const std::size_t k = std::fread(s.data(), 1, n, FFile);
        if (k < n) NoteReadError();
        std::fseek(FFile, static_cast<long>(at), SEEK_SET);
        s.resize(k);
        return s;
    }
    // On a pipe, bytes are read into FAhead until it holds n. A later Peek reuses them and Read
    // drains them.
    while (FAhead.size() < n) {
        char tmp[4096];
        const std::size_t k = std::fread(tmp, 1, std::min(sizeof tmp, n - FAhead.size()), FFile);
        if (k == 0) {
            NoteReadError();
            break;
        }
        FAhead.append(tmp, k);
    }
    return FAhead.substr(0, n);
}

void TQzFileStream::NoteReadError() {
    // Only the first error is kept. A short read at end of file without ferror records nothing,
    // and an errno of 0 is recorded as EIO.
    if (FReadError == 0 && std::ferror(FFile)) FReadError = errno != 0 ? errno : EIO;
}

// True only when the file is open, the flush worked and no error flag was set by any earlier
// operation.
bool TQzFileStream::Flush() { return FFile && std::fflush(FFile) == 0 && !std::ferror(FFile); }

}  // namespace lumvex
