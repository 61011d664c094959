// Character attribute interfaces: typed accessors, style operations and the stored record interface.
#include "document/char_attr_interface.h"

#include <algorithm>
#include <cmath>

#include "document/rtf_props.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

// The style codes come in a pair: kMask holds the style bits that are defined, and kOn holds which
// of those defined bits are switched on.
constexpr int kMask = QzAT_CharStyleMask;
constexpr int kOn = QzAT_CharStyleON;

// Accepts one to eight ASCII hex digits. Any other character, or an empty or longer string, makes
// it false.
bool IsHexName(std::u16string_view s) {
    if (s.empty() || s.size() > 8) return false;
    for (char16_t c : s) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Only ASCII A–Z are folded to lower case. Each byte of b is compared as an unsigned value against
// the UTF-16 unit.
bool EqualAsciiNoCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
        char y = b[i];
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != static_cast<unsigned char>(y)) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- abstract interface

std::u16string TQzAbstractCharAttrInterface::GetStringProp() {
    return OnGetStringProp ? OnGetStringProp(*this) : std::u16string();
}

void TQzAbstractCharAttrInterface::SetStringProp(std::u16string_view value) {
    if (OnSetStringProp) OnSetStringProp(*this, value);
}

// Gives def when the code is unset, so callers can choose their own "absent" value, such as -1 for
// font numbers or 100 for width.
int TQzAbstractCharAttrInterface::GetOr(int code, int def) {
    int v = 0;
    return GetIntValue(code, v) ? v : def;
}

void TQzAbstractCharAttrInterface::SetColorStringValue(int index, std::u16string_view name) {
    TQzRTFProps* props = Props();
    // Without props no colour table can be reached, so the code is deleted, just as it is for an
    // empty name, "auto" or "none".
    if (name.empty() || EqualAsciiNoCase(name, "auto") || EqualAsciiNoCase(name, "none") || !props) {
        DelIntValue(index);
        return;
    }
    // A bare hex name gets a '#' prefix before lookup and is registered with AddBGRColor. Named
    // colours go through AddColor instead.
    if (IsHexName(name)) {
        std::u16string hash = u"#";
        hash += name;
        const TColor c = QzColorFromName(hash, clNone);
        // A name that resolves to clNone deletes the code rather than storing a colour entry.
        if (c == clNone) DelIntValue(index);
        else SetIntValue(index, props->AddBGRColor(c));
        return;
    }
    const TColor c = QzColorFromName(name, clNone);
    if (c == clNone) DelIntValue(index);
    else SetIntValue(index, props->AddColor(c));
}

void TQzAbstractCharAttrInterface::Clear() {
    for (int code = 1; code <= QzCharAttrCodes; ++code) DelIntValue(code);
    // After a bulk change the remembered charset is forgotten.
    FLastCharASet = -1;
}

void TQzAbstractCharAttrInterface::Clear(std::u16string_view fontName, double fontSize, TColor fontColor) {
    Clear();
    SetFontName(fontName);
    SetFontSize(fontSize);
    SetColor(fontColor);
}

void TQzAbstractCharAttrInterface::Assign(const TQzTextStyle& source) {
    Clear();
    // Code 1 and the two colour codes are skipped here. The font is set by name and the colours by
    // value below, so they are registered in this interface's own props tables. Other values are
    // cut to 16 bits.
    for (int code = 2; code <= QzCharAttrCodes; ++code) {
        if (code == QzAT_CharColor || code == QzAT_CharBGColor) continue;
        int v = 0;
        if (source.AGet(code, v)) SetIntValue(code, v & 0xFFFF);
    }
    if (source.AHasAttrib(QzAT_CharFont)) SetFontName(source.AGetFontName());
    if (source.AHasAttrib(QzAT_CharColor)) SetColor(source.AGetColor(QzAT_CharColor));
    if (source.AHasAttrib(QzAT_CharBGColor)) SetBGColor(source.AGetColor(QzAT_CharBGColor));
    FLastCharASet = -1;
}

