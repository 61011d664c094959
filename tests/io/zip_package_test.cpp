// ZipPackage: round trip, names, caps, damaged archives, and part-name resolution.
#include <gtest/gtest.h>

#include <string>

#include "io/zip_package.h"

using namespace lumvex;

namespace {

// Writes the parts in order into a fresh archive and returns its bytes; every step is expected to
// succeed, showing the package's error text otherwise.
std::string Build(std::initializer_list<std::pair<std::string, std::string>> parts) {
    ZipPackage z;
    EXPECT_TRUE(z.OpenWrite());
    for (const auto& [name, bytes] : parts) EXPECT_TRUE(z.AddFromString(name, bytes)) << z.Error();
    std::string out;
    EXPECT_TRUE(z.CloseWrite(out)) << z.Error();
    return out;
}

}  // namespace

TEST(ZipPackage, RoundTripNamesAndDeterminism) {
    const std::string big(100000, 'a');
    const std::string zip = Build({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", big}});
    // Two builds of the same parts must be byte-identical, and 100000 repeated bytes must compress
    // below 10000.
    EXPECT_EQ(zip, Build({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", big}}));
    EXPECT_LT(zip.size(), big.size() / 10);  // deflated

    ZipPackage r;
    ASSERT_TRUE(r.OpenRead(zip)) << r.Error();
    EXPECT_EQ(r.FileCount(), 2);
    EXPECT_EQ(r.Filename(0), "[Content_Types].xml");
    EXPECT_EQ(r.ExtractToString("/word/document.xml"), big);  // the leading "/" is retried without
    std::string out;
    EXPECT_FALSE(r.ExtractToString("word/Document.xml", out));  // names are case-sensitive
    // A missing part makes extraction return false without an error text.
    EXPECT_TRUE(r.Error().empty());
    EXPECT_FALSE(r.Exists("missing"));
}

// Adding a second part under an existing name fails, and the error text contains "duplicate".
TEST(ZipPackage, DuplicatePartIsAnError) {
    ZipPackage z;
    ASSERT_TRUE(z.OpenWrite());
    EXPECT_TRUE(z.AddFromString("a.xml", "1"));
    EXPECT_FALSE(z.AddFromString("a.xml", "2"));
    EXPECT_NE(z.Error().find("duplicate"), std::string::npos);
}

TEST(ZipPackage, CapsAndDamage) {
    const std::string zeros(4 << 20, '\0');
    // small.xml holds 2000 bytes and bomb.bin 4 MiB of zeros, which compress to very little.
    const std::string zip = Build({{"small.xml", std::string(2000, 'x')}, {"bomb.bin", zeros}});
    struct Case {
        const char* part;
        ZipPackage::TLimits limits;
        const char* error;
    } cases[] = {
        {"small.xml", {1000, 1u << 30, 1000}, "larger than allowed"},
        {"small.xml", {1u << 30, 1500, 1000}, "more data than allowed"},
        {"bomb.bin", {1u << 30, 1u << 30, 100}, "compressed more than allowed"},
    };
    // Each case sets limits the part exceeds: 2000 bytes against 1000, then against 1500, then the
    // zeros against a compression figure of 100. Extraction fails, the error names the limit and
    // out stays empty.
    for (const Case& c : cases) {
        ZipPackage r;
        ASSERT_TRUE(r.OpenRead(zip));
        r.SetLimits(c.limits);
        std::string out;
        EXPECT_FALSE(r.ExtractToString(c.part, out)) << c.part;
        EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
        EXPECT_TRUE(out.empty());
    }

    // A flipped byte in the compressed data: a CRC or data error, never a success.
    std::string damaged = Build({{"a.txt", std::string(50000, 'q') + "tail"}});
    damaged[40] ^= 0x55;
    ZipPackage r;
    // Opening may still succeed; if it does, extraction must fail with an error text.
    if (r.OpenRead(damaged)) {
        std::string out;
        EXPECT_FALSE(r.ExtractToString("a.txt", out));
        EXPECT_FALSE(r.Error().empty());
    }
    // Truncated archives and things that are no archive.
    for (std::string bad : {zip.substr(0, zip.size() / 2), std::string("PK\x03\x04 not really"), std::string()}) {
        ZipPackage z;
        // Half an archive, a bare signature and an empty string all fail to open, each with an
        // error text.
        EXPECT_FALSE(z.OpenRead(bad));
        EXPECT_FALSE(z.Error().empty());
    }
}

TEST(ZipPackage, ResolvePartName) {
    struct Case {
        const char* folder;
        const char* target;
        const char* part;
    } cases[] = {
        {"word/", "media/image1.png", "word/media/image1.png"},
        {"word/", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word/", "/word/styles.xml", "word/styles.xml"},
        {"word/", "../../../etc/passwd", "etc/passwd"},  // never above the package root
        {"", "./word/./document.xml", "word/document.xml"},
    };
    // Targets resolve against the folder: a leading "/" starts at the package root, ".." steps up
    // but stops at the root, and "." segments vanish.
    for (const Case& c : cases) EXPECT_EQ(QzResolvePartName(c.folder, c.target), c.part) << c.target;
}
