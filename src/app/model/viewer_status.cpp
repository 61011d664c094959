// The refresh of command states and status panels, computed from a snapshot.
#include "app/model/viewer_status.h"

#include <cstdio>
#include <initializer_list>

namespace lumvex {

namespace {

// These caption groups let UpdateStatus switch whole sets at once: all four are disabled when
// there is no view, and the wrap and always-with-view groups are enabled together when there is
// one.
constexpr std::initializer_list<const char*> kWrapCommands = {"No wrap", "Wrap to ruler", "Wrap to window"};
constexpr std::initializer_list<const char*> kFoldCommands = {
    "Fold all top folds", "Unfold all top folds", "Fold all", "Unfold all", "Fold current top",
    "Fold tops here", "Fold all here", "Unfold tops here", "Unfold all here"};
// kMarkCommands is read only in the no-view branch; with a view, SetMarkStates sets the same eight
// captions one by one.
constexpr std::initializer_list<const char*> kMarkCommands = {
    "Set breakpoint", "Toggle breakpoint", "Set bookmark", "Delete breakpoint", "Change last breakpoint type",
    "Clear breakpoints", "Delete bookmark", "Clear bookmarks"};
constexpr std::initializer_list<const char*> kAlwaysWithView = {
    "Auto indent", "Use tabs", "Show whitespaces", "Show tabs", "Show line ends", "Custom gutter paint",
    "Highlight selected...", "Remove selection highlight..."};

// snprintf truncates rather than overflowing the 64-byte buffer, and a single %lld needs at most
// 20 characters, so each number used here fits whole.
std::string Format(const char* fmt, long long a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// setOk needs a document and the cursor on a line's first row, so on a wrapped continuation row
// every per-line mark command is disabled; the two Clear commands need only a document with some
// mark anywhere.
void SetMarkStates(const TStatusSnapshot& s, TStatusResult& r) {
    const bool setOk = s.HasDocument && s.OnFirstRowOfLine;
    r.Enabled["Set breakpoint"] = setOk;
    r.Enabled["Toggle breakpoint"] = setOk;
    r.Enabled["Set bookmark"] = setOk;
    r.Enabled["Delete breakpoint"] = setOk && s.LineHasBreakpoint;
    r.Enabled["Change last breakpoint type"] = setOk && s.LineHasBreakpoint;
    r.Enabled["Clear breakpoints"] = s.HasDocument && s.HasBreakpoints;
    r.Enabled["Delete bookmark"] = setOk && s.LineHasBookmark;
    r.Enabled["Clear bookmarks"] = s.HasDocument && s.HasBookmarks;
}

}  // namespace

TStatusResult UpdateStatus(const TStatusSnapshot& s) {
    TStatusResult r;
    r.Enabled["Show event log"] = true;
    r.Enabled["Read only"] = true;
    r.Enabled["Save as..."] = true;
    // Save is enabled for a modified or an untitled document, so a new document can be saved
    // before any edit.
    r.Enabled["Save"] = s.HasDocument && (s.Modified || s.Untitled);
    r.Enabled["Open with Wordprocessor"] = s.WordProcessorFile;
    // Read only stays enabled without a document, but its check is written only when one exists;
    // otherwise the key is absent and the command keeps its check state.
    if (s.HasDocument) r.Checked["Read only"] = s.ReadOnly;

    // This branch returns with every panel unset, so the status bar keeps its old texts, and with
    // no Checked entry besides Read only.
    if (!s.HasView) {
        for (const char* c : {"Copy", "Cut", "Paste", "Go to line", "Search/replace next", "&Undo", "&Redo", "Replace",
                              "Search"})
            r.Enabled[c] = false;
        for (auto list : {kWrapCommands, kFoldCommands, kMarkCommands, kAlwaysWithView})
            for (const char* c : list) r.Enabled[c] = false;
        return r;
    }

    const bool writable = s.HasDocument && !s.ReadOnly;
    r.Enabled["Replace"] = writable;
    r.Enabled["Search"] = s.HasDocument;
    r.Enabled["Go to line"] = s.HasDocument;
    for (const char* c : kFoldCommands) r.Enabled[c] = s.HasDocument;
    // On a read-only document this is allowed only when the view's last operation was a search,
    // not a replace.
    r.Enabled["Search/replace next"] = s.HasDocument && (writable || !s.ReplaceState);
    r.Enabled["Copy"] = s.CanCopy;
    // Cut, Paste, Undo and Redo need both the view's ability and a writable document; Copy needs
    // only the view's ability, so it still works when the document is read-only.
    r.Enabled["Cut"] = s.CanCut && writable;
    r.Enabled["Paste"] = s.CanPaste && writable;
    r.Enabled["&Undo"] = s.CanUndo && writable;
    r.Enabled["&Redo"] = s.CanRedo && writable;
    for (auto list : {kWrapCommands, kAlwaysWithView})
        for (const char* c : list) r.Enabled[c] = true;

    r.Checked["Auto indent"] = s.AutoIndent;
    r.Checked["Show ruler"] = s.ShowRuler;
    r.Checked["Cursor bound to chars"] = s.CursorBound;
    r.Checked["Use tabs"] = s.UseTabs;
    // Exactly one wrap caption is checked for WrapMode 0, 1 or 2; any other value leaves all three
    // unchecked.
    r.Checked["No wrap"] = s.WrapMode == 0;
    r.Checked["Wrap to ruler"] = s.WrapMode == 1;
    r.Checked["Wrap to window"] = s.WrapMode == 2;
    r.Checked["Show whitespaces"] = s.ShowSpace;
    r.Checked["Show tabs"] = s.ShowTabTail || s.ShowTabHead;
    r.Checked["Show line ends"] = s.ShowCR || s.ShowLF || s.ShowCRLF || s.ShowLineWrap;
    r.Checked["Custom gutter paint"] = s.CustomGutterPaint;

    // Positions are shown 1-based: CursorLine 0 and CursorColumn 4 give "1,5".
    r.Panels[0] = Format("%lld", s.CursorLine + 1) + "," + Format("%lld", s.CursorColumn + 1);
    // During a compound edit only the cursor panel is refreshed: panels 1 to 6 stay unset, no mark
    // command entry is written, and IncSearchVisible stays false.
    if (s.HasDocument && s.InCompoundEdit) return r;

    r.Panels[1] = "Sel: (" + Format("%lld", s.SelStartLine + 1) + ": " + Format("%lld", s.SelStartColumn + 1) + ")(" +
                  Format("%lld", s.SelEndLine + 1) + ": " + Format("%lld", s.SelEndColumn + 1) + ")";
    // Overwrite mode sets an empty text rather than leaving the panel unset, so the old "INS" is
    // cleared.
    r.Panels[2] = s.Overwrite ? "" : "INS";
    r.Panels[3] = "Lines " + Format("%lld", s.HasDocument ? s.LineCount : 1);
    r.Panels[4] = "Chars " + Format("%lld", s.HasDocument ? s.CharCount : 0);
    r.Panels[5] = "Pos " + Format("%lld", s.CursorOffset);
    // A trailing "+" marks a byte-order mark, e.g. "Encoding: UTF-8+"; without a document panel 6
    // stays unset.
    if (s.HasDocument) r.Panels[6] = "Encoding: " + s.CodePageName + (s.Signature ? "+" : "");
    SetMarkStates(s, r);
    r.IncSearchVisible = s.IncrementalSearch;
    if (s.IncrementalSearch) r.IncSearchText = "Searching for: " + s.SearchText;
    return r;
}

}  // namespace lumvex
