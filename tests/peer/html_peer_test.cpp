// Our HTML and XHTML output against real parsers: xmllint finds our XHTML well formed, and python's
// HTML parser finds our HTML properly nested; the corpus pages written out pass both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace lumvex {
namespace {

// Fixtures that reach every kind of markup the writer makes.
const char* const kPages[] = {
    "<h1>T</h1><p style=\"text-align:right\">a <b>b <i>c</i></b> <u>u</u> <s>s</s> x<sup>2</sup> H<sub>2</sub>O "
    "<span style=\"color:red;background-color:yellow;font-family:Courier New\">k</span></p>",
    "<ol type=i><li>a<ul><li>b<li>c</ul><li>d</ol><ol start=5><li>e</ol><p>it's &amp; &lt;tag&gt;</p>",
    "<table border=1 width=\"50%\"><caption>cap</caption><tr><td colspan=2>a<td rowspan=3>b<tr><td>c<td>"
    "<table><tr><td>n</table><tr><td><ul><li>x</ul><td>y</table>",
    "<pre>  a\n\tb</pre><p>x<br>y</p><hr><p>&nbsp;</p><a href=\"#m\">to</a> <a name=\"m\">mark</a> "
    "<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">",
};

// Python's HTML parser with a stack of open elements: an end tag that does not close the innermost
// open element, or elements left open, are nesting errors.
constexpr const char* kNestingCheck = R"PY(
import sys
from html.parser import HTMLParser
VOID = {"br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr"}
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors = [], []
    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append(tag)
    def handle_startendtag(self, tag, attrs):
        pass
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append(f"</{tag}> closes {self.stack[-1] if self.stack else 'nothing'} at {self.getpos()}")
        else:
            self.stack.pop()
bad = 0
for name in sys.argv[1:]:
    p = P()
    p.feed(open(name, encoding="utf-8").read())
    p.close()
    if p.errors or p.stack:
        bad += 1
        print(name, p.errors[:3], "open:", p.stack[:5])
sys.exit(1 if bad else 0)
)PY";

// command -v exits with 0 only when it finds the tool; its output is thrown away.
bool Has(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Writes each fixture page as page0.html, page1.html and so on, then appends the corpus HTML
// files. Both tests convert this same list.
std::vector<std::string> Inputs(test::TempTree& tree) {
    std::vector<std::string> in;
    int n = 0;
    for (const char* page : kPages) in.push_back(tree.File("page" + std::to_string(n++) + ".html", page));
    for (const auto& f : test::CorpusFiles("html", ".html")) in.push_back(f.string());
    return in;
}

TEST(HtmlPeer, XhtmlIsWellFormedForXmllint) {
    if (!Has("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    test::TempTree tree;
    std::string files;
    int n = 0;
    for (const std::string& in : Inputs(tree)) {
        // Gives one output per input, x0.xhtml, x1.xhtml and so on, in the order of Inputs.
        const std::string out = tree.Root() + "x" + std::to_string(n++) + ".xhtml";
        const test::CliResult r = test::RunCli({"convert", in, out, "-format", "XHTML"});
        // ASSERT stops at the first failed conversion and prints the input with the tool's error
        // text.
        ASSERT_EQ(r.status, 0) << in << ": " << r.err;
        // The paths are quoted and gathered into one command line, so a single xmllint run checks
        // them all.
        files += " '" + out + "'";
    }
    // With --noout xmllint prints only problems, and it exits with 0 only when every file parses.
    EXPECT_EQ(std::system(("xmllint --noout" + files).c_str()), 0);
}

TEST(HtmlPeer, HtmlIsProperlyNestedForPythonsParser) {
    if (!Has("python3")) GTEST_SKIP() << "python3 is not installed";
    test::TempTree tree;
    // The script is written into the temporary tree and is removed with it.
    const std::string script = tree.File("nesting.py", kNestingCheck);
    std::string files;
    int n = 0;
    for (const std::string& in : Inputs(tree)) {
        const std::string out = tree.Root() + "h" + std::to_string(n++) + ".html";
        // Unlike the XHTML test, this run passes no -format.
        const test::CliResult r = test::RunCli({"convert", in, out});
        ASSERT_EQ(r.status, 0) << in << ": " << r.err;
        files += " '" + out + "'";
    }
    // The script exits with 1 when any file has a mismatched end tag or leaves elements open. For
    // each such file it prints up to three errors and five open elements.
    EXPECT_EQ(std::system(("python3 '" + script + "'" + files).c_str()), 0);
}

}  // namespace
}  // namespace lumvex
