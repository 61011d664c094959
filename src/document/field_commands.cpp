// TQzWordCommands: splitting field instructions, reading symbol numbers and building emoji modifier sequences.
#include "document/field_commands.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/unicode.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

constexpr char32_t kZWJ = 0x200D, kVS16 = 0xFE0F, kFemale = 0x2640, kMale = 0x2642;
// Tone 3, for example, gives 127997, which is U+1F3FD.
constexpr long long kSkinToneBase = 127994;  // + 1..5: U+1F3FB..U+1F3FF

// Reads the whole view as a decimal long long. Empty text, more than 20 units, a non-ASCII unit, a
// leading '+' or blank, a trailing non-digit as in "12a" and values beyond long long all give
// nullopt. A leading '-' is accepted, so "-5" gives -5.
std::optional<long long> ParseInteger(std::u16string_view s) {
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::string ascii;
    for (char16_t c : s) {
        if (c > 127) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    long long v = 0;
    const auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ec != std::errc() || p != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

// A value: quoted to the next quote (blanks kept), else to the next blank.
std::u16string ReadValue(std::u16string_view t, size_t& i) {
    // Requires i < t.size(), which both callers check first; i ends past the value and its closing
    // quote. An unclosed quote takes the rest of the text, and "" gives an empty value.
    std::u16string v;
    if (t[i] == u'"') {
        ++i;
        while (i < t.size() && t[i] != u'"') v.push_back(t[i++]);
        if (i < t.size()) ++i;  // the closing quote
        return v;
    }
    while (i < t.size() && t[i] > 32) v.push_back(t[i++]);
    return v;
}

// When both bits 0x100 and 0x200 are set, only the female sign is written.
void AppendGender(std::u16string& out, int cparam) {
    if (cparam & 0x100) {
        out.push_back(kZWJ);
        out.push_back(kFemale);
        out.push_back(kVS16);
    } else if (cparam & 0x200) {
        out.push_back(kZWJ);
        out.push_back(kMale);
        out.push_back(kVS16);
    }
}

}  // namespace

// Code points from 0x10000 up become a pair: U+1F3FB minus 0x10000 is 0xF3FB, whose top ten bits
// 0x3C give 0xD83C and low ten bits 0x3FB give 0xDFFB.
bool QzAppendCodePoint(std::u16string& out, long long cp) {
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    return true;
}

// Quoted words lose their quotes. A switch takes the next word as its value, so `\* MERGEFORMAT`
// gives "*=MERGEFORMAT", while `\h \l 2` gives h and l=2.
TQzWordCommands::TQzWordCommands(std::u16string_view t) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < t.size() && t[i] <= 32) ++i;
    };
    while (true) {
        blanks();
        if (i >= t.size()) break;
        if (t[i] != u'\\') {
            FEntries.push_back(ReadValue(t, i));
            continue;
        }
        ++i;
        std::u16string name;
        while (i < t.size() && t[i] > 32) name.push_back(t[i++]);
        blanks();
        if (i >= t.size() || t[i] == u'\\') {  // at the end, or another switch follows
            FEntries.push_back(std::move(name));
            continue;
        }
        FEntries.push_back(name + u"=" + ReadValue(t, i));
    }
}

// Switch values never count, so in the header's example SYMBOL fails to parse and 61623 is
// returned.
int TQzWordCommands::GetNumber() const {
    for (const auto& e : FEntries) {
        if (e.find(u'=') != std::u16string::npos) continue;
        if (const auto v = ParseInteger(e); v && *v > 0 && *v <= INT32_MAX) return static_cast<int>(*v);
    }
    return 0;
}

std::u16string TQzWordCommands::GetSymbol() const {
    std::u16string out;
    if (const int n = GetNumber()) QzAppendCodePoint(out, n);
    return out;
}

std::u16string TQzWordCommands::GetSymbolMapped(const TQzTextObj* /*obj*/) const { return GetSymbol(); }

// The tone is bits 0..7 of CParam without extra lines and bits 0..3 with them. Each extra line
// holding another nonzero number is joined after the gender sign, so CParam 2 with the single line
// "abc" gives U+1F3FC and then VS16.
std::u16string TQzWordCommands::GetSymbolModifier(const TQzTextObj* obj, bool /*mapped*/, bool inInitText) {
    std::u16string out;
    if (!obj) return out;
    const int cp = obj->CParam();
    const std::vector<std::u16string>* extra = obj->Extra();
    if (!extra) {
        const int tone = cp & 0xFF;
        if (tone >= 1 && tone <= 5) QzAppendCodePoint(out, kSkinToneBase + tone);
        AppendGender(out, cp);
        return out;
    }
    // The skin tone is written once, before the gender sign (not repeated after it).
    const int tone = cp & 0xF;
    if (tone >= 1 && tone <= 5) QzAppendCodePoint(out, kSkinToneBase + tone);
    AppendGender(out, cp);
    for (const auto& line : *extra) {
        const auto v = ParseInteger(line);
        if (!v || *v == 0) continue;  // no number, or explicitly nothing
        // Tone modifiers follow directly, without a ZWJ.
        if (*v >= kSkinToneBase + 1 && *v <= kSkinToneBase + 5) {
            QzAppendCodePoint(out, *v);
            continue;
        }
        if (inInitText && *v >= 129456 && *v <= 129465) continue;
        std::u16string one;
        if (!QzAppendCodePoint(one, *v)) continue;  // beyond U+10FFFF or a surrogate: dropped
        out.push_back(kZWJ);
        out += one;
    }
    // Empty output stays empty.
    if (!out.empty() && out.back() != kVS16) out.push_back(kVS16);
    return out;
}

// Entries split at their first "=", so a value may itself contain "="; entries starting with "="
// are passed over.
std::u16string TQzWordCommands::GetValue(std::u16string_view name) const {
    if (name.empty()) return {};
    for (const auto& e : FEntries) {
        const size_t eq = e.find(u'=');
        if (eq == 0 || eq == std::u16string::npos) continue;
        if (QzSameTextNoCase(std::u16string_view(e).substr(0, eq), name)) return e.substr(eq + 1);
    }
    return {};
}

double TQzWordCommands::GetValueF(std::u16string_view name) const {
    const std::string v = Utf16ToUtf8(GetValue(name));
    double d = 0;
    if (v.empty()) return 0;
    // from_chars reads "." in any locale and need not consume all the text, so "12.5pt" gives
    // 12.5, while a leading '+' or a value out of range gives 0.
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    return ec == std::errc() ? d : 0;
}

}  // namespace lumvex
