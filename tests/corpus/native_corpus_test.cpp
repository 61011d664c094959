// Real RTF and DOCX documents go through the native format and come back as the same model.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/document.h"
#include "io/doc_io.h"
#include "support/corpus.h"
#include "support/native_round_trip.h"

namespace lumvex {
namespace {

TEST(NativeCorpus, EveryDocumentComesBackAsItWas) {
    int documents = 0;
    for (const auto& [kind, ext] : std::map<std::string, std::string>{{"rtf", ".rtf"}, {"docx", ".docx"}}) {
        for (const auto& f : test::CorpusFiles(kind, ext)) {
            SCOPED_TRACE(f.filename().string());
            test::TNativeDoc first;
            ASSERT_TRUE(QzLoadFromFile(first.doc, f.string(), ""));
            // List numbers are counted values: they are compared as the document counts them.
            if (first.doc.RTFProps()->NumberStylesCreated())
                for (int i = 0; i < first.doc.BlockCount(); ++i) first.doc.Block(i)->RenumberText();
            test::ExpectNativeRoundTrip(first.doc);
            ++documents;
        }
    }
    if (documents == 0) GTEST_SKIP() << "no corpus at " << test::CorpusDir();
}

}  // namespace
}  // namespace lumvex
