// List numbers of paragraphs: resolving, counting and number texts.
#include "document/numbering.h"

#include <array>

#include "document/document.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"

namespace lumvex {
namespace {

bool IsContainer(const TParagraph& p) { return p.ChildPar() != nullptr; }

const TParagraph* PrevNumberable(const TParagraph* p) {
    for (p = p->prev(); p && IsContainer(*p); p = p->prev()) {}
    return p;
}

int ModeOf(const TQzRTFNumberingStyle* s, const TParagraph& par) {
    int m = 0;
    if (s && s->AGet(QzAT_NumberMode, m)) return m;
    return par.AGetDef(QzAT_NumberMode, 0);
}

}  // namespace

TQzParNumbering QzFindParNumberStyle(const TParagraph& par, const TQzNumberingOptions& options) {
    TQzParNumbering r;
    TQzRTFProps* props = par.RTFProps();
    if (!props) return r;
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
    if (id >= 1) r.style = props->NumberStyles().FindNumberStyle(id, level);
    r.skip = (par.AGetDef(QzAT_NumberFLAGS, 0) & QzNumberFlag_Skip) != 0;
    return r;
}

void QzRenumberText(TQzRTFDataBlock& block, TParagraph* startPar, const TQzNumberingOptions& options) {
    TParagraph* start = startPar;
    while (start && start->ParentPar()) start = start->ParentPar();
    if (!start) start = block.FirstParOrNull();
    std::array<int, 10> counter{};  // index 1..9: outline levels
    int lastLevel = 0;
    const TQzRTFNumberingStyle* lastOutline = nullptr;
    const TQzRTFNumberingStyle* lastSimple = nullptr;
    const TQzRTFNumberingStyle* simpleStarter = nullptr;
    int simpleCounter = 0, lastMode = 0, group = 0;
    for (TParagraph* p = start; p; p = p->GetNext()) {
        if (IsContainer(*p)) continue;
        const TQzParNumbering n = QzFindParNumberStyle(*p, options);
        const bool numbered = n.style && !n.skip;
        if (!numbered || n.style->AGetDef(QzAT_NumberMode, 0) == 0) {
            p->Number = 0;
            p->NumGroup = 0;
            if (!numbered && (lastLevel == 0 || lastLevel > 9) && options.AutoRestartSimpleNumbering) {
                simpleCounter = 0;
                lastSimple = nullptr;
            }
            continue;
        }
        const int L = n.level;
        int startAt = 0;
        const bool hasStart = p->AGet(QzAT_NumberStart, startAt);
        if (L >= 1 && L <= 9) {
            if (L == lastLevel && n.style != lastOutline) counter[static_cast<size_t>(L)] = 0;
            else if (L < lastLevel && lastLevel <= 9)
                for (int k = L + 1; k <= 9; ++k) counter[static_cast<size_t>(k)] = 0;
            int& c = counter[static_cast<size_t>(L)];
            const int styleStart = n.style->AGetDef(QzAT_Number_STARTAT, 0);
            if (hasStart) c = startAt;
            else if (c == 0 && styleStart > 0) c = styleStart;
            else ++c;
            p->Number = c;
            lastLevel = L;
            lastOutline = lastSimple = n.style;
            group = n.style->FGroup;
            p->NumGroup = group;
            continue;
        }
        const int mode = n.style->AGetDef(QzAT_NumberMode, 0);
        const bool sameStyle = n.style == lastSimple;
        if ((sameStyle && mode != lastMode) ||
            (!sameStyle && !(options.SimpleNumberingPriorityOverOutlines && n.style == simpleStarter))) {
            if (!QzIsNonCountingMode(mode) && !QzIsNonCountingMode(lastMode)) {
                simpleCounter = 0;
                simpleStarter = n.style;
            }
            lastSimple = n.style;
            lastMode = mode;
            group = n.style->FGroup;
        }
        if (QzIsNonCountingMode(mode)) {
            p->Number = 1;
        } else {
            simpleCounter = hasStart ? startAt : simpleCounter + 1;
            p->Number = simpleCounter;
        }
        p->NumGroup = group;
    }
}

namespace {

// The number text without the numbers of higher levels.
std::u16string OwnNumberText(const TParagraph& par, const TQzParNumbering& n) {
    const TQzRTFNumberingStyle* s = n.style;
    const int mode = ModeOf(s, par);
    if (!s->AHasAttrib(QzAT_NumberTEXT))
        return s->AGetStringPropW(QzAT_NumberTEXTB) + QzNumberInMode(mode, par.Number) + s->AGetStringPropW(QzAT_NumberTEXTA);
    const TQzRTFNumberStyleCollection& coll = par.RTFProps()->NumberStyles();
    const int group = s->FGroup;
    const int ownLevel = group > 0 ? std::max(n.level, 1) : 1;
    std::array<const TQzRTFNumberingStyle*, 10> levelStyle{};
    std::array<std::u16string, 10> text;
    if (group > 0) {
        for (int i = 0; i < coll.Count(); ++i) {
            const TQzRTFNumberingStyle* e = coll.NumStyle(i);
            if (e->FGroup == group && e->FLevelInGroup >= 1 && e->FLevelInGroup <= 9 && !levelStyle[static_cast<size_t>(e->FLevelInGroup)])
                levelStyle[static_cast<size_t>(e->FLevelInGroup)] = e;
        }
        for (int k = 1; k <= 9; ++k)
            if (levelStyle[static_cast<size_t>(k)]) text[static_cast<size_t>(k)] = QzNumberInMode(levelStyle[static_cast<size_t>(k)]->AGetDef(QzAT_NumberMode, 0), 1);
    }
    levelStyle[static_cast<size_t>(ownLevel)] = s;
    text[static_cast<size_t>(ownLevel)] = QzNumberInMode(mode, par.Number);
    // Nearest earlier paragraphs of the group at each higher level give their numbers.
    int open = ownLevel;
    for (const TParagraph* q = PrevNumberable(&par); q && open > 1; q = PrevNumberable(q)) {
        if (q->Number <= 0 || q->NumGroup != group || group == 0) continue;
        const TQzParNumbering qn = QzFindParNumberStyle(*q);
        if (!qn.style || qn.skip || qn.style->FGroup != group || qn.level < 1 || qn.level >= open) continue;
        open = qn.level;
        text[static_cast<size_t>(open)] = QzNumberInMode(qn.style->AGetDef(QzAT_NumberMode, 0), q->Number);
    }
    std::u16string out, literal;
    bool replaced = false;
    for (char16_t c : s->AGetStringPropW(QzAT_NumberTEXT)) {
        if (c > 8) {
            out.push_back(c);
            literal.push_back(c);
        } else if (levelStyle[static_cast<size_t>(c + 1)]) {
            out += text[static_cast<size_t>(c + 1)];
            replaced = true;
        }
    }
    return replaced ? out : QzNumberInMode(mode, par.Number) + literal;
}

}  // namespace

std::u16string QzGetNumberText(const TParagraph& par, bool ignoreUsePrev, const TQzNumberingOptions& options) {
    if (!par.RTFProps()) return {};
    const TQzParNumbering n = QzFindParNumberStyle(par, options);
    if (!n.style || n.skip) return {};
    std::u16string out = OwnNumberText(par, n);
    const int group = n.style->FGroup;
    if (ignoreUsePrev || !n.style->UsePrev() || group == 0 || n.level <= 0) return out;
    int open = n.level;
    for (const TParagraph* q = PrevNumberable(&par); q && open > 1; q = PrevNumberable(q)) {
        if (q->Number <= 0 || q->NumGroup != group) continue;
        const TQzParNumbering qn = QzFindParNumberStyle(*q, options);
        if (!qn.style || qn.skip || qn.style->FGroup != group || qn.level < 1 || qn.level >= open) continue;
        out = OwnNumberText(*q, qn) + out;
        open = qn.level;
    }
    return out;
}

}  // namespace lumvex