void TQzAbstractCharAttrInterface::Assign(TQzAbstractCharAttrInterface& source) {
    // Copying through a store carries the font name and colour values instead of table numbers, so
    // the copy works between different props.
    TQzAbstractCharAttrStore store;
    source.AttrSave(store);
    AttrLoad(store);
}

void TQzAbstractCharAttrInterface::AssignTo(TQzTextStyle& dest) {
    // Each code from 2 up, except the colours, is mirrored: a code unset here is deleted in dest.
    // Code 1 and the colour codes keep whatever dest had.
    for (int code = 2; code <= QzCharAttrCodes; ++code) {
        if (code == QzAT_CharColor || code == QzAT_CharBGColor) continue;
        int v = 0;
        if (GetIntValue(code, v)) dest.ASet(code, v);
        else dest.ADel(code);
    }
}

void TQzAbstractCharAttrInterface::AssignTo(TQzFontDesc& font) {
    font.Name = GetFontName();
    // Hundredths of a point come back as points and are rounded half away from zero, so a stored
    // 1050 gives 10.5 and then 11.
    font.Size = static_cast<int>(std::lround(GetFontSize()));
    const TColor c = GetColor();
    // An unset colour becomes black, because the font object needs a concrete colour.
    font.Color = c == clNone ? clBlack : c;
    const int fs = GetFontStyle();
    font.Bold = fs & fsBold;
    font.Italic = fs & fsItalic;
    font.Underline = fs & fsUnderline;
    font.StrikeOut = fs & fsStrikeOut;
}

void TQzAbstractCharAttrInterface::IncludeStyle(TOneWrtStyle e) {
    // The bit is added to both mask and on, which defines the style as on.
    const int b = QzSTY(e);
    SetIntValue(kMask, GetOr(kMask, 0) | b);
    SetIntValue(kOn, GetOr(kOn, 0) | b);
}

void TQzAbstractCharAttrInterface::ExcludeStyle(TOneWrtStyle e) {
    const int b = QzSTY(e);
    // The bit is added to the mask but cleared from on, so the style is explicitly off rather than
    // undefined.
    SetIntValue(kMask, GetOr(kMask, 0) | b);
    SetIntValue(kOn, GetOr(kOn, 0) & ~b);
}

void TQzAbstractCharAttrInterface::UndefineStyle(TOneWrtStyle e, bool forced) {
    if (forced) {
        ExcludeStyle(e);
        return;
    }
    // When not forced, the bit is removed from both codes, which leaves the style undefined. When
    // forced, it becomes defined-off instead.
    ExcludeStyles(QzSTY(e));
}

void TQzAbstractCharAttrInterface::IncludeStyles(int s) {
    // Turning underline on drops a stored qzulNone underline mode, so that GetUnderlineMode then
    // reads the mode as unset (0).
    if ((s & QzSTY(afsUnderline)) && GetOr(QzAT_UnderlineMode, -1) == qzulNone) DelIntValue(QzAT_UnderlineMode);
    SetIntValue(kMask, GetOr(kMask, 0) | (s & 0xFFFF));
    SetIntValue(kOn, GetOr(kOn, 0) | (s & 0xFFFF));
}

void TQzAbstractCharAttrInterface::ExcludeStyles(int s) {
    const int m = GetOr(kMask, 0) & ~s;
    const int on = GetOr(kOn, 0) & ~s;
    // A code whose bits all go is deleted rather than stored as 0, so an empty style set leaves no
    // entry.
    m == 0 ? DelIntValue(kMask) : SetIntValue(kMask, m);
    on == 0 ? DelIntValue(kOn) : SetIntValue(kOn, on);
}

int TQzAbstractCharAttrInterface::GetFont() { return GetOr(QzAT_CharFont, -1); }

