// The RTF writer: header tables, paragraph and character differences, tables with nested rows, fields.
#include "io/rtf_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "base/unicode.h"
#include "document/qz_object.h"
#include "io/rtf_sections.h"
#include "io/rtf_words.h"

namespace lumvex {

namespace {

// A paragraph counts as a cell only when its direct parent is a table row. Paragraphs nested
// deeper inside a cell are not cells themselves, which is why IsLastInCell walks upward to find
// the enclosing one.
bool IsCellPar(const TParagraph* p) { return p->ParentPar() && p->ParentPar()->ParagraphType() == qzIsTableRow; }

// No delimiter is written after the word. This is safe while the next appended piece starts with a
// backslash; text that follows directly goes through Raw, which adds the separating blank.
void AppendWord(std::string& out, std::string_view word) {
    out += '\\';
    out += word;
}
// std::to_string puts a leading '-' on negative values, and RTF reads that sign as part of the
// parameter, so "\expndtw-20" keeps its sign.
void AppendWord(std::string& out, std::string_view word, std::int64_t value) {
    out += '\\';
    out += word;
    out += std::to_string(value);
}

// The first word of the control-word table with that action and default value, so that what is
// written reads back as the same value.
std::string_view WordFor(int actionId, int value) {
    // Linear scan that returns the first row matching all four conditions. Callers get an empty
    // view when nothing matches and then fall back to a fixed default word.
    for (const TQzRTFTagParams& t : RTFTagTable())
        if (t.TagAction == rtaAction && t.ActionID == actionId && t.DefaultValue == value && t.UseDefaultValue)
            return t.Name;
    return {};
}

// Action ids compared against TQzRTFTagParams::ActionID in WordFor, so the written word is the one
// the reader maps back to the same action.
constexpr int kActUnderlineKind = 9, kActBorderType = 63, kActTabKind = 39, kActTabFill = 40;

// Character style bits with their words.
struct TStyleWord {
    // A bit position, not a mask: AppendCharDiff shifts 1 by it. Superscript, subscript and
    // underline are absent here because each needs its own choice of words.
    int bit;
    const char* word;
};
// Each bit is written as the bare word when switched on and as the word with 0 when it is only
// stated as off.
constexpr TStyleWord kStyleWords[] = {
    {afsBold, "b"},        {afsItalic, "i"},         {afsStrikeOut, "strike"}, {afsDoubleStrikeOut, "striked"},
    {afsHidden, "v"},      {afsUppercaseStyle, "caps"}, {afsSmallCaps, "scaps"}, {afsLowercaseStyle, "lower"},
    {afsProtected, "qzprot"},
};

}  // namespace

// The base class keeps the document collection this writer reads from.
TQzRTFWriter::TQzRTFWriter(TQzRTFDataCollection* doc) : TQzCustomTextWriter(doc) {}
TQzRTFWriter::~TQzRTFWriter() = default;

// The plain writer's descriptor carries an empty list where the Ex variant's carries "RTF" and
// "DOC". Both create their writer through QzCreateReaderWriter.
const TZorvaneReaderWriterClass& TQzRTFWriter::Class() {
    static const TZorvaneReaderWriterClass c{"TQzRTFWriter", {}, nullptr, &QzCreateReaderWriter<TQzRTFWriter>};
    return c;
}

const TZorvaneReaderWriterClass& TQzRTFWriterEx::Class() {
    static const TZorvaneReaderWriterClass c{"TQzRTFWriterEx", {"RTF", "DOC"}, nullptr,
                                             &QzCreateReaderWriter<TQzRTFWriterEx>};
    return c;
}

// The base class parses the option string first. Each flag below can only be switched on here, so
// a flag set by an earlier call stays set.
void TQzRTFWriter::SetOptions(std::string_view optionString) {
    TQzCustomTextWriter::SetOptions(optionString);
    struct TFlag {
        const char* name;
        bool TQzRTFWriter::*field;
    };
    // Names are matched with their trailing comma, as HasOption receives them, so "-nostyles,"
    // does not also match "-nostyletable,".
    static constexpr TFlag kFlags[] = {
        {"-nonumberprops,", &TQzRTFWriter::FOptNoNumberProps},
        {"-writehighlight,", &TQzRTFWriter::FOptWriteHighlight},
        {"-cellmaxwidth,", &TQzRTFWriter::FOptcellmaxwidth},
        {"-onlystandardheadfoot,", &TQzRTFWriter::FOptOnlyStandardHeadFoot},
        {"-nospanstyles,", &TQzRTFWriter::FOptNoSpanStyles},
        {"-nocharstyles,", &TQzRTFWriter::FOptNoCharStyles},
        {"-ignoretablesetags,", &TQzRTFWriter::FOptIgnoreTableSETags},
        {"-asciimode,", &TQzRTFWriter::FOptASCIIMode},
        {"-nozorvaneprops,", &TQzRTFWriter::FOptNoZorvaneProps},
        {"-remove_fldrslt,", &TQzRTFWriter::FOptRemove_fldrslt},
        {"-nostyletable,", &TQzRTFWriter::FOptNoStyleTable},
    };
    // Pointer-to-member lets one table drive all eleven bool fields.
    for (const TFlag& f : kFlags)
        if (HasOption(f.name)) this->*f.field = true;
}

// Resets every piece of per-write state, so writing the same writer twice starts clean. The
// escaper uses Unicode escapes in ASCII mode and the code page otherwise.
void TQzRTFWriter::PrepareWrite() {
    FEscaper = std::make_unique<TRtfTextEscaper>(FOptCodePage, FOptASCIIMode ? rcmUnicode : rcmCodePage);
    FCurrCharAttr = TQzCharAttr{};
    FCharStack.clear();
    FColors.clear();
    FStylesWritten.clear();
    FEndedCell = nullptr;
    FSectionWrittenFor = nullptr;
    // "\sectd" implies one column, so 1 is what a reader assumes before any columns word.
    // BreaksSection compares against it.
    FColumnsWritten = 1;
    FColumnGapWritten = FColumnFlagsWritten = 0;
    FFootnoteDepth = 0;
    FFootnoteBlocks.clear();
    // Emptied so HasHeadFoot rebuilds its lookup for this document on first use; FFootnoteBlocks
    // is likewise rebuilt by WriteFootnote.
    FHeadFootRanges.clear();
    // Headers and footers of later sections follow their section's words.
    if (FGlobalSectionID < 0 && SectionsWritten()) FGlobalSectionID = 0;
    // Counts open \field groups. Every path that ends a block, paragraph or document drains it
    // through WriteFieldResultEnd.
    FFieldOpen = 0;
    FNeedSpace = false;
    FListsWritten.clear();
    // WriteHeader sets this from the document's default attributes; CurrentFontIsAnsi uses it for
    // runs with no font of their own.
    FDeffFont = 0;
}

// ---------------------------------------------------------------- output

bool TQzRTFWriter::Word(std::string_view word) {
    // The flag makes the next Raw insert a blank when its text could otherwise extend this word,
    // as with "\b" followed by "old".
    FNeedSpace = true;
    return WriteBytes("\\", 1) && WriteBytes(word);
}

// Writes the word and its number as one token. The following blank is left to Raw via FNeedSpace.
bool TQzRTFWriter::Word(std::string_view word, std::int64_t value) {
    FNeedSpace = true;
    return WriteBytes("\\", 1) && WriteBytes(word) && WriteInteger(value);
}

// Empty text changes nothing, not even the pending-space flag.
bool TQzRTFWriter::Raw(std::string_view text) {
    if (text.empty()) return true;
    // A word written just before keeps its meaning only when the next byte cannot extend it.
    const char c = text.front();
    // A blank counts too, because the reader consumes one blank after a control word as its
    // delimiter. After "\b", Raw(" x") therefore writes "\b  x" so the visible blank survives.
    const bool extends = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == ' ';
    bool ok = true;
    if (FNeedSpace && extends) ok = WriteBytes(" ", 1);
    FNeedSpace = false;
    return ok && WriteBytes(text);
}

bool TQzRTFWriter::WriteChar(char16_t code) {
    // With results removed, the field group has no \fldrslt, so characters inside it are dropped
    // rather than written into the instruction.
    if (FOptRemove_fldrslt && FFieldOpen > 0) return true;  // the field result is left out
    FScratch.clear();
    // ASCII always goes through the escaper. Only characters from 0x80 up are sent to the Unicode
    // form when the current font is not ANSI.
    if (code >= 0x80 && !CurrentFontIsAnsi()) {
        // A reader decodes "\'hh" in the font's own code page (a lead byte in a Japanese font), so
        // text in a font of another character set goes out as Unicode.
        AppendRtfUnicode(code, FScratch);
        return Raw(FScratch);
    }
    // The escaper applies the writer's code page or Unicode mode chosen in PrepareWrite.
    FEscaper->Append(std::u16string_view(&code, 1), FScratch);
    // The escaper ends a trailing control word with its own blank.
    return Raw(FScratch);
}

// A symbol read from a field keeps its instruction ("74 \f "Wingdings""); one read from Unicode text
// holds only a number beyond the 16-bit range or the emoji-font form ("\f "font" 128512").
bool TQzRTFWriter::IsSymbolField(std::u16string_view source) {
    // Traces: "74 \f "Wingdings"" starts with a digit and then meets a blank, so it is a symbol
    // field. "65" is all digits below 0xFFFF, so it is also a symbol field. "128512" is all digits
    // at or above 0xFFFF, so it is not. "\f ..." does not start with a digit, so it is not.
    if (source.empty() || source.front() < u'0' || source.front() > u'9') return false;
    long long value = 0;
    for (char16_t c : source) {
        if (c < u'0' || c > u'9') return true;
        // Clamping at 0x7fffffff keeps a long run of digits from overflowing.
        value = std::min(value * 10 + (c - u'0'), 0x7fffffffLL);
    }
    return value < 0xFFFF;
}

bool TQzRTFWriter::CurrentFontIsAnsi() const {
    // The font number comes from the current run, else the file's "\deff" font.
    const int nr = FCurrCharAttr.Has(QzAT_CharFont) ? FCurrCharAttr.Get(QzAT_CharFont) : FDeffFont;
    const TQzRTFFont* f = FRTFProps->Font(nr);
    // An unknown font or one without charsets counts as ANSI unless it is a symbol font. Symbol
    // fonts always count as non-ANSI, so their upper characters go out as Unicode.
    if (!f || f->CharSetCount <= 0 || FRTFProps->GetFontIsSymbol(nr)) return !FRTFProps->GetFontIsSymbol(nr);
    return f->Charsets[0] == 0 || f->Charsets[0] == 1;  // ANSI or "default"
}

// ---------------------------------------------------------------- colours

int TQzRTFWriter::RtfColorOf(TColor c) const {
    // Linear search of the colour table. Positions are 1-based because entry 0 is the empty "auto"
    // entry, and 0 is returned for a colour not in the table, which reads as auto.
    for (std::size_t i = 0; i < FColors.size(); ++i)
        if (FColors[i] == c) return static_cast<int>(i) + 1;
    return 0;
}

// Attributes store palette indices, while RTF needs table positions: the colour value is the link
// between them.
int TQzRTFWriter::ColorIndex(int paletteIndex) const { return RtfColorOf(FRTFProps->GetColor(paletteIndex)); }

// ---------------------------------------------------------------- header

bool TQzRTFWriter::WriteFontTable() {
    // The font number written is the palette index, so skipping unnamed fonts leaves gaps. Those
    // gaps keep every "\f" used in text pointing at the same font.
    std::string out = "{\\fonttbl";
    for (int i = 0; i < FRTFProps->FontMaxAnz(); ++i) {
        const TQzRTFFont* f = FRTFProps->Font(i);
        if (!f || f->Name.empty()) continue;
        // Symbol fonts are forced to charset 2 on the next line, whatever they store.
        int charset = f->CharSetCount > 0 ? f->Charsets[0] : 0;
        if (FRTFProps->GetFontIsSymbol(i)) charset = 2;
        out += '{';
        AppendWord(out, "f", i);
        AppendWord(out, "fcharset", charset);
        out += ' ';
        out += RtfFontName(f->Name);
        out += ";}";
    }
    out += "}\r\n";
    return Raw(out);
}

// This must run before any text or style is written, because ColorIndex reads FColors. Collection
// order fixes the table positions.
bool TQzRTFWriter::WriteColorTable() {
    // Every palette colour the text refers to, in order of first use; entry 0 stays "auto".
    TQzAttrCache& cache = FRTFProps->Attributes();
    auto use = [this](TColor c) {
        if (c != clNone && std::find(FColors.begin(), FColors.end(), c) == FColors.end()) FColors.push_back(c);
    };
    // Starts at cache entry 1, so entry 0 contributes no colours. Duplicates and clNone are never
    // added, by the use lambda.
    for (int i = 1; i < cache.CacheCount(); ++i) {
        const TQzCharAttr& ca = cache.Entry(i);
        for (int code : {QzAT_CharColor, QzAT_CharBGColor, QzAT_UnderlineColor})
            if (ca.Has(code)) use(FRTFProps->GetColor(ca.Get(code)));
    }
    auto useParColors = [&](const TQzTextStyle& p) {
        int v;
        for (int code : {QzAT_BGColor, QzAT_FGColor, QzAT_BorderColorL, QzAT_BorderColorT, QzAT_BorderColorR,
                         QzAT_BorderColorB, QzAT_BorderColorH, QzAT_BorderColorV, QzAT_BorderColor})
            if (p.AGet(code, v)) use(FRTFProps->GetColor(v));
    };
    // Every paragraph of every block is visited, headers, footers and notes included, so their
    // colours get table entries too.
    FRTFDataCollection->LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
        useParColors(p);
        return true;
    });
    // Colours only a style uses are in the table too, or the style sheet would lose them.
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    for (int i = 0; i < styles.Count(); ++i) {
        TQzRTFStyleElement* st = styles.Item(i);
        if (!st) continue;
        useParColors(*st);
        TQzCharAttr ca;
        st->AGetCharProps(ca, false, true);
        for (int code : {QzAT_CharColor, QzAT_CharBGColor, QzAT_UnderlineColor})
            if (ca.Has(code)) use(FRTFProps->GetColor(ca.Get(code)));
    }
    // FColors stays filled even when the table is not written.
    if (FColors.empty() || (FStoreOptions & QzOpt(soNoColorTableInRTF))) return true;
    // The ';' right after the word is the empty entry 0 that RtfColorOf's 1-based positions skip.
    std::string out = "{\\colortbl;";
    for (TColor c : FColors) {
        AppendWord(out, "red", ColorRed(c));
        AppendWord(out, "green", ColorGreen(c));
        AppendWord(out, "blue", ColorBlue(c));
        out += ';';
    }
    out += "}\r\n";
    return Raw(out);
}

