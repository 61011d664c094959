// The RTF writer's lists: list and override tables from the numbering styles, list references, number texts.
#include <algorithm>
#include <set>

#include "document/attr_codes.h"
#include "document/numbering.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "io/rtf_writer.h"

namespace lumvex {

namespace {

// Appends a backslash, the word and the decimal value with no delimiter after it, so the caller's
// next backslash, brace or line break has to end the word: ("ls", 3) gives \ls3 and ("fi", -360)
// gives \fi-360.
void AppendWordValue(std::string& out, std::string_view word, std::int64_t value) {
    out += '\\';
    out += word;
    out += std::to_string(value);
}

// levelnfc of a numbering mode: the mode minus one; no number is 255.
int NfcOfMode(int mode) { return mode >= 1 && mode <= 255 ? mode - 1 : 255; }

// The level text of a style: its own, else text before, the level's number and text after.
std::u16string LevelTextOf(const TQzRTFNumberingStyle& s, int level) {
    // A stored number text is used as it is; otherwise the text is put together from the
    // before-text, one placeholder and the after-text.
    if (s.AHasAttrib(QzAT_NumberTEXT)) return s.AGetStringPropW(QzAT_NumberTEXT);
    std::u16string t = s.AGetStringPropW(QzAT_NumberTEXTB);
    const int mode = s.AGetDef(QzAT_NumberMode, 0);
    // The placeholder is the character whose code is the zero-based level, clamped to 0..8. It is
    // only added when the mode gives a non-empty number for 1. Example: level 3 with before "("
    // and after ")" gives "(", code 2, ")".
    if (!QzNumberInMode(mode, 1).empty()) t.push_back(static_cast<char16_t>(std::clamp(level, 1, 9) - 1));
    return t + s.AGetStringPropW(QzAT_NumberTEXTA);
}

// Writes one listlevel group: alignment, follow, start and spacing words first, then levelnfc,
// flag words, indents, font, and finally leveltext and levelnumbers.
void AppendListLevel(const TQzRTFNumberingStyle& s, int level, std::string& out) {
    int v;
    out += "{\\listlevel";
    if (s.AGet(QzAT_Number_ALIGN, v)) AppendWordValue(out, "leveljc", v);
    const int flags = s.AGetDef(QzAT_NumberFLAGS, 0);
    // Bit 8 gives 1 and bit 16 gives 2, with bit 8 winning when both are set; with neither bit the
    // value is 0, and levelfollow is always written.
    AppendWordValue(out, "levelfollow", (flags & 8) ? 1 : (flags & 16) ? 2 : 0);
    if (s.AGet(QzAT_Number_STARTAT, v)) AppendWordValue(out, "levelstartat", v);
    if (s.AGet(QzAT_NumberINDENT, v)) AppendWordValue(out, "levelindent", v);
    if (s.AGet(QzAT_Number_SPACE, v)) AppendWordValue(out, "levelspace", v);
    AppendWordValue(out, "levelnfc", NfcOfMode(s.AGetDef(QzAT_NumberMode, 0)));
    static constexpr struct {
        int bit;
        const char* word;
    } kFlags[] = {{1, "levelold"}, {2, "levelprev"}, {4, "levelprevspace"}, {32, "levellegal"}, {64, "levelnorestart"}};
    for (const auto& f : kFlags)
        if (flags & f.bit) AppendWordValue(out, f.word, 1);
    if (s.AGet(QzAT_IndentFirst, v)) AppendWordValue(out, "fi", v);
    if (s.AGet(QzAT_IndentLeft, v)) AppendWordValue(out, "li", v);
    if (s.AGet(QzAT_NumberFONT, v)) AppendWordValue(out, "f", v);
    // The stored size is divided by 50 and rounded half up: 1000 gives (1000+25)/50 = 20. Sizes of
    // zero or below are not written.
    if (s.AGet(QzAT_NumberFONTSIZE, v) && v > 0) AppendWordValue(out, "fs", (v + 25) / 50);
    const std::u16string text = LevelTextOf(s, level);
    out += "{\\leveltext" + RtfLevelText(text) + "}{\\levelnumbers";
    // Positions of the placeholders, counted from the length character.
    std::string positions;
    // Each character of code 8 or less is a placeholder. Its index plus one is written as a
    // two-digit hex escape, because position 0 of the level text holds the length. Example: "(",
    // code 2, ")" has a placeholder at index 1, which gives \'02. Only the first 255 characters
    // are scanned.
    for (std::size_t i = 0; i < text.size() && i < 255; ++i)
        if (text[i] <= 8) {
            static constexpr char kHex[] = "0123456789abcdef";
            const std::size_t pos = i + 1;
            positions += {'\\', '\'', kHex[pos >> 4], kHex[pos & 15]};
        }
    // A level without placeholders still closes its levelnumbers group with a semicolon.
    out += positions.empty() ? std::string(" ;}") : positions + ";}";
    out += "}";
}

}  // namespace

// Numbering goes out only when number props are not switched off, the props object exists and its
// number styles have been created.
bool TQzRTFWriter::NumberingWritten() const {
    return !FOptNoNumberProps && FRTFProps && FRTFProps->NumberStylesCreated();
}

// FListsWritten is cleared first so that AppendNumbering only finds lists from this pass. Every
// early exit returns true and leaves it empty.
bool TQzRTFWriter::WriteListTable() {
    FListsWritten.clear();
    if (!NumberingWritten()) return true;
    // The numbers the list paragraphs show.
    for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i)
        if (TQzRTFDataBlock* b = FRTFDataCollection->Block(i)) b->RenumberText();
    // These options return after renumbering with no list table. AppendNumbering then writes
    // old-style pn groups, or writes no ls because no list can be found.
    if ((FStoreOptions & QzOpt(soDontSaveListStyle)) || (FStoreOptions & QzOpt(soSaveOldPNNumbering))) return true;
    TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
    std::set<int> used;
    auto use = [&](const TQzTextStyle& s) {
        int id;
        if (s.AGet(QzAT_NumberStyle, id) && id > 0) used.insert(id);
    };
    FRTFDataCollection->LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
        use(p);
        return true;
    });
    for (int i = 0; i < FRTFProps->ParStyles().Count(); ++i) use(*FRTFProps->ParStyles().Item(i));
    if (FStoreOptions & QzOpt(soAllStylesInCollection)) {
        // Unused lists go out too, except the outline styles every document starts with:
        // reading creates those again, so writing them would double them.
        TQzRTFNumberStyleCollection initial(FRTFProps);
        initial.InitOutlineStyles(false);
        for (int i = 0; i < styles.Count(); ++i) {
            const TQzRTFNumberingStyle* s = styles.NumStyle(i);
            const TQzRTFNumberingStyle* d = initial.GetNumStyle(s->id());
            // A style is kept when the fresh outline set lacks its id, or differs from it in
            // group, level in group or attributes.
            if (!d || d->FGroup != s->FGroup || d->FLevelInGroup != s->FLevelInGroup || !d->AIsEqual(*s))
                used.insert(s->id());
        }
    }
    // Lists in the order of their first style, so that reading them back hands out the same ids.
    std::set<int> groups;
    // All used styles of a group become one entry, placed where the group's first used style is; a
    // style without a group gets its own entry. Example: used A (group 2), B (no group), C (group
    // 2) gives {2,0} then {0,B}.
    for (int i = 0; i < styles.Count(); ++i) {
        const TQzRTFNumberingStyle* s = styles.NumStyle(i);
        if (!used.count(s->id())) continue;
        if (s->FGroup > 0) {
            if (groups.insert(s->FGroup).second) FListsWritten.push_back({s->FGroup, 0});
        } else {
            FListsWritten.push_back({0, s->id()});
        }
    }
    if (FListsWritten.empty()) return true;
    std::string out = "{\\*\\listtable";
    for (std::size_t k = 0; k < FListsWritten.size(); ++k) {
        const TListOut& l = FListsWritten[k];
        // The list id is the entry's 1-based position. The override table reuses it as ls, and
        // AppendNumbering computes the same number from the position.
        const int listId = static_cast<int>(k) + 1;
        out += "\r\n{\\list";
        AppendWordValue(out, "listtemplateid", listId);
        if (l.Group > 0) {
            // For each level 1..9, the first style of the group at that level is written; levels
            // with no style are skipped, so a list can have fewer than nine levels.
            for (int level = 1; level <= 9; ++level)
                for (int i = 0; i < styles.Count(); ++i) {
                    const TQzRTFNumberingStyle* s = styles.NumStyle(i);
                    if (s->FGroup == l.Group && s->FLevelInGroup == level) {
                        out += "\r\n";
                        AppendListLevel(*s, level, out);
                        break;
                    }
                }
        } else {
            out += "\\listsimple1\r\n";
            // StyleId was taken from a style of this collection in the loop above, so the lookup
            // finds it.
            AppendListLevel(*styles.GetNumStyle(l.StyleId), 1, out);
        }
        AppendWordValue(out, "listid", listId);
        out += "}";
    }
    // Each list gets one override with no overriding levels, and its ls equals its listid.
    out += "}\r\n{\\*\\listoverridetable";
    for (std::size_t k = 0; k < FListsWritten.size(); ++k) {
        out += "{\\listoverride";
        AppendWordValue(out, "listid", static_cast<int>(k) + 1);
        out += "\\listoverridecount0";
        AppendWordValue(out, "ls", static_cast<int>(k) + 1);
        out += "}";
    }
    out += "}\r\n";
    return Raw(out);
}

