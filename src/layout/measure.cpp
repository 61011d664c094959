// The measuring pass: fonts through the cache, characters, objects, padding and min/max widths.
#include "layout/measure.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "document/attr_codes.h"
#include "document/document.h"
#include "document/numbering.h"
#include "document/qz_object.h"
#include "document/rtf_props.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

// Saturates a 64-bit value to the int range, so converting a huge twip or pixel value gives
// INT_MIN or INT_MAX instead of wrapping.
int ClampInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// v * num / den rounded to nearest (halves away from zero); den > 0.
std::int64_t MulDivRound(std::int64_t v, std::int64_t num, std::int64_t den) {
    // The product is formed in 64 bits, and rounding works on the magnitude so negative inputs
    // mirror positive ones. At 96 ppi, 8 tw gives (768 + 720) / 1440 = 1 and 7 tw gives (672 +
    // 720) / 1440 = 0; -8 tw gives -1.
    const std::int64_t p = v * num;
    return p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
}

// Out-of-range values are not saturated but replaced by fallback. Callers pass the resolution, so
// a width of 70000 becomes XPpi, for example 96.
std::uint16_t Clamp16(std::int64_t v, int fallback) {
    if (v < 0 || v > 65535) return static_cast<std::uint16_t>(fallback);
    return static_cast<std::uint16_t>(v);
}

// Tests three fixed code ranges. In InitializePar, one matching character makes the whole
// paragraph right-to-left.
bool IsRtlChar(char16_t c) {
    return (c >= 1456 && c <= 1512) || (c >= 1536 && c <= 1791) || (c >= 64336 && c <= 65276);
}

// Thai marks that sit on the previous character.
int ThaiWidth(char16_t c, int measured) {
    // This code gets half its measured width, at least 1. The listed marks get width 1, so they
    // barely widen the line. Every other code keeps its measured width.
    if (c == 0x0E33) return std::max(1, measured / 2);
    if (c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E)) return 1;
    return measured;
}

// Values of TQzFontCacheInput::Capitalisation; 0 means the text is shown as typed.
constexpr int kStyleUpper = 1, kStyleSmallCaps = 2, kStyleLower = 3;

}  // namespace

// ---------------------------------------------------------------- word delimiters

TQzWordDelimiters::TQzWordDelimiters() {
    // Among codes 0..64, only the digits do not delimit words. Higher codes delimit only when
    // added below.
    for (int c = 0; c <= 64; ++c) FTable[static_cast<size_t>(c)] = !(c >= '0' && c <= '9');
    for (char c : std::string("[]>#{}()\\_~")) FTable[static_cast<unsigned char>(c)] = true;
    for (int c : {130, 132, 133, 139, 145, 146, 147, 148, 155, 160, 171, 187}) FTable[static_cast<size_t>(c)] = true;
}

// A function-local static: every caller shares one table, which is built on the first call.
TQzWordDelimiters& QzWordDelimiters() {
    static TQzWordDelimiters table;
    return table;
}

// ---------------------------------------------------------------- context and font cache

size_t TQzFontCacheInputHash::operator()(const TQzFontCacheInput& k) const noexcept {
    // Folds every field into a 64-bit value by xor, then multiply. The four flags are packed into
    // bits 0..3 of one value, so inputs that compare equal hash equally.
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t v : {std::int64_t{k.Resolution}, std::int64_t{k.Font}, std::int64_t{k.DefCharSet},
                           std::int64_t{k.AFontSize}, std::int64_t{k.Size}, std::int64_t{k.CurrFontHeight},
                           std::int64_t{k.IsBold} | std::int64_t{k.IsItalic} << 1 | std::int64_t{k.IsSuperOrSub} << 2 |
                               std::int64_t{k.IsHidden} << 3,
                           std::int64_t{k.Capitalisation}, std::int64_t{k.Spacing}})
        h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    return static_cast<size_t>(h);
}

// Both references are bound once here. A null measurer falls back to the measurer of the props'
// device environment.
TQzFormatContext::TQzFormatContext(TQzRTFDataCollection& doc, IMeasurer* measurer, TQzLayoutOptions options)
    : Doc(doc), Props(*doc.RTFProps()), Measurer(measurer ? *measurer : *doc.RTFProps()->Enviroment().measurer),
      Options(options) {}

