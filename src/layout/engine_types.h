// Enumerations and records of the editing engine: move modes, protection, hit-test results.
#pragma once

#include <cstdint>
#include <string>

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzTextObj;

// Cursor moves of c_move, in their fixed order (the numbers are part of the interface).
enum TQzMoveMode : std::uint8_t {
    qzmLStart,            // first character of the caret's line
    qzmLEnd,              // end of the caret's line
    qzmPagUp,             // 4/5 of the window height up
    qzmPagDown,           // 4/5 of the window height down
    qzmHome,              // start of the text (or of the enclosing cell / text box)
    qzmEnd,               // end of the text (or of the enclosing cell / text box)
    qzmCLeft,             // one character left
    qzmCRight,            // one character right
    qzmCUp,               // one line up, keeping x
    qzmCDown,             // one line down, keeping x
    qzmWLeft,             // one word left
    qzmWRight,            // one word right
    qzmEndOfSelection,    // to the end of the selection
    qzmStartOfSelection,  // to the start of the selection
    qzmFieldStart,        // start of the field around the caret
    qzmFieldEnd,          // end of the field around the caret
    qzmRowUp,             // cell of the same column in the row above (or before the table)
    qzmRowDown,           // cell of the same column in the row below (or after the table)
    qzmColumnLeft,        // previous cell
    qzmColumnRight,       // next cell
    qzmTableUp,           // before the table
    qzmTableDown,         // after the table
    qzmNextLayer,         // next block shown on the page (header -> body -> footer)
    qzmPrevLayer,         // previous block shown on the page
};
inline constexpr int QzMoveModeCount = qzmPrevLayer + 1;

// Answer of the protection test: what may not be done at a position (one bit each).
using TQzProtectedMode = std::uint8_t;
inline constexpr TQzProtectedMode qzNoOverwrite = 1;    // overwriting characters
inline constexpr TQzProtectedMode qzNoInsertPar = 2;    // inserting a paragraph break
inline constexpr TQzProtectedMode qzNoInsertChar = 4;   // inserting characters
inline constexpr TQzProtectedMode qzNoDeletePar = 8;    // removing the paragraph (or its end)
inline constexpr TQzProtectedMode qzNoDeleteChar = 16;  // deleting characters
inline constexpr TQzProtectedMode qzProtectedAll = 31;

// Protection switches of an engine (members of TProtectProps; the number is the bit).
enum class TProtectProp : std::uint8_t {
    ppParProtected,                 // paragraph code ParProtected protects paragraphs, rows and tables
    ppCheckAllText,                 // OnCheckProtection is asked for every position
    ppAllExceptForEditFields,       // only the text inside editable merge fields may change
    ppNoNewParagraphsInEditFields,  // no paragraph breaks inside merge fields
    ppProtected,                    // characters with the protected style are protected
    ppHidden,                       // characters with the hidden style are protected
    ppIsInsertpoint,                // merge field objects are protected
    ppIsMergedText,                 // text inside merge fields is protected
    ppIsBookmark,                   // bookmark objects are protected
    ppIsTextObject,                 // single field objects are protected
    ppIsImageObject,                // images are protected
    ppProtectionTextObjects,        // pair objects marked "within protected" protect their text
    ppIsInvisible,                  // characters measured with width 0 are protected
    ppAllowEditAtTextEnd,           // typing at the end of the text is always allowed
    ppProtectSelectedTextToo,       // protected text stops deleting a selection
    ppProtectSelectedWholeTextToo,  // ... also deleting the whole text
    ppDontProtectAttributes,        // attribute changes ignore protection
    ppDontUseAttrOfProtected,       // the writing attribute skips protected characters
    ppNoEditAfterProtection,        // the attribute before a position decides (typing after a protected run)
    ppInsertBetweenProtectedPar,    // a paragraph may be inserted between protected paragraphs
    ppIsTextObjectCustom,           // field objects other than page numbers, dates and errors are protected
    ppBookmarkKeepStructure,
    ppInsertpointKeepStructure,
    ppIsHyperlink,                  // hyperlink objects are protected
    ppNoEditBeforeProtection,       // no typing at the start of a protected paragraph
};

struct TProtectProps {
    std::uint32_t Bits = 0;
    bool Has(TProtectProp p) const { return (Bits >> static_cast<int>(p)) & 1u; }
    TProtectProps& Include(TProtectProp p) {
        Bits |= 1u << static_cast<int>(p);
        return *this;
    }
    TProtectProps& Exclude(TProtectProp p) {
        Bits &= ~(1u << static_cast<int>(p));
        return *this;
    }
    bool Empty() const { return Bits == 0; }
};

// Engine modes (one bit each).
using TQzRTFEngineModes = std::uint8_t;
inline constexpr TQzRTFEngineModes qzSinglePageOnly = 1;        // only one page is formatted and shown
inline constexpr TQzRTFEngineModes qzSinglePageCanBeEmpty = 2;
inline constexpr TQzRTFEngineModes qzNoBlockMarking = 4;        // no selection with the mouse or shift keys
inline constexpr TQzRTFEngineModes qzNoVScroll = 8;
inline constexpr TQzRTFEngineModes qzNoHScroll = 16;

