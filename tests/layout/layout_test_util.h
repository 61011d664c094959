// Shared helpers of the layout tests: a document on the fixed measurer (96 dpi, 12 pt: 8 px a
// character, lines 15 px high) and paragraph builders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/document.h"
#include "layout/document_layout.h"
#include "layout/layout_dump.h"

namespace lumvex::layouttest {

// Page of the default document layout at 96 dpi: 816 x 1056 pixels, text area 566 x 864 at (125, 96).
inline constexpr int kTextWidth = 566;
inline constexpr int kTextHeight = 864;
inline constexpr int kCharW = 8;
inline constexpr int kLineH = 15;

struct TDoc {
    std::unique_ptr<TQzRTFDataCollection> doc = std::make_unique<TQzRTFDataCollection>();
    TDoc() { doc->MakeRTFProps(); }
    TQzRTFDataBlock& Body() { return *doc->Body(); }
    // Replaces the body by one paragraph per text.
    std::vector<TParagraph*> Set(const std::vector<std::u16string>& texts) {
        std::vector<TParagraph*> pars;
        TParagraph* p = doc->Body()->FirstPar();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) p = p->AppendNewPar(true);
            p->SetText(texts[i]);
            pars.push_back(p);
        }
        return pars;
    }
};

inline std::vector<std::string> LineTexts(const TParagraph& par) {
    std::vector<std::string> v;
    const TQzParLayout* l = ParLayoutOrNull(par);
    if (!l) return v;
    for (const TLine& ln : l->Lines)
        v.push_back(Utf16ToUtf8(std::u16string(par.CharItem() + ln.CharStart, static_cast<size_t>(ln.CharPLen))));
    return v;
}

}  // namespace lumvex::layouttest
