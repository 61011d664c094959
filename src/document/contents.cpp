// Block contents as bytes in a format, and blob contents applied to a document later.
#include "document/contents.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "base/atomic_file.h"
#include "base/errors.h"
#include "base/property_stream.h"
#include "document/document.h"

namespace lumvex {

// Needs a source block, its collection and a reader registry. The reader builds a separate block,
// whose paragraph tree is then moved into FSource; the engines are told and the whole document is
// reformatted.
bool TQzRTFDataContents::LoadFromStream(std::string_view data, std::string_view loadFormat) {
    TQzRTFDataCollection* doc = FSource ? FSource->Collection() : nullptr;
    IQzReaderWriterRegistry* rw = doc ? doc->ReaderWriters() : nullptr;
    if (!rw) return false;
    TQzRTFDataBlock* loaded = rw->LoadBlock(*doc, data, loadFormat);
    if (!loaded) return false;
    // The loaded block leaves the document whatever happens while its paragraphs move.
    std::unique_ptr<TQzRTFDataBlock> hold = doc->TakeBlock(loaded);
    // The source's old paragraphs are cleared before the loaded chain is adopted, and the emptied
    // loaded block is freed only after the move.
    FSource->Clear(true);
    FSource->AdoptChain(loaded->ReleaseTree(), nullptr);
    hold.reset();
    doc->BroadcastToEngines(qzmsgTextLoaded, FSource);
    doc->ReformatAll(false);
    return true;
}

// Reads the whole file as binary; a file that cannot be opened gives false and leaves the block as
// it was.
bool TQzRTFDataContents::LoadFromFile(const std::string& fileName, std::string_view loadFormat) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromStream(bytes, loadFormat);
}

// Appends to out rather than replacing it; out is untouched when the writer fails.
bool TQzRTFDataContents::SaveToStream(std::string& out, std::string_view saveFormat) const {
    TQzRTFDataCollection* doc = FSource ? FSource->Collection() : nullptr;
    IQzReaderWriterRegistry* rw = doc ? doc->ReaderWriters() : nullptr;
    if (!rw) return false;
    std::string bytes;
    if (!rw->SaveBlock(*doc, *FSource, saveFormat.empty() ? std::string_view(FFormat) : saveFormat, bytes))
        return false;
    out += bytes;
    return true;
}

std::string TQzRTFDataContents::AsANSIString(std::string_view saveFormat) const {
    std::string out;
    // A failed save is not reported here; the result is then just empty.
    SaveToStream(out, saveFormat);
    return out;
}

bool TQzRTFDataContents::Assign(const TQzRTFDataBlock* block) {
    if (!block) return AssignNull();
    // Assigning the block to itself is a no-op, because loading would clear the source before
    // reading its own bytes.
    if (block == FSource) return true;
    // const_cast reaches the block's contents through the non-const RtfText accessor.
    const TQzRTFDataContents& other = const_cast<TQzRTFDataBlock*>(block)->RtfText();
    return Assign(other);
}

bool TQzRTFDataContents::Assign(const TQzRTFDataContents& other) {
    if (&other == this) return true;
    // FFormat is copied before the bytes are read, so it changes even when the other side is empty
    // and the call returns false.
    FFormat = other.FFormat;
    const std::string bytes = other.AsString();
    return !bytes.empty() && LoadFromStream(bytes, FFormat);
}

bool TQzRTFDataContents::Assign(const TQzRTFBlobContents& blob) {
    FFormat = blob.FFormat;
    // As with the contents overload, FFormat is taken over first; an empty blob then gives false
    // without loading.
    return !blob.Empty() && LoadFromStream(blob.FData, FFormat);
}

bool TQzRTFDataContents::AssignNull() {
    // Without a block there is nothing to clear, so the call reports false.
    if (!FSource) return false;
    FSource->Clear(false);
    return true;
}

namespace {
constexpr std::string_view kDataProp = "Data";

template <class Contents>
std::string SavePropertiesOf(const Contents& c) {
    TQzPropertyWriter w;
    c.WriteProperties(w);
    return w.Finish();
}

// The whole stream is read before anything is applied: a corrupt stream changes nothing.
std::vector<TQzProperty> ReadAll(std::string_view bytes) {
    TQzPropertyReader r(bytes);
    std::vector<TQzProperty> props;
    // Each property is read in turn; a corrupt stream raises from Next before the caller applies
    // any property.
    for (TQzProperty p; r.Next(p);) props.push_back(std::move(p));
    return props;
}
}  // namespace

void TQzRTFDataContents::WriteProperties(TQzPropertyWriter& w) const {
    const std::string bytes = AsString();
    // The bytes come from AsString, so they are written in FFormat; a block that writes nothing
    // leaves the property out.
    if (!bytes.empty()) w.WriteBinary(kDataProp, bytes);
}

