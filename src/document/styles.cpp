// Style and numbering collections: ids, lookup by name, copying, default numbering and the style-sheet text.
#include "document/styles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <unordered_map>

#include "base/atomic_file.h"
#include "base/errors.h"
#include "base/limits.h"
#include "base/unicode.h"
#include "document/prop_text.h"
#include "document/rtf_props.h"

namespace lumvex {
namespace {

// Ids live in 24-bit property values (NumberStyle), so they stay below this.
constexpr int kMaxStyleId = 0x7FFFFF;

// Only spaces and tabs are trimmed from both ends; other whitespace stays.
std::u16string Trimmed(std::u16string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
    return std::u16string(s.substr(a, b - a));
}

// Only the ASCII letters a to z are raised; every other unit is copied as is.
std::u16string AsciiUpper(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return out;
}

std::string IntText(std::int64_t v) {
    // 24 bytes hold any int64 in decimal (at most 20 characters with the sign), so to_chars cannot
    // run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Each byte becomes one UTF-16 unit, so only ASCII text comes out unchanged.
std::u16string Ascii16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Parses all of s as a positive decimal id; 0 when it is not one.
int ParseId(std::u16string_view s) {
    std::string a;
    for (char16_t c : s) {
        // Any non-digit, including a sign or a blank, makes the whole text invalid.
        if (c < u'0' || c > u'9') return 0;
        a.push_back(static_cast<char>(c));
    }
    int v = 0;
    const auto r = std::from_chars(a.data(), a.data() + a.size(), v);
    // Empty text, overflow and values outside 1..kMaxStyleId all give 0; "007" gives 7.
    if (a.empty() || r.ec != std::errc() || r.ptr != a.data() + a.size() || v < 1 || v > kMaxStyleId) return 0;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- mode table and number texts

int QzModeOfNumberStyle(TQzNumberStyle s) {
    // A linear lookup in QzNumberStyleModes; styles without an entry get mode 0.
    for (const auto& m : QzNumberStyleModes)
        if (m.style == s) return m.mode;
    return 0;
}

TQzNumberStyle QzNumberStyleOfMode(int mode) {
    // The reverse lookup returns the first style with that mode, or qz_none when there is none.
    for (const auto& m : QzNumberStyleModes)
        if (m.mode == mode) return m.style;
    return qz_none;
}

bool QzIsNonCountingMode(int mode) { return (mode >= 7 && mode <= 19) || mode == 24; }

std::u16string QzNumberInMode(int mode, std::int64_t n) {
    // Mode 1 is decimal and mode 23 is decimal with a leading "0" (12 becomes "012"). Modes 2 and
    // 3 are upper and lower Roman, and 4 and 5 upper and lower letters. Any other mode yields an
    // empty text.
    switch (mode) {
        case 1: return Ascii16(IntText(n));
        case 23: return u"0" + Ascii16(IntText(n));
        case 2:
        case 3: {
            if (n < 1) return {};
            if (n > 3999) return Ascii16(IntText(n));  // no standard Roman form; keeps the text short
            // Greedy subtraction from the largest value: 1994 takes M, CM, XC, IV and gives
            // "MCMXCIV".
            static constexpr struct { int v; const char* s; } kRoman[] = {
                {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"},
            };
            std::u16string out;
            for (const auto& r : kRoman) {
                while (n >= r.v) {
                    // Mode 3 lowers each ASCII capital by adding 32.
                    for (const char* p = r.s; *p; ++p) out.push_back(static_cast<char16_t>(mode == 3 ? *p + 32 : *p));
                    n -= r.v;
                }
            }
            return out;
        }
        case 4:
        case 5: {
            if (n < 1) return {};
            // Letters count like spreadsheet columns: 1 is "a", 26 "z", 27 "aa", 28 "ab", up to
            // 702 "zz"; 703 starts again at "a".
            std::int64_t v = (n - 1) % 702 + 1;  // "a".."zz", then again
            const char16_t base = mode == 4 ? u'A' : u'a';
            std::u16string out;
            while (v > 0) {
                // Decrementing before each digit makes the base-26 digits run 1..26 instead of
                // 0..25. For 28, v becomes 27 and 27 % 26 = 1 gives 'b'; then v = 1 is decremented
                // to 0, which gives 'a'.
                --v;
                out.insert(out.begin(), static_cast<char16_t>(base + v % 26));
                v /= 26;
            }
            return out;
        }
        default: return {};
    }
}

// ---------------------------------------------------------------- element

TQzRTFStyleElement::TQzRTFStyleElement(TQzRTFStyleCollection* owner, int id)
    : TQzTextStyle(owner->RTFProps()), FOwner(owner) {
    FElementId = id;
    // The id is given by the owner, and the kind follows whether the owning collection holds
    // numbering styles.
    FKind = owner->IsNumbering() ? qzIsNumberStyle : qzIsParStyle;
}

void TQzRTFStyleElement::SetTextStyle(const TQzTextStyle& source) {
    // Assign carries the attributes; tab stops are copied separately.
    Assign(source);
    TabstopAssign(source);
}

void TQzRTFStyleElement::SetName(std::u16string_view name) {
    // The cached name parts are refreshed and the owner's search caches dropped, since a rename
    // can make a remembered miss wrong.
    TQzTextStyle::SetName(name);
    SyncName();
    FOwner->NamesChanged();
}

void TQzRTFStyleElement::SyncName() const {
    // Recomputes only when the name differs from the cached FFullName, or when the name is empty
    // while a lowercase part is still cached.
    if (FFullName == GetName() && !(FFullName.empty() && !FLowercaseName.empty())) return;
    FFullName = GetName();
    const size_t blank = GetName().find(u' ');
    // The part before the first blank, lowercased, is what FindStyle matches against. The rest,
    // trimmed and in ASCII capitals, is the CSS class. "Heading intro " gives "heading" and
    // "INTRO"; a name without a blank has no class.
    FLowercaseName = ToLowerFull(std::u16string_view(GetName()).substr(0, blank));
    FCSSClassName = blank == std::u16string::npos ? std::u16string() : AsciiUpper(Trimmed(std::u16string_view(GetName()).substr(blank + 1)));
}

std::u16string TQzRTFStyleElement::NameNoSpace() const {
    std::u16string s = GetName();
    std::replace(s.begin(), s.end(), u' ', u'_');
    return s;
}

// The description is kept in the QzAT_PAR_NAME attribute, not in the name.
std::u16string TQzRTFStyleElement::Description() const { return AGetStringPropW(QzAT_PAR_NAME); }
void TQzRTFStyleElement::SetDescription(std::u16string_view text) { ASetStringPropW(QzAT_PAR_NAME, text); }

bool TQzRTFStyleElement::IsDefault() const { return FOwner->FDefaultID == FElementId; }

void TQzRTFStyleElement::SetIsDefault(bool value) {
    // Turning the flag off clears the owner's default only when this element is the current one;
    // -1 means the collection has no default.
    if (value) FOwner->FDefaultID = FElementId;
    else if (IsDefault()) FOwner->FDefaultID = -1;
}

std::string TQzRTFStyleElement::DisplayText() const {
    // Name, "=" and the element's attribute text: the same form as one line of GetQzCSS, apart
    // from the default and lock flags.
    return Utf16ToUtf8(GetName()) + "=" + AGetQzSS(true, true, true, false, false);
}

// ---------------------------------------------------------------- collection

TQzRTFStyleCollection::TQzRTFStyleCollection(TQzRTFProps* props) : FStyleRTFProps(props) {}
TQzRTFStyleCollection::~TQzRTFStyleCollection() = default;

std::unique_ptr<TQzRTFStyleElement> TQzRTFStyleCollection::CreateElement(int id) {
    return std::make_unique<TQzRTFStyleElement>(this, id);
}

void TQzRTFStyleCollection::NamesChanged() {
    // Drops the remembered misses and the last-hit cache of GetStyle(int), both of which depend on
    // the names and positions of the items. Every change to names or to the item list calls it.
    FNotAvailableStyles.clear();
    FMissOrder.clear();
    FLastStyleNr = 0;
}

void TQzRTFStyleCollection::RememberMiss(std::u16string key) {
    // The miss set is bounded: at kMaxRememberedMisses entries, the oldest by insertion order is
    // removed first. A key already present is not appended to the order again.
    if (FNotAvailableStyles.size() >= kMaxRememberedMisses) {
        FNotAvailableStyles.erase(FMissOrder.front());
        FMissOrder.pop_front();
    }
    if (FNotAvailableStyles.insert(key).second) FMissOrder.push_back(std::move(key));
}

void TQzRTFStyleCollection::Clear() {
    // With qzNeverClearStyles the collection keeps everything. Otherwise the id counter restarts
    // at 100, so the next automatic id is 101.
    if (LockMode & qzNeverClearStyles) return;
    FItems.clear();
    FStyleNr = 100;
    FDefaultID = -1;
    FSelectedStyle = nullptr;
    FCurrID = FCurrGroup = 0;
    NamesChanged();
}

void TQzRTFStyleCollection::DeleteAt(size_t index) {
    // The selected and default references are dropped before the erase, since they would otherwise
    // refer to a destroyed element.
    if (FItems[index].get() == FSelectedStyle) FSelectedStyle = nullptr;
    if (FItems[index]->id() == FDefaultID) FDefaultID = -1;
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
    NamesChanged();
}

void TQzRTFStyleCollection::ClearStyles(std::uint32_t usedByMask) {
    if (LockMode & qzNeverClearStyles) return;
    // Walks from the end so that deleting an item does not shift the items still to visit. An
    // element is deleted when it shares any bit with usedByMask and is not locked with
    // qzClearDoesNotDelete.
    for (size_t i = FItems.size(); i-- > 0;) {
        const TQzRTFStyleElement& e = *FItems[i];
        if ((e.FUsedBy & usedByMask) && !(e.FLock & qzClearDoesNotDelete)) DeleteAt(i);
    }
}

TQzRTFStyleElement* TQzRTFStyleCollection::AddWithId(std::u16string_view styleName, int id) {
    if (id == 0) {
        // Id 0 asks for the next id after FStyleNr.
        if (FStyleNr >= kMaxStyleId) throw Error("Too many styles");
        id = FStyleNr + 1;
    }
    if (id < 0 || id > kMaxStyleId) throw Error("Invalid style id " + IntText(id));
    // Explicit ids must be unused; a duplicate throws rather than creating a second element with
    // the same id.
    if (GetStyle(id)) throw Error("Duplicate style id " + IntText(id));
    // FStyleNr follows the highest id seen, so with FStyleNr 100, an explicit id 250 makes the
    // next automatic id 251.
    if (id > FStyleNr) FStyleNr = id;  // ids are never handed out twice
    auto e = CreateElement(id);
    e->StoreName(styleName);
    FItems.push_back(std::move(e));
    NamesChanged();
    return FItems.back().get();
}

TQzRTFStyleElement* TQzRTFStyleCollection::Add(std::u16string_view styleName, std::uint32_t usedByMask) {
    const std::u16string name = Trimmed(styleName);
    // Blank names never match, so each call with one creates a new unnamed element. A name found
    // for the same users is reused, and only a newly created element is broadcast to the engines.
    TQzRTFStyleElement* e = name.empty() ? nullptr : FindStyle(name, {}, usedByMask);
    if (!e) {
        e = AddWithId(name, 0);
        e->FUsedBy = usedByMask;
        if (FStyleRTFProps) FStyleRTFProps->BroadcastToEngines(1042);
    }
    FSelectedStyle = e;
    return e;
}

TQzTextStyle* TQzRTFStyleCollection::AddStyle(std::u16string_view styleName, std::uint32_t usedByMask) {
    const std::u16string name = Trimmed(styleName);
    // The same lookup and creation as Add, without the broadcast to the engines.
    TQzRTFStyleElement* e = name.empty() ? nullptr : FindStyle(name, {}, usedByMask);
    if (!e) {
        e = AddWithId(name, 0);
        e->FUsedBy = usedByMask;
    }
    FSelectedStyle = e;
    return e;
}

int TQzRTFStyleCollection::AddCopy(const TQzRTFStyleElement* sourceStyle) {
    if (!sourceStyle) return 0;
    // A style of this collection is already here, so its own id is returned; nullptr gives 0.
    if (sourceStyle->Collection() == this) return sourceStyle->id();
    // The chain source, base, base of base ... ending at the first repeat (a loop) or
    // at the depth limit; copied from the far end so that each base exists first.
    const TQzRTFStyleCollection* src = sourceStyle->Collection();
    std::vector<const TQzRTFStyleElement*> chain{sourceStyle};
    while (static_cast<int>(chain.size()) < limits::kMaxStyleDepth) {
        const TQzRTFStyleElement* base = src->GetStyle(chain.back()->Own().FStyle);
        if (!base || std::find(chain.begin(), chain.end(), base) != chain.end()) break;
        chain.push_back(base);
    }
    int baseId = 0;
    // For Quote based on Body based on Normal, Normal is copied with base 0, Body gets Normal's
    // new id and Quote gets Body's; the id returned is Quote's.
    for (size_t i = chain.size(); i-- > 0;) {
        const TQzRTFStyleElement* s = chain[i];
        // Elements are matched by full name, case-insensitively. An existing one is reused
        // untouched, including its own base, and only its id is passed on to the next copy.
        TQzRTFStyleElement* here = GetStyle(s->Name());
        if (!here) {
            here = AddWithId(s->Name(), 0);
            here->FKind = s->FKind;
            here->Assign(*s);
            here->TabstopAssign(*s);
            // The unresolved base name is removed because the base is set directly from the chain.
            here->ADel(QzAT_UnresolvedBaseStyle);
            here->Own().FStyle = baseId;
        }
        baseId = here->id();
    }
    return baseId;
}

TQzRTFStyleElement* TQzRTFStyleCollection::Found(TQzRTFStyleElement* e) {
    // Records the id and group of the last search result; a miss sets both to 0.
    FCurrID = e ? e->id() : 0;
    FCurrGroup = e ? e->FGroup : 0;
    return e;
}

TQzRTFStyleElement* TQzRTFStyleCollection::FindStyle(std::u16string_view styleName, std::u16string_view styleClass,
                                                     std::uint32_t usedByMask) {
    // The mask is part of the key: a miss for one user says nothing about another.
    std::u16string missKey = std::u16string(styleName) + u"&" + std::u16string(styleClass) + u"&" +
                             Ascii16(IntText(usedByMask));
    // With FOptimizedSearch, a remembered miss for the same name, class and mask returns at once
    // without scanning.
    if (FOptimizedSearch && FNotAvailableStyles.count(missKey)) return Found(nullptr);
    TQzRTFStyleElement* hit = nullptr;
    // A name containing a blank is compared whole and case-insensitively against every element's
    // name, ignoring the class and usedByMask; the first match wins.
    if (styleName.find(u' ') != std::u16string_view::npos) {
        const std::u16string key = ToLowerFull(styleName);
        for (const auto& e : FItems) {
            if (e->GetName().size() == styleName.size() && ToLowerFull(e->GetName()) == key) {
                hit = e.get();
                break;
            }
        }
    } else {
        std::u16string_view n = styleName;
        // A leading dot, as in ".quote", is dropped. The name is then matched against the
        // lowercase part of each element whose users share a bit with usedByMask.
        if (!n.empty() && n.front() == u'.') n.remove_prefix(1);
        const std::u16string name = ToLowerFull(n);
        auto matches = [&](const TQzRTFStyleElement& e, const std::u16string& key) {
            return (e.FUsedBy & usedByMask) && e.LowercaseName().size() == key.size() && e.LowercaseName() == key;
        };
        if (styleClass.empty()) {
            // Without a class, the last matching element that has no CSS class is taken.
            for (const auto& e : FItems)
                if (matches(*e, name) && e->CSSClassName().empty()) hit = e.get();
        } else {
            const std::u16string cls = ToLowerFull(styleClass);
            // With a class, the lookup first tries an element whose lowercase part is
            // "class.name", then "name.class", then plain "name".
            const std::u16string k1 = cls + u"." + name;
            for (const auto& e : FItems) {
                if (matches(*e, k1)) {
                    hit = e.get();
                    break;
                }
            }
            // For each of the two later keys, an element whose CSS class equals styleClass wins at
            // once. Otherwise the last classless match of that key is used before the next key is
            // tried.
            for (const std::u16string& key : {name + u"." + cls, name}) {
                if (hit) break;
                TQzRTFStyleElement* plain = nullptr;
                for (const auto& e : FItems) {
                    if (!matches(*e, key)) continue;
                    // The class is compared as passed against the stored upper-case form, so
                    // "INTRO" matches a class made from "intro" and "intro" does not.
                    if (e->CSSClassName() == styleClass) {
                        hit = e.get();
                        break;
                    }
                    if (e->CSSClassName().empty()) plain = e.get();
                }
                if (!hit) hit = plain;
            }
        }
    }
    // Only misses are cached, and only when FOptimizedSearch is on.
    if (!hit && FOptimizedSearch) RememberMiss(std::move(missKey));
    return Found(hit);
}

TQzRTFStyleElement* TQzRTFStyleCollection::GetStyle(int styleNr) const {
    // Id 0 means no style.
    if (styleNr == 0) return nullptr;
    // A one-entry cache of the last hit is checked against the id at that position, since
    // deletions shift the items.
    if (FLastStyleNr == styleNr && FLastStyleI < FItems.size() && FItems[FLastStyleI]->id() == styleNr)
        return FItems[FLastStyleI].get();
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->id() == styleNr) {
            FLastStyleNr = styleNr;
            FLastStyleI = i;
            return FItems[i].get();
        }
    }
    return nullptr;
}

TQzRTFStyleElement* TQzRTFStyleCollection::GetStyle(std::u16string_view styleName) const {
    // Compares full names case-insensitively and returns the first match; usedByMask and classes
    // play no part here.
    if (styleName.empty()) return nullptr;
    const std::u16string key = ToLowerFull(styleName);
    for (const auto& e : FItems)
        if (ToLowerFull(e->GetName()) == key) return e.get();
    return nullptr;
}

std::u16string TQzRTFStyleCollection::GetStyleName(int styleNr) const {
    const TQzRTFStyleElement* e = GetStyle(styleNr);
    return e ? e->GetName() : std::u16string();
}

int TQzRTFStyleCollection::GetID(const TQzTextStyle* style) const {
    // Compares pointers, so a style of another collection gives 0 even if an element here has the
    // same name.
    for (const auto& e : FItems)
        if (e.get() == style) return e->id();
    return 0;
}

int TQzRTFStyleCollection::GetID(std::u16string_view styleName) const {
    const TQzRTFStyleElement* e = GetStyle(styleName);
    return e ? e->id() : 0;
}

int TQzRTFStyleCollection::IndexOf(const TQzRTFStyleElement* style) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == style) return static_cast<int>(i);
    return -1;
}

TQzRTFStyleElement* TQzRTFStyleCollection::GetTextStyleGroup(int styleNr, int levelNr) const {
    TQzRTFStyleElement* s = GetStyle(styleNr);
    // A missing or ungrouped style is returned as it is (nullptr when missing).
    if (!s || s->FGroup == 0) return s;
    // Otherwise the first member of the same group at levelNr replaces it; when the group has no
    // such level, the original style comes back.
    for (const auto& e : FItems)
        if (e->FGroup == s->FGroup && e->FLevelInGroup == levelNr) return e.get();
    return s;
}

TQzRTFStyleElement* TQzRTFStyleCollection::FindEqual(const TQzTextStyle* likeThisStyle, int maxIndex) const {
    if (!likeThisStyle) return nullptr;
    // maxIndex is inclusive, and the style itself is never reported as its own equal.
    for (int i = 0; i <= maxIndex && i < Count(); ++i) {
        TQzRTFStyleElement* e = Item(i);
        if (e != likeThisStyle && e->AIsEqual(*likeThisStyle)) return e;
    }
    return nullptr;
}

TQzCheckStyleIntegrityResult TQzRTFStyleCollection::CheckStyleIntegrity(const TQzTextStyle* first, int styleNr) const {
    // Walks the base chain from styleNr. Reaching first (the style whose base is being set) or any
    // style seen earlier means a loop. Setting A's base to B while B is based on A: the walk from
    // B reaches A and reports a circular reference. An unknown id is reported as unknown.
    if (styleNr == 0) return qzStyleOk;
    const TQzRTFStyleElement* s = GetStyle(styleNr);
    if (!s) return qzStyleUnknown;
    std::vector<const TQzRTFStyleElement*> visited;
    while (s) {
        if (s == first || std::find(visited.begin(), visited.end(), s) != visited.end()) return qzStyleCircularReference;
        visited.push_back(s);
        s = GetStyle(s->Own().FStyle);
    }
    return qzStyleOk;
}

int TQzRTFStyleCollection::GetStringList(std::vector<std::u16string>& list, bool addDefault,
                                         std::u16string_view thisName) const {
    list.clear();
    std::vector<std::u16string> names;
    AssignNamesTo(names);
    // Sorted by lowercase name, so case does not affect the order.
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return ToLowerFull(a) < ToLowerFull(b);
    });
    // The three fixed entries come first, so names start at index 3.
    if (addDefault) list = {u"<default>", u"<Edit Style...>", u"<New Style...>"};
    list.insert(list.end(), names.begin(), names.end());
    // An empty thisName selects "<default>" (index 0) when the fixed entries are present, and -1
    // otherwise.
    if (thisName.empty()) return addDefault ? 0 : -1;
    const std::u16string key = ToLowerFull(thisName);
    // The search starts after the fixed entries, so a style named like one of them is still found
    // at its own entry.
    for (size_t i = addDefault ? 3 : 0; i < list.size(); ++i)
        if (ToLowerFull(list[i]) == key) return static_cast<int>(i);
    return -1;
}

