// TQzRTFDataCollection (the document) and TQzRTFDataBlock (a text block: body, header, footer, ...).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/char_attr_interface.h"
#include "document/contents.h"
#include "document/cursor.h"
#include "document/doc_undo.h"
#include "document/doc_variables.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"
#include "document/sections.h"
#include "document/char_overlay.h"

namespace lumvex {

enum TQzPagePropertyKind : int {
    qzIsBody, qzIsHeader, qzIsFooter, qzIsFootnote, qzIsLoadedBody, qzIsDeleted, qzIsOwnerSelected,
};
inline constexpr const char* QzPagePropertyKindNames[] = {
    "Body", "Header", "Footer", "Unused", "LoadedBody", "Deleted", "OwnerSelected",
};
enum TQzPagePropertyRange : int {
    qzraOnAllPages, qzraOnOddPages, qzraOnEvenPages, qzraOnFirstPage, qzraOnLastPage,
    qzraNotOnFirstAndLastPages, qzraNotOnLastPage, qzraNamed, qzraIgnored, qzraNotOnFirstPage,
    qzraOnGivenPageNr,  // name is "#" and the 1-based page number
    qzraTemporary,
};
inline constexpr const char* QzPagePropertyRangeNames[] = {
    "All pages", "Odd pages", "Even pages", "First page only", "Last page only",
    "Not on first or last pages", "Not on last page", "Named", "Disabled", "Not on first page", "", "",
};
using TQzPagePropertyKinds = std::uint32_t;   // bit (1 << kind)
using TQzPagePropertyRanges = std::uint32_t;  // bit (1 << range)

// Format options the model reads (one bit each).
enum TQzFormatOption : std::uint64_t {
    qzAlwaysContinueBorderAfterCR = 1ull << 0,
    qzAlwaysContinueShadingAfterCR = 1ull << 1,
    qzCopyNumberSettingsFromStyleOnEnter = 1ull << 2,
    qzNoDefaultParStyles = 1ull << 3,
    qzfDontCombineDifferentStylePars = 1ull << 4,
    qzfAutomaticHeaderOnEachPage = 1ull << 5,
    qzfAutomaticFooterOnEachPage = 1ull << 6,
    qzfAlwaysFormatWithScreenRes = 1ull << 7,
    qzfNumberingControlledByStyles = 1ull << 8,        // paragraph styles carry the numbering codes
    qzfAutoRestartSimpleNumbering = 1ull << 9,         // an unnumbered paragraph restarts simple lists
    qzfSimpleNumberingPriorityOverOutlines = 1ull << 10,  // an outline between items does not restart a list
    qzDisableNumberPropsInStyles = 1ull << 11,         // named styles give no numbering
    qzfStoreQzObjectsInRTFDataProps = 1ull << 12,      // embedded objects live in the shared props' list
};

enum TQzAppendAsSectionOption : std::uint32_t {
    qzDontSetPageBreak = 1, qzRemovePageBreak = 2, qzUseAttributeEvenIfSingleParagraph = 4,
};

// Notification codes sent to attached engines.
enum TQzDataNotification : int {
    qzmsgRepaint = 1000, qzmsgReformat = 1006, qzmsgCursorMoved = 1007, qzmsgSelectionChanged = 1008,
    qzmsgSelectBody = 1009, qzmsgBlockDestroying = 1012, qzmsgClearStart = 1013, qzmsgClearEnd = 1014,
    qzmsgTextObjectGone = 1016, qzmsgPageMeasure = 1018, qzmsgBlockEntered = 1020, qzmsgReformatAll = 1024,
    qzmsgMovedTo = 1025, qzmsgPageSizeChanged = 1029, qzmsgTextLoaded = 1030, qzmsgBlockAppended = 1031,
    qzmsgEmptyParReused = 1033, qzmsgSelectionCleared = 1039, qzmsgStyleAdded = 1042, qzmsgDestroying = 1044,
};

class TQzRTFDataCollection;
class TQzRTFDataBlock;
class TQzObject;
class TQzReferencedObjects;

// An editing engine (view) attached to a document.
class IQzDataListener {
public:
    virtual ~IQzDataListener() = default;
    virtual void DataNotification(TQzRTFDataCollection& doc, int code, void* param) = 0;
};

// Readers and writers as the document calls them; the io layer implements it.
class IQzReaderWriterRegistry {
public:
    virtual ~IQzReaderWriterRegistry() = default;
    // Writes block (with options after the first "-" of format); false without a writer.
    virtual bool SaveBlock(TQzRTFDataCollection& doc, TQzRTFDataBlock& block, std::string_view format,
                           std::string& out) = 0;
    // Reads bytes into a new block of doc (kind qzIsOwnerSelected); nullptr without a reader.
    virtual TQzRTFDataBlock* LoadBlock(TQzRTFDataCollection& doc, std::string_view bytes, std::string_view format) = 0;
};
// The process-wide registry (nullptr until the io layer installs one).
IQzReaderWriterRegistry* QzReaderWriters();
void SetQzReaderWriters(IQzReaderWriterRegistry* registry);

class TQzRTFDataBlock {
public:
    explicit TQzRTFDataBlock(TQzRTFDataCollection* doc);
    ~TQzRTFDataBlock();
    TQzRTFDataBlock(const TQzRTFDataBlock&) = delete;
    TQzRTFDataBlock& operator=(const TQzRTFDataBlock&) = delete;

