// The file-dialog rules of the rich-text component.
#include "editor/rich_text_rules.h"

#include <algorithm>
#include <charconv>

#include "base/unicode.h"

namespace lumvex {

namespace {

// Upper-cases only the ASCII letters a to z; every other byte, including the bytes of multi-byte
// UTF-8 characters, is kept as it is.
std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// A prefix longer than s never matches, and an empty prefix always does; letters are compared
// without regard to ASCII case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsAsciiNoCase(s.substr(0, prefix.size()), prefix);
}

// The name part of a path.
std::string_view BaseName(std::string_view path) {
    // Only '/' counts as a separator, so a dot in a folder name never becomes the extension of the
    // file.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// A leading dot is added only when missing: "xyz" and ".xyz" both give ".xyz", and an empty Ext
// gives ".".
std::string TQzCustomFormat::DotExt() const { return !Ext.empty() && Ext[0] == '.' ? Ext : "." + Ext; }

std::string QzDefaultFilter(const TQzCustomFormat& custom, bool webArchives) {
    std::string f(webArchives ? kQzDefaultFilterWebArchives : kQzDefaultFilter);
    if (!custom.Registered()) return f;
    // The leading dot is dropped so the pattern reads "*." + ext; with Ext "xyz" the filter starts
    // "Custom Format (*.xyz)|*.xyz|", which makes the custom entry number 1 and moves every
    // built-in entry down by one.
    const std::string ext = custom.DotExt().substr(1);
    return "Custom Format (*." + ext + ")|*." + ext + "|" + f;
}

std::vector<TQzFilterEntry> QzFilterEntries(std::string_view filter) {
    std::vector<TQzFilterEntry> out;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The test is "<=" so that text after the last "|" is still taken, even when it is empty; an
    // empty filter gives one empty part, which the trailing check then removes, leaving no
    // entries.
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::size_t end = bar == std::string_view::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    // "A|a|B|b|" splits into A, a, B, b and an empty part; only that last empty part is dropped.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();  // a trailing "|"
    // Parts are paired as description and patterns; with an odd count the last description gets
    // empty patterns.
    for (std::size_t i = 0; i < parts.size(); i += 2)
        out.push_back({std::string(parts[i]), i + 1 < parts.size() ? std::string(parts[i + 1]) : std::string()});
    return out;
}

std::string QzUpperExtension(std::string_view fileName) {
    const std::string_view name = BaseName(fileName);
    // The last dot of the name is used: "a.tar.gz" gives ".GZ", "dir.v2/readme" gives "", and
    // ".profile" gives ".PROFILE".
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : Upper(name.substr(dot));
}

int QzFilterEntryForFile(std::string_view filter, std::string_view fileName) {
    // The match is a substring test over the description and the patterns together, upper-cased:
    // "a.htm" gives the key "*.HTM", which is found in entry 2 of the default filter and would
    // also be found inside "*.HTML". A name without an extension gives the key "*", which matches
    // the first entry that contains any asterisk.
    const std::string key = "*" + QzUpperExtension(fileName);
    const std::vector<TQzFilterEntry> entries = QzFilterEntries(filter);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (Upper(entries[i].Description + "|" + entries[i].Patterns).find(key) != std::string::npos)
            return static_cast<int>(i) + 1;
    return 0;
}

int QzLoadFilterIndex(std::string_view filter, std::string_view format, const TQzCustomFormat& custom) {
    // These are prefix tests, so "HTML-noimages" counts as HTML; the order of the tests decides
    // which one wins.
    if (StartsWithNoCase(format, "HTML")) return QzFilterEntryForFile(filter, "a.HTM");
    if (StartsWithNoCase(format, "ANSI")) return QzFilterEntryForFile(filter, "a.TXT");
    if (StartsWithNoCase(format, "ZORVANE")) return QzFilterEntryForFile(filter, "a.ZVN");
    if (StartsWithNoCase(format, "RTF")) return QzFilterEntryForFile(filter, "a.RTF");
    if (custom.Registered() && StartsWithNoCase(format, custom.Name)) return QzFilterEntryForFile(filter, "a" + custom.DotExt());
    return QzFilterEntryForFile(filter, "");
}

int QzInsertFilterIndex(std::string_view filter, std::string_view format, std::string_view fileName) {
    // These are whole-name matches that answer fixed entry numbers, whatever entries the filter
    // holds; any other format goes by the file name.
    if (EqualsAsciiNoCase(format, "HTML")) return 2;
    if (EqualsAsciiNoCase(format, "ANSI")) return 3;
    if (EqualsAsciiNoCase(format, "ZORVANE")) return 4;
    return QzFilterEntryForFile(filter, fileName);
}

std::string QzLoadFormatAfterDialog(std::string_view format) {
    const std::size_t dash = format.find('-');
    // "HTML-noimages" gives "AUTO-noimages", and "RTF" gives "", because it has no dash.
    return dash == std::string_view::npos ? std::string() : "AUTO" + std::string(format.substr(dash));
}

TQzSaveAsPreset QzSaveAsPreset(std::string_view filter, std::string_view format, std::string_view proposedName,
                               const TQzCustomFormat& custom) {
    // The format's name alone decides ("HTML-noimages," is HTML).
    const std::string name = Upper(format.substr(0, format.find('-')));
    // When the format has no '-', find gives npos and substr keeps the whole format as the name.
    if (name == "HTML") return {QzFilterEntryForFile(filter, "a.HTM"), ".HTM"};
    if (name == "ANSI") return {QzFilterEntryForFile(filter, "a.TXT"), ".TXT"};
    if (name == "ZORVANE") return {QzFilterEntryForFile(filter, "a.ZVN"), ".ZVN"};
    if (name == "RTF") return {QzFilterEntryForFile(filter, "a.RTF"), ".RTF"};
    if (custom.Registered() && name == Upper(custom.Name))
        return {QzFilterEntryForFile(filter, "a" + custom.DotExt()), custom.DotExt()};
    // An unknown format starts the dialog on the entry of the proposed name's extension and gives
    // no default extension.
    return {QzFilterEntryForFile(filter, proposedName), {}};
}

TQzSaveAsTarget QzSaveAsTarget(std::string_view chosenName, int selectedEntry, std::string_view filter,
                               std::string_view format, const TQzCustomFormat& custom) {
    // Each of these is 0 when the filter has no entry for that extension; cst is -1 when no custom
    // format is registered, and is() rejects both, so a missing entry can never count as the
    // selected one.
    const int htm = QzFilterEntryForFile(filter, "a.HTM"), txt = QzFilterEntryForFile(filter, "a.TXT"),
              zvn = QzFilterEntryForFile(filter, "a.ZVN");
    const int cst = custom.Registered() ? QzFilterEntryForFile(filter, "a" + custom.DotExt()) : -1;
    auto is = [selectedEntry](int entry) { return entry > 0 && selectedEntry == entry; };
    TQzSaveAsTarget t{std::string(chosenName), std::string(format)};
    const std::string ext = QzUpperExtension(chosenName);
    // The dot passes the test, so "draft.3" (".3") and "file." (".") both count as having no real
    // extension and get one appended.
    const bool digitsOnly = std::all_of(ext.begin(), ext.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    if (ext.empty() || digitsOnly) {
        // With the default filter, the name "notes" and the selected entry 3 (Text files) give
        // "notes.TXT". When no entry of a named format is selected, ".RTF" is appended. The format
        // is left unchanged here.
        t.FileName += is(htm) ? ".HTM" : is(txt) ? ".TXT" : is(zvn) ? ".ZVN" : is(cst) ? custom.DotExt() : ".RTF";
        return t;
    }
    static constexpr std::string_view kKnown[] = {".HTM", ".HTML", ".ZVN", ".RTF", ".DOC", ".TXT",
                                                  ".XML", ".MSG", ".MHT", ".EML", ".MIME"};
    // The extension is already upper case, so the registered custom extension is upper-cased
    // before it is compared.
    const bool known = std::find(std::begin(kKnown), std::end(kKnown), ext) != std::end(kKnown) ||
                       (custom.Registered() && ext == Upper(custom.DotExt()));
    if (!known) {
        // An unknown extension takes its format from the selected entry: "notes.abc" with entry 2
        // (HTML) selected and the format "RTF" gives the format "HTML-__RTF". With no matching
        // entry the format name is "AUTO".
        const std::string name = is(htm) ? "HTML" : is(txt) ? "ANSI" : is(zvn) ? "ZVN" : is(cst) ? Upper(custom.Name) : "AUTO";
        t.Format = name + "-__" + std::string(format);
    }
    return t;
}

int QzZoomStep(int zoom, bool zoomIn) {
    // At 200 % one step is 10, giving 210 or 190; at 100 % the step is 5; at 50 % it is 2, giving
    // 52 or 48. The clamp stops a zoom out at 1.
    const int step = zoom >= 100 ? zoom / 20 : 2;
    return std::clamp(zoomIn ? zoom + step : zoom - step, 1, kQzMaxZoom);
}

int QzParseZoom(std::string_view text) {
    // Only spaces and tabs are trimmed; other whitespace makes the text invalid.
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    text = trim(text);
    // " 150 % " is trimmed to "150 %", loses its "%" to become "150 ", and is trimmed again to
    // "150".
    if (!text.empty() && text.back() == '%') text = trim(text.substr(0, text.size() - 1));
    int v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars must use every character: "12abc", "+5", "-5", "0" and values too large for int
    // all give 0. "5000" passes here and is then capped to 1000.
    if (ec != std::errc() || p != text.data() + text.size() || v <= 0) return 0;
    return std::min(v, kQzMaxZoom);
}

}  // namespace lumvex
