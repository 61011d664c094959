// RTF read -> write -> read: small files of the kinds other programs write come back as the same model.
#include <gtest/gtest.h>

#include <string>

#include "support/rtf_round_trip.h"

namespace lumvex {
namespace {

struct TRoundTripCase {
    const char* name;
    const char* rtf;
    const char* expect;  // a piece of the dump of the first read
};

constexpr const char* kTable =
    R"({\rtf1\ansi{\colortbl;\red255\green0\blue0;})"
    R"(\trowd\trbrdrh\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\brdrcf0\clbrdrr\brdrs\brdrw10\brdrcf1\cellx2000\cellx4000)"
    R"(\pard\intbl a\cell b\cell\row\pard after\par})";

const TRoundTripCase kCases[] = {
    // "\sl276\slmult1" is 1.15 lines; "\sl-300" exactly 300 twips.
    {"line_spacing_multiple", R"({\rtf1\ansi\pard\sl276\slmult1 a\par})", "LineHeight:115;"},
    {"line_spacing_exact", R"({\rtf1\ansi\pard\sl-300\slmult0 a\par})", "SpaceBetween:-300;"},
    // A font name in its own code page, and one given as Unicode.
    {"japanese_font_name", R"({\rtf1\ansi{\fonttbl{\f1\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;}}\f1 \'82\'a0\par})",
     "CharFont:'\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D'"},
    {"unicode_font_name", R"({\rtf1\ansi{\fonttbl{\f1\fnil \u26126?\u26397?;}}\f1 x\par})", "CharFont:'\xE6\x98\x8E\xE6\x9C\x9D'"},
    // The default font is not the first one: text in it has no font of its own, text in the
    // first font keeps it; sizes other than the default stay.
    {"default_font_not_first",
     R"({\rtf1\ansi\deff1{\fonttbl{\f0 Arial;}{\f1\fcharset128 Mincho;}}\f1\fs24 \u8216 ?a{\f0 b}{\fs20 c}\par})",
     "default-attr CharFont:'Mincho';CharFontSize:1200;"},
    // A script suffix is not part of the font name.
    {"font_name_suffix", R"({\rtf1\ansi{\fonttbl{\f1\fcharset177 Times New Roman (Hebrew);}}\f1 x\par})",
     "CharFont:'Times New Roman';"},
    // Quotes in a Japanese font: written as "\'91" they would read back as a lead byte.
    {"cp1252_quotes_in_japanese_font", R"({\rtf1\ansi{\fonttbl{\f1\fcharset128 Mincho;}}\f1 \u8216 ?x\u8220 ?\par})",
     "text \"\xE2\x80\x98x\xE2\x80\x9C\""},
    // The quote words are typographic quotes.
    {"curly_quotes", R"({\rtf1\ansi \lquote a\rquote  \ldblquote b\rdblquote\par})",
     "text \"\xE2\x80\x98" "a\xE2\x80\x99 \xE2\x80\x9C" "b\xE2\x80\x9D\""},
    // A lone high surrogate followed by text appears once.
    {"lone_surrogate", R"({\rtf1\ansi\uc0 a\u-10240  b\par})", "text \"a\\u{D800} b\""},
    // Text in the first font after "\deff0" has no font of its own; an empty paragraph keeps its size.
    {"default_font", R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\plain a\par\fs40\par\plain b\par})", "empty-attr CharFontSize:2000;"},
    // Stated off (bold, underline) is not the same as not stated.
    {"stated_off", R"({\rtf1\ansi{\b\ul a}{\b0\ulnone b}c\par})", "CharStyleMask:5;CharStyleON:0;"},
    {"narrowed_spacing", R"({\rtf1\ansi\expndtw-10 a\par})", "CharSpacing:32778;"},
    // Borders: "auto" colour is no colour, others are palette entries; rows have inner lines.
    {"table_borders", kTable, "BorderColorR:clRed;"},
    // More cells than the definition: the last defined width is shared.
    {"extra_cells", R"({\rtf1\ansi\trowd\cellx3000\pard\intbl a\cell b\cell c\cell\row})", "COLWIDTH:1000;"},
    {"auto_fit_row", R"({\rtf1\ansi\trowd\trautofit1\cellx3000\pard\intbl a\cell\row})", "row [auto-fit]"},
    // Style links and the default style.
    {"style_links",
     R"({\rtf1\ansi{\stylesheet{\s0\sdefault Normal;}{\s1\b\sbasedon0\snext2 Heading;}{\s2\i\sbasedon0 Body;}})"
     R"(\pard\s1 h\par})",
     "base \"Normal\""},
    {"colour_only_in_style", R"({\rtf1\ansi{\colortbl;\red0\green0\blue255;}{\stylesheet{\s1\cf1 Blue;}}\pard\s1 a\par})",
     "CharColor:clBlue;"},
    // The page number and date words, and a link over two paragraphs.
    {"page_and_date", R"({\rtf1\ansi page \chpgn  of \chdate\par})", "field name \"PAGE\""},
    {"link_over_two_paragraphs",
     R"({\rtf1\ansi before {\field{\*\fldinst HYPERLINK "x"}{\fldrslt one\par two}} after\par})", "hyperlink closing"},
    // A symbol field keeps its instruction; the result is made from it.
    {"symbol_field", R"({\rtf1\ansi a{\field{\*\fldinst SYMBOL 74 \\f "Wingdings" \\s 12}{\fldrslt }}b\par})",
     "field name \"SYMBOL\""},
    // A picture keeps its kind, sizes and bytes.
    {"png_picture", R"({\rtf1\ansi{\pict\pngblip\picw2\pich3\picwgoal30\pichgoal45 89504e470d0a1a0a}\par})",
     "embedded TQzOImage ext PNG bytes 8"},
    {"wmf_picture", R"({\rtf1\ansi{\pict\wmetafile8\picw2\pich3 0100090000}\par})", "ext WMF bytes 5"},
};

class RtfRoundTrip : public testing::TestWithParam<TRoundTripCase> {};

TEST_P(RtfRoundTrip, KeepsTheModel) {
    const TRoundTripCase& c = GetParam();
    const std::string dump = test::ExpectRoundTrip(c.rtf);
    EXPECT_NE(dump.find(c.expect), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TRoundTripCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumvex
