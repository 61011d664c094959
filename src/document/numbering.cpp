// List numbers of paragraphs: resolving, counting and number texts.
#include "document/numbering.h"

#include <algorithm>
#include <array>

#include "document/document.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"

namespace lumvex {
namespace {

// ByParagraphStyles checks the paragraph and then up to this many base styles, eleven sets in all.
constexpr int kMaxStyleChain = 10;  // base styles followed, as for inherited properties
// Only its address is used: the key shared by unstyled paragraphs that number through their own
// mode.
constexpr int kDirectNumbering = 0;  // key of paragraphs numbered by their own codes

// Paragraphs that hold other paragraphs and carry no number themselves. A list item keeps
// its number when a nested list hangs below it, and a table cell its own first paragraph's
// number when further paragraphs follow it.
bool IsContainer(const TParagraph& p) {
    if (p.ParagraphType() == qzIsHTML_UOL) return true;
    if (!p.ChildPar() || p.ParagraphType() == qzIsHTML_LI) return false;
    return !(p.ParentPar() && p.ParentPar()->ParagraphType() == qzIsTableRow);
}

// Never returns p itself; nullptr at the start of the chain. p must not be null.
const TParagraph* PrevNumberable(const TParagraph* p) {
    for (p = p->prev(); p && IsContainer(*p); p = p->prev()) {}
    return p;
}

// Any source that is not a TQzRTFStyleElement gives group 0.
int GroupOf(const TQzParNumbering& n) {
    if (n.style) return n.style->FGroup;
    const auto* e = dynamic_cast<const TQzRTFStyleElement*>(n.source);
    return e ? e->FGroup : 0;
}

int ModeOf(const TQzParNumbering& n, const TParagraph& par) {
    int m = 0;
    if (n.source && n.source->AGet(QzAT_NumberMode, m)) return m;
    return par.AGetDef(QzAT_NumberMode, 0);
}

bool SkipFlag(const TParagraph& par) { return (par.AGetDef(QzAT_NumberFLAGS, 0) & QzNumberFlag_Skip) != 0; }

// Numbering through the numbering codes 31/32 of the paragraph and its named style.
TQzParNumbering ByNumberingStyles(const TParagraph& par, TQzRTFProps& props, const TQzNumberingOptions& options) {
    TQzParNumbering r;
    // A named style holding an id decides the list, and the paragraph's own codes override id and
    // level one by one: style id 4 at level 2 with a paragraph level of 3 gives id 4 at level 3.
    const TQzTextStyle* named = options.DisableNumberPropsInStyles ? nullptr : par.ABaseStyle();
    int id = 0, level = 0, sId = 0;
    if (named && named->AGetInherited(QzAT_NumberStyle, sId)) {
        level = par.AGet(QzAT_NumberLevel, level) ? level : named->AGetDefInherited(QzAT_NumberLevel, 0);
        id = par.AGet(QzAT_NumberStyle, id) ? id : sId;
    } else if (par.AGet(QzAT_NumberStyle, id)) {
        level = par.AGetDefInherited(QzAT_NumberLevel, 0);
    } else {
        return r;
    }
    r.level = level;
    // An id below 1, or one FindNumberStyle does not match, leaves source null while the skip flag
    // is still read; QzFindParNumberStyle then returns this result unchanged when that flag is
    // set.
    if (id >= 1) r.style = props.NumberStyles().FindNumberStyle(id, level);
    r.source = r.style;
    r.key = r.style;
    r.skip = SkipFlag(par);
    return r;
}

// Numbering by paragraph styles: the first set of the paragraph and its style chain with a
// NumberMode of at least 1; its NumberLevel is the level (-1 without one).
TQzParNumbering ByParagraphStyles(const TParagraph& par) {
    TQzParNumbering r;
    r.byStyles = true;
    const TQzTextStyle* set = &par;
    for (int i = 0; set && i <= kMaxStyleChain; ++i, set = set->ABaseStyle()) {
        if (set->AGetDef(QzAT_NumberMode, 0) < 1) continue;
        r.source = set;
        r.level = set->AGetDef(QzAT_NumberLevel, -1);
        const TQzTextStyle* named = par.ABaseStyle();
        // A base style that carries the mode is itself the key; a mode on the paragraph is keyed
        // by its named style, or by kDirectNumbering without one.
        r.key = set != &par ? static_cast<const void*>(set)
                : named     ? static_cast<const void*>(named)
                            : static_cast<const void*>(&kDirectNumbering);
        r.skip = SkipFlag(par);
        return r;
    }
    // byStyles lets QzFindParNumberStyle still try the HTML list despite skip.
    r.skip = true;
    return r;
}

// An item of an HTML list without numbering of its own: the basic style of the list's
// mode, at the nesting depth of lists unless it is a bullet.
TQzParNumbering ByHtmlList(const TParagraph& par, TQzRTFProps& props) {
    TQzParNumbering r;
    // A list item climbs to its nearest enclosing list; any other paragraph must sit directly in
    // one.
    const TParagraph* list = par.ParentPar();
    if (par.ParagraphType() == qzIsHTML_LI)
        while (list && list->ParagraphType() != qzIsHTML_UOL) list = list->ParentPar();
    if (!list || list->ParagraphType() != qzIsHTML_UOL) return r;
    const int mode = list->AGetDefInherited(QzAT_NumberMode, 0);
    if (mode < 1) return r;
    TQzRTFNumberingStyle* basic = props.NumberStyles().FindBasicStyle(QzNumberStyleOfMode(mode), 0);
    if (!basic) return r;
    int depth = 0;
    // The list and every list around it count: a list inside one other list gives level 2, capped
    // at 9.
    for (const TParagraph* a = list; a; a = a->ParentPar())
        if (a->ParagraphType() == qzIsHTML_UOL) ++depth;
    r.style = basic;
    r.source = basic;
    r.key = list;  // every list counts on its own
    r.level = (mode == 24 || mode == 19) ? 0 : std::min(depth, 9);
    r.skip = SkipFlag(par);
    return r;
}

}  // namespace

TQzNumberingOptions QzNumberingOptionsOf(const TQzRTFDataCollection* doc) {
    TQzNumberingOptions o;
    if (!doc) return o;
    o.AutoRestartSimpleNumbering = doc->HasOption(qzfAutoRestartSimpleNumbering);
    o.SimpleNumberingPriorityOverOutlines = doc->HasOption(qzfSimpleNumberingPriorityOverOutlines);
    o.DisableNumberPropsInStyles = doc->HasOption(qzDisableNumberPropsInStyles);
    o.NumberingControlledByStyles = doc->HasOption(qzfNumberingControlledByStyles);
    return o;
}

TQzParNumbering QzFindParNumberStyle(const TParagraph& par, const TQzNumberingOptions& options) {
    TQzRTFProps* props = par.RTFProps();
    if (!props) return {};
    // The HTML list is tried only when no source was found, and not when numbering styles found
    // just a skip flag.
    TQzParNumbering r = options.NumberingControlledByStyles ? ByParagraphStyles(par)
                                                            : ByNumberingStyles(par, *props, options);
    if (r.source || (r.skip && !r.byStyles)) return r;
    TQzParNumbering html = ByHtmlList(par, *props);
    return html.source ? html : r;
}

void QzRenumberText(TQzRTFDataBlock& block, TParagraph* startPar, const TQzNumberingOptions& options) {
    // Counting starts at zero at the top-level ancestor of startPar, or the block's first
    // paragraph, and runs to the end of the chain, setting Number and NumGroup on every
    // non-container.
    TParagraph* start = startPar;
    while (start && start->ParentPar()) start = start->ParentPar();
    if (!start) start = block.FirstParOrNull();
    std::array<int, 10> counter{};  // index 1..9: outline levels
    int lastLevel = 0;
    const void* lastOutline = nullptr;
    const void* lastSimple = nullptr;
    const void* simpleStarter = nullptr;
    int simpleCounter = 0, lastMode = 0, group = 0;
    for (TParagraph* p = start; p; p = p->GetNext()) {
        if (IsContainer(*p)) continue;
        const TQzParNumbering n = QzFindParNumberStyle(*p, options);
        const int mode = n.Numbered() ? n.source->AGetDef(QzAT_NumberMode, 0) : 0;
        if (mode == 0) {
            p->Number = 0;
            p->NumGroup = 0;
            // Only a paragraph without any numbering restarts simple numbering, and only while no
            // outline level 1..9 is current.
            if (!n.Numbered() && (lastLevel == 0 || lastLevel > 9) && options.AutoRestartSimpleNumbering) {
                simpleCounter = 0;
                lastSimple = nullptr;
            }
            continue;
        }
        const int L = n.level;
        int startAt = 0;
        const bool hasStart = p->AGet(QzAT_NumberStart, startAt);
        // A new key at the same level restarts that level, and a step up clears deeper levels:
        // levels 1, 2, 2, 1, 2 give 1, 1, 2, 2, 1.
        if (L >= 1 && L <= 9) {
            if (L == lastLevel && n.key != lastOutline) counter[static_cast<size_t>(L)] = 0;
            else if (L < lastLevel && lastLevel <= 9)
                for (int k = L + 1; k <= 9; ++k) counter[static_cast<size_t>(k)] = 0;
            int& c = counter[static_cast<size_t>(L)];
            const int styleStart = n.source->AGetDef(QzAT_Number_STARTAT, 0);
            // The paragraph's NumberStart sets the counter; STARTAT only starts a counter at 0, so
            // STARTAT 5 numbers 5, 6, 7.
            if (hasStart) c = startAt;
            else if (c == 0 && styleStart > 0) c = styleStart;
            else ++c;
            p->Number = c;
            lastLevel = L;
            // Sharing the key with lastSimple marks a following simple paragraph of this key as
            // the same style.
            lastOutline = lastSimple = n.key;
            group = GroupOf(n);
            p->NumGroup = group;
            continue;
        }
        // Levels outside 1..9 use simpleCounter. It restarts on a mode change within a key, or on
        // a new key unless the option is set and the key last restarted the count, letting a list
        // resume after outline paragraphs.
        const bool sameStyle = n.key == lastSimple;
        if ((sameStyle && mode != lastMode) ||
            (!sameStyle && !(options.SimpleNumberingPriorityOverOutlines && n.key == simpleStarter))) {
            // A non-counting mode on either side changes key and group but keeps the count.
            if (!QzIsNonCountingMode(mode) && !QzIsNonCountingMode(lastMode)) {
                simpleCounter = 0;
                simpleStarter = n.key;
            }
            lastSimple = n.key;
            lastMode = mode;
            group = GroupOf(n);
        }
        if (QzIsNonCountingMode(mode)) {
            p->Number = 1;
        } else {
            // A NumberStart of 7 gives 7 here and 8 to the next counted paragraph.
            simpleCounter = hasStart ? startAt : simpleCounter + 1;
            p->Number = simpleCounter;
        }
        p->NumGroup = group;
    }
}

namespace {

// Whether an earlier paragraph q gives the number of a higher level to a paragraph of group.
bool GivesHigherLevel(const TParagraph& q, const TQzParNumbering& qn, const TQzParNumbering& n, int group, int open) {
    // Only positive numbers at levels 1 to open - 1 qualify; styles numbering accepts any such
    // styles-numbered q, others need the same nonzero group in q's NumGroup and its numbering
    // style.
    if (q.Number <= 0 || !qn.Numbered() || qn.level < 1 || qn.level >= open) return false;
    if (n.byStyles) return qn.byStyles;
    return group != 0 && q.NumGroup == group && qn.style && qn.style->FGroup == group;
}

// The number text without the numbers of higher levels.
std::u16string OwnNumberText(const TParagraph& par, const TQzParNumbering& n, const TQzNumberingOptions& options) {
    const TQzTextStyle* s = n.source;
    const int mode = ModeOf(n, par);
    // Without NumberTEXT: before-text, number in its mode, after-text.
    if (!s->AHasAttrib(QzAT_NumberTEXT))
        return s->AGetStringPropW(QzAT_NumberTEXTB) + QzNumberInMode(mode, par.Number) + s->AGetStringPropW(QzAT_NumberTEXTA);
    const int group = GroupOf(n);
    const int ownLevel = std::clamp(n.level, 1, 9);
    std::array<bool, 10> has{};
    std::array<std::u16string, 10> text;
    // Each level of the group starts as 1 in the mode of the first numbering style at that level,
    // kept when no earlier paragraph gives that level.
    if (group > 0 && n.style) {
        const TQzRTFNumberStyleCollection& coll = par.RTFProps()->NumberStyles();
        for (int i = 0; i < coll.Count(); ++i) {
            const TQzRTFNumberingStyle* e = coll.NumStyle(i);
            const auto k = static_cast<size_t>(e->FLevelInGroup);
            if (e->FGroup != group || k < 1 || k > 9 || has[k]) continue;
            has[k] = true;
            text[k] = QzNumberInMode(e->AGetDef(QzAT_NumberMode, 0), 1);
        }
    }
    has[static_cast<size_t>(ownLevel)] = true;
    text[static_cast<size_t>(ownLevel)] = QzNumberInMode(mode, par.Number);
    // Nearest earlier paragraphs of the same list at each higher level give their numbers.
    int open = ownLevel;
    // open shrinks to each level found: from level 3, a level 2 and then a level 1 paragraph are
    // taken, and the walk stops at open 1.
    for (const TParagraph* q = PrevNumberable(&par); q && open > 1; q = PrevNumberable(q)) {
        if (q->Number <= 0) continue;
        const TQzParNumbering qn = QzFindParNumberStyle(*q, options);
        if (!GivesHigherLevel(*q, qn, n, group, open)) continue;
        open = qn.level;
        has[static_cast<size_t>(open)] = true;
        text[static_cast<size_t>(open)] = QzNumberInMode(ModeOf(qn, *q), q->Number);
    }
    std::u16string out, literal;
    bool replaced = false;
    // Characters 0..8 stand for levels 1..9 and take that level's number, or vanish when it has
    // none; others are copied.
    for (char16_t c : s->AGetStringPropW(QzAT_NumberTEXT)) {
        if (c > 8) {
            out.push_back(c);
            literal.push_back(c);
        } else if (has[static_cast<size_t>(c + 1)]) {
            out += text[static_cast<size_t>(c + 1)];
            replaced = true;
        }
    }
    // Without any replacement the own number leads the literal characters.
    return replaced ? out : QzNumberInMode(mode, par.Number) + literal;
}

}  // namespace

// Prefixing adds each earlier higher level's own text in front, nearest first, so the highest
// level ends up leading.
std::u16string QzGetNumberText(const TParagraph& par, bool ignoreUsePrev, const TQzNumberingOptions& options) {
    if (!par.RTFProps()) return {};
    const TQzParNumbering n = QzFindParNumberStyle(par, options);
    if (!n.Numbered()) return {};
    std::u16string out = OwnNumberText(par, n, options);
    const int group = GroupOf(n);
    // Under numbering by styles every level shows the levels above it; numbering styles
    // ask for it with UsePrev.
    const bool prefix = n.byStyles ? n.level > 0
                                   : n.style && n.style->UsePrev() && group != 0 && n.level > 0;
    if (ignoreUsePrev || !prefix) return out;
    int open = n.level;
    for (const TParagraph* q = PrevNumberable(&par); q && open > 1; q = PrevNumberable(q)) {
        if (q->Number <= 0) continue;
        const TQzParNumbering qn = QzFindParNumberStyle(*q, options);
        if (!GivesHigherLevel(*q, qn, n, group, open)) continue;
        out = OwnNumberText(*q, qn, options) + out;
        open = qn.level;
    }
    return out;
}

}  // namespace lumvex
