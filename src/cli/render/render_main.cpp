// lumvex-render: `lumvex-cli render IN OUT.pdf|OUT.png [-dpi N] [-pages A-B]`, run by lumvex-cli.
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/render/render_document.h"
#include "document/document.h"
#include "document/rtf_props.h"
#include "io/doc_io.h"
#include "io/registry.h"
#include "layout/document_layout.h"
#ifdef LUMVEX_HAS_FONTS
#include "platform/fonts/font_measurer.h"
#endif

namespace {

// Printed on standard output for --help and after every message that Fail writes.
constexpr const char* kUsage =
    "Usage: lumvex-cli render IN OUT.pdf|OUT.png [-dpi N] [-pages A-B]\n"
    "  Formats IN into pages and writes them to a PDF (one PDF page per page, text selectable)\n"
    "  or to one PNG per page (OUT-1.png, OUT-2.png, ...; -dpi N, default 96).\n"
    "  -pages A-B renders pages A to B only (A- : from A on).\n";

// Pages are laid out at this resolution whatever -dpi says; -dpi only sets the PNG pixel size.
constexpr int kLayoutDpi = 600;  // pages are formatted at the printer resolution

// Compares the end of s, lowercased, with ext exactly as given, so ext must be lowercase: "A.PDF"
// matches ".pdf", but a call with ".PDF" would never match.
bool EndsWithNoCase(const std::string& s, const char* ext) {
    const std::string e(ext);
    if (s.size() < e.size()) return false;
    for (size_t i = 0; i < e.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - e.size() + i])) != e[i]) return false;
    return true;
}

// The s.empty() test is needed because strtol on "" returns 0 with end at the terminator, which
// otherwise looks like a complete number. Trailing text such as "12a" leaves *end nonzero and is
// refused.
bool ParseInt(const std::string& s, long lo, long hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || !end || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// "A-B", "A-", "A".
bool ParsePages(const std::string& s, int& first, int& last) {
    // "3" gives 3 to 3, "2-" gives first 2 and last 0 (to the end), and "2-5" gives 2 to 5. "5-2"
    // is refused by last >= first. "-3" is refused because the part before the dash is empty.
    const size_t dash = s.find('-');
    if (dash == std::string::npos) {
        if (!ParseInt(s, 1, 10'000'000, first)) return false;
        last = first;
        return true;
    }
    if (!ParseInt(s.substr(0, dash), 1, 10'000'000, first)) return false;
    last = 0;
    const std::string b = s.substr(dash + 1);
    return b.empty() || (ParseInt(b, 1, 10'000'000, last) && last >= first);
}

// Prints the message and the usage text on stderr and returns 2, the status every error in this
// program uses.
int Fail(const char* message) {
    std::fprintf(stderr, "lumvex-cli: %s\n%s", message, kUsage);
    return 2;
}

}  // namespace

// Qt's own notes (a missing runtime folder and the like) are no business of the user.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped. Only critical and fatal messages reach the
    // user.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "lumvex-cli: %s\n", message.toLocal8Bit().constData());
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string in, out;
    lumvex::TQzRenderOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A missing value and an out-of-range value both end with the same message and status 2.
        if (a == "-dpi") {
            if (i + 1 >= args.size() || !ParseInt(args[++i], 10, 2400, options.Dpi))
                return Fail("-dpi needs a number from 10 to 2400");
        } else if (a == "-pages") {
            if (i + 1 >= args.size() || !ParsePages(args[++i], options.FirstPage, options.LastPage))
                return Fail("-pages needs a range such as 2-5");
        } else if (a == "-timings") {
            options.Timings = true;
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return Fail("render takes one input and one output file");
        }
    }
    if (in.empty() || out.empty()) return Fail("render needs an input and an output file");
    // The output type is decided by the extension alone: ".pdf" in any case means PDF, and
    // anything ending in ".png" means PNG.
    const bool pdf = EndsWithNoCase(out, ".pdf");
    if (!pdf && !EndsWithNoCase(out, ".png")) return Fail("the output must end with .pdf or .png");

    // No display is needed: the offscreen platform serves fonts and painting.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The handler is installed before QGuiApplication is built, so messages from Qt's start-up are
    // filtered too.
    qInstallMessageHandler(QuietQtMessages);
    // Font lookup and QPainter text drawing need a QGuiApplication, so it must exist before any
    // measuring or rendering.
    QGuiApplication app(argc, argv);

#ifdef LUMVEX_HAS_FONTS
    lumvex::QzRegisterFontInstalledQuery();  // readers map fonts as `lumvex-cli layout` does
#endif
    lumvex::DeviceEnvironment env;
    // The printer and the screen share one fixed 600 dpi device, so the layout does not depend on
    // the output resolution.
    env.printer = std::make_shared<lumvex::FixedReferenceDevice>(kLayoutDpi);
    env.screen = env.printer;
#ifdef LUMVEX_HAS_FONTS
    env.measurer = lumvex::QzMakeFontMeasurer();
#endif
    auto doc = std::make_unique<lumvex::TQzRTFDataCollection>();
    auto props = lumvex::TQzRTFProps::Create(&env);
    doc->SetRTFProps(props);
    props->SetFormatToPrinter(true);
    doc->SetReaderWriters(&lumvex::TZorvaneBasicEnviroment::Default());
    // The status is kept in a variable rather than returned inside the try, so the document is
    // released at the end before main returns.
    int status = 0;
    try {
        if (!lumvex::QzLoadFromFile(*doc, in, "AUTO")) {
            std::fprintf(stderr, "lumvex-cli: '%s' could not be read\n", in.c_str());
            return 2;
        }
        lumvex::TQzDocumentLayout layout(*doc);
        layout.FormatAll();
        const bool ok = pdf ? lumvex::QzRenderPdf(layout, out, options, stderr) : lumvex::QzRenderPng(layout, out, options, stderr);
        status = ok ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumvex-cli: %s\n", e.what());
        status = 2;
    }
    doc.reset();  // the document holds the environment's devices: free it first
    return status;
}
