// The main window: command line, search merge, tree and found lines, filters, settings, close query.
#include "app/main_form.h"

#include "app/shell_list.h"
#include "qt_test_support.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace lumvex {
namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("proj/b/two.cpp", "x\n// hit two\n");
        tree.File("proj/a/one.cpp", "hit one\nno\nhit again\n");
        tree.File("proj/a/one.h", "nothing\n");
        tree.File("proj/a/zero.cpp", "hit zero\n");
        ini = tree.QRoot() + "settings/lumvex.ini";
    }
    std::unique_ptr<TMainForm> Make(QStringList args) {
        auto* dialog = new TQzFileSearchForm(nullptr, &prompts);
        TMainFormOptions o;
        o.Args = args;
        o.IniPath = ini;
        o.Prompts = &prompts;
        o.ViewerPrompts = &prompts;
        return std::make_unique<TMainForm>(dialog, o);
    }
    // Runs "File Search"; the dialog is closed once its own search (AutoStart) is done,
    // or at once without one, so the last result is merged.
    void RunFileSearch(TMainForm& w, bool awaitSearch = false) {
        TQzFileSearchForm* d = w.SearchForm();
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [d, awaitSearch] {
            if (d->isVisible() && !d->InSearch() && (!awaitSearch || d->StatusText(1) == "Done.")) d->reject();
        });
        closer.start(5);
        w.FileSearch();
    }
    QStringList RowTexts(TMainForm& w, const QModelIndex& parent = {}) {
        QStringList out;
        auto* m = w.TreeModel();
        for (int r = 0; r < m->rowCount(parent); ++r) out << m->index(r, 0, parent).data().toString();
        return out;
    }

    test::TempDir tree;
    test::ScriptedPrompts prompts;
    QString ini;
};

TEST_F(MainFormTest, CommandLinePresetsDialogAndListsFiles) {
    const QString file = tree.QRoot() + "proj/a/one.h";
    auto w = Make({"-TEXT", "Hit", "-nolist", "-recursive", file, tree.QRoot() + "proj/a/*.cpp", "-autostart"});
    TQzFileSearchForm* d = w->SearchForm();
    EXPECT_EQ(d->edText1->text(), "Hit");
    EXPECT_FALSE(d->chRecursive->isChecked());
    EXPECT_EQ(d->edPath->text(), tree.QRoot() + "proj/a/");
    EXPECT_TRUE(d->AutoStart());
    EXPECT_FALSE(w->ShowDialogAtStart());
    EXPECT_TRUE(w->NoFoundListSet());
    EXPECT_TRUE(w->panLeft->isVisibleTo(w.get()));
    EXPECT_EQ(RowTexts(*w), QStringList{tree.QRoot() + "proj/a/ [3]"});
    EXPECT_EQ(RowTexts(*w, w->TreeModel()->index(0, 0)), (QStringList{"one.h", "one.cpp", "zero.cpp"}));

    auto empty = Make({});
    EXPECT_FALSE(empty->panLeft->isVisibleTo(empty.get()));
    auto folders = Make({tree.QRoot() + "proj/a", tree.QRoot() + "proj/b", "-editmode", "-flatlist"});
    EXPECT_EQ(folders->SearchForm()->edPath->text(), tree.QRoot() + "proj/a;" + tree.QRoot() + "proj/b");
    EXPECT_TRUE(folders->ShowDialogAtStart());
    EXPECT_FALSE(folders->OpenReadOnly());
    EXPECT_TRUE(folders->chFlatList->isChecked());
}

