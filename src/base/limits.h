// Input limits: standing caps on everything that comes from files or other programs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumvex::limits {

// Deepest nesting of groups, elements or blocks a reader follows; deeper input is
// flattened or skipped with a status message.
inline constexpr int kMaxNestingDepth = 256;
// Deepest nesting of RTF groups the RTF reader follows; a deeper group is skipped whole
// with a status message. Generous because some writers open groups they never close.
inline constexpr int kMaxRtfGroupDepth = 1024;
// Deepest nesting of tables inside table cells.
inline constexpr int kMaxTableDepth = 16;
// Longest chain of base styles or templates followed during inheritance.
inline constexpr int kMaxStyleDepth = 64;
// Deepest nesting of fields inside field results.
inline constexpr int kMaxFieldDepth = 32;
// Largest total size produced by inflating or extracting one input.
inline constexpr std::uint64_t kMaxInflatedBytes = 512ull * 1024 * 1024;
// Largest ratio of inflated to compressed size accepted.
inline constexpr std::uint64_t kMaxInflateRatio = 1000;
// Longest paragraph (UTF-16 units) a reader builds; a longer one stops the read with an error.
inline constexpr std::size_t kMaxParagraphChars = std::size_t{1} << 28;
// Most paragraphs one read creates (each costs a few hundred bytes of model); more stops the
// read with an error, so a stream of line ends cannot exhaust the memory.
inline constexpr std::uint64_t kMaxParagraphs = std::uint64_t{1} << 22;
// Largest single file a reader loads into memory.
inline constexpr std::uint64_t kMaxInputFileBytes = 2ull * 1024 * 1024 * 1024;

}  // namespace lumvex::limits
