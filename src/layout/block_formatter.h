// TQzSTDRTFBlockFormatter: distributes the lines of a text block over virtual pages.
#pragma once

#include <functional>

#include "layout/line_break.h"
#include "layout/virt_page.h"

namespace lumvex {

class TQzRTFDataBlock;
class TQzRTFSectionProps;

// Pages are tried at most this often in a row without placing a line before formatting stops.
inline constexpr int QzMaxEmptyPagesInRow = 10;
// Past this page, empty pages in a row count as runaway pagination.
inline constexpr int QzRunawayPageLimit = 10000;

// Formats one block. For the body, headers, footers and footnote blocks are formatted through
// the callbacks so that their page lists live with the caller.
class TQzSTDRTFBlockFormatter {
public:
    explicit TQzSTDRTFBlockFormatter(TQzFormatContext& ctx) : ctx(ctx) {}

    // Answers the formatted page list of a header, footer or footnote block, formatting it at
    // widthPx when needed; nullptr makes the block count as empty.
    std::function<const TQzVirtPageList*(TQzRTFDataBlock& block, int widthPx)> OnSpecialBlock;

    // Formats block into pages. Partial reformat: pages before fromPage are kept (the first
    // formatted page moves back to one that starts with the first line of a paragraph outside
    // tables); once the changed paragraph is placed, formatting stops at the first new page that
    // starts with the same paragraph at the same place as the old page of the same index, and
    // the old pages from there on are kept. fromPage 0 formats everything. Answers the index of
    // the first page that was formatted again.
    int Format(TQzRTFDataBlock& block, TQzVirtPageList& pages, int fromPage = 0, const TParagraph* changed = nullptr);

    // Formats a block as one tall page of width widthPx (headers, footers, footnotes, cells).
    void FormatSpecial(TQzRTFDataBlock& block, TQzVirtPageList& pages, int widthPx);

    int PagesFormatted() const { return FPagesFormatted; }
    bool PageTooSmall() const { return FPageTooSmall; }

private:
    TQzFormatContext& ctx;
    int FPagesFormatted = 0;
    bool FPageTooSmall = false;
};

}  // namespace lumvex
