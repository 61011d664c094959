// Named paragraph and character styles and numbering styles of a props object, with their text form.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/text_style.h"

namespace lumvex {

class TQzRTFStyleCollection;
class TQzRTFNumberStyleCollection;

enum TQzRTFStyleElementKind : int { qzIsParStyle, qzIsNumberStyle, qzIsCharStyle };

// TQzRTFStyleElementLock bits.
using TQzRTFStyleElementLock = std::uint32_t;
inline constexpr TQzRTFStyleElementLock qzClearDoesNotDelete = 1;  // survives ClearStyles
inline constexpr TQzRTFStyleElementLock qzLoadDoesNotOverride = 2; // a merged load leaves it alone
inline constexpr TQzRTFStyleElementLock qzAlwaysSaveInZVN = 4;     // written even when unused

// TQzRTFStyleCollectionLockMode bits.
using TQzRTFStyleCollectionLockMode = std::uint32_t;
inline constexpr TQzRTFStyleCollectionLockMode qzNeverLoadStyles = 1;
inline constexpr TQzRTFStyleCollectionLockMode qzNeverClearStyles = 2;
inline constexpr TQzRTFStyleCollectionLockMode qzNeverWriteStyles = 4;

enum TQzCheckStyleIntegrityResult : int { qzStyleOk, qzStyleUnknown, qzStyleCircularReference };

inline constexpr std::uint32_t QzAllUsers = 0xFFFFFFFFu;  // FUsedBy of a new style

// A named style. The element is its own text style (TextStyle() answers *this), so a
// paragraph's FStyle id resolves to it directly.
class TQzRTFStyleElement : public TQzTextStyle {
public:
    TQzRTFStyleElement(TQzRTFStyleCollection* owner, int id);

    int id() const { return FElementId; }
    TQzTextStyle& TextStyle() { return *this; }
    const TQzTextStyle& TextStyle() const { return *this; }
    // Copies properties and tab stops.
    void SetTextStyle(const TQzTextStyle& source);

    void SetName(std::u16string_view name) override;
    const std::u16string& Name() const { return GetName(); }
    const std::u16string& LowercaseName() const { SyncName(); return FLowercaseName; }
    const std::u16string& CSSClassName() const { SyncName(); return FCSSClassName; }
    std::u16string NameNoSpace() const;
    std::u16string Description() const;
    void SetDescription(std::u16string_view text);
    std::u16string NextStyleName() const { return AGetStringPropW(QzAT_NextStyleName); }
    void SetNextStyleName(std::u16string_view name) { ASetStringPropW(QzAT_NextStyleName, name); }
    bool IsDefault() const;
    void SetIsDefault(bool value);
    // Name, "=" and the property text.
    std::string DisplayText() const;
    TQzRTFStyleCollection* Collection() const { return FOwner; }

    TQzRTFStyleElementKind FKind = qzIsParStyle;
    TQzRTFStyleElementLock FLock = 0;
    int FGroup = 0;         // outline group, 0 = none
    int FLevelInGroup = 0;  // 1..9 within FGroup
    bool FUsed = false;
    int FHidden = 0;
    std::uint32_t FUsedBy = QzAllUsers;

protected:
    // Recomputes the lower-case name and class part when the name changed underneath
    // (the property text reader stores the name directly).
    void SyncName() const;

    TQzRTFStyleCollection* FOwner;           // not owned
    mutable std::u16string FFullName;        // name the split below was made from
    mutable std::u16string FLowercaseName;   // lower-case part before the first blank
    mutable std::u16string FCSSClassName;    // upper-case part after the first blank
};

// Named styles, ids from 101 on; ids are never handed out twice while the collection lives.
class TQzRTFStyleCollection {
public:
    explicit TQzRTFStyleCollection(TQzRTFProps* props);
    virtual ~TQzRTFStyleCollection();
    TQzRTFStyleCollection(const TQzRTFStyleCollection&) = delete;
    TQzRTFStyleCollection& operator=(const TQzRTFStyleCollection&) = delete;

