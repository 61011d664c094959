// The Qt implementation of the prompt port.
#include "search/ui/prompt_port.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace lumvex {

// No is the default button. Every outcome except Yes, whether the No button or any other way the
// box is dismissed, returns false.
bool TQtPromptPort::Confirm(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TQtPromptPort::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

QStringList TQtPromptPort::OpenFileNames(QWidget* parent, const QString& caption, const QString& filter) {
    // An empty directory lets the dialog choose where to start. An empty list back means the user
    // cancelled.
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
}

IPromptPort& DefaultPromptPort() {
    // A single instance, created on the first call and shared by every form that is given no port.
    static TQtPromptPort port;
    return port;
}

}  // namespace lumvex
