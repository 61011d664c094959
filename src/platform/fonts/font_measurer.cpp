// TQzFontMeasurer: font files through fontconfig, metrics and advances through FreeType, runs through HarfBuzz.
#include "platform/fonts/font_measurer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include "base/font_query.h"
#include "base/unicode.h"

namespace lumvex {
namespace {

// Document fonts and the installed family that stands in for each (matched without case).
struct TFamilyMap {
    const char* name;
    const char* family;
};
// Lookup compares the lowercased document name with name exactly, so every name here is lower
// case; the metric-compatible families map to themselves so they do not fall to the fallback.
constexpr TFamilyMap kFamilies[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"liberation sans", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"liberation serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"liberation mono", "Liberation Mono"},
    {"calibri", "Carlito"},
    {"carlito", "Carlito"},
    {"cambria", "Caladea"},
    {"caladea", "Caladea"},
    {"dejavu sans", "DejaVu Sans"},
    {"dejavu serif", "DejaVu Serif"},
    {"dejavu sans mono", "DejaVu Sans Mono"},
};
// The family for any name not in the table, and the second try in Resolve when the mapped family
// has no file.
constexpr const char* kFallbackFamily = "DejaVu Sans";

// Only ASCII letters are folded; other bytes of UTF-8 text pass unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Pixel size of the em: size / 100 pt at dpi, rounded, at least 1.
int Ppem(const FontRequest& f) {
    // Adding half of 7200 rounds to nearest: 12 pt (1200) at 96 dpi gives 115200/7200 = 16, 11 pt
    // gives (105600 + 3600)/7200 = 15.
    const std::int64_t v = (static_cast<std::int64_t>(f.sizeHundredths) * f.dpi + 3600) / 7200;
    return static_cast<int>(std::clamp<std::int64_t>(v, 1, 65535));
}

// design * ppem / upem rounded to nearest.
std::int64_t Scale(std::int64_t design, int ppem, int upem) {
    const std::int64_t p = design * ppem;
    // Halves round away from zero so negative values mirror positive ones: 1854 units at 16 ppem
    // and upem 2048 is (29664 + 1024)/2048 = 14.
    return p >= 0 ? (p + upem / 2) / upem : -((-p + upem / 2) / upem);
}

// One opened font file: the FreeType face for lookups and advances, the HarfBuzz font for shaping,
// and the vertical metrics in design units.
struct TLoadedFace {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    int upem = 1000;
    int winAscent = 0, winDescent = 0, hheaAscent = 0, hheaDescent = 0, hheaGap = 0;
    std::string file;
    int index = 0;
    // Filled lazily by Advance; sized to the face's glyph count, at least one entry.
    std::vector<std::int32_t> advances;  // design units per glyph, -1 unknown
};

}  // namespace

std::string QzMappedFontFamily(std::u16string_view name) {
    const std::string key = Lower(Utf16ToUtf8(name));
    for (const TFamilyMap& m : kFamilies)
        if (key == m.name) return m.family;
    return kFallbackFamily;
}

// Owns the libraries and two caches kept for the measurer's lifetime: opened faces by file and
// index, and resolutions by mapped family and style, failures included.
struct TQzFontMeasurer::TImpl {
    FT_Library lib = nullptr;
    FcConfig* config = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<TLoadedFace>> faces;  // by file and index
    struct TResolved {
        TLoadedFace* face = nullptr;
        FontFace info;
    };
    std::map<std::tuple<std::string, bool, bool>, TResolved> resolved;  // by family, bold, italic

    TImpl() {
        // On failure lib stays null, every Load answers nullptr and the measurer falls to its
        // fixed estimates.
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        config = FcInitLoadConfigAndFonts();
    }
    ~TImpl() {
        for (auto& [k, f] : faces) {
            if (f->hb) hb_font_destroy(f->hb);
            if (f->face) FT_Done_Face(f->face);
        }
        if (lib) FT_Done_FreeType(lib);
        if (config) FcConfigDestroy(config);
    }

