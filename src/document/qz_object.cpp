// TQzObject: registry, factory, copying, names, shape parameters, the object stream and OLE data.
#include "document/qz_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include "base/property_stream.h"
#include "base/unicode.h"
#include "document/document.h"
#include "document/rtf_props.h"
#include "document/text_obj.h"

namespace lumvex {

namespace {

// Only a-z are changed. All other bytes, UTF-8 sequences included, stay as they are.
std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// The length check comes first, so strings of different lengths are never copied.
bool SameNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && UpperAscii(a) == UpperAscii(b); }

// Only one leading dot is removed: "..png" becomes ".png".
std::string_view NoDot(std::string_view s) { return !s.empty() && s.front() == '.' ? s.substr(1) : s; }

// Little-endian: the low byte comes first.
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// Little-endian, four bytes, lowest first.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Reads four bytes at pos as little-endian. Example: 01 05 00 00 gives 0x0501. There is no bounds
// check, so the caller must ensure that pos + 4 <= d.size().
std::uint32_t GetU32(std::string_view d, std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[pos + static_cast<std::size_t>(i)]);
    return v;
}

constexpr char kHexDigits[] = "0123456789abcdef";
// Each byte becomes two lowercase hex digits, high nibble first. Example: 0x0A gives "0a".
void PutHex(std::string& out, std::string_view bytes) {
    for (unsigned char b : bytes) {
        out.push_back(kHexDigits[b >> 4]);
        out.push_back(kHexDigits[b & 15]);
    }
}

// ---------------------------------------------------------------- registry

struct TRegistry {
    std::mutex Lock;  // guards the failure list; the class list is filled at start-up
    // Order matters. A match on the class name wins first, and among extension matches the last
    // registered class wins.
    std::vector<const TQzObjectClass*> Classes;
    // The class returned for an empty name. It may be null.
    const TQzObjectClass* DefaultImage = nullptr;
    std::set<std::string> Failed;  // upper-cased names whose creation raised
};

TRegistry& Registry() {
    // A function-local static, built on first use.
    static TRegistry r;
    return r;
}

// The failure list holds at most this many names of at most this length: a hostile file cannot
// grow it without bound.
constexpr std::size_t kMaxFailedNames = 64;
constexpr std::size_t kMaxFailedNameLength = 100;

// The base class claims only its own class name, never a file extension.
bool BaseUseForExtension(std::string_view ext) { return SameNoCase(ext, "TQzObject"); }
std::unique_ptr<TQzObject> BaseCreate(TQzRTFDataCollection* doc) { return std::make_unique<TQzObject>(doc); }
// kBaseClass is not in the Classes list. GetQzObjectForExtension reaches it only as the last
// fallback.
const TQzObjectClass kBaseClass{"TQzObject", &BaseUseForExtension, &BaseCreate};

}  // namespace

void RegisterQzObject(const TQzObjectClass* cls) {
    // A null class is ignored. Registering the same class twice adds it twice.
    if (cls) Registry().Classes.push_back(cls);
}

void UnRegisterQzObject(const TQzObjectClass* cls) {
    auto& v = Registry().Classes;
    // Every entry equal to cls is removed. Names already recorded in the failure list stay there.
    v.erase(std::remove(v.begin(), v.end(), cls), v.end());
    if (Registry().DefaultImage == cls) Registry().DefaultImage = nullptr;
}

void SetQzDefaultImageClass(const TQzObjectClass* cls) { Registry().DefaultImage = cls; }

const TQzObjectClass& QzBaseObjectClass() { return kBaseClass; }

const TQzObjectClass* GetQzObjectForExtension(TQzRTFDataCollection* doc, std::string_view extOrClassName) {
    (void)doc;
    // One leading dot is dropped, so ".png" and "png" are looked up alike.
    const std::string_view name = NoDot(extOrClassName);
    const TRegistry& r = Registry();
    // An empty name, such as a file without an extension, yields the default image class.
    if (name.empty()) return r.DefaultImage;
    // An exact class name match, without regard to case, takes precedence over any extension
    // match.
    for (const TQzObjectClass* c : r.Classes)
        if (SameNoCase(name, c->ClassName)) return c;
    const TQzObjectClass* found = nullptr;
    // The loop does not stop at the first match, so the last registered class claiming the
    // extension is chosen.
    for (const TQzObjectClass* c : r.Classes)
        if (c->UseForExtension && c->UseForExtension(name)) found = c;
    if (found) return found;
    return BaseUseForExtension(name) ? &kBaseClass : nullptr;
}

