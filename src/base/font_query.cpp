/*
 * Holds one process-wide font-installed query in an atomic slot: the setter swaps it, the lookup
 * loads and calls it.
 */
#include "base/font_query.h"

#include <atomic>

namespace lumvex {
namespace {
std::atomic<TQzFontInstalledQuery> gQuery{nullptr};
}  // namespace

TQzFontInstalledQuery QzSetFontInstalledQuery(TQzFontInstalledQuery query) { return gQuery.exchange(query); }

std::optional<bool> QzFontInstalled(std::u16string_view family) {
    // Loaded once, so the pointer checked is the one called.
    const TQzFontInstalledQuery q = gQuery.load();
    if (!q) return std::nullopt;
    return q(family);
}

}  // namespace lumvex
