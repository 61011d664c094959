// The document builder: paragraphs, tables, blocks, text boxes, sections, fields and objects.
#include "io/builder/doc_builder.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "base/limits.h"
#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/rtf_props.h"
#include "document/sections.h"
#include "io/reader_base.h"
#include "io/rtf_sections.h"
#include "objects/qz_image.h"

namespace lumvex {

namespace {

constexpr int kParCapacity = 100;
constexpr int kBreakNone = 3, kBreakColumn = 4;

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

std::u16string Ascii16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

TParagraph* TopLevel(TParagraph* p) {
    while (p && p->ParentPar()) p = p->ParentPar();
    return p;
}

// The page orientation flag names the longer side as the width: files that give the sheet
// upright and the flag after it are stored turned.
void NormaliseLandscape(TQzRTFSectionProps& s) {
    if (s.Layout.landscape && s.PageWidth() < s.PageHeight()) std::swap(s.Layout.paperw, s.Layout.paperh);
}

// The next word of a field instruction, with quotes removed.
std::u16string InstructionWord(std::u16string_view inst, std::size_t& pos) {
    while (pos < inst.size() && (inst[pos] == ' ' || inst[pos] == '\t')) ++pos;
    std::u16string word;
    if (pos < inst.size() && inst[pos] == '"') {
        ++pos;
        while (pos < inst.size() && inst[pos] != '"') word.push_back(inst[pos++]);
        if (pos < inst.size()) ++pos;
        return word;
    }
    while (pos < inst.size() && inst[pos] != ' ' && inst[pos] != '\t') word.push_back(inst[pos++]);
    return word;
}

// Raised digits: the automatic number of a note typed as text.
bool IsRaised(TQzRTFProps& props, std::uint32_t word) {
    TQzCharAttr ca;
    return props.Attributes().GetCharAttr(word & QzCF_IndexMask, ca) &&
           (ca.Get(QzAT_CharStyleON) & ca.Get(QzAT_CharStyleMask) & QzSTY(afsSuper));
}

}  // namespace

// The open table, row and cell of one nesting depth, and the definition of its row.
struct TQzDocBuilder::TLevel {
    TParagraph* Table = nullptr;
    TParagraph* Row = nullptr;
    TParagraph* Cell = nullptr;  // the last cell of the open row
    bool InsideCell = false;     // Cell still takes text
    TQzRowDef Def;
    // Last children, so that appending never walks a long list of rows, cells or paragraphs.
    TParagraph* LastRow = nullptr;   // of Table
    TParagraph* CellLast = nullptr;  // of Cell
    int CellCount = 0;               // cells of the open row
    bool CellsFolded = false;        // the row reached the cell cap (reported once per row)
};

// Where text went before a block or text box was entered.
struct TQzDocBuilder::TContext {
    TQzRTFDataBlock* WorkBlock = nullptr;
    TParagraph* Current = nullptr;
    int ParLevel = 0;
    bool PendingPar = true;
    int ExplicitDepth = 0;
    std::vector<std::unique_ptr<TLevel>> Levels;
};

struct TQzDocBuilder::TSections {
    TQzRTFSectionProps* Current = nullptr;  // the section of the last break
    bool Pending = false;     // a section ended: the next body paragraph starts Current
    int Break = 0;            // break of the pending section: 0 page, 1 even, 2 odd, 3 none, 4 column
    bool PgnRestart = false;
    int Cols = 1, ColsX = 0, ColFlags = 0;
    bool NeedCols = false;    // the columns changed since the last body paragraph
    int RunningCols = 1;      // column count of the body paragraphs so far
    std::set<std::array<int, 3>> ReadBlocks;  // header and footer blocks entered: kind, range, section
    // The text box being read: its paragraph is created with its first text.
    bool InBox = false;
    TContext* BoxContext = nullptr;
    TQzRTFDataBlock* BoxBlock = nullptr;  // the block the box is in (a note inside the box has its own)
    TParagraph* Box = nullptr;
    TParagraph* Before = nullptr;  // the box goes before this top-level paragraph,
    TParagraph* After = nullptr;   // else after this one (nullptr: at the end of the block)
};

bool TQzRowDef::AddCell(TQzCellDef cell, TQzCustomTextReader& reporter) {
    if (static_cast<int>(Cells.size()) >= TQzDocBuilder::kMaxRowCells) {
        if (!DroppedCells) reporter.Problem(20, u"RTF row with more than 301 cells; extra cells dropped");
        DroppedCells = true;
        return false;
    }
    AllWidth += cell.Width;
    Cells.push_back(std::move(cell));
    return true;
}

TQzDocBuilder::TQzDocBuilder(TQzCustomTextReader& reader) : R(reader), FSections(std::make_unique<TSections>()) {}

TQzDocBuilder::~TQzDocBuilder() = default;

// ---------------------------------------------------------------- paragraphs

int TQzDocBuilder::ClientDepth() const { return FClient ? FClient->TextTableDepth() : FExplicitDepth; }

void TQzDocBuilder::Format(TParagraph* par) {
    if (!par) return;
    if (FClient) {
        FClient->FormatParagraph(*par);
        return;
    }
    if (FFormat.StyleId > 0) par->SetStyle(FFormat.StyleId, false, false);
    for (const auto& [code, value] : FFormat.Values) {
        if (value == 0) par->ADel(code);
        else par->ASet(code, value);
    }
}

void TQzDocBuilder::SetParagraphValue(int code, int value) {
    if (FPendingPar || !R.FCurrentParagraph) return;
    if (value == 0) R.FCurrentParagraph->ADel(code);
    else R.FCurrentParagraph->ASet(code, value);
}

TParagraph* TQzDocBuilder::Paragraph() {
    if (!R.FWorkRTFData) return R.FCurrentParagraph;
    if (PrepareTextBoxParagraph()) return R.FCurrentParagraph;
    if (const int depth = ClientDepth(); depth > 0) {
        OpenCell(depth - 1);
        return R.FCurrentParagraph;
    }
    if (!FLevels.empty() && FLevels[0]->Table) {
        // Text outside the table: the table ends, a paragraph follows it.
        TParagraph* table = FLevels[0]->Table;
        CloseTables();
        R.FParLevel = 0;
        R.FCurrentParagraph = table;
        FPendingPar = true;
    }
    if (!FPendingPar && R.FCurrentParagraph) return R.FCurrentParagraph;
    if (R.FCurrentParagraph && R.FCurrentParagraph->ParentPar()) {
        // Back to the top level of the block.
        R.FCurrentParagraph = TopLevel(R.FCurrentParagraph);
        R.FParLevel = 0;
    }
    R.NewParagraph(kParCapacity);
    Format(R.FCurrentParagraph);
    ParagraphCreated(R.FCurrentParagraph);
    FPendingPar = false;
    return R.FCurrentParagraph;
}

void TQzDocBuilder::EndParagraph() {
    Paragraph();
    FPendingPar = true;
}

void TQzDocBuilder::Text(std::u16string_view text) {
    if (Paragraph()) R.AddUnicodeText(text);
}

void TQzDocBuilder::Char(char16_t c) {
    Paragraph();
    R.AddUnicodeChar(c);
}

// ---------------------------------------------------------------- tables

TQzDocBuilder::TLevel& TQzDocBuilder::Level(int depth0) {
    depth0 = std::clamp(depth0, 0, limits::kMaxTableDepth - 1);
    while (static_cast<int>(FLevels.size()) <= depth0) FLevels.push_back(std::make_unique<TLevel>());
    return *FLevels[static_cast<std::size_t>(depth0)];
}

TQzRowDef& TQzDocBuilder::RowDef(int depth) { return Level(depth - 1).Def; }

bool TQzDocBuilder::InTable() const { return !FLevels.empty() && FLevels[0]->Table; }

void TQzDocBuilder::CloseLevelsFrom(std::size_t depth0) {
    for (std::size_t d = depth0; d < FLevels.size(); ++d) {
        TLevel& l = *FLevels[d];
        l.Table = l.Row = l.Cell = l.LastRow = l.CellLast = nullptr;
        l.InsideCell = false;
        l.CellCount = 0;
    }
}

void TQzDocBuilder::CloseTables() { CloseLevelsFrom(0); }

void TQzDocBuilder::StartTable() { ++FExplicitDepth; }

void TQzDocBuilder::StartRow() { RowDef().Clear(); }

void TQzDocBuilder::StartCell() { StartCell(std::max(FExplicitDepth, 1)); }

void TQzDocBuilder::StartCell(int depth) {
    if (!R.FWorkRTFData) return;
    TLevel& l = Level(depth - 1);
    if (l.InsideCell && l.Cell) l.InsideCell = false;  // an explicit start opens a new cell
    OpenCell(depth - 1);
}

void TQzDocBuilder::EndTable() {
    if (FExplicitDepth <= 0) return;
    const int d0 = std::min(FExplicitDepth, limits::kMaxTableDepth) - 1;
    TLevel& l = Level(d0);
    if (l.Row) EndRow(d0 + 1);
    TParagraph* table = l.Table;
    CloseLevelsFrom(static_cast<std::size_t>(d0));
    --FExplicitDepth;
    if (table && d0 == 0) {
        R.FCurrentParagraph = table;
        R.FParLevel = 0;
    }
    FPendingPar = true;
}

void TQzDocBuilder::OpenCell(int depth) {
    depth = std::clamp(depth, 0, limits::kMaxTableDepth - 1);
    // Deeper levels end: their tables are complete.
    CloseLevelsFrom(static_cast<std::size_t>(depth) + 1);
    bool opened = false;
    for (int d = 0; d <= depth; ++d) {
        TLevel& l = Level(d);
        if (l.InsideCell && l.Cell) continue;
        if (!l.Table) {
            if (d == 0) {
                R.FCurrentParagraph = TopLevel(R.FCurrentParagraph);
                R.FParLevel = 0;
                R.NewParagraph(4);
            } else {
                TLevel& outer = Level(d - 1);
                outer.CellLast = R.LinkNewParagraph(4, outer.Cell, outer.CellLast);
            }
            l.Table = R.FCurrentParagraph;
            l.Table->SetParagraphType(qzIsTable);
            l.Row = l.LastRow = nullptr;
        }
        if (!l.Row) {
            l.Row = l.LastRow = R.LinkNewParagraph(4, l.Table, l.LastRow);
            l.Row->SetParagraphType(qzIsTableRow);
            if (d == 0) ParagraphCreated(l.Row);
            l.Cell = nullptr;
            l.CellCount = 0;
            l.CellsFolded = false;
        }
        if (l.Cell && l.CellCount >= kMaxRowCells) {
            // A row holds at most as many cells as a definition: the text of further cells
            // goes into the last one, each cell's text a paragraph of its own.
            if (!l.CellsFolded) {
                R.Problem(20, u"Row with more than 301 cells; the text of further cells is put into the last cell");
                l.CellsFolded = true;
            }
            l.InsideCell = true;
            FPendingPar = true;
            continue;
        }
        TParagraph* cell = R.LinkNewParagraph(kParCapacity, l.Row, l.Cell);
        cell->SetParagraphType(qzIsSTDPar);
        cell->IncludeProp(paprIsTable);
        Format(cell);
        l.Cell = cell;
        l.CellLast = nullptr;
        ++l.CellCount;
        l.InsideCell = true;
        opened = true;
    }
    // The text goes to the cell, or to a further paragraph of it after a paragraph end.
    TLevel& inner = Level(depth);
    TParagraph* cell = inner.Cell;
    TParagraph* last = inner.CellLast;
    if (opened) {
        R.FCurrentParagraph = cell;
        FPendingPar = false;
    } else if (FPendingPar || (last && last->ParagraphType() == qzIsTable)) {
        inner.CellLast = R.LinkNewParagraph(kParCapacity, cell, last);
        Format(R.FCurrentParagraph);
        FPendingPar = false;
    } else if (R.FCurrentParagraph != cell && (!R.FCurrentParagraph || !cell->Contains(R.FCurrentParagraph))) {
        R.FCurrentParagraph = last ? last : cell;
    }
    R.FParLevel = 0;
}

void TQzDocBuilder::EndCell(int depth) {
    const int d0 = std::max(depth, 1) - 1;
    TLevel& l = Level(d0);
    if (!l.InsideCell) OpenCell(d0);
    l.InsideCell = false;
    FPendingPar = true;
}

void TQzDocBuilder::EndNestedCell(int depth) {
    EndCell(depth);
    R.FCurrentParagraph = Level(std::max(depth, 1) - 1).Row;
}

void TQzDocBuilder::EndRow(int depth) {
    const int d0 = std::max(depth, 1) - 1;
    TLevel& l = Level(d0);
    TQzRowDef& def = l.Def;
    if (!l.Row && def.Cells.empty()) return;
    if (def.Cells.empty()) R.Problem(20, u"Cellcount = 0 in TableDepth " + Ascii16(std::to_string(d0)));
    TParagraph* row = l.Row;
    TParagraph* table = l.Table;
    if (row) {
        for (const auto& [code, value] : def.RowProps) row->ASet(code, value);
        if (def.SpaceBetweenCellsH != 0) {
            if (!row->AHasAttrib(QzAT_PaddingLeft)) row->ASet(QzAT_PaddingLeft, def.SpaceBetweenCellsH);
            if (!row->AHasAttrib(QzAT_PaddingRight)) row->ASet(QzAT_PaddingRight, def.SpaceBetweenCellsH);
        }
        if (def.RowFlags & rfHeader) row->IncludeProp(paprIsHeader);
        if (def.RowFlags & rfFooter) row->IncludeProp(paprIsFooter);
        if (def.RowFlags & rfHidden) row->IncludeProp(paprIsCollapsed);
        if (def.RowFlags & rfKeep) row->ASet(QzAT_ParKeep, 1);
        if (def.RowFlags & rfKeepNext) row->ASet(QzAT_ParKeepN, 1);
        if (def.RowFlags & rfAutoFit) row->IncludeProp(paprAutoFit);
        if (def.RowFlags & rfRightToLeft) row->IncludeProp(paprRightToLeft);
        if (def.RowHeight < 0) {
            row->ASet(QzAT_BoxMaxHeight, -def.RowHeight);
            row->ASet(QzAT_BoxMinHeight, -def.RowHeight);
        } else if (def.RowHeight > 0) {
            row->ASet(QzAT_BoxMinHeight, def.RowHeight);
        }
        if (table && def.RowAlign == 1) table->ASet(QzAT_Box_Align, 8);
        if (table && def.RowAlign == 2) table->ASet(QzAT_Box_Align, 16);
        const bool firstRow = table && table->ChildPar() == row;
        // A row with more cells than its definition: the last defined cell's width is shared by it
        // and the cells that follow (written back, each has a definition of its own).
        std::size_t cellCount = 0;
        for (TParagraph* cell = row->ChildPar(); cell; cell = cell->NextPar()) ++cellCount;
        const std::size_t defined = def.Cells.size();
        const bool extraCells = defined > 0 && cellCount > defined && !def.DroppedCells;
        const int sharedWidth = extraCells ? std::max(1, def.Cells.back().Width / static_cast<int>(cellCount - defined + 1)) : 0;
        std::size_t i = 0;
        // The cell of the same column in the row before, walked along (a look-up per cell would
        // cost the row's length each time).
        TParagraph* above = row->PrevPar() ? row->PrevPar()->ChildPar() : nullptr;
        for (TParagraph* cell = row->ChildPar(); cell;
             cell = cell->NextPar(), ++i, above = above ? above->NextPar() : nullptr) {
            cell->IncludeProp(paprIsTable);
            if (i >= defined && !extraCells) continue;
            const TQzCellDef& cd = def.Cells[std::min(i, defined - 1)];
            if (i < defined) {
                for (const auto& [code, value] : cd.Props)
                    if (!cell->AHasAttrib(code)) cell->ASet(code, value);
                if (cd.BorderSides) cell->ASet(QzAT_BorderFlags, cd.BorderSides);
            }
            if (extraCells && i + 1 >= defined) {
                cell->ASet(QzAT_COLWIDTH, sharedWidth);
                continue;
            }
            if (defined == 1 && cellCount == 1) {
                if (firstRow && table) table->ASet(QzAT_BoxWidth, cd.Width);
            } else if ((cd.Flags & cfWidthPercent) && cd.BestWidth > 0) {
                cell->ASet(QzAT_COLWIDTH_PC, 2 * cd.BestWidth);
            } else if ((cd.Flags & cfWidthTwips) && cd.BestWidth > 0) {
                cell->ASet(QzAT_COLWIDTH, cd.BestWidth);
            } else {
                cell->ASet(QzAT_COLWIDTH, cd.Width);
            }
            if (cd.Flags & cfVMergeCont) {
                cell->IncludeProp(paprRowMerge);
                if (above && !above->HasProp(paprRowMerge)) above->IncludeProp(paprRowMergeFirst);
            }
            if (cd.Flags & cfHMergeCont) cell->IncludeProp(paprColMerge);
        }
        if (table && def.RowLeft != 0) table->ASet(QzAT_BoxMarginLeft, def.RowLeft);
        if (table && def.AllWidth != 0 && !(def.RowFlags & rfAutoFit) &&
            (firstRow || table->AGetDef(QzAT_BoxWidth, 0) < def.AllWidth)) {
            if (def.BoxWidth > 0) table->ASet(QzAT_BoxWidth, def.BoxWidth);
            else if (def.BoxWidth_PC > 0) table->ASet(QzAT_BoxWidth_PC, def.BoxWidth_PC);
            else if (!FIgnoreTableWidth && table->AGetDef(QzAT_BoxWidth, 0) < def.AllWidth)
                table->ASet(QzAT_BoxWidth, def.AllWidth);
        }
    }
    def.CellLast = 0;
    l.Row = nullptr;
    l.Cell = nullptr;
    l.InsideCell = false;
    if (d0 > 0) def.Clear();  // a nested row's definition follows its cells
    if (R.FCurrentParagraph && table) R.FCurrentParagraph->Optimize();  // the row's last text is complete
    R.FCurrentParagraph = table ? table : R.FCurrentParagraph;
    FPendingPar = true;
}

// ---------------------------------------------------------------- blocks

void TQzDocBuilder::SaveContext(bool /*textBox*/) {
    auto c = std::make_unique<TContext>();
    c->WorkBlock = R.FWorkRTFData;
    c->Current = R.FCurrentParagraph;
    c->ParLevel = R.FParLevel;
    c->PendingPar = FPendingPar;
    c->ExplicitDepth = FExplicitDepth;
    c->Levels = std::move(FLevels);
    FLevels.clear();
    FExplicitDepth = 0;
    FContexts.push_back(std::move(c));
}

bool TQzDocBuilder::EnterBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                               int sectionID) {
    TSections& s = *FSections;
    // A section of this run has no blocks yet: the first of each kind and range is created
    // without a search, so many sections with headers cost no quadratic time.
    const bool fresh = kind != qzIsFootnote && kind != qzIsBody &&
                       s.ReadBlocks.insert({kind, range, sectionID}).second && sectionID > 0;
    // Entering a block clears it: a header inside the same header (or any block that an
    // enclosing group is still writing to) would free the paragraphs that group goes back to.
    if (kind != qzIsBody && kind != qzIsFootnote && !R.FLoadBodyOnly) {  // a note's name is new: no search
        // Only a block inside another block can be writing to the target already.
        const bool nested = R.FWorkRTFData != R.FRTFData || !FContexts.empty();
        const TQzRTFDataBlock* target = nested ? R.FRTFDataCollection->Find(kind, range, name, sectionID) : nullptr;
        bool inUse = target && target == R.FWorkRTFData;
        for (const auto& c : FContexts)
            if (target && c->WorkBlock == target) inUse = true;
        if (inUse) {
            R.Problem(20, u"RTF block nested in itself; inner group skipped");
            return false;
        }
    }
    SaveContext(false);
    if (fresh && !R.FLoadBodyOnly) {
        R.SetWorkBlock(R.FRTFDataCollection->Append(kind, range, name, sectionID));
    } else if (kind == qzIsFootnote && !R.FLoadBodyOnly) {
        // Note names are unique in the document: the block is new, and many notes cost no searches.
        R.SetWorkBlock(R.FRTFDataCollection->Append(kind, range, name, 0));
    } else if (sectionID == 0 || kind == qzIsBody || R.FLoadBodyOnly) {
        R.SelectBlock(kind, range, name);
    } else {
        TQzRTFDataBlock* b = R.FRTFDataCollection->Get(kind, range, name, sectionID);
        if (b) b->Clear(true);
        R.SetWorkBlock(b);
    }
    FPendingPar = true;
    if (!R.FWorkRTFData) {
        LeaveBlock();
        return false;
    }
    return true;
}

