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

void TQzRTFReader::DoControlWord(int id, int value, bool section) {
    if (ListControlWord(id, value)) return;
    TGroup& g = Top();
    TQzStoredCharAttrInterface& ca = *FAttrInterface;
    const TQzRDS dest = g.FDestination;
    // Words that work in the font and colour tables.
    if (dest == rdsFontTbl) {
        if (id == 11) {
            if (FFontNr >= 0 && (!FFontName.empty() || !FFontNameWide.empty())) FinishFontEntry();
            FFontNr = value >= 0 && value <= 31999 ? value : -1;
            FFontName.clear();
            FFontNameWide.clear();
            FFontCharset = -1;
        } else if (id == 12) {
            FFontCharset = value;
        }
        return;
    }
    if (dest == rdsColorTable) {
        const int v = std::clamp(value, 0, 255);
        if (id == 2) FRed = v;
        else if (id == 3) FGreen = v;
        else if (id == 4) FBlue = v;
        return;
    }
    // String destinations and the style sheet take no formatting; pictures only their own words.
    if (dest == rdsStyleSheet) {
        // An entry: its number, and the formatting words that describe it.
        if (id == 500) g.StyleNr = value >= 0 && value < 32000 ? value : -1;
        else if (id == 501 || id == 503) g.StyleNr = -1;  // character and section styles are not kept
        else if (id == 506) g.BasedOnNr = value;
        else if (id == 507) g.NextNr = value;
        else if (id == 585) g.DefaultStyle = value != 0;
        const bool formatting = (id >= 5 && id <= 25 && id != 10) || (id >= 27 && id <= 37) || id == 574 ||
                                id == 583 || id == 584 || id == 569;
        if (!formatting) return;
    } else if (dest != rdsNorm && dest != rdsFldrSlt && dest != rdsPicture) {
        if (id == 543) g.UnicodeSkip = std::clamp(value, 0, 16);
        return;
    }
    if (dest == rdsPicture && (id < 252 || id > 279)) return;
    if (SectionControlWord(id, value, section)) return;
    if (id >= 298 && id <= 312) {
        SetPageValue(id, value);
        return;
    }
    switch (id) {
        // ---- character formatting
        case 5:  // plain
            ca.SetCA(FPlainAttr);
            if (FDefaultFontNrDEFF >= 0) SetFontNr(FDefaultFontNrDEFF, /*plain=*/true);
            break;
        case 6: SetCharStyle(afsBold, value); break;
        case 7: SetCharStyle(afsItalic, value); break;
        case 8:
            SetCharStyle(afsUnderline, value);
            if (value == 0) ca.DelIntValue(QzAT_UnderlineMode);
            break;
        case 9:
            SetCharStyle(afsUnderline, 1);
            ca.SetUnderlineMode(value);
            break;
        case 11:
            if (value >= 0 && value <= 31999) SetFontNr(value);
            break;
        case 13:
            if (!FOptIgnoreFontSize && value > 0 && value < 32767) ca.SetFontSize(value / 2.0);
            break;
        case 14:
        case 15:
        case 10:
            if (value >= 0 && value < static_cast<int>(FColorMapTable.size())) {
                const TColor c = FColorMapTable[static_cast<std::size_t>(value)];
                if (id == 14) c == clNone ? ca.DelIntValue(QzAT_CharColor) : ca.SetColor(c);
                else if (id == 15) c == clNone ? ca.DelIntValue(QzAT_CharBGColor) : ca.SetBGColor(c);
                else if (c != clNone) ca.SetUnderlineColor(c);
            } else if (value == 0) {
                ca.DelIntValue(id == 14 ? QzAT_CharColor : id == 15 ? QzAT_CharBGColor : QzAT_UnderlineColor);
            }
            break;
        case 18: SetCharStyle(afsHidden, value); break;
        case 19:
            ca.ExcludeStyle(afsSuper);
            ca.ExcludeStyle(afsSub);
            break;
        case 20:
            SetCharStyle(afsSuper, value);
            if (value) ca.ExcludeStyle(afsSub);
            break;
        case 21:
            SetCharStyle(afsSub, value);
            if (value) ca.ExcludeStyle(afsSuper);
            break;
        case 22: ca.SetCharLevel(value); break;
        case 23: ca.SetCharLevel(-value); break;
        case 24: SetCharStyle(afsStrikeOut, value); break;
        case 25: SetCharStyle(afsDoubleStrikeOut, value); break;
        case 574: SetCharStyle(afsUppercaseStyle, value); break;
        case 583: SetCharStyle(afsLowercaseStyle, value); break;
        case 584: SetCharStyle(afsSmallCaps, value); break;
        case 569: ca.SetCharSpacing(value); break;
        // ---- special characters
        case 44: {
            static constexpr char16_t kChars[] = {0, 0x2013, 0x2014, 0x2022};
            if (value >= 1 && value <= 3) EmitChar(kChars[value]);
            break;
        }
        // ---- code pages
        case 542:
            if (value > 0) {
                FAnsiCodePage = value;
                FCurrentCodePage = value;
                for (auto& gr : FStack) gr->FCurrentCodePage = value;
            }
            break;
        case 543: g.UnicodeSkip = std::clamp(value, 0, 16); break;
        case 590:  // loch, hich, dbch
            g.RunType = std::clamp(value, 0, 2);
            FAnyRunType = true;
            break;
        case 591:  // af: the font of the current run type, without changing the shown font
            if (value >= 0 && value <= 31999) g.RunFont[g.RunType] = value;
            break;
        case 545: FDefaultFontNrDEFF = value; break;
        // ---- paragraphs
        case 500:  // s: the paragraph style
            if (dest != rdsStyleSheet) g.StyleNr = value;
            break;
        case 26:  // pard
            g.ParProps.clear();
            FLineSpacing = kNoLineSpacing;
            FLineSpacingMult = -1;
            g.StyleNr = -1;
            g.InTable = false;
            FTableDepth = 0;
            FBorderTarget = btNone;
            break;
        case 27: SetParValue(QzAT_IndentLeft, value); break;
        case 28: SetParValue(QzAT_IndentRight, value); break;
        case 29: SetParValue(QzAT_IndentFirst, value); break;
        case 30:
            SetParValue(QzAT_Alignment, value);
            break;
        case 31:  // vertical alignment: of the cell being defined inside a row definition
            if (g.InTable) SetTableValue(QzAT_VertAlignment, value, true);
            break;
        case 32: SetParValue(QzAT_SpaceBefore, value); break;
        case 35: SetParValue(QzAT_SpaceAfter, value); break;
        case 33:  // sl: 1000 is the old spelling of "automatic"
            FLineSpacing = value == 1000 ? 0 : value;
            SetLineSpacing(dest == rdsStyleSheet);
            break;
        case 34: {  // slmult: also converts an sl read before the first slmult
            const bool first = FLineSpacingMult < 0;
            FLineSpacingMult = value;
            if (first && value == 1 && FLineSpacing != kNoLineSpacing) SetLineSpacing(dest == rdsStyleSheet);
            break;
        }
        case 36: SetParValue(QzAT_ParKeep, 1); break;
        case 37:
            if (!FOptIgnoreKeepN) SetParValue(QzAT_ParKeepN, 1);
            break;
        case 318: EndParagraph(); break;
        case 317:  // page, column
            if (FOptNoPageBreaks) break;
            if (!FBuilder->ParagraphPending() && FCurrentParagraph && FCurrentParagraph->CharCount() > 0)
                FBuilder->BreakParagraph();
            if (value == 10) FNextParIsNewColumn = true;
            else FNextParNeedsPageBreak = true;
            if (!FBuilder->ParagraphPending() && FCurrentParagraph) {
                FCurrentParagraph->IncludeProp(value == 10 ? paprNewColumn : paprNewPage);
                FNextParNeedsPageBreak = false;
            }
            break;
        case 571: {
            static constexpr std::u16string_view kNames[] = {u"", u"DATE", u"DATE", u"DATE", u"TIME", u"PAGE"};
            if (value >= 1 && value <= 5 && (dest == rdsNorm || dest == rdsFldrSlt)) {
                PrepareParagraph();
                PrintTextObj(qzobjTextObject, kNames[value], false, false, false, u"");
            }
            break;
        }
        // ---- borders
        case 58: FBorderTarget = btPar; FBorderSide = 4; break;
        case 59: FBorderTarget = btPar; FBorderSide = value; break;
        case 60: FBorderTarget = btRow; FBorderSide = value; break;
        case 61: FBorderTarget = btCell; FBorderSide = value; break;
        case 63: case 64: case 65: {
            if (FBorderTarget != btCell && FBorderTarget != btRow) break;
            // Cells have the four outer sides; rows also the inner vertical and horizontal lines.
            if (FBorderSide < 0 || FBorderSide > (FBorderTarget == btRow ? 5 : 3)) break;
            const TQzBorderSideCodes& side = QzBorderSideCodes[FBorderSide];
            const int code = id == 63 ? side.typeCode : id == 64 ? side.widthCode : side.colorCode;
            int v = value;
            if (id == 65) {
                if (value < 0 || value >= static_cast<int>(FColorMapTable.size())) break;
                if (FColorMapTable[static_cast<std::size_t>(value)] == clNone) break;  // "auto": the default colour
                v = FRTFProps->AddColor(FColorMapTable[static_cast<std::size_t>(value)]);  // colours are palette indexes
            }
            TQzRowDef& def = RowDef();
            SetTableValue(code, v, FBorderTarget == btCell);
            if (FBorderTarget == btCell) {
                def.Pending.BorderSides |= side.flag;
            } else {
                int flags = 0;
                for (const auto& [c, val] : def.RowProps)
                    if (c == QzAT_BorderFlags) flags = val;
                SetTableValue(QzAT_BorderFlags, flags | side.flag, false);
            }
            break;
        }
        // ---- tables
        case 202:  // intbl
            g.InTable = true;
            break;
        case 205:  // itap
            FTableDepth = std::clamp(value - 1, 0, limits::kMaxTableDepth - 1);
            if (value >= 1) g.InTable = true;
            if (value > limits::kMaxTableDepth) Problem(20, u"RTF tables nested too deeply; inner tables flattened");
            break;
        case 206: {  // trowd
            g.InTable = true;
            g.ParProps.clear();
            RowDef().Clear();
            FBorderTarget = btNone;
            break;
        }
        case 211: {
            TQzRowDef& def = RowDef();
            def.RowLeft = value;
            // Older versions of this program measured the first cell from 0, not from trleft.
            def.CellLast = FWrittenByZorvaneVersion > 0 && FWrittenByZorvaneVersion < 5.19 ? 0 : value;
            break;
        }
        case 212: {  // cellx
            TQzRowDef& def = RowDef();
            TQzCellDef cell = std::move(def.Pending);
            def.Pending = {};
            int right = value;
            if (right < def.CellLast) right = def.CellLast + 30;
            cell.Width = right - def.CellLast;
            if (def.AddCell(std::move(cell), *this)) {
                def.AllWidth = right - def.RowLeft;
                def.CellLast = right;
                FBorderTarget = btNone;
            }
            break;
        }
        case 214: RowDef().Pending.Flags |= cfHMergeCont; break;
        case 216:
            if (!FOptIgnoreRowMerge) RowDef().Pending.Flags |= cfVMergeCont;
            break;
        case 250: RowDef().Pending.BestWidth = value; break;
        case 251:
            if (value == 2) RowDef().Pending.Flags |= cfWidthPercent;
            else if (value == 3) RowDef().Pending.Flags |= cfWidthTwips;
            break;
        case 241: SetTableValue(QzAT_PaddingLeft, value, true); break;
        case 242: SetTableValue(QzAT_PaddingTop, value, true); break;
        case 243: SetTableValue(QzAT_PaddingRight, value, true); break;
        case 244: SetTableValue(QzAT_PaddingBottom, value, true); break;
        case 245: case 246: case 247: case 248:
            if (value == 3) RowDef().Pending.Flags |= cfPadLeftTwips << (id - 245);
            break;
        case 219: RowDef().SpaceBetweenCellsH = value; break;
        case 217: RowDef().WidthUnit = value; break;
        case 218: {
            TQzRowDef& def = RowDef();
            if (def.WidthUnit == 3) def.BoxWidth = value;
            else if (def.WidthUnit == 2) def.BoxWidth_PC = value == 5000 ? 10000 : value * 2;
            def.WidthUnit = 0;
            break;
        }
        case 223: {
            TQzRowDef& def = RowDef();
            def.RowAlign = value;
            if (value == 0) def.RowLeft = def.CellLast = 0;
            break;
        }
        case 224:
            if (!FOptIgnoreRowHeight) RowDef().RowHeight = value;
            break;
        case 222: {
            TQzRowDef& def = RowDef();
            if (value == 1000) def.RowFlags &= ~0x20;
            else def.RowFlags |= value;
            break;
        }
        case 221:
            if (value != 0) RowDef().RowFlags |= 0x10;
            break;
        case 225: SetTableValue(QzAT_PaddingLeft, value, false); break;
        case 226: SetTableValue(QzAT_PaddingTop, value, false); break;
        case 227: SetTableValue(QzAT_PaddingRight, value, false); break;
        case 228: SetTableValue(QzAT_PaddingBottom, value, false); break;
        case 233: SetTableValue(QzAT_CellSpaceL, value, false); break;
        case 234: SetTableValue(QzAT_CellSpaceT, value, false); break;
        case 235: SetTableValue(QzAT_CellSpaceR, value, false); break;
        case 236: SetTableValue(QzAT_CellSpaceB, value, false); break;
        case 229: case 230: case 231: case 232:
            if (value == 3) RowDef().RowFlags |= 0x40 << (id - 229);
            break;
        case 237: case 238: case 239: case 240:
            if (value == 3) RowDef().RowFlags |= 0x40 << (id - 237);
            break;
        case 207: Problem(20, u"CellProps"); break;
        case 201:  // cell
            FTableDepth = 0;
            if (dest == rdsNorm || dest == rdsFldrSlt) FBuilder->EndCell(1);
            break;
        case 204:  // nestcell
            if (dest == rdsNorm || dest == rdsFldrSlt) {
                g.InTable = true;
                PrepareParagraph();
                FBuilder->EndNestedCell(FTableDepth + 1);
            }
            break;
        case 200:
        case 203:
            FBuilder->EndRow(id == 200 ? 1 : FTableDepth + 1);
            break;
        // ---- pictures
        case 252: case 254: case 256: case 257: {
            if (!FPicture) break;
            static constexpr std::u16string_view kTypes[] = {u"unknown", u"wmf", u"bmp", u"emf", u"png", u"jpeg", u"pict"};
            if (id == 252 && value >= 0 && value <= 6) FPicture->Type = kTypes[value];
            else if (id == 254) FPicture->Type = u"wmf";
            else FPicture->Type = u"bmp";
            break;
        }
        case 261: if (FPicture) FPicture->PicW = value; break;
        case 262: if (FPicture) FPicture->PicH = value; break;
        case 263: if (FPicture) FPicture->PicWGoal = value; break;
        case 264: if (FPicture) FPicture->PicHGoal = value; break;
        case 265: if (FPicture) FPicture->ScaleX = std::clamp(value, 1, 10000); break;
        case 266: if (FPicture) FPicture->ScaleY = std::clamp(value, 1, 10000); break;
        default: break;
    }
}

