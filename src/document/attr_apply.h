// Attribute changes: change records (TQzTextStyleApplyRec), applying a change list to attribute
// records and property sets, and the cursor's attribute interfaces (selection, writing mode,
// cursor character, found text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/char_attr_interface.h"
#include "document/doc_undo.h"
#include "document/text_style.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataCursor;
class TQzRTFDataCollection;

enum TQzTextStyleApplyRecOp : std::uint8_t {
    qzStyleAClear,            // 0: remove all codes
    qzStyleASetBaseStyle,     // 1: A = style number
    qzStyleASet,              // 2: C = code, A = value
    qzStyleADel,              // 3: C = code
    qzStyleAAdd,              // 4: C = code, B = bits
    qzStyleASub,              // 5: C = code, B = bits
    qzStyleAInc,              // 6: B = code, A = offset, C = minimum
    qzCharAClear,             // 7
    qzCharASet,               // 8: C = code 1..16, A = value
    qzCharAAdd,               // 9: C = code, B = bits
    qzCharASub,               // 10: C = code, B = bits
    qzCharADel,               // 11: C = code
    qzCharAMask,              // 12: A = style mask, C = style bits
    qzCharAIncrement,         // 13: C = code, A = offset, B = minimum
    qzTabClear,               // 14
    qzTabSet,                 // 15: A = position, B = kind, fill and colour
    qzTabMove,                // 16: A = old position, C = new position
    qzTabDel,                 // 17: A = position
    qzSetStyle,               // 18: A = style number, B bit 0: clear par styles, bit 1: clear char styles
    qzAddCAFS,                // 19: B = flag bits (attribute word bits 24..31)
    qzDelCAFS,                // 20: B = flag bits
    qzSetNumberIndent,        // 21
    qzIncIndent,              // 22: A = +1 or -1
    qzAutoIndent,             // 23: A = default step
    qzClearParAttr,           // 24
    qzClearCharAttr,          // 25
    qzClearParAttrOverride,   // 26
    qzClearCharAttrOverride,  // 27
    qzParSetQzCSS,            // 28: property text in Text
};

struct TQzTextStyleApplyRec {
    std::int32_t AValue = 0;
    std::uint32_t BValue = 0;
    std::int32_t CValue = 0;
    TQzTextStyleApplyRecOp Op = qzStyleAClear;
    std::string Text;  // property text of qzParSetQzCSS (UTF-8)
};

// Largest value of a character code, also the cap of every font-size increment.
inline constexpr int QzMaxCharValue = 65535;

bool QzIsCharOp(TQzTextStyleApplyRecOp op);  // 7..13, 25, 27
bool QzIsFlagOp(TQzTextStyleApplyRecOp op);  // 19, 20
inline bool QzIsParOp(TQzTextStyleApplyRecOp op) { return !QzIsCharOp(op) && !QzIsFlagOp(op); }

// What the paragraph operations need to know beyond the set itself.
struct TQzApplyContext {
    TQzRTFDataCollection* doc = nullptr;
    const TParagraph* par = nullptr;  // the paragraph the set is (inherited values, numbering)
    int textAreaWidth = 0;            // twips
    int defaultTab = 360;             // twips
};

// The character operations of the list applied to one record; par gives inherited values.
void QzApplyCharOps(TQzCharAttr& ca, const TQzTextStyleApplyRec* list, int count, const TParagraph* par,
                    TQzRTFProps* props);
// The paragraph operations of the list applied to a property set.
void QzApplyParOps(TQzTextStyle& sty, const TQzTextStyleApplyRec* list, int count, const TQzApplyContext& ctx);

// Records the attribute words of par before a change of its characters' attributes that keeps
// the text: the compact form of a paragraph copy (the runs of equal words, not the text).
void QzUndoSaveParWords(TQzRTFDataCollection& doc, TParagraph* par, TQzUndoKind kind);

// Base of the cursor's interfaces: character values by code plus paragraph properties.
class TQzAbstractCharParAttrInterface : public TQzAbstractCharAttrInterface {
public:
    bool FModifyCellsOnly = false;
    enum : int { qzHasNumbers = 1, qzHasOutlines = 2 };
    int FNumbering = 0;  // TQzActiveNumbering bits of the last read

