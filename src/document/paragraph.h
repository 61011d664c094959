// TParagraph: text with attribute words and text objects, and the paragraph tree (tables, rows, cells).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/char_attr.h"
#include "document/text_obj.h"
#include "document/text_style.h"

namespace lumvex {

class TQzRTFDataBlock;
class TQzRTFDataCollection;
class TQzRTFDataCursor;
class TParagraph;
struct TParExtras;


// Paragraph types; the native element name of each is in QzParagraphTypeNames.
enum TQzParagraphType : std::uint8_t {
    qzIsSTDPar = 0,           // normal paragraph; also every table cell
    qzIsHTML_DIV = 1,
    qzIsHTML_LI = 2,
    qzIsHTML_CODE = 3,
    qzIsXMLTag = 4,
    qzIsXMLComment = 5,
    qzIsTable = 6,            // children are rows
    qzIsTableRow = 7,         // children are cells
    qzIsXMLTopLevel = 8,
    qzIsXMLSubLevel = 9,
    qzIsXMLDataLevel = 10,
    qzIsReportGroup = 11,
    qzIsReportHeaderBand = 12,
    qzIsReportDataBand = 13,
    qzIsReportFooterBand = 14,
    qzIsHTML_UOL = 15,
    qzIsTextBoxPar = 16,      // carries a text box; its children are the box's text
    qzIsTableRowGroup = 17,
    qzIsTableTemplateList = 18,
};
inline constexpr const char* QzParagraphTypeNames[] = {
    "div", "p", "li", "code", "tag", "com", "table", "tr", "alevel", "blevel",
    "clevel", "group", "header", "data", "footer", "ol", "parbox", "trgrop", "template",
};
using TQzParagraphTypes = std::uint32_t;  // bit (1 << type)
inline constexpr TQzParagraphTypes QzParTypeBit(TQzParagraphType t) { return 1u << t; }
inline bool QzIsReportBand(TQzParagraphType t) { return t >= qzIsReportGroup && t <= qzIsReportFooterBand; }

// Paragraph property flags (TParProp is a 64-bit set of them).
enum TParOneProp : int {
    paprNewPage, paprNewSection, paprPagenrRestart, paprNewColumn,  // breaks before the paragraph
    paprMustInit,            // character measurements are stale
    paprMustReformat,        // line breaks are stale
    paprIsSelected, paprCellIsSelected,
    paprHasDroppedMarker,    // a cursor marker points into the paragraph
    paprInActive,
    paprIsTable,             // the paragraph is a table cell
    paprIsPositioned,
    paprColMerge, paprColMergeFirst, paprRowMerge, paprRowMergeFirst,
    paprIsHeader, paprIsFooter,
    paprGridTable, paprGridDataRow, paprGridDataRowNeedData,
    paprAutoFit, paprDisableAutoFit, paprReadFromHTML, paprRightToLeft, paprDisableHyphenation,
    paprIsMergeCommandStart, paprIsMergeCommandEnd, paprIsCollapsed, paprCanRemoveInAppend, paprHidden,
    paprHasMarkedChar,       // some characters carry QzCF_Deleted
    paprHasGraphics, paprHasHyphenation, paprHasCharSpacing, paprDebugMarker,
    paprNeedPreparePaintEvent, paprNeedSpellCheckBeforePaint, paprIsClippedCell, paprIgnoreSPANStyles,
    paprIsCellLabel,
};
using TParProp = std::uint64_t;
inline constexpr TParProp PaprBit(TParOneProp p) { return TParProp{1} << p; }
inline constexpr TParProp QzMergeProps = (TParProp{1} << paprColMerge) | (TParProp{1} << paprColMergeFirst) |
                                         (TParProp{1} << paprRowMerge) | (TParProp{1} << paprRowMergeFirst);

// Copy modes of Duplicate and CreateCopyList (one bit each).
enum TQzCopyParMode : std::uint32_t {
    qzParCopyName = 1,                   // the copy takes the paragraph's name
    qzParCopyStyles = 2,                 // the copy keeps the named style (else it has none)
    qzNoParagraphObjects = 4,            // attached paragraph objects are not copied
    qzAssignCopyToSourceTemplateRef = 8, // not supported: a copy never points back to its source
    qzDontCopyCellSubParagaraphs = 16,   // cells are copied without their child paragraphs
};
using TQzCopyParModes = std::uint32_t;

// How SplitCell treats the cell (one bit each).
enum TQzSplitCellMode : std::uint32_t {
    qzOnlySplitMergedCells = 1,      // a cell that is not merged stays as it is
    qzSplitDontBreakUpInGroups = 2,  // a merged cell only gives up its last continuation cell
    qzSplitCreateBefore = 4,         // the new cell comes before the cell (with the text before posinpar)
};
using TQzSplitCellModes = std::uint32_t;

// How SplitRow moves cells into another row (one bit each). Without qzAppendToNextRow or
// qzPrependToNextRow the cells go into a new row right below.
enum TQzSplitRowMode : std::uint32_t {
    qzDontCopyIndentCells = 1,  // the new row gets no empty cells in front of the moved ones
    qzAddIndentCell = 2,        // one empty cell, as wide as the cells left behind, stands in front
    qzOnlyMoveOneCell = 4,      // only the cell (with its horizontal span) moves; later cells stay
    qzAppendToNextRow = 8,      // the cells go to the end of the next row
    qzPrependToNextRow = 16,    // the cells go to the start of the next row
    qzDontModifyTemplate = 32,  // a template row of a data grid is not split
    qzDontFreeRows = 64,        // a row the move empties stays (without cells)
};
using TQzSplitRowModes = std::uint32_t;

// Options of QuickFind (one bit each).
enum TQzQuickFindOption : std::uint32_t {
    qzqfIgnoreCase = 1,  // simple case folding of each UTF-16 unit
    qzqfWholeWord = 2,   // the hit is neither preceded nor followed by a letter, digit or "_"
};
using TQzQuickFindOptions = std::uint32_t;

// Corner of a paragraph object.
enum TQzParObjPosition : int { wrmTopLeft, wrmTopRight, wrmBottomLeft, wrmBottomRight };

// An object the application attaches to a paragraph; owned by the paragraph (a linked list).
class TCustomParagraphObj {
public:
    explicit TCustomParagraphObj(int objType = 0) : FParagraphObjTyp(objType) {}
    virtual ~TCustomParagraphObj() = default;
    TCustomParagraphObj(const TCustomParagraphObj&) = delete;
    TCustomParagraphObj& operator=(const TCustomParagraphObj&) = delete;
    // A copy for another paragraph (not attached yet).
    virtual std::unique_ptr<TCustomParagraphObj> Clone() const {
        auto c = std::make_unique<TCustomParagraphObj>(FParagraphObjTyp);
        c->FPosition = FPosition;
        return c;
    }
    // Called after every text change of the paragraph.
    virtual void ParagraphChanged() { ++FChangeCount; }

