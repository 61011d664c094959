// Golden layout dumps: every data/*.rtf formatted by `lumvex-cli layout` (installed fonts, 96 dpi)
// must give its data/*.layout. LUMVEX_UPDATE_GOLDEN=1 rewrites the expected files after a
// reviewed change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_cli.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LayoutGolden, DumpsMatchTheExpectedFiles) {
    const fs::path dir = fs::path(LUMVEX_SOURCE_DIR) / "tests/layout_golden/data";
    const bool update = std::getenv("LUMVEX_UPDATE_GOLDEN") != nullptr;
    int checked = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".rtf") continue;
        const auto r = test::RunCli({"layout", e.path().string()});
        ASSERT_EQ(r.status, 0) << e.path() << r.err;
        fs::path expected = e.path();
        expected.replace_extension(".layout");
        if (update) {
            std::ofstream(expected, std::ios::binary) << r.out;
            continue;
        }
        ASSERT_TRUE(fs::exists(expected)) << expected << " is missing; run with LUMVEX_UPDATE_GOLDEN=1";
        EXPECT_EQ(r.out, ReadFile(expected)) << e.path().filename();
        ++checked;
    }
    if (!update) {
        EXPECT_GE(checked, 3);
    }
}

}  // namespace
}  // namespace lumvex
