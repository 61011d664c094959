// lumvex-cli entry point.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/commands.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>

namespace {
// Document commands build the whole model in memory; with the heap on transparent huge
// pages, page faults stop dominating large inputs (about twice as fast on 100 MB of text).
// glibc reads this setting only at start-up, so the process starts itself again once.
void UseHugePagesForDocuments(int argc, char** argv) {
    if (argc < 2 || std::getenv("GLIBC_TUNABLES") || std::getenv("LUMVEX_CLI_RESTARTED")) return;
    const char* cmd = argv[1];
    if (std::strcmp(cmd, "convert") != 0 && std::strcmp(cmd, "text") != 0 && std::strcmp(cmd, "dump") != 0) return;
    setenv("LUMVEX_CLI_RESTARTED", "1", 1);
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    execv("/proc/self/exe", argv);  // on failure, simply go on in this process
}
}  // namespace
#endif

#if defined(__SANITIZE_ADDRESS__)
#define LUMVEX_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMVEX_CHECKS_LEAKS 1
#endif
#endif

int main(int argc, char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    UseHugePagesForDocuments(argc, argv);
#endif
    if (argc >= 2 && (std::strcmp(argv[1], "text") == 0 || std::strcmp(argv[1], "dump") == 0 ||
                      std::strcmp(argv[1], "convert") == 0)) {
        // Whole documents: few large writes (stdio takes the size only with a buffer of our own).
        static char buffer[1 << 20];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
#ifndef LUMVEX_CHECKS_LEAKS
    // The process ends with the command; the leak checker of sanitizer builds would object.
    lumvex::cli::SetDocumentDisposal(lumvex::cli::TDocumentDisposal::dpLeaveToProcessExit);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return lumvex::cli::Run(args, stdout, stderr);
}
