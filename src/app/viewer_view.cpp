// TViewerView: character offsets over the UTF-8 buffer, search and replace, incremental search, settings.
#include "app/viewer_view.h"

#include "app/viewer_document.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace lumvex {

namespace {
using Sci = QsciScintillaBase;
}

// The object name is the key of this view's entry in TViewerDocument::Places, so each view needs a
// distinct name. Settings are applied last, after UTF-8 mode, margins and signal connections are
// in place.
TViewerView::TViewerView(const QString& name, QWidget* parent) : QsciScintilla(parent) {
    setObjectName(name);
    setUtf8(true);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    // The margin is as wide as the string "0000000", leaving room for seven-digit line numbers.
    setMarginWidth(0, "0000000");
    setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    SendScintilla(SCI_SETCARETLINEVISIBLEALWAYS, 1);
    setAcceptDrops(true);
    // Style requests are answered here only when the syntax scheme's Lexer is "rules"; requests
    // for other lexers are ignored by this handler.
    connect(this, &QsciScintilla::SCN_STYLENEEDED, this, [this](int pos) {
        if (syntax_ && syntax_->Lexer == "rules") StyleWithRules(*this, *syntax_, pos);
    });
    connect(this, &QsciScintilla::SCN_UPDATEUI, this, [this](int) { emit StatusChanged(); });
    ApplySettings(settings_);
}

// Incremental search stops first because its anchor is a byte position in the old buffer. The
// view's place in the old document is saved under its name, the new document is attached, and any
// place saved earlier for it is restored. Two views therefore keep separate places in one shared
// document.
void TViewerView::AttachDocument(TViewerDocument* doc) {
    StopIncrementalSearch();
    // Reattaching the same document neither saves nor restores, so the current selection and
    // scroll stay as they are.
    if (doc_ && doc_ != doc) {
        doc_->Places[objectName()] = {SendScintilla(SCI_GETANCHOR), SendScintilla(SCI_GETCURRENTPOS),
                                      SendScintilla(SCI_GETFIRSTVISIBLELINE)};
    }
    const bool changed = doc_ != doc;
    doc_ = doc;
    // A null doc gets a fresh QsciDocument, meaning an empty text tied to no TViewerDocument.
    setDocument(doc ? doc->Document() : QsciDocument());
    // Each view comes back to where it left this document.
    if (doc && changed) {
        auto it = doc->Places.find(objectName());
        if (it != doc->Places.end()) {
            // A saved place may lie past the current end. For example, an anchor of 500 in a
            // 120-byte text is clamped to 120.
            const long length = SendScintilla(SCI_GETLENGTH);
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(std::min(it->second.Anchor, length)),
                          std::min(it->second.Caret, length));
            setFirstVisibleLine(static_cast<int>(it->second.FirstLine));
        }
    }
    // Styles are stored in the document; the lexer is the view's: restyle for this view.
    if (syntax_ || !colors_.Name.isEmpty()) ApplySchemes(*this, syntax_ ? &*syntax_ : nullptr, colors_, font());
}

// Scintilla's byte position is converted to characters. With no document attached, the byte
// position is returned unchanged.
qint64 TViewerView::CursorOffset() const {
    const long pos = const_cast<TViewerView*>(this)->SendScintilla(SCI_GETCURRENTPOS);
    return doc_ ? doc_->CharOffset(pos) : pos;
}

// Selection start and end come from Scintilla already ordered, whatever direction the selection
// was made in; both are then converted to characters.
void TViewerView::SelectionOffsets(qint64* start, qint64* end) const {
    auto* self = const_cast<TViewerView*>(this);
    const long s = self->SendScintilla(SCI_GETSELECTIONSTART);
    const long e = self->SendScintilla(SCI_GETSELECTIONEND);
    *start = doc_ ? doc_->CharOffset(s) : s;
    *end = doc_ ? doc_->CharOffset(e) : e;
}

// SCI_SETSEL takes anchor then caret, so an end below start leaves the caret at the lower end.
// Without a document nothing happens.
void TViewerView::SetSelectionOffsets(qint64 start, qint64 end) {
    if (!doc_) return;
    const long s = static_cast<long>(doc_->BytePos(start));
    const long e = static_cast<long>(doc_->BytePos(end));
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(s), e);
    SendScintilla(SCI_SCROLLCARET);
}

