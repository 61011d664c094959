// TQzTextObj: linking to paragraphs, identity, parameters, placement, copies, check boxes and the open-pair list.
#include "document/text_obj.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "base/errors.h"
#include "base/unicode.h"
#include "document/char_overlay.h"
#include "document/document.h"
#include "document/paragraph.h"
#include "document/qz_object.h"
#include "document/sections.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

// fetch_add answers the old value, so the first object made gets 1.
std::atomic<int> gRunningNr{0};  // serial numbers; the first object gets 1
std::atomic<int> gLastTag{0};    // pair tags

std::mutex gInternalErrorLock;
// One function-local handler for the whole process. Reads and writes of it go through
// gInternalErrorLock.
TQzInternalErrorHandler& InternalErrorHandler() {
    static TQzInternalErrorHandler handler;
    return handler;
}

char16_t FoldUnit(char16_t c) {
    // Folds like the finder's table: ASCII directly, surrogates unchanged, and a unit whose lower
    // case has another length keeps its own value.
    if (c < 128) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const std::u16string l = ToLowerFull(std::u16string_view(&c, 1));
    return l.size() == 1 ? l[0] : c;  // a folding that changes the length keeps the unit
}

bool StartsNoCase(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && QzSameTextNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsNoCase(std::u16string_view s, std::u16string_view suffix) {
    return s.size() >= suffix.size() && QzSameTextNoCase(s.substr(s.size() - suffix.size()), suffix);
}

bool ContainsNoCase(std::u16string_view s, std::u16string_view part) {
    if (part.size() > s.size()) return false;
    // Tries every start position and compares a slice of part's length without case. An empty part
    // matches at position 0.
    for (size_t i = 0; i + part.size() <= s.size(); ++i)
        if (QzSameTextNoCase(s.substr(i, part.size()), part)) return true;
    return false;
}

std::u16string SpacesToUnderscore(std::u16string_view v) {
    std::u16string out(v);
    for (char16_t& c : out)
        if (c <= 32) c = u'_';
    return out;
}

// The "name=" part of an extra line, compared without case; npos when the line has another name.
bool ExtraLineIs(std::u16string_view line, std::u16string_view name) {
    // A line without "=" never matches. Only the text before the first "=" is compared, without
    // case.
    const size_t eq = line.find(u'=');
    return eq != std::u16string_view::npos && QzSameTextNoCase(line.substr(0, eq), name);
}

// The two flags that make an object float. Changing either of them sets paprMustInit on the
// paragraph.
constexpr TQzTextObjModes kFloatModes = QzModeBit(qzobjRelativeToParagraph) | QzModeBit(qzobjRelativeToPage);

}  // namespace

// ---------------------------------------------------------------- shared helpers

void SetQzInternalErrorHandler(TQzInternalErrorHandler handler) {
    std::lock_guard<std::mutex> lock(gInternalErrorLock);
    // The mutex is not recursive, so the handler is replaced only while the lock is held.
    InternalErrorHandler() = std::move(handler);
}

void QzInternalError(std::string_view message) {
    TQzInternalErrorHandler h;
    {
        std::lock_guard<std::mutex> lock(gInternalErrorLock);
        // The handler is copied under the lock and called after it is released. A handler may
        // therefore itself call SetQzInternalErrorHandler or QzInternalError without deadlock.
        h = InternalErrorHandler();
    }
    if (h) h(message);
}

bool QzSameTextNoCase(std::u16string_view a, std::u16string_view b) {
    // Strings of different length never match. Equal units skip folding.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldUnit(a[i]) != FoldUnit(b[i])) return false;
    return true;
}

bool QzMatchWildcardName(std::u16string_view name, std::u16string_view pattern) {
    const size_t star = pattern.find(u'*');
    // Only the first '*' acts as a wildcard; a second one is compared as a literal character.
    // Without '*' the whole name must match without case. "img*" matches "Image1", because the
    // empty suffix matches any end.
    if (star == std::u16string_view::npos) return QzSameTextNoCase(name, pattern);
    const std::u16string_view prefix = pattern.substr(0, star);
    const std::u16string_view suffix = pattern.substr(star + 1);
    // Prefix and suffix may overlap in the name ("ab*b" matches "ab").
    return EndsNoCase(name, suffix) && (prefix.empty() || StartsNoCase(name, prefix));
}

