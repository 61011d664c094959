// TParagraph: storage, text operations, split and join, attributes, tree links and navigation.
#include "document/paragraph.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/errors.h"
#include "document/cursor.h"
#include "document/document.h"
#include "document/numbering.h"
#include "document/par_extras.h"
#include "document/rtf_props.h"

namespace lumvex {
namespace {

// Bumped by QzStructureChanged when links change and when a paragraph is destroyed. A caller that
// saved QzStructureVersion can compare it later to tell whether the tree changed in between.
std::uint64_t gStructureVersion = 1;
// Starts at 0, so the first paragraph gets 2, the next 4, and so on. Identity numbers are always
// even and grow by construction order.
std::uint32_t gLastIdPtr = 0;  // identity numbers: each new paragraph takes the last + 2
// Where FreeChain sends the cursor references of the paragraphs it frees.
thread_local bool tRelocateSet = false;
// Thread-local, so frees running on different threads keep their own targets. The destructor uses
// tRelocateTo only while tRelocateSet is true; otherwise it falls back to its own
// NextAfterSubtree.
thread_local TParagraph* tRelocateTo = nullptr;

// Insert clears these bits in the characters around an insertion point, before the gap opens.
constexpr std::uint32_t kSpellBits = 0x0E000000;  // bits 25..27

// Next paragraph in pre-order that stays inside root's subtree.
TParagraph* NextInSubtree(const TParagraph* p, const TParagraph* root) {
    // Pre-order walk: the child comes first, then the next sibling, then the parents are climbed.
    // The climb stops at root, so root's own siblings are never visited. Example: root R with
    // children A (child A1) and B gives R, A, A1, B; from B the walk climbs to R and returns
    // nullptr.
    if (p->ChildPar()) return p->ChildPar();
    while (p != root) {
        if (p->NextPar()) return p->NextPar();
        p = p->ParentPar();
    }
    return nullptr;
}

}  // namespace

// Unlike the structure counter, it sits outside the anonymous namespace, so other files can link
// to it directly. QzTextLengthChanged bumps it.
std::uint64_t gTextVersion = 1;

// QzStructureChanged and QzTextLengthChanged only count up. They never reset, so an equal value
// means nothing of that kind changed since it was read.
std::uint64_t QzStructureVersion() { return gStructureVersion; }
void QzStructureChanged() { ++gStructureVersion; }
std::uint64_t QzTextVersion() { return gTextVersion; }
void QzTextLengthChanged() { ++gTextVersion; }

// ---------------------------------------------------------------- lifetime

TParagraph::TParagraph(TQzRTFDataBlock* block) : TParagraph(block ? block->RTFProps() : nullptr, block) {}

// The block constructor delegates here with the block's props, or with nullptr when there is no
// block. A paragraph can therefore exist without props; UsesAttr then reports true.
TParagraph::TParagraph(TQzRTFProps* props, TQzRTFDataBlock* block) : TQzTextStyle(props), FRTFDataBlock(block) {
    // The id is taken at construction and never changes, even when the paragraph moves between
    // blocks.
    gLastIdPtr += 2;
    FIdPtr = gLastIdPtr;
}

// The destructor frees the children, then tells the cursor, then clears the back pointer of each
// object that names this paragraph. The objects themselves go with FObjects when the members are
// destroyed after this body.
TParagraph::~TParagraph() {
    QzStructureChanged();
    // When FreeChain is deleting, its target is used. A direct delete uses the paragraph after
    // this subtree, read while this paragraph's links are still intact.
    TParagraph* relocate = tRelocateSet ? tRelocateTo : NextAfterSubtree();
    if (FChildPar) {
        TParagraph* c = FChildPar;
        // FChildPar is cleared before the children are freed, so nothing reached through this
        // paragraph can lead to freed paragraphs.
        FChildPar = nullptr;
        FreeChain(c, relocate);
    }
    // The cursor is told after the children are gone, with the same relocate target the children
    // got.
    if (TQzRTFDataCursor* cur = Cursor()) cur->ParagraphFreed(this, relocate);
    if (FObjects) {
        for (auto& o : FObjects->refs)
            if (o && o->FParentParObj == this) o->FParentParObj = nullptr;
    }
}

// Frees first, all of its following siblings and all of their descendants, without recursion.
// Example: A(children A1, A2) -> B is flattened into A, A1, A2, B and deleted in that order. Each
// deleted paragraph therefore has no children left, and its destructor never calls FreeChain
// again.
void TParagraph::FreeChain(TParagraph* first, TParagraph* relocateTo) {
    // The destructor of Scope runs on every exit, a throw included, so the thread-local target of
    // an outer free is put back.
    struct Scope {  // nested frees (from a destructor) restore the outer target
        bool set; TParagraph* to;
        ~Scope() { tRelocateSet = set; tRelocateTo = to; }
    } scope{tRelocateSet, tRelocateTo};
    // Only FNextPar links are followed. Paragraphs before first in its sibling list are untouched.
    TParagraph* cur = first;
    while (cur) {
        // The last child is linked to cur's old next, and cur's next becomes its first child. The
        // whole subtree thus sits in the one list being walked.
        if (cur->FChildPar) {  // splice the children in behind cur: no recursion
            TParagraph* last = cur->FChildPar;
            while (last->FNextPar) last = last->FNextPar;
            last->FNextPar = cur->FNextPar;
            cur->FNextPar = cur->FChildPar;
            cur->FChildPar = nullptr;
        }
        TParagraph* next = cur->FNextPar;
        // Each paragraph reaches its destructor isolated. Its destructor reads no neighbours,
        // because tRelocateSet is true.
        cur->FNextPar = cur->FPrevPar = cur->FParentPar = nullptr;
        // Set again before every delete, so each destructor sees relocateTo whatever the previous
        // deletion did to the thread-local values.
        tRelocateSet = true;
        tRelocateTo = relocateTo;
        delete cur;
        cur = next;
    }
}

// Frees par with its subtree and returns at once on null. Clearing FNextPar keeps par's former
// siblings alive, so the caller must have unlinked par already, as DeleteParagraph and
// DeleteParagraphEnd do.
void TParagraph::FreeTree(TParagraph* par, TParagraph* relocateTo) {
    if (!par) return;
    par->FNextPar = nullptr;  // par is unlinked: only its own subtree goes
    FreeChain(par, relocateTo);
}

// nullptr without a block, or when the block's Collection returns nullptr.
TQzRTFDataCollection* TParagraph::Document() const { return FRTFDataBlock ? FRTFDataBlock->Collection() : nullptr; }

// There is one cursor per collection, returned by reference. Without a document there is no
// cursor, and every marker update below is skipped.
TQzRTFDataCursor* TParagraph::Cursor() const {
    TQzRTFDataCollection* d = Document();
    return d ? &d->Cursor() : nullptr;
}

// True without props. Only props with NoAttrUse set turn off the per-character attribute words.
bool TParagraph::UsesAttr() const { return !(FRTFProps && FRTFProps->NoAttrUse); }

// ---------------------------------------------------------------- storage

void TParagraph::Resize(int newCap) {
    // Builds a new block for newCap slots and keeps the first min(old capacity, newCap) characters
    // and words. Packed runs are always expanded back to one word per character, so FRunCount is 0
    // afterwards. Example: runs {0,A},{3,B} with keep 5 give the words A A A B B.
    const size_t n = static_cast<size_t>(newCap);
    const int keep = std::min(FCapacity, newCap);
    const bool attrs = UsesAttr();
    // One block: the attribute words first, then the characters.
    auto block = std::make_unique<std::byte[]>(n * ((attrs ? 4 : 0) + sizeof(char16_t)));
    auto* newAttrs = attrs ? reinterpret_cast<std::uint32_t*>(block.get()) : nullptr;
    // Layout: newCap 32-bit words, then newCap characters; the characters come first when there
    // are no words. Example: newCap 10 with words gives 60 bytes, with the characters starting at
    // byte 40.
    auto* newItems = reinterpret_cast<char16_t*>(block.get() + (attrs ? n * 4 : 0));
    if (keep > 0 && FText) std::memcpy(newItems, Items(), static_cast<size_t>(keep) * sizeof(char16_t));
    if (newAttrs) {
        int copied = 0;
        // Packed source: each run fills from its start up to the next run's start or up to keep,
        // whichever comes first.
        if (keep > 0 && FHasAttr && FRunCount) {
            const TAttrRun* runs = Runs();
            // Runs starting at or beyond keep are cut off with the characters they covered.
            for (int r = 0; r < FRunCount && runs[r].start < keep; ++r) {
                const int end = r + 1 < FRunCount ? std::min(runs[r + 1].start, keep) : keep;
                std::fill(newAttrs + runs[r].start, newAttrs + end, runs[r].word);
            }
            copied = keep;
        } else if (keep > 0 && FHasAttr) {
            // Unpacked source: the words sit at the start of the old block.
            std::memcpy(newAttrs, FText.get(), static_cast<size_t>(keep) * 4);
            copied = keep;
        }
        // New entries after the text take the word of the last character.
        const std::uint32_t fill = FCharCount > 0 && FHasAttr ? CharAttrWord(FCharCount - 1) : 0;
        // fill is read from the old block before it is replaced. Every slot from max(copied,
        // FCharCount) on gets it, so the slack after the text repeats the last character's word;
        // MapCharAttrs keeps that room mapped as well. An empty paragraph fills with 0.
        for (int i = std::max(copied, FCharCount); i < newCap; ++i) newAttrs[i] = fill;
    }
    FText = std::move(block);
    FHasAttr = attrs;
    // The new block is always unpacked, whatever the old one was.
    FRunCount = 0;
    // The object index follows the capacity, one entry per slot. New entries are 0, meaning no
    // object.
    if (FObjects) FObjects->index.resize(n, 0);
    FCapacity = newCap;
}

// max counts characters; capacity keeps one extra slot. A negative max is taken as 0, and the
// capacity only ever grows here.
void TParagraph::SetCapacity(int max) {
    if (max < 0) max = 0;
    if (FCapacity < max + 1) Resize(max + 1);
}

// The trim must come first: PackAttrs packs only when the capacity is exactly FCharCount + 1.
void TParagraph::Optimize() {
    if (FCapacity > FCharCount + 1) Resize(FCharCount + 1);
    PackAttrs();
}

// Hands out one writable word per character. A packed paragraph is unpacked first, at the same
// capacity. Returns nullptr when the paragraph keeps no words, so every writer checks it first.
std::uint32_t* TParagraph::Attrs() {
    if (!FHasAttr) return nullptr;
    if (FRunCount) Resize(FCapacity);  // changes need one word per character
    return reinterpret_cast<std::uint32_t*>(FText.get());
}

void TParagraph::PackAttrs() {
    // Packing is skipped without words, when already packed, under eight characters, or while
    // there is slack room.
    constexpr int kMinPackedChars = 8;
    if (!FHasAttr || FRunCount || FCharCount < kMinPackedChars || FCapacity != FCharCount + 1) return;
    const auto* words = reinterpret_cast<const std::uint32_t*>(FText.get());
    int runs = 1;
    // Each change of word between neighbours starts one more run.
    for (int i = 1; i < FCharCount; ++i) runs += words[i] != words[i - 1];
    // A run takes two words: pack only when that at least halves the room of the words.
    if (runs * 4 > FCharCount) return;
    // Packing needs runs * 4 <= FCharCount. Example: 40 characters pack with up to 10 runs; with
    // 11 runs, 44 > 40 and the words stay. The characters are copied to the front of the new
    // block, and the runs follow at RunsOffset(FCapacity).
    const size_t runsAt = RunsOffset(FCapacity);
    auto block = std::make_unique<std::byte[]>(runsAt + static_cast<size_t>(runs) * sizeof(TAttrRun));
    std::memcpy(block.get(), Items(), static_cast<size_t>(FCapacity) * sizeof(char16_t));
    auto* out = reinterpret_cast<TAttrRun*>(block.get() + runsAt);
    int r = 0;
    // The first run always starts at 0, which RunIndexAt relies on.
    out[r++] = {0, words[0]};
    for (int i = 1; i < FCharCount; ++i)
        if (words[i] != words[i - 1]) out[r++] = {i, words[i]};
    FText = std::move(block);
    FRunCount = runs;
}

// Needs a packed paragraph. The binary search finds the last run starting at or before i, after a
// quick answer for run 0. Example: run starts 0, 5, 9 with i = 7 give lo=1, hi=2; mid=2 starts at
// 9 > 7, so hi=1 and the result is 1.
int TParagraph::RunIndexAt(int i) const {
    const TAttrRun* runs = Runs();
    if (FRunCount == 1 || i < runs[1].start) return 0;
    // The last run starting at or before i.
    int lo = 1, hi = FRunCount - 1;
    while (lo < hi) {
        // Rounding mid up lets lo = mid always move. A lower mid would repeat forever once hi ==
        // lo + 1.
        const int mid = (lo + hi + 1) / 2;
        if (runs[mid].start <= i) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Returns the first position after pos, capped at limit, where the word changes. Without words, or
// when pos >= limit, it returns limit. Packed text answers from the next run's start; unpacked
// text scans forward. Example: words A A B from pos 0 give 2.
int TParagraph::AttrRunEnd(int pos, int limit) const {
    if (!FHasAttr || pos >= limit) return limit;
    if (FRunCount) {
        const int r = RunIndexAt(pos);
        return r + 1 < FRunCount ? std::min(Runs()[r + 1].start, limit) : limit;
    }
    const auto* words = reinterpret_cast<const std::uint32_t*>(FText.get());
    const std::uint32_t word = words[pos];
    int i = pos + 1;
#if defined(__SSE2__)
    // Four words are compared at a time. A mask of 0xFFFF means all 16 bytes matched; any mismatch
    // leaves the vector loop, and the scalar loop below finds the exact position.
    const __m128i w = _mm_set1_epi32(static_cast<int>(word));
    while (i + 4 <= limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, w)) != 0xFFFF) break;
        i += 4;
    }
#endif
    while (i < limit && words[i] == word) ++i;
    return i;
}

