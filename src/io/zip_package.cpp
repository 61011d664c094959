// ZipPackage over libzip: archives opened from and written to memory.
#include "io/zip_package.h"

#include <zip.h>

#include <algorithm>

namespace lumvex {

namespace {

// Turns a libzip error into text, with a fixed message when libzip gives none.
std::string LibzipMessage(zip_error_t* e) {
    const char* s = zip_error_strerror(e);
    return s ? std::string(s) : std::string("unknown ZIP error");
}

// 1980-01-01 00:00: the earliest time the format holds, the same for every part.
constexpr zip_uint16_t kFixedDosTime = 0;
// The DOS date keeps the year since 1980 from bit 9 up, the month in bits 5 to 8 and the day in
// bits 0 to 4, so 0, 1 and 1 give 33. Every added part gets this stamp, so the same input writes
// the same bytes.
constexpr zip_uint16_t kFixedDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

// Joins a relationship target to the folder of its source part. For example, "word" with
// "../media/a.png" gives "media/a.png". A target that starts with "/" ignores the folder. ".." at
// the top is dropped, and the result has no leading slash.
std::string QzResolvePartName(std::string_view sourceFolder, std::string_view target) {
    std::vector<std::string> segments;
    auto add = [&](std::string_view path) {
        std::size_t i = 0;
        // Using "<=" lets the last segment, which has no slash after it, be read. An empty path
        // gives one empty segment, which is skipped.
        while (i <= path.size()) {
            std::size_t slash = path.find('/', i);
            if (slash == std::string_view::npos) slash = path.size();
            const std::string_view seg = path.substr(i, slash - i);
            if (seg == "..") {
                if (!segments.empty()) segments.pop_back();
            } else if (!seg.empty() && seg != ".") {
                segments.emplace_back(seg);
            }
            i = slash + 1;
        }
    };
    if (target.empty() || target.front() != '/') add(sourceFolder);
    add(target);
    std::string out;
    for (const std::string& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

ZipPackage::ZipPackage() = default;
ZipPackage::~ZipPackage() { Close(); }

void ZipPackage::Close() {
    if (FZipFile) {
        zip_discard(FZipFile);  // also frees a source the archive was opened on
        FZipFile = nullptr;
    }
    // Only a written archive keeps its own reference to the source. A read archive's source goes
    // with zip_discard.
    if (FSource && FWriting) zip_source_free(FSource);  // the reference kept for reading the result
    FSource = nullptr;
    FPending.clear();
    FAdded.clear();
    FData.clear();
    FWriting = false;
    FExtracted = 0;
}

bool ZipPackage::OpenRead(std::string_view bytes) {
    Close();
    FError.clear();
    if (bytes.empty()) {
        // Rejecting empty input here keeps an empty buffer from opening as a valid archive with no
        // parts.
        FError = "not a ZIP package: no data";  // libzip would take it for an empty archive
        return false;
    }
    // The archive reads straight from FData (freep 0), so FData must outlive FZipFile. Close
    // clears FData only after zip_discard.
    FData.assign(bytes);
    FZIPStreamSize = FData.size();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(FData.data(), FData.size(), 0, &err);
    if (!src) {
        FError = LibzipMessage(&err);
        zip_error_fini(&err);
        return false;
    }
    FZipFile = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!FZipFile) {
        // A damaged central directory that the consistency check refuses may still list parts.
        zip_error_fini(&err);
        zip_error_init(&err);
        // The extra reference keeps the source alive through the second open. Each zip_source_free
        // below drops one reference: two when both opens fail, one when the retry succeeds.
        zip_source_keep(src);
        FZipFile = zip_open_from_source(src, ZIP_RDONLY, &err);
        if (!FZipFile) {
            FError = "not a ZIP package: " + LibzipMessage(&err);
            zip_source_free(src);
            zip_source_free(src);
            zip_error_fini(&err);
            FData.clear();
            return false;
        }
        zip_source_free(src);
    }
    zip_error_fini(&err);
    return true;
}

int ZipPackage::FileCount() const {
    if (!FZipFile) return 0;
    const zip_int64_t n = zip_get_num_entries(FZipFile, 0);
    // A negative count reads as 0. Very large counts are capped at 2^30 so the value fits in int.
    return n < 0 ? 0 : static_cast<int>(std::min<zip_int64_t>(n, 1 << 30));
}

std::string ZipPackage::Filename(int index) const {
    if (!FZipFile || index < 0) return {};
    const char* name = zip_get_name(FZipFile, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    return name ? std::string(name) : std::string();
}

std::int64_t ZipPackage::Locate(std::string_view name) const {
    // Lookups are refused while writing, so names added since OpenWrite are never found.
    if (!FZipFile || FWriting) return -1;
    const std::string n(name);
    zip_int64_t i = zip_name_locate(FZipFile, n.c_str(), ZIP_FL_ENC_RAW);
    // Part names taken from content types or relationships may start with "/", while the archive
    // stores them without it. A name that is not found is tried once more without that slash.
    if (i < 0 && !n.empty() && n.front() == '/') i = zip_name_locate(FZipFile, n.c_str() + 1, ZIP_FL_ENC_RAW);
    return i;
}

bool ZipPackage::Exists(std::string_view name) const { return Locate(name) >= 0; }

bool ZipPackage::ExtractToString(std::string_view name, std::string& out) {
    FError.clear();
    const std::int64_t index = Locate(name);
    if (index < 0) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZipFile, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        FError = "cannot read the entry of part " + std::string(name);
        return false;
    }
    const std::string partName(name);
    // Checks one part against three caps: its own size, the running total of every part extracted
    // so far, and its compression ratio.
    auto over = [&](std::uint64_t size) {
        if (size > FLimits.MaxPartBytes) {
            FError = "part " + partName + " is larger than allowed";
            return true;
        }
        if (FExtracted + size > FLimits.MaxTotalBytes) {
            FError = "the package holds more data than allowed";
            return true;
        }
        // Small parts compress well beyond any ratio (a run of zeros); only large ones are tested.
        const std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // The ratio test covers only parts above 1 MiB, and a compressed size of 0 counts as 1.
        // For example, 2 MiB unpacked from 1 KiB gives 2048, which is then compared with MaxRatio.
        if (size > (1u << 20) && size / std::max<std::uint64_t>(compressed, 1) > FLimits.MaxRatio) {
            FError = "part " + partName + " is compressed more than allowed";
            return true;
        }
        return false;
    };
    // The declared size is tested before any data is read, but only when the archive reports one.
    if ((st.valid & ZIP_STAT_SIZE) && over(st.size)) return false;
    zip_file_t* f = zip_fopen_index(FZipFile, static_cast<zip_uint64_t>(index), 0);
    if (!f) {
        FError = "cannot open part " + partName + ": " + zip_strerror(FZipFile);
        return false;
    }
    // The sizes in the archive may lie: the caps are checked on what is really extracted.
    std::string data;
    // The reserve follows the declared size, capped at 64 MiB, so a false header cannot force a
    // huge allocation.
    data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>((st.valid & ZIP_STAT_SIZE) ? st.size : 0, 1u << 26)));
    char buf[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buf, sizeof buf);
        if (got < 0) {
            zip_error_t* e = zip_file_get_error(f);
            FError = "part " + partName + " is damaged: " + LibzipMessage(e);
            ok = false;
            break;
        }
        if (got == 0) break;
        data.append(buf, static_cast<std::size_t>(got));
        // The caps are checked again after each 64 KiB chunk, so reading stops soon after a limit
        // is passed.
        if (over(data.size())) {
            ok = false;
            break;
        }
    }
    zip_fclose(f);
    if (!ok) return false;
    // The total grows only for parts that were read to the end. A part that failed adds nothing to
    // FExtracted or to out.
    FExtracted += data.size();
    // The data is appended to out, so a caller's existing text is kept.
    out += data;
    return true;
}

