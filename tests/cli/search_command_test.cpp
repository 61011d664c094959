// lumvex-cli search: options, output format and exit statuses.
#include "cli/commands.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace lumvex::cli {
namespace {

using Result = test::CliResult;
using test::RunCli;
constexpr auto ReadAll = test::ReadAllAndClose;

class SearchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("a.txt", "\t\tfoo  bar\nnothing\nFOO\n");
        tree.File("b.pas", "x\n");
        tree.File("my dir/c.txt", "foo\n");
        tree.File("old.~txt", "foo\n");
    }
    std::string R(const std::string& rel) const { return tree.Root() + rel; }
    test::TempTree tree;
};

TEST_F(SearchCommand, PrintsPathLineAndNormalisedText) {
    const Result r = RunCli({"search", "-TEXT", "foo", "-Recursive", tree.Root()});
    EXPECT_EQ(r.status, kExitFound);
    EXPECT_EQ(r.out, R("a.txt") + ":1:foo bar\n" + R("a.txt") + ":3:FOO\n" + R("my dir/c.txt") + ":1:foo\n");
}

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
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(tree.Root());
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    }
}

TEST_F(SearchCommand, FolderListsAndQuoting) {
    // "-path" takes a list; a quoted folder with a space stays whole; bare folders are appended.
    const Result r = RunCli({"search", "-path", "\"" + R("my dir") + "\"", "-text", "foo", tree.Root()});
    EXPECT_EQ(r.status, kExitFound);
    EXPECT_EQ(r.out, R("my dir/c.txt") + ":1:foo\n" + R("a.txt") + ":1:foo bar\n" + R("a.txt") + ":3:FOO\n");
}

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
    EXPECT_NE(RunCli({"search", "--help"}).out.find("-maxsize KB"), std::string::npos);
}

TEST_F(SearchCommand, FailedOutputIsAnError) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(cli::Run({"search", "-text", "foo", tree.Root()}, full, err), kExitError);  // was 0: results lost silently
    std::fclose(full);
    EXPECT_NE(ReadAll(err).find("could not write"), std::string::npos);
}

TEST_F(SearchCommand, MissingFolderFindsNothing) {
    const Result r = RunCli({"search", "-text", "foo", R("no-such-folder")});
    EXPECT_EQ(r.status, kExitNothing);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace lumvex::cli
