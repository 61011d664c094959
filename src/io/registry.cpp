// The registry of reader and writer classes and the selection of a class for an input or output.
#include "io/registry.h"

#include <algorithm>
#include <memory>

#include "io/doc_io.h"

// Format modules register themselves here once their headers exist (the build defines
// LUMVEX_HAS_<NAME> for each header present, so a new module changes the compile command).
#if LUMVEX_HAS_DOCX_READER
#include "io/docx_reader.h"
#endif
#if LUMVEX_HAS_DOCX_WRITER
#include "io/docx_writer.h"
#endif
#if LUMVEX_HAS_TEXT_READER
#include "io/text_reader.h"
#endif
#include "io/text_writer.h"
#if LUMVEX_HAS_RTF_READER
#include "io/rtf_reader.h"
#endif
#if LUMVEX_HAS_RTF_WRITER
#include "io/rtf_writer.h"
#endif
#if LUMVEX_HAS_HTML_READER
#include "io/html/html_reader.h"
#endif
#if LUMVEX_HAS_HTML_WRITER
#include "io/html/html_writer.h"
#endif
#if LUMVEX_HAS_NATIVE_READER
#include "io/native/native_reader.h"
#endif
#if LUMVEX_HAS_NATIVE_WRITER
#include "io/native/native_writer.h"
#endif
#include "objects/object_classes.h"