TEST_F(MainFormTest, SearchMergeTreeSelectionAndFoundLines) {
    auto w = Make({"-path", tree.QRoot() + "proj", "-recursive", "-text", "hit", "-mask", "*.cpp", "-autostart"});
    w->show();
    RunFileSearch(*w, true);
    EXPECT_EQ(w->SearchText->text(), "hit");
    EXPECT_TRUE(w->panLeft->isVisible());
    EXPECT_EQ(RowTexts(*w), (QStringList{tree.QRoot() + "proj/a/ [2]", tree.QRoot() + "proj/b/ [1]"}));
    const QModelIndex folder = w->TreeModel()->index(0, 0);
    EXPECT_EQ(folder.data(TFileTreeModel::HintRole).toString(), "Directory\r" + tree.QRoot() + "proj/a/");
    const QModelIndex one = w->TreeModel()->index(0, 0, folder);
    EXPECT_EQ(one.data().toString(), "one.cpp");
    EXPECT_EQ(one.data(TFileTreeModel::HintRole).toString(), tree.QRoot() + "proj/a/one.cpp");

    // Cancel without a new search merges the same result: nothing is listed twice.
    RunFileSearch(*w);
    EXPECT_EQ(w->Files().FileList().size(), 3u);

    // Selecting a file opens it at its first found line and lists its found lines.
    w->FileTree->selectionModel()->select(one, QItemSelectionModel::ClearAndSelect);
    IFileViewer* v = w->Viewer();
    EXPECT_EQ(v->CurrentFileName(), tree.QRoot() + "proj/a/one.cpp");
    auto* viewer = static_cast<TViewer*>(v);
    int line = -1, col = -1;
    viewer->Edit1->getCursorPosition(&line, &col);
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(viewer->Edit1->isReadOnly());
    EXPECT_EQ(viewer->TabCaption(viewer->Tabs->currentIndex()), "one.cpp");
    ASSERT_TRUE(w->FoundList->isVisible());
    ASSERT_EQ(w->FoundList->count(), 2);
    EXPECT_EQ(w->FoundList->item(1)->text(), "hit again");
    EXPECT_EQ(w->chFlatList->text(), tree.QRoot() + "proj/a/");
    EXPECT_EQ(w->ShellFilter()->Folder(), tree.QRoot() + "proj/a");
    // The recent list took the loaded file.
    EXPECT_EQ(w->LastFiles().Items().front(), (tree.Root() + "proj/a/one.cpp"));

    // A found line moves the view; the next file reuses the tab.
    w->FoundList->setCurrentRow(1);
    emit w->FoundList->itemClicked(w->FoundList->item(1));
    viewer->Edit1->getCursorPosition(&line, &col);
    EXPECT_EQ(line, 2);
    w->FileTree->selectionModel()->select(w->TreeModel()->index(0, 0, w->TreeModel()->index(1, 0)),
                                          QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(v->CurrentFileName(), tree.QRoot() + "proj/b/two.cpp");
    EXPECT_EQ(viewer->TabCount(), 1);
    viewer->Edit1->getCursorPosition(&line, &col);
    EXPECT_EQ(line, 1);

    // Shell list filter: found files pass; with ".EXT" down, alias extensions pass too.
    const QString h = tree.QRoot() + "proj/a/one.h";
    const QString cpp = tree.QRoot() + "proj/a/one.cpp";
    EXPECT_TRUE(w->ShellFilter()->Accept(cpp));
    EXPECT_FALSE(w->ShellFilter()->Accept(h));
    w->chFilterMode->click();
    EXPECT_TRUE(w->edAliasExtensions->isVisible());
    EXPECT_TRUE(w->ShellFilter()->Accept(h));
    w->chFilterItems->click();  // filter off: everything shows, ".EXT" disabled
    EXPECT_FALSE(w->ShellFilter()->Filtered());
    EXPECT_FALSE(w->chFilterMode->isEnabled());
    EXPECT_FALSE(w->edAliasExtensions->isVisible());

    // Flat list: three top-level file nodes.
    w->chFlatList->click();
    EXPECT_EQ(RowTexts(*w), (QStringList{"one.cpp", "zero.cpp", "two.cpp"}));

    // Fresh File Search: the current file's folder and extension go into the dialog, the
    // workspace is cleared, and Cancel merges the last result into the empty list.
    {
        TQzFileSearchForm* d = w->SearchForm();
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [d] {
            if (d->isVisible()) d->reject();
        });
        closer.start(5);
        w->FreshFileSearch();
        EXPECT_EQ(d->edPath->text(), tree.QRoot() + "proj/b/");
        EXPECT_EQ(d->edMask->currentText(), "*.cpp");
        EXPECT_EQ(w->Files().FileList().size(), 3u);
        EXPECT_TRUE(v->CurrentFileName().isEmpty());
    }

    // Close All: no files, no tabs, no found lines; Cancel then brings the last result back.
    w->actCloseAll->trigger();
    EXPECT_EQ(w->TreeModel()->rowCount(), 0);
    EXPECT_EQ(viewer->TabCount(), 0);
    EXPECT_TRUE(v->CurrentFileName().isEmpty());
    EXPECT_FALSE(w->FoundList->isVisible());
    RunFileSearch(*w);
    EXPECT_EQ(w->Files().FileList().size(), 3u);
}

