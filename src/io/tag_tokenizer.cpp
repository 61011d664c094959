// The tag tokenizer: name, attributes, comments, declarations and CDATA sections of one tag.
#include "io/tag_tokenizer.h"

#include <charconv>
#include <climits>

#include "base/code_page.h"
#include "base/unicode.h"

namespace lumvex {

namespace {

// Only 'A' to 'Z' change, by adding 32; for example 'Q' (0x51) becomes 'q' (0x71), and all other
// code units pass through unchanged.
char16_t AsciiLower(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string AsciiLower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = AsciiLower(c);
    return out;
}

// Compares ASCII-only without case, so strings of different length are never equal; used for
// fragment markers, flag values and ParamStringInArray.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Accepts letters, '-', '_' and '.', plus ':' only when namespace prefixes are expected; digits
// are not accepted, so an attribute name stops at the first digit.
bool IsAttrNameChar(int c, bool prefix) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.' ||
           (prefix && c == ':');
}

// Writes one code point as UTF-16. Values above 0x10FFFF and lone surrogates become U+FFFD. For
// example, U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00
// + 0x200).
void AppendScalar(std::u16string& out, char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    if (ch >= 0x10000) {
        ch -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (ch >> 10));
        out += static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
    } else {
        out += static_cast<char16_t>(ch);
    }
}

// Removes one pair of quotes only when both ends hold the same quote character; a lone quote such
// as in "a' is kept as it is.
std::u16string StripQuotes(std::u16string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::u16string(v.substr(1, v.size() - 2));
    return std::u16string(v);
}

}  // namespace

// Reading state of one ReadCreate call.
struct TQzCustomHTMLTag::TReadState {
    TQzInputBuffer& in;
    const TQzTagReadMode& mode;
    // Get counts only characters that were really read, and Unget subtracts what UnreadChars
    // reports. End of input therefore never changes the count, and ReadCreate can push back
    // exactly this many characters.
    int consumed = 0;  // characters read since "<" (for pushing a non-tag back)

    int Get() {
        const int c = in.ReadChar();
        if (c >= 0) ++consumed;
        return c;
    }
    void Unget(int c, int n = 1) {
        if (c >= 0) consumed -= in.UnreadChars(n);
    }
    // A character of a value: in UTF-8 mode one multi-byte sequence becomes one character.
    void GetValueChar(int c, std::u16string& out) {
        // The value is combined only for lead bytes 0xC2 to 0xF4 when the buffer reads single
        // bytes; anything else is appended as a single code unit.
        if (!mode.NowUTF8 || c < 0xC2 || c > 0xF4 || in.CharUnit() != TQzCharUnit::cuByte) {
            out += static_cast<char16_t>(c);
            return;
        }
        // The lead byte sets how many continuation bytes follow, and the mask keeps its payload
        // bits. For example, C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t ch = static_cast<char32_t>(c & (0x3F >> extra));
        for (int i = 0; i < extra; ++i) {
            const int t = Get();
            if (t < 0x80 || t > 0xBF) {  // broken sequence: the lead byte stands alone
                Unget(t);
                out += static_cast<char16_t>(c);
                for (int k = 0; k < i; ++k) Unget(0);  // re-read the continuation bytes as they are
                return;
            }
            ch = (ch << 6) | static_cast<char32_t>(t & 0x3F);
        }
        AppendScalar(out, ch);
    }
};

// FValues and FParamNames are parallel, so they are always cleared together; the type falls back
// to qzttNoTag.
void TQzCustomHTMLTag::Clear() {
    FValues.clear();
    FParamNames.clear();
    FName.clear();
    FNameLowercase.clear();
    FTyp = qzttNoTag;
}

void TQzCustomHTMLTag::SetName(std::u16string_view name) {
    FName = name;
    // NameEqual compares against this stored lower-case copy, so every name change must go through
    // SetName.
    FNameLowercase = ToLowerFull(name);
}

