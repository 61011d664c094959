// TViewer: tabs and documents, loading with tab reuse, file commands, search commands and schemes.
#include "app/file_viewer.h"

#include "app/encoding_dialog.h"
#include "app/model/scheme_table.h"
#include "app/viewer_prompts.h"
#include "base/atomic_file.h"
#include "base/code_page.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvex {

namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

// Repainting of a widget held off for a scope.
class TUpdatesSuspended {
public:
    // Remembers the earlier state, so nested holds restore it instead of forcing updates back on:
    // a widget that was already suspended stays suspended.
    explicit TUpdatesSuspended(QWidget* w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
    ~TUpdatesSuspended() { w_->setUpdatesEnabled(was_); }
    TUpdatesSuspended(const TUpdatesSuspended&) = delete;
    TUpdatesSuspended& operator=(const TUpdatesSuspended&) = delete;

private:
    QWidget* w_;
    bool was_;
};

}  // namespace

// Mode 0 picks the syntax text and any other value the colour text. The class name of ESchemeError
// fills %1 and the message fills %2.
QString SchemeErrorText(int mode, const QString& message) {
    const char* fmt = mode == 0 ? "Error %1 on loading syntax scheme contents. Original message: %2"
                                : "Error %1 on loading color scheme contents. Original message: %2";
    return QString(fmt).arg(ESchemeError::ClassName(), message);
}

TViewer::TViewer(IViewerPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      SyntaxSchemes(BuiltInSyntaxSchemes()),
      ColorSchemes(BuiltInColorSchemes()),
      ActiveColorScheme(QString::fromLatin1(kDefaultColorScheme.data(), kDefaultColorScheme.size())),
      prompts_(prompts) {
    // Edit2 is built hidden and Edit1 starts as the active view, so search commands act on Edit1
    // until a view takes the focus.
    FSearchOptions.ConfirmReplace = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    edFileName = new QLineEdit(this);
    edFileName->setObjectName("edFileName");
    edFileName->setReadOnly(true);
    edFileName->setFrame(false);
    Tabs = new QTabBar(this);
    Tabs->setObjectName("Tabs");
    Tabs->setExpanding(false);
    Tabs->setDocumentMode(true);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Edit1 = new TViewerView("Edit1", Splitter1);
    Edit2 = new TViewerView("Edit2", Splitter1);
    Edit2->hide();
    layout->addWidget(edFileName);
    layout->addWidget(Tabs);
    layout->addWidget(Splitter1, 1);
    FActiveEdit = Edit1;
    // Each view reports focus, status and dropped files to the viewer. Focus makes that view the
    // one the search and goto commands work on.
    for (TViewerView* v : {Edit1, Edit2}) {
        connect(v, &TViewerView::FocusIn, this, [this](TViewerView* view) { SetActiveView(view); });
        connect(v, &TViewerView::StatusChanged, this, [this] { Status(); });
        connect(v, &TViewerView::FilesDropped, this, [this](const QStringList& p) { DropFiles(p); });
    }
    // Tab changes made in code run under a QSignalBlocker, so this runs mainly for user clicks.
    // The guard skips out-of-range indexes and the tab already shown, which would otherwise
    // re-attach both views for nothing.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i < 0 || i >= DocumentCount() || i == currentIdx_) return;
        currentIdx_ = i;
        ShowCurrentDocument(false);
    });
}

TViewer::~TViewer() {
    // The views and tabs outlive this part of the object while QWidget deletes them.
    for (QObject* child : std::initializer_list<QObject*>{Edit1, Edit2, Tabs}) child->disconnect(this);
    // The documents in FDocuments are freed before QWidget deletes the views, so the views are
    // detached from them first.
    Edit1->AttachDocument(nullptr);
    Edit2->AttachDocument(nullptr);
}

int TViewer::TabCount() const { return Tabs->count(); }
QString TViewer::TabCaption(int i) const { return Tabs->tabText(i); }

TViewerDocument* TViewer::CurrentDocument() const {
    return currentIdx_ >= 0 && currentIdx_ < DocumentCount() ? Document(currentIdx_) : nullptr;
}

// QStringList::value gives an empty string for an index out of range.
QString TViewer::CurrentFileName() const { return currentIdx_ >= 0 ? FFileNames.value(currentIdx_) : QString(); }

bool TViewer::CurrentModified() const {
    const TViewerDocument* d = CurrentDocument();
    return d && d->Modified();
}

