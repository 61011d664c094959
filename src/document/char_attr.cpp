// The attribute cache and record operations of TQzCharAttr.
#include "document/char_attr.h"

#include <cstring>

#include "base/errors.h"

namespace lumvex {
namespace {

// Step by which the logical capacity FCacheMax grows; Clear also reserves this many entries plus
// entry 0.
constexpr int kCacheStep = 1000;
constexpr int kCodeStyleMask = QzAT_CharStyleMask;
constexpr int kCodeStyleOn = QzAT_CharStyleON;

// Alternates xor-shifts and multiplications so every input bit affects the low bits that FindIndex
// and InsertIndex keep through the slot mask.
std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

// Rotating before each xor lets byte order affect the result: for bytes {1, 2}, h becomes 1, then
// rotates to 32 and becomes 34; an empty run gives 0.
std::uint16_t QzHash16(const std::uint8_t* bytes, size_t count) {
    std::uint16_t h = 0;
    for (size_t i = 0; i < count; ++i) {
        h = static_cast<std::uint16_t>((h << 5) | (h >> 11));
        h ^= bytes[i];
    }
    return h;
}

// The bytes are laid out explicitly, so the hash does not depend on the host's byte order.
std::uint16_t QzCharAttrHash(const std::array<std::uint16_t, QzCharAttrCodes>& values) {
    std::uint8_t bytes[2 * QzCharAttrCodes];
    for (int i = 0; i < QzCharAttrCodes; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(values[i] >> 8);
    }
    return QzHash16(bytes, sizeof bytes);
}

TQzAttrCache::TQzAttrCache(TQzRTFProps* owner, int maxIndex) : FRTFProps(owner), FMaxIndex(maxIndex) { Clear(); }

// Entry 0 stands for the empty record and is never placed in the slot table, so every lookup and
// insert loop starts at 1.
void TQzAttrCache::Clear() {
    FCache.assign(1, TQzCharAttr{});
    FCache.reserve(kCacheStep + 1);
    FCacheCount_ = 1;
    FCacheMax = kCacheStep;
    FLastCharAttrValid = false;
    FLastCharAttrIndex = 0;
    FLastCharAttr = TQzCharAttr{};
    // The size must stay a power of two, because probing wraps with size - 1 as a bit mask.
    FSlots.assign(2048, -1);
}

// Only Mask() and Values are hashed, not the informational high word, so records that Equal treats
// as the same always land on the same probe chain.
std::uint64_t TQzAttrCache::SlotHash(const TQzCharAttr& ca) {
    std::uint64_t words[4];
    static_assert(sizeof words == sizeof ca.Values);
    std::memcpy(words, ca.Values.data(), sizeof words);
    std::uint64_t h = Mix(ca.Mask() + 0x9e3779b97f4a7c15ULL);
    for (std::uint64_t w : words) h = Mix(h ^ w);
    return h;
}

// Linear probing ends at the first free slot, which means not found and gives 0. Such a slot
// exists because InsertIndex keeps the table at most half full.
int TQzAttrCache::FindIndex(const TQzCharAttr& ca, std::uint64_t h) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const std::int32_t idx = FSlots[i];
        if (idx < 0) return 0;
        if (FCache[static_cast<size_t>(idx)].Equal(ca)) return idx;
    }
}

// When it grows, the table doubles and the other entries are reinserted before index. For example,
// count 1025 with 2048 slots gives 2050 > 2048, so the table becomes 4096 slots. The recursive
// calls do not grow it again.
void TQzAttrCache::InsertIndex(int index) {
    // Keep the load at most one half so probes stay short.
    if (static_cast<size_t>(FCacheCount_) * 2 > FSlots.size()) {
        FSlots.assign(FSlots.size() * 2, -1);
        for (int i = 1; i < FCacheCount_; ++i) {
            if (i != index) InsertIndex(i);
        }
    }
    const TQzCharAttr& ca = FCache[static_cast<size_t>(index)];
    const size_t mask = FSlots.size() - 1;
    for (size_t i = SlotHash(ca) & mask;; i = (i + 1) & mask) {
        const std::int32_t idx = FSlots[i];
        if (idx < 0) {
            FSlots[i] = index;
            return;
        }
        // After an override or an enumeration, two entries can be equal; the lower index keeps the
        // slot, so lookups return the lowest equal index.
        if (FCache[static_cast<size_t>(idx)].Equal(ca)) return;  // an earlier equal entry stays first
    }
}