void TQzAbstractCharAttrInterface::SetFontName(std::u16string_view name) {
    TQzRTFProps* props = Props();
    // A negative number from AddFontName, a missing props or an empty name all delete the font
    // code.
    const int nr = name.empty() || !props ? -1 : props->AddFontName(name);
    if (nr < 0) {
        DelIntValue(QzAT_CharFont);
        return;
    }
    SetIntValue(QzAT_CharFont, nr);
    // Whenever a font number is set, a stored charset of 2 is replaced by 1.
    if (GetOr(QzAT_CharCharset, -1) == 2) SetIntValue(QzAT_CharCharset, 1);
}

std::u16string TQzAbstractCharAttrInterface::GetFontName() {
    int nr = 0;
    return GetIntValue(QzAT_CharFont, nr) && Props() ? Props()->GetFontName(nr) : std::u16string();
}

void TQzAbstractCharAttrInterface::SetFontCharSet(int cs) {
    SetIntValue(QzAT_CharCharset, cs);
    FLastCharASet = cs;
}

int TQzAbstractCharAttrInterface::GetFontCharset() { return GetOr(QzAT_CharCharset, -1); }

void TQzAbstractCharAttrInterface::SetFontSize(double size) {
    // Zero, negative and NaN sizes all delete the code, because !(size > 0) is true for each of
    // them.
    if (!(size > 0)) {
        DelIntValue(QzAT_CharFontSize);
        return;
    }
    // Sizes are stored in hundredths of a point, with a cap at 65534. For example, 10.5 is stored
    // as 1050, and 700 points would give 70000, which is capped to 65534.
    const double v = std::round(size * 100);
    SetIntValue(QzAT_CharFontSize, v >= 65535 ? 65534 : static_cast<int>(v));
}

double TQzAbstractCharAttrInterface::GetFontSize() { return GetOr(QzAT_CharFontSize, 0) / 100.0; }

bool TQzAbstractCharAttrInterface::GetStyles(int& on, int& mask) {
    int v = 0;
    const bool hasOn = GetIntValue(kOn, v);
    on = hasOn ? v : 0;
    // Without a mask code, the mask equals on, so every bit that is on also counts as defined.
    mask = GetIntValue(kMask, v) ? v : on;
    return hasOn;
}

void TQzAbstractCharAttrInterface::GetStylesEx(int& styles_on, int& styles_mask) {
    int on = 0, mask = 0;
    GetStyles(on, mask);
    // Only bits not yet in styles_mask are merged, so earlier definitions win. Example:
    // styles_mask 1, styles_on 1, and here mask 3, on 2. Then add is 2, the result mask is 3 and
    // on is 3.
    const int add = mask & ~styles_mask;
    styles_mask |= add;
    styles_on |= on & add;
}

void TQzAbstractCharAttrInterface::SetStyles(int s) {
    // A non-zero s replaces both codes, so exactly the bits of s are defined and on. Zero removes
    // both codes.
    if (s == 0) {
        DelIntValue(kMask);
        DelIntValue(kOn);
    } else {
        SetIntValue(kMask, s & 0xFFFF);
        SetIntValue(kOn, s & 0xFFFF);
    }
}

void TQzAbstractCharAttrInterface::SetFontStyle(int fontStyles) {
    int on = 0;
    if (fontStyles & fsBold) on |= QzSTY(afsBold);
    if (fontStyles & fsItalic) on |= QzSTY(afsItalic);
    if (fontStyles & fsUnderline) on |= QzSTY(afsUnderline);
    if (fontStyles & fsStrikeOut) on |= QzSTY(afsStrikeOut);
    // The mask 0xF makes every bit within 0xF defined, and those not mapped from fontStyles are
    // defined as off instead of being left unset.
    SetCharStyles(0xF, on);
}

int TQzAbstractCharAttrInterface::GetFontStyle() {
    int on = 0, mask = 0;
    GetStyles(on, mask);
    // Only styles that are both defined and on are reported.
    const int v = on & mask;
    return ((v & QzSTY(afsBold)) ? fsBold : 0) | ((v & QzSTY(afsItalic)) ? fsItalic : 0) |
           ((v & QzSTY(afsUnderline)) ? fsUnderline : 0) | ((v & QzSTY(afsStrikeOut)) ? fsStrikeOut : 0);
}

