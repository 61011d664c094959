// The canonical text dump of a document: blocks, paragraph trees, text, attributes, styles, sections, variables.
#include "document/dump.h"

#include <algorithm>
#include <tuple>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/unicode.h"
#include "document/document.h"
#include "document/numbering.h"
#include "document/prop_text.h"
#include "document/qz_object.h"
#include "document/text_obj.h"

namespace lumvex {
namespace {

// Paragraph clamps its indent to this, and its detail lines go one level deeper, so with two
// spaces per level no dump line starts with more than 202 spaces.
constexpr int kMaxIndentDepth = 100;  // deeper paragraphs are indented like this one and say their depth

// Indexed by TQzPagePropertyKind, in the enum's order from qzIsBody to qzIsOwnerSelected; NameAt
// prints "?" for a value past the end.
const char* const kBlockKinds[] = {"body", "header", "footer", "footnote", "loaded-body", "deleted", "owner-selected"};
// Indexed by TQzPagePropertyRange; unlike QzPagePropertyRangeNames, every value has a non-empty
// word here, including qzraOnGivenPageNr and qzraTemporary, so a block line never has an empty
// token.
const char* const kRanges[] = {"all-pages", "odd-pages", "even-pages", "first-page", "last-page",
                               "not-first-or-last", "not-last", "named", "disabled", "not-first-page",
                               "page-nr", "temporary"};
// Indexed by the value ParagraphType() answers; a type past the end of this list prints as "?".
const char* const kParTypes[] = {"par", "div", "li", "code", "xml-tag", "xml-comment", "table", "row",
                                 "xml-top", "xml-sub", "xml-data", "report-group", "report-header",
                                 "report-data", "report-footer", "list", "textbox", "row-group", "templates"};
// Indexed by the value ObjType() answers; a type past the end prints as "?".
const char* const kObjTypes[] = {"custom", "merge-field", "hyperlink", "bookmark", "protection", "span",
                                 "code", "field", "reference", "page-size", "page-props", "footnote",
                                 "image", "horizontal-line", "annotation", "xml-tag", "cdata"};

// Paragraph flags by name. Layout, selection and cursor state is left out: it depends on
// how a document was edited, not on what it holds.
struct FlagName { TParOneProp bit; const char* name; };
// Entries are bit numbers that Paragraph turns into masks with PaprBit; a flag missing from this
// list is dropped from the dump entirely, with no hexadecimal rest.
constexpr FlagName kParFlags[] = {
    {paprNewPage, "new-page"}, {paprNewSection, "new-section"}, {paprPagenrRestart, "page-nr-restart"},
    {paprNewColumn, "new-column"}, {paprInActive, "inactive"}, {paprIsTable, "cell"},
    {paprIsPositioned, "positioned"}, {paprColMerge, "col-merge"}, {paprColMergeFirst, "col-merge-first"},
    {paprRowMerge, "row-merge"}, {paprRowMergeFirst, "row-merge-first"}, {paprIsHeader, "header"},
    {paprIsFooter, "footer"}, {paprGridTable, "grid-table"}, {paprGridDataRow, "grid-data-row"},
    {paprGridDataRowNeedData, "grid-data-row-need-data"}, {paprAutoFit, "auto-fit"},
    {paprDisableAutoFit, "no-auto-fit"}, {paprReadFromHTML, "from-html"}, {paprRightToLeft, "rtl"},
    {paprDisableHyphenation, "no-hyphenation"}, {paprIsMergeCommandStart, "merge-start"},
    {paprIsMergeCommandEnd, "merge-end"}, {paprIsCollapsed, "collapsed"},
    {paprCanRemoveInAppend, "removable-in-append"}, {paprHidden, "hidden"}, {paprIsClippedCell, "clipped-cell"},
    {paprIgnoreSPANStyles, "ignore-span-styles"}, {paprIsCellLabel, "cell-label"},
};
// Unlike FlagName, the bit here is already a mask, as BitNames expects.
struct StateName { std::uint32_t bit; const char* name; };
// State bits missing from this list are not dropped: BitNames writes them as one hexadecimal rest.
constexpr StateName kParStates[] = {
    {qzstLevelBegin, "level-begin"}, {qzstLevelEnd, "level-end"}, {qzstParIsBand, "band"},
    {qzstParError, "error"}, {qzstParWarning, "warning"}, {qzstHidden, "hidden"}, {qzstHidden2, "hidden2"},
    {qzstUserState1, "user1"}, {qzstUserState2, "user2"}, {qzstUserState3, "user3"}, {qzstUserState4, "user4"},
    {qzstAdjustBoxWidth, "adjust-box-width"}, {qzstCellAutoWidth, "cell-auto-width"},
    {qzstIgnoreAlign, "ignore-align"}, {qzstHasArabicText, "arabic"},
    {qzstBordersIncludeIndentRight, "borders-include-indent-right"}, {qzstRowMergeLast, "row-merge-last"},
    {qzstLoadedFromHTML, "loaded-from-html"}, {qzstStartingComment, "starting-comment"},
    {qzstIsDivTreeParagraph, "div-tree"}, {qzstClipParOnPaint, "clip-on-paint"},
};
// Flags of attribute words that belong to the content (spell-check marks are state).
constexpr StateName kWordFlags[] = {
    {QzCF_HyphenPoint, "hyphen-point"}, {QzCF_AutoLink, "auto-link"}, {QzCF_Deleted, "deleted"},
};
// Cleared in WordText before the flags are named, so running the spell checker never changes a
// dump.
constexpr std::uint32_t kTransientWordFlags = QzCF_SpellChecked | QzCF_Misspelled;
// qzfStoreQzObjectsInRTFDataProps has no entry, so when it is set it shows as the rest "0x1000"
// after the named options.
constexpr StateName kFormatOptions[] = {
    {qzAlwaysContinueBorderAfterCR, "continue-border"}, {qzAlwaysContinueShadingAfterCR, "continue-shading"},
    {qzCopyNumberSettingsFromStyleOnEnter, "copy-number-settings"}, {qzNoDefaultParStyles, "no-default-styles"},
    {qzfDontCombineDifferentStylePars, "dont-combine-styles"}, {qzfAutomaticHeaderOnEachPage, "header-each-page"},
    {qzfAutomaticFooterOnEachPage, "footer-each-page"}, {qzfAlwaysFormatWithScreenRes, "screen-resolution"},
    {qzfNumberingControlledByStyles, "numbering-by-styles"}, {qzfAutoRestartSimpleNumbering, "auto-restart-lists"},
    {qzfSimpleNumberingPriorityOverOutlines, "lists-over-outlines"},
    {qzDisableNumberPropsInStyles, "no-numbering-in-styles"},
};
// Options of a document variable, printed in brackets on each var line.
constexpr StateName kVarOptions[] = {
    {qzxSaveToRTF, "save"}, {qzxLoadFromRTF, "load"}, {qzxDoNotClear, "keep"},
    {qzxDoNotRemoveOnClear, "keep-name"}, {qzxInvisible, "invisible"},
};

// Both ends are checked, so a negative or too large enum value gives "?" instead of reading
// outside the table.
template <class T, size_t N>
const char* NameAt(const T (&names)[N], int i) {
    return i >= 0 && static_cast<size_t>(i) < N ? names[i] : "?";
}

// 24 bytes hold "0x", up to 16 hex digits and the terminator.
std::string Hex(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

// Names of the set bits; bits without a name as one hexadecimal rest.
template <size_t N>
std::string BitNames(std::uint64_t bits, const StateName (&names)[N]) {
    // Names follow the table's order, not the order of the bits.
    std::string out;
    for (const auto& n : names) {
        if (!(bits & n.bit)) continue;
        out += (out.empty() ? "" : " ") + std::string(n.name);
        // Each named bit is cleared so only unnamed bits are left for the rest; for example 0x1003
        // with kFormatOptions gives "continue-border continue-shading 0x1000".
        bits &= ~static_cast<std::uint64_t>(n.bit);
    }
    // Zero bits give an empty string, which callers either skip or print as "[]".
    if (bits) out += (out.empty() ? "" : " ") + Hex(bits);
    return out;
}

// Standard UTF-8: one byte below U+0080, two below U+0800, three below U+10000, else four; for
// example U+20AC becomes E2 82 AC.
void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendEscape(std::string& out, char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%X}", static_cast<unsigned>(c));
    out += buf;
}

// A character that would make the dump hard to read or not line-based.
bool NeedsEscape(char32_t c) {
    // C0 and C1 controls, DEL, the line and paragraph separators, U+FEFF and U+FFFE/U+FFFF; tab,
    // newline and carriage return get their short escapes in QuoteText before this is asked.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
           c == 0xFFFE || c == 0xFFFF;
}

// Quoted UTF-8: backslash and quote escaped, control characters and unpaired surrogates as \u{...}.
// objectAt(i) answers the dump number of an object at unit i (0 for none).
enum TQuoting { qtQuoted, qtBare };

// An object is checked before anything else, so its placeholder unit never shows as text; in
// qtBare mode quotes stay as they are but backslashes are still doubled.
template <class ObjFn>
std::string QuoteText(std::u16string_view s, ObjFn objectAt, TQuoting quoting = qtQuoted) {
    std::string out = quoting == qtQuoted ? "\"" : "";
    for (size_t i = 0; i < s.size(); ++i) {
        // The whole unit is replaced by the object's number, for example "\o{2}" for the second
        // object of the paragraph.
        if (const int o = objectAt(i)) {
            out += "\\o{" + std::to_string(o) + "}";
            continue;
        }
        char32_t c = s[i];
        // A high surrogate joins the next unit only when that is a low surrogate and no object
        // sits there; for example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF &&
            !objectAt(i + 1)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form, so it is written as an escape.
            AppendEscape(out, c);
            continue;
        }
        if (c == u'\\') out += "\\\\";
        else if (c == u'"' && quoting == qtQuoted) out += "\\\"";
        else if (c == u'\t') out += "\\t";
        else if (c == u'\n') out += "\\n";
        else if (c == u'\r') out += "\\r";
        else if (NeedsEscape(c)) AppendEscape(out, c);
        else AppendCodePoint(out, c);
    }
    if (quoting == qtQuoted) out += '"';
    return out;
}

// Text with no objects, in double quotes.
std::string Quote(std::u16string_view s) {
    return QuoteText(s, [](size_t) { return 0; });
}

// " text", or nothing for empty text.
std::string Opt(const std::string& text) { return text.empty() ? std::string() : " " + text; }

// Property texts as they are, with backslashes and control characters escaped (values may hold line breaks).
std::string Bare(const std::string& utf8) {
    // Goes through UTF-16 so property texts share the escaping of paragraph text; no quotes are
    // added around the result.
    return QuoteText(Utf8ToUtf16(utf8), [](size_t) { return 0; }, qtBare);
}

// The property text of a set with its codes and tab stops in ascending order. Font codes
// other than the character font are written with the font name (their text form gives the
// table index, which depends on the order fonts were added).
std::string CanonicalProps(const TQzTextStyle& src, TQzRTFProps* props) {
    // Codes are copied in ascending order into a fresh set, so the text does not depend on the
    // order in which codes were set.
    std::string out;
    auto sorted = std::make_unique<TQzTextStyle>(props);
    for (int code = 1; code <= 255; ++code) {
        int v = 0;
        if (!src.AGet(code, v)) continue;
        // Only a named font code other than the character font, with props present, leaves this
        // path and is written by name.
        if (code == QzAT_CharFont || code > QzAT_MaxNamedCode || QzCodeKind(code) != qzexFONT || !props) {
            sorted->ASet(code, v);
            continue;
        }
        // Writes the codes gathered so far before the font entry, so the output keeps ascending
        // code order.
        out += sorted->AGetQzSS(false, true, false, false, false);
        // A fresh set keeps the codes just written from being written again.
        sorted = std::make_unique<TQzTextStyle>(props);
        const std::u16string font = props->GetFontName(v);
        // "#" and the index are used when props knows no name for that font index.
        out += std::string(QzCodeRow(code)->name) + ":" +
               (font.empty() ? "#" + std::to_string(v) : QzQuote(Utf16ToUtf8(font))) + ";";
    }
    // Tab stops are sorted by their word value before they go into the last set, so their
    // insertion order does not show.
    std::vector<std::uint32_t> tabs;
    for (int i = 0; i < src.TabstopCount(); ++i) tabs.push_back(src.TabstopWord(i));
    std::sort(tabs.begin(), tabs.end());
    for (std::uint32_t w : tabs) sorted->TabstopSetWord(w);
    return out + sorted->AGetQzSS(false, true, true, false, false);
}

// The property text of an attribute record (codes 1..16).
std::string CharAttrText(const TQzCharAttr& ca, TQzRTFProps* props) {
    // Only codes the record holds are copied, so an empty record gives empty text.
    TQzTextStyle set(props);
    for (int code = 1; code <= QzCharAttrCodes; ++code)
        if (ca.Has(code)) set.ASet(code, ca.Get(code));
    return set.AGetQzSS(false, true, false, false, false);
}

// The low bits (QzCF_IndexMask) index the props' attribute table; without props the record stays
// as constructed.
std::string WordText(std::uint32_t word, TQzRTFProps* props) {
    TQzCharAttr ca;
    if (props) props->Attributes().GetCharAttr(word & QzCF_IndexMask, ca);
    std::string out = CharAttrText(ca, props);
    // Flags other than the index and the spell-check marks follow in brackets, for example
    // "[deleted]".
    const std::uint32_t flags = word & QzCF_FlagMask & ~kTransientWordFlags;
    if (flags) out += (out.empty() ? "" : " ") + std::string("[") + BitNames(flags, kWordFlags) + "]";
    return out;
}

// Writes the dump into FOut line by line; Run fixes the order of the parts.
class Dumper {
public:
    explicit Dumper(TQzRTFDataCollection& doc) : FDoc(doc), FProps(doc.RTFProps()) {}

