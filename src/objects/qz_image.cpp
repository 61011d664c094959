// TQzOCustomImage: recognising, measuring, the RTF picture group, painting and the class entry.
#include "objects/qz_image.h"

#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "document/sections.h"
#include "document/text_obj.h"
#include "objects/metafile_player.h"

namespace lumvex {

namespace {

// Returns a copy with only the ASCII letters a-z raised to capitals, so extension checks such as
// "jpeg" against "JPEG" ignore case; every other byte passes through unchanged.
std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Saturates rather than wraps when narrowing to int; for example, 3000000000 becomes 2147483647.
int ClampInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// v * num / den in 64 bits, rounded to the nearest integer and clamped; 0 for a zero denominator.
int MulDiv(std::int64_t v, std::int64_t num, std::int64_t den) {
    if (den == 0) return 0;
    const std::int64_t p = v * num;
    // Rounds half away from zero for either sign of the product. For example, v=1000, num=1440,
    // den=2540 gives p=1440000 and (1440000+1270)/2540 = 567.
    const std::int64_t q = p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
    return ClampInt(q);
}

// The largest size a picture may have: 65535 inches.
constexpr std::int64_t kMaxPictureTwips = 65535ll * 1440;

// Writes two lowercase hex digits per byte and a CRLF after every 64 bytes (128 digits). A final
// partial line gets no CRLF, and empty input appends nothing.
void PutHexLines(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::size_t n = 0;
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
        if (++n == 64) {
            out += "\r\n";
            n = 0;
        }
    }
}

// Appends a control word with its numeric parameter. For example, Word(out, "picw", 300) appends
// \picw300, and a negative value keeps its minus sign.
void Word(std::string& out, std::string_view word, std::int64_t value) {
    out += '\\';
    out += word;
    out += std::to_string(value);
}

// Accepts digits of either case and returns -1 for anything else, which lets AddHex skip spaces
// and line breaks in picture text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A packed DIB (header, colours, bits) with the 14-byte file header in front; empty when the
// header is too short to tell where the bits start.
std::string DibToBmpFile(std::string_view dib) {
    // Twelve bytes is the least that reaches the bit count of the 12-byte core header at offset
    // 10.
    if (dib.size() < 12) return {};
    auto le16 = [&](std::size_t p) { return static_cast<unsigned>(static_cast<unsigned char>(dib[p])) | (static_cast<unsigned>(static_cast<unsigned char>(dib[p + 1])) << 8); };
    auto le32 = [&](std::size_t p) { return le16(p) | (le16(p + 2) << 16); };
    // The first dword is the header size, and it selects which layout the later fields are read
    // from.
    const std::uint32_t hsize = le32(0);
    std::uint64_t colours = 0, entry = 4, masks = 0;
    unsigned bpp = 0;
    // The core header keeps its bit count at offset 10 and uses 3-byte colour entries; the other
    // headers use 4-byte entries.
    if (hsize == 12) {
        bpp = le16(10);
        entry = 3;
    } else {
        if (hsize < 16 || dib.size() < 16) return {};
        bpp = le16(14);
        // The colour-count field at offset 32 is read only when both the header and the data reach
        // 36 bytes.
        if (hsize >= 36 && dib.size() >= 36) colours = le32(32);
        // Colour masks follow only a 40-byte header whose dword at offset 16 is 3 (12 mask bytes)
        // or 6 (16 mask bytes).
        if (hsize == 40 && dib.size() >= 20 && (le32(16) == 3 || le32(16) == 6)) masks = le32(16) == 3 ? 12 : 16;
    }
    // Up to 8 bits per pixel, a zero count means a full palette; for example, 4 bpp gives 16
    // entries.
    if (colours == 0 && bpp <= 8) colours = 1ull << bpp;
    // The bits offset is file header plus info header plus masks plus palette, with the palette
    // capped at 65536 entries. For example, a 40-byte header at 8 bpp gives 14+40+0+256*4 = 1078.
    const std::uint64_t offset = 14 + static_cast<std::uint64_t>(hsize) + masks + std::min<std::uint64_t>(colours, 1u << 16) * entry;
    std::string out = "BM";
    // The file-size field is 14 plus the DIB length, written as its low 32 bits in little-endian
    // order.
    const std::uint64_t total = 14 + dib.size();
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((total >> (8 * i)) & 0xFF));
    out.append(4, '\0');
    // The offset saturates at UINT32_MAX before its four bytes are written.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((std::min<std::uint64_t>(offset, UINT32_MAX) >> (8 * i)) & 0xFF));
    out += dib;
    return out;
}