TEST_F(MainFormTest, NoFoundListHidesTheFoundLines) {
    auto w = Make({"-nolist", "x", tree.QRoot() + "proj/a/one.cpp"});
    w->show();
    w->Files().FileList()[0]->FoundList = {{"hit one", 0}};
    w->FileTree->selectionModel()->select(w->TreeModel()->index(0, 0, w->TreeModel()->index(0, 0)),
                                          QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(w->Viewer()->CurrentFileName(), tree.QRoot() + "proj/a/one.cpp");
    EXPECT_FALSE(w->FoundList->isVisible());
}

TEST_F(MainFormTest, SettingsAndPlacementSurviveARestart) {
    {
        auto w = Make({});
        for (const char* f : {"proj/a/one.h", "proj/b/two.cpp", "proj/a/one.h"})
            w->AddRecentFile(tree.QRoot() + f);
        w->setGeometry(30, 40, 700, 500);
    }
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Global]\nLastFile_0=" + tree.QRoot() + "proj/a/one.h\nLastFile_1=" + tree.QRoot() +
                                "proj/b/two.cpp\nLastFile_2=\nEdit1.Show.Space=0\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("[State]\nMainForm=30,40,700,500,0,")) << text.toStdString();

    auto w = Make({});
    const auto actions = w->ReopenMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "1 " + tree.QRoot() + "proj/a/one.h");
    EXPECT_EQ(actions[1]->text(), "2 " + tree.QRoot() + "proj/b/two.cpp");
    EXPECT_EQ(w->geometry().size(), QSize(700, 500));

    // A recent file that has gone: its item disappears, the path stays in the list.
    QFile::remove(tree.QRoot() + "proj/b/two.cpp");
    w->ReopenFileClick(actions[1]);
    EXPECT_EQ(w->ReopenMenu()->actions().size(), 1);
    EXPECT_EQ(w->LastFiles().Items().size(), 2u);
    w->ReopenFileClick(actions[0]);
    QTRY_COMPARE(w->Viewer()->CurrentFileName(), tree.QRoot() + "proj/a/one.h");
}

TEST_F(MainFormTest, CloseQueryAsksOnlyForAModifiedCurrentDocument) {
    auto w = Make({});
    w->show();
    QApplication::processEvents();
    // The first, untitled document has its tab (was laid out with no height).
    auto* viewer = static_cast<TViewer*>(w->Viewer());
    EXPECT_EQ(viewer->TabCaption(0), "File view");
    EXPECT_GT(viewer->Tabs->height(), 0);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(prompts.asked.isEmpty());

    w->show();
    viewer->Edit1->setReadOnly(false);
    viewer->Edit1->insert("changed");
    prompts.confirmAnswer = false;
    EXPECT_FALSE(w->close());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0], "Document was changed. Delete Changes?");
    prompts.confirmAnswer = true;
    EXPECT_TRUE(w->close());
}

}  // namespace
}  // namespace lumvex