    // The first line names the format and its number; then document, page and sections, variables,
    // styles, numbering and blocks follow in that order.
    std::string Run() {
        FOut = "lumvex-dump 1\n";
        Document();
        Sections();
        Variables();
        Styles();
        Numbering();
        // Blocks in a fixed order (kind, section, range, name; else as the document holds them):
        // where a header sits in the list has no meaning, and loading it may put it elsewhere.
        std::vector<const TQzRTFDataBlock*> blocks;
        for (int i = 0; i < FDoc.BlockCount(); ++i) blocks.push_back(FDoc.Block(i));
        // stable_sort keeps blocks with equal keys in the document's order, so equal keys still
        // give a repeatable dump.
        std::stable_sort(blocks.begin(), blocks.end(), [](const TQzRTFDataBlock* a, const TQzRTFDataBlock* b) {
            // Kind() returns a value, and std::tie needs lvalues, so the kinds are copied into
            // locals first.
            const auto ka = a->Kind(), kb = b->Kind();
            return std::tie(ka, a->FUsedForSectionID, a->FRange, a->FName) <
                   std::tie(kb, b->FUsedForSectionID, b->FRange, b->FName);
        });
        // The number passed is the 1-based rank after sorting, not the block's ID().
        for (std::size_t i = 0; i < blocks.size(); ++i) Block(*blocks[i], static_cast<int>(i) + 1);
        return std::move(FOut);
    }

private:
    // Two spaces per level of indent.
    void Line(int indent, const std::string& text) {
        FOut.append(static_cast<size_t>(indent) * 2, ' ');
        FOut += text;
        FOut += '\n';
    }