std::uint32_t QzModeToTextValue(TQzTextObjModes modes) {
    std::uint32_t v = 0;
    for (const auto& m : QzTextObjModeTexts)
        if (modes & QzModeBit(m.Mode)) v |= m.TextValue;
    return v;
}

TQzTextObjModes QzModeFromTextValue(std::uint32_t value) {
    TQzTextObjModes modes = 0;
    for (const auto& m : QzTextObjModeTexts)
        if (m.TextValue && (value & m.TextValue)) modes |= QzModeBit(m.Mode);
    return modes;
}

std::uint32_t QzRenderToTextValue(TQzTextObjTextRenderMode r) {
    std::uint32_t v = (r & QzRenderBit(qzPrintAsBitmap)) ? 1 : 0;
    // Only one rotation is written, with 90 taking precedence over 180 and 180 over 270.
    if (r & QzRenderBit(qzTextRotate90)) v |= 2;
    else if (r & QzRenderBit(qzTextRotate180)) v |= 4;
    else if (r & QzRenderBit(qzTextRotate270)) v |= 8;
    if (r & QzRenderBit(qzPrintTextUsingD2D)) v |= 0x10;
    return v;
}

TQzTextObjTextRenderMode QzRenderFromTextValue(std::uint32_t value) {
    TQzTextObjTextRenderMode r = (value & 1) ? QzRenderBit(qzPrintAsBitmap) : 0;
    // Reading follows the same precedence: a value of 6 gives only qzTextRotate90.
    if (value & 2) r |= QzRenderBit(qzTextRotate90);
    else if (value & 4) r |= QzRenderBit(qzTextRotate180);
    else if (value & 8) r |= QzRenderBit(qzTextRotate270);
    if (value & 0x10) r |= QzRenderBit(qzPrintTextUsingD2D);
    return r;
}

// ---------------------------------------------------------------- lifetime

TQzTextObj::TQzTextObj() : FRunningNr(gRunningNr.fetch_add(1) + 1) {}

TQzTextObj::TQzTextObj(TQzTextObjType objType) : TQzTextObj() { FObjType = objType; }

TQzTextObj::~TQzTextObj() {
    // The destroy callback runs while the object is still linked, so it can still see its
    // paragraph.
    if (FOnDestroy) FOnDestroy(*this);
    // The table may still hold us (destruction through the paragraph): give that up.
    std::unique_ptr<TQzTextObj> self = Unlink();
    (void)self.release();
}

void TQzTextObj::SetWidth(int v) {
    if (v == FWidth) return;
    // Only a real change marks the paragraph for re-initialisation.
    FWidth = v;
    Invalidate();
}

void TQzTextObj::SetHeight(int v) {
    if (v == FHeight) return;
    FHeight = v;
    Invalidate();
}

void TQzTextObj::Assign(const TQzTextObj& source) {
    if (&source == this) return;
    FObjType = source.FObjType;
    FObjMode = source.FObjMode;
    FName = source.FName;
    SetSource(source.FSource);
    FStyleName = source.FStyleName;
    FTag = source.FTag;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FIParam = source.FIParam;
    FCParam = source.FCParam;
    FParams = source.FParams;
    FOnPaint = source.FOnPaint;
    FOnDestroy = source.FOnDestroy;
    FRelX = source.FRelX;
    FRelY = source.FRelY;
    FWrap = source.FWrap;
    // A style can only be made on an attached object (MakeStyle throws otherwise), so an
    // unattached target drops its style.
    if (source.FStyle && FParentParObj) {
        MakeStyle(true)->Assign(*source.FStyle);
    } else {
        FStyle.reset();
    }
    if (source.FExtra) *MakeExtra(true) = *source.FExtra;
    else FExtra.reset();
    if (source.FObjRef && FParentParObj) {
        // Shared inside the list that owns it; another document gets its own copy.
        TQzReferencedObjects* list = QzOwningObjectList(DataCollection());
        // An object already in this document's list is shared. An object from another list is
        // copied into this one.
        if (list && list->Contains(source.FObjRef)) LinkObjRef(source.FObjRef);
        else if (list) SetObjRef(source.FObjRef->CreateCopy(DataCollection()));
    }
}

