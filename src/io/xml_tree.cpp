// The lenient XML scanner and the node tree built from it.
#include "io/xml_tree.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/code_page.h"
#include "base/unicode.h"

namespace lumvex {

namespace {

// Folds only the ASCII letters A to Z; bytes of 128 and up pass unchanged, so a UTF-8 name keeps
// its exact bytes.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// Compares the lengths first, then folds ASCII case byte by byte. "Encoding" and "ENCODING" match,
// while "é" in different cases does not.
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Every byte up to and including space counts as blank, so NUL, tabs, CR and LF also split names
// and values. Bytes of 128 and up never do.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// HTML 4 names of the characters 160 to 255, in code order.
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The code of a named entity, 63 ("?") for an unknown name.
std::uint32_t NamedEntity(std::string_view name) {
    // Matches the name exactly, case included, so "Agrave" and "agrave" give different codes. The
    // XML names are tried first, then the Latin-1 table, where a name's index plus 160 is its
    // code: "copy" sits at index 9, so it gives 169.
    static constexpr std::pair<const char*, std::uint32_t> kXml[] = {
        {"quot", 34}, {"apos", 39}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"frasl", 47}, {"ndash", 8211}, {"mdash", 8212}};
    for (const auto& [n, code] : kXml)
        if (name == n) return code;
    for (std::size_t i = 0; i < kLatin1Names.size(); ++i)
        if (name == kLatin1Names[i]) return static_cast<std::uint32_t>(160 + i);
    return '?';
}

// A numeric reference after "#": decimal, or hexadecimal after "x"; 63 for anything else, for a
// value beyond Unicode and for a surrogate.
std::uint32_t NumericEntity(std::string_view digits) {
    // A leading "x" or "X" switches to base 16. For example, "x41" and "65" both give 65, while
    // "x" alone leaves no digits and gives 63.
    int base = 10;
    if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty()) return '?';
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return '?';
        v = v * base + d;
        if (v > 0x10FFFF) return '?';  // also stops ten-digit references from overflowing
    }
    // Zero and the UTF-16 surrogate range 0xD800 to 0xDFFF are not characters on their own, so
    // they also become "?".
    if (v == 0 || (v >= 0xD800 && v < 0xE000)) return '?';
    return static_cast<std::uint32_t>(v);
}

// Expects the name already lower-cased. These HTML tags never get an end tag, so ReportTag treats
// them as self-closed.
bool IsHtmlEmptyTag(std::string_view lower) {
    static constexpr const char* kNames[] = {"hr", "br", "meta", "basefont", "img", "input", "!doctype", "param"};
    for (const char* n : kNames)
        if (lower == n) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- scanner

void XmlScanner::Error(int code, std::size_t position) {
    // XmlTree overrides this to record the error before forwarding it. Without a callback, the
    // error is only recorded.
    if (FOnError) FOnError(code, position);
}

// Writes one character as a byte, as UTF-8 when the declaration said UTF-8, or as "?" when it fits
// neither.
void XmlScanner::AppendCode(std::uint32_t code, std::string& out) {
    if (code < 128) {
        out += static_cast<char>(code);
    } else if (FUTF8) {
        // Characters 128-255 too: a single byte would break the UTF-8 text around it.
        out += Utf16ToUtf8(code < 0x10000 ? std::u16string(1, static_cast<char16_t>(code))
                                          : std::u16string{static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
                                                           static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))});
        // Marks the current text as holding UTF-8, so Text can flag the node that receives it.
        FHasUTF8 = true;
    } else if (code < 256) {
        out += static_cast<char>(code);
    } else {
        out += '?';
    }
}