// ---------------------------------------------------------------- objects

void TParagraph::EnsureObjects() {
    // The object table and its index are created only on demand. The index gets one zeroed entry
    // per capacity slot.
    if (!FObjects) {
        FObjects = std::make_unique<TObjects>();
        FObjects->index.assign(static_cast<size_t>(FCapacity), 0);
    }
}

// Returns a 1-based slot, or 0 for no object and for positions outside the text.
int TParagraph::GetObjectIndex(int pos) const {
    if (!FObjects || pos < 0 || pos >= FCharCount) return 0;
    return FObjects->index[static_cast<size_t>(pos)];
}

TQzTextObj* TParagraph::GetObjectRef(int pos) const { return ObjectRef(GetObjectIndex(pos)); }

// index1 is 1-based. Returns nullptr for 0, for values out of range and for emptied slots.
TQzTextObj* TParagraph::ObjectRef(int index1) const {
    if (!FObjects || index1 < 1 || index1 > static_cast<int>(FObjects->refs.size())) return nullptr;
    return FObjects->refs[static_cast<size_t>(index1 - 1)].get();
}

// Only text positions are scanned. Slots whose objects no text position names do not count;
// OptimizeObjectRefs removes them.
bool TParagraph::HasObjects() const {
    if (!FObjects) return false;
    for (int i = 0; i < FCharCount; ++i)
        if (FObjects->index[static_cast<size_t>(i)]) return true;
    return false;
}

// Linear search. Returns the 1-based slot, or 0 when obj is not in the table or is null.
int TParagraph::IndexOfObjectRef(const TQzTextObj* obj) const {
    if (!FObjects || !obj) return 0;
    const auto& refs = FObjects->refs;
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i].get() == obj) return static_cast<int>(i + 1);
    return 0;
}

namespace {
// Slot numbers are stored in 16-bit index entries, which caps the table at 65535.
constexpr size_t kMaxObjectRefs = 0xFFFF;  // the object index is 16 bits wide; 0 means none
constexpr const char* kTooManyObjects = "More than 65535 text objects in one paragraph";
}  // namespace

// Fills the first empty slot, or else appends one, and returns the 1-based slot. Once the table is
// full, objects no character names are dropped and the search runs again. It throws if there is
// still no room, and obj is not taken on that path.
int TParagraph::AdoptObjectRef(TQzTextObj* obj) {
    EnsureObjects();
    auto& refs = FObjects->refs;
    auto freeSlot = [&] { return std::find(refs.begin(), refs.end(), nullptr); };
    auto slot = freeSlot();
    // The table counts as full only when no slot is empty and the size has reached the cap.
    if (slot == refs.end() && refs.size() >= kMaxObjectRefs) {
        OptimizeObjectRefs();
        slot = freeSlot();
        if (slot == refs.end() && refs.size() >= kMaxObjectRefs) throw Error(kTooManyObjects);
    }
    // The back pointer lets Insert tell an object that is already owned, and lets the destructor
    // clear it.
    obj->FParentParObj = this;
    if (slot != refs.end()) {
        slot->reset(obj);
        return static_cast<int>(slot - refs.begin()) + 1;
    }
    refs.emplace_back(obj);
    return static_cast<int>(refs.size());
}

// release only runs after AdoptObjectRef succeeds, so on a throw obj still deletes the object.
int TParagraph::AddObjectRef(std::unique_ptr<TQzTextObj> obj) {
    const int ref = AdoptObjectRef(obj.get());
    obj.release();  // the table owns it now
    return ref;
}

// Throws before anything changes when `more` new objects would not fit among the live ones.
// Example: 65530 live plus 6 more gives 65536 > 65535. Insert from a paragraph and JoinFrom call
// it first, so a failure leaves the text as it was.
void TParagraph::CheckObjectRoom(int more) {
    if (more <= 0) return;
    size_t live = 0;
    if (FObjects)
        for (const auto& o : FObjects->refs) live += o ? 1 : 0;
    if (live + static_cast<size_t>(more) > kMaxObjectRefs) throw Error(kTooManyObjects);
}

// Marks every slot some text position names. Every other filled slot is announced to the engines
// and deleted. Trailing empty slots are popped, so new objects get low numbers again.
void TParagraph::OptimizeObjectRefs() {
    if (!FObjects) return;
    auto& refs = FObjects->refs;
    // One extra entry, because index value 0 means no object and is marked harmlessly.
    std::vector<bool> used(refs.size() + 1, false);
    for (int i = 0; i < FCharCount; ++i) used[FObjects->index[static_cast<size_t>(i)]] = true;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (refs[i] && !used[i + 1]) {
            if (TQzRTFDataCollection* d = Document()) d->BroadcastToEngines(qzmsgTextObjectGone, refs[i].get());
            refs[i].reset();
        }
    }
    while (!refs.empty() && !refs.back()) refs.pop_back();
}

// ---------------------------------------------------------------- text

void TParagraph::Changed() {
    // The full-change path: init and reformat flags, text version, then listeners. DeleteChars
    // sets only the reformat flag.
    prop |= PaprBit(paprMustInit) | PaprBit(paprMustReformat);
    QzTextLengthChanged();
    TextChanged();
}

