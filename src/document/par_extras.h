// TParExtras: the rarely used parts of a paragraph (row style, template list, paragraph objects, parameters).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/paragraph.h"

namespace lumvex {

struct TParExtras {
    TParExtras() = default;
    TParExtras(const TParExtras&) = delete;
    TParExtras& operator=(const TParExtras&) = delete;
    ~TParExtras() {
        while (FCustomParagraphObjects) {  // a list: free without recursion
            TCustomParagraphObj* o = FCustomParagraphObjects;
            FCustomParagraphObjects = o->FNext;
            delete o;
        }
        TParagraph::FreeTree(FTemplateList);
    }
    bool Unused() const {
        return !FRowStyle && !FTemplateList && !FCustomParagraphObjects && FCustomParameters.empty();
    }

    std::unique_ptr<TQzTableRowStyle> FRowStyle;        // open between CreateRow and EndRow (rows)
    TParagraph* FTemplateList = nullptr;                // owned, unlinked, type qzIsTableTemplateList (tables)
    TCustomParagraphObj* FCustomParagraphObjects = nullptr;  // owned list
    std::vector<std::pair<std::u16string, std::u16string>> FCustomParameters;  // name=value, order kept
};

}  // namespace lumvex
