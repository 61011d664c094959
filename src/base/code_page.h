// The code page service: byte encodings by name over ICU, and the system single-byte code page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumvex {

// One byte encoding. Instances are created once per name, live for the whole
// process and are immutable, so they may be used from any thread.
class CodePage {
public:
    // The code page with this name (any ICU alias: "windows-1252", "cp1252",
    // "UTF-8", "ISO-8859-15", ...). Throws CodePageError for an unknown name.
    static const CodePage& Get(std::string_view name);
    // The code page with a Windows code page number (1252, 65001, 1200, ...).
    static const CodePage& FromNumber(int number);
    // The "system single-byte code page" (default Windows-1252). It is a setting so
    // that results do not depend on the machine's locale.
    static const CodePage& System();
    // Changes the system single-byte code page; throws CodePageError for an unknown
    // or multi-byte one.
    static void SetSystem(std::string_view name);

    const std::string& Name() const { return name_; }
    bool IsSingleByte() const { return singleByte_; }

    // Bytes to UTF-16. In a single-byte code page every byte has a character: a byte
    // the page leaves undefined maps to the C1 control or Latin-1 character of the
    // same code, so Encode(Decode(b)) == b for every byte string b.
    std::u16string Decode(std::string_view bytes) const;
    // UTF-16 to bytes. A character the code page cannot hold becomes "?" and sets
    // *lossless to false (when given).
    std::string Encode(std::u16string_view text, bool* lossless = nullptr) const;

    // Single-byte code pages only: the character of each byte.
    char16_t CharOf(unsigned char byte) const { return decode_[byte]; }
    // Single-byte code pages only: each byte mapped to the byte of its full Unicode
    // lower-case form, or to itself when that form is not one character of the page.
    const std::array<unsigned char, 256>& LowerTable() const { return lower_; }

    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

private:
    explicit CodePage(std::string name);

    std::string name_;      // the name as given to Get
    std::string icuName_;   // ICU's canonical name
    bool singleByte_ = false;
    std::array<char16_t, 256> decode_{};          // single-byte only
    std::unordered_map<char16_t, unsigned char> encode_;  // single-byte only
    std::array<unsigned char, 256> lower_{};      // single-byte only
};

}  // namespace lumvex
