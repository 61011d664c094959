// Attribute codes: the numbered property vocabulary (QzAT_...), its names, abbreviations and value kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumvex {

// Kind of value a code holds.
enum TQzExpectedValueForCode : std::uint8_t {
    // The kind QzCodeKind answers for any code without a table row, such as the internal string
    // codes 181 and 182; it is also the kind of most rows, the reserved ones included.
    qzexInteger,  // a plain number
    // Twips are also the unit of the apply context's text area width and default tab (360 twips);
    // rows 10, 17 to 21, 23 to 27 and 44 carry this kind.
    qzexTW,       // a length in twips
    // Only rows 5, 6 and 7 carry this kind: the character effect and the two character style bit
    // sets.
    qzexBITS,     // a bit set
    // Rows 22, 52 and 175 carry this kind; for LineHeight a value of 150 is one and a half times
    // the line height.
    qzexPERCENT,  // a percentage
    // Worked number: CharFontSize holds 1200 for a 12 point font, and the 65535 cap that
    // QzMaxCharValue puts on font size increments comes to 655.35 points.
    qzexPT,       // a size in hundredths of a point
    // Rows 1 and 40 carry this kind: the character font and the font of a number.
    qzexFONT,     // an index into the font table
    // Only row 2, the character set code, carries this kind.
    qzexCHARSET,  // a Windows character set number
    // The code stores a position in the palette, not the colour itself; most border, background
    // and text colour rows carry this kind.
    qzexCOLOR,    // a palette index
    // The code stores an index into the string pool, not the text; rows 34 to 36, 133, 150, 151
    // and 163 to 165 carry this kind.
    qzexSTRING,   // an index into the string pool
    qzexBOOL,     // 0 or 1
};

// One row of the code table.
struct TQzCodeNameRec {
    // The name index lower-cases names and strips bytes below 33 at both ends, for the stored key
    // and for the searched text alike, so name lookup ignores case and surrounding blanks; where
    // two rows give the same key, the higher code is kept.
    std::string_view name;  // name in the text forms (code 142 keeps its trailing blank)
    // Matched exactly, case and blanks included, and only when QzCodeByName is called with
    // abbreviated set; the index keeps the first row of a repeated abbreviation.
    std::string_view abr;   // abbreviation of the abbreviated text form
    // Read through QzCodeKind, which falls back to qzexInteger for codes without a row.
    TQzExpectedValueForCode exp;
    std::string_view hint;  // short description
};

// Highest code with a row in the table.
inline constexpr int QzAT_MaxNamedCode = 179;
// Codes used internally for strings.
inline constexpr int QzAT_NextStyleName = 181;        // name of the following style
// Codes 181 and 182 lie above QzAT_MaxNamedCode, so QzCodeRow answers nullptr for them, QzCodeKind
// treats them as plain integers, and QzCodeByName never returns them because its index is built
// over codes 1 to 179 only.
inline constexpr int QzAT_UnresolvedBaseStyle = 182;  // base style name not found when reading

