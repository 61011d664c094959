// IViewerPrompts: the viewer's dialogs and message boxes behind one port, so tests can answer them.
#pragma once

#include "app/viewer_view.h"
#include "search/ui/prompt_port.h"

#include <QFont>

#include <optional>

class QDialog;

namespace lumvex {

// What the find dialog asks for; the viewer then searches or replaces.
struct TFindRequest {
    bool Accepted = false;   // false: cancelled
    bool ReplaceAll = false;
};

class IViewerPrompts : public IPromptPort {
public:
    // An information box with an OK button.
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // The find dialog, captioned caption, prefilled from options and writing back to them;
    // with replace, the replace fields show as well.
    virtual TFindRequest FindDialog(QWidget* parent, const QString& caption, bool replace,
                                    TViewerSearchOptions& options) = 0;
    // "Go to line": a 1-based number of at most maxDigits digits; nothing on Cancel or empty.
    virtual std::optional<qint64> AskLineNumber(QWidget* parent, int maxDigits) = 0;
    // An input box; nothing on Cancel.
    virtual std::optional<QString> InputBox(QWidget* parent, const QString& title, const QString& prompt,
                                            const QString& proposal) = 0;
    // File dialogs; empty when cancelled.
    virtual QString OpenFileName(QWidget* parent) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& preset) = 0;
    // Runs a dialog the viewer built and preset (the encoding dialog); true for OK.
    virtual bool RunDialog(QDialog& dialog) = 0;
    virtual bool ChooseFont(QWidget* parent, QFont& font) = 0;
    virtual void Beep() = 0;
    // The scheme editor on a definition text (mode 0 syntax, 1 colour); the edited text,
    // nothing on Cancel.
    virtual std::optional<QString> EditScheme(QWidget* parent, int mode, const QString& text) = 0;
};

// The real dialogs.
class TQtViewerPrompts : public IViewerPrompts {
public:
    bool Confirm(QWidget* parent, const QString& text) override { return base_.Confirm(parent, text); }
    void ShowError(QWidget* parent, const QString& text) override { base_.ShowError(parent, text); }
    QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& filter) override {
        return base_.OpenFileNames(parent, caption, filter);
    }
    void Inform(QWidget* parent, const QString& text) override;
    TFindRequest FindDialog(QWidget* parent, const QString& caption, bool replace, TViewerSearchOptions& options) override;
    std::optional<qint64> AskLineNumber(QWidget* parent, int maxDigits) override;
    std::optional<QString> InputBox(QWidget* parent, const QString& title, const QString& prompt,
                                    const QString& proposal) override;
    QString OpenFileName(QWidget* parent) override;
    QString SaveFileName(QWidget* parent, const QString& preset) override;
    bool RunDialog(QDialog& dialog) override;
    bool ChooseFont(QWidget* parent, QFont& font) override;
    void Beep() override;
    std::optional<QString> EditScheme(QWidget* parent, int mode, const QString& text) override;

private:
    TQtPromptPort base_;
};

IViewerPrompts& DefaultViewerPrompts();

}  // namespace lumvex
