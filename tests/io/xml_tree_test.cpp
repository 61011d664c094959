// The lenient XML tree: repairs with their error codes, entities, attributes, CDATA, hostile input.
#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"
#include "io/xml_tree.h"

using namespace lumvex;

namespace {

// A compact picture of the tree: name[attrs]{content}(children), text nodes as "#text".
std::string Shape(const XmlNode& n) {
    // Text nodes with an owner print as "#" and their content; elements print name, attributes,
    // content in braces, children in parentheses and trailing text after "+". The root has no name
    // or content, so every shape starts with "(".
    std::string s;
    if (n.FIsText && n.FOwner) return "#" + n.FContent;
    s += n.FName;
    for (const TQzXMLParam& p : n.FParams) s += "[" + p.Name + "=" + p.Value + "]";
    if (!n.FContent.empty()) s += "{" + n.FContent + "}";
    if (n.Count()) {
        s += "(";
        for (int i = 0; i < n.Count(); ++i) s += (i ? "," : "") + Shape(*n.GetSubElement(i));
        s += ")";
    }
    if (!n.FTextAfter.empty()) s += "+" + n.FTextAfter;
    return s;
}

struct Loaded {
    std::string shape;
    // One "code@pos;" entry per recorded error, in recorded order.
    std::string errors;  // "code@pos;"
};

// Loads into the given tree, or a local one, so callers can set options on their tree before
// loading.
Loaded Load(std::string_view xml, XmlTree* tree = nullptr) {
    XmlTree local;
    XmlTree& t = tree ? *tree : local;
    t.LoadFromString(xml);
    Loaded r{Shape(*t.Tree()), {}};
    for (auto [code, pos] : t.FErrors) r.errors += std::to_string(code) + "@" + std::to_string(pos) + ";";
    return r;
}

}  // namespace

// Malformed input still gives a tree, and each repair records a code and a position one past the
// tag's "<": in "<a></b></a>" the stray </b> starts at 3 and is reported at 4. Code 2 marks input
// ending with elements open, at the input's length: "<a><b>" gives 2@6.
TEST(XmlTree, RepairsAndErrorCodes) {
    struct Case {
        const char* xml;
        const char* shape;
        const char* errors;
    } cases[] = {
        // The end tag of a closes b first.
        {"<a><b>x</a></b>", "(a(b{x}))", "0@8;1@12;"},
        {"<a></b></a>", "(a)", "1@4;"},
        {"<a><b>", "(a(b))", "2@6;"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", "(r)", ""},
        // A processing instruction stays open and holds the rest.
        {"<?pi x?><r/>", "(?pi(r))", "2@12;"},
        {"<a><![CDATA[<b>t</b>]]></a>", "(a(CDATA{<b>t</b>}))", ""},
        {"<a>x<br/>y</a>", "(a{x}(br+y))", ""},
        {"<!-- c --><!DOCTYPE x [<!ELEMENT a (b)>]><a>1</a>", "(a{1})", ""},
        {"<A>t</a>", "(A{t})", ""},
        {"<a>\tx\r\ny\n</a>", "(a{xy})", ""},
    };
    for (const Case& c : cases) {
        const Loaded r = Load(c.xml);
        EXPECT_EQ(r.shape, c.shape) << c.xml;
        EXPECT_EQ(r.errors, c.errors) << c.xml;
    }
}

TEST(XmlTree, Entities) {
    struct Case {
        const char* xml;
        const char* content;
    } cases[] = {
        {"<a>x&amp;y&lt;&#65;&#8364;</a>", "x&y<A?"},  // no UTF-8 declaration: beyond 8 bits is "?"
        {"<a>&apos;&unknown;&quot;</a>", "'?\""},
        {"<a>& b</a>", "& b"},
        {"<a>&#x41;&#X42;</a>", "AB"},                  // hexadecimal references decode
        {"<a>&#9999999999;&#0;&#xD800;</a>", "???"},    // beyond Unicode, zero, a surrogate
        {"<a>&eacute;</a>", "\xE9"},
        {"<a>x&amp</a>", "x&"},                         // a name at the end decodes as if ";" followed
    };
    // Without a UTF-8 declaration content holds one byte per character, so &eacute; becomes one
    // byte.
    for (const Case& c : cases) {
        XmlTree t;
        t.LoadFromString(c.xml);
        ASSERT_NE(t.DocumentElement(), nullptr) << c.xml;
        EXPECT_EQ(t.DocumentElement()->FContent, c.content) << c.xml;
    }
    XmlTree t;
    // With the UTF-8 declaration, character references and raw UTF-8 bytes all end up as UTF-8
    // content, and ContentW converts it to UTF-16.
    t.LoadFromString("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>&#8364;&#233;\xC3\xA9</a>");
    EXPECT_TRUE(t.UTF8());
    EXPECT_EQ(t.DocumentElement()->FContent, "\xE2\x82\xAC\xC3\xA9\xC3\xA9");
    EXPECT_EQ(t.DocumentElement()->ContentW(), u"\u20AC\u00E9\u00E9");
}

TEST(XmlTree, Attributes) {
    struct Case {
        const char* xml;
        bool loadEmpty, allowBare;
        const char* shape;
    } cases[] = {
        {"<a t=\"v\" u = \"w x\" />", false, false, "(a[t=v][u=w x])"},
        {"<a t='v' u=\"w x\"/>", false, false, "(a[t=v][u=w])"},  // one quote character per tag
        {"<a t=\"\" u=v/>", false, false, "(a[u=v])"},
        {"<a t=\"\" u=v/>", true, false, "(a[t=][u=v])"},
        {"<a bare x=1/>", false, true, "(a[bare=][x=1])"},
        {"<a v=\"1 &lt; 2\"/>", false, false, "(a[v=1 < 2])"},
        {"<a v=\"it's\"/>", false, false, "(a[v=it's])"},
    };
    for (const Case& c : cases) {
        XmlTree t;
        // FLoadEmptyParams keeps attributes with empty values; FAllowEmptyParameters accepts a
        // name with no value as empty. Without either, t="" is dropped; an unquoted value ends
        // before "/".
        t.FLoadEmptyParams = c.loadEmpty;
        t.FAllowEmptyParameters = c.allowBare;
        EXPECT_EQ(Load(c.xml, &t).shape, c.shape) << c.xml;
    }
    XmlTree t;
    t.LoadFromString("<Types><Override PartName=\"/word/document.xml\" ContentType=\"main\"/></Types>");
    // Tag, attribute and value matches ignore case here: "override", "contenttype" and "MAIN" find
    // Override with ContentType="main".
    XmlNode* o = t.Tree()->FindParamRecursive("override", "contenttype", "MAIN");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetParamValue("partname"), "/word/document.xml");
    // A missing attribute compares equal to an empty string.
    EXPECT_TRUE(o->ParamvalueIs("missing", ""));
    // The search starts at the node itself, so a node of that name answers itself.
    EXPECT_EQ(o->FindParamInherited("override"), o);
}

