// TQzUndoStack: a general undo stack of records grouped into steps, with redo, a step limit,
// checkpoints and per-source links; TQzUndoObject is its base record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumvex {

class TQzUndoStack;

// What a base record does.
enum TQzUndoObjectBaseOperations : std::uint8_t {
    undoCustom = 0,          // "Change"
    undoCheckpoint = 1,      // "Checkpoint"
    undoSnapshot = 2,        // "Change"
    undoCharInput = 3,       // "Deletion" (undoing input deletes)
    undoCharDelete = 4,      // "Input" (undoing a deletion inserts)
    undoReplaceString = 5,   // "Text Change"
    undoReplaceInteger = 6,  // "Data Change"
    undoReplaceStream = 7,   // "Data Change"
    undoCustomSkip = 8,      // "Set Position": restores a position, changes nothing
};
const char* QzUndoOperationDescription(TQzUndoObjectBaseOperations op);

class TQzUndoObject {
public:
    TQzUndoObject() = default;
    virtual ~TQzUndoObject() = default;
    TQzUndoObject(const TQzUndoObject&) = delete;
    TQzUndoObject& operator=(const TQzUndoObject&) = delete;

    // Puts the recorded state back. The base record calls FOnApply and the stack's events.
    virtual void Apply();
    // Whether newRec may be dropped: this record already restores what it would (it may
    // take newRec's data, e.g. a longer run of typed characters).
    virtual bool CanCombine(TQzUndoObject& newRec);
    // Bytes the record holds (for memory accounting and tests).
    virtual std::size_t MemoryUsage() const { return sizeof(*this) + FText.capacity() * sizeof(char16_t) + FData.capacity(); }
    std::u16string Description() const;

    TQzUndoStack* FOwner = nullptr;
    int FLevel = 0;  // step number; 0: a step of its own
    bool FIsRedo = false;
    bool FModified = false;
    TQzUndoObjectBaseOperations FOperation = undoCustom;
    const void* FSource = nullptr;  // the object the record belongs to (a document); never dereferenced
    int FSourceState = 0, FElement = 0, FID = 0, FPos = 0, FLen = 0, FCommand = 0, FValue = 0;
    std::u16string FText;
    std::string FData;  // stream payload of undoReplaceStream
    std::function<void(TQzUndoObject&)> FOnApply;
};

// The link of one source (document) to a stack.
struct TQzUndoManagerLink {
    const void* Source = nullptr;
    std::function<void(TQzUndoStack&, const void* source)> OnSnapshot;  // fills a snapshot (may do nothing)
    std::function<void(TQzUndoStack&, const void* source)> BeforeApply;
    std::function<void(TQzUndoStack&, const void* source)> AfterApply;
    bool Applied = false;  // got its before-apply call in the running undo or redo
};

class TQzUndoStack {
public:
    TQzUndoStack() = default;
    virtual ~TQzUndoStack();
    TQzUndoStack(const TQzUndoStack&) = delete;
    TQzUndoStack& operator=(const TQzUndoStack&) = delete;

    // --- recording
    // Appends rec (to the redo list with redoStack); false when the last record combined with it.
    bool Save(bool redoStack, std::unique_ptr<TQzUndoObject> rec);
    // Appends without asking the last record to combine.
    void SaveObjectDirectly(bool redoStack, std::unique_ptr<TQzUndoObject> rec);
    void SaveTextInput(const void* source, int pos, std::u16string_view text);
    void SaveTextDelete(const void* source, int pos, std::u16string_view text);
    void SaveString(const void* source, int id, std::u16string_view text);
    void SaveInt(const void* source, int id, int value);
    void SaveStream(const void* source, int id, std::string_view bytes);
    void SaveSnapShot(bool redoStack, const void* source);
    // A checkpoint titled title; answers the number of checkpoints before it.
    int SaveCheckpoint(std::u16string_view title);
    void NewUndoBreak() { FUndoBreak = true; }
    void NewUndoBreakTopLevel() { if (FLevelsDepth == 0) FUndoBreak = true; }
    bool UndoBreak() const { return FUndoBreak; }
    void StartUndoLevel();
    // Answers whether a level is still open.
    bool EndUndoLevel();
    bool InGroup() const { return FLevelsDepth > 0; }

