// Embedded objects: the object stream, OLE records, the factory and its failure list, ownership,
// rotation and shape parameters.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "document/document.h"
#include "document/paragraph.h"
#include "document/qz_object.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

// An object class of the test that keeps its data as it is.
class TBlobObject : public TQzObject {
public:
    using TQzObject::TQzObject;
    // Class returns kBlob, which is defined further down. The factory and CreateObjectFromStream
    // find this type by its registered name "TBlobObject".
    const TQzObjectClass& Class() const override;
    // Stores the stream bytes unchanged, embedded zeros included, so the round trips below can
    // compare FData directly.
    bool LoadFromStream(std::string_view s) override {
        FData = s;
        return true;
    }
    // Appends FData and reports false when there is nothing to write. The linked-object case below
    // saves such an empty object.
    bool SaveToStream(std::string& d) override {
        d += FData;
        return !FData.empty();
    }
    std::string CurrentExt() const override { return "BLB"; }
    std::string_view Data() const override { return FData; }
    std::string FData;
};

// Accepts exactly "blb" and "BLB". The factory test still resolves ".blb" to this class, so the
// dot is dealt with before this check.
bool BlobExt(std::string_view e) { return e == "blb" || e == "BLB"; }
std::unique_ptr<TQzObject> NewBlob(TQzRTFDataCollection* d) { return std::make_unique<TBlobObject>(d); }
const TQzObjectClass kBlob{"TBlobObject", &BlobExt, &NewBlob};
const TQzObjectClass& TBlobObject::Class() const { return kBlob; }

// Counts calls of Throwing so the factory test can see how often the failing creator actually ran.
int gThrowCalls = 0;
std::unique_ptr<TQzObject> Throwing(TQzRTFDataCollection*) {
    ++gThrowCalls;
    throw std::runtime_error("cannot");
}
bool ThrowExt(std::string_view e) { return e == "BAD"; }
const TQzObjectClass kThrowing{"TThrowing", &ThrowExt, &Throwing};

class QzObjectTest : public testing::Test {
protected:
    // Both classes are registered before each test and removed afterwards, so no registration
    // outlives its test.
    void SetUp() override {
        RegisterQzObject(&kBlob);
        RegisterQzObject(&kThrowing);
    }
    void TearDown() override {
        UnRegisterQzObject(&kBlob);
        UnRegisterQzObject(&kThrowing);
    }
    TQzRTFDataCollection doc;
};

TEST_F(QzObjectTest, ObjectStreamRoundTrip) {
    TBlobObject a(&doc);
    // Seven bytes with a leading zero byte, so the stream form must keep binary data by its length
    // rather than up to the first zero.
    a.FData = std::string("\0\x01" "data" "\xff", 7);
    a.SetWidthTW(1440);
    // A negative height has to come back from the stream form as the same signed value.
    a.SetHeightTW(-20);
    a.SetObjName(u"pic \u00e9");
    a.SetObjTag(77);
    a.SetExtra(u"x=1");
    a.SetUsePageWidth(true);
    a.SetWriteRTFMode(wobBoth);
    std::string stream;
    a.SaveVCL(stream);
    ASSERT_EQ(stream.substr(0, 4), std::string("\x11\x0e\x0c\0", 4));
    EXPECT_EQ(QzObjectStreamClassName(stream), "TBlobObject");

    TBlobObject b(&doc);
    b.LoadVCL(stream, false);
    EXPECT_EQ(b.FData, a.FData);
    EXPECT_EQ(b.WidthTW(), 1440);
    EXPECT_EQ(b.HeightTW(), -20);
    EXPECT_EQ(b.ObjName(), u"pic \u00e9");
    EXPECT_EQ(b.ObjTag(), 77);
    EXPECT_EQ(b.Extra(), u"x=1");
    EXPECT_TRUE(b.UsePageWidth());
    EXPECT_EQ(b.WriteRTFMode(), wobBoth);
    EXPECT_EQ(b.FileExtension(), "BLB");
    EXPECT_TRUE(b.LoadStreamDone());

    int tag = 0, w = 0, h = 0;
    std::u16string name;
    // Picks the class by the name stored in the stream and reports tag, height, width and name
    // through its out parameters. Height comes before width in the argument list.
    std::unique_ptr<TQzObject> c = CreateObjectFromStream(&doc, stream, tag, h, w, name);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Data(), a.FData);
    EXPECT_EQ(tag, 77);
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(name, u"pic \u00e9");
}

TEST_F(QzObjectTest, RawDataLinkedObjectsAndDamagedStreams) {
    // Without the marker the stream is the object's raw data.
    TBlobObject raw(&doc);
    raw.LoadVCL("just bytes", false);
    EXPECT_EQ(raw.FData, "just bytes");
    // A linked object ends after four zero bytes; loading asks the document for the file.
    TBlobObject linked(&doc);
    // With a stream name set and FData empty, the saved stream carries no data of its own.
    linked.SetStreamName(u"/pics/a.blb");
    std::string stream;
    linked.SaveVCL(stream);
    EXPECT_EQ(stream.substr(stream.size() - 4), std::string(4, '\0'));
    std::u16string asked;
    // LoadVCL calls this document callback with the stored name; the callback fills the object
    // itself and sets done.
    doc.OnTextObjectLoadStream = [&](TQzObject& o, std::u16string_view n, bool& done) {
        asked = n;
        static_cast<TBlobObject&>(o).FData = "from file";
        done = true;
    };
    TBlobObject back(&doc);
    back.LoadVCL(stream, false);
    EXPECT_EQ(asked, u"/pics/a.blb");
    EXPECT_EQ(back.FData, "from file");
    // Truncated streams at every length: no crash, no object from a stream without a class name.
    TBlobObject full(&doc);
    full.FData = "0123456789";
    std::string s;
    full.SaveVCL(s);
    int t, w, h;
    std::u16string n;
    // Every prefix shorter than the whole stream, the empty one included, goes to both readers.
    // The test only requires that neither crashes.
    for (std::size_t len = 0; len < s.size(); ++len) {
        TBlobObject o(&doc);
        o.LoadVCL(s.substr(0, len), false);
        (void)CreateObjectFromStream(&doc, s.substr(0, len), t, h, w, n);
    }
    // A class name length beyond 99 is not a class name.
    std::string longName = std::string("\x11\x0e", 2) + std::string("\x64\x00", 2) + std::string(100, 'A');
    EXPECT_EQ(QzObjectStreamClassName(longName), "");
    EXPECT_FALSE(CreateObjectFromStream(&doc, longName, t, h, w, n));
}

TEST_F(QzObjectTest, OLEHeadersAndNativeRecords) {
    TBlobObject o(&doc);
    // Each OLE stream holds data plus three numbers. The checks below show the second number of
    // "Paint", 7, read back as Reserved1.
    o.AddOLEStream("Word.Document.8", {"payload-one", 2, 0, 0});
    o.AddOLEStream("Paint", {std::string(50, 'x'), 3, 7, 9});
    std::string bin, hex;
    // Writes the same two streams once in binary form and once as hex text.
    ASSERT_TRUE(o.SaveRTFOLE(bin, false));
    ASSERT_TRUE(o.SaveRTFOLE(hex, true));
    EXPECT_EQ(hex.substr(0, 10), "01050000\r\n");
    // Data lines hold 39 bytes (78 digits).
    std::string line;
    for (int i = 0; i < 39; ++i) line += "78";  // 'x'
    EXPECT_NE(hex.find(line + "\r\n"), std::string::npos);
    TBlobObject r(&doc);
    ASSERT_TRUE(r.ReadRTFOLE(bin));
    ASSERT_EQ(r.OLEStreamCount(), 2);
    ASSERT_TRUE(r.GetOLEData("Paint"));
    EXPECT_EQ(r.GetOLEData("Paint")->Data, std::string(50, 'x'));
    EXPECT_EQ(r.GetOLEData("Paint")->Reserved1, 7u);
    EXPECT_EQ(r.GetOLEData("Word.Document.8")->Data, "payload-one");
    // Sizes that run past the end stop the reading.
    std::string cut = bin.substr(0, bin.size() - 1);
    TBlobObject c(&doc);
    // A buffer cut by one byte still reads successfully but keeps only the first, complete record.
    EXPECT_TRUE(c.ReadRTFOLE(cut));
    EXPECT_EQ(c.OLEStreamCount(), 1);

    std::string native;
    ASSERT_TRUE(o.SaveOLEBinary(native, false));
    // The native form is one fixed-size record per stream plus the payloads: 11 bytes of
    // "payload-one" and 50 of 'x'.
    EXPECT_EQ(native.size(), 2 * QzOLENativeRecordSize + 11 + 50);
    TBlobObject n(&doc);
    ASSERT_TRUE(n.LoadOLEBinary(native));
    EXPECT_EQ(n.OLEStreamCount(), 2);
    native[QzOLENativeRecordSize + 11] = 0;  // wrong magic of the second record
    // A damaged record ends the reading. The records before it are kept and the call still returns
    // true.
    EXPECT_TRUE(n.LoadOLEBinary(native));
    EXPECT_EQ(n.OLEStreamCount(), 1);
}

