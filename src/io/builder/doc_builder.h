// TQzDocBuilder: the format-neutral document builder every reader drives. A reader turns its
// format into calls (paragraphs, text, tables, rows, cells, blocks, notes, fields, bookmarks,
// pictures, text boxes, sections); the builder turns them into model objects and owns the rules
// that are no format's own: table depth and cell caps, closing what malformed input leaves open,
// repairing rows with more cells than definitions, trimming paragraph room (TParagraph::Optimize),
// and the status messages for all of them.
//
// Use (see docs/architecture.md, "io/: the document builder"):
//   class TMyReader : public TQzCustomTextReader {
//       TQzRTFDataBlock* Parse(TQzStream& s) override {
//           TQzCustomTextReader::Parse(s);        // binds the input, creates the body block
//           TQzDocBuilder b(*this);               // one builder per read
//           b.SetParagraphFormat({styleId, {{QzAT_Alignment, 1}}});
//           b.Text(u"Heading");  b.EndParagraph();
//           b.StartTable();  b.StartRow();
//           b.StartCell();  b.Text(u"A1");  b.EndCell();
//           b.RowDef().Cells.push_back({.Width = 2000});  b.EndRow();
//           b.EndTable();
//           b.Finish();                           // closes what is open
//           return FRTFData;
//       }
//   };
// Character attributes are the reader's (FAttrInterface): text takes the attributes in force
// when it is added. Every call is safe in any state: a call that makes no sense where it comes
// (a cell end outside a table, a row end without cells) is repaired or ignored, never a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/text_obj.h"

namespace lumvex {

class TQzCustomTextReader;

// One paragraph property: attribute code (QzAT_...) and value; value 0 removes the property.
using TQzParValue = std::pair<int, int>;

// Properties the next paragraphs take.
struct TQzParFormat {
    int StyleId = 0;                  // document paragraph style id, 0 none
    std::vector<TQzParValue> Values;  // applied in order after the style
};

// Readers whose paragraph state follows a stack of their own (RTF groups) give the builder the
// state lazily: it asks when it creates a paragraph.
class IQzBuilderClient {
public:
    virtual ~IQzBuilderClient() = default;
    // Gives a new text paragraph or cell its properties (style, values).
    virtual void FormatParagraph(TParagraph& par) = 0;
    // Where text goes now: 0 the block's own paragraphs, n a cell of a table nested n deep
    // (1 the outer table). Tables, rows and cells up to that depth are opened as needed.
    virtual int TextTableDepth() const = 0;
};

// Cell flags of a row definition.
enum TQzCellFlag : int {
    cfVMergeCont = 1,       // continues the vertical merge of the cell above
    cfHMergeCont = 2,       // continues the horizontal merge of the cell before
    cfPadLeftTwips = 0x10,  // padding units (kept for the reader that gave them)
    cfPadTopTwips = 0x20,
    cfPadRightTwips = 0x40,
    cfPadBottomTwips = 0x80,
    cfWidthPercent = 0x100,  // BestWidth is in fiftieths of a percent
    cfWidthTwips = 0x200,    // BestWidth is in twips
};

// Row flags of a row definition.
enum TQzRowFlag : int {
    rfHeader = 1,            // repeated at the top of each page
    rfFooter = 2,
    rfKeep = 4,              // not split across pages
    rfKeepNext = 8,          // kept with the next row
    rfAutoFit = 0x10,        // width from the content: no table width is set
    rfRightToLeft = 0x20,
    rfPadUnits = 0x40,       // 0x40 << side: a row padding or spacing was given in twips
    rfHidden = 0x800,
};

// A cell of a row definition.
struct TQzCellDef {
    int Width = 0;            // twips
    int BestWidth = 0;        // preferred width in the unit its flag names
    int Flags = 0;            // TQzCellFlag bits
    int BorderSides = 0;      // QzAT_BorderFlags side bits of the cell's own borders
    std::vector<TQzParValue> Props;  // paddings, borders, shading, vertical alignment (set when the cell has none)
};

// The definition of a row: its cells and properties. Readers fill it any time before EndRow.
struct TQzRowDef {
    std::vector<TQzCellDef> Cells;  // at most TQzDocBuilder::kMaxRowCells
    std::vector<TQzParValue> RowProps;  // paddings, spacings, borders of the row
    int RowLeft = 0;          // left edge of the row (twips), 0 none
    int RowAlign = -1;        // 0 left, 1 centred, 2 right, -1 not given
    int RowHeight = 0;        // > 0 at least, < 0 exactly, 0 automatic
    int RowFlags = 0;         // TQzRowFlag bits
    int AllWidth = 0;         // sum of the cell widths (twips), 0 unknown
    int BoxWidth = 0;         // preferred table width in twips, 0 none
    int BoxWidth_PC = 0;      // preferred table width in hundredths of a percent, 0 none
    int SpaceBetweenCellsH = 0;  // half the gap between cells: padding of the row when none is given
    bool DroppedCells = false;   // more cells were defined than the cap: reported once
    // State of readers that define cells one by one (properties first, right edge last).
    TQzCellDef Pending;
    int CellLast = 0;         // right edge of the last cell defined
    int WidthUnit = 0;        // a width unit given before its width
    // Adds a cell and its width to AllWidth unless the cap is reached (answers false and
    // reports once per definition).
    bool AddCell(TQzCellDef cell, TQzCustomTextReader& reporter);
    void Clear() { *this = TQzRowDef(); }
};

struct TQzReadPictData;

// A picture: its kind, sizes and bytes (lower-case hex).
struct TQzPictureData {
    std::u16string Type = u"unknown";  // "wmf", "emf", "bmp", "png", "jpeg", "pict", "unknown"
    int PicW = 0, PicH = 0;            // source size (pixels or metafile units)
    int PicWGoal = 0, PicHGoal = 0;    // wanted size in twips, 0 none
    int ScaleX = 100, ScaleY = 100;    // percent
    std::string Hex;                   // the bytes as hex digits (any case; an odd last digit is dropped)
};

// What a field became once its instruction was read.
struct TQzFieldState {
    bool SkipResult = false;   // the field's shown result is not text (the builder inserted an object)
    bool NeedsClosing = false; // a pair (hyperlink) was opened: EndField closes it
    TQzTextObjType ClosingType = qzobjCustom;
};

// How StartTextBox began.
enum class TQzBoxStart {
    bsNone,       // no work block: nothing to do (the reader skips the box)
    bsContinues,  // a box inside a box: its text continues the outer one; no LeaveBlock
    bsStarted,    // a box began: LeaveBlock ends it
};

class TQzDocBuilder {
public:
    static constexpr int kMaxRowCells = 301;  // cells a row definition or a row holds

