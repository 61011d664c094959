// The viewer in the main window: exact load and save, open rules, tabs that keep unsaved text, hit navigation, search.
#include "app/encoding_dialog.h"
#include "app/main_form.h"
#include "base/code_page.h"
#include "editor/edit_form.h"
#include "qt_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeView>
#include <QTabBar>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace lumvex {
namespace {

using namespace std::string_literals;

// Runs the event loop until it waits, as the idle refresh of the commands needs.
void RunUntilIdle() {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string ReadBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ViewerTest : public ::testing::Test {
protected:
    std::unique_ptr<TMainForm> Make(QStringList args = {}) {
        auto* dialog = new TQzFileSearchForm(nullptr, &prompts);
        TMainFormOptions o;
        o.Args = args;
        o.IniPath = tree.QRoot() + "settings/lumvex.ini";
        o.Prompts = &prompts;
        o.ViewerPrompts = &prompts;
        auto w = std::make_unique<TMainForm>(dialog, o);
        w->resize(1000, 700);
        return w;
    }
    QString File(const std::string& rel, const std::string& bytes) {
        return QString::fromStdString(tree.File(rel, bytes));
    }
    // Lists files as a search would, each with found lines at the given indexes.
    void ListFiles(TMainForm& w, const QStringList& paths) {
        for (const QString& p : paths) {
            TFileItem& item = w.AddFile(p, true);
            item.FoundList = {{"hit", 1}, {"hit", 2}};
            item.LineNr = 1;
        }
        w.FillFileTree();
        w.panLeft->show();
    }
    static qint64 CursorLine(TViewerView* v) {
        int line = -1, col = -1;
        v->getCursorPosition(&line, &col);
        return line;
    }

    test::TempDir tree;
    test::ScriptedPrompts prompts;
};

TEST_F(ViewerTest, LoadAndSaveAreByteExactInEveryOfferedEncoding) {
    auto w = Make();
    TViewer* v = w->Viewer();
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);  // NUL and 81 8D 8F 90 9D included
    const std::string unicode = "x\0y\r\n\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\n"s;
    int n = 0;
    for (const TEncodingEntry& e : EncodingList()) {
        if (e.CodePage == -2) continue;
        for (const bool sig : {false, true}) {
            if (sig && !IsUnicodeCodePage(e.CodePage)) continue;
            SCOPED_TRACE(e.Description + (sig ? " +signature" : ""));
            const TTextEncoding enc{e.CodePage, sig};
            const std::string bytes = EncodeText(IsUnicodeCodePage(e.CodePage) ? unicode : DecodeText(all, enc), enc);
            const QString path = File("rt/f" + std::to_string(n++) + ".txt", bytes);
            // Unicode files are found by detection; single-byte ones are opened in their page.
            const bool detect = IsUnicodeCodePage(e.CodePage);
            ASSERT_TRUE(v->LoadFileIntoDocument(path, detect ? 0 : e.CodePage, true, -1, detect));
            TViewerDocument* d = v->CurrentDocument();
            if (sig || e.CodePage == kCpUtf8) {
                EXPECT_EQ(d->Encoding(), enc);
            }
            d->SetEncoding(enc);  // UTF-16/32 without a mark: the user names the encoding
            d->LoadFromFile(path, e.CodePage, false);
            const QString out = path + ".out";
            ASSERT_TRUE(v->SaveDocumentTo(out, d->Encoding()));
            EXPECT_EQ(ReadBytes(out), bytes);
            EXPECT_FALSE(d->Modified());
        }
    }
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
    EXPECT_TRUE(prompts.asked.isEmpty());  // no lossy-save warning for text that fits
}

TEST_F(ViewerTest, OffsetsAndCountsAreInCharacters) {
    auto w = Make();
    TViewer* v = w->Viewer();
    ASSERT_TRUE(v->OpenFileInViewer(File("u.txt", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80x\nab\0c\n"s), -1, false));
    TViewerDocument* d = v->CurrentDocument();
    EXPECT_EQ(d->CharCount(), 10);
    EXPECT_EQ(d->LineCount(), 3);
    EXPECT_EQ(d->CharAt(0), U'\u00E4');
    EXPECT_EQ(d->CharAt(2), U'\U0001F600');
    EXPECT_EQ(d->CharAt(3), U'x');
    EXPECT_EQ(d->CharAt(7), U'\0');
    EXPECT_EQ(d->CharAt(10), U'\0');
    v->SetActiveView(v->Edit1);
    v->Edit1->GotoOffset(3);
    EXPECT_EQ(v->Edit1->selectedText(), "x");
    EXPECT_EQ(v->Edit1->CursorOffset(), 4);
    w->UpdateStatus();
    EXPECT_EQ(w->StatusPanelText(5), "Pos 4");
    EXPECT_EQ(w->StatusPanelText(4), "Chars 10");
    EXPECT_EQ(w->StatusPanelText(6), "Encoding: UTF-8");
}

TEST_F(ViewerTest, OpenRulesByExtensionAndReadOnly) {
    auto w = Make();
    TViewer* v = w->Viewer();
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F\n"s;
    // No scheme: decoded in the system code page (even valid UTF-8) and read-only.
    ASSERT_TRUE(v->OpenFileInViewer(File("a.dat", utf8), -1, false));
    EXPECT_EQ(v->CurrentDocument()->CodePage(), 0);
    EXPECT_EQ(v->CurrentDocument()->CharCount(), 7);
    EXPECT_TRUE(v->CurrentDocument()->ReadOnly());
    EXPECT_TRUE(v->CurrentDocument()->SyntaxScheme.isEmpty());
    for (const char* name : {"README.man", "b.txt"}) {
        ASSERT_TRUE(v->OpenFileInViewer(File(name, utf8), -1, false));
        EXPECT_EQ(v->CurrentDocument()->CodePage(), kCpUtf8) << name;
    }
    EXPECT_EQ(v->CurrentDocument()->SyntaxScheme, "Text");
    // "Open Files as Readonly" off: a .pas file is writable, a .dat file is not.
    w->actOpenReadOnly->setChecked(false);
    ASSERT_TRUE(v->OpenFileInViewer(File("u.pas", "begin end.\n"), -1, false));
    EXPECT_FALSE(v->CurrentDocument()->ReadOnly());
    EXPECT_EQ(v->CurrentDocument()->SyntaxScheme, "Pascal");
    ASSERT_TRUE(v->OpenFileInViewer(File("b.dat", "x"), -1, false));
    EXPECT_TRUE(v->CurrentDocument()->ReadOnly());
    // "Read only" refuses binary kinds and flips the others.
    ASSERT_TRUE(v->OpenFileInViewer(File("c.zip", "PK"), -1, false));
    w->Action("Read only")->trigger();
    EXPECT_TRUE(v->CurrentDocument()->ReadOnly());
    EXPECT_EQ(prompts.infos.value(0), "Binary files cannot be edited");
    ASSERT_TRUE(v->OpenFileInViewer(File("u.pas", ""), -1, false));  // switches to the open tab
    w->Action("Read only")->trigger();
    EXPECT_TRUE(v->CurrentDocument()->ReadOnly());
    w->Action("Read only")->trigger();
    EXPECT_FALSE(v->CurrentDocument()->ReadOnly());
}

TEST_F(ViewerTest, OpeningAnOpenFileSwitchesTabsWithoutMovingTheCursor) {
    auto w = Make();
    TViewer* v = w->Viewer();
    const QString a = File("a.txt", "1\n2\n3\n4\n5\n");
    ASSERT_TRUE(v->OpenFileInViewer(a, 3, false));
    EXPECT_EQ(v->Edit1->selectedText(), "4\n5");  // three characters run into the next line
    EXPECT_EQ(CursorLine(v->Edit1), 4);
    ASSERT_TRUE(v->OpenFileInViewer(File("b.txt", "x"), -1, false));
    EXPECT_EQ(v->TabCount(), 2);
    ASSERT_TRUE(v->OpenFileInViewer(a, 0, true));
    EXPECT_EQ(v->FCurrentIdx(), 0);
    EXPECT_EQ(v->Edit1->selectedText(), "4\n5");
    EXPECT_EQ(v->TabCount(), 2);
}

TEST_F(ViewerTest, UnsavedTextIsNeverDroppedWithoutAsking) {
    auto w = Make();
    TViewer* v = w->Viewer();
    w->actOpenReadOnly->setChecked(false);
    const QString a = File("a.txt", "alpha\n");
    ASSERT_TRUE(v->OpenFileInViewer(a, -1, true));
    v->Edit1->insert("typed ");
    // Reusing the tab would lose the text: the file gets a tab of its own.
    ASSERT_TRUE(v->OpenFileInViewer(File("b.txt", "beta\n"), -1, true));
    EXPECT_EQ(v->TabCount(), 2);
    EXPECT_TRUE(v->Document(0)->Modified());

    v->Tabs->setCurrentIndex(0);
    prompts.confirmAnswer = false;
    v->ReloadCurrentFile();
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "typed alpha\n");
    v->CloseCurrentDocument();
    EXPECT_EQ(v->TabCount(), 2);
    w->ClearFiles();
    EXPECT_EQ(v->TabCount(), 2);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompts.asked.size(), 4);

    v->Tabs->setCurrentIndex(1);  // the unmodified tab: quitting still asks for the other
    EXPECT_FALSE(w->close());
    prompts.confirmAnswer = true;
    v->Tabs->setCurrentIndex(0);
    v->ReloadCurrentFile();
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "alpha\n");
}

TEST_F(ViewerTest, FailedLoadLeavesNoTabThatCouldOverwriteTheFile) {
    auto w = Make();
    TViewer* v = w->Viewer();
    EXPECT_FALSE(v->OpenFileInViewer(tree.QRoot() + "missing.txt", -1, false));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("missing.txt"));
    EXPECT_TRUE(v->CurrentFileName().isEmpty());
    EXPECT_EQ(v->TabCaption(v->FCurrentIdx()), "File view");
    v->Save();  // asks for a name (cancelled here) instead of writing the missing file
    EXPECT_FALSE(QFile::exists(tree.QRoot() + "missing.txt"));
    EXPECT_TRUE(w->LastFiles().Items().empty());
}

