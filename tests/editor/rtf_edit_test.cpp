// The editing control: loading and saving, wheel zoom and scrolling, selection, insert mode and zoom keys.
#include "editor/rtf_edit.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// Sends a wheel event with angle (or pixel) delta at time ms.
void Wheel(TQzCustomRtfEdit& e, int angle, Qt::KeyboardModifiers mods, quint64 ms, QPoint pixels = {}) {
    const QPointF at(50, 50);
    // The same point serves as the local position and, mapped through the viewport, as the global
    // one; the angle delta is vertical only and the pixel delta is passed as given.
    QWheelEvent ev(at, e.viewport()->mapToGlobal(at), pixels, QPoint(0, angle), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    // The timestamp is set explicitly because the zoom rules depend on the gap between events, as
    // the 5 ms and 20 ms cases below show.
    ev.setTimestamp(ms);
    QApplication::sendEvent(e.viewport(), &ev);
}

TEST(RtfEdit, CtrlWheelZoomSteps) {
    TQzCustomRtfEdit e;
    e.resize(600, 400);
    e.SetZooming(120);
    std::vector<int> seen;
    e.OnChangeZooming = [&](TQzCustomRtfEdit& ed) { seen.push_back(ed.CurrentZooming()); };
    // One notch down from 120 gives 114, the same step QzZoomStep(120, false) returns.
    Wheel(e, -120, Qt::ControlModifier, 1000);
    EXPECT_EQ(e.CurrentZooming(), 114);
    Wheel(e, 120, Qt::ControlModifier, 1005);  // within 10 ms of the last step: dropped
    EXPECT_EQ(e.CurrentZooming(), 114);
    // 20 ms after the accepted step the notch counts again: 114 goes up to 119.
    Wheel(e, 120, Qt::ControlModifier, 1020);
    EXPECT_EQ(e.CurrentZooming(), 119);
    // A fine wheel's small deltas add up to one step.
    Wheel(e, 60, Qt::ControlModifier, 2000);
    EXPECT_EQ(e.CurrentZooming(), 119);
    Wheel(e, 60, Qt::ControlModifier, 2100);
    EXPECT_EQ(e.CurrentZooming(), 124);
    // Three entries only: the dropped notch and the first half notch did not change the zoom, so
    // they raised no OnChangeZooming.
    EXPECT_EQ(seen, (std::vector<int>{114, 119, 124}));
    // A manual zoom ends the automatic one.
    e.SetAutoZoom(qzAutoZoomWidth);
    Wheel(e, -120, Qt::ControlModifier, 3000);
    EXPECT_EQ(e.AutoZoom(), qzAutoZoomOff);
    // Both texts parse to 0 by QzParseZoom, so neither may change the zoom: the check below finds
    // CurrentZooming equal to Zooming.
    e.SetZoom("0");
    e.SetZoom("x");
    const int z = e.CurrentZooming();
    EXPECT_EQ(z, e.Zooming());
    e.SetZoom("75%");
    EXPECT_EQ(e.CurrentZooming(), 75);
}

TEST(RtfEdit, WheelAndTouchpadScroll) {
    test::TempFiles files;
    TQzCustomRtfEdit e;
    e.resize(500, 300);
    QByteArray rtf = "{\\rtf1 ";
    // 200 paragraphs make a scroll range of more than 1000 pixels, so no step below reaches the
    // end.
    for (int i = 0; i < 200; ++i) rtf += "A line of text to make pages.\\par ";
    rtf += "}";
    ASSERT_TRUE(e.LoadFromFile(files.Write("long.rtf", rtf)));
    e.SetZooming(100);
    ASSERT_GT(e.verticalScrollBar()->maximum(), 1000);
    Wheel(e, -120, Qt::NoModifier, 100);
    EXPECT_EQ(e.YOffset(), 72);  // one step: 72 pixels at 100 %
    // Shift doubles the notch: 2 × 72 = 144 pixels.
    Wheel(e, -120, Qt::ShiftModifier, 200);
    EXPECT_EQ(e.YOffset(), 72 + 144);
    Wheel(e, 0, Qt::NoModifier, 201, QPoint(0, -7));  // pixel deltas: no step rule, no rounding
    EXPECT_EQ(e.YOffset(), 72 + 144 + 7);
    // A notch covers 144 pixels at 200 %, twice the 72 at 100 %, so the step grows with the zoom.
    e.SetZooming(200);
    const int at200 = e.YOffset();
    Wheel(e, -120, Qt::NoModifier, 400);
    EXPECT_EQ(e.YOffset(), at200 + 144);
}

TEST(RtfEdit, FailedLoadKeepsDocumentAndSaysWhy) {
    test::TempFiles files;
    TQzCustomRtfEdit e;
    ASSERT_TRUE(e.LoadFromFile(files.Write("a.rtf", test::kSmallRtf)));
    const QString text = e.Text();
    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {files.Path("missing.rtf"), "No such file"},
        {files.Path(""), "folder"},
        {files.Write("bin.dat", QByteArray("PK\x03\x04\x00\x00", 6)), "unrecognised"},
    };
    for (const auto& c : cases) {
        QString error;
        // An empty format and a pointer for the reason are passed, so the control both detects the
        // format and explains a failure.
        EXPECT_FALSE(e.LoadFromFile(c.path, {}, &error));
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        // After each failed load the earlier document is still there, unchanged.
        EXPECT_EQ(e.Text(), text);
    }
}