std::unique_ptr<TQzObject> CreateObjectForExtension(TQzRTFDataCollection* doc, std::string_view name) {
    TRegistry& r = Registry();
    // The key is the first kMaxFailedNameLength characters, upper-cased. Names that agree in those
    // characters share one failure entry.
    const std::string key = UpperAscii(name.substr(0, kMaxFailedNameLength));
    const TQzObjectClass* cls = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.Lock);
        // A name whose creation raised once is never tried again. The call yields null instead.
        if (r.Failed.count(key)) return nullptr;
        cls = GetQzObjectForExtension(doc, name);
    }
    if (!cls) return nullptr;
    try {
        // Create runs outside the lock.
        std::unique_ptr<TQzObject> obj = cls->Create(doc);
        // The requested name is recorded, not the class name.
        if (obj) obj->SetCreatedForClassName(name);
        return obj;
    } catch (...) {
        std::lock_guard<std::mutex> lock(r.Lock);
        // Once kMaxFailedNames names are recorded, further failures are not remembered. The
        // exception is rethrown in either case.
        if (r.Failed.size() < kMaxFailedNames) r.Failed.insert(key);
        throw;
    }
}

// ---------------------------------------------------------------- TQzObject

TQzObject::TQzObject(TQzRTFDataCollection* doc) : FDataCollection(doc) {}

// While the object is still listed, Remove takes its unique_ptr out of the list, and release()
// keeps that pointer from deleting the object a second time.
TQzObject::~TQzObject() {
    // The list that is being cleared has already let go of the object.
    if (FOwnerList) (void)FOwnerList->Remove(this).release();
}

void TQzObject::Initialize() {
    FOLEStreams.clear();
    // Both canvas resolutions are reset to 96, and all OLE streams are dropped.
    FCanvasXRes = FCanvasYRes = 96;
}

std::unique_ptr<TQzObject> TQzObject::CreateCopy(TQzRTFDataCollection* doc) const {
    // The copy is made by this object's own class, in doc when given, or else in this object's
    // collection.
    std::unique_ptr<TQzObject> c = Class().Create(doc ? doc : FDataCollection);
    if (!c) return nullptr;
    // Properties through the property stream, then the data through the object's own format.
    TQzPropertyWriter w;
    // Properties are written to a property stream and read back by the copy, so the copy sees
    // exactly what the object stream would hold.
    WriteProperties(w);
    const std::string props = w.Finish();
    std::size_t pos = 0;
    c->ReadPropertyPart(props, pos);
    std::string data;
    // SaveToStream is not const, hence the cast. The data is loaded only when saving succeeds, and
    // the extension is set first so the load sees it.
    if (const_cast<TQzObject*>(this)->SaveToStream(data)) {
        c->SetFileExtension(FFileExtension);
        c->LoadFromStream(data);
    }
    // These fields are set after the load, so they override anything LoadFromStream may have set.
    c->FFileExtension = FFileExtension;
    c->FCreatedForClassName = FCreatedForClassName;
    c->fRotation = fRotation;
    c->FTransparent = FTransparent;
    c->FURL = FURL;
    c->FOLEStreams = FOLEStreams;
    // The shape parameters are copied deeply. If the source has none, the copy's are left as its
    // class created them.
    if (FShapeParam) c->FShapeParam = std::make_unique<std::vector<std::u16string>>(*FShapeParam);
    c->FLoadStreamDone = FLoadStreamDone;
    return c;
}

int TQzObject::ContentsWidth() const {
    int w = 0, h = 0;
    // Both sizes are computed on each call, and only the width is kept.
    GetContentsWH(w, h, false);
    return w;
}

int TQzObject::ContentsHeight() const {
    int w = 0, h = 0;
    // Both sizes are computed on each call, and only the height is kept.
    GetContentsWH(w, h, false);
    return h;
}

