// TQzTextStyle: storage, inheritance, character styles, borders and tab stops of property sets.
#include "document/text_style.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "base/errors.h"
#include "base/limits.h"
#include "base/unicode.h"
#include "document/char_attr_interface.h"
#include "document/rtf_props.h"
#include "document/styles.h"

namespace lumvex {
namespace {

// Caps how many base styles ForEachBase visits and how deep BorderValue walks.
constexpr int kMaxBaseChain = 10;  // base styles followed by an inherited lookup
// Tab positions are stored as value + QzTAB_PosOffset in an 18-bit field, which bounds them to
// this range.
constexpr int kTabMinPos = -QzTAB_PosOffset;
constexpr int kTabMaxPos = 0x3FFFF - QzTAB_PosOffset;  // 247743

// Reads the low 24 bits as a signed value: 0xFFFFFF gives -1 and 0x7FFFFF gives 8388607.
int SignExtend24(std::uint32_t word) {
    const std::int32_t v = static_cast<std::int32_t>(word & 0xFFFFFF);
    return (v & 0x800000) ? v - 0x1000000 : v;
}

// A stored word keeps the code in the top 8 bits and the value in the low 24 bits. Values outside
// 24 bits are cut: -1 is stored as 0xFFFFFF and reads back as -1, while 0x1000000 reads back as 0.
std::uint32_t MakeWord(int code, int value) {
    return (static_cast<std::uint32_t>(code) << 24) | (static_cast<std::uint32_t>(value) & 0xFFFFFF);
}

// These codes are always kept on the object itself; Target never forwards them to a source
// template.
bool IsLocalCode(int code) {
    switch (code) {
        case QzAT_GROUPLEVEL:
        case QzAT_ParProtected:
        case QzAT_ParKeep:
        case QzAT_ParKeepN:
        case QzAT_ParID:
        case QzAT_PAR_NAME:
        case QzAT_USERPROPA:
        case QzAT_USERPROPB:
            return true;
        default:
            return false;
    }
}

int TabPos(std::uint32_t word) { return static_cast<int>(word >> QzTAB_PosShift) - QzTAB_PosOffset; }
TTabKind TabKindOf(std::uint32_t word) { return static_cast<TTabKind>(word & QzTAB_KindMask); }

// Rounds toward negative infinity. FloorDiv(-1, 720) is -1, where plain C++ division would give 0;
// FloorDiv(-720, 720) is -1.
int FloorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

}  // namespace

TQzTextStyle::TQzTextStyle(TQzRTFProps* props) : TQzPropsLink(props) {}

TQzTextStyle::~TQzTextStyle() = default;

// Base style ids refer to the props' style collection, so the id is reset when that goes away.
void TQzTextStyle::PropsDestroying() { FStyle = 0; }  // the style collection goes with the props

// Follows the FSourceTemplate chain to the set that actually stores code, stopping at one marked
// qzstyIgnoreTemplate. slow moves every second step, so a loop makes cur meet it and throws. A set
// that names itself as its template is detached before throwing.
const TQzTextStyle& TQzTextStyle::Target(int code) const {
    const TQzTextStyle* cur = this;
    if (IsLocalCode(code)) return *cur;
    const TQzTextStyle* slow = this;
    int steps = 0;
    while (cur->FSourceTemplate && !(cur->FStyleProps & qzstyIgnoreTemplate)) {
        if (cur->FSourceTemplate == cur) {
            const_cast<TQzTextStyle*>(cur)->FSourceTemplate = nullptr;
            throw Error("Textstructure problem");
        }
        cur = cur->FSourceTemplate;
        if (++steps % 2 == 0) slow = slow->FSourceTemplate;
        if (cur == slow) throw Error("Circular reference!");
    }
    return *cur;
}

void TQzTextStyle::BeforeChange() {
    // Runs before a change is made, so the undo recorder and the record hook see the state before
    // it.
    if (FRTFProps && FRTFProps->_UNDO_RTF_DATA) FRTFProps->_UNDO_RTF_DATA->RecordAttrChange(*this);
    if ((FState & qzstystateDebugLock) && DebugHook) DebugHook(*this);
    FStyleProps |= qzstyNeedAUpdate;
    if (FHooks && FHooks->FDoRecordChange) FHooks->FDoRecordChange(*this);
}

int TQzTextStyle::FindPos(int code) const {
    // The search runs from the back, so if a code is stored twice, the later entry is found.
    for (size_t i = FParAttrVal.size(); i-- > 0;) {
        if (static_cast<int>(FParAttrVal[i] >> 24) == code) return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- own values

bool TQzTextStyle::AGet(int code, int& value) const {
    // Own values come from the Target set; if the code is absent there, the parent hook gets one
    // lookup. Base styles are not consulted here.
    const TQzTextStyle& t = Target(code);
    const int pos = t.FindPos(code);
    if (pos >= 0) {
        value = SignExtend24(t.FParAttrVal[static_cast<size_t>(pos)]);
        return true;
    }
    if (FHooks && FHooks->FOnTextStyleGetParent) {
        const TQzTextStyle* parent = nullptr;
        FHooks->FOnTextStyleGetParent(*this, code, parent);
        if (parent && parent != this) {
            const TQzTextStyle& pt = parent->Target(code);
            const int ppos = pt.FindPos(code);
            if (ppos >= 0) {
                value = SignExtend24(pt.FParAttrVal[static_cast<size_t>(ppos)]);
                return true;
            }
        }
    }
    return false;
}

int TQzTextStyle::AGetDef(int code, int defaultValue) const {
    int v = 0;
    return AGet(code, v) ? v : defaultValue;
}

// Unlike AGet, this ignores the parent hook and looks only at the Target set.
bool TQzTextStyle::AHasAttrib(int code) const { return Target(code).FindPos(code) >= 0; }

void TQzTextStyle::ForEachBase(const std::function<bool(const TQzTextStyle&)>& fn) const {
    // The visited list holds Own() plus up to kMaxBaseChain bases. The walk stops on a repeat,
    // when fn returns false, or at the cap.
    const TQzTextStyle* visited[kMaxBaseChain + 1] = {&Own()};
    int depth = 0;
    const TQzTextStyle* s = Own().ABaseStyle();
    while (s && depth < kMaxBaseChain) {
        if (std::find(visited, visited + depth + 1, s) != visited + depth + 1) return;  // a loop
        if (!fn(*s)) return;
        visited[++depth] = s;
        s = s->ABaseStyle();
    }
}

bool TQzTextStyle::AGetInherited(int code, int& value) const {
    // The set's own value (hook included) wins; otherwise the nearest base that has the code
    // answers.
    if (AGet(code, value)) return true;
    bool found = false;
    ForEachBase([&](const TQzTextStyle& s) {
        found = s.AGet(code, value);
        return !found;
    });
    return found;
}

int TQzTextStyle::AGetDefInherited(int code, int defaultValue) const {
    int v = 0;
    return AGetInherited(code, v) ? v : defaultValue;
}

int TQzTextStyle::AGetDefOrStyle(int code, int defaultValue) const {
    int v = 0;
    if (AGet(code, v)) return v;
    // Border flags found only through a base style get QzBRD_FromStyle added, so callers can tell
    // them from flags set here.
    if (AGetInherited(code, v)) return code == QzAT_BorderFlags ? (v | QzBRD_FromStyle) : v;
    return defaultValue;
}

bool TQzTextStyle::AGetAllInheritedFlags(int code, int& value) const {
    int own = 0, base = 0;
    const bool hasOwn = AGet(code, own);
    // Only the direct base is ORed in, not the whole chain.
    const TQzTextStyle* s = Own().ABaseStyle();
    const bool hasBase = s && s->AGet(code, base);
    value = (hasOwn ? own : 0) | (hasBase ? base : 0);
    return hasOwn || hasBase;
}

int TQzTextStyle::ASet(int code, int value) {
    // Returns the replaced value, or 0 for an out-of-range code, an unchanged value or a new
    // entry.
    if (code < 1 || code > 255) return 0;
    TQzTextStyle& t = Target(code);
    const std::uint32_t word = MakeWord(code, value);
    const int pos = t.FindPos(code);
    // An identical word returns early, so no undo record is made and the update flag is not set.
    if (pos >= 0 && t.FParAttrVal[static_cast<size_t>(pos)] == word) return 0;
    t.BeforeChange();
    if (pos >= 0) {
        const int old = SignExtend24(t.FParAttrVal[static_cast<size_t>(pos)]);
        t.FParAttrVal[static_cast<size_t>(pos)] = word;
        return old;
    }
    t.FParAttrVal.push_back(word);
    return 0;
}

void TQzTextStyle::ADel(int code) {
    TQzTextStyle& t = Target(code);
    const int pos = t.FindPos(code);
    if (pos < 0) return;
    t.BeforeChange();
    t.FParAttrVal.erase(t.FParAttrVal.begin() + pos);
}

// Zero deletes the code instead of storing 0.
void TQzTextStyle::ASetNeutral(int code, int value) { value != 0 ? static_cast<void>(ASet(code, value)) : ADel(code); }

void TQzTextStyle::ASetAdd(int code, int value) {
    int old = 0;
    // Only the low 24 bits of value are ORed in, since that is all a word stores.
    ASet(code, AGet(code, old) ? (old | (value & 0xFFFFFF)) : (value & 0xFFFFFF));
}

void TQzTextStyle::ASetDel(int code, int value) {
    int old = 0;
    if (AGet(code, old)) ASet(code, old & ~value);
}

void TQzTextStyle::AInc(int code, int offset, int minValue) {
    int old = 0;
    // A missing value counts as 0. The sum is taken in 64 bits, then raised to minValue: old 3,
    // offset -5 and min 0 store 0.
    const long long v = AGet(code, old) ? static_cast<long long>(old) + offset : offset;
    ASet(code, static_cast<int>(std::max<long long>(v, minValue)));
}

TThreeState TQzTextStyle::AGetFlag(int code, int mask) const {
    int v = 0;
    // tsIgnore means the code is not set at all; otherwise the masked bits decide.
    if (!AGet(code, v)) return tsIgnore;
    return (v & mask) ? tsTRUE : tsFALSE;
}

TThreeState TQzTextStyle::AGetFlagInherited(int code, int mask) const {
    TThreeState r = AGetFlag(code, mask);
    if (r != tsIgnore) return r;
    ForEachBase([&](const TQzTextStyle& s) {
        r = s.AGetFlag(code, mask);
        return r == tsIgnore;
    });
    return r;
}

void TQzTextStyle::ASetFlag(int code, int mask, TThreeState value) {
    // tsIgnore leaves the flags untouched.
    if (value == tsTRUE) ASetAdd(code, mask);
    else if (value == tsFALSE) ASetDel(code, mask);
}

void TQzTextStyle::ASetColor(int code, TColor value) {
    // clNone, or having no props, deletes the code. Black is stored as BlackColorIndex; any other
    // colour is stored as its index in the props' colour table.
    if (value == clNone || !FRTFProps) {
        ADel(code);
    } else if (value == 0) {
        ASet(code, FRTFProps->BlackColorIndex);
    } else {
        ASet(code, FRTFProps->AddColor(value));
    }
}

TColor TQzTextStyle::AGetColor(int code) const {
    int v = 0;
    if (!AGet(code, v) || !FRTFProps) return clNone;
    return FRTFProps->GetColor(v);
}

void TQzTextStyle::ASetColorString(int code, std::u16string_view colorName) {
    ASetColor(code, colorName.empty() ? clNone : QzColorFromName(colorName, clNone));
}

namespace {
void CheckStringCode(int code) {
    // Codes at or above QzAT_MaxNamedCode skip the kind check.
    if (code < QzAT_MaxNamedCode && QzCodeKind(code) != qzexSTRING) {
        throw Error(std::to_string(code) + " is is not a string property number!");
    }
}
}  // namespace

void TQzTextStyle::ASetStringPropW(int code, std::u16string_view s) {
    CheckStringCode(code);
    if (!FRTFProps) return;
    ASetNeutral(code, FRTFProps->AStringToNumber(s));
}

void TQzTextStyle::ASetStringProp(int code, std::string_view utf8) { ASetStringPropW(code, Utf8ToUtf16(utf8)); }

std::u16string TQzTextStyle::AGetStringPropW(int code) const {
    CheckStringCode(code);
    int v = 0;
    return AGet(code, v) && FRTFProps ? FRTFProps->ANumberToString(v) : std::u16string();
}

std::string TQzTextStyle::AGetStringProp(int code) const { return Utf16ToUtf8(AGetStringPropW(code)); }

std::u16string TQzTextStyle::AGetDefStringProp(int code, std::u16string_view def) const {
    CheckStringCode(code);
    return AHasAttrib(code) ? AGetStringPropW(code) : std::u16string(def);
}

void TQzTextStyle::ASetFontName(std::u16string_view fontName) {
    // -1 marks an empty name or missing props, and deletes the font code.
    const int nr = fontName.empty() || !FRTFProps ? -1 : FRTFProps->AddFontName(fontName);
    nr < 0 ? ADel(QzAT_CharFont) : static_cast<void>(ASet(QzAT_CharFont, nr));
}

std::u16string TQzTextStyle::AGetFontName() const {
    int v = 0;
    // The font is read with inheritance, so a base style's font is reported too.
    return AGetInherited(QzAT_CharFont, v) && FRTFProps ? FRTFProps->GetFontName(v) : std::u16string();
}

void TQzTextStyle::ASetCharStyle(TThreeState flag, int styles) {
    // The mask says which style bits are defined and ON gives their states. With tsIgnore, the
    // given bits are dropped from both, and a code is deleted once its bits are all gone.
    const int m = AGetDef(QzAT_CharStyleMask, 0);
    const int on = AGetDef(QzAT_CharStyleON, 0);
    if (flag == tsTRUE) {
        ASet(QzAT_CharStyleMask, m | styles);
        ASet(QzAT_CharStyleON, on | styles);
    } else if (flag == tsFALSE) {
        // CharStyleON is stored even when it becomes 0: a mask without it would read as "on".
        ASet(QzAT_CharStyleMask, m | styles);
        ASet(QzAT_CharStyleON, on & ~styles);
    } else {
        (m & ~styles) ? static_cast<void>(ASet(QzAT_CharStyleMask, m & ~styles)) : ADel(QzAT_CharStyleMask);
        (on & ~styles) ? static_cast<void>(ASet(QzAT_CharStyleON, on & ~styles)) : ADel(QzAT_CharStyleON);
    }
}

TThreeState TQzTextStyle::AGetCharStyle(int styles) const {
    int m = 0, on = 0;
    const bool hasMask = AGet(QzAT_CharStyleMask, m);
    const bool hasOn = AGet(QzAT_CharStyleON, on);
    // Only bits inside the mask count. With mask 0b11 and ON 0b01, styles 0b01 gives tsTRUE, 0b11
    // gives tsFALSE and 0b100 gives tsIgnore.
    if (!hasMask) m = hasOn ? on : 0;
    if (!hasOn) on = m;  // a mask without its states means "on"
    if ((m & styles) == 0) return tsIgnore;
    return (on & styles & m) == (styles & m) ? tsTRUE : tsFALSE;
}

void TQzTextStyle::AGetStylesEx(int& styles_on, int& styles_mask) const {
    int m = 0, on = 0;
    const bool hasOn = AGet(QzAT_CharStyleON, on);
    if (!AGet(QzAT_CharStyleMask, m)) m = hasOn ? on : 0;
    // Only bits the caller's mask does not yet define are added, so values gathered earlier win.
    // Caller mask 0b01 with own mask 0b11 and ON 0b10 gives add 0b10, which sets that bit in both
    // outputs.
    const int add = m & ~styles_mask;
    styles_mask |= add;
    styles_on |= on & add;
}

// ---------------------------------------------------------------- bulk

void TQzTextStyle::ADelAllIn(std::initializer_list<int> codes) {
    for (int c : codes) ADel(c);
}

void TQzTextStyle::ADelAllFromTo(int codeFrom, int codeTo) {
    TQzTextStyle& t = Own();
    // Filters Own()'s list in one pass, with a single BeforeChange call only when something was
    // removed.
    const size_t before = t.FParAttrVal.size();
    std::vector<std::uint32_t> kept;
    kept.reserve(before);
    for (std::uint32_t w : t.FParAttrVal) {
        const int c = static_cast<int>(w >> 24);
        if (c < codeFrom || c > codeTo) kept.push_back(w);
    }
    if (kept.size() != before) {
        t.BeforeChange();
        t.FParAttrVal = std::move(kept);
    }
    // When Own() is another object, local codes in the range are also removed through ADel, which
    // routes them via Target.
    if (&t != this) {
        for (int c = std::max(codeFrom, 1); c <= std::min(codeTo, 255); ++c) {
            if (IsLocalCode(c)) ADel(c);
        }
    }
}

void TQzTextStyle::ADelAttr(bool parAttr, bool charAttr, bool borderAttr) {
    // Paragraph codes are 17 to 94 and character codes 1 to 16.
    if (parAttr) ADelAllFromTo(17, 94);
    if (charAttr) ADelAllFromTo(1, 16);
    if (borderAttr) {
        for (const auto& s : QzBorderSideCodes) ADelAllIn({s.typeCode, s.widthCode, s.colorCode});
        ADelAllIn({QzAT_BorderFlags, QzAT_BorderWidth, QzAT_BorderType, QzAT_BorderColor});
    }
}

void TQzTextStyle::AClear() {
    // Tabs are cleared even when qzstystateProtectTabs is set. Only Own() gets a BeforeChange
    // call.
    TQzTextStyle& t = Own();
    t.BeforeChange();
    t.FParAttrVal.clear();
    t.FParTabs.clear();
    if (&t != this) {
        FParAttrVal.clear();
        FParTabs.clear();
    }
}

void TQzTextStyle::Clear() {
    TQzTextStyle& t = Own();
    t.BeforeChange();
    t.FParAttrVal.clear();
    if (&t != this) FParAttrVal.clear();
    // Unlike AClear, tabs survive while qzstystateProtectTabs is set.
    if (!(FState & qzstystateProtectTabs)) {
        t.FParTabs.clear();
        FParTabs.clear();
    }
}

// With clearParAttrToo the cut widens from 1..16 to 1..59.
void TQzTextStyle::ClearCharAttributes(bool clearParAttrToo) { ADelAllFromTo(1, clearParAttrToo ? 59 : 16); }

void TQzTextStyle::ACopy(const TQzTextStyle& source, int fromDef, int toDef) {
    // The range is clamped to 1..255. Source codes in it replace this set's codes there, written
    // through ASet and so routed by Target.
    if (fromDef <= 0) fromDef = 1;
    toDef = std::min(toDef, 255);
    ADelAllFromTo(fromDef, toDef);
    for (std::uint32_t w : source.Own().FParAttrVal) {
        const int c = static_cast<int>(w >> 24);
        if (c >= fromDef && c <= toDef) ASet(c, SignExtend24(w));
    }
}

void TQzTextStyle::AMerge(const TQzTextStyle& source, bool overwrite, int fromCode, int toCode) {
    TQzTextStyle& t = Own();
    const TQzTextStyle& src = source.Own();
    if (&t == &src) return;
    // An empty set taking the full range copies the source list whole; this shortcut does not copy
    // tabs.
    if (t.FParAttrVal.empty() && fromCode <= 1 && toCode >= 255) {
        t.BeforeChange();
        t.FParAttrVal = src.FParAttrVal;
        return;
    }
    // The own mask before merging decides which source style states are taken over.
    int maskBefore = 0;
    // With no mask stored, the ON bits stand in as the mask, matching how AGetCharStyle reads
    // them.
    if (!t.AGet(QzAT_CharStyleMask, maskBefore)) maskBefore = t.AGetDef(QzAT_CharStyleON, 0);
    for (std::uint32_t w : src.FParAttrVal) {
        const int c = static_cast<int>(w >> 24);
        if (c < fromCode || c > toCode) continue;
        const int v = SignExtend24(w);
        int own = 0;
        if (!t.AGet(c, own)) {
            t.ASet(c, v);
        } else if (overwrite) {
            t.ASet(c, v);
        } else if (c == QzAT_CharStyleMask) {
            t.ASet(c, own | v);
        } else if (c == QzAT_CharStyleON) {
            // Bits this set already defined keep their own state; the rest come from the source.
            // maskBefore 0b01, own ON 0b01 and source ON 0b10 give 0b11.
            t.ASet(c, (own & maskBefore) | (v & ~maskBefore));
        }
    }
    if (!(t.FState & qzstystateProtectTabs)) t.FParTabs = src.FParTabs;
}

void TQzTextStyle::Assign(const TQzTextStyle& source) {
    if (&source == this) return;
    // With both props present but different, the source is written out and parsed back here.
    if (source.FRTFProps != FRTFProps && source.FRTFProps && FRTFProps) {
        // Different tables: go through the text form so that fonts, colours and strings
        // are re-created here.
        const std::string text = source.AGetQzSS(true, true, !(FState & qzstystateProtectTabs), false, false);
        ASetQzSS(text, false, false, false);
        return;
    }
    TQzTextStyle& t = Own();
    t.BeforeChange();
    // Same props, or one side missing: raw words and the base id are copied as they are.
    t.FParAttrVal = source.Own().FParAttrVal;
    t.FStyle = source.Own().FStyle;
    if (!(FState & qzstystateProtectTabs)) t.FParTabs = source.TabOwner().FParTabs;
}

void TQzTextStyle::Assign(TQzAbstractCharAttrInterface& source) {
    // Only codes 1 to QzCharAttrCodes that the source reports are taken. Fonts and colours are
    // carried over by name or by colour when the props differ, because their numbers are table
    // indexes.
    Clear();
    TQzRTFProps* sp = source.Props();
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        int v = 0;
        if (!source.GetIntValue(code, v)) continue;
        if (sp != FRTFProps && code == QzAT_CharFont) ASetFontName(source.GetFontName());
        else if (sp != FRTFProps && QzCodeKind(code) == qzexCOLOR) ASetColor(code, sp ? sp->GetColor(v) : clNone);
        else ASet(code, v);
    }
}

std::unique_ptr<TQzTextStyle> TQzTextStyle::CreateStyleCopy() const {
    // The copy is owned by the caller and loses the qzstyDontFree flag.
    auto copy = std::make_unique<TQzTextStyle>(FRTFProps);
    copy->FParAttrVal = Own().FParAttrVal;
    copy->FParTabs = TabOwner().FParTabs;
    copy->FStyle = Own().FStyle;
    copy->FStyleProps = FStyleProps & ~qzstyDontFree;
    return copy;
}

bool TQzTextStyle::AIsEqual(const TQzTextStyle& other) const {
    const TQzTextStyle& a = Own();
    const TQzTextStyle& b = other.Own();
    // Order does not matter, but the counts must match. Named string codes compare by text when
    // both sides have props, so different table numbers can still be equal.
    if (a.FParAttrVal.size() != b.FParAttrVal.size()) return false;
    for (std::uint32_t w : a.FParAttrVal) {
        const int c = static_cast<int>(w >> 24);
        const int pos = b.FindPos(c);
        if (pos < 0) return false;
        const std::uint32_t ow = b.FParAttrVal[static_cast<size_t>(pos)];
        if (QzCodeKind(c) == qzexSTRING && c <= QzAT_MaxNamedCode && a.FRTFProps && b.FRTFProps) {
            if (a.FRTFProps->ANumberToString(SignExtend24(w)) != b.FRTFProps->ANumberToString(SignExtend24(ow))) {
                return false;
            }
        } else if (w != ow) {
            return false;
        }
    }
    return true;
}

void TQzTextStyle::ADeleteEqualSettings(const TQzTextStyle& style) {
    TQzTextStyle& t = Own();
    const auto& other = style.Own().FParAttrVal;
    const size_t before = t.FParAttrVal.size();
    // Only exact word matches (same code and value) are removed. The update flag is set without
    // calling BeforeChange.
    std::erase_if(t.FParAttrVal, [&](std::uint32_t w) { return std::find(other.begin(), other.end(), w) != other.end(); });
    if (t.FParAttrVal.size() != before) t.FStyleProps |= qzstyNeedAUpdate;
}

void TQzTextStyle::ADeleteDifferentSettings(const TQzTextStyle& style) {
    TQzTextStyle& t = Own();
    const auto& other = style.Own().FParAttrVal;
    const size_t before = t.FParAttrVal.size();
    // Keeps only the words that occur identically in style.
    std::erase_if(t.FParAttrVal, [&](std::uint32_t w) { return std::find(other.begin(), other.end(), w) == other.end(); });
    if (t.FParAttrVal.size() != before) t.FStyleProps |= qzstyNeedAUpdate;
}

void TQzTextStyle::ADelAllDefinedIn(const TQzTextStyle& source) {
    // Iterates over a copy, so passing this set as source does not disturb the loop.
    for (std::uint32_t w : std::vector<std::uint32_t>(source.Own().FParAttrVal)) ADel(static_cast<int>(w >> 24));
}

void TQzTextStyle::ASetUndefinedParSettingsToNull(const TQzTextStyle& style, int qzatFrom, int qzatTo) {
    for (std::uint32_t w : std::vector<std::uint32_t>(style.Own().FParAttrVal)) {
        const int c = static_cast<int>(w >> 24);
        // Codes that style defines in the range and this set lacks are stored as explicit 0.
        // AHasAttrib ignores the parent hook.
        if (c >= qzatFrom && c <= qzatTo && !AHasAttrib(c)) ASet(c, 0);
    }
}

bool TQzTextStyle::_AGetQzAT_GetValue(int index, int& qzat, int& value) const {
    const auto& v = Own().FParAttrVal;
    // Indexes Own()'s list in storage order; returns false outside it.
    if (index < 0 || index >= static_cast<int>(v.size())) return false;
    qzat = static_cast<int>(v[static_cast<size_t>(index)] >> 24);
    value = SignExtend24(v[static_cast<size_t>(index)]);
    return true;
}

// ---------------------------------------------------------------- character attributes

namespace {
// The set's own codes 1..16 as a record (values cut to 16 bits).
TQzCharAttr OwnCharCodes(const TQzTextStyle& s) {
    // Values are read through AGet, so the parent hook counts, and they are cut to 16 bits.
    TQzCharAttr ca;
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        int v = 0;
        if (s.AGet(code, v)) ca.Set(code, static_cast<std::uint16_t>(v & 0xFFFF));
    }
    return ca;
}
}  // namespace

void TQzTextStyle::AGetStyleCharAttr(TQzCharAttr& baseca, bool useInherited, bool clearBaseCA) const {
    if (clearBaseCA) baseca = TQzCharAttr{};
    if (useInherited) {
        // The chain is gathered from the nearest base outward, up to kMaxStyleDepth.
        std::vector<const TQzTextStyle*> chain;
        const TQzTextStyle* s = Own().ABaseStyle();
        while (s && static_cast<int>(chain.size()) < limits::kMaxStyleDepth) {
            if (s == &Own() || std::find(chain.begin(), chain.end(), s) != chain.end()) {
                // On a repeat, the last collected style, or Own() itself, gets its base id cleared
                // so the loop is gone for later calls.
                const_cast<TQzTextStyle*>(chain.empty() ? &Own() : chain.back())->FStyle = 0;  // break the loop
                break;
            }
            chain.push_back(s);
            s = s->ABaseStyle();
        }
        // Merging runs from the farthest base inward, and this set's own codes are merged last.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TQzAttrCache::MergeCharAttr(baseca, OwnCharCodes(**it), baseca);
        }
    }
    // Style bits follow the merge rules, so an explicit "off" (mask set, state 0) holds.
    TQzAttrCache::MergeCharAttr(baseca, OwnCharCodes(*this), baseca);
}

