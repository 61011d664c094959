// The reader base: input binding, character appending, paragraphs, blocks, report groups and the numbering map.
#include "io/reader_base.h"


#include <algorithm>
#include <cstring>
#include <string>

#include "base/limits.h"
#include "base/unicode.h"
#include "document/rtf_props.h"
#include "document/styles.h"

namespace lumvex {

namespace {
// CurrentAttrIndex ORs this into the attribute of every character appended while
// FLoadAsDeletedText is set.
constexpr std::uint32_t kDeletedTextBit = 0x80000000u;  // attribute word: deleted text
// AddUnicodeChar ORs this into the character that follows a set FLastWasHyphen, then clears the
// flag.
constexpr std::uint32_t kAfterHyphenBit = 0x01000000u;  // attribute word: follows a soft hyphen mark

// The capacity a paragraph holding `have` entries gets when it needs room for `need`
// characters: at least double, so a paragraph built in pieces is copied O(log n) times.
// Raises when the paragraph would pass the longest paragraph a reader builds.
int GrownCapacity(int have, std::size_t need) {
    // Checked before any growth, so a paragraph is never given room beyond kMaxParagraphChars; the
    // error passes out of the append to the caller.
    if (need > limits::kMaxParagraphChars)
        throw ReaderWriterError("A paragraph is longer than " + std::to_string(limits::kMaxParagraphChars) +
                                " characters");
    // Example: have 100, need 101 gives max(101, 200) = 200; have 0, need 1 gives 1. Doubling is
    // capped at the limit, and need is already at most the limit, so the result stays within it.
    const std::size_t doubled = std::min<std::size_t>(static_cast<std::size_t>(have) * 2, limits::kMaxParagraphChars);
    return static_cast<int>(std::max(need, doubled));
}
}  // namespace

namespace {
// Shared by the size check in Parse and the running count in TQzStreamSource::Read, so both report
// the same message.
[[noreturn]] void RaiseInputTooLarge(std::uint64_t maxBytes) {
    throw ReaderWriterError("The input is larger than the limit of " + std::to_string(maxBytes) + " bytes");
}
}  // namespace

std::size_t TQzStreamSource::Read(std::uint8_t* buf, std::size_t n) {
    const std::size_t got = FStream.Read(reinterpret_cast<char*>(buf), n);
    // A short or empty read with no error is the end of input; the error code is only consulted
    // when nothing came back.
    if (got == 0 && FStream.ReadError() != 0)
        throw ReaderWriterError(std::string("Read error: ") + std::strerror(FStream.ReadError()));
    // The count runs across all calls, so the cap applies to the whole input rather than to one
    // chunk.
    FRead += got;
    // Reaching exactly FMaxBytes is allowed; the call that passes it throws instead of returning
    // the bytes it read.
    if (FRead > FMaxBytes) RaiseInputTooLarge(FMaxBytes);
    return got;
}

std::span<const std::uint8_t> TQzStreamSource::InPlace() const {
    const char* mem = FStream.Memory();
    const std::int64_t size = FStream.Size();
    // Without stream memory, or with nothing past the origin, the span is empty.
    if (!mem || size <= FOrigin) return {};
    // The span starts where reading began, not at the stream's start, so bytes before the origin
    // are never seen.
    return {reinterpret_cast<const std::uint8_t*>(mem) + FOrigin, static_cast<std::size_t>(size - FOrigin)};
}

TQzCustomTextReader::TQzCustomTextReader(TQzRTFDataCollection* doc) : TZorvaneReaderWriter(doc) {}

TQzCustomTextReader::~TQzCustomTextReader() = default;

void TQzCustomTextReader::SetOptions(std::string_view optionString) {
    // The base fills FLastOptions first, which HasOption below searches.
    TZorvaneReaderWriter::SetOptions(optionString);
    // These options only ever set their flags; a later call without them leaves the flags as they
    // were.
    if (HasOption("-waitforfragment,")) FOptWaitForFragment = true;
    if (HasOption("-ignoreunkownfonts,")) FOptIgnoreUnknownFonts = true;
}

// ---------------------------------------------------------------- input

TQzRTFDataBlock* TQzCustomTextReader::Parse(TQzStream& source) {
    // Resets the per-read state so that one reader object can run Parse again.
    FNextParNeedsPageBreak = false;
    FReadingError = false;
    FParagraphCount = 0;
    FProblems.clear();
    // Every Parse appends a fresh body block with an ignored range, an empty name and section 0.
    // It is both the result and the first work block.
    FRTFData = FRTFDataCollection->Append(qzIsLoadedBody, qzraIgnored, u"", 0);
    FWorkRTFData = FRTFData;
    FCurrentParagraph = nullptr;
    FFirstLoadedFirstPar = nullptr;
    FParLevel = 0;
    FDecoder.Reset();
    // A stream of known size over the cap stops before anything is read.
    const std::int64_t size = source.Size();
    // A negative size means the size is unknown, and the check is skipped. Otherwise only the
    // bytes from the current position count, clamped at 0. Example: a 10 MB stream at position 2
    // MB is checked as 8 MB. Input of unknown size is still capped by TQzStreamSource::Read.
    if (size >= 0 && static_cast<std::uint64_t>(std::max<std::int64_t>(size - source.Position(), 0)) > FMaxInputBytes)
        RaiseInputTooLarge(FMaxInputBytes);
    // The source is held in FSource so it outlives this call; formats go on reading through FInput
    // after Parse returns.
    FSource = std::make_unique<TQzStreamSource>(source, FMaxInputBytes);
    FInput.Bind(*FSource);
    // With the Unicode option, input is read in little-endian 16-bit units; otherwise it is read
    // byte by byte.
    FInput.SetCharUnit(FOptUnicode ? TQzCharUnit::cuUtf16LE : TQzCharUnit::cuByte);
    return FRTFData;
}

void TQzCustomTextReader::FinishInput() {
    FInput.Finish();
    // The dropped-object count is reported once per read and then reset, so the next read starts
    // from zero.
    if (FDroppedObjects > 0) {
        Problem(20, Utf8ToUtf16(std::to_string(FDroppedObjects) +
                                " objects dropped: a paragraph holds at most 65,535 objects"));
        FDroppedObjects = 0;
    }
}

void TQzCustomTextReader::ReadTag(TQzCustomHTMLTag& tag) { tag.ReadCreate(FInput, TagMode()); }

// ---------------------------------------------------------------- characters

std::uint32_t TQzCustomTextReader::CurrentAttrIndex() const {
    // With no attribute interface, every character gets attribute 0 apart from the deleted bit.
    std::uint32_t a = FAttrInterface ? FAttrInterface->GetCharAttr() : 0;
    if (FLoadAsDeletedText) a |= kDeletedTextBit;
    return a;
}

void TQzCustomTextReader::AppendToCurrent(char16_t c, std::uint32_t attr) {
    TParagraph* par = FCurrentParagraph;
    const int need = par->CharCount() + 1;
    // Callers check FCurrentParagraph first; this assumes a paragraph. Capacity is kept one entry
    // above the character count, and it grows through GrownCapacity, which throws past the
    // paragraph limit.
    if (par->Capacity() < need + 1) par->SetCapacity(GrownCapacity(par->Capacity(), static_cast<std::size_t>(need)));
    par->AppendChar(c, attr);
}

void TQzCustomTextReader::AddANSIChar(std::uint8_t byte, int codePage) {
    // The decoder may return no unit for a byte that only starts a character, and one or more
    // units once one completes. Each unit goes through AddUnicodeChar, so blanks, hyphen marks and
    // attributes apply.
    const TQzDecodedChars d = FDecoder.AddANSIChar(byte, codePage);
    for (int i = 0; i < d.n; ++i) AddUnicodeChar(d.c[i]);
}

void TQzCustomTextReader::AddDBCSChar(std::uint8_t byte, int codePage) {
    // The same path as AddANSIChar, using the double-byte decoder.
    const TQzDecodedChars d = FDecoder.AddDBCSChar(byte, codePage);
    for (int i = 0; i < d.n; ++i) AddUnicodeChar(d.c[i]);
}

void TQzCustomTextReader::AddUnicodeChar(char16_t code) {
    if (cLastReadUnicode) {
        const char32_t pending = cLastReadUnicode;
        // Cleared before printing, because PrintUnicodeEntity may call AddUnicodeChar, which would
        // otherwise print the same scalar again.
        cLastReadUnicode = 0;
        PrintUnicodeEntity(pending);
    }
    // Without a paragraph the character is dropped, but only after the pending scalar has had its
    // turn.
    if (!FCurrentParagraph) return;
    // Tab, LF, CR and space collapse into one pending blank, so "a \t\nb" appends "a b". A blank
    // still pending when a new paragraph starts is discarded by LinkNewParagraph.
    if (FSkipWhiteSpace && (code == 9 || code == 10 || code == 13 || code == 32)) {
        FScippedChar = 32;
        return;
    }
    std::uint32_t attr = CurrentAttrIndex();
    // The pending blank takes the attributes of the character that follows it.
    if (FScippedChar) {
        AppendToCurrent(FScippedChar, attr);
        FScippedChar = 0;
    }
    if (FLastWasHyphen) attr |= kAfterHyphenBit;  // set by a reader after its soft hyphen mark
    FLastWasHyphen = false;
    // A 0 appends nothing, yet it has already written any pending blank and cleared the hyphen
    // flag.
    if (code != 0) AppendToCurrent(code, attr);
}

void TQzCustomTextReader::AddUnicodeText(std::u16string_view text, TQzRunCheck check) {
    if (text.empty()) return;
    // The bulk path is taken only when no pending scalar, pending blank, hyphen mark or whitespace
    // collapsing could change the run, and no 0 needs dropping. With rcMayHoldNul the run is
    // scanned for 0 first.
    const bool plain = FCurrentParagraph && !cLastReadUnicode && !FScippedChar && !FSkipWhiteSpace &&
                       !FLastWasHyphen &&
                       (check == TQzRunCheck::rcWithoutNul || text.find(char16_t{0}) == std::u16string_view::npos);
    if (!plain) {  // pending states and dropped characters take the one-by-one path
        for (char16_t c : text) AddUnicodeChar(c);
        return;
    }
    TParagraph* par = FCurrentParagraph;
    // SetCapacity keeps one entry beyond its argument; a paragraph reserved for its line
    // (ReserveText) takes the text without moving it.
    const std::size_t need = static_cast<std::size_t>(par->CharCount()) + text.size();
    // One capacity check covers the whole run, so a long run grows the paragraph once instead of
    // repeatedly.
    if (static_cast<std::size_t>(par->Capacity()) < need + 1) par->SetCapacity(GrownCapacity(par->Capacity(), need));
    // The whole run gets one attribute index. This equals what each AddUnicodeChar call would
    // compute, since nothing changes the attributes in between.
    par->Insert(par->CharCount(), text, CurrentAttrIndex());
}

void TQzCustomTextReader::ReserveText(std::size_t count) {
    TParagraph* par = FCurrentParagraph;
    if (!par || count == 0) return;
    // A line longer than the reserve keeps growing geometrically; a paragraph's first reserve
    // is exact. Reserving never raises: the text itself is checked when it arrives.
    const std::size_t need = std::min<std::size_t>(static_cast<std::size_t>(par->CharCount()) + count,
                                                   limits::kMaxParagraphChars);
    // There is already room for need plus the spare entry, so nothing changes.
    if (static_cast<std::size_t>(par->Capacity()) >= need + 1) return;
    // Example: an empty paragraph reserving 80 gets SetCapacity(80), exactly the line. A paragraph
    // holding 50 characters with capacity 60 that reserves 80 needs 130 and grows to max(130, 120)
    // = 130.
    par->SetCapacity(par->CharCount() == 0 ? static_cast<int>(need) : GrownCapacity(par->Capacity(), need));
}

void TQzCustomTextReader::PrintWideString(std::u16string_view text) {
    for (char16_t c : text) AddUnicodeChar(c);
}

void TQzCustomTextReader::PrintUnicodeEntity(char32_t scalar) {
    TParagraph* par = FCurrentParagraph;
    TQzTextObj* last = nullptr;
    // The paragraph's last position is examined for a SYMBOL object that an emoji sequence could
    // still extend.
    if (par && par->CharCount() > 0) last = par->GetObjectRef(par->CharCount() - 1);
    // A sequence already closed by U+FE0F is not extended; the next scalar starts a new object.
    const bool extendable = last && last->ObjType() == qzobjTextObject && last->NameIs(u"SYMBOL") &&
                            !bPrintUnicodeEntityEndCode;
    if (extendable) {
        // A skin tone replaces the low byte of CParam with 1 to 5; for example, U+1F3FD gives 3.
        if (scalar >= 0x1F3FB && scalar <= 0x1F3FF) {  // skin tone 1..5
            last->SetCParam((last->CParam() & ~0xFF) | static_cast<int>(scalar - 0x1F3FB + 1));
            return;
        }
        // A zero-width joiner prints nothing; it only marks that the next scalar joins the symbol.
        if (scalar == 0x200D) {  // zero-width joiner
            bPrintUnicodeEntityContinueCode = true;
            return;
        }
        // After a joiner, the female or male sign sets bit 0x100 or 0x200 of CParam instead of
        // adding text.
        if (bPrintUnicodeEntityContinueCode && (scalar == 0x2640 || scalar == 0x2642)) {
            last->SetCParam(last->CParam() | (scalar == 0x2640 ? 0x100 : 0x200));
            bPrintUnicodeEntityContinueCode = false;
            bPrintUnicodeEntityAddExtra = true;
            return;
        }
        if (scalar == 0xFE0F) {  // variation selector: the sequence ends
            bPrintUnicodeEntityEndCode = true;
            return;
        }
        // Any other scalar joined to the sequence is kept as decimal text in the object's extra
        // list; a joiner followed by U+1F680 adds "128640". Once extras exist, later plain scalars
        // keep being appended this way until the sequence ends.
        if (bPrintUnicodeEntityContinueCode || bPrintUnicodeEntityAddExtra) {
            last->MakeExtra(true)->push_back(Utf8ToUtf16(std::to_string(static_cast<std::uint32_t>(scalar))));
            bPrintUnicodeEntityContinueCode = false;
            bPrintUnicodeEntityAddExtra = true;
            return;
        }
    }
    // The decimal value becomes the object source; for example, U+1F600 gives "128512".
    const std::u16string decimal = Utf8ToUtf16(std::to_string(static_cast<std::uint32_t>(scalar)));
    const std::u16string font = FAttrInterface ? FAttrInterface->GetFontName() : std::u16string();
    // In the emoji font, every scalar, even one within 16 bits, becomes a SYMBOL object naming the
    // font. It carries the qzPrintTextUsingD2D render bit, which PrintTextObj applies to that
    // object only.
    if (!font.empty() && QzSameTextNoCase(font, FEmojiFontName)) {
        FObjectRenderMode = QzRenderBit(qzPrintTextUsingD2D);
        PrintTextObj(qzobjTextObject, u"SYMBOL", false, false, false, u"\\f \"" + font + u"\" " + decimal);
    } else if (scalar < 65535) {
        AddUnicodeChar(static_cast<char16_t>(scalar));
    } else {
        PrintTextObj(qzobjTextObject, u"SYMBOL", false, false, false, decimal);
    }
    // A newly printed scalar starts a fresh sequence, so all three sequence flags reset.
    bPrintUnicodeEntityEndCode = bPrintUnicodeEntityContinueCode = bPrintUnicodeEntityAddExtra = false;
}

// ---------------------------------------------------------------- text objects

TQzTextObj* TQzCustomTextReader::PrintTextObj(TQzTextObjType type, std::u16string_view name, bool /*unique*/,
                                              bool isClosing, bool hasClosing, std::u16string_view source) {
    // Nothing is created without a work block or paragraph, for example while header text is being
    // dropped under FLoadBodyOnly.
    if (!FWorkRTFData || !FCurrentParagraph) return nullptr;
    std::u16string objName(name);
    // Merge field names lose one pair of surrounding quotes, so "\"Name\"" becomes Name; a single
    // quote character alone is kept.
    if (type == qzobjMergeField && objName.size() >= 2 && objName.front() == '"' && objName.back() == '"')
        objName = objName.substr(1, objName.size() - 2);
    std::uint32_t attr = CurrentAttrIndex();
    // A pending blank goes in before the object, just as it would before a character.
    if (FScippedChar) {
        AppendToCurrent(FScippedChar, attr);
        FScippedChar = 0;
    }
    auto obj = std::make_unique<TQzTextObj>(type);
    obj->SetName(objName);
    obj->SetSource(source);
    obj->SetRenderMode(FObjectRenderMode);
    // The render mode is used up by this object; the next object starts from 0.
    FObjectRenderMode = 0;
    // The placeholder character records the object's pairing as single, opening or closing;
    // isClosing wins over hasClosing.
    char16_t placeholder = QzObjCharSingle;
    if (isClosing) {
        obj->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
        placeholder = QzObjCharClosing;
    } else if (hasClosing) {
        obj->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
        placeholder = QzObjCharOpening;
    }
    TQzTextObj* raw = obj.get();
    try {
        const int need = FCurrentParagraph->CharCount() + 7;
        // Grows to at least double the capacity, like GrownCapacity, but without its length check.
        if (FCurrentParagraph->Capacity() < need)
            FCurrentParagraph->SetCapacity(std::max(need, FCurrentParagraph->Capacity() * 2));
        FCurrentParagraph->Insert(FCurrentParagraph->CharCount(), std::move(obj), attr, placeholder);
    } catch (const Error&) {
        ++FDroppedObjects;  // the paragraph's object room is full: reported when the read ends
        return nullptr;     // not attached: the paragraph freed nothing, obj is gone with the unique_ptr
    }
    // After the move, the paragraph holds the object; raw is that same object, handed back to the
    // caller.
    return raw;
}

TQzTextObj* TQzCustomTextReader::PrintTextObjTag(const TQzCustomHTMLTag& tag) {
    // An end tag becomes a closing object, a start tag an opening object, and an empty tag a
    // single object.
    const bool closing = tag.Typ() == qzttClosing;
    const bool paired = tag.Typ() != qzttEmpty;
    TQzTextObj* obj = PrintTextObj(qzobjXMLTag, tag.Name(), false, closing, paired && !closing, u"");
    // Tag parameters are stored as name=value strings in the object's extra list, in tag order;
    // nothing is stored when the object was dropped.
    if (obj && tag.ParamCount() > 0) {
        std::vector<std::u16string>* extra = obj->MakeExtra(true);
        for (int i = 0; i < tag.ParamCount(); ++i) extra->push_back(tag.ParamName(i) + u"=" + tag.ParamStringValue(i));
    }
    return obj;
}

// ---------------------------------------------------------------- paragraphs

void TQzCustomTextReader::CopyDestStyle(TParagraph* par, int fromCode, int toCode) const {
    // Without a destination paragraph there is nothing to copy.
    if (!DestParagraphStyle || !par) return;
    par->ACopy(*DestParagraphStyle, fromCode, toCode);
    // A style id of 0 is not applied, so par keeps its own style.
    if (DestParagraphStyle->StyleId() != 0) par->SetStyle(DestParagraphStyle->StyleId(), false, false);
}

TParagraph* TQzCustomTextReader::LinkNewParagraph(int capacity, TParagraph* parent, TParagraph* after) {
    if (!FWorkRTFData) return nullptr;
    // The counter rises before the check, so paragraph number FMaxParagraphs+1 throws and is never
    // created.
    if (++FParagraphCount > FMaxParagraphs)
        throw ReaderWriterError("The input has more than " + std::to_string(FMaxParagraphs) + " paragraphs");
    if (TParagraph* cur = FCurrentParagraph) {
        // The paragraph being left is optimized once its text is complete.
        cur->Optimize();
        // A non-table paragraph whose first child is a table row is reported, and FNeedTableRepair
        // is set.
        if (cur->ParagraphType() != qzIsTable && cur->ChildPar() && cur->ChildPar()->ParagraphType() == qzIsTableRow) {
            Problem(20, u"Table Nesting Problem");
            FNeedTableRepair = true;
        }
    }
    auto* par = new TParagraph(FRTFProps, FWorkRTFData);
    if (capacity > 0) par->SetCapacity(capacity);  // 0: the text arrays come with the first character
    // When after is parent's last child, the new paragraph is linked directly behind it. Otherwise
    // it is appended to parent's children, or, without a parent, handed to the work block's
    // AppendPar with the current paragraph.
    if (parent && after && after->ParentPar() == parent && !after->NextPar()) after->SetNextPar(par);
    else if (parent) parent->AppendChild(par);
    else FWorkRTFData->AppendPar(par, FCurrentParagraph);
    FCurrentParagraph = par;
    // The character attributes in force at creation are recorded on the paragraph.
    par->FLoadedCharAttr = FAttrInterface ? FAttrInterface->GetCharAttr() : 0;
    // A page break requested for the next paragraph is applied once and then cleared.
    if (FNextParNeedsPageBreak) {
        par->IncludeProp(paprNewPage);
        FNextParNeedsPageBreak = false;
    }
    if (FOptInheritParAttr) {
        // With -inheritparattr, the new paragraph copies codes 0 to 255 from the document cursor's
        // active paragraph.
        if (TParagraph* cursorPar = FRTFDataCollection->Cursor().active_paragraph) par->ACopy(*cursorPar, 0, 255);
    }
    // A pending blank, a hyphen mark and half-decoded bytes never carry over into a new paragraph.
    FScippedChar = 0;
    FLastWasHyphen = false;
    FDecoder.Reset();
    // FirstParagraphLoaded runs once per Parse, for the first paragraph created.
    if (!FFirstLoadedFirstPar) {
        FFirstLoadedFirstPar = par;
        FirstParagraphLoaded(par);
    }
    return par;
}

TParagraph* TQzCustomTextReader::NewParagraph(int capacity) { return LinkNewParagraph(capacity, nullptr); }

TParagraph* TQzCustomTextReader::NewChildParagraph(int capacity) {
    TParagraph* parent = FCurrentParagraph;
    if (!parent) return NewParagraph(capacity);
    // At the depth limit, the child becomes a plain NewParagraph and FParLevel stays put, so
    // deeper nesting is flattened.
    if (FParLevel >= limits::kMaxNestingDepth) return NewParagraph(capacity);  // flattened
    TParagraph* par = LinkNewParagraph(capacity, parent);
    // The depth only counts when a paragraph was actually linked.
    if (par) ++FParLevel;
    return par;
}

bool TQzCustomTextReader::LeaveChildLevel() {
    // Fails at the top level and also when FParLevel is already 0, so only levels entered through
    // NewChildParagraph can be left.
    if (!FCurrentParagraph || !FCurrentParagraph->ParentPar() || FParLevel <= 0) return false;
    FCurrentParagraph->Optimize();
    FCurrentParagraph = FCurrentParagraph->ParentPar();
    --FParLevel;
    return true;
}

TParagraph* TQzCustomTextReader::NewTemplateChild() {
    if (!FWorkRTFData || !FCurrentParagraph) return nullptr;
    TParagraph* list = FCurrentParagraph->TemplateList();
    // When there is neither a template list nor a child, the paragraph is asked to build the list,
    // and the list is read again.
    if (!list && !FCurrentParagraph->ChildPar()) {
        FCurrentParagraph->MoveChildrenToTemplate();
        list = FCurrentParagraph->TemplateList();
    }
    if (!list) return nullptr;
    // The template child becomes current without changing FParLevel.
    FCurrentParagraph = list->AppendChild(nullptr);
    return FCurrentParagraph;
}

TParagraph* TQzCustomTextReader::CurrentParagraph() {
    // May still answer nullptr when there is no work block.
    if (!FCurrentParagraph) NewParagraph(100);
    return FCurrentParagraph;
}

// ---------------------------------------------------------------- blocks

void TQzCustomTextReader::SelectBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name) {
    if (kind == qzIsBody) {
        FWorkRTFData = FRTFData;
    } else if (FLoadBodyOnly) {
        // With no work block, LinkNewParagraph answers nullptr, so paragraphs and characters are
        // dropped until the body is selected again.
        FWorkRTFData = nullptr;  // header and footer text of an insertion is dropped
    } else {
        FWorkRTFData = FRTFDataCollection->Get(kind, range, name);
        // An existing header or footer block is cleared, so the input replaces its content.
        if (FWorkRTFData) FWorkRTFData->Clear(true);
    }
    FCurrentParagraph = nullptr;  // the next paragraph goes to the end of the block
    FParLevel = 0;
}

