// TQzRTFProps: fonts, palette, string pool, attached documents, resolution and font cache.
#include "document/rtf_props.h"

#include "document/qz_object.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "base/unicode.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

std::atomic<int> gLastStateId{0};  // process-wide state number

constexpr int kPaletteInitial = 255;
constexpr int kPaletteStep = 100;
// Pooled strings hold this character wherever the caller's text had a NUL code unit;
// AStringToNumber puts it in and ANumberToString turns it back into a NUL.
constexpr char16_t kNulStandIn = 0x26C0;  // keeps #0 inside pooled strings

// Strips code units up to 32 (space and control characters) from both ends, so u"  Arial\t"
// becomes u"Arial" and an all-blank string becomes empty.
std::u16string Trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= 32) ++b;
    while (e > b && s[e - 1] <= 32) --e;
    return std::u16string(s.substr(b, e - b));
}

// Equal lengths get a quick pass that folds only A-Z; if that fails and both strings are pure
// ASCII, the answer is false. Everything else, including strings of different length, is decided
// by comparing ToLowerFull of both.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() == b.size()) {
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i) {
            char16_t x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char16_t>(y + 32);
            same = x == y;
        }
        if (same) return true;
        if (std::all_of(a.begin(), a.end(), [](char16_t c) { return c < 0x80; }) &&
            std::all_of(b.begin(), b.end(), [](char16_t c) { return c < 0x80; })) {
            return false;
        }
    }
    return ToLowerFull(a) == ToLowerFull(b);
}

