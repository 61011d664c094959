// TQzCustomRtfEdit: the word processor's editing control over a scroll area: files, painting, scrolling, zoom, caret, clipboard, events.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/document.h"
#include "editor/edit_options.h"
#include "layout/engine_types.h"
#include "layout/paint_types.h"

class QMimeData;

namespace lumvex {

class TQzDocumentLayout;
class TQzRTFEnginePaint;
class IQzEditorDialogs;
class TParagraph;
class TQzStream;

class TQzCustomRtfEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQzCustomRtfEdit(QWidget* parent = nullptr);
    ~TQzCustomRtfEdit() override;

    // --- engine and document
    TQzRTFEnginePaint& Memo() { return *FMemo; }
    TQzDocumentLayout& Layout();
    TQzRTFDataCollection& RTFData() { return *FRTFData; }
    TQzRTFDataBlock* BodyText() { return FRTFData->Body(); }
    // The block the cursor is in (body, header, footer, text box).
    TQzRTFDataBlock* ActiveText();
    TQzRTFDataBlock* DisplayedText() { return BodyText(); }

    // --- state
    bool Readonly() const { return FReadonly; }
    void SetReadonly(bool value);
    bool Modified() const { return FRTFData->FModified; }
    void SetModified(bool value);
    bool Inserting() const;
    void SetInserting(bool value);
    bool WantTabs = true, WantReturns = true, CaretDisabled = false, InScrollTrackMode = true;

    // --- option sets (held here, handed to the engine and document)
    TQzEditOptions EditOptions = qzActivateUndo | qzActivateUndoHotkey | qzActivateRedo | qzActivateRedoHotkey |
                                 qzTableResizing | qzObjectSelecting;
    TQzEditOptionsEx EditOptionsEx = qzZoomWithMouseWheel;
    TQzEditOptionsEx2 EditOptionsEx2 = 0;
    TQzEditOptionsEx3 EditOptionsEx3 = 0;
    TQzClipboardOptions ClipboardOptions = qzcoAlsoCopyHTML;
    TQzClipboardOptionsEx ClipboardOptionsEx = 0;
    TQzSecurityOptions SecurityOptions = 0;
    std::uint64_t FormatOptions = 0, FormatOptionsEx = 0, FormatOptionsEx2 = 0, FormatOptionsEx3 = 0;
    std::uint32_t EditBoxModes = 0, ProtectedProp = 0;
    TQzViewOptions ViewOptions() const { return FViewOptions; }
    void SetViewOptions(TQzViewOptions options);

    // --- view
    TQzLayoutMode LayoutMode() const;
    void SetLayoutMode(TQzLayoutMode mode);
    TQzAutoZoom AutoZoom() const;
    void SetAutoZoom(TQzAutoZoom zoom);
    // The zoom set (percent, at least 1) and the one in effect (an automatic zoom computes it).
    int Zooming() const;
    void SetZooming(int percent);
    int CurrentZooming() const;
    // A text such as "120" or "120%"; values of 0 or less (or no number) are ignored.
    void SetZoom(const QString& zoomValue);
    // Ctrl+wheel and Ctrl+plus/minus: one step in or out (automatic zoom switches off).
    void ZoomStep(bool zoomIn);
    int PageColumns() const;
    void SetPageColumns(int columns);
    int ScrollVertMultiplicator = 1, ScrollHorzMultiplicator = 1;
    // Scroll position, screen pixels at the current zoom.
    int XOffset() const;
    int YOffset() const;
    void SetScrollPosition(int x, int y);

    // --- files. Errors give false and the reason in error; a failed load keeps the document as
    // it was, a failed save keeps the old file.
    bool LoadFromFile(const QString& path, const std::string& format = {}, QString* error = nullptr);
    bool SaveToFile(const QString& path, const std::string& format = {}, QString* error = nullptr);
    // The body in a format (empty on failure), and the whole content from bytes ("AUTO" detects).
    std::string AsString(const std::string& format = "RTF");
    bool SetAsString(const std::string& bytes, const std::string& format = "AUTO", QString* error = nullptr);
    // Inserts a file at the cursor (replacing the selection) as one undo step.
    bool InsertFromFile(const QString& path, const std::string& format, QString* error = nullptr);
    // Clears the document (new document).
    void Clear();
    QString LastFileName;
    std::string TextLoadFormat = "AUTO", TextSaveFormat = "AUTO", ClipboardLoadFormat;

