// The document: block lookup, header/footer choice, merging loaded text, transactions, positions, notifications, Clear.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "doc_test_util.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

// Each test gets a fresh DocFixture, so doc already has its own props and body points at its body
// block; the tests use doc, body, AddPar and Text directly.
class DocumentTest : public ::testing::Test, public testutil::DocFixture {};

TEST_F(DocumentTest, FindGetAndUniqueName) {
    TQzRTFDataBlock* h1 = doc.Append(qzIsHeader, qzraOnAllPages, u"H1", 0);
    TQzRTFDataBlock* h7 = doc.Append(qzIsHeader, qzraOnOddPages, u"h7", 0);
    doc.Append(qzIsHeader, qzraOnAllPages, u"Hx", 0);
    TQzRTFDataBlock* sec = doc.Append(qzIsFooter, qzraOnAllPages, u"", 3);
    // Each row is one Find query and the block it must return; nullptr means no block may match.
    struct Case { TQzPagePropertyKind kind; TQzPagePropertyRange range; const char16_t* name; int sec; TQzRTFDataBlock* want; };
    const Case cases[] = {
        {qzIsBody, qzraOnEvenPages, u"", 0, body},     // the range of a body is not compared
        {qzIsHeader, qzraOnAllPages, u"*", 0, h1},     // "*" matches a named header
        {qzIsHeader, qzraOnOddPages, u"H7", 0, h7},    // names in any case
        {qzIsHeader, qzraOnOddPages, u"H1", 0, nullptr},
        {qzIsFooter, qzraOnAllPages, u"", 0, nullptr},  // the section must match
        {qzIsFooter, qzraOnAllPages, u"", 3, sec},
    };
    // The searched name is streamed into the failure message, so a failing row shows which query
    // it was.
    for (const Case& c : cases) EXPECT_EQ(doc.Find(c.kind, c.range, c.name, c.sec), c.want) << U8(c.name);
    // Headers H1, h7 and Hx exist, and the expected answer is H8: one past the largest number
    // after the prefix, matched regardless of case. No footer has a name, so the footer answer is
    // F1.
    EXPECT_EQ(U8(doc.UniqueName(qzIsHeader, u"H")), "H8");
    EXPECT_EQ(U8(doc.UniqueName(qzIsFooter, u"F")), "F1");
    // Get must return an existing match without appending, so the block count is saved to prove
    // nothing was added.
    const int before = doc.BlockCount();
    EXPECT_EQ(doc.Get(qzIsFooter, qzraOnAllPages, u"", 3), sec);
    EXPECT_EQ(doc.BlockCount(), before);
    // No first-page footer for section 0 exists, so Get creates one and the count grows by exactly
    // one.
    TQzRTFDataBlock* made = doc.Get(qzIsFooter, qzraOnFirstPage, u"", 0);
    EXPECT_EQ(doc.BlockCount(), before + 1);
    EXPECT_EQ(doc.FindItemID(made->ID()), made);
    // The lookup "hx" ignores case, but the block keeps the spelling it was created with.
    EXPECT_EQ(doc.FindAnyName(u"hx")->FName, u"Hx");
}

TEST_F(DocumentTest, BlockIdsStayUniqueWhenAFileNamesThem) {
    TQzRTFDataBlock* a = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    // SetID refuses an ID another block already holds. It accepts a free one, even one far above
    // the current IDs.
    EXPECT_FALSE(a->SetID(body->ID()));
    EXPECT_TRUE(a->SetID(body->ID() + 1000));
    TQzRTFDataBlock* b = doc.Append(qzIsFooter, qzraOnAllPages, u"", 0);
    // A block appended later gets an ID above the largest one assigned so far, here body->ID() +
    // 1000.
    EXPECT_GT(b->ID(), a->ID());
}

TEST(DocumentEmpty, NewTypedFootnoteOnly) {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    // Empty looks only at the body. Text in a footnote block leaves it true; one character in the
    // body makes it false.
    EXPECT_TRUE(doc.Empty());
    doc.Append(qzIsFootnote, qzraOnAllPages, u"", 0)->FirstPar()->Insert(0, u"x", 0u);
    EXPECT_TRUE(doc.Empty());
    doc.Body()->FirstPar()->Insert(0, u"a", 0u);
    EXPECT_FALSE(doc.Empty());
}

