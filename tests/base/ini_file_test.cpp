// IniFile: order-keeping parse and write, integer and boolean reads, the atomic save.
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lumvex {
namespace {

TEST(IniFile, KeepsOrderCommentsAndUnknownKeysOnRewrite) {
    IniFile ini;
    ini.LoadFromText("; note\r\n[Global]\r\nB=2\r\nA = 1 \r\n\r\n[Other]\nX=y\n");
    ini.WriteString("Global", "A", "changed");
    ini.WriteString("Global", "C", "new");
    ini.WriteInteger("Third", "N", -5);
    EXPECT_EQ(ini.ToText(), "; note\n[Global]\nB=2\nA=changed\nC=new\n\n[Other]\nX=y\n[Third]\nN=-5\n");
}

TEST(IniFile, IntegerAndBooleanReads) {
    IniFile ini;
    ini.LoadFromText("[S]\nzero=0\none=1\nseven= 7\nneg=-3\nword=yes\nhalf=1.5\nempty=\nbig=99999999999999999999\n");
    struct Case { const char* key; long long asInt; bool asBool; };
    // Default 42 / true shows when a value counts as absent.
    const Case cases[] = {
        {"zero", 0, false}, {"one", 1, true},     {"seven", 7, true},   {"neg", -3, true},
        {"word", 42, true}, {"half", 42, true},   {"empty", 42, true},  {"big", 42, true},
        {"missing", 42, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadInteger("S", c.key, 42), c.asInt) << c.key;
        EXPECT_EQ(ini.ReadBool("S", c.key, true), c.asBool) << c.key;
    }
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
    EXPECT_EQ(ini.ReadString("s", "one", "none"), "none");  // section names keep their case
}

TEST(IniFile, SaveReplacesAtomicallyAndReadsBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.ini").string();
    {
        std::ofstream(path) << "[Global]\nOld=1\n";
    }
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(path));
    ini.WriteBool("Global", "Flag", true);
    ASSERT_TRUE(ini.SaveToFile(path));
    IniFile back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.ToText(), "[Global]\nOld=1\nFlag=1\n");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // A target in a missing folder fails and reports it.
    EXPECT_FALSE(ini.SaveToFile((dir / "missing" / "b.ini").string()));
    IniFile none;
    EXPECT_FALSE(none.LoadFromFile((dir / "nothing.ini").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumvex
