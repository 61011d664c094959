#!/usr/bin/env python3
"""Compares `lumvex-cli text` of every corpus DOCX file with LibreOffice's UTF-8 text export, and
LibreOffice's reading of our DOCX output of every corpus DOCX and RTF file with its reading of the
original. Prints one row per file and the means (goals: >= 0.97 each, no file failing to load).
  bench/docx_corpus.py [--cli PATH] [--corpus DIR]
"""
import argparse, importlib.util, os, pathlib, shutil, subprocess, sys, tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
_spec = importlib.util.spec_from_file_location("rtf_corpus", ROOT / "bench" / "rtf_corpus.py")
rtf_corpus = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(rtf_corpus)
ratio, soffice_text = rtf_corpus.ratio, rtf_corpus.soffice_text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=str(ROOT / "build" / "bin" / "lumvex-cli"))
    ap.add_argument("--corpus", default=os.environ.get("LUMVEX_CORPUS", str(ROOT.parent / "shared" / "corpus")))
    args = ap.parse_args()
    docx = sorted(pathlib.Path(args.corpus, "docx").glob("*.docx"))
    rtf = sorted(pathlib.Path(args.corpus, "rtf").glob("*.rtf"))
    if not docx:
        sys.exit("no DOCX files under " + args.corpus)
    if not shutil.which("soffice"):
        sys.exit("soffice is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        for d in ("lo", "lo_rtf", "ours", "lo2"):
            (tmp / d).mkdir()
        originals = docx + rtf
        # One folder per kind: a DOCX and an RTF file of the same name export to the same name.
        lo = soffice_text(docx, tmp / "lo")
        lo.update(soffice_text(rtf, tmp / "lo_rtf"))
        ours_docx = {}
        for f in originals:
            out = tmp / "ours" / (f.stem + ("" if f.suffix == ".docx" else ".rtf") + ".docx")
            if subprocess.run([args.cli, "convert", str(f), str(out)], capture_output=True).returncode == 0:
                ours_docx[f] = out
        lo2 = soffice_text(list(ours_docx.values()), tmp / "lo2")
        text_sum, text_n, failed, rt_sum, rt_n = 0.0, 0, 0, 0.0, 0
        for f in originals:
            ref = lo.get(f)
            line = ""
            if f.suffix == ".docx":
                r = subprocess.run([args.cli, "text", str(f)], capture_output=True)
                if r.returncode != 0:
                    failed += 1
                q = ratio(r.stdout.decode("utf-8", "replace"), ref) if ref is not None else float("nan")
                if q == q:
                    text_sum, text_n = text_sum + q, text_n + 1
                line += f"text {q:6.3f}"
            else:
                line += " " * 11
            back = lo2.get(ours_docx.get(f)) if f in ours_docx else None
            rt = ratio(back, ref) if back is not None and ref is not None else float("nan")
            if ref is not None:
                rt_sum, rt_n = rt_sum + (rt if rt == rt else 0.0), rt_n + 1
            print(f"{line}  roundtrip {rt:6.3f}  {f.name}")
        print(f"mean text ratio vs LibreOffice: {text_sum / max(text_n, 1):.3f} over {text_n} of {len(docx)} DOCX files"
              f" ({failed} failed to load)")
        print(f"mean ratio of our DOCX read by LibreOffice: {rt_sum / max(rt_n, 1):.3f} over {rt_n} DOCX and RTF files")


if __name__ == "__main__":
    main()
