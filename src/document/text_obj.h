// TQzTextObj: the base of text objects anchored at one character of a paragraph (fields, links, images).
#pragma once

#include <memory>
#include <string>

namespace lumvex {

class TParagraph;

// Object types a paragraph needs to know about; the text-object layer adds the rest.
enum TQzTextObjType : int {
    qzobjUnknown = 0,
    qzobjHyperlink = 1,
    qzobjBookmark = 2,
    qzobjTextProtection = 3,
    qzobjSPANStyle = 4,
    qzobjImage = 5,
    qzobjCustom = 6,
    qzobjMergeField = 7,
    qzobjFootnote = 8,
    qzobjReference = 9,
};

// A text object. Owned by the paragraph that anchors it (FTextObjectRefs); the
// paragraph sets FParentParObj when it takes the object and checks it when it frees it.
class TQzTextObj {
public:
    TQzTextObj() = default;
    explicit TQzTextObj(int objType) : FObjType(objType) {}
    virtual ~TQzTextObj() = default;
    TQzTextObj(const TQzTextObj&) = delete;
    TQzTextObj& operator=(const TQzTextObj&) = delete;

    // A copy for another paragraph (not linked to any paragraph yet).
    virtual std::unique_ptr<TQzTextObj> Clone() const {
        auto c = std::make_unique<TQzTextObj>(FObjType);
        c->FName = FName;
        c->FIsOpening = FIsOpening;
        c->FIsClosing = FIsClosing;
        c->FSource = FSource;
        return c;
    }
    int ObjType() const { return FObjType; }
    bool IsOpening() const { return FIsOpening; }
    bool IsClosing() const { return FIsClosing; }
    // The target of a hyperlink, empty for other objects.
    virtual std::u16string LinkSource() const { return FSource; }

    TParagraph* FParentParObj = nullptr;  // the anchoring paragraph; not owned
    int FObjType = qzobjUnknown;
    bool FIsOpening = false;  // first of a pair (opening code)
    bool FIsClosing = false;  // second of a pair (closing code)
    std::u16string FName;
    std::u16string FSource;
};

}  // namespace lumvex
