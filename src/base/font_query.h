// Whether a font family is installed. The core has no font service of its own: the platform
// layer registers a query once it has one, and until then the answer is "not known".
#pragma once

#include <optional>
#include <string_view>

namespace lumvex {

using TQzFontInstalledQuery = bool (*)(std::u16string_view family);

// Replaces the query for the whole process (nullptr: none); answers the one it replaced.
TQzFontInstalledQuery QzSetFontInstalledQuery(TQzFontInstalledQuery query);
// The registered query's answer, or std::nullopt when no query is registered.
std::optional<bool> QzFontInstalled(std::u16string_view family);

}  // namespace lumvex