    TQzRTFDataCollection* Collection() const { return FDataCollection; }
    TQzRTFProps* RTFProps() const { return FRTFProps; }
    TQzPagePropertyKind Kind() const { return FKind; }
    void SetKind(TQzPagePropertyKind k);
    TQzPagePropertyRange FRange = qzraIgnored;
    std::u16string FName;
    int FUsedForSectionID = 0;
    bool FReadonly = false;
    bool FModified = true, FNeedReformat = true;
    bool FActivateUNDO = false;
    int FTransactionID = 0;
    int FBlockStyleNr = 0;
    int FDisplayOrder = 0;
    int ID() const { return FID; }
    // Takes an id named by a file: false (id unchanged) when another block of the
    // document has it; the process counter moves past it.
    bool SetID(int id);

    // The first paragraph, created on demand.
    TParagraph* FirstPar();
    TParagraph* FirstParOrNull() const { return FFirstPar; }
    TParagraph* LastPar();
    TParagraph* LastInnerPar();  // deepest last paragraph
    bool Empty() const;
    void SetEmpty() { Clear(true); }
    bool IsEmpty(bool ignoreWhiteSpace, bool ignoreEmptyPars) const;
    TParagraph* Clear(bool complete);
    // Recomputes the list numbers from the top-level ancestor of startPar (nullptr: the first
    // paragraph) to the end of the block, with the document's numbering options.
    void RenumberText(TParagraph* startPar = nullptr);

    TParagraph* AppendNewPar(bool dontCopyStyle = false, TQzParagraphType parType = qzIsSTDPar);
    TParagraph* AppendPar(TParagraph* par, TParagraph* afterPar = nullptr);
    void AppendParList(TParagraph* chain, TParagraph* afterPar = nullptr);
    // Appends a copy of sourcePar with its children (objects of the types in skipObjects, bit
    // (1 << type), left out; selection marks cleared) and advances sourcePar to its next sibling.
    // A row goes into afterPar when that is a table, else into a new table with the codes of
    // the source's table. Answers the copy (the row for a row); nullptr for a nil source.
    TParagraph* AppendParCopy(TParagraph*& sourcePar, std::uint32_t skipObjects = 0, TParagraph* afterPar = nullptr);
    TParagraph* InsertChildPar(TParagraph* parentPar, TQzParagraphType parType);
    TParagraph* AppendText(TQzRTFDataBlock& source);
    TParagraph* InsertText(int cpposition, std::u16string_view text, std::string_view styleString = {});
    // Takes over a chain of top-level paragraphs (as the first paragraph when empty).
    void AdoptChain(TParagraph* chain, TParagraph* afterPar);
    // Hands the whole tree over (the block becomes empty).
    TParagraph* ReleaseTree();

