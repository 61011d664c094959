// Keys and mouse through the editing engine: typing, Enter, deleting, selection by keys and by mouse, triple click.
#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/paragraph.h"
#include "editor/rtf_edit.h"
#include "layout/paint_engine.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

struct Typing : ::testing::Test {
    TQzCustomRtfEdit e;
    Typing() {
        e.resize(700, 500);
        e.show();
        e.setFocus();
    }
    void Load(const char* rtf) {
        ASSERT_TRUE(e.SetAsString(rtf, "RTF"));
        e.SetZooming(100);
    }
    // The window point of the caret before character pos of the body's paragraph nr (middle of the line).
    QPoint At(int parNr, int pos) {
        TParagraph* p = e.BodyText()->FirstPar();
        for (int i = 0; i < parNr && p; ++i) p = p->GetNext();
        TQzXYPositionAtRTF r;
        EXPECT_TRUE(e.Memo().GetXYPositionAtRTF(p, pos, r, qzCalcScrolling));
        return {r.X + 1, r.Y + std::max(1, r.Height / 2)};
    }
    QString Text() { return e.Text(); }
};

TEST_F(Typing, TypingEnterAndDeleting) {
    Load("{\\rtf1 abc\\par}");
    QTest::keyClicks(&e, "XY");
    EXPECT_EQ(Text(), "XYabc");
    EXPECT_TRUE(e.Modified());
    QTest::keyClick(&e, Qt::Key_Right);
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(Text(), "XYa\r\nbc");
    QTest::keyClick(&e, Qt::Key_Backspace);  // joins the paragraphs again
    EXPECT_EQ(Text(), "XYabc");
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(Text(), "XYac");
    QTest::keyClick(&e, Qt::Key_Return, Qt::ShiftModifier);  // a soft line break
    EXPECT_EQ(Text(), QStringLiteral("XYa\nc"));
    // AltGr (Ctrl+Alt) characters are text; Ctrl alone is no text.
    QKeyEvent altGr(QEvent::KeyPress, Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("€"));
    QApplication::sendEvent(&e, &altGr);
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    QApplication::sendEvent(&e, &ctrlQ);
    EXPECT_EQ(Text(), QStringLiteral("XYa\n€c"));
    // Undo goes back step by step to the loaded text.
    while (e.CanUndo()) ASSERT_TRUE(e.Undo());
    EXPECT_EQ(Text(), "abc");
    // Read-only refuses typing but keeps moving and selecting.
    e.SetReadonly(true);
    QTest::keyClicks(&e, "zz");
    QTest::keyClick(&e, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(e.SelText(), "abc");
}

TEST_F(Typing, SelectionByKeys) {
    Load("{\\rtf1 one two\\par three\\par}");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* selected;
    } steps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, "o"},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, "one "},
        {Qt::Key_End, Qt::ShiftModifier, "one two"},
        {Qt::Key_Home, Qt::ShiftModifier, ""},
        {Qt::Key_Down, Qt::ShiftModifier, "one two\r\n"},
        {Qt::Key_Down, Qt::ShiftModifier, "one two\r\nthree"},  // on the last line: to its end
        {Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, ""},
        {Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier, "one two\r\nthree"},
        {Qt::Key_Left, Qt::NoModifier, ""},
    };
    for (const auto& s : steps) {
        QTest::keyClick(&e, s.key, s.mods);
        EXPECT_EQ(e.SelText(), s.selected) << s.selected;
    }
}

TEST_F(Typing, CtrlBackspaceAndCtrlDelete) {
    Load("{\\rtf1 keep word   \\par}");
    QTest::keyClick(&e, Qt::Key_End);
    QTest::keyClick(&e, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(Text(), "keep ");  // the three spaces and the word before them
    QTest::keyClick(&e, Qt::Key_Home);
    QTest::keyClick(&e, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Text(), "");
}

TEST_F(Typing, MouseSelection) {
    Load("{\\rtf1 alpha beta gamma\\par second paragraph here\\par}");
    QWidget* vp = e.viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(0, 6));
    EXPECT_EQ(e.CPPosition(), 6);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, At(0, 10));
    EXPECT_EQ(e.SelText(), "beta");
    // Dragging selects from the press to the mouse.
    QTest::mousePress(vp, Qt::LeftButton, {}, At(1, 0));
    QTest::mouseMove(vp, At(1, 6));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, At(1, 6));
    EXPECT_EQ(e.SelText(), "second");
    // Double click: the word; a click soon after it: the paragraph.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, At(0, 13));
    EXPECT_EQ(e.SelText().trimmed(), "gamma");
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(0, 13));
    EXPECT_TRUE(e.SelText().startsWith("alpha beta gamma")) << e.SelText().toStdString();
    // Much later a click only places the cursor.
    QTest::qWait(750);
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(0, 2), 800);
    EXPECT_EQ(e.SelLength(), 0);
}

TEST_F(Typing, CharStylesAndListLevels) {
    Load("{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
         "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1\\ilvl0 item\\par\\pard plain\\par}");
    auto level = [this] {
        int v = 0;
        e.BodyText()->FirstPar()->AGet(QzAT_NumberLevel, v);
        return v;
    };
    const int first = level();
    QTest::keyClick(&e, Qt::Key_Tab);  // at the start of a numbered paragraph: one level down the list
    EXPECT_EQ(level(), first + 1);
    EXPECT_EQ(Text(), "item\r\nplain");
    QTest::keyClick(&e, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(level(), first);
    QTest::keyClick(&e, Qt::Key_Backtab, Qt::ShiftModifier);  // not below the first level
    EXPECT_EQ(level(), first);
    QTest::keyClick(&e, Qt::Key_Down);
    QTest::keyClick(&e, Qt::Key_Tab);  // not numbered: a tab character
    EXPECT_EQ(Text(), "item\r\n\tplain");
    // Bold on a selection, as one undo step.
    QTest::keyClick(&e, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(e.ToggleCharStyle(QzSTY(afsBold)));
    EXPECT_NE(e.AsString("RTF").find("\\b plain"), std::string::npos);
    EXPECT_TRUE(e.Undo());
    EXPECT_EQ(e.AsString("RTF").find("\\b plain"), std::string::npos);
}

TEST_F(Typing, CaretFollowsFocusAndTyping) {
    Load("{\\rtf1 abc\\par}");
    QApplication::setActiveWindow(&e);
    e.setFocus();
    QTest::qWait(10);
    ASSERT_TRUE(e.hasFocus());
    const QRect before = e.CaretRect();
    EXPECT_FALSE(before.isEmpty());
    QTest::keyClicks(&e, "wide");
    EXPECT_GT(e.CaretRect().left(), before.left());
    e.clearFocus();
    EXPECT_FALSE(e.CaretVisible());
}

}  // namespace
}  // namespace lumvex
