// Search inside documents on the corpus: it finds the words of each document's text, on the lines
// `lumvex-cli text` prints, and never the words of the markup or the package around the text.
#include "io/document_text.h"
#include "search/file_search.h"
#include "search/line_matcher.h"
#include "support/corpus.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace lumvex {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

// The longest run of ASCII letters in the text (a word a user might search for).
std::string LongestWord(const std::string& text) {
    std::string best, run;
    for (char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            run += c;
        } else {
            if (run.size() > best.size() && run.size() <= 40) best = run;
            run.clear();
        }
    }
    return best;
}

struct Document {
    std::string path, text;
};

TEST(DocumentSearchCorpus, FindsTheTextsWordsAndNothingOfTheMarkup) {
    test::TempTree tree;
    std::vector<Document> docs;
    std::map<std::string, int> perKind;
    for (const auto& [kind, exts] : std::map<std::string, std::vector<std::string>>{
             {"rtf", {".rtf"}}, {"docx", {".docx"}}, {"html", {".html", ".htm"}}}) {
        for (const std::string& ext : exts) {
            for (const fs::path& f : test::CorpusFiles(kind, ext)) {
                std::ifstream in(f, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!QzIsTextDocument(f.filename().string(), std::string_view(bytes).substr(0, kDocumentHeadBytes)))
                    continue;  // no reader for that format in this build, or one it does not recognise
                Document d;
                if (!QzDocumentTextLines(f.filename().string(), bytes, d.text)) continue;
                d.path = tree.File(kind + "/" + f.filename().string(), bytes);
                docs.push_back(std::move(d));
                ++perKind[kind];
            }
        }
    }
    if (docs.empty()) GTEST_SKIP() << "no corpus documents at " << test::CorpusDir();
    for (const auto& [kind, n] : perKind) std::printf("%s: %d documents\n", kind.c_str(), n);

    for (const Document& d : docs) {
        const std::string word = LongestWord(d.text);
        if (word.size() < 3) continue;
        std::string expected;
        LineMatcher reference(word, "", false);
        const std::vector<std::string> lines = Lines(d.text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (reference.LineMatches(lines[i]))
                expected += d.path + ":" + std::to_string(i + 1) + ":" + NormaliseFoundLine(lines[i], static_cast<std::int64_t>(i)) + "\n";
        }
        const fs::path p(d.path);
        const test::CliResult r = test::RunCli({"search", "-docs", "-maxsize", "0", "-text", word, "-mask",
                                                "\"" + p.filename().string() + "\"", p.parent_path().string()});
        EXPECT_EQ(r.out, expected) << d.path << " searched for " << word;
        EXPECT_EQ(r.err, "");
    }

    // Words of the markup or the package: found in the bytes, never in the text.
    const std::pair<const char*, const char*> markups[] = {
        {"\\fonttbl", "rtf"}, {"[Content_Types]", "docx"}, {"word/document", "docx"}, {"</", "html"}, {"<meta", "html"}};
    for (const auto& [markup, kind] : markups) {
        if (!perKind.count(kind)) continue;
        const test::CliResult bytes = test::RunCli({"search", "-recursive", "-maxsize", "0", "-cs_yes", "-text", markup, tree.Root()});
        const test::CliResult text = test::RunCli({"search", "-docs", "-recursive", "-maxsize", "0", "-cs_yes", "-text", markup, tree.Root()});
        std::string expected;
        for (const Document& d : docs) {
            const std::vector<std::string> lines = Lines(d.text);
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i].find(markup) != std::string::npos)
                    expected += d.path + ":" + std::to_string(i + 1) + ":" + NormaliseFoundLine(lines[i], static_cast<std::int64_t>(i)) + "\n";
        }
        EXPECT_NE(bytes.out, "") << markup;  // the markup is there to be found as bytes
        EXPECT_EQ(text.out, expected) << markup;
    }
}

}  // namespace
}  // namespace lumvex
