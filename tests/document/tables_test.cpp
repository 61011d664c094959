// Constant tables of the document model checked against their reference rows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/colors.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

// code|name|abbreviation|kind, one line per code 1..179 (code 142's name ends in a blank).
constexpr const char* kCodeRows = R"(
1|CharFont|cF|qzexFONT
2|CharCharset|cCS|qzexCHARSET
3|CharFontSize|cS|qzexPT
4|CharWidth|cW|qzexInteger
5|CharEffect|cE|qzexBITS
6|CharStyleMask|cSM|qzexBITS
7|CharStyleON|cSO|qzexBITS
8|CharColor|cC|qzexCOLOR
9|CharBGColor|cBC|qzexCOLOR
10|CharSpacing|cSP|qzexTW
11|CharLevel|cLVL|qzexInteger
12|CharHighlight|cHigh|qzexInteger
13|UnderlineMode|cUL|qzexInteger
14|UnderlineColor|cUC|qzexCOLOR
15|TextLanguage|cB|qzexInteger
16|CharStyleSheet|cSTY|qzexInteger
17|IndentLeft|IL|qzexTW
18|IndentRight|IR|qzexTW
19|IndentFirst|IF|qzexTW
20|SpaceBefore|SB|qzexTW
21|SpaceAfter|SA|qzexTW
22|LineHeight|LH|qzexPERCENT
23|SpaceBetween|SL|qzexTW
24|PaddingLeft|PL|qzexTW
25|PaddingRight|PR|qzexTW
26|PaddingTop|PT|qzexTW
27|PaddingBottom|PB|qzexTW
28|WordSpacing|WS|qzexInteger
29|Alignment|AL|qzexInteger
30|VertAlignment|VAL|qzexInteger
31|NumberStyle|NSTY|qzexInteger
32|NumberLevel|NLVL|qzexInteger
33|NumberMode|NMOD|qzexInteger
34|NumberTEXTB|NTB|qzexSTRING
35|NumberTEXTA|NTA|qzexSTRING
36|NumberTEXT|NT|qzexSTRING
37|Number_STARTAT|NST|qzexInteger
38|Number_ALIGN|NA|qzexInteger
39|Number_SPACE|NSP|qzexInteger
40|NumberFONT|NF|qzexFONT
41|NumberFONTSIZE|NFS|qzexInteger
42|NumberFONTColor|NFC|qzexPT
43|NumberFONTSTYLES|NFSty|qzexInteger
44|NumberINDENT|NIND|qzexTW
45|NumberFLAGS|NFLAGS|qzexInteger
46|NumberPICTURE|NPIC|qzexInteger
47|Number_Group|NGrp|qzexInteger
48|Number_Abstract|NAbst|qzexInteger
49|Number_RES3|NRes3|qzexInteger
50|BGColor|bgBC|qzexCOLOR
51|FGColor|bgFC|qzexCOLOR
52|ShadingValue|shadV|qzexPERCENT
53|ShadingType|shadT|qzexInteger
54|BGBitMap|bgBit|qzexInteger
55|BGBitMapMode|bgBitM|qzexInteger
56|AParRes1|parres1|qzexInteger
57|AParRes2|parres2|qzexInteger
58|AParRes3|parres3|qzexInteger
59|GROUPLEVEL|grplvl|qzexInteger
60|BorderTypeL|brTL|qzexInteger
61|BorderTypeT|brTT|qzexInteger
62|BorderTypeR|brTR|qzexInteger
63|BorderTypeB|brTB|qzexInteger
64|BorderTypeDiaTLBR|brTDa|qzexInteger
65|BorderTypeDiaTRBL|brTDb|qzexInteger
66|BorderWidthL|brWL|qzexInteger
67|BorderWidthT|brWT|qzexInteger
68|BorderWidthR|brWR|qzexInteger
69|BorderWidthB|brEB|qzexInteger
70|BorderWidthDiaTLBR|brWDa|qzexInteger
71|BorderWidthDiaTRBL|brWDb|qzexInteger
72|BorderColorL|brCL|qzexCOLOR
73|BorderColorT|brCT|qzexCOLOR
74|BorderColorR|brCR|qzexCOLOR
75|BorderColorB|brCB|qzexCOLOR
76|BorderColorDiaTLBR|brCDa|qzexCOLOR
77|BorderColorDiaTRBL|brCDb|qzexCOLOR
78|BorderTypeH|brTH|qzexInteger
79|BorderWidthH|brWH|qzexInteger
80|BorderColorH|brCH|qzexCOLOR
81|BorderTypeV|brTV|qzexInteger
82|BorderWidthV|brWV|qzexInteger
83|BorderColorV|brCV|qzexCOLOR
84|BorderTypeBar|brTBa|qzexInteger
85|BorderWidthBar|brWBa|qzexInteger
86|BorderColorBar|brCBa|qzexCOLOR
87|BorderType|brT|qzexInteger
88|BorderWidth|brW|qzexInteger
89|BorderColor|brC|qzexCOLOR
90|BorderFlags|brFL|qzexInteger
91|PaddingAll|Pall|qzexInteger
92|ParProtected|ParProtect|qzexInteger
93|ParKeep|ParKeep|qzexInteger
94|ParKeepN|ParKeepN|qzexInteger
95|paresD|resD|qzexInteger
96|paresE|resE|qzexInteger
97|paresF|resF|qzexInteger
98|paresG|resG|qzexInteger
99|paresH|resH|qzexInteger
100|paresI|resI|qzexInteger
101|paresJ|resJ|qzexInteger
102|Box_HPositionMode|bxHM|qzexInteger
103|Box_VPositionMode|bxVM|qzexInteger
104|BoxWidth|bxW|qzexInteger
105|BoxHeight|bxH|qzexInteger
106|BoxMinWidth|bxMW|qzexInteger
107|BoxMinHeight|bxMH|qzexInteger
108|BoxMaxWidth|bxMxW|qzexInteger
109|BoxMaxHeight|bxMxH|qzexInteger
110|BoxOverflow|bxOV|qzexInteger
111|Box_XPos|bxX|qzexInteger
112|Box_YPos|bxY|qzexInteger
113|Boy_ZIndex|bxZ|qzexInteger
114|Box_TextDistanceX|bxDistX|qzexInteger
115|Box_TextDistanceY|bxDistY|qzexInteger
116|Box_NoWrapMode|bxNWR|qzexInteger
117|Box_TextFlow|bxFlow|qzexInteger
118|Box_Align|bxA|qzexInteger
119|BoxWidth_PC|bxWpc|qzexInteger
120|BoxMarginLeft|bxMargL|qzexInteger
121|BoxMarginRight|bxMargR|qzexInteger
122|Display|dspl|qzexInteger
123|Visibility|vis|qzexInteger
124|VisibilityOptions|visO|qzexInteger
125|NoWrap|nwrap|qzexInteger
126|ParID|ID|qzexInteger
127|ParFlags|FL|qzexInteger
128|HTMLSyntax|HTMSTX|qzexInteger
129|BANDFLAGS_1|BANDFLAGS_1|qzexInteger
130|BANDFLAGS_2|BANDFLAGS_2|qzexInteger
131|BANDPAR_1|BANDPAR_1|qzexInteger
132|BANDPAR_2|BANDPAR_2|qzexInteger
133|BANDPAR_STR|BANDPAR_STR|qzexSTRING
134|CounterReset|CounterReset|qzexInteger
135|CounterID|CounterID|qzexInteger
136|CounterIncrement|CounterIncrement|qzexInteger
137|ContentBefore|ContentBefore|qzexInteger
138|ContentAfter|ContentAfter|qzexInteger
139|ContentDefault|ContentDefault|qzexInteger
140|LINENUM_INC|LINENUM_INC|qzexInteger
141|LINENUM_X|LINENUM_X|qzexInteger
142|LINENUM_START |LINENUM_START|qzexInteger
143|LINENUM_FLAGS|LINENUM_FLAGS|qzexInteger
144|COLUMNS|COLUMNS|qzexInteger
145|COLUMN_X|COLUMN_X|qzexInteger
146|COLFLAGS|COLFLAGS|qzexInteger
147|COLRES1|COLRES1|qzexInteger
148|COLRES2|COLRES2|qzexInteger
149|COLRES3|COLRES3|qzexInteger
150|PAR_NAME|PAR_NAME|qzexSTRING
151|PAR_COMMAND|PAR_COMMAND|qzexSTRING
152|PAR_FORMAT|PAR_FORMAT|qzexInteger
153|paresA|paresA|qzexInteger
154|ParProtectStyle|ProtectStyle|qzexInteger
155|ParOnlyNumbers|ParOnlyNum|qzexInteger
156|ParOneLine|ParOneLine|qzexInteger
157|paresB|paresB|qzexInteger
158|paresC|ParKeepN|qzexInteger
159|NumberStart|NumberStart|qzexInteger
160|ParIsOutline|ParIsOutline|qzexInteger
161|ParOutlineBreak|ParOutlineBreak|qzexInteger
162|paresK|resK|qzexInteger
163|ParCaption|parcap|qzexSTRING
164|ParOptions|paropt|qzexSTRING
165|ParInplace|parinpl|qzexSTRING
166|paresO|resO|qzexInteger
167|paresP|resO|qzexInteger
168|USERPROPA|usrA|qzexInteger
169|USERPROPB|usrB|qzexInteger
170|CellSpaceL|clSL|qzexInteger
171|CellSpaceR|clSR|qzexInteger
172|CellSpaceT|clST|qzexInteger
173|CellSpaceB|clSB|qzexInteger
174|CELLFlags|clFL|qzexInteger
175|COLWIDTH_PC|clWpc|qzexPERCENT
176|COLWIDTH|clW|qzexInteger
177|ROWDefaultHeight|gridrowheight|qzexInteger
178|CellUIOpt|cUIOpt|qzexInteger
179|CellRes2|cResB|qzexInteger
)";

