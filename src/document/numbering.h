// List numbers of paragraphs: resolving a paragraph's numbering style, counting numbers over a block, number texts.
#pragma once

#include <string>

#include "document/styles.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzRTFDataCollection;

// Document options that change numbering (the document's format options carry them).
struct TQzNumberingOptions {
    bool AutoRestartSimpleNumbering = false;             // an unnumbered paragraph restarts simple lists
    bool SimpleNumberingPriorityOverOutlines = false;    // an outline between items does not restart the list
    bool DisableNumberPropsInStyles = false;             // named styles give no numbering
    bool NumberingControlledByStyles = false;            // the paragraph style chain carries the numbering codes
};
// The numbering options of a document's format options (all off for nullptr).
TQzNumberingOptions QzNumberingOptionsOf(const TQzRTFDataCollection* doc);

// The numbering of one paragraph. Numbered() is false when it has none.
struct TQzParNumbering {
    TQzRTFNumberingStyle* style = nullptr;  // the numbering style; nullptr for numbering by paragraph styles
    // The set whose codes 33..45 give mode and texts: style, or under numbering by styles
    // the paragraph or the first set of its style chain with a NumberMode.
    const TQzTextStyle* source = nullptr;
    // Identity of the list for counting: the numbering style, the list paragraph of an HTML
    // list, or the paragraph style (a direct numbering shares one key).
    const void* key = nullptr;
    int level = 0;
    bool skip = false;  // keeps its place in the list but shows no number
    bool byStyles = false;
    bool Numbered() const { return source && !skip; }
};

// Resolves the numbering of a paragraph: its own codes 31/32 and its named style, under
// NumberingControlledByStyles its style chain, else for an item of an HTML list the list's mode.
TQzParNumbering QzFindParNumberStyle(const TParagraph& par, const TQzNumberingOptions& options = {});

// Recomputes Number and NumGroup of every paragraph from the top-level ancestor of
// startPar (the block's first paragraph for nullptr) to the end of the block.
void QzRenumberText(TQzRTFDataBlock& block, TParagraph* startPar, const TQzNumberingOptions& options = {});

// The number text the paragraph shows ("" when it has no numbering or is skipped).
std::u16string QzGetNumberText(const TParagraph& par, bool ignoreUsePrev = false, const TQzNumberingOptions& options = {});

}  // namespace lumvex
