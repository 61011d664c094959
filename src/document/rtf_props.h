// TQzRTFProps: the tables shared by documents (fonts, palette, strings, attributes, styles) and formatting resolution.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/device.h"
#include "document/char_attr.h"
#include "document/char_attr_interface.h"
#include "document/colors.h"
#include "document/qz_types.h"
#include "document/styles.h"

namespace lumvex {

class TQzTextStyle;

// One font table entry.
struct TQzRTFFont {
    TThreeState IsSymbol = tsIgnore;  // computed on first request
    std::u16string Name;               // empty marks a free slot
    int Family = 0;
    std::array<std::uint8_t, 11> Charsets{};
    std::uint8_t CharSetCount = 0;  // used entries of Charsets, at most 11
    int UseCount = 0;               // scratch counter of font statistics
};

// A document attached to props. Documents implement it (next layer); the props only
// notify them.
class IQzAttachedDocument {
public:
    virtual ~IQzAttachedDocument() = default;
    virtual void PropsReformat() = 0;         // mark everything for reformatting
    virtual void PropsBroadcast(int id) = 0;  // broadcast id to the document's engines
    virtual int PropsTextAreaWidth() const = 0;  // page width minus margins, twips
};

// Records the state of a property set before it changes (the undo document).
class IQzUndoRecorder {
public:
    virtual ~IQzUndoRecorder() = default;
    virtual void RecordAttrChange(const TQzTextStyle& before) = 0;
};

// An entry of the font measurement cache.
class TQzCacheEntry {
public:
    virtual ~TQzCacheEntry() = default;
    virtual bool Matches(const void* source) const = 0;
    std::uint64_t FUsedLast = 0;  // usage stamp
};

// Measured font data for one request at one props state.
class TQzFontCacheEntry final : public TQzCacheEntry {
public:
    struct Key {
        FontRequest request;
        int stateId = 0;
        bool operator==(const Key&) const = default;
    };
    TQzFontCacheEntry(Key k, FontMetrics m) : key(std::move(k)), metrics(m) {}
    bool Matches(const void* source) const override { return key == *static_cast<const Key*>(source); }
    Key key;
    FontMetrics metrics;
};

// A small cache list: linear lookup with usage stamps; the least recently used entry
// is dropped when the list is full.
class TQzCacheList {
public:
    explicit TQzCacheList(size_t capacity = 64) : FCapacity(capacity) {}
    TQzCacheEntry* Lookup(const void* source);
    TQzCacheEntry* Add(std::unique_ptr<TQzCacheEntry> entry);
    void Clear() { FEntries.clear(); }
    size_t Count() const { return FEntries.size(); }

private:
    std::vector<std::unique_ptr<TQzCacheEntry>> FEntries;
    std::uint64_t FUsageNr = 0;
    size_t FCapacity;
};

// One font of a writer's font table: a font with a character set and style bits.
struct TQzFontCharsetEntry {
    int font = 0;     // font table index
    int charset = -1; // -1 = not given or ignored
    int styles = 0;   // bold and italic bits in effect, 0 when ignored
    bool operator==(const TQzFontCharsetEntry&) const = default;
};

class TQzRTFProps {
public:
    // Fonts that share no entry in GetFontCharsetList.
    enum TQzGetFontIgnore : int { qzgfignore_Charset = 1, qzgfignore_Styles = 2 };

    explicit TQzRTFProps(DeviceEnvironment* environment = nullptr);
    virtual ~TQzRTFProps();
    TQzRTFProps(const TQzRTFProps&) = delete;
    TQzRTFProps& operator=(const TQzRTFProps&) = delete;
    static std::shared_ptr<TQzRTFProps> Create(DeviceEnvironment* environment = nullptr) {
        return std::make_shared<TQzRTFProps>(environment);
    }

    // New state; font 0 becomes defFont (or "Arial"), palette reset, resolution set.
    // Attribute records keep pointing at the fonts and colours they named before.
    virtual void Init(std::u16string_view defFont = {}, bool alwaysFormatWithScreenRes = false);
    // Copies fonts, palette, strings and styles; clears the attribute and font caches.
    void Assign(const TQzRTFProps& source);
    // The embedded objects of the documents sharing these props (qzfStoreQzObjectsInRTFDataProps).
    class TQzReferencedObjects& ReferencedObjects();

    // --- fonts
    int AddFontName(std::u16string_view name);
    int AddFontName(std::u16string_view name, bool& wasAdded);
    std::u16string GetFontName(int fontNr) const;
    void SetFontName(int index, std::u16string_view name);
    int GetFontFamily(int fontNr) const;
    void SetFontFamily(int index, int family);
    int FontMaxAnz() const { return static_cast<int>(FFonts.size()); }
    void ClearFonts();
    bool GetFontIsSymbol(int fontNr);
    void SetFontIsSymbol(int fontNr, bool isSymbol);
    // Records a character set seen with a font (at most 11 per font).
    void AddFontCharset(int fontNr, int charset);
    const TQzRTFFont* Font(int fontNr) const;
    const std::vector<std::u16string>& PreselectedFonts() const { return FPreselectedFonts; }
    // Renames every table font the (non-empty) list does not contain to "Arial".
    void SetPreselectedFonts(std::vector<std::u16string> fonts);
    std::function<void(TQzRTFProps&, std::u16string_view, int&)> BeforeAddFont;
    std::function<void(TQzRTFProps&, std::u16string_view, int&)> AfterAddFont;
    // The fonts and character sets of all cache entries, each once; charAttrMap[i] is
    // the entry of attribute index i. ignore: TQzGetFontIgnore bits.
    std::vector<TQzFontCharsetEntry> GetFontCharsetList(std::vector<int>& charAttrMap, int ignore) const;
    // Font names used by the document, most used first (fontUse: font index -> count).
    std::vector<std::u16string> GetFontFavorites(const std::vector<std::int64_t>& fontUse, int maxCount);

    // --- palette
    bool FindMatchingColor(TColor c, bool addColors, int& nr);
    int AddColor(TColor color);
    int AddColor(int r, int g, int b) { return AddColor(RGBToColor(r, g, b)); }
    int AddBGRColor(TColor color) { return AddColor(static_cast<TColor>(color & 0x00FFFFFF)); }
    int AddColor(std::string_view colorName);
    int AddColor(std::u16string_view colorName);
    TColor GetColor(int colorIndex) const;
    std::string GetColorName(int colorIndex) const { return QzColorToName(GetColor(colorIndex)); }
    // The palette entry as painting sees it (black while printing with allColorsAreBlack).
    TColor GetColorTable(int index) const;
    void SetColorTable(int index, TColor col);
    int ColorTableCount() const;
    int NumPaletteEntries = 255;  // highest usable palette index
    int BlackColorIndex = 15;
    TColor StandardTextColor() const { return FStandardTextColor; }
    void SetStandardTextColor(TColor c) { FStandardTextColor = c; }

    // --- string pool
    int AStringToNumber(std::u16string_view s);
    std::u16string ANumberToString(int number) const;
    int AStringToNumberA(std::string_view utf8);
    std::string ANumberToStringA(int number) const;
    int StringCount() const { return static_cast<int>(FAllStrings.size()); }

    // --- attributes
    TQzAttrCache& Attributes() { return FAttributes; }
    TQzCharAttrInterface& AttrInterface() { return FAttrInterface; }
    TQzStoredCharAttrInterface& AttrHelper() { return *FAttrHelper; }
    std::unique_ptr<TQzStoredCharAttrInterface> AttrHelperCreate(std::uint32_t initCharAttr);
    bool NoAttrUse = false;

    // --- styles
    TQzRTFStyleCollection& ParStyles() { return *FParStyles; }
    const TQzRTFStyleCollection& ParStyles() const { return *FParStyles; }
    // The default numbering set is made on first use after Init, so that its fonts
    // enter the font table only for documents that use numbering.
    TQzRTFNumberStyleCollection& NumberStyles();
    const TQzRTFNumberStyleCollection& NumberStyles() const { return const_cast<TQzRTFProps*>(this)->NumberStyles(); }
    // Whether the numbering set exists (readers that must not create it ask first).
    bool NumberStylesCreated() const { return !FNumStylesPending; }
    // Every property set bound to these props (paragraphs, styles, scratch sets).
    template <class Fn> void ForEachLinkedStyle(Fn&& fn) {
        for (TQzPropsLink* l = FLinks; l; l = l->FLinkNext)
            if (auto* s = dynamic_cast<TQzTextStyle*>(l)) fn(*s);
    }
    // The style-sheet text of the paragraph styles; setting it replaces all styles.
    std::string StylesheetQzCSS() const;
    void SetStylesheetQzCSS(std::string_view text);
    int NewOutlineGroup() { return ++FNumStyleGroup; }

    // --- state and resolution
    int StateID() const { return FStateID; }
    bool Locked() const { return FLocked; }
    void SetLocked(bool v) { FLocked = v; }
    bool RoundTabs = true;
    int RoundTabsDivForInch = 90;
    int RoundTabsDivForCm = 144;
    int XPixelsPerInch() const { return FXPixelsPerInchCache; }
    int YPixelsPerInch() const { return FYPixelsPerInchCache; }
    bool FormatToPrinter() const { return FFormatToPrinter; }
    void SetFormatToPrinter(bool v);
    bool AlwaysFormatWithScreenRes() const { return FQzFAlwaysFormatWithScreenRes; }
    void SetAlwaysFormatWithScreenRes(bool v);
    DeviceEnvironment& Enviroment() const;
    // The device formatting measures against.
    IReferenceDevice* RefCanvas();
    void SetSpecialRefCanvas(std::shared_ptr<IReferenceDevice> device) { _SpecialRefCanvas = std::move(device); }
    bool NowPrinting() const { return Enviroment().NowPrinting(); }
    // Metrics of a font at the formatting resolution, cached per props state.
    FontMetrics MeasureFont(IMeasurer& measurer, const FontRequest& request);
    TQzCacheList& FontCache() { return FFontCache; }

    // --- attached documents (31 slots)
    static constexpr int kDocumentSlots = 31;
    // The document's slot bit (1 << slot), or 0 when all slots are taken.
    std::uint32_t AttachRTFData(IQzAttachedDocument* doc);
    void DetachRTFData(IQzAttachedDocument* doc);
    int AttachedRTFDataCount() const { return static_cast<int>(FAttachedRTFDataCollections.size()); }
    IQzAttachedDocument* AttachedRTFData(int index) const;
    void ReformatAll();
    void BroadcastToEngines(int id);
    // Page width minus margins of the first attached document, or the maximum integer.
    int TextAreaWidth() const;

    // --- paragraph shading
    TColor AParColor(const TQzTextStyle* currPar, TColor parColorOverride, TColor& aParBGColor,
                     int& parShadingType, int& alpha) const;

    IQzUndoRecorder* _UNDO_RTF_DATA = nullptr;  // not owned

private:
    std::unique_ptr<class TQzReferencedObjects> FReferencedObjects;  // made on first use
    friend class TQzPropsLink;
    void Link(TQzPropsLink* link);
    void Unlink(TQzPropsLink* link);
    int AddFontRaw(std::u16string_view name);
    bool FilterFontName(std::u16string& name) const;
    void ResetPalette();
    void UpdateResolution();

    bool FLocked = false;
    int FStateID = 0;
    std::vector<std::unique_ptr<TQzRTFFont>> FFonts;
    int FXPixelsPerInchCache = 96;
    int FYPixelsPerInchCache = 96;
    TColor FStandardTextColor = 0;
    bool FFormatToPrinter = false;
    bool FQzFAlwaysFormatWithScreenRes = false;
    DeviceEnvironment* FEnvironment;  // nullptr = the process-wide default; not owned
    std::shared_ptr<IReferenceDevice> _SpecialRefCanvas;
    std::shared_ptr<IReferenceDevice> FScreenCanvas;  // fixed screen reference made on demand
    std::vector<TColor> FPaletteEntries;     // NumPaletteEntries + 1 entries
    std::vector<bool> FPaletteEntriesUsed;   // the same length
    std::vector<std::u16string> FAllStrings;  // entry 0 is the empty string
    std::unordered_map<std::u16string, int> FAllStringsIndex;  // lower-cased text -> first index
    std::vector<std::u16string> FPreselectedFonts;
    int FNumStyleGroup = 0;
    TQzAttrCache FAttributes;
    TQzCharAttrInterface FAttrInterface;
    TQzCacheList FFontCache;
    std::array<IQzAttachedDocument*, kDocumentSlots> FRTFDataCollections{};
    std::vector<IQzAttachedDocument*> FAttachedRTFDataCollections;
    TQzPropsLink* FLinks = nullptr;  // head of the list of sets and interfaces bound here
    std::unique_ptr<TQzRTFStyleCollection> FParStyles;
    std::unique_ptr<TQzRTFNumberStyleCollection> FNumStyles;
    bool FNumStylesPending = true;  // InitOutlineStyles is due before the next use
    std::unique_ptr<TQzStoredCharAttrInterface> FAttrHelper;
};

}  // namespace lumvex