// Replaces each "&name;" or "&#code;" with its character and copies everything else byte for byte.
std::string XmlScanner::DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        // The name runs to ";"; a character below "!" first means it was no entity.
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != ';' && !IsBlank(text[j])) ++j;
        // A blank stopped the name before any ";". So "a & b" keeps its "&" and scanning resumes
        // right after it.
        if (j < text.size() && text[j] != ';') {
            out += '&';
            ++i;
            continue;
        }
        const std::string_view name = text.substr(i + 1, j - i - 1);
        // "&;" has no name. It yields a plain "&" and the ";" is consumed.
        if (name.empty()) {
            out += '&';
            i = j < text.size() ? j + 1 : j;
            continue;
        }
        // A name that runs to the end without a ";" is still decoded, so a trailing "&amp" becomes
        // "&".
        AppendCode(name.front() == '#' ? NumericEntity(name.substr(1)) : NamedEntity(name), out);
        i = j < text.size() ? j + 1 : j;
    }
    return out;
}

// Splits the data into text, CDATA, DOCTYPE, comment and tag spans and hands each to the matching
// virtual method in document order. FPosInData is set before each call so errors can report a
// position.
void XmlScanner::Scan(std::string_view data) {
    FStack.clear();
    // Everything after the first NUL byte is ignored.
    if (const std::size_t nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);
    const std::size_t n = data.size();
    std::size_t i = 0, spanStart = 0;
    // Reports the text between the end of the previous markup and the next "<"; an empty gap
    // reports nothing.
    auto textUpTo = [&](std::size_t end) {
        if (end > spanStart) {
            FPosInData = spanStart;
            ReportText(data.substr(spanStart, end - spanStart));
        }
    };
    try {
        while (i < n) {
            const std::size_t lt = data.find('<', i);
            if (lt == std::string_view::npos) break;
            textUpTo(lt);
            std::size_t p = lt + 1;
            while (p < n && (data[p] == '\r' || data[p] == '\n')) ++p;
            const std::string_view rest = data.substr(p);
            // Only sniffs the declaration for "UTF-8", in any case, before it is parsed. The same
            // "?xml" span still reaches ReportTag in the final branch, which reads its encoding
            // parameter.
            if (FManageXML && rest.rfind("?xml", 0) == 0) {
                const std::size_t gt = rest.find('>');
                std::string decl(rest.substr(0, gt));
                for (char& c : decl) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                FUTF8 = decl.find("UTF-8") != std::string::npos;
            }
            // For "<![CDATA[x]]>", rest is "![CDATA[x]]>", "]]>" is found at 9, the body is "x",
            // and scanning resumes at p + 12. Without "]]>", the body runs to the end of the data.
            if (rest.rfind("![CDATA[", 0) == 0 && rest.size() > 9) {
                const std::size_t end = rest.find("]]>", 8);
                const std::string_view body = rest.substr(8, end == std::string_view::npos ? std::string_view::npos : end - 8);
                FPosInData = p;
                CData(body);
                i = end == std::string_view::npos ? n : p + end + 3;
            } else if (rest.size() >= 8 && SameNoCase(rest.substr(0, 8), "!DOCTYPE")) {
                int bracket = 0;
                std::size_t q = p + 8;
                for (; q < n; ++q) {
                    if (data[q] == '[') ++bracket;
                    else if (data[q] == ']' && bracket > 0) --bracket;
                    else if (data[q] == '>' && bracket == 0) break;
                }
                i = q < n ? q + 1 : n;
            } else if (!rest.empty() && rest.front() == '!') {
                std::size_t q = p + 1;
                while (q < n && data[q] == '-') ++q;
                // Only a ">" after "-" ends a comment.
                std::size_t end = q;
                while (end < n && !(data[end] == '>' && end > q && data[end - 1] == '-')) ++end;
                FPosInData = q;
                ReportComment(data.substr(q, end - q));
                i = end < n ? end + 1 : n;
            } else {
                // Any other span up to the next ">" is a start or end tag. Without a ">", the tag
                // runs to the end of the data.
                const std::size_t gt = data.find('>', p);
                const std::size_t end = gt == std::string_view::npos ? n : gt;
                FPosInData = p;
                ReportTag(data.substr(p, end - p));
                i = end < n ? end + 1 : n;
            }
            // The next text span begins right after the markup just consumed.
            spanStart = i;
        }
        textUpTo(n);
        // Elements still open at the end raise one error and are then closed quietly, innermost
        // first. This way each open element still gets its EndTag.
        if (!FStack.empty()) {
            Error(qzxeOpenAtEnd, n);
            CloseTo(0, false);
        }
    } catch (...) {
        Loaded();
        if (FOnLoaded) FOnLoaded();
        throw;
    }
    Loaded();
    if (FOnLoaded) FOnLoaded();
}

