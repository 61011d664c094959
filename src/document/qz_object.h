// TQzObject: the base of embedded objects (images, text boxes): fields, virtual operations, the class
// registry and factory, the object stream, OLE data and the referenced-object lists that own them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/canvas.h"

namespace lumvex {

class TQzObject;
class TQzPropertyWriter;
class TQzRTFDataBlock;
class TQzRTFDataCollection;
class TQzTextObj;
struct TQzProperty;

// How an object is written to RTF.
enum TQzObjectWriteRTFMode : int { wobAutomatic, wobOnlyStandard, wobOnlyRTF, wobBoth };

// What GetState answers (one bit each).
enum TQzObjectState : std::uint32_t { qzobjAdjustToTextHeight = 1, qzobjIsInplaceEditor = 2 };
using TQzObjectStates = std::uint32_t;

// Where and how an object is painted (one bit each).
enum TQzTextObjectPaintMode : std::uint32_t {
    qzPaintObjInEditor = 1,
    qzPaintObjInInactiveLayer = 2,
    qzPaintObjDestIsPDF = 4,
    qzPaintObjMetaAsBitmap = 8,
    qzPaintObjDestIsPrinter = 16,
    qzInMakeGraphic = 32,
    qzPaintObjInRTFLabel = 64,
};
using TQzTextObjectPaintModes = std::uint32_t;

// The marker that starts an object stream, and the longest class name it may carry.
inline constexpr std::uint16_t QzObjectStreamMarker = 3601;
inline constexpr int QzMaxObjectClassName = 98;
// The magic number of an OLE record in the native format, and the record's size before its data.
inline constexpr std::uint32_t QzOLENativeMagic = 0x138DA5;
inline constexpr std::size_t QzOLENativeRecordSize = 52;
// Largest data an object takes from a file or stream.
inline constexpr std::uint64_t QzMaxObjectDataBytes = 256ull * 1024 * 1024;

// OLE data kept under a class name: the bytes, the OLE format identifier and two reserved values.
struct TQzObjectDataStream {
    std::string Data;
    std::uint32_t FormatID = 2;
    std::uint32_t Reserved1 = 0, Reserved2 = 0;
};

// A registered class of embedded object: its name, its class-level extension test and its constructor.
struct TQzObjectClass {
    const char* ClassName;
    bool (*UseForExtension)(std::string_view ext);  // ext without dot, any case
    std::unique_ptr<TQzObject> (*Create)(TQzRTFDataCollection* doc);
};

// The class list of the process (filled at start-up, read afterwards). Register appends; the
// last class whose test accepts an extension wins.
void RegisterQzObject(const TQzObjectClass* cls);
void UnRegisterQzObject(const TQzObjectClass* cls);
// The class for a file extension or class name ("." in front ignored): an exact class name first,
// then an empty name gives the default image class, then the last class whose test accepts it,
// then "TQzObject" gives the base class; nullptr when none.
const TQzObjectClass* GetQzObjectForExtension(TQzRTFDataCollection* doc, std::string_view extOrClassName);
void SetQzDefaultImageClass(const TQzObjectClass* cls);
const TQzObjectClass& QzBaseObjectClass();

// The factory: an instance of the class for the name, created for doc, its FCreatedForClassName
// set; nullptr for a name without class or one whose creation failed before (a bounded list of
// failed names is kept for the process; an exception while creating adds the name and passes on).
std::unique_ptr<TQzObject> CreateObjectForExtension(TQzRTFDataCollection* doc, std::string_view name);
// An object read from an object stream (class name, properties, extension, data); reports its
// tag, size and name. nullptr when the class is unknown or anything fails.
std::unique_ptr<TQzObject> CreateObjectFromStream(TQzRTFDataCollection* doc, std::string_view stream, int& tag,
                                                  int& height, int& width, std::u16string& name);
// An object for a file: by its extension; loaded unless linkOnly (then only the stream name is set).
std::unique_ptr<TQzObject> CreateObjectFromFile(TQzRTFDataCollection* doc, const std::string& fileName, bool linkOnly);

// The class name at the start of an object stream; empty when the stream does not start with one.
std::string QzObjectStreamClassName(std::string_view stream);

// What the RTF writer tells an object that writes itself.
struct TQzRTFObjectWriteContext {
    const TQzTextObj* TextObj = nullptr;  // the text object that shows the object
    bool AllowBinary = false;             // data may go as \bin instead of hex
    bool AlwaysEmbed = false;             // the writer embeds linked files
    bool AlwaysEmbedFilesInRTF = false;   // the store option soAlwaysEmbedFilesInRTF
    bool NoCompression = false;           // pictures are written as bitmaps, never re-encoded
    std::u16string LinkedToFile;          // write a link to this file instead of the data
};

class TQzObject {
public:
    explicit TQzObject(TQzRTFDataCollection* doc);
    // Leaves its owner's list (when the list is not the one destroying it) and frees its data.
    virtual ~TQzObject();
    TQzObject(const TQzObject&) = delete;
    TQzObject& operator=(const TQzObject&) = delete;

