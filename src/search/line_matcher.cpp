// Deciding which lines of a buffer match the search texts.
#include "search/line_matcher.h"

#include "base/code_page.h"
#include "base/unicode.h"
#include "search/byte_scan.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace lumvex {

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// First byte at or after p that is 0x80 or above, or end.
const char* NextHighByte(const char* p, const char* end) {
    while (p < end && (reinterpret_cast<std::uintptr_t>(p) & 7) != 0) {
        if (static_cast<unsigned char>(*p) >= 0x80) return p;
        ++p;
    }
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull) break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    return p;
}

// Whether the code page's fold table lower-cases exactly A-Z within ASCII and maps
// no other byte into ASCII.
bool FoldsLikeAscii(const std::array<unsigned char, 256>& fold) {
    for (int b = 0; b < 256; ++b) {
        const int expect = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        if (b < 0x80 ? fold[b] != expect : fold[b] < 0x80) return false;
    }
    return true;
}

// Next character in [p, end) whose lower case is ASCII: U+0130 (C4 B0) or U+212A
// (E2 84 AA). Returns its first byte or null.
const char* NextAsciiLowering(const char* p, const char* end) {
    while ((p = FindEither(p, end, '\xC4', '\xE2')) != nullptr) {
        if (*p == '\xC4' ? (end - p >= 2 && p[1] == '\xB0') : (end - p >= 3 && p[1] == '\x84' && p[2] == '\xAA')) return p;
        ++p;
    }
    return nullptr;
}

}  // namespace

const char* LineStartBefore(const char* begin, const char* pos, bool hasCR) {
    const char* p = pos;
    if (!hasCR) {
        const void* nl = memrchr(begin, '\n', static_cast<std::size_t>(pos - begin));
        return nl ? static_cast<const char*>(nl) + 1 : begin;
    }
    while (p > begin && p[-1] != '\n' && p[-1] != '\r') --p;
    return p;
}

const char* LineEndFrom(const char* pos, const char* end, bool hasCR) {
    const char* nl = static_cast<const char*>(std::memchr(pos, '\n', static_cast<std::size_t>(end - pos)));
    if (!nl) nl = end;
    if (hasCR) {
        const char* cr = static_cast<const char*>(std::memchr(pos, '\r', static_cast<std::size_t>(nl - pos)));
        if (cr) return cr;
    }
    return nl;
}

const char* NextLineStart(const char* lineEnd, const char* end) {
    if (lineEnd >= end) return end;
    if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') return lineEnd + 2;
    return lineEnd + 1;
}

std::int64_t CountLineBreaks(const char* begin, const char* end, bool hasCR) {
    std::int64_t n = static_cast<std::int64_t>(CountByte(begin, end, '\n'));
    const std::size_t len = static_cast<std::size_t>(end - begin);
    if (hasCR) {
        for (std::size_t i = 0; i < len; ++i) {
            if (begin[i] == '\r' && (i + 1 >= len || begin[i + 1] != '\n')) ++n;
        }
    }
    return n;
}

LineMatcher::LineMatcher(std::string_view text1, std::string_view text2, bool caseSensitive)
    : caseSensitive_(caseSensitive) {
    // A line never holds a line break, so such a text cannot match.
    if (text1.empty() || HasLineBreak(text1) || HasLineBreak(text2)) {
        canMatch_ = false;
        return;
    }
    if (caseSensitive_) {
        exact1_ = LiteralFinder(std::string(text1));
        exact2_ = LiteralFinder(std::string(text2));
        return;
    }
    const CodePage& cp = CodePage::System();
    fold_ = cp.LowerTable();
    const std::u16string w1 = ToLowerFull(Utf8ToUtf16(text1));
    const std::u16string w2 = ToLowerFull(Utf8ToUtf16(text2));
    bool ok1 = false, ok2 = false;
    std::string c1 = cp.Encode(w1, &ok1);
    std::string c2 = cp.Encode(w2, &ok2);
    cpRule_ = ok1 && ok2;
    if (cpRule_) {
        cp1_ = LiteralFinder(std::move(c1));
        cp2_ = LiteralFinder(std::move(c2));
    }
    utf8Rule_ = IsValidUtf8(text1) && IsValidUtf8(text2);
    if (utf8Rule_) {
        u1_ = LiteralFinder(Utf16ToUtf8(w1));
        u2_ = LiteralFinder(Utf16ToUtf8(w2));
    }
    canMatch_ = cpRule_ || utf8Rule_;
    if (!canMatch_ || !FoldsLikeAscii(fold_)) return;

    asciiTexts_ = cpRule_ && IsAscii(cp1_.Needle()) && IsAscii(cp2_.Needle());
    if (asciiTexts_) {
        ci1_ = LiteralFinder(cp1_.Needle(), LiteralFinder::Case::IgnoreAsciiCase);
        ci2_ = LiteralFinder(cp2_.Needle(), LiteralFinder::Case::IgnoreAsciiCase);
    }
    // ASCII characters of the lower-cased text are the same bytes in both encodings.
    std::string run, longest;
    for (char16_t c : w1) {
        if (c < 0x80) {
            run += static_cast<char>(c);
            if (run.size() > longest.size()) longest = run;
        } else {
            run.clear();
        }
    }
    anchor_ = LiteralFinder(longest, LiteralFinder::Case::IgnoreAsciiCase);
    anchorNeedsSpecials_ = utf8Rule_ && longest.find_first_of("ik") != std::string::npos;
}

bool LineMatcher::CodePageRule(std::string_view folded) const {
    return cpRule_ && cp1_.In(folded) && cp2_.In(folded);
}

