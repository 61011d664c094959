// Search dialog field values: conversion to engine parameters and the edits made by drops.
#include "app/model/search_fields.h"

#include "app/model/file_list.h"
#include "base/ini_file.h"
#include "base/list_syntax.h"

#include <algorithm>

namespace lumvex {

namespace {

// The extension of a file name with its dot ("" when the name has none).
std::string DotExtension(const std::string& path) {
    // The dot is looked for in the name part only, so a dot in a folder name does not count:
    // "v1.2/readme" gives "". "a.pas" gives ".pas".
    std::string name = FileNamePart(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

void AddUnique(std::vector<std::string>& items, const std::string& item) {
    // Case-folded linear membership test. The first spelling is kept, so adding "A.TXT" to a list
    // that holds "a.txt" changes nothing.
    bool present = std::any_of(items.begin(), items.end(),
                               [&](const std::string& s) { return SameTextAscii(s, item); });
    if (!present) items.push_back(item);
}

}  // namespace

TQzSearchParams TSearchFields::ToParams() const {
    // Field-by-field copy into the engine's parameter record. No list parsing or checking of the
    // field texts happens here.
    TQzSearchParams p;
    p.PathList = Path;
    p.MaskList = Mask;
    p.ExclMaskList = ExclMask;
    p.MaxFileSize = MaxFileSize;
    p.Text1 = Text1;
    p.Text2 = Text2;
    p.Recursive = Recursive;
    p.CaseSensitive = CaseSensitive;
    p.SkipHistory = SkipHistory;
    p.SearchDocuments = SearchDocuments;
    p.SkipBinary = SkipBinary;
    return p;
}

namespace {
constexpr const char* kSearchSection = "Global";
constexpr const char* kSearchDocumentsKey = "SearchInsideDocuments";
constexpr const char* kSkipBinaryKey = "SkipBinaryFiles";
}  // namespace

void ReadSearchOptions(const IniFile& ini, TSearchFields& fields) {
    // Each read passes the field's current value as its default. A value from the file replaces
    // the field only when the key is there.
    fields.SearchDocuments = ini.ReadBool(kSearchSection, kSearchDocumentsKey, fields.SearchDocuments);
    fields.SkipBinary = ini.ReadBool(kSearchSection, kSkipBinaryKey, fields.SkipBinary);
}

void WriteSearchOptions(IniFile& ini, const TSearchFields& fields) {
    ini.WriteBool(kSearchSection, kSearchDocumentsKey, fields.SearchDocuments);
    ini.WriteBool(kSearchSection, kSkipBinaryKey, fields.SkipBinary);
}

std::string DropOnMaskField(const std::string& field, const std::vector<std::string>& paths,
                            TDropMode mode) {
    std::vector<std::string> items;
    // The default "*.*" is dropped instead of kept. Dropping "b.pas" on it gives just "b.pas", not
    // "*.*" plus the name.
    if (field != "*.*") items = ParseList(field);
    for (const std::string& p : paths) {
        // With dmExtensions, "/src/a.pas" adds "*.pas" and a file without an extension adds "*".
        // Otherwise the bare name "a.pas" is added.
        if (mode == TDropMode::dmExtensions)
            AddUnique(items, "*" + DotExtension(p));
        else
            AddUnique(items, FileNamePart(p));
    }
    return WriteList(items);
}

std::string DropOnPathField(const std::string& field, const std::vector<std::string>& paths,
                            const std::function<bool(const std::string&)>& isFolder) {
    std::vector<std::string> items = ParseList(field);
    // A file "/src/a.pas" adds its folder "/src/" with the slash. A folder is added as given, so
    // "/src" and "/src/" differ for AddUnique and can both end up in the list.
    for (const std::string& p : paths) AddUnique(items, isFolder(p) ? p : FolderPart(p));
    return WriteList(items);
}

void ApplySelectedFiles(TSearchFields& fields, const std::vector<std::string>& files) {
    if (files.empty()) return;
    // Quoted like a drop, so a folder with a space stays one item.
    fields.Path = WriteList({FolderPart(files.front())});
    fields.Mask.clear();
    for (const std::string& f : files) {
        // The duplicate test is a substring search on the text built so far, with case. ".PAS" and
        // ".pas" therefore both get an item, and a file without an extension adds "*;".
        std::string item = "*" + DotExtension(f) + ";";
        if (fields.Mask.find(item) == std::string::npos) fields.Mask += item;
    }
}

}  // namespace lumvex
