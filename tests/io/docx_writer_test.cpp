// The DOCX writer: the parts it writes, their order and limits, and read -> write -> read agreement.
#include <gtest/gtest.h>

#include "document/attr_codes.h"
#include "docx_support.h"
#include "io/xml_tree.h"

using namespace docxtest;

namespace {

// A document with most of what the writer knows: runs, a list, a table with spans, sections with
// columns, a header, a footnote, a field, a bookmark, a picture.
constexpr const char* kRich =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\s1\\qc\\b Title;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
    "{\\header\\pard Header text\\par}"
    "\\pard\\s1 Title\\par"
    "\\pard Plain {\\b bold} {\\i italic} {\\ul under}{\\cf1 red}{\\f1\\fs28 arial 14} {\\super up} tab\\tab end"
    "{\\*\\bkmkstart mark}marked{\\*\\bkmkend mark}\\par"
    "\\pard\\ls1\\ilvl0 first\\par\\pard\\ls1\\ilvl1 nested\\par"
    "\\pard\\li720\\fi-360\\sb120\\sa240\\sl360\\slmult1\\tx2000 indented{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt link}}"
    " note{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} The note.}\\par"
    "\\trowd\\cellx2000\\clmgf\\cellx4000\\clmrg\\cellx6000\\pard\\intbl a\\cell b\\cell \\cell\\row"
    "\\trowd\\clvmgf\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl c\\cell d\\cell e\\cell\\row"
    "\\trowd\\clvmrg\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl \\cell f\\cell g\\cell\\row"
    "\\pard after table\\par"
    "\\sect\\sectd\\sbkpage\\cols2\\colsx720\\pard second section\\par"
    "\\pard {\\pict\\pngblip\\picwgoal720\\pichgoal360 89504e470d0a1a0a}\\par}";

}  // namespace

// Tests the DOCX writer's low-level output buffer and the packages it produces from a rich RTF
// document. TagStackErrors drives TQzDOCXWriterOut directly: closing tags must match the open
// stack, depth is capped at kMaxDepth, and text is escaped. The other tests load kRich through the
// RTF reader, save it as DOCX, and then either unpack the parts with Parts to check them as XML
// and as strings, or read them back with the DOCX reader to compare model dumps.
TEST(DocxWriter, TagStackErrors) {
    TQzDOCXWriterOut out;
    EXPECT_THROW(out.CloseWTag(qzdocx_p), ReaderWriterError);  // "No tag is open"
    out.OpenWTag(qzdocx_p);
    try {
        out.CloseWTag(qzdocx_r);
        FAIL();
    } catch (const ReaderWriterError& e) {
        EXPECT_STREQ(e.what(), "Tag mismatch, expected p, got r");
    }
    // One p is already open, so kMaxDepth - 1 further runs fill the stack to exactly kMaxDepth;
    // one more must throw.
    for (int i = 1; i < TQzDOCXWriterOut::kMaxDepth; ++i) out.OpenWTag(qzdocx_r);
    EXPECT_THROW(out.OpenWTag(qzdocx_r), ReaderWriterError);  // "Tag nesting too deep"
    // Clearing the stack and the buffer directly resets the writer for the escaping checks.
    out.WTags.clear();
    out.Data.clear();
    out.WritePropertyDXA(qzdocx_tblW, "w", 100);
    // <, & and the double quote are escaped, the apostrophe is left as is, and the control
    // character 0x0b is dropped.
    out.WriteTranslatedString(u"a<b&\"c'\x0b");
    EXPECT_EQ(out.Data, "<w:tblW w:w=\"100\" w:type=\"dxa\"/>a&lt;b&amp;&quot;c'");
}

