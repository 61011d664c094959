// The measuring pass: font cache, paragraph geometry, padding and the per-character metrics of a paragraph.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/device.h"
#include "document/char_attr.h"
#include "layout/format_options.h"
#include "layout/layout_types.h"

namespace lumvex {

class TQzRTFDataCollection;
class TQzRTFProps;

// Describes one font as the measuring pass selects it.
struct TQzFontCacheInput {
    int Resolution = 96;       // vertical layout resolution
    int Font = 0;              // font table index
    int DefCharSet = 0;
    int AFontSize = 0;         // size as stored (hundredths of a point)
    int Size = 0;              // size measured (smaller for super- and subscript, small capitals)
    int CurrFontHeight = 0;    // pixel height of Size at Resolution
    bool IsBold = false, IsItalic = false, IsSuperOrSub = false, IsHidden = false;
    int Capitalisation = 0;    // 0 as typed, 1 upper case, 2 small capitals, 3 lower case
    int Spacing = 0;           // character spacing, pixels, added to every advance

    bool operator==(const TQzFontCacheInput&) const = default;
};

// What the cache keeps for a font: line metrics and the advances of codes 0..255.
struct TQzFontCacheOutput {
    int Height = 0;  // ascent + descent (+ external leading)
    int Base = 0;    // ascent
    std::array<std::uint16_t, 256> Widths{};    // advance of each code in pixels, 0 = measure alone
    std::array<std::uint32_t, 256> Glyphs{};    // glyph index of each code, 0 = unknown
    FontRequest Request;                        // the request the measurer answers for this font
};

struct TQzFontCacheInputHash {
    size_t operator()(const TQzFontCacheInput& k) const noexcept;
};

// Counters a benchmark or test reads.
struct TQzFormatStats {
    std::int64_t ParsMeasured = 0;   // paragraphs measured by the measuring pass
    std::int64_t ParsBroken = 0;     // paragraphs broken into lines
    std::int64_t PagesFormatted = 0; // pages built by the page formatter
};

// State shared by measuring, line breaking and pagination of one document.
class TQzFormatContext {
public:
    // measurer nullptr: the props' device environment's measurer.
    explicit TQzFormatContext(TQzRTFDataCollection& doc, IMeasurer* measurer = nullptr,
                              TQzLayoutOptions options = QzDefaultLayoutOptions);

    TQzRTFDataCollection& Doc;
    TQzRTFProps& Props;
    IMeasurer& Measurer;
    TQzLayoutOptions Options;
    TQzFormatStats Stats;
    int MaxLineChars = 0;  // default maximum line length in characters (0: none)

    bool Has(TQzLayoutOption o) const { return (Options & o) != 0; }
    int XPpi() const;
    int YPpi() const;
    // Twips to pixels, rounded to nearest (64-bit product, clamped to int).
    int TwToX(std::int64_t tw) const;
    int TwToY(std::int64_t tw) const;
    int XToTw(std::int64_t px) const;

    // The cached font for input (filled from the measurer on first use).
    const TQzFontCacheOutput& Font(const TQzFontCacheInput& input);
    // Font input of a resolved character attribute record.
    TQzFontCacheInput FontInput(const TQzCharAttr& ca);
    // The paragraph's base attributes: the document default, overlaid by the style chain.
    TQzCharAttr ParagraphBaseAttr(const TParagraph& par) const;
    // Drops the font cache (after the props or the resolution changed).
    void ClearFonts() { FFonts.clear(); }

private:
    std::unordered_map<TQzFontCacheInput, std::unique_ptr<TQzFontCacheOutput>, TQzFontCacheInputHash> FFonts;
    int FFontState = -1, FFontResX = 0, FFontResY = 0;
};

// Measures the whole paragraph: CharPos, glyphs, default line metrics, padding, min/max widths;
// clears paprMustInit. Right-to-left and kerned paragraphs are measured in shaped runs.
void InitializePar(TQzFormatContext& ctx, TParagraph& par);
// The four padding fields of the paragraph's layout record.
void InitParPadding(TQzFormatContext& ctx, TParagraph& par);

// Paragraph geometry in pixels used by the breaking pass.
struct TQzParGeometry {
    int IndentLeft = 0, IndentRight = 0, IndentFirst = 0;  // first-line indent relative to the left one
    int SpaceBefore = 0, SpaceAfter = 0;
    int LineHeightPercent = 0;  // QzAT_LineHeight (takes priority)
    int SpaceBetween = 0;       // >0 at least, <0 exactly (pixels)
    int Alignment = 0;          // TParAlign
    int DefaultTab = 0;         // twips
    int IndentFirstTw = 0, IndentLeftTw = 0;  // twips, for the tab rule
    bool Hidden = false;
};
TQzParGeometry ParGeometry(TQzFormatContext& ctx, const TParagraph& par);

}  // namespace lumvex
