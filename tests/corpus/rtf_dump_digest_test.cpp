// The canonical dump of every corpus RTF file against a checked-in digest list: a change of the
// reader that alters what any real file becomes shows up here, file by file. A change that is
// meant (a mended fault) rewrites the list: LUMVEX_UPDATE_DIGESTS=1 ctest -R RtfDumpDigests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_cli.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() {
    if (const char* env = std::getenv("LUMVEX_CORPUS")) return env;
    return fs::path(LUMVEX_SOURCE_DIR) / ".." / "shared" / "corpus";
}

const fs::path kDigestFile = fs::path(LUMVEX_SOURCE_DIR) / "tests" / "corpus" / "data" / "rtf_dump_digests.txt";

// FNV-1a over 64 bits with the length: enough to tell a changed dump from the recorded one.
std::string Digest(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%016llx-%zu", static_cast<unsigned long long>(h), bytes.size());
    return buf;
}

std::map<std::string, std::string> LoadDigests() {
    std::map<std::string, std::string> digests;
    std::ifstream in(kDigestFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, digest;
        if (fields >> digest >> name) digests[name] = digest;
    }
    return digests;
}

TEST(RtfDumpDigests, EveryCorpusFileDumpsAsRecorded) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(CorpusDir() / "rtf", ec))
        if (e.is_regular_file() && e.path().extension() == ".rtf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) GTEST_SKIP() << "no RTF corpus at " << (CorpusDir() / "rtf");
    const std::map<std::string, std::string> want = LoadDigests();
    std::map<std::string, std::string> got;
    for (const auto& f : files) {
        const test::CliResult r = test::RunCli({"dump", f.string()});
        got[f.filename().string()] = r.status == 0 ? Digest(r.out) : "failed";
    }
    if (std::getenv("LUMVEX_UPDATE_DIGESTS")) {
        std::ofstream out(kDigestFile);
        out << "# FNV-1a 64 of `lumvex-cli dump FILE` and its length, per corpus RTF file.\n";
        for (const auto& [name, digest] : got) out << digest << ' ' << name << '\n';
        GTEST_SKIP() << "digests written to " << kDigestFile;
    }
    ASSERT_FALSE(want.empty()) << "no digest list at " << kDigestFile;
    for (const auto& [name, digest] : got) {
        const auto it = want.find(name);
        if (it == want.end()) {
            ADD_FAILURE() << name << ": not in the digest list";
            continue;
        }
        EXPECT_EQ(digest, it->second) << name << ": the dump changed";
    }
}

}  // namespace
}  // namespace lumvex
