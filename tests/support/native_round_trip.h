// Native-format round trips for tests: write a document, read it into a new one, compare model dumps and bytes.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/dump.h"
#include "io/doc_io.h"
#include "io/io_stream.h"
#include "io/registry.h"

namespace lumvex::test {

struct TNativeDoc {
    TNativeDoc() {
        doc.MakeRTFProps();
        doc.SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    }
    TQzRTFDataCollection doc;
};

// Every numbering style goes out, used or not, so that the numbering can be compared as a whole.
inline std::string WriteNative(TQzRTFDataCollection& doc, std::string_view options = "-allnumberstyles,") {
    TQzMemoryStream out;
    TQzSaveParams params;
    params.FormatName = "ZORVANE" + std::string(options);
    EXPECT_TRUE(QzSaveToStream(doc, nullptr, out, params));
    return out.TakeData();
}

inline bool ReadNative(TQzRTFDataCollection& doc, std::string bytes, std::string_view options = {}) {
    TQzMemoryStream in(std::move(bytes));
    TQzLoadParams params;
    params.FormatName = "ZORVANE" + std::string(options);
    return QzLoadFromStream(doc, in, params);
}

// doc -> native -> new document gives the same model, and writing that document gives the same
// bytes again. Answers the bytes.
inline std::string ExpectNativeRoundTrip(TQzRTFDataCollection& doc) {
    const std::string once = WriteNative(doc);
    TNativeDoc second;
    EXPECT_TRUE(ReadNative(second.doc, once));
    EXPECT_EQ(DumpDocument(doc), DumpDocument(second.doc)) << "written:\n" << once.substr(0, 20000);
    EXPECT_TRUE(WriteNative(second.doc) == once) << "second write differs from:\n" << once.substr(0, 20000);
    return once;
}

}  // namespace lumvex::test
