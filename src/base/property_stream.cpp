// Property streams: writing and checked reading of named, typed properties.
#include "base/property_stream.h"

#include <cstring>

namespace lumvex {
namespace {

// Least significant byte first: v = 0x0102 with 4 bytes gives 02 01 00 00. Bits above the
// requested width are dropped.
void PutLE(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLE(std::string_view b) {
    std::uint64_t v = 0;
    // The loop walks from the last byte to the first, so the first byte ends up least significant.
    // This mirrors PutLE for widths up to 8.
    for (size_t i = b.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

const char* TypeName(TQzPropType t) {
    switch (t) {
        case TQzPropType::Int: return "Int";
        case TQzPropType::Int64: return "Int64";
        case TQzPropType::Bool: return "Bool";
        case TQzPropType::String: return "String";
        case TQzPropType::Binary: return "Binary";
    }
    return "?";
}

// Shared by every As* accessor; the message names the property and both types.
void Expect(const TQzProperty& p, TQzPropType t) {
    if (p.Type != t)
        throw PropertyStreamError("Property \"" + p.Name + "\" is " + TypeName(p.Type) + ", not " + TypeName(t));
}

}  // namespace

std::int32_t TQzProperty::AsInt() const {
    Expect(*this, TQzPropType::Int);
    // The reader stores Int values sign-extended, so narrowing back to 32 bits is exact.
    return static_cast<std::int32_t>(IntValue);
}
std::int64_t TQzProperty::AsInt64() const {
    Expect(*this, TQzPropType::Int64);
    return IntValue;
}
bool TQzProperty::AsBool() const {
    Expect(*this, TQzPropType::Bool);
    return IntValue != 0;
}
const std::string& TQzProperty::AsString() const {
    Expect(*this, TQzPropType::String);
    return Data;
}
const std::string& TQzProperty::AsBinary() const {
    Expect(*this, TQzPropType::Binary);
    return Data;
}

// ---------------------------------------------------------------- writer

void TQzPropertyWriter::Head(std::string_view name, TQzPropType type) {
    // After Finish the end marker is already in place, so further records are refused. The name
    // length must fit the one length byte, and zero is reserved for the end marker.
    if (FFinished) throw PropertyStreamError("Property stream already finished");
    if (name.empty() || name.size() > 255) throw PropertyStreamError("Property name must be 1 to 255 bytes");
    // Record layout: name length byte, name, type byte; Next reads the fields in this order.
    FBytes.push_back(static_cast<char>(name.size()));
    FBytes.append(name);
    FBytes.push_back(static_cast<char>(type));
}

void TQzPropertyWriter::Payload(std::string_view bytes) {
    // String and Binary payloads carry a 32-bit length prefix, so longer values cannot be encoded.
    if (bytes.size() > UINT32_MAX) throw PropertyStreamError("Property value too large");
    PutLE(FBytes, bytes.size(), 4);
    FBytes.append(bytes);
}

void TQzPropertyWriter::WriteInt(std::string_view name, std::int32_t value) {
    Head(name, TQzPropType::Int);
    // Negative values are stored as two's complement: -1 becomes FF FF FF FF.
    PutLE(FBytes, static_cast<std::uint32_t>(value), 4);
}

void TQzPropertyWriter::WriteInt64(std::string_view name, std::int64_t value) {
    Head(name, TQzPropType::Int64);
    PutLE(FBytes, static_cast<std::uint64_t>(value), 8);
}

void TQzPropertyWriter::WriteBool(std::string_view name, bool value) {
    Head(name, TQzPropType::Bool);
    // The reader rejects any boolean byte above 1.
    FBytes.push_back(value ? 1 : 0);
}

void TQzPropertyWriter::WriteString(std::string_view name, std::string_view utf8) {
    Head(name, TQzPropType::String);
    Payload(utf8);
}

void TQzPropertyWriter::WriteBinary(std::string_view name, std::string_view bytes) {
    Head(name, TQzPropType::Binary);
    Payload(bytes);
}

std::string TQzPropertyWriter::Finish() {
    // Repeated calls return the same bytes without adding a second end marker.
    if (!FFinished) {
        FBytes.push_back('\0');
        FFinished = true;
    }
    return FBytes;
}

// ---------------------------------------------------------------- reader

TQzPropertyReader::TQzPropertyReader(std::string_view bytes) : FBytes(bytes) {
    // substr clamps to the input, so input shorter than the signature simply fails the comparison.
    if (bytes.substr(0, QzPropStreamSignature.size()) != QzPropStreamSignature)
        throw PropertyStreamError("Not a property stream (signature missing)");
    FPos = QzPropStreamSignature.size();
}

void TQzPropertyReader::Fail(const std::string& what) const {
    throw PropertyStreamError("Property stream corrupt at byte " + std::to_string(FPos) + ": " + what);
}

std::string_view TQzPropertyReader::Take(size_t n, const char* what) {
    // Comparing n with the bytes left, rather than computing FPos + n, cannot overflow even when n
    // comes from a huge stored length.
    if (n > FBytes.size() - FPos) Fail(std::string("truncated ") + what);
    const std::string_view s = FBytes.substr(FPos, n);
    FPos += n;
    return s;
}

bool TQzPropertyReader::Next(TQzProperty& out) {
    if (FAtEnd) return false;
    // A zero name length is the end marker. A stream that ends without one raises "truncated
    // record" here.
    const size_t nameLen = static_cast<unsigned char>(Take(1, "record")[0]);
    if (nameLen == 0) {
        FAtEnd = true;
        return false;
    }
    out.Name.assign(Take(nameLen, "name"));
    const auto type = static_cast<TQzPropType>(static_cast<unsigned char>(Take(1, "type")[0]));
    out.Type = type;
    // Reset so a reused out keeps nothing from the previous record.
    out.IntValue = 0;
    out.Data.clear();
    switch (type) {
        case TQzPropType::Int:
            // The 32 bits are reinterpreted as signed before widening: FF FF FF FF reads as -1,
            // not 4294967295.
            out.IntValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLE(Take(4, "integer"))));
            break;
        case TQzPropType::Int64:
            out.IntValue = static_cast<std::int64_t>(GetLE(Take(8, "integer")));
            break;
        case TQzPropType::Bool: {
            const unsigned char b = static_cast<unsigned char>(Take(1, "boolean")[0]);
            if (b > 1) {
                // Step back so the reported offset is that of the bad byte rather than the one
                // after it.
                --FPos;  // name the offending byte
                Fail("boolean value " + std::to_string(b));
            }
            out.IntValue = b;
            break;
        }
        case TQzPropType::String:
        case TQzPropType::Binary: {
            const size_t len = static_cast<size_t>(GetLE(Take(4, "length")));
            // A stored length of, say, 0xFFFFFFFF with fewer bytes left fails in Take before
            // assign allocates anything.
            out.Data.assign(Take(len, "value"));  // Take checks len against what is left
            break;
        }
        default:
            // Back to the type byte, so the error names its offset.
            --FPos;
            Fail("unknown type " + std::to_string(static_cast<int>(type)) + " of \"" + out.Name + "\"");
    }
    return true;
}

}  // namespace lumvex
