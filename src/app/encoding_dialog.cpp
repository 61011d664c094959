// TFileEncodingDlg: the encoding list, the separator rule and the signature check box.
#include "app/encoding_dialog.h"

#include "app/model/text_codec.h"
#include "app/viewer_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumvex {

// Builds the grid of path, encoding list and signature box. Browse is optional: with no callback
// the button does nothing, and an empty answer keeps the current path.
TFileEncodingDlg::TFileEncodingDlg(IViewerPrompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts) {
    setObjectName("FileEncodingDlg");
    edPath = new QLineEdit(this);
    btnBrowse = new QPushButton("...", this);
    cbEncodings = new QComboBox(this);
    cbPreamble = new QCheckBox("Use encoding signature", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("File path:", this), 0, 0);
    grid->addWidget(edPath, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(new QLabel("Encoding:", this), 1, 0);
    grid->addWidget(cbEncodings, 1, 1, 1, 2);
    grid->addWidget(cbPreamble, 2, 1, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        if (!Browse) return;
        const QString p = Browse(edPath->text());
        if (!p.isEmpty()) edPath->setText(p);
    });
    connect(cbEncodings, &QComboBox::currentIndexChanged, this, [this](int i) { SelectionChanged(i); });
}

// Rebuilds the combo box and CodePages side by side, so combo index i always maps to CodePages[i].
// The blocker stops clear and addItem from calling SelectionChanged while the rebuild is only half
// done. A preset that is not in the list selects index 0.
void TFileEncodingDlg::Fill(bool withAuto, int preset) {
    const QSignalBlocker block(cbEncodings);
    cbEncodings->clear();
    CodePages.clear();
    if (withAuto) {
        cbEncodings->addItem("Unicode (autodetect)");
        // -1 marks the autodetect entry, which is always at index 0 when present.
        CodePages.push_back(-1);
    }
    for (const TEncodingEntry& e : EncodingList()) {
        cbEncodings->addItem(QString::fromStdString(e.Description));
        CodePages.push_back(e.CodePage);
    }
    int index = 0;
    for (std::size_t i = 0; i < CodePages.size(); ++i)
        if (CodePages[i] == preset) {
            index = static_cast<int>(i);
            break;
        }
    cbEncodings->setCurrentIndex(index);
    lastIndex_ = index;
    cbPreamble->setEnabled(IsUnicodeCodePage(CodePages[static_cast<std::size_t>(index)]));
}

void TFileEncodingDlg::SelectionChanged(int index) {
    if (index < 0 || index >= static_cast<int>(CodePages.size())) return;
    // -2 marks a separator. Moving to the entry above emits the index signal again, and that
    // second call sets lastIndex_ and the check box. A separator at index 0 is kept as a choice.
    if (CodePages[static_cast<std::size_t>(index)] == -2 && index > 0) {
        // A separator is not a choice: the entry above it is taken.
        cbEncodings->setCurrentIndex(index - 1);
        return;
    }
    lastIndex_ = index;
    cbPreamble->setEnabled(IsUnicodeCodePage(CodePages[static_cast<std::size_t>(index)]));
}

// codePage is both the preselection and the result. Autodetect (-1) returns autoDetect true with
// codePage 0, and any value at or below 0 comes back as 0. std::max turns a missing selection (-1)
// into index 0.
bool TFileEncodingDlg::ExecuteOpen(QString& fileName, int& codePage, bool& autoDetect) {
    FForSave = false;
    setWindowTitle("Open file with encoding");
    cbPreamble->hide();
    edPath->clear();
    Fill(true, codePage);
    if (!prompts_.RunDialog(*this)) return false;
    fileName = edPath->text();
    const int code = CodePages[static_cast<std::size_t>(std::max(0, cbEncodings->currentIndex()))];
    autoDetect = code == -1;
    codePage = code <= 0 ? 0 : code;
    return true;
}

bool TFileEncodingDlg::ExecuteSave(QString& fileName, bool& signature, int& codePage) {
    FForSave = true;
    setWindowTitle("Save file with encoding");
    cbPreamble->show();
    edPath->clear();
    Fill(false, codePage);
    if (!prompts_.RunDialog(*this)) return false;
    fileName = edPath->text();
    codePage = CodePages[static_cast<std::size_t>(std::max(0, cbEncodings->currentIndex()))];
    // The box counts only while it is enabled, so a tick left over from a Unicode choice is
    // ignored after switching to a non-Unicode code page.
    signature = cbPreamble->isChecked() && cbPreamble->isEnabled();
    return true;
}

}  // namespace lumvex
