// TQzRTFEngineBasis: the base of a view's engine: the document and its layout, the displayed
// block, the cursor's line source, document notifications and the protection test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/document.h"
#include "document/text_obj.h"
#include "layout/document_layout.h"
#include "layout/engine_line_source.h"
#include "layout/engine_types.h"

namespace lumvex {

class TQzRTFDataCursor;

// Param of a reformat broadcast (1006) sent by an engine after its own edit: the first and last
// paragraph that changed (both in the same block), so that other views showing the document
// reformat the same range. Model code sends 1006 without a param.
struct TQzEngineReformatRange {
    TParagraph* First = nullptr;
    TParagraph* Last = nullptr;
    bool FullReformat = false;    // paragraphs were created or removed: page breaks may move
    bool ObjectsChanged = false;  // text objects were inserted or removed (field spans change)
};

class TQzRTFEngineBasis : public IQzDataListener {
public:
    // Formats doc in a layout of its own (measurer nullptr: the document's device measurer) and
    // attaches to the document's notifications.
    explicit TQzRTFEngineBasis(TQzRTFDataCollection& doc, IMeasurer* measurer = nullptr,
                               TQzLayoutOptions options = QzDefaultLayoutOptions);
    // Uses a layout the caller owns; it must outlive the engine.
    explicit TQzRTFEngineBasis(TQzDocumentLayout& layout);
    ~TQzRTFEngineBasis() override;
    TQzRTFEngineBasis(const TQzRTFEngineBasis&) = delete;
    TQzRTFEngineBasis& operator=(const TQzRTFEngineBasis&) = delete;

    TQzRTFDataCollection& Document() const { return FDoc; }
    TQzDocumentLayout& Layout() const { return *FLayout; }
    // The document's cursor (shared by every engine on the document).
    TQzRTFDataCursor& Cursor() const { return FDoc.Cursor(); }
    // The displayed block: the body.
    TQzRTFDataBlock* RTFData() const { return FDoc.Body(); }
    // Formatted lines for the cursor's line moves; installed into the cursor by the engine.
    IQzLineSource& LineSource() { return FLineSource; }

    TQzRTFEngineModes EngineModes = 0;

    // --- protection
    TProtectProps ProtectedProp;
    // Asked by the protection test (step 10); may change result.
    std::function<void(TQzRTFEngineBasis& engine, TParagraph& par, bool checkClearSelection, TQzProtectedMode& result,
                       int posinpar)>
        OnCheckProtection;
    // Nestable switch of the test: while disabled IsProtected answers the empty set.
    void DisableProtection() { ++FProtectionDisabled; }
    // Raises "too many EnableProtection()!" without a matching DisableProtection.
    void EnableProtection();
    bool ProtectionActive() const { return FProtectionDisabled == 0; }
    // What may not be done at posinpar of par (empty while disabled or without paragraph).
    virtual TQzProtectedMode IsProtected(TParagraph* par, int posinpar, bool checkClearSelection = false);
    // A row may not be deleted: a cell (only selected cells with checkSelectedOnly), or a
    // paragraph directly inside one, refuses deleting its paragraph or characters.
    bool IsProtectedRow(TParagraph* rowpar, bool checkSelectedOnly);
    // The innermost pair object of one of the checked types (bit 1 << type) enclosing the
    // position (the object at the position itself not counted); nullptr when none. Answered
    // from a cache of the field spans of the block, so the cost does not grow with the
    // distance from the start of the text.
    TQzTextObj* OpenCodeAt(TParagraph* par, int posinpar, TQzTextObjTypes checkedCodes);
    // Every such enclosing object, outermost first.
    std::vector<TQzTextObj*> OpenCodesAt(TParagraph* par, int posinpar, TQzTextObjTypes checkedCodes);
    // Text objects were added or removed without a notification: the field spans are built again.
    void InvalidateFieldSpans() { DropFieldSpans(); }
    // How often the field spans were built (a test reads it).
    int FieldSpanBuilds() const { return FFieldSpanBuilds; }
    // Copies the protection switches into the cursor (its deletion checks and writing
    // attribute); called after ProtectedProp changed.
    void ApplyProtectionToCursor();

    // IQzDataListener: the document's broadcasts.
    void DataNotification(TQzRTFDataCollection& doc, int code, void* param) override;

protected:
    // Notifications after the base handled them (derived engines reformat and repaint).
    virtual void EngineNotification(int code, void* param) {
        (void)code;
        (void)param;
    }
    // Bookkeeping of edits: paragraphs holding objects changed.
    void FieldSpansChanged() { DropFieldSpans(); }
    // The cursor has a line source (an engine that installed it may have gone).
    void EnsureLineSource();
    bool FDetached = false;

private:
    void Attach();
    bool CharCounts(const TParagraph& par, int pos) const;
    TQzProtectedMode ObjectProtection(TParagraph& par, int posinpar) const;
    const std::vector<TQzTextObj*>* StackAtStart(TParagraph* par, TQzTextObjTypes types);

    TQzRTFDataCollection& FDoc;
    std::unique_ptr<TQzDocumentLayout> FOwnLayout;
    TQzDocumentLayout* FLayout;
    TQzLayoutLineSource FLineSource;
    int FProtectionDisabled = 0;
    bool FCursorProtectionHooked = false;  // the cursor's OnIsProtected calls this engine
    int FFieldSpanBuilds = 0;
    // Open pair objects at the start of each paragraph of a block (paragraphs without any
    // are absent), for one set of object types. Valid while the structure version is the one
    // it was built at and no edit or notification touched objects.
    struct TFieldSpans {
        bool Valid = false;
        std::uint64_t StructureVersion = 0;
        TQzRTFDataBlock* Block = nullptr;
        TQzTextObjTypes Types = 0;
        std::unordered_map<const TParagraph*, std::vector<TQzTextObj*>> OpenAtStart;
    };
    // One cache per set of types asked for (protection, hyperlinks under the mouse, moves).
    std::vector<TFieldSpans> FFieldSpans;
    void DropFieldSpans() {
        for (TFieldSpans& f : FFieldSpans) f.Valid = false;
    }
};

}  // namespace lumvex