TEST(RtfEdit, SaveRoundTripAndAtomicFailure) {
    test::TempFiles files;
    TQzCustomRtfEdit e;
    ASSERT_TRUE(e.LoadFromFile(files.Write("a.rtf", test::kSmallRtf)));
    e.SetModified(true);
    // Each extension picks a writer; a fresh control reads the file back to prove the text
    // survived, and every successful save clears Modified.
    for (const char* name : {"out.rtf", "out.txt", "out.htm", "out.docx"}) {
        QString error;
        ASSERT_TRUE(e.SaveToFile(files.Path(name), {}, &error)) << name << error.toStdString();
        EXPECT_FALSE(e.Modified());
        TQzCustomRtfEdit back;
        ASSERT_TRUE(back.LoadFromFile(files.Path(name))) << name;
        EXPECT_TRUE(back.Text().startsWith("Hello bold world")) << name << " " << back.Text().toStdString();
    }
    // A regular file used as the folder makes the write impossible, whatever the file system.
    const QString blocked = files.Write("plainfile", "x") + "/inside.rtf";  // a file as the folder
    QString error;
    e.SetModified(true);
    EXPECT_FALSE(e.SaveToFile(blocked, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Modified stays set because nothing was saved.
    EXPECT_TRUE(e.Modified());
}

TEST(RtfEdit, SelectInsertModeAndZoomKeys) {
    TQzCustomRtfEdit e;
    ASSERT_TRUE(e.SetAsString("{\\rtf1 abc\\par def\\par}", "RTF"));
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A takes both paragraphs; the break between them reads back as CR LF.
    EXPECT_EQ(e.SelText(), "abc\r\ndef");
    QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_EQ(e.SelLength(), 0);
    EXPECT_TRUE(e.Inserting());
    QTest::keyClick(&e, Qt::Key_Insert);
    EXPECT_FALSE(e.Inserting());
    // With qzAlwaysInsert the Insert key can no longer switch to overwrite.
    e.EditOptions |= qzAlwaysInsert;
    e.SetInserting(true);
    QTest::keyClick(&e, Qt::Key_Insert);
    EXPECT_TRUE(e.Inserting());
    // qzDisableSelectAll turns Ctrl+A into a no-op, so the selection stays empty.
    e.EditOptionsEx |= qzDisableSelectAll;
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.SelLength(), 0);
    e.SetZooming(100);
    // Ctrl+Plus takes one step up from 100 to 105; Ctrl+0 returns to 100.
    QTest::keyClick(&e, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(e.CurrentZooming(), 105);
    QTest::keyClick(&e, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(e.CurrentZooming(), 100);
}

}  // namespace
}  // namespace lumvex
