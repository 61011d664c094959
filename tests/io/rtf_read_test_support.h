// Loading RTF from a string for the RTF reader tests: paragraph texts, the model dump and status messages.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "document/dump.h"
#include "io/doc_io.h"
#include "io/rtf_reader.h"

namespace rtftest {

using namespace lumvex;

struct Loaded {
    std::unique_ptr<TQzRTFDataCollection> doc = std::make_unique<TQzRTFDataCollection>();
    std::string text;                   // texts of the text-bearing paragraphs in reading order, "|" between
    std::vector<std::string> problems;  // status messages of the reader
    std::string Dump() const { return DumpDocument(*doc); }
};

// Paragraph texts of a block in reading order; tables and rows carry no text of their own.
inline std::string BlockText(TQzRTFDataBlock* block) {
    std::string out;
    bool first = true;
    for (TParagraph* p = block ? block->FirstParOrNull() : nullptr; p; p = p->GetNext()) {
        if (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow) continue;
        if (!first) out += "|";
        out += Utf16ToUtf8(p->GetText());
        first = false;
    }
    return out;
}

// Loads through the load flow, as the program does; options follow "RTF" as in "RTF-parasnewline,".
inline Loaded Load(std::string_view rtf, std::string_view format = "RTF", TLoadOptions options = 0) {
    Loaded l;
    l.doc->MakeRTFProps();
    TQzRTFReaderEx reader(l.doc.get());
    TQzViewStream in(rtf);
    TQzLoadParams p;
    p.FormatName = std::string(format);
    p.Reader = &reader;
    p.LoadOptions = options;
    QzLoadFromStream(*l.doc, in, p);
    l.problems = reader.FProblems;
    l.text = BlockText(l.doc->Body());
    return l;
}

inline bool Contains(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

}  // namespace rtftest
