// Plain text readers: paragraph splitting, code pages, UTF-8 signature, UTF-16 and the reader base services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <unicode/ucnv.h>

#include "base/code_page.h"
#include "base/unicode.h"
#include "io/text_reader.h"

using namespace lumvex;

namespace {

enum class Source { memory, file, pipe };

struct Loaded {
    std::vector<std::string> pars;  // UTF-8 text of each top-level paragraph
    std::vector<bool> newPage;
    std::int64_t endPosition = -1;
    int maxSlack = 0;  // largest Capacity - CharCount - 1 of the paragraphs
};

Loaded Collect(TQzRTFDataBlock* block) {
    Loaded l;
    for (TParagraph* p = block->FirstParOrNull(); p; p = p->NextPar()) {
        l.pars.push_back(Utf16ToUtf8(p->GetText()));
        l.newPage.push_back(p->HasProp(paprNewPage));
        l.maxSlack = std::max(l.maxSlack, p->Capacity() - p->CharCount() - 1);
    }
    return l;
}

template <class Reader>
Loaded Load(const std::string& bytes, std::string_view options = "", Source source = Source::memory,
            TLoadOptions loadOptions = 0) {
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    Reader reader(&doc);
    reader.SetOptions(options);
    reader.FLoadOptions = loadOptions;
    if (source == Source::memory) {
        TQzViewStream s(bytes);
        Loaded l = Collect(reader.Parse(s));
        l.endPosition = s.Position();
        return l;
    }
    if (source == Source::file) {
        char path[] = "/tmp/lumvex_text_XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        TQzFileStream s(path, TQzFileStream::fmRead);
        Loaded l = Collect(reader.Parse(s));
        unlink(path);
        return l;
    }
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(777, bytes.size() - at);
            at += static_cast<std::size_t>(write(fds[1], bytes.data() + at, n));
        }
        close(fds[1]);
    });
    std::FILE* f = fdopen(fds[0], "rb");
    Loaded l;
    {
        TQzFileStream s(f);
        l = Collect(reader.Parse(s));
    }
    writer.join();
    std::fclose(f);
    return l;
}

using Pars = std::vector<std::string>;

std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace

TEST(TextReader, LineEndsSplitParagraphs) {
    struct Case {
        std::string bytes;
        Pars pars;
    };
    const Case cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "b"}},         // every LF right after a CR is dropped
        {"a\r\n\n\n\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a", ""}},
        {"", {""}},
        {"\n\n", {"", "", ""}},
        {"t\tx\x01y", {"t\tx\x01y"}},    // tabs and other controls stay characters
    };
    for (const Case& c : cases) EXPECT_EQ(Load<TQzTextReader>(c.bytes).pars, c.pars) << c.bytes;
}

TEST(TextReader, FormFeedStartsAParagraphOnANewPage) {
    Loaded l = Load<TQzTextReader>("one\ftwo");
    EXPECT_EQ(l.pars, (Pars{"one", "two"}));
    EXPECT_EQ(l.newPage, (std::vector<bool>{false, true}));
    Loaded first = Load<TQzTextReader>("\fx");
    EXPECT_EQ(first.pars, (Pars{"x"}));
    EXPECT_TRUE(first.newPage[0]);
}

TEST(TextReader, Windows1252BytesAndOtherCodePages) {
    std::string bytes = "x";
    for (int b = 0x80; b <= 0x9F; ++b) bytes += static_cast<char>(b);
    bytes += "\r\ny\\";
    Loaded l = Load<TQzTextReader>(bytes, ".TXT-codepage1252");
    std::string want = "x";
    for (int b = 0x80; b <= 0x9F; ++b) want += Utf16ToUtf8(std::u16string(1, CodePage::FromNumber(1252).CharOf(static_cast<unsigned char>(b))));
    EXPECT_EQ(l.pars, (Pars{want, "y\\"}));
    EXPECT_NE(want.find("\u201C"), std::string::npos);  // 0x93 is a quotation mark, not a C1 control

    EXPECT_EQ(Load<TQzTextReader>("\x80\xC6", "-codepage1251").pars, (Pars{"\u20AC\u0416"}));
    EXPECT_EQ(Load<TQzTextReader>("\x93", "-codepage").pars, (Pars{"\u0093"}));  // code page 0: plain bytes
}

TEST(TextReader, DoubleByteTextKeepsTrailBytes) {
    // 0x95 0x5C is one character in 932: its trail byte is no backslash. A new paragraph drops
    // a pending lead byte.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-932", &status);
    const std::u16string text = u"表示\\テスト";
    std::string sjis(64, '\0');
    sjis.resize(static_cast<std::size_t>(ucnv_fromUChars(conv, sjis.data(), 64, reinterpret_cast<const UChar*>(text.data()),
                                                         static_cast<int32_t>(text.size()), &status)));
    ucnv_close(conv);
    EXPECT_EQ(Load<TQzTextReader>(sjis + "\r\n\x82\r\n\x82\xA0\x82", "-codepage932").pars,
              (Pars{"表示\\テスト", "", "あ"}));
}

TEST(TextReader, Utf8SignatureAndOption) {
    EXPECT_EQ(Load<TQzTextReader>("\xEF\xBB\xBF\xC3\xA4").pars, (Pars{"ä"}));
    EXPECT_EQ(Load<TQzTextReader>("\xC3\xA4", "-utf8").pars, (Pars{"ä"}));
    EXPECT_EQ(Load<TQzTextReader>("\xC3\xA4").pars, (Pars{"ä"}));  // valid UTF-8: detected
    EXPECT_EQ(Load<TQzTextReader>("\xC3\xA4", "-codepage1252").pars, (Pars{"Ã¤"}));
    EXPECT_EQ(Load<TQzTextReader>("\xEF\xBB\x41").pars, (Pars{"ï»A"}));
    EXPECT_EQ(Load<TQzTextReader>("\xEF\xBB\xBFx\xE2\x82\xACy\r\n\xF0\x9F\x91\x8D\xFF").pars,
              (Pars{"x€y", "\U0001F44D\uFFFD"}));
}

TEST(TextReader, OneInputThroughMemoryFileAndPipe) {
    // Line ends, a CR LF pair and UTF-8 sequences sit on the 8 KiB and 64 KiB boundaries.
    std::string bytes = "\xEF\xBB\xBF";
    while (bytes.size() < 8190) bytes += "line \xC3\xA4\xE2\x82\xAC\r\n";
    bytes.resize(8191);
    bytes += "\r\n\n";
    while (bytes.size() < 65535) bytes += "w\xF0\x9F\x98\x80\n";
    bytes += "\xE2\x82\xAC\r";
    while (bytes.size() < 70000) bytes += "\xC3\xA4\r\n";
    const Loaded mem = Load<TQzTextReader>(bytes);
    EXPECT_EQ(mem.endPosition, static_cast<std::int64_t>(bytes.size()));
    std::string joined;
    for (const std::string& p : mem.pars) joined += p + "\n";
    std::string want = Utf16ToUtf8(Utf8ToUtf16(bytes.substr(3)));
    std::string normalized;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == '\r') {
            normalized += '\n';
            while (i + 1 < want.size() && want[i + 1] == '\n') ++i;
        } else {
            normalized += want[i];
        }
    }
    EXPECT_EQ(joined, normalized + "\n");
    for (Source s : {Source::file, Source::pipe}) EXPECT_EQ(Load<TQzTextReader>(bytes, "", s).pars, mem.pars);
    for (Source s : {Source::memory, Source::file, Source::pipe})
        EXPECT_EQ(Load<TQzTextReader>(bytes.substr(3), "-codepage1252", s).pars,
                  Load<TQzTextReader>(bytes.substr(3), "-codepage1252").pars);
}

TEST(TextReader, LongLinesWithSpecialBytesGetExactRoom) {
    // Lines longer than an input piece, with the bytes that leave the fast path (backslash,
    // euro, a byte 1252 leaves undefined, a tab) inside them and on the piece boundaries. Each
    // paragraph's arrays end up exactly as long as its text: large files fit in memory.
    const CodePage& cp = CodePage::FromNumber(1252);
    const std::string unit = "ab\\\x80\x81\t\xE9" "cd";
    std::string line, lineUtf8;
    while (line.size() < 150000) line += unit;
    for (unsigned char b : line)
        lineUtf8 += b == 0x80 ? "\u20AC" : Utf16ToUtf8(std::u16string(1, cp.CharOf(b)));
    std::string utf8Line;
    while (utf8Line.size() < 150000) utf8Line += "\xC3\xA4\\\xE2\x82\xAC\xF0\x9F\x98\x80z";
    const struct {
        std::string bytes;
        const char* options;
        Pars pars;
    } cases[] = {
        {line + "\r\nx\\y\n\r\n" + line, "-codepage1252", {lineUtf8, "x\\y", "", lineUtf8}},
        {utf8Line + "\r\n\\", "-utf8", {utf8Line, "\\"}},
    };
    for (const auto& c : cases)
        for (Source s : {Source::memory, Source::pipe}) {
            const Loaded l = Load<TQzTextReader>(c.bytes, c.options, s);
            EXPECT_EQ(l.pars, c.pars) << c.options;
            EXPECT_LE(l.maxSlack, 0) << c.options;
        }
}