void TViewer::SetActiveView(TViewerView* v) {
    FActiveEdit = v;
    Status();
}

void TViewer::ReportError(const QString& text) { prompts_.ShowError(this, text); }

// A new document takes the "open read-only" setting. addTab is blocked because on an empty bar it
// emits currentChanged before currentIdx_ points at the new document. The views still show the old
// document until ShowCurrentDocument runs.
void TViewer::NewDocument() {
    auto doc = std::make_unique<TViewerDocument>();
    connect(doc.get(), &TViewerDocument::Changed, this, [this] { Status(); });
    doc->SetReadOnly(openReadOnly_);
    FDocuments.push_back(std::move(doc));
    FFileNames << QString();
    const QSignalBlocker block(Tabs);
    Tabs->addTab("File view");
    // A tab bar not yet shown does not tell its layout that its height changed.
    Tabs->updateGeometry();
    currentIdx_ = DocumentCount() - 1;
}

// The views are detached before FDocuments is cleared, so no view keeps a pointer to a freed
// document. Removal of the tabs is blocked so the currentChanged handler does not run in between.
void TViewer::ClearDocuments() {
    Edit1->AttachDocument(nullptr);
    Edit2->AttachDocument(nullptr);
    FActiveEdit = nullptr;
    currentIdx_ = -1;
    {
        const QSignalBlocker block(Tabs);
        while (Tabs->count() > 0) Tabs->removeTab(0);
    }
    FDocuments.clear();
    FFileNames.clear();
    edFileName->clear();
    Status();
}

// An empty SyntaxScheme means no syntax scheme, and an empty ColorScheme falls back to
// ActiveColorScheme. Both schemes are parsed before either view is touched, so an ESchemeError
// reaches the caller with both views unchanged.
void TViewer::ApplySchemesToViews(TViewerDocument& doc) {
    std::optional<TSyntaxScheme> syntax;
    if (!doc.SyntaxScheme.isEmpty()) syntax = ParseSyntaxScheme(SyntaxSchemes.Text(doc.SyntaxScheme));
    const QString colorName = doc.ColorScheme.isEmpty() ? ActiveColorScheme : doc.ColorScheme;
    const TColorScheme colors = ParseColorScheme(ColorSchemes.Text(colorName));
    Edit1->SetSchemes(syntax, colors);
    Edit2->SetSchemes(syntax, colors);
}

// Only the views that showed doc are detached. TReattach's destructor re-attaches them even when
// load throws, so a failed load still leaves the document visible where it was.
void TViewer::LoadDetached(TViewerDocument& doc, const std::function<void()>& load) {
    const bool shown1 = Edit1->Doc() == &doc, shown2 = Edit2->Doc() == &doc;
    if (shown1) Edit1->AttachDocument(nullptr);
    if (shown2) Edit2->AttachDocument(nullptr);
    struct TReattach {
        TViewer* v;
        TViewerDocument* d;
        bool one, two;
        ~TReattach() {
            if (one) v->Edit1->AttachDocument(d);
            if (two) v->Edit2->AttachDocument(d);
        }
    } reattach{this, &doc, shown1, shown2};
    load();
}

void TViewer::ShowCurrentDocument(bool pickSchemes) {
    TViewerDocument* doc = CurrentDocument();
    if (!doc) return;
    {
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(currentIdx_);
        const QString name = CurrentFileName();
        // An untitled tab is captioned "File view"; otherwise the caption is the file name without
        // its directory.
        Tabs->setTabText(currentIdx_, name.isEmpty() ? QString("File view") : QFileInfo(name).fileName());
    }
    Edit1->AttachDocument(doc);
    Edit2->AttachDocument(doc);
    if (pickSchemes) {
        // The syntax scheme follows the extension of the tab's file, and the colour scheme is
        // reset to the active one.
        doc->SyntaxScheme = QString::fromStdString(SchemeForExtension(ExtensionOf(ToUtf8(CurrentFileName()))));
        doc->ColorScheme = ActiveColorScheme;
    }
    // A scheme that cannot be parsed is reported, but the document stays attached and shown.
    try {
        ApplySchemesToViews(*doc);
    } catch (const ESchemeError& e) {
        ReportError(SchemeErrorText(0, QString::fromUtf8(e.what())));
    }
    if (OnSchemesShown) OnSchemesShown(doc->SyntaxScheme, doc->ColorScheme);
    Status();
}