void TQzCustomTextReader::SetWorkBlock(TQzRTFDataBlock* block) {
    FWorkRTFData = block;
    FCurrentParagraph = nullptr;
    FParLevel = 0;
}

bool TQzCustomTextReader::SelectBlockFromTag(const TQzCustomHTMLTag& tag, TQzPagePropertyKind kind,
                                             std::u16string_view name, bool append) {
    // A range's position in this table is cast straight to TQzPagePropertyRange.
    static constexpr std::u16string_view kRanges[] = {
        u"OnAllPages", u"OnOddPages", u"OnEvenPages", u"OnFirstPage", u"OnLastPage", u"NotOnFirstAndLastPages",
        u"NotOnLastPage", u"Named", u"Ignored", u"NotOnFirstPage", u"OnGivenPageNr", u"Temporary",
    };
    bool known = true;
    TQzPagePropertyRange range = qzraOnAllPages;
    // No range attribute gives OnAllPages; an unknown one gives Ignored and a false result.
    // Matching ignores case, so range="onoddpages" gives index 1.
    if (tag.HasParam(u"range")) {
        const std::u16string r = tag.ParamString(u"range");
        known = false;
        range = qzraIgnored;
        for (std::size_t i = 0; i < std::size(kRanges); ++i)
            if (QzSameTextNoCase(r, kRanges[i])) {
                range = static_cast<TQzPagePropertyRange>(i);
                known = true;
                break;
            }
    }
    std::u16string blockName = tag.ParamString(u"name");
    // A name passed by the caller overrides the tag's name and forces the Named range.
    if (!name.empty()) {
        blockName = name;
        range = qzraNamed;
    }
    // Inside a numbered section, or when append is asked, a new block is appended for that
    // section; otherwise SelectBlock reuses and clears the existing block.
    const int section = FCurrentSectionProps ? FCurrentSectionProps->SectionID() : 0;
    if (FLoadBodyOnly && kind != qzIsBody) {
        SetWorkBlock(nullptr);
    } else if (section > 0 || append) {
        SetWorkBlock(FRTFDataCollection->Append(kind, range, blockName, section));
    } else {
        SelectBlock(kind, range, blockName);
    }
    // The readonly parameter defaults to 0; any other value marks the block read-only.
    if (FWorkRTFData && tag.ParamValue(u"readonly", 0) != 0) FWorkRTFData->FReadonly = true;
    return known;
}

