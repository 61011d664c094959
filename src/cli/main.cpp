// lumvex-cli entry point.
#include "cli/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return lumvex::cli::Run(args, stdout, stderr);
}
