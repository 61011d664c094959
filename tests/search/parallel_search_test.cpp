// The engine with worker threads against the one-thread engine: the same observer calls in the
// same order, stops that deliver a prefix, and a reorder window that stays bounded.
#include "search/file_search.h"
#include "support/real_file_system.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

namespace lumvex {
namespace {

using test::TempTree;

// Every observer call as one line of text, so two runs compare as strings.
struct Transcript : ISearchObserver {
    std::string log;
    std::function<void(int taken)> onTaken;
    std::function<void()> onWaiting;
    int taken = 0;
    void StatusChanged(int panel, const std::string& text) override { log += "status" + std::to_string(panel) + " " + text + "\n"; }
    void FileTaken(const std::string& path) override {
        log += "taken " + path + "\n";
        if (onTaken) onTaken(++taken);
    }
    void FileLocked(const std::string& path) override { log += "locked " + path + "\n"; }
    void FileSkipped(const std::string& path, const std::string& why) override { log += "skipped " + path + " " + why + "\n"; }
    void RecordAdded(const TQzFileSearchRec& rec) override {
        log += "record " + rec.path + " " + std::to_string(rec.count) + "\n";
        for (const auto& l : rec.FoundList) log += "  " + std::to_string(l.index) + ":" + l.text + "\n";
    }
    void Waiting() override {
        if (onWaiting) onWaiting();
    }
};

// The real file system with chosen files failing to open or to read, and reads of one file
// held until the test releases them.
class AwkwardFileSystem final : public test::RealFileSystemWrapper {
public:
    std::string failOpen = "/locked.txt", failRead = "/readfail.txt", slow;
    std::atomic<bool> released = true;
    std::atomic<int> opens = 0;
    std::unique_ptr<IReadFile> Open(const std::string& path) override {
        if (path.ends_with(failOpen)) return nullptr;
        auto file = RealFileSystem().Open(path);
        if (!file) return nullptr;
        ++opens;
        struct Wrapped final : IReadFile {
            std::unique_ptr<IReadFile> inner;
            AwkwardFileSystem* fs;
            bool fail, slow;
            int reads = 0;
            std::int64_t Read(char* b, std::size_t n) override {
                if (fail && ++reads > 1) return -1;
                while (slow && !fs->released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return inner->Read(b, fail ? std::min<std::size_t>(n, 8) : n);
            }
        };
        auto w = std::make_unique<Wrapped>();
        w->inner = std::move(file);
        w->fs = this;
        w->fail = path.ends_with(failRead);
        w->slow = !slow.empty() && path.ends_with(slow);
        return w;
    }
};

class ParallelSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 rng(99);
        const char* words[] = {"needle", "NEEDLE", "hay", "x", "\t", "\xC3\xA4", "needles", "\r\n", "\n", "\r"};
        for (int i = 0; i < 240; ++i) {
            std::string body;
            const int n = static_cast<int>(rng() % 300);
            for (int w = 0; w < n; ++w) body += std::string(words[rng() % std::size(words)]) + ' ';
            tree.File("d" + std::to_string(i % 5) + "/s" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt", body);
        }
        tree.File("empty.txt", "");
        tree.File("cr-only.txt", "a\rneedle\r\rneedle\r");
        tree.File("binary.bin", std::string("\x7F" "ELF\0\0needle\0\n", 14) + std::string(1000, '\0'));
        tree.File("locked.txt", "needle\n");
        tree.File("readfail.txt", "needle\nneedle\nneedle\n");
        std::string huge;
        for (int i = 0; i < 60000; ++i) huge += (i % 97 == 0 ? "a needle here " : "just hay ") + std::to_string(i) + "\n";
        tree.File("d2/huge.txt", huge);  // several blocks when its size is not queried
        std::filesystem::create_symlink(tree.Path("cr-only.txt"), tree.Path("link.txt"));
        std::filesystem::create_directory_symlink(tree.Path("d1"), tree.Path("d0/dirlink"));
        std::filesystem::create_symlink(tree.Path("gone"), tree.Path("broken"));
        tree.File("d3/unreadable.txt", "needle\n");
        ::chmod(tree.Path("d3/unreadable.txt").c_str(), 0);  // no effect when the tests run as root
    }

