// TQzCSSParser: style sheets and declaration lists parsed into rules, declarations and value atoms.
#include "io/html/css_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/unicode.h"

namespace lumvex {

namespace {

// Property names indexed by TQzCSSName, so the order must follow the enum. Index 0 is the fallback
// text for names out of range. QzCSSNameOf searches from index 1, so no text ever maps to
// "custom_defined".
constexpr const char* kNames[qzcss_Count] = {
    "custom_defined", "direction", "font", "font-family", "font-size", "font-style", "font-variant", "font-weight",
    "ime-mode", "layout-grid", "layout-grid-char", "layout-grid-line", "layout-grid-mode", "layout-grid-type",
    "letter-spacing", "line-break", "line-height", "min-height", "ruby-align", "ruby-overhang", "ruby-position",
    "text-align", "text-autospace", "text-decoration", "text-indent", "text-justify", "text-kashida-space",
    "text-overflow", "text-transform", "text-underline-position", "unicode-bidi", "vertical-align", "white-space",
    "word-break", "word-spacing", "word-wrap", "writing-mode", "background", "background-attachment",
    "background-color", "background-image", "background-position", "background-position-x",
    "background-position-y", "background-repeat", "color", "border", "border-bottom", "border-bottom-color",
    "border-bottom-style", "border-bottom-width", "border-collapse", "border-color", "border-left",
    "border-left-color", "border-left-style", "border-left-width", "border-right", "border-right-color",
    "border-right-style", "border-right-width", "border-style", "border-top", "border-top-color",
    "border-top-style", "border-top-width", "border-width", "clear", "float", "layout-flow", "margin",
    "margin-bottom", "margin-left", "margin-right", "margin-top", "padding", "padding-bottom", "padding-left",
    "padding-right", "padding-top", "scrollbar-3dlight-color", "scrollbar-arrow-color", "scrollbar-base-color",
    "scrollbar-darkshadow-color", "scrollbar-face-color", "scrollbar-highlight-color", "scrollbar-shadow-color",
    "table-layout", "zoom", "list-style", "list-style-image", "list-style-position", "list-style-type", "clip",
    "height", "left", "overflow", "overflow-x", "overflow-y", "position", "right", "top", "visibility", "width",
    "z-index", "pageBreakAfter", "pageBreakBefore", "tabstop", "tabstop-left", "tabstop-right", "tabstop-center",
    "tabstop-decimal", "pageRotate", "style-next", "style-parent",
};

// Only ASCII capitals are lowered; every other code unit, non-ASCII letters included, passes
// unchanged. Every case-insensitive comparison here is therefore ASCII-only.
char16_t Lower(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string LowerAscii(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = Lower(c);
    return out;
}

// The length check comes first, so the loop never indexes past either view. "Color" matches
// "color", but "color" against "colour" fails at once.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The blank set is space, tab, CR, LF and form feed.
bool IsBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Returns a narrower view into the same storage, so the caller's string must outlive the result.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Underscore and any code unit at or above 0x80 count as letters, so a token starting with a
// non-ASCII character becomes a word atom in MakeAtom.
bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }

// "rgb(r, g, b)" or "rgba(...)" as "#rrggbb" (percentages allowed); "" when malformed.
std::u16string RgbToHash(std::u16string_view inner) {
    // Reads at most three components, so the alpha of "rgba(...)" is never read. For example,
    // "50%, 0, 255" gives 50*255/100 = 127.5, truncated to 127, so the result is "#7f00ff".
    int v[3] = {0, 0, 0};
    int n = 0;
    std::size_t i = 0;
    while (n < 3 && i < inner.size()) {
        while (i < inner.size() && (IsBlank(inner[i]) || inner[i] == ',')) ++i;
        double x = 0;
        bool any = false;
        while (i < inner.size() && inner[i] >= '0' && inner[i] <= '9') {
            x = x * 10 + (inner[i++] - '0');
            any = true;
            // Caps long digit runs so the value stays small; it is clamped to 0..255 later anyway.
            if (x > 100000) x = 100000;
        }
        // Fraction digits are skipped, not added, so "12.9" counts as 12.
        if (i < inner.size() && inner[i] == '.') {
            ++i;
            while (i < inner.size() && inner[i] >= '0' && inner[i] <= '9') ++i;
        }
        // A component with no integer digits, such as ".5" or a word, makes the whole colour
        // empty.
        if (!any) return {};
        if (i < inner.size() && inner[i] == '%') {
            x = x * 255 / 100;
            ++i;
        }
        v[n++] = std::clamp(static_cast<int>(x), 0, 255);
    }
    // With fewer than three components the result is empty; MakeAtom still stores it as a word
    // atom with empty text.
    if (n < 3) return {};
    char buf[8];
    // Eight bytes hold "#", six hex digits and the terminator; the clamp keeps each component to
    // two hex digits.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v[0], v[1], v[2]);
    // Copies the seven ASCII characters, widening each one to char16_t.
    return std::u16string(buf, buf + 7);
}

// Classification order matters: quoted strings first, then "url(", then "rgb("/"rgba(", then words
// and "#" colours, and numbers last.
TQzCSSParserAtom MakeAtom(std::u16string_view tok) {
    TQzCSSParserAtom a;
    if (tok.empty()) return a;
    if (tok.front() == '"' || tok.front() == '\'') {
        a.Typ = qzcaString;
        tok.remove_prefix(1);
        // One closing quote of either kind is removed, so mismatched quotes are tolerated.
        if (!tok.empty() && (tok.back() == '"' || tok.back() == '\'')) tok.remove_suffix(1);
        a.sValue = tok;
        return a;
    }
    const std::u16string lower = LowerAscii(tok);
    // rfind(prefix, 0) == 0 is a prefix test on the lowered copy, while the stored text is cut
    // from the original token and keeps its case.
    if (lower.rfind(u"url(", 0) == 0) {
        a.Typ = qzcaUrl;
        std::u16string_view in = tok.substr(4);
        if (!in.empty() && in.back() == ')') in.remove_suffix(1);
        in = Trim(in);
        // When the url starts with a quote, its first and last characters are dropped:
        // url("a.png") gives a.png.
        if (in.size() >= 2 && (in.front() == '"' || in.front() == '\'')) in = in.substr(1, in.size() - 2);
        a.sValue = in;
        return a;
    }
    // An rgb colour becomes a word holding "#rrggbb", so GetColorValue treats it like a hex colour
    // word.
    if (lower.rfind(u"rgb(", 0) == 0 || lower.rfind(u"rgba(", 0) == 0) {
        a.Typ = qzcaWord;
        const std::size_t open = lower.find('(');
        std::u16string_view in = tok.substr(open + 1);
        if (!in.empty() && in.back() == ')') in.remove_suffix(1);
        a.sValue = RgbToHash(in);
        return a;
    }
    // Keywords and "#" hex colours are words. A token starting with "-", like "-moz-box", goes on
    // to number parsing and, finding no digits, still ends up a word.
    if (IsLetter(tok.front()) || tok.front() == '#') {
        a.Typ = qzcaWord;
        a.sValue = tok;
        return a;
    }
    // A number and its unit.
    std::size_t i = 0;
    bool neg = false;
    // The sign is consumed; "+" leaves the value positive.
    if (tok[i] == '-' || tok[i] == '+') neg = tok[i++] == '-';
    double v = 0;
    bool digits = false, fraction = false;
    while (i < tok.size() && tok[i] >= '0' && tok[i] <= '9') {
        // Capping at 1e9 bounds the integer part so later scaling to twips stays finite.
        v = std::min(v * 10 + (tok[i++] - '0'), 1e9);
        digits = true;
    }
    if (i < tok.size() && tok[i] == '.') {
        fraction = true;
        double scale = 0.1;
        // The scale shrinks tenfold per digit, so "1.25" is 1 + 0.2 + 0.05.
        for (++i; i < tok.size() && tok[i] >= '0' && tok[i] <= '9'; ++i, scale /= 10) {
            v += (tok[i] - '0') * scale;
            digits = true;
        }
    }
    // A token like "-" or ".x" has no digits and is kept whole as a word.
    if (!digits) {
        a.Typ = qzcaWord;
        a.sValue = tok;
        return a;
    }
    a.fValue = neg ? -v : v;
    // The unit is the lowered rest of the token, so "12PX" counts as px.
    const std::u16string unit = lower.substr(i);
    a.sValue = tok;
    // Without a unit, "3" is an integer and "1.5" a number; Twips decides their scale by the unit
    // mode.
    if (unit.empty()) a.Typ = fraction ? qzcaNumber : qzcaInteger;
    else if (unit == u"pt") a.Typ = qzcaPt;
    else if (unit == u"px") a.Typ = qzcaPx;
    else if (unit == u"in") a.Typ = qzcaIn;
    else if (unit == u"mm") a.Typ = qzcaMm;
    else if (unit == u"cm") a.Typ = qzcaCm;
    else if (unit == u"%") a.Typ = qzcaPercent;
    else if (unit == u"pc") { a.Typ = qzcaPt; a.fValue *= 12; }
    // Relative units against a 12-point font: a page has no font of its own to measure them by.
    else if (unit == u"em" || unit == u"rem") { a.Typ = qzcaPt; a.fValue *= 12; }
    else if (unit == u"ex") { a.Typ = qzcaPt; a.fValue *= 6; }
    else a.Typ = qzcaNone;
    return a;
}

// Splits a value at blanks and "," outside quotes and parentheses.
std::vector<TQzCSSParserAtom> SplitAtoms(std::u16string_view value) {
    // Tokens come out in source order; a value such as "1px solid red" gives three atoms.
    std::vector<TQzCSSParserAtom> atoms;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (IsBlank(value[i]) || value[i] == ',')) ++i;
        if (i >= value.size()) break;
        const std::size_t start = i;
        char16_t quote = 0;
        int paren = 0;
        // Tracks quotes and parenthesis depth so "url(a b.png)" and "'Times New Roman'" each stay
        // one token; an unmatched ")" is ignored.
        for (; i < value.size(); ++i) {
            const char16_t c = value[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++paren;
            } else if (c == ')') {
                if (paren > 0) --paren;
            } else if (paren == 0 && (IsBlank(c) || c == ',')) {
                break;
            }
        }
        TQzCSSParserAtom a = MakeAtom(value.substr(start, i - start));
        // An atom is kept if it has a type or any text.
        if (a.Typ != qzcaNone || !a.sValue.empty()) atoms.push_back(std::move(a));
        // The loop stops once more than 64 atoms are collected.
        if (atoms.size() > 64) break;  // no property takes more
    }
    return atoms;
}

}  // namespace

