// The canvas interface that painting draws on, and the value-type commands it is made of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lumvex {

// A colour with alpha; 255 is opaque.
struct CanvasColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    bool operator==(const CanvasColor&) const = default;
    // From a document colour value 0x00BBGGRR (red in the low byte).
    static constexpr CanvasColor FromBgr(std::uint32_t bgr) {
        return {static_cast<std::uint8_t>(bgr & 0xFF), static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
                static_cast<std::uint8_t>((bgr >> 16) & 0xFF), 255};
    }
    static constexpr CanvasColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
};

struct PointF {
    double x = 0, y = 0;
    bool operator==(const PointF&) const = default;
};

// A rectangle by its top-left corner and size; empty when w or h is not positive.
struct RectF {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RectF&) const = default;
    bool Empty() const { return w <= 0 || h <= 0; }
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
};

enum class TPenStyle : std::uint8_t { psSolid, psDot, psDash, psDashDot };

// How lines and frames are stroked; the width is in user units (0 means one device pixel).
struct CanvasPen {
    CanvasColor color;
    double width = 1;
    TPenStyle style = TPenStyle::psSolid;
    bool operator==(const CanvasPen&) const = default;
};

// A font file face as the measurer found it; glyph indices refer to this file.
struct GlyphFont {
    std::string file;        // path of the font file
    int faceIndex = 0;       // face inside a collection file
    double pixelSize = 12;   // em size in user units
    bool syntheticBold = false;    // the file has no bold face: embolden when drawing
    bool syntheticItalic = false;  // the file has no italic face: slant when drawing
    std::u16string family;   // the family the document asked for (for dumps only)
    bool operator==(const GlyphFont&) const = default;
};

// A font named by family for captions the engine draws itself (page numbers in the gap, guide
// labels); the player chooses and shapes it, so never use it for document text.
struct LabelFont {
    std::u16string family;
    double pixelSize = 11;
    bool bold = false;
    bool operator==(const LabelFont&) const = default;
};

// Pixels of a picture: either decoded (ARGB32, premultiplied, width * height values) or the bytes
// of a file the player decodes (PNG, JPEG, BMP, GIF). Shared and never changed once made.
struct CanvasImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::string encoded;
};

class DisplayList;

// Canvas commands. Each is a plain value; a display list is a vector of them.
namespace cmd {
struct Save { bool operator==(const Save&) const = default; };
struct Restore { bool operator==(const Restore&) const = default; };
struct Translate { double dx = 0, dy = 0; bool operator==(const Translate&) const = default; };
struct Scale { double sx = 1, sy = 1; bool operator==(const Scale&) const = default; };
// Intersects the clip with the rectangle (user units at the time of the call).
struct Clip { RectF rect; bool operator==(const Clip&) const = default; };
struct FillRect { RectF rect; CanvasColor color; bool operator==(const FillRect&) const = default; };
enum class TGradientDirection : std::uint8_t { gdHorizontal, gdVertical };
struct FillGradient {
    RectF rect;
    CanvasColor from, to;
    TGradientDirection direction = TGradientDirection::gdVertical;
    bool operator==(const FillGradient&) const = default;
};
struct Line { PointF from, to; CanvasPen pen; bool operator==(const Line&) const = default; };
// A frame along the inside of the rectangle.
struct FrameRect { RectF rect; CanvasPen pen; bool operator==(const FrameRect&) const = default; };
struct Polyline { std::vector<PointF> points; CanvasPen pen; bool operator==(const Polyline&) const = default; };
struct FillPolygon { std::vector<PointF> points; CanvasColor color; bool operator==(const FillPolygon&) const = default; };
// Inverts the pixels under the rectangle (caret, drag guides); drawing it twice restores them.
struct InvertRect { RectF rect; bool operator==(const InvertRect&) const = default; };
// Glyphs of one font and colour. positions[i] is the baseline origin of glyph i; glyph 0 draws
// nothing (a unit inside a shaped cluster). When glyphs is empty the player maps each character
// of text to its glyph and positions are per UTF-16 unit. text is what the glyphs show (a PDF
// keeps it selectable; dumps print it).
struct GlyphRun {
    GlyphFont font;
    CanvasColor color;
    std::vector<std::uint32_t> glyphs;
    std::vector<PointF> positions;
    std::u16string text;
    bool operator==(const GlyphRun&) const = default;
};
enum class TLabelAlign : std::uint8_t { laLeft, laRight, laCenter };
// A caption: anchor is the baseline point the alignment refers to.
struct Label {
    LabelFont font;
    CanvasColor color;
    PointF anchor;
    TLabelAlign align = TLabelAlign::laLeft;
    std::u16string text;
    bool operator==(const Label&) const = default;
};
struct Image {
    RectF dest;
    std::shared_ptr<const CanvasImage> image;
    bool operator==(const Image&) const = default;
};
// Copies a part of an off-screen buffer (a recorded display list in buffer coordinates) so that
// source's top-left lands at dest.
struct Blit {
    std::shared_ptr<const DisplayList> buffer;
    RectF source;
    PointF dest;
    bool operator==(const Blit&) const = default;
};
}  // namespace cmd

using CanvasCommand = std::variant<cmd::Save, cmd::Restore, cmd::Translate, cmd::Scale, cmd::Clip,
                                   cmd::FillRect, cmd::FillGradient, cmd::Line, cmd::FrameRect,
                                   cmd::Polyline, cmd::FillPolygon, cmd::InvertRect, cmd::GlyphRun,
                                   cmd::Label, cmd::Image, cmd::Blit>;

// What painting draws on. Every operation becomes one command; an implementation records it (a
// display list) or plays it at once (the Qt canvas). Save and Restore pair up; transform and clip
// changes last until the matching Restore.
class ICanvas {
public:
    virtual ~ICanvas() = default;
    virtual void Execute(CanvasCommand command) = 0;

    void Save() { Execute(cmd::Save{}); }
    void Restore() { Execute(cmd::Restore{}); }
    void Translate(double dx, double dy) { Execute(cmd::Translate{dx, dy}); }
    void Scale(double sx, double sy) { Execute(cmd::Scale{sx, sy}); }
    void Clip(const RectF& r) { Execute(cmd::Clip{r}); }
    void FillRect(const RectF& r, CanvasColor c) { Execute(cmd::FillRect{r, c}); }
    void FillGradient(const RectF& r, CanvasColor from, CanvasColor to, cmd::TGradientDirection d) {
        Execute(cmd::FillGradient{r, from, to, d});
    }
    void Line(PointF a, PointF b, const CanvasPen& pen) { Execute(cmd::Line{a, b, pen}); }
    void FrameRect(const RectF& r, const CanvasPen& pen) { Execute(cmd::FrameRect{r, pen}); }
    void Polyline(std::vector<PointF> pts, const CanvasPen& pen) { Execute(cmd::Polyline{std::move(pts), pen}); }
    void FillPolygon(std::vector<PointF> pts, CanvasColor c) { Execute(cmd::FillPolygon{std::move(pts), c}); }
    void InvertRect(const RectF& r) { Execute(cmd::InvertRect{r}); }
};

// RAII pairing of Save and Restore.
class CanvasSaver {
public:
    explicit CanvasSaver(ICanvas& c, bool active = true) : canvas_(active ? &c : nullptr) {
        if (canvas_) canvas_->Save();
    }
    ~CanvasSaver() {
        if (canvas_) canvas_->Restore();
    }
    CanvasSaver(const CanvasSaver&) = delete;
    CanvasSaver& operator=(const CanvasSaver&) = delete;

private:
    ICanvas* canvas_;
};

}  // namespace lumvex
