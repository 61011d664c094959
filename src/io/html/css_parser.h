// TQzCSSParser: style sheets and declaration lists parsed into rules, declarations and value atoms.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/colors.h"

namespace lumvex {

// The property names, in this order ("-" written "_"); a name not listed is qzcss_custom_defined.
enum TQzCSSName : int {
    qzcss_custom_defined, qzcss_direction, qzcss_font, qzcss_font_family, qzcss_font_size, qzcss_font_style,
    qzcss_font_variant, qzcss_font_weight, qzcss_ime_mode, qzcss_layout_grid, qzcss_layout_grid_char,
    qzcss_layout_grid_line, qzcss_layout_grid_mode, qzcss_layout_grid_type, qzcss_letter_spacing,
    qzcss_line_break, qzcss_line_height, qzcss_min_height, qzcss_ruby_align, qzcss_ruby_overhang,
    qzcss_ruby_position, qzcss_text_align, qzcss_text_autospace, qzcss_text_decoration, qzcss_text_indent,
    qzcss_text_justify, qzcss_text_kashida_space, qzcss_text_overflow, qzcss_text_transform,
    qzcss_text_underline_position, qzcss_unicode_bidi, qzcss_vertical_align, qzcss_white_space,
    qzcss_word_break, qzcss_word_spacing, qzcss_word_wrap, qzcss_writing_mode, qzcss_background,
    qzcss_background_attachment, qzcss_background_color, qzcss_background_image, qzcss_background_position,
    qzcss_background_position_x, qzcss_background_position_y, qzcss_background_repeat, qzcss_color,
    qzcss_border, qzcss_border_bottom, qzcss_border_bottom_color, qzcss_border_bottom_style,
    qzcss_border_bottom_width, qzcss_border_collapse, qzcss_border_color, qzcss_border_left,
    qzcss_border_left_color, qzcss_border_left_style, qzcss_border_left_width, qzcss_border_right,
    qzcss_border_right_color, qzcss_border_right_style, qzcss_border_right_width, qzcss_border_style,
    qzcss_border_top, qzcss_border_top_color, qzcss_border_top_style, qzcss_border_top_width,
    qzcss_border_width, qzcss_clear, qzcss_float, qzcss_layout_flow, qzcss_margin, qzcss_margin_bottom,
    qzcss_margin_left, qzcss_margin_right, qzcss_margin_top, qzcss_padding, qzcss_padding_bottom,
    qzcss_padding_left, qzcss_padding_right, qzcss_padding_top, qzcss_scrollbar_3dlight_color,
    qzcss_scrollbar_arrow_color, qzcss_scrollbar_base_color, qzcss_scrollbar_darkshadow_color,
    qzcss_scrollbar_face_color, qzcss_scrollbar_highlight_color, qzcss_scrollbar_shadow_color,
    qzcss_table_layout, qzcss_zoom, qzcss_list_style, qzcss_list_style_image, qzcss_list_style_position,
    qzcss_list_style_type, qzcss_clip, qzcss_height, qzcss_left, qzcss_overflow, qzcss_overflow_x,
    qzcss_overflow_y, qzcss_position, qzcss_right, qzcss_top, qzcss_visibility, qzcss_width, qzcss_z_index,
    qzcss_pageBreakAfter, qzcss_pageBreakBefore, qzcss_tabstop, qzcss_tabstop_left, qzcss_tabstop_right,
    qzcss_tabstop_center, qzcss_tabstop_decimal, qzcss_pageRotate, qzcss_style_next, qzcss_style_parent,
    qzcss_Count
};
static_assert(qzcss_Count == 115);

// The property name of a member ("font-size"), and the member of a name (without case).
const char* QzCSSNameText(TQzCSSName name);
TQzCSSName QzCSSNameOf(std::u16string_view text);

// "Empty" marker of twips values: the value is missing.
inline constexpr int kQzCSSNoValue = -1000000;

// Kinds of value atoms.
enum TQzCSSAtomType : int {
    qzcaNone = 0, qzcaPt = 1, qzcaPx = 2, qzcaIn = 3, qzcaMm = 4, qzcaCm = 5, qzcaPercent = 6,
    qzcaInteger = 7, qzcaNumber = 8,
    qzcaWord = 9,     // a word or a colour: starts with a letter or "#" ("rgb(...)" becomes "#rrggbb")
    qzcaString = 10,  // a quoted string, quotes removed
    qzcaUrl = 11,     // the text inside "url(...)", quotes removed
};

// How bare numbers convert to twips.
enum class TQzCSSUnitMode { umInches, umPoints };

struct TQzCSSParserAtom {
    TQzCSSAtomType Typ = qzcaNone;
    double fValue = 0;
    std::u16string sValue;
    bool IsLength() const { return Typ >= qzcaPt && Typ <= qzcaNumber && Typ != qzcaPercent; }
    // Twips of a length atom (rounded, clamped to +-2^30); kQzCSSNoValue for other atoms.
    int Twips(int pixelsPerInch, TQzCSSUnitMode mode = TQzCSSUnitMode::umInches) const;
};

// One declaration: a property and its value atoms.
class TQzCSSParserStyleElement {
public:
    TQzCSSName FCSSType = qzcss_custom_defined;
    std::u16string FPropertyName;  // as written, lower case
    std::u16string FValueText;     // as written
    std::vector<TQzCSSParserAtom> FAtoms;
    bool FImportant = false;