    int GetPosition(const TParagraph* par, int posinpar);
    TParagraph* SetPosition(int pos, int& posinpar);
    void GetParagraphNr(const TParagraph* par, int& firstLevelNr, int& secondLevelNr, int& childNr) const;
    TParagraph* ParagraphFind(int firstLevelNr, int secondLevelNr, int childNr) const;
    int TextLength() const;
    std::u16string AsWidestring(std::u16string_view parBreakText) const;
    bool Validate(const TParagraph* par) const;
    TQzStoredCharAttrInterface& FixCharAttrInterface() { return *FFixCharAttrInterface; }
    // The contents object (property RtfText).
    TQzRTFDataContents& RtfText() { return *FText; }
    // Copies the text of other contents into this block (nullptr clears it); false when nothing loaded.
    bool SetRtfText(const TQzRTFDataContents* other) { return other ? FText->Assign(*other) : FText->AssignNull(); }

private:
    friend class TQzRTFDataCollection;
    friend class TParagraph;
    void BuildPositionIndex();

    TQzRTFDataCollection* FDataCollection;
    TQzRTFProps* FRTFProps;
    TQzPagePropertyKind FKind = qzIsBody;
    int FID = 0;
    TParagraph* FFirstPar = nullptr;  // owns the whole tree
    TParagraph* FLastPar = nullptr;   // cache, valid while FLastParVersion is current
    std::uint64_t FLastParVersion = ~0ull;
    // Position index: paragraphs in reading order with their start positions.
    std::vector<TParagraph*> FPosPars;
    std::vector<std::int64_t> FPosStarts;
    std::unordered_map<const TParagraph*, int> FPosMap;
    std::uint64_t FPosVersion = ~0ull, FPosTextVersion = ~0ull;
    TParagraph* FLastGetPositionPar = nullptr;
    int FLastGetPositionPos = 0;
    std::unique_ptr<TQzStoredCharAttrInterface> FFixCharAttrInterface;
    std::unique_ptr<TQzRTFDataContents> FText;
    // Last paragraph-number answer; the next paragraph in reading order is answered from it.
    // Valid while the structure version is unchanged.
    struct TNrCache {
        const TParagraph* par = nullptr;
        const TParagraph* top = nullptr;     // its top-level ancestor (or itself)
        const TParagraph* second = nullptr;  // its second-level ancestor, nullptr on the top level
        int first = 0, secondNr = 0, child = 0;
        std::uint64_t version = ~0ull;
    };
    mutable TNrCache FNrCache;
    void FullParagraphNr(const TParagraph* par, TNrCache& c) const;
};

class TQzRTFDataCollection : public IQzAttachedDocument {
public:
    TQzRTFDataCollection();
    ~TQzRTFDataCollection() override;
    TQzRTFDataCollection(const TQzRTFDataCollection&) = delete;
    TQzRTFDataCollection& operator=(const TQzRTFDataCollection&) = delete;

    // --- props
    TQzRTFProps* RTFProps() const { return FRTFProps.get(); }
    void SetRTFProps(std::shared_ptr<TQzRTFProps> props);
    void MakeRTFProps();

