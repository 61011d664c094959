// Data grids and property grids of TParagraph, and QuickFind.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <unicode/uchar.h>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/cursor.h"
#include "document/document.h"
#include "document/par_extras.h"
#include "document/par_tables_internal.h"
#include "document/paragraph.h"

namespace lumvex {
namespace {

constexpr TParProp kDataRowBits = PaprBit(paprGridDataRow) | PaprBit(paprGridDataRowNeedData);

}  // namespace

// ---------------------------------------------------------------- data grids

bool TParagraph::GridActivate(bool active) {
    // Works on the table holding this paragraph. Activation fails on a table that is already a
    // grid or has no rows; deactivation fails on a table that is not a grid.
    TParagraph* t = ParentTable();
    if (!t) return false;
    if (active) {
        if (t->HasProp(paprGridTable) || !t->FChildPar) return false;
        // The rows leave the text: cursor positions in them go to what follows the table.
        if (TQzRTFDataCursor* cur = Cursor()) {
            // Cursor positions in the rows go to the paragraph after the table's subtree, or to
            // the table itself when nothing follows. This is done before the rows move away.
            TParagraph* to = t->NextAfterSubtree();
            if (!to) to = t;
            for (TParagraph* p = t->FChildPar; p && p != t->NextAfterSubtree(); p = p->GetNext()) {
                cur->ParagraphFreed(p, to);
                p->ExcludeProp(paprHasDroppedMarker);
            }
        }
        t->MoveChildrenToTemplate();
        t->IncludeProp(paprGridTable);
        t->prop |= PaprBit(paprMustReformat);
        return true;
    }
    if (!t->HasProp(paprGridTable)) return false;
    // Each row stays in the table as a plain row, detached from its template and without both
    // data-row bits.
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar) {
        tables::DetachRowFromTemplate(*r);
        r->ExcludeProps(kDataRowBits);
    }
    if (TParagraph* list = t->TemplateList()) {
        // The pointer is cleared before the list is freed, so the table never refers to freed
        // paragraphs.
        t->FExtras->FTemplateList = nullptr;
        FreeTree(list, t);
    }
    t->ExcludeProp(paprGridTable);
    t->prop |= PaprBit(paprMustReformat);
    return true;
}

// Rebuilds the data rows as records × template rows, cycling through the templates. With 2
// template rows and 3 records the rows follow templates 0,1,0,1,0,1, and onFill sees records
// 0,0,1,1,2,2 (k / n). Returns the number of data rows.
int TParagraph::GridUpdate(int recordCount, const std::function<void(TParagraph& row, int record)>& onFill) {
    TParagraph* t = ParentTable();
    TParagraph* list = t && t->HasProp(paprGridTable) ? t->TemplateList() : nullptr;
    if (!list || !list->FChildPar) return 0;
    std::vector<TParagraph*> templates;
    for (TParagraph* r = list->FChildPar; r; r = r->FNextPar) templates.push_back(r);
    const std::int64_t n = static_cast<std::int64_t>(templates.size());
    // Taken in 64 bits so that records × templates cannot overflow. A negative count means no data
    // rows are wanted, so all are deleted.
    const std::int64_t want = static_cast<std::int64_t>(std::max(recordCount, 0)) * n;
    // Keep the data rows that are already where the sequence wants them.
    std::int64_t have = 0;
    TParagraph* lastData = nullptr;
    for (TParagraph* r = t->FChildPar; r;) {
        TParagraph* next = r->FNextPar;
        if (r->HasProp(paprGridDataRow)) {
            // Only a data row built from the template expected at the next place is kept; others
            // are deleted. Rows without the data-row bit are left alone.
            if (have < want && r->FTemplatePar == templates[static_cast<size_t>(have % n)]) {
                ++have;
                lastData = r;
            } else {
                r->DeleteParagraph();
            }
        }
        r = next;
    }
    for (; have < want; ++have) {
        const int index = static_cast<int>(have % n);
        TParagraph* tmpl = templates[static_cast<size_t>(index)];
        TParagraph* row = tables::CopyTemplateRow(*tmpl, index, FRTFDataBlock);
        if (lastData) lastData->LinkChainAfter(row);
        else t->AppendChild(row);
        row->IncludeProps(kDataRowBits | PaprBit(paprMustReformat));
        lastData = row;
    }
    std::int64_t k = 0;
    for (TParagraph* r = t->FChildPar; r; r = r->FNextPar) {
        if (!r->HasProp(paprGridDataRow)) continue;
        // The needs-data bit is cleared only when a callback filled the row.
        if (onFill) {
            onFill(*r, static_cast<int>(k / n));
            r->ExcludeProp(paprGridDataRowNeedData);
        }
        ++k;
    }
    t->prop |= PaprBit(paprMustReformat);
    return static_cast<int>(std::min<std::int64_t>(k, INT32_MAX));
}

