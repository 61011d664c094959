// IFileViewer: what the workspace asks of its viewer; TPlainViewer: the read-only QScintilla stand-in.
#pragma once

#include "app/model/settings.h"

#include <Qsci/qscidocument.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QTabBar;
class QSplitter;
class QsciScintilla;

namespace lumvex {

// The viewer side of the main window: documents in tabs shown by the views Edit1 and
// Edit2. Lines are 0-based everywhere.
class IFileViewer {
public:
    virtual ~IFileViewer() = default;
    virtual QWidget* Widget() = 0;
    // Opens path at line: into the current tab when reuseTab, else into a new tab
    // (or the tab that already shows path). Returns false when it cannot be read.
    virtual bool OpenFileInViewer(const QString& path, qint64 line, bool reuseTab) = 0;
    // Moves the current view to line.
    virtual void GotoLine(qint64 line) = 0;
    // The file name of the current tab; empty for an untitled document or none.
    virtual QString CurrentFileName() const = 0;
    virtual bool CurrentModified() const = 0;
    // An empty, untitled document in a new tab captioned "File view".
    virtual void NewDocument() = 0;
    // Frees every document and tab; afterwards there is none.
    virtual void ClearDocuments() = 0;
    // "Open Files as Readonly".
    virtual void SetOpenReadOnly(bool on) = 0;
    // The stored settings of view 0 (Edit1) or 1 (Edit2).
    virtual TViewSettings ViewSettings(int view) const = 0;
    virtual void ApplyViewSettings(int view, const TViewSettings& settings) = 0;

    // Called after every successful load of a file into a document.
    std::function<void(const QString& path)> OnFileLoaded;
};

// A plain, read-only viewer: one QsciDocument per tab shown in Edit1 (Edit2 hidden).
class TPlainViewer : public QWidget, public IFileViewer {
    Q_OBJECT
public:
    explicit TPlainViewer(QWidget* parent = nullptr);
    ~TPlainViewer() override;

    QWidget* Widget() override { return this; }
    bool OpenFileInViewer(const QString& path, qint64 line, bool reuseTab) override;
    void GotoLine(qint64 line) override;
    QString CurrentFileName() const override;
    bool CurrentModified() const override;
    void NewDocument() override;
    void ClearDocuments() override;
    void SetOpenReadOnly(bool on) override { openReadOnly_ = on; }
    TViewSettings ViewSettings(int view) const override;
    void ApplyViewSettings(int view, const TViewSettings& settings) override;

    int FCurrentIdx() const { return currentIdx_; }
    int TabCount() const;
    QString TabCaption(int i) const;

    QLineEdit* edFileName = nullptr;
    QTabBar* Tabs = nullptr;
    QsciScintilla* Edit1 = nullptr;
    QsciScintilla* Edit2 = nullptr;

private:
    void ShowDocument(int idx);
    int AddTab(const QString& fileName);

    QSplitter* Splitter1 = nullptr;
    std::vector<QsciDocument> documents_;   // FDocuments, one per tab
    QStringList fileNames_;                 // FFileNames, parallel to documents_
    int currentIdx_ = -1;                   // FCurrentIdx
    bool openReadOnly_ = true;
    TViewSettings settings_[2];
};

}  // namespace lumvex
