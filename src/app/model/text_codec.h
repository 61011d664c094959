// Viewer text encodings: detection, and byte-exact conversion between file bytes and the UTF-8 buffer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// Code page numbers of the Unicode encodings (Windows numbering).
inline constexpr int kCpUtf8 = 65001;
inline constexpr int kCpUtf16LE = 1200;
inline constexpr int kCpUtf16BE = 1201;
inline constexpr int kCpUtf32LE = 12000;
inline constexpr int kCpUtf32BE = 12001;

// How a document's text is stored in its file. CodePage 0 stands for the system code page.
struct TTextEncoding {
    int CodePage = 0;
    bool Signature = false;  // the file starts (or is to start) with a byte-order mark

    bool operator==(const TTextEncoding&) const = default;
};

bool IsUnicodeCodePage(int codePage);
// The byte-order mark of a Unicode code page; empty for any other.
std::string_view SignatureOf(int codePage);

// The encoding of file bytes. With detectUnicode: a byte-order mark (UTF-8, UTF-16 LE/BE,
// UTF-32 LE/BE; UTF-32 LE wins over UTF-16 LE) decides; else bytes that are valid UTF-8
// with at least one multi-byte sequence are UTF-8; else defaultCodePage. Without
// detection, defaultCodePage; a mark of that very code page is still recorded.
TTextEncoding DetectEncoding(std::string_view bytes, int defaultCodePage, bool detectUnicode);

// File bytes to the UTF-8 buffer of the viewer, with the byte-order mark (when
// encoding.Signature) left out. The conversion is exact: EncodeText of the result gives
// the bytes back, NUL bytes, undefined single-byte codes, malformed UTF-8 and unpaired
// UTF-16 surrogates included (those travel as the bytes the buffer cannot read as UTF-8).
// Throws CodePageError for an unknown code page.
std::string DecodeText(std::string_view bytes, const TTextEncoding& encoding);
// The UTF-8 buffer to file bytes, the byte-order mark first when encoding.Signature and
// the code page has one. *lossless (when given) turns false when a character has no
// code in the code page (it is written as "?").
std::string EncodeText(std::string_view utf8, const TTextEncoding& encoding, bool* lossless = nullptr);

// Whether text is valid UTF-8; *multiByte (when given) tells whether it holds a
// sequence of two or more bytes.
bool IsValidUtf8(std::string_view text, bool* multiByte = nullptr);

// Whether every byte of text is below 0x80.
bool IsAsciiOnly(std::string_view text);

// The name shown for a code page in the status bar ("windows-1252", "UTF-8", ...).
std::string CodePageDisplayName(int codePage);

// One entry of the encoding dialog's list.
struct TEncodingEntry {
    int CodePage;             // -2 for a separator
    std::string Description;
};
// The encodings the dialog offers, in order: every one converts exactly both ways.
const std::vector<TEncodingEntry>& EncodingList();

}  // namespace lumvex
