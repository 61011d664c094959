// TQzOCustomImage and TQzOImage: image objects that keep their file bytes, recognise and measure
// them, read and write the RTF picture group, paint through the canvas and save themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/qz_object.h"
#include "objects/image_sniff.h"

namespace lumvex {

// Kind of an RTF picture, in the order of its keywords' values.
enum TQzRTFPictType : int {
    qzreadPictUndefined,
    qzreadZorvane,
    qzreadPictBMPFile,
    qzreadPictEMF,
    qzreadPictPNG,
    qzreadPictJPEG,
    qzreadPictMAC,
    qzreadPictWMetafile,
    qzreadPictPMMetafile,
    qzreadPictDBitmap,
    qzreadPictWBitmap,
    qzreadShape,
};

// What the RTF reader collects from a picture group.
struct TQzReadPictData {
    std::u16string Name;           // a named (linked) picture
    std::int64_t FMaxData = 0;     // cap on the bytes collected (0: QzMaxObjectDataBytes)
    bool pReading = false;         // inside a picture group
    bool HasBinData = false;       // \bin data seen
    std::string pData;             // the decoded bytes
    TQzRTFPictType pType = qzreadPictUndefined;
    int bPixels = 0, WPlanes = 1, WWidthBytes = 0;
    int mMetafile = 0;             // metafile mapping mode
    int pMetafile = 0;
    int w = 0, h = 0;              // \picw, \pich
    bool HasWH = false;
    int pGoalWidth = 0, pGoalHeight = 0;    // twips
    int pScaleWidth = 0, pScaleHeight = 0;  // percent, 0 none
    int fRotation = 0;
    bool MetaHasBMP = false, pHasProps = false;
    int pCropL = 0, pCropT = 0, pCropR = 0, pCropB = 0, pUnits = 0;
    std::string pUID;
    int pTag = 0;
    bool qzDrawAsBitmap = false;
    int qzFloatMode = 0, qzFloatX = 0, qzFloatY = 0, qzWrapMode = 0, qzModeMode = 0, qzFrameMode = 0;
    std::string qzextradata;

    // Appends hex digits (other characters skipped; a digit left over waits for the next call)
    // and raw bytes; both stop at the cap and answer false once it is reached.
    bool AddHex(std::string_view text);
    bool AddBinary(std::string_view bytes);
    int PendingNibble = -1;
};

// The base of image objects: FCompressedStream holds the file as read or re-encoded and is the
// authoritative form for saving.
class TQzOCustomImage : public TQzObject {
public:
    explicit TQzOCustomImage(TQzRTFDataCollection* doc) : TQzObject(doc) {}

    // --- data
    const std::string& CompressedStream() const { return FCompressedStream; }
    // The format the stored bytes were recognised as (Unknown when nothing is stored).
    TQzImageFormat Format() const { return FInfo.Format; }
    const TQzImageInfo& Info() const { return FInfo; }
    bool IsBitmap() const;  // raster data is stored
    bool IsMetafile() const { return FInfo.Format == TQzImageFormat::Emf || FInfo.Format == TQzImageFormat::Wmf; }
    std::string_view Data() const override { return FCompressedStream; }
    std::string CurrentExt() const override;
    bool IsEmpty() const override { return FCompressedStream.empty(); }

    // Recognises bytes by the extension and their signature (see the .cpp); false when the data
    // is not an image this class keeps. The bytes become FCompressedStream.
    bool LoadFromStream(std::string_view source) override;
    bool SaveToStream(std::string& dest) override;
    // Natural size in twips: pixels at the stated resolution (else the screen's), metafiles by
    // their frame; without physical, fitted into the first section's text area (never enlarged).
    void GetContentsWH(int& w, int& h, bool physical) const override;
    void GetContentsWHPix(int& w, int& h) const override;
    bool CanSaveAsRTF(bool& allowBinary) const override { return (void)allowBinary, true; }
    std::string WritePlaceHolderStr() const override;

    // --- RTF picture group
    // Takes a collected picture group: data, kind and the size arithmetic; false when it holds no
    // bytes. The final size becomes WidthTW x HeightTW.
    bool ReadRTFData(TQzReadPictData& pict);
    bool WriteRTFData(std::string& out, const TQzRTFObjectWriteContext& ctx) override;

    // --- painting
    void Paint(ICanvas& canvas, const RectF& dest, const TQzTextObj* textObj, TQzTextObjectPaintModes mode) override;

    // --- saving
    // Writes the data as a file in folder path named name (its extension replaced by the data's);
    // answers the file written, empty on failure. The name is reduced to a base name; folders are
    // made only inside path. renameFormat (printf form with one integer, "_%d") numbers the name
    // until it is free. destStream receives the bytes instead of a file when given.
    std::string SaveToFile(const std::string& path, const std::string& name, const std::string& renameFormat,
                           std::string* destStream = nullptr);
    std::string SaveToFile(const std::string& fileName);

    bool ExportAsAsBitmap = false;
    bool bDisablePaint = false;

protected:
    // Stores bytes as the data of format f (info read from the header).
    void SetData(std::string bytes, TQzImageFormat f);

    std::string FCompressedStream;
    TQzImageInfo FInfo;
    // A Windows metafile read from RTF: its mapping mode and extent (\picw, \pich in its units).
    int FMetaMapMode = 0, FMetaExtW = 0, FMetaExtH = 0;
    // Kinds kept as their RTF words only (Mac pictures, OS/2 metafiles, device bitmaps).
    TQzRTFPictType FKeptType = qzreadPictUndefined;
    int FKeptBpp = 0, FKeptPlanes = 1, FKeptWidthBytes = 0, FKeptW = 0, FKeptH = 0, FKeptMode = 0;
    std::string FLastSavePath, FLastSaveName, FLastSaveFileName, FLastSaveDataKey;
    mutable std::shared_ptr<const CanvasImage> FPaintImage;  // the bytes handed to the canvas
};

class TQzOImage : public TQzOCustomImage {
public:
    explicit TQzOImage(TQzRTFDataCollection* doc) : TQzOCustomImage(doc) {}
    const TQzObjectClass& Class() const override;
    // True for "TQzOImage" and the extensions WMF, EMF, BMP, PNG, JPG, JPEG and GIF (any case).
    static bool UseForExtension(std::string_view ext);
};

const TQzObjectClass& QzImageClass();

// Screen resolution the model turns pixels into twips with.
inline constexpr int QzScreenResolution = 96;

}  // namespace lumvex
