// The sub-commands of lumvex-cli, callable from tests with their own streams.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lumvex::cli {

// Exit statuses of every command.
enum ExitStatus : int { kExitFound = 0, kExitNothing = 1, kExitError = 2 };

// Runs lumvex-cli with its arguments (without the program name).
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `search`: the file search with grep-like output.
int Search(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace lumvex::cli
