// TQzDocumentLayout: the formatter's entry point for a document; owns the page lists of its blocks.
#pragma once

#include <memory>
#include <unordered_map>

#include "layout/block_formatter.h"

namespace lumvex {

class TQzRTFDataBlock;
class TQzRTFDataCollection;

// Formats a document: the body into pages, and the header, footer and footnote blocks the pages
// show into one tall page each. One instance per view; paragraphs keep their lines (shared).
class TQzDocumentLayout {
public:
    // measurer nullptr: the measurer of the document's device environment.
    explicit TQzDocumentLayout(TQzRTFDataCollection& doc, IMeasurer* measurer = nullptr,
                               TQzLayoutOptions options = QzDefaultLayoutOptions);

    TQzFormatContext& Context() { return FCtx; }
    TQzRTFDataCollection& Document() { return FDoc; }

    // Measures and breaks every paragraph of the body and formats all its pages.
    void FormatAll();
    // After the text or attributes of par changed (paprMustInit set by the model): measures
    // par again and re-breaks pages from its page on, until a page starts where it started
    // before. Answers the number of pages formatted again.
    int Reformat(TParagraph& par);
    // After an edit of the paragraphs first .. last of one block (reading order; paragraphs
    // created by the edit have no layout yet): re-breaks the stale ones and re-pages from the
    // page of first until a page starts where it started before. A header, footer or note
    // block is formatted again and the body paged again without measuring. Answers the number
    // of pages formatted again.
    int ReformatRange(TParagraph& first, TParagraph& last);
    // Pages the body again from its start; only stale paragraphs are measured and broken.
    void RepageAll();

    // The body's pages (empty before FormatAll).
    const TQzVirtPageList& Pages() const { return FBody; }
    int PageCount() const { return static_cast<int>(FBody.size()); }
    // The pages of another block shown on body pages (a header, footer or footnote); nullptr
    // when it was not formatted.
    const TQzVirtPageList* BlockPages(const TQzRTFDataBlock* block) const;
    bool PageTooSmall() const { return FPageTooSmall; }

private:
    const TQzVirtPageList* SpecialBlock(TQzRTFDataBlock& block, int widthPx);
    void InvalidateAll();

    TQzRTFDataCollection& FDoc;
    TQzFormatContext FCtx;
    TQzSTDRTFBlockFormatter FFormatter;
    TQzVirtPageList FBody;
    struct TSpecial {
        int width = -1;
        TQzVirtPageList pages;
    };
    std::unordered_map<const TQzRTFDataBlock*, TSpecial> FSpecial;
    bool FPageTooSmall = false;
};

}  // namespace lumvex
