// HTML reader: text, entities, charsets, blocks, lists, tables with spans and repairs, CSS.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/dump.h"
#include "io/doc_io.h"
#include "io/html/css_apply.h"
#include "io/html/css_parser.h"
#include "io/html/html_entities.h"
#include "io/html/html_reader.h"

namespace {

using namespace lumvex;

// The result of one read. The document sits behind a pointer, so it outlives the reader inside
// Load and moves out with the returned value; the reader's problem list is copied into the result.
struct Loaded {
    std::unique_ptr<TQzRTFDataCollection> doc = std::make_unique<TQzRTFDataCollection>();
    std::string text;  // texts of the paragraphs with text, "|" between
    std::vector<std::string> problems;
    std::string Dump() const { return DumpDocument(*doc); }
};

// Walks depth first: each paragraph, then its child paragraphs, then its next sibling. Paragraphs
// with no characters add neither text nor a "|", so the empty line inside a pre block leaves no
// trace; "<p>one<p>two" gives "one|two".
void CollectText(TParagraph* p, std::string& out) {
    for (; p; p = p->NextPar()) {
        if (p->CharCount() > 0) {
            if (!out.empty()) out += "|";
            out += Utf16ToUtf8(p->GetText());
        }
        CollectText(p->ChildPar(), out);
    }
}

// Parses html with a reader the test owns. The reader goes in through the load parameters, so its
// FProblems can be read after QzLoadFromStream returns. The format string also carries options, as
// in "HTML-usebbcodes,".
Loaded Load(std::string_view html, std::string_view format = "HTML") {
    Loaded l;
    l.doc->MakeRTFProps();
    TQzHTMLReader reader(l.doc.get());
    TQzViewStream in(html);
    TQzLoadParams p;
    p.FormatName = std::string(format);
    p.Reader = &reader;
    QzLoadFromStream(*l.doc, in, p);
    // The problems are copied here because the reader is a local that ends with this function.
    l.problems = reader.FProblems;
    // If the body has no paragraph, FirstParOrNull gives null; the loop in CollectText then stops
    // at once and the text stays empty.
    CollectText(l.doc->Body()->FirstParOrNull(), l.text);
    return l;
}

// The tests look for pieces of a dump rather than compare whole dumps, so unrelated dump lines may
// change without breaking them.
bool Has(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

TEST(HtmlReader, TextEntitiesAndBlanks) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"a &amp; b", "a & b"},
        {"&amp b", "&amp b"},                      // no ";": the text stays
        {"&nosuch; x", "&nosuch; x"},              // unknown name keeps its ";"
        {"&#x2019;&#8217;&rsquo;", "\u2019\u2019\u2019"},
        {"&#150;&#151;&#153;&#128;&euro;", "\u2013\u2014\u2122\u20ac\u20ac"},  // Windows-1252 positions
        {"&apos;&quot;", "'\""},
        {"&#12345678901234;", "\uFFFD"},           // ten digits and more are capped
        {"  a \r\n\t b  ", "a b"},
        {"<p>one<p>two", "one|two"},
        {"a<br> b", "a\nb"},
        {"x <b>y</b> z", "x y z"},
        {"<head><title>T</title></head>shown", "shown"},
        {"<script>var a = '<p>x</p>';</script>ok", "ok"},
        {"<style>p { color: red }</style>ok", "ok"},
        {"<select><option>no</option></select>yes", "yes"},
        {"<pre>\n a  b\n\nc</pre>", " a  b|c"},  // the empty line is an empty paragraph (not collected)
        {"<ul><li>a<li>b</ul>", "a|b"},
        {"1 < 2 <&> <3", "1 < 2 <&> <3"},             // "<" without a tag name is text
    };
    // Each case is a fresh document, and the streamed html names the failing input.
    for (const auto& c : cases) EXPECT_EQ(Load(c.html).text, c.text) << c.html;
}