TEST_F(ViewerTest, SaveAsReloadAndLossySave) {
    auto w = Make();
    TViewer* v = w->Viewer();
    w->actOpenReadOnly->setChecked(false);
    const QString x = File("x.txt", "abc\n");
    ASSERT_TRUE(v->OpenFileInViewer(x, -1, false));
    prompts.saveFile = tree.QRoot() + "x.pas";
    w->Action("Save as...")->trigger();
    EXPECT_EQ(v->CurrentFileName(), prompts.saveFile);
    EXPECT_EQ(v->TabCaption(v->FCurrentIdx()), "x.pas");
    EXPECT_EQ(v->CurrentDocument()->SyntaxScheme, "Pascal");
    // Reload reads the file the tab now names.
    File("x.pas", "new content\n");
    v->ReloadCurrentFile();
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "new content\n");

    // Characters the code page cannot hold: a warning before anything is written.
    v->Edit1->insert("\u2192");
    prompts.confirmAnswer = false;
    EXPECT_FALSE(v->SaveDocumentTo(tree.QRoot() + "y.txt", {1252, false}));
    EXPECT_FALSE(QFile::exists(tree.QRoot() + "y.txt"));
    EXPECT_TRUE(prompts.asked.last().contains("windows-1252"));
    EXPECT_TRUE(v->CurrentDocument()->Modified());
    // A save that fails reports it and keeps the name.
    EXPECT_FALSE(v->SaveDocumentTo(tree.QRoot() + "no/such/dir/z.txt", {kCpUtf8, false}));
    EXPECT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(v->CurrentFileName(), tree.QRoot() + "x.pas");
}

