#!/usr/bin/env python3
"""Writes every level map of the game as a Tiled TMX file.

    levelgen.py [--out DIR] [--check] [--only NAME ...]

DIR is the assets folder (default: assets/ of this repository); the maps go to DIR/Tile/ with
the shared tileset DIR/Tile/tiles.tsx. --check writes nothing and exits with 1 when a file on
disk differs from what would be written (so a hand edit or a stale map shows up). The level
descriptions are in levels.py; docs/levels.md explains them.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import levels  # noqa: E402
import tmxgen  # noqa: E402


def outputs():
    fronts, scenery, far = levels.everything()
    files = [("Tile/tiles.tsx", tmxgen.tileset_tsx())]
    for m in fronts + scenery + far:
        files.append((m.name, m.tmx()))
    return files


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="write the level maps")
    parser.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    parser.add_argument("--check", action="store_true", help="compare with the files on disk")
    parser.add_argument("--only", nargs="*", help="asset names to write (default: all)")
    args = parser.parse_args(argv)
    stale = 0
    written = 0
    for name, text in outputs():
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if args.check:
            print("out of date: " + name)
            stale += 1
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)
        written += 1
    if args.check:
        return 1 if stale else 0
    print("levelgen: %d file(s) written" % written)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
