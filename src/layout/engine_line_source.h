// TQzLayoutLineSource: the cursor's view of formatted lines (IQzLineSource) over layout's line records.
#pragma once

#include "document/line_source.h"

namespace lumvex {

// Answers from the paragraph's layout record; a stale or never broken paragraph has 0 lines,
// which the cursor treats as one line.
class TQzLayoutLineSource final : public IQzLineSource {
public:
    int LineCount(const TParagraph& par) override;
    TQzLineRange Line(const TParagraph& par, int line) override;
    int XOfPos(const TParagraph& par, int line, int posinpar) override;
    int PosOfX(const TParagraph& par, int line, int x) override;
    bool IsHidden(const TParagraph& par, int pos) override;
};

}  // namespace lumvex
