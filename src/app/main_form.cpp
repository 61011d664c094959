// TMainForm: construction order, commands, tree and shell list events, settings and placement.
#include "app/main_form.h"

#include "app/shell_list.h"
#include "base/list_syntax.h"
#include "editor/edit_form.h"
#include "io/document_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QPrinter>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <filesystem>

namespace lumvex {

namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
const std::array<std::string, 2> kViewNames = {"Edit1", "Edit2"};

}  // namespace

// A null prompt pointer in options falls back to the default prompt objects. The members are
// references, so a caller-supplied port must outlive this window.
TMainForm::TMainForm(TQzFileSearchForm* searchForm, const TMainFormOptions& options, QWidget* parent)
    : QMainWindow(parent),
      searchForm_(searchForm),
      prompts_(options.Prompts ? *options.Prompts : DefaultPromptPort()),
      viewerPrompts_(options.ViewerPrompts ? *options.ViewerPrompts : DefaultViewerPrompts()),
      iniPath_(options.IniPath) {
    setObjectName("MainForm");
    setWindowTitle("Lumvex");
    // Reparenting with the Dialog flag keeps the search form a separate top-level window. Qt's
    // parent ownership ties its lifetime to this window.
    searchForm_->setParent(this, searchForm_->windowFlags() | Qt::Dialog);
    // SetDocumentText receives only the address of this table, so the table is a function-local
    // static that stays valid after the constructor returns.
    static const TDocumentTextFunctions documents(&QzIsTextDocument, &QzDocumentTextLines);
    searchForm_->SetDocumentText(&documents);

    // The tree model is built over files_ and created before the panels, because BuildLeftPanel
    // attaches it to FileTree.
    treeModel_ = new TFileTreeModel(files_, this);
    // The right side is built first because BuildMenus connects actOpenReadOnly to viewer_, and
    // BuildViewerCommands captures viewer_ and creates sbIncSearch, which the layout below adds.
    BuildRightSide();
    BuildMenus();
    BuildLeftPanel();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    // The left panel has stretch 0 and the right side stretch 1, so widening the window widens
    // only the viewer. 320 and 900 are only the starting split.
    Splitter2 = new QSplitter(Qt::Horizontal, central);
    Splitter2->setObjectName("Splitter2");
    Splitter2->addWidget(panLeft);
    Splitter2->addWidget(splitRight);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({320, 900});
    layout->addWidget(Splitter2, 1);
    layout->addWidget(sbIncSearch);  // the incremental-search bar sits above the status bar
    setCentralWidget(central);
    sbStatus = statusBar();
    sbStatus->setObjectName("sbStatus");
    // There are eight panels because ApplyStatus indexes panels_ by each entry's position in
    // TStatusResult::Panels, and StatusPanelText rejects any panel outside 0 to 7.
    for (int i = 0; i < 8; ++i) {
        panels_[i] = new QLabel(sbStatus);
        panels_[i]->setMinimumWidth(50);
        sbStatus->addWidget(panels_[i]);
    }
    resize(1100, 720);  // the design size, until a saved placement says otherwise

    // Creation steps: hidden found-line list, first empty document, settings, command line.
    FoundList->hide();
    // Status changes only set statusDirty_. The recompute runs in the idle hook below, so a burst
    // of changes in one event cycle costs a single UpdateStatus.
    viewer_->OnStatusChange = [this] { RequestStatus(); };
    viewer_->OnSchemesShown = [this](const QString& syntax, const QString& color) { CheckSchemeItems(syntax, color); };
    // The empty document gives the viewer a current document before settings and command-line
    // files are applied.
    viewer_->NewDocument();
    viewer_->ShowCurrentDocument(false);
    // Every loaded file goes to the top of the recent list. A file not yet among the found files
    // is appended, the tree is rebuilt, and the left panel is shown so the new entry is visible.
    viewer_->OnFileLoaded = [this](const QString& path) {
        AddRecentFile(path);
        if (!files_.FindFile(ToUtf8(path), "")) {
            AddFile(path, false);
            panLeft->show();
        }
    };
    // Settings are read before the command line, so command-line switches override the saved
    // search fields and options, not the other way round.
    LoadSettings();
    ProcessCommandLine(options.Args);
    // The left panel shows only when at least one file was listed. FillFileTree then builds the
    // tree once for all files that ProcessCommandLine added with dontUpdate.
    panLeft->setVisible(!files_.FileList().empty());
    FillFileTree();
    // Command states are recomputed when the event loop is about to wait, once per batch of changes.
    idleConnection_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        // The FDestroing check keeps a late idle notification from touching widgets while the
        // destructor runs.
        if (statusDirty_ && !FDestroing) UpdateStatus();
    });
    // A focus move can change which view is active, so it marks the status stale.
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this] { RequestStatus(); });
    // One immediate update makes the command states right before the first idle moment.
    UpdateStatus();
}

TMainForm::~TMainForm() {
    // This is set first so that OnTreeSelectionChanged and the idle hook ignore signals raised
    // while the window is being taken apart.
    FDestroing = true;
    // The child widgets still move the focus while QWidget tears them down; this part is gone by then.
    disconnect(idleConnection_);
    disconnect(focusConnection_);
    // Settings are saved while viewer_ and the search form still exist, because SaveSettings reads
    // their view settings and fields.
    SaveSettings();
    // The callbacks are cleared before ClearDocuments, so closing documents cannot call back into
    // this window while it is being destroyed.
    viewer_->OnFileLoaded = nullptr;
    viewer_->OnStatusChange = nullptr;
    viewer_->OnSchemesShown = nullptr;
    viewer_->ClearDocuments();
    FoundList->clear();
    treeModel_->Clear();
}

bool TMainForm::OpenReadOnly() const { return actOpenReadOnly->isChecked(); }

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QMenu* edit = menuBar()->addMenu("&Edit");
    QMenu* settings = menuBar()->addMenu("&Settings");
    actFileSearch = AddCommand(file, "File Search", QKeySequence(Qt::Key_F7), [this] { FileSearch(); });
    actFileSearch->setObjectName("actFileSearch");
    actFreshFileSearch = AddCommand(file, "Fresh File Search", QKeySequence(Qt::CTRL | Qt::Key_F7), [this] { FreshFileSearch(); });
    actFreshFileSearch->setObjectName("actFreshFileSearch");
    // This action is not made through AddCommand. It is entered into actions_ by hand so that
    // Action() and ApplyStatus still find it by its caption.
    actOpenReadOnly = new QAction("Open Files as Readonly", this);
    actOpenReadOnly->setObjectName("actOpenReadOnly");
    actOpenReadOnly->setCheckable(true);
    // Checked by default, so files open read-only unless the settings or the command line switch
    // this off.
    actOpenReadOnly->setChecked(true);
    actions_[actOpenReadOnly->text()] = actOpenReadOnly;
    connect(actOpenReadOnly, &QAction::toggled, this, [this](bool on) {
        // The null check covers a toggle made before viewer_ exists.
        if (viewer_) viewer_->SetOpenReadOnly(on);
    });
    // The viewer commands go into the same three menus, so their File items follow the two search
    // commands.
    BuildViewerCommands(file, edit, settings);

    QToolBar* bar = addToolBar("Main");
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->addAction(actFileSearch);
    bar->addAction(actCloseAll);
    bar->addSeparator();
    SearchText = new QLineEdit(bar);
    SearchText->setObjectName("SearchText");
    SearchText->setMaximumWidth(260);
    SearchText->setPlaceholderText("Search text");
    bar->addWidget(SearchText);
    auto* searchButton = new QToolButton(bar);
    searchButton->setObjectName("btnSearchText");
    // This lookup depends on BuildViewerCommands having already registered "Find text in toolbar"
    // on the line above.
    searchButton->setDefaultAction(Action("Find text in toolbar"));
    searchButton->setText("Search! [F3]");
    bar->addWidget(searchButton);
    // Pressing Enter in the field runs the same search as the button.
    connect(SearchText, &QLineEdit::returnPressed, this, [this] { ToolbarSearch(); });
}

