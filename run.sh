#!/usr/bin/env bash
# Installs what is missing, builds Lumvex (Release) and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
if [ -x build/bin/lumvex ]; then
  exec build/bin/lumvex "$@"
fi
# Until the main window exists, the command-line tool stands in.
if [ $# -eq 0 ]; then
  exec build/bin/lumvex-cli --help
fi
exec build/bin/lumvex-cli "$@"