bool TQzRTFWriter::WritePageFormat() {
    TTextHeader& h = FRTFDataCollection->Header();
    (void)h;
    // Section 0 carries the document-wide page, which is written as document words. Without it
    // nothing is written and the call still succeeds.
    TQzRTFSectionProps* sec = FRTFDataCollection->GetSectionProps(0);
    if (!sec) return true;
    std::string out;
    if (sec->Landscape()) AppendWord(out, "landscape");  // landscape sections say so in their own words
    AppendWord(out, "paperw", sec->PageWidth());
    AppendWord(out, "paperh", sec->PageHeight());
    AppendWord(out, "margl", sec->LeftMargin());
    AppendWord(out, "margr", sec->RightMargin());
    AppendWord(out, "margt", sec->TopMargin());
    AppendWord(out, "margb", sec->BottomMargin());
    AppendWord(out, "headery", sec->MarginHeader());
    AppendWord(out, "footery", sec->MarginFooter());
    out += "\r\n";
    FNeedSpace = true;
    return WriteBytes(out);
}

// Only text variables flagged for RTF are written. Standard info names become groups inside
// "\info", and every other name becomes a user property.
bool TQzRTFWriter::WriteInfo() {
    TQzRTFExtraDataCollection& vars = FRTFDataCollection->Variables();
    std::string info, user;
    for (int i = 0; i < vars.Count(); ++i) {
        const TQzRTFExtraDataItem* v = vars.Item(i);
        if (!(v->FOptions & qzxSaveToRTF) || v->FMode != qzxText) continue;
        const std::string name = QzLowerAscii(Utf16ToUtf8(v->FName));
        // The generator is left out because WriteHeader writes its own generator group. A
        // "databases" entry is left out only when its text is exactly that value.
        if (name == "generator" || (name == "databases" && v->FText == u"DATA,LOOP10,LOOP100")) continue;
        if (v->IsStandardRTFInfo()) {
            info += "{\\" + name + " ";
            AppendRtfString(v->FText, info);
            info += "}\r\n";
        } else {
            user += "{\\propname ";
            AppendRtfString(v->FName, user);
            user += "}\\proptype30{\\staticval ";
            AppendRtfString(v->FText, user);
            user += "}\r\n";
        }
    }
    bool ok = true;
    // Each group is written only when it has content, so a document without variables adds
    // nothing.
    if (!info.empty()) ok = Raw("{\\info\r\n" + info + "}\r\n");
    if (!user.empty()) ok = ok && Raw("{\\*\\userprops " + user + "}\r\n");
    return ok;
}

