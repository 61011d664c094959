// The native format: documents that come back whole, the tags the writer puts out, hand-written
// files of every tag form, and files that are cut short or hostile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "document/document.h"
#include "document/dump.h"
#include "document/styles.h"
#include "io/doc_io.h"
#include "io/native/native_reader.h"
#include "io/native/native_writer.h"
#include "support/native_round_trip.h"

namespace lumvex {
namespace {

using test::TNativeDoc;

int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) ++n;
    return n;
}

bool ReadRtf(TQzRTFDataCollection& doc, const std::string& rtf) {
    TQzMemoryStream in(rtf);
    TQzLoadParams params;
    params.FormatName = "RTF";
    return QzLoadFromStream(doc, in, params);
}

// A native file read into a new document: its dump and the status messages of the read.
struct TReadResult {
    bool ok = false;
    std::string error;  // the exception's text when the read failed
    std::string dump;
    std::vector<std::string> messages;
};

TReadResult ReadText(const std::string& text, std::string_view options = {}) {
    TNativeDoc d;
    TReadResult r;
    d.doc.OnStatus = [&](TQzRTFDataCollection&, int, std::uint32_t, std::u16string_view m) {
        if (m != u"Loading..." && m != u"Loaded") r.messages.push_back(Utf16ToUtf8(m));
    };
    try {
        r.ok = test::ReadNative(d.doc, text, options);
    } catch (const Error& e) {
        r.error = e.what();
    }
    r.dump = DumpDocument(d.doc);
    return r;
}

std::string Native(std::string_view body) { return "<!Zorvane_Format V=800/>\r\n" + std::string(body); }

TQzTextObj* AddObject(TParagraph* par, TQzTextObjType type, std::u16string_view name, TQzTextObjModes mode,
                      char16_t ch = QzObjCharSingle) {
    auto obj = std::make_unique<TQzTextObj>(type);
    obj->SetName(name);
    obj->SetMode(mode);
    TQzTextObj* raw = obj.get();
    par->Insert(par->CharCount(), std::move(obj), 0, ch);
    return raw;
}

constexpr TQzTextObjModes kOpening = QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening);
constexpr TQzTextObjModes kClosing = QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing);

// ---------------------------------------------------------------- whole documents

