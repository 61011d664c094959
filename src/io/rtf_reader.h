// The RTF reader: groups and destinations, character and paragraph formatting, fonts, colours, tables, fields, pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/char_attr.h"
#include "document/colors.h"
#include "io/builder/doc_builder.h"
#include "io/reader_base.h"
#include "io/rtf_tokenizer.h"
#include "io/rtf_words.h"

namespace lumvex {

// Destination states of a group: what the text and words of the group feed.
enum TQzRDS : std::uint8_t {
    rdsNorm,             // document text
    rdsSkip,             // everything dropped
    rdsAnyString,        // text collected into the current string (info items, names)
    rdsFontTbl,
    rdsColorTable,
    rdsPicture,
    rdsField,
    rdsFieldStringBuilder,
    rdsFldrSlt,
    rdsInfoGroup,
    rdsInfoItem,
    rdsBookmark,
    rdsStyleSheet,
    // Lists and old-style numbering.
    rdsListTable,
    rdsList,
    rdsListLevel,
    rdsLevelText,
    rdsListOverrideTable,
    rdsListOverride,
    rdsPNDef,
    rdsPNTextA,
    rdsPNTextB,
    rdsShape,            // shape instructions: words only, text dropped
    rdsShapePropName,    // \\sn: the name of a shape property
    rdsShapePicture,     // \\sv of the "pib" property: its picture is the shape's
};

// One property a group collected for the next paragraph (attribute code, value).
using TQzRTFParValue = TQzParValue;

// Most cells a row definition holds; further cells are dropped.
inline constexpr int kMaxRtfRowCells = TQzDocBuilder::kMaxRowCells;

class TQzRTFReader : public TQzCustomTextReader, private IQzBuilderClient {
public:
    explicit TQzRTFReader(TQzRTFDataCollection* doc);
    ~TQzRTFReader() override;
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    TQzRTFDataBlock* Parse(TQzStream& source) override;

    bool FOptIgnoreRowMerge = false, FOptIgnoreRowHeight = false, FOptParAsNewLine = false,
         FOptIgnoreTableWidth = false, FOptIngoreSections = false, FOptIgnoreFontStyle = false,
         FOptOnlyAddUsedStyles = false, FOptDontOverwriteStyles = false, FOptDontUseParStyles = false,
         FOptNoParStyles = false, FOptDontFixAttr = false;
    double FWrittenByZorvaneVersion = 0;  // version of this program that wrote the file, 0 unknown

    struct TGroup;
    struct TField;
    struct TPicture;
    struct TShape;
    struct TLists;
    struct TSections;

protected:
    virtual void EnterDestination(TRtfDest id, int value);
    virtual void LeaveDestination(TGroup& closing);
    // Routes a word to the handler of its group (section: a word of the section's own page).
    virtual void DoControlWord(TRtfAct id, TRtfGroup group, int value, bool section);

private:
    void Run();
    void PushGroup();
    bool PopGroup();  // false when the root group closed
    TGroup& Top() { return *FStack.back(); }
    void SkipCurrentGroup();
    void HandleWord(const TRtfToken& token);
    void HandleSymbol(std::uint8_t byte);
    void HandleText(std::string_view bytes);
    void EmitByte(std::uint8_t byte);
    void EndDoubleByteRun();
    void EmitChar(char16_t c);
    void EmitUnicode(int value);
    void AppendString(char16_t c);
    void AppendStringByte(std::uint8_t byte);
    // Paragraphs and tables: the builder makes them; the reader tells it the group's state.
    void FormatParagraph(TParagraph& par) override;
    int TextTableDepth() const override;
    void PrepareParagraph() { FBuilder->Paragraph(); }
    void EndParagraph();
    TQzRowDef& RowDef() { return FBuilder->RowDef(FTableDepth + 1); }
    // Destinations.
    void FinishFontEntry();
    void FlushFontNameBytes();
    int FontCodePage() const;
    int TextCodePage() const;
    void FinishColorEntry();
    void StartField();
    void FieldResultStarts();
    void FinishPicture();
    void EnterBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                    int sectionID = 0);
    void EnterTextBox();
    void FootnoteStarts();
    void BlockEntered(int savedTableDepth);  // the top group entered a builder block or text box
    void Cleanup();
    void FinishStyleEntry(TGroup& entry);
    void ResolveStyleLinks();
    void ApplyStyleOptions();
    void ApplyDefaultCharAttrs();
    int StyleIdOf(int nr);
    void SetWriterVersion(double version);
    void ReadWriterVersion(std::u16string_view generator);
    void SetCharStyle(TOneWrtStyle style, int value);
    void SetFontNr(int nr, bool plain = false);
    void SetParValue(int code, int value);
    void SetTableValue(int code, int value, bool cell);
    void SetPageValue(TRtfAct id, int value);  // document page words (paper, margins, tabs)
    // One handler per group of words.
    void CharWord(TRtfAct id, int value);
    void TextWord(TRtfAct id, int value);
    void DocumentWord(TRtfAct id, int value);
    void ParWord(TRtfAct id, int value);
    void BorderWord(TRtfAct id, int value);
    void TableWord(TRtfAct id, int value);
    void PictureWord(TRtfAct id, int value);
    void SetLineSpacing(bool styleDefinition);
    // Lists and old-style numbering (rtf_read_lists.cpp). The first three answer true when
    // they took the destination, word or character.
    bool EnterListDestination(TRtfDest id, int value);
    bool ListControlWord(TRtfAct id, int value);
    bool ListString(char16_t c);
    void LeaveListDestination(TGroup& closing);
    void FinishLists();
    // The numbering styles of the list an ls number names (nullptr when it names none).
    const std::vector<int>* ListStyles(int ls);
    void PinListNumbers(TQzRTFDataBlock& block);
    // A numbering property for the next paragraph, and for the current one when its text began.
    void SetListValue(int code, int value);
    TLists& Lists();
    // Sections, section headers and footers, footnotes and text boxes (rtf_read_sections.cpp).
    // The first two answer true when they took the word or destination.
    bool SectionControlWord(TRtfAct id, int value, bool section);
    bool EnterSectionDestination(TRtfDest id, int value);
    TSections& Sections();

