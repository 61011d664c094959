// libFuzzer target: the plain text readers (code page, UTF-8 and UTF-16 input).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/text_reader.h"

namespace {
// The first byte picks the reader and its options; the rest is the text.
constexpr const char* kOptions[] = {"", "-utf8", "-codepage932", "-codepage936", "-codepage949",
                                    "-codepage950", "-codepage1251", "-codepage"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    lumvex::TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    lumvex::TQzViewStream stream(text);
    if (mode & 0x80) {
        lumvex::TQzUNITextReader reader(&doc);
        reader.SetOptions(mode & 1 ? "-bigendian," : "");
        if (mode & 2) reader.FLoadOptions = lumvex::QzOpt(lumvex::loANSIFormfeedCode);
        reader.Parse(stream);
    } else {
        lumvex::TQzTextReader reader(&doc);
        reader.SetOptions(kOptions[mode % std::size(kOptions)]);
        reader.Parse(stream);
    }
    return 0;
}