// Custom paragraph objects are told first. Then only the nearest text-box ancestor is reported,
// and only when the document has a handler set.
void TParagraph::TextChanged() {
    if (FExtras)
        for (TCustomParagraphObj* o = FExtras->FCustomParagraphObjects; o; o = o->FNext) o->ParagraphChanged();
    TQzRTFDataCollection* d = Document();
    if (!d || !d->AfterChangeTextBoxPar) return;
    for (TParagraph* p = FParentPar; p; p = p->FParentPar)
        if (p->FParagraphType == qzIsTextBoxPar) {
            d->AfterChangeTextBoxPar(this, p);
            return;
        }
}

// Opens a gap of n slots at index, shifting characters, words and object entries to the right. The
// gap's characters and words are left for the caller to write; its object entries become 0. Needs
// 0 <= index <= FCharCount.
void TParagraph::RawInsert(int index, int n, bool shiftMarkers) {
    // A new paragraph gets its exact size; one that grows grows geometrically, so many small
    // inserts stay linear (readers trim the slack with Optimize).
    if (FCapacity < FCharCount + n + 1) SetCapacity(FCharCount + n + FCharCount / 2);
    // Growth example: 10 characters, capacity 11 and 1 insert give SetCapacity(10 + 1 + 5), so the
    // capacity becomes 17.
    const size_t tail = static_cast<size_t>(FCharCount - index);
    const size_t at = static_cast<size_t>(index), to = static_cast<size_t>(index + n);
    std::memmove(Items() + to, Items() + at, tail * sizeof(char16_t));
    // Attrs() is called before the move, so packed words are unpacked first and then moved like
    // the characters.
    if (Attrs()) std::memmove(Attrs() + to, Attrs() + at, tail * 4);
    if (FObjects) {
        auto& ix = FObjects->index;
        // move_backward, because the target range overlaps the source on its right.
        std::move_backward(ix.begin() + static_cast<long>(at), ix.begin() + static_cast<long>(at + tail),
                           ix.begin() + static_cast<long>(to + tail));
        std::fill(ix.begin() + static_cast<long>(at), ix.begin() + static_cast<long>(to), 0);
    }
    // SplitMoveTail and JoinFrom pass false, because they move the markers themselves through
    // MarkersMove.
    if (shiftMarkers && HasProp(paprHasDroppedMarker))
        if (TQzRTFDataCursor* cur = Cursor()) cur->MarkersShift(this, index, n);
    FCharCount += n;
}

// The index is clamped into the text, and empty text changes nothing. Returns the position after
// the new text.
int TParagraph::Insert(int index, std::u16string_view text, std::uint32_t charAttrIndex) {
    index = std::clamp(index, 0, FCharCount);
    if (text.empty()) return index;
    // Keeps the new length under INT_MAX/2, so RawInsert's growth of length plus half the old
    // length stays inside int.
    if (text.size() > static_cast<size_t>(INT_MAX / 2 - FCharCount)) throw Error("Paragraph too long");
    const int n = static_cast<int>(text.size());
    if (Attrs()) {
        // Clears the bits on the character before the insertion point and on the two characters
        // from it, before they shift.
        for (int i = index - 1; i <= index + 1; ++i)
            if (i >= 0 && i < FCharCount) Attrs()[static_cast<size_t>(i)] &= ~kSpellBits;
    }
    RawInsert(index, n);
    std::memcpy(Items() + index, text.data(), static_cast<size_t>(n) * sizeof(char16_t));
    // The whole word is written as passed, flag bits included, to every new character.
    if (Attrs()) std::fill_n(Attrs() + index, n, charAttrIndex);
    Changed();
    return index + n;
}

int TParagraph::Insert(int index, std::u16string_view text, const TQzCharAttr& a) {
    // The attribute is turned into its cache index, or 0 when the paragraph has no props.
    const std::uint32_t idx = FRTFProps ? static_cast<std::uint32_t>(FRTFProps->Attributes().GetIndex(a)) : 0;
    return Insert(index, text, idx);
}

int TParagraph::Insert(int index, std::unique_ptr<TQzTextObj> obj, std::uint32_t charAttr, char16_t objChar) {
    index = std::clamp(index, 0, FCharCount);
    // Only codes 1..7 are taken as the object character; anything else becomes 1.
    const char16_t c = objChar < 8 && objChar > 0 ? objChar : 1;
    // A null object still inserts the object character, just without a table entry.
    if (!obj) {
        Insert(index, std::u16string_view(&c, 1), charAttr);
        return index + 1;
    }
    // Attach first: a failure leaves neither a character without object nor a leak.
    if (obj->FParentParObj && obj->FParentParObj->IndexOfObjectRef(obj.get())) {
        obj.release();  // its paragraph owns it; the caller's pointer was not the owner
        throw Error("Object is already owned");
    }
    // Attach's result is used as the 1-based slot, and 0 is taken as refusal. The object is
    // released only once it is attached.
    const int ref = obj->Attach(this);
    if (ref == 0) throw Error("Object is already owned");
    obj.release();  // the table owns it now
    // If the character cannot be inserted, the slot is emptied again, which deletes the object.
    try {
        Insert(index, std::u16string_view(&c, 1), charAttr);
    } catch (...) {
        FObjects->refs[static_cast<size_t>(ref - 1)].reset();
        throw;
    }
    // The entry is set after the insert, because RawInsert zeroes the gap's object entries.
    FObjects->index[static_cast<size_t>(index)] = static_cast<std::uint16_t>(ref);
    return index + 1;
}

// Copies up to maxCount characters from the start of source; a negative maxCount means all of
// them. Words are read through CharAttrWord, so a packed source works. The room for the objects is
// checked before anything changes.
int TParagraph::Insert(int index, const TParagraph& source, int maxCount) {
    index = std::clamp(index, 0, FCharCount);
    const int n = maxCount < 0 ? source.FCharCount : std::min(maxCount, source.FCharCount);
    if (n <= 0) return index;
    int objects = 0;
    for (int i = 0; i < n; ++i) objects += source.GetObjectRef(i) ? 1 : 0;
    CheckObjectRoom(objects);
    RawInsert(index, n);
    std::memcpy(Items() + index, source.Items(), static_cast<size_t>(n) * sizeof(char16_t));
    if (Attrs()) {
        for (int i = 0; i < n; ++i) Attrs()[static_cast<size_t>(index + i)] = source.CharAttrWord(i);
    }
    // The objects are copied, not moved. The source keeps its own objects.
    for (int i = 0; i < n; ++i) {
        if (const TQzTextObj* o = source.GetObjectRef(i)) {
            // Copy, attach, then assign: the own style of the copy needs its paragraph.
            const int ref = AddObjectRef(o->CreateCopy());
            FObjects->refs[static_cast<size_t>(ref - 1)]->Assign(*o);
            FObjects->index[static_cast<size_t>(index + i)] = static_cast<std::uint16_t>(ref);
        }
    }
    Changed();
    return index + n;
}

// Example: 20 characters at capacity 21 resize to 30 slots. Insert then finds room and does not
// grow again.
void TParagraph::AppendChar(char16_t c, std::uint32_t aindex) {
    // Geometric growth: appending a long text one character at a time stays linear.
    if (FCapacity < FCharCount + 2) Resize(FCharCount + std::max(6, FCharCount / 2));
    Insert(FCharCount, std::u16string_view(&c, 1), aindex);
}

// Returns false when index is at or past the end, or when count < 1. A negative index is raised to
// 0 without shortening count, and count is cut at the end. Example: 10 characters with (-3, 5)
// delete positions 0..4.
bool TParagraph::DeleteChars(int index, int count) {
    if (index >= FCharCount || count < 1) return false;
    index = std::max(index, 0);
    count = std::min(count, FCharCount - index);
    const size_t at = static_cast<size_t>(index), from = static_cast<size_t>(index + count);
    const size_t tail = static_cast<size_t>(FCharCount) - from;
    if (tail > 0) {
        std::memmove(Items() + at, Items() + from, tail * sizeof(char16_t));
        if (Attrs()) std::memmove(Attrs() + at, Attrs() + from, tail * 4);
        if (FObjects) {
            auto& ix = FObjects->index;
            std::move(ix.begin() + static_cast<long>(from), ix.begin() + static_cast<long>(from + tail),
                      ix.begin() + static_cast<long>(at));
        }
    }
    FCharCount -= count;
    // Entries from the new end on are zeroed. OptimizeObjectRefs then frees the objects that
    // belonged only to the deleted characters.
    if (FObjects)
        std::fill(FObjects->index.begin() + FCharCount, FObjects->index.end(), 0);
    // Only a reformat is flagged here, unlike Changed.
    prop |= PaprBit(paprMustReformat);
    if (HasProp(paprHasDroppedMarker))
        if (TQzRTFDataCursor* cur = Cursor()) cur->MarkersDelete(this, index, count);
    OptimizeObjectRefs();
    QzTextLengthChanged();
    TextChanged();
    return true;
}

