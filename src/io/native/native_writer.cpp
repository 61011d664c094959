// The native writer: header tags, variables, numbering and paragraph styles, element blocks, paragraph tags, character styles and objects.
#include "io/native/native_writer.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "base/unicode.h"
#include "document/qz_object.h"
#include "document/styles.h"
#include "io/native/native_format.h"
#include "io/native/native_objects.h"

namespace lumvex {

namespace {

// A paragraph counts as a cell only when its parent is a table row; a paragraph without a parent
// is never a cell.
bool IsCellPar(const TParagraph& p) { return p.ParentPar() && p.ParentPar()->ParagraphType() == qzIsTableRow; }

// Paragraphs of these types are left open by WriteParagraphEnd and closed by WriteLevelEnd once
// their children are written.
bool IsLevelType(TQzParagraphType t) {
    return t == qzIsXMLTopLevel || t == qzIsXMLSubLevel || t == qzIsReportGroup || t == qzIsTextBoxPar;
}

// Types past the end of QzParagraphTypeNames fall back to "div", so the lookup never reads outside
// the table.
std::string_view TypeName(TQzParagraphType t) {
    return static_cast<std::size_t>(t) < std::size(QzParagraphTypeNames) ? QzParagraphTypeNames[t] : "div";
}

// A negative or too large index yields names[0]; each byte of the ASCII name becomes one char16_t,
// so "body" becomes u"body".
template <std::size_t N>
std::u16string NameAt(const std::string_view (&names)[N], int i) {
    const std::string_view n = i >= 0 && static_cast<std::size_t>(i) < N ? names[i] : names[0];
    return std::u16string(n.begin(), n.end());
}

}  // namespace

// The function-local static is built once and registers the writer under both format names with
// its factory.
const TZorvaneReaderWriterClass& TZORVANEWriter::Class() {
    static const TZorvaneReaderWriterClass c{"TZORVANEWriter", {"ZORVANE", "ZVN"}, nullptr,
                                             &QzCreateReaderWriter<TZORVANEWriter>};
    return c;
}

TZORVANEWriter::TZORVANEWriter(TQzRTFDataCollection* doc) : TQzCustomTextWriter(doc) {
    FDontSeparateTables = true;
    FSupportTableTemplate = true;
    bWriteSubTexts = true;  // runs of one attribute come to WriteParText
}

TZORVANEWriter::~TZORVANEWriter() = default;

// The base class parses the string first; each option here only turns a flag on, so a flag set
// before stays set.
void TZORVANEWriter::SetOptions(std::string_view optionString) {
    TQzCustomTextWriter::SetOptions(optionString);
    if (HasOption("-abbreviated,")) FOptAppreviated = true;
    if (HasOption("-nosectiondata,")) FOptNoSectionData = true;
    if (HasOption("-allnumberstyles,")) FOptAllNumberStyles = true;
    if (HasOption("-cellsasdiv,")) FWriteCellsAsDiv = true;
}

// Every per-run map and counter is reset, so one writer can write more than once; tag numbering
// restarts, and the first pair of a run gets Tag=1.
void TZORVANEWriter::PrepareWrite() {
    FSavedStyles = 0;
    FSavedCharStyles.clear();
    FStyleNrs.clear();
    FStylesInProgress.clear();
    FCharNrs.clear();
    FOpenObjects.clear();
    FNextTag = 0;
    FFootnoteDepth = 0;
    FFootnoteBlocks.clear();
    FFootnotesIndexed = false;
    FCharAttr = std::make_unique<TQzStoredCharAttrInterface>(FRTFProps);
    // Notes are written at their reference; loaded and deleted text is no part of the document.
    DontSaveElements |= (1u << qzIsFootnote) | (1u << qzIsLoadedBody) | (1u << qzIsDeleted);
}

// ---------------------------------------------------------------- tags

void TZORVANEWriter::BeginTag(std::string_view name) {
    // Clearing FTagText drops any tag not yet ended, so attributes must be added between BeginTag
    // and EndTag, with no other tag written in between.
    FTagText.clear();
    FTagText += '<';
    FTagText += name;
}

// An unquoted decimal value: name "nr" with 12 appends " nr=12"; 32 bytes hold any 64-bit value
// with its '='.
void TZORVANEWriter::AttrBare(std::string_view name, std::int64_t value) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "=%lld", static_cast<long long>(value));
    FTagText += ' ';
    FTagText += name;
    FTagText.append(buf, static_cast<std::size_t>(n));
}

