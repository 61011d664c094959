// TZORVANEReader: reads the native format back into the model (styles, sections, blocks, paragraph tree, attributes, objects).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "io/reader_base.h"

namespace lumvex {

class TQzRTFStyleElement;

class TZORVANEReader : public TQzCustomTextReader {
public:
    explicit TZORVANEReader(TQzRTFDataCollection* doc);
    ~TZORVANEReader() override;
    static const TZorvaneReaderWriterClass& Class();
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }

    void SetOptions(std::string_view optionString) override;
    TQzRTFDataBlock* Parse(TQzStream& source) override;

    // Options of this format.
    bool FOptAppreviated = false;        // "-abbreviated,": "wsty" texts are read in the abbreviated form

    int LoadingZorvaneVersion = 0;       // "V" of the file's first tag

private:
    // A paragraph element being read (or a container that is no paragraph: "template").
    struct TOpenElement {
        TParagraph* par;
        std::u16string name;  // lower-case tag name that closes it
        bool autoCreated;     // made for a cell outside a row; closed with the cell's container
    };
    // Where reading returns to after a footnote or an element block.
    struct TReturnPoint {
        TQzRTFDataBlock* block;
        TParagraph* current;
        int parLevel;
        std::vector<TOpenElement> open;
        std::uint32_t attr;
        int ignoredOpen;
        bool footnote;  // a note (else an element block)
    };
    struct TPairEntry {
        TQzTextObj* obj;  // the opening object (owned by its paragraph)
        int newTag;
    };

    void ReadDocument();
    void FlushText();
    void ReadEntity();
    void ReadMarkup();
    void EmptyTag(const TQzCustomHTMLTag& tag);
    void OpenTag(const TQzCustomHTMLTag& tag);
    void CloseTag(const TQzCustomHTMLTag& tag);
    // Base64 (from a comment) or raw bytes ("-embedded") after a binary tag.
    std::string ReadBinary(const TQzCustomHTMLTag& tag);

    // Paragraphs.
    TParagraph* OpenParagraph(const TQzCustomHTMLTag& tag, TQzParagraphType type, bool isCell, bool isHeader);
    // A new last child of parent, or without parent a paragraph after the last of the top level.
    TParagraph* NewElementParagraph(TParagraph* parent);
    TParagraph* EnsureRow();
    void ApplyParagraphAttributes(TParagraph& par, const TQzCustomHTMLTag& tag);
    void CloseParagraph(std::u16string_view name);
    void CloseAllElements();  // at the end of a block, a note or the input
    // The innermost open element becomes current; at the top level closed does.
    void Reparent(TParagraph* closed);

    // Blocks, footnotes.
    void StartElement(const TQzCustomHTMLTag& tag);
    void EndElement();
    void StartFootnote(const TQzCustomHTMLTag& tag);
    void EndFootnote();
    TReturnPoint Save(bool footnote) const;
    void Restore(TReturnPoint&& point);

    // Definitions.
    void PageFormat(const TQzCustomHTMLTag& tag, bool global);
    void StandardFont(const TQzCustomHTMLTag& tag);
    void NumberStyle(const TQzCustomHTMLTag& tag);
    void ParStyle(const TQzCustomHTMLTag& tag);
    void CharStyle(const TQzCustomHTMLTag& tag);
    // Base styles named by number, set once the numbers are known.
    void ResolveBases();
    void Variable(const TQzCustomHTMLTag& tag, bool open);

    // Objects.
    TQzTextObj* AddObject(std::unique_ptr<TQzTextObj> obj, int ch);
    void ObjectProperties(TQzTextObj& obj, const TQzCustomHTMLTag& tag);
    void ObjectStyle(TQzTextObj& obj, const TQzCustomHTMLTag& tag);  // once obj is in its paragraph
    TQzTextObj* SingleObject(const TQzCustomHTMLTag& tag);
    void BeginPair(const TQzCustomHTMLTag& tag);
    void EndPair(const TQzCustomHTMLTag& tag);
    void EmbeddedData(TQzTextObj* obj, const TQzCustomHTMLTag& tag);

    // Property text of a "[[...]]" or quoted attribute; false when the tag has none.
    bool PropText(const TQzCustomHTMLTag& tag, std::u16string_view name, std::string& out) const;
    // The props of a paragraph or style: "wsty" (abbreviated) or "qzsty".
    bool ReadProps(const TQzCustomHTMLTag& tag, TQzTextStyle& into) const;
    int StyleIdOfNr(int nr) const;
    bool Has(TLoadOption o) const { return (FLoadOptions & QzOpt(o)) != 0; }

    std::u16string FText;                         // characters waiting to be appended
    std::vector<TOpenElement> FOpen;              // open paragraph elements of the work block
    std::vector<TReturnPoint> FReturns;           // footnotes and element blocks being read
    bool FInElement = false;                      // an element block is being read
    int FSkipElement = 0;                         // a block being skipped (tags read up to </element>)
    int FIgnoredOpen = 0;                         // elements opened beyond the depth limit
    int FIgnoredFeet = 0;                         // notes that could not be read as notes
    // Number maps of the file: grown by what the file holds.
    std::vector<std::uint32_t> FCharAttrNr;       // character style nr - 1 -> attribute index
    std::unordered_map<int, std::uint32_t> FCharAttrSparse;  // numbers out of sequence
    std::unordered_map<int, int> FParStyleNr;     // style number -> style id
    std::unordered_map<int, int> FSectionMap;     // section id in the file -> section id
    std::unordered_map<int, int> FGroupMap;       // outline group in the file -> group here
    std::unordered_map<int, std::vector<TPairEntry>> FObjectMap;  // pair tag in the file -> open pairs
    std::vector<TQzRTFDataBlock*> FLoadedBlocks;
    std::unordered_set<std::u16string> FBlockNames;  // names of the document's blocks, for new notes
    bool FBlockNamesKnown = false;
    int FFootnoteNr = 0;                          // last number of a note named here
    std::vector<std::pair<int, int>> FPendingBases;  // style id, number of its base in the file  // blocks this run wrote into
};

}  // namespace lumvex