// Names outside the enum range give the text of entry 0.
const char* QzCSSNameText(TQzCSSName name) {
    return name >= 0 && name < qzcss_Count ? kNames[name] : kNames[0];
}

// Linear case-insensitive scan that compares UTF-16 text with the ASCII table. A match needs both
// strings to end at the same position: "Font-Size" finds font-size, but "font" does not match
// "font-size".
TQzCSSName QzCSSNameOf(std::u16string_view text) {
    for (int i = 1; i < qzcss_Count; ++i) {
        const char* n = kNames[i];
        std::size_t k = 0;
        for (; k < text.size() && n[k]; ++k)
            if (Lower(text[k]) != Lower(static_cast<char16_t>(static_cast<unsigned char>(n[k])))) break;
        if (k == text.size() && !n[k]) return static_cast<TQzCSSName>(i);
    }
    // The page-break properties of the standard.
    if (SameNoCase(text, u"page-break-after")) return qzcss_pageBreakAfter;
    if (SameNoCase(text, u"page-break-before")) return qzcss_pageBreakBefore;
    // Unknown names map to custom_defined; SetAsString still stores their element with the lowered
    // name text.
    return qzcss_custom_defined;
}

// Uses 20 twips per point and 1440 per inch. Pixels go through ppi, and max(ppi, 1) guards against
// zero. For example, 12px at 96 ppi is 12*1440/96 = 180 twips, and 10mm is 566.9, rounded to 567.
int TQzCSSParserAtom::Twips(int ppi, TQzCSSUnitMode mode) const {
    double t = 0;
    switch (Typ) {
    case qzcaPt: t = fValue * 20; break;
    case qzcaPx: t = fValue * 1440 / std::max(ppi, 1); break;
    case qzcaIn: t = fValue * 1440; break;
    case qzcaMm: t = fValue * 1440 / 25.4; break;
    case qzcaCm: t = fValue * 1440 / 2.54; break;
    case qzcaInteger:
    // Unitless values are points or inches depending on the mode: "2" gives 40 twips in umPoints
    // and 2880 otherwise.
    case qzcaNumber: t = fValue * (mode == TQzCSSUnitMode::umPoints ? 20 : 1440); break;
    // Percentages, words and unknown units give kQzCSSNoValue so callers can fall back to their
    // defaults.
    default: return kQzCSSNoValue;
    }
    // Clamping to plus or minus 2^30 before rounding keeps the result inside int.
    return static_cast<int>(std::lround(std::clamp(t, -1073741824.0, 1073741824.0)));
}