TEST(HtmlReader, Charsets) {
    // The charset named in a meta element decodes the bytes that follow it, including the meta's
    // http-equiv form on the next line.
    EXPECT_EQ(Load("<meta charset=\"utf-8\">\xC3\xA9t\xC3\xA9").text, "\u00e9t\u00e9");
    EXPECT_EQ(Load("<meta http-equiv=content-type content=\"text/html; charset=windows-1251\">\xC4\xE0").text,
              "\u0414\u0430");
    EXPECT_EQ(Load("<meta charset=iso-8859-1>\xE9").text, "\u00e9");
    // A UTF-8 byte order mark selects UTF-8 without any meta element.
    EXPECT_EQ(Load("\xEF\xBB\xBF<p>\xE2\x82\xAC</p>").text, "\u20ac");
    // No charset named: text that is UTF-8 reads as UTF-8, other bytes as Windows-1252.
    EXPECT_EQ(Load("<p>\xC3\xA9</p>").text, "\u00e9");
    EXPECT_EQ(Load("<p>\xE9t\xE9</p>").text, "\u00e9t\u00e9");
    // The length 10 is given explicitly because the literal holds zero bytes, which would end a
    // plain C string. FF FE is the UTF-16 little-endian byte order mark.
    const std::string utf16le("\xFF\xFE<\0p\0>\0\xAC\x20", 10);
    EXPECT_EQ(Load(utf16le).text, "\u20ac");
    // Charset names map to Windows code pages: US-ASCII falls back to 1252, and an unknown name
    // gives 0.
    EXPECT_EQ(QzHTMLCharsetCodePage("US-ASCII"), 1252);
    EXPECT_EQ(QzHTMLCharsetCodePage("shift_jis"), 932);
    EXPECT_EQ(QzHTMLCharsetCodePage("ks_c_5601-1987"), 949);
    EXPECT_EQ(QzHTMLCharsetCodePage("latin2"), 28592);
    EXPECT_EQ(QzHTMLCharsetCodePage("x-unknown"), 0);
}

TEST(HtmlReader, CharacterFormatting) {
    const std::string d = Load("<b>B</b><i>I</i><font size=5>F</font><font size=\"14pt\">P</font>"
                               "<span style=\"font-weight:bold;color:#ff0000\">S</span>").Dump();
    EXPECT_TRUE(Has(d, "CharStyleMask:1;CharStyleON:1;")) << d;  // bold
    EXPECT_TRUE(Has(d, "CharStyleMask:2;CharStyleON:2;")) << d;  // italic
    // Sizes are in hundredths of a point: 14pt gives 1400.
    EXPECT_TRUE(Has(d, "CharFontSize:1800")) << d;               // size 5 = 18 pt
    EXPECT_TRUE(Has(d, "CharFontSize:1400")) << d;
    EXPECT_TRUE(Has(d, "CharColor:")) << d;
    // Formatting ends with its element, also when inner ones stay open.
    const std::string e = Load("<p><b>x<i>y</b>z</p>").Dump();
    EXPECT_TRUE(Has(e, "run 2+1\n")) << e;
}

TEST(HtmlReader, ParagraphCssAndCascade) {
    const std::string d = Load("<style>p.n { margin: 10pt 20pt } .c { text-align: center }</style>"
                               "<p class=n>m</p><div class=c>c</div><p style=\"text-indent:1in\">i</p>").Dump();
    // margin "10pt 20pt" sets top and bottom to 10pt (200 twips) and left and right to 20pt (400
    // twips), at 20 twips a point. Either order of the four pieces in the dump is accepted.
    EXPECT_TRUE(Has(d, "IndentLeft:400;IndentRight:400;SpaceBefore:200;SpaceAfter:200;") ||
                (Has(d, "SpaceBefore:200") && Has(d, "IndentLeft:400") && Has(d, "IndentRight:400")))
        << d;
    EXPECT_TRUE(Has(d, "Alignment:1")) << d;
    // An inline style sets text-indent: 1in is 1440 twips.
    EXPECT_TRUE(Has(d, "IndentFirst:1440")) << d;
}

