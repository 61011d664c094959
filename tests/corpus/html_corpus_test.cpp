// Real HTML pages made by other programs: every one loads, and our HTML output of it is a fixed
// point (written, read and written again it gives the same bytes and the same model).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "document/dump.h"
#include "io/doc_io.h"
#include "support/corpus.h"
#include "support/run_cli.h"

namespace lumvex {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Written {
    std::string html, dump;
};

Written ReadWrite(const std::string& bytes) {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    EXPECT_TRUE(QzSetANSIString(doc, bytes, "HTML"));
    return {QzAsANSIString(doc, "HTML"), DumpDocument(doc)};
}

TEST(HtmlCorpus, EveryPageLoadsAndWritesAFixedPoint) {
    // A link that encloses whole blocks ends in a paragraph of its own, which is written empty.
    static const std::set<std::string> kModelOnly = {"tika__big-preamble.html"};
    const auto files = test::CorpusFiles("html", ".html");
    if (files.empty()) GTEST_SKIP() << "no HTML corpus at " << (test::CorpusDir() / "html");
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        const test::CliResult r = test::RunCli({"text", f.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        const Written once = ReadWrite(ReadFile(f));
        const Written twice = ReadWrite(once.html);
        const Written thrice = ReadWrite(twice.html);
        EXPECT_EQ(twice.dump, thrice.dump);
        if (!kModelOnly.count(f.filename().string())) {
            EXPECT_EQ(once.html, twice.html);
        }
    }
}

// Large pages of the installed documentation: they load and write without an error.
TEST(HtmlCorpus, InstalledDocumentationPagesLoad) {
    int seen = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", ec);
         it != std::filesystem::recursive_directory_iterator() && seen < 40; it.increment(ec)) {
        if (ec) break;
        const auto& p = it->path();
        if (p.extension() != ".html" || !it->is_regular_file(ec) || it->file_size(ec) < 20000) continue;
        SCOPED_TRACE(p.string());
        ++seen;
        const Written w = ReadWrite(ReadFile(p));
        EXPECT_FALSE(w.html.empty());
    }
    if (seen == 0) GTEST_SKIP() << "no HTML pages under /usr/share/doc";
}

}  // namespace
}  // namespace lumvex