// Squeezes out the characters whose word has QzCF_Deleted, in this paragraph or in its whole
// subtree, and returns whether anything went. keptBefore[r] counts the characters kept before r.
// Example: a(del) b c(del) d gives 0,0,1,1 with 2 at the end, so a marker at 2 moves to 1 (d) and
// a marker at 4 moves to 2.
bool TParagraph::DeleteMarkedChar(bool childrenToo) {
    bool any = false;
    for (TParagraph* p = this; p; p = childrenToo ? NextInSubtree(p, this) : nullptr) {
        // The mark flag is cleared even on paragraphs without words, which have nothing to remove.
        p->ExcludeProp(paprHasMarkedChar);
        if (!p->Attrs()) continue;
        // One extra entry, so a marker at the end of the text maps too.
        std::vector<int> keptBefore(static_cast<size_t>(p->FCharCount) + 1, 0);
        int w = 0;
        for (int r = 0; r < p->FCharCount; ++r) {
            keptBefore[static_cast<size_t>(r)] = w;
            if (p->Attrs()[static_cast<size_t>(r)] & QzCF_Deleted) continue;
            const size_t ws = static_cast<size_t>(w), rs = static_cast<size_t>(r);
            p->Items()[ws] = p->Items()[rs];
            p->Attrs()[ws] = p->Attrs()[rs];
            if (p->FObjects) p->FObjects->index[ws] = p->FObjects->index[rs];
            ++w;
        }
        keptBefore[static_cast<size_t>(p->FCharCount)] = w;
        // Nothing was removed, so markers, count and objects stay as they are.
        if (w == p->FCharCount) continue;
        any = true;
        if (p->HasProp(paprHasDroppedMarker))
            if (TQzRTFDataCursor* cur = p->Cursor()) {
                // Each marker keeps pointing at the same kept character.
                for (int id = 1; id <= cur->MarkerCount(); ++id) {
                    // Markers are changed in place through the cursor's reference.
                    auto& m = const_cast<TQzDroppedTextMarkers&>(cur->Marker(id));
                    if (m.ThePar == p) m.posinpar = keptBefore[static_cast<size_t>(std::clamp(m.posinpar, 0, p->FCharCount))];
                }
            }
        // The count shrinks only after the markers are remapped, since their clamp used the old
        // count.
        p->FCharCount = w;
        if (p->FObjects) std::fill(p->FObjects->index.begin() + w, p->FObjects->index.end(), 0);
        p->OptimizeObjectRefs();
        p->Changed();
    }
    return any;
}

// Empties the text, deletes every object after announcing it, and drops the layout. With
// childrenToo it also frees the children and the template list and clears the template links.
void TParagraph::ClearText(bool childrenToo) {
    if (FCharCount > 0 && HasProp(paprHasDroppedMarker))
        if (TQzRTFDataCursor* cur = Cursor()) cur->MarkersDelete(this, 0, FCharCount);
    // All capacity slots are zeroed, not only the text.
    if (FText) std::fill_n(Items(), FCapacity, u'\0');
    FCharCount = 0;
    if (FObjects) {
        for (auto& o : FObjects->refs)
            if (o) {
                if (TQzRTFDataCollection* d = Document()) d->BroadcastToEngines(qzmsgTextObjectGone, o.get());
                o.reset();
            }
        FObjects.reset();
    }
    FLayout.reset();
    prop |= PaprBit(paprMustReformat);
    if (childrenToo) {
        FTemplatePar = nullptr;
        SetSourceTemplate(nullptr);
        TParagraph* list = FExtras ? std::exchange(FExtras->FTemplateList, nullptr) : nullptr;
        // A cell whose first child sets QzAT_SpaceBetween takes that value over, but only when the
        // cell already had the code.
        if (IsTableCell() && FChildPar) {
            int v = 0;
            if (AGet(QzAT_SpaceBetween, v) && FChildPar->AGet(QzAT_SpaceBetween, v)) ASet(QzAT_SpaceBetween, v);
        }
        if (FChildPar) {
            TParagraph* c = FChildPar;
            FChildPar = nullptr;
            // The children are freed with this paragraph as the target, so cursor references land
            // on the cleared paragraph.
            FreeChain(c, this);
        }
        FreeTree(list);  // after the rows made from it
    }
    QzTextLengthChanged();
    TextChanged();
}

void TParagraph::SetText(std::u16string_view text) {
    // The first character's word is kept only if its code is 9 or above; otherwise the loaded
    // attribute is used.
    const std::uint32_t a = FCharCount > 0 && CharAt(0) >= 9 ? CharAttrWord(0) : FLoadedCharAttr;
    SetText(text, a);
}

void TParagraph::SetText(std::u16string_view text, std::uint32_t aindex) {
    // Only the text is cleared, not the children. Carriage returns are dropped, and Optimize trims
    // to the exact size.
    ClearText(false);
    std::u16string clean;
    clean.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r') clean.push_back(c);
    Insert(0, clean, aindex);
    Optimize();
}

void TParagraph::SetAllText(std::u16string_view text, std::int64_t aindex) {
    // A negative aindex means the loaded attribute. ClearText(true) runs after it is read and also
    // removes the children.
    const std::uint32_t a = aindex < 0 ? FLoadedCharAttr : static_cast<std::uint32_t>(aindex);
    ClearText(true);
    std::vector<std::u16string> lines(1);
    // Only CR LF breaks a line. A lone CR is dropped and a lone LF is kept as text. Example:
    // "ab\r\ncd\r\n" gives "ab", "cd" and "", so this paragraph holds "ab" and gets two children.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            lines.emplace_back();
            ++i;
        } else if (text[i] != u'\r') {
            lines.back().push_back(text[i]);
        }
    }
    Insert(0, lines[0], a);
    TParagraph* last = nullptr;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The new lines share this paragraph's props and block and become its children in order.
        auto* p = new TParagraph(FRTFProps, FRTFDataBlock);
        p->Insert(0, lines[i], a);
        if (!last) SetChildPar(p); else last->SetNextPar(p);
        last = p;
    }
}

// Only the index bits are looked up. The word counts as protected when its style-on value carries
// the protected bit; without props it never does.
bool TParagraph::IsProtectedWord(std::uint32_t w) const {
    if (!FRTFProps) return false;
    TQzCharAttr ca;
    if (!FRTFProps->Attributes().GetCharAttr(w & QzCF_IndexMask, ca)) return false;
    return ca.Has(QzAT_CharStyleON) && (ca.Get(QzAT_CharStyleON) & QzSTY(afsProtected));
}

// Replaces as many characters as the text has, and the rest of the text is inserted. Example: 5
// characters, index 3 and 4 new characters delete 2 and insert 4, giving 7.
void TParagraph::Overwrite(int index, std::u16string_view text, std::uint32_t charAttrIndex) {
    index = std::clamp(index, 0, FCharCount);
    const int inside = std::min(static_cast<int>(text.size()), FCharCount - index);
    if (inside > 0) {
        DeleteChars(index, inside);
    }
    Insert(index, text, charAttrIndex);
}

void TParagraph::Replace(int posinpar, int len, std::u16string_view newText) {
    // The new text takes the full word of the character at posinpar, or of the last one at the
    // end, read before the delete.
    posinpar = std::clamp(posinpar, 0, FCharCount);
    const std::uint32_t a = FCharCount > 0 ? CharAttrWord(std::min(posinpar, FCharCount - 1)) : FLoadedCharAttr;
    if (len > 0) DeleteChars(posinpar, len);
    Insert(posinpar, newText, a);
}

bool TParagraph::Exchange(int p1, int p2) {
    // Returns false for a position outside the text. Characters, words and object entries swap
    // together.
    if (p1 < 0 || p2 < 0 || p1 >= FCharCount || p2 >= FCharCount) return false;
    std::swap(Items()[p1], Items()[p2]);
    if (Attrs()) std::swap(Attrs()[p1], Attrs()[p2]);
    if (FObjects) std::swap(FObjects->index[static_cast<size_t>(p1)], FObjects->index[static_cast<size_t>(p2)]);
    Changed();
    return true;
}

// ---------------------------------------------------------------- split and join

