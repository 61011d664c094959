// Helpers shared by the table operations of TParagraph: merge groups, vertical span links, template detaching.
#pragma once

#include <unordered_map>

#include "document/paragraph.h"

namespace lumvex::tables {

// A continuation cell of a horizontal or vertical span.
inline bool IsColCont(const TParagraph* c) { return c && c->HasProp(paprColMerge) && !c->HasProp(paprColMergeFirst); }
inline bool IsRowCont(const TParagraph* c) { return c && c->HasProp(paprRowMerge) && !c->HasProp(paprRowMergeFirst); }
// The first cell of the horizontal span c belongs to (c itself outside spans).
TParagraph* GroupFirst(TParagraph* c);
// The last continuation cell of the span that starts at c (c itself without one).
TParagraph* GroupLast(TParagraph* c);

// Repairs the merge flags of the rows under owner (a table or a template list).
bool ValidateRows(TParagraph* owner);

// Vertical spans are positional: a continuation hangs from the cell at the same column of the
// row above. An operation that moves cells between rows records, before it starts, which cell
// every continuation hangs from; Repair then restarts each span whose cells no longer line up
// (the continuation becomes a first cell, or a plain one) and drops first cells left alone.
class TVSpanLinks {
public:
    explicit TVSpanLinks(TParagraph* owner);
    // Which cell a continuation of `cell` hung from before the operation (nullptr: none).
    TParagraph* Above(TParagraph* cell) const;
    // A new cell that continues the span of `forCell` (the cells below forCell may now hang from it).
    void StandIn(TParagraph* newCell, TParagraph* forCell);
    void Repair(TParagraph* owner);

private:
    std::unordered_map<const TParagraph*, TParagraph*> FAbove;
    std::unordered_map<const TParagraph*, TParagraph*> FStandIn;
};

// A row made from a data-grid template (and its cells) takes its own copy of the template's
// current properties and lets go of it: used when the row's shape stops matching the template.
void DetachRowFromTemplate(TParagraph& row);
// A new row copied from template row `index` of a data grid, linked to it (and its cells to the
// template's cells); the caller puts it into the table.
TParagraph* CopyTemplateRow(TParagraph& tmpl, int index, TQzRTFDataBlock* block);

}  // namespace lumvex::tables
