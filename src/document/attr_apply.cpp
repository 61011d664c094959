// Applying change lists to attribute records, property sets and ranges; the cursor's attribute interfaces.
#include "document/attr_apply.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

#include "document/cursor.h"
#include "document/document.h"
#include "document/paragraph.h"
#include "document/styles.h"
#include "document/text_finder.h"

namespace lumvex {

namespace {

// Returns the header's default tab stop when it is positive and 360 otherwise, so a missing
// document or a zero or negative header value both give 360.
int DefaultTab(TQzRTFDataCollection* doc) {
    const int t = doc ? doc->Header().DefaultTabstop() : 0;
    return t > 0 ? t : 360;
}

// A font size that is set nowhere: the plain-text size of the document, else 12 pt.
int BaseFontSize(const TParagraph* par, TQzRTFProps* props) {
    int v = 0;
    // The first source is the size the paragraph inherits, used only when it is positive; a zero
    // there falls through to the document-level text size.
    if (par && par->AGetInherited(QzAT_CharFontSize, v) && v > 0) return v;
    (void)props;
    if (par && par->Document()) {
        // The document's plain-text attribute is returned as stored, without the positivity check
        // the paragraph value gets.
        if (TQzOwnedCharAttrInterface* a = par->Document()->ANSITextAttr(); a && a->CA().Has(QzAT_CharFontSize))
            return a->CA().Get(QzAT_CharFontSize);
    }
    // 1200 is the last resort, reached when neither the paragraph nor the document supplies a
    // size.
    return 1200;
}

// Looks up the paragraph's own style in the paragraph style table; gives nullptr when the
// paragraph or props is missing or the style id is 0.
const TQzTextStyle* NamedStyle(const TParagraph* par, TQzRTFProps* props) {
    if (!par || !props || !par->StyleId()) return nullptr;
    return props->ParStyles().Find(par->StyleId());
}

// Resolves the numbering style from the inherited number style; with a positive level the
// level-specific entry is tried first, then the whole style by number. A missing or non-positive
// number style gives nullptr.
TQzRTFNumberingStyle* NumberingOf(const TQzTextStyle& sty, TQzRTFProps* props) {
    int ns = 0, lvl = 0;
    if (!props || !sty.AGetInherited(QzAT_NumberStyle, ns) || ns <= 0) return nullptr;
    sty.AGetInherited(QzAT_NumberLevel, lvl);
    TQzRTFNumberStyleCollection& coll = props->NumberStyles();
    if (lvl > 0)
        if (TQzRTFNumberingStyle* s = coll.FindNumberStyle(ns, lvl)) return s;
    return coll.GetNumStyle(ns);
}

// Moves the left indent one tab position: a negative dir goes back, any other value goes forward.
// Numbered text whose numbering style defines both indents takes those indents and returns,
// whatever the direction.
void IncIndent(TQzTextStyle& sty, int dir, const TQzApplyContext& ctx, TQzRTFProps* props) {
    const int step = ctx.defaultTab > 0 ? ctx.defaultTab : 360;
    int lvl = 0;
    sty.AGetInherited(QzAT_NumberLevel, lvl);
    TQzRTFNumberingStyle* ns = NumberingOf(sty, props);
    if (ns && lvl > 0 && ns->AHasAttrib(QzAT_IndentLeft) && ns->AHasAttrib(QzAT_IndentFirst)) {
        sty.ASetNeutral(QzAT_IndentLeft, ns->AGetDef(QzAT_IndentLeft, 0));
        sty.ASetNeutral(QzAT_IndentFirst, ns->AGetDef(QzAT_IndentFirst, 0));
        return;
    }
    int left = sty.AGetDefInherited(QzAT_IndentLeft, 0);
    TTabKind kind = tkLeft;
    int v = 0;
    if (dir < 0) {
        // When no earlier tab stop is found, or it lies more than three steps back, a plain step
        // is used instead. Example: left 1800, step 360, previous stop at 0 → 1800 > 1080, so v =
        // 1440.
        if (sty.TabstopGetPrev(left, v, step, kind) < 0 || left - v > 3 * step) v = left - step;
        // A result below 1 removes the attribute rather than storing zero or a negative indent.
        if (v < 1) {
            sty.ADel(QzAT_IndentLeft);
            return;
        }
        left = v;
    } else {
        // Forward moves use the next tab stop unless none is found or it is more than three steps
        // on. Example: left 360, step 360, next stop 2000 → 1640 > 1080, so v = 720.
        if (sty.TabstopGetNext(left, INT_MAX, step, v, kind) < 0 || v - left > 3 * step) v = left + step;
        // Computed in 64 bits so subtracting the right indent cannot overflow. Example: width
        // 9000, right indent 0 → bound 8640; left 8640 + 360 = 9000 exceeds it, so the indent
        // stays 8640.
        const std::int64_t bound = std::int64_t{ctx.textAreaWidth} - sty.AGetDefInherited(QzAT_IndentRight, 0) - 360;
        // Past the text area the indent keeps its value.
        if (ctx.textAreaWidth > 0 && v > bound) v = left;
        if (v < 1) {
            sty.ADel(QzAT_IndentLeft);
            return;
        }
        left = v;
    }
    int first = sty.AGetDefInherited(QzAT_IndentFirst, 0);
    const bool hadFirst = sty.AHasAttrib(QzAT_IndentFirst);
    // With numbering, a left indent smaller than the numbering style's own left indent is raised
    // to it, with a hanging first line of the same size. Example: nsLeft 720, new left 360, first
    // 0 → left 720, first -720.
    if (ns) {
        const int nsLeft = ns->AGetDef(QzAT_IndentLeft, step);
        if ((first >= 0 || left != 0) && nsLeft > left) {
            left = nsLeft;
            first = -nsLeft;
        } else if (first < 0 && left == 0) {
            left = -first;
        }
    }
    sty.ASet(QzAT_IndentLeft, std::max(left, 0));
    // A hanging first line may not reach past the margin. Example: left 360, first -720 → first
    // becomes -360.
    if (first < 0 && left + first < 0) first = -left;
    // The first-line indent is written only if the style had one before or the new value is
    // nonzero, so a style without one does not gain a zero entry.
    if (hadFirst || first != 0) sty.ASetNeutral(QzAT_IndentFirst, first);
}

// Sets a hanging or first-line indent. A positive a is the step, else the default tab. Numbered
// text takes the numbering style's indents when both are defined, as in IncIndent.
void AutoIndent(TQzTextStyle& sty, int a, const TQzApplyContext& ctx, TQzRTFProps* props) {
    const int step = a > 0 ? a : (ctx.defaultTab > 0 ? ctx.defaultTab : 360);
    if (TQzRTFNumberingStyle* ns = NumberingOf(sty, props);
        ns && ns->AHasAttrib(QzAT_IndentLeft) && ns->AHasAttrib(QzAT_IndentFirst)) {
        sty.ASet(QzAT_IndentLeft, ns->AGetDef(QzAT_IndentLeft, 0));
        sty.ASetNeutral(QzAT_IndentFirst, ns->AGetDef(QzAT_IndentFirst, 0));
        return;
    }
    const int left = sty.AGetDefInherited(QzAT_IndentLeft, 0);
    TTabKind kind = tkLeft;
    int v = 0;
    for (int i = 0; i < sty.TabstopCount(); ++i) {  // the nearest own tab stop left of the indent
        int tv = 0, col = 0;
        TTabKind k;
        TTabFill f;
        if (sty.TabstopGet(i, tv, k, f, col) && tv < left && tv > v) v = tv;
    }
    // A stop left of the indent makes the first line start right of the body. Example: left 1440,
    // stop at 720 → first-line indent 720.
    if (v > 0) {
        sty.ASetNeutral(QzAT_IndentFirst, left - v);
        return;
    }
    int next = 0;
    // Otherwise the body moves to the next stop, capped at four steps, and the first line hangs
    // back to the old indent. Example: left 0, step 360, no stops → left 360, first -360.
    if (sty.TabstopGetNext(left, INT_MAX, step, next, kind) < 0 || next - left > 4 * step) next = left + step;
    sty.ASet(QzAT_IndentLeft, next);
    sty.ASetNeutral(QzAT_IndentFirst, left - next);
}

// Adds offset to the inherited level and raises the result to minValue. Example: level 1, offset
// -1, min 0 → 0, which removes level, number style and first indent together.
void IncNumberLevel(TQzTextStyle& sty, int offset, int minValue, TQzRTFProps* props) {
    int lvl = sty.AGetDefInherited(QzAT_NumberLevel, 0) + offset;
    lvl = std::max(lvl, minValue);
    if (lvl < 1) {
        sty.ADel(QzAT_NumberLevel);
        sty.ADel(QzAT_NumberStyle);
        sty.ADel(QzAT_IndentFirst);
        return;
    }
    // Levels above 9 leave the style untouched, so the level already present stays.
    if (lvl > 9) return;
    if (props) {
        TQzRTFNumberStyleCollection& coll = props->NumberStyles();
        const int ns = sty.AGetDefInherited(QzAT_NumberStyle, 0);
        // Text without a number style, or whose style belongs to no outline group, gets the style
        // of the first group item after InitGroupArray(-1), so the new level has a numbering to
        // refer to.
        if (ns <= 0 || coll.GetOutlineGroupId(ns) <= 0) {
            coll.InitGroupArray(-1);
            if (coll.FGroupItems[0].style) sty.ASet(QzAT_NumberStyle, coll.FGroupItems[0].style->Number());
        }
    }
    sty.ASet(QzAT_NumberLevel, lvl);
}

// Transforms one packed character word. The low bits index a shared attribute record; the flag
// bits are handled apart. props must be non-null when hasChar is set, since it is used without a
// check.
std::uint32_t ApplyToWord(std::uint32_t w, const TQzTextStyleApplyRec* list, int n, bool hasChar, bool hasFlag,
                          std::unordered_map<std::uint32_t, std::uint32_t>& map, const TParagraph* par,
                          TQzRTFProps* props) {
    std::uint32_t idx = w & QzCF_IndexMask, flags = w & QzCF_FlagMask;
    if (hasChar) {
        // map caches old index → new index, so each distinct record is transformed and registered
        // once while the map lives; runs that share a record reuse the result.
        auto it = map.find(idx);
        if (it != map.end()) {
            idx = it->second;
        } else {
            TQzCharAttr a;
            props->Attributes().GetCharAttr(idx, a);
            QzApplyCharOps(a, list, n, par, props);
            const std::uint32_t ni = static_cast<std::uint32_t>(props->Attributes().GetIndex(a));
            map.emplace(idx, ni);
            idx = ni;
        }
    }
    if (hasFlag)
        for (int i = 0; i < n; ++i) {
            // B names the flag byte's bits (0..255) or the word's own flag bits (QzCF_...).
            const std::uint32_t b = list[i].BValue;
            // Example: B = 0x01 is shifted to 0x01000000; B = 0x100 or more is taken as word flag
            // bits and masked.
            const std::uint32_t bits = b <= 0xFF ? b << 24 : b & QzCF_FlagMask;
            if (list[i].Op == qzAddCAFS) flags |= bits;
            else if (list[i].Op == qzDelCAFS) flags &= ~bits;
        }
    return idx | flags;
}

}  // namespace

// The range test depends on the character ops being declared together in the enum, from
// qzCharAClear to qzCharAIncrement.
bool QzIsCharOp(TQzTextStyleApplyRecOp op) {
    return (op >= qzCharAClear && op <= qzCharAIncrement) || op == qzClearCharAttr || op == qzClearCharAttrOverride;
}

bool QzIsFlagOp(TQzTextStyleApplyRecOp op) { return op == qzAddCAFS || op == qzDelCAFS; }

// Applies the ops in list order to one record, so each op sees the result of the ones before it.
// Ops that are not character ops fall to the default branch and change nothing.
void QzApplyCharOps(TQzCharAttr& ca, const TQzTextStyleApplyRec* list, int count, const TParagraph* par,
                    TQzRTFProps* props) {
    for (int i = 0; i < count; ++i) {
        const TQzTextStyleApplyRec& r = list[i];
        const int c = r.CValue;
        // Codes outside 1..QzCharAttrCodes make the code-based ops below do nothing.
        const bool codeOk = c >= 1 && c <= QzCharAttrCodes;
        switch (r.Op) {
            case qzCharAClear:
            case qzClearCharAttr:
                // Both clear ops empty the whole record, dropping every code set so far in this
                // pass.
                ca = {};
                break;
            case qzCharASet:
                // Values outside 0..QzMaxCharValue are skipped rather than truncated.
                if (codeOk && r.AValue >= 0 && r.AValue <= QzMaxCharValue) ca.Set(c, static_cast<std::uint16_t>(r.AValue));
                break;
            case qzCharAAdd:
                if (!codeOk) break;
                // Only the low 16 bits of B are ORed in. For the style-on code the same bits are
                // also marked in the style mask, so they count as set here and not inherited.
                ca.Set(c, static_cast<std::uint16_t>((ca.Has(c) ? ca.Get(c) : 0) | (r.BValue & 0xFFFF)));
                if (c == QzAT_CharStyleON)
                    ca.Set(QzAT_CharStyleMask, static_cast<std::uint16_t>((ca.Has(QzAT_CharStyleMask) ? ca.Get(QzAT_CharStyleMask) : 0) | (r.BValue & 0xFFFF)));
                break;
            case qzCharASub:
                if (!codeOk) break;
                // The complement of B is taken in 32 bits; the cast keeps its low 16 bits, so only
                // those bits are cleared.
                ca.Set(c, static_cast<std::uint16_t>((ca.Has(c) ? ca.Get(c) : 0) & ~r.BValue));
                // Switching a style off is explicit, so an inherited bold does not show through.
                if (c == QzAT_CharStyleON)
                    ca.Set(QzAT_CharStyleMask, static_cast<std::uint16_t>((ca.Has(QzAT_CharStyleMask) ? ca.Get(QzAT_CharStyleMask) : 0) | (r.BValue & 0xFFFF)));
                break;
            case qzCharADel:
                if (codeOk) ca.Del(c);
                break;
            case qzCharAMask:
                // Here A is the mask and C the on-bits, handed on without the code range check.
                TQzCharAttrInterface::SetCharStyles(ca, r.AValue, r.CValue);
                break;
            // The base value is the record's own, else the base font size for font size, else the
            // paragraph's inherited value. Then A is added, the sum is raised to B read as a
            // signed 32-bit floor, and clamped to 0..QzMaxCharValue. Example: 1200 + 200 with
            // floor 0 → 1400; 100 - 200 with floor 200 → 200.
            case qzCharAIncrement: {
                if (!codeOk) break;
                int v = 0;
                if (ca.Has(c)) v = ca.Get(c);
                else if (c == QzAT_CharFontSize) v = BaseFontSize(par, props);
                else if (par) par->AGetInherited(c, v);
                std::int64_t nv = std::int64_t{v} + r.AValue;
                nv = std::max<std::int64_t>(nv, static_cast<std::int32_t>(r.BValue));
                nv = std::clamp<std::int64_t>(nv, 0, QzMaxCharValue);
                ca.Set(c, static_cast<std::uint16_t>(nv));
                break;
            }
            case qzClearCharAttrOverride:
                // Drops every character code the paragraph's named style provides, so the style's
                // value shows through; without a named style nothing changes.
                if (const TQzTextStyle* st = NamedStyle(par, props)) {
                    int v = 0;
                    for (int code = 1; code <= QzCharAttrCodes; ++code)
                        if (st->AGetInherited(code, v)) ca.Del(code);
                }
                break;
            default:
                break;
        }
    }
}

// Applies the paragraph ops in list order to one style or paragraph; ctx supplies the paragraph,
// text width and default tab used by the indent ops.
void QzApplyParOps(TQzTextStyle& sty, const TQzTextStyleApplyRec* list, int count, const TQzApplyContext& ctx) {
    TQzRTFProps* props = sty.RTFProps();
    for (int i = 0; i < count; ++i) {
        const TQzTextStyleApplyRec& r = list[i];
        switch (r.Op) {
            case qzStyleAClear: sty.AClear(); break;
            case qzStyleASetBaseStyle: sty.SetStyle(r.AValue, false, false); break;
            case qzStyleASet: sty.ASet(r.CValue, r.AValue); break;
            case qzStyleADel: sty.ADel(r.CValue); break;
            case qzStyleAAdd: sty.ASetAdd(r.CValue, static_cast<int>(r.BValue)); break;
            case qzStyleASub: sty.ASetDel(r.CValue, static_cast<int>(r.BValue)); break;
            case qzStyleAInc: {
                // For this op B holds the code, A the offset and C the minimum, the reverse of the
                // character increment layout.
                const int code = static_cast<int>(r.BValue);
                if (code == QzAT_NumberLevel) {
                    IncNumberLevel(sty, r.AValue, r.CValue, props);
                } else if (code >= 1 && code <= QzCharAttrCodes) {
                    int v = 0;
                    if (!sty.AGetInherited(code, v) && code == QzAT_CharFontSize) v = BaseFontSize(ctx.par, props);
                    // Character codes on a paragraph get the same floor and clamp as in
                    // QzApplyCharOps. Example: inherited 2000 + 400 with min 0 → 2400, capped at
                    // QzMaxCharValue.
                    const std::int64_t nv = std::clamp<std::int64_t>(std::max<std::int64_t>(std::int64_t{v} + r.AValue, r.CValue), 0, QzMaxCharValue);
                    sty.ASet(code, static_cast<int>(nv));
                } else {
                    sty.AInc(code, r.AValue, r.CValue);
                }
                break;
            }
            case qzTabClear: sty.TabstopClear(); break;
            // B packs kind, fill and color the way TabstopAdd builds it.
            case qzTabSet: sty.TabstopSet(r.AValue, r.BValue); break;
            case qzTabMove: sty.TabstopMove(r.AValue, r.CValue); break;
            case qzTabDel: sty.TabstopDelete(r.AValue); break;
            // Bit 1 of B clears paragraph styles, bit 2 clears character styles, matching the
            // SetStyle wrapper.
            case qzSetStyle: sty.SetStyle(r.AValue, (r.BValue & 1) != 0, (r.BValue & 2) != 0); break;
            case qzSetNumberIndent: {
                TQzRTFNumberingStyle* ns = NumberingOf(sty, props);
                QzApplyIndents(ns, sty);
                break;
            }
            case qzIncIndent: IncIndent(sty, r.AValue, ctx, props); break;
            case qzAutoIndent: AutoIndent(sty, r.AValue, ctx, props); break;
            case qzClearParAttr: sty.ADelAllFromTo(17, 59); break;
            case qzClearParAttrOverride: {
                // Only paragraph codes above the character range are considered; character codes
                // are handled by the character override op.
                const TQzTextStyle* st = props && sty.StyleId() ? props->ParStyles().Find(sty.StyleId()) : nullptr;
                if (!st) break;
                std::vector<int> drop;
                int code = 0, v = 0;
                // Codes are collected first and deleted after the loop, so deleting does not shift
                // the index k the enumeration walks by.
                for (int k = 0; sty._AGetQzAT_GetValue(k, code, v); ++k)
                    if (code > QzCharAttrCodes && st->AGetInherited(code, v)) drop.push_back(code);
                for (int c : drop) sty.ADel(c);
                break;
            }
            case qzParSetQzCSS: sty.ASetQzSS(std::string_view(r.Text), false, false, false); break;
            default: break;  // character operations reach paragraphs only through the paragraph's text
        }
    }
}

// ---------------------------------------------------------------- applying to a range

void TQzRTFDataCursor::ApplyChangesRec(bool parAttr, bool charAttr, TParagraph* spar, int spos, TParagraph* epar,
                                       int epos, const TQzTextStyleApplyRec* list, int count, bool undoMode) {
    // Classifies the list first, so a paragraph is saved for undo and changed only in the kinds
    // the list holds. The flag ops are not limited by charAttr.
    if (!list || count <= 0) return;
    bool hasChar = false, hasFlag = false, hasPar = false, perPar = false;
    for (int i = 0; i < count; ++i) {
        hasChar = hasChar || QzIsCharOp(list[i].Op);
        hasFlag = hasFlag || QzIsFlagOp(list[i].Op);
        hasPar = hasPar || QzIsParOp(list[i].Op);
        // Increments and override clears read the paragraph's inherited values, so the index cache
        // cannot be shared across paragraphs when either is present.
        perPar = perPar || list[i].Op == qzCharAIncrement || list[i].Op == qzClearCharAttrOverride;
    }
    hasChar = hasChar && charAttr;
    hasPar = hasPar && parAttr;
    struct Range {
        TParagraph *sp, *ep;
        int s, e;
    };
    std::vector<Range> ranges;
    // The range comes from the arguments when both ends are given, else one range per selected
    // table cell, else the cursor's block selection.
    if (spar && epar) {
        ranges.push_back({spar, epar, spos, epos});
    } else if (parblock_count > 0) {
        for (TParagraph* cell : GetSelectedCells()) {
            TParagraph* last = cell->LastInnerChild();
            // Each cell is covered from its first position to the end of its last inner child.
            ranges.push_back({cell, last, 0, last->CharCount()});
        }
    } else {
        int s = 0, e = 0;
        TParagraph* sp = GetBlockStart(s);
        TParagraph* ep = GetBlockEnd(e);
        if (!sp || !ep) return;
        ranges.push_back({sp, ep, s, e});
    }
    TQzRTFProps* props = FOwner->RTFProps();
    if (!props) return;
    const bool undo = undoMode && FOwner->UndoRecording();
    // An undo level is opened only when undo is recorded and the list holds character or paragraph
    // ops.
    const bool level = undo && (hasChar || hasPar);
    if (level) FOwner->StartUndolevel();
    // Closes the undo level in its destructor, so every path out of the function after
    // StartUndolevel, the early break included, ends the level.
    struct End {
        TQzRTFDataCollection* doc;
        bool on;
        ~End() {
            if (on) doc->EndUndolevel();
        }
    } end{FOwner, level};
    TQzApplyContext ctx;
    ctx.doc = FOwner;
    ctx.textAreaWidth = FOwner->PropsTextAreaWidth();
    ctx.defaultTab = DefaultTab(FOwner);
    const bool protect = (FProtection & ppProtectSelectedTextToo) != 0;
    std::unordered_map<std::uint32_t, std::uint32_t> map;
    std::unordered_set<const TParagraph*> recordedRows;
    for (const Range& rg : ranges) {
        for (TParagraph* p = rg.sp; p; p = p->GetNext()) {
            const bool last = p == rg.ep;
            const TQzParagraphType ty = p->ParagraphType();
            // Table and table-row entries hold no text of their own and are skipped, though a
            // range ending on one still stops there.
            if (ty == qzIsTable || ty == qzIsTableRow) {
                if (last) break;
                continue;
            }
            // Only the first paragraph starts at the given position and only the last ends at it;
            // positions are clamped to the text, and to is never below from.
            const int from = p == rg.sp ? std::clamp(rg.s, 0, p->CharCount()) : 0;
            const int to = last ? std::clamp(rg.e, from, p->CharCount()) : p->CharCount();
            // Empty paragraphs are touched through the attribute word they keep for text typed
            // into them.
            const bool touchChars = (hasChar || hasFlag) && (to > from || p->CharCount() == 0);
            // A range that ends at position 0 of a later paragraph with text leaves that
            // paragraph's attributes alone; report bands never take paragraph ops.
            const bool touchPar = hasPar && !(last && p != rg.sp && rg.e == 0 && p->CharCount() > 0) && !QzIsReportBand(ty);
            // With selected text protected, an empty paragraph whose position 0 is protected is
            // skipped entirely.
            if (protect && p->CharCount() == 0 && IsProtected(*p, 0)) {
                if (last) break;
                continue;
            }
            if (undo && (touchChars || touchPar)) {
                // A paragraph in a table cell saves its whole row once; recordedRows keeps further
                // cells of that row from saving it again.
                if (TParagraph* row = p->Cell() ? p->ParentRow() : nullptr) {
                    if (recordedRows.insert(row).second) FOwner->UndoBufferSaveTo(row, qzuReplaceParTotal, false, 0, qzutChangeAttributes);
                } else {
                    // Character-only changes save just the character words; paragraph changes save
                    // text and attributes when characters change too, else the attributes alone.
                    if (touchChars && !touchPar) QzUndoSaveParWords(*FOwner, p, qzutChangeAttributes);
                    else FOwner->UndoBufferSaveTo(p, touchChars ? qzuReplaceParText : qzuUpdateAttr, false, 0, qzutChangeAttributes);
                }
            }
            if (perPar) map.clear();  // increments read the paragraph's inherited values
            if (touchChars) {
                if (p->CharCount() == 0) {
                    p->FLoadedCharAttr = ApplyToWord(p->FLoadedCharAttr, list, count, hasChar, hasFlag, map, p, props);
                } else if (from == 0 && to == p->CharCount() && !protect) {
                    // The whole text: packed runs stay packed.
                    p->MapCharAttrs([&](std::uint32_t w) { return ApplyToWord(w, list, count, hasChar, hasFlag, map, p, props); });
                } else {
                    for (int i = from; i < to;) {
                        // Walks by attribute runs, so each run is transformed once and written
                        // only when its word actually changes; protected characters inside a run
                        // keep their old word.
                        const int runEnd = p->AttrRunEnd(i, to);
                        const std::uint32_t w = p->CharAttrWord(i);
                        const std::uint32_t nw = ApplyToWord(w, list, count, hasChar, hasFlag, map, p, props);
                        if (nw != w)
                            for (int k = i; k < runEnd; ++k)
                                if (!protect || !IsProtected(*p, k)) p->SetCharAttr(k, nw);
                        i = runEnd;
                    }
                }
                p->IncludeProp(paprMustInit);
            }
            if (touchPar) {
                ctx.par = p;
                QzApplyParOps(*p, list, count, ctx);
                p->IncludeProps(PaprBit(paprMustInit) | PaprBit(paprMustReformat));
            }
            if (touchChars || touchPar) p->TextChanged();
            if (last) break;
        }
    }
    // The document is marked modified after the loop, whether or not any paragraph was changed.
    FOwner->FModified = true;
}

// ---------------------------------------------------------------- selection interface

TQzSelectedTextAttrInterface::TQzSelectedTextAttrInterface(TQzRTFDataCursor* cursor) : FAssignedCursor(cursor) {}
TQzSelectedTextAttrInterface::~TQzSelectedTextAttrInterface() = default;

TQzRTFProps* TQzSelectedTextAttrInterface::Props() const { return FAssignedCursor->Owner()->RTFProps(); }

// Each call undoes one lock; when the count reaches zero the queued changes are applied. Calling
// it while unlocked applies at once.
bool TQzSelectedTextAttrInterface::EndUpdate() {
    if (FLocked > 0) --FLocked;
    if (FLocked == 0) RunApply();
    return FLocked == 0;
}

// Apply mode lets RunApply act while locked and keeps StyleChanges after applying, until Clear.
void TQzSelectedTextAttrInterface::Apply() {
    FApplyMode = true;
    RunApply();
}

void TQzSelectedTextAttrInterface::Clear() {
    StyleChanges.clear();
    AddStyles = DelStyles = 0;
    FApplyMode = false;
}

void TQzSelectedTextAttrInterface::Add(TQzTextStyleApplyRecOp op, std::int32_t a, std::uint32_t b, std::int32_t c) {
    TQzTextStyleApplyRec r;
    r.Op = op;
    r.AValue = a;
    r.BValue = b;
    r.CValue = c;
    StyleChanges.push_back(std::move(r));
}

void TQzSelectedTextAttrInterface::RunApply() {
    // While locked outside apply mode changes only queue up, so a locked batch ends in one apply,
    // one undo level and one reformat.
    if (FLocked > 0 && !FApplyMode) return;
    // The toggle bits become one add and one sub op on the style-on code, so repeated toggles
    // collapse into a single pair.
    if (AddStyles) Add(qzCharAAdd, 0, static_cast<std::uint32_t>(AddStyles), QzAT_CharStyleON);
    if (DelStyles) Add(qzCharASub, 0, static_cast<std::uint32_t>(DelStyles), QzAT_CharStyleON);
    AddStyles = DelStyles = 0;
    if (!StyleChanges.empty()) DoApply(StyleChanges);
    if (!FApplyMode) StyleChanges.clear();
    // Marks the read state stale, so the next getter reads the selection again after the change.
    FNeedReadCA = true;
    if (!FReformatNotRequired) {
        FAssignedCursor->Owner()->BroadcastToEngines(qzmsgReformat);
        FAssignedCursor->Owner()->BroadcastToEngines(qzmsgRepaint);
    }
}

void TQzSelectedTextAttrInterface::DoApply(const std::vector<TQzTextStyleApplyRec>& list) {
    // Without a selection nothing is applied; the queued list is still cleared by RunApply outside
    // apply mode.
    if (!FAssignedCursor->IsSelected()) return;
    FAssignedCursor->ApplyChangesRec(true, true, nullptr, 0, nullptr, 0, list.data(), static_cast<int>(list.size()), true);
}

void TQzSelectedTextAttrInterface::ClearAttr(bool parAttr, bool charAttr) {
    if (parAttr) Add(qzClearParAttr);
    if (charAttr) Add(qzClearCharAttr);
    RunApply();
}

void TQzSelectedTextAttrInterface::ClearAttrOverride() {
    Add(qzClearParAttrOverride);
    Add(qzClearCharAttrOverride);
    RunApply();
}

void TQzSelectedTextAttrInterface::SetIntValue(int index, int value) {
    // Character codes go into the character record, where a negative value deletes the code; other
    // codes are set on the paragraphs.
    if (index >= 1 && index <= QzCharAttrCodes) {
        if (value < 0) Add(qzCharADel, 0, 0, index);
        else Add(qzCharASet, value, 0, index);
        RunApply();
    } else {
        ASet(index, value);
    }
}

void TQzSelectedTextAttrInterface::DelIntValue(int index) {
    if (index >= 1 && index <= QzCharAttrCodes) {
        Add(qzCharADel, 0, 0, index);
        RunApply();
    } else {
        ADelCode(index);
    }
}

// Clearing first and then setting each code replaces the selection's character record with the one
// at index, rather than merging into it.
void TQzSelectedTextAttrInterface::SetCharAttr(std::uint32_t index) {
    TQzCharAttr a;
    if (TQzRTFProps* p = Props()) p->Attributes().GetCharAttr(index & QzCF_IndexMask, a);
    Add(qzCharAClear);
    for (int code = 1; code <= QzCharAttrCodes; ++code)
        if (a.Has(code)) Add(qzCharASet, a.Get(code), 0, code);
    RunApply();
}

void TQzSelectedTextAttrInterface::SetCharStyles(int mask, int on) {
    Add(qzCharAMask, mask, 0, on);
    RunApply();
}

void TQzSelectedTextAttrInterface::ToggleCharstyle(int bits) {
    int on = 0;
    // If the read state shows any of the bits on, they are switched off; else they are switched
    // on. Add and delete stay exclusive per bit.
    if (GetIntValue(QzAT_CharStyleON, on) && (on & bits)) {
        DelStyles |= bits;
        AddStyles &= ~bits;
        // Turning underline off also drops its mode and color.
        if (bits & QzSTY(afsUnderline)) {
            Add(qzCharADel, 0, 0, QzAT_UnderlineMode);
            Add(qzCharADel, 0, 0, QzAT_UnderlineColor);
        }
    } else {
        AddStyles |= bits;
        DelStyles &= ~bits;
    }
    RunApply();
}

void TQzSelectedTextAttrInterface::SetCAFSStyle(std::uint32_t addStyle, std::uint32_t delStyle) {
    if (addStyle) Add(qzAddCAFS, 0, addStyle);
    if (delStyle) Add(qzDelCAFS, 0, delStyle);
    RunApply();
}

void TQzSelectedTextAttrInterface::ASet(int code, int value) {
    Add(qzStyleASet, value, 0, code);
    RunApply();
}

void TQzSelectedTextAttrInterface::ADelCode(int code) {
    Add(qzStyleADel, 0, 0, code);
    RunApply();
}

void TQzSelectedTextAttrInterface::ASetAdd(int code, int bits) {
    Add(qzStyleAAdd, 0, static_cast<std::uint32_t>(bits), code);
    RunApply();
}

void TQzSelectedTextAttrInterface::ASetDel(int code, int bits) {
    Add(qzStyleASub, 0, static_cast<std::uint32_t>(bits), code);
    RunApply();
}

void TQzSelectedTextAttrInterface::ASetNeutral(int code, int value) {
    if (value != 0) ASet(code, value);
    else ADelCode(code);
}

void TQzSelectedTextAttrInterface::ASetColor(int code, TColor color) {
    TQzRTFProps* p = Props();
    // clNone, or no props, gives index 0 and deletes the code; otherwise the color is entered into
    // the color table and its index stored.
    const int idx = (color == clNone || !p) ? 0 : p->AddColor(color);
    if (idx <= 0) ADelCode(code);
    else ASet(code, idx);
}

void TQzSelectedTextAttrInterface::AInc(int code, int offset, int minValue) {
    // Character codes get the character increment with the minimum in B and the code in C; other
    // codes use the paragraph increment with the code in B and the minimum in C.
    if (code >= 1 && code <= QzCharAttrCodes) Add(qzCharAIncrement, offset, static_cast<std::uint32_t>(minValue), code);
    else Add(qzStyleAInc, offset, static_cast<std::uint32_t>(code), minValue);
    RunApply();
}

int TQzSelectedTextAttrInterface::AGetBaseStyle() {
    Read();
    return sty ? sty->StyleId() : 0;
}

void TQzSelectedTextAttrInterface::ASetBaseStyle(int styleNr) {
    Add(qzStyleASetBaseStyle, styleNr);
    RunApply();
}

void TQzSelectedTextAttrInterface::SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles) {
    Add(qzSetStyle, parStyleNr, (clearParStyles ? 1u : 0u) | (clearCharStyles ? 2u : 0u));
    RunApply();
}

