// List numbers of paragraphs: resolving a paragraph's numbering style, counting numbers over a block, number texts.
#pragma once

#include <string>

#include "document/styles.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;

// Document options that change numbering (the document's format options carry them).
struct TQzNumberingOptions {
    bool AutoRestartSimpleNumbering = false;             // an unnumbered paragraph restarts simple lists
    bool SimpleNumberingPriorityOverOutlines = false;    // an outline between items does not restart the list
    bool DisableNumberPropsInStyles = false;             // named styles give no numbering
};

// The numbering of one paragraph; style is nullptr when it has none.
struct TQzParNumbering {
    TQzRTFNumberingStyle* style = nullptr;
    int level = 0;
    bool skip = false;  // keeps its place in the list but shows no number
};

// Resolves the numbering style and level of a paragraph from its own codes 31/32 and
// its named style.
TQzParNumbering QzFindParNumberStyle(const TParagraph& par, const TQzNumberingOptions& options = {});

// Recomputes Number and NumGroup of every paragraph from the top-level ancestor of
// startPar (the block's first paragraph for nullptr) to the end of the block.
void QzRenumberText(TQzRTFDataBlock& block, TParagraph* startPar, const TQzNumberingOptions& options = {});

// The number text the paragraph shows ("" when it has no numbering or is skipped).
std::u16string QzGetNumberText(const TParagraph& par, bool ignoreUsePrev = false, const TQzNumberingOptions& options = {});

}  // namespace lumvex
