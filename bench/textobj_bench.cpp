// Text-object benchmarks: finding the closing object of an outer pair around n inner pairs (1k, 10k, 100k),
// tagged (first object with the tag) and untagged (nesting count), with the pairs in one paragraph each
// or 2,000 to a paragraph. The slope over n shows whether the walk stays linear.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/document.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

enum class Layout { ParagraphPerPair, DenseParagraphs };
constexpr int kDensePairs = 2000;  // pairs per paragraph in the dense layout

struct PairDoc {
    TQzRTFDataCollection doc;
    TQzTextObj* outer = nullptr;
    TQzTextObj* outerEnd = nullptr;

    static TQzTextObj* Add(TParagraph* p, TQzTextObjType t, bool opening, int tag) {
        auto o = std::make_unique<TQzTextObj>(t);
        o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(opening ? qzobjIsOpening : qzobjIsClosing));
        o->SetTag(tag);
        TQzTextObj* raw = o.get();
        p->Insert(p->CharCount(), std::move(o), 0u, opening ? QzObjCharOpening : QzObjCharClosing);
        return raw;
    }

    PairDoc(int pairs, bool tagged, Layout layout) {
        doc.MakeRTFProps();
        TQzRTFDataBlock* body = doc.Body();
        TParagraph* p = body->FirstPar();
        outer = Add(p, qzobjHyperlink, true, tagged ? 1 : 0);
        for (int i = 0; i < pairs; ++i) {
            if (layout == Layout::ParagraphPerPair) p = body->AppendNewPar(true);
            else if (i % kDensePairs == 0 && i > 0) p = body->AppendNewPar(true);
            if (layout == Layout::DenseParagraphs && i % kDensePairs == 0) p->SetCapacity(kDensePairs * 12);
            p->Append(u"word ", 0u);
            Add(p, qzobjHyperlink, true, tagged ? 2 + i : 0);
            p->Append(u"link", 0u);
            Add(p, qzobjHyperlink, false, tagged ? 2 + i : 0);
        }
        p = body->AppendNewPar(true);
        outerEnd = Add(p, qzobjHyperlink, false, tagged ? 1 : 0);
    }
};

void Run(benchmark::State& state, bool tagged, Layout layout) {
    const int n = static_cast<int>(state.range(0));
    PairDoc d(n, tagged, layout);
    for (auto _ : state) {
        TQzTextObj* end = d.outer->EndTag();
        if (end != d.outerEnd) state.SkipWithError("wrong partner");
        benchmark::DoNotOptimize(end);
    }
    state.SetComplexityN(n);
    state.counters["pairs"] = n;
}

void BM_EndTagUntaggedParPerPair(benchmark::State& s) { Run(s, false, Layout::ParagraphPerPair); }
void BM_EndTagTaggedParPerPair(benchmark::State& s) { Run(s, true, Layout::ParagraphPerPair); }
void BM_EndTagUntaggedDense(benchmark::State& s) { Run(s, false, Layout::DenseParagraphs); }
void BM_EndTagTaggedDense(benchmark::State& s) { Run(s, true, Layout::DenseParagraphs); }

BENCHMARK(BM_EndTagUntaggedParPerPair)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);
BENCHMARK(BM_EndTagTaggedParPerPair)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);
BENCHMARK(BM_EndTagUntaggedDense)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);
BENCHMARK(BM_EndTagTaggedDense)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace lumvex

BENCHMARK_MAIN();
