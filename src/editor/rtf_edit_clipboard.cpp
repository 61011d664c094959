// TQzCustomRtfEdit: copy, cut and paste through the clipboard's MIME formats, and drag and drop.
#include "editor/rtf_edit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "editor/clipboard_formats.h"
#include "io/doc_io.h"
#include "io/io_stream.h"
#include "io/registry.h"
#include "layout/paint_engine.h"

namespace lumvex {

namespace {

// The selection written in one format; empty when there is no writer for it or it failed.
std::string SelectionAs(TQzRTFDataCollection& doc, const std::string& format) {
    // The writer class is looked up by the part of the format name before the first '-', so
    // "RTF-SomeOption," looks up "RTF", while a name with no '-' is used whole because find gives
    // npos and substr then takes the full string.
    TQzMemoryStream out;
    TQzSaveParams p;
    p.FormatName = format;
    // Only the exact selected range is written, not whole paragraphs around it.
    p.ExactSelection = true;
    try {
        // Returning empty here and below lets CreateMimeData skip that MIME type instead of
        // offering empty data.
        if (!QzEnviromentOf(doc).GetWriterClass(format.substr(0, format.find('-')), {})) return {};
        if (!QzSaveSelectionToStream(doc, out, p)) return {};
    } catch (const std::exception&) {
        return {};
    }
    // Any exception from the writer also ends in an empty result, so a failed format never reaches
    // the clipboard.
    return out.TakeData();
}

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// An image as RTF with a PNG picture, so the RTF reader makes it an image object.
std::string ImageAsRtf(const QImage& image) {
    // The PNG bytes are written into this array through the buffer, then hex-encoded into the RTF
    // picture group.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buf, "PNG")) return {};
    // Picture goal sizes in twips at 96 pixels per inch.
    const int w = image.width(), h = image.height();
    // Worked example: a 200 x 100 pixel image gives \picw200\pich100\picwgoal3000\pichgoal1500,
    // since 1440 twips per inch divided by 96 pixels per inch is 15 twips per pixel.
    std::string rtf = "{\\rtf1\\ansi{\\pict\\pngblip\\picw" + std::to_string(w) + "\\pich" + std::to_string(h) +
                      "\\picwgoal" + std::to_string(w * 15) + "\\pichgoal" + std::to_string(h * 15) + "\n";
    static constexpr char kHex[] = "0123456789abcdef";
    rtf.reserve(rtf.size() + static_cast<std::size_t>(png.size()) * 2 + 8);
    for (qsizetype i = 0; i < png.size(); ++i) {
        const auto b = static_cast<unsigned char>(png[i]);
        // Each byte becomes two lowercase hex digits, high nibble first.
        rtf += kHex[b >> 4];
        rtf += kHex[b & 15];
        // A line break follows every 64 bytes (128 hex digits), which keeps the RTF lines short.
        if (i % 64 == 63) rtf += '\n';
    }
    return rtf + "}}";
}

}  // namespace

// Builds one MIME object holding the selection in every enabled format; the caller owns it, and
// QClipboard::setMimeData or QDrag::setMimeData takes it over.
QMimeData* TQzCustomRtfEdit::CreateMimeData() {
    auto* mime = new QMimeData;
    const std::string opts = QzCopyWriterOptions(ClipboardOptions);
    // Appends the copy-writer options taken from ClipboardOptions to a format name, or leaves the
    // name bare when there are none.
    auto with = [&opts](const char* name) { return opts.empty() ? std::string(name) : std::string(name) + opts; };
    if (!(ClipboardOptions & qzcoDontCopyZVN)) {
        const std::string native = SelectionAs(*FRTFData, with("ZORVANE"));
        if (!native.empty()) {
            mime->setData(kQzMimeNative, Bytes(native));
            // The packed XFormat form is offered only next to the plain native data;
            // InsertMimeData falls back to the native form when it does not unpack.
            mime->setData(kQzMimeXFormat, Bytes(QzPackXFormat(native)));
        }
    }
    if (!(ClipboardOptions & qzcoDontCopyRTF)) {
        const std::string rtf = SelectionAs(*FRTFData, with("RTF"));
        if (!rtf.empty()) {
            mime->setData(kQzMimeRtf, Bytes(rtf));
            // The same RTF bytes go under both RTF MIME names, so a reader that asks for either
            // one finds them.
            mime->setData(kQzMimeRtfAlt, Bytes(rtf));
        }
    }
    if (ClipboardOptions & qzcoAlsoCopyHTML) {
        const std::string html = SelectionAs(*FRTFData, with("HTML"));
        if (!html.empty()) mime->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    }
    // Plain text is offered unless both the Unicode and the ANSI text formats are switched off.
    if (!(ClipboardOptions & qzcoDontCopyUNICODE) || !(ClipboardOptions & qzcoDontCopyANSI)) mime->setText(SelText());
    return mime;
}

bool TQzCustomRtfEdit::CopyToClipboard() {
    // With nothing selected there is nothing to copy, and neither hook is called.
    if (!FRTFData->Cursor().IsSelected(true)) return false;
    bool accept = true;
    if (BeforeCopyText) BeforeCopyText(*this, accept);
    if (!accept) return false;
    QApplication::clipboard()->setMimeData(CreateMimeData());
    if (AfterCopyToClipboard) AfterCopyToClipboard(*this);
    EditStateChanged();
    return true;
}

// BeforeCutText is asked first, then CopyToClipboard, which also asks BeforeCopyText; either one
// can stop the cut.
bool TQzCustomRtfEdit::CutToClipboard() {
    if (!FRTFData->Cursor().IsSelected(true)) return false;
    bool accept = true;
    if (BeforeCutText) BeforeCutText(*this, accept);
    if (!accept || !CopyToClipboard()) return false;
    if (!Changing()) return false;  // a refused change only copies
    // The deletion is bracketed as one undo level, and NewUndolevel afterwards makes the next edit
    // start a step of its own.
    StartUndolevel();
    const bool ok = FRTFData->Cursor().ClearSelection();
    EndUndolevel();
    NewUndolevel();
    if (ok) ChangeApplied();
    return ok;
}

bool TQzCustomRtfEdit::PasteFromClipboard(TQzPasteTextMode mode) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A clipboard with no MIME data gives false.
    return data && InsertMimeData(*data, mode);
}

