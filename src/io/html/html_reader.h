// TQzHTMLReader: HTML, XHTML fragments and optional BBCode text into the document, with CSS.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "document/char_attr.h"
#include "document/paragraph.h"
#include "document/styles.h"
#include "io/builder/doc_builder.h"
#include "io/html/css_apply.h"
#include "io/html/css_parser.h"
#include "io/reader_base.h"

namespace lumvex {

class CodePage;

// The registered reader ("HTML", "HTM"; chosen by the HTML content test).
class TQzHTMLReader : public TQzCustomTextReader {
public:
    static constexpr int kMaxColCount = 100;  // columns whose spans a table follows

    explicit TQzHTMLReader(TQzRTFDataCollection* doc);
    ~TQzHTMLReader() override;
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    TQzRTFDataBlock* Parse(TQzStream& source) override;

    // Interprets one BBCode (the text between "[" and "]"): answers false for an unknown code;
    // otherwise tag holds the tag the code stands for (its type qzttNoTag when the code acted itself).
    bool ProcessBBCode(std::u16string_view code, TQzCustomHTMLTag& tag);

    // The style sheet read so far (style elements and linked sheets).
    const TQzCSSParser& StyleSheet() const { return FCSS; }

    bool FOptuseBBCodes = false, FOptuseCR = false, FOptIgnoreSTDHTML = false, FOptNoSpanObjects = true,
         FOptIgnoreSpan = false, FOptIgnoreEmptySpan = false, FOptOnlyInBodyTag = false;
    bool FLoadDIVTree = false;
    int FPixelsPerInch = 96;  // HTML pixels to twips

    struct TElement;
    struct TTableDef;
    struct TList;

private:
    void Run();
    void Finish();
    // Text.
    void TextByte(int c);
    void DetectUtf8(int first);
    void PutUnit(char16_t c);  // a decoded character of the text
    void PrintChar(char32_t c);
    void DecodePending();
    void FlushText();
    void BreakLine();          // the next blank is not printed (line start)
    bool TextAllowed() const;
    void PrintPendingBlank();
    void ReadEntity();
    void ReadRawText(std::u16string_view closing);
    std::u16string DecodeBytes(std::string_view bytes) const;
    // An attribute value decoded like the text, character references included.
    std::u16string Attr(const TQzCustomHTMLTag& tag, std::u16string_view name, std::u16string_view def = {}) const;
    void Report(std::u16string_view message);
    // Tags.
    void HandleTag(TQzCustomHTMLTag& tag);
    void OpenTag(TQzCustomHTMLTag& tag);
    void CloseTag(const TQzCustomHTMLTag& tag);
    void EmptyTag(TQzCustomHTMLTag& tag);
    void ProcessingTag(const TQzCustomHTMLTag& tag);
    void Meta(const TQzCustomHTMLTag& tag);
    void SetCharset(std::u16string_view name);
    void Image(const TQzCustomHTMLTag& tag);
    void Anchor(const TQzCustomHTMLTag& tag);
    void HorizontalLine(const TQzCustomHTMLTag& tag);
    void Font(const TQzCustomHTMLTag& tag);
    void PushFont(std::u16string_view tag);
    void InlineStyle(const TQzCustomHTMLTag& tag, TOneWrtStyle on, TOneWrtStyle off, bool hasOff);
    void ApplyCharCSS(const TQzCustomHTMLTag& tag, bool charStyle);
    // The CSS of an element: its rules of the style sheets and its style attribute, in cascade order.
    const TQzCSSParserStyleQz& ElementStyle(const TQzCustomHTMLTag& tag, bool charStyle) const;
    // Blocks.
    void OpenBlock(const TQzCustomHTMLTag& tag);
    // Pops the stack down to the element name closes (not across the elements that stop it);
    // closeTag: a close tag asked for it (repairs are reported).
    bool PopTo(std::u16string_view name, bool closeTag);
    void PopTop(std::u16string_view closing);
    // false (nothing pushed) beyond the nesting cap unless forced.
    bool PushElement(const std::u16string& name, TQzParFormat format, bool force);
    void CloseOpenParagraphElement();
    void BreakBlock();
    bool DropLoneNbsp();  // the paragraph's lone no-break space goes; false when there is none
    void SetFormatFromStack();
    TQzParFormat InheritedFormat() const;
    void ParagraphAttributes(const TQzCustomHTMLTag& tag, TQzTextStyle& props, TQzCSSApplyContext& ctx,
                             bool table) const;
    // Lists.
    void OpenList(const TQzCustomHTMLTag& tag, bool ordered);
    void ListItem(const TQzCustomHTMLTag& tag);
    // Tables.
    void OpenTable(const TQzCustomHTMLTag& tag);
    void CloseTable();
    void OpenRow(const TQzCustomHTMLTag& tag);
    void CloseRow();
    void OpenCell(const TQzCustomHTMLTag& tag);
    void CloseCell();
    void ContinuationCell(bool vertical, bool horizontal);
    void FixRow(TTableDef& t, TParagraph* row);
    void ApplyTableProps(TTableDef& t);
    int TableDepth() const;
    int NumberStyleOf(TQzNumberStyle kind);  // a numbering style of that kind (0 for none)
    // Style sheets.
    void AddStyleSheet(std::u16string_view text);
    void LinkedStyleSheet(const TQzCustomHTMLTag& tag);

