// Mail merge of a text block: finding the fields, asking the application, replacing their text.
#include "layout/engine_merge.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/code_page.h"
#include "base/errors.h"
#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/char_attr.h"
#include "document/document.h"
#include "document/paragraph.h"
#include "document/rtf_props.h"

namespace lumvex {

// ---------------------------------------------------------------- contents

void TQzMMInsertTextContents::SetStringValue(std::string_view text) {
    // Each setter stores its value, picks the replace mode and sets FModified. MergeText applies a
    // field only when FModified is set and the mode is not qzconNoChange, so the last setter
    // called decides what is merged.
    FText.assign(text);
    FReplaceMode = qzconStringValue;
    FModified = true;
}

void TQzMMInsertTextContents::SetWideStringValue(std::u16string_view text) {
    FWideText.assign(text);
    FReplaceMode = qzconWideStringValue;
    FModified = true;
}

// The value is written with two decimals and no grouping or currency sign, e.g. 1234.5 becomes
// "1234.50". The decimal separator follows the C locale in effect for snprintf.
void TQzMMInsertTextContents::SetCurrencyValue(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    SetWideStringValue(Utf8ToUtf16(buf));
}

// A null object resets the mode to qzconNoChange and clears FModified, so passing nullptr
// withdraws an object given before.
void TQzMMInsertTextContents::SetObj(std::unique_ptr<TQzTextObj> obj) {
    FObj = std::move(obj);
    FReplaceMode = FObj ? qzconObject : qzconNoChange;
    FModified = FObj != nullptr;
}

// The bytes and the format string are only stored here; the format is resolved by QzMergeFormatOf
// when Apply runs.
void TQzMMInsertTextContents::LoadTextFromStream(std::string_view bytes, std::string_view format) {
    FStream.assign(bytes);
    FLoadFormatString.assign(format);
    FReplaceMode = qzconStream;
    FModified = true;
}

// The whole file is read as bytes. A failed open or a read error answers false and leaves the
// contents unchanged; otherwise it acts like LoadTextFromStream.
bool TQzMMInsertTextContents::LoadTextFromFile(const std::string& path, std::string_view format) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    LoadTextFromStream(bytes, format);
    return true;
}

// Returns to the state in which MergeText changes nothing. The name, command, positions and
// options filled in by MergeText are not touched.
void TQzMMInsertTextContents::Clear() {
    FText.clear();
    FWideText.clear();
    FStream.clear();
    FObj.reset();
    FHyperlink.clear();
    FHyperlinkName.clear();
    FReplaceMode = qzconNoChange;
    FModified = false;
}

// Splits FName at its first dot: "Orders.Total" gives "Total" here and "Orders" from
// DatasetnamePart. Without a dot, the whole name is the field name and the dataset part is empty.
std::u16string TQzMMInsertTextContents::FieldnamePart() const {
    const size_t dot = FName.find(u'.');
    return dot == std::u16string::npos ? FName : FName.substr(dot + 1);
}

std::u16string TQzMMInsertTextContents::DatasetnamePart() const {
    const size_t dot = FName.find(u'.');
    return dot == std::u16string::npos ? std::u16string() : FName.substr(0, dot);
}

// The part before the first '-' is the format name; the rest, including the '-', is kept as
// options. An empty name or AUTO is replaced by sniffing the bytes, e.g. "auto-ignorefonts," on "
// {\rtf1" answers "RTF-ignorefonts,". Unrecognised content answers an empty string, and Apply then
// loads nothing.
std::string QzMergeFormatOf(std::string_view bytes, std::string_view formatString) {
    std::string name(formatString.substr(0, formatString.find('-')));
    std::string options(formatString.substr(name.size()));
    if (name.empty() || EqualsAsciiNoCase(name, "AUTO")) {
        size_t i = 0;
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
        // Only the first 32 bytes after the leading whitespace are compared, case-insensitively.
        const std::string_view head = bytes.substr(i, 32);
        auto starts = [&](std::string_view s) { return head.size() >= s.size() && EqualsAsciiNoCase(head.substr(0, s.size()), s); };
        if (starts("{\\rtf")) name = "RTF";
        else if (starts("<!Zorvane_Format")) name = "ZORVANE";
        else if (starts("<html") || starts("<!doctype html")) name = "HTML";
        else return "";
    }
    // Only the name's ASCII letters are uppercased; the options keep their case. This matters
    // because Apply searches them case-sensitively for markers such as "-ignorefonts,".
    for (char& ch : name) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return name + options;
}

