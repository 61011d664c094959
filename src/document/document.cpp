// TQzRTFDataCollection and TQzRTFDataBlock: blocks, lookup, positions, notifications, Clear, sections and merging loaded text.
#include "document/document.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <unordered_map>

#include "base/errors.h"
#include "document/qz_object.h"
#include "base/unicode.h"
#include "document/numbering.h"

namespace lumvex {
namespace {

// Set through SetQzReaderWriters. While it is null, Assign, CopyBlockContents and AppendAsSection
// cannot copy text in the native format.
IQzReaderWriterRegistry* gReaderWriters = nullptr;
// Each new block takes the next value as its id; SetID raises it so later ids stay above
// explicitly set ones.
int gLastBlockId = 0;  // process-wide block identities

constexpr TColor clRed = RGBToColor(255, 0, 0);
constexpr TColor clBlue = RGBToColor(0, 0, 255);
constexpr TColor clGray = RGBToColor(128, 128, 128);
constexpr TColor clGreen = RGBToColor(0, 128, 0);
constexpr TColor clYellow = RGBToColor(255, 255, 0);

// Case-insensitive comparison by full lowercasing of both sides.
bool SameText(std::u16string_view a, std::u16string_view b) { return ToLowerFull(a) == ToLowerFull(b); }

// Decimal digits are ASCII, so widening each char of to_string gives the UTF-16 form.
std::u16string Num16(long long v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}


}  // namespace

IQzReaderWriterRegistry* QzReaderWriters() { return gReaderWriters; }
void SetQzReaderWriters(IQzReaderWriterRegistry* registry) { gReaderWriters = registry; }

// ================================================================ blocks

TQzRTFDataBlock::TQzRTFDataBlock(TQzRTFDataCollection* doc)
    : FDataCollection(doc), FRTFProps(doc ? doc->RTFProps() : nullptr), FID(++gLastBlockId) {
    // A block created inside a transaction carries its id, so TransactionRollback can free it and
    // TransactionCommit can clear the mark.
    if (doc && doc->FInTransaction) FTransactionID = doc->FTransactionID;
    FFixCharAttrInterface = std::make_unique<TQzStoredCharAttrInterface>(FRTFProps);
    FText = std::make_unique<TQzRTFDataContents>(this);
}

TQzRTFDataBlock::~TQzRTFDataBlock() {
    if (FDataCollection) {
        // Engines are told while the tree still exists. FBody is cleared so the document never
        // keeps a pointer to a freed block.
        FDataCollection->BroadcastToEngines(qzmsgBlockDestroying, this);
        if (FDataCollection->FBody == this) FDataCollection->FBody = nullptr;
    }
    TParagraph* tree = FFirstPar;
    // The block already looks empty while the chain is freed. The cursor is told only after the
    // paragraphs are gone.
    FFirstPar = nullptr;
    TParagraph::FreeChain(tree, nullptr);
    if (FDataCollection) FDataCollection->FCursor.BlockFreed(this);
    QzStructureChanged();
}

// Rejects ids of zero or below and ids already used by another block of the same document.
// Example: with gLastBlockId at 5, SetID(20) succeeds, and the next new block gets 21.
bool TQzRTFDataBlock::SetID(int id) {
    if (id <= 0) return false;
    if (FDataCollection)
        for (auto& b : FDataCollection->FBlocks)
            if (b.get() != this && b->FID == id) return false;
    FID = id;
    gLastBlockId = std::max(gLastBlockId, id);
    return true;
}

void TQzRTFDataBlock::SetKind(TQzPagePropertyKind k) {
    if (k == qzIsBody && FDataCollection) {
        // Walks backwards because FreeBlock erases from FBlocks. Other all-pages body blocks are
        // freed, so only this one remains, and it is forced to the all-pages range.
        for (int i = FDataCollection->BlockCount() - 1; i >= 0; --i) {
            TQzRTFDataBlock* b = FDataCollection->Block(i);
            if (b != this && b->FKind == qzIsBody && b->FRange == qzraOnAllPages) FDataCollection->FreeBlock(b);
        }
        FRange = qzraOnAllPages;
    }
    FKind = k;
}

TParagraph* TQzRTFDataBlock::FirstPar() {
    // Created on demand. A body block's first paragraph gets the document's default character
    // attribute and, unless qzNoDefaultParStyles is set, the default paragraph style.
    if (!FFirstPar) {
        FFirstPar = new TParagraph(FRTFProps, this);
        if (FKind == qzIsBody && FDataCollection) {
            if (auto* da = FDataCollection->DefaultAttr()) FFirstPar->FLoadedCharAttr = da->GetCharAttr();
            if (!FDataCollection->HasOption(qzNoDefaultParStyles) && FRTFProps)
                FFirstPar->SetStyle(FRTFProps->ParStyles().DefaultStyle(), false, false);
        }
        QzStructureChanged();
    }
    return FFirstPar;
}

TParagraph* TQzRTFDataBlock::LastPar() {
    if (!FFirstPar) return nullptr;
    // The cached last paragraph stays valid until the structure version changes; after that the
    // top-level chain is walked again.
    if (FLastPar && FLastParVersion == QzStructureVersion()) return FLastPar;
    TParagraph* p = FFirstPar;
    while (p->NextPar()) p = p->NextPar();
    FLastPar = p;
    FLastParVersion = QzStructureVersion();
    return p;
}

TParagraph* TQzRTFDataBlock::LastInnerPar() {
    TParagraph* p = LastPar();
    return p ? p->LastInnerChild() : nullptr;
}

bool TQzRTFDataBlock::Empty() const {
    // Empty means no tree at all, or a single top-level paragraph with no characters and no
    // children.
    return !FFirstPar || (!FFirstPar->NextPar() && FFirstPar->CharCount() == 0 && !FFirstPar->ChildPar());
}

// The ignoreWhiteSpace argument is not used. Without ignoreEmptyPars only a missing tree counts as
// empty; with it, every paragraph in reading order must hold only spaces, tabs or line feeds.
bool TQzRTFDataBlock::IsEmpty(bool /*ignoreWhiteSpace*/, bool ignoreEmptyPars) const {
    if (!ignoreEmptyPars) return FFirstPar == nullptr;
    for (TParagraph* p = FFirstPar; p; p = p->GetNext())
        for (int i = 0; i < p->CharCount(); ++i) {
            const char16_t c = p->CharAt(i);
            if (c != 32 && c != 9 && c != 10) return false;
        }
    return true;
}

void TQzRTFDataBlock::RenumberText(TParagraph* startPar) {
    QzRenumberText(*this, startPar, QzNumberingOptionsOf(FDataCollection));
}

TParagraph* TQzRTFDataBlock::Clear(bool complete) {
    FFixCharAttrInterface->Clear();
    TQzRTFDataCursor* cur = FDataCollection ? &FDataCollection->FCursor : nullptr;
    const bool cursorHere = cur && cur->RTFData() == this;
    // The cursor is detached before the paragraphs are freed, so it never points at freed memory,
    // and it is set onto the fresh paragraph afterwards.
    if (cursorHere) {
        cur->active_paragraph = cur->block_s_par = cur->block_e_par = nullptr;
        cur->active_posinpar = 0;
    }
    TParagraph* fresh = nullptr;
    // A partial clear keeps one new paragraph carrying attributes copied from the old first
    // paragraph. A complete clear leaves no paragraph at all and returns null.
    if (!complete) {
        fresh = new TParagraph(FRTFProps, this);
        if (FFirstPar) fresh->ACopy(*FFirstPar, 1, 59);
    }
    TParagraph* old = FFirstPar;
    FFirstPar = fresh;
    TParagraph::FreeChain(old, fresh);
    if (cursorHere) cur->SetPosition(fresh, 0);
    FModified = FNeedReformat = true;
    QzStructureChanged();
    if (FDataCollection) FDataCollection->BroadcastToEngines(qzmsgBlockAppended, this);
    return fresh;
}

void TQzRTFDataBlock::AdoptChain(TParagraph* chain, TParagraph* afterPar) {
    if (!chain) return;
    // Into an empty block, every top-level paragraph of the chain loses its parent and is moved,
    // with its children, to this block. Otherwise the chain is linked after afterPar, or after the
    // last top-level paragraph.
    if (!FFirstPar) {
        for (TParagraph* p = chain; p; p = p->NextPar()) {
            p->FParentPar = nullptr;
            if (p->FRTFDataBlock != this) p->SetBlockRecursive(this);
        }
        chain->FPrevPar = nullptr;
        FFirstPar = chain;
        QzStructureChanged();
        return;
    }
    (afterPar ? afterPar : LastPar())->LinkChainAfter(chain);
}

// The caller takes ownership of the whole tree; a later FirstPar call creates a new paragraph.
TParagraph* TQzRTFDataBlock::ReleaseTree() {
    TParagraph* t = FFirstPar;
    FFirstPar = nullptr;
    QzStructureChanged();
    return t;
}

TParagraph* TQzRTFDataBlock::AppendNewPar(bool dontCopyStyle, TQzParagraphType parType) {
    if (!FFirstPar) {
        TParagraph* p = FirstPar();
        p->SetParagraphType(parType);
        return p;
    }
    TParagraph* last = LastPar();
    auto* p = new TParagraph(FRTFProps, this);
    // Unless dontCopyStyle is set, the new paragraph copies the properties and loaded character
    // attribute of the current last paragraph.
    if (!dontCopyStyle) {
        p->Assign(*last);
        p->FLoadedCharAttr = last->FLoadedCharAttr;
    }
    p->SetParagraphType(parType);
    last->LinkChainAfter(p);
    FLastPar = p;  // the cache stays valid across this append
    FLastParVersion = QzStructureVersion();
    return p;
}

// A null par creates a new paragraph. A par that is still linked anywhere, including as the head
// of a block, is unlinked first.
TParagraph* TQzRTFDataBlock::AppendPar(TParagraph* par, TParagraph* afterPar) {
    if (!par) par = new TParagraph(FRTFProps, this);
    else if (par->PrevPar() || par->ParentPar() || (par->RTFDataBlock() && par->RTFDataBlock()->FFirstPar == par))
        par->UnlinkParagraph();
    par->FNextPar = nullptr;
    if (!afterPar) afterPar = LastPar();
    // An empty paragraph marked removable is replaced by par, which inherits its page break,
    // section start with its id, and number start.
    if (afterPar && afterPar->HasProp(paprCanRemoveInAppend) && afterPar->CharCount() == 0 && !afterPar->ChildPar()) {
        if (afterPar->HasProp(paprNewPage)) par->IncludeProp(paprNewPage);
        if (afterPar->HasProp(paprNewSection)) {
            par->IncludeProp(paprNewSection);
            par->SectionID = afterPar->SectionID;
        }
        int v = 0;
        if (afterPar->AGet(QzAT_NumberStart, v)) par->ASet(QzAT_NumberStart, v);
        afterPar = afterPar->DeleteParagraph();
        // When no paragraph is left before par, the inherited page break is dropped again.
        if (!afterPar) par->ExcludeProp(paprNewPage);
    }
    if (!afterPar || !FFirstPar) {
        AdoptChain(par, nullptr);
    } else {
        afterPar->LinkChainAfter(par);
    }
    // The last-paragraph cache is updated only when par ended up as the top-level tail.
    if (!par->NextPar() && !par->ParentPar()) {
        FLastPar = par;
        FLastParVersion = QzStructureVersion();
    }
    return par;
}

TParagraph* TQzRTFDataBlock::AppendParCopy(TParagraph*& sourcePar, std::uint32_t skipObjects, TParagraph* afterPar) {
    TParagraph* src = sourcePar;
    if (!src) return nullptr;
    // sourcePar moves to its next sibling, so a caller can copy a chain by calling this in a loop.
    sourcePar = src->NextPar();
    TParagraph* copy = src->CopyTree(this, true, true, qzParCopyName | qzParCopyStyles, skipObjects);
    // A table row needs a table parent. The previous paragraph is reused when it is a table;
    // otherwise a new table is appended that takes the properties of the source row's table.
    if (src->ParagraphType() != qzIsTableRow) return AppendPar(copy, afterPar);
    if (!afterPar) afterPar = FFirstPar ? LastPar() : nullptr;
    if (!afterPar || afterPar->ParagraphType() != qzIsTable) {
        auto* table = new TParagraph(FRTFProps, this);
        table->SetParagraphType(qzIsTable);
        if (TParagraph* srcTable = src->ParentPar(); srcTable && srcTable->ParagraphType() == qzIsTable)
            table->Assign(*srcTable);
        afterPar = AppendPar(table, afterPar);
    }
    afterPar->AppendChild(copy);
    return copy;
}

void TQzRTFDataBlock::AppendParList(TParagraph* chain, TParagraph* afterPar) {
    if (!chain) return;
    // The chain is not linked yet, so reading order from its head covers exactly it.
    for (TParagraph* p = chain; p; p = p->GetNext()) p->IncludeProps(PaprBit(paprMustInit) | PaprBit(paprMustReformat));
    // The chain's paragraphs were marked so they are initialised and formatted before use.
    AdoptChain(chain, afterPar);
}

// With a parent, the new paragraph becomes its last child. Without one, it becomes the only
// top-level paragraph and the old tree becomes its children.
TParagraph* TQzRTFDataBlock::InsertChildPar(TParagraph* parentPar, TQzParagraphType parType) {
    auto* p = new TParagraph(FRTFProps, this);
    p->SetParagraphType(parType);
    if (parentPar) return parentPar->AppendChild(p);
    TParagraph* old = FFirstPar;
    FFirstPar = nullptr;
    AdoptChain(p, nullptr);
    if (old) p->SetChildPar(old);
    return p;
}

// Only top-level paragraphs of the source are copied, with their names, and appended at the end.
// Returns the last copy, or null for an empty source.
TParagraph* TQzRTFDataBlock::AppendText(TQzRTFDataBlock& source) {
    TParagraph* last = nullptr;
    for (TParagraph* s = source.FFirstPar; s; s = s->NextPar()) {
        TParagraph* c = s->CreateCopy(this, true);
        c->SetName(s->GetName());
        AdoptChain(c, nullptr);
        last = c;
    }
    return last;
}

TParagraph* TQzRTFDataBlock::InsertText(int cpposition, std::u16string_view text, std::string_view styleString) {
    int pip = 0;
    TParagraph* p = FFirstPar ? SetPosition(cpposition, pip) : FirstPar();
    // Keeps the insertion point inside the paragraph.
    pip = std::clamp(pip, 0, p->CharCount());
    const std::uint32_t attr =
        FDataCollection && FDataCollection->DefaultAttr() ? FDataCollection->DefaultAttr()->GetCharAttr() : 0;
    // Starts true when no style string is given, so nothing is applied. Otherwise the style is set
    // only on the first paragraph that receives text.
    bool styled = styleString.empty();
    auto applyStyle = [&](TParagraph* q) {
        if (!styled) {
            q->SetStyleString(styleString);
            styled = true;
        }
    };
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // CR and form feed split the paragraph; a form feed also gives the new paragraph a page
        // break. Example: "ab\r\ncd" inserts "ab", splits, skips the LF and puts "cd" into the
        // second paragraph, which is returned.
        if (c != 13 && c != 12) continue;
        applyStyle(p);
        pip = p->Insert(pip, text.substr(start, i - start), attr);
        p = p->SplitAt(pip);
        pip = 0;
        if (c == 12) p->IncludeProp(paprNewPage);
        if (c == 13 && i + 1 < text.size() && text[i + 1] == 10) ++i;  // CR LF is one break
        start = i + 1;
    }
    if (start < text.size()) {
        applyStyle(p);
        p->Insert(pip, text.substr(start), attr);
    }
    p->IncludeProp(paprMustReformat);
    FModified = true;
    return p;
}