void TQzCustomHTMLTag::ReadCreate(TQzInputBuffer& in, const TQzTagReadMode& mode) {
    Clear();
    TReadState s{in, mode};
    int c = s.Get();
    // Any first character other than '/', '?' or '!' begins the name of an opening tag.
    FTyp = qzttOpening;
    if (c == '/') {
        FTyp = qzttClosing;
        c = s.Get();
    } else if (c == '?') {
        FTyp = qzttProcessing;
        c = s.Get();
    } else if (c == '!') {
        const int c1 = s.Get();
        if (c1 == '-') {
            const int c2 = s.Get();
            if (c2 == '-') return ReadComment(s);
            // Only c2 is pushed back; the '-' already read is restored by the unread below.
            s.Unget(c2);
        } else if (c1 == '[') {
            bool cdata = true;
            // The string_view has no terminator, so exactly the six characters "CDATA[" are
            // compared.
            for (char want : std::string_view("CDATA[")) {
                const int k = s.Get();
                if (k != want) {
                    s.Unget(k);
                    cdata = false;
                    break;
                }
            }
            if (cdata) return ReadCData(s);
        }
        // Everything after "<!" is the declaration's text.
        s.in.UnreadChars(s.consumed - 1);
        s.consumed = 1;
        return ReadDeclaration(s);
    }
    ReadName(s, c);
    // An empty name, as in "< " or "<>", or one longer than 50 characters, is not a tag:
    // everything consumed is pushed back and Clear leaves the type at qzttNoTag.
    if (FName.empty() || static_cast<int>(FName.size()) > kMaxNameLength) {
        in.UnreadChars(s.consumed);
        Clear();
        return;
    }
    ReadAttributes(s);
}

void TQzCustomHTMLTag::ReadName(TReadState& s, int c) {
    std::u16string name;
    while (c > 32 && c != '!' && c != '/' && c != '>' && c != '\\') {
        name += static_cast<char16_t>(c);
        // The 51st character stays consumed, without Unget, so that ReadCreate's push-back of
        // consumed characters restores it together with the rest.
        if (static_cast<int>(name.size()) > kMaxNameLength) break;  // no tag; the rest is text
        c = s.Get();
    }
    if (static_cast<int>(name.size()) <= kMaxNameLength) s.Unget(c);
    // In byte mode, a name read byte by byte is rebuilt from UTF-8 only when it has non-ASCII
    // bytes that form valid UTF-8; for example, C3 A9 becomes "é". Otherwise the bytes are kept
    // one per character.
    if ((s.mode.OptUTF8 || s.mode.NowUTF8) && s.in.CharUnit() == TQzCharUnit::cuByte) {
        std::string bytes;
        bool plain = true;
        for (char16_t ch : name) {
            bytes += static_cast<char>(ch);
            plain = plain && ch < 0x80;
        }
        if (!plain && IsValidUtf8(bytes)) name = Utf8ToUtf16(bytes);
    }
    SetName(name);
}

