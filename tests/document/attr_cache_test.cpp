// The attribute cache: indexes, merging, difference folding and index maintenance.
#include <gtest/gtest.h>

#include <random>

#include "base/errors.h"
#include "document/char_attr.h"

namespace lumvex {
namespace {

// Values are cast to 16 bits, the width the record stores.
TQzCharAttr Rec(std::initializer_list<std::pair<int, int>> codes) {
    TQzCharAttr ca;
    for (auto [code, value] : codes) ca.Set(code, static_cast<std::uint16_t>(value));
    return ca;
}

// Each n gets its own record. Font size 100 + n % 60000 stays inside 16 bits, and the width counts
// the wraps. For example, n = 1 gives size 101, width 1, and n = 60001 gives size 101, width 2.
TQzCharAttr Distinct(int n) { return Rec({{QzAT_CharFontSize, 100 + n % 60000}, {QzAT_CharWidth, 1 + n / 60000}}); }

// Index 0 is the empty record, present from the start. Each new record takes the next index.
// Capacity grows in steps of 1000: the 1001st record lifts CacheMax from 1000 to 2000.
TEST(AttrCache, IndexesAscendFirstRecordWinsAndGrowInSteps) {
    TQzAttrCache cache;
    EXPECT_EQ(cache.GetIndex(TQzCharAttr{}), 0);
    EXPECT_EQ(cache.CacheCount(), 1) << "the empty record adds nothing";
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(cache.GetIndex(Distinct(i)), i);
    EXPECT_EQ(cache.CacheMax(), 1000);
    EXPECT_EQ(cache.GetIndex(Distinct(1001)), 1001);
    EXPECT_EQ(cache.CacheMax(), 2000);
    // Repeats, in any order, find the first index; the informational hash word is ignored.
    for (int i : {500, 1, 1001, 500, 999}) EXPECT_EQ(cache.GetIndex(Distinct(i)), i);
    TQzCharAttr withHash = Distinct(7);
    withHash.MaskHash |= 0xABCD0000;
    EXPECT_EQ(cache.GetIndex(withHash), 7);
    EXPECT_EQ(cache.CacheCount(), 1002);
}

// Fixed seed 42: 5000 records over codes 1..16 with values 0..4, many of them repeats. Every
// stored index must read back to a record whose lookup returns that same index. This can only hold
// if no two entries are equal.
TEST(AttrCache, RoundTripOfEveryIndexAfterRandomFill) {
    TQzAttrCache cache;
    std::mt19937 rng(42);
    for (int i = 0; i < 5000; ++i) {
        TQzCharAttr ca;
        for (int code = 1; code <= 16; ++code) {
            if (rng() % 4 == 0) ca.Set(code, static_cast<std::uint16_t>(rng() % 5));
        }
        cache.GetIndex(ca);
    }
    for (int i = 0; i < cache.CacheCount(); ++i) {
        TQzCharAttr ca;
        ASSERT_TRUE(cache.GetCharAttr(static_cast<std::uint32_t>(i), ca));
        ASSERT_EQ(cache.GetIndex(ca), i);
    }
}

// An attribute word keeps flag bits above the index. SetCharAttr replaces only the index, so
// 0xC0000005 becomes 0xC0000001 for bold at index 1. GetCharAttr ignores the flags, so 0x81000001
// reads index 1. An unused index fails and yields an empty record, while 0xFF000000 reads index 0.
TEST(AttrCache, WordFlagsSurviveAndBadIndexesReadEmpty) {
    TQzAttrCache cache;
    const TQzCharAttr bold = Rec({{QzAT_CharStyleMask, 1}, {QzAT_CharStyleON, 1}});
    std::uint32_t word = 0xC0000005;
    cache.SetCharAttr(word, bold);
    EXPECT_EQ(word, 0xC0000001u);
    TQzCharAttr out;
    EXPECT_TRUE(cache.GetCharAttr(0x81000001, out));
    EXPECT_EQ(out, bold);
    EXPECT_FALSE(cache.GetCharAttr(2, out));
    EXPECT_TRUE(out.Empty());
    EXPECT_TRUE(cache.GetCharAttr(0xFF000000, out));
    // GetNewIndex keeps the flag bits and returns the index of the record with one code changed. A
    // negative value drops the code again, giving back the bold index 1. Code 17 raises Error.
    const std::uint32_t changed = cache.GetNewIndex(0x40000001, QzAT_CharFontSize, 1100);
    EXPECT_EQ(changed & QzCF_FlagMask, 0x40000000u);
    ASSERT_TRUE(cache.GetCharAttr(changed, out));
    EXPECT_EQ(out.Get(QzAT_CharFontSize), 1100);
    EXPECT_EQ(cache.GetNewIndex(changed, QzAT_CharFontSize, -1), 0x40000001u) << "a negative value deletes";
    EXPECT_THROW(cache.GetNewIndex(1, 17, 0), Error);
}

// With a limit of 3, lookups of the three stored records still succeed. A fourth new record raises
// Error, and no existing index is handed out again.
TEST(AttrCache, FullCacheRaisesInsteadOfWrapping) {
    TQzAttrCache cache(nullptr, 3);
    for (int i = 1; i <= 3; ++i) cache.GetIndex(Distinct(i));
    EXPECT_EQ(cache.GetIndex(Distinct(2)), 2) << "known records still answer";
    EXPECT_THROW(cache.GetIndex(Distinct(4)), Error);
}

// OverrideCharAttr rewrites entry 1 in place. A lookup of the old value a must then miss and
// create index 2. After EnumCharAttr adds width 50 to the entries it visits, entry 1 matches font
// 2 with width 50, a again matches nothing and becomes 3, and entry 1's stored hash equals the
// hash of its new values.
TEST(AttrCache, ChangedEntriesLeaveNoStaleLastHit) {
    TQzAttrCache cache;
    const TQzCharAttr a = Rec({{QzAT_CharFont, 1}});
    const TQzCharAttr b = Rec({{QzAT_CharFont, 2}});
    ASSERT_EQ(cache.GetIndex(a), 1);  // now the remembered record
    cache.OverrideCharAttr(1, b);
    EXPECT_EQ(cache.GetIndex(b), 1);
    EXPECT_EQ(cache.GetIndex(a), 2) << "was 1: the last-hit copy still named the old value";
    cache.EnumCharAttr(nullptr, [](int, TQzCharAttr& ca, void*) { ca.Set(QzAT_CharWidth, 50); });
    EXPECT_EQ(cache.GetIndex(Rec({{QzAT_CharFont, 2}, {QzAT_CharWidth, 50}})), 1);
    EXPECT_EQ(cache.GetIndex(a), 3);
    EXPECT_EQ(cache.Entry(1).MaskHash >> 16, QzCharAttrHash(cache.Entry(1).Values)) << "hash refreshed";
}

// As the checks read them, code 6 is the style mask and code 7 the on-state.
struct MergeCase {
    const char* what;
    TQzCharAttr base, source;
    int mask, on;  // expected style codes, -1 = not set
    bool merged;
};

// With bold as the base (6=1, 7=1) and a source of 7=2, bit 2 joins both codes and gives 3/3. A
// mask bit without a state switches on. Mask 1 with state 0 turns bold off. Only an empty source
// reports no merge. An unused cache index gives back the base.
TEST(AttrCache, MergeOverlaysValuesAndStyleStates) {
    const TQzCharAttr bold = Rec({{6, 1}, {7, 1}});
    const MergeCase cases[] = {
        {"explicit off wins over a bold base", bold, Rec({{6, 1}, {7, 0}}), 1, 0, true},
        {"state without mask switches on", bold, Rec({{7, 2}}), 3, 3, true},
        {"mask without state switches on", TQzCharAttr{}, Rec({{6, 4}}), 4, 4, true},
        {"other bits of the base stay", Rec({{6, 3}, {7, 2}}), Rec({{6, 1}, {7, 1}}), 3, 3, true},
        {"empty source changes nothing", bold, TQzCharAttr{}, 1, 1, false},
        {"value codes only", TQzCharAttr{}, Rec({{3, 1200}}), -1, -1, true},
    };
    for (const auto& c : cases) {
        TQzCharAttr out;
        EXPECT_EQ(TQzAttrCache::MergeCharAttr(c.base, c.source, out), c.merged) << c.what;
        EXPECT_EQ(out.Has(6) ? out.Get(6) : -1, c.mask) << c.what;
        EXPECT_EQ(out.Has(7) ? out.Get(7) : -1, c.on) << c.what;
    }
    TQzAttrCache cache;
    TQzCharAttr out;
    EXPECT_FALSE(cache.MergeCharAttr(bold, 9, out)) << "unused index yields the base";
    EXPECT_EQ(out, bold);
}

// RemoveDifferentProps keeps in s only what agrees with d. Take s at 6=3, 7=1 against d at 6=1,
// 7=1: bit 1 is on in both and stays, while bit 2 is masked only in s and goes, leaving 1/1. Bold
// against an explicit off removes both codes.
TEST(AttrCache, RemoveDifferentPropsKeepsAgreement) {
    struct Case { const char* what; TQzCharAttr s, d, expected; };
    const Case cases[] = {
        {"bold against non-bold leaves bold undefined", Rec({{6, 1}, {7, 1}}), Rec({{6, 1}, {7, 0}}), TQzCharAttr{}},
        {"same font, other size", Rec({{1, 2}, {3, 1000}}), Rec({{1, 2}, {3, 1200}}), Rec({{1, 2}})},
        {"agreeing styles stay", Rec({{6, 3}, {7, 1}}), Rec({{6, 1}, {7, 1}}), Rec({{6, 1}, {7, 1}})},
        {"set against unset", Rec({{12, 0}}), TQzCharAttr{}, TQzCharAttr{}},
    };
    for (const auto& c : cases) {
        TQzCharAttr s = c.s;
        TQzAttrCache::RemoveDifferentProps(s, c.d);
        EXPECT_EQ(s, c.expected) << c.what;
    }
    TQzAttrCache cache;
    TQzCharAttr s = Rec({{1, 2}});
    cache.RemoveDifferentProps(s, 5);
    EXPECT_EQ(s, Rec({{1, 2}})) << "an unused index leaves the record";
}

}  // namespace
}  // namespace lumvex
