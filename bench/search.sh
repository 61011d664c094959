#!/usr/bin/env bash
# Times `lumvex-cli search` against ripgrep on the same trees and literals, alternating runs on a
# warm cache, and prints the ratio of the medians (lumvex / rg: below 1 is faster):
#   - one thread each (-j1), case-sensitive and not;
#   - all cores each (lumvex's default -j, rg's default);
#   - "Größe" without regard to case on a tree where many lines hold it;
#   - search inside documents (-docs) over the corpus documents copied COPIES times, against the
#     faster of two peer pipelines that make the text first: pandoc -t plain of each file, then
#     grep; and one LibreOffice batch text export of all files, then grep. The peers run over one
#     copy of the corpus and their time is scaled by COPIES (they are linear in the file count and
#     would take most of an hour on the full set).
# grep -rnF is timed too, for reference.
#   bench/search.sh [RUNS]        TREE_MB=150 COPIES=100 LUMVEX_CORPUS=... to change the inputs
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
tree_mb=${TREE_MB:-150}
copies=${COPIES:-100}
corpus=${LUMVEX_CORPUS:-../shared/corpus}
. bench/lumvex_cli.sh

gen=bench/data/tree-$tree_mb
if [ ! -d "$gen" ]; then
  python3 bench/gen_tree.py "$gen" "$tree_mb"
fi

now_us() { echo $(( $(date +%s%N) / 1000 )); }
median() { sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'; }

# Median wall time in seconds of a command run $runs times (output discarded).
time_runs() {
  local t=()
  for _ in $(seq "$runs"); do
    local s e
    s=$(now_us); "$@" >/dev/null 2>&1 || true; e=$(now_us)
    t+=($((e - s)))
  done
  printf '%s\n' "${t[@]}" | median
}

# compare LABEL TREE TEXT MODE THREADS: lumvex and rg alternate run by run, so both see the same
# machine state. THREADS is 1, or "all" for each program's default.
compare() {
  local label=$1 tree=$2 text=$3 mode=$4 threads=$5
  local lx=() rx=() cs_opt=-cs_yes rg_opt=() lj=() rj=()
  if [ "$mode" = "-i" ]; then cs_opt=-cs_no; rg_opt=(-i); fi
  if [ "$threads" = 1 ]; then lj=(-j 1); rj=(-j1); fi
  local lumvex=("$cli" search "${lj[@]}" -recursive -history -maxsize 0 $cs_opt -text "$text" "$tree")
  local rg=(rg "${rj[@]}" -F -uuu -a -n "${rg_opt[@]}" -e "$text" "$tree")
  "${lumvex[@]}" >/dev/null 2>&1 || true
  "${rg[@]}" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    local s e
    s=$(now_us); "${lumvex[@]}" >/dev/null 2>&1 || true; e=$(now_us); lx+=($((e - s)))
    s=$(now_us); "${rg[@]}" >/dev/null 2>&1 || true; e=$(now_us); rx+=($((e - s)))
  done
  local lm rm gm=""
  lm=$(printf '%s\n' "${lx[@]}" | median)
  rm=$(printf '%s\n' "${rx[@]}" | median)
  if [ "$threads" = 1 ]; then
    local grep_opt=()
    if [ "$mode" = "-i" ]; then grep_opt=(-i); fi
    gm="(grep -rnF $(LC_ALL=C time_runs grep -rnFa "${grep_opt[@]}" -e "$text" "$tree")s)"
  fi
  printf '%-40s lumvex %8ss  rg %8ss  ratio %5.2f   %s\n' \
    "$label" "$lm" "$rm" "$(awk -v a="$lm" -v b="$rm" 'BEGIN {printf "%.2f", a/b}')" "$gm"
}

echo "median of $runs runs, warm cache; generated tree: $tree_mb MB; $(nproc) cores"
echo "-- one thread each (lumvex -j 1, rg -j1)"
compare "/usr/include  printf" /usr/include printf cs 1
compare "/usr/include  printf  (-i)" /usr/include printf -i 1
compare "generated     rare_Needle" "$gen" rare_Needle cs 1
compare "generated     rare_needle  (-i)" "$gen" rare_needle -i 1
compare "generated     Größe  (-i, many lines)" "$gen" "Größe" -i 1
echo "-- all cores each"
compare "/usr/include  printf" /usr/include printf cs all
compare "generated     rare_Needle" "$gen" rare_Needle cs all
compare "generated     Größe  (-i, many lines)" "$gen" "Größe" -i all

# ---- search inside documents
docs=bench/data/docs-$copies
one=bench/data/docs-1
make_copies() {
  local dest=$1 n=$2
  [ -d "$dest" ] && return
  for i in $(seq "$n"); do
    mkdir -p "$dest/c$i"
    cp "$corpus"/rtf/*.rtf "$corpus"/docx/*.docx "$corpus"/html/*.htm* "$dest/c$i/" 2>/dev/null || true
  done
}
if [ ! -d "$corpus/rtf" ]; then
  echo "-- documents: no corpus at $corpus (set LUMVEX_CORPUS)"
  exit 0
fi
make_copies "$docs" "$copies"
make_copies "$one" 1
files=$(find "$one" -type f | wc -l)
word=the
echo "-- search inside documents: $files corpus files x $copies copies, text \"$word\""
lm=$(time_runs "$cli" search -docs -recursive -maxsize 0 -text "$word" "$docs")
pandoc_run() {
  for f in "$one"/c1/*; do pandoc -t plain "$f" 2>/dev/null | grep -n "$word" >/dev/null || true; done
}
office_run() {
  local out
  out=$(mktemp -d)
  soffice --headless --convert-to txt:Text --outdir "$out" "$one"/c1/* >/dev/null 2>&1 || true
  grep -rn "$word" "$out" >/dev/null || true
  rm -rf "$out"
}
s=$(now_us); pandoc_run; e=$(now_us); pm=$(awk -v t=$((e - s)) -v n="$copies" 'BEGIN {printf "%.4f", t * n / 1e6}')
s=$(now_us); office_run; e=$(now_us); om=$(awk -v t=$((e - s)) -v n="$copies" 'BEGIN {printf "%.4f", t * n / 1e6}')
best=$(awk -v a="$pm" -v b="$om" 'BEGIN {print (a < b) ? a : b}')
printf '%-40s lumvex %8ss  pandoc+grep %8ss  LibreOffice+grep %8ss  speed-up %6.1f x\n' \
  "documents  -docs" "$lm" "$pm" "$om" "$(awk -v a="$best" -v b="$lm" 'BEGIN {printf "%.1f", a/b}')"