TEST(HtmlReader, ListsNumberAndNest) {
    Loaded l = Load("<ol type=I><li>a<li>b<ol><li>c</ol></ol><ul><li>x<ul><li>y</ul></ul>");
    EXPECT_EQ(l.text, "a|b|c|x|y");
    const std::string d = l.Dump();
    // The nested ol makes a second numbering level.
    EXPECT_TRUE(Has(d, "NumberLevel:2")) << d;
    EXPECT_TRUE(Has(d, "IndentLeft:720")) << d;  // second level

    // "<li><p>": the item's first block shows its number, a further block does not.
    Loaded p = Load("<ol><li><p>one</p><p>more</p><li><p>two</ol>");
    ASSERT_EQ(p.text, "one|more|two");
    TParagraph* one = p.doc->Body()->FirstParOrNull();
    ASSERT_TRUE(one && one->NextPar() && one->NextPar()->NextPar());
    // Only the first block in an item carries a numbering style. The later block is indented to
    // line up with the item instead.
    EXPECT_GT(one->AGetDef(QzAT_NumberStyle, 0), 0);
    EXPECT_EQ(one->NextPar()->AGetDef(QzAT_NumberStyle, 0), 0);
    EXPECT_GT(one->NextPar()->AGetDef(QzAT_IndentLeft, 0), 0);
    // The second item counts as 2, even though a block without a number lies between the items.
    EXPECT_EQ(one->NextPar()->NextPar()->Number, 2);
}

TEST(HtmlReader, TablesSpansAndRepairs) {
    Loaded l = Load("<table border=1 width=\"50%\"><tr><td colspan=2>A</td><td rowspan=2>B</td></tr>"
                    "<tr><td width=\"50%\">c</td><td>d</td></tr></table>after");
    EXPECT_EQ(l.text, "A|B|c|d|after");
    const std::string d = l.Dump();
    // Percent widths are stored in hundredths: 50% gives 5000.
    EXPECT_TRUE(Has(d, "BoxWidth_PC:5000")) << d;
    EXPECT_TRUE(Has(d, "COLWIDTH_PC:5000")) << d;
    // colspan=2 makes a first cell and a merged cell; rowspan=2 marks B as first and the cell
    // below it as merged. Merged cells hold no text, so the text is "A|B|c|d|after".
    EXPECT_TRUE(Has(d, "[cell col-merge-first]")) << d;
    EXPECT_TRUE(Has(d, "[cell col-merge]")) << d;
    EXPECT_TRUE(Has(d, "[cell row-merge-first]")) << d;
    EXPECT_TRUE(Has(d, "[cell row-merge]")) << d;
    EXPECT_TRUE(Has(d, "BorderFlags:15")) << d;
    EXPECT_TRUE(l.problems.empty());

    // Repairs: a cell without a row, text between cells, a colspan beyond the column array.
    Loaded r = Load("<table>junk<td>x<td colspan=100000>y</table>");
    EXPECT_EQ(r.text, "x|y");
    EXPECT_NE(std::find(r.problems.begin(), r.problems.end(), "Forgotten <TR>"), r.problems.end());
    // A cell outside any table is reported, but its text is kept.
    Loaded w = Load("<td>x</td>");
    EXPECT_NE(std::find(w.problems.begin(), w.problems.end(), "Wrong Table closings"), w.problems.end());
    EXPECT_EQ(w.text, "x");
}

TEST(HtmlReader, NestingIsCapped) {
    std::string deep;
    // 3000 repeats of five open tags give 15000 unclosed elements. The text must still arrive, and
    // the cap shows up as a problem.
    for (int i = 0; i < 3000; ++i) deep += "<table><tr><td><div><b>";
    deep += "core";
    Loaded l = Load(deep);
    EXPECT_TRUE(Has(l.text, "core"));
    EXPECT_FALSE(l.problems.empty());
}

TEST(HtmlReader, ImagesAndLinks) {
    // A 1x1 PNG.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    const std::string d = Load("<img src=\"data:image/png;base64," + png + "\" width=10>"
                               "<a href=\"http://x/?a=1&amp;b=2\">link</a><a name=here>m</a>").Dump();
    // The data URI becomes an embedded picture. The &amp; in the href is decoded to & in the link
    // target, and the named anchor keeps its name.
    EXPECT_TRUE(Has(d, "embedded TQzOImage ext PNG bytes 70")) << d;
    EXPECT_TRUE(Has(d, "http://x/?a=1&b=2")) << d;
    EXPECT_TRUE(Has(d, "here")) << d;
    // Remote pictures are never fetched: the reference stays.
    const std::string r = Load("<img src=\"http://example.invalid/a.png\" alt=A>").Dump();
    EXPECT_TRUE(Has(r, "http://example.invalid/a.png")) << r;
}

