// libFuzzer target: the RTF reader, and the RTF writer on whatever model the reader built.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "io/doc_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    lumvex::TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    try {
        if (!lumvex::QzSetANSIString(doc, rtf, "RTF")) return 0;
        const std::string written = lumvex::QzAsANSIString(doc, "RTF");
        lumvex::TQzRTFDataCollection again;
        again.MakeRTFProps();
        lumvex::QzSetANSIString(again, written, "RTF");
    } catch (const lumvex::Error&) {
        // A clear error is an acceptable answer to malformed input.
    }
    return 0;
}
