// Display list replay and the text player.
#include "base/display_list.h"

#include <cmath>
#include <cstdio>

#include "base/unicode.h"

namespace lumvex {

// Hands each command to the canvas in list order; an empty list leaves the canvas untouched.
void PlayDisplayList(const DisplayList& list, ICanvas& canvas) {
    for (const CanvasCommand& c : list.Commands()) canvas.Execute(c);
}

namespace {

// A number with at most two decimals and no trailing zeros ("12", "0.5", "-3.25").
std::string Num(double v) {
    if (!std::isfinite(v)) return "nan";
    // Rounds half away from zero to two decimals before printing: 3.14159 becomes 314.159, rounds
    // to 314, and prints as "3.14".
    const double r = std::round(v * 100) / 100;
    char buf[64];
    // A value that rounds to zero, such as -0.004 giving -0.0, is printed as plain 0.0 so the text
    // never reads "-0".
    std::snprintf(buf, sizeof buf, "%.2f", r == 0 ? 0.0 : r);
    // %.2f always leaves two decimals, so the stripping below stops at the dot at the latest:
    // "12.50" becomes "12.5" and "3.00" becomes "3".
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Color(CanvasColor c) {
    char buf[16];
    // Full alpha drops the alpha byte: (255, 0, 0, 255) prints "#ff0000", while alpha 128 prints
    // "#ff000080".
    if (c.a == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

std::string Rect(const RectF& r) { return Num(r.x) + " " + Num(r.y) + " " + Num(r.w) + " " + Num(r.h); }
std::string Point(PointF p) { return Num(p.x) + "," + Num(p.y); }
std::string Quoted(std::u16string_view t) { return "\"" + Utf16ToUtf8(t) + "\""; }

std::string Pen(const CanvasPen& p) {
    static const char* const kStyles[] = {"solid", "dot", "dash", "dashdot"};
    // The style's underlying value indexes kStyles directly, so it has to lie in 0..3.
    return Color(p.color) + " " + Num(p.width) + " " + kStyles[static_cast<int>(p.style)];
}

// Appends one line per command to out, each prefixed by indent; depth counts blit nesting and
// indent grows two spaces per level.
void DumpInto(const DisplayList& list, TGlyphDumpMode mode, const std::string& indent, int depth,
              std::string& out) {
    for (const CanvasCommand& c : list.Commands()) {
        out += indent;
        // Any command type not named in the chain below still gets its indent and line end, so it
        // prints as a line holding only the indent.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, cmd::Save>) {
                    out += "save";
                } else if constexpr (std::is_same_v<T, cmd::Restore>) {
                    out += "restore";
                } else if constexpr (std::is_same_v<T, cmd::Translate>) {
                    out += "translate " + Num(v.dx) + " " + Num(v.dy);
                } else if constexpr (std::is_same_v<T, cmd::Scale>) {
                    out += "scale " + Num(v.sx) + " " + Num(v.sy);
                } else if constexpr (std::is_same_v<T, cmd::Clip>) {
                    out += "clip " + Rect(v.rect);
                } else if constexpr (std::is_same_v<T, cmd::FillRect>) {
                    out += "fill " + Rect(v.rect) + " " + Color(v.color);
                } else if constexpr (std::is_same_v<T, cmd::FillGradient>) {
                    out += "gradient " + Rect(v.rect) + " " + Color(v.from) + " " + Color(v.to) +
                           (v.direction == cmd::TGradientDirection::gdVertical ? " vertical" : " horizontal");
                } else if constexpr (std::is_same_v<T, cmd::Line>) {
                    out += "line " + Point(v.from) + " " + Point(v.to) + " " + Pen(v.pen);
                } else if constexpr (std::is_same_v<T, cmd::FrameRect>) {
                    out += "frame " + Rect(v.rect) + " " + Pen(v.pen);
                } else if constexpr (std::is_same_v<T, cmd::Polyline>) {
                    out += "polyline " + Pen(v.pen);
                    for (PointF p : v.points) out += " " + Point(p);
                } else if constexpr (std::is_same_v<T, cmd::FillPolygon>) {
                    out += "polygon " + Color(v.color);
                    for (PointF p : v.points) out += " " + Point(p);
                } else if constexpr (std::is_same_v<T, cmd::InvertRect>) {
                    out += "invert " + Rect(v.rect);
                } else if constexpr (std::is_same_v<T, cmd::GlyphRun>) {
                    out += "glyphs " + Quoted(v.font.family) + " " + Num(v.font.pixelSize);
                    if (v.font.syntheticBold) out += " +bold";
                    if (v.font.syntheticItalic) out += " +italic";
                    out += " " + Color(v.color);
                    // gdAllPositions prints every glyph origin; otherwise only the first is
                    // printed, and a run with no positions prints none.
                    if (mode == TGlyphDumpMode::gdAllPositions) {
                        for (PointF p : v.positions) out += " " + Point(p);
                    } else if (!v.positions.empty()) {
                        out += " " + Point(v.positions.front());
                    }
                    out += " " + Quoted(v.text);
                } else if constexpr (std::is_same_v<T, cmd::Label>) {
                    // Like kStyles, kAlign is indexed by the alignment's underlying value, which
                    // must lie in 0..2.
                    static const char* const kAlign[] = {"left", "right", "center"};
                    out += "label " + Quoted(v.font.family) + " " + Num(v.font.pixelSize) +
                           (v.font.bold ? " bold " : " ") + kAlign[static_cast<int>(v.align)] + " " +
                           Point(v.anchor) + " " + Color(v.color) + " " + Quoted(v.text);
                } else if constexpr (std::is_same_v<T, cmd::Image>) {
                    out += "image " + Rect(v.dest);
                    // A null image prints only the destination rectangle.
                    if (v.image) out += " " + std::to_string(v.image->width) + "x" + std::to_string(v.image->height);
                } else if constexpr (std::is_same_v<T, cmd::Blit>) {
                    out += "blit " + Rect(v.source) + " -> " + Point(v.dest);
                    // Nested buffers expand only while depth is below 4, so a blit reached at
                    // depth 4 prints only its header line.
                    if (v.buffer && depth < 4) {
                        out += "\n";
                        DumpInto(*v.buffer, mode, indent + "  ", depth + 1, out);
                        // The nested dump ends with a newline (or, for an empty buffer, the one
                        // just added); removing it lets the newline after this command close the
                        // block without a blank line.
                        if (!out.empty() && out.back() == '\n') out.pop_back();
                    }
                }
            },
            c);
        out += "\n";
    }
}

}  // namespace

std::string DumpDisplayList(const DisplayList& list, TGlyphDumpMode mode) {
    std::string out;
    // Starts at depth 0 with no indent; every line, the last included, ends in "\n", and an empty
    // list yields an empty string.
    DumpInto(list, mode, "", 0, out);
    return out;
}

}  // namespace lumvex