int TQzSelectedTextAttrInterface::TabstopCount() {
    Read();
    return sty ? sty->TabstopCount() : 0;
}

bool TQzSelectedTextAttrInterface::TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color) {
    Read();
    return sty && sty->TabstopGet(nr, value, kind, fill, color);
}

void TQzSelectedTextAttrInterface::TabstopAdd(int value, TTabKind kind, TTabFill fill, int color) {
    Add(qzTabSet, value,
        static_cast<std::uint32_t>(kind) | (static_cast<std::uint32_t>(fill) << QzTAB_FillShift) |
            (static_cast<std::uint32_t>(color) << QzTAB_ColorShift));
    RunApply();
}

void TQzSelectedTextAttrInterface::TabstopDelete(int value) {
    Add(qzTabDel, value);
    RunApply();
}

void TQzSelectedTextAttrInterface::TabstopMove(int oldValue, int newValue) {
    Add(qzTabMove, oldValue, 0, newValue);
    RunApply();
}

void TQzSelectedTextAttrInterface::TabstopClear() {
    Add(qzTabClear);
    RunApply();
}

int TQzSelectedTextAttrInterface::TabstopDiffCount() {
    Read();
    return FSelectedTabArray ? FSelectedTabArray->TabstopCount() : 0;
}

bool TQzSelectedTextAttrInterface::TabstopDiffGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color) {
    Read();
    return FSelectedTabArray && FSelectedTabArray->TabstopGet(nr, value, kind, fill, color);
}

