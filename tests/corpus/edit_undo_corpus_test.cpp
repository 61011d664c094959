// Random edits on real documents, undone and redone as a whole, compared by the canonical dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/edit_driver.h"
#include "support/rtf_round_trip.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() {
    if (const char* env = std::getenv("LUMVEX_CORPUS")) return env;
    return fs::path(LUMVEX_SOURCE_DIR) / ".." / "shared" / "corpus";
}

// Disabled until its first full run on the corpus has been checked.
TEST(EditUndoCorpus, DISABLED_RandomEditsUndoAndRedoOnRtfFiles) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(CorpusDir() / "rtf", ec))
        if (e.is_regular_file() && e.path().extension() == ".rtf") files.push_back(e.path());
    if (files.empty()) GTEST_SKIP() << "no RTF corpus at " << (CorpusDir() / "rtf");
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (unsigned seed : {3u, 17u}) {
            test::TRoundTripDoc d;
            ASSERT_TRUE(test::ReadRtf(d.doc, bytes));
            const std::string failure = testutil::UndoRedoRoundTrip(d.doc, seed, 30);
            EXPECT_TRUE(failure.empty()) << failure.substr(0, 4000);
        }
    }
}

}  // namespace
}  // namespace lumvex