    virtual int AGetBaseStyle() = 0;
    virtual void ASetBaseStyle(int styleNr) = 0;
    virtual void AInc(int code, int offset, int minValue) = 0;
    virtual void ASetColor(int code, TColor color) = 0;
    virtual void ASetAdd(int code, int bits) = 0;
    virtual void ASetDel(int code, int bits) = 0;
    virtual void ASetNeutral(int code, int value) = 0;
    virtual void ADelCode(int code) = 0;
    virtual int TabstopCount() = 0;
    virtual bool TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color) = 0;
    virtual void TabstopAdd(int value, TTabKind kind, TTabFill fill, int color) = 0;
    virtual void TabstopDelete(int value) = 0;
    virtual void TabstopMove(int oldValue, int newValue) = 0;
    virtual void TabstopClear() = 0;
    virtual void SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles) = 0;
    virtual int GetStyle() { return AGetBaseStyle(); }
};

// Reads the state common to the selection and applies change lists to it.
class TQzSelectedTextAttrInterface : public TQzAbstractCharParAttrInterface {
public:
    explicit TQzSelectedTextAttrInterface(TQzRTFDataCursor* cursor);
    ~TQzSelectedTextAttrInterface() override;

    TQzRTFProps* Props() const override;
    void BeginUpdate() override { ++FLocked; }
    bool EndUpdate() override;
    // Applies the collected list even inside an update bracket and keeps it.
    void Apply();
    // Drops the collected list and pending style bits.
    void Clear() override;
    void ClearAttr(bool parAttr, bool charAttr);
    void ClearAttrOverride();
    void MarkStale() { FNeedReadCA = true; }

    bool GetIntValue(int index, int& value) override;
    void SetIntValue(int index, int value) override;
    void DelIntValue(int index) override;
    std::uint32_t GetCharAttr() override;
    void SetCharAttr(std::uint32_t index) override;
    void SetCharStyles(int mask, int on) override;
    void IncludeStyle(TOneWrtStyle e) override { AddStyles |= QzSTY(e); DelStyles &= ~QzSTY(e); RunApply(); }
    void ExcludeStyle(TOneWrtStyle e) override { DelStyles |= QzSTY(e); AddStyles &= ~QzSTY(e); RunApply(); }
    void IncludeStyles(int s) override { AddStyles |= s; DelStyles &= ~s; RunApply(); }
    void ExcludeStyles(int s) override { DelStyles |= s; AddStyles &= ~s; RunApply(); }
    void ToggleCharstyle(int bits);
    void SetCAFSStyle(std::uint32_t addStyle, std::uint32_t delStyle);
    bool AGet(int code, int& value) override { return GetIntValue(code, value); }
    void ASet(int code, int value) override;
    bool AGetInherited(int code, int& value);

    int AGetBaseStyle() override;
    void ASetBaseStyle(int styleNr) override;
    void AInc(int code, int offset, int minValue) override;
    void ASetColor(int code, TColor color) override;
    void ASetAdd(int code, int bits) override;
    void ASetDel(int code, int bits) override;
    void ASetNeutral(int code, int value) override;
    void ADelCode(int code) override;
    int TabstopCount() override;
    bool TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color) override;
    void TabstopAdd(int value, TTabKind kind, TTabFill fill, int color) override;
    void TabstopDelete(int value) override;
    void TabstopMove(int oldValue, int newValue) override;
    void TabstopClear() override;
    int TabstopDiffCount();
    bool TabstopDiffGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color);
    void SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles) override;
    void IncIndent();
    void DecIndent();
    void AutoIndentFirst(int defaultValue);
    void SetNumberIndent();
    void IncNumberingLevel();
    void DecNumberingLevel();
    void SelParSetQzSS(std::string_view text);
    int Numbering() { Read(); return FNumbering; }
    bool BaseStyleIsDifferent() { Read(); return FBaseStyleIsDifferent; }
    // The character state common to the selection (a differing value is absent).
    const TQzCharAttr& CommonCA() { Read(); return ca; }

    bool FReformatNotRequired = false;
    std::vector<TQzTextStyleApplyRec> StyleChanges;
    int AddStyles = 0, DelStyles = 0;

