// The pair syntax of the property text form: a reader of name:value; pairs and quoting helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumvex {

// One name:value pair.
struct TQzPropPair {
    enum Kind { Quoted, Number, Ident };
    std::string name;
    Kind kind = Ident;
    std::string value;       // for Quoted: the text with escapes resolved
    char quote = 0;          // the quote character of a Quoted value
};

// Reads pairs in order. A name without ":" ends the text; an unterminated quote takes
// the rest; a doubled quote inside a quoted value stands for the quote itself.
class TQzPropPairReader {
public:
    explicit TQzPropPairReader(std::string_view text) : FText(text) {}
    bool Next(TQzPropPair& pair);

private:
    std::string_view FText;
    size_t FPos = 0;
};

// The value in single quotes, a quote inside doubled so that it cannot end the value.
std::string QzQuote(std::string_view utf8);
// An integer value (optional "-", digits), or nothing.
std::optional<std::int64_t> QzParseInt(std::string_view s);
// The first max UTF-16 units of s without splitting a surrogate pair.
std::u16string QzCut(std::u16string_view s, size_t max);

}  // namespace lumvex
