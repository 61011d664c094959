// Text objects: fixed tables and messages, attach and unlink, partners, embedded text, names, placement, check boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "doc_test_util.h"
#include "document/char_overlay.h"
#include "document/text_obj.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

// Records the internal errors reported while it lives.
struct InternalErrors {
    // The messages are kept in the order the handler received them. Tests compare either the whole
    // vector or its last entry.
    std::vector<std::string> seen;
    InternalErrors() {
        // The lambda captures this, so reports are only collected while this object lives.
        SetQzInternalErrorHandler([this](std::string_view m) { seen.emplace_back(m); });
    }
    // Resetting the handler to null on destruction keeps later reports from writing into a
    // destroyed vector.
    ~InternalErrors() { SetQzInternalErrorHandler(nullptr); }
};

// Combines gtest with the document fixture that supplies body and doc.
class TextObjTest : public ::testing::Test, public testutil::DocFixture {
protected:
    // The body's block is checked after every test. Each test, including those that catch
    // exceptions, must leave the document consistent.
    void TearDown() override { CheckBlock(*body); }

    // Appends an object with the pair mode's character and modes.
    static TQzTextObj* Add(TParagraph* p, TQzTextObjType type, TQzTextObjPairMode pm = qzobjSingle,
                           std::u16string_view name = u"", int tag = 0) {
        // Opening and closing objects get both the pairwise bit and their direction bit. Single
        // objects keep the mode the constructor gave them.
        auto o = std::make_unique<TQzTextObj>(type);
        if (pm == qzobjOpening) o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
        if (pm == qzobjClosing) o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
        o->SetName(name);
        o->SetTag(tag);
        TQzTextObj* raw = o.get();
        // The placeholder character matches the pair mode, so an opening, a closing and a single
        // object each get their own marker character in the paragraph.
        const char16_t ch = pm == qzobjSingle ? QzObjCharSingle : pm == qzobjOpening ? QzObjCharOpening : QzObjCharClosing;
        // Inserting at CharCount puts the object after any text already there. Ownership moves to
        // the paragraph, so the returned raw pointer stays valid only while the paragraph keeps
        // the object.
        p->Insert(p->CharCount(), std::move(o), 0u, ch);
        return raw;
    }
    TParagraph* Par(std::u16string_view text = u"") {
        // When the body already has a paragraph, a new one is appended. Otherwise FirstPar is
        // used. Either way the text is inserted at position 0, ahead of anything the paragraph
        // already holds.
        TParagraph* p = body->FirstParOrNull() ? body->AppendNewPar(true) : body->FirstPar();
        p->Insert(0, text, 0u);
        return p;
    }
};

// ---------------------------------------------------------------- fixed data

TEST(TextObjTables, ModeTextValuesAsDocumented) {
    // Each row pairs a mode member with its expected ordinal and its value in the text format. A
    // zero text value marks a member that has no text form.
    struct Row { TQzTextObjMode mode; int bit; std::uint32_t text; };
    const Row rows[] = {
        {qzobjUsedPairwise, 0, 1},           {qzobjDrawAsRect, 1, 0x20},          {qzobjDrawAsText, 2, 0x40},
        {qzobjIsOpening, 3, 2},              {qzobjIsClosing, 4, 4},              {qzobjImageNotLoaded, 5, 0},
        {qzobjRelativeToParagraph, 6, 8},    {qzobjRelativeToPage, 7, 0x10},      {qzobjWithinEditable, 8, 0x80},
        {qzobjWithinProtected, 9, 0x100},    {qzobjPositionAtRight, 10, 0x200},   {qzobjPositionAtCenter, 11, 0x400},
        {qzobjPositionInMargin, 12, 0x1000}, {qzobjLockedPos, 13, 0x2000},        {qzobjCreateAutoName, 14, 0x800},
        {qzobjSizingDisabled, 15, 0x4000},   {qzobjSizingAspectRatio, 16, 0x8000}, {qzobjObjectUnderText, 17, 0x10000},
        {qzobjReadSourceFromEmbeddedText, 18, 0}, {qzobjDisableAutoSize, 19, 0x20000}, {qzobjUseForMailmerge, 20, 0x40000},
        {qzobjSizeToContents, 21, 0},        {qzobjPosHRelativeToPChar, 22, 0},   {qzobjIsUsed, 23, 0},
        {qzobjIsSelected, 24, 0},            {qzobjUseFixedWidthAndPaintObj, 25, 0}, {qzobjLockEmbeddedText, 26, 0},
        {qzobjPosHRelativeToLeftMargin, 27, 0}, {qzobjPosVRelativeToTopMargin, 28, 0},
    };
    // The table must cover every mode, so adding a member without a row fails here first.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(QzTextObjModeCount));
    std::uint32_t all = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bit);
        EXPECT_EQ(static_cast<int>(r.mode), r.bit);
        // QzTextObjModeTexts is indexed by bit position and must name the same member as the row.
        EXPECT_EQ(QzTextObjModeTexts[r.bit].Mode, r.mode);
        EXPECT_EQ(QzModeToTextValue(QzModeBit(r.mode)), r.text);
        // Members with a text value come back; the others cannot be set by text.
        EXPECT_EQ(QzModeFromTextValue(r.text), r.text ? QzModeBit(r.mode) : 0u);
        all |= r.text;
    }
    // Text value 9 is the sum of the rows for UsedPairwise (1) and RelativeToParagraph (8), so
    // decoding splits a combined value into both bits.
    EXPECT_EQ(QzModeFromTextValue(9), QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjRelativeToParagraph));
    // OR-ing every text value and decoding then encoding gives back the same number, so no text
    // bit is lost in a round trip.
    EXPECT_EQ(QzModeToTextValue(QzModeFromTextValue(all)), all);
    // Render: bitmap 1, first rotation only, D2D $10.
    EXPECT_EQ(QzRenderToTextValue(QzRenderBit(qzPrintAsBitmap) | QzRenderBit(qzTextRotate180) |
                                  QzRenderBit(qzTextRotate270) | QzRenderBit(qzPrintTextUsingD2D)), 0x15u);
    // Both decoded values below contain exactly one rotation member, whatever other bits the text
    // value carries.
    EXPECT_EQ(QzRenderFromTextValue(0xE), QzRenderBit(qzTextRotate90));
    EXPECT_EQ(QzRenderFromTextValue(0x1C), QzRenderBit(qzTextRotate180) | QzRenderBit(qzPrintTextUsingD2D));
    // Frame bits are successive powers of two starting at 1.
    const int frames[] = {QzFrameBit(qzframeFine), QzFrameBit(qzframe1pt), QzFrameBit(qzframe2pt), QzFrameBit(qzframeShadow)};
    EXPECT_EQ(std::vector<int>(std::begin(frames), std::end(frames)), (std::vector<int>{1, 2, 4, 8}));
    // Pins the ordinals of two object types and one wrap member, so renumbering those enums is
    // caught.
    EXPECT_EQ(qzobjCDATA, 16);
    EXPECT_EQ(qzobjImage, 12);
    EXPECT_EQ(qzwrUseWholeLine, 6);
}

