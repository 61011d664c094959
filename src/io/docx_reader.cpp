// The DOCX reader: package lists, then numbering, styles, settings, the main document, notes,
// headers and footers, each scanned once as a stream of elements.
#include "io/docx_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/code_page.h"
#include "base/limits.h"
#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/colors.h"
#include "document/doc_variables.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "document/text_obj.h"
#include "io/rtf_sections.h"

namespace lumvex {

namespace {

constexpr int kParCapacity = 100;
// Upper bound on the number of number styles that StartLevel lets the collection hold. Once
// ns.Count() reaches it, later list levels get no style, and their properties are dropped.
constexpr std::size_t kMaxCreatedNumberStyles = 4096;

// Drops every leading and trailing byte at or below the space character. Tabs, line ends and other
// control bytes go too, not only blanks.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Leading decimal number (optional sign); def when there is none. Clamped to 32 bits.
int ToInt(std::string_view s, int def = 0) {
    // Parsing stops at the first non-digit, so "  -12pt" gives -12. Each step is capped at
    // 2147483647, so a long run of digits saturates instead of wrapping, and -2147483647 is the
    // lowest result. A lone sign, or text not starting with a digit, yields def.
    s = TrimView(s);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() < '0' || s.front() > '9') return def;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = std::min<std::int64_t>(v * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return static_cast<int>(neg ? -v : v);
}

// Works like ToInt but caps at 10^18 and has no default: empty or non-numeric text gives 0. Only
// '-' is taken as a sign, so "+5" also gives 0 because the loop stops at '+'.
std::int64_t ToInt64(std::string_view s) {
    s = TrimView(s);
    std::int64_t v = 0;
    const bool neg = !s.empty() && s.front() == '-';
    if (neg) s.remove_prefix(1);
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = std::min<std::int64_t>(v * 10 + (c - '0'), 1'000'000'000'000'000);
    }
    return neg ? -v : v;
}

// true for on-values of toggles: absent, "1", "true", "on" (and anything else but the off-values).
bool IsOn(std::string_view v) {
    // Only these four spellings turn a toggle off. The words are compared without case, so "False"
    // and "OFF" are off, while "no", "2" or an empty string count as on.
    return !(v == "0" || EqualsAsciiNoCase(v, "false") || EqualsAsciiNoCase(v, "off") || EqualsAsciiNoCase(v, "none"));
}

// Returns the position of the first entry equal to v, compared with case, so each table's order
// fixes the numeric code a keyword maps to. def covers unknown and empty values.
template <std::size_t N>
int IndexIn(const std::array<const char*, N>& table, std::string_view v, int def) {
    for (std::size_t i = 0; i < N; ++i)
        if (v == table[i]) return static_cast<int>(i);
    return def;
}

// The mask word records that the toggle was stated at all, and the ON word holds its value. An
// explicit off (mask bit set, ON bit clear) thus stays distinct from a property never mentioned.
// Other bits of both words are kept.
void SetStyleBit(TQzCharAttr& ca, TOneWrtStyle bit, bool on) {
    const std::uint16_t b = QzSTY(bit);
    ca.Set(QzAT_CharStyleMask, static_cast<std::uint16_t>(ca.Get(QzAT_CharStyleMask) | b));
    ca.Set(QzAT_CharStyleON, static_cast<std::uint16_t>(on ? (ca.Get(QzAT_CharStyleON) | b) : (ca.Get(QzAT_CharStyleON) & ~b)));
}

std::u16string Utf16(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// Named highlight colours.
TColor HighlightColor(std::string_view name) {
    // Lookup is by exact, case-sensitive name. Any other value, "none" included, returns clNone,
    // which the highlight handler takes as leaving the background unchanged.
    static constexpr std::pair<const char*, TColor> kNames[] = {
        {"black", RGBToColor(0, 0, 0)},          {"blue", RGBToColor(0, 0, 255)},
        {"cyan", RGBToColor(0, 255, 255)},       {"green", RGBToColor(0, 255, 0)},
        {"magenta", RGBToColor(255, 0, 255)},    {"red", RGBToColor(255, 0, 0)},
        {"yellow", RGBToColor(255, 255, 0)},     {"white", RGBToColor(255, 255, 255)},
        {"darkBlue", RGBToColor(0, 0, 139)},     {"darkCyan", RGBToColor(0, 139, 139)},
        {"darkGreen", RGBToColor(0, 100, 0)},    {"darkMagenta", RGBToColor(139, 0, 139)},
        {"darkRed", RGBToColor(139, 0, 0)},      {"darkYellow", RGBToColor(128, 128, 0)},
        {"darkGray", RGBToColor(169, 169, 169)}, {"lightGray", RGBToColor(211, 211, 211)}};
    for (const auto& [n, c] : kNames)
        if (name == n) return c;
    return clNone;
}

}  // namespace

// ---------------------------------------------------------------- read state

TQzDOCXReadState::TQzDOCXReadState() {
    // Every namespace starts with its default prefix, so a part that omits some xmlns declarations
    // still has its elements and attributes classified. Declarations met in StartTag overwrite
    // these.
    for (int i = 0; i < QzDOCXNamespaceCount; ++i) FPrefix[static_cast<std::size_t>(i)] = QzDOCXNamespaces[static_cast<std::size_t>(i)].DefaultPrefix;
    FLevels.reserve(64);
}

void TQzDOCXReadState::Push(TQzDOCXItemType type, std::string_view name, std::size_t position, int prefix) {
    // Beyond kMaxLevels an open is only counted in FOverflow and nothing is pushed. Pop consumes
    // that count first, so each surplus close matches a surplus open and the real stack stays
    // aligned.
    if (FTagStateIndex + 1 >= kMaxLevels) {
        ++FOverflow;
        return;
    }
    // A new level inherits its parent's skip flag, which is how Skip() on one element hides its
    // whole subtree.
    const bool skip = FTagStateIndex >= 0 && At(FTagStateIndex).FSkip;
    ++FTagStateIndex;
    // Level records are reused rather than freed on Pop. The vector only grows to the deepest
    // nesting seen, and old entries are overwritten here.
    if (static_cast<int>(FLevels.size()) <= FTagStateIndex) FLevels.emplace_back();
    TLevel& l = FLevels[static_cast<std::size_t>(FTagStateIndex)];
    l.FTagState = type;
    // Only elements without a known item type keep their local name. OnClose relies on that text
    // to recognize hyperlink, AlternateContent, inline, anchor and blipFill.
    if (type == qzdocx_UNDEFINED) l.FTagStateNames.assign(name);
    else l.FTagStateNames.clear();
    l.FPosition = position;
    l.FTagPrefix = prefix;
    l.FSkip = skip;
    // FInside counts open elements per item type; Inside() reads it, for example to ask whether
    // text lies anywhere within a w:r or a w:p.
    ++FInside[type];
}

void TQzDOCXReadState::Pop() {
    if (FOverflow > 0) {
        --FOverflow;
        return;
    }
    if (FTagStateIndex < 0) return;  // never below empty
    // Leaving the ignored level clears FIgnoreIndex, so later siblings are read again.
    if (FIgnoreIndex == FTagStateIndex) FIgnoreIndex = -1;
    --FInside[At(FTagStateIndex).FTagState];
    --FTagStateIndex;
}

void TQzDOCXReadState::Skip() {
    // Marks only the current level. Elements pushed below it inherit the flag in Push, so the
    // whole subtree is hidden until this level is popped.
    if (FTagStateIndex >= 0) FLevels[static_cast<std::size_t>(FTagStateIndex)].FSkip = true;
}

bool TQzDOCXReadState::Skipped() const {
    // Levels strictly deeper than FIgnoreIndex are hidden while the ignoring level itself is not.
    // Otherwise the top level's own or inherited skip flag decides.
    if (FIgnoreIndex >= 1 && FIgnoreIndex < FTagStateIndex) return true;
    return FTagStateIndex >= 0 && At(FTagStateIndex).FSkip;
}

// ---------------------------------------------------------------- tags and the part scanner

struct TQzDOCXReader::TTag {
    std::string_view Name, Local;
    int Ns = QzNsNone;
    TQzDOCXItemType Item = qzdocx_UNDEFINED;
    // Borrowed pointers into the scanner's current tag and read state. They are valid only during
    // the callback that receives the tag.
    const TQzXMLParams* Params = nullptr;
    const TQzDOCXReadState* State = nullptr;

    // Compares namespace index and local name, so the same element written with any declared
    // prefix matches.
    bool Is(int ns, std::string_view local) const { return Ns == ns && Local == local; }
    bool IsW(TQzDOCXItemType t) const { return Ns == QzNsW && Item == t; }
    // The attribute of namespace ns (QzNsNone: without prefix) and local name.
    const std::string* Find(int ns, std::string_view local) const {
        // An attribute matches by the text after its first colon and by the prefix currently
        // mapped to ns. A namespace whose prefix is empty never matches, QzNsNone asks for an
        // attribute without any colon, and the first match in document order wins.
        for (const TQzXMLParam& p : *Params) {
            std::string_view n = p.Name;
            const std::size_t colon = n.find(':');
            if (ns == QzNsNone) {
                if (colon == std::string_view::npos && n == local) return &p.Value;
                continue;
            }
            if (colon == std::string_view::npos || n.substr(colon + 1) != local) continue;
            const std::string& prefix = State->FPrefix[static_cast<std::size_t>(ns)];
            if (!prefix.empty() && n.substr(0, colon + 1) == prefix) return &p.Value;
        }
        return nullptr;
    }
    // def is returned only when the attribute is missing. An attribute that is present but empty
    // returns an empty view.
    std::string_view Attr(int ns, std::string_view local, std::string_view def = {}) const {
        const std::string* v = Find(ns, local);
        return v ? std::string_view(*v) : def;
    }
    std::string_view W(std::string_view local, std::string_view def = {}) const { return Attr(QzNsW, local, def); }
    bool HasW(std::string_view local) const { return Find(QzNsW, local) != nullptr; }
    // A value that is present but not numeric also yields def, through ToInt.
    int WInt(std::string_view local, int def) const {
        const std::string* v = Find(QzNsW, local);
        return v ? ToInt(*v, def) : def;
    }
};

namespace {

// Bridges the generic XML scanner to the reader. It classifies each tag by namespace, keeps the
// element stack in the shared read state, and drops every callback while that state says the
// current subtree is skipped.
class TDocxPartScanner final : public XmlScanner {
public:
    TDocxPartScanner(TQzDOCXReader& reader, TQzDOCXReadState& state) : FReader(reader), FState(state) {}
    std::size_t Position() const { return FPosInData; }

protected:
    void StartTag(std::string_view name, TQzXMLParams& params, bool empty) override {
        // Namespace declarations are applied before the tag's own name is classified, so an
        // element that declares its prefix on itself is recognized. A mapping stays in force for
        // later tags of the part until another declaration names the same namespace URI.
        for (const TQzXMLParam& p : params) {
            if (p.Name.size() <= 6 || p.Name.compare(0, 6, "xmlns:") != 0) continue;
            for (int i = 0; i < QzDOCXNamespaceCount; ++i)
                if (p.Value == QzDOCXNamespaces[static_cast<std::size_t>(i)].Uri)
                    FState.FPrefix[static_cast<std::size_t>(i)] = p.Name.substr(6) + ":";
        }
        TQzDOCXReader::TTag t;
        t.Name = name;
        t.Local = name;
        t.Params = &params;
        t.State = &FState;
        // The first namespace whose prefix begins the name wins, and the name must be longer than
        // the prefix. A name with no known prefix keeps QzNsNone and its full text as the local
        // name.
        for (int i = 0; i < QzDOCXNamespaceCount; ++i) {
            const std::string& prefix = FState.FPrefix[static_cast<std::size_t>(i)];
            if (!prefix.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
                t.Ns = i;
                t.Local = name.substr(prefix.size());
                break;
            }
        }
        // Only the main wordprocessing namespace has item types. Elements of other namespaces stay
        // qzdocx_UNDEFINED and are told apart by namespace and local name.
        if (t.Ns == QzNsW) t.Item = QzDOCXItemOfName(t.Local);
        // Self-closing elements are never pushed, so no OnClose follows them and OnEmpty sees
        // their enclosing element as the current level.
        if (empty) {
            if (!FState.Skipped()) FReader.OnEmpty(t);
            return;
        }
        // The tag is pushed before the skip check. An element inside a skipped subtree still takes
        // a level, and its end tag pops it again.
        FState.Push(t.Item, t.Local, FPosInData, t.Ns);
        if (!FState.Skipped()) FReader.OnOpen(t);
    }
    void EndTag(std::string_view) override {
        const TQzDOCXReadState::TLevel* top = FState.Top();
        // The close handler gets the level record, because only the name and prefix kept there
        // survive until the end tag. A level that was itself skipped gets no close call.
        if (top && !FState.Skipped()) FReader.OnClose(*top);
        FState.Pop();
    }
    void Text(std::string&& text) override {
        if (!FState.Skipped()) FReader.OnText(std::move(text), UTF8());
    }
    void Comment(std::string_view) override {}
    // CDATA is delivered like ordinary text, so it only counts inside w:t or an instruction being
    // collected.
    void CData(std::string_view bytes) override {
        if (!FState.Skipped()) FReader.OnText(std::string(bytes), UTF8());
    }
    void Error(int code, std::size_t) override {
        // Every other scanner error is dropped here. Too-deep nesting leads to one message from
        // OnTooDeep.
        if (code == qzxeTooDeep) FReader.OnTooDeep();
    }

private:
    TQzDOCXReader& FReader;
    TQzDOCXReadState& FState;
};

}  // namespace

// ---------------------------------------------------------------- class

TQzDOCXReader::TQzDOCXReader(TQzRTFDataCollection* doc) : TQzCustomTextReader(doc) { fXMLExpectPrefix = true; }
TQzDOCXReader::~TQzDOCXReader() = default;

const TZorvaneReaderWriterClass& TQzDOCXReader::Class() {
    // Registers the reader under its class name and the "DOCX" format key, with a factory that
    // constructs it.
    static const TZorvaneReaderWriterClass c{"TQzDOCXReader", {"DOCX"}, nullptr, &QzCreateReaderWriter<TQzDOCXReader>};
    return c;
}

std::string TQzDOCXReader::Extract(const std::string& partName) {
    // An empty name stands for a part the package lists did not name. It gives an empty result
    // without a message.
    if (partName.empty()) return {};
    std::string out;
    // A missing part only produces a message when the container reports an error. Either way
    // callers get an empty string and treat the part as absent.
    if (!FDocXContainer.ExtractToString(partName, out)) {
        if (!FDocXContainer.Error().empty())
            Problem(20, u"DOCX part " + Utf16(partName) + u" skipped: " + Utf16(FDocXContainer.Error()));
        return {};
    }
    // A part with the UTF-16 byte order mark is read as UTF-8 from here on.
    if (out.size() >= 2 && static_cast<unsigned char>(out[0]) == 0xFF && static_cast<unsigned char>(out[1]) == 0xFE) {
        std::u16string w((out.size() - 2) / 2, u'\0');
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 + 2 * i]) |
                                         (static_cast<unsigned char>(out[3 + 2 * i]) << 8));
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Utf16ToUtf8(w);
    }
    return out;
}