TEST_F(DocumentTest, FindSpecialTextCases) {
    TQzRTFDataBlock* odd = doc.Append(qzIsHeader, qzraOnOddPages, u"", 0);
    TQzRTFDataBlock* even = doc.Append(qzIsHeader, qzraOnEvenPages, u"", 0);
    bool hide = false;
    // Page arguments count from zero. Index 0 and 2 are the first and third pages, so they take
    // the odd header; index 1 takes the even one.
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 0, qzIsHeader, false, hide, 0), odd);
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 1, qzIsHeader, false, hide, 0), even);
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 2, qzIsHeader, false, hide, 0), odd);
    TQzRTFDataBlock* first = doc.Append(qzIsHeader, qzraOnFirstPage, u"", 0);
    // Once a first-page header exists, it beats the odd header for index 0.
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 0, qzIsHeader, false, hide, 0), first);
    TQzRTFDataBlock* last = doc.Append(qzIsHeader, qzraOnLastPage, u"", 0);
    // The boolean argument marks the last page. With it true, the last-page header is chosen for
    // index 5 instead of the odd one.
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 5, qzIsHeader, true, hide, 0), last);
    // Sections: first page, then odd, then all pages.
    TQzRTFDataBlock* secAll = doc.Append(qzIsFooter, qzraOnAllPages, u"", 2);
    // A section-2 footer for all pages answers every page of section 2, here indices 0 and 3.
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 0, qzIsFooter, false, hide, 2), secAll);
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 3, qzIsFooter, false, hide, 2), secAll);
    // Section 0 has no footer, and the lookup does not fall back to another section's block.
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 3, qzIsFooter, false, hide, 0), nullptr);
    // The application's choice wins.
    doc.OnGetSpecialText = [&](TQzRTFDataCollection&, TParagraph*, int, TQzPagePropertyKind, int page, bool,
                               TQzRTFDataBlock*& b, bool& handled) {
        // Called with index 3, the handler sees page 4, so the application works with page numbers
        // counted from one.
        if (page == 4) { b = even; handled = true; }
    };
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 3, qzIsHeader, false, hide, 0), even);
    // The flag records that the handler decided, not the document's own rules.
    EXPECT_TRUE(doc.FSpecialTextChosenByApp);
    // Removing the handler makes the later lookups use the document's rules again.
    doc.OnGetSpecialText = nullptr;
    // One block per page, created on demand.
    doc.FFormatOptions |= qzfAutomaticHeaderOnEachPage;
    // With this option each page gets its own header block, named "#" plus the page number counted
    // from one.
    TQzRTFDataBlock* p1 = doc.FindSpecialText(nullptr, 0, 0, qzIsHeader, false, hide, 0);
    TQzRTFDataBlock* p2 = doc.FindSpecialText(nullptr, 0, 1, qzIsHeader, false, hide, 0);
    EXPECT_EQ(U8(p1->FName), "#1");
    EXPECT_EQ(U8(p2->FName), "#2");
    // Asking again for the same page returns the block already made instead of creating another.
    EXPECT_EQ(doc.FindSpecialText(nullptr, 0, 1, qzIsHeader, false, hide, 0), p2);
}

