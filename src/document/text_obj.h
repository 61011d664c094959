// TQzTextObj: text objects anchored at one character of a paragraph (fields, links, bookmarks, images),
// their modes, pairs, embedded text and text form; check box helpers and the open-pair list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

class TParagraph;
class TQzObject;
class TQzRTFDataCollection;
class TQzTextStyle;

// Kind of a text object; the numbers are written in the text form.
enum TQzTextObjType : int {
    qzobjCustom = 0,
    qzobjMergeField = 1,
    qzobjHyperlink = 2,
    qzobjBookmark = 3,
    qzobjTextProtection = 4,
    qzobjSPANStyle = 5,
    qzobjCode = 6,
    qzobjTextObject = 7,      // single field object named by a word ("PAGE", "SYMBOL", ...)
    qzobjReference = 8,
    qzobjPageSize = 9,
    qzobjPageProps = 10,
    qzobjFootnote = 11,
    qzobjImage = 12,          // images and text boxes
    qzobjHorizontalLine = 13,
    qzobjAnnotation = 14,
    qzobjXMLTag = 15,
    qzobjCDATA = 16,
};
inline constexpr int QzTextObjTypeCount = qzobjCDATA + 1;
using TQzTextObjTypes = std::uint32_t;  // bit (1 << type)
inline constexpr TQzTextObjTypes QzObjTypeBit(int t) { return t >= 0 && t < 32 ? 1u << t : 0u; }
inline constexpr TQzTextObjTypes QzAllObjTypes = (1u << QzTextObjTypeCount) - 1;

// Field kinds the editor inserts.
enum TQzTextFieldType : int {
    qzoPageNumber, qzoNextPage, qzoPriorPage, qzoNumPages, qzoDate, qzoTime, qzoSectionNumPages, qzFormCheckbox,
};

// Members of the mode set (bit number = value).
enum TQzTextObjMode : int {
    qzobjUsedPairwise = 0,                // one of a pair
    qzobjDrawAsRect = 1,
    qzobjDrawAsText = 2,
    qzobjIsOpening = 3,                   // opening object of a pair
    qzobjIsClosing = 4,                   // closing object of a pair
    qzobjImageNotLoaded = 5,              // the picture is still being fetched
    qzobjRelativeToParagraph = 6,         // floating, placed relative to its paragraph
    qzobjRelativeToPage = 7,              // floating, placed relative to the page
    qzobjWithinEditable = 8,
    qzobjWithinProtected = 9,
    qzobjPositionAtRight = 10,
    qzobjPositionAtCenter = 11,
    qzobjPositionInMargin = 12,
    qzobjLockedPos = 13,
    qzobjCreateAutoName = 14,             // the embedded object gets a new unique name when loaded
    qzobjSizingDisabled = 15,
    qzobjSizingAspectRatio = 16,
    qzobjObjectUnderText = 17,
    qzobjReadSourceFromEmbeddedText = 18, // Source is the embedded text
    qzobjDisableAutoSize = 19,
    qzobjUseForMailmerge = 20,
    qzobjSizeToContents = 21,
    qzobjPosHRelativeToPChar = 22,
    qzobjIsUsed = 23,
    qzobjIsSelected = 24,
    qzobjUseFixedWidthAndPaintObj = 25,
    qzobjLockEmbeddedText = 26,           // the embedded text may not be replaced
    qzobjPosHRelativeToLeftMargin = 27,   // FRelX is stored relative to the left margin
    qzobjPosVRelativeToTopMargin = 28,    // FRelY is stored relative to the top margin
};
inline constexpr int QzTextObjModeCount = 29;
using TQzTextObjModes = std::uint32_t;  // bit (1 << member)
inline constexpr TQzTextObjModes QzModeBit(TQzTextObjMode m) { return 1u << m; }

