// The Qt dialogs of the word processor.
#include "editor/editor_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "editor/rich_text_rules.h"

namespace lumvex {

namespace {

// Converts the component's filter into one Qt name filter per entry as QzFilterEntries splits it.
// A trailing "(...)" is cut from the description, and the patterns are trimmed and listed in lower
// and upper case with duplicates dropped. Example: "Rich text (*.rtf)" with "*.rtf;*.RTF" becomes
// "Rich text", then "*.rtf" adds "*.rtf" and "*.RTF", and "*.RTF" adds nothing new, giving "Rich
// text (*.rtf *.RTF)".
QStringList QtFilterList(const QString& filter) {
    QStringList out;
    for (const TQzFilterEntry& e : QzFilterEntries(filter.toStdString())) {
        QString desc = QString::fromStdString(e.Description).trimmed();
        // The description's own "(...)" would be taken for the patterns: ours replace it.
        if (desc.endsWith(')') && desc.contains('(')) desc = desc.left(desc.lastIndexOf('(')).trimmed();
        QStringList pats;
        for (const QString& p : QString::fromStdString(e.Patterns).split(';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // "*.*" becomes Qt's "*" so that it matches names without a dot too.
            if (t == "*.*") {
                pats << "*";
                continue;
            }
            for (const QString& v : {t.toLower(), t.toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        out << QStringLiteral("%1 (%2)").arg(desc, pats.join(' '));
    }
    return out;
}

// Runs a modal QFileDialog. Saving accepts any name, while opening accepts only an existing file.
TQzFileDialogAnswer RunFileDialog(QWidget* parent, const TQzFileDialogRequest& r, bool save) {
    QFileDialog d(parent, r.Caption, r.StartDir);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtFilterList(r.Filter);
    d.setNameFilters(filters);
    // FilterIndex is 1-based, so 2 selects filters[1]. A value of 0 or one past the list leaves
    // Qt's default, the first filter.
    if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) d.selectNameFilter(filters[r.FilterIndex - 1]);
    if (!r.FileName.isEmpty()) d.selectFile(r.FileName);
    // The component appends extensions by its own rules.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    // indexOf answers -1 for a filter that is not in the list, so the +1 turns it into 0; any
    // other position becomes its 1-based number.
    return {d.selectedFiles().first(), static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1};
}

// The application's find and replace dialogs, created on first use.
class TFindReplaceDialog : public QDialog {
public:
    // In the replace variant, a second line edit and the Replace and Replace All buttons are
    // added, and the direction radios are left out of the layout. All buttons sit in column 2.
    explicit TFindReplaceDialog(bool replace) : QDialog(nullptr), replace_(replace) {
        setWindowTitle(replace ? "Replace" : "Find");
        auto* g = new QGridLayout(this);
        g->addWidget(new QLabel("Find what:"), 0, 0);
        find_ = new QLineEdit;
        find_->setObjectName("FindText");
        g->addWidget(find_, 0, 1);
        int row = 1;
        if (replace) {
            g->addWidget(new QLabel("Replace with:"), 1, 0);
            with_ = new QLineEdit;
            with_->setObjectName("ReplaceText");
            g->addWidget(with_, 1, 1);
            row = 2;
        }
        whole_ = new QCheckBox("Match &whole word only");
        case_ = new QCheckBox("Match &case");
        g->addWidget(whole_, row, 0, 1, 2);
        g->addWidget(case_, row + 1, 0, 1, 2);
        up_ = new QRadioButton("&Up");
        down_ = new QRadioButton("&Down");
        down_->setChecked(!replace);  // the find dialog searches downwards
        if (!replace) {
            g->addWidget(up_, row + 2, 0);
            g->addWidget(down_, row + 2, 1);
        }
        auto* next = new QPushButton("Find &Next");
        next->setDefault(true);
        g->addWidget(next, 0, 2);
        // The buttons never touch an editor themselves: each one sends a command filled from the
        // current fields through Send.
        connect(next, &QPushButton::clicked, this, [this] { Send(TQzFindCommand::FindNext); });
        if (replace) {
            auto* one = new QPushButton("&Replace");
            auto* all = new QPushButton("Replace &All");
            g->addWidget(one, 1, 2);
            g->addWidget(all, 2, 2);
            connect(one, &QPushButton::clicked, this, [this] { Send(TQzFindCommand::Replace); });
            connect(all, &QPushButton::clicked, this, [this] { Send(TQzFindCommand::ReplaceAll); });
        }
        auto* cancel = new QPushButton("Cancel");
        g->addWidget(cancel, 3, 2);
        // Closing goes through closeEvent, so Cancel also reports Closed.
        connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    }
    // The handler is replaced on every call, so the dialog works for the editor that opened it
    // last. The text is preselected so typing overwrites it, and raise/activate bring forward a
    // dialog that is already open.
    void Open(const QString& text, TQzFindHandler handler) {
        handler_ = std::move(handler);
        find_->setText(text);
        find_->selectAll();
        show();
        raise();
        activateWindow();
    }
    // Kept public so RetargetFindReplace can swap it. An empty handler makes every button do
    // nothing.
    TQzFindHandler handler_;

protected:
    // Reports Closed to the editor before the window closes.
    void closeEvent(QCloseEvent* e) override {
        Send(TQzFindCommand::Closed);
        QDialog::closeEvent(e);
    }

private:
    // Without a handler, nothing is sent. The find dialog has no replace field, so ReplaceText
    // stays empty. The replace dialog shows no direction radios, so it always searches down.
    void Send(TQzFindCommand::TKind kind) {
        if (!handler_) return;
        TQzFindCommand c;
        c.Kind = kind;
        c.FindText = find_->text();
        c.ReplaceText = with_ ? with_->text() : QString();
        c.Down = replace_ || down_->isChecked();
        c.WholeWord = whole_->isChecked();
        c.MatchCase = case_->isChecked();
        handler_(c);
    }
    bool replace_;
    QLineEdit* find_ = nullptr;
    QLineEdit* with_ = nullptr;
    QCheckBox *whole_ = nullptr, *case_ = nullptr;
    QRadioButton *up_ = nullptr, *down_ = nullptr;
};

// Holds one dialog per kind for the whole process. QPointer reads null once a dialog is destroyed,
// so the next ShowFindReplace creates a new one.
QPointer<TFindReplaceDialog>& SharedDialog(bool replace) {
    static QPointer<TFindReplaceDialog> find, repl;
    return replace ? repl : find;
}

}  // namespace

// Joins the entries with ";;", Qt's separator between name filters.
QString QzQtNameFilters(const QString& filter) { return QtFilterList(filter).join(";;"); }

// Uses window-modal with a parent and application-modal without one. Escape or closing the box
// counts as Cancel.
TQzAnswer TQzQtEditorDialogs::AskYesNoCancel(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    switch (box.exec()) {
        case QMessageBox::Yes: return TQzAnswer::Yes;
        case QMessageBox::No: return TQzAnswer::No;
        default: return TQzAnswer::Cancel;
    }
}

void TQzQtEditorDialogs::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
}

TQzFileDialogAnswer TQzQtEditorDialogs::OpenFile(QWidget* parent, const TQzFileDialogRequest& r) {
    return RunFileDialog(parent, r, false);
}

TQzFileDialogAnswer TQzQtEditorDialogs::SaveFile(QWidget* parent, const TQzFileDialogRequest& r) {
    return RunFileDialog(parent, r, true);
}

// The noFamily and noSize hints are not used here. A cancelled dialog answers nullopt.
std::optional<QFont> TQzQtEditorDialogs::ChooseFont(QWidget* parent, const QFont& initial, bool, bool) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    return ok ? std::optional<QFont>(f) : std::nullopt;
}

// QColorDialog answers an invalid colour on cancel, which becomes nullopt.
std::optional<QColor> TQzQtEditorDialogs::ChooseColor(QWidget* parent, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

// Hides the other kind first so only one of the two shows. Both are created without a parent.
void TQzQtEditorDialogs::ShowFindReplace(QWidget*, bool replace, const QString& initial, TQzFindHandler handler) {
    if (auto& other = SharedDialog(!replace); other) other->hide();
    auto& d = SharedDialog(replace);
    if (!d) d = new TFindReplaceDialog(replace);  // lives for the application (WA_DeleteOnClose off)
    d->Open(initial, std::move(handler));
}

// Gives the same handler to every dialog that exists. A null handler turns their buttons into
// no-ops.
void TQzQtEditorDialogs::RetargetFindReplace(TQzFindHandler handler) {
    for (bool replace : {false, true})
        if (auto& d = SharedDialog(replace); d) d->handler_ = handler;
}

// Creates one Qt port per process on the first call.
IQzEditorDialogs& QzDefaultEditorDialogs() {
    static TQzQtEditorDialogs port;
    return port;
}

}  // namespace lumvex
