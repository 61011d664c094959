// TQzTextStyle: a property set of (code, value) pairs with tab stops, borders and inheritance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/colors.h"
#include "document/qz_types.h"

namespace lumvex {

class TQzAbstractCharAttrInterface;

// TQzTextStyleProps bits.
inline constexpr std::uint32_t qzstyDontFree = 1;
inline constexpr std::uint32_t qzstyDontChangeName = 2;
inline constexpr std::uint32_t qzstyTabsIgnore = 4;
inline constexpr std::uint32_t qzstyNeedAUpdate = 8;      // derived data is stale
inline constexpr std::uint32_t qzstyIgnoreTemplate = 16;  // do not redirect to FSourceTemplate

// TQzTextStyleStates bits (paragraphs add their own above these).
inline constexpr std::uint32_t qzstystateProtectTabs = 1;  // Clear and Assign keep the tab stops
inline constexpr std::uint32_t qzstystateDebugLock = 2;    // every change calls DebugHook first

enum TTabKind : int { tkLeft = 0, tkRight = 1, tkCenter = 2, tkDecimal = 3, tkBarTab = 4 };
enum TTabFill : int {
    tkNoFill = 0, tkDots = 1, tkMDots = 2, tkHyphen = 3, tkUnderline = 4, tkTHyphen = 5, tkEqualSig = 6, tkArrow = 7,
};
// Layout of a tab stop word.
inline constexpr std::uint32_t QzTAB_KindMask = 0x7;        // bits 0..2: TTabKind
inline constexpr int QzTAB_FillShift = 3;                   // bits 3..5: TTabFill
inline constexpr std::uint32_t QzTAB_FillMask = 0x38;
inline constexpr int QzTAB_ColorShift = 6;                  // bits 6..13: fill colour palette index
inline constexpr std::uint32_t QzTAB_ColorMask = 0x3FC0;
inline constexpr int QzTAB_PosShift = 14;                   // bits 14..31: position + 14400
inline constexpr int QzTAB_PosOffset = 14400;
inline constexpr int QzTAB_RightMost = 61439;               // position of TabstopAddRightMost

// Border sides; BlEnabled, BlFinish and BLBox are markers.
enum TOneBorderType : int {
    BlLeft, BlTop, BlRight, BLBottom, BlInsideV, BlInsideH, BlDiagLB, BlDiagRB, BLBar, BlEnabled, BlFinish, BLBox,
};
inline constexpr int QzBorderSides = 9;
struct TQzBorderSideCodes {
    int flag;       // bit of BorderFlags
    int typeCode;   // line style code
    int widthCode;
    int colorCode;
};
// Codes of each side, in TOneBorderType order.
inline constexpr TQzBorderSideCodes QzBorderSideCodes[QzBorderSides] = {
    {0x001, 60, 66, 72},  // BlLeft
    {0x002, 61, 67, 73},  // BlTop
    {0x004, 62, 68, 74},  // BlRight
    {0x008, 63, 69, 75},  // BLBottom
    {0x080, 81, 82, 83},  // BlInsideV
    {0x100, 78, 79, 80},  // BlInsideH
    {0x010, 64, 70, 76},  // BlDiagLB
    {0x020, 65, 71, 77},  // BlDiagRB
    {0x040, 84, 85, 86},  // BLBar
};
inline constexpr int QzBRD_LastInBox = 0x400;       // BorderFlags: last paragraph of a forward box
inline constexpr int QzBRD_FromStyle = 0x400000;    // AGetDefOrStyle: BorderFlags came from a style

// All border codes at once.
struct TBorder {
    std::uint32_t LineType = 0;  // set of TOneBorderType, bit (1 << side)
    int BorderType[QzBorderSides]{};
    int BorderColor[QzBorderSides]{};
    int BorderWidth[QzBorderSides]{};
    bool UseAllBorder = false;
    int AllBorderType = 0, AllBorderColor = 0, AllBorderWidth = 0;
    bool ComesFromStyle = false;
};

class TQzTextStyle : public TQzPropsLink {
public:
    explicit TQzTextStyle(TQzRTFProps* props);
    ~TQzTextStyle() override;