    // --- blocks
    int BlockCount() const { return static_cast<int>(FBlocks.size()); }
    TQzRTFDataBlock* Block(int i) const { return FBlocks[static_cast<size_t>(i)].get(); }
    TQzRTFDataBlock* Find(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name, int usedForSectionID) const;
    TQzRTFDataBlock* FindAny(TQzPagePropertyKinds kinds, TQzPagePropertyRanges ranges) const;
    TQzRTFDataBlock* FindAnyName(std::u16string_view name) const;
    TQzRTFDataBlock* FindItemID(int id) const;
    TQzRTFDataBlock* Append(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name, int sectionID);
    TQzRTFDataBlock* Get(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name);
    TQzRTFDataBlock* Get(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name, int sectionID);
    TQzRTFDataBlock* Get(TQzPagePropertyKind kind, TQzPagePropertyRange range, int sectionID);
    TQzRTFDataBlock* Body() { return Get(qzIsBody, qzraOnAllPages, u""); }
    void DeleteRTFData(TQzRTFDataBlock*& block);
    void DeleteText(TQzPagePropertyKind kind, TQzPagePropertyRange range, int usedForSectionID);
    void DeleteTexts(int usedForSectionID);
    bool Verify(const TQzRTFDataBlock* block) const;
    bool VerifyPar(const TParagraph* par) const;
    TParagraph* FirstPar() const;
    bool Empty() const;
    std::u16string UniqueName(TQzPagePropertyKind kind, std::u16string_view preStr) const;
    TQzRTFDataBlock* FindSpecialText(TParagraph* currentFormatPar, int currentFormatPosInPar, int pagenr,
                                     TQzPagePropertyKind kind, bool lastPage, bool& hideTextOnLastPage,
                                     int usedForSectionID);
    bool HasSpecialTextForLastPage() const;
    void SelectBody();

    // Calls callBack for every paragraph in reading order, blocks from the last to the first
    // (or only onlyFrom); the callback answers false to stop. Answers 0.
    int LoopAllPar(const std::function<bool(TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph&)>& callBack,
                   TQzRTFDataBlock* onlyFrom = nullptr);
    // Searches startWith first, then every other block in order.
    TParagraph* FindParByName(std::u16string_view name, TQzRTFDataBlock* startWith = nullptr);
    TParagraph* FindParWithText(std::u16string_view findText, TQzRTFDataBlock* startWith = nullptr);
    std::function<bool(TParagraph*, TQzParagraphType)> OnCheckParagraphDeletion;
    bool MayDeletePar(TParagraph* par, TQzParagraphType parType) {
        return !OnCheckParagraphDeletion || OnCheckParagraphDeletion(par, parType);
    }

    // --- loading support
    void TransactionStart();
    void TransactionCommit(bool deleteOldHeaderFooter, bool deleteNewHeaderFooter);
    void TransactionRollback();
    bool InTransaction() const { return FInTransaction; }
    TParagraph* InsertRTFData(TQzRTFDataBlock* source, TQzRTFDataBlock* dest, TParagraph* destPar, int destPosInPar,
                              int& lastPosInPar, bool splitDestPar, bool useFirstLoadedParProps);
    TQzRTFSectionProps* AppendAsSection(TQzRTFDataCollection& from, std::uint32_t options);
    void Clear(bool styles, bool pageInfo, std::shared_ptr<TQzRTFProps> newRTFProps = nullptr);
    // Copies every block of another document (contents through the native format).
    void Assign(TQzRTFDataCollection& source);
    // Registry used for loading and saving (the process-wide one unless set).
    IQzReaderWriterRegistry* ReaderWriters() const { return FReaderWriters ? FReaderWriters : QzReaderWriters(); }
    void SetReaderWriters(IQzReaderWriterRegistry* r) { FReaderWriters = r; }
    // Copies block contents through the native format (false without reader or writer).
    bool CopyBlockContents(TQzRTFDataBlock& source, TQzRTFDataBlock& dest);