void TMainForm::BuildLeftPanel() {
    panLeft = new QWidget(this);
    panLeft->setObjectName("panLeft");
    auto* layout = new QVBoxLayout(panLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The vertical splitter places the found-file tree above and the shell list below, starting at
    // 500:250.
    auto* split = new QSplitter(Qt::Vertical, panLeft);
    FileTree = new QTreeView(split);
    FileTree->setObjectName("FileTree");
    FileTree->setHeaderHidden(true);
    FileTree->setUniformRowHeights(true);  // keeps 100,000 rows cheap to lay out
    FileTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileTree->setExpandsOnDoubleClick(true);
    FileTree->setTextElideMode(Qt::ElideMiddle);  // long folders keep their last part visible
    FileTree->setModel(treeModel_);
    // Selection changes, including keyboard moves, open files reusing the tab. Mouse clicks also
    // go through OnTreeNodeClick, which opens without reuse.
    connect(FileTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnTreeSelectionChanged(); });
    connect(FileTree, &QTreeView::clicked, this, [this](const QModelIndex& i) { OnTreeNodeClick(i); });

    shellModel_ = new QFileSystemModel(this);
    // The model also lists hidden and system entries. What actually shows is decided by
    // shellProxy_ through ShellAccepts.
    shellModel_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    shellProxy_ = new TShellFilterProxy(shellModel_, this);
    // The callback reads the filter buttons and files_ at each call. Refilter must therefore run
    // whenever any of them changes.
    shellProxy_->Accept = [this](const QString& p) { return ShellAccepts(p); };
    LMDShellList1 = new QTreeView(split);
    LMDShellList1->setObjectName("LMDShellList1");
    LMDShellList1->setModel(shellProxy_);
    LMDShellList1->setRootIsDecorated(false);
    LMDShellList1->setItemsExpandable(false);
    LMDShellList1->setUniformRowHeights(true);
    LMDShellList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LMDShellList1->setDragEnabled(true);
    LMDShellList1->setSortingEnabled(true);
    LMDShellList1->sortByColumn(0, Qt::AscendingOrder);
    LMDShellList1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Clearing the model's read-only state together with the EditKeyPressed trigger lets entries
    // be renamed in place.
    shellModel_->setReadOnly(false);  // renaming allowed
    // An empty path gives the model's top level, which the list shows until a folder is chosen.
    LMDShellList1->setRootIndex(shellProxy_->mapFromSource(shellModel_->index(QString())));
    // No default shell action on double-click: folders open in the list, files follow ShellListDoubleClick.
    connect(LMDShellList1, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const QModelIndex source = shellProxy_->mapToSource(index);
        const QString path = shellModel_->filePath(source);
        if (shellModel_->isDir(source)) ShowFolderInShellList(path);
        else ShellListDoubleClick(path);
    });
    split->addWidget(FileTree);
    split->addWidget(LMDShellList1);
    split->setSizes({500, 250});
    layout->addWidget(split, 1);

    // The comma-separated extension list is upper-cased in ShellAccepts before use. It stays
    // hidden until the .EXT button is both enabled and checked.
    edAliasExtensions = new QLineEdit("PAS,DFM,H,HPP,C,CPP", panLeft);
    edAliasExtensions->setObjectName("edAliasExtensions");
    edAliasExtensions->hide();
    layout->addWidget(edAliasExtensions);

    auto* bar = new QHBoxLayout;
    chFlatList = new QCheckBox("Flat List", panLeft);
    chFlatList->setObjectName("chFlatList");
    chFlatList->setToolTip("Show flat list on/off");
    chFilterMode = new QToolButton(panLeft);
    chFilterMode->setObjectName("chFilterMode");
    chFilterMode->setText(".EXT");
    chFilterMode->setToolTip("List files with namen and any of alias extension");
    chFilterMode->setCheckable(true);
    chFilterItems = new QToolButton(panLeft);
    chFilterItems->setObjectName("chFilterItems");
    chFilterItems->setText("F");
    chFilterItems->setToolTip("Only list the items which were found");
    chFilterItems->setCheckable(true);
    // Filtering to found items starts on, so at first the shell list shows only listed entries.
    chFilterItems->setChecked(true);
    bar->addWidget(chFlatList, 1);
    bar->addWidget(chFilterMode);
    bar->addWidget(chFilterItems);
    layout->addLayout(bar);

    connect(chFlatList, &QCheckBox::clicked, this, [this] { FillFileTree(); });
    connect(chFilterItems, &QToolButton::clicked, this, [this] { FilterItemsClick(); });
    connect(chFilterMode, &QToolButton::clicked, this, [this] { FilterModeClick(); });
    // Edits refilter only while the extensions are in effect: .EXT is enabled and checked, and the
    // proxy is filtering.
    connect(edAliasExtensions, &QLineEdit::textChanged, this, [this] {
        if (chFilterMode->isEnabled() && chFilterMode->isChecked() && shellProxy_->Filtered())
            shellProxy_->Refilter();
    });
}