// Unless all styles are requested, only styles used by some paragraph are written, together with
// every style they reach through based-on or next links.
bool TQzRTFWriter::WriteStyleSheet() {
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    std::set<int> used;
    const bool all = FStoreOptions & QzOpt(soAllStylesInCollection);
    if (!all) {
        FRTFDataCollection->LoopAllPar([&](TQzRTFDataCollection&, TQzRTFDataBlock&, TParagraph& p) {
            if (p.StyleId() > 0) used.insert(p.StyleId());
            return true;
        });
        // The styles a used style is based on or followed by are written too, so the links hold.
        for (std::vector<int> todo(used.begin(), used.end()); !todo.empty();) {
            // Worklist walk. Example: a paragraph uses style 5, which is based on 3 and followed
            // by 7, so used becomes {3, 5, 7}. insert().second stops a cycle of links from
            // looping.
            const TQzRTFStyleElement* s = styles.GetStyle(todo.back());
            todo.pop_back();
            if (!s) continue;
            const TQzTextStyle* base = s->ABaseStyle();
            const TQzRTFStyleElement* next = s->NextStyleName().empty() ? nullptr : styles.GetStyle(s->NextStyleName());
            for (int id : {base ? base->ElementId() : 0, next ? next->id() : 0})
                if (id > 0 && used.insert(id).second) todo.push_back(id);
        }
    }
    std::string out = "{\\stylesheet";
    for (int i = 0; i < styles.Count(); ++i) {
        TQzRTFStyleElement* s = styles.Item(i);
        // Ids of 0 or below never get a "\s" word. WriteParagraphStart writes "\s" only for ids
        // recorded in FStylesWritten.
        if (!s || s->id() <= 0 || (!all && !used.count(s->id()))) continue;
        FStylesWritten.push_back(s->id());
        out += "\r\n{";
        AppendWord(out, "s", s->id());
        AppendParProps(*s, out, true, false);
        TQzCharAttr ca;
        s->AGetCharProps(ca, false, true);
        // The diff runs from empty attributes, so every character property the style sets is
        // stated.
        AppendCharDiff(TQzCharAttr{}, ca, out);
        if (s->IsDefault()) AppendWord(out, "sdefault");
        if (const TQzTextStyle* base = s->ABaseStyle())
            if (base->ElementId() > 0) AppendWord(out, "sbasedon", base->ElementId());
        if (const std::u16string next = s->NextStyleName(); !next.empty())
            if (const TQzRTFStyleElement* n = styles.GetStyle(next); n && n->id() > 0) AppendWord(out, "snext", n->id());
        out += ' ';
        AppendRtfString(s->Name(), out);
        out += ";}";
    }
    out += "}\r\n";
    // With no style written, the whole group is dropped, so no empty stylesheet appears.
    if (FStylesWritten.empty()) return true;
    return Raw(out);
}

bool TQzRTFWriter::WriteHeader() {
    // Without start tags, the "{\rtf1" opening, page words, generator and info are left out.
    // WriteFooter then also leaves out the matching closing brace.
    const bool startTags = !(FStoreOptions & QzOpt(soNoRTFStartTags)) && !FOptNoStartTags;
    bool ok = true;
    if (startTags) {
        // The document's default font is the file's default font, so text without a font of its
        // own reads back in it.
        FDeffFont = 0;
        // FDeffFont becomes the default font's number only if that font exists and has a name;
        // otherwise it stays 0.
        if (const TQzOwnedCharAttrInterface* d = FRTFDataCollection->DefaultAttr();
            d && !FOptNoDefaultFont && d->CA().Has(QzAT_CharFont)) {
            const TQzRTFFont* f = FRTFProps->Font(d->CA().Get(QzAT_CharFont));
            if (f && !f->Name.empty()) FDeffFont = d->CA().Get(QzAT_CharFont);
        }
        ok = Raw("{\\rtf1\\ansi") && Word("deff", FDeffFont) && Raw("\\uc1") &&
             Word("ansicpg", FOptCodePage > 0 ? FOptCodePage : 1252);
        TQzRTFSectionProps* sec = FRTFDataCollection->GetSectionProps(0);
        // 720 is used when section 0 is missing or has no positive default tab.
        const int tab = sec && sec->DefaultTabstop() > 0 ? sec->DefaultTabstop() : 720;
        ok = ok && Word("deftab", tab) && Raw("\r\n");
    }
    // The font and colour tables are written even without start tags, so a fragment still has them
    // for "\f" and "\cf".
    if (!(FStoreOptions & QzOpt(soNoFontTable))) ok = ok && WriteFontTable();
    ok = ok && WriteColorTable();
    if (startTags && !FOptNoPageInfo && !(FStoreOptions & QzOpt(soNoPageFormatInRTF))) ok = ok && WritePageFormat();
    if (startTags) ok = ok && WriteSectionDefaults();
    if (startTags) ok = ok && Raw("{\\*\\generator " + FGeneratorName + "-QZX;}\r\n");
    if (startTags && !FOptNoVariables && !(FStoreOptions & QzOpt(soNoRTFVariables))) ok = ok && WriteInfo();
    // The list table comes before the style sheet, whose styles can carry numbering words through
    // AppendParProps.
    ok = ok && WriteListTable();
    if (!FOptNoStyles && !FOptNoStyleTable && !(FStoreOptions & QzOpt(soNoStyleTable))) ok = ok && WriteStyleSheet();
    // Opens the body group that WriteFooter's first "}" closes.
    return ok && Raw("{");
}

bool TQzRTFWriter::WriteFooter() {
    bool ok = true;
    while (FFieldOpen > 0 && ok) ok = WriteFieldResultEnd();
    ok = ok && Raw("}");
    if (!(FStoreOptions & QzOpt(soNoRTFStartTags)) && !FOptNoStartTags) ok = ok && Raw("}\r\n");
    return ok;
}

// ---------------------------------------------------------------- blocks

bool TQzRTFWriter::WriteElementStart(TQzRTFDataBlock* block) {
    // Returns false for any block that is not written as a header or footer group: other kinds,
    // body-only output, or texts switched off by store options.
    const TQzPagePropertyKind kind = block->Kind();
    if (kind != qzIsHeader && kind != qzIsFooter) return false;
    if (FOptOnlyBody) return false;
    if (kind == qzIsHeader && (FStoreOptions & QzOpt(soNoHeaderText))) return false;
    if (kind == qzIsFooter && (FStoreOptions & QzOpt(soNoFooterText))) return false;
    const char* base = kind == qzIsHeader ? "header" : "footer";
    std::string word;
    // All pages uses the bare word; even, odd and first pages add "l", "r" and "f". Other ranges
    // become an ignorable "\*\qzheader<n>" group, or are dropped under the standard-only options.
    switch (block->FRange) {
        case qzraOnAllPages: word = base; break;
        case qzraOnEvenPages: word = std::string(base) + "l"; break;
        case qzraOnOddPages: word = std::string(base) + "r"; break;
        case qzraOnFirstPage: word = std::string(base) + "f"; break;
        default:
            if (FOptOnlyStandardHeadFoot || (FStoreOptions & QzOpt(soNoZorvaneHeaderFooterRTF))) return false;
            word = std::string("*\\qz") + base + std::to_string(static_cast<int>(block->FRange));
            break;
    }
    // While set, BreaksSection and StartsSection write no section breaks inside the header or
    // footer.
    FInHeaderFooter = true;
    FCurrCharAttr = TQzCharAttr{};
    // Opens two groups; WriteElementEnd closes both with "}}".
    return Raw("{\\" + word + "{");
}

