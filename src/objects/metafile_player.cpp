// Windows and enhanced metafile records played onto a canvas: lines, polygons, rectangles,
// ellipses, pens, brushes, text and device-independent bitmaps; every other record is skipped.
#include "objects/metafile_player.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace lumvex {

namespace {

struct Reader {
    std::string_view d;
    // Has answers whether n bytes fit at p. It is written as n <= size - p so that p + n cannot
    // wrap. The readers below are unchecked little-endian loads, so callers must check Has first.
    bool Has(std::size_t p, std::size_t n) const { return p <= d.size() && n <= d.size() - p; }
    std::uint32_t U16(std::size_t p) const {
        return static_cast<unsigned char>(d[p]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 1])) << 8);
    }
    std::uint32_t U32(std::size_t p) const { return U16(p) | (U16(p + 2) << 16); }
    int S16(std::size_t p) const { return static_cast<std::int16_t>(U16(p)); }
    int S32(std::size_t p) const { return static_cast<std::int32_t>(U32(p)); }
};

// A colour reference holds red in the low byte, then green and blue; the top byte is dropped.
CanvasColor ColorRef(std::uint32_t c) { return CanvasColor::FromBgr(c & 0xFFFFFF); }

// A GDI object of the metafile's table.
struct GdiObject {
    // kind decides which part of State a Select replaces. Other entries only hold a table slot,
    // and null marks a pen or brush that draws nothing.
    enum Kind { Pen, Brush, Font, Other } kind = Other;
    CanvasColor color;
    double width = 0;
    bool null = false;
    double fontHeight = 0;
};

// The drawing state that SaveDC copies and RestoreDC brings back. It starts with a black pen, a
// white brush, a 12-unit font and black text, and with no window until a header or record sets
// one.
struct State {
    GdiObject pen{GdiObject::Pen, CanvasColor{0, 0, 0, 255}, 0, false, 0};
    GdiObject brush{GdiObject::Brush, CanvasColor{255, 255, 255, 255}, 0, false, 0};
    double fontHeight = 12;
    CanvasColor textColor{0, 0, 0, 255};
    double wox = 0, woy = 0, wex = 0, wey = 0;  // window origin and extent (logical units)
    PointF cur;
};

// Everything one play needs: the canvas, the target, the state and the object table.
class Player {
public:
    Player(ICanvas& c, const RectF& dest) : FCanvas(c), FDest(dest) {}

    // A zero extent means no window. Map then divides by 1, and ScaleX and ScaleY answer 0.
    void SetWindow(double ox, double oy, double ex, double ey) {
        S.wox = ox, S.woy = oy, S.wex = ex, S.wey = ey;
    }
    bool HasWindow() const { return S.wex != 0 && S.wey != 0; }

    // Maps logical to canvas coordinates. With window origin 0, extent 1000 and a 200-wide target
    // at x 10, logical x 500 maps to 10 + 500 * 200 / 1000 = 110. A negative extent flips the
    // axis.
    PointF Map(double x, double y) const {
        const double ex = S.wex != 0 ? S.wex : 1, ey = S.wey != 0 ? S.wey : 1;
        return {FDest.x + (x - S.wox) * FDest.w / ex, FDest.y + (y - S.woy) * FDest.h / ey};
    }
    double ScaleX(double v) const { return S.wex != 0 ? std::fabs(v * FDest.w / S.wex) : 0; }
    double ScaleY(double v) const { return S.wey != 0 ? std::fabs(v * FDest.h / S.wey) : 0; }

    // Pen widths of 1 or less become 0 on the canvas. Wider pens are scaled by the horizontal
    // factor, so width 10 with extent 1000 drawn onto 200 pixels is 2 pixels wide.
    CanvasPen Pen() const { return {S.pen.color, S.pen.width > 1 ? ScaleX(S.pen.width) : 0, TPenStyle::psSolid}; }

