// Bounded header readers for PNG, JPEG, GIF, BMP, EMF and WMF.
#include "objects/image_sniff.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace lumvex {

namespace {

// Unchecked big-endian read of two bytes. Each caller first checks that the bytes it reads lie
// inside d.
std::uint32_t Be16(std::string_view d, std::size_t p) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(d[p])) << 8) | static_cast<unsigned char>(d[p + 1]);
}
std::uint32_t Be32(std::string_view d, std::size_t p) { return (Be16(d, p) << 16) | Be16(d, p + 2); }
// Little-endian counterparts, also unchecked. The signed forms reinterpret the bits, so 0xFFFF
// reads as -1.
std::uint32_t Le16(std::string_view d, std::size_t p) {
    return static_cast<unsigned char>(d[p]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 1])) << 8);
}
std::uint32_t Le32(std::string_view d, std::size_t p) { return Le16(d, p) | (Le16(d, p + 2) << 16); }
std::int32_t LeS32(std::string_view d, std::size_t p) { return static_cast<std::int32_t>(Le32(d, p)); }
std::int16_t LeS16(std::string_view d, std::size_t p) { return static_cast<std::int16_t>(Le16(d, p)); }

// Accepts sides from 1 to QzMaxImageSide. Taking long long lets unsigned 32-bit values and
// differences of signed fields be tested without wrapping.
bool SideOk(long long v) { return v > 0 && v <= QzMaxImageSide; }

bool ReadPng(std::string_view d, TQzImageInfo& info) {
    // IHDR follows the 8-byte signature and its own 4-byte length, so the width sits at 16, the
    // height at 20 and the bit depth byte at 24.
    if (d.size() < 24 || d.substr(12, 4) != "IHDR") return false;
    const std::uint32_t w = Be32(d, 16), h = Be32(d, 20);
    if (!SideOk(w) || !SideOk(h)) return false;
    info.Width = static_cast<int>(w);
    info.Height = static_cast<int>(h);
    if (d.size() >= 26) info.BitsPerPixel = static_cast<unsigned char>(d[24]);
    // The chunks before the image data: pHYs gives the resolution (pixels per metre).
    std::size_t p = 8;
    // Each chunk is a length, a type, the data and a 4-byte CRC, hence 12 + len per step. The walk
    // stops at the image data, at the end chunk, or at a length that would run past the buffer, so
    // p only grows inside d.
    while (p + 12 <= d.size()) {
        const std::uint32_t len = Be32(d, p);
        const std::string_view type = d.substr(p + 4, 4);
        if (type == "IDAT" || type == "IEND" || len > d.size() - p - 12) break;
        // The unit byte follows the two 4-byte densities, and unit 1 means metres; 3780 pixels per
        // metre give 3780 * 0.0254 = 96.012 dpi.
        if (type == "pHYs" && len >= 9 && static_cast<unsigned char>(d[p + 16]) == 1) {
            info.XDpi = Be32(d, p + 8) * 0.0254;
            info.YDpi = Be32(d, p + 12) * 0.0254;
        }
        p += 12 + static_cast<std::size_t>(len);
    }
    return true;
}

bool ReadJpeg(std::string_view d, TQzImageInfo& info) {
    // Starts after the two start-of-image bytes. Each segment is FF, a marker byte, then a
    // big-endian length that counts itself but not the marker.
    std::size_t p = 2;
    while (p + 4 <= d.size()) {
        if (static_cast<unsigned char>(d[p]) != 0xFF) return false;
        const unsigned marker = static_cast<unsigned char>(d[p + 1]);
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        // These markers carry no length field, so only their two marker bytes are skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the scan
        const std::uint32_t len = Be16(d, p + 2);
        // The length check keeps the whole segment inside d, which covers every payload read below
        // once each marker's minimum length holds.
        if (len < 2 || len > d.size() - p - 2) return false;
        const std::size_t s = p + 4;  // segment payload
        // The JFIF segment holds the units byte at payload offset 7 and the two densities after
        // it. Units 2 are per centimetre, so 118 per cm give 299.72 dpi.
        if (marker == 0xE0 && len >= 14 && d.substr(s, 5) == std::string_view("JFIF\0", 5)) {
            const unsigned units = static_cast<unsigned char>(d[s + 7]);
            const double x = Be16(d, s + 8), y = Be16(d, s + 10);
            if (units == 1) info.XDpi = x, info.YDpi = y;
            else if (units == 2) info.XDpi = x * 2.54, info.YDpi = y * 2.54;
        }
        // Start-of-frame markers are C0 to CF, except C4, C8 and CC, which share that range.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (len < 8) return false;
            // The frame payload is precision, height, width and component count; three components
            // give 24 bits per pixel.
            const std::uint32_t h = Be16(d, s + 1), w = Be16(d, s + 3);
            if (!SideOk(w) || !SideOk(h)) return false;
            info.Width = static_cast<int>(w);
            info.Height = static_cast<int>(h);
            info.BitsPerPixel = 8 * static_cast<unsigned char>(d[s + 5]);
            return true;
        }
        p += 2 + len;
    }
    return false;
}

