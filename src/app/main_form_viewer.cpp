// TMainForm's viewer commands: the command table and menus, UpdateStatus at idle, hit navigation, schemes, printing.
#include "app/main_form.h"

#include "app/model/scheme_table.h"
#include "app/model/text_codec.h"
#include "editor/edit_form.h"

#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QStatusBar>
#include <QTreeView>

namespace lumvex {

namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Menu captions may carry "&" mnemonic markers. Scheme names are compared with them removed, so
// "&Pascal" becomes "Pascal".
QString WithoutAmpersands(QString s) { return s.remove('&'); }

}  // namespace

// The lookup is by exact caption, "&" included: "&Undo" is found, "Undo" is not.
QAction* TMainForm::Action(const QString& caption) const {
    auto it = actions_.find(caption);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* TMainForm::AddCommand(QMenu* menu, const QString& caption, const QKeySequence& key, std::function<void()> run) {
    auto* a = new QAction(caption, this);
    if (!key.isEmpty()) a->setShortcut(key);
    // Every command marks the status dirty after it runs, so enabled and checked states refresh at
    // the next idle moment.
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        RequestStatus();
    });
    if (menu) menu->addAction(a);
    else addAction(a);  // no menu item: the window keeps the key working
    // A later command with the same caption replaces the earlier one in actions_.
    actions_[caption] = a;
    return a;
}

