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
