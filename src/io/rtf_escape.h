// RTF escaping for the writer: body text, string destinations, font names and list level texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumvex {

class CodePage;

// How body text characters from 128 up are written.
enum TRtfCharMode : std::uint8_t {
    rcmCodePage,  // "\'hh" when the code page holds the character, else "\uN ?"
    rcmUnicode,   // always "\uN ?" (the writer's ASCII mode)
};

// Escapes body text for one code page: the page the reader will have in force where the
// text is read back (the current font's, else the document's ansicpg). Immutable after
// construction, so one instance may serve a whole document.
class TRtfTextEscaper {
public:
    // A code page of 0 or less means 1252; an unknown or multi-byte page writes every
    // character from 128 up as "\uN ?".
    explicit TRtfTextEscaper(int codePage, TRtfCharMode mode = rcmCodePage);

    // Appends text as RTF: "\", "{", "}" escaped; tab as "\tab", line feed as "\line",
    // other control characters as "\'hh"; from 128 up by the mode. A blank follows a
    // control word only where the next byte would otherwise extend it, and at the end.
    void Append(std::u16string_view text, std::string& out) const;
    std::string Escape(std::u16string_view text) const;

    int CodePageNumber() const { return FCodePage; }

private:
    int FCodePage;
    TRtfCharMode FMode;
    std::unordered_map<char16_t, std::uint8_t> FBytes;  // characters from 128 up the page holds
};

// Appends one UTF-16 code unit as "\uN ?", N from -32768 to 32767 (readers take N modulo
// 65536), so a character above U+FFFF is two such escapes, one per surrogate.
void AppendRtfUnicode(char16_t unit, std::string& out);

// Text of a string destination (info values, user properties, field instructions, names):
// like body text, but everything from 128 up as "\uN ?", because readers append 8-bit
// escapes in string destinations without a code page.
void AppendRtfString(std::u16string_view text, std::string& out);

// A font table name: cut before a "$", trimmed, ";" dropped (it ends the entry and cannot
// be escaped), control characters dropped, the rest as in a string destination.
std::string RtfFontName(std::u16string_view name);

// The contents of a "leveltext" group for a number text whose characters 0 to 8 are level
// placeholders: "\'NN" with the length in characters, the text, and ";". Characters below
// 32 are written as "\'hh" so placeholders stay codes; the length is capped at 255.
std::string RtfLevelText(std::u16string_view text);

}  // namespace lumvex