void TQzRTFDataBlock::BuildPositionIndex() {
    // Positions count each paragraph's characters plus one for its break, in reading order
    // including children. Example: paragraphs of 3 and 5 characters start at 0 and 4.
    if (FPosVersion == QzStructureVersion() && FPosTextVersion == QzTextVersion()) return;
    // When only text lengths changed, the same paragraph order is kept and only the starts are
    // recomputed.
    if (FPosVersion == QzStructureVersion()) {  // only lengths changed: recount the starts
        std::int64_t pos = 0;
        for (size_t i = 0; i < FPosPars.size(); ++i) {
            FPosStarts[i] = pos;
            pos += FPosPars[i]->CharCount() + 1;
        }
        FPosTextVersion = QzTextVersion();
        return;
    }
    FPosPars.clear();
    FPosStarts.clear();
    auto& map = FPosMap;
    map.clear();
    std::int64_t pos = 0;
    for (TParagraph* p = FFirstPar; p; p = p->GetNext()) {
        map.emplace(p, static_cast<int>(FPosPars.size()));
        FPosPars.push_back(p);
        FPosStarts.push_back(pos);
        pos += p->CharCount() + 1;
    }
    FPosVersion = QzStructureVersion();
    FPosTextVersion = QzTextVersion();
}

// Returns 0 for null and -1 for a paragraph not in this block. posinpar is added unchecked, and
// the sum is clamped to 0..INT_MAX.
int TQzRTFDataBlock::GetPosition(const TParagraph* par, int posinpar) {
    if (!par) return 0;
    BuildPositionIndex();
    int idx = -1;
    // Neighbouring queries are answered from the last one without a lookup.
    if (FLastGetPositionPar) {
        const int last = FLastGetPositionPos;
        if (last >= 0 && last < static_cast<int>(FPosPars.size()) && FPosPars[static_cast<size_t>(last)] == par) idx = last;
        else if (last + 1 < static_cast<int>(FPosPars.size()) && last >= 0 && FPosPars[static_cast<size_t>(last + 1)] == par) idx = last + 1;
    }
    if (idx < 0) {
        auto& map = FPosMap;
        auto it = map.find(par);
        if (it == map.end()) return -1;
        idx = it->second;
    }
    // Remembering the index lets the next query for the same or the following paragraph skip the
    // map lookup.
    FLastGetPositionPar = FPosPars[static_cast<size_t>(idx)];
    FLastGetPositionPos = idx;
    const std::int64_t r = FPosStarts[static_cast<size_t>(idx)] + posinpar;
    return static_cast<int>(std::clamp<std::int64_t>(r, 0, INT_MAX));
}

