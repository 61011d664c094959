// The load and save flows on the document: reader and writer choice, options, transactions, status.
#include "io/doc_io.h"

#include <filesystem>

#include "base/atomic_file.h"
#include "base/unicode.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "document/text_obj_env.h"
#include "io/reader_base.h"
#include "io/registry.h"
#include "io/writer_base.h"

namespace lumvex {

namespace {

// Returns the text from the last dot, the dot included and case kept, or an empty string when
// there is no dot or the dot lies in a folder name. For example, "x/report.RTF" gives ".RTF" and
// "a.b/readme" gives "". Only '/' counts as a separator.
std::string FileExtension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && QzSameText(s.substr(0, prefix.size()), prefix);
}

// Folder (with "/") and name of a file or URL the input came from.
void SplitLoadPath(const std::string& fileName, std::string& path, std::string& name) {
    if (StartsWithNoCase(fileName, "http://") || StartsWithNoCase(fileName, "https://")) {
        std::string url = fileName.substr(0, fileName.find('?'));
        const std::size_t slash = url.find_last_of('/');
        const std::string last = url.substr(slash + 1);
        const std::string ext = QzLowerAscii(FileExtension(last));
        const bool isFile = ext == ".htm" || ext == ".html" || ext == ".xml" || ext == ".rtf" || ext == ".xhtml" ||
                            ext == ".shtml" || ext == ".dll" || ext == ".cgi" ||
                            ext.find("php") != std::string::npos || ext.find("asp") != std::string::npos;
        if (isFile) {
            path = url.substr(0, slash + 1);
            name = last;
        } else {
            path = url + "/";
            name.clear();
        }
        return;
    }
    const std::size_t slash = fileName.find_last_of('/');
    // Without a slash the whole string is the name and the path is empty.
    path = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

TZorvaneBasicEnviroment& EnvOf(TQzRTFDataCollection& doc, TZorvaneBasicEnviroment* env) {
    return env ? *env : QzEnviromentOf(doc);
}

// A layout with a distinct first page shows no all-pages header or footer there: an empty
// first-page block stands for that, unless other page ranges decide what the first page shows.
void AddTitlePageBlocks(TQzRTFDataCollection& doc) {
    constexpr TQzPagePropertyRanges kOtherRanges = (1u << qzraOnLastPage) | (1u << qzraNotOnFirstAndLastPages) |
                                                   (1u << qzraNotOnLastPage) | (1u << qzraNotOnFirstPage);
    // If any header or footer uses a last-page or not-first-page range, those ranges govern the
    // first page, so no block is added.
    if (doc.FindAny((1u << qzIsHeader) | (1u << qzIsFooter), kOtherRanges)) return;
    auto addFor = [&doc](const TQzRTFSectionProps& layout, int section) {
        // Only when there is an all-pages block of the kind and no first-page block yet; doc.Get
        // is then called with the first-page range for that kind and section. Section 0 is the
        // document's main layout.
        if (!layout.Layout.hasTitlePg) return;
        for (TQzPagePropertyKind kind : {qzIsHeader, qzIsFooter})
            if (doc.Find(kind, qzraOnAllPages, u"", section) && !doc.Find(kind, qzraOnFirstPage, u"", section))
                doc.Get(kind, qzraOnFirstPage, section);
    };
    addFor(doc.Header(), 0);
    for (int i = 0; i < doc.SectionPropertyCount(); ++i)
        if (const TQzRTFSectionProps* s = doc.GetSectionProperty(i); s && (s->select() & qzsec_SelectHeaderFooter))
            addFor(*s, s->SectionID());
}

// Tags, tables, rows, report groups and text boxes are containers, so the insertion never takes
// its paragraph style from them.
bool IsStructuralPar(const TParagraph* p) {
    const TQzParagraphType t = p->ParagraphType();
    return t == qzIsXMLTag || t == qzIsTable || t == qzIsTableRow || t == qzIsReportGroup || t == qzIsTextBoxPar;
}

// The text a format name's region prefix names: from (first, firstPos) to (last, lastPos),
// the end exclusive.
struct TRegion {
    TParagraph* first = nullptr;
    int firstPos = 0;
    TParagraph* last = nullptr;
    int lastPos = 0;
};
// rlNoRegion: the format has no prefix. rlNotFound makes the load or save return false without
// reading or writing anything.
enum class TRegionLookup { rlNoRegion, rlFound, rlNotFound };

// The object type a region letter selects; false for letters that select nothing.
bool RegionObjectType(char letter, TQzTextObjType& type) {
    static constexpr struct {
        char letter;
        TQzTextObjType type;
    } kTypes[] = {{'b', qzobjBookmark}, {'c', qzobjCustom},          {'f', qzobjMergeField},
                  {'h', qzobjHyperlink}, {'p', qzobjTextProtection}, {'s', qzobjSPANStyle}};
    // OR-ing with 0x20 lowercases ASCII letters, so 'B' and 'b' both select bookmarks; the case
    // itself is checked later to choose how names are compared.
    const char lower = static_cast<char>(letter | 0x20);
    for (const auto& t : kTypes)
        if (t.letter == lower) {
            type = t.type;
            return true;
        }
    return false;
}

// Resolves an "X:name=" prefix of formatName ("@": the paragraph of that name, its children for
// a text box; a letter: the text between the pair of objects of that name) and leaves the
// format after the "=" in formatName.
TRegionLookup ResolveRegion(TQzRTFDataCollection& doc, std::string& formatName, TRegion& region) {
    // The prefix needs a second character ':'. For example, "rtf" gives rlNoRegion, and formatName
    // is left untouched.
    if (formatName.size() < 2 || formatName[1] != ':') return TRegionLookup::rlNoRegion;
    const std::size_t eq = formatName.find('=', 2);
    const char letter = formatName[0];
    // For "b:Intro=html" the letter is 'b', the name is u"Intro" and formatName becomes "html".
    // Without '=' the name runs to the end and the format becomes empty.
    const std::u16string name = Utf8ToUtf16(formatName.substr(2, eq == std::string::npos ? std::string::npos : eq - 2));
    formatName = eq == std::string::npos ? std::string() : formatName.substr(eq + 1);
    if (name.empty()) return TRegionLookup::rlNotFound;
    if (letter == '@') {
        TParagraph* par = doc.FindParByName(name);
        if (!par) return TRegionLookup::rlNotFound;
        if (par->ParagraphType() == qzIsTextBoxPar) {
            if (!par->ChildPar()) return TRegionLookup::rlNotFound;
            region.first = par->ChildPar();
            region.last = par->LastInnerChild();
        } else {
            region.first = region.last = par;
        }
        // A paragraph region spans from position 0 to the character count of its last paragraph,
        // so the whole text is covered.
        region.lastPos = region.last->CharCount();
        return TRegionLookup::rlFound;
    }
    TQzTextObjType type;
    if (!RegionObjectType(letter, type)) return TRegionLookup::rlNotFound;
    // Upper case compares the objects' source, lower case their name.
    const TQzCodeLocateOptions how = qzGlobalSearch | (letter >= 'a' ? qzCompareName : qzCompareSource);
    TParagraph* par = nullptr;
    int pos = 0;
    if (!CodeLocate(doc, par, pos, name, type, QzModeBit(qzobjIsOpening), how) || !par) return TRegionLookup::rlNotFound;
    TQzTextObj* opening = par->GetObjectRef(pos);
    int endPos = pos;
    TParagraph* endPar = opening ? opening->GetEndTag(par, endPos) : nullptr;
    if (!endPar) return TRegionLookup::rlNotFound;
    // The region starts one position after the opening object and ends at its end tag, exclusive,
    // so both objects survive a clear and an insert.
    region = {par, pos + 1, endPar, endPos};
    return TRegionLookup::rlFound;
}

// Removes the region's text; paragraphs wholly inside it go when they are siblings of its
// first paragraph, others keep their place empty.
void ClearRegion(TRegion& r) {
    // Same paragraph: one deletion, and the end collapses onto the start.
    if (r.first == r.last) {
        r.first->DeleteChars(r.firstPos, r.lastPos - r.firstPos);
        r.lastPos = r.firstPos;
        return;
    }
    // The tail of the first paragraph and the head of the last go first. lastPos becomes 0 because
    // the last paragraph has lost everything before the old end.
    r.first->DeleteChars(r.firstPos, r.first->CharCount() - r.firstPos);
    r.last->DeleteChars(0, r.lastPos);
    r.lastPos = 0;
    TParagraph* p = r.first->GetNext();
    while (p && p != r.last) {
        // A paragraph is deleted only if it shares the first paragraph's parent and has no
        // children. next is read before deletion because DeleteParagraph unlinks p.
        const bool sibling = p->ParentPar() == r.first->ParentPar() && !p->ChildPar();
        TParagraph* next = p->GetNext();
        if (sibling) p->DeleteParagraph();
        else p->DeleteChars(0, p->CharCount());
        p = next;
    }
}

}  // namespace

// OnBeforeLoad may cancel and supply the result itself. A parse exception sets FReadingError on
// the reader and is rethrown. AfterLoad also runs when Parse returned null.
TQzRTFDataBlock* QzLoadFromStreamWithReader(TQzRTFDataCollection& doc, TQzStream& stream,
                                            TQzCustomTextReader& reader, bool onlyBody,
                                            const TQzLoadParams* params) {
    reader.FLoadBodyOnly = onlyBody;
    if (params && params->OnBeforeLoad) {
        bool cancel = false;
        TQzRTFDataBlock* result = nullptr;
        params->OnBeforeLoad(reader, cancel, result);
        if (cancel) return result;
    }
    TQzRTFDataBlock* block = nullptr;
    try {
        block = reader.Parse(stream);
    } catch (...) {
        reader.FReadingError = true;
        throw;
    }
    if (params && params->AfterLoad) params->AfterLoad(block, params->UserData);
    (void)doc;
    return block;
}

bool QzLoadFromStream(TQzRTFDataCollection& doc, TQzStream& source, const TQzLoadParams& p) {
    // Throws instead of returning false, because no reader can be set up without the document's
    // properties.
    if (!doc.RTFProps()) throw ReaderWriterError("RTFProps were not initialized!\nIs call to MakeRTFProps missing?");
    std::string ext = p.Extension;
    // An explicit Extension wins. A URL with none counts as ".HTM"; a local file uses its own
    // extension.
    if (ext.empty() && !p.FileName.empty())
        ext = StartsWithNoCase(p.FileName, "http://") || StartsWithNoCase(p.FileName, "https://")
                  ? ".HTM"
                  : FileExtension(p.FileName);
    std::string formatName = p.FormatName;
    TRegion region;
    // The region prefix is stripped from formatName before it is used to choose and configure the
    // reader.
    const TRegionLookup lookup = ResolveRegion(doc, formatName, region);
    if (lookup == TRegionLookup::rlNotFound) return false;
    const bool inRegion = lookup == TRegionLookup::rlFound;
    TZorvaneBasicEnviroment& env = EnvOf(doc, p.Enviroment);

    // A reader created here is destroyed when the call returns, while a caller's p.Reader stays
    // the caller's.
    std::unique_ptr<TZorvaneReaderWriter> owned;
    TQzCustomTextReader* reader = p.Reader;
    if (!reader) {
        TQzReaderMatch how;
        const TZorvaneReaderWriterClass* cls =
            env.GetReaderClass(&source, formatName.empty() ? std::string_view(p.TextLoadFormat) : formatName, ext, &how);
        if (!cls) throw ReaderWriterError("No matching reader class was found for input data!");
        // A fallback match on input that looks binary is refused only when the caller asked for
        // that. The check peeks at a sample without consuming the stream.
        if (how == TQzReaderMatch::rmFallback && p.RefuseUnclaimedBinary && QzLooksBinary(source.Peek(QzBinarySampleSize)))
            throw ReaderWriterError("unrecognised document format");
        owned = cls->Create(&doc);
        reader = dynamic_cast<TQzCustomTextReader*>(owned.get());
        if (!reader) throw ReaderWriterError("No matching reader class was found for input data!");
    }
    reader->SetOptions(formatName);
    TLoadOptions loadOptions = p.LoadOptions;
    if (doc.RTFProps()->ParStyles().LockMode & qzNeverLoadStyles)
        loadOptions |= QzOpt(loIgnoreUnknownStyles) | QzOpt(loDontOverwriteExistingStyles);
    if (!p.FileName.empty()) SplitLoadPath(p.FileName, reader->FLoadPath, reader->FLoadName);

    TQzRTFDataCursor& cursor = doc.Cursor();
    // Inserting happens whenever there is a region, or when InsertText is set and there is an
    // active paragraph. Otherwise the load replaces the body.
    const bool insert = inRegion || (p.InsertText && cursor.active_paragraph);
    if (insert) {
        // Inserted text starts from the default attributes; a full load starts from the ANSI text
        // attributes.
        reader->FAttrInterface->SetCA(doc.DefaultAttr()->CA());
        TParagraph* cp = inRegion ? region.first : cursor.active_paragraph;
        reader->DestParagraphStyle = IsStructuralPar(cp) ? nullptr : cp;
    } else {
        reader->FAttrInterface->SetCA(doc.ANSITextAttr()->CA());
        reader->DestParagraphStyle = nullptr;
    }
    // A reader whose options are protected keeps its own load and HTML options.
    if (!reader->FLOptProtect) reader->FLoadOptions = loadOptions;
    if (!reader->FLHTMLOptProtect) reader->FLoadHTMLOptions = p.LoadHTMLOptions;
    reader->FCustomLoadOptions = p.CustomLoadOptions;
    reader->FParamObj = p.CallerObject;
    // A zero limit leaves the reader's own limit in place.
    if (p.MaxInputBytes) reader->FMaxInputBytes = p.MaxInputBytes;
    if (p.MaxParagraphs) reader->FMaxParagraphs = p.MaxParagraphs;

    // Target order: the region's block, then the displayed block, then the cursor's block, and
    // finally the body.
    TQzRTFDataBlock* target = inRegion ? region.first->RTFDataBlock() : p.DisplayedBlock ? p.DisplayedBlock : cursor.RTFData();
    if (!target) target = doc.Body();
    // Appending "," lets "-complete" match at the end or before another option. For example,
    // "RTF-Complete" becomes "rtf-complete,". Such a format reads the whole document even when
    // inserting.
    const bool complete = QzLowerAscii(formatName + ",").find("-complete,") != std::string::npos;
    const bool onlyBody = (insert || target->Kind() != qzIsBody) && !complete;

    doc.StatusMsg(QzStatusLoadStart, u"Loading...");
    // A thrown load rolls back, still broadcasts TextLoaded and rethrows. A null block rolls back
    // and returns false, with no broadcast and no "Loaded" status.
    doc.TransactionStart();
    TQzRTFDataBlock* loaded = nullptr;
    try {
        loaded = QzLoadFromStreamWithReader(doc, source, *reader, onlyBody, &p);
    } catch (...) {
        doc.TransactionRollback();
        doc.BroadcastToEngines(qzmsgTextLoaded);
        throw;
    }
    if (!loaded) {
        doc.TransactionRollback();
        return false;
    }
    // A full load turns the block into the all-pages body and commits before title-page blocks are
    // added and the cursor moves to its start.
    if (!insert) {
        loaded->SetKind(qzIsBody);
        loaded->FRange = qzraOnAllPages;
        doc.TransactionCommit(true, false);
        AddTitlePageBlocks(doc);
        cursor.SetRTFData(loaded);
        cursor.SetPosition(loaded->FirstPar(), 0);
    } else {
        doc.StatusMsg(QzStatusInserting, u"inserting...");
        int last = 0;
        if (inRegion) {
            // The region's old text goes once the new text has been read.
            ClearRegion(region);
            // The new text goes in at the cleared region's start.
            doc.InsertRTFData(loaded, target, region.first, region.firstPos, last, p.SplitPar, false);
        } else {
            doc.InsertRTFData(loaded, target, cursor.active_paragraph, cursor.active_posinpar, last, p.SplitPar, false);
        }
        doc.TransactionCommit(false, false);
    }
    doc.StatusMsg(QzStatusLoaded, u"Loaded");
    doc.BroadcastToEngines(qzmsgTextLoaded);
    return true;
}

bool QzLoadFromFile(TQzRTFDataCollection& doc, const std::string& fileName, std::string_view formatName,
                    bool insertText) {
    TQzFileStream in(fileName, TQzFileStream::fmRead);
    if (!in.IsOpen()) return false;
    TQzLoadParams p;
    p.FileName = fileName;
    p.FormatName = std::string(formatName);
    p.InsertText = insertText;
    return QzLoadFromStream(doc, in, p);
}

// Reads a detached block marked qzIsOwnerSelected, body only, with no transaction, status or
// broadcast. It returns null when there are no properties, no reader class, or a class that is not
// a text reader.
TQzRTFDataBlock* QzLoadRTFDataBlock(TQzRTFDataCollection& doc, TQzStream& stream, std::string_view formatName,
                                    int firstCharAttr, const std::string& fileName, TZorvaneBasicEnviroment* env) {
    if (!doc.RTFProps()) return nullptr;
    const TZorvaneReaderWriterClass* cls = EnvOf(doc, env).GetReaderClass(&stream, formatName, {});
    if (!cls) return nullptr;
    std::unique_ptr<TZorvaneReaderWriter> owned = cls->Create(&doc);
    auto* reader = dynamic_cast<TQzCustomTextReader*>(owned.get());
    if (!reader) return nullptr;
    reader->SetOptions(formatName);
    // The "-usewriteattr" test is case-sensitive on the raw format name. A negative firstCharAttr
    // keeps the reader's own start attribute.
    if (std::string_view(formatName).find("-usewriteattr") != std::string_view::npos) {
        reader->FAttrInterface->SetCA(doc.DefaultAttr()->CA());
    } else if (firstCharAttr >= 0) {
        reader->FAttrInterface->SetCharAttr(static_cast<std::uint32_t>(firstCharAttr));
    }
    if (doc.RTFProps()->ParStyles().LockMode & qzNeverLoadStyles)
        reader->FLoadOptions |= QzOpt(loIgnoreUnknownStyles) | QzOpt(loDontOverwriteExistingStyles);
    if (!fileName.empty()) SplitLoadPath(fileName, reader->FLoadPath, reader->FLoadName);
    TQzRTFDataBlock* block = QzLoadFromStreamWithReader(doc, stream, *reader, true);
    if (block) block->SetKind(qzIsOwnerSelected);
    return block;
}

bool QzSaveToStream(TQzRTFDataCollection& doc, TQzRTFDataBlock* block, TQzStream& dest, const TQzSaveParams& p) {
    if (!doc.RTFProps()) return false;
    std::string formatName = p.FormatName;
    TRegion region;
    const TRegionLookup lookup = ResolveRegion(doc, formatName, region);
    if (lookup == TRegionLookup::rlNotFound) return false;
    // A region fixes the block to write, overriding the block argument; a null block means the
    // body.
    if (lookup == TRegionLookup::rlFound) block = region.first->RTFDataBlock();
    if (!block) block = doc.Body();
    std::string ext = p.Extension.empty() ? FileExtension(p.SaveFileName) : p.Extension;
    const TZorvaneReaderWriterClass* cls = EnvOf(doc, p.Enviroment).GetWriterClass(formatName, ext);
    if (!cls) {
        doc.StatusMsg(0, u"No writer class was found");
        return false;
    }
    std::unique_ptr<TZorvaneReaderWriter> owned = cls->Create(&doc);
    auto* writer = dynamic_cast<TQzCustomTextWriter*>(owned.get());
    if (!writer) return false;
    writer->FilenameAndPath = p.SaveFileName;
    // Options from the extension are applied first, so the format name's options come after them.
    writer->SetOptions(ext);
    writer->SetOptions(formatName);
    if (doc.RTFProps()->ParStyles().LockMode & qzNeverWriteStyles) writer->FOptNoStyles = true;
    writer->FStoreOptions = p.StoreOptions;
    writer->FHTMLStoreOptions = p.HTMLStoreOptions;
    writer->body = block;
    if (!p.SaveFileName.empty()) {
        const std::size_t slash = p.SaveFileName.find_last_of('/');
        writer->FSavePath = slash == std::string::npos ? std::string() : p.SaveFileName.substr(0, slash + 1);
        writer->FSaveName = slash == std::string::npos ? p.SaveFileName : p.SaveFileName.substr(slash + 1);
    }
    if (p.OnBeforeSave) p.OnBeforeSave(*writer);
    if (lookup == TRegionLookup::rlFound)
        return writer->WriteText(dest, block, region.lastPos, region.firstPos, region.last, region.first);
    return writer->WriteText(dest, block);
}

bool QzSaveSelectionToStream(TQzRTFDataCollection& doc, TQzStream& dest, const TQzSaveParams& p) {
    TQzRTFDataCursor& c = doc.Cursor();
    // Without both selection ends there is nothing to save, and the call returns false.
    if (!c.block_s_par || !c.block_e_par) return false;
    TParagraph* sp = c.block_s_par;
    TParagraph* ep = c.block_e_par;
    int spos = c.block_s_posinpar, epos = c.block_e_posinpar;
    TQzRTFDataBlock* block = sp->RTFDataBlock();
    // A selection inside one paragraph is widened to that paragraph, or to its whole cell. Start 0
    // and end -1 are passed for the widened range.
    if (sp == ep && !p.ExactSelection) {
        TParagraph* cell = sp->Cell();
        // Inside one cell the whole cell is written; inside one paragraph the whole paragraph.
        if (cell && cell == ep->Cell()) {
            sp = cell;
            ep = cell->LastInnerChild();
        }
        spos = 0;
        epos = -1;
    }
    std::string ext = p.Extension.empty() ? FileExtension(p.SaveFileName) : p.Extension;
    const TZorvaneReaderWriterClass* cls = EnvOf(doc, p.Enviroment).GetWriterClass(p.FormatName, ext);
    if (!cls) return false;
    std::unique_ptr<TZorvaneReaderWriter> owned = cls->Create(&doc);
    auto* writer = dynamic_cast<TQzCustomTextWriter*>(owned.get());
    if (!writer) return false;
    writer->SetOptions(ext);
    writer->SetOptions(p.FormatName);
    writer->FStoreOptions = p.StoreOptions;
    writer->FHTMLStoreOptions = p.HTMLStoreOptions;
    return writer->WriteText(dest, block, epos, spos, ep, sp);
}

bool QzSaveToFile(TQzRTFDataCollection& doc, const std::string& path, std::string_view formatName,
                  TQzRTFDataBlock* block, TQzSaveResult* result) {
    // Written straight into the temporary file: a large document is not held twice.
    AtomicFile file(path);
    // If the temporary file cannot be opened, nothing is written, Commit is not attempted and
    // false is returned.
    bool ok = file.File() != nullptr;
    if (ok) {
        TQzFileStream out(file.File());
        TQzSaveParams p;
        p.FormatName = std::string(formatName);
        p.SaveFileName = path;
        // When the save or the flush fails, Abandon runs. Commit is attempted only while ok still
        // holds.
        ok = (QzSaveToStream(doc, block, out, p) && out.Flush()) || file.Abandon();
    }
    ok = ok && file.Commit();
    // The result is filled on both success and failure.
    if (result) *result = {file.Error(), file.Notice()};
    return ok;
}

std::string QzAsANSIString(TQzRTFDataCollection& doc, std::string_view formatName) {
    TQzMemoryStream out;
    TQzSaveParams p;
    p.FormatName = std::string(formatName);
    // Writes the body; a failure gives an empty string, the same as empty output.
    if (!QzSaveToStream(doc, nullptr, out, p)) return {};
    return out.TakeData();
}

bool QzSetANSIString(TQzRTFDataCollection& doc, std::string_view text, std::string_view formatName) {
    TQzViewStream in(text);
    TQzLoadParams p;
    p.FormatName = std::string(formatName);
    // No file name is given, so the reader is chosen from the format name and the content alone.
    // Without a region prefix and with InsertText unset, the text replaces the body.
    return QzLoadFromStream(doc, in, p);
}

}  // namespace lumvex
