// Real RTF files made by other programs: every one loads without an error, and our RTF output of it
// reads back to the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
    // Known gaps, where only the text is compared: numbering read from old paragraph-numbering
    // definitions goes out as list levels (its text before and after the number comes back as
    // one level text, and the hanging flag has no list-level word); rows of malformed nested
    // tables that were never closed have no cell definitions, and a written row needs them.
    static const std::set<std::string> kTextOnly = {
        "pandoc__list_legacy.rtf", "pandoc__table_nested_malformed_itap.rtf", "rtfpipe__phprtflite_nested_tables.rtf",
        "tika__testBinControlWord.rtf", "tika__testRTFTIKA_2899.rtf"};
    const auto files = Files("rtf", ".rtf");
    if (files.empty()) GTEST_SKIP() << "no RTF corpus at " << (CorpusDir() / "rtf");
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream file(f, std::ios::binary);
        const std::string rtf{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (kTextOnly.count(f.filename().string())) test::ExpectSameTextAfterRoundTrip(rtf);
        else test::ExpectRoundTrip(rtf);
    }
}

}  // namespace
}  // namespace lumvex