// pos of 0 or below gives the first paragraph. INT_MAX gives the end of the last inner paragraph.
TParagraph* TQzRTFDataBlock::SetPosition(int pos, int& posinpar) {
    posinpar = 0;
    if (!FFirstPar) return nullptr;
    if (pos <= 0) return FFirstPar;
    if (pos == INT_MAX) {
        TParagraph* p = LastInnerPar();
        posinpar = p->CharCount();
        return p;
    }
    BuildPositionIndex();
    // upper_bound minus one finds the last start not above pos. With starts 0 and 4: pos 4 gives
    // the second paragraph at offset 0, and pos 3 gives the first at offset 3, its end.
    const auto it = std::upper_bound(FPosStarts.begin(), FPosStarts.end(), static_cast<std::int64_t>(pos));
    const size_t idx = static_cast<size_t>(it - FPosStarts.begin()) - 1;
    TParagraph* p = FPosPars[idx];
    const std::int64_t off = pos - FPosStarts[idx];
    // An offset beyond a paragraph that is not last is clamped to its length; beyond the last
    // indexed paragraph, the end of the last top-level paragraph is used.
    if (off > p->CharCount() && idx + 1 == FPosPars.size()) {  // beyond the end
        TParagraph* last = LastPar();
        posinpar = last->CharCount();
        return last;
    }
    posinpar = static_cast<int>(std::min<std::int64_t>(off, p->CharCount()));
    FLastGetPositionPar = p;
    FLastGetPositionPos = static_cast<int>(idx);
    return p;
}

// Numbers from scratch. first is the 1-based index of the top-level ancestor, secondNr the 1-based
// index of the ancestor just below it, and child the number of prev() steps from par back to that
// ancestor, i.e. its pre-order offset. A top-level paragraph gets (n, 0, 0).
void TQzRTFDataBlock::FullParagraphNr(const TParagraph* par, TNrCache& c) const {
    c.par = par;
    c.top = par->FirstLevelPar();
    c.first = c.top->SiblingNr() + 1;
    c.second = nullptr;
    c.secondNr = c.child = 0;
    if (par == c.top) return;
    const TParagraph* second = par;
    while (second->ParentPar() != c.top) second = second->ParentPar();
    c.second = second;
    c.secondNr = second->SiblingNr() + 1;
    for (const TParagraph* p = par; p != second; p = p->prev()) ++c.child;
}

void TQzRTFDataBlock::GetParagraphNr(const TParagraph* par, int& firstLevelNr, int& secondLevelNr, int& childNr) const {
    firstLevelNr = secondLevelNr = childNr = 0;
    if (!par) return;
    TNrCache& c = FNrCache;
    const bool valid = c.par && c.version == QzStructureVersion();
    if (!valid || par != c.par) {
        // Walking forward in reading order continues from the last answer.
        if (valid && par == c.par->GetNext()) {
            if (!par->ParentPar()) {
                if (par->PrevPar() == c.top) c = {par, par, nullptr, c.first + 1, 0, 0, c.version};
                else FullParagraphNr(par, c);
            } else if (par->ParentPar() == c.top) {
                if (!par->PrevPar()) c = {par, c.top, par, c.first, 1, 0, c.version};
                else if (par->PrevPar() == c.second) c = {par, c.top, par, c.first, c.secondNr + 1, 0, c.version};
                else FullParagraphNr(par, c);
            } else {
                // A deeper successor shares the ancestors and lies one pre-order step further
                // below the second level.
                c.par = par;  // deeper: same ancestors, one more step back to the second level
                ++c.child;
            }
        } else {
            FullParagraphNr(par, c);
        }
        c.version = QzStructureVersion();
    }
    firstLevelNr = c.first;
    secondLevelNr = c.secondNr;
    childNr = c.child;
}

// Inverse of GetParagraphNr. A secondLevelNr of 0 or below returns the top-level paragraph.
// Numbers out of range return null.
TParagraph* TQzRTFDataBlock::ParagraphFind(int firstLevelNr, int secondLevelNr, int childNr) const {
    if (firstLevelNr < 1) return nullptr;
    // The paragraph after the last answer is the common next request.
    const TNrCache& c = FNrCache;
    if (c.par && c.version == QzStructureVersion()) {
        if (c.first == firstLevelNr && c.secondNr == secondLevelNr && c.child == childNr)
            return const_cast<TParagraph*>(c.par);
        if (TParagraph* n = c.par->GetNext()) {
            int f = 0, s = 0, k = 0;
            GetParagraphNr(n, f, s, k);
            if (f == firstLevelNr && s == secondLevelNr && k == childNr) return n;
        }
    }
    TParagraph* p = FFirstPar;
    // The top-level paragraph is reached by counting siblings from the first.
    for (int i = 1; p && i < firstLevelNr; ++i) p = p->NextPar();
    if (!p || secondLevelNr <= 0) return p;
    p = p->GetChildren(secondLevelNr - 1);
    TParagraph* const second = p;
    // childNr counts pre-order steps inside the second-level subtree. When a branch is exhausted,
    // the walk climbs until a next sibling exists, and it stops at second itself.
    for (int i = 0; p && i < childNr; ++i) {  // pre-order inside second's subtree
        if (p->ChildPar()) { p = p->ChildPar(); continue; }
        while (p != second && !p->NextPar()) p = p->ParentPar();
        p = p == second ? nullptr : p->NextPar();
    }
    if (p) {
        int f = 0, s = 0, k = 0;
        // Calling GetParagraphNr stores the found paragraph in the cache, so a query for its
        // successor is answered without walking.
        GetParagraphNr(p, f, s, k);  // remembered for the next request
    }
    return p;
}

// Table and row containers are skipped, and a break is counted only between counted paragraphs,
// unlike the position index. Example: paragraphs of 3 and 5 characters give 9. The result is
// capped at INT_MAX.
int TQzRTFDataBlock::TextLength() const {
    std::int64_t n = 0;
    bool first = true;
    for (TParagraph* p = FFirstPar; p; p = p->GetNext()) {
        if (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow) continue;
        n += p->CharCount() + (first ? 0 : 1);
        first = false;
    }
    return static_cast<int>(std::min<std::int64_t>(n, INT_MAX));
}

std::u16string TQzRTFDataBlock::AsWidestring(std::u16string_view parBreakText) const {
    std::u16string out;
    bool first = true;
    for (TParagraph* p = FFirstPar; p; p = p->GetNext()) {
        // Only standard paragraphs contribute text; parBreakText goes between them and not after
        // the last.
        if (p->ParagraphType() != qzIsSTDPar) continue;
        if (!first) out += parBreakText;
        out.append(p->CharItem(), static_cast<size_t>(p->CharCount()));
        first = false;
    }
    return out;
}

bool TQzRTFDataBlock::Validate(const TParagraph* par) const {
    if (!par) return false;
    // A paragraph belongs here only when it names this block and its top-level ancestor's chain
    // starts at this block's first paragraph.
    return par->RTFDataBlock() == this && par->FirstLevelPar()->FirstSibling() == FFirstPar;
}

// ================================================================ document

TQzRTFDataCollection::TQzRTFDataCollection() {
    FHeader = std::make_unique<TTextHeader>(this);
    FTempSectProps = std::make_unique<TQzRTFSectionProps>(this, FHeader.get());
    InitSpecialTextAttr();
}

TQzReferencedObjects& TQzRTFDataCollection::ReferencedObjects() {
    // Created on first request and kept until the document is destroyed.
    if (!FReferencedObjects) FReferencedObjects = std::make_unique<TQzReferencedObjects>();
    return *FReferencedObjects;
}

TQzRTFDataCollection::~TQzRTFDataCollection() {
    BroadcastToEngines(qzmsgDestroying);
    // Block destructors broadcast as well; FDestroying silences them after the first notification.
    FDestroying = true;
    // Records hold copies that refer to the props: they go first.
    if (FUndo && FUndo->FGlobalUndoStack) FUndo->FGlobalUndoStack->ClearSource(this);
    FUndo.reset();
    FRTFEngines.clear();
    // Blocks are freed last first, and the props are detached only after every block is gone.
    while (!FBlocks.empty()) {
        std::unique_ptr<TQzRTFDataBlock> b = std::move(FBlocks.back());
        FBlocks.pop_back();
        b.reset();
    }
    FReferencedObjects.reset();
    FDefaultAttr.reset();
    FANSITextAttr.reset();
    if (FRTFProps) FRTFProps->DetachRTFData(this);
}

void TQzRTFDataCollection::SetRTFProps(std::shared_ptr<TQzRTFProps> props) {
    if (props == FRTFProps) return;
    // The character attribute interfaces belong to the old props, so they are rebuilt empty for
    // the new ones. Each block is repointed, and the header layout is recalculated.
    if (FRTFProps) FRTFProps->DetachRTFData(this);
    FDefaultAttr.reset();
    FANSITextAttr.reset();
    FRTFProps = std::move(props);
    if (FRTFProps) {
        FRTFProps->AttachRTFData(this);
        FDefaultAttr = std::make_unique<TQzOwnedCharAttrInterface>(FRTFProps.get(), TQzCharAttr{});
        FANSITextAttr = std::make_unique<TQzOwnedCharAttrInterface>(FRTFProps.get(), TQzCharAttr{});
    }
    for (auto& b : FBlocks) b->FRTFProps = FRTFProps.get();
    FHeader->RecalcLayout(true);
}

