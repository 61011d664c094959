// Keystrokes through the editing engine against QTextDocument + QTextCursor on the same generated
// 500-page text: one character typed at a time in the middle and near the end, each followed by
// the layout it needs (our incremental reformat and paint page list; Qt's document layout up to
// its page count). Prints the layout work per keystroke (deterministic counts), the median and
// 99th percentile per keystroke and the ratios (ours / Qt). Keystrokes are timed in thread CPU
// time: on a shared machine wall time mostly measures the other processes.
//   engine_bench [PARAGRAPHS] [KEYS] [ours]   (default 5400 paragraphs of about 300 characters, 200 keys;
//   "ours" leaves Qt out, for profiling)
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/cursor.h"
#include "document/document.h"
#include "document/rtf_props.h"
#include "layout/engine_edit.h"
#include "platform/fonts/font_measurer.h"

using namespace lumvex;

namespace {

using Clock = std::chrono::steady_clock;

// Thread CPU time in milliseconds.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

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

struct TTimes {
    double median = 0, p99 = 0;
};

TTimes Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    TTimes t;
    if (v.empty()) return t;
    t.median = v[v.size() / 2];
    t.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    return t;
}

struct TWork {
    double measured = 0, broken = 0, pages = 0;  // per keystroke
    std::int64_t maxPages = 0;
};

TTimes OursAt(TQzRTFEngineEdit& e, TParagraph* par, int keys, TWork& work) {
    TQzRTFDataCursor& c = e.Document().Cursor();
    c.MoveTo(par, par->CharCount() / 2);
    TQzFormatStats& st = e.Layout().Context().Stats;
    std::vector<double> ms;
    const TQzFormatStats start = st;
    for (int k = 0; k < keys; ++k) {
        const std::int64_t pagesBefore = st.PagesFormatted;
        const char16_t ch = static_cast<char16_t>(k % 6 == 5 ? u' ' : u'a' + k % 26);
        const double t0 = CpuMs();
        e.InputString(std::u16string_view(&ch, 1));
        ms.push_back(CpuMs() - t0);
        work.maxPages = std::max<std::int64_t>(work.maxPages, st.PagesFormatted - pagesBefore);
    }
    work.measured = static_cast<double>(st.ParsMeasured - start.ParsMeasured) / keys;
    work.broken = static_cast<double>(st.ParsBroken - start.ParsBroken) / keys;
    work.pages = static_cast<double>(st.PagesFormatted - start.PagesFormatted) / keys;
    return Summary(ms);
}

TTimes QtAt(QTextDocument& doc, int blockNr, int keys) {
    QTextBlock b = doc.findBlockByNumber(blockNr);
    QTextCursor c(b);
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, b.length() / 2);
    std::vector<double> ms;
    for (int k = 0; k < keys; ++k) {
        const QChar ch(k % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + k % 26));
        const double t0 = CpuMs();
        c.insertText(QString(ch));
        (void)doc.pageCount();  // the layout catches up
        ms.push_back(CpuMs() - t0);
    }
    return Summary(ms);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pars = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5400;
    const int keys = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
    const bool withQt = !(argc > 3 && std::string(argv[3]) == "ours");

    // Our document, formatted at the printer resolution as the editor does.
    DeviceEnvironment env;
    env.measurer = QzMakeFontMeasurer();
    env.printer = std::make_shared<FixedReferenceDevice>(600);
    auto doc = std::make_unique<TQzRTFDataCollection>();
    auto props = TQzRTFProps::Create(&env);
    doc->SetRTFProps(props);
    props->SetFormatToPrinter(true);
    unsigned seed = 1;
    std::vector<TParagraph*> all;
    std::vector<std::u16string> texts;
    TParagraph* p = doc->Body()->FirstPar();
    for (int i = 0; i < pars; ++i) {
        if (i > 0) p = p->AppendNewPar(true);
        texts.push_back(Sentence(seed, 290 + (seed >> 8) % 20));
        p->SetText(texts.back());
        p->Optimize();
        all.push_back(p);
    }
    doc->Body()->FActivateUNDO = true;
    TQzRTFEngineEdit engine(*doc);
    engine.SetLayoutMode(qzlayLayout);
    engine.SetWindowSize(1000, 800);
    auto t0 = Clock::now();
    engine.ReformatAll(true);
    auto t1 = Clock::now();
    const double oursFull = std::chrono::duration<double, std::milli>(t1 - t0).count();

    // Qt's document: the same paragraphs on pages of the same size (96 dpi logical pixels).
    QTextDocument qdoc;
    qdoc.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 12));
    qdoc.setPageSize(QSizeF(816, 1056));
    qdoc.setDocumentMargin(96);
    if (withQt) {
        QTextCursor c(&qdoc);
        for (int i = 0; i < pars; ++i) {
            if (i > 0) c.insertBlock();
            c.insertText(QString::fromUtf16(texts[static_cast<size_t>(i)].data(), static_cast<qsizetype>(texts[static_cast<size_t>(i)].size())));
        }
    }
    t0 = Clock::now();
    const int qtPages = qdoc.pageCount();
    t1 = Clock::now();
    const double qtFull = std::chrono::duration<double, std::milli>(t1 - t0).count();
    qdoc.clearUndoRedoStacks();

    std::printf("engine_bench: %d paragraphs, our pages %d, Qt pages %d, %d keystrokes per place\n", pars,
                engine.Layout().PageCount(), qtPages, keys);
    std::printf("full layout: ours %.1f ms, Qt %.1f ms, ratio %.2f\n", oursFull, qtFull, qtFull > 0 ? oursFull / qtFull : 0.0);
    std::printf("%-16s %10s %10s %10s %10s %8s %8s  %s\n", "place", "ours med", "ours p99", "Qt med", "Qt p99",
                "med x", "p99 x", "our layout work per keystroke");
    for (const auto& [name, at] : {std::pair<const char*, int>{"middle", pars / 2}, {"near the end", pars - pars / 20}}) {
        TWork work;
        const TTimes o = OursAt(engine, all[static_cast<size_t>(at)], keys, work);
        const TTimes q = withQt ? QtAt(qdoc, at, keys) : TTimes{};
        std::printf("%-16s %10.3f %10.3f %10.3f %10.3f %8.2f %8.2f  %.2f pars measured, %.2f broken, %.2f pages (max %lld)\n",
                    name, o.median, o.p99, q.median, q.p99, q.median > 0 ? o.median / q.median : 0.0,
                    q.p99 > 0 ? o.p99 / q.p99 : 0.0, work.measured, work.broken, work.pages,
                    static_cast<long long>(work.maxPages));
    }
    std::printf("CPU ms per keystroke; ratios ours / Qt (goal: p99 below 1 ms and at most Qt's)\n");
    return 0;
}
