// The text of a document as lines, and the test for a document to search in its text.
#include "io/document_text.h"

#include <exception>
#include <mutex>

#include "document/document.h"
#include "document/numbering.h"
#include "io/doc_io.h"
#include "io/registry.h"

namespace lumvex {

namespace {

// Walks up from p through its parents and answers true as soon as one of them sits directly in a
// table row, so p lies in a cell at any nesting depth; a null p gives false.
bool InsideCell(const TParagraph* p) {
    for (; p; p = p->ParentPar())
        if (p->ParentPar() && p->ParentPar()->ParagraphType() == qzIsTableRow) return true;
    return false;
}

// Takes the text from the last dot on, dot included, e.g. "dir/report.docx" gives ".docx"; a dot
// that only occurs before the last slash, as in "v1.2/readme", gives an empty extension.
std::string_view ExtensionOf(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/'), dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

}  // namespace

// FOptUTF8 makes the base writer emit UTF-8.
TQzTextLinesWriter::TQzTextLinesWriter(TQzRTFDataCollection* doc) : TQzTextWriter(doc) { FOptUTF8 = true; }

// The base class writes its paragraph start first, and a failure there stops the paragraph; only
// after that does the list number go out, followed by a tab.
bool TQzTextLinesWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) {
    if (!TQzTextWriter::WriteParagraphStart(par, type, style)) return false;
    // Tables, rows and documents whose number styles were never created have no list numbers to
    // print.
    if (type == qzIsTable || type == qzIsTableRow || !FRTFProps || !FRTFProps->NumberStylesCreated()) return true;
    const std::u16string number = QzGetNumberText(*par, false, QzNumberingOptionsOf(par->Document()));
    if (number.empty()) return true;
    for (char16_t c : number)
        if (!WriteChar(c)) return false;
    return WriteChar(u'\t');
}

// Table and row paragraphs end no line, and neither does the last paragraph of a cell, so a whole
// row stays on one line.
bool TQzTextLinesWriter::WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool) {
    if (type == qzIsTable || type == qzIsTableRow) return true;
    if (InsideCell(par) && !QzTextParHasFollower(par, type)) return true;
    return WriteLineEnd();
}

// The reader is picked from the head and the extension together; a reader that accepts "ANSI" or
// "UNICODE" counts as plain text and is refused.
bool QzIsTextDocument(std::string_view fileName, std::string_view head) {
    const TZorvaneBasicEnviroment& env = TZorvaneBasicEnviroment::Default();
    TQzViewStream stream(head);
    const TZorvaneReaderWriterClass* reader = env.GetReaderClass(&stream, "AUTO", ExtensionOf(fileName));
    if (!reader || reader->AcceptsFormatName("ANSI") || reader->AcceptsFormatName("UNICODE")) return false;
    std::string sample(head.substr(0, QzContentSampleSize));
    // Pads a short head with zero bytes, so AcceptsContents always gets exactly
    // QzContentSampleSize bytes.
    sample.resize(QzContentSampleSize, '\0');
    // The ZIP local header signature also counts, because a package's first bytes name no format.
    return reader->AcceptsContents(sample) || head.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

bool QzDocumentTextLines(std::string_view fileName, std::string_view bytes, std::string& text) {
    // Each call takes this lock, so only one document is loaded and written at a time across all
    // threads.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    try {
        TQzRTFDataCollection doc;
        // MakeRTFProps must run before the load, or QzLoadFromStream raises the "RTFProps were not
        // initialized" error.
        doc.MakeRTFProps();
        doc.SetReaderWriters(&TZorvaneBasicEnviroment::Default());
        TQzViewStream source(bytes);
        TQzLoadParams params;
        params.FileName = std::string(fileName);
        params.FormatName = "AUTO";
        if (!QzLoadFromStream(doc, source, params)) return false;
        TQzMemoryStream out;
        TQzTextLinesWriter writer(&doc);
        if (!writer.WriteText(out, nullptr)) return false;
        text = out.TakeData();
        return true;
    } catch (const std::exception&) {
        return false;  // a reader's error or no memory: the file is reported, the search goes on
    }
}

}  // namespace lumvex
