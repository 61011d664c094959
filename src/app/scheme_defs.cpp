// The built-in definition texts: twenty syntax schemes and eight colour schemes.
#include "app/schemes.h"

namespace lumvex {

namespace {

// Each keyword list is one space-separated string that Keywords copies verbatim between the
// keywords tags; this one is set 0 of the CPP scheme.
const char* const kCppKeywords =
    "alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class concept const consteval "
    "constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double "
    "dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable "
    "namespace new noexcept nullptr operator private protected public register reinterpret_cast requires return "
    "short signed sizeof static static_assert static_cast struct switch template this thread_local throw true try "
    "typedef typeid typename union unsigned using virtual void volatile wchar_t while override final";
// This list is set 0 of the C scheme only.
const char* const kCKeywords =
    "auto break case char const continue default do double else enum extern float for goto if inline int long "
    "register restrict return short signed sizeof static struct switch typedef union unsigned void volatile while "
    "_Bool _Complex _Imaginary bool true false NULL";
// kJsKeywords serves twice: as set 0 of the JavaScript scheme and as set 1 of every scheme
// HtmlLike builds.
const char* const kJsKeywords =
    "abstract async await boolean break byte case catch char class const continue debugger default delete do "
    "double else enum export extends false final finally float for function get goto if implements import in "
    "instanceof int interface let long namespace native new null override package private protected public "
    "readonly return sealed set short static string super switch this throw true try typeof using var virtual "
    "void volatile while with yield object decimal foreach is out ref struct base";
// Each styles element assigns lexer style ids to a class name; the names used are the same ones
// ColorsText writes class elements for. The block starts with a newline so it lands on its own
// line after a keywords element; C, CPP and JavaScript share it.
const char* const kCppStyles = R"(
  <styles class="comment" ids="1 2 3 15 17 18 23 24"/>
  <styles class="number" ids="4"/>
  <styles class="keyword" ids="5"/>
  <styles class="string" ids="6 7 12 13 14 20 21 22"/>
  <styles class="preprocessor" ids="9"/>
  <styles class="operator" ids="10"/>
  <styles class="keyword2" ids="16 19"/>)";
// HtmlLike appends this block to all four of its schemes, so ASP_JS, ASP_VB, HTML and PHP share
// one id mapping.
const char* const kHtmlStyles = R"(
  <styles class="tag" ids="1 11 12 13 21"/>
  <styles class="error" ids="2 4"/>
  <styles class="attribute" ids="3"/>
  <styles class="number" ids="5 45 73 122"/>
  <styles class="string" ids="6 7 19 48 49 51 52 63 64 66 67 75 85 119 120 126 127"/>
  <styles class="comment" ids="9 42 43 44 57 58 59 72 82 124 125"/>
  <styles class="preprocessor" ids="10 15 16 17 18"/>
  <styles class="keyword" ids="46 47 61 62 74 84 121"/>
  <styles class="operator" ids="50 65 127"/>
  <styles class="variable" ids="123"/>)";
// Tag and attribute names together form keyword set 0 of the HTML-like schemes.
const char* const kHtmlTags =
    "a abbr address area article aside audio b base bdi bdo blockquote body br button canvas caption cite code col "
    "colgroup data datalist dd del details dfn dialog div dl dt em embed fieldset figcaption figure footer form h1 "
    "h2 h3 h4 h5 h6 head header hr html i iframe img input ins kbd label legend li link main map mark meta meter "
    "nav noscript object ol optgroup option output p param picture pre progress q rp rt ruby s samp script section "
    "select small source span strong style sub summary sup table tbody td template textarea tfoot th thead time "
    "title tr track u ul var video wbr class id href src alt type name value rel content charset lang style width "
    "height title action method target";
// kVbKeywords is set 0 of the VB scheme and set 2 of the HTML-like schemes.
const char* const kVbKeywords =
    "and as boolean byref byte byval call case class const currency dim do double each else elseif empty end enum "
    "erase error exit explicit false for function get goto if implements in integer is let like long loop me mod "
    "new next not nothing null object on option optional or preserve private property public redim rem resume "
    "select set single static step string sub then to true type until variant wend while with xor response "
    "request server session application";