    TLoadedFace* Load(const std::string& file, int index) {
        auto key = std::make_pair(file, index);
        auto it = faces.find(key);
        // A cached nullptr stands for a file that failed before, so it is not reopened.
        if (it != faces.end()) return it->second.get();
        auto f = std::make_unique<TLoadedFace>();
        if (!lib || FT_New_Face(lib, file.c_str(), index, &f->face) != 0) {
            faces[key] = nullptr;
            return nullptr;
        }
        f->file = file;
        f->index = index;
        // Keeps the divisions in Scale away from a zero units-per-em.
        f->upem = f->face->units_per_EM > 0 ? f->face->units_per_EM : 1000;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
            f->winAscent = os2->usWinAscent;
            f->winDescent = os2->usWinDescent;
        }
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_HHEA))) {
            f->hheaAscent = hhea->Ascender;
            // The hhea descender is negative below the baseline; it is stored positive like the
            // Windows descent.
            f->hheaDescent = -hhea->Descender;
            f->hheaGap = hhea->Line_Gap;
        }
        // When both OS/2 values are zero, the face's own ascender and descender stand in, again
        // with the descent made positive.
        if (f->winAscent == 0 && f->winDescent == 0) {
            f->winAscent = f->face->ascender;
            f->winDescent = -f->face->descender;
        }
        // HarfBuzz reads the same file with its own OpenType functions; positions come in design
        // units, which the measurer scales and rounds itself.
        hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
        hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
        f->hb = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        // A scale equal to upem makes HarfBuzz positions come out in design units.
        hb_font_set_scale(f->hb, f->upem, f->upem);
        f->advances.assign(static_cast<size_t>(std::max<FT_Long>(f->face->num_glyphs, 1)), -1);
        // The raw pointer stays valid after the move because the map keeps the same heap object.
        TLoadedFace* p = f.get();
        faces[key] = std::move(f);
        return p;
    }

    // Finds the file of a family and style; the family must match, else nullptr.
    bool Match(const std::string& family, bool bold, bool italic, std::string& file, int& index, bool& synthBold,
               bool& synthItalic) {
        if (!config) return false;
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Configuration and default substitution complete the pattern before matching, as
        // fontconfig expects.
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* m = FcFontMatch(config, pat, &res);
        FcPatternDestroy(pat);
        if (!m) return false;
        bool ok = false;
        FcChar8* fam = nullptr;
        FcChar8* path = nullptr;
        // fontconfig answers its closest font even for another family; a result whose family
        // differs, ignoring ASCII case, is refused so the caller can try the fallback.
        if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam &&
            Lower(reinterpret_cast<const char*>(fam)) == Lower(family) &&
            FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
            int ix = 0;
            if (FcPatternGetInteger(m, FC_INDEX, 0, &ix) != FcResultMatch) ix = 0;
            index = ix;
            int weight = 0, slant = 0;
            FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(m, FC_SLANT, 0, &slant);
            // Synthetic bold is asked for when bold was wanted but the file found is lighter than
            // demibold; synthetic slant only when italic was wanted and the file is upright.
            synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
            synthItalic = italic && slant == FC_SLANT_ROMAN;
            ok = true;
        }
        FcPatternDestroy(m);
        return ok;
    }

    TResolved& Resolve(const FontRequest& rq) {
        // Keyed by the mapped family, so Arial and Helvetica share one entry and one face.
        std::string family = QzMappedFontFamily(rq.name);
        auto key = std::make_tuple(family, rq.bold, rq.italic);
        auto it = resolved.find(key);
        if (it != resolved.end()) return it->second;
        TResolved r;
        std::string file;
        int index = 0;
        bool sb = false, si = false;
        // The mapped family is tried first, then the fallback; if neither is found or the file
        // won't open, face stays null and that result is cached too.
        if (Match(family, rq.bold, rq.italic, file, index, sb, si) ||
            Match(kFallbackFamily, rq.bold, rq.italic, file, index, sb, si)) {
            r.face = Load(file, index);
            if (r.face) r.info = FontFace{file, index, sb, si};
        }
        // References into a std::map survive later insertions, so callers may hold the answer.
        return resolved[key] = r;
    }

    std::int32_t Advance(TLoadedFace& f, FT_UInt glyph) {
        // Glyph ids past the face's count measure zero.
        if (glyph >= f.advances.size()) return 0;
        std::int32_t& a = f.advances[glyph];
        if (a < 0) {
            FT_Fixed adv = 0;
            // FT_LOAD_NO_SCALE gives the unhinted advance in design units; a failed lookup is
            // cached as 0.
            a = FT_Get_Advance(f.face, glyph, FT_LOAD_NO_SCALE, &adv) == 0 ? static_cast<std::int32_t>(adv) : 0;
        }
        return a;
    }
};

