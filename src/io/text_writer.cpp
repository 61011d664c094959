// Plain text writers: line ends between paragraphs, tabs between cells, no formatting.
#include "io/text_writer.h"

#include <cctype>

namespace lumvex {

// Tables, rows, XML levels and report groups always answer false, so their own start and end write
// no line end; the tab or line end after a row's cells comes from WriteCell.
bool QzTextParHasFollower(const TParagraph* par, TQzParagraphType type) {
    if (type == qzIsTable || type == qzIsTableRow || type == qzIsXMLTopLevel || type == qzIsXMLSubLevel ||
        type == qzIsReportGroup)
        return false;
    const TParagraph* parent = par->ParentPar();
    if (parent && parent->ParagraphType() == qzIsTableRow) return par->ChildPar() != nullptr;
    return par->NextPar() != nullptr;
}


// ---------------------------------------------------------------- TQzTextWriter

TQzTextWriter::TQzTextWriter(TQzRTFDataCollection* doc) : TQzCustomTextWriter(doc) {
    // fIsTextWriter makes WalkRange leave out the cell and paragraph separators at the end of a
    // selection; FBaseWriteChar lets WriteParagraphText hand whole attribute runs to EncodeRun.
    fIsTextWriter = true;
    FBaseWriteChar = true;
}

const TZorvaneReaderWriterClass& TQzTextWriter::Class() {
    static const TZorvaneReaderWriterClass c{"TQzTextWriter", {"ANSI", "TXT"}, nullptr,
                                             &QzCreateReaderWriter<TQzTextWriter>};
    return c;
}

void TQzTextWriter::SetOptions(std::string_view optionString) {
    TQzCustomTextWriter::SetOptions(optionString);
    if (HasOption("-nolinefeed,")) FOptNoLineFeed = true;
}

// UTF-8 output starts with the signature EF BB BF; code page output has no header at all.
bool TQzTextWriter::WriteHeader() { return !FOptUTF8 || WriteBytes("\xEF\xBB\xBF", 3); }

bool TQzTextWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle*) {
    // FNeedEndPar is decided per paragraph, before its text is written.
    FNeedEndPar = QzTextParHasFollower(par, type);
    return true;
}

bool TQzTextWriter::WriteLineEnd() { return FOptNoLineFeed ? WriteBytes("\r", 1) : WriteBytes("\r\n", 2); }

bool TQzTextWriter::WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool) {
    // Children may have been written since the start, so ask again.
    if (!QzTextParHasFollower(par, type)) return true;
    return WriteLineEnd();
}

bool TQzTextWriter::WriteCell(TParagraph* cell, TQzTextStyle*, bool isStart) {
    if (isStart) return true;
    // The end of a cell writes a tab when another cell follows in the row, and a line end after
    // the last one; a row of cells "a", "b", "c" gives "a\tb\tc" and a line end.
    return cell->NextPar() ? WriteBytes("\t", 1) : WriteLineEnd();
}

bool TQzTextWriter::WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) {
    // Symbols and emoji are text to the reader of the file; other objects have no text form.
    if (!textObject) return true;
    const std::u16string text = QzObjectPlainText(*textObject);
    // Objects without plain text (images, fields, the footnote number) fall back to the base,
    // which writes U+FFFC for an image only when WriteImagePlaceholder is set.
    if (text.empty()) return TQzCustomTextWriter::WriteObject(textObject, par, pos);
    // Going through WriteChar lets a surrogate pair of an emoji join into one character before
    // encoding.
    for (char16_t c : text)
        if (!WriteChar(c)) return false;
    return true;
}

// ---------------------------------------------------------------- TQzUNITextWriter

TQzUNITextWriter::TQzUNITextWriter(TQzRTFDataCollection* doc) : TQzCustomTextWriter(doc) {
    fIsTextWriter = true;
    // FOptUnicode switches the base string and HTML methods to 16-bit units.
    FOptUnicode = true;
}

const TZorvaneReaderWriterClass& TQzUNITextWriter::Class() {
    static const TZorvaneReaderWriterClass c{"TQzUNITextWriter", {"UNICODE", "UNI"}, nullptr,
                                             &QzCreateReaderWriter<TQzUNITextWriter>};
    return c;
}

void TQzUNITextWriter::SetOptions(std::string_view optionString) {
    TQzCustomTextWriter::SetOptions(optionString);
    // Sets the LittleEndian flag that WriteWideChar reads to choose its byte order.
    if (HasOption("-littleendian,")) LittleEndian = true;
}

bool TQzUNITextWriter::WriteHeader() {
    // No byte order mark is written; FNeedEndPar starts true before the first paragraph.
    FNeedEndPar = true;
    return true;
}

bool TQzUNITextWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle*) {
    FNeedEndPar = QzTextParHasFollower(par, type);
    return true;
}

bool TQzUNITextWriter::WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool) {
    if (!QzTextParHasFollower(par, type)) return true;
    // CR and LF go out as two 16-bit units, in the order WriteWideChar chooses.
    return WriteWideChar(13) && WriteWideChar(10);
}

bool TQzUNITextWriter::WriteCell(TParagraph* cell, TQzTextStyle*, bool isStart) {
    if (isStart) return true;
    if (cell->NextPar()) return WriteWideChar(9);
    return WriteWideChar(13) && WriteWideChar(10);
}

bool TQzUNITextWriter::WriteObject(TQzTextObj* textObject, TParagraph*, int) {
    if (!textObject) return true;
    // Objects with no plain text write nothing here; there is no placeholder fallback as in
    // TQzTextWriter.
    for (char16_t c : QzObjectPlainText(*textObject))
        if (!WriteWideChar(c)) return false;
    return true;
}

}  // namespace lumvex