TParagraph* TParagraph::SplitAt(int posinpar) {
    // Cuts at posinpar and returns the new paragraph N holding the tail. In a cell, N becomes the
    // cell's first child, placed in front of any existing children; elsewhere it follows this
    // paragraph. Attributes and style are settled first, then the text moves, then the markers.
    posinpar = std::clamp(posinpar, 0, FCharCount);
    const bool atEnd = posinpar >= FCharCount;
    TQzRTFDataCollection* doc = Document();
    const bool alwaysBorder = doc && doc->HasOption(qzAlwaysContinueBorderAfterCR);
    const bool alwaysShading = doc && doc->HasOption(qzAlwaysContinueShadingAfterCR);
    auto* n = new TParagraph(FRTFProps, FRTFDataBlock);
    IncludeProp(paprMustInit);
    n->IncludeProp(paprMustInit);
    if (HasProp(paprRightToLeft)) n->IncludeProp(paprRightToLeft);
    if (FParagraphType == qzIsHTML_LI || FParagraphType == qzIsXMLComment) n->FParagraphType = FParagraphType;

    // Read before N is linked, while this paragraph's own links still tell its place.
    const bool isFirstOfBlock = !FPrevPar && !FParentPar;
    if (IsTableCell()) {
        // N copies attribute codes 1..94, whatever the borders are.
        n->ACopy(*this, 1, 94);
        SetChildPar(n);
    } else {
        bool continueBorders = true;
        // When the split is at the end, borders carry on only if the next paragraph has the same
        // border flags, unless the document always continues them.
        if (atEnd && !alwaysBorder)
            continueBorders = FNextPar && FNextPar->AGetDef(QzAT_BorderFlags, 0) == AGetDef(QzAT_BorderFlags, 0);
        if (QzIsReportBand(FParagraphType)) {
            // Report bands give N only codes 1..16.
            n->ACopy(*this, 1, 16);
        } else if (continueBorders) {
            n->ACopy(*this, 1, 94);
            const int bf = AGetDef(QzAT_BorderFlags, 0);
            // This paragraph is no longer last in its box, since N now continues it.
            if (bf & QzBRD_LastInBox) ASet(QzAT_BorderFlags, bf & ~QzBRD_LastInBox);
        } else {
            n->ACopy(*this, 1, 59);
        }
        LinkChainAfter(n);
        // A new last paragraph of a chain, split off at the end, drops the border range 60..90 and
        // the shading range 50..55, each unless its option says always continue.
        if (!QzIsReportBand(FParagraphType) && !continueBorders && atEnd && !n->FNextPar) {
            if (!alwaysBorder) n->ADelAllFromTo(60, 90);
            if (!alwaysShading) n->ADelAllFromTo(50, 55);
        }
    }
    // Codes the paragraph stores that continue into N.
    n->TabstopAssign(*this);
    // These codes are copied only when this paragraph stores them itself.
    for (int code : {168, 169, QzAT_ParID, QzAT_ParFlags, QzAT_ParKeep, QzAT_ParKeepN}) {
        int v = 0;
        if (AGet(code, v)) n->ASet(code, v);
    }
    // Splitting at the start leaves this paragraph as the empty one in front. Its keep and protect
    // range is removed, and if it is first in the block it also loses borders and shading.
    if (posinpar == 0) {
        if (isFirstOfBlock) {
            if (!alwaysBorder) ADelAllFromTo(60, 90);
            if (!alwaysShading) ADelAllFromTo(50, 55);
        }
        ADelAllFromTo(QzAT_ParProtected, QzAT_ParKeepN);
    }
    // Named style of N.
    const bool noDefault = doc && doc->HasOption(qzNoDefaultParStyles);
    const int defStyle = FRTFProps && !noDefault ? FRTFProps->ParStyles().DefaultStyle() : 0;
    // A split inside the text keeps the style. A split at the end uses the style's next-style
    // name, falling back to the default style, which is 0 when default styles are off.
    if (!atEnd && FStyle) {
        n->FStyle = FStyle;
    } else if (FStyle && FRTFProps) {
        TQzTextStyle* st = FRTFProps->ParStyles().Find(FStyle);
        const std::u16string nextName = st ? st->AGetStringPropW(QzAT_NextStyleName) : std::u16string();
        TQzTextStyle* ns = nextName.empty() ? nullptr : FRTFProps->ParStyles().FindByName(nextName);
        if (ns) {
            n->FStyle = ns->ElementId();
            if (doc && doc->HasOption(qzCopyNumberSettingsFromStyleOnEnter)) n->AMerge(*ns, true, 31, 49);
        } else {
            n->FStyle = defStyle;
        }
    } else {
        n->FStyle = defStyle;
    }
    // N's loaded attribute takes only the index bits: from the last character at the end,
    // otherwise from the character at posinpar.
    if (FCharCount == 0) n->FLoadedCharAttr = FLoadedCharAttr;
    else n->FLoadedCharAttr = CharAttrWord(atEnd ? FCharCount - 1 : posinpar) & QzCF_IndexMask;
    // Read before the tail moves, so the cursor is told even if the tail carried the markers.
    const bool hadMarkers = HasProp(paprHasDroppedMarker);
    SplitMoveTail(*n, posinpar);
    if (hadMarkers)
        if (TQzRTFDataCursor* cur = Cursor()) cur->MarkersMove(this, posinpar, n, 0, false);
    QzStructureChanged();
    return n;
}

// Copies the tail into N without touching markers, moves its objects, then cuts this paragraph to
// posinpar and trims and packs it.
void TParagraph::SplitMoveTail(TParagraph& n, int posinpar) {
    const int tail = FCharCount - posinpar;
    if (tail > 0) {
        n.RawInsert(0, tail, false);
        std::memcpy(n.Items(), Items() + posinpar, static_cast<size_t>(tail) * sizeof(char16_t));
        if (n.Attrs())
            for (int i = 0; i < tail; ++i) n.Attrs()[static_cast<size_t>(i)] = CharAttrWord(posinpar + i);
        if (FObjects) {
            // The objects move with their characters; they are not copied.
            std::vector<int> moved(FObjects->refs.size() + 1, 0);
            for (int i = 0; i < tail; ++i) {
                const int old = FObjects->index[static_cast<size_t>(posinpar + i)];
                if (!old) continue;
                if (!moved[static_cast<size_t>(old)]) {
                    auto& slot = FObjects->refs[static_cast<size_t>(old - 1)];
                    // An emptied slot leaves N's entry at 0.
                    if (!slot) continue;
                    moved[static_cast<size_t>(old)] = n.AddObjectRef(std::move(slot));
                }
                n.FObjects->index[static_cast<size_t>(i)] = static_cast<std::uint16_t>(moved[static_cast<size_t>(old)]);
            }
            // The entries from posinpar on are cleared, so the moved-out slots read as unused and
            // are popped by OptimizeObjectRefs.
            std::fill(FObjects->index.begin() + posinpar, FObjects->index.end(), 0);
        }
        n.Changed();
    }
    FCharCount = posinpar;
    OptimizeObjectRefs();
    Optimize();
    Changed();
}

// Appends src's text with its words and objects; the room check comes first, so a failure changes
// nothing. src ends with no text and no object entries, and its markers are moved here at offset
// old.
void TParagraph::JoinFrom(TParagraph& src) {
    const int old = FCharCount;
    const int n = src.FCharCount;
    if (n > 0) {
        int objects = 0;
        for (int i = 0; i < n; ++i) objects += src.GetObjectRef(i) ? 1 : 0;
        CheckObjectRoom(objects);
        RawInsert(old, n, false);
        std::memcpy(Items() + old, src.Items(), static_cast<size_t>(n) * sizeof(char16_t));
        if (Attrs())
            for (int i = 0; i < n; ++i) Attrs()[static_cast<size_t>(old + i)] = src.CharAttrWord(i);
        if (src.FObjects) {
            std::vector<int> moved(src.FObjects->refs.size() + 1, 0);
            for (int i = 0; i < n; ++i) {
                const int o = src.FObjects->index[static_cast<size_t>(i)];
                if (!o) continue;
                if (!moved[static_cast<size_t>(o)]) {
                    auto& slot = src.FObjects->refs[static_cast<size_t>(o - 1)];
                    if (!slot) continue;
                    moved[static_cast<size_t>(o)] = AddObjectRef(std::move(slot));
                }
                FObjects->index[static_cast<size_t>(old + i)] = static_cast<std::uint16_t>(moved[static_cast<size_t>(o)]);
            }
            std::fill(src.FObjects->index.begin(), src.FObjects->index.end(), 0);
        }
    }
    src.FCharCount = 0;
    if (TQzRTFDataCursor* cur = Cursor()) cur->MarkersMove(&src, 0, this, old, true);
    Changed();
}

bool TParagraph::DeleteParagraphEnd() {
    // A cell, or a standard paragraph with children, joins with its first child. A table or row as
    // that child blocks the join.
    if (IsTableCell() || (FParagraphType == qzIsSTDPar && FChildPar)) {
        TParagraph* child = FChildPar;
        if (!child || child->FParagraphType == qzIsTable || child->FParagraphType == qzIsTableRow) return false;
        JoinFrom(*child);
        TParagraph* grand = child->FChildPar;
        child->FChildPar = nullptr;
        if (grand) {
            // The child's children are linked after the child as its siblings and share its
            // parent. Deleting the child then leaves them in place.
            for (TParagraph* g = grand; g; g = g->FNextPar) g->FParentPar = nullptr;
            child->LinkChainAfter(grand);
        }
        child->DeleteParagraph();
        return true;
    }
    // A join across paragraphs needs a next paragraph that is not a table or row. It also needs
    // the 0x10 bit clear in the inherited paragraph flags, and, under the option, equal styles.
    TParagraph* next = FNextPar;
    if (!next || next->FParagraphType == qzIsTable || next->FParagraphType == qzIsTableRow) return false;
    if (AGetDefInherited(QzAT_ParFlags, 0) & 0x10) return false;
    TQzRTFDataCollection* doc = Document();
    if (doc && doc->HasOption(qzfDontCombineDifferentStylePars) && FStyle != next->FStyle) return false;
    JoinFrom(*next);
    // The next paragraph's children become this paragraph's last children instead of being freed
    // with it.
    if (next->FChildPar) {  // keep the text below the joined paragraph
        TParagraph* kids = next->FChildPar;
        next->FChildPar = nullptr;
        for (TParagraph* g = kids; g; g = g->FNextPar) g->FParentPar = nullptr;
        AppendChildren(kids);
    }
    next->UnlinkParagraph();
    // Freed with this paragraph as the target, so cursor references land on the joined text.
    FreeTree(next, this);
    return true;
}

// ---------------------------------------------------------------- attributes

std::uint32_t TParagraph::GetCharAttrIndexAt(int posinpar, bool checkProtection, bool dontReadBeforeSpace) const {
    // An empty paragraph borrows from the last character of the previous paragraph, else from the
    // first character of the next one, else 0. The result is always index bits only.
    if (FCharCount == 0) {
        if (const TParagraph* p = prev(); p && p->FCharCount > 0) return p->CharAttrWord(p->FCharCount - 1) & QzCF_IndexMask;
        if (const TParagraph* n = GetNext(); n && n->FCharCount > 0) return n->CharAttrWord(0) & QzCF_IndexMask;
        return 0;
    }
    int p = std::clamp(posinpar, 0, FCharCount - 1);
    // On a protected word, the walk goes forward to the first unprotected character. If protection
    // reaches the end, it walks back instead, stopping at 0 even if that character is protected.
    if (checkProtection && IsProtectedWord(CharAttrWord(p))) {
        int q = p;
        while (q < FCharCount && IsProtectedWord(CharAttrWord(q))) ++q;
        if (q == FCharCount) {
            q = p;
            while (q > 0 && IsProtectedWord(CharAttrWord(q))) --q;
        }
        p = q;
    }
    // A space or control character right after a visible one takes that visible one's attribute.
    // Example: in "ab c" at 2, the word of 'b' is used.
    if (p > 0 && !dontReadBeforeSpace && CharAt(p) <= 32 && CharAt(p - 1) > 32) --p;
    return CharAttrWord(p) & QzCF_IndexMask;
}