TQzFontMeasurer::TQzFontMeasurer() : FImpl(std::make_unique<TImpl>()) {}
TQzFontMeasurer::~TQzFontMeasurer() = default;

// Arial goes through the table and then the fallback, so this is true if either family has a
// loadable file.
bool TQzFontMeasurer::Usable() const {
    FontRequest rq;
    rq.name = u"Arial";
    return FImpl->Resolve(rq).face != nullptr;
}

FontMetrics TQzFontMeasurer::Metrics(const FontRequest& font) {
    FontMetrics m;
    TImpl::TResolved& r = FImpl->Resolve(font);
    const int ppem = Ppem(font);
    if (!r.face) {
        // Without a face: ascent is four fifths of the em, descent the rest, average width half;
        // at 16 ppem that is 12, 4 and 8.
        m.ascent = ppem * 4 / 5;
        m.descent = ppem - m.ascent;
        m.averageCharWidth = ppem / 2;
        return m;
    }
    // Example with winAscent 1854, winDescent 434, upem 2048 at 16 ppem: height is (36608 +
    // 1024)/2048 = 18, ascent 29664/2048 rounded up = 15, descent 3.
    const TLoadedFace& f = *r.face;
    // The line height is the rounded sum; the ascent is rounded up, the descent takes the rest.
    const std::int64_t height = Scale(static_cast<std::int64_t>(f.winAscent) + f.winDescent, ppem, f.upem);
    const std::int64_t ascent = (static_cast<std::int64_t>(f.winAscent) * ppem + f.upem - 1) / f.upem;
    // The min keeps the descent from going negative when the rounded-up ascent passes the rounded
    // height.
    m.ascent = static_cast<int>(std::min(ascent, height));
    m.descent = static_cast<int>(height - m.ascent);
    // Leading beyond the Windows ascent and descent that the hhea line gap asks for.
    const std::int64_t gap = static_cast<std::int64_t>(f.hheaGap) -
                             ((static_cast<std::int64_t>(f.winAscent) + f.winDescent) - (f.hheaAscent + f.hheaDescent));
    // Example: hhea ascent and descent equal to the Windows ones with a line gap of 67 give 67
    // units, 1 pixel at 16 ppem and upem 2048; a Windows sum larger than the hhea one eats into
    // the gap, and a negative result becomes 0.
    m.externalLeading = static_cast<int>(std::max<std::int64_t>(0, Scale(gap, ppem, f.upem)));
    // The advance of 'x' stands for the average width; without an 'x' the index is 0 and that
    // glyph's advance is used.
    const FT_UInt x = FT_Get_Char_Index(f.face, 'x');
    m.averageCharWidth = static_cast<int>(Scale(FImpl->Advance(*r.face, x), ppem, f.upem));
    m.overhang = 0;
    return m;
}

std::int64_t TQzFontMeasurer::TextWidth(const FontRequest& font, std::u16string_view text) {
    // Plain left-to-right without kerning, so the total is the sum of per-unit rounded advances
    // rather than a rounded sum.
    std::vector<std::int32_t> adv(text.size());
    std::vector<std::uint32_t> gl(text.size());
    ShapeRun(font, text, ShapeDirection::LeftToRight, false, adv.data(), gl.data());
    std::int64_t w = 0;
    for (std::int32_t a : adv) w += a;
    return w;
}