void TQzSelectedTextAttrInterface::IncIndent() {
    Add(qzIncIndent, 1);
    RunApply();
}

void TQzSelectedTextAttrInterface::DecIndent() {
    Add(qzIncIndent, -1);
    RunApply();
}

void TQzSelectedTextAttrInterface::AutoIndentFirst(int defaultValue) {
    Add(qzAutoIndent, defaultValue);
    RunApply();
}

void TQzSelectedTextAttrInterface::SetNumberIndent() {
    Add(qzSetNumberIndent);
    RunApply();
}

void TQzSelectedTextAttrInterface::IncNumberingLevel() {
    // Renumbering is followed by the numbering indent op, so the indents follow the numbering
    // style of the new level in the same apply.
    Add(qzStyleAInc, 1, QzAT_NumberLevel, 0);
    Add(qzSetNumberIndent);
    RunApply();
}

void TQzSelectedTextAttrInterface::DecNumberingLevel() {
    Add(qzStyleAInc, -1, QzAT_NumberLevel, 0);
    Add(qzSetNumberIndent);
    RunApply();
}

void TQzSelectedTextAttrInterface::SelParSetQzSS(std::string_view text) {
    TQzTextStyleApplyRec r;
    r.Op = qzParSetQzCSS;
    // Text ops are built here, since Add has no field for text.
    r.Text = text;
    StyleChanges.push_back(std::move(r));
    RunApply();
}

