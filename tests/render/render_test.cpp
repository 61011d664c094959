// lumvex-cli render: PDF pages with their sizes and text, PNG pages with the text where layout put
// it, page ranges, and the errors (status 2 with a message).
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace lumvex {
namespace {

using test::RunCli;

// Two sections: a portrait letter page, then a landscape one after the section break.
constexpr const char* kTwoSections =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n"
    "\\pard\\fs24 First page text.\\par\n"
    "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\margl1440\\margr1440\\margt1440\\margb1440\n"
    "\\pard\\fs24 Second page, turned.\\par}";

// Reads standard output only; standard error comes through only where the command redirects it
// with 2>&1.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// The text without white space: where a PDF reader puts word gaps depends on glyph spacing.
std::string Squeezed(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\f' && c != '\r' && c != '\t') r += c;
    return r;
}

// command -v prints the location of each tool it finds, so empty output means neither tool is
// found.
bool HavePoppler() { return !Shell("command -v pdftotext pdfinfo").empty(); }

TEST(Render, PdfHasOnePagePerLayoutPageWithItsSizeAndText) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    test::TempTree t;
    // 12240 by 15840 twips, at 20 twips per point, gives the 612 by 792 points that pdfinfo must
    // report.
    const std::string in = t.File("two.rtf", kTwoSections), out = t.Root() + "two.pdf";
    const auto r = RunCli({"render", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    // With -f and -l, pdfinfo prints a size line for each of pages 1 and 2.
    const std::string info = Shell("pdfinfo -f 1 -l 2 '" + out + "'");
    // pdfinfo pads its labels with spaces, and these strings follow that layout exactly.
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    1 size:  612 x 792 pts"), std::string::npos) << info;
    // The landscape section swaps the sides: 15840 by 12240 twips is 792 by 612 points.
    EXPECT_NE(info.find("Page    2 size:  792 x 612 pts"), std::string::npos) << info;
    EXPECT_EQ(Squeezed(Shell("pdftotext -f 1 -l 1 '" + out + "' -")), "Firstpagetext.");
    EXPECT_EQ(Squeezed(Shell("pdftotext -f 2 -l 2 '" + out + "' -")), "Secondpage,turned.");
    const std::string fonts = Shell("pdffonts '" + out + "'");
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;  // Arial's stand-in, embedded
}

TEST(Render, PngPagesShowTheTextWhereLayoutPutIt) {
    test::TempTree t;
    const std::string in = t.File("one.rtf",
                                  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840"
                                  "\\margl1440\\margr1440\\margt1440\\margb1440\\pard\\fs48 MMMMMMMM\\par}");
    // The page number goes before the extension of the PNG name, so page 1 becomes one-1.png.
    const auto r = RunCli({"render", in, t.Root() + "one.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage img(QString::fromStdString(t.Root() + "one-1.png"));
    ASSERT_FALSE(img.isNull());
    // 8.5 by 11 inches at 96 dpi is 816 by 1056 pixels.
    EXPECT_EQ(img.size(), QSize(816, 1056));  // letter at the default 96 dpi
    // Counts the dark pixels in the half-open box x0..x1-1, y0..y1-1.
    auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    // 24-point capitals from the one-inch margin: ink in the first line box, nowhere else.
    EXPECT_GT(dark(96, 96, 400, 140), 500);
    // These empty bands, above 90, left of 93 and below 150, leave a few pixels of slack around
    // the line box.
    EXPECT_EQ(dark(0, 0, 816, 90), 0);
    EXPECT_EQ(dark(0, 0, 93, 1056), 0);
    EXPECT_EQ(dark(0, 150, 816, 1056), 0);
}

TEST(Render, PageRangesAndResolution) {
    test::TempTree t;
    const std::string in = t.File("two.rtf", kTwoSections);
    // Renders only page 2, at half the default resolution.
    auto r = RunCli({"render", in, t.Root() + "p.png", "-pages", "2-2", "-dpi", "48"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Page 1 is outside the range, so no p-1.png is written.
    EXPECT_FALSE(std::filesystem::exists(t.Path("p-1.png")));
    QImage second(QString::fromStdString(t.Root() + "p-2.png"));
    // Landscape letter, 11 by 8.5 inches, at 48 dpi is 528 by 408 pixels.
    EXPECT_EQ(second.size(), QSize(528, 408));  // landscape letter at 48 dpi
    // The document has two pages, so 3-4 selects none and the run fails with status 2.
    r = RunCli({"render", in, t.Root() + "q.pdf", "-pages", "3-4"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no pages in the range 3-4"), std::string::npos) << r.err;
}

TEST(Render, ErrorsExitWithStatusTwoAndAMessage) {
    test::TempTree t;
    const std::string in = t.File("two.rtf", kTwoSections);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case pairs the arguments with part of the expected message. The cases are a missing
    // input, an unwritable folder for each output type, a wrong extension, a missing output, a
    // zero dpi and a descending page range.
    const Case cases[] = {
        {{"render", t.Root() + "missing.rtf", t.Root() + "o.pdf"}, "could not be read"},
        {{"render", in, t.Root() + "no/such/folder/o.pdf"}, "cannot write"},
        {{"render", in, t.Root() + "no/such/folder/o.png"}, "cannot write"},
        {{"render", in, t.Root() + "o.txt"}, "must end with .pdf or .png"},
        {{"render", in}, "needs an input and an output"},
        {{"render", in, t.Root() + "o.png", "-dpi", "0"}, "-dpi needs"},
        {{"render", in, t.Root() + "o.png", "-pages", "3-1"}, "-pages needs"},
    };
    for (const Case& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The failed writes must not create the missing folders.
    EXPECT_FALSE(std::filesystem::exists(t.Path("no")));
}

TEST(Render, OnlyTheRenderProgramLoadsQt) {
    // LUMVEX_CLI_PATH is a string literal joined to the command at compile time; ldd lists the
    // shared libraries a program loads.
    const std::string cli = Shell("ldd '" LUMVEX_CLI_PATH "' 2>&1");
    // lumvex-render is looked for in the same folder as the command line program.
    const std::string render = Shell("ldd \"$(dirname '" LUMVEX_CLI_PATH "')/lumvex-render\" 2>&1");
    // Without "=>" ldd listed no libraries, for example for a static program, so there is nothing
    // to compare.
    if (cli.find("=>") == std::string::npos) GTEST_SKIP() << "ldd cannot read the programs";
    EXPECT_EQ(cli.find("libQt"), std::string::npos) << cli;
    EXPECT_NE(render.find("libQt6Gui"), std::string::npos) << render;
}

}  // namespace
}  // namespace lumvex