    // The registry entry of the object's class (name and constructor).
    virtual const TQzObjectClass& Class() const { return QzBaseObjectClass(); }
    std::string ClassName() const { return Class().ClassName; }

    // --- virtual operations (base behaviour in the comments)
    virtual void Initialize();  // clears OLE streams; resolution 96 x 96
    // A new object of the same class for doc (this object's document when null) with this
    // object's properties and data; nullptr when copying fails.
    virtual std::unique_ptr<TQzObject> CreateCopy(TQzRTFDataCollection* doc) const;
    virtual TQzRTFDataBlock* GetRTFDataBlock() const { return nullptr; }
    virtual int GetMinHeight(int def) const { return def; }
    virtual int GetMinWidth(int def) const { return def; }
    virtual void Clear() {}
    virtual TQzObjectStates GetState() const { return 0; }
    virtual std::string WritePlaceHolderStr() const { return {}; }
    virtual void Compress() {}
    virtual void SetObjProp(int id, int value) { (void)id, (void)value; }
    virtual int GetObjProp(int id) const { return (void)id, 0; }
    virtual bool GetDefaultWH(int& w, int& h) const { return (void)w, (void)h, false; }
    virtual bool IsEmpty() const { return false; }
    virtual bool ClearSubImages() { return false; }
    // The base frees sub and answers false.
    virtual bool AddSubImage(std::u16string_view name, std::unique_ptr<TQzObject> sub) { return (void)name, (void)sub, false; }
    // Natural size in twips (0 x 0 here); physical: without fitting into the page.
    virtual void GetContentsWH(int& w, int& h, bool physical) const { (void)physical, w = 0, h = 0; }
    // Natural size in pixels (0 x 0 without picture).
    virtual void GetContentsWHPix(int& w, int& h) const { w = 0, h = 0; }
    int ContentsWidth() const;
    int ContentsHeight() const;
    virtual bool Edit() { return false; }
    virtual int SelectAll() { return 0; }
    virtual bool IsAnimated() const { return false; }
    virtual bool IsTransparent() const { return FTransparent; }
    // Paints the object into dest (layout pixels of the canvas); textObj is the text object that
    // shows it (may be null). The base paints nothing.
    virtual void Paint(ICanvas& canvas, const RectF& dest, const TQzTextObj* textObj, TQzTextObjectPaintModes mode) {
        (void)canvas, (void)dest, (void)textObj, (void)mode;
    }
    virtual bool CanSaveAsRTF(bool& allowBinary) const { return (void)allowBinary, false; }
    // Loads the object's data from bytes (the whole view); false when nothing was loaded.
    virtual bool LoadFromStream(std::string_view source) { return (void)source, false; }
    bool LoadFromString(std::string_view source) { return LoadFromStream(source); }
    // Reads the file (its extension, without dot, becomes the object's) and loads it; false on
    // any failure.
    bool LoadFromFile(const std::string& fileName);
    // Appends the object's data to dest; false when nothing was written.
    virtual bool SaveToStream(std::string& dest) { return (void)dest, false; }
    // Writes the object's RTF form to out (pictures, shapes); ctx.TextObj is the text object that
    // shows it. The base writes nothing and answers false.
    virtual bool WriteRTFData(std::string& out, const TQzRTFObjectWriteContext& ctx) { return (void)out, (void)ctx, false; }
    virtual void WriteRTFDataEnd(std::string& out, const TQzRTFObjectWriteContext& ctx) { (void)out, (void)ctx; }
    virtual std::string CurrentExt() const { return "???"; }
    // True when the upper-cased extension contains the upper-cased argument.
    bool DataIs(std::string_view fileExtension) const;
    // The stored data (empty for the base class).
    virtual std::string_view Data() const { return {}; }
    // A line for model dumps (class, extension, data size and a checksum of the bytes).
    virtual std::string DumpText() const;