void TQzRTFDataCollection::MakeRTFProps() { SetRTFProps(TQzRTFProps::Create()); }

int TQzRTFDataCollection::PropsTextAreaWidth() const {
    return FHeader->PageWidth() - FHeader->LeftMargin() - FHeader->RightMargin();
}

// ---------------------------------------------------------------- blocks

TQzRTFDataBlock* TQzRTFDataCollection::Find(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                                            int usedForSectionID) const {
    for (auto& b : FBlocks) {
        if (b->FKind != kind) continue;
        // Body blocks match regardless of range. The name "*" matches any name, while the section
        // id must match exactly.
        if (kind != qzIsBody && b->FRange != range) continue;
        if (b->FUsedForSectionID != usedForSectionID) continue;
        if (name != u"*" && !SameText(b->FName, name)) continue;
        return b.get();
    }
    // A failed lookup for the last-page footer also resets the stored last-page footer height to
    // 0.
    if (kind == qzIsFooter && range == qzraOnLastPage)
        const_cast<TQzRTFDataCollection*>(this)->FLastPageFooterHeight = 0;
    return nullptr;
}

TQzRTFDataBlock* TQzRTFDataCollection::FindAny(TQzPagePropertyKinds kinds, TQzPagePropertyRanges ranges) const {
    for (auto& b : FBlocks)
        if (b->FKind <= 7 && b->FRange <= 15 && (kinds & (1u << b->FKind)) && (ranges & (1u << b->FRange))) return b.get();
    return nullptr;
}

TQzRTFDataBlock* TQzRTFDataCollection::FindAnyName(std::u16string_view name) const {
    for (auto& b : FBlocks)
        if (SameText(b->FName, name)) return b.get();
    return nullptr;
}

TQzRTFDataBlock* TQzRTFDataCollection::FindItemID(int id) const {
    for (auto& b : FBlocks)
        if (b->FID == id) return b.get();
    return nullptr;
}

TQzRTFDataBlock* TQzRTFDataCollection::Append(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                                              int sectionID) {
    // Always adds a new block, even when an equal one exists, and tells the engines.
    FBlocks.push_back(std::make_unique<TQzRTFDataBlock>(this));
    TQzRTFDataBlock* b = FBlocks.back().get();
    b->FKind = kind;
    b->FRange = range;
    b->FName = name;
    b->FUsedForSectionID = sectionID;
    BroadcastToEngines(qzmsgBlockAppended, b);
    return b;
}

TQzRTFDataBlock* TQzRTFDataCollection::Get(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name) {
    return Get(kind, range, name, 0);
}

TQzRTFDataBlock* TQzRTFDataCollection::Get(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                                           int sectionID) {
    // For the unnamed all-pages body, the cached FBody is returned while it still belongs to the
    // document. Reformatting is requested only when a block had to be created.
    const bool isBody = kind == qzIsBody && range == qzraOnAllPages && name.empty();
    if (isBody && FBody && Verify(FBody)) return FBody;
    TQzRTFDataBlock* b = Find(kind, range, name, sectionID);
    if (!b) {
        b = Append(kind, range, name, sectionID);
        ReformatAll(false);
    }
    if (isBody && b->FRange == qzraOnAllPages && b->FName.empty()) FBody = b;
    return b;
}

TQzRTFDataBlock* TQzRTFDataCollection::Get(TQzPagePropertyKind kind, TQzPagePropertyRange range, int sectionID) {
    // Ignores names. Unlike the named Get, creating a block here sends no reformat request.
    for (auto& b : FBlocks)
        if (b->FKind == kind && b->FRange == range && b->FUsedForSectionID == sectionID) {
            if (kind == qzIsBody && range == qzraOnAllPages) FBody = b.get();
            return b.get();
        }
    TQzRTFDataBlock* b = Append(kind, range, u"", sectionID);
    if (kind == qzIsBody && range == qzraOnAllPages) FBody = b;
    return b;
}

void TQzRTFDataCollection::FreeBlock(TQzRTFDataBlock* block) {
    TakeBlock(block).reset();
}

// Ownership passes to the caller, and FBody is cleared if it was this block. Returns null for a
// block of another document.
std::unique_ptr<TQzRTFDataBlock> TQzRTFDataCollection::TakeBlock(TQzRTFDataBlock* block) {
    for (auto it = FBlocks.begin(); it != FBlocks.end(); ++it)
        if (it->get() == block) {
            std::unique_ptr<TQzRTFDataBlock> b = std::move(*it);
            FBlocks.erase(it);
            if (FBody == block) FBody = nullptr;
            return b;
        }
    return nullptr;
}

void TQzRTFDataCollection::DeleteRTFData(TQzRTFDataBlock*& block) {
    if (block && Verify(block)) {
        // The selection is hidden before the block with the cursor goes. The caller's pointer is
        // nulled even when the block was not found.
        if (FCursor.RTFData() == block) FCursor.HideSelection();
        FreeBlock(block);
    }
    block = nullptr;
}

void TQzRTFDataCollection::DeleteText(TQzPagePropertyKind kind, TQzPagePropertyRange range, int usedForSectionID) {
    for (auto& b : FBlocks)
        if (b->FKind == kind && b->FRange == range && b->FUsedForSectionID == usedForSectionID) {
            FreeBlock(b.get());
            // Only the first matching block is freed.
            return;
        }
}

void TQzRTFDataCollection::DeleteTexts(int usedForSectionID) {
    // Backwards, because FreeBlock erases from FBlocks.
    for (int i = BlockCount() - 1; i >= 0; --i)
        if (Block(i)->FUsedForSectionID == usedForSectionID) FreeBlock(Block(i));
}

bool TQzRTFDataCollection::Verify(const TQzRTFDataBlock* block) const {
    return std::any_of(FBlocks.begin(), FBlocks.end(), [&](auto& b) { return b.get() == block; });
}

bool TQzRTFDataCollection::VerifyPar(const TParagraph* par) const {
    return par && Verify(par->RTFDataBlock()) && par->RTFDataBlock()->Validate(par);
}

// pagenr is zero-based, while the event and page names use the 1-based number. A handled event
// decides alone, even with a null block.
TQzRTFDataBlock* TQzRTFDataCollection::FindSpecialText(TParagraph* currentFormatPar, int currentFormatPosInPar, int pagenr,
                                                       TQzPagePropertyKind kind, bool lastPage, bool& hideTextOnLastPage,
                                                       int usedForSectionID) {
    hideTextOnLastPage = false;
    FSpecialTextChosenByApp = false;
    TQzRTFDataBlock* evBlock = nullptr;
    if (OnGetSpecialText) {
        bool handled = false;
        OnGetSpecialText(*this, currentFormatPar, currentFormatPosInPar, kind, pagenr + 1, lastPage, evBlock, handled);
        if (handled) {
            FSpecialTextChosenByApp = true;
            return evBlock;
        }
    }
    // A block named "#" plus the 1-based page number is specific to that page and wins over
    // range-based blocks. Example: pagenr 2 looks for "#3".
    const std::u16string pageName = u"#" + Num16(static_cast<long long>(pagenr) + 1);
    if ((kind == qzIsHeader && HasOption(qzfAutomaticHeaderOnEachPage)) ||
        (kind == qzIsFooter && HasOption(qzfAutomaticFooterOnEachPage))) {
        // With automatic headers or footers per page, a missing page block is created with an
        // emptied first paragraph.
        TQzRTFDataBlock* b = Find(kind, qzraOnGivenPageNr, pageName, 0);
        if (!b) {
            b = Get(kind, qzraOnGivenPageNr, pageName, 0);
            b->FirstPar()->Clear();
        }
        return b;
    }
    if (TQzRTFDataBlock* b = Find(kind, qzraOnGivenPageNr, pageName, 0)) return b;
    const int sec = usedForSectionID;
    auto F = [&](TQzPagePropertyRange r) { return Find(kind, r, u"*", sec); };
    // An odd zero-based number is an even page: pagenr 1 is page 2.
    const bool evenPage = (pagenr & 1) != 0;
    TQzRTFDataBlock* b = nullptr;
    // On page 1 without a section: first-page block, else last-page block when the page is also
    // last, else odd-pages block. On later pages in a section: even or odd, then all pages.
    if (pagenr == 0 && sec <= 0) {
        b = F(qzraOnFirstPage);
        if (!b) b = lastPage ? F(qzraOnLastPage) : F(qzraOnOddPages);
    } else if (pagenr == 0) {
        b = F(qzraOnFirstPage);
        if (!b) b = F(qzraOnOddPages);
        if (!b) b = F(qzraOnAllPages);
    } else if (sec > 0) {
        b = F(evenPage ? qzraOnEvenPages : qzraOnOddPages);
        if (!b) b = F(qzraOnAllPages);
    } else {
        b = lastPage ? F(qzraOnLastPage) : F(qzraNotOnFirstAndLastPages);
    }
    if (!b) b = F(evenPage ? qzraOnEvenPages : qzraOnOddPages);
    // A block the event offered without handling is used only when no range-based choice was
    // found.
    if (!b) b = evBlock;
    if (b) return b;
    // A final scan accepts the first block of this kind and section whose range fits the page at
    // all.
    for (auto& blk : FBlocks) {
        if (blk->FKind != kind || blk->FUsedForSectionID != sec) continue;
        const TQzPagePropertyRange r = blk->FRange;
        if (r == qzraOnAllPages || (r == qzraOnOddPages && !evenPage) || (r == qzraOnEvenPages && evenPage) ||
            (r == qzraOnFirstPage && pagenr == 0) || (r == qzraNotOnLastPage && !lastPage) ||
            (r == qzraNotOnFirstPage && pagenr > 0))
            return blk.get();
    }
    return nullptr;
}

