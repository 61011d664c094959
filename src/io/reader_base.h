// TQzCustomTextReader: the base of every reader (input, decoding, appending text, paragraphs, blocks, numbering map).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/limits.h"
#include "document/document.h"
#include "io/dbcs.h"
#include "io/input_buffer.h"
#include "io/reader_writer.h"
#include "io/tag_tokenizer.h"

namespace lumvex {

class TQzRTFNumberingStyle;
class TQzDocBuilder;

// Reads a TQzStream through TQzInputBuffer: an in-memory stream is read in place and left
// standing behind the last byte consumed; other streams are read forward.
class TQzStreamSource final : public IQzByteSource {
public:
    TQzStreamSource(TQzStream& stream, std::uint64_t maxBytes)
        : FStream(stream), FOrigin(stream.Position()), FMaxBytes(maxBytes) {}
    // Raises ReaderWriterError on a read error of the stream, and when the input passes
    // maxBytes (the reader's input cap).
    std::size_t Read(std::uint8_t* buf, std::size_t n) override;
    std::span<const std::uint8_t> InPlace() const override;
    void Consumed(std::uint64_t bytes) override { FStream.Seek(FOrigin + static_cast<std::int64_t>(bytes)); }

private:
    TQzStream& FStream;
    std::int64_t FOrigin;  // position when reading began
    std::uint64_t FMaxBytes;   // input cap
    std::uint64_t FRead = 0;   // bytes read so far
};

class TQzCustomTextReader : public TZorvaneReaderWriter {
public:
    explicit TQzCustomTextReader(TQzRTFDataCollection* doc);
    ~TQzCustomTextReader() override;

    void SetOptions(std::string_view optionString) override;

    // --- virtual operations
    // Appends a paragraph to the template list of the current paragraph and makes it current
    // (nullptr without work block or current paragraph).
    virtual TParagraph* NewTemplateChild();
    virtual void FirstParagraphLoaded(TParagraph* /*par*/) {}
    virtual void BlockFinished() {}
    // A new paragraph after the current one (nullptr without a work block); capacity 0 leaves
    // its text arrays to the first character.
    virtual TParagraph* NewParagraph(int capacity);
    // A new last child of the current paragraph, one level deeper.
    virtual TParagraph* NewChildParagraph(int capacity);
    // Reads the whole input from the stream's position; answers the new block. The base binds
    // the input and creates the block; formats call it first and then read.
    virtual TQzRTFDataBlock* Parse(TQzStream& source);
    // The current paragraph, created with NewParagraph(100) when there is none.
    virtual TParagraph* CurrentParagraph();

    // --- services
    void FixLoadOptions(TLoadOptions options) { FLoadOptions = options; FLOptProtect = true; }
    void FixLoadHTMLOptions(TLoadHTMLOptions options) { FLoadHTMLOptions = options; FLHTMLOptProtect = true; }
    void ForceDBCS() { FDecoder.ForceDBCS(); }
    TQzInputBuffer& Input() { return FInput; }
    int ReadByte() { return FInput.ReadByte(); }
    int ReadChar() { return FInput.ReadChar(); }
    int UnreadChars(int n) { return FInput.UnreadChars(n); }
    int ReadInteger() { return FInput.ReadInteger(); }
    bool ReadHexByte(int& value) { return FInput.ReadHexByte(value); }
    std::u16string ReadUntil(char16_t terminator) { return FInput.ReadUntil(terminator); }
    bool LookAhead(std::string_view text, int n) { return FInput.LookAhead(text, n); }
    std::size_t CopyBytes(std::string& out, std::uint64_t count) { return FInput.CopyBytes(out, count); }
    bool HasUTF8Mark() { return FInput.HasUTF8Mark(); }
    // Reads one tag after "<" with the reader's UTF-8 and prefix modes.
    void ReadTag(TQzCustomHTMLTag& tag);

    // Decode a byte in codePage and append what it completes (see TQzByteDecoder).
    void AddANSIChar(std::uint8_t byte, int codePage);
    void AddDBCSChar(std::uint8_t byte, int codePage);
    // Appends one UTF-16 unit with the current attributes (nothing without a paragraph).
    void AddUnicodeChar(char16_t code);
    void PrintWideString(std::u16string_view text);
    // Appends a run of characters in one step (same result as AddUnicodeChar for each).
    // rcWithoutNul: the caller has made sure the run holds no 0 (which AddUnicodeChar drops).
    enum class TQzRunCheck { rcMayHoldNul, rcWithoutNul };
    void AddUnicodeText(std::u16string_view text, TQzRunCheck check = TQzRunCheck::rcMayHoldNul);
    // Room for count more characters in the current paragraph, so a line appended in pieces
    // gets its text arrays once and at their final size.
    void ReserveText(std::size_t count);
    // A character beyond 16 bits or an emoji sequence (SYMBOL text objects).
    void PrintUnicodeEntity(char32_t scalar);
    // Creates and appends a text object; answers it (nullptr when none was created).
    TQzTextObj* PrintTextObj(TQzTextObjType type, std::u16string_view name, bool unique, bool isClosing,
                             bool hasClosing, std::u16string_view source);
    TQzTextObj* PrintTextObjTag(const TQzCustomHTMLTag& tag);
    // Makes the parent of the current paragraph current; false at the top level.
    bool LeaveChildLevel();
    void SelectBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name);
    void SetWorkBlock(TQzRTFDataBlock* block);
    // Block from a tag's "range", "name" and "readonly" attributes; false for an unknown range.
    bool SelectBlockFromTag(const TQzCustomHTMLTag& tag, TQzPagePropertyKind kind, std::u16string_view name, bool append);
    // Report groups take the paragraphs up to their end mark as children.
    void GroupReportParagraphs();
    // Numbering map: record a style created for input number oldNr; after the load, styles
    // equal to existing ones are dropped and mapped (MapNumberStyles).
    void AddNumberMap(int oldNr, TQzRTFNumberingStyle* style);
    int MappedNumberNr(int oldNr) const;  // the new number for oldNr, oldNr when unmapped
    void MapNumberStyles();
    // Status message to the document.
    void Problem(int code, std::u16string_view message);