void TMainForm::BuildViewerCommands(QMenu* file, QMenu* edit, QMenu* settings) {
    // The lambdas capture the viewer pointer; the viewer is a child widget of this window.
    TViewer* v = viewer_;
    // File. Every key is given to one command only (the first menu item that has it).
    AddCommand(file, "Open file", QKeySequence(Qt::CTRL | Qt::Key_O), [v] { v->OpenFile(); });
    AddCommand(file, "Open with encoding...", {}, [v] { v->OpenWithEncoding(); });
    AddCommand(file, "Open with Wordprocessor", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { OpenWithWordprocessor(); });
    AddCommand(file, "Reload current file", QKeySequence(Qt::CTRL | Qt::Key_F5), [v] { v->ReloadCurrentFile(); });
    AddCommand(file, "Save", QKeySequence(Qt::CTRL | Qt::Key_S), [v] { v->Save(); });
    AddCommand(file, "Save as...", {}, [v] { v->SaveAs(); });
    AddCommand(file, "Save with encoding...", {}, [v] { v->SaveWithEncoding(); });
    AddCommand(file, "Close file", QKeySequence(Qt::CTRL | Qt::Key_F4), [v] { v->CloseCurrentDocument(); });
    actCloseAll = AddCommand(file, "Close All", {}, [this] { ClearFiles(true); });
    actCloseAll->setObjectName("actCloseAll");
    menuReopen_ = file->addMenu("Reopen file");
    menuReopen_->setObjectName("ReopenFile");
    for (const char* caption : {"Print...", "Print preview...", "Printer setup...", "Page setup..."}) {
        // The captions are string literals, so capturing the pointer stays valid. The caption
        // alone picks the print routine.
        QAction* a = AddCommand(file, caption, {}, [this, caption] {
            const QString c = caption;
            if (c == "Print...") Print(false);
            else if (c == "Print preview...") Print(true);
            else if (c == "Printer setup...") PrinterSetup();
            else PageSetup();
        });
        a->setVisible(false);  // the print items are hidden; their commands keep working
    }
    file->addSeparator();
    // Exit goes through close(), so closeEvent's checks for unsaved changes apply.
    AddCommand(file, "E&xit", QKeySequence::Quit, [this] { close(); });

    // Edit.
    AddCommand(edit, "Read only", {}, [this] { ReadOnlyCommand(); })->setCheckable(true);
    AddCommand(edit, "Copy", {}, [v] { if (v->ActiveView()) v->ActiveView()->copy(); });
    AddCommand(edit, "Cut", {}, [v] {
        // Cut needs a selection and a writable view. Paste below needs only a writable view.
        if (v->ActiveView() && v->ActiveView()->hasSelectedText() && !v->ActiveView()->isReadOnly()) v->ActiveView()->cut();
    });
    AddCommand(edit, "Paste", {}, [v] {
        if (v->ActiveView() && !v->ActiveView()->isReadOnly()) v->ActiveView()->paste();
    });
    AddCommand(edit, "&Undo", {}, [v] { if (v->ActiveView()) v->ActiveView()->undo(); });
    AddCommand(edit, "&Redo", {}, [v] { if (v->ActiveView()) v->ActiveView()->redo(); });
    AddCommand(edit, "Goto Offset", QKeySequence(Qt::Key_F4), [v] { v->GotoOffsetCommand(); });
    AddCommand(edit, "Go to line", QKeySequence(Qt::CTRL | Qt::Key_G), [v] { v->GoToLineCommand(); });
    AddCommand(edit, "Search", QKeySequence(Qt::CTRL | Qt::Key_F), [v] { v->Search(); });
    AddCommand(edit, "Replace", QKeySequence(Qt::CTRL | Qt::Key_R), [v] { v->Replace(); });
    AddCommand(edit, "Search/replace next", QKeySequence(Qt::Key_F3), [v] { v->SearchReplaceNext(); });
    // Ctrl+E belongs to "Open with Wordprocessor", which comes first in the menus.
    AddCommand(edit, "Incremental search", {}, [v] { v->IncrementalSearch(); });

    // Settings.
    AddCommand(settings, "Font...", {}, [this] { FontCommand(); });
    QMenu* wrap = settings->addMenu("Wrap");
    auto* wrapGroup = new QActionGroup(this);
    // Each caption carries the WrapMode value it stores, and the group keeps one checked at a
    // time.
    const std::pair<const char*, int> wraps[] = {{"No wrap", 0}, {"Wrap to window", 2}, {"Wrap to ruler", 1}};
    for (const auto& [caption, mode] : wraps) {
        QAction* a = AddCommand(wrap, caption, {}, [this, m = mode] { ChangeViewSettings([m](TViewSettings& s) { s.WrapMode = m; }); });
        a->setCheckable(true);
        wrapGroup->addAction(a);
    }
    // This is a table of pointers to members. Each caption flips one bool in the active view's
    // settings; "Use tabs", for example, toggles UseTabs.
    const std::pair<const char*, bool TViewSettings::*> flags[] = {{"Use tabs", &TViewSettings::UseTabs},
                                                                    {"Auto indent", &TViewSettings::AutoIndent},
                                                                    {"Cursor bound to chars", &TViewSettings::CursorBoundToChars},
                                                                    {"Show ruler", &TViewSettings::ShowWrapRuler}};
    for (const auto& [caption, flag] : flags) {
        AddCommand(settings, caption, {}, [this, f = flag] { ChangeViewSettings([f](TViewSettings& s) { s.*f = !(s.*f); }); })
            ->setCheckable(true);
    }
    QMenu* special = settings->addMenu("Special chars");
    AddCommand(special, "Show whitespaces", {}, [this] {
        ChangeViewSettings([](TViewSettings& s) { s.ShowSpace = !s.ShowSpace; });
    })->setCheckable(true);
    AddCommand(special, "Show tabs", {}, [this] {
        ChangeViewSettings([](TViewSettings& s) {
            // The two tab flags act as one: if either is on, both turn off; if both are off, both
            // turn on.
            const bool on = !(s.ShowTabTail || s.ShowTabHead);
            s.ShowTabTail = s.ShowTabHead = on;
        });
    })->setCheckable(true);
    AddCommand(special, "Show line ends", {}, [this] {
        ChangeViewSettings([](TViewSettings& s) {
            // The four line-end flags work the same way: any one on turns all four off.
            const bool on = !(s.ShowCR || s.ShowLF || s.ShowCRLF || s.ShowLineWrap);
            s.ShowCR = s.ShowLF = s.ShowCRLF = s.ShowLineWrap = on;
        });
    })->setCheckable(true);
    // The same action object also appears in Settings, so both places share one check state.
    settings->addAction(actOpenReadOnly);
    menuSyntax = settings->addMenu("Syntax scheme");
    menuColor = settings->addMenu("Color scheme");
    BuildSchemeMenus();
    // The run function is empty. The work happens in the toggled handler, while the triggered path
    // still marks the status dirty.
    QAction* second = AddCommand(settings, "Show 2nd Viewer", {}, [] {});
    second->setCheckable(true);
    connect(second, &QAction::toggled, this, [v](bool on) { v->ShowSecondViewer(on); });

    // Commands without a menu item.
    AddCommand(nullptr, "Find text in toolbar", {}, [this] { ToolbarSearch(); });
    // Commands with no menu are added to the window, so their shortcuts still work.
    AddCommand(nullptr, "Refr schemes", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { RefreshSchemes(); });

    // The constructor places this bar in the central layout. It stays hidden until ApplyStatus
    // reports an incremental search.
    sbIncSearch = new QStatusBar(this);
    sbIncSearch->setObjectName("sbIncSearch");
    incPanel_ = new QLabel("Incremental", sbIncSearch);
    sbIncSearch->addWidget(incPanel_, 1);
    sbIncSearch->setSizeGripEnabled(false);
    sbIncSearch->hide();
}

