// Section layouts: value routing between a section and the document layout, pixels, defaults and text form.
#include "document/sections.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "document/document.h"

namespace lumvex {

std::int32_t QzTwipsToPixels(std::int64_t twips, int ppi) {
    const std::int64_t p = twips * ppi;
    // Rounds twips*ppi/1440 half away from zero with integer math. For example, 1 twip at 720 ppi
    // gives p=720 and (720+720)/1440 = 1, and -1 twip gives -1; 12240 twips at 96 ppi give exactly
    // 816.
    const std::int64_t r = p >= 0 ? (p + 720) / 1440 : -((-p + 720) / 1440);
    // The product is formed in 64 bits and the result clamped into int32, so huge page values
    // cannot wrap.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

// The header may be null; a section without one owns every group. TTextHeader passes itself here.
TQzRTFSectionProps::TQzRTFSectionProps(TQzRTFDataCollection* doc, TTextHeader* header) : FHeader(header), FRTFData(doc) {}

bool TQzRTFSectionProps::OwnsGroup(std::uint32_t group) const {
    // A group is read from and written to this object when there is no header, when this object is
    // the header, or when FSelect has the group's bit. Otherwise the header holds the value.
    // Callers pass single qzsec_ bits.
    return !FHeader || static_cast<const TQzRTFSectionProps*>(FHeader) == this || (FSelect & group);
}

const TQzRTFSectionProps& TQzRTFSectionProps::Src(std::uint32_t group) const {
    return OwnsGroup(group) ? *this : *FHeader;
}

TQzRTFSectionProps& TQzRTFSectionProps::Dst(std::uint32_t group) {
    // When Locked, writes go to the header even for groups this section selects, so an edit
    // changes the document layout rather than the section.
    if (Locked && FHeader) return *FHeader;
    return OwnsGroup(group) ? *this : *FHeader;
}

void TQzRTFSectionProps::LayoutChanged() {
    // Inside a BeginUpdate/EndUpdate pair the recalculation is only flagged. EndUpdate runs it
    // once when the nesting count returns to zero, so a batch of setters costs one layout pass and
    // one reformat.
    if (FLocked > 0) {
        FNeedUpdate = true;
        return;
    }
    UpdatedPageSize = true;
    RecalcLayout(false);
}

void TQzRTFSectionProps::SetInt(std::uint32_t group, std::int32_t TQzLayout::*field, int v) {
    // The write and the following recalculation happen on the owner d, which may be the header
    // rather than this section. Equal values return early, so no reformat is triggered.
    TQzRTFSectionProps& d = Dst(group);
    if (d.Layout.*field == v) return;
    d.Layout.*field = v;
    d.LayoutChanged();
}

int TQzRTFSectionProps::PageWidth() const {
    const TQzRTFSectionProps& s = Src(qzsec_PageSize);
    // Width and height are logical: with landscape set, the stored paperh is the width. Stored
    // 12240 x 15840 with landscape gives PageWidth 15840 and PageHeight 12240.
    return s.Layout.landscape ? s.Layout.paperh : s.Layout.paperw;
}

int TQzRTFSectionProps::PageHeight() const {
    const TQzRTFSectionProps& s = Src(qzsec_PageSize);
    return s.Layout.landscape ? s.Layout.paperw : s.Layout.paperh;
}

void TQzRTFSectionProps::SetPageWidth(int v) {
    // Only the upper bound kMaxPageTwips is applied; zero or negative values pass through.
    v = std::min(v, kMaxPageTwips);
    TQzRTFSectionProps& d = Dst(qzsec_PageSize);
    // Picks the stored field that currently shows as the logical width, so in landscape the value
    // lands in paperh and PageWidth then returns it unchanged.
    d.SetInt(qzsec_PageSize, d.Layout.landscape ? &TQzLayout::paperh : &TQzLayout::paperw, v);
}

void TQzRTFSectionProps::SetPageHeight(int v) {
    v = std::min(v, kMaxPageTwips);
    TQzRTFSectionProps& d = Dst(qzsec_PageSize);
    d.SetInt(qzsec_PageSize, d.Layout.landscape ? &TQzLayout::paperw : &TQzLayout::paperh, v);
}

void TQzRTFSectionProps::SetLandscape(bool v) {
    TQzRTFSectionProps& d = Dst(qzsec_PageSize);
    if (d.Layout.landscape == v) return;
    d.Layout.landscape = v;
    d.LayoutChanged();
}

void TQzRTFSectionProps::SetMarginmirror(bool v) {
    TQzRTFSectionProps& d = Dst(qzsec_PageMirror);
    if (d.Layout.marginmirror == v) return;
    d.Layout.marginmirror = v;
    d.LayoutChanged();
}

// There is no equality check and no LayoutChanged here, so LayoutPIX keeps its old copy of the
// mode until the next recalculation.
void TQzRTFSectionProps::SetPageNumberingMode(TQzRTFSectionNumbering v) { Dst(qzsec_PageNumberingMode).Layout.PageNumberingMode = v; }

void TQzRTFSectionProps::SetPageSize(TQzPageSettings v) {
    TQzRTFSectionProps& d = Dst(qzsec_PageSize);
    // Only the named sizes from Letter to DinA6 change dimensions; qz_Custom or any value outside
    // that range just records FPageSize. The table sizes go through the logical setters, so with
    // landscape set DinA4 still yields PageWidth 11906 and PageHeight 16838, while the stored pair
    // becomes 16838 x 11906. BeginUpdate/EndUpdate merge the two changes into one recalculation.
    if (v != qz_Custom && v >= qz_Letter && v <= qz_DinA6) {
        d.BeginUpdate();
        d.SetPageWidth(QzPaperSizes[v].widthTw);
        d.SetPageHeight(QzPaperSizes[v].heightTw);
        d.EndUpdate();
    }
    d.FPageSize = v;
}

void TQzRTFSectionProps::EndUpdate() {
    // EndUpdate without a matching BeginUpdate does nothing, because the counter is tested before
    // it is decremented.
    if (FLocked > 0 && --FLocked == 0 && FNeedUpdate) {
        FNeedUpdate = false;
        LayoutChanged();
    }
}

bool TQzRTFSectionProps::SetPageWH(int widthTW, int heightTW, int margl, int margr, int margt, int margb, int toleranceTW) {
    // A locked section hands the whole call to the header, which then compares against and changes
    // its own values.
    if (Locked && FHeader && static_cast<TQzRTFSectionProps*>(FHeader) != this)
        return FHeader->SetPageWH(widthTW, heightTW, margl, margr, margt, margb, toleranceTW);
    // The six current values, in logical orientation, serve both as the baseline for the tolerance
    // test and as the restore point if a setter throws.
    const int old[6] = {PageWidth(), PageHeight(), LeftMargin(), RightMargin(), TopMargin(), BottomMargin()};
    // A value counts as changed only when it differs by more than toleranceTW. With tolerance 20,
    // a current width of 12240 and a requested 12250 leave the width alone. The subtraction is
    // done in long long so extreme values cannot overflow.
    auto differs = [&](int cur, int v) { return std::abs(static_cast<long long>(cur) - v) > toleranceTW; };
    bool set = false;
    BeginUpdate();
    try {
        // Width and height must be positive and margins zero or more to be applied, so a caller
        // passes -1 (or 0 for the page size) to keep a value.
        if (widthTW > 0 && differs(old[0], widthTW)) { SetPageWidth(widthTW); set = true; }
        if (heightTW > 0 && differs(old[1], heightTW)) { SetPageHeight(heightTW); set = true; }
        if (margl >= 0 && differs(old[2], margl)) { SetLeftMargin(margl); set = true; }
        if (margr >= 0 && differs(old[3], margr)) { SetRightMargin(margr); set = true; }
        if (margt >= 0 && differs(old[4], margt)) { SetTopMargin(margt); set = true; }
        if (margb >= 0 && differs(old[5], margb)) { SetBottomMargin(margb); set = true; }
    } catch (...) {
        SetPageWidth(old[0]); SetPageHeight(old[1]); SetLeftMargin(old[2]);
        SetRightMargin(old[3]); SetTopMargin(old[4]); SetBottomMargin(old[5]);
        EndUpdate();
        throw;
    }
    EndUpdate();
    // The broadcast happens only when at least one value changed. It comes after EndUpdate, so any
    // layout pass that EndUpdate ran has already updated LayoutPIX.
    if (set && FRTFData) FRTFData->BroadcastToEngines(qzmsgPageSizeChanged, this);
    return set;
}

bool TQzRTFSectionProps::SetPageWHCentimeter(double w, double h, double margl, double margr, double margt, double margb) {
    // Converts at 1440/2.54 twips per centimetre and rounds to nearest: 21.0 cm gives 11905.51 and
    // so 11906, the DIN A4 width. The clamp keeps the double inside int range before the cast. A
    // tolerance of 0 means any difference is applied.
    auto tw = [](double cm) { return static_cast<int>(std::lround(std::clamp(cm * 1440.0 / 2.54, -2e9, 2e9))); };
    return SetPageWH(tw(w), tw(h), tw(margl), tw(margr), tw(margt), tw(margb), 0);
}

void TQzRTFSectionProps::Clear() {
    FPageFrame = 0;
    // With every group deselected, all values are read from the header afterwards. The header
    // values are also copied into Layout so the section's own record matches what it shows.
    FSelect = 0;
    if (FHeader && static_cast<TQzRTFSectionProps*>(FHeader) != this) {
        const TQzLayout& h = FHeader->Layout;
        Layout.paperw = h.paperw; Layout.paperh = h.paperh;
        Layout.margl = h.margl; Layout.margr = h.margr; Layout.margt = h.margt; Layout.margb = h.margb;
        Layout.marg_header = h.marg_header; Layout.marg_footer = h.marg_footer;
        Layout.deftabstop = h.deftabstop; Layout.landscape = h.landscape; Layout.marginmirror = h.marginmirror;
    }
    if (Layout.landscape) {  // store the page in its landscape dimensions
        std::swap(Layout.paperw, Layout.paperh);
        Layout.landscape = false;
    }
    // Recalculates pixels without asking the document to reformat.
    RecalcLayout(true);
}

void TQzRTFSectionProps::Assign(const TQzRTFSectionProps& source) {
    CopyLayoutData(source);
    // FSelect is copied after the values, so the copy selects the same groups as the source. Its
    // Layout, however, holds the values the source showed, including ones the source read from its
    // header.
    FSelect = source.FSelect;
    RecalcLayout(true);
}

void TQzRTFSectionProps::CopyLayoutData(const TQzRTFSectionProps& source) {
    // Values as the source sees them (its own or its header's).
    Layout.paperw = source.Src(qzsec_PageSize).Layout.paperw;
    // The stored paperw/paperh are copied unswapped together with the landscape flag, so logical
    // width and height come out the same as on the source.
    Layout.paperh = source.Src(qzsec_PageSize).Layout.paperh;
    Layout.landscape = source.Landscape();
    Layout.margl = source.LeftMargin(); Layout.margr = source.RightMargin();
    Layout.margt = source.TopMargin(); Layout.margb = source.BottomMargin();
    Layout.marg_header = source.MarginHeader(); Layout.marg_footer = source.MarginFooter();
    Layout.deftabstop = source.DefaultTabstop();
    Layout.marginmirror = source.marginmirror();
    Layout.PageNumberingMode = source.PageNumberingMode();
    // FPageSize is read through Src as well, so a source that does not select page size passes on
    // the header's.
    FPageSize = source.PageSize();
}

void TQzRTFSectionProps::RecalcLayout(bool but_no_reformat) {
    // Without a document or its properties the pixel layout is left as it was.
    TQzRTFProps* props = FRTFData ? FRTFData->RTFProps() : nullptr;
    if (!props) return;
    // Only the own values are raised: recalculating a section never writes into the header.
    if (OwnsGroup(qzsec_Margins)) {
        // The floor is 254 twips: a stored 0 becomes 254, which at 96 ppi converts to 17 pixels.
        Layout.marg_header = std::max(Layout.marg_header, 254);
        Layout.marg_footer = std::max(Layout.marg_footer, 254);
    }
    int xres = props->XPixelsPerInch(), yres = props->YPixelsPerInch();
    // In landscape the horizontal and vertical resolutions trade places, so the logical width is
    // converted with the vertical resolution.
    if (Landscape()) std::swap(xres, yres);
    const TQzLayout& src = Layout;
    // The copy carries over flags and the numbering mode. The twip fields are then replaced with
    // pixel values taken through the getters, so header values are used for groups the section
    // does not select.
    LayoutPIX = src;
    LayoutPIX.paperw = QzTwipsToPixels(PageWidth(), xres);
    LayoutPIX.paperh = QzTwipsToPixels(PageHeight(), yres);
    LayoutPIX.margl = QzTwipsToPixels(LeftMargin(), xres);
    LayoutPIX.margr = QzTwipsToPixels(RightMargin(), xres);
    LayoutPIX.margt = QzTwipsToPixels(TopMargin(), yres);
    LayoutPIX.margb = QzTwipsToPixels(BottomMargin(), yres);
    // The 254-twip floor is applied again here because a section that does not own margins reads
    // the header's values, which this pass never raises.
    LayoutPIX.marg_header = QzTwipsToPixels(std::max(MarginHeader(), 254), yres);
    LayoutPIX.marg_footer = QzTwipsToPixels(std::max(MarginFooter(), 254), yres);
    LayoutPIX.deftabstop = QzTwipsToPixels(DefaultTabstop(), xres);
    // The printable area in pixels is computed in 64 bits and clamped. A 12240-twip page with
    // 1880-twip margins at 96 ppi gives 816 - 125 - 125 = 566.
    papWidth = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(LayoutPIX.paperw) - LayoutPIX.margl - LayoutPIX.margr, INT32_MIN, INT32_MAX));
    papHeight = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(LayoutPIX.paperh) - LayoutPIX.margt - LayoutPIX.margb, INT32_MIN, INT32_MAX));
    // With but_no_reformat true, the document reformat is skipped; Clear and Assign use that.
    if (!but_no_reformat) FRTFData->ReformatAll(false);
}

