#!/usr/bin/env python3
"""Compares `lumvex-cli text` of every corpus RTF file with LibreOffice's UTF-8 text export.

Prints one row per file: the sequence-matching ratio over lower-cased words (in order) and, with
--roundtrip, the same ratio for our RTF output of the file read back by LibreOffice. Usage:
  bench/rtf_corpus.py [--cli PATH] [--corpus DIR] [--roundtrip] [--pandoc]
"""
import argparse, difflib, os, pathlib, re, shutil, subprocess, sys, tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def words(text):
    return re.findall(r"\w+", text.lower())


def ratio(a, b):
    wa, wb = words(a), words(b)
    if not wa and not wb:
        return 1.0
    return difflib.SequenceMatcher(None, wa, wb, autojunk=False).ratio()


def soffice_text(files, outdir):
    """LibreOffice's text export of each file (one soffice run for all), keyed by stem."""
    subprocess.run(["soffice", "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", str(outdir),
                    *map(str, files)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=1800)
    out = {}
    for f in files:
        p = outdir / (f.stem + ".txt")
        out[f] = p.read_text(encoding="utf-8", errors="replace") if p.exists() else None
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=str(ROOT / "build" / "bin" / "lumvex-cli"))
    ap.add_argument("--corpus", default=os.environ.get("LUMVEX_CORPUS", str(ROOT.parent / "shared" / "corpus")))
    ap.add_argument("--roundtrip", action="store_true")
    ap.add_argument("--pandoc", action="store_true")
    args = ap.parse_args()
    files = sorted(pathlib.Path(args.corpus, "rtf").glob("*.rtf"))
    if not files:
        sys.exit("no RTF files under " + args.corpus)
    if not shutil.which("soffice"):
        sys.exit("soffice is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "lo").mkdir()
        lo = soffice_text(files, tmp / "lo")
        ours_rtf = {}
        if args.roundtrip:
            (tmp / "rt").mkdir()
            for f in files:
                out = tmp / "rt" / f.name
                r = subprocess.run([args.cli, "convert", str(f), str(out)], capture_output=True)
                if r.returncode == 0:
                    ours_rtf[f] = out
            (tmp / "lo2").mkdir()
            lo2 = soffice_text(list(ours_rtf.values()), tmp / "lo2")
        rows, total, total_rt, compared = [], 0.0, 0.0, 0
        for f in files:
            r = subprocess.run([args.cli, "text", str(f)], capture_output=True)
            ours = r.stdout.decode("utf-8", "replace") if r.returncode == 0 else ""
            ref = lo.get(f)
            q = ratio(ours, ref) if ref is not None else float("nan")
            line = f"{q:6.3f}"
            if args.pandoc and shutil.which("pandoc"):
                p = subprocess.run(["pandoc", "-f", "rtf", "-t", "plain", str(f)], capture_output=True)
                line += f"  pandoc {ratio(ours, p.stdout.decode('utf-8', 'replace')):6.3f}"
            if args.roundtrip:
                back = lo2.get(ours_rtf.get(f)) if f in ours_rtf else None
                rt = ratio(back, ref) if back is not None and ref is not None else float("nan")
                total_rt += rt if ref is not None and rt == rt else 0.0
                line += f"  roundtrip {rt:6.3f}"
            if q == q:  # files LibreOffice could not export are left out of the means
                total += q
                compared += 1
            rows.append((q, f"{line}  {f.name}" + ("" if r.returncode == 0 else f"  [exit {r.returncode}]")))
        for _, row in rows:
            print(row)
        print(f"mean ratio vs LibreOffice: {total / max(compared, 1):.3f} over {compared} of {len(files)} files")
        if args.roundtrip:
            print(f"mean round-trip ratio: {total_rt / max(compared, 1):.3f}")


if __name__ == "__main__":
    main()
