// RTF writer: header tables, escaping, attribute differences, tables and nested rows, fields, options, round trips.
#include <gtest/gtest.h>

#include <regex>

#include "document/dump.h"
#include "io/doc_io.h"
#include "io/registry.h"
#include "io/rtf_words.h"
#include "io/rtf_writer.h"
#include "writer_test_support.h"

namespace lumvex {
namespace {

using iotest::AddTable;
using iotest::MakeDoc;
using iotest::SetParagraphs;

// Forwards to the shared helper with the writer options string and the store flags.
std::string Write(TQzRTFDataCollection& doc, const std::string& options = "", TStoreOptions store = 0) {
    return iotest::WriteRtf(doc, options, store);
}

// Builds a character attribute with every code set to its value, cut to 16 bits. Returns the index
// the document's attribute list gives it, which is the number stored on text runs.
std::uint32_t Attr(TQzRTFDataCollection& doc, std::initializer_list<std::pair<int, int>> values) {
    TQzCharAttr ca;
    for (const auto& [code, v] : values) ca.Set(code, static_cast<std::uint16_t>(v));
    return static_cast<std::uint32_t>(doc.RTFProps()->Attributes().GetIndex(ca));
}

// Tests whether a fragment appears anywhere in the output.
bool Has(const std::string& out, const std::string& fragment) { return out.find(fragment) != std::string::npos; }

TEST(RTFWriter, HeaderTables) {
    auto doc = MakeDoc();
    TQzRTFProps& props = *doc->RTFProps();
    // The braces in the font name must come out escaped in the font table.
    const int font = props.AddFontName(u"Times {New}");
    const int red = props.AddColor(255, 0, 0);
    TParagraph* p = SetParagraphs(*doc, {u""})[0];
    p->Insert(0, u"x", Attr(*doc, {{QzAT_CharFont, font}, {QzAT_CharColor, red}}));
    doc->Variables().AddString(u"title", u"T\u00e9st {1}", false);
    doc->Variables().AddString(u"custom", u"v", false);
    const std::string out = Write(*doc);
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the header words.
    EXPECT_EQ(out.rfind("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720", 0), 0u) << out;
    EXPECT_TRUE(Has(out, "{\\fonttbl{\\f0\\fcharset0 ")) << out;
    EXPECT_TRUE(Has(out, "{\\f" + std::to_string(font) + "\\fcharset0 Times \\{New\\};}")) << out;
    // The colour table starts with an empty entry, so the first added colour, red, is referenced
    // as \cf1.
    EXPECT_TRUE(Has(out, "{\\colortbl;\\red255\\green0\\blue0;}")) << out;
    EXPECT_TRUE(Has(out, "\\paperw12240")) << out;
    EXPECT_TRUE(Has(out, "{\\*\\generator Zorvane_9.3-QZX;}")) << out;
    EXPECT_TRUE(Has(out, "{\\title T\\u233 ?st \\{1\\}}")) << out;
    // A custom variable becomes a user property with proptype30 and its value in staticval.
    EXPECT_TRUE(Has(out, "{\\propname custom}\\proptype30{\\staticval v}")) << out;
    EXPECT_TRUE(Has(out, "\\f" + std::to_string(font) + "\\cf1 x\\par")) << out;
    // The document's closing brace is followed by CR LF as the last bytes.
    EXPECT_EQ(out.substr(out.size() - 3), "}\r\n");
}

TEST(RTFWriter, BodyTextEscaping) {
    const struct {
        std::u16string text;
        const char* options;
        const char* expected;
    } cases[] = {
        {u"a{b}c\\d", "", "a\\{b\\}c\\\\d"},
        {u"\u00e9\u20ac", "", "\\'E9\\'80"},
        {u"\u00b1", "", "\\u177 ?"},
        {u"\u4e2d", "", "\\u20013 ?"},
        {u"\ue000", "", "\\u-8192 ?"},  // above 32767: negative
        {u"a\tb", "", "a\\tab b"},
        {u"\u00e9", "-asciimode,", "\\u233 ?"},
        {u"\u0416", "-codepage1251,", "\\'C6"},
    };
    // Each case writes a one-paragraph document. For example, U+E000 is 57344, above 32767, so it
    // is written as 57344 - 65536 = -8192.
    for (const auto& c : cases) {
        auto doc = MakeDoc();
        SetParagraphs(*doc, {c.text});
        const std::string out = Write(*doc, c.options);
        EXPECT_TRUE(Has(out, std::string(c.expected) + "\\par")) << c.expected << "\n" << out;
    }
}

// Each run's attributes are compared with those of the run before it.
TEST(RTFWriter, OnlyAttributeDifferencesAreWritten) {
    auto doc = MakeDoc();
    TParagraph* p = SetParagraphs(*doc, {u""})[0];
    const std::uint32_t bold = Attr(*doc, {{QzAT_CharStyleON, QzSTY(afsBold)}, {QzAT_CharStyleMask, QzSTY(afsBold)}});
    const std::uint32_t boldItalic = Attr(*doc, {{QzAT_CharStyleON, QzSTY(afsBold) | QzSTY(afsItalic)},
                                                 {QzAT_CharStyleMask, QzSTY(afsBold) | QzSTY(afsItalic)}});
    const std::uint32_t big = Attr(*doc, {{QzAT_CharFontSize, 2400}});
    p->Append(u"a", 0u);
    p->Append(u"b", bold);
    p->Append(u"c", boldItalic);
    p->Append(u"d", bold);
    // A size of 2400 is written as \fs48, that is 2400 / 50 half-points.
    p->Append(u"e", big);
    p->Append(u"f", 0u);
    const std::string out = Write(*doc);
    // Italic is no longer stated for "d" (not stated as off), so only "\\plain" can say so.
    EXPECT_TRUE(Has(out, "\\plain a\\b b\\i c\\plain\\b d\\plain\\fs48 e\\plain f\\par")) << out;
}

TEST(RTFWriter, ParagraphProperties) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"one", u"two"});
    pars[0]->ASet(QzAT_IndentLeft, 360);
    pars[0]->ASet(QzAT_IndentFirst, -180);
    pars[0]->ASet(QzAT_SpaceAfter, 120);
    pars[0]->ASet(QzAT_Alignment, 1);
    // A line height of 150 is written as \sl360\slmult1, 150 % of a 240-twip single line.
    pars[0]->ASet(QzAT_LineHeight, 150);
    pars[0]->ASet(QzAT_ParKeepN, 1);
    pars[0]->TabstopAdd(2880, tkRight, tkDots, 0);
    pars[1]->IncludeProp(paprNewPage);
    pars[1]->SetText(u"a\nb");
    const std::string out = Write(*doc);
    EXPECT_TRUE(Has(out, "\\pard\\plain\\li360\\fi-180\\sa120\\sl360\\slmult1\\tqr\\tldot\\tx2880\\qc\\keepn one\\par"))
        << out;
    // paprNewPage writes \page before the paragraph. A line break inside the text is written as
    // \line.
    EXPECT_TRUE(Has(out, "\\page\\pard\\plain a\\line b\\par")) << out;
    doc->StartNewSection(pars[1])->SetSelect(qzsec_Margins);
    // The paragraph name is written as an ignorable qzparname group with its braces escaped.
    pars[1]->ASetStringPropW(QzAT_PAR_NAME, u"n{1}");
    const std::string sect = Write(*doc);
    // The section break ends the paragraph before it.
    EXPECT_TRUE(Has(sect, "one\\sect\\sectd\\sbkpage\\marglsxn1880\\margrsxn1880")) << sect;
    EXPECT_TRUE(Has(sect, "{\\*\\qzparname{n\\{1\\}}}a\\line")) << sect;
    // The "-nopageinfo," option leaves out section breaks entirely.
    EXPECT_FALSE(Has(Write(*doc, "-nopageinfo,"), "\\sect"));
}