// Merging loaded text: the cases of one paragraph, several, a table, a cell and a text box.
TEST_F(DocumentTest, InsertRTFDataCases) {
    struct Case {
        const char* what;
        std::vector<std::u16string> loaded;
        bool table;          // the loaded text is one table
        bool intoCell;       // the destination is a cell with "abcd"
        bool intoTextBox;    // the destination is the empty only paragraph of a text box
        int pos;
        bool split;
        const char* text;    // body text afterwards
        const char* answer;  // text of the answered paragraph ("-" for none)
        // The position inside the answered paragraph after the last inserted character. Inserting
        // "xyz" at 2 gives 2 + 3 = 5; with two paragraphs it is 1, just after "y" in "ycd".
        int lastPos;
    };
    // With one loaded paragraph, the text is spliced into "abcd". With several, the first joins
    // "ab", the last takes "cd", and any middle ones stand alone; split forces the standalone form
    // even for one paragraph.
    const Case cases[] = {
        {"one paragraph", {u"xyz"}, false, false, false, 2, false, "abxyzcd", "abxyzcd", 5},
        {"two paragraphs", {u"x", u"y"}, false, false, false, 2, false, "abx|ycd", "ycd", 1},
        {"three paragraphs", {u"x", u"m", u"y"}, false, false, false, 4, false, "abcdx|m|y", "y", 1},
        {"a table", {}, true, false, false, 2, false, "ab||cd", "-", 0},
        {"split keeps one paragraph whole", {u"xyz"}, false, false, false, 2, true, "ab|xyz|cd", "cd", 0},
        {"two paragraphs into a cell", {u"x", u"y"}, false, true, false, 2, false, "before||abx|ycd", "ycd", 1},
        {"into a text box", {u"p", u"q"}, false, false, true, 0, false, "abcd|p|q", "-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own fixture, so no case sees blocks or paragraphs left by an
        // earlier one.
        testutil::DocFixture f;
        TParagraph* dest = f.AddPar(f.body, u"abcd");
        // For the cell case, the first paragraph becomes "before" and a table follows it. The
        // destination is the first cell of its first row, holding "abcd".
        if (c.intoCell) {
            dest->SetText(u"before");
            TParagraph* t = TParagraph::CreateTable(f.body->FirstPar());
            dest = t->AppendNewRow()->AppendNewCell();
            dest->SetText(u"abcd");
        } else if (c.intoTextBox) {
            // The text box paragraph itself holds no text. Its single child is the destination,
            // which is why the expected text keeps "abcd" apart from "p" and "q".
            TParagraph* box = f.body->AppendNewPar(true, qzIsTextBoxPar);
            dest = box->AppendChild(nullptr);
        }
        // The loaded text lives in an owner-selected block of the same document, as a reader would
        // leave it.
        TQzRTFDataBlock* src = f.doc.Append(qzIsOwnerSelected, qzraIgnored, u"", 0);
        if (c.table) {
            // The source's first paragraph is turned into a table with one row and one cell
            // holding "T".
            TParagraph* t = src->FirstPar();
            t->SetParagraphType(qzIsTable);
            t->AppendNewRow()->AppendNewCell()->SetText(u"T");
        } else {
            for (auto& t : c.loaded) f.AddPar(src, t);
        }
        int last = -1;
        TParagraph* ans = f.doc.InsertRTFData(src, f.body, dest, c.pos, last, c.split, false);
        // After the merge the source block no longer verifies as part of the document.
        EXPECT_FALSE(f.doc.Verify(src));
        std::string text;
        // Rows and text-box paragraphs are skipped, and so are cells in the table case. A table
        // paragraph adds only its separator, so the table case reads "ab||cd".
        for (TParagraph* p = f.body->FirstPar(); p; p = p->GetNext()) {
            if (p->ParagraphType() == qzIsTableRow || p->ParagraphType() == qzIsTextBoxPar || (p->IsTableCell() && c.table)) continue;
            if (p != f.body->FirstPar()) text += "|";
            if (p->ParagraphType() != qzIsTable) text += U8(p->GetText());
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ans ? U8(ans->GetText()) : std::string("-"), c.answer);
        EXPECT_EQ(last, c.lastPos);
        // The tree invariants must still hold after every kind of merge.
        CheckBlock(*f.body);
    }
}

TEST_F(DocumentTest, TransactionsFreeExactlyTheirBlocks) {
    doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    doc.TransactionStart();
    TQzRTFDataBlock* h = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    doc.Append(qzIsFooter, qzraOnAllPages, u"", 0);
    // Blocks appended after TransactionStart carry a nonzero transaction ID, which is what
    // rollback and commit act on.
    EXPECT_NE(h->FTransactionID, 0);
    doc.TransactionRollback();
    // Rollback frees both blocks appended in the transaction, leaving the body and the first
    // header: 2 blocks.
    EXPECT_EQ(doc.BlockCount(), 2);
    doc.TransactionStart();
    TQzRTFDataBlock* nh = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    doc.TransactionCommit(true, false);  // the old unnamed header goes, the new one stays
    // Body plus the new header: the count is back to 2 after the older unnamed header is freed.
    EXPECT_EQ(doc.BlockCount(), 2);
    EXPECT_TRUE(doc.Verify(nh));
    // Commit clears the ID, so the block belongs to no transaction any more.
    EXPECT_EQ(nh->FTransactionID, 0);
    doc.TransactionRollback();  // outside a transaction: nothing
    EXPECT_EQ(doc.BlockCount(), 2);
}

// Random trees: absolute positions and paragraph numbers map back to the same place.
TEST_F(DocumentTest, PositionAndNumberRoundTripsOnRandomTrees) {
    // A fixed seed makes the random tree the same in every run.
    std::mt19937 rng(7);
    std::vector<TParagraph*> all{body->FirstPar()};
    for (int i = 0; i < 400; ++i) {
        TParagraph* at = all[rng() % all.size()];
        // About one new paragraph in three becomes a child; the rest become the next sibling of
        // the chosen paragraph.
        TParagraph* p = (rng() % 3 == 0) ? at->AppendChild(nullptr) : at->AppendParagraphAsNext(true);
        p->Insert(0, std::u16string(rng() % 5, u'x'), 0u);
        all.push_back(p);
    }
    CheckBlock(*body);
    // Each paragraph spans CharCount + 1 positions, its end mark included. Paragraphs of 2 and 0
    // characters put the third one at position 3 + 1 = 4.
    int expected = 0;
    for (TParagraph* p = body->FirstPar(); p; p = p->GetNext()) {
        EXPECT_EQ(body->GetPosition(p, 0), expected);
        // Every offset, including k == CharCount at the end mark, must map back to the same
        // paragraph and offset.
        for (int k = 0; k <= p->CharCount(); ++k) {
            int pip = -1;
            EXPECT_EQ(body->SetPosition(expected + k, pip), p);
            EXPECT_EQ(pip, k);
        }
        int a, b, c;
        body->GetParagraphNr(p, a, b, c);
        EXPECT_EQ(body->ParagraphFind(a, b, c), p);
        expected += p->CharCount() + 1;
    }
    int pip = 0;
    // A position past the end clamps to the end of the last paragraph.
    EXPECT_EQ(body->SetPosition(expected + 50, pip), body->LastPar());
    EXPECT_EQ(pip, body->LastPar()->CharCount());
    EXPECT_EQ(body->GetPosition(nullptr, 0), 0);
    TParagraph foreign(doc.RTFProps(), nullptr);
    // A paragraph that is not in this block has no position, which is answered with -1.
    EXPECT_EQ(body->GetPosition(&foreign, 0), -1);
    // A structural change is seen by the caches.
    TParagraph* first = body->FirstPar();
    first->Insert(0, u"more", 0u);
    // Inserting "more" changes where the next paragraph starts, so a stale cached position would
    // fail here.
    EXPECT_EQ(body->GetPosition(first->GetNext(), 0), first->CharCount() + 1);
}

TEST_F(DocumentTest, PositionsCountTablesButTextLengthDoesNot) {
    TParagraph* p = AddPar(body, u"ab");
    TParagraph* t = TParagraph::CreateTable(p);
    t->AppendNewRow()->AppendNewCell()->SetText(u"c");
    // The cell starts at 5: "ab" with its end mark takes 3, then the table and the row paragraphs
    // take one position each.
    EXPECT_EQ(body->GetPosition(t->LastInnerChild(), 0), 3 + 1 + 1);
    // TextLength expects 4, built from the two characters, one separator and "c"; the table and
    // row paragraphs add nothing here.
    EXPECT_EQ(body->TextLength(), 2 + 1 + 1);
}

// A listener that records every code and can act while it receives one.
struct Recorder : IQzDataListener {
    std::vector<int> codes;
    // Runs after the code is recorded, so a test can call back into the document while a
    // notification is being delivered.
    std::function<void(int)> onCode;
    void DataNotification(TQzRTFDataCollection&, int code, void*) override {
        codes.push_back(code);
        if (onCode) onCode(code);
    }
};

TEST_F(DocumentTest, NotificationTrace) {
    Recorder a, b;
    doc.SetRTFEngine(&a, true);
    // Attaching the same listener twice keeps one entry, so a hears each code once.
    doc.SetRTFEngine(&a, true);  // attached once
    doc.SetRTFEngine(&b, true);
    doc.ReformatAll(false);
    EXPECT_EQ(a.codes, (std::vector<int>{1006, 1000}));
    // The third argument leaves that engine out, so only b receives 1007.
    doc.BroadcastToEngines(1007, nullptr, &a);
    EXPECT_EQ(b.codes.back(), 1007);
    EXPECT_NE(a.codes.back(), 1007);
    a.codes.clear();
    // Updates nest. Inside two BeginUpdateData calls, ReformatAll's codes are held while 1008 is
    // delivered at once.
    doc.BeginUpdateData();
    doc.BeginUpdateData();
    doc.ReformatAll(false);
    doc.BroadcastToEngines(1008);
    doc.EndUpdateData();
    EXPECT_EQ(a.codes, (std::vector<int>{1008}));
    // The held codes 1006 and 1000 arrive only at the outermost EndUpdateData, after 1008.
    doc.EndUpdateData();
    EXPECT_EQ(a.codes, (std::vector<int>{1008, 1006, 1000}));
    // A repaint sent while one is delivered is dropped; other codes re-enter.
    a.codes.clear();
    // While 1000 is being delivered, a second 1000 is dropped but 1007 gets through, giving {1000,
    // 1007}.
    a.onCode = [&](int code) {
        if (code == 1000) { doc.BroadcastToEngines(1000); doc.BroadcastToEngines(1007); }
    };
    doc.BroadcastToEngines(1000);
    EXPECT_EQ(a.codes, (std::vector<int>{1000, 1007}));
    // Detaching during a broadcast: the engine is skipped, the others still hear it.
    a.onCode = [&](int code) { if (code == 1030) doc.SetRTFEngine(&b, false); };
    b.codes.clear();
    doc.BroadcastToEngines(1030);
    EXPECT_TRUE(b.codes.empty());
    EXPECT_EQ(doc.EngineCount(), 1);
    a.onCode = nullptr;
    a.codes.clear();
    doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    // Two blocks exist, the body and one header. Clear sends 1031 first and 1013 second, 1012
    // twice, and ends with 1014.
    doc.Clear(true, true);
    EXPECT_EQ(a.codes.front(), 1031);
    EXPECT_EQ(a.codes[1], 1013);
    EXPECT_EQ(std::count(a.codes.begin(), a.codes.end(), 1012), 2);
    EXPECT_EQ(a.codes.back(), 1014);
    doc.SetRTFEngine(&a, false);
}

TEST_F(DocumentTest, ClearValidatesFirstAndKeepsMarkedVariables) {
    AddPar(body, u"text");
    doc.Variables().AddString(u"keep", u"1", false)->FOptions |= qzxDoNotClear;
    doc.Variables().AddString(u"name", u"2", false)->FOptions |= qzxDoNotRemoveOnClear;
    doc.Variables().AddString(u"gone", u"3", false);
    // With these arguments Clear throws before changing anything, so the single body block is
    // still there.
    EXPECT_THROW(doc.Clear(true, false, TQzRTFProps::Create()), Error);
    EXPECT_EQ(doc.BlockCount(), 1);  // nothing changed
    TQzCharAttr big;
    big.Set(QzAT_CharFontSize, 3000);
    doc.RTFProps()->Attributes().GetIndex(TQzCharAttr{});
    doc.DefaultAttr()->SetCA(big);
    // A flagged variable keeps its value, a rename-protected one stays with an empty value, and an
    // unmarked one is removed.
    doc.Clear(true, true);
    EXPECT_EQ(doc.BlockCount(), 0);
    EXPECT_EQ(U8(doc.Variables().GetString(u"keep")), "1");
    ASSERT_NE(doc.Variables().FindVar(u"name", false), nullptr);
    EXPECT_EQ(U8(doc.Variables().GetString(u"name")), "");
    EXPECT_EQ(doc.Variables().FindVar(u"gone", false), nullptr);
    // The default attribute keeps font size 3000 while its index into the attribute table is
    // rebuilt. The next lines resolve the new index through the props to prove it.
    EXPECT_EQ(doc.DefaultAttr()->CA().Get(QzAT_CharFontSize), 3000);  // value kept, index new
    TQzCharAttr back;
    doc.RTFProps()->Attributes().GetCharAttr(doc.DefaultAttr()->GetCharAttr(), back);
    EXPECT_EQ(back.Get(QzAT_CharFontSize), 3000);
}

// Both documents share one props object. Clearing one must not drop attribute entries the other
// still uses, so p's character word must still resolve to colour 3.
TEST(DocumentShared, ClearKeepsAttributeWordsOfAnotherDocument) {
    auto props = TQzRTFProps::Create();
    TQzRTFDataCollection one, two;
    one.SetRTFProps(props);
    two.SetRTFProps(props);
    TQzCharAttr red;
    red.Set(QzAT_CharColor, 3);
    const auto idx = static_cast<std::uint32_t>(props->Attributes().GetIndex(red));
    TParagraph* p = two.Body()->FirstPar();
    p->Insert(0, u"x", idx);
    one.Clear(true, true);
    TQzCharAttr now;
    ASSERT_TRUE(props->Attributes().GetCharAttr(p->CharAttrWord(0), now));
    EXPECT_EQ(now.Get(QzAT_CharColor), 3);
}

TEST_F(DocumentTest, BlockDestructionDropsCursorReferences) {
    TQzRTFDataBlock* h = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    TParagraph* p = AddPar(h, u"abc");
    doc.Cursor().SetRTFData(h);
    doc.Cursor().SetPosition(p, 2);
    const int m = doc.Cursor().DropMarker();
    // DeleteRTFData takes the pointer by reference and sets it to null. The cursor's paragraph,
    // block and marker must all lose their references to the freed block.
    doc.DeleteRTFData(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(doc.Cursor().active_paragraph, nullptr);
    EXPECT_EQ(doc.Cursor().RTFData(), nullptr);
    EXPECT_EQ(doc.Cursor().Marker(m).ThePar, nullptr);
    // After the deletion, going to the marker must not land on any paragraph.
    EXPECT_FALSE(doc.Cursor().GotoMarker(false, m) && doc.Cursor().active_paragraph);
}

TEST_F(DocumentTest, AssignCopiesBlocksThroughTheRegistry) {
    testutil::CopyRegistry reg;
    AddPar(body, u"one");
    AddPar(body, u"two");
    AddPar(doc.Append(qzIsFooter, qzraOnOddPages, u"F", 0), u"foot");
    TQzRTFDataCollection copy;
    // The copy shares doc's props through a deleter that does nothing, so destroying the copy
    // never frees props that doc owns.
    copy.SetRTFProps(std::shared_ptr<TQzRTFProps>(doc.RTFProps(), [](TQzRTFProps*) {}));
    copy.SetReaderWriters(&reg);
    copy.Assign(doc);
    // Assign goes through the registry's save and load. The two expected blocks are the body and
    // the footer, and the footer keeps its odd-page range.
    ASSERT_EQ(copy.BlockCount(), 2);
    EXPECT_EQ(Text(copy.Block(0)), "one|two");
    EXPECT_EQ(copy.Block(1)->FRange, qzraOnOddPages);
    EXPECT_EQ(Text(copy.Block(1)), "foot");
    CheckBlock(*copy.Block(0));
}

TEST_F(DocumentTest, AppendParReplacesARemovableEmptyParagraph) {
    TParagraph* a = AddPar(body, u"a");
    TParagraph* placeholder = body->AppendNewPar(true);
    placeholder->IncludeProp(paprCanRemoveInAppend);
    placeholder->IncludeProp(paprNewPage);
    placeholder->ASet(QzAT_NumberStart, 3);
    // AppendPar takes over the removable empty paragraph. It sits where the placeholder was, keeps
    // paprNewPage and the number start 3, and no extra paragraph follows.
    TParagraph* p = body->AppendPar(nullptr);
    EXPECT_EQ(a->NextPar(), p);
    EXPECT_EQ(p->NextPar(), nullptr);
    EXPECT_TRUE(p->HasProp(paprNewPage));
    EXPECT_EQ(p->AGetDef(QzAT_NumberStart, 0), 3);
    EXPECT_EQ(body->LastPar(), p);
    CheckBlock(*body);
}

TEST_F(DocumentTest, LastParagraphCacheSeesUnlinking) {
    TParagraph* a = AddPar(body, u"a");
    TParagraph* b = AddPar(body, u"b");
    EXPECT_EQ(body->LastPar(), b);
    // Deleting the last paragraph must move the block's last-paragraph answer back to a.
    b->DeleteParagraph();
    EXPECT_EQ(body->LastPar(), a);
    // The block must see c as its last paragraph even though only a linked it.
    TParagraph* c = a->AppendParagraphAsNext(true);  // linked by the paragraph, not the block
    EXPECT_EQ(body->LastPar(), c);
}

TEST_F(DocumentTest, LoopAndSearchAllParagraphs) {
    TQzRTFDataBlock* head = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    AddPar(body, u"body text");
    AddPar(head, u"head text")->SetName(u"Top");
    std::vector<std::string> seen;
    // Returning true continues the loop. The order seen shows blocks are visited from the last
    // appended to the first.
    doc.LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
        seen.push_back(U8(p.GetText()));
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"head text", "body text"}));  // last block first
    // The name lookup ignores case: "top" finds the paragraph named "Top".
    EXPECT_EQ(doc.FindParByName(u"top"), head->FirstPar());
    EXPECT_EQ(doc.FindParWithText(u"text", body), body->FirstPar());
    // Without a block limit, the answer is still the body's paragraph, even though the header also
    // contains "text".
    EXPECT_EQ(doc.FindParWithText(u"text"), body->FirstPar());
    EXPECT_EQ(doc.FindParWithText(u"none"), nullptr);
}

