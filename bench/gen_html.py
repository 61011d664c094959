#!/usr/bin/env python3
"""Writes a large HTML page for the reader benchmark: a style sheet, headings, paragraphs with
inline styles and entities, tables with spans, nested lists. Usage: gen_html.py OUT SIZE_MB"""
import random, sys

out, size_mb = sys.argv[1], float(sys.argv[2])
target = int(size_mb * 1e6)
rnd = random.Random(25)
words = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua caf\u00e9 na\u00efve \u00fcber stra\u00dfe \u2013 \u201cquoted\u201d").split()


def sentence(n):
    return " ".join(rnd.choice(words) for _ in range(n))


with open(out, "w", encoding="utf-8", newline="\n") as f:
    f.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Benchmark page</title>\n<style>\n"
            "body { font-family: Arial, sans-serif; font-size: 11pt }\n"
            "p.note { margin: 6pt 12pt; color: #333366 }\n.em { font-style: italic }\n"
            "h2 { font-size: 16pt; border-bottom: 1px solid #999 }\ntd.num { text-align: right }\n"
            "</style></head><body>\n")
    written, n = 0, 0
    while written < target:
        n += 1
        parts = [f"<h2 id=\"s{n}\">Section {n}</h2>\n"]
        for _ in range(6):
            parts.append(f"<p class=\"note\">{sentence(12)} <b>{sentence(3)}</b> &amp; <i>{sentence(2)}</i> "
                         f"<span style=\"color:#a00000;font-size:12pt\">{sentence(4)}</span> "
                         f"<a href=\"#s{max(1, n - 1)}\">back</a> {sentence(15)}&nbsp;&#8212; {sentence(8)}</p>\n")
        parts.append("<table border=\"1\" width=\"90%\"><tr><th>Name</th><th colspan=\"2\">Values</th></tr>\n")
        for r in range(5):
            span = " rowspan=\"2\"" if r == 0 else ""
            first = f"<td{span}>{sentence(2)}</td>" if r != 1 else ""
            parts.append(f"<tr>{first}<td class=\"num\">{rnd.randint(1, 99999)}</td><td>{sentence(4)}</td></tr>\n")
        parts.append("</table>\n<ol>\n")
        for _ in range(4):
            parts.append(f"<li>{sentence(8)}<ul><li>{sentence(5)}</li><li class=\"em\">{sentence(6)}</li></ul></li>\n")
        parts.append("</ol>\n<div style=\"margin-left:20pt;text-align:justify\">" + sentence(40) + "</div>\n")
        chunk = "".join(parts)
        f.write(chunk)
        written += len(chunk.encode("utf-8"))
    f.write("</body></html>\n")
