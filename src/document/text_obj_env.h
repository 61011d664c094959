// Document-wide work on text objects: the object loop, locating and selecting objects by name, and the
// part of the object environment that finds pairs around positions and moves the cursor between objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_obj.h"

namespace lumvex {

class TParagraph;
class TQzRTFDataBlock;
class TQzRTFDataCollection;

// How CodeLocate and CodeSelect compare (one bit each).
enum TQzCodeLocateOption : std::uint32_t {
    qzGlobalSearch = 1,           // all blocks, from the document's first paragraph
    qzStartAtCursorPosition = 2,
    qzCompareName = 4,
    qzCompareSource = 8,
    qzCompareParams = 16,         // CodeSelect: the parameter text equals the name
    qzCompareObjTag = 32,         // the name ends with "#" and the tag number
    qzDontCompareObjType = 64,
};
using TQzCodeLocateOptions = std::uint32_t;

// Visits every object of the document: blocks from the last to the first (only onlyFromDataBlock
// when given), their paragraphs in reading order, positions in order. The callback answers false to
// stop (the abort flag). Answers the number of calls.
using TQzLoopAllObjCallback =
    std::function<bool(TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph&, void* param, TQzTextObj&)>;
int LoopAllObj(TQzRTFDataCollection& doc, void* param, const TQzLoopAllObjCallback& callBack,
               TQzRTFDataBlock* onlyFromDataBlock = nullptr);

// Finds the first object of type code (any type with qzDontCompareObjType) that matches aName as
// the options say; resultPar and resultPosInPar stay null and 0 when there is none.
bool CodeLocate(TQzRTFDataCollection& doc, TParagraph*& resultPar, int& resultPosInPar, std::u16string_view aName,
                TQzTextObjType code, TQzTextObjModes cmpModes, TQzCodeLocateOptions locateOptions,
                std::u16string_view cmpStr2 = {});
// Selects the first matching pair (the text between with onlyText, else with the objects);
// stopAtParEnd ends the selection at its paragraph's end when the partner is elsewhere or missing.
bool CodeSelect(TQzRTFDataCollection& doc, std::u16string_view aName, TQzTextObjType code, bool onlyText,
                bool stopAtParEnd, TQzCodeLocateOptions locateOptions);

// The object environment of a document, as far as text objects need it.
class TQzObjectEnv {
public:
    explicit TQzObjectEnv(TQzRTFDataCollection* doc) : FRTFData(doc) {}

    // Collects all text objects (LoopAllObj order) and answers their number.
    int ObjCount();
    TQzTextObj* GetTextObjectList(int index) const;

    // The innermost pair of a type in matchTypes around a position (the characters before it are
    // searched backwards for the opening object). Answers the opening object; startPar null without.
    TQzTextObj* LocateInner(TParagraph* par, int posinpar, TQzTextObjTypes matchTypes, TParagraph*& startPar,
                            TParagraph*& endPar, int& startPosInPar, int& endPosInPar) const;
    // Given the bounds of a pair found before, the next enclosing pair.
    TQzTextObj* LocateNext(TQzTextObjTypes matchTypes, TParagraph*& startPar, TParagraph*& endPar, int& startPosInPar,
                           int& endPosInPar) const;
    // Moves par and posinpar from an opening or closing object to its partner; false without one.
    bool FindSibling(TParagraph*& par, int& posinpar) const;

    // The object at the cursor position, or null.
    TQzTextObj* AtCP() const;
    // The cursor to the next (previous) character in reading order that carries an object.
    bool GotoNext();
    bool GotoPrior();
    bool GotoObject(const TQzTextObj* obj);
    // The first object with the tag in the cursor's block, then, with locateInAllTexts, in the others.
    TQzTextObj* TextObjectGet(int tag, bool locateInAllTexts) const;

    TTextObjWrap DefaultWrapMode() const { return FDefaultWrapMode; }
    void SetDefaultWrapMode(TTextObjWrap w) { FDefaultWrapMode = w; }
    TTextObjType DefaultPositionMode() const { return FDefaultPositionMode; }
    void SetDefaultPositionMode(TTextObjType m) { FDefaultPositionMode = m; }
    int DefaultRelX() const { return FDefaultRelX; }
    void SetDefaultRelX(int v) { FDefaultRelX = v; }
    int DefaultRelY() const { return FDefaultRelY; }
    void SetDefaultRelY(int v) { FDefaultRelY = v; }

private:
    TQzRTFDataBlock* CursorBlock() const;

    TQzRTFDataCollection* FRTFData;  // not owned
    TTextObjWrap FDefaultWrapMode = qzwrAutomatic;
    int FDefaultRelX = 0, FDefaultRelY = 0;
    TTextObjType FDefaultPositionMode = qzotChar;
    std::vector<TQzTextObj*> FTxtObjLst;  // filled by ObjCount; not owned
};

}  // namespace lumvex