// Picks the smallest power of two of at least 2048 that holds twice the count: a count of 3000
// gives 8192. The memo is dropped because the entries may have changed.
void TQzAttrCache::RebuildIndex() {
    size_t size = 2048;
    while (size < static_cast<size_t>(FCacheCount_) * 2) size *= 2;
    FSlots.assign(size, -1);
    for (int i = 1; i < FCacheCount_; ++i) InsertIndex(i);
    FLastCharAttrValid = false;
}

void TQzAttrCache::Remember(int index, const TQzCharAttr& ca) {
    FLastCharAttr = ca;
    FLastCharAttr.MaskHash = (static_cast<std::uint32_t>(QzCharAttrHash(ca.Values)) << 16) | ca.Mask();
    FLastCharAttrIndex = index;
    FLastCharAttrValid = true;
}

// Order of steps: the empty record maps to 0 without being stored, then the memo of the last
// record is checked, then the slot table, and only then is a new entry added.
int TQzAttrCache::GetIndex(const TQzCharAttr& ca) {
    if (ca.Mask() == 0) return 0;
    if (FLastCharAttrValid && FLastCharAttr.Equal(ca)) return FLastCharAttrIndex;
    const int found = FindIndex(ca, SlotHash(ca));
    if (found > 0) {
        Remember(found, FCache[static_cast<size_t>(found)]);
        return found;
    }
    // FCacheCount_ is the index the new record would get, so with the default limit the highest
    // index is 0xFFFFFF, which still fits the index bits of the attribute word.
    if (FCacheCount_ > FMaxIndex) {
        throw Error("Too many character attribute combinations: the attribute index is limited to 24 bits");
    }
    // Bookkeeping only: a count of 1001 raises FCacheMax from 1000 to 2000.
    if (FCacheCount_ > FCacheMax) FCacheMax += kCacheStep;
    const int index = FCacheCount_++;
    TQzCharAttr stored = ca;
    stored.MaskHash = (static_cast<std::uint32_t>(QzCharAttrHash(ca.Values)) << 16) | ca.Mask();
    FCache.push_back(stored);  // amortised growth; FCacheMax only counts the steps
    InsertIndex(index);
    Remember(index, stored);
    return index;
}

// Flag bits are stripped first. Index 0 yields the empty record and true; an unused index yields
// the empty record and false.
bool TQzAttrCache::GetCharAttr(std::uint32_t index, TQzCharAttr& ca) const {
    const std::uint32_t i = index & QzCF_IndexMask;
    if (i >= 1 && i < static_cast<std::uint32_t>(FCacheCount_)) {
        ca = FCache[i];
        return true;
    }
    ca = TQzCharAttr{};
    return i == 0;
}

void TQzAttrCache::SetCharAttr(std::uint32_t& index, const TQzCharAttr& ca) {
    index = static_cast<std::uint32_t>(GetIndex(ca)) | (index & QzCF_FlagMask);
}

// Every attribute word holding this index now reads the new record. The slot table is rebuilt
// because slot positions follow the old hash.
void TQzAttrCache::OverrideCharAttr(std::uint32_t index, const TQzCharAttr& ca) {
    const std::uint32_t i = index & QzCF_IndexMask;
    if (i < 1 || i >= static_cast<std::uint32_t>(FCacheCount_)) return;
    TQzCharAttr stored = ca;
    stored.MaskHash = (static_cast<std::uint32_t>(QzCharAttrHash(ca.Values)) << 16) | ca.Mask();
    FCache[i] = stored;
    RebuildIndex();  // the old value may now belong to a later equal entry
}

