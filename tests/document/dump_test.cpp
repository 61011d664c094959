// The canonical model dump: an exact golden dump, and equal dumps for equal documents built differently or copied.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doc_test_util.h"
#include "document/dump.h"
#include "document/numbering.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

using testutil::DocFixture;

// Fills a TQzCharAttr from (code, value) pairs, each value cut to 16 bits, and returns the index
// the props' attribute cache gives it. That index is the character word that Insert takes, so the
// same attribute set gives the same word. A call that ignores the result still fills a cache slot.
std::uint32_t Word(TQzRTFProps& props, std::initializer_list<std::pair<int, int>> codes) {
    TQzCharAttr ca;
    for (auto [code, v] : codes) ca.Set(code, static_cast<std::uint16_t>(v));
    return static_cast<std::uint32_t>(props.Attributes().GetIndex(ca));
}

// A small document touching every part of the dump: style, flags, runs, escapes, an object,
// a table, a header, a section and a variable.
void BuildSample(TQzRTFDataCollection& doc) {
    TQzRTFProps& props = *doc.RTFProps();
    // The golden dump lists this default "Normal" style as style 101 with IndentLeft:720, and the
    // first paragraph names it by id and name.
    TQzRTFStyleElement* normal = props.ParStyles().Add(u"Normal");
    normal->ASet(QzAT_IndentLeft, 720);
    normal->SetIsDefault(true);
    TQzRTFDataBlock* body = doc.Body();
    TParagraph* p1 = body->FirstPar();
    p1->SetStyle(normal, false, false);
    p1->IncludeProp(paprNewPage);
    // "Hello, " has word 0 and "world" goes in at 7, right behind those 7 characters, with the
    // bold word; the dump shows them as run 0+7 and run 7+5.
    p1->Insert(0, u"Hello, ", 0u);
    p1->Insert(7, u"world", Word(props, {{QzAT_CharStyleON, QzSTY(afsBold)}, {QzAT_CharStyleMask, QzSTY(afsBold)}}));
    p1->ASet(QzAT_SpaceAfter, 120);
    // The stops are added at 2880 and then 1440, but the expected props line reads TabL:1440
    // before TabR:2880, so the dump does not keep the order of the calls.
    p1->TabstopAdd(2880, tkRight, tkDots, 0);
    p1->TabstopAdd(1440, tkLeft, tkNoFill, 0);
    TParagraph* p2 = p1->AppendParagraphAsNext(true);
    // The text holds a tab, quotes, a backslash, a non-ASCII letter, a surrogate pair, a lone high
    // surrogate and control 1. That is 13 UTF-16 units (a, tab, ", q, ", \, space, é, two for the
    // emoji, space, D800, 1), which puts the object at 13 and "x" at 14.
    p2->Insert(0, std::u16string(u"a\t\"q\"\\ \u00E9\U0001F600 ") + char16_t(0xD800) + u"\u0001", 0u);
    auto link = std::make_unique<TQzTextObj>(qzobjHyperlink);
    link->SetName(u"home");
    // The appended hyperlink becomes character 13, written as \o{1} inside the text line and as
    // "object 1 at 13" with its form line.
    p2->AppendObject(std::move(link), 0u);
    // The Deleted flag in the word sets "x" apart from the 14 characters before it, so the dump
    // gives it its own run 14+1 marked [deleted].
    p2->Append(u"x", QzCF_Deleted);
    // A table with one row of two cells, and after it a plain empty paragraph, which is the final
    // "  par" line of the body block.
    TParagraph* table = p2->AppendNewTable(true);
    TParagraph* row = table->AppendNewRow(true);
    row->AppendNewCell(true)->Insert(0, u"c1", 0u);
    row->AppendNewCell(true)->Insert(0, u"c2", 0u);
    table->AppendParagraphAsNext(true);
    // This header block for all pages is the second block in the dump, "block header all-pages id
    // #2".
    doc.Get(qzIsHeader, qzraOnAllPages, u"")->FirstPar()->Insert(0, u"Head", 0u);
    // The section starts at p2, so the dump has a "section 1" line at the top and p2's line reads
    // "par section 1 [new-section]".
    doc.StartNewSection(p2);
    // The newline in the value comes out escaped as \n inside the var line.
    doc.Variables().AddString(u"Title", u"Sample\nline", false);
}