TEST(HtmlReader, BBCodes) {
    // The "-usebbcodes," option turns on bracket codes. An unknown code such as [foo] stays as
    // text, [b] becomes bold, and [url=...] becomes a link.
    const std::string d = Load("[b]x[/b] [foo] [url=http://a]l[/url]", "HTML-usebbcodes,").Dump();
    EXPECT_TRUE(Has(d, "[foo]")) << d;
    EXPECT_TRUE(Has(d, "CharStyleON:1")) << d;
    EXPECT_TRUE(Has(d, "http://a")) << d;
    EXPECT_EQ(Load("[b]x[/b]").text, "[b]x[/b]");  // off by default
}

TEST(Css, AtomsUnitsAndNames) {
    TQzCSSParserStyle s;
    s.SetAsString(u"font-size: 12pt; margin: 1in 2cm 10mm 96px; color: rgb(255, 0, 0); "
                  u"font-family: 'Times New Roman', serif; background: url(\"a.png\"); width: 50%; bogus: 1");
    // There are seven declarations, and the unknown "bogus" one is kept too, as a custom element
    // at index 6.
    ASSERT_EQ(s.ElementCount(), 7);
    EXPECT_EQ(s.GetElements(0)->FCSSType, qzcss_font_size);
    // GetTwipValue takes the value index, a default, and the pixels per inch: 12pt gives 240
    // twips.
    EXPECT_EQ(s.GetElements(0)->GetTwipValue(0, 0, 96), 240);
    const auto* m = s.GetElement(qzcss_margin);
    EXPECT_EQ(m->GetTwipValue(0, 0, 96), 1440);
    // 2cm is 2/2.54 inch, about 1133.9 twips, rounded to 1134; 10mm gives 567; 96px at 96 per inch
    // is one inch, 1440.
    EXPECT_EQ(m->GetTwipValue(1, 0, 96), 1134);
    EXPECT_EQ(m->GetTwipValue(2, 0, 96), 567);
    EXPECT_EQ(m->GetTwipValue(3, 0, 96), 1440);
    // An index past the margin's four values returns the given default.
    EXPECT_EQ(m->GetTwipValue(9, kQzCSSNoValue, 96), kQzCSSNoValue);
    // rgb(255, 0, 0) is normalized to a lowercase hex color.
    EXPECT_EQ(s.GetElement(qzcss_color)->GetAtoms(0)->sValue, u"#ff0000");
    EXPECT_EQ(s.GetElement(qzcss_font_family)->GetAtoms(0)->Typ, qzcaString);
    EXPECT_EQ(s.GetElement(qzcss_background)->GetAtoms(0)->Typ, qzcaUrl);
    EXPECT_EQ(s.GetElement(qzcss_background)->GetAtoms(0)->sValue, u"a.png");
    EXPECT_EQ(s.GetElement(qzcss_width)->GetAtoms(0)->Typ, qzcaPercent);
    EXPECT_EQ(s.GetElements(6)->FCSSType, qzcss_custom_defined);
    EXPECT_EQ(QzCSSNameOf(u"style-parent"), qzcss_style_parent);
    EXPECT_STREQ(QzCSSNameText(qzcss_z_index), "z-index");

    TQzCSSParser p;
    p.SetAsString(u"<!-- /* c */ h1, h2 { color: red } p.x{margin:0} @media print { p { color: blue } } -->");
    EXPECT_NE(p.FindStyle(u"h2"), nullptr);
    EXPECT_NE(p.FindStyle(u"p.x"), nullptr);
    EXPECT_EQ(p.FindStyle(u"p"), nullptr);  // media rules are no styles
    TQzCSSParserStyle bad;
    // A declaration missing its colon and a quote left open clear AllOK.
    bad.SetAsString(u"color red; x: 'unclosed");
    EXPECT_FALSE(bad.AllOK);
}

TEST(Css, ListStyleKeywords) {
    const struct { const char16_t* css; int mode; } cases[] = {
        {u"list-style: disc", 24}, {u"list-style: circle", 19}, {u"list-style-type: decimal", 1},
        {u"list-style: upper-roman inside", 2}, {u"list-style: none", 0}, {u"list-style: square", 24},
    };
    for (const auto& c : cases) {
        TQzCSSParserStyle s;
        s.SetAsString(c.css);
        EXPECT_EQ(QzCSSListStyleMode(s.FElemements[0]), c.mode) << Utf16ToUtf8(c.css);
    }
}

}  // namespace