// Returns the raw value text, trimmed; "!important" has already been cut off by SetAsString.
std::u16string TQzCSSParserStyleElement::GetStringValue() const { return std::u16string(Trim(FValueText)); }

// When there is no atom at the index, or it has no length meaning (kQzCSSNoValue), the default is
// returned.
int TQzCSSParserStyleElement::GetTwipValue(int index, int def, int ppi, TQzCSSUnitMode mode) const {
    const TQzCSSParserAtom* a = GetAtoms(index);
    if (!a) return def;
    const int t = a->Twips(ppi, mode);
    return t == kQzCSSNoValue ? def : t;
}

// Only word atoms are tried, and the first one naming a colour wins: "1px solid red" gives red.
// "transparent" gives clNone; -2 is passed as the fallback so a return of -2 means "not a colour"
// and the next word is tried.
TColor TQzCSSParserStyleElement::GetColorValue(TColor def) const {
    for (const TQzCSSParserAtom& a : FAtoms) {
        if (a.Typ != qzcaWord) continue;
        if (SameNoCase(a.sValue, u"transparent")) return clNone;
        const TColor c = QzColorFromName(a.sValue, static_cast<TColor>(-2));
        if (c != static_cast<TColor>(-2)) return c;
    }
    return def;
}

// True only for a single-atom value equal to the word; HasValue below accepts the word anywhere
// among several atoms.
bool TQzCSSParserStyleElement::IsEqualTo(std::u16string_view word) const {
    return FAtoms.size() == 1 && SameNoCase(FAtoms[0].sValue, word);
}

