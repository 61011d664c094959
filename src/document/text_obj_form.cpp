// The text form of a text object ("Type:12;Mode:9;Name:"x";Source:[[...]];...") and its bracketed values.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "base/unicode.h"
#include "document/paragraph.h"
#include "document/text_obj.h"
#include "document/text_style.h"

namespace lumvex {
namespace {

// 24 bytes hold any 64-bit value with its sign, so to_chars has room for every value.
void AppendInt(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Writes "name:value;", e.g. Pair(out, "Width", 120) appends "Width:120;".
void Pair(std::string& out, const char* name, std::int64_t v) {
    out += name;
    out += ':';
    AppendInt(out, v);
    out += ';';
}

// A text that is empty once its quotes are dropped writes nothing, so a name made only of quotes
// is left out.
void QuotedPair(std::string& out, const char* name, std::u16string_view text) {
    std::string v;
    for (char c : Utf16ToUtf8(text))
        if (c != '"') v.push_back(c);  // the value cannot carry its own quote
    if (v.empty()) return;
    out += name;
    out += ":\"";
    out += v;
    out += "\";";
}

// The escape keeps "[[" and "]]" out of the value and any final "]" away from the closing
// brackets.
void BracketPair(std::string& out, const char* name, std::string_view utf8) {
    out += name;
    out += ":[[";
    out += QzBracketEscape(utf8);
    out += "]];";
}

// A 32-bit integer value (optional blanks around, optional "-"); nothing for anything else.
std::optional<std::int32_t> ParseInt32(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) < 33) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) < 33) s.remove_suffix(1);
    // Example: " -7 " gives -7 after trimming, while "", "3x" and values outside 32 bits give
    // nothing.
    std::int32_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// One pair of the text form; Text is set for quoted and bracketed values.
struct FormPair {
    // Points into the text being parsed, so it is only valid while that text lives.
    std::string_view Name;
    std::string Value;
    bool Text = false;
};

// Reads the next pair at pos; false at the end (a name without ":" ends the text).
bool NextPair(std::string_view t, size_t& pos, FormPair& pair) {
    // Bytes below 33, meaning control characters and the blank, count as blanks throughout the
    // form.
    auto skipBlanks = [&] {
        while (pos < t.size() && static_cast<unsigned char>(t[pos]) < 33) ++pos;
    };
    skipBlanks();
    const size_t colon = t.find(':', pos);
    if (colon == std::string_view::npos) return false;
    // The name runs from pos to the colon with trailing blanks trimmed; its leading blanks were
    // skipped before.
    std::string_view name = t.substr(pos, colon - pos);
    while (!name.empty() && static_cast<unsigned char>(name.back()) < 33) name.remove_suffix(1);
    pair.Name = name;
    pos = colon + 1;
    skipBlanks();
    pair.Value.clear();
    pair.Text = false;
    // A quoted value, in double or single quotes, has no escape. It ends at the next same quote,
    // so it cannot hold that quote, and an unterminated one takes the rest of the text.
    if (pos < t.size() && (t[pos] == '"' || t[pos] == '\'')) {
        const char q = t[pos++];
        size_t end = t.find(q, pos);
        if (end == std::string_view::npos) end = t.size();  // unterminated: the rest
        pair.Value.assign(t.substr(pos, end - pos));
        pair.Text = true;
        pos = end < t.size() ? end + 1 : end;
    } else if (t.compare(pos, 2, "[[") == 0) {
        pair.Value = QzBracketRead(t, pos);
        pair.Text = true;
    } else {
        // A plain value runs to the next ";" or the end and keeps its blanks; ParseInt32 trims
        // them later.
        size_t end = t.find(';', pos);
        if (end == std::string_view::npos) end = t.size();
        pair.Value.assign(t.substr(pos, end - pos));
        pos = end;
    }
    skipBlanks();
    // Example: "Type:12; Name:'a';" reads Type with 12, then Name with a and Text set, each call
    // stepping past its ";".
    if (pos < t.size() && t[pos] == ';') ++pos;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- bracketed values

std::string QzBracketEscape(std::string_view v) {
    std::string out;
    out.reserve(v.size() + 4);
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        // Example: "a]]b" becomes "a] ]b", "[x" becomes " [x" and "x]" becomes "x] ". So the
        // escaped text holds no "[[" or "]]" and does not end in "]".
        if (c == '[' && (i == 0 || v[i - 1] == '[')) out.push_back(' ');
        else if (c == ']' && i > 0 && v[i - 1] == ']') out.push_back(' ');
        out.push_back(c);
    }
    if (!v.empty() && v.back() == ']') out.push_back(' ');
    return out;
}