void XmlScanner::ReportText(std::string_view span) {
    // Characters below 32 (tabs and line ends too) are no text.
    std::string kept;
    kept.reserve(span.size());
    for (char c : span)
        if (static_cast<unsigned char>(c) >= 32) kept += c;
    if (kept.empty()) return;
    // Reset per span, so AppendCode only flags UTF-8 produced from this span's own entities.
    FHasUTF8 = false;
    // Spans without "&" are moved rather than decoded.
    std::string decoded = kept.find('&') == std::string::npos ? std::move(kept) : DecodeEntities(kept);
    if (!decoded.empty()) Text(std::move(decoded));
}

// Strips the closing dashes and surrounding control characters and blanks from the comment body.
void XmlScanner::ReportComment(std::string_view span) {
    while (!span.empty() && (span.back() == '-' || static_cast<unsigned char>(span.back()) < '!')) span.remove_suffix(1);
    while (!span.empty() && static_cast<unsigned char>(span.front()) < '!') span.remove_prefix(1);
    Comment(span);
}

// Pops down to depth, calling EndTag for each element. With reportEach, every element above the
// one being closed is reported as shut by an outer end tag. For example, with stack a, b, c and
// "</a>", c and b are reported and a is not.
void XmlScanner::CloseTo(std::size_t depth, bool reportEach) {
    while (FStack.size() > depth) {
        if (reportEach && FStack.size() > depth + 1) Error(qzxeClosedByOuterEnd, FPosInData);
        const std::string name = std::move(FStack.back().Name);
        FStack.pop_back();
        EndTag(name);
    }
}

// Takes a tag span without its angle brackets. An end tag closes the nearest open element with the
// same lower-cased name. An end tag that matches nothing only raises an error and leaves the stack
// as it is.
void XmlScanner::ReportTag(std::string_view span) {
    if (!span.empty() && span.front() == '/') {
        const std::string lower = Lower(Trim(span.substr(1)));
        for (std::size_t k = FStack.size(); k-- > 0;)
            if (FStack[k].Lower == lower) {
                CloseTo(k, true);
                return;
            }
        Error(qzxeNoOpenElement, FPosInData);
        return;
    }
    bool empty = false;
    // A trailing "/" marks a self-closed element, which is never pushed.
    if (!span.empty() && span.back() == '/') {
        empty = true;
        span.remove_suffix(1);
    }
    std::size_t nameEnd = 0;
    while (nameEnd < span.size() && !IsBlank(span[nameEnd])) ++nameEnd;
    const std::string_view name = Trim(span.substr(0, nameEnd));
    if (name.empty()) return;
    const std::string lower = Lower(name);
    // Ignored tags produce no StartTag at all, and their parameters are not parsed.
    if (std::find(FIgnoredTags.begin(), FIgnoredTags.end(), lower) != FIgnoredTags.end()) return;
    TQzXMLParams params;
    ParseParams(span.substr(nameEnd), params);
    if (FHTMLMode) {
        if (IsHtmlEmptyTag(lower)) empty = true;
        // In HTML mode, an "li" directly inside another open "li" first closes that one, so list
        // items without end tags become siblings.
        if (lower == "li" && !FStack.empty() && FStack.back().Lower == "li") CloseTo(FStack.size() - 1, false);
    }
    // The declaration is consumed here, never reaches StartTag, and switches to UTF-8 when its
    // encoding names "utf8" or "utf-8".
    if (lower == "?xml") {
        for (const TQzXMLParam& p : params)
            if (SameNoCase(p.Name, "encoding")) {
                FEncoding = Lower(p.Value);
                if (FEncoding.find("utf8") != std::string::npos || FEncoding.find("utf-8") != std::string::npos)
                    FUTF8 = true;
            }
        return;
    }
    if (lower == "?xml-stylesheet") {
        for (const TQzXMLParam& p : params)
            if (SameNoCase(p.Name, "href")) FXMLStyleSheet.push_back(p.Value);
        return;
    }
    // Beyond kMaxXmlDepth, elements are still reported, but as empty, so the stack stops growing.
    if (!empty && static_cast<int>(FStack.size()) >= kMaxXmlDepth) {
        Error(qzxeTooDeep, FPosInData);
        empty = true;
    }
    // FStack tracks names for matching end tags. XmlTree keeps its own parent stack in step
    // through StartTag and EndTag.
    if (!empty) FStack.push_back({std::string(name), lower});
    StartTag(name, params, empty);
}

