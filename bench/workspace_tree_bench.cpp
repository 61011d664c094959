// Workspace tree benchmarks: merging a search result and rebuilding the found-file tree, with and without Qt.
#include "app/file_tree_model.h"
#include "app/model/file_list.h"
#include "search/file_search.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace {

using namespace lumvex;

// A search result of n files in n/10 folders, in a shuffled order, with one found line each.
std::vector<TQzFileSearchRec> MakeResult(int n) {
    std::vector<TQzFileSearchRec> result;
    result.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TQzFileSearchRec r;
        r.path = "/home/user/projects/tree/d" + std::to_string(i / 10 % 97) + "/sub" + std::to_string(i / 10) +
                 "/file" + std::to_string(i) + ".cpp";
        r.FoundList.push_back({"int value = compute(" + std::to_string(i) + ");", i % 500});
        r.count = 1;
        result.push_back(std::move(r));
    }
    std::shuffle(result.begin(), result.end(), std::mt19937(42));
    return result;
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "workspace_tree_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Model logic only: merge into an empty list, sort by folder, build the tree data.
void BM_MergeAndFillFileTree(benchmark::State& state) {
    const auto result = MakeResult(static_cast<int>(state.range(0)));
    const bool flat = state.range(1) != 0;
    for (auto _ : state) {
        TFoundFiles files;
        files.MergeSearchResult(result);
        files.FillFileTree(flat);
        benchmark::DoNotOptimize(files.Roots().data());
    }
    state.SetLabel(flat ? "flat" : "folders");
}
BENCHMARK(BM_MergeAndFillFileTree)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// The tree rebuild as the window does it: sort, tree data and one Qt model reset
// under a shown QTreeView, up to the first laid-out frame.
void BM_TreeRebuildWithView(benchmark::State& state) {
    App();
    const auto result = MakeResult(static_cast<int>(state.range(0)));
    TFoundFiles files;
    TFileTreeModel model(files);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.resize(320, 700);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        files.MergeSearchResult(result);  // shuffled again: the sort does real work
        QApplication::processEvents();
        state.ResumeTiming();
        model.Rebuild(state.range(1) != 0);
        view.expand(model.index(0, 0));
        view.scrollToBottom();
        QApplication::processEvents();
    }
    state.SetLabel(state.range(1) ? "flat" : "folders");
}
BENCHMARK(BM_TreeRebuildWithView)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// From Start to the filled tree: a list-only search over 50,000 files on disk, the
// merge and the rebuild.
void BM_SearchToTree(benchmark::State& state) {
    App();
    const int n = static_cast<int>(state.range(0));
    const auto root = std::filesystem::temp_directory_path() / ("lumvex_tree_bench_" + std::to_string(::getpid()));
    for (int i = 0; i < n; ++i) {
        auto dir = root / ("d" + std::to_string(i / 100));
        if (i % 100 == 0) std::filesystem::create_directories(dir);
        std::ofstream(dir / ("f" + std::to_string(i) + ".txt")) << "x\n";
    }
    TQzSearchParams params;
    params.PathList = root.string();
    params.Recursive = true;
    params.MaskList = "*";
    TFoundFiles files;
    TFileTreeModel model(files);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.show();
    struct PumpingObserver : ISearchObserver {
        void FileTaken(const std::string&) override { QCoreApplication::processEvents(); }
    } observer;
    for (auto _ : state) {
        model.Clear();
        TQzFileSearchEngine engine;
        engine.NowSearch(params, &observer);
        files.MergeSearchResult(engine.FoundList());
        model.Rebuild(false);
        QApplication::processEvents();
        if (files.FileList().size() != static_cast<std::size_t>(n)) state.SkipWithError("wrong file count");
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_SearchToTree)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
