// TQzRTFDataBlockEd: mail merge of a text block: merge fields filled by the application through a
// callback with TQzMMInsertTextContents (plain text, formatted text, objects, hyperlinks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "document/text_obj.h"
#include "layout/engine_types.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzRTFDataCollection;

// How the value of a field replaces its old text.
enum TQzMMInsertTextContentsReplaceMode : std::uint8_t {
    qzconNoChange,         // the field keeps its text
    qzconStringValue,      // FText (8-bit, FCodePage) as plain text
    qzconWideStringValue,  // FWideText as plain text
    qzconObject,           // FObj is inserted
    qzconStream,           // FStream is loaded as formatted text (FLoadFormatString)
    qzconObjectParams,
    qzconSubGroup,
    qzconSubReport,
};

// What the application knows about the value.
enum TQzMMInsertTextContentsNull : std::uint8_t {
    qzFieldDefault, qzFieldIsUnknown, qzFieldIsNull, qzFieldIsZero, qzFieldIsDefined,
};

// Options of MergeText (one bit each).
using TQzMergeTextOptions = std::uint8_t;
inline constexpr TQzMergeTextOptions qzmergeAllTexts = 1;      // every block of the document, not only this one
inline constexpr TQzMergeTextOptions qzrequireMergeFlag = 2;   // only objects marked for mail merge
inline constexpr TQzMergeTextOptions qzDontCallChanging = 4;
inline constexpr TQzMergeTextOptions qzDontUseTextCursor = 8;

// One merge field handed to the application.
class TQzMMInsertTextContents {
public:
    virtual ~TQzMMInsertTextContents() = default;

    TQzRTFDataCollection* FDataCollection = nullptr;
    TQzRTFDataBlock* FDataBlock = nullptr;
    std::uint32_t FAttr = 0;         // attribute index the merged text gets
    std::u16string FWideText;        // value set with WideStringValue
    std::string FText;               // value set with StringValue (code page FCodePage)
    bool FModified = false;          // a value was set
    TQzMMInsertTextContentsReplaceMode FReplaceMode = qzconNoChange;
    TQzTextObj* FStartInspObject = nullptr;  // the opening field object
    TQzTextObj* FEndInspObject = nullptr;    // the closing one (nullptr for a single object)
    int FCodePage = 1252;
    TParagraph* FMergePar = nullptr;  // position of the field
    int FMergeParPos = 0;
    bool FoldIsPlain = true;          // the old text had one attribute only
    int FFirstCharAttr = 0;           // attribute index of the first old character
    std::unique_ptr<TQzTextObj> FObj; // an object to insert (qzconObject)
    std::string FStream;              // formatted text to insert (qzconStream)
    std::u16string FName, FDisplayName, FCommand;
    std::string FLoadFormatString;    // "RTF", "HTML", "ZORVANE" or "AUTO", then options ("-ignorefonts,")
    TQzMailMergeContinueOptions FOptions = 0;
    int FFormat = 0;
    TQzTextObj* FCurrentObject = nullptr;
    TQzTextObj* FCurrentTextObject = nullptr;
    char16_t FInsertpointChar = 0;
    std::u16string FHyperlink, FHyperlinkName;  // make the value a hyperlink
    TQzMMInsertTextContentsNull FIsNull = qzFieldDefault;
    bool FReadonly = false;           // the merge only reads

    // --- values
    void SetStringValue(std::string_view text);
    std::string StringValue() const { return FText; }
    void SetWideStringValue(std::u16string_view text);
    std::u16string WideStringValue() const { return FWideText; }
    // A number written as text with two decimals.
    void SetCurrencyValue(double value);
    void SetObj(std::unique_ptr<TQzTextObj> obj);
    TQzTextObj* Obj() const { return FObj.get(); }
    // Formatted text in a named format (empty or "AUTO": detected from its first bytes).
    void LoadTextFromStream(std::string_view bytes, std::string_view format = {});
    // False when the file cannot be read.
    bool LoadTextFromFile(const std::string& path, std::string_view format = {});
    void Abort() { FOptions |= QzMMBit(mmStopNow); }
    void Clear();

    // --- the field
    const std::u16string& OldText() const { return FOldText; }
    bool OldIsPlain() const { return FoldIsPlain; }
    const std::u16string& Name() const { return FName; }
    // The parts of the name after and before its first ".": "customer.name" -> "name", "customer".
    std::u16string FieldnamePart() const;
    std::u16string DatasetnamePart() const;
    const std::u16string& Command() const { return FCommand; }
    const std::u16string& DisplayName() const { return FDisplayName; }

    std::u16string FOldText;  // the field's text before the merge
};

using TQzMailMergeGetTextEvent = std::function<void(void* sender, TQzMMInsertTextContents& contents)>;
// Whether a field takes part (false skips it).
using TQzMailMergeUseFieldCallback = std::function<bool(TQzTextObj& field, TQzMMInsertTextContents& contents)>;
using TQzMMContentsFactory = std::function<std::unique_ptr<TQzMMInsertTextContents>()>;

// The merge functions of a text block (the block stays owned by its document).
class TQzRTFDataBlockEd {
public:
    explicit TQzRTFDataBlockEd(TQzRTFDataBlock& block) : FBlock(block) {}

    // For each field object of mergeObjType between startPar and lastPar (whole block when
    // nullptr) whose name matches fieldName (all when empty; one "*" is a wildcard) and
    // command fieldCommand (all when empty), that checkField accepts: fills a contents object
    // (contentsClass, nullptr: the base class) and calls callBack; the value set replaces the
    // field's text unless readonly. Answers whether a field was found.
    bool MergeText(void* senderForCallBack, const TQzMailMergeGetTextEvent& callBack, bool readonly,
                   std::u16string_view fieldName = {}, std::u16string_view fieldCommand = {},
                   TParagraph* startPar = nullptr, TParagraph* lastPar = nullptr,
                   const TQzMMContentsFactory& contentsClass = nullptr, TQzTextObjType mergeObjType = qzobjMergeField,
                   TQzMergeTextOptions options = 0, const TQzMailMergeUseFieldCallback& checkField = nullptr);

    TQzRTFDataBlock& Block() const { return FBlock; }

private:
    void Apply(TQzMMInsertTextContents& c);

    TQzRTFDataBlock& FBlock;
};

// The format of formatted merge text: the name of a format option string ("RTF",
// "HTML-ignorefonts,"), detected from the bytes for "AUTO" or none; "" when unknown.
std::string QzMergeFormatOf(std::string_view bytes, std::string_view formatString);

}  // namespace lumvex
