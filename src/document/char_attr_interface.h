// Character attribute interfaces: reading and writing attributes by code wherever they live.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/char_attr.h"
#include "document/colors.h"
#include "document/qz_types.h"

namespace lumvex {

class TQzTextStyle;

// What AssignTo(font) fills for a UI font object.
struct TQzFontDesc {
    std::u16string Name;
    int Size = 0;  // whole points
    TColor Color = clBlack;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// The four UI font styles.
enum TQzFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// An interface's state saved independently of any cache.
struct TQzAbstractCharAttrStore {
    std::u16string FontName;
    TColor FontColor = clNone;
    TColor FontBGColor = clNone;
    std::uint32_t props = 0;  // mask of set codes, bit (code - 1)
    std::array<std::int32_t, QzCharAttrCodes> values{};
};

// Common base: code that reads and writes character attributes without knowing where
// they are stored. Values are read and written by code (1..16).
class TQzAbstractCharAttrInterface {
public:
    virtual ~TQzAbstractCharAttrInterface() = default;

    // Optional application-wide handlers of the interface's string property; without
    // them the getter gives "" and the setter does nothing.
    static inline std::function<std::u16string(TQzAbstractCharAttrInterface&)> OnGetStringProp;
    static inline std::function<void(TQzAbstractCharAttrInterface&, std::u16string_view)> OnSetStringProp;
    std::u16string GetStringProp();
    void SetStringProp(std::u16string_view value);

    virtual std::uint32_t GetCharAttr() { return 0; }
    virtual void SetCharAttr(std::uint32_t) {}
    virtual TQzRTFProps* Props() const = 0;
    virtual bool RefreshValues(bool /*force*/) { return true; }
    virtual bool GetIntValue(int index, int& value) = 0;
    // A negative value deletes the code.
    virtual void SetIntValue(int index, int value) = 0;
    virtual void DelIntValue(int index) = 0;
    // nil, "auto" and "none" delete; a bare hexadecimal name is read as RRGGBB.
    virtual void SetColorStringValue(int index, std::u16string_view colorName);
    virtual void Clear();
    virtual void Clear(std::u16string_view fontName, double fontSize, TColor fontColor);
    virtual void BeginUpdate() {}
    virtual void Assign(const TQzTextStyle& source);
    virtual void Assign(TQzAbstractCharAttrInterface& source);
    virtual void AssignTo(TQzTextStyle& dest);
    virtual bool EndUpdate() { return true; }
    virtual void SetCharStyles(int mask, int on) = 0;
    virtual void IncludeStyle(TOneWrtStyle e);
    virtual void ExcludeStyle(TOneWrtStyle e);
    virtual void UndefineStyle(TOneWrtStyle e, bool forced);
    virtual void IncludeStyles(int s);
    virtual void ExcludeStyles(int s);
    virtual void ASet(int code, int value) { SetIntValue(code, value); }
    virtual bool AGet(int code, int& value) { return GetIntValue(code, value); }
    virtual void AssignTo(TQzFontDesc& font);

