// TZorvaneBasicEnviroment: the registry of reader and writer classes and the choice of a class for an input or output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "io/reader_writer.h"

namespace lumvex {

// Size of the sample the content tests see.
inline constexpr std::size_t QzContentSampleSize = 500;

// The content test of the HTML reader: short tags of letters, blanks and "/" make a sample HTML.
bool QzAcceptsHTMLContents(std::string_view sample);

// Whether the first bytes of an input are plainly not text: a ZIP, PNG or PDF signature, or a
// NUL byte among them (callers pass up to QzBinarySampleSize bytes).
inline constexpr std::size_t QzBinarySampleSize = 8192;
bool QzLooksBinary(std::string_view head);

// How GetReaderClass chose its class.
enum class TQzReaderMatch {
    rmNone,        // no class
    rmFormatName,  // the format name (or a UTF-16 signature) named it
    rmContents,    // its content test accepted the sample
    rmExtension,   // the extension named it
    rmFallback,    // nothing recognised the input: the plain-text reader takes it
};

class TZorvaneBasicEnviroment : public IQzReaderWriterRegistry {
public:
    using TClassRef = const TZorvaneReaderWriterClass*;

    TZorvaneBasicEnviroment() = default;
    ~TZorvaneBasicEnviroment() override;
    // The process-wide instance, filled with every class of this build on first use and
    // installed as the documents' registry.
    static TZorvaneBasicEnviroment& Default();

    // Register appends; unregister removes each class that is present.
    void RegisterReader(std::initializer_list<TClassRef> classes);
    void RegisterWriter(std::initializer_list<TClassRef> classes);
    void UnRegisterReader(std::initializer_list<TClassRef> classes);
    void UnRegisterWriter(std::initializer_list<TClassRef> classes);
    const std::vector<TClassRef>& Readers() const { return FReaders; }
    const std::vector<TClassRef>& Writers() const { return FWriters; }
    void Assign(const TZorvaneBasicEnviroment& other);

    // Reader by format name, content of the first 500 bytes of source (position kept) or extension;
    // nullptr when none. A sample starting with FF FE read as "AUTO" or "TXT" selects UNICODE and
    // advances source past the mark; FE FF selects UNICODE too (the reader takes the mark).
    // how (when given) tells what decided.
    TClassRef GetReaderClass(TQzStream* source, std::string_view loadFormat, std::string_view extension,
                             TQzReaderMatch* how = nullptr) const;
    // Writer by format name or extension (RTF when both are empty, and for "AUTO" with an
    // extension no writer takes); nullptr when none.
    TClassRef GetWriterClass(std::string_view saveFormat, std::string_view extension) const;
    // The format names the writers take, lower case, in registration order ("rtf, doc, ...").
    std::string WriterFormatList() const;

    // IQzReaderWriterRegistry
    bool SaveBlock(TQzRTFDataCollection& doc, TQzRTFDataBlock& block, std::string_view format,
                   std::string& out) override;
    TQzRTFDataBlock* LoadBlock(TQzRTFDataCollection& doc, std::string_view bytes, std::string_view format) override;

private:
    std::vector<TClassRef> FReaders, FWriters;
};

// Registers every reader and writer class of this build in the fixed order: DOCX, plain text,
// RTF, HTML, Unicode text, native.
void QzRegisterDefaultClasses(TZorvaneBasicEnviroment& env);

// The registry a document uses: its own when it is an environment, else the default one.
TZorvaneBasicEnviroment& QzEnviromentOf(const TQzRTFDataCollection& doc);

// Format name without one leading "." and cut before its first "-".
std::string QzFormatOnly(std::string_view format);

}  // namespace lumvex