TEST_F(TextObjTest, FixedMessages) {
    TParagraph* p = Par(u"ab");
    // This object is never attached, so Attach(nullptr) and MakeStyle both reach their unattached
    // checks.
    TQzTextObj loose(qzobjBookmark);
    // A text object named Date is not a form check box, so both check box helpers reject it.
    TQzTextObj* cb = Add(p, qzobjTextObject, qzobjSingle, u"Date");
    TQzTextObj* locked = Add(p, qzobjHyperlink, qzobjOpening);
    Add(p, qzobjHyperlink, qzobjClosing);
    // Locking the embedded text on the opening half makes SetEmbeddedText throw instead of editing
    // the paragraph.
    locked->IncludeMode(qzobjLockEmbeddedText);
    // The list is empty, so both index 5 and index -1 are out of range.
    TQzTextObjList list;
    // Each case runs one call that must throw Error with exactly the given message.
    struct Case { const char* what; std::function<void()> run; const char* message; };
    const Case cases[] = {
        {"attach to no paragraph", [&] { loose.Attach(nullptr); }, "par=nil in TQzTextObj.Attach()"},
        {"style of an unattached object", [&] { loose.MakeStyle(true); }, "Textobject must be attached to paragraph!"},
        {"locked embedded text", [&] { locked->SetEmbeddedText(u"x"); }, "Programming error - text may not be changed!"},
        {"set a check box that is none", [&] { SetCheckboxValue(cb, true); }, "Object is not FORMCHECKBOX!"},
        {"read a check box that is none", [&] { GetCheckboxValue(cb, false); }, "Object is not FORMCHECKBOX!"},
        {"list index", [&] { list.Items(5); }, "Index value 5 for this TQzTextObjList is incorrect"},
        {"list index -1", [&] { list.Delete(-1); }, "Index value -1 for this TQzTextObjList is incorrect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            // Reached only when the call returned normally.
            ADD_FAILURE() << "no exception";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // With true as the second argument, the same wrong-type read returns false instead of
    // throwing.
    EXPECT_FALSE(GetCheckboxValue(cb, true));  // quiet
    // The failed calls, including the locked SetEmbeddedText, left the paragraph's text as "ab".
    EXPECT_EQ(U8(p->GetText()), "ab");
}

// ---------------------------------------------------------------- attach and unlink

TEST_F(TextObjTest, CreationCountersAndDestroyEvent) {
    TQzTextObj a, b;
    // RunningNr grows by one with each construction, so two objects built in a row differ by one.
    EXPECT_EQ(b.RunningNr(), a.RunningNr() + 1);
    // A fresh object reports -1 for both page and position until it is attached.
    EXPECT_EQ(a.ParentRTFPage(), -1);
    EXPECT_EQ(a.ParentPosInPar(), -1);
    // NewTag gives positive, consecutive values from a counter shared by all objects. It also
    // stores the tag on the object, as a.Tag() shows.
    const int t1 = a.NewTag(), t2 = b.NewTag();
    EXPECT_GT(t1, 0);
    EXPECT_EQ(t2, t1 + 1);
    EXPECT_EQ(a.Tag(), t1);
    int destroyed = 0;
    {
        TParagraph* p = Par(u"x");
        TQzTextObj* o = Add(p, qzobjBookmark);
        // The callback only counts calls for this exact object.
        o->FOnDestroy = [&](TQzTextObj& obj) { destroyed += &obj == o; };
        // Position 1 is the object character after "x". Deleting it makes the paragraph destroy
        // the object, so o dangles after this line and the callback fires once.
        p->DeleteChar(1);  // the paragraph frees the object it no longer refers to
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TextObjTest, UnlinkMarksTheCharacterAndHandsBackOwnership) {
    TParagraph* p = Par(u"ab");
    TQzTextObj* o = Add(p, qzobjImage);
    Add(p, qzobjBookmark);
    // "ab" takes positions 0 and 1, so the image sits at 2.
    EXPECT_EQ(o->ParentPosInPar(), 2);
    std::unique_ptr<TQzTextObj> mine = o->Unlink();
    ASSERT_EQ(mine.get(), o);
    EXPECT_EQ(o->ParentPar(), nullptr);
    // The character stays where it was. Its object index is cleared to 0, it is flagged deleted,
    // and the paragraph records that it holds a marked character.
    EXPECT_EQ(p->GetObjectIndex(2), 0);
    EXPECT_TRUE(p->CharAttrWord(2) & QzCF_Deleted);
    EXPECT_TRUE(p->HasProp(paprHasMarkedChar));
    // A second Unlink on the detached object returns null rather than a second owner.
    EXPECT_EQ(o->Unlink(), nullptr);  // nothing happens a second time
    // Removing the flagged character leaves "ab" plus the bookmark, 3 characters, with the
    // bookmark moved down to position 2.
    ASSERT_TRUE(p->DeleteMarkedChar(false));
    EXPECT_EQ(p->CharCount(), 3);
    EXPECT_EQ(p->GetObjectRef(2)->ObjType(), qzobjBookmark);
    // Re-attach elsewhere: the entry is reused and the paragraph owns it again.
    TParagraph* q = Par(u"z");
    // Inserting the owned object at position 0 reattaches it to q ahead of "z".
    q->Insert(0, std::move(mine), 0u);
    EXPECT_EQ(o->ParentPar(), q);
    EXPECT_EQ(o->ParentPosInPar(), 0);
}

TEST_F(TextObjTest, AttachFailuresLeaveNoCharacterAndNoLeak) {
    // Collects the reports that the Attach calls below send instead of throwing.
    InternalErrors errors;
    TParagraph* p = Par(u"ab");
    TParagraph* q = Par(u"cd");
    TQzTextObj* o = Add(p, qzobjBookmark);
    // Attaching an object another paragraph holds is refused and reported.
    EXPECT_EQ(o->Attach(q), 0);
    EXPECT_EQ(errors.seen, std::vector<std::string>{"Object is already owned"});
    // Attaching to the paragraph that already holds it returns the existing entry of its character
    // at position 2.
    EXPECT_EQ(o->Attach(p), p->GetObjectIndex(2));  // its own paragraph answers its entry
    // Handing it to another paragraph's Insert is an error, not a silent success.
    EXPECT_THROW(q->Insert(0, std::unique_ptr<TQzTextObj>(o), 0u), Error);
    // After the throw, q still has just its two characters and o still belongs to p.
    EXPECT_EQ(q->CharCount(), 2);
    EXPECT_EQ(o->ParentPar(), p);
    // A parent that does not list the object is repaired.
    TQzTextObj stale(qzobjBookmark);
    stale.FParentParObj = q;
    // Attach detects the mismatch, reports it, and adds a new entry in q, returning its positive
    // index.
    const int ref = stale.Attach(q);
    EXPECT_GT(ref, 0);
    EXPECT_EQ(errors.seen.back(), "ParentParObj is set although the object is not linked");
    EXPECT_EQ(q->ObjectRef(ref), &stale);
    // The object is detached before it goes out of scope, so q keeps no pointer to a stack object.
    std::unique_ptr<TQzTextObj> back = stale.Unlink();
    (void)back.release();  // stale lives on the stack
}

TEST_F(TextObjTest, SixteenBitObjectIndexRaisesInsteadOfWrapping) {
    TParagraph* p = Par();
    // Fills one paragraph with 65535 object characters, the largest count a 16-bit index can
    // address.
    for (int i = 0; i < 0xFFFF; ++i) p->Insert(p->CharCount(), std::make_unique<TQzTextObj>(qzobjBookmark), 0u);
    ASSERT_EQ(p->CharCount(), 0xFFFF);
    // Entry indexes start at 1: the last character, at 0xFFFE, holds entry 0xFFFF, and 0 means no
    // object.
    EXPECT_EQ(p->GetObjectIndex(0xFFFE), 0xFFFF);
    try {
        // A 65536th object must throw before any character is added.
        p->Insert(0, std::make_unique<TQzTextObj>(qzobjImage), 0u);
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "More than 65535 text objects in one paragraph");
    }
    EXPECT_EQ(p->CharCount(), 0xFFFF);  // no character without object
    // Position 0 still holds the first bookmark, so nothing was inserted at the front.
    EXPECT_EQ(p->GetObjectRef(0)->ObjType(), qzobjBookmark);
    // Joining a paragraph whose objects do not fit is refused before anything changes.
    TParagraph* q = Par(u"x");
    Add(q, qzobjImage);
    // Joining q into p would need a 65536th entry. DeleteParagraphEnd throws, and both paragraphs
    // keep their characters.
    EXPECT_THROW(p->DeleteParagraphEnd(), Error);
    EXPECT_EQ(p->CharCount(), 0xFFFF);
    EXPECT_EQ(q->CharCount(), 2);
    EXPECT_EQ(q->GetObjectRef(1)->ObjType(), qzobjImage);
    // After freeing one entry there is room again.
    p->DeleteChar(5);
    p->Insert(0, std::make_unique<TQzTextObj>(qzobjImage), 0u);
    EXPECT_EQ(p->GetObjectRef(0)->ObjType(), qzobjImage);
}

TEST_F(TextObjTest, ParagraphCopiesCopyObjectsWithStyle) {
    TParagraph* p = Par(u"a");
    // An opening hyperlink named L with tag 7, followed by source, frame, an extra line and an own
    // style.
    TQzTextObj* o = Add(p, qzobjHyperlink, qzobjOpening, u"L", 7);
    o->SetSource(u"http://x");
    o->SetFrame(QzFrameBit(qzframe2pt));
    o->SetExtraProp(u"k", u"v");
    // MakeStyle(true) can create the object's own style here because the object is attached.
    o->MakeStyle(true)->ASet(QzAT_IndentLeft, 720);
    TParagraph* q = Par();
    // Inserting paragraph p into q copies its characters. The copied object lands at index 1,
    // after "a".
    q->Insert(0, *p);
    const TQzTextObj* c = q->GetObjectRef(1);
    ASSERT_NE(c, nullptr);
    // The copy is a separate object owned by q, not o moved over.
    EXPECT_NE(c, o);
    EXPECT_EQ(c->ParentPar(), q);
    EXPECT_EQ(U8(c->Source()), "http://x");
    EXPECT_EQ(c->Tag(), 7);
    EXPECT_TRUE(c->IsStartTag());
    EXPECT_EQ(c->Frame(), QzFrameBit(qzframe2pt));  // from CreateCopy; Assign keeps it
    // Extra property keys are matched without regard to case, so "K" finds the value stored under
    // "k".
    EXPECT_EQ(U8(c->GetExtraProp(u"K")), "v");
    ASSERT_NE(c->Style(), nullptr);
    EXPECT_EQ(c->Style()->AGetDef(QzAT_IndentLeft, 0), 720);
    // Assign alone does not take frame and render mode.
    TQzTextObj bare;
    bare.Assign(*o);
    EXPECT_EQ(bare.Frame(), 0u);
    EXPECT_EQ(bare.Style(), nullptr);  // unattached: no own style
    EXPECT_EQ(bare.ObjType(), qzobjHyperlink);
}

// ---------------------------------------------------------------- partners

TEST_F(TextObjTest, PartnersTaggedUntaggedNestedAndMissing) {
    // p0: [A(tag 5) x [H y [H z ]H ]H
    // p1: w ]A(tag 5) [B
    TParagraph* p0 = Par(u"x");
    // The name and tag 5 pair this opening with the tagged closing at the start of p1.
    TQzTextObj* a = Add(p0, qzobjBookmark, qzobjOpening, u"A", 5);
    // The image is inserted at position 0, shifting every later object one place right. Partner
    // searches pass over images.
    p0->Insert(0, std::make_unique<TQzTextObj>(qzobjImage), 0u);  // an image before everything
    TQzTextObj* h1 = Add(p0, qzobjHyperlink, qzobjOpening);
    p0->Append(u"y", 0u);
    TQzTextObj* h2 = Add(p0, qzobjHyperlink, qzobjOpening);
    // A single bookmark between h2 and its closing is not a pair object, so it does not affect
    // nesting.
    Add(p0, qzobjBookmark, qzobjSingle);  // other types are skipped
    TQzTextObj* h2c = Add(p0, qzobjHyperlink, qzobjClosing);
    TQzTextObj* h1c = Add(p0, qzobjHyperlink, qzobjClosing);
    TParagraph* p1 = Par(u"w");
    TQzTextObj* ac = Add(p1, qzobjBookmark, qzobjClosing, u"A", 5);
    // An untagged opening with no matching closing after it.
    TQzTextObj* lonely = Add(p1, qzobjBookmark, qzobjOpening);
    // An opening tagged 99 with no closing of the same tag.
    TQzTextObj* lonelyTagged = Add(p1, qzobjBookmark, qzobjOpening, u"", 99);

    // The tagged pair is found across the paragraph boundary in both directions.
    EXPECT_EQ(a->EndTag(), ac);
    EXPECT_EQ(ac->StartTag(), a);
    EXPECT_EQ(h1->EndTag(), h1c) << "the outer opening pairs with the outer closing";
    // Untagged hyperlinks nest: the inner opening takes the first closing and the outer one takes
    // the second.
    EXPECT_EQ(h2->EndTag(), h2c);
    EXPECT_EQ(h1c->StartTag(), h1);
    EXPECT_EQ(h2c->StartTag(), h2);
    EXPECT_EQ(lonely->EndTag(), nullptr);
    EXPECT_EQ(lonelyTagged->EndTag(), nullptr);
    // An untagged closing object has no partner forwards; a tagged one answers itself.
    EXPECT_EQ(h1c->EndTag(), nullptr);
    // Asked for its own kind of partner, a tagged half returns itself: the closing for EndTag and
    // the opening for StartTag.
    EXPECT_EQ(ac->EndTag(), ac);
    EXPECT_EQ(a->StartTag(), a);
    int idx = 0;
    // With no host, GetEndTag returns the paragraph that holds the end tag and puts its position
    // in idx. ]A sits at 1 in p1, after "w".
    EXPECT_EQ(a->GetEndTag(nullptr, idx), p1);
    EXPECT_EQ(idx, 1);
    // From a host position: the search starts after it.
    idx = h2->ParentPosInPar();
    // Because the search starts after h2's position, h2 is not counted as nested. The first
    // hyperlink closing, h2c, is returned for h1.
    EXPECT_EQ(h1->GetEndTag(p0, idx), p0);
    EXPECT_EQ(p0->GetObjectRef(idx), h2c);
    // Without a partner there is no embedded range: the text is empty, the length is 0, nothing is
    // contained and selection fails.
    EXPECT_EQ(lonely->EmbeddedText(), u"");
    EXPECT_EQ(lonely->EmbeddedTextLength(), 0);
    EXPECT_EQ(lonely->GetContainedObject(QzAllObjTypes), nullptr);
    EXPECT_FALSE(lonely->SelectEmbeddedText(true));
}

TEST_F(TextObjTest, EmbeddedTextAcrossParagraphs) {
    TParagraph* p0 = Par(u"a");
    // Merge field F opens after "a". Its closing is appended after "f" in the third paragraph.
    TQzTextObj* open = Add(p0, qzobjMergeField, qzobjOpening, u"F");
    p0->Append(u"bc", 0u);
    Add(p0, qzobjImage);
    // A middle paragraph that holds only "de".
    Par(u"de");
    TParagraph* p2 = Par(u"f");
    TQzTextObj* close = Add(p2, qzobjMergeField, qzobjClosing, u"F");
    p2->Append(u"g", 0u);
    // The text between the pair joins paragraphs with line feeds and leaves out the image. Both
    // halves report the same text.
    EXPECT_EQ(U8(open->EmbeddedText()), "bc\nde\nf");
    EXPECT_EQ(U8(close->EmbeddedText()), "bc\nde\nf");
    // Positions: b c image | d e | f = 6 characters and 2 paragraph boundaries.
    EXPECT_EQ(open->EmbeddedTextLength(), 8);
    // Objects inside the pair can be searched with a type mask. There is an image but no
    // hyperlink.
    EXPECT_EQ(open->GetContainedObject(QzObjTypeBit(qzobjImage))->ObjType(), qzobjImage);
    EXPECT_EQ(open->GetContainedObject(QzObjTypeBit(qzobjHyperlink)), nullptr);
    // Measured paragraphs add their widths; unmeasured ones add nothing.
    struct Widths final : TQzParLayoutBase {
        // This layout gives character 0 of p2, the "f", a width of 7 and every other character 0.
        int CharWidth(int i) const override { return i == 0 ? 7 : 0; }
    };
    p2->SetLayout(std::make_unique<Widths>());
    int w = 0, len = 0;
    // Only p2 has a layout, so the width is 7, while the length stays 8.
    open->EmbeddedTextWidthAndLength(w, len);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(len, 8);
    // Selecting with and without the objects.
    ASSERT_TRUE(open->SelectEmbeddedText(false));
    EXPECT_EQ(doc.Cursor().block_s_par, p0);
    EXPECT_EQ(doc.Cursor().block_s_posinpar, 2);
    EXPECT_EQ(doc.Cursor().block_e_par, p2);
    EXPECT_EQ(doc.Cursor().block_e_posinpar, 1);
    // With objects, it starts at the opening itself (p0, 1) and ends after the closing (p2, 2).
    ASSERT_TRUE(close->SelectEmbeddedText(true));
    EXPECT_EQ(doc.Cursor().block_s_posinpar, 1);
    EXPECT_EQ(doc.Cursor().block_e_posinpar, 2);
    // Replacing joins the run of paragraphs and keeps the pair.
    open->SetEmbeddedText(u"XY");
    EXPECT_EQ(U8(open->EmbeddedText()), "XY");
    EXPECT_EQ(open->EndTag(), close);
    // The closing has moved into p0, and the paragraphs that held "de" and "f" are gone.
    EXPECT_EQ(close->ParentPar(), p0);
    EXPECT_EQ(p0->NextPar(), nullptr);
    EXPECT_EQ(p0->CharCount(), 6);  // a [ X Y ] g
}

TEST_F(TextObjTest, EmbeddedTextAsNumberAndAsSource) {
    TParagraph* p = Par();
    TQzTextObj* o = Add(p, qzobjHyperlink, qzobjOpening);
    p->Append(u"a@b.c", 0u);
    Add(p, qzobjHyperlink, qzobjClosing);
    o->SetSource(u"stored");
    // With this mode, Source is built from the embedded text instead of the stored source, which
    // StoredSource still returns.
    o->IncludeMode(qzobjReadSourceFromEmbeddedText);
    EXPECT_EQ(U8(o->Source()), "mailto:a@b.c");
    EXPECT_EQ(U8(o->StoredSource()), "stored");
    o->SetEmbeddedText(u"MailTo:x@y");
    EXPECT_EQ(U8(o->Source()), "MailTo:x@y");
    // Setting a source explicitly turns the read-from-text mode off.
    o->SetSource(u"s2");
    EXPECT_FALSE(o->HasMode(qzobjReadSourceFromEmbeddedText));
    struct Case { const char16_t* text; double value; };
    // Expected parses: the comma is skipped, a second dot ends the number, "--4" gives 4, the
    // letters and inner space in "EUR 7 .25" give 7.25, and text without digits gives 0.
    const Case cases[] = {
        {u"", 0}, {u"12", 12}, {u"1,234.5", 1234.5}, {u"-3.25", -3.25}, {u"--4", 4},
        {u"1.5.7", 1.5}, {u"EUR 7 .25", 7.25}, {u"abc", 0},
    };
    for (const Case& c : cases) {
        o->SetEmbeddedText(c.text);
        EXPECT_DOUBLE_EQ(o->EmbeddedTextAsFloat(), c.value) << U8(c.text);
    }
}

// ---------------------------------------------------------------- names, modes, placement

TEST(TextObjNames, WildcardAndSpaces) {
    struct Case { const char16_t* name; const char16_t* pattern; bool match; };
    // Matching ignores case and * matches any run, so "*" matches the empty name. A pattern
    // without * must match the whole name, and an empty pattern matches nothing.
    const Case cases[] = {
        {u"Field1", u"Field*", true}, {u"field", u"Field*", true}, {u"Fiel", u"Field*", false},
        {u"a_x", u"*_x", true},       {u"a_y", u"*_x", false},     {u"ab", u"ab*b", true},
        {u"abXb", u"AB*B", true},     {u"a", u"ab*b", false},      {u"Mark", u"mark", true},
        {u"Mark", u"mar", false},     {u"", u"*", true},           {u"x", u"", false},
    };
    for (const Case& c : cases) {
        TQzTextObj o;
        o.SetName(c.name);
        EXPECT_EQ(o.CompareName(c.pattern), c.match) << U8(c.name) << " ~ " << U8(c.pattern);
        o.SetSource(c.name);
        // Source comparison follows the same rules as name comparison.
        EXPECT_EQ(o.CompareSource(c.pattern), c.match);
    }
    TQzTextObj o;
    // SetName_Spaces stores both the space and the tab as underscores.
    o.SetName_Spaces(u"a b\tc");
    EXPECT_EQ(U8(o.Name()), "a_b_c");
    o.SetName(u"x y");
    // Name_Spaces shows the stored space as an underscore, and NameIs matches "X Y" without regard
    // to case.
    EXPECT_EQ(U8(o.Name_Spaces()), "x_y");
    EXPECT_TRUE(o.NameIs(u"X Y"));
}

TEST(TextObjParams, ExtraLinesAndTypeRules) {
    TQzTextObj o;
    // An empty value for an absent key does not create the list.
    o.SetExtraProp(u"a", u"");
    EXPECT_EQ(o.Extra(), nullptr) << "an empty value makes no list";
    o.SetExtraProp(u"a", u"1");
    o.SetExtraProp(u"B", u"2");
    // Keys ignore case: "A" replaces the "a=1" line in its place and keeps the key as last
    // written, so the lines stay in first-insertion order.
    o.SetExtraProp(u"A", u"3");
    ASSERT_NE(o.Extra(), nullptr);
    EXPECT_EQ(*o.Extra(), (std::vector<std::u16string>{u"A=3", u"B=2"}));
    EXPECT_EQ(U8(o.GetExtraProp(u"b")), "2");
    // An empty value removes the line for that key.
    o.SetExtraProp(u"a", u"");
    EXPECT_EQ(*o.Extra(), (std::vector<std::u16string>{u"B=2"}));
    EXPECT_EQ(U8(o.GetExtraProp(u"missing")), "");
    // Changing the type to text protection sets WithinProtected, unless WithinEditable is already
    // set.
    o._SetObjType(qzobjTextProtection);
    EXPECT_TRUE(o.HasMode(qzobjWithinProtected));
    TQzTextObj e;
    e.IncludeMode(qzobjWithinEditable);
    e._SetObjType(qzobjTextProtection);
    EXPECT_FALSE(e.HasMode(qzobjWithinProtected));
}

TEST_F(TextObjTest, PlacementAlignAndWrap) {
    TParagraph* p = Par(u"a");
    TQzTextObj* o = Add(p, qzobjImage);
    o->SetWidth(2000);
    doc.Header().SetPageWidth(12000);
    doc.Header().SetLeftMargin(1000);
    // The flag is cleared so the next line can show that SetWrap sets it again.
    p->ExcludeProp(paprMustInit);
    o->SetWrap(qzwrRight);
    EXPECT_TRUE(p->HasProp(paprMustInit));
    // qzwrUnchanged leaves the previous wrap in place.
    o->SetWrap(qzwrUnchanged);
    EXPECT_EQ(o->Wrap(), qzwrRight);
    // Right alignment switches the wrap to left and puts the object at 12000 - 2000 - 720 = 9280.
    o->SetAlign(qzalRight);
    EXPECT_EQ(o->Wrap(), qzwrLeft);
    EXPECT_EQ(o->RelX(), 12000 - 2000 - 720);
    EXPECT_EQ(o->Align(), qzalRight);
    o->SetAlign(qzalCenter);
    // Centring gives (12000 - 2000) / 2 = 5000 and clears the right-position mode.
    EXPECT_EQ(o->RelX(), 5000);
    EXPECT_EQ(o->Align(), qzalCenter) << "was qzalUnchanged: centring cleared its own flag";
    EXPECT_FALSE(o->HasMode(qzobjPositionAtRight));
    o->SetAlign(qzalLeft);
    EXPECT_EQ(o->RelX(), 720);
    EXPECT_EQ(o->Align(), qzalLeft);
    // Offsets stored relative to the left margin read back absolute.
    o->IncludeMode(qzobjPosHRelativeToLeftMargin);
    o->SetRelX(1500);
    EXPECT_EQ(o->RelX(), 1500);
    // Setting an explicit offset leaves no alignment.
    EXPECT_EQ(o->Align(), qzalUnchanged);
    EXPECT_NE(o->AGetQzSS().find("RelX:500;"), std::string::npos);
    // Position modes: ignored for pair objects.
    o->SetPositionMode(qzotPage);
    EXPECT_EQ(o->PositionMode(), qzotPage);
    // Switching to paragraph clears the page bit, so only one relative bit remains.
    o->SetPositionMode(qzotPar);
    EXPECT_EQ(o->Mode() & (QzModeBit(qzobjRelativeToPage) | QzModeBit(qzobjRelativeToParagraph)),
              QzModeBit(qzobjRelativeToParagraph));
    // Pair objects stay character-positioned, so a request for page positioning is ignored.
    TQzTextObj* link = Add(p, qzobjHyperlink, qzobjOpening);
    link->SetPositionMode(qzotPage);
    EXPECT_EQ(link->PositionMode(), qzotChar);
    EXPECT_FALSE(link->HasMode(qzobjRelativeToPage));
}

TEST(TextObjSize, ScaleWHKeepsTheAspectRatio) {
    struct Case { int w, h, dw, dh; bool changed; int ew, eh; };
    // The size is fitted into the box while keeping the aspect ratio. For example, 2000x1000 in a
    // 1000x1000 box scales by 0.5 to 1000x500. A bound of 0 uses the current width, so 100x50
    // scaled to height 25 becomes 50x25. False means the size did not change.
    const Case cases[] = {
        {2000, 1000, 1000, 1000, true, 1000, 500},  // width bound
        {1000, 2000, 1000, 500, true, 250, 500},    // height bound
        {100, 50, 400, 400, true, 400, 200},        // a larger box enlarges
        {100, 50, 0, 25, true, 50, 25},             // non-positive bound: current size
        {100, 50, 100, 50, false, 100, 50},
        {0, 50, 10, 10, false, 0, 50},              // no size: unchanged
    };
    for (const Case& c : cases) {
        TQzTextObj o(qzobjImage);
        o.SetWidth(c.w);
        o.SetHeight(c.h);
        EXPECT_EQ(o.ScaleWH(c.dw, c.dh), c.changed);
        EXPECT_EQ(o.Width(), c.ew);
        EXPECT_EQ(o.Height(), c.eh);
    }
}

// ---------------------------------------------------------------- check boxes and special text

TEST(TextObjCheckBox, KeepsTheVocabulary) {
    struct Case { const char16_t* before; bool set; const char* after; bool reads; };
    // Setting rewrites the parameters with the word from the same pair as before: on/off, yes/no,
    // T/F, 1/0. Any other value, including empty, becomes true or false.
    const Case cases[] = {
        {u"Off", true, "on", true},   {u"ON", false, "off", false}, {u"no", true, "yes", true},
        {u"Yes", false, "no", false}, {u"f", true, "T", true},      {u"T", false, "F", false},
        {u"0", true, "1", true},      {u"1", false, "0", false},    {u"x", true, "true", true},
        {u"", false, "false", false}, {u"TRUE", false, "false", false},
    };
    for (const Case& c : cases) {
        TQzTextObj o(qzobjTextObject);
        o.SetName(u"formCheckBox");
        // The name is matched without regard to case, but only for the text object type, as
        // wrongType shows below.
        ASSERT_TRUE(o.IsFORMCHECKBOX());
        o.SetParams(c.before);
        SetCheckboxValue(&o, c.set);
        EXPECT_EQ(U8(o.Params()), c.after) << U8(c.before);
        EXPECT_EQ(GetCheckboxValue(&o, false), c.reads);
    }
    struct Read { const char16_t* params; bool checked; };
    // Reading accepts "yes" and "t". "01" and " 1" read as unchecked.
    for (const Read& r : {Read{u"yes", true}, Read{u"t", true}, Read{u"01", false}, Read{u" 1", false}}) {
        TQzTextObj o(qzobjTextObject);
        o.SetName(u"FORMCHECKBOX");
        o.SetParams(r.params);
        EXPECT_EQ(GetCheckboxValue(&o, false), r.checked) << U8(r.params);
    }
    TQzTextObj wrongType(qzobjMergeField);
    wrongType.SetName(u"FORMCHECKBOX");
    EXPECT_FALSE(wrongType.IsFORMCHECKBOX());
}

TEST(TextObjSpecialText, OpeningAddsClosingRemoves) {
    auto obj = [](TQzTextObjType t, bool opening, const char16_t* name = u"") {
        auto o = std::make_unique<TQzTextObj>(t);
        // Each object is a temporary destroyed after its one call. Only flags carries state from
        // one line to the next.
        o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(opening ? qzobjIsOpening : qzobjIsClosing));
        o->SetName(name);
        return o;
    };
    std::uint32_t flags = 0;
    // Judging by the cases, the second argument enables openings and the third enables closings.
    // Merge fields add automatic text, and a name containing _TOC_ also adds the table of contents
    // bit.
    obj(qzobjMergeField, true)->UpdateSpecialTextFlags(flags, true, true);
    obj(qzobjMergeField, true, u"x_TOC_1")->UpdateSpecialTextFlags(flags, true, true);
    obj(qzobjHyperlink, true)->UpdateSpecialTextFlags(flags, true, true);
    obj(qzobjBookmark, true)->UpdateSpecialTextFlags(flags, false, true);  // openings not used
    obj(qzobjTextProtection, true)->UpdateSpecialTextFlags(flags, true, false);
    obj(qzobjCode, true)->UpdateSpecialTextFlags(flags, true, true);
    EXPECT_EQ(flags, (1u << qzAutomaticText) | (1u << qzTableOfContents) | (1u << qzHyperlink) | (1u << qzProtectedText));
    // A hyperlink closing clears the hyperlink bit again.
    obj(qzobjHyperlink, false)->UpdateSpecialTextFlags(flags, true, true);
    obj(qzobjTextProtection, false)->UpdateSpecialTextFlags(flags, true, false);  // closings not used
    EXPECT_EQ(flags, (1u << qzAutomaticText) | (1u << qzTableOfContents) | (1u << qzProtectedText));
}

// ---------------------------------------------------------------- open-pair list

TEST(TextObjList, FindsByObjectNameSourceAndTag) {
    TQzTextObj a(qzobjHyperlink), ac(qzobjHyperlink), b(qzobjBookmark), c(qzobjMergeField);
    a.SetName(u"Link");
    a.SetSource(u"http://example.org/page");
    a.SetTag(3);
    b.SetName(u"Mark");
    b.SetTag(3);
    c.SetTag(4);
    TQzTextObjList l;
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.LastClosing(), nullptr);
    EXPECT_FALSE(l.DeleteLast());
    // Adding with a closing partner returns the new entry's index, 0.
    EXPECT_EQ(l.Add(&a, &ac), 0);
    l.Add(&b);
    l.Add(&c);
    EXPECT_EQ(l.IndexOf(&b), 1);
    EXPECT_EQ(l.IndexOfClosing(&ac), 0);
    // b was added without a closing, so it is not found as one.
    EXPECT_EQ(l.IndexOfClosing(&b), -1);
    EXPECT_EQ(l.IndexOfName(u"mark"), 1);
    // The same partial source finds entry 0 only when the second argument is true.
    EXPECT_EQ(l.IndexOfSource(u"HTTP://example", true), 0);
    EXPECT_EQ(l.IndexOfSource(u"HTTP://example", false), -1);
    // The forward tag search finds a at 0, and the backward search finds b at 1.
    EXPECT_EQ(l.IndexOfTag(3), 0);
    EXPECT_EQ(l.IndexOfTagBackwards(3), 1);
    EXPECT_EQ(l.IndexOfTag(9), -1);
    EXPECT_EQ(l.Tag(2), 4);
    // Setting the name or source of an entry writes through to its closing object ac.
    l.SetName(0, u"N");
    EXPECT_EQ(U8(ac.Name()), "N");
    l.SetSource(0, u"s");
    EXPECT_EQ(U8(ac.Source()), "s");
    std::vector<std::pair<std::u16string, TQzTextObj*>> names;
    // AssignTo lists the entries in order as name/object pairs.
    l.AssignTo(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].second, &b);
    // Deleting index 0 moves b to the front.
    l.Delete(0);
    EXPECT_EQ(l.First(), &b);
    EXPECT_TRUE(l.DeleteLast());
    EXPECT_FALSE(l.DeleteLast());
    // 200 additions of one object are accepted, so duplicates are allowed and the list grows past
    // its first capacity.
    for (int i = 0; i < 200; ++i) l.Add(&a);  // grows past its first capacity
    EXPECT_EQ(l.Count(), 200);
}

}  // namespace
}  // namespace lumvex