TEST(UniTextReader, LittleAndBigEndian) {
    const std::u16string text = u"a\r\nb\u0416\nc\rd\fe";
    EXPECT_EQ(Load<TQzUNITextReader>(Utf16(text, false)).pars, (Pars{"a", "bЖ\nc", "de"}));
    EXPECT_EQ(Load<TQzUNITextReader>(Utf16(text, true), "-bigendian,").pars, (Pars{"a", "bЖ\nc", "de"}));
    const Loaded ff = Load<TQzUNITextReader>(Utf16(text, false), "", Source::memory, QzOpt(loANSIFormfeedCode));
    EXPECT_EQ(ff.pars, (Pars{"a", "bЖ\nc", "d", "e"}));
    EXPECT_EQ(ff.newPage.back(), true);
    // A byte-order mark of either order decides the order and is not text.
    EXPECT_EQ(Load<TQzUNITextReader>(Utf16(u"\uFEFFx\u0416", false)).pars, (Pars{"xЖ"}));
    EXPECT_EQ(Load<TQzUNITextReader>(Utf16(u"\uFEFFx\u0416", true)).pars, (Pars{"xЖ"}));
    std::string big = Utf16(std::u16string(5000, u'\u00E4') + u"\r\n" + std::u16string(5000, u'z'), false);
    for (Source s : {Source::file, Source::pipe}) EXPECT_EQ(Load<TQzUNITextReader>(big, "", s).pars, Load<TQzUNITextReader>(big).pars);
}

TEST(UniTextReader, AnOddLastByteIsReported) {
    // Was: dropped without a word.
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    std::vector<std::u16string> messages;
    doc.OnStatus = [&](TQzRTFDataCollection&, int, std::uint32_t, std::u16string_view m) { messages.emplace_back(m); };
    TQzUNITextReader reader(&doc);
    const std::string bytes = Utf16(u"ab", false) + "c";
    TQzViewStream s(bytes);
    EXPECT_EQ(Utf16ToUtf8(reader.Parse(s)->FirstParOrNull()->GetText()), "ab");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"half a UTF-16 character"), std::u16string::npos);
}

TEST(TextReader, Utf8WithoutSignatureIsDetected) {
    // Was: "é" read as "Ã©". Valid UTF-8 beyond ASCII is UTF-8, from memory, a file or a pipe;
    // anything else keeps the Windows-1252 default, and a named code page always wins.
    const std::string utf8 = "Caf\xC3\xA9\r\n\xE2\x82\xAC 5";
    const std::string mixed = utf8 + " \xE9";  // one byte that is no UTF-8: the whole is 1252
    for (Source s : {Source::memory, Source::file, Source::pipe}) {
        EXPECT_EQ(Load<TQzTextReader>(utf8, "", s).pars, (Pars{"Café", "€ 5"}));
        EXPECT_EQ(Load<TQzTextReader>(mixed, "", s).pars, (Pars{"CafÃ©", "â‚¬ 5 é"}));
        EXPECT_EQ(Load<TQzTextReader>(utf8, "-codepage1252", s).pars, (Pars{"CafÃ©", "â‚¬ 5"}));
    }
}

TEST(TextReader, CapsStopTheReadWithAnError) {
    // Was: memory grew until the system ended the process. Each cap is a setting of the reader.
    TQzRTFDataCollection doc;
    doc.MakeRTFProps();
    const std::string lines(1000, '\n');
    TQzTextReader bytesCapped(&doc);
    bytesCapped.FMaxInputBytes = 999;
    TQzViewStream bytes(lines);
    EXPECT_THROW(bytesCapped.Parse(bytes), ReaderWriterError);
    TQzTextReader parsCapped(&doc);
    parsCapped.FMaxParagraphs = 500;
    TQzViewStream in(lines);
    try {
        parsCapped.Parse(in);
        ADD_FAILURE() << "no error";
    } catch (const ReaderWriterError& e) {
        EXPECT_STREQ(e.what(), "The input has more than 500 paragraphs");
    }
    TQzTextReader fits(&doc);
    fits.FMaxInputBytes = 1000;
    fits.FMaxParagraphs = 1001;
    TQzViewStream all(lines);
    EXPECT_NE(fits.Parse(all), nullptr);
}
