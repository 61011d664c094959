// Image objects: format recognition and header sizes, loading by extension, natural size, the RTF
// picture group's size arithmetic and bytes, and hostile headers.
#include <gtest/gtest.h>

#include <string>

#include "base/display_list.h"
#include "document/document.h"
#include "document/text_obj.h"
#include "objects/image_sniff.h"
#include "objects/metafile_player.h"
#include "objects/qz_image.h"

namespace lumvex {
namespace {

std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Le16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A PNG head: signature, IHDR, optionally pHYs (pixels per metre), then an IDAT.
std::string Png(std::uint32_t w, std::uint32_t h, std::uint32_t ppm = 0) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += Be32(13) + "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x02\0\0\0", 5) + Be32(0);
    if (ppm) s += Be32(9) + "pHYs" + Be32(ppm) + Be32(ppm) + std::string("\x01", 1) + Be32(0);
    s += Be32(0) + "IDAT" + Be32(0);
    return s;
}

// A JPEG head: SOI, JFIF APP0 with dpi, SOF0.
std::string Jpeg(int w, int h, int dpi) {
    std::string s = "\xFF\xD8";
    s += std::string("\xFF\xE0\x00\x10JFIF\0\x01\x01\x01", 12) + static_cast<char>(dpi >> 8) + static_cast<char>(dpi) +
         static_cast<char>(dpi >> 8) + static_cast<char>(dpi) + std::string("\0\0", 2);
    s += std::string("\xFF\xC0\x00\x11\x08", 5) + static_cast<char>(h >> 8) + static_cast<char>(h) + static_cast<char>(w >> 8) +
         static_cast<char>(w) + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return s + "\xFF\xD9";
}

// A packed 24-bit DIB of w x h (BITMAPINFOHEADER and zero bits).
std::string Dib(int w, int h) {
    std::string s = Le32(40) + Le32(static_cast<std::uint32_t>(w)) + Le32(static_cast<std::uint32_t>(h)) + Le16(1) + Le16(24) +
                    Le32(0) + Le32(0) + Le32(3780) + Le32(3780) + Le32(0) + Le32(0);
    s.append(static_cast<std::size_t>(((w * 3 + 3) & ~3) * h), '\0');
    return s;
}

// A Windows metafile (no placeable header) that sets a 100 x 100 window and draws a rectangle.
std::string Wmf() {
    std::string rec;
    auto record = [&](std::uint16_t fn, std::initializer_list<int> params) {
        rec += Le32(static_cast<std::uint32_t>(3 + params.size())) + Le16(fn);
        for (int p : params) rec += Le16(static_cast<std::uint16_t>(p));
    };
    record(0x020B, {0, 0});      // window origin
    record(0x020C, {100, 100});  // window extent
    record(0x02FC, {0, 0x00FF, 0, 0});  // red brush (style 0, colour 0x0000FF)
    record(0x012D, {0});         // select it
    record(0x041B, {90, 90, 10, 10});  // rectangle
    record(0x9999, {1, 2, 3});   // unknown: skipped
    record(0x0000, {});
    return Le16(1) + Le16(9) + Le16(0x300) + Le32(static_cast<std::uint32_t>((18 + rec.size()) / 2)) + Le16(1) +
           Le32(6) + Le16(0) + rec;
}

TEST(ImageSniff, FormatsAndHeaderSizes) {
    struct Case {
        const char* name;
        std::string bytes;
        TQzImageFormat format;
        int w, h;
        double dpi;
    };
    const std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54) + Dib(7, 5);
    const Case cases[] = {
        {"png", Png(300, 200), TQzImageFormat::Png, 300, 200, 0},
        {"png with pHYs 3780 ppm", Png(10, 20, 3780), TQzImageFormat::Png, 10, 20, 96.012},
        {"jfif jpeg at 300 dpi", Jpeg(640, 480, 300), TQzImageFormat::Jpeg, 640, 480, 300},
        {"gif", std::string("GIF89a") + Le16(33) + Le16(44) + std::string(4, '\0'), TQzImageFormat::Gif, 33, 44, 0},
        {"bmp", bmp, TQzImageFormat::Bmp, 7, 5, 96.012},
        {"wmf", Wmf(), TQzImageFormat::Wmf, 0, 0, 0},
        {"text", "hello world, not an image", TQzImageFormat::Unknown, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TQzImageInfo info;
        const bool ok = QzReadImageInfo(c.bytes, info);
        EXPECT_EQ(info.Format, c.format) << c.name;
        EXPECT_EQ(ok, c.format != TQzImageFormat::Unknown) << c.name;
        EXPECT_EQ(info.Width, c.w) << c.name;
        EXPECT_EQ(info.Height, c.h) << c.name;
        EXPECT_NEAR(info.XDpi, c.dpi, 0.01) << c.name;
    }
}