// Where a desk point lies relative to a paint page (GetPageAtXY).
enum TQzMouseMarginArea : std::uint8_t {
    qzInsidePaintPage, qzTopMargin, qzBottomMargin, qzLeftMargin, qzRightMargin, qzAfterTextBody, qzInsideTextBody,
};

// Sizing handle of a selected object under a point.
enum TQzPaintSizerRects : std::uint8_t {
    qzSizeNone, qzSiz_TL, qzSiz_TM, qzSiz_TR, qzSiz_MR, qzSiz_BR, qzSiz_BM, qzSiz_BL, qzSiz_ML,
};

// A table border under a point: the cell and which of its edges (within 3 pixels).
enum TQzFrameBorderEdge : std::uint8_t { qzfbNone, qzfbLeft, qzfbTop, qzfbRight, qzfbBottom };
struct TQzFrameBorder {
    TParagraph* Cell = nullptr;
    TQzFrameBorderEdge Edge = qzfbNone;
};

// Modes of GetRTFPositionAtXY (one bit each).
using TQzRTFPositionAtXYModes = std::uint8_t;
inline constexpr TQzRTFPositionAtXYModes qzCoordProcessedBy_GetRTFPageAtXY = 1;
inline constexpr TQzRTFPositionAtXYModes qzRTFData_HasPriority = 2;  // stay in the block given in the result
inline constexpr TQzRTFPositionAtXYModes qzLocateDisplacedImages = 4;
inline constexpr TQzRTFPositionAtXYModes qzLocateObjectsLinkedInOtherLayers = 8;

// Modes of GetXYPositionAtRTF (one bit each).
using TQzGetXYPositionAtRTFModes = std::uint8_t;
inline constexpr TQzGetXYPositionAtRTFModes qzUseBaseline = 1;    // Y is the baseline
inline constexpr TQzGetXYPositionAtRTFModes qzCalcScrolling = 2;  // X, Y are window pixels (zoom and scroll applied)
inline constexpr TQzGetXYPositionAtRTFModes qzUseBottomLine = 4;  // Y is the bottom of the line
inline constexpr TQzGetXYPositionAtRTFModes qzRightPosition = 8;  // X is the right edge of the character

// The text position under a point of a paint page.
struct TQzRTFPositionAtXY {
    TQzRTFDataBlock* RTFData = nullptr;  // block of the line hit (body, header, footer, footnote)
    TParagraph* Par = nullptr;           // nullptr: no line on the page
    int PosInPar = 0;
    TQzFrameBorder FrameBorder;
    TQzTextObj* TextObject = nullptr;    // the object character under the point
    TQzPaintSizerRects SizerElement = qzSizeNone;
    std::u16string PageHoverLink;        // target of the hyperlink under the point
    int PageNr = -1;                     // index of the formatted page (in the block's page list)
    int LineNr = -1;                     // line of the page hit (TQzVirtPage line index)
};

// A point of a text position (GetXYPositionAtRTF): a paint page and a place on it.
struct TQzXYPositionAtRTF {
    int PaintPageNr = -1;  // index in PaintPages().Pages; -1 when the position is not shown
    int X = 0, Y = 0;      // layout pixels from the page's top left corner (window pixels with qzCalcScrolling)
    int Height = 0;        // height of the text of the line (caret height), layout pixels
    int PageNr = -1;       // index of the formatted body page
};

// Modes of InputFootnote (one bit each).
using TQzInputFootnoteModes = std::uint8_t;
inline constexpr TQzInputFootnoteModes qzPlaceCursorInFootnote = 1;
inline constexpr TQzInputFootnoteModes qzCreateNumberInFootnote = 2;
inline constexpr TQzInputFootnoteModes qzNumberInFootnoteIsSuperScript = 4;

// Mail-merge options a callback may set for the field it fills (one bit each).
enum TQzMailMergeContinueOption : std::uint8_t {
    mmStopNow, mmMergeTrim, mmUseFirstLoadedParProps, mmUseFirstLoadedParPropsAuto, mmUseFirst_AlsoBorders,
    mmIgnoreNewParAttr, mmIgnoreNewCharAttr, mmIgnoreLoadedFonts, mmIgnoreLoadedFontSize, mmIgnoreLoadedFontStyles,
    mmMergeAsRTF, mmMergeAsHTML, mmMergeAsZORVANE, mmSkipSpacesBehind, mmInsertObject, mmDeleteEmptyParagraph,
    mmDeleteUntilFieldEnd, mmDeleteThisField, mmDontUseLoadedParTabs, mmDontUseLoadedParStyle, mmMergeTrimSpaces,
    mmHandleFORMCHECKBOX,
};
using TQzMailMergeContinueOptions = std::uint32_t;  // bit (1 << option)
inline constexpr TQzMailMergeContinueOptions QzMMBit(TQzMailMergeContinueOption o) { return 1u << o; }

}  // namespace lumvex
