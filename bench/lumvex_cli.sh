# Sourced by the benchmark scripts (from the repository root): sets $cli to LUMVEX_CLI when it
# names a ready binary, else to the Release build's lumvex-cli, brought up to date first.
if [ -n "${LUMVEX_CLI:-}" ]; then
  cli=$LUMVEX_CLI
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target lumvex-cli >/dev/null
  cli=$PWD/build/bin/lumvex-cli
fi
