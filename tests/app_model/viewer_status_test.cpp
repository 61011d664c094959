// UpdateStatus: command states and status texts for snapshots of the viewer.
#include "app/model/viewer_status.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

// Base snapshot for most cases: a view with a document and a code page name, with every other
// field at the default of TStatusSnapshot. The cases change single fields from here, so the
// expectations depend on those defaults.
TStatusSnapshot Writable() {
    TStatusSnapshot s;
    s.HasView = s.HasDocument = true;
    s.CodePageName = "windows-1252";
    return s;
}

TEST(ViewerStatus, EnabledStatesFollowViewDocumentAndReadOnly) {
    // Each case lists only the commands it checks; a command missing from expect is not asserted
    // for that case.
    struct Case {
        const char* name;
        TStatusSnapshot snap;
        std::map<std::string, bool> expect;
    };
    // Default-constructed snapshot used as the "no view" case, where "Read only" and "Save as..."
    // are still expected to be enabled.
    TStatusSnapshot none;
    TStatusSnapshot ro = Writable();
    ro.ReadOnly = true;
    // Every edit capability is set, so Cut, Paste and Undo coming out disabled can only be caused
    // by ReadOnly, while Copy is expected to stay enabled.
    ro.CanCut = ro.CanPaste = ro.CanUndo = ro.CanCopy = true;
    TStatusSnapshot roReplace = ro;
    // Differs from ro only in ReplaceState. That turns "Search/replace next" off here, while rw
    // keeps it on with ReplaceState also set.
    roReplace.ReplaceState = true;
    TStatusSnapshot rw = Writable();
    rw.CanCut = rw.CanPaste = true;
    rw.ReplaceState = true;
    rw.Untitled = true;
    TStatusSnapshot viewOnly;
    viewOnly.HasView = true;
    const Case cases[] = {
        {"no view", none,
         {{"Copy", false}, {"Search", false}, {"Replace", false}, {"No wrap", false}, {"Read only", true},
          {"Save as...", true}, {"Save", false}}},
        {"read-only", ro,
         {{"Copy", true}, {"Cut", false}, {"Paste", false}, {"&Undo", false}, {"Replace", false},
          {"Search", true}, {"Search/replace next", true}, {"Go to line", true}}},
        {"read-only after a replace", roReplace, {{"Search/replace next", false}}},
        {"writable", rw,
         {{"Cut", true}, {"Paste", true}, {"Replace", true}, {"Search/replace next", true}, {"Save", true}}},
        {"view without document", viewOnly, {{"Search", false}, {"Go to line", false}, {"Auto indent", true}}},
    };
    for (const Case& c : cases) {
        const TStatusResult r = UpdateStatus(c.snap);
        for (const auto& [command, on] : c.expect) {
            // ASSERT comes first so that a missing command stops the test before at() throws; the
            // message names both the case and the command.
            ASSERT_TRUE(r.Enabled.count(command)) << c.name << ": " << command;
            EXPECT_EQ(r.Enabled.at(command), on) << c.name << ": " << command;
        }
    }
    // For a read-only view, "Read only" is present in Checked and true; with no view the key is
    // absent altogether, not merely false.
    EXPECT_TRUE(UpdateStatus(ro).Checked.at("Read only"));
    EXPECT_FALSE(UpdateStatus(none).Checked.count("Read only"));
}

TEST(ViewerStatus, PanelTexts) {
    TStatusSnapshot s = Writable();
    s.CursorLine = 3, s.CursorColumn = 0;
    s.SelStartLine = 2, s.SelStartColumn = 4, s.SelEndLine = 3, s.SelEndColumn = 0;
    s.LineCount = 120, s.CharCount = 4567, s.CursorOffset = 42;
    s.CodePageName = "UTF-8";
    s.Signature = true;
    TStatusResult r = UpdateStatus(s);
    // The seven panels in order are cursor, selection, insert mode, lines, chars, offset and
    // encoding. Pos is shown as stored, and Signature appends "+" to the encoding name.
    const char* expect[] = {"4,1", "Sel: (3: 5)(4: 1)", "INS", "Lines 120", "Chars 4567", "Pos 42", "Encoding: UTF-8+"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.Panels[static_cast<std::size_t>(i)].value_or("<none>"), expect[i]) << i;

    s.Overwrite = true;
    s.Signature = false;
    s.IncrementalSearch = true;
    s.SearchText = "abc";
    r = UpdateStatus(s);
    // In overwrite mode the insert-mode panel is set to an empty string, not left unset.
    EXPECT_EQ(*r.Panels[2], "");
    EXPECT_EQ(*r.Panels[6], "Encoding: UTF-8");
    EXPECT_TRUE(r.IncSearchVisible);
    EXPECT_EQ(r.IncSearchText, "Searching for: abc");

    // Inside a compound edit only the cursor panel is refreshed.
    s.InCompoundEdit = true;
    r = UpdateStatus(s);
    // A set optional means the panel was refreshed; inside a compound edit, panels 1 and 6 stay
    // unset.
    EXPECT_TRUE(r.Panels[0]);
    EXPECT_FALSE(r.Panels[1]);
    EXPECT_FALSE(r.Panels[6]);
}

// Each case sets one flag and checks that its command goes from unchecked to checked. ShowCR and
// ShowLineWrap both drive "Show line ends".
TEST(ViewerStatus, CheckMarksFromViewFlags) {
    struct Case {
        void (*set)(TStatusSnapshot&);
        const char* command;
    } cases[] = {
        {[](TStatusSnapshot& s) { s.ShowCR = true; }, "Show line ends"},
        {[](TStatusSnapshot& s) { s.ShowLineWrap = true; }, "Show line ends"},
        {[](TStatusSnapshot& s) { s.ShowTabHead = true; }, "Show tabs"},
        {[](TStatusSnapshot& s) { s.ShowSpace = true; }, "Show whitespaces"},
        {[](TStatusSnapshot& s) { s.WrapMode = 1; }, "Wrap to ruler"},
        {[](TStatusSnapshot& s) { s.WrapMode = 2; }, "Wrap to window"},
        {[](TStatusSnapshot& s) { s.ShowRuler = true; }, "Show ruler"},
    };
    for (const Case& c : cases) {
        TStatusSnapshot s = Writable();
        EXPECT_FALSE(UpdateStatus(s).Checked.at(c.command)) << c.command;
        c.set(s);
        EXPECT_TRUE(UpdateStatus(s).Checked.at(c.command)) << c.command;
    }
    // WrapMode keeps its default in Writable, and with that value "No wrap" is the checked wrap
    // command.
    EXPECT_TRUE(UpdateStatus(Writable()).Checked.at("No wrap"));
}

}  // namespace
}  // namespace lumvex