// Codes 1 to 16 are the character codes (every one of their rows has the hint "character
// attribute"), the range qzCharASet names for its code; from 17 on the codes describe paragraphs,
// boxes and cells. QzCodeByName with maxCode 16 keeps lookup inside this block: a name whose code
// lies above the limit answers 0.
inline constexpr int QzAT_CharFont = 1;
inline constexpr int QzAT_CharCharset = 2;
// Stored in hundredths of a point, like the other qzexPT values.
inline constexpr int QzAT_CharFontSize = 3;
inline constexpr int QzAT_CharWidth = 4;
inline constexpr int QzAT_CharEffect = 5;
// The mask and the on-bits are kept as two separate codes, both bit sets.
inline constexpr int QzAT_CharStyleMask = 6;
inline constexpr int QzAT_CharStyleON = 7;
inline constexpr int QzAT_CharColor = 8;
inline constexpr int QzAT_CharBGColor = 9;
inline constexpr int QzAT_CharSpacing = 10;
inline constexpr int QzAT_CharLevel = 11;
inline constexpr int QzAT_CharHighlight = 12;
inline constexpr int QzAT_UnderlineMode = 13;
inline constexpr int QzAT_UnderlineColor = 14;
inline constexpr int QzAT_TextLanguage = 15;
// The last character code; the numbering continues with the paragraph indents.
inline constexpr int QzAT_CharStyleSheet = 16;
inline constexpr int QzAT_IndentLeft = 17;
inline constexpr int QzAT_IndentRight = 18;
// Worked number: with IndentLeft 720 and IndentFirst -360 the first line starts at 360 twips and
// the remaining lines at 720 twips, since the first-line value is added to the left indent.
inline constexpr int QzAT_IndentFirst = 19;
inline constexpr int QzAT_SpaceBefore = 20;
inline constexpr int QzAT_SpaceAfter = 21;
// According to its row, LineHeight takes priority over SpaceBetween when both are present.
inline constexpr int QzAT_LineHeight = 22;
// The sign chooses the mode: -240 asks for exactly 240 twips between lines, 240 for at least 240
// twips.
inline constexpr int QzAT_SpaceBetween = 23;
inline constexpr int QzAT_PaddingLeft = 24;
inline constexpr int QzAT_PaddingRight = 25;
inline constexpr int QzAT_PaddingTop = 26;
inline constexpr int QzAT_PaddingBottom = 27;
// 0 keeps the default spacing; any other value is a percentage of the em, and justified text
// ignores it.
inline constexpr int QzAT_WordSpacing = 28;
inline constexpr int QzAT_Alignment = 29;
inline constexpr int QzAT_VertAlignment = 30;
// Codes 31 to 49 hold the numbering description; the three text codes 34 to 36 are string pool
// indexes.
inline constexpr int QzAT_NumberStyle = 31;
inline constexpr int QzAT_NumberLevel = 32;
inline constexpr int QzAT_NumberMode = 33;
inline constexpr int QzAT_NumberTEXTB = 34;
inline constexpr int QzAT_NumberTEXTA = 35;
inline constexpr int QzAT_NumberTEXT = 36;
inline constexpr int QzAT_Number_STARTAT = 37;
inline constexpr int QzAT_Number_ALIGN = 38;
inline constexpr int QzAT_Number_SPACE = 39;
inline constexpr int QzAT_NumberFONT = 40;
inline constexpr int QzAT_NumberFONTSIZE = 41;
inline constexpr int QzAT_NumberFONTColor = 42;
inline constexpr int QzAT_NumberFONTSTYLES = 43;
inline constexpr int QzAT_NumberINDENT = 44;
inline constexpr int QzAT_NumberFLAGS = 45;
inline constexpr int QzAT_NumberPICTURE = 46;
inline constexpr int QzAT_Number_Group = 47;
inline constexpr int QzAT_Number_Abstract = 48;
inline constexpr int QzAT_Number_RES3 = 49;
inline constexpr int QzAT_BGColor = 50;
inline constexpr int QzAT_FGColor = 51;
inline constexpr int QzAT_ShadingValue = 52;
inline constexpr int QzAT_ShadingType = 53;
inline constexpr int QzAT_BGBitMap = 54;
inline constexpr int QzAT_BGBitMapMode = 55;
inline constexpr int QzAT_AParRes1 = 56;
inline constexpr int QzAT_AParRes2 = 57;
inline constexpr int QzAT_AParRes3 = 58;
inline constexpr int QzAT_GROUPLEVEL = 59;
// Side codes come in blocks of six in a fixed order, left, top, right, bottom, then the two
// diagonals; a side's width sits six codes above its type and its colour twelve above, for example
// BorderTypeT 61, BorderWidthT 67, BorderColorT 73.
inline constexpr int QzAT_BorderTypeL = 60;
inline constexpr int QzAT_BorderTypeT = 61;
inline constexpr int QzAT_BorderTypeR = 62;
inline constexpr int QzAT_BorderTypeB = 63;
inline constexpr int QzAT_BorderTypeDiaTLBR = 64;
inline constexpr int QzAT_BorderTypeDiaTRBL = 65;
inline constexpr int QzAT_BorderWidthL = 66;
inline constexpr int QzAT_BorderWidthT = 67;
inline constexpr int QzAT_BorderWidthR = 68;
inline constexpr int QzAT_BorderWidthB = 69;
inline constexpr int QzAT_BorderWidthDiaTLBR = 70;
inline constexpr int QzAT_BorderWidthDiaTRBL = 71;
inline constexpr int QzAT_BorderColorL = 72;
inline constexpr int QzAT_BorderColorT = 73;
inline constexpr int QzAT_BorderColorR = 74;
inline constexpr int QzAT_BorderColorB = 75;
inline constexpr int QzAT_BorderColorDiaTLBR = 76;
inline constexpr int QzAT_BorderColorDiaTRBL = 77;
inline constexpr int QzAT_BorderTypeH = 78;
inline constexpr int QzAT_BorderWidthH = 79;
inline constexpr int QzAT_BorderColorH = 80;
inline constexpr int QzAT_BorderTypeV = 81;
inline constexpr int QzAT_BorderWidthV = 82;
inline constexpr int QzAT_BorderColorV = 83;
inline constexpr int QzAT_BorderTypeBar = 84;
inline constexpr int QzAT_BorderWidthBar = 85;
inline constexpr int QzAT_BorderColorBar = 86;
inline constexpr int QzAT_BorderType = 87;
inline constexpr int QzAT_BorderWidth = 88;
inline constexpr int QzAT_BorderColor = 89;
// Per its row, no border is drawn unless this bit set is present, whatever the type, width and
// colour codes hold.
inline constexpr int QzAT_BorderFlags = 90;
// The single-side padding codes 24 to 27 override this value for their own side.
inline constexpr int QzAT_PaddingAll = 91;
inline constexpr int QzAT_ParProtected = 92;
inline constexpr int QzAT_ParKeep = 93;
inline constexpr int QzAT_ParKeepN = 94;
// Codes named pares plus a letter are reserved, except that paresK holds a maximum paragraph
// length according to its row.
inline constexpr int QzAT_paresD = 95;
inline constexpr int QzAT_paresE = 96;
inline constexpr int QzAT_paresF = 97;
inline constexpr int QzAT_paresG = 98;
inline constexpr int QzAT_paresH = 99;
inline constexpr int QzAT_paresI = 100;
inline constexpr int QzAT_paresJ = 101;
// Code 102 opens the box block (102 to 121): positioning, size limits, text distances and table
// margins.
inline constexpr int QzAT_Box_HPositionMode = 102;
inline constexpr int QzAT_Box_VPositionMode = 103;
inline constexpr int QzAT_BoxWidth = 104;
inline constexpr int QzAT_BoxHeight = 105;
inline constexpr int QzAT_BoxMinWidth = 106;
// For table rows this code also gives the minimum row height, and BoxMaxHeight the exact row
// height.
inline constexpr int QzAT_BoxMinHeight = 107;
inline constexpr int QzAT_BoxMaxWidth = 108;
inline constexpr int QzAT_BoxMaxHeight = 109;
inline constexpr int QzAT_BoxOverflow = 110;
inline constexpr int QzAT_Box_XPos = 111;
inline constexpr int QzAT_Box_YPos = 112;
inline constexpr int QzAT_Boy_ZIndex = 113;
inline constexpr int QzAT_Box_TextDistanceX = 114;
inline constexpr int QzAT_Box_TextDistanceY = 115;
inline constexpr int QzAT_Box_NoWrapMode = 116;
inline constexpr int QzAT_Box_TextFlow = 117;
inline constexpr int QzAT_Box_Align = 118;
inline constexpr int QzAT_BoxWidth_PC = 119;
inline constexpr int QzAT_BoxMarginLeft = 120;
inline constexpr int QzAT_BoxMarginRight = 121;
inline constexpr int QzAT_Display = 122;
inline constexpr int QzAT_Visibility = 123;
inline constexpr int QzAT_VisibilityOptions = 124;
inline constexpr int QzAT_NoWrap = 125;
// The value is chosen by the application; the table gives it no further meaning.
inline constexpr int QzAT_ParID = 126;
// Per its row this code is used with styles only, holding RTF paragraph flags such as keep-widow
// and page break before.
inline constexpr int QzAT_ParFlags = 127;
inline constexpr int QzAT_HTMLSyntax = 128;
inline constexpr int QzAT_BANDFLAGS_1 = 129;
inline constexpr int QzAT_BANDFLAGS_2 = 130;
inline constexpr int QzAT_BANDPAR_1 = 131;
inline constexpr int QzAT_BANDPAR_2 = 132;
inline constexpr int QzAT_BANDPAR_STR = 133;
// Packs two values: the low word is the counter id (0 picks the current numbering style) and the
// high word is the value, so resetting counter 3 to 5 stores 5 * 65536 + 3 = 327683.
inline constexpr int QzAT_CounterReset = 134;
inline constexpr int QzAT_CounterID = 135;
inline constexpr int QzAT_CounterIncrement = 136;
inline constexpr int QzAT_ContentBefore = 137;
inline constexpr int QzAT_ContentAfter = 138;
inline constexpr int QzAT_ContentDefault = 139;
// The step defaults to 1, and LINENUM_X defaults to a distance of 360.
inline constexpr int QzAT_LINENUM_INC = 140;
inline constexpr int QzAT_LINENUM_X = 141;
// Its name row has a trailing blank while its abbreviation has none; "LINENUM_START" as an
// abbreviation and "linenum_start " in any case both resolve to 142 because the name index trims
// blanks.
inline constexpr int QzAT_LINENUM_START = 142;
inline constexpr int QzAT_LINENUM_FLAGS = 143;
// 0 turns columns off; COLUMN_X defaults to a gap of 720 between columns.
inline constexpr int QzAT_COLUMNS = 144;
inline constexpr int QzAT_COLUMN_X = 145;
inline constexpr int QzAT_COLFLAGS = 146;
inline constexpr int QzAT_COLRES1 = 147;
inline constexpr int QzAT_COLRES2 = 148;
inline constexpr int QzAT_COLRES3 = 149;
inline constexpr int QzAT_PAR_NAME = 150;
inline constexpr int QzAT_PAR_COMMAND = 151;
inline constexpr int QzAT_PAR_FORMAT = 152;
inline constexpr int QzAT_paresA = 153;
inline constexpr int QzAT_ParProtectStyle = 154;
// Codes 154 to 156 restrict what may be done with or typed into a paragraph.
inline constexpr int QzAT_ParOnlyNumbers = 155;
inline constexpr int QzAT_ParOneLine = 156;
inline constexpr int QzAT_paresB = 157;
// Its abbreviation repeats that of ParKeepN (94), so an abbreviated lookup of "ParKeepN" answers
// 94, and text written from this row reads back as code 94.
inline constexpr int QzAT_paresC = 158;
inline constexpr int QzAT_NumberStart = 159;
inline constexpr int QzAT_ParIsOutline = 160;
inline constexpr int QzAT_ParOutlineBreak = 161;
inline constexpr int QzAT_paresK = 162;
inline constexpr int QzAT_ParCaption = 163;
inline constexpr int QzAT_ParOptions = 164;
inline constexpr int QzAT_ParInplace = 165;
inline constexpr int QzAT_paresO = 166;
// Shares the abbreviation "resO" with paresO (166); an abbreviated lookup of it answers 166.
inline constexpr int QzAT_paresP = 167;
// Two codes that the table leaves to the application.
inline constexpr int QzAT_USERPROPA = 168;
inline constexpr int QzAT_USERPROPB = 169;
// Cell and grid codes 170 to 179 close the table.
inline constexpr int QzAT_CellSpaceL = 170;
inline constexpr int QzAT_CellSpaceR = 171;
inline constexpr int QzAT_CellSpaceT = 172;
inline constexpr int QzAT_CellSpaceB = 173;
inline constexpr int QzAT_CELLFlags = 174;
inline constexpr int QzAT_COLWIDTH_PC = 175;
inline constexpr int QzAT_COLWIDTH = 176;
inline constexpr int QzAT_ROWDefaultHeight = 177;
inline constexpr int QzAT_CellUIOpt = 178;
// The last code equals QzAT_MaxNamedCode; a new code here needs that bound raised, since the table
// array is sized by it, a row beyond that size fails to compile, and the name index only covers
// codes up to it.
inline constexpr int QzAT_CellRes2 = 179;

