// lumvex-cli convert, text and dump: documents in and out through the reader and writer classes.
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "cli/commands.h"
#include "document/document.h"
#include "io/doc_io.h"
#include "io/document_text.h"
#include "io/registry.h"
#include "io/text_writer.h"
#if __has_include("document/dump.h")
#include "document/dump.h"
#define LUMVEX_HAS_DUMP 1
#endif

namespace lumvex::cli {

namespace {

TDocumentDisposal gDisposal = TDocumentDisposal::dpFree;
constexpr std::size_t kStdioBuffer = 1 << 20;

// The document of one command, ready for the reader and writer classes.
class TCommandDocument {
public:
    TCommandDocument() : FDoc(std::make_unique<TQzRTFDataCollection>()) {
        FDoc->MakeRTFProps();
        FDoc->SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    }
    ~TCommandDocument() {
        if (gDisposal == TDocumentDisposal::dpLeaveToProcessExit) (void)FDoc.release();  // NOLINT: on purpose
    }
    TCommandDocument(const TCommandDocument&) = delete;
    TCommandDocument& operator=(const TCommandDocument&) = delete;
    TQzRTFDataCollection& operator*() { return *FDoc; }

private:
    std::unique_ptr<TQzRTFDataCollection> FDoc;
};

constexpr const char* kConvertUsage =
    "Usage: lumvex-cli convert IN OUT [-format NAME] [-options TEXT] [-read-options TEXT]\n"
    "  Reads IN (format from its content or extension) and writes OUT in format NAME, or in the\n"
    "  format of OUT's extension. TEXT holds format options such as \"-nolinefeed,\" or \"-codepage1251\".\n"
    "  Plain text is written as UTF-8 with a signature unless the options name a code page.\n"
    "  IN or OUT may be \"-\" for standard input or output. -read-options TEXT goes to the reader; when\n"
    "  it starts with a format name (\"ANSI-utf8\") that reader reads IN.\n";
constexpr const char* kTextUsage =
    "Usage: lumvex-cli text IN [-format NAME] [-read-options TEXT]\n"
    "  The document's text as UTF-8, one paragraph a line. NAME forces a reader (\"ANSI\" reads any\n"
    "  input as plain text).\n";
constexpr const char* kDumpUsage =
    "Usage: lumvex-cli dump IN [-format NAME] [-read-options TEXT]\n  The canonical dump of the document model.\n";

// How a command reads IN: the reader format (empty: detected) and its options.
struct TReadSettings {
    std::string Format, Options;
    // The format name for the load: "-x" options alone keep the detection ("AUTO-x"); options
    // that start with a name choose that reader, as -format does.
    std::string FormatName() const {
        if (!Format.empty()) return Format + (Options.empty() || Options[0] == '-' ? Options : "-" + Options);
        if (!Options.empty() && Options[0] != '-') return Options;
        return "AUTO" + Options;
    }
};

// Loads IN into doc; reader status messages go to err. False (message written) on failure.
bool LoadInput(TQzRTFDataCollection& doc, const std::string& in, const TReadSettings& read, std::FILE* err) {
    doc.OnStatus = [&](TQzRTFDataCollection&, int code, std::uint32_t, std::u16string_view msg) {
        if (code == QzStatusLoadStart || code == QzStatusLoaded || code == QzStatusInserting || msg.empty()) return;
        std::string m;
        for (char16_t c : msg) m += c < 128 ? static_cast<char>(c) : '?';
        std::fprintf(err, "lumvex-cli: %s: %s\n", in.c_str(), m.c_str());
    };
    // A large stdio buffer: readers ask for a few kilobytes at a time, the system gets few reads.
    // (stdio takes the size only with a buffer of our own; it outlives the file.)
    const auto buffer = std::make_unique<char[]>(kStdioBuffer);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(in == "-" ? nullptr : std::fopen(in.c_str(), "rb"), &std::fclose);
    if (file) std::setvbuf(file.get(), buffer.get(), _IOFBF, kStdioBuffer);
    if (in != "-" && !file) {
        std::fprintf(err, "lumvex-cli: cannot open '%s': %s\n", in.c_str(), std::strerror(errno));
        return false;
    }
    auto stream = std::make_unique<TQzFileStream>(file ? file.get() : stdin);
    TQzLoadParams p;
    p.FileName = in == "-" ? std::string() : in;
    p.FormatName = read.FormatName();
    // Binary bytes printed as text help nobody; a format named on the command line still reads them.
    p.RefuseUnclaimedBinary = true;
    try {
        if (!QzLoadFromStream(doc, *stream, p)) {
            std::fprintf(err, "lumvex-cli: '%s' could not be read\n", in.c_str());
            return false;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "lumvex-cli: %s: not enough memory for the document\n", in.c_str());
        return false;
    } catch (const std::exception& e) {
        std::fprintf(err, "lumvex-cli: %s: %s\n", in.c_str(), e.what());
        return false;
    }
    doc.OnStatus = nullptr;
    return true;
}

// Writes bytes to out and flushes it; false when anything could not be written.
bool WriteAll(std::FILE* out, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 && !std::ferror(out);
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

void SetDocumentDisposal(TDocumentDisposal disposal) { gDisposal = disposal; }

int Convert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (WantsHelp(args)) {
        std::fputs(kConvertUsage, out);
        return 0;
    }
    std::vector<std::string> files;
    std::string format, options;
    TReadSettings read;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* value = a == "-format" ? &format : a == "-options" ? &options : a == "-read-options" ? &read.Options : nullptr;
        if (value) {
            if (i + 1 >= args.size()) {
                std::fprintf(err, "lumvex-cli: %s needs a value\n%s", a.c_str(), kConvertUsage);
                return kExitError;
            }
            *value = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(err, "lumvex-cli: unknown option '%s'\n%s", a.c_str(), kConvertUsage);
            return kExitError;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        std::fprintf(err, "lumvex-cli: convert needs IN and OUT\n%s", kConvertUsage);
        return kExitError;
    }
    const std::string& in = files[0];
    const std::string& outName = files[1];

    // The writer is settled before anything is read or written: an extension no writer takes
    // is an error, not a file of another format under that name.
    std::string ext;
    if (outName != "-") {
        const std::size_t slash = outName.find_last_of('/'), dot = outName.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = outName.substr(dot);
    }
    const TZorvaneBasicEnviroment& env = TZorvaneBasicEnviroment::Default();
    const TZorvaneReaderWriterClass* writer = env.GetWriterClass(format, ext);
    if (!writer) {
        std::fprintf(err, "lumvex-cli: no writer for '%s' (known formats: %s)\n",
                     format.empty() ? ext.c_str() : format.c_str(), env.WriterFormatList().c_str());
        return kExitError;
    }
    TCommandDocument holder;
    TQzRTFDataCollection& doc = *holder;
    if (!LoadInput(doc, in, read, err)) return kExitError;

    // Options go after the format name; "-x" and "x" are both accepted.
    if (!options.empty() && options[0] != '-') options = "-" + options;
    const std::string lowerOptions = QzLowerAscii(options);
    // Plain text keeps every character unless a code page was asked for.
    if (writer == &TQzTextWriter::Class() && lowerOptions.find("-codepage") == std::string::npos &&
        lowerOptions.find("-utf8") == std::string::npos)
        options += "-utf8";
    const std::string writerName = !format.empty() ? format : !ext.empty() ? ext.substr(1) : std::string("RTF");
    const std::string formatName = writerName + options;
    try {
        if (outName == "-") {
            TQzMemoryStream mem;
            TQzSaveParams p;
            p.FormatName = formatName;
            if (!QzSaveToStream(doc, nullptr, mem, p) || !WriteAll(out, mem.Data())) {
                std::fprintf(err, "lumvex-cli: writing to standard output failed: %s\n", std::strerror(errno));
                return kExitError;
            }
            return 0;
        }
        TQzSaveResult result;
        const bool saved = QzSaveToFile(doc, outName, formatName, nullptr, &result);
        if (!result.Notice.empty()) std::fprintf(err, "lumvex-cli: %s\n", result.Notice.c_str());
        if (!saved) {
            std::fprintf(err, "lumvex-cli: cannot write '%s': %s\n", outName.c_str(), result.Error.c_str());
            return kExitError;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "lumvex-cli: %s: not enough memory to write the document\n", outName.c_str());
        return kExitError;
    } catch (const std::exception& e) {
        std::fprintf(err, "lumvex-cli: %s: %s\n", outName.c_str(), e.what());
        return kExitError;
    }
    return 0;
}

namespace {

// The arguments of text and dump: IN, and -format NAME / -read-options TEXT to choose the reader.
// False (message and usage written) when they are wrong.
bool ParseReadArgs(const std::vector<std::string>& args, const char* command, const char* usage, std::string& in,
                   TReadSettings& read, std::FILE* err) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* value = a == "-format" ? &read.Format : a == "-read-options" ? &read.Options : nullptr;
        if (value) {
            if (i + 1 >= args.size()) {
                std::fprintf(err, "lumvex-cli: %s needs a value\n%s", a.c_str(), usage);
                return false;
            }
            *value = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(err, "lumvex-cli: unknown option '%s'\n%s", a.c_str(), usage);
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) {
        std::fprintf(err, "lumvex-cli: %s needs one input file\n%s", command, usage);
        return false;
    }
    in = files[0];
    return true;
}

}  // namespace

int Text(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (WantsHelp(args)) {
        std::fputs(kTextUsage, out);
        return 0;
    }
    std::string in;
    TReadSettings read;
    if (!ParseReadArgs(args, "text", kTextUsage, in, read, err)) return kExitError;
    TCommandDocument holder;
    TQzRTFDataCollection& doc = *holder;
    if (!LoadInput(doc, in, read, err)) return kExitError;
    TQzFileStream stream(out);
    TQzTextLinesWriter writer(&doc);
    try {
        if (!writer.WriteText(stream, nullptr) || !stream.Flush()) {
            std::fprintf(err, "lumvex-cli: writing to standard output failed: %s\n", std::strerror(errno));
            return kExitError;
        }
    } catch (const std::exception& e) {
        std::fprintf(err, "lumvex-cli: %s\n", e.what());
        return kExitError;
    }
    return 0;
}

int Dump(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (WantsHelp(args)) {
        std::fputs(kDumpUsage, out);
        return 0;
    }
    std::string in;
    TReadSettings read;
    if (!ParseReadArgs(args, "dump", kDumpUsage, in, read, err)) return kExitError;
#ifdef LUMVEX_HAS_DUMP
    TCommandDocument holder;
    TQzRTFDataCollection& doc = *holder;
    if (!LoadInput(doc, in, read, err)) return kExitError;
    if (!WriteAll(out, lumvex::DumpDocument(doc))) {
        std::fprintf(err, "lumvex-cli: writing to standard output failed: %s\n", std::strerror(errno));
        return kExitError;
    }
    return 0;
#else
    std::fprintf(err, "lumvex-cli: dump is not available in this build\n");
    return kExitError;
#endif
}

}  // namespace lumvex::cli