bool TQzRTFWriter::WriteElementEnd(TQzRTFDataBlock*) {
    bool ok = true;
    while (FFieldOpen > 0 && ok) ok = WriteFieldResultEnd();
    FInHeaderFooter = false;
    FCurrCharAttr = TQzCharAttr{};
    return ok && Raw("}}\r\n");
}

// ---------------------------------------------------------------- character attributes

void TQzRTFWriter::AppendCharDiff(const TQzCharAttr& from, const TQzCharAttr& to, std::string& out) {
    // Missing and present count as different even when Get returns the same value, so removing a
    // property still triggers its word.
    auto changed = [&](int code) { return from.Has(code) != to.Has(code) || from.Get(code) != to.Get(code); };
    if (changed(QzAT_CharStyleSheet) && !FOptNoCharStyles && to.Has(QzAT_CharStyleSheet))
        AppendWord(out, "cs", to.Get(QzAT_CharStyleSheet));
    if (changed(QzAT_CharFont)) AppendWord(out, "f", to.Get(QzAT_CharFont));
    // Sizes are rounded to half points: 1200 gives (1200 + 25) / 50 = 24, so "\fs24". A removed
    // size writes 24.
    if (changed(QzAT_CharFontSize)) AppendWord(out, "fs", to.Has(QzAT_CharFontSize) ? (to.Get(QzAT_CharFontSize) + 25) / 50 : 24);
    if (changed(QzAT_CharColor)) AppendWord(out, "cf", to.Has(QzAT_CharColor) ? ColorIndex(to.Get(QzAT_CharColor)) : 0);
    if (changed(QzAT_CharBGColor))
        AppendWord(out, FOptWriteHighlight ? "highlight" : "cb",
                   to.Has(QzAT_CharBGColor) ? ColorIndex(to.Get(QzAT_CharBGColor)) : 0);
    if (changed(QzAT_CharLevel)) {
        const int lvl = to.Get(QzAT_CharLevel);
        if (lvl >= 32768) AppendWord(out, "dn", lvl - 32768);
        else AppendWord(out, "up", lvl);
    }
    if (changed(QzAT_CharSpacing)) {
        // Stored as twips, a narrowing by d as 32768 + d.
        const int v = to.Get(QzAT_CharSpacing);
        // Example: a stored 32788 writes "\expndtw-20", and 20 writes "\expndtw20".
        AppendWord(out, "expndtw", v > 32767 ? 32768 - v : v);
    }
    // Style bits: a bit in the mask is either switched on or explicitly off.
    const int fromMask = from.Get(QzAT_CharStyleMask), toMask = to.Get(QzAT_CharStyleMask);
    // Bits switched on but outside the mask are ignored, so only stated bits are compared.
    const int fromOn = from.Get(QzAT_CharStyleON) & fromMask, toOn = to.Get(QzAT_CharStyleON) & toMask;
    for (const TStyleWord& w : kStyleWords) {
        const int bit = 1 << w.bit;
        // A bit is left alone only when both its on-state and its stated-state are unchanged.
        if ((fromOn & bit) == (toOn & bit) && (fromMask & bit) == (toMask & bit)) continue;
        if (toOn & bit) AppendWord(out, w.word);
        else if (toMask & bit) AppendWord(out, w.word, 0);  // stated as off ("\b0"), not merely unset
    }
    // Superscript wins when both bits are on. Dropping both writes "\nosupersub".
    const int fromSS = fromOn & (QzSTY(afsSuper) | QzSTY(afsSub)), toSS = toOn & (QzSTY(afsSuper) | QzSTY(afsSub));
    if (fromSS != toSS) {
        if (toSS & QzSTY(afsSuper)) AppendWord(out, "super");
        else if (toSS & QzSTY(afsSub)) AppendWord(out, "sub");
        else AppendWord(out, "nosupersub");
    }
    const int ulBit = QzSTY(afsUnderline);
    // The underline is looked at when its on-state, its stated-state or its mode changes.
    if ((fromOn & ulBit) != (toOn & ulBit) || ((fromMask ^ toMask) & ulBit) || changed(QzAT_UnderlineMode)) {
        const int mode = to.Get(QzAT_UnderlineMode);
        if (mode == qzulNone || !(toOn & ulBit)) {
            if ((fromOn & ulBit) || (toMask & ulBit) || mode == qzulNone) AppendWord(out, "ulnone");
        } else {
            const std::string_view w = mode > qzulSingle ? WordFor(kActUnderlineKind, mode) : std::string_view{};
            AppendWord(out, w.empty() ? std::string_view("ul") : w);
        }
    }
    if (changed(QzAT_UnderlineColor))
        AppendWord(out, "ulc", to.Has(QzAT_UnderlineColor) ? ColorIndex(to.Get(QzAT_UnderlineColor)) : 0);
}

bool TQzRTFWriter::UpdateCharAttr(std::uint32_t index) {
    // With character attributes switched off, FCurrCharAttr is left unchanged and nothing is
    // written.
    if (FStoreOptions & QzOpt(soNoCharacterAttributes)) return true;
    TQzCharAttr ca;
    FRTFProps->Attributes().GetCharAttr(index, ca);
    std::string out;
    // A property that goes away can only be reset as a whole.
    bool reset = false;
    // Any code present now but absent in the new run forces a reset, since RTF has no word to
    // unset most properties.
    for (int code = 1; code <= QzCharAttrCodes; ++code)
        if (FCurrCharAttr.Has(code) && !ca.Has(code)) reset = true;
    // So does a style bit that stops being stated ("\b0" would state it as off).
    if (FCurrCharAttr.Get(QzAT_CharStyleMask) & ~ca.Get(QzAT_CharStyleMask)) reset = true;
    if (reset) {
        AppendWord(out, "plain");
        // After "\plain" the reader holds empty attributes, so the diff below runs from empty.
        FCurrCharAttr = TQzCharAttr{};
    }
    AppendCharDiff(FCurrCharAttr, ca, out);
    FCurrCharAttr = ca;
    if (out.empty()) return true;
    // The output ends with a control word, so following text needs its separating blank.
    FNeedSpace = true;
    return WriteBytes(out);
}

// ---------------------------------------------------------------- paragraphs

void TQzRTFWriter::AppendBorderSide(std::string_view sideWord, const TQzTextStyle& s, int side, std::string& out) {
    const TQzBorderSideCodes& c = QzBorderSideCodes[side];
    AppendWord(out, sideWord);
    // Each side's own type, width and colour fall back to the common values. The type falls back
    // to 0 when neither is set.
    const int type = s.AGetDef(c.typeCode, s.AGetDef(QzAT_BorderType, 0));
    const std::string_view tw = WordFor(kActBorderType, type);
    // A type with no table word is written as a single line, "\brdrs".
    AppendWord(out, tw.empty() ? std::string_view("brdrs") : tw);
    const int width = s.AGetDef(c.widthCode, s.AGetDef(QzAT_BorderWidth, 0));
    // A zero width writes no "\brdrw", leaving the reader's default.
    if (width) AppendWord(out, "brdrw", width);
    int color;
    if (s.AGet(c.colorCode, color) || s.AGet(QzAT_BorderColor, color)) AppendWord(out, "brdrcf", ColorIndex(color));
}

