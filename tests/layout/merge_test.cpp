// Mail merge: fields filled from a small data set, read-only passes, stop, clean-up options,
// formatted values through the reader registry, format detection.
#include <map>

#include "document/text_obj.h"
#include "layout/engine_merge.h"
#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

// Inserts a merge field pair named name with old text inner at position at of par.
TQzTextObj* Field(TParagraph* par, int at, std::u16string_view name, std::u16string_view inner) {
    // The opening and closing objects are both merge-field objects; only their mode bits differ,
    // marking one as the opening and one as the closing half of a pair.
    auto open = std::make_unique<TQzTextObj>(qzobjMergeField);
    auto close = std::make_unique<TQzTextObj>(qzobjMergeField);
    open->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening));
    close->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
    // The closing object takes the tag returned by the opening object's NewTag, the value the two
    // halves share.
    close->SetTag(open->NewTag());
    open->SetName(name);
    // The raw pointer is taken before the move, since open is empty afterwards and the paragraph
    // then owns the object.
    TQzTextObj* o = open.get();
    // Each object takes one character, so the old text starts at at + 1 and the closing object
    // follows it: at 5 with "NAME" gives the opening object at 5, text at 6 to 9 and the closing
    // object at 10.
    par->Insert(at, std::move(open), 0u);
    par->Insert(at + 1, inner, 0u);
    par->Insert(at + 1 + static_cast<int>(inner.size()), std::move(close), 0u);
    return o;
}

// The text of the body with objects as "#".
std::string Text(TDoc& d) {
    // Paragraphs are joined with "|", and each UTF-16 character is converted on its own.
    std::string out;
    for (TParagraph* p = d.Body().FirstParOrNull(); p; p = p->GetNext()) {
        if (!out.empty()) out += "|";
        for (int i = 0; i < p->CharCount(); ++i)
            out += p->IsCharObject(i) ? std::string("#") : Utf16ToUtf8(std::u16string(1, p->CharAt(i)));
    }
    return out;
}

struct TLetter : TDoc {
    TLetter() {
        // The second field goes at 18 because the first field already grew the text: "Dear " is 5,
        // "#NAME#" adds 6 and ", from " adds 7, so 18 is the end of the first paragraph.
        auto pars = Set({u"Dear , from ", u"", u"end"});
        Field(pars[0], 5, u"person.name", u"NAME");
        Field(pars[0], 18, u"person.city", u"CITY");
        Field(pars[1], 0, u"person.note", u"");
    }
};

TEST(MailMerge, FieldsAreFilledFromTheDataSet) {
    // Values are looked up by the field name part after the dataset part "person". The trim option
    // turns " London " into "London", and the empty note with mmDeleteEmptyParagraph removes the
    // middle paragraph.
    const std::map<std::u16string, std::u16string> row{{u"name", u"Ada"}, {u"city", u" London "}, {u"note", u""}};
    TLetter d;
    TQzRTFDataBlockEd ed(d.Body());
    std::vector<std::string> seen;
    const bool found = ed.MergeText(nullptr, [&](void*, TQzMMInsertTextContents& c) {
        seen.push_back(Utf16ToUtf8(c.DatasetnamePart() + u"/" + c.FieldnamePart() + u"=" + c.OldText()));
        c.SetWideStringValue(row.at(c.FieldnamePart()));
        if (c.FieldnamePart() == u"city") c.FOptions |= QzMMBit(mmMergeTrim);
        if (c.FieldnamePart() == u"note") c.FOptions |= QzMMBit(mmDeleteEmptyParagraph);
    }, false);
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, (std::vector<std::string>{"person/name=NAME", "person/city=CITY", "person/note="}));
    EXPECT_EQ(Text(d), "Dear #Ada#, from #London#|end");
    // Merging again replaces the merged text, not the field.
    ed.MergeText(nullptr, [](void*, TQzMMInsertTextContents& c) { c.SetStringValue("B\xE9la"); }, false, u"*.name");
    EXPECT_EQ(Text(d), "Dear #B\xC3\xA9la#, from #London#|end");
}

