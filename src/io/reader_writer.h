// TZorvaneReaderWriter: the common base of readers and writers, class references, option sets and
// the option-string grammar.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "document/char_attr_interface.h"
#include "document/sections.h"
#include "document/text_style.h"
#include "io/io_stream.h"

namespace lumvex {

class TQzRTFDataCollection;
class TQzRTFProps;
class TQzRTFStyleElement;
class TQzTextObj;
class TZorvaneReaderWriter;

// Raised by the framework with its fixed user-facing texts.
class ReaderWriterError : public Error {
public:
    using Error::Error;
};

// Option sets passed in by the owner (bit = 1 << ordinal).
enum TLoadOption : int {
    loIgnoreDefaultTabstop, loIgnorePageSize, loIgnoreHeaderFooter, loDontLoadRTFVariables,
    loDontAddRTFVariables, loIgnorePageMargins, loIgnoreOutlineStyles, loIgnoreFonts, loIgnoreFontSize,
    loIgnoreColorTable, loPrintHeaderFooterParameter, loIgnoreStylesheet, loIgnoreUnknownStyles,
    loDontOverwriteExistingStyles, loAddOnlyUsedStyles, loIgnoreListTable, loIgnoreOldStyleListTable,
    loIgnoreNumberDefs, loDontIgnoreNumberText, loDontDeleteAttrEqualToParStyle, loNoCharStyles,
    loANSIFormfeedCode, loLoadKEEPNProperty, loSelectionMarker, loIgnoreGraphics, loIgnoreZorvaneObjects,
    loNoRTFStartTags, loIgnorePageFrame,
};
using TLoadOptions = std::uint32_t;
enum TLoadHTMLOption : int {
    loIgnoreEmbeddedCSSStyleSheet, loIgnoreEmbeddedScript, loIgnoreLinkedCSSStyleSheet, loIgnoreSPANTag,
    loDoNotCreateSPANObjects, loIgnoreStyleParameter, loIgnoreStdHTMLParams, loIgnoreShading,
    loIgnoreTextOutsideOfHTMLTag, loIgnoreTextOutsideOfBodyTag,
};
using TLoadHTMLOptions = std::uint32_t;
enum TStoreOption : int {
    soDontSaveListText, soDontSaveListStyle, soSaveOldPNNumbering, soNoStyleTable, soAllStylesInCollection,
    soWriteObjectsAsRTFBinary, soAlwaysEmbedFilesInRTF, soNoZorvaneHeaderFooterRTF, soNoHeaderText,
    soNoFooterText, soSelectionMarker, soWriteDefaultBorderProps, soNoNoNestTableText,
    soNoCharacterAttributes, soNoRTFStartTags, soUseUnicode, soNoFontTable, soNoColorTableInRTF,
    soNoPageFormatInRTF, soNoSectionFormatInRTF, soNoShadingInformation, soANSIFormfeedCode,
    soNoRTFVariables, soWriteCellsAsParagraphs, soDontWriteOpenTagsAutsideOfStartPar,
};
using TStoreOptions = std::uint32_t;
enum THTMLStoreOption : int {
    soStrictXHTML, spDontWriteNBSP, soOnlyHTMLBody, soDontWriteStyleSheet, soWriteBasefontTag,
    soNoSPANBackgroundColor, soSPANInsteadOfFontTag, soOnlyFieldTags, soNoEntities,
    soCreateImageEventForAllImages, soAllUnicodeEntities, soNoHeaderFooterText, soWriteFragmentCode,
};
using THTMLStoreOptions = std::uint32_t;
template <class E>
constexpr std::uint32_t QzOpt(E e) { return 1u << static_cast<int>(e); }

// A class reference: what the registry knows about a reader or writer class without an object.
struct TZorvaneReaderWriterClass {
    const char* ClassName;                              // e.g. "TQzTextReader"
    std::vector<std::string> Names;                     // format names besides the class name
    bool (*AcceptsContentsFn)(std::string_view sample);  // nullptr: no content test
    std::unique_ptr<TZorvaneReaderWriter> (*CreateFn)(TQzRTFDataCollection* doc);