    // --- published properties (the ones an object stream carries)
    const std::u16string& CustomHTMLWriteAttribute() const { return FCustomHTMLWriteAttribute; }
    void SetCustomHTMLWriteAttribute(std::u16string_view v) { FCustomHTMLWriteAttribute = v; }
    int WidthTW() const { return FWidthTW; }
    void SetWidthTW(int v) { FWidthTW = v; }
    int HeightTW() const { return FHeightTW; }
    void SetHeightTW(int v) { FHeightTW = v; }
    TQzObjectWriteRTFMode WriteRTFMode() const { return FWriteRTFMode; }
    void SetWriteRTFMode(TQzObjectWriteRTFMode m) { FWriteRTFMode = m; }
    const std::u16string& StreamName() const { return FStreamName; }
    void SetStreamName(std::u16string_view v) { FStreamName = v; }
    const std::u16string& Extra() const { return FExtraString; }
    void SetExtra(std::u16string_view v) { FExtraString = v; }
    const std::u16string& ObjName() const { return FObjName; }
    void SetObjName(std::u16string_view v) { FObjName = v; }
    int ObjTag() const { return FObjTag; }
    void SetObjTag(int v) { FObjTag = v; }
    bool UsePageWidth() const { return FUsePageWidth; }
    void SetUsePageWidth(bool v) { FUsePageWidth = v; }

    // --- other properties
    TQzRTFDataCollection* ParentDataCollection() const { return FDataCollection; }
    const std::string& FileExtension() const { return FFileExtension; }
    // Stores the extension without a leading "." (upper case is the caller's choice).
    void SetFileExtension(std::string_view ext);
    const std::string& CreatedForClassName() const { return FCreatedForClassName; }
    void SetCreatedForClassName(std::string_view v) { FCreatedForClassName = v; }
    int Rotation() const { return fRotation; }
    // Stored in 0..359 (-90 becomes 270, 725 becomes 5); a change asks the views to repaint.
    void SetRotation(int degrees);
    const std::u16string& URL() const { return FURL; }
    void SetURL(std::u16string_view v) { FURL = v; }
    bool LoadStreamDone() const { return FLoadStreamDone; }
    // Fits WidthTW x HeightTW (or the natural size) into w x h, keeping the aspect ratio.
    void ScaleWH(int w, int h, bool useContentsSize);
    // The name becomes "_AUTO_" + the document's next running number that names no block.
    void MakeUniqueName();

    // --- shape parameters ("name=value" lines; names compared without regard to case)
    std::u16string GetShapeParamValue(std::u16string_view name, std::u16string_view def) const;
    bool HasShapeParam(std::u16string_view name) const;
    void SetShapeParamValue(std::u16string_view name, std::u16string_view value);
    const std::vector<std::u16string>* ShapeParam() const { return FShapeParam.get(); }
    void SetShapeParam(const std::vector<std::u16string>* lines);

    // --- object stream
    // Appends the object stream: marker, class name, properties, extension and data (only the
    // extension's four zero bytes for a linked object unless embedAlways).
    void SaveVCL(std::string& out, bool embedAlways = false);
    // Reads an object stream (or raw data of the object's format when it does not start with this
    // class's name); createNewName gives the object a unique name.
    void LoadVCL(std::string_view data, bool createNewName);
    // Hooks around loading and saving an object stream, and after loading.
    virtual void BeforeSaveStream() {}
    virtual void AfterSaveStream() {}
    virtual void BeforeLoadStream() {}
    virtual void AfterLoadStream() {}
    virtual void Loaded() {}

