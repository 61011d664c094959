// Table layout: the grid of a table, column widths from the cells' min/max widths, the table's width and place, the writers' column grid.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "layout/measure.h"

namespace lumvex {

// Number of grid columns a cell covers when more than 1; set only by QzCalculateTableGrid
// (writers name it in their column spans).
inline constexpr int QzAT_GridSpan = 215;

// Flags of a grid position (TQzRowColArrayFlags).
enum TQzRowColArrayFlag : std::uint16_t {
    qzflIsColSpanFirst = 1u << 0,  // first cell of a horizontal merge
    qzflIsColSpan = 1u << 1,       // a continuation cell
    qzflIsColSpanLast = 1u << 2,   // the last continuation cell
    qzflHasName = 1u << 3, qzflHasFormula = 1u << 4, qzflIsProtected = 1u << 5, qzflIsUpdated = 1u << 6,
    qzflNeedUpdate = 1u << 7,      // bits 3..7: data grids and formulas (never set here)
    qzflFixed = 1u << 8,           // the cell's width is fixed by its own code
};

struct TQzRowColArrayRec {
    TParagraph* Par = nullptr;  // the cell; nullptr where the row has fewer cells
    std::int32_t A = 0;         // cumulative minimum width from the table's left edge to this column's right edge
    std::int32_t B = 0;         // cumulative maximum width likewise
    std::uint16_t Flags = 0;
};

// A rectangular view of one table, rebuilt by Refresh.
class TQzRowColArray {
public:
    // Raises "TQzRowColArray can only be used with tables." for nullptr or a non-table.
    explicit TQzRowColArray(TParagraph* table);
    void Refresh();
    TParagraph* GetCells(int rows, int cols) const;  // nullptr outside the grid
    std::uint16_t GetFlags(int rows, int cols) const;  // 0 outside
    void SetFlags(int rows, int cols, std::uint16_t flags);
    int GetA(int rows, int cols) const;
    void SetA(int rows, int cols, int value);
    int GetB(int rows, int cols) const;
    void SetB(int rows, int cols, int value);

    TParagraph* FParentTable;
    std::vector<TQzRowColArrayRec> FAllCells;  // row-major, FRowCount * FColCount + 1 entries
    int FAllCellCount = 0;
    int FRowCount = 0;   // children of the table (every child counts)
    int FColCount = 0;   // most cells in a row
    bool FEqualColCount = true;

private:
    TQzRowColArrayRec* At(int r, int c);
    const TQzRowColArrayRec* At(int r, int c) const;
};

// The column width pass (a table) or the width update of a cell or paragraph, for an available
// width of pageWidth pixels. Raises parmin and parmaxall to the paragraph's narrowest and
// natural width (never lowers them); answers FIsWidth. Nested tables are measured once per
// pass and level; nesting deeper than the table depth limit is not measured.
int QzUpdateMinMaxWidth(TQzFormatContext& ctx, TParagraph& par, int pageWidth, bool alignToWidth, int& parmin,
                        int& parmaxall);

// Where the block formatter runs the pass for a top-level table in an area of areaW pixels:
// the table's width (FIsWidth) and its left offset in the area (Box_Align, BoxMarginLeft);
// cells get their widths (FIsWidth) on the way. Answers the offset.
int QzPlaceTable(TQzFormatContext& ctx, TParagraph& table, int areaW, bool nested);

// The column edges of a table in twips for writers (absolute with needxpos, else column
// widths); sets QzAT_GridSpan of cells covering several columns. False for a non-table.
bool QzCalculateTableGrid(TParagraph& table, bool needxpos, std::vector<int>& grid);

}  // namespace lumvex
