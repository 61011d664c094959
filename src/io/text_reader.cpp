// Plain text readers.
#include "io/text_reader.h"

#include "base/limits.h"
#include "base/unicode.h"
#include "io/dbcs.h"

#include <array>
#include <string>
#include <vector>

namespace lumvex {

namespace {
constexpr int kLineCapacity = 0;           // lines reserve their own length (ReserveText)
constexpr std::size_t kUtf8Chunk = 1 << 16;  // input is converted in pieces of this size
constexpr char16_t kEuro = 0x20AC;
constexpr int kStatusOddByte = 21;         // status message: UTF-16 input of odd length
constexpr std::size_t kPipeSample = 1 << 16;  // bytes of a pipe the UTF-8 detection sees

// Characters that end a line (or start a page); every other character stays in the paragraph.
constexpr bool EndsLine(unsigned c) { return c == 10 || c == 12 || c == 13; }

// Length of the tail of bytes that may be an incomplete UTF-8 sequence (0..3).
std::size_t IncompleteTail(const std::string& s) {
    const std::size_t n = s.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(s[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // continuation: look further back
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return len > back ? back : 0;
    }
    return 0;
}


// Whether the input from source's position on is valid UTF-8 with at least one multi-byte
// sequence, the way a file made on Linux is. Memory and files are checked whole (the position
// is kept); a pipe by its first kPipeSample bytes.
bool LooksLikeUtf8(TQzStream& source) {
    if (const char* mem = source.Memory()) {
        const std::string_view bytes(mem + source.Position(), static_cast<std::size_t>(source.Size() - source.Position()));
        return !IsAscii(bytes) && IsValidUtf8(bytes);
    }
    if (source.Size() < 0) {
        std::string head = source.Peek(kPipeSample);
        if (head.size() == kPipeSample) head.resize(head.size() - IncompleteTail(head));
        return !IsAscii(head) && IsValidUtf8(head);
    }
    const std::int64_t start = source.Position();
    std::string piece, carry;
    bool multiByte = false, valid = true;
    std::vector<char> buf(kUtf8Chunk);
    for (;;) {
        const std::size_t got = source.Read(buf.data(), buf.size());
        piece = carry;
        piece.append(buf.data(), got);
        const std::size_t tail = got == 0 ? 0 : IncompleteTail(piece);
        const std::string_view whole = std::string_view(piece).substr(0, piece.size() - tail);
        if (!IsValidUtf8(whole)) {
            valid = false;
            break;
        }
        multiByte = multiByte || !IsAscii(whole);
        carry = piece.substr(piece.size() - tail);
        if (got == 0) break;
    }
    source.Seek(start);
    return valid && multiByte;
}
}  // namespace

// ---------------------------------------------------------------- TQzTextReader

const TZorvaneReaderWriterClass& TQzTextReader::Class() {
    static const TZorvaneReaderWriterClass c{"TQzTextReader", {"ANSI"}, nullptr, &QzCreateReaderWriter<TQzTextReader>};
    return c;
}

void TQzTextReader::AddBackslash(std::uint8_t byte) { AddANSIChar(byte, 1252); }

void TQzTextReader::StartLine() {
    NewParagraph(kLineCapacity);
    CopyDestStyle(FCurrentParagraph, 1, 94);
}

void TQzTextReader::HandleChar(char16_t c, bool utf8) {
    // A trail byte of a double-byte character is never a line end, backslash or euro sign.
    if (!utf8 && FDecoder.LastWasLead() && c > 12 && c != 13) {
        AddANSIChar(static_cast<std::uint8_t>(c), FOptCodePage);
        FAfterCR = false;
        return;
    }
    switch (c) {
        case 12:
            if (CurrentParagraph() && FCurrentParagraph->CharCount() > 0) NewParagraph(kLineCapacity);
            if (FCurrentParagraph) FCurrentParagraph->IncludeProp(paprNewPage);
            break;
        case 13:
            StartLine();
            FAfterCR = true;
            return;
        case 10:
            if (!FAfterCR) StartLine();
            return;
        case 92:
            AddBackslash(92);
            break;
        case 128:
            AddUnicodeChar(kEuro);
            break;
        default:
            if (utf8) AddUnicodeChar(c);
            else AddANSIChar(static_cast<std::uint8_t>(c), FOptCodePage);
            break;
    }
    FAfterCR = false;
}

void TQzTextReader::AppendRun(std::u16string_view run) {
    if (run.empty()) return;
    AddUnicodeText(run, TQzRunCheck::rcWithoutNul);  // controls never join a run
    FAfterCR = false;
}

void TQzTextReader::ReadCodePageText() {
    if (QzIsDbcsCodePage(FOptCodePage)) {  // lead and trail bytes need the byte-by-byte decoder
        for (int b = FInput.ReadByte(); b >= 0; b = FInput.ReadByte()) HandleChar(static_cast<char16_t>(b), false);
        return;
    }
    // Single-byte pages: one table turns a piece of bytes into text. Bytes HandleChar treats
    // specially (controls, backslash, bytes the page leaves undefined) map to 0 and end a run;
    // the euro sign needs no special step, so it is in the table.
    std::array<char16_t, 256> table{};
    for (int b = 32; b < 256; ++b) {
        const TQzDecodedChars d = QzDecodeSingleByte(FOptCodePage, static_cast<std::uint8_t>(b));
        table[static_cast<std::size_t>(b)] = d.n == 1 ? d.c[0] : char16_t{0};
    }
    table[92] = 0;
    table[128] = kEuro;
    std::string bytes;
    std::u16string run(kUtf8Chunk, u'\0');  // a run never outgrows its piece of bytes
    for (;;) {
        bytes.clear();
        if (FInput.CopyBytes(bytes, kUtf8Chunk) == 0) break;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        std::size_t reservedTo = 0;  // the current line's room is reserved up to this byte
        while (i < n) {
            char16_t* const out = run.data();
            std::size_t k = 0;
            for (char16_t c; i < n && (c = table[data[i]]) != 0; ++i) out[k++] = c;
            if (i < n && !EndsLine(data[i]) && i >= reservedTo) {
                // Inside a line: its paragraph gets room for the rest of it in this piece before
                // the first run. Each byte is scanned once, however many controls the line holds.
                reservedTo = i;
                while (reservedTo < n && !EndsLine(data[reservedTo])) ++reservedTo;
                ReserveText(k + (reservedTo - i));
            } else {
                ReserveText(k);
            }
            AppendRun(std::u16string_view(run).substr(0, k));
            if (i < n) HandleChar(static_cast<char16_t>(data[i++]), false);
        }
    }
}

void TQzTextReader::ReadUtf8Text() {
    // Converted piece by piece: a sequence cut at a piece's end moves to the next piece, so
    // the result equals converting the whole input at once.
    std::string bytes;
    for (;;) {
        const std::size_t got = FInput.CopyBytes(bytes, kUtf8Chunk);
        const std::size_t tail = got == 0 ? 0 : IncompleteTail(bytes);
        const std::u16string text = Utf8ToUtf16(std::string_view(bytes).substr(0, bytes.size() - tail));
        std::size_t from = 0;  // start of the run of ordinary characters not yet appended
        std::size_t lineEnd = 0;  // the current line's room is reserved up to here
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i >= lineEnd) {
                lineEnd = i;
                while (lineEnd < text.size() && !EndsLine(text[lineEnd])) ++lineEnd;
                ReserveText(lineEnd - i);
                if (lineEnd == i) ++lineEnd;
            }
            const char16_t c = text[i];
            if (c >= 32 && c != 92 && c != 128) continue;
            AppendRun(std::u16string_view(text).substr(from, i - from));
            HandleChar(c, true);
            from = i + 1;
        }
        AppendRun(std::u16string_view(text).substr(from));
        bytes.erase(0, bytes.size() - tail);
        if (got == 0) break;
    }
}