    TCustomParagraphObj* FNext = nullptr;  // next object of the same paragraph; owned by the paragraph
    TParagraph* FParentPar = nullptr;      // the paragraph; not owned
    TQzParObjPosition FPosition = wrmTopLeft;
    int FParagraphObjTyp = 0;
    int FChangeCount = 0;                  // text changes seen
};

// Collects the cell definitions of a row while a reader builds it (CreateRow .. EndRow).
struct TQzTableCellDef {
    int Width = 0;          // COLWIDTH in twips; 0 leaves the cell's own value
    TParProp MergeFlags = 0;  // paprColMerge.. paprRowMergeFirst bits to set
};
class TQzTableRowStyle : public TQzTextStyle {
public:
    explicit TQzTableRowStyle(TQzRTFProps* props) : TQzTextStyle(props) {}
    TQzTableCellDef& AddCell(int width, TParProp mergeFlags = 0) {
        Cells.push_back({width, mergeFlags});
        return Cells.back();
    }
    std::vector<TQzTableCellDef> Cells;
};

// Paragraph states, kept in the property-set state above the bits of TQzTextStyle.
enum TParOneParState : std::uint32_t {
    qzstLevelBegin = 1u << 8, qzstLevelEnd = 1u << 9, qzstParIsBand = 1u << 10, qzstParError = 1u << 11,
    qzstParWarning = 1u << 12, qzstHidden = 1u << 13, qzstHidden2 = 1u << 14, qzstUserState1 = 1u << 15,
    qzstUserState2 = 1u << 16, qzstUserState3 = 1u << 17, qzstUserState4 = 1u << 18,
    qzstAdjustBoxWidth = 1u << 19, qzstCellAutoWidth = 1u << 20, qzstIgnoreAlign = 1u << 21,
    qzstHasArabicText = 1u << 22, qzstBordersIncludeIndentRight = 1u << 23, qzstRowMergeLast = 1u << 24,
    qzstTemporaryMarkerForZorvane = 1u << 25, qzstLoadedFromHTML = 1u << 26, qzstStartingComment = 1u << 27,
    qzstIsDivTreeParagraph = 1u << 28, qzstClipParOnPaint = 1u << 29,
};

// Layout results of a paragraph (measured characters, lines, placement). Their types and code
// belong to the layout library, which derives its record from this class; the model only owns
// the record and asks it the two things writers and text objects need. A text change sets
// paprMustInit and paprMustReformat, which tell the layout that the record is stale.
class TQzParLayoutBase {
public:
    virtual ~TQzParLayoutBase() = default;
    // The first character of every line after the first, ascending; empty when not broken.
    virtual std::vector<int> LineStarts() const { return {}; }
    // Advance width of character i in layout pixels; 0 when not measured or out of range.
    virtual int CharWidth(int i) const { (void)i; return 0; }
};

// How CharAttrModify changes a code.
enum TQzCharAttrModifyMode : int {
    qzSetValue, qzSetColorValue, qzDelete, qzAddValue, qzSubtractValue, qzOrValue, qzAndNotValue,
};

// Counters that caches compare against. The structure version advances on every link
// change and every freed paragraph (last paragraph, table list); the text version on
// every change of a text length (positions need both).
std::uint64_t QzStructureVersion();
void QzStructureChanged();
std::uint64_t QzTextVersion();
void QzTextLengthChanged();

class TParagraph : public TQzTextStyle {
public:
    explicit TParagraph(TQzRTFDataBlock* block);
    TParagraph(TQzRTFProps* props, TQzRTFDataBlock* block);
    // Moves cursor references to the next paragraph in reading order (or relocateTo
    // when freed through FreeTree) and frees objects and children. Does not unlink.
    ~TParagraph() override;

