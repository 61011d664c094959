// The text form of text objects: exact strings, bracketed values, checked reading and a random round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "doc_test_util.h"
#include "document/text_obj.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

using testutil::U8;

// Fixture on testutil::DocFixture whose Attached helper puts objects into the body's first
// paragraph.
class TextObjFormTest : public ::testing::Test, public testutil::DocFixture {
protected:
    // An object attached to the body's first paragraph (styles need that).
    TQzTextObj* Attached(TQzTextObjType type) {
        TParagraph* p = body->FirstPar();
        auto o = std::make_unique<TQzTextObj>(type);
        TQzTextObj* raw = o.get();
        // Inserted at the paragraph's end, so each new object leaves the positions of earlier ones
        // unchanged.
        p->Insert(p->CharCount(), std::move(o), 0u);
        return raw;
    }
};

// Pins the exact text form: Type first, then only the fields an empty object lacks, each as
// Key:value;.
TEST_F(TextObjFormTest, ExactStrings) {
    TQzTextObj merge(qzobjMergeField);
    merge.SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
    merge.SetName(u"F");
    // Width is set but not written: a pairwise object's form carries no Width, Height or Wrap.
    merge.SetWidth(100);  // ranges write no size
    EXPECT_EQ(merge.AGetQzSS(), "Type:1;Mode:3;Name:\"F\";");

    TQzTextObj page(qzobjTextObject);
    page.SetName(u"PAGE");
    EXPECT_EQ(page.AGetQzSS(), "Type:7;Name:\"PAGE\";");
    TQzTextObj uni(qzobjTextObject);
    uni.SetName(u"UNICODEC");
    uni.SetIParam(65);
    // With name UNICODEC and an IParam the size fields are written even at zero, while PAGE alone
    // gets none.
    EXPECT_EQ(uni.AGetQzSS(), "Type:7;Name:\"UNICODEC\";IParam:65;Width:0;Height:0;Wrap:0;");

    TQzTextObj selected(qzobjCustom);
    selected.SetMode(QzModeBit(qzobjIsSelected));
    // The selection bit is not part of the form, so Mode is left out entirely.
    EXPECT_EQ(selected.AGetQzSS(), "Type:0;Width:0;Height:0;Wrap:0;");

    TQzTextObj* img = Attached(qzobjImage);
    // Mode:8 below comes from the paragraph-relative bit alone; the selected bit is dropped.
    img->SetMode(QzModeBit(qzobjRelativeToParagraph) | QzModeBit(qzobjIsSelected));
    img->SetRenderMode(QzRenderBit(qzPrintAsBitmap) | QzRenderBit(qzTextRotate180) | QzRenderBit(qzTextRotate270));
    img->SetFrame(QzFrameBit(qzframe1pt) | QzFrameBit(qzframeShadow) | QzFrameBit(qzframeCrossedOut));
    // Quotes inside the name are dropped when written: a"b becomes "ab".
    img->SetName(u"a\"b");
    img->SetObjClass(u"C");
    img->SetStyleName(u"S");
    img->SetSource(u"x]");
    img->SetParams(u"[p");
    img->SetExtraProp(u"k", u"v");
    img->SetExtraProp(u"a b", u"c");
    img->SetIParam(-3);
    img->SetWidth(100);
    img->SetHeight(50);
    img->_SetRelXUntranslated(10);
    img->SetWrap(qzwrBoth);
    img->MakeStyle(true)->ASet(QzAT_IndentLeft, 720);
    // Values that may hold brackets or separators are written in [[ ]] through QzBracketEscape:
    // "x]" becomes [[x] ]] and "[p" becomes [[ [p]]. Extra properties become comma text, quoting
    // "a b=c" for its blank.
    EXPECT_EQ(img->AGetQzSS(),
              "Type:12;Mode:8;Render:5;Frame:10;Name:\"ab\";ObjClass:\"C\";Class:\"S\";Source:[[x] ]];"
              "Style:[[IndentLeft:720;]];Extra:[[k=v,\"a b=c\"]];Params:[[ [p]];IParam:-3;"
              "Width:100;Height:50;RelX:10;Wrap:4;");
    // With the argument true the style name (Class) and the Style block are left out.
    EXPECT_EQ(img->AGetQzSS(true),
              "Type:12;Mode:8;Render:5;Frame:10;Name:\"ab\";ObjClass:\"C\";Source:[[x] ]];"
              "Extra:[[k=v,\"a b=c\"]];Params:[[ [p]];IParam:-3;Width:100;Height:50;RelX:10;Wrap:4;");
    // Read back into a fresh attached object: everything but what the form does not carry.
    TQzTextObj* back = Attached(qzobjCustom);
    // Reading the text back reproduces it exactly, and the source and params come back unescaped.
    back->ASetQzSS(img->AGetQzSS());
    EXPECT_EQ(back->AGetQzSS(), img->AGetQzSS());
    EXPECT_EQ(U8(back->StoredSource()), "x]");
    EXPECT_EQ(U8(back->Params()), "[p");
    EXPECT_EQ(back->Style()->AGetDef(QzAT_IndentLeft, 0), 720);
    // The selected state is not carried over.
    EXPECT_FALSE(back->IsSelected());
}