void TQzRTFReader::SetPageValue(int id, int value) {
    if (FOptNoPageInfo || FLoadBodyOnly || FOptOnlyBody || (FLoadOptions & QzOpt(loIgnorePageSize))) return;
    TQzRTFSectionProps* page = FRTFDataCollection->GetLogicalPageProps();
    if (!page) return;
    const int twips = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
    switch (id) {
        case 298: if (twips > 0) page->SetPageWidth(twips); break;
        case 299: if (twips > 0) page->SetPageHeight(twips); break;
        case 300: page->SetLeftMargin(twips); break;
        case 301: page->SetRightMargin(twips); break;
        case 302: page->SetTopMargin(twips); break;
        case 303: page->SetBottomMargin(twips); break;
        case 305: page->SetLandscape(true); break;
        case 306: if (twips > 0) page->SetDefaultTabstop(twips); break;
        case 308: page->SetMarginHeader(twips); break;
        case 309: page->SetMarginFooter(twips); break;
        case 312: page->SetMarginmirror(true); break;
        default: break;
    }
}

// Line spacing: a multiple (percent of single spacing) after "\slmult1", else twips (negative: exact).
void TQzRTFReader::SetLineSpacing(bool styleDefinition) {
    const int n = FLineSpacing;
    if (FLineSpacingMult == 1) {
        const long long percent = (std::llabs(static_cast<long long>(n)) * 100 + 120) / 240;
        SetParValue(QzAT_LineHeight, styleDefinition && n == 240 ? 0 : static_cast<int>(std::min(percent, 100000LL)));
        SetParValue(QzAT_SpaceBetween, 0);
    } else {
        SetParValue(QzAT_SpaceBetween, n);
        SetParValue(QzAT_LineHeight, 0);
    }
}

}  // namespace lumvex
