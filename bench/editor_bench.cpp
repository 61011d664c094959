// The word processor window's control on a generated 500-page document: time from a key event to the
// painted frame (median, 99th percentile) in the middle of the text beside a QTextEdit holding the same
// text, and opening the document to the first painted page beside LibreOffice's conversion to PDF.
//   build/bin/editor_bench [KEYS]      (runs offscreen unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/rich_text.h"
#include "layout/document_layout.h"

namespace {

// About 500 pages of 12-point text: 5400 paragraphs of about 300 characters (as bench/layout_big.sh).
void Generate(std::string& rtf, QString& plain) {
    static const char* words[] = {"alpha", "beta", "gamma", "delta", "search", "folder", "layout", "document",
                                  "engine", "line", "text", "page", "paragraph"};
    std::mt19937 rng(1);
    rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw12240\\paperh15840"
          "\\margl1440\\margr1440\\margt1440\\margb1440\\f0\\fs24\n";
    for (int i = 0; i < 5400; ++i) {
        std::string s;
        const size_t target = 290 + rng() % 20;
        while (s.size() < target) s += (s.empty() ? "" : " ") + std::string(words[rng() % 13]);
        rtf += "\\pard " + s + "\\par\n";
        plain += QString::fromStdString(s) + (i + 1 < 5400 ? "\n" : "");
    }
    rtf += "}\n";
}

struct TStats {
    double median = 0, p99 = 0;
};

TStats Stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {};
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

// Key event to painted frame, in milliseconds, for each of keys keystrokes.
std::vector<double> Keystrokes(QWidget* target, QWidget* viewport, int keys) {
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < keys; ++i) {
        const QChar c = QChar('a' + i % 26);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        t.start();
        QApplication::sendEvent(target, &press);
        viewport->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    QTemporaryDir dir;
    std::string rtf;
    QString plain;
    Generate(rtf, plain);
    const QString path = dir.filePath("pages500.rtf");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(rtf.data(), static_cast<qint64>(rtf.size()));
    }

    // Opening: load, format and paint the first page.
    lumvex::TQzRichText rt;
    rt.resize(1013, 694);
    rt.show();
    QApplication::processEvents();
    QElapsedTimer open;
    open.start();
    QString error;
    if (!rt.LoadFromFile(path, {}, &error)) {
        std::fprintf(stderr, "editor_bench: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    rt.viewport()->repaint();
    const double openMs = open.nsecsElapsed() / 1e6;
    std::printf("document: %lld bytes of RTF, %d pages\n", static_cast<long long>(rtf.size()), rt.Layout().PageCount());
    std::printf("open to first painted page: %.1f ms\n", openMs);

    rt.SetSelection(static_cast<int>(plain.size() / 2), 0);
    rt.setFocus();
    const TStats ours = Stats(Keystrokes(&rt, rt.viewport(), keys));

    QTextEdit te;
    te.resize(1013, 694);
    te.show();
    te.setPlainText(plain);
    QTextCursor cur = te.textCursor();
    cur.setPosition(static_cast<int>(plain.size() / 2));
    te.setTextCursor(cur);
    te.ensureCursorVisible();
    QApplication::processEvents();
    const TStats peer = Stats(Keystrokes(&te, te.viewport(), keys));
    std::printf("typing in the middle, key to painted frame (%d keys):\n", keys);
    std::printf("  lumvex    median %.3f ms, p99 %.3f ms\n", ours.median, ours.p99);
    std::printf("  QTextEdit median %.3f ms, p99 %.3f ms\n", peer.median, peer.p99);
    std::printf("  ratio lumvex / QTextEdit: median %.2f, p99 %.2f (goal <= 1)\n", ours.median / std::max(peer.median, 1e-9),
                ours.p99 / std::max(peer.p99, 1e-9));

    // LibreOffice's conversion of the same file to PDF, with a profile of its own.
    QProcess soffice;
    const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
    QElapsedTimer peerTimer;
    peerTimer.start();
    soffice.start("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "--outdir",
                              dir.filePath("pdf"), path});
    if (!soffice.waitForFinished(600000) || soffice.exitCode() != 0) {
        std::printf("soffice: not run (%s)\n", soffice.errorString().toLocal8Bit().constData());
        return 0;
    }
    const double peerMs = peerTimer.nsecsElapsed() / 1e6;
    std::printf("soffice --convert-to pdf: %.1f ms\n", peerMs);
    std::printf("ratio soffice / lumvex open: %.1f x (goal >= 10)\n", peerMs / std::max(openMs, 1e-9));
    return 0;
}
