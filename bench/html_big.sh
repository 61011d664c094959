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
import os, shutil, signal, statistics, subprocess, sys, tempfile, time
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

def run_timed(cmd, cap=None):
    """Wall time and peak resident memory of one run; (cap, 0) when it passes cap seconds."""
    p = subprocess.Popen(["/usr/bin/time", "-f", "%e %M", "bash", "-c", cmd], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        _, err = p.communicate(timeout=cap)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)  # the peer and everything it started
        p.communicate()
        return float(cap), 0
    if p.returncode != 0:
        raise SystemExit(f"failed: {cmd}\n{err[-2000:]}")
    wall, rss_kb = err.strip().splitlines()[-1].split()
    return float(wall), int(rss_kb) * 1024

# The profile is made once on a small page, so the timed run measures the conversion.
small = os.path.join(os.path.abspath(work), "warm.html")
with open(small, "w") as f:
    f.write("<p>warm</p>")
subprocess.run(cmds["soffice txt"].replace(big, small), shell=True)
results, capped = {}, set()
for name in ("lumvex read (text)", "lumvex read+write html", "pandoc plain", "soffice txt"):
    n = runs if name.startswith("lumvex") else peer_runs
    # A peer slower than the other one cannot be the faster peer: it is stopped there.
    cap = None if name != "soffice txt" else results["pandoc plain"][0] * 1.05 + 1
    samples = [run_timed(cmds[name], cap) for _ in range(n)]
    if cap is not None and samples[0][0] >= cap:
        capped.add(name)
    results[name] = (statistics.median(s[0] for s in samples), max(s[1] for s in samples))

print(f"input: {big} ({mb:.1f} MB); median wall time of {runs} runs (peers: {peer_runs})")
for name, (t, rss) in results.items():
    if name in capped:
        print(f"  {name:22s} > {t:6.2f} s (stopped: slower than the other peer)")
        continue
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