bool TQzAbstractCharAttrInterface::HasStyle(TOneWrtStyle e) { return HasAStyle(QzSTY(e)); }

bool TQzAbstractCharAttrInterface::HasAStyle(int s) {
    int on = 0, mask = 0;
    GetStyles(on, mask);
    return (on & mask & s) != 0;
}

void TQzAbstractCharAttrInterface::SetColorCode(int code, TColor c) {
    if (c == clNone || !Props()) DelIntValue(code);
    else SetIntValue(code, Props()->AddColor(c));
}

TColor TQzAbstractCharAttrInterface::GetColorCode(int code) {
    int nr = 0;
    return GetIntValue(code, nr) && Props() ? Props()->GetColor(nr) : clNone;
}

void TQzAbstractCharAttrInterface::SetCharSpacing(int d) {
    if (d == 0) DelIntValue(QzAT_CharSpacing);
    else if (d > 0) SetIntValue(QzAT_CharSpacing, std::min(d, 32767));
    else SetIntValue(QzAT_CharSpacing, 32768 + std::min(-static_cast<long long>(d), 32767LL));  // clamped, never dropped
}

int TQzAbstractCharAttrInterface::GetCharSpacing() {
    const int v = GetOr(QzAT_CharSpacing, 0);
    // Stored values above 32767 are the offset negatives written by SetCharSpacing.
    return v > 32767 ? 32768 - v : v;
}

void TQzAbstractCharAttrInterface::SetCharLevel(int n) {
    if (n == 0) DelIntValue(QzAT_CharLevel);
    else if (n > 0) SetIntValue(QzAT_CharLevel, std::min(n, 32768));
    else SetIntValue(QzAT_CharLevel, 32768 + std::min(-static_cast<long long>(n), 32767LL));
}

int TQzAbstractCharAttrInterface::GetCharLevel() {
    const int v = GetOr(QzAT_CharLevel, 0);
    return v > 32768 ? 32768 - v : v;
}

int TQzAbstractCharAttrInterface::GetUnderlineMode() {
    const int v = GetOr(QzAT_UnderlineMode, 0);
    // A negative stored mode reads as 0.
    return v < 0 ? 0 : v;
}

bool TQzAbstractCharAttrInterface::HasAttr(int code) {
    int v = 0;
    return code >= 1 && code <= QzCharAttrCodes && GetIntValue(code, v);
}

bool TQzAbstractCharAttrInterface::Contains(TQzAbstractCharAttrInterface& other) {
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        int o = 0, v = 0;
        if (!other.GetIntValue(code, o)) continue;
        if (!GetIntValue(code, v)) return false;
        // The style codes compare as bit sets: each bit other has must also be present here. For
        // example, other on 1 against this on 3 passes. All other codes must be equal.
        if (code == kMask || code == kOn) {
            if ((o & ~v) != 0) return false;
        } else if (o != v) {
            return false;
        }
    }
    return true;
}

bool TQzAbstractCharAttrInterface::ContainedIn(TQzAbstractCharAttrInterface& other) { return other.Contains(*this); }

void TQzAbstractCharAttrInterface::AddTo(TQzAbstractCharAttrInterface& dest) {
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        int v = 0, d = 0;
        // Only codes that dest lacks are copied, so the values dest already has win.
        if (GetIntValue(code, v) && !dest.GetIntValue(code, d)) dest.SetIntValue(code, v);
    }
}

void TQzAbstractCharAttrInterface::AttrSave(TQzAbstractCharAttrStore& store) {
    store = TQzAbstractCharAttrStore{};
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        int v = 0;
        if (!GetIntValue(code, v)) continue;
        // Bit code-1 marks which codes were set. Their values sit at index code-1.
        store.props |= 1u << (code - 1);
        store.values[static_cast<size_t>(code - 1)] = v;
    }
    // The font and colours are also saved as a name and colour values, so AttrLoad can register
    // them again in the target's own tables.
    store.FontName = GetFontName();
    store.FontColor = GetColor();
    store.FontBGColor = GetBGColor();
}

