// TMainForm: the search workspace's main window: found-file tree, shell list, found lines, viewer.
#pragma once

#include "app/file_tree_model.h"
#include "app/file_viewer.h"
#include "app/model/command_line.h"
#include "app/model/file_list.h"
#include "app/model/settings.h"
#include "app/model/viewer_status.h"
#include "app/viewer_prompts.h"
#include "search/ui/prompt_port.h"
#include "search/ui/search_form.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QPrinter;
class QStatusBar;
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
    IViewerPrompts* ViewerPrompts = nullptr;  // the viewer's dialogs; the Qt dialogs when null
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
    // "Close All": no document, tab, tree or file left. Modified documents are asked for
    // unless ask is off (the caller asked already).
    void ClearFiles(bool ask = true);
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
    TViewer* Viewer() const { return viewer_; }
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
    QStatusBar* sbStatus = nullptr;
    QStatusBar* sbIncSearch = nullptr;
    QMenu* menuSyntax = nullptr;
    QMenu* menuColor = nullptr;

    // The command with this caption (as in the menus, "&" included); null when none.
    QAction* Action(const QString& caption) const;
    // Recomputes command states and the status bar now.
    void UpdateStatus();
    // The state UpdateStatus reads.
    TStatusSnapshot StatusSnapshot() const;
    QString StatusPanelText(int panel) const;
    // The found-line list and file-name field navigation: the next (+1) or previous (-1) found file.
    void NavigateFoundFile(int direction);
    // "Find text in toolbar": the active view, then the following found files in turn.
    void ToolbarSearch();
    // "Open with Wordprocessor": the tree's selected .TXT, .DOCX, .RTF and .ZVN files in word processor windows.
    void OpenWithWordprocessor();
    // The shell list's double-click on path.
    void ShellListDoubleClick(const QString& path);
    // "Refr schemes": reloads the scheme collections from the two folders of the settings file.
    void RefreshSchemes();
    // Prints the active view's document into a PDF file; false when there is nothing to print.
    bool PrintToPdf(const QString& path);
    QPoint FLastPreviewSize{-1, -1};
    QPoint FLastPreviewPos{-1, -1};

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
    void ShowFoundLine(bool focusView);

    // The viewer's commands (main_form_viewer.cpp).
    void BuildViewerCommands(QMenu* file, QMenu* edit, QMenu* settings);
    QAction* AddCommand(QMenu* menu, const QString& caption, const QKeySequence& key, std::function<void()> run);
    void BuildSchemeMenus();
    void CheckSchemeItems(const QString& syntax, const QString& color);
    void ApplyStatus(const TStatusResult& r);
    void RequestStatus() { statusDirty_ = true; }
    void ReadOnlyCommand();
    void FontCommand();
    void ChangeViewSettings(const std::function<void(TViewSettings&)>& change);
    void Print(bool preview);
    void PageSetup();
    void PrinterSetup();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TQzFileSearchForm* searchForm_;
    IPromptPort& prompts_;
    IViewerPrompts& viewerPrompts_;
    QString iniPath_;

    bool FDestroing = false;      // set at the start of destruction
    bool fShowDialog = false;     // run "File Search" when first shown
    bool NoFoundList = false;     // never show the found-line list
    bool shownOnce_ = false;
    TRecentFiles FLastFiles;
    TFoundFiles files_;           // FileList and DirFreeList
    TFileTreeModel* treeModel_ = nullptr;
    TViewer* viewer_ = nullptr;
    std::map<QString, QAction*> actions_;   // commands by caption
    QLabel* panels_[8] = {};                 // the panels of sbStatus
    QLabel* incPanel_ = nullptr;
    bool statusDirty_ = true;                // UpdateStatus runs at the next idle moment
    QMetaObject::Connection idleConnection_, focusConnection_;
    std::unique_ptr<QPrinter> printer_;
    QMenu* menuReopen_ = nullptr;
    QFileSystemModel* shellModel_ = nullptr;
    TShellFilterProxy* shellProxy_ = nullptr;
};

}  // namespace lumvex