    // Without props no attribute can be resolved, so the section stops after "props none".
    void Document() {
        Line(0, "document");
        if (FDoc.FFormatOptions) Line(1, "format-options " + BitNames(FDoc.FFormatOptions, kFormatOptions));
        if (!FProps) {
            Line(1, "props none");
            return;
        }
        // Attribute sets that are empty are left out.
        if (auto* a = FDoc.DefaultAttr(); a && !a->CA().Empty()) Line(1, "default-attr " + CharAttrText(a->CA(), FProps));
        if (auto* a = FDoc.ANSITextAttr(); a && !a->CA().Empty()) Line(1, "plain-text-attr " + CharAttrText(a->CA(), FProps));
    }

    void Sections() {
        // The page line is written even when the header's text is empty (it is then just "page").
        Line(0, "page" + Opt(Bare(FDoc.Header().AGetQzSS())));
        for (int i = 0; i < FDoc.SectionPropertyCount(); ++i) {
            const TQzRTFSectionProps* s = FDoc.GetSectionProperty(i);
            Line(0, "section " + std::to_string(s->SectionID()) + Opt(Bare(s->AGetQzSS())));
        }
    }

    void Variables() {
        TQzRTFExtraDataCollection& v = FDoc.Variables();
        // The whole part, heading included, is left out when there are no variables.
        if (v.Count() == 0) return;
        Line(0, "variables");
        for (int i = 0; i < v.Count(); ++i) {
            const TQzRTFExtraDataItem& it = *v.Item(i);
            // Any mode other than qzxData prints as "text".
            std::string line = "var " + Quote(it.FName) + (it.FMode == qzxData ? " data" : " text");
            if (it.FSubType) line += " subtype " + std::to_string(it.FSubType);
            // The brackets are written even when no option is set, as "[]".
            line += " [" + BitNames(it.FOptions, kVarOptions) + "]";
            if (!it.FText.empty()) line += " " + Quote(it.FText);
            // Binary data is summarized by its size and a hash instead of its bytes.
            if (!it.FData.empty()) line += " bytes " + std::to_string(it.FData.size()) + " fnv " + Hex(Fnv(it.FData));
            Line(1, line);
        }
    }