bool ReadGif(std::string_view d, TQzImageInfo& info) {
    if (d.size() < 10) return false;
    // The logical screen size follows the 6-byte signature. The bit depth is always reported as 8.
    const std::uint32_t w = Le16(d, 6), h = Le16(d, 8);
    if (!SideOk(w) || !SideOk(h)) return false;
    info.Width = static_cast<int>(w);
    info.Height = static_cast<int>(h);
    info.BitsPerPixel = 8;
    return true;
}

// The header of a device-independent bitmap at d[p] (after the file header, if any).
bool ReadDib(std::string_view d, std::size_t p, TQzImageInfo& info) {
    if (p + 12 > d.size()) return false;
    const std::uint32_t size = Le32(d, p);
    long long w = 0, h = 0;
    // A 12-byte core header has 16-bit unsigned sizes. Larger headers have signed 32-bit sizes,
    // and a height of -600 gives 600.
    if (size == 12) {
        w = Le16(d, p + 4);
        h = Le16(d, p + 6);
        info.Planes = static_cast<int>(Le16(d, p + 8));
        info.BitsPerPixel = static_cast<int>(Le16(d, p + 10));
    } else {
        if (size < 16 || p + 16 > d.size()) return false;
        w = LeS32(d, p + 4);
        h = std::llabs(static_cast<long long>(LeS32(d, p + 8)));  // negative: stored top-down
        info.Planes = static_cast<int>(Le16(d, p + 12));
        info.BitsPerPixel = static_cast<int>(Le16(d, p + 14));
        // Only headers of 40 bytes or more carry pixels-per-metre fields, and values that are not
        // positive leave the resolution at 0.
        if (size >= 40 && p + 32 <= d.size()) {
            const std::int32_t xm = LeS32(d, p + 24), ym = LeS32(d, p + 28);
            if (xm > 0 && ym > 0) info.XDpi = xm * 0.0254, info.YDpi = ym * 0.0254;
        }
    }
    if (!SideOk(w) || !SideOk(h)) return false;
    info.Width = static_cast<int>(w);
    info.Height = static_cast<int>(h);
    return true;
}

bool ReadEmf(std::string_view d, TQzImageInfo& info) {
    if (d.size() < 44) return false;
    // The bounds rectangle is inclusive, so left 0 and right 99 give a width of 100. The frame at
    // offsets 24 to 36 is already in 0.01 mm.
    const long long bw = static_cast<long long>(LeS32(d, 16)) - LeS32(d, 8);
    const long long bh = static_cast<long long>(LeS32(d, 20)) - LeS32(d, 12);
    const long long fw = static_cast<long long>(LeS32(d, 32)) - LeS32(d, 24);
    const long long fh = static_cast<long long>(LeS32(d, 36)) - LeS32(d, 28);
    if (fw > 0 && fh > 0 && fw <= INT32_MAX && fh <= INT32_MAX) {
        info.FrameW100mm = static_cast<int>(fw);
        info.FrameH100mm = static_cast<int>(fh);
    }
    if (SideOk(bw + 1) && SideOk(bh + 1)) {
        info.Width = static_cast<int>(bw + 1);
        info.Height = static_cast<int>(bh + 1);
    }
    // Succeeds when either the frame or the bounds gave a size.
    return info.FrameW100mm > 0 || info.Width > 0;
}

