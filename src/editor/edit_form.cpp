// TZorvaneEditForm: the word processor window, its keys, word-processor mode and opening files in new windows.
#include "editor/edit_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "document/char_attr.h"
#include "editor/editor_dialogs.h"
#include "editor/rich_text.h"

namespace lumvex {

namespace {
// A function-local static, built on first use; every constructor appends its window and every
// destructor removes it.
std::vector<TZorvaneEditForm*>& AllWindows() {
    static std::vector<TZorvaneEditForm*> windows;
    return windows;
}
// Set to each window as it is built and cleared when that window is destroyed; it does not fall
// back to another open window.
TZorvaneEditForm* gMostRecent = nullptr;
// Each window takes this at construction; windows built before a change keep their dialogs.
IQzEditorDialogs* gDefaultDialogs = nullptr;
}  // namespace

TZorvaneEditForm* TZorvaneEditForm::MostRecent() { return gMostRecent; }
const std::vector<TZorvaneEditForm*>& TZorvaneEditForm::Windows() { return AllWindows(); }
void TZorvaneEditForm::SetDefaultDialogs(IQzEditorDialogs* dialogs) { gDefaultDialogs = dialogs; }

TZorvaneEditForm::TZorvaneEditForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("ZorvaneEditForm");
    setWindowTitle(kQzEditorCaption);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    auto* central = new QWidget(this);
    auto* box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    QzToolbar1 = new QWidget(central);
    QzToolbar1->setObjectName("QzToolbar1");
    new QVBoxLayout(QzToolbar1);
    QzToolbar1->layout()->setContentsMargins(0, 0, 0, 0);
    QzRuler1 = new QWidget(central);
    QzRuler1->setObjectName("QzRuler1");
    new QVBoxLayout(QzRuler1);
    QzRuler1->layout()->setContentsMargins(0, 0, 0, 0);
    QzRichText1 = new TQzRichText(central);
    QzRichText1->setObjectName("QzRichText1");
    box->addWidget(QzToolbar1);
    box->addWidget(QzRuler1);
    // The stretch factor 1 gives all extra height to the editor; the toolbar and ruler keep their
    // own sizes.
    box->addWidget(QzRichText1, 1);
    setCentralWidget(central);
    statusBar()->setObjectName("StatusBar1");
    statusBar()->showMessage(QStringLiteral("RTF/DocX Editor built with Zorvane - %1").arg(kLumvexProjectAddress));
    // The page fills the window's width and follows it.
    QzRichText1->SetAutoZoom(qzAutoZoomWidth);
    // Both events refresh the caption, so the " *" mark follows the modified state.
    QzRichText1->OnChange = [this](TQzCustomRtfEdit&) { UpdateCaption(); };
    QzRichText1->OnEditStateChanged = [this](TQzCustomRtfEdit&) { UpdateCaption(); };
    SetDialogs(gDefaultDialogs);
    BuildActions();
    // The status bar's height is added so that the area above it stays 694 pixels high.
    resize(1013, 694 + statusBar()->sizeHint().height());
    QzRichText1->setFocus();
    AllWindows().push_back(this);
    gMostRecent = this;
}

TZorvaneEditForm::~TZorvaneEditForm() {
    auto& all = AllWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (gMostRecent == this) gMostRecent = nullptr;
}

void TZorvaneEditForm::SetDialogs(IQzEditorDialogs* dialogs) {
    FDialogs = dialogs;
    QzRichText1->SetDialogs(dialogs);
}

// With no dialogs set, the shared default dialogs are used, so callers always get an object.
IQzEditorDialogs& TZorvaneEditForm::Dialogs() { return FDialogs ? *FDialogs : QzDefaultEditorDialogs(); }

void TZorvaneEditForm::BuildActions() {
    TQzRichText* rt = QzRichText1;
    // Each action belongs to the window and is added to it, so its window-wide shortcut works
    // without a menu.
    auto add = [this](const QString& text, const QKeySequence& key, std::function<void()> run) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(run));
        addAction(a);
        return a;
    };
    add("Open...", QKeySequence::Open, [this, rt] {
        // The file and caption change only if the current document may be closed and the load
        // succeeds.
        if (rt->CanClose() && rt->Load()) {
            FCaptionPath = rt->LastFileName;
            UpdateCaption();
        }
    });
    add("Save", QKeySequence::Save, [this, rt] {
        // The caption takes LastFileName whatever Save did, so an unchanged name leaves the same
        // caption.
        rt->Save();
        FCaptionPath = rt->LastFileName;
        UpdateCaption();
    });
    add("Save as...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this, rt] {
        rt->SaveAs();
        FCaptionPath = rt->LastFileName;
        UpdateCaption();
    });
    add("Find...", QKeySequence::Find, [rt] { rt->OpenDialog(qzdiaFind, QStringLiteral("@SELECTED@")); });
    add("Replace...", QKeySequence(Qt::CTRL | Qt::Key_H), [rt] { rt->OpenDialog(qzdiaReplace, QStringLiteral("@SELECTED@")); });
    add("Undo", QKeySequence::Undo, [rt] { rt->Undo(); });
    add("Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), [rt] { rt->Redo(); });
    add("Cut", QKeySequence::Cut, [rt] { rt->CutToClipboard(); });
    add("Copy", QKeySequence::Copy, [rt] { rt->CopyToClipboard(); });
    add("Paste", QKeySequence::Paste, [rt] { rt->PasteFromClipboard(); });
    add("Select all", QKeySequence::SelectAll, [rt] { rt->SelectAll(); });
    add("Bold", QKeySequence::Bold, [rt] { rt->ToggleCharStyle(QzSTY(afsBold)); });
    add("Italic", QKeySequence::Italic, [rt] { rt->ToggleCharStyle(QzSTY(afsItalic)); });
    add("Underline", QKeySequence::Underline, [rt] { rt->ToggleCharStyle(QzSTY(afsUnderline)); });
    add("Zoom in", QKeySequence::ZoomIn, [rt] { rt->ZoomStep(true); });
    add("Zoom out", QKeySequence::ZoomOut, [rt] { rt->ZoomStep(false); });
    add("Zoom 100 %", QKeySequence(Qt::CTRL | Qt::Key_0), [rt] {
        // Automatic zoom is turned off first so the fixed 100 % is not replaced by width fitting.
        rt->SetAutoZoom(qzAutoZoomOff);
        rt->SetZooming(100);
    });
    add("Page width", QKeySequence(Qt::CTRL | Qt::Key_9), [rt] { rt->SetAutoZoom(qzAutoZoomWidth); });
}