// Compares only the first prefix.size() units of s, so StartsNoCase(u"WINGDINGS 2", u"Wingdings")
// is true and a shorter s is always false.
bool StartsNoCase(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

// ---------------------------------------------------------------- links

TQzPropsLink::TQzPropsLink(TQzRTFProps* props) { BindProps(props); }

// Leaves the props' link list if the props still exist. If they were destroyed first, FRTFProps is
// already null and nothing is touched.
TQzPropsLink::~TQzPropsLink() { BindProps(nullptr); }

// The early return keeps a link from being inserted twice into the same list. Rebinding always
// unlinks from the old props before linking into the new ones.
void TQzPropsLink::BindProps(TQzRTFProps* props) {
    if (FRTFProps == props) return;
    if (FRTFProps) FRTFProps->Unlink(this);
    FRTFProps = props;
    if (FRTFProps) FRTFProps->Link(this);
}

// Pushes the link at the head of the props' doubly linked list in constant time.
void TQzRTFProps::Link(TQzPropsLink* link) {
    link->FLinkPrev = nullptr;
    link->FLinkNext = FLinks;
    if (FLinks) FLinks->FLinkPrev = link;
    FLinks = link;
}

// A link without a predecessor is the head, so FLinks moves on to its successor. The link's own
// pointers are cleared so that it is detached for a later Link.
void TQzRTFProps::Unlink(TQzPropsLink* link) {
    if (link->FLinkPrev) link->FLinkPrev->FLinkNext = link->FLinkNext;
    else FLinks = link->FLinkNext;
    if (link->FLinkNext) link->FLinkNext->FLinkPrev = link->FLinkPrev;
    link->FLinkPrev = link->FLinkNext = nullptr;
}

// ---------------------------------------------------------------- cache list

TQzCacheEntry* TQzCacheList::Lookup(const void* source) {
    // Linear search. A hit gets the next usage number unless it already holds the newest, which
    // keeps FUsedLast ordered by recent use for eviction.
    for (auto& e : FEntries) {
        if (e->Matches(source)) {
            if (e->FUsedLast != FUsageNr) e->FUsedLast = ++FUsageNr;
            return e.get();
        }
    }
    return nullptr;
}

// A capacity of 0 means no limit. When the cache is full, the entry with the smallest FUsedLast is
// erased first; with numbers 4, 7 and 5, the entry holding 4 goes.
TQzCacheEntry* TQzCacheList::Add(std::unique_ptr<TQzCacheEntry> entry) {
    if (FCapacity > 0 && FEntries.size() >= FCapacity) {
        auto oldest = std::min_element(FEntries.begin(), FEntries.end(),
                                       [](const auto& a, const auto& b) { return a->FUsedLast < b->FUsedLast; });
        FEntries.erase(oldest);
    }
    entry->FUsedLast = ++FUsageNr;
    FEntries.push_back(std::move(entry));
    return FEntries.back().get();
}

// ---------------------------------------------------------------- life cycle

TQzRTFProps::TQzRTFProps(DeviceEnvironment* environment)
    : FEnvironment(environment), FAttributes(this), FAttrInterface(this) {
    // Pool slot 0 is the empty string, so number 0 always means "no string". AStringToNumber
    // answers 0 for empty input and ANumberToString rejects numbers below 1.
    FAllStrings.emplace_back();
    FAllStringsIndex.emplace(std::u16string(), 0);
    // The style collections and the attribute helper exist before Init runs with its default
    // arguments. Init also resets the palette, the resolution and the font cache.
    FParStyles = std::make_unique<TQzRTFStyleCollection>(this);
    FNumStyles = std::make_unique<TQzRTFNumberStyleCollection>(this);
    FAttrHelper = std::make_unique<TQzStoredCharAttrInterface>(this);
    ResetPalette();
    Init();
}

// Created on first request, so props that never hold embedded objects carry no list.
TQzReferencedObjects& TQzRTFProps::ReferencedObjects() {
    if (!FReferencedObjects) FReferencedObjects = std::make_unique<TQzReferencedObjects>();
    return *FReferencedObjects;
}

TQzRTFProps::~TQzRTFProps() {
    // The embedded objects are destroyed first, while the styles and the attribute helper still
    // exist.
    FReferencedObjects.reset();
    FAttrHelper.reset();
    FParStyles.reset();
    FNumStyles.reset();
    // Sets and interfaces that outlive the props lose their back-pointer.
    while (FLinks) {
        // Each link is told while its FRTFProps still points here, then unlinked and left with a
        // null pointer. Unlinking the head advances FLinks, so the loop ends when every link is
        // gone.
        TQzPropsLink* link = FLinks;
        link->PropsDestroying();
        Unlink(link);
        link->FRTFProps = nullptr;
    }
}

void TQzRTFProps::Init(std::u16string_view defFont, bool alwaysFormatWithScreenRes) {
    // The font-cache key includes FStateID, so keys built after this call differ from those built
    // under the old tables.
    FStateID = ++gLastStateId;
    // Cached records name fonts and colours by index: remember what they named so they
    // can be pointed at the same fonts and colours in the new tables.
    std::vector<std::u16string> oldFonts;
    // The old font names and palette are copied before the tables are reset, because cached
    // records still hold the old indices.
    for (const auto& f : FFonts) oldFonts.push_back(f->Name);
    const std::vector<TColor> oldPalette = FPaletteEntries;
    const std::vector<bool> oldUsed = FPaletteEntriesUsed;

    FFonts.clear();
    // FFonts was just cleared, so the default font (Arial when none is given) lands at index 0.
    AddFontRaw(defFont.empty() ? std::u16string_view(u"Arial") : defFont);
    ResetPalette();
    BlackColorIndex = 15;
    FQzFAlwaysFormatWithScreenRes = alwaysFormatWithScreenRes;
    UpdateResolution();
    FFontCache.Clear();
    FNumStylesPending = true;

    // With at most one cached character record there is nothing to remap.
    if (FAttributes.CacheCount() <= 1) return;
    // In fontMap, -1 means "not looked up yet" and -2 means "searching". Indices that are out of
    // range or name an empty slot stay as they are. Otherwise the name is sought
    // case-insensitively in the new table and appended when absent. Example: old [Arial, Times]
    // with new [Courier] maps 0 to 1 and 1 to 2.
    std::vector<int> fontMap(oldFonts.size(), -1);
    auto mapFont = [&](int f) -> int {
        if (f < 0 || f >= static_cast<int>(oldFonts.size()) || oldFonts[static_cast<size_t>(f)].empty()) return f;
        int& m = fontMap[static_cast<size_t>(f)];
        if (m < 0) {
            m = -2;
            for (int i = 0; i < FontMaxAnz(); ++i) {
                if (EqualNoCase(FFonts[static_cast<size_t>(i)]->Name, oldFonts[static_cast<size_t>(f)])) m = i;
                if (m >= 0) break;
            }
            if (m < 0) m = AddFontRaw(oldFonts[static_cast<size_t>(f)]);
        }
        return m;
    };
    // Indices that are invalid or unused in the old palette are kept. So is an index whose new
    // entry holds the same colour, such as the standard colours. Any other colour is found or
    // allocated by FindMatchingColor.
    auto mapColor = [&](int c) -> int {
        if (c < 0 || c >= static_cast<int>(oldPalette.size()) || !oldUsed[static_cast<size_t>(c)]) return c;
        const TColor col = oldPalette[static_cast<size_t>(c)];
        if (c < static_cast<int>(FPaletteEntries.size()) && FPaletteEntriesUsed[static_cast<size_t>(c)] &&
            FPaletteEntries[static_cast<size_t>(c)] == col) {
            return c;  // standard entries keep their index
        }
        int nr = 0;
        FindMatchingColor(col, true, nr);
        return nr;
    };
    // Rewrites every cached character record in place: its font and its three colour references.
    FAttributes.EnumCharAttr(nullptr, [&](int, TQzCharAttr& ca, void*) {
        if (ca.Has(QzAT_CharFont)) ca.Set(QzAT_CharFont, static_cast<std::uint16_t>(mapFont(ca.Get(QzAT_CharFont))));
        for (int code : {QzAT_CharColor, QzAT_CharBGColor, QzAT_UnderlineColor}) {
            if (ca.Has(code)) ca.Set(code, static_cast<std::uint16_t>(mapColor(ca.Get(code))));
        }
    });
}

void TQzRTFProps::Assign(const TQzRTFProps& source) {
    // Without this guard, FFonts.clear() would empty the very table about to be copied.
    if (&source == this) return;
    FFonts.clear();
    for (const auto& f : source.FFonts) {
        // Only Name, Family and the charsets are copied, so IsSymbol, UseCount and any other field
        // keep a fresh TQzRTFFont's values.
        auto copy = std::make_unique<TQzRTFFont>();
        copy->Name = f->Name;
        copy->Family = f->Family;
        copy->Charsets = f->Charsets;
        // The copied count is capped at 11.
        copy->CharSetCount = std::min<std::uint8_t>(f->CharSetCount, 11);
        FFonts.push_back(std::move(copy));
    }
    NumPaletteEntries = source.NumPaletteEntries;
    FPaletteEntries = source.FPaletteEntries;
    FPaletteEntriesUsed = source.FPaletteEntriesUsed;
    BlackColorIndex = source.BlackColorIndex;
    FAllStrings = source.FAllStrings;
    FAllStringsIndex = source.FAllStringsIndex;
    // Cached records and font metrics are not copied. Both caches start empty.
    FAttributes.Clear();
    FFontCache.Clear();
    FNumStylesPending = source.FNumStylesPending;
    // Number styles are copied only when the source has built them; otherwise they stay pending
    // and NumberStyles builds them.
    if (!FNumStylesPending) FNumStyles->Assign(*source.FNumStyles);
    FParStyles->Assign(*source.FParStyles);
    FStateID = ++gLastStateId;
}

// Outline styles are built on the first access after construction, Init or Assign, then this flag
// stays false.
TQzRTFNumberStyleCollection& TQzRTFProps::NumberStyles() {
    if (FNumStylesPending) {
        FNumStylesPending = false;
        FNumStyles->InitOutlineStyles(false);
    }
    return *FNumStyles;
}

std::string TQzRTFProps::StylesheetQzCSS() const { return FParStyles->GetQzCSS(); }

void TQzRTFProps::SetStylesheetQzCSS(std::string_view text) { FParStyles->SetQzCSS(text, false, QzAllUsers); }

// ---------------------------------------------------------------- fonts

bool TQzRTFProps::FilterFontName(std::u16string& name) const {
    // With no preselected list, every name is accepted unchanged. An entry "key=value" turns a
    // name matching key (case-insensitively) into value; an entry without '=' keeps the name as
    // written in the entry. Example: [u"Helvetica=Arial"] turns u"helvetica" into u"Arial".
    if (FPreselectedFonts.empty()) return true;
    for (const auto& entry : FPreselectedFonts) {
        const size_t eq = entry.find(u'=');
        const std::u16string_view key = std::u16string_view(entry).substr(0, eq);
        if (EqualNoCase(key, name)) {
            name = eq == std::u16string::npos ? entry : entry.substr(eq + 1);
            return true;
        }
    }
    // A list of exactly one entry accepts any name and replaces it. With [u"Verdana"], u"Times"
    // becomes u"Verdana".
    if (FPreselectedFonts.size() == 1) {
        const auto& entry = FPreselectedFonts[0];
        const size_t eq = entry.find(u'=');
        name = eq == std::u16string::npos ? entry : entry.substr(eq + 1);
        return true;
    }
    return false;
}

// Reuses the first slot with an empty name, resetting all its fields. Otherwise it appends; either
// way it answers the index.
int TQzRTFProps::AddFontRaw(std::u16string_view name) {
    for (size_t i = 0; i < FFonts.size(); ++i) {
        if (FFonts[i]->Name.empty()) {
            *FFonts[i] = TQzRTFFont{};
            FFonts[i]->Name = std::u16string(name);
            return static_cast<int>(i);
        }
    }
    auto f = std::make_unique<TQzRTFFont>();
    f->Name = std::u16string(name);
    FFonts.push_back(std::move(f));
    return FontMaxAnz() - 1;
}

int TQzRTFProps::AddFontName(std::u16string_view name) {
    bool wasAdded = false;
    return AddFontName(name, wasAdded);
}

// For a list such as u"Foo, Bar", the first non-empty part the filter accepts is used, and -1
// means none was. An existing font of that name (any case) answers its index with wasAdded false.
// Otherwise BeforeAddFont may supply an index; failing that, the font is appended and AfterAddFont
// is told.
int TQzRTFProps::AddFontName(std::u16string_view currentFontName, bool& wasAdded) {
    wasAdded = false;
    std::u16string name = Trim(currentFontName);
    if (name.find(u',') != std::u16string::npos) {
        bool accepted = false;
        size_t start = 0;
        // Using <= visits the empty part after a trailing comma, which is then skipped.
        while (start <= name.size()) {
            size_t comma = name.find(u',', start);
            if (comma == std::u16string::npos) comma = name.size();
            std::u16string part = Trim(std::u16string_view(name).substr(start, comma - start));
            if (!part.empty() && FilterFontName(part)) {
                name = part;
                accepted = true;
                break;
            }
            start = comma + 1;
        }
        if (!accepted) return -1;
    } else if (!FilterFontName(name)) {
        return -1;
    }
    // Catches blank names and a filter entry that maps to an empty name.
    if (name.empty()) return -1;
    for (size_t i = 0; i < FFonts.size(); ++i) {
        if (!FFonts[i]->Name.empty() && EqualNoCase(FFonts[i]->Name, name)) return static_cast<int>(i);
    }
    if (BeforeAddFont) {
        int index = -1;
        BeforeAddFont(*this, name, index);
        if (index >= 0) return index;
    }
    int index = AddFontRaw(name);
    wasAdded = true;
    if (AfterAddFont) AfterAddFont(*this, name, index);
    return index;
}

// Null for any index outside 0..FontMaxAnz()-1. The setters below use this to ignore bad indices.
const TQzRTFFont* TQzRTFProps::Font(int fontNr) const {
    return fontNr >= 0 && fontNr < FontMaxAnz() ? FFonts[static_cast<size_t>(fontNr)].get() : nullptr;
}

std::u16string TQzRTFProps::GetFontName(int fontNr) const {
    const TQzRTFFont* f = Font(fontNr);
    if (!f) return {};
    // Only the reported name changes; the stored name stays "System" or "ArialMT".
    if (f->Name == u"System" || f->Name == u"ArialMT") return u"Arial";
    return f->Name;
}

void TQzRTFProps::SetFontName(int index, std::u16string_view name) {
    if (Font(index)) {
        FFonts[static_cast<size_t>(index)]->Name = std::u16string(name);
        // Resetting to tsIgnore makes GetFontIsSymbol judge the new name.
        FFonts[static_cast<size_t>(index)]->IsSymbol = tsIgnore;
    }
}

int TQzRTFProps::GetFontFamily(int fontNr) const {
    const TQzRTFFont* f = Font(fontNr);
    return f ? f->Family : 0;
}

void TQzRTFProps::SetFontFamily(int index, int family) {
    if (Font(index)) FFonts[static_cast<size_t>(index)]->Family = family;
}

void TQzRTFProps::ClearFonts() {
    // While FLocked is set the font table is kept.
    if (!FLocked) FFonts.clear();
}

bool TQzRTFProps::GetFontIsSymbol(int fontNr) {
    if (!Font(fontNr)) return false;
    TQzRTFFont& f = *FFonts[static_cast<size_t>(fontNr)];
    // Decided once per name and kept in IsSymbol until SetFontName or SetPreselectedFonts resets
    // it.
    if (f.IsSymbol == tsIgnore) {
        const bool sym = EqualNoCase(f.Name, u"Symbol") || StartsNoCase(f.Name, u"Wingdings") ||
                         EqualNoCase(f.Name, u"Webdings") || StartsNoCase(f.Name, u"Textil-Symbole");
        f.IsSymbol = sym ? tsTRUE : tsFALSE;
    }
    return f.IsSymbol == tsTRUE;
}

void TQzRTFProps::SetFontIsSymbol(int fontNr, bool isSymbol) {
    if (Font(fontNr)) FFonts[static_cast<size_t>(fontNr)]->IsSymbol = isSymbol ? tsTRUE : tsFALSE;
}

void TQzRTFProps::AddFontCharset(int fontNr, int charset) {
    // Charsets outside 0..255 are ignored, as are duplicates. A charset arriving when Charsets is
    // full is dropped.
    if (!Font(fontNr) || charset < 0 || charset > 255) return;
    TQzRTFFont& f = *FFonts[static_cast<size_t>(fontNr)];
    for (int i = 0; i < f.CharSetCount; ++i) {
        if (f.Charsets[static_cast<size_t>(i)] == charset) return;
    }
    if (f.CharSetCount < f.Charsets.size()) f.Charsets[f.CharSetCount++] = static_cast<std::uint8_t>(charset);
}

void TQzRTFProps::SetPreselectedFonts(std::vector<std::u16string> fonts) {
    // Sorted by full lower case. When the list is not empty, every named font matching neither
    // side of any entry is renamed Arial.
    std::sort(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return ToLowerFull(a) < ToLowerFull(b); });
    FPreselectedFonts = std::move(fonts);
    if (FPreselectedFonts.empty()) return;
    for (auto& f : FFonts) {
        if (f->Name.empty()) continue;
        bool listed = false;
        for (const auto& entry : FPreselectedFonts) {
            const size_t eq = entry.find(u'=');
            listed = listed || EqualNoCase(std::u16string_view(entry).substr(0, eq), f->Name) ||
                     (eq != std::u16string::npos && EqualNoCase(std::u16string_view(entry).substr(eq + 1), f->Name));
        }
        if (!listed) {
            f->Name = u"Arial";
            f->IsSymbol = tsIgnore;
        }
    }
}

