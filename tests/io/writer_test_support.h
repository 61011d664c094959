// Helpers of the writer tests: documents built in code, streams that record or fail.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "document/document.h"
#include "io/io_stream.h"
#include "io/rtf_writer.h"

#include <gtest/gtest.h>

namespace lumvex::iotest {

// The document written by the RTF writer with the given options.
inline std::string WriteRtf(TQzRTFDataCollection& doc, const std::string& options = "", TStoreOptions store = 0) {
    TQzRTFWriterEx w(&doc);
    if (!options.empty()) w.SetOptions(options);
    w.FStoreOptions = store;
    TQzMemoryStream s;
    EXPECT_TRUE(w.WriteText(s, nullptr));
    return s.Data();
}

inline std::unique_ptr<TQzRTFDataCollection> MakeDoc() {
    auto doc = std::make_unique<TQzRTFDataCollection>();
    doc->MakeRTFProps();
    return doc;
}

// Sets the body to one paragraph per entry; answers the paragraphs.
inline std::vector<TParagraph*> SetParagraphs(TQzRTFDataCollection& doc, const std::vector<std::u16string>& texts) {
    std::vector<TParagraph*> pars;
    TParagraph* p = doc.Body()->FirstPar();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) p = p->AppendNewPar(true);
        p->SetText(texts[i]);
        pars.push_back(p);
    }
    return pars;
}

// Appends a table of rows x cells after par; cell texts "r<row>c<col>".
inline TParagraph* AddTable(TParagraph* after, int rows, int cols) {
    TParagraph* table = after->AppendNewTable(true);
    for (int r = 0; r < rows; ++r) {
        TParagraph* row = table->AppendNewRow(true);
        for (int c = 0; c < cols; ++c) {
            TParagraph* cell = row->AppendNewCell(true);
            cell->SetText(Utf8ToUtf16("r" + std::to_string(r) + "c" + std::to_string(c)));
        }
    }
    return table;
}

// Accepts a fixed number of bytes, then refuses (a full disk), and records each Write call.
class TLimitedStream : public TQzMemoryStream {
public:
    explicit TLimitedStream(std::size_t limit = static_cast<std::size_t>(-1)) : FLimit(limit) {}
    std::size_t Write(const char* buf, std::size_t n) override {
        Chunks.push_back(n);
        const std::size_t room = FLimit > Data().size() ? FLimit - Data().size() : 0;
        return TQzMemoryStream::Write(buf, std::min(n, room));
    }
    std::vector<std::size_t> Chunks;

private:
    std::size_t FLimit;
};

}  // namespace lumvex::iotest