TQzDOCXReader::TRelations TQzDOCXReader::ReadRelations(const std::string& partName) {
    TRelations rels;
    // The relationships of part "dir/name.xml" live in "dir/_rels/name.xml.rels"; for
    // "word/document.xml" that is "word/_rels/document.xml.rels".
    const std::size_t slash = partName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? partName : partName.substr(slash + 1);
    const std::string text = Extract(folder + "_rels/" + file + ".rels");
    // An absent or unparsable rels part gives an empty map, so every later lookup by relationship
    // id simply fails.
    if (text.empty() || !FXMLInterface.LoadFromString(text)) return rels;
    if (!FXMLInterface.NavigateTo(qzxmlFromRoot, "Relationship")) return rels;
    do {
        TRelation r;
        r.Type = FXMLInterface.ReadValue("Type");
        const std::string target = FXMLInterface.ReadValue("Target");
        r.External = EqualsAsciiNoCase(FXMLInterface.ReadValue("TargetMode"), "External");
        // Internal targets are resolved against the source part's folder through
        // QzResolvePartName. External targets are kept exactly as written.
        r.Target = r.External ? target : QzResolvePartName(folder, target);
        rels.emplace(FXMLInterface.ReadValue("Id"), std::move(r));
    } while (FXMLInterface.NavigateTo(qzxmlSibling, "Relationship"));
    return rels;
}

void TQzDOCXReader::ReadProperties(const std::string& partName) {
    const std::string text = Extract(partName);
    // Uses a separate XML interface from the one the relationship reads use. An absent or
    // unparsable part adds no variables.
    if (text.empty() || !FXMLInterfaceProps.LoadFromString(text)) return;
    XmlNode* root = FXMLInterfaceProps.Tree().DocumentElement();
    TQzRTFExtraDataCollection& vars = FRTFDataCollection->Variables();
    // Only direct children of the root element are checked, each against every QzDOCXProperties
    // entry. An element with empty content adds nothing.
    for (int i = 0; i < root->Count(); ++i) {
        const XmlNode* n = root->GetSubElement(i);
        if (n->FIsText) continue;
        for (const TQzDOCXProperty& p : QzDOCXProperties)
            if (n->FName == p.Element) {
                const std::u16string v = n->ContentW();
                if (!v.empty()) vars.AddString(Utf16(p.Variable), v, false);
            }
    }
}

TQzRTFDataBlock* TQzDOCXReader::Parse(TQzStream& source) {
    // The base parser creates the target block. The whole stream is then copied into memory,
    // capped at limits::kMaxInputFileBytes, and handed to the container as a byte string.
    TQzRTFDataBlock* block = TQzCustomTextReader::Parse(source);
    std::string bytes;
    ReadGuarded([&] { CopyBytes(bytes, limits::kMaxInputFileBytes); });
    if (!FDocXContainer.OpenRead(bytes)) throw ReaderWriterError("DOCX Reading error: " + FDocXContainer.Error());
    // Swapping with a temporary releases the copied bytes once the container has opened them.
    std::string().swap(bytes);
    SelectBlock(qzIsBody, qzraOnAllPages, u"");

    // The package: content types name the main part, its relationships the others.
    static constexpr const char* kMainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    // The content type list is read first. The main part is the override with the main document
    // type, or else the macro-enabled type; the styles part and both property parts are also taken
    // from this list.
    if (const std::string types = Extract("[Content_Types].xml"); !types.empty() && FXMLInterface.LoadFromString(types)) {
        auto partOf = [&](const char* contentType) {
            if (!FXMLInterface.NavigateTo(qzxmlFromRoot, "Override", contentType, "ContentType")) return std::string();
            return QzResolvePartName("", FXMLInterface.ReadValue("PartName"));
        };
        if (std::string main = partOf(kMainType); !main.empty()) FMainPart = main;
        else if (std::string macro = partOf("application/vnd.ms-word.document.macroEnabled.main+xml"); !macro.empty())
            FMainPart = macro;
        FStylesPart = partOf(QzDOCXParts[qzdocxStyles].ContentType);
        FAppPart = partOf(QzDOCXParts[qzdocxExtendedProperties].ContentType);
        FCorePart = partOf(QzDOCXParts[qzdocxCoreProperties].ContentType);
    }
    // If the listed main part is missing from the archive, the package-level relationships are
    // tried, keeping the last internal main-document relation. With none, reading fails.
    if (!FDocXContainer.Exists(FMainPart)) {
        // Without a usable list the main part is found through the package relationships.
        for (const auto& [id, r] : ReadRelations("_rels/.rels"))
            if (r.Type == QzDOCXParts[qzdocxMainDocument].RelationshipType && !r.External) FMainPart = r.Target;
        if (!FDocXContainer.Exists(FMainPart))
            throw ReaderWriterError("DOCX Reading error: the package holds no document part");
    }
    const std::size_t slash = FMainPart.rfind('/');
    // FMainFolder is the main part's folder with its trailing slash, or empty for a part at the
    // package root.
    FMainFolder = slash == std::string::npos ? std::string() : FMainPart.substr(0, slash + 1);
    const TRelations mainRels = ReadRelations(FMainPart);
    // The main part's relationships name the styles, numbering, notes and settings parts. A styles
    // relation here replaces the one from the content types, and external targets are ignored.
    for (const auto& [id, r] : mainRels) {
        if (r.External) continue;
        if (r.Type == QzDOCXParts[qzdocxStyles].RelationshipType) FStylesPart = r.Target;
        else if (r.Type == QzDOCXParts[qzdocxNumbering].RelationshipType) FNumberingPart = r.Target;
        else if (r.Type == QzDOCXParts[qzdocxFootnotes].RelationshipType) FFootnotesPart = r.Target;
        else if (r.Type == QzDOCXEndnotesRelationship) FEndnotesPart = r.Target;
        else if (r.Type == QzDOCXParts[qzdocxSettings].RelationshipType) FSettingsPart = r.Target;
    }

    // Both styles use the reader's property set. DefaultParAttr collects the docDefaults paragraph
    // properties, and FTempStyle is scratch space reused for each style and list level.
    DefaultParAttr = std::make_unique<TQzTextStyle>(FRTFProps);
    FTempStyle = std::make_unique<TQzTextStyle>(FRTFProps);
    // Lists read from this package are numbered from one past the highest group already present.
    // They therefore never share a group with number styles that existed before.
    FabstractNewGroup = FRTFProps->NumberStyles().HighestGroup() + 1;
    // Page values of the format when the document states none.
    TTextHeader& header = FRTFDataCollection->Header();
    // These values only last if the sections' w:pgSz and w:pgMar elements do not replace them.
    header.SetPageWidth(12240);
    header.SetPageHeight(15840);
    for (auto set : {&TQzRTFSectionProps::SetLeftMargin, &TQzRTFSectionProps::SetRightMargin,
                     &TQzRTFSectionProps::SetTopMargin, &TQzRTFSectionProps::SetBottomMargin})
        (header.*set)(1440);
    header.SetMarginHeader(720);
    header.SetMarginFooter(720);

    try {
        // Order matters here. Numbering must be read before styles and body so w:numPr finds its
        // lists, and styles before the body so pStyle finds FStyleIDToElement. ResolveStyles must
        // run before any body paragraph ends, because it fills FDefaultParList.
        if (!FOptNoNumStyles) ScanPart(FNumberingPart, pmNumbering, nullptr);
        if (!FOptNoStyles) ScanPart(FStylesPart, pmStyles, nullptr);
        ResolveStyles();
        // Settings are scanned in document mode without a target block. Leaves such as
        // defaultTabStop and evenAndOddHeaders then reach the document header.
        ScanPart(FSettingsPart, pmDocument, nullptr);
        // The first section's properties go straight into the document header. EndParagraph moves
        // FSection to a new section at each paragraph-level sectPr.
        FSection = &header;
        FSectionId = 0;
        try {
            ScanPart(FMainPart, pmDocument, block);
        } catch (const std::exception& e) {
            // The byte offset of the innermost open element at the time of failure is added to the
            // message. It is 0 when no element is open.
            const std::size_t pos = FState && FState->Top() ? FState->Top()->FPosition : 0;
            throw ReaderWriterError("DOCX Reading error at " + std::to_string(pos) + "\n" + e.what());
        }
        // Notes, then headers and footers, each into the block made for it.
        if (!FNoteNames.empty()) {
            // Notes parts are only scanned when the body referred to a note, since every note read
            // needs its entry in FNoteNames.
            ScanPart(FFootnotesPart, pmNotes, nullptr);
            ScanPart(FEndnotesPart, pmNotes, nullptr);
        }
        // The list is moved into a local, leaving FHeadFoot empty. Each entry is scanned into its
        // own block together with the section it belongs to.
        const std::vector<THeadFootRef> headFoot = std::move(FHeadFoot);
        for (const THeadFootRef& h : headFoot) {
            // With either body-only option set, the loop stops at once and no header or footer is
            // read.
            if (FLoadBodyOnly || FOptOnlyBody) break;
            ScanPart(h.Part, pmHeaderFooter, nullptr, &h);
        }
        // The last part's builder is dropped, and the main block becomes the work block again
        // before the document-wide steps below.
        FB.reset();
        SetWorkBlock(block);
        if (!FOptNoVariables) {
            ReadProperties(FAppPart);
            ReadProperties(FCorePart);
        }
        // The document defaults become the document's default attributes.
        if (TQzOwnedCharAttrInterface* d = FRTFDataCollection->DefaultAttr();
            d && !FClipboardOperation && !FOptOnlyBody && !FDefaultCA.Empty())
            d->SetCA(FDefaultCA);
        MapNumberStyles();
        block->RenumberText();  // the numbers list paragraphs show
        // Report groups are only built when a REPORT_GROUP_END field was seen.
        if (FHasReportGroups) GroupReportParagraphs();
    } catch (...) {
        // Any failure marks the read as failed, drops the builder and state, and closes the
        // container before the exception goes on to the caller.
        FReadingError = true;
        FB.reset();
        FState.reset();
        FDocXContainer.Close();
        throw;
    }
    FState.reset();
    FDocXContainer.Close();
    return block;
}

