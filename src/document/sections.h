// Page layout: TQzLayout, paper sizes, TQzRTFSectionProps (sections) and TTextHeader (document layout).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumvex {

class TParagraph;
class TQzRTFDataCollection;
class TTextHeader;

enum TQzRTFSectionNumbering : int {
    qzPageNumberDefault, qzPageNumberArabic, qzPageNumberRomanLowerCase, qzPageNumberRomanUpperCase,
};

// Values of a page layout in twips.
struct TQzLayout {
    std::int32_t paperw = 0, paperh = 0;  // the sheet as stored
    std::int32_t margl = 0, margr = 0, margt = 0, margb = 0;
    std::int32_t deftabstop = 0, marg_header = 0, marg_footer = 0;
    bool landscape = false, hasTitlePg = false, hasFacingP = false, marginmirror = false;
    TQzRTFSectionNumbering PageNumberingMode = qzPageNumberDefault;
};

// Groups of values a section defines itself (TQzRTFSectionPropsSelect).
inline constexpr std::uint32_t qzsec_PageSize = 1;              // paper size and orientation
inline constexpr std::uint32_t qzsec_Margins = 2;               // the six margins
inline constexpr std::uint32_t qzsec_TabDefault = 4;
inline constexpr std::uint32_t qzsec_PageMirror = 8;
inline constexpr std::uint32_t qzsec_PageNumberingMode = 16;
inline constexpr std::uint32_t qzsec_SelectHeaderFooter = 32;  // own headers and footers
inline constexpr std::uint32_t qzsec_ResetOutlineNums = 64;
inline constexpr std::uint32_t qzsec_ResetPageNumber = 128;

enum TQzPageSettings : int {
    qz_Custom, qz_Letter, qz_Legal, qz_Executive, qz_DinA1, qz_DinA2, qz_DinA3, qz_DinA4, qz_DinA5, qz_DinA6,
};
struct TQzPaperSize {
    const char* name;   // shown in lists
    int printerCode;    // paper code of the printer interface, -1 = none
    int widthTw, heightTw;
};
// Indexed by TQzPageSettings.
inline constexpr TQzPaperSize QzPaperSizes[] = {
    {"Custom", -1, 11906, 16838},
    {"Letter 8 1/2 x 11 in", 1, 12240, 15840},
    {"Legal 8 1/2 x 14 in", 5, 12240, 20160},
    {"Executive 7.25 x 10.5 in", 7, 10440, 15120},
    {"DIN A1 594 x 840 mm", -1, 33676, 47622},
    {"DIN A2 420 x 594 mm", -1, 23811, 33676},
    {"DIN A3 297 x 420 mm", 8, 16838, 23811},
    {"DIN A4 210 x 297 mm", 9, 11906, 16838},
    {"DIN A5 148 x 210 mm", 11, 8391, 11906},
    {"DIN A6 105 x 148 mm", 70, 5953, 8391},
};

enum TQzUnit : int { UnitCm, UnitIn, UnitPt, UnitPix };

// twips * ppi / 1440, rounded half away from zero, in 64 bits and clamped to 32.
std::int32_t QzTwipsToPixels(std::int64_t twips, int ppi);

// The layout of a section: each group of values comes from the section when it
// selects the group (or is the header), else from the header.
class TQzRTFSectionProps {
public:
    TQzRTFSectionProps(TQzRTFDataCollection* doc, TTextHeader* header);
    virtual ~TQzRTFSectionProps() = default;
    TQzRTFSectionProps(const TQzRTFSectionProps&) = delete;
    TQzRTFSectionProps& operator=(const TQzRTFSectionProps&) = delete;

    static constexpr int kMaxPageTwips = 14400000;

    int SectionID() const { return FSectionID; }
    void SetSectionID(int id) { FSectionID = id; }
    std::uint32_t select() const { return FSelect; }
    virtual void SetSelect(std::uint32_t s) { FSelect = s; }
    TTextHeader* Header() const { return FHeader; }
    bool Locked = false;  // every write goes to the header

    // --- values (twips; width and height in logical orientation)
    int PageWidth() const;
    int PageHeight() const;
    void SetPageWidth(int v);
    void SetPageHeight(int v);
    int LeftMargin() const { return Src(qzsec_Margins).Layout.margl; }
    int RightMargin() const { return Src(qzsec_Margins).Layout.margr; }
    int TopMargin() const { return Src(qzsec_Margins).Layout.margt; }
    int BottomMargin() const { return Src(qzsec_Margins).Layout.margb; }
    int MarginHeader() const { return Src(qzsec_Margins).Layout.marg_header; }
    int MarginFooter() const { return Src(qzsec_Margins).Layout.marg_footer; }
    void SetLeftMargin(int v) { SetInt(qzsec_Margins, &TQzLayout::margl, v); }
    void SetRightMargin(int v) { SetInt(qzsec_Margins, &TQzLayout::margr, v); }
    void SetTopMargin(int v) { SetInt(qzsec_Margins, &TQzLayout::margt, v); }
    void SetBottomMargin(int v) { SetInt(qzsec_Margins, &TQzLayout::margb, v); }
    void SetMarginHeader(int v) { SetInt(qzsec_Margins, &TQzLayout::marg_header, v); }
    void SetMarginFooter(int v) { SetInt(qzsec_Margins, &TQzLayout::marg_footer, v); }
    int DefaultTabstop() const { return Src(qzsec_TabDefault).Layout.deftabstop; }
    void SetDefaultTabstop(int v) { SetInt(qzsec_TabDefault, &TQzLayout::deftabstop, v); }
    bool Landscape() const { return Src(qzsec_PageSize).Layout.landscape; }
    void SetLandscape(bool v);
    bool marginmirror() const { return Src(qzsec_PageMirror).Layout.marginmirror; }
    void SetMarginmirror(bool v);
    TQzRTFSectionNumbering PageNumberingMode() const { return Src(qzsec_PageNumberingMode).Layout.PageNumberingMode; }
    void SetPageNumberingMode(TQzRTFSectionNumbering v);
    TQzPageSettings PageSize() const { return Src(qzsec_PageSize).FPageSize; }
    void SetPageSize(TQzPageSettings v);
    int LogPageWidth() const { return PageWidth(); }
    int LogPageHeight() const { return PageHeight(); }

    bool SetPageWH(int widthTW, int heightTW, int margl, int margr, int margt, int margb, int toleranceTW);
    bool SetPageWHCentimeter(double w, double h, double margl, double margr, double margt, double margb);
    void BeginUpdate() { ++FLocked; }
    void EndUpdate();
    virtual void Clear();
    virtual void Assign(const TQzRTFSectionProps& source);
    void CopyLayoutData(const TQzRTFSectionProps& source);
    void RecalcLayout(bool but_no_reformat);
    int RoundTwips(int tw) const;
    // The first body paragraph that starts this section, or nullptr.
    TParagraph* UsedByPar() const;

    // Section text form: "name:value;" pairs of the selected groups.
    std::string AGetQzSS() const;
    void ASetQzSS(std::string_view text);

    TQzLayout Layout;
    TQzLayout LayoutPIX;     // Layout in device pixels (RecalcLayout)
    int papWidth = 0, papHeight = 0;  // printable size in pixels
    TQzPageSettings FPageSize = qz_Custom;
    std::uint32_t FPageFrame = 0;
    int FPageFrameArt = 0;
    bool UpdatedPageSize = false;
    bool FNeedUpdate = false;
    int FLastCount = 0;

    // The object that holds the values of group (this or the header).
    const TQzRTFSectionProps& Src(std::uint32_t group) const;

protected:
    // The object a write of group goes to.
    TQzRTFSectionProps& Dst(std::uint32_t group);
    void SetInt(std::uint32_t group, std::int32_t TQzLayout::*field, int v);
    void LayoutChanged();
    bool OwnsGroup(std::uint32_t group) const;

    int FSectionID = 0;
    std::uint32_t FSelect = 0;
    TTextHeader* FHeader;             // not owned; the header itself for a TTextHeader
    TQzRTFDataCollection* FRTFData;   // owner, may be nullptr
    int FLocked = 0;                  // BeginUpdate nesting
};

// The layout of the whole document, with the defaults Clear restores.
class TTextHeader : public TQzRTFSectionProps {
public:
    explicit TTextHeader(TQzRTFDataCollection* doc);

    void SetSelect(std::uint32_t s) override { FSelect = s | 0xF; }
    void Clear() override;
    void Assign(const TQzRTFSectionProps& source) override;
    // Makes a section's current page the defaults.
    void SetDefaultWH(const TQzRTFSectionProps& source);

    int FDefaultPageWidth = 12240;
    int FDefaultPageHeight = 15840;
    int FDefaultTopMargin = 1440;
    int FDefaultBottomMargin = 1440;
    int FDefaultLeftMargin = 1880;
    int FDefaultRightMargin = 1880;
    int FDefaultMarginHeader = 720;
    int FDefaultMarginFooter = 720;
    bool FDefaultLandscape = false;
    TQzPageSettings FDefaultPageSize = qz_Custom;
    int FDefaultTabstop = 720;
    TQzUnit FUnit = UnitIn;
    char16_t FDecimalTabChar = u'.';
    bool FPrintHeaderFooterInPageMargins = true;
};

}  // namespace lumvex
