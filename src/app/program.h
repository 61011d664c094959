// The program entry of lumvex: mode choice, window creation order, settings location.
#pragma once

#include <QStringList>

namespace lumvex {

// The settings file for this run: $LUMVEX_INI, else beside the executable when that
// folder is writable, else $XDG_CONFIG_HOME/lumvex/lumvex.ini.
QString DefaultSettingsPath();

// Word-processor mode: the first argument is exactly "-qz".
bool IsWordProcessorMode(int argc, char** argv);

// Runs the program with its arguments (argv[0] included); returns the exit status.
int LumvexMain(int argc, char** argv);

}  // namespace lumvex
