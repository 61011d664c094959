// TQzCustomRichText: dialogs, the save question, format choice by extension and the state pushes to its partners.
#include "editor/rich_text.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include "document/text_finder.h"
#include "editor/editor_dialogs.h"

namespace lumvex {

namespace {
// Produces the UTF-16 text the finder works on.
std::u16string U16(const QString& s) { return s.toStdU16String(); }
// The component the shared find and replace dialogs work for (their handler points at it).
TQzCustomRichText* gFindTarget = nullptr;
}  // namespace

// Marks the dialogs this component offers. The bit index is the TQzCustomRtfEditDialog number.
TQzCustomRichText::TQzCustomRichText(QWidget* parent) : TQzCustomRtfEdit(parent) {
    resize(100, 100);
    for (int d : {qzStartPrint, qzdiaPrint, qzdiaPrinterSetup, qzStartSave, qzdiaSaveAs, qzdiaLoad, qzdiaCanClose,
                  qzStartNewDocument, qzEditHyperlink, qzdiaFind, qzdiaReplace, qzdiaEditMergefield, qzdiaFontSelect})
        AvailableDialogs.set(static_cast<std::size_t>(d));
}

// Unlinks every partner so none keeps a pointer to this component. For the toolbar, this also
// calls SetEditor(nullptr) and drops its connections.
TQzCustomRichText::~TQzCustomRichText() {
    SetQzToolBar(nullptr);
    SetQzRuler(nullptr);
    SetVRuler(nullptr);
    SetQzGutter(nullptr);
    SetActionList(nullptr);
    SetActionList2(nullptr);
    if (gFindTarget == this) {
        Dialogs().RetargetFindReplace(nullptr);  // the dialogs must not call a freed component
        gFindTarget = nullptr;
    }
}

// A process-wide hook that is empty until assigned. When it is set, LoadEx with useConverter hands
// the whole load to it and answers its result.
std::function<bool(TQzCustomRichText&, const QString&)>& TQzCustomRichText::GlobalConverter() {
    static std::function<bool(TQzCustomRichText&, const QString&)> hook;
    return hook;
}

// ------------------------------------------------------------------ partners

void TQzCustomRichText::Unlink(QObject* gone) {
    // Runs on the toolbar's destroyed signal, so later state pushes skip the freed toolbar.
    if (gone == FToolBarCtrl) IToolBar = nullptr;
    // The QPointers clear themselves.
}

// Linking the same toolbar again does nothing. The old toolbar is told to unlink and its signals
// are disconnected. A QObject without IQzCustomToolCtrlInterface is stored but receives no pushes,
// because IToolBar stays null.
void TQzCustomRichText::SetQzToolBar(QObject* toolbar) {
    if (FToolBarCtrl == toolbar) return;
    if (IToolBar) IToolBar->SetEditor(nullptr);
    if (FToolBarCtrl) disconnect(FToolBarCtrl, nullptr, this, nullptr);
    FToolBarCtrl = toolbar;
    IToolBar = dynamic_cast<IQzCustomToolCtrlInterface*>(toolbar);
    if (toolbar) {
        connect(toolbar, &QObject::destroyed, this, [this](QObject* o) { Unlink(o); });
        if (IToolBar) IToolBar->SetEditor(this);
    }
}

namespace {
// Works like SetQzToolBar without a signal connection. The slot is a QPointer, so a destroyed
// partner reads as null, and dynamic_cast of null skips the SetEditor call.
template <class Link>
void Relink(TQzCustomRichText* self, QPointer<QObject>& slot, QObject* widget) {
    if (slot == widget) return;
    if (auto* old = dynamic_cast<Link*>(slot.data())) old->SetEditor(nullptr);
    slot = widget;
    if (auto* now = dynamic_cast<Link*>(widget)) now->SetEditor(self);
}
}  // namespace

void TQzCustomRichText::SetQzRuler(QObject* ruler) { Relink<IQzRulerLink>(this, FRuler, ruler); }
void TQzCustomRichText::SetVRuler(QObject* ruler) { Relink<IQzRulerLink>(this, FVRuler, ruler); }
void TQzCustomRichText::SetQzGutter(QObject* gutter) { Relink<IQzGutterLink>(this, FGutter, gutter); }
// Action lists are not told of the link; they read the state when UpdateFrom is called.
void TQzCustomRichText::SetActionList(QObject* list) { FActionList = list; }
void TQzCustomRichText::SetActionList2(QObject* list) { FActionList2 = list; }

// Paste counts as possible when the clipboard holds any format at all. Action lists are refreshed
// here only when UpdateActionStateAtOnce is set.
void TQzCustomRichText::EditStateChanged() {
    TQzCustomRtfEdit::EditStateChanged();
    if (IToolBar) {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        const bool canPaste = clip && !clip->formats().isEmpty();
        IToolBar->UpdateEditState(canPaste, RTFData().Cursor().IsSelected(true), Readonly());
    }
    if (UpdateActionStateAtOnce)
        for (QObject* l : {FActionList.data(), FActionList2.data()})
            if (auto* a = dynamic_cast<IQzActionListLink*>(l)) a->UpdateFrom(*this);
}

void TQzCustomRichText::UndoStateChanged() {
    TQzCustomRtfEdit::UndoStateChanged();
    if (IToolBar) IToolBar->UpdateUndoState(CanUndo(), CanRedo());
}

// Character changes also refresh paragraph attributes and both rulers, since the cursor may now be
// in another paragraph. The user callback runs last.
void TQzCustomRichText::CharAttrChanged() {
    if (IToolBar) {
        IToolBar->UpdateCharAttr();
        IToolBar->UpdateParAttr();
    }
    for (QObject* r : {FRuler.data(), FVRuler.data()})
        if (auto* l = dynamic_cast<IQzRulerLink*>(r)) l->RefreshValues();
    if (OnCharacterAttrChange) OnCharacterAttrChange(*this);
}

void TQzCustomRichText::ZoomChanged() {
    TQzCustomRtfEdit::ZoomChanged();
    if (IToolBar) IToolBar->UpdateZoom(CurrentZooming());
}

void TQzCustomRichText::FocusValuesChanged() { PushFocusValues(); }

// Makes this component the one the partners follow. It refreshes the action lists and rulers,
// points the toolbar at itself, and retargets the shared find dialogs. gFindTarget records this so
// the destructor can detach the dialogs. The last two calls push the attribute and edit state.
void TQzCustomRichText::PushFocusValues() {
    for (QObject* l : {FActionList.data(), FActionList2.data()})
        if (auto* a = dynamic_cast<IQzActionListLink*>(l)) a->UpdateFrom(*this);
    for (QObject* r : {FRuler.data(), FVRuler.data()})
        if (auto* l = dynamic_cast<IQzRulerLink*>(r)) l->RefreshValues();
    if (IToolBar) IToolBar->SetEditor(this);
    Dialogs().RetargetFindReplace([this](const TQzFindCommand& c) { HandleFind(c); });
    gFindTarget = this;
    CharAttrChanged();
    EditStateChanged();
}

// ------------------------------------------------------------------ dialogs

bool TQzCustomRichText::OpenDialog(int n, const QString& p) {
    bool result = false;
    bool handled = false;
    // OnOpenDialog gets the first chance. If it answers true, its result stands and the built-in
    // switch is skipped.
    if (OnOpenDialog) handled = OnOpenDialog(*this, n, p, result);
    if (!handled) {
        switch (n) {
            case qzStartPrint: result = PrintDialog(QStringLiteral("@@DEFAULT@@")); break;
            case qzdiaPrint: result = PrintDialog(); break;
            case qzdiaPrinterSetup: result = PrinterSetup(); break;
            case qzStartSave: result = Save(); break;
            case qzdiaSaveAs: result = SaveAs(); break;
            case qzdiaLoad: result = Load(); break;
            case qzdiaCanClose: result = CanClose(); break;
            case qzStartNewDocument:
                NewDocument();
                result = true;
                break;
            case qzdiaFind:
                FindDialog(p);
                result = true;
                break;
            case qzdiaReplace:
                ReplaceDialog(p);
                result = true;
                break;
            case qzdiaFontSelect: result = FontSelect(); break;
            default:
                // Hyperlink, merge-field and graphic dialogs and the dialogs of a dialog
                // collection are not part of this program.
                result = false;
                break;
        }
    }
    // Runs after every dialog, handled or not, because a dialog may change the text, selection or
    // focus.
    PushFocusValues();
    FNeedAfterExecuteAction = false;
    if (AfterExecuteAction) AfterExecuteAction(*this);
    return result;
}

// An unmodified document closes without asking. Yes answers Save's result, so a cancelled or
// failed save keeps the window open. No clears the modified flag so later checks do not ask again.
bool TQzCustomRichText::CanClose() {
    if (!Modified()) return true;
    const QString title = QGuiApplication::applicationDisplayName();
    switch (Dialogs().AskYesNoCancel(this, title, QStringLiteral("Save changed text?"))) {
        case TQzAnswer::Yes: return Save();
        case TQzAnswer::No: SetModified(false); return true;
        case TQzAnswer::Cancel: return false;
    }
    return false;
}

// An empty filter means the default filter for CustomFormat.
QString TQzCustomRichText::Filter(const QString& given) const {
    return given.isEmpty() ? QString::fromStdString(QzDefaultFilter(CustomFormat)) : given;
}

bool TQzCustomRichText::Load(const QString& startDir, const QString& filter) { return LoadEx(startDir, filter, true); }

// Refuses when the load dialog is disabled, the text is read-only, another file dialog is running,
// or Changing() refuses. FIOLocked blocks Load and Insert from starting again during the dialog. A
// failed load shows the reason and keeps the old LastFileName.
bool TQzCustomRichText::LoadEx(const QString& startDir, const QString& filter, bool useConverter) {
    if ((SecurityOptions & qzsDisableLoadDialog) || Readonly() || FIOLocked || !Changing()) return false;
    if (useConverter && GlobalConverter()) return GlobalConverter()(*this, InitialDir);
    // A non-empty DefaultIOFormat overrides TextLoadFormat.
    const std::string f = DefaultIOFormat.empty() ? TextLoadFormat : DefaultIOFormat;
    TQzFileDialogRequest req;
    req.Caption = QStringLiteral("Open");
    req.StartDir = startDir.isEmpty() ? InitialDir : startDir;
    req.Filter = Filter(filter);
    req.FilterIndex = QzLoadFilterIndex(req.Filter.toStdString(), f, CustomFormat);
    FIOLocked = true;
    const bool wasEnabled = isEnabled();
    const TQzFileDialogAnswer a = Dialogs().OpenFile(this, req);
    FIOLocked = false;
    setEnabled(wasEnabled);
    if (a.FileName.isEmpty()) return false;
    QString error;
    if (!LoadFromFile(a.FileName, QzLoadFormatAfterDialog(f), &error)) {
        Dialogs().ShowError(this, error);
        return false;
    }
    LastFileName = a.FileName;
    return true;
}

// Uses the same guards as LoadEx. An empty format after the dialog means "AUTO". LastFileName is
// left alone, since the inserted file does not become the document's file.
bool TQzCustomRichText::Insert(const QString& startDir, const QString& filter) {
    if ((SecurityOptions & qzsDisableLoadDialog) || Readonly() || FIOLocked || !Changing()) return false;
    const std::string f = DefaultIOFormat.empty() ? TextLoadFormat : DefaultIOFormat;
    TQzFileDialogRequest req;
    req.Caption = QStringLiteral("Insert file");
    req.StartDir = startDir.isEmpty() ? InitialDir : startDir;
    req.Filter = Filter(filter);
    req.FilterIndex = QzInsertFilterIndex(req.Filter.toStdString(), f, LastFileName.toStdString());
    FIOLocked = true;
    const TQzFileDialogAnswer a = Dialogs().OpenFile(this, req);
    FIOLocked = false;
    if (a.FileName.isEmpty()) return false;
    QString error;
    std::string fmt = QzLoadFormatAfterDialog(f);
    if (!InsertFromFile(a.FileName, fmt.empty() ? "AUTO" : fmt, &error)) {
        Dialogs().ShowError(this, error);
        return false;
    }
    return true;
}

// Without a file name yet, this falls through to SaveAs. The modified flag is cleared only after a
// successful write.
bool TQzCustomRichText::Save(const QString& startDir, const QString& filter) {
    if (LastFileName.isEmpty()) return SaveAs(startDir, filter);
    QString error;
    if (!SaveToFile(LastFileName, {}, &error)) {
        Dialogs().ShowError(this, error);
        return false;
    }
    SetModified(false);
    return true;
}

// Proposes the full last path when InitialDir is empty, and otherwise only its file name so the
// dialog starts in InitialDir. QzSaveAsTarget derives the final name and format from the chosen
// name and filter, and that final name is what LastFileName keeps.
bool TQzCustomRichText::SaveAs(const QString& startDir, const QString& filter) {
    if (SecurityOptions & qzsDisableSaveDialog) return false;
    const std::string f = DefaultIOFormat.empty() ? TextSaveFormat : DefaultIOFormat;
    TQzFileDialogRequest req;
    req.Caption = QStringLiteral("Save as");
    req.Filter = Filter(filter);
    req.StartDir = startDir.isEmpty() ? InitialDir : startDir;
    req.FileName = InitialDir.isEmpty() ? LastFileName : QFileInfo(LastFileName).fileName();
    const TQzSaveAsPreset preset = QzSaveAsPreset(req.Filter.toStdString(), f, req.FileName.toStdString(), CustomFormat);
    req.FilterIndex = preset.FilterIndex;
    req.DefaultExt = QString::fromStdString(preset.DefaultExt);
    const TQzFileDialogAnswer a = Dialogs().SaveFile(this, req);
    if (a.FileName.isEmpty()) return false;
    const TQzSaveAsTarget t = QzSaveAsTarget(a.FileName.toStdString(), a.FilterIndex, req.Filter.toStdString(), f, CustomFormat);
    const QString name = QString::fromStdString(t.FileName);
    QString error;
    if (!SaveToFile(name, t.Format, &error)) {
        Dialogs().ShowError(this, error);
        return false;
    }
    LastFileName = name;
    SetModified(false);
    return true;
}

bool TQzCustomRichText::PrintDialog(const QString&) { return false; }
bool TQzCustomRichText::PrinterSetup() { return false; }

// Answers whether a font was chosen. The dialog starts from a default QFont with neither hint set.
bool TQzCustomRichText::FontSelect() {
    if (!Changing()) return false;
    const std::optional<QFont> font = Dialogs().ChooseFont(this, QFont(), false, false);
    // Applying the font goes through the attribute commands of the toolbar's dispatch.
    return font.has_value();
}

void TQzCustomRichText::FindDialog(const QString& initial) {
    // "@SELECTED@" stands for the selected text, cut to 60 characters.
    QString text = initial == QLatin1String("@SELECTED@") ? SelText().left(60) : initial;
    Dialogs().ShowFindReplace(this, false, text, [this](const TQzFindCommand& c) { HandleFind(c); });
    gFindTarget = this;
}

void TQzCustomRichText::ReplaceDialog(const QString& initial) {
    QString text = initial == QLatin1String("@SELECTED@") ? SelText().left(60) : initial;
    Dialogs().ShowFindReplace(this, true, text, [this](const TQzFindCommand& c) { HandleFind(c); });
    gFindTarget = this;
}

// Routes a dialog request to the search methods. Replace All reports its count through
// OnSearchReplaceMessage, and Closed sets FIgnoreNextClick.
void TQzCustomRichText::HandleFind(const TQzFindCommand& c) {
    switch (c.Kind) {
        case TQzFindCommand::FindNext: FindText(c.FindText, c.Down, c.WholeWord, c.MatchCase); break;
        case TQzFindCommand::Replace: ReplaceText(c.FindText, c.ReplaceText, c.WholeWord, c.MatchCase); break;
        case TQzFindCommand::ReplaceAll: {
            const int n = ReplaceAllText(c.FindText, c.ReplaceText, c.WholeWord, c.MatchCase);
            if (OnSearchReplaceMessage) OnSearchReplaceMessage(*this, n, QStringLiteral("%1 replacements").arg(n));
            break;
        }
        case TQzFindCommand::Closed: FIgnoreNextClick = true; break;
    }
}

// Searches from the selection's end when going down or its start when going up, and otherwise from
// the cursor. Because a match becomes the selection, repeated Find Next moves past it. Empty text
// answers false with no message.
bool TQzCustomRichText::FindText(const QString& text, bool down, bool wholeWord, bool matchCase) {
    if (text.isEmpty()) return false;
    TQzRTFDataCursor& cur = RTFData().Cursor();
    TQzTextFinder& f = cur.Finder();
    f.Clear();
    f.FWholeWord = wholeWord;
    f.FCaseSensitive = matchCase;
    int pos = 0;
    TParagraph* from = nullptr;
    if (cur.IsSelected(true)) from = down ? cur.GetBlockEnd(pos) : cur.GetBlockStart(pos);
    else {
        from = cur.active_paragraph;
        pos = cur.active_posinpar;
    }
    if (!from) return false;
    f.FFindPar = from;
    f.FFindPosInPar = pos;
    const bool found = down ? f.Next(U16(text)) : f.prev(U16(text));
    if (!found) {
        if (OnSearchReplaceMessage) OnSearchReplaceMessage(*this, 0, QStringLiteral("Search string '%1' not found").arg(text));
        return false;
    }
    // Selects the match, scrolls it into view, notifies OnChangeSelection and repaints.
    f.SelectText();
    ShowCursor();
    if (OnChangeSelection) OnChangeSelection(*this);
    viewport()->update();
    return true;
}

// Replaces only when the selection equals the search text, ignoring case unless matchCase is set.
// Example: with "Foo" selected, text "foo" and matchCase off, the selection is replaced. Either
// way, it then searches down for the next match, so a first Replace just finds one.
bool TQzCustomRichText::ReplaceText(const QString& text, const QString& with, bool wholeWord, bool matchCase) {
    const QString sel = SelText();
    const bool same = matchCase ? sel == text : sel.compare(text, Qt::CaseInsensitive) == 0;
    if (same && !text.isEmpty() && Changing()) {
        TQzRTFDataCursor& cur = RTFData().Cursor();
        // An empty replacement deletes the selection as one undo level.
        if (with.isEmpty()) {
            StartUndolevel();
            cur.ClearSelection();
            EndUndolevel();
            NewUndolevel();
            ChangeApplied();
        } else {
            QMimeData m;
            m.setText(with);
            InsertMimeData(m, qzPasteAsText);  // replaces the selection
        }
    }
    return FindText(text, true, wholeWord, matchCase);
}

// Wraps the whole replacement in one undo level and calls ChangeApplied only when something was
// replaced. Empty text or a refused Changing() answers 0.
int TQzCustomRichText::ReplaceAllText(const QString& text, const QString& with, bool wholeWord, bool matchCase) {
    if (text.isEmpty() || !Changing()) return 0;
    TQzTextFinder& f = RTFData().Cursor().Finder();
    f.Clear();
    f.FWholeWord = wholeWord;
    f.FCaseSensitive = matchCase;
    StartUndolevel();
    const int n = f.ReplaceAllW(U16(text), U16(with));
    EndUndolevel();
    NewUndolevel();
    if (n > 0) ChangeApplied();
    return n;
}

void TQzCustomRichText::NewDocument() {
    Clear();
    ShowCursor();
}

}  // namespace lumvex