    TQzRTFProps* RTFProps() const { return FStyleRTFProps; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TQzRTFStyleElement* Item(int index) const { return FItems[static_cast<size_t>(index)].get(); }

    // Nothing under qzNeverClearStyles; else every style goes and ids restart at 101.
    virtual void Clear();
    // Deletes unlocked styles sharing a bit with the mask (not under qzNeverClearStyles).
    virtual void ClearStyles(std::uint32_t usedByMask = QzAllUsers);
    // The style of that (trimmed) name, created when missing; notifies the documents.
    virtual TQzRTFStyleElement* Add(std::u16string_view styleName, std::uint32_t usedByMask = QzAllUsers);
    // The same without notification.
    TQzTextStyle* AddStyle(std::u16string_view styleName, std::uint32_t usedByMask = QzAllUsers);
    // A style with a given id (0: the next id); throws Error for an id already used.
    TQzRTFStyleElement* AddWithId(std::u16string_view styleName, int id);
    // Copies a style of another collection (its base styles first) by name; answers the
    // id here, 0 for nullptr. A base-style loop ends the copy at the repeated style.
    int AddCopy(const TQzRTFStyleElement* sourceStyle);

    TQzRTFStyleElement* FindStyle(std::u16string_view styleName, std::u16string_view styleClass = {},
                                  std::uint32_t usedByMask = QzAllUsers);
    TQzTextStyle* FindTextStyle(std::u16string_view styleName, std::u16string_view styleClass = {},
                                std::uint32_t usedByMask = QzAllUsers) {
        return FindStyle(styleName, styleClass, usedByMask);
    }
    TQzRTFStyleElement* GetStyle(int styleNr) const;
    TQzRTFStyleElement* GetStyle(std::u16string_view styleName) const;  // exact name, any case
    TQzTextStyle* GetTextStyle(int styleNr) const { return GetStyle(styleNr); }
    std::u16string GetStyleName(int styleNr) const;
    int GetID(const TQzTextStyle* style) const;
    int GetID(std::u16string_view styleName) const;
    TQzRTFStyleElement* Find(int id) const { return GetStyle(id); }
    TQzRTFStyleElement* FindByName(std::u16string_view name) const { return GetStyle(name); }
    int IndexOf(const TQzRTFStyleElement* style) const;
    // The style of level levelNr in the group of the style, else the style itself.
    TQzRTFStyleElement* GetTextStyleGroup(int styleNr, int levelNr) const;
    // The first other style at an index up to maxIndex with equal properties.
    TQzRTFStyleElement* FindEqual(const TQzTextStyle* likeThisStyle, int maxIndex) const;
    TQzCheckStyleIntegrityResult CheckStyleIntegrity(const TQzTextStyle* first, int styleNr) const;
    // Sorted names (with three user-interface entries first when addDefault); answers the
    // index of thisName, -1 when missing (0 with addDefault and no name).
    int GetStringList(std::vector<std::u16string>& list, bool addDefault, std::u16string_view thisName) const;
    void AssignNamesTo(std::vector<std::u16string>& list) const;
    virtual void Assign(const TQzRTFStyleCollection& source);

    // Style-sheet text: one "name=properties" line per style, CR LF separated.
    virtual std::string GetQzCSS() const;
    void SetQzCSS(std::string_view allStyles, bool merge, std::uint32_t usedByMask = QzAllUsers);
    void SetQzCSS(const std::vector<std::string>& lines, bool merge, std::uint32_t usedByMask = QzAllUsers);
    bool SaveToFile(const std::string& fileName) const;
    bool LoadFromFile(const std::string& fileName, bool merge, std::uint32_t usedByMask = QzAllUsers);

    void TransactionStart() {}
    void TransactionCommit() {}
    void TransactionRollback() {}
    void ModifyStyle() {}

    int DefaultStyle() const { return FDefaultID > 0 && GetStyle(FDefaultID) ? FDefaultID : 0; }
    void SetDefaultStyle(int id) { FDefaultID = id; }
    int DefaultID() const { return FDefaultID; }
    int StyleNr() const { return FStyleNr; }
    int CurrID() const { return FCurrID; }
    int CurrGroup() const { return FCurrGroup; }
    TQzRTFStyleElement* SelectedStyle() const { return FSelectedStyle; }
    TQzRTFStyleCollectionLockMode LockMode = 0;
    bool OptimizedSearch() const { return FOptimizedSearch; }
    void SetOptimizedSearch(bool v) { FOptimizedSearch = v; FNotAvailableStyles.clear(); }
    size_t MissCount() const { return FNotAvailableStyles.size(); }
    // Forgets remembered misses; called on every change of names or membership.
    void NamesChanged();

    static constexpr size_t kMaxRememberedMisses = 1024;

protected:
    friend class TQzRTFStyleElement;
    virtual std::unique_ptr<TQzRTFStyleElement> CreateElement(int id);
    virtual bool IsNumbering() const { return false; }
    // Reads "name=properties" into a style; answers false for a line without "=".
    bool ReadStyleLine(std::string_view line, bool merge, std::uint32_t usedByMask);
    virtual TQzRTFStyleElement* StyleForLine(std::u16string_view name, bool merge, std::uint32_t usedByMask);
    void ResolveBaseNames();
    void RemapDocuments(const std::vector<std::pair<int, std::u16string>>& oldIds);
    void RememberMiss(std::u16string key);
    void DeleteAt(size_t index);
    TQzRTFStyleElement* Found(TQzRTFStyleElement* e);

    TQzRTFProps* FStyleRTFProps;  // not owned
    std::vector<std::unique_ptr<TQzRTFStyleElement>> FItems;
    int FStyleNr = 100;           // last id handed out
    int FCurrID = 0, FCurrGroup = 0;
    int FDefaultID = -1;          // -1 or 0: none
    TQzRTFStyleElement* FSelectedStyle = nullptr;
    mutable int FLastStyleNr = 0;  // cache of the last lookup by id
    mutable size_t FLastStyleI = 0;
    bool FOptimizedSearch = true;
    std::unordered_set<std::u16string> FNotAvailableStyles;  // "name&class"
    std::deque<std::u16string> FMissOrder;  // insertion order of the misses, to bound them
};

// TQzNumberStyle: the numbering kinds; ids 1..13 of the default set follow this order.
enum TQzNumberStyle : int {
    qz_none, qz_bullet, qz_circle, qz_1, qz_lg_i, qz_i, qz_lg_a, qz_a, qz_1st, qz_One, qz_First, qz_unicode, qz_char, qz_01,
};
struct TQzNumberStyleMode {
    TQzNumberStyle style;
    int mode;  // value of NumberMode (33)
};
// The mode each TQzNumberStyle stands for.
inline constexpr TQzNumberStyleMode QzNumberStyleModes[] = {
    {qz_none, 0},      // no number
    {qz_bullet, 24},   // the text before is the bullet
    {qz_circle, 19},   // no number text
    {qz_1, 1},         // decimal
    {qz_lg_i, 2},      // upper-case Roman
    {qz_i, 3},         // lower-case Roman
    {qz_lg_a, 4},      // upper-case letters
    {qz_a, 5},         // lower-case letters
    {qz_1st, 6},       // no number text
    {qz_One, 7},       // no number text
    {qz_First, 8},     // no number text
    {qz_unicode, 15},  // no number text
    {qz_char, 16},     // no number text
    {qz_01, 23},       // "0" and the decimal number
};
int QzModeOfNumberStyle(TQzNumberStyle s);
TQzNumberStyle QzNumberStyleOfMode(int mode);  // unknown modes give qz_none
// Modes that do not advance a simple list counter (7..19 and 24).
bool QzIsNonCountingMode(int mode);
// The number n written in a numbering mode. Roman and letter modes give "" for n < 1;
// Roman numbers above 3999 are written in decimal.
std::u16string QzNumberInMode(int mode, std::int64_t n);

inline constexpr int QzNumberFlag_UsePrev = 0x2;
inline constexpr int QzNumberFlag_Abstract = 0x1000;
inline constexpr int QzNumberFlag_Skip = 0x800;
inline constexpr int QzDefaultNumberIndent = 360;

class TQzRTFNumberingStyle : public TQzRTFStyleElement {
public:
    TQzRTFNumberingStyle(TQzRTFStyleCollection* owner, int id) : TQzRTFStyleElement(owner, id) { FKind = qzIsNumberStyle; }
    TQzNumberStyle Style() const { return QzNumberStyleOfMode(AGetDef(QzAT_NumberMode, 0)); }
    void SetStyle(TQzNumberStyle s) { ASet(QzAT_NumberMode, QzModeOfNumberStyle(s)); }
    std::u16string TextB() const;
    std::u16string TextA() const;
    void SetTextB(std::u16string_view t);
    void SetTextA(std::u16string_view t);
    // The level text with placeholders written "{1}".."{9}".
    std::u16string NumberText() const;
    void SetNumberText(std::u16string_view text);
    std::u16string Font() const;  // "" when none
    void SetFont(std::u16string_view f);
    int Size() const { return AGetDef(QzAT_NumberFONTSIZE, 0); }
    int Indent() const { return AGetDef(QzAT_NumberINDENT, 0); }
    bool UsePrev() const { return (AGetDef(QzAT_NumberFLAGS, 0) & QzNumberFlag_UsePrev) != 0; }
    bool IsAbstract() const { return (AGetDef(QzAT_NumberFLAGS, 0) & QzNumberFlag_Abstract) != 0; }
    int Number() const { return FElementId; }
    // The number text a paragraph of this style and level with number num shows
    // (without the numbers of higher levels).
    std::u16string GetNumberString(int num) const;
    // Own properties over those of the first style of the Number_Abstract group.
    std::unique_ptr<TQzTextStyle> TextStyleInherited() const;
};
// Indents of a numbering style into destStyle; nullptr removes IndentLeft and IndentFirst.
void QzApplyIndents(const TQzRTFNumberingStyle* style, TQzTextStyle& destStyle);

enum TQzNewOutlineGroupMode : int { qzNumLegal, qzNumIncIndent };

class TQzRTFNumberStyleCollection : public TQzRTFStyleCollection {
public:
    explicit TQzRTFNumberStyleCollection(TQzRTFProps* props) : TQzRTFStyleCollection(props) {}

