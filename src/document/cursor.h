// TQzRTFDataCursor: insertion point, selection, dropped position markers, moves, deletion and
// the attribute interfaces and finder of a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/line_source.h"
#include "document/qz_types.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzRTFDataCollection;
class TQzTextFinder;
class TQzSelectedTextAttrInterface;
class TQzCurrentWritingmodeAttrInterface;
class TQzCursorCharAttrInterface;
struct TQzTextStyleApplyRec;

// A dropped marker: a position that follows the text through edits.
struct TQzDroppedTextMarkers {
    TQzRTFDataBlock* RTFDataBlock = nullptr;
    std::int32_t posinpar = 0;
    TParagraph* ThePar = nullptr;
};

enum TQzRTFDataCursorSelectMode : int { qzSelectUnknown, qzSelectWord, qzSelectLine, qzSelectParagraph };

// Options of the engine that owns the cursor (one bit each); the editing engine sets them.
enum TQzCursorOption : std::uint32_t {
    qzAllowCursorInRow = 1u << 0,                 // a character move may stop on a row paragraph
    qzDisableSelection = 1u << 1,                 // nothing can be selected
    qzOnlySelectInSameCell = 1u << 2,             // a selection stays in the anchor's cell
    qzNoAutoWordSelection = 1u << 3,              // mouse selections do not snap to words
    qzNeverMoveTextToUndoButCopy = 1u << 4,       // deleting everything copies the text into undo
    qzDontPreserveObjectsAgainstDeletion = 1u << 5,
    qzClearSelectionDontRemoveParAttr = 1u << 6,  // emptying the block keeps the first paragraph's props
    qzRecordUndo = 1u << 7,                       // the engine records undo (attribute changes)
    qzDontInheritAttributeBeforeSpace = 1u << 8,
};
// Protection modes of the engine (one bit each).
enum TQzProtectOption : std::uint32_t {
    ppProtectSelectedTextToo = 1u << 0,       // protected text stops deletions
    ppProtectSelectedWholeTextToo = 1u << 1,  // ... also deleting the whole text
    ppDontUseAttrOfProtected = 1u << 2,       // writing attributes skip protected text
};

// Callbacks of CallForSelectedText: a paragraph with the selected range [from, to) of it.
using TQzSelectedParProc = std::function<void(TParagraph& par, int from, int to)>;

class TQzRTFDataCursor {
public:
    explicit TQzRTFDataCursor(TQzRTFDataCollection* owner);
    ~TQzRTFDataCursor();
    TQzRTFDataCursor(const TQzRTFDataCursor&) = delete;
    TQzRTFDataCursor& operator=(const TQzRTFDataCursor&) = delete;

    TQzRTFDataCollection* Owner() const { return FOwner; }
    TQzRTFDataBlock* RTFData() const { return FCursorRTFData; }
    // Enters a block of the document (nullptr leaves every block); broadcasts 1020.
    void SetRTFData(TQzRTFDataBlock* block);
    // Places the cursor without any checks or notification (model code that keeps it valid).
    void SetPosition(TParagraph* par, int posinpar);
    // Absolute position in the block, -1 without block.
    int position() const;
    void SetAbsolutePosition(int pos);
    TParagraph* FirstPar() const;
    TParagraph* LastPar() const;

    // --- engine
    std::uint32_t FOptions = 0;         // TQzCursorOption bits
    std::uint32_t FProtection = 0;      // TQzProtectOption bits
    IQzLineSource* FLineSource = nullptr;  // formatted lines; nullptr: each paragraph is one line
    // Whether the character at pos (or the empty paragraph, pos 0) is protected; default:
    // the character's attribute has the protected style bit.
    std::function<bool(const TParagraph&, int)> OnIsProtected;
    bool IsProtected(const TParagraph& par, int pos) const;

    // --- position
    TParagraph* active_paragraph = nullptr;
    int active_posinpar = 0;
    bool ShowCAtLineEnd = false;
    bool FInserting = true;
    bool FNoManualChange = false;
    bool _LockedByCode = false;
    bool FMoved = false;
    int FLastCPMove = 0;
    bool FMovedToRow = false;
    int FMaxPosInLine = -1, FMaxPosInLineX = -1;  // remembered column of up and down moves

