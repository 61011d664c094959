// Editing against Qt's QTextDocument/QTextCursor on the same generated text: bold over the whole
// document, typing 10,000 characters one at a time with undo recording, undoing them all.
// Prints the times, the ratios (ours / Qt) and our undo memory per keystroke.
//   edit_bench [PARAGRAPHS]   (default 100000)
#include <QFont>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/attr_apply.h"
#include "document/document.h"
#include "io/doc_io.h"
#include "io/io_stream.h"
#include "io/registry.h"

namespace {

using namespace lumvex;
using Clock = std::chrono::steady_clock;

// Returns the span from a to b in milliseconds as a double, so sub-millisecond times survive; b
// must be the later point for a positive result.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Sentence picks entries modulo 10, so this table needs ten entries; with fewer it would read past
// the end.
const char* kWords[] = {"alpha", "beta", "gamma", "delta", "search", "folder", "line", "text", "engine", "layout"};

std::string Sentence(int i) {
    std::string s = "Paragraph " + std::to_string(i);
    // The word index is (i * 7 + k * 3) % 10: for i = 1 the first two words are kWords[7] "text"
    // and kWords[0] "alpha".
    for (int k = 0; k < 8; ++k) s += std::string(" ") + kWords[(i * 7 + k * 3) % 10];
    return s + ".";
}

// Both typing loops use this count, and the undo memory figure is divided by it.
constexpr int kKeys = 10000;

struct Times {
    double load = 0, bold = 0, type = 0, undo = 0;
};

// Returns the load, bold, typing and undo times in milliseconds, and writes the undo stack size
// divided by kKeys into bytesPerKey.
Times Ours(int pars, double& bytesPerKey) {
    Times t;
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n";
    for (int i = 0; i < pars; ++i) rtf += Sentence(i) + "\\par\n";
    rtf += "}";
    TQzRTFDataCollection doc;
    // The props and reader/writers are set up before t0, so the load time covers the stream parse
    // and not this setup.
    doc.MakeRTFProps();
    doc.SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    auto t0 = Clock::now();
    {
        // The stream lives only in this block, which closes before t1, so its destruction is
        // counted in the load time.
        TQzMemoryStream in(std::move(rtf));
        TQzLoadParams params;
        params.FormatName = "RTF";
        QzLoadFromStream(doc, in, params);
    }
    auto t1 = Clock::now();
    t.load = Ms(t0, t1);
    TQzRTFDataCursor& c = doc.Cursor();
    c.SetRTFData(doc.Body());
    // The undo stack starts empty before the bold step, so that step records only its own change.
    doc.UndoClear();
    t0 = Clock::now();
    c.SelectAll(doc.Body());
    c.SelectedTextAttr().IncludeStyle(afsBold);
    t1 = Clock::now();
    t.bold = Ms(t0, t1);
    c.HideSelection();
    // Clearing again drops the bold step, so the undo loop below undoes only the typed characters.
    doc.UndoClear();
    // Typing in the middle of the document, as the editing engine does per key.
    TParagraph* p = doc.Body()->FirstPar();
    // The NextPar check stops the walk at the last paragraph when there are fewer than two
    // paragraphs.
    for (int i = 0; i < pars / 2 && p->NextPar(); ++i) p = p->NextPar();
    // Offset 5 is always inside the paragraph, because each sentence starts with "Paragraph"
    // followed by a number.
    c.MoveTo(p, 5);
    t0 = Clock::now();
    for (int k = 0; k < kKeys; ++k) {
        TParagraph* ap = c.active_paragraph;
        const int at = c.active_posinpar;
        const char16_t ch = static_cast<char16_t>(u'a' + k % 26);
        // Each new character takes the formatting index of the character before it, or of
        // character 0 at the start of a paragraph, masked to QzCF_IndexMask.
        ap->Insert(at, std::u16string_view(&ch, 1), ap->CharAttrWord(std::max(at - 1, 0)) & QzCF_IndexMask);
        doc.UndoSaveTextInput(ap, at, 1);
        c.MoveTo(ap, at + 1);
        // With 10,000 keys this closes 1,666 levels, and the last four keys stay in the open
        // level.
        if (k % 6 == 5) doc.NewUndolevel();  // a step per word, as an editor groups typing
    }
    t1 = Clock::now();
    t.type = Ms(t0, t1);
    // The stack is measured before undo runs, while it still holds every keystroke.
    bytesPerKey = static_cast<double>(doc.UndoStack().MemoryUsage()) / kKeys;
    t0 = Clock::now();
    while (doc.CanUndo()) doc.Undo();
    t1 = Clock::now();
    t.undo = Ms(t0, t1);
    return t;
}

Times WithQt(int pars) {
    Times t;
    QString html = QStringLiteral("<html><body style=\"font-family:'Times New Roman'; font-size:12pt\">");
    for (int i = 0; i < pars; ++i) html += QStringLiteral("<p>") + QString::fromStdString(Sentence(i)) + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    QTextDocument doc;
    auto t0 = Clock::now();
    doc.setHtml(html);
    auto t1 = Clock::now();
    t.load = Ms(t0, t1);
    // As in Ours, the load is removed from the undo history, so each stack holds only the timed
    // step that follows.
    doc.clearUndoRedoStacks();
    t0 = Clock::now();
    {
        QTextCursor c(&doc);
        c.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        c.mergeCharFormat(f);
    }
    t1 = Clock::now();
    t.bold = Ms(t0, t1);
    doc.clearUndoRedoStacks();
    // Qt's cursor goes to the same middle paragraph and offset 5 that Ours uses, so both type at
    // the same place.
    QTextCursor c(doc.findBlockByNumber(pars / 2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    t0 = Clock::now();
    for (int k = 0; k < kKeys; ++k) c.insertText(QString(QChar(u'a' + k % 26)));
    t1 = Clock::now();
    t.type = Ms(t0, t1);
    t0 = Clock::now();
    while (doc.isUndoAvailable()) doc.undo();
    t1 = Clock::now();
    t.undo = Ms(t0, t1);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is set before QGuiApplication exists, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and that value is raised to 1 paragraph.
    const int pars = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    double bytesPerKey = 0;
    const Times o = Ours(pars, bytesPerKey);
    const Times q = WithQt(pars);
    std::printf("edit_bench: %d paragraphs, %d keystrokes\n", pars, kKeys);
    std::printf("%-22s %12s %12s %8s\n", "", "lumvex ms", "Qt ms", "ratio");
    // The ratio is ours / Qt, and it is 0 when Qt's time is 0, to avoid dividing by zero.
    auto row = [](const char* name, double a, double b) { std::printf("%-22s %12.1f %12.1f %8.2f\n", name, a, b, b > 0 ? a / b : 0.0); };
    row("load (RTF / setHtml)", o.load, q.load);
    row("bold whole document", o.bold, q.bold);
    row("type 10,000 keys", o.type, q.type);
    row("undo all typing", o.undo, q.undo);
    std::printf("undo memory: %.1f bytes per keystroke (goal <= 64)\n", bytesPerKey);
    return 0;
}
