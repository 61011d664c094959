// Vectorised byte scans (SSE2 where available, plain loops elsewhere).
#include "search/byte_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumvex {

// The vector loop counts 16 bytes per step and the plain loop finishes the remainder, or does all
// the work when SSE2 is absent.
std::size_t CountByte(const char* p, const char* end, char c) {
    std::size_t n = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        // Byte counters overflow after 255 steps: fold them into n before that.
        __m128i acc = _mm_setzero_si128();
        int steps = 0;
        while (end - p >= 16 && steps < 255) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // cmpeq gives 0xFF, which is -1, in each matching lane, so subtracting it adds one per
            // match.
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(x, needle));
            p += 16;
            ++steps;
        }
        // The sum of absolute differences against zero adds the 16 lane counts into two 64-bit
        // halves, and both halves are added to n.
        const __m128i sums = _mm_sad_epu8(acc, zero);
        n += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; p < end; ++p) n += *p == c;
    return n;
}

const char* FindEither(const char* p, const char* end, char a, char b) {
    // Equal bytes reduce the search to memchr.
    if (a == b) return static_cast<const char*>(std::memchr(p, a, static_cast<std::size_t>(end - p)));
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    // Each step tests 32 bytes. The two 16-bit masks join into one 32-bit mask, whose lowest set
    // bit is the offset of the first match.
    while (end - p >= 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i mx = _mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb));
        const __m128i my = _mm_or_si128(_mm_cmpeq_epi8(y, va), _mm_cmpeq_epi8(y, vb));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(mx)) |
                           (static_cast<unsigned>(_mm_movemask_epi8(my)) << 16);
        if (m) return p + __builtin_ctz(m);
        p += 32;
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b) return p;
    }
    return nullptr;
}

const char* FindAnyOf(const char* p, const char* end, const char* set, int count) {
    // A count of 0 or less finds nothing; a count of 1 uses memchr.
    if (count <= 1) return count == 1 ? static_cast<const char*>(std::memchr(p, set[0], static_cast<std::size_t>(end - p))) : nullptr;
    if (count == 2) return FindEither(p, end, set[0], set[1]);
    // With three bytes, d repeats set[2], so the fourth compare adds no new match.
    const char c = set[2], d = count > 3 ? set[3] : set[2];
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(set[0]), vb = _mm_set1_epi8(set[1]);
    const __m128i vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                       _mm_or_si128(_mm_cmpeq_epi8(x, vc), _mm_cmpeq_epi8(x, vd)));
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m));
        // The lowest set bit of the mask is the first matching byte in this block.
        if (bits) return p + __builtin_ctz(bits);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == set[0] || *p == set[1] || *p == c || *p == d) return p;
    }
    return nullptr;
}

}  // namespace lumvex