    // Fills only closed shapes of three or more points with a non-null brush, then outlines with
    // the pen, repeating the first point to close the outline. Fewer than two points draw nothing.
    void Polygon(std::vector<PointF> pts, bool closed) {
        if (pts.size() < 2) return;
        if (closed && !S.brush.null && pts.size() >= 3) {
            FCanvas.FillPolygon(pts, S.brush.color);
            FDrawn = true;
        }
        if (!S.pen.null) {
            if (closed) pts.push_back(pts.front());
            FCanvas.Polyline(std::move(pts), Pen());
            FDrawn = true;
        }
    }
    void Rect(double l, double t, double r, double b) {
        const PointF a = Map(l, t), z = Map(r, b);
        // Corners are normalised, so a flipped window still gives a positive width and height.
        const RectF rc{std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
        if (!S.brush.null) FCanvas.FillRect(rc, S.brush.color);
        if (!S.pen.null) FCanvas.FrameRect(rc, Pen());
        FDrawn = true;
    }
    void Ellipse(double l, double t, double r, double b) {
        std::vector<PointF> pts;
        // The ellipse is approximated by 36 points, one every 10 degrees, computed in logical
        // units before mapping and drawn as a closed polygon.
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        for (int i = 0; i < 36; ++i) {
            const double a = i * 3.14159265358979 / 18;
            pts.push_back(Map(cx + rx * std::cos(a), cy + ry * std::sin(a)));
        }
        Polygon(std::move(pts), true);
    }
    void LineTo(double x, double y) {
        const PointF to = Map(x, y);
        // The current position moves even when the pen is null.
        if (!S.pen.null) {
            FCanvas.Line(S.cur, to, Pen());
            FDrawn = true;
        }
        S.cur = to;
    }
    void Text(double x, double y, std::u16string text) {
        if (text.empty()) return;
        cmd::Label l;
        l.font.family = u"Arial";
        // Text uses a fixed family. The logical font height is scaled vertically and kept at least
        // 1 pixel. The anchor sits 0.8 of that size below the given point, as an approximate
        // baseline.
        l.font.pixelSize = std::max(1.0, ScaleY(S.fontHeight));
        l.color = S.textColor;
        const PointF p = Map(x, y);
        l.anchor = {p.x, p.y + l.font.pixelSize * 0.8};
        l.text = std::move(text);
        FCanvas.Execute(std::move(l));
        FDrawn = true;
    }
    // A packed DIB drawn into a logical rectangle.
    void Dib(std::string_view dib, double x, double y, double w, double h) {
        // The DIB is wrapped in a 14-byte BMP file header, so the canvas receives a complete file.
        if (dib.size() < 16) return;
        Reader r{dib};
        const std::uint32_t hsize = r.U32(0);
        if (hsize < 12 || hsize > dib.size()) return;
        // Core headers keep the bit count at offset 10, others at 14. Without a stated colour
        // count, up to 8 bits per pixel use a full palette of 2 to the power of the bit count
        // entries.
        unsigned bpp = hsize == 12 ? r.U16(10) : r.U16(14);
        std::uint64_t colours = hsize >= 36 ? r.U32(32) : 0;
        if (colours == 0 && bpp <= 8) colours = 1ull << bpp;
        // A 40-byte header with compression 3 is followed by three 4-byte colour masks.
        const std::uint64_t masks = hsize == 40 && (r.U32(16) == 3) ? 12 : 0;
        // The bits start after the file header, DIB header, masks and palette. For example a
        // 40-byte header at 8 bits with no colour count gives 14 + 40 + 0 + 256 * 4 = 1078. Core
        // headers use 3-byte palette entries.
        const std::uint64_t offset = 14 + hsize + masks + std::min<std::uint64_t>(colours, 65536) * (hsize == 12 ? 3 : 4);
        auto img = std::make_shared<CanvasImage>();
        std::string& f = img->encoded;
        f = "BM";
        const std::uint64_t total = 14 + dib.size();
        // The file size, four reserved zero bytes and the bits offset are written little-endian.
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>((total >> (8 * i)) & 0xFF));
        f.append(4, '\0');
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>((offset >> (8 * i)) & 0xFF));
        f += dib;
        const PointF a = Map(x, y), z = Map(x + w, y + h);
        FCanvas.Execute(cmd::Image{{std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)}, img});
        FDrawn = true;
    }

    // The object table: creation takes the lowest free slot (Windows metafiles) or a given one.
    int Create(const GdiObject& o, int slot = -1) {
        // Without a given slot (Windows metafiles) the lowest empty entry is reused, which matches
        // how those files number objects. Enhanced metafiles pass the index from the record.
        if (slot < 0) {
            slot = 0;
            while (slot < static_cast<int>(FObjects.size()) && FObjects[static_cast<std::size_t>(slot)]) ++slot;
        }
        // Slots at kMaxObjects or beyond are refused with -1, and the object is dropped.
        if (slot >= kMaxObjects) return -1;
        if (slot >= static_cast<int>(FObjects.size())) FObjects.resize(static_cast<std::size_t>(slot) + 1);
        FObjects[static_cast<std::size_t>(slot)] = o;
        return slot;
    }
    void Select(std::uint32_t index) {
        // Indices with the top bit set name stock objects. Numbers 0 to 4 are brushes from white
        // through greys to black, 5 is the null brush, 6 and 7 are white and black pens, and 8 is
        // the null pen. Others are ignored.
        if (index & 0x80000000u) {  // stock objects
            const std::uint32_t n = index & 0x7FFFFFFFu;
            static constexpr std::uint8_t kGrey[] = {255, 192, 128, 64, 0};
            if (n <= 4) S.brush = {GdiObject::Brush, CanvasColor::Rgb(kGrey[n], kGrey[n], kGrey[n]), 0, false, 0};
            else if (n == 5) S.brush.null = true;
            else if (n == 6 || n == 7) S.pen = {GdiObject::Pen, n == 6 ? CanvasColor::Rgb(255, 255, 255) : CanvasColor::Rgb(0, 0, 0), 0, false, 0};
            else if (n == 8) S.pen.null = true;
            return;
        }
        // Unknown or deleted indices leave the state as it is, and a font only changes the text
        // height.
        if (index >= FObjects.size() || !FObjects[index]) return;
        const GdiObject& o = *FObjects[index];
        if (o.kind == GdiObject::Pen) S.pen = o;
        else if (o.kind == GdiObject::Brush) S.brush = o;
        else if (o.kind == GdiObject::Font) S.fontHeight = o.fontHeight;
    }
    void Delete(std::uint32_t index) {
        if (index < FObjects.size()) FObjects[index].reset();
    }
    void SaveDC() {
        // At most 64 states are kept. Further saves are ignored, and restoring with nothing saved
        // does nothing.
        if (FSaved.size() < 64) FSaved.push_back(S);
    }
    void RestoreDC() {
        if (FSaved.empty()) return;
        S = FSaved.back();
        FSaved.pop_back();
    }

    State S;
    bool FDrawn = false;