std::uint32_t TParagraph::GetCharAttr(int posinpar) const {
    // Returns the full word with its flags, clamped into the text, or the loaded attribute when
    // the text is empty.
    if (FCharCount == 0) return FLoadedCharAttr;
    return CharAttrWord(std::clamp(posinpar, 0, FCharCount - 1));
}

void TParagraph::SetCharAttr(int posinpar, std::uint32_t value) {
    // Without text or words, the value is kept as the loaded attribute for later text.
    if (FCharCount == 0 || !Attrs()) {
        FLoadedCharAttr = value;
        return;
    }
    Attrs()[static_cast<size_t>(std::clamp(posinpar, 0, FCharCount - 1))] = value;
    prop |= PaprBit(paprMustInit) | PaprBit(paprMustReformat);
}

void TParagraph::SetCharAttrInText(std::uint32_t value) {
    if (!Attrs()) return;
    for (int i = 0; i < FCharCount; ++i) {
        auto& w = Attrs()[static_cast<size_t>(i)];
        // The flag bits of each character stay; only the index is replaced.
        w = (w & QzCF_FlagMask) | (value & QzCF_IndexMask);
    }
    prop |= PaprBit(paprMustInit) | PaprBit(paprMustReformat);
}

void TParagraph::MapCharAttrs(const std::function<std::uint32_t(std::uint32_t)>& map) {
    // The map runs over the loaded attribute, then over each run or each word. Packed runs that
    // map to the same word merge: with A->C and B->C, {0,A},{4,B} becomes {0,C}.
    FLoadedCharAttr = map(FLoadedCharAttr);
    if (!FHasAttr || FCharCount == 0) return;
    if (FRunCount) {
        // The runs are rewritten in place; their number can only shrink.
        auto* runs = reinterpret_cast<TAttrRun*>(FText.get() + RunsOffset(FCapacity));
        int kept = 0;
        for (int r = 0; r < FRunCount; ++r) {
            const std::uint32_t w = map(runs[r].word);
            if (kept > 0 && runs[kept - 1].word == w) continue;  // runs that became equal merge
            runs[kept++] = {runs[r].start, w};
        }
        FRunCount = kept;
    } else {
        // The room after the text too: it holds the word of the last character.
        auto* words = reinterpret_cast<std::uint32_t*>(FText.get());
        // All capacity slots, so the slack keeps matching the last character.
        for (int i = 0; i < FCapacity; ++i) words[i] = map(words[i]);
    }
    prop |= PaprBit(paprMustInit) | PaprBit(paprMustReformat);
}

void TParagraph::AddFlagAttr(int a, int b, std::uint32_t flag) {
    if (!Attrs()) return;
    // Half-open range [a, b), clamped into the text. Only the flag bits of flag are applied.
    for (int i = std::max(a, 0); i < std::min(b, FCharCount); ++i) Attrs()[static_cast<size_t>(i)] |= flag & QzCF_FlagMask;
    // QzCF_Deleted marks the paragraph, so DeleteMarkedChar knows to compact it.
    if (flag & QzCF_Deleted) IncludeProp(paprHasMarkedChar);
}

void TParagraph::DelFlagAttr(int a, int b, std::uint32_t flag) {
    if (!Attrs()) return;
    for (int i = std::max(a, 0); i < std::min(b, FCharCount); ++i) Attrs()[static_cast<size_t>(i)] &= ~(flag & QzCF_FlagMask);
}

void TParagraph::CharAttrModify(int code, int value, TQzCharAttrModifyMode mode, int startPos, int len) {
    if (code < 1 || code > QzCharAttrCodes || !Attrs() || !FRTFProps) return;
    // len is added in 64 bits, so a huge len cannot overflow before the clamp to the text end.
    const int s = std::clamp(startPos, 0, FCharCount);
    const int e = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(s) + len, s, FCharCount));
    TQzAttrCache& cache = FRTFProps->Attributes();
    // The colour is replaced by the index AddColor returns, then set like qzSetValue.
    if (mode == qzSetColorValue) value = FRTFProps->AddColor(static_cast<TColor>(value));
    std::uint32_t lastIdx = ~0u, lastNew = 0;
    for (int i = s; i < e; ++i) {
        std::uint32_t& w = Attrs()[static_cast<size_t>(i)];
        const std::uint32_t idx = w & QzCF_IndexMask;
        // Only consecutive equal indexes reuse the result; an index met again later is looked up
        // anew.
        if (idx != lastIdx) {  // one lookup per run of equal indexes
            TQzCharAttr ca;
            cache.GetCharAttr(idx, ca);
            const int cur = ca.Has(code) ? ca.Get(code) : 0;
            switch (mode) {
                case qzSetValue:
                case qzSetColorValue: ca.Set(code, static_cast<std::uint16_t>(value)); break;
                case qzDelete: ca.Del(code); break;
                // Sums clamp at 0xFFFF and differences at 0. Example: 65530 plus 10 stores 65535.
                case qzAddValue: ca.Set(code, static_cast<std::uint16_t>(std::min(cur + value, 0xFFFF))); break;
                case qzSubtractValue: ca.Set(code, static_cast<std::uint16_t>(std::max(cur - value, 0))); break;
                case qzOrValue: ca.Set(code, static_cast<std::uint16_t>(cur | value)); break;
                case qzAndNotValue: ca.Set(code, static_cast<std::uint16_t>(cur & ~value)); break;
            }
            lastIdx = idx;
            lastNew = static_cast<std::uint32_t>(cache.GetIndex(ca));
        }
        w = (w & QzCF_FlagMask) | lastNew;
    }
    // Font and size changes also need init, not just a reformat.
    if (code == QzAT_CharFont || code == QzAT_CharFontSize) IncludeProp(paprMustInit);
    prop |= PaprBit(paprMustReformat);
}

// ---------------------------------------------------------------- reading

std::u16string TParagraph::GetText(bool objectSymbol, bool numberText, bool simpleHTML) const {
    // Optional numbering text plus a space comes first. With simpleHTML, hyperlink objects become
    // <a> tags, & < > are escaped and style changes become tags. With objectSymbol, other objects
    // become <img/>; otherwise objects are skipped.
    std::u16string out;
    if (numberText) {
        out = QzGetNumberText(*this, false, QzNumberingOptionsOf(Document()));
        if (!out.empty()) out.push_back(u' ');
    }
    out.reserve(out.size() + static_cast<size_t>(FCharCount));
    struct Tag { WrtStyle bit; const char16_t* open; const char16_t* close; };
    static const Tag kTags[] = {{QzSTY(afsBold), u"<b>", u"</b>"},          {QzSTY(afsItalic), u"<i>", u"</i>"},
                                {QzSTY(afsUnderline), u"<u>", u"</u>"},     {QzSTY(afsStrikeOut), u"<s>", u"</s>"},
                                {QzSTY(afsSuper), u"<sup>", u"</sup>"},     {QzSTY(afsSub), u"<sub>", u"</sub>"}};
    // Bits of the style tags open right now.
    int open = 0;
    auto stylesOf = [&](int i) -> int {
        TQzCharAttr ca;
        if (!FRTFProps || !FRTFProps->Attributes().GetCharAttr(CharAttrWord(i) & QzCF_IndexMask, ca)) return 0;
        return ca.Has(QzAT_CharStyleON) ? ca.Get(QzAT_CharStyleON) : 0;
    };
    auto switchTo = [&](int want) {
        // Closing runs in reverse order and opening runs in table order, so tags nest. Example:
        // bold then bold+italic then plain give "<b>x<i>y</i></b>".
        for (int t = 5; t >= 0; --t)
            if ((open & kTags[t].bit) && !(want & kTags[t].bit)) out += kTags[t].close;
        for (int t = 0; t < 6; ++t)
            if (!(open & kTags[t].bit) && (want & kTags[t].bit)) out += kTags[t].open;
        open = want;
    };
    for (int i = 0; i < FCharCount; ++i) {
        const char16_t c = CharAt(i);
        if (const TQzTextObj* o = GetObjectRef(i)) {
            if (simpleHTML && o->ObjType() == qzobjHyperlink) {
                // All style tags close before a link tag, so <a> never sits inside an open style.
                switchTo(0);
                if (o->IsClosing()) out += u"</a>";
                else if (o->IsOpening()) out += u"<a href=\"" + o->Source() + u"\">";
            } else if (objectSymbol) {
                out += u"<img/>";
            }
            continue;
        }
        if (!simpleHTML) {
            out.push_back(c);
            continue;
        }
        switchTo(stylesOf(i));
        if (c == u'&') out += u"&amp;";
        else if (c == u'<') out += u"&lt;";
        else if (c == u'>') out += u"&gt;";
        else out.push_back(c);
    }
    if (simpleHTML) switchTo(0);
    return out;
}

std::u16string TParagraph::GetSubText(int posinpar, int len, bool excludeObjCodes) const {
    // The range is clamped into the text. With excludeObjCodes, positions IsCharObject reports are
    // left out.
    const int s = std::clamp(posinpar, 0, FCharCount);
    const int e = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(s) + len, s, FCharCount));
    std::u16string out;
    for (int i = s; i < e; ++i)
        if (!(excludeObjCodes && IsCharObject(i))) out.push_back(CharAt(i));
    return out;
}

bool TParagraph::IsSpace(int pos) const {
    // Positions outside the text count as space. Tab, LF, space and code 160 count as space too.
    if (pos < 0 || pos >= FCharCount) return true;
    const char16_t c = CharAt(pos);
    return c == 9 || c == 10 || c == 32 || c == 160;
}