// Past the end, the offset is clamped and the selection is empty. For example, with CharCount 10,
// offset 15 becomes 10 and selects [10, 10).
void TViewerView::GotoOffset(qint64 offset) {
    if (!doc_) return;
    offset = std::clamp<qint64>(offset, 0, doc_->CharCount());
    SetSelectionOffsets(offset, std::min(offset + 1, doc_->CharCount()));
}

bool TViewerView::GotoPhysLine(qint64 line) {
    if (!doc_ || line < 0 || line >= doc_->LineCount()) return false;
    const long pos = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const qint64 start = doc_->CharOffset(pos);
    SendScintilla(SCI_ENSUREVISIBLE, static_cast<unsigned long>(line));
    setFirstVisibleLine(static_cast<int>(std::max<qint64>(0, line - 3)));
    SetSelectionOffsets(start, std::min(start + 3, doc_->CharCount()));
    return true;
}

// Uses Scintilla's word bounds around the caret, counting word characters only. The bytes are read
// in place and decoded with their byte length. An empty string means the caret is not on a word.
QString TViewerView::WordAtCursor() const {
    auto* self = const_cast<TViewerView*>(this);
    const long pos = self->SendScintilla(SCI_GETCURRENTPOS);
    const long s = self->SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos), 1L);
    const long e = self->SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(pos), 1L);
    if (e <= s) return {};
    const auto* p = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(s), e - s));
    return p ? QString::fromUtf8(p, e - s) : QString();
}

// The column counts characters, not bytes, from the line start. For example, on the line "éa",
// byte position 2 gives column 1.
void TViewerView::LineColumn(long bytePos, qint64* line, qint64* column) const {
    auto* self = const_cast<TViewerView*>(this);
    *line = self->SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytePos));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(*line));
    *column = self->SendScintilla(SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), bytePos);
}

// A regular expression also sets SCFIND_CXX11REGEX, so patterns use the C++ std::regex syntax
// rather than Scintilla's basic syntax.
int TViewerView::SearchFlags(const TViewerSearchOptions& o) const {
    int flags = 0;
    if (o.MatchCase) flags |= SCFIND_MATCHCASE;
    if (o.WholeWord) flags |= SCFIND_WHOLEWORD;
    if (o.RegExp) flags |= SCFIND_REGEXP | SCFIND_CXX11REGEX;
    return flags;
}

// An empty search text returns -1 before the flags or target are touched. On a hit, Scintilla
// leaves the target on the match, and the replace calls in ReplaceAll act on exactly that range.
long TViewerView::FindBytes(const TViewerSearchOptions& o, long from, long to, long* hitEnd) {
    const QByteArray text = o.SearchText.toUtf8();
    if (text.isEmpty()) return -1;
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(SearchFlags(o)));
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(from));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(to));
    const long found = SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(text.size()), text.constData());
    if (found < 0) return -1;
    *hitEnd = SendScintilla(SCI_GETTARGETEND);
    return found;
}

// A backward hit is selected with the caret at its start and a forward hit with the caret at its
// end. The next search starts at the far side of the selection, so the same hit is not found
// twice.
bool TViewerView::FindFrom(long from) {
    const long length = SendScintilla(SCI_GETLENGTH);
    long end = 0;
    const long hit = FindBytes(args_, from, args_.Backward ? 0 : length, &end);
    if (hit < 0) return false;
    if (args_.Backward) SendScintilla(SCI_SETSEL, static_cast<unsigned long>(end), hit);
    else SendScintilla(SCI_SETSEL, static_cast<unsigned long>(hit), end);
    SendScintilla(SCI_SCROLLCARET);
    return true;
}

// These options become this view's stored search arguments, which SearchNext and ReplaceNext
// reuse.
bool TViewerView::SearchFirst(const TViewerSearchOptions& options) {
    args_ = options;
    lastOp_ = TSearchOp::Search;
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    // A selected hit is not found again: forward starts after the selection.
    return FindFrom(args_.Backward ? start : end);
}

// Uses the arguments stored by SearchFirst, ReplaceAll or CopySearchState.
bool TViewerView::SearchNext() {
    lastOp_ = TSearchOp::Search;
    return FindFrom(args_.Backward ? SendScintilla(SCI_GETSELECTIONSTART) : SendScintilla(SCI_GETSELECTIONEND));
}