TEST_F(DocumentTest, TableListFollowsStructure) {
    TParagraph* p = AddPar(body, u"a");
    EXPECT_EQ(doc.TableCount(), 0);
    TParagraph* t = TParagraph::CreateTable(p);
    // The table list grows when CreateTable runs and shrinks when the table paragraph is deleted.
    EXPECT_EQ(doc.TableCount(), 1);
    EXPECT_EQ(doc.GetTable(0), t);
    t->DeleteParagraph();
    EXPECT_EQ(doc.TableCount(), 0);
}

TEST_F(DocumentTest, AppendAsSectionThroughTheRegistry) {
    // Locals are destroyed in reverse order, so other outlives reg and the copies reg keeps over
    // other's props.
    testutil::DocFixture other;  // outlives the registry, which keeps copies over its props
    testutil::CopyRegistry reg;
    doc.SetReaderWriters(&reg);
    AddPar(body, u"first");
    other.AddPar(other.body, u"second");
    other.AddPar(other.doc.Append(qzIsHeader, qzraOnAllPages, u"", 0), u"head");
    other.doc.Header().SetPageWidth(20000);
    // The section starts at the appended body text. Its first paragraph carries the new-section
    // and new-page marks and the section's ID.
    TQzRTFSectionProps* sec = doc.AppendAsSection(other.doc, 0);
    EXPECT_EQ(Text(body), "first|second");
    TParagraph* startPar = body->FirstPar()->NextPar();
    EXPECT_TRUE(startPar->HasProp(paprNewSection));
    EXPECT_TRUE(startPar->HasProp(paprNewPage));
    EXPECT_EQ(startPar->SectionID, sec->SectionID());
    // The page width is taken from other's header, and other's header becomes a header of the new
    // section.
    EXPECT_EQ(sec->PageWidth(), 20000);
    TQzRTFDataBlock* head = doc.Find(qzIsHeader, qzraOnAllPages, u"*", sec->SectionID());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Text(head), "head");
    // The registry records the format each load asked for; the last one is checked here.
    EXPECT_EQ(reg.FFormats.back(), "ZORVANE-overwriteparattr");
    // No owner-selected block used during the copy is left in the document.
    for (int i = 0; i < doc.BlockCount(); ++i) EXPECT_NE(doc.Block(i)->Kind(), qzIsOwnerSelected);
    // reg is destroyed at the end of the test while doc lives on in the fixture, so the registry
    // pointer is removed first.
    doc.SetReaderWriters(nullptr);
}