TQzRTFDataBlock* TQzTextReader::Parse(TQzStream& source) {
    // Without a code page named, valid UTF-8 with characters beyond ASCII is read as UTF-8.
    const bool detected = !FOptUTF8 && !HasOptCodePage && LooksLikeUtf8(source);
    TQzCustomTextReader::Parse(source);
    ReadGuarded([&] {
        SelectBlock(qzIsBody, qzraOnAllPages, u"");
        StartLine();
        FAfterCR = false;
        FNowUTF8 = FInput.HasUTF8Mark() || FOptUTF8 || detected;
        if (FNowUTF8) ReadUtf8Text();
        else ReadCodePageText();
        // Lines grow with room to spare; the last one is not followed by a paragraph that trims it.
        if (FCurrentParagraph) FCurrentParagraph->Optimize();
    });
    return FRTFData;
}

// ---------------------------------------------------------------- TQzUNITextReader

const TZorvaneReaderWriterClass& TQzUNITextReader::Class() {
    static const TZorvaneReaderWriterClass c{"TQzUNITextReader", {"UNICODE"}, nullptr,
                                             &QzCreateReaderWriter<TQzUNITextReader>};
    return c;
}

TQzUNITextReader::TQzUNITextReader(TQzRTFDataCollection* doc) : TQzCustomTextReader(doc) { FOptUnicode = true; }

void TQzUNITextReader::SetOptions(std::string_view optionString) {
    TQzCustomTextReader::SetOptions(optionString);
    if (HasOption("-bigendian,")) FLittleEndian = true;
}

void TQzUNITextReader::StartLine() {
    NewParagraph(kLineCapacity);
    CopyDestStyle(FCurrentParagraph, 0, 255);
}

TQzRTFDataBlock* TQzUNITextReader::Parse(TQzStream& source) {
    TQzCustomTextReader::Parse(source);
    ReadGuarded([&] {
        SelectBlock(qzIsBody, qzraOnAllPages, u"");
        StartLine();
        // A byte-order mark decides the order and is not text.
        const int b0 = FInput.ReadByte(), b1 = b0 < 0 ? -1 : FInput.ReadByte();
        if (b0 == 0xFE && b1 == 0xFF) FLittleEndian = true;
        else if (b0 == 0xFF && b1 == 0xFE) FLittleEndian = false;
        else FInput.UnreadBytes(static_cast<std::size_t>((b0 >= 0) + (b1 >= 0)));
        FInput.SetCharUnit(FLittleEndian ? TQzCharUnit::cuUtf16BE : TQzCharUnit::cuUtf16LE);
        const bool formFeeds = (FLoadOptions & QzOpt(loANSIFormfeedCode)) != 0;
        bool afterCR = false;
        for (int c = FInput.ReadChar(); c >= 0; c = FInput.ReadChar()) {
            if (c == 13) {
                StartLine();
                afterCR = true;
                continue;
            }
            if (c == 10) {
                if (!afterCR) AddUnicodeChar(10);
            } else if (c == 12) {
                if (formFeeds) {
                    if (FCurrentParagraph && FCurrentParagraph->CharCount() > 0) StartLine();
                    if (FCurrentParagraph) FCurrentParagraph->IncludeProp(paprNewPage);
                }
            } else {
                AddUnicodeChar(static_cast<char16_t>(c));
            }
            afterCR = false;
        }
        if (FInput.EndedInsideUnit()) Problem(kStatusOddByte, u"The input ends with half a UTF-16 character; its last byte was dropped");
    });
    return FRTFData;
}

}  // namespace lumvex