// Rows for codes 1..179; row n-1 describes code n.
inline constexpr std::array<TQzCodeNameRec, QzAT_MaxNamedCode> QzCodeNames{{
    {"CharFont", "cF", qzexFONT, "character attribute"},  // 1
    {"CharCharset", "cCS", qzexCHARSET, "character attribute"},  // 2
    {"CharFontSize", "cS", qzexPT, "character attribute"},  // 3
    {"CharWidth", "cW", qzexInteger, "character attribute"},  // 4
    {"CharEffect", "cE", qzexBITS, "character attribute"},  // 5
    {"CharStyleMask", "cSM", qzexBITS, "character attribute"},  // 6
    {"CharStyleON", "cSO", qzexBITS, "character attribute"},  // 7
    {"CharColor", "cC", qzexCOLOR, "character attribute"},  // 8
    {"CharBGColor", "cBC", qzexCOLOR, "character attribute"},  // 9
    {"CharSpacing", "cSP", qzexTW, "character attribute"},  // 10
    {"CharLevel", "cLVL", qzexInteger, "character attribute"},  // 11
    {"CharHighlight", "cHigh", qzexInteger, "character attribute"},  // 12
    {"UnderlineMode", "cUL", qzexInteger, "character attribute"},  // 13
    {"UnderlineColor", "cUC", qzexCOLOR, "character attribute"},  // 14
    {"TextLanguage", "cB", qzexInteger, "character attribute"},  // 15
    {"CharStyleSheet", "cSTY", qzexInteger, "character attribute"},  // 16
    {"IndentLeft", "IL", qzexTW, "left indent (margin-left)"},  // 17
    {"IndentRight", "IR", qzexTW, "right indent (margin-right)"},  // 18
    {"IndentFirst", "IF", qzexTW, "first-line indent relative to the left indent (text-indent); may be negative"},  // 19
    {"SpaceBefore", "SB", qzexTW, "space above the paragraph (margin-top)"},  // 20
    {"SpaceAfter", "SA", qzexTW, "space below the paragraph (margin-bottom)"},  // 21
    {"LineHeight", "LH", qzexPERCENT, "line height in percent; has priority over SpaceBetween"},  // 22
    {"SpaceBetween", "SL", qzexTW, "line spacing: negative = exactly, positive = at least"},  // 23
    {"PaddingLeft", "PL", qzexTW, "distance from the left border to the text"},  // 24
    {"PaddingRight", "PR", qzexTW, "distance from the right border to the text"},  // 25
    {"PaddingTop", "PT", qzexTW, "distance from the top border to the text"},  // 26
    {"PaddingBottom", "PB", qzexTW, "distance from the bottom border to the text"},  // 27
    {"WordSpacing", "WS", qzexInteger, "0 = default, else percent of the em; ignored for justified text"},  // 28
    {"Alignment", "AL", qzexInteger, "TParAlign: paralLeft, paralCenter, paralRight, paralBlock"},  // 29
    {"VertAlignment", "VAL", qzexInteger, "cells: TParVertAlign: paralVertTop, paralVertCenter, paralVertBottom, paprVertJustified"},  // 30
    {"NumberStyle", "NSTY", qzexInteger, "number of a numbering style"},  // 31
    {"NumberLevel", "NLVL", qzexInteger, "numbering level (outlines)"},  // 32
    {"NumberMode", "NMOD", qzexInteger, "numbering mode: decimal, roman and so on"},  // 33
    {"NumberTEXTB", "NTB", qzexSTRING, "text before the number (string)"},  // 34
    {"NumberTEXTA", "NTA", qzexSTRING, "text after the number (string)"},  // 35
    {"NumberTEXT", "NT", qzexSTRING, "number pattern: characters #1 to #10 stand for the levels, the rest is literal text (string)"},  // 36
    {"Number_STARTAT", "NST", qzexInteger, "start value when first in its level"},  // 37
    {"Number_ALIGN", "NA", qzexInteger, "number alignment: 0 left, 1 center, 2 right"},  // 38
    {"Number_SPACE", "NSP", qzexInteger, "minimum distance from the right edge of the number to the paragraph text"},  // 39
    {"NumberFONT", "NF", qzexFONT, "font of the number"},  // 40
    {"NumberFONTSIZE", "NFS", qzexInteger, "font size of the number, pt × 100"},  // 41
    {"NumberFONTColor", "NFC", qzexPT, "colour of the number"},  // 42
    {"NumberFONTSTYLES", "NFSty", qzexInteger, "style bits of the number (WrtStyle)"},  // 43
    {"NumberINDENT", "NIND", qzexTW, "indent of the numbered paragraph (older form; numbering styles may also use IndentFirst and IndentLeft)"},  // 44
    {"NumberFLAGS", "NFLAGS", qzexInteger, "numbering options"},  // 45
    {"NumberPICTURE", "NPIC", qzexInteger, "reserved for number pictures"},  // 46
    {"Number_Group", "NGrp", qzexInteger, "numbering group"},  // 47
    {"Number_Abstract", "NAbst", qzexInteger, "the abstract numbering this one derives from"},  // 48
    {"Number_RES3", "NRes3", qzexInteger, "reserved"},  // 49
    {"BGColor", "bgBC", qzexCOLOR, "background colour"},  // 50
    {"FGColor", "bgFC", qzexCOLOR, "foreground shading colour"},  // 51
    {"ShadingValue", "shadV", qzexPERCENT, "shading percentage"},  // 52
    {"ShadingType", "shadT", qzexInteger, "shading pattern"},  // 53
    {"BGBitMap", "bgBit", qzexInteger, "background image"},  // 54
    {"BGBitMapMode", "bgBitM", qzexInteger, "background image mode bits (TQzBackgroundImageMode)"},  // 55
    {"AParRes1", "parres1", qzexInteger, "reserved"},  // 56
    {"AParRes2", "parres2", qzexInteger, "reserved"},  // 57
    {"AParRes3", "parres3", qzexInteger, "reserved"},  // 58
    {"GROUPLEVEL", "grplvl", qzexInteger, "paragraph or row group level"},  // 59
    {"BorderTypeL", "brTL", qzexInteger, "line style of the left border"},  // 60
    {"BorderTypeT", "brTT", qzexInteger, "line style of the top border"},  // 61
    {"BorderTypeR", "brTR", qzexInteger, "line style of the right border"},  // 62
    {"BorderTypeB", "brTB", qzexInteger, "line style of the bottom border"},  // 63
    {"BorderTypeDiaTLBR", "brTDa", qzexInteger, "line style of the diagonal top-left to bottom-right"},  // 64
    {"BorderTypeDiaTRBL", "brTDb", qzexInteger, "line style of the diagonal top-right to bottom-left"},  // 65
    {"BorderWidthL", "brWL", qzexInteger, "width of the left border"},  // 66
    {"BorderWidthT", "brWT", qzexInteger, "width of the top border"},  // 67
    {"BorderWidthR", "brWR", qzexInteger, "width of the right border"},  // 68
    {"BorderWidthB", "brEB", qzexInteger, "width of the bottom border"},  // 69
    {"BorderWidthDiaTLBR", "brWDa", qzexInteger, "width of the first diagonal"},  // 70
    {"BorderWidthDiaTRBL", "brWDb", qzexInteger, "width of the second diagonal"},  // 71
    {"BorderColorL", "brCL", qzexCOLOR, "colour of the left border"},  // 72
    {"BorderColorT", "brCT", qzexCOLOR, "colour of the top border"},  // 73
    {"BorderColorR", "brCR", qzexCOLOR, "colour of the right border"},  // 74
    {"BorderColorB", "brCB", qzexCOLOR, "colour of the bottom border"},  // 75
    {"BorderColorDiaTLBR", "brCDa", qzexCOLOR, "colour of the first diagonal"},  // 76
    {"BorderColorDiaTRBL", "brCDb", qzexCOLOR, "colour of the second diagonal"},  // 77
    {"BorderTypeH", "brTH", qzexInteger, "line style of all inner horizontal lines (tables)"},  // 78
    {"BorderWidthH", "brWH", qzexInteger, "width of all inner horizontal lines"},  // 79
    {"BorderColorH", "brCH", qzexCOLOR, "colour of all inner horizontal lines"},  // 80
    {"BorderTypeV", "brTV", qzexInteger, "line style of all inner vertical lines (tables)"},  // 81
    {"BorderWidthV", "brWV", qzexInteger, "width of all inner vertical lines"},  // 82
    {"BorderColorV", "brCV", qzexCOLOR, "colour of all inner vertical lines"},  // 83
    {"BorderTypeBar", "brTBa", qzexInteger, "line style of the bar line"},  // 84
    {"BorderWidthBar", "brWBa", qzexInteger, "width of the bar line"},  // 85
    {"BorderColorBar", "brCBa", qzexCOLOR, "colour of the bar line"},  // 86
    {"BorderType", "brT", qzexInteger, "line style of all lines around the box"},  // 87
    {"BorderWidth", "brW", qzexInteger, "width of all lines"},  // 88
    {"BorderColor", "brC", qzexCOLOR, "colour of all lines"},  // 89
    {"BorderFlags", "brFL", qzexInteger, "which borders are drawn (bit set, see Border codes); without it no border shows"},  // 90
    {"PaddingAll", "Pall", qzexInteger, "padding of all sides; the single-side codes override it"},  // 91
    {"ParProtected", "ParProtect", qzexInteger, "paragraph may not be edited"},  // 92
    {"ParKeep", "ParKeep", qzexInteger, "keep the paragraph on one page"},  // 93
    {"ParKeepN", "ParKeepN", qzexInteger, "keep the paragraph with the next"},  // 94
    {"paresD", "resD", qzexInteger, "reserved"},  // 95
    {"paresE", "resE", qzexInteger, "reserved"},  // 96
    {"paresF", "resF", qzexInteger, "reserved"},  // 97
    {"paresG", "resG", qzexInteger, "reserved"},  // 98
    {"paresH", "resH", qzexInteger, "reserved"},  // 99
    {"paresI", "resI", qzexInteger, "reserved"},  // 100
    {"paresJ", "resJ", qzexInteger, "reserved"},  // 101
    {"Box_HPositionMode", "bxHM", qzexInteger, "horizontal positioning: normal, relative, absolute, fixed on the page, aligned"},  // 102
    {"Box_VPositionMode", "bxVM", qzexInteger, "vertical positioning: normal, relative, absolute, fixed on the page"},  // 103
    {"BoxWidth", "bxW", qzexInteger, "width (tables, boxes)"},  // 104
    {"BoxHeight", "bxH", qzexInteger, "height"},  // 105
    {"BoxMinWidth", "bxMW", qzexInteger, "minimum width"},  // 106
    {"BoxMinHeight", "bxMH", qzexInteger, "minimum height; also the minimum row height"},  // 107
    {"BoxMaxWidth", "bxMxW", qzexInteger, "maximum width"},  // 108
    {"BoxMaxHeight", "bxMxH", qzexInteger, "maximum height; also the exact row height"},  // 109
    {"BoxOverflow", "bxOV", qzexInteger, "overflow mode"},  // 110
    {"Box_XPos", "bxX", qzexInteger, "reserved"},  // 111
    {"Box_YPos", "bxY", qzexInteger, "reserved"},  // 112
    {"Boy_ZIndex", "bxZ", qzexInteger, "stacking order"},  // 113
    {"Box_TextDistanceX", "bxDistX", qzexInteger, "horizontal distance between a frame and the text on both sides"},  // 114
    {"Box_TextDistanceY", "bxDistY", qzexInteger, "vertical distance between a frame and the text"},  // 115
    {"Box_NoWrapMode", "bxNWR", qzexInteger, "no text flow at the left or right side"},  // 116
    {"Box_TextFlow", "bxFlow", qzexInteger, "reserved"},  // 117
    {"Box_Align", "bxA", qzexInteger, "alignment of a box or image; overrides the position"},  // 118
    {"BoxWidth_PC", "bxWpc", qzexInteger, "width of a table or row in percent"},  // 119
    {"BoxMarginLeft", "bxMargL", qzexInteger, "left margin of a table"},  // 120
    {"BoxMarginRight", "bxMargR", qzexInteger, "right margin of a table"},  // 121
    {"Display", "dspl", qzexInteger, "none hides; for images inline or block"},  // 122
    {"Visibility", "vis", qzexInteger, "visible, hidden, collapse, inherit"},  // 123
    {"VisibilityOptions", "visO", qzexInteger, "reserved"},  // 124
    {"NoWrap", "nwrap", qzexInteger, "0 = neutral, else a length in characters"},  // 125
    {"ParID", "ID", qzexInteger, "any value chosen by the application"},  // 126
    {"ParFlags", "FL", qzexInteger, "paragraph flags of RTF (keep-widow, hyphenation, line numbering, page break before and similar; styles only)"},  // 127
    {"HTMLSyntax", "HTMSTX", qzexInteger, "flags set by the HTML reader to keep HTML rather than CSS syntax"},  // 128
    {"BANDFLAGS_1", "BANDFLAGS_1", qzexInteger, "report band flags"},  // 129
    {"BANDFLAGS_2", "BANDFLAGS_2", qzexInteger, "report band flags"},  // 130
    {"BANDPAR_1", "BANDPAR_1", qzexInteger, "report band parameter"},  // 131
    {"BANDPAR_2", "BANDPAR_2", qzexInteger, "report band parameter"},  // 132
    {"BANDPAR_STR", "BANDPAR_STR", qzexSTRING, "report band parameter (string)"},  // 133
    {"CounterReset", "CounterReset", qzexInteger, "low word: counter id (0 = the current numbering style); high word: value"},  // 134
    {"CounterID", "CounterID", qzexInteger, "counter id"},  // 135
    {"CounterIncrement", "CounterIncrement", qzexInteger, "counter increment"},  // 136
    {"ContentBefore", "ContentBefore", qzexInteger, "generated text before the element (string pool)"},  // 137
    {"ContentAfter", "ContentAfter", qzexInteger, "generated text after the element"},  // 138
    {"ContentDefault", "ContentDefault", qzexInteger, "generated text shown when the element is empty"},  // 139
    {"LINENUM_INC", "LINENUM_INC", qzexInteger, "line numbering step (default 1)"},  // 140
    {"LINENUM_X", "LINENUM_X", qzexInteger, "distance of the line number from the text margin (default 360)"},  // 141
    {"LINENUM_START ", "LINENUM_START", qzexInteger, "line numbering start number"},  // 142
    {"LINENUM_FLAGS", "LINENUM_FLAGS", qzexInteger, "line numbering flags"},  // 143
    {"COLUMNS", "COLUMNS", qzexInteger, "number of text columns; 0 = off"},  // 144
    {"COLUMN_X", "COLUMN_X", qzexInteger, "space between columns (default 720)"},  // 145
    {"COLFLAGS", "COLFLAGS", qzexInteger, "column flags"},  // 146
    {"COLRES1", "COLRES1", qzexInteger, "reserved"},  // 147
    {"COLRES2", "COLRES2", qzexInteger, "reserved"},  // 148
    {"COLRES3", "COLRES3", qzexInteger, "reserved"},  // 149
    {"PAR_NAME", "PAR_NAME", qzexSTRING, "paragraph name (string)"},  // 150
    {"PAR_COMMAND", "PAR_COMMAND", qzexSTRING, "paragraph command (string)"},  // 151
    {"PAR_FORMAT", "PAR_FORMAT", qzexInteger, "paragraph format"},  // 152
    {"paresA", "paresA", qzexInteger, "reserved"},  // 153
    {"ParProtectStyle", "ProtectStyle", qzexInteger, "the style of the paragraph may not be changed"},  // 154
    {"ParOnlyNumbers", "ParOnlyNum", qzexInteger, "only numbers may be entered (table calculation)"},  // 155
    {"ParOneLine", "ParOneLine", qzexInteger, "no line break may be entered"},  // 156
    {"paresB", "paresB", qzexInteger, "reserved"},  // 157
    {"paresC", "ParKeepN", qzexInteger, "reserved"},  // 158
    {"NumberStart", "NumberStart", qzexInteger, "a fixed start number for the numbering"},  // 159
    {"ParIsOutline", "ParIsOutline", qzexInteger, "outline level"},  // 160
    {"ParOutlineBreak", "ParOutlineBreak", qzexInteger, "restart numbering"},  // 161
    {"paresK", "resK", qzexInteger, "maximum length of the paragraph in characters"},  // 162
    {"ParCaption", "parcap", qzexSTRING, "caption of the paragraph or outline (string)"},  // 163
    {"ParOptions", "paropt", qzexSTRING, "possible values of the paragraph (string)"},  // 164
    {"ParInplace", "parinpl", qzexSTRING, "class name of an in-place editor (string)"},  // 165
    {"paresO", "resO", qzexInteger, "reserved"},  // 166
    {"paresP", "resO", qzexInteger, "reserved"},  // 167
    {"USERPROPA", "usrA", qzexInteger, "user property 1"},  // 168
    {"USERPROPB", "usrB", qzexInteger, "user property 2"},  // 169
    {"CellSpaceL", "clSL", qzexInteger, "left cell spacing"},  // 170
    {"CellSpaceR", "clSR", qzexInteger, "right cell spacing"},  // 171
    {"CellSpaceT", "clST", qzexInteger, "top cell spacing"},  // 172
    {"CellSpaceB", "clSB", qzexInteger, "bottom cell spacing"},  // 173
    {"CELLFlags", "clFL", qzexInteger, "cell or row flags"},  // 174
    {"COLWIDTH_PC", "clWpc", qzexPERCENT, "cell width in percent"},  // 175
    {"COLWIDTH", "clW", qzexInteger, "cell width"},  // 176
    {"ROWDefaultHeight", "gridrowheight", qzexInteger, "default row height of grids"},  // 177
    {"CellUIOpt", "cUIOpt", qzexInteger, "user interface option of a cell, for example a drop-down list"},  // 178
    {"CellRes2", "cResB", qzexInteger, "reserved"},  // 179
}};

// The row of a code, or nullptr outside 1..179.
inline const TQzCodeNameRec* QzCodeRow(int code) {
    // The row index is the code minus one, so code 17 reads QzCodeNames[16], IndentLeft; code 0,
    // negative codes and codes above 179 answer nullptr instead of reading outside the array.
    return code >= 1 && code <= QzAT_MaxNamedCode ? &QzCodeNames[code - 1] : nullptr;
}
// Kind of a code; codes outside the table are plain integers.
inline TQzExpectedValueForCode QzCodeKind(int code) {
    // For example QzCodeKind(3) gives qzexPT, and QzCodeKind(181) gives qzexInteger because that
    // code has no row.
    const TQzCodeNameRec* r = QzCodeRow(code);
    return r ? r->exp : qzexInteger;
}

// Looks a name up over codes 1..maxCode. With abbreviated, abbreviations are tried
// first (exact case), then names (any case). Where an abbreviation occurs twice, the
// lower code wins, so a text written from either row reads back as the first row.
// Answers 0 for no match.
int QzCodeByName(std::string_view name, bool abbreviated, int maxCode = QzAT_MaxNamedCode);

}  // namespace lumvex