TEST_F(DocumentTest, SpecialTextAttributesDefaultsAndColourLink) {
    // A fresh document already has these defaults for special text: hidden text, a bookmark
    // opening code and a protected-text font.
    EXPECT_TRUE(doc.GetSpecialTextAttr(qzHiddenText).Hidden);
    EXPECT_EQ(U8(doc.GetSpecialTextAttr(qzBookmarkedText).CodeOpeningText), "[b:%N]");
    EXPECT_EQ(U8(doc.GetSpecialTextAttr(qzProtectedText).CodeTextFont), "Wingdings 2");
    Recorder r;
    doc.SetRTFEngine(&r, true);
    TCharacterAttr a = doc.GetSpecialTextAttr(qzFootnote);
    a.TextColor = 0x123456;
    // Setting the footnote attributes copies TextColor into CodeTextColor and sends exactly one
    // 1006 to the engine.
    doc.SetSpecialTextAttr(qzFootnote, a);
    EXPECT_EQ(doc.GetSpecialTextAttr(qzFootnote).CodeTextColor, 0x123456u);
    EXPECT_EQ(r.codes, (std::vector<int>{1006}));
    doc.SetRTFEngine(&r, false);
}

// Numbers counted from scratch, for comparison with the walking answers.
void ReferenceNr(const TParagraph* p, int& a, int& b, int& c) {
    // a is the one-based position of p's top-level ancestor among its siblings; a top-level p gets
    // b = c = 0.
    const TParagraph* top = p->FirstLevelPar();
    a = top->SiblingNr() + 1;
    b = c = 0;
    if (p == top) return;
    const TParagraph* second = p;
    while (second->ParentPar() != top) second = second->ParentPar();
    // b is the one-based sibling number of the ancestor just below the top level. c counts the
    // reading-order steps back from p to that ancestor, so a second-level p has c = 0 and its
    // first child has c = 1.
    b = second->SiblingNr() + 1;
    for (const TParagraph* q = p; q != second; q = q->prev()) ++c;
}

