// Paragraph copies (Duplicate, CreateCopyList, AppendParCopy), search and compare, paragraph objects and parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "doc_test_util.h"
#include "document/attr_codes.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

class ParCopyTest : public ::testing::Test, public testutil::DocFixture {
protected:
    // After each test the body block must still pass CheckBlock, whatever the test did to it.
    void TearDown() override { CheckBlock(*body); }
    static std::string Txt(const TParagraph* p) { return p ? U8(p->GetText()) : "<null>"; }
    // Pre-order texts of a subtree, depth marked by dots.
    static std::string Tree(const TParagraph* root) {
        std::string s;
        for (const TParagraph* p = root; p; p = p->GetNext()) {
            // The walk follows GetNext through the rest of the document and stops at the first
            // paragraph outside root's subtree. The dots count depth relative to root.
            if (p != root && !root->Contains(p)) break;
            s += std::string(static_cast<size_t>(p->depth() - root->depth()), '.') + Txt(p) + ";";
        }
        return s;
    }
};

// A paragraph object of type 7 that counts live instances through a shared counter. Clone makes a
// new instance on the same counter, so copies and deletions show as changes in that count.
class CountingObj : public TCustomParagraphObj {
public:
    explicit CountingObj(int* alive) : TCustomParagraphObj(7), FAlive(alive) { ++*FAlive; }
    ~CountingObj() override { --*FAlive; }
    std::unique_ptr<TCustomParagraphObj> Clone() const override { return std::make_unique<CountingObj>(FAlive); }
    int* FAlive;
};

TEST_F(ParCopyTest, DuplicateCopiesDeeplyAndAsAsked) {
    // p holds "ab" plus a hyperlink at 2 with word 0x1234, a name, an indent, selection and
    // new-page flags, a parameter, one counting object, and children c1 (with grandchild g1) and
    // c2. "after" gives p a next sibling.
    int alive = 0;
    TParagraph* p = AddPar(body, u"ab");
    p->AppendObject(std::make_unique<TQzTextObj>(qzobjHyperlink), 0x1234u);
    p->SetName(u"para");
    p->ASet(QzAT_IndentLeft, 360);
    p->IncludeProp(paprIsSelected);
    p->IncludeProp(paprNewPage);
    p->SetCustomParameter(u"Key", u"v");
    p->AddParagraphObject(std::make_unique<CountingObj>(&alive));
    p->AppendChild()->Insert(0, u"c1", 0u);
    p->ChildPar()->AppendChild()->Insert(0, u"g1", 0u);
    p->AppendChild()->Insert(0, u"c2", 0u);
    AddPar(body, u"after");

    // Each case passes text, kids and before to Duplicate with the modes, and states the expected
    // subtree, whether the name is copied and how many paragraph objects are cloned.
    struct Case { bool text, kids, before; TQzCopyParModes modes; const char* tree; bool name; int objs; };
    const Case cases[] = {
        {true, true, false, 0, "ab;.c1;..g1;.c2;", false, 1},
        {true, false, true, qzParCopyName, "ab;", true, 1},
        {false, true, false, qzNoParagraphObjects, ";.;..;.;", false, 0},  // no text anywhere
    };
    for (const Case& k : cases) {
        const int before = alive;
        TParagraph* c = p->Duplicate(k.text, k.kids, k.before, k.modes);
        CheckBlock(*body);
        // before places the copy in front of p, otherwise just behind it.
        EXPECT_EQ(k.before ? c->NextPar() : c->PrevPar(), p);
        EXPECT_EQ(Tree(c), k.tree);
        EXPECT_EQ(U8(c->GetName()), k.name ? "para" : "");
        EXPECT_EQ(c->AGetDef(QzAT_IndentLeft, 0), 360);
        // The selection flag is not copied, while new-page and the custom parameter are; the
        // parameter lookup ignores case, since "KEY" finds "Key".
        EXPECT_FALSE(c->HasProp(paprIsSelected));
        EXPECT_TRUE(c->HasProp(paprNewPage));
        EXPECT_EQ(U8(c->GetCustomParameter(u"KEY")), "v");
        EXPECT_EQ(alive - before, k.objs);
        if (k.text) {
            const TQzTextObj* o = c->GetObjectRef(2);
            ASSERT_NE(o, nullptr);
            EXPECT_NE(o, p->GetObjectRef(2));  // a clone, owned by the copy
            EXPECT_EQ(o->ObjType(), qzobjHyperlink);
            EXPECT_EQ(c->CharAttrWord(2), 0x1234u);
        }
        // Deleting the copy frees its cloned paragraph objects, so the count drops back.
        c->DeleteParagraph();
        EXPECT_EQ(alive, before);
    }
    // The original is untouched.
    EXPECT_EQ(Tree(p), "ab;.c1;..g1;.c2;");
    EXPECT_EQ(p->GetObjectRef(2)->FParentParObj, p);
}

