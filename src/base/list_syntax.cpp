// The list syntax of the folder and mask fields.
#include "base/list_syntax.h"

namespace lumvex {

namespace {
// Bytes 1 through 32 count as blank; NUL is tested separately by each caller, which also treats it
// as a separator. Bytes from 0x80 up are item text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\0'; }
}  // namespace

std::vector<std::string> ParseList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        // Separators and blanks between items are skipped one at a time, so ";;a ; b" yields just
        // "a" and "b", never empty items.
        if (c == ';' || IsBlank(c) || c == '\0') {
            ++i;
            continue;
        }
        std::string item;
        if (c == '"') {
            ++i;
            while (i < n) {
                // Inside quotes a doubled quote adds one quote and stays in the item: the text
                // "a""b" gives a"b. A lone quote closes the item, and without one the item runs to
                // the end.
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;  // closing quote
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != ';' && !IsBlank(text[i]) && text[i] != '\0') item += text[i++];
        }
        // An empty item can only come from a quoted "" and is dropped.
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

std::string WriteList(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k) out += ';';
        const std::string& item = items[k];
        bool quote = false;
        for (char c : item) {
            const auto u = static_cast<unsigned char>(c);
            // DEL is quoted as well, though ParseList would not split on it. For example {"a b",
            // "x"} is written as "a b";x.
            if (u <= ' ' || u == 0x7F || c == '"' || c == ';') {
                quote = true;
                break;
            }
        }
        if (!quote) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

}  // namespace lumvex
