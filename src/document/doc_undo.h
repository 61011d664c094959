// Document undo records (TQzToolsUndoObject), their types and kinds, and the document's undo state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/undo.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzRTFDataCollection;
class TQzTextStyle;

// What a document record restores.
enum TQzUndoType : std::uint8_t {
    qzuUndefined = 0,
    qzuStoreCursorPos = 1,               // the cursor's paragraph and position
    qzuReplaceParText = 2,               // a paragraph's text, properties and objects
    qzuReplaceCompleteText = 3,          // every paragraph of the block (copies)
    qzuReplaceParTotal = 4,              // a paragraph with all its children (tables)
    qzuUpdateAttr = 5,                   // properties, tab stops, flags and style, no text
    qzuUpdatePROP = 6,                   // property flags
    qzuUpdateBaseStyle = 7,              // the named style
    qzuUpdateTextStyleAttr = 8,          // (kept for numbering; makes no record)
    qzuDeletePar = 9,                    // undo deletes the paragraph (it was inserted)
    qzuInsertPar = 10,                   // undo inserts the paragraph again (it is deleted)
    qzuSetObjectData = 11,               // a text object's text form
    qzuSwapWithNext = 12,                // undo swaps the paragraph with its next sibling
    qzuStoreSectionID = 13,              // the section number
    qzuReplaceCompleteTextDontCopy = 14, // as 3, the paragraphs moved into the record
    qzuStoreCursorPosAbsoluteIndex = 15, // the cursor's block and absolute position
    // Compact records of this model (one keystroke must not copy its paragraph):
    qzuInsertText = 16,                  // undo deletes FLen characters at the position
    qzuDeleteText = 17,                  // undo inserts the kept characters with their words
};

// What the user did.
enum TQzUndoKind : std::uint8_t {
    qzutNone, qzutAny, qzutInput, qzutDeleteText, qzutChangeAttributes, qzutChangeIndent, qzutChangeSpacing,
    qzutChangeAlignment, qzutChangeTabs, qzutChangeBorder, qzutDeleteSelection, qzutDragAndDrop, qzutPaste,
    qzutInsertObject, qzutChangeObject, qzutDeleteObject, qzutChangeTable, qzutChangeStyleSheet, qzutRedo,
    qzutMargin, qzutReplace, qzutTemplate,
};

// Frees a paragraph chain (a record's copies) without recursion.
struct TQzParChainDeleter {
    void operator()(TParagraph* p) const;
};
using TQzParChain = std::unique_ptr<TParagraph, TQzParChainDeleter>;

// A document record. Paragraphs are named by their numbers in the block (first level,
// second level, pre-order index below it) and the block by its id, never by pointers: a
// record outlives the paragraphs it was made for.
class TQzToolsUndoObject : public TQzUndoObject {
public:
    explicit TQzToolsUndoObject(TQzRTFDataCollection* doc);
    void Apply() override;
    bool CanCombine(TQzUndoObject& newRec) override;
    std::size_t MemoryUsage() const override;

    TQzRTFDataCollection* FDataCollection;
    TQzUndoType FTyp = qzuUndefined;
    TQzUndoKind FAKind = qzutNone;
    int FRTFDataBlockID = 0;
    int FirstLevelNr = 0, SecondLevelNr = 0, ChildNr = 0;
    std::uint32_t FDestinationId = 0;  // FIDPTR of the paragraph the record was made for; 0 = none
    int FCPPos = -1;
    int FSectionID = 0, FStyleNr = 0;
    TQzParChain FData;      // the saved copy (with children for qzuReplaceParTotal, qzuInsertPar)
    TQzParChain FDataTree;  // the saved top-level paragraphs (qzuReplaceCompleteText)
    std::vector<std::uint32_t> FWords;  // attribute words of qzuDeleteText
    // qzuInsertPar: where the paragraph goes back: its parent's numbers (0,0,0: top level)
    // and its index among the parent's children.
    int FParentFirst = 0, FParentSecond = 0, FParentChild = 0, FSiblingIndex = 0;

    TQzUndoKind Kind() const { return FAKind; }
};

// The undo state of a document.
struct TQzDocUndoState {
    TQzUndoStack* FGlobalUndoStack = nullptr;          // shared, not owned
    std::unique_ptr<TQzUndoStack> FLocalUndoStack;     // own, created on first use
    int FUndoCompleteLock = 0;
    bool FInSaveForRedo = false, FInRedo = false, FInsertedSomething = false, FLastWasUNDO = false, FInUNDO = false;
    bool FUndoMustReformat = false;
    bool FUndoLocked = false;  // recording off (disabled, or a stream open)
    bool FStreamOpen = false;
    int FUndoLevel = 0, FUndoLockCount = 0;
    bool _ActivateRedo = true;  // record the current state before applying, so that redo works
    std::function<void(TQzRTFDataCollection&, TQzUndoStack&)> OnUndoChange;
    std::function<void(TQzRTFDataCollection&, TParagraph*, TQzToolsUndoObject&, int)> AfterApplyUndoObject;
};

}  // namespace lumvex
