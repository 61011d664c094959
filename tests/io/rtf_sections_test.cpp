// RTF sections, section headers and footers, footnotes and text boxes: reading, writing and read-back.
#include <gtest/gtest.h>

#include <sstream>

#include "document/attr_codes.h"
#include "io/rtf_sections.h"
#include "io/rtf_writer.h"
#include "rtf_read_test_support.h"

namespace {

using namespace rtftest;

std::string Write(TQzRTFDataCollection& doc, const std::string& options = "") {
    TQzRTFWriterEx w(&doc);
    if (!options.empty()) w.SetOptions(options);
    TQzMemoryStream s;
    EXPECT_TRUE(w.WriteText(s, nullptr));
    return s.Data();
}

// The dump without what a write adds by itself (the generator variable), for read-back comparisons.
std::string Model(const Loaded& l) {
    std::istringstream in(l.Dump());
    std::string out, line;
    while (std::getline(in, line))
        if (line != "variables" && line.rfind("  var \"generator\"", 0) != 0) out += line + "\n";
    return out;
}

// Read, write, read again: the second model must equal the first.
void ExpectFixedPoint(std::string_view rtf) {
    const Loaded first = Load(rtf);
    const std::string written = Write(*first.doc);
    const Loaded second = Load(written);
    EXPECT_EQ(Model(first), Model(second)) << written;
}

// The first paragraph of a note, with "#" for the automatic number.
std::string NoteText(TQzRTFDataBlock* block) {
    std::u16string out;
    TParagraph* p = block ? block->FirstParOrNull() : nullptr;
    for (int i = 0; p && i < p->CharCount(); ++i) {
        const TQzTextObj* o = p->IsCharObject(i) ? p->GetObjectRef(i) : nullptr;
        out += o ? (o->StoredSource() == kFootnoteNumberSource ? u"#" : u"?") : std::u16string(1, p->CharAt(i));
    }
    return Utf16ToUtf8(out);
}

TQzRTFSectionProps* SectionOf(const Loaded& l, int nth) {
    return nth < l.doc->SectionPropertyCount() ? l.doc->GetSectionProperty(nth) : nullptr;
}

// ---------------------------------------------------------------- reading sections

TEST(RtfSections, BreaksStartSectionsWithTheirOwnPage) {
    const Loaded l = Load(
        R"({\rtf1\paperw12240\paperh15840\margl1000 a\sect\sectd\sbknone\lndscpsxn\pgwsxn15840\pghsxn12240)"
        R"(\marglsxn700 b\par\sect\sectd\sbkcol c\par\sect})");
    const std::string d = l.Dump();
    EXPECT_EQ(l.text, "a|b|c");
    // The break at the very end starts nothing.
    ASSERT_EQ(l.doc->SectionPropertyCount(), 2) << d;
    EXPECT_TRUE(Contains(d, "par section 1 [new-section]\n")) << d;
    EXPECT_TRUE(Contains(d, "par section 2 [new-section new-column]\n")) << d;
    const TQzRTFSectionProps* s1 = SectionOf(l, 0);
    EXPECT_TRUE(s1->Landscape());
    EXPECT_EQ(s1->PageWidth(), 15840);
    EXPECT_EQ(s1->PageHeight(), 12240);
    EXPECT_EQ(s1->LeftMargin(), 700);
    // A section without page words keeps the document's page.
    const TQzRTFSectionProps* s2 = SectionOf(l, 1);
    EXPECT_FALSE(s2->Landscape());
    EXPECT_EQ(s2->LeftMargin(), 1000);
    EXPECT_EQ(l.doc->Header().LeftMargin(), 1000);
}

TEST(RtfSections, BreakMakesNoEmptyParagraph) {
    // After a paragraph end or a table the break ends no paragraph of its own.
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1 a\par\sect b\par})", "a|b"},
        {R"({\rtf1 a\sect\sect b\par})", "a|b"},
        {R"({\rtf1 {\trowd\cellx1000 x\cell\row}\sect\sectd\pard b\par})", "x|b"},
    };
    for (const auto& c : cases) {
        const Loaded l = Load(c.rtf);
        EXPECT_EQ(l.text, c.text) << c.rtf;
        EXPECT_TRUE(Contains(l.Dump(), "new-section]\n    text \"b\"")) << l.Dump();
    }
}