    // --- own values
    bool AGet(int code, int& value) const;
    int AGetDef(int code, int defaultValue) const;
    bool AHasAttrib(int code) const;
    virtual bool AGetInherited(int code, int& value) const;
    int AGetDefInherited(int code, int defaultValue) const;
    int AGetDefOrStyle(int code, int defaultValue) const;
    virtual bool AGetAllInheritedFlags(int code, int& value) const;
    // Stores a value (cut to 24 bits); returns the previous value or 0.
    int ASet(int code, int value);
    TQzTextStyle& ASetProp(int code, int value) { ASet(code, value); return *this; }
    void ADel(int code);
    virtual void ASetNeutral(int code, int value);
    void ASetAdd(int code, int value);
    void ASetDel(int code, int value);
    void AInc(int code, int offset, int minValue);
    TThreeState AGetFlag(int code, int mask) const;
    TThreeState AGetFlagInherited(int code, int mask) const;
    void ASetFlag(int code, int mask, TThreeState value);
    void ASetColor(int code, TColor value);
    TColor AGetColor(int code) const;
    void ASetColorString(int code, std::u16string_view colorName);
    void ASetStringPropW(int code, std::u16string_view s);
    void ASetStringProp(int code, std::string_view utf8);
    std::u16string AGetStringPropW(int code) const;
    std::string AGetStringProp(int code) const;
    std::u16string AGetDefStringProp(int code, std::u16string_view def) const;
    void ASetFontName(std::u16string_view fontName);
    std::u16string AGetFontName() const;
    void ASetCharStyle(TThreeState flag, int styles);
    void ASetCharStyle(bool flag, int styles) { ASetCharStyle(flag ? tsTRUE : tsFALSE, styles); }
    void ASetAddCharStyle(int styles) { ASetCharStyle(tsTRUE, styles); }
    void ASetDelCharStyle(int styles) { ASetCharStyle(tsFALSE, styles); }
    TThreeState AGetCharStyle(int styles) const;
    void AGetStylesEx(int& styles_on, int& styles_mask) const;

    // --- bulk
    void ADelAllIn(std::initializer_list<int> codes);
    void ADelAllFromTo(int codeFrom, int codeTo);
    void ADelAttr(bool parAttr, bool charAttr, bool borderAttr);
    void AClear();
    virtual void Clear();
    void AClearCharAttr() { ADelAllFromTo(1, 16); }
    virtual void ClearCharAttributes(bool clearParAttrToo);
    void ACopy(const TQzTextStyle& source, int fromDef, int toDef);
    void AMerge(const TQzTextStyle& source, bool overwrite, int fromCode = 0, int toCode = 255);
    void Assign(const TQzTextStyle& source);
    void Assign(TQzAbstractCharAttrInterface& source);
    std::unique_ptr<TQzTextStyle> CreateStyleCopy() const;
    bool AIsEqual(const TQzTextStyle& other) const;
    virtual void ADeleteEqualSettings(const TQzTextStyle& style);
    void ADeleteDifferentSettings(const TQzTextStyle& style);
    void ADelAllDefinedIn(const TQzTextStyle& source);
    void ASetUndefinedParSettingsToNull(const TQzTextStyle& style, int qzatFrom, int qzatTo);
    int ACountAttr() const { return static_cast<int>(Own().FParAttrVal.size()); }
    int _AGetQzAT_Count() const { return ACountAttr(); }
    bool _AGetQzAT_GetValue(int index, int& qzat, int& value) const;

    // --- character attributes of the set
    void AGetCharProps(TQzCharAttr& props, bool useInherited, bool overwrite) const;
    void AGetStyleCharAttr(TQzCharAttr& baseca, bool useInherited, bool clearBaseCA) const;
    // Cache index of the set's codes 1..16; setting replaces them by a cache entry's.
    std::uint32_t GetCharAttrEquivalent() const;
    void SetCharAttrEquivalent(std::uint32_t index);

    // --- named style
    int StyleId() const { return FStyle; }
    // The base style, or nullptr (a style naming itself is detached here).
    TQzTextStyle* ABaseStyle() const;
    void ASetBaseStyle(const TQzTextStyle* style);
    std::u16string ABaseStyleName() const;
    void SetABaseStyleName(std::u16string_view name);
    void SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles);
    void SetStyle(const TQzTextStyle* element, bool clearParStyles, bool clearCharStyles);
    void SetStyle(std::u16string_view styleName, bool clearParStyles, bool clearCharStyles);
    int ElementId() const { return FElementId; }  // id in the style collection, 0 otherwise

    // --- borders
    bool AGetBorder(TBorder& border, bool isTableBord, bool init, bool overwrite) const;
    void ASetBorder(const TBorder& border);
    void ASetBorderFlags(int value) { ASetNeutral(QzAT_BorderFlags, value); }
    int AGetBorderType(TOneBorderType side) const;
    int AGetBorderWidth(TOneBorderType side) const;
    int AGetBorderColor(TOneBorderType side) const;

