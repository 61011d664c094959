// Paragraphs: text operations against a plain reference, split and join, markers, objects, tree links and big trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "doc_test_util.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

class ParagraphTest : public ::testing::Test, public testutil::DocFixture {
protected:
    // After each test the body block must still pass CheckBlock.
    void TearDown() override { CheckBlock(*body); }
    static std::string Txt(const TParagraph* p) { return testutil::U8(p->GetText()); }
};

TEST_F(ParagraphTest, InsertAndDeleteClampAndAnswer) {
    TParagraph* p = body->FirstPar();
    // Insert answers the new character count; a position past the end is clamped, so "c" lands at
    // 2 and the count is 3.
    EXPECT_EQ(p->Insert(0, u"ab", 7u), 2);
    EXPECT_EQ(p->Insert(99, u"c", 9u), 3);  // clamped to the end
    EXPECT_EQ(Txt(p), "abc");
    EXPECT_EQ(p->CharAttrWord(0), 7u);
    EXPECT_EQ(p->CharAttrWord(2), 9u);
    p->SetText(u"0123456789");
    struct Case { int index, count; bool answer; const char* left; };
    // The cases run in turn on the same text. At index 10 (the end) or with count 0, nothing is
    // deleted and the answer is false; 5 with 100 cuts to "01234". Index -4 starts at 0, so 2
    // characters go, leaving "234", and then 1,1 leaves "24".
    const Case cases[] = {{10, 1, false, "0123456789"}, {3, 0, false, "0123456789"}, {5, 100, true, "01234"},
                          {-4, 2, true, "234"}, {1, 1, true, "24"}};
    for (const Case& c : cases) {
        EXPECT_EQ(p->DeleteChars(c.index, c.count), c.answer) << c.index;
        EXPECT_EQ(Txt(p), c.left);
        CheckBlock(*body);
    }
}

TEST_F(ParagraphTest, InsertClearsSpellBitsOnlyAroundThePoint) {
    TParagraph* p = body->FirstPar();
    p->Insert(0, u"abcdef", QzCF_SpellChecked | QzCF_Misspelled | 3u);
    // Old characters 2, 3 and 4 move to 2, 4 and 5 and lose SpellChecked along with the new X at
    // 3, while old 0, 1 and 5 (now 6) keep it.
    p->Insert(3, u"X", 3u);
    for (int i = 0; i < p->CharCount(); ++i) {
        const bool near = i >= 2 && i <= 5;  // old 2, 3 and 4 around the point, and X
        EXPECT_EQ((p->CharAttrWord(i) & QzCF_SpellChecked) == 0, near) << i;
    }
}

