// Decoding and encoding raster images through the platform: the core asks this interface, the Qt
// layer installs its implementation; without one, images are kept and painted as bytes only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/canvas.h"

namespace lumvex {

class IQzImageCodec {
public:
    virtual ~IQzImageCodec() = default;
    // Decodes PNG, JPEG, GIF or BMP bytes into premultiplied ARGB pixels. False when the bytes do
    // not decode or the image has more than maxPixels pixels (checked before decoding).
    virtual bool Decode(std::string_view bytes, std::uint64_t maxPixels, CanvasImage& out) = 0;
    // Encodes pixels (premultiplied ARGB) as a JPEG of quality 0..100; false on failure.
    virtual bool EncodeJpeg(const CanvasImage& image, int quality, std::string& out) = 0;
};

// The installed codec (nullptr until the platform layer installs one); not owned.
IQzImageCodec* QzImageCodec();
void SetQzImageCodec(IQzImageCodec* codec);

}  // namespace lumvex
