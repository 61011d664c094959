#!/usr/bin/env python3
"""Writes a deterministic tree of source-like text files for the search benchmark.

usage: gen_tree.py FOLDER MEGABYTES
"""
import os
import random
import sys


def main():
    root, megabytes = sys.argv[1], int(sys.argv[2])
    rng = random.Random(2026)
    words = ("int char return static const void struct if else for while the value buffer size count "
             "index result error status file path name line text data node list item table printf "
             "memcpy Ärger naïve Größe").split()
    lines = []
    for _ in range(20000):
        indent = " " * (4 * rng.randrange(4))
        line = indent + " ".join(rng.choice(words) for _ in range(rng.randrange(2, 14)))
        if rng.randrange(500) == 0:
            line += " /* rare_Needle */"
        lines.append((line + "\n").encode())
    target = megabytes * 1024 * 1024
    written = 0
    n = 0
    while written < target:
        folder = os.path.join(root, "d%02d" % (n % 40), "s%d" % (n % 7))
        os.makedirs(folder, exist_ok=True)
        size = rng.choice((2, 8, 20, 60, 150, 400)) * 1024
        chunk = bytearray()
        while len(chunk) < size:
            chunk += lines[rng.randrange(len(lines))]
        with open(os.path.join(folder, "f%06d.c" % n), "wb") as f:
            f.write(chunk)
        written += len(chunk)
        n += 1
    print("%s: %d files, %d MB" % (root, n, written // (1024 * 1024)))


if __name__ == "__main__":
    main()
