// The RTF reader's lists: the list and override tables, list references of paragraphs and styles, old-style numbering.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "document/attr_codes.h"
#include "document/document.h"
#include "document/numbering.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "io/rtf_read_internal.h"
#include "io/rtf_reader.h"

namespace lumvex {

namespace {

// Bounds for hostile input: more lists or overrides than any real document holds are dropped.
// The document looks numbering styles up one by one, so a read creates a bounded number of
// them; lists beyond that get none. Mapping to existing styles compares every pair, so it is
// done for small sets only.
constexpr std::size_t kMaxLists = 1024;
constexpr std::size_t kMaxOverrides = 4096;
constexpr std::size_t kMaxCreatedStyles = 1024;
constexpr std::size_t kMaxMappedStyles = 64;
constexpr std::size_t kMaxPNGroups = 16;
constexpr std::size_t kMaxPNSimple = 64;
constexpr std::size_t kMaxLevels = 9;
constexpr std::size_t kMaxLevelText = 256;
constexpr std::size_t kMaxPNText = 64;

bool IsListDest(TQzRDS d) {
    switch (d) {
        case rdsListTable: case rdsList: case rdsListLevel: case rdsLevelText: case rdsListOverrideTable:
        case rdsListOverride: case rdsPNDef: case rdsPNTextA: case rdsPNTextB:
            return true;
        default:
            return false;
    }
}

// A new numbering style of this read (level > 0: that level of a new group); nullptr once the
// read made as many as it may.
TQzRTFNumberingStyle* NewListStyle(TQzCustomTextReader& reader, TQzRTFReader::TLists& l,
                                   TQzRTFNumberStyleCollection& styles, int group, int level) {
    if (l.Created.size() >= kMaxCreatedStyles) return nullptr;
    auto* s = static_cast<TQzRTFNumberingStyle*>(styles.AddWithId(u"", 0));
    if (group > 0) {
        s->FGroup = group;
        s->FLevelInGroup = level;
        s->ASet(QzAT_NumberLevel, level);
    }
    l.Created.push_back(s->id());
    l.CreatedSet.insert(s->id());
    reader.AddNumberMap(s->id(), s);
    return s;
}

int NewGroup(TQzRTFReader::TLists& l, const TQzRTFNumberStyleCollection& styles) {
    if (l.NextGroup == 0) l.NextGroup = styles.HighestGroup() + 1;
    return l.NextGroup++;
}

}  // namespace

TQzRTFReader::TLists& TQzRTFReader::Lists() {
    if (!FLists) FLists = std::make_unique<TLists>();
    return *FLists;
}

bool TQzRTFReader::EnterListDestination(TRtfDest id, int value) {
    (void)value;
    TGroup& g = Top();
    const TQzRDS dest = g.FDestination;
    const bool noLists = FOptNoNumStyles || (FLoadOptions & QzOpt(loIgnoreListTable));
    const bool keepNumberText = FOptNoNumStyles || (FLoadOptions & QzOpt(loDontIgnoreNumberText));
    switch (id) {
        case TRtfDest::listtable:  // listtable
            if (noLists) return false;
            g.FDestination = rdsListTable;
            return true;
        case TRtfDest::list: {  // list
            TLists& l = Lists();
            if (dest != rdsListTable || l.Lists.size() >= kMaxLists) return false;
            l.Lists.emplace_back();
            l.CurList = &l.Lists.back();
            l.CurLevel = nullptr;
            g.FDestination = rdsList;
            return true;
        }
        case TRtfDest::listlevel: {  // listlevel
            TLists& l = Lists();
            if (dest != rdsList || !l.CurList || l.CurList->Levels.size() >= kMaxLevels) return false;
            l.CurList->Levels.push_back(std::make_unique<TQzTextStyle>(FRTFProps));
            l.CurLevel = l.CurList->Levels.back().get();
            l.LevelTextSeen = false;
            g.FDestination = rdsListLevel;
            return true;
        }
        case TRtfDest::leveltext:  // leveltext
            if (dest != rdsListLevel || !Lists().CurLevel) return false;
            Lists().LevelText.clear();
            g.FDestination = rdsLevelText;
            return true;
        case TRtfDest::listoverridetable:  // listoverridetable
            if (noLists) return false;
            g.FDestination = rdsListOverrideTable;
            return true;
        case TRtfDest::listoverride:  // listoverride
            if (dest != rdsListOverrideTable || Lists().Overrides.size() >= kMaxOverrides) return false;
            Lists().Override = {};
            g.FDestination = rdsListOverride;
            return true;
        case TRtfDest::listtext:  // listtext
        case TRtfDest::pntext:  // pntext: the visible number, kept as text only when the lists are not read
            return keepNumberText;
        case TRtfDest::pn: {  // pn
            if (FOptNoNumStyles || (FLoadOptions & QzOpt(loIgnoreNumberDefs)) || IsListDest(dest)) return false;
            // A definition inside another one (through a group of another kind) is skipped: the
            // inner one would take the outer one's record away.
            if (FLists && FLists->PN) return false;
            TLists& l = Lists();
            l.PN = std::make_unique<TQzTextStyle>(FRTFProps);
            l.PNLevel = 0;
            l.PNCont = false;
            l.PNTextA.clear();
            l.PNTextB.clear();
            g.FDestination = rdsPNDef;
            return true;
        }
        case TRtfDest::pntxta:  // pntxta
        case TRtfDest::pntxtb:  // pntxtb
            if (dest != rdsPNDef) return false;
            (id == TRtfDest::pntxta ? Lists().PNTextA : Lists().PNTextB).clear();
            g.FDestination = id == TRtfDest::pntxta ? rdsPNTextA : rdsPNTextB;
            return true;
        default:  // listname, liststylename, levelnumbers: nothing the model keeps
            return false;
    }
}

bool TQzRTFReader::ListString(char16_t c) {
    const TQzRDS dest = Top().FDestination;
    if (!IsListDest(dest)) return false;
    if (!FLists) return true;
    if (dest == rdsLevelText) {
        if (FLists->LevelText.size() < kMaxLevelText) FLists->LevelText.push_back(c);
    } else if (dest == rdsPNTextA || dest == rdsPNTextB) {
        std::u16string& t = dest == rdsPNTextA ? FLists->PNTextA : FLists->PNTextB;
        if (t.size() < kMaxPNText) t.push_back(c);
    }
    return true;
}

bool TQzRTFReader::ListControlWord(TRtfAct id, int value) {
    TGroup& g = Top();
    const TQzRDS dest = g.FDestination;
    if (!IsListDest(dest)) {
        if (id == TRtfAct::pard) {
            if (FLists) FLists->PNInParagraph = false;
            return false;
        }
        if (id == TRtfAct::ls) {
            if (dest == rdsStyleSheet) {
                g.ListOverride = value;
                return true;
            }
            // Lists switched off by the options: the reference means nothing.
            const bool noLists = FOptNoNumStyles || (FLoadOptions & QzOpt(loIgnoreListTable));
            const std::vector<int>* ids = noLists ? nullptr : ListStyles(value);
            // 0 removes the numbering, unless the file has an override of that number.
            if (value == 0 && !ids) {
                SetListValue(QzAT_NumberStyle, 0);
                return true;
            }
            if (noLists) return true;
            const int styleId = ids ? ids->front() : 0;
            const bool outline = ids && ids->size() > 1;
            // A list reference wins over an old-style definition written for older readers, so
            // one that names no list leaves the paragraph without numbering.
            SetListValue(QzAT_NumberStyle, styleId);
            // Without a level word the paragraph is on the first level of a multi-level list
            // (counted with the deeper levels, which it restarts).
            if (outline && std::none_of(g.ParProps.begin(), g.ParProps.end(),
                                        [](const TQzRTFParValue& p) { return p.first == QzAT_NumberLevel; }))
                SetListValue(QzAT_NumberLevel, 1);
            if (styleId && !(FLists && FLists->PNInParagraph)) SetListValue(QzAT_NumberFLAGS, 0);
            return true;
        }
        if (id == TRtfAct::ilvl) {
            if (value >= 0 && value <= 8) SetListValue(QzAT_NumberLevel, value + 1);
            return true;
        }
        // Old-style numbering words outside their definition mean nothing.
        return +id >= +TRtfAct::pnLevel && +id <= +TRtfAct::pnlvlcont;
    }
    if (id == TRtfAct::uc) return false;
    if (!FLists) return true;
    TLists& l = *FLists;
    switch (dest) {
        case rdsList:
            if (!l.CurList) break;
            if (id == TRtfAct::listid) l.CurList->ListId = value;
            else if (id == TRtfAct::listsimple) l.CurList->Simple = value != 0;
            break;
        case rdsListOverride:
            if (id == TRtfAct::listid) l.Override.ListId = value;
            else if (id == TRtfAct::ls) l.Override.Ls = value;
            else if (id == TRtfAct::levelstartat && l.Override.Start < 0) l.Override.Start = std::max(value, 0);
            break;
        case rdsListLevel: {
            TQzTextStyle* s = l.CurLevel;
            if (!s) break;
            auto flag = [&](int bit, bool on) {
                if (on) s->ASet(QzAT_NumberFLAGS, s->AGetDef(QzAT_NumberFLAGS, 0) | bit);
            };
            switch (id) {
                case TRtfAct::levelnfc: s->ASet(QzAT_NumberMode, value == 255 ? 0 : std::clamp(value, 0, 254) + 1); break;
                case TRtfAct::levelstartat: s->ASet(QzAT_Number_STARTAT, value); break;
                case TRtfAct::leveljc: s->ASet(QzAT_Number_ALIGN, value); break;
                case TRtfAct::levelindent: s->ASet(QzAT_NumberINDENT, value); break;
                case TRtfAct::levelspace: s->ASet(QzAT_Number_SPACE, value); break;
                case TRtfAct::levelold: flag(1, value >= 1); break;
                case TRtfAct::levelprev: flag(2, value >= 1); break;
                case TRtfAct::levelprevspace: flag(4, value >= 1); break;
                case TRtfAct::levelfollow: flag(value == 1 ? 8 : 16, value == 1 || value == 2); break;
                case TRtfAct::levellegal: flag(32, value >= 1); break;
                case TRtfAct::levelnorestart: flag(64, value >= 1); break;
                case TRtfAct::li: s->ASet(QzAT_IndentLeft, value); break;
                case TRtfAct::fi: s->ASet(QzAT_IndentFirst, value); break;
                case TRtfAct::fs:
                    if (value > 0 && value < 32767) s->ASet(QzAT_NumberFONTSIZE, value * 50);
                    break;
                case TRtfAct::f:
                    if (const auto it = FFontTbl.find(value); it != FFontTbl.end() && it->second.Index >= 0)
                        s->ASet(QzAT_NumberFONT, it->second.Index);
                    break;
                default: break;
            }
            break;
        }
        case rdsPNDef: {
            if (!l.PN) break;
            TQzTextStyle& s = *l.PN;
            switch (id) {
                case TRtfAct::pnLevel: l.PNLevel = value >= 1 && value <= 9 ? value : 0; break;
                case TRtfAct::pnMode: s.ASet(QzAT_NumberMode, value); break;
                case TRtfAct::pnindent: s.ASet(QzAT_NumberINDENT, value); break;
                case TRtfAct::pnfs:
                    if (value > 0 && value < 32767) s.ASet(QzAT_NumberFONTSIZE, value * 50);
                    break;
                case TRtfAct::pnFlags: s.ASet(QzAT_NumberFLAGS, s.AGetDef(QzAT_NumberFLAGS, 0) | value); break;
                case TRtfAct::pnstart: s.ASet(QzAT_Number_STARTAT, value); break;
                case TRtfAct::pnlvlcont: l.PNCont = true; break;
                case TRtfAct::pnf:
                    if (const auto it = FFontTbl.find(value); it != FFontTbl.end() && it->second.Index >= 0)
                        s.ASet(QzAT_NumberFONT, it->second.Index);
                    break;
                default: break;
            }
            break;
        }
        default: break;
    }
    return true;
}

void TQzRTFReader::LeaveListDestination(TGroup& closing) {
    const TQzRDS dest = closing.FDestination;
    const TQzRDS outer = FStack.empty() ? rdsNorm : Top().FDestination;
    if (dest == rdsStyleSheet) {
        // A style sheet entry that named a list override: resolved once the lists are read.
        if (closing.ListOverride >= 0 && closing.StyleNr >= 0 && outer == rdsStyleSheet) {
            const auto it = FStyleIds.find(closing.StyleNr);
            if (it != FStyleIds.end()) Lists().StyleLs.emplace_back(it->second, closing.ListOverride);
        }
        return;
    }
    if (!IsListDest(dest) || dest == outer || !FLists) return;
    TLists& l = *FLists;
    TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
    switch (dest) {
        case rdsLevelText: {
            // A length character, then that many characters; a text without the length ends in ";".
            std::u16string t = std::move(l.LevelText);
            l.LevelText.clear();
            if (!l.CurLevel || t.empty()) break;
            if (t.front() >= 32 && t.back() == ';') t.pop_back();
            if (t.empty()) {  // ";" alone: an empty level text
                l.CurLevel->ASetStringPropW(QzAT_NumberTEXT, u"");
                l.LevelTextSeen = true;
                break;
            }
            const std::size_t n = std::min<std::size_t>(t.front(), t.size() - 1);
            l.CurLevel->ASetStringPropW(QzAT_NumberTEXT, std::u16string_view(t).substr(1, n));
            l.LevelTextSeen = true;
            break;
        }
        case rdsListLevel: {
            // A level text without a placeholder shows just its characters, never a number.
            TQzTextStyle* lv = l.CurLevel;
            l.CurLevel = nullptr;
            if (!lv || !l.LevelTextSeen) break;
            const std::u16string t = lv->AGetStringPropW(QzAT_NumberTEXT);
            if (std::any_of(t.begin(), t.end(), [](char16_t c) { return c <= 8; })) break;
            if (!QzNumberInMode(lv->AGetDef(QzAT_NumberMode, 1), 1).empty()) lv->ASet(QzAT_NumberMode, t.empty() ? 0 : 24);
            break;
        }
        case rdsList: {
            TLists::TList* list = l.CurList;
            l.CurList = nullptr;
            l.CurLevel = nullptr;
            if (!list || list->Levels.empty()) break;
            // One level (or a simple list) is plain numbering; more levels form an outline group.
            const bool simple = list->Simple || list->Levels.size() == 1;
            const std::size_t count = simple ? 1 : list->Levels.size();
            if (l.Created.size() + count <= kMaxCreatedStyles) {
                const int group = simple ? 0 : NewGroup(l, styles);
                for (std::size_t i = 0; i < count; ++i) {
                    TQzRTFNumberingStyle* s = NewListStyle(*this, l, styles, group, static_cast<int>(i) + 1);
                    s->AMerge(*list->Levels[i], true);
                    list->StyleIds.push_back(s->id());
                }
                l.ListIndex.try_emplace(list->ListId, static_cast<std::size_t>(list - l.Lists.data()));
            }
            list->Levels.clear();
            break;
        }
        case rdsListOverride:
            if (l.Override.Ls >= 0 && l.OverrideIndex.try_emplace(l.Override.Ls, l.Overrides.size()).second)
                l.Overrides.push_back(std::move(l.Override));
            l.Override = {};
            break;
        case rdsPNDef: {
            std::unique_ptr<TQzTextStyle> pn = std::move(l.PN);
            if (!pn || FStack.empty()) break;
            l.PNInParagraph = true;
            if (l.PNCont) {
                SetListValue(QzAT_NumberFLAGS, QzNumberFlag_Skip);
                break;
            }
            if (!pn->AHasAttrib(QzAT_NumberMode)) pn->ASet(QzAT_NumberMode, 1);
            if (!l.PNTextB.empty()) pn->ASetStringPropW(QzAT_NumberTEXTB, l.PNTextB);
            if (!l.PNTextA.empty()) pn->ASetStringPropW(QzAT_NumberTEXTA, l.PNTextA);
            TQzRTFNumberingStyle* s = nullptr;
            if (l.PNLevel > 0) {
                // Outline levels form groups: a definition equal to a level read before joins
                // its group; a new level joins the last group; a different one starts a group.
                pn->ASet(QzAT_NumberLevel, l.PNLevel);
                const std::size_t at = static_cast<std::size_t>(l.PNLevel - 1);
                TLists::TPNGroup* group = nullptr;
                for (TLists::TPNGroup& g : l.PNGroups)
                    if (TQzRTFNumberingStyle* e = styles.GetNumStyle(g.Levels[at]); e && e->AIsEqual(*pn)) group = &g;
                if (!group && !l.PNGroups.empty() && !l.PNGroups.back().Levels[at]) group = &l.PNGroups.back();
                if (!group && l.PNGroups.size() < kMaxPNGroups) {
                    l.PNGroups.push_back({NewGroup(l, styles), {}});
                    group = &l.PNGroups.back();
                }
                if (!group) break;
                s = styles.GetNumStyle(group->Levels[at]);
                if (!s) {
                    s = NewListStyle(*this, l, styles, group->Group, l.PNLevel);
                    if (!s) break;
                    s->AMerge(*pn, true);
                    group->Levels[at] = s->id();
                }
            } else {
                // Each paragraph repeats its definition: equal definitions are one list.
                for (int id : l.PNSimple)
                    if (TQzRTFNumberingStyle* e = styles.GetNumStyle(id); e && e->AIsEqual(*pn)) s = e;
                if (!s && l.PNSimple.size() < kMaxPNSimple) s = NewListStyle(*this, l, styles, 0, 0);
                if (!s) break;
                if (std::find(l.PNSimple.begin(), l.PNSimple.end(), s->id()) == l.PNSimple.end()) {
                    s->AMerge(*pn, true);
                    l.PNSimple.push_back(s->id());
                }
            }
            SetListValue(QzAT_NumberStyle, s->id());
            SetListValue(QzAT_NumberLevel, l.PNLevel);
            break;
        }
        default: break;
    }
}

void TQzRTFReader::SetListValue(int code, int value) {
    SetParValue(code, value);
    // A kept number text starts the paragraph before its list words are read.
    const TQzRDS dest = Top().FDestination;
    if (FBuilder->ParagraphPending() || !FCurrentParagraph || (dest != rdsNorm && dest != rdsFldrSlt)) return;
    // Words of a table paragraph do not reach a paragraph outside the table, nor the reverse.
    if (Top().InTable != (FCurrentParagraph->ParentPar() != nullptr)) return;
    if (value == 0) FCurrentParagraph->ADel(code);
    else FCurrentParagraph->ASet(code, value);
}

void TQzRTFReader::FinishLists() {
    if (!FLists) return;
    TLists& l = *FLists;
    TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
    for (const auto& [styleId, ls] : l.StyleLs) {
        TQzRTFStyleElement* style = FRTFProps->ParStyles().GetStyle(styleId);
        if (!style) continue;
        const std::vector<int>* ids = ListStyles(ls);
        const int numberStyle = ids ? ids->front() : 0;
        if (numberStyle) style->ASet(QzAT_NumberStyle, numberStyle);
        else style->ADel(QzAT_NumberStyle);
    }
    // Styles equal to ones the document had already: references go to those.
    std::unordered_map<int, int> moves;
    if (l.Created.size() <= kMaxMappedStyles) {
        MapNumberStyles();
        for (int id : l.Created)
            if (const int mapped = MappedNumberNr(id); mapped != id && styles.GetStyle(mapped)) moves[id] = mapped;
    }
    auto remap = [&](TQzTextStyle& s) {
        int v = 0;
        if (!s.AGet(QzAT_NumberStyle, v)) return;
        if (const auto it = moves.find(v); it != moves.end()) s.ASet(QzAT_NumberStyle, it->second);
    };
    if (!moves.empty()) {
        FRTFDataCollection->LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
            remap(p);
            return true;
        });
        for (int i = 0; i < FRTFProps->ParStyles().Count(); ++i) remap(*FRTFProps->ParStyles().Item(i));
    }
    // The list numbers the text shows.
    for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i)
        if (TQzRTFDataBlock* b = FRTFDataCollection->Block(i)) PinListNumbers(*b);
}