bool TQzDocBuilder::BlockRead(TQzPagePropertyKind kind, TQzPagePropertyRange range, int sectionID) const {
    return FSections->ReadBlocks.count({kind, range, sectionID}) > 0;
}

void TQzDocBuilder::LeaveBlock() {
    if (FContexts.empty()) return;
    FootnoteFinished();
    std::unique_ptr<TContext> c = std::move(FContexts.back());
    FContexts.pop_back();
    R.FWorkRTFData = c->WorkBlock;
    R.FCurrentParagraph = c->Current;
    R.FParLevel = c->ParLevel;
    FPendingPar = c->PendingPar;
    FExplicitDepth = c->ExplicitDepth;
    FLevels = std::move(c->Levels);
    TSections& s = *FSections;
    if (s.BoxContext != c.get()) return;
    // A box placed after the last paragraph comes before the paragraphs that follow it.
    if (s.Box && !s.Before) {
        R.FCurrentParagraph = s.Box;
        R.FParLevel = 0;
        FPendingPar = true;
    }
    s.InBox = false;
    s.BoxBlock = nullptr;
    s.BoxContext = nullptr;
    s.Box = s.Before = s.After = nullptr;
}

bool TQzDocBuilder::StartFootnote() {
    if (R.FOptOnlyBody || R.FLoadBodyOnly || !R.FWorkRTFData) return false;
    if (FFootnoteNr == 0) {
        // Numbers go on from those of blocks that exist already, so names stay unique.
        const std::u16string first = R.FRTFDataCollection->UniqueName(qzIsFootnote, u"FOOT_");
        int n = 0;
        for (char16_t c : std::u16string_view(first).substr(5))
            if (IsDigit(c) && n < 100000000) n = n * 10 + (c - '0');
        FFootnoteNr = std::max(n, 1) - 1;
    }
    const std::u16string name = u"FOOT_" + Ascii16(std::to_string(++FFootnoteNr));
    Paragraph();
    // A number typed as raised digits right before the note is the note's own number.
    if (TParagraph* p = R.FCurrentParagraph; p && p->CharCount() > 0 && !p->IsCharObject(p->CharCount() - 1)) {
        const std::uint32_t word = p->CharAttrWord(p->CharCount() - 1);
        int start = p->CharCount();
        while (start > 0 && IsDigit(p->CharAt(start - 1)) && p->CharAttrWord(start - 1) == word &&
               !p->IsCharObject(start - 1))
            --start;
        const int n = p->CharCount() - start;
        if (n > 0 && n <= 4 && IsRaised(*R.FRTFProps, word)) p->DeleteChars(start, n);
    }
    R.PrintTextObj(qzobjFootnote, name, false, false, false, u"");
    return EnterBlock(qzIsFootnote, qzraNamed, name);
}

void TQzDocBuilder::FootnoteFinished() {
    if (!R.FWorkRTFData || R.FWorkRTFData->Kind() != qzIsFootnote) return;
    if (FSections->InBox && FSections->BoxBlock == R.FWorkRTFData) return;  // a box in the note ends
    // Raised digits that open the note stand for its automatic number.
    TParagraph* p = R.FWorkRTFData->FirstParOrNull();
    if (!p || p->CharCount() == 0 || p->IsCharObject(0)) return;
    const std::uint32_t word = p->CharAttrWord(0);
    int n = 0;
    while (n < p->CharCount() && n < 5 && IsDigit(p->CharAt(n)) && p->CharAttrWord(n) == word && !p->IsCharObject(n))
        ++n;
    if (n == 0 || n > 4 || !IsRaised(*R.FRTFProps, word)) return;
    p->DeleteChars(0, n);
    auto obj = std::make_unique<TQzTextObj>(qzobjTextObject);
    obj->SetName(u"SYMBOL");
    obj->SetSource(kFootnoteNumberSource);
    p->Insert(0, std::move(obj), word, QzObjCharSingle);
}

// ---------------------------------------------------------------- text boxes

TQzBoxStart TQzDocBuilder::StartTextBox() {
    if (!R.FWorkRTFData) return TQzBoxStart::bsNone;
    TSections& s = *FSections;
    if (s.InBox) {  // a box inside a box: its text continues the outer one
        FPendingPar = true;
        return TQzBoxStart::bsContinues;
    }
    // The box is a paragraph of its own at the top level: before the paragraph (or table) that
    // anchors it, or after the last paragraph when the anchor has no text yet.
    TParagraph* top = TopLevel(R.FCurrentParagraph);
    const bool inAnchor = (!FPendingPar && R.FCurrentParagraph) || ClientDepth() > 0 ||
                          (top && top->ParagraphType() == qzIsTable);
    s.Before = inAnchor ? top : nullptr;
    s.After = inAnchor ? nullptr : top;
    SaveContext(true);
    s.InBox = true;
    s.BoxBlock = R.FWorkRTFData;
    s.BoxContext = FContexts.back().get();
    s.Box = nullptr;
    R.FCurrentParagraph = nullptr;
    R.FParLevel = 0;
    FPendingPar = true;
    return TQzBoxStart::bsStarted;
}

