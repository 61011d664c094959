// The list syntax of the folder and mask fields: items in one text, parsed and written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// Splits a list text into its items. Items are separated by ";"; outside double
// quotes, whitespace (any byte up to and including the space) also ends an item and
// is dropped. An item that starts with a double quote runs to the closing quote (or
// the end of the text), may hold spaces and ";", and a doubled quote inside stands
// for one quote. Empty items are left out. Returns an empty vector for an empty text.
std::vector<std::string> ParseList(std::string_view text);

// Joins items with ";", quoting every item that holds a space, a control byte, a
// double quote or ";" (quotes inside doubled). ParseList(WriteList(v)) == v for
// every v without empty items.
std::string WriteList(const std::vector<std::string>& items);

}  // namespace lumvex
