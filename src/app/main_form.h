// TMainForm: the search workspace's main window: found-file tree, shell list, found lines, viewer.
#pragma once

#include "app/file_tree_model.h"
#include "app/file_viewer.h"
#include "app/model/command_line.h"
#include "app/model/file_list.h"
#include "app/model/settings.h"
#include "search/ui/prompt_port.h"
#include "search/ui/search_form.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QCheckBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeView;

namespace lumvex {

class TShellFilterProxy;

struct TMainFormOptions {
    QStringList Args;                 // the command line without the program name
    QString IniPath;                  // the settings file
    IPromptPort* Prompts = nullptr;   // message boxes; the Qt dialogs when null
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Takes the search dialog over as a child window; it lives as long as this window.
    TMainForm(TQzFileSearchForm* searchForm, const TMainFormOptions& options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // "File Search": the dialog shown modally, its result merged, the tree rebuilt.
    void FileSearch();
    // "Fresh File Search": the current file's folder and extension preset, "Close All", "File Search".
    void FreshFileSearch();
    // "Close All": no document, tab, tree or file left.
    void ClearFiles();
    // Sorts the file list and rebuilds the tree.
    void FillFileTree();
    // Appends a file item; rebuilds the tree unless dontUpdate.
    TFileItem& AddFile(const QString& path, bool dontUpdate);
    void AddRecentFile(const QString& path);
    // The handler of the "Reopen file" item with this tag.
    void ReopenFileClick(QAction* item);
    // Changes the shell list to folder (a path with or without its trailing "/").
    void ShowFolderInShellList(const QString& folder);

    TFoundFiles& Files() { return files_; }
    TFileTreeModel* TreeModel() const { return treeModel_; }
    TQzFileSearchForm* SearchForm() const { return searchForm_; }
    IFileViewer* Viewer() const { return viewer_; }
    const TRecentFiles& LastFiles() const { return FLastFiles; }
    QMenu* ReopenMenu() const { return menuReopen_; }
    bool ShowDialogAtStart() const { return fShowDialog; }
    bool NoFoundListSet() const { return NoFoundList; }
    bool OpenReadOnly() const;
    QString SettingsPath() const { return iniPath_; }
    TShellFilterProxy* ShellFilter() const { return shellProxy_; }
    QFileSystemModel* ShellModel() const { return shellModel_; }

    // Controls, named as in the window's design.
    QWidget* panLeft = nullptr;
    QSplitter* Splitter2 = nullptr;
    QTreeView* FileTree = nullptr;
    QTreeView* LMDShellList1 = nullptr;
    QLineEdit* edAliasExtensions = nullptr;
    QCheckBox* chFlatList = nullptr;
    QToolButton* chFilterMode = nullptr;
    QToolButton* chFilterItems = nullptr;
    QListWidget* FoundList = nullptr;
    QSplitter* splitRight = nullptr;
    QLineEdit* SearchText = nullptr;
    QAction* actFileSearch = nullptr;
    QAction* actFreshFileSearch = nullptr;
    QAction* actCloseAll = nullptr;
    QAction* actOpenReadOnly = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildLeftPanel();
    void BuildRightSide();
    void ProcessCommandLine(const QStringList& args);
    void LoadSettings();
    void SaveSettings();
    void RestorePlacement(const IniFile& ini);
    void SavePlacement(IniFile& ini) const;
    void RebuildReopenMenu();
    void UpdateLeftPanelVisibility(bool keepVisible);

    void OnTreeSelectionChanged();
    void OnTreeNodeClick(const QModelIndex& index);
    // Opens a file node's item and shows its found lines; true when it was opened.
    bool OpenFileNode(TFileItem& item, bool reuseTab);
    void ShowFoundLines(const TFileItem& item);
    void ShowFolderOfFile(const TFileItem& item);
    bool ShellAccepts(const QString& path) const;
    void FilterItemsClick();
    void FilterModeClick();

    TQzFileSearchForm* searchForm_;
    IPromptPort& prompts_;
    QString iniPath_;

    bool FDestroing = false;      // set at the start of destruction
    bool fShowDialog = false;     // run "File Search" when first shown
    bool NoFoundList = false;     // never show the found-line list
    bool shownOnce_ = false;
    TRecentFiles FLastFiles;
    TFoundFiles files_;           // FileList and DirFreeList
    TFileTreeModel* treeModel_ = nullptr;
    TPlainViewer* viewer_ = nullptr;
    QMenu* menuReopen_ = nullptr;
    QFileSystemModel* shellModel_ = nullptr;
    TShellFilterProxy* shellProxy_ = nullptr;
};

}  // namespace lumvex
