// Character attributes: the record TQzCharAttr, style and effect bits, the attribute word and TQzAttrCache.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/attr_codes.h"

namespace lumvex {

class TQzRTFProps;

// Style bits (a WrtStyle is a 16-bit set of them; bit n has the value 1 << n).
enum TOneWrtStyle : int {
    afsBold = 0,
    afsItalic = 1,
    afsUnderline = 2,
    afsStrikeOut = 3,
    afsSuper = 4,
    afsSub = 5,
    afsHidden = 6,
    afsUppercaseStyle = 7,
    afsSmallCaps = 8,
    afsLowercaseStyle = 9,
    afsNoProof = 10,
    afsDoubleStrikeOut = 11,
    afsButton = 12,
    afsProtected = 13,
    afsUserdefined = 14,
};
using WrtStyle = std::uint16_t;
inline constexpr WrtStyle QzSTY(TOneWrtStyle e) { return static_cast<WrtStyle>(1u << e); }

// A style name for dialogs and style listings.
struct TQzStyleName {
    const char* name;
    const char* title;
    WrtStyle mask;
};
inline constexpr std::array<TQzStyleName, 11> QzStyleNames{{
    {"Bold", "Bold", QzSTY(afsBold)},
    {"Italic", "Italic", QzSTY(afsItalic)},
    {"Underline", "Underline", QzSTY(afsUnderline)},
    {"Strike", "Strike out", QzSTY(afsStrikeOut)},
    {"Superscript", "Superscript", QzSTY(afsSuper)},
    {"Subscript", "Subscript", QzSTY(afsSub)},
    {"Hidden", "Hidden", QzSTY(afsHidden)},
    {"Uppercase", "Uppercase", QzSTY(afsUppercaseStyle)},
    {"Smallcaps", "Small caps", QzSTY(afsSmallCaps)},
    {"Lowercase", "Lowercase", QzSTY(afsLowercaseStyle)},
    {"Protected", "Protected", QzSTY(afsProtected)},
}};

// Bits of CharEffect.
inline constexpr int QzEFF_CustomStyleMask = 0x003F;  // bits 0..5: custom character style number
inline constexpr int QzEFF_Shadow = 0x0040;           // bit 6
inline constexpr int QzEFF_Emboss = 0x0080;           // bit 7
inline constexpr int QzEFF_Imprint = 0x0100;          // bit 8, engrave
inline constexpr int QzEFF_Outline = 0x0200;          // bit 9
inline constexpr int QzEFF_AnimationMask = 0x3800;    // bits 11..13: animation number
inline constexpr int QzEFF_AnimationShift = 11;

// Kinds of UnderlineMode.
enum TQzUnderlineMode : int {
    qzulPlain = 0,             // as given by afsUnderline
    qzulSingle = 1,
    qzulDotted = 2,
    qzulDashed = 3,
    qzulDashDot = 4,
    qzulDashDotDot = 5,
    qzulDouble = 6,
    qzulHeavyWave = 7,
    qzulLongDash = 8,
    qzulThick = 9,
    qzulThickDotted = 10,
    qzulThickDashed = 11,
    qzulThickDashDot = 12,
    qzulThickDashDotDot = 13,
    qzulThickLongDash = 14,
    qzulDoubleWave = 15,
    qzulWordsOnly = 16,
    qzulWave = 17,
    qzulCurly = 18,
    qzulNone = 200,            // explicitly no underline, overrides an inherited one
};

// The character attribute word: index in bits 0..23, flags in 24..31.
inline constexpr std::uint32_t QzCF_IndexMask = 0x00FFFFFF;
inline constexpr std::uint32_t QzCF_FlagMask = 0xFF000000;
inline constexpr std::uint32_t QzCF_HyphenPoint = 0x01000000;  // a hyphenation point lies here
inline constexpr std::uint32_t QzCF_SpellChecked = 0x02000000;  // spell-checked
inline constexpr std::uint32_t QzCF_Misspelled = 0x04000000;   // part of a misspelled word
inline constexpr std::uint32_t QzCF_AutoLink = 0x40000000;     // part of a detected web address
inline constexpr std::uint32_t QzCF_Deleted = 0x80000000;      // marked for deletion

inline constexpr int QzCharAttrCodes = 16;  // codes 1..16

// A combination of character attributes. Equality uses the mask (low 16 bits of
// MaskHash) and the values; the high word holds an informational hash.
struct TQzCharAttr {
    std::uint32_t MaskHash = 0;
    std::array<std::uint16_t, QzCharAttrCodes> Values{};  // Values[code - 1]; 0 where unset