    // --- applying
    // Undoes the newest step; answers whether undo records remain.
    virtual bool Undo();
    virtual bool Redo();
    void UndoSource(const void* source);
    void UndoToCheckpoint(int checkpointNr);
    std::vector<std::u16string> GetCheckpoints() const;
    bool WhileUndo() const { return FWhileUndo; }
    bool WhileRedo() const { return FWhileRedo; }

    // --- state
    void Clear();
    void ClearSource(const void* source);
    bool CanUndo() const;
    bool CanRedo() const { return !FRedoList.empty(); }
    // Steps on the undo list (checkpoints not counted, each level counted once).
    int Count() const;
    int MaxCount() const { return FMaxCount; }
    // A positive limit drops the oldest whole steps beyond it; -1 (default) or 0: no limit.
    void SetMaxCount(int n);
    TQzUndoObject* LastUndoObj() const;  // newest record that is no checkpoint and no skip record
    TQzUndoObject* RecentAction() const { return FUndoList.empty() ? nullptr : FUndoList.back().get(); }
    TQzUndoObject* RecentRedoAction() const { return FRedoList.empty() ? nullptr : FRedoList.back().get(); }
    const std::vector<std::unique_ptr<TQzUndoObject>>& UndoList() const { return FUndoList; }
    const std::vector<std::unique_ptr<TQzUndoObject>>& RedoList() const { return FRedoList; }
    std::size_t MemoryUsage() const;
    int Level() const { return FLevel; }
    // Enumerates the records of source (or all with nullptr), undo list then redo list.
    void EnumStackObjects(const void* source, bool undoObjects, bool redoObjects,
                          const std::function<void(TQzUndoObject&)>& callback) const;

    // --- sources and locks
    TQzUndoManagerLink& AddUndoLink(const void* source);
    void DeleteUndoLink(const void* source);
    TQzUndoManagerLink* FindLink(const void* source);
    // Blocks recording for source (nullptr: for all), optionally after a snapshot.
    void LockSaving(const void* source, bool takeSnapShot);
    void UnlockSaving(const void* source);
    bool Locked(const void* source) const;

    // --- events
    std::function<void(TQzUndoStack&)> OnChange;
    std::function<void(TQzUndoStack&, TQzUndoObject&)> OnTakeSnapshot;
    // Handlers may clear the record pointer to stop the chain.
    std::function<void(TQzUndoStack&, TQzUndoObject*&)> OnApplyUndoAction;
    std::function<void(TQzUndoStack&, const void*, std::u16string_view, int id)> OnUndoStringAction;
    std::function<void(TQzUndoStack&, const void*, int value, int id)> OnUndoIntegerAction;
    std::function<void(TQzUndoStack&, const void*, std::string_view, int id)> OnUndoStreamAction;
    std::function<void(TQzUndoStack&, const void*)> BeforeApply;
    std::function<void(TQzUndoStack&, const void*)> AfterApply;

protected:
    virtual void Changed();
    virtual void InternSave(bool redoStack, std::unique_ptr<TQzUndoObject> rec);
    void ApplyBase(TQzUndoObject& rec);
    friend class TQzUndoObject;

private:
    bool ApplyStep(std::vector<std::unique_ptr<TQzUndoObject>>& list, bool redo);
    void AnnounceBefore(const void* source);
    void DropOldestStep();

    std::vector<std::unique_ptr<TQzUndoObject>> FUndoList, FRedoList;  // oldest first
    std::vector<std::unique_ptr<TQzUndoManagerLink>> FUndoLinks;
    std::vector<const void*> FLockList;
    int FLockCount = 0;
    bool FUndoBreak = false;
    int FLevel = 1;
    bool FUseLevel = false;
    int FCheckIDs = 0, FCheckCount = 0;
    int FLevelsDepth = 0;
    int FApplyDepth = 0;
    bool FWhileUndo = false, FWhileRedo = false;
    int FMaxCount = -1;
};

}  // namespace lumvex