bool TQzRTFDataCollection::HasSpecialTextForLastPage() const {
    for (auto& b : FBlocks)
        if ((b->FKind == qzIsHeader || b->FKind == qzIsFooter) &&
            (b->FRange == qzraOnLastPage || b->FRange == qzraNotOnFirstAndLastPages || b->FRange == qzraNotOnLastPage))
            return true;
    return false;
}

// Engines hear the body selection before the cursor moves into the body block, which is created if
// missing.
void TQzRTFDataCollection::SelectBody() {
    BroadcastToEngines(qzmsgSelectBody);
    FCursor.SetRTFData(Get(qzIsBody, qzraOnAllPages, u""));
}

// The first paragraph of the first block, in block order, that has any paragraph.
TParagraph* TQzRTFDataCollection::FirstPar() const {
    for (auto& b : FBlocks)
        if (b->FFirstPar) return b->FFirstPar;
    return nullptr;
}

// Only body, header and footer blocks are checked; other kinds do not make the document non-empty.
bool TQzRTFDataCollection::Empty() const {
    for (auto& b : FBlocks)
        if ((b->FKind == qzIsBody || b->FKind == qzIsHeader || b->FKind == qzIsFooter) && !b->Empty()) return false;
    return true;
}

// Finds the highest numeric suffix after the prefix, ignoring case and reading at most 10
// characters; a non-numeric suffix counts as 0. Example: Text1, text7 and TextA with prefix Text
// give Text8.
std::u16string TQzRTFDataCollection::UniqueName(TQzPagePropertyKind kind, std::u16string_view preStr) const {
    long long best = 0;
    const std::u16string pre = ToLowerFull(preStr);
    for (auto& b : FBlocks) {
        if (b->FKind != kind || b->FName.size() < preStr.size()) continue;
        if (ToLowerFull(std::u16string_view(b->FName).substr(0, preStr.size())) != pre) continue;
        const std::u16string_view rest = std::u16string_view(b->FName).substr(preStr.size(), 10);
        long long v = 0;
        bool numeric = !rest.empty();
        for (char16_t c : rest) {
            if (c < u'0' || c > u'9') { numeric = false; break; }
            v = v * 10 + (c - u'0');
        }
        best = std::max(best, numeric ? v : 0);
    }
    return std::u16string(preStr) + Num16(best + 1);
}

// Numbers are 1-based and stored lowercase, so names differing only in case share one number. An
// empty name is 0, and an unknown name is appended.
int TQzRTFDataCollection::GetAClassNr(std::u16string_view name) {
    if (name.empty()) return 0;
    const std::u16string low = ToLowerFull(name);
    for (size_t i = 0; i < FAClasses.size(); ++i)
        if (FAClasses[i] == low) return static_cast<int>(i + 1);
    FAClasses.push_back(low);
    return static_cast<int>(FAClasses.size());
}

std::u16string TQzRTFDataCollection::GetAClassName(int nr) const {
    return nr >= 1 && nr <= static_cast<int>(FAClasses.size()) ? FAClasses[static_cast<size_t>(nr - 1)] : std::u16string();
}

int TQzRTFDataCollection::TableCount() {
    // Rebuilt only after a structure change. Lists every table paragraph of every block in reading
    // order, nested tables included.
    if (FTableListVersion != QzStructureVersion()) {
        FTableList.clear();
        for (auto& b : FBlocks)
            for (TParagraph* p = b->FFirstPar; p; p = p->GetNext())
                if (p->ParagraphType() == qzIsTable) FTableList.push_back(p);
        FTableListVersion = QzStructureVersion();
    }
    return static_cast<int>(FTableList.size());
}

TParagraph* TQzRTFDataCollection::GetTable(int index) {
    return index >= 0 && index < TableCount() ? FTableList[static_cast<size_t>(index)] : nullptr;
}

int TQzRTFDataCollection::LoopAllPar(
    const std::function<bool(TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph&)>& callBack, TQzRTFDataBlock* onlyFrom) {
    // Blocks are visited last first. The next paragraph is read before the callback, so the walk
    // does not depend on the current paragraph's links afterwards. A false return stops the walk,
    // and the result is 0 either way.
    for (int i = BlockCount() - 1; i >= 0; --i) {
        TQzRTFDataBlock* b = Block(i);
        if (onlyFrom && b != onlyFrom) continue;
        for (TParagraph* p = b->FFirstPar; p;) {
            TParagraph* next = p->GetNext();
            if (!callBack(*this, *b, *p)) return 0;
            p = next;
        }
    }
    return 0;
}

namespace {
template <class Pred>
TParagraph* SearchBlocks(TQzRTFDataCollection& d, TQzRTFDataBlock* startWith, Pred pred) {
    auto inBlock = [&](TQzRTFDataBlock* b) -> TParagraph* {
        for (TParagraph* p = b->FirstParOrNull(); p; p = p->GetNext())
            if (pred(*p)) return p;
        return nullptr;
    };
    // startWith is searched first, if it belongs to the document; the other blocks follow in order
    // and skip it.
    if (startWith && d.Verify(startWith))
        if (TParagraph* p = inBlock(startWith)) return p;
    for (int i = 0; i < d.BlockCount(); ++i)
        if (d.Block(i) != startWith)
            if (TParagraph* p = inBlock(d.Block(i))) return p;
    return nullptr;
}
}  // namespace

TParagraph* TQzRTFDataCollection::FindParByName(std::u16string_view name, TQzRTFDataBlock* startWith) {
    // An empty name never matches, so it returns null.
    return SearchBlocks(*this, startWith, [&](const TParagraph& p) { return !name.empty() && SameText(p.GetName(), name); });
}

TParagraph* TQzRTFDataCollection::FindParWithText(std::u16string_view findText, TQzRTFDataBlock* startWith) {
    // The search is case-sensitive within each paragraph separately, so text spanning a break is
    // not found. An empty findText matches the first paragraph.
    return SearchBlocks(*this, startWith, [&](const TParagraph& p) {
        return std::u16string_view(p.CharItem() ? p.CharItem() : u"", static_cast<size_t>(p.CharCount())).find(findText) !=
               std::u16string_view::npos;
    });
}

// ---------------------------------------------------------------- transactions

void TQzRTFDataCollection::TransactionStart() {
    FInTransaction = true;
    // Each start takes a new id, so blocks of earlier transactions are not rolled back with this
    // one.
    ++FTransactionID;
}

void TQzRTFDataCollection::TransactionRollback() {
    if (!FInTransaction) return;
    // Blocks created under the current id are freed; blocks created earlier stay.
    for (int i = BlockCount() - 1; i >= 0; --i)
        if (Block(i)->FTransactionID == FTransactionID) FreeBlock(Block(i));
    FInTransaction = false;
}

void TQzRTFDataCollection::TransactionCommit(bool deleteOldHeaderFooter, bool deleteNewHeaderFooter) {
    if (!FInTransaction) return;
    // Only unnamed header and footer blocks are affected. Older ones are freed, and ones made in
    // this transaction go too only with deleteNewHeaderFooter.
    if (deleteOldHeaderFooter) {
        for (int i = BlockCount() - 1; i >= 0; --i) {
            TQzRTFDataBlock* b = Block(i);
            if ((b->FKind != qzIsHeader && b->FKind != qzIsFooter) || !b->FName.empty()) continue;
            const bool isNew = b->FTransactionID == FTransactionID;
            if (!isNew || deleteNewHeaderFooter) FreeBlock(b);
        }
    }
    // Surviving blocks lose the mark, so a later rollback leaves them alone.
    for (auto& b : FBlocks)
        if (b->FTransactionID == FTransactionID) b->FTransactionID = 0;
    FInTransaction = false;
}

// ---------------------------------------------------------------- notifications

void TQzRTFDataCollection::SetRTFEngine(IQzDataListener* engine, bool attach) {
    if (!engine) return;
    auto it = std::find(FRTFEngines.begin(), FRTFEngines.end(), engine);
    if (attach) {
        // An engine is attached once at most.
        if (it == FRTFEngines.end()) FRTFEngines.push_back(engine);
        return;
    }
    if (it == FRTFEngines.end()) return;
    // During a broadcast the slot is nulled instead of erased, so the loop's indices stay valid.
    if (FBroadcastDepth > 0) *it = nullptr;  // compacted when the broadcast ends
    else FRTFEngines.erase(it);
}

int TQzRTFDataCollection::EngineCount() const {
    return static_cast<int>(std::count_if(FRTFEngines.begin(), FRTFEngines.end(), [](auto* e) { return e != nullptr; }));
}