private:
    static constexpr int kMaxObjects = 65536;
    ICanvas& FCanvas;
    RectF FDest;
    std::vector<std::optional<GdiObject>> FObjects;
    std::vector<State> FSaved;
};

std::u16string Latin1(std::string_view s) {
    std::u16string r;
    // Each byte becomes a code unit of the same value.
    for (unsigned char c : s) r.push_back(c);
    return r;
}

// Cubic Bezier segments (start point, then three points each) flattened into a polyline.
std::vector<PointF> Flatten(const std::vector<PointF>& p) {
    std::vector<PointF> out;
    if (p.empty()) return out;
    out.push_back(p[0]);
    // Each segment takes the previous end point and the next three points and adds 8 evenly spaced
    // samples, so 1 + 3n points become 1 + 8n. A trailing group of fewer than three points is
    // ignored.
    for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
        const PointF a = out.back(), b = p[i], c = p[i + 1], d = p[i + 2];
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1 - t;
            out.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                           u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
        }
    }
    return out;
}

// ---------------------------------------------------------------- Windows metafiles

bool PlayWmf(std::string_view bytes, Player& pl) {
    Reader r{bytes};
    std::size_t p = 0;
    // A placeable header sets the window from its bounding box and moves the standard header to
    // offset 22.
    if (r.Has(0, 22) && r.U32(0) == 0x9AC6CDD7u) {
        const int l = r.S16(6), t = r.S16(8), rr = r.S16(10), b = r.S16(12);
        pl.SetWindow(l, t, rr - l, b - t);
        p = 22;
    }
    // The standard 18-byte header must state a header size of 9 words.
    if (!r.Has(p, 18) || r.U16(p + 2) != 9) return false;
    p += 18;
    // Records are bounded both by QzMaxMetafileRecords and by the buffer. Each starts with its
    // size in 16-bit words and its function number, so the byte size must cover at least those 6
    // header bytes.
    for (int n = 0; n < QzMaxMetafileRecords && r.Has(p, 6); ++n) {
        const std::uint64_t size = 2ull * r.U32(p);
        const unsigned fn = r.U16(p + 4);
        // A bad size ends play, and whatever was drawn so far counts.
        if (size < 6 || size > bytes.size() - p) break;
        const std::size_t a = p + 6;  // parameters
        const std::size_t end = p + static_cast<std::size_t>(size);
        // has checks parameters against the record's own end, not only the buffer.
        auto has = [&](std::size_t n2) { return a + n2 <= end; };
        switch (fn) {
            case 0x0000: return pl.FDrawn;
            // Parameters are stored last first, so y comes before x in each pair.
            case 0x020B: if (has(4)) pl.SetWindow(r.S16(a + 2), r.S16(a), pl.S.wex, pl.S.wey); break;
            case 0x020C: if (has(4)) pl.SetWindow(pl.S.wox, pl.S.woy, r.S16(a + 2), r.S16(a)); break;
            case 0x0214: if (has(4)) pl.S.cur = pl.Map(r.S16(a + 2), r.S16(a)); break;
            case 0x0213: if (has(4)) pl.LineTo(r.S16(a + 2), r.S16(a)); break;
            case 0x041B: if (has(8)) pl.Rect(r.S16(a + 6), r.S16(a + 4), r.S16(a + 2), r.S16(a)); break;
            case 0x061C: if (has(12)) pl.Rect(r.S16(a + 10), r.S16(a + 8), r.S16(a + 6), r.S16(a + 4)); break;  // round rect
            case 0x0418: if (has(8)) pl.Ellipse(r.S16(a + 6), r.S16(a + 4), r.S16(a + 2), r.S16(a)); break;
            case 0x0324: case 0x0325: {  // polygon, polyline
                if (!has(2)) break;
                const std::size_t count = r.U16(a);
                // Each point takes 4 bytes, so count points need 2 + 4 * count parameter bytes.
                if (!has(2 + count * 4)) break;
                std::vector<PointF> pts;
                for (std::size_t i = 0; i < count; ++i) pts.push_back(pl.Map(r.S16(a + 2 + 4 * i), r.S16(a + 4 + 4 * i)));
                pl.Polygon(std::move(pts), fn == 0x0324);
                break;
            }
            case 0x0538: {  // poly-polygon
                if (!has(2)) break;
                const std::size_t polys = r.U16(a);
                // The counts of all polygons come first, then their points one after another.
                if (!has(2 + polys * 2)) break;
                std::size_t q = a + 2 + polys * 2;
                for (std::size_t k = 0; k < polys; ++k) {
                    const std::size_t count = r.U16(a + 2 + 2 * k);
                    // A polygon whose points run past the record stops the remaining ones.
                    if (q + count * 4 > end) break;
                    std::vector<PointF> pts;
                    for (std::size_t i = 0; i < count; ++i) pts.push_back(pl.Map(r.S16(q + 4 * i), r.S16(q + 2 + 4 * i)));
                    q += count * 4;
                    pl.Polygon(std::move(pts), true);
                }
                break;
            }
            case 0x02FA:  // pen
                // A style low nibble of 5 is the null pen, the width is the x part of a point, and
                // the colour follows. A record too short still takes a slot, so later indices stay
                // aligned.
                if (has(10)) pl.Create({GdiObject::Pen, ColorRef(r.U32(a + 6)), static_cast<double>(r.S16(a + 2)), (r.U16(a) & 0xF) == 5, 0});
                else pl.Create({});
                break;
            case 0x02FC:  // brush
                // Brush style 1 is the hollow brush, stored as null.
                if (has(6)) pl.Create({GdiObject::Brush, ColorRef(r.U32(a + 2)), 0, r.U16(a) == 1, 0});
                else pl.Create({});
                break;
            case 0x02FB:  // font
                // The sign of the font height is dropped, and 12 is used when the height is
                // missing.
                pl.Create({GdiObject::Font, {}, 0, false, has(2) ? std::fabs(static_cast<double>(r.S16(a))) : 12.0});
                break;
            // These objects are never drawn with, but each takes a slot so that later objects keep
            // the file's numbering.
            case 0x00F7: case 0x06FF: case 0x01F9:  // palette, region, pattern brush: they take a slot
                pl.Create({});
                break;
            case 0x0142:  // brush from a bitmap pattern: grey stands in
                pl.Create({GdiObject::Brush, CanvasColor::Rgb(128, 128, 128), 0, false, 0});
                break;
            case 0x012D: if (has(2)) pl.Select(r.U16(a)); break;
            case 0x01F0: if (has(2)) pl.Delete(r.U16(a)); break;
            case 0x001E: pl.SaveDC(); break;
            case 0x0127: pl.RestoreDC(); break;
            case 0x0209: if (has(4)) pl.S.textColor = ColorRef(r.U32(a)); break;
            case 0x0521: {  // text out: length, string (even size), y, x
                if (!has(2)) break;
                // The string is padded to an even length. For example 5 characters take 6 bytes,
                // so y sits at a + 8 and x at a + 10.
                const std::size_t len = r.U16(a), padded = (len + 1) & ~std::size_t{1};
                if (!has(2 + padded + 4)) break;
                pl.Text(r.S16(a + 2 + padded + 2), r.S16(a + 2 + padded), Latin1(bytes.substr(a + 2, len)));
                break;
            }
            case 0x0A32: {  // extended text out: y, x, length, options, [rectangle], string
                if (!has(8)) break;
                const std::size_t len = r.U16(a + 4);
                // Options with the 2 or 4 bit set add an 8-byte rectangle before the string.
                const std::size_t s = a + 8 + ((r.U16(a + 6) & 0x6) ? 8 : 0);
                if (s + len > end) break;
                pl.Text(r.S16(a + 2), r.S16(a), Latin1(bytes.substr(s, len)));
                break;
            }
            case 0x0F43: {  // stretch DIB
                if (!has(22)) break;
                // The bitmap follows the 22 parameter bytes. Destination x, y, width and height
                // are the last four fields, read in reverse.
                pl.Dib(bytes.substr(a + 22, end - a - 22), r.S16(a + 20), r.S16(a + 18), r.S16(a + 16), r.S16(a + 14));
                break;
            }
            case 0x0B41: {  // DIB stretch blit (with a bitmap when the record is longer than its fields)
                // A record of 20 parameter bytes or fewer carries no bitmap and is skipped.
                if (!has(20) || end - a <= 20) break;
                pl.Dib(bytes.substr(a + 20, end - a - 20), r.S16(a + 18), r.S16(a + 16), r.S16(a + 14), r.S16(a + 12));
                break;
            }
            case 0x0940: {  // DIB blit
                if (!has(16) || end - a <= 16) break;
                pl.Dib(bytes.substr(a + 16, end - a - 16), r.S16(a + 14), r.S16(a + 12), r.S16(a + 10), r.S16(a + 8));
                break;
            }
            default: break;
        }
        // Every record, handled or not, advances by its own size.
        p = end;
    }
    return pl.FDrawn;
}