void TMainForm::BuildSchemeMenus() {
    // Both menus are rebuilt from scratch, so after RefreshSchemes they match the collections.
    menuSyntax->clear();
    menuColor->clear();
    for (const QString& name : viewer_->SyntaxSchemes.Names()) {
        QAction* a = menuSyntax->addAction(name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            // The status is requested only when the viewer accepted the scheme.
            if (viewer_->SetSyntaxScheme(WithoutAmpersands(a->text()))) RequestStatus();
        });
    }
    for (const QString& name : viewer_->ColorSchemes.Names()) {
        QAction* a = menuColor->addAction(name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            if (viewer_->SetColorScheme(WithoutAmpersands(a->text()))) RequestStatus();
        });
    }
    for (QMenu* menu : {menuSyntax, menuColor}) {
        menu->addSeparator();
        // Each menu ends with "Edit current...", which edits the checked scheme: mode 0 for
        // syntax, 1 for color. That item is not checkable, so the loops skip it.
        const int mode = menu == menuSyntax ? 0 : 1;
        menu->addAction("Edit current...", this, [this, menu, mode] {
            for (QAction* a : menu->actions())
                if (a->isCheckable() && a->isChecked()) {
                    viewer_->EditScheme(mode, WithoutAmpersands(a->text()));
                    return;
                }
        });
    }
    // The current document's schemes are checked, or the viewer's active ones when there is no
    // document.
    if (TViewerDocument* d = viewer_->CurrentDocument()) CheckSchemeItems(d->SyntaxScheme, d->ColorScheme);
    else CheckSchemeItems(viewer_->ActiveSyntaxScheme, viewer_->ActiveColorScheme);
}

void TMainForm::CheckSchemeItems(const QString& syntax, const QString& color) {
    // Checking an item unchecks its siblings; a document without a syntax scheme checks none.
    for (QAction* a : menuSyntax->actions())
        if (a->isCheckable()) a->setChecked(WithoutAmpersands(a->text()) == syntax);
    for (QAction* a : menuColor->actions())
        if (a->isCheckable()) a->setChecked(WithoutAmpersands(a->text()) == color);
}

// --- Status ---

