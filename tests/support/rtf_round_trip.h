// RTF round trips for tests: read bytes into a document, write it back, compare model dumps.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/dump.h"
#include "io/doc_io.h"
#include "io/io_stream.h"
#include "io/registry.h"

namespace lumvex::test {

struct TRoundTripDoc {
    TRoundTripDoc() {
        doc.MakeRTFProps();
        doc.SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    }
    TQzRTFDataCollection doc;
};

// Every style goes out, used or not, so the style sheet can be compared as a whole.
inline std::string WriteRtf(TQzRTFDataCollection& doc) {
    TQzMemoryStream out;
    TQzSaveParams params;
    params.FormatName = "RTF";
    params.StoreOptions = QzOpt(soAllStylesInCollection);
    EXPECT_TRUE(QzSaveToStream(doc, nullptr, out, params));
    return out.TakeData();
}

inline bool ReadRtf(TQzRTFDataCollection& doc, std::string bytes) {
    TQzMemoryStream in(std::move(bytes));
    TQzLoadParams params;
    params.FormatName = "RTF";
    return QzLoadFromStream(doc, in, params);
}

// The dump without the name of the program that wrote the file (ours replaces the original's).
inline std::string DumpWithoutGenerator(const TQzRTFDataCollection& doc) {
    std::istringstream in(DumpDocument(doc));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  var \"generator\"", 0) != 0) lines.push_back(line);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool emptySection =
            lines[i] == "variables" && (i + 1 == lines.size() || lines[i + 1].rfind("  var ", 0) != 0);
        if (!emptySection) out += lines[i] + "\n";
    }
    return out;
}

// read -> write -> read gives the same model, and writing what was read back gives the same bytes.
// Answers the dump of the first read.
inline std::string ExpectRoundTrip(const std::string& rtf) {
    TRoundTripDoc first, second;
    EXPECT_TRUE(ReadRtf(first.doc, rtf));
    const std::string once = WriteRtf(first.doc);
    EXPECT_TRUE(ReadRtf(second.doc, once));
    const std::string dump = DumpWithoutGenerator(first.doc);
    EXPECT_EQ(dump, DumpWithoutGenerator(second.doc)) << "written:\n" << once;
    EXPECT_TRUE(WriteRtf(second.doc) == once) << "second write differs from:\n" << once;
    return dump;
}

// For files whose model does not come back whole: read -> write -> read keeps the text.
inline void ExpectSameTextAfterRoundTrip(const std::string& rtf) {
    TRoundTripDoc first, second;
    EXPECT_TRUE(ReadRtf(first.doc, rtf));
    EXPECT_TRUE(ReadRtf(second.doc, WriteRtf(first.doc)));
    const std::string text = QzAsANSIString(first.doc, "ANSI-utf8");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, QzAsANSIString(second.doc, "ANSI-utf8"));
}

}  // namespace lumvex::test
