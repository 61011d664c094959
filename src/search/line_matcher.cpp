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
    // Until p sits on an 8-byte boundary, goes byte by byte, so the word loop below reads whole
    // aligned words. A high byte met on the way ends the search at once.
    while (p < end && (reinterpret_cast<std::uintptr_t>(p) & 7) != 0) {
        if (static_cast<unsigned char>(*p) >= 0x80) return p;
        ++p;
    }
    // Eight bytes a step. The mask keeps the top bit of each byte, so a nonzero result means the
    // word holds a byte of 0x80 or above. The loop stops on that word and the byte loop below
    // finds which byte it is. Example: for the bytes 41 42 C3 it leaves p at C3.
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
    // A table that maps 0xC0 to 'a' fails the second test, and one that leaves 'Q' as 'Q' fails
    // the first. The constructor builds the anchor and keyed scans only when this holds.
    for (int b = 0; b < 256; ++b) {
        const int expect = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        if (b < 0x80 ? fold[b] != expect : fold[b] < 0x80) return false;
    }
    return true;
}

// Next character in [p, end) whose lower case is ASCII: U+0130 (C4 B0) or U+212A
// (E2 84 AA). Returns its first byte or null.
const char* NextAsciiLowering(const char* p, const char* end) {
    // Each lead byte found is tested for the rest of its sequence without reading past end. A lead
    // without the right continuation bytes is passed by one byte and the search goes on.
    while ((p = FindEither(p, end, '\xC4', '\xE2')) != nullptr) {
        if (*p == '\xC4' ? (end - p >= 2 && p[1] == '\xB0') : (end - p >= 3 && p[1] == '\x84' && p[2] == '\xAA')) return p;
        ++p;
    }
    return nullptr;
}

}  // namespace

// Returns the first byte of the line that holds pos, with the line break left out. With no CR in
// the buffer only LF ends a line, so one memrchr is enough. With CR, it walks back byte by byte to
// an LF or CR. Example: in "ab\ncd" with pos at 'd', the result points at 'c'.
const char* LineStartBefore(const char* begin, const char* pos, bool hasCR) {
    const char* p = pos;
    if (!hasCR) {
        const void* nl = memrchr(begin, '\n', static_cast<std::size_t>(pos - begin));
        return nl ? static_cast<const char*>(nl) + 1 : begin;
    }
    while (p > begin && p[-1] != '\n' && p[-1] != '\r') --p;
    return p;
}

// The result is the first break byte, not the byte after it. That is the first LF or, when the
// buffer holds CR, an earlier CR, so a CRLF line ends at its CR. With no break left, the line runs
// to end.
const char* LineEndFrom(const char* pos, const char* end, bool hasCR) {
    const char* nl = static_cast<const char*>(std::memchr(pos, '\n', static_cast<std::size_t>(end - pos)));
    if (!nl) nl = end;
    if (hasCR) {
        const char* cr = static_cast<const char*>(std::memchr(pos, '\r', static_cast<std::size_t>(nl - pos)));
        if (cr) return cr;
    }
    return nl;
}

// Steps over the break where LineEndFrom stopped: two bytes for CRLF, one for a lone CR or LF. At
// end it stays at end.
const char* NextLineStart(const char* lineEnd, const char* end) {
    if (lineEnd >= end) return end;
    if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') return lineEnd + 2;
    return lineEnd + 1;
}

// Each LF counts once and each CR not followed by LF counts once, so CRLF is one break. Example:
// "a\r\nb\rc\n" has two LFs and one lone CR, giving 3. A CR as the last byte counts as a break.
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

