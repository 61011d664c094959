// The "Data" property of block and blob contents: written only when there is data, read back, corrupt input refused.
#include <gtest/gtest.h>

#include <string>

#include "base/property_stream.h"
#include "doc_test_util.h"

namespace lumvex {
namespace {

using testutil::CheckBlock;

class ContentsPropsTest : public ::testing::Test, public testutil::DocFixture {
protected:
    testutil::CopyRegistry rw;
    void SetUp() override { doc.SetReaderWriters(&rw); }
    void TearDown() override {
        for (int i = 0; i < doc.BlockCount(); ++i) CheckBlock(*doc.Block(i));
    }
    static const std::string& EmptyStream() {
        static const std::string s = std::string(QzPropStreamSignature) + '\0';
        return s;
    }
};

TEST_F(ContentsPropsTest, BlockContentsRoundTripThroughData) {
    AddPar(body, u"one");
    AddPar(body, u"two")->AppendChild()->Insert(0, u"kid", 0u);
    const std::string stream = body->RtfText().SaveProperties();
    TQzPropertyReader r(stream);
    TQzProperty p;
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.Name, "Data");
    EXPECT_EQ(p.Type, TQzPropType::Binary);
    EXPECT_FALSE(r.Next(p));

    TQzRTFDataBlock* dst = doc.Append(qzIsHeader, qzraOnAllPages, u"", 0);
    AddPar(dst, u"old");
    dst->RtfText().LoadProperties(stream);
    EXPECT_EQ(Text(dst), "one|two|kid");
    EXPECT_EQ(rw.FFormats.back(), "ZORVANE");  // read in the contents' format

    // Nothing written: no "Data", and reading such a stream leaves the block alone.
    doc.SetReaderWriters(nullptr);
    EXPECT_EQ(body->RtfText().SaveProperties(), EmptyStream());
    doc.SetReaderWriters(&rw);
    dst->RtfText().LoadProperties(EmptyStream());
    EXPECT_EQ(Text(dst), "one|two|kid");
    // A corrupt stream raises and changes nothing, even when "Data" came first.
    std::string corrupt = stream;
    corrupt.back() = '\x07';  // the end marker becomes a name length with no name behind it
    EXPECT_THROW(dst->RtfText().LoadProperties(corrupt), PropertyStreamError);
    EXPECT_EQ(Text(dst), "one|two|kid");
}

TEST_F(ContentsPropsTest, BlobDataIsWrittenOnlyWhenNotEmpty) {
    TQzRTFBlobContents blob;
    EXPECT_EQ(blob.SaveProperties(), EmptyStream());
    blob.LoadFromStream(std::string("\0{\\rtf1}\xff", 9));
    const std::string stream = blob.SaveProperties();
    TQzRTFBlobContents back;
    back.LoadProperties(stream);
    EXPECT_EQ(back.AsString(), blob.AsString());
    back.LoadProperties(EmptyStream());  // no "Data": an empty blob
    EXPECT_TRUE(back.Empty());

    // Unknown properties are skipped; "Data" of another type and broken streams raise
    // without touching the blob.
    TQzPropertyWriter w;
    w.WriteInt("Version", 3);
    w.WriteBinary("Data", "xyz");
    back.LoadProperties(w.Finish());
    EXPECT_EQ(back.AsString(), "xyz");
    TQzPropertyWriter bad;
    bad.WriteString("Data", "text");
    EXPECT_THROW(back.LoadProperties(bad.Finish()), PropertyStreamError);
    EXPECT_THROW(back.LoadProperties(stream.substr(0, stream.size() - 2)), PropertyStreamError);
    EXPECT_THROW(back.LoadProperties("garbage"), PropertyStreamError);
    EXPECT_EQ(back.AsString(), "xyz");
}

}  // namespace
}  // namespace lumvex
