// Saving a whole file atomically: a temporary file beside the target, then a rename.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace lumvex {

// A file written under a temporary name in the target's folder and renamed over the target
// by Commit, so readers see the old file or the new one, never a half-written one. Without a
// successful Commit the temporary file is removed and the old file stays as it was.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open temporary file; nullptr when it could not be created.
    std::FILE* File() const { return FFile; }
    // Flushes, syncs and renames; false (old file kept) when any step or an earlier write failed.
    bool Commit();

private:
    void Discard();
    std::string FPath, FTemp;
    std::unique_ptr<char[]> FBuffer;  // stdio buffer of FFile; outlives it
    std::FILE* FFile = nullptr;
};

// Writes bytes to path through an AtomicFile. Returns false when anything fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace lumvex
