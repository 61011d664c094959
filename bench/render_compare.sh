#!/usr/bin/env bash
# Rendering against LibreOffice, in one run:
#  1. the first page of every corpus RTF, rendered by `lumvex-cli render` (PNG) and by LibreOffice
#     (`soffice --convert-to pdf`, then `pdftoppm`) at the same dpi, put side by side (ours left,
#     LibreOffice's right) into OUT_DIR for people to look at;
#  2. text agreement: `pdftotext` of our PDF against `pdftotext` of LibreOffice's PDF, word-sequence
#     ratio per file and the mean (goal >= 0.97);
#  3. speed: `lumvex-cli render big.rtf out.pdf` against `soffice --convert-to pdf` on a generated
#     document of about 500 pages (goal >= 10 x), and the median paint time of a page to PNG at 96 dpi.
#   bench/render_compare.sh [DPI] [OUT_DIR] [BIG_MB]   (LUMVEX_CLI, LUMVEX_CORPUS, BENCH_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
dpi=${1:-96}
out=${2:-bench/data/render}
big_mb=${3:-2}
corpus=${LUMVEX_CORPUS:-../shared/corpus}
[ -d "$corpus/rtf" ] || corpus=/work/shared/corpus

if [ -n "${LUMVEX_CLI:-}" ]; then
  cli=$LUMVEX_CLI
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target lumvex-cli lumvex-render >/dev/null
  cli=$PWD/build/bin/lumvex-cli
fi
py=/usr/bin/python3  # the system Python carries python3-pil
[ -x "$py" ] || py=python3

mkdir -p "$out"
work=${BENCH_DIR:-bench/data/render-work}
mkdir -p "$work"
big=$work/big_${big_mb}m.rtf
[ -f "$big" ] || python3 bench/gen_rtf.py "$big" "$big_mb"

"$py" - "$cli" "$corpus/rtf" "$out" "$work" "$dpi" "$big" <<'PY'
import difflib, glob, os, shutil, statistics, subprocess, sys, tempfile, time
from PIL import Image

cli, corpus, out, work, dpi, big = sys.argv[1:7]
work = os.path.abspath(work)
lo_dir = tempfile.mkdtemp(dir=work)
profile = tempfile.mkdtemp(dir=work)  # a file:// URL needs an absolute path
soffice = ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf", "--outdir", lo_dir]

def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)

def words(pdf):
    r = run(["pdftotext", "-enc", "UTF-8", pdf, "-"])
    return r.stdout.split() if r.returncode == 0 else []

def lo_pdf(src):
    run(soffice + [src])
    pdf = os.path.join(lo_dir, os.path.splitext(os.path.basename(src))[0] + ".pdf")
    return pdf if os.path.exists(pdf) else None

run(soffice + ["/dev/null"])  # the first start of a fresh profile is not timed
ratios = []
print(f"{'file':56s} {'words':>7s} {'LO':>7s} {'ratio':>6s}  pages ours/LO")
for src in sorted(glob.glob(os.path.join(corpus, "*.rtf"))):
    name = os.path.splitext(os.path.basename(src))[0]
    ours_pdf = os.path.join(work, name + ".pdf")
    r = run([cli, "render", src, ours_pdf])
    lo = lo_pdf(src)
    if r.returncode != 0 or not lo:
        print(f"{name[:56]:56s} failed: ours {r.returncode} {r.stderr.strip()[:60]} LO {'ok' if lo else 'failed'}")
        continue
    a, b = words(ours_pdf), words(lo)
    ratio = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio() if (a or b) else 1.0
    ratios.append(ratio)
    def pages(p):
        m = [l for l in run(["pdfinfo", p]).stdout.splitlines() if l.startswith("Pages:")]
        return m[0].split()[1] if m else "?"
    print(f"{name[:56]:56s} {len(a):7d} {len(b):7d} {ratio:6.3f}  {pages(ours_pdf)}/{pages(lo)}")
    # First pages side by side: ours left, LibreOffice's right.
    ours_png = os.path.join(work, name + ".png")
    run([cli, "render", src, ours_png, "-dpi", dpi, "-pages", "1-1"])
    run(["pdftoppm", "-r", dpi, "-f", "1", "-l", "1", "-png", "-singlefile", lo, os.path.join(work, name + "-lo")])
    left, right = os.path.join(work, name + "-1.png"), os.path.join(work, name + "-lo.png")
    if os.path.exists(left) and os.path.exists(right):
        l, rr = Image.open(left).convert("RGB"), Image.open(right).convert("RGB")
        both = Image.new("RGB", (l.width + rr.width + 8, max(l.height, rr.height)), (128, 128, 128))
        both.paste(l, (0, 0))
        both.paste(rr, (l.width + 8, 0))
        both.save(os.path.join(out, name + ".png"))
if ratios:
    print(f"text agreement: mean word-sequence ratio {statistics.mean(ratios):.3f} over {len(ratios)} files (goal >= 0.97)")
print(f"side-by-side first pages (ours left, LibreOffice right): {out}")

# Speed on the generated document.
t0 = time.perf_counter()
r = run([cli, "render", big, os.path.join(work, "big.pdf")])
ours = time.perf_counter() - t0
t0 = time.perf_counter()
lo = lo_pdf(big)
peer = time.perf_counter() - t0
info = run(["pdfinfo", os.path.join(work, "big.pdf")]).stdout
pages = next((l.split()[1] for l in info.splitlines() if l.startswith("Pages:")), "?")
print(f"big document: {os.path.getsize(big) / 1e6:.1f} MB RTF, {pages} pages")
print(f"  lumvex-cli render to PDF: {ours:8.2f} s (status {r.returncode})")
print(f"  soffice --convert-to pdf: {peer:8.2f} s")
print(f"  soffice / lumvex: {peer / ours:6.1f} x  (goal >= 10)")
r = run([cli, "render", big, os.path.join(work, "page.png"), "-dpi", "96", "-pages", "1-40", "-timings"])
times = [float(l.split()[2]) for l in r.stderr.splitlines() if l.startswith("page ") and l.endswith(" ms")]
if times:
    print(f"  paint of a page to PNG at 96 dpi: median {statistics.median(times):.2f} ms over {len(times)} pages "
          f"(a 60 Hz refresh allows 16.7 ms)")
shutil.rmtree(lo_dir, ignore_errors=True)
shutil.rmtree(profile, ignore_errors=True)
PY