// What the corpus does not hold: characters that need entities, hyphen points, names with quotes
// and brackets, pairs across paragraphs, objects with class and own style, binary variables,
// data-grid templates, levels with children, a header of a section, a note in a table cell.
TEST(NativeFormat, BuiltDocumentComesBackWhole) {
    TNativeDoc d;
    ASSERT_TRUE(ReadRtf(d.doc, R"({\rtf1\ansi{\stylesheet{\s1\b Quote's ]] [[ style;}})"
                               R"({\header head}\sect\sectd{\header second}\pard\s1 a\par)"
                               R"(\trowd\cellx2000\cellx4000\pard\intbl cell{\footnote\pard note}\cell b\cell\row\pard end\par})"));
    TQzRTFDataBlock* body = d.doc.Body();
    TParagraph* p = body->LastPar()->AppendNewPar(true);
    p->SetText(u"<a & \"b\" 'c'>\t\u0080\u00E9\u20AC\U0001F600\xD800 x");
    p->StoreName(u"na\"me ]] \u00FC");
    p->IncludeProp(paprNewPage);
    p->IncludeProp(paprRightToLeft);
    // A hyphen point inside a run of one attribute.
    TParagraph* h = p->AppendNewPar(true);
    h->SetText(u"hyphenation");
    h->Overwrite(6, u"a", QzCF_HyphenPoint);
    // A tagged pair across paragraphs and an untagged pair nested in it.
    TQzTextObj* open = AddObject(h, qzobjBookmark, u"mark", kOpening, QzObjCharOpening);
    open->SetTag(77);
    AddObject(h, qzobjHyperlink, u"", kOpening, QzObjCharOpening);
    h->Append(u"link", 0);
    AddObject(h, qzobjHyperlink, u"", kClosing, QzObjCharClosing);
    TParagraph* q = h->AppendNewPar(true);
    q->Append(u"q", 0);
    TQzTextObj* close = AddObject(q, qzobjBookmark, u"mark", kClosing, QzObjCharClosing);
    close->SetTag(77);
    TQzTextObj* single = AddObject(q, qzobjTextObject, u"PAGE", 0);
    single->SetStyleName(u"cls");
    single->MakeStyle(true)->ASet(QzAT_IndentLeft, 720);
    single->SetSource(u"src [[ ]] ]] 'x' \"y\" %41");
    // A level with children and a grid whose rows are templates.
    TParagraph* level = q->AppendNewPar(true);
    level->SetParagraphType(qzIsXMLTopLevel);
    level->SetText(u"level");
    level->AppendChild()->SetText(u"child");
    TParagraph* table = level->AppendNewTable(true);
    for (int r = 0; r < 2; ++r) {
        TParagraph* row = table->AppendNewRow(true);
        row->AppendNewCell(true)->SetText(r ? u"tmpl2" : u"tmpl1");
    }
    ASSERT_TRUE(table->GridActivate(true));
    table->AppendNewPar(true)->SetText(u"after grid");
    TQzRTFExtraDataItem* bin = d.doc.Variables().AddStreamItem(u"bin\u00E4ry");
    for (int b = 0; b < 256; ++b) bin->FData.push_back(static_cast<std::uint8_t>(b));
    d.doc.Variables().AddString(u"text", u"v<a>l\"ue'", false);

    const std::string once = test::ExpectNativeRoundTrip(d.doc);
    EXPECT_NE(once.find("mode=1088"), std::string::npos) << "page break and right-to-left";
    EXPECT_NE(once.find("<element"), std::string::npos);
    EXPECT_NE(once.find("<foot"), std::string::npos);
    EXPECT_NE(once.find("<template"), std::string::npos);
    EXPECT_EQ(Count(once, "<hy/>"), 1);
    // The same document in the abbreviated property form.
    TNativeDoc second;
    ASSERT_TRUE(test::ReadNative(second.doc, test::WriteNative(d.doc, "-allnumberstyles,-abbreviated,")));
    EXPECT_EQ(DumpDocument(d.doc), DumpDocument(second.doc));
}

// A pair left open at the end of a block stays open: no closing object is made up for it.
TEST(NativeFormat, PairOpenAtTheEndOfABlockStaysOpen) {
    TNativeDoc d;
    ASSERT_TRUE(ReadRtf(d.doc, R"({\rtf1\ansi{\header h}body\par})"));
    TQzRTFDataBlock* header = d.doc.FindAny(1u << qzIsHeader, ~0u);
    ASSERT_NE(header, nullptr);
    AddObject(header->FirstPar(), qzobjBookmark, u"open", kOpening, QzObjCharOpening);
    test::ExpectNativeRoundTrip(d.doc);
}

TEST(NativeFormat, AbbreviatedFormKeepsCodesThatShareAnAbbreviation) {
    TNativeDoc d;
    TParagraph* p = d.doc.Body()->FirstPar();
    p->SetText(u"x");
    p->ASet(94, 1);   // keep with next
    p->ASet(158, 5);  // a reserved code written with the same abbreviation
    p->ASet(166, 2);
    p->ASet(167, 3);
    TNativeDoc second;
    ASSERT_TRUE(test::ReadNative(second.doc, test::WriteNative(d.doc, "-abbreviated,")));
    EXPECT_EQ(DumpDocument(d.doc), DumpDocument(second.doc));
}

// ---------------------------------------------------------------- what the writer puts out

TEST(NativeFormat, EqualAttributesAreDefinedOnce) {
    TNativeDoc d;
    ASSERT_TRUE(ReadRtf(d.doc, R"({\rtf1\ansi {\b a}\par {\b b}\par})"));
    const std::string out = test::WriteNative(d.doc);
    EXPECT_EQ(Count(out, "<cs nr="), 1) << out;
    EXPECT_EQ(Count(out, "<c nr=1/>"), 2) << out;
}

