// The vocabulary of the native format: flag bits, element names and the escaping of values and text.
#include "io/native/native_format.h"

#include <array>
#include <cstdio>

#include "base/code_page.h"
#include "base/unicode.h"

namespace lumvex {

namespace {

// The table is built once, on first use, from code page 1252 and maps each of the 256 bytes to its
// character for both the writer and the reader.
const std::array<char16_t, 256>& Cp1252Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        const CodePage& cp = CodePage::FromNumber(1252);
        for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = cp.CharOf(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

void AppendEntity(std::string& out, std::uint32_t code) {
    char buf[16];
    // snprintf writes the code in decimal, so 233 becomes "&#233;". The 16-byte buffer holds any
    // 32-bit value with the delimiters.
    const int n = std::snprintf(buf, sizeof buf, "&#%u;", code);
    out.append(buf, static_cast<std::size_t>(n));
}

// The byte a character of a decoded value stands for, or -1 when it stands for none.
int ByteOf(char16_t c) {
    // Characters below 0x80 and in 0xA0..0xFF are their own byte. Only the table entries for bytes
    // 0x80..0x9F are searched backwards for a match.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    const auto& t = Cp1252Table();
    for (int b = 0x80; b < 0xA0; ++b)
        if (t[static_cast<std::size_t>(b)] == c) return b;
    return -1;
}

}  // namespace

char16_t QzNativeCp1252Char(std::uint8_t b) { return Cp1252Table()[b]; }

// With withPageBreak false, paprNewPage is dropped in both directions. For example, paprColMerge
// with paprNewPage gives 2|64=66 with page breaks and 2 without.
std::uint32_t QzNativeModeOf(TParProp flags, bool withPageBreak) {
    std::uint32_t mode = 0;
    for (const TQzNativeModeBit& m : QzNativeModeBits)
        if ((flags & PaprBit(m.flag)) && (withPageBreak || m.flag != paprNewPage)) mode |= m.bit;
    return mode;
}

TParProp QzNativePropsOfMode(std::uint32_t mode, bool withPageBreak) {
    TParProp flags = 0;
    for (const TQzNativeModeBit& m : QzNativeModeBits)
        if ((mode & m.bit) && (withPageBreak || m.flag != paprNewPage)) flags |= PaprBit(m.flag);
    return flags;
}

// The UTF-16 name is compared with each ASCII name character by character. The matching index into
// QzParagraphTypeNames is the paragraph type.
int QzNativeParagraphType(std::u16string_view lowerName) {
    for (std::size_t i = 0; i < std::size(QzParagraphTypeNames); ++i) {
        const std::string_view n = QzParagraphTypeNames[i];
        if (n.size() != lowerName.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k) same = lowerName[k] == static_cast<char16_t>(n[k]);
        if (same) return static_cast<int>(i);
    }
    return -1;
}

void QzNativeAppendQuoted(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Quotes, ampersand, angle brackets and percent are kept out of the literal path, so a
        // value can neither end early nor be read as markup.
        if (c >= 32 && c < 127 && c != '"' && c != '\'' && c != '&' && c != '<' && c != '>' && c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        // A high surrogate followed by a low one becomes one code point. For example, D83D DE00
        // gives 0x1F600 and "&#128512;". A lone surrogate is written as its own code.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendEntity(out, c);
    }
}

void QzNativeAppendPropText(std::string& out, std::string_view bytes) {
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '&': out += "&amp;"; continue;
            case '%': out += "&#37;"; continue;
            // Brackets and quotes are written as numeric entities, so "]]" inside the text cannot
            // end a "[[...]]" value.
            case '"': case '\'': case '[': case ']': AppendEntity(out, b); continue;
            default: break;
        }
        // Control bytes become entities. Bytes above 127 become the entity of their code page 1252
        // character, which ByteOf maps back to the byte on reading.
        if (b < 32) AppendEntity(out, b);
        else if (b < 128) out += ch;
        else AppendEntity(out, QzNativeCp1252Char(b));
    }
}

std::string QzNativePropTextOf(std::u16string_view decoded) {
    std::string bytes;
    bytes.reserve(decoded.size());
    bool allBytes = true;
    for (const char16_t c : decoded) {
        // Every character must map back to a single byte for the byte path. The first one that
        // does not shows the value holds real text.
        const int b = ByteOf(c);
        if (b < 0) {
            allBytes = false;
            break;
        }
        bytes += static_cast<char>(b);
    }
    // The recovered bytes are kept when they form valid UTF-8. Otherwise they are decoded as code
    // page 1252 and converted to UTF-8.
    if (allBytes) return IsValidUtf8(bytes) ? bytes : Utf16ToUtf8(CodePage::FromNumber(1252).Decode(bytes));
    return Utf16ToUtf8(decoded);  // characters beyond the bytes: the value was written as text
}

void QzNativeAppendTextChar(std::string& out, char32_t code) {
    switch (code) {
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '&': out += "&amp;"; return;
        default: break;
    }
    // Unlike element text, quotes also go out as entities here, as do control and non-ASCII codes.
    if (code >= 32 && code < 127 && code != '"' && code != '\'') out += static_cast<char>(code);
    else AppendEntity(out, code);
}

}  // namespace lumvex

