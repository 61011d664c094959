// Whole-file saves: atomic replacement, and respect for what the target is.
#include "base/atomic_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumvex {
namespace {

namespace fs = std::filesystem;

// Reads a file's raw bytes. A file that cannot be opened yields an empty string, because the
// failed stream gives an empty range.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts the entries in a folder; the tests use it to prove that no temporary file is left beside
// the target.
std::size_t Entries(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// lstat reports a symbolic link's own type rather than its target's, which lets the tests see
// whether a link survived the save.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNoTemporary) {
    test::TempTree t;
    const std::string path = t.File("doc.txt", "old");
    // The length-9 constructor keeps the embedded NUL, so the test shows the write takes the full
    // length instead of stopping at the NUL.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(Read(path), std::string("new\0bytes", 9));
    EXPECT_EQ(Entries(t.Root()), 1u);
}

// Each failure must fill why with the system error text, leave existing content in place and
// create no temporary file.
TEST(AtomicFile, FailuresSayWhyAndKeepTheOldFile) {
    test::TempTree t;
    const std::string dir = t.Folder("taken");
    t.File("taken/inner.txt", "keep");
    t.File("plain", "x");
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {t.Root() + "missing/folder/doc.txt", "No such file or directory"},
        {dir, "Is a directory"},
        {t.Root() + "plain/doc.txt", "Not a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(WriteFileAtomically(c.path, "x", &why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    EXPECT_EQ(Read(dir + "/inner.txt"), "keep");
    // Two entries remain: the folder "taken" and the file "plain".
    EXPECT_EQ(Entries(t.Root()), 2u) << "no temporary file is left behind";
}

// chain points to link, which points to real/doc.txt. Writing through chain must change the final
// file while both links stay links.
TEST(AtomicFile, SymbolicLinksAreFollowed) {
    // Was: the link became a regular file and its target kept the old text.
    test::TempTree t;
    const std::string target = t.File("real/doc.txt", "old");
    const std::string link = t.Root() + "link.txt", chain = t.Root() + "chain.txt", dangling = t.Root() + "dangling";
    fs::create_symlink("real/doc.txt", link);
    fs::create_symlink("link.txt", chain);
    fs::create_symlink("real/new.txt", dangling);
    ASSERT_TRUE(WriteFileAtomically(chain, "new"));
    EXPECT_EQ(Read(target), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    EXPECT_TRUE(S_ISLNK(ModeOf(chain)));
    // A dangling link gets its target created, and real/ then holds exactly doc.txt and new.txt.
    ASSERT_TRUE(WriteFileAtomically(dangling, "created"));
    EXPECT_TRUE(S_ISLNK(ModeOf(dangling)));
    EXPECT_EQ(Read(t.Root() + "real/new.txt"), "created");
    EXPECT_EQ(Entries(t.Root() + "real"), 2u);
    // A link pointing to itself cannot be resolved, and the save reports the loop error.
    fs::create_symlink("loop", t.Root() + "loop");
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(t.Root() + "loop", "x", &why));
    EXPECT_EQ(why, "Too many levels of symbolic links");
}

TEST(AtomicFile, DevicesAndPipesAreWrittenIntoNotReplaced) {
    // Was: /dev/null and a FIFO became regular files.
    test::TempTree t;
    // /dev/null must still be a character device after the save.
    ASSERT_TRUE(WriteFileAtomically("/dev/null", "gone"));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
    const std::string fifo = t.Root() + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // The reader thread has to exist because opening a FIFO for writing blocks until some reader
    // opens it.
    std::thread reader([&] { received = Read(fifo); });
    EXPECT_TRUE(WriteFileAtomically(fifo, "through the pipe"));
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(Entries(t.Root()), 1u);
}

TEST(AtomicFile, ModeIsKeptAndNewFilesFollowTheUmask) {
    // Was: every save gave 0644, a 0600 file became world-readable.
    test::TempTree t;
    const std::string secret = t.File("secret.txt", "old");
    ::chmod(secret.c_str(), 0600);
    const std::string script = t.File("run.sh", "old");
    ::chmod(script.c_str(), 0750);
    // The old umask is restored before the ASSERT, so a failed save cannot leave umask 027 in
    // force for later tests.
    const mode_t oldMask = ::umask(027);
    const bool savedAll = WriteFileAtomically(secret, "new") && WriteFileAtomically(script, "new") &&
                          WriteFileAtomically(t.Root() + "fresh.txt", "new");
    ::umask(oldMask);
    ASSERT_TRUE(savedAll);
    EXPECT_EQ(ModeOf(secret) & 07777, 0600u);
    EXPECT_EQ(ModeOf(script) & 07777, 0750u);
    // A new file gets its mode from the umask: 027 removes group write and all bits for others, so
    // 0640 is expected.
    EXPECT_EQ(ModeOf(t.Root() + "fresh.txt") & 07777, 0640u);
}

TEST(AtomicFile, HardLinksAreReported) {
    test::TempTree t;
    const std::string a = t.File("a.txt", "old");
    const std::string b = t.Root() + "b.txt";
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    // The AtomicFile object exposes File() for writing, Notice() for a warning about other hard
    // links, and Commit() to finish the replacement.
    AtomicFile file(a);
    ASSERT_NE(file.File(), nullptr);
    EXPECT_NE(file.Notice().find("1 more hard link"), std::string::npos) << file.Notice();
    std::fputs("new", file.File());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(a), "new");
    // b keeps "old", so the save separates the hard link instead of writing through it.
    EXPECT_EQ(Read(b), "old");
    EXPECT_EQ(AtomicFile(t.File("single.txt", "x")).Notice(), "");
}

TEST(AtomicFile, ReadOnlyFilesAreNotReplaced) {
    // Was: a 0444 file was replaced and the save reported success. Root may write anything,
    // so the check runs as an ordinary user in a child process.
    test::TempTree t;
    const std::string dir = t.Folder("shared");
    ::chmod(t.Root().c_str(), 0711);
    ::chmod(dir.c_str(), 0777);
    const std::string path = t.File("shared/ro.txt", "old");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0) {
            // Exit code 3 marks a failure to drop privileges; _exit skips the test framework's
            // teardown inside the forked child.
            if (::chown(path.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        }
        ::chmod(path.c_str(), 0444);
        std::string why;
        const bool saved = WriteFileAtomically(path, "new", &why);
        ::_exit(!saved && why == "Permission denied" && Read(path) == "old" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(dir), 1u);
}

TEST(AtomicFile, TerminationRemovesTheTemporaryFile) {
    // Was: SIGTERM or Ctrl-C during a save left OUT.XXXXXX behind.
    for (int sig : {SIGTERM, SIGINT}) {
        test::TempTree t;
        const std::string path = t.File("doc.txt", "old");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child flushes partial data to the temporary file and then raises the signal. The
            // process must die by that signal with the old file intact and the temporary file
            // gone.
            AtomicFile file(path);
            std::fputs("half", file.File());
            std::fflush(file.File());
            ::raise(sig);
            ::_exit(1);  // not reached: the signal ends the process
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(Entries(t.Root()), 1u) << "signal " << sig;
    }
}

}  // namespace
}  // namespace lumvex
