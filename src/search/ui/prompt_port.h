// IPromptPort: message boxes and file pickers behind an interface, so tests can answer them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace lumvex {

class IPromptPort {
public:
    virtual ~IPromptPort() = default;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;
    // An error box with an OK button.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // A file-open dialog for one or more existing files; empty when cancelled.
    virtual QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// The real dialogs: QMessageBox and QFileDialog.
class TQtPromptPort : public IPromptPort {
public:
    bool Confirm(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& filter) override;
};

// The port used when a window is given none.
IPromptPort& DefaultPromptPort();

}  // namespace lumvex
