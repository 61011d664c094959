// The property text form: writing and reading property sets and character attributes as name:value; pairs.
#include "document/prop_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/code_page.h"
#include "base/errors.h"
#include "base/unicode.h"
#include "document/char_attr_interface.h"
#include "document/rtf_props.h"
#include "document/text_style.h"

namespace lumvex {

// ---------------------------------------------------------------- syntax

bool TQzPropPairReader::Next(TQzPropPair& pair) {
    // Every byte below 33 counts as blank: space, tab, CR, LF and other control bytes. UTF-8 lead
    // bytes are 128 or above after the unsigned cast, so they are never skipped.
    auto skipBlanks = [&] {
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) < 33) ++FPos;
    };
    skipBlanks();
    // The name is everything from the current position up to the next colon, and this search does
    // not stop at ';'. When no colon remains, the rest of the text is ignored and reading ends.
    const size_t colon = FText.find(':', FPos);
    if (colon == std::string_view::npos) return false;
    std::string_view name = FText.substr(FPos, colon - FPos);
    while (!name.empty() && static_cast<unsigned char>(name.back()) < 33) name.remove_suffix(1);
    // Leading blanks were skipped before the search and trailing ones were trimmed just above, so
    // "  Bold  :1" yields the name "Bold".
    pair.name.assign(name);
    FPos = colon + 1;
    skipBlanks();
    // The same pair object is reused by every call, so the value and the quote are reset here.
    // Without this, an unquoted value would keep the previous pair's quote character.
    pair.value.clear();
    pair.quote = 0;
    // A value that starts with a single or a double quote is read as quoted. Any other value runs
    // to the next ';'.
    if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '"')) {
        pair.kind = TQzPropPair::Quoted;
        // The opening character is stored, and only that same character can close the value. A '
        // inside a "..." value is therefore plain text.
        pair.quote = FText[FPos++];
        // If the text ends before a closing quote, everything up to the end becomes the value.
        while (FPos < FText.size()) {
            const char c = FText[FPos++];
            if (c != pair.quote) {
                pair.value.push_back(c);
            } else if (FPos < FText.size() && FText[FPos] == pair.quote) {
                pair.value.push_back(c);  // a doubled quote is the quote itself
                ++FPos;
            } else {
                // A single quote that is not doubled closes the value.
                break;
            }
        }
        while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
        // After the closing quote only spaces and tabs are skipped before an optional ';'. Other
        // text is left for the next call, so "a:'x' b:1" still yields a second pair named "b".
        if (FPos < FText.size() && FText[FPos] == ';') ++FPos;
        return true;
    }
    // An unquoted value runs to the next ';' or to the end of the text.
    size_t end = FText.find(';', FPos);
    if (end == std::string_view::npos) end = FText.size();
    std::string_view value = FText.substr(FPos, end - FPos);
    while (!value.empty() && static_cast<unsigned char>(value.back()) < 33) value.remove_suffix(1);
    // Trailing blanks are trimmed from the value. Leading blanks were already skipped after the
    // colon.
    pair.value.assign(value);
    // The kind is judged by the first character only. "-5" and "12abc" are both Number, "clRed" is
    // Ident, and an empty value is Ident. A Number that does not fully parse is rejected later by
    // QzParseInt.
    pair.kind = !value.empty() && (value[0] == '-' || (value[0] >= '0' && value[0] <= '9')) ? TQzPropPair::Number
                                                                                             : TQzPropPair::Ident;
    // The ';' is consumed when present. At the end of the text FPos stays at size(), so the next
    // call finds no colon and returns false.
    FPos = end < FText.size() ? end + 1 : end;
    return true;
}

