// ZipPackage: reading and writing ZIP packages (DOCX) in memory over libzip, with extraction caps.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"

struct zip;
struct zip_source;

namespace lumvex {

// Joins an OPC relationship target to the folder of its source part ("word/" + "media/a.png"):
// an absolute target ("/x") starts at the package root, "." segments go, ".." segments climb
// (never above the root). The answer has no leading "/". Part names are never file paths.
std::string QzResolvePartName(std::string_view sourceFolder, std::string_view target);

class ZipPackage {
public:
    struct TLimits {
        std::uint64_t MaxPartBytes = limits::kMaxInflatedBytes;   // one extracted part
        std::uint64_t MaxTotalBytes = limits::kMaxInflatedBytes;  // all parts of one package
        std::uint64_t MaxRatio = limits::kMaxInflateRatio;        // extracted / compressed size
    };

    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // --- reading
    // Opens the archive in bytes (copied). False with a message in Error() when it is no ZIP
    // archive or is damaged.
    bool OpenRead(std::string_view bytes);
    void SetLimits(const TLimits& l) { FLimits = l; }
    int FileCount() const;
    std::string Filename(int index) const;
    // Whether a part of that name exists (exact, case-sensitive; a leading "/" is retried without).
    bool Exists(std::string_view name) const;
    // Appends the part's bytes to out. False when the part is absent (Error() empty) or cannot be
    // extracted: over a cap, a CRC mismatch, damaged data (Error() says which).
    bool ExtractToString(std::string_view name, std::string& out);
    // The part as text: an absent or failed part gives the empty text.
    std::string ExtractToString(std::string_view name);

    // --- writing
    // Starts an empty package in memory.
    bool OpenWrite();
    // Adds a part compressed with deflate and a fixed time stamp, so the same parts give the same
    // bytes. False (with Error()) for a part name already added.
    bool AddFromString(std::string_view name, std::string bytes);
    // Finishes the package into out. False when libzip could not write it.
    bool CloseWrite(std::string& out);

    void Close();
    const std::string& Error() const { return FError; }

private:
    std::int64_t Locate(std::string_view name) const;

    TLimits FLimits;
    zip* FZipFile = nullptr;
    zip_source* FSource = nullptr;     // the in-memory archive (write mode keeps a reference)
    std::string FData;                 // the archive read
    std::uint64_t FZIPStreamSize = 0;
    std::uint64_t FExtracted = 0;      // bytes extracted from this package so far
    std::deque<std::string> FPending;  // part bytes libzip reads when the archive is closed
    std::vector<std::string> FAdded;   // part names added
    std::string FError;
    bool FWriting = false;
};

}  // namespace lumvex