protected:
    void Add(TQzTextStyleApplyRecOp op, std::int32_t a = 0, std::uint32_t b = 0, std::int32_t c = 0);
    void RunApply();
    // Applies the list where this interface works (the selection here).
    virtual void DoApply(const std::vector<TQzTextStyleApplyRec>& list);
    // Reads the common state when it is stale.
    void Read();
    virtual bool ReadRange(TParagraph*& spar, int& spos, TParagraph*& epar, int& epos);
    virtual void ReadState();

    TQzRTFDataCursor* FAssignedCursor;
    int FLocked = 0;
    bool FNeedReadCA = true;
    bool FApplyMode = false;
    bool FBaseStyleIsDifferent = false;
    bool FHasState = false;  // the last read found something
    TQzCharAttr ca;
    std::unique_ptr<TQzTextStyle> sty;               // paragraph properties common to the selection
    std::unique_ptr<TQzTextStyle> FSelectedTabArray;  // tab stops that differ
};

// No selection: character changes go to the attributes of the next typed text, paragraph
// changes to the cursor's paragraph.
class TQzCurrentWritingmodeAttrInterface : public TQzSelectedTextAttrInterface {
public:
    explicit TQzCurrentWritingmodeAttrInterface(TQzRTFDataCursor* cursor) : TQzSelectedTextAttrInterface(cursor) {}
    bool FLockBorder = false;

protected:
    void DoApply(const std::vector<TQzTextStyleApplyRec>& list) override;
    void ReadState() override;
};

// The found text of the cursor's finder.
class TQzFoundTextAttrInterface : public TQzSelectedTextAttrInterface {
public:
    using TQzSelectedTextAttrInterface::TQzSelectedTextAttrInterface;

protected:
    void DoApply(const std::vector<TQzTextStyleApplyRec>& list) override;
    bool ReadRange(TParagraph*& spar, int& spos, TParagraph*& epar, int& epos) override;
};

// One character: the one at the work position (default: the cursor position).
class TQzCursorCharAttrInterface : public TQzAbstractCharParAttrInterface {
public:
    explicit TQzCursorCharAttrInterface(TQzRTFDataCursor* cursor) : FCursor(cursor) {}

    void SetWorkPosition(TParagraph* par, int posinpar) { FWorkPar = par; FWorkPos = posinpar; }
    void ParagraphFreed(const TParagraph* par) { if (FWorkPar == par) FWorkPar = nullptr; }
    TQzRTFProps* Props() const override;
    void BeginUpdate() override { ++FLocked; }
    bool EndUpdate() override;
    bool GetIntValue(int index, int& value) override;
    void SetIntValue(int index, int value) override;
    void DelIntValue(int index) override;
    std::uint32_t GetCharAttr() override;
    void SetCharAttr(std::uint32_t index) override;
    void SetCharStyles(int mask, int on) override;
    void Clear() override;

    int AGetBaseStyle() override;
    void ASetBaseStyle(int styleNr) override;
    void AInc(int code, int offset, int minValue) override;
    void ASetColor(int code, TColor color) override;
    void ASetAdd(int code, int bits) override;
    void ASetDel(int code, int bits) override;
    void ASetNeutral(int code, int value) override;
    void ADelCode(int code) override;
    int TabstopCount() override;
    bool TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color) override;
    void TabstopAdd(int value, TTabKind kind, TTabFill fill, int color) override;
    void TabstopDelete(int value) override;
    void TabstopMove(int oldValue, int newValue) override;
    void TabstopClear() override;
    void SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles) override;

private:
    TParagraph* Par(int& pos) const;
    void Write(const TQzCharAttr& a);

    TQzRTFDataCursor* FCursor;
    TParagraph* FWorkPar = nullptr;
    int FWorkPos = 0;
    int FLocked = 0;
    bool FHasUpdate = false;
    TQzCharAttr FUpdateCA;
};

}  // namespace lumvex