bool TQzDocBuilder::InTextBox() const { return FSections->InBox; }

bool TQzDocBuilder::TextGoesToBox() const { return FSections->InBox && FSections->BoxBlock == R.FWorkRTFData; }

bool TQzDocBuilder::PrepareTextBoxParagraph() {
    if (!TextGoesToBox()) return false;
    TSections& s = *FSections;
    if (!FPendingPar && R.FCurrentParagraph) return true;
    if (!s.Box) {
        TParagraph* box = s.Before ? s.Before->PrependNewPar(true) : R.FWorkRTFData->AppendPar(nullptr, s.After);
        box->SetParagraphType(qzIsTextBoxPar);
        s.Box = box;
    }
    R.LinkNewParagraph(kParCapacity, s.Box);
    Format(R.FCurrentParagraph);
    FPendingPar = false;
    return true;
}

// ---------------------------------------------------------------- sections

TQzRTFSectionProps* TQzDocBuilder::SectionBreak() {
    TSections& s = *FSections;
    if (s.Pending && s.Current) R.FRTFDataCollection->DeleteSectionProps(s.Current->SectionID());
    s.Current = R.FRTFDataCollection->AddSectionProps();
    s.Pending = true;
    s.Break = 0;
    s.PgnRestart = false;
    return s.Current;
}