TEST(XmlTree, HtmlModeAndAppend) {
    XmlTree html;
    html.FHTMLMode = true;
    // In HTML mode a new li closes the open one and img needs no end tag.
    EXPECT_EQ(Load("<ul><li>a<li>b</ul><img src=x>", &html).shape, "(ul(li{a},li{b}),img[src=x])");

    XmlTree t;
    t.LoadFromString("<r><a x=\"1\">old</a></r>");
    // Appending merges into elements of the same name: a gains y and takes the new content, b is
    // added.
    t.AppendFromString("<r><a y=\"2\">new</a><b/></r>");
    EXPECT_EQ(Shape(*t.Tree()), "(r(a[x=1][y=2]{new},b))");
}

TEST(XmlTree, HostileInputStaysBounded) {
    // Deep nesting: the depth is capped, the rest flattened; freeing needs no recursion.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<d>";
    XmlTree t;
    t.LoadFromString(deep);
    int depth = 0;
    // Follows first children from the document element; the expected count is one past the depth
    // cap.
    for (XmlNode* n = t.DocumentElement(); n; n = n->GetSubElement(0)) ++depth;
    EXPECT_EQ(depth, XmlScanner::kMaxXmlDepth + 1);  // the deeper ones are empty children of the last
    bool tooDeep = false;
    // Any recorded error with qzxeTooDeep satisfies the check; its position is not checked.
    for (auto [code, pos] : t.FErrors) tooDeep |= code == qzxeTooDeep;
    EXPECT_TRUE(tooDeep);

    // Unclosed markup at the end, a huge attribute, a lone "<".
    const std::string huge = "<a v=\"" + std::string(1 << 20, 'x') + "\"/><b";
    t.LoadFromString(huge);
    ASSERT_NE(t.DocumentElement(), nullptr);
    // 1 << 20 is 1048576, and the value keeps every one of those characters.
    EXPECT_EQ(t.DocumentElement()->GetParamValue("v").size(), 1u << 20);
    // For a lone "<" only that loading returns is checked; after the unclosed comment a document
    // element still exists.
    t.LoadFromString("<");
    t.LoadFromString("<a><!-- never closed");
    EXPECT_NE(t.DocumentElement(), nullptr);
}

TEST(XmlTree, Navigation) {
    TQzIoXMLInterface x;
    ASSERT_TRUE(x.LoadFromString(
        "<Relationships><Relationship Id=\"rId1\" Type=\"t1\" Target=\"a.xml\"/>"
        "<Other/><Relationship Id=\"rId2\" Type=\"t2\" Target=\"b.xml\"/></Relationships>"));
    // qzxmlFromRoot finds the first element of that name from the root, qzxmlSibling the next
    // sibling of that name, skipping Other; names match without regard to case.
    ASSERT_TRUE(x.NavigateTo(qzxmlFromRoot, "Relationship"));
    EXPECT_EQ(x.ReadValue("Target"), "a.xml");
    ASSERT_TRUE(x.NavigateTo(qzxmlSibling, "relationship"));
    EXPECT_EQ(x.ReadValue("Id"), "rId2");
    EXPECT_FALSE(x.NavigateTo(qzxmlSibling, "relationship"));
    EXPECT_EQ(x.ReadValue("Id"), "rId2");  // unchanged after a failure
    // The four-argument form also requires attribute Type to equal "t2", which passes over rId1.
    ASSERT_TRUE(x.NavigateTo(qzxmlFromRoot, "Relationship", "t2", "Type"));
    EXPECT_EQ(x.ReadValue("Id"), "rId2");
    EXPECT_FALSE(x.LoadFromString("no markup"));
    // A failed load leaves no current element, so ReadValue answers an empty string.
    EXPECT_EQ(x.ReadValue("Id"), "");
}