// Builds the finders each scan needs. A case-sensitive search compares raw bytes only. Otherwise
// both texts are fully lower-cased and prepared for two rules. The code-page rule is used when
// both encode in the system code page, and matches lines folded through its lower table. The UTF-8
// rule is used when both texts are valid UTF-8, and matches fully lower-cased UTF-8 lines. A line
// matches when either rule holds.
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
    // The faster scans below rely on folding that leaves ASCII as plain ASCII. A table that breaks
    // this leaves them unset, and ForEachMatch then folds the whole buffer.
    if (!canMatch_ || !FoldsLikeAscii(fold_)) return;

    // When both code-page needles are ASCII, ASCII case-insensitive finders on raw lines give the
    // code-page rule's result without a folded copy of the line.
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
    // Only in this case must lines holding those two characters be visited as well as the anchor
    // hits.
    anchorNeedsSpecials_ = utf8Rule_ && longest.find_first_of("ik") != std::string::npos;
    // Texts with non-ASCII characters may still get a keyed scan; PrepareKeyed decides.
    if (!asciiTexts_) PrepareKeyed(w1, w2);
}

bool LineMatcher::CodePageRule(std::string_view folded) const {
    return cpRule_ && cp1_.In(folded) && cp2_.In(folded);
}

// Both the texts and the line must be valid UTF-8. The lowered line goes into lineScratch_, which
// is the matcher's shared scratch, so one matcher serves one scan at a time.
bool LineMatcher::Utf8Rule(std::string_view raw) const {
    if (!utf8Rule_ || !IsValidUtf8(raw)) return false;
    ToLowerFullUtf8(raw, lineScratch_);
    return u1_.In(lineScratch_) && u2_.In(lineScratch_);
}

// Tries the code-page rule on a folded copy of the line first, then the UTF-8 rule on the raw
// line.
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

// Searches the whole buffer for the first text, widens each hit to its line and looks for the
// second text only inside that line. Resuming at the next line start reports each line once, even
// when it holds the first text several times.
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

// Two candidate streams run side by side: anchor hits, and positions of U+0130 or U+212A. The
// earlier one names the next line to decide. After each line, a stream moves on only if its
// position lay in that line. Example: for the text "kelvin", a line with the Kelvin sign followed
// by "elvin" has no anchor hit but is reached through the special stream.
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

// Folding maps each byte to one byte, so folded and raw have the same length and one offset names
// the same line in both. The candidates are the next code-page hit of text1 in the folded text and
// the next high byte in the raw text, taken in order. The line is reported with its raw bounds.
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
        // A high-byte pointer at the raw end means no high byte is left.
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
        // Each stream is searched again only when its position fell inside the line just decided.
        if (nextCp && nextCp < p) nextCp = p < fe ? cp1_.Find(p, fe) : nullptr;
        if (highF && highF < p) {
            const char* rp = rb + (p - fb);
            nextHigh = NextHighByte(rp, rb + raw.size());
        }
    }
}

// Picks the cheapest scan the constructor prepared, in this order: raw bytes for a case-sensitive
// search, key bytes, the ASCII anchor, and last a fold of the whole buffer through the code-page
// table.
void LineMatcher::ForEachMatch(std::string_view buffer, const std::function<void(const char*, const char*)>& onLine) {
    if (!canMatch_ || buffer.empty()) return;
    if (caseSensitive_) {
        ScanExact(buffer, exact1_, exact2_, onLine);
        return;
    }
    if (keyed_) {
        ScanKeyed(buffer, onLine);
        return;
    }
    if (!anchor_.Empty()) {
        ScanAnchored(buffer, onLine);
        return;
    }
    folded_.resize(buffer.size());
    // The OR of all bytes has its top bit set exactly when some byte is 0x80 or above. Example: 61
    // C3 A9 gives EB.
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
        // Hits in the folded copy map back to the raw buffer by their offset, which the one-byte
        // fold keeps.
        ScanExact(folded, cp1_, cp2_, [&](const char* b, const char* e) {
            onLine(buffer.data() + (b - folded.data()), buffer.data() + (e - folded.data()));
        });
        return;
    }
    ScanFoldedMixed(buffer, folded, onLine);
}

// ---- texts that are not all ASCII