std::string QzBracketUnescape(std::string_view raw) {
    // Drops exactly the blanks QzBracketEscape puts in: before a "[" that starts the value or
    // follows "[", before a "]" that follows "]", and after a final "]".
    std::string out;
    out.reserve(raw.size());
    const size_t n = raw.size();
    for (size_t i = 0; i < n; ++i) {
        if (raw[i] == ' ') {
            const char next = i + 1 < n ? raw[i + 1] : 0;
            const char prev = i > 0 ? raw[i - 1] : 0;
            // Example: "a] ]b" gives "a]]b" and "x] " gives "x]".
            if (next == '[' && (i == 0 || prev == '[')) continue;
            if (next == ']' && prev == ']') continue;
            if (i + 1 == n && prev == ']') continue;
        }
        out.push_back(raw[i]);
    }
    return out;
}

std::string QzBracketRead(std::string_view t, size_t& pos) {
    // pos must point at the opening "[[". On return it stands after the closing "]]", or at the
    // end when there is none.
    pos += 2;  // the opening "[["
    const size_t start = pos;
    // Example: "[[a[[b]]c]];" reads a[[b]]c. The inner "[[" raises depth to 1, its "]]" lowers it
    // to 0, and the next "]]" closes.
    int depth = 0;  // inner "[[" .. "]]" pairs
    while (pos < t.size()) {
        if (t.compare(pos, 2, "[[") == 0) {
            ++depth;
            pos += 2;
        } else if (t.compare(pos, 2, "]]") == 0) {
            if (depth > 0) {
                --depth;
                pos += 2;
            } else if (pos + 3 < t.size() && t[pos + 2] == ']') {
                ++pos;  // "]]]" and more: the last two brackets close
            } else {
                const std::string_view v = t.substr(start, pos - start);
                pos += 2;
                return QzBracketUnescape(v);
            }
        } else {
            ++pos;
        }
    }
    return QzBracketUnescape(t.substr(start));  // unterminated: the rest
}

// ---------------------------------------------------------------- comma text

std::u16string QzCommaText(const std::vector<std::u16string>& list) {
    // An item is quoted when it holds a blank, control character, quote or comma, with inner
    // quotes doubled. So a and b c give a,"b c", x"y gives "x""y", and an empty item is written as
    // nothing between commas.
    std::u16string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out.push_back(u',');
        const std::u16string& s = list[i];
        const bool quote = std::any_of(s.begin(), s.end(), [](char16_t c) { return c <= 32 || c == u'"' || c == u','; });
        if (!quote) {
            out += s;
            continue;
        }
        out.push_back(u'"');
        for (char16_t c : s) {
            if (c == u'"') out.push_back(c);
            out.push_back(c);
        }
        out.push_back(u'"');
    }
    return out;
}