    int AtomCount() const { return static_cast<int>(FAtoms.size()); }
    const TQzCSSParserAtom* GetAtoms(int i) const {
        return i >= 0 && i < AtomCount() ? &FAtoms[static_cast<std::size_t>(i)] : nullptr;
    }
    // The value text without surrounding blanks.
    std::u16string GetStringValue() const;
    // Twips of the index-th atom; def when missing or not a length.
    int GetTwipValue(int index, int def, int pixelsPerInch, TQzCSSUnitMode mode = TQzCSSUnitMode::umInches) const;
    // The first atom that names a colour; def when none.
    TColor GetColorValue(TColor def) const;
    // The single value equals word / any value equals word (without case).
    bool IsEqualTo(std::u16string_view word) const;
    bool HasValue(std::u16string_view word) const;
};

// One rule: the selector, its parts and the declarations.
class TQzCSSParserStyle {
public:
    virtual ~TQzCSSParserStyle() = default;
    std::u16string FName;  // selector text
    std::u16string aNameSpace, aName, aClass, aID;
    bool AllOK = true;     // the declarations were well formed
    bool IsComment = false;
    bool Unusual = false;  // the namespace held "#" or "."
    std::vector<TQzCSSParserStyleElement> FElemements;

    // Parses declarations ("a:b; c:d"), appending to those there are.
    void SetAsString(std::u16string_view declarations);
    // Selector, " {", the declarations each ending ";", and "}".
    std::u16string AsString() const;
    int ElementCount() const { return static_cast<int>(FElemements.size()); }
    const TQzCSSParserStyleElement* GetElements(int i) const {
        return i >= 0 && i < ElementCount() ? &FElemements[static_cast<std::size_t>(i)] : nullptr;
    }
    // The last declaration of that property (nullptr when none).
    const TQzCSSParserStyleElement* GetElement(TQzCSSName name) const;
    std::u16string GetProperty(TQzCSSName name) const;
    void DeleteElement(TQzCSSName name);
    bool HasValue(TQzCSSName name, std::u16string_view word) const;
    // Appends the declarations of other (later ones win when applied in order).
    void Merge(const TQzCSSParserStyle& other);
};

// Selector parts: blanks trimmed, a part before ":" is the namespace, then "." class, "#" id or a name.
// Answers false when the namespace holds "#" or "." (an unusual selector).
bool ParseName(std::u16string_view selector, std::u16string& nameSpace, std::u16string& id, std::u16string& name,
               std::u16string& cls);
// Splits text at its first "-".
void SplitName(std::u16string_view text, std::u16string& first, std::u16string& rest);

// Reads a style sheet: calls back with each rule's selector and declaration text (comments
// with isComment and their text). Answers false when the sheet was not well formed.
bool ParseCSSTable(std::u16string_view text,
                   const std::function<void(std::u16string_view selector, std::u16string_view body, bool isComment)>& callback);

class TQzCSSParser {
public:
    // Clears and parses a style sheet; a selector list "a, b" gives one rule per selector.
    void SetAsString(std::u16string_view sheet);
    // Appends the rules of a sheet.
    void Add(std::u16string_view sheet);
    std::u16string AsString() const;
    // The rule with equal parts (without case), appended empty when none.
    TQzCSSParserStyle& GetStyle(std::u16string_view nameSpace, std::u16string_view cls, std::u16string_view id,
                                std::u16string_view name);
    // The rule of that selector text, nullptr when none.
    const TQzCSSParserStyle* FindStyle(std::u16string_view selector) const;
    int StyleCount() const { return static_cast<int>(FStyles.size()); }
    const TQzCSSParserStyle* GetAStyle(int i) const {
        return i >= 0 && i < StyleCount() ? FStyles[static_cast<std::size_t>(i)].get() : nullptr;
    }
    void Clear() { FStyles.clear(); }
    bool WellFormed() const { return FWellFormed; }

private:
    std::vector<std::unique_ptr<TQzCSSParserStyle>> FStyles;
    bool FWellFormed = true;
};

}  // namespace lumvex