void TQzRTFStyleCollection::AssignNamesTo(std::vector<std::u16string>& list) const {
    // Appends without clearing the list and skips unnamed elements.
    for (const auto& e : FItems)
        if (!e->GetName().empty()) list.push_back(e->GetName());
}

void TQzRTFStyleCollection::Assign(const TQzRTFStyleCollection& source) {
    if (&source == this) return;
    auto baseName = [](const TQzRTFStyleElement& s) {
        // The base is carried over by name. A missing base, or one that is the style itself, gives
        // an empty name, which GetID turns into 0.
        const TQzRTFStyleElement* b = s.Collection()->GetStyle(s.Own().FStyle);
        return b && b != &s ? b->GetName() : std::u16string();
    };
    // With qzNeverClearStyles nothing is added or removed: only elements of the same name take the
    // source's attributes, plus a base of the same name if one exists here.
    if (LockMode & qzNeverClearStyles) {
        for (const auto& s : source.FItems) {
            TQzRTFStyleElement* e = GetStyle(s->GetName());
            if (!e) continue;
            e->SetTextStyle(*s);
            e->Own().FStyle = GetID(baseName(*s));
        }
        NamesChanged();
        return;
    }
    // Otherwise the collection is rebuilt with the source's ids. Bases are connected in a second
    // pass because a base may come after its user in the source.
    Clear();
    for (const auto& s : source.FItems) {
        TQzRTFStyleElement* e = AddWithId(s->GetName(), s->id());
        e->FKind = s->FKind;
        e->FLock = s->FLock;
        e->FGroup = s->FGroup;
        e->FLevelInGroup = s->FLevelInGroup;
        e->FUsed = s->FUsed;
        e->FHidden = s->FHidden;
        e->FUsedBy = s->FUsedBy;
        e->SetTextStyle(*s);
        // Base and next-style links are cleared in the first pass, since the styles they name may
        // not exist yet; the second pass restores them by name.
        e->Own().FStyle = 0;
        e->ADel(QzAT_UnresolvedBaseStyle);
        e->ADel(QzAT_NextStyleName);
    }
    for (const auto& s : source.FItems) {
        TQzRTFStyleElement* e = GetStyle(s->id());
        e->Own().FStyle = GetID(baseName(*s));
        if (s->AHasAttrib(QzAT_NextStyleName)) e->SetNextStyleName(s->NextStyleName());
    }
    // FStyleNr keeps the larger value, so ids handed out by either collection are not given out
    // again.
    FStyleNr = std::max(FStyleNr, source.FStyleNr);
    FCurrID = source.FCurrID;
    FCurrGroup = source.FCurrGroup;
    FDefaultID = source.FDefaultID;
    FOptimizedSearch = source.FOptimizedSearch;
    NamesChanged();
}