void TViewer::ReapplySchemes() {
    if (TViewerDocument* doc = CurrentDocument()) {
        try {
            ApplySchemesToViews(*doc);
        } catch (const ESchemeError& e) {
            ReportError(SchemeErrorText(0, QString::fromUtf8(e.what())));
        }
    }
}

// An open tab is matched by the exact path string. Such a tab is shown without reloading, and line
// is ignored.
bool TViewer::OpenFileInViewer(const QString& path, qint64 line, bool reuseTab) {
    const int idx = static_cast<int>(FFileNames.indexOf(path));
    if (idx >= 0) {
        currentIdx_ = idx;
        ShowCurrentDocument(false);
        edFileName->setText(path);
        return true;
    }
    const std::string p = ToUtf8(path);
    bool ok = false;
    // Files that OpensAsText accepts are loaded with Unicode detection; any other file is loaded
    // without it and then made read-only.
    if (OpensAsText(p)) {
        ok = LoadFileIntoDocument(path, 0, reuseTab, line, true);
    } else {
        ok = LoadFileIntoDocument(path, 0, reuseTab, line, false);
        if (ok && CurrentDocument()) CurrentDocument()->SetReadOnly(true);
    }
    if (ok) edFileName->setText(path);
    return ok;
}

// The current document is reused only when it is unmodified and either reuseTab is set or it is
// untitled; otherwise a new tab is made. An untitled, empty start document is filled even when
// reuseTab is false.
bool TViewer::LoadFileIntoDocument(const QString& path, int codePage, bool reuseTab, qint64 line, bool detectUnicode) {
    TViewerDocument* cur = CurrentDocument();
    // A modified document is never the one that is reused: its text would be lost.
    const bool reuse = cur && !cur->Modified() && (reuseTab || CurrentFileName().isEmpty());
    if (!reuse) NewDocument();
    TViewerDocument* doc = CurrentDocument();
    // The name is stored before ShowCurrentDocument, so the caption and the picked schemes already
    // follow this path.
    FFileNames[currentIdx_] = path;
    ShowCurrentDocument(true);

    // The read-only flag is lifted for Clear and the load. Afterwards it is set to openReadOnly_
    // on success and on failure alike, not back to the document's earlier flag.
    const bool readOnly = openReadOnly_;
    doc->SetReadOnly(false);
    doc->Clear();
    bool ok = true;
    try {
        LoadDetached(*doc, [&] { doc->LoadFromFile(path, codePage, detectUnicode); });
    } catch (const std::exception& e) {
        ok = false;
        // The tab must not keep the name of a file it could not read: a save would overwrite it.
        FFileNames[currentIdx_].clear();
        doc->SetReadOnly(readOnly);
        ShowCurrentDocument(false);
        ReportError(QString::fromUtf8(e.what()));
        return false;
    }
    if (line >= 0) {
        Edit1->GotoPhysLine(line);
        Edit1->setFocus();
    }
    doc->SetReadOnly(readOnly);
    // OnFileLoaded runs only after the file was read without an exception.
    if (ok && OnFileLoaded) OnFileLoaded(path);
    Status();
    return ok;
}

void TViewer::GotoLine(qint64 line) {
    if (FActiveEdit) FActiveEdit->GotoPhysLine(line);
}

// With no document, or an unmodified one, it answers true without asking.
bool TViewer::AskDiscardChanges() {
    const TViewerDocument* d = CurrentDocument();
    if (d && d->Modified() && !prompts_.Confirm(this, "Document was changed. Delete Changes?")) return false;
    return true;
}

bool TViewer::AskDiscardAllChanges() {
    const bool any = std::any_of(FDocuments.begin(), FDocuments.end(), [](const auto& d) { return d->Modified(); });
    return !any || prompts_.Confirm(this, "Document was changed. Delete Changes?");
}

// Any value other than 1 means Edit1.
TViewSettings TViewer::ViewSettings(int view) const { return (view == 1 ? Edit2 : Edit1)->Settings(); }

void TViewer::ApplyViewSettings(int view, const TViewSettings& settings) {
    (view == 1 ? Edit2 : Edit1)->ApplySettings(settings);
}

// --- File commands ---

void TViewer::OpenFile() {
    const QString path = prompts_.OpenFileName(this);
    if (!path.isEmpty()) LoadFileIntoDocument(path, 0, false, -1, true);
}