// Randomized insert/delete/split/join/mark-delete against a string and a vector of words;
// Optimize packs the words into runs now and then, and every later edit must see the same words.
TEST_F(ParagraphTest, RandomEditsMatchPlainReference) {
    int packed = 0;
    // A fixed seed makes every run take the same 3000 steps.
    std::mt19937 rng(12345);
    struct Ref { std::u16string text; std::vector<std::uint32_t> words; };
    std::vector<Ref> ref(1);
    // rnd(n) gives 0 to n-1, and 0 when n is 0 or less, so an empty paragraph is still safe to
    // draw from.
    auto rnd = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step) {
        std::vector<TParagraph*> pars;
        for (TParagraph* q = body->FirstPar(); q; q = q->NextPar()) pars.push_back(q);
        ASSERT_EQ(pars.size(), ref.size());
        const int k = rnd(static_cast<int>(pars.size()));
        TParagraph* p = pars[static_cast<size_t>(k)];
        Ref& r = ref[static_cast<size_t>(k)];
        const int len = static_cast<int>(r.text.size());
        switch (rnd(8)) {
            case 0:
            case 1: {
                const int at = rnd(len + 1);
                std::u16string s(static_cast<size_t>(1 + rnd(12)), static_cast<char16_t>(u'a' + rnd(26)));
                // The word is mostly 1, sometimes 0 to 3, and one time in five carries
                // QzCF_Deleted. SpellChecked is never set, so Insert clearing it near the point
                // changes no word.
                const std::uint32_t w = static_cast<std::uint32_t>(rnd(3) == 0 ? rnd(4) : 1) | (rnd(5) == 0 ? QzCF_Deleted : 0);
                p->Insert(at, s, w);
                r.text.insert(static_cast<size_t>(at), s);
                r.words.insert(r.words.begin() + at, s.size(), w);
                // the neighbours lose their spell-check bits (none set here)
                break;
            }
            case 2: {
                const int at = rnd(len + 1), n = rnd(4);
                const bool did = p->DeleteChars(at, n);
                // DeleteChars answers true only for a start inside the text and a count above 0,
                // and deletes at most len - at characters.
                EXPECT_EQ(did, at < len && n > 0);
                if (did) {
                    const int m = std::min(n, len - at);
                    r.text.erase(static_cast<size_t>(at), static_cast<size_t>(m));
                    r.words.erase(r.words.begin() + at, r.words.begin() + at + m);
                }
                break;
            }
            case 3: {
                // Splitting stops at 31 paragraphs, which keeps the document small.
                if (ref.size() > 30) break;
                const int at = rnd(len + 1);
                p->SplitAt(at);
                Ref tail{r.text.substr(static_cast<size_t>(at)), {r.words.begin() + at, r.words.end()}};
                r.text.resize(static_cast<size_t>(at));
                r.words.resize(static_cast<size_t>(at));
                ref.insert(ref.begin() + k + 1, std::move(tail));
                break;
            }
            case 4: {
                if (static_cast<size_t>(k) + 1 >= ref.size()) break;
                // Joining needs a next paragraph; DeleteParagraphEnd pulls its text and words onto
                // the end of p.
                ASSERT_TRUE(p->DeleteParagraphEnd());
                const Ref nx = ref[static_cast<size_t>(k) + 1];
                r.text += nx.text;
                r.words.insert(r.words.end(), nx.words.begin(), nx.words.end());
                ref.erase(ref.begin() + k + 1);
                break;
            }
            case 6: {  // an object character
                const int at = rnd(len + 1);
                p->Insert(at, std::make_unique<TQzTextObj>(qzobjImage), 2u);
                // In the reference an object character is U+0001 with word 2, which GetSubText
                // with false must also return.
                r.text.insert(static_cast<size_t>(at), 1, u'\x01');
                r.words.insert(r.words.begin() + at, 2u);
                break;
            }
            case 7:
                p->Optimize();
                packed += p->AttrsPacked() ? 1 : 0;
                break;
            case 5: {
                // Every character whose word has QzCF_Deleted goes away, and the reference filters
                // the same way.
                p->DeleteMarkedChar(false);
                Ref kept;
                for (size_t i = 0; i < r.text.size(); ++i)
                    if (!(r.words[i] & QzCF_Deleted)) { kept.text.push_back(r.text[i]); kept.words.push_back(r.words[i]); }
                r = kept;
                break;
            }
        }
        const Ref& now = ref[static_cast<size_t>(k)];  // ref may have reallocated
        ASSERT_EQ(U8(p->GetSubText(0, p->CharCount(), false)), U8(now.text)) << "step " << step;
        int objects = 0;
        for (int i = 0; i < p->CharCount(); ++i) objects += p->IsCharObject(i) ? 1 : 0;
        ASSERT_EQ(objects, static_cast<int>(std::count(now.text.begin(), now.text.end(), u'\x01')));
        for (int i = 0; i < p->CharCount(); ++i) ASSERT_EQ(p->CharAttrWord(i), now.words[static_cast<size_t>(i)]);
        if (!now.words.empty()) {
            // From a random start, AttrRunEnd must give the end of the run of equal words, whether
            // the words are packed or not.
            const int at = rnd(static_cast<int>(now.words.size()));
            int end = at + 1;
            while (end < static_cast<int>(now.words.size()) && now.words[static_cast<size_t>(end)] == now.words[static_cast<size_t>(at)]) ++end;
            ASSERT_EQ(p->AttrRunEnd(at, p->CharCount()), end) << "step " << step;
        }
        CheckBlock(*body);
    }
    EXPECT_GT(packed, 50) << "the words were packed often enough to test the packed form";
}

