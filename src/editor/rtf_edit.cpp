// TQzCustomRtfEdit: document and engine, files, painting, scroll bars, zoom, caret, mouse wheel, keys and focus.
#include "editor/rtf_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editor/editor_dialogs.h"
#include "editor/editor_environment.h"
#include "editor/rich_text_rules.h"
#include "document/attr_apply.h"
#include "document/attr_codes.h"
#include "io/doc_io.h"
#include "io/io_stream.h"
#include "layout/document_layout.h"
#include "layout/paint_engine.h"
#include "platform/qt/qt_canvas.h"

namespace lumvex {

namespace {

// QChar and char16_t are both 16-bit UTF-16 units, so the buffer can be read as QChars directly;
// QString copies the data, so the view only needs to live for this call.
QString FromUtf16(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Wheel steps closer than this to the previous one are dropped (ms).
constexpr std::uint64_t kWheelMinInterval = 10;
// A click this soon after a double click continues a triple click (ms).
constexpr std::uint64_t kTripleClickInterval = 700;
// Scroll distance of one wheel step at 100 % zoom, desk pixels (twice with Shift).
constexpr int kWheelScroll = 72;

}  // namespace

// StrongFocus lets the editor get keys from both Tab and clicks, and the input-method flag lets
// composed text arrive through inputMethodEvent. With the opaque-paint flag Qt does not clear the
// viewport before paintEvent; the engine's PaintDesktop draws the whole area.
TQzCustomRtfEdit::TQzCustomRtfEdit(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The document is attached last, because AttachDocument reformats using the viewport's size
    // and so needs the viewport set up first.
    AttachDocument(QzNewEditorDocument());
}

// The engine is released before the other members are destroyed, because it refers to the
// document.
TQzCustomRtfEdit::~TQzCustomRtfEdit() { FMemo.reset(); }

// When no dialog set has been assigned, the shared default set is used.
IQzEditorDialogs& TQzCustomRtfEdit::Dialogs() { return FDialogs ? *FDialogs : QzDefaultEditorDialogs(); }

TQzDocumentLayout& TQzCustomRtfEdit::Layout() { return FMemo->Layout(); }

// ------------------------------------------------------------------ document

void TQzCustomRtfEdit::AttachDocument(std::unique_ptr<TQzRTFDataCollection> doc) {
    // A replaced document keeps the old engine's desk settings and view, such as layout mode and
    // zoom; only the first document starts from defaults, in qzlayLayout mode.
    TQzDeskSettings desk;
    TQzDesktopView view;
    if (FMemo) {
        desk = FMemo->DeskSettings;
        view = FMemo->View;
    } else {
        desk.LayoutMode = qzlayLayout;
    }
    // The engine refers to the document: it goes first.
    FMemo.reset();
    FRTFData = std::move(doc);
    FMemo = std::make_unique<TQzRTFEnginePaint>(*FRTFData);
    FMemo->DeskSettings = desk;
    FMemo->View = view;
    // A new document is always shown from its top-left corner.
    FMemo->View.LeftOffset = FMemo->View.TopOffset = 0;
    FMemo->SetViewOptions(FViewOptions);
    // The three engine callbacks keep the viewport, the caret and the scroll bars in step with the
    // engine; they capture this, and the engine belongs to the widget.
    FMemo->OnInvalidate = [this](TQzRTFEngineEdit&) {
        viewport()->update();
        UpdateCaret();
    };
    FMemo->OnDeskChanged = [this](TQzRTFEngineEdit&) { UpdateScrollBars(); };
    FMemo->OnCaretMoved = [this](TQzRTFEngineEdit&) {
        SyncScrollBars();
        UpdateCaret();
    };
    // The read-only and undo flags of the widget are copied onto the blocks of the new document.
    ApplyDocumentOptions();
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    cur.SetRTFData(FRTFData->Body());
    // The cursor starts at the first paragraph of the body with nothing selected.
    cur.MoveTo(FRTFData->Body()->FirstPar(), 0, false);
    // The flag is cleared after the set-up steps, so building the document never counts as a
    // change.
    FRTFData->FModified = false;
    Relayout();
    DocumentReplaced();
}

void TQzCustomRtfEdit::ApplyDocumentOptions() {
    // Every block gets the current undo and read-only flags; SetReadonly calls this again to push
    // a new value.
    for (int i = 0; i < FRTFData->BlockCount(); ++i) {
        TQzRTFDataBlock* b = FRTFData->Block(i);
        b->FActivateUNDO = (EditOptions & qzActivateUndo) != 0;
        b->FReadonly = FReadonly;
    }
    TQzRTFDataCursor& cur = FRTFData->Cursor();
    // Bits are only added to the cursor options here; none of them is ever cleared by this method.
    cur.FOptions |= qzRecordUndo;
    if (EditOptions & qzEditNoAutoWordSelection) cur.FOptions |= qzNoAutoWordSelection;
    if (EditOptionsEx & qzEditDisableSelection) cur.FOptions |= qzDisableSelection;
}

TQzRTFDataBlock* TQzCustomRtfEdit::ActiveText() {
    // This is the block the cursor works in, or the body when the cursor reports none.
    TQzRTFDataBlock* b = FRTFData->Cursor().RTFData();
    return b ? b : BodyText();
}

// ------------------------------------------------------------------ state

void TQzCustomRtfEdit::SetReadonly(bool value) {
    FReadonly = value;
    ApplyDocumentOptions();
    EditStateChanged();
}

void TQzCustomRtfEdit::SetModified(bool value) {
    // Listeners hear of a change of the flag only when the value actually changes.
    if (FRTFData->FModified == value) return;
    FRTFData->FModified = value;
    EditStateChanged();
}

bool TQzCustomRtfEdit::Inserting() const { return FRTFData->Cursor().FInserting; }

void TQzCustomRtfEdit::SetInserting(bool value) {
    // With qzAlwaysInsert set, insert mode stays on whatever value is passed.
    FRTFData->Cursor().FInserting = value || (EditOptions & qzAlwaysInsert);
    EditStateChanged();
}

void TQzCustomRtfEdit::SetViewOptions(TQzViewOptions options) {
    FViewOptions = options;
    FMemo->SetViewOptions(options);
    viewport()->update();
}

// Every edit asks this first: a read-only editor refuses, and otherwise the BeforeChange hook may
// refuse; without a hook the edit is allowed.
bool TQzCustomRtfEdit::Changing() {
    if (FReadonly) return false;
    return !BeforeChange || BeforeChange(*this);
}

// The order matters. Reformatting comes first so the desk size is known; the scroll ranges follow;
// then the engine scrolls to the caret; then the bars take on those new offsets; and listeners run
// last, when the view is already up to date.
void TQzCustomRtfEdit::ChangeApplied() {
    FRTFData->FModified = true;
    // Model changes mark their paragraphs stale; only those are formatted again.
    FMemo->ReformatChanged(true);
    UpdateScrollBars();
    FMemo->ScrollToCaret();
    SyncScrollBars();
    viewport()->update();
    UpdateCaret();
    if (OnChange) OnChange(*this);
    EditStateChanged();
    UndoStateChanged();
}

void TQzCustomRtfEdit::EditStateChanged() {
    if (OnEditStateChanged) OnEditStateChanged(*this);
}
void TQzCustomRtfEdit::UndoStateChanged() {
    if (OnUndoStateChanged) OnUndoStateChanged(*this);
}
void TQzCustomRtfEdit::CharAttrChanged() {}
void TQzCustomRtfEdit::ZoomChanged() {
    if (OnChangeZooming) OnChangeZooming(*this);
}

// ------------------------------------------------------------------ formatting, scrolling

void TQzCustomRtfEdit::Relayout() {
    // A full reformat also covers any delayed request, so the pending flag and the repaint timer
    // are cleared.
    FReformatPending = false;
    FRepaintTimer.stop();
    // The shown zoom is noted first, because with an automatic zoom the new window size can change
    // it.
    const int before = FMemo->PaintPages().Zooming;
    FMemo->DeskSettings.WindowWidth = viewport()->width();
    FMemo->DeskSettings.WindowHeight = viewport()->height();
    FMemo->ReformatAll(true);
    UpdateScrollBars();
    FMemo->InvalidateBuffer();
    viewport()->update();
    UpdateCaret();
    if (FMemo->PaintPages().Zooming != before) ZoomChanged();
}

void TQzCustomRtfEdit::ReformatAll() { Relayout(); }

void TQzCustomRtfEdit::DelayedReformat() {
    // Many requests collapse into one Relayout, run on the next zero-interval timer tick, or
    // sooner by paintEvent if a paint comes first.
    FReformatPending = true;
    if (!FRepaintTimer.isActive()) FRepaintTimer.start(0, this);
}

void TQzCustomRtfEdit::UpdateScrollBars() {
    const TQzDesk& desk = FMemo->PaintPages();
    // Desk sizes are scaled by the shown zoom in 64 bits, so a large desk at up to 1000 % cannot
    // overflow: a width of 800 at 150 % gives 1200. The zoom is held at 1 or more.
    const int zoom = std::max(1, desk.Zooming);
    const std::int64_t w = static_cast<std::int64_t>(desk.DeskWidth) * zoom / 100;
    const std::int64_t h = static_cast<std::int64_t>(desk.DeskHeight) * zoom / 100;
    // An outside scroll-bar hook gets both sizes capped at INT32_MAX; setting handled skips the
    // built-in bars.
    if (OnUpdateExternScrollbar) {
        bool handled = false;
        OnUpdateExternScrollbar(*this, static_cast<int>(std::min<std::int64_t>(w, INT32_MAX)),
                                static_cast<int>(std::min<std::int64_t>(h, INT32_MAX)), handled);
        if (handled) return;
    }
    // The multiplicator turns desk pixels into scroll-bar units so the ranges fit an int: total
    // 5000, window 600 and multiplicator 2 give a maximum of 2200 and a page step of 300.
    auto set = [](QScrollBar* bar, std::int64_t total, int window, int mult, int step) {
        mult = std::max(1, mult);
        const std::int64_t max = std::max<std::int64_t>(0, total - window) / mult;
        bar->setRange(0, static_cast<int>(std::min<std::int64_t>(max, INT32_MAX)));
        bar->setPageStep(std::max(1, window / mult));
        bar->setSingleStep(std::max(1, step / mult));
    };
    // One line step is 20 pixels at 100 %, scaled by the zoom and never below 1: 10 % gives 2.
    const int line = std::max(1, 20 * zoom / 100);
    set(horizontalScrollBar(), (EditOptions & qzNoHorzScrolling) ? 0 : w, viewport()->width(), ScrollHorzMultiplicator, line);
    set(verticalScrollBar(), (EditOptions & qzNoVertScrolling) ? 0 : h, viewport()->height(), ScrollVertMultiplicator, line);
    // With tracking off, a bar reports its value only when the thumb is released.
    verticalScrollBar()->setTracking(InScrollTrackMode);
    horizontalScrollBar()->setTracking(InScrollTrackMode);
    SyncScrollBars();
}

void TQzCustomRtfEdit::SyncScrollBars() {
    // The engine's offsets are the truth (it scrolls to the caret); the bars follow them.
    FSyncingScroll = true;
    horizontalScrollBar()->setValue(FMemo->View.LeftOffset / std::max(1, ScrollHorzMultiplicator));
    verticalScrollBar()->setValue(FMemo->View.TopOffset / std::max(1, ScrollVertMultiplicator));
    FSyncingScroll = false;
}

// This runs when the user moves a bar; the engine's offsets become the bar values times the
// multiplicator.
void TQzCustomRtfEdit::scrollContentsBy(int, int) {
    if (FSyncingScroll) {
        viewport()->update();
        return;
    }
    FMemo->SetLeftOffset(horizontalScrollBar()->value() * std::max(1, ScrollHorzMultiplicator));
    FMemo->SetTopOffset(verticalScrollBar()->value() * std::max(1, ScrollVertMultiplicator));
    viewport()->update();
    UpdateCaret();
}

int TQzCustomRtfEdit::XOffset() const { return FMemo->View.LeftOffset; }
int TQzCustomRtfEdit::YOffset() const { return FMemo->View.TopOffset; }

// The engine's offsets are set first and the bars then follow them, as everywhere else in this
// class.
void TQzCustomRtfEdit::SetScrollPosition(int x, int y) {
    FMemo->SetLeftOffset(x);
    FMemo->SetTopOffset(y);
    SyncScrollBars();
    viewport()->update();
    UpdateCaret();
}

void TQzCustomRtfEdit::resizeEvent(QResizeEvent* e) {
    // BeforeResize runs before Qt resizes the viewport, and OnResize runs after the engine and the
    // bars are updated.
    if (BeforeResize) BeforeResize(*this);
    QAbstractScrollArea::resizeEvent(e);
    const int before = FMemo->PaintPages().Zooming;
    // The old shown zoom is compared after the resize, so ZoomChanged fires only when an automatic
    // zoom actually changed it.
    FMemo->SetWindowSize(viewport()->width(), viewport()->height());  // an automatic zoom follows the window
    UpdateScrollBars();
    UpdateCaret();
    if (FMemo->PaintPages().Zooming != before) ZoomChanged();
    if (OnResize) OnResize(*this);
}

// ------------------------------------------------------------------ view and zoom

TQzLayoutMode TQzCustomRtfEdit::LayoutMode() const { return FMemo->DeskSettings.LayoutMode; }
void TQzCustomRtfEdit::SetLayoutMode(TQzLayoutMode mode) {
    // The mode is left alone, and OnChangeViewMode does not fire, when the mode is already in use.
    if (FMemo->DeskSettings.LayoutMode == mode) return;
    FMemo->SetLayoutMode(mode);
    UpdateScrollBars();
    viewport()->update();
    UpdateCaret();
    if (OnChangeViewMode) OnChangeViewMode(*this);
}
TQzAutoZoom TQzCustomRtfEdit::AutoZoom() const { return FMemo->DeskSettings.AutoZoom; }
void TQzCustomRtfEdit::SetAutoZoom(TQzAutoZoom zoom) {
    // The shown zoom is compared, not the setting, because the automatic mode changes only the
    // shown value.
    const int before = CurrentZooming();
    FMemo->SetAutoZoom(zoom);
    UpdateScrollBars();
    FMemo->InvalidateBuffer();
    viewport()->update();
    UpdateCaret();
    if (CurrentZooming() != before) ZoomChanged();
}
int TQzCustomRtfEdit::Zooming() const { return FMemo->DeskSettings.Zooming; }
int TQzCustomRtfEdit::CurrentZooming() const { return FMemo->PaintPages().Zooming; }
int TQzCustomRtfEdit::PageColumns() const { return FMemo->DeskSettings.PageColumns; }
void TQzCustomRtfEdit::SetPageColumns(int columns) {
    FMemo->SetPageColumns(columns);
    UpdateScrollBars();
    viewport()->update();
    UpdateCaret();
}

void TQzCustomRtfEdit::SetZooming(int percent) {
    // Values are held to 1..1000. With an automatic zoom on, the method goes on even when the
    // setting is unchanged, because the shown zoom may differ from the setting.
    percent = std::clamp(percent, 1, kQzMaxZoom);
    const int old = CurrentZooming();
    const bool autoZoom = FMemo->DeskSettings.AutoZoom != qzAutoZoomOff;
    if (percent == FMemo->DeskSettings.Zooming && !autoZoom) return;
    // The point at the window's centre stays where it is.
    const double cx = XOffset() + viewport()->width() / 2.0, cy = YOffset() + viewport()->height() / 2.0;
    // The setting is written directly so that zooms below 10 % can be reached; the automatic-zoom
    // mode is not changed here.
    FMemo->DeskSettings.Zooming = percent;  // the engine's SetZooming stops at 10 %
    FMemo->ReorderPaintPages();
    UpdateScrollBars();
    const int now = CurrentZooming();
    if (old > 0 && now != old) {
        const double f = static_cast<double>(now) / old;
        // The centre is scaled by the zoom ratio: at 100 % going to 200 %, with an 800-pixel-wide
        // window and XOffset 0, cx is 400 and the new XOffset is 800 - 400 = 400.
        SetScrollPosition(static_cast<int>(cx * f - viewport()->width() / 2.0), static_cast<int>(cy * f - viewport()->height() / 2.0));
    }
    FMemo->InvalidateBuffer();
    viewport()->update();
    UpdateCaret();
    // Unlike Relayout, this always notifies, even when the shown zoom did not change.
    ZoomChanged();
}

void TQzCustomRtfEdit::SetZoom(const QString& zoomValue) {
    // "150%" sets 150 %; text that does not parse gives 0 and is ignored.
    const int z = QzParseZoom(zoomValue.toStdString());
    if (z > 0) SetZooming(z);
}

void TQzCustomRtfEdit::ZoomStep(bool zoomIn) {
    const int from = CurrentZooming();
    // The step starts from the zoom that is shown: with an automatic zoom showing 87 %, zooming
    // out gives 85 %, and the automatic zoom is off from then on.
    FMemo->DeskSettings.AutoZoom = qzAutoZoomOff;  // a manual zoom ends the automatic one
    FMemo->DeskSettings.Zooming = from;
    SetZooming(QzZoomStep(from, zoomIn));
}

void TQzCustomRtfEdit::wheelEvent(QWheelEvent* e) {
    const std::uint64_t now = e->timestamp();
    // A wheel zooms only when Ctrl is held and the qzZoomWithMouseWheel option is set.
    const bool zoom = (e->modifiers() & Qt::ControlModifier) && (EditOptionsEx & qzZoomWithMouseWheel);
    const QPoint pixels = e->pixelDelta();
    // Devices that report pixel deltas move the content by exactly those pixels; an axis whose
    // scrolling is switched off gets 0.
    if (!zoom && !pixels.isNull()) {
        // A touchpad: scroll by its pixels, no step rule.
        SetScrollPosition(XOffset() - ((EditOptions & qzNoHorzScrolling) ? 0 : pixels.x()),
                          YOffset() - ((EditOptions & qzNoVertScrolling) ? 0 : pixels.y()));
        e->accept();
        return;
    }
    // Angle deltas add up to whole steps of 120 (fine-grained wheels send less per event).
    int& rest = zoom ? FWheelZoomRest : FWheelAngleRest;
    rest += e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const int steps = rest / 120;
    rest -= steps * 120;
    e->accept();
    if (steps == 0) return;
    // After the remainder has been used up, a step within 10 ms of the previous one is dropped
    // along with its turn. FWheelSeen covers the first event, and the now >= check keeps an
    // earlier timestamp from wrapping the unsigned difference.
    if (FWheelSeen && now >= FLastWheelMs && now - FLastWheelMs < kWheelMinInterval) return;
    FWheelSeen = true;
    FLastWheelMs = now;
    if (zoom) {
        // A positive step, turning the wheel away from the user, zooms in.
        for (int i = 0; i < std::abs(steps); ++i) ZoomStep(steps > 0);
        return;
    }
    if (EditOptions & qzNoVertScrolling) return;
    // One step is 72 desk pixels scaled by the zoom, or twice that with Shift: at 150 % with
    // Shift, 72 * 2 * 150 / 100 = 216. A positive step scrolls up.
    const int per = kWheelScroll * ((e->modifiers() & Qt::ShiftModifier) ? 2 : 1) * std::max(1, CurrentZooming()) / 100;
    SetScrollPosition(XOffset(), YOffset() - steps * per);
}

// ------------------------------------------------------------------ painting and caret

void TQzCustomRtfEdit::paintEvent(QPaintEvent* e) {
    // A delayed reformat is done before painting, so a stale layout is never drawn.
    if (FReformatPending) Relayout();
    QPainter p(viewport());
    const QRect r = e->rect();
    // Only the damaged rectangle is passed to the engine as a clip.
    const RectF clip{static_cast<double>(r.x()), static_cast<double>(r.y()), static_cast<double>(r.width()),
                     static_cast<double>(r.height())};
    {
        // The canvas lives only in this block, so its use of the painter ends before the painter
        // draws the composition or the caret directly.
        QtCanvas canvas(p);
        TQzPaintDesktopModes modes = hasFocus() ? qzDrawFocusOptional : 0;
        FMemo->PaintDesktop(canvas, viewport()->width(), viewport()->height(), modes, &clip);
    }
    if (!FPreedit.isEmpty() && !FCaretRect.isEmpty()) {
        // The composition in progress, underlined at the caret.
        QFont f = font();
        // The composition font is three quarters of the caret height and at least 6 pixels: a
        // caret 20 pixels high gives 15.
        f.setPixelSize(std::max(6, FCaretRect.height() * 3 / 4));
        p.setFont(f);
        const QFontMetrics fm(f);
        const QRect box(FCaretRect.left(), FCaretRect.top(), fm.horizontalAdvance(FPreedit) + 2, FCaretRect.height());
        p.fillRect(box, palette().base());
        p.setPen(palette().text().color());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, FPreedit);
        p.drawLine(box.bottomLeft(), box.bottomRight());
    } else if (CaretVisible() && !FCaretRect.isEmpty() && r.intersects(FCaretRect)) {
        // XOR with white inverts the pixels under the caret; it is drawn only while CaretVisible
        // holds and the caret lies in the damaged area.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(FCaretRect, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // OnPaint runs last, so whatever it draws lies on top of the text and the caret.
    if (OnPaint) OnPaint(*this, p);
}

void TQzCustomRtfEdit::UpdateCaret() {
    const QRect old = FCaretRect;
    FCaretRect = QRect();
    // The rectangle stays empty when the engine reports no caret or a height of 0. It is 2 pixels
    // wide in insert mode; in overwrite mode it is a third of the height, at least 2, so a height
    // of 18 gives 6.
    if (FMemo->UpdateCaret() && FMemo->FCursorH > 0)
        FCaretRect = QRect(FMemo->FCursorX, FMemo->FCursorY, Inserting() ? 2 : std::max(2, FMemo->FCursorH / 3), FMemo->FCursorH);
    // Both the old and the new places are repainted; while the widget has focus, the input method
    // is told so its window follows the caret.
    if (old != FCaretRect) {
        viewport()->update(old);
        viewport()->update(FCaretRect);
        if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    }
}

void TQzCustomRtfEdit::ShowCursor() {
    UpdateCaret();
    RestartCaretBlink();
}

void TQzCustomRtfEdit::RestartCaretBlink() {
    // After each move the caret shows at once. It toggles every half flash time (1000 gives 500
    // ms); a flash time of 0, or a hidden caret, stops the blinking.
    FCaretOn = true;
    const int flash = QApplication::styleHints()->cursorFlashTime();
    if (FCaretShown && flash > 0) FCaretTimer.start(flash / 2, this);
    else FCaretTimer.stop();
    viewport()->update(FCaretRect);
}

void TQzCustomRtfEdit::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // With CaretDisabled set, the caret stays hidden even while the widget has focus.
    FCaretShown = !CaretDisabled;
    RestartCaretBlink();
    FMemo->InvalidateBuffer();  // focus-dependent marks and the selection
    viewport()->update();
    FocusValuesChanged();
    if (OnSetFocus) OnSetFocus(*this);
}

void TQzCustomRtfEdit::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    FCaretShown = false;
    FCaretTimer.stop();
    FMemo->InvalidateBuffer();
    viewport()->update();
}

