// lumvex-cli render: runs lumvex-render, the Qt program beside lumvex-cli, so that no other
// command pays for loading Qt.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"

extern char** environ;

namespace lumvex::cli {

namespace {

// lumvex-render in the folder of the running program ($LUMVEX_RENDER overrides it).
std::string RenderProgram() {
    if (const char* env = std::getenv("LUMVEX_RENDER"); env && *env) return env;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "lumvex-render";
    std::string dir(self, static_cast<size_t>(n));
    const size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/lumvex-render";
}

}  // namespace

int Render(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    const std::string program = RenderProgram();
    std::vector<std::string> argvStore{program};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child writes straight into our two streams.
    std::fflush(out);
    std::fflush(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fileno(out) != STDOUT_FILENO) posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
    if (fileno(err) != STDERR_FILENO) posix_spawn_file_actions_adddup2(&actions, fileno(err), STDERR_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(err, "lumvex-cli: render needs '%s': %s\n", program.c_str(), std::strerror(rc));
        return kExitError;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(err, "lumvex-cli: waiting for '%s' failed\n", program.c_str());
            return kExitError;
        }
    }
    // Our streams may have been written by the child: stdio must not reuse a stale position.
    std::fseek(out, 0, SEEK_END);
    std::fseek(err, 0, SEEK_END);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    std::fprintf(err, "lumvex-cli: '%s' ended abnormally (signal %d)\n", program.c_str(),
                 WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return kExitError;
}

}  // namespace lumvex::cli