TEST(RTFWriter, StyleSheetHoldsUsedStyles) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"h"});
    // Only styles used by some paragraph reach the style sheet; "Unused" is added to check that it
    // does not.
    TQzRTFStyleElement* st = doc->RTFProps()->ParStyles().Add(u"Heading");
    st->ASet(QzAT_SpaceBefore, 240);
    doc->RTFProps()->ParStyles().Add(u"Unused");
    pars[0]->SetStyle(st, false, false);
    const std::string id = std::to_string(st->id());
    const std::string out = Write(*doc);
    EXPECT_TRUE(Has(out, "{\\stylesheet\r\n{\\s" + id + "\\sb240 Heading;}}")) << out;
    EXPECT_FALSE(Has(out, "Unused"));
    // The paragraph names its style by id right after \pard\plain.
    EXPECT_TRUE(Has(out, "\\pard\\plain\\s" + id + " h\\par")) << out;
    EXPECT_FALSE(Has(Write(*doc, "-nostyletable,"), "stylesheet"));
}

TEST(RTFWriter, TableRowsCellsAndWidths) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"before", u"after"});
    TParagraph* table = AddTable(pars[0], 2, 2);
    // This is the reverse of the reader's rule: 10000 hundredths of a percent are written as 5000
    // fiftieths.
    table->ASet(QzAT_BoxWidth_PC, 10000);
    TParagraph* row0 = table->ChildPar();
    row0->ChildPar()->ASet(QzAT_COLWIDTH, 1000);
    row0->ChildPar()->NextPar()->ASet(QzAT_COLWIDTH, 2000);
    const std::string out = Write(*doc);
    EXPECT_TRUE(Has(out, "{\\trowd\\trleft0\\trftsWidth2\\trwWidth5000")) << out;  // 100 % stays 100 %
    // Each cellx is cumulative from trleft0: the first edge is 1000, the second 1000 + 2000 =
    // 3000.
    EXPECT_TRUE(Has(out, "\\clwWidth1000\\cellx1000")) << out;  // no alignment word for an unset alignment
    EXPECT_TRUE(Has(out, "\\clwWidth2000\\cellx3000")) << out;
    EXPECT_TRUE(Has(out, "\\pard\\intbl\\plain r0c0\\cell")) << out;
    EXPECT_TRUE(Has(out, "r1c1\\cell\r\n\\row}")) << out;
    // \tblstart is a word of the document's own that is written next to the standard table words.
    EXPECT_TRUE(Has(out, "\\tblstart")) << out;
    // The table follows the paragraph it was added after and comes before the next one.
    EXPECT_LT(out.find("before"), out.find("r0c0"));
    EXPECT_LT(out.find("r1c1"), out.find("after"));
}

