// TQzCSSParserStyleQz: a CSS rule applied to paragraph properties and to character attributes.
#include "io/html/css_apply.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/char_attr.h"

namespace lumvex {

namespace {

using E = TQzCSSParserStyleElement;

// Compares case-insensitively for ASCII letters only: A–Z are folded to a–z, and every other code
// unit, including non-ASCII letters, must match exactly. Lengths must be equal, so "Bold" equals
// "bold" but "bold " does not.
bool Same(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Border sides in QzAT_BorderFlags order, with their codes.
struct TSide {
    // Flag is this side's bit in the QzAT_BorderFlags mask, and Type, Width and Color are the
    // attribute codes that hold that side's style, width and colour.
    int Flag, Type, Width, Color;
};
// Left, top, right and bottom take bits 1, 2, 4 and 8. kAll sets all four bits (15) and uses the
// codes that cover every side at once.
constexpr TSide kLeft{1, QzAT_BorderTypeL, QzAT_BorderWidthL, QzAT_BorderColorL};
constexpr TSide kTop{2, QzAT_BorderTypeT, QzAT_BorderWidthT, QzAT_BorderColorT};
constexpr TSide kRight{4, QzAT_BorderTypeR, QzAT_BorderWidthR, QzAT_BorderColorR};
constexpr TSide kBottom{8, QzAT_BorderTypeB, QzAT_BorderWidthB, QzAT_BorderColorB};
constexpr TSide kAll{15, QzAT_BorderType, QzAT_BorderWidth, QzAT_BorderColor};

// Border type of a style keyword; -1 for "none"/"hidden", -2 for a word that is no style.
int BorderType(std::u16string_view w, bool sideStyle) {
    // When sideStyle is true, an unknown word falls through to 8 rather than -2, so a
    // border-*-style value other than none/hidden always sets a type. In the shorthand (sideStyle
    // false), -2 tells the caller to try the word as a colour instead, e.g. "wavy" gives -2 there
    // but 8 for a side style.
    if (Same(w, u"none") || Same(w, u"hidden")) return -1;
    if (Same(w, u"solid")) return 0;
    if (Same(w, u"double")) return 4;
    if (Same(w, u"dotted")) return 5;
    if (Same(w, u"dashed")) return 6;
    if (Same(w, u"ridge") || Same(w, u"outset")) return 12;
    if (Same(w, u"groove") || Same(w, u"grooved") || Same(w, u"inset")) return 8;
    return sideStyle ? 8 : -2;
}

int BorderWidthKeyword(std::u16string_view w) {
    // The keywords give 15, 30 and 75 twips. Any other word returns kQzCSSNoValue, so callers go
    // on to treat it as a style or colour.
    if (Same(w, u"thin")) return 15;
    if (Same(w, u"medium")) return 30;
    if (Same(w, u"thick")) return 75;
    return kQzCSSNoValue;
}

// Font size in twips of a value: a length (bare numbers are points), a keyword or a percentage
// of 12 points; kQzCSSNoValue otherwise.
int FontSizeTwips(const E& e, int ppi) {
    // Only the first atom counts. A percentage is clamped to 1..1000 and scaled from 240 twips (12
    // pt), so 150% gives lround(150 * 240 / 100) = 360 twips (18 pt). Any other atom goes through
    // Twips with points as the unit for bare numbers.
    const TQzCSSParserAtom* a = e.GetAtoms(0);
    if (!a) return kQzCSSNoValue;
    if (a->Typ == qzcaPercent) return static_cast<int>(std::lround(std::clamp(a->fValue, 1.0, 1000.0) * 240 / 100));
    if (a->Typ == qzcaWord) {
        static constexpr struct { const char16_t* Name; int Twips; } kSizes[] = {
            {u"xx-small", 150}, {u"x-small", 200}, {u"small", 260}, {u"medium", 240},
            {u"large", 360}, {u"x-large", 480}, {u"xx-large", 720},
        };
        for (const auto& s : kSizes)
            if (Same(a->sValue, s.Name)) return s.Name == std::u16string_view(u"small") ? 200 : s.Twips;
        return kQzCSSNoValue;
    }
    return a->Twips(ppi, TQzCSSUnitMode::umPoints);
}

// Font size in hundredths of a point, clamped to what the model stores; 0 when none.
int FontSizeHundredths(const E& e, int ppi) {
    // One point is 20 twips and 100 hundredths, so twips * 5 gives hundredths: 12 pt = 240 twips
    // becomes 1200. Missing, zero or negative sizes give 0, which callers test with if (h) to
    // leave the size unchanged.
    const int t = FontSizeTwips(e, ppi);
    if (t == kQzCSSNoValue || t <= 0) return 0;
    return static_cast<int>(std::min<long long>(static_cast<long long>(t) * 5, 65534));
}

bool IsBoldValue(const E& e, bool& bold) {
    // The first recognised atom decides and later ones are ignored. A numeric weight counts as
    // bold from 600 up (700 is bold, 400 is not). A false return means no recognised value, so
    // callers leave bold as it is.
    for (const auto& a : e.FAtoms) {
        if (Same(a.sValue, u"bold") || Same(a.sValue, u"bolder")) { bold = true; return true; }
        if (Same(a.sValue, u"normal") || Same(a.sValue, u"lighter")) { bold = false; return true; }
        if (a.Typ == qzcaInteger) { bold = a.fValue >= 600; return true; }
    }
    return false;
}

// Keeps lengths within the signed 24-bit range ±8388607 before they are stored as attributes.
int Clamp24(int v) { return std::clamp(v, -8388607, 8388607); }

// A length of kQzCSSNoValue leaves the attribute untouched, so an unparsable value never
// overwrites an earlier one.
void SetLength(TQzTextStyle& p, int code, int twips) {
    if (twips != kQzCSSNoValue) p.ASet(code, Clamp24(twips));
}

// margin/padding shorthand: 1 to 4 values onto top, right, bottom, left.
void BoxShorthand(const E& e, TQzTextStyle& p, int ppi, int top, int right, int bottom, int left, bool padding) {
    // Collects up to four usable lengths in order. "auto" counts as 0, and atoms that give no
    // length are skipped without taking a slot.
    int v[4];
    int n = 0;
    for (const auto& a : e.FAtoms) {
        if (n == 4) break;
        const int t = a.Typ == qzcaWord && Same(a.sValue, u"auto") ? 0 : a.Twips(ppi);
        if (t == kQzCSSNoValue) continue;
        v[n++] = t;
    }
    // With no usable value the rule changes nothing.
    if (n == 0) return;
    // Only a single-value padding below -36 twips is raised to -36. Shorthands with several values
    // are stored as given.
    if (padding && n == 1 && v[0] < -36) v[0] = -36;
    // CSS expansion: one value sets all sides, two give top/bottom and right/left, three give top,
    // right/left, bottom, four go clockwise from top. Example: two values of 200 and 400 twips
    // give t = b = 200 and r = l = 400.
    int t = v[0], r = v[0], b = v[0], l = v[0];
    if (n == 2) { t = b = v[0]; r = l = v[1]; }
    if (n == 3) { t = v[0]; r = l = v[1]; b = v[2]; }
    if (n == 4) { t = v[0]; r = v[1]; b = v[2]; l = v[3]; }
    SetLength(p, top, t);
    SetLength(p, right, r);
    SetLength(p, bottom, b);
    SetLength(p, left, l);
}

// border / border-<side>: widths, styles and colours of the side (or all sides).
void BorderShorthand(const E& e, TQzTextStyle& p, int ppi, const TSide& side, int& flags) {
    // Each atom is tried first as a width (a length or thin/medium/thick), then as a style word,
    // then as a colour name. For "thick double", width 75 is set, then type 4, and the side's flag
    // is set.
    for (const auto& a : e.FAtoms) {
        int w = a.Twips(ppi);
        if (w == kQzCSSNoValue && a.Typ == qzcaWord) w = BorderWidthKeyword(a.sValue);
        if (w != kQzCSSNoValue) {
            // Widths are clamped to 0..32767. A zero width sets the width attribute and removes
            // the side's bit from this rule's flags; a bit already stored in the style is not
            // cleared by this.
            p.ASet(side.Width, std::clamp(w, 0, 32767));
            flags |= side.Flag;
            if (w == 0) flags &= ~side.Flag;
            continue;
        }
        if (a.Typ != qzcaWord) continue;
        const int type = BorderType(a.sValue, false);
        // "none"/"hidden" removes the side both from this rule's flags and, immediately, from the
        // stored QzAT_BorderFlags. It does not go through the cleared mask used by the side-style
        // properties.
        if (type == -1) {
            flags &= ~side.Flag;
            p.ASet(QzAT_BorderFlags, p.AGetDef(QzAT_BorderFlags, 0) & ~side.Flag);
        } else if (type >= 0) {
            p.ASet(side.Type, type);
            flags |= side.Flag;
        } else {
            // -2 is the "not a colour" sentinel, so a word that is neither width, style nor known
            // colour is ignored.
            const TColor c = QzColorFromName(a.sValue, static_cast<TColor>(-2));
            if (c != static_cast<TColor>(-2)) p.ASetColor(side.Color, c);
        }
    }
}

void SideStyle(const E& e, TQzTextStyle& p, const TSide& side, int& flags, int& cleared) {
    // Reads only the first atom. none/hidden removes the side from flags and records it in
    // cleared, so ApplyToPar also strips a bit the style already had. Any other word sets the type
    // and the flag.
    const TQzCSSParserAtom* a = e.GetAtoms(0);
    if (!a) return;
    const int type = BorderType(a->sValue, true);
    if (type == -1) {
        flags &= ~side.Flag;
        cleared |= side.Flag;
        return;
    }
    p.ASet(side.Type, type);
    flags |= side.Flag;
}

void SideWidth(const E& e, TQzTextStyle& p, int ppi, const TSide& side, int& flags) {
    // The first atom that gives a width below 360 twips is used and the rest are ignored; widths
    // of 360 or more are skipped. Negatives are stored as 0. A zero width leaves the side's flag
    // as it was, and only a positive width sets it.
    for (const auto& a : e.FAtoms) {
        int w = a.Twips(ppi);
        if (w == kQzCSSNoValue && a.Typ == qzcaWord) w = BorderWidthKeyword(a.sValue);
        if (w == kQzCSSNoValue || w >= 360) continue;
        p.ASet(side.Width, std::max(w, 0));
        if (w > 0) flags |= side.Flag;
        return;
    }
}

void TabStops(const E& e, TQzTextStyle& p, int ppi, TTabKind kind) {
    // Every length atom in 0..0x7ffe adds a tab stop of the given kind with default fill. Atoms
    // out of range or without a length are skipped.
    for (const auto& a : e.FAtoms) {
        const int t = a.Twips(ppi);
        if (t != kQzCSSNoValue && t >= 0 && t < 0x7fff) p.TabstopAdd(t, kind, TTabFill{}, 0);
    }
}

}  // namespace

std::u16string QzCSSFontFamily(std::u16string_view family) {
    // Takes only the first family of a list. Leading blanks are skipped; a quoted name runs to its
    // closing quote, keeping commas inside, and an unquoted one runs to the first comma. An
    // unclosed quote takes the rest of the text. Trailing blanks and a leading '@' are removed,
    // and generic names are mapped: "sans-serif, x" gives Arial and "'My Font', serif" gives My
    // Font.
    std::size_t i = 0;
    while (i < family.size() && (family[i] == ' ' || family[i] == '\t')) ++i;
    std::u16string first;
    char16_t quote = 0;
    if (i < family.size() && (family[i] == '"' || family[i] == '\'')) quote = family[i++];
    for (; i < family.size(); ++i) {
        const char16_t c = family[i];
        if (quote ? c == quote : c == ',') break;
        first.push_back(c);
    }
    while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.pop_back();
    if (!first.empty() && first.front() == '@') first.erase(0, 1);
    if (Same(first, u"ms sans serif") || Same(first, u"sans-serif") || Same(first, u"helvetica")) return u"Arial";
    if (Same(first, u"serif")) return u"Times New Roman";
    if (Same(first, u"monospace")) return u"Courier New";
    return first;
}

int QzCSSListStyleMode(const E& e) {
    // Keyword -> numbering mode; every keyword present applies, so a repeated one ends with its last number.
    static constexpr struct { const char16_t* Word; int Mode; } kModes[] = {
        {u"none", 0}, {u"circle", 19}, {u"disc", 24}, {u"decimal", 1}, {u"upper-roman", 2},
        {u"lower-roman", 3}, {u"upper-alpha", 4}, {u"lower-alpha", 5}, {u"upper-latin", 4},
        {u"lower-latin", 5}, {u"square", 24}, {u"decimal-leading-zero", 23},
    };
    // Keywords are checked in table order, not in the order they appear in the value, so "decimal
    // circle" and "circle decimal" both give 1. The result is -1 when no keyword is present, while
    // "none" gives 0, which callers still apply.
    int mode = -1;
    for (const auto& m : kModes)
        if (e.HasValue(m.Word)) mode = m.Mode;
    return mode;
}

void TQzCSSParserStyleQz::ApplyToPar(TQzTextStyle& p, TQzCSSApplyContext& ctx) const {
    // Elements are applied in order, so a later property overwrites an earlier one. Border bits
    // are collected in flags and cleared and merged into QzAT_BorderFlags once, after the loop.
    // Values that do not belong to the style (background image, row minimum height, page break
    // before) are handed back through ctx.
    const int ppi = ctx.PixelsPerInch;
    int flags = 0, cleared = 0;
    for (const E& e : FElemements) {
        // Skipping elements without atoms is what lets the cases below read FAtoms[0] without a
        // size check.
        if (e.FAtoms.empty()) continue;
        switch (e.FCSSType) {
        case qzcss_font:
            // In the font shorthand, quoted strings set the font name, and bold, italic or a
            // colour word change style or colour. Any other positive length is read as a size in
            // points and stored in hundredths, capped at 65534.
            for (const auto& a : e.FAtoms) {
                if (a.Typ == qzcaString) p.ASetFontName(a.sValue);
                else if (a.Typ == qzcaWord) {
                    if (Same(a.sValue, u"bold")) p.ASetAddCharStyle(QzSTY(afsBold));
                    else if (Same(a.sValue, u"italic")) p.ASetAddCharStyle(QzSTY(afsItalic));
                    else if (const TColor c = QzColorFromName(a.sValue, static_cast<TColor>(-2)); c != static_cast<TColor>(-2))
                        p.ASetColor(QzAT_CharColor, c);
                } else if (const int t = a.Twips(ppi, TQzCSSUnitMode::umPoints); t != kQzCSSNoValue && t > 0) {
                    p.ASet(QzAT_CharFontSize, std::min(t * 5, 65534));
                }
            }
            break;
        case qzcss_font_family:
            if (auto f = QzCSSFontFamily(e.FValueText); !f.empty()) p.ASetFontName(f);
            break;
        case qzcss_font_size:
            if (const int h = FontSizeHundredths(e, ppi)) p.ASet(QzAT_CharFontSize, h);
            break;
        case qzcss_font_style:
            if (e.HasValue(u"normal")) p.ASetDelCharStyle(QzSTY(afsItalic));
            else if (e.HasValue(u"italic") || e.HasValue(u"oblique")) p.ASetAddCharStyle(QzSTY(afsItalic));
            break;
        case qzcss_font_variant:
            if (e.HasValue(u"normal")) p.ASetDelCharStyle(QzSTY(afsSmallCaps));
            else if (e.HasValue(u"small-caps")) p.ASetAddCharStyle(QzSTY(afsSmallCaps));
            break;
        case qzcss_font_weight:
            if (bool bold; IsBoldValue(e, bold)) p.ASetCharStyle(bold, QzSTY(afsBold));
            break;
        // A unitless number is a multiple stored in hundredths (1.5 becomes 150), and a percentage
        // is stored as given (150% becomes 150). Both remove SpaceBetween. A length goes to
        // SpaceBetween and removes LineHeight, so after this element only one of the two is set.
        case qzcss_line_height: {
            const TQzCSSParserAtom& a = e.FAtoms[0];
            if (a.Typ == qzcaInteger || a.Typ == qzcaNumber) {
                p.ASet(QzAT_LineHeight, static_cast<int>(std::lround(std::clamp(a.fValue, 0.0, 100.0) * 100)));
                p.ADel(QzAT_SpaceBetween);
            } else if (a.Typ == qzcaPercent) {
                p.ASet(QzAT_LineHeight, static_cast<int>(std::lround(std::clamp(a.fValue, 0.0, 10000.0))));
                p.ADel(QzAT_SpaceBetween);
            } else if (const int t = a.Twips(ppi); t != kQzCSSNoValue) {
                p.ASet(QzAT_SpaceBetween, Clamp24(t));
                p.ADel(QzAT_LineHeight);
            }
            break;
        }
        case qzcss_text_align: {
            // IsEqualTo matches the whole value, unlike HasValue elsewhere. Left/start map to 0,
            // center to 1, right/end to 2 and justify to 3.
            static constexpr struct { const char16_t* W; int V; } kAlign[] = {
                {u"left", 0}, {u"start", 0}, {u"right", 2}, {u"end", 2}, {u"center", 1}, {u"justify", 3}};
            for (const auto& a : kAlign)
                if (e.IsEqualTo(a.W)) p.ASet(QzAT_Alignment, a.V);
            break;
        }
        case qzcss_text_decoration:
            // none/normal first removes both underline and strikeout, and the following checks can
            // add them back, so a value holding "none underline" ends underlined.
            if (e.HasValue(u"none") || e.HasValue(u"normal")) p.ASetDelCharStyle(QzSTY(afsUnderline) | QzSTY(afsStrikeOut));
            if (e.HasValue(u"underline")) p.ASetAddCharStyle(QzSTY(afsUnderline));
            if (e.HasValue(u"line-through")) p.ASetAddCharStyle(QzSTY(afsStrikeOut));
            break;
        case qzcss_text_indent: SetLength(p, QzAT_IndentFirst, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_vertical_align:
            // Character styles get superscript or subscript, which exclude each other. Other
            // styles get vertical alignment 0, 1 or 2 for top, middle or bottom, and the last
            // keyword present wins.
            if (IsCharStyle) {
                if (e.HasValue(u"normal") || e.HasValue(u"baseline")) p.ASetDelCharStyle(QzSTY(afsSuper) | QzSTY(afsSub));
                if (e.HasValue(u"super")) { p.ASetAddCharStyle(QzSTY(afsSuper)); p.ASetDelCharStyle(QzSTY(afsSub)); }
                if (e.HasValue(u"sub")) { p.ASetAddCharStyle(QzSTY(afsSub)); p.ASetDelCharStyle(QzSTY(afsSuper)); }
            } else {
                if (e.HasValue(u"top")) p.ASet(QzAT_VertAlignment, 0);
                if (e.HasValue(u"middle")) p.ASet(QzAT_VertAlignment, 1);
                if (e.HasValue(u"bottom")) p.ASet(QzAT_VertAlignment, 2);
            }
            break;
        case qzcss_background:
        case qzcss_background_color: {
            // A colour is tried first. Only when there is none does the background shorthand take
            // its url atoms as ctx.BackgroundImage, the last one winning.
            const TColor c = e.GetColorValue(static_cast<TColor>(-2));
            if (c == static_cast<TColor>(-2)) {
                if (e.FCSSType == qzcss_background)
                    for (const auto& a : e.FAtoms)
                        if (a.Typ == qzcaUrl) ctx.BackgroundImage = a.sValue;
                break;
            }
            if (IsCharStyle) {
                p.ASetColor(QzAT_CharBGColor, c);
            } else {
                // A paragraph background colour also sets shading to 100, and clNone removes the
                // shading value so no shading is left without a colour.
                p.ASetColor(QzAT_BGColor, c);
                if (c != clNone) p.ASet(QzAT_ShadingValue, 100);
                else p.ADel(QzAT_ShadingValue);
            }
            break;
        }
        case qzcss_background_image:
            if (e.FAtoms[0].Typ == qzcaUrl) ctx.BackgroundImage = e.FAtoms[0].sValue;
            break;
        case qzcss_color:
            if (const TColor c = e.GetColorValue(static_cast<TColor>(-2)); c != static_cast<TColor>(-2))
                p.ASetColor(QzAT_CharColor, c);
            break;
        // Border shorthands use the side tables above, and the border-*-style and border-*-width
        // properties share the flags and cleared masks merged after the loop.
        case qzcss_border: BorderShorthand(e, p, ppi, kAll, flags); break;
        case qzcss_border_left: BorderShorthand(e, p, ppi, kLeft, flags); break;
        case qzcss_border_top: BorderShorthand(e, p, ppi, kTop, flags); break;
        case qzcss_border_right: BorderShorthand(e, p, ppi, kRight, flags); break;
        case qzcss_border_bottom: BorderShorthand(e, p, ppi, kBottom, flags); break;
        case qzcss_border_left_style: SideStyle(e, p, kLeft, flags, cleared); break;
        case qzcss_border_top_style: SideStyle(e, p, kTop, flags, cleared); break;
        case qzcss_border_right_style: SideStyle(e, p, kRight, flags, cleared); break;
        case qzcss_border_bottom_style: SideStyle(e, p, kBottom, flags, cleared); break;
        case qzcss_border_style: SideStyle(e, p, kAll, flags, cleared); break;
        // The default clNone means a value that gives no colour, or that gives clNone itself,
        // leaves the stored border colour unchanged.
        case qzcss_border_left_color: if (auto c = e.GetColorValue(clNone); c != clNone) p.ASetColor(QzAT_BorderColorL, c); break;
        case qzcss_border_top_color: if (auto c = e.GetColorValue(clNone); c != clNone) p.ASetColor(QzAT_BorderColorT, c); break;
        case qzcss_border_right_color: if (auto c = e.GetColorValue(clNone); c != clNone) p.ASetColor(QzAT_BorderColorR, c); break;
        case qzcss_border_bottom_color: if (auto c = e.GetColorValue(clNone); c != clNone) p.ASetColor(QzAT_BorderColorB, c); break;
        case qzcss_border_color: if (auto c = e.GetColorValue(clNone); c != clNone) p.ASetColor(QzAT_BorderColor, c); break;
        case qzcss_border_left_width: SideWidth(e, p, ppi, kLeft, flags); break;
        case qzcss_border_top_width: SideWidth(e, p, ppi, kTop, flags); break;
        case qzcss_border_right_width: SideWidth(e, p, ppi, kRight, flags); break;
        case qzcss_border_bottom_width: SideWidth(e, p, ppi, kBottom, flags); break;
        case qzcss_border_width: SideWidth(e, p, ppi, kAll, flags); break;
        case qzcss_margin:
            // Margin top and bottom become space before and after, and left and right become the
            // paragraph indents.
            BoxShorthand(e, p, ppi, QzAT_SpaceBefore, QzAT_IndentRight, QzAT_SpaceAfter, QzAT_IndentLeft, false);
            break;
        case qzcss_margin_top: SetLength(p, QzAT_SpaceBefore, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_margin_bottom: SetLength(p, QzAT_SpaceAfter, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_margin_left:
            // In a table context the left margin is the box margin rather than the paragraph
            // indent.
            SetLength(p, ctx.IsTable ? QzAT_BoxMarginLeft : QzAT_IndentLeft, e.GetTwipValue(0, kQzCSSNoValue, ppi));
            break;
        case qzcss_margin_right: SetLength(p, QzAT_IndentRight, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_padding:
            BoxShorthand(e, p, ppi, QzAT_PaddingTop, QzAT_PaddingRight, QzAT_PaddingBottom, QzAT_PaddingLeft, true);
            break;
        case qzcss_padding_top: SetLength(p, QzAT_PaddingTop, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_padding_bottom: SetLength(p, QzAT_PaddingBottom, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_padding_left: SetLength(p, QzAT_PaddingLeft, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_padding_right: SetLength(p, QzAT_PaddingRight, e.GetTwipValue(0, kQzCSSNoValue, ppi)); break;
        case qzcss_list_style:
        case qzcss_list_style_type:
            if (const int mode = QzCSSListStyleMode(e); mode >= 0) p.ASet(QzAT_NumberMode, mode);
            break;
        case qzcss_height:
            // Height only applies to cells and never as a percentage. A positive length goes to
            // ctx.RowMinHeight and is not stored in the style.
            if (ctx.IsCell && e.FAtoms[0].Typ != qzcaPercent)
                if (const int t = e.GetTwipValue(0, kQzCSSNoValue, ppi); t != kQzCSSNoValue && t > 0) ctx.RowMinHeight = Clamp24(t);
            break;
        case qzcss_width: {
            const TQzCSSParserAtom& a = e.FAtoms[0];
            // Percent widths are stored in hundredths of a percent after clamping to 0..100, so
            // 50% gives 5000. pc is computed for every atom but used only in the percentage
            // branch.
            const int pc = static_cast<int>(std::lround(std::clamp(a.fValue, 0.0, 100.0) * 100));
            // Percent and absolute widths exclude each other: setting one deletes the other.
            // Tables use the box-width codes and everything else the column-width codes.
            if (a.Typ == qzcaPercent) {
                p.ASet(ctx.IsTable ? QzAT_BoxWidth_PC : QzAT_COLWIDTH_PC, pc);
                p.ADel(ctx.IsTable ? QzAT_BoxWidth : QzAT_COLWIDTH);
            } else if (const int t = a.Twips(ppi); t != kQzCSSNoValue && t > 0) {
                p.ASet(ctx.IsTable ? QzAT_BoxWidth : QzAT_COLWIDTH, Clamp24(t));
                p.ADel(ctx.IsTable ? QzAT_BoxWidth_PC : QzAT_COLWIDTH_PC);
            }
            break;
        }
        case qzcss_pageBreakAfter:
            // Only "always" sets a page break. After-breaks set bit 8192 in QzAT_ParFlags.
            // Before-breaks set bit 256 and also tell the caller through ctx.PageBreakBefore.
            if (e.HasValue(u"always")) p.ASet(QzAT_ParFlags, p.AGetDef(QzAT_ParFlags, 0) | 8192);
            break;
        case qzcss_pageBreakBefore:
            if (e.HasValue(u"always")) {
                ctx.PageBreakBefore = true;
                p.ASet(QzAT_ParFlags, p.AGetDef(QzAT_ParFlags, 0) | 256);
            }
            break;
        case qzcss_tabstop:
        case qzcss_tabstop_left: TabStops(e, p, ppi, tkLeft); break;
        case qzcss_tabstop_right: TabStops(e, p, ppi, tkRight); break;
        case qzcss_tabstop_center: TabStops(e, p, ppi, tkCenter); break;
        case qzcss_tabstop_decimal: TabStops(e, p, ppi, tkDecimal); break;
        // The next-style and parent-style names are taken from the first atom as plain text. The
        // parent is kept under the unresolved base-style code.
        case qzcss_style_next: p.ASetStringPropW(QzAT_NextStyleName, e.FAtoms[0].sValue); break;
        case qzcss_style_parent: p.ASetStringPropW(QzAT_UnresolvedBaseStyle, e.FAtoms[0].sValue); break;
        default: break;
        }
    }
    // Example: a stored mask of 5 (left and right), cleared = 4 from border-right-style:none and
    // flags = 2 from border-top give ((5 & ~4) | 2) & 15 = 3. A result of 0 removes the attribute
    // instead of storing 0, and only if one was stored.
    if (flags || cleared) {
        const int old = p.AGetDef(QzAT_BorderFlags, 0);
        const int now = ((old & ~cleared) | flags) & 15;
        if (now) p.ASet(QzAT_BorderFlags, now);
        else if (old) p.ADel(QzAT_BorderFlags);
    }
    // A positive number level from the context is stored last, so no property in the rule can
    // override it.
    if (ctx.NumberLevel > 0) p.ASet(QzAT_NumberLevel, ctx.NumberLevel);
}

void TQzCSSParserStyleQz::ApplyToAttr(TQzAbstractCharAttrInterface& ca, int ppi) const {
    // Applies the same element walk to a character attribute. Sizes are passed in points as
    // doubles: hundredths / 100 for font-size, and twips / 20 for a size in the font shorthand.
    // Paragraph-only properties fall to the default case.
    for (const E& e : FElemements) {
        if (e.FAtoms.empty()) continue;
        switch (e.FCSSType) {
        case qzcss_font:
            for (const auto& a : e.FAtoms) {
                if (a.Typ == qzcaString) ca.SetFontName(a.sValue);
                else if (a.Typ == qzcaWord && Same(a.sValue, u"bold")) ca.IncludeStyle(afsBold);
                else if (a.Typ == qzcaWord && Same(a.sValue, u"italic")) ca.IncludeStyle(afsItalic);
                else if (const int t = a.Twips(ppi, TQzCSSUnitMode::umPoints); t != kQzCSSNoValue && t > 0)
                    ca.SetFontSize(t / 20.0);
            }
            break;
        case qzcss_font_family:
            if (auto f = QzCSSFontFamily(e.FValueText); !f.empty()) ca.SetFontName(f);
            break;
        case qzcss_font_size:
            if (const int h = FontSizeHundredths(e, ppi)) ca.SetFontSize(h / 100.0);
            break;
        case qzcss_font_style:
            if (e.HasValue(u"normal")) ca.ExcludeStyle(afsItalic);
            else if (e.HasValue(u"italic") || e.HasValue(u"oblique")) ca.IncludeStyle(afsItalic);
            break;
        case qzcss_font_variant:
            if (e.HasValue(u"normal")) ca.ExcludeStyle(afsSmallCaps);
            else if (e.HasValue(u"small-caps")) ca.IncludeStyle(afsSmallCaps);
            break;
        case qzcss_font_weight:
            if (bool bold; IsBoldValue(e, bold)) {
                if (bold) ca.IncludeStyle(afsBold);
                else ca.ExcludeStyle(afsBold);
            }
            break;
        case qzcss_text_decoration:
            // Unlike ApplyToPar, only "none" removes underline and strikeout here; "normal" does
            // not.
            if (e.HasValue(u"none")) { ca.ExcludeStyle(afsUnderline); ca.ExcludeStyle(afsStrikeOut); }
            if (e.HasValue(u"underline")) ca.IncludeStyle(afsUnderline);
            if (e.HasValue(u"line-through")) ca.IncludeStyle(afsStrikeOut);
            break;
        case qzcss_text_transform:
            // capitalize is treated like uppercase, and none/lowercase remove the uppercase style.
            if (e.HasValue(u"none") || e.HasValue(u"lowercase")) ca.ExcludeStyle(afsUppercaseStyle);
            if (e.HasValue(u"uppercase") || e.HasValue(u"capitalize")) ca.IncludeStyle(afsUppercaseStyle);
            break;
        case qzcss_vertical_align:
            // Only character styles take vertical-align. The first match wins, in the order super,
            // sub, then normal/baseline, unlike ApplyToPar, which applies every keyword present.
            if (!IsCharStyle) break;
            if (e.HasValue(u"super")) { ca.IncludeStyle(afsSuper); ca.ExcludeStyle(afsSub); }
            else if (e.HasValue(u"sub")) { ca.IncludeStyle(afsSub); ca.ExcludeStyle(afsSuper); }
            else if (e.HasValue(u"normal") || e.HasValue(u"baseline")) { ca.ExcludeStyle(afsSub); ca.ExcludeStyle(afsSuper); }
            break;
        case qzcss_background:
        case qzcss_background_color:
            // Background colours only reach character styles, and url values are ignored in this
            // method.
            if (!IsCharStyle) break;
            if (const TColor c = e.GetColorValue(static_cast<TColor>(-2)); c != static_cast<TColor>(-2)) ca.SetBGColor(c);
            break;
        case qzcss_color:
            if (const TColor c = e.GetColorValue(static_cast<TColor>(-2)); c != static_cast<TColor>(-2)) ca.SetColor(c);
            break;
        case qzcss_visibility:
            // Any visibility value other than "hidden" removes the hidden style.
            if (e.HasValue(u"hidden")) ca.IncludeStyle(afsHidden);
            else ca.ExcludeStyle(afsHidden);
            break;
        default: break;
        }
    }
}

std::u16string TQzCSSParserStyleQz::GetQzValues(TQzRTFProps* props) const {
    // Applies the rule to a temporary style built on props and returns its style string converted
    // from UTF-8. The context outputs (background image, row height, page break flag) are
    // discarded.
    TQzTextStyle t(props);
    TQzCSSApplyContext ctx;
    ApplyToPar(t, ctx);
    return Utf8ToUtf16(t.GetStyleString());
}

}  // namespace lumvex