    // --- tab stops
    bool TabstopAdd(int value, TTabKind kind, TTabFill fill, int colorNr);
    bool TabstopSet(int value, std::uint32_t flags);
    void TabstopSetWord(std::uint32_t word);
    void TabstopDelete(int value);
    void TabstopMove(int oldValue, int newValue);
    void TabstopClear();
    int TabstopFind(int value) const;
    void TabStopSort();
    bool TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fillMode, int& fillColor) const;
    int TabstopCount() const { return static_cast<int>(TabOwner().FParTabs.size()); }
    std::uint32_t TabstopWord(int nr) const { return TabOwner().FParTabs[static_cast<size_t>(nr)]; }
    int TabstopGetNext(int afterVal, int untilVal, int defaultTabstopValue, int& value, TTabKind& kind) const;
    int TabstopGetPrev(int beforeVal, int& value, int defaultTabstopValue, TTabKind& kind) const;
    int TabstopGetFirstPos() const;
    bool TabstopEqual(const TQzTextStyle& style) const;
    void TabstopAssign(const TQzTextStyle& source);
    void TabstopAddRightMost(TTabFill fill) { TabstopAdd(QzTAB_RightMost, tkRight, fill, 0); }

    // --- derived data
    virtual void AUpdateProps();
    virtual bool ANeedUpdateProps() const { return (FStyleProps & qzstyNeedAUpdate) != 0; }
    int ABorderHash();
    virtual void Refresh() {}
    virtual int TextAreaWidth() const;

    // --- name and flags
    const std::u16string& GetName() const {
        static const std::u16string kNoName;
        return FName ? *FName : kNoName;
    }
    // Sets the name without the name-lock check (readers and the style collection).
    void StoreName(std::u16string_view name) {
        if (name.empty()) FName.reset();
        else FName = std::make_unique<std::u16string>(name);
    }
    virtual void SetName(std::u16string_view name);
    std::uint32_t StyleProps() const { return FStyleProps; }
    void SetStyleProps(std::uint32_t p) { FStyleProps = p; }
    std::uint32_t State() const { return FState; }
    void SetState(std::uint32_t s) { FState = s; }
    TQzTextStyle* SourceTemplate() const { return FSourceTemplate; }
    // Shares the properties of a template (nullptr ends sharing). Not owned.
    void SetSourceTemplate(TQzTextStyle* tmpl) { FSourceTemplate = tmpl; }
    // Rebinds to other props; the set is cleared first since its numbers mean nothing there.
    void SetRTFProps(TQzRTFProps* props);

    // Events, kept out of line since most sets (every paragraph) never set them.
    struct THooks {
        std::function<void(TQzTextStyle&)> FDoRecordChange;
        std::function<void(const TQzTextStyle&, int, const TQzTextStyle*&)> FOnTextStyleGetParent;
    };
    THooks& Hooks() {
        if (!FHooks) FHooks = std::make_unique<THooks>();
        return *FHooks;
    }
    static inline void (*DebugHook)(const TQzTextStyle&) = nullptr;  // called before changes under qzstystateDebugLock

    // --- text form
    std::string AGetQzSS(bool names, bool charAttr, bool tabAttr, bool onlyUsePTag, bool abbreviated) const;
    std::string AGetQzSS(bool names, bool tabAttr, const std::vector<int>& codeList) const;
    void ASetQzSS(std::string_view utf8, bool merge, bool abbreviated, bool overrideValues);
    void ASetQzSS(std::u16string_view text, bool merge, bool abbreviated, bool overrideValues);
    std::string GetStyleString() const { return AGetQzSS(false, true, true, false, false); }
    void SetStyleString(std::string_view value) { ASetQzSS(value, false, false, false); }

protected:
    friend class TQzRTFStyleCollection;
    friend class TQzRTFStyleElement;
    friend class TQzRTFProps;
    // The set that holds the values of code (template redirection); throws
    // "Textstructure problem" for a set that is its own template and
    // "Circular reference!" for a longer loop of templates.
    const TQzTextStyle& Target(int code) const;
    TQzTextStyle& Target(int code) { return const_cast<TQzTextStyle&>(std::as_const(*this).Target(code)); }
    const TQzTextStyle& Own() const { return Target(0); }
    TQzTextStyle& Own() { return Target(0); }
    const TQzTextStyle& TabOwner() const { return Own(); }
    TQzTextStyle& TabOwner() { return Own(); }
    void BeforeChange();
    void PropsDestroying() override;
    int FindPos(int code) const;  // index in FParAttrVal or -1
    // Visits the base style chain (at most 10 sets, stops on a loop).
    void ForEachBase(const std::function<bool(const TQzTextStyle&)>& fn) const;
    void WriteCodes(std::string& out, bool charAttr, bool onlyUsePTag, bool abbreviated, const std::vector<int>* codeList) const;

    int FStyle = 0;              // id of the named style this set is based on (0 = none)
    int FBrdHash = 0;            // 16-bit border hash, see AUpdateProps
    std::uint32_t FStyleProps = qzstyNeedAUpdate;
    std::vector<std::uint32_t> FParAttrVal;  // (code << 24) | (value & 0xFFFFFF), first-set order
    std::vector<std::uint32_t> FParTabs;     // tab stop words, in the order added
    // Most sets (every paragraph) have no name: the string lives outside the object.
    std::unique_ptr<std::u16string> FName;  // null when the set has no name
    std::uint32_t FState = 0;
    TQzTextStyle* FSourceTemplate = nullptr;  // shares this set's properties; not owned
    int FElementId = 0;
    std::unique_ptr<THooks> FHooks;  // created when an event is set
};

}  // namespace lumvex
