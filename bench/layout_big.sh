#!/usr/bin/env bash
# A generated document of about 500 pages (1.6 million characters): `lumvex-cli layout` end to end
# against `soffice --convert-to pdf` on the same RTF file (wall time, peak memory, ratio), then the
# in-process figures of build/bin/layout_bench (layout time, bytes per character, typing).
#   bench/layout_big.sh        (LUMVEX_CLI=path uses that binary, BENCH_DIR the data folder)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lumvex_cli.sh
work=${BENCH_DIR:-bench/data/layout}
mkdir -p "$work"
big=$work/pages500.rtf
if [ ! -f "$big" ]; then
  python3 - "$big" <<'PY'
import random, sys
rng = random.Random(1)
words = ["alpha", "beta", "gamma", "delta", "search", "folder", "layout", "document", "engine", "line", "text",
         "page", "paragraph"]
with open(sys.argv[1], "w") as f:
    f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw12240\\paperh15840"
            "\\margl1440\\margr1440\\margt1440\\margb1440\\f0\\fs24\n")
    for i in range(5400):
        s = ""
        target = 290 + rng.randrange(20)
        while len(s) < target:
            s += (" " if s else "") + rng.choice(words)
        f.write("\\pard " + s + "\\par\n")
    f.write("}\n")
PY
fi
python3 - "$cli" "$big" "$work" <<'PY'
import os, subprocess, sys, tempfile
cli, big, work = sys.argv[1], sys.argv[2], sys.argv[3]

def timed(cmd):
    r = subprocess.run(["/usr/bin/time", "-f", "%e %M", "bash", "-c", cmd], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"failed: {cmd}\n{r.stderr[-2000:]}")
    wall, rss = r.stderr.strip().splitlines()[-1].split()
    return float(wall), int(rss) / 1024.0

out = tempfile.mkdtemp(dir=os.path.abspath(work))
profile = tempfile.mkdtemp(dir=os.path.abspath(work))
ours = timed(f"{cli} layout -dpi 600 {big} > {out}/layout.txt")
with open(f"{out}/layout.txt") as f:
    pages = f.readline().strip()
peer = timed(f"soffice -env:UserInstallation=file://{profile} --headless --convert-to pdf --outdir {out} {big} > /dev/null 2>&1")
info = subprocess.run(["pdfinfo", f"{out}/pages500.pdf"], capture_output=True, text=True).stdout
peer_pages = [l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")]
print(f"lumvex-cli layout: {ours[0]:.2f} s, peak {ours[1]:.0f} MB, {pages}")
print(f"soffice pdf:       {peer[0]:.2f} s, peak {peer[1]:.0f} MB, pages: {peer_pages[0] if peer_pages else '?'}")
print(f"ratio soffice / lumvex: {peer[0] / max(ours[0], 1e-6):.1f} x (goal >= 10)")
PY
if [ -x build/bin/layout_bench ]; then build/bin/layout_bench; fi
