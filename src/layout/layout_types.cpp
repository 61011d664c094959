// The paragraph layout record and the line queries over it.
#include "layout/layout_types.h"

#include <algorithm>

namespace lumvex {

std::vector<int> TQzParLayout::LineStarts() const {
    std::vector<int> v;
    for (size_t i = 1; i < Lines.size(); ++i) v.push_back(Lines[i].CharStart);
    return v;
}

int TQzParLayout::CharWidth(int i) const {
    return i >= 0 && static_cast<size_t>(i) < CharPos.size() ? CharPos[static_cast<size_t>(i)].Width : 0;
}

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

}  // namespace lumvex
