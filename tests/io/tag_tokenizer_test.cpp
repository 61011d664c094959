// The tag tokenizer: one table of tags with their type, name, attributes and what is left unread.
#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"
#include "io/tag_tokenizer.h"

using namespace lumvex;

namespace {

struct Read {
    TQzCustomHTMLTag tag;
    std::string attrs;  // name=value;... as stored (quotes kept)
    std::string rest;   // what follows the tag
};

Read ReadOne(std::string_view input, TQzTagReadMode mode = {}) {
    TQzMemorySource src(input);
    TQzInputBuffer in;
    in.Bind(src);
    // The opening '<' is taken here, before ReadCreate, so the tokenizer starts after it: for "<
    // p>" the bytes left are " p>".
    EXPECT_EQ(in.ReadByte(), '<');
    Read r;
    r.tag.ReadCreate(in, mode);
    // Each parameter is appended as UTF-8 with a ';' after it, so "a=1" and "b=2" give "a=1;b=2;"
    // and a tag without parameters gives "".
    for (int i = 0; i < r.tag.ParamCount(); ++i) r.attrs += Utf16ToUtf8(r.tag.GetParam(i)) + ";";
    // ReadByte returns a negative value at the end of input; every byte the tokenizer did not
    // consume lands in rest unchanged.
    for (int b = in.ReadByte(); b >= 0; b = in.ReadByte()) r.rest += static_cast<char>(b);
    return r;
}

}  // namespace

TEST(TagTokenizer, Table) {
    // Fifty characters is the longest name the table accepts: a 51-character name gives qzttNoTag
    // and leaves everything after the '<' unread.
    const std::string name51(51, 'a');
    const std::string name50(50, 'a');
    struct Case {
        std::string input;
        TQzTagType type;
        const char* name;
        std::string attrs;
        std::string rest;
    };
    // Tag names keep their case ("P", "Table") while attribute names are lowercased ("Zoom"
    // becomes "zoom"); values keep their quotes; comment, DOCTYPE and CDATA bodies are stored as
    // one parameter with an empty name.
    const Case cases[] = {
        {"<p Zoom=1>x", qzttOpening, "p", "zoom=1;", "x"},
        {"<P ALIGN=\"center\" id='a b'>", qzttOpening, "P", "align=\"center\";id='a b';", ""},
        {"<br/>x", qzttEmpty, "br", "", "x"},
        {"<img src=a.png />", qzttEmpty, "img", "src=a.png;", ""},
        {"<img src=a.png/>", qzttEmpty, "img", "src=a.png;", ""},
        {"<a href=x/y>", qzttOpening, "a", "href=x/y;", ""},
        {"</Table >t", qzttClosing, "Table", "", "t"},
        {"<?xml version=\"1.0\"?>r", qzttProcessing, "xml", "version=\"1.0\";", "r"},
        {"<input checked disabled=>", qzttOpening, "input", "checked=;disabled=;", ""},
        {"<w:p w:val=\"x\">", qzttOpening, "w:p", "w=;val=\"x\";", ""},
        {"<x data=[[a [[b]] c]] y=2>", qzttOpening, "x", "data=[[a [[b]] c]];y=2;", ""},
        {"<x a = \"1\"\tb\n=2>", qzttOpening, "x", "a=\"1\";b=2;", ""},
        {"<" + name50 + ">", qzttOpening, name50.c_str(), "", ""},
        {"<" + name51 + ">z", qzttNoTag, "", "", name51 + ">z"},
        {"< p>", qzttNoTag, "", "", " p>"},
        {"<>", qzttNoTag, "", "", ">"},
        {"</>", qzttNoTag, "", "", "/>"},
        {"<!--StartFragment-->a", qzttStartFragment, "!--", "=StartFragment;", "a"},
        {"<!-- startfragment -->", qzttStartFragment, "!--", "= startfragment ;", ""},
        {"<!--EndFragment-->", qzttEndFragment, "!--", "=EndFragment;", ""},
        {"<!-- a -- b -->c", qzttComment, "!--", "= a -- b ;", "c"},
        {"<!---->", qzttComment, "!--", "", ""},
        {"<!DOCTYPE html>n", qzttComment, "!", "=DOCTYPE html;", "n"},
        {"<![CDATA[a<b]]>c", qzttCData, "![CDATA[", "=a<b;", "c"},
        {"<![CDATA[x]]]>", qzttCData, "![CDATA[", "=x];", ""},
        {"<![CDAT x>", qzttComment, "!", "=[CDAT x;", ""},
        {"<p a=1", qzttOpening, "p", "a=1;", ""},  // the end inside a tag keeps what was read
        {"<!-- open", qzttComment, "!--", "= open;", ""},
    };
    for (const Case& c : cases) {
        Read r = ReadOne(c.input);
        // Streaming the input into each expectation makes a failing row name itself.
        EXPECT_EQ(r.tag.Typ(), c.type) << c.input;
        EXPECT_EQ(Utf16ToUtf8(r.tag.Name()), c.name) << c.input;
        EXPECT_EQ(r.attrs, c.attrs) << c.input;
        EXPECT_EQ(r.rest, c.rest) << c.input;
    }
}