void TQzDOCXReader::ScanPart(const std::string& partName, TPartMode mode, TQzRTFDataBlock* target,
                             const THeadFootRef* headFoot) {
    // An empty part name means the part was not found in the package, so nothing is read.
    if (partName.empty()) return;
    const std::string bytes = Extract(partName);
    if (bytes.empty()) {
        // The document itself must be readable; other parts are skipped with a message.
        if (target && target == FRTFData && !FDocXContainer.Error().empty())
            throw ReaderWriterError("DOCX Reading error: " + FDocXContainer.Error());
        return;
    }
    // The part's relationships are held in a local. FRels points at them only while this part is
    // scanned and is reset at the end.
    const TRelations rels = ReadRelations(partName);
    FRels = &rels;
    const std::size_t slash = partName.rfind('/');
    FPartFolder = slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
    // Each part starts with a fresh element stack and cleared field, hyperlink, bookmark, table,
    // text box and run state. Nothing left unbalanced in one part carries into the next.
    FState = std::make_unique<TQzDOCXReadState>();
    FMode = mode;
    FTextOn = false;
    FCollect = 0;
    FFields.clear();
    FSkipResult = 0;
    FHyperlinks.clear();
    FBookmarks.clear();
    FAltCounters.clear();
    FTables.clear();
    FBoxes.clear();
    FInDrawing = FInBlipFill = false;
    FRunCA = TQzCharAttr{};
    FRunSynced = false;
    FNoteOpen = false;
    SetWorkBlock(target);
    // One builder for each part; the main part's keeps the sections.
    FB = std::make_unique<TQzDocBuilder>(*this);
    // For a header or footer, the builder first enters a block of the recorded kind, page range
    // and section. If it cannot, the part is left unread.
    if (headFoot && !FB->EnterBlock(headFoot->Kind, headFoot->Range, u"", headFoot->SectionId)) return;
    TDocxPartScanner scanner(*this, *FState);
    scanner.Scan(bytes);
    // A header or footer block is left again; only the main block is finished. Note blocks are
    // closed per note in OnClose.
    if (headFoot) FB->LeaveBlock();
    else if (target == FRTFData && target) FB->Finish();
    // The paragraph that is current when the part ends is optimized here.
    if (FCurrentParagraph) FCurrentParagraph->Optimize();
    FRels = nullptr;
}

void TQzDOCXReader::OnTooDeep() {
    // Reported once per reader, however many parts or elements exceed the depth.
    if (FTooDeepReported) return;
    FTooDeepReported = true;
    Problem(20, u"DOCX elements nested too deeply were flattened");
}

// ---------------------------------------------------------------- text

void TQzDOCXReader::SyncRunAttr() {
    // Run attributes are pushed lazily. FRunSynced is cleared wherever FRunCA may change, and the
    // next text, object, bookmark or picture sends the value once.
    if (FRunSynced) return;
    FAttrInterface->SetCA(FRunCA);
    FRunSynced = true;
}

void TQzDOCXReader::AddText(std::u16string_view text) {
    // Text is dropped while a field result is skipped, when no block is being written, or when
    // there is no builder.
    if (FSkipResult > 0 || !FWorkRTFData || !FB) return;
    SyncRunAttr();
    FB->Text(text);
}

TQzTextObj* TQzDOCXReader::Object(TQzTextObjType type, std::u16string_view name, std::u16string_view source,
                                  bool isClosing, bool hasClosing) {
    // Unlike AddText, objects are still created while a field result is skipped. Callers check
    // FSkipResult themselves where that matters.
    if (!FWorkRTFData || !FB) return nullptr;
    SyncRunAttr();
    return FB->Object(type, name, source, isClosing, hasClosing);
}

void TQzDOCXReader::AddChar(char16_t c) { AddText(std::u16string_view(&c, 1)); }

void TQzDOCXReader::OnText(std::string&& text, bool utf8) {
    // Character data only counts inside w:t or while an instruction is being collected. Whitespace
    // between elements and all other text is ignored.
    if (!FTextOn && FCollect == 0) return;
    // UTF-8 input is converted directly; other input is decoded with the system code page.
    const std::u16string w = utf8 ? Utf8ToUtf16(text) : CodePage::System().Decode(text);
    if (FCollect > 0) {
        // The collection stops growing once it holds 65536 units, but a chunk is appended whole
        // while below that. With 65000 units and a 1000-unit chunk, it ends at 66000.
        if (FCollected.size() < 65536) FCollected += w;
        return;
    }
    AddText(w);
}

// ---------------------------------------------------------------- paragraphs and containers

void TQzDOCXReader::NoteSectionStart(TParagraph* par) {
    // After a section break, the first paragraph that carries paprNewSection becomes the section's
    // first paragraph. SectionFirstPar returns it for columns and break kinds.
    if (FAwaitSectionStart && par && par->HasProp(paprNewSection)) {
        FAwaitSectionStart = false;
        FSectionFirstPar = par;
    }
}

void TQzDOCXReader::StartParagraph() {
    if (!FB || !FWorkRTFData) return;
    // A new paragraph starts with no run attributes (an empty one keeps none from the last run).
    FRunCA = TQzCharAttr{};
    FRunSynced = false;
    SyncRunAttr();
    NoteSectionStart(FB->Paragraph());
    // The paragraph mark's own run properties start empty. RunTarget fills them from w:pPr/w:rPr,
    // and EndParagraph uses them for an empty paragraph.
    FParMarkCA = TQzCharAttr{};
    FParMarkSet = false;
    FParAttrBookmark = false;
}

void TQzDOCXReader::EndParagraph() {
    if (!FB) return;
    TParagraph* par = FB->Paragraph();
    if (!par) return;
    // Paragraph defaults of the document where neither the paragraph nor its style says otherwise.
    const TQzTextStyle* style = par->StyleId() > 0 ? FRTFProps->ParStyles().GetStyle(par->StyleId()) : nullptr;
    // A code is filled in only when the paragraph lacks it and its style, inheritance included,
    // does not set it. A style's own value therefore always wins over the document default.
    for (const auto& [code, v] : FDefaultParList) {
        int s;
        if (par->AHasAttrib(code) || (style && style->AGetInherited(code, s))) continue;
        par->ASet(code, v);
    }
    // An empty paragraph has no characters to carry attributes, so the mark's run properties are
    // stored as its loaded character attribute index.
    if (par->IsEmpty() && FParMarkSet) {
        TQzCharAttr ca = FParMarkCA;
        par->FLoadedCharAttr = static_cast<std::uint32_t>(FRTFProps->Attributes().GetIndex(ca));
    }
    FB->EndParagraph();
    if (FSectionEndsHere) {
        // The next body paragraph starts a section; how it begins is told by its own properties.
        FSectionEndsHere = false;
        // Only when the builder made a break does FSection move to the new section's properties,
        // so the next sectPr fills those. FAwaitSectionStart lets NoteSectionStart find the new
        // section's first paragraph.
        if (TQzRTFSectionProps* s = FB->SectionBreak()) {
            FB->SetSectionBreakKind(3);
            FSection = s;
            FSectionId = s->SectionID();
            FSectionFirstPar = nullptr;
            FAwaitSectionStart = true;
        }
    }
    FParAttrBookmark = false;
}

void TQzDOCXReader::StartTable() {
    if (!FB || !FWorkRTFData) return;
    // The message appears when the nesting reaches limits::kMaxTableDepth, yet the table is still
    // handed to the builder.
    if (static_cast<int>(FTables.size()) == limits::kMaxTableDepth)
        Problem(20, u"DOCX tables nested too deeply were flattened");
    FB->StartTable();
    // Each table gets a context on FTables. Its own TQzTextStyle holds tblPr borders and shading
    // until the table paragraph exists.
    FTables.push_back({});
    FTables.back().TableProps = std::make_unique<TQzTextStyle>(FRTFProps);
}

void TQzDOCXReader::StartRow() {
    // A row or cell outside its container throws, which ends the read of the whole part.
    if (FTables.empty()) throw ReaderWriterError("w:tr not in table");
    FB->StartRow();
    TTableCtx& t = FTables.back();
    t.InRow = true;
    TQzRowDef& def = FB->RowDef();
    // Width, indent and alignment read from w:tblPr are copied into every row definition of the
    // table.
    def.BoxWidth = t.BoxWidth;
    def.BoxWidth_PC = t.BoxWidth_PC;
    def.RowLeft = t.RowLeft;
    def.RowAlign = t.RowAlign;
}

void TQzDOCXReader::StartCell() {
    if (FTables.empty() || !FTables.back().InRow) throw ReaderWriterError("w:tc not in table row");
    TTableCtx& t = FTables.back();
    FB->StartCell();
    // After StartCell the builder's current paragraph is the cell. It is kept in the context so
    // tcPr properties can reach it.
    t.Cell = FCurrentParagraph;
    // For a table at the outermost level, the cell's parent is offered to NoteSectionStart, so a
    // section that begins with a table still finds its first paragraph.
    if (t.Cell && FTables.size() == 1) NoteSectionStart(t.Cell->ParentPar());
    t.CellDef = TQzCellDef{};
    t.Span = 1;
    // The table's own properties go to its paragraph once it exists.
    if (t.Cell && !t.TablePar && t.Cell->ParentPar() && t.Cell->ParentPar()->ParentPar()) {
        t.TablePar = t.Cell->ParentPar()->ParentPar();
        t.TablePar->AMerge(*t.TableProps, true);
    }
}

void TQzDOCXReader::EndCell() {
    if (FTables.empty() || !FTables.back().Cell) throw ReaderWriterError("w:tc nesting error");
    TTableCtx& t = FTables.back();
    FB->EndCell();
    FB->RowDef().AddCell(t.CellDef, *this);
    // The grid columns a span covers are cells of their own in the document.
    for (int i = 1; i < t.Span; ++i) {
        FB->StartCell();
        FB->EndCell();
        TQzCellDef cont;
        cont.Flags = cfHMergeCont;
        FB->RowDef().AddCell(cont, *this);
    }
    if (t.Span > 1 && t.Cell) t.Cell->IncludeProp(paprColMergeFirst);
    t.Cell = nullptr;
}

void TQzDOCXReader::EndRow() {
    if (FTables.empty() || !FTables.back().InRow) throw ReaderWriterError("w:tr nesting error");
    FTables.back().InRow = false;
    FB->EndRow();
    // Percent widths of the cells are scaled so that the row adds up to 100.00 %.
    TParagraph* table = FCurrentParagraph;
    TParagraph* row = table && table->ParagraphType() == qzIsTable ? table->LastChild() : nullptr;
    if (!row) return;
    std::int64_t sum = 0;
    int v;
    for (TParagraph* c = row->ChildPar(); c; c = c->NextPar())
        if (c->AGet(QzAT_COLWIDTH_PC, v) && v > 0) sum += v;
    // Only positive percent widths count, rounded to nearest. Widths 1000 and 2000 sum to 3000 and
    // become (10000000+1500)/3000 = 3333 and (20000000+1500)/3000 = 6667, which adds up to 10000.
    if (sum > 0)
        for (TParagraph* c = row->ChildPar(); c; c = c->NextPar())
            if (c->AGet(QzAT_COLWIDTH_PC, v) && v > 0) c->ASet(QzAT_COLWIDTH_PC, static_cast<int>((v * 10000 + sum / 2) / sum));
}

void TQzDOCXReader::EndTable() {
    if (FTables.empty()) throw ReaderWriterError("w:tbl nesting error");
    // An open row is closed first, so the builder always sees a balanced row.
    if (FTables.back().InRow) EndRow();
    FTables.pop_back();
    FB->EndTable();
}

void TQzDOCXReader::StartTextBox() {
    if (!FB || !FWorkRTFData) {
        // bsNone is pushed even when nothing is written, so each txbxContent end pops exactly one
        // entry.
        FBoxes.push_back(TQzBoxStart::bsNone);
        return;
    }
    FBoxes.push_back(FB->StartTextBox());
}

void TQzDOCXReader::EndTextBox() {
    if (FBoxes.empty()) return;
    const TQzBoxStart start = FBoxes.back();
    FBoxes.pop_back();
    // Only a box the builder actually started leaves its block. Run attributes must then be sent
    // again in the outer block.
    if (start == TQzBoxStart::bsStarted) FB->LeaveBlock();
    FRunSynced = false;
}

TQzTextStyle* TQzDOCXReader::ParTarget() {
    // Targets are tried in this order: document defaults, then the level being read in numbering
    // mode (nothing outside a level), then a style being defined, then the current body paragraph.
    // Elsewhere paragraph properties are dropped.
    if (FReaddocDefaults) return DefaultParAttr.get();
    if (FMode == pmNumbering) return FLevelStyle ? FTempStyle.get() : nullptr;
    if (FStyleKind != 0) return FTempStyle.get();
    if (FState->Inside(qzdocx_p)) return FCurrentParagraph;
    return nullptr;
}

TQzCharAttr* TQzDOCXReader::RunTarget() {
    // Run properties follow the same order. Inside w:r they change FRunCA and mark it unsynced;
    // under w:pPr they describe the paragraph mark and set FParMarkSet.
    if (FReaddocDefaults) return &FDefaultCA;
    if (FMode == pmNumbering) return FLevelStyle ? &FLevelCA : nullptr;
    if (FStyleKind != 0) return &FStyleCA;
    if (FState->Inside(qzdocx_r)) {
        FRunSynced = false;
        return &FRunCA;
    }
    if (FState->Inside(qzdocx_pPr)) {
        FParMarkSet = true;
        return &FParMarkCA;
    }
    return nullptr;
}

