// TFileTreeModel: Qt's model checker over folder and flat rebuilds, and the node roles.
#include "app/file_tree_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// The test drives Rebuild and Clear on one model while the tester watches, so any inconsistent
// signal or index during those changes fails the test.
TEST(FileTreeModel, ConsistentThroughRebuildsAndClear) {
    TFoundFiles files;
    TFileTreeModel model(files);
    // Fatal mode aborts at the first inconsistency the tester finds after any model change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const char* p : {"/b/x.txt", "/a/y.txt", "/a/z.txt", "/c/d/w.txt"}) files.AddFile(p);
    model.Rebuild(false);
    // Folder mode makes three top-level folder nodes, /a/, /b/ and /c/d/; /a/ sorts first although
    // /b/x.txt was added first.
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex a = model.index(0, 0);
    // A folder label carries its file count: /a/ holds y.txt and z.txt, so "[2]".
    EXPECT_EQ(a.data().toString(), "/a/ [2]");
    EXPECT_EQ(a.data(Qt::ToolTipRole).toString(), "Directory\n/a/");
    ASSERT_EQ(model.rowCount(a), 2);
    const QModelIndex z = model.index(1, 0, a);
    EXPECT_EQ(z.data().toString(), "z.txt");
    EXPECT_EQ(model.parent(z), a);
    EXPECT_EQ(model.ItemOf(z)->path, "/a/z.txt");
    // Row 2 under /a/ and column 1 are out of range, so both indexes are invalid.
    EXPECT_FALSE(model.index(2, 0, a).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_EQ(model.rowCount(z), 0);
    EXPECT_EQ(model.index(0, 0, model.index(2, 0)).data().toString(), "w.txt");

    model.Rebuild(true);
    // Flat mode lists all four files as top-level nodes without children.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.index(3, 0).data(TFileTreeModel::HintRole).toString(), "/c/d/w.txt");

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace lumvex