    // 64-bit FNV-1a: xor each byte in, then multiply by the prime; empty data gives the starting
    // value.
    static std::uint64_t Fnv(const std::vector<std::uint8_t>& data) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (std::uint8_t b : data) h = (h ^ b) * 0x100000001B3ull;
        return h;
    }

    // Used for both paragraph and numbering styles; the style line is at indent 1 and base, next
    // and props lines at indent 2.
    void StyleLines(const TQzRTFStyleElement& e, const char* what) {
        std::string line = std::string(what) + " " + std::to_string(e.id());
        if (!e.Name().empty()) line += " " + Quote(e.Name());
        static const char* const kKinds[] = {"par", "numbering", "char"};
        line += std::string(" ") + NameAt(kKinds, e.FKind);
        if (e.IsDefault()) line += " default";
        if (e.FLock & qzClearDoesNotDelete) line += " no-clear";
        if (e.FLock & qzLoadDoesNotOverride) line += " no-override";
        if (e.FLock & qzAlwaysSaveInZVN) line += " always-save";
        // The level is written only with a nonzero group.
        if (e.FGroup) line += " group " + std::to_string(e.FGroup) + " level " + std::to_string(e.FLevelInGroup);
        if (e.FUsedBy != QzAllUsers) line += " users " + Hex(e.FUsedBy);
        if (e.FHidden) line += " hidden " + std::to_string(e.FHidden);
        Line(1, line);
        if (const TQzTextStyle* base = e.ABaseStyle()) Line(2, "base " + Quote(base->GetName()));
        if (e.AHasAttrib(QzAT_NextStyleName)) Line(2, "next " + Quote(e.NextStyleName()));
        const std::string props = CanonicalProps(e, FProps);
        if (!props.empty()) Line(2, "props " + Bare(props));
    }