    // Frees par with all descendants without recursion; cursor references in the
    // freed paragraphs move to relocateTo at position 0. par must be unlinked.
    static void FreeTree(TParagraph* par, TParagraph* relocateTo = nullptr);
    // Frees par, its following siblings and all their descendants.
    static void FreeChain(TParagraph* first, TParagraph* relocateTo = nullptr);

    // --- identity, type, flags
    std::uint32_t FIDPTR() const { return FIdPtr; }
    TQzParagraphType ParagraphType() const { return FParagraphType; }
    void SetParagraphType(TQzParagraphType t) { FParagraphType = t; }
    TParProp prop = 0;
    bool HasProp(TParOneProp p) const { return (prop & PaprBit(p)) != 0; }
    bool IncludeProp(TParOneProp p) { bool was = HasProp(p); prop |= PaprBit(p); return was; }
    bool ExcludeProp(TParOneProp p) { bool was = HasProp(p); prop &= ~PaprBit(p); return was; }
    void IncludeProps(TParProp s) { prop |= s; }
    void ExcludeProps(TParProp s) { prop &= ~s; }
    bool HasParState(std::uint32_t s) const { return (FState & s) != 0; }

    TQzRTFDataBlock* RTFDataBlock() const { return FRTFDataBlock; }
    TQzRTFDataCollection* Document() const;

    std::uint32_t FLoadedCharAttr = 0;  // attribute word of an empty paragraph
    int SectionID = 0;
    int Number = 0, NumGroup = 0;
    int FLevel = 0;
    int FAClassNr = 0;
    std::uint32_t InheritedFlags = 0;
    int HotParID = 0;
    TParagraph* FTemplatePar = nullptr;  // data-grid template row; not owned
    int FSourceTemplateIndex = 0;

    // --- text storage: CharItem, capacity entries, with one attribute word per character.
    // A paragraph being edited keeps the words in a parallel array; Optimize packs them into
    // runs of equal words when that takes less than half the room (a loaded document is
    // mostly long runs), and the first change of the text or its words unpacks them again.
    int CharCount() const { return FCharCount; }
    int Capacity() const { return FCapacity; }
    const char16_t* CharItem() const { return Items(); }
    char16_t CharAt(int i) const { return Items()[i]; }
    // The word of character i; past the text, the word of the last character (0 under NoAttrUse).
    std::uint32_t CharAttrWord(int i) const {
        if (!FHasAttr) return 0;
        return FRunCount ? RunWordAt(i) : reinterpret_cast<const std::uint32_t*>(FText.get())[i];
    }
    // The first position after pos, before limit, whose word differs from the word at pos;
    // limit when there is none (also under NoAttrUse).
    int AttrRunEnd(int pos, int limit) const;
    bool AttrsPacked() const { return FRunCount != 0; }
    void SetCapacity(int max);
    void Optimize();  // shrinks the arrays to CharCount + 1 and packs the words when that pays
    void Trim() { Optimize(); }