// All codes but the two style codes are copied over base. The style mask names which style bits
// source defines and CharStyleON gives their state. For example, bold on in base plus italic on in
// source gives mask 3 and ON 3. A mask given without CharStyleON turns its bits on.
bool TQzAttrCache::MergeCharAttr(const TQzCharAttr& base, const TQzCharAttr& source, TQzCharAttr& out) {
    out = base;
    if (source.Mask() == 0) return false;
    int m = 0;
    int on = -1;  // all bits when CharStyleON is not given
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        if (!source.Has(code)) continue;
        if (code == kCodeStyleMask) {
            m = source.Get(code);
        } else if (code == kCodeStyleOn) {
            on = source.Get(code);
        } else {
            out.Set(code, source.Get(code));
        }
    }
    // CharStyleON given without a mask defines exactly the bits it turns on.
    if (on > 0 && m == 0) m = on;
    if (m != 0) {
        const int v7 = out.Has(kCodeStyleOn) ? out.Get(kCodeStyleOn) : 0;
        const int v6 = out.Has(kCodeStyleMask) ? out.Get(kCodeStyleMask) : 0;
        out.Set(kCodeStyleMask, static_cast<std::uint16_t>(v6 | m));
        out.Set(kCodeStyleOn, static_cast<std::uint16_t>((v7 & ~(m & ~on)) | (m & on)));
    }
    return true;
}

bool TQzAttrCache::MergeCharAttr(const TQzCharAttr& base, std::uint32_t index, TQzCharAttr& out) const {
    const std::uint32_t i = index & QzCF_IndexMask;
    if (i < 1 || i >= static_cast<std::uint32_t>(FCacheCount_)) {
        out = base;
        return false;
    }
    return MergeCharAttr(base, FCache[i], out);
}

// A code survives only if both records have it with the same value. A style bit survives only if
// both masks have it and both ON states agree. For example, s with mask 3 and ON 1 against d with
// mask 1 and ON 0 keeps no style bits, so both style codes are dropped. The two AND steps give the
// same result in either order.
void TQzAttrCache::RemoveDifferentProps(TQzCharAttr& s, const TQzCharAttr& d) {
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        if (code == kCodeStyleMask) {
            s.Values[code - 1] &= d.Values[code - 1];
        } else if (code == kCodeStyleOn) {
            s.Values[kCodeStyleMask - 1] &= static_cast<std::uint16_t>(~(d.Values[code - 1] ^ s.Values[code - 1]));
        } else if (s.Values[code - 1] != d.Values[code - 1] || s.Has(code) != d.Has(code)) {
            s.Del(code);
        }
    }
    s.Values[kCodeStyleOn - 1] &= s.Values[kCodeStyleMask - 1];
    // A style mask left empty defines nothing: drop both style codes then.
    if (s.Values[kCodeStyleMask - 1] == 0) {
        s.Del(kCodeStyleMask);
        s.Del(kCodeStyleOn);
    } else {
        // The values were changed directly, so the presence bits of both style codes are set here.
        s.MaskHash |= (1u << (kCodeStyleMask - 1)) | (1u << (kCodeStyleOn - 1));
    }
}

void TQzAttrCache::RemoveDifferentProps(TQzCharAttr& source, std::uint32_t compareIndex) const {
    const std::uint32_t i = compareIndex & QzCF_IndexMask;
    if (i < 1 || i >= static_cast<std::uint32_t>(FCacheCount_)) return;
    RemoveDifferentProps(source, FCache[i]);
}

// Codes outside 1..16 throw. An unused currindex starts from the empty record. A value is
// truncated to 16 bits, so 70000 is stored as 4464.
std::uint32_t TQzAttrCache::GetNewIndex(std::uint32_t currindex, int valueindex, int value) {
    if (valueindex < 1 || valueindex > QzCharAttrCodes) throw Error("Invalid character attribute code");
    TQzCharAttr ca;
    GetCharAttr(currindex, ca);
    if (value < 0) {
        ca.Del(valueindex);
    } else {
        ca.Set(valueindex, static_cast<std::uint16_t>(value));
    }
    return static_cast<std::uint32_t>(GetIndex(ca)) | (currindex & QzCF_FlagMask);
}

// proc is called on the stored entries themselves. Each entry's hash is refreshed after its call,
// and the slot table is rebuilt at the end because positions may be stale. Nothing happens when
// proc is empty.
void TQzAttrCache::EnumCharAttr(void* param, const std::function<void(int, TQzCharAttr&, void*)>& proc) {
    if (!proc) return;
    const int count = FCacheCount_;
    for (int i = 1; i < count; ++i) {
        TQzCharAttr& e = FCache[static_cast<size_t>(i)];
        proc(i, e, param);
        e.MaskHash = (static_cast<std::uint32_t>(QzCharAttrHash(e.Values)) << 16) | e.Mask();
    }
    RebuildIndex();
}

}  // namespace lumvex