    // Nothing is written without props or when the paragraph style list is empty.
    void Styles() {
        if (!FProps || FProps->ParStyles().Count() == 0) return;
        Line(0, "styles");
        const TQzRTFStyleCollection& c = FProps->ParStyles();
        for (int i = 0; i < c.Count(); ++i) StyleLines(*c.Item(i), "style");
    }

    void Numbering() {
        if (!FProps) return;
        // Asking for the numbering set would create the default one.
        if (!FProps->NumberStylesCreated()) {
            // The dump states that no numbering exists instead of creating it.
            Line(0, "numbering not-created");
            return;
        }
        Line(0, "numbering");
        const TQzRTFNumberStyleCollection& c = FProps->NumberStyles();
        for (int i = 0; i < c.Count(); ++i) StyleLines(*c.Item(i), "numstyle");
    }

    // Walks the tree depth-first without recursion: go to the child if there is one, else climb
    // until a paragraph has a next sibling; for A with only child B and next sibling C, the order
    // is A at depth 1, B at 2, C at 1.
    void Block(const TQzRTFDataBlock& b, int rank) {
        std::string line = std::string("block ") + NameAt(kBlockKinds, b.Kind()) + " " + NameAt(kRanges, b.FRange);
        if (!b.FName.empty()) line += " " + Quote(b.FName);
        line += " id #" + std::to_string(rank);
        if (b.FUsedForSectionID) line += " section " + std::to_string(b.FUsedForSectionID);
        if (b.FReadonly) line += " readonly";
        Line(0, line);
        const TParagraph* p = b.FirstParOrNull();
        int depth = 1;
        while (p) {
            Paragraph(*p, depth);
            if (p->ChildPar()) {
                p = p->ChildPar();
                ++depth;
                continue;
            }
            // Climbing past a top-level paragraph without a next sibling makes p null and ends the
            // walk.
            while (p && !p->NextPar()) {
                p = p->ParentPar();
                --depth;
            }
            if (p) p = p->NextPar();
        }
    }