TEST(RTFWriter, NestedRowsMergesAndPaddings) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"x"});
    TParagraph* table = AddTable(pars[0], 1, 3);
    TParagraph* c0 = table->ChildPar()->ChildPar();
    TParagraph* c1 = c0->NextPar();
    TParagraph* c2 = c1->NextPar();
    // The third cell is marked as merged into the one before it, so the second cell must start the
    // merge with \clmgf.
    c2->IncludeProp(paprColMerge);
    c1->ASet(QzAT_PaddingLeft, 100);
    c1->ASet(QzAT_VertAlignment, 1);
    // A table inside the first cell.
    TParagraph* inner = TParagraph::CreateTable(c0->AppendChild());
    // The inner table gets one row of two cells, which are written at itap2.
    TParagraph* irow = inner->AppendNewRow(true);
    irow->AppendNewCell(true)->SetText(u"in1");
    irow->AppendNewCell(true)->SetText(u"in2");
    const std::string out = Write(*doc);
    EXPECT_TRUE(Has(out, "\\pard\\intbl\\itap2\\plain in1\\nestcell")) << out;
    EXPECT_TRUE(Has(out, "{\\*\\nesttableprops\\trowd\\trleft0")) << out;
    EXPECT_TRUE(Has(out, "\\nestrow}}")) << out;
    EXPECT_TRUE(Has(out, "\\clmgf\\clpadfl3")) << out;
    EXPECT_TRUE(Has(out, "\\clmrg")) << out;
    // A padding of 100 is written in twips, with \clpadfl3 stating the unit. A vertical alignment
    // of 1 is written as \clvertalc.
    EXPECT_TRUE(Has(out, "\\clpadfl3\\clpadl100\\clvertalc")) << out;
    // The outer cell ends after its nested table with an empty paragraph.
    EXPECT_LT(out.find("\\nestrow}}"), out.find("\\pard\\intbl\\cell"));
    EXPECT_LT(out.find("\\pard\\intbl\\cell"), out.find("r0c1\\cell"));
}