// fontUse[i] is the count for font i. Every UseCount is reset, then set clamped to INT_MAX. Only
// positive counts with a name are ranked, and the stable sort keeps lower indices first on ties.
// Example: {5, 0, 9, 5} with maxCount 2 gives fonts 2 and 0.
std::vector<std::u16string> TQzRTFProps::GetFontFavorites(const std::vector<std::int64_t>& fontUse, int maxCount) {
    for (auto& f : FFonts) f->UseCount = 0;
    std::vector<std::pair<std::int64_t, int>> used;
    for (size_t i = 0; i < fontUse.size() && i < FFonts.size(); ++i) {
        FFonts[i]->UseCount = static_cast<int>(std::min<std::int64_t>(fontUse[i], INT_MAX));
        if (fontUse[i] > 0 && !FFonts[i]->Name.empty()) used.emplace_back(fontUse[i], static_cast<int>(i));
    }
    std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::u16string> names;
    for (const auto& u : used) {
        if (static_cast<int>(names.size()) >= maxCount) break;
        names.push_back(FFonts[static_cast<size_t>(u.second)]->Name);
    }
    return names;
}

// Groups cached records by font, charset and bold/italic, and charAttrMap[i] is record i's group.
// A missing font counts as 0. Example: mask bold|italic with ON bold yields bold only.
std::vector<TQzFontCharsetEntry> TQzRTFProps::GetFontCharsetList(std::vector<int>& charAttrMap, int ignore) const {
    std::vector<TQzFontCharsetEntry> list;
    const int count = FAttributes.CacheCount();
    charAttrMap.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const TQzCharAttr& ca = FAttributes.Entry(i);
        TQzFontCharsetEntry e;
        e.font = ca.Has(QzAT_CharFont) ? ca.Get(QzAT_CharFont) : 0;
        if (!(ignore & qzgfignore_Charset) && ca.Has(QzAT_CharCharset)) e.charset = ca.Get(QzAT_CharCharset);
        if (!(ignore & qzgfignore_Styles)) {
            // Without a CharStyleON value, every style in the mask counts as switched on.
            const int mask = ca.Has(QzAT_CharStyleMask) ? ca.Get(QzAT_CharStyleMask) : 0;
            const int on = ca.Has(QzAT_CharStyleON) ? ca.Get(QzAT_CharStyleON) : mask;
            e.styles = mask & on & (QzSTY(afsBold) | QzSTY(afsItalic));
        }
        auto it = std::find(list.begin(), list.end(), e);
        if (it == list.end()) it = list.insert(list.end(), e);
        charAttrMap[static_cast<size_t>(i)] = static_cast<int>(it - list.begin());
    }
    return list;
}