TQzRTFSectionProps* TQzDocBuilder::CurrentSection() const { return FSections->Current; }

bool TQzDocBuilder::SectionPending() const { return FSections->Pending; }

void TQzDocBuilder::SetSectionBreakKind(int kind) { FSections->Break = kind; }

void TQzDocBuilder::SetSectionRestartsPageNumbers(bool restart) { FSections->PgnRestart = restart; }

void TQzDocBuilder::SetColumns(int count, int spacing, int flags) {
    TSections& s = *FSections;
    s.Cols = count;
    s.ColsX = spacing;
    s.ColFlags = flags;
    s.NeedCols = true;
}

void TQzDocBuilder::ParagraphCreated(TParagraph* par) {
    if (!par || R.FWorkRTFData != R.FRTFData || FSections->InBox) return;
    TSections& s = *FSections;
    if (s.Pending) {
        s.Pending = false;
        if (s.Current) {
            par->SectionID = s.Current->SectionID();
            par->IncludeProp(paprNewSection);
        }
        if (s.Break == kBreakColumn) par->IncludeProp(paprNewColumn);
        else if (s.Break != kBreakNone) par->IncludeProp(paprNewPage);
        if (s.PgnRestart) par->IncludeProp(paprPagenrRestart);
    }
    // Columns belong to text paragraphs; a row passes them on to the paragraph after the table.
    if (s.NeedCols && par->ParagraphType() == qzIsSTDPar) {
        s.NeedCols = false;
        if (s.Cols != s.RunningCols) {
            par->ASet(QzAT_COLUMNS, s.Cols);
            if (s.Cols > 1 && s.ColsX > 0) par->ASet(QzAT_COLUMN_X, s.ColsX);
            if (s.Cols > 1 && s.ColFlags != 0) par->ASet(QzAT_COLFLAGS, s.ColFlags);
            s.RunningCols = s.Cols;
        }
    }
}

