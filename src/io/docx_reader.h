// TQzDOCXReader: WordprocessingML packages (DOCX) into the document: package lists through the XML
// tree, the document parts through the streaming XML scanner.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/builder/doc_builder.h"
#include "io/docx_defs.h"
#include "io/reader_base.h"
#include "io/xml_tree.h"
#include "io/zip_package.h"

namespace lumvex {

class TQzRTFNumberingStyle;

// The element stack of one part.
class TQzDOCXReadState {
public:
    static constexpr int kMaxLevels = 301;

    struct TLevel {
        TQzDOCXItemType FTagState = qzdocx_UNDEFINED;
        std::string FTagStateNames;  // the local name when the item type is 0
        std::size_t FPosition = 0;   // input position at the tag
        int FTagPrefix = QzNsNone;   // namespace index of the name, QzNsNone without one
        bool FSkip = false;
    };

    TQzDOCXReadState();
    // Ignored when kMaxLevels levels are open; the skip flag is inherited from the parent.
    void Push(TQzDOCXItemType type, std::string_view name, std::size_t position, int prefix);
    void Pop();
    TQzDOCXItemType Current() const { return FTagStateIndex >= 0 ? At(FTagStateIndex).FTagState : qzdocx_UNDEFINED; }
    TQzDOCXItemType Last() const { return FTagStateIndex >= 1 ? At(FTagStateIndex - 1).FTagState : qzdocx_UNDEFINED; }
    const TLevel* Top() const { return FTagStateIndex >= 0 ? &At(FTagStateIndex) : nullptr; }
    const TLevel* Parent() const { return FTagStateIndex >= 1 ? &At(FTagStateIndex - 1) : nullptr; }
    bool Inside(TQzDOCXItemType type) const { return FInside[type] > 0; }
    void Skip();
    void IgnoreLevel() { FIgnoreIndex = FTagStateIndex; }
    // Inside an ignored element (its own close tag still counts) or a skipped one.
    bool Skipped() const;
    int Depth() const { return FTagStateIndex + 1; }

    int FTagStateIndex = -1;
    int FIgnoreIndex = -1;
    std::array<std::string, QzDOCXNamespaceCount> FPrefix;  // "w:" and so on

private:
    const TLevel& At(int i) const { return FLevels[static_cast<std::size_t>(i)]; }
    std::vector<TLevel> FLevels;
    std::array<int, QzDOCXItemTypeCount> FInside{};
    int FOverflow = 0;  // pushes ignored beyond kMaxLevels, so their pops are ignored too
};

class TQzDOCXReader : public TQzCustomTextReader {
public:
    explicit TQzDOCXReader(TQzRTFDataCollection* doc);
    ~TQzDOCXReader() override;
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    // Reads the whole package; answers the block with the main document. Raises
    // ReaderWriterError for input that is no readable package.
    TQzRTFDataBlock* Parse(TQzStream& source) override;

    // Part scanning (called by the part scanner).
    struct TTag;
    void OnOpen(const TTag& tag);
    void OnEmpty(const TTag& tag);
    void HandleLeaf(const TTag& tag, TQzDOCXItemType parent);
    void OnClose(const TQzDOCXReadState::TLevel& level);
    void OnText(std::string&& text, bool utf8);
    void OnTooDeep();

    // The relationships of the part being read: id -> target part name (or external target).
    struct TRelation {
        std::string Type, Target;
        bool External = false;
    };
    using TRelations = std::unordered_map<std::string, TRelation>;

private:
    enum TPartMode { pmDocument = 0, pmNumbering = 1, pmStyles = 2, pmHeaderFooter = 3, pmNotes = 4 };
    struct THeadFootRef;
    void ScanPart(const std::string& partName, TPartMode mode, TQzRTFDataBlock* target,
                  const THeadFootRef* headFoot = nullptr);
    TRelations ReadRelations(const std::string& partName);
    std::string Extract(const std::string& partName);
    void ReadProperties(const std::string& partName);

    // Paragraphs, tables, text boxes.
    void StartParagraph();
    void NoteSectionStart(TParagraph* par);
    void EndParagraph();
    TQzTextObj* Object(TQzTextObjType type, std::u16string_view name, std::u16string_view source,
                       bool isClosing = false, bool hasClosing = false);
    void StartTable();
    void StartRow();
    void StartCell();
    void EndCell();
    void EndRow();
    void EndTable();
    void StartTextBox();
    void EndTextBox();
    void AddText(std::u16string_view text);
    void AddChar(char16_t c);
    void SyncRunAttr();

    // Properties.
    void ApplyRunProp(const TTag& tag, TQzCharAttr& ca);
    void ApplyParProp(const TTag& tag, TQzTextStyle& s);
    void ApplyBorder(const TTag& tag, TQzTextStyle& s);
    void ApplyShading(const TTag& tag, TQzTextStyle& s);
    void ApplyTab(const TTag& tag, TQzTextStyle& s);
    void ApplyCellProp(const TTag& tag, TParagraph& cell);
    struct TTableCtx;
    void ApplyTableProp(const TTag& tag, TTableCtx& table);
    TParagraph* SectionFirstPar() const;
    void ApplySectionProp(const TTag& tag);
    int ColorIndex(std::string_view hex) const;
    TQzTextStyle* ParTarget();
    TQzCharAttr* RunTarget();