void TQzTextStyle::AGetCharProps(TQzCharAttr& props, bool useInherited, bool overwrite) const {
    TQzCharAttr mine;
    AGetStyleCharAttr(mine, useInherited, true);
    // With overwrite, everything is merged; otherwise only codes absent from props are filled.
    if (overwrite) {
        TQzAttrCache::MergeCharAttr(props, mine, props);
        return;
    }
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        if (code == QzAT_CharStyleMask || code == QzAT_CharStyleON) continue;
        if (mine.Has(code) && !props.Has(code)) props.Set(code, mine.Get(code));
    }
    const int pm = props.Has(QzAT_CharStyleMask) ? props.Get(QzAT_CharStyleMask) : 0;
    const int mm = mine.Has(QzAT_CharStyleMask) ? mine.Get(QzAT_CharStyleMask) : 0;
    // Only mask bits props lacks are taken, with this set's states. pm 0b01, pon 0b01, mm 0b11 and
    // mon 0b10 give mask 0b11 and ON 0b11.
    const int add = mm & ~pm;
    if (add) {
        const int pon = props.Has(QzAT_CharStyleON) ? props.Get(QzAT_CharStyleON) : 0;
        const int mon = mine.Has(QzAT_CharStyleON) ? mine.Get(QzAT_CharStyleON) : 0;
        props.Set(QzAT_CharStyleMask, static_cast<std::uint16_t>(pm | add));
        props.Set(QzAT_CharStyleON, static_cast<std::uint16_t>((pon & ~add) | (mon & add)));
    }
}