// ---------------------------------------------------------------- linking

int TQzTextObj::Attach(TParagraph* par) {
    // A null paragraph is an error of the caller and throws, while the inconsistent states below
    // are only reported.
    if (!par) throw Error("par=nil in TQzTextObj.Attach()");
    if (FParentParObj == par) {
        // Object references are numbered from 1, and 0 means "not in the table". Attaching twice
        // to the same paragraph answers the existing number.
        if (const int ref = par->IndexOfObjectRef(this)) return ref;
        // The parent was named without a table entry, as CreateCopy leaves it. The link is reset
        // and the object is adopted afresh below.
        QzInternalError("ParentParObj is set although the object is not linked");
        FParentParObj = nullptr;
    }
    if (FParentParObj) {
        // Attaching to a second paragraph is refused. The caller gets 0 and the first link stays.
        QzInternalError("Object is already owned");
        return 0;
    }
    return par->AdoptObjectRef(this);
}

std::unique_ptr<TQzTextObj> TQzTextObj::Unlink() {
    TParagraph* par = FParentParObj;
    if (!par) return nullptr;
    if (par->RTFDataBlock() && HasMode(qzobjIsSelected)) {
        // The engines hear of the selected object before it leaves, and the selection flag is then
        // cleared.
        if (TQzRTFDataCollection* doc = par->Document()) doc->BroadcastToEngines(qzmsgTextObjectGone, this);
        FObjMode &= ~QzModeBit(qzobjIsSelected);
    }
    std::unique_ptr<TQzTextObj> owned;
    if (const int ref = par->IndexOfObjectRef(this)) {
        auto& index = par->FObjects->index;
        std::uint32_t* attrs = par->Attrs();
        for (int i = 0; i < par->FCharCount; ++i) {
            if (index[static_cast<size_t>(i)] != ref) continue;
            index[static_cast<size_t>(i)] = 0;
            // The character stays until DeleteMarkedChar removes it.
            if (par->CharAt(i) < 8 && attrs) {
                attrs[i] |= QzCF_Deleted;
                par->IncludeProps(PaprBit(paprMustInit) | PaprBit(paprHasMarkedChar));
            }
        }
        // The table slot gives up ownership to the caller. It is 1-based, hence ref - 1.
        owned.reset(par->FObjects->refs[static_cast<size_t>(ref - 1)].release());
    }
    FParentParObj = nullptr;
    return owned;
}

int TQzTextObj::ParentPosInPar() const {
    const TParagraph* par = FParentParObj;
    // The first character that carries this object's reference gives the position. An unlinked
    // object gives -1.
    const int ref = par ? par->IndexOfObjectRef(this) : 0;
    if (!ref) return -1;
    for (int i = 0; i < par->CharCount(); ++i)
        if (par->GetObjectIndex(i) == ref) return i;
    return -1;
}

TQzRTFDataCollection* TQzTextObj::DataCollection() const {
    if (FParentParObj)
        if (TQzRTFDataCollection* d = FParentParObj->Document()) return d;
    return FDataCollection;
}

