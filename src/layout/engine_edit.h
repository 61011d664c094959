// TQzRTFEngineEdit: the editing engine of a view: keystrokes to model changes, reformat scope,
// caret moves, text position <-> point, the paint pages on the desk, locking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "layout/engine_basis.h"
#include "layout/paint_desktop.h"

namespace lumvex {

// Units of the engine's coordinates:
// - page pixels: layout pixels of a formatted page from its top left corner (its resolution is
//   the page's FXPixelsPerInch / FYPixelsPerInch);
// - window pixels: the editor's client area, with zoom and scroll position applied.
class TQzRTFEngineEdit : public TQzRTFEngineBasis {
public:
    using TQzRTFEngineBasis::TQzRTFEngineBasis;
    ~TQzRTFEngineEdit() override;

    // ------------------------------------------------------------------ view and paint pages
    TQzDeskSettings DeskSettings;  // layout mode, zoom, desk spacing, window size
    TQzDesktopView View;           // scroll position, colours, selected page
    // Places the formatted pages on the desk (after every reformat, zoom or window change).
    virtual void ReorderPaintPages();
    const TQzDesk& PaintPages() const { return FDesk; }
    // The view options of the desk (and of the painter in the paint engine).
    virtual void SetViewOptions(TQzViewOptions options);
    void SetWindowSize(int width, int height);
    int Zooming() const { return FDesk.Zooming; }
    void SetZooming(int percent);  // clamped to 10 .. 500; switches automatic zoom off
    void SetLayoutMode(TQzLayoutMode mode);
    void SetAutoZoom(TQzAutoZoom zoom);
    void SetPageColumns(int columns);
    // Scroll position in window pixels; clamped to the desk.
    int TopOffset() const { return View.TopOffset; }
    int LeftOffset() const { return View.LeftOffset; }
    virtual void SetTopOffset(int y);
    virtual void SetLeftOffset(int x);
    // Desk size in window pixels at the current zoom (the scroll range).
    int DeskWidth() const;
    int DeskHeight() const;
    // The paint page's whole page in window pixels (zoom and scroll applied); empty outside.
    RectF PaintPageRect(int paintPageNr) const;

    // ------------------------------------------------------------------ reformat
    bool NeedFullReformat = false;      // the last input changed more than one paragraph's characters
    bool FNeedNewPageReformat = false;  // paragraphs were created or removed (page breaks may move)
    // Formats the displayed block (initializeAll: measures every paragraph again) and rebuilds
    // the paint pages.
    virtual void ReformatAll(bool initializeAll = false);
    // Reformats the paragraphs the model marked stale since the last reformat (or, when none
    // is stale, pages the whole block again without measuring); answers the range reformatted.
    // renumber: list numbers are counted again first (paragraphs came or went).
    TQzEngineReformatRange ReformatChanged(bool renumber = false);

    // ------------------------------------------------------------------ input
    std::u16string InputBuffer;              // input that arrived while the engine was busy
    int IgnoreNextXChars = 0;                // characters of the next input that are dropped
    bool ProtectSelectionUntilUnselected = false;  // input is dropped while this selection stands
    int pre_codepage = 0, pre_charset = 0;   // last code page given with input and its charset
    TParagraph* FLastTypedPar = nullptr;     // paragraph of the last typed character
    bool KeepNumberingOnEnter = false;       // Enter on an empty numbered paragraph keeps the number
    bool InsertRowOnEnter = false;           // Enter in a table inserts an empty copy of the row below
    // Types text at the cursor, replacing the selection. Characters 13 (Enter), 12 (page break),
    // 8 (Backspace) and 127 (Delete) act as those keys; the runs between them are inserted
    // whole. codePage 0 keeps the writing attribute's character set. Answers false when
    // nothing is loaded or the input was dropped (protected text, ignored input).
    bool InputString(std::u16string_view text, bool handlePaint = true, int codePage = 0);
    // Inserts text without interpreting control characters (except that it replaces the selection).
    virtual bool InsertWideString(std::u16string_view text, bool handlePaint = true);
    // The Delete key: the selection, or the character after the cursor (joining the next
    // paragraph at a paragraph end). needFullReformat is set when paragraphs were joined or removed.
    bool DeleteOne(bool& needFullReformat);
    bool DeleteOne();
    // The Backspace key.
    bool Backspace();
    // Ctrl+Delete and Ctrl+Backspace: up to the next word start / back to this word's start.
    bool DeleteWord(bool forward);
    // Inserts a footnote reference at the cursor (replacing the selection) and a footnote block
    // holding initText; answers the block (nullptr when nothing is loaded or the place is
    // protected). Modes: qzPlaceCursorInFootnote, qzCreateNumberInFootnote (the note starts
    // with its automatic number), qzNumberInFootnoteIsSuperScript (that number raised).
    TQzRTFDataBlock* InputFootnote(std::u16string_view initText, TQzInputFootnoteModes mode = 0);
    // Asked before an object character is deleted; false keeps it.
    std::function<bool(TQzRTFEngineEdit&, TQzTextObj&)> OnTextObjectDelete;
    // Asked for input inside an edit field (merge field with ppAllExceptForEditFields); false
    // refuses it. The text may be changed.
    std::function<bool(TQzRTFEngineEdit&, TQzTextObj& field, std::u16string& text)> OnEditFieldCheckInputString;
    // Marks the start of an edit for an attached syntax object.
    std::function<void(TQzRTFEngineEdit&)> OnEditStart;

