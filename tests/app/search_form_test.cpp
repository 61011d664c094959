// The search dialog: Start/Stop state machine, status panels, default buttons, drops, "..." button.
#include "io/document_text.h"
#include "search/ui/search_form.h"

#include "qt_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// Each test gets a fresh temporary tree and a dialog wired to scripted prompts, so error messages
// and file choices are recorded and answered without real dialogs.
class SearchFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Twenty files, each with "hit" on its second line, plus one file in a subfolder, so
        // recursive and flat searches give different counts (21 and 20).
        for (int i = 0; i < 20; ++i) tree.File("src/f" + std::to_string(100 + i) + ".txt", "alpha\nbeta hit\n");
        tree.File("src/sub/deep.txt", "hit\n");
        form.edPath->setText(tree.QRoot() + "src");
    }
    test::TempDir tree;
    test::ScriptedPrompts prompts;
    // Declared after tree and prompts so both exist before the form is built, since it takes the
    // prompts' address.
    TQzFileSearchForm form{nullptr, &prompts};
};

// The callback runs once per file taken during the walk, which lets the test act mid-search.
TEST_F(SearchFormTest, StopMidwayKeepsResultThenFullSearchIsDone) {
    int taken = 0;
    form.OnFileTaken = [&](const std::string&) {
        EXPECT_TRUE(form.InSearch());
        EXPECT_EQ(form.btnStart->text(), "Stop");
        // The close box is refused while searching; Escape stops the walk after this file.
        if (++taken == 1) {
            EXPECT_FALSE(form.close());
            // Escape is sent from inside the callback, so the abort flag is already set before the
            // next file is taken.
            QTest::keyClick(&form, Qt::Key_Escape);
            EXPECT_TRUE(form.AbortNow());
        }
    };
    form.show();
    form.btnStartClick();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(form.StatusText(1), "Stopped.");
    EXPECT_EQ(form.FoundList().size(), 1u);

    taken = 0;
    form.OnFileTaken = [&](const std::string&) {
        // Clicking the Start button while it reads "Stop" ends the walk after the third file, so
        // three results are kept.
        if (++taken == 3) form.btnStart->click();
    };
    form.btnStartClick();
    EXPECT_FALSE(form.InSearch());
    EXPECT_EQ(form.btnStart->text(), "Start");
    EXPECT_EQ(form.StatusText(1), "Stopped.");
    // Status panel 0 holds the count of files found.
    EXPECT_EQ(form.StatusText(0), "3");
    EXPECT_EQ(form.FoundList().size(), 3u);
    EXPECT_EQ(form.btnClose->text(), "Close");
    EXPECT_TRUE(form.btnClose->isDefault());
    EXPECT_FALSE(form.btnStart->isDefault());
    EXPECT_TRUE(form.isVisible());

    // Only the second text filled: it moves into the first field and is searched.
    form.OnFileTaken = nullptr;
    form.chRecursive->setChecked(true);
    form.edText2->setText("hit");
    form.btnStartClick();
    EXPECT_EQ(form.edText1->text(), "hit");
    EXPECT_EQ(form.edText2->text(), "");
    EXPECT_EQ(form.StatusText(1), "Done.");
    // Recursion adds src/sub/deep.txt to the twenty top-level files (20 + 1 = 21), and it is
    // listed last.
    ASSERT_EQ(form.FoundList().size(), 21u);
    EXPECT_EQ(form.FoundList().back().path, tree.Root() + "src/sub/deep.txt");
    ASSERT_EQ(form.FoundList().front().FoundList.size(), 1u);
    // Found-line indexes start at zero: "beta hit" is the file's second line, giving 1.
    EXPECT_EQ(form.FoundList().front().FoundList[0].index, 1);

    // Nothing found: "Cancel" stays, Start stays the default button.
    form.edText1->setText("absent");
    form.btnStartClick();
    EXPECT_EQ(form.StatusText(1), "Done.");
    EXPECT_EQ(form.btnClose->text(), "Cancel");
    EXPECT_TRUE(form.btnStart->isDefault());
    EXPECT_TRUE(prompts.errors.isEmpty());

    // Not searching: Cancel closes (hides) the dialog.
    form.btnClose->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SearchFormTest, SearchInsideDocumentsFindsTheTextNotTheMarkup) {
    tree.File("docs/a.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard first\\par second \\b hit\\b0  here\\par}");
    // Static storage, so the address handed to SetDocumentText stays valid past this test.
    static const TDocumentTextFunctions documents(&QzIsTextDocument, &QzDocumentTextLines);
    form.SetDocumentText(&documents);
    form.edPath->setText(tree.QRoot() + "docs");
    form.edText1->setText("fonttbl");
    form.btnStartClick();
    EXPECT_EQ(form.FoundList().size(), 1u);  // unchecked (the default): the bytes are searched
    form.chSearchDocuments->setChecked(true);
    EXPECT_TRUE(form.Fields().ToParams().SearchDocuments);
    form.btnStartClick();
    // With document text on, the RTF control word "fonttbl" is markup and no longer matches.
    EXPECT_TRUE(form.FoundList().empty());
    form.edText1->setText("hit here");
    form.btnStartClick();
    ASSERT_EQ(form.FoundList().size(), 1u);
    ASSERT_EQ(form.FoundList()[0].FoundList.size(), 1u);
    // "first" is paragraph 0, so the paragraph holding "hit here" has index 1, with the bold
    // control words removed from its text.
    EXPECT_EQ(form.FoundList()[0].FoundList[0].index, 1);  // the second paragraph
    EXPECT_EQ(form.FoundList()[0].FoundList[0].text, "second hit here");
}

