#!/usr/bin/env python3
"""Writes a deterministic RTF file of about SIZE_MB megabytes: a style sheet, a list table, headings,
formatted paragraphs with escapes, bulleted and numbered list items and tables.
   gen_rtf.py OUT SIZE_MB"""
import random
import sys

HEADER = r"""{\rtf1\ansi\ansicpg1252\deff0
{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss\fcharset0 Arial;}{\f2\fnil\fcharset2 Symbol;}}
{\colortbl;\red0\green0\blue0;\red200\green30\blue30;\red20\green80\blue160;}
{\stylesheet{\s0\f0\fs24 Normal;}{\s1\sb240\sa60\keepn\b\f1\fs32\sbasedon0\snext0 heading 1;}
{\s2\sb120\sa60\keepn\b\i\f1\fs28\sbasedon0\snext0 heading 2;}{\s3\li720\fi-360\sbasedon0 List Paragraph;}
{\*\cs10\b\cf2 Strong;}}
{\*\listtable
{\list\listtemplateid100\listhybrid{\listlevel\levelnfc23\levelstartat1\levelfollow0{\leveltext\'01\u8226 ?;}{\levelnumbers;}\f2\li720\fi-360}\listid1}
{\list\listtemplateid200{\listlevel\levelnfc0\levelstartat1\levelfollow0{\leveltext\'02\'00.;}{\levelnumbers\'01;}\li720\fi-360}
{\listlevel\levelnfc4\levelstartat1\levelfollow0{\leveltext\'02\'01);}{\levelnumbers\'01;}\li1440\fi-360}\listid2}}
{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}{\listoverride\listid2\listoverridecount0\ls2}}
{\info{\title Generated benchmark document}{\author bench}}
\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440
"""

WORDS = ["alpha", "beta", "gamma", "delta", "search", "folder", "line", "text", "caf\\'e9", "na\\'efve",
         "stra\\'dfe", "\\u8364 ?uro", "\\u1046 ?ar", "quote\\'94d", "engine", "document", "layout"]


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def paragraph(rng):
    parts = []
    for _ in range(rng.randint(2, 5)):
        w = words(rng, rng.randint(3, 12))
        kind = rng.randint(0, 5)
        if kind == 0:
            parts.append(r"{\b " + w + "}")
        elif kind == 1:
            parts.append(r"{\i\cf3 " + w + "}")
        elif kind == 2:
            parts.append(r"{\cs10\b\cf2 " + w + "}")
        else:
            parts.append(w)
    return r"\pard\plain\s0\f0\fs24 " + " ".join(parts) + r"\par" + "\n"


def list_items(rng, ls):
    out = []
    for i in range(rng.randint(2, 5)):
        level = rng.randint(0, 1) if ls == 2 else 0
        mark = r"\u8226 ?" if ls == 1 else (f"{i + 1}." if level == 0 else "a)")
        out.append(r"\pard\plain\s3\ls%d\ilvl%d\li%d\fi-360 {\listtext %s\tab}%s\par" % (
            ls, level, 720 * (level + 1), mark, words(rng, rng.randint(4, 10))) + "\n")
    return "".join(out)


def table(rng):
    rows = []
    for _ in range(rng.randint(2, 4)):
        row = r"\trowd\trgaph108\trleft0\trbrdrt\brdrs\brdrw10\trbrdrb\brdrs\brdrw10"
        for c in range(3):
            row += r"\clbrdrl\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx%d" % (3000 * (c + 1))
        row += "\n" + "".join(r"\pard\intbl %s\cell" % words(rng, rng.randint(1, 5)) for _ in range(3))
        rows.append(row + r"\row" + "\n")
    return "".join(rows) + r"\pard" + "\n"


def main():
    out, size_mb = sys.argv[1], float(sys.argv[2])
    target = int(size_mb * 1024 * 1024)
    rng = random.Random(7)
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write(HEADER)
        done = len(HEADER)
        section = 0
        while done < target:
            section += 1
            chunk = [r"\pard\plain\s1\sb240\sa60\keepn\b\f1\fs32 Section %d\par" % section + "\n"]
            for _ in range(rng.randint(3, 8)):
                chunk.append(paragraph(rng))
            chunk.append(list_items(rng, rng.randint(1, 2)))
            chunk.append(r"\pard\plain\s2\sb120\sa60\keepn\b\i\f1\fs28 Details %d\par" % section + "\n")
            chunk.append(paragraph(rng))
            if section % 2 == 0:
                chunk.append(table(rng))
            text = "".join(chunk)
            f.write(text)
            done += len(text)
        f.write("}\n")


if __name__ == "__main__":
    main()