// Expects an extension that is already upper case.
bool BaseLikeJpeg(std::string_view ext) { return ext == "JPG" || ext == "JPEG"; }

}  // namespace

// ---------------------------------------------------------------- picture data collection

bool TQzReadPictData::AddHex(std::string_view text) {
    // A positive FMaxData sets the byte limit; otherwise the global object limit applies.
    const std::uint64_t cap = FMaxData > 0 ? static_cast<std::uint64_t>(FMaxData) : QzMaxObjectDataBytes;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0) continue;
        // PendingNibble survives across calls and skipped characters, so a pair split between
        // chunks or lines still forms one byte.
        if (PendingNibble < 0) {
            PendingNibble = v;
            continue;
        }
        // The cap is checked only when a full byte is ready. Returning false leaves the rest of
        // the text unread.
        if (pData.size() >= cap) return false;
        // The first digit is the high nibble, so "4a" becomes 0x4A.
        pData.push_back(static_cast<char>(PendingNibble * 16 + v));
        PendingNibble = -1;
    }
    return true;
}

bool TQzReadPictData::AddBinary(std::string_view bytes) {
    const std::uint64_t cap = FMaxData > 0 ? static_cast<std::uint64_t>(FMaxData) : QzMaxObjectDataBytes;
    // Set even when the append overflows, so the caller can tell that binary data was seen.
    HasBinData = true;
    // Past the cap, only the bytes that still fit are kept and false is returned. For example,
    // with a cap of 10, 8 held and 5 offered, 2 are appended.
    if (pData.size() + bytes.size() > cap) {
        // The min keeps the subtraction from going below zero when pData already holds the cap or
        // more.
        pData.append(bytes.substr(0, static_cast<std::size_t>(cap - std::min<std::uint64_t>(cap, pData.size()))));
        return false;
    }
    pData.append(bytes);
    return true;
}

// ---------------------------------------------------------------- data

bool TQzOCustomImage::IsBitmap() const {
    // Only these four raster formats count as bitmaps. Metafiles and Unknown take the other paths
    // in sizing and painting.
    return FInfo.Format == TQzImageFormat::Png || FInfo.Format == TQzImageFormat::Jpeg ||
           FInfo.Format == TQzImageFormat::Gif || FInfo.Format == TQzImageFormat::Bmp;
}

std::string TQzOCustomImage::CurrentExt() const {
    if (!FFileExtension.empty()) return UpperAscii(FFileExtension);
    const std::string_view e = QzImageFormatExt(FInfo.Format);
    return e.empty() ? std::string("???") : std::string(e);
}

void TQzOCustomImage::SetData(std::string bytes, TQzImageFormat f) {
    FCompressedStream = std::move(bytes);
    // Drops the cached paint image so the next Paint rebuilds it from the new bytes.
    FPaintImage.reset();
    TQzImageInfo info;
    // The parsed header is kept only when it agrees with the requested format. Otherwise every
    // field is reset except the format, so sizing falls back to other sources.
    if (!QzReadImageInfo(FCompressedStream, info) || info.Format != f) {
        info = TQzImageInfo{};
        info.Format = f;
    }
    FInfo = info;
}

