// libFuzzer target: the HTML reader (tags, entities, CSS, tables), and HTML written from its model read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "io/doc_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    lumvex::TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    try {
        if (!lumvex::QzSetANSIString(doc, html, "HTML-usebbcodes,")) return 0;
        const std::string written = lumvex::QzAsANSIString(doc, "HTML");
        lumvex::TQzRTFDataCollection again;
        again.MakeRTFProps();
        lumvex::QzSetANSIString(again, written, "HTML");
    } catch (const lumvex::Error&) {
        // A clear error is an acceptable answer to malformed input.
    }
    return 0;
}
