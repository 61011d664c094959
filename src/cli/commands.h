// The sub-commands of lumvex-cli, callable from tests with their own streams.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lumvex::cli {

// Exit statuses of every command.
enum ExitStatus : int { kExitFound = 0, kExitNothing = 1, kExitError = 2 };

// What convert, text and dump do with their document when they are done. A process that ends
// right after the command leaves the memory to the system: freeing a large model paragraph by
// paragraph costs about as much as building it.
enum class TDocumentDisposal { dpFree, dpLeaveToProcessExit };
void SetDocumentDisposal(TDocumentDisposal disposal);

// Runs lumvex-cli with its arguments (without the program name).
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `render IN OUT.pdf|OUT.png [-dpi N] [-pages A-B]`: runs lumvex-render, found beside the running
// program (or named by $LUMVEX_RENDER), with the arguments and our two streams; answers its status.
int Render(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `search`: the file search with grep-like output.
int Search(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `convert IN OUT [-format NAME] [-options TEXT] [-read-options TEXT]`: any readable format to
// any writable one; plain text is written as UTF-8 unless the options name a code page.
int Convert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `text IN`: the document's text as UTF-8, one paragraph a line.
int Text(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `dump IN`: the canonical dump of the document model.
int Dump(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `layout IN [-dpi N]`: formats the document into pages and prints the layout dump.
int Layout(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace lumvex::cli