void TQzRTFWriter::AppendParProps(const TQzTextStyle& s, std::string& out, bool inStyleSheet, bool isCell) {
    // Numbering words come first, before the indents and spacing that follow.
    AppendNumbering(s, out);
    int v;
    if (s.AGet(QzAT_IndentLeft, v)) AppendWord(out, "li", v);
    if (s.AGet(QzAT_IndentFirst, v)) AppendWord(out, "fi", v);
    if (s.AGet(QzAT_IndentRight, v)) AppendWord(out, "ri", v);
    if (s.AGet(QzAT_SpaceBefore, v)) AppendWord(out, "sb", v);
    if (s.AGet(QzAT_SpaceAfter, v)) AppendWord(out, "sa", v);
    if (s.AGet(QzAT_LineHeight, v)) {
        // Percent to multiple of 240: 150 gives (36000 + 50) / 100 = 360, so "\sl360\slmult1". 100
        // gives 240.
        AppendWord(out, "sl", (v * 240 + 50) / 100);
        AppendWord(out, "slmult", 1);
    } else if (s.AGet(QzAT_SpaceBetween, v)) {
        AppendWord(out, "sl", v);
        AppendWord(out, "slmult", 0);
    }
    for (int i = 0; i < s.TabstopCount(); ++i) {
        int pos, color;
        TTabKind kind;
        TTabFill fill;
        if (!s.TabstopGet(i, pos, kind, fill, color)) continue;
        // Left and bar tabs need no kind word. Right, center and all other kinds map to 1, 2 and 3
        // for the lookup.
        if (kind != tkLeft && kind != tkBarTab) {
            const std::string_view w = WordFor(kActTabKind, kind == tkRight ? 1 : kind == tkCenter ? 2 : 3);
            if (!w.empty()) AppendWord(out, w);
        }
        if (fill != tkNoFill) {
            const std::string_view w = WordFor(kActTabFill, fill);
            if (!w.empty()) AppendWord(out, w);
        }
        if (color) AppendWord(out, "tbxcolor", color);
        // The kind, fill and colour words precede the position word that ends each tab stop; bar
        // tabs use "\tb" instead of "\tx".
        AppendWord(out, kind == tkBarTab ? "tb" : "tx", pos);
    }
    // Values outside 0..3 write no alignment word.
    if (s.AGet(QzAT_Alignment, v) && v >= 0 && v <= 3) {
        static constexpr const char* kAlign[] = {"ql", "qc", "qr", "qj"};
        AppendWord(out, kAlign[v]);
    }
    // A cell's alignment, borders and shading belong to the row definition.
    if (!isCell && s.AGet(QzAT_VertAlignment, v) && v >= 0 && v <= 3) {
        static constexpr const char* kVAlign[] = {"vertalt", "vertalc", "vertalb", "vertalj"};
        AppendWord(out, kVAlign[v]);
    }
    if (s.AGetDef(QzAT_ParKeep, 0)) AppendWord(out, "keep");
    if (s.AGetDef(QzAT_ParKeepN, 0) && !FOptIgnoreKeepN) AppendWord(out, "keepn");
    // The table reads "nowwrap" as on whatever its value, so off is simply not written.
    if (s.AGetDef(QzAT_NoWrap, 0)) AppendWord(out, "nowwrap");
    // Cells pass isCell, so their borders are never written here; the row definition carries them.
    const int flags = isCell ? 0 : s.AGetDef(QzAT_BorderFlags, 0);
    if (flags & 0x1FF) {
        static constexpr struct {
            int side;
            const char* word;
        } kSides[] = {{BlTop, "brdrt"}, {BlLeft, "brdrl"}, {BLBottom, "brdrb"}, {BlRight, "brdrr"}, {BLBar, "brdrbar"}};
        for (const auto& sd : kSides)
            if (flags & QzBorderSideCodes[sd.side].flag) AppendBorderSide(sd.word, s, sd.side, out);
    }
    // Shading is skipped for cells for the same reason, and when store options drop shading.
    if (!isCell && !(FStoreOptions & QzOpt(soNoShadingInformation))) {
        if (s.AGet(QzAT_ShadingValue, v)) AppendWord(out, "shading", v);
        if (s.AGet(QzAT_BGColor, v)) AppendWord(out, "cbpat", ColorIndex(v));
        if (s.AGet(QzAT_FGColor, v)) AppendWord(out, "cfpat", ColorIndex(v));
    }
    // Paragraph id and flags are per paragraph, so they are never written into the style sheet.
    if (!FOptNoZorvaneProps && !inStyleSheet) {
        if (s.AGet(QzAT_ParID, v)) AppendWord(out, "qzparid", v);
        if (s.AGet(QzAT_ParFlags, v)) AppendWord(out, "qzparflg", v);
    }
}

bool TQzRTFWriter::WriteParagraphStart(TParagraph* par, TQzParagraphType type, TQzTextStyle*) {
    // Tables and rows write nothing at paragraph start; WriteTable and WriteRow handle them.
    if (type == qzIsTable || type == qzIsTableRow) return true;
    if (type == qzIsTextBoxPar) return WriteTextBoxStart(par);
    // Cell paragraphs skip WriteBreaks, so no section or page break is written inside a cell.
    if (!IsCellPar(par) && !WriteBreaks(par)) return false;
    std::string out;
    AppendWord(out, "pard");
    const int depth = FATableLevel;
    if (depth > 0) {
        // "\pard" clears table membership, so depth is stated again: "\intbl" for any table, and
        // "\itap" only when nested.
        AppendWord(out, "intbl");
        if (depth > 1) AppendWord(out, "itap", depth);
    }
    AppendWord(out, "plain");
    const int sid = par->StyleId();
    // "\s" is written only for styles in the style sheet, so no reference points at a missing
    // entry.
    if (sid > 0 && std::find(FStylesWritten.begin(), FStylesWritten.end(), sid) != FStylesWritten.end())
        AppendWord(out, "s", sid);
    AppendParProps(*par, out, false, IsCellPar(par));
    if (par->HasProp(paprRightToLeft)) AppendWord(out, "rtlpar");
    const std::u16string name = FOptNoZorvaneProps || FOptNoParNames ? std::u16string() : par->AGetStringPropW(QzAT_PAR_NAME);
    if (!name.empty()) {
        out += "{\\*\\qzparname{";
        AppendRtfString(name, out);
        out += "}}";
    }
    // Mirrors the "\plain" just written. The cleared index forces the next run through
    // UpdateCharAttr.
    FCurrCharAttr = TQzCharAttr{};
    last_charattr_index = -1;  // the first run states its attributes afresh after "\plain"
    // out always holds at least "\pard", so back() is defined. After a closing '}' no blank is
    // needed.
    FNeedSpace = out.back() != '}';
    return WriteBytes(out) && WriteNumberText(par);
}

bool TQzRTFWriter::StartsSection(const TParagraph* par) const {
    // Same tests as BreaksSection's explicit case, without the column rule and the footnote depth.
    // FieldGoesOn uses it to keep fields from running into a new section.
    return par && par->HasProp(paprNewSection) && !FOptNoPageInfo && !FOptOnlyBody && !FClipboardOperation &&
           !FInHeaderFooter && !(FStoreOptions & QzOpt(soNoSectionFormatInRTF));
}

bool TQzRTFWriter::IsLastInCell(TParagraph* par, TParagraph*& cell) const {
    cell = nullptr;
    // Starts at par itself, so a cell paragraph finds itself.
    for (TParagraph* a = par; a; a = a->ParentPar())
        if (IsCellPar(a)) {
            cell = a;
            break;
        }
    // A paragraph with children is not last: its children are written after it.
    if (!cell || par->ChildPar()) return false;
    // Every level between par and the cell must have no next sibling. Example: a cell holding A
    // then B gives B true and A false.
    for (TParagraph* p = par; p != cell; p = p->ParentPar())
        if (p->NextPar()) return false;
    return true;
}

bool TQzRTFWriter::WriteParagraphEnd(TParagraph* par, TQzParagraphType type, bool) {
    if (type == qzIsTable || type == qzIsTableRow || type == qzIsTextBoxPar) return true;
    bool ok = true;
    // A field that a closing object in the next paragraph ends stays open across the "\par". All
    // other open fields are closed here.
    if (!FieldGoesOn(par))
        while (FFieldOpen > 0 && ok) ok = WriteFieldResultEnd();
    // An empty paragraph keeps the attributes it was given (its mark's font and size).
    if (ok && par->IsEmpty() && par->FLoadedCharAttr) ok = UpdateCharAttr(par->FLoadedCharAttr);
    // Other readers drop the text of a paragraph whose mark is still raised or lowered.
    const int raised = QzSTY(afsSuper) | QzSTY(afsSub);
    // Ending the raised state before the mark leaves the mark plain. The bits are kept as
    // stated-off, so a following raised run writes "\super" again.
    if (ok && !par->IsEmpty() && (FCurrCharAttr.Get(QzAT_CharStyleON) & FCurrCharAttr.Get(QzAT_CharStyleMask) & raised)) {
        ok = Word("nosupersub");
        FCurrCharAttr.Set(QzAT_CharStyleON, FCurrCharAttr.Get(QzAT_CharStyleON) & ~raised);
        FCurrCharAttr.Set(QzAT_CharStyleMask, FCurrCharAttr.Get(QzAT_CharStyleMask) | raised);
    }
    TParagraph* cell = nullptr;
    if (FATableLevel > 0 && IsLastInCell(par, cell)) {
        // Tells WriteCell the "\cell" word is already written, so it adds no empty closing
        // paragraph.
        FEndedCell = cell;
        return ok && Word(FATableLevel > 1 ? "nestcell" : "cell") && Raw("\r\n");
    }
    // A section break ends the paragraph before the section, as "\sect" ends a paragraph itself.
    TParagraph* next = par->NextPar();
    // The footnote's last top-level paragraph gets no "\par"; the group's closing brace ends it.
    if (!next && FFootnoteDepth > 0 && !par->ParentPar()) return ok;  // the note's end ends its last paragraph
    // A table that follows is tested through its first row, so a table starting a section still
    // gets its break written here.
    if (next && next->ParagraphType() == qzIsTable) next = next->ChildPar();
    // An empty paragraph keeps its own end: a break alone ends no paragraph when read.
    if (!cell && BreaksSection(next) && !par->IsEmpty()) {
        FSectionWrittenFor = next;
        return ok && WriteSection(next);
    }
    return ok && Word("par") && Raw("\r\n");
}

