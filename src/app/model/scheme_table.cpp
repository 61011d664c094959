// The fixed extension table of the syntax schemes and the extension tests built on it.
#include "app/model/scheme_table.h"

#include <algorithm>
#include <utility>

namespace lumvex {

namespace {

// Folds only ASCII A-Z to lower case and leaves every other byte as it is. Extensions like "CPP"
// or "Cpp" then match the lower-case table and lists.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name without an extension gives "" and is rejected before the search, so "Makefile" matches no
// list. Otherwise the lower-cased extension must equal a list entry exactly.
bool ExtensionIn(std::string_view path, std::initializer_list<std::string_view> list) {
    const std::string ext = Lower(ExtensionOf(path));
    if (ext.empty()) return false;
    return std::find(list.begin(), list.end(), ext) != list.end();
}

// First matching row wins; the order is the table's.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kExtensionTable = {{
    {"cpp", "CPP"},   {"hpp", "CPP"},        {"cxx", "CPP"},  {"h", "CPP"},     {"c", "C"},
    {"js", "JavaScript"}, {"json", "Json"},  {"vb", "VB"},    {"pl", "Perl"},   {"pm", "Perl"},
    {"py", "Python"}, {"tcl", "TCL"},        {"html", "HTML"}, {"htm", "HTML"}, {"xml", "XML"},
    {"php", "PHP"},   {"asp", "ASP_VB"},     {"lua", "Lua"},  {"rex", "Rexx"},  {"dfm", "DFM"},
    {"pas", "Pascal"}, {"css", "CSS"},       {"txt", "Text"}, {"log", "Text"},  {"sql", "SQL"},
    {"zvn", "XML"},   {"cs", "JavaScript"},  {"groupproj", "XML"}, {"fmx", "DFM"}, {"dproj", "XML"},
}};

}  // namespace

// Linear scan of the table on the lower-cased argument. For example, "HTM" becomes "htm", which
// gives "HTML". An extension in no row gives an empty string, which OpensAsText reads as "no
// scheme".
std::string SchemeForExtension(std::string_view extension) {
    const std::string ext = Lower(extension);
    for (const auto& [e, scheme] : kExtensionTable)
        if (e == ext) return std::string(scheme);
    return {};
}

// The dot is looked for only in the name after the last "/", so "a.d/readme" has no extension.
// "x.tar.gz" gives "gz", a name ending in "." gives "", and ".bashrc" gives "bashrc".
std::string ExtensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    return std::string(name.substr(dot + 1));
}

bool OpensAsText(std::string_view path) {
    const std::string ext = Lower(ExtensionOf(path));
    // "txt" already has the scheme "Text" in the table, so only "man" widens the set beyond the
    // table.
    return !SchemeForExtension(ext).empty() || ext == "txt" || ext == "man";
}

bool IsBinaryExtension(std::string_view path) {
    return ExtensionIn(path, {"exe", "dll", "zip", "7z", "ocx", "arj", "gz"});
}

bool IsWordProcessorExtension(std::string_view path, bool withBat) {
    // The .bat test runs only with withBat. Either way the fixed list is tried next, so withBat
    // can only add matches.
    if (withBat && ExtensionIn(path, {"bat"})) return true;
    return ExtensionIn(path, {"txt", "docx", "rtf", "zvn"});
}

}  // namespace lumvex
