// The file-dialog rules of the rich-text component: filters, filter entries, load and save formats, save-as names, zoom steps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// File filters: entries of a description and a pattern list, all separated by "|".
inline constexpr std::string_view kQzDefaultFilter =
    "RTF files (*.rtf)|*.RTF|HTML files (*.htm,*.html)|*.HTM;*.HTML|Text files (*.txt)|*.TXT|"
    "Native Files (*.ZVN)|*.ZVN|All files (*.*)|*.*";
inline constexpr std::string_view kQzDefaultFilterWebArchives =
    "RTF files (*.rtf)|*.RTF|HTML files (*.htm,*.html)|*.HTM;*.HTML|Webarchives (*.mht,*.msg)|*.MHT;*.MSG|"
    "Text files (*.txt)|*.TXT|Native Files (*.ZVN)|*.ZVN|All files (*.*)|*.*";
inline constexpr std::string_view kQzGraphicFilter =
    "Graphic Files (*.BMP,*.EMF,*.WMF,*.JPG)|*.BMP;*.WMF;*.EMF;*.JPG;*.JPEG";
inline constexpr std::string_view kQzGraphicFilterGifPng =
    "Graphic Files (*.BMP,*.EMF,*.WMF,*.JPG,*.GIF,*.PNG)|*.BMP;*.WMF;*.EMF;*.JPG;*.JPEG;*.GIF;*.PNG";

// A format registered by the application besides the built-in ones (none when Name is empty).
struct TQzCustomFormat {
    std::string Name;         // format name, e.g. "XYZ"
    std::string Ext = "xyz";  // extension without or with "."
    bool Registered() const { return !Name.empty(); }
    // The extension with a leading ".".
    std::string DotExt() const;
};

// The default filter, with the custom format's entry in front when one is registered.
std::string QzDefaultFilter(const TQzCustomFormat& custom, bool webArchives = false);

// One entry of a filter: description and pattern list.
struct TQzFilterEntry {
    std::string Description, Patterns;
};
// The entries of a filter (a description without its pattern is kept with an empty pattern).
std::vector<TQzFilterEntry> QzFilterEntries(std::string_view filter);

// The extension of a file name in upper case, dot included; empty when the name has none.
std::string QzUpperExtension(std::string_view fileName);

// The 1-based number of the first entry whose upper-case text holds "*" followed by the upper-case
// extension of fileName (every entry, the last one included, is looked at); 0 when none does.
int QzFilterEntryForFile(std::string_view filter, std::string_view fileName);

// The filter entry the load dialog starts with for format (entry of a.HTM for "HTML...", a.TXT for
// "ANSI...", a.ZVN for "ZORVANE...", a.RTF for "RTF...", the custom extension for the custom
// format, else the entry of an empty name).
int QzLoadFilterIndex(std::string_view filter, std::string_view format, const TQzCustomFormat& custom);
// The filter entry of the insert dialog: 2 for "HTML", 3 for "ANSI", 4 for "ZORVANE" (any case),
// else the entry matching fileName.
int QzInsertFilterIndex(std::string_view filter, std::string_view format, std::string_view fileName);
// The format a confirmed load uses: empty when format has no options, else "AUTO" followed by its
// options (the format is detected, the options kept).
std::string QzLoadFormatAfterDialog(std::string_view format);

// How the save dialog starts: the filter entry and the default extension (with ".").
struct TQzSaveAsPreset {
    int FilterIndex = 0;
    std::string DefaultExt;
};
TQzSaveAsPreset QzSaveAsPreset(std::string_view filter, std::string_view format, std::string_view proposedName,
                               const TQzCustomFormat& custom);

// What a confirmed save-as writes: the file name (an extension appended when the chosen name has
// none or only digits after its dot) and the format (decided by the selected entry when the
// extension is not one the writers know).
struct TQzSaveAsTarget {
    std::string FileName, Format;
};
TQzSaveAsTarget QzSaveAsTarget(std::string_view chosenName, int selectedEntry, std::string_view filter,
                               std::string_view format, const TQzCustomFormat& custom);

// Zoom: the next Ctrl+wheel step (zoom/20 at 100 % and more, else 2), never below 1 or above
// kQzMaxZoom.
inline constexpr int kQzMaxZoom = 1000;
int QzZoomStep(int zoom, bool zoomIn);
// SetZoom's text: a number with an optional "%" (blanks around allowed); 0 for anything else.
int QzParseZoom(std::string_view text);

}  // namespace lumvex