// The value each mode member adds to the "Mode" pair of the text form (0: not written).
struct TQzTextObjModeText {
    TQzTextObjMode Mode;
    std::uint32_t TextValue;
};
inline constexpr TQzTextObjModeText QzTextObjModeTexts[QzTextObjModeCount] = {
    {qzobjUsedPairwise, 0x1},          {qzobjDrawAsRect, 0x20},
    {qzobjDrawAsText, 0x40},           {qzobjIsOpening, 0x2},
    {qzobjIsClosing, 0x4},             {qzobjImageNotLoaded, 0},
    {qzobjRelativeToParagraph, 0x8},   {qzobjRelativeToPage, 0x10},
    {qzobjWithinEditable, 0x80},       {qzobjWithinProtected, 0x100},
    {qzobjPositionAtRight, 0x200},     {qzobjPositionAtCenter, 0x400},
    {qzobjPositionInMargin, 0x1000},   {qzobjLockedPos, 0x2000},
    {qzobjCreateAutoName, 0x800},      {qzobjSizingDisabled, 0x4000},
    {qzobjSizingAspectRatio, 0x8000},  {qzobjObjectUnderText, 0x10000},
    {qzobjReadSourceFromEmbeddedText, 0}, {qzobjDisableAutoSize, 0x20000},
    {qzobjUseForMailmerge, 0x40000},   {qzobjSizeToContents, 0},
    {qzobjPosHRelativeToPChar, 0},     {qzobjIsUsed, 0},
    {qzobjIsSelected, 0},              {qzobjUseFixedWidthAndPaintObj, 0},
    {qzobjLockEmbeddedText, 0},        {qzobjPosHRelativeToLeftMargin, 0},
    {qzobjPosVRelativeToTopMargin, 0},
};
// The text value of a mode set, and the set a text value stands for (bits without a member ignored).
std::uint32_t QzModeToTextValue(TQzTextObjModes modes);
TQzTextObjModes QzModeFromTextValue(std::uint32_t value);

// Frames (bit = member); the first four are written in the text form with their bit values.
enum TQzTextObjFrame : int { qzframeFine, qzframe1pt, qzframe2pt, qzframeShadow, qzframeCrossedOut };
using TQzTextObjFrames = std::uint32_t;
inline constexpr TQzTextObjFrames QzFrameBit(TQzTextObjFrame f) { return 1u << f; }

// Render options (bit = member): qzPrintAsBitmap 1, the rotations 2, 4, 8, qzPrintTextUsingD2D $10.
enum TQzTextObjTextRenderModeItem : int {
    qzPrintAsBitmap, qzTextRotate90, qzTextRotate180, qzTextRotate270, qzPrintTextUsingD2D,
};
using TQzTextObjTextRenderMode = std::uint32_t;
inline constexpr TQzTextObjTextRenderMode QzRenderBit(TQzTextObjTextRenderModeItem r) { return 1u << r; }
// The text value of a render set: only the first rotation counts (also when reading).
std::uint32_t QzRenderToTextValue(TQzTextObjTextRenderMode r);
TQzTextObjTextRenderMode QzRenderFromTextValue(std::uint32_t value);

// How text flows around a floating object.
enum TTextObjWrap : int {
    qzwrAutomatic, qzwrLeft, qzwrRight, qzwrNone, qzwrBoth, qzwrUnchanged, qzwrUseWholeLine,
};
inline constexpr int QzTextObjWrapCount = qzwrUseWholeLine + 1;
enum TTextObjAlign : int { qzalUnchanged, qzalLeft, qzalCenter, qzalRight };
// Position mode of an object.
enum TTextObjType : int { qzotChar, qzotPar, qzotPage };
enum TQzTextObjPairMode : int { qzobjSingle, qzobjOpening, qzobjClosing };

// Object characters: a single object on 1, an opening object on 2, a closing object on 3.
inline constexpr char16_t QzObjCharSingle = 1, QzObjCharOpening = 2, QzObjCharClosing = 3;

// Internal errors (programming errors that are repaired where they are found) go here; the
// default handler ignores them. Tests and the application install their own.
using TQzInternalErrorHandler = std::function<void(std::string_view message)>;
void SetQzInternalErrorHandler(TQzInternalErrorHandler handler);
void QzInternalError(std::string_view message);

class TQzTextObj {
public:
    TQzTextObj();  // unlinked; takes the next serial number; FParentRTFPage -1
    explicit TQzTextObj(TQzTextObjType objType);
    // Calls OnDestroy, unlinks (the character stays, marked for deletion), frees extra and style.
    virtual ~TQzTextObj();
    TQzTextObj(const TQzTextObj&) = delete;
    TQzTextObj& operator=(const TQzTextObj&) = delete;