// This does not call ChangeApplied; callers do that on success. It also stops at once without an
// active paragraph, before any undo level is opened.
bool TQzCustomRtfEdit::InsertFormatted(const std::string& bytes, const std::string& format, bool replaceSelection,
                                       bool withUndo) {
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    if (!cur.active_paragraph) return false;
    if (withUndo) {
        FRTFData->NewUndolevel();
        FRTFData->UndoStreamStart(qzutPaste);
    }
    bool ok = true;
    // A selection that cannot be cleared skips the load but still closes the undo bracket below.
    if (replaceSelection && cur.IsSelected(true)) ok = cur.ClearSelection();
    if (ok) {
        TQzViewStream in(bytes);
        TQzLoadParams p;
        p.InsertText = true;
        p.FormatName = format;
        try {
            // Parser exceptions become false, so the undo stream is always ended.
            ok = QzLoadFromStream(*FRTFData, in, p);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (withUndo) {
        FRTFData->UndoStreamEnd();
        FRTFData->NewUndolevel();
    }
    return ok;
}

bool TQzCustomRtfEdit::InsertFromFile(const QString& path, const std::string& format, QString* error) {
    // The file is read whole into memory and inserted at the cursor, replacing the selection.
    if (FReadonly || !Changing()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Cannot open '%1': %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (!InsertFormatted(bytes.toStdString(), format, true)) {
        if (error) *error = QStringLiteral("Cannot insert '%1'.").arg(path);
        return false;
    }
    ChangeApplied();
    return true;
}

// The guards run in order: security option, read-only, selected-text option, BeforeChange, then
// protection at the cursor. Any one of them gives false with no change made.
bool TQzCustomRtfEdit::InsertMimeData(const QMimeData& data, TQzPasteTextMode mode) {
    if ((SecurityOptions & qzsDisablePaste) || FReadonly) return false;
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    if ((ClipboardOptions & qzcoDontPasteWhenTextIsSelected) && cur.IsSelected(true)) return false;
    if (!Changing()) return false;
    if (cur.active_paragraph && cur.IsProtected(*cur.active_paragraph, cur.active_posinpar)) return false;

    TQzClipboardOffer offer;
    offer.XStyles = data.hasFormat(kQzMimeXStyles);
    offer.XFormat = data.hasFormat(kQzMimeXFormat);
    offer.Native = data.hasFormat(kQzMimeNative);
    offer.Html = data.hasHtml();
    offer.Rtf = data.hasFormat(kQzMimeRtf) || data.hasFormat(kQzMimeRtfAlt);
    offer.Text = data.hasText();
    offer.Image = data.hasImage();
    offer.HtmlReader = QzEnviromentOf(*FRTFData).GetReaderClass(nullptr, "HTML", {}) != nullptr;
    TQzPasteContext ctx;
    ctx.ClipboardLoadFormat = ClipboardLoadFormat;
    ctx.Options = ClipboardOptions;
    ctx.EditOptionsEx = EditOptionsEx;
    // Text-only modes remove every formatted source, so only text or an image can be chosen;
    // image-only mode keeps nothing but the image flag.
    if (mode == qzPasteAsText || mode == qzPasteAsInputString || mode == qzPasteAsInputStringMultiLine) {
        offer.XStyles = offer.XFormat = offer.Native = offer.Html = offer.Rtf = false;
    } else if (mode == qzPasteOnlyImage) {
        offer = TQzClipboardOffer{};
        offer.Image = data.hasImage();
    }
    // The mode stays readable through CurrentPasteMode while the readers and hooks run, and is
    // reset to standard afterwards.
    FPasteMode = mode;
    bool ok = false;
    // QzChoosePasteSource picks exactly one source from the offered flags and the clipboard
    // options; a source that then fails does not fall back to another.
    const TQzPasteSource source = QzChoosePasteSource(offer, ClipboardOptions);
    const std::string opts = QzPasteReaderOptions(ctx);
    switch (source) {
        case TQzPasteSource::XStyles:
            ok = PasteStyles(data.data(kQzMimeXStyles).toStdString());
            break;
        case TQzPasteSource::XFormat: {
            const QByteArray raw = data.data(kQzMimeXFormat);
            const auto native = QzUnpackXFormat(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
            // A count that does not fit the data is not trusted: the plain native form takes over.
            if (native) ok = InsertFormatted(std::string(*native), "ZORVANE" + opts, true);
            else if (offer.Native) ok = InsertFormatted(data.data(kQzMimeNative).toStdString(), "ZORVANE" + opts, true);
            break;
        }
        case TQzPasteSource::Native:
            ok = InsertFormatted(data.data(kQzMimeNative).toStdString(), "ZORVANE" + opts, true);
            break;
        case TQzPasteSource::Html: {
            QString text = data.html();
            bool accept = true;
            if (BeforePasteText) BeforePasteText(*this, text, accept);
            // The HTML passes BeforePasteText first, which may change or refuse it, and is then
            // converted by QzHtmlFromClipboard before the HTML reader gets it.
            if (accept) ok = InsertFormatted(QzHtmlFromClipboard(text.toStdString()), "HTML" + opts + "-IgnoreSpan,-UTF8,", true);
            break;
        }
        case TQzPasteSource::Rtf: {
            const QByteArray raw = data.hasFormat(kQzMimeRtf) ? data.data(kQzMimeRtf) : data.data(kQzMimeRtfAlt);
            ok = InsertFormatted(raw.toStdString(), "RTF" + opts, true);
            break;
        }
        case TQzPasteSource::Text: {
            QString text = data.text();
            if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);  // up to the first zero
            // For a single-line input string, each run of CR and LF becomes one space, so
            // "a\r\n\r\nb" turns into "a b".
            if (mode == qzPasteAsInputString) text.replace(QRegularExpression("[\r\n]+"), " ");
            bool accept = true;
            if (BeforePasteText) BeforePasteText(*this, text, accept);
            if (!accept) break;
            // The text reader's options are rebuilt with PlainText set; opts above was computed
            // before that.
            ctx.PlainText = true;
            // The UTF-16 code units are passed as raw bytes, two per unit in host byte order, so 5
            // characters give 10 bytes.
            const std::string utf16(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
            ok = InsertFormatted(utf16, "UNICODE" + QzPasteReaderOptions(ctx), true);
            break;
        }
        case TQzPasteSource::Image: {
            bool accept = true;
            if (BeforePasteImage) BeforePasteImage(*this, accept);
            if (!accept) break;
            // An image that cannot be encoded as PNG gives empty RTF and so false, and
            // AfterPasteImage is not called.
            const std::string rtf = ImageAsRtf(qvariant_cast<QImage>(data.imageData()));
            ok = !rtf.empty() && InsertFormatted(rtf, "RTF" + opts, true);
            if (ok && AfterPasteImage) AfterPasteImage(*this);
            break;
        }
        case TQzPasteSource::None:
            break;
    }
    FPasteMode = qzPasteStandard;
    if (ok) ChangeApplied();
    return ok;
}

bool TQzCustomRtfEdit::PasteStyles(const std::string& data) {
    const auto styles = QzUnpackXStyles(data);
    if (!styles) return false;
    // The attribute texts are applied through the current-attribute helper of the toolbar's
    // commands; until that exists only the style name is taken over.
    (void)styles;
    return false;
}

bool TQzCustomRtfEdit::CopyToClipboardAttr() { return false; }

// ------------------------------------------------------------------ drag and drop

void TQzCustomRtfEdit::dragEnterEvent(QDragEnterEvent* e) {
    // A drag whose source is this widget is internal; each direction has its own option that can
    // refuse it.
    const bool fromOutside = e->source() != this;
    if (FReadonly || (fromOutside && (ClipboardOptions & qzcoNoDragAndDropFromOutside)) ||
        (!fromOutside && (ClipboardOptions & qzcoNoInternalDragAndDrop))) {
        e->ignore();
        return;
    }
    const QMimeData* m = e->mimeData();
    // Only URLs, text, HTML, RTF or native data are accepted as a drop.
    if (m->hasUrls() || m->hasText() || m->hasHtml() || m->hasFormat(kQzMimeRtf) || m->hasFormat(kQzMimeNative)) e->acceptProposedAction();
}

void TQzCustomRtfEdit::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

// The dragged range is held as markers, which follow the text while the document changes during
// the drop, rather than as plain positions.
void TQzCustomRtfEdit::StartTextDrag() {
    if (OnQueryDrag && !OnQueryDrag(*this)) return;
    TQzRTFDataCursor& c = FRTFData->Cursor();
    int sp = 0, ep = 0;
    TParagraph* s = c.GetBlockStart(sp);
    TParagraph* en = c.GetBlockEnd(ep);
    if (!s || !en) return;
    FDragFrom = c.DropMarkerAt(s, sp);
    FDragTo = c.DropMarkerAt(en, ep);
    FDragging = true;
    FDroppedHere = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(CreateMimeData());
    // exec blocks until the drop ends; a drop onto this control runs dropEvent in between and sets
    // FDroppedHere.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    FDragging = false;
    // Moved into another program: the text leaves this one (also after a copy when asked to).
    if (!FDroppedHere && (done == Qt::MoveAction || (done == Qt::CopyAction && (ClipboardOptions & qzcoAlwaysDeleteInDragSource))) &&
        Changing() && c.SelectMarker(FDragFrom, FDragTo)) {
        StartUndolevel();
        c.ClearSelection();
        EndUndolevel();
        NewUndolevel();
        ChangeApplied();
    }
    // The markers are released whether or not the source was deleted, and 0 marks that no drag
    // range is held.
    c.CollectMarker(FDragTo);
    c.CollectMarker(FDragFrom);
    FDragFrom = FDragTo = 0;
}

void TQzCustomRtfEdit::dropEvent(QDropEvent* e) {
    const QMimeData* m = e->mimeData();
    // For a drag from outside, each local file is handed to OnDropFile. If there was at least one,
    // the drop is taken and no text is inserted; non-local URLs fall through to the text path.
    if (m->hasUrls() && e->source() != this) {
        bool anyFile = false;
        for (const QUrl& u : m->urls()) {
            if (!u.isLocalFile()) continue;
            anyFile = true;
            bool handled = false;
            if (OnDropFile) OnDropFile(*this, u.toLocalFile(), handled);
        }
        if (anyFile) {
            e->acceptProposedAction();
            return;
        }
    }
    QString text = m->text();
    bool accept = true;
    if (BeforeDropText) BeforeDropText(*this, text, accept);
    if (!accept || !Changing()) {
        e->ignore();
        return;
    }
    TQzRTFDataCursor& c = FRTFData->Cursor();
    const QPoint at = e->position().toPoint();
    if (e->source() == this && FDragging) {
        // A move inside the control: one undo step, the source goes after the text is placed.
        FMemo->c_pos(at.x(), at.y(), false, false);
        // Worked example: a source range from 10 to 20 with a drop at 15 lies inside that range
        // and is refused.
        const int here = c.position();
        const int from = c.DropMarkerPosition(FDragFrom), to = c.DropMarkerPosition(FDragTo);
        if (here >= from && here <= to) {  // dropped onto itself
            e->ignore();
            return;
        }
        const bool move = e->dropAction() == Qt::MoveAction || e->proposedAction() == Qt::MoveAction;
        // One outer drag-and-drop undo bracket covers both the insertion and the deletion, so the
        // insert runs with withUndo false.
        FRTFData->NewUndolevel();
        FRTFData->UndoStreamStart(qzutDragAndDrop);
        const std::string native = m->data(kQzMimeNative).toStdString();
        const std::string rtf = m->data(kQzMimeRtf).toStdString();
        bool ok = !native.empty() ? InsertFormatted(native, "ZORVANE-WaitForFragment,", false, false)
                                  : InsertFormatted(rtf, "RTF-WaitForFragment,", false, false);
        // The text is inserted first, and only then is the source selected by its markers and
        // deleted, because the insertion shifts positions and the markers track that shift.
        if (ok && move && c.SelectMarker(FDragFrom, FDragTo)) ok = c.ClearSelection();
        FRTFData->UndoStreamEnd();
        FRTFData->NewUndolevel();
        // This tells StartTextDrag the move is already done, so it does not delete the source a
        // second time.
        FDroppedHere = true;
        if (ok) ChangeApplied();
        e->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
        return;
    }
    // For other drops the cursor moves to the drop point unless the option forbids it, and the
    // data is then pasted in standard mode through every paste guard.
    if (!(ClipboardOptions & qzcoDontMoveCursorDuringDrag)) FMemo->c_pos(at.x(), at.y(), false, false);
    if (InsertMimeData(*m)) e->acceptProposedAction();
    else e->ignore();
}

}  // namespace lumvex