TEST_F(ParCopyTest, CopiesOfCellsAndDeepTrees) {
    TParagraph* t = TParagraph::CreateTable(AddPar(body, u"x"));
    TParagraph* cell = t->AppendNewRow()->AppendNewCell();
    cell->Insert(0, u"cell", 0u);
    cell->AppendChild()->Insert(0, u"sub", 0u);
    TParagraph* row = t->ChildPar();
    // Only the row is copied, and the mode leaves out the paragraph under the cell; the copy goes
    // behind the row, so the table now has 2 rows.
    TParagraph* rc = row->Duplicate(true, true, false, qzDontCopyCellSubParagaraphs);
    EXPECT_EQ(Tree(rc), ";.cell;");
    EXPECT_TRUE(rc->ChildPar()->IsTableCell());
    EXPECT_EQ(t->ChildrenCount(), 2);
    // Without the mode the same row copy keeps the paragraph under the cell.
    EXPECT_EQ(Tree(row->Duplicate(true, true, false)), ";.cell;..sub;");

    // 100,000 levels: the copy walks with its own stack.
    TParagraph* deep = AddPar(body, u"d");
    TParagraph* cur = deep;
    for (int i = 0; i < 100000; ++i) cur = cur->AppendChild();
    cur->Insert(0, u"leaf", 0u);
    // deep is the last paragraph, so NextPar is null and only deep's own subtree is copied. The
    // copy is a detached list, which is why FreeTree frees it afterwards.
    TParagraph* copy = deep->CreateCopyList(true, deep->NextPar());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->NextPar(), nullptr);
    EXPECT_EQ(Txt(copy->LastInnerChild()), "leaf");
    EXPECT_EQ(copy->LastInnerChild()->depth(), 100000);
    TParagraph::FreeTree(copy);
    deep->DeleteParagraph();
}

// CreateCopyList copies from "from" through its following siblings and their children, stopping in
// front of "until". A null "until" copies to the end, and from == until gives no list at all.
TEST_F(ParCopyTest, CreateCopyListStopsAtTheSibling) {
    TParagraph* a = AddPar(body, u"a");
    TParagraph* b = AddPar(body, u"b");
    b->AppendChild()->Insert(0, u"b1", 0u);
    AddPar(body, u"c");
    TParagraph* d = AddPar(body, u"d");
    struct Case { TParagraph* from; const TParagraph* until; const char* chain; };
    const Case cases[] = {
        {b, d, "b;.b1;|c;"},
        {a, nullptr, "a;|b;.b1;|c;|d;"},
        {d, d, ""},
    };
    std::vector<TParagraph*> chains;
    for (const Case& k : cases) chains.push_back(k.from->CreateCopyList(true, k.until));
    for (size_t i = 0; i < chains.size(); ++i) {
        TParagraph* first = chains[i];
        std::string s;
        // The siblings of one copied chain are joined by '|', each shown with its subtree.
        for (TParagraph* p = first; p; p = p->NextPar()) s += (s.empty() ? "" : "|") + Tree(p);
        EXPECT_EQ(s, cases[i].chain);
        if (first) {
            // The copies are not linked in anywhere: no previous paragraph and no parent, so
            // AppendParList can hang the whole chain at the end of body.
            EXPECT_EQ(first->PrevPar(), nullptr);
            EXPECT_EQ(first->ParentPar(), nullptr);
            body->AppendParList(first);  // linkable as a chain
        }
        CheckBlock(*body);
    }
    // The original a|b|b1|c|d is followed by the copied chains in case order: b|b1|c, then all of
    // a..d, and nothing for the empty third.
    EXPECT_EQ(Text(body), "a|b|b1|c|d|b|b1|c|a|b|b1|c|d");
}

