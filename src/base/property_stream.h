// Named properties of a few types written to and read from bytes (persistence of components' properties).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace lumvex {

// Raised for a property stream that is truncated, corrupt, or holds a property of another type.
class PropertyStreamError : public Error {
public:
    using Error::Error;
};

// Type tag of a stored property (one byte in the stream).
enum class TQzPropType : std::uint8_t {
    Int = 1,     // 32-bit signed, little-endian
    Int64 = 2,   // 64-bit signed, little-endian
    Bool = 3,    // one byte, 0 or 1
    String = 4,  // UTF-8 text: 32-bit length, bytes
    Binary = 5,  // bytes: 32-bit length, bytes
};

// One property read from a stream.
struct TQzProperty {
    std::string Name;
    TQzPropType Type = TQzPropType::Int;
    std::int64_t IntValue = 0;  // Int, Int64 and Bool
    std::string Data;           // String and Binary

    // Typed access; a property of another type raises PropertyStreamError naming it.
    std::int32_t AsInt() const;
    std::int64_t AsInt64() const;
    bool AsBool() const;
    const std::string& AsString() const;
    const std::string& AsBinary() const;
};

// Stream layout: the signature "LVP1", then one record per property (name length byte 1..255,
// name, type byte, payload), then a zero byte that ends the list.
inline constexpr std::string_view QzPropStreamSignature = "LVP1";

class TQzPropertyWriter {
public:
    TQzPropertyWriter() : FBytes(QzPropStreamSignature) {}
    // Names must be 1 to 255 bytes; a longer or empty name raises PropertyStreamError.
    void WriteInt(std::string_view name, std::int32_t value);
    void WriteInt64(std::string_view name, std::int64_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteString(std::string_view name, std::string_view utf8);
    void WriteBinary(std::string_view name, std::string_view bytes);
    // The finished stream (the end marker appended once); the writer accepts no more properties.
    std::string Finish();

private:
    void Head(std::string_view name, TQzPropType type);
    void Payload(std::string_view bytes);
    std::string FBytes;
    bool FFinished = false;
};

class TQzPropertyReader {
public:
    // Checks the signature; raises PropertyStreamError when it is missing.
    explicit TQzPropertyReader(std::string_view bytes);
    // The next property; false at the end marker. Every size is checked against the bytes
    // left before anything is allocated; a short or malformed record raises PropertyStreamError.
    bool Next(TQzProperty& out);
    // Bytes read so far (after the end marker: the size of the whole stream).
    size_t Position() const { return FPos; }

private:
    [[noreturn]] void Fail(const std::string& what) const;
    std::string_view Take(size_t n, const char* what);
    std::string_view FBytes;
    size_t FPos = 0;
    bool FAtEnd = false;
};

}  // namespace lumvex