bool TQzCSSParserStyleElement::HasValue(std::u16string_view word) const {
    for (const TQzCSSParserAtom& a : FAtoms)
        if (SameNoCase(a.sValue, word)) return true;
    return false;
}

// Appends to the existing elements without clearing them, so repeated calls accumulate
// declarations.
void TQzCSSParserStyle::SetAsString(std::u16string_view text) {
    text = Trim(text);
    // Surrounding quotes (an attribute value written with its quotes) are removed, repeatedly.
    while (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = Trim(text.substr(1, text.size() - 2));
    // "&quot;" becomes a single quote, so a font name quoted with the entity inside an HTML
    // attribute is still read as a string.
    std::u16string src(text);
    for (std::size_t p; (p = src.find(u"&quot;")) != std::u16string::npos;) src.replace(p, 6, u"'");
    std::size_t i = 0;
    while (i < src.size()) {
        // One declaration up to ";" outside quotes, parentheses and comments.
        std::u16string decl;
        char16_t quote = 0;
        int paren = 0;
        for (; i < src.size(); ++i) {
            const char16_t c = src[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
                const std::size_t end = src.find(u"*/", i + 2);
                i = end == std::u16string::npos ? src.size() - 1 : end + 1;
                continue;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++paren;
            } else if (c == ')') {
                if (paren > 0) --paren;
            } else if (c == ';' && paren == 0) {
                ++i;
                break;
            }
            decl.push_back(c);
        }
        // An unterminated quote marks the style malformed, but the declaration is still parsed.
        if (quote) AllOK = false;
        std::u16string_view d = Trim(decl);
        // Empty declarations, as in ";;", are skipped without flagging.
        if (d.empty()) continue;
        const std::size_t colon = d.find(':');
        // A declaration without a colon is flagged and dropped.
        if (colon == std::u16string_view::npos) {
            AllOK = false;
            continue;
        }
        // The split is at the first colon only, so a url value keeps any later colon in its text.
        std::u16string_view value = Trim(d.substr(colon + 1));
        // A second ":" outside url(...) is malformed (it still reads what it can).
        if (value.find(':') != std::u16string_view::npos && LowerAscii(value).find(u"url(") == std::u16string::npos &&
            value.find('"') == std::u16string_view::npos && value.find('\'') == std::u16string_view::npos)
            AllOK = false;
        TQzCSSParserStyleElement e;
        // Names are stored lowered, so custom names lose their case in AsString.
        e.FPropertyName = LowerAscii(Trim(d.substr(0, colon)));
        e.FCSSType = QzCSSNameOf(e.FPropertyName);
        // "!important" is found case-insensitively anywhere in the value, and everything from it
        // on is dropped: "red !IMPORTANT" gives "red" with the important flag set.
        if (const std::size_t imp = LowerAscii(value).find(u"!important"); imp != std::u16string::npos) {
            e.FImportant = true;
            value = Trim(value.substr(0, imp));
        }
        // The raw text is kept for AsString and GetStringValue, while the atoms feed the typed
        // getters.
        e.FValueText = value;
        e.FAtoms = SplitAtoms(value);
        FElemements.push_back(std::move(e));
        // Parsing stops once more than 4096 declarations are stored.
        if (FElemements.size() > 4096) break;  // no real rule has more
    }
}

// A comment entry writes back its stored text unchanged. A rule is rebuilt from its elements in
// order, so a property declared twice is written twice.
std::u16string TQzCSSParserStyle::AsString() const {
    if (IsComment) return FName;
    std::u16string out = FName + u" {";
    for (const auto& e : FElemements) out += e.FPropertyName + u":" + e.FValueText + u";";
    out += u"}";
    return out;
}

// Searches from the back, so the last declaration of a property wins, as in a CSS rule.
const TQzCSSParserStyleElement* TQzCSSParserStyle::GetElement(TQzCSSName name) const {
    for (auto it = FElemements.rbegin(); it != FElemements.rend(); ++it)
        if (it->FCSSType == name) return &*it;
    return nullptr;
}

std::u16string TQzCSSParserStyle::GetProperty(TQzCSSName name) const {
    const auto* e = GetElement(name);
    return e ? e->GetStringValue() : std::u16string();
}

// Removes every declaration of that property, not just the last.
void TQzCSSParserStyle::DeleteElement(TQzCSSName name) {
    std::erase_if(FElemements, [name](const TQzCSSParserStyleElement& e) { return e.FCSSType == name; });
}

bool TQzCSSParserStyle::HasValue(TQzCSSName name, std::u16string_view word) const {
    const auto* e = GetElement(name);
    return e && e->HasValue(word);
}

// The other style's declarations go after the current ones, so they win in GetElement. AllOK stays
// false once any merged part was malformed.
void TQzCSSParserStyle::Merge(const TQzCSSParserStyle& other) {
    FElemements.insert(FElemements.end(), other.FElemements.begin(), other.FElemements.end());
    AllOK = AllOK && other.AllOK;
}

// Text before the first ":" becomes the namespace, and a "#" or "." in it marks the selector
// unusual. After it, "." switches to the class and "#" to the id: "div#main.x" gives name div, id
// main, class x, while "p.a.b" gives class "ab".
bool ParseName(std::u16string_view selector, std::u16string& nameSpace, std::u16string& id, std::u16string& name,
               std::u16string& cls) {
    nameSpace.clear();
    id.clear();
    name.clear();
    cls.clear();
    selector = Trim(selector);
    bool usual = true;
    if (const std::size_t colon = selector.find(':'); colon != std::u16string_view::npos) {
        nameSpace = selector.substr(0, colon);
        if (nameSpace.find_first_of(u"#.") != std::u16string::npos) usual = false;
        selector = selector.substr(colon + 1);
    }
    std::u16string* target = &name;
    for (char16_t c : selector) {
        if (c == '.') target = &cls;
        else if (c == '#') target = &id;
        else target->push_back(c);
    }
    return usual;
}

// "border-top-width" splits into "border" and "top-width"; text without a dash goes entirely to
// first, with rest empty.
void SplitName(std::u16string_view text, std::u16string& first, std::u16string& rest) {
    const std::size_t dash = text.find('-');
    first = text.substr(0, dash);
    rest = dash == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(dash + 1));
}