bool TQzOCustomImage::LoadFromStream(std::string_view source) {
    const std::string ext = UpperAscii(FFileExtension);
    // Only the first 64 bytes are sniffed.
    const TQzImageFormat sniffed = QzSniffImageFormat(source.substr(0, 64));
    // Input of 4 bytes or fewer, or above the object limit, is refused before any member changes.
    if (source.size() <= 4 || source.size() > QzMaxObjectDataBytes) return false;
    // When bytes 1-3 read "PNG", a WMF or EMF extension no longer forces a metafile, and the
    // sniffed format decides.
    const bool pngInside = source.size() >= 4 && source.substr(1, 3) == "PNG";
    TQzImageFormat f = TQzImageFormat::Unknown;
    if (ext == "BMP") {
        // A bitmap must be one; other bytes under this extension are refused.
        if (sniffed != TQzImageFormat::Bmp) return false;
        f = TQzImageFormat::Bmp;
    } else if ((ext == "WMF" || ext == "EMF") && !pngInside) {
        // A sniffed metafile kind beats the extension; for example, EMF-named bytes that sniff as
        // Wmf are stored as Wmf. Bytes that sniff as anything else are still taken as the named
        // kind.
        f = sniffed == TQzImageFormat::Emf || sniffed == TQzImageFormat::Wmf ? sniffed
            : ext == "EMF" ? TQzImageFormat::Emf : TQzImageFormat::Wmf;
    } else if (sniffed != TQzImageFormat::Unknown) {
        // Any other extension, including none, takes what the bytes say, and unknown bytes are
        // refused.
        f = sniffed;
    } else {
        return false;
    }
    SetData(std::string(source), f);
    // The extension follows the data, but "JPEG" stays as it was named.
    if (!(f == TQzImageFormat::Jpeg && ext == "JPEG")) FFileExtension = std::string(QzImageFormatExt(f));
    return true;
}

bool TQzOCustomImage::SaveToStream(std::string& dest) {
    // No data means nothing is written. The stored extension is also upper-cased as a side effect.
    if (FCompressedStream.empty()) return false;
    FFileExtension = UpperAscii(FFileExtension);
    dest += FCompressedStream;
    return true;
}

std::string TQzOCustomImage::WritePlaceHolderStr() const { return " [" + FLastSaveFileName + "] "; }

// ---------------------------------------------------------------- size

void TQzOCustomImage::GetContentsWHPix(int& w, int& h) const {
    // Both sizes are zero for kept formats that are neither bitmaps nor metafiles.
    w = h = 0;
    if (IsBitmap()) {
        w = FInfo.Width;
        h = FInfo.Height;
    } else if (IsMetafile()) {
        int tw = 0, th = 0;
        // Converts physical twips to screen pixels; for example, 1440 twips at 96 per inch gives
        // 96.
        GetContentsWH(tw, th, true);
        w = MulDiv(tw, QzScreenResolution, 1440);
        h = MulDiv(th, QzScreenResolution, 1440);
    }
}

void TQzOCustomImage::GetContentsWH(int& w, int& h, bool physical) const {
    std::int64_t tw = 0, th = 0;
    if (IsBitmap()) {
        // A resolution below 1 counts as unknown and falls back to the screen resolution. For
        // example, 300 px at 150 dpi gives 2880 twips.
        const double xd = FInfo.XDpi >= 1 ? FInfo.XDpi : QzScreenResolution;
        const double yd = FInfo.YDpi >= 1 ? FInfo.YDpi : QzScreenResolution;
        tw = static_cast<std::int64_t>(FInfo.Width * 1440.0 / xd + 0.5);
        th = static_cast<std::int64_t>(FInfo.Height * 1440.0 / yd + 0.5);
    } else if (FInfo.FrameW100mm > 0 && FInfo.FrameH100mm > 0) {
        tw = MulDiv(FInfo.FrameW100mm, 1440, 2540);
        th = MulDiv(FInfo.FrameH100mm, 1440, 2540);
    } else if (FInfo.Format == TQzImageFormat::Wmf && FMetaExtW > 0 && FMetaExtH > 0) {
        // The extent from RTF, in the units of its mapping mode.
        if (FMetaMapMode == 7 || FMetaMapMode == 8) tw = MulDiv(FMetaExtW, 1440, 2540), th = MulDiv(FMetaExtH, 1440, 2540);
        else if (FMetaMapMode == 6) tw = FMetaExtW, th = FMetaExtH;
        else tw = MulDiv(FMetaExtW, 1440, QzScreenResolution), th = MulDiv(FMetaExtH, 1440, QzScreenResolution);
    } else if (FInfo.Width > 0 && FInfo.Height > 0) {
        // The last resort is the pixel size at screen resolution.
        tw = MulDiv(FInfo.Width, 1440, QzScreenResolution);
        th = MulDiv(FInfo.Height, 1440, QzScreenResolution);
    }
    // The clamp keeps the int casts below from overflowing and negative sizes from passing
    // through.
    tw = std::clamp<std::int64_t>(tw, 0, kMaxPictureTwips);
    th = std::clamp<std::int64_t>(th, 0, kMaxPictureTwips);
    // Only the logical size is fitted to the page, and only when a document is attached.
    if (!physical && FDataCollection && tw > 0 && th > 0) {
        // Fitted into the text area of the first section, keeping the aspect ratio; never enlarged.
        TTextHeader& page = FDataCollection->Header();
        // The arithmetic is 64-bit, so margins wider than the page give a non-positive area and
        // fitting is skipped.
        const std::int64_t aw = static_cast<std::int64_t>(page.PageWidth()) - page.LeftMargin() - page.RightMargin();
        const std::int64_t ah = static_cast<std::int64_t>(page.PageHeight()) - page.TopMargin() - page.BottomMargin();
        if (aw > 0 && ah > 0 && (tw > aw || th > ah)) {
            // The larger overflow ratio becomes the divisor. For example, 20000x10000 into an area
            // of 10000x15000 gives f=2, which yields 10000x5000.
            const double f = std::max(static_cast<double>(tw) / aw, static_cast<double>(th) / ah);
            tw = static_cast<std::int64_t>(tw / f + 0.5);
            th = static_cast<std::int64_t>(th / f + 0.5);
        }
    }
    w = static_cast<int>(tw);
    h = static_cast<int>(th);
}

