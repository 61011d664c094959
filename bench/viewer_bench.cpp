// Viewer load benchmark: a 50 MB text file into the viewer's document, to its last line, against a bare QScintilla append.
#include "app/file_viewer.h"
#include "app/viewer_prompts.h"

#include <Qsci/qsciscintilla.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

using namespace lumvex;

// Creates the one QApplication on first call and hands back the same object after that; argc and
// argv are static because QApplication keeps references to them for its whole lifetime, and an
// unset QT_QPA_PLATFORM is set to offscreen so the benchmark runs without a display.
QApplication& App() {
    static int argc = 1;
    static char name[] = "viewer_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// About 50 MB of source-like lines, written once per process.
const QString& BigFile() {
    // Built once per process. The process id in the name keeps concurrent runs apart, and lines
    // are written until the byte total reaches 50,000,000, so the last line can take the file
    // slightly past that.
    static const QString path = [] {
        const auto p = std::filesystem::temp_directory_path() / ("lumvex_viewer_bench_" + std::to_string(::getpid()) + ".txt");
        std::ofstream out(p, std::ios::binary);
        std::string line;
        for (long i = 0, size = 0; size < 50L * 1000 * 1000; ++i) {
            // For i = 3 this gives "    int value3 = compute(value, 21); // step 3" plus a
            // newline, since 3 * 7 % 1000 = 21.
            line = "    int value" + std::to_string(i) + " = compute(value, " + std::to_string(i * 7 % 1000) +
                   "); // step " + std::to_string(i) + "\n";
            out << line;
            size += static_cast<long>(line.size());
        }
        return QString::fromStdString(p.string());
    }();
    return path;
}

// Wall-clock seconds of each iteration, one vector per benchmark, read by main after all runs to
// print the ratio of their medians.
std::vector<double> g_viewer, g_floor;

// The viewer: read, detect, decode, fill the document, show it in both views, go to the last line.
void BM_ViewerLoad(benchmark::State& state) {
    App();
    const QString path = BigFile();
    for (auto _ : state) {
        // Timed with steady_clock so main can compare the two benchmarks directly; the interval
        // covers construction, loading and moving to the line.
        const auto t0 = std::chrono::steady_clock::now();
        TViewer viewer(DefaultViewerPrompts());
        viewer.resize(800, 600);
        viewer.NewDocument();
        // A failed load marks the run as an error, but the rest of this iteration still runs and
        // its time is still recorded.
        if (!viewer.LoadFileIntoDocument(path, 0, true, -1, true)) state.SkipWithError("load failed");
        viewer.SetActiveView(viewer.Edit1);
        viewer.GotoLine(viewer.CurrentDocument()->LineCount() - 2);
        g_viewer.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // Runs after the time is recorded, so clearing is not part of the measured interval.
        viewer.ClearDocuments();
    }
}
// Five fixed iterations give five samples, so Median picks index 2.
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same bytes into a bare QScintilla view with its own append call.
void BM_BareScintillaLoad(benchmark::State& state) {
    App();
    const QString path = BigFile();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QsciScintilla view;
        view.resize(800, 600);
        view.setUtf8(true);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("open failed");
        const QByteArray bytes = f.readAll();
        // SCI_APPENDTEXT takes an explicit length, so the bytes need no terminating NUL.
        view.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
        const long last = view.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 2;
        view.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(last));
        g_floor.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_BareScintillaLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Takes a copy so sorting leaves the global vectors untouched. For an even count it picks the
// upper middle, and it answers 0 for an empty vector.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is printed only when both benchmarks recorded samples, for example not when a
    // filter ran only one of them.
    if (!g_viewer.empty() && !g_floor.empty())
        std::printf("viewer load / bare QScintilla append (medians): %.2f (goal <= 1.5)\n", Median(g_viewer) / Median(g_floor));
    // BigFile() writes the file first if no benchmark ran, so there is always a file here to
    // remove.
    std::filesystem::remove(BigFile().toStdString());
    return 0;
}