// ---------------------------------------------------------------- tables

bool TQzRTFWriter::WriteTable(TParagraph* table, TQzTextStyle*, bool isStart) {
    // These table markers are private words, so they are written only when private properties are
    // allowed.
    if (FOptIgnoreTableSETags || FOptNoZorvaneProps) return true;
    if (isStart) {
        bool ok = Word("tblstart");
        // A named table records its name in an ignorable group, so other readers skip it.
        if (!table->GetName().empty()) {
            std::string name = "{\\*\\qztable{";
            AppendRtfString(table->GetName(), name);
            name += "}}";
            ok = ok && Raw(name);
        }
        return ok;
    }
    return Word("tblend") && Raw("\r\n");
}

void TQzRTFWriter::AppendRowDef(TParagraph* row, int depth, std::string& out) {
    TParagraph* table = row->ParentPar();
    // The row's left edge is the table's left box margin, and it starts the running cell edge in
    // the cell loop below.
    const int left = table ? table->AGetDef(QzAT_BoxMarginLeft, 0) : 0;
    AppendWord(out, "trowd");
    AppendWord(out, "trleft", left);
    // Keep words are written only for top-level rows.
    if (depth == 1) {
        if (row->AGetDef(QzAT_ParKeep, 0) == 1) AppendWord(out, "trkeep");
        if (row->AGetDef(QzAT_ParKeepN, 0) == 1) AppendWord(out, "trkeepfollow");
    }
    int v;
    // The maximum height wins when both are set. It is written negative, "\trrh-<v>", and the
    // minimum positive.
    if (row->AGet(QzAT_BoxMaxHeight, v)) AppendWord(out, "trrh", -v);
    else if (row->AGet(QzAT_BoxMinHeight, v)) AppendWord(out, "trrh", v);
    if (row->HasProp(paprIsHeader)) AppendWord(out, "trhdr");
    if (row->HasProp(paprIsFooter)) AppendWord(out, "trfooter");
    if (row->HasProp(paprIsCollapsed)) AppendWord(out, "trhidden");
    if (row->HasProp(paprAutoFit)) AppendWord(out, "trautofit", 1);
    if (row->HasProp(paprRightToLeft)) AppendWord(out, "rtlrow");
    const int align = table ? table->AGetDef(QzAT_Box_Align, 0) : 0;
    // The centre bit is tested before the right bit, so a value with both centres the row.
    if (align & 8) AppendWord(out, "trqc");
    else if (align & 16) AppendWord(out, "trqr");
    int pl, pr;
    // "\trgaph" is written only when left and right paddings are both set and equal.
    if (row->AGet(QzAT_PaddingLeft, pl) && row->AGet(QzAT_PaddingRight, pr) && pl == pr) AppendWord(out, "trgaph", pl);
    const int padAll = row->AGetDef(QzAT_PaddingAll, 0);
    static constexpr struct {
        int code;
        const char* flag;
        const char* word;
    } kRowPad[] = {{QzAT_PaddingLeft, "trpaddfl", "trpaddl"}, {QzAT_PaddingTop, "trpaddft", "trpaddt"},
                   {QzAT_PaddingRight, "trpaddfr", "trpaddr"}, {QzAT_PaddingBottom, "trpaddfb", "trpaddb"}};
    // A side without its own padding falls back to the all-sides padding. Sides with neither are
    // skipped.
    for (const auto& p : kRowPad) {
        if (!row->AGet(p.code, v)) {
            if (!padAll) continue;
            v = padAll;
        }
        AppendWord(out, p.flag, 3);
        AppendWord(out, p.word, v);
    }
    static constexpr struct {
        int code;
        const char* flag;
        const char* word;
    } kRowSpace[] = {{QzAT_CellSpaceL, "trspdfl", "trspdl"}, {QzAT_CellSpaceT, "trspdft", "trspdt"},
                     {QzAT_CellSpaceR, "trspdfr", "trspdr"}, {QzAT_CellSpaceB, "trspdfb", "trspdb"}};
    for (const auto& p : kRowSpace)
        if (row->AGet(p.code, v)) {
            AppendWord(out, p.flag, 3);
            AppendWord(out, p.word, v);
        }
    const int rowFlags = row->AGetDef(QzAT_BorderFlags, 0);
    if (rowFlags) {
        static constexpr struct {
            int side;
            const char* word;
        } kSides[] = {{BlLeft, "trbrdrl"}, {BlRight, "trbrdrr"}, {BlTop, "trbrdrt"},
                      {BLBottom, "trbrdrb"}, {BlInsideV, "trbrdrv"}, {BlInsideH, "trbrdrh"}};
        for (const auto& sd : kSides)
            if (rowFlags & QzBorderSideCodes[sd.side].flag) AppendBorderSide(sd.word, *row, sd.side, out);
    }
    // Preferred row width: twips, else fiftieths of a percent (half the stored value).
    const int boxW = std::max(row->AGetDef(QzAT_BoxWidth, 0), table ? table->AGetDef(QzAT_BoxWidth, 0) : 0);
    const int boxPC = table ? table->AGetDef(QzAT_BoxWidth_PC, 0) : 0;
    // The cell-max-width option overrides both stored widths.
    if (FOptcellmaxwidth) {
        AppendWord(out, "trftsWidth", 2);
        AppendWord(out, "trwWidth", 5000);
    } else if (boxW > 20) {
        AppendWord(out, "trftsWidth", 3);
        AppendWord(out, "trwWidth", boxW);
    } else if (boxPC > 20) {
        AppendWord(out, "trftsWidth", 2);
        AppendWord(out, "trwWidth", boxPC / 2);
    }

    int edge = left;
    for (TParagraph* cell = row->ChildPar(); cell; cell = cell->NextPar()) {
        const bool cont = cell->HasProp(paprColMerge);
        int w;
        if (!cell->AGet(QzAT_COLWIDTH, w)) {
            // The only cell of a row reads back with the table's width as its own.
            const int laid = cell->CellWidthTwips();
            const int box = table && !cell->PrevPar() && !cell->NextPar() ? table->AGetDef(QzAT_BoxWidth, 0) : 0;
            // A horizontal continuation is 0 wide, so its "\cellx" repeats the previous edge.
            // Otherwise the laid-out width is used, then the table width for a lone cell, then
            // 720.
            w = cont ? 0 : laid > 0 ? laid : box > 0 ? box : 720;
        }
        // Vertical continuations take paddings and alignment from the first cell of their span.
        TParagraph* src = cell;
        // Follows the vertical merge chain upward to its first cell; the guard caps the walk at
        // 100000 steps.
        for (int guard = 0; src->HasProp(paprRowMerge) && src->RowUp() && guard < 100000; ++guard) src = src->RowUp();
        const int flags = cell->AGetDef(QzAT_BorderFlags, 0);
        if (flags & 0x0F) {
            static constexpr struct {
                int side;
                const char* word;
            } kCellSides[] = {{BLBottom, "clbrdrb"}, {BlRight, "clbrdrr"}, {BlTop, "clbrdrt"}, {BlLeft, "clbrdrl"}};
            for (const auto& sd : kCellSides)
                if (flags & QzBorderSideCodes[sd.side].flag) AppendBorderSide(sd.word, *cell, sd.side, out);
        }
        if (!(FStoreOptions & QzOpt(soNoShadingInformation))) {
            if (cell->AGet(QzAT_ShadingValue, v)) AppendWord(out, "clshdng", v);
            if (cell->AGet(QzAT_BGColor, v)) AppendWord(out, "clcbpat", ColorIndex(v));
            if (cell->AGet(QzAT_FGColor, v)) AppendWord(out, "clcfpat", ColorIndex(v));
        }
        int pc;
        // A percentage width is halved like the row's. A continuation with no percentage states no
        // width at all.
        if (cell->AGet(QzAT_COLWIDTH_PC, pc) && pc != 0) {
            AppendWord(out, "clftsWidth", 2);
            AppendWord(out, "clwWidth", pc / 2);
        } else if (!cont) {
            AppendWord(out, "clftsWidth", 3);
            AppendWord(out, "clwWidth", w);
        }
        TParagraph* next = cell->NextPar();
        // A continuation of a vertical span writes "\clvmrg", and the span's first cell writes
        // "\clvmgf".
        if (cell->HasProp(paprRowMerge)) AppendWord(out, "clvmrg");
        else if (cell->HasProp(paprRowMergeFirst)) AppendWord(out, "clvmgf");
        // "\clmgf" is also written when only the next cell carries the continuation flag, so a
        // span whose first cell lacks its own flag still starts.
        if (cont && cell->PrevPar()) AppendWord(out, "clmrg");
        else if (next && (cell->HasProp(paprColMergeFirst) || next->HasProp(paprColMerge))) AppendWord(out, "clmgf");
        int padAllCell = 0;
        // The all-sides padding is read with inheritance from the span's first cell, like the
        // per-side paddings.
        src->AGetInherited(QzAT_PaddingAll, padAllCell);
        static constexpr struct {
            int code;
            const char* flag;
            const char* word;
        } kCellPad[] = {{QzAT_PaddingLeft, "clpadfl", "clpadl"}, {QzAT_PaddingRight, "clpadfr", "clpadr"},
                        {QzAT_PaddingTop, "clpadft", "clpadt"}, {QzAT_PaddingBottom, "clpadfb", "clpadb"}};
        for (const auto& p : kCellPad) {
            if (!src->AGet(p.code, v)) {
                if (!padAllCell) continue;
                v = padAllCell;
            }
            AppendWord(out, p.flag, 3);
            AppendWord(out, p.word, v);
        }
        int va = 0;
        if (src->AGetInherited(QzAT_VertAlignment, va)) {
            static constexpr const char* kVAlign[] = {"clvertalt", "clvertalc", "clvertalb", "clvertalj"};
            // Out-of-range values are written as top alignment.
            AppendWord(out, kVAlign[va >= 0 && va <= 3 ? va : 0]);
        }
        // Edges accumulate: left 108 with widths 2000 and 3000 gives "\cellx2108" then
        // "\cellx5108".
        edge += w;
        AppendWord(out, "cellx", edge);
    }
}