void TQzDOCXReader::OnOpen(const TTag& t) {
    // Each AlternateContent pushes a counter. The first Choice that requires "wps" is read and
    // counted, any other Choice is skipped, and Fallback is skipped once a Choice was taken. So
    // "wps" plus Fallback reads only the Choice, while "wpg" plus Fallback reads only the
    // Fallback.
    if (t.Ns == QzNsMC) {
        if (t.Local == "AlternateContent") {
            FAltCounters.push_back(0);
        } else if (t.Local == "Choice") {
            if (!FAltCounters.empty() && FAltCounters.back() == 0 && t.Attr(QzNsNone, "Requires") == "wps")
                ++FAltCounters.back();
            else
                FState->Skip();
        } else if (t.Local == "Fallback") {
            if (!FAltCounters.empty() && FAltCounters.back() > 0) FState->Skip();
        }
        return;
    }
    if (t.Ns == QzNsWP && (t.Local == "inline" || t.Local == "anchor")) {
        // A DrawingML picture starts here. Its size is cleared so each drawing takes only its own
        // extent.
        FInDrawing = true;
        FPicCx = FPicCy = 0;
        FPictureDone = false;
        return;
    }
    if (t.Ns == QzNsPic && t.Local == "blipFill") {
        // Only an a:blip inside blipFill is taken as the picture; see HandleLeaf.
        FInBlipFill = true;
        return;
    }
    if (t.Ns != QzNsW) {
        HandleLeaf(t, FState->Last());  // a property element written with an end tag
        return;
    }
    switch (t.Item) {
        case qzdocx_p:
            // In numbering and styles parts no paragraph is built, so children of w:p there only
            // act as properties.
            if (FMode == pmNumbering || FMode == pmStyles) return;
            StartParagraph();
            return;
        case qzdocx_t:
            FTextOn = true;
            return;
        case qzdocx_r:
            // Each run starts from empty attributes, which its own w:rPr then sets.
            FRunCA = TQzCharAttr{};
            FRunSynced = false;
            return;
        case qzdocx_tbl:
            if (FMode == pmNumbering || FMode == pmStyles) return;
            StartTable();
            return;
        case qzdocx_tr:
            if (FMode == pmNumbering || FMode == pmStyles) return;
            StartRow();
            return;
        case qzdocx_tc:
            if (FMode == pmNumbering || FMode == pmStyles) return;
            StartCell();
            return;
        case qzdocx_fldSimple:
            SimpleField(t, false);
            return;
        case qzdocx_abstractNum:
            if (FMode != pmNumbering) return;
            // A missing id gives -1, which makes StartLevel ignore every level of this list.
            FAbstractId = t.WInt("abstractNumId", -1);
            FAbstractGroup = FabstractNewGroup++;  // the levels of a list count together

            return;
        case qzdocx_lvl:
            if (FMode == pmNumbering) StartLevel(t);
            else FState->Skip();  // level overrides are not kept
            return;
        case qzdocx_num:
            // The id is kept so the abstractNumId child, read in HandleLeaf, can map it. Outside
            // the numbering part, w:num is skipped.
            if (FMode == pmNumbering) FCurNumId = t.WInt("numId", -1);
            else FState->Skip();
            return;
        case qzdocx_numPr:
            // Both are reset, so ApplyNumbering at the end tag can tell a missing numId (-1) from
            // the switch-off value 0.
            FNumId = FNumLevel = -1;
            return;
        case qzdocx_instrText:
            // Instruction text is collected, not shown. A counter allows nesting, and OnClose
            // lowers it.
            ++FCollect;
            return;
        case qzdocx_docDefaults:
            FReaddocDefaults = true;
            return;
        case qzdocx_txbxContent:
            // Text boxes only matter where text is written; in styles or numbering the element is
            // ignored.
            if (FMode == pmDocument || FMode == pmHeaderFooter || FMode == pmNotes) StartTextBox();
            return;
        case qzdocx_style:
            if (FMode == pmStyles) StartStyle(t);
            return;
        case qzdocx_footnote:
        case qzdocx_endnote: {
            if (FMode != pmNotes) return;
            // Notes are matched by "f" or "e" plus their id, e.g. "f2" for footnote 2.
            // NoteReference stored the same key.
            const auto it = FNoteNames.find((t.Item == qzdocx_footnote ? "f" : "e") + std::string(t.W("id")));
            if (it == FNoteNames.end() || FLoadBodyOnly) {
                FState->Skip();  // separators and notes nobody refers to
                return;
            }
            TQzRTFDataBlock* note = FRTFDataCollection->FindAnyName(it->second);
            // Both footnotes and endnotes must be blocks of footnote kind. A block of another kind
            // found under the name is left alone.
            if (!note || note->Kind() != qzIsFootnote) {
                FState->Skip();
                return;
            }
            // The note block is emptied and gets a new builder, so its content comes only from
            // this part.
            note->Clear(true);
            FB = std::make_unique<TQzDocBuilder>(*this);
            SetWorkBlock(note);
            FNoteOpen = true;
            return;
        }
        case qzdocx_UNDEFINED:
            if (t.Local == "hyperlink") {
                // Hyperlinks push one entry each, whether or not a link object was made, so
                // EndHyperlink stays balanced.
                StartHyperlink(t);
            } else if (t.Local == "pPrChange" || t.Local == "rPrChange" || t.Local == "sectPrChange" ||
                       t.Local == "tblPrChange" || t.Local == "trPrChange" || t.Local == "tcPrChange" ||
                       t.Local == "numberingChange" || t.Local == "moveFrom" || t.Local == "del" ||
                       t.Local == "tblGridChange") {
                FState->Skip();  // the state before a tracked change
            } else if (t.Local == "rt" && FState->Last() == qzdocx_UNDEFINED) {
                FState->Skip();  // a phonetic guide above the text is no text of its own
            }
            return;
        default:
            HandleLeaf(t, FState->Last());
            return;
    }
}

void TQzDOCXReader::OnClose(const TQzDOCXReadState::TLevel& level) {
    // Closing tags outside the main namespace are recognized from the level's prefix and stored
    // name.
    if (level.FTagPrefix == QzNsMC && level.FTagStateNames == "AlternateContent") {
        if (!FAltCounters.empty()) FAltCounters.pop_back();
        return;
    }
    if (level.FTagPrefix == QzNsWP && (level.FTagStateNames == "inline" || level.FTagStateNames == "anchor")) {
        FInDrawing = false;
        return;
    }
    if (level.FTagPrefix == QzNsPic && level.FTagStateNames == "blipFill") {
        FInBlipFill = false;
        return;
    }
    if (level.FTagPrefix != QzNsW) return;
    switch (level.FTagState) {
        case qzdocx_t: FTextOn = false; return;
        case qzdocx_p:
            // Paragraphs end only in the modes where they were started.
            if (FMode == pmDocument || FMode == pmHeaderFooter || FMode == pmNotes) EndParagraph();
            return;
        case qzdocx_tbl:
            if (FMode == pmNumbering || FMode == pmStyles) return;
            EndTable();
            return;
        case qzdocx_tr:
            if (FMode == pmNumbering || FMode == pmStyles) return;
            EndRow();
            return;
        case qzdocx_tc:
            if (FMode == pmNumbering || FMode == pmStyles) return;
            EndCell();
            return;
        case qzdocx_instrText:
            if (FCollect > 0) --FCollect;
            return;
        case qzdocx_fldSimple: EndSimpleField(); return;
        case qzdocx_style: if (FMode == pmStyles) EndStyle(); return;
        case qzdocx_lvl: if (FMode == pmNumbering) EndLevel(); return;
        case qzdocx_numPr: ApplyNumbering(); return;
        case qzdocx_docDefaults: FReaddocDefaults = false; return;
        case qzdocx_txbxContent: EndTextBox(); return;
        // EndSectPr runs after all children of the sectPr, so the break type read inside it is
        // already known.
        case qzdocx_sectPr: EndSectPr(); return;
        case qzdocx_footnote:
        case qzdocx_endnote:
            // FNoteOpen guards against notes that were not opened, whose end tag must not clear
            // the work block.
            if (FMode == pmNotes && FNoteOpen) {
                if (FCurrentParagraph) FCurrentParagraph->Optimize();
                SetWorkBlock(nullptr);
                FNoteOpen = false;
            }
            return;
        case qzdocx_UNDEFINED:
            if (level.FTagStateNames == "hyperlink") EndHyperlink();
            return;
        default:
            return;
    }
}

// A self-closing element never gets its own level, so the current level is its parent.
void TQzDOCXReader::OnEmpty(const TTag& t) { HandleLeaf(t, FState->Current()); }

