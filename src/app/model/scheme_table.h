// File extensions to syntax scheme names, and the extension rules of the viewer's open commands.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lumvex {

// The syntax scheme names, in menu order.
inline constexpr std::array<std::string_view, 20> kSyntaxSchemeNames = {
    "ASP_JS", "ASP_VB", "C", "CPP", "CSS", "DFM", "HTML", "JavaScript", "Json", "Lua",
    "Pascal", "Perl", "PHP", "Python", "Rexx", "SQL", "TCL", "Text", "VB", "XML"};
// The colour scheme names, in menu order; kDefaultColorScheme is active at start.
inline constexpr std::array<std::string_view, 8> kColorSchemeNames = {
    "DelphiDark", "DelphiDarkBold", "DelphiLight", "DelphiLightBold", "VSDark", "VSDarkBold", "VSLight", "VSLightBold"};
inline constexpr std::string_view kDefaultColorScheme = "VSLight";

// The syntax scheme for an extension (without its dot, any case); empty when none.
std::string SchemeForExtension(std::string_view extension);

// The extension of a path without its dot ("" when the file name has none).
std::string ExtensionOf(std::string_view path);
// Whether a file opened by path is decoded with Unicode detection: it has a syntax
// scheme or the extension "txt" or "man". Other files are treated as possibly binary:
// decoded in the default code page and opened read-only.
bool OpensAsText(std::string_view path);
// Whether the upper-case extension of path is one of the binary kinds that "Read only"
// refuses to make writable (.EXE, .DLL, .ZIP, .7Z, .OCX, .ARJ, .GZ).
bool IsBinaryExtension(std::string_view path);
// Whether the word processor opens path (.TXT, .DOCX, .RTF, .ZVN; withBat adds .BAT).
bool IsWordProcessorExtension(std::string_view path, bool withBat);

}  // namespace lumvex
