// Block contents through the readers and writers, and blob contents applied to a document.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/errors.h"
#include "doc_test_util.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;

// Each test loads and saves through CopyRegistry, which records the format it is asked for in
// FFormats. TearDown checks every block's structure with CheckBlock.
class ContentsTest : public ::testing::Test, public testutil::DocFixture {
protected:
    testutil::CopyRegistry rw;
    void SetUp() override { doc.SetReaderWriters(&rw); }
    void TearDown() override {
        for (int i = 0; i < doc.BlockCount(); ++i) CheckBlock(*doc.Block(i));
    }
};

// Records each notification code, so the test can look for qzmsgTextLoaded among them.
class CodeLog : public IQzDataListener {
public:
    void DataNotification(TQzRTFDataCollection&, int code, void*) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Assign loads body's contents into dst, replacing "old". The block used for loading is removed
// again, and the listener sees qzmsgTextLoaded. Failing loads leave dst as it was.
// SetRtfText(nullptr) clears the text but keeps the first paragraph's indent. SetAsString passes
// an empty format, leaving the registry to find it from the bytes.
TEST_F(ContentsTest, BlockContentsRoundTripAndFailures) {
    AddPar(body, u"a");
    AddPar(body, u"b")->AppendChild()->Insert(0, u"b1", 0u);
    TQzRTFDataBlock* dst = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    AddPar(dst, u"old");
    const int blocks = doc.BlockCount();
    CodeLog log;
    doc.SetRTFEngine(&log, true);
    EXPECT_EQ(body->RtfText().FFormat, "ZORVANE");
    ASSERT_TRUE(dst->RtfText().Assign(body));
    EXPECT_EQ(Text(dst), "a|b|b1");
    EXPECT_EQ(doc.BlockCount(), blocks);  // the loaded block is gone
    EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), static_cast<int>(qzmsgTextLoaded)), log.codes.end());
    doc.SetRTFEngine(&log, false);
    // Unknown bytes: no reader answers, the block stays as it was.
    EXPECT_FALSE(dst->RtfText().LoadFromString("garbage", "ZORVANE"));
    EXPECT_EQ(Text(dst), "a|b|b1");
    EXPECT_FALSE(dst->RtfText().Assign(TQzRTFBlobContents{}));  // empty blob: nothing to load
    // Through the string form (format found from the bytes).
    const std::string bytes = body->RtfText().AsString();
    EXPECT_FALSE(bytes.empty());
    dst->FirstPar()->ASet(QzAT_IndentLeft, 5);
    ASSERT_TRUE(dst->SetRtfText(nullptr));  // clears, keeping the first paragraph's codes
    EXPECT_EQ(Text(dst), "");
    EXPECT_EQ(dst->FirstPar()->AGetDef(QzAT_IndentLeft, 0), 5);
    ASSERT_TRUE(dst->RtfText().SetAsString(bytes));
    EXPECT_EQ(Text(dst), "a|b|b1");
    EXPECT_EQ(rw.FFormats.back(), "");
    // Without a registry nothing loads or saves.
    doc.SetReaderWriters(nullptr);
    std::string out;
    EXPECT_FALSE(body->RtfText().SaveToStream(out, ""));
    EXPECT_FALSE(dst->RtfText().LoadFromString(bytes, "ZORVANE"));
    EXPECT_EQ(Text(dst), "a|b|b1");
}

// An empty blob ignores Apply. A filled blob with neither FOnApply nor an engine raises the quoted
// errors. Once FRTFEngine is set, Update(false) saves the document without a recorded read. Apply
// reads it back in format "AUTO". ApplyDontLoadVars asks for "AUTO-novariables,", keeps the
// variable Title and leaves the variables unlocked.
TEST_F(ContentsTest, BlobAppliesUpdatesAndDescribes) {
    TQzRTFBlobContents blob;
    EXPECT_EQ(blob.GetDescription(), "Empty [V0.1.0]");
    blob.Apply();  // empty: nothing, even without an engine
    blob.LoadFromStream("x");
    try {
        blob.Apply();
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Apply cannot be used for this RTFText object!");
    }
    try {
        blob.Update();
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Update cannot be used for this RTFText object!");
    }
    int fired = 0;
    blob.FOnApply = [&](TQzRTFBlobContents&) { ++fired; };
    blob.Apply();
    EXPECT_EQ(fired, 1);
    blob.FOnApply = nullptr;

    AddPar(body, u"saved");
    blob.FRTFEngine = &doc;
    blob.Update(false);
    EXPECT_EQ(rw.FFormats.size(), 0u);
    body->FirstPar()->SetText(u"changed", 0u);
    blob.Apply();
    EXPECT_EQ(Text(doc.Body()), "saved");
    EXPECT_EQ(rw.FFormats.back(), "AUTO");
    doc.Variables().SetString(u"Title", u"kept");
    body->FirstPar()->SetText(u"changed", 0u);
    blob.ApplyDontLoadVars();
    // body is fetched from the document again before its text is checked after the reload.
    body = doc.Body();
    EXPECT_EQ(Text(body), "saved");
    EXPECT_EQ(rw.FFormats.back(), "AUTO-novariables,");
    EXPECT_EQ(testutil::U8(doc.Variables().GetString(u"Title")), "kept");
    EXPECT_FALSE(doc.Variables().FLocked);

    struct Case { std::string data; const char* want; };
    // Sizes up to 1024 are given in bytes, and 2055 bytes reads as "2 KB". The kind comes from the
    // first 100 bytes only, so "Zorvane" after 2048 bytes still reads as plain Text.
    const Case cases[] = {
        {"{\\rtf1 x}", "9 Bytes RTF-Text"},
        {"<html><body/></html>", "20 Bytes HTML-Text"},
        {std::string(2048, 'a') + "Zorvane", "2 KB Text"},  // the kind is read from the first 100 bytes
        {"Zorvane 1", "9 Bytes Zorvane-Text"},
        {std::string(1024, 'z'), "1024 Bytes Text"},
    };
    for (const Case& c : cases) {
        blob.LoadFromStream(c.data);
        EXPECT_EQ(blob.GetDescription(), c.want);
    }
    // Round trip through a temporary file. After the file is removed, loading fails, and saving
    // into a missing directory fails too.
    const std::string file = ::testing::TempDir() + "lumvex_blob_test.bin";
    ASSERT_TRUE(blob.SaveToFile(file));
    TQzRTFBlobContents back;
    ASSERT_TRUE(back.LoadFromFile(file));
    EXPECT_EQ(back.AsString(), blob.AsString());
    std::remove(file.c_str());
    EXPECT_FALSE(back.LoadFromFile(file));
    EXPECT_FALSE(back.SaveToFile("/nonexistent-dir/x.bin"));
}

}  // namespace
}  // namespace lumvex