    TRtfTokenizer* FTok = nullptr;
    std::unique_ptr<TQzDocBuilder> FBuilder;  // one per Parse
    std::vector<std::unique_ptr<TGroup>> FStack;
    int FTableDepth = 0;              // nesting of the text's table, 0-based ("\itap" minus one)
    bool FAnyTooDeep = false;
    long long FTooDeepTables = 0;     // "\\itap" words beyond the depth cap
    bool FRootClosed = false;         // a skipped destination closed the root group
    std::u16string FCurrentString;
    // Fonts: RTF number -> document font index and code page.
    struct TFontEntry { int Index = 0; int CodePage = 0; };
    std::unordered_map<int, TFontEntry> FFontTbl;
    int FFontNr = -1, FFontCharset = -1;
    std::string FFontName;       // name bytes not yet decoded
    std::u16string FFontNameWide;  // the name decoded so far
    std::vector<TColor> FColorMapTable;
    int FRed = -1, FGreen = -1, FBlue = -1;
    int FCurrentCodePage = 1252, FAnsiCodePage = 1252;
    bool FAnyRunType = false;  // the file named a run type: its fonts decide 8-bit text
    int FDefaultFontNrDEFF = -1;
    TQzCharAttr FPlainAttr;
    std::vector<std::unique_ptr<TField>> FFields;
    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TShape> FShape;          // the innermost shape's words (made by \\shp)
    void ShapeWord(TRtfAct id, int value);
    bool InShape() const;  // a group of the stack opened a shape
    int FLastAction = 0;
    std::unordered_map<int, int> FStyleIds;  // RTF style number -> document style id
    struct TStyleLink { int StyleId, BasedOnNr, NextNr; };
    std::vector<TStyleLink> FStyleLinks;  // base and next styles, resolved after reading
    struct TPendingStyle {
        std::u16string Name;
        std::vector<TQzRTFParValue> Props;
        bool DefaultStyle = false;
        int BasedOnNr = -1, NextNr = -1;
    };
    std::unordered_map<int, TPendingStyle> FPendingStyles;  // defined, not yet created (RTF number)
    std::unique_ptr<TLists> FLists;          // created by the first list word
    std::unique_ptr<TSections> FSections;    // created by the first section, footnote or shape word
    int FBorderTarget = 0, FBorderSide = 0;  // which side of what the border words describe
    static constexpr int kNoLineSpacing = -0x7fffffff;
    int FLineSpacing = kNoLineSpacing;  // the last "\sl" since "\pard"
    int FLineSpacingMult = -1;          // the last "\slmult" since "\pard", -1 none
};

// The registered reader ("RTF", "DOC"; chosen by a "{\rtf" start).
class TQzRTFReaderEx : public TQzRTFReader {
public:
    explicit TQzRTFReaderEx(TQzRTFDataCollection* doc) : TQzRTFReader(doc) {}
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }
};

}  // namespace lumvex