// --- reading

void TQzSelectedTextAttrInterface::Read() {
    // State is read lazily: only the first getter after a change reads the selection again.
    if (!FNeedReadCA) return;
    FNeedReadCA = false;
    ReadState();
}

// The selected range, only when the cursor has a selection and both ends resolve.
bool TQzSelectedTextAttrInterface::ReadRange(TParagraph*& spar, int& spos, TParagraph*& epar, int& epos) {
    if (!FAssignedCursor->IsSelected()) return false;
    spar = FAssignedCursor->GetBlockStart(spos);
    epar = FAssignedCursor->GetBlockEnd(epos);
    return spar && epar;
}

namespace {
// A run's attributes completed with what the paragraph gives.
TQzCharAttr Completed(const TQzCharAttr& own, const TParagraph& p) {
    // Codes from a fixed list that the run lacks are filled from the paragraph's inherited values.
    TQzCharAttr a = own;
    int v = 0;
    for (int code : {1, 2, 3, 4, 8, 9, 10, 11, 14})
        if (!a.Has(code) && p.AGetInherited(code, v)) a.Set(code, static_cast<std::uint16_t>(v));
    int pon = 0, pmask = 0;
    p.AGetStylesEx(pon, pmask);
    // Bits the run switches, in its mask or its on-bits, stay as the run has them; all others come
    // from the paragraph. Example: run on = bold, no mask → mask = bold; paragraph on = italic →
    // on = bold | italic. The mask is then dropped.
    const int on = a.Has(QzAT_CharStyleON) ? a.Get(QzAT_CharStyleON) : 0;
    const int mask = a.Has(QzAT_CharStyleMask) ? a.Get(QzAT_CharStyleMask) | on : on;
    a.Set(QzAT_CharStyleON, static_cast<std::uint16_t>((on & mask) | (pon & ~mask)));
    a.Del(QzAT_CharStyleMask);
    return a;
}
}  // namespace

// Builds the common state of the selection: sty keeps what every paragraph shares,
// FSelectedTabArray gathers tab stops that differ, and ca keeps what every run shares.
void TQzSelectedTextAttrInterface::ReadState() {
    TQzRTFProps* props = Props();
    ca = {};
    FNumbering = 0;
    FBaseStyleIsDifferent = false;
    FHasState = false;
    sty = props ? std::make_unique<TQzTextStyle>(props) : nullptr;
    FSelectedTabArray = props ? std::make_unique<TQzTextStyle>(props) : nullptr;
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    // Without props or a selection the state stays empty and FHasState stays false.
    if (!props || !ReadRange(sp, s, ep, e)) return;
    bool firstPar = true, firstRun = true;
    auto addRun = [&](const TQzCharAttr& run, const TParagraph& p) {
        const TQzCharAttr full = Completed(run, p);
        if (firstRun) {
            ca = full;
            firstRun = false;
        } else {
            TQzAttrCache::RemoveDifferentProps(ca, full);
        }
    };
    FAssignedCursor->CallForRange(sp, s, ep, e, [&](TParagraph& p, int from, int to) {
        if (firstPar) {
            sty->Assign(p);
            firstPar = false;
        } else {
            const bool inCell = p.Cell() != nullptr;
            // Walks backward because stops are deleted from sty during the walk; a stop missing
            // from this paragraph moves to the differing set.
            for (int i = sty->TabstopCount() - 1; i >= 0; --i) {
                const std::uint32_t w = sty->TabstopWord(i);
                // The position is decoded from the packed tab word by shift and offset.
                const int pos = static_cast<int>(w >> QzTAB_PosShift) - QzTAB_PosOffset;
                if (p.TabstopFind(pos) < 0) {
                    FSelectedTabArray->TabstopSetWord(w);
                    sty->TabstopDelete(pos);
                }
            }
            // Stops found only in this paragraph also count as differing, except inside table
            // cells.
            if (!inCell)
                for (int i = 0; i < p.TabstopCount(); ++i) {
                    const std::uint32_t w = p.TabstopWord(i);
                    const int pos = static_cast<int>(w >> QzTAB_PosShift) - QzTAB_PosOffset;
                    if (sty->TabstopFind(pos) < 0) FSelectedTabArray->TabstopSetWord(w);
                }
            const int styleId = sty->StyleId();
            // The tab stops are saved and re-added around ADeleteDifferentSettings, so the tab
            // result depends only on the loops above.
            std::vector<std::uint32_t> keepTabs;
            for (int i = 0; i < sty->TabstopCount(); ++i) keepTabs.push_back(sty->TabstopWord(i));
            sty->ADeleteDifferentSettings(p);
            sty->TabstopClear();
            for (std::uint32_t w : keepTabs) sty->TabstopSetWord(w);
            // A different paragraph style clears the common style and flags it; with the same
            // style, an id changed by ADeleteDifferentSettings is put back.
            if (styleId != p.StyleId()) {
                sty->SetStyle(0, false, false);
                FBaseStyleIsDifferent = true;
            } else if (sty->StyleId() != styleId) {
                sty->SetStyle(styleId, false, false);
            }
        }
        int v = 0;
        if (p.AGetInherited(QzAT_NumberStyle, v) && v > 0) {
            FNumbering |= qzHasNumbers;
            if (p.AGetInherited(QzAT_NumberLevel, v) && v > 0) FNumbering |= qzHasOutlines;
        }
        TQzCharAttr run;
        // An empty paragraph adds its stored attribute word; a paragraph with text but no selected
        // characters adds no run.
        if (p.CharCount() == 0 || from == to) {
            if (p.CharCount() == 0) {
                props->Attributes().GetCharAttr(p.FLoadedCharAttr & QzCF_IndexMask, run);
                addRun(run, p);
            }
            return;
        }
        for (int i = from; i < to;) {
            const int end = p.AttrRunEnd(i, to);
            props->Attributes().GetCharAttr(p.CharAttrWord(i) & QzCF_IndexMask, run);
            addRun(run, p);
            i = end;
        }
    }, true);
    // State exists once at least one paragraph was visited.
    FHasState = !firstPar;
    sty->TabStopSort();
    FSelectedTabArray->TabStopSort();
}

bool TQzSelectedTextAttrInterface::GetIntValue(int index, int& value) {
    Read();
    value = 0;
    if (!FHasState) return false;
    // Character codes come from the common record; other codes come only from values set in sty
    // itself, not inherited ones.
    if (index >= 1 && index <= QzCharAttrCodes) {
        if (!ca.Has(index)) return false;
        value = ca.Get(index);
        return true;
    }
    return sty && sty->AGet(index, value);
}

bool TQzSelectedTextAttrInterface::AGetInherited(int code, int& value) {
    Read();
    value = 0;
    if (!FHasState || !sty) return false;
    // Falls back to the cursor's active paragraph when the common style gives no value.
    if (sty->AGetInherited(code, value)) return true;
    TParagraph* p = FAssignedCursor->active_paragraph;
    return p && p->AGetInherited(code, value);
}

std::uint32_t TQzSelectedTextAttrInterface::GetCharAttr() {
    Read();
    TQzRTFProps* p = Props();
    // Registers the common record in the attribute table and returns its index.
    return p ? static_cast<std::uint32_t>(p->Attributes().GetIndex(ca)) : 0;
}

// ---------------------------------------------------------------- writing mode

void TQzCurrentWritingmodeAttrInterface::DoApply(const std::vector<TQzTextStyleApplyRec>& list) {
    // Paragraph ops change the active paragraph; character ops change the default attribute used
    // for the next typed text. Flag ops reach neither.
    TQzRTFDataCollection* doc = FAssignedCursor->Owner();
    TParagraph* par = FAssignedCursor->active_paragraph;
    std::vector<TQzTextStyleApplyRec> parOps;
    bool anyChar = false;
    for (const auto& r : list) {
        if (QzIsParOp(r.Op)) parOps.push_back(r);
        else if (QzIsCharOp(r.Op)) anyChar = true;
    }
    if (!parOps.empty() && par) {
        // The paragraph is saved in an undo level of its own before it changes.
        if (doc->UndoRecording()) {
            doc->StartUndolevel();
            doc->UndoBufferSaveTo(par, qzuUpdateAttr, false, 0, qzutChangeAttributes);
            doc->EndUndolevel();
        }
        TQzApplyContext ctx;
        ctx.doc = doc;
        ctx.par = par;
        ctx.textAreaWidth = doc->PropsTextAreaWidth();
        ctx.defaultTab = DefaultTab(doc);
        QzApplyParOps(*par, parOps.data(), static_cast<int>(parOps.size()), ctx);
        par->IncludeProps(PaprBit(paprMustInit) | PaprBit(paprMustReformat));
    }
    if (anyChar) {
        // The attributes of the next typed text.
        TQzOwnedCharAttrInterface* def = doc->DefaultAttr();
        if (!def) return;
        TQzCharAttr a = def->CA();
        // The full list is passed; ops that are not character ops fall to the default branch there
        // and change nothing.
        QzApplyCharOps(a, list.data(), static_cast<int>(list.size()), par, doc->RTFProps());
        def->SetCA(a);
    }
}

void TQzCurrentWritingmodeAttrInterface::ReadState() {
    TQzRTFProps* props = Props();
    ca = {};
    FNumbering = 0;
    FHasState = false;
    sty = props ? std::make_unique<TQzTextStyle>(props) : nullptr;
    FSelectedTabArray = props ? std::make_unique<TQzTextStyle>(props) : nullptr;
    // The state is that of the active paragraph alone, with the default attribute completed by it.
    TParagraph* p = FAssignedCursor->active_paragraph;
    if (!props || !p) return;
    sty->Assign(*p);
    if (TQzOwnedCharAttrInterface* def = FAssignedCursor->Owner()->DefaultAttr()) ca = Completed(def->CA(), *p);
    int v = 0;
    if (p->AGetInherited(QzAT_NumberStyle, v) && v > 0) FNumbering |= qzHasNumbers;
    if (p->AGetInherited(QzAT_NumberLevel, v) && v > 0) FNumbering |= qzHasOutlines;
    FHasState = true;
}

// ---------------------------------------------------------------- found text

bool TQzFoundTextAttrInterface::ReadRange(TParagraph*& spar, int& spos, TParagraph*& epar, int& epos) {
    // The range is the finder's last match; without a match nothing is read or applied.
    TQzTextFinder& f = FAssignedCursor->Finder();
    if (!f.Found()) return false;
    spar = f.FFindPar;
    spos = f.FFindPosInPar;
    epar = f.FEndFindPar;
    epos = f.FEndFindPosInPar;
    return spar && epar;
}

void TQzFoundTextAttrInterface::DoApply(const std::vector<TQzTextStyleApplyRec>& list) {
    TParagraph *sp = nullptr, *ep = nullptr;
    int s = 0, e = 0;
    if (!ReadRange(sp, s, ep, e)) return;
    FAssignedCursor->ApplyChangesRec(true, true, sp, s, ep, e, list.data(), static_cast<int>(list.size()), true);
}

// ---------------------------------------------------------------- cursor character

TQzRTFProps* TQzCursorCharAttrInterface::Props() const { return FCursor->Owner()->RTFProps(); }

// Uses the work paragraph when one is set, else the cursor. The position is clamped to the last
// character. Example: 5 characters, position 5 → 4; an empty paragraph gives 0.
TParagraph* TQzCursorCharAttrInterface::Par(int& pos) const {
    TParagraph* p = FWorkPar ? FWorkPar : FCursor->active_paragraph;
    pos = FWorkPar ? FWorkPos : FCursor->active_posinpar;
    if (p) pos = std::clamp(pos, 0, std::max(p->CharCount() - 1, 0));
    return p;
}

std::uint32_t TQzCursorCharAttrInterface::GetCharAttr() {
    int pos = 0;
    TParagraph* p = Par(pos);
    if (!p) return 0;
    // Returns the record index only; flag bits are stripped.
    return (p->CharCount() ? p->CharAttrWord(pos) : p->FLoadedCharAttr) & QzCF_IndexMask;
}

bool TQzCursorCharAttrInterface::GetIntValue(int index, int& value) {
    value = 0;
    int pos = 0;
    TParagraph* p = Par(pos);
    if (!p) return false;
    // Codes above the character range are read from the paragraph.
    if (index > QzCharAttrCodes) return p->AGet(index, value);
    TQzCharAttr a;
    // While locked, a pending update is read instead of the stored word, so several changes in one
    // batch build on each other.
    if (FLocked && FHasUpdate) a = FUpdateCA;
    else Props()->Attributes().GetCharAttr(GetCharAttr(), a);
    if (index < 1 || !a.Has(index)) return false;
    value = a.Get(index);
    return true;
}