namespace {

// A high surrogate followed by a low one becomes one code point, e.g. D83D DE00 gives U+1F600. Any
// other unit, a lone surrogate included, passes through as it is.
std::u32string CodePoints(std::u16string_view w) {
    std::u32string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char16_t c = w[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00));
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Where the UTF-8 rule needs the full lower case of the line: U+0130, and capital sigma when a
// text holds a small one.
bool NeedsFullLowering(std::string_view line, bool sigma) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while ((p = FindEither(p, end, '\xC4', '\xCE')) != nullptr) {
        if (end - p >= 2 && (p[0] == '\xC4' ? p[1] == '\xB0' : sigma && p[1] == '\xA3')) return true;
        ++p;
    }
    return false;
}

}  // namespace

// For each code point of the lowered text, keeps the byte strings LowerCaseSources gives for it.
// The first bytes of the first character's strings are marked in first_. When there are one or two
// distinct first bytes, they also go into firstBytes_ for a two-byte scan; a single byte is stored
// twice.
LineMatcher::FormsText::FormsText(std::u16string_view lowered) {
    for (char32_t c : CodePoints(lowered)) chars.push_back(LowerCaseSources(c));
    if (chars.empty()) return;
    std::string firsts;
    for (const std::string& f : chars[0]) {
        if (!first_[static_cast<unsigned char>(f[0])]) firsts += f[0];
        first_[static_cast<unsigned char>(f[0])] = true;
    }
    if (firsts.size() <= 2 && !firsts.empty()) {
        firstCount_ = static_cast<int>(firsts.size());
        firstBytes_[0] = firsts[0];
        firstBytes_[1] = firsts.back();
    }
}