TEST_F(SearchFormTest, InvalidMaskReportsErrorAndReturnsToIdle) {
    // The bracket is never closed, so the mask cannot be parsed; the search must end at once
    // rather than walk the tree.
    form.edMask->setEditText("*.[ch");
    form.btnStartClick();
    EXPECT_FALSE(form.InSearch());
    EXPECT_EQ(form.btnStart->text(), "Start");
    EXPECT_EQ(form.StatusText(1), "Done.");
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("*.[ch")) << prompts.errors[0].toStdString();
}

TEST_F(SearchFormTest, AutoStartRunsOnceWhenShown) {
    form.SetAutoStart(true);
    form.show();
    EXPECT_FALSE(form.AutoStart());
    // The auto-start search runs from the event loop after show(), so the status is polled until
    // it reads "Done.".
    QTRY_COMPARE(form.StatusText(1), QString("Done."));
    // Recursion is off in a fresh form, so only the 20 top-level files count and the subfolder
    // file is left out.
    EXPECT_EQ(form.FoundList().size(), 20u);
    EXPECT_EQ(form.btnClose->text(), "Close");
    // Shown again: the buttons are reset and nothing starts by itself.
    form.hide();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.btnClose->text(), "Cancel");
    EXPECT_TRUE(form.btnStart->isDefault());
    EXPECT_EQ(form.StatusText(1), "Done.");
}

// Sends a drag-enter and then a drop carrying local file URLs, as a real drag would.
void Drop(QWidget* target, const QStringList& paths, Qt::KeyboardModifiers mods) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event would never get the drop, so the test stops here in
    // that case.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &drop);
}

TEST_F(SearchFormTest, DroppedFilesFillTheThreeFieldsWithTheCtrlRule) {
    const QString a = QString::fromStdString(tree.File("drop/Unit1.pas"));
    const QString b = QString::fromStdString(tree.File("drop/Form.dfm"));
    const QString spaced = QString::fromStdString(tree.File("my dir/x.c"));

    // Without Ctrl, each dropped file adds its bare name; with Ctrl, it adds "*." plus its
    // extension.
    Drop(form.edMask->lineEdit(), {a, b}, Qt::NoModifier);
    EXPECT_EQ(form.edMask->currentText(), "Unit1.pas;Form.dfm");
    Drop(form.edExclMask->lineEdit(), {a, b}, Qt::ControlModifier);
    EXPECT_EQ(form.edExclMask->currentText(), "*.pas;*.dfm");

    form.edPath->clear();
    // A file contributes its folder with a trailing slash, a folder is kept as dropped, and a path
    // with a space is wrapped in quotes.
    Drop(form.edPath, {a, tree.QRoot() + "src", spaced}, Qt::NoModifier);
    EXPECT_EQ(form.edPath->text(),
              tree.QRoot() + "drop/;" + tree.QRoot() + "src;\"" + tree.QRoot() + "my dir/\"");
}

TEST_F(SearchFormTest, SelectButtonSetsFolderAndMasks) {
    // The folder comes from the first chosen file; the repeated .txt extension yields only one
    // mask.
    prompts.files = {tree.QRoot() + "src/f100.txt", tree.QRoot() + "src/a.cpp", tree.QRoot() + "src/b.txt"};
    form.btnSelectPath->click();
    EXPECT_EQ(form.edPath->text(), tree.QRoot() + "src/");
    // Masks keep first-seen order, and each one ends with ";".
    EXPECT_EQ(form.edMask->currentText(), "*.txt;*.cpp;");
    prompts.files.clear();  // cancelled: nothing changes
    form.btnSelectPath->click();
    EXPECT_EQ(form.edMask->currentText(), "*.txt;*.cpp;");
}

}  // namespace
}  // namespace lumvex
