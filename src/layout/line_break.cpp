// The breaking pass: break candidates, tabs, alignment and justification, line heights.
#include "layout/line_break.h"

#include <algorithm>
#include <climits>

#include "document/attr_codes.h"
#include "document/document.h"

namespace lumvex {
namespace {

constexpr char16_t kSoftBreak = 10;
constexpr char16_t kTab = 9;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A line may end after c (at index i) when the next character allows it.
bool BreakAfter(const char16_t* text, int n, int i) {
    // Only spaces and the delimiter characters + - , . allow a break. The punctuation never breaks
    // at the text's end or before a closing bracket, another such sign, a space or a digit, so
    // "3.5" and "-1,2" stay whole.
    const char16_t c = text[i];
    if (c == u' ') return true;
    if (c != u'+' && c != u'-' && c != u',' && c != u'.') return false;
    if (!QzWordDelimiters().IsDelimiter(c)) return false;
    if (i + 1 >= n) return false;
    const char16_t next = text[i + 1];
    if (next == u')' || next == u']' || next == u'+' || next == u'-' || next == u',' || next == u'.' || next == u' ')
        return false;
    return !IsDigit(next);
}

// The extra part of a line: trailing spaces, tabs and line breaks do not count for alignment.
bool IsTrailing(char16_t c) { return c == u' ' || c == kTab || c == kSoftBreak; }

// width is in pixels, clamped to 0..65535 so that it fits TQzCharPos::Width.
struct TTabResult {
    int width = 0;
    bool breakBefore = false;  // no stop left and the tab stands past the edge
};

// Breaks one paragraph per BreakParagraph call. Run repeatedly asks NextLineEnd for a line's end
// and hands the range to FinishLine, which measures the line, aligns it and appends it to l.Lines.
// Tab widths are written into CharPos during NextLineEnd, before FinishLine sums them.
class TBreaker {
public:
    TBreaker(TQzFormatContext& ctx, TParagraph& par, const TQzBreakArea& area)
        : ctx(ctx), par(par), area(area), l(ParLayout(par)), text(par.CharItem()), n(par.CharCount()),
          g(ParGeometry(ctx, par)) {}

    void Run() {
        l.Lines.clear();
        // Align adds to xoff rather than assigning it, so offsets from an earlier break must be
        // cleared or they would pile up.
        for (TQzCharPos& cp : l.CharPos) cp.xoff = 0;
        noWrap = ctx.Has(qzfIgnoreSoftParagraphbreaks) ||
                 (ctx.Has(qzAllow_QzAT_NoWrap) && par.AGetDefInherited(QzAT_NoWrap, 0) != 0);
        maxChars = par.AGetDefInherited(QzAT_paresK, 0);
        // If the context limit is also 0 or less, lines have no character limit.
        if (maxChars <= 0) maxChars = ctx.MaxLineChars;
        l.Clipped = false;
        int start = 0;
        // A do-while runs at least once, so an empty paragraph (n == 0) still gets one line
        // covering 0..0.
        do {
            const int end = NextLineEnd(start);
            FinishLine(start, end);
            start = end;
        } while (start < n);
        ++ctx.Stats.ParsBroken;
        // With the flag cleared, LineCount reports the new lines.
        par.ExcludeProp(paprMustReformat);
    }

private:
    // IndentFirst is added only on the first line and may be negative for a hanging indent.
    int LeftEdge(bool first) const { return l.FPaddingL + g.IndentLeft + (first ? g.IndentFirst : 0); }
    int RightEdge() const { return area.RectWidth - l.FPaddingR - g.IndentRight; }

    // Width of the text after a tab up to the next tab, line break or the end (for decimal
    // tabs up to the decimal character).
    std::int64_t TextAfterTab(int i, bool decimal) const {
        std::int64_t w = 0;
        for (int k = i + 1; k < n; ++k) {
            const char16_t c = text[k];
            if (c == kTab || c == kSoftBreak) break;
            if (decimal && (c == u'.' || c == u',')) break;
            w += l.CharPos[static_cast<size_t>(k)].Width;
        }
        return w;
    }