void TQzDOCXReader::HandleLeaf(const TTag& t, TQzDOCXItemType parent) {
    const TQzDOCXReadState& s = *FState;
    if (t.Ns == QzNsA) {
        // a:blip inside blipFill names the picture's relationship. a:ext only fills the size when
        // nothing set it earlier in the drawing.
        if (t.Local == "blip" && FInBlipFill) Picture(t.Attr(QzNsRel, "embed"));
        else if (t.Local == "ext" && FInDrawing && FPicCx == 0) {
            FPicCx = ToInt64(t.Attr(QzNsNone, "cx"));
            FPicCy = ToInt64(t.Attr(QzNsNone, "cy"));
        }
        return;
    }
    if (t.Ns == QzNsWP) {
        if (t.Local == "extent" && FInDrawing) {
            // wp:extent always overwrites, so it wins over an a:ext read before it in the same
            // drawing.
            FPicCx = ToInt64(t.Attr(QzNsNone, "cx"));
            FPicCy = ToInt64(t.Attr(QzNsNone, "cy"));
        }
        return;
    }
    if (t.Ns == QzNsV) {
        // VML pictures give their relationship in the r:id attribute of v:imagedata.
        if (t.Local == "imagedata") Picture(t.Attr(QzNsRel, "id"));
        return;
    }
    if (t.Ns != QzNsW) return;
    switch (t.Item) {
        case qzdocx_p:
            // A self-closing w:p is an empty paragraph, started and ended at once.
            if (FMode == pmNumbering || FMode == pmStyles) return;
            StartParagraph();
            EndParagraph();
            return;
        case qzdocx_tab:
            // The same element is a tab stop under w:tabs and a tab character inside a run.
            // Elsewhere it is ignored.
            if (parent == qzdocx_tabs) {
                if (TQzTextStyle* target = ParTarget()) ApplyTab(t, *target);
            } else if (s.Inside(qzdocx_r)) {
                AddChar(9);
            }
            return;
        case qzdocx_br:
            if (!s.Inside(qzdocx_r)) return;
            // Page and column breaks set a property of the current paragraph instead of inserting
            // a character. Any other type, including a missing one, inserts a line feed (10). A
            // break outside a run is ignored.
            if (t.W("type") == "page") {
                if (!FOptNoPageBreaks && FSkipResult == 0 && FB)
                    if (TParagraph* p = FB->Paragraph()) p->IncludeProp(paprNewPage);
            } else if (t.W("type") == "column") {
                if (FB)
                    if (TParagraph* p = FB->Paragraph()) p->IncludeProp(paprNewColumn);
            } else {
                AddChar(10);
            }
            return;
        case qzdocx_cr: AddChar(10); return;
        case qzdocx_noBreakHyphen: AddChar(u'-'); return;
        case qzdocx_softHyphen: FLastWasHyphen = true; return;
        case qzdocx_dayLong:
        case qzdocx_dayShort:
            if (FSkipResult == 0) Object(qzobjTextObject, u"DATE", u"");
            return;
        case qzdocx_sym: {
            if (FSkipResult > 0 || !FWorkRTFData) return;
            // The code stays 63 when w:char is missing, not hexadecimal, zero or above 0xFFFF.
            // "F0FC" parses to 61692, and with font Wingdings the source becomes 61692 \f
            // "Wingdings" \s.
            int code = 63;
            const std::string_view hex = t.W("char");
            if (!hex.empty()) {
                unsigned v = 0;
                const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
                code = r.ec == std::errc() && v > 0 && v <= 0xFFFF ? static_cast<int>(v) : 63;
            }
            Object(qzobjTextObject, u"SYMBOL", Utf16(std::to_string(code) + " \\f \"" + std::string(t.W("font")) + "\" \\s"));
            return;
        }
        case qzdocx_bookmarkStart: Bookmark(t, true); return;
        case qzdocx_bookmarkEnd: Bookmark(t, false); return;
        case qzdocx_fldChar: FieldChar(t); return;
        case qzdocx_fldSimple: SimpleField(t, true); return;
        case qzdocx_footnoteReference: NoteReference(t, false); return;
        case qzdocx_footnoteRef:
            if (FMode == pmNotes) Object(qzobjTextObject, u"SYMBOL", kFootnoteNumberSource);
            return;
        case qzdocx_defaultTabStop: {
            // Zero or negative values, or the ignore option, leave the default tab stop unchanged.
            const int v = t.WInt("val", 0);
            if (v > 0 && !(FLoadOptions & QzOpt(loIgnoreDefaultTabstop))) FRTFDataCollection->Header().SetDefaultTabstop(v);
            return;
        }
        default:
            break;
    }
    // Elements without an item type are handled here by local name. After that, only those
    // directly inside w:rPr go on to the property switch.
    if (t.Item == qzdocx_UNDEFINED) {
        if (t.Local == "endnoteReference") NoteReference(t, true);
        else if (t.Local == "endnoteRef" && FMode == pmNotes) {
            Object(qzobjTextObject, u"SYMBOL", kFootnoteNumberSource);
        } else if (t.Local == "evenAndOddHeaders" && IsOn(t.W("val", "1"))) {
            FRTFDataCollection->Header().Layout.hasFacingP = true;
        } else if (t.Local == "vAlign" && parent == qzdocx_tcPr && !FTables.empty() && FTables.back().Cell) {
            const std::string_view v = t.W("val");
            // center gives 1, bottom gives 2, and any other value 0.
            FTables.back().Cell->ASet(QzAT_VertAlignment, v == "center" ? 1 : v == "bottom" ? 2 : 0);
        } else if ((t.Local == "tblHeader" || t.Local == "cantSplit") && parent == qzdocx_trPr && !FTables.empty() &&
                   FTables.back().InRow && IsOn(t.W("val", "1"))) {
            // tblHeader sets rfHeader and cantSplit sets rfKeep. An explicit off leaves the row
            // flags unchanged.
            FB->RowDef().RowFlags |= t.Local == "tblHeader" ? rfHeader : rfKeep;
        }
        if (parent != qzdocx_rPr) return;
    }
    // Children of property containers.
    switch (parent) {
        case qzdocx_rPr:
            if (TQzCharAttr* ca = RunTarget()) ApplyRunProp(t, *ca);
            return;
        case qzdocx_pPr:
            // Paragraph properties in the numbering part count only inside a list level.
            if (FMode == pmNumbering && !FLevelStyle) return;
            // bidi and pageBreakBefore act directly on a body paragraph. In styles or defaults
            // they fall through to ApplyParProp.
            if (t.IsW(qzdocx_bidi) && !FReaddocDefaults && FStyleKind == 0 && FCurrentParagraph && s.Inside(qzdocx_p)) {
                if (IsOn(t.W("val", "1"))) FCurrentParagraph->IncludeProp(paprRightToLeft);
                return;
            }
            if (t.IsW(qzdocx_pageBreakBefore) && !FReaddocDefaults && FStyleKind == 0 && FCurrentParagraph &&
                s.Inside(qzdocx_p)) {
                if (IsOn(t.W("val", "1")) && !FOptNoPageBreaks) FCurrentParagraph->IncludeProp(paprNewPage);
                return;
            }
            if (TQzTextStyle* target = ParTarget()) ApplyParProp(t, *target);
            return;
        case qzdocx_pBdr:
            if (TQzTextStyle* target = ParTarget()) ApplyBorder(t, *target);
            return;
        case qzdocx_tblBorders:
            if (!FTables.empty()) {
                ApplyBorder(t, *FTables.back().TableProps);
                if (FTables.back().TablePar) ApplyBorder(t, *FTables.back().TablePar);
            }
            return;
        case qzdocx_tcBorders:
            if (!FTables.empty() && FTables.back().Cell) ApplyBorder(t, *FTables.back().Cell);
            return;
        case qzdocx_tcMar:
        case qzdocx_tcPr:
            if (!FTables.empty() && FTables.back().Cell) ApplyCellProp(t, *FTables.back().Cell);
            return;
        case qzdocx_trPr:
            // Exact heights are stored negative and atLeast heights positive; any other rule
            // leaves the height as it was. val 400 with hRule exact gives -400.
            if (!FTables.empty() && FTables.back().InRow && t.IsW(qzdocx_trHeight)) {
                const int v = std::clamp(t.WInt("val", 0), 0, 31680);
                const std::string_view rule = t.W("hRule", "atLeast");
                if (rule == "exact") FB->RowDef().RowHeight = -v;
                else if (rule == "atLeast") FB->RowDef().RowHeight = v;
            }
            return;
        case qzdocx_tblPr:
            if (!FTables.empty()) ApplyTableProp(t, FTables.back());
            return;
        case qzdocx_numPr:
            // A missing ilvl value gives level 0.
            if (t.IsW(qzdocx_numId)) FNumId = t.WInt("val", -1);
            else if (t.IsW(qzdocx_ilvl)) FNumLevel = t.WInt("val", 0);
            return;
        case qzdocx_abstractNum:
            if (FMode == pmNumbering && t.IsW(qzdocx_multiLevelType)) {
                const std::string_view v = t.W("val");
                // A single-level list gets group 0, so StartLevel neither groups nor reuses a
                // style for its level.
                if (v == "singleLevel") FAbstractGroup = 0;
            }
            return;
        case qzdocx_lvl:
            if (FMode != pmNumbering || !FLevelStyle) return;
            if (t.IsW(qzdocx_numFmt)) {
                const std::string_view v = t.W("val");
                int mode = QzDOCXNumModeOther;
                // The last matching table entry wins. Unknown formats become QzDOCXNumModeOther,
                // and "none" becomes 0.
                for (const TQzDOCXNumFmt& f : QzDOCXNumFmtsRead)
                    if (v == f.Name) mode = f.Mode;
                if (v == "none") mode = 0;
                FTempStyle->ASet(QzAT_NumberMode, mode);
            } else if (t.IsW(qzdocx_start)) {
                FTempStyle->ASet(QzAT_Number_STARTAT, t.WInt("val", 1));
            } else if (t.IsW(qzdocx_lvlText)) {
                std::u16string text;
                const std::u16string v = Utf16(t.W("val"));
                // Placeholders %1 to %9 become the code units 0 to 8, naming the level whose
                // number is shown; "%1.%2." becomes 0, '.', 1, '.'. A percent sign followed by
                // anything else is kept as it is.
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (v[i] == u'%' && i + 1 < v.size() && v[i + 1] >= u'1' && v[i + 1] <= u'9') {
                        text += static_cast<char16_t>(v[i + 1] - u'1');
                        ++i;
                    } else {
                        text += v[i];
                    }
                }
                FTempStyle->ASetStringPropW(QzAT_NumberTEXT, text);
            } else if (t.IsW(qzdocx_lvlJc)) {
                const std::string_view v = t.W("val");
                // center gives 1, right or end gives 2, and anything else 0.
                FTempStyle->ASet(QzAT_Number_ALIGN, v == "center" ? 1 : (v == "right" || v == "end") ? 2 : 0);
            }
            return;
        case qzdocx_style:
            // Style children only count inside a definition that StartStyle accepted.
            if (FMode != pmStyles || FStyleKind == 0) return;
            if (t.IsW(qzdocx_name)) FStyleName = Utf16(t.W("val"));
            else if (t.IsW(qzdocx_next)) FStyleNext = Utf16(t.W("val"));
            else if (t.IsW(qzdocx_basedOn)) FStyleBase = Utf16(t.W("val"));
            return;
        case qzdocx_num:
            // FNumberStyles maps each numId to its abstractNumId, which ApplyNumbering looks up.
            if (FMode == pmNumbering && t.IsW(qzdocx_abstractNumId) && FCurNumId >= 0)
                FNumberStyles[FCurNumId] = t.WInt("val", -1);
            return;
        case qzdocx_sectPr:
            ApplySectionProp(t);
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- properties

int TQzDOCXReader::ColorIndex(std::string_view hex) const {
    // Only exactly six hex digits are accepted, so "auto", "FFF" or "FF00GG" give -1. "FF8000"
    // adds red 255, green 128, blue 0 and returns the colour's index from AddColor.
    if (hex.size() != 6) return -1;
    unsigned v = 0;
    const auto r = std::from_chars(hex.data(), hex.data() + 6, v, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + 6) return -1;
    return FRTFProps->AddColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                               static_cast<int>(v & 0xFF));
}

void TQzDOCXReader::ApplyRunProp(const TTag& t, TQzCharAttr& ca) {
    // Toggle elements read val, and an absent val counts as on.
    const std::string_view val = t.W("val");
    const bool on = IsOn(val);
    switch (t.Item) {
        case qzdocx_b: SetStyleBit(ca, afsBold, on); return;
        case qzdocx_i: SetStyleBit(ca, afsItalic, on); return;
        case qzdocx_strike: SetStyleBit(ca, afsStrikeOut, on); return;
        case qzdocx_dstrike: SetStyleBit(ca, afsDoubleStrikeOut, on); return;
        case qzdocx_vanish: SetStyleBit(ca, afsHidden, on); return;
        case qzdocx_smallCaps: SetStyleBit(ca, afsSmallCaps, on); return;
        case qzdocx_noProof: SetStyleBit(ca, afsNoProof, on); return;
        case qzdocx_Caps:
            if (val == "0" || EqualsAsciiNoCase(val, "false")) {
                SetStyleBit(ca, afsUppercaseStyle, false);
                SetStyleBit(ca, afsLowercaseStyle, true);
            } else {
                SetStyleBit(ca, afsUppercaseStyle, on);
            }
            return;
        case qzdocx_u: {
            // An empty val is read as "none". An unknown style leaves the underline as it was,
            // while a valid colour is applied in every case.
            const std::string_view v = val.empty() ? std::string_view("none") : val;
            if (v == "none") {
                SetStyleBit(ca, afsUnderline, false);
                ca.Set(QzAT_UnderlineMode, qzulNone);
            } else {
                const int mode = IndexIn(QzDOCXUnderlines, v, -1);
                if (mode >= 0) {
                    SetStyleBit(ca, afsUnderline, true);
                    ca.Set(QzAT_UnderlineMode, static_cast<std::uint16_t>(mode));
                }
            }
            if (const int c = ColorIndex(t.W("color")); c >= 0) ca.Set(QzAT_UnderlineColor, static_cast<std::uint16_t>(c));
            return;
        }
        case qzdocx_vertAlign: {
            // Both bits are set from the value, so "baseline" clears superscript and subscript
            // alike.
            const bool sup = val == "superscript", sub = val == "subscript";
            SetStyleBit(ca, afsSuper, sup);
            SetStyleBit(ca, afsSub, sub);
            return;
        }
        case qzdocx_highlight: {
            const TColor c = HighlightColor(val);
            if (c != clNone) ca.Set(QzAT_CharBGColor, static_cast<std::uint16_t>(FRTFProps->AddColor(c)));
            return;
        }
        case qzdocx_shd: {
            if (const int c = ColorIndex(t.W("fill")); c >= 0) ca.Set(QzAT_CharBGColor, static_cast<std::uint16_t>(c));
            return;
        }
        case qzdocx_rFonts: {
            // The font is taken from ascii, else hAnsi, else cs. With none of them named, the font
            // stays unchanged.
            std::string_view name = t.W("ascii");
            if (name.empty()) name = t.W("hAnsi");
            if (name.empty()) name = t.W("cs");
            if (!name.empty() && !FOptIgnoreFonts)
                ca.Set(QzAT_CharFont, static_cast<std::uint16_t>(FRTFProps->AddFontName(Utf16(name))));
            return;
        }
        case qzdocx_sz:
        case qzdocx_szCs: {
            // szCs only counts when no size is set yet. The value is capped at 1310, so the
            // largest stored size is 1310*50 = 65500, which still fits 16 bits; 24 gives 1200.
            if (t.Item == qzdocx_szCs && ca.Has(QzAT_CharFontSize)) return;
            const int hp = t.WInt("val", 0);
            if (hp > 0 && !FOptIgnoreFontSize) ca.Set(QzAT_CharFontSize, static_cast<std::uint16_t>(std::min(hp, 1310) * 50));
            return;
        }
        case qzdocx_w: {
            // A missing val gives 100. Zero or below is ignored, and the value is capped at 600.
            const int pc = ToInt(val, 100);
            if (pc > 0) ca.Set(QzAT_CharWidth, static_cast<std::uint16_t>(std::min(pc, 600)));
            return;
        }
        case qzdocx_spacing: {
            const int tw = std::clamp(ToInt(val, 0), -32767, 32767);
            // Negative spacing is stored above 32768: -20 becomes 32788, while +20 stays 20.
            ca.Set(QzAT_CharSpacing, static_cast<std::uint16_t>(tw < 0 ? 32768 - tw : tw));
            return;
        }
        case qzdocx_color: {
            if (val == "auto") return;
            if (const int c = ColorIndex(val); c >= 0) ca.Set(QzAT_CharColor, static_cast<std::uint16_t>(c));
            return;
        }
        default:
            return;
    }
}

void TQzDOCXReader::ApplyTab(const TTag& t, TQzTextStyle& s) {
    std::string_view kind = t.W("val");
    // end and start are read as right and left. A clear entry adds nothing and removes no stop
    // already present.
    if (kind == "end") kind = "right";
    if (kind == "start") kind = "left";
    if (kind == "clear") return;
    const int k = IndexIn(QzDOCXTabKinds, kind, 0);
    const int leader = IndexIn(QzDOCXTabLeaders, t.W("leader"), 0);
    const int pos = t.WInt("pos", -1);
    // A stop without pos is dropped. Unknown kinds or leaders take index 0.
    if (pos >= 0) s.TabstopAdd(pos, static_cast<TTabKind>(k), static_cast<TTabFill>(leader), 0);
}