    // ------------------------------------------------------------------ caret and moves
    int FCursorX = 0, FCursorY = 0, FCursorH = 0;  // caret in window pixels (top of the caret, height)
    int FPagingOff = 0;  // distance of the last page move, window pixels; reset by other moves
    // Moves the cursor; mark extends the selection, otherwise the selection goes. Answers
    // whether the cursor moved.
    bool c_move(TQzMoveMode mode, bool mark = false);
    // Puts the cursor at a window point (the nearest line of the nearest page); scroll brings
    // the caret into view.
    bool c_pos(int x, int y, bool mark = false, bool scroll = true);
    // Recomputes FCursorX, FCursorY, FCursorH; false when the cursor is not shown.
    bool UpdateCaret();
    // Scrolls so that the caret is inside the window.
    void ScrollToCaret();

    // ------------------------------------------------------------------ positions and points
    // The text position under page pixel (x, y) of paint page paintPageNr (twips with
    // xyAsTwips): the nearest line of the page (header, footer and note frames first), the
    // character whose middle is passed. False when the page shows no formatted page or has no line.
    virtual bool GetRTFPositionAtXY(int paintPageNr, int x, int y, TQzRTFPositionAtXY& result, bool xyAsTwips = false,
                                    TQzRTFPositionAtXYModes modes = 0);
    // The inverse: where the caret before character pos of par is shown. A position at a line
    // boundary is shown at the end of the upper line when it is the cursor's position and the
    // cursor's ShowCAtLineEnd is set. False when the paragraph has no formatted line on a shown page.
    bool GetXYPositionAtRTF(TParagraph* par, int pos, TQzXYPositionAtRTF& result, TQzGetXYPositionAtRTFModes mode = 0);
    // The paint page under window point (x, y), and x, y turned into its page pixels; -1 when
    // no page is there (area says where the point lies: inside the text body, in a margin, ...).
    int GetPageAtXY(int& x, int& y, TQzMouseMarginArea& area, bool useMargins = true) const;
    // The text position at a window point: the nearest page, then GetRTFPositionAtXY.
    bool GetParAtXY(int x, int y, TParagraph*& par, int& posinpar, bool xNotImportant = false, bool findNextPage = false);

    // ------------------------------------------------------------------ locking
    // Nestable lock of painting and reformatting, shared by every engine of the process;
    // reformats asked for while locked are done by the last Unlock.
    virtual void Lock();
    virtual void Unlock();
    bool Locked() const { return FLockCount > 0; }

    // ------------------------------------------------------------------ events for the control
    std::function<void(TQzRTFEngineEdit&)> OnInvalidate;   // the window must be painted again
    std::function<void(TQzRTFEngineEdit&)> OnCaretMoved;   // the caret moved (FCursorX ... are current)
    std::function<void(TQzRTFEngineEdit&)> OnDeskChanged;  // desk size or zoom changed (scroll bars)

protected:
    void EngineNotification(int code, void* param) override;
    // The text changed: the double buffer is stale (the paint engine drops it).
    virtual void InvalidateBuffer() {}

private:
    // One user action: guards against re-entry, collects the reformat scope, reformats and
    // notifies at its end.
    class TEditScope;
    friend class TEditScope;

    bool InputChars(std::u16string_view text);
    bool InputEnter();
    bool InputPageBreak();
    bool DeleteBack();
    bool DeleteForward();
    bool DeleteCharsAt(TParagraph* par, int from, int to);
    bool JoinWithNext(TParagraph* par);
    bool RemoveEmptyPar(TParagraph* par, bool backwards);
    bool ClearSelectionForInput();
    bool RemoveNumbering(TParagraph* par);
    void AfterEdit(bool handlePaint);
    bool UndoOn() const;
    void LoadWritingAttr();
    bool MoveCell(TQzMoveMode mode);
    bool MoveLayer(int dir);
    bool MovePage(int dir, bool mark);
    bool MoveField(bool toEnd);
    bool MoveToText(TParagraph* par, int pos);
    void AfterMove(bool resetPaging);
    void DoReformatRange(TParagraph* first, TParagraph* last);
    // The stale paragraphs; trusted: every removed paragraph had a stale one before it, so
    // pages before the first stale one are sound (else the body is paged again from its start).
    TQzEngineReformatRange ReformatStale(bool renumber, bool trusted);
    int PaintPageOfFormatted(int pageIndex) const;
    bool HitPage(const TQzVirtPage& page, TQzRTFDataBlock* block, int x, int y, TQzRTFPositionAtXY& result) const;

    TQzDesk FDesk;
    int FLockCount = 0;
    int FBusy = 0;             // user actions running (nested calls queue their input)
    bool FPendingReformat = false;
    bool FPendingFull = false;
    bool FAttrLoaded = false;  // the writing attribute was loaded from a position
    bool FStructureTrusted = true;  // the running action removed paragraphs only behind stale marks
    std::uint64_t FLayoutStructureVersion = 0;  // structure version the pages were made at
    // The selection (start, length) that ProtectSelectionUntilUnselected guards; -1: not taken yet.
    int FProtSelStart = -1, FProtSelLen = -1;
};

}  // namespace lumvex
