// TZORVANEWriter: the document in the native format (page and section settings, styles, blocks, paragraph tree, attributes, objects).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/writer_base.h"

namespace lumvex {

class TQzRTFStyleElement;

class TZORVANEWriter : public TQzCustomTextWriter {
public:
    explicit TZORVANEWriter(TQzRTFDataCollection* doc);
    ~TZORVANEWriter() override;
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
    bool WriteHyphen() override;
    bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos) override;
    bool WriteParText(TParagraph* par, int pos, std::uint32_t charAttrIndex, int end) override;
    bool WriteTable(TParagraph* table, TQzTextStyle* style, bool isStart) override;
    bool WriteRow(TParagraph* row, TQzTextStyle* style, bool isStart) override;
    bool WriteCell(TParagraph* cell, TQzTextStyle* style, bool isStart) override;
    bool WriteChar(char16_t code) override;

    // Options of this format.
    bool FOptAppreviated = false;    // "-abbreviated,": property texts in the abbreviated form under "wsty"
    bool FOptNoSectionData = false;  // "-nosectiondata,": no SectionPageFormat tags
    bool FOptAllNumberStyles = false;  // "-allnumberstyles,": every numbering style, not only those in use
    bool FWriteCellsAsDiv = false;   // table cells are written as "div"

    int FSavedStyles = 0;                          // running paragraph style number
    std::vector<std::uint32_t> FSavedCharStyles;   // attribute indexes defined, in definition order

private:
    struct TOpenPair {
        const TQzTextObj* obj;  // the opening object
        int tag;                // the tag it was written with
    };
    // Output of one tag, built in FTagText and written at once.
    void BeginTag(std::string_view name);
    void AttrBare(std::string_view name, std::int64_t value);
    void AttrQuoted(std::string_view name, std::u16string_view value);
    void AttrProp(std::string_view name, std::string_view utf8);
    bool EndTag(std::string_view close);  // "/>", ">" ...; writes the tag
    bool WriteRaw(std::string_view s) { return WriteBytes(s.data(), s.size()); }

    bool WriteVariables();
    bool WriteNumberStyles();
    bool WriteStyleSheet();
    // The number of a paragraph style in the file, writing its tag (and its base's) first; 0 for none.
    int StyleNr(int styleId);
    bool WriteStyleTag(const TQzRTFStyleElement& style);
    // The number of a character style, defining it first.
    int CharStyleNr(std::uint32_t index);
    // The attributes shared by paragraph, table, row and cell tags.
    void ParagraphAttributes(const TParagraph& par);
    bool OpenParagraphTag(TParagraph* par, std::string_view name);
    bool CloseTag(std::string_view name);
    std::string_view CellName(const TParagraph& cell) const;
    void ObjectAttributes(const TQzTextObj& obj);
    bool WriteFootnote(TQzTextObj* obj, TQzRTFDataBlock* block);
    bool WriteTemplates(TParagraph* table);
    std::string PropsOf(const TQzTextStyle& style) const;
    const char* PropName() const { return FOptAppreviated ? "wsty" : "qzsty"; }

    std::string FTagText;
    std::string FRun;                                  // text of one run, encoded
    std::unordered_map<int, int> FStyleNrs;            // style id -> number in the file
    std::vector<int> FStylesInProgress;                // ids whose tag is being written (base loops)
    std::unordered_map<std::uint32_t, int> FCharNrs;   // attribute index -> character style number
    std::vector<TOpenPair> FOpenObjects;               // open pairs of the block being written
    int FNextTag = 0;                                  // tags of pairs are numbered in writing order
    int FFootnoteDepth = 0;
    std::unordered_map<std::u16string, TQzRTFDataBlock*> FFootnoteBlocks;  // by name, built at the first note
    bool FFootnotesIndexed = false;
    std::unique_ptr<TQzStoredCharAttrInterface> FCharAttr;  // renders character styles
};

}  // namespace lumvex