void TMainForm::BuildRightSide() {
    splitRight = new QSplitter(Qt::Horizontal, this);
    splitRight->setObjectName("splitRight");
    viewer_ = new TViewer(viewerPrompts_, splitRight);
    FoundList = new QListWidget(splitRight);
    FoundList->setObjectName("FoundList");
    FoundList->setUniformItemSizes(true);
    splitRight->addWidget(viewer_);
    splitRight->addWidget(FoundList);
    // The stretch factors keep extra width with the viewer. ShowFoundLines sizes the list when it
    // first appears.
    splitRight->setStretchFactor(0, 1);
    splitRight->setStretchFactor(1, 0);
    FoundList->setToolTip("Click to show line, SPACE to select editor");
    connect(FoundList, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { ShowFoundLine(false); });
    // See eventFilter: Space, Up and Down on the found list, and clicks and arrow keys on the
    // file-name field, are handled there.
    FoundList->installEventFilter(this);
    viewer_->edFileName->installEventFilter(this);
}

void TMainForm::ProcessCommandLine(const QStringList& args) {
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(ToUtf8(a));
    // The fields and options are seeded from the current state, so any switch the command line
    // lacks keeps its loaded value. ApplyCommandLine changes them in place.
    TSearchFields fields = searchForm_->Fields();
    TStartOptions opts;
    opts.OpenReadOnly = actOpenReadOnly->isChecked();
    opts.FlatList = chFlatList->isChecked();
    opts.AutoStart = searchForm_->AutoStart();
    ApplyCommandLine(list, fields, opts);
    searchForm_->SetFields(fields);
    // These are ORed, so a flag already set is never cleared by a command line without the switch.
    fShowDialog = fShowDialog || opts.ShowDialog;
    NoFoundList = NoFoundList || opts.NoFoundList;
    actOpenReadOnly->setChecked(opts.OpenReadOnly);
    chFlatList->setChecked(opts.FlatList);
    searchForm_->SetAutoStart(opts.AutoStart);
    // Files are added with dontUpdate. The constructor rebuilds the tree once after this call.
    for (const std::string& f : opts.Files) AddFile(FromUtf8(f), true);
}

TFileItem& TMainForm::AddFile(const QString& path, bool dontUpdate) {
    TFileItem& item = files_.AddFile(ToUtf8(path));
    if (!dontUpdate) FillFileTree();
    return item;
}

void TMainForm::FillFileTree() {
    // Refilter follows every rebuild, because ShellAccepts consults files_.
    treeModel_->Rebuild(chFlatList->isChecked());
    shellProxy_->Refilter();
}

void TMainForm::UpdateLeftPanelVisibility(bool keepVisible) {
    panLeft->setVisible(keepVisible || !files_.FileList().empty());
}

