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

constexpr int kBoxParCapacity = 100;
constexpr int kMaxColumns = 20;
constexpr int kBreakNone = 3, kBreakColumn = 4;

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

TParagraph* TopLevel(TParagraph* p) {
    while (p && p->ParentPar()) p = p->ParentPar();
    return p;
}

// The page orientation flag names the longer side as the width: files that give the sheet
// upright and the flag after it are stored turned.
void NormaliseLandscape(TQzRTFSectionProps& s) {
    if (s.Layout.landscape && s.PageWidth() < s.PageHeight()) std::swap(s.Layout.paperw, s.Layout.paperh);
}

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
    // A text box holds paragraphs only: its table words end paragraphs.
    if (s.InBox && s.BoxBlock == FWorkRTFData && (id == 200 || id == 201 || id == 203 || id == 204)) {
        if (text && !FPendingPar) EndParagraph();
        return true;
    }
    const bool inBody = FWorkRTFData && FWorkRTFData == FRTFData && !s.InBox;
    TTextHeader& header = FRTFDataCollection->Header();
    TQzRTFSectionProps* target = s.Current ? s.Current : &header;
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
                s.NeedCols = true;
                if (s.Pending && s.Current) {
                    s.Break = 0;
                    s.PgnRestart = false;
                    s.Current->SetSelect(0);
                    s.Current->CopyLayoutData(header);
                }
                return true;
            }
            // The break ends the paragraph it is in. Right after a paragraph end or a table none is open, and
            // the empty paragraph a break alone would make is not shown by other programs either.
            if (!FPendingPar && FCurrentParagraph) EndParagraph();
            if (!inBody) return true;
            s.AnySection = true;
            // Text inserted into a document brings no sections of its own into it.
            if (FOptIngoreSections || FLoadBodyOnly || FClipboardOperation) return true;
            if (s.Pending && s.Current) FRTFDataCollection->DeleteSectionProps(s.Current->SectionID());
            s.Current = FRTFDataCollection->AddSectionProps();
            s.Pending = true;
            s.Break = 0;
            s.PgnRestart = false;
            return true;
        case 320:  // sbk...
            if (!FOptIngoreSections) s.Break = value;
            return true;
        case 323:  // sectionpg
            return true;
        case 297:  // page number format and restart
            if (FOptIngoreSections && s.AnySection) return true;
            if (value == 6) {
                s.PgnRestart = true;
                if (s.Current) s.Current->SetSelect(s.Current->select() | qzsec_ResetPageNumber);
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
            s.NeedCols = true;
            return true;
        case 1014:  // colsx
            s.ColsX = std::clamp(value, 0, TQzRTFSectionProps::kMaxPageTwips);
            s.NeedCols = true;
            return true;
        case 1019:  // linebetcol
            s.ColFlags |= qzcolLineBetween;
            s.NeedCols = true;
            return true;
        case 1020:  // colflg
            s.ColFlags = value;
            s.NeedCols = true;
            return true;
        case 308: case 309:  // headery, footery: after a section break they belong to the section
            if (!s.Current) return false;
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

void TQzRTFReader::SectionParagraphCreated(TParagraph* par) {
    if (!par || !FSections || FWorkRTFData != FRTFData || FSections->InBox) return;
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

// ---------------------------------------------------------------- destinations

bool TQzRTFReader::EnterSectionDestination(int id, int value) {
    TGroup& g = Top();
    switch (id) {
        case 32: case 33: {  // header, footer
            TSections& s = Sections();
            if (FOptOnlyBody || FLoadBodyOnly || FClipboardOperation || (FLoadOptions & QzOpt(loIgnoreHeaderFooter)) ||
                (FOptIngoreSections && s.AnySection) || s.InBox) {
                g.FDestination = rdsSkip;
                return true;
            }
            const TQzPagePropertyKind kind = id == 32 ? qzIsHeader : qzIsFooter;
            // The value is the range; the maker's own words also give the ranges beyond the first four.
            const bool known = (value >= qzraOnAllPages && value <= qzraNotOnLastPage) || value == qzraNotOnFirstPage;
            TQzPagePropertyRange range = known ? static_cast<TQzPagePropertyRange>(value) : qzraOnAllPages;
            const int section = s.Current ? s.Current->SectionID() : 0;
            // Without facing pages every page is a right-hand page.
            if (range == qzraOnOddPages && !s.FacingP && !s.ReadBlocks.count({kind, qzraOnAllPages, section}))
                range = qzraOnAllPages;
            // A section of this run has no blocks yet: the first of each kind and range is created
            // without a search, so many sections with headers cost no quadratic time.
            s.FreshBlock = s.ReadBlocks.insert({kind, range, section}).second && section > 0;
            if (s.Current) s.Current->SetSelect(s.Current->select() | qzsec_SelectHeaderFooter);
            EnterBlock(kind, range, u"", section);
            s.FreshBlock = false;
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

void TQzRTFReader::SelectSectionBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                                      int sectionID) {
    if (FSections && FSections->FreshBlock && !FLoadBodyOnly) {
        SetWorkBlock(FRTFDataCollection->Append(kind, range, name, sectionID));
        return;
    }
    if (kind == qzIsFootnote && !FLoadBodyOnly) {
        // Note names are unique in the document: the block is new, and many notes cost no searches.
        SetWorkBlock(FRTFDataCollection->Append(kind, range, name, 0));
        return;
    }
    if (sectionID == 0 || kind == qzIsBody || FLoadBodyOnly) {
        SelectBlock(kind, range, name);
        return;
    }
    TQzRTFDataBlock* b = FRTFDataCollection->Get(kind, range, name, sectionID);
    if (b) b->Clear(true);
    SetWorkBlock(b);
}

// ---------------------------------------------------------------- footnotes

void TQzRTFReader::FootnoteStarts() {
    TGroup& g = Top();
    if (FOptOnlyBody || FLoadBodyOnly || !FWorkRTFData) {
        g.FDestination = rdsSkip;
        return;
    }
    if (FFootnoteNr == 0) {
        // Numbers go on from those of blocks that exist already, so names stay unique.
        const std::u16string first = FRTFDataCollection->UniqueName(qzIsFootnote, u"FOOT_");
        int n = 0;
        for (char16_t c : std::u16string_view(first).substr(5))
            if (IsDigit(c) && n < 100000000) n = n * 10 + (c - '0');
        FFootnoteNr = std::max(n, 1) - 1;
    }
    std::u16string name = u"FOOT_";
    for (char c : std::to_string(++FFootnoteNr)) name.push_back(static_cast<char16_t>(c));
    PrepareParagraph();
    // A number typed as raised digits right before the note is the note's own number.
    if (TParagraph* p = FCurrentParagraph; p && p->CharCount() > 0 && !p->IsCharObject(p->CharCount() - 1)) {
        const std::uint32_t word = p->CharAttrWord(p->CharCount() - 1);
        int start = p->CharCount();
        while (start > 0 && IsDigit(p->CharAt(start - 1)) && p->CharAttrWord(start - 1) == word &&
               !p->IsCharObject(start - 1))
            --start;
        TQzCharAttr ca;
        const int n = p->CharCount() - start;
        if (n > 0 && n <= 4 && FRTFProps->Attributes().GetCharAttr(word & QzCF_IndexMask, ca) &&
            (ca.Get(QzAT_CharStyleON) & ca.Get(QzAT_CharStyleMask) & QzSTY(afsSuper)))
            p->DeleteChars(start, n);
    }
    PrintTextObj(qzobjFootnote, name, false, false, false, u"");
    EnterBlock(qzIsFootnote, qzraNamed, name);
}

void TQzRTFReader::BlockFinished() {
    if (!FWorkRTFData || FWorkRTFData->Kind() != qzIsFootnote) return;
    if (FSections && FSections->InBox && FSections->BoxBlock == FWorkRTFData) return;  // a box in the note ends
    // Raised digits that open the note stand for its automatic number.
    TParagraph* p = FWorkRTFData->FirstParOrNull();
    if (!p || p->CharCount() == 0 || p->IsCharObject(0)) return;
    const std::uint32_t word = p->CharAttrWord(0);
    int n = 0;
    while (n < p->CharCount() && n < 5 && IsDigit(p->CharAt(n)) && p->CharAttrWord(n) == word && !p->IsCharObject(n))
        ++n;
    TQzCharAttr ca;
    if (n == 0 || n > 4 || !FRTFProps->Attributes().GetCharAttr(word & QzCF_IndexMask, ca) ||
        !(ca.Get(QzAT_CharStyleON) & ca.Get(QzAT_CharStyleMask) & QzSTY(afsSuper)))
        return;
    p->DeleteChars(0, n);
    auto obj = std::make_unique<TQzTextObj>(qzobjTextObject);
    obj->SetName(u"SYMBOL");
    obj->SetSource(kFootnoteNumberSource);
    p->Insert(0, std::move(obj), word, QzObjCharSingle);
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
    TSections& s = Sections();
    if (s.InBox) {  // a box inside a box: its text continues the outer one
        FPendingPar = true;
        return;
    }
    // The box is a paragraph of its own at the top level: before the paragraph (or table) that
    // anchors it, or after the last paragraph when the anchor has no text yet.
    TParagraph* top = TopLevel(FCurrentParagraph);
    const bool inAnchor = (!FPendingPar && FCurrentParagraph) || g.InTable ||
                          (top && top->ParagraphType() == qzIsTable);
    s.Before = inAnchor ? top : nullptr;
    s.After = inAnchor ? nullptr : top;
    std::unique_ptr<TBlockContext> c = SaveBlockContext();
    s.InBox = true;
    s.BoxBlock = FWorkRTFData;
    s.BoxContext = c.get();
    s.Box = nullptr;
    g.Restore = std::move(c);
    g.InTable = false;
    g.ParProps.clear();
    FCurrentParagraph = nullptr;
    FParLevel = 0;
    FPendingPar = true;
}

bool TQzRTFReader::PrepareTextBoxParagraph() {
    if (!FSections || !FSections->InBox || FSections->BoxBlock != FWorkRTFData) return false;
    TSections& s = *FSections;
    if (!FPendingPar && FCurrentParagraph) return true;
    if (!s.Box) {
        TParagraph* box = s.Before ? s.Before->PrependNewPar(true) : FWorkRTFData->AppendPar(nullptr, s.After);
        box->SetParagraphType(qzIsTextBoxPar);
        s.Box = box;
    }
    LinkNewParagraph(kBoxParCapacity, s.Box);
    ApplyParProps(FCurrentParagraph);
    FPendingPar = false;
    return true;
}

void TQzRTFReader::LeaveTextBox(TBlockContext& restored) {
    if (!FSections || FSections->BoxContext != &restored) return;
    TSections& s = *FSections;
    // A box placed after the last paragraph comes before the paragraphs that follow it.
    if (s.Box && !s.Before) {
        FCurrentParagraph = s.Box;
        FParLevel = 0;
        FPendingPar = true;
    }
    s.InBox = false;
    s.BoxBlock = nullptr;
    s.BoxContext = nullptr;
    s.Box = s.Before = s.After = nullptr;
}

// ---------------------------------------------------------------- end of the run

void TQzRTFReader::FinishSections() {
    if (!FRTFDataCollection) return;
    if (FSections && FSections->Pending && FSections->Current) {
        // A break at the very end starts no section.
        FRTFDataCollection->DeleteSectionProps(FSections->Current->SectionID());
        FSections->Current = nullptr;
        FSections->Pending = false;
    }
    NormaliseLandscape(FRTFDataCollection->Header());
    for (int i = 0; i < FRTFDataCollection->SectionPropertyCount(); ++i)
        if (TQzRTFSectionProps* s = FRTFDataCollection->GetSectionProperty(i); s && (s->select() & qzsec_PageSize))
            NormaliseLandscape(*s);
}

}  // namespace lumvex
