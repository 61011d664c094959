// IniFile: a settings file in INI syntax that keeps its sections, keys and other lines in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// An INI document held in memory. Sections and keys keep the order in which the file
// gave them (new ones are appended), and lines that are neither ("; comments", blank
// lines) are kept where they stood, so a load followed by a save changes only the keys
// that were written. Section and key names are matched exactly (with case).
class IniFile {
public:
    IniFile() = default;

    // Reads the file at path into a fresh document. Returns false (and leaves the
    // document empty) when the file cannot be read; a missing file is not an error
    // for callers that treat it as "no settings".
    bool LoadFromFile(const std::string& path);
    // Parses text; "\r\n", "\n" and "\r" all end lines. Keys before any section
    // header belong to the section with the empty name.
    void LoadFromText(std::string_view text);

    // The document as text, one "key=value" per line, "\n" line ends.
    std::string ToText() const;
    // Writes the document to a temporary file beside path and renames it over path,
    // so a failed save leaves the old file intact (see AtomicFile). Returns false on any
    // failure; *error (when given) then says why.
    bool SaveToFile(const std::string& path, std::string* error = nullptr) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The raw value, or nothing when the key is absent.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // A decimal integer (optional sign, surrounding blanks allowed); def when the key
    // is absent or its value is not an integer in range.
    long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
    // Any non-zero integer is true, zero false; def when absent or not an integer.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Sets the key, replacing its value in place or appending it to its section
    // (the section is appended when new).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    // Booleans are written as "1" and "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);

private:
    struct Line {
        bool isKey = false;
        std::string key;    // isKey: the key name
        std::string value;  // isKey: the value; otherwise the whole line as read
    };
    struct Section {
        std::string name;
        bool hasHeader = true;  // false only for the nameless section before any header
        std::vector<Line> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section& SectionFor(std::string_view name);

    std::vector<Section> sections_;  // in file order
};

}  // namespace lumvex