TEST(ImageSniff, HostileHeadersAreRefusedWithoutReadingPastTheEnd) {
    TQzImageInfo info;
    // Truncated at every length: never a read past the end (ASan checks), never a size.
    const std::string full[] = {Png(5, 5, 3780), Jpeg(5, 5, 72), "BM" + Le32(0) + Le32(0) + Le32(54) + Dib(2, 2), Wmf()};
    for (const std::string& f : full)
        for (std::size_t n = 0; n < f.size(); ++n) (void)QzReadImageInfo(f.substr(0, n), info);
    // Sides of zero or beyond the cap, and a JPEG segment length pointing past the end.
    EXPECT_FALSE(QzReadImageInfo(Png(0, 10), info));
    EXPECT_FALSE(QzReadImageInfo(Png(0x7FFFFFFF, 10), info));
    EXPECT_FALSE(QzReadImageInfo(Jpeg(0, 10, 72), info));
    EXPECT_FALSE(QzReadImageInfo(std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6), info));
    EXPECT_FALSE(QzReadImageInfo("BM" + Le32(0) + Le32(0) + Le32(54) + Le32(8) + Dib(2, 2).substr(4), info));  // header size 8
    // A JPEG made of fill bytes ends.
    EXPECT_FALSE(QzReadImageInfo(std::string("\xFF\xD8") + std::string(100000, '\xFF'), info));
}

TEST(ImageObject, LoadsByExtensionAndSignature) {
    TQzRTFDataCollection doc;
    struct Case {
        const char* ext;
        std::string bytes;
        bool ok;
        const char* resultExt;
    };
    const Case cases[] = {
        {"", Png(4, 4), true, "PNG"},
        {"BMP", Png(4, 4), false, ""},          // a bitmap must be one
        {"GIF", Jpeg(4, 4, 72), true, "JPG"},   // the JFIF marker wins over the name
        {"JPEG", Jpeg(4, 4, 72), true, "JPEG"}, // the name a JPEG was given stays
        {"WMF", Wmf(), true, "WMF"},
        {"", "plain text bytes", false, ""},
    };
    for (const Case& c : cases) {
        TQzOImage img(&doc);
        img.SetFileExtension(c.ext);
        EXPECT_EQ(img.LoadFromStream(c.bytes), c.ok) << c.ext;
        if (c.ok) {
            EXPECT_EQ(img.FileExtension(), c.resultExt) << c.ext;
            EXPECT_EQ(img.Data(), c.bytes) << c.ext;
        }
    }
}