void TQzCustomHTMLTag::ReadAttributes(TReadState& s) {
    const bool prefix = s.mode.ExpectPrefix;
    for (;;) {
        int c = s.Get();
        if (c < 0 || c == '>') return;
        if (c <= 32) continue;
        // "/>" ends the tag and turns only an opening tag into qzttEmpty; "?>" ends only a
        // processing instruction. A slash that is not followed by '>' is skipped.
        if (c == '/' || (c == '?' && FTyp == qzttProcessing)) {
            const int d = s.Get();
            if (d == '>') {
                if (c == '/' && FTyp == qzttOpening) FTyp = qzttEmpty;
                return;
            }
            s.Unget(d);
            continue;
        }
        if (!IsAttrNameChar(c, prefix)) continue;  // stray character: skipped
        std::u16string name;
        while (IsAttrNameChar(c, prefix)) {
            // Names are lowercased in ASCII and cut to kMaxNameLength characters, but the loop
            // still consumes the whole name.
            if (static_cast<int>(name.size()) < kMaxNameLength) name += AsciiLower(static_cast<char16_t>(c));
            c = s.Get();
        }
        while (c >= 0 && c <= 32) c = s.Get();
        std::u16string value;
        if (c == '=') {
            c = s.Get();
            while (c >= 0 && c <= 32) c = s.Get();
            if (c == '"' || c == '\'') {
                const int quote = c;
                value += static_cast<char16_t>(c);
                // Quoted values keep their quotes in the raw value. A quote that is never closed
                // makes the value run to the end of the input.
                for (c = s.Get(); c >= 0 && c != quote; c = s.Get()) s.GetValueChar(c, value);
                if (c == quote) value += static_cast<char16_t>(c);
            } else {
                if (c == '[') {
                    const int d = s.Get();
                    if (d == '[') {
                        ReadBracketValue(s, value);
                        // -2 is a sentinel that differs from any read result, so ReadPlainValue is
                        // skipped after a bracketed value.
                        c = -2;  // done
                    } else {
                        // A single '[' begins a plain value, and reading continues with the
                        // character after it.
                        value = u"[";
                        c = d;
                    }
                }
                if (c != -2) ReadPlainValue(s, c, value);
            }
            // In the UTF-8 modes, surrounding double quotes are dropped from the stored value;
            // single quotes stay.
            if ((s.mode.OptUTF8 || s.mode.NowUTF8) && value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
        } else {
            s.Unget(c);
        }
        // The size check requires a non-empty prefix after "xmlns:". The name is already
        // lowercased, so the prefix passed on is lower case too.
        if (prefix && name.size() > 6 && name.compare(0, 6, u"xmlns:") == 0)
            NamespaceFound(std::u16string_view(name).substr(6), StripQuotes(value));
        AddParam(name, value);
    }
}

void TQzCustomHTMLTag::ReadBracketValue(TReadState& s, std::u16string& value) {
    // [[ ... ]] taken whole, nested pairs counted.
    value = u"[[";
    // A pair is reset to 0 once it is counted, so "[[[" counts one opening pair and a lone '['.
    // For example, "[[a]]" ends when the second ']' brings depth to 0, and the value keeps both
    // closing brackets.
    int depth = 1, last = 0;
    for (int c; depth > 0 && (c = s.Get()) >= 0;) {
        s.GetValueChar(c, value);
        if (c == '[' && last == '[') { ++depth; c = 0; }
        else if (c == ']' && last == ']') { --depth; c = 0; }
        last = c;
    }
}

void TQzCustomHTMLTag::ReadPlainValue(TReadState& s, int c, std::u16string& value) {
    // Up to a blank or ">"; a "/" (or "?" of a processing instruction) right before ">" ends it.
    while (c > 32 && c != '>') {
        // The '/' or '?' is only peeked at and then pushed back. For example, href=a/b/> yields
        // "a/b", and ReadAttributes then sees "/>".
        if (c == '/' || (c == '?' && FTyp == qzttProcessing)) {
            const int d = s.Get();
            s.Unget(d);
            if (d == '>') break;
        }
        s.GetValueChar(c, value);
        c = s.Get();
    }
    // The blank or '>' that ended the value is returned to the input for ReadAttributes.
    s.Unget(c);
}

void TQzCustomHTMLTag::ReadComment(TReadState& s) {
    FTyp = qzttComment;
    SetName(u"!--");
    std::u16string text;
    std::u16string piece;
    int dashes = 0;
    for (int c = s.Get(); c >= 0; c = s.Get()) {
        // Any run of two or more dashes followed by '>' closes the comment, so "--->" ends it too.
        if (c == '>' && dashes >= 2) {
            piece.resize(piece.size() - 2);  // the "--" of the end mark
            break;
        }
        dashes = c == '-' ? dashes + 1 : 0;
        piece += static_cast<char16_t>(c);
        if (text.size() <= 64) text += static_cast<char16_t>(c);
        // A full piece is stored with an empty name once 1001 characters are held. The last two
        // stay behind, so the final resize can always remove the end mark's dashes.
        if (static_cast<int>(piece.size()) == kCommentPiece + 2) {  // keep the last two: they may be the "--"
            FValues.push_back(piece.substr(0, kCommentPiece));
            FParamNames.emplace_back();
            piece.erase(0, kCommentPiece);
        }
    }
    if (!piece.empty()) {
        FValues.push_back(piece);
        FParamNames.emplace_back();
    }
    // The fragment markers are recognised only in a comment short enough to fit one piece, after
    // trimming blanks and control characters at both ends.
    if (FValues.size() == 1) {
        std::u16string_view t = FValues[0];
        while (!t.empty() && t.front() <= 32) t.remove_prefix(1);
        while (!t.empty() && t.back() <= 32) t.remove_suffix(1);
        if (EqualNoCase(t, u"startfragment")) FTyp = qzttStartFragment;
        else if (EqualNoCase(t, u"endfragment")) FTyp = qzttEndFragment;
    }
}

void TQzCustomHTMLTag::ReadDeclaration(TReadState& s) {
    FTyp = qzttComment;
    SetName(u"!");
    std::u16string piece;
    // The first '>' ends the declaration, even inside quotes; the text is stored in 999-character
    // pieces with empty names.
    for (int c = s.Get(); c >= 0 && c != '>'; c = s.Get()) {
        piece += static_cast<char16_t>(c);
        if (static_cast<int>(piece.size()) == kCommentPiece) {
            AddParam({}, piece);
            piece.clear();
        }
    }
    if (!piece.empty()) AddParam({}, piece);
}

void TQzCustomHTMLTag::ReadCData(TReadState& s) {
    FTyp = qzttCData;
    SetName(u"![CDATA[");
    std::u16string text;
    for (int c = s.Get(); c >= 0; c = s.Get()) {
        s.GetValueChar(c, text);
        // The end mark is checked only when '>' arrives, against the text built so far, and then
        // removed from it.
        if (c == '>' && text.size() >= 3 && text.compare(text.size() - 3, 3, u"]]>") == 0) {
            text.resize(text.size() - 3);
            break;
        }
    }
    AddParam({}, text);
}

// The query is lowercased like the stored names and searched in order, so with duplicate names the
// first one wins. An empty name matches the first text piece of a comment, declaration or CDATA
// section.
int TQzCustomHTMLTag::ParamIndex(std::u16string_view name) const {
    const std::u16string lower = AsciiLower(name);
    for (std::size_t i = 0; i < FParamNames.size(); ++i)
        if (FParamNames[i] == lower) return static_cast<int>(i);
    return -1;
}

std::u16string TQzCustomHTMLTag::ParamRawValue(int index) const {
    if (index < 0 || index >= ParamCount()) return {};
    return FValues[static_cast<std::size_t>(index)];
}

std::u16string TQzCustomHTMLTag::GetParam(int index) const {
    if (index < 0 || index >= ParamCount()) return {};
    return FParamNames[static_cast<std::size_t>(index)] + u"=" + FValues[static_cast<std::size_t>(index)];
}

std::u16string TQzCustomHTMLTag::ParamStringValue(int index) const { return StripQuotes(ParamRawValue(index)); }

std::u16string TQzCustomHTMLTag::ParamString(std::u16string_view name, std::u16string_view def) const {
    const int i = ParamIndex(name);
    return i < 0 ? std::u16string(def) : ParamStringValue(i);
}

int TQzCustomHTMLTag::ParamValue(std::u16string_view name, int def) const {
    const int i = ParamIndex(name);
    if (i < 0) return def;
    std::u16string v = ParamStringValue(i);
    std::string ascii;
    int base = 10;
    std::size_t start = 0;
    if (!v.empty() && v[0] == '$') {
        base = 16;
        start = 1;
    } else {
        // Decimal text is cut after its last digit, so "12px" gives 12. A non-digit inside the
        // number, as in "1.5" or "px12", makes from_chars stop early, and def is returned.
        const auto last = v.find_last_of(u"0123456789");
        if (last == std::u16string::npos) return def;
        v.resize(last + 1);
    }
    for (std::size_t k = start; k < v.size(); ++k) {
        if (v[k] > 127) return def;
        ascii += static_cast<char>(v[k]);
    }
    if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, base);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || ascii.empty()) return def;
    // Hex values up to 0xFFFFFFFF wrap into int, so "$FFFFFFFF" gives -1; larger hex values and
    // out-of-range decimal values give def.
    if (base == 16 && value <= 0xFFFFFFFFLL) return static_cast<int>(static_cast<std::uint32_t>(value));
    if (value < INT_MIN || value > INT_MAX) return def;
    return static_cast<int>(value);
}

