// The program entry: word-processor mode or the search workspace with its windows in order.
#include "app/program.h"

#include "app/main_form.h"
#include "app/model/settings.h"
#include "app/side_windows.h"
#include "editor/edit_form.h"
#include "search/ui/search_form.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumvex {

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

QString DefaultSettingsPath() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QFileInfo dirInfo(exeDir);
    const std::string path =
        SettingsFilePath(Env("LUMVEX_INI"), exeDir.toStdString(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString(),
                         dirInfo.isDir() && dirInfo.isWritable(), Env("XDG_CONFIG_HOME"), Env("HOME"));
    return QString::fromStdString(path);
}

bool IsWordProcessorMode(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "-qz") == 0; }

int LumvexMain(int argc, char** argv) {
    QApplication app(argc, argv);
    // Word-processor mode: exactly "-qz" (any other case is the normal mode).
    if (IsWordProcessorMode(argc, argv)) {
        QApplication::setApplicationName("lumvex");
        QApplication::setApplicationDisplayName("Lumvex");
        QStringList files = QApplication::arguments().mid(2);
        return QzRunWordProcessor(files);
    }
    QApplication::setApplicationName("lumvex");
    QApplication::setApplicationDisplayName("Lumvex");

    QStringList args = QApplication::arguments();
    args.removeFirst();

    // The dialog comes first: the main window's creation writes the command line into it.
    auto* searchForm = new TQzFileSearchForm();
    TMainFormOptions options;
    options.Args = args;
    options.IniPath = DefaultSettingsPath();
    TMainForm mainForm(searchForm, options);
    TLogForm logForm(&mainForm);
    TSchemeEditDlg schemeEdit(&mainForm);
    TAbbrevForm abbrevForm(&mainForm);
    TAboutForm aboutForm(&mainForm);
    mainForm.show();
    return app.exec();
}

}  // namespace lumvex
