#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
#   ./test.sh          Release build in build/ (warnings are errors, every header compiled on its
#                      own), then the libFuzzer targets
#                      built with clang in build-fuzz/ and run once over their seeds
#   ./test.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   extra arguments after the options go to ctest (for example -L unit)
set -euo pipefail
cd "$(dirname "$0")"

dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=Release -DLUMVEX_WERROR=ON -DLUMVEX_HEADER_CHECK=ON)
fuzz=yes
if [ "${1:-}" = "--asan" ]; then
  shift
  dir=build-asan
  cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVEX_ASAN=ON -DLUMVEX_BENCH=OFF)
  fuzz=no
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

./scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja "${cmake_args[@]}" >/dev/null
cmake --build "$dir"
if [ "$fuzz" = yes ]; then
  ./scripts/fuzz-seeds.sh
fi
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@"
