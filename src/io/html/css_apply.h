// TQzCSSParserStyleQz: a CSS rule applied to paragraph properties and to character attributes.
#pragma once

#include <string>
#include <string_view>

#include "document/char_attr_interface.h"
#include "document/text_style.h"
#include "io/html/css_parser.h"

namespace lumvex {

// Where a rule is applied.
struct TQzCSSApplyContext {
    int PixelsPerInch = 96;
    bool IsTable = false;      // the paragraph is a table
    bool IsCell = false;       // the paragraph is a table cell
    int NumberLevel = 0;       // > 0: stored as QzAT_NumberLevel
    int RowMinHeight = 0;      // out: "height" of a cell, for its row (twips, 0 none)
    bool PageBreakBefore = false;  // out: "page-break-before: always"
    std::u16string BackgroundImage;  // out: url of "background-image"
};

class TQzCSSParserStyleQz : public TQzCSSParserStyle {
public:
    bool IsCharStyle = false;  // the style belongs to a, span or font

    // Applies the declarations in order to paragraph properties (character properties of the
    // paragraph included). A missing or empty value leaves a property unchanged.
    void ApplyToPar(TQzTextStyle& props, TQzCSSApplyContext& ctx) const;
    // Applies the character declarations to character attributes.
    void ApplyToAttr(TQzAbstractCharAttrInterface& attr, int pixelsPerInch = 96) const;
    // The style as property-text lines "Name=value" (the names of the attribute code table).
    std::u16string GetQzValues(TQzRTFProps* props) const;
};

// The font name of a CSS family list: the first family, quotes and a leading "@" removed;
// generic families and "ms sans serif" become installed fonts.
std::u16string QzCSSFontFamily(std::u16string_view family);
// Numbering mode of a "list-style"/"list-style-type" value; -1 when it names none.
int QzCSSListStyleMode(const TQzCSSParserStyleElement& e);

}  // namespace lumvex