// The quote character is fixed once, as the first quote found anywhere in the text. A value in the
// other kind of quote is read up to the next blank, and its quotes are then stripped at the end.
void XmlScanner::ParseParams(std::string_view text, TQzXMLParams& out) {
    const std::size_t firstQuote = text.find_first_of("\"'");
    const char quote = firstQuote == std::string_view::npos ? '"' : text[firstQuote];
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && IsBlank(text[i])) ++i;
        if (i >= n) break;
        const std::size_t nameStart = i;
        while (i < n && !IsBlank(text[i]) && text[i] != '=') ++i;
        std::string_view name = text.substr(nameStart, i - nameStart);
        std::size_t j = i;
        while (j < n && IsBlank(text[j])) ++j;
        if (j >= n || text[j] != '=') {
            // A bare name without "=" becomes a parameter with an empty value only when
            // FAllowEmptyParameters is set.
            if (FAllowEmptyParameters && !name.empty()) out.push_back({std::string(name), {}});
            // An "=" with no name before it is skipped, so the loop always advances.
            if (name.empty()) ++i;  // a stray character
            continue;
        }
        i = j + 1;
        while (i < n && IsBlank(text[i])) ++i;
        const std::size_t valueStart = i;
        if (i < n && text[i] == quote) {
            const std::size_t close = text.find(quote, i + 1);
            i = close == std::string_view::npos ? n : close + 1;
        } else {
            while (i < n && !IsBlank(text[i])) ++i;
        }
        std::string_view value = Trim(text.substr(valueStart, i - valueStart));
        // Explicitly empty quotes give an empty value, which is kept only with FLoadEmptyParams.
        if (value == "\"\"" || value == "''") {
            value = {};
        } else {
            if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
            if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
        }
        std::string decoded = value.find('&') == std::string_view::npos ? std::string(value) : DecodeEntities(value);
        if (decoded.empty() && !FLoadEmptyParams) continue;
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        out.push_back({std::string(name), std::move(decoded)});
    }
}

// ---------------------------------------------------------------- nodes

XmlNode::~XmlNode() {
    // Children are moved into a work list, and each node hands its own children to the list before
    // it is destroyed. This keeps stack use flat however deep the tree is.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& c : node->FChildren) pending.push_back(std::move(c));
        node->FChildren.clear();
    }  // each node dies without children, so no destructor recurses
}

// Answers nullptr for a negative index or one at or beyond Count().
XmlNode* XmlNode::GetSubElement(int index) const {
    return index >= 0 && index < Count() ? FChildren[static_cast<std::size_t>(index)].get() : nullptr;
}

// The prefix before the first colon; "xs:element" gives "xs", and a name without a colon gives an
// empty view.
std::string_view XmlNode::NameSpace() const {
    const std::size_t colon = FName.find(':');
    return colon == std::string::npos ? std::string_view{} : std::string_view(FName).substr(0, colon);
}

