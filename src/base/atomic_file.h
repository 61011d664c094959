// Saving a whole file atomically: a temporary file beside the target, then a rename.
#pragma once

#include <string>
#include <string_view>

namespace lumvex {

// Writes bytes to path through a temporary file in the same folder and a rename,
// so readers see the old file or the new one, never a half-written one. Returns
// false (and leaves the old file as it was) when anything fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace lumvex
