// TQzUndoStack: steps, redo, the step limit, checkpoints and source links.
#include "document/undo.h"

#include <algorithm>
#include <typeinfo>

#include "base/unicode.h"

namespace lumvex {

namespace {
bool IsCheckpoint(const TQzUndoObject& r) { return r.FOperation == undoCheckpoint; }
// r starts a new step after prev (nullptr: r is the oldest record).
bool StartsStep(const TQzUndoObject* prev, const TQzUndoObject& r) {
    // A level-0 record is always a step of its own; otherwise consecutive records sharing a level
    // form one step. Example: levels 0,0,4,4,0 give four steps.
    return r.FLevel == 0 || !prev || prev->FLevel != r.FLevel;
}
}  // namespace

// Returns a fixed English label for each operation, and "Change" for any operation not listed.
const char* QzUndoOperationDescription(TQzUndoObjectBaseOperations op) {
    switch (op) {
        case undoCheckpoint: return "Checkpoint";
        case undoCharInput: return "Deletion";
        case undoCharDelete: return "Input";
        case undoReplaceString: return "Text Change";
        case undoReplaceInteger:
        case undoReplaceStream: return "Data Change";
        case undoCustomSkip: return "Set Position";
        default: return "Change";
    }
}

std::u16string TQzUndoObject::Description() const { return Utf8ToUtf16(QzUndoOperationDescription(FOperation)); }

// FOwner is set by InternSave, so a record that never went through the stack does nothing here.
void TQzUndoObject::Apply() {
    if (FOwner) FOwner->ApplyBase(*this);
}

// Merges the newer record n into this one, the newest stored record, and returns true so Save
// discards n. Both must match on operation, element, source, id and dynamic type, and checkpoints
// and skip records never merge.
bool TQzUndoObject::CanCombine(TQzUndoObject& n) {
    if (n.FOperation != FOperation || n.FElement != FElement || n.FSource != FSource || n.FID != FID ||
        typeid(n) != typeid(*this) || FOperation == undoCheckpoint || FOperation == undoCustomSkip)
        return false;
    switch (FOperation) {
        case undoCharInput:  // typing on: one record for the whole run
            // Example: this record holds "ab" at 10, so the next input must start at 12; "c" there
            // makes it "abc".
            if (n.FPos != FPos + static_cast<int>(FText.size())) return false;
            FText += n.FText;
            FLen = static_cast<int>(FText.size());
            return true;
        case undoCharDelete:  // backspace (text before) or delete (text at the same place)
            // Backspace example: this holds "c" at 10 and n holds "b" at 9, so 9+1 == 10 gives
            // "bc" at 9. A forward delete of "d" at 10 instead appends, giving "cd".
            if (n.FPos + static_cast<int>(n.FText.size()) == FPos) {
                FText.insert(0, n.FText);
                FPos = n.FPos;
            } else if (n.FPos == FPos) {
                FText += n.FText;
            } else {
                return false;
            }
            FLen = static_cast<int>(FText.size());
            return true;
        default:
            return true;  // the older record keeps the first state
    }
}

TQzUndoStack::~TQzUndoStack() {
    // Records may call back into the stack while they are freed.
    FRedoList.clear();
    FUndoList.clear();
}

void TQzUndoStack::Changed() {
    if (OnChange) OnChange(*this);
}

// Returns false for a null record or when it was merged into the list's newest record. A pending
// FUndoBreak forbids merging, so the next record starts fresh.
bool TQzUndoStack::Save(bool redoStack, std::unique_ptr<TQzUndoObject> rec) {
    if (!rec) return false;
    auto& list = redoStack ? FRedoList : FUndoList;
    TQzUndoObject* last = (FUndoBreak || list.empty()) ? nullptr : list.back().get();
    if (last && last->CanCombine(*rec)) return false;
    InternSave(redoStack, std::move(rec));
    return true;
}

void TQzUndoStack::SaveObjectDirectly(bool redoStack, std::unique_ptr<TQzUndoObject> rec) {
    if (rec) InternSave(redoStack, std::move(rec));
}

// The level is kept while undo or redo is running, or inside StartUndoLevel for the undo list;
// otherwise it is 0, making the record a step of its own.
void TQzUndoStack::InternSave(bool redoStack, std::unique_ptr<TQzUndoObject> rec) {
    if (IsCheckpoint(*rec)) ++FCheckCount;
    rec->FOwner = this;
    rec->FIsRedo = redoStack;
    rec->FLevel = (FWhileUndo || FWhileRedo || (FUseLevel && !redoStack)) ? FLevel : 0;
    if (redoStack) {
        FRedoList.push_back(std::move(rec));
    } else {
        // Trimming happens only when the new record opens a new step, so an open step is never
        // split. It removes oldest steps until Count() < FMaxCount, leaving room for this one.
        // Example: limit 3 with 3 steps drops one.
        if (FMaxCount > 0 && !IsCheckpoint(*rec) &&
            StartsStep(FUndoList.empty() ? nullptr : FUndoList.back().get(), *rec)) {
            while (!FUndoList.empty() && Count() >= FMaxCount) DropOldestStep();
        }
        // A fresh edit invalidates redo, but records made while redoing must not erase the rest of
        // the redo list.
        if (!FWhileRedo) FRedoList.clear();
        FUndoList.push_back(std::move(rec));
        FUndoBreak = false;
    }
    Changed();
}

// Removes the front record plus the records right after it that share its nonzero level, and keeps
// FCheckCount in step with any checkpoints removed. Callers make sure the list is not empty.
void TQzUndoStack::DropOldestStep() {
    const int level = FUndoList.front()->FLevel;
    size_t n = 1;
    if (level != 0)
        while (n < FUndoList.size() && FUndoList[n]->FLevel == level) ++n;
    for (size_t i = 0; i < n; ++i)
        if (IsCheckpoint(*FUndoList[i])) --FCheckCount;
    FUndoList.erase(FUndoList.begin(), FUndoList.begin() + static_cast<long>(n));
}

// Goes through Save, so consecutive typing at adjacent positions folds into one record.
void TQzUndoStack::SaveTextInput(const void* source, int pos, std::u16string_view text) {
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoCharInput;
    r->FSource = source;
    r->FPos = pos;
    r->FText = text;
    r->FLen = static_cast<int>(text.size());
    Save(false, std::move(r));
}

void TQzUndoStack::SaveTextDelete(const void* source, int pos, std::u16string_view text) {
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoCharDelete;
    r->FSource = source;
    r->FPos = pos;
    r->FText = text;
    r->FLen = static_cast<int>(text.size());
    Save(false, std::move(r));
}

// Through Save, a second change with the same source and id merges into the older record, which
// keeps the first string.
void TQzUndoStack::SaveString(const void* source, int id, std::u16string_view text) {
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoReplaceString;
    r->FSource = source;
    r->FID = id;
    r->FText = text;
    Save(false, std::move(r));
}

void TQzUndoStack::SaveInt(const void* source, int id, int value) {
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoReplaceInteger;
    r->FSource = source;
    r->FID = id;
    r->FValue = value;
    Save(false, std::move(r));
}

void TQzUndoStack::SaveStream(const void* source, int id, std::string_view bytes) {
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoReplaceStream;
    r->FSource = source;
    r->FID = id;
    r->FData = bytes;
    Save(false, std::move(r));
}

// Link and stack handlers get the record by reference before it is saved, so they can fill it in.
void TQzUndoStack::SaveSnapShot(bool redoStack, const void* source) {
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoSnapshot;
    r->FSource = source;
    for (auto& l : FUndoLinks)
        if (l->Source == source && l->OnSnapshot) l->OnSnapshot(*this, source);
    if (OnTakeSnapshot) OnTakeSnapshot(*this, *r);
    Save(redoStack, std::move(r));
}

// Bypasses merging and gives each checkpoint a rising FID. It returns the checkpoint count before
// saving, which matches the 0-based number UndoToCheckpoint expects while FCheckCount agrees with
// the undo list.
int TQzUndoStack::SaveCheckpoint(std::u16string_view title) {
    const int before = FCheckCount;
    auto r = std::make_unique<TQzUndoObject>();
    r->FOperation = undoCheckpoint;
    r->FID = ++FCheckIDs;
    r->FText = title;
    SaveObjectDirectly(false, std::move(r));
    return before;
}

// Calls nest: only the outermost start raises FLevel, so everything saved until the matching
// EndUndoLevel shares one level and undoes as one step.
void TQzUndoStack::StartUndoLevel() {
    if (FLevelsDepth++ == 0) {
        ++FLevel;
        Changed();
    }
    FUseLevel = true;
}

// Returns true while still nested. Extra calls cannot drive the depth below zero.
bool TQzUndoStack::EndUndoLevel() {
    if (FLevelsDepth > 0) --FLevelsDepth;
    if (FLevelsDepth == 0) {
        FUseLevel = false;
        Changed();
    }
    return FLevelsDepth > 0;
}

// Runs the before-handlers once per link during an outer apply, since ApplyStep resets Applied at
// the start.
void TQzUndoStack::AnnounceBefore(const void* source) {
    TQzUndoManagerLink* l = FindLink(source);
    if (!l || l->Applied) return;
    l->Applied = true;
    if (BeforeApply) BeforeApply(*this, source);
    if (l->BeforeApply) l->BeforeApply(*this, source);
}

// The record's own FOnApply runs first, then the handler for its operation type, then
// OnApplyUndoAction. Text input and delete records have no typed handler, so they rely on the
// first or last.
void TQzUndoStack::ApplyBase(TQzUndoObject& rec) {
    if (IsCheckpoint(rec)) return;
    TQzUndoObject* cur = &rec;
    if (rec.FOnApply) rec.FOnApply(rec);
    switch (rec.FOperation) {
        case undoReplaceString:
            if (OnUndoStringAction) OnUndoStringAction(*this, rec.FSource, rec.FText, rec.FID);
            break;
        case undoReplaceInteger:
            if (OnUndoIntegerAction) OnUndoIntegerAction(*this, rec.FSource, rec.FValue, rec.FID);
            break;
        case undoReplaceStream:
            if (OnUndoStreamAction) OnUndoStreamAction(*this, rec.FSource, rec.FData, rec.FID);
            break;
        default: break;
    }
    if (OnApplyUndoAction) OnApplyUndoAction(*this, cur);
}

// Pops the newest step from the list: every trailing record with the last record's level, or just
// one record when that level is 0.
bool TQzUndoStack::ApplyStep(std::vector<std::unique_ptr<TQzUndoObject>>& list, bool redo) {
    if (list.empty()) return false;
    // Nested calls made from handlers share the outer call's link state and level, and only the
    // outer call runs the after-handlers.
    const bool outer = FApplyDepth == 0;
    if (outer) {
        for (auto& l : FUndoLinks) l->Applied = false;
        ++FLevel;  // records made while applying form a step of their own
        FUseLevel = false;
        FLevelsDepth = 0;
    }
    ++FApplyDepth;
    bool& flag = redo ? FWhileRedo : FWhileUndo;
    const bool saved = flag;
    flag = true;
    const int level = list.back()->FLevel;
    // Restores the while-flag and the depth even if a handler throws.
    struct Restore {
        TQzUndoStack* s;
        bool& flag;
        bool saved;
        ~Restore() { flag = saved; --s->FApplyDepth; }
    } restore{this, flag, saved};
    while (!list.empty() && list.back()->FLevel == level) {
        std::unique_ptr<TQzUndoObject> rec = std::move(list.back());
        list.pop_back();
        if (IsCheckpoint(*rec)) {
            --FCheckCount;
            if (!outer) continue;  // checkpoints are passed by nested calls only
        } else {
            AnnounceBefore(rec->FSource);
            rec->Apply();
        }
        if (level == 0) break;
    }
    // Each touched link gets its own AfterApply first, then the stack-wide AfterApply once per
    // touched link.
    if (outer) {
        for (auto& l : FUndoLinks)
            if (l->Applied && l->AfterApply) l->AfterApply(*this, l->Source);
        for (auto& l : FUndoLinks)
            if (l->Applied && AfterApply) AfterApply(*this, l->Source);
    }
    return true;
}

// Returns whether records, checkpoints included, remain. Only the outermost call reports the
// change.
bool TQzUndoStack::Undo() {
    if (FUndoList.empty()) return false;
    const bool outer = FApplyDepth == 0;
    ApplyStep(FUndoList, false);
    if (outer) Changed();
    return !FUndoList.empty();
}

bool TQzUndoStack::Redo() {
    if (FRedoList.empty()) return false;
    const bool outer = FApplyDepth == 0;
    ApplyStep(FRedoList, true);
    if (outer) Changed();
    return !FRedoList.empty();
}

// Applies and removes only this source's records, newest first, leaving the others in place. The
// size check guards against handlers that shrink the list during Apply.
void TQzUndoStack::UndoSource(const void* source) {
    for (size_t i = FUndoList.size(); i-- > 0;) {
        if (i >= FUndoList.size() || FUndoList[i]->FSource != source) continue;
        std::unique_ptr<TQzUndoObject> rec = std::move(FUndoList[i]);
        FUndoList.erase(FUndoList.begin() + static_cast<long>(i));
        const bool saved = FWhileUndo;
        FWhileUndo = true;
        if (!IsCheckpoint(*rec)) rec->Apply();
        FWhileUndo = saved;
    }
    Changed();
}

// checkpointNr counts checkpoints from 0, oldest first. The loop stops if an Undo fails to shorten
// the list, for example when handlers add records.
void TQzUndoStack::UndoToCheckpoint(int checkpointNr) {
    int seen = -1;
    TQzUndoObject* target = nullptr;
    for (auto& r : FUndoList)
        if (IsCheckpoint(*r) && ++seen == checkpointNr) {
            target = r.get();
            break;
        }
    if (!target) return;
    // Undo step by step until the checkpoint is the newest record, then drop it.
    while (!FUndoList.empty() && FUndoList.back().get() != target) {
        const size_t before = FUndoList.size();
        Undo();
        // Ends the loop when an Undo call did not remove any records.
        if (FUndoList.size() >= before) break;
    }
}

// Returns checkpoint titles, oldest first.
std::vector<std::u16string> TQzUndoStack::GetCheckpoints() const {
    std::vector<std::u16string> out;
    for (auto& r : FUndoList)
        if (IsCheckpoint(*r)) out.push_back(r->FText);
    return out;
}

// The level restarts at 1 and links are kept.
void TQzUndoStack::Clear() {
    FUndoList.clear();
    FRedoList.clear();
    FLockList.clear();
    FLockCount = 0;
    FUseLevel = false;
    FLevelsDepth = 0;
    FCheckIDs = FCheckCount = 0;
    FLevel = 1;
    FUndoBreak = false;
    Changed();
}

// Removes this source's records from both lists and its locks, then recounts checkpoints from the
// undo list alone.
void TQzUndoStack::ClearSource(const void* source) {
    auto drop = [&](std::vector<std::unique_ptr<TQzUndoObject>>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::unique_ptr<TQzUndoObject>& r) { return r->FSource == source; }),
                   list.end());
    };
    drop(FUndoList);
    drop(FRedoList);
    FLockList.erase(std::remove(FLockList.begin(), FLockList.end(), source), FLockList.end());
    FCheckCount = 0;
    for (auto& r : FUndoList)
        if (IsCheckpoint(*r)) ++FCheckCount;
    Changed();
}