TEST_F(ParagraphTest, SplitMovesObjectsOfLongTail) {
    TParagraph* p = body->FirstPar();
    p->SetText(std::u16string(600, u'x'));
    auto img = std::make_unique<TQzTextObj>(qzobjImage);
    TQzTextObj* raw = img.get();
    p->DeleteChar(550);
    // Deleting at 550 and inserting the image there keeps the length at 600. Split at 100, the
    // image ends up at 550 - 100 = 450 in the new paragraph.
    p->Insert(550, std::move(img), 0u);
    TParagraph* n = p->SplitAt(100);
    EXPECT_FALSE(p->HasObjects());
    EXPECT_EQ(n->GetObjectRef(450), raw);  // the same object, moved, not a copy
    EXPECT_EQ(raw->FParentParObj, n);
    EXPECT_EQ(p->CharCount(), 100);
    EXPECT_EQ(n->CharCount(), 500);
}

TEST_F(ParagraphTest, SplitAtStartMovesKeepWithNextToTheSecondHalf) {
    TParagraph* p = AddPar(body, u"text");
    AddPar(body, u"after");
    p->ASet(QzAT_ParKeepN, 1);
    // A split at 0 leaves p empty, and the keep-with-next code goes with the text to n.
    TParagraph* n = p->SplitAt(0);
    EXPECT_EQ(p->CharCount(), 0);
    EXPECT_FALSE(p->AHasAttrib(QzAT_ParKeepN));
    EXPECT_EQ(Txt(n), "text");
    EXPECT_TRUE(n->AHasAttrib(QzAT_ParKeepN));
}

TEST_F(ParagraphTest, SplitAtEndTakesNextOrDefaultStyle) {
    auto& styles = doc.RTFProps()->ParStyles();
    TQzTextStyle* normal = styles.Add(u"Normal");
    TQzTextStyle* heading = styles.Add(u"Heading");
    TQzTextStyle* plain = styles.Add(u"Plain");
    styles.SetDefaultStyle(normal->ElementId());
    heading->ASetStringPropW(QzAT_NextStyleName, u"Normal");
    struct Case { TQzTextStyle* style; int pos; TQzTextStyle* expected; };
    // Splitting "Heading" at its end (4) gives its next style, Normal, while splitting in the
    // middle keeps Heading. "Plain" has no next style, so its end split takes the default, Normal.
    const Case cases[] = {{heading, 4, normal}, {heading, 2, heading}, {plain, 4, normal}};
    for (const Case& c : cases) {
        TParagraph* p = AddPar(body, u"text");
        p->SetStyle(c.style, false, false);
        TParagraph* n = p->SplitAt(c.pos);
        EXPECT_EQ(n->StyleId(), c.expected->ElementId()) << c.pos;
    }
}

TEST_F(ParagraphTest, MarkersFollowTextThroughEdits) {
    TParagraph* p = AddPar(body, u"abcdef");
    TQzRTFDataCursor& cur = doc.Cursor();
    const int m1 = cur.DropMarkerAt(p, 2), m2 = cur.DropMarkerAt(p, 5);
    p->Insert(0, u"xx", 0u);  // 4, 7
    EXPECT_EQ(cur.Marker(m1).posinpar, 4);
    // The markers move from 2 and 5 to 4 and 7 after "xx". Deleting 3 and 4 pulls m1, inside that
    // range, back to 3 and moves m2 to 5.
    p->DeleteChars(3, 2);     // 3 (inside), 5
    EXPECT_EQ(cur.Marker(m1).posinpar, 3);
    EXPECT_EQ(cur.Marker(m2).posinpar, 5);
    // m2 at 5 lies behind the split point 4, so it moves to n at 5 - 4 = 1, and n gets the
    // dropped-marker flag; joining brings it back to p at 4 + 1 = 5.
    TParagraph* n = p->SplitAt(4);
    EXPECT_EQ(cur.Marker(m2).ThePar, n);
    EXPECT_EQ(cur.Marker(m2).posinpar, 1);
    EXPECT_TRUE(n->HasProp(paprHasDroppedMarker));
    ASSERT_TRUE(p->DeleteParagraphEnd());
    EXPECT_EQ(cur.Marker(m2).ThePar, p);
    EXPECT_EQ(cur.Marker(m2).posinpar, 5);
    // Freeing the paragraph moves references on; nothing dangles.
    TParagraph* after = AddPar(body, u"next");
    cur.SetPosition(p, 2);
    cur.SpeedSelectFromTo(p, 1, p, 3);
    // The marker, the cursor position and the selection start all pointed at p; after the delete
    // they point at "after".
    p->DeleteParagraph();
    EXPECT_EQ(cur.Marker(m1).ThePar, after);
    EXPECT_EQ(cur.active_paragraph, after);
    EXPECT_EQ(cur.block_s_par, after);
    // Collecting the markers also clears the dropped-marker flag they set.
    cur.CollectAllMarker();
    EXPECT_FALSE(after->HasProp(paprHasDroppedMarker));
}