void TViewer::OpenWithEncoding() {
    if (!AskDiscardChanges()) return;
    TFileEncodingDlg dlg(prompts_, this);
    dlg.Browse = [this](const QString&) { return prompts_.OpenFileName(this); };
    QString path;
    // The dialog starts with the current document's code page, and autoDetect receives the
    // dialog's automatic entry.
    int codePage = CurrentDocument() ? CurrentDocument()->CodePage() : 0;
    bool autoDetect = false;
    if (!dlg.ExecuteOpen(path, codePage, autoDetect)) return;
    if (path.isEmpty()) {
        ReportError("No file name was given.");
        return;
    }
    // The file goes to a new tab unless the current tab is untitled and unmodified.
    LoadFileIntoDocument(path, codePage, false, -1, autoDetect);
}

QString TViewer::SelectSaveFile(const QString& name) { return prompts_.SaveFileName(this, name); }

void TViewer::Save() {
    TViewerDocument* doc = CurrentDocument();
    if (!doc) return;
    QString name = CurrentFileName();
    // An untitled document asks for a name; an empty answer from the dialog saves nothing. Save
    // keeps the document's own encoding.
    if (name.isEmpty()) name = SelectSaveFile(name);
    if (name.isEmpty()) return;
    SaveDocumentTo(name, doc->Encoding());
}

void TViewer::SaveAs() {
    TViewerDocument* doc = CurrentDocument();
    if (!doc) return;
    const QString name = SelectSaveFile(CurrentFileName());
    if (!name.isEmpty()) SaveDocumentTo(name, doc->Encoding());
}

void TViewer::SaveWithEncoding() {
    if (!CurrentDocument()) return;
    TFileEncodingDlg dlg(prompts_, this);
    // Browsing starts from the path typed in the dialog, or from the tab's file when that path is
    // empty.
    dlg.Browse = [this](const QString& p) { return SelectSaveFile(p.isEmpty() ? CurrentFileName() : p); };
    QString path;
    bool signature = false;
    int codePage = 0;
    if (!dlg.ExecuteSave(path, signature, codePage)) return;
    if (path.isEmpty()) {
        ReportError("No file name was given.");
        return;
    }
    SaveDocumentTo(path, {codePage, signature});
}

// Encoding comes first so that lossy characters can be confirmed, then the hard-link notice, then
// the atomic write. Modified flag, encoding and name change only after the write succeeds; a
// cancel or a failure leaves them as they were.
bool TViewer::SaveDocumentTo(const QString& path, const TTextEncoding& encoding) {
    TViewerDocument* doc = CurrentDocument();
    if (!doc) return false;
    const QString oldName = CurrentFileName();
    bool lossless = true;
    const std::string bytes = doc->Bytes(encoding, &lossless);
    if (!lossless &&
        !prompts_.Confirm(this, QString("The text holds characters that the code page %1 cannot represent; they "
                                        "would be saved as \"?\". Save anyway?")
                                    .arg(QString::fromStdString(CodePageDisplayName(encoding.CodePage)))))
        return false;
    // Saving replaces the file: other hard links of it keep the old text.
    const std::string links = HardLinkNotice(ToUtf8(path));
    if (!links.empty() && !prompts_.Confirm(this, QString::fromStdString(links + ". Save anyway?"))) return false;
    try {
        WriteFileAtomically(path, bytes);
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        return false;
    }
    doc->SetModified(false);
    doc->SetEncoding(encoding);
    FFileNames[currentIdx_] = path;
    // Schemes are picked again only when the extension changed: renaming a.txt to a.cpp picks the
    // syntax for .cpp, while a.txt to b.txt keeps a scheme chosen by hand.
    ShowCurrentDocument(ExtensionOf(ToUtf8(oldName)) != ExtensionOf(ToUtf8(path)));
    return true;
}

