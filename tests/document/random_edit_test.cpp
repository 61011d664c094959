// Random edits through the cursor, undone and redone as a whole, compared by the canonical dump.
#include <gtest/gtest.h>

#include "document/doc_test_util.h"
#include "support/edit_driver.h"

namespace lumvex {
namespace {

// A body with a few paragraphs of mixed attributes and one table.
void Fill(testutil::DocFixture& f) {
    TQzRTFProps* props = f.doc.RTFProps();
    TQzCharAttr bold;
    bold.Set(QzAT_CharStyleON, QzSTY(afsBold));
    const auto b = static_cast<std::uint32_t>(props->Attributes().GetIndex(bold));
    TParagraph* p1 = f.AddPar(f.body, u"The first paragraph has words.");
    p1->SetCharAttr(4, b);
    p1->SetCharAttr(5, b);
    f.AddPar(f.body, u"Second, with more text to edit");
    f.AddPar(f.body, u"");
    f.AddPar(f.body, u"Fourth paragraph.")->ASet(QzAT_IndentLeft, 720);
    f.Grid(2, 2);
    f.AddPar(f.body, u"After the table");
}

TEST(RandomEdit, UndoAllThenRedoAllRestoresTheDumps) {
    for (unsigned seed : {1u, 2u, 3u, 7u, 11u, 42u, 1234u, 99991u}) {
        testutil::DocFixture f;
        Fill(f);
        const std::string failure = testutil::UndoRedoRoundTrip(f.doc, seed, 60);
        ASSERT_TRUE(failure.empty()) << failure;
        testutil::CheckBlock(*f.body);
    }
}

TEST(RandomEdit, StartsFromAnEmptyBody) {
    for (unsigned seed : {5u, 6u}) {
        testutil::DocFixture f;
        f.body->FirstPar();
        const std::string failure = testutil::UndoRedoRoundTrip(f.doc, seed, 40);
        ASSERT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace lumvex