std::unique_ptr<TQzTextObj> TQzTextObj::CreateCopy(TParagraph* forParentParagraph) const {
    // NewInstance keeps the dynamic type of the copy.
    std::unique_ptr<TQzTextObj> c = NewInstance();
    c->FObjType = FObjType;
    c->FObjMode = FObjMode;
    c->FName = FName;
    c->SetSource(Source());
    c->FStyleName = FStyleName;
    if (FExtra) c->FExtra = std::make_unique<std::vector<std::u16string>>(*FExtra);
    c->FParams = FParams;
    c->FIParam = FIParam;
    c->FCParam = FCParam;
    c->FTag = FTag;
    c->FWidth = FWidth;
    c->FHeight = FHeight;
    c->FOnPaint = FOnPaint;
    c->FOnDestroy = FOnDestroy;
    c->FRelX = FRelX;
    c->FRelY = FRelY;
    c->FWrap = FWrap;
    c->FObjFrame = FObjFrame;
    c->FRenderMode = FRenderMode;
    // A copy is not yet laid out on any page.
    c->FParentRTFPage = 0;
    if (forParentParagraph) {
        // Names the paragraph without being in its table: the caller attaches it.
        c->FParentParObj = forParentParagraph;
        if (FStyle) c->MakeStyle(true)->Assign(*FStyle);
        // The referenced object is shared only inside the same document. A copy for another
        // document gets no reference.
        if (FObjRef && FParentParObj && FParentParObj->Document() == forParentParagraph->Document())
            c->FObjRef = FObjRef;
    }
    return c;
}

// ---------------------------------------------------------------- identity

void TQzTextObj::_SetObjType(TQzTextObjType t) {
    FObjType = t;
    // A protection object that is not inside editable text is marked as inside protected text.
    if (t == qzobjTextProtection && !HasMode(qzobjWithinEditable)) FObjMode |= QzModeBit(qzobjWithinProtected);
}

std::u16string TQzTextObj::Name_Spaces() const { return SpacesToUnderscore(FName); }

void TQzTextObj::SetName_Spaces(std::u16string_view v) { FName = SpacesToUnderscore(v); }

bool TQzTextObj::NameIs(std::u16string_view aName) const { return QzSameTextNoCase(FName, aName); }

bool TQzTextObj::CompareName(std::u16string_view aText) const { return QzMatchWildcardName(FName, aText); }

std::u16string TQzTextObj::Source() const {
    if (!HasMode(qzobjReadSourceFromEmbeddedText)) return FSource;
    std::u16string t = EmbeddedText();
    if (t.find(u'@') != std::u16string::npos && !ContainsNoCase(t, u"mailto:")) t.insert(0, u"mailto:");
    return t;
}

void TQzTextObj::SetSource(std::u16string_view v) {
    FSource = v;
    // An explicit source replaces reading the source from the embedded text.
    FObjMode &= ~QzModeBit(qzobjReadSourceFromEmbeddedText);
}

bool TQzTextObj::CompareSource(std::u16string_view aText) const { return QzMatchWildcardName(Source(), aText); }

std::vector<std::u16string>* TQzTextObj::MakeExtra(bool create) {
    // MakeExtra(false) drops the list and answers nullptr.
    if (!create) FExtra.reset();
    else if (!FExtra) FExtra = std::make_unique<std::vector<std::u16string>>();
    return FExtra.get();
}

std::u16string TQzTextObj::GetExtraProp(std::u16string_view name) const {
    // The first line with the name wins. A missing name or a missing list gives an empty string.
    if (FExtra)
        for (const auto& line : *FExtra)
            if (ExtraLineIs(line, name)) return line.substr(line.find(u'=') + 1);
    return {};
}

void TQzTextObj::SetExtraProp(std::u16string_view name, std::u16string_view value) {
    // Clearing a value never creates a list just to leave it empty.
    if (!FExtra && value.empty()) return;
    auto& lines = *MakeExtra(true);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return ExtraLineIs(l, name); });
    // An empty value deletes the line. The list itself stays, even when it becomes empty.
    if (value.empty()) {
        if (it != lines.end()) lines.erase(it);
        return;
    }
    std::u16string line = std::u16string(name) + u"=" + std::u16string(value);
    // An existing line is replaced in place, so the order of the lines is kept. The name is stored
    // as given in this call.
    if (it != lines.end()) *it = std::move(line);
    else lines.push_back(std::move(line));
}

TQzTextStyle* TQzTextObj::MakeStyle(bool create) {
    if (!create) {
        FStyle.reset();
        return nullptr;
    }
    // The style takes the paragraph's properties object, so it needs a paragraph.
    if (!FParentParObj) throw Error("Textobject must be attached to paragraph!");
    if (!FStyle) FStyle = std::make_unique<TQzTextStyle>(FParentParObj->RTFProps());
    return FStyle.get();
}