void TZORVANEWriter::AttrQuoted(std::string_view name, std::u16string_view value) {
    FTagText += ' ';
    FTagText += name;
    FTagText += "=\"";
    QzNativeAppendQuoted(FTagText, value);
    FTagText += '"';
}

// Property text goes between "[[" and "]]", the form the reader's PropText takes apart.
void TZORVANEWriter::AttrProp(std::string_view name, std::string_view utf8) {
    FTagText += ' ';
    FTagText += name;
    FTagText += "=[[";
    QzNativeAppendPropText(FTagText, utf8);
    FTagText += "]]";
}

// The whole tag is written at once; the result is that of the write.
bool TZORVANEWriter::EndTag(std::string_view close) {
    FTagText += close;
    return WriteRaw(FTagText);
}

// This builds its text in FTagText too, so calling it between BeginTag and EndTag would lose the
// open tag.
bool TZORVANEWriter::CloseTag(std::string_view name) {
    FTagText.clear();
    FTagText += "</";
    FTagText += name;
    FTagText += ">\r\n";
    return WriteRaw(FTagText);
}

// The same option picks the abbreviated form here and the "wsty" name in PropName, so the two
// always agree.
std::string TZORVANEWriter::PropsOf(const TQzTextStyle& style) const {
    return QzNativePropsText(style, FOptAppreviated);
}

// ---------------------------------------------------------------- header

bool TZORVANEWriter::WriteHeader() {
    // The reader takes V of this first tag as LoadingZorvaneVersion; in "ok = X && ok" X is
    // evaluated first, so every later part is still written after a failed write.
    bool ok = WriteRaw("<!Zorvane_Format V=800/>\r\n");
    if (!FOptNoPageInfo && !WriteOnlySelection) {
        BeginTag("GlobalPageFormat");
        FTagText += " qzcss=\"";
        QzNativeAppendPropText(FTagText, FRTFDataCollection->Header().AGetQzSS());
        ok = EndTag("\"/>\r\n") && ok;
    }
    if (!FOptNoDefaultFont) {
        TQzCharAttr ca;
        // Without a default attribute set, ca stays default-constructed and that is what the tag
        // carries.
        if (TQzOwnedCharAttrInterface* d = FRTFDataCollection->DefaultAttr()) ca = d->CA();
        // The defaults as they are: a document without a default font or size reads back without
        // them (and shows the global default either way).
        BeginTag("StandardFont");
        FTagText += " qzcss=\"";
        QzNativeAppendPropText(FTagText, QzNativeCharAttrText(FRTFProps, ca, QzCharAttrCodes, false));
        ok = EndTag("\"/>\r\n") && ok;
    }
    if (!WriteOnlySelection && !FOptNoSectionData && !FOptNoPageInfo) {
        for (int i = 0; i < FRTFDataCollection->SectionPropertyCount(); ++i) {
            const TQzRTFSectionProps* s = FRTFDataCollection->GetSectionProperty(i);
            BeginTag("SectionPageFormat");
            // The line break is put before the tag, so each section tag starts a line of its own.
            FTagText.insert(0, "\r\n");  // each on a line of its own
            AttrBare("id", s->SectionID());
            FTagText += " qzcss=\"";
            QzNativeAppendPropText(FTagText, s->AGetQzSS());
            ok = EndTag("\"/>") && ok;
        }
    }
    ok = WriteVariables() && ok;
    if (!FOptNoNumStyles && !FOptBaseText) ok = WriteNumberStyles() && ok;
    if (!FOptNoStyles && !FOptBaseText) ok = WriteStyleSheet() && ok;
    // The closing line break is written only when every part succeeded, because && stops at the
    // first false.
    return ok && WriteRaw("\r\n");
}