// Uses the first parameter whose name matches in any case and strips one pair of enclosing double
// quotes. A missing parameter also answers empty, and only HasParam tells the two apart.
std::string XmlNode::GetParamValue(std::string_view name) const {
    for (const TQzXMLParam& p : FParams)
        if (SameNoCase(p.Name, name)) {
            std::string_view v = p.Value;
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    return {};
}

bool XmlNode::HasParam(std::string_view name) const {
    return std::any_of(FParams.begin(), FParams.end(), [&](const TQzXMLParam& p) { return SameNoCase(p.Name, name); });
}

// A missing parameter counts as equal to an empty value. So ParamvalueIs("id", "") holds for a
// node without "id".
bool XmlNode::ParamvalueIs(std::string_view name, std::string_view value) const {
    if (!HasParam(name)) return value.empty();
    return SameNoCase(GetParamValue(name), value);
}

namespace {
// Text nodes never match. An empty paramName matches on the tag alone.
bool Matches(const XmlNode& n, std::string_view lowerTag, std::string_view paramName, std::string_view paramValue) {
    if (n.FIsText || n.FLowercaseName != lowerTag) return false;
    return paramName.empty() || n.ParamvalueIs(paramName, paramValue);
}
}  // namespace

// Searches depth first in document order below this node, excluding the node itself. Children are
// pushed in reverse so the first child is popped first, and text nodes are neither matched nor
// descended into.
XmlNode* XmlNode::FindParamRecursive(std::string_view tagName, std::string_view paramName,
                                     std::string_view paramValue) const {
    const std::string lower = Lower(tagName);
    std::vector<const XmlNode*> pending;  // explicit stack: children pushed in reverse order
    for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        const XmlNode* n = pending.back();
        pending.pop_back();
        if (n->FIsText) continue;
        if (Matches(*n, lower, paramName, paramValue)) return const_cast<XmlNode*>(n);
        for (auto it = n->FChildren.rbegin(); it != n->FChildren.rend(); ++it) pending.push_back(it->get());
    }
    return nullptr;
}

// Looks only at the direct children of this node, then at those of its owner, and so on up to the
// root. The nearest level wins, and no level is searched in depth.
XmlNode* XmlNode::FindParamInherited(std::string_view tagName, std::string_view paramName,
                                     std::string_view paramValue) const {
    const std::string lower = Lower(tagName);
    for (const XmlNode* level = this; level; level = level->FOwner)
        for (const auto& c : level->FChildren)
            if (Matches(*c, lower, paramName, paramValue)) return c.get();
    return nullptr;
}

// Own content is decoded as UTF-8 when either the node or the tree says so, and otherwise through
// the system code page. CDATA children are always read as UTF-8.
std::u16string XmlNode::ContentW() const {
    const bool utf8 = FContentIsUTF8 || (FOwnerTree && FOwnerTree->UTF8());
    auto decode = [&](std::string_view bytes, bool asUtf8) {
        return asUtf8 ? Utf8ToUtf16(bytes) : CodePage::System().Decode(bytes);
    };
    std::u16string out = decode(FContent, utf8);
    bool hasCData = false;
    for (const auto& c : FChildren)
        if (c->FModes & qzxmCData) {
            hasCData = true;
            out += Utf8ToUtf16(c->FContent);
            out += decode(c->FTextAfter, utf8);
        }
    // The text after this node is appended, trimmed, only when CDATA children were merged in.
    if (hasCData) out += Utf8ToUtf16(Trim(FTextAfter));
    return out;
}

// ---------------------------------------------------------------- tree

XmlTree::XmlTree() : FFirst(std::make_unique<XmlNode>(this, nullptr)) {}

// Replaces the root with a fresh empty node and drops every cursor into the old tree.
void XmlTree::Clear() {
    FFirst = std::make_unique<XmlNode>(this, nullptr);
    FCurrentItem = FCurrentClosedItem = nullptr;
    FParents.clear();
    FReadCount = 0;
}

// The first non-text child of the root; leading text or whitespace nodes are passed over.
XmlNode* XmlTree::DocumentElement() const {
    for (const auto& c : FFirst->FChildren)
        if (!c->FIsText) return c.get();
    return nullptr;
}

void XmlTree::LoadFromString(std::string_view text) {
    FLastComment.clear();
    FErrors.clear();
    // In append mode the tree is kept. The old root and its children are flagged as not new, so
    // StartTag merges repeated elements into them rather than adding copies.
    if (!FAppendMode) Clear();
    FFirst->FIsNew = !FAppendMode;
    for (auto& c : FFirst->FChildren) c->FIsNew = false;
    FCurrentItem = FCurrentClosedItem = nullptr;
    FParents.clear();
    FReadingStyle = false;
    Scan(text);
    // The cursors are cleared again so no pointer from this load is left behind.
    FCurrentItem = FCurrentClosedItem = nullptr;
    FParents.clear();
}

