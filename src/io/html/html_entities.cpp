// Named character entities, charset names and font-size steps of HTML input.
#include "io/html/html_entities.h"

#include <algorithm>
#include <array>
#include <string>

#include "io/tag_tokenizer.h"

namespace lumvex {

namespace {

// One row of the entity table: the name written between "&" and ";" and the code QzHTMLEntityCode
// answers for it, which may be a Windows-1252 position that QzHTMLEntityChar maps later.
struct TEntity {
    const char* Name;
    int Code;
};

// Search order matters: an exact match is looked for first, then one without case, so "copy"
// and "pound" twice do no harm. "apos" is the apostrophe (39): 34 would turn it into a double quote.
constexpr TEntity kEntities[] = {
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62}, {"8364", 128}, {"copy", 169},
    {"euro", 8364}, {"trade", 153}, {"8260", 47}, {"frasl", 47}, {"ndash", 150}, {"mdash", 151},
    // 160..255 in code order.
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171},
    {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177},
    {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183},
    {"cedil", 184}, {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195},
    {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201},
    {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207},
    {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213},
    {"Ouml", 214}, {"times", 215}, {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225},
    {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231},
    {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237},
    {"icirc", 238}, {"iuml", 239}, {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243},
    {"ocirc", 244}, {"otilde", 245}, {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222},
    {"permil", 8240}, {"Scaron", 352}, {"scaron", 353}, {"pound", 163}, {"shy", 173},
    // Frequent in real pages beyond the classic table.
    {"hellip", 8230}, {"bull", 8226}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"dagger", 8224},
    {"Dagger", 8225}, {"prime", 8242}, {"Prime", 8243}, {"minus", 8722}, {"larr", 8592},
    {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"le", 8804}, {"ge", 8805},
    {"ne", 8800}, {"infin", 8734}, {"thinsp", 8201}, {"ensp", 8194}, {"emsp", 8195}, {"zwnj", 8204},
    {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"OElig", 338}, {"oelig", 339}, {"Yuml", 376},
    {"fnof", 402}, {"circ", 710}, {"tilde", 732}, {"alpha", 945}, {"beta", 946}, {"gamma", 947},
    {"delta", 948}, {"pi", 960}, {"mu", 956}, {"sigma", 963}, {"Omega", 937}, {"check", 10003},
};

// Compares a UTF-16 name with an ASCII table name; with noCase only A-Z are folded, on both sides.
// The loop stops at the shorter end, so the final test requires both to end together: "am" and
// "ampx" both fail against "amp".
bool EqualAscii(std::u16string_view a, const char* b, bool noCase) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i];
        char y = b[i];
        if (noCase) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        }
        // y is widened through unsigned char, so a table byte above 127 compares as 128..255 and
        // not as a negative value.
        if (x != static_cast<unsigned char>(y)) return false;
    }
    return i == a.size() && !b[i];
}

// Reads the text after "#": a leading "x" or "X" selects hexadecimal. Any other character, or no
// digits at all ("#x"), gives 0. For example "x41" gives 65 and "169" gives 169.
int NumberCode(std::u16string_view digits) {
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty()) return 0;
    long long v = 0;
    for (char16_t c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return 0;
        // Clamping each step at 0x110000 keeps v from overflowing on a long digit run, and such a
        // run then answers 0xFFFD: "99999999999" gives 0xFFFD.
        v = std::min<long long>(v * base + d, 0x110000);  // long references stop growing
    }
    return v > 0x10FFFF ? 0xFFFD : static_cast<int>(v);
}

// Characters of Windows-1252 at 128..159 (0 where the code page has none).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// A charset name prefix and the code page it maps to.
struct TCharset {
    const char* Prefix;
    int CodePage;
};

