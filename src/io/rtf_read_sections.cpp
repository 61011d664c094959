// The RTF reader's sections, section headers and footers, page frames, columns, footnotes and text boxes.
#include <algorithm>
#include <string>

#include "document/attr_codes.h"
#include "document/document.h"
#include "document/rtf_props.h"
#include "document/sections.h"
#include "document/text_obj.h"
#include "io/rtf_read_internal.h"
#include "io/rtf_reader.h"
#include "io/rtf_sections.h"

namespace lumvex {

namespace {

constexpr int kMaxColumns = 20;

}  // namespace

TQzRTFReader::TSections& TQzRTFReader::Sections() {
    if (!FSections) FSections = std::make_unique<TSections>();
    return *FSections;
}

// ---------------------------------------------------------------- words

bool TQzRTFReader::SectionControlWord(int id, int value, bool section) {
    TGroup& g = Top();
    const bool text = g.FDestination == rdsNorm || g.FDestination == rdsFldrSlt;
    const bool pageIgnored = FOptNoPageInfo || FLoadBodyOnly || FOptOnlyBody || (FLoadOptions & QzOpt(loIgnorePageSize));
    if (id == 337) {  // shp
        g.ShapeFlags |= 1;
        return true;
    }
    if (id == 45) {  // chftn: the automatic number, shown where the footnote text has it
        if (text && FWorkRTFData && FWorkRTFData->Kind() == qzIsFootnote) {
            PrepareParagraph();
            PrintTextObj(qzobjTextObject, u"SYMBOL", false, false, false, kFootnoteNumberSource);
        }
        return true;
    }
    TSections& s = Sections();
    TQzDocBuilder& b = *FBuilder;
    // A text box holds paragraphs only: its table words end paragraphs.
    if (b.TextGoesToBox() && (id == 200 || id == 201 || id == 203 || id == 204)) {
        if (text && !b.ParagraphPending()) EndParagraph();
        return true;
    }
    const bool inBody = FWorkRTFData && FWorkRTFData == FRTFData && !b.InTextBox();
    TTextHeader& header = FRTFDataCollection->Header();
    TQzRTFSectionProps* current = b.CurrentSection();
    TQzRTFSectionProps* target = current ? current : &header;
    // Section values go to the section, which then defines that group of values itself.
    auto own = [&](std::uint32_t group) {
        if (target != &header) target->SetSelect(target->select() | group);
        return target;
    };
    switch (id) {
        case 319:  // sect (0), sectd (1)
            if (!text) return true;
            if (value == 1) {
                s.Cols = 1;
                s.ColsX = s.ColFlags = 0;
                b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
                if (b.SectionPending() && current) {
                    b.SetSectionBreakKind(0);
                    b.SetSectionRestartsPageNumbers(false);
                    current->SetSelect(0);
                    current->CopyLayoutData(header);
                }
                return true;
            }
            // The break ends the paragraph it is in. Right after a paragraph end or a table none is open, and
            // the empty paragraph a break alone would make is not shown by other programs either.
            if (!b.ParagraphPending() && FCurrentParagraph) EndParagraph();
            if (!inBody) return true;
            s.AnySection = true;
            // Text inserted into a document brings no sections of its own into it.
            if (FOptIngoreSections || FLoadBodyOnly || FClipboardOperation) return true;
            b.SectionBreak();
            return true;
        case 320:  // sbk...
            if (!FOptIngoreSections) b.SetSectionBreakKind(value);
            return true;
        case 323:  // sectionpg
            return true;
        case 297:  // page number format and restart
            if (FOptIngoreSections && s.AnySection) return true;
            if (value == 6) {
                b.SetSectionRestartsPageNumbers(true);
                if (current) current->SetSelect(current->select() | qzsec_ResetPageNumber);
            } else if (value >= 1 && value <= 3 && !pageIgnored) {
                static constexpr TQzRTFSectionNumbering kModes[] = {qzPageNumberDefault, qzPageNumberArabic,
                                                                    qzPageNumberRomanUpperCase, qzPageNumberRomanLowerCase};
                own(qzsec_PageNumberingMode)->SetPageNumberingMode(kModes[value]);
            }
            return true;
        case 315:  // pgnstart: the first number is not kept by the model
            return true;
        case 304:  // facingp
            s.FacingP = true;
            if (!pageIgnored) header.Layout.hasFacingP = true;
            return true;
        case 311:  // titlepg: the first page has its own header and footer
            if (pageIgnored || (FOptIngoreSections && s.AnySection)) return true;
            own(qzsec_SelectHeaderFooter)->Layout.hasTitlePg = true;
            return true;
        case 313: {  // pgbrdr...: the border words that follow describe the frame, not a paragraph
            FBorderTarget = 0;
            if (pageIgnored || (FOptIngoreSections && s.AnySection)) return true;
            static constexpr std::uint32_t kSides[] = {0, qzpag_Header, qzpag_Footer, qzpag_Top, qzpag_Bottom,
                                                       qzpag_Left, qzpag_Right};
            if (value >= 1 && value <= 6) target->FPageFrame |= qzpag_Enabled | kSides[value];
            return true;
        }
        case 1013:  // cols
            s.Cols = std::clamp(value, 1, kMaxColumns);
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case 1014:  // colsx
            s.ColsX = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case 1019:  // linebetcol
            s.ColFlags |= qzcolLineBetween;
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case 1020:  // colflg
            s.ColFlags = value;
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case 308: case 309:  // headery, footery: after a section break they belong to the section
            if (!current) return false;
            if (!pageIgnored && !FOptIngoreSections) {
                const int twips = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
                if (id == 308) own(qzsec_Margins)->SetMarginHeader(twips);
                else own(qzsec_Margins)->SetMarginFooter(twips);
            }
            return true;
        case 1015: case 1016: case 1017: case 1018:  // single column widths: the model keeps equal columns
            return true;
        default: break;
    }
    if (!section || id < 298 || id > 312) return false;
    // The section's page (pgwsxn ... margbsxn, lndscpsxn, margmirsxn).
    if (pageIgnored || (FOptIngoreSections && s.AnySection)) return true;
    const int twips = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
    switch (id) {
        case 298: if (twips > 0) own(qzsec_PageSize)->SetPageWidth(twips); break;
        case 299: if (twips > 0) own(qzsec_PageSize)->SetPageHeight(twips); break;
        case 300: own(qzsec_Margins)->SetLeftMargin(twips); break;
        case 301: own(qzsec_Margins)->SetRightMargin(twips); break;
        case 302: own(qzsec_Margins)->SetTopMargin(twips); break;
        case 303: own(qzsec_Margins)->SetBottomMargin(twips); break;
        case 305: own(qzsec_PageSize)->SetLandscape(true); break;
        case 312: own(qzsec_PageMirror)->SetMarginmirror(true); break;
        default: break;
    }
    return true;
}

// ---------------------------------------------------------------- destinations

bool TQzRTFReader::EnterSectionDestination(int id, int value) {
    TGroup& g = Top();
    switch (id) {
        case 32: case 33: {  // header, footer
            TSections& s = Sections();
            if (FOptOnlyBody || FLoadBodyOnly || FClipboardOperation || (FLoadOptions & QzOpt(loIgnoreHeaderFooter)) ||
                (FOptIngoreSections && s.AnySection) || FBuilder->InTextBox()) {
                g.FDestination = rdsSkip;
                return true;
            }
            const TQzPagePropertyKind kind = id == 32 ? qzIsHeader : qzIsFooter;
            // The value is the range; the maker's own words also give the ranges beyond the first four.
            const bool known = (value >= qzraOnAllPages && value <= qzraNotOnLastPage) || value == qzraNotOnFirstPage;
            TQzPagePropertyRange range = known ? static_cast<TQzPagePropertyRange>(value) : qzraOnAllPages;
            TQzRTFSectionProps* current = FBuilder->CurrentSection();
            const int section = current ? current->SectionID() : 0;
            // Without facing pages every page is a right-hand page.
            if (range == qzraOnOddPages && !s.FacingP && !FBuilder->BlockRead(kind, qzraOnAllPages, section))
                range = qzraOnAllPages;
            if (current) current->SetSelect(current->select() | qzsec_SelectHeaderFooter);
            EnterBlock(kind, range, u"", section);
            return true;
        }
        case 27:
            FootnoteStarts();
            return true;
        case 60:  // shpinst
            g.FDestination = rdsShape;
            return true;
        case 61:  // shprslt: the substitute of a shape, read only when the shape gave no text itself
        case 66:  // do: an old drawing object, whose text box text is read
            for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
                if ((*it)->ShapeFlags & 1) {
                    if ((*it)->ShapeFlags & 2) g.FDestination = rdsSkip;
                    break;
                }
            if (id == 66 && g.FDestination != rdsSkip) EnterTextBox();
            return true;
        case 62:  // shptxt
            EnterTextBox();
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- footnotes

void TQzRTFReader::FootnoteStarts() {
    const int depth = FTableDepth;
    if (!FBuilder->StartFootnote()) {
        Top().FDestination = rdsSkip;
        return;
    }
    BlockEntered(depth);
}

// ---------------------------------------------------------------- text boxes

void TQzRTFReader::EnterTextBox() {
    TGroup& g = Top();
    if (!FWorkRTFData) {
        g.FDestination = rdsSkip;
        return;
    }
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
        if ((*it)->ShapeFlags & 1) {
            (*it)->ShapeFlags |= 2;
            break;
        }
    g.FDestination = rdsNorm;
    const int depth = FTableDepth;
    if (FBuilder->StartTextBox() == TQzBoxStart::bsStarted) BlockEntered(depth);
}

}  // namespace lumvex