const std::vector<int>* TQzRTFReader::ListStyles(int ls) {
    if (!FLists) return nullptr;
    TLists& l = *FLists;
    const auto oi = l.OverrideIndex.find(ls);
    if (oi == l.OverrideIndex.end()) return nullptr;
    {
        TLists::TOverride& o = l.Overrides[oi->second];
        const auto li = l.ListIndex.find(o.ListId);
        if (li == l.ListIndex.end()) return nullptr;
        const TLists::TList* list = &l.Lists[li->second];
        if (list->StyleIds.empty()) return nullptr;
        if (o.Start < 0) return &list->StyleIds;
        // A list restarted by its override is a list of its own: a copy of the levels with
        // the first one starting at the override's number.
        if (!o.Resolved) {
            o.Resolved = true;
            TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
            const bool outline = list->StyleIds.size() > 1;
            if (l.Created.size() + list->StyleIds.size() > kMaxCreatedStyles) return &list->StyleIds;
            const int group = outline ? NewGroup(l, styles) : 0;
            for (std::size_t i = 0; i < list->StyleIds.size(); ++i) {
                const TQzRTFNumberingStyle* from = styles.GetNumStyle(list->StyleIds[i]);
                TQzRTFNumberingStyle* s = NewListStyle(*this, l, styles, group, static_cast<int>(i) + 1);
                if (from) s->AMerge(*from, true);
                if (i == 0) s->ASet(QzAT_Number_STARTAT, o.Start);
                o.StyleIds.push_back(s->id());
            }
        }
        return o.StyleIds.empty() ? &list->StyleIds : &o.StyleIds;
    }
}