    // --- sections
    TTextHeader& Header() { return *FHeader; }
    TQzRTFSectionProps* GetSectionProps(int id);
    // The section with that id, or nullptr (never creates one).
    TQzRTFSectionProps* FindSectionProps(int id) const;
    // Layout at the cursor: the section of a header or footer block, else the document layout
    // (the page of a body line is known once pages are laid out).
    TQzRTFSectionProps* GetLogicalPageProps();
    TQzRTFSectionProps* AddSectionProps();
    void DeleteSectionProps(int id);
    void ClearSectionProps();
    TQzRTFSectionProps* GetSectionProperty(int index) const;
    int SectionPropertyCount() const { return static_cast<int>(FSectionProperties.size()); }
    bool HasLandscapeSections() const;
    int LastSectionID() const { return FLastSectionID; }
    // The paragraph (or the row around a cell) starts a new section.
    TQzRTFSectionProps* StartNewSection(TParagraph* par);
    // Scratch layout for page values computed from pages; writes stay in it.
    TQzRTFSectionProps& TempSectProps() { return *FTempSectProps; }

    // --- notifications
    void SetRTFEngine(IQzDataListener* engine, bool attach);
    int EngineCount() const;
    void BroadcastToEngines(int code, void* param = nullptr, IQzDataListener* exceptFor = nullptr);
    void ReformatAll(bool initializeAll);
    void BeginUpdateData() { ++FLockedInt; }
    void EndUpdateData();
    void StatusMsg(int code, std::u16string_view msg);
    std::function<void(TQzRTFDataCollection&, int code, std::uint32_t ms, std::u16string_view msg)> OnStatus;
    std::function<void(TQzRTFDataCollection&, TParagraph*, int, TQzPagePropertyKind, int, bool,
                       TQzRTFDataBlock*&, bool&)> OnGetSpecialText;
    std::function<void(TParagraph*, TParagraph*)> AfterChangeTextBoxPar;

    // --- special text display
    const TCharacterAttr& GetSpecialTextAttr(TQzSpecialCharacterAttrKind kind) const { return FASpecialTextAttr[kind]; }
    void SetSpecialTextAttr(TQzSpecialCharacterAttrKind kind, const TCharacterAttr& value);
    std::uint32_t FHiddenAtttrFlags = 0;

    // --- undo (doc_undo.cpp)
    TQzUndoStack& UndoStack();
    // A stack shared with other documents (nullptr: the document's own again); not owned.
    void SetGlobalUndoStack(TQzUndoStack* stack);
    TQzDocUndoState& UndoState();
    bool Undo();
    bool Redo();
    bool CanUndo();
    bool CanRedo();
    TQzUndoKind UndoKind();
    void UndoDisable();
    void UndoEnable();
    void UndoLock(bool mode);
    void UndoClear();
    void UndoChange();
    void NewUndolevel();
    void AlwaysNewUndolevel();
    void StartUndolevel();
    bool EndUndolevel();
    void UndoStoreComplete(bool asStream);
    // Records the whole cursor block once and switches recording off until UndoStreamEnd
    // (or the next Undo, Redo or UndoClear, so an unmatched start cannot end recording).
    void UndoStreamStart(TQzUndoKind kind);
    void UndoStreamEnd();
    void UndoBufferSaveCurrentTable(TQzUndoKind kind);
    void UndoBufferSaveTo(TQzTextStyle* aStyle, TQzUndoType typ, bool saveInRedoBuffer = false, int posinpar = 0,
                          TQzUndoKind kind = qzutAny);
    // Compact records for typing: len characters were just inserted at pos / are about to be
    // deleted from pos (text objects in the range fall back to a paragraph copy).
    void UndoSaveTextInput(TParagraph* par, int pos, int len, TQzUndoKind kind = qzutInput);
    void UndoSaveTextDelete(TParagraph* par, int pos, int len, TQzUndoKind kind = qzutDeleteText);
    bool UndoRecording();  // records would be made now

    // --- embedded objects (qz_object.h)
    // The list owning the embedded objects this document's text objects refer to.
    TQzReferencedObjects& ReferencedObjects();
    // Asked for the data of a linked embedded object (the object, its stream name, set done when
    // loaded).
    std::function<void(TQzObject&, std::u16string_view streamName, bool& done)> OnTextObjectLoadStream;
    bool FQzIgnoreObjStreamNames = false;  // linked objects count as loaded; streams always embed
    int _FAutoNr = 0;                      // running number of automatic object names