    // Builds into the reader's work block, at its current paragraph. The reader outlives the builder.
    explicit TQzDocBuilder(TQzCustomTextReader& reader);
    ~TQzDocBuilder();
    TQzDocBuilder(const TQzDocBuilder&) = delete;
    TQzDocBuilder& operator=(const TQzDocBuilder&) = delete;

    // ---- where paragraph properties and the table position come from
    // nullptr (the default): SetParagraphFormat and StartTable/StartCell decide.
    void SetClient(IQzBuilderClient* client) { FClient = client; }
    void SetParagraphFormat(TQzParFormat format) { FFormat = std::move(format); }
    // Rows never widen their table to the sum of their cells (the table keeps its own width).
    void SetIgnoreTableWidth(bool ignore) { FIgnoreTableWidth = ignore; }
    // Sets a property on the open paragraph (nothing when none is open); value 0 removes it.
    void SetParagraphValue(int code, int value);

    // ---- paragraphs and text
    // The paragraph text goes to now, opened when none is (a text paragraph, or a cell or a
    // further paragraph of a cell at the client's table depth); nullptr without a work block.
    TParagraph* Paragraph();
    // Ends the open paragraph: the next text starts a new one (an empty paragraph is made when none is open).
    void EndParagraph();
    // The next text starts a new paragraph; makes none now.
    void BreakParagraph() { FPendingPar = true; }
    bool ParagraphPending() const { return FPendingPar; }
    // Appends text or one character with the reader's current attributes, opening a paragraph.
    void Text(std::u16string_view text);
    void Char(char16_t c);

    // ---- tables (explicit form; readers with a client give depths through TextTableDepth)
    void StartTable();   // the next cells are in a table one level deeper
    void StartRow();     // a new row definition starts (the row itself opens with its first cell)
    void StartCell();    // opens a cell of the open row (a row and a table as needed)
    void EndCell() { EndCell(FExplicitDepth); }
    void EndRow() { EndRow(FExplicitDepth); }
    void EndTable();     // closes the innermost table: the next text follows it
    // The definition of the row open at depth (1 the outer table); depth is clamped to the cap.
    TQzRowDef& RowDef() { return RowDef(FExplicitDepth); }
    TQzRowDef& RowDef(int depth);
    // Depth forms (1 the outer table): opening the cell at depth opens what encloses it.
    void StartCell(int depth);
    void EndCell(int depth);   // the cell ends; one is made first when none is open
    // A nested cell ends inside its row (the row stays the current paragraph until its next cell).
    void EndNestedCell(int depth);
    // Applies the row definition to the open row at depth, repairs cells beyond their
    // definitions (the last definition's width is shared) and ends the row. The definition of a
    // nested row is cleared, that of the outer table is kept for the rows that repeat it.
    void EndRow(int depth);
    // Every open table ends: the next text is a paragraph after the outer table.
    void CloseTables();
    bool InTable() const;

