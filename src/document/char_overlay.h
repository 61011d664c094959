// TCharacterAttr: how painting overlays text of a special kind (hidden text, hyperlinks, fields, ...).
#pragma once

#include <string>

#include "document/colors.h"
#include "document/qz_types.h"

namespace lumvex {

// The kinds of text a document keeps one overlay for.
enum TQzSpecialCharacterAttrKind : int {
    qzHiddenText,
    qzFootnote,
    qzInsertpoints,
    qzHyperlink,
    qzSPANStyle,
    qzAutomaticText,
    qzProtectedText,
    qzBookmarkedText,
    qzInsertedText,
    qzDeletedText,
    qzWordHighlight,
    qzFieldTextObjects,
    qzTableOfContents,
    qzXMLTag,
};
inline constexpr int QzSpecialCharacterAttrKinds = qzXMLTag + 1;

// Effect while the mouse is over the text.
enum TQzTextEffect : int { qzeffNone, qzeffPopup, qzeffOutline, qzeffTextColor };

// An overlay; stored attributes stay as they are. tsIgnore and the Use... switches
// leave the stored value in effect.
struct TCharacterAttr {
    TThreeState Bold = tsIgnore, Italic = tsIgnore, Underline = tsIgnore, StrikeOut = tsIgnore;
    TThreeState SuperScript = tsIgnore, SubScript = tsIgnore, HotUnderline = tsIgnore;
    bool DoubleUnderline = false;
    bool Hidden = false;
    bool NotUsedForSpellAsYouGo = false;
    bool HotStyleIsActive = false;
    bool UseOnGetAttrColorEvent = false;
    bool OnHintEventIsActive = false;
    bool AlsoUseForPrintout = true;
    TColor TextColor = clNone;
    bool UseTextColor = false;
    TColor BackgroundColor = clNone;
    bool UseBackgroundColor = false;
    TColor UnderlineColor = clNone;
    bool UseUnderlineColor = false;
    TColor StrikeOutColor = clNone;
    bool UseStrikeOutColor = false;
    TColor HotTextColor = clNone;
    bool UseHotTextColor = false;
    TColor HotBackgroundColor = clNone;
    bool UseHotBackgroundColor = false;
    TColor HotUnderlineColor = clNone;
    bool UseHotUnderlineColor = false;
    TColor HotEffectColor = clNone;
    TQzTextEffect HotEffect = qzeffNone;
    // Code objects (fields, tags) shown as code.
    std::u16string CodeTextFont;
    int CodeTextCharset = 0;
    TColor CodeTextColor = clNone;
    std::u16string CodeOpeningText, CodeClosingText, CodeSingularText;
};

}  // namespace lumvex
