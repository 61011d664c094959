// IniFile: parsing, lookups and the atomic save of INI documents.
#include "base/ini_file.h"

#include "base/atomic_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvex {

namespace {

// Strips only spaces and tabs from both ends.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<long long> ParseInteger(std::string_view s) {
    s = Trim(s);
    // from_chars rejects a leading '+', so it is dropped first; the whole rest must parse, so
    // "12abc" and values beyond long long give nothing.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

bool IniFile::LoadFromFile(const std::string& path) {
    // Cleared before opening so a failed load leaves an empty document.
    sections_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return false;
    LoadFromText(buf.str());
    return true;
}

void IniFile::LoadFromText(std::string_view text) {
    sections_.clear();
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end;
        // One '\r' and then one '\n' are consumed, so "\r\n" is a single break while "\n\r" ends a
        // line and adds an empty one.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        std::string_view line = Trim(raw);
        // A header's name is trimmed inside the brackets ("[ a ]" is "a"); a repeated header opens
        // a separate section, and lookups find the first.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections_.push_back(Section{std::string(Trim(line.substr(1, line.size() - 2))), true, {}});
            current = &sections_.back();
            continue;
        }
        // Lines before any header go to a headerless nameless section, made only when such a line
        // appears.
        if (!current) {
            sections_.push_back(Section{"", false, {}});
            current = &sections_.back();
        }
        std::size_t eq = line.find('=');
        bool comment = !line.empty() && (line.front() == ';' || line.front() == '#');
        // Comments, lines without '=' and lines starting with '=' are kept raw; a key line splits
        // at the first '=', so "a = b=c" gives key "a" and value "b=c".
        if (eq == std::string_view::npos || comment || eq == 0) {
            current->lines.push_back(Line{false, {}, std::string(raw)});
        } else {
            current->lines.push_back(
                Line{true, std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1)))});
        }
    }
}

std::string IniFile::ToText() const {
    std::string out;
    for (const Section& s : sections_) {
        if (s.hasHeader) out += "[" + s.name + "]\n";
        for (const Line& l : s.lines) {
            // Key lines are rebuilt as key=value, so spaces around '=' and "\r\n" endings are not
            // reproduced; other lines print as read.
            out += l.isKey ? l.key + "=" + l.value : l.value;
            out += '\n';
        }
    }
    return out;
}

bool IniFile::SaveToFile(const std::string& path, std::string* error) const {
    return WriteFileAtomically(path, ToText(), error);
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& s : sections_)
        if (s.name == name && (s.hasHeader || name.empty())) return &s;
    return nullptr;
}

IniFile::Section& IniFile::SectionFor(std::string_view name) {
    for (Section& s : sections_)
        if (s.name == name && (s.hasHeader || name.empty())) return s;
    // A missing section is appended with a header, so writing under the empty name with no such
    // section yet adds a "[]" section.
    sections_.push_back(Section{std::string(name), true, {}});
    return sections_.back();
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Value(section, key).has_value();
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    // Only the first occurrence of a key counts.
    for (const Line& l : s->lines)
        if (l.isKey && l.key == key) return l.value;
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = Value(section, key);
    return v ? *v : std::string(def);
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key, long long def) const {
    auto v = Value(section, key);
    if (!v) return def;
    auto n = ParseInteger(*v);
    return n ? *n : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    auto v = Value(section, key);
    if (!v) return def;
    auto n = ParseInteger(*v);
    // "2" reads as true, while "yes" or "true" fall back to def.
    return n ? *n != 0 : def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = SectionFor(section);
    // An existing key keeps its place; only its first occurrence is changed.
    for (Line& l : s.lines) {
        if (l.isKey && l.key == key) {
            l.value = std::string(value);
            return;
        }
    }
    // Append after the last key so trailing blank lines stay between sections.
    auto at = s.lines.end();
    while (at != s.lines.begin() && !(at - 1)->isKey && Trim((at - 1)->value).empty()) --at;
    // Walks back over trailing blank non-key lines: lines [a=1, "", ""] get b=2 at index 1,
    // leaving the blanks after it; a trailing comment stops the walk.
    s.lines.insert(at, Line{true, std::string(key), std::string(value)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
    // std::to_string writes plain decimal, which ReadInteger reads back exactly.
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_) {
        // Every section of that name is searched, duplicates included, and every occurrence of the
        // key is removed.
        if (s.name != section) continue;
        std::erase_if(s.lines, [&](const Line& l) { return l.isKey && l.key == key; });
    }
}

}  // namespace lumvex