void TViewer::ReloadCurrentFile() {
    TViewerDocument* doc = CurrentDocument();
    // The tab's own file is read again (the file-name field may show another tab's file).
    const QString path = CurrentFileName();
    if (!doc || path.isEmpty()) return;
    if (!AskDiscardChanges()) return;
    const bool readOnly = doc->ReadOnly();
    doc->SetReadOnly(false);
    try {
        // The reload keeps the document's own code page and uses no Unicode detection. It restores
        // the document's own read-only flag.
        LoadDetached(*doc, [&] { doc->LoadFromFile(path, doc->CodePage(), false); });
    } catch (const std::exception& e) {
        doc->SetReadOnly(readOnly);
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    doc->SetReadOnly(readOnly);
    Status();
}

void TViewer::CloseCurrentDocument() {
    TViewerDocument* doc = CurrentDocument();
    if (!doc) return;
    if (DocumentCount() < 2) {
        // The last document is emptied instead of removed, so one tab always stays. The question
        // is asked only when the tab has a name or any text.
        if ((!CurrentFileName().isEmpty() || doc->CharCount() > 0) && !AskDiscardChanges()) return;
        doc->SetReadOnly(false);
        doc->Clear();
        FFileNames[currentIdx_].clear();
        ShowCurrentDocument(false);
        return;
    }
    if (!AskDiscardChanges()) return;
    // Closing the last tab selects its left neighbour; otherwise the next tab slides into the same
    // index. With 3 tabs, closing index 2 gives 1, and closing index 0 gives 0, the former tab 1.
    const int newIdx = currentIdx_ == DocumentCount() - 1 ? currentIdx_ - 1 : currentIdx_;
    // Both views are detached before the erase, so neither keeps a pointer to the freed document.
    Edit1->AttachDocument(nullptr);
    Edit2->AttachDocument(nullptr);
    FDocuments.erase(FDocuments.begin() + currentIdx_);
    FFileNames.removeAt(currentIdx_);
    {
        const QSignalBlocker block(Tabs);
        Tabs->removeTab(currentIdx_);
    }
    currentIdx_ = newIdx;
    ShowCurrentDocument(false);
}

void TViewer::DropFiles(const QStringList& paths) {
    TUpdatesSuspended hold1(Edit1), hold2(Edit2);
    for (const QString& p : paths)
        if (!p.isEmpty() && QFileInfo(p).isFile()) OpenFileInViewer(p, 0, false);
}

// --- Search commands ---

namespace {

QString Prefill(TViewerView& v) {
    const QString sel = v.selectedText();
    return sel.isEmpty() ? v.WordAtCursor() : sel;
}

}  // namespace

void TViewer::Search() {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc()) return;
    // The dialog edits a copy, so a cancelled dialog leaves FSearchOptions unchanged. The other
    // view receives the search state so that "next" works from either view.
    TViewerSearchOptions o = FSearchOptions;
    o.SearchText = Prefill(*v);
    const TFindRequest req = prompts_.FindDialog(this, "Search text", false, o);
    if (!req.Accepted) return;
    FSearchOptions = o;
    if (!v->SearchFirst(o)) prompts_.Inform(this, QString("Search string '%1' not found").arg(o.SearchText));
    OtherView(v)->CopySearchState(*v);
    Status();
}

void TViewer::Replace() {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc() || v->Doc()->ReadOnly()) return;
    TViewerSearchOptions o = FSearchOptions;
    qint64 s = 0, e = 0;
    v->SelectionOffsets(&s, &e);
    // A selection limits the replacement to itself: a selection from 10 to 25 gives bounds 10..25,
    // and no selection gives 0..-1.
    o.BoundsStart = e > s ? s : 0;
    o.BoundsEnd = e > s ? e : -1;
    o.SearchText = Prefill(*v);
    const TFindRequest req = prompts_.FindDialog(this, "Replace text", true, o);
    if (!req.Accepted) return;
    FSearchOptions = o;
    if (req.ReplaceAll) {
        const int n = v->ReplaceAll(o);
        if (n > 0) prompts_.Inform(this, QString("Ok. Number of replacements: %1").arg(n));
        else prompts_.Inform(this, QString("Search string '%1' not found").arg(o.SearchText));
    } else {
        // A single replace finds the first match and replaces it; both steps must succeed.
        const bool found = v->SearchFirst(o) && v->ReplaceNext();
        if (!found) prompts_.Inform(this, QString("Search string '%1' not found").arg(o.SearchText));
    }
    OtherView(v)->CopySearchState(*v);
    Status();
}

void TViewer::SearchReplaceNext() {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc()) return;
    bool found = false;
    // The view's last operation is repeated; when there was none, it only beeps.
    switch (v->LastOp()) {
        case TSearchOp::Search: found = v->SearchNext(); break;
        case TSearchOp::Replace: found = v->ReplaceNext(); break;
        case TSearchOp::None: prompts_.Beep(); return;
    }
    if (!found) prompts_.Inform(this, QString("Search string '%1' not found").arg(v->SearchArgs().SearchText));
    Status();
}

