// The paragraph layout record and the line queries over it.
#include "layout/layout_types.h"

#include <algorithm>
#include <cstdint>

namespace lumvex {

// Holds the start of every line except the first, which are the positions where the paragraph
// breaks. A one-line paragraph gives an empty vector.
std::vector<int> TQzParLayout::LineStarts() const {
    std::vector<int> v;
    for (size_t i = 1; i < Lines.size(); ++i) v.push_back(Lines[i].CharStart);
    return v;
}

// Out-of-range indices and characters that were never measured give 0.
int TQzParLayout::CharWidth(int i) const {
    return i >= 0 && static_cast<size_t>(i) < CharPos.size() ? CharPos[static_cast<size_t>(i)].Width : 0;
}

// dynamic_cast fails both when the paragraph has no layout and when its layout is another kind.
// The fresh record is empty, so both flags are set and the characters are measured and the lines
// broken before anyone reads them.
TQzParLayout& ParLayout(TParagraph& par) {
    if (auto* l = dynamic_cast<TQzParLayout*>(par.Layout())) return *l;
    auto fresh = std::make_unique<TQzParLayout>();
    TQzParLayout& ref = *fresh;
    par.SetLayout(std::move(fresh));
    par.IncludeProp(paprMustInit);
    par.IncludeProp(paprMustReformat);
    return ref;
}

const TQzParLayout* ParLayoutOrNull(const TParagraph& par) { return dynamic_cast<const TQzParLayout*>(par.Layout()); }
TQzParLayout* ParLayoutOrNull(TParagraph& par) { return dynamic_cast<TQzParLayout*>(par.Layout()); }

int LineCount(const TParagraph& par) {
    // Stale lines count as none, so GetLine, LineOfPos, XOfPos and PosOfX all see a paragraph with
    // no lines while a reformat is pending.
    if (par.HasProp(paprMustReformat)) return 0;
    const TQzParLayout* l = ParLayoutOrNull(par);
    return l ? static_cast<int>(l->Lines.size()) : 0;
}

const TLine* GetLine(const TParagraph& par, int nr) {
    if (nr < 0 || nr >= LineCount(par)) return nullptr;
    return &ParLayoutOrNull(par)->Lines[static_cast<size_t>(nr)];
}

int LineOfPos(const TParagraph& par, int posinpar) {
    const int n = LineCount(par);
    if (n == 0) return -1;
    const auto& lines = ParLayoutOrNull(par)->Lines;
    // The last line whose start is at or before posinpar.
    auto it = std::upper_bound(lines.begin(), lines.end(), posinpar,
                               [](int p, const TLine& ln) { return p < ln.CharStart; });
    return it == lines.begin() ? 0 : static_cast<int>(it - lines.begin()) - 1;
}

int XOfPos(const TParagraph& par, int nr, int posinpar) {
    const TLine* ln = GetLine(par, nr);
    if (!ln) return 0;
    const auto& cp = ParLayoutOrNull(par)->CharPos;
    // Starts at the indent offset and adds the alignment gap and width of every character before
    // posinpar on the line. A posinpar past the line's end stops at the end of the line.
    std::int64_t x = ln->PartXoff;
    const int end = std::min(posinpar, ln->CharStart + ln->CharPLen);
    for (int i = ln->CharStart; i < end && i < static_cast<int>(cp.size()); ++i)
        x += cp[static_cast<size_t>(i)].xoff + cp[static_cast<size_t>(i)].Width;
    // The caret stands before character posinpar, so the alignment gap placed before that
    // character is added as well. At the end of the line there is no such gap.
    if (end < static_cast<int>(cp.size()) && posinpar < ln->CharStart + ln->CharPLen) x += cp[static_cast<size_t>(end)].xoff;
    return static_cast<int>(std::min<std::int64_t>(x, INT32_MAX));
}

int PosOfX(const TParagraph& par, int nr, int x) {
    const TLine* ln = GetLine(par, nr);
    if (!ln) return 0;
    const auto& cp = ParLayoutOrNull(par)->CharPos;
    int last = ln->CharStart + ln->CharPLen;
    // A line that does not end the paragraph has no caret place after its last character.
    if (last > ln->CharStart && last < par.CharCount()) --last;
    std::int64_t left = ln->PartXoff;
    for (int i = ln->CharStart; i < last && i < static_cast<int>(cp.size()); ++i) {
        left += cp[static_cast<size_t>(i)].xoff;
        const int w = cp[static_cast<size_t>(i)].Width;
        // Returns the first character whose midpoint lies right of x, with half widths rounded up.
        // With PartXoff 10 and a first character 8 wide, any x below 14 gives CharStart.
        if (x < left + (w + 1) / 2) return i;
        left += w;
    }
    return last;
}

}  // namespace lumvex
