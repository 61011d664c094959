// The cursor's line source over layout's line records.
#include "layout/engine_line_source.h"

#include "layout/layout_types.h"

namespace lumvex {

int TQzLayoutLineSource::LineCount(const TParagraph& par) {
    if (par.HasProp(paprMustInit)) return 0;
    return lumvex::LineCount(par);
}

TQzLineRange TQzLayoutLineSource::Line(const TParagraph& par, int line) {
    const TLine* ln = GetLine(par, line);
    if (!ln) return {0, par.CharCount()};
    return {ln->CharStart, ln->CharPLen};
}

int TQzLayoutLineSource::XOfPos(const TParagraph& par, int line, int posinpar) {
    return lumvex::XOfPos(par, line, posinpar);
}

int TQzLayoutLineSource::PosOfX(const TParagraph& par, int line, int x) { return lumvex::PosOfX(par, line, x); }

bool TQzLayoutLineSource::IsHidden(const TParagraph& par, int pos) {
    const TQzParLayout* l = ParLayoutOrNull(par);
    if (!l || par.HasProp(paprMustInit) || pos < 0 || pos >= par.CharCount() ||
        pos >= static_cast<int>(l->CharPos.size()))
        return false;
    // A line feed has no width either, but it is shown (it ends a line).
    return l->CharPos[static_cast<size_t>(pos)].Width == 0 && par.CharAt(pos) != 10 && par.CharAt(pos) != 9;
}

}  // namespace lumvex