TEST_F(ParagraphTest, ReplaceOverwriteExchangeAndSwap) {
    TParagraph* p = AddPar(body, u"abcdef");
    p->SetCharAttr(2, 4u);
    // "cde" becomes "XY", giving "abXYf", and index 3 keeps word 4 from the replaced 'c'.
    // Overwrite then writes over 'f' and runs past the end, giving "abXY123".
    p->Replace(2, 3, u"XY");
    EXPECT_EQ(Txt(p), "abXYf");
    EXPECT_EQ(p->CharAttrWord(3), 4u);
    p->Overwrite(4, u"123", 9u);
    EXPECT_EQ(Txt(p), "abXY123");
    // Exchange swaps characters 0 and 6, and index 7 is out of range.
    EXPECT_TRUE(p->Exchange(0, 6));
    EXPECT_FALSE(p->Exchange(0, 7));
    EXPECT_EQ(Txt(p), "3bXY12a");
    TParagraph* q = AddPar(body, u"q");
    EXPECT_TRUE(p->SwapWithNextPar());
    EXPECT_EQ(body->FirstPar(), q);
    EXPECT_TRUE(p->SwapWithPrevPar());
    EXPECT_EQ(body->FirstPar(), p);
    TParagraph* kid = q->AppendChild(nullptr);
    // q goes away but its child moves into q's place at top level, with no parent.
    q->DeleteParagraphKeepChildren();
    EXPECT_EQ(p->NextPar(), kid);
    EXPECT_EQ(kid->ParentPar(), nullptr);
}

TEST_F(ParagraphTest, SetAllTextMakesChildrenPerLine) {
    TParagraph* p = body->FirstPar();
    // "\r\n" counts as one line break: the first line stays in p and the later lines become its
    // children, while the lone CR is dropped, joining "c" and "d".
    p->SetAllText(u"a\r\nb\r\nc\rd", 0);
    EXPECT_EQ(Txt(p), "a");
    ASSERT_EQ(p->ChildrenCount(), 2);
    EXPECT_EQ(Txt(p->GetChildren(0)), "b");
    EXPECT_EQ(Txt(p->GetChildren(1)), "cd");  // lone CR dropped
}

TEST_F(ParagraphTest, TreeLinksRefuseBadInput) {
    TParagraph* a = AddPar(body, u"a");
    TParagraph* b = AddPar(body, u"b");
    TQzRTFProps other;
    TParagraph foreign(&other, nullptr);
    // SetNextPar refuses null, p itself and a paragraph of other props, and SetPrevPar refuses
    // null; each throws Error.
    EXPECT_THROW(a->SetNextPar(nullptr), Error);
    EXPECT_THROW(a->SetNextPar(a), Error);
    EXPECT_THROW(a->SetNextPar(&foreign), Error);
    EXPECT_THROW(a->SetPrevPar(nullptr), Error);
    TParagraph* child = a->AppendChild(nullptr);
    EXPECT_THROW(child->SetChildPar(a), Error);  // a is an ancestor
    // Setting child as b's previous paragraph takes it out of a, which then has no children.
    b->SetPrevPar(child);                        // moves the child out
    EXPECT_FALSE(a->HasChildren());
    EXPECT_EQ(b->PrevPar(), child);
    // DeleteParagraph answers the paragraph that takes over: the next sibling, or the parent when
    // the deleted one was its only child.
    EXPECT_EQ(child->DeleteParagraph(), b);
    TParagraph* only = b->AppendChild(nullptr);
    EXPECT_EQ(only->DeleteParagraph(), b);       // the only child answers its parent
}

