#!/usr/bin/env python3
"""Render level files with the game's tiles to PNG pictures for looking at.

Usage: tools/preview_level.py [-o OUTDIR] [LEVEL.vrx ...]
  (default: every levels/*.vrx, into /tmp/vorpelix_levels)

Writes OUTDIR/<file>.png for each level: the 24 x 24 playfield at 20 pixels per cell, with the
magenta worm's head on (3, 3) and the cyan worm's on (20, 20) as a round starts, and
OUTDIR/all.png, every level side by side with its file and level name under it.

Needs python3 and the `convert` and `montage` tools of ImageMagick.
"""
import argparse
import glob
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from preview_tiles import Canvas, tiles_of
from tile_text import LEVEL_TILES, read_tile_text

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "..", "levels")


def read_level(path):
    """The 24 rows and the name of a level file (code page 437 bytes)."""
    lines = open(path, "rb").read().decode("cp437").split("\r\n")
    return lines[:24], lines[24].strip('"')


def level_canvas(tiles, rows):
    canvas = Canvas(480, 480, 8)
    for y, row in enumerate(rows[:24]):
        for x, ch in enumerate(row[:24]):
            if ch in LEVEL_TILES:
                canvas.paste(20 * x, 20 * y, tiles[LEVEL_TILES[ch]])
    canvas.paste(60, 60, tiles["tileMagentaHeadRight"])
    canvas.paste(400, 400, tiles["tileCyanHeadLeft"])
    return canvas


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--out", default="/tmp/vorpelix_levels")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or sorted(glob.glob(os.path.join(LEVELS, "*.vrx")))
    os.makedirs(args.out, exist_ok=True)
    tiles = tiles_of(read_tile_text())
    pictures = []
    for path in files:
        rows, name = read_level(path)
        base = os.path.splitext(os.path.basename(path))[0]
        picture = os.path.join(args.out, base + ".png")
        level_canvas(tiles, rows).save(picture)
        pictures += ["-label", "%s  %s" % (os.path.basename(path), name), picture]
        print(picture, "-", name)
    if pictures:
        sheet = os.path.join(args.out, "all.png")
        subprocess.run(["montage"] + pictures + ["-tile", "4x", "-geometry", "240x240+6+6",
                                                 "-pointsize", "14", sheet], check=True)
        print(sheet)


if __name__ == "__main__":
    main()