TEST(RtfSections, LandscapeWordsInEitherOrder) {
    for (const char* rtf : {R"({\rtf1\landscape\paperw15840\paperh12240 a})", R"({\rtf1\paperw15840\paperh12240\landscape a})",
                            R"({\rtf1\paperw12240\paperh15840\landscape a})"}) {
        const Loaded l = Load(rtf);
        EXPECT_TRUE(l.doc->Header().Landscape()) << rtf;
        EXPECT_EQ(l.doc->Header().PageWidth(), 15840) << rtf;
        EXPECT_EQ(l.doc->Header().PageHeight(), 12240) << rtf;
    }
}

TEST(RtfSections, Columns) {
    const Loaded l = Load(
        R"({\rtf1\cols2\colsx400\linebetcol a\par b\sect\sectd\sbknone\cols2 c\sect\sectd\sbknone d})");
    const std::string d = l.Dump();
    EXPECT_TRUE(Contains(d, "props COLUMNS:2;COLUMN_X:400;COLFLAGS:1;\n    text \"a\"")) << d;
    EXPECT_TRUE(Contains(d, "  par\n    text \"b\"")) << d;
    // The count goes on unchanged into the second section, and back to one in the third.
    EXPECT_TRUE(Contains(d, "[new-section]\n    text \"c\"")) << d;
    EXPECT_TRUE(Contains(d, "[new-section]\n    props COLUMNS:1;\n    text \"d\"")) << d;
    // The first section's columns are written without a break of their own.
    ExpectFixedPoint(R"({\rtf1\cols2\colsx400\linebetcol a\par b\sect\sectd\sbknone\cols3 c\sect\sectd\sbknone d})");
}

TEST(RtfSections, Options) {
    const char* rtf = R"({\rtf1\paperw12240 {\header h1\par}a\sect\sectd\pgwsxn9000{\header h2\par}b})";
    const Loaded plain = Load(rtf);
    EXPECT_EQ(plain.doc->SectionPropertyCount(), 1);
    EXPECT_EQ(SectionOf(plain, 0)->PageWidth(), 9000);

    const Loaded ignored = Load(rtf, "RTF-ignoresections,");
    EXPECT_EQ(ignored.text, "a|b");  // the break still ends the paragraph
    EXPECT_EQ(ignored.doc->SectionPropertyCount(), 0);
    EXPECT_EQ(BlockText(ignored.doc->Find(qzIsHeader, qzraOnAllPages, u"", 0)), "h1");
    EXPECT_EQ(ignored.doc->Header().PageWidth(), 12240);

    // Text inserted into a document brings no sections into it.
    Loaded target = Load(R"({\rtf1 x})");
    TQzRTFReaderEx reader(target.doc.get());
    TQzViewStream in(rtf);
    TQzLoadParams p;
    p.FormatName = "RTF";
    p.Reader = &reader;
    p.InsertText = true;
    ASSERT_TRUE(QzLoadFromStream(*target.doc, in, p));
    EXPECT_TRUE(Contains(BlockText(target.doc->Body()), "b"));
    EXPECT_EQ(target.doc->SectionPropertyCount(), 0);

    const Loaded noPage = Load(rtf, "RTF-nopageinfo,");
    ASSERT_EQ(noPage.doc->SectionPropertyCount(), 1);
    EXPECT_EQ(SectionOf(noPage, 0)->select() & qzsec_PageSize, 0u);
    EXPECT_EQ(SectionOf(noPage, 0)->PageWidth(), noPage.doc->Header().PageWidth());
}

// ---------------------------------------------------------------- headers and footers

