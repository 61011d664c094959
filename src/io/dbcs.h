// Decoding of 8-bit text byte by byte: single-byte code pages and the double-byte pages 932, 936, 949 and 950.
#pragma once

#include <cstdint>

namespace lumvex {

// The characters one byte completes: none (a lead byte waits for its trail), one, or a
// few when a broken pair decodes to a replacement and a character of its own.
struct TQzDecodedChars {
    char16_t c[4] = {};
    std::uint8_t n = 0;
};

// True for the double-byte code pages whose lead bytes the decoder keeps pending.
bool QzIsDbcsCodePage(int codePage);
// Lead bytes of the double-byte pages as their conversion tables define them
// (932: 81-9F and E0-FC; 936, 949, 950: 81-FE); false for every other page.
bool QzIsLeadByte(int codePage, std::uint8_t byte);
// Lead bytes as the markup readers test them: 932 takes 81-9F and E0-FF, 936 every byte
// from 80 on; 949 and 950 use their own table. The answer never depends on the system
// code page, so a Korean or Chinese file decodes the same on every machine.
bool QzIsReaderLeadByte(int codePage, std::uint8_t byte);

// The characters of one byte alone in a code page: code page 0 gives the byte value;
// an unknown page decodes as the system single-byte code page.
TQzDecodedChars QzDecodeSingleByte(int codePage, std::uint8_t byte);
// The characters of a lead and trail byte of a double-byte page, as the page's converter
// gives them (a broken pair gives a replacement followed by the trail byte's character).
TQzDecodedChars QzDecodeBytePair(int codePage, std::uint8_t lead, std::uint8_t trail);

// Byte-by-byte decoder with a pending lead byte (one per reader).
class TQzByteDecoder {
public:
    // Text readers: the lead-byte test of the page's conversion table.
    TQzDecodedChars AddANSIChar(std::uint8_t byte, int codePage) { return Add(byte, codePage, false); }
    // Markup readers and hex escapes: the readers' lead-byte ranges.
    TQzDecodedChars AddDBCSChar(std::uint8_t byte, int codePage) { return Add(byte, codePage, true); }
    // Drops a pending lead byte (a new paragraph begins).
    void Reset() { FLastWasLead = false; FLastChar = 0; }
    bool LastWasLead() const { return FLastWasLead; }
    // Every byte above 32 alternates lead and trail byte (input known to be double-byte).
    void ForceDBCS() { FAlwaysDBCS = true; }
    bool AlwaysDBCS() const { return FAlwaysDBCS; }

private:
    TQzDecodedChars Add(std::uint8_t byte, int codePage, bool readerRanges);

    bool FAlwaysDBCS = false;
    bool FLastWasLead = false;
    std::uint8_t FLastChar = 0;  // the pending lead byte while FLastWasLead
};

}  // namespace lumvex