std::uint32_t TQzTextStyle::GetCharAttrEquivalent() const {
    // The index of this set's own character codes in the props' attribute table, or 0 without
    // props.
    return FRTFProps ? static_cast<std::uint32_t>(FRTFProps->Attributes().GetIndex(OwnCharCodes(*this))) : 0;
}

void TQzTextStyle::SetCharAttrEquivalent(std::uint32_t index) {
    if (!FRTFProps) return;
    TQzCharAttr ca;
    FRTFProps->Attributes().GetCharAttr(index, ca);
    // Codes 1 to 16 are replaced by those of the table entry at index.
    ADelAllFromTo(1, 16);
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        if (ca.Has(code)) ASet(code, ca.Get(code));
    }
}

// ---------------------------------------------------------------- named style

TQzTextStyle* TQzTextStyle::ABaseStyle() const {
    // Looks the id up in the props' paragraph styles. A set with an id but no props throws.
    if (FStyle == 0) return nullptr;
    if (!FRTFProps) throw Error("FRTFProps may not be nil!");
    TQzTextStyle* s = FRTFProps->ParStyles().Find(FStyle);
    if (s == this) {
        const_cast<TQzTextStyle*>(this)->FStyle = 0;  // a style based on itself is detached
        return nullptr;
    }
    return s;
}

