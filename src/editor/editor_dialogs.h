// IQzEditorDialogs: the word processor's message boxes and standard dialogs behind a port, so tests can answer them.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lumvex {

enum class TQzAnswer { Yes, No, Cancel };

// A file dialog as the rich-text component asks for it. Filter is in the component's form
// ("description|patterns|..."), FilterIndex 1-based (0: the first entry).
struct TQzFileDialogRequest {
    QString Caption;
    QString StartDir;
    QString Filter;
    int FilterIndex = 0;
    QString FileName;    // proposed name (save)
    QString DefaultExt;  // with "." (save)
};
struct TQzFileDialogAnswer {
    QString FileName;     // empty: cancelled
    int FilterIndex = 0;  // the entry selected when the user confirmed, 1-based
};

// What the find and replace dialogs ask the editor to do.
struct TQzFindCommand {
    enum TKind { FindNext, Replace, ReplaceAll, Closed } Kind = FindNext;
    QString FindText, ReplaceText;
    bool Down = true, WholeWord = false, MatchCase = false;
};
using TQzFindHandler = std::function<void(const TQzFindCommand&)>;

class IQzEditorDialogs {
public:
    virtual ~IQzEditorDialogs() = default;
    // Yes, No and Cancel, task-modal, titled with title.
    virtual TQzAnswer AskYesNoCancel(QWidget* parent, const QString& title, const QString& text) = 0;
    // An error box with an OK button.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    virtual TQzFileDialogAnswer OpenFile(QWidget* parent, const TQzFileDialogRequest& request) = 0;
    // Asks before overwriting an existing file.
    virtual TQzFileDialogAnswer SaveFile(QWidget* parent, const TQzFileDialogRequest& request) = 0;
    // noFamily, noSize: the selection mixes names or sizes, so none is preselected.
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial, bool noFamily, bool noSize) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
    // Shows the application's one find (or replace) dialog, not modal, with initial text; its
    // requests go to handler until another editor takes it over (opening one closes the other).
    virtual void ShowFindReplace(QWidget* parent, bool replace, const QString& initial, TQzFindHandler handler) = 0;
    // Points the open find and replace dialogs at another editor (focus change).
    virtual void RetargetFindReplace(TQzFindHandler handler) = 0;
};

// The Qt dialogs: QMessageBox, QFileDialog, QFontDialog, QColorDialog and a find/replace dialog of our own.
class TQzQtEditorDialogs : public IQzEditorDialogs {
public:
    TQzAnswer AskYesNoCancel(QWidget* parent, const QString& title, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    TQzFileDialogAnswer OpenFile(QWidget* parent, const TQzFileDialogRequest& request) override;
    TQzFileDialogAnswer SaveFile(QWidget* parent, const TQzFileDialogRequest& request) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial, bool noFamily, bool noSize) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    void ShowFindReplace(QWidget* parent, bool replace, const QString& initial, TQzFindHandler handler) override;
    void RetargetFindReplace(TQzFindHandler handler) override;
};

// The port editors use unless they are given one.
IQzEditorDialogs& QzDefaultEditorDialogs();

// Qt's filter text ("Description (*.a *.A);;...") for a filter of the component's form; patterns
// are given in both cases, as Linux file names keep theirs.
QString QzQtNameFilters(const QString& filter);

}  // namespace lumvex