TEST(DocxWriter, PartsAreWellFormedAndComplete) {
    Loaded l = LoadRtf(kRich);
    ASSERT_TRUE(l.ok);
    const std::string docx = Save(*l.doc);
    ASSERT_FALSE(docx.empty());
    EXPECT_EQ(docx, Save(*l.doc));  // the same document gives the same bytes
    const auto parts = Parts(docx);
    // The picture is stored under word/img with a numbered name; the content types must then
    // declare the png extension.
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels", "word/document.xml",
                             "word/styles.xml", "word/numbering.xml", "word/footnotes.xml", "word/settings.xml",
                             "word/img/img_1.png"})
        EXPECT_TRUE(parts.count(name)) << name;
    for (const auto& [name, text] : parts) {
        // Image entries are binary, not XML.
        if (name.find("img/") != std::string::npos) continue;
        XmlTree t;
        t.LoadFromString(text);
        EXPECT_TRUE(t.FErrors.empty()) << name;
        EXPECT_NE(t.DocumentElement(), nullptr) << name;
    }
    const std::string& doc = parts.at("word/document.xml");
    EXPECT_NE(doc.find("<w:cols w:num=\"2\" w:space=\"720\"/>"), std::string::npos);
    EXPECT_NE(doc.find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
    EXPECT_NE(doc.find("<w:vMerge w:val=\"restart\"/>"), std::string::npos);
    // \li720\fi-360 in kRich becomes left 720 with hanging 360.
    EXPECT_NE(doc.find("<w:ind w:left=\"720\" w:hanging=\"360\"/>"), std::string::npos);  // never a negative hanging
    EXPECT_NE(doc.find("HYPERLINK &quot;http://x.example/&quot;"), std::string::npos);
    EXPECT_NE(parts.at("[Content_Types].xml").find("Extension=\"png\""), std::string::npos);
    // One pPr per paragraph, each before the paragraph's runs.
    for (std::size_t p = doc.find("<w:p>"); p != std::string::npos; p = doc.find("<w:p>", p + 1)) {
        const std::size_t end = doc.find("</w:p>", p);
        const std::string par = doc.substr(p, end - p);
        const std::size_t ppr = par.find("<w:pPr>");
        if (ppr != std::string::npos) {
            EXPECT_EQ(par.find("<w:pPr>", ppr + 1), std::string::npos);
        }
    }
}

TEST(DocxWriter, RoundTripKeepsTheModel) {
    Loaded l = LoadRtf(kRich);
    ASSERT_TRUE(l.ok);
    // The first DOCX load may differ from the model built from RTF, so dumps are compared between
    // the first and second DOCX generations, while text is compared against the RTF load.
    const Loaded a = Load(Save(*l.doc));
    ASSERT_TRUE(a.ok);
    const Loaded b = Load(Save(*a.doc));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.Dump(), b.Dump());
    EXPECT_EQ(l.Text(), a.Text());
}

TEST(DocxWriter, LimitsAndConventions) {
    Loaded l = LoadRtf("{\\rtf1\\ansi\\paperw40000\\paperh15840 {\\*\\qzparname{Intro}}Text\\par}");
    ASSERT_TRUE(l.ok);
    // The name is set on the paragraph directly; the writer stores it as a bookmark with the
    // qz$par_basename= prefix that the reader turns back into a name.
    l.doc->Body()->FirstParOrNull()->SetName(u"Intro");
    const auto parts = Parts(Save(*l.doc));
    const std::string& doc = parts.at("word/document.xml");
    EXPECT_NE(doc.find("<w:pgSz w:w=\"31680\""), std::string::npos);  // clamped to what the format takes
    EXPECT_NE(doc.find("w:name=\"qz$par_basename=Intro\""), std::string::npos);
    EXPECT_FALSE(parts.count("word/numbering.xml"));  // no lists, no numbering part
    EXPECT_EQ(parts.at("word/_rels/document.xml.rels").find("numbering"), std::string::npos);
    // Control characters never reach the XML.
    TQzRTFDataCollection& d = *l.doc;
    // Control characters and U+FFFE are appended to the first paragraph; the saved part must still
    // parse, and 0x1f must not appear in it.
    d.Body()->FirstParOrNull()->Append(u"\x01\x0b\x1f\xfffe", 0);
    const std::string again = Parts(Save(d)).at("word/document.xml");
    XmlTree t;
    t.LoadFromString(again);
    EXPECT_TRUE(t.FErrors.empty());
    EXPECT_EQ(again.find('\x1f'), std::string::npos);
}