    // --- selection
    TParagraph* block_s_par = nullptr;
    int block_s_posinpar = 0;
    TParagraph* block_e_par = nullptr;  // nullptr: no selection
    int block_e_posinpar = 0;
    bool block_reverse = false;
    int parblock_count = 0;
    bool block_complete_par = false;
    bool FSelectText = false;
    bool FLockSelection = false;
    bool FDisableTextSelection = false;
    TQzRTFDataCursorSelectMode FLastSelectMode = qzSelectUnknown;
    bool fHasFieldSelection = false;

    // --- state of the last deletion
    bool SectionIsProtected = false;
    std::int64_t FirstCharAttrInClearedSelection = -1;
    std::vector<TParagraph*> FClearedParList;

    // --- moves (false when the cursor cannot move)
    bool MoveTo(TParagraph* par, int posinpar, bool updateScreen = true, bool mouseMove = false);
    bool MoveNext(int count = 1, bool skipHidden = false);
    bool MoveBack(int count = 1, bool skipHidden = false);
    void CPMoveNext();
    void CPMoveBack();
    bool MoveDownPar();
    bool MoveUpPar();
    bool MoveDownLine();
    bool MoveUpLine();
    bool MoveToLineStart();
    bool MoveToLineEnd();
    // Word moves: to the start of the next word, or of this/the previous word.
    bool MoveNextWord();
    bool MovePrevWord();
    // The line of the cursor (0-based) and the position in it.
    int active_line() const;
    int cursor_pos() const;
    void SetCursorPos(int pos);
    char16_t Char() const;  // the character at the cursor, 0 at a paragraph end
    bool IsSpace() const;
    bool IsWordDelimiter() const;

    // --- markers (ids are index + 1)
    int DropMarker();
    int DropMarkerAt(TParagraph* par, int posinpar);
    int DropMarkerAtSelStart();
    int DropMarkerAtSelEnd();
    bool GotoMarker(int id) { return GotoMarker(false, id); }
    bool GotoMarker(bool collect, int id);
    void CollectMarker(int id);
    void CollectAllMarker();
    int DropMarkerPosition(int id) const;
    bool SelectMarker(int fromMarker, int toMarker);
    bool SelectMarkerStartLen(int fromMarker, int length);
    int MarkerCount() const { return FTextMarkerPos; }
    const TQzDroppedTextMarkers& Marker(int id) const { return FTextMarkers[static_cast<size_t>(id - 1)]; }

    // --- selection
    bool SelectFromHere(TParagraph* fromPar, int fromPosInPar);
    bool SelectToHere(TParagraph* destPar, int destPosInPar, bool mouseMove = false, bool noAutoSelExtension = false);
    // Sets both ends directly (negative positions as 0); no marks, no notification.
    void SpeedSelectFromTo(TParagraph* fromPar, int frompos, TParagraph* topar, int topos);
    // Forgets the selection and its marks; answers whether there was one.
    bool HideSelection();
    bool SelectAll(TQzRTFDataBlock* block = nullptr);
    bool SelectWord(TParagraph* par, int posinpar, bool extendSelection = false);
    bool SelectLine();
    bool SelectParagraph(TParagraph* par = nullptr);
    bool SelectThisCell(bool addToSelection = false);
    bool SelectThisRow(bool addToSelection = false, TParagraph* cell = nullptr);
    bool SelectThisColumn(bool addToSelection = false, TParagraph* cell = nullptr);
    bool SelectThisTable();
    bool SelectionExtend(int count);
    bool SelectionShiftStart(int count);
    bool IsSelected(bool ignoreNullLength = false) const;
    bool InsideSelection(bool orAtEnd = false);
    bool IsTextSelected(TParagraph* par, int posinpar);
    bool IsSelectionProtected();
    TParagraph* GetBlockStart(int& spos) const;
    TParagraph* GetBlockEnd(int& epos) const;
    int SelStart();
    int SelLength();
    void GetSelPosLen(int& pos, int& len);
    bool SetSelPosLen(int pos, int len);
    std::u16string GetSelTextW(std::u16string_view parBreak = u"\r\n");
    // Calls proc for every paragraph the selection (or the given range) touches, in reading
    // order, with the selected characters of it; tables and rows are passed over.
    void CallForSelectedText(const TQzSelectedParProc& proc, bool dontReportEmptyLastPar = false);
    void CallForRange(TParagraph* spar, int spos, TParagraph* epar, int epos, const TQzSelectedParProc& proc,
                      bool dontReportEmptyLastPar = false);
    // The selected cells (cell selection), in reading order.
    std::vector<TParagraph*> GetSelectedCells() const;