    // Typed accessors.
    void SetFont(int fontNr) { SetIntValue(QzAT_CharFont, fontNr); }
    int GetFont();  // -1 when unset
    // An empty name deletes code 1; a name the font filter refuses too.
    void SetFontName(std::u16string_view name);
    std::u16string GetFontName();
    void SetFontCharSet(int cs);
    int GetFontCharset();  // -1 when unset
    void SetFontSize(double size);
    double GetFontSize();  // 0 when unset
    void SetCharWidth(int percent) { SetNeutral(QzAT_CharWidth, percent); }
    int GetCharWidth() { return GetOr(QzAT_CharWidth, 100); }
    void SetTextEffect(int e) { SetNeutral(QzAT_CharEffect, e); }
    int GetTextEffect() { return GetOr(QzAT_CharEffect, 0); }
    void SetCharEffect(int e) { SetTextEffect(e); }
    int GetCharEffect() { return GetTextEffect(); }
    bool GetStyles(int& on, int& mask);
    void GetStylesEx(int& styles_on, int& styles_mask);
    void SetStyles(int s);
    void SetFontStyle(int fontStyles);  // TQzFontStyle bits
    int GetFontStyle();
    bool HasStyle(TOneWrtStyle e);   // defined and on
    bool HasAStyle(int s);           // any of the bits defined and on
    void SetColorNr(int nr) { SetIntValue(QzAT_CharColor, nr); }
    int GetColorNr() { return GetOr(QzAT_CharColor, -1); }
    void SetColor(TColor c) { SetColorCode(QzAT_CharColor, c); }
    TColor GetColor() { return GetColorCode(QzAT_CharColor); }
    void SetColorString(std::u16string_view name) { SetColorStringValue(QzAT_CharColor, name); }
    void SetBGColorNr(int nr) { SetIntValue(QzAT_CharBGColor, nr); }
    int GetBGColorNr() { return GetOr(QzAT_CharBGColor, -1); }
    void SetBGColor(TColor c) { SetColorCode(QzAT_CharBGColor, c); }
    TColor GetBGColor() { return GetColorCode(QzAT_CharBGColor); }
    void SetBGColorString(std::u16string_view name) { SetColorStringValue(QzAT_CharBGColor, name); }
    // Signed twips; clamped to -32767..32767, 0 deletes.
    void SetCharSpacing(int d);
    int GetCharSpacing();
    // Signed half points; clamped to -32767..32768, 0 deletes.
    void SetCharLevel(int n);
    int GetCharLevel();
    void SetHighlightMode(int m) { SetNeutral(QzAT_CharHighlight, m); }
    int GetHighlightMode() { return GetOr(QzAT_CharHighlight, 0); }
    void SetUnderlineMode(int m) { SetIntValue(QzAT_UnderlineMode, m); }
    int GetUnderlineMode();
    void SetUnderlineColorNr(int nr) { SetIntValue(QzAT_UnderlineColor, nr); }
    int GetUnderlineColorNr() { return GetOr(QzAT_UnderlineColor, -1); }
    void SetUnderlineColor(TColor c) { SetColorCode(QzAT_UnderlineColor, c); }
    TColor GetUnderlineColor() { return GetColorCode(QzAT_UnderlineColor); }
    void SetTextLanguage(int id) { SetNeutral(QzAT_TextLanguage, id); }
    int GetTextLanguage() { return GetOr(QzAT_TextLanguage, 0); }
    void SetCharStyleSheet(int id) { SetNeutral(QzAT_CharStyleSheet, id); }
    int GetCharStyleSheet() { return GetOr(QzAT_CharStyleSheet, 0); }
    bool HasAttr(int code);
    void ADel(int code) { DelIntValue(code); }
    bool Contains(TQzAbstractCharAttrInterface& other);
    bool ContainedIn(TQzAbstractCharAttrInterface& other);
    void AddTo(TQzAbstractCharAttrInterface& dest);
    void AttrSave(TQzAbstractCharAttrStore& store);
    bool AttrLoad(const TQzAbstractCharAttrStore& store);
    void RemoveRedundantProps(const TQzTextStyle& sty);
    // The same against the character style named by CharStyleSheet; nothing without one.
    void RemoveRedundantProps();

    // Text form of the attributes (system code page): pairs name:value; in code order.
    std::string AGetQzSS(bool onlyUsePTag, bool abbreviated);
    std::string AGetQzSSNoCharSheets(bool abbreviated);
    void ASetQzSS(std::string_view text, bool merge, bool abbreviated);

protected:
    int GetOr(int code, int def);
    void SetNeutral(int code, int value) { value == 0 ? DelIntValue(code) : SetIntValue(code, value); }
    void SetColorCode(int code, TColor c);
    TColor GetColorCode(int code);
    std::string WriteText(int lastCode, bool onlyUsePTag, bool abbreviated);

    int FLastCharASet = -1;  // last charset set; -1 after any bulk change
};

// Attributes held in an own record `ca`.
class TQzStoredCharAttrInterface : public TQzAbstractCharAttrInterface, public TQzPropsLink {
public:
    explicit TQzStoredCharAttrInterface(TQzRTFProps* props);

