#!/usr/bin/env bash
# Saves and loads the model of a generated RTF file in the native format and in RTF with lumvex-cli:
# prints wall and CPU times (median), the native/RTF ratio of loading and of saving the same model
# (by wall time, and by CPU time, which a machine shared with other work disturbs less), and the
# peak memory of a native load per byte of the native file.
#   bench/native_big.sh [SIZE_MB] [RUNS]      (LUMVEX_CLI=path uses that binary, BENCH_DIR the data folder)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-50}
runs=${2:-3}

. bench/lumvex_cli.sh

work=${BENCH_DIR:-bench/data/rtf}
mkdir -p "$work"
big=$work/big_${size_mb}m.rtf
[ -f "$big" ] || python3 bench/gen_rtf.py "$big" "$size_mb"
native=$work/big_${size_mb}m.zvn
"$cli" convert "$big" "$native"

python3 - "$cli" "$big" "$native" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys
cli, big, native, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
cmds = {
    # load: the model is built and its text written to /dev/null (the same text for both)
    "load rtf": f"{cli} text {big} > /dev/null",
    "load native": f"{cli} text {native} > /dev/null",
    # save: the model read from the RTF file, written in each format
    "load rtf + save rtf": f"{cli} convert {big} {work}/out.rtf",
    "load rtf + save native": f"{cli} convert {big} {work}/out.zvn",
}

def run_timed(cmd):
    """Wall time, CPU time (user + system) and peak resident memory of one run."""
    r = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "bash", "-c", cmd], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"failed: {cmd}\n{r.stderr[-2000:]}")
    wall, user, system, rss_kb = r.stderr.strip().splitlines()[-1].split()
    return float(wall), float(user) + float(system), int(rss_kb) * 1024

results = {}
for name, cmd in cmds.items():
    samples = [run_timed(cmd) for _ in range(runs)]
    results[name] = (statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples),
                     max(s[2] for s in samples))

rtf_size, native_size = os.path.getsize(big), os.path.getsize(native)
print(f"input: {big} ({rtf_size / 1e6:.1f} MB), native file {native_size / 1e6:.1f} MB; medians of {runs} runs")
for name, (t, cpu, rss) in results.items():
    print(f"  {name:24s} wall {t:8.2f} s  cpu {cpu:7.2f} s  peak {rss / 1e6:7.0f} MB")
for k, label in ((0, "wall"), (1, "cpu")):
    load_rtf, load_native = results["load rtf"][k], results["load native"][k]
    save_rtf = max(results["load rtf + save rtf"][k] - load_rtf, 1e-3)
    save_native = max(results["load rtf + save native"][k] - load_rtf, 1e-3)
    print(f"{label}: save alone (load+save - load): rtf {save_rtf:.2f} s, native {save_native:.2f} s")
    print(f"{label}: rtf load / native load:  {load_rtf / load_native:5.2f} x  (goal >= 1)")
    print(f"{label}: rtf save / native save:  {save_rtf / save_native:5.2f} x  (goal >= 1)")
print(f"native load peak memory: {results['load native'][2] / native_size:5.2f} x the native file  (goal <= 4)")
PY