    // --- layout results (the layout library creates and reads them; nullptr until then)
    TQzParLayoutBase* Layout() const { return FLayout.get(); }
    void SetLayout(std::unique_ptr<TQzParLayoutBase> layout) { FLayout = std::move(layout); }
    void ClearLayout() { FLayout.reset(); }
    int FIsWidth = 0;  // width assigned by table layout, layout pixels (a table's or a cell's width)

    // --- text objects
    bool IsCharObject(int pos) const { return GetObjectIndex(pos) != 0; }
    int GetObjectIndex(int pos) const;
    TQzTextObj* GetObjectRef(int pos) const;
    int ObjectRefCount() const { return FObjects ? static_cast<int>(FObjects->refs.size()) : 0; }
    TQzTextObj* ObjectRef(int index1) const;  // 1-based
    int IndexOfObjectRef(const TQzTextObj* obj) const;  // 1-based entry of obj, 0 when absent
    bool HasObjects() const;
    void OptimizeObjectRefs();  // frees objects no character refers to

    // --- text operations
    int Insert(int index, std::u16string_view text, std::uint32_t charAttrIndex);
    int Insert(int index, std::u16string_view text, const TQzCharAttr& a);
    int Insert(int index, std::unique_ptr<TQzTextObj> obj, std::uint32_t charAttr, char16_t objChar = 1);
    int Insert(int index, const TParagraph& source, int maxCount = -1);
    int Append(std::u16string_view text, std::uint32_t charAttrIndex) { return Insert(FCharCount, text, charAttrIndex); }
    int AppendObject(std::unique_ptr<TQzTextObj> obj, std::uint32_t charAttr) { return Insert(FCharCount, std::move(obj), charAttr); }
    void AppendChar(char16_t c, std::uint32_t aindex);
    bool DeleteChars(int index, int count);
    bool DeleteChar(int index) { return DeleteChars(index, 1); }
    bool DeleteMarkedChar(bool childrenToo);
    void ClearText(bool childrenToo);
    void SetText(std::u16string_view text);
    void SetText(std::u16string_view text, std::uint32_t aindex);
    void SetAllText(std::u16string_view text, std::int64_t aindex);
    TParagraph* SplitAt(int posinpar);
    // Replaces characters from index on (appending beyond the end) with one attribute word.
    void Overwrite(int index, std::u16string_view text, std::uint32_t charAttrIndex);
    // Replaces a range by text with the attribute word of the range's first character.
    void Replace(int posinpar, int len, std::u16string_view newText);
    // Swaps two characters with their words and objects; false for a position outside the text.
    bool Exchange(int charPos1, int charPos2);
    // Joins the next paragraph (or, for a cell or a paragraph with children, the first child).
    bool DeleteParagraphEnd();

    // --- attributes of characters
    std::uint32_t GetCharAttrIndexAt(int posinpar, bool checkProtection = false, bool dontReadAttributeBeforeSpace = false) const;
    std::uint32_t GetCharAttr(int posinpar) const;
    void SetCharAttr(int posinpar, std::uint32_t value);
    void SetCharAttrInText(std::uint32_t value);
    // Replaces every attribute word w of the text (and the word of an empty paragraph) by
    // map(w); packed words stay packed.
    void MapCharAttrs(const std::function<std::uint32_t(std::uint32_t)>& map);
    void AddFlagAttr(int a, int b, std::uint32_t flag);
    void DelFlagAttr(int a, int b, std::uint32_t flag);
    void CharAttrModify(int code, int value, TQzCharAttrModifyMode mode, int startPos, int len);

    // --- reading text
    std::u16string GetText(bool objectSymbol = false, bool numberText = false, bool simpleHTML = false) const;
    std::u16string GetSubText(int posinpar, int len, bool excludeObjCodes) const;
    bool IsSpace(int pos) const;
    bool IsEmpty() const { return FCharCount == 0; }
    bool IsEmpty(bool ignoreWhiteSpace, std::uint32_t ignoredOpenObjectTypes, std::uint32_t ignoredClosingObjectTypes) const;