bool TQzAbstractCharAttrInterface::AttrLoad(const TQzAbstractCharAttrStore& store) {
    Clear();
    bool any = false;
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        // The raw font and colour numbers are skipped, because the saved name and values are
        // reapplied below.
        if (code == QzAT_CharFont || code == QzAT_CharColor || code == QzAT_CharBGColor) continue;
        if (store.props & (1u << (code - 1))) {
            SetIntValue(code, store.values[static_cast<size_t>(code - 1)]);
            any = true;
        }
    }
    // A font whose name resolved to empty at save time is not restored.
    if ((store.props & (1u << (QzAT_CharFont - 1))) && !store.FontName.empty()) {
        SetFontName(store.FontName);
        any = true;
    }
    if ((store.props & (1u << (QzAT_CharColor - 1))) && store.FontColor != clNone) {
        SetColor(store.FontColor);
        any = true;
    }
    if ((store.props & (1u << (QzAT_CharBGColor - 1))) && store.FontBGColor != clNone) {
        SetBGColor(store.FontBGColor);
        any = true;
    }
    return any;
}

void TQzAbstractCharAttrInterface::RemoveRedundantProps(const TQzTextStyle& sty) {
    // These codes are deleted whenever the style has them, whatever the value.
    for (int code : {QzAT_CharFont, QzAT_CharFontSize, QzAT_CharColor, QzAT_CharBGColor}) {
        if (sty.AHasAttrib(code)) DelIntValue(code);
    }
    int styMask = 0;
    if (sty.AGet(kMask, styMask) && styMask != 0) {
        int v = 0;
        // Style bits that sty defines are removed from both the mask and on. For example, sty mask
        // 1 with this mask 3 and on 1 leaves mask 2, and on becomes empty and is deleted.
        if (GetIntValue(kMask, v)) (v & ~styMask) ? SetIntValue(kMask, v & ~styMask) : DelIntValue(kMask);
        if (GetIntValue(kOn, v)) (v & ~styMask) ? SetIntValue(kOn, v & ~styMask) : DelIntValue(kOn);
    }
}

void TQzAbstractCharAttrInterface::RemoveRedundantProps() {
    const int id = GetCharStyleSheet();
    // A sheet id of 0 means there is no character style, and an id that is not found does nothing.
    const TQzTextStyle* sty = id != 0 && Props() ? Props()->ParStyles().Find(id) : nullptr;
    if (sty) RemoveRedundantProps(*sty);
}

// ---------------------------------------------------------------- stored record

TQzStoredCharAttrInterface::TQzStoredCharAttrInterface(TQzRTFProps* props) : TQzPropsLink(props) {}

std::uint32_t TQzStoredCharAttrInterface::GetCharAttr() {
    // The index lookup in the props attribute table is cached until ca changes. Without props the
    // index is 0.
    if (!FLastIndexValid) {
        FLastIndex = FRTFProps ? static_cast<std::uint32_t>(FRTFProps->Attributes().GetIndex(ca)) : 0;
        FLastIndexValid = true;
    }
    return FLastIndex;
}

void TQzStoredCharAttrInterface::SetCharAttr(std::uint32_t index) {
    const bool known = FRTFProps && FRTFProps->Attributes().GetCharAttr(index, ca);
    // An index the table does not know loads the empty record and reads back as 0.
    if (!known) ca = TQzCharAttr{};
    FLastIndex = known ? index & QzCF_IndexMask : 0;  // an unused index reads as the empty record
    FLastIndexValid = true;
}

void TQzStoredCharAttrInterface::SetKnownCharAttr(std::uint32_t index) {
    // ca is left untouched. The caller must make sure the index matches the record.
    FLastIndex = index & QzCF_IndexMask;
    FLastIndexValid = true;
}

bool TQzStoredCharAttrInterface::GetIntValue(int index, int& value) {
    if (index < 1 || index > QzCharAttrCodes || !ca.Has(index)) return false;
    value = ca.Get(index);
    return true;
}