int TQzRTFSectionProps::RoundTwips(int tw) const {
    TQzRTFProps* props = FRTFData ? FRTFData->RTFProps() : nullptr;
    // Rounding applies only when it is enabled in the document properties and the horizontal
    // resolution is positive; otherwise tw comes back unchanged.
    if (!props || !props->RoundTabs || props->XPixelsPerInch() <= 0) return tw;
    // The step depends on the header's unit: centimetre documents use RoundTabsDivForCm, while
    // every other unit, or a missing header, uses the inch divisor.
    const int div = FHeader && FHeader->FUnit == UnitCm ? props->RoundTabsDivForCm : props->RoundTabsDivForInch;
    if (div <= 0) return tw;
    // Rounds to the nearest multiple of div, with halves going upward for positive values. With
    // div 567, the value 800 gives (800+283)/567 = 1 and so 567.
    int r = static_cast<int>((static_cast<std::int64_t>(tw) + div / 2) / div * div);
    // Positive values from 6 up to one step would round to 0 and are raised to one step instead;
    // 200 with div 567 becomes 567.
    if (tw > 5 && tw < div) r = div;
    const int printable = PageWidth() - LeftMargin() - RightMargin();
    // A result within one step of the printable width snaps to it exactly, so a position near the
    // right margin lands on it.
    if (std::abs(r - printable) < div) r = printable;
    return r;
}