    // --- tree
    TParagraph* NextPar() const { return FNextPar; }
    TParagraph* PrevPar() const { return FPrevPar; }
    TParagraph* ParentPar() const { return FParentPar; }
    TParagraph* ChildPar() const { return FChildPar; }
    void SetNextPar(TParagraph* c);
    void SetPrevPar(TParagraph* c);
    void SetChildPar(TParagraph* c);
    TParagraph* UnlinkParagraph();
    // Unlinks and frees; answers the next sibling, else the previous one, else the parent.
    TParagraph* DeleteParagraph();
    // Unlinks and frees, moving the children into its place first.
    TParagraph* DeleteParagraphKeepChildren();
    bool SwapWithNextPar();
    bool SwapWithPrevPar();
    TParagraph* AppendNewPar(bool dontCopyStyle = false);
    TParagraph* AppendParagraphAsNext(bool dontCopyStyle = false);
    TParagraph* PrependNewPar(bool dontCopyStyle = false);
    TParagraph* AppendChild(TParagraph* par = nullptr);
    void AppendChildren(TParagraph* chain);
    void PrependChildren(TParagraph* chain);
    TParagraph* AppendNewTable(bool dontCopyStyle = false);
    TParagraph* AppendNewRow(bool dontCopyStyle = false, TParagraph* lastRow = nullptr);
    TParagraph* AppendNewCell(bool dontCopyStyle = false, int colspan = 1);
    static TParagraph* CreateTable(TParagraph* afterPar);
    // A copy in block (without tree links); text and objects copied, children too when asked.
    TParagraph* CreateCopy(TQzRTFDataBlock* block, bool copyChildren, bool copyText = true) const;

    // --- navigation
    TParagraph* GetNext() const;  // reading order (pre-order over the block)
    TParagraph* Next() const { return GetNext(); }
    TParagraph* prev() const;
    // The next paragraph in reading order that is not inside this one.
    TParagraph* NextAfterSubtree() const;
    TParagraph* globalnext() const;
    TParagraph* FirstSibling() const;
    TParagraph* LastSibling() const;
    TParagraph* LastChild() const;
    TParagraph* LastInnerChild() const;  // deepest last descendant, or this
    int ChildrenCount() const;
    int SiblingNr() const;  // 0-based
    bool HasChildren() const { return FChildPar != nullptr; }
    TParagraph* GetChildren(int index) const;
    int depth() const;
    bool HasParent(const TParagraph* aParentPar) const;
    bool Contains(const TParagraph* par) const { return par == this || (par && par->HasParent(this)); }
    TParagraph* FirstLevelPar() const;

    // --- tables
    bool IsTableCell() const { return HasProp(paprIsTable); }
    bool IsCell() const;
    TParagraph* Cell() const;
    TParagraph* ParentRow() const;
    TParagraph* ParentTable() const;
    bool IsNestedTable() const;
    int TableDepth() const;
    int ColNr() const;
    int rownr() const;
    int ColCount() const;
    int RowCount() const;
    TParagraph* GetCell(int row, int col) const;

    // Cell spans: 1 for a cell that is not merged; 0 outside a table.
    int ColSpan() const;
    int RowSpan() const;
    TParagraph* get_Rows(int index) const;  // row of the table, nullptr outside
    TParagraph* get_Cols(int index) const;  // cell of the row, nullptr outside
    TParagraph* ColFirst() const;
    TParagraph* ColLast() const;
    TParagraph* ColNext() const;  // next cell of the row
    TParagraph* ColPrior() const;
    TParagraph* RowFirst() const;
    TParagraph* RowLast() const;
    TParagraph* RowNext() const;  // next row of the table
    TParagraph* RowPrior() const;
    TParagraph* RowUp() const;    // cell of the same column in the previous row
    TParagraph* RowDown() const;  // ... in the next row
    TParagraph* nextcell() const; // next cell of the table in reading order (across rows)
    TParagraph* prevcell() const;
    // Merges the cell with the cell after its span: that cell's text and children move into
    // this cell (as child paragraphs). With keepMergedColumn it stays as an empty continuation
    // cell (paprColMerge), else it is removed and its width added. False when there is none.
    bool MergeCell(bool keepMergedColumn);
    // Undoes the merge of the cell (continuation cells become plain cells with their own widths),
    // or, for a cell that is not merged, splits it into two cells at posinpar.
    bool SplitCell(int posinpar, TQzSplitCellModes mode);
    // Moves the rows from beforeRow on into a new table after this one; answers it (nullptr
    // when beforeRow is not a row of this table after its first). Vertical merges crossing
    // the cut restart in the new table.
    TParagraph* SplitTable(TParagraph* beforeRow);
    // Repairs merge flags: continuation cells without a first cell lose the flag, first cells
    // without continuation lose theirs. Answers whether something was repaired.
    bool ValidateTable();
    // Set or delete a code in every cell of this cell's column (all rows) or of its row.
    void ASetColumn(int code, int value);
    void ADelColumn(int code);
    void ASetRow(int code, int value);
    // Sum of the COLWIDTH of the row's cells (clamped to int).
    int AGetAllColWidth() const;
    void CellSelectionAdd() { if (TParagraph* c = Cell()) c->IncludeProp(paprCellIsSelected); }
    void CellSelectionRemove() { if (TParagraph* c = Cell()) c->ExcludeProp(paprCellIsSelected); }
    // Row protocol of readers: CreateRow adds an empty row (after afterRow, at the end with
    // appendAtEnd or without afterRow, else first) and opens its row style; EndRow applies
    // the collected definitions (cells added as needed, widths and merge flags set).
    TParagraph* CreateRow(TParagraph* afterRow, bool appendAtEnd);
    TQzTableRowStyle* RowStyle() const;  // the open row style of a row, nullptr when none
    bool EndRow(TParagraph* row);
    // Data-grid templates: the rows move into an owned template list (qzIsTableTemplateList)
    // and back. AddRowFromTemplate appends a copy of template row index whose row and cells
    // share the template's properties.
    bool MoveChildrenToTemplate();
    bool MoveTemplateToChildren();
    TParagraph* TemplateList() const;
    TParagraph* AddRowFromTemplate(int index);