// Calls back with (selector, body, false) for each rule and with (text, empty, true) for each
// comment. Returns false when some part was malformed, yet keeps parsing.
bool ParseCSSTable(std::u16string_view text,
                   const std::function<void(std::u16string_view, std::u16string_view, bool)>& callback) {
    bool ok = true;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    // A sheet hidden from old browsers in "<!--" ... "-->".
    if (i < n && text[i] == '<')
        while (i < n && (text[i] == '!' || text[i] == '-' || text[i] == '/' || text[i] == '<')) ++i;
    while (i < n) {
        while (i < n && (IsBlank(text[i]) || text[i] == '}' || text[i] == ';')) ++i;
        if (i >= n) break;
        if (text.substr(i, 4) == u"-->" || text.substr(i, 4) == u"<!--") {
            i += text[i] == '-' ? 3 : 4;
            continue;
        }
        // Block comments are reported to the callback; an unterminated one runs to the end of the
        // text.
        if (text.substr(i, 2) == u"/*") {
            const std::size_t end = text.find(u"*/", i + 2);
            const std::size_t stop = end == std::u16string_view::npos ? n : end + 2;
            callback(text.substr(i, stop - i), {}, true);
            i = stop;
            continue;
        }
        // "//" line comments are reported as comments too, up to the newline.
        if (text.substr(i, 2) == u"//") {
            const std::size_t end = text.find('\n', i);
            const std::size_t stop = end == std::u16string_view::npos ? n : end;
            callback(text.substr(i, stop - i), {}, true);
            i = stop;
            continue;
        }
        // One rule up to its "}" (at-rules with nested blocks count their braces).
        const std::size_t start = i;
        // Position of the rule's first top-level "{"; npos means the rule has no block.
        std::size_t brace = std::u16string_view::npos;
        int depth = 0;
        char16_t quote = 0;
        for (; i < n; ++i) {
            const char16_t c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
                else if (c == '\n') { quote = 0; ok = false; }
                continue;
            }
            if (c == '"' || c == '\'') quote = c;
            else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
                const std::size_t end = text.find(u"*/", i + 2);
                i = end == std::u16string_view::npos ? n - 1 : end + 1;
            } else if (c == '{') {
                if (depth == 0) brace = i;
                else ok = ok && text[start] == '@';
                ++depth;
            } else if (c == '}') {
                if (--depth <= 0) break;
            } else if (c == ';' && depth == 0 && text[start] == '@') {
                break;  // "@import ...;", "@charset ...;"
            }
        }
        // end is the position of the closing "}" (or ";"), or the end of the text.
        const std::size_t end = std::min(i, n);
        if (i < n) ++i;
        // Text without a block is skipped; it counts as malformed unless it is an at-rule such as
        // "@import ...;".
        if (brace == std::u16string_view::npos) {
            if (text[start] != '@') ok = false;
            continue;
        }
        const std::u16string_view selector = Trim(text.substr(start, brace - start));
        // At-rule blocks are dropped whole, rules nested in "@media" included.
        if (selector.empty() || selector.front() == '@') continue;  // media queries and fonts are not styles
        // The body passed on excludes both braces.
        callback(selector, text.substr(brace + 1, end - brace - 1), false);
    }
    return ok;
}

