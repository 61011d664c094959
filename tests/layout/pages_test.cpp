// Pages: filling, hard breaks, keeps, widows and orphans, partial reformat against full layout.
#include <algorithm>
#include <random>

#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

TEST(Pages, LinesFillPagesAndHardBreaksStartNewOnes) {
    TDoc d;
    std::vector<std::u16string> texts(120, u"line");
    auto pars = d.Set(texts);
    pars[100]->IncludeProp(paprNewPage);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    // 57 lines of 15 px fit in 864 px: pages of 57, 43 (the break), 20.
    ASSERT_EQ(layout.PageCount(), 3);
    EXPECT_EQ(layout.Pages()[0]->LineCount(), 57);
    EXPECT_EQ(layout.Pages()[1]->LineCount(), 43);
    EXPECT_TRUE(layout.Pages()[2]->FStartedWithFF);
    EXPECT_EQ(layout.Pages()[2]->GetLine(0).Par, pars[100]);
    EXPECT_EQ(layout.Pages()[2]->GetLine(0).Y, 96);
    EXPECT_EQ(ParLayout(*pars[57]).Lines[0].PageNum, 1);
    EXPECT_EQ(DumpLayout(layout).rfind("pages: 3\n", 0), 0u);
}

TEST(Pages, IncrementalLayoutEqualsFullLayoutAfterRandomEdits) {
    TDoc d;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back(std::u16string(static_cast<size_t>(i * 37 % 300), u'x') + u" end");
    auto pars = d.Set(texts);
    TQzDocumentLayout inc(*d.doc);
    inc.FormatAll();
    std::mt19937 rng(7);
    for (int step = 0; step < 40; ++step) {
        TParagraph* p = pars[rng() % pars.size()];
        if (rng() % 3 == 0 && p->CharCount() > 0) p->DeleteChars(0, static_cast<int>(rng() % p->CharCount()) + 1);
        else p->Insert(0, std::u16string(rng() % 200, u'y') + u" ", 0u);
        if (rng() % 5 == 0) p->IncludeProp(paprNewPage);
        const int edited = static_cast<int>(std::find(pars.begin(), pars.end(), p) - pars.begin());
        const int firstPage = ParLayout(*p).pagenr;
        inc.Reformat(*p);
        const std::string incremental = DumpLayout(inc);
        TQzDocumentLayout full(*d.doc);
        full.FormatAll();
        ASSERT_EQ(incremental, DumpLayout(full)) << "step " << step << " paragraph " << edited << " on page " << firstPage;
    }
}

}  // namespace
}  // namespace lumvex::layouttest