TEST(DocumentDump, GoldenSample) {
    DocFixture f;
    BuildSample(f.doc);
    // The page line holds values that BuildSample never sets, so they come from the document as
    // the fixture makes it.
    const std::string expected =
        "lumvex-dump 1\n"
        "document\n"
        "page landscape:0;paperw:12240;paperh:15840;margr:1880;margl:1880;margt:1440;margb:1440;"
        "marg_header:720;marg_footer:720;deftabstop:720;marginmirror:0;pagenumberingmode:0;\n"
        "section 1\n"
        "variables\n"
        "  var \"Title\" text [save load] \"Sample\\nline\"\n"
        "styles\n"
        "  style 101 \"Normal\" par default\n"
        "    props IndentLeft:720;\n"
        "numbering not-created\n"
        "block body all-pages id #1\n"
        "  par style 101 \"Normal\" [new-page]\n"
        "    props SpaceAfter:120;TabL:1440;TabFill:1;TabR:2880;\n"
        "    text \"Hello, world\"\n"
        "    run 0+7\n"
        "    run 7+5 CharStyleMask:1;CharStyleON:1;\n"
        "  par section 1 [new-section]\n"
        "    text \"a\\t\\\"q\\\"\\\\ \u00E9\U0001F600 \\u{D800}\\u{1}\\o{1}x\"\n"
        "    run 0+14\n"
        "    run 14+1 [deleted]\n"
        "    object 1 at 13 hyperlink name \"home\"\n"
        "      form Type:2;Name:\"home\";\n"
        "  table\n"
        "    row\n"
        "      par [cell]\n"
        "        text \"c1\"\n"
        "        run 0+2\n"
        "      par [cell]\n"
        "        text \"c2\"\n"
        "        run 0+2\n"
        "  par\n"
        "block header all-pages id #2\n"
        "  par\n"
        "    text \"Head\"\n"
        "    run 0+4\n";
    EXPECT_EQ(DumpDocument(f.doc), expected);
    // The sample numbers no paragraph, so the dump reads "numbering not-created", and taking the
    // dump must leave it that way.
    EXPECT_FALSE(f.doc.RTFProps()->NumberStylesCreated()) << "dumping must not create the default numbering";
    EXPECT_EQ(DumpDocument(f.doc), expected) << "a second dump is the same";

    // Dumping must also work for a collection that has no props, where the paragraph's props line
    // reads "props none".
    TQzRTFDataCollection bare;  // no props yet
    bare.Body()->FirstPar()->Insert(0, u"t", 0u);
    EXPECT_NE(DumpDocument(bare).find("  props none\n"), std::string::npos);
}

// The same content reached through other edits, cache indexes and property orders.
TEST(DocumentDump, EqualDocumentsBuiltDifferentlyDumpEqual) {
    DocFixture a;
    BuildSample(a.doc);

    DocFixture b;
    TQzRTFProps& props = *b.doc.RTFProps();
    // These two calls only fill cache slots, so the bold word in b gets another index than in a;
    // equal dumps then show that attributes are written by value and not by index.
    Word(props, {{QzAT_CharFontSize, 2400}});  // other cache indexes
    Word(props, {{QzAT_CharStyleMask, QzSTY(afsItalic)}});
    TQzRTFStyleElement* normal = props.ParStyles().Add(u"Normal");
    normal->SetIsDefault(true);
    // IndentLeft is set twice, and only the last value, 720, may reach the dump.
    normal->ASet(QzAT_IndentLeft, 1);
    normal->ASet(QzAT_IndentLeft, 720);
    TQzRTFDataBlock* body = b.doc.Body();
    TParagraph* p1 = body->FirstPar();
    p1->TabstopAdd(2880, tkRight, tkDots, 0);  // tab stops and codes in another order
    p1->ASet(QzAT_SpaceAfter, 120);
    p1->TabstopAdd(1440, tkLeft, tkNoFill, 0);
    p1->SetStyle(normal, false, false);
    // "world" goes in first and "Hello, " then goes in front of it, with the mask and on codes in
    // the other order; the runs must still come out as 0+7 and 7+5.
    p1->Insert(0, u"world", Word(props, {{QzAT_CharStyleMask, QzSTY(afsBold)}, {QzAT_CharStyleON, QzSTY(afsBold)}}));
    p1->Insert(0, u"Hello, ", 0u);
    p1->IncludeProp(paprNewPage);
    p1->IncludeProp(paprMustReformat);  // layout state is not content
    TParagraph* p2 = p1->AppendParagraphAsNext(true);
    p2->Insert(0, std::u16string(u"a\t\"q\"\\ \u00E9\U0001F600 ") + char16_t(0xD800) + u"\u0001", 0u);
    p2->Append(u"x", QzCF_Deleted);
    auto link = std::make_unique<TQzTextObj>(qzobjHyperlink);
    link->SetName(u"home");
    // p2 has 13 characters plus the "x" at 13, so inserting the link at 13 puts it in front of
    // "x", the same order BuildSample gets by appending.
    p2->Insert(13, std::move(link), 0u);
    TParagraph* table = p2->AppendNewTable(true);
    TParagraph* row = table->AppendNewRow(true);
    // The cells are made as c2 and then c1, and the swap puts c1 first, as in a.
    TParagraph* c2 = row->AppendNewCell(true);
    c2->Insert(0, u"c2", 0u);
    TParagraph* c1 = row->AppendNewCell(true);
    c1->Insert(0, u"c1", 0u);
    c2->SwapWithNextPar();
    table->AppendParagraphAsNext(true);
    b.doc.Get(qzIsHeader, qzraOnAllPages, u"")->FirstPar()->Insert(0, u"Head", 0u);
    b.doc.StartNewSection(p2);
    b.doc.Variables().AddString(u"Title", u"Sample\nline", false);

    EXPECT_EQ(DumpDocument(b.doc), DumpDocument(a.doc));
    // One changed paragraph code in b must be enough to make the two dumps differ.
    p2->ASet(QzAT_SpaceAfter, 1);
    EXPECT_NE(DumpDocument(b.doc), DumpDocument(a.doc)) << "a real difference shows";
}