    // --- more navigation
    // The table holding the cell that holds this paragraph's table; nullptr when not nested.
    TParagraph* ParentParentTable() const;
    // The cell of this paragraph's row whose name matches (without case); nullptr when none.
    TParagraph* get_ColsByName(std::u16string_view name) const;
    // Caret moves between rows: the cell at column bestColNr (negative: this cell's column) of
    // the next (previous) row, or that row's last cell when it is shorter. A continuation cell
    // of a horizontal span answers its first cell. Down passes the rows this cell spans and
    // cells covered by a span from above; up answers the first cell of a span it lands in.
    // nullptr outside a table and beyond its first or last row.
    TParagraph* GetRowNext(int bestColNr = -1) const;
    TParagraph* GetRowPrior(int bestColNr = -1) const;

    // --- reshaping rows
    // Moves this cell (from the first cell of its horizontal span) and the cells after it into
    // a new row below, or into the next row (TQzSplitRowMode). By default the new row starts
    // with empty copies of the cells left behind so that the moved cells keep their columns;
    // vertical spans running through the cells left behind continue through those copies,
    // spans that the move breaks apart restart where they are cut. Moved cells keep their
    // identity (text, objects, cursor markers stay in them). A row made from a data-grid
    // template stops sharing it (it keeps the values). A row the move empties is freed unless
    // qzDontFreeRows (template rows always stay). Answers the row that received the cells;
    // nullptr when nothing moved (outside a row, the whole row without a next row to take it).
    TParagraph* SplitRow(TQzSplitRowModes mode = 0);
    // Inserts a row below this paragraph's row with empty cells shaped like its cells (codes,
    // widths, horizontal spans); inside a vertical span that goes on below, the new cell
    // lengthens the span. Answers the new row, nullptr outside a row.
    TParagraph* RowAppend();
    // Brings the table into shape after reading: runs of non-row children become rows, normal
    // paragraphs under a row become cells, other paragraphs under a row are wrapped in a cell,
    // rows and tables without cells get one. headerRows (footerRows) rows at the top (bottom)
    // get paprIsHeader (paprIsFooter) and the others lose it; a negative count keeps the flags.
    // A cell followed by continuation cells becomes the span's first cell; with addRowSpanProp
    // the same is done for vertical spans. Then the merge flags are validated and the last
    // continuation of each vertical span gets qzstRowMergeLast. Nested tables are not visited.
    // Answers whether anything changed.
    bool CheckTable(int headerRows = -1, int footerRows = -1, bool addRowSpanProp = false);
    // Puts the rows of the table on one column grid: every cell edge (rows whose cells all have
    // COLWIDTH) is a grid edge, edges closer than 20 twips counting as one. A cell that covers
    // several grid columns keeps the first and is followed by new empty continuation cells
    // (paprColMerge, the cell's codes and vertical flags) for the others; the row keeps its
    // width. Answers the number of cells created.
    int CreateMergedCells();