// Walks the characters in order and consumes, at pos, the length of whichever string matched. A
// character with no string at pos fails the whole position.
bool LineMatcher::FormsText::MatchAt(std::string_view line, std::size_t pos) const {
    for (const std::vector<std::string>& forms : chars) {
        bool found = false;
        for (const std::string& f : forms) {
            // UTF-8 is prefix-free: at most one form of a character starts here.
            if (line.size() - pos >= f.size() && std::memcmp(line.data() + pos, f.data(), f.size()) == 0) {
                pos += f.size();
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

// An empty text matches every line, which is how an empty second text is accepted.
bool LineMatcher::FormsText::In(std::string_view line) const {
    if (chars.empty()) return true;
    if (firstCount_ > 0) {
        // The first character starts with one of at most two bytes: a vector scan finds them.
        const char* const end = line.data() + line.size();
        for (const char* p = line.data(); (p = FindEither(p, end, firstBytes_[0], firstBytes_[1])) != nullptr; ++p) {
            if (MatchAt(line, static_cast<std::size_t>(p - line.data()))) return true;
        }
        return false;
    }
    for (std::size_t pos = 0; pos < line.size(); ++pos) {
        if (first_[static_cast<unsigned char>(line[pos])] && MatchAt(line, pos)) return true;
    }
    return false;
}

// Picks key bytes: for one character j of text1, the bytes of which every matching line must hold
// one. This needs code-page needle byte j to stand for character j, hence the
// one-byte-per-character check. Bytes that fold to that needle byte, and one-byte UTF-8 strings,
// count alone. A longer string gives its last byte, which IsKeyForm checks backwards. A choice
// costs its key count plus four times each key's commonness, and the cheapest character wins.
void LineMatcher::PrepareKeyed(std::u16string_view w1, std::u16string_view w2) {
    const std::u32string c1 = CodePoints(w1);
    if (cpRule_ && cp1_.Needle().size() != c1.size()) return;  // not one byte a character
    if (utf8Rule_) {
        uf1_ = FormsText(w1);
        uf2_ = FormsText(w2);
    }
    for (char16_t c : std::u16string(w1) + std::u16string(w2)) sigmaText_ = sigmaText_ || c == u'\u03C3' || c == u'\u03C2';
    int bestCost = 1 << 30;
    for (std::size_t j = 0; j < c1.size(); ++j) {
        std::string alone, keys;
        std::vector<std::string> forms;
        if (cpRule_) {
            for (int b = 0; b < 256; ++b)
                if (fold_[static_cast<std::size_t>(b)] == static_cast<unsigned char>(cp1_.Needle()[j])) alone += static_cast<char>(b);
        }
        if (utf8Rule_) {
            forms = uf1_.chars[j];
            // Lines the UTF-8 rule lower-cases whole can hold the character through these.
            if (c1[j] == U'i' || c1[j] == U'\u0307') forms.push_back("\xC4\xB0");
            if (c1[j] == U'\u03C3' || c1[j] == U'\u03C2') forms.push_back("\xCE\xA3");
        }
        std::vector<std::string> multi;
        for (const std::string& f : forms) {
            if (f.size() == 1) alone += f;
            else multi.push_back(f);
        }
        keys = alone;
        for (const std::string& f : multi) keys += f.back();
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // A character with more keys than keys_ can hold is passed over.
        if (keys.empty() || keys.size() > keys_.size()) continue;
        int cost = static_cast<int>(keys.size());
        for (char k : keys) cost += 4 * ByteCommonness(static_cast<unsigned char>(k));
        if (cost >= bestCost) continue;
        bestCost = cost;
        keyCount_ = static_cast<int>(keys.size());
        std::copy(keys.begin(), keys.end(), keys_.begin());
        keyAlone_ = {};
        for (char a : alone) keyAlone_[static_cast<unsigned char>(a)] = true;
        keyForms_ = std::move(multi);
    }
    keyed_ = keyCount_ > 0;
}

// A key byte counts alone when keyAlone_ marks it. Otherwise some longer string must end at hit,
// and the check never reads before begin. Example: the string C3 A9 matches when hit holds A9 and
// the byte before it is C3.
bool LineMatcher::IsKeyForm(const char* begin, const char* hit) const {
    if (keyAlone_[static_cast<unsigned char>(*hit)]) return true;
    for (const std::string& f : keyForms_) {
        if (f.back() == *hit && static_cast<std::size_t>(hit - begin) + 1 >= f.size() &&
            std::memcmp(hit + 1 - f.size(), f.data(), f.size()) == 0)
            return true;
    }
    return false;
}

// Lines without U+0130, or without capital sigma when a text holds a small one, are matched with
// the per-character strings of both texts and then checked for valid UTF-8. The full lowering runs
// only where it is needed.
bool LineMatcher::LineMatchesFast(std::string_view line) const {
    // The UTF-8 rule first: most files are UTF-8, and its cheapest test comes first.
    if (utf8Rule_) {
        if (NeedsFullLowering(line, sigmaText_)) {
            if (Utf8Rule(line)) return true;
        } else if (uf1_.In(line) && uf2_.In(line) && IsValidUtf8(line)) {
            return true;
        }
    }
    if (!cpRule_) return false;
    lineScratch_.resize(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) lineScratch_[i] = static_cast<char>(fold_[static_cast<unsigned char>(line[i])]);
    return CodePageRule(lineScratch_);
}

// Jumps from key byte to key byte. A byte that is not a real key form costs one step. A key form
// makes its line be decided, and the scan resumes at the next line, so each line is reported once.
void LineMatcher::ScanKeyed(std::string_view buffer, const std::function<void(const char*, const char*)>& onLine) const {
    const char* const begin = buffer.data();
    const char* const end = begin + buffer.size();
    const bool hasCR = std::memchr(begin, '\r', buffer.size()) != nullptr;
    const char* p = begin;
    while (p < end) {
        const char* hit = FindAnyOf(p, end, keys_.data(), keyCount_);
        if (!hit) return;
        if (!IsKeyForm(begin, hit)) {
            p = hit + 1;
            continue;
        }
        const char* ls = LineStartBefore(begin, hit, hasCR);
        const char* le = LineEndFrom(hit, end, hasCR);
        if (LineMatchesFast(std::string_view(ls, static_cast<std::size_t>(le - ls)))) onLine(ls, le);
        p = NextLineStart(le, end);
    }
}

}  // namespace lumvex