TEST(MailMerge, ReadonlyStopAndCleanUp) {
    {
        TLetter d;
        int calls = 0;
        // With the read-only flag true, the callback still runs once per field, all 3 of them, but
        // the text stays as it was.
        TQzRTFDataBlockEd(d.Body()).MergeText(nullptr, [&](void*, TQzMMInsertTextContents& c) {
            ++calls;
            c.SetWideStringValue(u"x");
        }, true);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(Text(d), "Dear #NAME#, from #CITY#|##|end");
    }
    {
        TLetter d;
        int calls = 0;
        TQzRTFDataBlockEd(d.Body()).MergeText(nullptr, [&](void*, TQzMMInsertTextContents& c) {
            ++calls;
            c.SetWideStringValue(u"Ada");
            // mmDeleteThisField leaves "Ada" as plain text without its objects, and mmStopNow ends
            // the pass after this first field.
            c.FOptions |= QzMMBit(mmDeleteThisField) | QzMMBit(mmStopNow);
        }, false);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Text(d), "Dear Ada, from #CITY#|##|end");
    }
    {
        TLetter d;
        TQzRTFDataBlockEd(d.Body()).MergeText(nullptr, [&](void*, TQzMMInsertTextContents& c) {
            c.SetWideStringValue(u"Ada");
            // The hyperlink adds one more object on each side of the field, which shows as
            // "##Ada##".
            c.FHyperlink = u"https://example.org/ada";
        }, false, u"person.name");
        EXPECT_EQ(Text(d), "Dear ##Ada##, from #CITY#|##|end");
        // The field check callback skips fields.
        int calls = 0;
        // The check callback rejects person.city, so only 2 of the 3 fields reach the merge
        // callback.
        TQzRTFDataBlockEd(d.Body()).MergeText(nullptr, [&](void*, TQzMMInsertTextContents&) { ++calls; }, true, {}, {},
                                              nullptr, nullptr, nullptr, qzobjMergeField, 0,
                                              [](TQzTextObj& f, TQzMMInsertTextContents&) { return f.Name() != u"person.city"; });
        EXPECT_EQ(calls, 2);
    }
}

// Loads "formatted text" as paragraphs split at '/', remembering the format it was asked for.
class TFakeRegistry : public IQzReaderWriterRegistry {
public:
    std::string lastFormat;
    bool SaveBlock(TQzRTFDataCollection&, TQzRTFDataBlock&, std::string_view, std::string&) override { return false; }
    TQzRTFDataBlock* LoadBlock(TQzRTFDataCollection& doc, std::string_view bytes, std::string_view format) override {
        lastFormat.assign(format);
        TQzRTFDataBlock* b = doc.Append(qzIsOwnerSelected, qzraIgnored, u"", 0);
        // The loaded text is whatever follows the first '}'. Without one, find gives npos, npos +
        // 1 wraps to 0, and the whole input is used.
        const std::string_view body = bytes.substr(bytes.find('}') + 1);
        TParagraph* p = b->FirstPar();
        size_t start = 0;
        for (size_t i = 0; i <= body.size(); ++i)
            if (i == body.size() || body[i] == '/') {
                // The first piece fills the block's existing paragraph; each later piece appends a
                // new one.
                if (start > 0) p = p->AppendNewPar(true);
                p->SetText(Utf8ToUtf16(body.substr(start, i - start)));
                start = i + 1;
            }
        return b;
    }
};

TEST(MailMerge, FormattedValuesGoThroughTheReaders) {
    TLetter d;
    TFakeRegistry rw;
    d.doc->SetReaderWriters(&rw);
    TQzRTFDataBlockEd(d.Body()).MergeText(nullptr, [&](void*, TQzMMInsertTextContents& c) {
        c.LoadTextFromStream("{\\rtf1}Ada/Lovelace", "AUTO-ignorefonts,");
    }, false, u"person.name");
    // "AUTO" is replaced by the detected "RTF", and the option suffix is kept.
    EXPECT_EQ(rw.lastFormat, "RTF-ignorefonts,");
    // "Ada" joins the field's paragraph, and "Lovelace" starts a new paragraph after it.
    EXPECT_EQ(Text(d).substr(0, 14), "Dear #Ada|Love");
    // Format names and detection.
    struct Case {
        std::string_view bytes, format, want;
    };
    // Detection skips leading blanks before "{\rtf" and treats "auto" like an empty name. Plain
    // text yields "", and an explicit lowercase name is upper-cased with its suffix kept.
    for (const Case& k : {Case{"<html><body>x", "", "HTML"}, Case{"  {\\rtf1 x}", "auto", "RTF"},
                          Case{"<!Zorvane_Format 1>", "", "ZORVANE"}, Case{"plain", "", ""},
                          Case{"plain", "html-ignorefontsize,", "HTML-ignorefontsize,"}})
        EXPECT_EQ(QzMergeFormatOf(k.bytes, k.format), k.want) << k.bytes;
}

}  // namespace
}  // namespace lumvex::layouttest
