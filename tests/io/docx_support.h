// DOCX test helpers: packages built from XML strings, loading through the load flow, writing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "document/dump.h"
#include "io/doc_io.h"
#include "io/docx_reader.h"
#include "io/docx_writer.h"
#include "io/registry.h"
#include "io/zip_package.h"

namespace docxtest {

using namespace lumvex;

// Builds DOCX packages from XML strings, loads them through the real load flow and saves documents
// back, for the reader and writer tests. Package writes a zip with a content-type entry, a fixed
// relationship list and the main part, then any extra parts the caller names; Part wraps content
// in a root element with the namespaces in kW. Load runs a TQzDOCXReader over the bytes and
// returns a Loaded that owns the document, the outcome, any thrown message and the reader's
// problem list; its helpers walk paragraphs, resolve run attributes and join text. Save, LoadRtf
// and Parts cover writing, RTF input and unpacking.
inline constexpr const char* kW =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A package: the body of the main part and any further parts ("word/styles.xml" = its whole text).
// Relationships: "rIdS" styles, "rIdN" numbering, "rIdF" footnotes, "rIdH1".."rIdH3" headers
// ("word/header1.xml"..), "rIdImg" a picture "word/media/image1.png".
inline std::string Package(std::string_view body, std::map<std::string, std::string> parts = {},
                           bool contentTypes = true) {
    ZipPackage z;
    z.OpenWrite();
    // With contentTypes false the package has no [Content_Types].xml at all, so a reader must find
    // the main part without it.
    if (contentTypes)
        z.AddFromString("[Content_Types].xml",
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Every relationship is listed whether or not its part is added, so a test supplies only the
    // parts it needs; targets resolve against word/, so rIdS names word/styles.xml.
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rIdS\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>"
                       "<Relationship Id=\"rIdN\" Type=\"" + rel + "numbering\" Target=\"numbering.xml\"/>"
                       "<Relationship Id=\"rIdF\" Type=\"" + rel + "footnotes\" Target=\"footnotes.xml\"/>"
                       "<Relationship Id=\"rIdImg\" Type=\"" + rel + "image\" Target=\"media/image1.png\"/>"
                       "<Relationship Id=\"rIdL\" Type=\"" + rel + "hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>";
    for (int i = 1; i <= 3; ++i)
        rels += "<Relationship Id=\"rIdH" + std::to_string(i) + "\" Type=\"" + rel + "header\" Target=\"header" +
                std::to_string(i) + ".xml\"/>";
    rels += "</Relationships>";
    z.AddFromString("word/_rels/document.xml.rels", rels);
    z.AddFromString("word/document.xml",
                    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kW + "><w:body>" +
                        std::string(body) + "</w:body></w:document>");
    // Extra parts are added after the main part, each under the full name the caller gives.
    for (auto& [name, text] : parts) z.AddFromString(name, text);
    std::string out;
    z.CloseWrite(out);
    return out;
}

// A part with the WordprocessingML namespaces around content.
inline std::string Part(std::string_view root, std::string_view content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:" + std::string(root) + " " + kW + ">" + std::string(content) +
           "</w:" + std::string(root) + ">";
}

struct Loaded {
    // The document is created together with the Loaded, so doc is never null even when loading
    // fails.
    std::unique_ptr<TQzRTFDataCollection> doc = std::make_unique<TQzRTFDataCollection>();
    bool ok = false;
    std::string error;  // the message of a failed load
    // Recoverable trouble the reader noted; Load copies it even after a failed load, and LoadRtf
    // leaves it empty.
    std::vector<std::string> problems;
    std::string Dump() const { return DumpDocument(*doc); }
    TParagraph* Par(int n) const {  // n-th paragraph in reading order
        TParagraph* p = doc->Body()->FirstParOrNull();
        // Steps with GetNext from the body's first paragraph; a null pointer comes back when n
        // runs past the end.
        for (int i = 0; p && i < n; ++i) p = p->GetNext();
        return p;
    }
    TQzCharAttr AttrAt(int par, int pos) const {
        TQzCharAttr ca;
        // The bits under QzCF_IndexMask of the character's attribute word index the document's
        // attribute table; a missing paragraph leaves the default-constructed attribute.
        if (TParagraph* p = Par(par)) doc->RTFProps()->Attributes().GetCharAttr(p->CharAttrWord(pos) & QzCF_IndexMask, ca);
        return ca;
    }
    std::string Text() const {  // texts of the text paragraphs, "|" between
        std::string out;
        for (TParagraph* p = doc->Body()->FirstParOrNull(); p; p = p->GetNext()) {
            // Table and row paragraphs carry no text of their own and are skipped, while cell
            // paragraphs are joined like any other.
            if (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow) continue;
            if (!out.empty()) out += "|";
            out += Utf16ToUtf8(p->GetText());
        }
        return out;
    }
};

inline Loaded Load(std::string bytes) {
    Loaded l;
    // RTF properties must exist before a load; the load flow throws without them, as
    // LoadFlow.Errors checks.
    l.doc->MakeRTFProps();
    l.doc->SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    TQzDOCXReader reader(l.doc.get());
    TQzMemoryStream in(std::move(bytes));
    TQzLoadParams p;
    p.FormatName = "DOCX";
    // The reader is passed in directly, so no reader choice runs, and keeping it on the stack lets
    // its problem list be read after the load.
    p.Reader = &reader;
    try {
        // Fatal errors arrive as exceptions: their message goes into error and ok stays false.
        l.ok = QzLoadFromStream(*l.doc, in, p);
    } catch (const std::exception& e) {
        l.ok = false;
        l.error = e.what();
    }
    l.problems = reader.FProblems;
    return l;
}

inline bool HasProblem(const Loaded& l, std::string_view text) {
    for (const std::string& p : l.problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

inline std::string Save(TQzRTFDataCollection& doc, std::string_view format = "DOCX") {
    TQzMemoryStream out;
    TQzSaveParams params;
    params.FormatName = std::string(format);
    // An empty result marks a failed save.
    if (!QzSaveToStream(doc, nullptr, out, params)) return {};
    return out.TakeData();
}

inline Loaded LoadRtf(std::string_view rtf) {
    Loaded l;
    l.doc->MakeRTFProps();
    l.doc->SetReaderWriters(&TZorvaneBasicEnviroment::Default());
    TQzMemoryStream in{std::string(rtf)};
    TQzLoadParams p;
    p.FormatName = "RTF";
    // Unlike Load, exceptions propagate and no problem list is kept; the RTF reader is chosen
    // through the format name.
    l.ok = QzLoadFromStream(*l.doc, in, p);
    return l;
}

// The parts of a package by name.
inline std::map<std::string, std::string> Parts(const std::string& docx) {
    std::map<std::string, std::string> out;
    ZipPackage z;
    // Returns an empty map when the bytes are not a readable zip.
    if (!z.OpenRead(docx)) return out;
    for (int i = 0; i < z.FileCount(); ++i) out[z.Filename(i)] = z.ExtractToString(z.Filename(i));
    return out;
}

}  // namespace docxtest
