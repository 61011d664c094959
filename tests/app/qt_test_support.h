// Shared pieces of the offscreen Qt tests: a prompt port that answers by script, a temporary tree.
#pragma once

#include "search/ui/prompt_port.h"
#include "support/temp_tree.h"

#include <QStringList>

#include <string>

namespace lumvex::test {

// Answers message boxes and file pickers as the test says, and records what was asked.
class ScriptedPrompts : public IPromptPort {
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

    bool confirmAnswer = false;
    QStringList files;  // what the file-open dialog returns
    QStringList asked, errors, filters;
};

// A temporary tree that also gives its root as a QString.
class TempDir : public TempTree {
public:
    QString QRoot() const { return QString::fromStdString(Root()); }
};

}  // namespace lumvex::test