// Escaping puts a blank before a leading '[', after a trailing ']' and inside each doubled
// bracket, so the written value never starts with "[[", never ends with "]]" and holds neither;
// reading removes those blanks and leaves pos on the ';' after the closing "]]".
TEST(TextObjFormBrackets, EscapeAndRead) {
    struct Case { const char* value; const char* written; };
    const Case cases[] = {
        {"", ""},           {"[", " ["},          {"[[", " [ ["},        {"a[[b", "a[ [b"},
        {"]]", "] ] "},     {"a]", "a] "},        {"x]]y", "x] ]y"},     {"[a]", " [a] "},
        {"]]]", "] ] ] "},  {"a[b]c", "a[b]c"},   {"[[x]]", " [ [x] ] "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QzBracketEscape(c.value), c.written) << c.value;
        const std::string text = std::string("[[") + c.written + "]];";
        size_t pos = 0;
        EXPECT_EQ(QzBracketRead(text, pos), c.value) << text;
        EXPECT_EQ(pos, text.size() - 1);
    }
    // Foreign values: nested pairs, "]]]" closing with its last two, unterminated.
    struct Raw { const char* text; const char* value; const char* rest; };
    // Texts not produced by QzBracketEscape: inner [[ ]] pairs nest and stay in the value; "]]]"
    // followed by ';' closes with its last two, giving "a]", but at the end of the text the first
    // two close and "]" is left; without a closing pair the value runs to the end.
    const Raw raws[] = {
        {"[[a[[b]]c]];z", "a[[b]]c", ";z"},
        {"[[a]]];z", "a]", ";z"},
        {"[[a]]]", "a", "]"},
        {"[[abc", "abc", ""},
        {"[[]];", "", ";"},
    };
    for (const Raw& r : raws) {
        size_t pos = 0;
        const std::string_view t = r.text;
        EXPECT_EQ(QzBracketRead(t, pos), r.value) << r.text;
        EXPECT_EQ(t.substr(pos), r.rest) << r.text;
    }
}

// Keys compare in any case and blanks around keys and values are allowed; an invalid or unreadable
// value leaves its field unchanged, and unknown keys are skipped together with their value.
TEST_F(TextObjFormTest, ReadingChecksValuesAndSkipsUnknownPairs) {
    TQzTextObj o(qzobjBookmark);
    o.SetWrap(qzwrRight);
    o.SetWidth(11);
    o.SetHeight(22);
    o.SetMode(QzModeBit(qzobjIsSelected) | QzModeBit(qzobjLockEmbeddedText));
    o.SetName(u"keep");
    o.ASetQzSS(" type : 99 ; WRAP:42;Width:abc;Height:99999999999;iparam:12;mode:9;render:14;frame:255;"
               "unknown:[[x]];Other:'q';CParam: -7 ;Source:\"s;s\";Params:[[a]]];Name:\"n\"");
    EXPECT_EQ(o.ObjType(), qzobjBookmark) << "type 99 is no type";
    EXPECT_EQ(o.Wrap(), qzwrRight) << "wrap 42 is no wrap";
    EXPECT_EQ(o.Width(), 11);
    EXPECT_EQ(o.Height(), 22) << "a number beyond 32 bits is skipped";
    EXPECT_EQ(o.IParam(), 12);
    EXPECT_EQ(o.CParam(), -7);
    // Mode is replaced, not merged: IsSelected and LockEmbeddedText set above are gone after
    // reading mode 9.
    EXPECT_EQ(o.Mode(), QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjRelativeToParagraph));
    EXPECT_EQ(o.RenderMode(), QzRenderBit(qzTextRotate90));
    // Of frame 255 only the four low bits 0xF are kept.
    EXPECT_EQ(o.Frame(), 0xFu);
    EXPECT_EQ(U8(o.StoredSource()), "s;s");
    // "[[a]]]" followed by ';' reads as "a]".
    EXPECT_EQ(U8(o.Params()), "a]");
    EXPECT_EQ(U8(o.Name()), "n");
    // The type is read, then a key without ':' stops reading, so the name stays "n".
    o.ASetQzSS("Type:12;Name");  // a name without ":" ends the text
    EXPECT_EQ(o.ObjType(), qzobjImage);
    EXPECT_EQ(U8(o.Name()), "n");
    // Numbers are read and written without regard to the locale.
    o.ASetQzSS("Width:-2147483648;Height:2147483647");
    EXPECT_EQ(o.Width(), INT32_MIN);
    EXPECT_NE(o.AGetQzSS().find("Width:-2147483648;Height:2147483647;"), std::string::npos);
}