// ---------------------------------------------------------------- fields and objects

TQzFieldState TQzDocBuilder::StartFieldResult(std::u16string_view instruction) {
    TQzFieldState f;
    std::size_t pos = 0;
    const std::u16string cmd = InstructionWord(instruction, pos);
    std::u16string upper;
    for (char16_t c : cmd) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c);
    if (upper == u"HYPERLINK" && !R.FOptNoHyperlinks) {
        std::u16string target, word;
        while (!(word = InstructionWord(instruction, pos)).empty()) {
            if (word == u"\\l") {
                target += u"#" + InstructionWord(instruction, pos);
            } else if (word.size() == 2 && word[0] == '\\') {
                InstructionWord(instruction, pos);  // switch argument
            } else if (target.empty()) {
                target = word;
            }
        }
        if (Object(qzobjHyperlink, u"", target, false, true)) {
            f.NeedsClosing = true;
            f.ClosingType = qzobjHyperlink;
        }
    } else if (upper == u"SYMBOL") {
        // The character is in the instruction ("SYMBOL 74 \f "Wingdings""); the result is often empty.
        std::u16string_view rest = instruction.substr(std::min(pos, instruction.size()));
        while (!rest.empty() && (rest.front() == u' ' || rest.front() == u'\t')) rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == u' ' || rest.back() == u'\t')) rest.remove_suffix(1);
        if (!rest.empty() && rest.front() >= u'0' && rest.front() <= u'9') {
            Object(qzobjTextObject, u"SYMBOL", rest);
            f.SkipResult = true;
        }
    } else if (upper == u"MERGEFIELD") {
        if (!R.FOptNoMergeFields) Object(qzobjMergeField, InstructionWord(instruction, pos), u"");
        f.SkipResult = true;
    }
    return f;
}