TEST(RTFWriter, FieldsBookmarksAndHeaders) {
    auto doc = MakeDoc();
    TParagraph* p = SetParagraphs(*doc, {u"link"})[0];
    // The hyperlink is an opening and a closing object that are used as a pair around the text
    // "link".
    auto open = std::make_unique<TQzTextObj>(qzobjHyperlink);
    open->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
    open->SetSource(u"http://x/\u00e9");
    auto close = std::make_unique<TQzTextObj>(qzobjHyperlink);
    close->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
    const std::uint32_t bold = Attr(*doc, {{QzAT_CharStyleON, QzSTY(afsBold)}, {QzAT_CharStyleMask, QzSTY(afsBold)}});
    p->SetText(u"link", bold);
    // The opening object is inserted before the text and the closing one after it, both bold.
    p->Insert(0, std::move(open), bold, 2);
    p->Insert(p->CharCount(), std::move(close), bold, 3);
    p->Append(u"!", bold);
    // A single bookmark object is written as a start group and an end group with the same name.
    auto mark = std::make_unique<TQzTextObj>(qzobjBookmark);
    mark->SetName(u"here");
    p->AppendObject(std::move(mark), 0u);
    auto merge = std::make_unique<TQzTextObj>(qzobjMergeField);
    merge->SetName(u"NAME");
    p->AppendObject(std::move(merge), 0u);
    // Setting text on the first paragraph of the header for all pages makes the writer emit a
    // header group.
    doc->Get(qzIsHeader, qzraOnAllPages, u"")->FirstPar()->SetText(u"Head");
    const std::string out = Write(*doc);
    // The group restores the attributes, so bold is stated again after it.
    EXPECT_TRUE(Has(out, "{\\field{\\*\\fldinst HYPERLINK \"http://x/\\u233 ?\"}{\\fldrslt link}}!")) << out;
    EXPECT_TRUE(Has(out, "{\\*\\bkmkstart here}{\\*\\bkmkend here}")) << out;
    EXPECT_TRUE(Has(out, "{\\field{\\*\\fldinst MERGEFIELD NAME}{\\fldrslt }}")) << out;
    EXPECT_TRUE(Has(out, "{\\header{\\pard\\plain Head\\par")) << out;
    // The "-onlybody," option writes no header or footer groups.
    EXPECT_FALSE(Has(Write(*doc, "-onlybody,"), "{\\header{"));
    const std::string removed = Write(*doc, "-remove_fldrslt,");
    // With "-remove_fldrslt," the field keeps its instruction but loses its result group, so the
    // text "link" is gone.
    EXPECT_TRUE(Has(removed, "{\\field{\\*\\fldinst HYPERLINK \"http://x/\\u233 ?\"}}")) << removed;
    EXPECT_FALSE(Has(removed, "link}"));
}

