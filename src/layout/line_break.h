// The breaking pass: a measured paragraph becomes lines (breaks, tabs, alignment, line heights).
#pragma once

#include "layout/measure.h"

namespace lumvex {

// Paragraph alignment (QzAT_Alignment).
enum TParAlign : int { paralLeft = 0, paralCenter = 1, paralRight = 2, paralBlock = 3 };

// Where a paragraph is broken.
struct TQzBreakArea {
    int RectWidth = 0;        // width of the free rectangle, pixels
    int DefaultTabTw = 720;   // default tab stop of the section, twips (0: none)
    bool InTableCell = false; // tab margin 2 pixels instead of 4; first line of a cell shrinks differently
    int ForceBreakBefore = -1;  // a character that must start a line (orphan control), -1 for none
};

// Breaks par (measured first when it carries paprMustInit) into lines for the area: writes
// TQzParLayout::Lines and the tab widths and alignment offsets of CharPos, clears
// paprMustReformat. Every line holds at least one character, so a paragraph of n characters
// gets at most n lines (one line when empty).
void BreakParagraph(TQzFormatContext& ctx, TParagraph& par, const TQzBreakArea& area);

}  // namespace lumvex