bool TParagraph::IsEmpty(bool ignoreWhiteSpace, std::uint32_t ignoredOpen, std::uint32_t ignoredClosing) const {
    for (int i = 0; i < FCharCount; ++i) {
        if (const TQzTextObj* o = GetObjectRef(i)) {
            // Each object type picks bit (type & 31), and closing objects use the other mask.
            // Example: type 3 is ignored when bit 8 is set in the mask for its side.
            const std::uint32_t bit = 1u << (o->ObjType() & 31);
            if ((o->IsClosing() ? ignoredClosing : ignoredOpen) & bit) continue;
            return false;
        }
        if (ignoreWhiteSpace && IsSpace(i)) continue;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- tree

void TParagraph::SetBlockRecursive(TQzRTFDataBlock* block) {
    // Walks the whole subtree, this paragraph included.
    for (TParagraph* p = this; p; p = NextInSubtree(p, this)) p->FRTFDataBlock = block;
}

// Sets parent and block for each paragraph in the chain and returns the last. The prev and next
// links at the ends are left to the caller.
TParagraph* TParagraph::AdoptChain(TParagraph* first) {
    TParagraph* last = first;
    for (TParagraph* p = first; p; p = p->FNextPar) {
        p->FParentPar = FParentPar;
        if (p->FRTFDataBlock != FRTFDataBlock) p->SetBlockRecursive(FRTFDataBlock);
        last = p;
    }
    return last;
}

// Puts the chain from first between this paragraph and its next. first must not be null, and its
// old prev link is overwritten.
void TParagraph::LinkChainAfter(TParagraph* first) {
    TParagraph* last = AdoptChain(first);
    last->FNextPar = FNextPar;
    if (FNextPar) FNextPar->FPrevPar = last;
    FNextPar = first;
    first->FPrevPar = this;
    QzStructureChanged();
}

namespace {
// Counts as linked with a prev, a parent, or as its block's first paragraph.
bool IsLinked(const TParagraph* c) {
    return c->PrevPar() || c->ParentPar() || (c->RTFDataBlock() && c->RTFDataBlock()->FirstParOrNull() == c);
}
}  // namespace

void TParagraph::SetNextPar(TParagraph* c) {
    if (!c) throw Error("Cannot assign <nil>!");
    // The second check refuses c when this paragraph lies inside c's subtree.
    if (c == this || (c->FChildPar && HasParent(c))) throw Error("Circular reference!");
    if (c->FRTFProps != FRTFProps) throw Error("The paragraphs must not use different RTFDataProps!");
    // A linked c moves alone, since UnlinkParagraph clears its next link. An unlinked c brings its
    // whole next chain.
    if (IsLinked(c)) c->UnlinkParagraph();
    LinkChainAfter(c);
}

void TParagraph::SetPrevPar(TParagraph* c) {
    if (!c || c->FRTFProps != FRTFProps) throw Error("wrong operation for prevpar");
    if (c == this || (c->FChildPar && HasParent(c))) throw Error("Circular reference!");
    if (IsLinked(c)) c->UnlinkParagraph();
    // c's chain goes in front of this paragraph, and the parent's first child or the block's first
    // paragraph is moved to c when this paragraph held that place.
    TParagraph* last = AdoptChain(c);
    c->FPrevPar = FPrevPar;
    if (FPrevPar) FPrevPar->FNextPar = c;
    else if (FParentPar) FParentPar->FChildPar = c;
    else if (FRTFDataBlock && FRTFDataBlock->FFirstPar == this) FRTFDataBlock->FFirstPar = c;
    last->FNextPar = this;
    FPrevPar = last;
    QzStructureChanged();
}

void TParagraph::SetChildPar(TParagraph* c) {
    // Null frees all children, with this paragraph as the cursor target.
    if (!c) {
        if (FChildPar) {
            TParagraph* kids = FChildPar;
            FChildPar = nullptr;
            FreeChain(kids, this);
        }
        return;
    }
    if (c == this || (c->FChildPar && HasParent(c))) throw Error("Circular reference!");
    if (c->FRTFProps != FRTFProps) throw Error("The paragraphs must not use different RTFDataProps!");
    if (IsLinked(c)) c->UnlinkParagraph();
    // With children present, c goes in front of the first child instead of replacing them.
    if (FChildPar) {
        FChildPar->SetPrevPar(c);
        return;
    }
    for (TParagraph* p = c; p; p = p->FNextPar) {
        p->FParentPar = this;
        if (p->FRTFDataBlock != FRTFDataBlock) p->SetBlockRecursive(FRTFDataBlock);
    }
    FChildPar = c;
    QzStructureChanged();
}

// Takes this paragraph out with its subtree, joins its neighbours and returns it. The caller then
// owns it, and it still holds its block.
TParagraph* TParagraph::UnlinkParagraph() {
    // A row made from a template leaves its table: it must not keep pointing into the
    // table's template list, which goes with the table.
    if (FParagraphType == qzIsTableRow && FTemplatePar) ClearTemplateLinks();
    else if (IsTableCell() && SourceTemplate() && FParentPar && FParentPar->FTemplatePar) SetSourceTemplate(nullptr);
    if (FPrevPar) FPrevPar->FNextPar = FNextPar;
    else if (FParentPar) FParentPar->FChildPar = FNextPar;
    else if (FRTFDataBlock && FRTFDataBlock->FFirstPar == this) FRTFDataBlock->FFirstPar = FNextPar;
    if (FNextPar) FNextPar->FPrevPar = FPrevPar;
    FNextPar = FPrevPar = FParentPar = nullptr;
    QzStructureChanged();
    return this;
}

TParagraph* TParagraph::DeleteParagraph() {
    // The neighbour is returned: next, else prev, else parent. The target is read before
    // unlinking, because it needs the links.
    TParagraph* answer = FNextPar ? FNextPar : FPrevPar ? FPrevPar : FParentPar;
    TParagraph* relocate = NextAfterSubtree();
    UnlinkParagraph();
    FreeTree(this, relocate);
    return answer;
}

// The children move out after this paragraph as its siblings, then this paragraph alone is
// deleted.
TParagraph* TParagraph::DeleteParagraphKeepChildren() {
    if (TParagraph* kids = FChildPar) {
        // Rows made from this table's templates outlive it: they let go of the templates.
        for (TParagraph* k = kids; k; k = k->FNextPar)
            if (k->FParagraphType == qzIsTableRow && k->FTemplatePar) k->ClearTemplateLinks();
        FChildPar = nullptr;
        for (TParagraph* k = kids; k; k = k->FNextPar) k->FParentPar = nullptr;
        LinkChainAfter(kids);
    }
    return DeleteParagraph();
}

bool TParagraph::SwapWithNextPar() {
    TParagraph* n = FNextPar;
    // The next paragraph is unlinked and put in front, with its subtree; false when there is none.
    if (!n) return false;
    n->UnlinkParagraph();
    SetPrevPar(n);
    return true;
}

bool TParagraph::SwapWithPrevPar() { return FPrevPar && FPrevPar->SwapWithNextPar(); }

TParagraph* TParagraph::AppendNewPar(bool dontCopyStyle) {
    // In a cell, the new paragraph is its last child and copies codes 1..59. Elsewhere it follows
    // as a sibling.
    if (IsTableCell()) {
        auto* p = new TParagraph(FRTFProps, FRTFDataBlock);
        if (!dontCopyStyle) p->ACopy(*this, 1, 59);
        return AppendChild(p);
    }
    return AppendParagraphAsNext(dontCopyStyle);
}

TParagraph* TParagraph::AppendParagraphAsNext(bool dontCopyStyle) {
    auto* p = new TParagraph(FRTFProps, FRTFDataBlock);
    if (!dontCopyStyle) {
        // The copy takes this paragraph's attributes, loaded attribute and type.
        p->Assign(*this);
        p->FLoadedCharAttr = FLoadedCharAttr;
        p->FParagraphType = FParagraphType;
    }
    LinkChainAfter(p);
    return p;
}

TParagraph* TParagraph::PrependNewPar(bool dontCopyStyle) {
    auto* p = new TParagraph(FRTFProps, FRTFDataBlock);
    // Unlike appending, the type is not copied.
    if (!dontCopyStyle) {
        p->Assign(*this);
        p->FLoadedCharAttr = FLoadedCharAttr;
    }
    SetPrevPar(p);
    return p;
}

TParagraph* TParagraph::AppendChild(TParagraph* par) {
    // null creates a fresh paragraph. Clearing FNextPar means only par is appended, never a chain
    // behind it.
    if (!par) par = new TParagraph(FRTFProps, FRTFDataBlock);
    else if (IsLinked(par)) par->UnlinkParagraph();
    par->FNextPar = nullptr;
    if (TParagraph* last = LastChild()) last->LinkChainAfter(par);
    else SetChildPar(par);
    return par;
}

void TParagraph::AppendChildren(TParagraph* chain) {
    if (!chain) return;
    // The whole chain is appended after the last child.
    if (TParagraph* last = LastChild()) last->LinkChainAfter(chain);
    else SetChildPar(chain);
}

void TParagraph::PrependChildren(TParagraph* chain) {
    // SetChildPar puts the chain in front of any existing children.
    if (chain) SetChildPar(chain);
}

TParagraph* TParagraph::AppendNewTable(bool dontCopyStyle) {
    auto* t = new TParagraph(FRTFProps, FRTFDataBlock);
    t->FParagraphType = qzIsTable;
    if (!dontCopyStyle) t->ACopy(*this, 17, 59);
    // From a row, the table goes after the row's table; from a cell, it becomes the cell's last
    // child; otherwise it follows this paragraph.
    if (FParagraphType == qzIsTableRow && FParentPar) FParentPar->LinkChainAfter(t);
    else if (IsTableCell()) AppendChild(t);
    else LinkChainAfter(t);
    return t;
}

TParagraph* TParagraph::AppendNewRow(bool dontCopyStyle, TParagraph* lastRow) {
    auto* r = new TParagraph(FRTFProps, FRTFDataBlock);
    r->FParagraphType = qzIsTableRow;
    // A new row copies the table's last row and goes after lastRow only if that is a row of this
    // table, else at the end. From a row, it follows that row.
    if (FParagraphType == qzIsTable) {
        if (!dontCopyStyle && LastChild()) r->Assign(*LastChild());
        if (lastRow && lastRow->FParentPar == this) lastRow->LinkChainAfter(r);
        else AppendChild(r);
    } else if (FParagraphType == qzIsTableRow) {
        if (!dontCopyStyle) r->Assign(*this);
        LinkChainAfter(r);
    } else {
        // r is deleted before the throw, so nothing leaks.
        delete r;
        throw Error("AppendNewRow requires a table or row paragraph!");
    }
    return r;
}

TParagraph* TParagraph::AppendNewCell(bool dontCopyStyle, int colspan) {
    // From a row, cells go at its end; from inside a cell, they go after that cell.
    TParagraph* row = nullptr;
    TParagraph* after = nullptr;
    if (FParagraphType == qzIsTableRow) row = this;
    else if (TParagraph* c = Cell()) { row = c->FParentPar; after = c; }
    if (!row) throw Error("AppendNewCell requires a cell or row paragraph!");
    TParagraph* first = nullptr;
    // colspan below 1 is taken as 1. A span marks the first cell ColMergeFirst and the others
    // ColMerge, the shape IsColCont reads. Returns the first new cell.
    colspan = std::max(colspan, 1);
    for (int i = 0; i < colspan; ++i) {
        auto* c = new TParagraph(FRTFProps, FRTFDataBlock);
        c->IncludeProp(paprIsTable);
        if (!dontCopyStyle && after) c->ACopy(*after, 1, 59);
        if (colspan > 1) c->IncludeProp(i == 0 ? paprColMergeFirst : paprColMerge);
        if (after) after->LinkChainAfter(c);
        else row->AppendChild(c);
        after = c;
        if (!first) first = c;
    }
    return first;
}

TParagraph* TParagraph::CreateTable(TParagraph* afterPar) {
    // Inside a cell, an XML level or a report group, the table becomes the last child; elsewhere
    // it follows afterPar.
    if (!afterPar) throw Error("CreateTable - AfterPar may not be nil");
    auto* t = new TParagraph(afterPar->FRTFProps, afterPar->FRTFDataBlock);
    t->FParagraphType = qzIsTable;
    const TQzParagraphType ty = afterPar->FParagraphType;
    if (afterPar->IsTableCell() || ty == qzIsXMLTag || ty == qzIsXMLTopLevel || ty == qzIsXMLSubLevel ||
        ty == qzIsXMLDataLevel || ty == qzIsReportGroup)
        afterPar->AppendChild(t);
    else
        afterPar->LinkChainAfter(t);
    return t;
}

TParagraph* TParagraph::CreateCopy(TQzRTFDataBlock* block, bool copyChildren, bool copyText) const {
    auto copyOne = [&](const TParagraph& s) {
        auto* c = new TParagraph(s.FRTFProps, block);
        c->Assign(s);
        c->FParagraphType = s.FParagraphType;
        // Selection and marker flags are dropped from the copy.
        c->prop = s.prop & ~(PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected) | PaprBit(paprHasDroppedMarker));
        c->FLoadedCharAttr = s.FLoadedCharAttr;
        c->SectionID = s.SectionID;
        c->FLevel = s.FLevel;
        c->FAClassNr = s.FAClassNr;
        c->FState = s.FState;
        if (copyText) c->Insert(0, s);
        return c;
    };
    return CopySubtree(copyOne, copyChildren, false);
}

// ---------------------------------------------------------------- navigation

TParagraph* TParagraph::GetNext() const {
    // Pre-order: the first child, else the next paragraph after this subtree.
    if (FChildPar) return FChildPar;
    return NextAfterSubtree();
}

// This paragraph's next sibling, or the next sibling of the nearest ancestor that has one.
TParagraph* TParagraph::NextAfterSubtree() const {
    for (const TParagraph* p = this; p; p = p->FParentPar)
        if (p->FNextPar) return p->FNextPar;
    return nullptr;
}

// Reverse of GetNext: the deepest last descendant of the previous sibling, else the parent.
TParagraph* TParagraph::prev() const {
    if (FPrevPar) return FPrevPar->LastInnerChild();
    return FParentPar;
}

// Past the end of the block, it returns the first paragraph of the first later block that has one.
TParagraph* TParagraph::globalnext() const {
    if (TParagraph* n = GetNext()) return n;
    TQzRTFDataCollection* d = Document();
    if (!d) return nullptr;
    bool seen = false;
    // seen is set after the check, so the paragraph's own block is never returned.
    for (int i = 0; i < d->BlockCount(); ++i) {
        TQzRTFDataBlock* b = d->Block(i);
        if (seen && b->FirstParOrNull()) return b->FirstParOrNull();
        if (b == FRTFDataBlock) seen = true;
    }
    return nullptr;
}

TParagraph* TParagraph::FirstSibling() const {
    if (FParentPar) return FParentPar->FChildPar;
    const TParagraph* p = this;
    while (p->FPrevPar) p = p->FPrevPar;
    return const_cast<TParagraph*>(p);
}

TParagraph* TParagraph::LastSibling() const {
    const TParagraph* p = this;
    while (p->FNextPar) p = p->FNextPar;
    return const_cast<TParagraph*>(p);
}

TParagraph* TParagraph::LastChild() const { return FChildPar ? FChildPar->LastSibling() : nullptr; }

TParagraph* TParagraph::LastInnerChild() const {
    const TParagraph* p = this;
    while (p->FChildPar) p = p->FChildPar->LastSibling();
    return const_cast<TParagraph*>(p);
}

int TParagraph::ChildrenCount() const {
    int n = 0;
    for (TParagraph* c = FChildPar; c; c = c->FNextPar) ++n;
    return n;
}

// 0-based: the number of siblings before this one.
int TParagraph::SiblingNr() const {
    int n = 0;
    for (TParagraph* p = FPrevPar; p; p = p->FPrevPar) ++n;
    return n;
}

// 0-based. A negative index gives the first child; past the end gives nullptr.
TParagraph* TParagraph::GetChildren(int index) const {
    TParagraph* c = FChildPar;
    while (c && index-- > 0) c = c->FNextPar;
    return c;
}

// 0 for a top-level paragraph.
int TParagraph::depth() const {
    int d = 0;
    for (TParagraph* p = FParentPar; p; p = p->FParentPar) ++d;
    return d;
}

bool TParagraph::HasParent(const TParagraph* aParentPar) const {
    for (TParagraph* p = FParentPar; p; p = p->FParentPar)
        if (p == aParentPar) return true;
    return false;
}

TParagraph* TParagraph::FirstLevelPar() const {
    const TParagraph* p = this;
    while (p->FParentPar) p = p->FParentPar;
    return const_cast<TParagraph*>(p);
}

// True for a cell or a direct child of one.
bool TParagraph::IsCell() const { return IsTableCell() || (FParentPar && FParentPar->IsTableCell()); }

TParagraph* TParagraph::Cell() const {
    for (const TParagraph* p = this; p; p = p->FParentPar)
        if (p->IsTableCell()) return const_cast<TParagraph*>(p);
    return nullptr;
}

TParagraph* TParagraph::ParentRow() const {
    // The parent of the nearest cell, when that parent is a row.
    if (FParagraphType == qzIsTableRow) return const_cast<TParagraph*>(this);
    TParagraph* c = Cell();
    return c && c->FParentPar && c->FParentPar->FParagraphType == qzIsTableRow ? c->FParentPar : nullptr;
}

TParagraph* TParagraph::ParentTable() const {
    if (FParagraphType == qzIsTable) return const_cast<TParagraph*>(this);
    TParagraph* r = ParentRow();
    return r && r->FParentPar && r->FParentPar->FParagraphType == qzIsTable ? r->FParentPar : nullptr;
}

bool TParagraph::IsNestedTable() const {
    TParagraph* t = ParentTable();
    // True when the table's parent lies inside a cell.
    return t && t->FParentPar && t->FParentPar->Cell();
}

// Counts every table on the path up, this paragraph included.
int TParagraph::TableDepth() const {
    int d = 0;
    for (const TParagraph* p = this; p; p = p->FParentPar)
        if (p->FParagraphType == qzIsTable) ++d;
    return d;
}

// Counts sibling cells, so span continuation cells count as columns. -1 outside a cell.
int TParagraph::ColNr() const {
    TParagraph* c = Cell();
    return c ? c->SiblingNr() : -1;
}

int TParagraph::rownr() const {
    TParagraph* r = ParentRow();
    return r ? r->SiblingNr() : -1;
}

int TParagraph::ColCount() const {
    TParagraph* r = ParentRow();
    return r ? r->ChildrenCount() : 0;
}

int TParagraph::RowCount() const {
    TParagraph* t = ParentTable();
    return t ? t->ChildrenCount() : 0;
}

// Row and column are 0-based children of ParentTable; nullptr when either is missing.
TParagraph* TParagraph::GetCell(int row, int col) const {
    TParagraph* t = ParentTable();
    TParagraph* r = t ? t->GetChildren(row) : nullptr;
    return r ? r->GetChildren(col) : nullptr;
}

}  // namespace lumvex
