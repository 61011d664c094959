// lumvex-cli: dispatch of the sub-commands, help and version.
#include "cli/commands.h"

namespace lumvex::cli {

namespace {

// Printed on out for help and on err when no command or an unknown command is given.
constexpr const char* kUsage =
    "Usage: lumvex-cli COMMAND [ARGUMENT...]\n"
    "\n"
    "Commands:\n"
    "  search [OPTION...] [FOLDER...]   search folders for files and lines\n"
    "  render IN OUT.pdf|OUT.png [-dpi N] [-pages A-B]\n"
    "                                   pages to a PDF or to one PNG per page\n"
    "  convert IN OUT [-format NAME] [-options TEXT] [-read-options TEXT]\n"
    "                                   convert a document (writer by NAME or OUT's extension)\n"
    "  text IN                          the document's text as UTF-8, one paragraph a line\n"
    "  dump IN                          the canonical dump of the document model\n"
    "  layout IN [-dpi N]               format into pages and print the layout dump\n"
    "\n"
    "Run 'lumvex-cli COMMAND --help' for the options of a command.\n"
    "  --help      show this help\n"
    "  --version   show the version\n";

}  // namespace

// args excludes the program name. No arguments means usage on err and an error status. Help and
// version go to out with status 0. Any other first word picks a sub-command, which gets the
// remaining arguments with the command word removed.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.empty()) {
        std::fputs(kUsage, err);
        return kExitError;
    }
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, out);
        return 0;
    }
    if (cmd == "--version") {
        // The version text comes from the LUMVEX_VERSION macro, which must be defined at build
        // time.
        std::fprintf(out, "lumvex-cli %s\n", LUMVEX_VERSION);
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (cmd == "render") return Render(rest, out, err);
    if (cmd == "search") return Search(rest, out, err);
    if (cmd == "convert") return Convert(rest, out, err);
    if (cmd == "text") return Text(rest, out, err);
    if (cmd == "dump") return Dump(rest, out, err);
    if (cmd == "layout") return Layout(rest, out, err);
    // The usage text follows the message, so the user sees the valid commands.
    std::fprintf(err, "lumvex-cli: unknown command '%s'\n%s", cmd.c_str(), kUsage);
    return kExitError;
}

}  // namespace lumvex::cli