    // ---- blocks: headers, footers, footnotes; text boxes
    // Enters a header, footer or named block (cleared first); LeaveBlock goes back to where
    // text went before. false (and nothing entered) when the block is being written by an
    // enclosing block already or the load takes no such blocks.
    bool EnterBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name, int sectionID = 0);
    void LeaveBlock();
    // Inserts a footnote reference object at the text position and enters the note's own block
    // (named FOOT_n, unique in the document); LeaveBlock ends it. false when notes are not read.
    bool StartFootnote();
    // A text box: a paragraph of its own at the top level of the block, placed before the
    // paragraph that anchors it (or after the last one when the anchor has no text yet);
    // LeaveBlock ends it. A box inside a box continues the outer one.
    TQzBoxStart StartTextBox();
    bool InTextBox() const;          // a box is open (its text may be in a note inside it)
    bool TextGoesToBox() const;      // text of the current block goes into the open box
    int BlockDepth() const { return static_cast<int>(FContexts.size()); }
    // Whether a header or footer of that kind, range and section was entered in this read.
    bool BlockRead(TQzPagePropertyKind kind, TQzPagePropertyRange range, int sectionID) const;

    // ---- sections
    // A section break: the next body paragraph starts a new section of the document, whose
    // properties the answer holds (nullptr when sections are not kept). A break with no
    // paragraph after it starts none.
    TQzRTFSectionProps* SectionBreak();
    // The section of the last break (nullptr before the first), and whether no paragraph has started it yet.
    TQzRTFSectionProps* CurrentSection() const;
    bool SectionPending() const;
    void SetSectionBreakKind(int kind);  // 0 page, 1 even, 2 odd, 3 none, 4 column
    void SetSectionRestartsPageNumbers(bool restart);
    // Columns of the text from the next body paragraph on.
    void SetColumns(int count, int spacing, int flags);

    // ---- fields, bookmarks, objects, pictures
    // The instruction of a field is complete and its result starts: HYPERLINK opens a link
    // pair (closed by EndField), SYMBOL and MERGEFIELD become objects whose result is skipped,
    // other fields keep their result as text.
    TQzFieldState StartFieldResult(std::u16string_view instruction);
    void EndField(const TQzFieldState& field);
    // A bookmark start or end named name (trailing blanks dropped; an empty name makes nothing).
    void Bookmark(std::u16string_view name, bool end);
    // A text object at the text position (nullptr when none was made; a paragraph whose object
    // room is full drops it with a status message).
    TQzTextObj* Object(TQzTextObjType type, std::u16string_view name, std::u16string_view source,
                       bool isClosing = false, bool hasClosing = false);
    // A picture: an image text object whose embedded image (TQzOImage) takes the bytes, the
    // kind and the size arithmetic; nothing when it holds no bytes.
    TQzTextObj* Picture(TQzPictureData picture);
    TQzTextObj* Picture(TQzReadPictData& picture);

    // ---- end of the read
    // Closes what is open: blocks and boxes, then FinishTables and FinishSections.
    void Finish();
    // A body that ends with a table gets an empty paragraph after it.
    void FinishTables();
    // A section break at the very end starts no section; page sizes given upright with the
    // landscape flag are turned.
    void FinishSections();

private:
    struct TLevel;
    struct TContext;
    struct TSections;
    int ClientDepth() const;
    void Format(TParagraph* par);
    TLevel& Level(int depth0);  // 0-based
    void OpenCell(int depth0);
    void CloseLevelsFrom(std::size_t depth0);
    bool PrepareTextBoxParagraph();
    void ParagraphCreated(TParagraph* par);  // a body paragraph or row at the top level
    void SaveContext(bool textBox);
    void FootnoteFinished();
    TSections& Sections();

    TQzCustomTextReader& R;
    IQzBuilderClient* FClient = nullptr;
    TQzParFormat FFormat;
    int FExplicitDepth = 0;  // tables opened by StartTable
    bool FPendingPar = true;
    bool FIgnoreTableWidth = false;
    std::vector<std::unique_ptr<TLevel>> FLevels;
    std::vector<std::unique_ptr<TContext>> FContexts;
    std::unique_ptr<TSections> FSections;
    int FFootnoteNr = 0;
    long long FDroppedObjects = 0;
};

}  // namespace lumvex
