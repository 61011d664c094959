// TQzTextWriter (8-bit or UTF-8 text) and TQzUNITextWriter (16-bit Unicode text): plain text out of a block.
#pragma once

#include "io/writer_base.h"

namespace lumvex {

class TQzTextWriter : public TQzCustomTextWriter {
public:
    explicit TQzTextWriter(TQzRTFDataCollection* doc);
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    bool WriteHeader() override;
    bool WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) override;
    bool WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool needNewLine) override;
    bool WriteCell(TParagraph* cell, TQzTextStyle* style, bool isStart) override;
    // Symbols and emoji are written as their characters; other objects are left out.
    bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) override;

    bool FOptNoLineFeed = false;  // paragraph ends are CR alone

protected:
    virtual bool WriteLineEnd();
};

class TQzUNITextWriter : public TQzCustomTextWriter {
public:
    explicit TQzUNITextWriter(TQzRTFDataCollection* doc);
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    bool WriteHeader() override;
    bool WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) override;
    bool WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool needNewLine) override;
    bool WriteCell(TParagraph* cell, TQzTextStyle* style, bool isStart) override;
    bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) override;
    bool WriteChar(char16_t code) override { return WriteWideChar(code); }
};

// A paragraph of the written range is followed by another (so it ends with a line end): the next
// sibling, or for a table cell its first child paragraph.
bool QzTextParHasFollower(const TParagraph* par, TQzParagraphType type);

}  // namespace lumvex