TParagraph* TQzRTFSectionProps::UsedByPar() const {
    // Sections without a positive id are never matched, so nullptr comes back without a search.
    if (!FRTFData || FSectionID <= 0) return nullptr;
    TQzRTFDataBlock* body = FRTFData->FindAny(1u << qzIsBody, 1u << qzraOnAllPages);
    // Walks the body paragraphs in order and stops at the first one that has this section id and
    // carries the new-section property.
    for (TParagraph* p = body ? body->FirstParOrNull() : nullptr; p; p = p->GetNext())
        if (p->SectionID == FSectionID && p->HasProp(paprNewSection)) return p;
    return nullptr;
}

std::string TQzRTFSectionProps::AGetQzSS() const {
    std::string out;
    auto pair = [&](const char* name, long long v) { out += name; out += ':'; out += std::to_string(v); out += ';'; };
    // The header writes every group; a section writes only the groups in FSelect.
    const bool all = !FHeader || static_cast<const TQzRTFSectionProps*>(FHeader) == this;
    const auto sel = [&](std::uint32_t g) { return all || (FSelect & g); };
    // The stored Layout values are written, not the logical ones, together with the landscape
    // flag, e.g. "landscape:1;paperw:12240;paperh:15840;".
    if (sel(qzsec_PageSize)) {
        pair("landscape", Layout.landscape ? 1 : 0);
        pair("paperw", Layout.paperw);
        pair("paperh", Layout.paperh);
    }
    if (sel(qzsec_Margins)) {
        pair("margr", Layout.margr); pair("margl", Layout.margl); pair("margt", Layout.margt);
        pair("margb", Layout.margb); pair("marg_header", Layout.marg_header); pair("marg_footer", Layout.marg_footer);
    }
    if (sel(qzsec_TabDefault)) pair("deftabstop", Layout.deftabstop);
    if (sel(qzsec_PageMirror)) pair("marginmirror", Layout.marginmirror ? 1 : 0);
    if (sel(qzsec_PageNumberingMode)) pair("pagenumberingmode", Layout.PageNumberingMode);
    // The three option bits are written only when set, as value 1; ASetQzSS reads any nonzero
    // value as set.
    if (FSelect & qzsec_SelectHeaderFooter) out += "selectnewhdr:1;";
    if (FSelect & qzsec_ResetOutlineNums) out += "resetoutlnum:1;";
    if (FSelect & qzsec_ResetPageNumber) out += "resetpagnum:1;";
    return out;
}

