// Image formats by their signatures, and the pixel size and resolution read from their headers
// (PNG, JPEG, GIF, BMP, EMF, WMF) by bounded parsers that never decode pixels.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumvex {

enum class TQzImageFormat : std::uint8_t { Unknown, Png, Jpeg, Gif, Bmp, Emf, Wmf };

// The upper-case extension of a format ("PNG", "JPG", ...; empty for Unknown).
std::string_view QzImageFormatExt(TQzImageFormat f);
// The format an extension names ("JPEG" and "JPG" both give Jpeg), Unknown for others.
TQzImageFormat QzImageFormatOfExt(std::string_view ext);

// The format the first bytes show: "BM" at 0, 0x89 "PNG" at 0, "GIF8" at 0, a JPEG start (FF D8 FF
// or "JFIF" at 6), an enhanced-metafile header (type 1 and " EMF" at 40), a placeable or plain
// Windows metafile header.
TQzImageFormat QzSniffImageFormat(std::string_view bytes);

struct TQzImageInfo {
    TQzImageFormat Format = TQzImageFormat::Unknown;
    int Width = 0, Height = 0;    // pixels; for metafiles the extent in the units below
    double XDpi = 0, YDpi = 0;    // resolution the file states; 0 when it states none
    int BitsPerPixel = 0;         // bitmaps only
    int Planes = 1;
    // Metafiles: the picture frame in 0.01 mm (EMF frame, or a placeable WMF's box); 0 when unknown.
    int FrameW100mm = 0, FrameH100mm = 0;
};

// Reads the header of bytes in the sniffed format. Every offset is checked against the size and
// every loop over segments or chunks advances; false when the header is short or malformed
// (sizes of 0 or beyond 1,000,000 pixels on a side count as malformed).
bool QzReadImageInfo(std::string_view bytes, TQzImageInfo& info);

// Largest side of an image the program accepts from a header.
inline constexpr int QzMaxImageSide = 1000000;

}  // namespace lumvex