void TMainForm::FileSearch() {
    // exec blocks until the dialog closes. An empty result, whether cancelled or nothing found,
    // leaves files_ and the toolbar text unchanged, but the tree is still rebuilt.
    searchForm_->exec();
    const auto& result = searchForm_->FoundList();
    if (!result.empty()) {
        files_.MergeSearchResult(result);
        SearchText->setText(searchForm_->edText1->text());
    }
    FillFileTree();
    // The panel stays visible if it already was; otherwise it appears only when files exist.
    UpdateLeftPanelVisibility(!panLeft->isHidden());
}

void TMainForm::FreshFileSearch() {
    // "Close All" below must not drop unsaved text without asking.
    if (!viewer_->AskDiscardAllChanges()) return;
    const QString current = viewer_->edFileName->text();
    if (!current.isEmpty()) {
        TSearchFields f = searchForm_->Fields();
        f.Path = WriteList({FolderPart(ToUtf8(current))});
        const QString suffix = QFileInfo(current).suffix();
        // For a current file main.cpp the mask becomes "*.cpp". For a file without a suffix it
        // becomes "*".
        f.Mask = "*" + (suffix.isEmpty() ? std::string() : "." + ToUtf8(suffix));
        searchForm_->SetFields(f);
    }
    // The argument is false because discarding was already confirmed at the top.
    ClearFiles(false);
    FileSearch();
}

void TMainForm::ClearFiles(bool ask) {
    if (ask && !viewer_->AskDiscardAllChanges()) return;
    viewer_->ClearDocuments();
    FoundList->clear();
    FoundList->hide();
    treeModel_->Clear();
    shellProxy_->Refilter();
}

// Selected indexes are walked in order. Folder nodes only move the shell list and the walk goes
// on. The first file node is opened and ends the walk, so with several files selected only that
// one is shown.
void TMainForm::OnTreeSelectionChanged() {
    if (FDestroing) return;
    const QModelIndexList selected = FileTree->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        TFileItem* item = treeModel_->ItemOf(index);
        if (!item) continue;
        if (item->SubCount > 0) {
            // The Flat List check box's caption holds the folder last shown in the shell list. The
            // list is reloaded only when that folder changes.
            if (chFlatList->text() != FromUtf8(item->path)) {
                chFlatList->setText(FromUtf8(item->path));
                ShowFolderInShellList(FromUtf8(item->path));
                // Focus is returned to the tree so keyboard selection can continue from there.
                FileTree->setFocus();
            }
            continue;
        }
        // A file opens only when it differs from the current one, so reselecting it keeps the
        // viewer's position.
        if (viewer_->CurrentFileName() != FromUtf8(item->path)) OpenFileNode(*item, true);
        ShowFolderOfFile(*item);
        FileTree->setFocus();
        return;
    }
}

void TMainForm::OnTreeNodeClick(const QModelIndex& index) {
    TFileItem* item = treeModel_->ItemOf(index);
    if (!item) return;
    if (item->SubCount > 0) {
        if (chFlatList->text() != FromUtf8(item->path)) {
            chFlatList->setText(FromUtf8(item->path));
            ShowFolderInShellList(FromUtf8(item->path));
        }
        return;
    }
    // A click passes reuseTab false, unlike a selection change.
    if (viewer_->CurrentFileName() != FromUtf8(item->path)) OpenFileNode(*item, false);
    ShowFolderOfFile(*item);
}

bool TMainForm::OpenFileNode(TFileItem& item, bool reuseTab) {
    // The item's LineNr is passed as the line to show on opening.
    const bool opened = viewer_->OpenFileInViewer(FromUtf8(item.path), item.LineNr, reuseTab);
    ShowFoundLines(item);
    return opened;
}

void TMainForm::ShowFoundLines(const TFileItem& item) {
    if (NoFoundList) {
        FoundList->hide();
        return;
    }
    FoundList->clear();
    for (const TQzFoundLine& line : item.FoundList) {
        auto* row = new QListWidgetItem(FromUtf8(line.text), FoundList);
        // The line index stored in each row is what ShowFoundLine later passes to GotoLine.
        row->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(line.index));
    }
    const bool wasVisible = FoundList->isVisible();
    FoundList->setVisible(!item.FoundList.empty());
    // The list is sized only on the hidden-to-shown step, so a width the user sets afterwards is
    // kept.
    if (!wasVisible && FoundList->isVisible()) {
        // splitRight keeps the list at its right end; it opens narrow beside the viewer.
        const int total = splitRight->width();
        // For example, a width of 1000 gives a list of 250 and a viewer of 750. A width of 1600
        // caps the list at 300.
        const int list = std::min(300, total / 4);
        splitRight->setSizes({total - list, list});
    }
}