TEST(RtfSections, HeadersBelongToTheirSection) {
    const Loaded l = Load(
        R"({\rtf1{\header h0\par}{\footerr f0\par}a\sect\sectd\titlepg{\header h1\par}{\headerf first\par}b})");
    TQzRTFDataCollection& doc = *l.doc;
    ASSERT_EQ(doc.SectionPropertyCount(), 1);
    const int id = SectionOf(l, 0)->SectionID();
    EXPECT_EQ(BlockText(doc.Find(qzIsHeader, qzraOnAllPages, u"", 0)), "h0");
    EXPECT_EQ(BlockText(doc.Find(qzIsHeader, qzraOnAllPages, u"", id)), "h1");
    EXPECT_EQ(BlockText(doc.Find(qzIsHeader, qzraOnFirstPage, u"", id)), "first");
    EXPECT_TRUE(SectionOf(l, 0)->select() & qzsec_SelectHeaderFooter);
    // Without facing pages a right-page footer is the footer of every page.
    EXPECT_EQ(BlockText(doc.Find(qzIsFooter, qzraOnAllPages, u"", 0)), "f0");
    // The maker's own words carry the other ranges.
    const Loaded special = Load(R"({\rtf1{\*\qzheader4{last\par}}{\*\qzfooter9{rest\par}}a})");
    EXPECT_EQ(BlockText(special.doc->Find(qzIsHeader, qzraOnLastPage, u"", 0)), "last");
    EXPECT_EQ(BlockText(special.doc->Find(qzIsFooter, qzraNotOnFirstPage, u"", 0)), "rest");
    ExpectFixedPoint(R"({\rtf1{\*\qzheader4{last\par}}{\*\qzfooter9{rest\par}}a})");
    const Loaded facing = Load(R"({\rtf1\facingp{\footerr odd\par}{\footerl even\par}a})");
    EXPECT_EQ(BlockText(facing.doc->Find(qzIsFooter, qzraOnOddPages, u"", 0)), "odd");
    EXPECT_EQ(BlockText(facing.doc->Find(qzIsFooter, qzraOnEvenPages, u"", 0)), "even");
}

TEST(RtfSections, DistinctFirstPageGetsAnEmptyFirstPageHeader) {
    const Loaded l = Load(R"({\rtf1\titlepg{\header h\par}a})");
    TQzRTFDataBlock* first = l.doc->Find(qzIsHeader, qzraOnFirstPage, u"", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BlockText(first), "");
    // Without an all-pages header, or without the word, nothing is added.
    EXPECT_EQ(Load(R"({\rtf1\titlepg{\footer f\par}a})").doc->Find(qzIsHeader, qzraOnFirstPage, u"", 0), nullptr);
    EXPECT_EQ(Load(R"({\rtf1{\header h\par}a})").doc->Find(qzIsHeader, qzraOnFirstPage, u"", 0), nullptr);
}

// ---------------------------------------------------------------- footnotes

TEST(RtfSections, FootnotesAndTheirNumbers) {
    const Loaded l = Load(
        R"({\rtf1 a{\super\chftn}{\footnote\pard{\super\chftn} one}b{\super 2}{\footnote{\super 2} two})"
        R"( in 1999{\footnote 1999 was a year}\par})");
    const std::string d = l.Dump();
    // Raised digits before a note are its number; plain ones are text.
    EXPECT_TRUE(Contains(d, "text \"a\\o{1}b\\o{2} in 1999\\o{3}\"")) << d;
    for (const char* name : {"FOOT_1", "FOOT_2", "FOOT_3"})
        EXPECT_TRUE(Contains(d, std::string("footnote name \"") + name + "\"")) << d;
    TQzRTFDataBlock* one = l.doc->FindAnyName(u"FOOT_1");
    TQzRTFDataBlock* two = l.doc->FindAnyName(u"FOOT_2");
    TQzRTFDataBlock* three = l.doc->FindAnyName(u"FOOT_3");
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(one->Kind(), qzIsFootnote);
    EXPECT_EQ(NoteText(one), "# one");
    EXPECT_EQ(NoteText(two), "# two");  // raised digits that open a note become its number
    EXPECT_EQ(NoteText(three), "1999 was a year");
}

TEST(RtfSections, FootnoteIsWrittenWhereItIsReferenced) {
    const Loaded l = Load(R"({\rtf1 a{\super\chftn}{\footnote\pard{\super\chftn} note\par second}b\par})");
    const std::string out = Write(*l.doc);
    EXPECT_TRUE(Contains(out, "a{\\super\\chftn}{\\footnote\\pard\\plain")) << out;
    EXPECT_TRUE(Contains(out, "note\\par")) << out;
    EXPECT_TRUE(Contains(out, "second}b\\par")) << out;  // the last paragraph ends with the note
    ExpectFixedPoint(R"({\rtf1 a{\super\chftn}{\footnote\pard{\super\chftn} note\par second}b\par c{\b\chftn}{\footnote x}})");
    // A raised reference ends its raised state after the note, where other readers would keep it.
    const char* raised = R"({\rtf1 a{\super\chftn{\footnote x}}b\par c{\super 2}\par})";
    EXPECT_TRUE(Contains(Write(*Load(raised).doc), "}\\nosupersub")) << Write(*Load(raised).doc);
    ExpectFixedPoint(raised);
}