// FAppendMode is restored whether the load returns or throws.
void XmlTree::AppendFromString(std::string_view text) {
    const bool was = FAppendMode;
    FAppendMode = true;
    try {
        LoadFromString(text);
    } catch (...) {
        FAppendMode = was;
        throw;
    }
    FAppendMode = was;
}

void XmlTree::Error(int code, std::size_t position) {
    FErrors.emplace_back(code, position);
    XmlScanner::Error(code, position);
}

// Attaches a start tag under the current parent. In append mode, the first same-named child of an
// existing parent is reused: its content is cleared, and parameters with the same name, in any
// case, are overwritten while others are added.
void XmlTree::StartTag(std::string_view name, TQzXMLParams& params, bool empty) {
    FCurrentClosedItem = nullptr;
    ++FReadCount;
    XmlNode* parent = CurrentParent();
    XmlNode* node = nullptr;
    if (FAppendMode && !parent->FIsNew) {
        const std::string lower = Lower(name);
        for (auto& c : parent->FChildren)
            if (!c->FIsText && c->FLowercaseName == lower) {
                node = c.get();
                node->FContent.clear();
                for (TQzXMLParam& p : params) {
                    auto it = std::find_if(node->FParams.begin(), node->FParams.end(),
                                           [&](const TQzXMLParam& q) { return SameNoCase(q.Name, p.Name); });
                    if (it != node->FParams.end()) it->Value = std::move(p.Value);
                    else node->FParams.push_back(std::move(p));
                }
                node->FIsNew = false;
                for (auto& g : node->FChildren) g->FIsNew = false;
                break;
            }
    }
    if (!node) {
        auto fresh = std::make_unique<XmlNode>(this, parent);
        node = fresh.get();
        node->FName = std::string(name);
        node->FLowercaseName = Lower(name);
        node->FNameLen = static_cast<int>(name.size());
        node->FIsText = false;
        node->FIsClosed = empty;
        node->FParams = std::move(params);
        // FReadPos records how many start tags had been read, this one included, giving document
        // order.
        node->FReadPos = FReadCount;
        // Comments gathered since the last element become this element's comment.
        node->FComment = std::move(FLastComment);
        FLastComment.clear();
        parent->FChildren.push_back(std::move(fresh));
    }
    if (FHTMLMode && node->FLowercaseName == "style") FReadingStyle = !empty;
    // A self-closed element becomes the closed item, so text after it lands in its FTextAfter;
    // otherwise it becomes the new parent.
    if (empty) {
        FCurrentClosedItem = node;
        FCurrentItem = nullptr;
    } else {
        FParents.push_back(node);
        FCurrentItem = node;
    }
}

// The name is not checked. The scanner has already matched it, so this only pops the parent stack
// and makes the next parent current.
void XmlTree::EndTag(std::string_view) {
    if (!FParents.empty()) {
        if (FHTMLMode && FParents.back()->FLowercaseName == "style") FReadingStyle = false;
        FParents.pop_back();
    }
    FCurrentItem = FParents.empty() ? nullptr : FParents.back();
}

// Routes text by the state of the current element. With "<a>x<b/>y</a>", "x" becomes a's content,
// and "y" goes to b's FTextAfter because the empty b cleared FCurrentItem.
void XmlTree::Text(std::string&& text) {
    auto textChild = [&](XmlNode* item) {
        auto t = std::make_unique<XmlNode>(this, item);
        t->FContent = std::move(text);
        t->FContentIsUTF8 = FHasUTF8;
        item->FChildren.push_back(std::move(t));
    };
    if (XmlNode* item = FCurrentItem) {
        if (item->FModes & qzxmTextChild) {
            textChild(item);
        } else if (item->FChildren.empty()) {
            item->FContent += text;
            if (FHasUTF8) item->FContentIsUTF8 = true;
        } else if (FAllowTextOutsideOfTags) {
            textChild(item);
        } else if (FAllowHTMLStyleText && FCurrentClosedItem) {
            FCurrentClosedItem->FTextAfter += text;
        }
        return;
    }
    if (FCurrentClosedItem) FCurrentClosedItem->FTextAfter += text;
}