void TQzDOCXReader::ApplyShading(const TTag& t, TQzTextStyle& s) {
    const std::string_view val = t.W("val");
    // Type 1 is used unless the pattern is found in QzDOCXShadings.
    int type = 1;
    for (const TQzDOCXShading& sh : QzDOCXShadings)
        if (val == sh.Name) type = sh.Type;
    // A percent pattern stores its number as the value: "pct25" gives 25, and "pct" alone stores
    // none.
    if (val.size() >= 4 && val.substr(0, 3) == "pct") {
        const int v = ToInt(val.substr(3), 0);
        if (v > 0) s.ASet(QzAT_ShadingValue, v);
    }
    s.ASet(QzAT_ShadingType, type);
    const std::string_view fill = t.W("fill");
    if (fill == "auto") s.ASet(QzAT_FGColor, 0);
    else if (const int c = ColorIndex(fill); c >= 0) s.ASet(QzAT_FGColor, c);
    // For type 1 the fill also serves as the background colour; other patterns take their own
    // color attribute.
    const std::string_view color = type == 1 ? fill : t.W("color");
    if (color == "auto") s.ASet(QzAT_BGColor, 0);
    else if (const int c = ColorIndex(color); c >= 0) s.ASet(QzAT_BGColor, c);
    if (type == 1 && fill == "auto") s.ADel(QzAT_BGColor);  // clear without a fill shows nothing
}

void TQzDOCXReader::ApplyBorder(const TTag& t, TQzTextStyle& s) {
    int side;
    const std::string_view l = t.Local;
    // Both left/start and right/end spellings are accepted. Unknown side names are ignored.
    if (l == "left" || l == "start") side = BlLeft;
    else if (l == "top") side = BlTop;
    else if (l == "right" || l == "end") side = BlRight;
    else if (l == "bottom") side = BLBottom;
    else if (l == "insideV") side = BlInsideV;
    else if (l == "insideH") side = BlInsideH;
    else return;
    const std::string_view val = t.W("val");
    // none and nil do not clear a border already set, and unknown styles are ignored too.
    if (val == "none" || val == "nil") return;
    const int type = IndexIn(QzDOCXBorders, val, -1);
    if (type < 0) return;
    const TQzBorderSideCodes& c = QzBorderSideCodes[side];
    s.ASet(c.typeCode, type);
    s.ASet(QzAT_BorderFlags, s.AGetDef(QzAT_BorderFlags, 0) | c.flag);
    // sz is capped at 96 and doubled: 4 gives 8, and 200 gives 192.
    if (const int sz = t.WInt("sz", 0); sz > 0) s.ASet(c.widthCode, std::min(sz, 96) * 2);
    const std::string_view color = t.W("color");
    if (color != "auto")
        if (const int ci = ColorIndex(color); ci >= 0) s.ASet(c.colorCode, ci);
}

void TQzDOCXReader::ApplyParProp(const TTag& t, TQzTextStyle& s) {
    switch (t.Item) {
        case qzdocx_spacing: {
            // before and after are only set when present, so an absent one keeps the inherited
            // value.
            if (t.HasW("before")) s.ASet(QzAT_SpaceBefore, t.WInt("before", 0));
            if (t.HasW("after")) s.ASet(QzAT_SpaceAfter, t.WInt("after", 0));
            if (t.HasW("line")) {
                const int line = t.WInt("line", 240);
                const std::string_view rule = t.W("lineRule", "auto");
                if (rule == "exact" || rule == "exactly") s.ASet(QzAT_SpaceBetween, -std::abs(line));
                else if (rule == "atLeast") s.ASet(QzAT_SpaceBetween, std::abs(line));
                else if (line > 0) s.ASet(QzAT_LineHeight, static_cast<int>((static_cast<std::int64_t>(line) * 100 + 120) / 240));
            }
            return;
        }
        case qzdocx_ind: {
            // left is preferred over start and right over end. A side with neither stays unset.
            const std::string_view left = t.HasW("left") ? t.W("left") : t.W("start");
            const std::string_view right = t.HasW("right") ? t.W("right") : t.W("end");
            if (!left.empty()) s.ASet(QzAT_IndentLeft, ToInt(left, 0));
            if (!right.empty()) s.ASet(QzAT_IndentRight, ToInt(right, 0));
            // hanging wins over firstLine and is stored negative: hanging 360 gives -360.
            if (t.HasW("hanging")) s.ASet(QzAT_IndentFirst, -t.WInt("hanging", 0));
            else if (t.HasW("firstLine")) s.ASet(QzAT_IndentFirst, t.WInt("firstLine", 0));
            return;
        }
        case qzdocx_jc: {
            const std::string_view v = t.W("val");
            const int a = (v == "left" || v == "start") ? 0 : v == "center" ? 1 : (v == "right" || v == "end") ? 2
                          : (v == "both" || v == "distribute") ? 3 : -1;
            if (a >= 0) s.ASet(QzAT_Alignment, a);
            return;
        }
        case qzdocx_keepNext: s.ASet(QzAT_ParKeepN, IsOn(t.W("val")) ? 1 : 0); return;
        case qzdocx_keepLines: s.ASet(QzAT_ParKeep, IsOn(t.W("val")) ? 1 : 0); return;
        // Clamped to 0..9.
        case qzdocx_outlineLvl: s.ASet(QzAT_ParIsOutline, std::clamp(t.WInt("val", 0), 0, 9)); return;
        case qzdocx_pStyle: {
            // Inside a style definition, pStyle names the base style. Otherwise the paragraph
            // takes the style by id. An unknown id is ignored, which is why styles are read before
            // the body.
            const auto it = FStyleIDToElement.find(std::string(t.W("val")));
            if (it != FStyleIDToElement.end() && it->second) {
                if (FStyleKind != 0) FStyleBase = it->second->Name();
                else s.SetStyle(it->second->id(), false, false);
            }
            return;
        }
        case qzdocx_shd: ApplyShading(t, s); return;
        default: return;
    }
}

void TQzDOCXReader::ApplyCellProp(const TTag& t, TParagraph& p) {
    // Called for children of both tcPr and tcMar, which are told apart by the current element.
    const TQzDOCXItemType parent = FState->Current();
    if (parent == qzdocx_tcMar) {
        const std::string_view l = t.Local;
        const int v = t.WInt("w", 0);
        if (l == "start" || l == "left") p.ASet(QzAT_PaddingLeft, v);
        else if (l == "end" || l == "right") p.ASet(QzAT_PaddingRight, v);
        else if (l == "top") p.ASet(QzAT_PaddingTop, v);
        else if (l == "bottom") p.ASet(QzAT_PaddingBottom, v);
        return;
    }
    TTableCtx& ctx = FTables.back();
    const std::string_view type = t.W("type");
    switch (t.Item) {
        case qzdocx_tcW:
            if (type == "dxa") {
                // dxa widths are clamped to 0..31680. pct sets a flag and keeps the raw value, so
                // 2500 means 50 %.
                ctx.CellDef.Width = std::clamp(t.WInt("w", 0), 0, 31680);
            } else if (type == "pct") {
                ctx.CellDef.Flags |= cfWidthPercent;
                ctx.CellDef.BestWidth = std::clamp(t.WInt("w", 0), 0, 5000);  // fiftieths of a percent
            }
            return;
        case qzdocx_gridSpan:
            // Clamped to 1..63; EndCell adds Span-1 continuation cells.
            ctx.Span = std::clamp(t.WInt("val", 1), 1, 63);
            return;
        case qzdocx_vMerge:
            // restart marks the first merged cell. Any other value, including none, continues the
            // merge from above.
            if (t.W("val") == "restart") p.IncludeProp(paprRowMergeFirst);
            else ctx.CellDef.Flags |= cfVMergeCont;
            return;
        case qzdocx_hMerge:
            if (t.W("val") == "restart") p.IncludeProp(paprColMergeFirst);
            else ctx.CellDef.Flags |= cfHMergeCont;
            return;
        case qzdocx_shd:
            ApplyShading(t, p);
            return;
        default:
            // Other cell properties are applied as paragraph properties of the cell.
            ApplyParProp(t, p);
            return;
    }
}

void TQzDOCXReader::ApplyTableProp(const TTag& t, TTableCtx& ctx) {
    const std::string_view type = t.W("type");
    switch (t.Item) {
        case qzdocx_tblInd:
            // An indent without a type is taken as dxa and clamped to ±31680.
            if (type == "dxa" || type.empty()) ctx.RowLeft = std::clamp(t.WInt("w", 0), -31680, 31680);
            return;
        case qzdocx_tblW:
            if (type == "dxa") ctx.BoxWidth = std::clamp(t.WInt("w", 0), 0, 31680);
            else if (type == "pct") ctx.BoxWidth_PC = std::clamp(t.WInt("w", 0), 0, 5000) * 2;  // fiftieths to hundredths
            return;
        case qzdocx_jc: {
            const std::string_view v = t.W("val");
            // center gives 1, right or end gives 2, and anything else 0.
            ctx.RowAlign = v == "center" ? 1 : (v == "right" || v == "end") ? 2 : 0;
            return;
        }
        case qzdocx_shd:
            ApplyShading(t, *ctx.TableProps);
            return;
        default:
            return;
    }
}

void TQzDOCXReader::ApplySectionProp(const TTag& t) {
    // Section properties only apply while the main block is written in document mode. In settings,
    // headers, footers and notes they are ignored.
    if (FMode != pmDocument || !FWorkRTFData || FWorkRTFData != FRTFData) return;
    TTextHeader& header = FRTFDataCollection->Header();
    TQzRTFSectionProps* target = FSection ? FSection : &header;
    // A later section marks each changed group in its select bits. The header, which holds the
    // first section, needs no marking.
    auto own = [&](std::uint32_t group) {
        if (target != &header) target->SetSelect(target->select() | group);
        return target;
    };
    TParagraph* first = SectionFirstPar();
    if (t.IsW(qzdocx_cols)) {
        const int num = std::clamp(t.WInt("num", 1), 1, 63);
        // A single column is only written when the first paragraph already has a column count,
        // which it then resets. Spacing defaults to 720.
        if (first && (num > 1 || first->AHasAttrib(QzAT_COLUMNS))) {
            first->ASet(QzAT_COLUMNS, num);
            if (num > 1) first->ASet(QzAT_COLUMN_X, t.WInt("space", 720));
        }
    } else if (t.IsW(qzdocx_type)) {
        // The break type is kept until EndSectPr, which applies it to the section's first
        // paragraph.
        FBreakType = IndexIn(QzDOCXBreakTypes, t.W("val"), 0);
    } else if (t.IsW(qzdocx_pgSz)) {
        if (FLoadOptions & QzOpt(loIgnorePageSize)) return;
        TQzRTFSectionProps* p = own(qzsec_PageSize);
        // Missing sizes keep the current value, and a non-positive size drops the element.
        // Landscape is set when stated or when the height is less than the width.
        const int w = t.WInt("w", p->PageWidth()), h = t.WInt("h", p->PageHeight());
        if (w <= 0 || h <= 0) return;
        p->SetLandscape(t.W("orient") == "landscape" || h < w);
        p->SetPageWidth(w);
        p->SetPageHeight(h);
    } else if (t.IsW(qzdocx_pgMar)) {
        if (FLoadOptions & QzOpt(loIgnorePageMargins)) return;
        TQzRTFSectionProps* p = own(qzsec_Margins);
        // Top and bottom margins are stored as absolute values. Missing attributes keep the
        // current margins.
        p->SetTopMargin(std::abs(t.WInt("top", p->TopMargin())));
        p->SetRightMargin(t.WInt("right", p->RightMargin()));
        p->SetLeftMargin(t.WInt("left", p->LeftMargin()));
        p->SetBottomMargin(std::abs(t.WInt("bottom", p->BottomMargin())));
        p->SetMarginHeader(t.WInt("header", p->MarginHeader()));
        p->SetMarginFooter(t.WInt("footer", p->MarginFooter()));
    } else if (t.IsW(qzdocx_titlePg)) {
        if (IsOn(t.W("val", "1"))) own(qzsec_SelectHeaderFooter)->Layout.hasTitlePg = true;
    } else if (t.IsW(qzdocx_headerReference) || t.IsW(qzdocx_footerReference)) {
        if (FLoadOptions & QzOpt(loIgnoreHeaderFooter)) return;
        const std::string_view type = t.W("type");
        // A reference without a type, or with an unknown type, throws. An unknown or external
        // relationship id is ignored.
        if (type.empty())
            throw ReaderWriterError("Param w:type not found in <" + std::string(t.Name) + ">!");
        const int range = IndexIn(QzDOCXHeaderTypes, type, -1);
        if (range < 0)
            throw ReaderWriterError("Param w:type in <" + std::string(t.Name) + "> has unexpected value " +
                                    std::string(type) + "!");
        const auto it = FRels->find(std::string(t.Attr(QzNsRel, "id")));
        if (it == FRels->end() || it->second.External) return;
        // The part is recorded with the current section id and read after the body in Parse.
        FHeadFoot.push_back({t.IsW(qzdocx_headerReference) ? qzIsHeader : qzIsFooter,
                             static_cast<TQzPagePropertyRange>(range), FSectionId, it->second.Target});
        own(qzsec_SelectHeaderFooter);
    }
}