// For path "/a.rtf" and a modified document the caption becomes the base caption + " [/a.rtf] *";
// the title is set only when it differs.
void TZorvaneEditForm::UpdateCaption() {
    QString c = kQzEditorCaption;
    if (!FCaptionPath.isEmpty()) c += QStringLiteral(" [%1]").arg(FCaptionPath);
    if (QzRichText1->Modified()) c += QStringLiteral(" *");
    if (c != windowTitle()) setWindowTitle(c);
}

bool TZorvaneEditForm::LoadFile(const QString& path, QString* error) {
    // LastFileName and the caption change only after a successful load; otherwise error holds the
    // reason.
    if (!QzRichText1->LoadFromFile(path, {}, error)) return false;
    QzRichText1->LastFileName = path;
    FCaptionPath = path;
    UpdateCaption();
    return true;
}

TZorvaneEditForm* TZorvaneEditForm::OpenInNewWindow(const QString& path) {
    TZorvaneEditForm* last = gMostRecent;
    // The new window makes itself gMostRecent while it is built, so if it is deleted below,
    // MostRecent() answers nullptr afterwards.
    auto* w = new TZorvaneEditForm();
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (last) w->setGeometry(last->geometry());  // new windows open where the last one is
    QString error;
    if (!w->LoadFile(path, &error)) {
        // Nothing stays half-open, but the user learns why.
        IQzEditorDialogs& port = w->Dialogs();
        delete w;
        port.ShowError(last, error);
        return nullptr;
    }
    w->show();
    return w;
}

bool TZorvaneEditForm::CanCloseAll() {
    // A copy is walked so that windows added or removed during a save question do not disturb the
    // loop; the first refusal stops it.
    const std::vector<TZorvaneEditForm*> all = AllWindows();
    for (TZorvaneEditForm* w : all)
        if (!w->QzRichText1->CanClose()) return false;
    return true;
}

void TZorvaneEditForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only word-processor mode loads files, and only on the first show.
    if (!LoadParams || FShownOnce) return;
    FShownOnce = true;
    // Loaded once the window is on screen, so it paints while a large file reads.
    QTimer::singleShot(0, this, [this] { LoadCommandLine(); });
}

void TZorvaneEditForm::LoadCommandLine() {
    // Arguments ["a.rtf", "dir", "b.rtf"] load a.rtf here, skip the directory and open b.rtf in a
    // new window; a failed first load is reported, and the next file opens in a new window.
    bool first = true;
    for (const QString& a : Args) {
        const QFileInfo info(a);
        if (!info.exists() || info.isDir()) continue;  // not an existing file: skipped
        if (first) {
            first = false;
            QString error;
            if (!LoadFile(a, &error)) Dialogs().ShowError(this, error);
            continue;
        }
        OpenInNewWindow(a);
    }
}

void TZorvaneEditForm::closeEvent(QCloseEvent* e) {
    if (!QzRichText1->CanClose()) {
        e->ignore();
        return;
    }
    if (LoadParams) {
        // The main window of word-processor mode ends the program: the other windows go with
        // it, each after its own save question.
        const std::vector<TZorvaneEditForm*> all = AllWindows();
        for (TZorvaneEditForm* w : all)
            if (w != this && !w->QzRichText1->CanClose()) {
                e->ignore();
                return;
            }
        for (TZorvaneEditForm* w : all)
            if (w != this) {
                w->QzRichText1->SetModified(false);
                w->close();
            }
    }
    e->accept();
}

int QzRunWordProcessor(const QStringList& args) {
    // Args are set before show, so the deferred load in showEvent sees them; exec runs until the
    // application quits.
    TZorvaneEditForm form;
    form.LoadParams = true;
    form.Args = args;
    form.show();
    return QApplication::exec();
}

}  // namespace lumvex
