// The auxiliary windows created at start: event log, scheme editor, abbreviations, about box.
#pragma once

#include <QDialog>

namespace lumvex {

// The event log (filled by a later change); shown and hidden, never destroyed during a run.
class TLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* parent = nullptr);
};

// The syntax-scheme editor dialog.
class TSchemeEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSchemeEditDlg(QWidget* parent = nullptr);
};

// The abbreviation dialog.
class TAbbrevForm : public QDialog {
    Q_OBJECT
public:
    explicit TAbbrevForm(QWidget* parent = nullptr);
};

// The about box.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
};

}  // namespace lumvex