void TQzCustomTextReader::GroupReportParagraphs() {
    if (!FRTFData) return;
    // Walk the top-level chain and every child chain without recursion.
    std::vector<TParagraph*> chains{FRTFData->FirstParOrNull()};
    while (!chains.empty()) {
        TParagraph* p = chains.back();
        chains.pop_back();
        for (; p; p = p->NextPar()) {
            // Example: G-begin, A, B, G-end, C becomes G-begin holding A and B, followed by C, and
            // the end marker is deleted. Without an end marker, every later sibling is taken.
            if (p->ParagraphType() == qzIsReportGroup && p->HasParState(qzstLevelBegin)) {
                // A begin marker that already has children stops the read.
                if (p->ChildPar()) throw ReaderWriterError("Group contains sub paragraph");
                TParagraph* n = p->NextPar();
                while (n && !(n->ParagraphType() == qzIsReportGroup && n->HasParState(qzstLevelEnd))) {
                    TParagraph* next = n->NextPar();
                    n->UnlinkParagraph();
                    p->AppendChild(n);
                    n = next;
                }
                if (n) n->DeleteParagraph();
            }
            // Children are pushed after grouping, so group markers among the moved paragraphs are
            // handled when their chain is walked.
            if (p->ChildPar()) chains.push_back(p->ChildPar());
        }
    }
}