    std::uint32_t GetCharAttr() override;
    void SetCharAttr(std::uint32_t index) override;
    // Only remembers the index, for callers that know it matches ca.
    void SetKnownCharAttr(std::uint32_t index);
    TQzRTFProps* Props() const override { return FRTFProps; }
    bool GetIntValue(int index, int& value) override;
    void SetIntValue(int index, int value) override;
    void DelIntValue(int index) override;
    void Clear() override;
    void SetCharStyles(int mask, int on) override;
    bool EndUpdate() override;

    const TQzCharAttr& CA() const { return ca; }
    void SetCA(const TQzCharAttr& value);
    // Codes (mask bit code-1) that SetIntValue ignores and Clear keeps.
    void SetIgnoredAttr(std::uint32_t mask) { FIgnoredAttr = mask; }
    void SetDefaultCA(const TQzCharAttr& def) { FDefaultCA = def; FHasDefaultCA = true; }

protected:
    TQzCharAttr ca;
    std::uint32_t FLastIndex = 0;
    bool FLastIndexValid = true;  // the empty record has index 0
    std::uint32_t FIgnoredAttr = 0;
    bool FHasDefaultCA = false;
    TQzCharAttr FDefaultCA;
};

// A record that collects changes and hands them to FOnApply: at once, or at the end of
// an update bracket (BeginUpdate/EndUpdate) or on Apply.
class TQzOwnedCharAttrInterface : public TQzStoredCharAttrInterface {
public:
    TQzOwnedCharAttrInterface(TQzRTFProps* props, const TQzCharAttr& first);

    void SetIntValue(int index, int value) override;
    void DelIntValue(int index) override;
    void SetCharStyles(int mask, int on) override;
    void BeginUpdate() override;
    bool EndUpdate() override;
    // Hands the collected changes over; false when there were none.
    bool Apply();
    void SetLocked(bool locked) { FLocked = locked; }
    const TQzCharAttr& FirstCA() const { return FFirstCA; }

    // Receives the changed values (a deleted code is absent) and the mask of changed codes.
    std::function<void(TQzOwnedCharAttrInterface&, const TQzCharAttr&, std::uint32_t)> FOnApply;

protected:
    TQzCharAttr writeca;             // the changed values since the last Apply
    std::uint32_t FChangedMask = 0;  // codes changed since the last Apply, bit (code - 1)
    TQzCharAttr FFirstCA;            // the record the interface was created with
    bool FLocked = false;            // changes are ignored
    int FLockChanging = 0;           // depth of BeginUpdate brackets
};

// The typed accessors as operations on a caller's record, bound to one props.
class TQzCharAttrInterface {
public:
    explicit TQzCharAttrInterface(TQzRTFProps* props) : FRTFProps(props) {}

    // Runs fn on a stored interface loaded with ca and copies the result back.
    void Apply(TQzCharAttr& ca, const std::function<void(TQzStoredCharAttrInterface&)>& fn);
    static void SetCharStyles(TQzCharAttr& ca, int mask, int on);
    static void IncludeStyle(TQzCharAttr& ca, TOneWrtStyle e) { SetCharStyles(ca, QzSTY(e), QzSTY(e)); }
    static void ExcludeStyle(TQzCharAttr& ca, TOneWrtStyle e) { SetCharStyles(ca, QzSTY(e), 0); }
    static void SetFont(TQzCharAttr& ca, int fontNr);
    static bool GetFontSize(const TQzCharAttr& ca, double& size);
    void SetFontSize(TQzCharAttr& ca, double size);
    void SetColor(TQzCharAttr& ca, TColor c);
    TColor GetColor(const TQzCharAttr& ca) const;
    int GetIndex(const TQzCharAttr& ca);
    bool GetCharAttr(std::uint32_t index, TQzCharAttr& ca) const;

private:
    TQzRTFProps* FRTFProps;  // the owning props
};

}  // namespace lumvex