    // --- virtual slots
    virtual void SetWidth(int v);
    virtual void SetHeight(int v);
    virtual int Width() const { return FWidth; }
    virtual int Height() const { return FHeight; }
    virtual void Initialize() {}
    // Copies type, mode, name, source, style name, tag, size, parameters, events, offsets
    // and wrap (not frame and render mode); own style and extra lines follow the source.
    virtual void Assign(const TQzTextObj& source);
    virtual bool BeforeFormat() { return false; }
    virtual bool BeforeFree() { return true; }
    virtual std::u16string GetText() const { return {}; }

    // --- linking
    // Enters the object into par's object table and answers the 1-based entry (for the
    // paragraph's object index). On success par owns the object. Answers 0 when another
    // paragraph holds it (reported); raises for no paragraph and for a full table.
    int Attach(TParagraph* par);
    // Removes the object from its paragraph: characters naming it lose the link and are
    // marked for deletion. Answers the ownership the paragraph gave up (null when unlinked).
    std::unique_ptr<TQzTextObj> Unlink();
    TParagraph* ParentPar() const { return FParentParObj; }
    int ParentPosInPar() const;  // -1 when unlinked or when no character names the object
    int ParentRTFPage() const { return FParentRTFPage; }
    void SetParentRTFPage(int page) { FParentRTFPage = page; }
    // The document: the paragraph's, else the one given for an unattached object.
    TQzRTFDataCollection* DataCollection() const;
    void SetDataCollection(TQzRTFDataCollection* doc) { FDataCollection = doc; }

    // --- copies
    // An unlinked copy of the same class (no own style, no embedded object); given a paragraph,
    // the copy names it as parent without being in its table, and copies the own style too.
    std::unique_ptr<TQzTextObj> CreateCopy(TParagraph* forParentParagraph = nullptr) const;

    // --- identity
    int RunningNr() const { return FRunningNr; }
    TQzTextObjType ObjType() const { return FObjType; }
    void _SetObjType(TQzTextObjType t);
    const std::u16string& Name() const { return FName; }
    void SetName(std::u16string_view v) { FName = v; }
    std::u16string Name_Spaces() const;  // characters up to 32 as "_"
    void SetName_Spaces(std::u16string_view v);
    bool NameIs(std::u16string_view aName) const;        // case-insensitive equality
    bool CompareName(std::u16string_view aText) const;   // with one "*" as wildcard
    std::u16string Source() const;                        // the embedded text with qzobjReadSourceFromEmbeddedText
    const std::u16string& StoredSource() const { return FSource; }
    void SetSource(std::u16string_view v);                // clears qzobjReadSourceFromEmbeddedText
    bool CompareSource(std::u16string_view aText) const;
    const std::u16string& Params() const { return FParams; }
    void SetParams(std::u16string_view v) { FParams = v; }
    int IParam() const { return FIParam; }
    void SetIParam(int v) { FIParam = v; }
    int CParam() const { return FCParam; }
    void SetCParam(int v) { FCParam = v; }
    const std::u16string& StyleName() const { return FStyleName; }
    void SetStyleName(std::u16string_view v) { FStyleName = v; }
    const std::u16string& ObjClass() const { return FObjClass; }
    void SetObjClass(std::u16string_view v) { FObjClass = v; }

    // Extra lines "name=value" (null until made).
    const std::vector<std::u16string>* Extra() const { return FExtra.get(); }
    std::vector<std::u16string>* MakeExtra(bool create);  // create or free; answers the list
    std::u16string GetExtraProp(std::u16string_view name) const;
    void SetExtraProp(std::u16string_view name, std::u16string_view value);
    // The own property set (null until made); making it needs an attached object.
    TQzTextStyle* Style() const { return FStyle.get(); }
    TQzTextStyle* MakeStyle(bool create);

    // --- pairs
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    int NewTag();  // next process-wide tag, stored and answered
    bool IsStartTag() const;
    bool IsEndTag() const;
    // Compatibility names used by the paragraph code.
    bool IsOpening() const { return IsStartTag(); }
    bool IsClosing() const { return IsEndTag(); }
    // The partner's paragraph, its position in index; null when there is none.
    TParagraph* GetEndTag(TParagraph* hostPar, int& index) const;
    TParagraph* GetStartTag(TParagraph* hostPar, int& index) const;
    TQzTextObj* EndTag() const;
    TQzTextObj* StartTag() const;