TParagraph* TQzDOCXReader::SectionFirstPar() const {
    // The first section, with id 0 or no section, begins at the document's first paragraph. Later
    // sections begin at the paragraph found by NoteSectionStart, which stays null until it is
    // found.
    if (FSectionId == 0 || !FSection) return FRTFData ? FRTFData->FirstParOrNull() : nullptr;
    return FSectionFirstPar;
}

void TQzDOCXReader::EndSectPr() {
    if (FMode != pmDocument || !FWorkRTFData || FWorkRTFData != FRTFData) return;
    // The break type says how the section that ends here began.
    if (TParagraph* first = SectionFirstPar(); first && FSectionId != 0) {
        // For a section that begins with a table, the break goes on the table's first child.
        TParagraph* p = first->ParagraphType() == qzIsTable && first->ChildPar() ? first->ChildPar() : first;
        // Both breaks are cleared first. Then index 3 gives a column break, index 1 neither, and
        // other indices a page break unless page breaks are off. The first section's paragraph is
        // left as it is.
        p->ExcludeProp(paprNewPage);
        p->ExcludeProp(paprNewColumn);
        if (FBreakType == 3) p->IncludeProp(paprNewColumn);
        else if (FBreakType != 1 && !FOptNoPageBreaks) p->IncludeProp(paprNewPage);
    }
    // Reset so the next section starts from index 0.
    FBreakType = 0;
    // A sectPr inside a paragraph ends its section with that paragraph.
    if (FState->Inside(qzdocx_p) && FTables.empty()) FSectionEndsHere = true;
}

// ---------------------------------------------------------------- styles

void TQzDOCXReader::StartStyle(const TTag& t) {
    // Only styles directly under w:styles are read; other w:style elements are ignored.
    if (FState->Last() != qzdocx_styles) return;
    const std::string_view type = t.W("type");
    if (type.empty()) throw ReaderWriterError("Param w:type not found in <" + std::string(t.Name) + ">!");
    static constexpr std::array<const char*, 4> kKinds = {"paragraph", "character", "table", "numbering"};
    const int kind = IndexIn(kKinds, type, -1);
    if (kind < 0)
        throw ReaderWriterError("Param w:type in <" + std::string(t.Name) + "> has unexpected value " + std::string(type) + "!");
    // FStyleKind runs 1 to 4 in the order of kKinds; 0 means no style is open.
    FStyleKind = kind + 1;
    FStyleId = std::string(t.W("styleId"));
    FStyleName.clear();
    FStyleNext.clear();
    FStyleBase.clear();
    FTempStyle->Clear();
    FStyleCA = TQzCharAttr{};
}

void TQzDOCXReader::EndStyle() {
    const int kind = FStyleKind;
    FStyleKind = 0;
    // Only paragraph styles with an id are stored. Character, table and numbering styles are read
    // and then dropped.
    if (kind != 1 || FStyleId.empty()) return;
    std::u16string name = Utf16(FStyleId);
    // The collection name is the id with spaces replaced: "My Style" becomes "My_Style".
    std::replace(name.begin(), name.end(), u' ', u'_');
    TQzRTFStyleElement* s = FRTFProps->ParStyles().Add(name);
    if (!s) return;
    s->Clear();
    s->SetTextStyle(*FTempStyle);
    for (int code = 1; code <= QzCharAttrCodes; ++code) {
        if (!FStyleCA.Has(code)) continue;
        // Mask and ON words are added with ASetAdd so they combine with bits the style holds;
        // other codes overwrite.
        if (code == QzAT_CharStyleMask || code == QzAT_CharStyleON) s->ASetAdd(code, FStyleCA.Get(code));
        else s->ASet(code, FStyleCA.Get(code));
    }
    // The display name becomes the description only when it differs from the collection name.
    if (!FStyleName.empty() && FStyleName != name) s->SetDescription(FStyleName);
    if (!FStyleNext.empty()) {
        std::u16string next = FStyleNext;
        std::replace(next.begin(), next.end(), u' ', u'_');
        s->SetNextStyleName(next);
    }
    // The base is resolved in ResolveStyles, once every style is known, since a base may be
    // defined later in the part.
    if (!FStyleBase.empty()) FStyleBaseIds[s] = FStyleBase;
    FStyleIDToElement[FStyleId] = s;
}

void TQzDOCXReader::ResolveStyles() {
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    // The base of each style read, in the collection's order so that messages come out the same.
    std::vector<std::pair<TQzRTFStyleElement*, TQzRTFStyleElement*>> bases;
    std::unordered_map<const TQzRTFStyleElement*, TQzRTFStyleElement*> baseOf;
    for (int i = 0; i < styles.Count(); ++i) {
        TQzRTFStyleElement* s = styles.Item(i);
        const auto named = FStyleBaseIds.find(s);
        if (named == FStyleBaseIds.end()) continue;
        const std::u16string& base = named->second;
        const auto it = FStyleIDToElement.find(Utf16ToUtf8(base));
        // The base is looked up by id first, then by name in the collection. Unknown bases and
        // self-references are ignored.
        TQzRTFStyleElement* b = it != FStyleIDToElement.end() ? it->second : styles.GetStyle(base);
        if (!b || b == s) continue;
        bases.emplace_back(s, b);
        baseOf[s] = b;
    }
    for (auto& [s, b] : bases) {
        // A base chain that comes back to the style is cut at this style.
        bool loop = false;
        int depth = 0;
        // The walk follows bases for at most kMaxStyleDepth steps. If A is based on B and B on A,
        // A's walk reaches A, so A's link is cut. B's walk then stops at A, whose base was erased,
        // and B keeps A as base.
        for (const TQzRTFStyleElement* p = b; p && depth < limits::kMaxStyleDepth && !loop; ++depth) {
            loop = p == s;
            const auto next = baseOf.find(p);
            p = next == baseOf.end() ? nullptr : next->second;
        }
        if (loop) {
            Problem(20, u"DOCX style " + s->Name() + u" is based on itself; the link was cut");
            // Erasing the cut link lets later walks that pass through this style stop here.
            baseOf.erase(s);
            continue;
        }
        s->ASetBaseStyle(b);
    }
    FDefaultParList.clear();
    // Codes from 17 up to QzAT_MaxNamedCode that docDefaults set are collected. EndParagraph and
    // the base-less styles below fill them in.
    for (int code = 17; code <= QzAT_MaxNamedCode; ++code)
        if (int v; DefaultParAttr->AGet(code, v)) FDefaultParList.emplace_back(code, v);
    // Styles without a base take the document's paragraph defaults they do not set themselves.
    for (const auto& [id, s] : FStyleIDToElement) {
        if (s->ABaseStyle()) continue;
        for (const auto& [code, v] : FDefaultParList)
            if (!s->AHasAttrib(code)) s->ASet(code, v);
    }
}

// ---------------------------------------------------------------- numbering

void TQzDOCXReader::StartLevel(const TTag& t) {
    FLevelStyle = nullptr;
    // Levels of an abstractNum without an id are ignored.
    if (FAbstractId < 0) return;
    int level = t.WInt("ilvl", 0);
    // Only ilvl 0..8 is kept; others are dropped, with one message per reader.
    if (level < 0 || level > 8) {
        if (!FLevelsCapped) Problem(20, u"DOCX list levels beyond the ninth were dropped");
        FLevelsCapped = true;
        return;
    }
    TQzRTFNumberStyleCollection& ns = FRTFProps->NumberStyles();
    // Past the cap the level gets no style, and its properties are dropped.
    if (static_cast<std::size_t>(ns.Count()) >= kMaxCreatedNumberStyles) return;
    TQzRTFNumberingStyle* style = nullptr;
    // In a grouped list, an existing style of the same group and level is reused and overwritten.
    // Otherwise a new style is made and registered with AddNumberMap.
    if (FAbstractGroup > 0)
        for (int i = 0; i < ns.Count() && !style; ++i)
            if (ns.NumStyle(i)->FGroup == FAbstractGroup && ns.NumStyle(i)->FLevelInGroup == level + 1) style = ns.NumStyle(i);
    if (!style) {
        style = static_cast<TQzRTFNumberingStyle*>(ns.AddWithId(u"", 0));
        AddNumberMap(style->id(), style);
    }
    style->Clear();
    // Level numbers in the style are 1-based, so ilvl 0 becomes level 1.
    if (FAbstractGroup > 0) {
        style->FGroup = FAbstractGroup;
        style->FLevelInGroup = level + 1;
        style->ASet(QzAT_NumberLevel, level + 1);
    }
    FLevelStyle = style;
    FTempStyle->Clear();
    FLevelCA = TQzCharAttr{};
    // The key is "abstractId:level", e.g. "3:2", which ApplyNumbering looks up.
    FAbstractNumberStyles[std::to_string(FAbstractId) + ":" + std::to_string(level)] = style;
}

void TQzDOCXReader::EndLevel() {
    if (!FLevelStyle) return;
    // The scratch properties are merged in. The level's run font and size become the number's font
    // and size.
    FLevelStyle->AMerge(*FTempStyle, true);
    if (FLevelCA.Has(QzAT_CharFont)) FLevelStyle->ASet(QzAT_NumberFONT, FLevelCA.Get(QzAT_CharFont));
    if (FLevelCA.Has(QzAT_CharFontSize)) FLevelStyle->ASet(QzAT_NumberFONTSIZE, FLevelCA.Get(QzAT_CharFontSize));
    // Mode 24 without a font of its own gets the Wingdings font.
    if (FTempStyle->AGetDef(QzAT_NumberMode, 0) == 24 && !FLevelCA.Has(QzAT_CharFont))
        FLevelStyle->ASet(QzAT_NumberFONT, FRTFProps->AddFontName(u"Wingdings"));
    FLevelStyle = nullptr;
}

void TQzDOCXReader::ApplyNumbering() {
    // numPr in the numbering part itself is ignored, as is a numPr without numId.
    if (FMode == pmNumbering || FNumId < 0) return;
    // The target is the style being defined or the body paragraph; elsewhere nothing is set.
    TQzTextStyle* target = FStyleKind != 0 ? FTempStyle.get() : (FState->Inside(qzdocx_p) ? FCurrentParagraph : nullptr);
    if (!target) return;
    if (FNumId == 0) {
        target->ASet(QzAT_NumberStyle, 0);  // numbering switched off
        return;
    }
    const auto abs = FNumberStyles.find(FNumId);
    // A numId with no w:num mapping is ignored.
    if (abs == FNumberStyles.end()) return;
    int level = FNumLevel;
    if (level > 8) {
        if (!FLevelsCapped) Problem(20, u"DOCX list levels beyond the ninth were read as the ninth");
        FLevelsCapped = true;
        level = 8;
    }
    const std::string prefix = std::to_string(abs->second) + ":";
    // numId 5 mapped to abstract 3 with ilvl 2 tries "3:2", then "3:1", then the lowest key from
    // "3:" on. A missing ilvl (-1) looks up level 0.
    auto it = FAbstractNumberStyles.find(prefix + std::to_string(std::max(level, 0)));
    if (it == FAbstractNumberStyles.end() && level > 0) it = FAbstractNumberStyles.find(prefix + std::to_string(level - 1));
    if (it == FAbstractNumberStyles.end()) it = FAbstractNumberStyles.lower_bound(prefix);
    // The fallback must still start with the prefix, or no style is applied.
    if (it == FAbstractNumberStyles.end() || it->first.compare(0, prefix.size(), prefix) != 0) return;
    TQzRTFNumberingStyle* style = it->second;
    target->ASet(QzAT_NumberStyle, style->id());
    // The level stored is 1-based, so a missing ilvl gives 1.
    target->ASet(QzAT_NumberLevel, std::max(level, 0) + 1);
}

// ---------------------------------------------------------------- notes, bookmarks, fields

void TQzDOCXReader::NoteReference(const TTag& t, bool endnote) {
    // Note references count only in the main body, outside skipped field results.
    if (FMode != pmDocument || FWorkRTFData != FRTFData || FSkipResult > 0 || !FB) return;
    SyncRunAttr();
    // The builder's footnote block is left at once, so the following body text stays outside it.
    if (!FB->StartFootnote()) return;
    FB->LeaveBlock();  // the note's text is in its own part, read later
    TParagraph* p = FCurrentParagraph;
    // The object at the paragraph's last character is the footnote just inserted. Its name is
    // stored under "f" or "e" plus the id.
    const TQzTextObj* ref = p && p->CharCount() > 0 ? p->GetObjectRef(p->CharCount() - 1) : nullptr;
    if (ref && ref->ObjType() == qzobjFootnote) FNoteNames[(endnote ? "e" : "f") + std::string(t.W("id"))] = ref->Name();
}

