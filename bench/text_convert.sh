#!/usr/bin/env bash
# Times `lumvex-cli convert big.txt out.txt` and `lumvex-cli text big.txt` on a generated
# 100 MB Windows-1252 text file against `iconv -f cp1252 -t utf-8` on the same file, and prints
# throughput (MB/s), the ratio of the medians and the peak memory per input byte.
#   bench/text_convert.sh [RUNS] [SIZE_MB]      (LUMVEX_CLI=path uses that binary, BENCH_DIR the data folder)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
size_mb=${2:-100}

. bench/lumvex_cli.sh

work=${BENCH_DIR:-bench/data/text}
mkdir -p "$work"
big=$work/big_${size_mb}m.txt
if [ ! -f "$big" ]; then
  # Lines of 3 to 15 words, CR LF ends, with the Windows-1252 bytes 0x80..0x9F and Latin letters.
  python3 - "$big" "$size_mb" <<'PY'
import random, sys
random.seed(7)
words = [b"alpha", b"beta", b"caf\xe9", b"na\xefve", b"\x80uro", b"\x93quoted\x94", b"text", b"line",
         b"stra\xdfe", b"\x85", b"\x96dash", b"\xe6ther"]
target = int(sys.argv[2]) * 1024 * 1024
with open(sys.argv[1], "wb") as f:
    done = 0
    while done < target:
        chunk = bytearray()
        for _ in range(2000):
            chunk += b" ".join(random.choice(words) for _ in range(random.randint(3, 15))) + b"\r\n"
        f.write(chunk)
        done += len(chunk)
PY
fi
bytes=$(stat -c %s "$big")
out=$work/out.txt

python3 - "$cli" "$big" "$out" "$runs" "$bytes" <<'PY'
import json, os, resource, shutil, statistics, subprocess, sys, tempfile, time
cli, big, out, runs, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
cmds = {
    "iconv": f"iconv -f cp1252 -t utf-8 {big} > {out}.iconv",
    "convert": f"{cli} convert {big} {out}",
    "text": f"{cli} text {big} > {out}.text",
}

def medians():
    if shutil.which("hyperfine"):
        with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as j:
            path = j.name
        subprocess.run(["hyperfine", "--shell=bash", "--warmup", "1", "--runs", str(runs),
                        "--export-json", path, *cmds.values()], check=True, stdout=subprocess.DEVNULL)
        data = json.load(open(path))
        os.unlink(path)
        return {name: r["median"] for name, r in zip(cmds, data["results"])}
    times = {name: [] for name in cmds}
    for _ in range(runs):  # alternate, so every command sees the same machine state
        for name, c in cmds.items():
            t = time.perf_counter()
            subprocess.run(c, shell=True, check=True)
            times[name].append(time.perf_counter() - t)
    return {name: statistics.median(v) for name, v in times.items()}

def peak_rss(cmd):
    if os.path.exists("/usr/bin/time"):
        r = subprocess.run(["/usr/bin/time", "-v", "bash", "-c", cmd], capture_output=True, text=True, check=True)
        for line in r.stderr.splitlines():
            if "Maximum resident set size" in line:
                return int(line.split(":")[1]) * 1024
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run(cmd, shell=True, check=True)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024

med = medians()
mb = size / 1e6
print(f"input: {big} ({mb:.1f} MB), {runs} runs, median wall time")
for name, t in med.items():
    print(f"  {name:8s} {t:8.3f} s  {mb / t:8.1f} MB/s")
for name in ("convert", "text"):
    print(f"ratio {name} / iconv: {med[name] / med['iconv']:.2f}  (goal <= 2)")
for name in ("convert", "text"):
    rss = peak_rss(cmds[name])
    print(f"peak memory {name}: {rss / 1e6:.0f} MB = {rss / size:.2f} bytes per input byte  (goal <= 12)")
PY
