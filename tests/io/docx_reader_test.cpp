// The DOCX reader on packages built in the test: runs, tables, styles, lists, sections, notes,
// fields, pictures, and damaged or hostile input.
#include <gtest/gtest.h>

#include "document/attr_codes.h"
#include "document/styles.h"
#include "docx_support.h"

using namespace docxtest;

namespace {

// Builds small WordprocessingML packages in memory, loads them through the DOCX reader and checks
// the resulting document model. The areas covered are character attributes, text and symbols,
// table structure, paragraph styles and list numbering, sections, headers and footnotes, fields
// and bookmarks, and the reader's answers to broken or oversized input. Each test composes body
// XML with the local P and R builders, wraps it with Package and any extra parts, and inspects the
// Loaded result. Recoverable trouble shows up as a problem string checked with HasProblem while ok
// stays true; fatal trouble leaves ok false with a message in error.
std::string P(std::string_view runs, std::string_view ppr = {}) {
    return "<w:p>" + (ppr.empty() ? std::string() : "<w:pPr>" + std::string(ppr) + "</w:pPr>") + std::string(runs) + "</w:p>";
}
// Wraps text in a single run; xml:space="preserve" keeps leading and trailing spaces, which the
// footnote test relies on for its " note" text.
std::string R(std::string_view text, std::string_view rpr = {}) {
    return "<w:r>" + (rpr.empty() ? std::string() : "<w:rPr>" + std::string(rpr) + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           std::string(text) + "</w:t></w:r>";
}

// Keeps only the style bits that are both stated in the mask and switched on, so an explicit "off"
// and an unstated bit both read as 0 here and differ only in the mask.
int On(const TQzCharAttr& ca) { return ca.Get(QzAT_CharStyleON) & ca.Get(QzAT_CharStyleMask); }

}  // namespace

TEST(DocxReader, RunPropertiesAndToggles) {
    struct Case {
        const char* rpr;
        int mask, on;  // style bits stated, and on
    } cases[] = {
        {"<w:b/>", QzSTY(afsBold), QzSTY(afsBold)},
        {"<w:b w:val=\"0\"/>", QzSTY(afsBold), 0},  // was still bold
        {"<w:b w:val=\"false\"/><w:i w:val=\"off\"/>", QzSTY(afsBold) | QzSTY(afsItalic), 0},
        {"<w:strike/>", QzSTY(afsStrikeOut), QzSTY(afsStrikeOut)},
        {"<w:caps w:val=\"0\"/>", QzSTY(afsUppercaseStyle) | QzSTY(afsLowercaseStyle), QzSTY(afsLowercaseStyle)},
        {"<w:vertAlign w:val=\"superscript\"/>", QzSTY(afsSuper) | QzSTY(afsSub), QzSTY(afsSuper)},
        {"<w:u w:val=\"double\"/>", QzSTY(afsUnderline), QzSTY(afsUnderline)},
    };
    // Each case loads its own one-run package and checks the mask apart from the on bits, so an
    // explicit off (val "0", "false" or "off") must show as a mask bit with no on bit. caps off
    // states both case bits and turns lowercase on; superscript states both vertical bits and
    // turns only super on.
    for (const Case& c : cases) {
        const Loaded l = Load(Package(P(R("x", c.rpr))));
        ASSERT_TRUE(l.ok) << c.rpr;
        const TQzCharAttr ca = l.AttrAt(0, 0);
        EXPECT_EQ(ca.Get(QzAT_CharStyleMask), c.mask) << c.rpr;
        EXPECT_EQ(On(ca), c.on) << c.rpr;
    }
    // w:sz counts half-points: 28 is 14 points, stored as 1400. The font and colour come back as
    // indexes into the document's font and colour tables, so both are resolved through RTFProps
    // before comparing.
    const Loaded l = Load(Package(P(R("x", "<w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"28\"/><w:color w:val=\"FF0000\"/>"))));
    const TQzCharAttr ca = l.AttrAt(0, 0);
    EXPECT_EQ(ca.Get(QzAT_CharFontSize), 1400);
    EXPECT_EQ(l.doc->RTFProps()->Font(ca.Get(QzAT_CharFont))->Name, u"Arial");
    EXPECT_EQ(l.doc->RTFProps()->GetColor(ca.Get(QzAT_CharColor)), RGBToColor(255, 0, 0));
}

TEST(DocxReader, TextEntitiesBreaksAndSymbols) {
    // The first paragraph mixes named, decimal and hex entities with tab, line break and
    // non-breaking hyphen elements, which must come out as '\t', '\n' and a plain '-' in the text.
    const Loaded l = Load(Package(
        P(R("a&amp;b&#65;&#x42;&lt;") + "<w:r><w:tab/><w:t>c</w:t><w:br/><w:t>d</w:t><w:noBreakHyphen/></w:r>") +
        P("<w:r><w:t>\xF0\x90\x8C\xB2</w:t><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/></w:r>") +
        // A phonetic guide is no text of its own.
        P("<w:r><w:ruby><w:rt><w:r><w:t>guide</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>base</w:t></w:r></w:rubyBase></w:ruby></w:r>")));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Utf16ToUtf8(l.Par(0)->GetText()), "a&bAB<\tc\nd-");
    // The four UTF-8 bytes form one character outside the basic plane, two UTF-16 units long, so
    // exactly the first two units are compared.
    EXPECT_EQ(l.Par(1)->GetText().substr(0, 2), u"\U00010332");
    ASSERT_TRUE(l.Par(1)->ObjectRef(1));
    // w:char is hexadecimal: F04A is 61514, stored in decimal ahead of the font switch.
    EXPECT_EQ(l.Par(1)->ObjectRef(1)->StoredSource(), u"61514 \\f \"Wingdings\" \\s");
    EXPECT_EQ(Utf16ToUtf8(l.Par(2)->GetText()), "base");
}