void TQzTextStyle::ASetBaseStyle(const TQzTextStyle* style) {
    TQzTextStyle& t = Own();
    if (!style) {
        t.FStyle = 0;
        return;
    }
    // Refuse a base whose own chain leads back here.
    const TQzTextStyle* s = style;
    // Walks the candidate's chain up to kMaxStyleDepth+1 steps and throws if it reaches Own().
    for (int depth = 0; s && depth <= limits::kMaxStyleDepth; ++depth) {
        if (s == &t) throw Error("Circular reference!");
        s = s->FStyle && s->FRTFProps ? s->FRTFProps->ParStyles().Find(s->FStyle) : nullptr;
    }
    t.FStyle = style->FElementId;
    t.FStyleProps |= qzstyNeedAUpdate;
}

std::u16string TQzTextStyle::ABaseStyleName() const {
    const TQzTextStyle* s = Own().ABaseStyle();
    return s ? s->GetName() : std::u16string();
}

void TQzTextStyle::SetABaseStyleName(std::u16string_view name) {
    const TQzTextStyle* s = FRTFProps && !name.empty() ? FRTFProps->ParStyles().FindByName(name) : nullptr;
    try {
        ASetBaseStyle(s);
    } catch (const Error&) {
        // An unknown name clears the base; a circular one does too, instead of throwing.
        Own().FStyle = 0;
    }
}

