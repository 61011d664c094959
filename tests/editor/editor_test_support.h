// Shared pieces of the editor tests: a dialog port that answers by script, files in a temporary folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "editor/editor_dialogs.h"

namespace lumvex::test {

// Records every question, error, file request and find window opened, and answers with the preset
// answer (Cancel unless changed) and file. The font and colour choosers always decline.
class ScriptedDialogs : public IQzEditorDialogs {
public:
    TQzAnswer AskYesNoCancel(QWidget*, const QString&, const QString& text) override {
        questions << text;
        return answer;
    }
    void ShowError(QWidget*, const QString& text) override { errors << text; }
    TQzFileDialogAnswer OpenFile(QWidget*, const TQzFileDialogRequest& r) override {
        requests.push_back(r);
        return file;
    }
    TQzFileDialogAnswer SaveFile(QWidget*, const TQzFileDialogRequest& r) override {
        requests.push_back(r);
        return file;
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&, bool, bool) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return std::nullopt; }
    void ShowFindReplace(QWidget*, bool replace, const QString& initial, TQzFindHandler h) override {
        // Entries read "find:" or "replace:" followed by the initial text. The handler is kept so
        // a test can drive the search.
        findOpened << (replace ? "replace:" : "find:") + initial;
        handler = std::move(h);
    }
    void RetargetFindReplace(TQzFindHandler h) override { handler = std::move(h); }

    TQzAnswer answer = TQzAnswer::Cancel;
    TQzFileDialogAnswer file;
    QStringList questions, errors, findOpened;
    std::vector<TQzFileDialogRequest> requests;
    TQzFindHandler handler;
};

// A temporary folder with files written into it.
class TempFiles {
public:
    // Returns the full path inside the temporary folder. The file closes when f goes out of scope,
    // so the bytes are on disk once the path is returned.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // QTemporaryDir removes the folder and its files when the object is destroyed.
    QTemporaryDir dir_;
};

// The text is "Hello bold world" with "bold" in bold, followed by "Second line". The tests rely on
// "bold" starting at offset 6.
inline const QByteArray kSmallRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b bold} world\\par Second line\\par}";

}  // namespace lumvex::test
