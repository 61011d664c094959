// TQzOCustomImage::SaveToFile: the image's bytes as a file, with the cache of the last call.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "objects/qz_image.h"

namespace lumvex {

namespace {

std::mutex& SaveLock() {
    static std::mutex m;
    return m;
}

// The last path element without its extension; "." and ".." and separators cannot survive.
std::string BaseName(const std::string& name) {
    // Example: "dir\\photo.final.png" loses "dir\\" and then ".png", leaving "photo.final"; a name
    // such as ".png" becomes empty and so "image".
    std::string n = name;
    const std::size_t slash = n.find_last_of("/\\");
    if (slash != std::string::npos) n.erase(0, slash + 1);
    const std::size_t dot = n.rfind('.');
    if (dot != std::string::npos) n.resize(dot);
    if (n.empty()) n = "image";
    return n;
}

// Errors such as a missing permission count as not existing rather than throwing.
bool Exists(const std::string& f) {
    std::error_code ec;
    return std::filesystem::exists(f, ec);
}

// A key for the data, so a changed image is never answered from the cache.
std::string DataKey(const std::string& ext, std::string_view data) {
    // A 64-bit multiply-xor hash over every byte, wrapping on overflow; the extension and byte
    // count are joined in as well, so data of another length or format gets a different key even
    // when the hash agrees.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : data) h = (h ^ c) * 1099511628211ull;
    return ext + ":" + std::to_string(data.size()) + ":" + std::to_string(h);
}

}  // namespace

std::string TQzOCustomImage::SaveToFile(const std::string& path, const std::string& name, const std::string& renameFormat,
                                        std::string* destStream) {
    // Any exception, from allocation or the filesystem, becomes the empty answer.
    try {
        std::string ext = CurrentExt();
        if (ext == "???" || FCompressedStream.empty()) return {};
        const std::string key = DataKey(ext, FCompressedStream);
        {
            std::lock_guard<std::mutex> lock(SaveLock());
            // The cache answers only a file save with the same folder, name and data whose file is
            // still on disk; a stream request always goes on.
            if (!destStream && path == FLastSavePath && name == FLastSaveName && key == FLastSaveDataKey &&
                !FLastSaveFileName.empty() && Exists(FLastSaveFileName))
                return FLastSaveFileName;
        }
        std::string folder = path;
        // A separator is added only when missing, so "out" and "out/" give the same file; an empty
        // path leaves the name relative to the working folder.
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        const std::string base = BaseName(name);
        std::string file = folder + base + "." + ext;
        if (!renameFormat.empty() && !destStream) {
            std::string last;
            // Bounded: the numbers stop when the formatted text stops changing or after 10000 tries.
            for (int n = 1; n <= 10000 && Exists(file); ++n) {
                char buf[64];
                // Example with "_%d": while "pic.png" exists the candidates are "pic_1.png",
                // "pic_2.png" and so on; a format without a number repeats its text and ends the
                // loop on the second try.
                const int len = std::snprintf(buf, sizeof buf, renameFormat.c_str(), n);
                if (len < 0) break;
                // snprintf answers the full length even when it truncates, so the copy is cut to
                // what the buffer holds.
                const std::string suffix(buf, static_cast<std::size_t>(std::min<int>(len, sizeof buf - 1)));
                if (suffix == last || suffix.find_first_of("/\\") != std::string::npos) break;
                last = suffix;
                file = folder + base + suffix + "." + ext;
            }
        }
        // The bytes are appended to what the stream already holds; the name answered here is not
        // checked against the disk.
        if (destStream) {
            *destStream += FCompressedStream;
            return file;
        }
        std::lock_guard<std::mutex> lock(SaveLock());
        if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            if (ec) return {};
        }
        // The cache fields change only after a successful write, so a failed save is never
        // answered from the cache later.
        if (!WriteFileAtomically(file, FCompressedStream)) return {};
        FLastSavePath = path;
        FLastSaveName = name;
        FLastSaveDataKey = key;
        FLastSaveFileName = file;
        return file;
    } catch (...) {
        return {};
    }
}

std::string TQzOCustomImage::SaveToFile(const std::string& fileName) {
    // Only '/' splits the folder; the folder part keeps its trailing slash, and no renaming is
    // asked for.
    const std::size_t slash = fileName.find_last_of('/');
    if (slash == std::string::npos) return SaveToFile("", fileName, "");
    return SaveToFile(fileName.substr(0, slash + 1), fileName.substr(slash + 1), "");
}

}  // namespace lumvex