    // --- embedded text (the text between a pair)
    std::u16string EmbeddedText() const;
    // Replaces the text between the pair (raises for qzobjLockEmbeddedText; nothing without partner).
    void SetEmbeddedText(std::u16string_view text);
    int EmbeddedTextLength() const;
    void EmbeddedTextWidthAndLength(int& width, int& len) const;
    double EmbeddedTextAsFloat() const;
    TQzTextObj* GetContainedObject(TQzTextObjTypes ofTypes) const;
    bool SelectEmbeddedText(bool alsoSelectTags) const;
    void DataWasChanged(void* sender, std::u16string_view updatedText) {
        (void)sender;
        SetEmbeddedText(updatedText);
    }

    // --- kind, placement and size
    TQzTextObjModes Mode() const { return FObjMode; }
    bool HasMode(TQzTextObjMode m) const { return (FObjMode & QzModeBit(m)) != 0; }
    void SetMode(TQzTextObjModes m);  // invalidates the paragraph when the float flags change
    void IncludeMode(TQzTextObjMode m) { SetMode(FObjMode | QzModeBit(m)); }
    void ExcludeMode(TQzTextObjMode m) { SetMode(FObjMode & ~QzModeBit(m)); }
    TQzTextObjFrames Frame() const { return FObjFrame; }
    void SetFrame(TQzTextObjFrames f);
    TQzTextObjTextRenderMode RenderMode() const { return FRenderMode; }
    void SetRenderMode(TQzTextObjTextRenderMode r) { FRenderMode = r; }
    TTextObjType PositionMode() const;
    void SetPositionMode(TTextObjType m);
    int RelX() const;  // with the left margin added under qzobjPosHRelativeToLeftMargin
    int RelY() const;
    void SetRelX(int v);
    void SetRelY(int v);
    void _SetRelXUntranslated(int v) { FRelX = v; }
    void _SetRelYUntranslated(int v) { FRelY = v; }
    TTextObjWrap Wrap() const { return FWrap; }
    void SetWrap(TTextObjWrap w);  // qzwrUnchanged is ignored
    TTextObjAlign Align() const;
    void SetAlign(TTextObjAlign a);
    // Fits the size into dw x dh keeping the aspect ratio; answers whether it changed.
    bool ScaleWH(int dw, int dh);

    // --- embedded object (owned by the document's referenced-object list, qz_object.h)
    TQzObject* ObjRef() const { return FObjRef; }
    // Refers to obj (null: none). A custom object becomes an image; a text box drops
    // qzobjObjectUnderText. An object no list owns yet enters the owning list of the text
    // object's document; without a document that is an internal error and nothing changes.
    void SetObjRef(TQzObject* obj);
    // Hands obj to the owning list and refers to it; answers it, or null when there is no
    // document (reported; obj is freed).
    TQzObject* SetObjRef(std::unique_ptr<TQzObject> obj);

    // --- context
    bool IsSelected() const { return HasMode(qzobjIsSelected); }
    bool IsFORMCHECKBOX() const;

    // --- text form (UTF-8)
    std::string AGetQzSS(bool noClassAndStyle = false) const;
    void ASetQzSS(std::string_view text);

    // Special-text kinds (bits 1 << TQzSpecialCharacterAttrKind) entered or left here.
    void UpdateSpecialTextFlags(std::uint32_t& inheritedParFlags, bool useOpening, bool useClosing) const;

    // Events.
    std::function<void(TQzTextObj&)> FOnPaint;
    std::function<void(TQzTextObj&)> FOnDestroy;             // at the start of destruction
    std::function<bool(TQzTextObj&)> FOnCheckProtection;

    // The paragraph the object is attached to; set only by Attach and cleared by Unlink
    // (and by the paragraph when it is freed).
    TParagraph* FParentParObj = nullptr;

protected:
    // A new object of the dynamic class (CreateCopy).
    virtual std::unique_ptr<TQzTextObj> NewInstance() const { return std::make_unique<TQzTextObj>(); }

private:
    void Invalidate() const;        // paprMustInit on the parent paragraph
    void LinkObjRef(TQzObject* obj);
    int LeftMarginOffset() const;   // the margins RelX/RelY are stored relative to
    int TopMarginOffset() const;
    int PageWidth() const;
    // The range between the pair: start after the opening object, end at the closing one.
    bool EmbeddedRange(TParagraph*& startPar, int& startPos, TParagraph*& endPar, int& endPos) const;