    void Paragraph(const TParagraph& p, int depth) {
        // Past the cap the indent stays fixed, so the line states its depth instead.
        const int ind = std::min(depth, kMaxIndentDepth);
        std::string line = NameAt(kParTypes, p.ParagraphType());
        if (depth > kMaxIndentDepth) line += " depth " + std::to_string(depth);
        if (!p.GetName().empty()) line += " name " + Quote(p.GetName());
        // The style name is added only when props can resolve the id.
        if (p.StyleId()) {
            line += " style " + std::to_string(p.StyleId());
            if (FProps) {
                if (const TQzRTFStyleElement* s = FProps->ParStyles().GetStyle(p.StyleId())) line += " " + Quote(s->Name());
            }
        }
        if (p.SectionID) line += " section " + std::to_string(p.SectionID);
        // Only the listed flags are gathered, so layout, selection and cursor bits never show and
        // unnamed bits give no rest.
        TParProp flags = 0;
        for (const auto& f : kParFlags) flags |= p.prop & PaprBit(f.bit);
        if (flags) {
            std::string names;
            for (const auto& f : kParFlags)
                if (flags & PaprBit(f.bit)) names += (names.empty() ? "" : " ") + std::string(f.name);
            line += " [" + names + "]";
        }
        // The low 8 state bits and the temporary marker are left out; other bits not in kParStates
        // show as a hexadecimal rest.
        if (const std::uint32_t st = p.State() & ~0xFFu & ~static_cast<std::uint32_t>(qzstTemporaryMarkerForZorvane))
            line += " {" + BitNames(st, kParStates) + "}";
        Line(ind, line);
        // Detail lines come one level deeper, in the order props, level, class, number, text.
        const std::string props = CanonicalProps(p, FProps);
        if (!props.empty()) Line(ind + 1, "props " + Bare(props));
        if (p.FLevel) Line(ind + 1, "level " + std::to_string(p.FLevel));
        if (p.FAClassNr) Line(ind + 1, "class " + Quote(FDoc.GetAClassName(p.FAClassNr)));
        Numbers(p, ind + 1);
        Text(p, ind + 1);
    }

    void Numbers(const TParagraph& p, int ind) {
        // Nothing is written when both the number and the group are zero.
        if (!p.Number && !p.NumGroup) return;
        std::string line = "number " + std::to_string(p.Number);
        if (p.NumGroup) line += " group " + std::to_string(p.NumGroup);
        // The number text needs the numbering set; a dump never creates it.
        if (FProps && FProps->NumberStylesCreated())
            line += " " + Quote(QzGetNumberText(p, false, QzNumberingOptionsOf(&FDoc)));
        Line(ind, line);
    }