    // --- OLE data
    void AddOLEStream(std::string_view objClassName, TQzObjectDataStream data);
    const TQzObjectDataStream* GetOLEData(std::string_view objClassName) const;
    void DeleteOLEData(std::string_view objClassName);
    void ClearOLEStreams() { FOLEStreams.clear(); }
    int OLEStreamCount() const { return static_cast<int>(FOLEStreams.size()); }
    // Reads RTF object data (a run of OLE 1.0 headers with data); answers whether a stream was found.
    bool ReadRTFOLE(std::string_view data);
    // Writes every stream with data and class name as an OLE 1.0 header and its data; asHex gives
    // the hexadecimal text form. Answers whether anything was written.
    bool SaveRTFOLE(std::string& out, bool asHex) const;
    // The native records (52 bytes and the data each); asHex writes them as hex digits.
    bool SaveOLEBinary(std::string& out, bool asHex) const;
    // Reads native records until fewer than 52 bytes remain, a magic number is wrong or data would
    // run past the end; answers whether a stream was read.
    bool LoadOLEBinary(std::string_view data);

    // The list that owns the object (set by TQzReferencedObjects); null while unowned.
    const class TQzReferencedObjects* OwnedBy() const { return FOwnerList; }

    bool FOnLoadStreamActive = false;  // the document's load event runs for this object
    int FCanvasXRes = 96, FCanvasYRes = 96;
    bool FSavingBinary = false;
    bool FTransparent = false;
    std::uint32_t FPaintOptions = 0;
    bool _AllowFrame = true;
    bool _DisablePDFDirectEmbedding = false;

protected:
    // The published properties as a property stream, and one property read back (unknown ones
    // are skipped).
    virtual void WriteProperties(TQzPropertyWriter& w) const;
    virtual void ReadProperty(const TQzProperty& p);
    // Reads the property part at data[pos]; moves pos behind it. Errors are ignored (pos then
    // points behind what could be read, or stays when nothing could).
    void ReadPropertyPart(std::string_view data, std::size_t& pos);
    // Step 4 of reading an object stream: the data after the extension, or the linked file.
    void LoadStreamRest(std::string_view rest);

    TQzRTFDataCollection* FDataCollection;  // not owned
    std::string FCreatedForClassName;
    std::string FFileExtension;
    std::u16string FStreamName, FURL, FFileName, FExtraString, FCustomHTMLWriteAttribute, FObjName;
    std::u16string FLocationURL;
    int FObjTag = 0;
    bool FUsePageWidth = false;
    bool FLoadStreamDone = false;
    int FWidthTW = 0, FHeightTW = 0;  // twips
    TQzObjectWriteRTFMode FWriteRTFMode = wobAutomatic;
    int fRotation = 0;                // 0..359

private:
    friend class TQzReferencedObjects;
    friend std::unique_ptr<TQzObject> CreateObjectFromStream(TQzRTFDataCollection*, std::string_view, int&, int&, int&,
                                                             std::u16string&);
    class TQzReferencedObjects* FOwnerList = nullptr;  // the list holding the object
    std::vector<std::pair<std::string, TQzObjectDataStream>> FOLEStreams;
    std::unique_ptr<std::vector<std::u16string>> FShapeParam;
};

// A referenced-object list: owns the embedded objects that text objects of a document (or of the
// documents sharing props) refer to.
class TQzReferencedObjects {
public:
    TQzReferencedObjects() = default;
    ~TQzReferencedObjects();
    TQzReferencedObjects(const TQzReferencedObjects&) = delete;
    TQzReferencedObjects& operator=(const TQzReferencedObjects&) = delete;

    // Takes the object (nothing for null); answers it.
    TQzObject* Add(std::unique_ptr<TQzObject> obj);
    bool Contains(const TQzObject* obj) const;
    // Gives the object up (null when it is not in the list).
    std::unique_ptr<TQzObject> Remove(TQzObject* obj);
    int Count() const { return static_cast<int>(FItems.size()); }
    TQzObject* Item(int i) const { return FItems[static_cast<std::size_t>(i)].get(); }
    void Clear();

private:
    std::vector<std::unique_ptr<TQzObject>> FItems;
};

// The list that owns the embedded objects of doc's text objects (the props' list with
// qzfStoreQzObjectsInRTFDataProps); nullptr without document or, in that mode, without props
// (reported as "TQzRTFProps was not assigned!").
TQzReferencedObjects* QzOwningObjectList(TQzRTFDataCollection* doc);

}  // namespace lumvex
