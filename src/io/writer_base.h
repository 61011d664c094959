// TQzCustomTextWriter: the base of every writer: output buffer, encoders and the ordered walk over a block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/document.h"
#include "io/reader_writer.h"

namespace lumvex {

// What an embedded image offers to writers; the image object class implements it.
class IQzImageData {
public:
    virtual ~IQzImageData() = default;
    virtual std::string_view ImageBytes() const = 0;    // stored file data (PNG, JPEG, ...)
    virtual std::string ImageExtension() const = 0;     // ".png", ...
    virtual std::string ImageLocation() const = 0;      // URL or file name it came from, may be empty
};

// The image data of a text object: its embedded object's bytes (or IQzImageData of the text
// object), the extension with its dot in lower case (".png") and where it came from; false
// when the object carries no bytes.
struct TQzImageBytes {
    std::string_view Bytes;
    std::string Extension;
    std::string Location;
};
bool QzImageBytesOf(const TQzTextObj* obj, TQzImageBytes& out);

// The characters a text object shows in plain text: a "SYMBOL" object its symbol followed by
// its emoji modifiers, a "UNICODEC" object its dash, bullet or character; empty for others.
std::u16string QzObjectPlainText(const TQzTextObj& obj);

// Base64 of bytes: four characters per three bytes, "=" padded, CR LF after every 30 groups
// when lineBreaks is set.
std::string QzBase64Encode(std::string_view bytes, bool lineBreaks = true);
// Decodes Base64 with or without padding; blanks and line ends are skipped. False on a
// character outside the alphabet.
bool QzBase64Decode(std::string_view text, std::string& out);
// Two lower-case hex digits per byte.
std::string QzHexEncode(std::string_view bytes);

class TQzCustomTextWriter : public TZorvaneReaderWriter {
public:
    explicit TQzCustomTextWriter(TQzRTFDataCollection* doc);
    ~TQzCustomTextWriter() override;

    // Output limits: a write that would pass these fills flushes the buffer first.
    static constexpr int kWriteBufferSize = 8192;
    static constexpr int kFlushLimit = 8187, kFlushLimitBase64 = 8185, kFlushLimitHTML = 8181;

    // --- virtual operations in slot order
    virtual void BeginOutput(TQzStream& stream);
    virtual void EndOutput(TQzStream& stream);
    virtual void WriteElements(int sectionID);
    virtual void WriteMainText();
    // Saves an embedded image to a file beside the output (or as an embedded element) and answers
    // the name to write; dontSave tells the format to leave the image out.
    virtual void SaveImageFile(TQzTextObj* textObject, bool& dontSave, std::string& fileName);
    virtual bool WriteHeader() { return true; }
    virtual bool WriteElementStart(TQzRTFDataBlock*) { return false; }
    virtual bool WriteElementGroupEnd(TQzRTFDataBlock*) { return false; }
    virtual bool WriteElementEnd(TQzRTFDataBlock*) { return true; }
    virtual bool WriteBlockText();
    virtual bool Reserved() { return true; }
    virtual bool WriteCharAttrChange(int mode, std::uint32_t charAttrIndex) {
        return WriteCharAttrDifference(mode, charAttrIndex, -1, nullptr);
    }
    virtual bool WriteCharAttrDifference(int, std::uint32_t, int, TParagraph*) { return true; }
    virtual bool CloseCharAttrTags() { return true; }
    virtual bool UpdateCharAttr(std::uint32_t) { return true; }
    virtual bool UpdateCharAttrEx(std::uint32_t charAttrIndex, TParagraph*, int) { return UpdateCharAttr(charAttrIndex); }
    virtual bool WriteParagraphStart(TParagraph*, TQzParagraphType, TQzTextStyle*) { return true; }
    virtual bool WriteParagraphEnd(TParagraph*, TQzParagraphType, bool) { return true; }
    virtual bool WriteLevelEnd(TParagraph*) { return true; }
    virtual bool WriteHyphen() { return true; }
    virtual bool WriteFooter() { return true; }
    virtual bool CloseOpenCode(TQzTextObj*) { return true; }
    virtual bool WriteObject(TQzTextObj* textObject, TParagraph* par, int pos);
    virtual bool WriteParText(TParagraph*, int, std::uint32_t, int) { return true; }
    virtual bool WriteTable(TParagraph*, TQzTextStyle*, bool) { return true; }
    virtual bool WriteRow(TParagraph*, TQzTextStyle*, bool) { return true; }
    virtual bool WriteCell(TParagraph*, TQzTextStyle*, bool) { return true; }
    virtual void PrepareWrite() {}
    virtual void PushSelection();
    virtual void PopSelection();
    // Writes block (nullptr: the body) from (startPar, startPos) to (endPar, endPos) (endPos
    // exclusive; -1 = paragraph end), or the whole block without startPar. False when anything
    // failed, including a short write of the stream.
    virtual bool WriteText(TQzStream& stream, TQzRTFDataBlock* block, int endPos = -1, int startPos = 0,
                           TParagraph* endPar = nullptr, TParagraph* startPar = nullptr);
    virtual bool WriteTranslatedString(std::string_view ansiString) { return WriteString(ansiString); }
    virtual bool WriteTranslatedString(std::u16string_view wideString) { return WriteString(wideString); }
    // One character of the text (a UTF-16 unit; surrogate pairs are combined).
    virtual bool WriteChar(char16_t code);