void TQzTextStyle::SetStyle(const TQzTextStyle* element, bool clearParStyles, bool clearCharStyles) {
    TQzTextStyle& t = Own();
    // Sets the base id, then deletes from Own() the codes element defines: codes below 16 with
    // clearCharStyles, 16 and above with clearParStyles.
    t.FStyle = element ? element->FElementId : 0;
    t.FStyleProps |= qzstyNeedAUpdate;
    if (!element || element->Own().FParAttrVal.empty() || (!clearParStyles && !clearCharStyles)) return;
    for (std::uint32_t w : element->Own().FParAttrVal) {
        const int c = static_cast<int>(w >> 24);
        if ((c < 16 && clearCharStyles) || (c >= 16 && clearParStyles)) t.ADel(c);
    }
}

void TQzTextStyle::SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles) {
    SetStyle(FRTFProps ? FRTFProps->ParStyles().Find(parStyleNr) : nullptr, clearParStyles, clearCharStyles);
}

void TQzTextStyle::SetStyle(std::u16string_view styleName, bool clearParStyles, bool clearCharStyles) {
    SetStyle(FRTFProps ? FRTFProps->ParStyles().FindByName(styleName) : nullptr, clearParStyles, clearCharStyles);
}

// ---------------------------------------------------------------- borders

