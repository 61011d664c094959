// The auxiliary windows: captions and minimal contents until their own features arrive.
#include "app/side_windows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvex {

// Only the name and caption are set; the dialog has no layout or widgets.
TLogForm::TLogForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LogForm");
    setWindowTitle("LogForm");
}

TSchemeEditDlg::TSchemeEditDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SchemeEditDlg");
    setWindowTitle("Edit syntax scheme");
    // Minimum size in pixels.
    setMinimumSize(225, 206);
}

TAbbrevForm::TAbbrevForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AbbrevForm");
    setWindowTitle("Abbreviations and corrections");
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutForm");
    setWindowTitle("About Lumvex");
    // The layout installs itself on the dialog, and the dialog owns it together with the label and
    // button.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Lumvex", this));
    auto* close = new QPushButton("Close", this);
    // Close calls accept(), so exec() returns QDialog::Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
}

}  // namespace lumvex
