#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each once over its seed files
# (fuzz/seeds/<name>/ for fuzz/<name>_fuzz.cpp): the targets stay buildable and every seed passes
# the sanitizers. Seconds of running, not a fuzzing session.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 \
  -DLUMVEX_FUZZ=ON -DLUMVEX_TESTS=OFF -DLUMVEX_BENCH=OFF -DLUMVEX_QT=OFF >/dev/null
cmake --build "$dir" --target lumvex_fuzz

status=0
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" _fuzz.cpp)
  seeds=(fuzz/seeds/"$name"/*)
  if [ ! -e "${seeds[0]}" ]; then
    echo "fuzz-seeds: fuzz/seeds/$name/ holds no seed for ${name}_fuzz" >&2
    status=1
    continue
  fi
  # Given files, libFuzzer runs each once and stops.
  if "$dir/bin/${name}_fuzz" "${seeds[@]}" >"$dir/$name.log" 2>&1; then
    echo "fuzz-seeds: ${name}_fuzz passed ${#seeds[@]} seeds"
  else
    cat "$dir/$name.log" >&2
    echo "fuzz-seeds: ${name}_fuzz failed on its seeds" >&2
    status=1
  fi
done
exit $status