TEST(DocxReader, Tables) {
    // Writes the cell width in fiftieths of a percent (w:type pct), so tc(20, ...) writes 1000.
    auto tc = [](int pct, std::string_view body) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(pct * 50) + "\" w:type=\"pct\"/></w:tcPr>" + std::string(body) + "</w:tc>";
    };
    const std::string table = "<w:tbl><w:tr>" + tc(20, P(R("a")) + P(R("a2"))) + tc(20, P(R("b"))) + tc(40, P(R("c"))) +
                              "</w:tr><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/></w:tcPr>" +
                              P(R("d")) + "</w:tc>" + tc(40, P(R("e"))) + "</w:tr></w:tbl>";
    const Loaded l = Load(Package(table + P(R("after"))));
    ASSERT_TRUE(l.ok);
    TParagraph* t = l.doc->Body()->FirstParOrNull();
    ASSERT_EQ(t->ParagraphType(), qzIsTable);
    TParagraph* row = t->ChildPar();
    std::vector<int> widths;
    for (TParagraph* c = row->ChildPar(); c; c = c->NextPar()) widths.push_back(c->AGetDef(QzAT_COLWIDTH_PC, 0));
    // The first row states 20, 20 and 40 percent, 80 in all; the reader scales them to fill the
    // row in hundredths of a percent: 20/80 of 10000 is 2500 and 40/80 is 5000.
    EXPECT_EQ(widths, (std::vector<int>{2500, 2500, 5000}));
    // The second paragraph of a cell is a child of the cell; the first is the cell itself.
    EXPECT_EQ(Utf16ToUtf8(row->ChildPar()->GetText()), "a");
    ASSERT_TRUE(row->ChildPar()->ChildPar());
    EXPECT_EQ(Utf16ToUtf8(row->ChildPar()->ChildPar()->GetText()), "a2");
    // A span covers cells that exist as continuation cells.
    TParagraph* first = row->NextPar()->ChildPar();
    // The second row's first cell spans two grid columns and also starts a vertical merge, so it
    // carries both merge-first flags, and a column-merge continuation cell follows it although the
    // XML holds only two cells in that row.
    EXPECT_TRUE(first->HasProp(paprColMergeFirst));
    EXPECT_TRUE(first->HasProp(paprRowMergeFirst));
    ASSERT_TRUE(first->NextPar());
    EXPECT_TRUE(first->NextPar()->HasProp(paprColMerge));
    EXPECT_EQ(Utf16ToUtf8(t->NextPar()->GetText()), "after");

    // Structure errors are clear errors; tables nested beyond the cap are flattened.
    const Loaded bad = Load(Package("<w:tr><w:tc>" + P(R("x")) + "</w:tc></w:tr>"));
    // A row outside any table ends the load: ok is false and the message names the misplaced
    // element.
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("w:tr not in table"), std::string::npos);
    std::string deep;
    // Forty levels of table nesting exceed the reader's cap; the load still succeeds, reports a
    // problem and keeps the innermost text.
    for (int i = 0; i < 40; ++i) deep += "<w:tbl><w:tr><w:tc>";
    deep += P(R("core"));
    for (int i = 0; i < 40; ++i) deep += "</w:tc></w:tr></w:tbl>";
    const Loaded d = Load(Package(deep));
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(HasProblem(d, "nested too deeply"));
    EXPECT_NE(d.Text().find("core"), std::string::npos);
}