TEST_F(ViewerTest, EncodingDialogOpenAndSave) {
    auto w = Make();
    TViewer* v = w->Viewer();
    const QString u16 = File("w.txt", "\xFF\xFEh\0i\0"s);
    const QString u8 = File("u.txt", "\xC3\xA4\n"s);
    auto choose = [this](const QString& path, int codePage, bool signature) {
        prompts.dialogScript = [=](QDialog& d) {
            auto& dlg = static_cast<TFileEncodingDlg&>(d);
            dlg.edPath->setText(path);
            const auto it = std::find(dlg.CodePages.begin(), dlg.CodePages.end(), codePage);
            dlg.cbEncodings->setCurrentIndex(static_cast<int>(it - dlg.CodePages.begin()));
            dlg.cbPreamble->setChecked(signature);
            return true;
        };
    };
    choose(u16, -1, false);
    w->Action("Open with encoding...")->trigger();
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "hi");
    EXPECT_EQ(v->CurrentDocument()->Encoding(), (TTextEncoding{kCpUtf16LE, true}));
    choose(u8, 1252, false);
    w->Action("Open with encoding...")->trigger();
    EXPECT_EQ(v->CurrentDocument()->CharCount(), 3);  // two bytes, two characters, and the line end
    // Save with UTF-8 and its signature, then without.
    choose(tree.QRoot() + "s1.txt", kCpUtf8, true);
    w->Action("Save with encoding...")->trigger();
    EXPECT_EQ(ReadBytes(tree.QRoot() + "s1.txt"), "\xEF\xBB\xBF\xC3\x83\xC2\xA4\n"s);
    choose(tree.QRoot() + "s2.txt", kCpUtf8, false);
    w->Action("Save with encoding...")->trigger();
    EXPECT_EQ(ReadBytes(tree.QRoot() + "s2.txt"), "\xC3\x83\xC2\xA4\n"s);
    w->UpdateStatus();
    EXPECT_EQ(w->StatusPanelText(6), "Encoding: UTF-8");

    // The separator is no choice; the signature box follows Unicode entries.
    TFileEncodingDlg dlg(prompts);
    prompts.dialogScript = [](QDialog& d) {
        auto& e = static_cast<TFileEncodingDlg&>(d);
        const auto sep = std::find(e.CodePages.begin(), e.CodePages.end(), -2) - e.CodePages.begin();
        e.cbEncodings->setCurrentIndex(static_cast<int>(sep));
        EXPECT_EQ(e.cbEncodings->currentIndex(), sep - 1);
        EXPECT_FALSE(e.cbPreamble->isEnabled());
        return false;
    };
    QString p;
    bool sig = false;
    int cp = 0;
    EXPECT_FALSE(dlg.ExecuteSave(p, sig, cp));
}

