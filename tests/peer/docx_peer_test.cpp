// DOCX against python-docx and LibreOffice: fixtures made by python-docx read by us, and our DOCX
// output read by python-docx, LibreOffice and xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace lumvex {
namespace {

// Writes the fixtures: runs, styles, lists, a table with merges, two sections with headers and
// footers, a picture, a hyperlink, a field and a footnote-free note paragraph.
constexpr const char* kMakeFixtures = R"PY(
import sys, struct, zlib
from docx import Document
from docx.shared import Pt, Inches
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

out = sys.argv[1]

def png(path):
    raw = b''.join(b'\x00' + b'\xff\x00\x00' * 4 for _ in range(4))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0)) + \
           chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

d = Document()
d.core_properties.title = 'Peer title'
d.add_heading('Heading one', level=1)
p = d.add_paragraph('Plain ')
p.add_run('bold').bold = True
p.add_run(' and ')
p.add_run('italic').italic = True
r = p.add_run(' big')
r.font.size = Pt(20)
r.font.name = 'Arial'
d.add_paragraph('First item', style='List Number')
d.add_paragraph('Second item', style='List Number')
d.add_paragraph('A bullet', style='List Bullet')
t = d.add_table(rows=3, cols=3)
for i in range(3):
    for j in range(3):
        t.cell(i, j).text = 'c%d%d' % (i, j)
t.cell(0, 0).merge(t.cell(0, 1))
t.cell(1, 2).merge(t.cell(2, 2))
d.add_paragraph('After the table')

# A hyperlink and a PAGE field, as Word writes them.
p = d.add_paragraph('Link: ')
rid = p.part.relate_to('http://example.com/', 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink', is_external=True)
h = OxmlElement('w:hyperlink'); h.set(qn('r:id'), rid)
hr = OxmlElement('w:r'); ht = OxmlElement('w:t'); ht.text = 'example'; hr.append(ht); h.append(hr); p._p.append(h)
p.add_run(' page ')
for kind, text in (('begin', None), (None, ' PAGE '), ('separate', None), (None, '1'), ('end', None)):
    run = OxmlElement('w:r')
    if kind:
        fc = OxmlElement('w:fldChar'); fc.set(qn('w:fldCharType'), kind); run.append(fc)
    elif text == ' PAGE ':
        it = OxmlElement('w:instrText'); it.set(qn('xml:space'), 'preserve'); it.text = text; run.append(it)
    else:
        tt = OxmlElement('w:t'); tt.text = text; run.append(tt)
    p._p.append(run)

png(out + '/pic.png')
d.add_picture(out + '/pic.png', width=Inches(1))
d.sections[0].header.paragraphs[0].text = 'Header of section one'
d.sections[0].footer.paragraphs[0].text = 'Footer of section one'
s = d.add_section(WD_SECTION.NEW_PAGE)
s.orientation = WD_ORIENT.LANDSCAPE
s.page_width, s.page_height = s.page_height, s.page_width
s.header.is_linked_to_previous = False
s.header.paragraphs[0].text = 'Header of section two'
d.add_paragraph('Text of the landscape section')
d.save(out + '/fixture.docx')
)PY";

// Prints what python-docx sees: paragraphs, tables (cell texts), sections (orientation).
constexpr const char* kDescribe = R"PY(
import sys
from docx import Document
from docx.oxml.ns import qn
d = Document(sys.argv[1])
def text(el):
    return ''.join(t.text or '' for t in el.iter(qn('w:t')))
for p in d.paragraphs:
    if text(p._p).strip():
        print('P', text(p._p))
for t in d.tables:
    print('T', len(t.rows), len(t.columns))
    for tr in t._tbl.tr_lst:
        for tc in tr.tc_lst:
            pr = tc.tcPr
            span = pr.gridSpan.val if pr is not None and pr.gridSpan is not None else 1
            vm = pr.vMerge.val if pr is not None and pr.vMerge is not None else '-'
            print('C', repr(text(tc)), span, vm)
for s in d.sections:
    print('S', int(s.orientation), s.header.paragraphs[0].text if s.header.paragraphs else '')
print('I', len(d.inline_shapes))
)PY";

// Runs `command -v` through the shell with all output thrown away, so the result is true exactly
// when the shell's exit status is zero, which means it found the command.
bool Have(const char* command) { return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0; }

