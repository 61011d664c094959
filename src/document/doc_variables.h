// Document variables: TQzRTFExtraDataItem (text or data) and TQzRTFExtraDataCollection, with the data stream form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

enum TQzRTFExtraDataMode : int { qzxText, qzxData };
// TQzRTFExtraDataOptions bits.
inline constexpr std::uint32_t qzxSaveToRTF = 1;
inline constexpr std::uint32_t qzxLoadFromRTF = 2;
inline constexpr std::uint32_t qzxDoNotClear = 4;          // Clear keeps the item
inline constexpr std::uint32_t qzxDoNotRemoveOnClear = 8;  // Clear keeps the name only
inline constexpr std::uint32_t qzxInvisible = 16;

// Marker in front of a data item's bytes.
inline constexpr std::uint32_t QzExtraDataMarker = 3163432;  // 0x00304528
// Largest data item written or read. Both sides use the same limit so that whatever
// was saved loads again.
inline constexpr std::size_t QzMaxExtraDataBytes = 256u * 1024 * 1024;

// Outcome of reading a data item's stream form.
enum class TQzExtraDataLoad : int {
    ok,         // data read
    empty,      // another marker or length 0: nothing to read (data cleared)
    truncated,  // the length names more bytes than the stream holds
    tooLarge,   // the length is above QzMaxExtraDataBytes
};

class TQzRTFExtraDataItem {
public:
    std::u16string FName;
    std::u16string FText;
    std::vector<std::uint8_t> FData;
    TQzRTFExtraDataMode FMode = qzxText;
    int FSubType = 0;
    std::uint32_t FOptions = qzxSaveToRTF | qzxLoadFromRTF;

    void Clear() { FText.clear(); FData.clear(); }
    // Appends the stream form; false (nothing written) for an item above the limit.
    bool SaveToStream(std::string& out) const;
    // Reads at pos and advances it past what was read.
    TQzExtraDataLoad LoadFromStream(std::string_view in, std::size_t& pos);
    bool IsStandardRTFInfo() const;
    std::u16string GetDisplayName() const;
};

class TQzRTFExtraDataCollection {
public:
    bool FLocked = false;
    int Count() const { return static_cast<int>(FItems.size()); }
    TQzRTFExtraDataItem* Item(int i) const { return FItems[static_cast<size_t>(i)].get(); }
    TQzRTFExtraDataItem* Find(std::u16string_view name, TQzRTFExtraDataMode mode) const;
    TQzRTFExtraDataItem* FindVar(std::u16string_view name, bool startsWith) const;
    TQzRTFExtraDataItem* AddString(std::u16string_view name, std::u16string_view value, bool appendText);
    TQzRTFExtraDataItem* AddStreamItem(std::u16string_view name);
    std::u16string GetString(std::u16string_view name) const;
    void SetString(std::u16string_view name, std::u16string_view value);
    TQzRTFExtraDataItem* GetVarItem(std::u16string_view name);
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void ClearAll() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TQzRTFExtraDataItem>> FItems;
};

}  // namespace lumvex