    std::unique_ptr<TQzDocBuilder> FBuilder;  // one per Parse
    TQzCSSParser FCSS;
    std::unordered_map<std::u16string, const TQzCSSParserStyle*> FRules;  // plain selectors of FCSS, lower case
    std::vector<std::unique_ptr<TElement>> FStack;    // open block elements
    std::vector<std::unique_ptr<TTableDef>> FTables;  // open tables, innermost last
    std::vector<TList> FLists;                        // open lists, innermost last
    struct TFontEntry {
        std::u16string Tag;
        TQzCharAttr CA;
    };
    std::vector<TFontEntry> FFontStack;  // attributes saved by open inline elements
    const CodePage* FCodePage = nullptr; // of 8-bit text; nullptr with UTF-8
    bool FUtf8 = false;
    bool FCharsetDeclared = false;       // a mark, meta or declaration named the encoding
    std::string FPendingBytes;           // text bytes not yet decoded
    std::u16string FRun;                 // decoded text not yet given to the builder
    bool FHasSPC = false;                // a collapsed blank is pending
    bool FLineHasText = false;           // the line has text, so a blank counts
    bool FReadingHead = false, FInSelect = false, FInBody = false;
    int FHidden = 0;                     // open elements whose content is not shown
    std::vector<std::u16string> FHiddenTags;
    bool FWaiting = false;               // waiting for the start-fragment marker
    int FPre = 0;                        // depth of open pre elements
    bool FSkipNextLF = false;            // the line end right after <pre> is no line
    int FBBBlocks = 0;                   // open BBCode alignment and list blocks (CR handling off)
    std::u16string FCollected;           // text of the last raw-text element
    std::string FCollectedBytes;         // its bytes (byte input only)
    std::u16string FTitle;
    std::string FTitleBytes;
    bool FReportedDepth = false, FReportedTables = false;
    std::set<std::u16string> FReported;  // repair messages given in this read
    int FTablesIgnored = 0;              // open tables beyond the depth cap
    std::vector<std::u16string> FAnchors;  // open a elements: bookmark name, "" a link, "\x01" nothing
    int FCaption = 0;                    // open caption elements of a table without rows
    int FSpanObjects = 0;                // open span-style objects
    TQzCharAttr FBodyCA;                 // character attributes of the body
    std::uint64_t FTagSerial = 0;        // counts the tags handled
    struct TStyleCache {
        const TQzCustomHTMLTag* Tag = nullptr;
        std::uint64_t Serial = 0;
        std::u16string Name;  // with the parameter count, tells tags made on the spot apart
        int Params = 0;
        TQzCSSParserStyleQz Style;
    };
    mutable TStyleCache FStyleCache[2];  // ElementStyle of the current tag: paragraph, character
};

}  // namespace lumvex