void TQzFontMeasurer::ShapeRun(const FontRequest& font, std::u16string_view text, ShapeDirection direction,
                               bool kerning, std::int32_t* advances, std::uint32_t* glyphs) {
    const size_t n = text.size();
    // Every slot starts at zero, so units that are not the first of a cluster or are the second
    // half of a surrogate pair report nothing.
    std::fill(advances, advances + n, 0);
    std::fill(glyphs, glyphs + n, 0u);
    if (n == 0) return;
    TImpl::TResolved& r = FImpl->Resolve(font);
    const int ppem = Ppem(font);
    if (!r.face) {
        // No face: each UTF-16 unit, surrogates included, gets half the em.
        for (size_t i = 0; i < n; ++i) advances[i] = ppem / 2;
        return;
    }
    TLoadedFace& f = *r.face;
    const bool plain = !kerning && direction == ShapeDirection::LeftToRight;
    if (plain) {
        // Each unit alone: the character's own advance, rounded by itself.
        for (size_t i = 0; i < n; ++i) {
            char32_t cp = text[i];
            // A low surrogate after a high one was taken with it: U+1F600 as D83D DE00 puts the
            // glyph and advance on index 0 and leaves index 1 zero; unpaired surrogates are looked
            // up as themselves.
            if (cp >= 0xDC00 && cp <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) continue;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            const FT_UInt g = FT_Get_Char_Index(f.face, cp);
            glyphs[i] = g;
            advances[i] = static_cast<std::int32_t>(Scale(FImpl->Advance(f, g), ppem, f.upem));
        }
        return;
    }
    // Right-to-left or kerned runs go through HarfBuzz; the whole text is added with offset 0, so
    // the clusters it answers are UTF-16 indices into text.
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf16(buf, reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<int>(n), 0,
                        static_cast<int>(n));
    hb_buffer_set_direction(buf, direction == ShapeDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // The direction is set first so the guess only fills in script and language.
    hb_buffer_guess_segment_properties(buf);
    hb_feature_t feature;
    // One feature over the whole run turns kerning on or off explicitly.
    hb_feature_from_string(kerning ? "kern=1" : "kern=0", -1, &feature);
    hb_shape(f.hb, buf, &feature, 1);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    // Design-unit advance of every cluster, kept on the cluster's first unit.
    std::vector<std::int64_t> design(n, 0);
    for (unsigned i = 0; i < count; ++i) {
        // The clamp keeps a cluster inside the arrays; later glyphs of a cluster add their advance
        // to the same slot.
        const size_t c = std::min<size_t>(info[i].cluster, n - 1);
        design[c] += pos[i].x_advance;
        if (!glyphs[c]) glyphs[c] = info[i].codepoint;
    }
    hb_buffer_destroy(buf);
    // Cumulative rounding: the widths of a run add up to its rounded total.
    std::int64_t cum = 0, prevPx = 0;
    // Example with three units of 600 design units at 16 ppem and upem 2048: the running totals
    // scale to 5, 9 and 14 pixels, so the advances are 5, 4 and 5 and add to 14, where rounding
    // each alone would give 5 each, 15.
    for (size_t i = 0; i < n; ++i) {
        cum += design[i];
        const std::int64_t px = Scale(cum, ppem, f.upem);
        // A step that would go negative is reported as 0.
        advances[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(px - prevPx, 0, INT32_MAX));
        prevPx = px;
    }
}

FontFace TQzFontMeasurer::Face(const FontRequest& font) { return FImpl->Resolve(font).info; }

// The fixed measurer is answered when neither Arial's mapped family nor the fallback family has a
// usable file.
std::shared_ptr<IMeasurer> QzMakeFontMeasurer() {
    auto m = std::make_shared<TQzFontMeasurer>();
    if (m->Usable()) return m;
    return std::make_shared<FixedMeasurer>();
}

namespace {

// The installed families, lower case, listed once per process.
const std::vector<std::string>& InstalledFamilies() {
    // A function-local static is built once, even with concurrent first calls; fonts installed
    // later are not seen.
    static const std::vector<std::string> families = [] {
        std::vector<std::string> v;
        // A configuration of our own: the library's default one is never freed.
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcPattern* pat = FcPatternCreate();
        // An empty pattern lists every font, reduced to its family names; a font may carry
        // several, read by index k.
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = config ? FcFontList(config, pat, os) : nullptr;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* fam = nullptr;
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
                v.push_back(Lower(reinterpret_cast<const char*>(fam)));
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        if (config) FcConfigDestroy(config);
        // Sorted and without duplicates so FamilyInstalled can binary-search.
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }();
    return families;
}

bool FamilyInstalled(std::u16string_view family) {
    // A table name is replaced by its mapped family, lowercased: "Calibri" is answered by whether
    // "carlito" is installed; an unknown name is searched as itself, with no fallback.
    std::string target = Lower(Utf16ToUtf8(family));
    for (const TFamilyMap& m : kFamilies)
        if (target == m.name) target = Lower(m.family);
    const auto& v = InstalledFamilies();
    return std::binary_search(v.begin(), v.end(), target);
}

}  // namespace

void QzRegisterFontInstalledQuery() { QzSetFontInstalledQuery(&FamilyInstalled); }

}  // namespace lumvex
