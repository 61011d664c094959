// UpdateStatus as a pure function: command states and status panel texts from a snapshot of the viewer.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

namespace lumvex {

// What the refresh reads of the active view V and the current document D.
struct TStatusSnapshot {
    bool HasView = false;
    bool HasDocument = false;
    bool ReadOnly = false;          // D is read-only
    bool Modified = false;          // D is modified
    bool Untitled = false;          // D has no file name
    bool WordProcessorFile = false; // the file last opened is one the word processor reads
    bool InCompoundEdit = false;    // D is inside an edit that groups several changes
    bool ReplaceState = false;      // V's last search operation was a replace
    bool CanCopy = false, CanCut = false, CanPaste = false, CanUndo = false, CanRedo = false;
    bool OnFirstRowOfLine = true;   // the cursor is not on a wrapped continuation row
    bool LineHasBreakpoint = false, HasBreakpoints = false;
    bool LineHasBookmark = false, HasBookmarks = false;
    // V's flags.
    bool AutoIndent = false, ShowRuler = false, CursorBound = false, UseTabs = false;
    int WrapMode = 0;
    bool ShowSpace = false, ShowTabTail = false, ShowTabHead = false;
    bool ShowCR = false, ShowLF = false, ShowCRLF = false, ShowLineWrap = false;
    bool Overwrite = false;
    bool CustomGutterPaint = false;
    bool IncrementalSearch = false;
    std::string SearchText;         // V's incremental search text
    // Positions: 0-based physical lines and columns, offsets in characters.
    long long CursorLine = 0, CursorColumn = 0, CursorOffset = 0;
    long long SelStartLine = 0, SelStartColumn = 0, SelEndLine = 0, SelEndColumn = 0;
    long long LineCount = 1, CharCount = 0;
    std::string CodePageName;
    bool Signature = false;
};

struct TStatusResult {
    // Keyed by command caption; a command missing from Enabled keeps its state.
    std::map<std::string, bool> Enabled;
    std::map<std::string, bool> Checked;
    // Panels 0 to 6 of the status bar; a panel without a value keeps its text.
    std::array<std::optional<std::string>, 7> Panels;
    bool IncSearchVisible = false;
    std::string IncSearchText;      // panel 0 of the incremental-search bar, when visible
};

// The view commands that have no view to act on are disabled (step 2 of the refresh).
TStatusResult UpdateStatus(const TStatusSnapshot& s);

}  // namespace lumvex
