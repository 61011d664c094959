// TFileEncodingDlg: path, encoding and signature for "Open with encoding..." and "Save with encoding...".
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumvex {

class IViewerPrompts;

class TFileEncodingDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFileEncodingDlg(IViewerPrompts& prompts, QWidget* parent = nullptr);

    // Returns whether the user confirmed. fileName and codePage are in/out (code page 0
    // for the automatic entry and for the system page); autoDetect tells the automatic entry.
    bool ExecuteOpen(QString& fileName, int& codePage, bool& autoDetect);
    bool ExecuteSave(QString& fileName, bool& signature, int& codePage);

    // One code per list entry: the code page, -1 for automatic, -2 for a separator.
    std::vector<int> CodePages;
    QLineEdit* edPath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* cbEncodings = nullptr;
    QCheckBox* cbPreamble = nullptr;

    // The browse dialog of the mode: given the current path, returns the chosen one or empty.
    std::function<QString(const QString&)> Browse;

private:
    void Fill(bool withAuto, int preset);
    void SelectionChanged(int index);

    IViewerPrompts& prompts_;
    bool FForSave = false;
    int lastIndex_ = 0;
};

}  // namespace lumvex
