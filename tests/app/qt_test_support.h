// Shared pieces of the offscreen Qt tests: a prompt port that answers by script, a temporary tree.
#pragma once

#include "app/viewer_prompts.h"
#include "support/temp_tree.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace lumvex::test {

// Answers message boxes, file pickers and the viewer's dialogs as the test says, and
// records what was asked.
class ScriptedPrompts : public IViewerPrompts {
public:
    bool Confirm(QWidget*, const QString& text) override {
        asked << text;
        return confirmAnswer;
    }
    void ShowError(QWidget*, const QString& text) override { errors << text; }
    QStringList OpenFileNames(QWidget*, const QString&, const QString& filter) override {
        filters << filter;
        return files;
    }

    void Inform(QWidget*, const QString& text) override { infos << text; }
    TFindRequest FindDialog(QWidget*, const QString& caption, bool replace, TViewerSearchOptions& options) override {
        captions << caption;
        prefills << options.SearchText;
        if (!find) return {};
        options.SearchText = find->SearchText;
        options.ReplaceText = find->ReplaceText;
        options.MatchCase = find->MatchCase;
        options.WholeWord = find->WholeWord;
        return {true, replace && replaceAll};
    }
    std::optional<qint64> AskLineNumber(QWidget*, int maxDigits) override {
        lastMaxDigits = maxDigits;
        return lineNumber;
    }
    std::optional<QString> InputBox(QWidget*, const QString& title, const QString& prompt,
                                    const QString& proposal) override {
        captions << title + "|" + prompt;
        prefills << proposal;
        return input;
    }
    QString OpenFileName(QWidget*) override { return openFile; }
    QString SaveFileName(QWidget*, const QString& preset) override {
        prefills << preset;
        return saveFile;
    }
    bool RunDialog(QDialog& dialog) override { return dialogScript && dialogScript(dialog); }
    bool ChooseFont(QWidget*, QFont& font) override {
        if (!chosenFont) return false;
        font = *chosenFont;
        return true;
    }
    void Beep() override { ++beeps; }
    std::optional<QString> EditScheme(QWidget*, int, const QString& text) override {
        prefills << text;
        return editedScheme;
    }

    bool confirmAnswer = false;
    QStringList files;  // what the file-open dialog returns
    QStringList asked, errors, filters, infos, captions, prefills;
    std::optional<TViewerSearchOptions> find;   // the find dialog's answer; none: cancelled
    bool replaceAll = false;
    std::optional<qint64> lineNumber;
    std::optional<QString> input;
    QString openFile, saveFile;
    std::function<bool(QDialog&)> dialogScript;  // fills and confirms a dialog; none: cancelled
    std::optional<QFont> chosenFont;
    std::optional<QString> editedScheme;  // the scheme editor's result; none: cancelled
    int lastMaxDigits = 0;
    int beeps = 0;
};

// A temporary tree that also gives its root as a QString.
class TempDir : public TempTree {
public:
    QString QRoot() const { return QString::fromStdString(Root()); }
};

}  // namespace lumvex::test