// ---------------------------------------------------------------- palette

void TQzRTFProps::ResetPalette() {
    // Indices 0..255 start unused and clNone, then the standard colours fill the first slots and
    // are marked used.
    NumPaletteEntries = kPaletteInitial;
    FPaletteEntries.assign(static_cast<size_t>(NumPaletteEntries) + 1, clNone);
    FPaletteEntriesUsed.assign(static_cast<size_t>(NumPaletteEntries) + 1, false);
    for (size_t i = 0; i < QzStandardColors.size(); ++i) {
        FPaletteEntries[i] = QzStandardColors[i];
        FPaletteEntriesUsed[i] = true;
    }
}

// Colour 0 and the standard text colour always map to index 0, which is then marked used. Every
// other colour gets the first used slot from 1 holding it, else the first unused slot.
bool TQzRTFProps::FindMatchingColor(TColor c, bool /*addColors*/, int& nr) {
    if (c == 0 || c == FStandardTextColor) {
        nr = 0;
        FPaletteEntriesUsed[0] = true;
        return true;
    }
    for (int i = 1; i <= NumPaletteEntries; ++i) {
        if (FPaletteEntriesUsed[static_cast<size_t>(i)] && FPaletteEntries[static_cast<size_t>(i)] == c) {
            nr = i;
            return true;
        }
    }
    for (int i = 1; i <= NumPaletteEntries; ++i) {
        if (!FPaletteEntriesUsed[static_cast<size_t>(i)]) {
            FPaletteEntriesUsed[static_cast<size_t>(i)] = true;
            FPaletteEntries[static_cast<size_t>(i)] = c;
            nr = i;
            return true;
        }
    }
    // With every slot used, the palette grows by 100. With 256 used slots, the colour lands at 256
    // and NumPaletteEntries becomes 355.
    nr = NumPaletteEntries + 1;
    NumPaletteEntries += kPaletteStep;
    FPaletteEntries.resize(static_cast<size_t>(NumPaletteEntries) + 1, clNone);
    FPaletteEntriesUsed.resize(static_cast<size_t>(NumPaletteEntries) + 1, false);
    FPaletteEntries[static_cast<size_t>(nr)] = c;
    FPaletteEntriesUsed[static_cast<size_t>(nr)] = true;
    return true;
}

