// Device interfaces: reference devices (resolution) and font measurers, with fixed fakes for tests.
#pragma once

#include <cstdint>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

namespace lumvex {

// A device that formatting measures against: a screen or a printer.
class IReferenceDevice {
public:
    virtual ~IReferenceDevice() = default;
    // Logical pixels per inch; always at least 1.
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
};

// What a measurer is asked for: one font at one resolution.
struct FontRequest {
    std::u16string name;   // font family name as stored in the document
    int sizeHundredths = 1200;  // size in hundredths of a point
    bool bold = false;
    bool italic = false;
    int dpi = 96;          // resolution the metrics are wanted in

    bool operator==(const FontRequest&) const = default;
};

// Metrics of one font at one resolution, in device pixels.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;
    int overhang = 0;  // extra width of synthetic italic or bold
};

// The font file a request resolves to, so that painting draws with exactly the measured font.
struct FontFace {
    std::string file;   // path of the font file; empty when the measurer has no files
    int faceIndex = 0;  // face inside a collection file
    bool syntheticBold = false, syntheticItalic = false;  // style the file lacks, to be faked

    bool operator==(const FontFace&) const = default;
};

// How a run of text is shaped.
enum class ShapeDirection { LeftToRight, RightToLeft };

// Measures fonts and text: the font library in platform/fonts implements it over font files,
// the fixed measurer below serves tests.
class IMeasurer {
public:
    virtual ~IMeasurer() = default;
    virtual FontMetrics Metrics(const FontRequest& font) = 0;
    // Advance width of the text in device pixels; 0 for empty text.
    virtual std::int64_t TextWidth(const FontRequest& font, std::u16string_view text) = 0;
    // Shapes text as one run: advances[i] gets the advance of UTF-16 unit i in device pixels
    // (0 for a unit inside a cluster, the cluster's advance on its first unit) and glyphs[i]
    // its glyph index (0 where there is none). Both arrays hold text.size() entries. The
    // default measures every unit alone and knows no glyphs.
    virtual void ShapeRun(const FontRequest& font, std::u16string_view text, ShapeDirection direction, bool kerning,
                          std::int32_t* advances, std::uint32_t* glyphs) {
        (void)direction;
        (void)kerning;
        for (size_t i = 0; i < text.size(); ++i) {
            const std::int64_t w = TextWidth(font, text.substr(i, 1));
            advances[i] = static_cast<std::int32_t>(w < 0 ? 0 : w > INT32_MAX ? INT32_MAX : w);
            glyphs[i] = 0;
        }
    }
    // The file the font resolves to; empty without font files.
    virtual FontFace Face(const FontRequest& font) {
        (void)font;
        return {};
    }
};

// A reference device with a fixed resolution (96 dpi screen, 600 dpi printer in tests).
class FixedReferenceDevice final : public IReferenceDevice {
public:
    explicit FixedReferenceDevice(int dpiX, int dpiY = 0)
        : dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : dpiX_) {}
    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }

private:
    int dpiX_;
    int dpiY_;
};

// A deterministic measurer: every character is 0.5 em wide (0.6 em when bold), ascent
// 0.8 em, descent 0.2 em, so results depend only on size, weight and resolution.
class FixedMeasurer final : public IMeasurer {
public:
    FontMetrics Metrics(const FontRequest& font) override {
        const std::int64_t em = EmPixels(font);
        FontMetrics m;
        m.ascent = static_cast<int>(em * 8 / 10);
        m.descent = static_cast<int>(em * 2 / 10);
        m.averageCharWidth = static_cast<int>(CharWidth(font, em));
        m.overhang = font.italic ? static_cast<int>(em / 10) : 0;
        ++metricsCalls;
        return m;
    }
    std::int64_t TextWidth(const FontRequest& font, std::u16string_view text) override {
        return CharWidth(font, EmPixels(font)) * static_cast<std::int64_t>(text.size());
    }
    int metricsCalls = 0;  // how often Metrics was asked, so caches can be checked

private:
    // One em in pixels: size (1/100 pt) * dpi / 7200, rounded.
    static std::int64_t EmPixels(const FontRequest& f) {
        return (static_cast<std::int64_t>(f.sizeHundredths) * f.dpi + 3600) / 7200;
    }
    static std::int64_t CharWidth(const FontRequest& f, std::int64_t em) {
        return f.bold ? em * 6 / 10 : em / 2;
    }
};

// The devices a group of documents formats against, and the printing state.
struct DeviceEnvironment {
    std::shared_ptr<IReferenceDevice> screen = std::make_shared<FixedReferenceDevice>(96);
    std::shared_ptr<IReferenceDevice> printer = std::make_shared<FixedReferenceDevice>(600);
    std::shared_ptr<IMeasurer> measurer = std::make_shared<FixedMeasurer>();
    int programScreenDpi = 96;       // the display's logical resolution, read once at start
    int printingCounter = 0;         // positive while a print job runs
    bool allColorsAreBlack = false;  // print option: every colour but white prints black

    bool NowPrinting() const { return printingCounter > 0; }
};

// The process-wide default environment (fixed devices until a platform layer replaces
// its members). Used from the GUI thread only.
inline DeviceEnvironment& DefaultDeviceEnvironment() {
    static DeviceEnvironment env;
    return env;
}

}  // namespace lumvex