// Turns a value-kind enumerator into its own identifier so it can be compared with the fourth
// column of kCodeRows; a value outside the listed cases yields "?", which matches no row and so
// fails that comparison.
const char* KindName(TQzExpectedValueForCode k) {
    switch (k) {
        case qzexInteger: return "qzexInteger";
        case qzexTW: return "qzexTW";
        case qzexBITS: return "qzexBITS";
        case qzexPERCENT: return "qzexPERCENT";
        case qzexPT: return "qzexPT";
        case qzexFONT: return "qzexFONT";
        case qzexCHARSET: return "qzexCHARSET";
        case qzexCOLOR: return "qzexCOLOR";
        case qzexSTRING: return "qzexSTRING";
        case qzexBOOL: return "qzexBOOL";
    }
    return "?";
}

// Walks kCodeRows row by row and checks that QzCodeRow returns, for each code, the same name,
// abbreviation and value kind. The rows must run 1, 2, 3 and on without gaps, because each parsed
// code is asserted equal to a running counter.
TEST(DocumentTables, CodeTableMatchesReferenceRows) {
    std::istringstream in(kCodeRows);
    std::string line;
    int expected = 1;
    while (std::getline(in, line)) {
        // The raw string begins with a line break, so its first line is empty and is skipped here.
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string code, name, abr, kind;
        // Fields are split on '|' only, so a trailing blank inside a field, as in the name of code
        // 142, is kept and compared.
        std::getline(fields, code, '|');
        std::getline(fields, name, '|');
        std::getline(fields, abr, '|');
        std::getline(fields, kind, '|');
        // ASSERT rather than EXPECT: once the numbering is off, every later row would be compared
        // against the wrong code.
        ASSERT_EQ(std::stoi(code), expected);
        const TQzCodeNameRec* row = QzCodeRow(expected);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, name) << "code " << expected;
        EXPECT_EQ(row->abr, abr) << "code " << expected;
        EXPECT_STREQ(KindName(row->exp), kind.c_str()) << "code " << expected;
        ++expected;
    }
    // A counter of 180 means exactly 179 rows were read, codes 1 to 179.
    EXPECT_EQ(expected, 180);
    // Codes 0 and 180 lie just outside the table and must give no row.
    EXPECT_EQ(QzCodeRow(0), nullptr);
    EXPECT_EQ(QzCodeRow(180), nullptr);
    EXPECT_EQ(QzAT_IndentLeft, 17);
    EXPECT_EQ(QzAT_CellRes2, 179);
    // Index 141 holds code 142, so QzCodeNames is indexed by code minus one; the name keeps its
    // trailing blank.
    EXPECT_EQ(QzCodeNames[141].name, "LINENUM_START ");
}