int TQzRTFProps::AddColor(TColor color) {
    int nr = 0;
    return FindMatchingColor(color, true, nr) ? nr : 0;
}

int TQzRTFProps::AddColor(std::string_view colorName) { return AddColor(QzColorFromName(colorName, clNone)); }

int TQzRTFProps::AddColor(std::u16string_view colorName) { return AddColor(QzColorFromName(colorName, clNone)); }

TColor TQzRTFProps::GetColor(int colorIndex) const {
    // Reads any slot, used or not; indices outside the vector give clNone.
    if (colorIndex < 0 || colorIndex >= static_cast<int>(FPaletteEntries.size())) return clNone;
    return FPaletteEntries[static_cast<size_t>(colorIndex)];
}

TColor TQzRTFProps::GetColorTable(int index) const {
    const TColor c = GetColor(index);
    const DeviceEnvironment& env = Enviroment();
    // When printing with allColorsAreBlack, every colour except 0, white and clNone is printed as
    // 0.
    if (env.NowPrinting() && env.allColorsAreBlack && c != 0 && c != clWhite && c != clNone) return 0;
    return c;
}

void TQzRTFProps::SetColorTable(int index, TColor col) {
    // Never grows the palette. Indices beyond the vector are ignored.
    if (index < 0 || index >= static_cast<int>(FPaletteEntries.size())) return;
    FPaletteEntries[static_cast<size_t>(index)] = col;
    FPaletteEntriesUsed[static_cast<size_t>(index)] = true;
}