// At least 1, so the divisor passed to MulDivRound in XToTw is always positive.
int TQzFormatContext::XPpi() const { return std::max(1, Props.XPixelsPerInch()); }
int TQzFormatContext::YPpi() const { return std::max(1, Props.YPixelsPerInch()); }
// 1440 tw is one inch, so at 96 ppi 720 tw becomes 48 px.
int TQzFormatContext::TwToX(std::int64_t tw) const { return ClampInt(MulDivRound(tw, XPpi(), 1440)); }
int TQzFormatContext::TwToY(std::int64_t tw) const { return ClampInt(MulDivRound(tw, YPpi(), 1440)); }
int TQzFormatContext::XToTw(std::int64_t px) const { return ClampInt(MulDivRound(px, 1440, XPpi())); }

TQzCharAttr TQzFormatContext::ParagraphBaseAttr(const TParagraph& par) const {
    TQzCharAttr base;
    // Starts from the document default when one exists; AGetCharProps then overlays the
    // paragraph's own attributes onto it.
    if (auto* d = Doc.DefaultAttr()) base = d->CA();
    par.AGetCharProps(base, true, true);
    return base;
}

TQzFontCacheInput TQzFormatContext::FontInput(const TQzCharAttr& ca) {
    TQzFontCacheInput in;
    in.Resolution = YPpi();
    in.Font = ca.Has(QzAT_CharFont) ? ca.Get(QzAT_CharFont) : 0;
    in.DefCharSet = ca.Has(QzAT_CharCharset) ? ca.Get(QzAT_CharCharset) : 0;
    // Absent attributes fall back to font 0 and charset 0. A missing or non-positive size becomes
    // 1200 hundredths.
    in.AFontSize = ca.Has(QzAT_CharFontSize) && ca.Get(QzAT_CharFontSize) > 0 ? ca.Get(QzAT_CharFontSize) : 1200;
    const int on = ca.Has(QzAT_CharStyleON) ? ca.Get(QzAT_CharStyleON) : 0;
    // Without a stored mask, the on-bits apply in full; st keeps only the bits that are both on
    // and masked.
    const int mask = ca.Has(QzAT_CharStyleMask) ? ca.Get(QzAT_CharStyleMask) : on;
    const int st = on & mask;
    in.IsBold = st & QzSTY(afsBold);
    in.IsItalic = st & QzSTY(afsItalic);
    in.IsSuperOrSub = st & (QzSTY(afsSuper) | QzSTY(afsSub));
    in.IsHidden = st & QzSTY(afsHidden);
    // When several flags are set, upper case wins over small capitals, and small capitals win over
    // lower case.
    in.Capitalisation = (st & QzSTY(afsUppercaseStyle)) ? kStyleUpper
                        : (st & QzSTY(afsSmallCaps))    ? kStyleSmallCaps
                        : (st & QzSTY(afsLowercaseStyle)) ? kStyleLower
                                                          : 0;
    // Raised and lowered text is set at two thirds of the size.
    in.Size = in.IsSuperOrSub ? in.AFontSize * 2 / 3 : in.AFontSize;
    // Converts hundredths of a point to pixels: 1200 at 96 dpi gives 1200 * 96 / 7200 = 16 px. A
    // superscript at 800 gives 10.67, which rounds to 11.
    in.CurrFontHeight = ClampInt(MulDivRound(in.Size, in.Resolution, 7200));
    // Character spacing is stored in twips (signed 16 bits).
    const int sp = ca.Has(QzAT_CharSpacing) ? static_cast<std::int16_t>(ca.Get(QzAT_CharSpacing)) : 0;
    // The int16 cast reads the stored value as signed. -20 tw at 96 ppi gives -((1920 + 720) /
    // 1440) = -1 px.
    in.Spacing = sp ? TwToX(sp) : 0;
    return in;
}