void TQzRTFSectionProps::ASetQzSS(std::string_view text) {
    // FSelect is rebuilt from the text alone: each recognised value sets its group bit, so groups
    // absent from the text fall back to the header afterwards. Only Layout and FSelect change; no
    // recalculation runs.
    FSelect = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t semi = text.find(';', pos);
        if (semi == std::string_view::npos) semi = text.size();
        const std::string_view item = text.substr(pos, semi - pos);
        pos = semi + 1;
        const size_t colon = item.find(':');
        // Items without a colon are skipped; unknown names are ignored further down.
        if (colon == std::string_view::npos) continue;
        std::string name(item.substr(0, colon));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string val(item.substr(colon + 1));
        char* end = nullptr;
        // The number is read with strtoll in base 10. Text without leading digits gives 0, so
        // "paperw:abc" stores 0, and the result is clamped to int32.
        long long v = std::strtoll(val.c_str(), &end, 10);
        v = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
        const int iv = static_cast<int>(v);
        struct Field { const char* name; std::int32_t TQzLayout::*f; std::uint32_t group; };
        static const Field kFields[] = {
            {"paperw", &TQzLayout::paperw, qzsec_PageSize}, {"paperh", &TQzLayout::paperh, qzsec_PageSize},
            {"margr", &TQzLayout::margr, qzsec_Margins},    {"margl", &TQzLayout::margl, qzsec_Margins},
            {"margt", &TQzLayout::margt, qzsec_Margins},    {"margb", &TQzLayout::margb, qzsec_Margins},
            {"marg_header", &TQzLayout::marg_header, qzsec_Margins},
            {"marg_footer", &TQzLayout::marg_footer, qzsec_Margins},
            {"deftabstop", &TQzLayout::deftabstop, qzsec_TabDefault},
        };
        bool done = false;
        for (const Field& f : kFields)
            if (name == f.name) {
                // Only the upper limit kMaxPageTwips is applied, to margins and the tab stop as
                // well as the paper size; negative values are kept.
                Layout.*(f.f) = std::min(iv, kMaxPageTwips);
                FSelect |= f.group;
                done = true;
            }
        if (done) continue;
        if (name == "landscape") { Layout.landscape = iv != 0; FSelect |= qzsec_PageSize; }
        else if (name == "marginmirror") { Layout.marginmirror = iv != 0; FSelect |= qzsec_PageMirror; }
        else if (name == "pagenumberingmode") {
            // Clamped to 0..3, the range of TQzRTFSectionNumbering.
            Layout.PageNumberingMode = static_cast<TQzRTFSectionNumbering>(std::clamp(iv, 0, 3));
            FSelect |= qzsec_PageNumberingMode;
        } else if (name == "selectnewhdr") {
            // Value 0 clears the option bit, so a later item can undo an earlier one in the same
            // text.
            FSelect = iv ? FSelect | qzsec_SelectHeaderFooter : FSelect & ~qzsec_SelectHeaderFooter;
        } else if (name == "resetoutlnum") {
            FSelect = iv ? FSelect | qzsec_ResetOutlineNums : FSelect & ~qzsec_ResetOutlineNums;
        } else if (name == "resetpagnum") {
            FSelect = iv ? FSelect | qzsec_ResetPageNumber : FSelect & ~qzsec_ResetPageNumber;
        }
    }
    // The header always keeps page size, margins, tab default and mirror selected (0xF), matching
    // its SetSelect override.
    if (static_cast<TQzRTFSectionProps*>(FHeader) == this) FSelect |= 0xF;
}

