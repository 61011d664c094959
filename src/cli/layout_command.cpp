// lumvex-cli layout: formats a document into pages and prints the canonical layout dump.
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "document/document.h"
#include "io/doc_io.h"
#include "io/registry.h"
#include "layout/document_layout.h"
#include "layout/layout_dump.h"
#include "platform/fonts/font_measurer.h"

namespace lumvex::cli {
namespace {

// Printed on standard output for --help and after the message on the error stream when the
// arguments are wrong.
constexpr const char* kLayoutUsage =
    "Usage: lumvex-cli layout IN [-dpi N]\n"
    "  Formats IN into pages and prints the layout dump: \"pages: N\", then every page with its\n"
    "  size, margins and lines (pixels at N dots per inch, default 96).\n";

}  // namespace

// Only the first argument that is not an option becomes the input; a second one stops with the
// usage text. -dpi takes the next argument as its value, and that value is not looked at again as
// an option or input.
int Layout(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string in;
    int dpi = 96;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kLayoutUsage, out);
            return 0;
        }
        if (a == "-dpi" && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            // strtol must use up the whole value: "96x" leaves end on 'x' and is refused. An empty
            // value gives 0 with end at the terminator, so it falls to the range check and is
            // refused too.
            if (!end || *end || v < 24 || v > 2400) {
                std::fprintf(err, "lumvex-cli: -dpi needs a number from 24 to 2400\n");
                return kExitError;
            }
            dpi = static_cast<int>(v);
        } else if (in.empty()) {
            in = a;
        } else {
            std::fprintf(err, "lumvex-cli: layout takes one input file\n%s", kLayoutUsage);
            return kExitError;
        }
    }
    if (in.empty()) {
        std::fprintf(err, "lumvex-cli: layout needs one input file\n%s", kLayoutUsage);
        return kExitError;
    }
    // Fonts the reader asks about are answered from the installed fonts.
    QzRegisterFontInstalledQuery();
    // The printer and the screen share one fixed device at the chosen resolution, so both kinds of
    // measurement give the same pixel sizes.
    DeviceEnvironment env;
    env.printer = std::make_shared<FixedReferenceDevice>(dpi);
    env.screen = env.printer;
    env.measurer = QzMakeFontMeasurer();
    auto doc = std::make_unique<TQzRTFDataCollection>();
    auto props = TQzRTFProps::Create(&env);
    doc->SetRTFProps(props);
    // The page setup has to be made on props before the file is read, because the reader formats
    // against the device it finds there.
    props->SetFormatToPrinter(true);
    doc->SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    try {
        if (!QzLoadFromFile(*doc, in, "AUTO")) {
            std::fprintf(err, "lumvex-cli: '%s' could not be read\n", in.c_str());
            return kExitError;
        }
        TQzDocumentLayout layout(*doc);
        layout.FormatAll();
        const std::string text = DumpLayout(layout);
        // A short fwrite or a failing fflush both count as failure. A buffered write can fail only
        // at the flush, so checking fwrite alone would miss errors such as a full disk.
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
            std::fprintf(err, "lumvex-cli: writing to standard output failed\n");
            return kExitError;
        }
        // A page that is too small is reported after the dump has been written, and the command
        // still ends with status 0.
        if (layout.PageTooSmall()) std::fprintf(err, "lumvex-cli: %s: Page too small [10000]\n", in.c_str());
    } catch (const std::exception& e) {
        std::fprintf(err, "lumvex-cli: %s\n", e.what());
        return kExitError;
    }
    // The document holds the environment's devices: free it first.
    doc.reset();
    return 0;
}

}  // namespace lumvex::cli