void TQzStoredCharAttrInterface::SetIntValue(int index, int value) {
    // Values above 65535 and codes outside 1..QzCharAttrCodes are ignored without notice, as are
    // codes in FIgnoredAttr. A negative value deletes the code instead.
    if (index < 1 || index > QzCharAttrCodes || value > 65535) return;
    if (FIgnoredAttr & (1u << (index - 1))) return;
    if (value < 0) ca.Del(index);
    else ca.Set(index, static_cast<std::uint16_t>(value));
    // Any change invalidates the cached index, so the next GetCharAttr looks the record up again.
    FLastIndexValid = false;
}

void TQzStoredCharAttrInterface::DelIntValue(int index) {
    // Unlike SetIntValue, this does not consult FIgnoredAttr.
    if (index < 1 || index > QzCharAttrCodes) return;
    ca.Del(index);
    FLastIndexValid = false;
}

void TQzStoredCharAttrInterface::Clear() {
    // A default record replaces ca entirely. Without one, only the ignored codes survive.
    if (FHasDefaultCA) {
        ca = FDefaultCA;
    } else {
        TQzCharAttr kept;
        for (int code = 1; code <= QzCharAttrCodes; ++code) {
            if ((FIgnoredAttr & (1u << (code - 1))) && ca.Has(code)) kept.Set(code, ca.Get(code));
        }
        ca = kept;
    }
    FLastCharASet = -1;
    FLastIndexValid = false;
    // An empty record is known to have index 0, so no lookup is needed later.
    if (ca.Empty()) {
        FLastIndex = 0;
        FLastIndexValid = true;
    }
}

void TQzStoredCharAttrInterface::SetCharStyles(int mask, int on) {
    TQzCharAttrInterface::SetCharStyles(ca, mask, on);
    FLastIndexValid = false;
}

bool TQzStoredCharAttrInterface::EndUpdate() {
    FLastIndexValid = false;
    return true;
}

void TQzStoredCharAttrInterface::SetCA(const TQzCharAttr& value) {
    ca = value;
    ca.MaskHash &= 0xFFFF;
    FLastIndexValid = false;
}

// ---------------------------------------------------------------- record helpers

void TQzCharAttrInterface::Apply(TQzCharAttr& ca, const std::function<void(TQzStoredCharAttrInterface&)>& fn) {
    // A temporary interface on the same props lets the typed setters, which may add colour table
    // entries, work on a plain record.
    TQzStoredCharAttrInterface tmp(FRTFProps);
    tmp.SetCA(ca);
    fn(tmp);
    ca = tmp.CA();
}

void TQzCharAttrInterface::SetCharStyles(TQzCharAttr& ca, int mask, int on) {
    // Defined bits accumulate. Bits in mask take their state from on, and the others keep the old
    // on. Example: old mask 1, on 1, then a call with mask 2, on 0 gives mask 3 and on 1.
    const int m = (ca.Has(kMask) ? ca.Get(kMask) : 0) | (mask & 0xFFFF);
    const int oldOn = ca.Has(kOn) ? ca.Get(kOn) : 0;
    const int newOn = (oldOn & ~mask) | (mask & on);
    // When no bit is defined, both codes are removed together.
    if (m != 0) {
        ca.Set(kMask, static_cast<std::uint16_t>(m));
        ca.Set(kOn, static_cast<std::uint16_t>(newOn & 0xFFFF));
    } else {
        ca.Del(kMask);
        ca.Del(kOn);
    }
}

void TQzCharAttrInterface::SetFont(TQzCharAttr& ca, int fontNr) {
    // Numbers outside the 16-bit range delete the font code.
    if (fontNr < 0 || fontNr > 65535) ca.Del(QzAT_CharFont);
    else ca.Set(QzAT_CharFont, static_cast<std::uint16_t>(fontNr));
}

