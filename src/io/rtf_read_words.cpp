// The RTF reader's actions: character, paragraph, table, picture and document words.
#include <algorithm>
#include <cstdlib>

#include "base/limits.h"
#include "document/attr_codes.h"
#include "document/char_attr_interface.h"
#include "document/document.h"
#include "document/sections.h"
#include "io/rtf_reader.h"
#include "io/rtf_read_internal.h"

namespace lumvex {

namespace {
// Border words address a side of the paragraph, the cell being defined or the row.
enum TBorderTarget : int { btNone, btPar, btCell, btRow };
}  // namespace

// Handles one control word in a fixed order. List words go first. Then the current destination
// decides: the font table, the colour table, the style sheet, shapes and other destinations either
// take the word or drop it. After that, section words get their turn, and last the handler for the
// word's group. A destination branch that returns keeps the word away from the formatting
// handlers.
void TQzRTFReader::DoControlWord(TRtfAct id, TRtfGroup group, int value, bool section) {
    if (ListControlWord(id, value)) return;
    TGroup& g = Top();
    const TQzRDS dest = g.FDestination;
    // Words that work in the font and colour tables.
    if (dest == rdsFontTbl) {
        // A new \f entry first finishes the previous one, but only when that entry had a valid
        // number and a collected name. Numbers outside 0..31999 are stored as -1, so the next
        // entry is never finished.
        if (id == TRtfAct::f) {
            if (FFontNr >= 0 && (!FFontName.empty() || !FFontNameWide.empty())) FinishFontEntry();
            FFontNr = value >= 0 && value <= 31999 ? value : -1;
            FFontName.clear();
            FFontNameWide.clear();
            // -1 marks that this entry has given no charset yet.
            FFontCharset = -1;
        } else if (id == TRtfAct::fcharset) {
            FFontCharset = value;
        }
        return;
    }
    if (dest == rdsColorTable) {
        // Colour components are clamped, so \red300 is stored as 255 and a negative value as 0.
        const int v = std::clamp(value, 0, 255);
        if (id == TRtfAct::red) FRed = v;
        else if (id == TRtfAct::green) FGreen = v;
        else if (id == TRtfAct::blue) FBlue = v;
        return;
    }
    // String destinations and the style sheet take no formatting; pictures only their own words.
    if (dest == rdsStyleSheet) {
        // An entry: its number, and the formatting words that describe it.
        if (id == TRtfAct::s) g.StyleNr = value >= 0 && value < 32000 ? value : -1;
        else if (id == TRtfAct::cs || id == TRtfAct::ds) g.StyleNr = -1;  // character and section styles are not kept
        else if (id == TRtfAct::sbasedon) g.BasedOnNr = value;
        else if (id == TRtfAct::snext) g.NextNr = value;
        else if (id == TRtfAct::sdefault) g.DefaultStyle = value != 0;
        // The entry's character formatting (not its underline colour or run types) and indents,
        // alignment, spacing and keep words.
        const bool formatting =
            (group == TRtfGroup::Char && id != TRtfAct::ulc && id != TRtfAct::runType && id != TRtfAct::af) ||
            id == TRtfAct::f || (+id >= +TRtfAct::li && +id <= +TRtfAct::keepn);
        // Words that are not formatting stop here. Formatting words fall through to the normal
        // handlers below, which build the entry's properties.
        if (!formatting) return;
    } else if ((dest == rdsShape || dest == rdsShapePicture) && group == TRtfGroup::Shape) {
        // Placement words of a shape are kept only inside its instructions or picture.
        ShapeWord(id, value);
        return;
    } else if (dest != rdsNorm && dest != rdsFldrSlt && dest != rdsPicture) {
        if (id == TRtfAct::uc) g.UnicodeSkip = std::clamp(value, 0, 16);
        return;
    }
    // Inside a picture, only the picture's own words take effect.
    if (dest == rdsPicture && group != TRtfGroup::Picture) return;
    // Section, footnote, shape, text box and page words get the first chance. A true result means
    // the word was handled.
    if (SectionControlWord(id, value, section)) return;
    switch (group) {
        case TRtfGroup::Char: case TRtfGroup::Font: CharWord(id, value); break;
        case TRtfGroup::Text: TextWord(id, value); break;
        case TRtfGroup::Document: DocumentWord(id, value); break;
        case TRtfGroup::Par: case TRtfGroup::Style: ParWord(id, value); break;
        case TRtfGroup::Border: BorderWord(id, value); break;
        case TRtfGroup::Table: TableWord(id, value); break;
        case TRtfGroup::Picture: PictureWord(id, value); break;
        case TRtfGroup::Page: SetPageValue(id, value); break;
        default: break;  // frames, objects, drawings, shapes: read, not kept
    }
}

// Applies character formatting to the stored attribute interface. It also tracks the run type and
// the per-run fonts in the current group.
void TQzRTFReader::CharWord(TRtfAct id, int value) {
    TGroup& g = Top();
    TQzStoredCharAttrInterface& ca = *FAttrInterface;
    switch (id) {
        case TRtfAct::plain:  // plain
            // \plain restores FPlainAttr and then applies the \deff font again, if one was read,
            // so plain text keeps the document's default font.
            ca.SetCA(FPlainAttr);
            if (FDefaultFontNrDEFF >= 0) SetFontNr(FDefaultFontNrDEFF, /*plain=*/true);
            break;
        case TRtfAct::b: SetCharStyle(afsBold, value); break;
        case TRtfAct::i: SetCharStyle(afsItalic, value); break;
        case TRtfAct::ul:
            SetCharStyle(afsUnderline, value);
            if (value == 0) ca.DelIntValue(QzAT_UnderlineMode);
            break;
        case TRtfAct::underlineMode:
            // Naming an underline mode also switches underlining on.
            SetCharStyle(afsUnderline, 1);
            ca.SetUnderlineMode(value);
            break;
        case TRtfAct::f:
            if (value >= 0 && value <= 31999) SetFontNr(value);
            break;
        case TRtfAct::fs:
            // \fs is given in half-points: \fs23 gives 11.5, and \fs0 is ignored.
            if (!FOptIgnoreFontSize && value > 0 && value < 32767) ca.SetFontSize(value / 2.0);
            break;
        case TRtfAct::cf:
        case TRtfAct::cb:
        case TRtfAct::ulc:
            if (value >= 0 && value < static_cast<int>(FColorMapTable.size())) {
                const TColor c = FColorMapTable[static_cast<std::size_t>(value)];
                if (id == TRtfAct::cf) c == clNone ? ca.DelIntValue(QzAT_CharColor) : ca.SetColor(c);
                else if (id == TRtfAct::cb) c == clNone ? ca.DelIntValue(QzAT_CharBGColor) : ca.SetBGColor(c);
                else if (c != clNone) ca.SetUnderlineColor(c);
            } else if (value == 0) {
                // Index 0 outside the map, as when no colour table was read, also removes the
                // attribute.
                ca.DelIntValue(id == TRtfAct::cf ? QzAT_CharColor : id == TRtfAct::cb ? QzAT_CharBGColor : QzAT_UnderlineColor);
            }
            break;
        case TRtfAct::v: SetCharStyle(afsHidden, value); break;
        case TRtfAct::nosupersub:
            ca.ExcludeStyle(afsSuper);
            ca.ExcludeStyle(afsSub);
            break;
        case TRtfAct::super:
            SetCharStyle(afsSuper, value);
            // Superscript and subscript exclude each other. Turning one on clears the other;
            // turning one off leaves the other alone.
            if (value) ca.ExcludeStyle(afsSub);
            break;
        case TRtfAct::sub:
            SetCharStyle(afsSub, value);
            if (value) ca.ExcludeStyle(afsSuper);
            break;
        case TRtfAct::up: ca.SetCharLevel(value); break;
        // \dn is stored as a negative level, so \dn6 gives -6.
        case TRtfAct::dn: ca.SetCharLevel(-value); break;
        case TRtfAct::strike: SetCharStyle(afsStrikeOut, value); break;
        case TRtfAct::striked: SetCharStyle(afsDoubleStrikeOut, value); break;
        case TRtfAct::caps: SetCharStyle(afsUppercaseStyle, value); break;
        case TRtfAct::lower: SetCharStyle(afsLowercaseStyle, value); break;
        case TRtfAct::scaps: SetCharStyle(afsSmallCaps, value); break;
        case TRtfAct::expndtw: ca.SetCharSpacing(value); break;
        case TRtfAct::runType:  // loch, hich, dbch
            // The run type indexes RunFont, so it is clamped to 0..2.
            g.RunType = std::clamp(value, 0, 2);
            FAnyRunType = true;
            break;
        case TRtfAct::af:  // the font of the current run type, without changing the shown font
            // The font is only remembered for the run type; SetFontNr is not called.
            if (value >= 0 && value <= 31999) g.RunFont[g.RunType] = value;
            break;
        default: break;
    }
}

// Special characters and objects in the text.
void TQzRTFReader::TextWord(TRtfAct id, int value) {
    // Emits special characters and inserts date, time and page text objects.
    switch (id) {
        case TRtfAct::specialChar: {
            static constexpr char16_t kChars[] = {0, 0x2013, 0x2014, 0x2022};
            // Values 1, 2 and 3 give an en dash, an em dash and a bullet. Any other value emits
            // nothing.
            if (value >= 1 && value <= 3) EmitChar(kChars[value]);
            break;
        }
        case TRtfAct::dateTimeObject: {
            static constexpr std::u16string_view kNames[] = {u"", u"DATE", u"DATE", u"DATE", u"TIME", u"PAGE"};
            const TQzRDS dest = Top().FDestination;
            // These objects are placed only in text destinations. Values 1 to 3 all give DATE, 4
            // gives TIME and 5 gives PAGE.
            if (value >= 1 && value <= 5 && (dest == rdsNorm || dest == rdsFldrSlt)) {
                PrepareParagraph();
                PrintTextObj(qzobjTextObject, kNames[value], false, false, false, u"");
            }
            break;
        }
        default: break;
    }
}

// Code pages, Unicode fallback and the default font.
void TQzRTFReader::DocumentWord(TRtfAct id, int value) {
    TGroup& g = Top();
    switch (id) {
        case TRtfAct::codePage:
            // Code pages of zero or below are ignored.
            if (value > 0) {
                FAnsiCodePage = value;
                FCurrentCodePage = value;
                // Every open group takes the code page too, so closing a group does not bring back
                // the older one.
                for (auto& gr : FStack) gr->FCurrentCodePage = value;
            }
            break;
        case TRtfAct::uc: g.UnicodeSkip = std::clamp(value, 0, 16); break;
        // Kept so that \plain can apply it again.
        case TRtfAct::deff: FDefaultFontNrDEFF = value; break;
        default: break;
    }
}

// Paragraph formatting, the paragraph style and paragraph ends.
void TQzRTFReader::ParWord(TRtfAct id, int value) {
    TGroup& g = Top();
    const TQzRDS dest = g.FDestination;
    switch (id) {
        case TRtfAct::s:  // s: the paragraph style
            // Inside the style sheet, DoControlWord has already range-checked \s. Here \s picks
            // the style of a body paragraph.
            if (dest != rdsStyleSheet) g.StyleNr = value;
            break;
        case TRtfAct::pard:  // pard
            // \pard clears every kind of paragraph state, including table membership and nesting
            // depth. The paragraph stays outside tables until \intbl or \itap.
            g.ParProps.clear();
            FLineSpacing = kNoLineSpacing;
            FLineSpacingMult = -1;
            g.StyleNr = -1;
            g.InTable = false;
            FTableDepth = 0;
            FBorderTarget = btNone;
            break;
        case TRtfAct::li: SetParValue(QzAT_IndentLeft, value); break;
        case TRtfAct::ri: SetParValue(QzAT_IndentRight, value); break;
        case TRtfAct::fi: SetParValue(QzAT_IndentFirst, value); break;
        case TRtfAct::alignment:
            SetParValue(QzAT_Alignment, value);
            break;
        case TRtfAct::vertAlign:  // vertical alignment: of the cell being defined inside a row definition
            if (g.InTable) SetTableValue(QzAT_VertAlignment, value, true);
            break;
        case TRtfAct::sb: SetParValue(QzAT_SpaceBefore, value); break;
        case TRtfAct::sa: SetParValue(QzAT_SpaceAfter, value); break;
        case TRtfAct::sl:  // sl: 1000 is the old spelling of "automatic"
            // \sl1000 is stored as 0. Whether the value means twips or a multiple is decided in
            // SetLineSpacing.
            FLineSpacing = value == 1000 ? 0 : value;
            SetLineSpacing(dest == rdsStyleSheet);
            break;
        case TRtfAct::slmult: {  // slmult: also converts an sl read before the first slmult
            const bool first = FLineSpacingMult < 0;
            FLineSpacingMult = value;
            // Only the first \slmult applies an \sl read before it, and only when that \slmult is
            // 1. Later ones wait for the next \sl.
            if (first && value == 1 && FLineSpacing != kNoLineSpacing) SetLineSpacing(dest == rdsStyleSheet);
            break;
        }
        case TRtfAct::keep: SetParValue(QzAT_ParKeep, 1); break;
        case TRtfAct::keepn:
            if (!FOptIgnoreKeepN) SetParValue(QzAT_ParKeepN, 1);
            break;
        case TRtfAct::par: EndParagraph(); break;
        case TRtfAct::pageBreak:  // page, column
            if (FOptNoPageBreaks) break;
            // A break inside a paragraph that has text first splits that paragraph, so the break
            // belongs to the paragraph that follows.
            if (!FBuilder->ParagraphPending() && FCurrentParagraph && FCurrentParagraph->CharCount() > 0)
                FBuilder->BreakParagraph();
            // Value 10 marks a column break; any other value marks a page break.
            if (value == 10) FNextParIsNewColumn = true;
            else FNextParNeedsPageBreak = true;
            // If a paragraph is open after the split, the property goes straight on it and the
            // pending page flag is cleared. Otherwise the flags wait for the next paragraph.
            if (!FBuilder->ParagraphPending() && FCurrentParagraph) {
                FCurrentParagraph->IncludeProp(value == 10 ? paprNewColumn : paprNewPage);
                FNextParNeedsPageBreak = false;
            }
            break;
        default: break;
    }
}

// Border sides and lines of paragraphs, cells and rows.
void TQzRTFReader::BorderWord(TRtfAct id, int value) {
    // Chooses the target and side of the next border words. It keeps the type, width and colour of
    // cell and row borders.
    switch (id) {
        // \box is recorded as paragraph side 4.
        case TRtfAct::box: FBorderTarget = btPar; FBorderSide = 4; break;
        case TRtfAct::parBorderSide: FBorderTarget = btPar; FBorderSide = value; break;
        case TRtfAct::rowBorderSide: FBorderTarget = btRow; FBorderSide = value; break;
        case TRtfAct::cellBorderSide: FBorderTarget = btCell; FBorderSide = value; break;
        case TRtfAct::borderType: case TRtfAct::brdrw: case TRtfAct::brdrcf: {
            // Only cell and row borders are kept; paragraph border lines are read but dropped
            // here.
            if (FBorderTarget != btCell && FBorderTarget != btRow) break;
            // Cells have the four outer sides; rows also the inner vertical and horizontal lines.
            if (FBorderSide < 0 || FBorderSide > (FBorderTarget == btRow ? 5 : 3)) break;
            // The side indexes QzBorderSideCodes, which supplies the attribute codes and the flag
            // for that side.
            const TQzBorderSideCodes& side = QzBorderSideCodes[FBorderSide];
            const int code = id == TRtfAct::borderType ? side.typeCode : id == TRtfAct::brdrw ? side.widthCode : side.colorCode;
            int v = value;
            if (id == TRtfAct::brdrcf) {
                // Out-of-range colour indexes and the automatic entry leave the border colour
                // unset.
                if (value < 0 || value >= static_cast<int>(FColorMapTable.size())) break;
                if (FColorMapTable[static_cast<std::size_t>(value)] == clNone) break;  // "auto": the default colour
                // The colour is stored as its palette index.
                v = FRTFProps->AddColor(FColorMapTable[static_cast<std::size_t>(value)]);  // colours are palette indexes
            }
            TQzRowDef& def = RowDef();
            SetTableValue(code, v, FBorderTarget == btCell);
            if (FBorderTarget == btCell) {
                // The cell's side flag collects in the pending cell until \cellx takes it.
                def.Pending.BorderSides |= side.flag;
            } else {
                // The last QzAT_BorderFlags in RowProps counts. The new side is ORed in, so a top
                // side and then a bottom side keep both flags.
                int flags = 0;
                for (const auto& [c, val] : def.RowProps)
                    if (c == QzAT_BorderFlags) flags = val;
                SetTableValue(QzAT_BorderFlags, flags | side.flag, false);
            }
            break;
        }
        default: break;
    }
}

// Row definitions, cells and rows.
void TQzRTFReader::TableWord(TRtfAct id, int value) {
    // Builds the row definition and its pending cell, and ends cells and rows in the builder.
    TGroup& g = Top();
    const TQzRDS dest = g.FDestination;
    switch (id) {
        case TRtfAct::intbl:  // intbl
            g.InTable = true;
            break;
        case TRtfAct::itap:  // itap
            // \itap counts from 1 and depth from 0, clamped: \itap3 gives depth 2, and \itap0
            // gives depth 0 without marking the group as in a table.
            FTableDepth = std::clamp(value - 1, 0, limits::kMaxTableDepth - 1);
            if (value >= 1) g.InTable = true;
            // Each over-deep \itap is counted here rather than reported at once.
            if (value > limits::kMaxTableDepth) ++FTooDeepTables;  // reported once, with the count
            break;
        case TRtfAct::trowd: {  // trowd
            g.InTable = true;
            g.ParProps.clear();
            RowDef().Clear();
            FBorderTarget = btNone;
            break;
        }
        case TRtfAct::trleft: {
            TQzRowDef& def = RowDef();
            def.RowLeft = value;
            // Older versions of this program measured the first cell from 0, not from trleft.
            def.CellLast = FWrittenByZorvaneVersion > 0 && FWrittenByZorvaneVersion < 5.19 ? 0 : value;
            break;
        }
        case TRtfAct::cellx: {  // cellx
            TQzRowDef& def = RowDef();
            // The properties read since the last \cellx belong to this cell. Pending is emptied
            // for the next cell.
            TQzCellDef cell = std::move(def.Pending);
            def.Pending = {};
            int right = value;
            // A right edge left of the previous one gives a 30-twip cell: with CellLast 2000,
            // \cellx1500 becomes 2030, width 30.
            if (right < def.CellLast) right = def.CellLast + 30;
            cell.Width = right - def.CellLast;
            // Only an accepted cell moves the edge: with \trleft100 and \cellx2000, width,
            // AllWidth and CellLast are 1900, 1900 and 2000.
            if (def.AddCell(std::move(cell), *this)) {
                def.AllWidth = right - def.RowLeft;
                def.CellLast = right;
                FBorderTarget = btNone;
            }
            break;
        }
        case TRtfAct::clmrg: RowDef().Pending.Flags |= cfHMergeCont; break;
        case TRtfAct::clvmrg:
            if (!FOptIgnoreRowMerge) RowDef().Pending.Flags |= cfVMergeCont;
            break;
        case TRtfAct::clwwidth: RowDef().Pending.BestWidth = value; break;
        case TRtfAct::clftswidth:
            // Unit 2 marks the best width as a percentage and unit 3 as twips. Other units set no
            // flag.
            if (value == 2) RowDef().Pending.Flags |= cfWidthPercent;
            else if (value == 3) RowDef().Pending.Flags |= cfWidthTwips;
            break;
        case TRtfAct::clpadl: SetTableValue(QzAT_PaddingLeft, value, true); break;
        case TRtfAct::clpadt: SetTableValue(QzAT_PaddingTop, value, true); break;
        case TRtfAct::clpadr: SetTableValue(QzAT_PaddingRight, value, true); break;
        case TRtfAct::clpadb: SetTableValue(QzAT_PaddingBottom, value, true); break;
        case TRtfAct::clpadfl: case TRtfAct::clpadft: case TRtfAct::clpadfr: case TRtfAct::clpadfb:
            // Only unit 3 sets a flag. The shift is the word's distance from \clpadfl and picks
            // one of four bits starting at cfPadLeftTwips.
            if (value == 3) RowDef().Pending.Flags |= cfPadLeftTwips << (+id - +TRtfAct::clpadfl);
            break;
        case TRtfAct::trgaph: RowDef().SpaceBetweenCellsH = value; break;
        case TRtfAct::trftswidth: RowDef().WidthUnit = value; break;
        case TRtfAct::trwwidth: {
            TQzRowDef& def = RowDef();
            // The unit comes from a preceding \trftswidth. A percentage value is doubled:
            // \trwwidth2500 gives 5000, and 5000 gives 10000.
            if (def.WidthUnit == 3) def.BoxWidth = value;
            else if (def.WidthUnit == 2) def.BoxWidth_PC = value == 5000 ? 10000 : value * 2;
            // Clearing the unit means a \trwwidth without a new \trftswidth is ignored.
            def.WidthUnit = 0;
            break;
        }
        case TRtfAct::rowAlign: {
            TQzRowDef& def = RowDef();
            def.RowAlign = value;
            // Alignment 0 measures the cells from 0 again.
            if (value == 0) def.RowLeft = def.CellLast = 0;
            break;
        }
        case TRtfAct::trrh:
            if (!FOptIgnoreRowHeight) RowDef().RowHeight = value;
            break;
        case TRtfAct::rowFlag: {
            TQzRowDef& def = RowDef();
            // The value 1000 clears bit 0x20. Any other value is ORed into RowFlags.
            if (value == 1000) def.RowFlags &= ~0x20;
            else def.RowFlags |= value;
            break;
        }
        case TRtfAct::trautofit:
            if (value != 0) RowDef().RowFlags |= 0x10;
            break;
        case TRtfAct::trpaddl: SetTableValue(QzAT_PaddingLeft, value, false); break;
        case TRtfAct::trpaddt: SetTableValue(QzAT_PaddingTop, value, false); break;
        case TRtfAct::trpaddr: SetTableValue(QzAT_PaddingRight, value, false); break;
        case TRtfAct::trpaddb: SetTableValue(QzAT_PaddingBottom, value, false); break;
        case TRtfAct::trspdl: SetTableValue(QzAT_CellSpaceL, value, false); break;
        case TRtfAct::trspdt: SetTableValue(QzAT_CellSpaceT, value, false); break;
        case TRtfAct::trspdr: SetTableValue(QzAT_CellSpaceR, value, false); break;
        case TRtfAct::trspdb: SetTableValue(QzAT_CellSpaceB, value, false); break;
        case TRtfAct::trpaddfl: case TRtfAct::trpaddft: case TRtfAct::trpaddfr: case TRtfAct::trpaddfb:
            // As with cell padding, only unit 3 counts, and the shift is the word's distance from
            // the first word of its group.
            if (value == 3) RowDef().RowFlags |= rfPadUnits << (+id - +TRtfAct::trpaddfl);
            break;
        case TRtfAct::trspdfl: case TRtfAct::trspdft: case TRtfAct::trspdfr: case TRtfAct::trspdfb:
            if (value == 3) RowDef().RowFlags |= rfPadUnits << (+id - +TRtfAct::trspdfl);
            break;
        // \tcelld is reported through Problem and not applied.
        case TRtfAct::tcelld: Problem(20, u"CellProps"); break;
        case TRtfAct::cell:  // cell
            FTableDepth = 0;
            // \cell resets the nesting depth. It ends a level-1 cell only in text destinations.
            if (dest == rdsNorm || dest == rdsFldrSlt) FBuilder->EndCell(1);
            break;
        case TRtfAct::nestcell:  // nestcell
            if (dest == rdsNorm || dest == rdsFldrSlt) {
                g.InTable = true;
                PrepareParagraph();
                // A nested cell ends at level FTableDepth+1, after making sure a paragraph exists.
                FBuilder->EndNestedCell(FTableDepth + 1);
            }
            break;
        case TRtfAct::row:
        case TRtfAct::nestrow:
            // \row always ends level 1. \nestrow ends the current nested level, and both run in
            // any destination.
            FBuilder->EndRow(id == TRtfAct::row ? 1 : FTableDepth + 1);
            break;
        default: break;
    }
}

void TQzRTFReader::PictureWord(TRtfAct id, int value) {
    // Picture words are dropped when no picture is being read.
    if (!FPicture) return;
    TPicture& p = *FPicture;
    switch (id) {
        case TRtfAct::pictureType: {
            // emfblip 3, bmpblip and wbmpfile 2, pngblip 4, jpegblip 5, macpict 6
            static constexpr TQzRTFPictType kTypes[] = {qzreadPictUndefined, qzreadPictUndefined, qzreadPictBMPFile,
                                                        qzreadPictEMF, qzreadPictPNG, qzreadPictJPEG, qzreadPictMAC};
            // Values outside 0..6 leave the type unchanged.
            if (value >= 0 && value <= 6) p.pType = kTypes[value];
            break;
        }
        case TRtfAct::wmetafile: p.pType = qzreadPictWMetafile; p.mMetafile = value; break;
        case TRtfAct::pmmetafile: p.pType = qzreadPictPMMetafile; p.mMetafile = value; break;
        case TRtfAct::dibitmap: p.pType = qzreadPictDBitmap; break;
        case TRtfAct::wbitmap: p.pType = qzreadPictWBitmap; break;
        case TRtfAct::picbpp: p.bPixels = value; break;
        case TRtfAct::wbmplanes: p.WPlanes = value; break;
        case TRtfAct::wbmwidthbytes: p.WWidthBytes = value; break;
        // HasWH records that the file gave the picture's own size.
        case TRtfAct::picw: p.w = value; p.HasWH = true; break;
        case TRtfAct::pich: p.h = value; p.HasWH = true; break;
        case TRtfAct::picwgoal: p.pGoalWidth = value; break;
        case TRtfAct::pichgoal: p.pGoalHeight = value; break;
        // Scale factors are clamped, so \picscalex0 is stored as 1.
        case TRtfAct::picscalex: p.pScaleWidth = std::clamp(value, 1, 10000); break;
        case TRtfAct::picscaley: p.pScaleHeight = std::clamp(value, 1, 10000); break;
        case TRtfAct::piccropl: p.pCropL = value; break;
        case TRtfAct::piccropr: p.pCropR = value; break;
        case TRtfAct::piccropt: p.pCropT = value; break;
        case TRtfAct::piccropb: p.pCropB = value; break;
        case TRtfAct::bliptag: p.pTag = value; break;
        default: break;
    }
}

void TQzRTFReader::SetPageValue(TRtfAct id, int value) {
    // Skips under the same options that make section words ignore page values.
    if (FOptNoPageInfo || FLoadBodyOnly || FOptOnlyBody || (FLoadOptions & QzOpt(loIgnorePageSize))) return;
    TQzRTFSectionProps* page = FRTFDataCollection->GetLogicalPageProps();
    if (!page) return;
    // Negative values become 0 and large ones kMaxPageTwips.
    const int twips = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
    switch (id) {
        // A zero width, height or default tab stop is ignored and the old value is kept.
        case TRtfAct::paperw: if (twips > 0) page->SetPageWidth(twips); break;
        case TRtfAct::paperh: if (twips > 0) page->SetPageHeight(twips); break;
        case TRtfAct::margl: page->SetLeftMargin(twips); break;
        case TRtfAct::margr: page->SetRightMargin(twips); break;
        case TRtfAct::margt: page->SetTopMargin(twips); break;
        case TRtfAct::margb: page->SetBottomMargin(twips); break;
        case TRtfAct::landscape: page->SetLandscape(true); break;
        case TRtfAct::deftab: if (twips > 0) page->SetDefaultTabstop(twips); break;
        case TRtfAct::headery: page->SetMarginHeader(twips); break;
        case TRtfAct::footery: page->SetMarginFooter(twips); break;
        case TRtfAct::margmirror: page->SetMarginmirror(true); break;
        default: break;
    }
}

// Line spacing: a multiple (percent of single spacing) after "\slmult1", else twips (negative: exact).
void TQzRTFReader::SetLineSpacing(bool styleDefinition) {
    // The multiple is rounded to the nearest percent: \sl360\slmult1 gives (36000+120)/240 = 150.
    // An exact -360 also gives 150, because the sign is dropped.
    const int n = FLineSpacing;
    if (FLineSpacingMult == 1) {
        const long long percent = (std::llabs(static_cast<long long>(n)) * 100 + 120) / 240;
        // In a style definition, single spacing (240) is stored as 0. Values are capped at 100000.
        SetParValue(QzAT_LineHeight, styleDefinition && n == 240 ? 0 : static_cast<int>(std::min(percent, 100000LL)));
        SetParValue(QzAT_SpaceBetween, 0);
    } else {
        // Twips go to SpaceBetween and LineHeight is cleared, so only one of the two values is
        // active.
        SetParValue(QzAT_SpaceBetween, n);
        SetParValue(QzAT_LineHeight, 0);
    }
}

}  // namespace lumvex