bool TQzObject::LoadFromFile(const std::string& fileName) {
    try {
        std::ifstream f(fileName, std::ios::binary);
        if (!f) return false;
        f.seekg(0, std::ios::end);
        // The size is found by seeking to the end of the file.
        const std::streamoff size = f.tellg();
        // A failed tellg (negative) or a file above QzMaxObjectDataBytes is refused before any
        // bytes are read.
        if (size < 0 || static_cast<std::uint64_t>(size) > QzMaxObjectDataBytes) return false;
        f.seekg(0);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        // An empty file skips the read and is loaded as empty data.
        if (size > 0 && !f.read(bytes.data(), size)) return false;
        const std::size_t slash = fileName.find_last_of('/');
        const std::size_t dot = fileName.rfind('.');
        // The extension counts only when the last dot comes after the last '/': "/a.b/file" has
        // none. Only '/' is treated as a separator.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            SetFileExtension(UpperAscii(fileName.substr(dot + 1)));
        return LoadFromStream(bytes);
    } catch (...) {
        // Any exception, from allocation or from the loader, turns into false.
        return false;
    }
}

bool TQzObject::DataIs(std::string_view fileExtension) const {
    // A substring test that ignores case. Example: the extension "JPEG" matches "PEG", and an
    // empty query always matches.
    return UpperAscii(FFileExtension).find(UpperAscii(fileExtension)) != std::string::npos;
}

std::string TQzObject::DumpText() const {
    const std::string_view d = Data();
    // A 64-bit FNV-1a hash over the data bytes.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : d) h = (h ^ c) * 1099511628211ull;
    char hash[17];
    // Written as 16 hex digits, the most significant digit first.
    for (int i = 15; i >= 0; --i, h >>= 4) hash[i] = kHexDigits[h & 15];
    hash[16] = 0;
    std::string r = ClassName();
    if (!FFileExtension.empty()) r += " ext " + FFileExtension;
    r += " bytes " + std::to_string(d.size());
    // The hash appears only for non-empty data, and the size only when either dimension is
    // non-zero.
    if (!d.empty()) r += std::string(" fnv ") + hash;
    if (FWidthTW || FHeightTW) r += " size " + std::to_string(FWidthTW) + "x" + std::to_string(FHeightTW);
    if (!FObjName.empty()) r += " name " + Utf16ToUtf8(FObjName);
    if (fRotation) r += " rotation " + std::to_string(fRotation);
    return r;
}

// The extension is stored without its leading dot and in its given case.
void TQzObject::SetFileExtension(std::string_view ext) { FFileExtension = std::string(NoDot(ext)); }

void TQzObject::SetRotation(int degrees) {
    // Modulo first, so a hostile value never loops.
    int v = degrees % 360;
    // C++ % keeps the sign, so -90 % 360 is -90, which is moved here to 270.
    if (v < 0) v += 360;
    // An unchanged angle sends no repaint message.
    if (v == fRotation) return;
    fRotation = v;
    if (FDataCollection) FDataCollection->BroadcastToEngines(qzmsgRepaint);
}

void TQzObject::ScaleWH(int w, int h, bool useContentsSize) {
    int cw = FWidthTW, ch = FHeightTW;
    if (useContentsSize) GetContentsWH(cw, ch, true);
    // The object is fit inside w by h while keeping its aspect ratio. Example: contents 2000x1000
    // in a 500x500 box give fx 4, fy 2, f 4, so the result is 500x250. A box larger than the
    // contents scales the object up. A limit of 0 or below leaves that axis at factor 1.
    const double fx = w > 0 ? static_cast<double>(cw) / w : 1.0;
    const double fy = h > 0 ? static_cast<double>(ch) / h : 1.0;
    const double f = std::max(fx, fy);
    // f is at most 0 only when the chosen size is zero or negative on both axes. Nothing changes
    // then.
    if (f <= 0) return;
    // Each side is rounded and clamped into 0..INT32_MAX.
    auto scaled = [f](int v) {
        return static_cast<int>(std::clamp<double>(std::round(v / f), 0.0, static_cast<double>(INT32_MAX)));
    };
    FWidthTW = scaled(cw);
    FHeightTW = scaled(ch);
}

void TQzObject::MakeUniqueName() {
    if (!FDataCollection) return;
    // Bounded: each step names a new number, and only as many numbers can be taken as there are blocks.
    for (int guard = 0; guard <= FDataCollection->BlockCount() + 1; ++guard) {
        // The counter lives in the collection and stays raised even when the name proves taken, so
        // later calls do not retry the same numbers.
        ++FDataCollection->_FAutoNr;
        const std::u16string name = u"_AUTO_" + Utf8ToUtf16(std::to_string(FDataCollection->_FAutoNr));
        if (!FDataCollection->FindAnyName(name)) {
            // If every try is taken, the name is left unchanged.
            FObjName = name;
            return;
        }
    }
}