    // --- misc
    TQzRTFDataCursor& Cursor() { return FCursor; }
    TQzRTFExtraDataCollection& Variables() { return FRTFVariables; }
    TQzOwnedCharAttrInterface* DefaultAttr() { return FDefaultAttr.get(); }
    TQzOwnedCharAttrInterface* ANSITextAttr() { return FANSITextAttr.get(); }
    int GetAClassNr(std::u16string_view name);
    std::u16string GetAClassName(int nr) const;
    int TableCount();
    TParagraph* GetTable(int index);
    std::uint64_t FFormatOptions = 0;
    bool HasOption(TQzFormatOption o) const { return (FFormatOptions & o) != 0; }
    bool FModified = false;
    int FTextBoxPadding = 48;
    int FMaxParLength = 0;
    int FPageStartNumber = 1;
    bool FOptimizeLastPar = true;
    int FLastPageFooterHeight = 0;
    bool FSpecialTextChosenByApp = false;
    int LockedInt() const { return FLockedInt; }

    // IQzAttachedDocument
    void PropsReformat() override { ReformatAll(false); }
    void PropsBroadcast(int id) override { BroadcastToEngines(id); }
    int PropsTextAreaWidth() const override;

private:
    friend class TQzRTFDataBlock;
    friend class TParagraph;
    friend class TQzRTFDataContents;
    std::unique_ptr<TQzRTFDataBlock> TakeBlock(TQzRTFDataBlock* block);
    void FreeBlock(TQzRTFDataBlock* block);
    void InitSpecialTextAttr();
    void ClearVariablesForClear();
    TParagraph* InsertSeveral(TQzRTFDataBlock* source, TParagraph*& destPar, int destPosInPar, int& lastPosInPar,
                              bool& splitDestPar, bool useFirstLoadedParProps, bool takeLoaded, bool mergeProps);

    std::shared_ptr<TQzRTFProps> FRTFProps;
    std::vector<std::unique_ptr<TQzRTFDataBlock>> FBlocks;
    TQzRTFDataBlock* FBody = nullptr;
    TQzRTFDataCursor FCursor{this};
    std::unique_ptr<TTextHeader> FHeader;
    std::unique_ptr<TQzRTFSectionProps> FTempSectProps;
    std::vector<std::unique_ptr<TQzRTFSectionProps>> FSectionProperties;
    // Where each section id sits in FSectionProperties (the first entry of an id), kept with
    // every change of the list: documents with thousands of sections look ids up per paragraph.
    std::unordered_map<int, std::size_t> FSectionIndex;
    void AppendSection(std::unique_ptr<TQzRTFSectionProps> s);
    int FLastSectionID = 0;
    std::unique_ptr<TQzOwnedCharAttrInterface> FDefaultAttr, FANSITextAttr;
    TQzRTFExtraDataCollection FRTFVariables;
    std::array<TCharacterAttr, QzSpecialCharacterAttrKinds> FASpecialTextAttr{};
    std::vector<IQzDataListener*> FRTFEngines;  // not owned; nullptr = detached during a broadcast
    int FBroadcastDepth = 0;
    bool FInRepaint = false;
    int FLockedInt = 0;
    bool FInTransaction = false;
    int FTransactionID = 0;
    std::vector<std::u16string> FAClasses;
    std::vector<TParagraph*> FTableList;
    std::uint64_t FTableListVersion = ~0ull;
    IQzReaderWriterRegistry* FReaderWriters = nullptr;
    std::unique_ptr<TQzDocUndoState> FUndo;  // before the blocks go, after the props
    std::unique_ptr<TQzReferencedObjects> FReferencedObjects;  // made on first use
    std::uint64_t FStatusTime = 0;
    bool FStatusTimeSet = false;
    bool FDestroying = false;
};

}  // namespace lumvex
