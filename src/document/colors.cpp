// Colour name conversions.
#include "document/colors.h"

#include <cstdio>

namespace lumvex {
namespace {

// Compares ASCII letters without regard to case; the lengths must match first, and bytes outside A
// to Z are compared unchanged.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Returns -1 for any character that is not a hexadecimal digit, which HexPair turns into 255.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hexadecimal digits at pos; an invalid pair reads as 255.
int HexPair(std::string_view s, size_t pos) {
    // Reads s[pos] and s[pos + 1] without a bounds check; every caller checks the string length
    // before calling.
    const int hi = HexDigit(s[pos]), lo = HexDigit(s[pos + 1]);
    return hi < 0 || lo < 0 ? 255 : hi * 16 + lo;
}

}  // namespace

// Checks run in a fixed order: empty or "transparent" gives def, then the "cl" identifiers, then
// the sixteen names, then the hexadecimal forms, and def again if none of them fits. For example,
// "#FF8000" reads red FF, green 80 and blue 00, giving 0x0080FF.
TColor QzColorFromName(std::string_view in, TColor def) {
    std::string name(in);
    if (name.empty() || EqualNoCase(name, "transparent")) return def;
    // A string of just "cl" skips the identifier table and falls through to the names and
    // hexadecimal forms, where it ends as def.
    if (name.size() > 2 && EqualNoCase(name.substr(0, 2), "cl")) {
        for (const auto& c : QzColorIdents) {
            if (EqualNoCase(c.name, name)) return c.color;
        }
    }
    for (const auto& c : QzColorNames) {
        if (EqualNoCase(c.name, name)) return c.color;
    }
    // Rewriting "0x" to "$" lets "0x00FF0000" be read as "$00FF0000": blue from 3..4 (FF), green
    // from 5..6, red from 7..8, giving 0xFF0000.
    if (name.size() >= 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) name = "$" + name.substr(2);
    const std::string_view s = name;
    if (s.size() == 7 && s[0] == '#') return RGBToColor(HexPair(s, 1), HexPair(s, 3), HexPair(s, 5));
    if (s.size() == 9 && (s[0] == '#' || s[0] == '$')) return RGBToColor(HexPair(s, 7), HexPair(s, 5), HexPair(s, 3));
    if (s.size() == 7 && s[0] == '$') return RGBToColor(HexPair(s, 5), HexPair(s, 3), HexPair(s, 1));
    // Bare hexadecimal without a prefix is read as RRGGBB, and eight digits as xxRRGGBB with the
    // first pair skipped.
    if (s.size() == 6 && s[0] != '#' && s[0] != '$') return RGBToColor(HexPair(s, 0), HexPair(s, 2), HexPair(s, 4));
    if (s.size() == 8 && s[0] != '#' && s[0] != '$') return RGBToColor(HexPair(s, 2), HexPair(s, 4), HexPair(s, 6));
    return def;
}

// Any UTF-16 unit at or above 0x80 gives def at once, before any matching.
TColor QzColorFromName(std::u16string_view name, TColor def) {
    std::string narrow;
    narrow.reserve(name.size());
    for (char16_t c : name) {
        if (c >= 0x80) return def;  // colour names are ASCII
        narrow.push_back(static_cast<char>(c));
    }
    return QzColorFromName(narrow, def);
}

std::string QzColorToName(TColor color) {
    if (color == clNone) return "transparent";
    for (const auto& c : QzColorNames) {
        if (c.color == color) return std::string(c.name);
    }
    char buf[16];
    // Colours that are not one of the sixteen names are written in lower case, so RGB(255,128,0)
    // becomes "#ff8000".
    std::snprintf(buf, sizeof buf, "#%.2x%.2x%.2x", ColorRed(color), ColorGreen(color), ColorBlue(color));
    return buf;
}

std::string QzColorToIdent(TColor color) {
    // Only the first 21 identifiers are written; the rest are aliases read on input.
    for (size_t i = 0; i < 21; ++i) {
        // The first 21 entries include clNone, so clNone comes out as "clNone"; a colour not among
        // them, such as 0x0080FF, comes out as "$000080FF".
        if (QzColorIdents[i].color == color) return std::string(QzColorIdents[i].name);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%.8X", static_cast<std::uint32_t>(color));
    return buf;
}

}  // namespace lumvex