// QzCodeByName returns the matching code or 0; where several rows match, the lowest code wins, as
// with ParKeepN (94 before 158) and resO (166 before 167).
TEST(DocumentTables, NameLookupPrefersFirstRowOfSharedAbbreviation) {
    struct Case { const char* text; bool abbreviated; int code; };
    const Case cases[] = {
        {"ParKeepN", true, 94},   // also the abbreviation of 158
        {"resO", true, 166},      // also the abbreviation of 167
        {"paresC", true, 158},    // full name of 158 still reachable
        {"paresP", true, 167},
        {"IL", true, 17},
        {"il", true, 0},          // abbreviations compare exactly
        {"indentleft", true, 17}, // names compare in any case
        {"IndentLeft", false, 17},
        {"IL", false, 0},         // abbreviations only in abbreviated reading
        {"LINENUM_START ", false, 142},
        {"NoSuchCode", true, 0},
    };
    // With the abbreviated flag set, a text may match an abbreviation, compared case-sensitively,
    // or a name, compared in any case; without the flag only names match, so "IL" gives 0.
    for (const auto& c : cases) EXPECT_EQ(QzCodeByName(c.text, c.abbreviated), c.code) << c.text;
    // The third argument bounds the codes searched: IndentLeft is code 17, above the bound 16, so
    // nothing is found.
    EXPECT_EQ(QzCodeByName("IndentLeft", false, 16), 0);  // beyond the limit
}

