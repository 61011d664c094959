// The word processor window: design, opening files in new windows, word-processor mode, the close question.
#include "editor/edit_form.h"
#include "editor/rich_text.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// Each window is built with the scripted port as its dialogs. The destructor walks a copy of the
// window list, so deleting windows cannot disturb the list being iterated.
struct EditForm : ::testing::Test {
    test::ScriptedDialogs port;
    test::TempFiles files;
    EditForm() { TZorvaneEditForm::SetDefaultDialogs(&port); }
    ~EditForm() override {
        for (TZorvaneEditForm* w : std::vector<TZorvaneEditForm*>(TZorvaneEditForm::Windows())) {
            w->QzRichText1->SetModified(false);
            delete w;
        }
        // The default is reset because port is destroyed with the fixture, and a later window
        // would otherwise keep a dangling pointer.
        TZorvaneEditForm::SetDefaultDialogs(nullptr);
    }
};

// The caption gains "[path]" after loading and " *" once the text changes.
TEST_F(EditForm, DesignAndCaption) {
    auto* w = new TZorvaneEditForm();
    EXPECT_EQ(w->windowTitle(), "Editor");
    EXPECT_EQ(w->width(), 1013);
    EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("RTF/DocX Editor built with Zorvane - ") + kLumvexProjectAddress);
    EXPECT_EQ(w->QzRichText1->AutoZoom(), qzAutoZoomWidth);
    const QString a = files.Write("a.rtf", test::kSmallRtf);
    ASSERT_TRUE(w->LoadFile(a));
    EXPECT_EQ(w->windowTitle(), "Editor [" + a + "]");
    QMimeData m;
    m.setText("x");
    ASSERT_TRUE(w->QzRichText1->InsertMimeData(m));
    EXPECT_EQ(w->windowTitle(), "Editor [" + a + "] *");
}

TEST_F(EditForm, NewWindowsOpenOverTheMostRecent) {
    const QString a = files.Write("a.rtf", test::kSmallRtf), b = files.Write("b.txt", "plain");
    TZorvaneEditForm* first = TZorvaneEditForm::OpenInNewWindow(a);
    ASSERT_TRUE(first);
    first->setGeometry(120, 80, 700, 500);
    // The second window takes the most recent window's geometry.
    TZorvaneEditForm* second = TZorvaneEditForm::OpenInNewWindow(b);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->geometry(), first->geometry());
    EXPECT_EQ(TZorvaneEditForm::MostRecent(), second);
    EXPECT_TRUE(second->QzRichText1->Text().startsWith("plain"));
    // Closing the most recent window forgets it: the next one opens at the default place.
    ASSERT_TRUE(second->close());  // frees itself
    // close() schedules deletion; running the deferred deletes makes the window actually go, which
    // clears MostRecent.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TZorvaneEditForm::MostRecent(), nullptr);
    TZorvaneEditForm* third = TZorvaneEditForm::OpenInNewWindow(a);
    ASSERT_TRUE(third);
    EXPECT_NE(third->geometry(), first->geometry());
    // A file that cannot be loaded: no window, and the reason is shown.
    const size_t count = TZorvaneEditForm::Windows().size();
    EXPECT_EQ(TZorvaneEditForm::OpenInNewWindow(files.Path("missing.rtf")), nullptr);
    EXPECT_EQ(TZorvaneEditForm::Windows().size(), count);
    ASSERT_EQ(port.errors.size(), 1);
    EXPECT_TRUE(port.errors[0].contains("missing.rtf"));
}

TEST_F(EditForm, WordProcessorModeOpensExistingFiles) {
    const QString a = files.Write("a.rtf", test::kSmallRtf), b = files.Write("b.rtf", "{\\rtf1 Bee\\par}");
    auto* main = new TZorvaneEditForm();
    main->LoadParams = true;
    // The missing file and the empty path are skipped. a loads into main and b opens in a second
    // window, as the checks below show.
    main->Args = {a, files.Path("missing.txt"), files.Path(""), b};
    main->show();
    // The wait lets the work triggered by show() run.
    QTest::qWait(50);
    ASSERT_EQ(TZorvaneEditForm::Windows().size(), 2u);
    EXPECT_TRUE(main->QzRichText1->Text().startsWith("Hello"));
    EXPECT_TRUE(TZorvaneEditForm::Windows()[1]->QzRichText1->Text().startsWith("Bee"));
    EXPECT_TRUE(port.errors.isEmpty());  // missing files are skipped without a message
}

// Cancel keeps the window open after one question. CanCloseAll follows the scripted answer: false
// with Cancel, true with No.
TEST_F(EditForm, CloseQuestionCancelKeepsTheWindow) {
    auto* w = TZorvaneEditForm::OpenInNewWindow(files.Write("a.rtf", test::kSmallRtf));
    ASSERT_TRUE(w);
    QMimeData m;
    m.setText("change");
    ASSERT_TRUE(w->QzRichText1->InsertMimeData(m));
    port.answer = TQzAnswer::Cancel;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(port.questions, QStringList{"Save changed text?"});
    EXPECT_FALSE(TZorvaneEditForm::CanCloseAll());
    port.answer = TQzAnswer::No;
    EXPECT_TRUE(TZorvaneEditForm::CanCloseAll());
}

TEST_F(EditForm, TypedTextIsSavedWithCtrlS) {
    const QString path = files.Write("typed.rtf", test::kSmallRtf);
    TZorvaneEditForm* w = TZorvaneEditForm::OpenInNewWindow(path);
    ASSERT_TRUE(w);
    // The window is activated and the test waits for it, so the key clicks reach the editor.
    QApplication::setActiveWindow(w);
    w->QzRichText1->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClicks(w->QzRichText1, "Typed words ");
    EXPECT_TRUE(w->windowTitle().endsWith(" *"));
    QTest::keyClick(w->QzRichText1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w->QzRichText1->Modified());
    EXPECT_FALSE(w->windowTitle().endsWith(" *"));
    EXPECT_TRUE(port.errors.isEmpty());
    // What the command-line tool reads back from the saved file.
    QProcess cli;
    // The typed words land before "Hello", because the file opens with the cursor at the start.
    // The tool gets 30 seconds to finish.
    cli.start(LUMVEX_CLI_PATH, {"text", path});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("Typed words Hello bold world\n"));
}

}  // namespace
}  // namespace lumvex
