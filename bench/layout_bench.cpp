// Layout of a generated 500-page document: full layout time, layout memory per character, and the
// work one typed character causes (paragraphs measured, pages formatted again; deterministic).
//   layout_bench [PARAGRAPHS]   (default 5400 paragraphs of about 300 characters: 1.6 million)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "layout/document_layout.h"
#include "platform/fonts/font_measurer.h"

using namespace lumvex;

namespace {

// Adds words until the length reaches chars, so the result can go over chars by one word and a
// space; seed is passed by reference, so each call continues the sequence of the call before it.
std::u16string Sentence(unsigned& seed, size_t chars) {
    static const char16_t* words[] = {u"alpha", u"beta", u"gamma", u"delta", u"search", u"folder", u"layout",
                                      u"document", u"engine", u"line", u"text", u"page", u"paragraph"};
    std::u16string s;
    while (s.size() < chars) {
        seed = seed * 1103515245u + 12345u;
        if (!s.empty()) s += u' ';
        s += words[(seed >> 16) % 13];
    }
    return s;
}

// Counts struct sizes plus vector capacities, not sizes, for each paragraph that has a layout and
// for each page; heap memory held outside these vectors is not counted.
std::size_t LayoutBytes(TQzRTFDataCollection& doc, const TQzDocumentLayout& layout) {
    std::size_t bytes = 0;
    for (TParagraph* p = doc.Body()->FirstParOrNull(); p; p = p->GetNext())
        if (const TQzParLayout* l = ParLayoutOrNull(*p))
            bytes += sizeof(TQzParLayout) + l->CharPos.capacity() * sizeof(TQzCharPos) +
                     l->GlyphIDs.capacity() * sizeof(std::uint32_t) + l->Lines.capacity() * sizeof(TLine);
    for (const auto& pg : layout.Pages())
        bytes += sizeof(TQzVirtPage) + pg->fLineRes.capacity() * sizeof(TQzVirtPageImageLineRef) +
                 pg->FFreePageRects.capacity() * sizeof(TQzVirtPagePrintRect);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int pars = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5400;
    DeviceEnvironment env;
    env.measurer = QzMakeFontMeasurer();
    // Together with SetFormatToPrinter below, layout is done at this fixed 600 dpi device and not
    // at screen resolution.
    env.printer = std::make_shared<FixedReferenceDevice>(600);
    auto doc = std::make_unique<TQzRTFDataCollection>();
    auto props = TQzRTFProps::Create(&env);
    doc->SetRTFProps(props);
    props->SetFormatToPrinter(true);
    unsigned seed = 1;
    std::int64_t chars = 0;
    TParagraph* p = doc->Body()->FirstPar();
    std::vector<TParagraph*> all;
    for (int i = 0; i < pars; ++i) {
        if (i > 0) p = p->AppendNewPar(true);
        // The length argument is worked out before Sentence advances seed, so it uses the seed
        // left by the paragraph before; it falls between 290 and 309.
        p->SetText(Sentence(seed, 290 + (seed >> 8) % 20));
        p->Optimize();
        // The total character count is the divisor for both per-character figures below.
        chars += p->CharCount();
        all.push_back(p);
    }
    TQzDocumentLayout layout(*doc);
    // Only FormatAll is timed; building the document happens before this point.
    const auto t0 = std::chrono::steady_clock::now();
    layout.FormatAll();
    const auto t1 = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const std::size_t bytes = LayoutBytes(*doc, layout);
    std::printf("document: %d paragraphs, %lld characters, %d pages at 600 dpi\n", pars, static_cast<long long>(chars),
                layout.PageCount());
    std::printf("full layout: %.1f ms (%.2f us per character)\n", ms, ms * 1000.0 / static_cast<double>(chars));
    std::printf("layout memory: %zu bytes = %.1f bytes per character (goal <= 40)\n", bytes,
                static_cast<double>(bytes) / static_cast<double>(chars));
    // One character typed in the middle of the document.
    TQzFormatStats& st = layout.Context().Stats;
    // These counter values are saved so that the differences printed later count only the reformat
    // after the one insert.
    const std::int64_t measured = st.ParsMeasured, broken = st.ParsBroken;
    TParagraph* mid = all[all.size() / 2];
    // The inserted "x" takes the attribute word of character 0 of the same paragraph.
    mid->Insert(mid->CharCount() / 2, u"x", mid->CharAttrWord(0));
    const auto t2 = std::chrono::steady_clock::now();
    // Reformat returns how many pages it formatted again, and that number is printed unchanged.
    const int pagesAgain = layout.Reformat(*mid);
    const auto t3 = std::chrono::steady_clock::now();
    std::printf("typing one character: %lld paragraph(s) measured, %lld broken, %d page(s) formatted again, %.2f ms\n",
                static_cast<long long>(st.ParsMeasured - measured), static_cast<long long>(st.ParsBroken - broken),
                pagesAgain, std::chrono::duration<double, std::milli>(t3 - t2).count());
    benchmark::DoNotOptimize(bytes);
    return 0;
}