// Searched in this order; the first prefix of the value wins.
constexpr TCharset kCharsets[] = {
    {"ansi_x3.4-1968", 1252}, {"ansi_x3.4-1986", 1252}, {"ascii", 1252}, {"cp367", 1252}, {"cp819", 1252},
    {"csascii", 1252}, {"ibm367", 1252}, {"ibm819", 1252}, {"iso-8859-1", 1252}, {"iso-ir-100", 1252},
    {"iso-ir-6", 1252}, {"iso646-us", 1252}, {"iso8859-1", 1252}, {"iso_646.irv:1991", 1252},
    {"iso_8859-1", 1252}, {"iso_8859-1:1987", 1252}, {"latin1", 1252}, {"us", 1252}, {"us-ascii", 1252},
    {"windows-1252", 1252},
    {"big5", 950}, {"csbig5", 950}, {"x-x-big5", 950},
    {"chinese", 936}, {"csgb2312", 936}, {"csiso58gb231280", 936}, {"gb2312", 936}, {"gb_2312-80", 936},
    {"hz-gb-2312", 936}, {"iso-ir-58", 936},
    {"cseuckr", 949}, {"csksc56011987", 949}, {"euc-kr", 949}, {"iso-ir-149", 949}, {"korean", 949},
    {"ks-c-5601", 949}, {"ks-c-5601-1987", 949}, {"ks_c_5601", 949}, {"ks_c_5601-1987", 949},
    {"ks_c_5601-1989", 949}, {"ksc-5601", 949}, {"ksc5601", 949}, {"ksc_5601", 949},
    {"csiso2022kr", 50225}, {"iso-2022-kr", 50225},
    {"csisolatin2", 28592}, {"iso-8859-2", 28592}, {"iso-ir-101", 28592}, {"iso8859-2", 28592},
    {"iso_8859-2", 28592}, {"iso_8859-2:1987", 28592}, {"l2", 28592}, {"latin2", 28592},
    {"csisolatinhebrew", 1255}, {"hebrew", 1255}, {"iso-8859-8", 1255}, {"iso-ir-138", 1255},
    {"iso_8859-8", 1255}, {"iso_8859-8:1988", 1255}, {"windows-1255", 1255},
    {"cskoi8r", 20866}, {"koi8-r", 20866},
    {"csshiftjis", 932}, {"ms_kanji", 932}, {"shift-jis", 932}, {"shift_jis", 932}, {"x-sjis", 932},
    {"ibm852", 852}, {"ibm866", 866}, {"windows-1250", 1250}, {"x-cp1250", 1250}, {"windows-1251", 1251},
    {"x-cp1251", 1251}, {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1256", 1256},
    {"windows-1257", 1257}, {"windows-1258", 1258}, {"windows-874", 874},
};
// Compilation fails if the table is edited to any length other than 79 entries.
static_assert(std::size(kCharsets) == 79);

}  // namespace

// The "#" test needs at least two characters, so a lone "#" falls through to the table search and
// answers -1. The exact pass covers the whole table before the caseless pass, so "Agrave" and
// "agrave" keep their distinct codes while "AMP" still finds 38.
int QzHTMLEntityCode(std::u16string_view name) {
    if (name.size() >= 2 && name[0] == '#') return NumberCode(name.substr(1));
    for (const TEntity& e : kEntities)
        if (EqualAscii(name, e.Name, false)) return e.Code;
    for (const TEntity& e : kEntities)
        if (EqualAscii(name, e.Name, true)) return e.Code;
    return -1;
}

char32_t QzHTMLEntityChar(int code) {
    // Only slots 128..159 with a nonzero table entry are remapped, so 128 becomes 0x20AC. A slot
    // holding 0, such as 129, falls through and is returned unchanged. Negative codes, such as the
    // -1 of an unknown name, give 0.
    if (code >= 128 && code < 160 && kCp1252High[static_cast<std::size_t>(code - 128)])
        return kCp1252High[static_cast<std::size_t>(code - 128)];
    return code < 0 ? 0 : static_cast<char32_t>(code);
}

void QzInstallHTMLEntities() {
    // A handler that is already installed is left in place, so repeated calls never replace it.
    if (TQzCustomHTMLTag::OnNamedEntity) return;
    TQzCustomHTMLTag::OnNamedEntity = [](std::u16string_view name, char32_t& ch) {
        const int code = QzHTMLEntityCode(name);
        // Both -1 (unknown name) and 0 (bad number) make the callback answer false and leave ch
        // untouched.
        if (code <= 0) return false;
        ch = QzHTMLEntityChar(code);
        return true;
    };
}

// Copies the name up to the first quote, semicolon or blank and lower-cases A-Z, so a value like
// "Windows-1251; x" is looked up as "windows-1251" and answers 1251.
int QzHTMLCharsetCodePage(std::string_view name) {
    std::string lower;
    for (char c : name) {
        if (c == '"' || c == '\'' || c == ';' || c == ' ') break;
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    // UTF-8 is checked before the table. Matching is by prefix and the first hit wins, so
    // "iso-8859-15" answers 1252 through the "iso-8859-1" entry.
    if (lower.rfind("utf-8", 0) == 0 || lower.rfind("utf8", 0) == 0) return 65001;
    for (const TCharset& c : kCharsets)
        if (lower.rfind(c.Prefix, 0) == 0) return c.CodePage;
    return 0;
}

// Sizes outside 1..7 are clamped before indexing, so 0 gives 8 points and 9 gives 36.
int QzHTMLFontSizePoints(int htmlSize) {
    static constexpr int kPoints[] = {8, 10, 12, 14, 18, 24, 36};
    return kPoints[std::clamp(htmlSize, 1, 7) - 1];
}

// Returns the first range that holds the value. The ranges leave gaps: 1050 (10.5 points) lies
// between 1000 and 1100 and answers 0, while 1400 falls in 1300..1600 and answers 4. Values below
// 0 or above 25500 also answer 0.
int QzHTMLSizeOfPoints(int hundredths) {
    // Upper ends of the point ranges of sizes 1..7 (0-8, 9-10, 11-12, 13-16, 17-22, 23-28, 29-255).
    static constexpr int kLow[] = {0, 900, 1100, 1300, 1700, 2300, 2900};
    static constexpr int kHigh[] = {800, 1000, 1200, 1600, 2200, 2800, 25500};
    for (int i = 0; i < 7; ++i)
        if (hundredths >= kLow[i] && hundredths <= kHigh[i]) return i + 1;
    return 0;
}

}  // namespace lumvex
