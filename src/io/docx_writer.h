// TQzDOCXWriter: the document as a WordprocessingML package (main part, headers, footers, footnotes,
// styles, numbering, settings, properties, images) packaged in memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/docx_defs.h"
#include "io/writer_base.h"

namespace lumvex {

class TQzRTFNumberingStyle;

// One XML part being written: UTF-8 text and the stack of open WordprocessingML elements.
class TQzDOCXWriterOut {
public:
    static constexpr int kMaxDepth = 300;

    // "<w:" name (" " params) ">"; raises "Tag nesting too deep" at kMaxDepth open elements.
    void OpenWTag(TQzDOCXItemType item, std::string_view params = {});
    // "</w:" name ">"; raises "No tag is open" or "Tag mismatch, expected X, got Y".
    void CloseWTag(TQzDOCXItemType item);
    // Empty elements: <w:item w:attr="value"/> (the DXA form adds w:type="dxa").
    void WriteProperty(TQzDOCXItemType item, std::string_view attr, std::int64_t number);
    void WritePropertyDXA(TQzDOCXItemType item, std::string_view attr, std::int64_t number);
    void WriteProperty(TQzDOCXItemType item, std::string_view attr, std::string_view text);
    void WriteProperty(TQzDOCXItemType item, std::string_view params = {});
    void WriteString(std::string_view utf8) { Data += utf8; }
    // Text for element content or a double-quoted attribute: & < > " escaped, as UTF-8.
    void WriteTranslatedString(std::u16string_view text);
    int WTagDepth() const { return static_cast<int>(WTags.size()) - 1; }

    std::string Data;
    std::vector<TQzDOCXItemType> WTags;
};

// XML escaping of model text into UTF-8 (control characters other than tab dropped, unpaired
// surrogates and non-characters dropped).
void QzAppendXmlText(std::u16string_view text, std::string& out);
void QzAppendXmlText(std::string_view utf8, std::string& out);

class TQzDOCXWriter : public TQzCustomTextWriter {
public:
    explicit TQzDOCXWriter(TQzRTFDataCollection* doc);
    ~TQzDOCXWriter() override;
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    void PrepareWrite() override;
    bool WriteHeader() override;
    bool WriteElementStart(TQzRTFDataBlock* block) override;
    bool WriteElementEnd(TQzRTFDataBlock* block) override;
    bool WriteElementGroupEnd(TQzRTFDataBlock* block) override;
    bool UpdateCharAttr(std::uint32_t index) override;
    bool WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) override;
    bool WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool needNewLine) override;
    bool WriteLevelEnd(TParagraph* par) override;
    bool WriteHyphen() override;
    bool WriteFooter() override;
    bool CloseOpenCode(TQzTextObj* obj) override;
    bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) override;
    bool WriteTable(TParagraph* table, TQzTextStyle* style, bool isStart) override;
    bool WriteRow(TParagraph* row, TQzTextStyle* style, bool isStart) override;
    bool WriteCell(TParagraph* cell, TQzTextStyle* style, bool isStart) override;
    bool WriteChar(char16_t code) override;

    // Options: "-lockfields," "-dontwriteqzatstrings," "-activatetrackchanges,".
    bool FOptLockFields = false, FOptDontWriteQzStrings = false, FOptTrackChanges = false;
    std::string FApplicationName = "Zorvane\xC2\xAE";
    std::string FAppVersion = "9.3";

