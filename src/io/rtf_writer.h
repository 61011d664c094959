// TQzRTFWriter and TQzRTFWriterEx: the document as Rich Text Format (header tables, paragraphs, tables, fields).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/rtf_escape.h"
#include "io/writer_base.h"

namespace lumvex {

class TQzRTFWriter : public TQzCustomTextWriter {
public:
    explicit TQzRTFWriter(TQzRTFDataCollection* doc);
    ~TQzRTFWriter() override;
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    void PrepareWrite() override;
    bool WriteHeader() override;
    bool WriteElementStart(TQzRTFDataBlock* block) override;
    bool WriteElementEnd(TQzRTFDataBlock* block) override;
    bool UpdateCharAttr(std::uint32_t index) override;
    bool WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle* style) override;
    bool WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool needNewLine) override;
    bool WriteLevelEnd(TParagraph* par) override;
    bool WriteFooter() override;
    bool CloseOpenCode(TQzTextObj* obj) override;
    bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) override;
    bool WriteTable(TParagraph* table, TQzTextStyle* style, bool isStart) override;
    bool WriteRow(TParagraph* row, TQzTextStyle* style, bool isStart) override;
    bool WriteCell(TParagraph* cell, TQzTextStyle* style, bool isStart) override;
    bool WriteChar(char16_t code) override;

    // Options of this format (each a flag ending with a comma).
    bool FOptNoNumberProps = false, FOptWriteHighlight = false, FOptcellmaxwidth = false,
         FOptOnlyStandardHeadFoot = false, FOptNoSpanStyles = false, FOptNoCharStyles = false,
         FOptIgnoreTableSETags = false, FOptASCIIMode = false, FOptNoZorvaneProps = false,
         FOptRemove_fldrslt = false, FOptNoStyleTable = false;
    // Written into the generator group.
    std::string FGeneratorName = "Zorvane_9.3";

protected:
    // A control word with an optional value; the next text gets a separating blank.
    bool Word(std::string_view word);
    bool Word(std::string_view word, std::int64_t value);
    // Raw RTF syntax (braces, "\*"): needs no separating blank afterwards.
    bool Raw(std::string_view text);
    bool WriteFontTable();
    bool WriteColorTable();
    bool WritePageFormat();
    bool WriteInfo();
    bool WriteStyleSheet();
    // The paragraph properties of a paragraph or style into out.
    void AppendParProps(const TQzTextStyle& s, std::string& out, bool inStyleSheet, bool isCell);
    // The words that turn character attributes from into to.
    void AppendCharDiff(const TQzCharAttr& from, const TQzCharAttr& to, std::string& out);
    void AppendBorderSide(std::string_view sideWord, const TQzTextStyle& s, int side, std::string& out);
    void AppendRowDef(TParagraph* row, int depth, std::string& out);
    int ColorIndex(int paletteIndex) const;
    int RtfColorOf(TColor c) const;
    bool StartsSection(const TParagraph* par) const;
    // Sections, page layout words, footnotes and text boxes (rtf_write_sections.cpp).
    bool SectionsWritten() const;                 // section breaks and section formats are written
    bool BreaksSection(const TParagraph* par) const;  // par starts a section or changes the columns
    bool WriteBreaks(TParagraph* par);            // page break or section start before a paragraph or row
    bool WriteSection(TParagraph* par);           // section words and the section's headers and footers
    bool WriteSectionDefaults();                  // page frame, numbering, first columns, header layout
    bool WriteFootnote(TQzTextObj* obj);
    bool WriteTextBoxStart(TParagraph* box);
    bool HasHeadFoot(TQzPagePropertyRange range, int section);  // a header or footer of that range exists
    bool IsLastInCell(TParagraph* par, TParagraph*& cell) const;
    bool WriteFieldStart(std::u16string_view instruction);
    bool WriteFieldResultEnd();
    bool WriteStoredPicture(const TQzTextObj& obj);
    bool FieldGoesOn(TParagraph* par) const;
    static bool IsSymbolField(std::u16string_view source);
    bool CurrentFontIsAnsi() const;  // the font of the text being written uses the ANSI code page
    bool SaveCharState();
    bool RestoreCharState();
    // Lists (rtf_write_lists.cpp): the list and override tables, a paragraph's or style's list
    // reference, and the visible number text of a list paragraph.
    bool WriteListTable();
    void AppendNumbering(const TQzTextStyle& s, std::string& out);
    bool WriteNumberText(TParagraph* par);
    bool NumberingWritten() const;

    std::unique_ptr<TRtfTextEscaper> FEscaper;
    std::vector<TColor> FColors;           // colour table entries 1..n
    std::vector<int> FStylesWritten;       // ids of styles in the written style sheet
    TQzCharAttr FCurrCharAttr;             // attributes last written
    std::vector<TQzCharAttr> FCharStack;   // saved at each open field result group
    TParagraph* FSectionWrittenFor = nullptr;  // its section break ended the paragraph before
    TParagraph* FEndedCell = nullptr;      // the cell whose "\cell" is written already
    int FFieldOpen = 0;                    // open field result groups
    bool FInHeaderFooter = false;
    std::string FScratch;                  // reused per character
    int FColumnsWritten = 1, FColumnGapWritten = 0, FColumnFlagsWritten = 0;  // columns in force
    int FFootnoteDepth = 0;                // footnotes being written (a note inside a note is not)
    std::unordered_map<std::u16string, TQzRTFDataBlock*> FFootnoteBlocks;  // by name, built at the first note
    std::set<std::pair<int, int>> FHeadFootRanges;  // (section, range) of the header and footer blocks
    // Lists written: an outline group (Group > 0) or a simple numbering style; index + 1 is its ls number.
    struct TListOut {
        int Group = 0;
        int StyleId = 0;
    };
    std::vector<TListOut> FListsWritten;
    int FDeffFont = 0;  // the font text without a font of its own reads back in ("deff")
};

// The registered RTF writer ("RTF", "DOC").
class TQzRTFWriterEx : public TQzRTFWriter {
public:
    explicit TQzRTFWriterEx(TQzRTFDataCollection* doc) : TQzRTFWriter(doc) {}
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }
};

}  // namespace lumvex
