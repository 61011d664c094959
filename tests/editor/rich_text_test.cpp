// The rich-text component: the save question, load and save dialogs with their naming rules, OpenDialog, find and replace.
#include "editor/rich_text.h"
#include "editor_test_support.h"

#include <QFileInfo>
#include <QMimeData>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

struct RichText : ::testing::Test {
    test::ScriptedDialogs port;
    test::TempFiles files;
    TQzRichText rt;
    RichText() { rt.SetDialogs(&port); }
    void Modify() {
        QMimeData m;
        m.setText("typed");
        ASSERT_TRUE(rt.InsertMimeData(m));
        ASSERT_TRUE(rt.Modified());
    }
};

TEST_F(RichText, CanCloseAsksOnlyWhenModified) {
    EXPECT_TRUE(rt.CanClose());
    EXPECT_TRUE(port.questions.isEmpty());
    Modify();
    port.answer = TQzAnswer::Cancel;
    EXPECT_FALSE(rt.CanClose());
    EXPECT_EQ(port.questions, QStringList{"Save changed text?"});
    EXPECT_TRUE(rt.Modified());
    port.answer = TQzAnswer::No;
    EXPECT_TRUE(rt.CanClose());
    EXPECT_FALSE(rt.Modified());
    // Yes saves: without a file name through the save dialog; cancelling it keeps the window.
    Modify();
    port.answer = TQzAnswer::Yes;
    port.file = {};
    EXPECT_FALSE(rt.CanClose());
    port.file = {files.Path("kept.rtf"), 1};
    EXPECT_TRUE(rt.CanClose());
    EXPECT_FALSE(rt.Modified());
    EXPECT_TRUE(QFileInfo::exists(files.Path("kept.rtf")));
}



TEST_F(RichText, SaveAsNamesAndFormats) {
    rt.SetAsString("{\\rtf1 Saved text\\par}", "RTF");
    const struct {
        const char* chosen;
        int entry;
        const char* written;
        const char* starts;
    } cases[] = {
        {"letter", 3, "letter.TXT", "Saved text"},
        {"report.2023", 2, "report.2023.HTM", ""},    // HTML once a writer for it exists
        {"notes.abc", 3, "notes.abc", "Saved text"},  // plain text: the entry decides
        {"page.rtf", 3, "page.rtf", "{\\rtf"},        // a known extension chooses its writer
    };
    for (const auto& c : cases) {
        port.file = {files.Path(c.chosen), c.entry};
        ASSERT_TRUE(rt.SaveAs()) << c.chosen << " " << port.errors.join("|").toStdString();
        EXPECT_EQ(rt.LastFileName, files.Path(c.written));
        EXPECT_TRUE(test::TempFiles::Read(files.Path(c.written)).trimmed().startsWith(c.starts)) << c.written;
    }
    // The dialog was proposed the last name and the entry of its extension.
    EXPECT_EQ(port.requests.back().FileName, files.Path("notes.abc"));
    EXPECT_EQ(port.requests.back().FilterIndex, 0);
    // Save goes to the last name without a dialog.
    const size_t asked = port.requests.size();
    Modify();
    EXPECT_TRUE(rt.Save());
    EXPECT_EQ(port.requests.size(), asked);
    EXPECT_FALSE(rt.Modified());
}

TEST_F(RichText, FailedSaveKeepsOldFileAndSaysWhy) {
    const QString target = files.Write("old.rtf", "old contents");
    rt.LastFileName = files.Path("no-such-folder/x.rtf");
    Modify();
    EXPECT_FALSE(rt.Save());
    ASSERT_EQ(port.errors.size(), 1);
    EXPECT_TRUE(port.errors[0].contains("x.rtf"));
    EXPECT_TRUE(rt.Modified());
    EXPECT_EQ(test::TempFiles::Read(target), "old contents");
}

TEST_F(RichText, LoadDialogAndRefusals) {
    const QString doc = files.Write("in.rtf", test::kSmallRtf);
    port.file = {doc, 1};
    rt.DefaultIOFormat = "ANSI";
    ASSERT_TRUE(rt.Load());
    EXPECT_EQ(port.requests.back().FilterIndex, 3);  // the entry of the format
    EXPECT_TRUE(rt.Text().startsWith("Hello bold world"));  // detected as RTF all the same
    EXPECT_EQ(rt.LastFileName, doc);
    // A file that cannot be read says why and leaves the document.
    port.file = {files.Write("bin.dat", QByteArray("\x00\x01\x02PK", 5)), 1};
    EXPECT_FALSE(rt.Load());
    EXPECT_EQ(port.errors.size(), 1);
    EXPECT_TRUE(rt.Text().startsWith("Hello"));
    rt.SetReadonly(true);
    EXPECT_FALSE(rt.Load());
    EXPECT_EQ(port.requests.size(), 2u);  // refused before any dialog
}

TEST_F(RichText, OpenDialogNumbers) {
    int after = 0;
    rt.AfterExecuteAction = [&](TQzCustomRichText&) { ++after; };
    EXPECT_FALSE(rt.OpenDialog(qzdiaSpellCheck));  // a dialog of a collection this program has none of
    EXPECT_FALSE(rt.OpenDialog(99));
    EXPECT_EQ(after, 2);
    Modify();
    port.answer = TQzAnswer::No;
    EXPECT_TRUE(rt.OpenDialog(qzdiaCanClose));
    rt.LastFileName = "/x/y.rtf";
    EXPECT_TRUE(rt.OpenDialog(qzStartNewDocument));
    EXPECT_TRUE(rt.LastFileName.isEmpty());
    // The application's hook comes first.
    rt.OnOpenDialog = [](TQzCustomRtfEdit&, int n, const QString&, bool& result) {
        result = n == qzdiaTable;
        return true;
    };
    EXPECT_TRUE(rt.OpenDialog(qzdiaTable));
    EXPECT_TRUE(rt.AvailableDialogs.test(qzdiaFind));
    EXPECT_FALSE(rt.AvailableDialogs.test(qzdiaTable));
}

TEST_F(RichText, FindAndReplace) {
    rt.SetAsString("{\\rtf1 one two one two\\par}", "RTF");
    rt.SetSelection(0, 3);
    rt.OpenDialog(qzdiaFind, "@SELECTED@");
    ASSERT_EQ(port.findOpened, QStringList{"find:one"});
    ASSERT_TRUE(port.handler);
    port.handler({TQzFindCommand::FindNext, "one", {}, true, false, false});
    EXPECT_EQ(rt.SelStart(), 8);
    EXPECT_EQ(rt.SelText(), "one");
    port.handler({TQzFindCommand::Replace, "one", "1", true, false, false});
    EXPECT_TRUE(rt.Text().startsWith("one two 1 two"));
    EXPECT_EQ(rt.ReplaceAllText("TWO", "2", false, false), 2);
    EXPECT_TRUE(rt.Text().startsWith("one 2 1 2"));
    EXPECT_EQ(rt.ReplaceAllText("two", "2", false, true), 0);
    EXPECT_TRUE(rt.Undo());
    EXPECT_TRUE(rt.Text().startsWith("one two 1 two"));
}

TEST(RichTextFind, DialogsLetGoOfAFreedComponent) {
    test::ScriptedDialogs port;
    {
        TQzRichText rt;
        rt.SetDialogs(&port);
        rt.OpenDialog(qzdiaReplace);
        ASSERT_TRUE(port.handler);
    }
    EXPECT_FALSE(port.handler);  // a later request cannot reach the freed component
}

}  // namespace
}  // namespace lumvex
