// The Qt dialogs of the viewer's prompt port: message boxes, find, go to line, input, files, font.
#include "app/viewer_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lumvex {

// The box is titled with the application's display name; the call blocks until the user closes it.
void TQtViewerPrompts::Inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

// Builds a modal dialog from options. On Cancel it returns a default TFindRequest (Accepted false)
// and leaves options untouched. On OK or Replace All it writes every field back and returns
// Accepted true, with ReplaceAll set only by the Replace All button.
TFindRequest TQtViewerPrompts::FindDialog(QWidget* parent, const QString& caption, bool replace,
                                          TViewerSearchOptions& options) {
    QDialog dlg(parent);
    dlg.setWindowTitle(caption);
    auto* form = new QFormLayout;
    auto* text = new QLineEdit(options.SearchText, &dlg);
    // The replace field is created even when it is hidden, so the write-back below can always read
    // it. When hidden it still holds options.ReplaceText, so that value comes back unchanged.
    auto* with = new QLineEdit(options.ReplaceText, &dlg);
    auto* matchCase = new QCheckBox("Case sensitive", &dlg);
    auto* whole = new QCheckBox("Whole words only", &dlg);
    auto* regex = new QCheckBox("Regular expression", &dlg);
    auto* backward = new QCheckBox("Search backward", &dlg);
    matchCase->setChecked(options.MatchCase);
    whole->setChecked(options.WholeWord);
    regex->setChecked(options.RegExp);
    backward->setChecked(options.Backward);
    form->addRow("Text to find:", text);
    if (replace) form->addRow("Replace with:", with);
    else with->hide();
    for (QCheckBox* c : {matchCase, whole, regex, backward}) form->addRow(c);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    // The lambda below captures this flag by reference. That is valid because it only runs inside
    // dlg.exec(), while this frame is alive.
    bool all = false;
    if (replace) {
        // With AcceptRole the box also emits accepted for this button, so one click both marks all
        // and closes the dialog as accepted.
        QPushButton* b = buttons->addButton("Replace All", QDialogButtonBox::AcceptRole);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&all] { all = true; });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // A cancelled dialog returns Accepted false, and none of the options are changed.
    if (dlg.exec() != QDialog::Accepted) return {};
    options.SearchText = text->text();
    options.ReplaceText = with->text();
    options.MatchCase = matchCase->isChecked();
    options.WholeWord = whole->isChecked();
    options.RegExp = regex->isChecked();
    options.Backward = backward->isChecked();
    // Removing before prepending keeps each text once, most recent first. For example, History
    // ["b", "a"] with search text "a" becomes ["a", "b"].
    options.History.removeAll(options.SearchText);
    options.History.prepend(options.SearchText);
    return {true, all};
}

// The number is returned as typed, with no conversion to a 0-based line. The validator allows
// digits only, so toLongLong sees nothing but digits.
std::optional<qint64> TQtViewerPrompts::AskLineNumber(QWidget* parent, int maxDigits) {
    QDialog dlg(parent);
    dlg.setWindowTitle("Go to line");
    auto* edit = new QLineEdit(&dlg);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString("[0-9]{0,%1}").arg(std::max(1, maxDigits))), edit));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QFormLayout(&dlg);
    layout->addRow("Line number:", edit);
    layout->addRow(buttons);
    // The pattern accepts zero digits, so OK on an empty field is treated like Cancel.
    if (dlg.exec() != QDialog::Accepted || edit->text().isEmpty()) return std::nullopt;
    return edit->text().toLongLong();
}

// The ok flag separates Cancel from an accepted empty string. An empty answer comes back as an
// empty QString, not as nothing.
std::optional<QString> TQtViewerPrompts::InputBox(QWidget* parent, const QString& title, const QString& prompt,
                                                  const QString& proposal) {
    bool ok = false;
    const QString s = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, proposal, &ok);
    if (!ok) return std::nullopt;
    return s;
}

QString TQtViewerPrompts::OpenFileName(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, "Open file");
}

// The preset is split into directory, file name and default suffix. For a preset "/tmp/a.txt",
// typing just "b" yields "/tmp/b.txt". With an empty preset the dialog starts with its own
// defaults. Cancel, or no selection, returns an empty string.
QString TQtViewerPrompts::SaveFileName(QWidget* parent, const QString& preset) {
    QFileDialog dlg(parent, "Save as");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!preset.isEmpty()) {
        const QFileInfo fi(preset);
        dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
        dlg.setDefaultSuffix(fi.suffix());
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

// The caller builds and presets the dialog; only the result code is interpreted here.
bool TQtViewerPrompts::RunDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

// The font is overwritten only when the user confirms. On Cancel it keeps its value and false is
// returned.
bool TQtViewerPrompts::ChooseFont(QWidget* parent, QFont& font) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, font, parent);
    if (ok) font = f;
    return ok;
}

void TQtViewerPrompts::Beep() { QApplication::beep(); }

// Shows the definition text in a TViewerView with the built-in XML syntax and the VSLight colours.
// Mode 0 picks the syntax caption and any other mode the colour caption. The edited text is
// returned on OK.
std::optional<QString> TQtViewerPrompts::EditScheme(QWidget* parent, int mode, const QString& text) {
    QDialog dlg(parent);
    dlg.setWindowTitle(mode == 0 ? "Edit syntax scheme" : "Color scheme editor");
    dlg.setMinimumSize(225, 206);
    dlg.resize(700, 520);
    // The view is a child of dlg, so it is destroyed with the dialog when this function returns.
    auto* edit = new TViewerView("SchemeText", &dlg);
    TViewSettings settings;
    settings.FontName = "Courier New";
    edit->ApplySettings(settings);
    edit->SetSchemes(ParseSyntaxScheme(BuiltInSyntaxSchemes().Text("XML")),
                     ParseColorScheme(BuiltInColorSchemes().Text("VSLight")));
    const QByteArray utf8 = text.toUtf8();
    // SCI_APPENDTEXT takes a byte count, so the length is the UTF-8 size, not the QString length.
    // For example, "é" is one QChar but two bytes.
    edit->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    // Stretch 1 gives all extra height to the editor, keeping the buttons at their natural size.
    layout->addWidget(edit, 1);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text();
}

// A function-local static, created on first call and shared by every caller afterwards.
IViewerPrompts& DefaultViewerPrompts() {
    static TQtViewerPrompts port;
    return port;
}

}  // namespace lumvex