// The object passes itself as header, so OwnsGroup is true for every group and all reads and
// writes stay on it. The Clear call here resolves to TTextHeader::Clear.
TTextHeader::TTextHeader(TQzRTFDataCollection* doc) : TQzRTFSectionProps(doc, this) {
    FSelect = 0xF;
    Clear();
}

void TTextHeader::Clear() {
    FPageFrame = 0;
    FSelect = 0xF;
    // The default page grows to leave at least 100 twips between the default margins. With margins
    // of 1880 + 1880, a width below 3860 becomes 3860, while the stock 12240 stays.
    FDefaultPageWidth = std::max(FDefaultPageWidth, FDefaultLeftMargin + FDefaultRightMargin + 100);
    FDefaultPageHeight = std::max(FDefaultPageHeight, FDefaultTopMargin + FDefaultBottomMargin + 100);
    // Resetting Layout to its value-initialized form also clears the title-page, facing-page and
    // mirror flags and the numbering mode before the defaults are applied.
    Layout = TQzLayout{};
    Layout.paperw = FDefaultPageWidth;
    Layout.paperh = FDefaultPageHeight;
    Layout.margl = FDefaultLeftMargin;
    Layout.margr = FDefaultRightMargin;
    Layout.margt = FDefaultTopMargin;
    Layout.margb = FDefaultBottomMargin;
    Layout.marg_header = FDefaultMarginHeader;
    Layout.marg_footer = FDefaultMarginFooter;
    Layout.landscape = FDefaultLandscape;
    Layout.deftabstop = FDefaultTabstop;
    FPageSize = FDefaultPageSize;
    // As in the section Clear, a landscape default is kept as swapped dimensions with the flag
    // off: 12240 x 15840 with landscape becomes paperw 15840, paperh 12240.
    if (Layout.landscape) {
        std::swap(Layout.paperw, Layout.paperh);
        Layout.landscape = false;
    }
    RecalcLayout(true);
}