bool TQzCharAttrInterface::GetFontSize(const TQzCharAttr& ca, double& size) {
    if (!ca.Has(QzAT_CharFontSize)) return false;
    // Hundredths become points, so 1050 gives 10.5.
    size = ca.Get(QzAT_CharFontSize) / 100.0;
    return true;
}

void TQzCharAttrInterface::SetFontSize(TQzCharAttr& ca, double size) {
    Apply(ca, [size](TQzStoredCharAttrInterface& i) { i.SetFontSize(size); });
}

void TQzCharAttrInterface::SetColor(TQzCharAttr& ca, TColor c) {
    Apply(ca, [c](TQzStoredCharAttrInterface& i) { i.SetColor(c); });
}

TColor TQzCharAttrInterface::GetColor(const TQzCharAttr& ca) const {
    return ca.Has(QzAT_CharColor) && FRTFProps ? FRTFProps->GetColor(ca.Get(QzAT_CharColor)) : clNone;
}

int TQzCharAttrInterface::GetIndex(const TQzCharAttr& ca) { return FRTFProps->Attributes().GetIndex(ca); }

bool TQzCharAttrInterface::GetCharAttr(std::uint32_t index, TQzCharAttr& ca) const {
    return FRTFProps->Attributes().GetCharAttr(index, ca);
}

}  // namespace lumvex

namespace lumvex {

// ---------------------------------------------------------------- owned record

TQzOwnedCharAttrInterface::TQzOwnedCharAttrInterface(TQzRTFProps* props, const TQzCharAttr& first)
    : TQzStoredCharAttrInterface(props), FFirstCA(first) {
    // The first record is loaded through SetCA, so it is not recorded as a change.
    SetCA(first);
}

void TQzOwnedCharAttrInterface::SetIntValue(int index, int value) {
    // While the interface is locked, every write is dropped, and so is any out-of-range code or
    // value.
    if (FLocked || index < 1 || index > QzCharAttrCodes || value > 65535) return;
    TQzStoredCharAttrInterface::SetIntValue(index, value);
    // The change is mirrored into writeca and its bit is set, so FOnApply receives exactly what
    // changed since the last hand-over.
    if (value < 0) writeca.Del(index);
    else writeca.Set(index, static_cast<std::uint16_t>(value));
    FChangedMask |= 1u << (index - 1);
    // Outside an update bracket, each write is handed over at once.
    if (!FLockChanging) Apply();
}

// Deletion goes through SetIntValue with -1, so it honours FLocked and counts as a change.
void TQzOwnedCharAttrInterface::DelIntValue(int index) { SetIntValue(index, -1); }

void TQzOwnedCharAttrInterface::SetCharStyles(int mask, int on) {
    if (FLocked) return;
    TQzStoredCharAttrInterface::SetCharStyles(mask, on);
    // The style helper may set or delete both style codes, so both are copied from ca into writeca
    // and both are marked as changed.
    for (int code : {QzAT_CharStyleMask, QzAT_CharStyleON}) {
        if (ca.Has(code)) writeca.Set(code, ca.Get(code));
        else writeca.Del(code);
        FChangedMask |= 1u << (code - 1);
    }
    if (!FLockChanging) Apply();
}

void TQzOwnedCharAttrInterface::BeginUpdate() { ++FLockChanging; }

bool TQzOwnedCharAttrInterface::EndUpdate() {
    // The depth never goes below zero. Changes are handed over only when the outermost bracket
    // closes.
    if (FLockChanging > 0) --FLockChanging;
    TQzStoredCharAttrInterface::EndUpdate();
    return FLockChanging == 0 ? Apply() : false;
}

bool TQzOwnedCharAttrInterface::Apply() {
    if (FChangedMask == 0) return false;
    // The pending state is copied and reset before FOnApply runs, so writes made inside the
    // callback start a new batch instead of being cleared on return.
    const std::uint32_t changed = FChangedMask;
    const TQzCharAttr changes = writeca;
    FChangedMask = 0;
    writeca = TQzCharAttr{};
    if (FOnApply) FOnApply(*this, changes, changed);
    return true;
}

}  // namespace lumvex