TEST_F(ParCopyTest, AppendParCopyPutsRowsIntoTables) {
    TParagraph* src = TParagraph::CreateTable(AddPar(body, u"x"));
    // Each source row has one cell holding text, a bookmark object and the cell-selected flag,
    // under a table with IndentLeft 99.
    src->ASet(QzAT_IndentLeft, 99);
    for (int r = 0; r < 2; ++r) {
        TParagraph* c = src->AppendNewRow(true)->AppendNewCell(true);
        c->Insert(0, r ? u"r1" : u"r0", 0u);
        c->AppendObject(std::make_unique<TQzTextObj>(qzobjBookmark), 0u);
        c->IncludeProp(paprCellIsSelected);
    }
    TQzRTFDataBlock* dst = doc.Append(qzIsOwnerSelected, qzraIgnored, u"", 0);
    TParagraph* s = src->ChildPar();
    // The mask 1 << qzobjBookmark leaves out bookmarks, and s moves on to the next row. dst has no
    // table yet, so a new table with the source table's codes wraps the copied row as dst's first
    // paragraph.
    TParagraph* row0 = dst->AppendParCopy(s, 1u << qzobjBookmark);
    EXPECT_EQ(s, src->GetChildren(1));  // advanced
    ASSERT_NE(row0, nullptr);
    TParagraph* table = row0->ParentPar();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ParagraphType(), qzIsTable);
    EXPECT_EQ(table->AGetDef(QzAT_IndentLeft, 0), 99);  // codes of the source's table
    EXPECT_EQ(dst->FirstPar(), table);
    EXPECT_EQ(Txt(row0->ChildPar()), "r0");
    EXPECT_EQ(row0->ChildPar()->CharCount(), 2);  // the bookmark was left out
    EXPECT_FALSE(row0->ChildPar()->HasProp(paprCellIsSelected));
    // With the table given, row1 goes under it. s becomes null after the last row, and mask 0
    // keeps the bookmark, so the cell has 3 characters.
    TParagraph* row1 = dst->AppendParCopy(s, 0, table);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(row1->ParentPar(), table);
    EXPECT_EQ(row1->ChildPar()->CharCount(), 3);
    EXPECT_EQ(dst->AppendParCopy(s), nullptr);
    TParagraph* plain = body->FirstPar();
    // A plain paragraph is appended behind the table at block level.
    TParagraph* pc = dst->AppendParCopy(plain);
    EXPECT_EQ(pc->PrevPar(), table);
    EXPECT_EQ(Txt(pc), "x");
    CheckBlock(*dst);
}

