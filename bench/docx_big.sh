#!/usr/bin/env bash
# `lumvex-cli text` of a generated DOCX (document.xml of SIZE_MB megabytes) against soffice's and
# pandoc's plain text of the same file; prints wall times, the ratio to the faster peer (goal >= 10)
# and our peak memory per byte of the unpacked document.xml (goal <= 4).
#   bench/docx_big.sh [SIZE_MB] [RUNS]        (LUMVEX_CLI=path uses that binary, BENCH_DIR the data folder)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-50}
runs=${2:-3}

. bench/lumvex_cli.sh

work=$(realpath -m "${BENCH_DIR:-bench/data/docx}")
mkdir -p "$work"
big=$work/big_${size_mb}m.docx
[ -f "$big" ] || python3 bench/gen_docx.py "$big" "$size_mb"
xml_bytes=$(unzip -l "$big" word/document.xml | awk '$4 == "word/document.xml" {print $1}')

timed() {  # prints "seconds peak_bytes" of one run
  /usr/bin/time -f "%e %M" bash -c "$1" 2>&1 >/dev/null | tail -1 | awk '{print $1, $2 * 1024}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

ours_t=$(for _ in $(seq "$runs"); do timed "$cli text '$big'" | cut -d' ' -f1; done | median)
ours_rss=$(timed "$cli text '$big'" | cut -d' ' -f2)
profile=$(mktemp -d -p "$work")
soffice -env:UserInstallation=file://$profile --headless --version >/dev/null 2>&1 || true  # first start not timed
lo_t=$(timed "soffice -env:UserInstallation=file://$profile --headless --convert-to txt --outdir '$work/lo' '$big'" | cut -d' ' -f1)
pandoc_t=$(timed "pandoc -f docx -t plain '$big' -o '$work/pandoc.txt'" | cut -d' ' -f1)
rm -rf "$profile"

python3 - "$big" "$xml_bytes" "$ours_t" "$ours_rss" "$lo_t" "$pandoc_t" <<'PY'
import sys
big, xml, ours, rss, lo, pandoc = sys.argv[1], int(sys.argv[2]), *map(float, sys.argv[3:])
print(f"input: {big}, document.xml {xml / 1e6:.1f} MB")
print(f"  lumvex-cli text  {ours:8.2f} s   peak {rss / 1e6:7.0f} MB = {rss / xml:5.2f} x document.xml  (goal <= 4)")
print(f"  soffice txt      {lo:8.2f} s")
print(f"  pandoc plain     {pandoc:8.2f} s")
print(f"faster peer / lumvex: {min(lo, pandoc) / ours:6.1f} x  (goal >= 10)")
PY