void TQzRTFDataCollection::BroadcastToEngines(int code, void* param, IQzDataListener* exceptFor) {
    if (FDestroying) return;
    // Repaint and reformat notifications are dropped while updates are locked; EndUpdateData sends
    // them when the lock count reaches zero.
    if ((code == qzmsgRepaint || code == qzmsgReformat) && FLockedInt > 0) return;
    if (code == qzmsgRepaint) {
        if (FInRepaint) return;  // no re-entry of the repaint notification
        FInRepaint = true;
    }
    // The guard runs even if a listener throws. It clears the repaint flag and, at the outermost
    // depth, removes the slots nulled by detaching.
    struct Guard {
        TQzRTFDataCollection& d;
        int code;
        ~Guard() {
            if (code == qzmsgRepaint) d.FInRepaint = false;
            if (--d.FBroadcastDepth == 0)
                d.FRTFEngines.erase(std::remove(d.FRTFEngines.begin(), d.FRTFEngines.end(), nullptr), d.FRTFEngines.end());
        }
    } guard{*this, code};
    ++FBroadcastDepth;
    const size_t n = FRTFEngines.size();  // engines attached meanwhile wait for the next notification
    // Both bounds are checked because the list may shrink during the loop.
    for (size_t i = 0; i < n && i < FRTFEngines.size(); ++i) {
        IQzDataListener* e = FRTFEngines[i];
        if (e && e != exceptFor) e->DataNotification(*this, code, param);
    }
}

void TQzRTFDataCollection::ReformatAll(bool initializeAll) {
    BroadcastToEngines(initializeAll ? qzmsgReformatAll : qzmsgReformat);
    BroadcastToEngines(qzmsgRepaint);
}

void TQzRTFDataCollection::EndUpdateData() {
    // Extra calls below zero are ignored. Only the call that reaches zero sends one reformat and
    // one repaint.
    if (FLockedInt <= 0) return;
    if (--FLockedInt == 0) {
        BroadcastToEngines(qzmsgReformat);
        BroadcastToEngines(qzmsgRepaint);
    }
}

void TQzRTFDataCollection::StatusMsg(int code, std::u16string_view msg) {
    if (!OnStatus || msg.empty()) return;
    // The callback receives the milliseconds since the previous status message on the steady
    // clock; the first message gets 0.
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    const std::uint32_t ms = FStatusTimeSet ? static_cast<std::uint32_t>(now - FStatusTime) : 0;
    FStatusTime = now;
    FStatusTimeSet = true;
    OnStatus(*this, code, ms, msg);
}

// Default display attributes for each special text kind, including the marker texts shown around
// coded text and the colors that set them apart.
void TQzRTFDataCollection::InitSpecialTextAttr() {
    auto& a = FASpecialTextAttr;
    a[qzHiddenText].Hidden = true;
    a[qzFootnote].SuperScript = tsTRUE;
    a[qzInsertpoints].UseTextColor = true;
    a[qzInsertpoints].TextColor = clRed;
    a[qzInsertpoints].CodeOpeningText = u"\u00AB";
    a[qzInsertpoints].CodeClosingText = u"\u00BB";
    a[qzInsertpoints].CodeSingularText = u":";
    auto& h = a[qzHyperlink];
    h.Underline = tsTRUE;
    h.UseUnderlineColor = true;
    h.UnderlineColor = clBlue;
    h.HotUnderline = tsTRUE;
    h.HotUnderlineColor = clRed;
    h.HotTextColor = clRed;
    h.CodeOpeningText = u"[a]";
    h.CodeClosingText = u"[/a]";
    h.CodeSingularText = u"[a/]";
    h.CodeTextColor = clRed;
    a[qzSPANStyle].CodeOpeningText = u"[s %Y]";
    a[qzSPANStyle].CodeClosingText = u"[/s]";
    a[qzSPANStyle].CodeSingularText = u"[s/]";
    a[qzSPANStyle].CodeTextColor = clGray;
    auto& pr = a[qzProtectedText];
    pr.CodeOpeningText = u"\u00AB";
    pr.CodeClosingText = u"\u00BB";
    pr.CodeSingularText = u"\u00D3";
    pr.CodeTextFont = u"Wingdings 2";
    pr.CodeTextCharset = 2;
    pr.CodeTextColor = clRed;
    a[qzBookmarkedText].CodeOpeningText = u"[b:%N]";
    a[qzBookmarkedText].CodeClosingText = u"[/b]";
    a[qzBookmarkedText].CodeSingularText = u"[b:%N/]";
    a[qzBookmarkedText].CodeTextColor = clGreen;
    a[qzInsertedText].TextColor = clGreen;
    a[qzDeletedText].StrikeOut = tsTRUE;
    a[qzDeletedText].UseStrikeOutColor = true;
    a[qzDeletedText].StrikeOutColor = clRed;
    a[qzWordHighlight].BackgroundColor = clYellow;
    a[qzWordHighlight].UseBackgroundColor = true;
}

void TQzRTFDataCollection::SetSpecialTextAttr(TQzSpecialCharacterAttrKind kind, const TCharacterAttr& value) {
    TCharacterAttr v = value;
    // For footnotes, insert points and field objects, a changed text color is also used as the
    // code text color.
    if ((kind == qzFootnote || kind == qzInsertpoints || kind == qzFieldTextObjects) &&
        v.TextColor != FASpecialTextAttr[kind].TextColor)
        v.CodeTextColor = v.TextColor;
    FASpecialTextAttr[kind] = v;
    BroadcastToEngines(qzmsgReformat);
}

// ---------------------------------------------------------------- Clear

void TQzRTFDataCollection::ClearVariablesForClear() {
    // A locked collection is left as is. The walk goes backwards because Delete shifts later
    // items. Items with qzxDoNotClear stay whole, and items with qzxDoNotRemoveOnClear keep only
    // their name.
    if (FRTFVariables.FLocked) return;
    for (int i = FRTFVariables.Count() - 1; i >= 0; --i) {
        TQzRTFExtraDataItem* it = FRTFVariables.Item(i);
        if (it->FOptions & qzxDoNotClear) continue;
        if (it->FOptions & qzxDoNotRemoveOnClear) it->Clear();
        else FRTFVariables.Delete(i);
    }
}

// New props need both styles and page info cleared, so the check throws before anything is
// changed.
void TQzRTFDataCollection::Clear(bool styles, bool pageInfo, std::shared_ptr<TQzRTFProps> newRTFProps) {
    // Validate before anything changes.
    if (newRTFProps && (!styles || !pageInfo))
        throw Error("When a new RTFProp object should be set all data must be deleted");
    // Records name paragraphs and attribute words of the text that goes now.
    if (FUndo) {
        FUndo->FUndoCompleteLock = 0;
        UndoClear();
    }
    FCursor.HideSelection();
    FCursor.active_paragraph = nullptr;
    FCursor.active_posinpar = 0;
    FBody = nullptr;
    BroadcastToEngines(qzmsgClearStart);
    while (!FBlocks.empty()) FreeBlock(FBlocks.back().get());
    FLastSectionID = 0;
    if (newRTFProps) SetRTFProps(std::move(newRTFProps));
    if (styles && FRTFProps && !FRTFProps->Locked()) {
        ClearVariablesForClear();
        // The current values are copied out before the attribute tables are cleared and set again
        // once the interfaces are unlocked.
        const TQzCharAttr ansi = FANSITextAttr->CA(), def = FDefaultAttr->CA();
        FRTFProps->ParStyles().Clear();
        // Props shared with other documents keep their attribute cache: their
        // attribute words would otherwise name other records.
        if (FRTFProps->AttachedRTFDataCount() <= 1) {
            FRTFProps->Attributes().Clear();
            FRTFProps->FontCache().Clear();
            // Init leaves the default numbering to be re-created on first use.
            FRTFProps->Init({}, HasOption(qzfAlwaysFormatWithScreenRes));
        } else {
            FRTFProps->NumberStyles().InitOutlineStyles(false);
        }
        FANSITextAttr->SetLocked(false);
        FDefaultAttr->SetLocked(false);
        FANSITextAttr->SetCA(ansi);
        FDefaultAttr->SetCA(def);
    }
    if (pageInfo) FHeader->Clear();
    FSectionProperties.clear();
    FSectionIndex.clear();
    FModified = false;
    FTableList.clear();
    // The all-ones version never equals a real one, so the next TableCount rebuilds the list.
    FTableListVersion = ~0ull;
    BroadcastToEngines(qzmsgClearEnd);
}

// ---------------------------------------------------------------- sections

void TQzRTFDataCollection::AppendSection(std::unique_ptr<TQzRTFSectionProps> s) {
    // The index maps a section id to its vector position. If the id is already in the index,
    // emplace keeps the old entry.
    FSectionIndex.emplace(s->SectionID(), FSectionProperties.size());
    FSectionProperties.push_back(std::move(s));
}

TQzRTFSectionProps* TQzRTFDataCollection::GetSectionProps(int id) {
    // An id of 0 or below yields the header. A missing section is created with the header's
    // layout.
    if (TQzRTFSectionProps* found = FindSectionProps(id)) return found;
    auto s = std::make_unique<TQzRTFSectionProps>(this, FHeader.get());
    s->CopyLayoutData(*FHeader);
    s->SetSectionID(id);
    FLastSectionID = std::max(FLastSectionID, id);  // later sections never reuse the id
    AppendSection(std::move(s));
    return FSectionProperties.back().get();
}

