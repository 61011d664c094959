#!/usr/bin/env python3
"""Text agreement of the HTML reader and writer with LibreOffice over the corpus.

1. `lumvex-cli text` of every corpus HTML file against LibreOffice's text export of the file.
2. With --export: our HTML output of every corpus RTF and DOCX file, read by LibreOffice, against
   LibreOffice's reading of the original.
Prints one row per file (ratio of sequence matching over lower-cased words) and the means. Usage:
  bench/html_corpus.py [--cli PATH] [--corpus DIR] [--export]
"""
import argparse, os, pathlib, shutil, subprocess, sys, tempfile

from rtf_corpus import ratio, soffice_text  # same word measure and LibreOffice run as the RTF figures

ROOT = pathlib.Path(__file__).resolve().parent.parent


def read_rows(cli, files, lo):
    rows, total, compared, failures = [], 0.0, 0, 0
    for f in files:
        r = subprocess.run([cli, "text", str(f)], capture_output=True)
        failures += r.returncode != 0
        ours = r.stdout.decode("utf-8", "replace") if r.returncode == 0 else ""
        ref = lo.get(f)
        q = ratio(ours, ref) if ref is not None else float("nan")
        if q == q:
            total, compared = total + q, compared + 1
        rows.append(f"{q:6.3f}  {f.name}" + ("" if r.returncode == 0 else f"  [exit {r.returncode}]"))
    return rows, total / max(compared, 1), compared, failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=str(ROOT / "build" / "bin" / "lumvex-cli"))
    ap.add_argument("--corpus", default=os.environ.get("LUMVEX_CORPUS", str(ROOT.parent / "shared" / "corpus")))
    ap.add_argument("--export", action="store_true")
    args = ap.parse_args()
    files = sorted(pathlib.Path(args.corpus, "html").glob("*.htm*"))
    if not files:
        sys.exit("no HTML files under " + args.corpus)
    if not shutil.which("soffice"):
        sys.exit("soffice is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "lo").mkdir()
        lo = soffice_text(files, tmp / "lo")
        rows, mean, compared, failures = read_rows(args.cli, files, lo)
        print("\n".join(rows))
        print(f"HTML read: mean ratio vs LibreOffice {mean:.3f} over {compared} of {len(files)} files, {failures} failures")
        if not args.export:
            return
        sources = sorted(pathlib.Path(args.corpus, "rtf").glob("*.rtf")) + sorted(pathlib.Path(args.corpus, "docx").glob("*.docx"))
        (tmp / "orig").mkdir()
        orig = soffice_text(sources, tmp / "orig")
        (tmp / "html").mkdir()
        ours = {}
        for f in sources:
            out = tmp / "html" / (f.stem + "_" + f.suffix[1:] + ".html")
            r = subprocess.run([args.cli, "convert", str(f), str(out)], capture_output=True)
            if r.returncode == 0:
                ours[f] = out
        (tmp / "back").mkdir()
        back = soffice_text(list(ours.values()), tmp / "back")
        total, compared = 0.0, 0
        for f in sources:
            ref = orig.get(f)
            got = back.get(ours.get(f)) if f in ours else None
            if ref is None:
                continue
            q = ratio(got or "", ref)
            total, compared = total + q, compared + 1
            print(f"{q:6.3f}  export {f.name}" + ("" if f in ours else "  [convert failed]"))
        print(f"HTML export: mean ratio vs LibreOffice's reading of the originals {total / max(compared, 1):.3f} "
              f"over {compared} of {len(sources)} files")


if __name__ == "__main__":
    main()