    TTabResult Tab(int i, std::int64_t x, bool firstLine, bool firstTabInLine) {
        TTabResult r;
        const int right = RightEdge();
        // The stop search begins margin pixels past x, so a stop closer to x than 2 pixels (4
        // outside a cell) is passed over for the next one.
        const int origin = l.FPaddingL;  // tab positions count from the rectangle's text edge
        const int margin = area.InTableCell ? 2 : 4;
        const std::int64_t rel = x - origin;
        const int afterTw = ctx.XToTw(rel + margin);
        const int untilTw = ctx.XToTw(static_cast<std::int64_t>(right) - origin);
        int value = 0;
        TTabKind kind = tkLeft;
        // Hanging indent: the first tab of the first line goes to the left indent.
        if (firstLine && g.IndentFirstTw < 0 && (firstTabInLine || ctx.Has(qzfHangingIndentWithTab)) &&
            !ctx.Has(qzfDontTabToIndentFirst) && rel < g.IndentLeft) {
            int stop = 0;
            TTabKind k2 = tkLeft;
            const int found = par.TabstopGetNext(afterTw, ctx.XToTw(g.IndentLeft), 0, stop, k2);
            const std::int64_t target =
                found >= 0 && stop < g.IndentLeftTw ? origin + ctx.TwToX(stop) : static_cast<std::int64_t>(origin) + g.IndentLeft;
            r.width = static_cast<int>(std::clamp<std::int64_t>(target - x, 0, 65535));
            return r;
        }
        const int found = par.TabstopGetNext(afterTw, untilTw, area.DefaultTabTw, value, kind);
        if (found < 0 || value >= untilTw) {
            // No stop left before the edge.
            if (!ctx.Has(qzIgnboreAllTabsInPageMargin)) r.breakBefore = true;
            return r;
        }
        std::int64_t stop = origin + static_cast<std::int64_t>(ctx.TwToX(value));
        // A stop is kept at least one pixel inside the right edge.
        if (stop >= right) stop = right - 1;
        std::int64_t w = stop - x;
        // The text after the tab is moved so it ends at the stop, centres on it, or puts its
        // decimal point there. For example, with x at 100, a right tab at 200 and 30 pixels of
        // text, the tab width is 70. Text wider than the gap leaves a width of 0.
        if (kind == tkRight || kind == tkCenter || kind == tkDecimal) {
            std::int64_t after = TextAfterTab(i, kind == tkDecimal);
            if (kind == tkCenter) after /= 2;
            w -= after;
        }
        r.width = static_cast<int>(std::clamp<std::int64_t>(w, 0, 65535));
        return r;
    }

    // The end (exclusive) of the line starting at start.
    int NextLineEnd(int start) {
        const bool first = start == 0;
        std::int64_t x = LeftEdge(first);
        const int right = RightEdge();
        int candidate = -1;
        bool firstTab = true;
        for (int i = start; i < n; ++i) {
            const char16_t c = text[i];
            if (c == kSoftBreak) return i + 1;
            if (i == area.ForceBreakBefore && i > start) return i;
            if (maxChars > 0 && i - start >= maxChars && c != u' ' && c != u'-') return i;
            TQzCharPos& cp = l.CharPos[static_cast<size_t>(i)];
            if (c == kTab) {
                const TTabResult t = Tab(i, x, first, firstTab);
                firstTab = false;
                if (t.breakBefore && !noWrap) {
                    if (i > start) return i;
                    // continue skips advancing x and recording a break candidate for the
                    // zero-width tab.
                    cp.Width = 0;  // alone on its line: at least one character per line
                    continue;
                }
                cp.Width = static_cast<std::uint16_t>(t.width);
            }
            const int w = cp.Width;
            // Spaces hang past the edge; any other character that passes it breaks the line.
            if (!noWrap && c != u' ' && x + w > right && i > start) {
                if (candidate > start) return candidate;
                return i;
            }
            x += w;
            if (!noWrap && BreakAfter(text, n, i)) candidate = i + 1;
        }
        // Clipped is only ever set here, and only when the clip option is on. Run resets it before
        // each break.
        if (noWrap && x > right) l.Clipped = ctx.Has(qzfClipNoWrapParagraph);
        return n;
    }