bool ReadWmf(std::string_view d, TQzImageInfo& info) {
    // A placeable header gives a bounding box in logical units and the units per inch. For example
    // 1440 units at 1440 per inch make a frame of 2540, one inch in 0.01 mm.
    if (d.size() >= 22 && Le32(d, 0) == 0x9AC6CDD7u) {
        const long long w = static_cast<long long>(LeS16(d, 10)) - LeS16(d, 6);
        const long long h = static_cast<long long>(LeS16(d, 12)) - LeS16(d, 8);
        const std::uint32_t inch = Le16(d, 14);
        if (w <= 0 || h <= 0 || inch == 0) return false;
        info.Width = static_cast<int>(w);
        info.Height = static_cast<int>(h);
        info.XDpi = info.YDpi = inch;
        info.FrameW100mm = static_cast<int>(w * 2540 / inch);
        info.FrameH100mm = static_cast<int>(h * 2540 / inch);
        return true;
    }
    // Without the placeable header only the length is checked, and the sizes stay 0.
    return d.size() >= 18;  // a plain header holds no size: the caller knows it
}

}  // namespace

std::string_view QzImageFormatExt(TQzImageFormat f) {
    switch (f) {
        case TQzImageFormat::Png: return "PNG";
        case TQzImageFormat::Jpeg: return "JPG";
        case TQzImageFormat::Gif: return "GIF";
        case TQzImageFormat::Bmp: return "BMP";
        case TQzImageFormat::Emf: return "EMF";
        case TQzImageFormat::Wmf: return "WMF";
        default: return "";
    }
}

TQzImageFormat QzImageFormatOfExt(std::string_view ext) {
    std::string e;
    // Only the first 8 characters are used, upper-cased in ASCII, and then a leading dot is
    // dropped, so ".jpeg" matches Jpeg.
    for (char c : ext.substr(0, 8)) e.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    if (!e.empty() && e.front() == '.') e.erase(0, 1);
    if (e == "PNG") return TQzImageFormat::Png;
    if (e == "JPG" || e == "JPEG") return TQzImageFormat::Jpeg;
    if (e == "GIF") return TQzImageFormat::Gif;
    if (e == "BMP") return TQzImageFormat::Bmp;
    if (e == "EMF") return TQzImageFormat::Emf;
    if (e == "WMF") return TQzImageFormat::Wmf;
    return TQzImageFormat::Unknown;
}

TQzImageFormat QzSniffImageFormat(std::string_view d) {
    // The tests run in this order and the first match wins, so a buffer starting FF D8 FF is JPEG
    // even without a JFIF segment.
    if (d.size() >= 4 && d.substr(1, 3) == "PNG" && static_cast<unsigned char>(d[0]) == 0x89) return TQzImageFormat::Png;
    if (d.size() >= 10 && d.substr(6, 4) == "JFIF") return TQzImageFormat::Jpeg;
    if (d.size() >= 3 && d.substr(0, 3) == "\xFF\xD8\xFF") return TQzImageFormat::Jpeg;
    if (d.size() >= 4 && d.substr(0, 4) == "GIF8") return TQzImageFormat::Gif;
    if (d.size() >= 2 && d.substr(0, 2) == "BM") return TQzImageFormat::Bmp;
    if (d.size() >= 44 && Le32(d, 0) == 1 && d.substr(40, 4) == " EMF") return TQzImageFormat::Emf;
    if (d.size() >= 4 && Le32(d, 0) == 0x9AC6CDD7u) return TQzImageFormat::Wmf;
    // A plain metafile header: type 1 (memory) or 2 (disk), header size 9 words, version 0x100/0x300.
    if (d.size() >= 18 && (Le16(d, 0) == 1 || Le16(d, 0) == 2) && Le16(d, 2) == 9 &&
        (Le16(d, 4) == 0x100 || Le16(d, 4) == 0x300))
        return TQzImageFormat::Wmf;
    return TQzImageFormat::Unknown;
}

bool QzReadImageInfo(std::string_view bytes, TQzImageInfo& info) {
    // info is reset first, so no fields leak from an earlier call. On false it may still hold
    // values that a reader set before failing.
    info = TQzImageInfo{};
    info.Format = QzSniffImageFormat(bytes);
    switch (info.Format) {
        case TQzImageFormat::Png: return ReadPng(bytes, info);
        case TQzImageFormat::Jpeg: return ReadJpeg(bytes, info);
        case TQzImageFormat::Gif: return ReadGif(bytes, info);
        // A BMP's DIB header follows the 14-byte file header.
        case TQzImageFormat::Bmp: return ReadDib(bytes, 14, info);
        case TQzImageFormat::Emf: return ReadEmf(bytes, info);
        case TQzImageFormat::Wmf: return ReadWmf(bytes, info);
        default: return false;
    }
}

}  // namespace lumvex