TEST_F(ViewerTest, FoundLinesAndNextFileNavigation) {
    auto w = Make();
    w->show();
    TViewer* v = w->Viewer();
    QStringList paths;
    for (int i = 0; i < 3; ++i) paths << File("nav/f" + std::to_string(i) + ".txt", "l0\nl1 hit\nl2 hit\nl3\n");
    ListFiles(*w, paths);
    // Selecting the first file opens it at its first found line.
    const QModelIndex folder = w->TreeModel()->index(0, 0);
    w->FileTree->selectionModel()->select(w->TreeModel()->index(0, 0, folder), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(v->CurrentFileName(), paths[0]);
    EXPECT_EQ(CursorLine(v->Edit1), 1);
    EXPECT_EQ(v->Edit1->selectedText(), "l1 ");
    ASSERT_EQ(w->FoundList->count(), 2);
    // A click on a found line: that line, three characters selected.
    w->FoundList->setCurrentRow(1);
    emit w->FoundList->itemClicked(w->FoundList->item(1));
    EXPECT_EQ(CursorLine(v->ActiveView()), 2);
    EXPECT_EQ(v->ActiveView()->selectedText(), "l2 ");
    // Down on the last found line: the next file, at its top, in the same tab.
    w->FoundList->setFocus();
    QTest::keyClick(w->FoundList, Qt::Key_Down);
    EXPECT_EQ(v->CurrentFileName(), paths[1]);
    EXPECT_EQ(v->ActiveView()->CursorOffset(), 0);
    EXPECT_EQ(v->TabCount(), 1);
    // The file-name field: Down, Down (nothing after the last), Up.
    QTest::keyClick(v->edFileName, Qt::Key_Down);
    EXPECT_EQ(v->CurrentFileName(), paths[2]);
    QTest::keyClick(v->edFileName, Qt::Key_Down);
    EXPECT_EQ(v->CurrentFileName(), paths[2]);
    w->FoundList->setCurrentRow(0);
    QTest::keyClick(w->FoundList, Qt::Key_Up);
    EXPECT_EQ(v->CurrentFileName(), paths[1]);
    // Space: the line, then the focus to the view.
    w->FoundList->setCurrentRow(0);
    QTest::keyClick(w->FoundList, Qt::Key_Space);
    EXPECT_EQ(CursorLine(v->ActiveView()), 1);
}

TEST_F(ViewerTest, ToolbarSearchRunsThroughTheFoundFiles) {
    auto w = Make();
    TViewer* v = w->Viewer();
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths << File("ts/f" + std::to_string(i) + ".txt", i == 3 ? "one\nthe Needle here\n" : "nothing\n");
    ListFiles(*w, paths);
    ASSERT_TRUE(v->OpenFileInViewer(paths[0], -1, false));
    w->SearchText->setText("needle");
    w->ToolbarSearch();
    EXPECT_EQ(v->CurrentFileName(), paths[3]);
    EXPECT_EQ(v->TabCount(), 4);  // the second, third and fourth file each in a tab of its own
    EXPECT_EQ(v->ActiveView()->selectedText(), "Needle");
    // Nothing more to find: it stops at the last file without a message.
    w->ToolbarSearch();
    EXPECT_EQ(v->CurrentFileName(), paths[9]);
    EXPECT_TRUE(prompts.infos.isEmpty());
}

TEST_F(ViewerTest, SearchReplaceAndNext) {
    auto w = Make();
    TViewer* v = w->Viewer();
    w->actOpenReadOnly->setChecked(false);
    ASSERT_TRUE(v->OpenFileInViewer(File("s.txt", "cat dog cat\ncat\n"), -1, false));
    v->SetActiveView(v->Edit1);
    v->Edit1->SetSelectionOffsets(4, 7);
    TViewerSearchOptions answer;
    answer.SearchText = "cat";
    prompts.find = answer;
    w->Action("Search")->trigger();
    EXPECT_EQ(prompts.captions.last(), "Search text");
    EXPECT_EQ(prompts.prefills.last(), "dog");  // the selection prefills the dialog
    qint64 s = 0, e = 0;
    v->Edit1->SelectionOffsets(&s, &e);
    EXPECT_EQ(s, 8);
    w->Action("Search/replace next")->trigger();
    v->Edit1->SelectionOffsets(&s, &e);
    EXPECT_EQ(s, 12);
    // The lower view continues the same search.
    EXPECT_EQ(v->Edit2->LastOp(), TSearchOp::Search);
    w->Action("Search/replace next")->trigger();
    EXPECT_EQ(prompts.infos.value(0), "Search string 'cat' not found");

    answer.SearchText = "bird";
    prompts.find = answer;
    w->Action("Search")->trigger();
    EXPECT_EQ(prompts.infos.value(1), "Search string 'bird' not found");

    answer.SearchText = "cat";
    answer.ReplaceText = "cow";
    prompts.find = answer;
    prompts.replaceAll = true;
    v->Edit1->SetSelectionOffsets(0, 0);
    w->UpdateStatus();  // as the idle refresh would: the writable document enables "Replace"
    w->Action("Replace")->trigger();
    EXPECT_EQ(prompts.captions.last(), "Replace text");
    EXPECT_EQ(prompts.infos.value(2), "Ok. Number of replacements: 3");
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "cow dog cow\ncow\n");

    // One replacement: the first hit is replaced and the next one selected; F3 goes on replacing.
    answer.SearchText = "cow";
    answer.ReplaceText = "pig";
    prompts.find = answer;
    prompts.replaceAll = false;
    v->Edit1->SetSelectionOffsets(0, 0);
    w->Action("Replace")->trigger();
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "pig dog cow\ncow\n");
    EXPECT_EQ(v->Edit1->selectedText(), "cow");
    w->Action("Search/replace next")->trigger();
    EXPECT_EQ(v->CurrentDocument()->TextUtf8(), "pig dog pig\ncow\n");
    // Without a selection the word under the cursor prefills the dialog.
    prompts.find.reset();
    v->Edit1->SetSelectionOffsets(5, 5);
    w->Action("Search")->trigger();
    EXPECT_EQ(prompts.prefills.last(), "dog");

    // No search yet in a fresh view: F3 beeps.
    prompts.find.reset();
    ASSERT_TRUE(v->OpenFileInViewer(File("t.txt", "x"), -1, false));
    v->Edit1->CopySearchState(TViewerView("fresh"));
    w->Action("Search/replace next")->trigger();
    EXPECT_EQ(prompts.beeps, 1);
}