// Inside an HTML style element, comments hold style sheet text. Elsewhere they are joined into
// FLastComment until the next start tag takes them.
void XmlTree::Comment(std::string_view text) {
    const std::string_view t = Trim(text);
    if (FHTMLMode && FReadingStyle) {
        FXMLStyleSheet.emplace_back(t);
        return;
    }
    if (!FLastComment.empty()) FLastComment += " -->\r\n <!-- ";
    FLastComment += t;
}

// CDATA becomes a closed "CDATA" child with its bytes kept raw, without entity decoding. Following
// text goes to its FTextAfter, which ContentW then appends.
void XmlTree::CData(std::string_view bytes) {
    XmlNode* parent = CurrentParent();
    auto node = std::make_unique<XmlNode>(this, parent);
    node->FName = "CDATA";
    node->FLowercaseName = "cdata";
    node->FNameLen = 5;
    node->FIsText = false;
    node->FIsClosed = true;
    node->FModes = qzxmCData;
    node->FContent = std::string(bytes);
    FCurrentClosedItem = node.get();
    FCurrentItem = nullptr;
    parent->FChildren.push_back(std::move(node));
}

// ---------------------------------------------------------------- navigation

bool TQzIoXMLInterface::LoadFromString(std::string_view text) {
    // Clears the tree even in append mode. Success means the load produced at least one element at
    // top level.
    FCurrent = nullptr;
    FXMLTree.Clear();
    FXMLTree.LoadFromString(text);
    return FXMLTree.DocumentElement() != nullptr;
}

// Moves FCurrent to the found node, or leaves it unchanged when nothing is found. Sibling mode
// takes the next later sibling with the tag and parameter; NextElement takes the next non-text
// sibling of any name.
bool TQzIoXMLInterface::NavigateTo(TQzIoXMLInterfaceNavigateMode mode, std::string_view tagName,
                                   std::string_view paramValue, std::string_view paramName) {
    XmlNode* found = nullptr;
    switch (mode) {
        case qzxmlFromRoot:
            found = FXMLTree.Tree()->FindParamRecursive(tagName, paramName, paramValue);
            break;
        case qzxmlInner:
            if (FCurrent) found = FCurrent->FindParamRecursive(tagName, paramName, paramValue);
            break;
        case qzxmlSibling:
        case qzxmlNextElement:
            if (FCurrent && FCurrent->FOwner) {
                const auto& sib = FCurrent->FOwner->FChildren;
                auto it = std::find_if(sib.begin(), sib.end(), [&](const auto& c) { return c.get() == FCurrent; });
                const std::string lower = Lower(tagName);
                for (++it; it != sib.end() && !found; ++it) {
                    if ((*it)->FIsText) continue;
                    if (mode == qzxmlNextElement ||
                        ((*it)->FLowercaseName == lower && (paramName.empty() || (*it)->ParamvalueIs(paramName, paramValue))))
                        found = it->get();
                }
            }
            break;
        case qzxmlFirstChild:
            if (FCurrent)
                for (const auto& c : FCurrent->FChildren)
                    if (!c->FIsText) {
                        found = c.get();
                        break;
                    }
            break;
    }
    if (found) FCurrent = found;
    return found != nullptr;
}

// Without a parameter name, answers the element's content, including merged CDATA, as UTF-8.
// Otherwise answers the parameter's value, or empty.
std::string TQzIoXMLInterface::ReadValue(std::string_view paramName) const {
    if (!FCurrent) return {};
    if (paramName.empty()) return Utf16ToUtf8(FCurrent->ContentW());
    return FCurrent->GetParamValue(paramName);
}

// The name as written in the data, not lower-cased; empty when nothing is selected.
std::string TQzIoXMLInterface::ReadName() const { return FCurrent ? FCurrent->FName : std::string(); }

}  // namespace lumvex
