// Vectorised byte scans used by the line search: counting and finding one of two bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumvex {

// Number of bytes equal to c in [begin, end).
std::size_t CountByte(const char* begin, const char* end, char c);
// First byte in [begin, end) equal to a or b, or null.
const char* FindEither(const char* begin, const char* end, char a, char b);
// First byte in [begin, end) equal to one of the count (1 to 4) bytes at set, or null.
const char* FindAnyOf(const char* begin, const char* end, const char* set, int count);

}  // namespace lumvex