// Builds a two-column row, with a label cell Name and a cell Value, and MoveChildrenToTemplate
// makes that row the template. A width of 0 or less leaves that column's width unset.
TParagraph* TParagraph::AppendPropertyGrid(int labelWidth, int valueWidth) {
    TParagraph* t = CreateTable(this);
    TParagraph* r = t->AppendNewRow(true);
    struct Col { const char16_t* name; int width; };
    for (const Col& col : {Col{u"Name", labelWidth}, Col{u"Value", valueWidth}}) {
        TParagraph* c = r->AppendNewCell(true);
        c->SetName(col.name);
        if (col.width > 0) c->ASet(QzAT_COLWIDTH, col.width);
    }
    r->FChildPar->IncludeProp(paprIsCellLabel);
    t->MoveChildrenToTemplate();
    t->IncludeProp(paprGridTable);
    return t;
}

TParagraph* TParagraph::AppendPropertyRow(std::u16string_view name, std::u16string_view value) {
    TParagraph* t = ParentTable();
    if (!t || !t->HasProp(paprGridTable)) return nullptr;
    // Takes a row from template 0. Its cells are found by name, else the first cell and the one
    // after it, and each is filled with its own loaded character attributes.
    TParagraph* row = t->AddRowFromTemplate(0);
    if (!row) return nullptr;
    row->SetName(name);
    row->IncludeProp(paprGridDataRow);
    TParagraph* label = row->get_ColsByName(u"Name");
    TParagraph* val = row->get_ColsByName(u"Value");
    if (!label) label = row->FChildPar;
    if (!val) val = label ? label->FNextPar : nullptr;
    if (label) label->Insert(0, name, label->FLoadedCharAttr);
    if (val) val->Insert(0, value, val->FLoadedCharAttr);
    return row;
}

// ---------------------------------------------------------------- QuickFind

namespace {

// Folds per unit without changing the length, so a hit in the folded copy has the same index in
// Items(), where objects and word edges are checked.
char16_t Fold(char16_t c) {
    if (c < 128) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const std::u16string l = ToLowerFull(std::u16string_view(&c, 1));
    return l.size() == 1 ? l[0] : c;  // a folding that changes the length keeps the unit
}

// Surrogate halves count as word units, so a supplementary character next to a hit never forms a
// word boundary.
bool IsWordUnit(char16_t c) { return c == u'_' || (c >= 0xD800 && c <= 0xDFFF) || u_isalnum(c); }

}  // namespace

// Returns the first position at or after startPos where the text matches and no matched character
// is an object; with qzqfWholeWord, neither neighbour may be a word unit. Returns -1 otherwise.
int TParagraph::QuickFind(std::u16string_view text, int startPos, TQzQuickFindOptions options) const {
    const int n = FCharCount;
    const int len = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    startPos = std::max(startPos, 0);
    // Nothing is searched when the text cannot fit after startPos: with 5 characters and a 2-unit
    // text, startPos 4 gives -1.
    if (len == 0 || len > n || startPos > n - len) return -1;
    const bool fold = (options & qzqfIgnoreCase) != 0;
    std::u16string needle(text);
    std::u16string hay(Items(), static_cast<size_t>(n));
    if (fold) {
        for (char16_t& c : needle) c = Fold(c);
        for (char16_t& c : hay) c = Fold(c);
    }
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    for (auto from = hay.begin() + startPos;;) {
        const auto hit = std::search(from, hay.end(), searcher);
        if (hit == hay.end()) return -1;
        const int at = static_cast<int>(hit - hay.begin());
        bool ok = true;
        for (int i = at; i < at + len && ok; ++i) ok = !IsCharObject(i);
        if (ok && (options & qzqfWholeWord))
            ok = (at == 0 || !IsWordUnit(Items()[at - 1])) && (at + len >= n || !IsWordUnit(Items()[at + len]));
        if (ok) return at;
        // A rejected hit resumes one unit later, so overlapping matches are still tried.
        from = hit + 1;
    }
}

}  // namespace lumvex