void TQzRTFReader::PinListNumbers(TQzRTFDataBlock& block) {
    // The document counts one set of outline levels for all lists; each list of the file has
    // counters of its own. Where the two disagree the file's number is pinned as a start number.
    // Each pin recounts the rest of the block: the recounting is bounded in paragraphs visited.
    constexpr long long kMaxRecounted = 1000000;
    long long paragraphs = 0;
    for (TParagraph* p = block.FirstParOrNull(); p; p = p->GetNext()) ++paragraphs;
    const long long kMaxPins = std::min<long long>(256, kMaxRecounted / std::max<long long>(paragraphs, 1));
    block.RenumberText();
    const TQzNumberingOptions options = QzNumberingOptionsOf(FRTFDataCollection);
    std::unordered_map<int, std::array<int, 10>> counters;  // list (group, or minus a simple style's id)
    int pins = 0;
    for (TParagraph* p = block.FirstParOrNull(); p && pins < kMaxPins; p = p->GetNext()) {
        if (p->ChildPar() && !(p->ParentPar() && p->ParentPar()->ParagraphType() == qzIsTableRow)) continue;
        const TQzParNumbering n = QzFindParNumberStyle(*p, options);
        if (!n.Numbered() || !n.style) continue;
        if (!FLists->CreatedSet.count(n.style->id())) continue;
        const int mode = n.source->AGetDef(QzAT_NumberMode, 0);
        if (mode == 0 || QzIsNonCountingMode(mode)) continue;
        const int level = n.level >= 1 && n.level <= 9 ? n.level : 1;
        auto& c = counters.try_emplace(n.style->FGroup > 0 ? n.style->FGroup : -n.style->id()).first->second;
        int start = 0;
        if (p->AGet(QzAT_NumberStart, start)) c[level] = start;
        else c[level] = c[level] == 0 ? std::max(n.style->AGetDef(QzAT_Number_STARTAT, 1), 0) : c[level] + 1;
        for (int k = level + 1; k <= 9; ++k) c[k] = 0;
        if (p->Number != c[level]) {
            p->ASet(QzAT_NumberStart, c[level]);
            block.RenumberText(p);
            ++pins;
        }
    }
}

}  // namespace lumvex