// ---------------------------------------------------------------- pairs

int TQzTextObj::NewTag() {
    // Tags come from one counter for the whole process, starting at 1. A new tag never equals an
    // older one from the same run.
    FTag = gLastTag.fetch_add(1) + 1;
    return FTag;
}

// Images never count as pair tags, whatever their mode.
bool TQzTextObj::IsStartTag() const { return FObjType != qzobjImage && HasMode(qzobjIsOpening); }

bool TQzTextObj::IsEndTag() const { return FObjType != qzobjImage && HasMode(qzobjIsClosing); }

// ---------------------------------------------------------------- placement

void TQzTextObj::Invalidate() const {
    if (FParentParObj) FParentParObj->IncludeProp(paprMustInit);
}

void TQzTextObj::SetMode(TQzTextObjModes m) {
    // Only a change in the floating flags needs layout again. Other mode changes just store the
    // bits.
    const bool floatChanged = ((m ^ FObjMode) & kFloatModes) != 0;
    FObjMode = m;
    if (floatChanged) Invalidate();
}

void TQzTextObj::SetFrame(TQzTextObjFrames f) {
    if (f == FObjFrame) return;
    FObjFrame = f;
    Invalidate();
}

TTextObjType TQzTextObj::PositionMode() const {
    // Objects used in pairs always sit in the text, so their floating flags are ignored.
    if (HasMode(qzobjUsedPairwise)) return qzotChar;
    if (HasMode(qzobjRelativeToPage)) return qzotPage;
    if (HasMode(qzobjRelativeToParagraph)) return qzotPar;
    return qzotChar;
}

void TQzTextObj::SetPositionMode(TTextObjType m) {
    // Objects used in pairs keep their position mode.
    if (HasMode(qzobjUsedPairwise)) return;
    // Both floating flags are cleared first, so at most one of them is ever set. qzotChar leaves
    // both off.
    TQzTextObjModes modes = FObjMode & ~kFloatModes;
    if (m == qzotPage) modes |= QzModeBit(qzobjRelativeToPage);
    else if (m == qzotPar) modes |= QzModeBit(qzobjRelativeToParagraph);
    SetMode(modes);
    // Floating changes the layout of other paragraphs as well, so the whole document is
    // reformatted.
    if (TQzRTFDataCollection* doc = FParentParObj ? FParentParObj->Document() : nullptr) doc->ReformatAll(false);
}

namespace {
// The layout of the paragraph's section, else the document's page layout.
const TQzRTFSectionProps* LayoutOf(const TParagraph* par) {
    TQzRTFDataCollection* doc = par ? par->Document() : nullptr;
    if (!doc) return nullptr;
    // A section id with no matching section falls back to the document's page layout.
    if (par->SectionID)
        if (const TQzRTFSectionProps* s = doc->FindSectionProps(par->SectionID)) return s;
    return &doc->Header();
}
}  // namespace

int TQzTextObj::LeftMarginOffset() const {
    // The margin counts only when the horizontal-to-margin flag is set. An unattached object gets
    // 0.
    const TQzRTFSectionProps* l = HasMode(qzobjPosHRelativeToLeftMargin) ? LayoutOf(FParentParObj) : nullptr;
    return l ? l->LeftMargin() : 0;
}

int TQzTextObj::TopMarginOffset() const {
    const TQzRTFSectionProps* l = HasMode(qzobjPosVRelativeToTopMargin) ? LayoutOf(FParentParObj) : nullptr;
    return l ? l->TopMargin() : 0;
}

int TQzTextObj::PageWidth() const {
    TQzRTFDataCollection* doc = FParentParObj ? FParentParObj->Document() : nullptr;
    return doc ? doc->Header().PageWidth() : 0;
}

// FRelX is stored relative to the margin. With a 1440 margin, SetRelX(2000) stores 560 and RelX
// answers 2000 again. The sum is clamped to int range in 64 bits.
int TQzTextObj::RelX() const { return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{FRelX} + LeftMarginOffset(), INT32_MIN, INT32_MAX)); }
int TQzTextObj::RelY() const { return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{FRelY} + TopMarginOffset(), INT32_MIN, INT32_MAX)); }