    // --- widths (twips; FIsWidth is in layout pixels at the props' horizontal resolution)
    int _IsWidthTw() const;          // the paragraph's width in twips, see table layout
    int CellWidthTwips() const;      // FIsWidth in twips
    void SetCellWidthTwips(int value);
    int ColXOffTw() const;           // for a cell, the widths of the cells before it; -1 otherwise
    // Makes the percentages of the row's cells add up to 100 % (cells with COLWIDTH lose theirs).
    void CorrectColWidthPC();
    // Gives the cell's column widthPC hundredths of a percent (see table layout).
    void ASetColumnWidthPC(int widthPC, bool distributeToAll, bool onlyThisRow);
    // Moves the column border at currValue to newValue (twips from the row's left edge).
    void ASetColumnWidth(int currValue, int newValue, bool onlyThisRow);
    // Makes every row (and template row) as wide as the table; answers the largest excess of a
    // row that is too wide, 0 when none.
    int FixAllRightCellWidths(bool adjustByPercent, int tableDefWidth, bool convertToPercent);
    // Aligns the column borders of the table's rows (on a report group: of all its tables that
    // are not nested) to common positions: borders within snapValue twips of the first border of
    // a cluster (snapValue below 1: 72) move to the cluster's most frequent position. A cell
    // never shrinks to nothing that way. Rows made from templates and rows with cells of unknown
    // width are left out. Answers the largest distance a border moved.
    int FixAllCellWidths(int snapValue);

    // --- data grids: the template rows lay out the data rows (paprGridDataRow)
    // true: the table's rows become its templates and it becomes a grid (paprGridTable), with no
    // data rows until GridUpdate; cursor positions in the rows move behind the table. false: the
    // data rows become ordinary rows keeping their current look, the templates are freed.
    // Answers whether anything changed.
    bool GridActivate(bool active);
    // Makes the grid hold recordCount records of one data row per template (in template order):
    // data rows that fit are kept, others freed, missing ones made from the templates after the
    // last data row. onFill is called for every data row with its record number (the row then
    // loses paprGridDataRowNeedData, which new rows carry). Answers the number of data rows.
    int GridUpdate(int recordCount, const std::function<void(TParagraph& row, int record)>& onFill = {});
    // A property grid after this paragraph (as CreateTable places it): a grid whose template
    // row has a label cell "Name" (paprIsCellLabel) and a value cell "Value". Answers the table.
    TParagraph* AppendPropertyGrid(int labelWidth, int valueWidth);
    // A data row of the property grid this paragraph is in, named name, showing name and value.
    // nullptr outside a grid with templates.
    TParagraph* AppendPropertyRow(std::u16string_view name, std::u16string_view value);

    // --- copies
    // A copy linked after (or before) this paragraph.
    TParagraph* Duplicate(bool copyText, bool copyChildren, bool linkBefore, TQzCopyParModes modes = 0);
    // Copies of this paragraph and its following siblings up to untilSibling (excluded), with
    // their children, as an unlinked chain in the same block.
    TParagraph* CreateCopyList(bool copyText, const TParagraph* untilSibling, TQzCopyParModes modes = 0) const;
    // One copy (and its subtree when copyChildren) for block; unlinked.
    TParagraph* CopyTree(TQzRTFDataBlock* block, bool copyText, bool copyChildren, TQzCopyParModes modes,
                         std::uint32_t skipObjects = 0) const;

    // --- search and compare (case-insensitive variants fold simple case)
    int PosOf(std::u16string_view text, int startPos = 0, bool ignoreCase = false) const;  // -1 when absent
    bool HasText(std::u16string_view text, bool ignoreCase = false) const { return PosOf(text, 0, ignoreCase) >= 0; }
    bool StartWith(std::u16string_view text, bool ignoreCase = false) const;
    int Compare(std::u16string_view text, bool ignoreCase = false) const;  // <0, 0, >0 like a string compare
    int ComparePar(const TParagraph& other, bool compareAttributes) const;
    bool IsNumber() const;
    std::int64_t AsNumber(std::int64_t defaultValue = 0) const;
    // Position of the first hit of text from startPos on, -1 when none. A hit never spans an
    // object character.
    int QuickFind(std::u16string_view text, int startPos = 0, TQzQuickFindOptions options = 0) const;

    // --- paragraph objects and custom parameters
    TCustomParagraphObj* CustomParagraphObjects() const;
    TCustomParagraphObj* AddParagraphObject(std::unique_ptr<TCustomParagraphObj> obj);
    bool RemoveParagraphObject(TCustomParagraphObj* obj);  // frees it
    std::u16string GetCustomParameter(std::u16string_view name) const;  // name compared without case
    void SetCustomParameter(std::u16string_view name, std::u16string_view value);  // empty value removes
    int CustomParameterCount() const;

