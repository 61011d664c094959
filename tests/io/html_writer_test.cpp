// HTML writer: markup of paragraphs, lists, tables and characters, options, and what the reader makes of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/dump.h"
#include "io/doc_io.h"

namespace {

using namespace lumvex;

// The input is always read as "HTML"; only the write uses format. A failed read is reported but
// still written out.
std::string Write(std::string_view html, std::string_view format = "HTML") {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    EXPECT_TRUE(QzSetANSIString(doc, html, "HTML"));
    return QzAsANSIString(doc, format);
}

// Reads like Write, then dumps the model, so two html texts can be compared by what the reader
// builds from them.
std::string DumpOf(std::string_view html) {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    QzSetANSIString(doc, html, "HTML");
    return DumpDocument(doc);
}

bool Has(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

TEST(HtmlWriter, Markup) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"it's \"q\" <&>", "it&#39;s &#34;q&#34; &lt;&amp;&gt;"},  // the apostrophe is not a double quote
        {"<p style=\"white-space:pre\">a  b</p>", "white-space:pre-wrap;\">a  b</div>"},  // blanks a page would collapse stay
        {"<div>x</div><div>&nbsp;</div>", "<div>&nbsp;</div>"},    // an empty paragraph holds a no-break space
        {"<ol type=I><li>x</ol>", "<ol type=\"I\">\r\n<li>x</li>\r\n</ol>"},
        {"<ul><li>x</ul>", "<ul style=\"list-style-type:disc;\">"},
        {"<ul type=circle><li>x</ul>", "list-style-type:circle;"},
        {"<ol start=4><li>x</ol>", "<ol type=\"1\" start=\"4\">"},
        {"<b><i><u>x</u></i></b>", "<u><i><b>x</b></i></u>"},  // opened u,s,i,b,sup,sub and closed in reverse
        {"<table border=1><tr><td>a<td>b</table>", "<table border=\"1\""},
        {"<table><tr><td colspan=2>a<tr><td>b<td>c</table>", "<td colspan=\"2\""},
        {"<table><tr><td rowspan=2>a<td>b<tr><td>c</table>", "<td rowspan=\"2\""},
        {"<a href=\"x.html#p\" title=\"T&amp;C\">l</a><a name=p>m</a>", "<a href=\"x.html#p\" title=\"T&amp;C\">l</a>"},
        {"<a name=p>m</a>", "<a name=\"p\" id=\"p\">m</a>"},
        {"x<br>y", "x<br>y"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "&#8364; &#128512;"},
    };
    // The meta prefix makes the input bytes read as UTF-8. Characters outside ASCII are then
    // written as decimal references of their code points, e.g. 8364 for the euro sign. Write runs
    // a second time only to show the output on failure.
    for (const auto& c : cases) EXPECT_TRUE(Has(Write(std::string("<meta charset=utf-8>") + c.in), c.out))
        << c.in << "\n" << Write(std::string("<meta charset=utf-8>") + c.in);
}

TEST(HtmlWriter, XhtmlQuotesEveryAttribute) {
    // XHTML output has self-closing empty elements and the numeric &#160; in place of &nbsp;.
    // Every attribute value is quoted, so no "=1" appears.
    const std::string x = Write("<table border=1><tr><td width=50%>a<br>b</td></tr></table><hr><p>&nbsp;</p>", "XHTML");
    EXPECT_TRUE(x.starts_with("<!DOCTYPE html>")) << x;
    EXPECT_TRUE(Has(x, "xmlns=\"http://www.w3.org/1999/xhtml\"")) << x;
    EXPECT_TRUE(Has(x, "<br/>")) << x;
    EXPECT_TRUE(Has(x, "<hr/>")) << x;
    EXPECT_TRUE(Has(x, "&#160;")) << x;
    EXPECT_FALSE(Has(x, "&nbsp;")) << x;
    EXPECT_FALSE(Has(x, "cellpadding")) << x;
    EXPECT_FALSE(Has(x, "=1")) << x;
}

TEST(HtmlWriter, OptionsChangeTheMarkup) {
    // Options follow the format name as "-name,". "noautonbsp" leaves the empty paragraph truly
    // empty.
    EXPECT_TRUE(Has(Write("<div>x</div><div>&nbsp;</div>", "HTML-noautonbsp,"), "<div></div>"));
    EXPECT_TRUE(Has(Write("<ol type=A><li>x</ol>", "HTML-dontwritelisttype,"), "<ol>\r\n"));
    EXPECT_TRUE(Has(Write("<font color=red size=5>x</font>", "HTML-writefont,"), "<font"));
    // Without style attributes, the alignment goes out as an align attribute.
    EXPECT_TRUE(Has(Write("<p align=center>x</p>", "HTML-dontwritestyleparam,"), " align=\"center\""));
}

// What is written reads back to the same model, and writing that again gives the same bytes.
TEST(HtmlWriter, ReadWriteReadIsStable) {
    const char* docs[] = {
        "<h1>Title</h1><p style=\"text-align:center;margin-left:20pt\">a <b>bold <i>both</i></b> and "
        "<span style=\"color:#ff0000;font-size:14pt\">red</span></p>",
        "<ol><li>one<li>two<ol type=a><li>x</ol><li>three</ol><ul><li>u</ul><p>after</p>",
        "<table border=1 width=\"80%\"><tr><td colspan=2 width=\"50%\">a</td><td rowspan=2>b</td></tr>"
        "<tr><td>c</td><td><table><tr><td>n</td></tr></table></td></tr></table>",
        "<pre>  code\n\tx</pre><p>&nbsp;</p><p>x &amp; y&#160;z</p><hr>",
        "<p><a href=\"http://a/?b=1&amp;c=2\">link</a> <a name=\"m\">mark</a></p>",
        "<ol><li><p>one</p><p>more</p></li><li><p>two</p></li></ol><ol start=7><li>seven</ol>",
    };
    for (const char* d : docs) {
        // Only later writes must be stable: the first write may differ from the input. Comparing
        // the dumps too checks the model, not just the bytes.
        const std::string once = Write(d);
        const std::string twice = Write(once);
        EXPECT_EQ(once, twice) << d;
        EXPECT_EQ(DumpOf(once), DumpOf(twice)) << d;
    }
}

}  // namespace

namespace {

// Pictures are "data:" URIs, or with "-dontembedimages," files beside the output.
TEST(HtmlWriter, PicturesInlineOrBesideTheOutput) {
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    const std::string page = "<p>x<img src=\"data:image/png;base64," + png + "\" alt=\"dot\"></p>";
    // Only the first 40 characters of the Base64 text are checked, which is enough to show the
    // data was written inline.
    EXPECT_TRUE(Has(Write(page), "src=\"data:image/png;base64," + png.substr(0, 40))) << Write(page);

    // The process id in the directory name keeps parallel runs from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("lumvex-html-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    ASSERT_TRUE(QzSetANSIString(doc, page, "HTML"));
    // With "-dontembedimages," the picture goes to a file named after the output plus a counter,
    // here out_0001.png, and the img tag refers to that file.
    ASSERT_TRUE(QzSaveToFile(doc, (dir / "out.html").string(), "HTML-dontembedimages,"));
    std::ifstream in(dir / "out.html", std::ios::binary);
    // Reads the whole saved file in binary, so the written line ends are kept.
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(Has(html, "src=\"out_0001.png\"")) << html;
    EXPECT_TRUE(std::filesystem::exists(dir / "out_0001.png"));
    EXPECT_FALSE(Has(html, "base64"));
    std::filesystem::remove_all(dir);
}

}  // namespace