bool TQzCustomHTMLTag::ParamEqual(std::u16string_view name, std::u16string_view value) const {
    const int i = ParamIndex(name);
    return i >= 0 && EqualNoCase(ParamStringValue(i), value);
}

bool TQzCustomHTMLTag::ParamEqualsTrue(std::u16string_view name) const {
    return ParamEqual(name, u"1") || ParamEqual(name, u"true");
}

bool TQzCustomHTMLTag::ParamEqualsFalse(std::u16string_view name) const {
    return ParamEqual(name, u"0") || ParamEqual(name, u"false");
}

int TQzCustomHTMLTag::ParamStringInArray(std::u16string_view name, const std::vector<std::u16string_view>& values) const {
    const int i = ParamIndex(name);
    if (i < 0) return -1;
    const std::u16string v = ParamStringValue(i);
    for (std::size_t k = 0; k < values.size(); ++k)
        if (EqualNoCase(v, values[k])) return static_cast<int>(k);
    return -1;
}

namespace {

bool LookupEntity(std::u16string_view name, char32_t& ch) {
    static constexpr struct { std::u16string_view name; char32_t ch; } kXml[] = {
        {u"amp", '&'}, {u"lt", '<'}, {u"gt", '>'}, {u"quot", '"'}, {u"apos", '\''}, {u"nbsp", 0xA0},
    };
    for (const auto& e : kXml)
        if (e.name == name) { ch = e.ch; return true; }
    // Without an installed OnNamedEntity hook, only the five XML names and "nbsp" are known.
    return TQzCustomHTMLTag::OnNamedEntity && TQzCustomHTMLTag::OnNamedEntity(name, ch);
}

// The character reference at text[i] ("&...;"): its character and length, or false.
bool ParseReference(std::u16string_view text, std::size_t i, char32_t& ch, std::size_t& len) {
    const std::size_t semi = text.find(u';', i + 1);
    // The ';' must lie within 32 characters of the '&'. For example, "&#x41;" has its ';' 5
    // characters on, so the body is "#x41", len is 6, and the value is 0x41.
    if (semi == std::u16string_view::npos || semi - i > 32) return false;
    const std::u16string_view body = text.substr(i + 1, semi - i - 1);
    len = semi - i + 1;
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        std::string digits;
        for (char16_t d : body.substr(hex ? 2 : 1)) {
            if (d > 127) return false;
            digits += static_cast<char>(d);
        }
        unsigned long value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // Values above 0x10FFFF are rejected here; surrogate values pass and AppendScalar turns
        // them into U+FFFD.
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || value > 0x10FFFF) return false;
        ch = static_cast<char32_t>(value);
        return true;
    }
    return !body.empty() && LookupEntity(body, ch);
}

