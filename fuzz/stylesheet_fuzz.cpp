// libFuzzer target: the style-sheet text reader of the paragraph and numbering style collections.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/rtf_props.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lumvex::TQzRTFProps props;
    props.ParStyles().SetQzCSS(text, false);
    props.ParStyles().SetQzCSS(props.ParStyles().GetQzCSS(), true);
    props.NumberStyles().SetQzCSS(text, (size & 1) != 0);
    props.NumberStyles().GetQzCSS();
    return 0;
}
