// TQzRTFDataCursor: position, selection ends and markers, kept valid while paragraphs change or go.
#include "document/cursor.h"

#include <algorithm>

#include "document/document.h"
#include "document/paragraph.h"

namespace lumvex {

void TQzRTFDataCursor::SetRTFData(TQzRTFDataBlock* block) {
    if (block == FCursorRTFData) return;
    if (!block) {
        FCursorRTFData = nullptr;
        FOwner->BroadcastToEngines(qzmsgBlockEntered, nullptr);
        return;
    }
    if (!FOwner->Verify(block)) return;
    HideSelection();
    FCursorRTFData = block;
    if (!active_paragraph || !block->Validate(active_paragraph)) {
        TParagraph* p = block->FirstPar();
        while (p && (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow) && p->ChildPar())
            p = p->ChildPar();
        active_paragraph = p;
        active_posinpar = 0;
    }
    FOwner->BroadcastToEngines(qzmsgBlockEntered, block);
}

void TQzRTFDataCursor::SetPosition(TParagraph* par, int posinpar) {
    active_paragraph = par;
    active_posinpar = par ? std::clamp(posinpar, 0, par->CharCount()) : 0;
    if (par && par->RTFDataBlock() != FCursorRTFData && FOwner->Verify(par->RTFDataBlock()))
        FCursorRTFData = par->RTFDataBlock();
}

int TQzRTFDataCursor::position() const {
    if (!FCursorRTFData) return -1;
    return FCursorRTFData->GetPosition(active_paragraph, active_posinpar);
}

void TQzRTFDataCursor::SpeedSelectFromTo(TParagraph* fromPar, int frompos, TParagraph* topar, int topos) {
    if (parblock_count > 0) HideSelection();
    block_s_par = fromPar;
    block_s_posinpar = std::max(frompos, 0);
    block_e_par = topar;
    block_e_posinpar = std::max(topos, 0);
}

bool TQzRTFDataCursor::HideSelection() {
    block_reverse = false;
    const bool had = IsSelected();
    if (had && FCursorRTFData) {
        for (TParagraph* p = FCursorRTFData->FirstParOrNull(); p; p = p->GetNext())
            p->ExcludeProps(PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected));
    }
    block_s_par = block_e_par = nullptr;
    block_s_posinpar = block_e_posinpar = 0;
    parblock_count = 0;
    FSelectText = false;
    if (had && FCursorRTFData) {
        FOwner->BroadcastToEngines(qzmsgRepaint);
        FOwner->BroadcastToEngines(qzmsgSelectionChanged);
    }
    return had;
}

int TQzRTFDataCursor::DropMarker() { return DropMarkerAt(active_paragraph, active_posinpar); }

int TQzRTFDataCursor::DropMarkerAt(TParagraph* par, int posinpar) {
    if (static_cast<int>(FTextMarkers.size()) <= FTextMarkerPos) FTextMarkers.resize(static_cast<size_t>(FTextMarkerPos) + 10);
    TQzDroppedTextMarkers& m = FTextMarkers[static_cast<size_t>(FTextMarkerPos)];
    m.ThePar = par;
    m.posinpar = std::max(posinpar, 0);
    m.RTFDataBlock = par ? par->RTFDataBlock() : FCursorRTFData;
    if (par) par->IncludeProp(paprHasDroppedMarker);
    return ++FTextMarkerPos;
}

bool TQzRTFDataCursor::GotoMarker(bool collect, int id) {
    if (id < 0) id = FTextMarkerPos + 1 + id;
    if (id < 1 || id > FTextMarkerPos) return false;
    const TQzDroppedTextMarkers m = FTextMarkers[static_cast<size_t>(id - 1)];
    if (collect) CollectMarker(id);
    if (!m.RTFDataBlock) {
        SetRTFData(nullptr);
        return true;
    }
    if (!FOwner->Verify(m.RTFDataBlock) || !m.ThePar) return false;
    SetRTFData(m.RTFDataBlock);
    SetPosition(m.ThePar, m.posinpar);
    FOwner->BroadcastToEngines(qzmsgCursorMoved, m.ThePar);
    return true;
}

