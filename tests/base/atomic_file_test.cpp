// Atomic whole-file saves.
#include "base/atomic_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumvex {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNoTemporary) {
    test::TempTree t;
    const std::string path = t.File("doc.txt", "old");
    ASSERT_TRUE(WriteFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(Read(path), std::string("new\0bytes", 9));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Root()), std::filesystem::directory_iterator()), 1);
}

TEST(AtomicFile, FailureReportsFalseAndKeepsTheOldFile) {
    test::TempTree t;
    EXPECT_FALSE(WriteFileAtomically(t.Root() + "missing/folder/doc.txt", "x"));
    // The target is a folder: the rename fails, the folder and its content stay.
    const std::string dir = t.Folder("taken");
    t.File("taken/inner.txt", "keep");
    EXPECT_FALSE(WriteFileAtomically(dir, "x"));
    EXPECT_EQ(Read(dir + "/inner.txt"), "keep");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Root()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace lumvex
