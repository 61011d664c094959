// A body of paragraphs with the cursor in it, shared by the cursor, attribute and finder tests.
#pragma once

#include <string>
#include <vector>

#include "document/doc_test_util.h"

namespace lumvex::testutil {

struct CursorDoc : DocFixture {
    TQzRTFDataCursor& c = doc.Cursor();
    std::vector<TParagraph*> p;
    explicit CursorDoc(std::initializer_list<std::u16string_view> texts) {
        for (auto t : texts) p.push_back(AddPar(body, t));
        c.SetRTFData(body);
        c.MoveTo(p[0], 0);
    }
    // "text@pos" of the cursor.
    std::string At() const { return U8(c.active_paragraph->GetText()) + "@" + std::to_string(c.active_posinpar); }
    std::uint32_t Index(const TQzCharAttr& a) {
        return static_cast<std::uint32_t>(doc.RTFProps()->Attributes().GetIndex(a));
    }
    TQzCharAttr AttrAt(TParagraph* par, int pos) {
        TQzCharAttr a;
        doc.RTFProps()->Attributes().GetCharAttr(par->CharAttrWord(pos) & QzCF_IndexMask, a);
        return a;
    }
    void Select(TParagraph* a, int s, TParagraph* b, int e) {
        c.MoveTo(a, s);
        c.SelectFromHere(a, s);
        c.SelectToHere(b, e);
        c.FSelectText = false;
    }
};

}  // namespace lumvex::testutil
