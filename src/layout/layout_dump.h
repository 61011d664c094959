// The canonical layout dump: pages, their size and margins, frames and every placed line.
#pragma once

#include <string>

namespace lumvex {

class TQzDocumentLayout;

// Text form of a formatted document, stable across runs (golden files of tests, bug reports).
// First line "pages: N"; then per page its size and margins in pixels, its frames and its lines
// with rectangle, paragraph ordinal, character range and first characters.
std::string DumpLayout(const TQzDocumentLayout& layout);

}  // namespace lumvex