// Reads the command's standard output through popen in 4096-byte chunks until fread returns zero.
// If popen fails, the result is an empty string, the same as for a command that prints nothing.
std::string Capture(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Splits on any run of whitespace using stream extraction. Empty or all-blank text gives an empty
// vector.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Each test gets its own temporary tree. SetUp writes the two Python scripts, generates
// fixture.docx with python-docx and converts it with our CLI into ours.docx, which every test then
// reads.
class DocxPeer : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP inside SetUp also skips the test body, so none of the tests run without
        // python-docx.
        if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python-docx is missing";
        tree.File("make.py", kMakeFixtures);
        tree.File("describe.py", kDescribe);
        // Paths are built by appending names straight to Root() and are wrapped in single quotes
        // for the shell. The make script gets the tree root as its output directory.
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + tree.Root() + "make.py' '" + tree.Root() + "'").c_str()), 0);
        fixture = tree.Root() + "fixture.docx";
        ours = tree.Root() + "ours.docx";
        // The `convert` step picks the writer from the target name. A failure here stops the test
        // before any comparison.
        const test::CliResult r = test::RunCli({"convert", fixture, ours});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Stderr is merged with 2>&1, so a Python traceback becomes part of the description, and a
    // crash shows up as a mismatch in the equality checks.
    std::string Describe(const std::string& file) {
        return Capture("/usr/bin/python3 '" + tree.Root() + "describe.py' '" + file + "' 2>&1");
    }
    test::TempTree tree;
    std::string fixture, ours;
};

TEST_F(DocxPeer, WeReadWhatPythonDocxWrote) {
    const std::string text = test::RunCli({"text", fixture}).out;
    // Only the `P` lines from python-docx's view are used; our plain-text output must contain each
    // one.
    std::istringstream in(Describe(fixture));
    std::size_t pos = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("P ", 0) != 0) continue;
        const std::string want = line.substr(2);
        const std::size_t at = text.find(want, pos);
        EXPECT_NE(at, std::string::npos) << want << "\n" << text;
        // Each search starts after the previous match, so paragraphs must also appear in the same
        // order. With "Plain bold" before "After the table", the second is looked for only past
        // the end of the first. A paragraph that is not found leaves pos where it was.
        if (at != std::string::npos) pos = at + want.size();  // paragraphs in order
    }
    const std::string dump = test::RunCli({"dump", fixture}).out;
    EXPECT_NE(dump.find("block header all-pages"), std::string::npos);
    EXPECT_NE(dump.find(" image"), std::string::npos);
    // In the fixture c00 and c01 are merged across, and c12 and c22 are merged down. The text from
    // both sides of each merge must still appear.
    for (const char* cell : {"c00", "c01", "c12", "c22"}) EXPECT_NE(text.find(cell), std::string::npos) << cell;
}

// The whole description must match line for line: table rows, columns, cell texts with gridSpan
// and vMerge, section orientation and first header paragraph, and the count of inline pictures.
TEST_F(DocxPeer, PythonDocxReadsWhatWeWrote) {
    // Paragraphs, tables with their merged cells, sections with their orientation and headers.
    EXPECT_EQ(Describe(ours), Describe(fixture));
}

TEST_F(DocxPeer, EveryPartIsWellFormed) {
    // Both tools are needed: unzip to unpack the package and xmllint to parse each part.
    if (!Have("xmllint") || !Have("unzip")) GTEST_SKIP() << "xmllint or unzip is missing";
    const std::string dir = tree.Root() + "parts";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cd '" + dir + "' && unzip -q -o '" + ours + "'").c_str()), 0);
    // `find` lists every .xml and .rels part. xmllint --noout only parses, and the loop echoes the
    // name of each part that fails to parse, so an empty result means every listed part parsed.
    const std::string bad = Capture("cd '" + dir + "' && find . -name '*.xml' -o -name '*.rels' | while read f; do "
                                    "xmllint --noout \"$f\" >/dev/null 2>&1 || echo \"$f\"; done");
    EXPECT_EQ(bad, "");
}

TEST_F(DocxPeer, LibreOfficeReadsOurOutputAsTheOriginal) {
    if (!Have("soffice")) GTEST_SKIP() << "soffice is not installed";
    const std::string outDir = tree.Root() + "lo";
    // The copy gives our output the same base name as the fixture, so each export is named
    // fixture.txt and the two sit apart in the orig and ours directories.
    std::system(("mkdir -p '" + tree.Root() + "a' && cp '" + ours + "' '" + tree.Root() + "a/fixture.docx'").c_str());
    for (const std::string& src : {fixture, tree.Root() + "a/fixture.docx"}) {
        const std::string dest = outDir + (src == fixture ? "/orig" : "/ours");
        // Each conversion is cut off after 300 seconds, and a private profile inside the temporary
        // tree keeps soffice from using the user's installation.
        const std::string cmd = "timeout 300 soffice --headless -env:UserInstallation=file://" + tree.Root() +
                                "profile --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dest + "' '" + src +
                                "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // Reads the whole export as bytes; a file that cannot be opened reads as an empty string.
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    // Numbers aside: the text export writes page fields without laying out any page.
    auto words = [&](const std::string& path) {
        std::vector<std::string> w = Words(read(path));
        // Drops every token made only of digits, such as the "1" of the PAGE field, while keeping
        // tokens like "c00".
        std::erase_if(w, [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; });
        return w;
    };
    const auto a = words(outDir + "/orig/fixture.txt"), b = words(outDir + "/ours/fixture.txt");
    // Without this check, two exports that both came out empty would compare equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace lumvex