// Replaces only when the current selection is exactly one hit and the view is not read-only. After
// that, or when there is no replacement, it moves to the next hit.
bool TViewerView::ReplaceNext() {
    lastOp_ = TSearchOp::Replace;
    const long s = SendScintilla(SCI_GETSELECTIONSTART);
    const long e = SendScintilla(SCI_GETSELECTIONEND);
    long hitEnd = 0;
    bool replaced = false;
    // The hit must start at s and end at e. For example, with "abc" selected and the pattern "b",
    // the hit starts at s+1, so nothing is replaced.
    if (e > s && FindBytes(args_, s, e, &hitEnd) == s && hitEnd == e && !isReadOnly()) {
        const QByteArray with = args_.ReplaceText.toUtf8();
        SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(s));
        SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(e));
        const unsigned msg = args_.RegExp ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
        // The regular-expression form can expand groups from the preceding search. Both forms
        // return the byte length of the inserted text.
        const long len = SendScintilla(msg, static_cast<unsigned long>(with.size()), with.constData());
        // The caret is placed just after the inserted text, with an empty selection, and the next
        // search starts from there.
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(s + len), s + len);
        replaced = true;
    }
    // Returns true when a replacement was made, even if no further hit exists.
    return FindFrom(args_.Backward ? SendScintilla(SCI_GETSELECTIONSTART) : SendScintilla(SCI_GETSELECTIONEND)) ||
           replaced;
}

// The character bounds are converted to bytes, and a negative BoundsEnd means the whole length.
// All replacements form one undo step. With no document, or a read-only view, it returns 0 and
// changes nothing, but the arguments are still stored.
int TViewerView::ReplaceAll(const TViewerSearchOptions& options) {
    args_ = options;
    lastOp_ = TSearchOp::Replace;
    if (!doc_ || isReadOnly()) return 0;
    long from = static_cast<long>(doc_->BytePos(options.BoundsStart));
    long to = options.BoundsEnd < 0 ? SendScintilla(SCI_GETLENGTH) : static_cast<long>(doc_->BytePos(options.BoundsEnd));
    const QByteArray with = options.ReplaceText.toUtf8();
    const unsigned msg = options.RegExp ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
    int count = 0;
    SendScintilla(SCI_BEGINUNDOACTION);
    for (;;) {
        long hitEnd = 0;
        const long hit = FindBytes(options, from, to, &hitEnd);
        if (hit < 0) break;
        // The replacement acts on the target that FindBytes left on the hit.
        const long len = SendScintilla(msg, static_cast<unsigned long>(with.size()), with.constData());
        ++count;
        // The end bound follows the change in length. For example, replacing a 2-byte hit at 4
        // with 3 bytes moves to up by 1 and from to 7.
        to += len - (hitEnd - hit);
        from = hit + len;
        if (hitEnd == hit) ++from;  // an empty match must not stop the walk
        // from equal to to is still searched, so an empty match right at the bound's end is still
        // replaced.
        if (from > to) break;
    }
    SendScintilla(SCI_ENDUNDOACTION);
    return count;
}

// Only the arguments and the last operation are copied; the incremental-search state stays with
// each view.
void TViewerView::CopySearchState(const TViewerView& other) {
    args_ = other.args_;
    lastOp_ = other.lastOp_;
}

// Every step searches forward from this anchor, not from the previous hit, so each typed character
// re-matches the whole text from the same place.
void TViewerView::StartIncrementalSearch() {
    incActive_ = true;
    incText_.clear();
    incAnchor_ = SendScintilla(SCI_GETCURRENTPOS);
    emit StatusChanged();
}

// Returns early when inactive, so StatusChanged is not emitted without a change.
void TViewerView::StopIncrementalSearch() {
    if (!incActive_) return;
    incActive_ = false;
    emit StatusChanged();
}

// Default options mean a plain, case-insensitive, forward search. When there is no hit, or the
// text is empty, the previous selection stays.
void TViewerView::IncrementalStep() {
    TViewerSearchOptions o;
    o.SearchText = incText_;
    long end = 0;
    const long hit = FindBytes(o, incAnchor_, SendScintilla(SCI_GETLENGTH), &end);
    if (hit >= 0) {
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(hit), end);
        SendScintilla(SCI_SCROLLCARET);
    }
    emit StatusChanged();
}