// ---------------------------------------------------------------- RTF picture group

bool TQzOCustomImage::ReadRTFData(TQzReadPictData& p) {
    // Empty data fails before any member changes.
    if (p.pData.empty()) return false;
    // A goal size takes its scale at once; otherwise the scale applies to the size found below.
    if (p.pScaleWidth != 0 && p.pGoalWidth > 0) p.pGoalWidth = MulDiv(p.pGoalWidth, p.pScaleWidth, 100), p.pScaleWidth = 0;
    if (p.pScaleHeight != 0 && p.pGoalHeight > 0) p.pGoalHeight = MulDiv(p.pGoalHeight, p.pScaleHeight, 100), p.pScaleHeight = 0;
    if (!p.Name.empty()) {
        // A named picture is only linked.
        SetStreamName(p.Name);
        FWidthTW = p.pGoalWidth > 0 ? p.pGoalWidth : p.w;
        FHeightTW = p.pGoalHeight > 0 ? p.pGoalHeight : p.h;
        return true;
    }
    // Taking the bytes out of p and clearing it guarantees that p is left empty.
    std::string data = std::move(p.pData);
    p.pData.clear();
    switch (p.pType) {
        case qzreadPictDBitmap: {
            // DIB bits from RTF carry no file header, so one is built. If that fails, the data has
            // already left p.
            std::string file = DibToBmpFile(data);
            if (file.empty()) return false;
            SetData(std::move(file), TQzImageFormat::Bmp);
            FFileExtension = "BMP";
            break;
        }
        case qzreadPictWMetafile:
            SetData(std::move(data), TQzImageFormat::Wmf);
            FFileExtension = "WMF";
            // The map mode and extent are kept for GetContentsWH. Negative extents become 0, which
            // that method treats as having no extent.
            FMetaMapMode = p.mMetafile;
            FMetaExtW = std::max(0, p.w);
            FMetaExtH = std::max(0, p.h);
            ExportAsAsBitmap = p.qzDrawAsBitmap;
            break;
        case qzreadPictBMPFile: case qzreadPictEMF: case qzreadPictPNG: case qzreadPictJPEG: {
            // The extension is set first because LoadFromStream chooses the format partly from it.
            FFileExtension = p.pType == qzreadPictEMF ? "EMF" : p.pType == qzreadPictPNG ? "PNG" : p.pType == qzreadPictJPEG ? "JPG" : "BMP";
            if (!LoadFromStream(data)) {
                // Bytes the header readers do not know stay as they are, under the kind the file named.
                SetData(std::move(data), QzImageFormatOfExt(FFileExtension));
            }
            break;
        }
        case qzreadPictUndefined:
            // No kind word: the bytes may still say what they are.
            if (LoadFromStream(data)) break;
            [[fallthrough]];
        default:
            // Mac pictures, OS/2 metafiles, device bitmaps and unnamed kinds: kept and written back.
            FKeptType = p.pType;
            FKeptBpp = p.bPixels;
            FKeptPlanes = p.WPlanes;
            FKeptWidthBytes = p.WWidthBytes;
            FKeptW = p.w;
            FKeptH = p.h;
            FKeptMode = p.mMetafile;
            FCompressedStream = std::move(data);
            // Resetting the info makes the picture neither bitmap nor metafile, so Paint draws
            // only a frame.
            FInfo = TQzImageInfo{};
            FPaintImage.reset();
            break;
    }
    // The size: the goal (less the crops), else the natural size, scaled.
    int nw = 0, nh = 0;
    GetContentsWH(nw, nh, true);
    // When the data gives no size, picw/pich are taken as pixels at screen resolution.
    if (nw == 0 && nh == 0 && p.HasWH && p.w > 0 && p.h > 0) {
        nw = MulDiv(p.w, 1440, QzScreenResolution);
        nh = MulDiv(p.h, 1440, QzScreenResolution);
    }
    std::int64_t w, h;
    // With both goals set, the crops are subtracted; for example, goal 2000 less crops of 100 and
    // 100 gives 1800.
    if (p.pGoalWidth > 0 && p.pGoalHeight > 0) {
        w = static_cast<std::int64_t>(p.pGoalWidth) - p.pCropL - p.pCropR;
        h = static_cast<std::int64_t>(p.pGoalHeight) - p.pCropB - p.pCropT;
    } else {
        // Otherwise the size is a single goal or the natural size, then scaled by any percentage
        // still left.
        w = p.pGoalWidth > 0 ? p.pGoalWidth : nw;
        h = p.pGoalHeight > 0 ? p.pGoalHeight : nh;
        if (p.pScaleWidth > 0) w = MulDiv(w, p.pScaleWidth, 100);
        if (p.pScaleHeight > 0) h = MulDiv(h, p.pScaleHeight, 100);
    }
    // Negative or beyond 65535 inches: the natural size.
    if (w <= 0 || w > kMaxPictureTwips) w = nw;
    if (h <= 0 || h > kMaxPictureTwips) h = nh;
    FWidthTW = static_cast<int>(w);
    FHeightTW = static_cast<int>(h);
    SetRotation(p.fRotation);
    return true;
}

