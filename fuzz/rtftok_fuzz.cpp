// libFuzzer target: the RTF tokenizer and the control-word lookup, with the reader's skips.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/rtf_tokenizer.h"
#include "io/rtf_words.h"

namespace {

// Tokenizes the whole input and checks what the reader relies on: tokens lie inside the
// input in order, nesting matches the braces, and every call makes progress. Answers a log of
// the tokens, adjacent text runs joined.
std::string Tokenize(std::string_view input, lumvex::TRtfNulMode mode, std::size_t chunk) {
    using namespace lumvex;
    std::size_t pulled = 0;
    TRtfTokenizer tok = chunk == 0 ? TRtfTokenizer(input, mode)
                                   : TRtfTokenizer(
                                         [&](std::string& buffer, std::size_t) {
                                             const std::size_t n = std::min(chunk, input.size() - pulled);
                                             buffer.append(input.substr(pulled, n));
                                             pulled += n;
                                             return n;
                                         },
                                         mode);
    std::size_t last = 0, calls = 0;
    std::string log;
    bool inText = false;
    for (;;) {
        const TRtfToken t = tok.Next();
        if (++calls > input.size() + 1 || t.Offset < last || t.Offset > input.size()) std::abort();
        last = t.Offset;
        if (chunk == 0 && !t.Data.empty() &&
            (t.Data.data() < input.data() || t.Data.data() + t.Data.size() > input.data() + input.size()))
            std::abort();
        if (chunk != 0 && input.substr(t.Offset, t.Data.size()).size() < t.Data.size()) std::abort();
        const bool text = t.Kind == rtkText && !t.Has(rtfBadHex);
        if (!(text && inText)) {
            log += '|';
            log += std::to_string(t.Offset) + ":" + std::to_string(t.Kind) + "," + std::to_string(t.Flags) + "," +
                   std::to_string(t.Byte) + "," + std::to_string(t.Param) + "," + std::string(t.Name()) + ",";
        }
        log += t.Data;
        inText = text;
        if (t.Kind == rtkEnd) break;
        if (t.Kind == rtkControlWord) {
            const TQzRTFTagParams* tag = FindRTFTag(t.Name());
            if (tag != nullptr && tag->Name != t.Name()) std::abort();
            if (t.Name() == "u") log += std::to_string(tok.SkipUnicodeFallback(1 + (t.Param & 3)));
        }
        if (t.Has(rtfTooDeep) || (t.Kind == rtkGroupOpen && (t.Offset & 7) == 0)) {
            const std::size_t outside = tok.Depth() - 1;
            const TRtfToken close = tok.SkipGroup();
            if (close.Kind == rtkGroupClose && tok.Depth() != outside) std::abort();
            log += "skip" + std::to_string(close.Offset);
            inText = false;
        }
    }
    return log;
}

}  // namespace

// Reading the input in chunks (as the reader does) must give the same tokens as reading it whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 64;
    for (lumvex::TRtfNulMode mode : {lumvex::rnulIgnore, lumvex::rnulEndsInput})
        if (Tokenize(input, mode, 0) != Tokenize(input, mode, chunk)) std::abort();
    return 0;
}
