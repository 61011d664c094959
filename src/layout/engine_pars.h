// Text paragraphs as the engine's moves and keys see them: tables and rows are structure, cells
// continuing a merged span are passed over.
#pragma once

#include "document/paragraph.h"

namespace lumvex {

inline bool QzIsStructuralPar(const TParagraph* p) {
    return p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow;
}
inline bool QzIsTextPar(const TParagraph* p) { return p && !QzIsStructuralPar(p) && !p->HasProp(paprColMerge); }

// The first text paragraph at or after p in reading order.
inline TParagraph* QzFirstTextIn(TParagraph* p) {
    while (p && !QzIsTextPar(p)) p = p->GetNext();
    return p;
}
inline TParagraph* QzNextTextPar(const TParagraph* p) {
    for (TParagraph* q = p ? p->GetNext() : nullptr; q; q = q->GetNext())
        if (QzIsTextPar(q)) return q;
    return nullptr;
}
inline TParagraph* QzPrevTextPar(const TParagraph* p) {
    for (TParagraph* q = p ? p->prev() : nullptr; q; q = q->prev())
        if (QzIsTextPar(q)) return q;
    return nullptr;
}

}  // namespace lumvex
