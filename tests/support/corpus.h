// The corpus of real documents made by other programs, for the corpus-labelled tests.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace lumvex::test {

// LUMVEX_CORPUS names the corpus folder; by default the one beside the repository.
inline std::filesystem::path CorpusDir() {
    if (const char* env = std::getenv("LUMVEX_CORPUS")) return env;
    return std::filesystem::path(LUMVEX_SOURCE_DIR) / ".." / "shared" / "corpus";
}

// The files of one kind (a subfolder: rtf, docx, html) with the extension ext, sorted.
inline std::vector<std::filesystem::path> CorpusFiles(const std::string& kind, const std::string& ext) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(CorpusDir() / kind, ec))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace lumvex::test