TEST(DocxReader, StylesAndLists) {
    // Heading 1 and Loop are based on each other, a cycle the reader must cut and report. The
    // character and table styles show that only paragraph styles enter the paragraph style
    // collection. Document defaults give the font, an 11-point size (w:sz 22 half-points, hence
    // 1100) and 160 spacing after.
    const std::string styles = Part(
        "styles",
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Carlito\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading 1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Loop\"/>"
        "<w:pPr><w:spacing w:after=\"0\"/><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:name w:val=\"Loop\"/><w:basedOn w:val=\"Heading 1\"/></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/></w:style>");
    // One abstract list with two levels (lower roman starting at 3, and a bullet), reached only
    // through num 7; paragraphs point at num 7, never at the abstract id 5.
    const std::string numbering = Part(
        "numbering",
        "<w:abstractNum w:abstractNumId=\"5\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/><w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1)\"/></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"-\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"5\"/></w:num>");
    auto item = [](int ilvl, std::string_view text) {
        return P(R(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"7\"/></w:numPr>");
    };
    // Paragraph order: 0 the heading, 1 'one' at level 0, 2 'sub' at level 1, 3 'deep' at level
    // 12, 4 'plain' without numbering.
    const Loaded l = Load(Package(P(R("h"), "<w:pStyle w:val=\"Heading 1\"/>") + item(0, "one") + item(1, "sub") +
                                      item(12, "deep") + P(R("plain")),
                                  {{"word/styles.xml", styles}, {"word/numbering.xml", numbering}}));
    ASSERT_TRUE(l.ok);
    TQzRTFStyleCollection& ps = l.doc->RTFProps()->ParStyles();
    // The space in the style id comes back as an underscore in the collection's name.
    const TQzRTFStyleElement* h = ps.GetStyle(u"Heading_1");
    ASSERT_NE(h, nullptr);
    // w:jc center is read as alignment 1.
    EXPECT_EQ(h->AGetDef(QzAT_Alignment, -1), 1);
    EXPECT_FALSE(ps.GetStyle(u"Strong") || ps.GetStyle(u"Grid"));  // character and table styles add nothing
    EXPECT_TRUE(HasProblem(l, "based on itself"));
    EXPECT_EQ(l.Par(0)->StyleId(), h->id());
    // Document defaults: the font and size become the document's; paragraph spacing applies where
    // neither the paragraph nor its style states it.
    EXPECT_EQ(l.doc->DefaultAttr()->CA().Get(QzAT_CharFontSize), 1100);
    // The heading style states spacing after 0, so the paragraph carries no SpaceAfter of its own;
    // 'plain' has no style and takes the default 160.
    EXPECT_FALSE(l.Par(0)->AHasAttrib(QzAT_SpaceAfter));
    EXPECT_EQ(l.Par(4)->AGetDef(QzAT_SpaceAfter, -1), 160);
    // Lists: the levels of one list share a group; levels beyond the ninth are capped.
    const int s0 = l.Par(1)->AGetDef(QzAT_NumberStyle, 0), s1 = l.Par(2)->AGetDef(QzAT_NumberStyle, 0);
    const TQzRTFNumberingStyle* n0 = l.doc->RTFProps()->NumberStyles().GetNumStyle(s0);
    const TQzRTFNumberingStyle* n1 = l.doc->RTFProps()->NumberStyles().GetNumStyle(s1);
    ASSERT_TRUE(n0 && n1);
    EXPECT_EQ(n0->FGroup, n1->FGroup);
    EXPECT_GT(n0->FGroup, 0);
    // Lower roman maps to number mode 3, the bullet level to 24, and the start value 3 is kept.
    EXPECT_EQ(n0->AGetDef(QzAT_NumberMode, 0), 3);
    EXPECT_EQ(n0->AGetDef(QzAT_Number_STARTAT, 0), 3);
    EXPECT_EQ(n1->AGetDef(QzAT_NumberMode, 0), 24);
    // Levels are stored one-based: w:ilvl 1 becomes NumberLevel 2, and w:ilvl 12 is cut to 9.
    EXPECT_EQ(l.Par(2)->AGetDef(QzAT_NumberLevel, 0), 2);
    // The first item is numbered from its level's start value, 3.
    EXPECT_EQ(l.Par(1)->Number, 3);  // the numbers are counted once the document is read (was 0)
    EXPECT_EQ(l.Par(3)->AGetDef(QzAT_NumberLevel, 0), 9);
    EXPECT_TRUE(HasProblem(l, "beyond the ninth"));
}

TEST(DocxReader, SectionsHeadersNotesFieldsBookmarks) {
    const std::string hdr = Part("hdr", P(R("Head")));
    // Note 2 opens with its own reference mark, which adds no text, so the note's text is " note"
    // with the leading space kept.
    const std::string notes = Part(
        "footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                     "<w:footnote w:id=\"2\">" + P("<w:r><w:footnoteRef/></w:r>" + R(" note")) + "</w:footnote>");
    // A sectPr inside a paragraph's pPr ends a section at that paragraph: two columns 500 apart,
    // landscape 15840 by 12240, header rIdH1. The sectPr at body level describes the last section,
    // which starts on a new page and uses the same header part.
    const std::string sect1 = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/><w:cols w:num=\"2\" w:space=\"500\"/>"
                              "<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/></w:sectPr>";
    const std::string sect2 = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/><w:type w:val=\"nextPage\"/>"
                              "<w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
    // The second paragraph holds a plain bookmark, a bookmark whose name carries the
    // qz$par_basename= prefix, a complex HYPERLINK field with result 'link', a hyperlink through
    // the external relationship rIdL, and a simple PAGE field with no result.
    const std::string body =
        P(R("one") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>", sect1) +
        P("<w:bookmarkStart w:id=\"1\" w:name=\"mark\"/>" + R("two") + "<w:bookmarkEnd w:id=\"1\"/>"
          "<w:bookmarkStart w:id=\"9\" w:name=\"qz$par_basename=Intro\"/><w:bookmarkEnd w:id=\"9\"/>"
          "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> HYPERLINK \"http://a.example/\" </w:instrText></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R("link") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
          "<w:hyperlink r:id=\"rIdL\">" + R("ext") + "</w:hyperlink>"
          "<w:fldSimple w:instr=\"PAGE\"/>") +
        sect2;
    const Loaded l = Load(Package(body, {{"word/header1.xml", hdr}, {"word/footnotes.xml", notes}}));
    ASSERT_TRUE(l.ok);
    // Only visible text counts: the footnote reference, the bookmarks and the PAGE field add
    // nothing, while the field result 'link' and the hyperlink text 'ext' are kept.
    EXPECT_EQ(l.Text(), "one|twolinkext");
    // The same header part referenced by two sections fills two blocks.
    int headers = 0;
    for (int i = 0; i < l.doc->BlockCount(); ++i)
        if (l.doc->Block(i)->Kind() == qzIsHeader) {
            ++headers;
            EXPECT_EQ(Utf16ToUtf8(l.doc->Block(i)->FirstParOrNull()->GetText()), "Head");
        }
    EXPECT_EQ(headers, 2);
    // The note's text is in a block of its own, named as the reference.
    TQzRTFDataBlock* note = l.doc->FindAnyName(u"FOOT_1");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Kind(), qzIsFootnote);
    EXPECT_EQ(note->FirstParOrNull()->GetText(), u" note");
    // Sections: the second starts at the second paragraph, with a new page; columns and landscape.
    TParagraph* second = l.Par(1);
    EXPECT_TRUE(second->HasProp(paprNewSection));
    EXPECT_TRUE(second->HasProp(paprNewPage));
    EXPECT_EQ(l.Par(0)->AGetDef(QzAT_COLUMNS, 0), 2);
    EXPECT_EQ(l.Par(0)->AGetDef(QzAT_COLUMN_X, 0), 500);
    // The document header takes page size and orientation from the first section, 15840 wide and
    // landscape, not from the last one at 12240.
    EXPECT_TRUE(l.doc->Header().Landscape());
    EXPECT_EQ(l.doc->Header().PageWidth(), 15840);
    // The prefixed bookmark does not stay a bookmark; its suffix becomes the paragraph's name.
    EXPECT_EQ(second->GetName(), u"Intro");
    const TQzTextObj* link = second->ObjectRef(3);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->ObjType(), qzobjHyperlink);
    EXPECT_EQ(link->StoredSource(), u"http://a.example/");
    // The target of the w:hyperlink element comes from relationship rIdL in the package's
    // relationship list, not from the body.
    EXPECT_EQ(second->ObjectRef(5)->StoredSource(), u"http://example.com/");
    EXPECT_TRUE(second->ObjectRef(7)->NameIs(u"PAGE"));
}

