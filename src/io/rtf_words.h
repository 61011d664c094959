// The RTF control-word table: every word the RTF reader knows, with its kind, action and default.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lumvex {

// What a control word is; the meaning of its ActionID depends on it.
enum TQzRTFTagAction : std::uint8_t {
    rtaSymbol = 1,         // emits the character ActionID
    rtaDestination = 2,    // enters destination ActionID
    rtaAction = 3,         // performs action ActionID
    rtaSectionAction = 4,  // performs action ActionID on the current section's page
};

// One row of the table. Names are lower case (checked at compile time) and unique.
struct TQzRTFTagParams {
    std::string_view Name;         // the word without its backslash
    std::int32_t DefaultValue;     // the value when the word has no parameter
    bool UseDefaultValue;          // the default wins even over a given parameter
    std::int32_t ActionID;         // character, destination or action, by TagAction
    TQzRTFTagAction TagAction;
};

// Every row, in registration order (the order of the reader's vocabulary).
std::span<const TQzRTFTagParams> RTFTagTable();

// The row of a control word (exact, case-sensitive match of the lower-case name), or
// nullptr for an unknown word or an empty name. Looks only at rows with the same first
// byte and length; no allocation, safe from any thread.
const TQzRTFTagParams* FindRTFTag(std::string_view name);

// The value a word passes on: the default when the row says it always wins or when the
// word had no parameter, else the parameter.
constexpr std::int32_t RTFTagValue(const TQzRTFTagParams& tag, bool hasParam, std::int32_t param) {
    return (tag.UseDefaultValue || !hasParam) ? tag.DefaultValue : param;
}

}  // namespace lumvex
