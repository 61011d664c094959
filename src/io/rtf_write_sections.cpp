// The RTF writer's sections, page frame and header layout words, footnotes and text boxes.
#include <algorithm>
#include <string>

#include "document/attr_codes.h"
#include "document/document.h"
#include "document/sections.h"
#include "io/rtf_sections.h"
#include "io/rtf_writer.h"

namespace lumvex {

namespace {

void AppendWord(std::string& out, std::string_view word) {
    out += '\\';
    out += word;
}
void AppendWord(std::string& out, std::string_view word, std::int64_t value) {
    AppendWord(out, word);
    out += std::to_string(value);
}

void AppendPageFrame(std::uint32_t frame, std::string& out) {
    if (!(frame & qzpag_Enabled)) return;
    struct TSide {
        std::uint32_t bit;
        const char* word;
        bool line;  // a side with its line; the header and footer words only widen the frame
    };
    static constexpr TSide kSides[] = {{qzpag_Header, "pgbrdrhead", false}, {qzpag_Footer, "pgbrdrfoot", false},
                                       {qzpag_Top, "pgbrdrt", true},         {qzpag_Bottom, "pgbrdrb", true},
                                       {qzpag_Left, "pgbrdrl", true},        {qzpag_Right, "pgbrdrr", true}};
    for (const TSide& s : kSides) {
        if (!(frame & s.bit)) continue;
        AppendWord(out, s.word);
        if (s.line) out += "\\brdrs\\brdrw10\\brsp480";
    }
}

void AppendColumns(int cols, int gap, int flags, std::string& out) {
    AppendWord(out, "cols", cols);
    if (gap > 0) AppendWord(out, "colsx", gap);
    if (flags & qzcolLineBetween) AppendWord(out, "linebetcol");
}

// The number words of a page numbering mode (none for the default).
const char* PageNumberWord(TQzRTFSectionNumbering mode) {
    switch (mode) {
        case qzPageNumberArabic: return "pgndec";
        case qzPageNumberRomanUpperCase: return "pgnucrm";
        case qzPageNumberRomanLowerCase: return "pgnlcrm";
        default: return nullptr;
    }
}

}  // namespace

bool TQzRTFWriter::HasHeadFoot(TQzPagePropertyRange range, int section) {
    if (FHeadFootRanges.empty()) {
        FHeadFootRanges.emplace(-1, -1);  // built once per write
        for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i)
            if (const TQzRTFDataBlock* b = FRTFDataCollection->Block(i); b->Kind() == qzIsHeader || b->Kind() == qzIsFooter)
                FHeadFootRanges.emplace(b->FUsedForSectionID, b->FRange);
    }
    return FHeadFootRanges.count({section, range}) > 0;
}

bool TQzRTFWriter::SectionsWritten() const {
    return !FOptNoPageInfo && !FOptOnlyBody && !FClipboardOperation && !(FStoreOptions & QzOpt(soNoSectionFormatInRTF));
}

bool TQzRTFWriter::BreaksSection(const TParagraph* par) const {
    if (!par || FInHeaderFooter || FFootnoteDepth > 0 || !SectionsWritten()) return false;
    if (par->HasProp(paprNewSection)) return true;
    // A column count change at the top level of the body needs a section of its own.
    int cols = 0;
    if (par->ParentPar() || par->ParagraphType() != qzIsSTDPar || !par->AGet(QzAT_COLUMNS, cols)) return false;
    return std::max(cols, 1) != FColumnsWritten;
}

bool TQzRTFWriter::WriteBreaks(TParagraph* par) {
    if (par == FSectionWrittenFor) return true;  // the paragraph before ended with the section break
    if (BreaksSection(par)) {
        FSectionWrittenFor = par;
        return WriteSection(par);
    }
    if (par->HasProp(paprNewPage) && !FOptNoPageBreaks) return Word("page");
    return true;
}