// ---------------------------------------------------------------- merge

namespace {

// Blank includes tab, line feed, carriage return and the no-break space 160.
bool IsBlankChar(char16_t c) { return c == u' ' || c == 9 || c == 10 || c == 13 || c == 160; }

// With spacesOnly, just ' ' is dropped at both ends; otherwise every IsBlankChar character is, so
// "\t a \n" becomes "a".
std::u16string Trim(std::u16string s, bool spacesOnly) {
    auto drop = [&](char16_t c) { return spacesOnly ? c == u' ' : IsBlankChar(c); };
    size_t a = 0, b = s.size();
    while (a < b && drop(s[a])) ++a;
    while (b > a && drop(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Plain merge text keeps line breaks as soft breaks inside the field's paragraph.
std::u16string PlainText(std::u16string_view v) {
    std::u16string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // CR and CR LF each become one line feed, so "a\r\nb" gives "a\nb". Other characters below
        // 32, except tab and line feed, are dropped.
        if (v[i] == 13) {
            out.push_back(10);
            if (i + 1 < v.size() && v[i + 1] == 10) ++i;
        } else if (v[i] >= 32 || v[i] == 9 || v[i] == 10) {
            out.push_back(v[i]);
        }
    }
    return out;
}

// Scans the paragraph for the object's character and answers -1 when the object is no longer
// there.
int PosOf(const TParagraph* p, const TQzTextObj* o) {
    for (int i = 0; i < p->CharCount(); ++i)
        if (p->IsCharObject(i) && p->GetObjectRef(i) == o) return i;
    return -1;
}

// The fields of a paragraph range in reading order (openings and single objects).
std::vector<TQzTextObj*> Fields(TQzRTFDataBlock& block, TParagraph* start, TParagraph* last, TQzTextObjType type,
                                TQzMergeTextOptions options) {
    // A null start means the block's first paragraph. A null last, or a last that is never
    // reached, walks to the block's end.
    std::vector<TQzTextObj*> v;
    for (TParagraph* p = start ? start : block.FirstParOrNull(); p; p = p->GetNext()) {
        if (p->ObjectRefCount() > 0)
            for (int i = 0; i < p->CharCount(); ++i) {
                if (!p->IsCharObject(i)) continue;
                TQzTextObj* o = p->GetObjectRef(i);
                // Closing objects are skipped, so a paired field is listed once, by its opening.
                if (!o || o->ObjType() != type || o->IsClosing()) continue;
                if ((options & qzrequireMergeFlag) && !o->HasMode(qzobjUseForMailmerge)) continue;
                v.push_back(o);
            }
        if (p == last) break;
    }
    return v;
}

// Removes codes the loading options name from every attribute of a loaded block.
void StripLoadedAttributes(TQzRTFDataBlock& block, bool fonts, bool sizes, bool styles) {
    // Returns early when nothing is to be stripped.
    if (!fonts && !sizes && !styles) return;
    TQzAttrCache& cache = block.RTFProps()->Attributes();
    for (TParagraph* p = block.FirstParOrNull(); p; p = p->GetNext())
        p->MapCharAttrs([&](std::uint32_t word) {
            TQzCharAttr ca;
            if (!cache.GetCharAttr(word & QzCF_IndexMask, ca)) return word;
            if (fonts) ca.Del(QzAT_CharFont);
            if (sizes) ca.Del(QzAT_CharFontSize);
            if (styles) {
                ca.Del(QzAT_CharStyleON);
                ca.Del(QzAT_CharStyleMask);
            }
            return (word & ~QzCF_IndexMask) | static_cast<std::uint32_t>(cache.GetIndex(ca));
        });
}

}  // namespace

// For each matching field, fills a contents object with the field's name, command, place,
// attribute and old text. checkField may veto the field; otherwise the callback sees it and its
// result is applied. Answers whether any field reached the callback, not whether text changed.
bool TQzRTFDataBlockEd::MergeText(void* senderForCallBack, const TQzMailMergeGetTextEvent& callBack, bool readonly,
                                  std::u16string_view fieldName, std::u16string_view fieldCommand, TParagraph* startPar,
                                  TParagraph* lastPar, const TQzMMContentsFactory& contentsClass,
                                  TQzTextObjType mergeObjType, TQzMergeTextOptions options,
                                  const TQzMailMergeUseFieldCallback& checkField) {
    TQzRTFDataCollection* doc = FBlock.Collection();
    // Without a callback or a collection, nothing is merged and false is answered.
    if (!callBack || !doc) return false;
    std::vector<TQzRTFDataBlock*> blocks{&FBlock};
    // qzmergeAllTexts adds the collection's other blocks after this one; startPar and lastPar
    // limit only this block.
    if (options & qzmergeAllTexts)
        for (int i = 0; i < doc->BlockCount(); ++i)
            if (doc->Block(i) != &FBlock) blocks.push_back(doc->Block(i));
    bool found = false, changed = false, stop = false;
    for (TQzRTFDataBlock* block : blocks) {
        const bool own = block == &FBlock;
        for (TQzTextObj* o : Fields(*block, own ? startPar : nullptr, own ? lastPar : nullptr, mergeObjType, options)) {
            // mmStopNow ends both this block's loop and the loop over blocks.
            if (stop) break;
            if (!fieldName.empty() && !o->CompareName(fieldName)) continue;
            if (!fieldCommand.empty() && !QzMatchWildcardName(o->Params(), fieldCommand)) continue;
            TParagraph* host = o->FParentParObj;
            const int at = host ? PosOf(host, o) : -1;
            // A field whose object is not found in its parent paragraph is skipped.
            if (at < 0) continue;
            // A factory may supply a derived contents class; when it is missing or answers null,
            // the base class is used.
            std::unique_ptr<TQzMMInsertTextContents> c = contentsClass ? contentsClass() : nullptr;
            if (!c) c = std::make_unique<TQzMMInsertTextContents>();
            c->FDataCollection = doc;
            c->FDataBlock = block;
            c->FStartInspObject = o;
            c->FEndInspObject = o->IsOpening() ? o->EndTag() : nullptr;
            c->FCurrentObject = c->FCurrentTextObject = o;
            c->FName = o->Name();
            c->FDisplayName = o->Name();
            c->FCommand = o->Params();
            c->FMergePar = host;
            c->FMergeParPos = at;
            c->FReadonly = readonly;
            if (c->FEndInspObject) c->FOldText = o->EmbeddedText();
            // The attribute comes from the character after the opening object, unless that is an
            // object or past the end; then it comes from the object itself. E.g. a field at 5
            // followed by text uses position 6.
            const int first = at + 1 < host->CharCount() && !host->IsCharObject(at + 1) ? at + 1 : at;
            c->FFirstCharAttr = static_cast<int>(host->CharAttrWord(first) & QzCF_IndexMask);
            c->FAttr = static_cast<std::uint32_t>(c->FFirstCharAttr);
            c->FoldIsPlain = true;
            // FoldIsPlain stays true only when the closing object is in the same paragraph and
            // every character between has the first character's attribute index. A field spanning
            // paragraphs is not plain.
            if (c->FEndInspObject) {
                int endPos = at;
                TParagraph* ep = o->GetEndTag(host, endPos);
                if (ep == host)
                    for (int i = at + 1; i < endPos && c->FoldIsPlain; ++i)
                        c->FoldIsPlain = (host->CharAttrWord(i) & QzCF_IndexMask) == (host->CharAttrWord(first) & QzCF_IndexMask);
                else
                    c->FoldIsPlain = false;
            }
            // A vetoed field is skipped before found is set, so it does not count toward the
            // answer.
            if (checkField && !checkField(*o, *c)) continue;
            found = true;
            callBack(senderForCallBack, *c);
            if (c->FOptions & QzMMBit(mmStopNow)) stop = true;
            // Both the caller's readonly and a FReadonly set by the callback leave the field
            // unchanged.
            if (readonly || c->FReadonly || !c->FModified || c->FReplaceMode == qzconNoChange) continue;
            Apply(*c);
            changed = true;
        }
        if (stop) break;
    }
    // Reformat and repaint are broadcast once, after all fields.
    if (changed) {
        FBlock.FModified = true;
        doc->FModified = true;
        doc->BroadcastToEngines(qzmsgReformat);
        doc->BroadcastToEngines(qzmsgRepaint);
    }
    return found;
}

void TQzRTFDataBlockEd::Apply(TQzMMInsertTextContents& c) {
    TQzRTFDataCollection& doc = *c.FDataCollection;
    TQzTextObj* open = c.FStartInspObject;
    TParagraph* host = open->FParentParObj;
    int at = host ? PosOf(host, open) : -1;
    // The callback may have moved or removed the field's object; then nothing changes.
    if (at < 0) return;
    const TQzMailMergeContinueOptions opt = c.FOptions;
    const bool pair = c.FEndInspObject != nullptr;
    // The old text goes; the new text starts where it was (a single object is replaced).
    int s = at + 1;
    if (pair) {
        open->SetEmbeddedText(u"");
    } else {
        host->DeleteChars(at, 1);
        s = at;
    }
    std::u16string text;
    switch (c.FReplaceMode) {
        case qzconStringValue:
            // Narrow text is decoded with the contents' code page, then cleaned like wide text.
            text = PlainText(CodePage::FromNumber(c.FCodePage).Decode(c.FText));
            break;
        case qzconWideStringValue:
            text = PlainText(c.FWideText);
            break;
        default:
            break;
    }
    // mmMergeTrim also removes tabs, line breaks and no-break spaces; mmMergeTrimSpaces removes
    // only spaces. Both may apply.
    if (opt & QzMMBit(mmMergeTrim)) text = Trim(text, false);
    if (opt & QzMMBit(mmMergeTrimSpaces)) text = Trim(text, true);
    // len is the count of inserted characters; the hyperlink's closing object is placed behind
    // them.
    int len = 0;
    if (c.FReplaceMode == qzconStringValue || c.FReplaceMode == qzconWideStringValue) {
        host->Insert(s, text, c.FAttr);
        len = static_cast<int>(text.size());
    } else if (c.FReplaceMode == qzconObject && c.FObj) {
        host->Insert(s, std::move(c.FObj), c.FAttr);
        len = 1;
    } else if (c.FReplaceMode == qzconStream) {
        std::string format = QzMergeFormatOf(c.FStream, c.FLoadFormatString);
        // An explicit merge option replaces the whole sniffed format, options part included. The
        // ignore rules then come only from the mmIgnoreLoaded bits.
        if (opt & QzMMBit(mmMergeAsRTF)) format = "RTF";
        else if (opt & QzMMBit(mmMergeAsHTML)) format = "HTML";
        else if (opt & QzMMBit(mmMergeAsZORVANE)) format = "ZORVANE";
        IQzReaderWriterRegistry* rw = doc.ReaderWriters();
        // With no registry, no format or a failed load, a status message is sent and nothing is
        // inserted. The field's old text is gone either way.
        TQzRTFDataBlock* loaded = rw && !format.empty() ? rw->LoadBlock(doc, c.FStream, format) : nullptr;
        if (!loaded) {
            doc.StatusMsg(0, u"Mail merge: the formatted text of a field could not be loaded");
        } else {
            // The markers are matched including their trailing comma.
            const bool fonts = format.find("-ignorefonts,") != std::string::npos || (opt & QzMMBit(mmIgnoreLoadedFonts));
            const bool sizes = format.find("-ignorefontsize,") != std::string::npos || (opt & QzMMBit(mmIgnoreLoadedFontSize));
            const bool styles = format.find("-ignorefontstyle,") != std::string::npos || (opt & QzMMBit(mmIgnoreLoadedFontStyles));
            StripLoadedAttributes(*loaded, fonts, sizes, styles);
            int last = 0;
            // The loaded block is inserted at s of the host paragraph, into the block that holds
            // that paragraph.
            doc.InsertRTFData(loaded, &FBlock == host->RTFDataBlock() ? &FBlock : host->RTFDataBlock(), host, s, last, false,
                              (opt & QzMMBit(mmUseFirstLoadedParProps)) != 0);
        }
    }
    // A hyperlink around plain text.
    if (!c.FHyperlink.empty() && len > 0 && (c.FReplaceMode == qzconStringValue || c.FReplaceMode == qzconWideStringValue)) {
        // lc takes the tag lo creates, which links the pair. The closing object is inserted first,
        // at s + len, so that position needs no shift. E.g. 4 characters at s=6: closing at 10,
        // then the opening at 6 pushes it to 11.
        auto lo = std::make_unique<TQzTextObj>(qzobjHyperlink);
        auto lc = std::make_unique<TQzTextObj>(qzobjHyperlink);
        lo->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
        lc->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
        lc->SetTag(lo->NewTag());
        lo->SetSource(c.FHyperlink);
        lo->SetName(c.FHyperlinkName);
        host->Insert(s + len, std::move(lc), c.FAttr);
        host->Insert(s, std::move(lo), c.FAttr);
    }
    // Clean-up around the field.
    if (pair) {
        TQzTextObj* close = c.FEndInspObject;
        TParagraph* ch = close->FParentParObj;
        int cp = ch ? PosOf(ch, close) : -1;
        // Removes the run of spaces right behind the closing object. E.g. spaces at cp+1 and cp+2
        // give e = cp + 3, and 2 characters are deleted.
        if (ch && cp >= 0 && (opt & QzMMBit(mmSkipSpacesBehind))) {
            int e = cp + 1;
            while (e < ch->CharCount() && ch->CharAt(e) == u' ') ++e;
            ch->DeleteChars(cp + 1, e - cp - 1);
        }
        // mmDeleteThisField removes just the two markers and keeps the merged text;
        // mmDeleteUntilFieldEnd clears the text as well. The opening's position is searched again
        // rather than reusing at.
        if (opt & (QzMMBit(mmDeleteThisField) | QzMMBit(mmDeleteUntilFieldEnd))) {
            if (opt & QzMMBit(mmDeleteUntilFieldEnd)) open->SetEmbeddedText(u"");
            if (ch && cp >= 0) ch->DeleteChars(cp, 1);
            if ((at = PosOf(host, open)) >= 0) host->DeleteChars(at, 1);
        }
    }
    if (opt & QzMMBit(mmDeleteEmptyParagraph)) {
        const TQzTextObjTypes merge = QzObjTypeBit(qzobjMergeField);
        // Table cells, paragraphs with children and a paragraph with no neighbour are never
        // deleted.
        if (host->IsEmpty(false, merge, merge) && !host->IsTableCell() && !host->HasChildren() &&
            (host->GetNext() || host->prev())) {
            host->DeleteParagraph();
            return;
        }
    }
    // Marks the host for measuring again in the broadcast reformat; a deleted paragraph has
    // returned before this.
    host->IncludeProp(paprMustInit);
}

}  // namespace lumvex
