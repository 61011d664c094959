#!/usr/bin/env bash
# Compares `lumvex-cli dump` of every corpus RTF file between two builds and shows the first
# differing lines of each file that changed (the digest test says that something changed; this
# says what).
#   scripts/rtf_dump_compare.sh OLD_CLI NEW_CLI [CORPUS_RTF_DIR]
set -euo pipefail
old=$1 new=$2
dir=${3:-$(dirname "$0")/../../shared/corpus/rtf}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
changed=0
for f in "$dir"/*.rtf; do
  "$old" dump "$f" > "$tmp/old" 2>/dev/null || echo "old build failed on $f"
  "$new" dump "$f" > "$tmp/new" 2>/dev/null || echo "new build failed on $f"
  if ! cmp -s "$tmp/old" "$tmp/new"; then
    changed=$((changed + 1))
    echo "== $(basename "$f")"
    diff "$tmp/old" "$tmp/new" | head -20 || true
  fi
done
echo "$changed file(s) changed"
[ "$changed" -eq 0 ]
