// IQzLineSource: the formatted lines of a paragraph as the cursor needs them for line-wise moves.
// The layout engine implements it; the model never depends on layout.
#pragma once

namespace lumvex {

class TParagraph;

// One formatted line: characters StartPos .. StartPos + Len - 1 of its paragraph.
struct TQzLineRange {
    int StartPos = 0;
    int Len = 0;
};

class IQzLineSource {
public:
    virtual ~IQzLineSource() = default;
    // Lines of par; 0 when it is not formatted (the cursor then treats it as one line).
    virtual int LineCount(const TParagraph& par) = 0;
    virtual TQzLineRange Line(const TParagraph& par, int line) = 0;
    // x (layout pixels, from the line's left edge of the text area) of the caret standing
    // before character posinpar of the line.
    virtual int XOfPos(const TParagraph& par, int line, int posinpar) = 0;
    // The caret position in the line nearest to x (StartPos .. StartPos + Len).
    virtual int PosOfX(const TParagraph& par, int line, int x) = 0;
    // Character pos is not shown (measured width 0): moves that skip hidden text pass over it.
    virtual bool IsHidden(const TParagraph& par, int pos) {
        (void)par;
        (void)pos;
        return false;
    }
};

}  // namespace lumvex
