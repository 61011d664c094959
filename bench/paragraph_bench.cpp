// Paragraph model benchmarks: appending, position <-> paragraph lookups, freeing big blocks, memory per character.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "document/document.h"

// Live heap bytes, counted for the memory figure.
static std::atomic<long long> gLiveBytes{0};

// Counts the allocator's usable size, which can be more than n, so the figure includes rounding; a
// zero-byte request becomes 1 byte so it still gets its own block.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    gLiveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
// Subtracts the same usable size that new added, so gLiveBytes returns to its old value when
// memory is freed; a null pointer changes nothing.
void operator delete(void* p) noexcept {
    if (!p) return;
    gLiveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
// The sized and array forms all go through the counting pair above, so no allocation path escapes
// the count.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace lumvex {
namespace {

struct Doc {
    TQzRTFDataCollection doc;
    TQzRTFDataBlock* body;
    Doc() {
        doc.MakeRTFProps();
        body = doc.Body();
    }
    // Fills the first paragraph that already exists and appends pars - 1 more, each holding chars
    // copies of 'x' with attribute word 0; with chars 0 the paragraphs stay empty.
    void Fill(int pars, int chars) {
        const std::u16string text(static_cast<size_t>(chars), u'x');
        TParagraph* p = body->FirstPar();
        p->Insert(0, text, 0u);
        for (int i = 1; i < pars; ++i) body->AppendNewPar(true)->Insert(0, text, 0u);
    }
};

void BM_AppendParagraphs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Building and destroying the document are left out of the timing, so only the appends are
        // measured.
        state.PauseTiming();
        auto d = std::make_unique<Doc>();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) d->body->AppendNewPar(true)->Insert(0, u"some text", 0u);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_AppendParagraphs)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// One lookup per iteration; sequential walks the positions in order, random jumps.
template <bool Random, bool ToParagraph>
void BM_Position(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Doc d;
    d.Fill(n, 40);
    std::vector<TParagraph*> pars;
    for (TParagraph* p = d.body->FirstPar(); p; p = p->GetNext()) pars.push_back(p);
    // Each paragraph is taken as 41 positions, so k * 41 + 3 is position 3 of paragraph k; total
    // is the end of the whole range.
    const int total = n * 41;
    std::mt19937 rng(1);
    int i = 0;
    for (auto _ : state) {
        // In the random position-to-paragraph case this draw is unused, because a second draw
        // below picks a position anywhere up to total.
        const int k = Random ? static_cast<int>(rng() % static_cast<unsigned>(n)) : (i++ % n);
        if constexpr (ToParagraph) {
            int pip = 0;
            benchmark::DoNotOptimize(d.body->SetPosition(Random ? static_cast<int>(rng() % static_cast<unsigned>(total)) : k * 41 + 3, pip));
        } else {
            benchmark::DoNotOptimize(d.body->GetPosition(pars[static_cast<size_t>(k)], 3));
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Position<false, true>)->Name("BM_PositionToParagraph/sequential")->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_Position<true, true>)->Name("BM_PositionToParagraph/random")->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_Position<false, false>)->Name("BM_ParagraphToPosition/sequential")->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_Position<true, false>)->Name("BM_ParagraphToPosition/random")->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_FreeBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Doc>();
        d->Fill(n, 0);
        state.ResumeTiming();
        // Only Clear(true) is timed; Fill runs with 0 characters, so the measured cost is in
        // freeing paragraphs, not text.
        d->body->Clear(true);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FreeBlock)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// One million characters in 12,000 paragraphs, before layout.
void BM_MemoryPerCharacter(benchmark::State& state) {
    double perChar = 0;
    for (auto _ : state) {
        const long long before = gLiveBytes.load();
        auto d = std::make_unique<Doc>();
        const int pars = 12000, chars = 1000000 / pars;  // 83 characters each, 996,000 in all
        d->Fill(pars, chars);
        // The difference also includes the Doc object and its props, so the per-character figure
        // is slightly above the cost of the text alone.
        const long long used = gLiveBytes.load() - before;
        perChar = static_cast<double>(used) / (static_cast<double>(pars) * chars);
        d.reset();
    }
    state.counters["bytes_per_char"] = perChar;
}
BENCHMARK(BM_MemoryPerCharacter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvex

BENCHMARK_MAIN();