// ---------------------------------------------------------------- enhanced metafiles

bool IsEmfDrawing(std::uint32_t t) {
    // The record types that QzMetafileHasDrawing counts as drawing.
    return (t >= 2 && t <= 8) || (t >= 41 && t <= 47) || (t >= 83 && t <= 92) || t == 96 || t == 97 || t == 108;
}

bool PlayEmf(std::string_view bytes, Player& pl) {
    Reader r{bytes};
    // The header record must be type 1. Its inclusive bounds give the initial window, so bounds 0
    // to 99 give an extent of 100.
    if (!r.Has(0, 44) || r.U32(0) != 1) return false;
    {
        const int l = r.S32(8), t = r.S32(12), rr = r.S32(16), b = r.S32(20);
        pl.SetWindow(l, t, static_cast<double>(rr) - l + 1, static_cast<double>(b) - t + 1);
    }
    bool windowSet = false;
    std::size_t p = 0;
    for (int n = 0; n < QzMaxMetafileRecords && r.Has(p, 8); ++n) {
        const std::uint32_t type = r.U32(p), size = r.U32(p + 4);
        // Sizes must be at least 8, a multiple of 4 and inside the buffer; otherwise play ends.
        if (size < 8 || size % 4 || size > bytes.size() - p) break;
        const std::size_t end = p + size;
        auto has = [&](std::size_t off, std::size_t n2) { return p + off + n2 <= end; };
        // Reads count points of 4 bytes (16-bit) or 8 bytes (32-bit). It returns an empty result
        // when they do not fit, which callers detect by comparing the size with count.
        auto points = [&](std::size_t off, std::size_t count, bool small) {
            std::vector<PointF> pts;
            const std::size_t step = small ? 4 : 8;
            if (!has(off, count * step)) return pts;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t q = p + off + i * step;
                pts.push_back(small ? pl.Map(r.S16(q), r.S16(q + 2)) : pl.Map(r.S32(q), r.S32(q + 4)));
            }
            return pts;
        };
        switch (type) {
            case 14: return pl.FDrawn;  // end of file
            case 9:  // window extent (the first one replaces the header's bounds)
                if (has(8, 8)) {
                    // The first extent record resets the origin to 0,0 and replaces the header's
                    // bounds. Later extent records keep the current origin.
                    if (!windowSet) pl.SetWindow(0, 0, 1, 1);
                    windowSet = true;
                    pl.SetWindow(pl.S.wox, pl.S.woy, r.S32(p + 8), r.S32(p + 12));
                }
                break;
            case 10:
                if (has(8, 8)) {
                    // An origin record before any extent record keeps the header's extent.
                    if (!windowSet) pl.SetWindow(0, 0, pl.S.wex, pl.S.wey);
                    pl.SetWindow(r.S32(p + 8), r.S32(p + 12), pl.S.wex, pl.S.wey);
                }
                break;
            case 27: if (has(8, 8)) pl.S.cur = pl.Map(r.S32(p + 8), r.S32(p + 12)); break;
            case 54: if (has(8, 8)) pl.LineTo(r.S32(p + 8), r.S32(p + 12)); break;
            case 43: case 44:
                if (has(8, 16)) pl.Rect(r.S32(p + 8), r.S32(p + 12), r.S32(p + 16), r.S32(p + 20));
                break;
            case 42: if (has(8, 16)) pl.Ellipse(r.S32(p + 8), r.S32(p + 12), r.S32(p + 16), r.S32(p + 20)); break;
            case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89: {
                if (!has(24, 4)) break;
                const bool small = type >= 85;
                const std::uint32_t count = r.U32(p + 24);
                std::vector<PointF> pts = points(28, count, small);
                if (pts.size() != count) break;
                // Types 85 to 89 are the 16-bit forms of 2 to 6, so subtracting 83 maps them onto
                // the same kinds.
                const std::uint32_t kind = small ? type - 83 : type;  // 2 bezier, 3 polygon, 4 polyline, 5 bezierto, 6 polylineto
                // The "to" forms start at the current position and leave it at their last point.
                if (kind == 5 || kind == 6) pts.insert(pts.begin(), pl.S.cur);
                if (kind == 2 || kind == 5) pts = Flatten(pts);
                if (!pts.empty() && (kind == 5 || kind == 6)) pl.S.cur = pts.back();
                pl.Polygon(std::move(pts), kind == 3);
                break;
            }
            case 7: case 8: case 90: case 91: {
                if (!has(24, 8)) break;
                const bool small = type >= 90;
                const std::uint32_t polys = r.U32(p + 24), total = r.U32(p + 28);
                // The polygon counts come first, then all points, and the counts may not add up to
                // more than total.
                if (!has(32, static_cast<std::size_t>(polys) * 4)) break;
                std::size_t off = 32 + static_cast<std::size_t>(polys) * 4;
                std::uint64_t used = 0;
                for (std::uint32_t k = 0; k < polys; ++k) {
                    const std::uint32_t count = r.U32(p + 32 + 4 * k);
                    used += count;
                    if (used > total) break;
                    std::vector<PointF> pts = points(off, count, small);
                    if (pts.size() != count) break;
                    off += static_cast<std::size_t>(count) * (small ? 4 : 8);
                    pl.Polygon(std::move(pts), type == 8 || type == 91);
                }
                break;
            }
            case 38:  // pen
                // The pen index is at 8, the style at 12, the width (as the x of a point) at 16
                // and the colour at 24.
                if (has(8, 20)) pl.Create({GdiObject::Pen, ColorRef(r.U32(p + 24)), static_cast<double>(r.S32(p + 16)), (r.U32(p + 12) & 0xF) == 5, 0}, static_cast<int>(r.U32(p + 8)));
                break;
            case 95:  // extended pen
                // The extended pen keeps its style at 28, its width at 32 and its colour at 40.
                if (has(8, 36)) pl.Create({GdiObject::Pen, ColorRef(r.U32(p + 40)), static_cast<double>(r.U32(p + 32)), (r.U32(p + 28) & 0xF) == 5, 0}, static_cast<int>(r.U32(p + 8)));
                break;
            case 39:  // brush
                if (has(8, 16)) pl.Create({GdiObject::Brush, ColorRef(r.U32(p + 16)), 0, r.U32(p + 12) == 1, 0}, static_cast<int>(r.U32(p + 8)));
                break;
            case 82:  // font
                // The font height is the first logical font field after the index, taken without
                // its sign.
                if (has(8, 8)) pl.Create({GdiObject::Font, {}, 0, false, std::fabs(static_cast<double>(r.S32(p + 12)))}, static_cast<int>(r.U32(p + 8)));
                break;
            case 37: if (has(8, 4)) pl.Select(r.U32(p + 8)); break;
            case 40: if (has(8, 4)) pl.Delete(r.U32(p + 8)); break;
            case 33: pl.SaveDC(); break;
            case 34: pl.RestoreDC(); break;
            case 24: if (has(8, 4)) pl.S.textColor = ColorRef(r.U32(p + 8)); break;
            case 84: {  // text (UTF-16)
                // The reference point sits at 36 and 40, and the character count and the string
                // offset (from the record start) at 44 and 48.
                if (!has(36, 40)) break;
                const int x = r.S32(p + 36), y = r.S32(p + 40);
                const std::uint32_t chars = r.U32(p + 44), off = r.U32(p + 48);
                if (off < 8 || !has(off, static_cast<std::size_t>(chars) * 2)) break;
                std::u16string text;
                for (std::uint32_t i = 0; i < chars; ++i) text.push_back(static_cast<char16_t>(r.U16(p + off + 2 * i)));
                pl.Text(x, y, std::move(text));
                break;
            }
            case 81: {  // stretched DIB
                if (!has(8, 72)) break;
                const std::uint32_t offBmi = r.U32(p + 48), cbBmi = r.U32(p + 52), offBits = r.U32(p + 56), cbBits = r.U32(p + 60);
                // Both blocks must lie inside the record, and the bits must follow the header.
                if (!has(offBmi, cbBmi) || !has(offBits, cbBits) || offBits < offBmi + cbBmi) break;
                // Header and colours, then the bits, as one packed DIB.
                std::string dib(bytes.substr(p + offBmi, cbBmi));
                dib += bytes.substr(p + offBits, cbBits);
                // Destination x and y are at 24 and 28, width and height at 72 and 76.
                pl.Dib(dib, r.S32(p + 24), r.S32(p + 28), r.S32(p + 72), r.S32(p + 76));
                break;
            }
            default: break;
        }
        p = end;
    }
    return pl.FDrawn;
}

}  // namespace