void TQzCustomRtfEdit::timerEvent(QTimerEvent* e) {
    // One handler serves three timers: caret blink, delayed reformat and auto-scroll; any other
    // timer goes to the base class.
    if (e->timerId() == FCaretTimer.timerId()) {
        FCaretOn = !FCaretOn;
        viewport()->update(FCaretRect);
    } else if (e->timerId() == FRepaintTimer.timerId()) {
        // The repaint timer is used as a single shot: it is stopped on its first tick.
        FRepaintTimer.stop();
        if (FReformatPending) Relayout();
        else viewport()->update();
    } else if (e->timerId() == FAutoScrollTimer.timerId()) {
        AutoScrollStep();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

bool TQzCustomRtfEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // The editor's own keys win over window shortcuts while it has the focus.
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of to a window
        // shortcut. This covers the clipboard keys, select all, undo, redo, and printable keys
        // typed with none of Ctrl, Shift or Alt.
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste) ||
            k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
            (mods == Qt::NoModifier && !k->text().isEmpty() && k->text()[0].isPrint())) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// ------------------------------------------------------------------ files

bool TQzCustomRtfEdit::ReadDocument(TQzRTFDataCollection& doc, TQzStream& in, const std::string& fileName,
                                    const std::string& format, QString* error) {
    TQzLoadParams p;
    p.FileName = fileName;
    // An empty format means the widget's TextLoadFormat.
    p.FormatName = format.empty() ? TextLoadFormat : format;
    // Binary bytes shown as text help nobody; a named format still reads them.
    p.RefuseUnclaimedBinary = true;
    // A false result and any exception both end as false with a message; bad_alloc is caught first
    // so it gets its own text.
    try {
        if (QzLoadFromStream(doc, in, p)) return true;
        if (error) *error = "The file could not be read.";
    } catch (const std::bad_alloc&) {
        if (error) *error = "Not enough memory for the document.";
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
    }
    return false;
}