    TQzSearchParams Params(const char* maxSize = "0") const {
        TQzSearchParams p;
        p.PathList = tree.Root();
        p.MaskList = "*";
        p.Recursive = true;
        p.MaxFileSize = maxSize;
        p.Text1 = "needle";
        return p;
    }

    std::string Run(int threads, const TQzSearchParams& p, Transcript& t) {
        TQzFileSearchEngine engine(fs);
        engine.SetThreads(threads);
        engine.NowSearch(p, &t);
        std::string found;
        for (const auto& r : engine.FoundList()) found += r.path + "\n";
        return found;
    }

    TempTree tree;
    AwkwardFileSystem fs;
};

TEST_F(ParallelSearch, EveryThreadCountGivesTheOneThreadTranscript) {
    for (const char* maxSize : {"0", "100"}) {
        for (const bool caseSensitive : {false, true}) {
            TQzSearchParams p = Params(maxSize);
            p.CaseSensitive = caseSensitive;
            Transcript one;
            const std::string found = Run(1, p, one);
            ASSERT_NE(one.log.find("locked " + tree.Root() + "locked.txt"), std::string::npos);
            ASSERT_EQ(one.log.find("record " + tree.Root() + "d2/huge.txt") != std::string::npos, maxSize[0] == '0');
            for (int threads : {2, 3, 8}) {
                Transcript many;
                EXPECT_EQ(Run(threads, p, many), found) << threads << " threads";
                EXPECT_EQ(many.log, one.log) << threads << " threads, max " << maxSize;
            }
        }
    }
}

TEST_F(ParallelSearch, StopInFileTakenGivesTheOneThreadPrefix) {
    for (int stopAt : {1, 7, 60}) {
        std::string expected;
        for (int threads : {1, 2, 8}) {
            TQzFileSearchEngine engine(fs);
            engine.SetThreads(threads);
            Transcript t;
            t.onTaken = [&](int n) {
                if (n == stopAt) engine.RequestAbort();
            };
            engine.NowSearch(Params(), &t);
            EXPECT_TRUE(engine.AbortNow());
            if (threads == 1) expected = t.log;
            EXPECT_EQ(t.log, expected) << threads << " threads, stop at " << stopAt;
        }
    }
}

TEST_F(ParallelSearch, StopWhileWaitingDropsTheFileBeingSearchedAndBoundsTheWindow) {
    Transcript full;
    Run(1, Params(), full);
    fs.slow = "/binary.bin";  // the first file taken: its reads wait until released
    fs.released = false;
    fs.opens = 0;
    TQzFileSearchEngine engine(fs);
    engine.SetThreads(4);
    Transcript t;
    int waits = 0, opensWhileHeld = 0;
    t.onWaiting = [&] {
        if (++waits == 3) {
            opensWhileHeld = fs.opens;
            engine.RequestAbort();  // as the Stop button does while the dialog waits
            fs.released = true;
        }
    };
    engine.NowSearch(Params(), &t);
    EXPECT_GE(waits, 3);
    // The walk ran ahead of the held file by at most its window, not through the whole tree.
    EXPECT_GT(opensWhileHeld, 4);
    EXPECT_LE(opensWhileHeld, 65);
    // What was delivered is a prefix of the full transcript, without the held file's lines.
    EXPECT_EQ(full.log.compare(0, t.log.size(), t.log), 0) << t.log;
    EXPECT_EQ(t.log.find("record " + tree.Root() + "binary.bin"), std::string::npos);
    EXPECT_TRUE(engine.FoundList().empty());
}

}  // namespace
}  // namespace lumvex