void TQzDocBuilder::EndField(const TQzFieldState& field) {
    if (field.NeedsClosing) Object(field.ClosingType, u"", u"", true, false);
}

void TQzDocBuilder::Bookmark(std::u16string_view name, bool end) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) return;
    Object(qzobjBookmark, name, u"", end, !end);
}

TQzTextObj* TQzDocBuilder::Object(TQzTextObjType type, std::u16string_view name, std::u16string_view source,
                                  bool isClosing, bool hasClosing) {
    Paragraph();
    return R.PrintTextObj(type, name, false, isClosing, hasClosing, source);
}

TQzTextObj* TQzDocBuilder::Picture(TQzPictureData pic) {
    TQzReadPictData p;
    p.AddHex(pic.Hex);
    std::string().swap(pic.Hex);
    static constexpr std::pair<std::u16string_view, TQzRTFPictType> kKinds[] = {
        {u"png", qzreadPictPNG}, {u"jpeg", qzreadPictJPEG}, {u"jpg", qzreadPictJPEG}, {u"emf", qzreadPictEMF},
        {u"wmf", qzreadPictWMetafile}, {u"bmp", qzreadPictBMPFile}, {u"gif", qzreadPictPNG}, {u"pict", qzreadPictMAC}};
    for (const auto& [name, kind] : kKinds)
        if (pic.Type == name) p.pType = kind;
    if (p.pType == qzreadPictWMetafile) p.mMetafile = 8;
    p.w = pic.PicW;
    p.h = pic.PicH;
    p.HasWH = pic.PicW > 0 || pic.PicH > 0;
    p.pGoalWidth = pic.PicWGoal;
    p.pGoalHeight = pic.PicHGoal;
    if (pic.ScaleX != 100) p.pScaleWidth = pic.ScaleX;
    if (pic.ScaleY != 100) p.pScaleHeight = pic.ScaleY;
    return Picture(p);
}