void TViewer::IncrementalSearch() {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc()) return;
    v->setFocus();
    v->StartIncrementalSearch();
}

void TViewer::GoToLineCommand() {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc()) return;
    const qint64 count = v->Doc()->LineCount();
    // The field width is the digit count of the line count: 1234 lines give 4. The 1-based answer
    // is clamped to 1..count and made 0-based.
    const auto n = prompts_.AskLineNumber(this, static_cast<int>(QString::number(count).size()));
    if (!n) return;
    GotoLine(std::clamp<qint64>(*n, 1, count) - 1);
}

void TViewer::GotoOffsetCommand() {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc()) return;
    bool isNumber = false;
    // A selected non-negative number is proposed. An answer that does not parse as a number goes
    // to offset 0.
    const qint64 selected = v->selectedText().trimmed().toLongLong(&isNumber);
    const QString proposal = isNumber && selected >= 0 ? QString::number(selected) : QString();
    const auto answer = prompts_.InputBox(this, "Position", "#", proposal);
    if (!answer) return;
    bool ok = false;
    qint64 offset = answer->trimmed().toLongLong(&ok);
    if (!ok) offset = 0;
    v->GotoOffset(offset);
    Status();
}

void TViewer::ShowSecondViewer(bool on) { Edit2->setVisible(on); }

bool TViewer::FindInActiveView(const QString& text) {
    TViewerView* v = FActiveEdit;
    if (!v || !v->Doc()) return false;
    // Default options are used, not FSearchOptions.
    TViewerSearchOptions o;
    o.SearchText = text;
    return v->SearchFirst(o);
}

// --- Schemes ---

bool TViewer::SetSyntaxScheme(const QString& name) {
    // The scheme is parsed only to check it, so a definition that fails leaves the document's
    // scheme as it was. A document without a colour scheme takes the active one.
    TViewerDocument* doc = CurrentDocument();
    if (!doc) return false;
    try {
        ParseSyntaxScheme(SyntaxSchemes.Text(name));
    } catch (const ESchemeError& e) {
        ReportError(SchemeErrorText(0, QString::fromUtf8(e.what())));
        return false;
    }
    doc->SyntaxScheme = name;
    if (doc->ColorScheme.isEmpty()) doc->ColorScheme = ActiveColorScheme;
    ReapplySchemes();
    if (OnSchemesShown) OnSchemesShown(doc->SyntaxScheme, doc->ColorScheme);
    return true;
}

bool TViewer::EditScheme(int mode, const QString& name) {
    TSchemeCollection& collection = mode == 0 ? SyntaxSchemes : ColorSchemes;
    // An empty or unknown name returns false without opening the editor. The edited text is parsed
    // with its mode's parser before it replaces the stored one.
    if (name.isEmpty() || !collection.Contains(name)) return false;
    const auto edited = prompts_.EditScheme(this, mode, collection.Text(name));
    if (!edited) return false;
    try {
        if (mode == 0) ParseSyntaxScheme(*edited);
        else ParseColorScheme(*edited);
    } catch (const ESchemeError& e) {
        ReportError(SchemeErrorText(mode, QString::fromUtf8(e.what())));
        return false;
    }
    collection.Set(name, *edited);
    TViewerDocument* doc = CurrentDocument();
    if (mode == 0) {
        ActiveSyntaxScheme = name;
        if (doc) doc->SyntaxScheme = name;
    } else {
        ActiveColorScheme = name;
    }
    // In both modes every document's colour scheme is set to the active one.
    for (auto& d : FDocuments) d->ColorScheme = ActiveColorScheme;
    ReapplySchemes();
    if (doc && OnSchemesShown) OnSchemesShown(doc->SyntaxScheme, doc->ColorScheme);
    return true;
}

bool TViewer::SetColorScheme(const QString& name) {
    try {
        // The definition is parsed before any document changes, so on failure no scheme changes.
        ParseColorScheme(ColorSchemes.Text(name));
    } catch (const ESchemeError& e) {
        ReportError(SchemeErrorText(1, QString::fromUtf8(e.what())));
        return false;
    }
    // Files opened later take the chosen colours as well.
    ActiveColorScheme = name;
    for (auto& d : FDocuments) d->ColorScheme = name;
    ReapplySchemes();
    if (TViewerDocument* doc = CurrentDocument(); doc && OnSchemesShown) OnSchemesShown(doc->SyntaxScheme, name);
    return true;
}

}  // namespace lumvex