bool TQzOCustomImage::WriteRTFData(std::string& out, const TQzRTFObjectWriteContext& ctx) {
    const TQzTextObj* t = ctx.TextObj;
    // The text object's size, when one exists, becomes the goal size for every branch below.
    const int gw = t ? t->Width() : FWidthTW, gh = t ? t->Height() : FHeightTW;
    // 1. A link instead of the data.
    std::u16string link = ctx.LinkedToFile;
    if (link.empty() && t) link = t->StoredSource();
    if (link.empty()) link = FStreamName;
    if (ctx.AlwaysEmbed) link.clear();
    // A link is written when the context names a file itself, or when embedding of files is not
    // demanded.
    if (!link.empty() && (!ctx.LinkedToFile.empty() || !ctx.AlwaysEmbedFilesInRTF)) {
        std::string path;
        for (char16_t c : link) {
            // Each backslash becomes four, doubled once for the field instruction and once for
            // RTF. The field switches below are doubled for the same reason.
            if (c == u'\\') path += "\\\\\\\\";
            else if (c < 0x80) path.push_back(static_cast<char>(c));
            else path += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
        }
        out += "\r\n{\\field{\\*\\fldinst{INCLUDEPICTURE \"" + path + "\" MERGEFORMAT \\\\d";
        out += " \\\\w" + std::to_string(gw) + " \\\\h" + std::to_string(gh);
        // Objects that are not inline add their position mode, offsets and wrap as extra switches.
        if (t && t->PositionMode() != qzotChar) {
            out += " \\\\pm" + std::to_string(static_cast<int>(t->PositionMode()));
            out += " \\\\px" + std::to_string(t->RelX()) + " \\\\py" + std::to_string(t->RelY());
            out += " \\\\pw" + std::to_string(static_cast<int>(t->Wrap()));
        }
        out += "}}}";
        return true;
    }
    // Nothing is appended when there are no bytes to embed.
    if (FCompressedStream.empty()) return false;
    // The start is remembered so an unnamed format can roll back everything written.
    const std::size_t start = out.size();
    // 2. A floating image goes into a shape.
    const bool floating = t && (t->HasMode(qzobjRelativeToParagraph) || t->HasMode(qzobjRelativeToPage));
    if (floating) {
        const int x = t->RelX(), y = t->RelY();
        out += "{\\shp{\\*\\shpinst";
        // The shape box is the relative offset plus the size, summed in 64 bits.
        Word(out, "shpleft", x);
        Word(out, "shptop", y);
        Word(out, "shpright", static_cast<std::int64_t>(gw) + x);
        Word(out, "shpbottom", static_cast<std::int64_t>(gh) + y);
        out += t->HasMode(qzobjRelativeToPage) ? "\\shpbxpage\\shpbypage" : "\\shpbypara\\shpbxpage";
        if (t->Frame() == 0) out += "{\\sp{\\sn shapeType}{\\sv 75}}";
        out += "{\\sp{\\sn pib}{\\sv{";
        // Indexed by the wrap value 0 to 6. Index 5 and out-of-range values add nothing.
        static constexpr const char* kWrap[] = {"\\shpwr2\\shpwrk3", "\\shpwr2\\shpwrk1", "\\shpwr2\\shpwrk2", "\\shpwr3",
                                                "\\shpwr2\\shpwrk0", "", "\\shpwr1"};
        const int wrap = static_cast<int>(t->Wrap());
        if (wrap >= 0 && wrap < 7) out += kWrap[wrap];
        if (t->HasMode(qzobjPositionInMargin)) out += "\\qzshppos1";
        else if (t->HasMode(qzobjPositionAtCenter)) out += "\\qzshppos2";
        else if (t->HasMode(qzobjPositionAtRight)) out += "\\qzshppos3";
    } else {
        out += "{";
    }
    // 3. The picture words.
    out += "\\pict";
    // A zero rotation writes nothing.
    if (fRotation) Word(out, "shprotation", fRotation);
    // A view, so file headers can be cut off without copying the stream.
    std::string_view bytes = FCompressedStream;
    const std::string ext = UpperAscii(FFileExtension);
    // Bitmaps give picw/pich from pixels at a fixed 96 per inch, so 960 px becomes 14400. Other
    // formats use the goal size.
    auto pixelsAsTwips = [&](int& w, int& h) {
        if (IsBitmap()) {
            w = MulDiv(FInfo.Width, 1440, 96);
            h = MulDiv(FInfo.Height, 1440, 96);
        } else {
            w = gw;
            h = gh;
        }
    };
    auto sizes = [&](int w, int h) {
        Word(out, "picw", w);
        Word(out, "pich", h);
        Word(out, "picwgoal", gw);
        Word(out, "pichgoal", gh);
        out += "\r\n";
    };
    // Kept kinds are written first, whatever the extension says. The other kept kinds get only
    // size words.
    if (FKeptType != qzreadPictUndefined) {
        switch (FKeptType) {
            case qzreadPictMAC: out += "\\macpict"; break;
            case qzreadPictPMMetafile: Word(out, "pmmetafile", FKeptMode); break;
            case qzreadPictWBitmap:
                out += "\\wbitmap0";
                Word(out, "wbmbitspixel", FKeptBpp);
                Word(out, "wbmplanes", FKeptPlanes);
                Word(out, "wbmwidthbytes", FKeptWidthBytes);
                break;
            default: break;
        }
        Word(out, "picw", FKeptW);
        Word(out, "pich", FKeptH);
        Word(out, "picwgoal", gw);
        Word(out, "pichgoal", gh);
        out += "\r\n";
    } else if (BaseLikeJpeg(ext) || FInfo.Format == TQzImageFormat::Jpeg) {
        int w = 0, h = 0;
        pixelsAsTwips(w, h);
        out += "\\jpegblip";
        sizes(w, h);
    } else if (ext == "PNG" || ext == "GIF" || FInfo.Format == TQzImageFormat::Png || FInfo.Format == TQzImageFormat::Gif) {
        int w = 0, h = 0;
        pixelsAsTwips(w, h);
        out += "\\pngblip";
        sizes(w, h);
    } else if (FInfo.Format == TQzImageFormat::Wmf) {
        // Placeable files lose their 22-byte header; the bits read from RTF have none.
        if (bytes.size() >= 22 && bytes.substr(0, 4) == "\xD7\xCD\xC6\x9A") bytes.remove_prefix(22);
        out += "\\wmetafile8";
        // For metafiles, picw/pich are goal twips times 254/144, which is hundredths of a
        // millimetre; 1440 becomes 2540.
        sizes(MulDiv(gw, 254, 144), MulDiv(gh, 254, 144));
    } else if (FInfo.Format == TQzImageFormat::Emf) {
        out += "\\emfblip";
        sizes(MulDiv(gw, 254, 144), MulDiv(gh, 254, 144));
    } else if (FInfo.Format == TQzImageFormat::Bmp && bytes.size() > 14) {
        bytes.remove_prefix(14);
        std::string head = "\\dibitmap0";
        Word(head, "wbmbitspixel", FInfo.BitsPerPixel);
        Word(head, "wbmplanes", FInfo.Planes);
        // Bytes per row without padding; for example, width 10 at 24 bpp gives (240+7)/8 = 30.
        Word(head, "wbmwidthbytes", (static_cast<std::int64_t>(FInfo.Width) * FInfo.BitsPerPixel + 7) / 8);
        Word(head, "picw", FInfo.Width);
        Word(head, "pich", FInfo.Height);
        Word(head, "picwgoal", gw);
        Word(head, "pichgoal", gh);
        // The header words are cut at 400 characters.
        if (head.size() > 400) head.resize(400);
        out += head;
        out += "\r\n";
    } else {
        // Nothing this writer can name: everything written for the picture goes.
        out.resize(start);
        return false;
    }
    // 7. The bytes.
    if (ctx.AllowBinary) {
        // The \binN count is taken after any header cut, and a single space separates it from the
        // raw bytes.
        Word(out, "bin", static_cast<std::int64_t>(bytes.size()));
        out += ' ';
        out += bytes;
    } else {
        PutHexLines(out, bytes);
    }
    out += "}";
    // Closes the pib value, the property, shpinst and shp opened above.
    if (floating) out += "}}}}";
    return true;
}