int TQzRTFProps::ColorTableCount() const {
    // Answers the highest used index plus one, so unused gaps below it count. With 0..16 and 40
    // used, the answer is 41.
    for (int i = NumPaletteEntries; i >= 0; --i) {
        if (FPaletteEntriesUsed[static_cast<size_t>(i)]) return i + 1;
    }
    return 0;
}

// ---------------------------------------------------------------- string pool

int TQzRTFProps::AStringToNumber(std::u16string_view s) {
    // The key is the full-lower-cased text, so u"Foo" and then u"FOO" share one number and the
    // first spelling stored is the one returned.
    if (s.empty()) return 0;
    std::u16string stored(s);
    std::replace(stored.begin(), stored.end(), u'\0', kNulStandIn);
    std::u16string key = ToLowerFull(stored);
    auto it = FAllStringsIndex.find(key);
    if (it != FAllStringsIndex.end()) return it->second;
    const int index = StringCount();
    FAllStrings.push_back(std::move(stored));
    FAllStringsIndex.emplace(std::move(key), index);
    return index;
}

std::u16string TQzRTFProps::ANumberToString(int number) const {
    // 0 and any number outside the pool give an empty string.
    if (number < 1 || number >= StringCount()) return {};
    std::u16string s = FAllStrings[static_cast<size_t>(number)];
    std::replace(s.begin(), s.end(), kNulStandIn, u'\0');
    return s;
}