// While active, Backspace shortens the text and a printable key without Ctrl or Alt extends it.
// Any other key ends the search; Escape, Return and Enter are then swallowed, while other keys,
// such as arrows, still reach Scintilla.
void TViewerView::keyPressEvent(QKeyEvent* e) {
    if (incActive_) {
        if (e->key() == Qt::Key_Backspace) {
            // Chopping an empty text is a no-op, so Backspace at length 0 just repeats the step.
            incText_.chop(1);
            IncrementalStep();
            return;
        }
        const QString t = e->text();
        // Shift is not excluded, so capital letters can be typed into the search.
        if (!t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            incText_ += t;
            IncrementalStep();
            return;
        }
        StopIncrementalSearch();
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    }
    QsciScintilla::keyPressEvent(e);
}

// The base handler runs first, so FocusIn is emitted once the view already has focus.
void TViewerView::focusInEvent(QFocusEvent* e) {
    QsciScintilla::focusInEvent(e);
    emit FocusIn(this);
}

// URL drags are accepted so file drops reach dropEvent; other drags, such as text, go to
// Scintilla.
void TViewerView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    else QsciScintilla::dragEnterEvent(e);
}

void TViewerView::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    else QsciScintilla::dragMoveEvent(e);
}

// Only local files are collected, and other URLs are skipped. The drop is accepted even when no
// path remains, in which case FilesDropped gets an empty list.
void TViewerView::dropEvent(QDropEvent* e) {
    if (!e->mimeData()->hasUrls()) {
        QsciScintilla::dropEvent(e);
        return;
    }
    QStringList paths;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    e->acceptProposedAction();
    emit FilesDropped(paths);
}

// A font size of 0 or less falls back to 11. The monospace hint steers Qt's fallback when the
// named font is missing. Whitespace is shown when spaces or either tab mark is wanted, and
// end-of-line marks when any of the three flags is set. WrapMode 0 means no wrapping and any other
// value word wrapping.
void TViewerView::ApplySettings(const TViewSettings& s) {
    settings_ = s;
    QFont f(QString::fromStdString(s.FontName), s.FontSize > 0 ? s.FontSize : 11);
    f.setStyleHint(QFont::Monospace);
    f.setBold(s.FontBold);
    f.setItalic(s.FontItalic);
    f.setStrikeOut(s.FontStrikeOut);
    f.setUnderline(s.FontUnderline);
    setFont(f);
    setMarginsFont(f);
    const bool tabs = s.ShowTabTail || s.ShowTabHead;
    setWhitespaceVisibility(s.ShowSpace || tabs ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    // Tabs alone: spaces stay invisible while the tab arrows show.
    if (tabs && !s.ShowSpace) SendScintilla(SCI_SETWHITESPACESIZE, 0UL);
    else SendScintilla(SCI_SETWHITESPACESIZE, 1UL);
    setEolVisibility(s.ShowCR || s.ShowLF || s.ShowCRLF);
    setWrapVisualFlags(s.ShowLineWrap ? QsciScintilla::WrapFlagByText : QsciScintilla::WrapFlagNone);
    setIndentationsUseTabs(s.UseTabs);
    setAutoIndent(s.AutoIndent);
    setCaretLineVisible(s.HighlightSelectedLine);
    setEdgeMode(s.ShowWrapRuler ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);
    setEdgeColumn(80);
    // SCVS_USERACCESSIBLE lets the caret move past the end of a line; CursorBoundToChars turns
    // that off.
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, s.CursorBoundToChars ? 0UL : static_cast<unsigned long>(SCVS_USERACCESSIBLE));
    setWrapMode(s.WrapMode == 0 ? QsciScintilla::WrapNone : QsciScintilla::WrapWord);
    // Schemes are reapplied with the new font only when a syntax or a named colour scheme is set.
    if (syntax_ || !colors_.Name.isEmpty()) ApplySchemes(*this, syntax_ ? &*syntax_ : nullptr, colors_, f);
}

// The schemes are applied at once with the view's current font, whether or not a document is
// attached.
void TViewerView::SetSchemes(std::optional<TSyntaxScheme> syntax, const TColorScheme& colors) {
    syntax_ = std::move(syntax);
    colors_ = colors;
    ApplySchemes(*this, syntax_ ? &*syntax_ : nullptr, colors_, font());
}

}  // namespace lumvex