void TQzTextObj::SetRelX(int v) {
    FRelX = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} - LeftMarginOffset(), INT32_MIN, INT32_MAX));
    Invalidate();
}

void TQzTextObj::SetRelY(int v) {
    FRelY = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} - TopMarginOffset(), INT32_MIN, INT32_MAX));
    Invalidate();
}

void TQzTextObj::SetWrap(TTextObjWrap w) {
    // Out-of-range values and the "unchanged" marker are ignored without invalidating.
    if (w == qzwrUnchanged || w == FWrap || w < 0 || w >= QzTextObjWrapCount) return;
    FWrap = w;
    Invalidate();
}

TTextObjAlign TQzTextObj::Align() const {
    if (HasMode(qzobjPositionAtCenter)) return qzalCenter;
    if (HasMode(qzobjPositionAtRight)) return qzalRight;
    // Without the centre or right flag, an object closer than 1440 to the left edge reads as
    // left-aligned. Otherwise it reads as unchanged.
    return RelX() < 1440 ? qzalLeft : qzalUnchanged;
}

void TQzTextObj::SetAlign(TTextObjAlign a) {
    const TQzTextObjModes placed = QzModeBit(qzobjPositionAtRight) | QzModeBit(qzobjPositionAtCenter);
    switch (a) {
        case qzalLeft:
            FObjMode &= ~placed;
            // Left alignment clears both placement flags and puts the object 720 from the left
            // edge.
            SetRelX(720);
            break;
        case qzalCenter:
            // The centre flag is kept so that reading Align answers what was set.
            FObjMode = (FObjMode & ~placed) | QzModeBit(qzobjPositionAtCenter);
            // For example, a page width of 12240 and an object width of 2000 give RelX 5120.
            // Unattached objects only keep the flag.
            if (FParentParObj) SetRelX(static_cast<int>((std::int64_t{PageWidth()} - Width()) / 2));
            break;
        case qzalRight:
            FObjMode = (FObjMode & ~QzModeBit(qzobjPositionAtCenter)) | QzModeBit(qzobjPositionAtRight);
            // A right-placed object cannot wrap on its right, so that wrap switches to the left.
            if (FWrap == qzwrRight) FWrap = qzwrLeft;
            if (FParentParObj)
                SetRelX(static_cast<int>(std::clamp<std::int64_t>(std::int64_t{PageWidth()} - Width() - 720,
                                                                  INT32_MIN, INT32_MAX)));
            break;
        case qzalUnchanged:
            break;
    }
    // Layout is requested even for qzalUnchanged.
    Invalidate();
}

bool TQzTextObj::ScaleWH(int dw, int dh) {
    const int w = Width(), h = Height();
    // A zero or negative size cannot be scaled.
    if (w <= 0 || h <= 0) return false;
    // A target of zero or less keeps that side's ratio at 1, so the object is never enlarged then.
    if (dw <= 0) dw = w;
    if (dh <= 0) dh = h;
    // The larger ratio makes the result fit in dw by dh with the same aspect ratio. For 400x200
    // into 200x200 the factor is 2, giving 200x100. For 100x50 into 200x200 the factor is 0.5,
    // giving 200x100.
    const double factor = std::max(static_cast<double>(h) / dh, static_cast<double>(w) / dw);
    if (factor == 1.0) return false;
    SetWidth(static_cast<int>(std::clamp(std::lround(w / factor), 0L, static_cast<long>(INT32_MAX))));
    SetHeight(static_cast<int>(std::clamp(std::lround(h / factor), 0L, static_cast<long>(INT32_MAX))));
    return true;
}

void TQzTextObj::SetObjRef(TQzObject* obj) {
    if (!obj) {
        FObjRef = nullptr;
        return;
    }
    // An object that already has an owner is only linked.
    if (obj->OwnedBy()) {
        LinkObjRef(obj);
        return;
    }
    // An object nobody owns yet: the list takes it.
    (void)SetObjRef(std::unique_ptr<TQzObject>(obj));
}