namespace lumvex::layouttest {
namespace {

// A page of 816 x 400 pixels at 96 dpi with margins of 1 inch: 208 px of text height, 13 lines.
void SmallPages(TDoc& d) { d.doc->Header().SetPageWH(12240, 6000, 1440, 1440, 1440, 1440, 0); }
constexpr int kSmallLines = 13;

std::vector<int> PagesOf(const TParagraph& p) {
    std::vector<int> v;
    for (const TLine& ln : ParLayout(const_cast<TParagraph&>(p)).Lines) v.push_back(ln.PageNum);
    return v;
}

TEST(Pages, KeepsWidowsAndOrphans) {
    // 11 one-line paragraphs, then a paragraph of the given lines (70 characters a line at 624 px).
    auto run = [](int lines, const std::function<void(TParagraph&)>& setup, TQzLayoutOptions opt) {
        TDoc d;
        SmallPages(d);
        std::vector<std::u16string> texts(11, u"x");
        texts.push_back(std::u16string(static_cast<size_t>(78 * lines - 1), u'y'));
        auto pars = d.Set(texts);
        if (setup) setup(*pars.back());
        TQzDocumentLayout layout(*d.doc, nullptr, opt);
        layout.FormatAll();
        return PagesOf(*pars.back());
    };
    // Two lines are left on the first page.
    EXPECT_EQ(run(3, {}, 0), (std::vector<int>{0, 0, 1}));
    // Orphan control: the last line alone moves two lines.
    EXPECT_EQ(run(3, {}, qzfAvoidOrphans), (std::vector<int>{0, 1, 1}));
    // Keep together: the whole paragraph moves.
    EXPECT_EQ(run(3, [](TParagraph& p) { p.ASet(QzAT_ParKeep, 1); }, 0), (std::vector<int>{1, 1, 1}));
    // Widow control: a first line alone moves the paragraph (here 12 lines stand before it).
    auto widow = [](TQzLayoutOptions opt) {
        TDoc d;
        SmallPages(d);
        std::vector<std::u16string> texts(12, u"x");
        texts.push_back(std::u16string(78 * 4, u'y'));
        auto pars = d.Set(texts);
        TQzDocumentLayout layout(*d.doc, nullptr, opt);
        layout.FormatAll();
        return PagesOf(*pars.back());
    };
    EXPECT_EQ(widow(0).front(), 0);
    EXPECT_EQ(widow(qzfAvoidWidows).front(), 1);
    // A kept paragraph taller than a page moves once and is then split line by line.
    const std::vector<int> tall = run(40, [](TParagraph& p) { p.ASet(QzAT_ParKeep, 1); }, QzDefaultLayoutOptions);
    EXPECT_EQ(tall.front(), 1);
    EXPECT_EQ(tall.back(), 1 + (40 - 1) / kSmallLines);
}

TEST(Pages, KeepWithNextMovesTheChain) {
    TDoc d;
    SmallPages(d);
    std::vector<std::u16string> texts(12, u"x");
    texts.push_back(u"heading");
    texts.push_back(u"body");
    auto pars = d.Set(texts);
    pars[12]->ASet(QzAT_ParKeepN, 1);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    EXPECT_EQ(ParLayout(*pars[12]).pagenr, 1);
    EXPECT_EQ(ParLayout(*pars[13]).pagenr, 1);
    // A chain of keep-with-next paragraphs taller than a page is not moved (and summed once).
    TDoc e;
    SmallPages(e);
    std::vector<std::u16string> many(2000, u"k");
    auto ps = e.Set(many);
    for (TParagraph* p : ps) p->ASet(QzAT_ParKeepN, 1);
    TQzDocumentLayout l2(*e.doc);
    l2.FormatAll();
    EXPECT_EQ(l2.PageCount(), (2000 + kSmallLines - 1) / kSmallLines);
}

TEST(Pages, LinesThatNeverFitAreClippedOnTheirOwnPage) {
    TDoc d;
    SmallPages(d);
    auto pars = d.Set({u"before", u"", u"after"});
    // A 7-inch image on a page with about 2 inches of text height.
    auto img = std::make_unique<TQzTextObj>(qzobjImage);
    img->SetWidth(1440 * 7);
    img->SetHeight(1440 * 7);
    pars[1]->Insert(0, std::move(img), 0u);
    // An indent wider than the page: a character a line.
    pars[2]->ASet(QzAT_IndentLeft, 20000);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    ASSERT_EQ(layout.PageCount(), 3);
    const TQzVirtPage& pg = *layout.Pages()[1];
    ASSERT_EQ(pg.LineCount(), 1);
    EXPECT_EQ(pg.GetLine(0).Y + pg.GetLine(0).h, pg.FHeight - pg.FMarginBottom);  // cut at the bottom
    EXPECT_EQ(ParLayout(*pars[2]).Lines.size(), 5u);
}

TEST(Pages, OptionsForBreaksCentringAndNumbers) {
    TDoc d;
    auto pars = d.Set({u"one", u"two"});
    pars[1]->IncludeProp(paprNewPage);
    {
        TQzDocumentLayout layout(*d.doc, nullptr, qzfIgnoreHardPagebreaks);
        layout.FormatAll();
        EXPECT_EQ(layout.PageCount(), 1);
    }
    TQzDocumentLayout layout(*d.doc, nullptr, qzfCenterOnPageVert);
    layout.FormatAll();
    ASSERT_EQ(layout.PageCount(), 2);
    // One line of 15 px centred in 864 px below the top margin of 96.
    EXPECT_EQ(layout.Pages()[0]->GetLine(0).Y, 96 + (864 - 15) / 2);
    // A section that restarts numbering.
    TQzRTFSectionProps* s = d.doc->StartNewSection(pars[1]);
    s->SetSelect(s->select() | qzsec_ResetPageNumber);
    layout.FormatAll();
    EXPECT_EQ(layout.Pages()[1]->FPagenrAsDefined, 1);
}

TEST(Pages, ColumnsFillAndBalance) {
    TDoc d;
    std::vector<std::u16string> texts(10, u"col");
    auto pars = d.Set(texts);
    for (TParagraph* p : pars) p->ASet(QzAT_COLUMNS, 2);
    TQzDocumentLayout layout(*d.doc);
    layout.FormatAll();
    const TQzVirtPage& pg = *layout.Pages()[0];
    ASSERT_EQ(pg.FreeRectCount(), 2);
    EXPECT_EQ(pg.FFreePageRects[0].LineCount, 5);
    EXPECT_EQ(pg.FFreePageRects[1].LineCount, 5);
    EXPECT_EQ(pg.GetLine(5).Y, 96);
    EXPECT_GT(pg.GetLine(5).x, pg.GetLine(0).x);
    TQzDocumentLayout unbalanced(*d.doc, nullptr, qzDisableBalancedColumns);
    unbalanced.FormatAll();
    EXPECT_EQ(unbalanced.Pages()[0]->FFreePageRects[0].LineCount, 10);
    // A section's first paragraph sets the count; a new set starts below the running one.
    for (TParagraph* p : pars) p->ADel(QzAT_COLUMNS);
    pars[2]->ASet(QzAT_COLUMNS, 2);
    pars[6]->ASet(QzAT_COLUMNS, 1);
    layout.FormatAll();
    ASSERT_EQ(layout.PageCount(), 1);
    const TQzVirtPage& p2 = *layout.Pages()[0];
    ASSERT_EQ(p2.FreeRectCount(), 4);  // one column, two columns, one column
    EXPECT_EQ(p2.FFreePageRects[1].Y, 96 + 2 * kLineH);
    EXPECT_EQ(p2.FFreePageRects[1].LineCount, 2);
    EXPECT_EQ(p2.FFreePageRects[2].LineCount, 2);
    EXPECT_EQ(p2.FFreePageRects[3].Y, 96 + 4 * kLineH);
    EXPECT_EQ(p2.GetLine(9).Y, 96 + 7 * kLineH);
}

}  // namespace
}  // namespace lumvex::layouttest
