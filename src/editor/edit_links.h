// The partners of the rich-text component: toolbar, rulers, gutter and action lists, as interfaces their widgets implement.
#pragma once

namespace lumvex {

class TQzCustomRichText;

// The toolbar's control interface (IQzCustomToolCtrlInterface): the component pushes its state
// after every change of cursor, selection, formatting, undo stack or zoom.
class IQzCustomToolCtrlInterface {
public:
    virtual ~IQzCustomToolCtrlInterface() = default;
    // The toolbar now works for editor (nullptr: unlinked).
    virtual void SetEditor(TQzCustomRichText* editor) = 0;
    // Commands that need a non-empty clipboard (paste) or a selection (copy, cut, ...).
    virtual void UpdateEditState(bool canPaste, bool hasSelection, bool readOnly) = 0;
    virtual void UpdateUndoState(bool canUndo, bool canRedo) = 0;
    // Font name, size, colours, style name, alignment and style icons from the editor's CurrAttr.
    virtual void UpdateCharAttr() = 0;
    virtual void UpdateParAttr() = 0;
    virtual void UpdateZoom(int percent) = 0;
};

// A ruler (horizontal or vertical) linked to the component.
class IQzRulerLink {
public:
    virtual ~IQzRulerLink() = default;
    virtual void SetEditor(TQzCustomRichText* editor) = 0;
    // Margins, indents, tab stops and cell borders read again from the editor.
    virtual void RefreshValues() = 0;
};

// A gutter beside the text (line numbers, marks).
class IQzGutterLink {
public:
    virtual ~IQzGutterLink() = default;
    virtual void SetEditor(TQzCustomRichText* editor) = 0;
    virtual void Refresh() = 0;
};

// An action list whose actions follow the editor's state.
class IQzActionListLink {
public:
    virtual ~IQzActionListLink() = default;
    // Every action updates its enabled and checked state from editor.
    virtual void UpdateFrom(TQzCustomRichText& editor) = 0;
};

}  // namespace lumvex