void TQzRTFWriter::AppendNumbering(const TQzTextStyle& s, std::string& out) {
    if (FOptNoNumberProps) return;
    int id = 0, level = 0;
    // Levels outside 1..9 count as no level.
    const bool hasLevel = s.AGet(QzAT_NumberLevel, level) && level >= 1 && level <= 9;
    if (!s.AGet(QzAT_NumberStyle, id) || id <= 0) {
        // A level without a list (a style that only sets the outline level) keeps it.
        if (hasLevel && !(FStoreOptions & QzOpt(soSaveOldPNNumbering))) AppendWordValue(out, "ilvl", level - 1);
        return;
    }
    if (!NumberingWritten()) return;
    const TQzRTFNumberingStyle* style = FRTFProps->NumberStyles().GetNumStyle(id);
    if (!style) return;
    if (FStoreOptions & QzOpt(soSaveOldPNNumbering)) {
        // The old-style definition: the level of an outline, else plain numbering.
        const TQzRTFNumberingStyle* ls = style;
        // For a grouped style with a valid level, the style of that level replaces the base style
        // when FindNumberStyle finds one.
        if (style->FGroup > 0 && hasLevel)
            if (const TQzRTFNumberingStyle* l = FRTFProps->NumberStyles().FindNumberStyle(id, level)) ls = l;
        const int mode = ls->AGetDef(QzAT_NumberMode, 0);
        out += "{\\*\\pn";
        if (style->FGroup > 0 && hasLevel) AppendWordValue(out, "pnlvl", level);
        else out += mode == 24 ? "\\pnlvlblt" : "\\pnlvlbody";
        static constexpr struct {
            int mode;
            const char* word;
        } kModes[] = {{1, "pndec"}, {2, "pnucrm"}, {3, "pnlcrm"}, {4, "pnucltr"}, {5, "pnlcltr"},
                      {6, "pnord"}, {7, "pncard"}, {8, "pnordt"}, {19, "pncnum"}};
        // A mode missing from the table writes no format word.
        for (const auto& m : kModes)
            if (m.mode == mode) {
                out += '\\';
                out += m.word;
            }
        // A level text that shows the numbers of higher levels: the old form puts them in front.
        const std::u16string levelText = ls->AGetStringPropW(QzAT_NumberTEXT);
        const int own = std::max(ls->FLevelInGroup, 1) - 1;
        // own is the zero-based level of the style. A placeholder code below it refers to a higher
        // level. Example: FLevelInGroup 3 gives own 2, and a text holding codes 0 and 1 sets
        // \pnprev.
        if (ls->UsePrev() || std::any_of(levelText.begin(), levelText.end(), [&](char16_t c) { return c < own; }))
            out += "\\pnprev";
        if (ls->AGetDef(QzAT_NumberFLAGS, 0) & 512) out += "\\pnhang";
        int v;
        if (ls->AGet(QzAT_Number_STARTAT, v)) AppendWordValue(out, "pnstart", v);
        if (ls->AGet(QzAT_NumberINDENT, v)) AppendWordValue(out, "pnindent", v);
        if (ls->AGet(QzAT_NumberFONT, v)) AppendWordValue(out, "pnf", v);
        if (ls->AGet(QzAT_NumberFONTSIZE, v) && v > 0) AppendWordValue(out, "pnfs", (v + 25) / 50);
        const std::u16string before = ls->TextB(), after = ls->TextA();
        if (!before.empty()) {
            out += "{\\pntxtb ";
            AppendRtfString(before, out);
            out += "}";
        }
        if (!after.empty()) {
            out += "{\\pntxta ";
            AppendRtfString(after, out);
            out += "}";
        }
        out += "}";
        return;
    }
    // The list is matched by group for grouped styles and by id otherwise. When no entry matches,
    // neither ls nor ilvl is written.
    const auto it = std::find_if(FListsWritten.begin(), FListsWritten.end(), [&](const TListOut& l) {
        return style->FGroup > 0 ? l.Group == style->FGroup : l.StyleId == id;
    });
    if (it == FListsWritten.end()) return;
    AppendWordValue(out, "ls", (it - FListsWritten.begin()) + 1);
    if (hasLevel) AppendWordValue(out, "ilvl", level - 1);
}

bool TQzRTFWriter::WriteNumberText(TParagraph* par) {
    // Writes the paragraph's shown number as a listtext group, or as pntext in old-style mode,
    // ended by a tab; an empty number text writes nothing.
    if (!NumberingWritten() || (FStoreOptions & QzOpt(soDontSaveListText))) return true;
    const std::u16string text = QzGetNumberText(*par, false, QzNumberingOptionsOf(FRTFDataCollection));
    if (text.empty()) return true;
    std::string out = (FStoreOptions & QzOpt(soSaveOldPNNumbering)) ? "{\\pntext " : "{\\listtext ";
    AppendRtfString(text, out);
    out += "\\tab}";
    return Raw(out);
}

}  // namespace lumvex