TStatusSnapshot TMainForm::StatusSnapshot() const {
    // The snapshot is plain data. lumvex::UpdateStatus turns it into a TStatusResult. Document
    // fields keep their defaults without a document, and view fields without a view.
    TStatusSnapshot s;
    TViewerView* v = viewer_->ActiveView();
    TViewerDocument* d = viewer_->CurrentDocument();
    s.HasView = v != nullptr;
    s.HasDocument = d != nullptr;
    // The word-processor flag comes from the file-name field's text, not from the document.
    s.WordProcessorFile = IsWordProcessorExtension(ToUtf8(viewer_->edFileName->text()), false);
    if (d) {
        s.ReadOnly = d->ReadOnly();
        s.Modified = d->Modified();
        s.Untitled = viewer_->CurrentFileName().isEmpty();
        s.LineCount = d->LineCount();
        s.CharCount = d->CharCount();
        s.CodePageName = CodePageDisplayName(d->CodePage());
        s.Signature = d->Signature();
    }
    if (!v) return s;
    const TViewSettings& f = v->Settings();
    s.AutoIndent = f.AutoIndent;
    s.ShowRuler = f.ShowWrapRuler;
    s.CursorBound = f.CursorBoundToChars;
    s.UseTabs = f.UseTabs;
    s.WrapMode = f.WrapMode;
    s.ShowSpace = f.ShowSpace;
    s.ShowTabTail = f.ShowTabTail;
    s.ShowTabHead = f.ShowTabHead;
    s.ShowCR = f.ShowCR;
    s.ShowLF = f.ShowLF;
    s.ShowCRLF = f.ShowCRLF;
    s.ShowLineWrap = f.ShowLineWrap;
    s.CustomGutterPaint = f.CustomGutterPaint;
    s.Overwrite = v->overwriteMode();
    s.ReplaceState = v->LastOp() == TSearchOp::Replace;
    s.CanCopy = v->hasSelectedText();
    s.CanCut = v->hasSelectedText();
    // Scintilla's own paste test decides CanPaste.
    s.CanPaste = v->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0;
    s.CanUndo = v->isUndoAvailable();
    s.CanRedo = v->isRedoAvailable();
    s.IncrementalSearch = v->InIncrementalSearch();
    s.SearchText = ToUtf8(v->IncrementalText());
    const long pos = v->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long selStart = v->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long selEnd = v->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // LineColumn turns Scintilla positions into line and column for the cursor and both selection
    // ends.
    v->LineColumn(pos, &s.CursorLine, &s.CursorColumn);
    v->LineColumn(selStart, &s.SelStartLine, &s.SelStartColumn);
    v->LineColumn(selEnd, &s.SelEndLine, &s.SelEndColumn);
    s.CursorOffset = v->CursorOffset();
    return s;
}

void TMainForm::ApplyStatus(const TStatusResult& r) {
    // Entries whose caption has no registered action are skipped.
    for (const auto& [caption, on] : r.Enabled)
        if (QAction* a = Action(QString::fromStdString(caption))) a->setEnabled(on);
    for (const auto& [caption, on] : r.Checked)
        if (QAction* a = Action(QString::fromStdString(caption)); a && a->isCheckable() && a->isChecked() != on) {
            // Blocking signals keeps toggled handlers, such as the one behind "Show 2nd Viewer",
            // from running when only the check mark is synced.
            const QSignalBlocker block(a);
            a->setChecked(on);
        }
    const QFontMetrics fm(sbStatus->font());
    // Panels without a value keep their text. r.Panels must have no more than eight entries, since
    // they index panels_.
    for (std::size_t i = 0; i < r.Panels.size(); ++i) {
        if (!r.Panels[i]) continue;
        QLabel* p = panels_[i];
        const QString text = FromUtf8(*r.Panels[i]);
        if (p->text() != text) p->setText(text);
        // Panels only grow, so the bar does not jump while the cursor moves.
        const int want = fm.horizontalAdvance(text) + 10;
        if (want > p->minimumWidth()) p->setMinimumWidth(want);
    }
    sbStatus->setVisible(true);
    // isVisibleTo compares the bar's own visibility state, so the check also works while this
    // window is hidden.
    if (sbIncSearch->isVisibleTo(this) != r.IncSearchVisible) sbIncSearch->setVisible(r.IncSearchVisible);
    if (r.IncSearchVisible) incPanel_->setText(FromUtf8(r.IncSearchText));
}

