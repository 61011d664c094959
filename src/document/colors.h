// Colours: TColor values, the standard palette, colour names and the platform colour text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumvex {

// A colour as 0x00BBGGRR (red in the low byte), or one of the markers below.
using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;  // no colour
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor RGBToColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int ColorRed(TColor c) { return c & 0xFF; }
inline constexpr int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

// Initial palette entries 0..15.
inline constexpr std::array<TColor, 16> QzStandardColors{{
    0x000000,  // 0 standard text colour
    0x0000FF,  // 1 red
    0x008000,  // 2 green
    0xFF0000,  // 3 blue
    0x00FFFF,  // 4 yellow
    0xFF00FF,  // 5 fuchsia
    0x800080,  // 6 purple
    0x000080,  // 7 maroon
    0x00FF00,  // 8 lime
    0xFFFF00,  // 9 aqua
    0x808000,  // 10 teal
    0x800000,  // 11 navy
    0xFFFFFF,  // 12 white
    0xC0C0C0,  // 13 silver
    0x808080,  // 14 gray
    0x000000,  // 15 black
}};

struct TQzNamedColor {
    std::string_view name;
    TColor color;
};

// The sixteen colour names, in the order they are matched and written.
inline constexpr std::array<TQzNamedColor, 16> QzColorNames{{
    {"aqua", 0xFFFF00},
    {"navy", 0x800000},
    {"black", 0x000000},
    {"blue", 0xFF0000},
    {"olive", 0x008080},
    {"purple", 0x800080},
    {"fuchsia", 0xFF00FF},
    {"red", 0x0000FF},
    {"gray", 0x808080},
    {"silver", 0xC0C0C0},
    {"green", 0x008000},
    {"teal", 0x808000},
    {"lime", 0x00FF00},
    {"white", 0xFFFFFF},
    {"maroon", 0x000080},
    {"yellow", 0x00FFFF},
}};

// Colour identifiers with the "cl" prefix (the platform colour text). System colours
// resolve to fixed values of a light desktop theme, so results do not depend on the machine.
inline constexpr std::array<TQzNamedColor, 38> QzColorIdents{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clLtGray", 0xC0C0C0},  // read only: written as clSilver
    {"clDkGray", 0x808080},  // read only: written as clGray
    {"clWindowText", 0x000000},       // system colours, read only
    {"clWindow", 0xFFFFFF},
    {"clBtnFace", 0xF0F0F0},
    {"clBtnText", 0x000000},
    {"clBtnShadow", 0xA0A0A0},
    {"clBtnHighlight", 0xFFFFFF},
    {"clHighlight", 0xD77800},
    {"clHighlightText", 0xFFFFFF},
    {"clGrayText", 0x6D6D6D},
    {"clInfoBk", 0xE1FFFF},
    {"clInfoText", 0x000000},
    {"clMenu", 0xF0F0F0},
    {"clMenuText", 0x000000},
    {"clCaptionText", 0x000000},
    {"clActiveCaption", 0xD1B499},
}};

// Converts a colour name (names, "cl" identifiers, #RRGGBB, $BBGGRR, $00BBGGRR,
// 0x..., RRGGBB, xxRRGGBB) to a colour; anything else gives def.
TColor QzColorFromName(std::string_view name, TColor def = clNone);
TColor QzColorFromName(std::u16string_view name, TColor def = clNone);

// "transparent" for clNone, one of the sixteen names, or "#rrggbb".
std::string QzColorToName(TColor color);

// The platform colour text the property text form writes: a "cl" identifier for the
// colours that have one, else "$" and eight upper-case hexadecimal digits.
std::string QzColorToIdent(TColor color);

}  // namespace lumvex