TEST_F(ParagraphTest, TablesRowsCells) {
    TParagraph* p = AddPar(body, u"before");
    TParagraph* t = TParagraph::CreateTable(p);
    TParagraph* r = t->AppendNewRow();
    TParagraph* c1 = r->AppendNewCell();
    // A cell over 3 columns makes c2 the merge start and adds two merged cells behind it, so the
    // row holds 4 cells.
    TParagraph* c2 = c1->AppendNewCell(false, 3);
    // Rows and cells can only be added under a table or a row, and CreateTable needs a paragraph;
    // otherwise Error is thrown.
    EXPECT_THROW(p->AppendNewRow(), Error);
    EXPECT_THROW(p->AppendNewCell(), Error);
    EXPECT_THROW(TParagraph::CreateTable(nullptr), Error);
    EXPECT_EQ(r->ChildrenCount(), 4);
    EXPECT_TRUE(c2->HasProp(paprColMergeFirst));
    EXPECT_TRUE(c2->NextPar()->HasProp(paprColMerge));
    // In a cell, AppendNewPar adds a child of the cell that still counts as inside the cell and
    // table.
    TParagraph* inner = c1->AppendNewPar();  // in a cell: a child
    EXPECT_EQ(inner->ParentPar(), c1);
    EXPECT_TRUE(inner->IsCell());
    EXPECT_EQ(inner->Cell(), c1);
    EXPECT_EQ(inner->ParentTable(), t);
    EXPECT_EQ(c2->ColNr(), 1);
    EXPECT_EQ(t->GetCell(0, 1), c2);
    // A table made in c1 is c1's child, so a cell in it is at table depth 2.
    TParagraph* nested = TParagraph::CreateTable(c1);
    EXPECT_EQ(nested->ParentPar(), c1);
    EXPECT_EQ(nested->AppendNewRow()->AppendNewCell()->TableDepth(), 2);
}

TEST_F(ParagraphTest, GetTextSimpleHtml) {
    TQzRTFProps& props = *doc.RTFProps();
    TQzCharAttr bold;
    bold.Set(QzAT_CharStyleMask, QzSTY(afsBold));
    bold.Set(QzAT_CharStyleON, QzSTY(afsBold));
    const auto bi = static_cast<std::uint32_t>(props.Attributes().GetIndex(bold));
    TParagraph* p = body->FirstPar();
    p->Insert(0, u"a<", 0u);
    p->Insert(2, u"b", bi);
    // With the HTML flag, '<' is escaped and the bold word becomes a <b> pair.
    EXPECT_EQ(U8(p->GetText(false, false, true)), "a&lt;<b>b</b>");
    auto open = std::make_unique<TQzTextObj>(qzobjHyperlink);
    open->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
    open->SetSource(u"http://x");
    auto close = std::make_unique<TQzTextObj>(qzobjHyperlink);
    close->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
    p->Insert(0, std::move(open), 0u, 2);
    p->Insert(p->CharCount(), std::move(close), 0u, 3);
    // A pairwise opening and closing hyperlink become an <a href> around the text, while
    // GetText(true) writes each object as <img/> and escapes nothing.
    EXPECT_EQ(U8(p->GetText(false, false, true)), "<a href=\"http://x\">a&lt;<b>b</b></a>");
    EXPECT_EQ(U8(p->GetText(true)), "<img/>a<b<img/>");
}

TEST_F(ParagraphTest, ObjectOnlyParagraphIsEmptyWhenObjectsIgnored) {
    TParagraph* p = body->FirstPar();
    p->Insert(0, std::make_unique<TQzTextObj>(qzobjBookmark), 0u);
    EXPECT_FALSE(p->IsEmpty());
    // Telling IsEmpty to ignore objects makes a paragraph holding only a bookmark count as empty.
    EXPECT_TRUE(p->IsEmpty(true, ~0u, ~0u));
    p->DeleteChar(0);
    // Deleting the only character that refers to the object frees it.
    EXPECT_EQ(p->ObjectRefCount(), 0);  // the unreferenced object is freed
}

TEST_F(ParagraphTest, CharAttrModifyOneLookupPerRunKeepsFlags) {
    TQzRTFProps& props = *doc.RTFProps();
    TParagraph* p = body->FirstPar();
    p->Insert(0, u"abcd", QzCF_HyphenPoint);
    // Only characters 1 and 2 get the font size, and they end up with one shared word. Character 0
    // is untouched, and the hyphen-point flag survives in the new word.
    p->CharAttrModify(QzAT_CharFontSize, 2400, qzSetValue, 1, 2);
    TQzCharAttr ca;
    props.Attributes().GetCharAttr(p->CharAttrWord(1), ca);
    EXPECT_EQ(ca.Get(QzAT_CharFontSize), 2400);
    EXPECT_EQ(p->CharAttrWord(1), p->CharAttrWord(2));
    EXPECT_EQ(p->CharAttrWord(0), QzCF_HyphenPoint);
    EXPECT_TRUE(p->CharAttrWord(1) & QzCF_HyphenPoint);
    // Taking 5000 from 2400 over the whole paragraph leaves the size at 0, not below it, and marks
    // the paragraph for re-initialisation.
    p->CharAttrModify(QzAT_CharFontSize, 5000, qzSubtractValue, 0, 99);
    props.Attributes().GetCharAttr(p->CharAttrWord(1), ca);
    EXPECT_EQ(ca.Get(QzAT_CharFontSize), 0);
    EXPECT_TRUE(p->HasProp(paprMustInit));
}

TEST_F(ParagraphTest, AttributeAtPositionFollowsTheWordBeforeASpace) {
    TParagraph* p = body->FirstPar();
    p->Insert(0, u"ab", 5u);
    p->Insert(2, u" c", 6u);
    EXPECT_EQ(p->GetCharAttrIndexAt(0), 5u);
    // At a space that follows a visible character, the word is taken from that character (5); with
    // the third argument true it is the space's own word (6).
    EXPECT_EQ(p->GetCharAttrIndexAt(2), 5u);       // space after a visible character
    EXPECT_EQ(p->GetCharAttrIndexAt(2, false, true), 6u);
    // Past the end, the last character's word applies, and an empty paragraph takes it from the
    // previous paragraph's last character.
    EXPECT_EQ(p->GetCharAttrIndexAt(99), 6u);
    TParagraph* empty = AddPar(body, u"");
    EXPECT_EQ(empty->GetCharAttrIndexAt(0), 6u);   // the previous paragraph's last character
}

// A million siblings and a deep chain are built and freed without recursion.
TEST(ParagraphTree, MillionSiblingsAndDeepChainFreeIteratively) {
    testutil::DocFixture f;
    TParagraph* p = f.body->FirstPar();
    // A million siblings and a 200,000-level chain under the first paragraph must all be freed by
    // Clear.
    for (int i = 0; i < 1000000; ++i) p = f.body->AppendNewPar(true);
    EXPECT_EQ(f.body->LastPar(), p);
    TParagraph* deep = f.body->FirstPar();
    for (int i = 0; i < 200000; ++i) deep = deep->AppendChild(nullptr);
    f.body->Clear(true);
    EXPECT_EQ(f.body->FirstParOrNull(), nullptr);
}

TEST(ParagraphTree, InsertTextTreatsCrLfAsOneBreak) {
    testutil::DocFixture f;
    // CRLF is one break, a form feed breaks and marks the next paragraph ("c") as new page, and a
    // lone CR also breaks. No CR, LF or FF is kept as text.
    f.body->InsertText(0, u"a\r\nb\fc\rd");
    EXPECT_EQ(f.Text(f.body), "a|b|c|d");
    TParagraph* c = f.body->FirstPar()->NextPar()->NextPar();
    EXPECT_TRUE(c->HasProp(paprNewPage));
    for (TParagraph* p = f.body->FirstPar(); p; p = p->GetNext())
        for (int i = 0; i < p->CharCount(); ++i) EXPECT_TRUE(p->CharAt(i) != 13 && p->CharAt(i) != 12 && p->CharAt(i) != 10);
    // Position 1 is the end of "a", so the CR adds an empty paragraph behind it.
    f.body->InsertText(1, u"\r");  // a single CR is a break, not text
    EXPECT_EQ(f.Text(f.body), "a||b|c|d");
    CheckBlock(*f.body);
}

}  // namespace
}  // namespace lumvex
