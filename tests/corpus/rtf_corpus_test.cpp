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

#include "support/corpus.h"
#include "support/rtf_round_trip.h"
#include "support/run_cli.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;

using test::CorpusDir;

TEST(RtfCorpus, EveryFileLoadsWithoutError) {
    const auto files = test::CorpusFiles("rtf", ".rtf");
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
    const auto files = test::CorpusFiles("rtf", ".rtf");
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