bool TQzCustomRtfEdit::LoadFromFile(const QString& path, const std::string& format, QString* error) {
    const QFileInfo info(path);
    // A folder is refused before opening, which gives a clearer message than the open error would.
    if (info.isDir()) {
        if (error) *error = QStringLiteral("'%1' is a folder.").arg(path);
        return false;
    }
    const std::string name = path.toStdString();
    // errno is cleared, so a value left over from earlier calls cannot appear as this open's
    // reason.
    errno = 0;
    TQzFileStream in(name, TQzFileStream::fmRead);
    if (!in.IsOpen()) {
        if (error) *error = QStringLiteral("Cannot open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Read into a new document: a failed load leaves the shown one untouched.
    auto doc = QzNewEditorDocument();
    QString why;
    if (!ReadDocument(*doc, in, name, format, &why)) {
        if (error) *error = QStringLiteral("Cannot load '%1': %2").arg(path, why);
        return false;
    }
    // A read error of the stream still refuses the load, even when parsing succeeded.
    if (in.ReadError() != 0) {
        if (error) *error = QStringLiteral("Cannot read '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(in.ReadError())));
        return false;
    }
    // The new document is attached, and the file name stored, only after every check has passed.
    AttachDocument(std::move(doc));
    LastFileName = path;
    if (AfterLoadText) AfterLoadText(*this);
    EditStateChanged();
    UndoStateChanged();
    return true;
}

bool TQzCustomRtfEdit::SaveToFile(const QString& path, const std::string& format, QString* error) {
    TQzSaveResult result;
    bool ok = false;
    try {
        // An empty format means the widget's TextSaveFormat; an exception's message becomes the
        // error.
        ok = QzSaveToFile(*FRTFData, path.toStdString(), format.empty() ? TextSaveFormat : format, nullptr, &result);
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("Cannot save '%1': %2")
                         .arg(path, result.Error.empty() ? QStringLiteral("no writer for this format") : QString::fromStdString(result.Error));
        return false;
    }
    // The modified flag is cleared only after a successful save.
    FRTFData->FModified = false;
    EditStateChanged();
    return true;
}

std::string TQzCustomRtfEdit::AsString(const std::string& format) {
    try {
        // Any exception gives an empty string, which callers cannot tell apart from an empty
        // result.
        return QzAsANSIString(*FRTFData, format);
    } catch (const std::exception&) {
        return {};
    }
}

// This works like LoadFromFile on bytes in memory: the load has no file name, a failure leaves the
// shown document as it was, and LastFileName is kept.
bool TQzCustomRtfEdit::SetAsString(const std::string& bytes, const std::string& format, QString* error) {
    auto doc = QzNewEditorDocument();
    TQzViewStream in(bytes);
    if (!ReadDocument(*doc, in, {}, format, error)) return false;
    AttachDocument(std::move(doc));
    if (AfterLoadText) AfterLoadText(*this);
    EditStateChanged();
    UndoStateChanged();
    return true;
}

void TQzCustomRtfEdit::Clear() {
    // A fresh document replaces the old one, and the file name is forgotten.
    AttachDocument(QzNewEditorDocument());
    LastFileName.clear();
    if (OnClear) OnClear(*this);
    EditStateChanged();
    UndoStateChanged();
}

// ------------------------------------------------------------------ undo, selection

bool TQzCustomRtfEdit::Undo() {
    // Undo refuses when the editor is read-only or there is nothing to undo; only a successful
    // undo runs ChangeApplied, which also marks the document modified.
    if (FReadonly || !FRTFData->CanUndo()) return false;
    const bool ok = FRTFData->Undo();
    if (ok) ChangeApplied();
    return ok;
}

bool TQzCustomRtfEdit::Redo() {
    if (FReadonly || !FRTFData->CanRedo()) return false;
    const bool ok = FRTFData->Redo();
    if (ok) ChangeApplied();
    return ok;
}

bool TQzCustomRtfEdit::CanUndo() { return FRTFData->CanUndo(); }
bool TQzCustomRtfEdit::CanRedo() { return FRTFData->CanRedo(); }
void TQzCustomRtfEdit::UndoClear() {
    FRTFData->UndoClear();
    UndoStateChanged();
}
void TQzCustomRtfEdit::StartUndolevel() { FRTFData->StartUndolevel(); }
void TQzCustomRtfEdit::EndUndolevel() { FRTFData->EndUndolevel(); }
void TQzCustomRtfEdit::NewUndolevel() { FRTFData->NewUndolevel(); }

bool TQzCustomRtfEdit::ToggleCharStyle(int styleBits) {
    if (!Changing()) return false;
    TQzRTFDataCursor& c = FRTFData->Cursor();
    // With a selection, the toggle changes the text and counts as an edit. Without one, it changes
    // only the attributes of text typed next, so only CharAttrChanged is called.
    if (c.IsSelected(true)) {
        c.SelectedTextAttr().ToggleCharstyle(styleBits);
        ChangeApplied();
    } else {
        c.WritingTextAttr().ToggleCharstyle(styleBits);
        CharAttrChanged();
    }
    return true;
}

bool TQzCustomRtfEdit::ChangeNumberLevel(bool up) {
    TQzRTFDataCursor& c = FRTFData->Cursor();
    TQzSelectedTextAttrInterface& a = c.IsSelected(true) ? c.SelectedTextAttr() : c.WritingTextAttr();
    // The attributes are marked stale so the numbering is read afresh.
    a.MarkStale();
    // False means "not numbered", and the Tab key then types a tab. A refused change or a level at
    // its limit (1 going down, 9 going up) still answers true, so the key is used up.
    if (a.Numbering() == 0) return false;
    if (!Changing()) return true;
    int level = 1;
    if (!a.AGet(QzAT_NumberLevel, level)) level = 1;
    if (up ? level >= 9 : level <= 1) return true;
    if (up) a.IncNumberingLevel();
    else a.DecNumberingLevel();
    ChangeApplied();
    return true;
}

void TQzCustomRtfEdit::SelectionChangedByUser() {
    // The selection highlight is part of the painted buffer, so the buffer is thrown away.
    FMemo->InvalidateBuffer();
    viewport()->update();
    UpdateCaret();
    RestartCaretBlink();
    if (OnChangeSelection) OnChangeSelection(*this);
    if (OnChangeCursorPos) OnChangeCursorPos(*this);
    EditStateChanged();
    CharAttrChanged();
}

void TQzCustomRtfEdit::SelectAll() {
    // The option blocks select all; otherwise all of the active block is selected, not every block
    // of the document.
    if (EditOptionsEx & qzDisableSelectAll) return;
    FRTFData->Cursor().SelectAll(ActiveText());
    SelectionChangedByUser();
}

void TQzCustomRtfEdit::HideSelection() {
    if (FRTFData->Cursor().HideSelection()) SelectionChangedByUser();
}

int TQzCustomRtfEdit::SelStart() { return FRTFData->Cursor().SelStart(); }
int TQzCustomRtfEdit::SelLength() { return FRTFData->Cursor().SelLength(); }
void TQzCustomRtfEdit::SetSelection(int start, int length) {
    FRTFData->Cursor().SetSelPosLen(start, length);
    SelectionChangedByUser();
}
// Paragraphs are joined with "\r\n" in the selected text and in Text.
QString TQzCustomRtfEdit::SelText() { return FromUtf16(FRTFData->Cursor().GetSelTextW(u"\r\n")); }
QString TQzCustomRtfEdit::Text() { return FromUtf16(BodyText()->AsWidestring(u"\r\n")); }
int TQzCustomRtfEdit::CPPosition() { return FRTFData->Cursor().position(); }

// ------------------------------------------------------------------ keys and typing

void TQzCustomRtfEdit::AfterUserMove() {
    // Every cursor key starts a new undo level.
    FRTFData->NewUndolevel();
    // Every user move ends with the bars following the engine's offsets, the caret repainted and
    // blinking afresh, and the selection highlight redrawn.
    SyncScrollBars();
    UpdateCaret();
    RestartCaretBlink();
    FMemo->InvalidateBuffer();
    viewport()->update();
    if (OnChangeCursorPos) OnChangeCursorPos(*this);
    if (OnChangeSelection) OnChangeSelection(*this);
    EditStateChanged();
    CharAttrChanged();
}

void TQzCustomRtfEdit::AfterUserEdit(bool changed) {
    // An edit that changed nothing, such as Backspace at the start of the document, skips every
    // notification.
    if (!changed) return;
    FRTFData->FModified = true;
    UpdateScrollBars();
    SyncScrollBars();
    UpdateCaret();
    RestartCaretBlink();
    viewport()->update();
    if (OnChange) OnChange(*this);
    if (OnChangeCursorPos) OnChangeCursorPos(*this);
    EditStateChanged();
    UndoStateChanged();
}

bool TQzCustomRtfEdit::TypeText(const QString& text) {
    // Empty text, or an edit that Changing refuses, types nothing and answers false.
    if (text.isEmpty() || !Changing()) return false;
    const bool changed = FMemo->InputString(text.toStdU16String());
    AfterUserEdit(changed);
    return changed;
}

bool TQzCustomRtfEdit::HandleEditKey(QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier, alt = mods & Qt::AltModifier;
    // A cursor move always uses up the key.
    auto move = [this](TQzMoveMode m, bool mark) {
        FMemo->c_move(m, mark);
        AfterUserMove();
        return true;
    };
    // A refused edit still answers true, so the key is used up and never passed on.
    auto edit = [this](auto&& change) {
        if (!Changing()) return true;
        AfterUserEdit(change());
        return true;
    };
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            bool right = e->key() == Qt::Key_Right;
            // With the option set in a right-to-left layout, Left and Right swap.
            if ((EditOptionsEx & qzSwapCursorKeysInRTLMode) && layoutDirection() == Qt::RightToLeft) right = !right;
            return move(ctrl ? (right ? qzmWRight : qzmWLeft) : (right ? qzmCRight : qzmCLeft), shift);
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const bool down = e->key() == Qt::Key_Down;
            TQzRTFDataCursor& c = FRTFData->Cursor();
            // The position before the move is kept, so a move that went nowhere can be detected.
            TParagraph* p = c.active_paragraph;
            const int pos = c.active_posinpar;
            FMemo->c_move(down ? qzmCDown : qzmCUp, shift);
            // With Shift on the first or last line the selection reaches the line's start or end.
            if (shift && c.active_paragraph == p && c.active_posinpar == pos) FMemo->c_move(down ? qzmLEnd : qzmLStart, true);
            AfterUserMove();
            return true;
        }
        case Qt::Key_Home: return move(ctrl ? qzmHome : qzmLStart, shift);
        case Qt::Key_End: return move(ctrl ? qzmEnd : qzmLEnd, shift);
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const bool down = e->key() == Qt::Key_PageDown;
            // Alt, or Ctrl+Shift, with Page Up or Down scrolls one viewport height and leaves the
            // cursor where it is.
            if (alt || (ctrl && shift)) {  // the view scrolls a page, the cursor stays
                SetScrollPosition(XOffset(), YOffset() + (down ? 1 : -1) * viewport()->height());
                return true;
            }
            return move(down ? qzmPagDown : qzmPagUp, shift);
        }
        case Qt::Key_Delete:
            // Ctrl+Delete deletes the word forward and plain Delete one character; Shift+Delete
            // has already been handled as cut, and other combinations are not used here.
            if (ctrl && !shift) return edit([this] { return FMemo->DeleteWord(true); });
            if (!mods) return edit([this] { return FMemo->DeleteOne(); });
            return false;
        case Qt::Key_Backspace:
            // Ctrl+Backspace deletes the word before; Shift+Backspace works like plain Backspace.
            if (ctrl && !alt) return edit([this] { return FMemo->DeleteWord(false); });
            if (!mods || mods == Qt::ShiftModifier) return edit([this] { return FMemo->Backspace(); });
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // With WantReturns off, Enter goes on to the window. Shift+Enter types "\n",
            // Ctrl+Enter in the body types "\f", and anything else types "\r".
            if (!WantReturns || alt) return false;
            // Ctrl+Enter is a page break in the body and a new paragraph elsewhere.
            const bool body = FRTFData->Cursor().RTFData() == BodyText();
            const QString c = shift ? QStringLiteral("\n") : (ctrl && body) ? QStringLiteral("\f") : QStringLiteral("\r");
            FRTFData->NewUndolevel();  // each Enter is an undo step of its own
            TypeText(c);
            FRTFData->NewUndolevel();
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (!WantTabs || alt) return false;
            const bool back = shift || e->key() == Qt::Key_Backtab;
            TQzRTFDataCursor& c = FRTFData->Cursor();
            // In spreadsheet mode, Tab inside a table cell moves to the next or previous column.
            if ((EditOptions & qzSpreadsheetCursorMovement) && !ctrl && c.active_paragraph && c.active_paragraph->Cell()) {
                FMemo->c_move(back ? qzmColumnLeft : qzmColumnRight, false);
                AfterUserMove();
                return true;
            }
            // On numbered text (at a paragraph start, or selected) Tab changes the list level.
            if (!(EditOptionsEx & qzTABDoesNotChangeNumlevel) && !ctrl && (c.IsSelected(true) || c.active_posinpar == 0) &&
                ChangeNumberLevel(!back))
                return true;
            // Shift+Tab on text that is not numbered is used up without typing anything.
            if (back) return true;
            TypeText(QStringLiteral("\t"));
            return true;
        }
        case Qt::Key_Space:
            if (ctrl && shift) {
                // Ctrl+Shift+Space types a no-break space, U+00A0; plain Space answers false and
                // is typed through the text path of keyPressEvent.
                TypeText(QString(QChar(0xA0)));
                return true;
            }
            if (shift) {
                TypeText(QStringLiteral(" "));
                return true;
            }
            return false;
        default:
            return false;
    }
}

