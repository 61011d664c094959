#!/usr/bin/env python3
"""Page counts of `lumvex-cli layout` against LibreOffice's PDF export, for every corpus RTF and DOCX.

Prints one row per file (ours, LibreOffice's, difference) and the summary: files with equal counts
(goal: at least 85 %) and files off by more than one page or 10 %, whichever is larger (goal: none).
Usage: bench/layout_pages.py [--cli PATH] [--corpus DIR]
"""
import argparse, os, pathlib, re, subprocess, sys, tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def our_pages(cli, f):
    r = subprocess.run([cli, "layout", str(f)], capture_output=True, timeout=300)
    m = re.match(rb"pages: (\d+)", r.stdout)
    return int(m.group(1)) if r.returncode == 0 and m else None


def peer_pages(files, outdir):
    subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", str(outdir), *map(str, files)],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3600)
    out = {}
    for f in files:
        pdf = outdir / (f.stem + ".pdf")
        out[f] = None
        if pdf.exists():
            info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
            m = re.search(r"^Pages:\s+(\d+)", info, re.M)
            out[f] = int(m.group(1)) if m else None
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=str(ROOT / "build" / "bin" / "lumvex-cli"))
    ap.add_argument("--corpus", default=os.environ.get("LUMVEX_CORPUS", str(ROOT.parent / "shared" / "corpus")))
    a = ap.parse_args()
    corpus = pathlib.Path(a.corpus)
    files = sorted(corpus.glob("rtf/*.rtf")) + sorted(corpus.glob("docx/*.docx"))
    if not files:
        sys.exit(f"no corpus files under {corpus}")
    with tempfile.TemporaryDirectory() as tmp:
        peer = peer_pages(files, pathlib.Path(tmp))
    equal = far = compared = 0
    print(f"{'file':60} {'ours':>5} {'peer':>5} {'diff':>5}")
    for f in files:
        ours, theirs = our_pages(a.cli, f), peer[f]
        if ours is None or theirs is None:
            print(f"{f.name[:60]:60} {str(ours):>5} {str(theirs):>5}   (not compared)")
            continue
        compared += 1
        d = ours - theirs
        equal += d == 0
        off = abs(d) > max(1, theirs * 0.10)
        far += off
        print(f"{f.name[:60]:60} {ours:5} {theirs:5} {d:+5}{'  FAR' if off else ''}")
    if compared:
        print(f"\nequal page counts: {equal}/{compared} = {100.0 * equal / compared:.1f} % (goal >= 85 %)")
        print(f"off by more than max(1 page, 10 %): {far} (goal 0)")


if __name__ == "__main__":
    main()
