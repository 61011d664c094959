// TQzDocumentLayout: full and partial formatting of a document's body and its special blocks.
#include "layout/document_layout.h"

#include "document/document.h"

namespace lumvex {

TQzDocumentLayout::TQzDocumentLayout(TQzRTFDataCollection& doc, IMeasurer* measurer, TQzLayoutOptions options)
    : FDoc(doc), FCtx(doc, measurer, options), FFormatter(FCtx) {
    FFormatter.OnSpecialBlock = [this](TQzRTFDataBlock& b, int w) { return SpecialBlock(b, w); };
}

const TQzVirtPageList* TQzDocumentLayout::SpecialBlock(TQzRTFDataBlock& block, int widthPx) {
    TSpecial& s = FSpecial[&block];
    bool stale = s.width != widthPx || s.pages.empty();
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
    if (const TQzParLayout* l = ParLayoutOrNull(*top)) from = l->pagenr;
    if (top != &par)
        if (const TQzParLayout* l = ParLayoutOrNull(par)) from = std::min(from, l->pagenr);
    const int before = FFormatter.PagesFormatted();
    FFormatter.Format(*FDoc.Body(), FBody, from, &par);
    FPageTooSmall = FFormatter.PageTooSmall();
    return FFormatter.PagesFormatted() - before;
}

}  // namespace lumvex
