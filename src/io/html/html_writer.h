// TQzHTMLWriter: the document as HTML or XHTML that the HTML reader reads back.
#pragma once

#include <string>
#include <vector>

#include "io/writer_base.h"

namespace lumvex {

class TQzHTMLWriter : public TQzCustomTextWriter {
public:
    explicit TQzHTMLWriter(TQzRTFDataCollection* doc);
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    bool WriteHeader() override;
    bool WriteFooter() override;
    bool WriteElementStart(TQzRTFDataBlock* block) override;
    bool WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) override;
    bool WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool needNewLine) override;
    bool WriteTable(TParagraph* table, TQzTextStyle* style, bool isStart) override;
    bool WriteRow(TParagraph* row, TQzTextStyle* style, bool isStart) override;
    bool WriteCell(TParagraph* cell, TQzTextStyle* style, bool isStart) override;
    bool UpdateCharAttr(std::uint32_t charAttrIndex) override;
    bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) override;
    bool WriteChar(char16_t code) override;
    bool WriteHyphen() override;

    bool FXHTMLMode = false;
    bool FOptDontEmbedImages = false, FOptPrependCid = false, FOptWritePxValues = false, FOptWriteFont = false,
         FOptDontWriteStyleParam = false, FOptNoAutoNbsp = false, FOptDontWriteListType = false,
         FOptWriteNumbers = false, FOptWriteBorderAsStyle = true, FOptPageInfo = false, FOptUseDefaultFont = false,
         FOptWriteBaseFont = false, FOptWriteAllFontNames = false, FOptIgnoreHeaderFooter = false,
         FOptWriteAllColWidths = false, FOptUseStdWidthHeight = false, FOptDontWriteFontParams = false;
    std::string nbsp = "&nbsp;";

private:
    struct TNumRef {
        std::string ClosedTag;  // closes the list
        int NumLevel = 0;
        int NumStyle = 0;
    };
    bool CloseCharTags();
    bool EnsureCharAttr();  // opens the tags of FCurAttr when they are not open
    bool CloseLists(std::size_t downTo);
    bool OpenListFor(TParagraph* par);
    std::string ParCSS(TParagraph* par, bool cell) const;
    std::string Length(int twips) const;
    bool WriteAttr(std::string_view name, std::string_view value);
    bool WriteAttrW(std::string_view name, std::u16string_view value);
    static std::string AttrText(std::string_view name, std::u16string_view value);  // ` name="value"`
    bool WriteImage(TQzTextObj* obj);
    // Paired objects (links, bookmarks, span styles, merge fields) as elements that nest.
    bool OpenPair(const char* tag, std::string_view markup);
    bool ClosePair(const char* tag);
    bool CloseAllPairs();

    std::vector<TNumRef> FNumStack;
    std::vector<std::size_t> FTableListBase;  // list depth at each open cell
    std::vector<std::string> FOpenChar;       // open character tags, innermost last
    std::uint32_t FCurAttr = 0;               // attributes of the text being written
    bool FAttrDirty = false;                  // their tags are not open yet
    std::vector<std::string> FOpenPairs;      // open elements of paired objects, innermost last
    std::vector<std::string> FCloseParTag;    // element to close each open paragraph with
    int FSkipCell = 0;                        // inside a merged continuation cell
    char16_t LastChar = 0;
    bool FPreWrap = false;                    // the paragraph keeps its white space
    char16_t FPendingHighSurrogate = 0;       // high half of a pair waiting for its low half
    int FDefFontSize = 1200;
    std::u16string FDefFont = u"Arial";
};

}  // namespace lumvex