// ---------------------------------------------------------------- shape parameters

namespace {

bool ParamNameIs(std::u16string_view line, std::u16string_view name) {
    // Lines have the form name=value. Only the text before the first '=' is compared, without
    // regard to case, and a line without '=' never matches.
    const std::size_t eq = line.find(u'=');
    return eq != std::u16string_view::npos && QzSameTextNoCase(line.substr(0, eq), name);
}

}  // namespace

std::u16string TQzObject::GetShapeParamValue(std::u16string_view name, std::u16string_view def) const {
    if (FShapeParam)
        for (const std::u16string& l : *FShapeParam)
            if (ParamNameIs(l, name)) return l.substr(l.find(u'=') + 1);
    return std::u16string(def);
}

bool TQzObject::HasShapeParam(std::u16string_view name) const {
    if (FShapeParam)
        for (const std::u16string& l : *FShapeParam)
            if (ParamNameIs(l, name)) return true;
    return false;
}

void TQzObject::SetShapeParamValue(std::u16string_view name, std::u16string_view value) {
    // The list is created on first use. The first line with the same name is replaced, or else the
    // new line is appended.
    if (!FShapeParam) FShapeParam = std::make_unique<std::vector<std::u16string>>();
    std::u16string line = std::u16string(name) + u"=" + std::u16string(value);
    for (std::u16string& l : *FShapeParam)
        if (ParamNameIs(l, name)) {
            l = std::move(line);
            return;
        }
    FShapeParam->push_back(std::move(line));
}

void TQzObject::SetShapeParam(const std::vector<std::u16string>* lines) {
    // A null list removes all shape parameters. Otherwise the lines are copied.
    if (lines) FShapeParam = std::make_unique<std::vector<std::u16string>>(*lines);
    else FShapeParam.reset();
}

// ---------------------------------------------------------------- object stream

void TQzObject::WriteProperties(TQzPropertyWriter& w) const {
    // These names must match ReadProperty exactly, including the lowercase "objname". CreateCopy
    // relies on the two agreeing.
    w.WriteString("CustomHTMLWriteAttribute", Utf16ToUtf8(FCustomHTMLWriteAttribute));
    w.WriteInt("WidthTW", FWidthTW);
    w.WriteInt("HeightTW", FHeightTW);
    w.WriteInt("WriteRTFMode", FWriteRTFMode);
    w.WriteString("StreamName", Utf16ToUtf8(FStreamName));
    w.WriteString("Extra", Utf16ToUtf8(FExtraString));
    w.WriteString("objname", Utf16ToUtf8(FObjName));
    w.WriteInt("ObjTag", FObjTag);
    w.WriteBool("UsePageWidth", FUsePageWidth);
}

void TQzObject::ReadProperty(const TQzProperty& p) {
    // A property of an unexpected type raises inside As...; the caller ignores it and goes on.
    const std::string& n = p.Name;
    // Names are compared with case, and an unknown name is ignored.
    if (n == "CustomHTMLWriteAttribute") FCustomHTMLWriteAttribute = Utf8ToUtf16(p.AsString());
    else if (n == "WidthTW") FWidthTW = p.AsInt();
    else if (n == "HeightTW") FHeightTW = p.AsInt();
    else if (n == "WriteRTFMode") {
        const int m = p.AsInt();
        // A stored mode outside wobAutomatic..wobBoth falls back to wobAutomatic.
        FWriteRTFMode = m >= wobAutomatic && m <= wobBoth ? static_cast<TQzObjectWriteRTFMode>(m) : wobAutomatic;
    } else if (n == "StreamName") FStreamName = Utf8ToUtf16(p.AsString());
    else if (n == "Extra") FExtraString = Utf8ToUtf16(p.AsString());
    else if (n == "objname") FObjName = Utf8ToUtf16(p.AsString());
    else if (n == "ObjTag") FObjTag = p.AsInt();
    else if (n == "UsePageWidth") FUsePageWidth = p.AsBool();
}

