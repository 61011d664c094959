// TParagraph copies, text search and compare, paragraph objects and custom parameters.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/document.h"
#include "document/par_extras.h"
#include "document/paragraph.h"

namespace lumvex {

// ---------------------------------------------------------------- copies

TParagraph* TParagraph::CopyTree(TQzRTFDataBlock* block, bool copyText, bool copyChildren, TQzCopyParModes modes,
                                 std::uint32_t skipObjects) const {
    // Builds one unlinked copy of a single paragraph in the target block. Sibling and parent links
    // are left to CopySubtree, and Number and NumGroup are carried over unchanged.
    auto copyOne = [&](const TParagraph& s) {
        auto* c = new TParagraph(s.FRTFProps, block);
        c->Assign(s);
        if (modes & qzParCopyName) c->SetName(s.GetName());
        if (!(modes & qzParCopyStyles)) c->SetStyle(0, false, false);
        c->FParagraphType = s.FParagraphType;
        // The copy starts unselected and without a dropped marker; all other property bits of the
        // source are kept.
        c->prop = s.prop & ~(PaprBit(paprIsSelected) | PaprBit(paprCellIsSelected) | PaprBit(paprHasDroppedMarker));
        c->FLoadedCharAttr = s.FLoadedCharAttr;
        c->SectionID = s.SectionID;
        c->FLevel = s.FLevel;
        c->FAClassNr = s.FAClassNr;
        c->InheritedFlags = s.InheritedFlags;
        c->Number = s.Number;
        c->NumGroup = s.NumGroup;
        c->FState = s.FState;
        if (copyText && s.FCharCount > 0) {
            c->Insert(0, s);
            // Runs from the last character down, so a deletion does not shift indices still to be
            // visited. The mask has one bit per object type, so only types 0..31 can be dropped:
            // 1u << 3 removes every object character of type 3.
            if (skipObjects) {  // drop the characters of skipped object types, last first
                for (int i = c->FCharCount - 1; i >= 0; --i)
                    if (const TQzTextObj* o = c->GetObjectRef(i))
                        if (o->ObjType() >= 0 && o->ObjType() < 32 && (skipObjects & (1u << o->ObjType())))
                            c->DeleteChars(i, 1);
            }
        }
        if (s.FExtras) {
            if (!(modes & qzNoParagraphObjects))
                for (const TCustomParagraphObj* o = s.FExtras->FCustomParagraphObjects; o; o = o->FNext)
                    c->AddParagraphObject(o->Clone());
            // Extras() of the copy is touched here only for a non-empty parameter list.
            if (!s.FExtras->FCustomParameters.empty())
                c->Extras().FCustomParameters = s.FExtras->FCustomParameters;
        }
        // Every copy is flagged for initialising and reformatting, whatever the state of its
        // source.
        c->prop |= PaprBit(paprMustInit) | PaprBit(paprMustReformat);
        return c;
    };
    TParagraph* root = CopySubtree(copyOne, copyChildren, (modes & qzDontCopyCellSubParagaraphs) != 0);
    QzStructureChanged();
    return root;
}

// Copies this paragraph and, with copyChildren, its subtree in pre-order without recursion,
// keeping the same shape. The root copy's own parent and sibling links are not set here.
TParagraph* TParagraph::CopySubtree(const std::function<TParagraph*(const TParagraph&)>& copyOne, bool copyChildren,
                                    bool skipCellKids) const {
    TParagraph* root = copyOne(*this);
    if (!copyChildren) return root;
    // Pre-order walk with an explicit path of (source, copy, last copied child).
    struct Level { const TParagraph* src; TParagraph* dst; TParagraph* lastChild; };
    std::vector<Level> path{{this, root, nullptr}};
    const TParagraph* s = (skipCellKids && IsTableCell()) ? nullptr : FChildPar;
    while (s) {
        while (path.back().src != s->FParentPar) path.pop_back();
        TParagraph* c = copyOne(*s);
        Level& parent = path.back();
        c->FParentPar = parent.dst;
        if (parent.lastChild) { parent.lastChild->FNextPar = c; c->FPrevPar = parent.lastChild; }
        else parent.dst->FChildPar = c;
        parent.lastChild = c;
        path.push_back({s, c, nullptr});
        // Next source paragraph: into the children unless they are skipped, else onwards.
        const TParagraph* n = (s->FChildPar && !(skipCellKids && s->IsTableCell())) ? s->FChildPar : nullptr;
        for (const TParagraph* p = s; !n && p != this; p = p->FParentPar)
            if (p->FNextPar) n = p->FNextPar;
        s = n;
    }
    return root;
}

// Copies into this paragraph's own block, then links the copy before or after this one.
TParagraph* TParagraph::Duplicate(bool copyText, bool copyChildren, bool linkBefore, TQzCopyParModes modes) {
    TParagraph* c = CopyTree(FRTFDataBlock, copyText, copyChildren, modes);
    if (linkBefore) SetPrevPar(c);
    else LinkChainAfter(c);
    return c;
}

// Copies this paragraph and its following siblings, each with its children, up to but not
// including untilSibling, or to the end of the chain. The copies form a chain linked here only
// among themselves; the result is nullptr when this is untilSibling.
TParagraph* TParagraph::CreateCopyList(bool copyText, const TParagraph* untilSibling, TQzCopyParModes modes) const {
    TParagraph* first = nullptr;
    TParagraph* last = nullptr;
    for (const TParagraph* s = this; s && s != untilSibling; s = s->FNextPar) {
        TParagraph* c = s->CopyTree(FRTFDataBlock, copyText, true, modes);
        if (last) { last->FNextPar = c; c->FPrevPar = last; }
        else first = c;
        last = c;
    }
    return first;
}

// ---------------------------------------------------------------- search and compare

namespace {

// Folds one UTF-16 unit: ASCII letters by adding 32 ('Q' 0x51 gives 'q' 0x71), surrogate halves
// unchanged, other units through ToLowerFull only when that gives a single unit, so folding never
// changes a text's length.
char16_t FoldUnit(char16_t c) {
    if (c < 128) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const std::u16string l = ToLowerFull(std::u16string_view(&c, 1));
    return l.size() == 1 ? l[0] : c;  // a folding that changes the length keeps the unit
}

std::u16string_view TextOf(const TParagraph& p) {
    return p.CharCount() > 0 ? std::u16string_view(p.CharItem(), static_cast<size_t>(p.CharCount()))
                             : std::u16string_view{};
}

bool SameAt(std::u16string_view hay, size_t at, std::u16string_view needle, bool ignoreCase) {
    for (size_t i = 0; i < needle.size(); ++i) {
        char16_t a = hay[at + i], b = needle[i];
        if (ignoreCase) { a = FoldUnit(a); b = FoldUnit(b); }
        if (a != b) return false;
    }
    return true;
}

}  // namespace

// Returns the first match at or after startPos (a negative startPos is read as 0), else -1; empty
// text finds nothing. With ignoreCase each start is tried in turn, so the cost is text length
// times needle length.
int TParagraph::PosOf(std::u16string_view text, int startPos, bool ignoreCase) const {
    const std::u16string_view hay = TextOf(*this);
    if (text.empty() || text.size() > hay.size()) return -1;
    const size_t start = static_cast<size_t>(std::max(startPos, 0));
    if (!ignoreCase) {
        const size_t at = hay.find(text, start);
        return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
    }
    for (size_t at = start; at + text.size() <= hay.size(); ++at)
        if (SameAt(hay, at, text, true)) return static_cast<int>(at);
    return -1;
}

bool TParagraph::StartWith(std::u16string_view text, bool ignoreCase) const {
    const std::u16string_view hay = TextOf(*this);
    return text.size() <= hay.size() && SameAt(hay, 0, text, ignoreCase);
}

// Orders by UTF-16 unit values, not by locale, and a prefix comes first: "ab" against "abc" gives
// -1.
int TParagraph::Compare(std::u16string_view text, bool ignoreCase) const {
    const std::u16string_view a = TextOf(*this);
    const size_t n = std::min(a.size(), text.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = ignoreCase ? FoldUnit(a[i]) : a[i];
        const char16_t y = ignoreCase ? FoldUnit(text[i]) : text[i];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == text.size() ? 0 : (a.size() < text.size() ? -1 : 1);
}

// Attributes are compared only when the texts are equal, so both paragraphs have FCharCount
// characters. Unequal paragraph attributes give 1 whichever way round the two paragraphs are
// compared.
int TParagraph::ComparePar(const TParagraph& other, bool compareAttributes) const {
    if (const int r = Compare(TextOf(other), false)) return r;
    if (compareAttributes) {
        for (int i = 0; i < FCharCount; ++i) {
            const std::uint32_t a = CharAttrWord(i), b = other.CharAttrWord(i);
            if (a != b) return a < b ? -1 : 1;
        }
        if (!AIsEqual(other)) return 1;
    }
    return 0;
}

// Accepts blanks and tabs, then at most one sign, then at least one digit, then only blanks and
// tabs: "  -42\t" passes, while "+", "4 2" and an empty paragraph do not.
bool TParagraph::IsNumber() const {
    const std::u16string_view t = TextOf(*this);
    size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    const size_t digits = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    if (i == digits) return false;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    return i == t.size();
}

// IsNumber has proved that a digit follows the blanks and the sign, so no index below runs past
// the text.
std::int64_t TParagraph::AsNumber(std::int64_t defaultValue) const {
    if (!IsNumber()) return defaultValue;
    const std::u16string_view t = TextOf(*this);
    size_t i = 0;
    while (t[i] == u' ' || t[i] == u'\t') ++i;
    bool neg = false;
    if (t[i] == u'-' || t[i] == u'+') neg = t[i++] == u'-';
    // Accumulate negatively so that the smallest value fits; overflow answers the default.
    std::int64_t v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        const int d = t[i] - u'0';
        // The test is exact because division truncates toward zero: for d = 8 the limit is
        // -922337203685477580, and v at that limit gives v*10 - 8 = INT64_MIN.
        if (v < (INT64_MIN + d) / 10) return defaultValue;
        v = v * 10 - d;
    }
    if (!neg) {
        // A positive 2^63, "9223372036854775808", cannot be negated back and gives the default.
        if (v == INT64_MIN) return defaultValue;
        v = -v;
    }
    return v;
}

// ---------------------------------------------------------------- paragraph objects, parameters

TCustomParagraphObj* TParagraph::CustomParagraphObjects() const {
    return FExtras ? FExtras->FCustomParagraphObjects : nullptr;
}

TCustomParagraphObj* TParagraph::AddParagraphObject(std::unique_ptr<TCustomParagraphObj> obj) {
    if (!obj) return nullptr;
    TCustomParagraphObj* o = obj.release();
    o->FParentPar = this;
    o->FNext = nullptr;
    TCustomParagraphObj** tail = &Extras().FCustomParagraphObjects;
    while (*tail) tail = &(*tail)->FNext;
    *tail = o;
    return o;
}

bool TParagraph::RemoveParagraphObject(TCustomParagraphObj* obj) {
    if (!FExtras || !obj) return false;
    for (TCustomParagraphObj** p = &FExtras->FCustomParagraphObjects; *p; p = &(*p)->FNext)
        if (*p == obj) {
            *p = obj->FNext;
            delete obj;
            return true;
        }
    return false;
}

namespace {
// Compares unit by unit, so names of different length never match, even if full case folding would
// make them equal.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldUnit(a[i]) != FoldUnit(b[i])) return false;
    return true;
}
}  // namespace

// Returns the first match ignoring case, else an empty string; SetCustomParameter stores no empty
// values.
std::u16string TParagraph::GetCustomParameter(std::u16string_view name) const {
    if (FExtras)
        for (const auto& [n, v] : FExtras->FCustomParameters)
            if (SameName(n, name)) return v;
    return {};
}

// An empty value removes the parameter. An existing name, matched ignoring case, keeps its
// spelling and place and takes the new value; a new name is appended.
void TParagraph::SetCustomParameter(std::u16string_view name, std::u16string_view value) {
    if (name.empty()) return;
    if (!FExtras && value.empty()) return;
    auto& list = Extras().FCustomParameters;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (SameName(it->first, name)) {
            if (value.empty()) list.erase(it);
            else it->second = std::u16string(value);
            return;
        }
    if (!value.empty()) list.emplace_back(std::u16string(name), std::u16string(value));
}

int TParagraph::CustomParameterCount() const {
    return FExtras ? static_cast<int>(FExtras->FCustomParameters.size()) : 0;
}

}  // namespace lumvex
