// Finding text objects in a document: CodeLocate, CodeSelect, the object loop, pairs around positions,
// and the field-instruction parser with its emoji modifiers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc_test_util.h"
#include "document/field_commands.h"
#include "document/text_obj_env.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;
using testutil::U8;

// Fixture that builds paragraphs in the document through testutil::DocFixture; after every test
// the body block goes through testutil's CheckBlock.
class TextObjEnvTest : public ::testing::Test, public testutil::DocFixture {
protected:
    void TearDown() override { CheckBlock(*body); }
    // Appends a text object at the end of paragraph p and returns a non-owning pointer, since the
    // paragraph takes the object over. Positions follow from the text: in a paragraph "a" the
    // first object lands at 1 and the next at 2.
    static TQzTextObj* Add(TParagraph* p, TQzTextObjType type, TQzTextObjPairMode pm, std::u16string_view name = u"",
                           int tag = 0) {
        auto o = std::make_unique<TQzTextObj>(type);
        // Opening and closing objects both carry the pairwise bit plus their own side; a single
        // object keeps its modes as constructed.
        if (pm == qzobjOpening) o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
        if (pm == qzobjClosing) o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
        o->SetName(name);
        o->SetTag(tag);
        TQzTextObj* raw = o.get();
        // The character code stored with the object is the pair mode plus one, so each of the
        // three modes gets its own value.
        p->Insert(p->CharCount(), std::move(o), 0u, static_cast<char16_t>(pm + 1));
        return raw;
    }
    TParagraph* Par(TQzRTFDataBlock* b, std::u16string_view text) { return AddPar(b, text); }
};

// Layout: p0 "a" with an opening Mark (tag 11) at 1 and a closing Mark at 2; p1 "b" with an
// opening Mark (tag 12) at 1 and merge field Field1 at 2; a header block holds InHeader at 1.
TEST_F(TextObjEnvTest, CodeLocateByNameSourceAndTag) {
    TParagraph* p0 = Par(body, u"a");
    Add(p0, qzobjBookmark, qzobjOpening, u"Mark", 11);
    Add(p0, qzobjBookmark, qzobjClosing, u"Mark", 11);
    TParagraph* p1 = Par(body, u"b");
    TQzTextObj* mark12 = Add(p1, qzobjBookmark, qzobjOpening, u"Mark", 12);
    TQzTextObj* field = Add(p1, qzobjMergeField, qzobjSingle, u"Field1");
    field->SetSource(u"http://x/y");
    TQzRTFDataBlock* header = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    TParagraph* h = Par(header, u"h");
    Add(h, qzobjMergeField, qzobjSingle, u"InHeader");

    struct Case {
        const char* what;
        const char16_t* name;
        TQzTextObjType code;
        TQzTextObjModes modes;
        TQzCodeLocateOptions options;
        const char16_t* cmp2;
        TParagraph* par;
        int pos;
    };
    // With tag comparison the text after '#' is the tag, or the whole text when names aren't
    // compared; a non-numeric tag matches nothing. Names compare in any case with '*' wildcards.
    // With source comparison alone the name argument is the source pattern; with both, the last
    // argument is. Given modes must share a bit with the object's.
    const Case cases[] = {
        {"tag after #", u"Mark#12", qzobjBookmark, 0, qzCompareName | qzCompareObjTag, u"", p1, 1},
        {"tag only", u"12", qzobjBookmark, 0, qzCompareObjTag, u"", p1, 1},
        {"not a tag", u"Mark#x", qzobjBookmark, 0, qzCompareName | qzCompareObjTag, u"", nullptr, 0},
        {"first by name", u"mark", qzobjBookmark, 0, qzCompareName, u"", p0, 1},
        {"wildcard name", u"Field*", qzobjMergeField, 0, qzCompareName, u"", p1, 2},
        {"source alone", u"http://x*", qzobjMergeField, 0, qzCompareSource, u"", p1, 2},
        {"name and source", u"Field1", qzobjMergeField, 0, qzCompareName | qzCompareSource, u"*/y", p1, 2},
        {"name and wrong source", u"Field1", qzobjMergeField, 0, qzCompareName | qzCompareSource, u"z", nullptr, 0},
        {"modes must share a member", u"Mark", qzobjBookmark, QzModeBit(qzobjIsClosing), qzCompareName, u"", p0, 2},
        {"any type", u"Field1", qzobjHyperlink, 0, qzCompareName | qzDontCompareObjType, u"", p1, 2},
        {"type must match", u"Field1", qzobjHyperlink, 0, qzCompareName, u"", nullptr, 0},
        {"other blocks only globally", u"InHeader", qzobjMergeField, 0, qzCompareName, u"", nullptr, 0},
        {"global search", u"InHeader", qzobjMergeField, 0, qzCompareName | qzGlobalSearch, u"", h, 1},
    };
    // Without qzGlobalSearch, CodeLocate searches only the cursor's block, so the cursor is set to
    // the body.
    doc.Cursor().SetRTFData(body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from junk values shows that a failed search writes nullptr and 0 back.
        TParagraph* par = reinterpret_cast<TParagraph*>(1);
        int pos = -1;
        EXPECT_EQ(CodeLocate(doc, par, pos, c.name, c.code, c.modes, c.options, c.cmp2), c.par != nullptr);
        EXPECT_EQ(par, c.par);
        EXPECT_EQ(pos, c.pos);
    }
    // From the cursor on.
    doc.Cursor().SetPosition(p0, 2);
    TParagraph* par = nullptr;
    int pos = 0;
    // The search includes the cursor position itself: at p0 pos 2 the closing Mark there is found.
    ASSERT_TRUE(CodeLocate(doc, par, pos, u"Mark", qzobjBookmark, 0, qzCompareName | qzStartAtCursorPosition));
    EXPECT_EQ(par, p0);
    EXPECT_EQ(pos, 2);
    doc.Cursor().SetPosition(p1, 2);
    // From p1 pos 2 no Mark lies at or after the cursor in the body, and the header isn't
    // searched.
    ASSERT_TRUE(CodeLocate(doc, par, pos, u"Mark", qzobjBookmark, 0, qzCompareName | qzStartAtCursorPosition) == false);
    // The opening Mark in p1 has no closing partner, so it has no end tag.
    EXPECT_EQ(mark12->EndTag(), nullptr);
}