    // --- output helpers
    bool WriteBytes(const char* data, std::size_t n, int limit = kFlushLimit);
    bool WriteBytes(std::string_view s) { return WriteBytes(s.data(), s.size()); }
    bool WriteByte(unsigned char b) { char c = static_cast<char>(b); return WriteBytes(&c, 1); }
    // A byte (as a wide character with FOptUnicode, through the Windows-1252 table).
    bool WriteString(unsigned char byte);
    bool WriteString(std::string_view ansiText);
    bool WriteString(std::u16string_view text);
    // Two bytes: low byte first, high byte first with LittleEndian set.
    bool WriteWideChar(char16_t code);
    bool WriteInteger(std::int64_t value);
    bool WriteFloat(double value);
    bool WriteStringAndValue(std::string_view text, std::int64_t value);
    bool WriteHTMLChar(char32_t code);
    bool WriteHTMLString(std::string_view text);
    bool WriteHTMLStringW(std::u16string_view text);
    bool WriteBase64Encoded(std::string_view bytes);
    bool WriteHexEncoded(std::string_view bytes, std::size_t offset = 0);
    bool WriteStream(std::string_view bytes, bool asHex, std::size_t offset = 0);
    bool WriteBuffer(const void* data, std::size_t size, bool asHex) {
        return WriteStream(std::string_view(static_cast<const char*>(data), size), asHex);
    }
    bool WriteXMLTag(std::string_view name, const std::vector<std::string>& params = {});
    // Closes open tags down to level; answers the remaining count.
    int CloseXMLTags(int level);
    // Writes the buffer to the stream; false (and FError) on a short write.
    bool Flush();

    // --- fields, in declaration order
    std::array<char, kWriteBufferSize> FWriteBuffer{};
    int FWriteBufferLen = 0;
    std::vector<std::string> FWrittenXMLTags;
    std::vector<TQzTextObj*> FOpenCodes;
    std::unordered_set<const TQzRTFDataBlock*> FWrittenElements;
    // The blocks of each section id in block order, made by the first WriteElements of a run.
    std::unordered_map<int, std::vector<TQzRTFDataBlock*>> FElementsBySection;
    bool FElementsIndexed = false;
    struct TSelectionBounds {
        TParagraph *spar, *epar;
        int spos, epos;
    };
    std::vector<TSelectionBounds> FSavedSelections;
    bool FNeedEndPar = false, LittleEndian = false, FNeedSpace = false, fIsTextWriter = false,
         FNeedWriteCell = true, FDontSeparateTables = false, bWriteParTree = false,
         FNeedEndParInSelections = false, bWritingCompleteText = false, bWriteSubTexts = false,
         FWrittenBody = false;
    int FATableLevel = 0;
    TParagraph* WritingPar = nullptr;
    int WritingPosInPar = 0;
    TQzTextStyle* WritingParStyle = nullptr;
    bool ParStart = false;
    TQzPagePropertyKinds DontSaveElements = 1u << qzIsDeleted;
    TQzStream* fpOut = nullptr;
    bool SkipToClosingObj = false;
    int LockWriting = 0;
    int runlevel = 0;
    TParagraph *spar = nullptr, *epar = nullptr;
    int spos = 0, epos = -1;
    TQzRTFDataBlock* body = nullptr;
    bool FSPANnoATTR = false, FHyperlinkNoATTR = false;
    TQzRTFDataBlock* FRTFData = nullptr;
    TParagraph *par_s = nullptr, *par_e = nullptr;
    int posinpar_s = 0, posinpar_e = -1;
    std::int64_t last_charattr_index = -1;
    bool FError = false;
    std::uint32_t WriterModes = 0;
    int FGlobalSectionID = -1;
    TStoreOptions FStoreOptions = 0;
    THTMLStoreOptions FHTMLStoreOptions = 0;
    std::string FSavePath, FSaveName;  // folder (with trailing "/") and file name of the output
    std::string FCurrentImageName;
    bool DXShape = false, WriteOnlySelection = false, WriteCellSelection = false, WriteImagePlaceholder = false;
    std::vector<std::string> FAttachments;  // image files written during this run

protected:
    // Walks the paragraphs from (first, firstPos) to (last, lastPos) in tree order; without
    // last to the end of the tree.
    bool WalkRange(TParagraph* first, int firstPos, TParagraph* last, int lastPos);
    // The text of par from a to b (exclusive; -1 = end); false when a write failed.
    bool WriteParagraphText(TParagraph* par, int a, int b);
    // Set by writers that keep the base WriteChar: runs of plain characters are then encoded
    // straight into the buffer instead of one virtual call each.
    bool FBaseWriteChar = false;

private:
    bool FlushIfNeeded(std::size_t n, int limit);
    bool EncodeChar(char32_t code);
    bool EncodeRun(const char16_t* s, int n);
    char16_t FPendingHigh = 0;  // high surrogate waiting for its low half
    const class CodePage* FCodePage = nullptr;
    int FCodePageNr = -1;
    std::vector<unsigned char> FSingleByteTable;  // UTF-16 unit -> byte of a single-byte page
    std::vector<bool> FSingleByteFound;           // the page has that unit
};

}  // namespace lumvex
