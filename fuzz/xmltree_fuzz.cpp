// libFuzzer target: the lenient XML tree, with its options chosen by the first byte, and the
// searches and decoding that walk what it built.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);
    lumvex::XmlTree tree;
    tree.FHTMLMode = flags & 1;
    tree.FManageXML = flags & 2;
    tree.FLoadEmptyParams = flags & 4;
    tree.FAllowEmptyParameters = flags & 8;
    tree.FAllowTextOutsideOfTags = flags & 16;
    tree.FAllowHTMLStyleText = flags & 32;
    tree.LoadFromString(xml);
    if (flags & 64) tree.AppendFromString(xml);
    tree.Tree()->FindParamRecursive("a", "b", "c");
    if (lumvex::XmlNode* root = tree.DocumentElement()) {
        (void)root->ContentW();
        (void)root->FindParamInherited("x");
        for (int i = 0; i < root->Count(); ++i) (void)root->GetSubElement(i)->ContentW();
    }
    lumvex::TQzIoXMLInterface x;
    if (x.LoadFromString(xml) && x.NavigateTo(lumvex::qzxmlFromRoot, "Relationship"))
        while (x.NavigateTo(lumvex::qzxmlSibling, "Relationship")) (void)x.ReadValue("Target");
    return 0;
}
