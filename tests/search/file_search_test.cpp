// The folder walk and file scanning of the search engine on real temporary trees.
#include "base/errors.h"
#include "search/file_search.h"
#include "support/real_file_system.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace lumvex {
namespace {

using test::TempTree;

// Records what the engine reports. Panel 0 goes to status0, and any non-zero panel goes to
// status1.
struct Recorder : ISearchObserver {
    std::vector<std::string> taken, locked, status1, status0;
    void StatusChanged(int panel, const std::string& text) override { (panel ? status1 : status0).push_back(text); }
    void FileTaken(const std::string& path) override { taken.push_back(path); }
    void FileLocked(const std::string& path) override { locked.push_back(path); }
};

// Paths of the found files, relative to the tree's root.
std::vector<std::string> Found(const TQzFileSearchEngine& e, const TempTree& t) {
    std::vector<std::string> out;
    // Drops the root prefix, so "<root>Sub1/s.txt" becomes "Sub1/s.txt"; each found path starts
    // with the root.
    for (const auto& r : e.FoundList()) out.push_back(r.path.substr(t.Root().size()));
    return out;
}

TQzSearchParams ListAll(const TempTree& t) {
    TQzSearchParams p;
    // The root is given in double quotes, which the path list accepts.
    p.PathList = "\"" + t.Root() + "\"";
    p.MaskList = "*";
    p.Recursive = true;
    return p;
}

TEST(FileSearch, WalkOrderAndSkippingRules) {
    TempTree t;
    t.File("b.txt", "x");
    t.File("A.txt", "x");
    t.File("a.txt", "x");
    t.File("_under", "x");
    t.File(".hiddenfile", "x");          // hidden files are searched
    t.File(".hidden/inside.txt", "x");   // hidden folders are not entered
    t.File("sub2/z.txt", "x");
    t.File("Sub1/deep/d.txt", "x");
    t.File("Sub1/s.txt", "x");
    t.File("skip/.noindex/n.txt", "x");  // a folder holding ".noindex" is not entered
    t.File("skip/k.txt", "x");
    t.File("unit.~pas", "x");            // history file
    t.File("~unit.pas", "x");            // not a history file
    std::filesystem::create_directory_symlink(t.Path(""), t.Path("Sub1/loop"));  // a loop: not followed
    std::filesystem::create_symlink(t.Path("b.txt"), t.Path("link.txt"));      // a file
    std::filesystem::create_symlink(t.Path("gone"), t.Path("broken"));         // skipped
    ASSERT_EQ(::mkfifo(t.Path("fifo").c_str(), 0600), 0);                     // never opened

    TQzFileSearchEngine engine;
    Recorder rec;
    engine.NowSearch(ListAll(t), &rec);
    // Each folder's files come before its subfolders, and each subfolder is finished before the
    // next one starts: Sub1/s.txt, then Sub1/deep/, then sub2/. Left out are unit.~pas, .hidden/,
    // skip/, the broken link, the fifo and the loop.
    const std::vector<std::string> expected = {".hiddenfile", "_under", "A.txt", "a.txt", "b.txt", "link.txt",
                                               "~unit.pas", "Sub1/s.txt", "Sub1/deep/d.txt", "sub2/z.txt"};
    EXPECT_EQ(Found(engine, t), expected);
    // The last status on panel 0 is the number of files found, here 10.
    EXPECT_EQ(rec.status0.back(), std::to_string(expected.size()));
    // Panel 1 names each subfolder as it is entered. The root itself, .hidden/, skip/ and
    // Sub1/loop/ never appear.
    EXPECT_EQ(rec.status1, (std::vector<std::string>{t.Root() + "Sub1/", t.Root() + "Sub1/deep/", t.Root() + "sub2/"}));

    // History files are searched on request; a folder named in the list is searched even with ".noindex".
    TQzSearchParams p = ListAll(t);
    p.SkipHistory = false;
    p.Recursive = false;
    // Two entries separated by ";", this time without quotes. With Recursive off, only the named
    // folders are read.
    p.PathList = t.Root() + ";" + t.Root() + "skip";
    engine.NowSearch(p);
    // The root's files, now including unit.~pas, then the files of skip, which is read because it
    // is named despite its ".noindex".
    const std::vector<std::string> flat = {".hiddenfile", "_under", "A.txt", "a.txt", "b.txt", "link.txt",
                                           "unit.~pas", "~unit.pas", "skip/k.txt"};
    EXPECT_EQ(Found(engine, t), flat);
}

TEST(FileSearch, MasksExcludesAndSizeLimit) {
    TempTree t;
    t.File("UNIT1.PAS", "x");
    t.File("Makefile", "x");
    t.File("keep.bak", "x");
    t.File("exact.dat", std::string(2 * 1024, 'x'));    // exactly 2 KB: not taken with max 2
    t.File("under.dat", std::string(2 * 1024 - 1, 'x'));
    TQzSearchParams p = ListAll(t);
    // Masks are separated by ";" and match regardless of case. "*.pas" takes UNIT1.PAS and "*.BAK"
    // excludes keep.bak, while Makefile, having no dot, matches neither include mask.
    p.MaskList = "*.pas;*.*";
    p.ExclMaskList = "*.BAK";
    // The limit counts KB, so "2" means 2048 bytes: a file of 2047 bytes is taken and one of
    // exactly 2048 is not.
    p.MaxFileSize = "2";
    TQzFileSearchEngine engine;
    engine.NowSearch(p);
    EXPECT_EQ(Found(engine, t), (std::vector<std::string>{"under.dat", "UNIT1.PAS"}));

    p.MaxFileSize = "not a number";  // no limit
    engine.NowSearch(p);
    // Without a limit, exact.dat is taken as well.
    EXPECT_EQ(Found(engine, t), (std::vector<std::string>{"exact.dat", "under.dat", "UNIT1.PAS"}));

    p.MaskList = "";  // no include masks: nothing is taken
    engine.NowSearch(p);
    EXPECT_TRUE(engine.FoundList().empty());

    p.MaskList = "*.pas;[oops";
    // "[oops" has no closing bracket. The mask error ends the search, and InSearch shows that the
    // engine is no longer busy.
    EXPECT_THROW(engine.NowSearch(p), MaskError);
    EXPECT_FALSE(engine.InSearch());
}

TEST(FileSearch, LinesIndexesAndEndings) {
    TempTree t;
    t.File("lf.txt", "one\nfoo two\n\nthree foo\n");
    t.File("crlf.txt", "foo\r\nx\r\n\r\nfoo\r\n");
    t.File("cr.txt", "x\rfoo\r\rfoo");
    t.File("mixed.txt", "foo\r\n\rfoo\n\n\rfoo");
    t.File("ctrlz.txt", "a\x1A\nfoo\x1A more");
    t.File("empty.txt", "");
    t.File("nul.txt", std::string("foo\0bar\nz", 9));
    TQzSearchParams p = ListAll(t);
    p.Text1 = "foo";
    TQzFileSearchEngine engine;
    engine.NowSearch(p);
    std::map<std::string, std::vector<std::int64_t>> got;
    for (const auto& r : engine.FoundList()) {
        // count must equal the number of line entries kept.
        EXPECT_EQ(static_cast<std::size_t>(r.count), r.FoundList.size());
        for (const auto& l : r.FoundList) got[r.path.substr(t.Root().size())].push_back(l.index);
    }
    const std::map<std::string, std::vector<std::int64_t>> expected = {
        {"lf.txt", {1, 3}}, {"crlf.txt", {0, 3}}, {"cr.txt", {1, 3}}, {"mixed.txt", {0, 2, 5}},
        {"ctrlz.txt", {1}}, {"nul.txt", {0}}};
    EXPECT_EQ(got, expected);
    for (const auto& r : engine.FoundList()) {
        if (r.path.ends_with("ctrlz.txt")) {
            EXPECT_EQ(r.FoundList[0].text, "foo more");  // Ctrl-Z is a byte like others
        }
    }
}

TEST(FileSearch, SecondTextAndNormalisedLines) {
    TempTree t;
    t.File("a.pas", "begin\n\t\tif  x  then\n  x only\nthen only\n");
    TQzSearchParams p = ListAll(t);
    p.Text1 = "x";
    p.Text2 = "then";
    TQzFileSearchEngine engine;
    engine.NowSearch(p);
    ASSERT_EQ(engine.FoundList().size(), 1u);
    const auto& lines = engine.FoundList()[0].FoundList;
    ASSERT_EQ(lines.size(), 1u);
    // The leading tabs are dropped and runs of spaces shrink to one.
    EXPECT_EQ(lines[0].text, "if x then");
    EXPECT_EQ(lines[0].index, 1);
}

TEST(FileSearch, CaseInsensitiveInBothEncodings) {
    TempTree t;
    t.File("ansi.txt", "none\n\xE4rger\n\xC4RGER\n");            // Windows-1252
    t.File("utf8.txt", "\xC3\xA4rger\nnone\n\xC3\x84RGER\n");    // UTF-8
    TQzSearchParams p = ListAll(t);
    p.Text1 = "\xC3\x84rger";  // "Ärger"
    TQzFileSearchEngine engine;
    // CaseSensitive is not set, so this search ignores case in each encoding.
    engine.NowSearch(p);
    ASSERT_EQ(engine.FoundList().size(), 2u);
    for (const auto& r : engine.FoundList()) {
        // In each file both the lower-case and the upper-case line match.
        ASSERT_EQ(r.FoundList.size(), 2u) << r.path;
    }
    // ansi.txt comes first, and its match at index 1 is the lower-case line.
    EXPECT_EQ(engine.FoundList()[0].FoundList[0].index, 1);
    EXPECT_EQ(engine.FoundList()[0].FoundList[0].text, "\xC3\xA4rger");  // Latin-1 shown as UTF-8
    // utf8.txt's second match is its upper-case line, at index 2.
    EXPECT_EQ(engine.FoundList()[1].FoundList[1].index, 2);

    p.CaseSensitive = true;
    engine.NowSearch(p);
    // Neither file has a line with the pattern's exact mix of cases.
    EXPECT_TRUE(engine.FoundList().empty());
}

// Wraps the real file system and fails chosen files, as a locked file would.
class FailingFileSystem final : public test::RealFileSystemWrapper {
public:
    std::string failOpen, failRead;
    std::unique_ptr<IReadFile> Open(const std::string& path) override {
        // Opening any path that ends in failOpen fails, as a locked file would.
        if (path.ends_with(failOpen)) return nullptr;
        auto file = RealFileSystem().Open(path);
        if (!path.ends_with(failRead)) return file;
        // Passes on at most 8 bytes on the first read and returns -1 on every read after it.
        struct FailSecondRead final : IReadFile {
            std::unique_ptr<IReadFile> inner;
            int reads = 0;
            std::int64_t Read(char* b, std::size_t n) override { return ++reads > 1 ? -1 : inner->Read(b, std::min<std::size_t>(n, 8)); }
        };
        auto f = std::make_unique<FailSecondRead>();
        f->inner = std::move(file);
        return f;
    }
};

TEST(FileSearch, LockedFilesAreReportedAndTheSearchGoesOn) {
    TempTree t;
    t.File("a.txt", "foo\n");
    t.File("b.txt", "foo\n");
    // "foo\nfoo\n" is exactly those 8 bytes, so two whole lines are read before the failure.
    t.File("c.txt", "foo\nfoo\n...\nfoo\n");  // fails after its first 8 bytes
    t.File("d.txt", "foo\n");
    FailingFileSystem fs;
    fs.failOpen = "/b.txt";
    fs.failRead = "/c.txt";
    TQzFileSearchEngine engine(fs);
    Recorder rec;
    TQzSearchParams p = ListAll(t);
    p.Text1 = "foo";
    engine.NowSearch(p, &rec);
    EXPECT_EQ(Found(engine, t), (std::vector<std::string>{"a.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(engine.FoundList()[1].count, 2);  // lines before the failure stay
    // Both failures are reported as locked, in walk order: the file that would not open and the
    // file whose read failed.
    EXPECT_EQ(rec.locked, (std::vector<std::string>{t.Root() + "b.txt", t.Root() + "c.txt"}));
    // b.txt is shown on panel 1 as "Locked: b.txt", exactly once, with its name relative to the
    // root.
    EXPECT_EQ(std::count(rec.status1.begin(), rec.status1.end(), "Locked: b.txt"), 1);
}

TEST(FileSearch, AbortFromTheObserverStopsAfterTheCurrentFile) {
    TempTree t;
    for (int i = 0; i < 5; ++i) t.File("f" + std::to_string(i) + ".txt", "x");
    for (int i = 0; i < 5; ++i) t.File("sub/g" + std::to_string(i) + ".txt", "x");
    struct Stopper : ISearchObserver {
        TQzFileSearchEngine* engine = nullptr;
        int taken = 0;
        void FileTaken(const std::string&) override {
            if (++taken == 3) engine->RequestAbort();  // as the Stop button does while events run
        }
    } stopper;
    TQzFileSearchEngine engine;
    stopper.engine = &engine;
    engine.NowSearch(ListAll(t), &stopper);
    EXPECT_TRUE(engine.AbortNow());
    // The abort comes during the third file. That file is kept, and the walk never reaches the
    // other two root files or sub/.
    EXPECT_EQ(Found(engine, t), (std::vector<std::string>{"f0.txt", "f1.txt", "f2.txt"}));
    EXPECT_EQ(stopper.taken, 3);

    engine.NowSearch(ListAll(t));  // the next search starts afresh
    // A new search clears the abort flag, and all ten files are found again.
    EXPECT_FALSE(engine.AbortNow());
    EXPECT_EQ(engine.FoundList().size(), 10u);
}

TEST(FileSearch, LongLinesAndBigFilesAcrossBlocks) {
    TempTree t;
    // A line longer than the first read buffer, and a CR LF split over a block end.
    std::string big = std::string(600 * 1024, 'a') + "needle\r\n" + "x\n";
    for (int i = 0; i < 40000; ++i) big += "line " + std::to_string(i) + "\r\n";
    big += "needle at end";
    t.File("big.txt", big);
    TQzSearchParams p = ListAll(t);
    p.Text1 = "needle";
    // "0" sets no size limit, so the big file is read in full.
    p.MaxFileSize = "0";
    TQzFileSearchEngine engine;
    engine.NowSearch(p);
    ASSERT_EQ(engine.FoundList().size(), 1u);
    const auto& lines = engine.FoundList()[0].FoundList;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].index, 0);
    EXPECT_EQ(lines[1].index, 40002);
    EXPECT_EQ(lines[1].text, "needle at end");
}

}  // namespace
}  // namespace lumvex