    void Text(const TParagraph& p, int ind) {
        const int n = p.CharCount();
        // An empty paragraph shows its loaded attribute word, if any, and no text or run lines.
        if (n == 0) {
            if (p.FLoadedCharAttr) Line(ind, "empty-attr" + Opt(WordText(p.FLoadedCharAttr, FProps)));
            return;
        }
        // Objects are numbered in text order, so the table order inside the paragraph does not show.
        std::vector<int> objNr(static_cast<size_t>(n), 0);
        // objNr holds 1-based numbers per paragraph and 0 where there is no object; QuoteText and
        // the object lines share these numbers.
        std::vector<std::pair<int, const TQzTextObj*>> objs;
        for (int i = 0; i < n; ++i) {
            if (const TQzTextObj* o = p.GetObjectRef(i)) {
                objs.emplace_back(i, o);
                objNr[static_cast<size_t>(i)] = static_cast<int>(objs.size());
            }
        }
        const std::u16string text(p.CharItem(), p.CharItem() + n);
        Line(ind, "text " + QuoteText(text, [&](size_t i) { return objNr[i]; }));
        // Runs of equal resolved attributes.
        int start = 0;
        // Adjacent words are compared first; differing words can still give the same text, so a
        // run ends only where the printed attributes change.
        std::uint32_t lastWord = p.CharAttrWord(0);
        std::string cur = WordText(lastWord, FProps);
        for (int i = 1; i <= n; ++i) {
            // Equal words skip building the text.
            if (i < n && p.CharAttrWord(i) == lastWord) continue;  // most characters repeat the word before
            std::string w = i < n ? WordText(p.CharAttrWord(i), FProps) : std::string();
            if (i < n) lastWord = p.CharAttrWord(i);
            // Words that print alike join one run; for example texts X, X, Y give "run 0+2 X" and
            // "run 2+1 Y".
            if (i < n && w == cur) continue;
            // At i == n both skips fail, so the last run is always written.
            Line(ind, "run " + std::to_string(start) + "+" + std::to_string(i - start) + Opt(cur));
            start = i;
            cur = std::move(w);
        }
        // Objects follow the runs, each with the number its "\o{}" mark in the text line shows.
        for (size_t k = 0; k < objs.size(); ++k) Object(*objs[k].second, static_cast<int>(k + 1), objs[k].first, ind);
    }

    void Object(const TQzTextObj& o, int nr, int pos, int ind) {
        std::string line = "object " + std::to_string(nr) + " at " + std::to_string(pos) + " " + NameAt(kObjTypes, o.ObjType());
        if (!o.Name().empty()) line += " name " + Quote(o.Name());
        if (o.IsOpening()) line += " opening";
        if (o.IsClosing()) line += " closing";
        Line(ind, line);
        Line(ind + 1, "form" + Opt(Bare(o.AGetQzSS())));
        // An embedded object's own dump text follows its form line.
        if (o.ObjRef()) Line(ind + 1, "embedded " + o.ObjRef()->DumpText());
    }

    TQzRTFDataCollection& FDoc;
    TQzRTFProps* FProps;
    std::string FOut;
};

// Scratch sets of the dump must not reach the undo recorder of the props.
class UndoPause {
public:
    // Clears the props' undo recorder for the life of this object and puts the saved one back in
    // the destructor, also when the dump throws; null props skip both steps.
    explicit UndoPause(TQzRTFProps* props) : FProps(props), FSaved(props ? props->_UNDO_RTF_DATA : nullptr) {
        if (FProps) FProps->_UNDO_RTF_DATA = nullptr;
    }
    ~UndoPause() {
        if (FProps) FProps->_UNDO_RTF_DATA = FSaved;
    }
    UndoPause(const UndoPause&) = delete;
    UndoPause& operator=(const UndoPause&) = delete;

private:
    TQzRTFProps* FProps;
    IQzUndoRecorder* FSaved;
};

}  // namespace

std::string DumpDocument(const TQzRTFDataCollection& doc) {
    // The accessors used are reads; several are declared without const.
    auto& d = const_cast<TQzRTFDataCollection&>(doc);
    // The pause starts before the Dumper, so every scratch style made while dumping runs with the
    // recorder cleared.
    UndoPause pause(d.RTFProps());
    return Dumper(d).Run();
}

}  // namespace lumvex
