// Pictures of HTML input: "data:" URIs, files beside the document, and picture sizes.
#pragma once

#include <string>
#include <string_view>

namespace lumvex {

// Decodes a "data:image/<kind>;base64,..." source; type becomes "png", "jpeg", "gif", "bmp" or
// "svg". False for other sources or bad Base64.
bool QzDecodeDataImage(std::u16string_view src, std::u16string& type, std::string& bytes);
// Reads a picture named by a relative path inside the document's folder (no URL, no absolute
// path, no ".."): false when it is not one, is missing, larger than 64 MiB or no known picture.
bool QzReadLocalImage(const std::string& folder, std::u16string_view src, std::u16string& type, std::string& bytes);
// Reads folder + relative name (checked as above) up to maxBytes; false when that fails.
bool QzReadLocalFile(const std::string& folder, std::string_view name, std::size_t maxBytes, std::string& bytes);
// The picture kind of a byte signature ("" when unknown).
std::u16string QzImageKind(std::string_view bytes);
// Pixel size of a PNG, GIF, BMP or JPEG picture; false (0, 0) when it cannot be told.
bool QzImageSize(std::string_view bytes, int& width, int& height);

}  // namespace lumvex