TEST_F(DocumentTest, ParagraphNumbersWalkForwardAndSeeStructureChanges) {
    std::mt19937 rng(7);
    std::vector<TParagraph*> all{AddPar(body, u"r")};
    for (int i = 0; i < 400; ++i) {
        TParagraph* at = all[rng() % all.size()];
        // Half of the new paragraphs become children, so the tree gets deep enough for b and c to
        // vary.
        all.push_back(rng() % 2 ? at->AppendChild(nullptr) : at->AppendParagraphAsNext(true));
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (TParagraph* p = body->FirstPar(); p; p = p->GetNext()) {
            int a, b, c, ra, rb, rc;
            body->GetParagraphNr(p, a, b, c);
            ReferenceNr(p, ra, rb, rc);
            ASSERT_EQ(std::vector<int>({a, b, c}), std::vector<int>({ra, rb, rc}));
        }
        for (TParagraph* p = body->FirstPar(); p; p = p->GetNext()) {  // finding in order
            int ra, rb, rc;
            ReferenceNr(p, ra, rb, rc);
            // Finding the paragraphs in reading order covers a lookup that moves forward from the
            // previous answer.
            ASSERT_EQ(body->ParagraphFind(ra, rb, rc), p);
        }
        // Numbers that exist nowhere give nullptr, and so does (0, 0, 0), since numbering starts
        // at one.
        EXPECT_EQ(body->ParagraphFind(1, 1, 100000), nullptr);
        EXPECT_EQ(body->ParagraphFind(0, 0, 0), nullptr);
        // Change the structure between the walks: answers must not come from the old tree.
        all[rng() % all.size()]->PrependNewPar(true);
        all[rng() % all.size()]->AppendChild(nullptr);
    }
}

}  // namespace
}  // namespace lumvex
