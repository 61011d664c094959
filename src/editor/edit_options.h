// Option sets, paste modes and dialog numbers of the editing control and the rich-text component.
#pragma once

#include <cstdint>

namespace lumvex {

// Edit options (TQzEditOptions), one bit each.
using TQzEditOptions = std::uint64_t;
inline constexpr TQzEditOptions qzTableResizing = 1ull << 0;              // table borders can be dragged
inline constexpr TQzEditOptions qzTableOneCellResizing = 1ull << 1;       // ... one cell only
inline constexpr TQzEditOptions qzTableColumnResizing = 1ull << 2;        // ... whole columns
inline constexpr TQzEditOptions qzTableRowResizing = 1ull << 3;           // ... row heights
inline constexpr TQzEditOptions qzClearAttrOnStyleChange = 1ull << 4;     // a new style drops character attributes
inline constexpr TQzEditOptions qzEditNoAutoWordSelection = 1ull << 5;    // the cursor's qzNoAutoWordSelection
inline constexpr TQzEditOptions qzObjectMoving = 1ull << 6;               // objects can be dragged
inline constexpr TQzEditOptions qzObjectResizingWidth = 1ull << 7;
inline constexpr TQzEditOptions qzObjectResizingHeight = 1ull << 8;
inline constexpr TQzEditOptions qzObjectResizingKeepRatio = 1ull << 9;
inline constexpr TQzEditOptions qzObjectSelecting = 1ull << 10;           // a click selects an object
inline constexpr TQzEditOptions qzObjectDeletion = 1ull << 11;
inline constexpr TQzEditOptions qzNoAutoScroll = 1ull << 12;              // no scrolling while selecting past the edge
inline constexpr TQzEditOptions qzSpreadsheetCursorMovement = 1ull << 13; // Tab moves between cells
inline constexpr TQzEditOptions qzAutoInsertRow = 1ull << 14;             // Tab in the last cell adds a row
inline constexpr TQzEditOptions qzNoEditOutsideTable = 1ull << 15;
inline constexpr TQzEditOptions qzBreakTableOnReturnInRow = 1ull << 16;
inline constexpr TQzEditOptions qzActivateUndo = 1ull << 17;              // undo is recorded
inline constexpr TQzEditOptions qzActivateUndoHotkey = 1ull << 18;        // Ctrl+Z, Alt+Backspace
inline constexpr TQzEditOptions qzActivateRedo = 1ull << 19;
inline constexpr TQzEditOptions qzActivateRedoHotkey = 1ull << 20;        // Ctrl+Y, Ctrl+Shift+Z, Alt+Shift+Backspace
inline constexpr TQzEditOptions qzAlwaysInsert = 1ull << 21;              // Insert does not switch to overwrite
inline constexpr TQzEditOptions qzMoveCPOnPageUpDown = 1ull << 22;
inline constexpr TQzEditOptions qzAutoDetectHyperlinks = 1ull << 23;
inline constexpr TQzEditOptions qzNoHorzScrolling = 1ull << 24;
inline constexpr TQzEditOptions qzNoVertScrolling = 1ull << 25;
inline constexpr TQzEditOptions qzDontSelectCompleteField = 1ull << 26;
inline constexpr TQzEditOptions qzSelectCompleteFieldAlsoWhenInside = 1ull << 27;
inline constexpr TQzEditOptions qzStreamUndoOperation = 1ull << 28;
inline constexpr TQzEditOptions qzTabToEditFields = 1ull << 29;
inline constexpr TQzEditOptions qzSelectPageOnDblClick = 1ull << 30;      // double click in the margin selects the page
inline constexpr TQzEditOptions qzAllowCreateTableInTable = 1ull << 31;

// Further edit options (TQzEditOptionsEx), the ones the key and mouse handling read.
using TQzEditOptionsEx = std::uint64_t;
inline constexpr TQzEditOptionsEx qzSwapCursorKeysInRTLMode = 1ull << 0;
inline constexpr TQzEditOptionsEx qzTABDoesNotChangeNumlevel = 1ull << 1;
inline constexpr TQzEditOptionsEx qzTABMovesToNextEditField = 1ull << 2;
inline constexpr TQzEditOptionsEx qzDontSelectCellOnSpreadsheetMovement = 1ull << 3;
inline constexpr TQzEditOptionsEx qzDisableSelectAll = 1ull << 4;
inline constexpr TQzEditOptionsEx qzUseHyphenation = 1ull << 5;           // Ctrl+minus toggles a hyphenation mark
inline constexpr TQzEditOptionsEx qzZoomWithMouseWheel = 1ull << 6;       // Ctrl+wheel zooms
inline constexpr TQzEditOptionsEx qzNoMiddleMouseBtnScroll = 1ull << 7;
inline constexpr TQzEditOptionsEx qzDontTriggerPopupInContextEvent = 1ull << 8;
inline constexpr TQzEditOptionsEx qzDblClickCreateHeaderFooter = 1ull << 9;
inline constexpr TQzEditOptionsEx qzDontEnterHeaderOnClick = 1ull << 10;
inline constexpr TQzEditOptionsEx qzDontEnterFooterOnClick = 1ull << 11;
inline constexpr TQzEditOptionsEx qzDontAllowDragTextInFields = 1ull << 12;
inline constexpr TQzEditOptionsEx qzDontAllowDragImagesInFields = 1ull << 13;
inline constexpr TQzEditOptionsEx qzEnableDragFieldsInFields = 1ull << 14;
inline constexpr TQzEditOptionsEx qzScrollLineWise = 1ull << 15;          // scroll-bar arrows move by lines
inline constexpr TQzEditOptionsEx qzEditDisableSelection = 1ull << 16;  // the cursor's qzDisableSelection
inline constexpr TQzEditOptionsEx qzKeepNumberingOnEnter = 1ull << 17;
using TQzEditOptionsEx2 = std::uint64_t;
using TQzEditOptionsEx3 = std::uint64_t;

// Clipboard options (TQzClipboardOptions), one bit each.
using TQzClipboardOptions = std::uint64_t;
inline constexpr TQzClipboardOptions qzcoAlsoCopyHTML = 1ull << 0;                 // copy writes HTML too
inline constexpr TQzClipboardOptions qzcoDontPasteWhenTextIsSelected = 1ull << 1;
inline constexpr TQzClipboardOptions qzcoDontPasteZVN = 1ull << 2;
inline constexpr TQzClipboardOptions qzcoPasteHTMLWhenAvailable = 1ull << 3;       // HTML before RTF
inline constexpr TQzClipboardOptions qzcoDontPasteHTML = 1ull << 4;
inline constexpr TQzClipboardOptions qzcoDontPasteRTF = 1ull << 5;
inline constexpr TQzClipboardOptions qzcoDontPasteUNICODE = 1ull << 6;
inline constexpr TQzClipboardOptions qzcoDontPasteANSI = 1ull << 7;
inline constexpr TQzClipboardOptions qzcoDontPasteGraphics = 1ull << 8;
inline constexpr TQzClipboardOptions qzcoAlsoPasteRTFVariables = 1ull << 9;
inline constexpr TQzClipboardOptions qzcoPasteAsNestedTable = 1ull << 10;
inline constexpr TQzClipboardOptions qzcoDontPasteFonts = 1ull << 11;
inline constexpr TQzClipboardOptions qzcoDontPasteFontSizes = 1ull << 12;
inline constexpr TQzClipboardOptions qzcoPastedANSIDoesNotInheritParAttr = 1ull << 13;
inline constexpr TQzClipboardOptions qzcoNoInternalDragAndDrop = 1ull << 14;
inline constexpr TQzClipboardOptions qzcoNoDragAndDropFromOutside = 1ull << 15;
inline constexpr TQzClipboardOptions qzcoDontMoveCursorDuringDrag = 1ull << 16;
inline constexpr TQzClipboardOptions qzcoAlwaysDeleteInDragSource = 1ull << 17;
inline constexpr TQzClipboardOptions qzcoNoAutoSelSpaceExtension = 1ull << 18;
inline constexpr TQzClipboardOptions qzcoDontCopyZVN = 1ull << 19;
inline constexpr TQzClipboardOptions qzcoDontCopyRTF = 1ull << 20;
inline constexpr TQzClipboardOptions qzcoDontCopyANSI = 1ull << 21;
inline constexpr TQzClipboardOptions qzcoDontCopyUNICODE = 1ull << 22;
inline constexpr TQzClipboardOptions qzcoDontCopyImages = 1ull << 23;       // "-noimages," for the writers
inline constexpr TQzClipboardOptions qzcoDontWriteOpenGroups = 1ull << 24;  // "-dontwriteopengroups,"
inline constexpr TQzClipboardOptions qzcoDontCopyProtection = 1ull << 25;   // "-noafsProtected,"
inline constexpr TQzClipboardOptions qzcoAlwaysEmbed = 1ull << 26;          // "-alwaysembed,"
using TQzClipboardOptionsEx = std::uint64_t;

// Security options (TQzSecurityOptions).
using TQzSecurityOptions = std::uint32_t;
inline constexpr TQzSecurityOptions qzsDisablePaste = 1u << 0;
inline constexpr TQzSecurityOptions qzsDisableLoadDialog = 1u << 1;
inline constexpr TQzSecurityOptions qzsDisableSaveDialog = 1u << 2;
inline constexpr TQzSecurityOptions qzsDisablePrinting = 1u << 3;

// How pasted text is taken over.
enum TQzPasteTextMode : int {
    qzPasteStandard, qzPasteAsText, qzPasteSimplified, qzPasteCompleteDocument, qzPasteAsInputString,
    qzPasteAsInputStringMultiLine, qzPasteOnlyImage,
};

// The dialogs of OpenDialog, numbered 0 to 36 in this order.
enum TQzCustomRtfEditDialog : int {
    qzStartPrint, qzdiaPrint, qzdiaPrinterSetup, qzStartSave, qzdiaSaveAs, qzdiaLoad, qzdiaCanClose,
    qzStartNewDocument, qzdiaSaveAsPDF, qzdiaSpellCheck, qzEditHyperlink, qzdiaThesaurus, qzdiaFind, qzdiaReplace,
    qzdiaSendByEMail, qzdiaInsertCode, qzdiaEditCurrentStyle, qzdiaCreateNewStyle, qzdiaEditStyleSheet,
    qzdiaSpellCheckSetup, qzdiaEditMergefield, qzdiaPageSetup, qzdiaTabstops, qzdiaSectionPageSetup,
    qzdiaFontSelect, qzdiaInsertGraphic, qzdiaInsertSymbol, qzdiaManageHeaderFooter, qzdiaBulletOutline,
    qzdiaBorders, qzdiaParagraphProp, qzdiaPreview, qzdiaReportBands, qzdiaFormula, qzdiaSwitchEditmode,
    qzdiaImageProperties, qzdiaTable,
};
inline constexpr int kQzDialogCount = qzdiaTable + 1;

}  // namespace lumvex