const TQzFontCacheOutput& TQzFormatContext::Font(const TQzFontCacheInput& input) {
    // The whole cache is rebuilt whenever the props state or either resolution changes. References
    // returned earlier are destroyed by this clear and by ClearFonts, but not by later insertions.
    if (FFontState != Props.StateID() || FFontResX != XPpi() || FFontResY != YPpi()) {
        FFonts.clear();
        FFontState = Props.StateID();
        FFontResX = XPpi();
        FFontResY = YPpi();
    }
    auto it = FFonts.find(input);
    if (it != FFonts.end()) return *it->second;
    auto out = std::make_unique<TQzFontCacheOutput>();
    FontRequest& rq = out->Request;
    rq.name = Props.GetFontName(input.Font);
    rq.sizeHundredths = std::max(1, input.Size);
    rq.bold = input.IsBold;
    rq.italic = input.IsItalic;
    rq.dpi = input.Resolution;
    // With absolute heights, the computed pixel height is used and the ascent is taken as 4/5 of
    // it: 16 px gives base 12.
    if (Has(qzUseAbsoluteFontHeight)) {
        out->Height = std::max(1, input.CurrFontHeight);
        out->Base = out->Height * 4 / 5;
    } else {
        const FontMetrics m = Measurer.Metrics(rq);
        out->Height = m.ascent + m.descent + (Has(qzDontAddExternalFontLeading) ? 0 : m.externalLeading);
        out->Base = m.ascent;
        // Falls back to the computed height when the measurer reports no usable height, and always
        // for this one named font.
        if (out->Height <= 0 || rq.name == u"Cambria Math") {
            out->Height = std::max(1, input.CurrFontHeight);
            out->Base = out->Height * 4 / 5;
        }
    }
    // Advances are measured at the horizontal resolution.
    FontRequest wrq = rq;
    // Line metrics used the vertical resolution; advances use the horizontal one. This horizontal
    // request is the one stored at the end, and InitializePar shapes with it.
    wrq.dpi = XPpi();
    std::u16string codes(256, u'\0');
    for (int c = 0; c < 256; ++c) codes[static_cast<size_t>(c)] = static_cast<char16_t>(c);
    std::array<std::int32_t, 256> adv{};
    // Codes below 32 are never measured and keep width 0. In plainWidth, a zero entry means the
    // character is measured alone.
    for (int c = 32; c < 256; ++c) {
        // Each code alone: no kerning with a neighbour.
        Measurer.ShapeRun(wrq, std::u16string_view(codes).substr(static_cast<size_t>(c), 1), ShapeDirection::LeftToRight,
                          false, &adv[static_cast<size_t>(c)], &out->Glyphs[static_cast<size_t>(c)]);
        const std::int64_t w = static_cast<std::int64_t>(adv[static_cast<size_t>(c)]) + input.Spacing;
        // Spacing is added before clamping to 0..65535. Negative spacing can therefore drive a
        // narrow glyph to 0, which sends it to per-character measuring.
        out->Widths[static_cast<size_t>(c)] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(w, 0, 65535));
    }
    out->Request = wrq;
    // The reference is taken before the move; the map then owns the same heap object, so the
    // reference stays valid.
    const TQzFontCacheOutput& ref = *out;
    FFonts.emplace(input, std::move(out));
    return ref;
}

// ---------------------------------------------------------------- geometry and padding

TQzParGeometry ParGeometry(TQzFormatContext& ctx, const TParagraph& par) {
    TQzParGeometry g;
    g.Hidden = par.HasProp(paprHidden);
    int left = par.AGetDefInherited(QzAT_IndentLeft, 0);
    int first = par.AGetDefInherited(QzAT_IndentFirst, 0);
    const int right = par.AGetDefInherited(QzAT_IndentRight, 0);
    int own = 0;
    // Only when no first-line indent is stored or inherited does a numbered paragraph get a
    // hanging indent: minus its number indent, or -360 tw when that is not positive.
    if (!par.AGetInherited(QzAT_IndentFirst, own)) {
        const TQzParNumbering num = QzFindParNumberStyle(par, QzNumberingOptionsOf(&ctx.Doc));
        if (num.Numbered()) {
            int ind = num.source ? num.source->AGetDef(QzAT_NumberINDENT, 0) : 0;
            first = -(ind > 0 ? ind : 360);
        }
    }
    // In tables, the left indent is never negative and the first line never starts left of zero.
    // For example, left 200 with first -500 becomes first -200.
    if (par.IsTableCell() || par.ParentTable()) {
        if (left < 0) left = 0;
        if (left + first < 0) first = -left;
    }
    g.IndentLeftTw = left;
    g.IndentFirstTw = first;
    g.IndentLeft = ctx.TwToX(left);
    g.IndentRight = ctx.TwToX(right);
    // Taken as the difference of two converted absolute positions, so it agrees with the pixel
    // left indent. Left 8 tw and first 8 tw at 96 ppi give 1 − 1 = 0 px, where converting 8 tw
    // alone would give 1.
    g.IndentFirst = ctx.TwToX(static_cast<std::int64_t>(left) + first) - g.IndentLeft;
    // Hidden paragraphs keep zero spacing and no line height.
    if (!g.Hidden) {
        g.SpaceBefore = std::max(0, ctx.TwToY(par.AGetDefInherited(QzAT_SpaceBefore, 0)));
        g.SpaceAfter = std::max(0, ctx.TwToY(par.AGetDefInherited(QzAT_SpaceAfter, 0)));
        int lh = 0;
        // A percentage of 1 or more takes priority. Otherwise the signed spacing is converted by
        // magnitude: -240 tw becomes -16 px at 96 ppi.
        if (par.AGetInherited(QzAT_LineHeight, lh) && lh >= 1) {
            g.LineHeightPercent = lh;
        } else {
            const int sb = par.AGetDefInherited(QzAT_SpaceBetween, 0);
            g.SpaceBetween = sb < 0 ? -ctx.TwToY(-static_cast<std::int64_t>(sb)) : ctx.TwToY(sb);
        }
    }
    g.Alignment = par.AGetDefInherited(QzAT_Alignment, 0);
    return g;
}