    std::uint16_t Mask() const { return static_cast<std::uint16_t>(MaskHash); }
    bool Has(int code) const { return (MaskHash >> (code - 1)) & 1u; }
    std::uint16_t Get(int code) const { return Values[code - 1]; }
    void Set(int code, std::uint16_t v) {
        Values[code - 1] = v;
        MaskHash |= 1u << (code - 1);
    }
    void Del(int code) {
        Values[code - 1] = 0;
        MaskHash &= ~(1u << (code - 1));
    }
    bool Empty() const { return Mask() == 0; }
    bool Equal(const TQzCharAttr& o) const { return Mask() == o.Mask() && Values == o.Values; }
    bool operator==(const TQzCharAttr& o) const { return Equal(o); }
};

// 16-bit hash over the 32 value bytes (low byte of each value first): rotate left by
// 5, then xor the byte into the low 8 bits.
std::uint16_t QzCharAttrHash(const std::array<std::uint16_t, QzCharAttrCodes>& values);
// The same over any run of bytes.
std::uint16_t QzHash16(const std::uint8_t* bytes, size_t count);

// The attribute cache: every distinct record stored once, addressed by index.
// Indexes are handed out in ascending order without gaps, and an index keeps its
// meaning until Clear. Lookups go through a hash index beside the table.
class TQzAttrCache {
public:
    // maxIndex below the 24-bit limit serves tests of the full cache.
    explicit TQzAttrCache(TQzRTFProps* owner = nullptr, int maxIndex = static_cast<int>(QzCF_IndexMask));

    void Clear();
    // Index of an equal record, added when new; 0 for the empty record. Throws
    // Error when a new record would need an index above 24 bits.
    int GetIndex(const TQzCharAttr& ca);
    // The entry of the low 24 bits of index; false (and a zero record) beyond the used entries.
    bool GetCharAttr(std::uint32_t index, TQzCharAttr& ca) const;
    // index becomes GetIndex(ca) with the flag byte of index kept.
    void SetCharAttr(std::uint32_t& index, const TQzCharAttr& ca);
    // Replaces an entry in place; ignored for 0 and unused indexes.
    void OverrideCharAttr(std::uint32_t index, const TQzCharAttr& ca);
    // Overlays source on base.
    static bool MergeCharAttr(const TQzCharAttr& base, const TQzCharAttr& source, TQzCharAttr& out);
    bool MergeCharAttr(const TQzCharAttr& base, std::uint32_t index, TQzCharAttr& out) const;
    // Reduces source to what both records agree on.
    static void RemoveDifferentProps(TQzCharAttr& source, const TQzCharAttr& dest);
    void RemoveDifferentProps(TQzCharAttr& source, std::uint32_t compareIndex) const;
    // Entry of currindex with one code changed (deleted for a negative value), flags kept.
    std::uint32_t GetNewIndex(std::uint32_t currindex, int valueindex, int value);
    // Calls proc for every entry, which may change it in place.
    void EnumCharAttr(void* param, const std::function<void(int, TQzCharAttr&, void*)>& proc);

    int CacheCount() const { return FCacheCount_; }
    int CacheMax() const { return FCacheMax; }
    const TQzCharAttr& Entry(int index) const { return FCache[static_cast<size_t>(index)]; }

private:
    void Remember(int index, const TQzCharAttr& ca);
    void RebuildIndex();
    void InsertIndex(int index);
    int FindIndex(const TQzCharAttr& ca, std::uint64_t h) const;
    static std::uint64_t SlotHash(const TQzCharAttr& ca);

    TQzRTFProps* FRTFProps;          // owner, not owned
    std::vector<TQzCharAttr> FCache;  // entry 0 unused; 1..FCacheCount_-1 stored records
    int FCacheCount_ = 1;            // used entries including entry 0
    int FCacheMax = 1000;            // logical capacity, grows in steps of 1000
    TQzCharAttr FLastCharAttr;        // last record found or added, hash in the high word
    bool FLastCharAttrValid = false;
    int FLastCharAttrIndex = 0;
    std::vector<std::int32_t> FSlots;  // open-addressing index of FCache; -1 = free
    int FMaxIndex;                     // highest index handed out
};

}  // namespace lumvex