    // "" = a new id; "NumSty_"+n = id n, group 0; "OutSty"+g+"_"+n = id n in group g.
    // Throws Error("Numberstyle name does not start with NumSty_") for other names.
    TQzRTFStyleElement* Add(std::u16string_view styleName, std::uint32_t usedByMask = QzAllUsers) override;
    TQzRTFNumberingStyle* NumStyle(int index) const { return static_cast<TQzRTFNumberingStyle*>(Item(index)); }
    TQzRTFNumberingStyle* GetNumStyle(int id) const { return static_cast<TQzRTFNumberingStyle*>(GetStyle(id)); }
    int AddNumberStyle(TQzNumberStyle style, std::u16string_view textB, std::u16string_view textA,
                       std::u16string_view font, int indent, int fontSize, bool usePrev, int group, int levelInGroup);
    TQzRTFNumberingStyle* AddOutlineStyle(int group, int levelInGroup);
    // A new group above the highest in use with one style per entry (levels 1 up);
    // abstract without a parent group.
    int AddOutlineGroup(std::vector<TQzRTFNumberingStyle*>& styles, int abstractParentGroup, int count = 9);
    int NewOutlineGroup(TQzNewOutlineGroupMode mode, std::vector<TQzRTFNumberingStyle*>& styles, int indentDiff);
    TQzRTFNumberingStyle* FindNumberStyle(int numberId, int numLevel) const;
    TQzRTFNumberingStyle* FindBasicStyle(TQzNumberStyle style, int group) const;
    TQzRTFNumberingStyle* FindBulletStyle();
    int GetOutlineGroupId(int numberStyle) const;
    // One line per non-abstract group (the text of 1 at each level, each followed by a
    // blank) with its group number; answers the count.
    int GetOutlineList(std::vector<std::pair<std::u16string, int>>& list) const;
    // The level styles of a group (-1: the default group, at least 1) with their level
    // texts reset to the text of 1.
    struct TGroupItem {
        TQzRTFNumberingStyle* style = nullptr;
        std::u16string _TmpLevelText;
        bool _TmpLevelTextDefault = true;
    };
    void InitGroupArray(int groupNr);
    void InitGroupArray(int groupNr, std::array<TGroupItem, 9>& items) const;
    std::array<TGroupItem, 9> FGroupItems{};
    void InitOutlineStyles(bool onlyIfNoLocked);
    void ClearStyles(std::uint32_t usedByMask = QzAllUsers) override;
    std::string GetQzCSS() const override;
    int HighestGroup() const;

    bool FGenerateLegalOutlineAsDefault = false;
    int _DefaultGroupNr = 0;

protected:
    std::unique_ptr<TQzRTFStyleElement> CreateElement(int id) override;
    bool IsNumbering() const override { return true; }
    TQzRTFStyleElement* StyleForLine(std::u16string_view name, bool merge, std::uint32_t usedByMask) override;
};

}  // namespace lumvex