TEST(NativeFormat, ClosingObjectWithoutItsOpeningIsLeftOut) {
    TNativeDoc d;
    TParagraph* p = d.doc.Body()->FirstPar();
    p->SetText(u"a");
    AddObject(p, qzobjBookmark, u"m", kClosing, QzObjCharClosing);
    const std::string out = test::WriteNative(d.doc);
    EXPECT_EQ(out.find("<end"), std::string::npos) << out;
}

TEST(NativeFormat, OnlyBodyLeavesHeadersOut) {
    TNativeDoc d;
    ASSERT_TRUE(ReadRtf(d.doc, R"({\rtf1\ansi{\header head}body\par})"));
    const std::string all = test::WriteNative(d.doc);
    EXPECT_NE(all.find("<element kind=\"Header\" Range=\"OnAllPages\">"), std::string::npos) << all;
    EXPECT_EQ(test::WriteNative(d.doc, "-onlybody,").find("<element"), std::string::npos);
    // A header written on its own goes out without the body.
    TQzRTFDataBlock* header = d.doc.FindAny(1u << qzIsHeader, ~0u);
    ASSERT_NE(header, nullptr);
    TQzMemoryStream alone;
    TQzSaveParams params;
    params.FormatName = "ZORVANE";
    ASSERT_TRUE(QzSaveToStream(d.doc, header, alone, params));
    EXPECT_EQ(alone.Data().find("body"), std::string::npos) << alone.Data();
    EXPECT_NE(alone.Data().find(">head</div>"), std::string::npos) << alone.Data();
    // Reading with only the body skips the header block, tags and text alike.
    const TReadResult r = ReadText(all, "-onlybody,");
    EXPECT_EQ(r.dump.find("text \"head\""), std::string::npos) << r.dump;
    EXPECT_NE(r.dump.find("text \"body\""), std::string::npos) << r.dump;
}

TEST(NativeFormat, OnlyUsedNumberingStylesUnlessAllAreAsked) {
    TNativeDoc d;
    ASSERT_TRUE(ReadRtf(d.doc, R"({\rtf1\ansi{\*\listtable{\list\listid1{\listlevel\levelnfc0{\leveltext\'02\'00.;}}}})"
                               R"({\*\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 item\par})"));
    const std::string used = test::WriteNative(d.doc, "");
    const std::string all = test::WriteNative(d.doc);
    EXPECT_LT(Count(used, "<nstyle"), Count(all, "<nstyle"));
    EXPECT_GE(Count(used, "<nstyle"), 1) << used;
    // The styles in use are enough for the list to read back as it was.
    TNativeDoc back;
    ASSERT_TRUE(test::ReadNative(back.doc, used));
    EXPECT_NE(DumpDocument(back.doc).find("number 1"), std::string::npos) << DumpDocument(back.doc);
}

// ---------------------------------------------------------------- hand-written files

struct TSnippet {
    const char* name;
    const char* body;
    std::vector<const char*> expect;    // pieces of the dump
    std::vector<const char*> messages;  // status messages, in order
};