TQzRTFSectionProps* TQzRTFDataCollection::FindSectionProps(int id) const {
    if (id <= 0) return FHeader.get();
    const auto it = FSectionIndex.find(id);
    if (it == FSectionIndex.end()) return nullptr;
    // The indexed entry is used only while its id still matches; otherwise the list is searched.
    TQzRTFSectionProps* s = FSectionProperties[it->second].get();
    if (s->SectionID() == id) return s;
    // The id was changed after the section joined the list.
    for (auto& e : FSectionProperties)
        if (e->SectionID() == id) return e.get();
    return nullptr;
}

TQzRTFSectionProps* TQzRTFDataCollection::GetLogicalPageProps() {
    TParagraph* p = FCursor.active_paragraph;
    // Page properties come from a section only when the cursor is in a header or footer block of
    // that section; otherwise the header is used.
    if (!p || !Verify(p->RTFDataBlock())) return FHeader.get();
    TQzRTFDataBlock* b = p->RTFDataBlock();
    if (b->Kind() == qzIsHeader || b->Kind() == qzIsFooter) {
        TQzRTFSectionProps* s = FindSectionProps(b->FUsedForSectionID);
        return s ? s : FHeader.get();
    }
    return FHeader.get();
}

TQzRTFSectionProps* TQzRTFDataCollection::AddSectionProps() {
    // Takes the first free id above the last one handed out. Example: with last id 3 and sections
    // 4 and 5 present, the new section gets 6.
    int id = FLastSectionID + 1;
    while (FindSectionProps(id)) ++id;
    FLastSectionID = id;
    auto s = std::make_unique<TQzRTFSectionProps>(this, FHeader.get());
    s->CopyLayoutData(*FHeader);
    s->SetSectionID(id);
    AppendSection(std::move(s));
    return FSectionProperties.back().get();
}

void TQzRTFDataCollection::DeleteSectionProps(int id) {
    if (id <= 0) return;
    std::erase_if(FSectionProperties, [&](auto& s) { return s->SectionID() == id; });
    // Erasing shifts positions, so the index is rebuilt from scratch.
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSectionProperties.size(); ++i)
        FSectionIndex.emplace(FSectionProperties[i]->SectionID(), i);
}

void TQzRTFDataCollection::ClearSectionProps() {
    // Paragraphs lose their section marks too, so none refers to a removed section.
    for (auto& b : FBlocks)
        for (TParagraph* p = b->FFirstPar; p; p = p->GetNext()) {
            p->ExcludeProp(paprNewSection);
            p->SectionID = 0;
        }
    FSectionProperties.clear();
    FSectionIndex.clear();
}

TQzRTFSectionProps* TQzRTFDataCollection::GetSectionProperty(int index) const {
    // Indexes the section list, not section ids.
    if (index < 0 || index >= SectionPropertyCount())
        throw Error("Wrong index in GetSectionProperty!\r(Hint: Use GetSectionProps() with par.SectionID)");
    return FSectionProperties[static_cast<size_t>(index)].get();
}

bool TQzRTFDataCollection::HasLandscapeSections() const {
    // Only sections that set their own page size are checked for landscape.
    return std::any_of(FSectionProperties.begin(), FSectionProperties.end(),
                       [](auto& s) { return (s->select() & qzsec_PageSize) && s->Layout.landscape; });
}

TQzRTFSectionProps* TQzRTFDataCollection::StartNewSection(TParagraph* par) {
    TQzRTFSectionProps* s = AddSectionProps();
    if (par) {
        // Inside a table cell the section mark goes on the row.
        TParagraph* target = par->IsCell() && par->ParentRow() ? par->ParentRow() : par;
        target->SectionID = s->SectionID();
        target->IncludeProp(paprNewSection);
    }
    return s;
}

// ---------------------------------------------------------------- loading support

void TQzRTFDataCollection::Assign(TQzRTFDataCollection& source) {
    if (&source == this) return;
    // Styles are cleared only when the props differ.
    Clear(source.RTFProps() != RTFProps(), true);
    IQzReaderWriterRegistry* rw = ReaderWriters();
    for (int i = 0; i < source.BlockCount(); ++i) {
        TQzRTFDataBlock* src = source.Block(i);
        TQzRTFDataBlock* b = Append(src->Kind(), src->FRange, src->FName, 0);
        if (src->Kind() == qzIsBody && src->FRange == qzraOnAllPages && src->FName.empty() && !FBody) FBody = b;
        std::string bytes;
        // Each block is copied by saving it in the native format and loading it into this
        // document; without a registry the blocks stay empty.
        if (!rw || !rw->SaveBlock(source, *src, "ZORVANE", bytes)) continue;
        if (TQzRTFDataBlock* l = rw->LoadBlock(*this, bytes, "ZORVANE")) {
            // The loaded block is taken out so it does not remain as an extra block. Its tree
            // moves into the new block, and the now empty block is destroyed when hold goes out of
            // scope.
            std::unique_ptr<TQzRTFDataBlock> hold = TakeBlock(l);
            b->AdoptChain(l->ReleaseTree(), nullptr);
        }
    }
    if (!rw) StatusMsg(0, u"No reader or writer for the native format: blocks were copied without text");
}

bool TQzRTFDataCollection::CopyBlockContents(TQzRTFDataBlock& source, TQzRTFDataBlock& dest) {
    IQzReaderWriterRegistry* rw = ReaderWriters();
    if (!rw) return false;
    std::string bytes;
    if (!rw->SaveBlock(*this, source, "ZORVANE", bytes)) return false;
    TQzRTFDataBlock* loaded = rw->LoadBlock(*this, bytes, "ZORVANE");
    if (!loaded) return false;
    std::unique_ptr<TQzRTFDataBlock> hold = TakeBlock(loaded);
    // dest is emptied only after loading succeeded; every earlier failure returns false and leaves
    // it unchanged.
    dest.Clear(true);
    dest.AdoptChain(loaded->ReleaseTree(), nullptr);
    hold.reset();
    BroadcastToEngines(qzmsgTextLoaded, &dest);
    return true;
}

TQzRTFSectionProps* TQzRTFDataCollection::AppendAsSection(TQzRTFDataCollection& from, std::uint32_t options) {
    TQzRTFDataBlock* body = Get(qzIsBody, qzraOnAllPages, u"");
    TParagraph* p = body->LastPar();
    if (!p) p = body->FirstPar();
    bool reused = true;
    // The body's last paragraph is reused only when it is the sole, empty, standard paragraph.
    // Otherwise a new paragraph is appended, with a page break unless the options forbid one.
    if (p->prev() || p->CharCount() > 0 || p->ParagraphType() != qzIsSTDPar) {
        p = body->AppendPar(nullptr, p);
        reused = false;
        if (!(options & (qzDontSetPageBreak | qzRemovePageBreak))) p->IncludeProp(paprNewPage);
    }
    TQzRTFSectionProps* sec = StartNewSection(p);
    if (options & qzRemovePageBreak) p->ExcludeProp(paprNewPage);
    sec->Assign(from.Header());
    sec->SetSelect(qzsec_PageSize | qzsec_Margins);
    // Headers and footers of the source become blocks of the new section.
    for (int i = 0; i < from.BlockCount(); ++i) {
        TQzRTFDataBlock* src = from.Block(i);
        if (src->FKind != qzIsHeader && src->FKind != qzIsFooter) continue;
        TQzRTFDataBlock* nb = Append(src->FKind, src->FRange, src->FName, sec->SectionID());
        if (IQzReaderWriterRegistry* rw = ReaderWriters()) {
            std::string bytes;
            if (rw->SaveBlock(from, *src, "ZORVANE", bytes))
                if (TQzRTFDataBlock* l = rw->LoadBlock(*this, bytes, "ZORVANE")) {
                    std::unique_ptr<TQzRTFDataBlock> hold = TakeBlock(l);
                    nb->AdoptChain(l->ReleaseTree(), nullptr);
                }
        }
    }
    IQzReaderWriterRegistry* rw = ReaderWriters();
    std::string bytes;
    // Any body block of the source, whatever its range.
    TQzRTFDataBlock* srcBody = from.FindAny(1u << qzIsBody, ~0u);
    if (rw && srcBody && rw->SaveBlock(from, *srcBody, "ZORVANE-OnlyBody", bytes)) {
        FCursor.SetRTFData(body);
        FCursor.SetPosition(p, 0);
        const char* fmt = (options & qzUseAttributeEvenIfSingleParagraph) ? "ZORVANE" : "ZORVANE-overwriteparattr";
        if (TQzRTFDataBlock* loaded = rw->LoadBlock(*this, bytes, fmt)) {
            int last = 0;
            // The loaded body is inserted at the start of the section's first paragraph.
            InsertRTFData(loaded, body, p, 0, last, false, false);
        }
    } else {
        StatusMsg(0, u"No reader or writer for the native format: the section was added without text");
    }
    BroadcastToEngines(qzmsgTextLoaded);
    if (reused) BroadcastToEngines(qzmsgEmptyParReused);
    return sec;
}

