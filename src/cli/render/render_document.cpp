// PDF and PNG output of formatted pages through the QPainter canvas.
#include "cli/render/render_document.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "layout/document_layout.h"
#include "layout/paint_page.h"
#include "platform/qt/qt_canvas.h"

namespace lumvex {

namespace {

// The largest picture side and area we make (a page at an absurd resolution is refused).
constexpr std::int64_t kMaxSide = 30000;
// With QImage::Format_RGB32 at 4 bytes a pixel, this caps one image at 800 MB. The side limit
// alone would allow 30000 × 30000, that is 900 million pixels.
constexpr std::int64_t kMaxPixels = 200'000'000;

// Clamps the requested range to the document. With 5 pages, FirstPage 0 becomes 1, and LastPage 9
// or 0 becomes 5. FirstPage 7 leaves first 7 > last 5, which prints "7-9 (the document has 5)" and
// returns false. An empty document always fails.
bool PageRange(const TQzDocumentLayout& layout, const TQzRenderOptions& o, int& first, int& last, std::FILE* err) {
    const int count = layout.PageCount();
    first = std::max(1, o.FirstPage);
    last = o.LastPage > 0 ? std::min(o.LastPage, count) : count;
    if (count == 0 || first > last) {
        std::fprintf(err, "lumvex-cli: no pages in the range %d-%d (the document has %d)\n", o.FirstPage,
                     o.LastPage > 0 ? o.LastPage : count, count);
        return false;
    }
    return true;
}

// Converts a length in pixels from one resolution to another. For example, 4800 px at 600 ppi is
// 4800 * 96 / 600 = 768 px at 96 dpi. max(1, from) keeps a zero resolution from causing a division
// by zero.
double Scaled(int px, int from, int to) { return static_cast<double>(px) * to / std::max(1, from); }

// Prints the wall time from t0 up to this call, and only when -timings was given.
void Timing(const TQzRenderOptions& o, std::FILE* err, int page, std::chrono::steady_clock::time_point t0) {
    if (!o.Timings) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(err, "page %d: %.3f ms\n", page, ms);
}

}  // namespace

// QSaveFile writes to a temporary file and replaces out only on commit, so a failure halfway
// leaves any earlier file at that path unchanged.
bool QzRenderPdf(TQzDocumentLayout& layout, const std::string& out, const TQzRenderOptions& o, std::FILE* err) {
    int first = 0, last = 0;
    if (!PageRange(layout, o, first, last, err)) return false;
    QSaveFile file(QString::fromStdString(out));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(err, "lumvex-cli: cannot write '%s': %s\n", out.c_str(), file.errorString().toStdString().c_str());
        return false;
    }
    const TQzVirtPageList& pages = layout.Pages();
    // The PDF's user space at the layout resolution: layout pixels map one to one.
    const int res = std::max(1, pages[static_cast<size_t>(first - 1)]->FXPixelsPerInch);
    QPdfWriter writer(&file);
    writer.setResolution(res);
    writer.setCreator(QStringLiteral("Lumvex"));
    TQzPagePainter painter(layout);
    QPainter p;
    for (int nr = first; nr <= last; ++nr) {
        const TQzVirtPage& pg = *pages[static_cast<size_t>(nr - 1)];
        // Each page keeps its own size and orientation (points are twips / 20).
        const QPageSize size(QSizeF(std::max(1, pg.FPageWidth) / 20.0, std::max(1, pg.FPageHeight) / 20.0),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        // The layout has to be set before begin() or newPage() so that it applies to the page
        // being opened. The size itself already carries the orientation, which is why Portrait is
        // always used.
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // The QPainter is started once on the writer, and that call opens the first page. Each
        // later page is opened with newPage() on the same painter.
        if (nr == first) {
            if (!p.begin(&writer)) {
                std::fprintf(err, "lumvex-cli: cannot write '%s'\n", out.c_str());
                return false;
            }
        } else if (!writer.newPage()) {
            std::fprintf(err, "lumvex-cli: cannot add page %d to '%s'\n", nr, out.c_str());
            return false;
        }
        const auto t0 = std::chrono::steady_clock::now();
        QtCanvas canvas(p);
        // The target rectangle is the page's pixel size converted to the PDF resolution. The flags
        // mark printer output for PDF export.
        painter.PaintRTFPage(nr - 1, 0, 0, Scaled(pg.FWidth, pg.FXPixelsPerInch, res),
                             Scaled(pg.FHeight, pg.FYPixelsPerInch, res), canvas, qzpOutputToPrinter | qzpInPaintForPdfExport,
                             res, res, -1, -1, 0, &pg);
        Timing(o, err, nr, t0);
    }
    // The painter must end before commit so that the PDF is complete when the temporary file
    // replaces out.
    p.end();
    if (!file.commit()) {
        std::fprintf(err, "lumvex-cli: cannot write '%s': %s\n", out.c_str(), file.errorString().toStdString().c_str());
        return false;
    }
    return true;
}

// Each page is a separate file. A failure stops the loop, and any PNG files already written stay
// on disk.
bool QzRenderPng(TQzDocumentLayout& layout, const std::string& out, const TQzRenderOptions& o, std::FILE* err) {
    int first = 0, last = 0;
    if (!PageRange(layout, o, first, last, err)) return false;
    std::string stem = out;
    // The extension is compared without regard to case, so "Out.PNG" gives the stem "Out" and the
    // files "Out-1.png", "Out-2.png". Any other name is kept whole, so "out" gives "out-1.png".
    if (stem.size() >= 4) {
        std::string ext = stem.substr(stem.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".png") stem.resize(stem.size() - 4);
    }
    const TQzVirtPageList& pages = layout.Pages();
    TQzPagePainter painter(layout);
    for (int nr = first; nr <= last; ++nr) {
        const TQzVirtPage& pg = *pages[static_cast<size_t>(nr - 1)];
        // For example, a page 4800 px wide at 600 ppi rendered at -dpi 96 is llround(768.0) = 768
        // px wide.
        const std::int64_t w = std::llround(Scaled(pg.FWidth, pg.FXPixelsPerInch, o.Dpi));
        const std::int64_t h = std::llround(Scaled(pg.FHeight, pg.FYPixelsPerInch, o.Dpi));
        // Each side is at most 30000 before the multiplication, so w * h fits easily in 64 bits.
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
            std::fprintf(err, "lumvex-cli: page %d would be %lldx%lld pixels at %d dpi: too large\n", nr,
                         static_cast<long long>(w), static_cast<long long>(h), o.Dpi);
            return false;
        }
        QImage img(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
        // PNG stores resolution per metre: 96 / 0.0254 ≈ 3779.5, which rounds to 3780.
        img.setDotsPerMeterX(static_cast<int>(std::lround(o.Dpi / 0.0254)));
        img.setDotsPerMeterY(static_cast<int>(std::lround(o.Dpi / 0.0254)));
        // Memory in a new QImage is not initialised, and painting covers only what the page draws,
        // so the white background has to be filled first.
        img.fill(Qt::white);
        const auto t0 = std::chrono::steady_clock::now();
        {
            QPainter p(&img);
            QtCanvas canvas(p);
            painter.PaintRTFPage(nr - 1, 0, 0, static_cast<double>(w), static_cast<double>(h), canvas, qzpOutputToPrinter,
                                 o.Dpi, o.Dpi, -1, -1, 0, &pg);
        }
        Timing(o, err, nr, t0);
        // Page numbers in the names are 1-based and match the document's page numbers, not their
        // position within the range.
        const std::string name = stem + "-" + std::to_string(nr) + ".png";
        QSaveFile file(QString::fromStdString(name));
        // Open, save and commit are chained, so the first failure ends the whole call without
        // trying the later steps.
        if (!file.open(QIODevice::WriteOnly) || !img.save(&file, "PNG") || !file.commit()) {
            std::fprintf(err, "lumvex-cli: cannot write '%s'\n", name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace lumvex
