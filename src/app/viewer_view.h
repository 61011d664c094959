// TViewerView: one editor view (Edit1 or Edit2) over a TViewerDocument, with offsets in characters and search.
#pragma once

#include "app/model/settings.h"
#include "app/schemes.h"

#include <Qsci/qsciscintilla.h>

#include <QStringList>

#include <optional>

namespace lumvex {

class TViewerDocument;

// The search and replace settings shared by both views (FSearchOptions).
struct TViewerSearchOptions {
    QStringList History;       // earlier search texts, most recent first
    QString SearchText;
    QString ReplaceText;
    bool MatchCase = false;
    bool WholeWord = false;
    bool RegExp = false;
    bool Backward = false;
    bool ConfirmReplace = true;
    // Replace all acts on [BoundsStart, BoundsEnd) in characters; BoundsEnd < 0: whole text.
    qint64 BoundsStart = 0;
    qint64 BoundsEnd = -1;
};

enum class TSearchOp { None, Search, Replace };

class TViewerView : public QsciScintilla {
    Q_OBJECT
public:
    explicit TViewerView(const QString& name, QWidget* parent = nullptr);

    // Shows doc (null: an empty, detached text).
    void AttachDocument(TViewerDocument* doc);
    TViewerDocument* Doc() const { return doc_; }

    // Positions in characters of the document.
    qint64 CursorOffset() const;
    void SelectionOffsets(qint64* start, qint64* end) const;  // start <= end
    // Selects [start, end) (end < start selects backwards) and shows the cursor.
    void SetSelectionOffsets(qint64 start, qint64 end);
    // Cursor to offset with one character selected from there.
    void GotoOffset(qint64 offset);
    // Selects 3 characters from the start of 0-based physical line; false beyond the end.
    bool GotoPhysLine(qint64 line);
    QString WordAtCursor() const;
    // Physical line and column (0-based, column in characters) of a byte position.
    void LineColumn(long bytePos, qint64* line, qint64* column) const;

    // Search from the cursor with options; they become this view's search arguments.
    bool SearchFirst(const TViewerSearchOptions& options);
    bool SearchNext();
    // Replaces the selected hit (when it is one) and selects the next hit.
    bool ReplaceNext();
    // Replaces every hit inside the options' bounds; returns the count.
    int ReplaceAll(const TViewerSearchOptions& options);
    TSearchOp LastOp() const { return lastOp_; }
    const TViewerSearchOptions& SearchArgs() const { return args_; }
    // Copies search arguments and state from another view.
    void CopySearchState(const TViewerView& other);

    void StartIncrementalSearch();
    bool InIncrementalSearch() const { return incActive_; }
    QString IncrementalText() const { return incText_; }

    // Settings kept with the view; applying them also reapplies the schemes (font).
    const TViewSettings& Settings() const { return settings_; }
    void ApplySettings(const TViewSettings& settings);
    void SetSchemes(std::optional<TSyntaxScheme> syntax, const TColorScheme& colors);
    const std::optional<TSyntaxScheme>& Syntax() const { return syntax_; }

signals:
    void FocusIn(TViewerView* view);
    void StatusChanged();
    void FilesDropped(const QStringList& paths);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Finds text in [from, to) bytes (to < from searches backwards); the hit's byte range or -1.
    long FindBytes(const TViewerSearchOptions& o, long from, long to, long* hitEnd);
    bool FindFrom(long from);
    int SearchFlags(const TViewerSearchOptions& o) const;
    void IncrementalStep();
    void StopIncrementalSearch();

    TViewerDocument* doc_ = nullptr;
    TViewerSearchOptions args_;
    TSearchOp lastOp_ = TSearchOp::None;
    bool incActive_ = false;
    QString incText_;
    long incAnchor_ = 0;
    TViewSettings settings_;
    std::optional<TSyntaxScheme> syntax_;
    TColorScheme colors_;
};

}  // namespace lumvex