void InitParPadding(TQzFormatContext& ctx, TParagraph& par) {
    TQzParLayout& l = ParLayout(par);
    // Zeroed first, so the early return below leaves no padding.
    l.FPaddingL = l.FPaddingT = l.FPaddingR = l.FPaddingB = 0;
    const TQzParagraphType t = par.ParagraphType();
    if ((t == qzIsTable && ctx.Has(qzDontUseTablePadding)) || (t == qzIsTableRow && ctx.Has(qzDontUseRowPadding)))
        return;
    const int all = par.AGetDef(QzAT_PaddingAll, 0);
    // Each side defaults to the paragraph's PaddingAll value.
    int pl = par.AGetDef(QzAT_PaddingLeft, all), pr = par.AGetDef(QzAT_PaddingRight, all);
    int pt = par.AGetDef(QzAT_PaddingTop, all), pb = par.AGetDef(QzAT_PaddingBottom, all);
    int flags = 0;
    if (par.AGet(QzAT_BorderFlags, flags) && flags != 0) {
        const TParagraph* prev = par.PrevPar();
        const TParagraph* next = par.NextPar();
        int pf = 0, nf = 0;
        // The top padding is dropped when the previous paragraph lacks bit 0x400 and its flags
        // match these apart from that bit. The bottom padding is dropped only when the next
        // paragraph's flags are exactly equal.
        if (prev && prev->AGet(QzAT_BorderFlags, pf) && !(pf & 0x400) && (pf & ~0x400) == (flags & ~0x400)) pt = 0;
        if (next && next->AGet(QzAT_BorderFlags, nf) && nf == flags) pb = 0;
    }
    // Runs after the border rule above, so a row side zeroed there can be refilled from the parent
    // table's side value or its PaddingAll.
    if (t == qzIsTableRow) {
        if (const TParagraph* table = par.ParentPar()) {
            const int ta = table->AGetDef(QzAT_PaddingAll, 0);
            if (pl == 0) pl = table->AGetDef(QzAT_PaddingLeft, ta);
            if (pr == 0) pr = table->AGetDef(QzAT_PaddingRight, ta);
            if (pt == 0) pt = table->AGetDef(QzAT_PaddingTop, ta);
            if (pb == 0) pb = table->AGetDef(QzAT_PaddingBottom, ta);
        }
    }
    // Border widths in order 0..3 are added to the left, top, right and bottom sides; a negative
    // width counts as 0.
    if (!ctx.Has(qzDontUseBorderPadding) && flags != 0) {
        pl += std::max(0, par.AGetBorderWidth(TOneBorderType(0)));
        pt += std::max(0, par.AGetBorderWidth(TOneBorderType(1)));
        pr += std::max(0, par.AGetBorderWidth(TOneBorderType(2)));
        pb += std::max(0, par.AGetBorderWidth(TOneBorderType(3)));
    }
    // Converted to pixels with negatives clamped to 0, so padding is never negative.
    l.FPaddingL = std::max(0, ctx.TwToX(pl));
    l.FPaddingR = std::max(0, ctx.TwToX(pr));
    l.FPaddingT = std::max(0, ctx.TwToY(pt));
    l.FPaddingB = std::max(0, ctx.TwToY(pb));
}