// The three fold properties always come first, followed by body before the closing tag. extraAttrs
// is placed inside the opening tag, so it must begin with a space, as in " case=\"0\"". The
// multi-argument arg fills %1 to %4 in one pass, so body text is not scanned again for
// placeholders. Each body piece starts with a newline and two spaces, giving it its own indented
// line.
QString Syntax(const char* name, const char* lexer, const QString& body, const char* extraAttrs = "") {
    return QString("<syntax name=\"%1\" lexer=\"%2\"%3>\n  <property name=\"fold\" value=\"1\"/>\n"
                   "  <property name=\"fold.comment\" value=\"1\"/>\n  <property name=\"fold.compact\" value=\"0\"/>%4\n"
                   "</syntax>\n")
        .arg(name, lexer, extraAttrs, body);
}

// Keywords(0, "true false null") yields a newline, two spaces and <keywords set="0">true false
// null</keywords>.
QString Keywords(int set, const char* words) {
    return QString("\n  <keywords set=\"%1\">%2</keywords>").arg(set).arg(words);
}

// Every scheme built here uses the hypertext lexer; only the name and the optional
// default-language property differ.
QString HtmlLike(const char* name, const char* lang) {
    QString body = "\n  <property name=\"fold.html\" value=\"1\"/>\n  <property name=\"fold.hypertext.comment\" value=\"1\"/>";
    // A null lang leaves the property out entirely; ASP_JS passes "1" and ASP_VB "2".
    if (lang) body += QString("\n  <property name=\"asp.default.language\" value=\"%1\"/>").arg(lang);
    // Keyword sets 0, 1, 2 and 4 are filled and set 3 gets no element; the style block comes after
    // all keyword elements.
    body += Keywords(0, kHtmlTags) + Keywords(1, kJsKeywords) + Keywords(2, kVbKeywords) +
            Keywords(4, "and array as break case class const continue declare default do echo else elseif empty "
                        "enddeclare endfor endforeach endif endswitch endwhile extends false for foreach function "
                        "global if implements include interface isset list new null or print private protected "
                        "public require return static switch this true unset use var while xor namespace") +
            kHtmlStyles;
    return Syntax(name, "hypertext", body);
}

}  // namespace

