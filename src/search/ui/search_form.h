// TQzFileSearchForm: the modal dialog "Search in Files" that drives the search engine.
#pragma once

#include "app/model/search_fields.h"
#include "search/file_search.h"
#include "search/ui/prompt_port.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumvex {

class TQzFileSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TQzFileSearchForm(QWidget* parent = nullptr, IPromptPort* prompts = nullptr);
    ~TQzFileSearchForm() override;

    // The field values, read from and written into the controls.
    TSearchFields Fields() const;
    void SetFields(const TSearchFields& fields);

    // The result of the last search; replaced when the next one starts.
    const std::vector<TQzFileSearchRec>& FoundList() const { return engine_.FoundList(); }
    // Start the search as soon as the dialog is shown next (once).
    bool AutoStart() const { return AutoStart_; }
    void SetAutoStart(bool on) { AutoStart_ = on; }
    bool InSearch() const { return InSearch_; }
    bool AbortNow() const { return engine_.AbortNow(); }
    // Text of status panel 0 (found count) or 1 (folder and messages).
    QString StatusText(int panel) const;

    // The Start button: starts a search, or asks a running one to stop.
    void btnStartClick();
    // The Close/Cancel button: asks a running search to stop, else closes.
    void btnCloseClick();
    // The "..." button.
    void btnSelectPathClick();
    // Files dropped on edPath, edMask or edExclMask (another widget is ignored).
    void DropFiles(QWidget* target, const QStringList& paths, bool ctrlDown);

    // The source of document text for "Search inside documents" (not owned; null: documents are
    // searched as bytes).
    void SetDocumentText(const IDocumentText* source) { engine_.SetDocumentText(source); }
    // Threads of the search (default: the number of cores); results arrive in the same order.
    void SetThreads(int threads) { engine_.SetThreads(threads); }

    // Called after the GUI had its turn for a taken file; tests use it to act mid-search.
    std::function<void(const std::string& path)> OnFileTaken;

    QLineEdit* edPath = nullptr;
    QPushButton* btnSelectPath = nullptr;
    QCheckBox* chRecursive = nullptr;
    QComboBox* edMask = nullptr;
    QComboBox* edExclMask = nullptr;
    QLineEdit* edMaxFileSize = nullptr;
    QCheckBox* chSkipHistory = nullptr;
    QLineEdit* edText1 = nullptr;
    QLineEdit* edText2 = nullptr;
    QCheckBox* chCaseSensitive = nullptr;
    QCheckBox* chSearchDocuments = nullptr;
    QCheckBox* chSkipBinary = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Observer;
    void BuildControls();
    void NowSearch();
    void SetStatus(int panel, const QString& text);

    IPromptPort& prompts_;
    TQzFileSearchEngine engine_;
    std::unique_ptr<Observer> observer_;
    QLabel* status_[2] = {nullptr, nullptr};
    bool AutoStart_ = false;
    bool InSearch_ = false;
};

}  // namespace lumvex