void TQzObject::ReadPropertyPart(std::string_view data, std::size_t& pos) {
    // A position past the end reads nothing.
    if (pos > data.size()) return;
    try {
        // Three levels of catch: the inner one skips a single property, the middle one stops a
        // damaged list, and the outer one handles data with no property part at all.
        TQzPropertyReader r(data.substr(pos));
        TQzProperty p;
        try {
            while (r.Next(p)) {
                try {
                    ReadProperty(p);
                } catch (const Error&) {
                    // a property of another type: skipped
                }
            }
            // pos advances only when the list ends cleanly, and then by exactly the bytes the
            // reader consumed.
            pos += r.Position();
        } catch (const Error&) {
            // a damaged list: what was read stays; the rest of the stream cannot be found
            pos = data.size();
        }
    } catch (const Error&) {
        // no property part (no signature): nothing is consumed
    }
}

std::string QzObjectStreamClassName(std::string_view s) {
    // The header is a 16-bit marker, a 16-bit length n that counts the name plus its terminating
    // zero, and then n bytes. Everything is little-endian.
    if (s.size() < 4) return {};
    const unsigned marker = static_cast<unsigned char>(s[0]) | (static_cast<unsigned char>(s[1]) << 8);
    const unsigned n = static_cast<unsigned char>(s[2]) | (static_cast<unsigned char>(s[3]) << 8);
    // n must lie between 1 and QzMaxObjectClassName + 1 and must fit in s. Example: a length of 10
    // followed by "TQzObject" and a zero gives "TQzObject".
    if (marker != QzObjectStreamMarker || n < 1 || n > QzMaxObjectClassName + 1 || s.size() < 4 + n) return {};
    std::string name(s.substr(4, n - 1));
    const std::size_t z = name.find('\0');
    // The name is cut at its first zero byte.
    if (z != std::string::npos) name.resize(z);
    return name;
}

void TQzObject::SaveVCL(std::string& out, bool embedAlways) {
    BeforeSaveStream();
    // The name is cut to QzMaxObjectClassName so that QzObjectStreamClassName accepts its length.
    std::string name = ClassName().substr(0, QzMaxObjectClassName);
    PutU16(out, QzObjectStreamMarker);
    PutU16(out, static_cast<std::uint16_t>(name.size() + 1));
    out += name;
    out.push_back('\0');
    TQzPropertyWriter w;
    WriteProperties(w);
    out += w.Finish();
    const bool ignoreNames = FDataCollection && FDataCollection->FQzIgnoreObjStreamNames;
    // Data is embedded when there is no stream name, when the collection ignores stream names, or
    // when embedAlways is set. Otherwise four zero bytes mark a linked object.
    if (FStreamName.empty() || ignoreNames || embedAlways) {
        FFileExtension = CurrentExt();
        // The extension is cut to 3 characters and padded with zeros to a 4-byte field. An empty
        // extension becomes four zeros, which reads back as none.
        std::string ext = FFileExtension.substr(0, 3);
        ext.resize(4, '\0');
        out += ext;
        // FSavingBinary is set while SaveToStream runs and is cleared even when it raises.
        FSavingBinary = true;
        try {
            SaveToStream(out);
        } catch (...) {
            FSavingBinary = false;
            throw;
        }
        FSavingBinary = false;
    } else {
        out.append(4, '\0');
    }
    // Reached only when saving did not raise.
    AfterSaveStream();
}

void TQzObject::LoadStreamRest(std::string_view rest) {
    // The extension read from the stream is preferred, and CurrentExt fills in when there is none.
    std::string ext = FFileExtension.empty() ? CurrentExt() : FFileExtension;
    if (ext == "???") ext.clear();
    // A linked object's stream ends after its extension: its data comes from the file.
    const bool linkedWithoutData = rest.empty() && FFileExtension.empty() && !FStreamName.empty();
    // Data is loaded whenever an extension is known, unless the object is linked and carries no
    // data.
    if (!ext.empty() && !linkedWithoutData) {
        LoadFromStream(rest);
        FLoadStreamDone = true;
    } else if (!FStreamName.empty()) {
        if (FDataCollection && FDataCollection->FQzIgnoreObjStreamNames) {
            // When stream names are ignored, a linked object counts as loaded without any data.
            FLoadStreamDone = true;
        } else if (!FLoadStreamDone && !FOnLoadStreamActive && FDataCollection && FDataCollection->OnTextObjectLoadStream) {
            FOnLoadStreamActive = true;
            try {
                FDataCollection->OnTextObjectLoadStream(*this, FStreamName, FLoadStreamDone);
            } catch (...) {
                FOnLoadStreamActive = false;
                throw;
            }
            FOnLoadStreamActive = false;
        }
    } else {
        // Neither data nor a stream name, so there is nothing to load.
        FLoadStreamDone = true;
    }
}