void TMainForm::UpdateStatus() {
    // The flag is cleared first, so requests raised during the update wait for the next idle
    // moment.
    statusDirty_ = false;
    ApplyStatus(lumvex::UpdateStatus(StatusSnapshot()));
}

QString TMainForm::StatusPanelText(int panel) const {
    if (panel < 0 || panel >= 8) return {};
    return panels_[panel]->text();
}

// --- Found lines, file-name field, toolbar search, shell list ---

void TMainForm::ShowFoundLine(bool focusView) {
    QListWidgetItem* item = FoundList->currentItem();
    // A line is shown only when there is a current row and it is selected.
    if (!item || !item->isSelected()) return;
    viewer_->GotoLine(item->data(Qt::UserRole).toLongLong());
    if (focusView && viewer_->ActiveView()) viewer_->ActiveView()->setFocus();
    RequestStatus();
}

void TMainForm::NavigateFoundFile(int direction) {
    const auto& list = files_.FileList();
    // For example, with 5 files the last one is at index 4; +1 gives 5, which is not below 5, so
    // nothing opens. -1 from index 0 also stops.
    const int idx = files_.FindFileI(ToUtf8(viewer_->edFileName->text()));
    int next = 0;
    if (direction > 0) {
        next = idx + 1;  // a file not in the list starts from the first item
        if (next >= static_cast<int>(list.size())) return;
    } else {
        if (idx <= 0) return;
        next = idx - 1;
    }
    // The discard question is asked only once a target exists.
    if (!viewer_->AskDiscardChanges()) return;
    viewer_->OpenFileInViewer(FromUtf8(list[static_cast<std::size_t>(next)]->path), -1, true);
    // The cursor moves to the start of the newly opened file.
    if (TViewerView* v = viewer_->ActiveView()) v->SetSelectionOffsets(0, 0);
    RequestStatus();
}

void TMainForm::ToolbarSearch() {
    const QString text = SearchText->text();
    // The loop searches the active view, and on a miss opens the next found file and tries again.
    // It stops on a hit, a hidden left panel, the end of the list, or a refusal to discard
    // changes.
    for (;;) {
        if (viewer_->FindInActiveView(text)) break;
        if (panLeft->isHidden()) break;
        const auto& list = files_.FileList();
        const int idx = files_.FindFileI(ToUtf8(viewer_->edFileName->text()));
        if (idx + 1 >= static_cast<int>(list.size()) || !viewer_->AskDiscardChanges()) break;
        if (!viewer_->OpenFileInViewer(FromUtf8(list[static_cast<std::size_t>(idx + 1)]->path), -1, false)) {
            // An unreadable file is skipped: the field moves on so the next one is tried.
            viewer_->edFileName->setText(FromUtf8(list[static_cast<std::size_t>(idx + 1)]->path));
            continue;
        }
        // Starting at offset 0 makes the next FindInActiveView search the whole file.
        if (TViewerView* v = viewer_->ActiveView()) v->SetSelectionOffsets(0, 0);
    }
    RequestStatus();
}

void TMainForm::OpenWithWordprocessor() {
    // The tree's selection, not the viewer's file: every selected file node of a known type.
    for (const QModelIndex& index : FileTree->selectionModel()->selectedRows()) {
        const TFileItem* item = treeModel_->ItemOf(index);
        if (item && item->SubCount == 0 && IsWordProcessorExtension(item->path, false))
            TZorvaneEditForm::OpenInNewWindow(FromUtf8(item->path));
    }
}