bool TQzRTFWriter::WriteRow(TParagraph* row, TQzTextStyle*, bool isStart) {
    // Rows outside any known table level are treated as top-level.
    const int depth = std::max(FATableLevel, 1);
    std::string out;
    if (isStart) {
        // A nested row only opens a group here. Its definition is written at the row's end inside
        // "\*\nesttableprops".
        if (depth > 1) return Raw("{");
        // A top-level row can carry the section or page break of the paragraph it replaces.
        if (!WriteBreaks(row)) return false;
        out += "{";
        AppendRowDef(row, depth, out);
        out += "\r\n";
        FNeedSpace = true;
        return WriteBytes(out);
    }
    if (depth > 1) {
        out = "{\\*\\nesttableprops";
        AppendRowDef(row, depth, out);
        out += "\\nestrow}}\r\n";
    } else {
        // Closes the group opened at the row's start.
        out = "\\row}\r\n";
    }
    FNeedSpace = false;
    return WriteBytes(out);
}

bool TQzRTFWriter::WriteCell(TParagraph* cell, TQzTextStyle*, bool isStart) {
    // Nothing is written at a cell's start. At its end, nothing is written when WriteParagraphEnd
    // already wrote the cell word.
    if (isStart || FEndedCell == cell) return true;
    // The cell ended with a nested table: an empty paragraph closes it.
    std::string out;
    AppendWord(out, "pard");
    AppendWord(out, "intbl");
    if (FATableLevel > 1) AppendWord(out, "itap", FATableLevel);
    AppendWord(out, FATableLevel > 1 ? "nestcell" : "cell");
    out += "\r\n";
    // Marks the cell as ended, so a repeated end call writes nothing more.
    FEndedCell = cell;
    FNeedSpace = false;
    return WriteBytes(out);
}

// ---------------------------------------------------------------- objects

bool TQzRTFWriter::SaveCharState() {
    // Pushed once per field start and popped once per field end, mirroring the reader's group
    // stack.
    FCharStack.push_back(FCurrCharAttr);
    return true;
}

bool TQzRTFWriter::RestoreCharState() {
    // Popping an empty stack does nothing, so extra restores are harmless.
    if (FCharStack.empty()) return true;
    // Closing the group restores the reader's attributes to those before it.
    FCurrCharAttr = FCharStack.back();
    FCharStack.pop_back();
    // Forces the next run to restate its attributes against the restored state.
    last_charattr_index = -1;
    return true;
}

bool TQzRTFWriter::WriteFieldStart(std::u16string_view instruction) {
    std::string out = "{\\field{\\*\\fldinst ";
    AppendRtfString(instruction, out);
    // With results removed, no "\fldrslt" group is opened, so WriteFieldResultEnd closes one brace
    // instead of two.
    out += FOptRemove_fldrslt ? "}" : "}{\\fldrslt ";
    SaveCharState();
    ++FFieldOpen;
    return Raw(out);
}

bool TQzRTFWriter::WriteFieldResultEnd() {
    // With no field open, nothing is popped or written.
    if (FFieldOpen <= 0) return true;
    --FFieldOpen;
    RestoreCharState();
    return Raw(FOptRemove_fldrslt ? "}" : "}}");
}

// A field result that a closing object ends in the next paragraph goes on over the paragraph
// break (a link over two paragraphs); never into or out of a table, a section or a child level.
bool TQzRTFWriter::FieldGoesOn(TParagraph* par) const {
    // Only top-level standard paragraphs outside tables, without children, can carry an open field
    // on.
    if (FFieldOpen <= 0 || FATableLevel > 0 || par->ParentPar() || par->ChildPar()) return false;
    TParagraph* next = par->NextPar();
    if (!next || next->ParagraphType() != qzIsSTDPar || next->ChildPar() || StartsSection(next)) return false;
    // Object references are counted from 1. Any closing object in the next paragraph keeps the
    // field open.
    for (int i = 1; i <= next->ObjectRefCount(); ++i)
        if (const TQzTextObj* obj = next->ObjectRef(i); obj && obj->IsClosing()) return true;
    return false;
}

bool TQzRTFWriter::CloseOpenCode(TQzTextObj*) {
    // Closes every open field, whatever the object passed.
    bool ok = true;
    while (FFieldOpen > 0 && ok) ok = WriteFieldResultEnd();
    return ok;
}