// ---------------------------------------------------------------- style-sheet text

std::string TQzRTFStyleCollection::GetQzCSS() const {
    std::string out;
    for (const auto& e : FItems) {
        // Each named element gives one line made of "name=", its flags, then its attribute text,
        // ended by CRLF; unnamed elements are left out.
        if (e->GetName().empty()) continue;
        out += Utf16ToUtf8(e->GetName()) + "=";
        if (e->IsDefault()) out += "Default:1;";
        if (e->FLock & qzClearDoesNotDelete) out += "NoClear:1;";
        if (e->FLock & qzLoadDoesNotOverride) out += "NoOverride:1;";
        out += e->AGetQzSS(true, true, true, false, false);
        out += "\r\n";
    }
    return out;
}

void TQzRTFStyleCollection::SetQzCSS(std::string_view allStyles, bool merge, std::uint32_t usedByMask) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at every CR or LF and drops empty pieces, so CRLF, LF and CR endings all give the
    // same lines, and empty input gives none.
    while (start <= allStyles.size()) {
        size_t end = allStyles.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = allStyles.size();
        if (end > start) lines.emplace_back(allStyles.substr(start, end - start));
        start = end + 1;
    }
    SetQzCSS(lines, merge, usedByMask);
}

TQzRTFStyleElement* TQzRTFStyleCollection::StyleForLine(std::u16string_view name, bool merge, std::uint32_t usedByMask) {
    if (merge) {
        // When merging, an existing element locked with qzLoadDoesNotOverride makes the line be
        // skipped. Any other existing element loses its attributes and gains the users in
        // usedByMask.
        if (TQzRTFStyleElement* e = GetStyle(name)) {
            if (e->FLock & qzLoadDoesNotOverride) return nullptr;  // a merged load leaves it as it is
            e->Clear();
            e->FUsedBy |= usedByMask;
            return e;
        }
    }
    // Without merge, a name already present (from an earlier line of the same text, or because
    // Clear kept the collection) is reused as it is. A new element may throw from AddWithId, which
    // ReadStyleLine catches.
    TQzRTFStyleElement* e = GetStyle(name);
    if (!e) {
        e = AddWithId(name, 0);
        e->FUsedBy = usedByMask;
    }
    return e;
}