// A list holding only checkpoints has nothing to undo.
bool TQzUndoStack::CanUndo() const {
    return std::any_of(FUndoList.begin(), FUndoList.end(), [](auto& r) { return !IsCheckpoint(*r); });
}

// Counts steps while skipping checkpoints, so a checkpoint between two same-level records does not
// split them. Example: levels 0,0,5,5,cp,5 count as 3.
int TQzUndoStack::Count() const {
    int n = 0;
    const TQzUndoObject* prev = nullptr;
    for (auto& r : FUndoList) {
        if (!IsCheckpoint(*r)) {
            if (StartsStep(prev, *r)) ++n;
            prev = r.get();
        }
    }
    return n;
}

// Trims at once. Zero or a negative value means no limit, since InternSave trims only when
// FMaxCount > 0.
void TQzUndoStack::SetMaxCount(int n) {
    FMaxCount = n;
    if (n > 0)
        while (!FUndoList.empty() && Count() > n) DropOldestStep();
}

TQzUndoObject* TQzUndoStack::LastUndoObj() const {
    for (size_t i = FUndoList.size(); i-- > 0;) {
        TQzUndoObject* r = FUndoList[i].get();
        if (!IsCheckpoint(*r) && r->FOperation != undoCustomSkip) return r;
    }
    return nullptr;
}