bool LineMatcher::Utf8Rule(std::string_view raw) const {
    if (!utf8Rule_ || !IsValidUtf8(raw)) return false;
    ToLowerFullUtf8(raw, lineScratch_);
    return u1_.In(lineScratch_) && u2_.In(lineScratch_);
}

bool LineMatcher::LineMatches(std::string_view line) const {
    if (!canMatch_) return false;
    if (caseSensitive_) return exact1_.In(line) && exact2_.In(line);
    if (cpRule_) {
        lineScratch_.resize(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) lineScratch_[i] = static_cast<char>(fold_[static_cast<unsigned char>(line[i])]);
        if (CodePageRule(lineScratch_)) return true;
    }
    return Utf8Rule(line);
}

void LineMatcher::ScanExact(std::string_view buffer, const LiteralFinder& f1, const LiteralFinder& f2,
                            const std::function<void(const char*, const char*)>& onLine) const {
    const char* const begin = buffer.data();
    const char* const end = begin + buffer.size();
    const bool hasCR = std::memchr(begin, '\r', buffer.size()) != nullptr;
    const char* p = begin;
    while (p < end) {
        const char* hit = f1.Find(p, end);
        if (!hit) return;
        const char* ls = LineStartBefore(begin, hit, hasCR);
        const char* le = LineEndFrom(hit, end, hasCR);
        if (f2.Empty() || f2.Find(ls, le)) onLine(ls, le);
        p = NextLineStart(le, end);
    }
}

void LineMatcher::ScanAnchored(std::string_view buffer,
                               const std::function<void(const char*, const char*)>& onLine) const {
    const char* const begin = buffer.data();
    const char* const end = begin + buffer.size();
    const bool hasCR = std::memchr(begin, '\r', buffer.size()) != nullptr;
    const char* hit = anchor_.Find(begin, end);
    const char* special = anchorNeedsSpecials_ ? NextAsciiLowering(begin, end) : nullptr;
    while (hit || special) {
        const char* cand = !hit ? special : !special ? hit : std::min(hit, special);
        const char* ls = LineStartBefore(begin, cand, hasCR);
        const char* le = LineEndFrom(cand, end, hasCR);
        const std::string_view line(ls, static_cast<std::size_t>(le - ls));
        bool match;
        if (asciiTexts_) {
            // The code-page rule is an ASCII case-insensitive search here, and the UTF-8
            // rule can only add lines holding U+0130 or U+212A.
            match = (ci1_.In(line) && ci2_.In(line)) ||
                    (utf8Rule_ && NextAsciiLowering(ls, le) && Utf8Rule(line));
        } else {
            match = LineMatches(line);
        }
        if (match) onLine(ls, le);
        const char* next = NextLineStart(le, end);
        if (hit && hit < next) hit = anchor_.Find(next, end);
        if (special && special < next) special = NextAsciiLowering(next, end);
    }
}

void LineMatcher::ScanFoldedMixed(std::string_view raw, std::string_view folded,
                                  const std::function<void(const char*, const char*)>& onLine) const {
    // Lines reach a decision only where the folded text holds the first text or the raw
    // text holds a non-ASCII byte; an ASCII line is decided by the code-page rule alone.
    const char* const fb = folded.data();
    const char* const fe = fb + folded.size();
    const char* const rb = raw.data();
    const bool hasCR = std::memchr(rb, '\r', raw.size()) != nullptr;
    const char* p = fb;
    const char* nextCp = cpRule_ ? cp1_.Find(p, fe) : nullptr;
    const char* nextHigh = utf8Rule_ ? rb + (NextHighByte(rb, rb + raw.size()) - rb) : nullptr;
    while (p < fe) {
        const char* candF = nullptr;  // a position in the folded buffer
        const char* highF = (nextHigh && nextHigh < rb + raw.size()) ? fb + (nextHigh - rb) : nullptr;
        if (nextCp && highF) candF = nextCp < highF ? nextCp : highF;
        else candF = nextCp ? nextCp : highF;
        if (!candF) return;
        const char* ls = LineStartBefore(fb, candF, hasCR);
        const char* le = LineEndFrom(candF, fe, hasCR);
        const std::string_view fline(ls, static_cast<std::size_t>(le - ls));
        const std::string_view rline(rb + (ls - fb), fline.size());
        if (CodePageRule(fline) || Utf8Rule(rline)) onLine(rline.data(), rline.data() + rline.size());
        p = NextLineStart(le, fe);
        if (nextCp && nextCp < p) nextCp = p < fe ? cp1_.Find(p, fe) : nullptr;
        if (highF && highF < p) {
            const char* rp = rb + (p - fb);
            nextHigh = NextHighByte(rp, rb + raw.size());
        }
    }
}

void LineMatcher::ForEachMatch(std::string_view buffer, const std::function<void(const char*, const char*)>& onLine) {
    if (!canMatch_ || buffer.empty()) return;
    if (caseSensitive_) {
        ScanExact(buffer, exact1_, exact2_, onLine);
        return;
    }
    if (!anchor_.Empty()) {
        ScanAnchored(buffer, onLine);
        return;
    }
    folded_.resize(buffer.size());
    unsigned char high = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(buffer.data());
    auto* out = reinterpret_cast<unsigned char*>(folded_.data());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        high |= in[i];
        out[i] = fold_[in[i]];
    }
    const std::string_view folded(folded_.data(), buffer.size());
    if (high < 0x80) {
        // All ASCII: both rules agree, and the code-page rule is the cheaper one.
        if (!cpRule_) return;
        ScanExact(folded, cp1_, cp2_, [&](const char* b, const char* e) {
            onLine(buffer.data() + (b - folded.data()), buffer.data() + (e - folded.data()));
        });
        return;
    }
    ScanFoldedMixed(buffer, folded, onLine);
}

}  // namespace lumvex