namespace {
enum class BorderPart { Type, Width, Color };

int SideValue(const TQzTextStyle& s, TOneBorderType side, BorderPart part, bool& answered) {
    answered = false;
    int flags = 0;
    // A side is answered only when BorderFlags has its flag. The side's own code comes first, then
    // the all-sides code, then 0.
    if (!s.AGet(QzAT_BorderFlags, flags) || !(flags & QzBorderSideCodes[side].flag)) return -1;
    answered = true;
    const auto& c = QzBorderSideCodes[side];
    const int own = part == BorderPart::Type ? c.typeCode : part == BorderPart::Width ? c.widthCode : c.colorCode;
    const int all = part == BorderPart::Type ? QzAT_BorderType : part == BorderPart::Width ? QzAT_BorderWidth : QzAT_BorderColor;
    int v = 0;
    if (!s.AGet(own, v)) v = s.AGetDef(all, 0);
    return v;
}

int BorderValue(const TQzTextStyle& s, TOneBorderType side, BorderPart part) {
    // Returns -1 for a side outside BlLeft..BLBar, or when no set in the chain answers.
    if (side < BlLeft || side > BLBar) return -1;
    const TQzTextStyle* cur = &s;
    for (int depth = 0; cur && depth <= kMaxBaseChain; ++depth) {
        bool answered = false;
        const int v = SideValue(*cur, side, part, answered);
        if (answered) return v;
        const TQzTextStyle* next = cur->ABaseStyle();
        // Stops when the chain loops back to the starting set.
        if (next == &s) break;
        cur = next;
    }
    return -1;
}
}  // namespace

int TQzTextStyle::AGetBorderType(TOneBorderType side) const { return BorderValue(*this, side, BorderPart::Type); }

int TQzTextStyle::AGetBorderWidth(TOneBorderType side) const {
    const int w = BorderValue(*this, side, BorderPart::Width);
    // Widths 0 to 10 read as 0; -1 stays -1.
    return w >= 0 && w <= 10 ? 0 : w;
}

int TQzTextStyle::AGetBorderColor(TOneBorderType side) const { return BorderValue(*this, side, BorderPart::Color); }

bool TQzTextStyle::AGetBorder(TBorder& border, bool /*isTableBord*/, bool init, bool overwrite) const {
    if (init) border = TBorder{};
    // Flags are this set's own (through AGet), not inherited.
    const int flags = AGetDef(QzAT_BorderFlags, 0);
    for (int side = BlLeft; side <= BLBar; ++side) {
        if (flags & QzBorderSideCodes[side].flag) border.LineType |= 1u << side;
    }
    if (flags != 0) border.LineType |= 1u << BlEnabled;
    // Side-specific code first, then the all-sides code. A field is filled only when it is empty
    // or overwrite is set.
    auto fill = [&](int& field, int own, int all) {
        int v = 0;
        if (!AGet(own, v) && !AGet(all, v)) return;
        if (overwrite || field == 0) field = v;
    };
    for (int side = BlLeft; side <= BLBar; ++side) {
        const auto& c = QzBorderSideCodes[side];
        fill(border.BorderType[side], c.typeCode, QzAT_BorderType);
        fill(border.BorderWidth[side], c.widthCode, QzAT_BorderWidth);
        fill(border.BorderColor[side], c.colorCode, QzAT_BorderColor);
    }
    border.UseAllBorder = AHasAttrib(QzAT_BorderType) || AHasAttrib(QzAT_BorderWidth) || AHasAttrib(QzAT_BorderColor);
    border.AllBorderType = AGetDef(QzAT_BorderType, 0);
    border.AllBorderWidth = AGetDef(QzAT_BorderWidth, 0);
    border.AllBorderColor = AGetDef(QzAT_BorderColor, 0);
    return flags != 0;
}

