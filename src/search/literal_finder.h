// Finding one literal byte string in a buffer, fast: memchr on its rarest byte, then compare.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvex {

// How common a byte is in text and source files, higher for more common; only the order counts.
// Bytes that are not ASCII count as rare.
int ByteCommonness(unsigned char c);

class LiteralFinder {
public:
    enum class Case {
        Exact,            // bytes compare as they are
        IgnoreAsciiCase,  // A-Z and a-z compare alike; other bytes exactly
    };
    explicit LiteralFinder(std::string needle = {}, Case mode = Case::Exact);

    // First occurrence of the needle in [begin, end), or null. An empty needle is
    // found at begin.
    const char* Find(const char* begin, const char* end) const;
    bool In(std::string_view haystack) const {
        return Find(haystack.data(), haystack.data() + haystack.size()) != nullptr;
    }
    const std::string& Needle() const { return needle_; }
    bool Empty() const { return needle_.empty(); }

private:
    bool EqualAt(const char* p) const;

    std::string needle_;      // lower-cased (ASCII) in the IgnoreAsciiCase mode
    Case mode_ = Case::Exact;
    std::size_t rareAt_ = 0;  // offset in needle_ of the byte the scan looks for
};

}  // namespace lumvex