// Resets the styles and the well-formed flag; Add alone keeps both, so several sheets can be
// combined.
void TQzCSSParser::SetAsString(std::u16string_view sheet) {
    Clear();
    FWellFormed = true;
    Add(sheet);
}

void TQzCSSParser::Add(std::u16string_view sheet) {
    const bool ok = ParseCSSTable(sheet, [this](std::u16string_view selector, std::u16string_view body, bool comment) {
        if (comment) {
            // Comments stop being stored once 100000 styles exist.
            if (FStyles.size() >= 100000) return;
            auto s = std::make_unique<TQzCSSParserStyle>();
            s->IsComment = true;
            s->FName = selector;
            FStyles.push_back(std::move(s));
            return;
        }
        // The body is parsed once and merged into the style of each selector in the list.
        TQzCSSParserStyle parsed;
        parsed.SetAsString(body);
        // "h1, h2 { ... }": one rule per selector.
        std::size_t p = 0;
        // Using <= lets the part after the last comma be processed; empty parts, as from ",,", are
        // skipped.
        while (p <= selector.size()) {
            std::size_t comma = selector.find(',', p);
            if (comma == std::u16string_view::npos) comma = selector.size();
            const std::u16string_view one = Trim(selector.substr(p, comma - p));
            p = comma + 1;
            if (one.empty()) continue;
            std::u16string ns, id, name, cls;
            const bool usual = ParseName(one, ns, id, name, cls);
            if (FStyles.size() >= 100000) return;  // a generated sheet of absurd size
            // Equal selectors reuse one style (case-insensitively), so repeated "p { ... }" rules
            // accumulate, and later declarations win.
            TQzCSSParserStyle& s = GetStyle(ns, cls, id, name);
            if (s.FName.empty()) s.FName = one;
            // Set from the latest selector that reached this style, overwriting any earlier value.
            s.Unusual = !usual;
            s.Merge(parsed);
        }
    });
    FWellFormed = FWellFormed && ok;
}