void TQzTextStyle::ASetBorder(const TBorder& border) {
    // Flag bits above 0x1FF are kept; the low nine bits are rebuilt from LineType.
    int flags = AGetDef(QzAT_BorderFlags, 0) & ~0x1FF;
    for (int side = BlLeft; side <= BLBar; ++side) {
        const auto& c = QzBorderSideCodes[side];
        if (border.LineType & (1u << side)) flags |= c.flag;
        // A zero side value deletes that side's code.
        ASetNeutral(c.typeCode, border.BorderType[side]);
        ASetNeutral(c.widthCode, border.BorderWidth[side]);
        ASetNeutral(c.colorCode, border.BorderColor[side]);
    }
    ASetNeutral(QzAT_BorderFlags, flags);
    if (border.UseAllBorder) {
        ASet(QzAT_BorderType, border.AllBorderType);
        ASet(QzAT_BorderWidth, border.AllBorderWidth);
        ASet(QzAT_BorderColor, border.AllBorderColor);
    } else {
        ADelAllIn({QzAT_BorderType, QzAT_BorderWidth, QzAT_BorderColor});
    }
}

// ---------------------------------------------------------------- tab stops

bool TQzTextStyle::TabstopAdd(int value, TTabKind kind, TTabFill fill, int colorNr) {
    // Kind, fill and colour are packed into the low flag bits; the colour is masked to its field.
    return TabstopSet(value, static_cast<std::uint32_t>(kind) | (static_cast<std::uint32_t>(fill) << QzTAB_FillShift) |
                                 ((static_cast<std::uint32_t>(colorNr) << QzTAB_ColorShift) & QzTAB_ColorMask));
}

bool TQzTextStyle::TabstopSet(int value, std::uint32_t flags) {
    // Positions outside the word's 18 bits are clamped rather than wrapped around.
    value = std::clamp(value, kTabMinPos, kTabMaxPos);
    const std::uint32_t word = (flags & 0x3FFF) | (static_cast<std::uint32_t>(value + QzTAB_PosOffset) << QzTAB_PosShift);
    bool added = false;
    // A stop at the same position is replaced (BeforeChange only if the word differs); otherwise
    // one is appended. added becomes true if either list gained a stop.
    auto apply = [&](TQzTextStyle& s) {
        for (auto& w : s.FParTabs) {
            if (TabPos(w) == value) {
                if (w != word) {
                    s.BeforeChange();
                    w = word;
                }
                return;
            }
        }
        s.BeforeChange();
        s.FParTabs.push_back(word);
        added = true;
    };
    TQzTextStyle& t = TabOwner();
    apply(t);
    if (&t != this) apply(*this);
    return added;
}

void TQzTextStyle::TabstopSetWord(std::uint32_t word) { TabstopSet(TabPos(word), word & 0x3FFF); }

void TQzTextStyle::TabstopDelete(int value) {
    auto apply = [&](TQzTextStyle& s) {
        const size_t before = s.FParTabs.size();
        // The update flag is set, but BeforeChange is not called.
        std::erase_if(s.FParTabs, [&](std::uint32_t w) { return TabPos(w) == value; });
        if (s.FParTabs.size() != before) s.FStyleProps |= qzstyNeedAUpdate;
    };
    TQzTextStyle& t = TabOwner();
    apply(t);
    if (&t != this) apply(*this);
}

void TQzTextStyle::TabstopMove(int oldValue, int newValue) {
    const int i = TabstopFind(oldValue);
    if (i < 0) return;
    // The stop keeps its kind, fill and colour at the new position.
    const std::uint32_t flags = TabstopWord(i) & 0x3FFF;
    TabstopDelete(oldValue);
    TabstopSet(newValue, flags);
}

void TQzTextStyle::TabstopClear() {
    TQzTextStyle& t = TabOwner();
    t.BeforeChange();
    t.FParTabs.clear();
    FParTabs.clear();
}

int TQzTextStyle::TabstopFind(int value) const {
    const auto& tabs = TabOwner().FParTabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (TabPos(tabs[i]) == value) return static_cast<int>(i);
    }
    return -1;
}

void TQzTextStyle::TabStopSort() {
    auto apply = [](TQzTextStyle& s) {
        // Equal positions keep their relative order.
        std::stable_sort(s.FParTabs.begin(), s.FParTabs.end(),
                         [](std::uint32_t a, std::uint32_t b) { return TabPos(a) < TabPos(b); });
    };
    apply(TabOwner());
    if (&TabOwner() != this) apply(*this);
}

bool TQzTextStyle::TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fillMode, int& fillColor) const {
    const auto& tabs = TabOwner().FParTabs;
    if (nr < 0 || nr >= static_cast<int>(tabs.size())) {
        value = 0;
        kind = tkLeft;
        fillMode = tkNoFill;
        fillColor = 0;
        return false;
    }
    const std::uint32_t w = tabs[static_cast<size_t>(nr)];
    value = TabPos(w);
    kind = TabKindOf(w);
    fillMode = static_cast<TTabFill>((w & QzTAB_FillMask) >> QzTAB_FillShift);
    fillColor = static_cast<int>((w & QzTAB_ColorMask) >> QzTAB_ColorShift);
    return true;
}

