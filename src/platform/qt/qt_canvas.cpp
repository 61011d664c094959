// QPainter player of canvas commands.
#include "platform/qt/qt_canvas.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QRawFont>

#include <cmath>
#include <map>
#include <utility>

namespace lumvex {

namespace {

QColor ToQ(CanvasColor c) { return QColor(c.r, c.g, c.b, c.a); }
QRectF ToQ(const RectF& r) { return QRectF(r.x, r.y, r.w, r.h); }
QPointF ToQ(PointF p) { return QPointF(p.x, p.y); }
QString ToQ(const std::u16string& s) {
    // fromUtf16 takes the string's 16-bit units as they are, with the size given explicitly, so
    // embedded NUL units are kept.
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// A width of zero or less gives a cosmetic pen of width 0, which Qt draws one device pixel wide
// whatever the painter's scale; positive widths scale with the transform. The flat cap ends each
// line at its endpoints instead of extending it by half the width.
QPen ToQ(const CanvasPen& pen) {
    QPen q(ToQ(pen.color));
    q.setWidthF(pen.width > 0 ? pen.width : 0);
    q.setCosmetic(pen.width <= 0);
    switch (pen.style) {
        case TPenStyle::psSolid: q.setStyle(Qt::SolidLine); break;
        case TPenStyle::psDot: q.setStyle(Qt::DotLine); break;
        case TPenStyle::psDash: q.setStyle(Qt::DashLine); break;
        case TPenStyle::psDashDot: q.setStyle(Qt::DashDotLine); break;
    }
    q.setCapStyle(Qt::FlatCap);
    return q;
}

// The raw font of a file. A raw font loaded from the file's bytes has no file behind it, and a
// PDF can then only draw its glyphs as outlines; so the file is registered with the font database
// and the database's own face is taken when its tables are those of the file (a PDF then embeds
// the font and keeps the text). Falls back to the bytes-loaded font.
QRawFont LoadRawFont(const std::string& path, double size) {
    const QString file = QString::fromStdString(path);
    QRawFont fromFile(file, size, QFont::PreferNoHinting);
    // An invalid font is returned as is, so callers only need to test isValid.
    if (!fromFile.isValid()) return fromFile;
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) return fromFile;
    QFont font(families.front());
    // The style name picks the same face when the registered family holds several styles.
    font.setStyleName(fromFile.styleName());
    // QFont takes only whole pixel sizes, at least 1; the exact size is set on the raw font
    // afterwards, e.g. 10.6 becomes 11 here and 10.6 again below.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without font merging the database cannot answer with a face from another family.
    font.setStyleStrategy(QFont::NoFontMerging);
    QRawFont registered = QRawFont::fromFont(font);
    // Matching head and cmap tables show the database face is the file's own font and not another
    // face that shares its family name.
    if (!registered.isValid() || registered.fontTable("head") != fromFile.fontTable("head") ||
        registered.fontTable("cmap") != fromFile.fontTable("cmap"))
        return fromFile;
    registered.setPixelSize(size);
    return registered;
}

// A raw font for a family when no file is named (a measurer without font files): the font
// database's choice for the family.
QRawFont RawFontForFamily(const std::u16string& family, double size) {
    QFont font(QString::fromStdU16String(family));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    // An invalid font is returned without resizing.
    if (raw.isValid()) raw.setPixelSize(size);
    return raw;
}

// Raw fonts by file (or family) and pixel size (1/64 steps). Loading a file costs a read and a
// parse; a size change clones the engine, so each (file, size) is made once. Painting is
// single-threaded.
QRawFont RawFontFor(const GlyphFont& f) {
    using Key = std::pair<std::string, long long>;
    // Keyed by font id and the size in 1/64 pixel steps, e.g. 12.3 px gives 787.
    static std::map<Key, QRawFont> cache;
    // One load per file, at the size first asked for; other sizes start from this entry.
    static std::map<std::string, QRawFont> files;
    // Sizes outside (0, 1e5), and NaN, fall back to 12 pixels.
    const double size = f.pixelSize > 0 && f.pixelSize < 1e5 ? f.pixelSize : 12;
    // The "family:" prefix keeps a family key apart from a file path.
    const std::string id = f.file.empty() ? "family:" + QString::fromStdU16String(f.family).toStdString() : f.file;
    const Key key{id, std::llround(size * 64)};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // When the map holds more than 512 entries it is dropped whole rather than trimmed.
    if (cache.size() > 512) cache.clear();
    // Family fonts go straight into the size cache; the files map holds only fonts loaded from
    // files.
    if (f.file.empty()) return cache.emplace(key, RawFontForFamily(f.family, size)).first->second;
    auto fit = files.find(f.file);
    if (fit == files.end()) {
        if (files.size() > 64) files.clear();
        fit = files.emplace(f.file, LoadRawFont(f.file, size)).first;
    }
    QRawFont sized = fit->second;
    if (sized.isValid()) sized.setPixelSize(size);
    cache.emplace(key, sized);
    return sized;
}

// Explicit glyph indexes are used when the command has them; otherwise each character of the text
// is mapped to a glyph. Either way the glyphs are drawn at the command's positions with the pen
// colour.
void DrawGlyphs(QPainter& p, const cmd::GlyphRun& g) {
    QRawFont raw = RawFontFor(g.font);
    if (!raw.isValid() || g.positions.empty()) return;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    if (!g.glyphs.empty()) {
        // Glyphs or positions beyond the shorter of the two lists are ignored.
        const std::size_t n = std::min(g.glyphs.size(), g.positions.size());
        glyphs.reserve(static_cast<qsizetype>(n));
        positions.reserve(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i) {
            // Glyph 0, the font's .notdef glyph, is skipped.
            if (g.glyphs[i] == 0) continue;
            glyphs.append(g.glyphs[i]);
            positions.append(ToQ(g.positions[i]));
        }
    } else {
        // One glyph per character; a surrogate pair takes the position of its first unit.
        const auto* units = reinterpret_cast<const QChar*>(g.text.data());
        // Positions are indexed by UTF-16 unit, so a pair uses its first unit's position and the
        // second is unused. For "a", a surrogate pair, then "b", with 4 positions, the glyphs sit
        // at positions 0, 1 and 3.
        for (std::size_t i = 0; i < g.text.size() && i < g.positions.size(); ++i) {
            const std::size_t at = i;
            int len = 1;
            if (QChar::isHighSurrogate(g.text[i]) && i + 1 < g.text.size() && QChar::isLowSurrogate(g.text[i + 1])) {
                len = 2;
                ++i;
            }
            const char16_t ch = g.text[at];
            // The len test keeps surrogate pairs out of this check.
            if (len == 1 && (ch < 32 || ch == 0xAD)) continue;  // controls and soft hyphens show nothing
            const QChar space(u' ');
            quint32 idx = 0;
            int n = 1;
            // A no-break space is drawn with the glyph of a plain space; a character whose lookup
            // fails or yields no index is dropped.
            if (!raw.glyphIndexesForChars(ch == 0xA0 ? &space : units + at, ch == 0xA0 ? 1 : len, &idx, &n) || n < 1)
                continue;
            glyphs.append(idx);
            positions.append(ToQ(g.positions[at]));
        }
    }
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // Save and restore keep the pen and the italic transform from reaching later commands.
    p.save();
    p.setPen(ToQ(g.color));
    // The shear pivots on the first glyph's baseline, so that line stays put while a point 10 px
    // above it moves 2 px right. The transform is combined with the painter's current one.
    if (g.font.syntheticItalic) {
        const double y = positions.front().y();
        QTransform t;
        t.translate(0, y);
        t.shear(-0.2, 0);
        t.translate(0, -y);
        p.setTransform(t, true);
    }
    p.drawGlyphRun(QPointF(0, 0), run);
    // Synthetic bold draws the run a second time, shifted right by pixelSize/32 and at least half
    // a pixel, e.g. 0.75 px at 24 px.
    if (g.font.syntheticBold) p.drawGlyphRun(QPointF(std::max(0.5, g.font.pixelSize / 32), 0), run);
    p.restore();
}

// Raw pixels need exactly width × height entries and positive sizes; otherwise a null image is
// returned, and the caller skips null images.
QImage ToQImage(const CanvasImage& img) {
    if (!img.pixels.empty()) {
        if (img.width <= 0 || img.height <= 0 ||
            img.pixels.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height))
            return {};
        // This QImage constructor does not copy, so the image reads img.pixels directly and is
        // only valid while img lives. Rows are width × 4 bytes with no padding.
        return QImage(reinterpret_cast<const uchar*>(img.pixels.data()), img.width, img.height,
                      img.width * 4, QImage::Format_ARGB32_Premultiplied);
    }
    if (img.encoded.empty()) return {};
    // fromRawData does not copy the bytes; the buffer and reader live only for this call.
    QByteArray bytes = QByteArray::fromRawData(img.encoded.data(), static_cast<qsizetype>(img.encoded.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);  // keeps Qt's allocation limit for hostile sizes
    return reader.read();
}

}  // namespace

QtCanvas::QtCanvas(QPainter& painter) : p_(painter) {}

// Only the Save levels this canvas opened are undone, returning the painter to its state at
// construction.
QtCanvas::~QtCanvas() {
    while (saveDepth_ > 0) {
        p_.restore();
        --saveDepth_;
    }
}

// Execute and Play both dispatch through Run; Play reads the list's commands in place.
void QtCanvas::Execute(CanvasCommand command) { Run(command); }

void QtCanvas::Play(const DisplayList& list) {
    for (const CanvasCommand& c : list.Commands()) Run(c);
}

void QtCanvas::Run(const CanvasCommand& command) {
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, cmd::Save>) {
                p_.save();
                ++saveDepth_;
            } else if constexpr (std::is_same_v<T, cmd::Restore>) {
                // A Restore with no matching Save is ignored, so states the caller saved before
                // this canvas are never popped.
                if (saveDepth_ > 0) {
                    p_.restore();
                    --saveDepth_;
                }
            } else if constexpr (std::is_same_v<T, cmd::Translate>) {
                p_.translate(v.dx, v.dy);
            } else if constexpr (std::is_same_v<T, cmd::Scale>) {
                p_.scale(v.sx, v.sy);
            } else if constexpr (std::is_same_v<T, cmd::Clip>) {
                // A new clip intersects any existing one, so nested clips only narrow; the clip
                // lasts until a Restore.
                p_.setClipRect(ToQ(v.rect), p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            } else if constexpr (std::is_same_v<T, cmd::FillRect>) {
                if (!v.rect.Empty()) p_.fillRect(ToQ(v.rect), ToQ(v.color));
            } else if constexpr (std::is_same_v<T, cmd::FillGradient>) {
                if (v.rect.Empty()) return;
                const QRectF r = ToQ(v.rect);
                // Vertical gradients run top to bottom and all others left to right, from `from`
                // at 0 to `to` at 1.
                QLinearGradient g(r.topLeft(), v.direction == cmd::TGradientDirection::gdVertical
                                                   ? r.bottomLeft()
                                                   : r.topRight());
                g.setColorAt(0, ToQ(v.from));
                g.setColorAt(1, ToQ(v.to));
                p_.fillRect(r, QBrush(g));
            } else if constexpr (std::is_same_v<T, cmd::Line>) {
                // The pen stays on the painter after this command, like the pens set by the other
                // stroking commands.
                p_.setPen(ToQ(v.pen));
                p_.drawLine(ToQ(v.from), ToQ(v.to));
            } else if constexpr (std::is_same_v<T, cmd::FrameRect>) {
                if (v.rect.Empty()) return;
                // The stroke is centred on the path, so insetting by half the width keeps it
                // inside the rect. For example, width 4 turns 0,0,100,50 into 2,2,96,46, with ink
                // covering 0 to 100. A cosmetic pen is inset 0.5 so its 1-pixel line falls on
                // pixel centres.
                const double in = v.pen.width > 0 ? v.pen.width / 2 : 0.5;
                p_.setPen(ToQ(v.pen));
                p_.setBrush(Qt::NoBrush);
                p_.drawRect(ToQ(v.rect).adjusted(in, in, -in, -in));
            } else if constexpr (std::is_same_v<T, cmd::Polyline>) {
                QPolygonF poly;
                for (PointF pt : v.points) poly << ToQ(pt);
                p_.setPen(ToQ(v.pen));
                p_.drawPolyline(poly);
            } else if constexpr (std::is_same_v<T, cmd::FillPolygon>) {
                QPolygonF poly;
                for (PointF pt : v.points) poly << ToQ(pt);
                // With no pen the edge is not stroked; the brush is cleared afterwards so later
                // outlines stay unfilled.
                p_.setPen(Qt::NoPen);
                p_.setBrush(ToQ(v.color));
                p_.drawPolygon(poly);
                p_.setBrush(Qt::NoBrush);
            } else if constexpr (std::is_same_v<T, cmd::InvertRect>) {
                // Only raster devices can invert; a PDF or printer never shows a caret.
                if (v.rect.Empty() || !p_.paintEngine() ||
                    !p_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
                    return;
                // XOR with white flips each colour channel, so inverting the same rect twice
                // restores it. The previous composition mode is put back.
                const auto mode = p_.compositionMode();
                p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p_.fillRect(ToQ(v.rect), Qt::white);
                p_.setCompositionMode(mode);
            } else if constexpr (std::is_same_v<T, cmd::GlyphRun>) {
                DrawGlyphs(p_, v);
            } else if constexpr (std::is_same_v<T, cmd::Label>) {
                if (v.text.empty()) return;
                QFont font(ToQ(v.font.family));
                // QFont takes only whole pixel sizes, at least 1.
                font.setPixelSize(std::max(1, static_cast<int>(std::lround(v.font.pixelSize))));
                font.setBold(v.font.bold);
                const QString text = ToQ(v.text);
                QPointF at = ToQ(v.anchor);
                if (v.align != cmd::TLabelAlign::laLeft) {
                    // The width is measured with the target device's metrics. Right alignment
                    // shifts by the full width and centring by half: width 40 centred at x 100
                    // draws from 80. The anchor is the baseline start.
                    const double w = QFontMetricsF(font, p_.device()).horizontalAdvance(text);
                    at.rx() -= v.align == cmd::TLabelAlign::laRight ? w : w / 2;
                }
                p_.setFont(font);
                p_.setPen(ToQ(v.color));
                p_.drawText(at, text);
            } else if constexpr (std::is_same_v<T, cmd::Image>) {
                // A missing image or an empty destination draws nothing; the image is scaled to
                // fill dest.
                if (!v.image || v.dest.Empty()) return;
                const QImage img = ToQImage(*v.image);
                if (!img.isNull()) p_.drawImage(ToQ(v.dest), img);
            } else if constexpr (std::is_same_v<T, cmd::Blit>) {
                // A blit plays another display list so that its source rect lands on dest. The
                // depth limit of 4 stops a buffer that contains itself from recursing without end.
                if (!v.buffer || v.source.Empty() || blitDepth_ >= 4) return;
                p_.save();
                // Shifting by dest minus source moves the source origin onto dest, e.g. source
                // (10,10) and dest (100,50) give (90,40).
                p_.translate(v.dest.x - v.source.x, v.dest.y - v.source.y);
                // The clip is set after the translate, so it is given in the buffer's coordinates
                // and shows only the source region.
                p_.setClipRect(ToQ(v.source), p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
                ++blitDepth_;
                // The inner canvas shares the painter but counts its own saves; its destructor
                // closes any the buffer left open before the restore below.
                QtCanvas inner(p_);
                inner.blitDepth_ = blitDepth_;
                inner.Play(*v.buffer);
                --blitDepth_;
                p_.restore();
            }
        },
        command);
}

// The temporary canvas's destructor closes any Save levels the list leaves open.
void PlayOnPainter(const DisplayList& list, QPainter& painter) {
    QtCanvas canvas(painter);
    canvas.Play(list);
}

}  // namespace lumvex