bool TQzRTFDataContents::ReadProperty(const TQzProperty& p) {
    if (p.Name != kDataProp) return false;
    const std::string& bytes = p.AsBinary();
    // An empty "Data" property still counts as taken, but loads nothing and leaves the block as it
    // was.
    if (!bytes.empty()) LoadFromStream(bytes, FFormat);
    return true;
}

std::string TQzRTFDataContents::SaveProperties() const { return SavePropertiesOf(*this); }
void TQzRTFDataContents::LoadProperties(std::string_view bytes) {
    // Properties other than "Data" are skipped because ReadProperty answers false for them.
    for (const TQzProperty& p : ReadAll(bytes)) ReadProperty(p);
}

// ---------------------------------------------------------------- blob

void TQzRTFBlobContents::WriteProperties(TQzPropertyWriter& w) const {
    if (!FData.empty()) w.WriteBinary(kDataProp, FData);
}

bool TQzRTFBlobContents::ReadProperty(const TQzProperty& p) {
    if (p.Name != kDataProp) return false;
    // AsBinary is relied on to raise for a property of another type, before FData is overwritten.
    FData = p.AsBinary();
    return true;
}

std::string TQzRTFBlobContents::SaveProperties() const { return SavePropertiesOf(*this); }

void TQzRTFBlobContents::LoadProperties(std::string_view bytes) {
    // Three passes: read the whole stream, check the type of every "Data", then clear and apply.
    const std::vector<TQzProperty> props = ReadAll(bytes);
    for (const TQzProperty& p : props)
        if (p.Name == kDataProp) (void)p.AsBinary();  // a wrong type raises before anything changes
    FData.clear();  // a stream without "Data" stands for an empty blob
    for (const TQzProperty& p : props) ReadProperty(p);
}

void TQzRTFBlobContents::Apply() {
    // A set callback takes priority over everything else, even when the blob is empty or has no
    // engine.
    if (FOnApply) {
        FOnApply(*this);
        return;
    }
    // Emptiness is checked before the engine, so an empty blob without an engine returns quietly;
    // ApplyDontLoadVars checks the engine first.
    if (Empty()) return;
    if (!FRTFEngine) throw Error("Apply cannot be used for this RTFText object!");
    FRTFEngine->Body()->RtfText().LoadFromStream(FData, "AUTO");
}

void TQzRTFBlobContents::ApplyDontLoadVars() {
    if (!FRTFEngine) throw Error("Apply cannot be used for this RTFText object!");
    if (Empty()) return;
    TQzRTFExtraDataCollection& vars = FRTFEngine->Variables();
    // The variables stay locked while the document is cleared and reloaded; the Restore destructor
    // puts back the earlier lock state even if Clear or LoadFromStream throws.
    const bool wasLocked = vars.FLocked;
    vars.FLocked = true;
    struct Restore {
        TQzRTFExtraDataCollection& v; bool was;
        ~Restore() { v.FLocked = was; }
    } restore{vars, wasLocked};
    FRTFEngine->Clear(true, true, nullptr);
    FRTFEngine->Body()->RtfText().LoadFromStream(FData, "AUTO-novariables,");
}

void TQzRTFBlobContents::Update(bool alsoSavePageSize) {
    if (!FRTFEngine) throw Error("Update cannot be used for this RTFText object!");
    std::string format = FFormat;
    // When the format has no "-", one is added first: "ZORVANE" becomes
    // "ZORVANE-soNoPageFormatInRTF,", and "RTF-x," becomes "RTF-x,soNoPageFormatInRTF,".
    if (!alsoSavePageSize) format += (format.find('-') == std::string::npos ? "-" : "") + std::string("soNoPageFormatInRTF,");
    std::string out;
    // FData is replaced only after a successful save, so a failed save keeps the old bytes.
    if (FRTFEngine->Body()->RtfText().SaveToStream(out, format)) FData = std::move(out);
}

bool TQzRTFBlobContents::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    // Replaces the bytes with the file's contents; FFormat is left as it was.
    FData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool TQzRTFBlobContents::SaveToFile(const std::string& fileName) const {
    return WriteFileAtomically(fileName, FData);
}

std::string TQzRTFBlobContents::GetDescription() const {
    if (Empty()) return std::string("Empty [V") + QzModelVersion + "]";
    // Sizes up to 1024 are shown in bytes and larger ones in whole kilobytes rounded down, so 1500
    // bytes reads "1 KB "; the kind is guessed from markers in the first 100 bytes only.
    std::string d = FData.size() <= 1024 ? std::to_string(FData.size()) + " Bytes "
                                         : std::to_string(FData.size() / 1024) + " KB ";
    const std::string_view head = std::string_view(FData).substr(0, 100);
    if (head.find("\\rtf") != std::string_view::npos) d += "RTF-Text";
    else if (head.find("<html>") != std::string_view::npos) d += "HTML-Text";
    else if (head.find("Zorvane") != std::string_view::npos) d += "Zorvane-Text";
    else d += "Text";
    return d;
}

}  // namespace lumvex