bool TQzRTFWriter::WriteObject(TQzTextObj* obj, TParagraph*, int) {
    if (!obj) return true;
    const int t = obj->ObjType();
    const bool closing = obj->IsClosing();
    const bool opening = obj->IsOpening();
    switch (t) {
        case qzobjHyperlink: {
            if (closing) return WriteFieldResultEnd();
            // The stored source is preferred as the link target, and the name is used only when
            // the source is empty.
            std::u16string target = obj->StoredSource().empty() ? obj->Name() : obj->StoredSource();
            std::u16string inst = u"HYPERLINK \"" + target + u"\"";
            // A hyperlink that neither opens nor closes is written as a complete field with an
            // empty result.
            if (!opening) return WriteFieldStart(inst) && WriteFieldResultEnd();
            return WriteFieldStart(inst);
        }
        case qzobjMergeField: {
            if (closing) return WriteFieldResultEnd();
            // A merge field with this name is written as a TOC field whose instruction takes the
            // object's parameters.
            if (obj->NameIs(u"__TOC__")) {
                bool ok = WriteFieldStart(u"TOC " + obj->Params());
                return opening ? ok : ok && WriteFieldResultEnd();
            }
            bool ok = WriteFieldStart(u"MERGEFIELD " + obj->Name());
            if (opening) return ok;
            // A standalone merge field writes its embedded text as the field result.
            const std::u16string text = obj->EmbeddedText();
            for (char16_t c : text) ok = ok && WriteChar(c);
            return ok && WriteFieldResultEnd();
        }
        case qzobjReference: {
            if (closing) return WriteFieldResultEnd();
            bool ok = WriteFieldStart(u"PAGEREF " + obj->Name());
            return opening ? ok : ok && WriteFieldResultEnd();
        }
        case qzobjBookmark: {
            std::string name;
            AppendRtfString(obj->Name(), name);
            // A standalone bookmark writes a start and an end with the same name at the same
            // place.
            if (closing) return Raw("{\\*\\bkmkend " + name + "}");
            if (opening) return Raw("{\\*\\bkmkstart " + name + "}");
            return Raw("{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}");
        }
        case qzobjFootnote:
            return WriteFootnote(obj);
        case qzobjTextObject: {
            // The footnote number written by WriteFootnote's "\chftn" goes back out as the same
            // word.
            if (obj->NameIs(u"SYMBOL") && obj->StoredSource() == kFootnoteNumberSource) return Word("chftn");
            if (obj->NameIs(u"SYMBOL") && IsSymbolField(obj->StoredSource()))
                return WriteFieldStart(u"SYMBOL " + obj->StoredSource()) && WriteFieldResultEnd();
            if (obj->NameIs(u"SYMBOL")) {
                const std::u16string& src = obj->StoredSource();
                // Takes up to eight trailing digits. Example: "\f "font" 128512" gives 128512.
                std::size_t end = src.size();
                while (end > 0 && !(src[end - 1] >= '0' && src[end - 1] <= '9')) --end;
                std::size_t begin = end;
                while (begin > 0 && src[begin - 1] >= '0' && src[begin - 1] <= '9' && end - begin < 8) --begin;
                char32_t scalar = 0;
                for (std::size_t i = begin; i < end; ++i) scalar = scalar * 10 + (src[i] - '0');
                // Zero, values beyond Unicode and surrogate values write nothing.
                if (scalar == 0 || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar < 0xE000)) return true;
                std::string out;
                if (scalar < 0x10000) {
                    AppendRtfUnicode(static_cast<char16_t>(scalar), out);
                } else {
                    // Above the 16-bit range a surrogate pair is written. 128512 minus 0x10000 is
                    // 0xF600, giving 0xD83D then 0xDE00.
                    AppendRtfUnicode(static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10)), out);
                    AppendRtfUnicode(static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF)), out);
                }
                return Raw(out);
            }
            if (obj->NameIs(u"UNICODEC")) {
                static constexpr const char* kWords[] = {"endash", "emdash", "bullet"};
                const int p = obj->IParam();
                // Parameters outside 1..3 write nothing.
                return p >= 1 && p <= 3 ? Word(kWords[p - 1]) : true;
            }
            // The page number, date and time read from their own words go back the same way
            // (a field with an empty result would read back as its result: nothing).
            if (obj->StoredSource().empty()) {
                if (obj->NameIs(u"PAGE")) return Word("chpgn");
                if (obj->NameIs(u"DATE")) return Word("chdate");
                if (obj->NameIs(u"TIME")) return Word("chtime");
            }
            std::u16string inst = obj->Name();
            if (!obj->StoredSource().empty()) inst += u" " + obj->StoredSource();
            bool ok = WriteFieldStart(inst);
            for (char16_t c : obj->EmbeddedText()) ok = ok && WriteChar(c);
            return ok && WriteFieldResultEnd();
        }
        case qzobjImage: {
            if (FOptNoImages) return true;
            // An embedded object writes its own RTF data. When WriteRTFData fails, nothing is
            // written and the call still succeeds.
            if (TQzObject* embedded = obj->ObjRef()) {
                TQzRTFObjectWriteContext ctx;
                ctx.TextObj = obj;
                ctx.AllowBinary = (FStoreOptions & QzOpt(soWriteObjectsAsRTFBinary)) && !FOptNoBinary;
                ctx.AlwaysEmbedFilesInRTF = (FStoreOptions & QzOpt(soAlwaysEmbedFilesInRTF)) != 0;
                std::string out;
                if (!embedded->WriteRTFData(out, ctx)) return true;
                embedded->WriteRTFDataEnd(out, ctx);
                return Raw(out);
            }
            const auto* img = dynamic_cast<const IQzImageData*>(obj);
            // A text object without image bytes may still hold a picture kept from an earlier RTF
            // read.
            if (!img) return WriteStoredPicture(*obj);
            if (img->ImageBytes().empty()) return true;
            const std::string ext = QzLowerAscii(img->ImageExtension());
            const char* type = ext == ".png" ? "pngblip" : (ext == ".jpg" || ext == ".jpeg") ? "jpegblip"
                               : ext == ".emf" ? "emfblip" : nullptr;
            // Extensions other than png, jpg/jpeg and emf are skipped.
            if (!type) return true;
            std::string out = "{\\pict\\";
            out += type;
            const int twW = obj->Width(), twH = obj->Height();
            if (twW > 0) AppendWord(out, "picwgoal", twW);
            if (twH > 0) AppendWord(out, "pichgoal", twH);
            out += "\r\n";
            const bool binary = (FStoreOptions & QzOpt(soWriteObjectsAsRTFBinary)) && !FOptNoBinary;
            if (binary) {
                // "\bin" must give the exact count of the raw bytes that follow its blank.
                AppendWord(out, "bin", static_cast<std::int64_t>(img->ImageBytes().size()));
                out += ' ';
            }
            bool ok = Raw(out) && WriteStream(img->ImageBytes(), !binary);
            return ok && Raw("}");
        }
        default:
            return true;
    }
}

// A picture read from RTF and kept as it was: its kind, sizes and bytes (hex) are extra properties.
bool TQzRTFWriter::WriteStoredPicture(const TQzTextObj& obj) {
    const std::u16string data = obj.GetExtraProp(u"data");
    // Data shorter than two characters, less than one hex byte, is skipped.
    if (data.size() < 2) return true;
    static constexpr std::pair<std::u16string_view, std::string_view> kKinds[] = {
        {u"png", "pngblip"}, {u"jpeg", "jpegblip"}, {u"emf", "emfblip"}, {u"wmf", "wmetafile8"},
        {u"bmp", "dibitmap0"}, {u"pict", "macpict"}};
    std::string_view kind;
    // Kinds are compared with the stored type exactly, so a type not in the table writes nothing.
    for (const auto& [name, word] : kKinds)
        if (obj.GetExtraProp(u"type") == name) kind = word;
    if (kind.empty()) return true;  // a kind no reader could tell apart
    std::string out = "{\\pict";
    AppendWord(out, kind);
    auto number = [&](std::u16string_view name, int skip) {
        const std::u16string v = obj.GetExtraProp(name);
        int n = 0;
        // Each UTF-16 unit is narrowed to one char. from_chars takes a leading number even when
        // other text follows it.
        const std::string a(v.begin(), v.end());
        // Values equal to the default given in skip are left out: 0 for sizes and 100 for scales.
        if (std::from_chars(a.data(), a.data() + a.size(), n).ec == std::errc() && n != skip)
            AppendWord(out, std::string(name.begin(), name.end()), n);
    };
    number(u"picw", 0);
    number(u"pich", 0);
    number(u"picwgoal", 0);
    number(u"pichgoal", 0);
    number(u"picscalex", 100);
    number(u"picscaley", 100);
    out += "\r\n";
    // Hex in lines of 128 digits, as other writers do; the reader ignores the line ends.
    std::size_t lineStart = out.size();
    for (char16_t c : data) {
        // Anything that is not a hex digit, line ends included, is dropped before the lines are
        // rebuilt.
        if (c > 0x7f || !std::isxdigit(static_cast<unsigned char>(c))) continue;
        out += static_cast<char>(c);
        // Counted from each line's start, so every line holds exactly 128 digits except the last.
        if (out.size() - lineStart == 128) {
            out += "\r\n";
            lineStart = out.size();
        }
    }
    out += "}";
    return Raw(out);
}

}  // namespace lumvex