void TMainForm::ShowFolderOfFile(const TFileItem& item) {
    const QString folder = FromUtf8(FolderPart(item.path));
    if (chFlatList->text() != folder) {
        chFlatList->setText(folder);
        ShowFolderInShellList(folder);
    }
}

void TMainForm::ShowFolderInShellList(const QString& folder) {
    // An empty folder means the working directory. cleanPath drops a trailing "/", so "a/b/" and
    // "a/b" reach the same root.
    QString clean = QDir::cleanPath(QFileInfo(folder.isEmpty() ? "." : folder).absoluteFilePath());
    // The model's root path, the proxy's folder and the view's root index are set to the same
    // cleaned path. The index is mapped through the proxy.
    shellModel_->setRootPath(clean);
    shellProxy_->SetFolder(clean);
    LMDShellList1->setRootIndex(shellProxy_->mapFromSource(shellModel_->index(clean)));
}

bool TMainForm::ShellAccepts(const QString& path) const {
    // With F off, every entry shows.
    if (!chFilterItems->isChecked()) return true;
    std::string alias;
    // Alias extensions count only while .EXT is checked. For example, "pas,dfm" is passed on as
    // "PAS,DFM".
    if (chFilterMode->isChecked()) alias = UpperAscii(ToUtf8(edAliasExtensions->text()));
    return files_.IsListed(ToUtf8(path), alias);
}

void TMainForm::FilterItemsClick() {
    const bool down = chFilterItems->isChecked();
    shellProxy_->SetFiltered(down);
    // .EXT has meaning only while F filtering is on, so it is enabled and disabled with F.
    chFilterMode->setEnabled(down);
    edAliasExtensions->setVisible(chFilterMode->isEnabled() && chFilterMode->isChecked());
}

void TMainForm::FilterModeClick() {
    if (chFilterMode->isEnabled()) shellProxy_->Refilter();
    edAliasExtensions->setVisible(chFilterMode->isEnabled() && chFilterMode->isChecked());
}

void TMainForm::AddRecentFile(const QString& path) {
    // The menu is rebuilt after each add so that captions and tags follow the new order.
    FLastFiles.Add(ToUtf8(path));
    RebuildReopenMenu();
}

void TMainForm::RebuildReopenMenu() {
    // The menu is rebuilt from scratch. Each action's data is its index in FLastFiles, and
    // captions are numbered from 1, so the third entry reads "3 " followed by its path.
    menuReopen_->clear();
    const auto& items = FLastFiles.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QString caption = QString("%1 %2").arg(i + 1).arg(FromUtf8(items[i]));
        // Each "&" is doubled so a path containing one shows literally instead of as a mnemonic.
        QAction* a = menuReopen_->addAction(caption.replace("&", "&&"));
        a->setData(static_cast<int>(i));
        connect(a, &QAction::triggered, this, [this, a] { ReopenFileClick(a); });
    }
}

void TMainForm::ReopenFileClick(QAction* item) {
    const int tag = item->data().toInt();
    const auto& items = FLastFiles.Items();
    // The tag is range-checked against the current list before indexing.
    if (tag < 0 || tag >= static_cast<int>(items.size())) return;
    const QString path = FromUtf8(items[static_cast<std::size_t>(tag)]);
    if (QFileInfo(path).isFile()) {
        // Loading adds the path to the top of the list, which rebuilds this menu.
        QTimer::singleShot(0, this, [this, path] { viewer_->LoadFileIntoDocument(path, 0, false, -1, true); });
    } else {
        // A path that is no longer a file loses its menu item. deleteLater is used because this
        // runs inside that action's triggered signal.
        menuReopen_->removeAction(item);
        item->deleteLater();
    }
}

