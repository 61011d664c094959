#!/usr/bin/env bash
# Reads and writes a generated HTML page (style sheet, inline styles, tables with spans, lists, entities) with lumvex-cli
# and converts the same file to plain text with soffice and pandoc; prints wall times (median), MB/s,
# the ratio to the faster peer and peak memory per input byte.
#   bench/html_big.sh [SIZE_MB] [RUNS] [PEER_RUNS]      (LUMVEX_CLI=path uses that binary, BENCH_DIR the data folder)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-50}
runs=${2:-3}
peer_runs=${3:-1}

. bench/lumvex_cli.sh

work=${BENCH_DIR:-bench/data/html}
mkdir -p "$work"
big=$work/big_${size_mb}m.html
[ -f "$big" ] || python3 bench/gen_html.py "$big" "$size_mb"

python3 - "$cli" "$big" "$work" "$runs" "$peer_runs" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time
cli, big, work, runs, peer_runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
size = os.path.getsize(big)
mb = size / 1e6
lo_dir = tempfile.mkdtemp(dir=os.path.abspath(work))
lo_profile = tempfile.mkdtemp(dir=os.path.abspath(work))  # a file:// URL needs an absolute path
cmds = {
    # read: the whole document model is built, its text written to /dev/null
    "lumvex read (text)": f"{cli} text {big} > /dev/null",
    # read + write HTML through the model
    "lumvex read+write html": f"{cli} convert {big} {work}/out.html",
    "soffice txt": f"soffice -env:UserInstallation=file://{lo_profile} --headless --convert-to txt --outdir {lo_dir} {big} > /dev/null 2>&1",
    "pandoc plain": f"pandoc -f html -t plain {big} -o {work}/pandoc.txt",
}

def run_timed(cmd):
    """Wall time and peak resident memory of one run."""
    r = subprocess.run(["/usr/bin/time", "-f", "%e %M", "bash", "-c", cmd], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"failed: {cmd}\n{r.stderr[-2000:]}")
    wall, rss_kb = r.stderr.strip().splitlines()[-1].split()
    return float(wall), int(rss_kb) * 1024

subprocess.run(cmds["soffice txt"], shell=True)  # first start of a fresh profile is not timed
results = {}
for name, cmd in cmds.items():
    n = runs if name.startswith("lumvex") else peer_runs
    samples = [run_timed(cmd) for _ in range(n)]
    results[name] = (statistics.median(s[0] for s in samples), max(s[1] for s in samples))

print(f"input: {big} ({mb:.1f} MB); median wall time of {runs} runs (peers: {peer_runs})")
for name, (t, rss) in results.items():
    print(f"  {name:22s} {t:8.2f} s {mb / t:8.1f} MB/s  peak {rss / 1e6:7.0f} MB = {rss / size:5.2f} x file")
read_t = results["lumvex read (text)"][0]
rw_t = results["lumvex read+write html"][0]
write_t = max(rw_t - read_t, 1e-3)
print(f"  write alone (read+write - read): {write_t:.2f} s, {mb / write_t:.1f} MB/s")
peer = min(results["soffice txt"][0], results["pandoc plain"][0])
print(f"faster peer / lumvex read:       {peer / read_t:6.1f} x  (goal >= 10)")
print(f"faster peer / lumvex read+write: {peer / rw_t:6.1f} x  (goal >= 10)")
shutil.rmtree(lo_dir, ignore_errors=True)
shutil.rmtree(lo_profile, ignore_errors=True)
PY
