// TQzCustomRichText and TQzRichText: the editing control with dialogs, format choice by extension, the save question and its partners.
#pragma once

#include <QPointer>
#include <QString>

#include <bitset>
#include <functional>
#include <string>

#include "editor/edit_links.h"
#include "editor/editor_dialogs.h"
#include "editor/rich_text_rules.h"
#include "editor/rtf_edit.h"

namespace lumvex {

class TQzCustomRichText : public TQzCustomRtfEdit {
    Q_OBJECT
public:
    explicit TQzCustomRichText(QWidget* parent = nullptr);
    ~TQzCustomRichText() override;

    QString InitialDir, InitialStyleDir, InitialGraphicDir;
    // Overrides the load and save formats of the dialogs when set.
    std::string DefaultIOFormat;
    // A format registered by the application besides the built-in ones (none by default).
    TQzCustomFormat CustomFormat;
    // The dialogs this component offers (numbers of TQzCustomRtfEditDialog).
    std::bitset<kQzDialogCount> AvailableDialogs;
    bool UpdateActionStateAtOnce = false;
    std::function<void(TQzCustomRichText&)> AfterExecuteAction, OnCharacterAttrChange;
    // A load hook of the whole application (a converter): does the whole load when set and
    // the load asks for converters; answers whether it loaded.
    static std::function<bool(TQzCustomRichText&, const QString& initialDir)>& GlobalConverter();

    // --- partners; each is unlinked when its widget is destroyed
    void SetQzToolBar(QObject* toolbar);
    QObject* QzToolBar() const { return FToolBarCtrl; }
    void SetQzRuler(QObject* ruler);
    QObject* QzRuler() const { return FRuler; }
    void SetVRuler(QObject* ruler);
    void SetQzGutter(QObject* gutter);
    void SetActionList(QObject* list);
    void SetActionList2(QObject* list);

    // --- dialogs
    // Runs dialog number n (0..36) with parameter p; the editor's dialog hook is asked first.
    bool OpenDialog(int n, const QString& p = {});
    // Whether the window may close: "Save changed text?" when the document is modified.
    bool CanClose();
    bool Load(const QString& startDir = {}, const QString& filter = {});
    bool LoadEx(const QString& startDir, const QString& filter, bool useConverter);
    bool Insert(const QString& startDir = {}, const QString& filter = {});
    bool Save(const QString& startDir = {}, const QString& filter = {});
    bool SaveAs(const QString& startDir = {}, const QString& filter = {});
    // Printing comes with the print support; until then both refuse.
    bool PrintDialog(const QString& pageRange = {});
    bool PrinterSetup();
    bool FontSelect();
    void FindDialog(const QString& initial = {});
    void ReplaceDialog(const QString& initial = {});
    // Clears the document and forgets the file name (dialog 7).
    void NewDocument();
    // The text search of the find dialog: from the cursor (behind the selection going down),
    // selects the hit; false when there is none.
    bool FindText(const QString& text, bool down, bool wholeWord, bool matchCase);
    // Replaces the selection when it is the search text, then finds the next hit; ReplaceAll
    // answers the number of replacements.
    bool ReplaceText(const QString& text, const QString& with, bool wholeWord, bool matchCase);
    int ReplaceAllText(const QString& text, const QString& with, bool wholeWord, bool matchCase);

    bool IOLocked() const { return FIOLocked; }

protected:
    void EditStateChanged() override;
    void UndoStateChanged() override;
    void CharAttrChanged() override;
    void ZoomChanged() override;
    void FocusValuesChanged() override;

private:
    void Unlink(QObject* gone);
    void PushFocusValues();
    void HandleFind(const TQzFindCommand& command);
    QString Filter(const QString& given) const;

    bool FIOLocked = false;
    bool FNeedAfterExecuteAction = false;
    bool FIgnoreNextClick = false;
    QPointer<QObject> FToolBarCtrl, FRuler, FVRuler, FGutter, FActionList, FActionList2;
    IQzCustomToolCtrlInterface* IToolBar = nullptr;
};

// The form placed on windows.
class TQzRichText : public TQzCustomRichText {
    Q_OBJECT
public:
    using TQzCustomRichText::TQzCustomRichText;
};

}  // namespace lumvex