    int FRunningNr = 0;
    TQzTextObjType FObjType = qzobjCustom;
    TQzObject* FObjRef = nullptr;            // not owned
    TQzTextObjModes FObjMode = 0;
    TQzTextObjFrames FObjFrame = 0;
    int FParentRTFPage = -1;
    std::u16string FName, FSource, FStyleName, FObjClass;
    std::unique_ptr<std::vector<std::u16string>> FExtra;  // lines name=value
    std::unique_ptr<TQzTextStyle> FStyle;                 // only while attached
    std::u16string FParams;
    int FIParam = 0, FCParam = 0;
    int FTag = 0;                                          // 0 = untagged
    int FWidth = 0, FHeight = 0;                           // twips
    int FRelX = 0, FRelY = 0;                              // twips, as stored
    TTextObjWrap FWrap = qzwrAutomatic;
    TQzRTFDataCollection* FDataCollection = nullptr;       // for an unattached object
    TQzTextObjTextRenderMode FRenderMode = 0;
};

// Check boxes: qzobjTextObject objects named "FORMCHECKBOX".
void SetCheckboxValue(TQzTextObj* obj, bool checked);
bool GetCheckboxValue(const TQzTextObj* obj, bool quiet);

// Open pairs of readers and writers; never owns the objects.
struct TQzTextObjListItem {
    TQzTextObj* Single = nullptr;
    TQzTextObj* Closing = nullptr;
    int Tag = 0;
};

class TQzTextObjList {
public:
    TQzTextObjList() { FItems.reserve(20); }
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(TQzTextObj* single);
    int Add(TQzTextObj* opening, TQzTextObj* closing);
    void Delete(int index);
    bool DeleteLast();  // answers whether items remain (false on an empty list)
    void Clear() { FItems.clear(); }
    int IndexOf(const TQzTextObj* obj) const;
    int IndexOfClosing(const TQzTextObj* obj) const;
    int IndexOfName(std::u16string_view name) const;
    int IndexOfSource(std::u16string_view source, bool startWith) const;
    int IndexOfTag(int tag) const;
    int IndexOfTagBackwards(int tag) const;
    TQzTextObj* First() const { return FItems.empty() ? nullptr : FItems.front().Single; }
    TQzTextObj* FirstClosing() const { return FItems.empty() ? nullptr : FItems.front().Closing; }
    TQzTextObj* Last() const { return FItems.empty() ? nullptr : FItems.back().Single; }
    TQzTextObj* LastClosing() const { return FItems.empty() ? nullptr : FItems.back().Closing; }
    // Indexed access raises "Index value %d for this TQzTextObjList is incorrect" out of range.
    TQzTextObj* Items(int index) const { return Item(index).Single; }
    TQzTextObj* Closing(int index) const { return Item(index).Closing; }
    int Tag(int index) const { return Item(index).Tag; }
    std::u16string Name(int index) const;
    void SetName(int index, std::u16string_view name);      // on both objects of the item
    std::u16string Source(int index) const;
    void SetSource(int index, std::u16string_view source);  // on both objects of the item
    // The objects' names, each with its object.
    void AssignTo(std::vector<std::pair<std::u16string, TQzTextObj*>>& strings) const;

    std::u16string _StringParam;
    int _IntParam = 0;
    void* _ObjParam = nullptr;

private:
    const TQzTextObjListItem& Item(int index) const;
    std::vector<TQzTextObjListItem> FItems;
};

// Case-insensitive comparison of model texts (simple case folding).
bool QzSameTextNoCase(std::u16string_view a, std::u16string_view b);
// The wildcard rule of CompareName: one "*" splits a prefix and a suffix.
bool QzMatchWildcardName(std::u16string_view name, std::u16string_view pattern);

// Bracketed values of the text form: the value as written between "[[" and "]]" (blanks
// keep its own brackets from closing or opening a value), and the reader's scan.
std::string QzBracketEscape(std::string_view value);
// Reads a bracketed value starting at text[pos] == "[[" and moves pos past its "]]"; answers the
// value without the protecting blanks (values with blanks of their own next to brackets in those
// places cannot be told apart from protected ones and lose those blanks).
std::string QzBracketRead(std::string_view text, size_t& pos);
std::string QzBracketUnescape(std::string_view raw);

// Comma text of a string list: items with blanks, commas or quotes in double quotes.
std::u16string QzCommaText(const std::vector<std::u16string>& list);
std::vector<std::u16string> QzFromCommaText(std::u16string_view text);

}  // namespace lumvex