    // Styles and numbering.
    void StartStyle(const TTag& tag);
    void EndStyle();
    void ResolveStyles();
    void StartLevel(const TTag& tag);
    void EndLevel();
    void ApplyNumbering();

    // Sections, notes, fields, bookmarks, pictures.
    void EndSectPr();
    void NoteReference(const TTag& tag, bool endnote);
    void Bookmark(const TTag& tag, bool start);
    void FieldChar(const TTag& tag);
    struct TField;
    void InterpretField(TField& field, bool hasResult);
    void EndField();
    void SimpleField(const TTag& tag, bool empty);
    void EndSimpleField();
    void StartHyperlink(const TTag& tag);
    void EndHyperlink();
    void Picture(std::string_view relId);

    // --- package
    ZipPackage FDocXContainer;
    TQzIoXMLInterface FXMLInterface, FXMLInterfaceProps;
    std::string FMainPart = "word/document.xml";
    std::string FMainFolder = "word/";
    std::string FStylesPart, FNumberingPart, FFootnotesPart, FEndnotesPart, FSettingsPart, FAppPart, FCorePart;
    const TRelations* FRels = nullptr;  // of the part being read
    std::string FPartFolder;            // folder of the part being read

    // --- part state
    std::unique_ptr<TQzDOCXReadState> FState;
    TPartMode FMode = pmDocument;
    bool FTextOn = false;          // inside w:t
    int FCollect = 0;              // collecting text for a field instruction
    std::u16string FCollected;
    bool FReaddocDefaults = false;
    TQzCharAttr FRunCA, FDefaultCA, FParMarkCA, FStyleCA;
    bool FRunSynced = false;
    std::unique_ptr<TQzTextStyle> DefaultParAttr, FTempStyle;
    bool FParMarkSet = false;
    std::vector<std::pair<int, int>> FDefaultParList;  // the codes of DefaultParAttr
    bool FHasReportGroups = false;
    std::vector<int> FAltCounters;  // mc:AlternateContent levels: choices taken

    // The builder of the part being read; tables and text boxes it keeps open.
    std::unique_ptr<TQzDocBuilder> FB;
    struct TTableCtx {
        std::unique_ptr<TQzTextStyle> TableProps;  // borders and shading until the table paragraph exists
        TParagraph* TablePar = nullptr;
        int BoxWidth = 0, BoxWidth_PC = 0, RowLeft = 0, RowAlign = -1;
        bool InRow = false;
        TParagraph* Cell = nullptr;  // the open cell
        TQzCellDef CellDef;
        int Span = 1;
    };
    std::vector<TTableCtx> FTables;
    std::vector<TQzBoxStart> FBoxes;

    // Styles and numbering.
    std::string FStyleId;
    int FStyleKind = 0;  // 1 paragraph, 2 character, 3 table, 4 numbering
    std::u16string FStyleName, FStyleNext, FStyleBase;
    std::unordered_map<std::string, TQzRTFStyleElement*> FStyleIDToElement;
    std::unordered_map<const TQzRTFStyleElement*, std::u16string> FStyleBaseIds;  // "w:basedOn" of each style
    std::map<std::string, TQzRTFNumberingStyle*> FAbstractNumberStyles;  // "abstractId:level"
    std::unordered_map<int, int> FNumberStyles;                          // numId -> abstractNumId
    int FAbstractId = -1, FAbstractGroup = 0, FNumId = -1, FNumLevel = -1, FCurNumId = -1;
    int FabstractNewGroup = 0;
    TQzRTFNumberingStyle* FLevelStyle = nullptr;
    TQzCharAttr FLevelCA;
    bool FLevelsCapped = false;

    // Sections, headers and footers, notes.
    struct THeadFootRef {
        TQzPagePropertyKind Kind;
        TQzPagePropertyRange Range;
        int SectionId;
        std::string Part;
    };
    TQzRTFSectionProps* FSection = nullptr;   // the section whose properties are read
    int FSectionId = 0;
    bool FSectionEndsHere = false;            // a sectPr in this paragraph ends the section
    TParagraph* FSectionFirstPar = nullptr;   // the paragraph (or row) that started the section
    bool FAwaitSectionStart = false;          // a section break waits for its first paragraph
    int FBreakType = 0;
    std::vector<THeadFootRef> FHeadFoot;
    std::unordered_map<std::string, std::u16string> FNoteNames;  // "f12" / "e3" -> block name
    bool FNoteOpen = false;

    // Fields and bookmarks.
    struct TField {
        std::u16string Instruction;
        bool Separated = false, SkipResult = false, Simple = false;
        TQzFieldState State;
    };
    std::vector<TField> FFields;
    int FSkipResult = 0;                 // fields whose result is not text
    std::vector<bool> FHyperlinks;       // open w:hyperlink elements: whether a link was opened
    std::unordered_map<std::string, std::u16string> FBookmarks;  // w:id -> name ("" for paragraph attributes)
    bool FParAttrBookmark = false;

    // Pictures.
    bool FInDrawing = false, FInBlipFill = false;
    std::int64_t FPicCx = 0, FPicCy = 0;
    bool FPictureDone = false;
    bool FTooDeepReported = false;
};

}  // namespace lumvex