int TQzTextStyle::TabstopGetNext(int afterVal, int untilVal, int defaultTabstopValue, int& value, TTabKind& kind) const {
    const TQzTextStyle* src = &TabOwner();
    // An empty list falls back to the first base style whose tab owner has stops.
    if (src->FParTabs.empty()) {
        ForEachBase([&](const TQzTextStyle& s) {
            if (s.TabOwner().FParTabs.empty()) return true;
            src = &s.TabOwner();
            return false;
        });
    }
    const auto& tabs = src->FParTabs;
    int best = -1;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const int p = TabPos(tabs[i]);
        // The nearest non-bar stop strictly between afterVal and untilVal wins, and its index is
        // returned.
        if (TabKindOf(tabs[i]) == tkBarTab || p <= afterVal || p >= untilVal) continue;
        if (best < 0 || p < TabPos(tabs[static_cast<size_t>(best)])) best = static_cast<int>(i);
    }
    if (best >= 0) {
        value = TabPos(tabs[static_cast<size_t>(best)]);
        kind = TabKindOf(tabs[static_cast<size_t>(best)]);
        return best;
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        // A right stop at or beyond untilVal reports untilVal itself.
        if (TabKindOf(tabs[i]) == tkRight && TabPos(tabs[i]) >= untilVal) {
            value = untilVal;
            kind = tkRight;
            return static_cast<int>(i);
        }
    }
    if (defaultTabstopValue >= 1) {
        // Default grid: afterVal 700 with step 720 gives (FloorDiv(701,720)+1)*720 = 720. It
        // returns 10000 when that stop lies before untilVal, else 0.
        const long long next = (FloorDiv(static_cast<long long>(afterVal) + 1, defaultTabstopValue) + 1LL) * defaultTabstopValue;
        value = static_cast<int>(std::min<long long>(next, INT_MAX));
        kind = tkLeft;
        return value < untilVal ? 10000 : 0;
    }
    return -1;
}

int TQzTextStyle::TabstopGetPrev(int beforeVal, int& value, int defaultTabstopValue, TTabKind& kind) const {
    // Only TabOwner()'s stops are searched, without base styles.
    const auto& tabs = TabOwner().FParTabs;
    int found = -1;
    bool anyNonBar = false;
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (TabKindOf(tabs[i]) == tkBarTab) continue;
        anyNonBar = true;
        const int p = TabPos(tabs[i]);
        if (p <= 0 || p >= beforeVal) continue;
        // The largest non-bar position greater than 0 and below beforeVal is kept.
        if (found < 0 || p > TabPos(tabs[static_cast<size_t>(found)])) found = static_cast<int>(i);
    }
    if (defaultTabstopValue > 0) {
        // d is the last grid step below beforeVal: beforeVal 1000 with step 720 gives
        // FloorDiv(999,720)*720 = 720.
        const int d = static_cast<int>(std::max<long long>(
            static_cast<long long>(FloorDiv(static_cast<long long>(beforeVal) - 1, defaultTabstopValue)) * defaultTabstopValue, INT_MIN));
        if (found < 0) {
            // If non-bar stops exist but none qualify, value is 0 and the result is -1; with no
            // stops, the grid value is used.
            value = anyNonBar ? 0 : std::max(d, 0);
            kind = tkLeft;
            return value > 0 ? 10000 : -1;
        }
        // A grid step after the found stop wins and returns 10000.
        if (TabPos(tabs[static_cast<size_t>(found)]) < d) {
            value = d;
            kind = tkLeft;
            return 10000;
        }
    }
    if (found < 0) return -1;
    value = TabPos(tabs[static_cast<size_t>(found)]);
    kind = TabKindOf(tabs[static_cast<size_t>(found)]);
    return found;
}

int TQzTextStyle::TabstopGetFirstPos() const {
    int value = 0;
    TTabKind kind = tkLeft;
    // Without a grid, no stop gives 0.
    return TabstopGetNext(0, 65535, 0, value, kind) >= 0 ? value : 0;
}

// Raw words are compared in stored order, so the same stops in a different order differ.
bool TQzTextStyle::TabstopEqual(const TQzTextStyle& style) const { return TabOwner().FParTabs == style.TabOwner().FParTabs; }

void TQzTextStyle::TabstopAssign(const TQzTextStyle& source) {
    TQzTextStyle& t = TabOwner();
    t.BeforeChange();
    t.FParTabs = source.TabOwner().FParTabs;
    if (&t != this) FParTabs = t.FParTabs;
}

// ---------------------------------------------------------------- derived data, name

void TQzTextStyle::AUpdateProps() {
    const int flags = AGetDef(QzAT_BorderFlags, 0);
    // The hash is only built when one of the low seven flag bits is set. The four values are laid
    // out little-endian byte by byte.
    if (flags & 0x7F) {
        const std::int32_t ints[4] = {flags, AGetDef(QzAT_IndentLeft, 0), AGetDef(QzAT_IndentRight, 0),
                                      AGetDef(QzAT_IndentFirst, 0)};
        std::uint8_t bytes[16];
        for (int i = 0; i < 4; ++i) {
            const auto u = static_cast<std::uint32_t>(ints[i]);
            for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(u >> (8 * b));
        }
        FBrdHash = QzHash16(bytes, sizeof bytes);
    } else {
        FBrdHash = 0;
    }
    FStyleProps &= ~qzstyNeedAUpdate;
}

int TQzTextStyle::ABorderHash() {
    // Recomputed on every call.
    AUpdateProps();
    return FBrdHash;
}

// Without props, the width is unlimited (INT_MAX).
int TQzTextStyle::TextAreaWidth() const { return FRTFProps ? FRTFProps->TextAreaWidth() : INT_MAX; }

void TQzTextStyle::SetName(std::u16string_view name) {
    // Throws when qzstyDontChangeName is set.
    if (FStyleProps & qzstyDontChangeName) throw Error("Name cannot be modified");
    StoreName(name);
}

void TQzTextStyle::SetRTFProps(TQzRTFProps* props) {
    if (props == FRTFProps) return;
    // Stored numbers index the old props' tables, so values, tabs and the base id are dropped
    // before binding the new props.
    FParAttrVal.clear();
    FParTabs.clear();
    FStyle = 0;
    BindProps(props);
}

}  // namespace lumvex
