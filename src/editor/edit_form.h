// TZorvaneEditForm: the word processor window (toolbar and ruler places, rich-text component, status bar), word-processor mode and opening files.
#pragma once

#include <QMainWindow>
#include <QStringList>

namespace lumvex {

class TQzRichText;
class IQzEditorDialogs;

// The project's address, shown in the word processor's status bar.
inline constexpr const char* kLumvexProjectAddress = "https://lumvex.org";
// The window's design caption.
inline constexpr const char* kQzEditorCaption = "Editor";

class TZorvaneEditForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TZorvaneEditForm(QWidget* parent = nullptr);
    ~TZorvaneEditForm() override;

    // This window is the main window of word-processor mode and loads Args when shown.
    bool LoadParams = false;
    // The command-line arguments after the mode switch: each existing file is opened.
    QStringList Args;

    TQzRichText* QzRichText1 = nullptr;
    // Where the toolbar and the ruler go (filled by their own widgets).
    QWidget* QzToolbar1 = nullptr;
    QWidget* QzRuler1 = nullptr;

    // The most recently created window that still exists (nullptr when it was closed).
    static TZorvaneEditForm* MostRecent();
    // Every word processor window that exists, oldest first.
    static const std::vector<TZorvaneEditForm*>& Windows();
    // The port new windows use for their dialogs (nullptr: the Qt dialogs); not owned.
    static void SetDefaultDialogs(IQzEditorDialogs* dialogs);
    void SetDialogs(IQzEditorDialogs* dialogs);
    IQzEditorDialogs& Dialogs();

    // Loads a file (format detected) and shows its path in the caption; false with the reason.
    bool LoadFile(const QString& path, QString* error = nullptr);
    // Opens path in a new window placed over the most recent one and shows it. On failure the
    // window is discarded, the reason shown through the port, and nullptr answered.
    static TZorvaneEditForm* OpenInNewWindow(const QString& path);
    // Asks every window's save question (the application quits); false when one was cancelled.
    static bool CanCloseAll();

    // "Editor [path]", with "*" while the document is modified.
    void UpdateCaption();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildActions();
    void LoadCommandLine();
    QString FCaptionPath;
    bool FShownOnce = false;
    IQzEditorDialogs* FDialogs = nullptr;
};

// Word-processor mode: the editor window as the main window, the files of args opened.
int QzRunWordProcessor(const QStringList& args);

}  // namespace lumvex
