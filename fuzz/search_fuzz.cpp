// Fuzzes the search's parsers (masks, lists) and checks the buffer scan against the per-line rule.
#include "base/errors.h"
#include "base/file_mask.h"
#include "base/list_syntax.h"
#include "search/line_matcher.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace lumvex;

// Input: flags byte, text1, NUL, text2, NUL, then the buffer of lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool caseSensitive = data[0] & 1;

    // Parsers must never crash; a list round-trips through its written form.
    const std::vector<std::string> items = ParseList(in.substr(0, 200));
    if (ParseList(WriteList(items)) != items) std::abort();
    for (const std::string& m : items) {
        try {
            FileMask mask(m);
            (void)mask.Matches(in.substr(0, 64));
        } catch (const MaskError&) {
        }
    }

    const std::size_t a = in.find('\0');
    if (a == std::string_view::npos) return 0;
    const std::size_t b = in.find('\0', a + 1);
    if (b == std::string_view::npos) return 0;
    const std::string_view t1 = in.substr(0, a), t2 = in.substr(a + 1, b - a - 1), buffer = in.substr(b + 1);
    if (t1.empty()) return 0;

    LineMatcher matcher(t1, t2, caseSensitive);
    std::vector<std::string_view> expected, got;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t end = buffer.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = buffer.size();
        const std::string_view line = buffer.substr(start, end - start);
        if (matcher.LineMatches(line)) expected.push_back(line);
        start = end + ((end + 1 < buffer.size() && buffer[end] == '\r' && buffer[end + 1] == '\n') ? 2 : 1);
    }
    matcher.ForEachMatch(buffer, [&](const char* lb, const char* le) { got.emplace_back(lb, static_cast<std::size_t>(le - lb)); });
    if (got != expected) std::abort();
    return 0;
}