    // Change notification of the text (layout objects attached to the paragraph,
    // text-box handler of the document).
    virtual void TextChanged();

private:
    // Copies this paragraph with copyOne and, when asked, its whole subtree (pre-order,
    // no recursion); children of table cells are left out when skipCellKids is set.
    TParagraph* CopySubtree(const std::function<TParagraph*(const TParagraph&)>& copyOne, bool copyChildren,
                            bool skipCellKids) const;
    // Gives the sibling chain starting at first this paragraph's parent and block;
    // returns the chain's last paragraph.
    TParagraph* AdoptChain(TParagraph* first);

    friend class TQzRTFDataBlock;
    friend class TQzRTFDataCollection;
    friend class TQzRTFDataCursor;
    friend class TQzTextObj;  // Attach and Unlink keep the object table and the object index

    struct TObjects {
        std::vector<std::uint16_t> index;  // _CharObjectIndex: 1-based into refs, 0 = none
        std::vector<std::unique_ptr<TQzTextObj>> refs;  // FTextObjectRefs; empty entries are null
    };

    struct TAttrRun {
        std::int32_t start;  // first character of the run; runs ascend from 0
        std::uint32_t word;
    };

    TQzRTFDataCursor* Cursor() const;
    // The words, one per character; packed runs are unpacked first. nullptr under NoAttrUse.
    std::uint32_t* Attrs();
    char16_t* Items() const {
        const bool wordsFirst = FHasAttr && !FRunCount;
        return reinterpret_cast<char16_t*>(FText.get() + (wordsFirst ? static_cast<size_t>(FCapacity) * 4 : 0));
    }
    static size_t RunsOffset(int capacity) {
        return (static_cast<size_t>(capacity) * sizeof(char16_t) + alignof(TAttrRun) - 1) & ~(alignof(TAttrRun) - 1);
    }
    const TAttrRun* Runs() const { return reinterpret_cast<const TAttrRun*>(FText.get() + RunsOffset(FCapacity)); }
    int RunIndexAt(int i) const;  // the run holding character i (the last run past the text)
    std::uint32_t RunWordAt(int i) const { return Runs()[RunIndexAt(i)].word; }
    void PackAttrs();
    bool UsesAttr() const;
    void Resize(int newCap);
    void EnsureObjects();
    int AddObjectRef(std::unique_ptr<TQzTextObj> obj);
    // Stores obj in the first empty entry (or a new one) and becomes its parent; raises, without
    // taking obj, when the 16-bit object index cannot name another entry.
    int AdoptObjectRef(TQzTextObj* obj);
    // Raises when `more` objects would not fit beside the live ones.
    void CheckObjectRoom(int more);
    void RawInsert(int index, int n, bool shiftMarkers = true);  // opens a gap of n characters
    void Changed();                    // flags and notification after a text change
    void SetBlockRecursive(TQzRTFDataBlock* block);
    void LinkChainAfter(TParagraph* first);
    void SplitMoveTail(TParagraph& n, int posinpar);
    void JoinFrom(TParagraph& src);
    bool IsProtectedWord(std::uint32_t w) const;

    TQzParagraphType FParagraphType = qzIsSTDPar;
    TParagraph* FNextPar = nullptr;
    TParagraph* FPrevPar = nullptr;
    TParagraph* FParentPar = nullptr;
    TParagraph* FChildPar = nullptr;  // first child, owned with its siblings
    TQzRTFDataBlock* FRTFDataBlock = nullptr;
    std::uint32_t FIdPtr = 0;
    int FCharCount = 0;
    int FCapacity = 0;                         // entries of CharItem and CharAttr
    bool FHasAttr = false;                     // characters have attribute words (not under NoAttrUse)
    int FRunCount = 0;                         // packed: runs of equal words; 0: one word a character
    // Unpacked: CharAttr (FCapacity words, when FHasAttr) followed by CharItem (FCapacity units).
    // Packed: CharItem followed by FRunCount runs.
    std::unique_ptr<std::byte[]> FText;
    std::unique_ptr<TObjects> FObjects;        // created with the first object
    std::unique_ptr<TQzParLayoutBase> FLayout;
    std::unique_ptr<TParExtras> FExtras;       // row style, template list, paragraph objects, parameters
    TParExtras& Extras();
    void ClearTemplateLinks();
};

}  // namespace lumvex
