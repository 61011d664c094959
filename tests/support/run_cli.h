// Runs lumvex-cli in process and captures its exit status and both output streams.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace lumvex::test {

struct CliResult {
    int status;
    std::string out, err;
};

inline std::string ReadAllAndClose(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

inline CliResult RunCli(std::vector<std::string> args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = cli::Run(args, out, err);
    return {status, ReadAllAndClose(out), ReadAllAndClose(err)};
}

}  // namespace lumvex::test
