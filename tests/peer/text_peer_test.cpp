// `lumvex-cli text` of our plain text output against LibreOffice's text export of the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/commands.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace lumvex::cli {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses EXPECT rather than ASSERT because ASSERT needs a function that returns void. A failed run
// still returns its output for the comparison.
std::string RunText(const std::string& path) {
    const test::CliResult r = test::RunCli({"text", path});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(TextPeer, MatchesLibreOfficeTextExport) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
    test::TempTree tree;
    // Windows-1252 sources with the bytes 0x80..0x9F, blank lines, tabs and long lines.
    std::string a = "Caf\xE9 \x80 \x93quoted\x94 \x85\r\n\r\n\tindented\r\n";
    // Appends each of the 32 bytes 0x80 through 0x9F once.
    for (int b = 0x80; b <= 0x9F; ++b) a += static_cast<char>(b);
    // Adds a 3000-character line, then a last line with no CR LF after it.
    a += "\r\n" + std::string(3000, 'w') + "\r\nend";
    const std::string b = "one\r\ntwo\r\n\r\n\r\nfive  spaces\tand tab";
    const std::string files[] = {tree.File("a.txt", a), tree.File("b.txt", b)};
    std::string converted;
    for (const std::string& f : files) {
        // "a.txt" becomes "a.utf8.txt": the four characters of ".txt" are dropped.
        const std::string out = f.substr(0, f.size() - 4) + ".utf8.txt";
        // cli::Run runs inside this process; the two temporary files take its output and error
        // streams.
        std::FILE* o = std::tmpfile();
        std::FILE* e = std::tmpfile();
        ASSERT_EQ(cli::Run({"convert", f, out}, o, e), 0);
        std::fclose(o);
        std::fclose(e);
        converted += " '" + out + "'";
    }
    const std::string outDir = tree.Root() + "lo";
    // LibreOffice reads the converted files as UTF-8 with CR LF line ends and writes UTF-8 with LF
    // into lo/. It uses its own profile inside the tree, and the run is cut off after 300 seconds.
    const std::string cmd = "cd '" + tree.Root() + "' && timeout 300 soffice --headless -env:UserInstallation=file://" +
                            tree.Root() + "profile --infilter='Text (encoded):UTF8,CRLF,,,' --convert-to " +
                            "'txt:Text (encoded):UTF8,LF,,,' --outdir '" + outDir + "'" + converted +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* name : {"a.utf8.txt", "b.utf8.txt"}) {
        std::string peer = ReadFile(outDir + "/" + name);
        // Drops a UTF-8 byte order mark at the start, if LibreOffice wrote one.
        if (peer.rfind("\xEF\xBB\xBF", 0) == 0) peer.erase(0, 3);
        // The text command reads the converted file, not the original source.
        EXPECT_EQ(RunText(tree.Root() + name), peer) << name;
    }
}

}  // namespace
}  // namespace lumvex::cli