TQzObject* TQzTextObj::SetObjRef(std::unique_ptr<TQzObject> obj) {
    if (!obj) {
        FObjRef = nullptr;
        return nullptr;
    }
    TQzRTFDataCollection* doc = DataCollection();
    if (!doc) {
        QzInternalError("Cannot attach a TQzObject to an unlinked TQzTextObj!");
        return nullptr;
    }
    TQzReferencedObjects* list = QzOwningObjectList(doc);
    // With no list the call answers nullptr, and obj is destroyed when this method returns.
    if (!list) return nullptr;
    TQzObject* raw = list->Add(std::move(obj));
    LinkObjRef(raw);
    return raw;
}

void TQzTextObj::LinkObjRef(TQzObject* obj) {
    // A custom object that gets a referenced object becomes an image.
    if (FObjType == qzobjCustom) FObjType = qzobjImage;
    // Text boxes cannot lie under the text, so that flag is cleared.
    if (obj->ClassName() == "TQzORTFTextBox") FObjMode &= ~QzModeBit(qzobjObjectUnderText);
    FObjRef = obj;
    Invalidate();
}

// ---------------------------------------------------------------- check boxes and special text

bool TQzTextObj::IsFORMCHECKBOX() const { return FObjType == qzobjTextObject && NameIs(u"FORMCHECKBOX"); }

void SetCheckboxValue(TQzTextObj* obj, bool checked) {
    if (!obj || !obj->IsFORMCHECKBOX()) throw Error("Object is not FORMCHECKBOX!");
    // Keep the vocabulary the parameter text already uses.
    const std::u16string& p = obj->Params();
    const char16_t* text;
    // The stored word keeps its pair. For example, "No" becomes "yes" when checked, "t" becomes
    // "T", and unknown text becomes "true" or "false".
    if (QzSameTextNoCase(p, u"on") || QzSameTextNoCase(p, u"off")) text = checked ? u"on" : u"off";
    else if (QzSameTextNoCase(p, u"yes") || QzSameTextNoCase(p, u"no")) text = checked ? u"yes" : u"no";
    else if (QzSameTextNoCase(p, u"t") || QzSameTextNoCase(p, u"f")) text = checked ? u"T" : u"F";
    else if (p == u"1" || p == u"0") text = checked ? u"1" : u"0";
    else text = checked ? u"true" : u"false";
    obj->SetParams(text);
}

bool GetCheckboxValue(const TQzTextObj* obj, bool quiet) {
    if (!obj || !obj->IsFORMCHECKBOX()) {
        // quiet turns the error for a wrong object into false.
        if (quiet) return false;
        throw Error("Object is not FORMCHECKBOX!");
    }
    const std::u16string& p = obj->Params();
    // Only these words count as checked, ignoring case except "1". Any other text, such as "2",
    // reads as unchecked.
    return QzSameTextNoCase(p, u"on") || QzSameTextNoCase(p, u"true") || QzSameTextNoCase(p, u"yes") ||
           QzSameTextNoCase(p, u"T") || p == u"1";
}

void TQzTextObj::UpdateSpecialTextFlags(std::uint32_t& flags, bool useOpening, bool useClosing) const {
    int kind;
    switch (FObjType) {
        case qzobjMergeField:
            // A merge field whose name contains "_TOC_" counts as table-of-contents text, and any
            // other merge field as automatic text.
            kind = FName.find(u"_TOC_") != std::u16string::npos ? qzTableOfContents : qzAutomaticText;
            break;
        case qzobjHyperlink: kind = qzHyperlink; break;
        case qzobjBookmark: kind = qzBookmarkedText; break;
        case qzobjTextProtection: kind = qzProtectedText; break;
        // Other object types leave the flags unchanged.
        default: return;
    }
    // An opening tag sets the bit of its kind and a closing tag clears it. Passing over opening
    // and closing tags in order therefore leaves the bits of the kinds still open.
    if (useOpening && IsStartTag()) flags |= 1u << kind;
    if (useClosing && IsEndTag()) flags &= ~(1u << kind);
}

