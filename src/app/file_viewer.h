// IFileViewer: what the workspace asks of its viewer; TViewer: documents in tabs, two views, file and search commands.
#pragma once

#include "app/model/settings.h"
#include "app/model/text_codec.h"
#include "app/schemes.h"
#include "app/viewer_document.h"
#include "app/viewer_view.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QTabBar;
class QSplitter;

namespace lumvex {

class IViewerPrompts;

// The viewer side of the main window: documents in tabs shown by the views Edit1 and
// Edit2. Lines are 0-based everywhere.
class IFileViewer {
public:
    virtual ~IFileViewer() = default;
    virtual QWidget* Widget() = 0;
    // Switches to the tab that holds path, or loads path (into the current tab when
    // reuseTab allows) at line (-1: none). Returns false when it cannot be read.
    virtual bool OpenFileInViewer(const QString& path, qint64 line, bool reuseTab) = 0;
    // Selects and shows the 0-based line in the active view; nothing beyond the end.
    virtual void GotoLine(qint64 line) = 0;
    // The file name of the current tab; empty for an untitled document or none.
    virtual QString CurrentFileName() const = 0;
    virtual bool CurrentModified() const = 0;
    // An empty, untitled document in a new tab captioned "File view", made current.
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

class TViewer : public QWidget, public IFileViewer {
    Q_OBJECT
public:
    explicit TViewer(IViewerPrompts& prompts, QWidget* parent = nullptr);
    ~TViewer() override;

    // IFileViewer.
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

    // Documents and tabs.
    TViewerDocument* CurrentDocument() const;
    TViewerDocument* Document(int i) const { return FDocuments[static_cast<std::size_t>(i)].get(); }
    int DocumentCount() const { return static_cast<int>(FDocuments.size()); }
    QString FileName(int i) const { return FFileNames.value(i); }
    int FCurrentIdx() const { return currentIdx_; }
    int TabCount() const;
    QString TabCaption(int i) const;
    // Shows the current document in both views; with pickSchemes the schemes follow the file's extension.
    void ShowCurrentDocument(bool pickSchemes);
    // Loads path into a document (see the rules of tab reuse); false when it failed,
    // which the error box has reported.
    bool LoadFileIntoDocument(const QString& path, int codePage, bool reuseTab, qint64 line, bool detectUnicode);
    // False ("cancel") when the current document is modified and the user does not confirm.
    bool AskDiscardChanges();
    // Whether any document is modified; then asks once. True to go on.
    bool AskDiscardAllChanges();
    // The active view (FActiveEdit); null after "Close All" until a view gets the focus.
    TViewerView* ActiveView() const { return FActiveEdit; }
    void SetActiveView(TViewerView* v);
    TViewerView* OtherView(TViewerView* v) const { return v == Edit1 ? Edit2 : Edit1; }
    QString PrintTitle() const { return CurrentFileName(); }

    // File commands.
    void OpenFile();
    void OpenWithEncoding();
    void Save();
    void SaveAs();
    void SaveWithEncoding();
    // Saves the current document to path; false when cancelled or failed (reported).
    bool SaveDocumentTo(const QString& path, const TTextEncoding& encoding);
    void ReloadCurrentFile();
    void CloseCurrentDocument();
    void DropFiles(const QStringList& paths);

    // Search commands.
    void Search();
    void Replace();
    void SearchReplaceNext();
    void IncrementalSearch();
    void GoToLineCommand();
    void GotoOffsetCommand();
    void ShowSecondViewer(bool on);
    // The toolbar search in the active view: from the cursor, forward, no options.
    bool FindInActiveView(const QString& text);
    TViewerSearchOptions FSearchOptions;

    // Schemes of SampleDoc and of the current document; false (reported) when the
    // definition cannot be applied, and the document keeps its previous scheme.
    TSchemeCollection SyntaxSchemes;
    TSchemeCollection ColorSchemes;
    QString ActiveSyntaxScheme;
    QString ActiveColorScheme;
    bool SetSyntaxScheme(const QString& name);
    bool SetColorScheme(const QString& name);
    // "Edit current...": edits the definition named name (mode 0 syntax, 1 colour) and makes
    // it the current document's and the active one. A definition that does not apply is
    // reported and the old text stays.
    bool EditScheme(int mode, const QString& name);
    // Applies the current document's schemes to both views again (after the collections changed).
    void ReapplySchemes();

    QLineEdit* edFileName = nullptr;
    QTabBar* Tabs = nullptr;
    QSplitter* Splitter1 = nullptr;
    TViewerView* Edit1 = nullptr;
    TViewerView* Edit2 = nullptr;

    // The status or the commands' states may have changed.
    std::function<void()> OnStatusChange;
    // The current document's schemes are shown (menu check marks).
    std::function<void(const QString& syntax, const QString& color)> OnSchemesShown;

private:
    void ApplySchemesToViews(TViewerDocument& doc);
    // Runs load with doc shown in no view: each view would otherwise copy and convert
    // every inserted byte for its change notifications.
    void LoadDetached(TViewerDocument& doc, const std::function<void()>& load);
    void Status() {
        if (OnStatusChange) OnStatusChange();
    }
    QString SelectSaveFile(const QString& name);
    void ReportError(const QString& text);

    IViewerPrompts& prompts_;
    std::vector<std::unique_ptr<TViewerDocument>> FDocuments;  // one per tab
    QStringList FFileNames;                                    // parallel to FDocuments
    int currentIdx_ = -1;                                      // FCurrentIdx; -1 when there is none
    TViewerView* FActiveEdit = nullptr;
    bool openReadOnly_ = true;
};

// The message of a scheme error box: mode 0 syntax, 1 colour.
QString SchemeErrorText(int mode, const QString& message);

}  // namespace lumvex
