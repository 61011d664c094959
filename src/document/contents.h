// TQzRTFDataContents (a block's text as bytes in a format) and TQzRTFBlobContents (formatted bytes kept for later).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumvex {

class TQzPropertyReader;
class TQzPropertyWriter;
struct TQzProperty;
class TQzRTFDataBlock;
class TQzRTFDataCollection;

// Version shown in descriptions of empty contents.
inline constexpr const char* QzModelVersion = "0.1.0";

// A block's contents as bytes in a format, read and written through the document's
// readers and writers.
class TQzRTFDataContents {
public:
    explicit TQzRTFDataContents(TQzRTFDataBlock* source) : FSource(source) {}
    TQzRTFDataContents(const TQzRTFDataContents&) = delete;
    TQzRTFDataContents& operator=(const TQzRTFDataContents&) = delete;

    // Replaces the block's paragraphs by what a reader makes of data; false (block unchanged)
    // without a reader or when it loads nothing.
    bool LoadFromStream(std::string_view data, std::string_view loadFormat);
    bool LoadFromString(std::string_view data, std::string_view loadFormat) { return LoadFromStream(data, loadFormat); }
    bool LoadFromFile(const std::string& fileName, std::string_view loadFormat);
    // Appends the block written in saveFormat (FFormat when empty) to out; false without a writer.
    bool SaveToStream(std::string& out, std::string_view saveFormat) const;
    std::string AsANSIString(std::string_view saveFormat) const;
    std::string AsString() const { return AsANSIString(FFormat); }
    bool SetAsString(std::string_view data) { return LoadFromStream(data, ""); }  // format found from the bytes
    // From a block, other contents or blob contents: their format and bytes. Nullptr clears the
    // block (keeping codes 1 to 59 of the first paragraph). False when loading failed.
    bool Assign(const TQzRTFDataBlock* block);
    bool Assign(const TQzRTFDataContents& other);
    bool Assign(const class TQzRTFBlobContents& blob);
    bool AssignNull();

    // Persistence as a component property: one binary property "Data" (the block written in
    // FFormat), left out when the block writes nothing. ReadProperty loads "Data" in FFormat and
    // answers whether it took the property; a "Data" of another type raises PropertyStreamError.
    void WriteProperties(TQzPropertyWriter& w) const;
    bool ReadProperty(const TQzProperty& p);
    // A whole property stream; properties other than "Data" are skipped.
    std::string SaveProperties() const;
    void LoadProperties(std::string_view bytes);

    TQzRTFDataBlock* Source() const { return FSource; }
    std::string FFormat = "ZORVANE";

private:
    TQzRTFDataBlock* FSource;  // the block; not owned
};

// Formatted text held as bytes, applied to a document (the engine's) on demand.
class TQzRTFBlobContents {
public:
    // Fires OnApply when set; else loads the bytes into the engine's body ("AUTO"). Nothing when
    // empty. Raises "Apply cannot be used for this RTFText object!" without an engine.
    void Apply();
    // Clears the engine's document (variables kept) and loads with "AUTO-novariables,".
    void ApplyDontLoadVars();
    // Replaces the bytes by the engine's body written in FFormat; raises "Update cannot be used
    // for this RTFText object!" without an engine.
    void Update(bool alsoSavePageSize = false);
    void Clear() { FData.clear(); }
    bool Empty() const { return FData.empty(); }
    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName) const;
    void LoadFromStream(std::string_view data) { FData.assign(data); }
    void SaveToStream(std::string& out) const { out += FData; }
    const std::string& AsString() const { return FData; }
    std::string GetDescription() const;
    void Assign(const TQzRTFBlobContents& other) {
        FData = other.FData;
        FFormat = other.FFormat;
    }
    void Assign(const TQzRTFDataContents& contents) {
        FData = contents.AsString();
        FFormat = contents.FFormat;
    }

    // Persistence as a component property: "Data" holds the bytes, written only when there are
    // any; reading a stream without "Data" leaves the blob empty.
    void WriteProperties(TQzPropertyWriter& w) const;
    bool ReadProperty(const TQzProperty& p);
    std::string SaveProperties() const;
    void LoadProperties(std::string_view bytes);

    std::string FData;                    // the bytes
    std::string FFormat = "ZORVANE";
    TQzRTFDataCollection* FRTFEngine = nullptr;  // the document of the engine it applies to; not owned
    std::function<void(TQzRTFBlobContents&)> FOnApply;
};

}  // namespace lumvex