bool TZORVANEWriter::WriteVariables() {
    TQzRTFExtraDataCollection& vars = FRTFDataCollection->Variables();
    // Variables belong to the whole document, so they are left out of a selection and of writing
    // that does not start from the body.
    if (vars.Count() == 0 || FOptNoVariables || !body || body->Kind() != qzIsBody || WriteOnlySelection) return true;
    bool ok = WriteRaw("\r\n<variables>");
    for (int i = 0; i < vars.Count(); ++i) {
        const TQzRTFExtraDataItem& v = *vars.Item(i);
        BeginTag("variable");
        FTagText.insert(0, "\r\n");
        AttrQuoted("name", v.FName);
        // Binary data goes as Base64 inside a comment, and the tag is closed by "</variable>";
        // text variables are a single self-closing tag.
        if (v.FMode == qzxData) {
            AttrQuoted("data", u"binary");
            ok = EndTag(">\r\n<!--") && ok;
            const std::string_view bytes(reinterpret_cast<const char*>(v.FData.data()), v.FData.size());
            ok = WriteBase64Encoded(bytes) && WriteRaw("--></variable>") && ok;
        } else {
            AttrQuoted("data", u"ansi");
            AttrQuoted("text", v.FText);
            ok = EndTag("/>") && ok;
        }
    }
    return WriteRaw("</variables>") && ok;
}

bool TZORVANEWriter::WriteNumberStyles() {
    bool ok = WriteRaw("\r\n<numberstyles>");
    // Asking for the numbering set would create the default one in the document.
    if (!FRTFProps->NumberStylesCreated()) return WriteRaw("</numberstyles>") && ok;
    const TQzRTFNumberStyleCollection& styles = FRTFProps->NumberStyles();
    std::set<int> used, usedGroups;
    // Ids are collected from the paragraph styles and from every paragraph of the document; an id
    // of 0 or less counts as none.
    if (!FOptAllNumberStyles) {
        auto note = [&](const TQzTextStyle& s) {
            int id = 0;
            if (s.AGet(QzAT_NumberStyle, id) && id > 0) used.insert(id);
        };
        const TQzRTFStyleCollection& par = FRTFProps->ParStyles();
        for (int i = 0; i < par.Count(); ++i) note(*par.Item(i));
        FRTFDataCollection->LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
            note(p);
            return true;
        });
        // A list of levels numbers each level with the style of its level.
        for (int id : used)
            if (const TQzRTFStyleElement* s = styles.GetStyle(id); s && s->FGroup > 0) usedGroups.insert(s->FGroup);
    }
    for (int i = 0; i < styles.Count(); ++i) {
        const TQzRTFNumberingStyle* s = styles.NumStyle(i);
        // A style is written when it is in use or shares a group with one in use: if id 5 is
        // unused but in group 2 and a used style is also in group 2, id 5 is written.
        if (!FOptAllNumberStyles && !used.count(s->id()) && !(s->FGroup > 0 && usedGroups.count(s->FGroup))) continue;
        BeginTag("nstyle");
        // An abstract style is written with id=-1 and its own id in nid.
        if (s->IsAbstract()) {
            AttrBare("id", -1);
            AttrBare("abstract", 1);
            AttrBare("nid", s->id());
        } else {
            AttrBare("id", s->id());
        }
        // Group 1 gives "group=1" only; group 3 gives "group=1 ngroup=3"; group 0 gives neither.
        if (s->FGroup > 1) {
            AttrBare("group", 1);
            AttrBare("ngroup", s->FGroup);
        } else if (s->FGroup == 1) {
            AttrBare("group", 1);
        }
        if (s->FLevelInGroup) AttrBare("level", s->FLevelInGroup);
        if (!s->Name().empty()) AttrQuoted("name", s->Name());
        AttrProp(PropName(), PropsOf(*s));
        ok = EndTag("/>\r\n") && ok;
    }
    return WriteRaw("</numberstyles>") && ok;
}