TQzTextObj* TQzDocBuilder::Picture(TQzReadPictData& pic) {
    if (pic.pData.empty()) return nullptr;  // nothing to show: the picture is dropped
    auto image = std::make_unique<TQzOImage>(R.FRTFDataCollection);
    if (!image->ReadRTFData(pic)) return nullptr;
    TQzTextObj* obj = Object(qzobjImage, u"", u"");
    if (!obj) return nullptr;
    obj->SetWidth(image->WidthTW());
    obj->SetHeight(image->HeightTW());
    if (pic.pTag) obj->SetTag(pic.pTag);
    obj->SetObjRef(std::move(image));
    return obj;
}

// ---------------------------------------------------------------- end of the read

void TQzDocBuilder::Finish() {
    while (!FContexts.empty()) LeaveBlock();
    R.FWorkRTFData = R.FRTFData;
    FinishTables();
    FinishSections();
}

void TQzDocBuilder::FinishTables() {
    if (!R.FRTFData) return;
    TParagraph* last = R.FRTFData->LastPar();
    if (last && last->ParagraphType() == qzIsTable) {
        R.FCurrentParagraph = last;
        R.FParLevel = 0;
        R.NewParagraph(kParCapacity);
    }
}

void TQzDocBuilder::FinishSections() {
    if (!R.FRTFDataCollection) return;
    TSections& s = *FSections;
    if (s.Pending && s.Current) {
        // A break at the very end starts no section.
        R.FRTFDataCollection->DeleteSectionProps(s.Current->SectionID());
        s.Current = nullptr;
        s.Pending = false;
    }
    NormaliseLandscape(R.FRTFDataCollection->Header());
    for (int i = 0; i < R.FRTFDataCollection->SectionPropertyCount(); ++i)
        if (TQzRTFSectionProps* sp = R.FRTFDataCollection->GetSectionProperty(i); sp && (sp->select() & qzsec_PageSize))
            NormaliseLandscape(*sp);
}

}  // namespace lumvex
