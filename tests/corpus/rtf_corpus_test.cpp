// Real RTF files made by other programs: every one loads without an error, and our RTF output of it
// reads back to the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/rtf_round_trip.h"
#include "support/run_cli.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;

// LUMVEX_CORPUS names the corpus folder; by default the one beside the repository.
fs::path CorpusDir() {
    if (const char* env = std::getenv("LUMVEX_CORPUS")) return env;
    return fs::path(LUMVEX_SOURCE_DIR) / ".." / "shared" / "corpus";
}

std::vector<fs::path> Files(const std::string& kind, const std::string& ext) {
    std::vector<fs::path> files;
    const fs::path dir = CorpusDir() / kind;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RtfCorpus, EveryFileLoadsWithoutError) {
    const auto files = Files("rtf", ".rtf");
    if (files.empty()) GTEST_SKIP() << "no RTF corpus at " << (CorpusDir() / "rtf");
    for (const auto& f : files) {
        const test::CliResult r = test::RunCli({"text", f.string()});
        EXPECT_EQ(r.status, 0) << f.filename() << ": " << r.err;
    }
}

// read -> write -> read keeps the model (same dump), and writing what was read back gives the same bytes.
TEST(RtfCorpus, WriteThenReadKeepsTheModel) {
    const auto files = Files("rtf", ".rtf");
    if (files.empty()) GTEST_SKIP() << "no RTF corpus at " << (CorpusDir() / "rtf");
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream file(f, std::ios::binary);
        test::ExpectRoundTrip({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    }
}

}  // namespace
}  // namespace lumvex
