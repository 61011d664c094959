// Finding one literal byte string in a buffer.
#include "search/literal_finder.h"

#include "search/byte_scan.h"

#include <cstring>

namespace lumvex {

namespace {

// ASCII-only case mapping. Bytes outside A-Z (or a-z) pass through unchanged, so non-ASCII bytes,
// which are negative as a signed char, stay as they are.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

}  // namespace

// memchr looks for the least common byte of the needle.
int ByteCommonness(unsigned char c) {
    // Each byte in this list ranks 255 minus its index, so the space ranks 255, 'e' 254, 't' 253
    // and 'h' 246. Every byte absent from the list, including all bytes 128-255, keeps rank 0.
    static constexpr const char* kByFrequency = " etaoinsrhldcumfpgwybvkxjqz_ETAOINSRHLDCUMFPGWYBVKXJQZ0123456789\n\t.,;:()=-\"'/*{}<>#[]&|!+%$@\\?^~`\r";
    // Built once, on the first call, as a function-local static. The table is zero-initialized,
    // which is what leaves unlisted bytes at rank 0.
    static const auto table = [] {
        struct T {
            int rank[256];
        } t{};
        const int n = static_cast<int>(std::strlen(kByFrequency));
        for (int i = 0; i < n; ++i) t.rank[static_cast<unsigned char>(kByFrequency[i])] = 255 - i;
        return t;
    }();
    return table.rank[c];
}

LiteralFinder::LiteralFinder(std::string needle, Case mode) : needle_(std::move(needle)), mode_(mode) {
    if (mode_ == Case::IgnoreAsciiCase) {
        for (char& c : needle_) c = AsciiLower(c);
    }
    // The strict < picks the lowest-ranked byte and keeps the first one on ties. For "the" that is
    // 'h' (246 against 253 and 254), so rareAt_ becomes 1. An empty needle leaves rareAt_ at 0,
    // which Find never reads.
    int best = 1 << 30;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        const int r = ByteCommonness(static_cast<unsigned char>(needle_[i]));
        if (r < best) {
            best = r;
            rareAt_ = i;
        }
    }
}

bool LiteralFinder::EqualAt(const char* p) const {
    if (mode_ == Case::Exact) return std::memcmp(p, needle_.data(), needle_.size()) == 0;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (AsciiLower(p[i]) != needle_[i]) return false;
    }
    return true;
}

const char* LiteralFinder::Find(const char* begin, const char* end) const {
    const std::size_t n = needle_.size();
    if (n == 0) return begin;
    if (static_cast<std::size_t>(end - begin) < n) return nullptr;
    if (mode_ == Case::IgnoreAsciiCase) {
        const char lo = needle_[rareAt_];
        const char hi = AsciiUpper(lo);
        const char* p = begin + rareAt_;
        // Example: a 10-byte range and a needle of 4 with rareAt_ 1 give stop = begin+8. The last
        // match start tried is then begin+6, the last one with 4 bytes left.
        const char* const stop = end - (n - rareAt_) + 1;  // one past the last useful position
        while (p < stop) {
            // FindEither looks for either case of the rare byte in [p, stop), and EqualAt then
            // compares the whole needle case-blind.
            p = FindEither(p, stop, lo, hi);
            if (!p) return nullptr;
            if (EqualAt(p - rareAt_)) return p - rareAt_;
            ++p;
        }
        return nullptr;
    }
    if (n == 1) return static_cast<const char*>(std::memchr(begin, needle_[0], static_cast<std::size_t>(end - begin)));

    const char rare = needle_[rareAt_];
    const char* p = begin + rareAt_;
    const char* last = end - (n - rareAt_);  // last position of the rare byte that leaves room
    std::size_t misses = 0;
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, rare, static_cast<std::size_t>(last - p + 1)));
        if (!p) return nullptr;
        const char* start = p - rareAt_;
        if (std::memcmp(start, needle_.data(), n) == 0) return start;
        // When the "rare" byte turns out common here, memmem's linear algorithm wins.
        if (++misses > 64 && static_cast<std::size_t>(p - begin) < misses * 16) {
            // Triggers after more than 64 false hits packed denser than one per 16 bytes; for
            // example, 65 misses within 1000 bytes gives 1000 < 1040. memmem restarts one byte
            // past start, which was just rejected.
            return static_cast<const char*>(memmem(start + 1, static_cast<std::size_t>(end - start - 1), needle_.data(), n));
        }
        ++p;
    }
    return nullptr;
}

}  // namespace lumvex