TEST_F(ParCopyTest, SearchAndCompare) {
    TParagraph* p = AddPar(body, u"Straße ÄBC abc");
    struct Find { const char16_t* text; int start; bool icase; int want; };
    // In "Straße ÄBC abc" the plain "abc" is at 11 (6 for Straße, a space, ÄBC at 7 to 9, a
    // space). Ignoring case, "äbc" hits ÄBC at 7, and starting at 8 finds 11. An empty text, a
    // negative start and a text longer than the paragraph all give -1.
    const Find finds[] = {
        {u"abc", 0, false, 11}, {u"ABC", 0, false, -1}, {u"äbc", 0, true, 7}, {u"abc", 8, true, 11},
        {u"", 0, false, -1},    {u"x", -5, false, -1},  {u"Straße ÄBC abc!", 0, false, -1},
    };
    for (const Find& f : finds) EXPECT_EQ(p->PosOf(f.text, f.start, f.icase), f.want) << U8(f.text);
    EXPECT_TRUE(p->HasText(u"SSE", false) == false);
    EXPECT_TRUE(p->StartWith(u"strasse", true) == false);  // no change of length in folding
    // Case folding matches ß only with ß, so "STRAßE" matches while "strasse" did not.
    EXPECT_TRUE(p->StartWith(u"STRAßE", true));
    EXPECT_EQ(p->Compare(u"Straße ÄBC abc"), 0);
    // A longer text that starts with the paragraph's text compares as greater, and a shorter
    // prefix as less.
    EXPECT_LT(p->Compare(u"Straße ÄBC abcd"), 0);
    EXPECT_GT(p->Compare(u"Str"), 0);
    EXPECT_EQ(p->Compare(u"STRASSE", true) != 0, true);
    TParagraph* q = AddPar(body, u"Straße ÄBC abc");
    EXPECT_EQ(p->ComparePar(*q, true), 0);
    // Only character 3's attribute changes: ComparePar with false compares text alone, while true
    // also counts the attributes.
    q->SetCharAttr(3, 5);
    EXPECT_EQ(p->ComparePar(*q, false), 0);
    EXPECT_NE(p->ComparePar(*q, true), 0);

    struct Num { const char16_t* text; bool isNum; std::int64_t value; };
    // Spaces around the number are trimmed and a sign is taken. The last value is one past the
    // int64 maximum: IsNumber still says yes, but AsNumber falls back to the default -1.
    const Num nums[] = {
        {u" 42 ", true, 42},
        {u"-17", true, -17},
        {u"+5", true, 5},
        {u"4x", false, -1},
        {u"-", false, -1},
        {u"", false, -1},
        {u"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        {u"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {u"9223372036854775808", true, -1},  // does not fit: the default
    };
    for (const Num& n : nums) {
        p->SetText(n.text, 0u);
        EXPECT_EQ(p->IsNumber(), n.isNum) << U8(n.text);
        EXPECT_EQ(p->AsNumber(-1), n.value) << U8(n.text);
    }
}

TEST_F(ParCopyTest, ParagraphObjectsAndParameters) {
    int alive = 0;
    TParagraph* p = AddPar(body, u"x");
    auto* o1 = static_cast<CountingObj*>(p->AddParagraphObject(std::make_unique<CountingObj>(&alive)));
    auto* o2 = static_cast<CountingObj*>(p->AddParagraphObject(std::make_unique<CountingObj>(&alive)));
    // The objects form a list in the order they were added, each knowing its paragraph.
    EXPECT_EQ(p->CustomParagraphObjects(), o1);
    EXPECT_EQ(o1->FNext, o2);
    EXPECT_EQ(o2->FParentPar, p);
    // Each text edit, here one insert and one delete, raises every object's change count, so both
    // reach 2.
    p->Insert(1, u"y", 0u);
    p->DeleteChar(0);
    EXPECT_EQ(o1->FChangeCount, 2);
    EXPECT_EQ(o2->FChangeCount, 2);
    // Removing o1 deletes it, leaving one alive, and a second removal of the same pointer answers
    // false.
    EXPECT_TRUE(p->RemoveParagraphObject(o1));
    EXPECT_FALSE(p->RemoveParagraphObject(o1));
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(p->CustomParagraphObjects(), o2);

    p->SetCustomParameter(u"Width", u"10");
    p->SetCustomParameter(u"WIDTH", u"12");  // same name
    p->SetCustomParameter(u"Mode", u"a");
    // Names match regardless of case, so "WIDTH" replaces "Width", and an empty name is dropped: 2
    // parameters remain.
    p->SetCustomParameter(u"", u"ignored");
    EXPECT_EQ(p->CustomParameterCount(), 2);
    EXPECT_EQ(U8(p->GetCustomParameter(u"width")), "12");
    // Setting an empty value removes the parameter, and asking for a missing one gives an empty
    // string.
    p->SetCustomParameter(u"mode", u"");
    EXPECT_EQ(p->CustomParameterCount(), 1);
    EXPECT_EQ(U8(p->GetCustomParameter(u"Mode")), "");
    EXPECT_EQ(AddPar(body, u"z")->CustomParameterCount(), 0);
    // Deleting the paragraph also frees its last paragraph object.
    p->DeleteParagraph();
    EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace lumvex
