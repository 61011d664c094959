// The text of a document as lines: what `lumvex-cli text` prints and what a search inside
// documents searches.
#pragma once

#include <string>
#include <string_view>

#include "io/text_writer.h"

namespace lumvex {

// Writes a document's text for scripts and searches: UTF-8 without signature, every paragraph
// ends with LF, the cells of a table row are separated by tabs, and a list paragraph starts with
// its number and a tab, as the document shows it.
class TQzTextLinesWriter : public TQzTextWriter {
public:
    explicit TQzTextLinesWriter(TQzRTFDataCollection* doc);
    bool WriteHeader() override { return true; }
    bool WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) override;
    bool WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool needNewLine) override;

protected:
    bool WriteLineEnd() override { return WriteBytes("\n", 1); }
};

// Whether a reader of the default registry recognises the file as a document by its first
// bytes (head; the file name decides between readers only for a ZIP package such as DOCX,
// whose first bytes name no format). Plain text is never a document here.
bool QzIsTextDocument(std::string_view fileName, std::string_view head);

// Loads the document held in bytes (fileName helps choose the reader) and writes its text as
// TQzTextLinesWriter does into text. False when it cannot be loaded. Safe to call from several
// threads: documents are loaded one at a time, as the model's process-wide counters are not
// atomic.
bool QzDocumentTextLines(std::string_view fileName, std::string_view bytes, std::string& text);

}  // namespace lumvex
