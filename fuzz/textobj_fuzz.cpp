// libFuzzer target: the text-object text form reader (and the field-instruction parser on the same bytes).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/errors.h"
#include "base/unicode.h"
#include "document/document.h"
#include "document/field_commands.h"
#include "document/text_obj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lumvex::TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    lumvex::TParagraph* par = doc.Body()->FirstPar();
    auto owned = std::make_unique<lumvex::TQzTextObj>();
    lumvex::TQzTextObj* obj = owned.get();
    par->Insert(0, std::move(owned), 0u);
    obj->ASetQzSS(text);
    // What was read writes a text that reads back to the same text.
    const std::string once = obj->AGetQzSS();
    obj->ASetQzSS(once);
    if (obj->AGetQzSS() != once) __builtin_trap();
    // Reading needs no paragraph except for an own style, which raises.
    lumvex::TQzTextObj loose;
    try {
        loose.ASetQzSS(text);
    } catch (const lumvex::Error&) {
    }
    const lumvex::TQzWordCommands words(lumvex::Utf8ToUtf16(text));
    words.GetSymbol();
    lumvex::TQzWordCommands::GetSymbolModifier(obj, false, (size & 1) != 0);
    obj->EmbeddedText();
    return 0;
}