namespace {
// Also true for an empty paragraph.
bool OnlyObjects(const TParagraph& p) {
    for (int i = 0; i < p.CharCount(); ++i)
        if (!p.IsCharObject(i)) return false;
    return true;
}
// False for an empty paragraph. Every character must be a bookmark, text protection or span
// object.
bool OnlyMarkerObjects(const TParagraph& p) {
    if (p.CharCount() == 0) return false;
    for (int i = 0; i < p.CharCount(); ++i) {
        const TQzTextObj* o = p.GetObjectRef(i);
        if (!o) return false;
        const int t = o->ObjType();
        if (t != qzobjBookmark && t != qzobjTextProtection && t != qzobjSPANStyle) return false;
    }
    return true;
}
}  // namespace

TParagraph* TQzRTFDataCollection::InsertRTFData(TQzRTFDataBlock* source, TQzRTFDataBlock* dest, TParagraph* destPar,
                                                int destPosInPar, int& lastPosInPar, bool splitDestPar,
                                                bool useFirstLoadedParProps) {
    // The loaded block leaves the document whatever happens.
    std::unique_ptr<TQzRTFDataBlock> hold = source ? TakeBlock(source) : nullptr;
    lastPosInPar = 0;
    FBody = nullptr;
    if (!dest || !source) return nullptr;
    if (!destPar) {
        destPar = dest->LastPar();
        if (!destPar) destPar = dest->FirstPar();
        destPosInPar = destPar->CharCount();
    }
    destPosInPar = std::clamp(destPosInPar, 0, destPar->CharCount());
    TParagraph* F = source->FirstParOrNull();
    if (!F) {
        lastPosInPar = destPosInPar;
        return destPar;
    }
    const bool several = F->GetNext() != nullptr;
    const bool destEmpty = destPar->CharCount() == 0;
    const bool isCell = destPar->IsTableCell();
    // The loaded paragraph's properties replace the destination's only for an empty paragraph
    // outside a cell that is unstyled or whose next paragraph has a different style.
    const bool takeLoaded =
        destEmpty && !useFirstLoadedParProps && !isCell &&
        (destPar->StyleId() == 0 ||
         (F->NextPar() && destPar->NextPar() && destPar->NextPar()->StyleId() != destPar->StyleId()));
    const bool mergeProps = useFirstLoadedParProps || takeLoaded || OnlyMarkerObjects(*destPar);

    // With splitting and a single loaded paragraph, the text is not merged: it becomes a paragraph
    // of its own, and the second half of the destination or the chain is returned.
    if (splitDestPar && !several) {
        TParagraph* chain = source->ReleaseTree();
        if (destPosInPar < destPar->CharCount()) {
            TParagraph* second = destPar->SplitAt(destPosInPar);
            if (isCell) second->SetPrevPar(chain);
            else destPar->SetNextPar(chain);
            return second;
        }
        if (isCell) destPar->AppendChild(chain);
        else destPar->SetNextPar(chain);
        return chain;
    }
    // a. an empty text box paragraph gets the loaded text as its contents
    TParagraph* box = destPar->ParentPar();
    // Only an empty paragraph that is the sole child of a text box is replaced by the loaded tree.
    if (destEmpty && !destPar->PrevPar() && !destPar->NextPar() && box && box->ParagraphType() == qzIsTextBoxPar) {
        box->SetChildPar(nullptr);
        box->SetChildPar(source->ReleaseTree());
        return nullptr;
    }
    // b. a single table goes before the second half
    if (!F->NextPar() && F->ParagraphType() == qzIsTable) {
        TParagraph* chain = source->ReleaseTree();
        // At the start of a cell, the table becomes the cell's child; elsewhere it goes before the
        // paragraph, split at the position first.
        if (isCell && destPosInPar == 0) {
            destPar->SetChildPar(chain);
            return nullptr;
        }
        if (destPosInPar > 0) destPar = destPar->SplitAt(destPosInPar);
        destPar->SetPrevPar(chain);
        return nullptr;
    }
    // c. one paragraph: its text goes into DestPar
    if (!several) {
        // Example: inserting 5 characters at position 2 leaves the end at 7.
        lastPosInPar = destPosInPar + F->CharCount();
        destPar->Insert(destPosInPar, *F);
        if (takeLoaded) {
            if (isCell) {
                destPar->ADelAllFromTo(1, 59);
                destPar->AMerge(*F, true);
            } else {
                destPar->ACopy(*F, 1, 94);
            }
            destPar->FStyle = F->FStyle;
        } else if (mergeProps) {
            destPar->AMerge(*F, false, 1, 59);
            if (destPar->TabstopCount() == 0) destPar->TabstopAssign(*F);
        }
        return destPar;
    }
    return InsertSeveral(source, destPar, destPosInPar, lastPosInPar, splitDestPar, useFirstLoadedParProps, takeLoaded,
                         mergeProps);
}

// destPar and splitDestPar are updated for the caller. watched follows the last inner loaded
// paragraph, whose end becomes lastPosInPar.
TParagraph* TQzRTFDataCollection::InsertSeveral(TQzRTFDataBlock* source, TParagraph*& destPar, int destPosInPar,
                                                int& lastPosInPar, bool& splitDestPar, bool useFirstLoadedParProps,
                                                bool takeLoaded, bool mergeProps) {
    TParagraph* F = source->FirstParOrNull();
    TParagraph* L = source->LastInnerPar();
    TParagraph* watched = L;
    const bool isCell = destPar->IsTableCell();
    if (destPar->CharCount() == 0) {
        if (isCell) {
            if (F->ParagraphType() == qzIsTable) {
                destPar = destPar->AppendChild(nullptr);
            } else if (mergeProps) {
                destPar->AMerge(*F, false, 1, 59);
                if (destPar->TabstopCount() == 0) destPar->TabstopAssign(*F);
                F->Assign(*destPar);
            }
        }
        // Numbering style and level are kept because the destination takes F's properties; they
        // are restored when F has no numbering and the caller did not ask for the loaded
        // properties.
        int n31 = 0, n32 = 0;
        const bool had31 = destPar->AGet(QzAT_NumberStyle, n31);
        destPar->AGet(QzAT_NumberLevel, n32);
        const bool cell = destPar->IsTableCell();
        // The table flag of the destination survives taking F's properties.
        const TParProp keep = destPar->prop & PaprBit(paprIsTable);
        destPar->Assign(*F);
        destPar->prop |= keep;
        if (!useFirstLoadedParProps && had31 && !destPar->AHasAttrib(QzAT_NumberStyle)) {
            destPar->ASet(QzAT_NumberStyle, n31);
            destPar->ASet(QzAT_NumberLevel, n32);
        }
        if (F->ParagraphType() != qzIsTable || !cell) destPar->SetParagraphType(F->ParagraphType());
        TParagraph* chain = source->ReleaseTree();
        TParagraph* rest = F->NextPar();
        F->UnlinkParagraph();
        if (rest) rest->FPrevPar = nullptr;
        // The first loaded paragraph merges into the empty destination with its text and children;
        // the remaining loaded paragraphs are linked after it, or below it in a cell.
        destPar->JoinFrom(*F);  // text, objects and markers of F
        if (TParagraph* kids = F->ChildPar()) {
            F->FChildPar = nullptr;
            for (TParagraph* k = kids; k; k = k->NextPar()) k->FParentPar = nullptr;
            destPar->AppendChildren(kids);
        }
        if (watched == F) watched = destPar;
        TParagraph::FreeTree(F, destPar);
        (void)chain;
        if (rest) {
            if (cell) destPar->SetChildPar(rest);
            else destPar->SetNextPar(rest);
        }
        splitDestPar = true;
    } else {
        if (mergeProps) {
            if (isCell) {
                destPar->ADelAllFromTo(1, 59);
                if (destPosInPar > 0) destPar->ACopy(*F, 1, 59);
                else destPar->AMerge(*F, true);
            } else {
                destPar->ACopy(*F, 1, 94);
            }
            destPar->FStyle = F->FStyle;
        }
        // A footnote starts with its reference mark: the loaded note text gives it its style.
        if (F->StyleId() != 0 && destPar->RTFDataBlock() && destPar->RTFDataBlock()->Kind() == qzIsFootnote &&
            destPar == destPar->RTFDataBlock()->FirstParOrNull() && OnlyObjects(*destPar))
            destPar->FStyle = F->FStyle;
        // A non-empty destination is split at the position, and the loaded chain goes between the
        // halves.
        destPar->SplitAt(destPosInPar);
        TParagraph* chain = source->ReleaseTree();
        if (isCell) destPar->SetChildPar(chain);
        else destPar->SetNextPar(chain);
        if (watched == F) watched = destPar;
        destPar->DeleteParagraphEnd();
        splitDestPar = true;
    }
    // The last loaded paragraph is joined with what follows. An unstyled one takes the next
    // paragraph's style unless the loaded properties were taken.
    if (watched && watched != destPar) {
        lastPosInPar = watched->CharCount();
        TParagraph* next = watched->NextPar();
        if (!takeLoaded && next && watched->StyleId() == 0 && next->StyleId() != 0) watched->FStyle = next->FStyle;
        if (next) watched->DeleteParagraphEnd();
    } else if (watched) {
        lastPosInPar = watched->CharCount();
    }
    return watched;
}

}  // namespace lumvex