void TMainForm::ShellListDoubleClick(const QString& path) {
    // Word-processor files open in their own window. Every other file gets only the message.
    if (IsWordProcessorExtension(ToUtf8(path), true)) {
        TZorvaneEditForm::OpenInNewWindow(path);
        return;
    }
    prompts_.ShowError(this, "Doubleclick has been disabled for securitry reasons.\r"
                             "Please use the context menu item \"open\".");
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The list keeps Up and Down for itself: false is returned after navigating. Space is
    // consumed.
    if (watched == FoundList && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int row = FoundList->currentRow();
        if (k->key() == Qt::Key_Space) {
            ShowFoundLine(true);
            return true;
        }
        // Past either end of the found lines: the next or previous found file; the list
        // then handles the key as usual.
        if (k->key() == Qt::Key_Down && row >= 0 && row == FoundList->count() - 1) NavigateFoundFile(+1);
        // Up on the first row goes to the previous found file.
        if (k->key() == Qt::Key_Up && row == 0 && FoundList->count() > 0) NavigateFoundFile(-1);
        return false;
    }
    if (watched == viewer_->edFileName) {
        QLineEdit* f = viewer_->edFileName;
        switch (event->type()) {
            // A click selects the whole name, and the release is still passed on.
            case QEvent::MouseButtonRelease: f->selectAll(); break;
            case QEvent::MouseButtonDblClick:
                // A double-click copies the full path to the clipboard and is consumed.
                f->selectAll();
                QApplication::clipboard()->setText(f->text());
                return true;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Down) NavigateFoundFile(+1);
                else if (key == Qt::Key_Up) NavigateFoundFile(-1);
                else if (key == Qt::Key_Tab) viewer_->Edit1->setFocus();
                else return false;
                return true;
            }
            default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Settings commands ---

void TMainForm::ReadOnlyCommand() {
    TViewerDocument* d = viewer_->CurrentDocument();
    if (!d) return;
    // Only switching a binary file from read-only to writable is refused. Making a writable one
    // read-only always works.
    if (d->ReadOnly() && IsBinaryExtension(ToUtf8(viewer_->edFileName->text()))) {
        viewerPrompts_.Inform(this, "Binary files cannot be edited");
        return;
    }
    d->SetReadOnly(!d->ReadOnly());
    RequestStatus();
}

void TMainForm::FontCommand() {
    TViewerView* v = viewer_->ActiveView();
    if (!v) return;
    QFont font = v->font();
    if (!viewerPrompts_.ChooseFont(this, font)) return;
    // The chosen font goes to both views, not only the active one.
    for (int i = 0; i < 2; ++i) {
        TViewSettings s = viewer_->ViewSettings(i);
        s.FontName = ToUtf8(font.family());
        // A font sized in pixels reports -1 here, so the old point size is kept.
        s.FontSize = font.pointSize() > 0 ? font.pointSize() : s.FontSize;
        s.FontBold = font.bold();
        s.FontItalic = font.italic();
        s.FontStrikeOut = font.strikeOut();
        s.FontUnderline = font.underline();
        viewer_->ApplyViewSettings(i, s);
    }
}

void TMainForm::ChangeViewSettings(const std::function<void(TViewSettings&)>& change) {
    TViewerView* v = viewer_->ActiveView();
    if (!v) return;
    // Only the active view is changed: its settings are copied, modified and applied back.
    TViewSettings s = v->Settings();
    change(s);
    v->ApplySettings(s);
}

void TMainForm::RefreshSchemes() {
    // The folders last used for scheme files, kept in the settings file.
    IniFile ini;
    if (iniPath_.isEmpty() || !ini.LoadFromFile(ToUtf8(iniPath_))) return;
    const QString syntaxDir = FromUtf8(ini.ReadString(kGlobalSection, "DocumentEditorLastDirSyntax", ""));
    const QString colorDir = FromUtf8(ini.ReadString(kGlobalSection, "DocumentEditorLastDirColor", ""));
    // Both folders are needed; if either is empty, nothing reloads.
    if (syntaxDir.isEmpty() || colorDir.isEmpty()) return;
    TViewerDocument* d = viewer_->CurrentDocument();
    // The current names are kept before reloading so they can be matched against the new
    // collections.
    const QString syntax = d ? d->SyntaxScheme : QString();
    const QString color = d ? d->ColorScheme : QString();
    auto load = [](const QString& dir, TSchemeCollection& into, bool colors) {
        for (const QFileInfo& fi : QDir(dir).entryInfoList({"*.xml"}, QDir::Files, QDir::Name)) {
            QFile f(fi.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            QString name = fi.completeBaseName();
            try {
                // The name inside the scheme text replaces the file name when the text parses.
                name = colors ? ParseColorScheme(text).Name : ParseSyntaxScheme(text).Name;
            } catch (const ESchemeError&) {
                // Kept under its file name; choosing it reports the fault.
            }
            // Set is called by name, so a later file with the same scheme name replaces an earlier
            // one.
            into.Set(name, text);
        }
    };
    load(syntaxDir, viewer_->SyntaxSchemes, false);
    load(colorDir, viewer_->ColorSchemes, true);
    BuildSchemeMenus();
    if (d) {
        // A syntax scheme that disappeared becomes none. A missing color scheme falls back to the
        // viewer's active one.
        d->SyntaxScheme = viewer_->SyntaxSchemes.Contains(syntax) ? syntax : QString();
        d->ColorScheme = viewer_->ColorSchemes.Contains(color) ? color : viewer_->ActiveColorScheme;
        viewer_->ReapplySchemes();
        CheckSchemeItems(d->SyntaxScheme, d->ColorScheme);
    }
}

// --- Printing ---

namespace {

void PrintView(QsciPrinter& printer, TViewerView& view, const QString& title) {
    printer.setDocName(title);
    // Printing uses word wrap whatever the view's own wrap mode is.
    printer.setWrapMode(QsciScintilla::WrapWord);
    // With no range given, printRange prints the whole document.
    printer.printRange(&view);
}

}  // namespace

bool TMainForm::PrintToPdf(const QString& path) {
    TViewerView* v = viewer_->ActiveView();
    if (!v || !v->Doc()) return false;
    QsciPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintView(printer, *v, viewer_->PrintTitle());
    return true;
}

void TMainForm::Print(bool preview) {
    TViewerView* v = viewer_->ActiveView();
    if (!v || !v->Doc()) return;
    QsciPrinter printer(QPrinter::HighResolution);
    // The printer name and page layout chosen in the setup dialogs carry over into a new printer
    // for each print.
    if (printer_) {
        printer.setPrinterName(printer_->printerName());
        printer.setPageLayout(printer_->pageLayout());
    }
    if (!preview) {
        QPrintDialog dlg(&printer, this);
        if (dlg.exec() == QDialog::Accepted) PrintView(printer, *v, viewer_->PrintTitle());
        return;
    }
    QPrintPreviewDialog dlg(&printer, this);
    // The preview dialog reuses the last size and position once a preview has been shown.
    if (FLastPreviewSize != QPoint(-1, -1)) {
        dlg.resize(FLastPreviewSize.x(), FLastPreviewSize.y());
        dlg.move(FLastPreviewPos);
    }
    // Capturing by reference works only because the dialog runs modally inside this function while
    // printer and v are alive.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter*) { PrintView(printer, *v, viewer_->PrintTitle()); });
    dlg.exec();
    FLastPreviewSize = QPoint(dlg.width(), dlg.height());
    FLastPreviewPos = dlg.pos();
}

void TMainForm::PrinterSetup() {
    // The setup printer is created lazily on first use and kept for later prints.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dlg(printer_.get(), this);
    dlg.exec();
}

void TMainForm::PageSetup() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dlg(printer_.get(), this);
    dlg.exec();
}

}  // namespace lumvex
