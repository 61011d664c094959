// Saving a whole file: atomically through a temporary file beside the target, or straight into
// a device or pipe.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace lumvex {

// A file written under a temporary name in the target's folder and renamed over the target
// by Commit, so readers see the old file or the new one, never a half-written one. Without a
// successful Commit the temporary file is removed and the old file stays as it was; so it is
// when the process ends by SIGINT or SIGTERM while the file is open.
//
// The target is respected: a symbolic link is followed (the file it names is replaced, the link
// stays); a character device or a FIFO is written straight into (never replaced); a folder, a
// block device or a socket is refused. A replaced file keeps its mode, and its owner and group
// where the system lets us; a new file gets the mode the umask leaves of 0666. A file the user
// may not write is refused rather than replaced.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open output; nullptr when it could not be created (Error() says why).
    std::FILE* File() const { return FFile; }
    // Flushes, syncs and renames; false (old file kept, Error() set) when any step or an
    // earlier write failed.
    bool Commit();
    // The caller could not write everything: records why (the error of the failed write when
    // there was one), removes the temporary file and answers false. The old file stays.
    bool Abandon();
    // Why the save failed ("Permission denied", "No space left on device", ...); empty while
    // nothing failed.
    const std::string& Error() const { return FError; }
    // Something the user should know about a save that works: the target had further hard
    // links, which keep the old contents. Empty otherwise.
    const std::string& Notice() const { return FNotice; }

private:
    void Fail(int error);
    void Discard();

    std::string FTarget;  // the file that gets the contents (links resolved)
    std::string FTemp;    // the temporary file; empty when writing straight into the target
    std::string FError, FNotice;
    int FSlot = -1;       // entry in the list the signal handler cleans up
    std::unique_ptr<char[]> FBuffer;  // stdio buffer of FFile; outlives it
    std::FILE* FFile = nullptr;
};

// What saving path would separate: "'path' has N more hard link(s); they keep the old contents"
// when the file (links followed) has further hard links, else empty.
std::string HardLinkNotice(const std::string& path);

// Writes bytes to path through an AtomicFile. Returns false when anything fails; *error (when
// given) then says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace lumvex