// A Style block can only be read into an object that sits in a paragraph; a loose object throws
// Error.
TEST_F(TextObjFormTest, StyleNeedsAnAttachedObject) {
    TQzTextObj loose(qzobjImage);
    EXPECT_THROW(loose.ASetQzSS("Style:[[IndentLeft:1;]];"), Error);
    TQzTextObj* o = Attached(qzobjImage);
    o->ASetQzSS("Style:[[IndentLeft:360;CharStyleMask:1;CharStyleON:1;]];");
    ASSERT_NE(o->Style(), nullptr);
    EXPECT_EQ(o->Style()->AGetDef(QzAT_IndentLeft, 0), 360);
    // A new Style block replaces the old style, so IndentLeft falls back to 0.
    o->ASetQzSS("Style:[[IndentRight:5;]];");  // read without merging
    EXPECT_EQ(o->Style()->AGetDef(QzAT_IndentLeft, 0), 0);
    EXPECT_EQ(o->Style()->AGetDef(QzAT_IndentRight, 0), 5);
}

// QzCommaText quotes an item holding a blank, quote or comma and doubles quotes inside; an empty
// item stays empty between commas. Reading treats an unquoted blank like a comma, a trailing comma
// adds an empty last item, and blanks alone give no items.
TEST(TextObjCommaText, DelphiRules) {
    const std::vector<std::u16string> list = {u"a=1", u"b c", u"q\"x", u"", u"d,e", u" lead"};
    const std::u16string text = QzCommaText(list);
    EXPECT_EQ(U8(text), "a=1,\"b c\",\"q\"\"x\",,\"d,e\",\" lead\"");
    EXPECT_EQ(QzFromCommaText(text), list);
    EXPECT_EQ(QzFromCommaText(u"a b,c,"), (std::vector<std::u16string>{u"a", u"b", u"c", u""}));
    EXPECT_TRUE(QzFromCommaText(u"  ").empty());
}

// Random bracket-heavy values survive write and read; the text is a fixed point.
TEST_F(TextObjFormTest, RandomRoundTrip) {
    // A fixed seed makes a failing round reproducible.
    std::mt19937 rng(20261213);
    // The atoms lean on brackets, separators, quotes and a surrogate pair, the characters the form
    // must escape.
    const std::vector<std::u16string> atoms = {u"[", u"]", u"[[", u"]]", u"]]]", u"a", u";", u":", u"\"",
                                               u",", u"=", u"'", u"\u00e9", u"\U0001F600", u"x", u"[b]"};
    auto randomText = [&](bool blanks) {
        std::u16string s;
        const int n = static_cast<int>(rng() % 9);
        for (int i = 0; i < n; ++i) s += (blanks && rng() % 4 == 0) ? u" " : atoms[rng() % atoms.size()];
        return s;
    };
    // Blanks of the value itself next to brackets can look like protecting blanks.
    auto ambiguous = [](const std::u16string& s) {
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == u' ' && ((i + 1 < s.size() && (s[i + 1] == u'[' || s[i + 1] == u']')) ||
                                 (i > 0 && s[i - 1] == u']')))
                return true;
        return false;
    };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds mix blanks into the values and even rounds have none, so even rounds check
        // every value.
        const bool blanks = round % 2 == 1;
        TQzTextObj* o = Attached(static_cast<TQzTextObjType>(rng() % QzTextObjTypeCount));
        o->SetName(randomText(blanks));
        o->SetObjClass(randomText(blanks));
        o->SetStyleName(randomText(blanks));
        o->SetSource(randomText(blanks));
        o->SetParams(randomText(blanks));
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) o->SetExtraProp(u"k" + randomText(false), u"v" + randomText(blanks));
        o->SetIParam(static_cast<int>(rng()));
        // CParam takes -1, 0 or 1.
        o->SetCParam(static_cast<int>(rng() % 3) - 1);
        o->SetWidth(static_cast<int>(rng() % 100000));
        o->SetMode(QzModeFromTextValue(rng()));
        const std::string text = o->AGetQzSS();
        TQzTextObj* back = Attached(qzobjCustom);
        back->ASetQzSS(text);
        // The read-back object must write the very same text again.
        EXPECT_EQ(back->AGetQzSS(), text) << text;
        EXPECT_EQ(back->ObjType(), o->ObjType());
        EXPECT_EQ(back->IParam(), o->IParam());
        EXPECT_EQ(back->Mode(), o->Mode());
        const std::u16string values[] = {o->StoredSource(), o->Params()};
        const std::u16string read[] = {back->StoredSource(), back->Params()};
        for (int v = 0; v < 2; ++v)
            if (!ambiguous(values[v])) {
                EXPECT_EQ(U8(read[v]), U8(values[v])) << text;
            }
        // Quotes in the name are dropped when written, so the name read back is compared with the
        // quote-free original.
        std::u16string noQuotes;
        for (char16_t c : o->Name())
            if (c != u'"') noQuotes.push_back(c);
        EXPECT_EQ(U8(back->Name()), U8(noQuotes));
        // The extra list is compared only when it exists and none of its entries is ambiguous.
        if (o->Extra() && !std::any_of(o->Extra()->begin(), o->Extra()->end(), ambiguous)) {
            EXPECT_EQ(*back->Extra(), *o->Extra()) << text;
        }
    }
}

}  // namespace
}  // namespace lumvex
