// libFuzzer target: the tag tokenizer, reading tags and text until the input ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/tag_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Bits 0, 1 and 2 of the first byte set the three mode fields in order; data[0] = 5 sets the
    // first and third. The remaining bytes are the input.
    const lumvex::TQzTagReadMode mode{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
    lumvex::TQzMemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    lumvex::TQzInputBuffer in;
    in.Bind(source);
    lumvex::TQzCustomHTMLTag tag;
    for (int c = in.ReadByte(); c >= 0; c = in.ReadByte()) {
        if (c != '<') continue;
        const std::uint64_t before = in.Position();
        tag.ReadCreate(in, mode);
        // A non-tag must leave the position where it was, so the next ReadByte resumes right after
        // the '<'.
        if (tag.Typ() == lumvex::qzttNoTag && in.Position() != before) __builtin_trap();  // a non-tag consumes nothing
        // Each parsed parameter is looked up again by its own name.
        for (int i = 0; i < tag.ParamCount(); ++i) {
            tag.ParamValue(tag.ParamName(i), 0);
            tag.NormalizedParamString(tag.ParamName(i));
        }
    }
    return 0;
}
