// A temporary folder tree for tests, removed when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumvex::test {

class TempTree {
public:
    TempTree() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumvex-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root_ = tmpl;
    }
    ~TempTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root folder with a trailing "/".
    std::string Root() const { return root_.string() + "/"; }

    // Writes a file (creating its folders); rel uses "/". Returns its full path.
    std::string File(const std::string& rel, const std::string& bytes = "") const {
        const auto p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // Creates a folder (and its parents); returns its full path.
    std::string Folder(const std::string& rel) const {
        std::filesystem::create_directories(root_ / rel);
        return (root_ / rel).string();
    }
    std::filesystem::path Path(const std::string& rel) const { return root_ / rel; }

private:
    std::filesystem::path root_;
};

}  // namespace lumvex::test