bool TQzRTFStyleCollection::ReadStyleLine(std::string_view line, bool merge, std::uint32_t usedByMask) {
    const size_t eq = line.find('=');
    // Lines without '=' are skipped and reported as unread. The name is the trimmed text before
    // the first '='.
    if (eq == std::string_view::npos) return false;
    const std::u16string name = Trimmed(Utf8ToUtf16(line.substr(0, eq)));
    const std::string_view text = line.substr(eq + 1);
    TQzRTFStyleElement* e = nullptr;
    try {
        e = StyleForLine(name, merge, usedByMask);
    } catch (const Error&) {
        return false;  // a name this collection cannot hold: the line is skipped
    }
    if (!e) return false;
    int level = 0;
    bool isDefault = false;
    TQzPropPairReader reader(text);
    TQzPropPair pair;
    // A first pass picks out the control pairs. Only positive numbers count, so "Default:0" leaves
    // the default unchanged; LevelInGroup is capped at 9.
    while (reader.Next(pair)) {
        if (pair.kind != TQzPropPair::Number) continue;
        const auto v = QzParseInt(pair.value);
        if (!v || *v <= 0) continue;
        if (pair.name == "LevelInGroup") level = static_cast<int>(std::min<std::int64_t>(*v, 9));
        else if (pair.name == "Default") isDefault = true;
        else if (pair.name == "NoClear") e->FLock |= qzClearDoesNotDelete;
        else if (pair.name == "NoOverride") e->FLock |= qzLoadDoesNotOverride;
    }
    // ASetQzSS reads the whole text, control pairs included. The name is stored again afterwards,
    // so the element keeps the name it had.
    const std::u16string keepName = e->GetName();
    e->ASetQzSS(text, false, false, false);
    e->StoreName(keepName);
    if (IsNumbering()) {
        // A numbering element of a group with no LevelInGroup pair takes its level from the
        // QzAT_NumberLevel attribute, limited to 0..9. Level 0 leaves FLevelInGroup unchanged.
        if (level == 0 && e->FGroup > 0) level = std::clamp(e->AGetDef(QzAT_NumberLevel, 0), 0, 9);
        if (level > 0) e->FLevelInGroup = level;
    }
    // A later line with Default replaces an earlier one. The lock flags above only ever gain bits
    // here.
    if (isDefault) FDefaultID = e->id();
    return true;
}