bool TZORVANEWriter::WriteStyleSheet() {
    bool ok = WriteRaw("\r\n<stylesheet>");
    // The styles keep their order, so that they are numbered alike when read; a base named before
    // its tag is resolved by the reader at the end of the sheet.
    const TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    // All numbers are given out before any tag, so a base later in the list is already numbered:
    // ids 7 and 3, with 7 based on 3, become 1 and 2, and the first tag reads nr=1 base=2.
    for (int i = 0; i < styles.Count(); ++i) FStyleNrs.try_emplace(styles.Item(i)->id(), ++FSavedStyles);
    for (int i = 0; i < styles.Count(); ++i) ok = WriteStyleTag(*styles.Item(i)) && ok;
    return WriteRaw("</stylesheet>") && ok;
}

// Ids of 0 or less, or not in the collection, give 0; a number once given is reused from
// FStyleNrs.
int TZORVANEWriter::StyleNr(int styleId) {
    if (styleId <= 0) return 0;
    if (const auto it = FStyleNrs.find(styleId); it != FStyleNrs.end()) return it->second;
    const TQzRTFStyleElement* style = FRTFProps->ParStyles().GetStyle(styleId);
    if (!style) return 0;
    // A style whose tag is already being written gives 0, which ends a loop of bases instead of
    // recursing forever.
    if (std::find(FStylesInProgress.begin(), FStylesInProgress.end(), styleId) != FStylesInProgress.end()) return 0;
    // A style needed outside the style sheet is written where it is needed, its base first.
    FStylesInProgress.push_back(styleId);
    // The base is numbered and written first, so WriteStyleTag below finds its number and the base
    // gets the smaller one.
    if (const TQzTextStyle* base = style->ABaseStyle(); base && base != style) StyleNr(base->ElementId());
    FStylesInProgress.pop_back();
    FStyleNrs[styleId] = ++FSavedStyles;
    WriteStyleTag(*style);
    return FSavedStyles;
}

bool TZORVANEWriter::WriteStyleTag(const TQzRTFStyleElement& style) {
    const TQzTextStyle* base = style.ABaseStyle();
    // A base is named only when it already has a number; a style that is its own base gets no base
    // attribute.
    const auto baseNr = base && base != &style ? FStyleNrs.find(base->ElementId()) : FStyleNrs.end();
    BeginTag("pstyle");
    AttrQuoted("name", style.Name());
    // Callers number the style before writing its tag; operator[] would otherwise insert 0.
    AttrBare("nr", FStyleNrs[style.id()]);
    if (baseNr != FStyleNrs.end()) AttrBare("base", baseNr->second);
    if (style.IsDefault()) AttrBare("default", 1);
    if (style.AHasAttrib(QzAT_NextStyleName)) AttrQuoted("next", style.NextStyleName());
    AttrProp(PropName(), PropsOf(style));
    return EndTag("/>\r\n");
}

// ---------------------------------------------------------------- blocks

bool TZORVANEWriter::WriteElementStart(TQzRTFDataBlock* block) {
    const TQzPagePropertyKind kind = block->Kind();
    // Another block written on its own (a copy of a header, say) goes out without the rest.
    if (!body || body->Kind() != qzIsBody) return false;
    if (FOptOnlyBody && kind != qzIsBody) return false;
    if (kind == qzIsOwnerSelected && block->FRange == qzraNamed) return false;
    // Pairs are matched only within one block, so one block's open pairs cannot close in the next.
    FOpenObjects.clear();
    BeginTag("element");
    if (block->FUsedForSectionID) AttrBare("section", block->FUsedForSectionID);
    if (!block->FName.empty()) AttrQuoted("name", block->FName);
    if (block->FReadonly) AttrBare("readonly", 1);
    // Kind and range are written by name; an index outside the tables gets the first name.
    AttrQuoted("kind", NameAt(QzNativeKindNames, kind));
    AttrQuoted("Range", NameAt(QzNativeRangeNames, block->FRange));
    return EndTag(">\r\n");
}

bool TZORVANEWriter::WriteElementEnd(TQzRTFDataBlock*) {
    // A pair left open in the block stays open: an END tag would give the block a closing
    // object it does not have.
    FOpenObjects.clear();
    return WriteRaw("</element>\r\n");
}

