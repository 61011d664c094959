// The measurer over installed font files: an explicit family table, metrics from the fonts' own
// tables, advances by design units, shaping by HarfBuzz.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/device.h"

namespace lumvex {

// The installed family a document font name maps to: Arial -> Liberation Sans, Times New Roman
// -> Liberation Serif, Courier New -> Liberation Mono, Calibri -> Carlito, Cambria -> Caladea,
// the metric-compatible families to themselves, anything else -> DejaVu Sans.
std::string QzMappedFontFamily(std::u16string_view name);

// Measures text with the installed fonts. Pixel size (ppem) = size / 100 * dpi / 72, rounded;
// from the OS/2 table's usWinAscent and usWinDescent, the line height is their scaled sum
// rounded, the ascent is rounded up and the descent takes the rest; the external leading is
// what hhea's line gap adds beyond them; advances are design units scaled without hinting,
// rounded per character (per cluster edge in shaped runs).
class TQzFontMeasurer final : public IMeasurer {
public:
    TQzFontMeasurer();
    ~TQzFontMeasurer() override;
    TQzFontMeasurer(const TQzFontMeasurer&) = delete;
    TQzFontMeasurer& operator=(const TQzFontMeasurer&) = delete;

    FontMetrics Metrics(const FontRequest& font) override;
    std::int64_t TextWidth(const FontRequest& font, std::u16string_view text) override;
    void ShapeRun(const FontRequest& font, std::u16string_view text, ShapeDirection direction, bool kerning,
                  std::int32_t* advances, std::uint32_t* glyphs) override;
    FontFace Face(const FontRequest& font) override;
    // Whether a font file was found at all (false on a machine without the fonts).
    bool Usable() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A font measurer when font files are there, else the fixed measurer.
std::shared_ptr<IMeasurer> QzMakeFontMeasurer();

// Registers with QzSetFontInstalledQuery whether a family is installed: a family fontconfig
// knows by that exact name, or one the table maps to an installed family.
void QzRegisterFontInstalledQuery();

}  // namespace lumvex
