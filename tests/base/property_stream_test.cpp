// Property streams: round trip of every type, and truncated or corrupt input giving a clear error.
#include <gtest/gtest.h>

#include <string>

#include "base/property_stream.h"

namespace lumvex {
namespace {

// Writes one property of each writer type, including a NUL byte, a 0xff byte and an empty binary
// value, so the round-trip and truncation tests share one input.
std::string Sample() {
    TQzPropertyWriter w;
    w.WriteInt("Count", -7);
    w.WriteInt64("Big", INT64_MIN + 1);
    w.WriteBool("On", true);
    w.WriteString("Title", "Grüße");
    w.WriteBinary("Data", std::string("a\0b\xff", 4));
    w.WriteBinary("Empty", "");
    return w.Finish();
}

TEST(PropertyStreamTest, RoundTripKeepsNamesTypesAndValues) {
    const std::string bytes = Sample();
    TQzPropertyReader r(bytes);
    TQzProperty p;
    // Next fills p and returns true while properties remain; after the last one it returns false,
    // and keeps doing so.
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.Name, "Count");
    EXPECT_EQ(p.AsInt(), -7);
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.AsInt64(), INT64_MIN + 1);
    ASSERT_TRUE(r.Next(p));
    EXPECT_TRUE(p.AsBool());
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.AsString(), "Grüße");
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.Name, "Data");
    EXPECT_EQ(p.AsBinary(), std::string("a\0b\xff", 4));
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.AsBinary(), "");
    EXPECT_FALSE(r.Next(p));
    EXPECT_FALSE(r.Next(p));  // stays at the end
    // Asking for another type names the property.
    try {
        (void)p.AsInt();
        // Reached only if AsInt accepted a Binary property; p still holds "Empty", the last
        // property read.
        FAIL();
    } catch (const PropertyStreamError& e) {
        EXPECT_STREQ(e.what(), "Property \"Empty\" is Binary, not Int");
    }
}

TEST(PropertyStreamTest, EveryTruncationIsAnErrorNotACrash) {
    const std::string bytes = Sample();
    // Every prefix shorter than the whole stream must throw PropertyStreamError. That includes n =
    // 0 and cuts inside the signature, a name or a value.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(
            {
                TQzPropertyReader r(std::string_view(bytes).substr(0, n));
                TQzProperty p;
                while (r.Next(p)) {
                }
            },
            PropertyStreamError);
    }
}

TEST(PropertyStreamTest, CorruptRecordsAreNamed) {
    const std::string sig(QzPropStreamSignature);
    struct Case { std::string bytes; const char* message; };
    // The messages state the byte offset, and where relevant the type number or bad value; the
    // first case is five bytes that do not start with the signature.
    const Case cases[] = {
        {"LVP0" + std::string(1, '\0'), "Not a property stream (signature missing)"},
        {sig + "\x01X\x09", "Property stream corrupt at byte 6: unknown type 9 of \"X\""},
        {sig + "\x01X\x03\x02", "Property stream corrupt at byte 7: boolean value 2"},
        // A length far beyond the bytes left is refused before anything is allocated.
        {sig + "\x01X\x05\xff\xff\xff\xff" + "abc", "Property stream corrupt at byte 11: truncated value"},
        {sig + "\x02X", "Property stream corrupt at byte 5: truncated name"},
    };
    for (const Case& c : cases) {
        try {
            TQzPropertyReader r(c.bytes);
            TQzProperty p;
            while (r.Next(p)) {
            }
            // ADD_FAILURE rather than FAIL, so the remaining cases still run when one stream is
            // wrongly accepted.
            ADD_FAILURE() << c.message;
        } catch (const PropertyStreamError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(PropertyStreamTest, WriterRefusesBadNamesAndLateWrites) {
    TQzPropertyWriter w;
    // Names must be 1 to 255 bytes long, and a 255-byte name survives the round trip.
    EXPECT_THROW(w.WriteInt("", 1), PropertyStreamError);
    EXPECT_THROW(w.WriteInt(std::string(256, 'n'), 1), PropertyStreamError);
    w.WriteInt(std::string(255, 'n'), 1);
    const std::string done = w.Finish();
    // Finish can be called again and returns the same bytes, but a write after Finish throws.
    EXPECT_EQ(w.Finish(), done);  // finishing twice adds nothing
    EXPECT_THROW(w.WriteBool("Late", true), PropertyStreamError);
    TQzPropertyReader r(done);
    TQzProperty p;
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p.Name.size(), 255u);
    EXPECT_FALSE(r.Next(p));
}

}  // namespace
}  // namespace lumvex