// ---------------------------------------------------------------- character styles

int TZORVANEWriter::CharStyleNr(std::uint32_t index) {
    // Flag bits are masked off, so the same attribute index with and without a flag shares one
    // character style.
    index &= QzCF_IndexMask;
    if (const auto it = FCharNrs.find(index); it != FCharNrs.end()) return it->second;
    TQzCharAttr ca;
    FRTFProps->Attributes().GetCharAttr(index, ca);
    // The protected bit is removed from both the mask and the on-values, so the style neither sets
    // nor clears it.
    if (FOptNoafsProtected) {
        constexpr std::uint16_t kProtected = QzSTY(afsProtected);
        if (ca.Has(QzAT_CharStyleMask)) ca.Set(QzAT_CharStyleMask, ca.Get(QzAT_CharStyleMask) & ~kProtected);
        if (ca.Has(QzAT_CharStyleON)) ca.Set(QzAT_CharStyleON, ca.Get(QzAT_CharStyleON) & ~kProtected);
    }
    // StyleNr may write a pstyle tag through FTagText, so it must run before BeginTag("cs").
    const int baseNr = ca.Has(QzAT_CharStyleSheet) ? StyleNr(ca.Get(QzAT_CharStyleSheet)) : 0;
    // The number is the 1-based position in FSavedCharStyles: the first index defined is 1, the
    // second 2, and so on.
    FSavedCharStyles.push_back(index);
    const int nr = static_cast<int>(FSavedCharStyles.size());
    FCharNrs[index] = nr;
    BeginTag("cs");
    AttrBare("nr", nr);
    if (baseNr) AttrBare("base", baseNr);
    AttrProp(PropName(), QzNativeCharAttrText(FRTFProps, ca, QzCharAttrCodes - 1, FOptAppreviated));
    // The result of writing the definition is not passed on; the caller only learns the result of
    // the "c" tag.
    EndTag("/>");
    return nr;
}

// A character style met for the first time is defined by a "cs" tag before the "c" tag that
// switches to it.
bool TZORVANEWriter::UpdateCharAttr(std::uint32_t index) {
    const int nr = CharStyleNr(index);
    BeginTag("c");
    AttrBare("nr", nr);
    return EndTag("/>");
}

// ---------------------------------------------------------------- paragraphs

std::string_view TZORVANEWriter::CellName(const TParagraph& cell) const {
    // A cell without the table property is written by its paragraph type name.
    if (!cell.HasProp(paprIsTable)) return TypeName(cell.ParagraphType());
    if (FWriteCellsAsDiv) return "div";
    return cell.HasProp(paprIsHeader) ? "th" : "td";
}

bool TZORVANEWriter::OpenParagraphTag(TParagraph* par, std::string_view name) {
    // Numbers that define styles first, before this tag is begun.
    const int cs = par->CharCount() == 0 && (par->FLoadedCharAttr & QzCF_IndexMask) ? CharStyleNr(par->FLoadedCharAttr) : 0;
    const int base = !FOptBaseText && par->StyleId() ? StyleNr(par->StyleId()) : 0;
    BeginTag(name);
    if (cs) AttrBare("cs", cs);
    // A mode of 0 is left out.
    if (const std::uint32_t mode = QzNativeModeOf(par->prop, !FOptNoPageBreaks)) AttrBare("mode", mode);
    if (par->HasProp(paprNewSection) && par->SectionID) AttrBare("section", par->SectionID);
    if (!FOptNoParNames && !par->GetName().empty()) AttrQuoted("name", par->GetName());
    // In base text no style sheet is written, so the style is named by class instead of by number.
    if (FOptBaseText) {
        if (par->StyleId()) AttrQuoted("class", FRTFProps->ParStyles().GetStyleName(par->StyleId()));
    } else if (base) {
        AttrBare("base", base);
    }
    const std::string props = PropsOf(*par);
    if (!props.empty()) AttrProp(PropName(), props);
    last_charattr_index = 0;  // the reader starts every paragraph without attributes
    return EndTag(">");
}