    // --- clipboard
    bool CopyToClipboard();
    bool CutToClipboard();
    bool PasteFromClipboard(TQzPasteTextMode mode = qzPasteStandard);
    // The selection in every clipboard format (what CopyToClipboard puts on the clipboard).
    QMimeData* CreateMimeData();
    // Inserts clipboard data at the cursor in the paste order.
    bool InsertMimeData(const QMimeData& data, TQzPasteTextMode mode = qzPasteStandard);
    // Attributes: the selection's character and paragraph attributes and style as "ZORVANE_X_Styles".
    bool CopyToClipboardAttr();
    TQzPasteTextMode CurrentPasteMode() const { return FPasteMode; }

    // --- undo
    bool Undo();
    bool Redo();
    bool CanUndo();
    bool CanRedo();
    void UndoClear();
    void StartUndolevel();
    void EndUndolevel();
    void NewUndolevel();

    // --- formatting
    // Switches character style bits (bold, italic, underline, ...) of the selection, or of the
    // next typed text without one.
    bool ToggleCharStyle(int styleBits);
    // Tab and Shift+Tab on numbered text: the list level one up (at most 9) or down (not below
    // 1); false when the text is not numbered.
    bool ChangeNumberLevel(bool up);

    // --- selection and cursor
    void SelectAll();
    void HideSelection();
    int SelStart();
    int SelLength();
    void SetSelection(int start, int length);
    QString SelText();
    // The text of the body, paragraphs separated by "\r\n".
    QString Text();
    int CPPosition();

    // --- changes and updates
    // Asks BeforeChange (false: refused); read-only refuses every change.
    bool Changing();
    // A change was made: modified, OnChange, reformat and repaint.
    void ChangeApplied();
    void ReformatAll();
    void DelayedReformat();
    void ShowCursor();
    // The dialog hook (OpenDialog of the rich-text component goes here first).
    std::function<bool(TQzCustomRtfEdit&, int dialog, const QString& param, bool& result)> OnOpenDialog;
    // The port for message boxes and dialogs (not owned); the default Qt dialogs when unset.
    void SetDialogs(IQzEditorDialogs* dialogs) { FDialogs = dialogs; }
    IQzEditorDialogs& Dialogs();

    // --- events
    std::function<void(TQzCustomRtfEdit&)> OnChange, OnChangeSelection, OnChangeCursorPos, OnUndoStateChanged,
        OnEditStateChanged, OnChangeViewMode, OnChangeZooming, OnClear, AfterLoadText, OnResize, BeforeResize,
        OnSetFocus, OnMouseEnter, OnMouseLeave, OnLeaveRTFDataBlock, OnNewRTFDataBlock, AfterCopyToClipboard,
        OnStartSpellCheck, AfterCompleteWordEvent, OnDeactivateHotStyle, OnClickCreateHeaderFooter;
    std::function<bool(TQzCustomRtfEdit&)> BeforeChange;
    std::function<void(TQzCustomRtfEdit&, int page)> OnClickPage;
    std::function<void(TQzCustomRtfEdit&, TParagraph* par, int posInPar)> OnClickText, OnClickHotText;
    std::function<void(TQzCustomRtfEdit&, const QString& word, QPoint pos)> OnMouseDownWord;
    std::function<void(TQzCustomRtfEdit&, const QString& link)> HyperLinkEvent;
    std::function<bool(TQzCustomRtfEdit&)> OnQueryDrag;
    std::function<void(TQzCustomRtfEdit&, QString& text, bool& accept)> BeforeDropText, BeforePasteText;
    std::function<void(TQzCustomRtfEdit&, bool& accept)> BeforePasteImage, BeforeCopyText, BeforeCutText;
    std::function<void(TQzCustomRtfEdit&)> AfterPasteImage;
    std::function<void(TQzCustomRtfEdit&, const QString& fileName, bool& handled)> OnDropFile;
    std::function<void(TQzCustomRtfEdit&, const QString& hint)> OnActivateHint;
    std::function<void(TQzCustomRtfEdit&, TParagraph* par, bool& isProtected)> OnCheckProtection;
    std::function<void(TQzCustomRtfEdit&, int code, const QString& message)> OnSearchReplaceMessage;
    std::function<void(TQzCustomRtfEdit&, int deskWidth, int deskHeight, bool& handled)> OnUpdateExternScrollbar;
    std::function<void(TQzCustomRtfEdit&, QPainter&)> OnPaint;
    // Objects and fields (fired once objects and fields are edited in the control).
    std::function<void(TQzCustomRtfEdit&, void* object)> OnTextObjectMouseMove, OnTextObjectMouseDown,
        OnTextObjectMouseUp, OnTextObjectClick, OnTextObjectDblClick, OnTextObjectMove, OnTextObjectMovePosition,
        BeforeObjectSelection, AfterObjectSelection, OnEditFieldFocus;
    std::function<void(TQzCustomRtfEdit&, void* field, QString& text, bool& accept)> OnEditFieldCheckInputString;
    std::function<void(TQzCustomRtfEdit&, void* field, int& width, int& height)> OnEditFieldGetSize;
    std::function<void(TQzCustomRtfEdit&, void* style)> OnActivatingHotStyle;
    std::function<void(TQzCustomRtfEdit&, void* contents)> OnMailMergeGetText;