std::u16string TQzCSSParser::AsString() const {
    std::u16string out;
    // Each style goes on its own line, separated by CRLF.
    for (const auto& s : FStyles) out += s->AsString() + u"\r\n";
    return out;
}

// Linear search over the non-comment styles. The returned reference points into a heap object
// owned by a unique_ptr, so it stays valid when the vector grows.
TQzCSSParserStyle& TQzCSSParser::GetStyle(std::u16string_view nameSpace, std::u16string_view cls,
                                          std::u16string_view id, std::u16string_view name) {
    for (const auto& s : FStyles)
        if (!s->IsComment && SameNoCase(s->aNameSpace, nameSpace) && SameNoCase(s->aClass, cls) &&
            SameNoCase(s->aID, id) && SameNoCase(s->aName, name))
            return *s;
    auto s = std::make_unique<TQzCSSParserStyle>();
    s->aNameSpace = nameSpace;
    s->aClass = cls;
    s->aID = id;
    s->aName = name;
    FStyles.push_back(std::move(s));
    return *FStyles.back();
}

// Matches the stored selector text of the first rule that created the style, not its parsed parts;
// the comparison ignores ASCII case.
const TQzCSSParserStyle* TQzCSSParser::FindStyle(std::u16string_view selector) const {
    for (const auto& s : FStyles)
        if (!s->IsComment && SameNoCase(s->FName, selector)) return s.get();
    return nullptr;
}

}  // namespace lumvex