bool TZORVANEWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle*) {
    // Cells are opened under their cell name (td, th or div) and closed by WriteCell with the name
    // CellName gives.
    return OpenParagraphTag(par, IsCellPar(*par) ? CellName(*par) : TypeName(type));
}

bool TZORVANEWriter::WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool) {
    // Cells and levels are closed after their children.
    if (IsCellPar(*par) || IsLevelType(type)) return true;
    return CloseTag(TypeName(type));
}

bool TZORVANEWriter::WriteLevelEnd(TParagraph* par) { return CloseTag(TypeName(par->ParagraphType())); }

bool TZORVANEWriter::WriteCell(TParagraph* cell, TQzTextStyle*, bool isStart) {
    // At the start nothing is written, because WriteParagraphStart has already opened the cell
    // tag.
    return isStart || CloseTag(CellName(*cell));
}

bool TZORVANEWriter::WriteTable(TParagraph* table, TQzTextStyle*, bool isStart) {
    if (!isStart) return CloseTag("table");
    // Templates are written straight after the table's opening tag, before any row.
    return OpenParagraphTag(table, "table") && WriteRaw("\r\n") && WriteTemplates(table);
}

bool TZORVANEWriter::WriteRow(TParagraph* row, TQzTextStyle*, bool isStart) {
    if (!isStart) return CloseTag("tr");
    return OpenParagraphTag(row, "tr") && WriteRaw("\r\n");
}

bool TZORVANEWriter::WriteTemplates(TParagraph* table) {
    TParagraph* list = table->TemplateList();
    if (!list || !list->ChildPar()) return true;
    // The list is a paragraph of its own type without a parent: the walk writes it as "template".
    const int level = FATableLevel;
    const bool ok = WalkRange(list->ChildPar(), 0, nullptr, -1);
    FATableLevel = level;
    return ok;
}

// ---------------------------------------------------------------- text

bool TZORVANEWriter::WriteHyphen() { return WriteRaw("<hy/>"); }

bool TZORVANEWriter::WriteParText(TParagraph* par, int pos, std::uint32_t, int end) {
    FRun.clear();
    const char16_t* s = par->CharItem();
    for (int i = pos; i < end; ++i) {
        // A hyphen point becomes "<hy/>" before its character, but not before the first character
        // of the run.
        if (i > pos && (par->CharAttrWord(i) & QzCF_HyphenPoint)) FRun += "<hy/>";
        char32_t c = s[i];
        // Printable ASCII other than markup and quote characters is copied as it is; everything
        // else goes through QzNativeAppendTextChar.
        if (c >= 32 && c < 127 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'') {
            FRun += static_cast<char>(c);
            continue;
        }
        // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600; a pair is not joined when the low half is past the run end or
        // carries a hyphen point, and a lone half is written on its own.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < end && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000 &&
            !(par->CharAttrWord(i + 1) & QzCF_HyphenPoint)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        QzNativeAppendTextChar(FRun, c);
    }
    return WriteRaw(FRun);
}

bool TZORVANEWriter::WriteChar(char16_t code) {
    FRun.clear();
    QzNativeAppendTextChar(FRun, code);
    return WriteRaw(FRun);
}

// ---------------------------------------------------------------- objects

void TZORVANEWriter::ObjectAttributes(const TQzTextObj& obj) {
    // Class, own style, properties and any embedded object stream are written in this order for
    // both single objects and opening pairs.
    if (!obj.StyleName().empty()) AttrQuoted("class", obj.StyleName());
    if (const TQzTextStyle* own = obj.Style()) {
        FTagText += " style=\"";
        QzNativeAppendPropText(FTagText, own->AGetQzSS(false, true, false, false, false));
        FTagText += '"';
    }
    AttrProp(PropName(), obj.AGetQzSS(true));
    // An embedded object (a picture's bytes) goes along as its object stream in Base64.
    if (TQzObject* embedded = obj.ObjRef()) {
        std::string stream;
        embedded->SaveVCL(stream, true);
        const std::string b64 = QzBase64Encode(stream, false);
        AttrQuoted("objdata", std::u16string(b64.begin(), b64.end()));
    }
}