namespace lumvex {

namespace {
// Scratch property sets must not reach the undo recorder of the props.
class TUndoPause {
public:
    // The recorder pointer is saved and nulled for the pause's lifetime. The destructor restores
    // it, so changes to scratch sets are not recorded, even when an exception leaves the scope.
    explicit TUndoPause(TQzRTFProps* props) : FProps(props), FSaved(props ? props->_UNDO_RTF_DATA : nullptr) {
        if (FProps) FProps->_UNDO_RTF_DATA = nullptr;
    }
    ~TUndoPause() {
        if (FProps) FProps->_UNDO_RTF_DATA = FSaved;
    }
    TUndoPause(const TUndoPause&) = delete;
    TUndoPause& operator=(const TUndoPause&) = delete;

private:
    TQzRTFProps* FProps;
    IQzUndoRecorder* FSaved;
};
}  // namespace

std::string QzNativeCharAttrText(TQzRTFProps* props, const TQzCharAttr& ca, int lastCode, bool abbreviated) {
    if (ca.Empty()) return {};
    TUndoPause pause(props);
    TQzTextStyle set(props);
    // Only codes 1..lastCode that ca holds are copied, capped at QzCharAttrCodes, into a scratch
    // set whose text form is returned.
    for (int code = 1; code <= lastCode && code <= QzCharAttrCodes; ++code)
        if (ca.Has(code)) set.ASet(code, ca.Get(code));
    return set.AGetQzSS(false, true, false, false, abbreviated);
}

TQzCharAttr QzNativeCharAttrOf(TQzRTFProps* props, std::string_view utf8, bool abbreviated) {
    TQzCharAttr ca;
    if (utf8.empty()) return ca;
    TUndoPause pause(props);
    TQzTextStyle set(props);
    set.ASetQzSS(utf8, false, abbreviated, false);
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        int v = 0;
        // Only values in 0..0xFFFF fit the 16-bit storage of TQzCharAttr, so other values are
        // dropped.
        if (set.AGet(code, v) && v >= 0 && v <= 0xFFFF) ca.Set(code, static_cast<std::uint16_t>(v));
    }
    if (ca.Has(QzAT_CharStyleON) && !ca.Has(QzAT_CharStyleMask)) ca.Set(QzAT_CharStyleMask, ca.Get(QzAT_CharStyleON));
    return ca;
}

}  // namespace lumvex

#include "document/prop_text.h"

namespace lumvex {

namespace {
// These are font-kind codes numbered after the character font itself, and they are the ones
// written as font names.
bool IsOtherFontCode(int code) { return code > QzAT_CharFont && code <= QzAT_MaxNamedCode && QzCodeKind(code) == qzexFONT; }
}  // namespace

std::string QzNativePropsText(const TQzTextStyle& set, bool abbreviated) {
    // Two reserved codes share their abbreviation with an earlier code, which a reader would
    // take: in the abbreviated form they go out by number.
    static constexpr int kSharedAbbreviation[] = {158, 167};
    // The two codes are removed from a copy and appended as "P<code>:<value>;" after the recursive
    // call. The copy no longer holds them, so the recursion stops after one level.
    if (abbreviated && (set.AHasAttrib(kSharedAbbreviation[0]) || set.AHasAttrib(kSharedAbbreviation[1]))) {
        TUndoPause pause(set.RTFProps());
        std::unique_ptr<TQzTextStyle> copy = set.CreateStyleCopy();
        std::string tail;
        for (const int code : kSharedAbbreviation) {
            int v = 0;
            if (!copy->AGet(code, v)) continue;
            tail += "P" + std::to_string(code) + ":" + std::to_string(v) + ";";
            copy->ADel(code);
        }
        return QzNativePropsText(*copy, abbreviated) + tail;
    }
    std::string text = set.AGetQzSS(false, true, true, false, abbreviated);
    TQzRTFProps* props = set.RTFProps();
    bool fonts = false;
    // The scan stops at the first other font code. Without one, or without props to look up names,
    // the text goes out unchanged.
    for (int i = 0, code = 0, v = 0; i < set.ACountAttr() && !fonts; ++i)
        fonts = set._AGetQzAT_GetValue(i, code, v) && IsOtherFontCode(code);
    if (!fonts || !props) return text;
    std::string out;
    TQzPropPairReader reader(text);
    TQzPropPair pair;
    while (reader.Next(pair)) {
        out += pair.name;
        out += ':';
        const int code = QzCodeByName(pair.name, abbreviated);
        std::u16string font;
        // A numeric index in 0..0xFFFFFF is replaced by the quoted font name. An index that yields
        // an empty name keeps the number as written.
        if (IsOtherFontCode(code) && pair.kind == TQzPropPair::Number)
            if (const std::optional<std::int64_t> index = QzParseInt(pair.value); index && *index >= 0 && *index <= 0xFFFFFF)
                font = props->GetFontName(static_cast<int>(*index));
        if (!font.empty())
            out += QzQuote(Utf16ToUtf8(font));
        else if (pair.kind == TQzPropPair::Quoted)
            out += QzQuote(pair.value);
        else
            out += pair.value;
        out += ';';
    }
    return out;
}

void QzNativeSetProps(TQzTextStyle& set, std::string_view utf8, bool abbreviated) {
    set.ASetQzSS(utf8, true, abbreviated, false);
    TQzRTFProps* props = set.RTFProps();
    // The second pass only handles quoted values, so it is skipped when the text holds no
    // apostrophe.
    if (!props || utf8.find('\'') == std::string_view::npos) return;
    TQzPropPairReader reader(utf8);
    TQzPropPair pair;
    while (reader.Next(pair)) {
        if (pair.kind != TQzPropPair::Quoted) continue;
        const int code = QzCodeByName(pair.name, abbreviated);
        // AddFontName yields the font's index in props, so a quoted name becomes a font number of
        // this document.
        if (IsOtherFontCode(code)) set.ASet(code, props->AddFontName(Utf8ToUtf16(pair.value)));
    }
}

}  // namespace lumvex
