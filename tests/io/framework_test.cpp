// Reader and writer choice, option parsing, the registry order and the load and save flows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "io/doc_io.h"
#include "io/registry.h"
#include "io/text_writer.h"
#include "writer_test_support.h"

namespace lumvex {
namespace {

using iotest::MakeDoc;

// Tests the reader and writer registry, the option parser of TQzTextWriter, and the load and save
// flows built on them. Reader and writer choice run against an environment of class records whose
// factories return null, so only the choice itself is checked: by format name, by a content
// sample, by extension and by registration order. The flow tests use documents from MakeDoc to
// check error messages, plain and Unicode text, saves that fail without touching the old file,
// short writes, selections, and region prefixes that save or replace one named paragraph or
// bookmarked span.
std::unique_ptr<TZorvaneReaderWriter> NoObject(TQzRTFDataCollection*) { return nullptr; }
// Accepts only samples that begin with {\rtf; rfind from position 0 acts as a prefix test.
bool IsRtf(std::string_view s) { return s.rfind("{\\rtf", 0) == 0; }
// Accepts the native marker anywhere in the sample.
bool IsNative(std::string_view s) { return s.find("<!Zorvane_Format") != std::string_view::npos; }

// Stand-ins with the names and content tests of the real classes, in the real order.
const TZorvaneReaderWriterClass kDocxR{"TQzDOCXReader", {"DOCX"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kTextR{"TQzTextReader", {"ANSI"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kRtfR{"TQzRTFReaderEx", {"RTF", "DOC"}, &IsRtf, &NoObject};
const TZorvaneReaderWriterClass kHtmlR{"TQzHTMLReader", {"HTML", "HTM"}, &QzAcceptsHTMLContents, &NoObject};
const TZorvaneReaderWriterClass kUniR{"TQzUNITextReader", {"UNICODE"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kNativeR{"TZORVANEReader", {"ZVN", "ZORVANE"}, &IsNative, &NoObject};
const TZorvaneReaderWriterClass kDocxW{"TQzDOCXWriter", {"DOCX"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kTextW{"TQzTextWriter", {"ANSI", "TXT"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kRtfW{"TQzRTFWriterEx", {"RTF", "DOC"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kHtmlW{"TQzHTMLWriter", {"HTML", "XHTML", "HTM"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kUniW{"TQzUNITextWriter", {"UNICODE", "UNI"}, nullptr, &NoObject};
const TZorvaneReaderWriterClass kNativeW{"TZORVANEWriter", {"ZORVANE", "ZVN"}, nullptr, &NoObject};

// Order matters here, since among matching classes the earlier registration wins, as
// RegistrationOrderDecides shows.
TZorvaneBasicEnviroment TestEnviroment() {
    TZorvaneBasicEnviroment env;
    env.RegisterReader({&kDocxR, &kTextR, &kRtfR, &kHtmlR, &kUniR, &kNativeR});
    env.RegisterWriter({&kDocxW, &kTextW, &kRtfW, &kHtmlW, &kUniW, &kNativeW});
    return env;
}

struct ReaderCase {
    const char* what;
    std::string sample;
    const char* format;
    const char* ext;
    const char* expected;  // class name, "" for none
    int skipped;           // bytes the choice moved the stream on
};

TEST(ReaderChoice, ByNameContentExtensionAndFallback) {
    const std::string rtf = "{\\rtf1\\ansi <b>bold</b> {\\b x}}";
    // The RTF sample also contains an HTML tag: both content tests accept it, and RTF is
    // registered before HTML. An .xml or .xmltags extension makes the choice find nothing under
    // AUTO or an empty format, while a stated format still wins. FF FE is taken as Unicode only
    // for AUTO or TXT, never when ANSI is asked for by name.
    const ReaderCase cases[] = {
        {"plain text, unknown extension: ANSI fallback", "hello world", "AUTO", ".log", "TQzTextReader", 0},
        {"plain text, no extension", "hello world", "AUTO", "", "TQzTextReader", 0},
        {"txt extension falls back to ANSI", "hello", "AUTO", ".txt", "TQzTextReader", 0},
        {"RTF that also looks like HTML stays RTF", rtf, "AUTO", "", "TQzRTFReaderEx", 0},
        {"HTML by content", "<html><body><b>x</b>", "AUTO", ".dat", "TQzHTMLReader", 0},
        {"doctype then html tag", "<!DOCTYPE html PUBLIC \"-//W3C//DTD\"><html>", "AUTO", "", "TQzHTMLReader", 0},
        {"native format", "<!Zorvane_Format 1><b>", "AUTO", "", "TZORVANEReader", 0},
        {"xml extension finds nothing", rtf, "AUTO", ".xml", "", 0},
        {"xml extension in any case", "plain", "AUTO", ".XML", "", 0},
        {"xmltags extension finds nothing", "plain", "", ".xmltags", "", 0},
        {"explicit format beats the xml extension", rtf, "RTF", ".xml", "TQzRTFReaderEx", 0},
        {"FF FE with AUTO is Unicode", std::string("\xFF\xFEh\0i\0", 6), "AUTO", ".txt", "TQzUNITextReader", 2},
        {"FF FE with TXT is Unicode", std::string("\xFF\xFEh\0", 4), "TXT", "", "TQzUNITextReader", 2},
        {"FF FE with ANSI stays ANSI", std::string("\xFF\xFEh\0", 4), "ANSI", "", "TQzTextReader", 0},
        {"htm extension", "plain", "AUTO", ".htm", "TQzHTMLReader", 0},
        {"doc extension is RTF", "plain", "AUTO", ".doc", "TQzRTFReaderEx", 0},
        {"extension offered to the name tests", "plain", "AUTO", "zvn", "TZORVANEReader", 0},
        {"unknown format name continues", "plain", "nonsense", ".rtf", "TQzRTFReaderEx", 0},
        {"leading dot and options cut off", "plain", ".html-nostyles,-onlybody,", "", "TQzHTMLReader", 0},
        {"format name in any case", "{\\rtf1", "unicode", "", "TQzUNITextReader", 0},
        {"a class name is a format name", "x", "TQzDOCXReader", "", "TQzDOCXReader", 0},
        {"stray > before any tag is not HTML", "a > b <b>", "AUTO", "", "TQzTextReader", 0},
        {"long tag is not HTML", "<abcdefghijklmnopqrstuvwxyz>", "AUTO", "", "TQzTextReader", 0},
        {"PDF is not HTML", "%PDF-1.4 <b>", "AUTO", "", "TQzTextReader", 0},
    };
    const TZorvaneBasicEnviroment env = TestEnviroment();
    // Each case gets a fresh stream; after the choice the position must be back at 0, or just past
    // a byte-order mark the chosen reader skips (2 for FF FE).
    for (const ReaderCase& c : cases) {
        TQzMemoryStream s(c.sample);
        const auto* cls = env.GetReaderClass(&s, c.format, c.ext);
        EXPECT_EQ(std::string(cls ? cls->ClassName : ""), c.expected) << c.what;
        EXPECT_EQ(s.Position(), c.skipped) << c.what;
    }
    // With no stream no content test can run, so the extension alone picks RTF.
    EXPECT_EQ(env.GetReaderClass(nullptr, "AUTO", ".rtf"), &kRtfR) << "no source: extension only";
}

TEST(ReaderChoice, SampleIsTheFirst500BytesAndPositionIsKept) {
    const TZorvaneBasicEnviroment env = TestEnviroment();
    // The native marker after byte 500 is not seen.
    TQzMemoryStream late(std::string(500, 'x') + "<!Zorvane_Format>");
    EXPECT_EQ(env.GetReaderClass(&late, "AUTO", ""), &kTextR);
    EXPECT_EQ(late.Position(), 0);
    // A pipe is peeked, not consumed.
    std::FILE* f = std::tmpfile();
    std::fputs("{\\rtf1 x}", f);
    std::rewind(f);
    // The choice must peek at the file stream's sample, so reading afterwards still starts at the
    // first byte.
    TQzFileStream fs(f);
    EXPECT_EQ(env.GetReaderClass(&fs, "", ""), &kRtfR);
    char buf[6] = {};
    EXPECT_EQ(fs.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf), "{\\rtf");
    std::fclose(f);
}

TEST(ReaderChoice, RegistrationOrderDecides) {
    const TZorvaneReaderWriterClass other{"TOtherText", {"ANSI"}, nullptr, &NoObject};
    TZorvaneBasicEnviroment env = TestEnviroment();
    env.RegisterReader({&other});
    // Both readers answer to ANSI; the earlier registration wins.
    EXPECT_EQ(env.GetReaderClass(nullptr, "ANSI", ""), &kTextR);
    // Listing the same class twice unregisters it without error, and the later ANSI reader then
    // answers.
    env.UnRegisterReader({&kTextR, &kTextR});
    EXPECT_EQ(env.GetReaderClass(nullptr, "ANSI", ""), &other);
    EXPECT_EQ(env.Readers().back(), &other);
    TZorvaneBasicEnviroment copy;
    // Assign copies both lists in the same order.
    copy.Assign(env);
    EXPECT_EQ(copy.Readers(), env.Readers());
    EXPECT_EQ(copy.Writers(), env.Writers());
}

TEST(WriterChoice, ByNameOrExtension) {
    // An unknown extension falls back to RTF only with AUTO or with nothing given; an empty format
    // with an unknown extension finds no writer. A stated format wins over the extension, with any
    // leading dot and options stripped first.
    const struct {
        const char *format, *ext, *expected;
    } cases[] = {
        {"AUTO", ".xyz", "TQzRTFWriterEx"},   // unknown extension with AUTO: RTF
        {"", "", "TQzRTFWriterEx"},           // nothing given: RTF
        {"", ".xyz", ""},                     // unknown extension without AUTO: none
        {"xyz", "", ""},
        {"HTM", "", "TQzHTMLWriter"},
        {"", ".htm", "TQzHTMLWriter"},
        {".txt-utf8", ".rtf", "TQzTextWriter"},  // the format beats the extension
        {"AUTO-nolinefeed,", "txt", "TQzTextWriter"},
        {"uni", "", "TQzUNITextWriter"},
        {"ZVN", "", "TZORVANEWriter"},
    };
    const TZorvaneBasicEnviroment env = TestEnviroment();
    for (const auto& c : cases) {
        const auto* cls = env.GetWriterClass(c.format, c.ext);
        EXPECT_EQ(std::string(cls ? cls->ClassName : ""), c.expected) << c.format << " / " << c.ext;
    }
}

TEST(DefaultEnviroment, RegistersInTheFixedOrder) {
    const std::vector<std::string> order = {
        "TQzDOCXReader", "TQzDOCXWriter", "TQzTextReader", "TQzTextWriter", "TQzRTFReaderEx", "TQzRTFWriterEx",
        "TQzHTMLReader", "TQzHTMLWriter", "TQzUNITextReader", "TQzUNITextWriter", "TZORVANEReader", "TZORVANEWriter"};
    // A name's position in the fixed order; a name missing from it ranks after all the others.
    auto rank = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    const TZorvaneBasicEnviroment& env = TZorvaneBasicEnviroment::Default();
    // In each list every neighbouring pair must keep the fixed order.
    for (const auto* list : {&env.Readers(), &env.Writers()}) {
        for (std::size_t i = 0; i + 1 < list->size(); ++i)
            EXPECT_LT(rank((*list)[i]->ClassName), rank((*list)[i + 1]->ClassName));
    }
    EXPECT_EQ(env.GetWriterClass("TXT", ""), &TQzTextWriter::Class());
    EXPECT_EQ(env.GetWriterClass("", ".uni"), &TQzUNITextWriter::Class());
    // QzReaderWriters returns the default environment itself, not a copy.
    EXPECT_EQ(QzReaderWriters(), &env);
}

// ---------------------------------------------------------------- options

TEST(Options, Grammar) {
    const struct {
        std::vector<std::string> calls;
        // Some options need a comma or the end of the text after them: in "-nolinefeed-utf8"
        // nolinefeed is followed by "-utf8" and stays off, while utf8 is matched anywhere. A code
        // page takes the digits after the word and stops at the first non-digit, giving 1251 from
        // "1251x"; with no digits it is 0 yet still marked as given.
        std::function<bool(const TQzTextWriter&)> check;
        const char* what;
    } cases[] = {
        {{"RTF-nostyles-onlybody,"}, [](auto& w) { return w.FOptOnlyBody && !w.FOptNoStyles; },
         "without a comma only the last option counts"},
        {{"RTF-nostyles,-onlybody,"}, [](auto& w) { return w.FOptOnlyBody && w.FOptNoStyles; }, "comma separated"},
        {{"rtf-NoStyles,-ONLYBODY"}, [](auto& w) { return w.FOptOnlyBody && w.FOptNoStyles; },
         "any case; the end of the text counts as a comma"},
        {{".txt", "ANSI-nostyles,"}, [](auto& w) { return w.FOptNoStyles; }, "extension call then format call"},
        {{"-nostyles,", "-onlybody,"}, [](auto& w) { return w.FOptNoStyles && w.FOptOnlyBody; }, "accumulates"},
        {{"-nonumstyles,", "-usenumstyles,"}, [](auto& w) { return !w.FOptNoNumStyles; }, "usenumstyles resets"},
        {{"-nonumstyles,"}, [](auto& w) { return w.FOptNoNumStyles; }, "nonumstyles"},
        {{"-codepage1251x"}, [](auto& w) { return w.FOptCodePage == 1251 && w.HasOptCodePage; }, "code page digits"},
        {{"-codepage"}, [](auto& w) { return w.FOptCodePage == 0 && w.HasOptCodePage; }, "code page without digits"},
        {{"TXT"}, [](auto& w) { return w.FOptCodePage == 1252 && !w.HasOptCodePage; }, "default code page"},
        {{"-nolinefeed-utf8"}, [](auto& w) { return !w.FOptNoLineFeed && w.FOptUTF8; }, "utf8 needs no comma"},
        {{"-nolinefeed"}, [](auto& w) { return w.FOptNoLineFeed; }, "format option at the end"},
        {{"-dontaddrtfvariables-nostarttags-noafsprotected-addoutlinelevels-noinplaceeditors"},
         [](auto& w) {
             return w.FOptDontAddRTFVariables && w.FOptNoStartTags && w.FOptNoafsProtected &&
                    w.FOptAddOutlineLevels && w.FOptNoInplaceEditors;
         },
         "options without comma are plain substrings"},
        {{"-softlinebreaks,-ignorecollapsedpar,-nomergefields,-nohyperlinks,-nobookmarks,-listimages,"},
         [](auto& w) {
             return w.FOptSoftlinebreaks && w.FOptIgnoreCollapsedPar && w.FOptNoMergeFields && w.FOptNoHyperlinks &&
                    w.FOptNoBookmarks && w.ListImages;
         },
         "walk options"},
        {{"HTML-imgpath:\"/Tmp/My Images\"-nostyles,"},
         [](auto& w) { return w.FImgPath == "/Tmp/My Images" && !w.DefImgPath && w.FOptNoStyles; },
         "image path keeps its case"},
        {{"-csspath:\"Styles/Main.CSS\""}, [](auto& w) { return w.FCssPath == "Styles/Main.CSS" && w.DefImgPath; },
         "css path keeps its case"},
    };
    // Quoted paths keep their case while option names match in any case; setting imgpath clears
    // DefImgPath, and csspath leaves it set.
    auto doc = MakeDoc();
    for (const auto& c : cases) {
        TQzTextWriter w(doc.get());
        // Each case uses a fresh writer and feeds every string in calls in order, since options
        // accumulate across calls.
        for (const std::string& s : c.calls) w.SetOptions(s);
        EXPECT_TRUE(c.check(w)) << c.what;
    }
}

TEST(ReaderWriterBase, NeedsDocumentWithTables) {
    try {
        // A null document throws at construction with this message; a document that never had
        // MakeRTFProps throws as well.
        TQzTextWriter w(nullptr);
        FAIL() << "no exception";
    } catch (const ReaderWriterError& e) {
        EXPECT_STREQ(e.what(), "We need a TQzRTFDataCollection and RTFProperties");
    }
    TQzRTFDataCollection bare;
    EXPECT_THROW(TQzTextWriter w(&bare), ReaderWriterError);
}

TEST(CharacterSets, CodePageTable) {
    EXPECT_EQ(QzCharsetToCodePage(0), 1252);
    EXPECT_EQ(QzCharsetToCodePage(1), 1252);  // the system page (a setting, Windows-1252 by default)
    EXPECT_EQ(QzCharsetToCodePage(128), 932);
    EXPECT_EQ(QzCharsetToCodePage(204), 1251);
    EXPECT_EQ(QzCharsetToCodePage(77), 2);
    // A charset outside the table falls back to 1252.
    EXPECT_EQ(QzCharsetToCodePage(300), 1252);
    EXPECT_EQ(QzCodePageToCharset(1251), 204);
    EXPECT_EQ(QzCodePageToCharset(1252), 0);
}

// ---------------------------------------------------------------- load and save flows

TEST(LoadFlow, Errors) {
    TQzRTFDataCollection bare;
    TQzViewStream in("x");
    try {
        // Default params with a document that never had MakeRTFProps.
        QzLoadFromStream(bare, in, {});
        FAIL() << "no exception";
    } catch (const ReaderWriterError& e) {
        EXPECT_STREQ(e.what(), "RTFProps were not initialized!\nIs call to MakeRTFProps missing?");
    }
    auto doc = MakeDoc();
    TQzLoadParams p;
    // The .xml file name stops the choice even though the content is RTF, so the load throws
    // instead of reading.
    p.FileName = "data.xml";
    TQzViewStream rtf("{\\rtf1 x}");
    try {
        QzLoadFromStream(*doc, rtf, p);
        FAIL() << "no exception";
    } catch (const ReaderWriterError& e) {
        EXPECT_STREQ(e.what(), "No matching reader class was found for input data!");
    }
}

TEST(LoadFlow, PlainTextIntoBodyAndBack) {
    auto doc = MakeDoc();
    iotest::SetParagraphs(*doc, {u"old"});
    // AUTO picks the ANSI reader; CRLF breaks split the text into three paragraphs, and TXT writes
    // them back with the same breaks.
    ASSERT_TRUE(QzSetANSIString(*doc, "one\r\ntwo\r\nthree", "AUTO"));
    EXPECT_EQ(QzAsANSIString(*doc, "TXT"), "one\r\ntwo\r\nthree");
    // The loaded block replaced the body: one body block is left.
    int bodies = 0;
    for (int i = 0; i < doc->BlockCount(); ++i) bodies += doc->Block(i)->Kind() == qzIsBody;
    EXPECT_EQ(bodies, 1);
}

TEST(LoadFlow, UnicodeMarkSelectsUnicodeReader) {
    auto doc = MakeDoc();
    // FF FE followed by little-endian UTF-16 selects the Unicode reader; TXT-utf8 adds a UTF-8
    // byte-order mark of its own on output.
    const std::string bytes("\xFF\xFE" "a\0\xE4\0\r\0\n\0b\0", 12);
    ASSERT_TRUE(QzSetANSIString(*doc, bytes, "AUTO"));
    EXPECT_EQ(QzAsANSIString(*doc, "TXT-utf8"), "\xEF\xBB\xBF" "a\xC3\xA4\r\nb");
}

// A writer that writes a little and then fails, as on a full disk.
class TFailingWriter : public TQzTextWriter {
public:
    using TQzTextWriter::TQzTextWriter;
    static const TZorvaneReaderWriterClass& Class() {
        static const TZorvaneReaderWriterClass c{"TFailingWriter", {"FAIL"}, nullptr,
                                                 &QzCreateReaderWriter<TFailingWriter>};
        return c;
    }
    const TZorvaneReaderWriterClass& ClassType() const override { return Class(); }
    // Failing the footer makes the save fail after the body has been written.
    bool WriteFooter() override { return false; }
};

TEST(SaveFlow, FailedSaveKeepsTheOldFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumvex_save_flow";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.txt").string();
    { std::ofstream(path, std::ios::binary) << "old contents"; }
    auto doc = MakeDoc();
    iotest::SetParagraphs(*doc, {u"new", u"text"});
    TZorvaneBasicEnviroment env;
    // FAIL is served by the failing writer and TXT by the plain text writer.
    env.RegisterWriter({&TFailingWriter::Class(), &TQzTextWriter::Class()});
    doc->SetReaderWriters(&env);
    // Neither a writer failure nor an unknown format may change the existing file.
    EXPECT_FALSE(QzSaveToFile(*doc, path, "FAIL"));
    EXPECT_FALSE(QzSaveToFile(*doc, path, "NOSUCHFORMAT"));
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(), "old contents");
    // A path inside a missing directory fails.
    EXPECT_FALSE(QzSaveToFile(*doc, (dir / "missing" / "x.txt").string(), "TXT"));
    EXPECT_TRUE(QzSaveToFile(*doc, path, "TXT"));
    EXPECT_EQ(read(), "new\r\ntext");
    std::size_t leftovers = 0;
    // Any entry in the directory other than the target file counts as a leftover.
    for (const auto& e : std::filesystem::directory_iterator(dir)) leftovers += e.path().filename() != "out.txt";
    EXPECT_EQ(leftovers, 0u) << "temporary files left behind";
    std::filesystem::remove_all(dir);
}

TEST(SaveFlow, ShortWriteFails) {
    auto doc = MakeDoc();
    iotest::SetParagraphs(*doc, {std::u16string(20000, u'x')});
    // The stream takes only 100 bytes, and 20000 characters cannot fit, so the save must report
    // failure.
    iotest::TLimitedStream full(100);
    TQzSaveParams p;
    p.FormatName = "TXT";
    EXPECT_FALSE(QzSaveToStream(*doc, nullptr, full, p));
    // Default-constructed, the stream takes everything; one paragraph gives exactly 20000 bytes
    // with no trailing break.
    iotest::TLimitedStream roomy;
    EXPECT_TRUE(QzSaveToStream(*doc, nullptr, roomy, p));
    EXPECT_EQ(roomy.Data().size(), 20000u);
}

TEST(SaveFlow, Selection) {
    auto doc = MakeDoc();
    auto pars = iotest::SetParagraphs(*doc, {u"abc", u"def", u"ghi"});
    TQzSaveParams p;
    p.FormatName = "TXT";
    auto save = [&] {
        TQzMemoryStream s;
        EXPECT_TRUE(QzSaveSelectionToStream(*doc, s, p));
        return s.Data();
    };
    // From 'abc' at 1 to 'def' at 2 gives 'bc' and 'de'.
    doc->Cursor().SpeedSelectFromTo(pars[0], 1, pars[1], 2);
    EXPECT_EQ(save(), "bc\r\nde");
    doc->Cursor().SpeedSelectFromTo(pars[1], 1, pars[1], 2);  // inside one paragraph: all of it
    EXPECT_EQ(save(), "def");
    // The new table's first cell holds 'r0c0'; a second paragraph is then appended to that cell as
    // a child.
    TParagraph* table = iotest::AddTable(pars[2], 1, 2);
    TParagraph* cell = table->ChildPar()->ChildPar();
    cell->AppendChild()->SetText(u"second");
    doc->Cursor().SpeedSelectFromTo(cell, 1, cell, 2);  // inside one cell: the whole cell
    EXPECT_EQ(save(), "r0c0\r\nsecond");
}

// A document with a named paragraph and a bookmark pair around "tr" of "intro".
std::unique_ptr<TQzRTFDataCollection> RegionDoc() {
    auto doc = MakeDoc();
    auto pars = iotest::SetParagraphs(*doc, {u"intro", u"body", u"outro"});
    pars[1]->SetName(u"p1");
    // Inserts one half of a pairwise bookmark named mark with source src.
    auto pairObject = [&](TQzTextObjMode side, int pos) {
        auto obj = std::make_unique<TQzTextObj>(qzobjBookmark);
        obj->SetName(u"mark");
        obj->SetSource(u"src");
        obj->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(side));
        pars[0]->Insert(pos, std::move(obj), 0, side == qzobjIsOpening ? QzObjCharOpening : QzObjCharClosing);
    };
    // After the opening object at 2 the paragraph reads 'in', object, 'tro'; the closing object at
    // 5 falls after 'tr', so the pair encloses 'tr'.
    pairObject(qzobjIsOpening, 2);
    pairObject(qzobjIsClosing, 5);
    return doc;
}

TEST(RegionPrefix, SavesOnlyTheNamedText) {
    auto doc = RegionDoc();
    const struct {
        const char* format;
        bool found;
        std::string text;
    } cases[] = {
        {"@:p1=TXT", true, "body"},
        {"b:mark=TXT", true, "tr"},
        {"B:src=TXT-utf8", true, "\xEF\xBB\xBFtr"},  // upper case compares the source
        {"B:mark=TXT", false, ""},
        {"@:nothing=TXT", false, ""},
        {"x:mark=TXT", false, ""},                     // a letter that selects nothing
        {"TXT", true, "intro\r\nbody\r\noutro"},
    };
    // @: selects a named paragraph, b: a bookmark by name and B: a bookmark by source; a miss
    // makes the save return false and write nothing.
    for (const auto& c : cases) {
        TQzMemoryStream out;
        TQzSaveParams p;
        p.FormatName = c.format;
        EXPECT_EQ(QzSaveToStream(*doc, nullptr, out, p), c.found) << c.format;
        EXPECT_EQ(out.Data(), c.text) << c.format;
    }
}

TEST(RegionPrefix, LoadingReplacesTheNamedText) {
    const struct {
        const char *format, *bytes;
        bool found;
        std::string after;
    } cases[] = {
        {"@:p1=ANSI", "new", true, "intro\r\nnew\r\noutro"},
        {"b:mark=ANSI", "X", true, "inXo\r\nbody\r\noutro"},
        {"b:mark=ANSI", "X\r\nY", true, "inX\r\nYo\r\nbody\r\noutro"},
        {"@:nothing=ANSI", "new", false, "intro\r\nbody\r\noutro"},
        {"f:mark=ANSI", "new", false, "intro\r\nbody\r\noutro"},  // no merge field of that name
    };
    // Each case gets a new document because loading replaces text in place: 'X' replaces 'tr' to
    // give 'inXo', and a two-line text splits the paragraph at its line break. f: looks for a
    // merge field and finds none, leaving the text unchanged.
    for (const auto& c : cases) {
        auto doc = RegionDoc();
        EXPECT_EQ(QzSetANSIString(*doc, c.bytes, c.format), c.found) << c.format;
        EXPECT_EQ(QzAsANSIString(*doc, "TXT"), c.after) << c.format << " " << c.bytes;
    }
}

TEST(SaveFlow, BlocksThroughTheModelSeam) {
    // The model copies blocks through the registry it is given.
    auto doc = MakeDoc();
    iotest::SetParagraphs(*doc, {u"a", u"b"});
    std::string bytes;
    IQzReaderWriterRegistry& rw = TZorvaneBasicEnviroment::Default();
    // SaveBlock writes one block in a named format through the registry interface; TXT-utf8 puts a
    // byte-order mark before the text.
    ASSERT_TRUE(rw.SaveBlock(*doc, *doc->Body(), "TXT-utf8", bytes));
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" "a\r\nb");
    // LoadBlock reads bytes into a block of kind qzIsOwnerSelected and returns it, with the first
    // line as its first paragraph.
    TQzRTFDataBlock* loaded = rw.LoadBlock(*doc, "x\r\ny", "ANSI");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Kind(), qzIsOwnerSelected);
    EXPECT_EQ(Utf16ToUtf8(loaded->FirstPar()->GetText()), "x");
}

}  // namespace
}  // namespace lumvex