TEST(DocxReader, PackageProblems) {
    // No content-type list: the main part is found all the same.
    EXPECT_EQ(Load(Package(P(R("x")), {}, false)).Text(), "x");
    // Not a package, truncated, no document part: clear errors.
    const std::string good = Package(P(R("x")));
    // Plain text is no zip, the half-length copy cuts the archive mid-way, and the empty string
    // has no bytes at all; each must fail with a message containing the reader's error prefix.
    for (const std::string& bad : {std::string("plain text"), good.substr(0, good.size() / 2), std::string()}) {
        const Loaded l = Load(bad);
        EXPECT_FALSE(l.ok);
        EXPECT_NE(l.error.find("DOCX Reading error"), std::string::npos) << l.error;
    }
    // A valid zip whose only entry is other.xml has no main part, so the load must fail.
    ZipPackage z;
    z.OpenWrite();
    z.AddFromString("other.xml", "<x/>");
    std::string empty;
    z.CloseWrite(empty);
    EXPECT_FALSE(Load(empty).ok);
    // A main part that inflates far beyond its size is refused, not read.
    ZipPackage bomb;
    bomb.OpenWrite();
    // 40 << 20 is 41943040 spaces, which compress to very little, so the stored size says nothing
    // of the inflated size; only the failed outcome is checked.
    bomb.AddFromString("word/document.xml", std::string(40 << 20, ' '));
    std::string bombBytes;
    bomb.CloseWrite(bombBytes);
    const Loaded b = Load(bombBytes);
    EXPECT_FALSE(b.ok);
}

TEST(DocxReader, HostileXmlStaysBounded) {
    std::string deep;
    // 100000 nested runs, far past the nesting cap; the load must still succeed and report the
    // problem.
    for (int i = 0; i < 100000; ++i) deep += "<w:r>";
    const Loaded l = Load(Package(P(deep + "<w:t>x</w:t>")));
    EXPECT_TRUE(l.ok);
    EXPECT_TRUE(HasProblem(l, "nested too deeply"));
    // A huge attribute value, references beyond Unicode, an unclosed body.
    const Loaded h = Load(Package(P(R("a&#99999999999;b", "<w:rFonts w:ascii=\"" + std::string(1 << 20, 'F') + "\"/>")) +
                                  "<w:p><w:r><w:t>open"));
    EXPECT_TRUE(h.ok);
    // The numeric reference beyond Unicode becomes '?', the 1 MiB font name is taken without
    // failing, and the unclosed last paragraph still yields 'open' as a second paragraph.
    EXPECT_EQ(h.Text(), "a?b|open");
}