void TQzRTFStyleCollection::ResolveBaseNames() {
    for (const auto& e : FItems) {
        // Base names read from the text are resolved only after all lines exist, so a base may
        // come after its user.
        if (!e->AHasAttrib(QzAT_UnresolvedBaseStyle)) continue;
        // The base is looked up by name among the paragraph styles of the properties, whichever
        // collection this is; without properties the base is cleared.
        const TQzRTFStyleElement* base = FStyleRTFProps ? FStyleRTFProps->ParStyles().GetStyle(e->AGetStringPropW(QzAT_UnresolvedBaseStyle)) : nullptr;
        try {
            e->ASetBaseStyle(base);  // refuses a base that closes a loop
        } catch (const Error&) {
            // A base refused with an Error leaves the element with no base instead.
            e->Own().FStyle = 0;
        }
        // The pending name is removed in every case, so a later call does not resolve it again.
        e->ADel(QzAT_UnresolvedBaseStyle);
    }
}

void TQzRTFStyleCollection::RemapDocuments(const std::vector<std::pair<int, std::u16string>>& oldIds) {
    if (!FStyleRTFProps) return;
    std::unordered_map<int, int> map;
    // Maps each id held before the reload to the id that now carries the same name, or 0 when the
    // name is gone. If "Quote" was 104 and is now 101, references to 104 become 101. Ids not in
    // the list also map to 0.
    for (const auto& [id, name] : oldIds) map[id] = GetID(name);
    auto mapped = [&](int id) {
        const auto it = map.find(id);
        return it == map.end() ? 0 : it->second;
    };
    FStyleRTFProps->ForEachLinkedStyle([&](TQzTextStyle& s) {
        if (dynamic_cast<TQzRTFStyleElement*>(&s)) return;  // the styles were rebuilt by name
        // Base and character-style references of every linked style outside this collection are
        // remapped.
        if (s.FStyle != 0) s.FStyle = mapped(s.FStyle);
        int cs = 0;
        if (s.FindPos(QzAT_CharStyleSheet) >= 0 && s.AGet(QzAT_CharStyleSheet, cs) && cs != 0)
            s.ASet(QzAT_CharStyleSheet, mapped(cs));
    });
    // Character-style references inside the text live in the attribute records.
    FStyleRTFProps->Attributes().EnumCharAttr(nullptr, [&](int, TQzCharAttr& ca, void*) {
        if (!ca.Has(QzAT_CharStyleSheet)) return;
        const int id = ca.Get(QzAT_CharStyleSheet);
        if (id == 0) return;
        const int n = mapped(id);
        // A character style whose name is gone is removed from the text attributes rather than set
        // to 0.
        if (n == 0) ca.Del(QzAT_CharStyleSheet);
        else ca.Set(QzAT_CharStyleSheet, static_cast<std::uint16_t>(n));
    });
}

void TQzRTFStyleCollection::SetQzCSS(const std::vector<std::string>& lines, bool merge, std::uint32_t usedByMask) {
    // qzNeverLoadStyles blocks every load.
    if (LockMode & qzNeverLoadStyles) return;
    std::vector<std::pair<int, std::u16string>> oldIds;
    if (!merge) {
        // Ids and names are recorded before Clear so that document references can be remapped by
        // name afterwards.
        for (const auto& e : FItems) oldIds.emplace_back(e->id(), e->GetName());
        Clear();
    }
    // Lines that fail to read are skipped without stopping the load.
    for (const std::string& line : lines) ReadStyleLine(line, merge, usedByMask);
    ResolveBaseNames();
    NamesChanged();
    // Only a full load of a non-numbering collection remaps the document; a merge reuses existing
    // elements by name, and their ids stay.
    if (!merge && !IsNumbering()) RemapDocuments(oldIds);
    // The document is reformatted after every load that gets this far.
    if (FStyleRTFProps) FStyleRTFProps->ReformatAll();
}

bool TQzRTFStyleCollection::SaveToFile(const std::string& fileName) const {
    // The whole style-sheet text goes through WriteFileAtomically, and its result is returned.
    return WriteFileAtomically(fileName, GetQzCSS());
}

bool TQzRTFStyleCollection::LoadFromFile(const std::string& fileName, bool merge, std::uint32_t usedByMask) {
    // Read in binary so the line ends reach SetQzCSS unchanged. False comes back only when the
    // file cannot be opened; otherwise the load runs and true comes back, even if lines were
    // skipped.
    std::ifstream f(fileName, std::ios::binary);
    if (!f) return false;
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    SetQzCSS(text, merge, usedByMask);
    return true;
}

// ---------------------------------------------------------------- numbering style

namespace {
// Level text with placeholders (characters 0..8) written as "{1}".."{9}".
std::u16string PlaceholdersToBraces(std::u16string_view t) {
    std::u16string out;
    for (char16_t c : t) {
        // Units 0..8 become "{1}".."{9}", so the units 0, '.', 1, ')' read as "{1}.{2})".
        if (c <= 8) out += u"{" + std::u16string(1, static_cast<char16_t>(u'1' + c)) + u"}";
        else out.push_back(c);
    }
    return out;
}
}  // namespace

std::u16string TQzRTFNumberingStyle::TextB() const {
    // With a combined QzAT_NumberTEXT, this is the text before the first placeholder; otherwise it
    // is the separate before-text attribute.
    if (!AHasAttrib(QzAT_NumberTEXT)) return AGetStringPropW(QzAT_NumberTEXTB);
    const std::u16string t = AGetStringPropW(QzAT_NumberTEXT);
    size_t i = 0;
    while (i < t.size() && t[i] > 8) ++i;
    return t.substr(0, i);
}

std::u16string TQzRTFNumberingStyle::TextA() const {
    if (!AHasAttrib(QzAT_NumberTEXT)) return AGetStringPropW(QzAT_NumberTEXTA);
    const std::u16string t = AGetStringPropW(QzAT_NumberTEXT);
    size_t i = t.size();
    while (i > 0 && t[i - 1] > 8) --i;
    // The text after the last placeholder. A text with no placeholder counts entirely as
    // before-text, so this returns empty for it.
    return i == 0 ? std::u16string() : t.substr(i);
}

std::u16string TQzRTFNumberingStyle::Font() const {
    int f = 0;
    // The font is stored as an index into the document's font table; the result is empty when
    // there are no properties or no font attribute.
    return FRTFProps && AGet(QzAT_NumberFONT, f) ? FRTFProps->GetFontName(f) : std::u16string();
}

void TQzRTFNumberingStyle::SetFont(std::u16string_view f) {
    // The name is registered in the font table and its index stored; without properties nothing is
    // set.
    if (FRTFProps) ASet(QzAT_NumberFONT, FRTFProps->AddFontName(f));
}

void TQzRTFNumberingStyle::SetTextB(std::u16string_view t) { ASetStringPropW(QzAT_NumberTEXTB, t); }
void TQzRTFNumberingStyle::SetTextA(std::u16string_view t) { ASetStringPropW(QzAT_NumberTEXTA, t); }

std::u16string TQzRTFNumberingStyle::NumberText() const {
    return PlaceholdersToBraces(AGetStringPropW(QzAT_NumberTEXT));
}

