// TQzRTFDataCursor: insertion point, selection ends and dropped position markers of a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzRTFDataCollection;

// A dropped marker: a position that follows the text through edits.
struct TQzDroppedTextMarkers {
    TQzRTFDataBlock* RTFDataBlock = nullptr;
    std::int32_t posinpar = 0;
    TParagraph* ThePar = nullptr;
};

class TQzRTFDataCursor {
public:
    explicit TQzRTFDataCursor(TQzRTFDataCollection* owner) : FOwner(owner) {}

    TQzRTFDataCollection* Owner() const { return FOwner; }
    TQzRTFDataBlock* RTFData() const { return FCursorRTFData; }
    // Enters a block of the document (nullptr leaves every block); broadcasts 1020.
    void SetRTFData(TQzRTFDataBlock* block);
    // Places the cursor without any checks (the moves come with editing).
    void SetPosition(TParagraph* par, int posinpar);
    // Absolute position in the block, -1 without block.
    int position() const;

    TParagraph* active_paragraph = nullptr;
    int active_posinpar = 0;
    TParagraph* block_s_par = nullptr;
    int block_s_posinpar = 0;
    TParagraph* block_e_par = nullptr;  // nullptr: no selection
    int block_e_posinpar = 0;
    bool block_reverse = false;
    int parblock_count = 0;
    bool FSelectText = false;

    // Sets both ends directly (negative positions as 0); no marks, no notification.
    void SpeedSelectFromTo(TParagraph* fromPar, int frompos, TParagraph* topar, int topos);
    // Forgets the selection and its marks; answers whether there was one.
    bool HideSelection();
    bool IsSelected() const { return (block_s_par && block_e_par) || parblock_count > 0; }

    // --- markers (ids are index + 1)
    int DropMarker();
    int DropMarkerAt(TParagraph* par, int posinpar);
    bool GotoMarker(bool collect, int id);
    void CollectMarker(int id);
    void CollectAllMarker();
    int DropMarkerPosition(int id) const;
    int MarkerCount() const { return FTextMarkerPos; }
    const TQzDroppedTextMarkers& Marker(int id) const { return FTextMarkers[static_cast<size_t>(id - 1)]; }

    // --- called by paragraph operations
    // Markers in par at from or later move by delta.
    void MarkersShift(TParagraph* par, int from, int delta);
    // Markers in par behind the range move back by count; inside it, to index.
    void MarkersDelete(TParagraph* par, int index, int count);
    // Markers in from at fromPos or later move to `to` at (pos - fromPos + offset);
    // with alsoCursor the insertion point and selection ends move the same way.
    void MarkersMove(TParagraph* from, int fromPos, TParagraph* to, int offset, bool alsoCursor);
    // par is being freed: every reference moves to relocateTo at 0 (or is dropped).
    void ParagraphFreed(TParagraph* par, TParagraph* relocateTo);
    // A block is being freed: references into it are dropped.
    void BlockFreed(TQzRTFDataBlock* block);

private:
    void UpdateMarkerFlag(TParagraph* par) const;

    TQzRTFDataCollection* FOwner;
    TQzRTFDataBlock* FCursorRTFData = nullptr;
    std::vector<TQzDroppedTextMarkers> FTextMarkers;
    int FTextMarkerPos = 0;  // markers in use
};

}  // namespace lumvex