namespace lumvex {

// Drops one leading "." and everything from the first "-" on, so ".html-utf8" gives "html" and
// "rtf" stays "rtf"; only the first dash counts, and the case is kept.
std::string QzFormatOnly(std::string_view format) {
    if (!format.empty() && format.front() == '.') format.remove_prefix(1);
    const std::size_t dash = format.find('-');
    if (dash != std::string_view::npos) format = format.substr(0, dash);
    return std::string(format);
}

namespace {

// Only one dot goes, so "..rtf" becomes ".rtf" and no format name will match it.
std::string_view StripDot(std::string_view s) {
    if (!s.empty() && s.front() == '.') s.remove_prefix(1);
    return s;
}

// Erases every copy of each given class, so a class registered twice is gone after one call;
// classes not in the list are ignored.
void Remove(std::vector<TZorvaneBasicEnviroment::TClassRef>& list,
            std::initializer_list<TZorvaneBasicEnviroment::TClassRef> classes) {
    for (auto c : classes) list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

// A case-sensitive substring test on the class name, used only to let any other reader that
// accepts the same sample win over an HTML reader.
bool IsHTMLClass(const TZorvaneReaderWriterClass* c) {
    return std::string_view(c->ClassName).find("HTML") != std::string_view::npos;
}

}  // namespace

// RTF and PDF starts and the native format marker are refused before any tag scan; a sample that
// is empty or has no '<' is refused.
bool QzAcceptsHTMLContents(std::string_view sample) {
    if (sample.rfind("{\\rtf", 0) == 0 || sample.rfind("%PDF-", 0) == 0) return false;
    if (sample.find("<!Zorvane_Format") != std::string_view::npos) return false;
    bool inTag = false;
    int all = 0, other = 0;
    // The counters restart at each '<'. For "<!DOCTYPE html><html>", the '!' makes the first tag
    // fail, so the scan goes on and "<html>" (4 plain characters) accepts it.
    for (const char c : sample.substr(0, QzContentSampleSize)) {
        if (c == '<') {
            // A second '<' before the tag closes means this is not markup.
            if (inTag) return false;
            inTag = true;
            all = other = 0;
        } else if (c == '>') {
            if (!inTag) return false;
            // A short tag of letters, blanks and "/" decides at once; longer or mixed tags are
            // only skipped. NUL padding inside a tag counts as "other".
            if (all < 20 && other == 0) return true;
            inTag = false;
        } else if (inTag) {
            ++all;
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '/';
            if (!plain) ++other;
        }
    }
    return false;
}

// A signature match wins even without a NUL byte. Otherwise only the first QzBinarySampleSize
// bytes are searched for NUL; an empty head is text.
bool QzLooksBinary(std::string_view head) {
    static constexpr std::string_view kSignatures[] = {
        std::string_view("PK\x03\x04", 4),  // ZIP (and every package format built on it)
        std::string_view("PK\x05\x06", 4),  // empty ZIP
        "\x89PNG\r\n\x1A\n",
        "%PDF-",
    };
    for (std::string_view sig : kSignatures)
        if (head.starts_with(sig)) return true;
    return head.substr(0, QzBinarySampleSize).find('\0') != std::string_view::npos;
}

// Clears the global registry only when it points at this object, so a registry that another object
// installed stays in place.
TZorvaneBasicEnviroment::~TZorvaneBasicEnviroment() {
    if (QzReaderWriters() == this) SetQzReaderWriters(nullptr);
}

// The lambda runs once. It fills the instance with the build's classes and installs it as the
// global registry only when none is installed yet. The instance is never deleted.
TZorvaneBasicEnviroment& TZorvaneBasicEnviroment::Default() {
    static TZorvaneBasicEnviroment* instance = [] {
        auto* env = new TZorvaneBasicEnviroment();  // lives for the whole process
        QzRegisterDefaultClasses(*env);
        if (!QzReaderWriters()) SetQzReaderWriters(env);
        return env;
    }();
    return *instance;
}

// Appends without a duplicate check. Lookups take the first match, so the order of registration is
// the order of priority.
void TZorvaneBasicEnviroment::RegisterReader(std::initializer_list<TClassRef> classes) {
    FReaders.insert(FReaders.end(), classes.begin(), classes.end());
}
void TZorvaneBasicEnviroment::RegisterWriter(std::initializer_list<TClassRef> classes) {
    FWriters.insert(FWriters.end(), classes.begin(), classes.end());
}
void TZorvaneBasicEnviroment::UnRegisterReader(std::initializer_list<TClassRef> classes) { Remove(FReaders, classes); }
void TZorvaneBasicEnviroment::UnRegisterWriter(std::initializer_list<TClassRef> classes) { Remove(FWriters, classes); }

// Copies the class pointers, not the class records, so both registries then refer to the same
// classes.
void TZorvaneBasicEnviroment::Assign(const TZorvaneBasicEnviroment& other) {
    FReaders = other.FReaders;
    FWriters = other.FWriters;
}

// Tries, in this order: the format name, each reader's content test, the extension, and finally
// the "ANSI" reader, stopping at the first that gives a class.
TZorvaneBasicEnviroment::TClassRef TZorvaneBasicEnviroment::GetReaderClass(TQzStream* source,
                                                                         std::string_view loadFormat,
                                                                         std::string_view extension,
                                                                         TQzReaderMatch* how) const {
    // Lets the code below always write match, whether or not the caller asked for it.
    TQzReaderMatch ignored;
    TQzReaderMatch& match = how ? *how : ignored;
    match = TQzReaderMatch::rmNone;
    // The sample is always QzContentSampleSize bytes, NUL-padded for short or missing input, so
    // sample[0] and sample[1] exist and every content test sees the same length.
    std::string sample(QzContentSampleSize, '\0');
    if (source) {
        const std::string got = source->Peek(QzContentSampleSize);
        sample.replace(0, got.size(), got);
    }
    std::string format = QzUpperAscii(QzFormatOnly(loadFormat));
    // A UTF-16 page named .htm/.html stays HTML: its reader takes the mark itself.
    const std::string extUpper = QzUpperAscii(StripDot(extension));
    // Signature detection runs only for an empty or "AUTO" format and never for an .htm or .html
    // extension. For example, "AUTO" with ".txt" and FF FE selects UNICODE.
    const bool detect = (format.empty() || format == "AUTO") && extUpper != "HTM" && extUpper != "HTML";
    const auto b0 = static_cast<unsigned char>(sample[0]), b1 = static_cast<unsigned char>(sample[1]);
    // Only the little-endian mark is skipped here; the big-endian branch leaves the stream where
    // it is.
    if ((detect || format == "TXT") && b0 == 0xFF && b1 == 0xFE) {
        format = "UNICODE";
        if (source) source->Seek(source->Position() + 2);
    } else if ((detect || format == "TXT") && b0 == 0xFE && b1 == 0xFF) {
        format = "UNICODE";  // big-endian: the reader sees the mark and reads that way
    }
    // A name that no reader takes is not an error: "FOO" falls through to the content tests and
    // the extension.
    if (!format.empty() && format != "AUTO")
        for (TClassRef c : FReaders)
            if (c->AcceptsFormatName(format)) {
                match = TQzReaderMatch::rmFormatName;
                return c;
            }

    const std::string ext = QzUpperAscii(StripDot(extension));
    // XML extensions skip both the content tests and the plain-text fallback, so they are decided
    // by name alone.
    const bool xml = ext == "XML" || ext == "XMLTAGS";
    if (!xml) {
        TClassRef chosen = nullptr;
        // The first non-HTML acceptor stops the loop. An HTML acceptor is kept but the scan goes
        // on, so if both the HTML reader and a later non-HTML reader accept, the later one is
        // chosen.
        for (TClassRef c : FReaders) {
            if (!c->AcceptsContents(sample)) continue;
            chosen = c;  // HTML only when nothing else recognises the sample
            if (!IsHTMLClass(c)) break;
        }
        if (chosen) {
            match = TQzReaderMatch::rmContents;
            return chosen;
        }
    }
    // DOC maps to the RTF reader and TXT/TEXT to "ANSI"; any other extension is tried as a format
    // name as it stands.
    std::string mapped;
    if (ext == "RTF" || ext == "DOC") {
        mapped = "RTF";
    } else if (ext == "HTM" || ext == "HTML") {
        mapped = "HTML";
    } else if (ext == "XML") {
        mapped = "XML";
    } else if (ext == "TXT" || ext == "TEXT") {
        mapped = "ANSI";
    } else if (!ext.empty()) {
        mapped = ext;
    }
    if (!mapped.empty())
        for (TClassRef c : FReaders)
            if (c->AcceptsFormatName(mapped)) {
                match = TQzReaderMatch::rmExtension;
                return c;
            }
    // Nothing recognised the input: it is read as plain text, except XML, which must not be
    // shown as markup text by accident.
    if (!xml)
        for (TClassRef c : FReaders)
            if (c->AcceptsFormatName("ANSI")) {
                match = TQzReaderMatch::rmFallback;
                return c;
            }
    return nullptr;
}

// Uses only each writer's Names, not its class name. Names are lower-cased, kept once in
// first-seen order and joined with ", "; with no names the result is empty.
std::string TZorvaneBasicEnviroment::WriterFormatList() const {
    std::vector<std::string> names;
    for (TClassRef c : FWriters)
        for (const std::string& name : c->Names)
            if (std::find(names.begin(), names.end(), QzLowerAscii(name)) == names.end())
                names.push_back(QzLowerAscii(name));
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

TZorvaneBasicEnviroment::TClassRef TZorvaneBasicEnviroment::GetWriterClass(std::string_view saveFormat,
                                                                         std::string_view extension) const {
    const std::string format = QzUpperAscii(QzFormatOnly(saveFormat));
    std::string name = format;
    // A format name, when given, wins over the extension; with neither, RTF is used. For example,
    // "" with ".htm" becomes "HTML".
    if (name.empty() || name == "AUTO") name = QzUpperAscii(StripDot(extension));
    if (name.empty()) name = "RTF";
    if (name == "HTM") name = "HTML";
    for (TClassRef c : FWriters)
        if (c->AcceptsFormatName(name)) return c;
    // The RTF fallback applies only to a literal "AUTO". An empty format with an extension that no
    // writer takes returns nullptr.
    if (format == "AUTO")
        for (TClassRef c : FWriters)
            if (c->AcceptsFormatName("RTF")) return c;
    return nullptr;
}

// Passing this registry in the save parameters makes the nested save use the same classes. out is
// left unchanged when the save fails.
bool TZorvaneBasicEnviroment::SaveBlock(TQzRTFDataCollection& doc, TQzRTFDataBlock& block, std::string_view format,
                                        std::string& out) {
    TQzMemoryStream stream;
    TQzSaveParams p;
    p.FormatName = std::string(format);
    p.Enviroment = this;
    if (!QzSaveToStream(doc, &block, stream, p)) return false;
    out = stream.TakeData();
    return true;
}

// Reads the bytes through a view stream, with this registry passed for class selection.
TQzRTFDataBlock* TZorvaneBasicEnviroment::LoadBlock(TQzRTFDataCollection& doc, std::string_view bytes,
                                                    std::string_view format) {
    TQzViewStream stream(bytes);
    return QzLoadRTFDataBlock(doc, stream, format, -1, {}, this);
}

TZorvaneBasicEnviroment& QzEnviromentOf(const TQzRTFDataCollection& doc) {
    // A null registry, or one that is not an environment, gives the default instance, which is
    // created on first use.
    if (auto* env = dynamic_cast<TZorvaneBasicEnviroment*>(doc.ReaderWriters())) return *env;
    return TZorvaneBasicEnviroment::Default();
}

// Object classes are registered before any reader or writer. The text and Unicode text writers are
// always registered; every other class depends on its build macro, and this order is the lookup
// priority.
void QzRegisterDefaultClasses(TZorvaneBasicEnviroment& env) {
    QzRegisterObjectClasses();
#ifdef LUMVEX_HAS_DOCX_READER
    env.RegisterReader({&TQzDOCXReader::Class()});
#endif
#ifdef LUMVEX_HAS_DOCX_WRITER
    env.RegisterWriter({&TQzDOCXWriter::Class()});
#endif
#ifdef LUMVEX_HAS_TEXT_READER
    env.RegisterReader({&TQzTextReader::Class()});
#endif
    env.RegisterWriter({&TQzTextWriter::Class()});
#ifdef LUMVEX_HAS_RTF_READER
    env.RegisterReader({&TQzRTFReaderEx::Class()});
#endif
#ifdef LUMVEX_HAS_RTF_WRITER
    env.RegisterWriter({&TQzRTFWriterEx::Class()});
#endif
#ifdef LUMVEX_HAS_HTML_READER
    env.RegisterReader({&TQzHTMLReader::Class()});
#endif
#ifdef LUMVEX_HAS_HTML_WRITER
    env.RegisterWriter({&TQzHTMLWriter::Class()});
#endif
#ifdef LUMVEX_HAS_TEXT_READER
    env.RegisterReader({&TQzUNITextReader::Class()});
#endif
    env.RegisterWriter({&TQzUNITextWriter::Class()});
#ifdef LUMVEX_HAS_NATIVE_READER
    env.RegisterReader({&TZORVANEReader::Class()});
#endif
#ifdef LUMVEX_HAS_NATIVE_WRITER
    env.RegisterWriter({&TZORVANEWriter::Class()});
#endif
}

}  // namespace lumvex