bool TZORVANEWriter::WriteObject(TQzTextObj* obj, TParagraph* par, int pos) {
    const TQzTextObjType type = obj->ObjType();
    const int ch = par->CharAt(pos);
    // Images are dropped under the option; otherwise each one written is recorded in
    // FProcessedImages.
    if (type == qzobjImage) {
        if (FOptNoImages) return true;
        FProcessedImages.push_back(obj);
    }
    // A note is written inline only when it has no stored source and no note is being written
    // already; a nested note falls through to the general object output.
    if (type == qzobjFootnote && obj->StoredSource().empty() && FFootnoteDepth == 0) {
        // The name index is built once per run at the first note; when names repeat, emplace keeps
        // the first block found.
        if (!FFootnotesIndexed) {
            for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i) {
                TQzRTFDataBlock* b = FRTFDataCollection->Block(i);
                if (b->Kind() == qzIsFootnote) FFootnoteBlocks.emplace(b->FName, b);
            }
            FFootnotesIndexed = true;
        }
        if (const auto it = FFootnoteBlocks.find(obj->Name()); it != FFootnoteBlocks.end())
            return WriteFootnote(obj, it->second);
    }
    if (obj->IsOpening()) {
        // The number written is the writer's own counter, not the object's tag; the reader matches
        // begin and end by it.
        const int tag = ++FNextTag;
        FOpenObjects.push_back({obj, tag});
        BeginTag("begin");
        AttrBare("Tag", tag);
        ObjectAttributes(*obj);
        AttrBare("ch", ch);
        return EndTag("/>");
    }
    if (obj->IsClosing()) {
        // Its opening object: the newest open one with its tag, or for untagged pairs of its type.
        for (std::size_t i = FOpenObjects.size(); i-- > 0;) {
            const TQzTextObj* o = FOpenObjects[i].obj;
            const bool partner = obj->Tag() != 0 ? o->Tag() == obj->Tag() : o->Tag() == 0 && o->ObjType() == type;
            if (!partner) continue;
            BeginTag("end");
            AttrBare("Tag", FOpenObjects[i].tag);
            // The closing object's own properties (name, mode), so that it reads back as it is.
            AttrProp(PropName(), obj->AGetQzSS(true));
            AttrBare("ch", ch);
            FOpenObjects.erase(FOpenObjects.begin() + static_cast<std::ptrdiff_t>(i));
            return EndTag("/>");
        }
        return true;  // its opening object was not written
    }
    // An object with nothing embedded is a self-closing tag; otherwise its bytes follow as Base64
    // in a comment.
    TQzNativeEmbedded embedded;
    BeginTag("txtobj");
    ObjectAttributes(*obj);
    AttrBare("ch", ch);
    if (!QzNativeSaveEmbedded(*obj, embedded)) return EndTag("/>\r\n");
    AttrQuoted("data", embedded.InPlace ? u"qzinplace-binary" : u"qzvcl-binary");
    AttrQuoted("type", embedded.ClassName);
    return EndTag(">\r\n<!--") && WriteBase64Encoded(embedded.Bytes) && WriteRaw("-->\r\n</txtobj>");
}

bool TZORVANEWriter::WriteFootnote(TQzTextObj* obj, TQzRTFDataBlock* block) {
    BeginTag("foot");
    AttrProp(PropName(), obj->AGetQzSS(true));
    bool ok = EndTag(">");
    TParagraph* first = block->FirstParOrNull();
    if (first) {
        // The note's paragraphs are written where it is referenced; the text around it goes on after.
        const std::int64_t attr = last_charattr_index;
        const int level = FATableLevel;
        TQzRTFDataBlock* data = FRTFData;
        std::vector<TOpenPair> open;
        open.swap(FOpenObjects);
        ++FFootnoteDepth;
        FRTFData = block;
        ok = WalkRange(first, 0, nullptr, -1) && ok;
        FRTFData = data;
        --FFootnoteDepth;
        FOpenObjects.swap(open);
        FATableLevel = level;
        last_charattr_index = attr;
    }
    // The closing tag is written even for a note without paragraphs.
    return WriteRaw("</foot>") && ok;
}

}  // namespace lumvex
