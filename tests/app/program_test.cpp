// The program entry: word-processor mode is refused clearly, and the settings path honours LUMVEX_INI.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumvex {
namespace {

TEST(Program, WordProcessorModeFailsWithStatus2) {
    char prog[] = "lumvex";
    char qz[] = "-qz";
    char* argv[] = {prog, qz, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(LumvexMain(2, argv), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("-qz"), std::string::npos);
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
