// The common base of readers and writers: construction, character-set table and option parsing.
#include "io/reader_writer.h"

#include <array>
#include <cctype>

#include "base/code_page.h"
#include "document/document.h"
#include "document/rtf_props.h"

namespace lumvex {

// Folds only ASCII A to Z, and other bytes pass unchanged, so the result has the input's length.
// PathOption relies on this to share offsets between the raw and lowered option strings.
std::string QzLowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The ASCII-only counterpart of QzLowerAscii; bytes outside a to z are left as they are.
std::string QzUpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Compares case-insensitively over ASCII letters only, without allocating. Strings of different
// length never match, and non-ASCII bytes must be exactly equal.
bool QzSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// A format name is accepted when it equals the class name or any entry of Names, ignoring ASCII
// case.
bool TZorvaneReaderWriterClass::AcceptsFormatName(std::string_view name) const {
    if (QzSameText(name, ClassName)) return true;
    for (const std::string& n : Names)
        if (QzSameText(name, n)) return true;
    return false;
}

// ---------------------------------------------------------------- character sets

int QzSystemCodePage() {
    // The setting holds an encoding name; Windows pages are "windows-NNNN" or "cpNNNN".
    const std::string name = QzLowerAscii(CodePage::System().Name());
    // Walks back over the trailing digits: for "windows-1251", i stops at 8 and the page is 1251;
    // for "cp437" the page is 437.
    std::size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
    // No trailing digits, or more than five of them, falls back to 1252; the five-digit cap also
    // keeps std::stoi within int.
    if (i == name.size() || name.size() - i > 5) return 1252;
    const int n = std::stoi(name.substr(i));
    // The digits only count after a "windows" or "cp" prefix; "utf-8" yields 8 but has neither
    // prefix, so it gives 1252.
    return (name.rfind("windows", 0) == 0 || name.rfind("cp", 0) == 0) ? n : 1252;
}

namespace {
struct TCharsetEntry {
    int charset, codePage;
};
// Character sets whose code page is not 1252 (1 is the system ANSI page).
constexpr std::array<TCharsetEntry, 14> kCharsetPages{{
    {77, 2}, {222, 874}, {128, 932}, {134, 936}, {129, 949}, {136, 950}, {238, 1250},
    {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256}, {186, 1257}, {163, 1258},
}};
}  // namespace

int QzCharsetToCodePage(int charset) {
    // Charset 1 and any value above 256 go to the system page; a charset missing from
    // kCharsetPages, such as 0, gives 1252.
    if (charset == 1 || charset > 256) return QzSystemCodePage();
    for (const TCharsetEntry& e : kCharsetPages)
        if (e.charset == charset) return e.codePage;
    return 1252;
}

// Inverts QzCharsetToCodePage by trying every charset from 0 to 256 and answering the first match.
// So 1252 gives 0, because charset 0 already maps to it, and a page that no charset reaches also
// gives 0.
int QzCodePageToCharset(int codePage) {
    for (int cs = 0; cs <= 256; ++cs)
        if (QzCharsetToCodePage(cs) == codePage) return cs;
    return 0;
}

// ---------------------------------------------------------------- TZorvaneReaderWriter

TZorvaneReaderWriter::TZorvaneReaderWriter(TQzRTFDataCollection* doc) {
    // Throws before any member is set, so a reader or writer never exists without a document and
    // its properties.
    if (!doc || !doc->RTFProps()) throw ReaderWriterError("We need a TQzRTFDataCollection and RTFProperties");
    FRTFDataCollection = doc;
    FRTFProps = doc->RTFProps();
    FCurrentStyle = std::make_unique<TQzTextStyle>(FRTFProps);
    FCurrentStyle->SetStyleProps(FCurrentStyle->StyleProps() | qzstyDontFree);
    FAttrInterface = std::make_unique<TQzStoredCharAttrInterface>(FRTFProps);
    // Charset 1 asks for the system page; a result below 2 is replaced by 1252.
    const int cp = QzCharsetToCodePage(1);
    FOptCodePage = cp < 2 ? 1252 : cp;
}

TZorvaneReaderWriter::~TZorvaneReaderWriter() {
    // Entries marked as borrowed belong to someone else.
    for (TPropertyStackEntry& e : FPropertyStack)
        if (!e.borrowed) delete e.style;
}

bool TZorvaneReaderWriter::HasOption(std::string_view option) const {
    // A plain substring search in the lowered option string, so callers pass lowercase text. A
    // trailing comma in the pattern keeps "-x," from matching inside "-xy,".
    return FLastOptions.find(option) != std::string::npos;
}

namespace {

// Options of every reader and writer that set one flag.
struct TFlagOption {
    const char* text;
    bool TZorvaneReaderWriter::*field;
    bool value;
};
// Each option found anywhere in the string sets its field, and absent options leave fields
// unchanged. Entries are applied in order, so "-usenumstyles," wins over "-nonumstyles," when both
// appear. Entries without a trailing comma also match when more text follows them, as "-utf8" does
// inside "-utf8x,".
constexpr TFlagOption kFlagOptions[] = {
    {"-listimages,", &TZorvaneReaderWriter::ListImages, true},
    {"-softlinebreaks,", &TZorvaneReaderWriter::FOptSoftlinebreaks, true},
    {"-onlybody,", &TZorvaneReaderWriter::FOptOnlyBody, true},
    {"-dontwriteopengroups,", &TZorvaneReaderWriter::FOptDontWriteOpenGroups, true},
    {"-noparnames,", &TZorvaneReaderWriter::FOptNoParNames, true},
    {"-nocompression,", &TZorvaneReaderWriter::FOptNoCompression, true},
    {"-writeheaderfooter,", &TZorvaneReaderWriter::Fwriteheaderfooter, true},
    {"-inheritparattr,", &TZorvaneReaderWriter::FOptInheritParAttr, true},
    {"-ignorefonts,", &TZorvaneReaderWriter::FOptIgnoreFonts, true},
    {"-clipboardoperation,", &TZorvaneReaderWriter::FClipboardOperation, true},
    {"-ignorefontsize,", &TZorvaneReaderWriter::FOptIgnoreFontSize, true},
    {"-nostyles,", &TZorvaneReaderWriter::FOptNoStyles, true},
    {"-nonumstyles,", &TZorvaneReaderWriter::FOptNoNumStyles, true},
    {"-usenumstyles,", &TZorvaneReaderWriter::FOptNoNumStyles, false},
    {"-noimages,", &TZorvaneReaderWriter::FOptNoImages, true},
    {"-basetext,", &TZorvaneReaderWriter::FOptBaseText, true},
    {"-nomergefields,", &TZorvaneReaderWriter::FOptNoMergeFields, true},
    {"-divtree,", &TZorvaneReaderWriter::FOptDivTree, true},
    {"-nohyperlinks,", &TZorvaneReaderWriter::FOptNoHyperlinks, true},
    {"-nobookmarks,", &TZorvaneReaderWriter::FOptNoBookmarks, true},
    {"-novariables,", &TZorvaneReaderWriter::FOptNoVariables, true},
    {"-nobinary,", &TZorvaneReaderWriter::FOptNoBinary, true},
    {"-nopageinfo,", &TZorvaneReaderWriter::FOptNoPageInfo, true},
    {"-nopagebreaks,", &TZorvaneReaderWriter::FOptNoPageBreaks, true},
    {"-nodefaultfont,", &TZorvaneReaderWriter::FOptNoDefaultFont, true},
    {"-ignorekeepn,", &TZorvaneReaderWriter::FOptIgnoreKeepN, true},
    {"-ignorecollapsedpar,", &TZorvaneReaderWriter::FOptIgnoreCollapsedPar, true},
    {"-alwaysembed,", &TZorvaneReaderWriter::FOptAlwaysEmbed, true},
    {"-dontaddrtfvariables", &TZorvaneReaderWriter::FOptDontAddRTFVariables, true},
    {"-nostarttags", &TZorvaneReaderWriter::FOptNoStartTags, true},
    {"-noafsprotected", &TZorvaneReaderWriter::FOptNoafsProtected, true},
    {"-utf8", &TZorvaneReaderWriter::FOptUTF8, true},
    {"-addoutlinelevels", &TZorvaneReaderWriter::FOptAddOutlineLevels, true},
    {"-noinplaceeditors", &TZorvaneReaderWriter::FOptNoInplaceEditors, true},
    {"-dontnesttable,", &TZorvaneReaderWriter::FOpt_dontnesttable, true},
};

// The path after key (e.g. `-imgpath:`) in raw, taken from the same offset as in lower so it keeps
// its case: quoted up to the closing quote, else up to the next "," or the end.
bool PathOption(const std::string& lower, const std::string& raw, std::string_view key, std::string& value) {
    // The key is searched in the lowered copy, so "-ImgPath:" also matches, while the value is cut
    // from raw at the same offset to keep its case.
    const std::size_t at = lower.find(key);
    if (at == std::string::npos) return false;
    std::size_t i = at + key.size();
    std::size_t end;
    // A quoted value such as -imgpath:"My Pics",x gives My Pics. A missing closing quote takes
    // everything to the end, including the comma that SetOptions appended.
    if (i < raw.size() && raw[i] == '"') {
        ++i;
        end = raw.find('"', i);
    } else {
        // An unquoted value such as -csspath:styles,x gives styles; the appended comma always ends
        // a final unquoted value.
        end = raw.find(',', i);
    }
    if (end == std::string::npos) end = raw.size();
    value = raw.substr(i, end - i);
    return true;
}

}  // namespace

void TZorvaneReaderWriter::SetOptions(std::string_view optionString) {
    // The appended comma lets the last option match patterns that end in a comma.
    FLastOptionsRaw = std::string(optionString) + ",";
    FLastOptions = QzLowerAscii(FLastOptionsRaw);
    const std::string& s = FLastOptions;
    for (const TFlagOption& o : kFlagOptions)
        if (s.find(o.text) != std::string::npos) this->*o.field = o.value;
    std::string path;
    // A given image path also clears DefImgPath.
    if (PathOption(s, FLastOptionsRaw, "-imgpath:", path)) {
        FImgPath = path;
        DefImgPath = false;
    }
    if (PathOption(s, FLastOptionsRaw, "-csspath:", path)) FCssPath = path;
    // Example: "-codepage1251," sets 1251, while "-codepage" followed by a non-digit sets 0 and
    // still marks the option as given.
    const std::size_t cp = s.find("-codepage");
    if (cp != std::string::npos) {
        // Digits directly after the keyword; none gives 0 (plain bytes). At most nine are used.
        int value = 0, digits = 0;
        // 9 is the length of "-codepage", so the scan starts right after the keyword.
        for (std::size_t i = cp + 9; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            if (digits++ < 9) value = value * 10 + (s[i] - '0');
        FOptCodePage = value;
        HasOptCodePage = true;
    }
}

}  // namespace lumvex
