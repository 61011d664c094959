// libFuzzer target: the DOCX reader, and the DOCX writer on whatever model the reader built. Input
// that is no ZIP archive becomes the main part of a package, so the XML handling is reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "io/doc_io.h"
#include "io/zip_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK", 0) != 0) {
        lumvex::ZipPackage z;
        z.OpenWrite();
        z.AddFromString("word/document.xml", bytes);
        bytes.clear();
        z.CloseWrite(bytes);
    }
    lumvex::TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    try {
        if (!lumvex::QzSetANSIString(doc, bytes, "DOCX")) return 0;
        const std::string written = lumvex::QzAsANSIString(doc, "DOCX");
        lumvex::TQzRTFDataCollection again;
        again.MakeRTFProps();
        lumvex::QzSetANSIString(again, written, "DOCX");
    } catch (const lumvex::Error&) {
        // A clear error is an acceptable answer to malformed input.
    }
    return 0;
}