// ---------------------------------------------------------------- text boxes

TEST(RtfSections, ShapeTextBecomesATextBoxOnce) {
    const char* shape =
        R"({\shp{\*\shpinst\shpleft0{\sp{\sn shapeType}{\sv 202}}{\shptxt\pard in box\par more\par}})"
        R"({\shprslt{\*\do\dobxcolumn{\dptxbx{\dptxbxtext\pard in box\par}}}}})";
    const struct {
        std::string rtf;
        const char* order;  // top-level paragraphs in order, "[box]" for the text box
    } cases[] = {
        // In a paragraph with text the box comes before it, else after the paragraph before.
        {std::string(R"({\rtf1 first\par anchor )") + shape + R"( rest\par last\par})", "first|[box]|anchor  rest|last"},
        {std::string(R"({\rtf1 first\par )") + shape + R"(next\par})", "first|[box]|next"},
        {std::string(R"({\rtf1 )") + shape + R"(next\par})", "[box]|next"},
        // In a cell the box goes before the table.
        {std::string(R"({\rtf1 p\par\trowd\cellx1000\intbl x)") + shape + R"(\cell\row\pard q\par})",
         "p|[box]|[table]|q"},
        // An old drawing object's text box.
        {R"({\rtf1 a\par{\*\do\dobxcolumn\dptxbx{\dptxbxtext\pard old box\par}}b\par})", "a|[box]|b"},
    };
    for (const auto& c : cases) {
        const Loaded l = Load(c.rtf);
        std::string order;
        for (TParagraph* p = l.doc->Body()->FirstParOrNull(); p; p = p->NextPar()) {
            if (!order.empty()) order += "|";
            if (p->ParagraphType() == qzIsTextBoxPar) {
                order += "[box]";
                std::string inner;
                for (TParagraph* q = p->ChildPar(); q; q = q->NextPar()) inner += Utf16ToUtf8(q->GetText()) + ";";
                EXPECT_TRUE(inner == "in box;more;" || inner == "old box;") << inner;
            } else if (p->ParagraphType() == qzIsTable) {
                order += "[table]";
            } else {
                order += Utf16ToUtf8(p->GetText());
            }
        }
        EXPECT_EQ(order, c.order) << c.rtf << "\n" << l.Dump();
    }
}

TEST(RtfSections, NotesAndTablesInsideATextBox) {
    const Loaded l = Load(
        R"({\rtf1 {\shp{\*\shpinst{\shptxt\pard box{\super\chftn}{\footnote\pard note{\trowd\cellx900 n\cell\row}})"
        R"(\par\trowd\cellx900 c1\cell c2\cell\row}}}b\par})");
    TParagraph* box = l.doc->Body()->FirstParOrNull();
    ASSERT_TRUE(box && box->ParagraphType() == qzIsTextBoxPar) << l.Dump();
    // The box holds paragraphs only; the note keeps its table in its own block.
    std::string inner;
    for (TParagraph* q = box->ChildPar(); q; q = q->NextPar()) inner += Utf16ToUtf8(q->GetText()) + ";";
    EXPECT_EQ(inner, "box;c1;c2;");
    EXPECT_EQ(BlockText(l.doc->FindAnyName(u"FOOT_1")), "note|n");
    EXPECT_EQ(l.text, "|box|c1|c2|b");
}