const TSnippet kSnippets[] = {
    // Attribute forms: quoted, bare, [[...]] with entities, names in any case.
    {"attribute_forms", R"(<P NAME="a&amp;b" Mode=8 QZSTY=[[IndentLeft:720;CharFont:&#39;Times&#39;;]]>x</P>)",
     {"div name \"a&b\" [header]", "props CharFont:'Times';IndentLeft:720;", "text \"x\""},
     {}},
    // Text: entities by name and number, raw bytes as Windows-1252, line ends between tags dropped.
    {"text_entities", "<div>&lt;&#233;&#x20AC;&nbsp;&bogus; &amp\x80\r\n</div>",
     {"text \"<\xC3\xA9\xE2\x82\xAC\xC2\xA0&bogus; &amp\xE2\x82\xAC\""},
     {}},
    // Character styles: defined by number, switched by "c"; an unknown number changes nothing.
    {"char_styles", R"(<div><c nr=5/>a<cs nr=1 qzsty=[[CharStyleON:1;]]/><c nr=1/>b<c nr=7/>c</div>)",
     {"run 0+1\n", "run 1+2 CharStyleMask:1;CharStyleON:1;"},
     {}},
    {"empty_paragraph_attributes", R"(<cs nr=1 qzsty=[[CharFontSize:2000;]]/><div cs=1></div>)",
     {"empty-attr CharFontSize:2000;"},
     {}},
    // Paragraph styles by number, with a base named before its own tag.
    {"styles", R"(<stylesheet><pstyle name="B" nr=2 base=1 qzsty=[[SpaceAfter:20;]]/><pstyle name="A" nr=1 default=1/></stylesheet><div base=2>t</div>)",
     {"style 101 \"B\" par\n    base \"A\"", "style 102 \"A\" par default", "par style 101 \"B\""},
     {}},
    // Objects: single ones at "ch" or "anchor", pairs matched by the file's tag, CDATA, merge fields.
    {"objects",
     R"(<div>a<txtobj class="k" qzsty=[[Type:7;Name:"PAGE";]] anchor=1/><begin Tag=4 qzsty=[[Type:3;Name:"bm";]] ch=2/>)"
     R"(b<end Tag=9/><end Tag=4 ch=3/><![CDATA[raw<text>]]><mergefield name="F" command="MERGE">m</mergefield></div>)",
     {"object 1 at 1 field name \"PAGE\"", "object 2 at 2 bookmark name \"bm\" opening",
      "object 3 at 4 bookmark name \"bm\" closing", "object 4 at 5 cdata name \"CDATA\"",
      "merge-field name \"F\" opening"},
     {}},
    // Blocks: an unknown kind is an owner-selected block, an unknown range is reported.
    {"element_kinds", R"(<element kind="Sidebar" Range="OnAllPages"><div>s</div></element><element kind="Footer" Range="Sometimes"><div>f</div></element><div>b</div>)",
     {"block footer disabled", "block owner-selected all-pages"},
     {"Wrong parameters for <Element>"}},
    // A block of kind "Body" is more text of the body.
    {"body_element", R"(<div>a</div><element kind="Body" Range="OnAllPages"><div>b</div></element><div>c</div>)",
     {"text \"a\"\n    run 0+1\n  par\n    text \"b\"\n    run 0+1\n  par\n    text \"c\""},
     {}},
    // Sections: the file's ids are mapped, a paragraph naming one starts it.
    {"sections", R"(<SectionPageFormat id=9 qzcss="paperw:5000;"/><div section=9>a</div><div section=3>b</div>)",
     {"section 1 ", "par section 1 [new-section]\n"},
     {}},
    {"new_section_tag", R"(<div>a</div><newsection/><div>b</div>)", {"par section 1 [new-page new-section]"}, {}},
    // Cells outside rows are repaired and reported.
    {"cell_without_row", R"(<td>a</td><div>b</div>)", {"table\n    row\n      par [cell]\n        text \"a\"", "  par\n    text \"b\""},
     {"ZORVANE READER: <TR> missing"}},
    {"cell_not_closed", R"(<table><tr><td>a<td>b</td></tr></table>)", {"      par [cell]\n        text \"b\""},
     {"ZORVANE READER: </TD> missing"}},
    {"cell_end_without_cell", R"(<div>a</td></div>)", {"text \"a\""}, {"ZORVANE READER: <TD> missing"}},
    {"empty_row_dropped", R"(<table><tr></tr><tr><td>a</td></tr></table>)", {"table\n    row\n      par [cell]"}, {}},
    // Variables: text, Base64 with and without padding (no zero bytes added).
    {"variables",
     R"(<variables><variable name="t" data="ansi" text="v&#233;"/><variable name="p" data="binary">)"
     "\r\n<!--QUJD-->\r\n</variable><variable name=\"u\" data=\"binary\"><!--QUI--></variable></variables>",
     {"var \"t\" text [save load] \"v\xC3\xA9\"", "var \"p\" data [save load] bytes 3", "var \"u\" data [save load] bytes 2"},
     {}},
    // A note: its text becomes a footnote block named after it.
    {"footnote", R"(<div>a<foot qzsty=[[Type:11;Name:"N1";]]><div>note</div></foot>b</div>)",
     {"text \"a\\o{1}b\"", "object 1 at 1 footnote name \"N1\"", "block footnote named \"N1\""},
     {}},
    // Embedded data of a class this build does not know: the object stays, the data is reported.
    {"embedded_object", "<div><txtobj qzsty=[[Type:12;]] data=\"qzvcl-binary\" type=\"TQzImage\">\r\n<!--AAEC-->\r\n</txtobj>x</div>",
     {"object 1 at 0 image", "text \"\\o{1}x\""},
     {"An embedded object of class \"TQzImage\" is not supported and was left out"}},
    // Raw data after "-embedded": the stated size is never trusted beyond the input.
    {"embedded_raw_size_beyond_input", "<div><txtobj qzsty=[[Type:12;]] data=\"qzvcl-binary-embedded\" size=2000000000>AB",
     {"object 1 at 0 image"},
     {"An embedded object of class \"\" is not supported and was left out"}},
    // Numbers from the file index nothing they do not name.
    {"hostile_numbers", R"(<cs nr=2000000000 qzsty=[[CharFontSize:900;]]/><div cs=-5 base=99999 section=77><c nr=2000000000/>a<c nr=-1/></div>)",
     {"run 0+1 CharFontSize:900;"},
     {}},
};

