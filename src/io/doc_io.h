// Loading a document from, and saving it to, streams and files through the reader and writer classes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "io/reader_writer.h"

namespace lumvex {

class TQzCustomTextReader;
class TQzCustomTextWriter;
class TZorvaneBasicEnviroment;

// Status message codes of the load flow (readers report their problems with other codes).
inline constexpr int QzStatusLoadStart = 1;
inline constexpr int QzStatusLoaded = 2;
inline constexpr int QzStatusInserting = 3;

struct TQzLoadParams {
    bool InsertText = false;                  // insert at the cursor instead of replacing the body
    void* CallerObject = nullptr;             // handed to the reader (FParamObj)
    std::function<void(TQzRTFDataBlock*, void*)> AfterLoad;  // instead of OnAfterLoad
    void* UserData = nullptr;
    TQzRTFDataBlock* DisplayedBlock = nullptr;
    std::uint32_t CustomLoadOptions = 0;
    TLoadHTMLOptions LoadHTMLOptions = 0;
    TLoadOptions LoadOptions = 0;
    std::string TextLoadFormat = "AUTO";      // used when FormatName is empty
    std::string Extension;                    // with or without "."; empty: from FileName
    std::string FileName;                     // file (or URL) the bytes come from, may be empty
    TQzCustomTextReader* Reader = nullptr;    // a ready reader (not owned), else one is chosen
    bool SplitPar = false;
    std::string FormatName;                   // format and options, e.g. "ANSI-utf8"
    TZorvaneBasicEnviroment* Enviroment = nullptr;  // nullptr: the document's
    std::uint64_t MaxInputBytes = 0;          // input cap of the reader; 0: limits::kMaxInputFileBytes
    std::uint64_t MaxParagraphs = 0;          // paragraph cap of the reader; 0: limits::kMaxParagraphs
    // Input that only the plain-text fallback would take and that looks binary (QzLooksBinary)
    // raises ReaderWriterError "unrecognised document format" instead of loading as text.
    bool RefuseUnclaimedBinary = false;
    // Called before Parse; may set cancel and supply its own block.
    std::function<void(TQzCustomTextReader&, bool& cancel, TQzRTFDataBlock*& result)> OnBeforeLoad;
};

struct TQzSaveParams {
    THTMLStoreOptions HTMLStoreOptions = 0;
    TStoreOptions StoreOptions = 0;
    std::string Extension;       // empty: that of SaveFileName
    std::string FormatName;      // format and options
    std::string SaveFileName;    // where the output goes, if a file (for image files beside it)
    TZorvaneBasicEnviroment* Enviroment = nullptr;
    std::function<void(TQzCustomTextWriter&)> OnBeforeSave;
    // SaveSelectionToStream writes exactly the selected characters, also inside one paragraph
    // (the clipboard), instead of the whole paragraph or cell.
    bool ExactSelection = false;
};

// Loads source into doc. Raises ReaderWriterError "RTFProps were not initialized!\nIs call to
// MakeRTFProps missing?" without document-wide tables and "No matching reader class was found for
// input data!" without a reader; exceptions of the reader roll the document back and pass on.
bool QzLoadFromStream(TQzRTFDataCollection& doc, TQzStream& source, const TQzLoadParams& params);
// Opens the file for reading and loads it; false when it cannot be opened.
bool QzLoadFromFile(TQzRTFDataCollection& doc, const std::string& fileName, std::string_view formatName,
                    bool insertText = false);
// Runs reader on stream; answers the block Parse created.
TQzRTFDataBlock* QzLoadFromStreamWithReader(TQzRTFDataCollection& doc, TQzStream& stream,
                                            TQzCustomTextReader& reader, bool onlyBody,
                                            const TQzLoadParams* params = nullptr);
// Reads stream into a new block of kind qzIsOwnerSelected; nullptr when no reader matches.
// firstCharAttr >= 0 gives the reader's starting attribute index.
TQzRTFDataBlock* QzLoadRTFDataBlock(TQzRTFDataCollection& doc, TQzStream& stream, std::string_view formatName,
                                    int firstCharAttr, const std::string& fileName,
                                    TZorvaneBasicEnviroment* env = nullptr);

// Writes block (nullptr: the body) to dest; false without a writer or when the writer failed.
bool QzSaveToStream(TQzRTFDataCollection& doc, TQzRTFDataBlock* block, TQzStream& dest, const TQzSaveParams& params);
// Writes the current selection (a whole paragraph or cell when it lies inside one).
bool QzSaveSelectionToStream(TQzRTFDataCollection& doc, TQzStream& dest, const TQzSaveParams& params);
// What a file save has to tell (see AtomicFile): why it failed, or a notice about a save that worked.
struct TQzSaveResult {
    std::string Error, Notice;
};
// Saves to a temporary file beside path and renames it (a device or pipe is written straight
// into); a failed save keeps the old file. result (when given) says why it failed.
bool QzSaveToFile(TQzRTFDataCollection& doc, const std::string& path, std::string_view formatName,
                  TQzRTFDataBlock* block = nullptr, TQzSaveResult* result = nullptr);
// The body written into a string (empty when nothing could be written).
std::string QzAsANSIString(TQzRTFDataCollection& doc, std::string_view formatName);
// Loads text (bytes) into the document.
bool QzSetANSIString(TQzRTFDataCollection& doc, std::string_view text, std::string_view formatName);

}  // namespace lumvex