int Hex(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void FlushBytes(std::string& bytes, std::u16string& out) {
    if (bytes.empty()) return;
    // A run of escaped bytes is decoded as a whole. For example, "%C3%A9" is valid UTF-8 and gives
    // "é", while a lone "%E9" is not and goes through the system code page.
    out += IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : CodePage::System().Decode(bytes);
    bytes.clear();
}

}  // namespace

std::u16string TQzCustomHTMLTag::NormalizedParamString(std::u16string_view name, std::u16string_view def) const {
    const int idx = ParamIndex(name);
    if (idx < 0) return std::u16string(def);
    const std::u16string text = ParamStringValue(idx);
    std::u16string out;
    std::string bytes;  // a run of %XX escapes
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        // Escapes are tried first and need two hex digits after '%', so "%25" gives the byte 0x25
        // rather than being treated as "%%".
        if (c == '%' && i + 2 < text.size() + 0 && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            bytes += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 3;
            continue;
        }
        // Any other character ends the byte run, so the bytes are decoded before it is appended.
        FlushBytes(bytes, out);
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += u'%';
            i += 2;
            continue;
        }
        char32_t ch = 0;
        std::size_t len = 0;
        if (c == '&' && ParseReference(text, i, ch, len)) {
            AppendScalar(out, ch);
            i += len;
            continue;
        }
        out += c;
        ++i;
    }
    FlushBytes(bytes, out);
    return out;
}

void TQzCustomHTMLTag::AddParam(std::u16string_view name, std::u16string_view value) {
    // Only names are lowercased; values are stored exactly as given.
    FParamNames.push_back(AsciiLower(name));
    FValues.emplace_back(value);
}

void TQzCustomHTMLTag::AssignParamsTo(std::vector<std::u16string>& strings) const {
    // Lines are appended to what strings already holds, with raw values, quotes included.
    for (int i = 0; i < ParamCount(); ++i) strings.push_back(GetParam(i));
}

}  // namespace lumvex