// Every control word written must be one the reader knows.
TEST(RTFWriter, WritesOnlyKnownWords) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"a\tb\u00e9", u"c"});
    // Borders, shading, character styles, table borders, row merges and a footer are set so that
    // many kinds of words are written.
    pars[0]->ASet(QzAT_BorderFlags, 0xF);
    pars[0]->ASet(QzAT_ShadingValue, 50);
    pars[0]->Append(u"u", Attr(*doc, {{QzAT_CharStyleON, QzSTY(afsUnderline) | QzSTY(afsSuper) | QzSTY(afsHidden)},
                                       {QzAT_CharStyleMask, 0x7FFF},
                                       {QzAT_UnderlineMode, qzulDouble},
                                       {QzAT_CharSpacing, 20},
                                       {QzAT_CharLevel, 32768 + 4},
                                       {QzAT_CharBGColor, 3}}));
    TParagraph* t = AddTable(pars[0], 2, 2);
    t->ChildPar()->ASet(QzAT_BorderFlags, 0x1FF);
    t->ChildPar()->ChildPar()->ASet(QzAT_BorderFlags, 0xF);
    t->ChildPar()->ChildPar()->IncludeProp(paprRowMergeFirst);
    t->ChildPar()->NextPar()->ChildPar()->IncludeProp(paprRowMerge);
    doc->Get(qzIsFooter, qzraOnFirstPage, u"")->FirstPar()->SetText(u"F");
    for (const char* options : {"", "-writehighlight,-cellmaxwidth,"}) {
        const std::string out = Write(*doc, options);
        // The pattern takes the letters after each backslash. They are lowercased before lookup
        // because the reader's table holds lower-case names.
        const std::regex word("\\\\([a-zA-Z]+)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
            const std::string w = QzLowerAscii((*it)[1].str());
            if (w == "rtf" || w == "ansi") continue;  // the file's signature
            EXPECT_NE(FindRTFTag(w), nullptr) << w;
        }
        // Equal numbers of opening and closing braces: escaped braces in text would count on both
        // sides alike only if they also match, and this document has none.
        EXPECT_EQ(std::count(out.begin(), out.end(), '{'),
                  std::count(out.begin(), out.end(), '}'))
            << out;
    }
}

TEST(RTFWriter, OptionTable) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"t"});
    // The background colour and character style 1 are what the \cb, \highlight and \cs1 cases look
    // for.
    pars[0]->Append(u"bg", Attr(*doc, {{QzAT_CharBGColor, 4}, {QzAT_CharStyleSheet, 1}}));
    AddTable(pars[0], 1, 1);
    doc->Get(qzIsHeader, qzraNamed, u"n")->FirstPar()->SetText(u"named");
    const struct {
        const char* options;
        TStoreOptions store;
        const char* fragment;
        bool present;
    } cases[] = {
        {"", 0, "\\cb", true},
        {"-writehighlight,", 0, "\\highlight", true},
        {"", 0, "\\cs1", true},
        {"-nocharstyles,", 0, "\\cs1", false},
        {"", 0, "\\tblstart", true},
        {"-ignoretablesetags,", 0, "\\tblstart", false},
        {"-nozorvaneprops,", 0, "\\tblstart", false},
        {"-cellmaxwidth,", 0, "\\trftsWidth2\\trwWidth5000", true},
        {"", 0, "{\\*\\qzheader7{", true},
        {"-onlystandardheadfoot,", 0, "named", false},
        {"", QzOpt(soNoZorvaneHeaderFooterRTF), "named", false},
        {"", QzOpt(soNoRTFStartTags), "{\\rtf1", false},
        {"", QzOpt(soNoFontTable), "\\fonttbl", false},
        {"", QzOpt(soNoColorTableInRTF), "\\colortbl", false},
        {"", QzOpt(soNoPageFormatInRTF), "\\paperw", false},
        {"", QzOpt(soNoHeaderText), "named", false},
    };
    // Each row says whether the fragment must appear with the given option string or store flag.
    for (const auto& c : cases) {
        const std::string out = Write(*doc, c.options, c.store);
        EXPECT_EQ(Has(out, c.fragment), c.present) << c.options << " " << c.store << " " << c.fragment << "\n" << out;
    }
    // A fragment has neither the start group nor its closing brace.
    const std::string frag = Write(*doc, "", QzOpt(soNoRTFStartTags));
    EXPECT_EQ(frag.back(), '}');
    EXPECT_EQ(std::count(frag.begin(), frag.end(), '{'), std::count(frag.begin(), frag.end(), '}'));
}