// ---------------------------------------------------------------- measuring

namespace {

// Width and height of an object character in pixels.
void MeasureObjectChar(TQzFormatContext& ctx, const TQzTextObj& obj, const TQzFontCacheOutput& font,
                       const TQzFontCacheInput& in, int& w, int& h) {
    // Hidden objects take no width but keep the font's line height.
    if (in.IsHidden) {
        w = 0;
        h = font.Height;
        return;
    }
    const int t = obj.ObjType();
    if (t == qzobjFootnote) {
        // The reference shows its number raised: two digits of the font at two thirds.
        w = std::max(1, font.Widths['0'] * 2 * 2 / 3);
        h = font.Height;
        return;
    }
    if (t == qzobjMergeField) {
        // Shown by name, cut to 20 characters, plus 1/25 inch.
        std::u16string name = obj.Name();
        // A name longer than 20 units is cut to 20 and gets a period appended. Codes of 256 and
        // above are counted at the width of 'x'.
        if (name.size() > 20) name = name.substr(0, 20) + u".";
        std::int64_t sum = 0;
        for (char16_t c : name) sum += c < 256 ? font.Widths[c] : font.Widths['x'];
        // XPpi / 25 adds 3 px at 96 ppi.
        w = ClampInt(sum + ctx.XPpi() / 25);
        h = font.Height;
        return;
    }
    int tw = obj.Width(), th = obj.Height();
    // The referenced object's natural size is used only when neither stored dimension is positive;
    // both are converted from twips below.
    if (tw <= 0 && th <= 0 && obj.ObjRef()) obj.ObjRef()->GetContentsWH(tw, th, false);  // its natural size
    if (tw > 0 || th > 0) {
        w = ctx.TwToX(std::max(0, tw));
        h = ctx.TwToY(std::max(0, th));
    } else if (t == qzobjImage || t == qzobjHorizontalLine || t == qzobjCustom) {
        // A fixed 16 × 16 pixel placeholder for these types when no size is known.
        w = 16;
        h = 16;
    } else {
        // Bookmarks, hyperlink ends, span styles and other markers take no room.
        w = 0;
        h = font.Height;
    }
    if (obj.RenderMode() & (QzRenderBit(qzTextRotate90) | QzRenderBit(qzTextRotate270))) std::swap(w, h);
    // An object of type 3 to 5 that is shorter than the font is given the font's height.
    if (h < font.Height && (t == qzobjMergeField || (t >= 3 && t <= 5))) h = font.Height;
    // Any dimension outside 0..65535 replaces both with a one-inch square at the current
    // resolution.
    if (w < 0 || w > 65535 || h < 0 || h > 65535) {
        w = ctx.XPpi();
        h = ctx.YPpi();
    }
}

// Only ASCII letters change. Small capitals map to upper case here; the smaller size is applied
// separately by the caller.
char16_t Capitalised(char16_t c, int cap) {
    if (c >= 128) return c;
    if ((cap == kStyleUpper || cap == kStyleSmallCaps) && c >= 'a' && c <= 'z') return static_cast<char16_t>(c - 32);
    if (cap == kStyleLower && c >= 'A' && c <= 'Z') return static_cast<char16_t>(c + 32);
    return c;
}

}  // namespace