// A copy made through the (deep-copy) reader and writer gives the same blocks.
TEST(DocumentDump, DeepCopyDumpsTheSame) {
    DocFixture a;
    BuildSample(a.doc);
    testutil::CopyRegistry registry;  // its copies use a's props: it goes first
    TQzRTFDataCollection copy;
    // The copy shares a's props through a shared_ptr whose deleter does nothing, so the copy never
    // frees a's props and the attribute indexes in copied words still point into the same cache.
    copy.SetRTFProps(std::shared_ptr<TQzRTFProps>(a.doc.RTFProps(), [](TQzRTFProps*) {}));
    copy.SetReaderWriters(&registry);
    copy.Assign(a.doc);
    // Sections and variables are not part of Assign: compare from the styles on.
    auto fromStyles = [](const std::string& d) { return d.substr(d.find("\nstyles\n")); };
    EXPECT_EQ(fromStyles(DumpDocument(copy)), fromStyles(DumpDocument(a.doc)));
    // The copy lets go of the borrowed props before the locals are destroyed.
    copy.SetRTFProps(nullptr);
}

// A deep tree is walked without recursion; indentation stops growing and the depth is named.
TEST(DocumentDump, DeepTreeKeepsLinesShort) {
    DocFixture f;
    TParagraph* p = f.body->FirstPar();
    // Each call appends a child to the previous paragraph, so the leaf sits at depth 3001. The
    // expected lines show the indent capped at 200 spaces for the par line and 202 for its text.
    for (int i = 0; i < 3000; ++i) p = p->AppendChild();
    p->Insert(0, u"deep", 0u);
    const std::string d = DumpDocument(f.doc);
    EXPECT_NE(d.find("\n" + std::string(200, ' ') + "par depth 3001\n" + std::string(202, ' ') + "text \"deep\""),
              std::string::npos);
}

// Numbers, groups and number texts of numbered paragraphs, once numbering exists.
TEST(DocumentDump, ListNumbers) {
    DocFixture f;
    TParagraph* p = f.AddPar(f.body, u"one");
    // Both paragraphs get number style qz_1, and RenumberText gives them their numbers, so the
    // second shows number 2 with text "2.". The numstyle lines show that numbering now exists.
    p->ASet(QzAT_NumberStyle, qz_1);
    TParagraph* q = f.AddPar(f.body, u"two");
    q->ASet(QzAT_NumberStyle, qz_1);
    f.body->RenumberText();
    const std::string d = DumpDocument(f.doc);
    EXPECT_NE(d.find("    number 2 \"2.\"\n    text \"two\""), std::string::npos) << d;
    EXPECT_NE(d.find("  numstyle 3 numbering\n    props NumberMode:1;"), std::string::npos) << d;
    EXPECT_NE(d.find("  numstyle 107 numbering group 1 level 1\n"), std::string::npos) << d;
}

}  // namespace
}  // namespace lumvex
