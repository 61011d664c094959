// lumvex-cli search: options, output format and exit statuses.
#include "cli/commands.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace lumvex::cli {
namespace {

using Result = test::CliResult;
using test::RunCli;
// Reads the temporary error stream handed to cli::Run and closes it, so the FailedOutputIsAnError
// test must not close that stream itself.
constexpr auto ReadAll = test::ReadAllAndClose;

// Each test gets a fresh TempTree with these four files; tests that need more files add them to
// the same tree before running the CLI.
class SearchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("a.txt", "\t\tfoo  bar\nnothing\nFOO\n");
        tree.File("b.pas", "x\n");
        tree.File("my dir/c.txt", "foo\n");
        // This file appears in the results only when -history is given, as the case table shows.
        tree.File("old.~txt", "foo\n");
    }
    // Plain concatenation, so Root() must already end in a separator; R("my dir") gives the folder
    // path that the expected output strings are built from.
    std::string R(const std::string& rel) const { return tree.Root() + rel; }
    test::TempTree tree;
};

TEST_F(SearchCommand, PrintsPathLineAndNormalisedText) {
    const Result r = RunCli({"search", "-TEXT", "foo", "-Recursive", tree.Root()});
    EXPECT_EQ(r.status, kExitFound);
    EXPECT_EQ(r.out, R("a.txt") + ":1:foo bar\n" + R("a.txt") + ":3:FOO\n" + R("my dir/c.txt") + ":1:foo\n");
}

// None of these cases pass a recursive option, so "my dir/c.txt" never appears in their expected
// output.
TEST_F(SearchCommand, OptionsShapeTheSearch) {
    const struct {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{"-text", "foo", "-cs_yes"}, R("a.txt") + ":1:foo bar\n", kExitFound},
        {{"-text2", "FOO", "-cs_yes"}, R("a.txt") + ":3:FOO\n", kExitFound},          // second text moves to the first
        {{"-text", "foo", "-text2", "bar"}, R("a.txt") + ":1:foo bar\n", kExitFound},
        {{"-mask", "*.pas"}, R("b.pas") + "\n", kExitFound},                           // list-only mode
        {{"-exmask", "*.txt"}, R("b.pas") + "\n", kExitFound},
        {{"-text", "foo", "-history"}, R("a.txt") + ":1:foo bar\n" + R("a.txt") + ":3:FOO\n" + R("old.~txt") + ":1:foo\n", kExitFound},
        {{"-text", "absent"}, "", kExitNothing},
        {{"-text", "foo", "-maxsize", "0"}, R("a.txt") + ":1:foo bar\n" + R("a.txt") + ":3:FOO\n", kExitFound},
    };
    // Each case becomes "search", its options, then the root folder; the options are printed on
    // failure so the failing row can be told apart.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(tree.Root());
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    }
}

// The "-path" folder's result comes before the bare root's. The root is not searched recursively,
// so c.txt is reported once, from "my dir".
TEST_F(SearchCommand, FolderListsAndQuoting) {
    // "-path" takes a list; a quoted folder with a space stays whole; bare folders are appended.
    const Result r = RunCli({"search", "-path", "\"" + R("my dir") + "\"", "-text", "foo", tree.Root()});
    EXPECT_EQ(r.status, kExitFound);
    EXPECT_EQ(r.out, R("my dir/c.txt") + ":1:foo\n" + R("a.txt") + ":1:foo bar\n" + R("a.txt") + ":3:FOO\n");
}

// Each failure must exit with kExitError, put its message on the error stream and print nothing to
// the output stream; an empty argument list prints the usage text.
TEST_F(SearchCommand, ErrorsExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"search", "-mask", "[ab", "/tmp"}, "Invalid mask \"[ab\""},
        {{"search", "-text"}, "needs a value"},
        {{"search", "-bogus", "/tmp"}, "unknown option '-bogus'"},
        {{"search", "-text", "x"}, "no folder given"},
        {{"frobnicate"}, "unknown command"},
        {{}, "Usage"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, kExitError) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(SearchCommand, HelpAndVersion) {
    EXPECT_EQ(RunCli({"--version"}).status, 0);
    EXPECT_NE(RunCli({"--version"}).out.find("lumvex-cli "), std::string::npos);
    EXPECT_NE(RunCli({"search", "--help"}).out.find("-maxsize SIZE"), std::string::npos);
}

// cli::Run is called directly so that a stream whose every write fails (writing to /dev/full
// reports no space left) can be passed in place of the normal output.
TEST_F(SearchCommand, FailedOutputIsAnError) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(cli::Run({"search", "-text", "foo", tree.Root()}, full, err), kExitError);  // was 0: results lost silently
    std::fclose(full);
    EXPECT_NE(ReadAll(err).find("could not write"), std::string::npos);
}

// A missing folder sets the error status even though the next folder still yields a match and its
// line is printed.
TEST_F(SearchCommand, MissingFolderIsAnError) {
    // Was exit 1 without a word; the other folders are still searched.
    const Result r = RunCli({"search", "-text", "foo", R("no-such-folder"), R("my dir")});
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.err, "lumvex-cli search: '" + R("no-such-folder") + "': no such folder\n");
    EXPECT_EQ(r.out, R("my dir/c.txt") + ":1:foo\n");
    // A regular file given where a folder is expected is rejected with its own message.
    EXPECT_NE(RunCli({"search", R("a.txt")}).err.find("not a folder"), std::string::npos);
}