// Example: it's becomes 'it''s', and an empty input gives ''. TQzPropPairReader turns the doubled
// quote back into one.
std::string QzQuote(std::string_view utf8) {
    std::string out = "'";
    for (char c : utf8) {
        out.push_back(c);
        if (c == '\'') out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

std::optional<std::int64_t> QzParseInt(std::string_view s) {
    std::int64_t v = 0;
    // Twenty characters is the length of the smallest int64, "-9223372036854775808". Anything
    // longer cannot fit, so it is refused before parsing.
    if (s.empty() || s.size() > 20) return std::nullopt;
    // from_chars accepts neither a leading '+' nor blanks. A value out of int64 range sets an
    // error code and yields nothing.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing characters are rejected, so "12abc" yields nothing instead of 12.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::u16string QzCut(std::u16string_view s, size_t max) {
    if (s.size() <= max) return std::u16string(s);
    size_t n = max;
    // Example: with max 3 and s[2] a high surrogate, only 2 units are kept. The result can
    // therefore be one unit shorter than max.
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;  // keep pairs whole
    return std::u16string(s.substr(0, n));
}

namespace {

// The limit applies to NumberTextA and NumberTextB values when writing, and to single-quoted
// NumberText values when reading.
constexpr size_t kNumberTextCut = 40;

// The name a code is written under. An abbreviation that an earlier row already uses
// would read back as that row, so such a code is written under its full name.
std::string_view CodeLabel(int code, bool abbreviated) {
    // The code must lie between 1 and the number of rows in QzCodeNames, because row code-1 is
    // read without a check.
    const TQzCodeNameRec& row = QzCodeNames[static_cast<size_t>(code - 1)];
    if (!abbreviated) return row.name;
    // Only earlier rows are checked, so the first row with a given abbreviation keeps it and each
    // later row falls back to its full name.
    for (int c = 1; c < code; ++c) {
        if (QzCodeNames[static_cast<size_t>(c - 1)].abr == row.abr) return row.name;
    }
    return row.abr;
}

// "P" and a code 1..255, as the generic form names codes; 0 otherwise.
int GenericCode(std::string_view name) {
    // The second character must be 1..9. This rejects names such as "P0", "P05", "P-1" and any
    // longer name starting with "P" and a letter. Example: "P12" gives 12, while "P256" and "P1a"
    // give 0.
    if (name.size() < 2 || name[0] != 'P' || name[1] < '1' || name[1] > '9') return 0;
    const auto v = QzParseInt(name.substr(1));
    return v && *v >= 1 && *v <= 255 ? static_cast<int>(*v) : 0;
}

// Keeps the low 24 bits as a signed value. Example: the word 0x05FFFFFF has code 5 and value -1,
// and 0x00800000 gives -8388608.
int SignExtend24(std::uint32_t word) {
    const std::int32_t v = static_cast<std::int32_t>(word & 0xFFFFFF);
    return (v & 0x800000) ? v - 0x1000000 : v;
}

// These labels are exactly the names ASetQzSS reads back. Any kind not listed, tkLeft included, is
// written as TabL.
const char* TabName(TTabKind kind) {
    switch (kind) {
        case tkRight: return "TabR";
        case tkCenter: return "TabC";
        case tkDecimal: return "TabD";
        case tkBarTab: return "TabBar";
        default: return "TabL";
    }
}

}  // namespace

// ---------------------------------------------------------------- property sets

void TQzTextStyle::WriteCodes(std::string& out, bool charAttr, bool onlyUsePTag, bool abbreviated,
                              const std::vector<int>* codeList) const {
    // Each word in FParAttrVal holds the code in its top 8 bits and the value in its low 24 bits.
    TQzRTFProps* props = FRTFProps;
    for (std::uint32_t w : Own().FParAttrVal) {
        const int code = static_cast<int>(w >> 24);
        const int v = SignExtend24(w);
        // Both codes hold names. Next is written separately by AGetQzSS, and an unresolved base
        // style is never written.
        if (code == QzAT_NextStyleName || code == QzAT_UnresolvedBaseStyle) continue;
        // With onlyUsePTag every code is written as P<code>:<value>. The one exception is
        // NumberTEXT, which is still written by its text when props exist.
        if (onlyUsePTag) {
            if (code == QzAT_NumberTEXT && props) {
                out += "NumberTextW:" + QzQuote(Utf16ToUtf8(props->ANumberToString(v)));
            } else {
                out += "P" + std::to_string(code) + ":" + std::to_string(v) + ";";
            }
            continue;
        }
        // With a code list, only the codes in it count. Without one, paragraph codes (above
        // QzCharAttrCodes) always count, and character codes count only when charAttr is set.
        const bool listed = codeList ? std::find(codeList->begin(), codeList->end(), code) != codeList->end()
                                     : (code > QzCharAttrCodes || charAttr);
        // Codes missing from a given list are dropped. Without a list, unlisted character codes
        // are not dropped; they are written in the generic P form below.
        if (codeList && !listed) continue;
        // The P form is used when the code has no name, is not listed, or there are no props to
        // resolve fonts, colors or strings.
        if (code > QzAT_MaxNamedCode || !listed || !props) {
            out += "P" + std::to_string(code) + ":" + std::to_string(v) + ";";
            continue;
        }
        const TQzExpectedValueForCode kind = QzCodeKind(code);
        std::string value;
        std::string label(CodeLabel(code, abbreviated));
        // An unknown font index falls back to the generic form, so the number survives a read
        // back.
        if (code == QzAT_CharFont) {
            const std::u16string font = props->GetFontName(v);
            if (font.empty()) {
                out += "P" + std::to_string(code) + ":" + std::to_string(v) + ";";
                continue;
            }
            value = QzQuote(Utf16ToUtf8(font));
        } else if (code == QzAT_NumberTEXTB || code == QzAT_NumberTEXTA) {
            // These two text codes are cut to kNumberTextCut UTF-16 units before writing.
            value = QzQuote(Utf16ToUtf8(QzCut(props->ANumberToString(v), kNumberTextCut)));
        } else if (code == QzAT_NumberTEXT) {
            // NumberTEXT always uses this label, whatever abbreviated says. The reader matches it
            // without regard to case.
            label = "NumberTextW";
            value = QzQuote(Utf16ToUtf8(props->ANumberToString(v)));
        } else if (kind == qzexCOLOR) {
            // The stored value is a color table index. It is written as a color identifier, which
            // the reader's Ident branch maps back through ASetColorString.
            value = QzColorToIdent(props->GetColor(v));
        } else if (kind == qzexSTRING) {
            // For string kinds, v is a handle that ANumberToString turns back into text.
            value = QzQuote(Utf16ToUtf8(props->ANumberToString(v)));
        } else {
            // All other kinds are written as the decimal of the sign-extended value.
            value = std::to_string(v);
        }
        out += label + ":" + value + ";";
    }
}

namespace {
// fill and color start at 0, and a TabFill or TabFillColor pair is written only when they change
// and before the tab it applies to. ASetQzSS keeps the same running state from 0, so the order of
// the output matters. In generic mode each raw tab word is written as "Tab:", which TabstopSetWord
// takes back.
void WriteTabs(const TQzTextStyle& s, TQzRTFProps* props, bool generic, std::string& out) {
    int fill = 0, color = 0;
    for (int i = 0; i < s.TabstopCount(); ++i) {
        const std::uint32_t w = s.TabstopWord(i);
        if (generic) {
            out += "Tab:" + std::to_string(w) + ";";
            continue;
        }
        int pos = 0, fillColor = 0;
        TTabKind kind = tkLeft;
        TTabFill fillMode = tkNoFill;
        s.TabstopGet(i, pos, kind, fillMode, fillColor);
        if (fillMode != fill) {
            fill = fillMode;
            out += "TabFill:" + std::to_string(fill) + ";";
        }
        if (fillColor != color) {
            color = fillColor;
            // The color is written by value, not by index. The reader adds it to the color table
            // again, so the index may differ. Without props, clNone is written, and the reader
            // turns that into index 0.
            out += "TabFillColor:" + QzColorToIdent(props ? props->GetColor(color) : clNone) + ";";
        }
        out += std::string(TabName(kind)) + ":" + std::to_string(pos) + ";";
    }
}
}  // namespace

// The output order is Name, Style, Next, then the codes, then the tabs.
std::string TQzTextStyle::AGetQzSS(bool names, bool charAttr, bool tabAttr, bool onlyUsePTag, bool abbreviated) const {
    std::string out;
    if (names) {
        if (!GetName().empty()) out += "Name:" + QzQuote(Utf16ToUtf8(GetName())) + ";";
        // The base style is looked up only when props exist, and it is written only when it is not
        // the style itself.
        const TQzTextStyle* base = FRTFProps ? Own().ABaseStyle() : nullptr;
        if (base && base != this) out += "Style:" + QzQuote(Utf16ToUtf8(base->GetName())) + ";";
        if (AHasAttrib(QzAT_NextStyleName)) out += "Next:" + QzQuote(AGetStringProp(QzAT_NextStyleName)) + ";";
    }
    WriteCodes(out, charAttr, onlyUsePTag, abbreviated, nullptr);
    if (tabAttr) WriteTabs(*this, FRTFProps, onlyUsePTag, out);
    return out;
}

// Names are always written in full because abbreviated is false, tabs are never in generic form,
// and the list alone decides which codes appear.
std::string TQzTextStyle::AGetQzSS(bool names, bool tabAttr, const std::vector<int>& codeList) const {
    std::string out;
    if (names && !GetName().empty()) out += "Name:" + QzQuote(Utf16ToUtf8(GetName())) + ";";
    WriteCodes(out, true, false, false, &codeList);
    if (tabAttr) WriteTabs(*this, FRTFProps, false, out);
    return out;
}

void TQzTextStyle::ASetQzSS(std::u16string_view text, bool merge, bool abbreviated, bool overrideValues) {
    // The UTF-16 text is converted to UTF-8 and parsed by the overload below.
    ASetQzSS(Utf16ToUtf8(text), merge, abbreviated, overrideValues);
}

void TQzTextStyle::ASetQzSS(std::string_view utf8, bool merge, bool abbreviated, bool overrideValues) {
    // Only a plain set starts from empty. With merge or overrideValues, existing values stay and
    // each pair read overwrites its own code.
    if (!merge && !overrideValues) Clear();
    // This running state carries from one pair to the next and applies to every following
    // TabL/R/C/D/Bar pair, mirroring WriteTabs.
    int tabFill = 0, tabColor = 0;
    TQzPropPairReader reader(utf8);
    TQzPropPair pair;
    while (reader.Next(pair)) {
        const std::string& name = pair.name;
        if (pair.kind == TQzPropPair::Quoted) {
            std::u16string value = Utf8ToUtf16(pair.value);
            // Only single-quoted NumberText values are cut. A double-quoted one keeps its full
            // length.
            if (pair.quote == '\'' && (EqualsAsciiNoCase(name, "NumberTextW") || EqualsAsciiNoCase(name, "NumberTextA") ||
                                       EqualsAsciiNoCase(name, "NumberTextB"))) {
                value = QzCut(value, kNumberTextCut);
            }
            // Name, Style and Next are matched with case, while the NumberText names are matched
            // without it.
            if (name == "Name") {
                if (!merge && !(FStyleProps & qzstyDontChangeName)) StoreName(value);
            } else if (name == "Style") {
                // On merge the base style is left as it is.
                if (merge) continue;
                const TQzTextStyle* s = FRTFProps ? FRTFProps->ParStyles().FindByName(value) : nullptr;
                bool set = false;
                if (s) {
                    try {
                        // ASetBaseStyle raises Error when the base would close a loop. That error
                        // is caught below, and the base is then cleared.
                        ASetBaseStyle(s);
                        set = true;
                    } catch (const Error&) {
                        // a base that would close a loop is dropped
                    }
                }
                // Setting 0 clears the base when no style of that name exists or when the loop was
                // refused.
                if (!set) Own().FStyle = 0;
                // The name is kept only when no style by that name exists, so a style that would
                // close a loop is not remembered. WriteCodes never writes this code back.
                if (!s && !value.empty()) ASetStringPropW(QzAT_UnresolvedBaseStyle, value);
            } else if (name == "Next") {
                if (!merge) ASetStringPropW(QzAT_NextStyleName, value);
            } else if (EqualsAsciiNoCase(name, "NumberTextW")) {
                // The text is stored as a handle from AStringToNumber. Without props the pair is
                // dropped.
                if (FRTFProps) ASet(QzAT_NumberTEXT, FRTFProps->AStringToNumber(value));
            } else if (const int code = QzCodeByName(name, abbreviated); code == QzAT_CharFont) {
                // QzCodeByName returns 0 for an unknown name, and an unknown quoted name is
                // ignored by the next branch.
                ASetFontName(value);
            } else if (code > 0 && FRTFProps) {
                // Any other quoted value on a named code is stored as a string handle.
                ASet(code, FRTFProps->AStringToNumber(value));
            }
        } else if (pair.kind == TQzPropPair::Number) {
            const auto parsed = QzParseInt(pair.value);
            // A value judged Number that fails to parse, such as "12abc" or one too large for
            // int64, is skipped.
            if (!parsed) continue;
            const std::int64_t v = *parsed;
            // Every branch below uses this int except "Tab", which casts the full parsed value to
            // 32 bits so that tab words above INT_MAX survive.
            const int iv = static_cast<int>(v);
            // The generic P form is tried first, so "P5" never goes through the name lookup.
            if (const int g = GenericCode(name)) {
                ASet(g, iv);
            } else if (name == "TabFill") {
                // Only the low 3 bits are kept. Example: 9 becomes 1.
                tabFill = iv & 7;
            } else if (name == "Tab") {
                TabstopSetWord(static_cast<std::uint32_t>(v));
            } else if (name == "TabL" || name == "TabR" || name == "TabC" || name == "TabD") {
                const TTabKind kind = name == "TabL" ? tkLeft : name == "TabR" ? tkRight : name == "TabC" ? tkCenter : tkDecimal;
                // Each tab takes the fill and fill color most recently read, or 0 if none was
                // given.
                TabstopAdd(iv, kind, static_cast<TTabFill>(tabFill), tabColor);
            } else if (name == "TabBar") {
                TabstopAdd(iv, tkBarTab, static_cast<TTabFill>(tabFill), tabColor);
            } else if (const int code = QzCodeByName(name, abbreviated)) {
                ASet(code, iv);
            }
        } else {
            if (name == "TabFillColor") {
                const TColor c = QzColorFromName(pair.value, clNone);
                // An unknown color name, or missing props, gives index 0. Otherwise the color is
                // added to the props color table and its index is used.
                tabColor = c == clNone || !FRTFProps ? 0 : FRTFProps->AddColor(c);
            } else if (const int code = QzCodeByName(name, abbreviated)) {
                // Any other identifier on a named code is passed as a color string.
                ASetColorString(code, Utf8ToUtf16(pair.value));
            }
        }
    }
}

// ---------------------------------------------------------------- character attributes

std::string TQzAbstractCharAttrInterface::WriteText(int lastCode, bool onlyUsePTag, bool abbreviated) {
    // The text is built in UTF-16 and encoded to the system code page at the end. ASetQzSS decodes
    // with the same code page.
    std::u16string out;
    TQzRTFProps* props = Props();
    // Codes are visited in ascending order, and only those for which GetIntValue reports a value
    // are written.
    for (int code = 1; code <= lastCode; ++code) {
        int v = 0;
        if (!GetIntValue(code, v)) continue;
        std::string label = onlyUsePTag ? "P" + std::to_string(code) : std::string(CodeLabel(code, abbreviated));
        std::u16string value;
        // With onlyUsePTag, or without props, every value is written as a number. Without props
        // the label is still the named one.
        if (onlyUsePTag || !props) {
            value = Utf8ToUtf16(std::to_string(v));
        } else if (code == QzAT_CharFont) {
            const std::u16string font = props->GetFontName(v);
            if (font.empty()) {
                // An unknown font index is written as "P1" with its number. On reading,
                // GenericCode maps "P1" to code 1.
                label = "P1";
                value = Utf8ToUtf16(std::to_string(v));
            } else {
                value = Utf8ToUtf16(QzQuote(Utf16ToUtf8(font)));
            }
        } else if (QzCodeKind(code) == qzexCOLOR) {
            // Colors are written as identifiers, which ASetQzSS reads back through its Ident
            // branch.
            value = Utf8ToUtf16(QzColorToIdent(props->GetColor(v)));
        } else {
            value = Utf8ToUtf16(std::to_string(v));
        }
        out += Utf8ToUtf16(label) + u":" + value + u";";
    }
    return CodePage::System().Encode(out);
}

std::string TQzAbstractCharAttrInterface::AGetQzSS(bool onlyUsePTag, bool abbreviated) {
    // Covers codes 1 through QzCharAttrCodes.
    return WriteText(QzCharAttrCodes, onlyUsePTag, abbreviated);
}

std::string TQzAbstractCharAttrInterface::AGetQzSSNoCharSheets(bool abbreviated) {
    // Stops one code short of QzCharAttrCodes and never uses the generic form.
    return WriteText(QzCharAttrCodes - 1, false, abbreviated);
}

void TQzAbstractCharAttrInterface::ASetQzSS(std::string_view text, bool merge, bool abbreviated) {
    if (!merge) Clear();
    // The text arrives in the system code page and is decoded and converted to UTF-8 for the pair
    // reader.
    const std::string utf8 = Utf16ToUtf8(CodePage::System().Decode(text));
    // The mask and ON state are gathered over all pairs and applied only after the loop, so the
    // order of the two pairs does not matter.
    int mask = 0, on = 0;
    bool hasMask = false, hasOn = false;
    TQzPropPairReader reader(utf8);
    TQzPropPair pair;
    while (reader.Next(pair)) {
        int code = GenericCode(pair.name);
        if (code == 0) code = QzCodeByName(pair.name, abbreviated, 127);
        // Unknown names (code 0) and codes outside the character range are skipped.
        if (code < 1 || code > QzCharAttrCodes) continue;
        if (pair.kind == TQzPropPair::Quoted) {
            // Any quoted value is taken as a font name, whatever code it was written under.
            SetFontName(Utf8ToUtf16(pair.value));
        } else if (pair.kind == TQzPropPair::Ident) {
            // Any identifier value is passed as a color string for its code.
            SetColorStringValue(code, Utf8ToUtf16(pair.value));
        } else if (const auto v = QzParseInt(pair.value)) {
            // A written 0 is a value (font 0, ANSI charset, "CharStyleON:0" switching bits
            // off): the writer lists only codes that are set, so nothing is dropped.
            if (code == QzAT_CharStyleMask) {
                // Only the low 16 bits are kept, for both the mask and the ON state.
                mask = static_cast<int>(*v & 0xFFFF);
                hasMask = true;
            } else if (code == QzAT_CharStyleON) {
                on = static_cast<int>(*v & 0xFFFF);
                hasOn = true;
            } else if (*v >= 0 && *v <= 65535) {
                // Any other number outside 0..65535, a negative one included, is dropped.
                SetIntValue(code, static_cast<int>(*v));
            }
        }
    }
    // Without either style pair, the style bits are left as they are.
    if (!hasMask && !hasOn) return;
    if (!hasMask) mask = on;  // a state without a mask defines the bits it switches on
    if (merge) {
        // On merge, SetCharStyles combines the mask and ON bits with the existing state.
        SetCharStyles(mask, on);
        return;
    }
    // On a plain set, a zero mask switches no bits, so nothing is stored.
    if (mask == 0) return;
    SetIntValue(QzAT_CharStyleMask, mask);
    // With only a mask given, every masked bit is stored as on. Example: "CharStyleMask:6" alone
    // stores mask 6 and ON 6.
    SetIntValue(QzAT_CharStyleON, hasOn ? on : mask);
}

}  // namespace lumvex