// ---------------------------------------------------------------- numbering map

void TQzCustomTextReader::AddNumberMap(int oldNr, TQzRTFNumberingStyle* style) {
    auto m = std::make_unique<TQzCustomIONumMap>();
    m->OldNr = oldNr;
    // A null style maps oldNr to 0.
    m->NewNr = style ? style->id() : 0;
    m->ele = style;
    FNumberMap.push_back(std::move(m));
}

int TQzCustomTextReader::MappedNumberNr(int oldNr) const {
    // A linear search in which the first entry for oldNr wins.
    for (const auto& m : FNumberMap)
        if (m->OldNr == oldNr) return m->NewNr;
    return oldNr;
}

void TQzCustomTextReader::MapNumberStyles() {
    TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
    // Styles that existed before this run are those not created by it.
    auto createdHere = [&](const TQzRTFStyleElement* s) {
        for (const auto& m : FNumberMap)
            if (m->ele == s) return true;
        return false;
    };
    // Looks for an older style equal to s, never s itself or another style created by this read.
    auto equalExisting = [&](const TQzRTFStyleElement* s) -> TQzRTFStyleElement* {
        for (int i = 0; i < styles.Count(); ++i) {
            TQzRTFStyleElement* e = styles.Item(i);
            if (e != s && !createdHere(e) && e->AIsEqual(*s)) return e;
        }
        return nullptr;
    };
    for (auto& m : FNumberMap) {
        if (!m->ele) continue;
        // A nonzero FGroup marks an outline level; with -addoutlinelevels these entries are never
        // mapped.
        if (m->ele->FGroup != 0) {
            if (FOptAddOutlineLevels) continue;
            // An outline level maps only when all nine levels of its group match one existing group.
            int existingGroup = -1;
            bool all = true;
            // For each level from 1 to 9, this read's style at that level (the last one recorded)
            // must equal an existing style at the same level, and all nine must come from one
            // existing group. A single miss leaves this entry unmapped.
            for (int level = 1; level <= 9 && all; ++level) {
                TQzRTFStyleElement* mine = nullptr;
                for (const auto& k : FNumberMap)
                    if (k->ele && k->ele->FGroup == m->ele->FGroup && k->ele->FLevelInGroup == level) mine = k->ele;
                TQzRTFStyleElement* other = mine ? equalExisting(mine) : nullptr;
                if (!other || other->FLevelInGroup != level || (existingGroup >= 0 && other->FGroup != existingGroup))
                    all = false;
                else
                    existingGroup = other->FGroup;
            }
            if (!all) continue;
        }
        // Only the new number changes here; the created style stays in the collection.
        if (TQzRTFStyleElement* e = equalExisting(m->ele)) m->NewNr = e->id();
    }
}

void TQzCustomTextReader::Problem(int code, std::u16string_view message) {
    // Each message is kept as UTF-8 for the reader and is also sent to the document with its code.
    FProblems.push_back(Utf16ToUtf8(message));
    FRTFDataCollection->StatusMsg(code, message);
}

}  // namespace lumvex