// big.txt holds 3 * 1024 + 5 = 3077 bytes. A bare -maxsize number counts kilobytes, so a limit of
// 4 keeps the file and a limit of 3 or "3k" skips it. Negative, fractional, non-numeric and
// overflowing sizes are rejected, and so is a thread count of 0 or a non-number.
TEST_F(SearchCommand, SizesFoldersAndThreadCounts) {
    tree.File("-x/d.txt", "foo\n");
    tree.File("big.txt", std::string(3 * 1024, 'y') + "\nfoo\n");
    const std::string bigLine = R("big.txt") + ":2:foo\n";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // "big": big.txt's line is found; "" nothing; else a message in err
    } cases[] = {
        {{"-maxsize", "4"}, kExitFound, "big"},
        {{"-maxsize", "3"}, kExitNothing, ""},  // 3 KB + 5 bytes: over 3 KB
        {{"-maxsize", "3k"}, kExitNothing, ""},
        {{"-maxsize", "1MB"}, kExitFound, "big"},  // was: no limit by accident
        {{"-maxsize", "2M"}, kExitFound, "big"},
        {{"-maxsize", "1g"}, kExitFound, "big"},
        {{"-maxsize", "0"}, kExitFound, "big"},   // no limit
        {{"-maxsize", "-5"}, kExitError, "is not a size"},
        {{"-maxsize", "1.5M"}, kExitError, "is not a size"},
        {{"-maxsize", "lots"}, kExitError, "is not a size"},
        {{"-maxsize", "99999999999999999999"}, kExitError, "is not a size"},
        {{"-j", "0"}, kExitError, "not a thread count"},
        {{"-j", "x"}, kExitError, "not a thread count"},
        {{"-j", "3"}, kExitFound, "big"},
        {{"-j2"}, kExitFound, "big"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search", "-text", "foo", "-mask", "big.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(tree.Root());
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        // The sentinel "big" checks the output exactly, an empty string checks only the status,
        // and any other text must appear in the error stream.
        if (std::string(c.out) == "big") {
            EXPECT_EQ(r.out, bigLine) << testing::PrintToString(c.args);
        } else if (*c.out) {
            EXPECT_NE(r.err.find(c.out), std::string::npos) << r.err;
        }
    }
    // "--" ends the options, so a folder may start with "-"; an empty folder name is an error.
    EXPECT_EQ(RunCli({"search", "-text", "foo", "--", R("-x")}).out, R("-x/d.txt") + ":1:foo\n");
    EXPECT_EQ(RunCli({"search", "-text", "foo", "--", "-x"}).status, kExitError);  // relative, not there
    // An empty argument counts as a folder name and is rejected instead of being ignored.
    const Result empty = RunCli({"search", "-text", "foo", ""});
    EXPECT_EQ(empty.status, kExitError);
    EXPECT_NE(empty.err.find("empty folder name"), std::string::npos);
}

TEST_F(SearchCommand, NullAfterPathsAndBinaryFiles) {
    tree.File("bin.dat", std::string("foo\0\x01\x02", 6));
    const std::string nul(1, '\0');
    EXPECT_EQ(RunCli({"search", "-null", "-text", "foo", "-mask", "*.txt", tree.Root()}).out,
              R("a.txt") + nul + "1:foo bar\n" + R("a.txt") + nul + "3:FOO\n");
    EXPECT_EQ(RunCli({"search", "-null", "-mask", "b.*", tree.Root()}).out, R("b.pas") + nul);  // as grep -lZ
    // Binary files are searched unless asked otherwise.
    EXPECT_EQ(RunCli({"search", "-text", "foo", "-mask", "*.dat", tree.Root()}).out, R("bin.dat") + ":1:foo\n");
    // -nobinary skips bin.dat, while a.txt, which is plain text, is still searched.
    EXPECT_EQ(RunCli({"search", "-nobinary", "-text", "foo", "-mask", "*.dat", tree.Root()}).status, kExitNothing);
    EXPECT_EQ(RunCli({"search", "-nobinary", "-text", "foo", "-mask", "a.txt", tree.Root()}).status, kExitFound);
}

// The line text's ESC byte is absent from both expected outputs. DEL and the two-byte C1 character
// each become a single '?' only on the terminal, and ESC and BEL in the file name each become '?'.
TEST_F(SearchCommand, ControlCharactersAreMaskedOnATerminal) {
    tree.File("ctl.txt", "foo \x7F del \xC2\x9B csi \x1B[31m red\n");
    tree.File("esc\x1B]0;x\a.txt", "foo\n");  // a name holding an escape sequence
    int master = -1, slave = -1;
    // A pseudo-terminal makes the output stream a terminal while the test can still read what it
    // shows through the master side.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);  // no LF to CR LF
    ::tcsetattr(slave, TCSANOW, &raw);
    // Closing this stream also closes the slave descriptor, so the slave is not closed on its own.
    std::FILE* out = ::fdopen(slave, "w");
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(cli::Run({"search", "-text", "foo", "-mask", "ctl.txt;esc*", tree.Root()}, out, err), kExitFound);
    // Output is buffered by stdio and must be flushed before the master side can read it.
    std::fflush(out);
    std::string shown;
    char buf[4096];
    pollfd pfd{master, POLLIN, 0};
    // The slave stays open during the loop, so it ends only when 200 ms pass with nothing new to
    // read, or when a read fails.
    while (::poll(&pfd, 1, 200) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        shown.append(buf, static_cast<std::size_t>(n));
    }
    std::fclose(out);
    ::close(master);
    std::fclose(err);
    EXPECT_EQ(shown, R("ctl.txt") + ":1:foo ? del ? csi [31m red\n" + R("esc?]0;x?.txt") + ":1:foo\n");
    // Into a file or pipe the bytes stay as they are.
    EXPECT_EQ(RunCli({"search", "-text", "foo", "-mask", "ctl.txt", tree.Root()}).out,
              R("ctl.txt") + ":1:foo \x7F del \xC2\x9B csi [31m red\n");
}

}  // namespace
}  // namespace lumvex::cli