TEST(NativeFormat, HandWrittenFiles) {
    for (const TSnippet& s : kSnippets) {
        SCOPED_TRACE(s.name);
        const TReadResult r = ReadText(Native(s.body));
        EXPECT_TRUE(r.ok) << r.error;
        for (const char* piece : s.expect) EXPECT_NE(r.dump.find(piece), std::string::npos) << piece << "\n" << r.dump;
        std::vector<std::string> expected(s.messages.begin(), s.messages.end());
        EXPECT_EQ(r.messages, expected);
    }
}

TEST(NativeFormat, VersionOfTheFileIsKnownToTheReader) {
    TNativeDoc d;
    TZORVANEReader reader(&d.doc);
    TQzMemoryStream in(std::string("<!Zorvane_Format V=712/>\r\n<div>a</div>"));
    ASSERT_NE(reader.Parse(in), nullptr);
    EXPECT_EQ(reader.LoadingZorvaneVersion, 712);
}

// ---------------------------------------------------------------- cut short and hostile

// Every prefix of a real file reads without an exception, and what was read saves to a file that
// reads back the same (a row cut off before its cells was once kept, then dropped on the next read).
TEST(NativeFormat, TruncatedFilesReadAsFarAsTheyGo) {
    TNativeDoc d;
    ASSERT_TRUE(ReadRtf(d.doc, R"({\rtf1\ansi{\stylesheet{\s1\b H;}}{\header h}\pard\s1 title\par)"
                               R"(\trowd\cellx2000\pard\intbl c{\footnote n}\cell\row{\field{\*\fldinst HYPERLINK "x"}{\fldrslt l}}\par})"));
    const std::string full = test::WriteNative(d.doc);
    for (std::size_t n = 0; n < full.size(); n += 7) {
        SCOPED_TRACE(n);
        TNativeDoc cut, again;
        ASSERT_NO_THROW(test::ReadNative(cut.doc, full.substr(0, n)));
        const std::string once = test::WriteNative(cut.doc);
        ASSERT_TRUE(test::ReadNative(again.doc, once));
        EXPECT_EQ(test::WriteNative(again.doc), once);
    }
}

TEST(NativeFormat, DeepNestingIsFlattened) {
    std::string body;
    for (int i = 0; i < 5000; ++i) body += "<div>";
    body += "deep";
    for (int i = 0; i < 5000; ++i) body += "</div><foot>";
    const TReadResult r = ReadText(Native(body));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.dump.find("text \"deep"), std::string::npos);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages[0], "ZORVANE READER: elements nested too deeply were flattened");
}

}  // namespace
}  // namespace lumvex
