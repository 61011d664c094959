#!/usr/bin/env bash
# Times `lumvex-cli search` against ripgrep (one thread) on the same trees and
# literals, alternating runs on a warm cache, and prints the ratio of the medians.
# grep -rnF is timed too, for reference.
#   bench/search.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target lumvex-cli >/dev/null
cli=build/bin/lumvex-cli

gen=bench/data/tree
if [ ! -d "$gen" ]; then
  python3 bench/gen_tree.py "$gen" 220
fi

# Median wall time in seconds of a command run $runs times (output discarded).
time_runs() {
  local t=()
  for _ in $(seq "$runs"); do
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s%N)
    t+=($(( (e - s) / 1000 )))
  done
  printf '%s\n' "${t[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'
}

# Alternates lumvex and rg, run by run, so both see the same machine state.
compare() {
  local label=$1 tree=$2 text=$3 mode=$4
  local lx=() rx=()
  local cs_opt=-cs_yes rg_opt=()
  if [ "$mode" = "-i" ]; then cs_opt=-cs_no; rg_opt=(-i); fi
  "$cli" search -recursive -history -maxsize 0 $cs_opt -text "$text" "$tree" >/dev/null 2>&1 || true
  rg -j1 -F -uuu -a -n "${rg_opt[@]}" -e "$text" "$tree" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    local s e
    s=$(date +%s%N); "$cli" search -recursive -history -maxsize 0 $cs_opt -text "$text" "$tree" >/dev/null 2>&1 || true; e=$(date +%s%N)
    lx+=($(( (e - s) / 1000 )))
    s=$(date +%s%N); rg -j1 -F -uuu -a -n "${rg_opt[@]}" -e "$text" "$tree" >/dev/null 2>&1 || true; e=$(date +%s%N)
    rx+=($(( (e - s) / 1000 )))
  done
  local lm rm gm
  lm=$(printf '%s\n' "${lx[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}')
  rm=$(printf '%s\n' "${rx[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}')
  local grep_opt=()
  if [ "$mode" = "-i" ]; then grep_opt=(-i); fi
  gm=$(LC_ALL=C time_runs grep -rnFa "${grep_opt[@]}" -e "$text" "$tree")
  printf '%-34s lumvex %8ss  rg -j1 %8ss  ratio %5.2f   (grep -rnF %8ss)\n' \
    "$label" "$lm" "$rm" "$(awk -v a="$lm" -v b="$rm" 'BEGIN {printf "%.2f", a/b}')" "$gm"
}

echo "median of $runs runs, warm cache, one thread"
compare "/usr/include  printf" /usr/include printf cs
compare "/usr/include  printf  (-i)" /usr/include printf -i
compare "generated     rare_Needle" "$gen" rare_Needle cs
compare "generated     rare_needle  (-i)" "$gen" rare_needle -i
compare "generated     Größe  (-i)" "$gen" "Größe" -i