void TQzDOCXReader::Bookmark(const TTag& t, bool start) {
    if (FMode == pmNumbering || FMode == pmStyles || !FWorkRTFData || !FB) return;
    const std::string id(t.W("id"));
    if (start) {
        const std::string_view name = t.W("name");
        // Names like "qz$par_name=Intro" set paragraph properties instead of bookmarks; this one
        // sets QzAT_PAR_NAME to "Intro". The id maps to an empty name, so its end is swallowed;
        // unknown keys are swallowed too.
        if (name.substr(0, 3) == "qz$" && name.find('=') != std::string_view::npos) {
            TParagraph* par = FB->Paragraph();
            if (!par) return;
            const std::size_t eq = name.find('=');
            const std::string_view key = name.substr(3, eq - 3);
            const std::u16string value = Utf16(name.substr(eq + 1));
            if (key == "par_basename") par->SetName(value);
            else if (key == "par_name") par->ASetStringPropW(QzAT_PAR_NAME, value);
            else if (key == "par_commmand") par->ASetStringPropW(QzAT_PAR_COMMAND, value);
            else if (key == "par_caption") par->ASetStringPropW(QzAT_ParCaption, value);
            FParAttrBookmark = true;
            FBookmarks[id].clear();
            return;
        }
        if (name == "_GoBack" || FOptNoBookmarks || name.empty()) return;  // the editor's own marker
        SyncRunAttr();
        FB->Bookmark(Utf16(name), false);
        // The id is remembered so bookmarkEnd can close the bookmark by name.
        FBookmarks[id] = Utf16(name);
        return;
    }
    const auto it = FBookmarks.find(id);
    // An end whose id was never started, or was ignored, does nothing.
    if (it == FBookmarks.end()) return;
    const std::u16string name = std::move(it->second);
    FBookmarks.erase(it);
    if (name.empty()) return;  // a paragraph attribute
    SyncRunAttr();
    FB->Bookmark(name, true);
}

void TQzDOCXReader::FieldChar(const TTag& t) {
    if (FMode == pmNumbering || FMode == pmStyles) return;
    const std::string_view type = t.W("fldCharType");
    if (type == "begin") {
        FFields.push_back({});
        // Past the nesting limit, the field is marked as skipped and already separated. Its
        // separate is then ignored, and its end only pops it.
        if (FFields.size() > static_cast<std::size_t>(limits::kMaxFieldDepth)) {
            // Fields nested deeper than the cap: their results are not read.
            FFields.back().SkipResult = true;
            FFields.back().Separated = true;
            ++FSkipResult;
            return;
        }
        // Instruction text is collected from here until separate or end.
        FCollected.clear();
        ++FCollect;
        return;
    }
    if (FFields.empty()) return;
    TField& f = FFields.back();
    if (type == "separate") {
        // A second separate for the same field is ignored.
        if (f.Separated) return;
        f.Separated = true;
        if (FCollect > 0) --FCollect;
        f.Instruction = std::move(FCollected);
        FCollected.clear();
        InterpretField(f, true);
    } else if (type == "end") {
        // A field that ends without separate has no result and is interpreted as such.
        if (!f.Separated) {
            if (FCollect > 0) --FCollect;
            f.Instruction = std::move(FCollected);
            FCollected.clear();
            InterpretField(f, false);
        }
        EndField();
    }
}

void TQzDOCXReader::EndField() {
    if (FFields.empty()) return;
    // Popping releases the field's share of FSkipResult. The builder's field is closed only if it
    // was opened.
    const TField done = std::move(FFields.back());
    FFields.pop_back();
    if (done.SkipResult && FSkipResult > 0) --FSkipResult;
    if (done.State.NeedsClosing && FB && FWorkRTFData) {
        SyncRunAttr();
        FB->EndField(done.State);
    }
}

// The first word of an instruction and the rest (trimmed).
static void SplitInstruction(std::u16string_view inst, std::u16string& word, std::u16string& rest) {
    // ` DATE \@ "d" ` gives word DATE and rest `\@ "d"`.
    std::size_t i = 0;
    while (i < inst.size() && inst[i] <= u' ') ++i;
    const std::size_t start = i;
    while (i < inst.size() && inst[i] > u' ') ++i;
    word.assign(inst.substr(start, i - start));
    std::u16string_view r = inst.substr(i);
    while (!r.empty() && r.front() <= u' ') r.remove_prefix(1);
    while (!r.empty() && r.back() <= u' ') r.remove_suffix(1);
    rest.assign(r);
}

void TQzDOCXReader::InterpretField(TField& field, bool hasResult) {
    TField* f = &field;
    const std::u16string_view instruction = field.Instruction;
    std::u16string word, rest;
    SplitInstruction(instruction, word, rest);
    std::u16string upper = word;
    // Only ASCII letters are upper-cased.
    for (char16_t& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 32);
    // Marks the field as skipping its result at most once, so EndField lowers FSkipResult exactly
    // once.
    auto skipResult = [&] {
        if (f && !f->SkipResult) {
            f->SkipResult = true;
            ++FSkipResult;
        }
    };
    if (!FWorkRTFData || !FB) return;
    if (FSkipResult > 0) return;  // inside a result that is not text
    static constexpr std::pair<std::u16string_view, TQzParagraphType> kReports[] = {
        {u"REPORT_GROUP_START", qzIsReportGroup}, {u"REPORT_DATABAND", qzIsReportDataBand},
        {u"REPORT_HEADERBAND", qzIsReportHeaderBand}, {u"REPORT_FOOTERBAND", qzIsReportFooterBand},
        {u"REPORT_GROUP_END", qzIsReportGroup}};
    // A report keyword sets the current paragraph's type and skips the field's result.
    for (const auto& [keyword, type] : kReports)
        if (upper == keyword) {
            if (TParagraph* p = FB->Paragraph()) {
                p->SetParagraphType(type);
                if (keyword == u"REPORT_GROUP_START") p->IncludeProp(paprIsMergeCommandStart);
                if (keyword == u"REPORT_GROUP_END") {
                    p->IncludeProp(paprIsMergeCommandEnd);
                    FHasReportGroups = true;
                }
                // The command is the text after the marker, trimmed of spaces and quotes.
                const std::size_t q = instruction.find(Utf16(QzDOCXReportMarker));
                if (q != std::u16string_view::npos) {
                    std::u16string cmd(instruction.substr(std::min(instruction.size(), q + 12)));
                    while (!cmd.empty() && (cmd.back() == u' ' || cmd.back() == u'"')) cmd.pop_back();
                    while (!cmd.empty() && (cmd.front() == u' ' || cmd.front() == u'"')) cmd.erase(0, 1);
                    if (!cmd.empty()) p->ASetStringPropW(QzAT_PAR_COMMAND, cmd);
                }
            }
            skipResult();
            return;
        }
    SyncRunAttr();
    // The name is the text before the marker, trimmed. The text after it is read as hex pairs:
    // characters that are not hex are skipped, and an unpaired final digit stops decoding.
    if (const std::size_t m = instruction.find(Utf16(QzDOCXObjectMarker)); m != std::u16string_view::npos) {
        std::u16string name(instruction.substr(0, m));
        while (!name.empty() && name.back() <= u' ') name.pop_back();
        while (!name.empty() && name.front() <= u' ') name.erase(0, 1);
        std::u16string props;
        std::u16string_view hex = instruction.substr(m + 10);
        auto nibble = [](char16_t c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        for (std::size_t i = 0; i < hex.size();) {
            if (nibble(hex[i]) < 0) {
                ++i;
                continue;
            }
            // "4a 6B" gives the two units 0x4A and 0x6B.
            if (i + 1 >= hex.size() || nibble(hex[i + 1]) < 0) break;
            props += static_cast<char16_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
            i += 2;
        }
        if (TQzTextObj* o = Object(qzobjCustom, name, u"")) {
            o->IncludeMode(qzobjLockEmbeddedText);
            o->SetParams(props);
        }
        skipResult();
        return;
    }
    if (upper == u"HYPERLINK" || upper == u"SYMBOL" || upper == u"MERGEFIELD" || hasResult) {
        // Links become pairs around their result, symbols and merge fields objects; other
        // fields keep their result as text.
        f->State = FB->StartFieldResult(instruction);
        // When the builder cannot show the result, its text is skipped until the field ends.
        if (f->State.SkipResult) skipResult();
        return;
    }
    // A field without a result stays a field.
    if (!upper.empty()) {
        std::u16string name = upper;
        // TIME with yy or mm in its instruction is read as DATE. Quotes are removed from the
        // source: `TIME \@ "dd.mm.yy"` gives DATE with `\@ dd.mm.yy`.
        if (name == u"TIME" && (instruction.find(u"yy") != std::u16string_view::npos ||
                                instruction.find(u"mm") != std::u16string_view::npos))
            name = u"DATE";
        std::u16string src = rest;
        src.erase(std::remove(src.begin(), src.end(), u'"'), src.end());
        Object(qzobjTextObject, name, src);
    }
}

void TQzDOCXReader::SimpleField(const TTag& t, bool empty) {
    if (FMode == pmNumbering || FMode == pmStyles) return;
    FFields.push_back({});
    // The instruction comes from the attribute, so the field counts as already separated.
    FFields.back().Instruction = Utf16(t.W("instr"));
    FFields.back().Separated = true;
    FFields.back().Simple = true;
    InterpretField(FFields.back(), !empty);
    // A self-closing field has no result and ends here. Otherwise its result is the element's
    // content, up to EndSimpleField.
    if (empty) EndField();
}

void TQzDOCXReader::EndSimpleField() {
    // Only a simple field on top of the stack is ended.
    if (!FFields.empty() && FFields.back().Simple) EndField();
}

void TQzDOCXReader::StartHyperlink(const TTag& t) {
    bool opened = false;
    // Links are only made where text is written, outside skipped results, and unless links are
    // turned off.
    if (!FOptNoHyperlinks && FWorkRTFData && FSkipResult == 0 && FMode != pmNumbering && FMode != pmStyles) {
        std::u16string target;
        const std::string_view id = t.Attr(QzNsRel, "id");
        if (!id.empty() && FRels)
            if (const auto it = FRels->find(std::string(id)); it != FRels->end()) target = Utf16(it->second.Target);
        // The anchor is appended after '#'. With no relationship and anchor "Intro", the target is
        // "#Intro".
        if (const std::string_view anchor = t.W("anchor"); !anchor.empty()) target += u"#" + Utf16(anchor);
        if (!target.empty()) opened = Object(qzobjHyperlink, u"", target, false, true) != nullptr;
    }
    // One flag is pushed per hyperlink, so EndHyperlink closes only the links that were opened.
    FHyperlinks.push_back(opened);
}

void TQzDOCXReader::EndHyperlink() {
    if (FHyperlinks.empty()) return;
    const bool opened = FHyperlinks.back();
    FHyperlinks.pop_back();
    if (opened) Object(qzobjHyperlink, u"", u"", true, false);
}

// ---------------------------------------------------------------- pictures

void TQzDOCXReader::Picture(std::string_view relId) {
    // Pictures are dropped when images or graphics are turned off, no block is written, a field
    // result is skipped, or there are no relationships.
    if (FOptNoImages || (FLoadOptions & QzOpt(loIgnoreGraphics)) || !FWorkRTFData || FSkipResult > 0 || !FRels || !FB)
        return;
    if (FMode == pmNumbering || FMode == pmStyles) return;
    const auto it = FRels->find(std::string(relId));
    if (it == FRels->end() || it->second.External) return;  // a picture without its part disappears
    std::string bytes;
    if (!FDocXContainer.ExtractToString(it->second.Target, bytes) || bytes.empty()) {
        Problem(20, u"DOCX picture " + Utf16(it->second.Target) + u" could not be read");
        return;
    }
    const std::size_t dot = it->second.Target.rfind('.');
    // The extension is lower-cased, with jpg read as jpeg and tif as tiff.
    std::string ext = dot == std::string::npos ? std::string() : QzLowerAscii(it->second.Target.substr(dot + 1));
    if (ext == "jpg") ext = "jpeg";
    if (ext == "tif") ext = "tiff";
    TQzPictureData pic;
    pic.Type = Utf16(ext);
    // Without a size, 1440 is used. The converted size is clamped to 1..32767.
    pic.PicWGoal = std::clamp(FPicCx > 0 ? QzEmuToTwips(FPicCx) : 1440, 1, 32767);
    pic.PicHGoal = std::clamp(FPicCy > 0 ? QzEmuToTwips(FPicCy) : 1440, 1, 32767);
    static constexpr char kDigits[] = "0123456789abcdef";
    pic.Hex.reserve(bytes.size() * 2);
    // Each byte becomes two lowercase hex digits, so 0x3C becomes "3c".
    for (unsigned char b : bytes) {
        pic.Hex.push_back(kDigits[b >> 4]);
        pic.Hex.push_back(kDigits[b & 15]);
    }
    std::string().swap(bytes);
    SyncRunAttr();
    // Pictures the builder accepted are kept in FProcessedImages.
    if (TQzTextObj* obj = FB->Picture(std::move(pic))) FProcessedImages.push_back(obj);
}

}  // namespace lumvex