void TTextHeader::Assign(const TQzRTFSectionProps& source) {
    // From another header, the complete Layout and all defaults are copied directly. Any other
    // section goes through the base Assign, after which the four group bits are set again so the
    // header keeps owning its values.
    if (auto* h = dynamic_cast<const TTextHeader*>(&source)) {
        Layout = h->Layout;
        FDefaultPageWidth = h->FDefaultPageWidth; FDefaultPageHeight = h->FDefaultPageHeight;
        FDefaultTopMargin = h->FDefaultTopMargin; FDefaultBottomMargin = h->FDefaultBottomMargin;
        FDefaultLeftMargin = h->FDefaultLeftMargin; FDefaultRightMargin = h->FDefaultRightMargin;
        FDefaultMarginHeader = h->FDefaultMarginHeader; FDefaultMarginFooter = h->FDefaultMarginFooter;
        FDefaultLandscape = h->FDefaultLandscape; FDefaultPageSize = h->FDefaultPageSize;
        FDefaultTabstop = h->FDefaultTabstop;
        FPrintHeaderFooterInPageMargins = h->FPrintHeaderFooterInPageMargins;
        FPageSize = h->FPageSize;
        RecalcLayout(true);
        return;
    }
    TQzRTFSectionProps::Assign(source);
    FSelect |= 0xF;
}

void TTextHeader::SetDefaultWH(const TQzRTFSectionProps& s) {
    // The stored paper dimensions and the landscape flag are taken together, so a later Clear
    // reproduces the section's page. The tab stop and named page size defaults stay unchanged.
    FDefaultPageWidth = s.Src(qzsec_PageSize).Layout.paperw;
    FDefaultPageHeight = s.Src(qzsec_PageSize).Layout.paperh;
    FDefaultLandscape = s.Landscape();
    FDefaultLeftMargin = s.LeftMargin(); FDefaultRightMargin = s.RightMargin();
    FDefaultTopMargin = s.TopMargin(); FDefaultBottomMargin = s.BottomMargin();
    FDefaultMarginHeader = s.MarginHeader(); FDefaultMarginFooter = s.MarginFooter();
}

}  // namespace lumvex