// ---------------------------------------------------------------- open-pair list

int TQzTextObjList::Add(TQzTextObj* single) { return Add(single, nullptr); }

int TQzTextObjList::Add(TQzTextObj* opening, TQzTextObj* closing) {
    // Capacity grows in steps of 50 entries.
    if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.size() + 50);
    // The pair takes its tag from the opening object, and 0 when there is none.
    FItems.push_back({opening, closing, opening ? opening->Tag() : 0});
    return static_cast<int>(FItems.size()) - 1;
}

const TQzTextObjListItem& TQzTextObjList::Item(int index) const {
    if (index < 0 || index >= Count())
        throw Error("Index value " + std::to_string(index) + " for this TQzTextObjList is incorrect");
    return FItems[static_cast<size_t>(index)];
}

void TQzTextObjList::Delete(int index) {
    // Item validates the index and throws before anything is erased.
    Item(index);
    FItems.erase(FItems.begin() + index);
}

bool TQzTextObjList::DeleteLast() {
    if (FItems.empty()) return false;
    FItems.pop_back();
    // Answers whether any entries remain after the removal.
    return !FItems.empty();
}

int TQzTextObjList::IndexOf(const TQzTextObj* obj) const {
    // Only the opening (Single) side is compared. IndexOfClosing searches the closing side.
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].Single == obj) return i;
    return -1;
}

int TQzTextObjList::IndexOfClosing(const TQzTextObj* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].Closing == obj) return i;
    return -1;
}

int TQzTextObjList::IndexOfName(std::u16string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (const TQzTextObj* o = FItems[static_cast<size_t>(i)].Single; o && o->NameIs(name)) return i;
    return -1;
}

int TQzTextObjList::IndexOfSource(std::u16string_view source, bool startWith) const {
    for (int i = 0; i < Count(); ++i) {
        const TQzTextObj* o = FItems[static_cast<size_t>(i)].Single;
        if (!o) continue;
        const std::u16string s = o->Source();
        // With startWith, source is a case-free prefix of the object's source. Otherwise the whole
        // source must match without case.
        if (startWith ? StartsNoCase(s, source) : QzSameTextNoCase(s, source)) return i;
    }
    return -1;
}

int TQzTextObjList::IndexOfTag(int tag) const {
    for (int i = 0; i < Count(); ++i)
        if (const TQzTextObj* o = FItems[static_cast<size_t>(i)].Single; o && o->Tag() == tag) return i;
    return -1;
}

int TQzTextObjList::IndexOfTagBackwards(int tag) const {
    // Searching from the end finds the most recently added entry with that tag.
    for (int i = Count() - 1; i >= 0; --i)
        if (const TQzTextObj* o = FItems[static_cast<size_t>(i)].Single; o && o->Tag() == tag) return i;
    return -1;
}

std::u16string TQzTextObjList::Name(int index) const {
    const TQzTextObj* o = Items(index);
    return o ? o->Name() : std::u16string();
}

void TQzTextObjList::SetName(int index, std::u16string_view name) {
    const TQzTextObjListItem& it = Item(index);
    // Both ends of a pair are renamed, so they keep the same name.
    if (it.Single) it.Single->SetName(name);
    if (it.Closing) it.Closing->SetName(name);
}

std::u16string TQzTextObjList::Source(int index) const {
    const TQzTextObj* o = Items(index);
    return o ? o->Source() : std::u16string();
}

void TQzTextObjList::SetSource(int index, std::u16string_view source) {
    const TQzTextObjListItem& it = Item(index);
    if (it.Single) it.Single->SetSource(source);
    if (it.Closing) it.Closing->SetSource(source);
}

void TQzTextObjList::AssignTo(std::vector<std::pair<std::u16string, TQzTextObj*>>& strings) const {
    strings.clear();
    // The list is cleared first. Entries without an opening object appear with an empty name and a
    // null pointer.
    for (const auto& it : FItems) strings.emplace_back(it.Single ? it.Single->Name() : std::u16string(), it.Single);
}

}  // namespace lumvex