int TQzRTFProps::AStringToNumberA(std::string_view utf8) { return AStringToNumber(Utf8ToUtf16(utf8)); }

std::string TQzRTFProps::ANumberToStringA(int number) const { return Utf16ToUtf8(ANumberToString(number)); }

// A separate helper owned by the caller, not FAttrHelper.
std::unique_ptr<TQzStoredCharAttrInterface> TQzRTFProps::AttrHelperCreate(std::uint32_t initCharAttr) {
    auto helper = std::make_unique<TQzStoredCharAttrInterface>(this);
    helper->SetCharAttr(initCharAttr);
    return helper;
}

// ---------------------------------------------------------------- resolution

DeviceEnvironment& TQzRTFProps::Enviroment() const { return FEnvironment ? *FEnvironment : DefaultDeviceEnvironment(); }

// A printer, when formatting to one, gives one value (the larger of its two DPIs). Otherwise the
// program screen DPI is used when fixed screen resolution is asked for, then the screen's own
// DPIs, and 96 without a screen. The result is at least 1.
void TQzRTFProps::UpdateResolution() {
    DeviceEnvironment& env = Enviroment();
    int x = 96, y = 96;
    if (FFormatToPrinter && env.printer) {
        x = y = std::max(env.printer->DpiX(), env.printer->DpiY());
    } else if (FQzFAlwaysFormatWithScreenRes) {
        x = y = env.programScreenDpi;
    } else if (env.screen) {
        x = env.screen->DpiX();
        y = env.screen->DpiY();
    }
    FXPixelsPerInchCache = std::max(1, x);
    FYPixelsPerInchCache = std::max(1, y);
}

void TQzRTFProps::SetFormatToPrinter(bool v) {
    FFormatToPrinter = v;
    UpdateResolution();
    // Cached metrics were measured at the old resolution.
    FFontCache.Clear();
}

void TQzRTFProps::SetAlwaysFormatWithScreenRes(bool v) {
    FQzFAlwaysFormatWithScreenRes = v;
    UpdateResolution();
    FFontCache.Clear();
}

// _SpecialRefCanvas wins, then the rules of UpdateResolution apply. The fixed device is rebuilt
// whenever the program screen DPI changes.
IReferenceDevice* TQzRTFProps::RefCanvas() {
    if (_SpecialRefCanvas) return _SpecialRefCanvas.get();
    DeviceEnvironment& env = Enviroment();
    if (FFormatToPrinter && env.printer) return env.printer.get();
    if (FQzFAlwaysFormatWithScreenRes) {
        if (!FScreenCanvas || FScreenCanvas->DpiX() != env.programScreenDpi) {
            FScreenCanvas = std::make_shared<FixedReferenceDevice>(env.programScreenDpi);
        }
        return FScreenCanvas.get();
    }
    // Null when the environment has no screen.
    return env.screen.get();
}

FontMetrics TQzRTFProps::MeasureFont(IMeasurer& measurer, const FontRequest& request) {
    // The DPI is forced to the Y resolution and the key carries FStateID, so a hit needs the same
    // request, resolution and tables.
    TQzFontCacheEntry::Key key{request, FStateID};
    key.request.dpi = FYPixelsPerInchCache;
    if (auto* hit = static_cast<TQzFontCacheEntry*>(FFontCache.Lookup(&key))) return hit->metrics;
    const FontMetrics m = measurer.Metrics(key.request);
    FFontCache.Add(std::make_unique<TQzFontCacheEntry>(key, m));
    return m;
}