void InitializePar(TQzFormatContext& ctx, TParagraph& par) {
    TQzParLayout& l = ParLayout(par);
    ++ctx.Stats.ParsMeasured;
    InitParPadding(ctx, par);
    const int n = par.CharCount();
    const char16_t* text = par.CharItem();
    // Both per-character arrays are reset to n entries, so data from an earlier measuring never
    // survives.
    l.CharPos.assign(static_cast<size_t>(n), TQzCharPos{});
    l.GlyphIDs.assign(static_cast<size_t>(n), 0);
    // The option or one right-to-left character sets the flag. This function never clears
    // paprRightToLeft.
    l.RightToLeft = ctx.Has(qzWriteRightToLeft);
    for (int i = 0; i < n && !l.RightToLeft; ++i) l.RightToLeft = IsRtlChar(text[i]);
    if (l.RightToLeft) par.IncludeProp(paprRightToLeft);

    TQzAttrCache& cache = ctx.Props.Attributes();
    const TQzCharAttr base = ctx.ParagraphBaseAttr(par);
    // Default line metrics: the loaded attribute of an empty paragraph, else the paragraph font.
    {
        TQzCharAttr ca = base;
        // Default line metrics come from the first character's attributes, or from the loaded
        // attribute for an empty paragraph.
        if (n == 0 && par.FLoadedCharAttr) cache.MergeCharAttr(base, par.FLoadedCharAttr, ca);
        else if (n > 0) cache.MergeCharAttr(base, par.CharAttrWord(0), ca);
        const TQzFontCacheInput in = ctx.FontInput(ca);
        const TQzFontCacheOutput& f = ctx.Font(in);
        l._DefaultHeight = f.Height;
        l._DefaultBase = f.Base;
        l._DefaultWidth = std::max<int>(1, f.Widths['A']);
    }
    int typeHeight = 0;
    static constexpr int kTypeHeights[] = {250, 200, 200, 300, 300, 300, 300};
    // Paragraph types 8 to 14 get a minimum default line height from this table.
    if (par.ParagraphType() >= 8 && par.ParagraphType() <= 14) typeHeight = ctx.TwToY(kTypeHeights[par.ParagraphType() - 8]);
    if (typeHeight > l._DefaultHeight) l._DefaultHeight = typeHeight;

    // Right-to-left or kerned paragraphs go through the shaping path.
    const bool shaped = l.RightToLeft || ctx.Has(qzfUseKerning);
    std::vector<std::int32_t> adv;
    std::u16string runText;
    int pos = 0;
    while (pos < n) {
        const std::uint32_t word = par.CharAttrWord(pos);
        // Each pass handles one attribute run [pos, end) with one merged attribute set and one
        // font.
        const int end = par.AttrRunEnd(pos, n);
        TQzCharAttr ca;
        cache.MergeCharAttr(base, word, ca);
        const TQzFontCacheInput in = ctx.FontInput(ca);
        const TQzFontCacheOutput& f = ctx.Font(in);
        const std::uint16_t fh = Clamp16(f.Height, ctx.YPpi()), fb = Clamp16(f.Base, ctx.YPpi());
        // Small capitals: lower-case letters measured at 85 % of the size.
        const TQzFontCacheOutput* smallF = nullptr;
        // Used only in the unshaped path, for letters that Capitalised changed: 1200 hundredths
        // becomes 1020, without capitalisation.
        if (in.Capitalisation == kStyleSmallCaps) {
            TQzFontCacheInput s = in;
            s.Size = in.Size * 85 / 100;
            s.Capitalisation = 0;
            smallF = &ctx.Font(s);
        }
        // Uses the cached width when it is nonzero. Controls get 0, and a low surrogate after a
        // high one gets 0. Anything else is shaped alone (as a pair for a high surrogate), with
        // spacing added, a minimum of 1 and the Thai adjustment.
        auto plainWidth = [&](int i, const TQzFontCacheOutput& font, char16_t c) -> std::pair<int, std::uint32_t> {
            if (c < 256 && font.Widths[c]) return {font.Widths[c], font.Glyphs[c]};
            if (c < 32) return {0, 0};
            // Surrogate pairs are measured on their first unit; the second takes no room.
            if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) return {0, 0};
            std::u16string_view unit(text + i, (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) ? 2 : 1);
            std::int32_t a[2] = {0, 0};
            std::uint32_t g[2] = {0, 0};
            ctx.Measurer.ShapeRun(font.Request, unit, ShapeDirection::LeftToRight, false, a, g);
            return {ThaiWidth(c, std::max(1, a[0] + in.Spacing)), g[0]};
        };
        int i = pos;
        while (i < end) {
            const char16_t c = text[i];
            TQzCharPos& cp = l.CharPos[static_cast<size_t>(i)];
            cp.Height = fh;
            cp.BASE = fb;
            // Object characters are codes 0..8 that the paragraph marks as objects.
            if (c <= 8 && par.IsCharObject(i)) {
                int w = 0, h = 0;
                if (const TQzTextObj* obj = par.GetObjectRef(i)) MeasureObjectChar(ctx, *obj, f, in, w, h);
                cp.Width = Clamp16(w, ctx.XPpi());
                // A taller object keeps its bottom on the baseline. With a 16/12 font, a 40 px
                // object gives BASE 36 and Height 40.
                if (h > fh) {
                    // A tall object sits on the baseline and raises the line.
                    cp.BASE = Clamp16(static_cast<std::int64_t>(fb) + (h - fh), ctx.YPpi());
                    cp.Height = Clamp16(h, ctx.YPpi());
                }
                ++i;
                continue;
            }
            // Hidden text, control codes and these two zero-width codes take no room.
            if (in.IsHidden || c < 32 || c == 0xFEFF || c == 0x200B) {
                cp.Width = 0;
                ++i;
                continue;
            }
            if (shaped && c >= 32) {
                // A run of measurable characters shaped as a whole (at most 199; kerning stops at spaces).
                int j = i;
                // A run stops at the end of the attribute run, after 199 units, at a control code,
                // and in left-to-right text before any space after its first unit. So "ab cd" is
                // shaped as "ab" and " cd".
                while (j < end && j - i < 199 && text[j] >= 32 && !(c <= 8 && par.IsCharObject(j))) {
                    if (!l.RightToLeft && text[j] == u' ' && j > i) break;
                    ++j;
                }
                // Guarantees progress when the loop takes nothing.
                if (j == i) j = i + 1;
                runText.assign(text + i, text + j);
                // Capitalisation is applied before shaping, at the run's own size.
                for (char16_t& rc : runText) rc = Capitalised(rc, in.Capitalisation);
                adv.assign(runText.size(), 0);
                bool rtl = false;
                for (char16_t rc : runText) rtl = rtl || IsRtlChar(rc);
                // The direction is chosen per run: one right-to-left unit makes the run
                // right-to-left. Glyph IDs are written straight into GlyphIDs starting at i.
                ctx.Measurer.ShapeRun(f.Request, runText, rtl ? ShapeDirection::RightToLeft : ShapeDirection::LeftToRight,
                                      ctx.Has(qzfUseKerning), adv.data(), l.GlyphIDs.data() + i);
                for (int k = i; k < j; ++k) {
                    TQzCharPos& q = l.CharPos[static_cast<size_t>(k)];
                    q.Height = fh;
                    q.BASE = fb;
                    const std::int64_t a = adv[static_cast<size_t>(k - i)];
                    // Zero or negative advances stay 0 and get no spacing; others gain the
                    // spacing.
                    q.Width = Clamp16(a > 0 ? a + in.Spacing : 0, ctx.XPpi());
                }
                i = j;
                continue;
            }
            // Unshaped path: capitalised, and measured with the small font only when the case
            // actually changed.
            const char16_t mc = Capitalised(c, in.Capitalisation);
            const bool small = smallF && mc != c;
            auto [w, g] = plainWidth(i, small ? *smallF : f, mc);
            cp.Width = Clamp16(w, ctx.XPpi());
            l.GlyphIDs[static_cast<size_t>(i)] = g;
            ++i;
        }
        pos = end;
    }
    // Natural and narrowest widths: pieces end at spaces, hyphens and line breaks.
    std::int64_t line = 0, widest = 0, piece = 0, widestPiece = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i];
        const int w = l.CharPos[static_cast<size_t>(i)].Width;
        if (c == 10) {
            widest = std::max(widest, line);
            line = 0;
            widestPiece = std::max(widestPiece, piece);
            piece = 0;
            continue;
        }
        line += w;
        if (c == u' ' || c == 9) {
            widestPiece = std::max(widestPiece, piece);
            piece = 0;
        } else {
            piece += w;
            if (c == u'-') {
                widestPiece = std::max(widestPiece, piece);
                piece = 0;
            }
        }
    }
    widest = std::max(widest, line);
    widestPiece = std::max(widestPiece, piece);
    const TQzParGeometry g = ParGeometry(ctx, par);
    // Only non-negative indents count. The maximum width adds a positive first-line indent, while
    // the minimum width does not.
    const std::int64_t extra = static_cast<std::int64_t>(std::max(0, g.IndentLeft)) + std::max(0, g.IndentRight) +
                               l.FPaddingL + l.FPaddingR;
    l.FMaxWidth = ClampInt(widest + extra + std::max(0, g.IndentFirst));
    l.FMinWidth = ClampInt(widestPiece + extra);
    // Clears paprMustInit and sets paprMustReformat, so BreakParagraph breaks the paragraph again.
    par.ExcludeProp(paprMustInit);
    par.IncludeProp(paprMustReformat);
}

}  // namespace lumvex