void TQzCursorCharAttrInterface::Write(const TQzCharAttr& a) {
    int pos = 0;
    TParagraph* p = Par(pos);
    if (!p) return;
    // While locked the record is only buffered; EndUpdate writes it once.
    if (FLocked) {
        FUpdateCA = a;
        FHasUpdate = true;
        return;
    }
    const std::uint32_t w = p->CharCount() ? p->CharAttrWord(pos) : p->FLoadedCharAttr;
    // The new record is registered and the character's old flag bits are kept.
    const std::uint32_t nw = static_cast<std::uint32_t>(Props()->Attributes().GetIndex(a)) | (w & QzCF_FlagMask);
    p->SetCharAttr(pos, nw);
    p->IncludeProp(paprMustInit);
}

void TQzCursorCharAttrInterface::SetIntValue(int index, int value) {
    int pos = 0;
    TParagraph* p = Par(pos);
    if (!p) return;
    if (index > QzCharAttrCodes) {
        p->ASet(index, value);
        p->IncludeProp(paprMustInit);
        return;
    }
    if (index < 1) return;
    TQzCharAttr a;
    if (FLocked && FHasUpdate) a = FUpdateCA;
    else Props()->Attributes().GetCharAttr(GetCharAttr(), a);
    // Negative values delete the code; values above QzMaxCharValue leave it as is, but the record
    // is still written.
    if (value < 0) a.Del(index);
    else if (value <= QzMaxCharValue) a.Set(index, static_cast<std::uint16_t>(value));
    Write(a);
}

void TQzCursorCharAttrInterface::DelIntValue(int index) { SetIntValue(index, -1); }

void TQzCursorCharAttrInterface::SetCharAttr(std::uint32_t index) {
    TQzCharAttr a;
    Props()->Attributes().GetCharAttr(index & QzCF_IndexMask, a);
    Write(a);
}

void TQzCursorCharAttrInterface::SetCharStyles(int mask, int on) {
    TQzCharAttr a;
    if (FLocked && FHasUpdate) a = FUpdateCA;
    else Props()->Attributes().GetCharAttr(GetCharAttr(), a);
    TQzCharAttrInterface::SetCharStyles(a, mask, on);
    Write(a);
}

bool TQzCursorCharAttrInterface::EndUpdate() {
    if (FLocked > 0) --FLocked;
    // Only the final unlock writes the buffered record, and only if something was set.
    if (FLocked == 0 && FHasUpdate) {
        FHasUpdate = false;
        Write(FUpdateCA);
    }
    return FLocked == 0;
}

void TQzCursorCharAttrInterface::Clear() {
    int pos = 0;
    TParagraph* p = Par(pos);
    if (!p) return;
    TQzRTFDataCollection* doc = FCursor->Owner();
    // The paragraph text is saved for undo before the attribute is reset.
    if (doc->UndoRecording()) doc->UndoBufferSaveTo(p, qzuReplaceParText, false, 0, qzutChangeAttributes);
    const std::uint32_t w = p->CharCount() ? p->CharAttrWord(pos) : p->FLoadedCharAttr;
    // Keeps only the flag bits, so the character gets index 0.
    p->SetCharAttr(pos, w & QzCF_FlagMask);
}

int TQzCursorCharAttrInterface::AGetBaseStyle() {
    int pos = 0;
    TParagraph* p = Par(pos);
    return p ? p->StyleId() : 0;
}
void TQzCursorCharAttrInterface::ASetBaseStyle(int styleNr) {
    int pos = 0;
    if (TParagraph* p = Par(pos)) p->SetStyle(styleNr, false, false);
}
void TQzCursorCharAttrInterface::AInc(int code, int offset, int minValue) {
    int pos = 0;
    TParagraph* p = Par(pos);
    if (!p) return;
    if (code >= 1 && code <= QzCharAttrCodes) {
        TQzTextStyleApplyRec r;
        r.Op = qzCharAIncrement;
        r.CValue = code;
        r.AValue = offset;
        r.BValue = static_cast<std::uint32_t>(minValue);
        TQzCharAttr a;
        // The increment starts from the stored record even while an update is pending.
        Props()->Attributes().GetCharAttr(GetCharAttr(), a);
        QzApplyCharOps(a, &r, 1, p, Props());
        Write(a);
    } else {
        p->AInc(code, offset, minValue);
    }
}
void TQzCursorCharAttrInterface::ASetColor(int code, TColor color) {
    const int idx = color == clNone ? 0 : Props()->AddColor(color);
    if (idx <= 0) DelIntValue(code);
    else SetIntValue(code, idx);
}
void TQzCursorCharAttrInterface::ASetAdd(int code, int bits) {
    // Read-modify-write: a code not yet set counts as 0 before the bits are added.
    int v = 0;
    GetIntValue(code, v);
    SetIntValue(code, v | bits);
}
void TQzCursorCharAttrInterface::ASetDel(int code, int bits) {
    // Same as ASetAdd but clears the bits; a result of 0 is still stored, not deleted.
    int v = 0;
    GetIntValue(code, v);
    SetIntValue(code, v & ~bits);
}
void TQzCursorCharAttrInterface::ASetNeutral(int code, int value) {
    if (value) SetIntValue(code, value);
    else DelIntValue(code);
}
void TQzCursorCharAttrInterface::ADelCode(int code) { DelIntValue(code); }
int TQzCursorCharAttrInterface::TabstopCount() {
    int pos = 0;
    TParagraph* p = Par(pos);
    return p ? p->TabstopCount() : 0;
}
bool TQzCursorCharAttrInterface::TabstopGet(int nr, int& value, TTabKind& kind, TTabFill& fill, int& color) {
    int pos = 0;
    TParagraph* p = Par(pos);
    return p && p->TabstopGet(nr, value, kind, fill, color);
}
// Tab stop changes go straight to the paragraph, with no queue, lock or undo step here.
void TQzCursorCharAttrInterface::TabstopAdd(int value, TTabKind kind, TTabFill fill, int color) {
    int pos = 0;
    if (TParagraph* p = Par(pos)) p->TabstopAdd(value, kind, fill, color);
}
void TQzCursorCharAttrInterface::TabstopDelete(int value) {
    int pos = 0;
    if (TParagraph* p = Par(pos)) p->TabstopDelete(value);
}
void TQzCursorCharAttrInterface::TabstopMove(int oldValue, int newValue) {
    int pos = 0;
    if (TParagraph* p = Par(pos)) p->TabstopMove(oldValue, newValue);
}
void TQzCursorCharAttrInterface::TabstopClear() {
    int pos = 0;
    if (TParagraph* p = Par(pos)) p->TabstopClear();
}
void TQzCursorCharAttrInterface::SetStyle(int parStyleNr, bool clearParStyles, bool clearCharStyles) {
    int pos = 0;
    if (TParagraph* p = Par(pos)) p->SetStyle(parStyleNr, clearParStyles, clearCharStyles);
}

}  // namespace lumvex