void TMainForm::LoadSettings() {
    IniFile ini;
    // With no settings path, or a file that cannot be read, every default stays.
    if (iniPath_.isEmpty() || !ini.LoadFromFile(ToUtf8(iniPath_))) return;
    // The current view settings are the starting values, so keys absent from the file keep them.
    std::array<TViewSettings, 2> views = {viewer_->ViewSettings(0), viewer_->ViewSettings(1)};
    lumvex::LoadSettings(ini, FLastFiles, kViewNames, views);
    TSearchFields fields = searchForm_->Fields();
    ReadSearchOptions(ini, fields);
    searchForm_->SetFields(fields);
    RebuildReopenMenu();
    viewer_->ApplyViewSettings(0, views[0]);
    viewer_->ApplyViewSettings(1, views[1]);
    RestorePlacement(ini);
}

void TMainForm::SaveSettings() {
    if (iniPath_.isEmpty()) return;
    const std::string path = ToUtf8(iniPath_);
    IniFile ini;
    // The load result is ignored: a missing file just starts empty.
    ini.LoadFromFile(path);  // keep whatever else the file holds
    std::array<TViewSettings, 2> views = {viewer_->ViewSettings(0), viewer_->ViewSettings(1)};
    lumvex::SaveSettings(ini, FLastFiles, kViewNames, views);
    WriteSearchOptions(ini, searchForm_->Fields());
    SavePlacement(ini);
    std::error_code ec;
    // Any error from creating the folder lands in ec unchecked. A failure to write is reported by
    // SaveToFile below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string why;
    if (!ini.SaveToFile(path, &why))
        qWarning("lumvex: could not write the settings file %s: %s", qPrintable(iniPath_), why.c_str());
}

void TMainForm::RestorePlacement(const IniFile& ini) {
    auto placement = TWindowPlacement::FromText(ini.ReadString(kStateSection, kMainFormKey, ""));
    // A missing or unparsed entry keeps the design size.
    if (!placement) return;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QRect a = s->availableGeometry();
        // The saved rectangle is passed through AdaptedTo with the current screen's available area
        // before it is applied.
        placement = placement->AdaptedTo(a.x(), a.y(), a.width(), a.height());
    }
    setGeometry(placement->X, placement->Y, placement->Width, placement->Height);
    if (!placement->Font.empty()) {
        QFont f;
        // The font is applied only when the stored string parses.
        if (f.fromString(FromUtf8(placement->Font))) setFont(f);
    }
    // Geometry is set before maximizing, so the saved rectangle becomes the normal size to return
    // to.
    if (placement->Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SavePlacement(IniFile& ini) const {
    TWindowPlacement p;
    // While maximized, normalGeometry is the size the window returns to. That rectangle is what
    // RestorePlacement applies before maximizing again.
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    p.X = g.x();
    p.Y = g.y();
    p.Width = g.width();
    p.Height = g.height();
    p.Maximized = isMaximized();
    if (QScreen* s = screen()) {
        p.ScreenWidth = s->availableGeometry().width();
        p.ScreenHeight = s->availableGeometry().height();
    }
    // The font is stored only when it was set explicitly on this window, so an inherited font is
    // never written.
    if (testAttribute(Qt::WA_SetFont)) p.Font = ToUtf8(font().toString());
    ini.WriteString(kStateSection, kMainFormKey, p.ToText());
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The rest of this method runs on the first show only.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (fShowDialog) {
        // Queued: a modal dialog must not run inside the show event.
        QTimer::singleShot(0, this, [this] { FileSearch(); });
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every tab is asked for, not only the current one: quitting frees them all; so is every
    // word processor window.
    if (!viewer_->AskDiscardAllChanges() || !TZorvaneEditForm::CanCloseAll()) {
        event->ignore();
        return;
    }
    // Only when every document and editor window may close does the base class accept the event.
    QMainWindow::closeEvent(event);
}

}  // namespace lumvex
