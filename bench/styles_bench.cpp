// Styles and numbering benchmarks: list renumbering and number texts by document size, style lookup by name.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/unicode.h"
#include "document/document.h"
#include "document/numbering.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"

namespace {

using namespace lumvex;

// A document of n numbered paragraphs: a legal outline (level texts "{1}.{2}.") with a
// level-1 heading every ten paragraphs, and simple decimal lists between them.
struct NumberedDoc {
    TQzRTFDataCollection doc;
    TQzRTFDataBlock* body;
    explicit NumberedDoc(int n) {
        doc.MakeRTFProps();
        body = doc.Body();
        auto& ns = doc.RTFProps()->NumberStyles();
        ns.FGenerateLegalOutlineAsDefault = true;
        ns.InitOutlineStyles(false);
        // The id of the style that FindNumberStyle returns after InitOutlineStyles is the one
        // given to outline paragraphs; it is dereferenced without a check.
        const int outline = ns.FindNumberStyle(-1, 1)->id();
        for (int i = 0; i < n; ++i) {
            TParagraph* p = i == 0 ? body->FirstPar() : body->AppendNewPar(true);
            p->Insert(0, u"item", 0u);
            // Paragraphs 0 to 9, 20 to 29 and so on use the outline, with level 1 at 0, 20 and 40;
            // paragraphs 10 to 19 and so on use qz_1.
            if (i % 20 < 10) {
                p->ASet(QzAT_NumberStyle, outline);
                p->ASet(QzAT_NumberLevel, i % 10 == 0 ? 1 : 2);
            } else {
                p->ASet(QzAT_NumberStyle, qz_1);
            }
        }
        // One full renumber with no edited paragraph gives every benchmark below a numbered
        // starting state.
        QzRenumberText(*body, nullptr);
    }
};

void BM_RenumberAfterOneEdit(benchmark::State& state) {
    NumberedDoc d(static_cast<int>(state.range(0)));
    // The third paragraph is edited, so n must be at least 3.
    TParagraph* edited = d.body->FirstPar()->NextPar()->NextPar();
    int start = 1;
    for (auto _ : state) {
        // The start value runs through 1 to 50 and differs from the value before on every pass, so
        // each renumber sees a real change.
        edited->ASet(QzAT_NumberStart, ++start % 50 + 1);
        QzRenumberText(*d.body, edited);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenumberAfterOneEdit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_NumberTextOfAllParagraphs(benchmark::State& state) {
    NumberedDoc d(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        size_t total = 0;
        // The lengths are summed and passed to DoNotOptimize, so the number texts cannot be
        // skipped.
        for (const TParagraph* p = d.body->FirstPar(); p; p = p->GetNext()) total += QzGetNumberText(*p).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NumberTextOfAllParagraphs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

// Lookups among 1,000 styles: hits spread over the collection and misses.
void BM_FindStyleAmong1000(benchmark::State& state) {
    TQzRTFProps props;
    auto& c = props.ParStyles();
    // The styles are named Style0 to Style999.
    for (int i = 0; i < 1000; ++i) c.Add(u"Style" + Utf8ToUtf16(std::to_string(i)));
    const std::u16string hit = u"style517", miss = u"nosuchstyle";
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.FindStyle(hit));
        benchmark::DoNotOptimize(c.FindStyle(miss));
    }
    // Each iteration does two lookups, one hit and one miss, so items processed are counted twice
    // per iteration.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FindStyleAmong1000);

}  // namespace

BENCHMARK_MAIN();
