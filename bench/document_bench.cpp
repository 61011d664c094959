// Document model benchmarks: attribute cache look-ups, building attribute words, inherited look-ups.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/rtf_props.h"
#include "document/text_style.h"

namespace {

using namespace lumvex;

TQzCharAttr Record(int n) {
    TQzCharAttr ca;
    ca.Set(QzAT_CharFont, static_cast<std::uint16_t>(n % 7));
    ca.Set(QzAT_CharFontSize, static_cast<std::uint16_t>(800 + (n / 7) % 3000));
    ca.Set(QzAT_CharColor, static_cast<std::uint16_t>(n / 21000));
    return ca;
}

// A hit through the index (two records alternate, so the last-hit copy does not answer).
void BM_GetIndexHit(benchmark::State& state) {
    TQzAttrCache cache;
    for (int i = 0; i < 20000; ++i) cache.GetIndex(Record(i));
    const TQzCharAttr a = Record(1234), b = Record(17777);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetIndex(a));
        benchmark::DoNotOptimize(cache.GetIndex(b));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GetIndexHit);

// A miss: every request adds a new record.
void BM_GetIndexMiss(benchmark::State& state) {
    const int n = 100000;
    std::vector<TQzCharAttr> records;
    for (int i = 0; i < n; ++i) records.push_back(Record(i));
    for (auto _ : state) {
        TQzAttrCache cache;
        for (const auto& r : records) benchmark::DoNotOptimize(cache.GetIndex(r));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetIndexMiss)->Unit(benchmark::kMillisecond);

// Attribute words of a document of range(0) characters in runs of 1..8 characters whose
// formatting is one of 20,000 distinct records, in a fresh props each time.
void BM_BuildAttributeWords(benchmark::State& state) {
    const auto chars = static_cast<size_t>(state.range(0));
    std::vector<std::uint32_t> words(chars);
    for (auto _ : state) {
        TQzRTFProps props;
        TQzAttrCache& cache = props.Attributes();
        std::uint32_t seed = 12345;
        size_t i = 0;
        for (std::uint64_t runIndex = 0; i < chars; ++runIndex) {
            seed = seed * 1103515245u + 12345u;
            // Runs visit the 20,000 records in a scattered order (7919 is prime to 20,000).
            const TQzCharAttr ca = Record(static_cast<int>(runIndex * 7919 % 20000));
            const size_t run = 1 + (seed >> 28) % 8;
            for (size_t k = 0; k < run && i < chars; ++k, ++i) {
                cache.SetCharAttr(words[i], ca);
            }
        }
        benchmark::DoNotOptimize(words.data());
        state.counters["records"] = cache.CacheCount() - 1;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chars));
}
BENCHMARK(BM_BuildAttributeWords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Inherited look-up of a code that only the root of a ten-style chain stores.
void BM_InheritedLookupDepth10(benchmark::State& state) {
    TQzRTFProps props;
    TQzTextStyle* prev = nullptr;
    for (int i = 0; i < 10; ++i) {
        TQzTextStyle* s = props.ParStyles().Add(u"Style" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        for (int c = 17; c < 27; ++c) s->ASet(c + i * 10, c);  // some unrelated codes
        if (prev) s->ASetBaseStyle(prev);
        else s->ASet(QzAT_LineHeight, 115);
        prev = s;
    }
    TQzTextStyle par(&props);
    par.SetStyle(prev, false, false);
    par.ASet(QzAT_IndentLeft, 720);
    for (auto _ : state) benchmark::DoNotOptimize(par.AGetDefInherited(QzAT_LineHeight, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InheritedLookupDepth10);

}  // namespace

BENCHMARK_MAIN();