// ---------------------------------------------------------------- painting

void TQzOCustomImage::Paint(ICanvas& canvas, const RectF& dest, const TQzTextObj* textObj, TQzTextObjectPaintModes mode) {
    (void)textObj;
    (void)mode;
    // Painting is skipped when disabled or when the target is empty.
    if (bDisablePaint || dest.Empty()) return;
    // Bit 1 is set for non-metafiles and bit 2 for pictures that are not transparent.
    FPaintOptions = (IsMetafile() ? 0u : 1u) | (FTransparent ? 0u : 2u);
    // The saver restores the canvas state, including the clip, on every return path.
    CanvasSaver saver(canvas);
    canvas.Clip(dest);
    if (IsBitmap()) {
        // The image is built once and cached until SetData or ReadRTFData drops it.
        if (!FPaintImage) {
            auto img = std::make_shared<CanvasImage>();
            img->width = FInfo.Width;
            img->height = FInfo.Height;
            img->encoded = FCompressedStream;
            FPaintImage = std::move(img);
        }
        canvas.Execute(cmd::Image{dest, FPaintImage});
        return;
    }
    if (IsMetafile()) {
        // Too small to show anything.
        if (dest.w <= 6 && dest.h < 7) return;
        // A failed playback falls through to the red frame.
        if (QzPlayMetafile(FCompressedStream, FInfo.Format, canvas, dest)) return;
    }
    // The red frame is what kept kinds, unknown formats and unplayable metafiles show.
    canvas.FrameRect(dest, {CanvasColor::Rgb(255, 0, 0), 0, TPenStyle::psSolid});
}

// ---------------------------------------------------------------- class

bool TQzOImage::UseForExtension(std::string_view ext) {
    // A case-insensitive match on the class name or one of seven handled extensions.
    const std::string e = UpperAscii(ext);
    return e == "TQZOIMAGE" || e == "WMF" || e == "EMF" || e == "BMP" || e == "PNG" || e == "JPG" || e == "JPEG" ||
           e == "GIF";
}

namespace {
std::unique_ptr<TQzObject> CreateImage(TQzRTFDataCollection* doc) { return std::make_unique<TQzOImage>(doc); }
// A single static entry. Class() and QzImageClass() both return this same object.
const TQzObjectClass kImageClass{"TQzOImage", &TQzOImage::UseForExtension, &CreateImage};
}  // namespace

const TQzObjectClass& TQzOImage::Class() const { return kImageClass; }
const TQzObjectClass& QzImageClass() { return kImageClass; }

}  // namespace lumvex