void TQzObject::LoadVCL(std::string_view data, bool createNewName) {
    BeforeLoadStream();
    std::size_t pos = 0;
    const std::string name = QzObjectStreamClassName(data);
    // The header is parsed only when its class name matches this object's class. Otherwise pos
    // stays 0 and all of data is passed on as raw object data.
    if (!name.empty() && SameNoCase(name, ClassName())) {
        // pos moves past the marker, the length field and the name bytes.
        pos = 4 + (static_cast<unsigned char>(data[2]) | (static_cast<unsigned char>(data[3]) << 8));
        ReadPropertyPart(data, pos);
        if (pos + 4 <= data.size()) {
            std::string ext(data.substr(pos, 4));
            // The 4-byte extension field is cut at its first zero.
            ext.resize(std::strlen(ext.c_str()));
            FFileExtension = ext;
            pos += 4;
        } else {
            // With no room for the extension field, the rest is empty.
            pos = data.size();
        }
    }
    // The new name is made before the data loads and before Loaded runs.
    if (createNewName) MakeUniqueName();
    LoadStreamRest(data.substr(pos));
    Loaded();
}

std::unique_ptr<TQzObject> CreateObjectFromStream(TQzRTFDataCollection* doc, std::string_view stream, int& tag,
                                                  int& height, int& width, std::u16string& name) {
    const std::string cls = QzObjectStreamClassName(stream);
    // Without a valid header there is no class to create, so the result is null.
    if (cls.empty()) return nullptr;
    try {
        std::unique_ptr<TQzObject> obj;
        if (SameNoCase(cls, "TQzOHorzLine")) {
            // A horizontal line is kept as a plain object that remembers the class name.
            obj = std::make_unique<TQzObject>(doc);  // a placeholder that keeps the name
            obj->SetCreatedForClassName(cls);
        } else {
            obj = CreateObjectForExtension(doc, cls);
            // These older image class names are tried as extensions, and only when no class of
            // that name exists.
            static constexpr std::pair<std::string_view, std::string_view> kOld[] = {
                {"TQzOJpgImage", "JPEG"}, {"TQzOGifImage", "GIF"}, {"TQzOPngImage", "PNG"}};
            for (const auto& [old, ext] : kOld)
                if (!obj && SameNoCase(cls, old)) obj = CreateObjectForExtension(doc, ext);
        }
        if (!obj) return nullptr;
        // The header is known valid here because cls is non-empty.
        std::size_t pos = 4 + (static_cast<unsigned char>(stream[2]) | (static_cast<unsigned char>(stream[3]) << 8));
        obj->ReadPropertyPart(stream, pos);
        // The out parameters come from the properties and are set before the data loads. If a
        // later step raises, they stay set even though null is returned.
        tag = obj->ObjTag();
        name = obj->ObjName();
        width = obj->WidthTW();
        height = obj->HeightTW();
        if (pos + 4 <= stream.size()) {
            std::string ext(stream.substr(pos, 4));
            ext.resize(std::strlen(ext.c_str()));
            obj->FFileExtension = ext;
            pos += 4;
        } else {
            pos = stream.size();
        }
        obj->LoadStreamRest(stream.substr(pos));
        obj->Loaded();
        return obj;
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<TQzObject> CreateObjectFromFile(TQzRTFDataCollection* doc, const std::string& fileName, bool linkOnly) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.rfind('.');
    // The extension is the text after the last dot when that dot comes after the last '/'. An
    // empty extension selects the default image class.
    const std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? fileName.substr(dot + 1) : "";
    std::unique_ptr<TQzObject> obj;
    try {
        obj = CreateObjectForExtension(doc, ext);
    } catch (...) {
        return nullptr;
    }
    if (!obj) return nullptr;
    // Sizes are zeroed so that a successful load can fill them from the contents size.
    obj->SetWidthTW(0);
    obj->SetHeightTW(0);
    if (linkOnly) {
        // A link stores the file name as the stream name and reads no data.
        obj->SetStreamName(Utf8ToUtf16(fileName));
        return obj;
    }
    // When loading fails the object is still returned, with size 0x0.
    if (obj->LoadFromFile(fileName)) {
        int w = 0, h = 0;
        obj->GetContentsWH(w, h, false);
        if (obj->WidthTW() == 0) obj->SetWidthTW(w);
        if (obj->HeightTW() == 0) obj->SetHeightTW(h);
    }
    return obj;
}

// ---------------------------------------------------------------- OLE data

void TQzObject::AddOLEStream(std::string_view objClassName, TQzObjectDataStream data) {
    // Appends without a check, so two streams may share a name. GetOLEData and DeleteOLEData act
    // on the first one.
    FOLEStreams.emplace_back(std::string(objClassName), std::move(data));
}

const TQzObjectDataStream* TQzObject::GetOLEData(std::string_view objClassName) const {
    for (const auto& [n, s] : FOLEStreams)
        if (n == objClassName) return &s;
    return nullptr;
}

void TQzObject::DeleteOLEData(std::string_view objClassName) {
    // Only the first stream with that name is removed.
    for (auto it = FOLEStreams.begin(); it != FOLEStreams.end(); ++it)
        if (it->first == objClassName) {
            FOLEStreams.erase(it);
            return;
        }
}

bool TQzObject::ReadRTFOLE(std::string_view d) {
    FOLEStreams.clear();
    bool found = false;
    std::size_t pos = 0;
    // Each header: version, format, name length, name, two reserved values, data size, data.
    while (d.size() - pos >= 24) {
        // The loop stops at the first record whose first field is not 0x0501.
        if (GetU32(d, pos) != 0x0501) break;
        const std::uint32_t format = GetU32(d, pos + 4);
        const std::uint64_t nameLen = GetU32(d, pos + 8);
        // The name and the 12 bytes that follow it must fit. The subtractions never go below zero,
        // because pos <= d.size() and nameLen was checked first.
        if (nameLen > d.size() - pos - 12 || d.size() - pos - 12 - nameLen < 12) break;
        std::string name(d.substr(pos + 12, static_cast<std::size_t>(nameLen)));
        // The name is cut at its first zero byte.
        name.resize(std::strlen(name.c_str()));
        std::size_t p = pos + 12 + static_cast<std::size_t>(nameLen);
        TQzObjectDataStream s;
        s.FormatID = format;
        s.Reserved1 = GetU32(d, p);
        s.Reserved2 = GetU32(d, p + 4);
        const std::uint64_t size = GetU32(d, p + 8);
        p += 12;
        // A data size beyond the remaining bytes ends the run. Records already read are kept.
        if (size > d.size() - p) break;
        s.Data = std::string(d.substr(p, static_cast<std::size_t>(size)));
        pos = p + static_cast<std::size_t>(size);
        // Records with empty data are not stored.
        if (!s.Data.empty()) {
            AddOLEStream(name, std::move(s));
            found = true;
        }
        if (size == 0) break;  // a header without data ends the run
    }
    return found;
}

bool TQzObject::SaveRTFOLE(std::string& out, bool asHex) const {
    bool any = false;
    // Each field is four little-endian bytes, or, in hex mode, eight hex digits and a CRLF.
    auto field = [&](std::uint32_t v) {
        std::string b;
        PutU32(b, v);
        if (asHex) {
            PutHex(out, b);
            out += "\r\n";
        } else {
            out += b;
        }
    };
    for (const auto& [name, s] : FOLEStreams) {
        // Streams with empty data or an empty name are skipped, so a record ReadRTFOLE would drop
        // is never written.
        if (s.Data.empty() || name.empty()) continue;
        any = true;
        field(0x0501);
        field(s.FormatID);
        // The length counts the terminating zero. In hex mode that zero is the "00" written after
        // the name.
        field(static_cast<std::uint32_t>(name.size() + 1));
        if (asHex) {
            PutHex(out, name);
            out += "00\r\n";
        } else {
            out += name;
            out.push_back('\0');
        }
        field(s.Reserved1);
        field(s.Reserved2);
        field(static_cast<std::uint32_t>(s.Data.size()));
        if (asHex) {
            // In hex mode the data is written in lines of 39 bytes, 78 hex digits each.
            for (std::size_t i = 0; i < s.Data.size(); i += 39) {
                PutHex(out, std::string_view(s.Data).substr(i, 39));
                out += "\r\n";
            }
        } else {
            out += s.Data;
        }
    }
    return any;
}

bool TQzObject::SaveOLEBinary(std::string& out, bool asHex) const {
    bool any = false;
    for (const auto& [name, s] : FOLEStreams) {
        std::string rec;
        // Each record is the magic number, a 32-byte name field, the size, the format, both
        // reserved values, and then the data. Unlike SaveRTFOLE, empty streams and empty names are
        // written too, and hex mode adds no line breaks.
        PutU32(rec, QzOLENativeMagic);
        // The name keeps at most 31 characters and is padded with zeros to 32 bytes, so it always
        // ends with a zero.
        std::string n = name.substr(0, 31);
        n.resize(32, '\0');
        rec += n;
        PutU32(rec, static_cast<std::uint32_t>(s.Data.size()));
        PutU32(rec, s.FormatID);
        PutU32(rec, s.Reserved1);
        PutU32(rec, s.Reserved2);
        rec += s.Data;
        if (asHex) PutHex(out, rec);
        else out += rec;
        any = true;
    }
    return any;
}

bool TQzObject::LoadOLEBinary(std::string_view d) {
    FOLEStreams.clear();
    std::size_t pos = 0;
    bool any = false;
    // Each record needs QzOLENativeRecordSize header bytes. Reading stops at the first wrong magic
    // number or at a size beyond the remaining data, and every record read before that point is
    // kept.
    while (d.size() - pos >= QzOLENativeRecordSize) {
        if (GetU32(d, pos) != QzOLENativeMagic) break;
        std::string name(d.substr(pos + 4, 32));
        // The name is cut at its first zero byte.
        name.resize(std::strlen(name.c_str()));
        const std::uint64_t size = GetU32(d, pos + 36);
        TQzObjectDataStream s;
        s.FormatID = GetU32(d, pos + 40);
        s.Reserved1 = GetU32(d, pos + 44);
        s.Reserved2 = GetU32(d, pos + 48);
        const std::size_t p = pos + QzOLENativeRecordSize;
        if (size > d.size() - p) break;
        s.Data = std::string(d.substr(p, static_cast<std::size_t>(size)));
        AddOLEStream(name, std::move(s));
        any = true;
        pos = p + static_cast<std::size_t>(size);
    }
    return any;
}

// ---------------------------------------------------------------- referenced-object lists

TQzReferencedObjects::~TQzReferencedObjects() { Clear(); }

TQzObject* TQzReferencedObjects::Add(std::unique_ptr<TQzObject> obj) {
    // A null object is ignored and yields null.
    if (!obj) return nullptr;
    TQzObject* raw = obj.get();
    // An object held by another list is first taken out of it. That list's unique_ptr is released,
    // so ownership passes only to this list.
    if (raw->FOwnerList && raw->FOwnerList != this) (void)raw->FOwnerList->Remove(raw).release();
    // An object already in this list is already owned here, so the incoming pointer is released to
    // avoid a second owner.
    if (raw->FOwnerList == this) return (void)obj.release(), raw;  // already here
    raw->FOwnerList = this;
    FItems.push_back(std::move(obj));
    return raw;
}

bool TQzReferencedObjects::Contains(const TQzObject* obj) const {
    // The back-pointer answers this without searching the items.
    return obj && obj->FOwnerList == this;
}

std::unique_ptr<TQzObject> TQzReferencedObjects::Remove(TQzObject* obj) {
    // Null, or an object owned elsewhere, yields null and leaves the list as it is.
    if (!obj || obj->FOwnerList != this) return nullptr;
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == obj) {
            std::unique_ptr<TQzObject> r = std::move(*it);
            FItems.erase(it);
            // The cleared back-pointer stops the destructor from calling Remove again.
            r->FOwnerList = nullptr;
            return r;
        }
    return nullptr;
}

void TQzReferencedObjects::Clear() {
    // Items are moved out first, so FItems is already empty while the objects are destroyed.
    std::vector<std::unique_ptr<TQzObject>> items = std::move(FItems);
    FItems.clear();
    // Back-pointers are cleared first, so the destructors skip Remove. The objects are destroyed
    // at the items.clear() that follows.
    for (auto& o : items) o->FOwnerList = nullptr;
    items.clear();
}

TQzReferencedObjects* QzOwningObjectList(TQzRTFDataCollection* doc) {
    if (!doc) return nullptr;
    // With this option objects are owned by the RTF props. Otherwise the collection owns them.
    if (doc->HasOption(qzfStoreQzObjectsInRTFDataProps)) {
        if (!doc->RTFProps()) {
            // If the props are missing, an internal error is reported and the result is null.
            QzInternalError("TQzRTFProps was not assigned!");
            return nullptr;
        }
        return &doc->RTFProps()->ReferencedObjects();
    }
    return &doc->ReferencedObjects();
}

}  // namespace lumvex