    // --- state (the load flow sets the first group before Parse)
    TLoadOptions FLoadOptions = 0;
    TLoadHTMLOptions FLoadHTMLOptions = 0;
    std::uint32_t FCustomLoadOptions = 0;
    void* FParamObj = nullptr;
    bool FLOptProtect = false, FLHTMLOptProtect = false;
    std::string FLoadPath, FLoadName;
    bool FLoadBodyOnly = false;
    // Largest input Parse reads; more stops the read with a ReaderWriterError.
    std::uint64_t FMaxInputBytes = limits::kMaxInputFileBytes;
    // Most paragraphs Parse creates; one more stops the read with a ReaderWriterError.
    std::uint64_t FMaxParagraphs = limits::kMaxParagraphs;
    TParagraph* DestParagraphStyle = nullptr;  // paragraph inserted into; not owned
    bool FReadingError = false;

    bool FOptWaitForFragment = false, FOptIgnoreUnknownFonts = false;
    bool FNowUTF8 = false;
    bool FNeedAutoPar = false;
    int FParLevel = 0;                   // child-paragraph depth below the level NewParagraph works on
    bool FLoadAsDeletedText = false;     // characters get bit 31 (deleted mark)
    bool FNeedTableRepair = false;
    std::uint64_t FParagraphCount = 0;        // paragraphs created since Parse began
    TQzRTFDataBlock* FRTFData = nullptr;      // the block Parse created; owned by the document
    TQzRTFDataBlock* FWorkRTFData = nullptr;  // the block receiving paragraphs now
    TParagraph* FCurrentParagraph = nullptr;
    bool FNextParIsNewColumn = false;
    bool FAutoCreatedParagraph = false;
    TParagraph* FFirstLoadedFirstPar = nullptr;
    TQzRTFSectionProps* FCurrentSectionProps = nullptr;
    bool FLoadMergedText = false;
    bool FNextParNeedsPageBreak = false;
    bool FLastWasHyphen = false;         // the last character was a soft hyphen mark
    char16_t FScippedChar = 0;           // a pending blank (0: none)
    bool FSkipWhiteSpace = false;
    TQzTextObjTextRenderMode FObjectRenderMode = 0;  // render mode of the next text object
    // Emoji sequence state of PrintUnicodeEntity.
    bool bPrintUnicodeEntityEndCode = false, bPrintUnicodeEntityContinueCode = false,
         bPrintUnicodeEntityAddExtra = false;
    char32_t cLastReadUnicode = 0;       // a pending scalar printed before the next character
    // Font whose characters beyond 16 bits become SYMBOL objects (the colour-emoji font).
    std::u16string FEmojiFontName = u"Noto Color Emoji";

protected:
    friend class TQzDocBuilder;  // builds paragraphs through the services below
    // Appends with a geometric reserve, so a long paragraph built one character at a time
    // costs linear time.
    void AppendToCurrent(char16_t c, std::uint32_t attr);
    std::uint32_t CurrentAttrIndex() const;
    // Copies the destination paragraph's codes fromCode..toCode and its style to par.
    void CopyDestStyle(TParagraph* par, int fromCode, int toCode) const;
    // Links a new paragraph (child of parent when given, else after the current one). A caller
    // that knows parent's last child passes it as after, so long child lists cost no walks.
    TParagraph* LinkNewParagraph(int capacity, TParagraph* parent, TParagraph* after = nullptr);
    void FinishInput();
    // Runs the body of a Parse: the input is finished either way, and a failure marks the read
    // as failed before it passes on.
    template <class F>
    void ReadGuarded(F&& body) {
        try {
            body();
        } catch (...) {
            FReadingError = true;
            FinishInput();
            throw;
        }
        FinishInput();
    }

    TQzInputBuffer FInput;
    TQzByteDecoder FDecoder;
    long long FDroppedObjects = 0;  // objects a full paragraph could not take in this read
    std::unique_ptr<TQzStreamSource> FSource;
    TQzTagReadMode TagMode() const { return {FNowUTF8, FOptUTF8, fXMLExpectPrefix}; }
};

}  // namespace lumvex
