// PaintRTFPage: page background, guides, frames of other blocks, lines with their runs, selection and marks.
#include "layout/paint_page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/document.h"
#include "document/numbering.h"
#include "document/paragraph.h"
#include "document/qz_object.h"
#include "document/rtf_props.h"
#include "document/text_style.h"
#include "layout/document_layout.h"

namespace lumvex {

namespace {

// How an embedded object is told where it is painted.
TQzTextObjectPaintModes ObjectPaintMode(TQzPaintModes mode) {
    // PDF export is tested before printer output, so a mode that carries both bits paints objects
    // as for PDF; with neither bit the object is told it paints in the editor.
    if (mode & qzpInPaintForPdfExport) return qzPaintObjDestIsPDF;
    if (mode & qzpOutputToPrinter) return qzPaintObjDestIsPrinter;
    return qzPaintObjInEditor;
}

// Code points of the marks that PaintLine draws for invisible characters and paragraph ends;
// PaintMark paints them in SymbolFont, or in ArrowFont for the line-break mark.
constexpr char16_t kPilcrow = 0x00B6, kCellMark = 0x00A4, kNotSign = 0x00AC, kMiddleDot = 0x00B7, kDegree = 0x00B0,
                   kRightArrow = 0x2192, kReturnArrow = 0x21B5;

// Case mapping used only for painting; the stored text keeps its case. ASCII letters differ by 32
// between cases, and so do the Latin-1 letters from 0xE0 to 0xFE apart from 0xF7, which is not a
// letter. Any other character comes back unchanged, so a caller can test shown != c to learn
// whether the character was mapped.
char16_t Capitalised(char16_t c, bool upper, bool lower) {
    if (upper && c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (lower && c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (upper && c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    return c;
}

// Used when qzpAllFontsAreBlack forces black text, for the footnote separator rule and for the
// printed page frame.
CanvasColor Black() { return CanvasColor::Rgb(0, 0, 0); }

// The resolved look of one attribute run.
struct TRun {
    // Half-open range [from, to) of paragraph character indexes; a run never spans a change of
    // character attributes.
    int from = 0, to = 0;            // characters of the paragraph
    TQzCharAttr ca;
    const TQzFontCacheOutput* font = nullptr;
    // Set only for capitalisation mode 2: the same font at 85 percent of the size with
    // capitalisation switched off. It is used for the characters that Capitalised changed.
    const TQzFontCacheOutput* smallFont = nullptr;  // lower-case letters of small capitals
    int style = 0;                   // style bits on
    // Uses the same formula as FaceOf: size in hundredths of a point times dpi over 7200. For
    // example, 1200 at 96 dpi gives 16 px. Superscript and subscript offsets and line thickness
    // are taken from this value.
    double em = 0;                   // full font size in pixels (before super- and subscript)
};

}  // namespace

// Keeps a reference to the layout, so the layout must outlive the painter. Fonts, properties and
// block pages all come from it.
TQzPagePainter::TQzPagePainter(TQzDocumentLayout& layout) : FLayout(layout) {}

// Turns a font request into the face data that glyph runs carry. Results are cached by name, size,
// bold, italic and dpi, so the measurer is asked only once for each distinct key.
const GlyphFont& TQzPagePainter::FaceOf(const FontRequest& rq) {
    const auto key = std::make_tuple(rq.name, rq.sizeHundredths, rq.bold, rq.italic, rq.dpi);
    auto it = FFaces.find(key);
    if (it != FFaces.end()) return it->second;
    // Once the cache holds more than 1024 entries it is emptied as a whole. A reference returned
    // by an earlier call does not survive that, which is why the callers here copy the result into
    // their run at once.
    if (FFaces.size() > 1024) FFaces.clear();
    const FontFace face = FLayout.Context().Measurer.Face(rq);
    GlyphFont g;
    g.file = face.file;
    g.faceIndex = face.faceIndex;
    // For example, 1100 hundredths (11 pt) at 144 dpi gives 1100 × 144 / 7200 = 22 px.
    g.pixelSize = static_cast<double>(rq.sizeHundredths) * rq.dpi / 7200.0;
    g.syntheticBold = face.syntheticBold;
    g.syntheticItalic = face.syntheticItalic;
    g.family = rq.name;
    return FFaces.emplace(key, std::move(g)).first->second;
}

// Paints one page into a device rectangle of pw by ph at (x, y). It sets up the translation, an
// optional 180-degree flip and the layout-to-device scale. Then it paints, in this order: paper,
// watermark, guides, header and footer frames, body lines, the remaining frames and an optional
// page frame.
void TQzPagePainter::PaintRTFPage(int paintPageNr, double x, double y, double pw, double ph, ICanvas& dest,
                                  TQzPaintModes mode, int destXRes, int destYRes, double clipY, double clipH,
                                  TQzRTFEnginePaintPagesModes pageMode, const TQzVirtPage* page, std::uint32_t paperColor) {
    (void)paintPageNr;
    // Empty rectangles or resolutions of zero or below paint nothing. This check also keeps the
    // scale divisions below from dividing by zero.
    if (pw <= 0 || ph <= 0 || destXRes <= 0 || destYRes <= 0) return;
    // Unless qzpNoSaveDC is set, the canvas state (transform and clip) is restored when the method
    // returns, including on the early return without a page.
    const CanvasSaver saver(dest, !(mode & qzpNoSaveDC));
    // Layout pixels to device pixels: the canvas transform does the scaling.
    const int lx = page && page->FXPixelsPerInch > 0 ? page->FXPixelsPerInch : destXRes;
    const int ly = page && page->FYPixelsPerInch > 0 ? page->FYPixelsPerInch : destYRes;
    // Example: a page laid out at 96 dpi and printed at 600 dpi gives sx = 600 / 96 = 6.25.
    const double sx = (mode & qzpNoPageScaling) ? 1.0 : static_cast<double>(destXRes) / lx;
    const double sy = (mode & qzpNoPageScaling) ? 1.0 : static_cast<double>(destYRes) / ly;
    if (x != 0 || y != 0) dest.Translate(x, y);
    // Translating by the device size and then mirroring both axes turns the page by 180 degrees in
    // place. This has to come before the layout scale, because pw and ph are device sizes.
    if (pageMode & qzUpsideDownPrinting) {
        dest.Translate(pw, ph);
        dest.Scale(-1, -1);
    }
    if (sx != 1 || sy != 1) dest.Scale(sx, sy);
    // Everything after the scale is in layout pixels. Without a page, the device size is divided
    // back by the scale.
    const double w = page ? page->FWidth : pw / sx, h = page ? page->FHeight : ph / sy;
    dest.Clip({0, 0, w, h});
    // The band comes in device pixels and is divided by sy into layout units; a negative clipY
    // means the whole page. Example: clipY 300, clipH 150 and sy 2 give a band from 150 to 225.
    const double bandTop = clipY >= 0 ? clipY / sy : 0;
    const double bandBottom = clipY >= 0 && clipH >= 0 ? (clipY + clipH) / sy : h;

    // Only the low 24 colour bits are compared, so the top byte of paperColor does not affect the
    // white test.
    const bool white = (paperColor & 0xFFFFFF) == 0xFFFFFF;
    if (!(mode & qzpNoPageBackground) && !(white && (mode & qzpWhiteIsTransparent)))
        dest.FillRect({0, 0, w, h}, CanvasColor::FromBgr(paperColor));
    // Without a page there is nothing to paint beyond the paper.
    if (!page) return;
    if (!(mode & qzpNoWatermarks) && OnPaintWatermark) OnPaintWatermark(dest, *page, {0, 0, w, h});
    // Guides appear only on screen, never in print or PDF output.
    if (!QzPaintsForPrint(mode) && (mode & qzpShowMargins)) PaintGuides(dest, *page);
    // Header and footer frames are painted before the body text so the text lies over them. All
    // other frames are painted after the text, on top of it.
    if (!(mode & qzpNoHeaderFooter)) PaintFrames(dest, *page, mode, true, bandTop, bandBottom);
    PaintLines(dest, *page, 0, 0, mode, (mode & qzpGrayAll) != 0, page->FOwner, bandTop, bandBottom);
    PaintFrames(dest, *page, mode, false, bandTop, bandBottom);
    // The frame is drawn last so that nothing covers it.
    if (mode & qzpPrintPageFrame) dest.FrameRect({0, 0, w, h}, {Black(), 0, TPenStyle::psSolid});
}

// Paints dotted or dashed guides in Colors.Guide, each kind switched on by its own ViewOptions
// bit: margins, header and footer edges, and column rectangles and centre lines.
void TQzPagePainter::PaintGuides(ICanvas& c, const TQzVirtPage& page) {
    const CanvasPen dotted{Colors.Guide, 0, TPenStyle::psDot};
    if (ViewOptions & qzDrawPageMarginLines)
        c.FrameRect({static_cast<double>(page.FMarginLeft), static_cast<double>(page.FMarginTop),
                     static_cast<double>(page.FWidth - page.FMarginLeft - page.FMarginRight),
                     static_cast<double>(page.FHeight - page.FMarginTop - page.FMarginBottom)},
                    dotted);
    if (ViewOptions & qzDrawHeaderFooterLines) {
        for (const auto& f : page.fRTFDataRefLinks) {
            if (!f.RTFData) continue;
            const TQzPagePropertyKind k = f.RTFData->Kind();
            if (k != qzIsHeader && k != qzIsFooter) continue;
            // A header gets its line at its bottom edge and a footer at its top edge, so the line
            // marks the border with the body area.
            const double yy = k == qzIsHeader ? f.Y + f.h : f.Y;
            c.Line({0, yy}, {static_cast<double>(page.FWidth), yy}, {Colors.Guide, 0, TPenStyle::psDash});
        }
    }
    if (ViewOptions & (qzShowColumns | qzShowColumnCenterLine)) {
        const TQzVirtPagePrintRect* prev = nullptr;
        for (const auto& r : page.FFreePageRects) {
            // Rectangles with IsColumn of 0 or below are not columns and do not become prev, so a
            // centre line always joins two columns.
            if (r.IsColumn <= 0) continue;
            if (ViewOptions & qzShowColumns)
                c.FrameRect({static_cast<double>(r.x), static_cast<double>(r.Y), static_cast<double>(r.w),
                             static_cast<double>(std::max(r.h, r.maxh))},
                            dotted);
            // A centre line is drawn in front of every column after the first. It sits midway
            // between the previous column's right edge and this column's left edge. Example: prev
            // x 100 and w 200, r.x 320 gives cx = 310.
            if ((ViewOptions & qzShowColumnCenterLine) && prev && r.IsColumn > 1) {
                const double cx = (prev->x + prev->w + r.x) / 2.0;
                c.Line({cx, static_cast<double>(r.Y)}, {cx, static_cast<double>(r.Y + std::max(r.h, r.maxh))},
                       {Colors.Guide, 0, TPenStyle::psSolid});
            }
            prev = &r;
        }
    }
}

// Paints the blocks linked to the page (headers, footers, footnotes and other frames). Each one is
// painted from that block's own laid-out pages, clipped to its frame rectangle. behindText chooses
// between headers and footers on one side and all other kinds on the other.
void TQzPagePainter::PaintFrames(ICanvas& c, const TQzVirtPage& page, TQzPaintModes mode, bool behindText,
                                 double bandTop, double bandBottom) {
    for (const auto& f : page.fRTFDataRefLinks) {
        if (!f.RTFData) continue;
        const TQzPagePropertyKind k = f.RTFData->Kind();
        const bool headerFooter = k == qzIsHeader || k == qzIsFooter;
        if (headerFooter != behindText) continue;
        if (headerFooter && (mode & qzpNoHeaderFooter)) continue;
        // Frames lying wholly outside the band are skipped. A frame touching it is painted in
        // full, so lines are not tested against the band again below.
        if (f.Y > bandBottom || f.Y + f.h < bandTop) continue;
        // The first footnote frame at the bottom gets the separator rule: 2 px above the frame and
        // one third of its width long.
        if (k == qzIsFootnote && (f.Flags & qzfrmFirstBottomFrame))
            c.Line({static_cast<double>(f.x), f.Y - 2.0}, {f.x + f.w / 3.0, f.Y - 2.0}, {Black(), 0, TPenStyle::psSolid});
        const TQzVirtPageList* pages = FLayout.BlockPages(f.RTFData);
        if (!pages || pages->empty()) continue;
        // A selected page out of range is pulled to the nearest page. For example, 5 with three
        // pages becomes 2, and -1 becomes 0.
        const int sel = std::clamp<int>(f.SelectedPage, 0, static_cast<int>(pages->size()) - 1);
        const TQzVirtPage& sp = *(*pages)[static_cast<size_t>(sel)];
        const bool gray = (mode & qzpGrayAll) || (headerFooter && (mode & qzpGrayHeaderFooter));
        // The clip stays in force for this frame only and is restored before the next frame.
        const CanvasSaver saver(c);
        c.Clip({static_cast<double>(f.x), static_cast<double>(f.Y), static_cast<double>(f.w), static_cast<double>(f.h)});
        // Shifts the block page so that its top-left margin corner lands on the frame's corner.
        // The band is opened to ±1e9 because the frame has already been tested and clipped.
        PaintLines(c, sp, f.x - sp.FMarginLeft, f.Y - sp.FMarginTop, mode, gray, f.RTFData, -1e9, 1e9);
    }
}

namespace {

// The box of a cell or of a paragraph on one page: its lines' rectangles together; cells
// stretched to the height of their row.
struct TBox {
    // A cell paragraph for lines inside a table cell, otherwise the line's own paragraph.
    const TParagraph* owner;
    double x0, y0, x1, y1;
    // True for cell boxes, which are later stretched to the height of their row.
    bool cell;
};

// Builds boxes in line order. A line that has the same owner as the last box widens that box.
// Otherwise a new box starts, except for cells, which look back at up to 64 boxes so that a cell
// broken by a nested table stays one box.
std::vector<TBox> Boxes(const TQzVirtPage& page, double ox, double oy) {
    std::vector<TBox> boxes;
    for (const auto& ln : page.fLineRes) {
        if (!ln.Par) continue;
        const TParagraph* cell = ln.Par->Cell();
        const TParagraph* owner = cell ? cell : ln.Par;
        // The line's extra height belongs to its box, so shading and borders also cover it.
        const double x0 = ox + ln.x, x1 = x0 + ln.w, y0 = oy + ln.Y, y1 = y0 + ln.h + ln.extrah;
        TBox* b = nullptr;
        if (!boxes.empty() && boxes.back().owner == owner) b = &boxes.back();
        else if (cell)  // a cell continues after the lines of a nested table
            for (auto it = boxes.rbegin(); it != boxes.rend() && !b && it - boxes.rbegin() < 64; ++it)
                if (it->owner == owner) b = &*it;
        if (!b) {
            boxes.push_back({owner, x0, y0, x1, y1, cell != nullptr});
            continue;
        }
        b->x0 = std::min(b->x0, x0);
        b->x1 = std::max(b->x1, x1);
        b->y0 = std::min(b->y0, y0);
        b->y1 = std::max(b->y1, y1);
    }
    // Cells of a row share its top and bottom.
    std::unordered_map<const TParagraph*, std::pair<double, double>> rows;
    for (const TBox& b : boxes) {
        if (!b.cell) continue;
        auto [it, fresh] = rows.try_emplace(b.owner->ParentRow(), b.y0, b.y1);
        if (!fresh) it->second = {std::min(it->second.first, b.y0), std::max(it->second.second, b.y1)};
    }
    // Example: cell A spans y 100 to 140 and cell B spans 100 to 180 in the same row; both boxes
    // end up spanning 100 to 180, so their shading and borders line up.
    for (TBox& b : boxes) {
        if (!b.cell) continue;
        const auto& r = rows[b.owner->ParentRow()];
        b.y0 = r.first;
        b.y1 = r.second;
    }
    return boxes;
}

}  // namespace

// Paints one page's lines in three passes: paragraph and cell shading, then each line in the band
// through PaintLine, then borders and gridlines over the text. ox and oy move layout positions
// onto the canvas, and block decides which selection belongs to these lines.
void TQzPagePainter::PaintLines(ICanvas& c, const TQzVirtPage& page, double ox, double oy, TQzPaintModes mode, bool gray,
                                TQzRTFDataBlock* block, double bandTop, double bandBottom) {
    // Inclusive overlap test: a box that only touches the band still counts.
    auto inBand = [&](double y0, double y1) { return y0 <= bandBottom && y1 >= bandTop; };
    const std::vector<TBox> boxes = Boxes(page, ox, oy);
    // Backgrounds first (cell colour, paragraph shading): a tall box must not cover the text of
    // its neighbours.
    if (!(mode & qzpNoParShading)) {
        TQzRTFProps& props = FLayout.Context().Props;
        for (const TBox& b : boxes) {
            if (!inBand(b.y0, b.y1)) continue;
            TColor bg = clWhite;
            int type = 0, alpha = 0;
            // AParColor returns the colour and fills in type and alpha through references. An
            // alpha of 0 or below means no shading, and on paper pure white is skipped because it
            // would not show.
            const TColor color = props.AParColor(b.owner, clNone, bg, type, alpha);
            if (alpha <= 0 || (color == clWhite && QzPaintsForPrint(mode))) continue;
            CanvasColor cc = CanvasColor::FromBgr(color);
            // The alpha from the properties becomes the fill's alpha channel, clamped to 0..255.
            cc.a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
            c.FillRect({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, cc);
        }
    }
    for (const auto& ln : page.fLineRes)
        if (ln.Par && inBand(oy + ln.Y, oy + ln.Y + ln.h + ln.extrah)) PaintLine(c, page, ln, ox, oy, mode, gray, block);
    // Borders and gridlines come after the text so that text never covers them.
    if (mode & qzpNoParLines) return;
    TQzRTFProps& props = FLayout.Context().Props;
    const bool print = QzPaintsForPrint(mode);
    // Layout pixels per twip. At 96 dpi this is 96 / 1440 ≈ 0.067. The max with 1 keeps a page
    // without a resolution from giving zero widths.
    const double px = std::max(1, page.FXPixelsPerInch) / 1440.0;
    for (const TBox& b : boxes) {
        if (!inBand(b.y0, b.y1)) continue;
        const int flags = b.owner->AGetDef(QzAT_BorderFlags, 0);
        // None of the four side bits is set. Such a cell shows only a dotted gridline, and only on
        // screen with qzpShowGridlines.
        if (!(flags & 0x0F)) {
            if (b.cell && !print && (mode & qzpShowGridlines))
                c.FrameRect({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, {Colors.Guide, 0, TPenStyle::psDot});
            continue;
        }
        for (int side : {static_cast<int>(BlLeft), static_cast<int>(BlTop), static_cast<int>(BlRight), static_cast<int>(BLBottom)}) {
            const TQzBorderSideCodes& sc = QzBorderSideCodes[side];
            if (!(flags & sc.flag)) continue;
            // A side's own type, width and colour codes take priority; each falls back to the
            // general border code, and then to type 0, a width of 10 twips and black.
            const int type = b.owner->AGetDef(sc.typeCode, b.owner->AGetDef(QzAT_BorderType, 0));
            if (type == 1) continue;  // none
            const int widthTw = b.owner->AGetDef(sc.widthCode, b.owner->AGetDef(QzAT_BorderWidth, 10));
            // The width is clamped to 0..1440 twips and is at least 1 px. At 96 dpi, 15 twips
            // gives 1 px and 30 twips gives 2 px.
            const double w = std::max(1.0, std::clamp(widthTw, 0, 1440) * px);
            int colorIndex = -1;
            TColor color = clBlack;
            if (b.owner->AGet(sc.colorCode, colorIndex) || b.owner->AGet(QzAT_BorderColor, colorIndex))
                color = props.GetColorTable(colorIndex);
            if (color == clNone) color = clBlack;
            const CanvasColor cc = gray ? Colors.Gray : (mode & qzpAllFontsAreBlack) ? Black() : CanvasColor::FromBgr(color);
            const TPenStyle ps = type == 5 ? TPenStyle::psDot : type == 6 ? TPenStyle::psDash : TPenStyle::psSolid;
            const double thick = type == 2 ? w * 2 : w;
            PointF a, e, step;
            // step points into the box on each side (right on the left edge, down on the top edge,
            // and so on), so the second line of type 4 never falls outside the box.
            switch (side) {
                case BlLeft: a = {b.x0, b.y0}; e = {b.x0, b.y1}; step = {2 * w, 0}; break;
                case BlTop: a = {b.x0, b.y0}; e = {b.x1, b.y0}; step = {0, 2 * w}; break;
                case BlRight: a = {b.x1, b.y0}; e = {b.x1, b.y1}; step = {-2 * w, 0}; break;
                default: a = {b.x0, b.y1}; e = {b.x1, b.y1}; step = {0, -2 * w}; break;
            }
            c.Line(a, e, {cc, thick, ps});
            if (type == 4) c.Line({a.x + step.x, a.y + step.y}, {e.x + step.x, e.y + step.y}, {cc, thick, ps});  // double
        }
    }
}

// Paints the list number or bullet of a paragraph's first line in the given font and colour. The
// text is shaped through the measurer and placed in the hanging room in front of the text.
void TQzPagePainter::PaintNumber(ICanvas& c, TParagraph& par, const TQzVirtPageImageLineRef& ln, double ox,
                                 double baseline, double textStart, const FontRequest& font, CanvasColor color) {
    TQzFormatContext& fc = FLayout.Context();
    if (!fc.Props.NumberStylesCreated()) return;  // never creates the default numbering
    // An empty number text means the paragraph has no visible number, and nothing is painted.
    std::u16string number = QzGetNumberText(par, false, QzNumberingOptionsOf(&fc.Doc));
    if (number.empty()) return;
    // Bullets of symbol fonts come as private-use characters; the installed fonts know them by
    // their Unicode names.
    for (char16_t& ch : number) {
        switch (ch) {
            case 0xF0B7: ch = 0x2022; break;  // bullet
            case 0xF0A7: ch = 0x25AA; break;  // small black square
            case 0xF0A8: ch = 0x25A1; break;  // white square
            case 0xF06F: ch = u'o'; break;
            case 0xF076: ch = 0x2756; break;  // diamond of four
            case 0xF0D8: ch = 0x27A2; break;  // arrowhead
            case 0xF0FC: ch = 0x2713; break;  // check mark
            case 0xF06E: ch = 0x25A0; break;  // black square
            default:
                // Any other private-use code from 0xF020 to 0xF0FF is moved down by 0xF000. For
                // example, 0xF041 becomes 0x41, the letter A.
                if (ch >= 0xF020 && ch <= 0xF0FF) ch = static_cast<char16_t>(ch - 0xF000);
        }
    }
    std::vector<std::int32_t> adv(number.size());
    std::vector<std::uint32_t> glyphs(number.size());
    fc.Measurer.ShapeRun(font, number, ShapeDirection::LeftToRight, false, adv.data(), glyphs.data());
    double width = 0;
    // Negative advances count as zero, so the width cannot shrink below the sum of the positive
    // advances.
    for (std::int32_t a : adv) width += std::max(0, a);
    // In the hanging room at the first-line indent; left of the text when that would overlap it.
    const TQzParGeometry g = ParGeometry(fc, par);
    // The gap is a quarter of the font's pixel size, but at least 2 px. For example, 1200
    // hundredths at 96 dpi gives 16 / 4 = 4 px.
    const double gap = std::max(2.0, font.sizeHundredths * font.dpi / 7200.0 / 4);
    double x = ox + ln.x + g.IndentLeft + g.IndentFirst;
    // Example: textStart 50, width 20 and gap 4 give x = 26, so the number ends 4 px before the
    // text.
    if (x + width + gap > textStart) x = textStart - width - gap;
    cmd::GlyphRun run;
    run.font = FaceOf(font);
    run.color = color;
    run.text = number;
    // Stays true only while every character either has a glyph index or has no advance. If not,
    // the glyph list is dropped and the run is sent with its text alone, as PaintLine does.
    bool complete = true;
    for (size_t i = 0; i < number.size(); ++i) {
        run.positions.push_back({x, baseline});
        run.glyphs.push_back(glyphs[i]);
        complete = complete && (glyphs[i] != 0 || adv[i] == 0);
        x += std::max(0, adv[i]);
    }
    if (!complete) run.glyphs.clear();
    c.Execute(std::move(run));
}

// Paints a mark for an invisible character in Colors.Mark. It uses the run's font request with
// another family, no bold or italic, and two thirds of the size, never below 100 hundredths. For
// example, 1200 becomes 800.
void TQzPagePainter::PaintMark(ICanvas& c, const std::u16string& family, std::u16string_view symbol,
                               const FontRequest& runFont, double x, double baseline, bool rightToLeft) {
    FontRequest rq = runFont;
    rq.name = family;
    rq.bold = false;
    rq.italic = false;
    rq.sizeHundredths = std::max(100, runFont.sizeHundredths * 2 / 3);  // two thirds of the font height
    cmd::GlyphRun run;
    run.font = FaceOf(rq);
    run.color = Colors.Mark;
    // Each symbol of the mark advances by 0.55 of the mark font's pixel size instead of a shaped
    // advance.
    const double step = run.font.pixelSize * 0.55;
    // For right-to-left the marks start a full width left of x so that they end at x. Example: two
    // symbols with a step of 5 start at x - 10.
    double at = rightToLeft ? x - step * static_cast<double>(symbol.size()) : x;
    for (size_t i = 0; i < symbol.size(); ++i, at += step) run.positions.push_back({at, baseline});
    run.text.assign(symbol);
    c.Execute(std::move(run));
}

// Paints one laid-out line. It computes the character edges and builds the attribute runs, then
// paints highlight and selection backgrounds, glyph runs and objects, underline and strike-out,
// the list number, and marks for invisible characters. The line hooks and paint events are fired
// around these steps.
void TQzPagePainter::PaintLine(ICanvas& c, const TQzVirtPage& page, const TQzVirtPageImageLineRef& ln, double ox,
                               double oy, TQzPaintModes mode, bool gray, TQzRTFDataBlock* block) {
    TParagraph& par = *ln.Par;
    if (par.HasProp(paprMustInit) || par.HasProp(paprMustReformat)) return;  // stale lines paint nothing
    const TQzParLayout* pl = ParLayoutOrNull(par);
    // A line number outside the paragraph's layout paints nothing.
    if (!pl || ln.LineNr < 0 || ln.LineNr >= static_cast<int>(pl->Lines.size())) return;
    const TLine& tl = pl->Lines[static_cast<size_t>(ln.LineNr)];
    // Characters are limited to those that have a layout position, so every index into CharPos and
    // text below stays in range. A negative CharPLen gives an empty line.
    const int n = std::min<int>(par.CharCount(), static_cast<int>(pl->CharPos.size()));
    const int start = std::clamp(tl.CharStart, 0, n);
    const int end = std::clamp(tl.CharStart + std::max(0, tl.CharPLen), start, n);
    const char16_t* text = par.CharItem();
    const bool print = QzPaintsForPrint(mode);

    // Left and right edge of every character of the line.
    std::vector<double> left(static_cast<size_t>(end - start)), right(static_cast<size_t>(end - start));
    // Edges build up from the text offset: each character adds its xoff, then its width. Example:
    // txoff 10, then (xoff 0, width 8) and (xoff 2, width 6) give edges 10–18 and 20–26. Arrays
    // are indexed by i - start.
    double x = ox + ln.x + ln.txoff;
    for (int i = start; i < end; ++i) {
        const TQzCharPos& cp = pl->CharPos[static_cast<size_t>(i)];
        x += cp.xoff;
        left[static_cast<size_t>(i - start)] = x;
        x += cp.Width;
        right[static_cast<size_t>(i - start)] = x;
    }
    const double lineEnd = x;
    const double baseline = oy + ln.Y + ln.tybase;
    // The top edge of backgrounds skips the line's space above, clamped so that at least 1 px of
    // the line remains.
    const double top = oy + ln.Y + std::clamp(tl.SpaceAbove, 0, std::max(0, ln.h - 1));
    const double bottom = oy + ln.Y + ln.h;
    // The same info, with the line's rectangle on the canvas, is passed to every hook and paint
    // event of this line.
    const TQzPaintLineInfo info{&page, &ln, {ox + ln.x, oy + ln.Y, static_cast<double>(ln.w), static_cast<double>(ln.h)}};
    if (InternPaintParEvent) InternPaintParEvent(c, info, qzBeforeLineText);
    if (OnCustomLinePaintBefore) OnCustomLinePaintBefore(c, info);

    // Attribute runs of the line.
    TQzFormatContext& fc = FLayout.Context();
    TQzAttrCache& cache = fc.Props.Attributes();
    const TQzCharAttr base = fc.ParagraphBaseAttr(par);
    std::vector<TRun> runs;
    // AttrRunEnd is clamped to at least i + 1, so the loop advances even if it reports no
    // progress.
    for (int i = start; i < end;) {
        TRun r;
        r.from = i;
        r.to = std::clamp(par.AttrRunEnd(i, end), i + 1, end);
        cache.MergeCharAttr(base, par.CharAttrWord(i), r.ca);
        const TQzFontCacheInput in = fc.FontInput(r.ca);
        r.font = &fc.Font(in);
        // Capitalisation mode 2 is small capitals. It gets the second, smaller font used for the
        // letters that are painted in upper case.
        if (in.Capitalisation == 2) {
            TQzFontCacheInput s = in;
            s.Size = in.Size * 85 / 100;
            s.Capitalisation = 0;
            r.smallFont = &fc.Font(s);
        }
        // The style bits are the ON bits limited by the mask. A missing mask is taken to be the ON
        // bits themselves.
        const int on = r.ca.Has(QzAT_CharStyleON) ? r.ca.Get(QzAT_CharStyleON) : 0;
        const int mask = r.ca.Has(QzAT_CharStyleMask) ? r.ca.Get(QzAT_CharStyleMask) : on;
        r.style = on & mask;
        r.em = static_cast<double>(in.AFontSize) * in.Resolution / 7200.0;
        runs.push_back(r);
        i = r.to;
    }

    // The selected characters of this line (paragraph positions), and whether it runs on.
    int selA = -1, selB = -1;
    bool selToEdge = false;
    if (!print && (mode & qzpShowSelection) && !(ViewOptions & qzHideSelection) && Selection.Block == block &&
        !Selection.Empty()) {
        // The paragraph's start position within the block turns block selection positions into
        // paragraph positions.
        const int s0 = block->GetPosition(&par, 0);
        const int a = Selection.Start - s0, b = Selection.End - s0;
        selA = std::max(a, start);
        selB = std::min(b, end);
        // Example: the line holds characters 0 to 20 and the selection covers 15 to 40. This gives
        // selA 15, selB 20 and selToEdge true, so the highlight runs from character 15 to the
        // right margin.
        selToEdge = a <= end && b > end && !(ViewOptions & qzDontExtendSelectionToRightMargin);
        if (selA >= selB && !selToEdge) selA = selB = -1;
    }

    // Background pass: highlight colours, then the selection.
    for (const TRun& r : runs) {
        // Hidden runs get no highlight. On paper, white highlight is skipped like white shading.
        if (!r.ca.Has(QzAT_CharBGColor) || (r.style & QzSTY(afsHidden))) continue;
        const TColor bg = fc.Props.GetColorTable(r.ca.Get(QzAT_CharBGColor));
        if (bg == clNone || (print && bg == clWhite)) continue;
        const double x0 = left[static_cast<size_t>(r.from - start)], x1 = right[static_cast<size_t>(r.to - 1 - start)];
        c.FillRect({x0, top, x1 - x0, bottom - top}, CanvasColor::FromBgr(bg));
    }
    if (selA >= 0) {
        // When the selection starts at the end of the line (only possible with selToEdge), the
        // highlight starts at lineEnd.
        const double x0 = selA < end ? left[static_cast<size_t>(selA - start)] : lineEnd;
        // When running to the edge, the highlight reaches the line box's right side, or lineEnd if
        // the text runs further.
        const double x1 = selToEdge ? std::max(lineEnd, ox + ln.x + ln.w) : selB > selA ? right[static_cast<size_t>(selB - 1 - start)] : x0;
        if (x1 > x0) c.FillRect({x0, top, x1 - x0, bottom - top}, Colors.Highlight);
    }

    // Foreground pass: text runs, objects, lines of underline and strike-out.
    if (!(mode & qzpNoTextAtAll)) {
        for (const TRun& r : runs) {
            if (r.style & QzSTY(afsHidden)) continue;
            TColor tc = r.ca.Has(QzAT_CharColor) ? fc.Props.GetColorTable(r.ca.Get(QzAT_CharColor)) : fc.Props.StandardTextColor();
            if (tc == clNone) tc = clBlack;
            CanvasColor color = gray ? Colors.Gray : (mode & qzpAllFontsAreBlack) ? Black() : CanvasColor::FromBgr(tc);
            double y = baseline;
            // Super- and subscript move the baseline by a share of the full size. For example,
            // with em 16 superscript rises 5.28 px and subscript drops 2.4 px.
            if (r.style & QzSTY(afsSuper)) y -= r.em * 0.33;
            else if (r.style & QzSTY(afsSub)) y += r.em * 0.15;
            // Small capitals paint like upper case; smallFont then makes the converted letters
            // smaller.
            const bool upper = (r.style & (QzSTY(afsUppercaseStyle) | QzSTY(afsSmallCaps))) != 0;
            const bool lower = (r.style & QzSTY(afsLowercaseStyle)) != 0;
            // Text-as-blocks mode paints each run as a gray bar 0.4 em high, starting 0.5 em above
            // the baseline, instead of glyphs.
            if (mode & qzpTextAsBlocks) {
                const double x0 = left[static_cast<size_t>(r.from - start)], x1 = right[static_cast<size_t>(r.to - 1 - start)];
                if (x1 > x0) c.FillRect({x0, y - r.em * 0.5, x1 - x0, r.em * 0.4}, Colors.Gray);
                continue;
            }
            // Glyph runs split where the look changes: selection edges and small capitals.
            cmd::GlyphRun run;
            bool glyphsComplete = true;
            // Sends the collected run if it holds any characters and starts a new one. An
            // incomplete glyph list is dropped first, so the canvas maps the run's text itself.
            auto flush = [&]() {
                if (!run.positions.empty()) {
                    if (!glyphsComplete) run.glyphs.clear();
                    c.Execute(std::move(run));
                }
                run = cmd::GlyphRun{};
                glyphsComplete = true;
            };
            const TQzFontCacheOutput* current = nullptr;
            bool currentSelected = false;
            for (int i = r.from; i < r.to; ++i) {
                const char16_t ch = text[i];
                const double cx = left[static_cast<size_t>(i - start)];
                // Characters 8 and below that the paragraph marks as objects occupy their own
                // layout box. The run is flushed before the object so that the drawing order
                // follows the text.
                if (ch <= 8 && par.IsCharObject(i)) {
                    flush();
                    const TQzCharPos& cp = pl->CharPos[static_cast<size_t>(i)];
                    // Embedded objects paint themselves; other objects show their frame.
                    if (!(mode & qzpNoImages) && cp.Width > 0) {
                        // The box's top is the baseline minus the object's BASE, so the object
                        // sits on the line's baseline.
                        const RectF box{cx, baseline - cp.BASE, static_cast<double>(cp.Width), static_cast<double>(cp.Height)};
                        const TQzTextObj* obj = par.GetObjectRef(i);
                        if (obj && obj->ObjRef()) obj->ObjRef()->Paint(c, box, obj, ObjectPaintMode(mode));
                        else c.FrameRect(box, {Colors.ObjectFrame, 0, TPenStyle::psSolid});
                    }
                    // Clearing current forces a new run, with font and colour set again, for the
                    // next character.
                    current = nullptr;
                    continue;
                }
                // Control characters, the soft hyphen, U+FEFF and the zero-width space are not
                // drawn. They still end the current run, so the next character starts a new one.
                if (ch < 32 || ch == 0xAD || ch == 0xFEFF || ch == 0x200B) {
                    flush();
                    current = nullptr;
                    continue;
                }
                const char16_t shown = Capitalised(ch, upper, lower);
                // The smaller font is used only for characters that Capitalised changed; all other
                // characters keep the run's font.
                const TQzFontCacheOutput* f = r.smallFont && shown != ch ? r.smallFont : r.font;
                const bool selected = i >= selA && i < selB;
                // A new glyph run starts whenever the font or the selected state changes. Selected
                // characters are painted in Colors.HighlightText.
                if (f != current || selected != currentSelected) {
                    flush();
                    current = f;
                    currentSelected = selected;
                    run.font = FaceOf(f->Request);
                    run.color = selected ? Colors.HighlightText : color;
                }
                // Glyph indexes come from layout; a unit inside a shaped cluster has none and
                // draws nothing. A visible character without one makes the player map the text.
                const std::uint32_t g = i < static_cast<int>(pl->GlyphIDs.size()) ? pl->GlyphIDs[static_cast<size_t>(i)] : 0;
                if (g == 0 && pl->CharPos[static_cast<size_t>(i)].Width > 0) glyphsComplete = false;
                run.glyphs.push_back(g);
                // Each character gets its own absolute position from the layout edges, so the run
                // needs no advances.
                run.positions.push_back({cx, y});
                run.text += shown;
            }
            flush();
            // Underline and strike-out across the run.
            const int ulMode = r.ca.Has(QzAT_UnderlineMode) ? r.ca.Get(QzAT_UnderlineMode) : 0;
            // The underline is on when the style bit is set or when an underline mode above 0 is
            // present.
            const bool underline = (r.style & QzSTY(afsUnderline)) || ulMode > 0;
            const bool strike = (r.style & (QzSTY(afsStrikeOut) | QzSTY(afsDoubleStrikeOut))) != 0;
            if (!underline && !strike) continue;
            const double x0 = left[static_cast<size_t>(r.from - start)], x1 = right[static_cast<size_t>(r.to - 1 - start)];
            if (x1 <= x0) continue;
            // The line thickness is em / 18 but at least 1 px. For example, em 36 gives 2 px.
            const double thick = std::max(1.0, r.em / 18);
            if (underline) {
                CanvasColor uc = color;
                // A separate underline colour is used only when the text is neither grayed nor
                // forced black.
                if (r.ca.Has(QzAT_UnderlineColor) && !gray && !(mode & qzpAllFontsAreBlack)) {
                    const TColor u = fc.Props.GetColorTable(r.ca.Get(QzAT_UnderlineColor));
                    if (u != clNone) uc = CanvasColor::FromBgr(u);
                }
                TPenStyle ps = TPenStyle::psSolid;
                if (ulMode == qzulDotted || ulMode == qzulThickDotted) ps = TPenStyle::psDot;
                else if (ulMode == qzulDashed || ulMode == qzulLongDash || ulMode == qzulThickDashed) ps = TPenStyle::psDash;
                else if (ulMode == qzulDashDot || ulMode == qzulDashDotDot || ulMode == qzulThickDashDot ||
                         ulMode == qzulThickDashDotDot)
                    ps = TPenStyle::psDashDot;
                // The thick modes, from qzulThick to qzulThickDashDotDot, draw at twice the
                // thickness. This depends on those codes being adjacent.
                const double w = ulMode >= qzulThick && ulMode <= qzulThickDashDotDot ? thick * 2 : thick;
                // The underline sits below the baseline by 0.1 em, but at least 1 px.
                const double uy = y + std::max(1.0, r.em * 0.1);
                c.Line({x0, uy}, {x1, uy}, {uc, w, ps});
                // Double underline adds a second line two thicknesses lower.
                if (ulMode == qzulDouble) c.Line({x0, uy + 2 * thick}, {x1, uy + 2 * thick}, {uc, w, ps});
            }
            if (strike) {
                // Strike-out sits 0.28 em above the baseline. Double strike-out adds a line two
                // thicknesses higher.
                const double sy = y - r.em * 0.28;
                c.Line({x0, sy}, {x1, sy}, {color, thick, TPenStyle::psSolid});
                if (r.style & QzSTY(afsDoubleStrikeOut)) c.Line({x0, sy - 2 * thick}, {x1, sy - 2 * thick}, {color, thick, TPenStyle::psSolid});
            }
        }
    }

    // The list number or bullet in front of the first line.
    if (ln.LineNr == 0 && !(mode & qzpNoTextAtAll) && !(mode & qzpTextAsBlocks) && !(ln.lineflags & qzlfRepeatedRow)) {
        TQzCharAttr numAttr = base;
        // The number takes the look of the first character. An empty paragraph uses the character
        // attributes loaded with it, merged onto the paragraph base.
        if (!runs.empty()) numAttr = runs.front().ca;
        else if (par.FLoadedCharAttr) cache.MergeCharAttr(base, par.FLoadedCharAttr, numAttr);
        TColor tc = numAttr.Has(QzAT_CharColor) ? fc.Props.GetColorTable(numAttr.Get(QzAT_CharColor)) : fc.Props.StandardTextColor();
        if (tc == clNone) tc = clBlack;
        const CanvasColor color = gray ? Colors.Gray : (mode & qzpAllFontsAreBlack) ? Black() : CanvasColor::FromBgr(tc);
        // The number is aligned against the left edge of the first character, or against the text
        // offset when the line is empty.
        PaintNumber(c, par, ln, ox, baseline, start < end ? left[0] : ox + ln.x + ln.txoff, fc.Font(fc.FontInput(numAttr)).Request,
                    color);
    }

    // Marks for invisible characters: screen only, never for hidden paragraphs.
    const TQzViewOptions marks = ViewOptions;
    // Marks appear only on screen and only with qzpShowSymbolsOptional. Each kind also needs its
    // own ViewOptions bit.
    if (!print && (mode & qzpShowSymbolsOptional) && !par.HasProp(paprHidden)) {
        const bool rtl = pl->RightToLeft;
        // Returns the run holding character i. The loop below calls it only for i between start
        // and end, where runs is never empty.
        auto runAt = [&](int i) -> const TRun& {
            for (const TRun& r : runs)
                if (i >= r.from && i < r.to) return r;
            return runs.back();
        };
        for (int i = start; i < end; ++i) {
            const char16_t ch = text[i];
            const double cx = left[static_cast<size_t>(i - start)], cw = right[static_cast<size_t>(i - start)] - cx;
            const FontRequest& rq = runAt(i).font->Request;
            // A space gets a middle dot 30 percent into its width. A hard space gets a degree sign
            // at 20 percent. A tab gets an arrow at its start, and character 10 gets the return
            // arrow from ArrowFont.
            if (ch == u' ' && (marks & qzShowSPC)) PaintMark(c, SymbolFont, std::u16string(1, kMiddleDot), rq, cx + cw * 0.3, baseline, false);
            else if (ch == 0xA0 && (marks & qzShowHardSPC)) PaintMark(c, SymbolFont, std::u16string(1, kDegree), rq, cx + cw * 0.2, baseline, false);
            else if (ch == 9 && (marks & qzShowTAB)) PaintMark(c, SymbolFont, std::u16string(1, kRightArrow), rq, cx, baseline, rtl);
            else if (ch == 10 && (marks & qzShowNL)) PaintMark(c, ArrowFont, std::u16string(1, kReturnArrow), rq, cx, baseline, rtl);
        }
        // Only the paragraph's last line gets the end mark, painted after the last character.
        if (ln.lineflags & qzlfLastLineInPar) {
            // The mark takes the last character's font; an empty paragraph's own font.
            TQzCharAttr endAttr = base;
            if (runs.empty() && par.FLoadedCharAttr) cache.MergeCharAttr(base, par.FLoadedCharAttr, endAttr);
            const FontRequest& rq = runs.empty() ? fc.Font(fc.FontInput(endAttr)).Request : runs.back().font->Request;
            // For right-to-left lines the end mark is painted at the text's start side, where the
            // line ends.
            const double at = rtl ? ox + ln.x + ln.txoff : lineEnd;
            const bool inCell = par.IsCell() || par.ParentTable() != nullptr;
            const TParagraph* next = par.GetNext();
            // Paragraphs in tables get no pilcrow. Only a cell paragraph itself gets the cell
            // mark, and only with qzShowCR without qzShowCRButNotInCells.
            if (inCell) {
                if ((marks & qzShowCR) && !(marks & qzShowCRButNotInCells) && par.IsCell())
                    PaintMark(c, SymbolFont, std::u16string(1, kCellMark), rq, at, baseline, rtl);
            } else if (marks & (qzShowCR | qzShowCRButNotInCells | qzShowFF)) {
                std::u16string m;
                // With qzShowFF, a paragraph followed by one that starts a new page ends in a
                // pilcrow plus a not sign. Otherwise a plain pilcrow is painted if one of the CR
                // bits is set.
                if ((marks & qzShowFF) && next && next->HasProp(paprNewPage)) m = {kPilcrow, kNotSign};
                else if (marks & (qzShowCR | qzShowCRButNotInCells)) m = std::u16string(1, kPilcrow);
                if (!m.empty()) PaintMark(c, SymbolFont, m, rq, at, baseline, rtl);
            }
        }
    }
    // The three events fire in this fixed order after the text and marks. PaintLine itself paints
    // no borders between the last two; PaintLines paints borders after all lines.
    if (InternPaintParEvent) {
        InternPaintParEvent(c, info, qzAfterLineText);
        InternPaintParEvent(c, info, qzBeforeLineBorders);
        InternPaintParEvent(c, info, qzAfterLineBorders);
    }
    // The custom hook runs last, after every internal paint event of the line.
    if (OnCustomLinePaintAfter) OnCustomLinePaintAfter(c, info);
}

}  // namespace lumvex