std::string ZipPackage::ExtractToString(std::string_view name) {
    std::string out;
    // Starts from an empty string and clears it on failure, so the result is either the whole part
    // or empty.
    if (!ExtractToString(name, out)) out.clear();
    return out;
}

bool ZipPackage::OpenWrite() {
    Close();
    FError.clear();
    zip_error_t err;
    zip_error_init(&err);
    // An empty growable buffer receives the archive that zip_close writes. The extra reference
    // lets CloseWrite read it back afterwards.
    FSource = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (FSource) {
        zip_source_keep(FSource);  // survives zip_close, which writes into it
        FZipFile = zip_open_from_source(FSource, ZIP_TRUNCATE, &err);
    }
    if (!FZipFile) {
        FError = LibzipMessage(&err);
        if (FSource) {
            zip_source_free(FSource);
            // Two frees drop the creation reference and the one added by zip_source_keep.
            zip_source_free(FSource);
        }
        FSource = nullptr;
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    FWriting = true;
    return true;
}

bool ZipPackage::AddFromString(std::string_view name, std::string bytes) {
    if (!FWriting || !FZipFile) {
        FError = "the package is not open for writing";
        return false;
    }
    // Names are compared exactly, so parts differing only in case or by a leading "/" are both
    // accepted.
    if (std::find(FAdded.begin(), FAdded.end(), name) != FAdded.end()) {
        FError = "duplicate part " + std::string(name);
        return false;
    }
    // The buffer source does not copy the bytes. They are read from FPending's string when
    // zip_close runs, so they must stay there until then.
    FPending.push_back(std::move(bytes));
    const std::string& data = FPending.back();
    zip_source_t* src = zip_source_buffer(FZipFile, data.data(), data.size(), 0);
    if (!src) {
        FError = zip_strerror(FZipFile);
        return false;
    }
    const std::string n(name);
    const zip_int64_t index = zip_file_add(FZipFile, n.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        FError = zip_strerror(FZipFile);
        // The archive has not taken the source when zip_file_add fails, so it is freed here.
        zip_source_free(src);
        return false;
    }
    // Every part is compressed with deflate at level 6.
    if (zip_set_file_compression(FZipFile, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_dostime(FZipFile, static_cast<zip_uint64_t>(index), kFixedDosTime, kFixedDosDate, 0) != 0) {
        FError = zip_strerror(FZipFile);
        return false;
    }
    FAdded.emplace_back(name);
    return true;
}

bool ZipPackage::CloseWrite(std::string& out) {
    if (!FWriting || !FZipFile) {
        FError = "the package is not open for writing";
        return false;
    }
    if (zip_close(FZipFile) != 0) {
        FError = std::string("cannot write the package: ") + zip_strerror(FZipFile);
        Close();
        return false;
    }
    FZipFile = nullptr;
    // After zip_close, the kept source holds the whole archive. Seeking to the end gives its size,
    // and the bytes are then read in one call.
    bool ok = zip_source_open(FSource) == 0;
    if (ok) {
        ok = zip_source_seek(FSource, 0, SEEK_END) == 0;
        const zip_int64_t size = ok ? zip_source_tell(FSource) : -1;
        ok = ok && size >= 0 && zip_source_seek(FSource, 0, SEEK_SET) == 0;
        if (ok) {
            out.resize(static_cast<std::size_t>(size));
            ok = zip_source_read(FSource, out.data(), static_cast<zip_uint64_t>(size)) == size;
        }
        zip_source_close(FSource);
    }
    if (!ok) {
        out.clear();
        FError = "cannot read the written package";
    }
    // Close frees the kept source and resets every state, whether or not the read succeeded.
    Close();
    return ok;
}

}  // namespace lumvex