// Each scheme is stored under the same text as its name attribute, and the keys are added in
// case-insensitive alphabetical order, twenty in all.
TSchemeCollection BuiltInSyntaxSchemes() {
    TSchemeCollection c;
    c.Set("ASP_JS", HtmlLike("ASP_JS", "1"));
    c.Set("ASP_VB", HtmlLike("ASP_VB", "2"));
    // C and CPP both turn on preprocessor folding and share kCppStyles; CPP adds a second keyword
    // set of standard library and fixed-width integer type names.
    c.Set("C", Syntax("C", "cpp", "\n  <property name=\"fold.preprocessor\" value=\"1\"/>" + Keywords(0, kCKeywords) + kCppStyles));
    c.Set("CPP", Syntax("CPP", "cpp",
                        "\n  <property name=\"fold.preprocessor\" value=\"1\"/>" + Keywords(0, kCppKeywords) +
                            Keywords(1, "std string vector map set unique_ptr shared_ptr size_t int8_t int16_t "
                                        "int32_t int64_t uint8_t uint16_t uint32_t uint64_t") + kCppStyles));
    // CSS has a single keyword set of property names and its own style block, with no preprocessor
    // folding.
    c.Set("CSS", Syntax("CSS", "css",
                        Keywords(0, "color background background-color border margin padding font font-size "
                                    "font-family font-weight width height display position top left right bottom "
                                    "float clear text-align text-decoration line-height overflow z-index content "
                                    "opacity cursor visibility flex grid gap transition transform") + R"(
  <styles class="tag" ids="1"/>
  <styles class="keyword2" ids="2 3 4 10"/>
  <styles class="operator" ids="5"/>
  <styles class="keyword" ids="6"/>
  <styles class="error" ids="7"/>
  <styles class="string" ids="8 13 14"/>
  <styles class="comment" ids="9"/>
  <styles class="preprocessor" ids="11 12"/>)"));
    // DFM uses the rules lexer, which takes comment, string and fold elements instead of styles
    // elements; the fold open and close values are written with &lt; and &gt; because the body is
    // XML text.
    c.Set("DFM", Syntax("DFM", "rules", Keywords(0, "object inherited inline end item true false") + R"(
  <comment start="{" end="}"/>
  <string quote="'"/>
  <fold start="object inherited inline item" end="end"/>
  <fold open="(&lt;" close=")&gt;"/>)", " case=\"0\""));
    // HTML and PHP both come from HtmlLike with no language, so their texts differ only in the
    // name.
    c.Set("HTML", HtmlLike("HTML", nullptr));
    // JavaScript reuses the cpp lexer and kCppStyles, with kJsKeywords as set 0 and no
    // preprocessor folding.
    c.Set("JavaScript", Syntax("JavaScript", "cpp", Keywords(0, kJsKeywords) + kCppStyles));
    // Json turns on comment support in its lexer and has one keyword set of literal words.
    c.Set("Json", Syntax("Json", "json", Keywords(0, "true false null") + R"(
  <property name="lexer.json.allow.comments" value="1"/>
  <styles class="number" ids="1"/>
  <styles class="string" ids="2 3 5"/>
  <styles class="keyword2" ids="4"/>
  <styles class="comment" ids="6 7"/>
  <styles class="operator" ids="8"/>
  <styles class="keyword" ids="11 12"/>
  <styles class="error" ids="13"/>)"));
    c.Set("Lua", Syntax("Lua", "lua",
                        Keywords(0, "and break do else elseif end false for function goto if in local nil not or "
                                    "repeat return then true until while") +
                            Keywords(1, "print pairs ipairs require type tostring tonumber error assert select "
                                        "setmetatable getmetatable string table math io os") + R"(
  <styles class="comment" ids="1 2 3"/>
  <styles class="number" ids="4"/>
  <styles class="keyword" ids="5"/>
  <styles class="string" ids="6 7 8 12"/>
  <styles class="preprocessor" ids="9"/>
  <styles class="operator" ids="10"/>
  <styles class="keyword2" ids="13 14 15"/>)"));
    // Pascal also turns on preprocessor folding, but its property element follows the keyword set
    // instead of preceding it.
    c.Set("Pascal", Syntax("Pascal", "pascal",
                           Keywords(0, "absolute abstract and array as asm begin case class const constructor "
                                       "destructor div do downto else end except exports file finalization finally "
                                       "for function goto if implementation in inherited initialization inline "
                                       "interface is label library mod nil not object of on or out overload override "
                                       "packed private procedure program property protected public published raise "
                                       "record repeat resourcestring set shl shr string then threadvar to try type "
                                       "unit until uses var virtual while with xor") + R"(
  <property name="fold.preprocessor" value="1"/>
  <styles class="identifier" ids="1"/>
  <styles class="comment" ids="2 3 4"/>
  <styles class="preprocessor" ids="5 6"/>
  <styles class="number" ids="7 8"/>
  <styles class="keyword" ids="9"/>
  <styles class="string" ids="10 11 12"/>
  <styles class="operator" ids="13"/>
  <styles class="keyword2" ids="14"/>)"));
    c.Set("Perl", Syntax("Perl", "perl",
                         Keywords(0, "my our local sub if elsif else unless while until for foreach do last next "
                                     "redo return use no require package print printf open close die warn eval "
                                     "defined undef shift push pop split join keys values exists delete scalar ref "
                                     "bless qw qq and or not eq ne lt gt le ge cmp") + R"(
  <styles class="error" ids="1"/>
  <styles class="comment" ids="2 3"/>
  <styles class="number" ids="4"/>
  <styles class="keyword" ids="5"/>
  <styles class="string" ids="6 7 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31"/>
  <styles class="preprocessor" ids="9"/>
  <styles class="operator" ids="8 10"/>
  <styles class="variable" ids="12 13 14 15"/>)"));
    c.Set("PHP", HtmlLike("PHP", nullptr));
    // Python has two keyword sets and adds quote folding to the three standard fold properties.
    c.Set("Python", Syntax("Python", "python",
                           Keywords(0, "False None True and as assert async await break class continue def del elif "
                                       "else except finally for from global if import in is lambda nonlocal not or "
                                       "pass raise return try while with yield match case") +
                               Keywords(1, "self cls print len range int str float list dict set tuple object "
                                           "isinstance super open enumerate zip map filter sorted") + R"(
  <property name="fold.quotes.python" value="1"/>
  <styles class="comment" ids="1 12"/>
  <styles class="number" ids="2"/>
  <styles class="string" ids="3 4 6 7 13 16 17 18 19"/>
  <styles class="keyword" ids="5"/>
  <styles class="keyword2" ids="8 9 14"/>
  <styles class="operator" ids="10"/>
  <styles class="preprocessor" ids="15"/>)"));
    // Rexx, like DFM, uses the rules lexer with case="0"; its quote attribute holds both ' and "
    // (the latter as &quot;), and it declares one block and one line comment form.
    c.Set("Rexx", Syntax("Rexx", "rules",
                         Keywords(0, "address arg by call do drop else end exit expose for forever if interpret "
                                     "iterate leave nop numeric otherwise parse procedure pull push queue return say "
                                     "select signal then to trace until upper value var when while with") + R"(
  <comment start="/*" end="*/"/>
  <comment line="--"/>
  <string quote="'&quot;"/>
  <fold start="do select" end="end"/>)", " case=\"0\""));
    c.Set("SQL", Syntax("SQL", "sql",
                        Keywords(0, "add all alter and as asc between by case check column constraint create "
                                    "database default delete desc distinct drop else end exists foreign from full "
                                    "group having in index inner insert into is join key left like limit not null on "
                                    "or order outer primary references right select set table then union unique "
                                    "update values view when where begin commit rollback transaction") + R"(
  <styles class="comment" ids="1 2 3 13 15"/>
  <styles class="number" ids="4"/>
  <styles class="keyword" ids="5"/>
  <styles class="string" ids="6 7"/>
  <styles class="preprocessor" ids="8 9"/>
  <styles class="operator" ids="10"/>
  <styles class="keyword2" ids="16 19 20"/>)"));
    c.Set("TCL", Syntax("TCL", "tcl",
                        Keywords(0, "after append array break catch cd close concat continue else elseif eof error "
                                    "eval exec exit expr for foreach format gets glob global if incr info join lappend "
                                    "lindex linsert list llength lrange lreplace lsearch lsort namespace open package "
                                    "proc puts read regexp regsub rename return set source split string switch "
                                    "unset upvar variable while") + R"(
  <styles class="comment" ids="1 2 20 21"/>
  <styles class="number" ids="3"/>
  <styles class="string" ids="4 5"/>
  <styles class="operator" ids="6"/>
  <styles class="variable" ids="8 9"/>
  <styles class="keyword" ids="12"/>
  <styles class="keyword2" ids="13 14 15"/>)"));
    // Text bypasses Syntax, so it gets an empty self-closing element with the null lexer and none
    // of the fold properties.
    c.Set("Text", "<syntax name=\"Text\" lexer=\"null\"/>\n");
    // VB, DFM and Rexx are the only schemes given the extra case attribute.
    c.Set("VB", Syntax("VB", "vb", Keywords(0, kVbKeywords) + R"(
  <styles class="comment" ids="1"/>
  <styles class="number" ids="2"/>
  <styles class="keyword" ids="3"/>
  <styles class="string" ids="4 9"/>
  <styles class="preprocessor" ids="5"/>
  <styles class="operator" ids="6"/>
  <styles class="keyword2" ids="10 11"/>)", " case=\"0\""));
    c.Set("XML", Syntax("XML", "xml", R"(
  <property name="fold.html" value="1"/>
  <styles class="tag" ids="1 11 12 13"/>
  <styles class="attribute" ids="3 4"/>
  <styles class="number" ids="5"/>
  <styles class="string" ids="6 7 19"/>
  <styles class="comment" ids="9"/>
  <styles class="preprocessor" ids="10 17 18"/>)"));
    return c;
}

namespace {

// kPalettes fills these fields positionally by aggregate initialization, so each entry must list
// its 18 strings in exactly this order; inserting a field shifts every colour after it.
struct TPalette {
    const char* name;
    const char* fore; const char* back; const char* comment; const char* keyword; const char* keyword2;
    const char* string; const char* number; const char* op; const char* pre; const char* tag; const char* attr;
    const char* var; const char* error; const char* marginFore; const char* marginBack; const char* caret;
    const char* selection;
};

// Light and dark palettes in two styles; the "Bold" variants add bold keywords.
constexpr TPalette kPalettes[] = {
    {"DelphiDark", "#d4d4d4", "#1e1e2e", "#6a9955", "#7fb2ff", "#4ec9b0", "#ce9178", "#b5cea8", "#d4d4d4",
     "#c586c0", "#569cd6", "#9cdcfe", "#9cdcfe", "#f44747", "#858585", "#252536", "#2a2a3c", "#264f78"},
    {"DelphiLight", "#000000", "#ffffff", "#008000", "#000080", "#008080", "#0000ff", "#0000ff", "#000000",
     "#008080", "#000080", "#800000", "#800080", "#ff0000", "#808080", "#f0f0f0", "#e8f2fe", "#add6ff"},
    {"VSDark", "#dcdcdc", "#1e1e1e", "#57a64a", "#569cd6", "#4ec9b0", "#d69d85", "#b5cea8", "#b4b4b4", "#9b9b9b",
     "#569cd6", "#92caf4", "#9cdcfe", "#f44747", "#2b91af", "#1e1e1e", "#0f0f0f", "#264f78"},
    {"VSLight", "#000000", "#ffffff", "#008000", "#0000ff", "#2b91af", "#a31515", "#000000", "#000000", "#808080",
     "#800000", "#ff0000", "#1f377f", "#ff0000", "#2b91af", "#ffffff", "#eeeeee", "#add6ff"},
};

// The element name gets "Bold" appended in the bold variant, e.g. "VSDark" becomes "VSDarkBold",
// the same key BuiltInColorSchemes stores it under.
QString ColorsText(const TPalette& p, bool bold) {
    // Only keyword, keyword2 and tag receive b, so those three classes are all that the Bold
    // variant changes.
    const QString b = bold ? "1" : "0";
    QString t = QString("<colors name=\"%1%2\">\n").arg(p.name, bold ? "Bold" : "");
    // cls appends to t by reference; bold and italic default to "0".
    auto cls = [&](const char* name, const char* fore, const QString& isBold = "0", const char* italic = "0") {
        t += QString("  <class name=\"%1\" fore=\"%2\" bold=\"%3\" italic=\"%4\"/>\n").arg(name, fore, isBold, italic);
    };
    // The default class is the only one with a back colour and has no bold or italic attribute.
    t += QString("  <class name=\"default\" fore=\"%1\" back=\"%2\"/>\n").arg(p.fore, p.back);
    // Comments are italic and never bold, in both variants.
    cls("comment", p.comment, "0", "1");
    cls("keyword", p.keyword, b);
    cls("keyword2", p.keyword2, b);
    cls("string", p.string);
    cls("number", p.number);
    cls("operator", p.op);
    cls("preprocessor", p.pre);
    // identifier reuses the palette's foreground rather than a colour of its own.
    cls("identifier", p.fore);
    cls("tag", p.tag, b);
    cls("attribute", p.attr);
    cls("variable", p.var);
    cls("error", p.error);
    // Margin, caret line and selection colours close the element, so the text always ends with the
    // closing colors tag and a newline.
    t += QString("  <margin fore=\"%1\" back=\"%2\"/>\n  <caretline back=\"%3\"/>\n  <selection back=\"%4\"/>\n</colors>\n")
             .arg(p.marginFore, p.marginBack, p.caret, p.selection);
    return t;
}

}  // namespace

// Four palettes times two variants give eight colour schemes, each plain one followed by its Bold
// one, in kPalettes order.
TSchemeCollection BuiltInColorSchemes() {
    TSchemeCollection c;
    for (const TPalette& p : kPalettes) {
        c.Set(QString(p.name), ColorsText(p, false));
        c.Set(QString(p.name) + "Bold", ColorsText(p, true));
    }
    return c;
}

}  // namespace lumvex
