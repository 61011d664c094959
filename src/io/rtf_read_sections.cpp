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

bool TQzRTFReader::SectionControlWord(TRtfAct id, int value, bool section) {
    TGroup& g = Top();
    const bool text = g.FDestination == rdsNorm || g.FDestination == rdsFldrSlt;
    const bool pageIgnored = FOptNoPageInfo || FLoadBodyOnly || FOptOnlyBody || (FLoadOptions & QzOpt(loIgnorePageSize));
    if (id == TRtfAct::shp) {  // shp
        g.ShapeFlags |= 1;
        FShape = std::make_unique<TShape>();
        return true;
    }
    if (id == TRtfAct::chftn) {  // chftn: the automatic number, shown where the footnote text has it
        if (text && FWorkRTFData && FWorkRTFData->Kind() == qzIsFootnote) {
            PrepareParagraph();
            PrintTextObj(qzobjTextObject, u"SYMBOL", false, false, false, kFootnoteNumberSource);
        }
        return true;
    }
    TSections& s = Sections();
    TQzDocBuilder& b = *FBuilder;
    // A text box holds paragraphs only: its table words end paragraphs.
    if (b.TextGoesToBox() && (id == TRtfAct::row || id == TRtfAct::cell || id == TRtfAct::nestrow || id == TRtfAct::nestcell)) {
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
        case TRtfAct::section:  // sect (0), sectd (1)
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
        case TRtfAct::sectionBreak:  // sbk...
            if (!FOptIngoreSections) b.SetSectionBreakKind(value);
            return true;
        case TRtfAct::sectionpg:  // sectionpg
            return true;
        case TRtfAct::pageNumbering:  // page number format and restart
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
        case TRtfAct::pgnstart:  // pgnstart: the first number is not kept by the model
            return true;
        case TRtfAct::facingp:  // facingp
            s.FacingP = true;
            if (!pageIgnored) header.Layout.hasFacingP = true;
            return true;
        case TRtfAct::titlepg:  // titlepg: the first page has its own header and footer
            if (pageIgnored || (FOptIngoreSections && s.AnySection)) return true;
            own(qzsec_SelectHeaderFooter)->Layout.hasTitlePg = true;
            return true;
        case TRtfAct::pageBorder: {  // pgbrdr...: the border words that follow describe the frame, not a paragraph
            FBorderTarget = 0;
            if (pageIgnored || (FOptIngoreSections && s.AnySection)) return true;
            static constexpr std::uint32_t kSides[] = {0, qzpag_Header, qzpag_Footer, qzpag_Top, qzpag_Bottom,
                                                       qzpag_Left, qzpag_Right};
            if (value >= 1 && value <= 6) target->FPageFrame |= qzpag_Enabled | kSides[value];
            return true;
        }
        case TRtfAct::cols:  // cols
            s.Cols = std::clamp(value, 1, kMaxColumns);
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case TRtfAct::colsx:  // colsx
            s.ColsX = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case TRtfAct::linebetcol:  // linebetcol
            s.ColFlags |= qzcolLineBetween;
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case TRtfAct::colflg:  // colflg
            s.ColFlags = value;
            b.SetColumns(s.Cols, s.ColsX, s.ColFlags);
            return true;
        case TRtfAct::headery: case TRtfAct::footery:  // headery, footery: after a section break they belong to the section
            if (!current) return false;
            if (!pageIgnored && !FOptIngoreSections) {
                const int twips = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
                if (id == TRtfAct::headery) own(qzsec_Margins)->SetMarginHeader(twips);
                else own(qzsec_Margins)->SetMarginFooter(twips);
            }
            return true;
        case TRtfAct::colsy: case TRtfAct::colsw: case TRtfAct::colno: case TRtfAct::colsr:  // single column widths: the model keeps equal columns
            return true;
        default: break;
    }
    if (!section || +id < +TRtfAct::paperw || +id > +TRtfAct::margmirror) return false;
    // The section's page (pgwsxn ... margbsxn, lndscpsxn, margmirsxn).
    if (pageIgnored || (FOptIngoreSections && s.AnySection)) return true;
    const int twips = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
    switch (id) {
        case TRtfAct::paperw: if (twips > 0) own(qzsec_PageSize)->SetPageWidth(twips); break;
        case TRtfAct::paperh: if (twips > 0) own(qzsec_PageSize)->SetPageHeight(twips); break;
        case TRtfAct::margl: own(qzsec_Margins)->SetLeftMargin(twips); break;
        case TRtfAct::margr: own(qzsec_Margins)->SetRightMargin(twips); break;
        case TRtfAct::margt: own(qzsec_Margins)->SetTopMargin(twips); break;
        case TRtfAct::margb: own(qzsec_Margins)->SetBottomMargin(twips); break;
        case TRtfAct::landscape: own(qzsec_PageSize)->SetLandscape(true); break;
        case TRtfAct::margmirror: own(qzsec_PageMirror)->SetMarginmirror(true); break;
        default: break;
    }
    return true;
}

// ---------------------------------------------------------------- destinations

bool TQzRTFReader::EnterSectionDestination(TRtfDest id, int value) {
    TGroup& g = Top();
    switch (id) {
        case TRtfDest::header: case TRtfDest::footer: {  // header, footer
            TSections& s = Sections();
            if (FOptOnlyBody || FLoadBodyOnly || FClipboardOperation || (FLoadOptions & QzOpt(loIgnoreHeaderFooter)) ||
                (FOptIngoreSections && s.AnySection) || FBuilder->InTextBox()) {
                g.FDestination = rdsSkip;
                return true;
            }
            const TQzPagePropertyKind kind = id == TRtfDest::header ? qzIsHeader : qzIsFooter;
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
        case TRtfDest::footnote:
            FootnoteStarts();
            return true;
        case TRtfDest::shpinst:  // shpinst
            g.FDestination = rdsShape;
            return true;
        case TRtfDest::shprslt:  // shprslt: the substitute of a shape, read only when the shape gave no text itself
        case TRtfDest::drawObject:  // do: an old drawing object, whose text box text is read
            for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
                if ((*it)->ShapeFlags & 1) {
                    if ((*it)->ShapeFlags & 2) g.FDestination = rdsSkip;
                    break;
                }
            if (id == TRtfDest::drawObject && g.FDestination != rdsSkip) EnterTextBox();
            return true;
        case TRtfDest::shptxt:  // shptxt
            EnterTextBox();
            return true;
        default:
            return false;
    }
}

bool TQzRTFReader::InShape() const {
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
        if ((*it)->ShapeFlags & 1) return true;
    return false;
}

// The words of a shape's instructions that place a picture shape.
void TQzRTFReader::ShapeWord(TRtfAct id, int value) {
    if (!FShape) return;
    TShape& s = *FShape;
    switch (id) {
        case TRtfAct::shpleft: s.Left = value; break;
        case TRtfAct::shptop: s.Top = value; break;
        case TRtfAct::shpright: s.Right = value; break;
        case TRtfAct::shpbottom: s.Bottom = value; break;
        case TRtfAct::shpbypage: s.ByPage = true; break;
        case TRtfAct::shpbypara: s.ByPage = false; break;
        case TRtfAct::shpwr: s.Wr = value; break;
        case TRtfAct::shpwrk: s.Wrk = value; break;
        case TRtfAct::shpfblwtxt: s.BelowText = value != 0; break;
        case TRtfAct::shprotation: s.Rotation = value; break;
        case TRtfAct::qzshppos: s.Pos = value; break;
        default: break;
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