TEST(TagTokenizer, NamespacePrefixesAndUtf8Values) {
    struct NsTag : TQzCustomHTMLTag {
        std::string seen;
        // The override records each prefix and URI pair the tokenizer reports while reading.
        void NamespaceFound(std::u16string_view prefix, std::u16string_view uri) override {
            seen += Utf16ToUtf8(prefix) + "->" + Utf16ToUtf8(uri) + ";";
        }
    };
    TQzMemorySource src("<w:document xmlns:w=\"urn:w\" w:val=\"x\">");
    TQzInputBuffer in;
    in.Bind(src);
    in.ReadByte();
    NsTag tag;
    // With the third mode flag set, the xmlns:w declaration is reported, and the lookup "W:VAL"
    // still finds w:val with its quotes removed.
    tag.ReadCreate(in, {false, false, true});
    EXPECT_EQ(tag.seen, "w->urn:w;");
    EXPECT_EQ(Utf16ToUtf8(tag.ParamString(u"W:VAL")), "x");

    Read r = ReadOne("<p title=\"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\">", {true, false, false});
    EXPECT_EQ(Utf16ToUtf8(r.tag.ParamRawValue(0)), "Grüß€");  // UTF-8 mode: sequences decoded, quotes removed
    Read latin = ReadOne("<p title=\"Gr\xC3\xBC\">");
    // The six characters are the two quotes, 'G', 'r' and the two bytes of the UTF-8 sequence, so
    // quotes stay in this mode.
    EXPECT_EQ(latin.tag.ParamRawValue(0).size(), 6u);  // otherwise one character per byte
    Read broken = ReadOne("<p t=\xC3(>", {true, false, false});
    // The lone lead byte 0xC3, followed by '(', is no valid sequence and is kept as the single
    // character U+00C3.
    EXPECT_EQ(Utf16ToUtf8(broken.tag.ParamRawValue(0)), "\u00C3(");
}

TEST(TagTokenizer, Accessors) {
    Read r = ReadOne("<td width=\"120px\" border=$1F span=x size=1.5 on=True off=0 "
                     "href=\"a%20b%C3%A4%%&amp;&#65;&#x42;&unknown;&#0;\">");
    TQzCustomHTMLTag& t = r.tag;
    // Leading digits give the number, so "120px" gives 120 and "$1F" is read as hex 31; "x", "1.5"
    // and a missing name all fall back to the default 7.
    EXPECT_EQ(t.ParamValue(u"WIDTH", 7), 120);
    EXPECT_EQ(t.ParamValue(u"border", 7), 31);
    EXPECT_EQ(t.ParamValue(u"span", 7), 7);
    EXPECT_EQ(t.ParamValue(u"size", 7), 7);
    EXPECT_EQ(t.ParamValue(u"missing", 7), 7);
    EXPECT_TRUE(t.ParamEqualsTrue(u"on"));
    EXPECT_TRUE(t.ParamEqualsFalse(u"off"));
    EXPECT_FALSE(t.ParamEqualsTrue(u"off"));
    EXPECT_TRUE(t.ParamEqual(u"span", u"X"));
    // The result is the index of the matching entry, compared without case, so "x" gives 1.
    EXPECT_EQ(t.ParamStringInArray(u"span", {u"a", u"x"}), 1);
    EXPECT_EQ(Utf16ToUtf8(t.ParamString(u"width")), "120px");
    EXPECT_EQ(Utf16ToUtf8(t.GetParam(0)), "width=\"120px\"");
    // "%20" becomes a space, "%C3%A4" decodes as UTF-8 to 'ä', "%%" gives one '%', the entities
    // &amp;, &#65; and &#x42; give "&AB", "&unknown;" stays as written, and "&#0;" yields a NUL
    // character.
    EXPECT_EQ(t.NormalizedParamString(u"href"), std::u16string(u"a bä%&AB&unknown;") + u'\0');
    EXPECT_EQ(t.ParamIndex(u"nothing"), -1);
    EXPECT_TRUE(t.NameEqual(u"td"));
}
