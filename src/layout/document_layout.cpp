// TQzDocumentLayout: full and partial formatting of a document's body and its special blocks.
#include "layout/document_layout.h"

#include <algorithm>
#include <climits>

#include "document/document.h"

namespace lumvex {

TQzDocumentLayout::TQzDocumentLayout(TQzRTFDataCollection& doc, IMeasurer* measurer, TQzLayoutOptions options)
    : FDoc(doc), FCtx(doc, measurer, options), FFormatter(FCtx) {
    // The formatter calls back here for header, footer and footnote blocks, so their page lists
    // are cached in FSpecial and keyed by block.
    FFormatter.OnSpecialBlock = [this](TQzRTFDataBlock& b, int w) { return SpecialBlock(b, w); };
}

const TQzVirtPageList* TQzDocumentLayout::SpecialBlock(TQzRTFDataBlock& block, int widthPx) {
    // For a block seen the first time, operator[] makes an entry with width -1 and no pages, so
    // that first call always counts as stale.
    TSpecial& s = FSpecial[&block];
    bool stale = s.width != widthPx || s.pages.empty();
    // A cached list is reused only at the same width and when no paragraph of the block is marked
    // paprMustInit or paprMustReformat; the loop stops at the first marked one.
    for (TParagraph* p = block.FirstParOrNull(); p && !stale; p = p->GetNext())
        stale = p->HasProp(paprMustInit) || p->HasProp(paprMustReformat);
    if (stale) {
        s.width = widthPx;
        FFormatter.FormatSpecial(block, s.pages, widthPx);
    }
    return &s.pages;
}

const TQzVirtPageList* TQzDocumentLayout::BlockPages(const TQzRTFDataBlock* block) const {
    auto it = FSpecial.find(block);
    return it == FSpecial.end() ? nullptr : &it->second.pages;
}

void TQzDocumentLayout::InvalidateAll() {
    for (int i = 0; i < FDoc.BlockCount(); ++i)
        for (TParagraph* p = FDoc.Block(i)->FirstParOrNull(); p; p = p->GetNext()) p->IncludeProp(paprMustInit);
    FSpecial.clear();
}

void TQzDocumentLayout::FormatAll() {
    InvalidateAll();
    FBody.clear();
    FFormatter.Format(*FDoc.Body(), FBody, 0);
    FPageTooSmall = FFormatter.PageTooSmall();
}

int TQzDocumentLayout::Reformat(TParagraph& par) {
    // When the body has no pages yet, or par lies outside the body, everything is formatted again,
    // and the answer is the page count rather than a count of pages formatted again.
    if (FBody.empty() || par.RTFDataBlock() != FDoc.Body()) {
        // A header, footer or note changed: its pages are made again on the next use.
        if (par.RTFDataBlock()) FSpecial.erase(par.RTFDataBlock());
        FormatAll();
        return PageCount();
    }
    // The page where the paragraph (or the table holding it) starts.
    TParagraph* top = &par;
    while (top->ParentPar()) top = top->ParentPar();
    int from = 0;
    // Without a layout record, from stays 0 and the body pages again from its start.
    if (const TQzParLayout* l = ParLayoutOrNull(*top)) from = l->pagenr;
    if (top != &par)
        if (const TQzParLayout* l = ParLayoutOrNull(par)) from = std::min(from, l->pagenr);
    // The answer is how far the formatter's running counter grew during this call.
    const int before = FFormatter.PagesFormatted();
    FFormatter.Format(*FDoc.Body(), FBody, from, &par);
    FPageTooSmall = FFormatter.PageTooSmall();
    return FFormatter.PagesFormatted() - before;
}

int TQzDocumentLayout::ReformatRange(TParagraph& first, TParagraph& last) {
    if (FBody.empty()) {
        FormatAll();
        return PageCount();
    }
    const int before = FFormatter.PagesFormatted();
    if (first.RTFDataBlock() != FDoc.Body()) {
        if (first.RTFDataBlock()) FSpecial.erase(first.RTFDataBlock());
        // The body is paged again from page 0 without FormatAll, so body paragraphs are not marked
        // for measuring.
        RepageAll();
        return FFormatter.PagesFormatted() - before;
    }
    // The page of the first paragraph placed before (a new paragraph has no record yet).
    int from = 0;
    int steps = 0;
    // Walks back from first, over at most 64 paragraphs, to the nearest one that has a layout
    // record of its own or of its outermost ancestor; if none is found, from stays 0.
    for (TParagraph* p = &first; p && steps < 64; p = p->prev(), ++steps) {
        TParagraph* top = p;
        while (top->ParentPar()) top = top->ParentPar();
        const TQzParLayout* lt = ParLayoutOrNull(*top);
        const TQzParLayout* lp = ParLayoutOrNull(*p);
        if (!lt && !lp) continue;
        // INT_MAX takes the place of a missing record, so std::min picks the one that exists.
        from = std::min(lt ? lt->pagenr : INT_MAX, lp ? lp->pagenr : INT_MAX);
        break;
    }
    // The clamp keeps from within 0..PageCount(); last is passed as the changed paragraph, so
    // formatting cannot stop early before last is placed.
    FFormatter.Format(*FDoc.Body(), FBody, std::clamp(from, 0, PageCount()), &last);
    FPageTooSmall = FFormatter.PageTooSmall();
    return FFormatter.PagesFormatted() - before;
}

void TQzDocumentLayout::RepageAll() {
    FFormatter.Format(*FDoc.Body(), FBody, 0);
    FPageTooSmall = FFormatter.PageTooSmall();
}

}  // namespace lumvex