TEST(RtfSections, OddNestingKeepsEveryWord) {
    // Boxes, notes, headers and breaks inside each other, and groups left open at the end.
    const char* cases[] = {
        R"({\rtf1 w1{\shp{\*\shpinst{\shptxt w2{\shp{\*\shpinst{\shptxt w3\par}}}w4\par}}}w5\par})",
        R"({\rtf1{\header w1{\shp{\*\shpinst{\shptxt w2\par}}}\sect w3{\footnote w4\sect w5}\par}w6\par})",
        R"({\rtf1 w1{\footnote w2{\shp{\*\shpinst{\shptxt w3{\footnote w4}\par}}}\par w5}w6})",
        R"({\rtf1 w1{\shptxt w2{\footnote w3}\sect w4)",
        R"({\rtf1\trowd\cellx500 w1{\shptxt w2\cell w3\row w4}\cell\row\sect\sect w5\sect})",
    };
    for (const char* rtf : cases) {
        const Loaded l = Load(rtf);
        std::string all;
        l.doc->LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
            all += Utf16ToUtf8(p.GetText()) + " ";
            return true;
        });
        for (const char* w : {"w1", "w2", "w3", "w4", "w5", "w6"})
            if (Contains(rtf, w)) {
                EXPECT_TRUE(Contains(all, w)) << w << " in " << rtf << "\n" << l.Dump();
            }
        ExpectFixedPoint(Write(*l.doc));
    }
}

TEST(RtfSections, TextBoxReadsBack) {
    ExpectFixedPoint(R"({\rtf1 a\par{\shp{\*\shpinst{\shptxt\pard in {\b box}\par two\par}}}b\par})");
    ExpectFixedPoint(R"({\rtf1 {\shp{\*\shpinst{\shptxt\pard box\par}}}b\par})");
}

// ---------------------------------------------------------------- writing sections

TEST(RtfSections, SectionWordsAndHeaders) {
    const Loaded l = Load(
        R"({\rtf1\paperw12240\paperh15840\margl1000{\header h0\par}a\par)"
        R"(\sect\sectd\lndscpsxn\pgwsxn15840\pghsxn12240\marglsxn700\pgnrestart\titlepg\cols2\colsx300)"
        R"({\header h1\par}{\headerf f1\par}b\par\sect\sectd\sbknone c})");
    const std::string out = Write(*l.doc);
    EXPECT_TRUE(Contains(out, "a\\sect\\sectd\\sbkpage\\pgnrestart\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn700"))
        << out;
    EXPECT_TRUE(Contains(out, "\\titlepg\\cols2\\colsx300\r\n{\\header{\\pard\\plain h1\\par")) << out;
    // One column again after "\sectd" of the third section: no column words.
    EXPECT_TRUE(Contains(out, "b\\sect\\sectd\\sbknone\r\n\\pard\\plain c")) << out;
    // Headers of the first section come before the body, the others after their section's words.
    EXPECT_LT(out.find("h0"), out.find("\\pard\\plain a")) << out;
    EXPECT_EQ(Write(*l.doc, "-nopageinfo,").find("\\sect"), std::string::npos);
    ExpectFixedPoint(
        R"({\rtf1\paperw12240\paperh15840\facingp\pgnlcrm{\header h0\par}{\headerl e0\par}a\par)"
        R"(\sect\sectd\lndscpsxn\pgwsxn15840\pghsxn12240\marglsxn700\headery500\pgnrestart\titlepg\cols2\colsx300)"
        R"({\header h1\par}{\headerf f1\par}b\par\sect\sectd\sbknone c\par{\trowd\cellx1000 x\cell\row})"
        R"(\sect\sectd d\par\par\sect e})");
}

TEST(RtfSections, PageFrameWords) {
    const Loaded l = Load(R"({\rtf1\pgbrdrhead\pgbrdrt\brdrs\brdrw10\brsp480\pgbrdrl\brdrs a\par})");
    const std::uint32_t frame = l.doc->Header().FPageFrame;
    EXPECT_EQ(frame, qzpag_Enabled | qzpag_Header | qzpag_Top | qzpag_Left);
    // The border words describe the frame, not the paragraph.
    EXPECT_FALSE(Contains(l.Dump(), "Border")) << l.Dump();
    const std::string out = Write(*l.doc);
    EXPECT_TRUE(Contains(out, "\\pgbrdrhead\\pgbrdrt\\brdrs\\brdrw10\\brsp480\\pgbrdrl\\brdrs")) << out;
    EXPECT_EQ(Load(out).doc->Header().FPageFrame, frame);
}

}  // namespace