void TQzRTFDataCursor::CollectMarker(int id) {
    if (id < 1 || id > FTextMarkerPos) return;
    std::vector<TParagraph*> touched;
    for (int i = id - 1; i < FTextMarkerPos; ++i) {
        if (FTextMarkers[static_cast<size_t>(i)].ThePar) touched.push_back(FTextMarkers[static_cast<size_t>(i)].ThePar);
        FTextMarkers[static_cast<size_t>(i)] = {};
    }
    FTextMarkerPos = id - 1;
    for (TParagraph* p : touched) UpdateMarkerFlag(p);
}

void TQzRTFDataCursor::CollectAllMarker() { CollectMarker(1); }

int TQzRTFDataCursor::DropMarkerPosition(int id) const {
    if (id < 1 || id > FTextMarkerPos) return -1;
    const TQzDroppedTextMarkers& m = FTextMarkers[static_cast<size_t>(id - 1)];
    if (!m.RTFDataBlock || m.RTFDataBlock != FCursorRTFData || !m.ThePar) return -1;
    return m.RTFDataBlock->GetPosition(m.ThePar, m.posinpar);
}

void TQzRTFDataCursor::UpdateMarkerFlag(TParagraph* par) const {
    for (int i = 0; i < FTextMarkerPos; ++i)
        if (FTextMarkers[static_cast<size_t>(i)].ThePar == par) {
            par->IncludeProp(paprHasDroppedMarker);
            return;
        }
    par->ExcludeProp(paprHasDroppedMarker);
}

void TQzRTFDataCursor::MarkersShift(TParagraph* par, int from, int delta) {
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar == par && m.posinpar >= from) m.posinpar += delta;
    }
    UpdateMarkerFlag(par);
}

void TQzRTFDataCursor::MarkersDelete(TParagraph* par, int index, int count) {
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar != par) continue;
        if (m.posinpar >= index + count) m.posinpar -= count;
        else if (m.posinpar > index) m.posinpar = index;
    }
}

void TQzRTFDataCursor::MarkersMove(TParagraph* from, int fromPos, TParagraph* to, int offset, bool alsoCursor) {
    bool any = false;
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar == from && m.posinpar >= fromPos) {
            m.ThePar = to;
            m.RTFDataBlock = to->RTFDataBlock();
            m.posinpar = std::max(m.posinpar - fromPos, 0) + offset;
            any = true;
        }
    }
    if (any) {
        to->IncludeProp(paprHasDroppedMarker);
        UpdateMarkerFlag(from);
    }
    if (!alsoCursor) return;
    auto move = [&](TParagraph*& p, int& pos) {
        if (p == from && pos >= fromPos) {
            p = to;
            pos = std::max(pos - fromPos, 0) + offset;
        }
    };
    move(active_paragraph, active_posinpar);
    move(block_s_par, block_s_posinpar);
    move(block_e_par, block_e_posinpar);
}

void TQzRTFDataCursor::ParagraphFreed(TParagraph* par, TParagraph* relocateTo) {
    auto fix = [&](TParagraph*& p, int& pos) {
        if (p == par) {
            p = relocateTo;
            pos = 0;
        }
    };
    fix(active_paragraph, active_posinpar);
    fix(block_s_par, block_s_posinpar);
    fix(block_e_par, block_e_posinpar);
    if (!par->HasProp(paprHasDroppedMarker)) return;
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.ThePar != par) continue;
        m.ThePar = relocateTo;
        m.posinpar = 0;
        if (relocateTo) relocateTo->IncludeProp(paprHasDroppedMarker);
    }
}

void TQzRTFDataCursor::BlockFreed(TQzRTFDataBlock* block) {
    if (FCursorRTFData == block) {
        FCursorRTFData = nullptr;
        active_paragraph = block_s_par = block_e_par = nullptr;
        active_posinpar = block_s_posinpar = block_e_posinpar = 0;
        parblock_count = 0;
    }
    for (int i = 0; i < FTextMarkerPos; ++i) {
        auto& m = FTextMarkers[static_cast<size_t>(i)];
        if (m.RTFDataBlock == block) m = {};
    }
}

}  // namespace lumvex