void TQzRTFNumberingStyle::SetNumberText(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only "{" followed by a digit 1..9 and "}" becomes a placeholder unit (the digit minus
        // one); anything else, such as "{0}" or "{12}", is copied literally. "{1}.{2})" becomes 0,
        // '.', 1, ')'.
        if (text[i] == u'{' && i + 2 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9' && text[i + 2] == u'}') {
            out.push_back(static_cast<char16_t>(text[i + 1] - u'1'));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    ASetStringPropW(QzAT_NumberTEXT, out);
    // The separate before and after texts are dropped so that TextB, TextA and GetNumberString use
    // the combined text.
    ADel(QzAT_NumberTEXTB);
    ADel(QzAT_NumberTEXTA);
}

std::u16string TQzRTFNumberingStyle::GetNumberString(int num) const {
    const int mode = AGetDef(QzAT_NumberMode, 0);
    // Without a combined text, the result is before-text, number, after-text: "(", 3 in decimal
    // and ")" give "(3)".
    if (!AHasAttrib(QzAT_NumberTEXT))
        return AGetStringPropW(QzAT_NumberTEXTB) + QzNumberInMode(mode, num) + AGetStringPropW(QzAT_NumberTEXTA);
    // Other levels of the group show the text of their first number.
    const auto* coll = static_cast<const TQzRTFNumberStyleCollection*>(FOwner);
    // An ungrouped style (level 0) counts as level 1, so its first-level placeholder takes num.
    const int ownLevel = std::max(FLevelInGroup, 1);
    std::u16string out, literal;
    bool replaced = false;
    for (char16_t c : AGetStringPropW(QzAT_NumberTEXT)) {
        if (c > 8) {
            out.push_back(c);
            literal.push_back(c);
            continue;
        }
        const int level = c + 1;
        // A level-2 style with text "{1}.{2}." and num 3, where level 1 is decimal, gives "1.3.".
        if (level == ownLevel) {
            out += QzNumberInMode(mode, num);
            replaced = true;
        } else if (FGroup > 0) {
            for (int i = 0; i < coll->Count(); ++i) {
                const TQzRTFStyleElement* e = coll->Item(i);
                if (e->FGroup == FGroup && e->FLevelInGroup == level) {
                    out += QzNumberInMode(e->AGetDef(QzAT_NumberMode, 0), 1);
                    replaced = true;
                    break;
                }
            }
        }
    }
    // When no placeholder was filled, the number goes in front of the literal text: "{5}." on an
    // ungrouped style with num 3 gives "3.".
    return replaced ? out : QzNumberInMode(mode, num) + literal;
}

std::unique_ptr<TQzTextStyle> TQzRTFNumberingStyle::TextStyleInherited() const {
    auto out = std::make_unique<TQzTextStyle>(FRTFProps);
    // The attributes of the first element of the parent group come first, and this style's own
    // attributes are merged over them. With no parent, only its own attributes are in the result,
    // which the caller owns.
    const int parent = AGetDef(QzAT_Number_Abstract, 0);
    if (parent > 0) {
        for (int i = 0; i < FOwner->Count(); ++i) {
            if (FOwner->Item(i)->FGroup == parent) {
                out->AMerge(*FOwner->Item(i), true);
                break;
            }
        }
    }
    out->AMerge(*this, true);
    return out;
}

void QzApplyIndents(const TQzRTFNumberingStyle* style, TQzTextStyle& destStyle) {
    // Without a style, both indents are removed.
    if (!style) {
        destStyle.ADel(QzAT_IndentLeft);
        destStyle.ADel(QzAT_IndentFirst);
        return;
    }
    std::int64_t left = style->Indent();
    // The left indent is the style's own indent plus those of the non-abstract lower levels of its
    // group. With 360 at levels 1 to 3, level 3 gets 1080 left and -360 first-line, a hanging
    // indent of one step.
    if (style->FGroup > 0) {
        const TQzRTFStyleCollection* coll = style->Collection();
        for (int i = 0; i < coll->Count(); ++i) {
            const auto* e = static_cast<const TQzRTFNumberingStyle*>(coll->Item(i));
            if (e->FGroup == style->FGroup && e->FLevelInGroup < style->FLevelInGroup && !e->IsAbstract()) left += e->Indent();
        }
    }
    // The sum is kept in 64 bits and clamped to ±0x7FFFFF before storing.
    destStyle.ASet(QzAT_IndentLeft, static_cast<int>(std::clamp<std::int64_t>(left, -0x7FFFFF, 0x7FFFFF)));
    destStyle.ASet(QzAT_IndentFirst, -style->Indent());
}

// ---------------------------------------------------------------- numbering collection

std::unique_ptr<TQzRTFStyleElement> TQzRTFNumberStyleCollection::CreateElement(int id) {
    return std::make_unique<TQzRTFNumberingStyle>(this, id);
}

TQzRTFStyleElement* TQzRTFNumberStyleCollection::Add(std::u16string_view styleName, std::uint32_t usedByMask) {
    // Numbering names encode the id as "NumSty_<id>" or "OutSty<group>_<id>"; "OutSty2_105" gives
    // group 2, id 105. An empty name creates a new unnamed style with the next free id.
    const std::u16string name = Trimmed(styleName);
    int id = 0, group = 0;
    if (name.empty()) {
        TQzRTFStyleElement* e = AddWithId(u"", 0);
        e->FUsedBy = usedByMask;
        FSelectedStyle = e;
        return e;
    }
    if (name.rfind(u"NumSty_", 0) == 0) {
        id = ParseId(std::u16string_view(name).substr(7));
    } else if (name.rfind(u"OutSty", 0) == 0 && name.size() > 6 && name[6] >= u'0' && name[6] <= u'9') {
        const size_t us = name.find(u'_', 6);
        if (us != std::u16string::npos) {
            group = ParseId(std::u16string_view(name).substr(6, us - 6));
            id = group > 0 ? ParseId(std::u16string_view(name).substr(us + 1)) : 0;
        }
    }
    // Any other name, or a zero or invalid number in it, throws.
    if (id == 0) throw Error("Numberstyle name does not start with NumSty_");
    // An existing id is reused. Either way the group from the name is set, so "NumSty_105" puts an
    // existing 105 back into group 0.
    TQzRTFStyleElement* e = GetStyle(id);
    if (!e) {
        e = AddWithId(u"", id);  // advances the id counter past id
        e->FUsedBy = usedByMask;
    }
    e->FGroup = group;
    FSelectedStyle = e;
    return e;
}

int TQzRTFNumberStyleCollection::AddNumberStyle(TQzNumberStyle style, std::u16string_view textB, std::u16string_view textA,
                                                std::u16string_view font, int indent, int fontSize, bool usePrev,
                                                int group, int levelInGroup) {
    const int mode = QzModeOfNumberStyle(style);
    // An existing style matches when mode, use-previous flag, group, level, both texts and the
    // font (case-insensitively) agree. Indent and size are compared only when given as positive
    // values.
    for (int i = 0; i < Count(); ++i) {
        const TQzRTFNumberingStyle* s = NumStyle(i);
        if (s->AGetDef(QzAT_NumberMode, 0) == mode && s->UsePrev() == usePrev && s->FGroup == group &&
            s->FLevelInGroup == levelInGroup && s->TextB() == textB && s->TextA() == textA &&
            ToLowerFull(s->Font()) == ToLowerFull(font) && (indent <= 0 || s->Indent() == indent) &&
            (fontSize <= 0 || s->Size() == fontSize))
            return s->id();
    }
    // Otherwise a new style is created holding only the values given.
    auto* s = static_cast<TQzRTFNumberingStyle*>(AddWithId(u"", 0));
    s->ASet(QzAT_NumberMode, mode);
    if (!textB.empty()) s->SetTextB(textB);
    if (!textA.empty()) s->SetTextA(textA);
    if (!font.empty()) s->SetFont(font);
    if (indent > 0) s->ASet(QzAT_NumberINDENT, indent);
    if (fontSize > 0) s->ASet(QzAT_NumberFONTSIZE, fontSize);
    if (usePrev) s->ASet(QzAT_NumberFLAGS, QzNumberFlag_UsePrev);
    s->FGroup = group;
    s->FLevelInGroup = levelInGroup;
    if (levelInGroup > 0) s->ASet(QzAT_NumberLevel, levelInGroup);
    return s->id();
}

TQzRTFNumberingStyle* TQzRTFNumberStyleCollection::AddOutlineStyle(int group, int levelInGroup) {
    // Group 0 or less gives nullptr; a level outside 1..9 is treated as 9.
    if (group <= 0) return nullptr;
    if (levelInGroup < 1 || levelInGroup > 9) levelInGroup = 9;
    // The existing style of that group and level is returned before a new one is made.
    for (int i = 0; i < Count(); ++i) {
        TQzRTFNumberingStyle* s = NumStyle(i);
        if (s->FGroup == group && s->FLevelInGroup == levelInGroup) return s;
    }
    auto* s = static_cast<TQzRTFNumberingStyle*>(AddWithId(u"", 0));
    s->FGroup = group;
    s->FLevelInGroup = levelInGroup;
    s->ASet(QzAT_NumberLevel, levelInGroup);
    return s;
}

int TQzRTFNumberStyleCollection::HighestGroup() const {
    // 0 when no element is grouped.
    int g = 0;
    for (const auto& e : FItems) g = std::max(g, e->FGroup);
    return g;
}

int TQzRTFNumberStyleCollection::AddOutlineGroup(std::vector<TQzRTFNumberingStyle*>& styles, int abstractParentGroup, int count) {
    // The new group number is one above the highest in use, and count is limited to 1..9 levels.
    const int group = HighestGroup() + 1;
    styles.assign(static_cast<size_t>(std::clamp(count, 1, 9)), nullptr);
    for (size_t i = 0; i < styles.size(); ++i) {
        TQzRTFNumberingStyle* s = AddOutlineStyle(group, static_cast<int>(i) + 1);
        // Without a parent group the levels are flagged abstract; otherwise each level points at
        // its parent group.
        if (abstractParentGroup <= 0) s->ASetAdd(QzAT_NumberFLAGS, QzNumberFlag_Abstract);
        else s->ASet(QzAT_Number_Abstract, abstractParentGroup);
        styles[i] = s;
    }
    return group;
}

int TQzRTFNumberStyleCollection::NewOutlineGroup(TQzNewOutlineGroupMode mode, std::vector<TQzRTFNumberingStyle*>& styles,
                                                 int indentDiff) {
    std::vector<TQzRTFNumberingStyle*> abstractStyles;
    // Builds two groups: an abstract one with decimal levels, and the visible one linked to it,
    // which is returned and becomes the default group.
    const int abstractGroup = AddOutlineGroup(abstractStyles, 0);
    for (TQzRTFNumberingStyle* s : abstractStyles) s->ASet(QzAT_NumberMode, 1);
    const int group = AddOutlineGroup(styles, abstractGroup);
    static constexpr const char16_t* kTexts[9] = {u"{1})", u"{2})", u"{3})", u"({4})", u"({5})", u"({6})", u"{7}.", u"{8}.", u"{9}."};
    static constexpr int kModes[3] = {1, 5, 3};  // decimal, lower letter, lower Roman
    std::u16string legal;
    for (size_t i = 0; i < styles.size(); ++i) {
        TQzRTFNumberingStyle* s = styles[i];
        if (mode == qzNumLegal) {
            // Legal texts accumulate, so level 3 gets "{1}.{2}.{3}.".
            legal += u"{" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u"}.";
            s->ASet(QzAT_NumberMode, 1);
            s->SetNumberText(legal);
        } else {
            // Otherwise the modes cycle decimal, lower letter, lower Roman, so with the texts
            // above level 1 shows "1)", level 2 "a)" and level 4 "(1)".
            s->ASet(QzAT_NumberMode, kModes[i % 3]);
            s->SetNumberText(kTexts[i]);
        }
        // The indent is set only when indentDiff is positive.
        if (indentDiff > 0) s->ASet(QzAT_NumberINDENT, indentDiff);
    }
    _DefaultGroupNr = group;
    return group;
}

TQzRTFNumberingStyle* TQzRTFNumberStyleCollection::FindNumberStyle(int numberId, int numLevel) const {
    if (numLevel > 0) {
        int group = 0;
        // A negative id with a level looks in group 1, if any element belongs to it.
        if (numberId < 0) {
            for (const auto& e : FItems)
                if (e->FGroup == 1) group = 1;
        } else if (const TQzRTFStyleElement* s = GetStyle(numberId)) {
            group = s->FGroup;
        }
        for (int i = 0; i < Count(); ++i) {
            TQzRTFNumberingStyle* e = NumStyle(i);
            // A style qualifies when it belongs to the group, or when there is no group and its id
            // is numberId; within a group the level must also match.
            const bool member = (group > 0 && e->FGroup == group) || e->id() == numberId;
            if (member && (group <= 0 || e->FLevelInGroup == numLevel)) return e;
        }
        return nullptr;
    }
    // Without a level, the style itself is returned, or the level-1 style of its group when it is
    // grouped.
    TQzRTFNumberingStyle* s = GetNumStyle(numberId);
    if (s && s->FGroup > 0) {
        for (int i = 0; i < Count(); ++i) {
            TQzRTFNumberingStyle* e = NumStyle(i);
            if (e->FGroup == s->FGroup && e->FLevelInGroup == 1) return e;
        }
    }
    return s;
}

TQzRTFNumberingStyle* TQzRTFNumberStyleCollection::FindBasicStyle(TQzNumberStyle style, int group) const {
    const int mode = QzModeOfNumberStyle(style);
    for (int i = 0; i < Count(); ++i) {
        TQzRTFNumberingStyle* e = NumStyle(i);
        // Returns the first style of exactly this group (0 for ungrouped) whose mode matches the
        // given style's mode.
        if (e->FGroup == group && e->AGetDef(QzAT_NumberMode, 0) == mode) return e;
    }
    return nullptr;
}

TQzRTFNumberingStyle* TQzRTFNumberStyleCollection::FindBulletStyle() {
    // A bullet-mode style is preferred over a circle-mode one; a new bullet style is created only
    // when neither exists.
    for (TQzNumberStyle st : {qz_bullet, qz_circle}) {
        for (int i = 0; i < Count(); ++i)
            if (NumStyle(i)->AGetDef(QzAT_NumberMode, 0) == QzModeOfNumberStyle(st)) return NumStyle(i);
    }
    auto* s = static_cast<TQzRTFNumberingStyle*>(AddWithId(u"", 0));
    s->SetStyle(qz_bullet);
    s->SetTextB(u"p");
    s->SetFont(u"Wingdings");
    return s;
}

int TQzRTFNumberStyleCollection::GetOutlineGroupId(int numberStyle) const {
    const TQzRTFStyleElement* s = GetStyle(numberStyle);
    // -1 for an unknown id, 0 for an ungrouped style.
    return s ? s->FGroup : -1;
}

int TQzRTFNumberStyleCollection::GetOutlineList(std::vector<std::pair<std::u16string, int>>& list) const {
    list.clear();
    // Groups come out in ascending order because std::map sorts them; within each group, the first
    // non-abstract style at each level 1..9 is used.
    std::map<int, std::array<const TQzRTFNumberingStyle*, 10>> groups;
    for (int i = 0; i < Count(); ++i) {
        const TQzRTFNumberingStyle* s = NumStyle(i);
        if (s->FGroup <= 0 || s->IsAbstract() || s->FLevelInGroup < 1 || s->FLevelInGroup > 9) continue;
        auto& levels = groups[s->FGroup];
        if (!levels[static_cast<size_t>(s->FLevelInGroup)]) levels[static_cast<size_t>(s->FLevelInGroup)] = s;
    }
    for (const auto& [group, levels] : groups) {
        std::u16string line;
        for (int k = 1; k <= 9; ++k)
            if (levels[static_cast<size_t>(k)]) line += levels[static_cast<size_t>(k)]->GetNumberString(1) + u" ";
        list.emplace_back(std::move(line), group);
    }
    return static_cast<int>(list.size());
}

void TQzRTFNumberStyleCollection::InitGroupArray(int groupNr, std::array<TGroupItem, 9>& items) const {
    // -1 stands for the default group, and at least group 1.
    if (groupNr == -1) groupNr = std::max(_DefaultGroupNr, 1);
    // All nine slots are reset, so a level without a style keeps an empty slot.
    items = {};
    for (int i = 0; i < Count(); ++i) {
        TQzRTFNumberingStyle* s = NumStyle(i);
        if (s->FGroup != groupNr || s->FLevelInGroup < 1 || s->FLevelInGroup > 9) continue;
        TGroupItem& it = items[static_cast<size_t>(s->FLevelInGroup - 1)];
        // The first style found for a level wins.
        if (it.style) continue;
        it.style = s;
        // The temporary text is the level's mode applied to 1, marked as a default text.
        it._TmpLevelText = QzNumberInMode(s->AGetDef(QzAT_NumberMode, 0), 1);
        it._TmpLevelTextDefault = true;
    }
}

void TQzRTFNumberStyleCollection::InitGroupArray(int groupNr) { InitGroupArray(groupNr, FGroupItems); }

void TQzRTFNumberStyleCollection::ClearStyles(std::uint32_t usedByMask) {
    if (LockMode & qzNeverClearStyles) return;
    TQzRTFStyleCollection::ClearStyles(usedByMask);
    int highest = 0;
    for (const auto& e : FItems) highest = std::max(highest, e->id());
    // Unlike the base version, the id counter is reset from the ids that survived: with 5 and 130
    // left, the next automatic id is 132; with none left, it is 101.
    FStyleNr = std::max(100, highest + 1);
}

void TQzRTFNumberStyleCollection::InitOutlineStyles(bool onlyIfNoLocked) {
    // Every clearable style is removed first. With onlyIfNoLocked, any locked style that survived
    // stops the setup.
    ClearStyles(QzAllUsers);
    if (onlyIfNoLocked && Count() > 0) return;
    // Each number style from qz_bullet to qz_01 gets a style whose id is its enum value, unless
    // that id is already taken.
    for (int v = qz_bullet; v <= qz_01; ++v) {
        if (GetStyle(v)) continue;
        auto* s = static_cast<TQzRTFNumberingStyle*>(AddWithId(u"", v));
        s->SetStyle(static_cast<TQzNumberStyle>(v));
        s->ASet(QzAT_NumberINDENT, QzDefaultNumberIndent);
        switch (v) {
            case qz_bullet:
            case qz_circle: s->SetTextB(u"l"); s->SetFont(u"Wingdings"); break;
            case qz_1:
            case qz_lg_i:
            case qz_i: s->SetTextA(u"."); break;
            case qz_lg_a:
            case qz_a: s->SetTextA(u")"); break;
            default: break;
        }
    }
    static constexpr struct { const char16_t* text; const char16_t* font; } kBullets[] = {
        {u"p", u"Wingdings"}, {u"n", u"Wingdings"}, {u"v", u"Wingdings"},
        {u"\u0178", u"Wingdings"}, {u"\u00B7", u"Symbol"}, {u"\u00A7", u"Wingdings"},
    };
    // These six extra bullet styles take automatic ids and are added on every call that gets this
    // far.
    for (const auto& b : kBullets) {
        auto* s = static_cast<TQzRTFNumberingStyle*>(AddWithId(u"", 0));
        s->SetStyle(qz_bullet);
        s->ASet(QzAT_NumberINDENT, QzDefaultNumberIndent);
        s->SetTextB(b.text);
        s->SetFont(b.font);
    }
    // Group 1 is built only if it does not exist yet.
    for (const auto& e : FItems)
        if (e->FGroup == 1) return;
    static constexpr int kModes[9] = {2, 4, 1, 5, 3, 5, 1, 1, 1};
    std::u16string legal;
    for (int level = 1; level <= 9; ++level) {
        TQzRTFNumberingStyle* s = AddOutlineStyle(1, level);
        if (FGenerateLegalOutlineAsDefault) {
            // Legal numbering accumulates "{1}.", "{1}.{2}." and so on, all decimal and with no
            // indent.
            legal += u"{" + std::u16string(1, static_cast<char16_t>(u'0' + level)) + u"}.";
            s->ASet(QzAT_NumberMode, 1);
            s->SetNumberText(legal);
            s->ASet(QzAT_NumberINDENT, 0);
        } else {
            s->ASet(QzAT_NumberMode, kModes[level - 1]);
            // Otherwise levels 5 and up get "(" before the number, levels 1 to 3 end in "." and
            // the others in ")".
            if (level >= 5) s->SetTextB(u"(");
            s->SetTextA(level <= 3 ? u"." : u")");
            s->ASet(QzAT_NumberINDENT, QzDefaultNumberIndent);
        }
    }
}

TQzRTFStyleElement* TQzRTFNumberStyleCollection::StyleForLine(std::u16string_view name, bool merge, std::uint32_t usedByMask) {
    // With merge, any non-empty name has its element cleared, whether Add found it or just created
    // it; unlike the base version, the qzLoadDoesNotOverride lock is not consulted. Add's Error on
    // a name that encodes no id makes ReadStyleLine skip the line.
    const bool existed = !name.empty() && merge;
    TQzRTFStyleElement* e = Add(name, usedByMask);
    if (existed) {
        e->Clear();
        e->FUsedBy |= usedByMask;
    }
    return e;
}

std::string TQzRTFNumberStyleCollection::GetQzCSS() const {
    std::string out;
    for (const auto& e : FItems) {
        // Names are rebuilt from ids and groups in the form Add parses, so every element, unnamed
        // ones included, reads back to the same id and group.
        if (e->FGroup == 0) out += "NumSty_" + IntText(e->id());
        else out += "OutSty" + IntText(e->FGroup) + "_" + IntText(e->id());
        out += "=";
        // Only group 1 writes its level; other groups get it back from the QzAT_NumberLevel
        // attribute when read.
        if (e->FGroup == 1) out += "LevelInGroup:" + IntText(e->FLevelInGroup) + ";";
        out += e->AGetQzSS(true, true, true, false, false);
        out += "\r\n";
    }
    return out;
}

}  // namespace lumvex