TEST(RTFWriter, DeterministicAndRegistered) {
    auto doc = MakeDoc();
    auto pars = SetParagraphs(*doc, {u"a", u"b"});
    AddTable(pars[0], 2, 3);
    // Writing the same document twice gives identical bytes.
    EXPECT_EQ(Write(*doc), Write(*doc));
    // Writing through the general "RTF" export gives the same bytes as the writer used directly.
    EXPECT_EQ(QzAsANSIString(*doc, "RTF"), Write(*doc));
    // The environment returns this writer's class for the format name "DOC".
    EXPECT_EQ(TZorvaneBasicEnviroment::Default().GetWriterClass("DOC", ""), &TQzRTFWriterEx::Class());
}

TEST(RTFWriter, FailingStreamFailsTheWrite) {
    auto doc = MakeDoc();
    // 2000 paragraphs make output far longer than any of the limits below.
    std::vector<std::u16string> many(2000, u"some text of a paragraph");
    SetParagraphs(*doc, many);
    // A stream that accepts 0, 10 or 9000 bytes fails partway, and WriteText must report that with
    // false.
    for (std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{9000}}) {
        TQzRTFWriterEx w(doc.get());
        iotest::TLimitedStream s(limit);
        EXPECT_FALSE(w.WriteText(s, nullptr)) << limit;
    }
}

// Written and read back: the reader fills in what RTF always states (fonts, cell widths), so the
// model read back must be a fixed point: writing and reading it again gives the same dump.
TEST(RTFWriter, RoundTripThroughReader) {
    const auto& readers = TZorvaneBasicEnviroment::Default().Readers();
    // The test is skipped when no registered reader accepts the RTF format name.
    if (std::none_of(readers.begin(), readers.end(), [](auto r) { return r->AcceptsFormatName("RTF"); }))
        GTEST_SKIP() << "no RTF reader";
    // Writes the document, loads the RTF into a new document and returns it. A failed load is
    // reported but still returns the document.
    auto readBack = [](TQzRTFDataCollection& doc) {
        const std::string rtf = Write(doc);
        auto back = MakeDoc();
        TQzViewStream s(rtf);
        TQzLoadParams params;
        params.FormatName = "RTF";
        EXPECT_TRUE(QzLoadFromStream(*back, s, params)) << rtf;
        return back;
    };
    // The variants build on each other: 1 adds bold, an indent and alignment; 2 a table; 3 a table
    // nested in its first cell; 4 a named third paragraph that starts a landscape section on a new
    // page.
    for (int variant = 0; variant < 5; ++variant) {
        auto doc = MakeDoc();
        auto pars = SetParagraphs(*doc, {u"plain \u00e9\u4e2d{}\\", u"second"});
        if (variant >= 1) {
            pars[1]->Append(u" bold", Attr(*doc, {{QzAT_CharStyleON, QzSTY(afsBold)}, {QzAT_CharStyleMask, QzSTY(afsBold)}}));
            pars[0]->ASet(QzAT_IndentLeft, 720);
            pars[0]->ASet(QzAT_Alignment, 2);
        }
        if (variant >= 2) AddTable(pars[0], 2, 2);
        if (variant >= 3) {
            TParagraph* cell = pars[0]->NextPar()->ChildPar()->ChildPar();
            TParagraph* inner = TParagraph::CreateTable(cell);
            inner->AppendNewRow(true)->AppendNewCell(true)->SetText(u"nested");
        }
        if (variant >= 4) {
            TParagraph* third = pars[1]->AppendNewPar(true);
            third->SetText(u"third");
            TQzRTFSectionProps* sec = doc->StartNewSection(third);
            sec->SetSelect(qzsec_PageSize | qzsec_Margins);
            sec->SetLandscape(true);
            third->IncludeProp(paprNewPage);
            third->ASetStringPropW(QzAT_PAR_NAME, u"named");
        }
        auto once = readBack(*doc);
        auto twice = readBack(*once);
        // The first read fills in what RTF always states. A second round trip must then change
        // nothing in the dump.
        EXPECT_EQ(DumpDocument(*twice), DumpDocument(*once)) << variant << "\n" << Write(*once);
        // The plain text must survive the first round trip unchanged.
        EXPECT_EQ(QzAsANSIString(*once, "TXT"), QzAsANSIString(*doc, "TXT")) << variant;
    }
}

}  // namespace
}  // namespace lumvex