namespace lumvex {
namespace {

// Counts the bytes read per file; can report every size as 0, as files under /proc do.
class CountingFileSystem final : public test::RealFileSystemWrapper {
public:
    bool zeroSizes = false;
    std::map<std::string, std::int64_t> bytesRead;
    // With zeroSizes a known size is reported as 0, while an unknown size stays empty.
    std::optional<std::uint64_t> FileSize(const std::string& p) override {
        auto size = RealFileSystem().FileSize(p);
        return zeroSizes && size ? std::optional<std::uint64_t>(0) : size;
    }
    std::unique_ptr<IReadFile> Open(const std::string& path) override {
        struct Counted final : IReadFile {
            std::unique_ptr<IReadFile> inner;
            std::int64_t* count;
            // Only positive results are counted, so a failed read adds nothing.
            std::int64_t Read(char* b, std::size_t n) override {
                const std::int64_t got = inner->Read(b, n);
                if (got > 0) *count += got;
                return got;
            }
        };
        auto file = RealFileSystem().Open(path);
        if (!file) return nullptr;
        auto c = std::make_unique<Counted>();
        c->inner = std::move(file);
        // The count is keyed by the file name after the last '/'. A std::map entry keeps its
        // address, so the pointer stays valid until the map is cleared.
        c->count = &bytesRead[path.substr(path.rfind('/') + 1)];
        return c;
    }
};

// Collects each skipped file as "path: reason".
struct Skips : ISearchObserver {
    std::vector<std::string> skipped;
    void FileSkipped(const std::string& path, const std::string& why) override { skipped.push_back(path + ": " + why); }
};

TEST(FileSearch, HugeLinesAndUnknownSizesStayBounded) {
    TempTree t;
    // A 5 GB sparse file without a line break after its first line: the line buffer used to
    // double until the allocation failed and ended the program.
    t.File("a-sparse.bin", "needle first\n");
    // Extends the file to 5 GiB; beyond the first line it holds only zero bytes and no line break.
    ASSERT_EQ(::truncate(t.Path("a-sparse.bin").c_str(), 5ll << 30), 0);
    t.File("b-after.txt", "needle\n");
    std::string many;
    // 300000 lines of 7 bytes each, 2,100,000 bytes in all.
    for (int i = 0; i < 300000; ++i) many += "needle\n";
    t.File("c-proc.txt", many);
    // Runs the same checks with one thread and with three.
    for (const int threads : {1, 3}) {
        CountingFileSystem fs;
        TQzFileSearchEngine engine(fs);
        engine.SetThreads(threads);
        TQzSearchParams p = ListAll(t);
        p.Text1 = "needle";
        p.MaxFileSize = "0";
        Skips skips;
        engine.NowSearch(p, &skips);
        EXPECT_EQ(Found(engine, t), (std::vector<std::string>{"a-sparse.bin", "b-after.txt", "c-proc.txt"}));
        EXPECT_EQ(engine.FoundList()[0].count, 1);  // the line before the long one stays
        // 13 is the length of "needle first\n"; beyond that first line, reading may not go past
        // the line limit.
        EXPECT_LE(fs.bytesRead["a-sparse.bin"], static_cast<std::int64_t>(kMaxLineBytes) + 13);
        ASSERT_EQ(skips.skipped.size(), 1u);
        // The sparse file is the only one skipped, and the reason names the 16 MiB line limit.
        EXPECT_NE(skips.skipped[0].find("a-sparse.bin: a line is longer than 16 MiB"), std::string::npos);

        // Sizes of 0, as under /proc, pass any limit: the bytes actually read count against it.
        fs.zeroSizes = true;
        fs.bytesRead.clear();
        // The limit of 1 KB is 1024 bytes, and only c-proc.txt matches the mask.
        p.MaxFileSize = "1";
        p.MaskList = "c-*";
        skips.skipped.clear();
        engine.NowSearch(p, &skips);
        EXPECT_EQ(fs.bytesRead["c-proc.txt"], 1024);
        ASSERT_EQ(engine.FoundList().size(), 1u);
        // 1024 / 7 gives 146 whole lines of "needle\n" (1022 bytes); the 2 bytes after them do not
        // count as a line.
        EXPECT_EQ(engine.FoundList()[0].count, 1024 / 7);  // the whole lines within the limit
        ASSERT_EQ(skips.skipped.size(), 1u);
        // The file is reported as skipped for reading more bytes than the limit.
        EXPECT_NE(skips.skipped[0].find("more bytes than the size limit"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumvex

namespace lumvex {
namespace {

// Documents start with "DOC\n"; their text has "|" between paragraphs; "broken" ones fail to load.
struct FakeDocuments final : IDocumentText {
    // A file counts as a document only when its bytes start with "DOC\n".
    bool Recognises(const std::string&, std::string_view head) const override { return head.starts_with("DOC\n"); }
    bool Extract(const std::string&, std::string_view bytes, std::string& text) const override {
        // Any "broken" in the bytes makes extraction fail.
        if (bytes.find("broken") != std::string_view::npos) return false;
        // Drops the 4-byte "DOC\n" head; the next line turns each "|" into a line break.
        text = std::string(bytes.substr(4));
        std::replace(text.begin(), text.end(), '|', '\n');
        return true;
    }
};

TEST(FileSearch, DocumentsAreSearchedInTheirText) {
    TempTree t;
    t.File("a.doc", "DOC\nfirst|needle two|three|needle four");
    t.File("b.doc", "DOC\nbroken needle");
    t.File("c.txt", "needle|x\n");
    t.File("d.doc", "DOC\n" + std::string(3000, 'x') + "|needle");  // over the size limit: not taken
    const FakeDocuments documents;
    for (const int threads : {1, 3}) {
        TQzFileSearchEngine engine;
        engine.SetThreads(threads);
        engine.SetDocumentText(&documents);
        TQzSearchParams p = ListAll(t);
        p.Text1 = "needle";
        // "2" means 2048 bytes, so d.doc, at 3004 bytes, is left out.
        p.MaxFileSize = "2";
        p.SearchDocuments = true;
        Recorder rec;
        engine.NowSearch(p, &rec);
        std::vector<std::string> got;
        for (const auto& r : engine.FoundList())
            for (const auto& l : r.FoundList) got.push_back(r.path.substr(t.Root().size()) + ":" + std::to_string(l.index) + ":" + l.text);
        EXPECT_EQ(got, (std::vector<std::string>{"a.doc:1:needle two", "a.doc:3:needle four", "c.txt:0:needle|x"}));
        EXPECT_EQ(rec.locked, std::vector<std::string>{t.Root() + "b.doc"});  // reported like a locked file

        p.SearchDocuments = false;  // the default: bytes
        engine.NowSearch(p);
        // Read as bytes, a.doc, b.doc and c.txt each have "needle" on a line, while d.doc is still
        // over the limit.
        ASSERT_EQ(engine.FoundList().size(), 3u);
        // a.doc is now a single line that keeps its "|" separators.
        EXPECT_EQ(engine.FoundList()[0].FoundList[0].text, "first|needle two|three|needle four");
    }
}

}  // namespace
}  // namespace lumvex