// Layout: p0 "a", lone opening at 1, opening F (params "P1") at 2, "xy" at 3 and 4, closing F at
// 5, length 6; p1 "b" with opening G at 1; p2 "cd" with closing G at 2.
TEST_F(TextObjEnvTest, CodeSelectSelectsPairsAndPassesOverLoneOnes) {
    TParagraph* p0 = Par(body, u"a");
    Add(p0, qzobjMergeField, qzobjOpening, u"Lone");       // no partner
    Add(p0, qzobjMergeField, qzobjOpening, u"F")->SetParams(u"P1");
    p0->Append(u"xy", 0u);
    Add(p0, qzobjMergeField, qzobjClosing, u"F");
    TParagraph* p1 = Par(body, u"b");
    Add(p1, qzobjMergeField, qzobjOpening, u"G");
    TParagraph* p2 = Par(body, u"cd");
    Add(p2, qzobjMergeField, qzobjClosing, u"G");
    TQzRTFDataCursor& cur = doc.Cursor();
    cur.SetRTFData(body);
    struct Sel { TParagraph* sp; int s; TParagraph* ep; int e; };
    auto selection = [&] { return Sel{cur.block_s_par, cur.block_s_posinpar, cur.block_e_par, cur.block_e_posinpar}; };
    // With objects the selection runs from the opening object to just past the closing one (2 to
    // 6); only the text lies between them (3 to 5). A lone opening is passed over unless
    // stopAtParEnd selects to its paragraph end; stopAtParEnd also cuts a pair spanning
    // paragraphs, giving p1 2 to 2.
    struct Case { const char* what; const char16_t* name; bool onlyText, stopAtParEnd; TQzCodeLocateOptions opt; bool ok; Sel sel; };
    const Case cases[] = {
        {"pair with objects", u"F", false, false, qzCompareName, true, {p0, 2, p0, 6}},
        {"only the text", u"f", true, false, qzCompareName, true, {p0, 3, p0, 5}},
        {"by parameter text", u"p1", false, false, qzCompareParams, true, {p0, 2, p0, 6}},
        {"lone opening passed over", u"Lone", false, false, qzCompareName, false, {}},
        {"lone opening up to the paragraph end", u"Lone", false, true, qzCompareName, true, {p0, 1, p0, 6}},
        {"across paragraphs", u"G", true, false, qzCompareName, true, {p1, 2, p2, 2}},
        {"across paragraphs, stopped", u"G", true, true, qzCompareName, true, {p1, 2, p1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's selection so each case starts without one.
        cur.HideSelection();
        EXPECT_EQ(CodeSelect(doc, c.name, qzobjMergeField, c.onlyText, c.stopAtParEnd, c.opt), c.ok);
        if (!c.ok) continue;
        const Sel s = selection();
        EXPECT_EQ(s.sp, c.sel.sp);
        EXPECT_EQ(s.s, c.sel.s);
        EXPECT_EQ(s.ep, c.sel.ep);
        EXPECT_EQ(s.e, c.sel.e);
        // After selecting, the cursor sits at the selection end.
        EXPECT_EQ(cur.active_paragraph, c.sel.ep);
        EXPECT_EQ(cur.active_posinpar, c.sel.e);
    }
}

// Layout: p0 "a", hyperlink opening at 1, bookmark opening (tag 4) at 2, "text" at 3 to 6,
// bookmark closing at 7; p1 "b" with the hyperlink closing at 1; a header block holds a code
// object with tag 77 at 1.
TEST_F(TextObjEnvTest, LoopAllObjAndTheEnvironment) {
    TParagraph* p0 = Par(body, u"a");
    TQzTextObj* outer = Add(p0, qzobjHyperlink, qzobjOpening);
    TQzTextObj* inner = Add(p0, qzobjBookmark, qzobjOpening, u"", 4);
    p0->Append(u"text", 0u);
    Add(p0, qzobjBookmark, qzobjClosing, u"", 4);
    TParagraph* p1 = Par(body, u"b");
    TQzTextObj* outerEnd = Add(p1, qzobjHyperlink, qzobjClosing);
    TQzRTFDataBlock* header = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    TQzTextObj* inHeader = Add(Par(header, u"h"), qzobjCode, qzobjSingle, u"", 77);

    // Blocks from the last to the first; the callback stops the loop.
    std::vector<TQzTextObj*> seen;
    // The header was appended after the body and blocks are visited last to first, so its object
    // comes first; within the body objects come in reading order. The return value counts callback
    // calls.
    const int calls = LoopAllObj(doc, nullptr, [&](auto&, auto&, auto&, void*, TQzTextObj& o) {
        seen.push_back(&o);
        return true;
    });
    EXPECT_EQ(calls, 5);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.front(), inHeader);
    EXPECT_EQ(seen[1], outer);
    // Returning false from the callback stops the loop after its first call.
    EXPECT_EQ(LoopAllObj(doc, nullptr, [](auto&, auto&, auto&, void*, TQzTextObj&) { return false; }), 1);
    // Passing the body as the last argument limits the loop to that block's four objects.
    EXPECT_EQ(LoopAllObj(doc, nullptr, [](auto&, auto&, auto&, void*, TQzTextObj&) { return true; }, body), 4);

    TQzObjectEnv env(&doc);
    // The environment lists the same five objects in the same order as LoopAllObj, so index 0 is
    // the header's object and 5 is past the end.
    EXPECT_EQ(env.ObjCount(), 5);
    EXPECT_EQ(env.GetTextObjectList(0), inHeader);
    EXPECT_EQ(env.GetTextObjectList(5), nullptr);
    // Inside the inner pair: first the innermost pair of a wanted type, then the enclosing one.
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    const TQzTextObjTypes both = QzObjTypeBit(qzobjHyperlink) | QzObjTypeBit(qzobjBookmark);
    // Position 4 lies inside both pairs; the innermost wanted pair is the bookmark, spanning p0
    // positions 2 to 7.
    EXPECT_EQ(env.LocateInner(p0, 4, both, sp, ep, s, e), inner);
    EXPECT_EQ(sp, p0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 7);
    // LocateNext widens to the next enclosing pair, the hyperlink from p0 1 to p1 1.
    EXPECT_EQ(env.LocateNext(both, sp, ep, s, e), outer);
    EXPECT_EQ(ep, p1);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(env.LocateInner(p0, 4, QzObjTypeBit(qzobjHyperlink), sp, ep, s, e), outer);
    // After a closed pair there is nothing around the position.
    EXPECT_EQ(env.LocateInner(p1, 0, QzObjTypeBit(qzobjBookmark), sp, ep, s, e), nullptr);
    EXPECT_EQ(sp, nullptr);
    // Partners both ways.
    TParagraph* par = p0;
    int pos = 1;
    // FindSibling moves par and pos to the partner of the object at pos: from the opening at p0 1
    // to the closing at p1 1, then back again.
    ASSERT_TRUE(env.FindSibling(par, pos));
    EXPECT_EQ(par, p1);
    EXPECT_EQ(pos, 1);
    ASSERT_TRUE(env.FindSibling(par, pos));
    EXPECT_EQ(par->GetObjectRef(pos), outer);
    pos = 0;
    // p1 pos 0 holds the character "b", not an object, so there is no partner.
    EXPECT_FALSE(env.FindSibling(par, pos));
    // The cursor walks from object to object in reading order.
    doc.Cursor().SetRTFData(body);
    doc.Cursor().SetPosition(p0, 0);
    // Each GotoNext moves the cursor to the next object after its position; four lie in the body
    // after p0 0, and the header's object is not reached.
    ASSERT_TRUE(env.GotoNext());
    EXPECT_EQ(env.AtCP(), outer);
    ASSERT_TRUE(env.GotoNext());
    ASSERT_TRUE(env.GotoNext());
    ASSERT_TRUE(env.GotoNext());
    EXPECT_EQ(env.AtCP(), outerEnd);
    EXPECT_FALSE(env.GotoNext());
    // One step back from the hyperlink closing lands on the bookmark closing at p0 7.
    ASSERT_TRUE(env.GotoPrior());
    EXPECT_EQ(doc.Cursor().active_posinpar, 7);
    ASSERT_TRUE(env.GotoObject(inner));
    EXPECT_EQ(env.AtCP(), inner);
    // Tags: the cursor's block first, the others with LocateInAlltexts.
    EXPECT_EQ(env.TextObjectGet(4, false), inner);
    EXPECT_EQ(env.TextObjectGet(77, false), nullptr);
    EXPECT_EQ(env.TextObjectGet(77, true), inHeader);
    // TearDown checks only the body, so the header block is checked here.
    CheckBlock(*header);
}

// ---------------------------------------------------------------- field instructions

TEST(WordCommands, SplitsWordsSwitchesAndValues) {
    // Words split on blanks, tabs and line breaks; quotes group words and are removed; a switch
    // followed by a plain word becomes "name=word", followed by another switch or by nothing it
    // stays alone; an unterminated quote runs to the end.
    struct Case { const char16_t* instruction; std::vector<std::u16string> entries; };
    const Case cases[] = {
        {u"SYMBOL 61623 \\f \"Wingdings\" \\s 10", {u"SYMBOL", u"61623", u"f=Wingdings", u"s=10"}},
        {u"  HYPERLINK \"http://a b\"  \\l", {u"HYPERLINK", u"http://a b", u"l"}},
        {u"MERGEFIELD Name \\* MERGEFORMAT", {u"MERGEFIELD", u"Name", u"*=MERGEFORMAT"}},
        {u"X \\a \\b v", {u"X", u"a", u"b=v"}},
        {u"\\q \"open", {u"q=open"}},
        {u"\t\r\n", {}},
    };
    for (const Case& c : cases) {
        const TQzWordCommands w(c.instruction);
        EXPECT_EQ(w.Entries(), c.entries) << U8(c.instruction);
    }
    const TQzWordCommands w(u"SYMBOL 61623 \\f \"Wingdings\" \\S 10.5");
    EXPECT_EQ(w.GetNumber(), 61623);
    // Switch lookup ignores case: "s" finds the "\S" entry.
    EXPECT_EQ(U8(w.GetValue(u"s")), "10.5");
    EXPECT_DOUBLE_EQ(w.GetValueF(u"S"), 10.5);
    EXPECT_EQ(U8(w.GetValue(u"")), "");
    // A missing switch gives 0 here and an empty text from GetValue.
    EXPECT_DOUBLE_EQ(w.GetValueF(u"none"), 0);
    EXPECT_EQ(w.GetSymbol(), std::u16string(1, char16_t(61623)));
    struct Sym { const char16_t* instruction; std::u16string symbol; };
    // GetSymbol takes the first integer above 0. Code points above 0xFFFF become a surrogate pair;
    // values beyond 0x10FFFF, lone surrogates and numbers too large to read give nothing, and a
    // number that is a switch's value doesn't count.
    const Sym syms[] = {
        {u"SYMBOL 128512", u"\U0001F600"},    // a surrogate pair
        {u"SYMBOL 0 -5 x 65", u"A"},          // the first integer above 0
        {u"SYMBOL 1114112", u""},             // beyond U+10FFFF: nothing
        {u"SYMBOL 55296", u""},               // a lone surrogate: nothing
        {u"SYMBOL 99999999999", u""},
        {u"SYMBOL \\f 65", u""},              // a switch value is no number
    };
    for (const Sym& s : syms) EXPECT_EQ(U8(TQzWordCommands(s.instruction).GetSymbol()), U8(s.symbol)) << U8(s.instruction);
}

// The low four bits of cparam, 1 to 5, append U+1F3FB plus that number minus one (3 gives U+1F3FD,
// 6 gives nothing); bit 0x100 appends zwj, U+2640, vs and bit 0x200 appends zwj, U+2642, vs.
TEST(WordCommands, EmojiModifiers) {
    struct Case { int cparam; std::vector<std::u16string> extra; bool useExtra; bool initText; std::u16string expected; };
    const std::u16string zwj = u"\u200D", vs = u"\uFE0F";
    // Extra words that aren't code points from 1 to 0x10FFFF are skipped; a skin-tone value is
    // appended as itself, any other as zwj, code point, vs. With initText set the first extra
    // entry isn't appended. The cparam additions come before the extra entries.
    const Case cases[] = {
        {0, {}, false, false, u""},
        {3, {}, false, false, u"\U0001F3FD"},
        {6, {}, false, false, u""},
        {0x105, {}, false, false, u"\U0001F3FF" + zwj + u"\u2640" + vs},
        {0x200, {}, false, false, zwj + u"\u2642" + vs},
        {0x31, {u"127995", u"0", u"9877", u"x", u"1114112"}, true, false, u"\U0001F3FB\U0001F3FB" + zwj + u"\u2695" + vs},
        {0, {u"129456", u"9877"}, true, true, zwj + u"\u2695" + vs},
        {0, {u"129456"}, true, false, zwj + u"\U0001F9B0" + vs},
        {0x101, {u"9877"}, true, false, u"\U0001F3FB" + zwj + u"\u2640" + vs + zwj + u"\u2695" + vs},
        {0, {u"0"}, true, false, u""},
    };
    for (const Case& c : cases) {
        TQzTextObj o(qzobjTextObject);
        o.SetName(u"SYMBOL");
        o.SetCParam(c.cparam);
        // MakeExtra(true) creates the extra list if needed so it can be filled.
        if (c.useExtra) *o.MakeExtra(true) = c.extra;
        EXPECT_EQ(U8(TQzWordCommands::GetSymbolModifier(&o, false, c.initText)), U8(c.expected)) << c.cparam;
    }
    // No object gives no modifier.
    EXPECT_EQ(TQzWordCommands::GetSymbolModifier(nullptr, false, false), u"");
}

}  // namespace
}  // namespace lumvex