    // --- mouse state
    int MouseX = 0, MouseY = 0, MousePage = -1;
    TQzMouseMarginArea MouseMarginArea = qzInsidePaintPage;
    bool OneClickHyperlink = false;

    // The caret's rectangle in viewport pixels (empty when not shown).
    QRect CaretRect() const { return FCaretRect; }
    bool CaretVisible() const { return FCaretOn && FCaretShown; }

    QSize sizeHint() const override { return {600, 400}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool event(QEvent* e) override;

    // Hooks of the rich-text component.
    virtual void EditStateChanged();
    virtual void UndoStateChanged();
    virtual void CharAttrChanged();
    virtual void ZoomChanged();
    virtual void FocusValuesChanged() {}
    // A new document replaced the old one (load, clear).
    virtual void DocumentReplaced() {}

private:
    void AttachDocument(std::unique_ptr<TQzRTFDataCollection> doc);
    void ApplyDocumentOptions();
    void UpdateScrollBars();
    void SyncScrollBars();
    void AfterUserEdit(bool changed);
    void AfterUserMove();
    bool HandleEditKey(QKeyEvent* e);
    bool TypeText(const QString& text);
    void SelectAt(QPoint p, bool word);
    void StartTextDrag();
    void UpdateCaret();
    void RestartCaretBlink();
    void Relayout();
    void SelectionChangedByUser();
    bool ReadDocument(TQzRTFDataCollection& doc, TQzStream& in, const std::string& fileName, const std::string& format,
                      QString* error);
    // Inserts formatted bytes at the cursor; withUndo brackets it as one paste step.
    bool InsertFormatted(const std::string& bytes, const std::string& format, bool replaceSelection, bool withUndo = true);
    bool PasteStyles(const std::string& data);
    void AutoScrollStep();

    std::unique_ptr<TQzRTFDataCollection> FRTFData;
    std::unique_ptr<TQzRTFEnginePaint> FMemo;  // formats the document in a layout of its own
    IQzEditorDialogs* FDialogs = nullptr;
    TQzViewOptions FViewOptions = 0;
    bool FReadonly = false;
    TQzPasteTextMode FPasteMode = qzPasteStandard;
    // Caret: shown while focused and not disabled; blinks with the platform's flash time.
    QRect FCaretRect;
    bool FCaretOn = true, FCaretShown = false;
    QBasicTimer FCaretTimer, FRepaintTimer, FAutoScrollTimer;
    bool FReformatPending = false;
    // Wheel: time of the last step, remainders of angle and pixel deltas not yet scrolled.
    std::uint64_t FLastWheelMs = 0;
    bool FWheelSeen = false;
    int FWheelAngleRest = 0, FWheelZoomRest = 0;
    // Mouse: time of the last double click (ms), button held, last action a drag.
    std::uint64_t FLastDblClickMs = 0;
    bool FHadDblClick = false, FButtonDown = false, FWasDrag = false;
    bool FMayStartDrag = false, FMiddleScroll = false, FSyncingScroll = false;
    // Dragging text out of this control: the source range as markers (0: none), and whether
    // the drop landed here (then the drop moved it already).
    int FDragFrom = 0, FDragTo = 0;
    bool FDragging = false, FDroppedHere = false;
    QPoint FMousePos;
    // Input-method composition shown at the caret.
    QString FPreedit;
};

}  // namespace lumvex
