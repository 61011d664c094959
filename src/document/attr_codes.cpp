// Name lookup over the attribute code table.
#include "document/attr_codes.h"

#include <string>
#include <unordered_map>

namespace lumvex {
namespace {

// Lower-cased, without surrounding blanks: the reader skips blanks around names, so
// code 142's trailing blank must not keep its name from being found.
std::string AsciiLower(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) < 33) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) < 33) s.remove_suffix(1);
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

struct NameIndex {
    std::unordered_map<std::string, int> byAbr;   // exact abbreviation -> lowest code
    std::unordered_map<std::string, int> byName;  // lower-case name -> highest code
    NameIndex() {
        for (int code = 1; code <= QzAT_MaxNamedCode; ++code) {
            byAbr.emplace(std::string(QzCodeNames[code - 1].abr), code);  // first row kept
            byName[AsciiLower(QzCodeNames[code - 1].name)] = code;        // last row kept
        }
    }
};

const NameIndex& Index() {
    static const NameIndex index;
    return index;
}

}  // namespace

int QzCodeByName(std::string_view name, bool abbreviated, int maxCode) {
    const NameIndex& idx = Index();
    if (abbreviated) {
        auto it = idx.byAbr.find(std::string(name));
        if (it != idx.byAbr.end() && it->second <= maxCode) return it->second;
    }
    auto it = idx.byName.find(AsciiLower(name));
    if (it != idx.byName.end() && it->second <= maxCode) return it->second;
    return 0;
}

}  // namespace lumvex