    // --- deletion
    bool ClearSelection(bool ifTableEmpty = false, bool overrideProtection = false, bool updateCPPosition = true);
    bool ClearTextInbetween(TParagraph* par_s, int pos_s, TParagraph* par_e, int pos_e, bool withUndo,
                            bool overrideProtection = false);

    // --- writing attributes
    void GetCharAttr(TThreeState lock = tsIgnore);
    void LockGetCharAttr(bool lockAtCurrPos);
    bool FGetCharAttrLock = false;
    TParagraph* FLockedGetCharAttrPar = nullptr;
    int FLockedGetCharAttrPos = 0;
    bool _UseStoredAttr = false;

    // --- attribute changes (attr_apply.cpp)
    // Applies the change list to [spar,spos .. epar,epos] (spar nullptr: the selection, or each
    // selected cell) in one pass, with one undo step when undo is recorded.
    void ApplyChangesRec(bool parAttr, bool charAttr, TParagraph* spar, int spos, TParagraph* epar, int epos,
                         const TQzTextStyleApplyRec* changeList, int changeListCount, bool undoMode);
    TQzSelectedTextAttrInterface& SelectedTextAttr();
    TQzCurrentWritingmodeAttrInterface& WritingTextAttr();
    TQzCursorCharAttrInterface& CurrentCharAttr();
    TQzTextFinder& Finder();
    bool Find(std::u16string_view findStr, bool findNext, bool moveToEnd = false);

    // --- called by paragraph operations
    // Markers in par at from or later move by delta.
    void MarkersShift(TParagraph* par, int from, int delta);
    // Markers in par behind the range move back by count; inside it, to index.
    void MarkersDelete(TParagraph* par, int index, int count);
    // Markers in from at fromPos or later move to `to` at (pos - fromPos + offset);
    // with alsoCursor the insertion point and selection ends move the same way.
    void MarkersMove(TParagraph* from, int fromPos, TParagraph* to, int offset, bool alsoCursor);
    // par is being freed: every reference moves to relocateTo at 0 (or is dropped).
    void ParagraphFreed(TParagraph* par, TParagraph* relocateTo);
    // A block is being freed: references into it are dropped.
    void BlockFreed(TQzRTFDataBlock* block);

    // Word-delimiter sets of word selection.
    static bool IsWordStartDelimiter(char16_t c);
    static bool IsWordEndDelimiter(char16_t c);

private:
    void UpdateMarkerFlag(TParagraph* par) const;
    void ClearSelectionMarks();
    void MarkTextSelection(TParagraph* s, TParagraph* e);
    bool SelectCells(TParagraph* a, TParagraph* b);
    void AddCell(TParagraph* cell);
    void SelectionChanged();
    // Reading order of two positions: <0, 0, >0.
    int ComparePos(TParagraph* a, int ap, TParagraph* b, int bp) const;
    bool DeleteRange(TParagraph* ps, int s, TParagraph* pe, int e, bool withUndo);
    bool DeleteInParagraph(TParagraph* p, int s, int e, bool withUndo);
    bool EmptyBlock(TQzRTFDataBlock* block, bool withUndo);
    // The line holding pos and its range (whole paragraph without a line source).
    int LineOf(TParagraph* p, int pos, TQzLineRange& r) const;
    bool MoveLine(int dir);
    bool JoinParagraphs(TParagraph* ps, TParagraph* pe, int e, bool withUndo);

    TQzRTFDataCollection* FOwner;
    TQzRTFDataBlock* FCursorRTFData = nullptr;
    std::vector<TQzDroppedTextMarkers> FTextMarkers;
    int FTextMarkerPos = 0;  // markers in use
    bool FMarksSet = false;  // some paragraph may carry selection marks
    std::unique_ptr<TQzTextFinder> FFinder;
    std::unique_ptr<TQzSelectedTextAttrInterface> FSelectedText;
    std::unique_ptr<TQzCurrentWritingmodeAttrInterface> FWritingTextAttr;
    std::unique_ptr<TQzCursorCharAttrInterface> FCurrentPar;
};

}  // namespace lumvex