// Pins the bit values of style flags, effect bits, underline kinds and character flags, so a
// change to any of them shows up here.
TEST(DocumentTables, StyleEffectUnderlineAndFlagValues) {
    EXPECT_EQ(QzSTY(afsBold), 1);
    EXPECT_EQ(QzSTY(afsSub), 0x20);
    EXPECT_EQ(QzSTY(afsProtected), 0x2000);
    EXPECT_EQ(QzSTY(afsUserdefined), 0x4000);
    // QzStyleNames is ordered so that entry 10 carries the protected bit 0x2000.
    EXPECT_EQ(QzStyleNames[10].mask, QzSTY(afsProtected));
    EXPECT_STREQ(QzStyleNames[3].name, "Strike");
    EXPECT_EQ(QzEFF_Shadow, 1 << 6);
    EXPECT_EQ(QzEFF_Outline, 1 << 9);
    // Shifting the mask down by its shift leaves 7, so the field is three bits wide.
    EXPECT_EQ(QzEFF_AnimationMask >> QzEFF_AnimationShift, 7);
    EXPECT_EQ(qzulCurly, 18);
    EXPECT_EQ(qzulNone, 200);
    // The character flags checked here sit at bits 24, 25, 26, 30 and 31, all above the low 24
    // bits.
    EXPECT_EQ(QzCF_HyphenPoint, 0x01000000u);
    EXPECT_EQ(QzCF_SpellChecked, 0x02000000u);
    EXPECT_EQ(QzCF_Misspelled, 0x04000000u);
    EXPECT_EQ(QzCF_AutoLink, 0x40000000u);
    EXPECT_EQ(QzCF_Deleted, 0x80000000u);
}

// Checks the 16 entries of QzStandardColors in order, and the 16 entries of QzColorNames, name and
// value at each index.
TEST(DocumentTables, StandardColorsAndNames) {
    // Entries 0 and 15 are both 0x000000.
    const TColor palette[16] = {0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x800080, 0x000080,
                                0x00FF00, 0xFFFF00, 0x808000, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(QzStandardColors[static_cast<size_t>(i)], palette[i]) << i;
    // clNone is 0x1FFFFFFF, above every 24-bit color value, so it cannot collide with a real
    // color.
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    struct Named { const char* name; TColor c; };
    // Pairing "red" with 0x0000FF and "blue" with 0xFF0000 shows that TColor holds red in the low
    // byte.
    const Named names[] = {{"aqua", 0xFFFF00}, {"navy", 0x800000}, {"black", 0},        {"blue", 0xFF0000},
                           {"olive", 0x008080}, {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"red", 0x0000FF},
                           {"gray", 0x808080}, {"silver", 0xC0C0C0}, {"green", 0x008000}, {"teal", 0x808000},
                           {"lime", 0x00FF00}, {"white", 0xFFFFFF}, {"maroon", 0x000080}, {"yellow", 0x00FFFF}};
    // Compared index by index, so the order of QzColorNames is checked, not just its contents.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(QzColorNames[i].name, names[i].name);
        EXPECT_EQ(QzColorNames[i].color, names[i].c);
    }
}

// Checks that the tab word's kind, fill and color fields fill bits 0 to 13 with the position
// starting at bit 14, and that each border side maps its flag to its type, width and color codes.
TEST(DocumentTables, TabWordAndBorderLayout) {
    // Or-ing the three masks gives 0x3FFF, the low 14 bits; with a shift of 14 the position lies
    // right above them without overlap.
    EXPECT_EQ(QzTAB_KindMask | QzTAB_FillMask | QzTAB_ColorMask, 0x3FFFu);
    EXPECT_EQ(QzTAB_PosShift, 14);
    // Each row is flag, type code, width code, color code. The first row matches BorderTypeL 60,
    // BorderWidthL 66 and BorderColorL 72 in the code table; flag 0x80 goes with the V codes 81 to
    // 83, and 0x100 with the H codes 78 to 80.
    const int expected[9][4] = {{1, 60, 66, 72},     {2, 61, 67, 73},     {4, 62, 68, 74},
                                {8, 63, 69, 75},     {0x80, 81, 82, 83},  {0x100, 78, 79, 80},
                                {0x10, 64, 70, 76},  {0x20, 65, 71, 77},  {0x40, 84, 85, 86}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(QzBorderSideCodes[i].flag, expected[i][0]);
        EXPECT_EQ(QzBorderSideCodes[i].typeCode, expected[i][1]);
        EXPECT_EQ(QzBorderSideCodes[i].widthCode, expected[i][2]);
        EXPECT_EQ(QzBorderSideCodes[i].colorCode, expected[i][3]);
    }
}

// The expected values follow h = rotate-left-16(h, 5) xor byte, starting from h = 0.
TEST(DocumentTables, Hash16RotatesAndXors) {
    struct Case { std::vector<std::uint8_t> bytes; std::uint16_t hash; };
    // Traced for 0xFF, 0, 0, 0: 0x00FF, then 0x1FE0, then 0xFC03 as three high bits wrap to the
    // bottom, then 0x807F. An empty input stays 0.
    const Case cases[] = {
        {{}, 0},
        {{0x01}, 0x0001},
        {{0x01, 0x00}, 0x0020},              // rotated by 5
        {{0x01, 0x02}, 0x0022},
        {{0xFF, 0x00, 0x00, 0x00}, 0x807F},  // the rotation wraps around 16 bits
    };
    for (const auto& c : cases) EXPECT_EQ(QzHash16(c.bytes.data(), c.bytes.size()), c.hash);
    // QzCharAttrHash takes sixteen 16-bit values; only the first is set and all others stay 0.
    std::array<std::uint16_t, 16> values{};
    // Written low byte first, the value 0x0201 becomes the bytes 0x01, 0x02 that QzHash16 is given
    // below.
    values[0] = 0x0201;  // low byte first
    const std::uint8_t bytes[2] = {0x01, 0x02};
    std::uint16_t h = QzHash16(bytes, 2);
    // The other 15 values add 30 zero bytes; xor with 0 changes nothing, so each of those bytes is
    // only a rotation by 5, applied here 30 times.
    for (int i = 0; i < 30; ++i) h = static_cast<std::uint16_t>((h << 5) | (h >> 11));
    EXPECT_EQ(QzCharAttrHash(values), h);
}

}  // namespace
}  // namespace lumvex
