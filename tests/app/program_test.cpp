// The program entry: the word-processor switch, and the settings path honours LUMVEX_INI.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumvex {
namespace {

TEST(Program, WordProcessorModeOnlyWithLowerCaseSwitch) {
    char prog[] = "lumvex", qz[] = "-qz", QZ[] = "-QZ", file[] = "a.rtf";
    char* lower[] = {prog, qz, file, nullptr};
    char* upper[] = {prog, QZ, file, nullptr};
    char* later[] = {prog, file, qz, nullptr};
    EXPECT_TRUE(IsWordProcessorMode(3, lower));
    EXPECT_FALSE(IsWordProcessorMode(3, upper));  // another case is the normal mode
    EXPECT_FALSE(IsWordProcessorMode(3, later));
    EXPECT_FALSE(IsWordProcessorMode(1, lower));
}

TEST(Program, SettingsPathFromEnvironment) {
    ::setenv("LUMVEX_INI", "/tmp/lumvex-test/x.ini", 1);
    EXPECT_EQ(DefaultSettingsPath().toStdString(), "/tmp/lumvex-test/x.ini");
    ::unsetenv("LUMVEX_INI");
    // Beside the test program when its folder is writable (build trees are).
    EXPECT_TRUE(DefaultSettingsPath().endsWith("/test_app.ini")) << DefaultSettingsPath().toStdString();
}

}  // namespace
}  // namespace lumvex
