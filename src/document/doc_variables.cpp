// Document variables: lookup by name (any case), the data stream form and display names.
#include "document/doc_variables.h"

#include <algorithm>

#include "base/unicode.h"

namespace lumvex {
namespace {

// Names match without regard to case, and only when their UTF-16 lengths are equal, so a length
// difference is rejected before any lowercasing.
bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && ToLowerFull(a) == ToLowerFull(b);
}

// Writes the value least significant byte first, always four bytes. For example, 0x01020304 is
// appended as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads four bytes at pos, least significant first, so the caller must ensure pos + 4 fits in the
// view. Each byte goes through uint8_t so that bytes above 127 do not sign-extend into the higher
// bits.
std::uint32_t GetU32(std::string_view in, std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[pos + i])) << (8 * i);
    return v;
}

}  // namespace

// Text items and empty data items write nothing and still report success. Otherwise the stream
// form is the marker, the length, then the raw bytes: eight header bytes plus the payload. An
// oversized item leaves out untouched.
bool TQzRTFExtraDataItem::SaveToStream(std::string& out) const {
    if (FMode != qzxData || FData.empty()) return true;
    if (FData.size() > QzMaxExtraDataBytes) return false;
    PutU32(out, QzExtraDataMarker);
    PutU32(out, static_cast<std::uint32_t>(FData.size()));
    out.append(reinterpret_cast<const char*>(FData.data()), FData.size());
    return true;
}

TQzExtraDataLoad TQzRTFExtraDataItem::LoadFromStream(std::string_view in, std::size_t& pos) {
    FData.clear();
    // FData was cleared first, so every result other than ok leaves the item without data, and pos
    // moves only on ok. The size test comes before the first GetU32 so the header is never read
    // past the end.
    if (pos > in.size() || in.size() - pos < 8 || GetU32(in, pos) != QzExtraDataMarker) return TQzExtraDataLoad::empty;
    const std::uint32_t len = GetU32(in, pos + 4);
    if (len == 0) return TQzExtraDataLoad::empty;
    if (len > QzMaxExtraDataBytes) return TQzExtraDataLoad::tooLarge;
    // Uses subtraction instead of pos + 8 + len so a huge length cannot wrap around. Example: a
    // 12-byte stream at pos 0 with length 5 leaves 12 - 0 - 8 = 4 < 5, so the result is truncated.
    if (in.size() - pos - 8 < len) return TQzExtraDataLoad::truncated;
    pos += 8;
    FData.assign(reinterpret_cast<const std::uint8_t*>(in.data() + pos),
                 reinterpret_cast<const std::uint8_t*>(in.data() + pos + len));
    pos += len;
    FMode = qzxData;
    return TQzExtraDataLoad::ok;
}

bool TQzRTFExtraDataItem::IsStandardRTFInfo() const {
    static const char16_t* const kNames[] = {u"Title", u"Subject", u"Author", u"Keywords", u"Operator", u"DocComm",
                                             u"Generator", u"Manager", u"Company", u"Category", u"HLinkBase"};
    // The comparison ignores case, so "author" counts as a standard info name like "Author".
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char16_t* n) { return SameName(FName, n); });
}

// Example: name Version with text 2 gives Version= "2", and a data item of 300 bytes gives Blob
// (300 Bytes). The digits from to_string are ASCII, so widening each char yields valid UTF-16.
std::u16string TQzRTFExtraDataItem::GetDisplayName() const {
    if (FMode == qzxText && !FText.empty()) return FName + u"= \"" + FText + u"\"";
    if (FMode == qzxData && !FData.empty()) {
        const std::string n = std::to_string(FData.size());
        return FName + u" (" + std::u16string(n.begin(), n.end()) + u" Bytes)";
    }
    return FName + u" <empty>";
}

// The mode must match as well, so a text item and a data item can share one name and are found
// separately.
TQzRTFExtraDataItem* TQzRTFExtraDataCollection::Find(std::u16string_view name, TQzRTFExtraDataMode mode) const {
    for (auto& it : FItems)
        if (it->FMode == mode && SameName(it->FName, name)) return it.get();
    return nullptr;
}

// Ignores the mode. With startsWith, only the first name.size() characters are compared, so "Auth"
// finds "Author"; an empty name then matches the first item.
TQzRTFExtraDataItem* TQzRTFExtraDataCollection::FindVar(std::u16string_view name, bool startsWith) const {
    for (auto& it : FItems) {
        if (startsWith) {
            if (it->FName.size() >= name.size() && SameName(std::u16string_view(it->FName).substr(0, name.size()), name))
                return it.get();
        } else if (SameName(it->FName, name)) {
            return it.get();
        }
    }
    return nullptr;
}

TQzRTFExtraDataItem* TQzRTFExtraDataCollection::AddString(std::u16string_view name, std::u16string_view value,
                                                          bool appendText) {
    // Only a text item is reused; a data item of the same name does not count, so a second, text
    // item is created beside it.
    TQzRTFExtraDataItem* it = Find(name, qzxText);
    if (!it) {
        FItems.push_back(std::make_unique<TQzRTFExtraDataItem>());
        it = FItems.back().get();
        it->FName = name;
    }
    if (appendText) it->FText += value; else it->FText = value;
    return it;
}

TQzRTFExtraDataItem* TQzRTFExtraDataCollection::AddStreamItem(std::u16string_view name) {
    // An existing data item is returned with its bytes kept; nothing is reset.
    if (TQzRTFExtraDataItem* it = Find(name, qzxData)) return it;
    FItems.push_back(std::make_unique<TQzRTFExtraDataItem>());
    TQzRTFExtraDataItem* it = FItems.back().get();
    it->FName = name;
    it->FMode = qzxData;
    return it;
}

std::u16string TQzRTFExtraDataCollection::GetString(std::u16string_view name) const {
    const TQzRTFExtraDataItem* it = Find(name, qzxText);
    return it ? it->FText : std::u16string();
}

void TQzRTFExtraDataCollection::SetString(std::u16string_view name, std::u16string_view value) {
    // An existing item is overwritten even with an empty value, but an empty value never creates a
    // new item.
    if (TQzRTFExtraDataItem* it = Find(name, qzxText)) it->FText = value;
    else if (!value.empty()) AddString(name, value, false);
}

TQzRTFExtraDataItem* TQzRTFExtraDataCollection::GetVarItem(std::u16string_view name) {
    // Searches items of both modes; when none matches, an empty text item is created, so the
    // result is never null.
    if (TQzRTFExtraDataItem* it = FindVar(name, false)) return it;
    return AddString(name, u"", false);
}

}  // namespace lumvex
