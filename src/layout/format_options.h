// Format options of the formatter (one bit each) and the word-delimiter table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace lumvex {

enum TQzLayoutOption : std::uint64_t {
    // Line formatting
    qzUseAbsoluteFontHeight = 1ull << 0,        // a font's height comes from its size alone
    qzWriteRightToLeft = 1ull << 1,             // every paragraph is right-to-left
    qzDontAddExternalFontLeading = 1ull << 2,   // height = ascent + descent only
    qzDontUseTablePadding = 1ull << 3,
    qzDontUseRowPadding = 1ull << 4,
    qzDontUseBorderPadding = 1ull << 5,         // border widths do not add to the padding
    qzfHangingIndentWithTab = 1ull << 6,        // later tabs of the first line go to the hanging indent too
    qzfDontTabToIndentFirst = 1ull << 7,        // no tab to the left indent in a hanging paragraph
    qzJustifySoftLinebreaks = 1ull << 8,        // a line ended by character 10 is justified
    qzJustifyHardLinebreaks = 1ull << 9,        // the last line of a justified paragraph is justified
    qzfXMLOutlineMode = 1ull << 10,             // nothing is aligned
    qzfDisableJustifiedText = 1ull << 11,       // justified paragraphs are left-aligned
    qzAllow_QzAT_NoWrap = 1ull << 12,           // the paragraph code NoWrap switches wrapping off
    qzfUseKerning = 1ull << 13,                 // text is measured in shaped runs
    qzIgnboreAllTabsInPageMargin = 1ull << 14,  // a tab past the right edge does not break the line
    qzfIgnoreSoftParagraphbreaks = 1ull << 15,  // no wrapping: lines end at character 10 only
    qzfClipNoWrapParagraph = 1ull << 16,        // a no-wrap line that passes the edge is clipped
    // Pages
    qzfIgnoreHardPagebreaks = 1ull << 20,
    qzfIgnoreSoftPagebreaks = 1ull << 21,       // paragraphs are not split over pages
    qzfIgnoreKeepN = 1ull << 22,
    qzfIgnoreKeep = 1ull << 23,
    qzfAvoidWidows = 1ull << 24,                // a first line alone at a page bottom moves down
    qzfAvoidOrphans = 1ull << 25,               // a last line alone at a page top pulls one more line
    qzfCenterOnPageVert = 1ull << 26,
    qzfDontBreakTables = 1ull << 27,
    qzfNoTableHeaderRows = 1ull << 28,          // header rows are not repeated
    qzDisableBalancedColumns = 1ull << 29,
    qzfKeepFootnotesOnPage = 1ull << 30,
    qzFooterMinimumDistanceToText = 1ull << 31,
    qzfSectionsRestartPageNumbers = 1ull << 32,
    qzfDontCloseBordersAtBottomOfPage = 1ull << 33,
    qzfKeepOutlineWithNext = 1ull << 34,
    // Tables
    qzDisableAutosizeTables = 1ull << 40,
    qzDontClipCells = 1ull << 41,
    qzfIgnoreMinimumRowheight = 1ull << 42,
    qzfIgnoreMaximumRowheight = 1ull << 43,
    qzfKeepTablesInTextArea = 1ull << 44,
};
using TQzLayoutOptions = std::uint64_t;

// Options a new formatter starts with: widow and orphan control, as word processors default to.
inline constexpr TQzLayoutOptions QzDefaultLayoutOptions = qzfAvoidWidows | qzfAvoidOrphans;

// Which characters end a word (line breaking, word navigation and selection). Codes below 256
// come from a table that can be changed entry by entry; an installed test replaces it all.
class TQzWordDelimiters {
public:
    TQzWordDelimiters();
    bool IsDelimiter(char16_t c) const {
        if (Test) return Test(c);
        if (c < 256) return FTable[c];
        return c == 733 || (c >= 8211 && c <= 8260);
    }
    void Set(unsigned char code, bool delimiter) { FTable[code] = delimiter; }
    std::function<bool(char16_t)> Test;  // replaces the whole test when set

private:
    std::array<bool, 256> FTable{};
};

// The process-wide table (GUI thread only).
TQzWordDelimiters& QzWordDelimiters();

}  // namespace lumvex