bool TQzRTFWriter::WriteSection(TParagraph* par) {
    std::string out;
    AppendWord(out, "sect");
    AppendWord(out, "sectd");
    if (par->HasProp(paprNewColumn)) AppendWord(out, "sbkcol");
    else AppendWord(out, par->HasProp(paprNewPage) && !FOptNoPageBreaks ? "sbkpage" : "sbknone");
    TQzRTFSectionProps* sec = par->HasProp(paprNewSection) && par->SectionID > 0
                                  ? FRTFDataCollection->FindSectionProps(par->SectionID)
                                  : nullptr;
    if (par->HasProp(paprPagenrRestart)) AppendWord(out, "pgnrestart");
    if (sec) {
        const std::uint32_t sel = sec->select();
        if (sel & qzsec_PageSize) {
            if (sec->Landscape()) AppendWord(out, "lndscpsxn");
            AppendWord(out, "pgwsxn", sec->PageWidth());
            AppendWord(out, "pghsxn", sec->PageHeight());
        }
        if (sel & qzsec_Margins) {
            AppendWord(out, "marglsxn", sec->LeftMargin());
            AppendWord(out, "margrsxn", sec->RightMargin());
            AppendWord(out, "margtsxn", sec->TopMargin());
            AppendWord(out, "margbsxn", sec->BottomMargin());
            AppendWord(out, "headery", sec->MarginHeader());
            AppendWord(out, "footery", sec->MarginFooter());
        }
        if ((sel & qzsec_PageMirror) && sec->marginmirror()) AppendWord(out, "margmirsxn");
        if (sel & qzsec_PageNumberingMode)
            if (const char* w = PageNumberWord(sec->PageNumberingMode())) AppendWord(out, w);
        if (((sel & qzsec_SelectHeaderFooter) && sec->Layout.hasTitlePg) ||
            HasHeadFoot(qzraOnFirstPage, sec->SectionID()))
            AppendWord(out, "titlepg");
        AppendPageFrame(sec->FPageFrame, out);
    }
    // "\sectd" sets one column: the count in force is stated again.
    int v = 0;
    if (par->AGet(QzAT_COLUMNS, v)) {
        FColumnsWritten = std::max(v, 1);
        FColumnGapWritten = par->AGetDef(QzAT_COLUMN_X, 0);
        FColumnFlagsWritten = par->AGetDef(QzAT_COLFLAGS, 0);
    }
    if (FColumnsWritten > 1) AppendColumns(FColumnsWritten, FColumnGapWritten, FColumnFlagsWritten, out);
    out += "\r\n";
    FNeedSpace = false;
    if (!WriteBytes(out)) return false;
    if (sec) WriteElements(sec->SectionID());
    return !FError;
}

bool TQzRTFWriter::WriteSectionDefaults() {
    TTextHeader& h = FRTFDataCollection->Header();
    std::string out;
    if (!FOptNoPageInfo && !(FStoreOptions & QzOpt(soNoPageFormatInRTF))) {
        AppendPageFrame(h.FPageFrame, out);
        if (const char* w = PageNumberWord(h.PageNumberingMode())) AppendWord(out, w);
    }
    // The columns of the first section are the document's: they need no section break.
    int cols = 0;
    if (TParagraph* first = body ? body->FirstParOrNull() : nullptr;
        first && !first->HasProp(paprNewSection) && first->ParagraphType() == qzIsSTDPar &&
        first->AGet(QzAT_COLUMNS, cols) && cols > 1 && SectionsWritten()) {
        FColumnsWritten = cols;
        FColumnGapWritten = first->AGetDef(QzAT_COLUMN_X, 0);
        FColumnFlagsWritten = first->AGetDef(QzAT_COLFLAGS, 0);
        AppendColumns(cols, FColumnGapWritten, FColumnFlagsWritten, out);
    }
    if (!FOptOnlyBody) {
        const bool titlePage = h.Layout.hasTitlePg || HasHeadFoot(qzraOnFirstPage, 0);
        // Odd and even blocks only exist with facing pages; a reader without the word would take
        // the odd one for all pages.
        const bool facing =
            h.Layout.hasFacingP || HasHeadFoot(qzraOnOddPages, 0) || HasHeadFoot(qzraOnEvenPages, 0);
        if (titlePage) AppendWord(out, "titlepg");
        if (facing) AppendWord(out, "facingp");
    }
    if (out.empty()) return true;
    out += "\r\n";
    FNeedSpace = false;
    return WriteBytes(out);
}

// ---------------------------------------------------------------- footnotes