// ---------------------------------------------------------------- documents

std::uint32_t TQzRTFProps::AttachRTFData(IQzAttachedDocument* doc) {
    // Null answers 0. A document is listed once, and the answer is the bit of its slot (an
    // existing slot or the first free one). With slots 0 and 1 taken, a new document gets 4. When
    // all slots are full it stays attached but gets 0.
    if (!doc) return 0;
    if (std::find(FAttachedRTFDataCollections.begin(), FAttachedRTFDataCollections.end(), doc) ==
        FAttachedRTFDataCollections.end()) {
        FAttachedRTFDataCollections.push_back(doc);
    }
    for (int i = 0; i < kDocumentSlots; ++i) {
        if (FRTFDataCollections[static_cast<size_t>(i)] == doc) return 1u << i;
    }
    for (int i = 0; i < kDocumentSlots; ++i) {
        if (!FRTFDataCollections[static_cast<size_t>(i)]) {
            FRTFDataCollections[static_cast<size_t>(i)] = doc;
            return 1u << i;
        }
    }
    return 0;
}

void TQzRTFProps::DetachRTFData(IQzAttachedDocument* doc) {
    // Frees the document's slot for the next AttachRTFData.
    std::erase(FAttachedRTFDataCollections, doc);
    for (auto& slot : FRTFDataCollections) {
        if (slot == doc) slot = nullptr;
    }
}

IQzAttachedDocument* TQzRTFProps::AttachedRTFData(int index) const {
    return index >= 0 && index < AttachedRTFDataCount() ? FAttachedRTFDataCollections[static_cast<size_t>(index)]
                                                          : nullptr;
}

void TQzRTFProps::ReformatAll() {
    // Works on a copy, so the callbacks may attach or detach documents while the loop runs.
    for (auto* d : std::vector<IQzAttachedDocument*>(FAttachedRTFDataCollections)) {
        d->PropsReformat();
        d->PropsBroadcast(1006);
    }
}

void TQzRTFProps::BroadcastToEngines(int id) {
    for (auto* d : std::vector<IQzAttachedDocument*>(FAttachedRTFDataCollections)) d->PropsBroadcast(id);
}

int TQzRTFProps::TextAreaWidth() const {
    // The width of the first attached document, and INT_MAX without any.
    return FAttachedRTFDataCollections.empty() ? INT_MAX : FAttachedRTFDataCollections.front()->PropsTextAreaWidth();
}

// ---------------------------------------------------------------- shading

TColor TQzRTFProps::AParColor(const TQzTextStyle* par, TColor parColorOverride, TColor& aParBGColor,
                              int& parShadingType, int& alpha) const {
    // Answers the paragraph's shading colour and reports its background, its shading type and an
    // alpha of 0..255.
    alpha = 0;
    aParBGColor = clWhite;
    parShadingType = par ? par->AGetDefInherited(QzAT_ShadingType, 0) : 0;
    const int shadingValue = par ? par->AGetDefInherited(QzAT_ShadingValue, 0) : 0;
    // Type 2 with a non-zero shading value is handled as type 0.
    if (parShadingType == 2 && shadingValue != 0) parShadingType = 0;
    int fg = -1, bg = -1;
    if (par) {
        if (!par->AGetInherited(QzAT_FGColor, fg)) fg = -1;
        if (!par->AGetInherited(QzAT_BGColor, bg)) bg = -1;
    }
    // A background equal to the foreground counts as none.
    if (bg >= 0 && bg == fg) bg = -1;
    // An override wins with type 0 and alpha 0.
    if (parColorOverride != clNone) {
        parShadingType = 0;
        return parColorOverride;
    }
    // Type 2, or no colours at all, gives white with alpha 0.
    if (parShadingType == 2 || (fg < 0 && bg < 0)) return clWhite;
    alpha = 255;
    TColor color = fg < 0 ? clWhite : GetColorTable(fg);
    aParBGColor = bg < 0 ? clWhite : GetColorTable(bg);
    int p = 0;
    // With a shading value, alpha is 255*p/100, so p=50 gives 127. The colour falls back to the
    // background when it is white, or when type is 0 and p is 0.
    if (par && par->AGetInherited(QzAT_ShadingValue, p)) {
        if ((parShadingType == 0 && p == 0) || color == clWhite) color = aParBGColor;
        alpha = static_cast<int>(255LL * p / 100);
    } else if (color == clWhite) {
        color = aParBGColor;
    }
    return color;
}

}  // namespace lumvex