TEST(ImageObject, NaturalSizeUsesTheStatedResolutionAndFitsThePage) {
    TQzRTFDataCollection doc;
    TQzOImage img(&doc);
    ASSERT_TRUE(img.LoadFromStream(Jpeg(600, 300, 300)));
    int w = 0, h = 0;
    img.GetContentsWH(w, h, true);
    EXPECT_EQ(w, 2880);  // 2 inches
    EXPECT_EQ(h, 1440);
    // A huge picture is fitted into the text area, keeping its aspect ratio.
    TQzOImage big(&doc);
    ASSERT_TRUE(big.LoadFromStream(Png(60000, 30000)));
    big.GetContentsWH(w, h, false);
    TTextHeader& page = doc.Header();
    EXPECT_LE(w, page.PageWidth() - page.LeftMargin() - page.RightMargin());
    EXPECT_NEAR(static_cast<double>(w) / h, 2.0, 0.01);
    big.GetContentsWH(w, h, true);
    EXPECT_EQ(w, 900000);
    // No data: zero, and nothing divides by it.
    TQzOImage empty(&doc);
    empty.GetContentsWH(w, h, false);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// The size rules of the picture group: goal and scale, crops, natural size and the caps.
TEST(ImageObject, PictureGroupSizes) {
    TQzRTFDataCollection doc;
    struct Case {
        const char* name;
        int goalW, goalH, scaleX, scaleY, cropL, cropR;
        int w, h;
    };
    const Case cases[] = {
        {"goal with 50 percent", 2880, 1440, 50, 0, 0, 0, 1440, 1440},
        {"no goal: natural size scaled", 0, 0, 200, 100, 0, 0, 1200, 300},  // 40 x 20 px at 96 dpi
        {"crops come off the goal", 2000, 1000, 0, 0, 100, 300, 1600, 1000},
        {"2^31-1 twips: the natural size", INT32_MAX, INT32_MAX, 0, 0, 0, 0, 600, 300},
        {"negative: the natural size", -5, -5, 0, 0, 0, 0, 600, 300},
    };
    for (const Case& c : cases) {
        TQzReadPictData p;
        p.pType = qzreadPictPNG;
        p.pData = Png(40, 20);
        p.pGoalWidth = c.goalW;
        p.pGoalHeight = c.goalH;
        p.pScaleWidth = c.scaleX;
        p.pScaleHeight = c.scaleY;
        p.pCropL = c.cropL;
        p.pCropR = c.cropR;
        TQzOImage img(&doc);
        ASSERT_TRUE(img.ReadRTFData(p)) << c.name;
        EXPECT_EQ(img.WidthTW(), c.w) << c.name;
        EXPECT_EQ(img.HeightTW(), c.h) << c.name;
    }
}

TEST(ImageObject, PictureDataCollectsHexAcrossCallsAndStopsAtTheCap) {
    TQzReadPictData p;
    EXPECT_TRUE(p.AddHex("89 5"));
    EXPECT_TRUE(p.AddHex("0\r\n4e4"));
    EXPECT_TRUE(p.AddBinary("xy"));
    EXPECT_EQ(p.pData, std::string("\x89\x50\x4e") + "xy");
    TQzReadPictData capped;
    capped.FMaxData = 3;
    EXPECT_FALSE(capped.AddHex("0102030405"));
    EXPECT_FALSE(capped.AddBinary("zz"));
    EXPECT_EQ(capped.pData.size(), 3u);
}

// A DIB read from RTF gains a file header; writing takes it off again, so the bytes survive.
TEST(ImageObject, DibPictureKeepsItsBytes) {
    TQzRTFDataCollection doc;
    TQzReadPictData p;
    p.pType = qzreadPictDBitmap;
    const std::string dib = Dib(3, 2);
    p.pData = dib;
    TQzOImage img(&doc);
    ASSERT_TRUE(img.ReadRTFData(p));
    EXPECT_EQ(img.FileExtension(), "BMP");
    EXPECT_EQ(img.Info().Width, 3);
    std::string out;
    TQzRTFObjectWriteContext binary;
    binary.AllowBinary = true;
    ASSERT_TRUE(img.WriteRTFData(out, binary));
    EXPECT_NE(out.find("\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes9\\picw3\\pich2"), std::string::npos) << out;
    const std::string bin = "\\bin" + std::to_string(dib.size()) + " ";
    ASSERT_NE(out.find(bin), std::string::npos);
    EXPECT_EQ(out.substr(out.find(bin) + bin.size(), dib.size()), dib);
}

TEST(ImageObject, FloatingPictureAndLinkWords) {
    TQzRTFDataCollection doc;
    TQzTextObj t(qzobjImage);
    t.SetDataCollection(&doc);
    t.SetWidth(1440);
    t.SetHeight(720);
    t.IncludeMode(qzobjRelativeToPage);
    t.SetRelX(100);
    t.SetRelY(200);
    t.SetWrap(qzwrNone);
    TQzOImage img(&doc);
    ASSERT_TRUE(img.LoadFromStream(Png(2, 2)));
    TQzRTFObjectWriteContext ctx;
    ctx.TextObj = &t;
    std::string out;
    ASSERT_TRUE(img.WriteRTFData(out, ctx));
    EXPECT_EQ(out.rfind("{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom920\\shpbxpage\\shpbypage"
                        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv{\\shpwr3\\pict\\pngblip\\picw30\\pich30"
                        "\\picwgoal1440\\pichgoal720\r\n",
                        0),
              0u)
        << out;
    EXPECT_EQ(out.substr(out.size() - 5), "}}}}}");
    // A linked picture writes its path with every backslash doubled twice.
    img.SetStreamName(u"C:\\pics\\a.png");
    out.clear();
    ASSERT_TRUE(img.WriteRTFData(out, ctx));
    EXPECT_NE(out.find("INCLUDEPICTURE \"C:\\\\\\\\pics\\\\\\\\a.png\" MERGEFORMAT \\\\d \\\\w1440 \\\\h720 \\\\pm2"),
              std::string::npos)
        << out;
}

TEST(Metafile, PlaysKnownRecordsAndSkipsOthers) {
    RecordingCanvas canvas;
    ASSERT_TRUE(QzPlayMetafile(Wmf(), TQzImageFormat::Wmf, canvas, {0, 0, 200, 100}));
    const std::string dump = DumpDisplayList(canvas.List());
    EXPECT_NE(dump.find("fill 20 10 160 80 "), std::string::npos) << dump;
    EXPECT_TRUE(QzMetafileHasDrawing(Wmf(), TQzImageFormat::Wmf));
    // A metafile that draws nothing: the image paints a red frame.
    TQzRTFDataCollection doc;
    TQzOImage img(&doc);
    img.SetFileExtension("WMF");
    const std::string empty = Le16(1) + Le16(9) + Le16(0x300) + Le32(12) + Le16(0) + Le32(3) + Le16(0) + Le32(3) + Le16(0);
    ASSERT_TRUE(img.LoadFromStream(empty));
    RecordingCanvas c2;
    img.Paint(c2, {0, 0, 50, 50}, nullptr, qzPaintObjInEditor);
    EXPECT_NE(DumpDisplayList(c2.List()).find("frame 0 0 50 50 "), std::string::npos);
    // Records whose sizes lie are not followed.
    std::string bad = Wmf();
    bad[18] = '\xFF';
    bad[19] = '\xFF';
    RecordingCanvas c3;
    EXPECT_FALSE(QzPlayMetafile(bad, TQzImageFormat::Wmf, c3, {0, 0, 10, 10}));
}

}  // namespace
}  // namespace lumvex
