// Plain text readers: TQzTextReader (8-bit code page or UTF-8, "ANSI") and TQzUNITextReader (UTF-16, "UNICODE").
#pragma once

#include "io/reader_base.h"

namespace lumvex {

// Text in a code page (FOptCodePage) or UTF-8 ("-utf8" or an EF BB BF signature). Each line
// end (CR, LF, CR LF; LFs right after a CR are dropped) starts a paragraph; a form feed
// starts a paragraph on a new page.
class TQzTextReader : public TQzCustomTextReader {
public:
    explicit TQzTextReader(TQzRTFDataCollection* doc) : TQzCustomTextReader(doc) {}
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    TQzRTFDataBlock* Parse(TQzStream& source) override;
    // Appends a backslash as such, whatever the code page (932 and 949 put other signs on 5C).
    virtual void AddBackslash(std::uint8_t byte);

private:
    void ReadCodePageText();
    void ReadUtf8Text();
    // One character of the text; answers nothing, keeps the CR memory.
    void HandleChar(char16_t c, bool utf8);
    // A run of ordinary characters (no line end, backslash or euro byte).
    void AppendRun(std::u16string_view run);
    void StartLine();

    bool FAfterCR = false;  // the previous character was a CR
};

// UTF-16 text, little-endian unless "-bigendian,". CR and CR LF end paragraphs; a lone LF is a
// line break inside the paragraph.
class TQzUNITextReader : public TQzCustomTextReader {
public:
    explicit TQzUNITextReader(TQzRTFDataCollection* doc);
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    TQzRTFDataBlock* Parse(TQzStream& source) override;

    // Despite its name: true reads big-endian units.
    bool FLittleEndian = false;

private:
    void StartLine();
};

}  // namespace lumvex