    void FinishLine(int start, int end) {
        TLine ln;
        ln.CharStart = start;
        ln.CharPLen = end - start;
        ln.RectWidth = area.RectWidth;
        const bool first = start == 0;
        const bool last = end >= n;
        ln.PartXoff = LeftEdge(first);
        // Natural height and base.
        int h0 = 0, b0 = 0;
        for (int i = start; i < end; ++i) {
            const TQzCharPos& cp = l.CharPos[static_cast<size_t>(i)];
            h0 = std::max<int>(h0, cp.Height);
            b0 = std::max<int>(b0, cp.BASE);
        }
        // An empty line, or one whose characters all have zero height, uses the paragraph font's
        // empty-line metrics.
        if (start == end || h0 == 0) {
            h0 = l._DefaultHeight;
            b0 = l._DefaultBase;
        }
        int h = h0, b = b0;
        const int reserved = first ? g.SpaceBefore + l.FPaddingT : 0;
        bool exact = false;
        if (g.LineHeightPercent >= 1) {
            // The percentage is rounded to the nearest pixel: a natural height of 20 at 150% gives
            // (3000 + 50) / 100 = 30.
            h = static_cast<int>((static_cast<std::int64_t>(h0) * g.LineHeightPercent + 50) / 100);
        } else if (g.SpaceBetween < 0) {
            exact = true;
            h = -g.SpaceBetween;
            // An exact height moves the baseline by half the difference: with h0 20 and
            // SpaceBetween -30, b becomes b0 + 5.
            b = b0 - (h0 + g.SpaceBetween) / 2;
        } else {
            h = std::max(h0, g.SpaceBetween);
        }
        if (!exact) {
            // A line squeezed below its natural height by more than its reserved space keeps only
            // its ascent on a cell's first line. Elsewhere the baseline moves to 4/5 of the height
            // when it would not fit. In all other cases, half of any extra height goes above the
            // text.
            if (h0 - h > reserved) {
                if (area.InTableCell && first) {
                    h = b;
                } else if (b >= h) {
                    b = (h * 4 + 2) / 5;
                }
            } else {
                if (b > h) b = h;
                if (h > h0) b += (h - h0) / 2;
            }
        }
        b = std::clamp(b, 0, std::max(h, 0));
        // Width of the visible text and alignment.
        int vis = end;
        while (vis > start && IsTrailing(text[vis - 1])) --vis;
        std::int64_t width = 0;
        for (int i = start; i < vis; ++i) width += l.CharPos[static_cast<size_t>(i)].Width;
        ln.Width = static_cast<int>(std::min<std::int64_t>(width, INT_MAX));
        Align(start, end, vis, width, ln.PartXoff, last);
        // The space before and the top padding come only on the first line, after alignment, and
        // push the baseline down by the same amount.
        if (first) {
            h += reserved;
            b += reserved;
            ln.SpaceAbove = reserved;
        }
        if (last) h += g.SpaceAfter + l.FPaddingB;
        ln.Height = std::max(h, 0);
        ln.BASE = b;
        l.Lines.push_back(ln);
    }

    void Align(int start, int end, int vis, std::int64_t width, int left, bool last) {
        // Right-to-left text flips left alignment to right only when qzWriteRightToLeft is set.
        // Lines with no visible text and lines with no free space stay unchanged.
        int align = g.Alignment;
        if (align == paralBlock && ctx.Has(qzfDisableJustifiedText)) align = paralLeft;
        if (l.RightToLeft && ctx.Has(qzWriteRightToLeft) && align == paralLeft) align = paralRight;
        if (ctx.Has(qzfXMLOutlineMode) || align == paralLeft || vis <= start) return;
        const std::int64_t free = static_cast<std::int64_t>(RightEdge()) - left - width;
        if (free <= 0) return;
        auto addXoff = [&](int i, std::int64_t v) {
            TQzCharPos& cp = l.CharPos[static_cast<size_t>(i)];
            cp.xoff = static_cast<std::uint16_t>(std::clamp<std::int64_t>(cp.xoff + v, 0, 65535));
        };
        if (align == paralCenter || align == paralRight) {
            addXoff(start, align == paralCenter ? free / 2 : free);
            return;
        }
        if (align != paralBlock) return;
        const bool softEnd = end > start && text[end - 1] == kSoftBreak;
        // The paragraph's last line, and a line ended by a soft break, are justified only when
        // their option is set.
        if (last && !ctx.Has(qzJustifyHardLinebreaks)) return;
        if (softEnd && !ctx.Has(qzJustifySoftLinebreaks)) return;
        int from = start;
        // Only spaces after the line's last tab are stretched, so the tab's placement is not
        // disturbed.
        for (int i = start; i < vis; ++i)
            if (text[i] == kTab) from = i + 1;
        int count = 0;
        for (int i = from; i < vis; ++i)
            if (text[i] == u' ') ++count;
        if (count == 0) return;
        // The remainder goes to the first spaces: 10 free pixels over 3 spaces give 4, 3 and 3.
        const std::int64_t each = free / count, extra = free % count;
        int k = 0;
        for (int i = from; i < vis; ++i) {
            if (text[i] != u' ') continue;
            // The space's extra width goes before the character after it.
            if (i + 1 < end) addXoff(i + 1, each + (k < extra ? 1 : 0));
            ++k;
        }
    }

    TQzFormatContext& ctx;
    TParagraph& par;
    const TQzBreakArea& area;
    TQzParLayout& l;
    const char16_t* text;
    int n;
    TQzParGeometry g;
    bool noWrap = false;
    int maxChars = 0;
};

}  // namespace

void BreakParagraph(TQzFormatContext& ctx, TParagraph& par, const TQzBreakArea& area) {
    // The characters are measured again when flagged, when there is no record, or when the count
    // of measured positions differs from the paragraph's character count. TBreaker indexes CharPos
    // for every character.
    if (par.HasProp(paprMustInit) || !ParLayoutOrNull(par) ||
        ParLayoutOrNull(par)->CharPos.size() != static_cast<size_t>(par.CharCount()))
        InitializePar(ctx, par);
    TBreaker(ctx, par, area).Run();
}

}  // namespace lumvex
