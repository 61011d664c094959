// lumvex-cli convert, text and dump: happy paths, output formats and errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/commands.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace lumvex::cli {
namespace {

using Result = test::CliResult;
using test::RunCli;

// Reads an output file as raw bytes; a file that does not exist gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fresh temporary tree with four inputs; P turns a name inside the tree into a
// full path string.
class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // CRLF endings, an empty line and no final line break; utf16.txt starts with the FF FE
        // little-endian byte order mark.
        tree.File("cp1252.txt", "Caf\xE9 \x80\r\nline two\r\n\r\nlast");
        tree.File("unix.txt", "a\nb\n");
        // The explicit length of 12 keeps the NUL bytes of the UTF-16 text.
        tree.File("utf16.txt", std::string("\xFF\xFE" "h\0i\0\r\0\n\0\x2d\x4e", 12));
        tree.File("data.xml", "<a>x</a>");
    }
    std::string P(const std::string& name) const { return tree.Path(name).string(); }
    test::TempTree tree;
};

TEST_F(DocumentCommands, ConvertWritesUtf8TextByDefault) {
    const Result r = RunCli({"convert", P("cp1252.txt"), P("out.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // By default the output is UTF-8 with the EF BB BF mark, CRLF is kept and no final line break
    // is added.
    EXPECT_EQ(ReadFile(P("out.txt")), "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x82\xAC\r\nline two\r\n\r\nlast");
}

TEST_F(DocumentCommands, ConvertFormatAndOptions) {
    const struct {
        std::vector<std::string> extra;
        const char* out;
        std::string expected;
    } cases[] = {
        {{"-options", "-codepage1252"}, "o1.txt", "Caf\xE9 \x80\r\nline two\r\n\r\nlast"},
        {{"-format", "TXT", "-options", "nolinefeed,-codepage1252"}, "o2.dat", "Caf\xE9 \x80\rline two\r\rlast"},
        {{"-format", "UNI"}, "o3.bin", std::string("C\0a\0f\0\xE9\0 \0\xAC\x20\r\0\n\0l\0i\0n\0e\0 \0t\0w\0o\0\r\0\n\0\r\0\n\0l\0a\0s\0t\0", 48)},
    };
    // Each case adds its options after convert IN OUT. "-codepage1252" keeps the input bytes,
    // "nolinefeed" writes CR alone, and UNI writes two-byte units with no mark.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", P("cp1252.txt"), P(c.out)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(P(c.out)), c.expected) << c.out;
    }
}

TEST_F(DocumentCommands, ConvertReadsUnicodeByItsMark) {
    // "-" as OUT sends the result to standard output; the input's byte order mark alone selects
    // the UTF-16 reading.
    const Result r = RunCli({"convert", P("utf16.txt"), "-", "-format", "TXT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\xEF\xBB\xBF" "hi\r\n\xE4\xB8\xAD");
}

TEST_F(DocumentCommands, ReadOptionsGoToTheReader) {
    tree.File("cp1251.txt", "\xCF\xF0\xE8\r\n\xEC\xE8\xF0");
    // -read-options sets the input code page for the reader, separately from -options, which goes
    // to the writer.
    const Result r = RunCli({"convert", P("cp1251.txt"), "-", "-format", "ANSI", "-read-options", "-codepage1251",
                             "-options", "-nolinefeed,"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\r\xD0\xBC\xD0\xB8\xD1\x80");
}

// text prints each paragraph on its own LF line in UTF-8 without a mark. unix.txt's final LF
// leaves an empty last paragraph, so its output ends in "\n\n".
TEST_F(DocumentCommands, TextPrintsOneParagraphALine) {
    const struct {
        const char* file;
        std::string out;
    } cases[] = {
        {"cp1252.txt", "Caf\xC3\xA9 \xE2\x82\xAC\nline two\n\nlast\n"},
        {"unix.txt", "a\nb\n\n"},
        {"utf16.txt", "hi\n\xE4\xB8\xAD\n"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli({"text", P(c.file)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.file;
    }
}

TEST_F(DocumentCommands, Errors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"convert", "only-one"}, "convert needs IN and OUT"},
        {{"convert", "missing.txt", "out.txt"}, "cannot open"},
        {{"convert", "a", "b", "-format"}, "-format needs a value"},
        {{"convert", "a", "b", "-bogus"}, "unknown option '-bogus'"},
        {{"text"}, "text needs one input file"},
        {{"text", "/nonexistent/x.txt"}, "cannot open '/nonexistent/x.txt': No such file or directory"},
        {{"text", "a", "-format"}, "-format needs a value"},
        {{"dump", "a", "-x"}, "unknown option '-x'"},
        {{"dump", "a", "b"}, "dump needs one input file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // missing.txt is turned into a path inside the tree, so a file of that name in the working
        // directory cannot affect the case.
        if (args.size() > 1 && args[1] == "missing.txt") args[1] = P("missing.txt");
        const Result r = RunCli(args);
        // Every error must exit with kExitError, and stderr must contain the case's message.
        EXPECT_EQ(r.status, kExitError) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A file no reader claims is rejected with the reader lookup's message.
    const Result xml = RunCli({"text", P("data.xml")});
    EXPECT_EQ(xml.status, kExitError);
    EXPECT_NE(xml.err.find("No matching reader class was found for input data!"), std::string::npos) << xml.err;
    const Result writer = RunCli({"convert", P("unix.txt"), P("x.out"), "-format", "NOSUCH"});
    EXPECT_EQ(writer.status, kExitError);
    EXPECT_NE(writer.err.find("no writer"), std::string::npos);
    const Result dir = RunCli({"convert", P("unix.txt"), P("no/such/dir/x.txt")});
    EXPECT_EQ(dir.status, kExitError);
    EXPECT_NE(dir.err.find("cannot write"), std::string::npos);
}

// Without -format, the output extension chooses the writer. An unknown one is refused before any
// file is created, and the message lists the known formats, including rtf.
TEST_F(DocumentCommands, ConvertRefusesFormatsNoWriterTakes) {
    // Was: RTF under the name out.odt, exit 0.
    for (const char* name : {"out.odt", "out.pdf", "out.XYZ"}) {
        const Result r = RunCli({"convert", P("unix.txt"), P(name)});
        EXPECT_EQ(r.status, kExitError) << name;
        const std::string ext = std::string(name).substr(3);
        EXPECT_NE(r.err.find("no writer for '" + ext + "' (known formats: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("rtf"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(P(name))) << name;
    }
    // -format RTF overrides the extension, so RTF is written even under the name out.odt.
    const Result forced = RunCli({"convert", P("unix.txt"), P("out.odt"), "-format", "RTF"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFile(P("out.odt")).rfind("{\\rtf", 0), 0u);
}

TEST_F(DocumentCommands, BinaryInputNoReaderClaimsIsRefused) {
    // Was: the bytes printed as text, exit 0.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"archive", std::string("PK\x03\x04\x14\0\0\0", 8)},
        {"picture.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"},
        {"paper", "%PDF-1.7\n%\xE2\xE3\n"},
        {"data.bin", std::string(100, 'a') + '\0' + "more"},
    };
    // For binary input, text and dump must fail with nothing on stdout, and convert must not
    // create o.txt.
    for (const auto& c : cases) {
        tree.File(c.name, c.bytes);
        for (const char* command : {"text", "dump"}) {
            const Result r = RunCli({command, P(c.name)});
            EXPECT_EQ(r.status, kExitError) << command << " " << c.name;
            EXPECT_NE(r.err.find("unrecognised document format"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        const Result conv = RunCli({"convert", P(c.name), P("o.txt")});
        EXPECT_EQ(conv.status, kExitError) << c.name;
        EXPECT_FALSE(std::filesystem::exists(P("o.txt")));
    }
    // The plain-text reader can still be asked for.
    EXPECT_EQ(RunCli({"text", P("data.bin"), "-format", "ANSI"}).status, 0);
    EXPECT_EQ(RunCli({"convert", P("data.bin"), P("o.txt"), "-read-options", "ANSI"}).status, 0);
    // Text with a known extension is claimed by its reader, NUL bytes and all.
    tree.File("nul.txt", std::string("a\0b", 3));
    EXPECT_EQ(RunCli({"text", P("nul.txt")}).status, 0);
}

TEST_F(DocumentCommands, ReadErrorsAreErrors) {
    // Was: exit 0 with an empty document.
    const std::string dir = tree.Folder("folder.rtf");
    const struct {
        std::string in;
        const char* why;
    } cases[] = {{dir, "Is a directory"}, {tree.Folder("plain"), "Is a directory"}, {"/proc/self/mem", "Read error"}};
    for (const auto& c : cases) {
        for (const char* command : {"text", "dump"}) {
            const Result r = RunCli({command, c.in});
            EXPECT_EQ(r.status, kExitError) << command << " " << c.in;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        }
        EXPECT_EQ(RunCli({"convert", c.in, P("o.rtf")}).status, kExitError) << c.in;
        EXPECT_FALSE(std::filesystem::exists(P("o.rtf")));
    }
}

TEST_F(DocumentCommands, UnwritableStandardOutputFails) {
    // Was: convert IN - > /dev/full exited 0.
    for (std::vector<std::string> args : {std::vector<std::string>{"convert", P("unix.txt"), "-"},
                                          {"text", P("unix.txt")}, {"dump", P("unix.txt")}}) {
        // Run is called directly with /dev/full as stdout, so every write fails. Run must return
        // kExitError and report the error on err, which is a temporary file read back afterwards.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(cli::Run(args, full, err), kExitError) << args[0];
        std::fclose(full);
        EXPECT_NE(test::ReadAllAndClose(err).find("No space left on device"), std::string::npos) << args[0];
    }
}

TEST_F(DocumentCommands, FailedSavesSayWhy) {
    tree.File("file", "x");
    const Result notFolder = RunCli({"convert", P("unix.txt"), P("file/o.rtf")});
    EXPECT_EQ(notFolder.status, kExitError);
    // The message must hold both the target path and the system reason.
    EXPECT_NE(notFolder.err.find("cannot write '" + P("file/o.rtf") + "': Not a directory"), std::string::npos)
        << notFolder.err;
    const Result full = RunCli({"convert", P("unix.txt"), "/dev/full", "-format", "RTF"});
    EXPECT_EQ(full.status, kExitError);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    // A hard-linked target is written and the separation is reported.
    const std::string out = tree.File("linked.txt", "old");
    // With a second hard link on the target, convert still succeeds and prints the hard-link
    // notice on stderr, while other.txt keeps "old".
    std::filesystem::create_hard_link(out, P("other.txt"));
    const Result linked = RunCli({"convert", P("unix.txt"), out});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_NE(linked.err.find("1 more hard link"), std::string::npos) << linked.err;
    EXPECT_EQ(ReadFile(P("other.txt")), "old");
}

TEST_F(DocumentCommands, DumpIsStable) {
    const Result a = RunCli({"dump", P("cp1252.txt")});
    const Result b = RunCli({"dump", P("cp1252.txt")});
    // The test is skipped when the build reports dump as not available; otherwise two runs must
    // print identical, non-empty output.
    if (a.status == kExitError && a.err.find("not available") != std::string::npos) GTEST_SKIP() << a.err;
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("line two"), std::string::npos);
}

TEST_F(DocumentCommands, HelpListsTheCommands) {
    const Result r = RunCli({"--help"});
    EXPECT_NE(r.out.find("convert IN OUT"), std::string::npos);
    EXPECT_NE(r.out.find("text IN"), std::string::npos);
    EXPECT_NE(r.out.find("dump IN"), std::string::npos);
    // "--help" lists all three commands on stdout, and "--help" after a command still exits with
    // 0.
    EXPECT_EQ(RunCli({"convert", "--help"}).status, 0);
}

}  // namespace
}  // namespace lumvex::cli