private:
    struct TRel {
        std::string Id, Type, Target;
        bool External = false;
    };
    struct TPartOut {
        std::string Name;             // part name below "word/" (e.g. "header_default_3.xml")
        TQzDOCXPropType Type;
        TQzDOCXWriterOut Out;
        std::vector<TRel> Rels;       // relationships of this part (images)
    };

    // Output.
    TQzDOCXWriterOut& Out() { return FCurrent->Out; }
    void Raw(std::string_view s) { FCurrent->Out.Data += s; }
    void FlushRun();
    void OpenText();
    void CloseText();
    void AppendRunContent(std::string_view xml);  // inside the open run, outside w:t
    void WholeRun(std::string_view content);      // a run of its own with the current properties
    std::string RootOpen(const char* element) const;

    // Properties.
    std::string RunProps(const TQzCharAttr& ca) const;
    std::string ParProps(const TQzTextStyle& s, bool isParagraph, bool isCell, TParagraph* par);
    std::string BorderSide(const char* element, const TQzTextStyle& s, int side) const;
    std::string Shading(const TQzTextStyle& s) const;
    std::string ColorHex(int paletteIndex) const;
    std::string StyleIdOf(int styleId);
    void UseStyle(int styleId);
    int NumIdOf(const TQzRTFNumberingStyle& s) const;

    // Sections.
    bool IsBodyTop(const TParagraph* par) const;
    bool BreaksSection(const TParagraph* par) const;
    std::string SectionProps(bool last);
    void StartSection(TParagraph* par);

    // Text boxes: written into a part of their own, then in front of the next paragraph's runs.
    bool StartTextBox(TParagraph* box);
    void FlushPendingBoxes();
    bool FBoxWroteNothing() const;
    struct TBox {
        TParagraph* Par;
        TPartOut* Saved;  // output before the box; nullptr for a box inside a box
    };
    std::vector<TBox> FBoxes;
    std::unique_ptr<TPartOut> FBoxPart;
    std::string FPendingBoxes;  // runs holding finished boxes
    bool FBoxOwnPar = false;

    // Fields, bookmarks, notes, pictures.
    void ComplexField(std::u16string_view instruction, bool open);
    void EndComplexField();
    void SimpleField(std::u16string_view instruction, std::u16string_view result);
    bool WritePicture(TQzTextObj* obj);
    bool WriteBookmark(TQzTextObj* obj);

    // Parts.
    TPartOut& NewPart(std::string name, TQzDOCXPropType type);
    std::string NumberingPart();
    std::string StylesPart();
    std::string SettingsPart() const;
    std::string CorePropsPart() const;
    std::string AppPropsPart() const;
    static std::string RelsPart(const std::vector<TRel>& rels);

    std::vector<std::unique_ptr<TPartOut>> FParts;  // document first; headers, footers, footnotes follow
    TPartOut* FDocumentPart = nullptr;
    TPartOut* FCurrent = nullptr;
    TPartOut* FFootnotesPart = nullptr;

    // Run state.
    std::string FRunProps;    // rPr content of the text being written
    std::string FRunContent;  // content of the open run
    std::size_t FTextStart = 0;
    bool FTextOpen = false;
    char16_t FPendingHigh = 0;  // first half of a surrogate pair
    TQzCharAttr FCharAttr;

    // Structure state.
    TParagraph* FSkipLevelPar = nullptr;              // a level paragraph written without a w:p
    std::vector<bool> FCellEndsWithTable;             // per open cell
    bool FLastWasTable = false;
    std::vector<TParagraph*> FSpannedCells;           // open cells whose output is dropped
    TQzRTFSectionProps* FSection = nullptr;           // section being written in the body
    int FSectionId = 0;
    TParagraph* FSectionStartPar = nullptr;
    TParagraph* FSectionClosedBefore = nullptr;       // its section's sectPr went into the paragraph before
    int FCurrent_col_count = 1, FCurrent_col_distance = 720;
    bool FFirstBodyPar = true;
    int FOpenFields = 0;

    // Collected for the package.
    std::set<int> FUsedStyles;
    std::set<int> FUsedNumberStyles;
    std::map<int, std::string> FStyleIds;  // style id -> styleId written
    std::set<std::string> FStyleIdSet;
    std::unordered_map<std::u16string, int> FFootnoteIds;
    std::unordered_map<int, int> FBookmarkIds;  // pair tag -> id
    int FBookmarkNr = 0;
    int FCustomNameID = 1000000;
    int FImageID = 0;
    int FDrawingId = 0;
    std::map<std::string, std::string> FImageTypes;  // extension -> content type
    std::vector<std::pair<std::string, std::string>> FImages;  // part name, bytes
    std::vector<TRel> FDocumentRelations;
    std::vector<std::string> FHeaderFooterOverrides;  // part names of headers and footers
    struct THeadFoot {
        int Section;
        TQzPagePropertyRange Range;
        bool Header;
        std::string RelId;
    };
    std::vector<THeadFoot> FHeadFoot;
    bool FHasEven = false;
};

}  // namespace lumvex