// Example: "a,,b" gives a, an empty item and b. A trailing comma adds an empty item, so "a," gives
// a and an empty item.
std::vector<std::u16string> QzFromCommaText(std::u16string_view t) {
    std::vector<std::u16string> list;
    size_t p = 0;
    auto blanks = [&] {
        while (p < t.size() && t[p] <= 32) ++p;
    };
    blanks();
    while (p < t.size()) {
        std::u16string s;
        // An unquoted item ends at the first blank or comma, so an item holding either needs
        // quotes.
        if (t[p] == u'"') {
            ++p;
            while (p < t.size()) {
                if (t[p] == u'"') {
                    // Inside quotes a doubled quote stands for one quote; a lone quote closes the
                    // item.
                    if (p + 1 < t.size() && t[p + 1] == u'"') {
                        s.push_back(u'"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s.push_back(t[p++]);
            }
        } else {
            while (p < t.size() && t[p] > 32 && t[p] != u',') s.push_back(t[p++]);
        }
        list.push_back(std::move(s));
        blanks();
        if (p < t.size() && t[p] == u',') {
            ++p;
            if (p == t.size()) list.emplace_back();
            blanks();
        }
    }
    return list;
}

// ---------------------------------------------------------------- the object's text form

std::string TQzTextObj::AGetQzSS(bool noClassAndStyle) const {
    std::string out;
    // Type is always written. Mode, Render, Frame, IParam and CParam are written only when
    // nonzero, and Frame keeps its low four bits.
    Pair(out, "Type", FObjType);
    if (const std::uint32_t m = QzModeToTextValue(FObjMode)) Pair(out, "Mode", m);
    if (const std::uint32_t r = QzRenderToTextValue(FRenderMode)) Pair(out, "Render", r);
    if (const std::uint32_t f = FObjFrame & 0xF) Pair(out, "Frame", f);
    // Empty Name, ObjClass and Class texts write no pair.
    QuotedPair(out, "Name", FName);
    QuotedPair(out, "ObjClass", FObjClass);
    // noClassAndStyle leaves out both the Class name and the Style.
    if (!noClassAndStyle) QuotedPair(out, "Class", FStyleName);
    if (!FSource.empty()) BracketPair(out, "Source", Utf16ToUtf8(FSource));
    if (!noClassAndStyle && FStyle) BracketPair(out, "Style", FStyle->AGetQzSS(false, true, false, false, false));
    if (FExtra)
        if (const std::u16string lines = QzCommaText(*FExtra); !lines.empty()) BracketPair(out, "Extra", Utf16ToUtf8(lines));
    if (!FParams.empty()) BracketPair(out, "Params", Utf16ToUtf8(FParams));
    if (FIParam) Pair(out, "IParam", FIParam);
    if (FCParam) Pair(out, "CParam", FCParam);
    // Ranges (merge fields .. span styles) and plain fields have no size of their own.
    const bool sized = !(FObjType >= 1 && FObjType <= 5) && !(FObjType == qzobjTextObject && !NameIs(u"UNICODEC"));
    // Width, Height and Wrap are always written for sized objects, RelX and RelY only when
    // nonzero.
    if (sized) {
        Pair(out, "Width", FWidth);
        Pair(out, "Height", FHeight);
        if (FRelX) Pair(out, "RelX", FRelX);
        if (FRelY) Pair(out, "RelY", FRelY);
        Pair(out, "Wrap", FWrap);
    }
    return out;
}

void TQzTextObj::ASetQzSS(std::string_view text) {
    size_t pos = 0;
    FormPair pr;
    // Only pairs present in the text change fields. Unknown names and absent pairs leave the
    // object as it was, so reading onto an existing object merges.
    while (NextPair(text, pos, pr)) {
        const std::string_view n = pr.Name;
        // Text names match only quoted or bracketed values. "Name:abc;" is a plain value that
        // fails ParseInt32 and is skipped, and a quoted Width is ignored as well.
        if (pr.Text) {
            // Style takes the raw UTF-8 value and the other text pairs the converted one; Extra is
            // split into its list by QzFromCommaText.
            const std::u16string v = Utf8ToUtf16(pr.Value);
            if (EqualsAsciiNoCase(n, "Name")) FName = v;
            else if (EqualsAsciiNoCase(n, "ObjClass")) FObjClass = v;
            else if (EqualsAsciiNoCase(n, "Class")) FStyleName = v;
            else if (EqualsAsciiNoCase(n, "Source")) SetSource(v);
            else if (EqualsAsciiNoCase(n, "Style")) MakeStyle(true)->ASetQzSS(std::string_view(pr.Value), false, false, false);
            else if (EqualsAsciiNoCase(n, "Extra")) *MakeExtra(true) = QzFromCommaText(v);
            else if (EqualsAsciiNoCase(n, "Params")) FParams = v;
            continue;
        }
        const std::optional<std::int32_t> v = ParseInt32(pr.Value);
        if (!v) continue;  // not a number: skipped like an unknown pair
        // Mode, Render and Frame take the value as unsigned, and Frame keeps only its low four
        // bits, so 31 gives 15.
        const std::uint32_t u = static_cast<std::uint32_t>(*v);
        // Values are checked before use: an unknown type or wrap keeps the current one.
        if (EqualsAsciiNoCase(n, "Type")) {
            if (*v >= 0 && *v < QzTextObjTypeCount) FObjType = static_cast<TQzTextObjType>(*v);
        } else if (EqualsAsciiNoCase(n, "Wrap")) {
            if (*v >= 0 && *v < QzTextObjWrapCount) FWrap = static_cast<TTextObjWrap>(*v);
        } else if (EqualsAsciiNoCase(n, "RelX")) FRelX = *v;
        else if (EqualsAsciiNoCase(n, "RelY")) FRelY = *v;
        else if (EqualsAsciiNoCase(n, "Width")) FWidth = *v;
        else if (EqualsAsciiNoCase(n, "Height")) FHeight = *v;
        else if (EqualsAsciiNoCase(n, "IParam")) FIParam = *v;
        else if (EqualsAsciiNoCase(n, "CParam")) FCParam = *v;
        else if (EqualsAsciiNoCase(n, "Mode")) FObjMode = QzModeFromTextValue(u);
        else if (EqualsAsciiNoCase(n, "Render")) FRenderMode = QzRenderFromTextValue(u);
        else if (EqualsAsciiNoCase(n, "Frame")) FObjFrame = u & 0xF;
    }
}

}  // namespace lumvex