bool TQzRTFWriter::WriteFootnote(TQzTextObj* obj) {
    if (FFootnoteDepth > 0) return true;  // the model keeps no notes inside notes
    if (FFootnoteBlocks.empty())
        for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i)
            if (TQzRTFDataBlock* b = FRTFDataCollection->Block(i); b->Kind() == qzIsFootnote)
                FFootnoteBlocks.emplace(b->FName, b);
    const auto it = FFootnoteBlocks.find(obj->Name());
    // Names match without regard to case: a name that differs only so is looked up the slow way.
    TQzRTFDataBlock* block = it != FFootnoteBlocks.end() ? it->second : FRTFDataCollection->FindAnyName(obj->Name());
    if (!block || block->Kind() != qzIsFootnote) return true;
    // The note is written where it is referenced, inside the walk of the text around it.
    const TQzCharAttr charAttr = FCurrCharAttr;
    const std::int64_t charIndex = last_charattr_index;
    TParagraph* const writingPar = WritingPar;
    TQzTextStyle* const writingStyle = WritingParStyle;
    const int writingPos = WritingPosInPar;
    TQzRTFDataBlock* const data = FRTFData;
    TParagraph* const endedCell = FEndedCell;
    TParagraph* const sectionFor = FSectionWrittenFor;
    const int level = FATableLevel, fieldOpen = FFieldOpen;
    bool ok = Raw("{\\super\\chftn}{\\footnote");
    ++FFootnoteDepth;
    FRTFData = block;
    FATableLevel = 0;
    FFieldOpen = 0;
    if (TParagraph* first = block->FirstParOrNull()) ok = ok && WalkRange(first, 0, block->LastInnerPar(), -1);
    while (FFieldOpen > 0 && ok) ok = WriteFieldResultEnd();
    --FFootnoteDepth;
    FRTFData = data;
    FATableLevel = level;
    FFieldOpen = fieldOpen;
    FEndedCell = endedCell;
    FSectionWrittenFor = sectionFor;
    WritingPar = writingPar;
    WritingParStyle = writingStyle;
    WritingPosInPar = writingPos;
    // The group's end gives back the attributes and paragraph properties before the note.
    FCurrCharAttr = charAttr;
    last_charattr_index = charIndex;
    ok = ok && Raw("}");
    // Some readers keep a raised reference's state across the next paragraph end and join the
    // paragraphs: the state is ended here and stated again by the next raised character.
    const int raised = QzSTY(afsSuper) | QzSTY(afsSub);
    const int on = FCurrCharAttr.Get(QzAT_CharStyleON);
    if (on & FCurrCharAttr.Get(QzAT_CharStyleMask) & raised) {
        ok = ok && Word("nosupersub");
        FCurrCharAttr.Set(QzAT_CharStyleON, static_cast<std::uint16_t>(on & ~raised));
        last_charattr_index = -1;
    }
    return ok;
}

// ---------------------------------------------------------------- text boxes

bool TQzRTFWriter::WriteTextBoxStart(TParagraph* box) {
    if (!WriteBreaks(box)) return false;
    const TQzRTFSectionProps& page = FRTFDataCollection->Header();
    const int width = std::max(page.PageWidth() - page.LeftMargin() - page.RightMargin(), 1440);
    std::string out;
    AppendWord(out, "pard");
    if (FATableLevel > 0) AppendWord(out, "intbl");  // a box in a cell stays in the cell's text
    if (FATableLevel > 1) AppendWord(out, "itap", FATableLevel);
    AppendWord(out, "plain");
    out += "{\\shp{\\*\\shpinst\\shpleft0\\shptop0";
    AppendWord(out, "shpright", width);
    out += "\\shpbottom720\\shpbxcolumn\\shpbypara\\shpwr1\\shpz0"
           "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFitShapeToText}{\\sv 1}}{\\shptxt ";
    FNeedSpace = false;
    return WriteBytes(out);
}

bool TQzRTFWriter::WriteLevelEnd(TParagraph* par) {
    if (par->ParagraphType() != qzIsTextBoxPar) return true;
    bool ok = true;
    while (FFieldOpen > 0 && ok) ok = WriteFieldResultEnd();
    FCurrCharAttr = TQzCharAttr{};
    return ok && Raw("}}}\r\n");
}

}  // namespace lumvex
