// libFuzzer target: the RTF tokenizer and the control-word lookup, with the reader's skips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/rtf_tokenizer.h"
#include "io/rtf_words.h"

namespace {

// Tokenizes the whole input and checks what the reader relies on: tokens lie inside the
// input in order, nesting matches the braces, and every call makes progress.
void Tokenize(std::string_view input, lumvex::TRtfNulMode mode) {
    using namespace lumvex;
    TRtfTokenizer tok(input, mode);
    std::size_t last = 0, calls = 0;
    for (;;) {
        const TRtfToken t = tok.Next();
        if (++calls > input.size() + 1 || t.Offset < last || t.Offset > input.size()) std::abort();
        last = t.Offset;
        if (!t.Data.empty() && (t.Data.data() < input.data() ||
                                t.Data.data() + t.Data.size() > input.data() + input.size()))
            std::abort();
        if (t.Kind == rtkEnd) break;
        if (t.Kind == rtkControlWord) {
            const TQzRTFTagParams* tag = FindRTFTag(t.Name());
            if (tag != nullptr && tag->Name != t.Name()) std::abort();
            if (t.Name() == "u") tok.SkipUnicodeFallback(1 + (t.Param & 3));
        }
        if (t.Has(rtfTooDeep) || (t.Kind == rtkGroupOpen && (t.Offset & 7) == 0)) {
            const std::size_t outside = tok.Depth() - 1;
            const TRtfToken close = tok.SkipGroup();
            if (close.Kind == rtkGroupClose && tok.Depth() != outside) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Tokenize(input, lumvex::rnulIgnore);
    Tokenize(input, lumvex::rnulEndsInput);
    return 0;
}