bool QzPlayMetafile(std::string_view bytes, TQzImageFormat format, ICanvas& canvas, const RectF& dest) {
    // A fresh Player per call, so no object table or state carries over between plays. Formats
    // other than the two metafiles answer false.
    Player pl(canvas, dest);
    if (format == TQzImageFormat::Wmf) return PlayWmf(bytes, pl);
    if (format == TQzImageFormat::Emf) return PlayEmf(bytes, pl);
    return false;
}

bool QzMetafileHasDrawing(std::string_view bytes, TQzImageFormat format) {
    Reader r{bytes};
    if (format == TQzImageFormat::Emf) {
        std::size_t p = 0;
        for (int n = 0; n < QzMaxMetafileRecords && r.Has(p, 8); ++n) {
            const std::uint32_t type = r.U32(p), size = r.U32(p + 4);
            // Only record types are scanned, nothing is played. The type is tested before the
            // size, so a drawing record counts even when its size field ends the walk.
            if (IsEmfDrawing(type)) return true;
            if (size < 8 || size > bytes.size() - p) break;
            p += size;
        }
        return false;
    }
    if (format != TQzImageFormat::Wmf) return false;
    // The placeable header is skipped when present, and then the 18-byte standard header is
    // skipped without being read.
    std::size_t p = r.Has(0, 4) && r.U32(0) == 0x9AC6CDD7u ? 22 : 0;
    p += 18;
    for (int n = 0; n < QzMaxMetafileRecords && r.Has(p, 6); ++n) {
        const std::uint64_t size = 2ull * r.U32(p);
        const unsigned fn = r.U16(p + 4);
        // The function numbers counted as drawing.
        static constexpr unsigned kDrawing[] = {0x0213, 0x041B, 0x061C, 0x0418, 0x0324, 0x0325, 0x0538, 0x0521, 0x0A32,
                                                0x0817, 0x081A, 0x0A24};
        for (unsigned d : kDrawing)
            if (fn == d) return true;
        if (size < 6 || size > bytes.size() - p) break;
        p += static_cast<std::size_t>(size);
    }
    return false;
}

}  // namespace lumvex