    // Content test on the 500-byte sample (false without a test).
    bool AcceptsContents(std::string_view sample) const { return AcceptsContentsFn && AcceptsContentsFn(sample); }
    // Name test: the class name or one of Names, without regard to case.
    bool AcceptsFormatName(std::string_view name) const;
    std::unique_ptr<TZorvaneReaderWriter> Create(TQzRTFDataCollection* doc) const { return CreateFn(doc); }
};
// The factory every class reference uses.
template <class T>
std::unique_ptr<TZorvaneReaderWriter> QzCreateReaderWriter(TQzRTFDataCollection* doc) {
    return std::make_unique<T>(doc);
}

// One file that a writer embeds or a reader extracts.
struct TQzTextReaderWriterEmbeddedData {
    std::string FData;
    std::string FFileName, FDescription, FLocation, FCid;
};

// One entry of a reader's numbering map.
struct TQzCustomIONumMap {
    int OldNr = 0, NewNr = 0;
    TQzRTFStyleElement* ele = nullptr;  // owned by the document's style collection
};

// Code page of a font character set (0..256; above gives the system ANSI code page).
int QzCharsetToCodePage(int charset);
// First character set whose code page matches (0 when none).
int QzCodePageToCharset(int codePage);
// Number of the system ANSI code page (1252 unless the setting names another Windows page).
int QzSystemCodePage();

class TZorvaneReaderWriter {
public:
    // Raises ReaderWriterError "We need a TQzRTFDataCollection and RTFProperties" without a
    // document or without its document-wide tables.
    explicit TZorvaneReaderWriter(TQzRTFDataCollection* doc);
    virtual ~TZorvaneReaderWriter();
    TZorvaneReaderWriter(const TZorvaneReaderWriter&) = delete;
    TZorvaneReaderWriter& operator=(const TZorvaneReaderWriter&) = delete;

    // The class reference of the object's class.
    virtual const TZorvaneReaderWriterClass& ClassType() const = 0;
    // Parses the option grammar; options accumulate over calls. Formats add their own options
    // (call the base first). Matched without regard to case; path values keep their case.
    virtual void SetOptions(std::string_view optionString);

    // --- fields, in declaration order
    struct TPropertyStackEntry {
        TQzTextStyle* style;
        bool borrowed;  // not freed by the stack
    };
    std::vector<TPropertyStackEntry> FPropertyStack;
    std::unique_ptr<TQzTextStyle> FCurrentStyle;
    bool FOptNoBinary = false, FOptNoVariables = false, FOptNoPageInfo = false, FOptNoPageBreaks = false,
         FOptNoDefaultFont = false, FOptNoCompression = false, FOptNoParNames = false, FOptOnlyBody = false,
         Fwriteheaderfooter = false, FOptInheritParAttr = false, FOptIgnoreFonts = false,
         FOptIgnoreFontSize = false, FOptNoNumStyles = false, FOptNoStyles = false, FOptNoImages = false,
         FOptBaseText = false, FOptDontWriteOpenGroups = false, FOptNoMergeFields = false,
         FOptNoBookmarks = false, FOptNoHyperlinks = false, FOptIgnoreKeepN = false, FOptNoStartTags = false,
         FOptUTF8 = false, FOptNoafsProtected = false, FOptIgnoreCollapsedPar = false, FOptAlwaysEmbed = false,
         FOptDontAddRTFVariables = false, FOptDivTree = false;
    std::vector<std::unique_ptr<TQzCustomIONumMap>> FNumberMap;
    std::string FImgPath, FCssPath;
    bool DefImgPath = true;
    std::vector<TQzTextObj*> FProcessedImages;  // not owned
    bool FOptSoftlinebreaks = false, FOptNoInplaceEditors = false;
    std::string FCopyOfBodyData;
    std::vector<std::unique_ptr<TQzTextReaderWriterEmbeddedData>> FEmbeddedImageElements;
    bool UseImageElements = false, fXMLExpectPrefix = false, FOpt_dontnesttable = false;
    TQzLayout DefLayout{};
    bool FOptUnicode = false;
    std::string FilenameAndPath;
    TQzRTFDataCollection* FRTFDataCollection = nullptr;
    TQzRTFProps* FRTFProps = nullptr;
    std::unique_ptr<TQzStoredCharAttrInterface> FAttrInterface;
    bool UseHTMLStruct = false;
    std::vector<std::string> FProblems;
    int FOptCodePage = 1252;
    bool HasOptCodePage = false;
    bool FClipboardOperation = false, FWriteSection = false, ListImages = false, FSupportTableTemplate = false,
         FOptAddOutlineLevels = false;

protected:
    // True when the lower-cased option text (with "," appended) holds option.
    bool HasOption(std::string_view option) const;
    // The option text of the last SetOptions call, lower-cased (ASCII) with "," appended,
    // and as given (same offsets), for formats that parse their own options.
    std::string FLastOptions, FLastOptionsRaw;
};

// Lower-cases ASCII letters only, so offsets stay those of the original text.
std::string QzLowerAscii(std::string_view s);
std::string QzUpperAscii(std::string_view s);
bool QzSameText(std::string_view a, std::string_view b);

}  // namespace lumvex