TEST_F(ViewerTest, GoToLineAndGotoOffset) {
    auto w = Make();
    TViewer* v = w->Viewer();
    std::string text;
    for (int i = 0; i < 120; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(v->OpenFileInViewer(File("g.txt", text + "1234"), -1, false));
    v->SetActiveView(v->Edit1);
    prompts.lineNumber = 500;  // clamped to the last line
    w->Action("Go to line")->trigger();
    EXPECT_EQ(prompts.lastMaxDigits, 3);
    EXPECT_EQ(CursorLine(v->Edit1), 120);
    prompts.lineNumber = 10;
    w->Action("Go to line")->trigger();
    EXPECT_EQ(CursorLine(v->Edit1), 9);

    struct Case {
        qint64 selFrom, selTo;
        const char* proposal;
        const char* answer;
        qint64 offset;
    } cases[] = {{static_cast<qint64>(text.size()), static_cast<qint64>(text.size()) + 4, "1234", "7", 7}, {0, 4, "", "abc", 0}, {0, 0, "", "25", 25}};
    for (const Case& c : cases) {
        v->Edit1->SetSelectionOffsets(c.selFrom, c.selTo);
        prompts.input = c.answer;
        w->Action("Goto Offset")->trigger();
        EXPECT_EQ(prompts.prefills.last(), c.proposal);
        EXPECT_EQ(prompts.captions.last(), "Position|#");
        qint64 s = 0, e = 0;
        v->Edit1->SelectionOffsets(&s, &e);
        EXPECT_EQ(s, c.offset);
        EXPECT_EQ(e, c.offset + 1);
    }
}

TEST_F(ViewerTest, CloseTabsDropAndCloseAll) {
    auto w = Make();
    TViewer* v = w->Viewer();
    // Dropping three files while the tab holds a file: three new tabs, each at line 0.
    ASSERT_TRUE(v->OpenFileInViewer(File("d0.txt", "zero"), -1, false));
    v->DropFiles({File("d1.txt", "a\nb"), QString(), tree.QRoot() + "nope.txt", File("d2.txt", "c"),
                  File("d3.txt", "d")});
    EXPECT_EQ(v->TabCount(), 4);
    EXPECT_EQ(v->CurrentFileName(), tree.QRoot() + "d3.txt");
    // Closing the last tab moves to the one before it.
    w->Action("Close file")->trigger();
    EXPECT_EQ(v->TabCount(), 3);
    EXPECT_EQ(v->CurrentFileName(), tree.QRoot() + "d2.txt");
    w->ClearFiles();
    EXPECT_EQ(v->TabCount(), 0);
    EXPECT_EQ(v->ActiveView(), nullptr);
    for (const char* c : {"Close file", "Search", "Go to line", "Goto Offset", "Save", "Read only"})
        w->Action(c)->trigger();  // nothing to act on: nothing happens
    EXPECT_TRUE(prompts.asked.isEmpty());
    // After "Close All" the next file gets the first tab; closing the only unmodified file empties it.
    ASSERT_TRUE(v->OpenFileInViewer(tree.QRoot() + "d1.txt", 0, false));
    EXPECT_EQ(v->TabCaption(0), "d1.txt");
    w->Action("Close file")->trigger();
    EXPECT_EQ(v->TabCount(), 1);
    EXPECT_EQ(v->TabCaption(0), "File view");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(ViewerTest, SchemesFollowExtensionsAndBadDefinitionsKeepThePrevious) {
    auto w = Make();
    TViewer* v = w->Viewer();
    ASSERT_TRUE(v->OpenFileInViewer(File("m.cpp", "int main() {\n  return 0;\n}\n"), -1, false));
    EXPECT_EQ(v->CurrentDocument()->SyntaxScheme, "CPP");
    EXPECT_EQ(v->CurrentDocument()->ColorScheme, "VSLight");
    auto checked = [](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->isChecked()) return a->text();
        return QString();
    };
    EXPECT_EQ(checked(w->menuSyntax), "CPP");
    EXPECT_EQ(checked(w->menuColor), "VSLight");

    v->SyntaxSchemes.Set("Python", "<syntax name=\"Python\" lexer=\"nosuch\"/>");
    EXPECT_FALSE(v->SetSyntaxScheme("Python"));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(prompts.errors[0],
              "Error ESchemeError on loading syntax scheme contents. Original message: Unknown lexer \"nosuch\"");
    EXPECT_EQ(v->CurrentDocument()->SyntaxScheme, "CPP");
    v->ColorSchemes.Set("VSDark", "<colors name=\"VSDark\"><class name=\"default\" fore=\"#zz\"/></colors>");
    EXPECT_FALSE(v->SetColorScheme("VSDark"));
    EXPECT_TRUE(prompts.errors[1].startsWith("Error ESchemeError on loading color scheme contents."));
    EXPECT_EQ(v->CurrentDocument()->ColorScheme, "VSLight");
    // "Edit current...": a faulty text is reported and the old one stays; a good one applies.
    prompts.editedScheme = "<syntax name=\"CPP\" lexer=\"cpp\"><bogus/></syntax>";
    EXPECT_FALSE(v->EditScheme(0, "CPP"));
    EXPECT_EQ(prompts.errors.size(), 3);
    EXPECT_TRUE(v->SyntaxSchemes.Text("CPP").contains("virtual"));
    prompts.editedScheme = "<syntax name=\"CPP\" lexer=\"cpp\"><keywords set=\"0\">int</keywords></syntax>";
    EXPECT_TRUE(v->EditScheme(0, "CPP"));
    EXPECT_FALSE(v->SyntaxSchemes.Text("CPP").contains("virtual"));
    EXPECT_EQ(v->ActiveSyntaxScheme, "CPP");
    // A good choice applies to every document and to files opened later.
    EXPECT_TRUE(v->SetColorScheme("DelphiDark"));
    ASSERT_TRUE(v->OpenFileInViewer(File("n.py", "pass\n"), -1, false));
    EXPECT_EQ(v->CurrentDocument()->ColorScheme, "DelphiDark");
    EXPECT_EQ(v->Document(0)->ColorScheme, "DelphiDark");
}

TEST_F(ViewerTest, SecondViewerAndShellDoubleClick) {
    auto w = Make();
    TViewer* v = w->Viewer();
    w->show();
    ASSERT_TRUE(v->OpenFileInViewer(File("two.txt", "a\nb\nc\n"), -1, false));
    EXPECT_FALSE(v->Edit2->isVisible());
    w->Action("Show 2nd Viewer")->trigger();
    EXPECT_TRUE(v->Edit2->isVisible());
    EXPECT_EQ(v->Edit2->Doc(), v->CurrentDocument());
    // Each view keeps its own cursor on the one document.
    v->Edit1->GotoPhysLine(2);
    v->Edit2->GotoPhysLine(0);
    EXPECT_EQ(v->Edit1->selectedText(), "c\n");
    EXPECT_EQ(v->Edit2->selectedText(), "a\nb");
    w->Action("Show 2nd Viewer")->trigger();
    EXPECT_FALSE(v->Edit2->isVisible());

    w->ShellListDoubleClick(tree.QRoot() + "tool.exe");
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(prompts.errors[0],
              "Doubleclick has been disabled for securitry reasons.\rPlease use the context menu item \"open\".");
}

TEST_F(ViewerTest, RefreshSchemesLoadsTheTwoFoldersOfTheSettings) {
    File("schemes/syntax/mine.xml", "<syntax name=\"Mine\" lexer=\"cpp\"><keywords set=\"0\">foo</keywords></syntax>");
    File("schemes/syntax/CPP.xml", "<syntax name=\"CPP\" lexer=\"cpp\"><keywords set=\"0\">int</keywords></syntax>");
    File("schemes/colors/night.xml", "<colors name=\"Night\"><class name=\"default\" fore=\"#ffffff\" back=\"#000000\"/></colors>");
    auto w = Make();
    TViewer* v = w->Viewer();
    ASSERT_TRUE(v->OpenFileInViewer(File("r.cpp", "int x;\n"), -1, false));
    w->RefreshSchemes();  // no folders in the settings: nothing changes
    EXPECT_FALSE(v->SyntaxSchemes.Contains("Mine"));
    File("settings/lumvex.ini", "[Global]\nDocumentEditorLastDirSyntax=" + tree.Root() +
                                    "schemes/syntax\nDocumentEditorLastDirColor=" + tree.Root() + "schemes/colors\n");
    w->RefreshSchemes();
    EXPECT_TRUE(v->SyntaxSchemes.Contains("Mine"));
    EXPECT_TRUE(v->ColorSchemes.Contains("Night"));
    EXPECT_FALSE(v->SyntaxSchemes.Text("CPP").contains("virtual"));  // replaced by the folder's
    EXPECT_EQ(v->CurrentDocument()->SyntaxScheme, "CPP");
    QStringList captions;
    for (QAction* a : w->menuColor->actions()) captions << a->text();
    EXPECT_TRUE(captions.contains("Night"));
    EXPECT_EQ(captions.last(), "Edit current...");
}

TEST_F(ViewerTest, PrintedPageReadsBackAsText) {
    auto w = Make();
    TViewer* v = w->Viewer();
    ASSERT_TRUE(v->OpenFileInViewer(File("p.cpp", "int printed_value = 42;\n// second line\n"), -1, false));
    const QString pdf = tree.QRoot() + "out.pdf";
    ASSERT_TRUE(w->PrintToPdf(pdf));
    const QString txt = tree.QRoot() + "out.txt";
    const std::string cmd = "pdftotext '" + pdf.toStdString() + "' '" + txt.toStdString() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = ReadBytes(txt);
    EXPECT_NE(text.find("printed_value = 42;"), std::string::npos) << text;
    EXPECT_NE(text.find("second line"), std::string::npos) << text;
    w->ClearFiles();
    EXPECT_FALSE(w->PrintToPdf(pdf));  // no view, no document: nothing printed
}

TEST_F(ViewerTest, ShortcutsReachOneCommandEach) {
    auto w = Make();
    TViewer* v = w->Viewer();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // No key is bound twice, so Qt never drops one as ambiguous.
    std::map<QString, QString> seen;
    for (QAction* a : w->findChildren<QAction*>()) {
        for (const QKeySequence& k : a->shortcuts()) {
            const QString key = k.toString();
            EXPECT_FALSE(seen.count(key)) << key.toStdString() << ": " << seen[key].toStdString() << " and "
                                          << a->text().toStdString();
            seen[key] = a->text();
        }
    }
    EXPECT_EQ(seen["Ctrl+E"], "Open with Wordprocessor");
    EXPECT_EQ(seen["F3"], "Search/replace next");

    ASSERT_TRUE(v->OpenFileInViewer(File("k.txt", "a\nb\nc\nd\n"), -1, false));
    v->Edit1->setFocus();
    RunUntilIdle();  // the idle refresh enables the commands
    prompts.lineNumber = 3;
    QTest::keyClick(v->Edit1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(v->Edit1->selectedText(), "c\nd");
    prompts.input = "1";
    QTest::keyClick(v->Edit1, Qt::Key_F4);
    EXPECT_EQ(v->Edit1->selectedText(), "\n");
    QTest::keyClick(v->Edit1, Qt::Key_F3);  // no search yet: a beep
    EXPECT_EQ(prompts.beeps, 1);
    ASSERT_TRUE(w->Action("Open with Wordprocessor")->isEnabled());
    // Enabled for a .txt file; it acts on the tree's selection, which is empty here.
    QTest::keyClick(v->Edit1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(TZorvaneEditForm::Windows().empty());
    ASSERT_TRUE(v->OpenFileInViewer(File("k.pas", "x"), -1, false));
    RunUntilIdle();
    QTest::keyClick(v->Edit1, Qt::Key_E, Qt::ControlModifier);  // disabled for .pas: the key does nothing
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_FALSE(v->Edit1->InIncrementalSearch());
}

TEST_F(ViewerTest, StatusBarAndIncrementalSearch) {
    auto w = Make();
    TViewer* v = w->Viewer();
    ASSERT_TRUE(v->OpenFileInViewer(File("b.txt", "\xEF\xBB\xBFline one\nline two\n"), -1, false));
    v->SetActiveView(v->Edit1);
    v->Edit1->SetSelectionOffsets(4, 10);
    w->UpdateStatus();
    EXPECT_EQ(w->StatusPanelText(0), "2,2");
    EXPECT_EQ(w->StatusPanelText(1), "Sel: (1: 5)(2: 2)");
    EXPECT_EQ(w->StatusPanelText(2), "INS");
    EXPECT_EQ(w->StatusPanelText(3), "Lines 3");
    EXPECT_EQ(w->StatusPanelText(6), "Encoding: UTF-8+");
    EXPECT_FALSE(w->sbIncSearch->isVisibleTo(w.get()));

    w->show();
    w->Action("Incremental search")->trigger();
    QTest::keyClicks(v->Edit1, "two");
    w->UpdateStatus();
    EXPECT_TRUE(w->sbIncSearch->isVisibleTo(w.get()));
    EXPECT_EQ(v->Edit1->selectedText(), "two");
    QTest::keyClick(v->Edit1, Qt::Key_Escape);
    w->UpdateStatus();
    EXPECT_FALSE(w->sbIncSearch->isVisibleTo(w.get()));

    // View settings act on the active view; "Show line ends" turns all four flags off, then on.
    TViewSettings s = v->Edit1->Settings();
    s.ShowCR = true;
    v->Edit1->ApplySettings(s);
    w->Action("Show line ends")->trigger();
    s = v->Edit1->Settings();
    EXPECT_FALSE(s.ShowCR || s.ShowLF || s.ShowCRLF || s.ShowLineWrap);
    w->Action("Show line ends")->trigger();
    s = v->Edit1->Settings();
    EXPECT_TRUE(s.ShowCR && s.ShowLF && s.ShowCRLF && s.ShowLineWrap);
    EXPECT_FALSE(v->Edit2->Settings().ShowCR);
    // "Font..." from the lower view sets both views.
    v->SetActiveView(v->Edit2);
    prompts.chosenFont = QFont("DejaVu Sans Mono", 14);
    w->Action("Font...")->trigger();
    EXPECT_EQ(v->Edit1->Settings().FontSize, 14);
    EXPECT_EQ(v->Edit2->Settings().FontName, "DejaVu Sans Mono");
}

}  // namespace
}  // namespace lumvex