void TQzCustomRtfEdit::keyPressEvent(QKeyEvent* e) {
    // While the body has no paragraph at all, every key is ignored.
    if (!FRTFData->Body()->FirstParOrNull()) return;  // an empty engine does nothing
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier, alt = mods & Qt::AltModifier;
    const bool undoKeys = (EditOptions & qzActivateUndoHotkey) != 0, redoKeys = (EditOptions & qzActivateRedoHotkey) != 0;
    switch (e->key()) {
        case Qt::Key_Insert:
            // Shift+Insert pastes and Ctrl+Insert copies; plain Insert switches between insert and
            // overwrite unless qzAlwaysInsert is set, and the caret is updated for its new width.
            if (shift && !ctrl) PasteFromClipboard();
            else if (ctrl && !shift) CopyToClipboard();
            else if (!mods && !(EditOptions & qzAlwaysInsert)) {
                SetInserting(!Inserting());
                UpdateCaret();
            }
            return;
        case Qt::Key_Delete:
            if (shift && !ctrl) {
                CutToClipboard();
                return;
            }
            break;
        case Qt::Key_Backspace:
            if (alt && !ctrl) {
                // Alt+Backspace undoes and Alt+Shift+Backspace redoes, each only when its hotkey
                // option is set; the key is used up either way.
                if (shift ? redoKeys : undoKeys) shift ? Redo() : Undo();
                return;
            }
            break;
        case Qt::Key_Escape:
            HideSelection();
            return;
        case Qt::Key_A:
            if (ctrl && !shift && !alt) {
                SelectAll();
                return;
            }
            break;
        case Qt::Key_Z:
            if (ctrl && !alt) {
                // Ctrl+Z undoes and Ctrl+Shift+Z redoes, under the same options as Alt+Backspace.
                if (shift ? redoKeys : undoKeys) shift ? Redo() : Undo();
                return;
            }
            break;
        case Qt::Key_Y:
            if (ctrl && !shift && !alt) {
                if (redoKeys) Redo();
                return;
            }
            break;
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            // Ctrl+C, V, X; with Shift held these are no clipboard keys.
            if (ctrl && !shift && !alt) {
                if (e->key() == Qt::Key_C) CopyToClipboard();
                else if (e->key() == Qt::Key_V) PasteFromClipboard();
                else CutToClipboard();
                return;
            }
            break;
        // Ctrl with "+" or "=" zooms in and Ctrl with "-" zooms out; "=" lets an unshifted "+" key
        // zoom in.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Minus:
            if (ctrl && !alt) {
                ZoomStep(e->key() != Qt::Key_Minus);
                return;
            }
            break;
        case Qt::Key_0:
            if (ctrl && !shift && !alt) {
                // Ctrl+0 ends the automatic zoom and returns to 100 %.
                FMemo->DeskSettings.AutoZoom = qzAutoZoomOff;
                SetZooming(100);
                return;
            }
            break;
        default:
            break;
    }
    // Editing and movement keys come next; anything left over is either typed as text or passed to
    // the base class.
    if (HandleEditKey(e)) return;
    // Text: AltGr and Ctrl+Alt give characters, Ctrl alone gives shortcuts.
    const QString text = e->text();
    if (!text.isEmpty() && text[0].isPrint() && (!ctrl || alt)) {
        TypeText(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TQzCustomRtfEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Committed text goes through TypeText like typed keys, with the same Changing check and undo;
    // the composition is only drawn and never enters the document.
    if (!e->commitString().isEmpty()) TypeText(e->commitString());
    const QString pre = e->preeditString();
    if (pre != FPreedit) {
        FPreedit = pre;
        viewport()->update();
    }
    e->accept();
}

QVariant TQzCustomRtfEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        // The input method is switched off while the editor is read-only.
        case Qt::ImEnabled: return !FReadonly;
        case Qt::ImCursorRectangle: return FCaretRect;
        case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
        default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ------------------------------------------------------------------ mouse

void TQzCustomRtfEdit::SelectAt(QPoint p, bool word) {
    TParagraph* par = nullptr;
    int hit = 0;
    // A point that hits no paragraph leaves the selection alone.
    if (!FMemo->GetParAtXY(p.x(), p.y(), par, hit) || !par) return;
    const int pos = hit;
    TQzRTFDataCursor& c = FRTFData->Cursor();
    if (word) c.SelectWord(par, pos);
    else c.SelectParagraph(par);
    FMemo->UpdateCaret();
    SelectionChangedByUser();
}

void TQzCustomRtfEdit::mousePressEvent(QMouseEvent* e) {
    // Focus is taken and the mouse position stored before the empty-body check, so even an empty
    // editor gets focus on a click.
    setFocus(Qt::MouseFocusReason);
    FMousePos = e->position().toPoint();
    MouseX = FMousePos.x();
    MouseY = FMousePos.y();
    if (!FRTFData->Body()->FirstParOrNull()) return;
    if (e->button() == Qt::MiddleButton) {
        // The middle button starts drag-scrolling unless vertical scrolling or middle-button
        // scrolling is switched off; the release ends it.
        FMiddleScroll = !(EditOptions & qzNoVertScrolling) && !(EditOptionsEx & qzNoMiddleMouseBtnScroll);
        if (FMiddleScroll) viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (e->button() == Qt::RightButton) {
        TParagraph* par = nullptr;
        int pos = 0;
        // The right button moves neither the cursor nor the selection; it only reports the word
        // under the mouse, found by scanning both ways to the word delimiters, when
        // OnMouseDownWord is set.
        if (OnMouseDownWord && FMemo->GetParAtXY(MouseX, MouseY, par, pos) && par) {
            int s = pos, en = pos;
            const std::u16string_view t(par->CharItem(), static_cast<size_t>(par->CharCount()));
            while (s > 0 && !TQzRTFDataCursor::IsWordStartDelimiter(t[static_cast<size_t>(s - 1)])) --s;
            while (en < static_cast<int>(t.size()) && !TQzRTFDataCursor::IsWordEndDelimiter(t[static_cast<size_t>(en)])) ++en;
            OnMouseDownWord(*this, FromUtf16(t.substr(static_cast<size_t>(s), static_cast<size_t>(en - s))), FMousePos);
        }
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    FButtonDown = true;
    FWasDrag = false;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // A click soon after a double click is the third of a triple click: the paragraph.
    if (FHadDblClick && e->timestamp() >= FLastDblClickMs && e->timestamp() - FLastDblClickMs < kTripleClickInterval) {
        FHadDblClick = false;
        SelectAt(FMousePos, false);
        FButtonDown = false;
        return;
    }
    FHadDblClick = false;
    // A press inside the selection may start dragging it.
    TParagraph* par = nullptr;
    int pos = 0;
    TQzRTFDataCursor& c = FRTFData->Cursor();
    // A press without Shift inside the selection of an editable text, with internal drag allowed,
    // waits: a move starts a drag, and a release places the cursor.
    if (!shift && c.IsSelected(true) && FMemo->GetParAtXY(MouseX, MouseY, par, pos) && par && c.IsTextSelected(par, pos) &&
        !FReadonly && !(ClipboardOptions & qzcoNoInternalDragAndDrop)) {
        FMayStartDrag = true;
        return;
    }
    // With Shift held, the selection is extended to the clicked point.
    FMemo->c_pos(MouseX, MouseY, shift, true);
    AfterUserMove();
    if (OnClickText && c.active_paragraph) OnClickText(*this, c.active_paragraph, c.active_posinpar);
}

void TQzCustomRtfEdit::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const QPoint delta = at - FMousePos;
    MouseX = at.x();
    MouseY = at.y();
    if (FMiddleScroll) {
        // The content follows the mouse while the middle button drags.
        SetScrollPosition(XOffset() - delta.x(), YOffset() - delta.y());
        FMousePos = at;
        return;
    }
    if (FMayStartDrag) {
        // The drag starts only after the mouse has moved at least the platform's start-drag
        // distance; before that, the move does nothing.
        if (delta.manhattanLength() >= QApplication::startDragDistance()) {
            FMayStartDrag = false;
            FButtonDown = false;
            StartTextDrag();
        }
        return;
    }
    if (FButtonDown) {
        FWasDrag = true;
        // Dragging out of the viewport starts the 50 ms auto-scroll timer, unless qzNoAutoScroll
        // is set; coming back inside stops it.
        const bool outside = !viewport()->rect().contains(at);
        if (outside && !(EditOptions & qzNoAutoScroll)) {
            if (!FAutoScrollTimer.isActive()) FAutoScrollTimer.start(50, this);
        } else {
            FAutoScrollTimer.stop();
        }
        FMemo->c_pos(MouseX, MouseY, true, false);
        AfterUserMove();
        return;
    }
    // Hovering: the hand over a hyperlink.
    TParagraph* par = nullptr;
    int pos = 0;
    bool link = false;
    // While no button is held, the hand cursor shows over a hyperlink and the I-beam shows
    // elsewhere.
    if (FMemo->GetParAtXY(MouseX, MouseY, par, pos) && par)
        link = FMemo->OpenCodeAt(par, pos, QzObjTypeBit(qzobjHyperlink)) != nullptr;
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TQzCustomRtfEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (FMiddleScroll) {
        FMiddleScroll = false;
        viewport()->setCursor(Qt::IBeamCursor);
    }
    // Only when the press waited for a drag that never came is the cursor placed now.
    if (FMayStartDrag) {  // a click inside the selection without a drag places the cursor
        FMayStartDrag = false;
        FMemo->c_pos(MouseX, MouseY, false, true);
        AfterUserMove();
    }
    FButtonDown = false;
    FAutoScrollTimer.stop();
    const bool wasDrag = FWasDrag;
    FWasDrag = false;
    // Link and page clicks fire only for a left click that did not drag the selection. A link
    // opens on a single click only when OneClickHyperlink is set.
    if (e->button() == Qt::LeftButton && !wasDrag) {
        TParagraph* par = nullptr;
        int pos = 0;
        if (HyperLinkEvent && OneClickHyperlink && FMemo->GetParAtXY(MouseX, MouseY, par, pos) && par) {
            if (TQzTextObj* link = FMemo->OpenCodeAt(par, pos, QzObjTypeBit(qzobjHyperlink)))
                HyperLinkEvent(*this, FromUtf16(link->StoredSource()));
        }
        if (OnClickPage && FMemo->PaintPages().Pages.size() > 0) {
            int x = MouseX, y = MouseY;
            TQzMouseMarginArea area = qzInsidePaintPage;
            MousePage = FMemo->GetPageAtXY(x, y, area);
            MouseMarginArea = area;
            OnClickPage(*this, MousePage);
        }
    }
    e->accept();
}

void TQzCustomRtfEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    // The time is stored before anything else, so a triple click is detected even when this double
    // click is ignored.
    FLastDblClickMs = e->timestamp();
    FHadDblClick = true;
    e->accept();
    // The double click is ignored for buttons other than the left, while a press is still tracked,
    // or when selection is switched off; otherwise it selects the word.
    if (e->button() != Qt::LeftButton || FButtonDown || (EditOptionsEx & qzEditDisableSelection)) return;
    FButtonDown = false;
    SelectAt(e->position().toPoint(), true);
}

void TQzCustomRtfEdit::AutoScrollStep() {
    const QRect r = viewport()->rect();
    int dx = 0, dy = 0;
    // The distance past the edge sets the speed: 30 pixels below the bottom scrolls 30 pixels per
    // 50 ms tick, capped at 200.
    if (MouseY < r.top()) dy = MouseY - r.top();
    else if (MouseY > r.bottom()) dy = MouseY - r.bottom();
    if (MouseX < r.left()) dx = MouseX - r.left();
    else if (MouseX > r.right()) dx = MouseX - r.right();
    // The timer stops itself once the mouse is back inside or the button has been released.
    if ((dx == 0 && dy == 0) || !FButtonDown) {
        FAutoScrollTimer.stop();
        return;
    }
    // Farther from the edge scrolls faster; the selection follows to the edge.
    SetScrollPosition(XOffset() + std::clamp(dx, -200, 200), YOffset() + std::clamp(dy, -200, 200));
    // The cursor goes to the mouse point held inside the viewport, so the selection reaches the
    // edge the view scrolls toward.
    FMemo->c_pos(std::clamp(MouseX, 0, r.right()), std::clamp(MouseY, 0, r.bottom()), true, false);
    AfterUserMove();
}

void TQzCustomRtfEdit::contextMenuEvent(QContextMenuEvent* e) {
    // With this option set, no menu is shown at all.
    if (EditOptionsEx & qzDontTriggerPopupInContextEvent) return;
    QMenu menu(this);
    const bool sel = FRTFData->Cursor().IsSelected(true);
    // Cut needs a selection and an editable text, Copy needs a selection, and Paste needs an
    // editable text; exec blocks until the menu closes.
    QAction* cut = menu.addAction("Cu&t", [this] { CutToClipboard(); });
    cut->setEnabled(sel && !FReadonly);
    menu.addAction("&Copy", [this] { CopyToClipboard(); })->setEnabled(sel);
    menu.addAction("&Paste", [this] { PasteFromClipboard(); })->setEnabled(!FReadonly);
    menu.addSeparator();
    menu.addAction("Select &All", [this] { SelectAll(); });
    menu.exec(e->globalPos());
}

void TQzCustomRtfEdit::enterEvent(QEnterEvent* e) {
    QAbstractScrollArea::enterEvent(e);
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TQzCustomRtfEdit::leaveEvent(QEvent* e) {
    QAbstractScrollArea::leaveEvent(e);
    if (OnMouseLeave) OnMouseLeave(*this);
}

}  // namespace lumvex
