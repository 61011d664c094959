// TQzWordCommands: a field instruction split into words and switches; symbol numbers and emoji modifiers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

class TQzTextObj;

// The entries of an instruction: plain words, "name=value" for a switch with a value and
// the name alone for a switch without one. `SYMBOL 61623 \f "Wingdings" \s 10` gives
// SYMBOL, 61623, f=Wingdings and s=10.
class TQzWordCommands {
public:
    explicit TQzWordCommands(std::u16string_view instruction);

    int Count() const { return static_cast<int>(FEntries.size()); }
    const std::u16string& operator[](int i) const { return FEntries[static_cast<size_t>(i)]; }
    const std::vector<std::u16string>& Entries() const { return FEntries; }

    // The first entry without "=" that reads as an integer above 0; 0 when there is none.
    int GetNumber() const;
    // GetNumber as UTF-16 text; empty for 0 and for numbers that are no Unicode scalar value.
    std::u16string GetSymbol() const;
    std::u16string GetSymbolMapped(const TQzTextObj* obj) const;
    // The emoji modifiers a "SYMBOL" object stores in CParam and its extra lines.
    static std::u16string GetSymbolModifier(const TQzTextObj* obj, bool mapped, bool inInitText);
    // The value of the first "name=value" entry whose name equals name without case; empty when none.
    std::u16string GetValue(std::u16string_view name) const;
    // GetValue read as a number with "." as decimal separator (0 when empty or no number).
    double GetValueF(std::u16string_view name) const;

private:
    std::vector<std::u16string> FEntries;
};

// Appends a code point as UTF-16; false (nothing appended) for values that are not scalar values.
bool QzAppendCodePoint(std::u16string& out, long long cp);

}  // namespace lumvex
