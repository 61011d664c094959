// Pictures of HTML input: "data:" URIs, files beside the document, and picture sizes.
#include "io/html/html_images.h"

#include <cstdint>
#include <fstream>

#include "base/unicode.h"
#include "io/writer_base.h"

namespace lumvex {

namespace {

// A ceiling of 64 MiB on a local picture file, checked against the file's size before any bytes
// are read.
constexpr std::size_t kMaxImageBytes = 64u << 20;

// Byte answers 0 past the end, so the multi-byte readers below never index beyond b on truncated
// data. Be16 and Be32 read big-endian; Le16 reads little-endian.
unsigned Byte(std::string_view b, std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0; }
unsigned Be16(std::string_view b, std::size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
unsigned Be32(std::string_view b, std::size_t i) { return Be16(b, i) << 16 | Be16(b, i + 2); }
unsigned Le16(std::string_view b, std::size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }

// Rejects empty names, a leading slash or backslash, any colon, any "..", and an embedded NUL, so
// only relative names are joined under folder.
bool SafeRelative(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find(':') != std::string_view::npos || name.find("..") != std::string_view::npos) return false;
    return name.find('\0') == std::string_view::npos;
}

}  // namespace

bool QzDecodeDataImage(std::u16string_view src, std::u16string& type, std::string& bytes) {
    static constexpr struct { std::u16string_view Prefix; const char16_t* Type; } kKinds[] = {
        {u"data:image/jpeg;base64", u"jpeg"}, {u"data:image/jpg;base64", u"jpeg"}, {u"data:image/png;base64", u"png"},
        {u"data:image/gif;base64", u"gif"},   {u"data:image/bmp;base64", u"bmp"},  {u"data:image/svg+xml;base64", u"svg"},
        {u"data:image/svg;base64", u"svg"},
    };
    // Only the first 32 characters are lower-cased for the prefix test. That covers the longest
    // prefix (25 characters) and lets "DATA:IMAGE/PNG;BASE64" match.
    std::u16string head(src.substr(0, 32));
    for (char16_t& c : head)
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    for (const auto& k : kKinds) {
        if (!head.starts_with(k.Prefix)) continue;
        const std::size_t comma = src.find(',');
        if (comma == std::u16string_view::npos) return false;
        std::string text;
        text.reserve(src.size() - comma);
        // The payload must be plain ASCII; any character at 0x80 or above rejects the whole URI.
        for (char16_t c : src.substr(comma + 1)) {
            if (c >= 0x80) return false;
            text.push_back(static_cast<char>(c));
        }
        bytes.clear();
        // type is assigned only after a nonempty decode. On failure it keeps its old value, while
        // bytes may already have been cleared.
        if (!QzBase64Decode(text, bytes) || bytes.empty()) return false;
        type = k.Type;
        return true;
    }
    return false;
}

bool QzReadLocalFile(const std::string& folder, std::string_view name, std::size_t maxBytes, std::string& bytes) {
    if (folder.empty() || !SafeRelative(name)) return false;
    std::string path = folder;
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A negative tellg or a size above maxBytes is refused before bytes is resized.
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) return false;
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(bytes.data(), size));
}

bool QzReadLocalImage(const std::string& folder, std::u16string_view src, std::u16string& type, std::string& bytes) {
    std::string name = Utf16ToUtf8(src);
    // A query or fragment is cut off, so "pic.png?v=2" reads "pic.png". The kind then comes from
    // the file's content, not its extension.
    if (const std::size_t q = name.find_first_of("?#"); q != std::string::npos) name.resize(q);
    if (!QzReadLocalFile(folder, name, kMaxImageBytes, bytes)) return false;
    type = QzImageKind(bytes);
    return !type.empty();
}

std::u16string QzImageKind(std::string_view b) {
    if (b.starts_with("\x89PNG")) return u"png";
    if (b.starts_with("\xFF\xD8")) return u"jpeg";
    if (b.starts_with("GIF8")) return u"gif";
    if (b.starts_with("BM")) return u"bmp";
    // SVG is recognised only when "<svg" appears within the first 1024 bytes, and only after the
    // binary signatures have been tried.
    if (b.find("<svg") != std::string_view::npos && b.find("<svg") < 1024) return u"svg";
    return {};
}

bool QzImageSize(std::string_view b, int& width, int& height) {
    width = height = 0;
    if (b.starts_with("\x89PNG") && b.size() >= 24) {
        // PNG holds width and height as big-endian 32-bit values at offsets 16 and 20; the top bit
        // is masked so the int stays non-negative.
        width = static_cast<int>(Be32(b, 16) & 0x7fffffff);
        height = static_cast<int>(Be32(b, 20) & 0x7fffffff);
    } else if (b.starts_with("GIF8") && b.size() >= 10) {
        width = static_cast<int>(Le16(b, 6));
        height = static_cast<int>(Le16(b, 8));
    } else if (b.starts_with("BM") && b.size() >= 26) {
        // The BMP fields are 32-bit little-endian values at 18 and 22, and a negative height is
        // made positive.
        width = static_cast<int>(Le16(b, 18) | Le16(b, 20) << 16);
        height = static_cast<int>(Le16(b, 22) | Le16(b, 24) << 16);
        if (height < 0) height = -height;
    } else if (b.starts_with("\xFF\xD8")) {
        // The first start-of-frame marker holds the size.
        std::size_t i = 2;
        while (i + 9 < b.size()) {
            if (Byte(b, i) != 0xFF) {
                ++i;
                continue;
            }
            const unsigned marker = Byte(b, i + 1);
            // Standalone markers, which have no length field, and 0xFF fill bytes are stepped over
            // one byte at a time.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
                ++i;
                continue;
            }
            const unsigned len = Be16(b, i + 2);
            // Start-of-frame markers are 0xC0..0xCF except 0xC4, 0xC8 and 0xCC. After the two
            // length bytes and one precision byte come the height, then the width.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                height = static_cast<int>(Be16(b, i + 5));
                width = static_cast<int>(Be16(b, i + 7));
                break;
            }
            // A length below 2 would not move past the segment, so the scan stops.
            if (len < 2) break;
            i += 2 + len;
        }
    }
    // A size outside 1..100000 on either side resets both to 0 and answers false. An unknown
    // format or a JPEG without a frame marker ends here too.
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000) {
        width = height = 0;
        return false;
    }
    return true;
}

}  // namespace lumvex