// An estimate: the pointer slots reserved by both lists plus what each record reports for itself.
std::size_t TQzUndoStack::MemoryUsage() const {
    std::size_t n = (FUndoList.capacity() + FRedoList.capacity()) * sizeof(void*);
    for (auto& r : FUndoList) n += r->MemoryUsage();
    for (auto& r : FRedoList) n += r->MemoryUsage();
    return n;
}

// A null source visits every record, the undo list first, each list oldest first.
void TQzUndoStack::EnumStackObjects(const void* source, bool undoObjects, bool redoObjects,
                                    const std::function<void(TQzUndoObject&)>& callback) const {
    if (undoObjects)
        for (auto& r : FUndoList)
            if (!source || r->FSource == source) callback(*r);
    if (redoObjects)
        for (auto& r : FRedoList)
            if (!source || r->FSource == source) callback(*r);
}

// Returns the existing link for a source, so this path keeps one link per source.
TQzUndoManagerLink& TQzUndoStack::AddUndoLink(const void* source) {
    if (TQzUndoManagerLink* l = FindLink(source)) return *l;
    FUndoLinks.push_back(std::make_unique<TQzUndoManagerLink>());
    FUndoLinks.back()->Source = source;
    return *FUndoLinks.back();
}

void TQzUndoStack::DeleteUndoLink(const void* source) {
    FUndoLinks.erase(std::remove_if(FUndoLinks.begin(), FUndoLinks.end(),
                                    [&](const std::unique_ptr<TQzUndoManagerLink>& l) { return l->Source == source; }),
                     FUndoLinks.end());
}

TQzUndoManagerLink* TQzUndoStack::FindLink(const void* source) {
    for (auto& l : FUndoLinks)
        if (l->Source == source) return l.get();
    return nullptr;
}

// A snapshot, if asked for, is taken before the lock. A null source raises a global counter; other
// sources are listed and may appear several times, with each UnlockSaving removing one entry.
void TQzUndoStack::LockSaving(const void* source, bool takeSnapShot) {
    if (takeSnapShot) SaveSnapShot(false, source);
    if (source) FLockList.push_back(source);
    else ++FLockCount;
}

void TQzUndoStack::UnlockSaving(const void* source) {
    if (!source) {
        if (FLockCount > 0) --FLockCount;
        return;
    }
    auto it = std::find(FLockList.begin(), FLockList.end(), source);
    if (it != FLockList.end()) FLockList.erase(it);
}

// True under the global lock or when this source is listed at least once.
bool TQzUndoStack::Locked(const void* source) const {
    return FLockCount > 0 || (source && std::find(FLockList.begin(), FLockList.end(), source) != FLockList.end());
}

}  // namespace lumvex
