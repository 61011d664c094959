// Layout records of a paragraph: measured characters (TQzCharPos), lines (TLine) and the paragraph's layout fields.
#pragma once

#include <cstdint>
#include <vector>

#include "document/paragraph.h"

namespace lumvex {

// One measured character, in layout pixels (x values at the horizontal, y values at the
// vertical format resolution). Values never wrap: the measuring pass clamps them to 16 bits.
struct TQzCharPos {
    std::uint16_t Height = 0;  // height of the character's font line: ascent + descent + leading
    std::uint16_t Width = 0;   // advance width; for a tab the width the tab rule gave it; 0 when hidden
    std::uint16_t BASE = 0;    // ascent: top of the line box to the baseline
    std::uint16_t xoff = 0;    // extra space placed before the character by centring, right alignment
                               // and justification (set per line by the breaking pass)
};

// One line of a paragraph. Lengths in layout pixels; counts never wrap (32 bits).
struct TLine {
    std::int32_t CharStart = 0;   // index of the first character
    std::int32_t CharPLen = 0;    // characters on the line (at least 1 unless the paragraph is empty)
    std::int32_t RectWidth = 0;   // width of the free rectangle the line was laid into
    std::int32_t PartXoff = 0;    // x of the line's first character inside that rectangle (indents)
    std::int32_t PageNum = 0;     // index of the page (in its block's page list) that holds the line
    std::int32_t Height = 0;      // line height including line spacing and paragraph spacing
    std::int32_t BASE = 0;        // baseline, measured from the top of the line
    std::int32_t PageLineNr = 0;  // index of the line in the page's line list (TQzVirtPage::fLineRes)
    std::int32_t SpaceAbove = 0;  // part of Height above the text: space before and padding (first line)
    std::int32_t Width = 0;       // width of the text without trailing spaces, tabs and line breaks
};

// Line flags kept in TLine-independent page line records (TQzVirtPageImageLineRef::lineflags).
inline constexpr std::uint32_t qzlfLastBeforePageBreak = 0x10000;  // last line before a page break
inline constexpr std::uint32_t qzlfRepeatedRow = 0x40000;          // line of a repeated header/footer row
inline constexpr std::uint32_t qzlfLastLineInPar = 0x1;            // the paragraph's last line
inline constexpr std::uint32_t qzlfClipped = 0x2;                  // the line is wider than its rectangle

// The layout record of one paragraph, owned by the paragraph (TParagraph::Layout()). Valid while
// the paragraph carries neither paprMustInit (CharPos stale) nor paprMustReformat (Lines stale).
class TQzParLayout final : public TQzParLayoutBase {
public:
    std::vector<TQzCharPos> CharPos;     // one per character once measured
    std::vector<std::uint32_t> GlyphIDs; // glyph index per character in its font; 0 for none
                                         // (objects, controls, a unit inside a shaped cluster)
    std::vector<TLine> Lines;            // at least one line once broken

    int _DefaultHeight = 0, _DefaultBase = 0, _DefaultWidth = 0;  // an empty line in the paragraph font
    int FPaddingL = 0, FPaddingT = 0, FPaddingR = 0, FPaddingB = 0;
    int FMinWidth = 0;  // widest unbreakable piece (plus indents and padding)
    int FMaxWidth = 0;  // natural unbroken width (plus indents and padding)
    // Placement results of the page formatter.
    int FFormattedHeight = 0;  // sum of the line heights
    int FStartLineNr = 0;      // index of the first line on the paragraph's first page
    int pagenr = 0, lastpagenr = 0;  // first and last page holding a line of the paragraph
    int lasty = 0;             // bottom of the last line on its page
    int Y = 0, Y1 = 0;         // top of the first line on its page; Y1 scratch of the table grid
    bool RightToLeft = false;  // the paragraph holds right-to-left text
    bool Clipped = false;      // a no-wrap line is wider than its rectangle

    std::vector<int> LineStarts() const override;
    int CharWidth(int i) const override;
};

// The paragraph's layout record, created on first use (a record of another kind is replaced).
TQzParLayout& ParLayout(TParagraph& par);
// The record when it exists, else nullptr.
const TQzParLayout* ParLayoutOrNull(const TParagraph& par);
TQzParLayout* ParLayoutOrNull(TParagraph& par);

// Lines of a paragraph as the editor and painter see them: 0 while the lines are stale
// (paprMustReformat) or the paragraph was never broken.
int LineCount(const TParagraph& par);
// Line nr of the paragraph; nullptr outside 0..LineCount - 1.
const TLine* GetLine(const TParagraph& par, int nr);
// The line that shows character posinpar (the last line for posinpar at or past the end);
// -1 when the paragraph has no lines.
int LineOfPos(const TParagraph& par, int posinpar);

// x of the caret before character posinpar of line nr, in pixels from the left edge of the
// line's rectangle (indents, tab widths and alignment offsets included); 0 without lines.
int XOfPos(const TParagraph& par, int nr, int posinpar);
// The caret position of line nr nearest to x (CharStart .. CharStart + CharPLen; the position
// after a line's closing soft break or trailing space is its last character); 0 without lines.
int PosOfX(const TParagraph& par, int nr, int x);

}  // namespace lumvex
