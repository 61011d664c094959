// libFuzzer target: the native reader, and the native writer on whatever model the reader built;
// what the writer wrote reads back to a model that it writes the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "io/doc_io.h"

namespace {
std::string Write(lumvex::TQzRTFDataCollection& doc) { return lumvex::QzAsANSIString(doc, "ZORVANE-allnumberstyles,"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    lumvex::TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    try {
        if (!lumvex::QzSetANSIString(doc, input, "ZORVANE")) return 0;
        const std::string once = Write(doc);
        lumvex::TQzRTFDataCollection again;
        again.MakeRTFProps();
        if (!lumvex::QzSetANSIString(again, once, "ZORVANE")) std::abort();
        if (Write(again) != once) std::abort();  // our own output must come back unchanged
    } catch (const lumvex::Error&) {
        // A clear error is an acceptable answer to malformed input.
    }
    return 0;
}