// A lookup accepts an extension with or without its dot, a registered class name, or the base
// class name in lower case. Anything unregistered yields nullptr.
TEST_F(QzObjectTest, FactoryRemembersFailedNames) {
    EXPECT_EQ(GetQzObjectForExtension(&doc, ".blb"), &kBlob);
    EXPECT_EQ(GetQzObjectForExtension(&doc, "TBlobObject"), &kBlob);
    EXPECT_EQ(GetQzObjectForExtension(&doc, "tqzobject"), &QzBaseObjectClass());
    EXPECT_EQ(GetQzObjectForExtension(&doc, "xyz"), nullptr);
    std::unique_ptr<TQzObject> b = CreateObjectForExtension(&doc, "blb");
    ASSERT_TRUE(b);
    // The created object remembers the exact string it was created for.
    EXPECT_EQ(b->CreatedForClassName(), "blb");
    gThrowCalls = 0;
    // The exception from the creator passes straight out of CreateObjectForExtension. The counter
    // later shows that the creator ran only once over both calls.
    EXPECT_THROW(CreateObjectForExtension(&doc, "BAD"), std::runtime_error);
    EXPECT_EQ(CreateObjectForExtension(&doc, "bad"), nullptr);  // refused from now on
    EXPECT_EQ(gThrowCalls, 1);
}

TEST_F(QzObjectTest, TextObjectsShareObjectsTheDocumentOwns) {
    TQzRTFDataBlock* body = doc.Body();
    TParagraph* par = body->FirstPar();
    ASSERT_TRUE(par);
    auto t1 = std::make_unique<TQzTextObj>();
    TQzTextObj* a = t1.get();
    par->Insert(0, std::move(t1), 0);
    auto blob = std::make_unique<TBlobObject>(&doc);
    // Passing ownership puts the object in the document's referenced-objects list; the text object
    // keeps the returned pointer.
    TQzObject* o = a->SetObjRef(std::move(blob));
    ASSERT_EQ(o, a->ObjRef());
    EXPECT_EQ(a->ObjType(), qzobjImage);  // a custom object that receives an object is an image
    EXPECT_TRUE(doc.ReferencedObjects().Contains(o));
    // A second text object shares it; the list holds it once.
    auto t2 = std::make_unique<TQzTextObj>();
    TQzTextObj* b = t2.get();
    par->Insert(1, std::move(t2), 0);
    // The raw-pointer overload shares the object that is already owned. The count of 1 shows it is
    // not added again.
    b->SetObjRef(o);
    EXPECT_EQ(doc.ReferencedObjects().Count(), 1);
    // An unlinked text object without document cannot take one.
    TQzTextObj lone;
    // lone sits in no paragraph, so it has no document to own the object, and SetObjRef returns
    // nullptr.
    EXPECT_EQ(lone.SetObjRef(std::make_unique<TBlobObject>(&doc)), nullptr);
    EXPECT_EQ(lone.ObjRef(), nullptr);
}

TEST_F(QzObjectTest, RotationNamesAndShapeParameters) {
    TBlobObject o(&doc);
    // Rotations are reduced to 0..359. -90 + 360 = 270 and 725 - 720 = 5. INT32_MIN leaves the
    // remainder -128, and -128 + 360 = 232, with no overflow.
    const std::pair<int, int> rotations[] = {{-90, 270}, {725, 5}, {360, 0}, {INT32_MIN, 232}};
    for (auto [in, out] : rotations) {
        o.SetRotation(in);
        EXPECT_EQ(o.Rotation(), out) << in;
    }
    // Parameter names match without regard to case, so the second call overwrites the first and
    // the map keeps one entry.
    o.SetShapeParamValue(u"fLine", u"1");
    o.SetShapeParamValue(u"FLINE", u"0");
    EXPECT_EQ(o.GetShapeParamValue(u"fline", u"x"), u"0");
    EXPECT_EQ(o.ShapeParam()->size(), 1u);
    // A name that is not present returns the supplied default.
    EXPECT_EQ(o.GetShapeParamValue(u"fillColor", u"none"), u"none");
    // Unique names skip numbers that name a block.
    doc.Get(qzIsOwnerSelected, qzraNamed, u"_AUTO_1");
    o.MakeUniqueName();
    EXPECT_EQ(o.ObjName(), u"_AUTO_2");
}

}  // namespace
}  // namespace lumvex
