#!/usr/bin/env python3
"""Render the tile text of common/tiles.txt to PNG pictures for looking at.

Usage: tools/preview_tiles.py [--build BUILD] [OUTDIR]   (default /tmp/vorpelix_preview)

Writes, under OUTDIR:
  tile_NN_<name>.png  every tile enlarged 12 times
  tiles.png           all 19 tiles side by side, enlarged 6 times
  title.png           with --build: the title picture at screen size (640 x 480), as the game
                      built there draws it (its headless twin, build/render_screens)
  title_x2.png        the same enlarged twice
  food_on_floor.png   with --build: the food, poop and wall tiles (and the magenta head on its
                      start cell) on the dark-grey floor as a round shows them, enlarged 4 times

Needs python3 and the `convert` tool of ImageMagick.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from tile_text import PALETTE, read_tile_text

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, width, height, attribute=0):
        self.width, self.height = width, height
        self.pixels = [[attribute] * width for _ in range(height)]

    def fill_box(self, x1, y1, x2, y2, attribute):
        for y in range(max(0, y1), min(self.height - 1, y2) + 1):
            for x in range(max(0, x1), min(self.width - 1, x2) + 1):
                self.pixels[y][x] = attribute

    def paste(self, x0, y0, tile):
        for dy, row in enumerate(tile):
            for dx, a in enumerate(row):
                if 0 <= x0 + dx < self.width and 0 <= y0 + dy < self.height:
                    self.pixels[y0 + dy][x0 + dx] = a

    def save(self, path, scale=1):
        ppm = path + ".ppm"
        with open(ppm, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(bytes(c for row in self.pixels for a in row for c in PALETTE[a]))
        args = ["convert", ppm]
        if scale != 1:
            args += ["-filter", "point", "-resize", "%d%%" % (scale * 100)]
        subprocess.run(args + [path], check=True)
        os.remove(ppm)


def tiles_of(text):
    """Each tile's rows of attributes, by name."""
    return {name: text.attributes(name) for name in text.names}


def title_picture(build, out):
    """The title as the game draws it: its headless twin's first screen in a game folder with
    running scores of 0."""
    from files import scores_file, table_file
    from twin import Twin

    root = tempfile.mkdtemp(prefix="vorpelix-preview-")
    try:
        folder = os.path.join(root, "folder")
        os.makedirs(folder)
        shutil.copy(os.path.join(HERE, "..", "levels", "avoin.vrx"), folder)
        with open(os.path.join(folder, "vorpelix.scr"), "wb") as f:
            f.write(scores_file(0, 0))
        with open(os.path.join(folder, "vorpelix.top"), "wb") as f:
            f.write(table_file([(3, 0, "ei kukaan")] * 5))
        title = Twin(os.path.abspath(build), root, "vorpelix", [], folder).picture(0)
        title.write_png(os.path.join(out, "title.png"))
        subprocess.run(["convert", os.path.join(out, "title.png"), "-filter", "point", "-resize",
                        "200%", os.path.join(out, "title_x2.png")], check=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def food_on_floor(build, out):
    """The items among walls on the floor: a corner of a level as a round starts on it."""
    from preview_level import round_start
    from files import level_file

    field = ["%%%%%%%%%%", "%........%", "%.1..2.&.%", "%........#", "%.3..4.!.#", "%.:......#",
             "##########"]
    rows = [row.ljust(24, ".") for row in field] + ["." * 24] * (24 - len(field))
    root = tempfile.mkdtemp(prefix="vorpelix-preview-")
    try:
        path = os.path.join(root, "lattia.vrx")
        with open(path, "wb") as f:
            f.write(level_file(rows, "Lattia"))
        picture = os.path.join(out, "food_on_floor.png")
        round_start(build, root, path).write_png(picture)
        subprocess.run(["convert", picture, "-crop", "200x140+80+0", "+repage", "-filter", "point",
                        "-resize", "400%", picture], check=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", help="a build folder, for the title picture")
    parser.add_argument("out", nargs="?", default="/tmp/vorpelix_preview")
    args = parser.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    text = read_tile_text()
    tiles = tiles_of(text)

    for k, name in enumerate(text.names):
        c = Canvas(20, 20)
        c.paste(0, 0, tiles[name])
        c.save(os.path.join(out, "tile_%02d_%s.png" % (k, name)), 12)

    sheet = Canvas(len(text.names) * 22 + 2, 24, 1)
    for k, name in enumerate(text.names):
        sheet.paste(2 + 22 * k, 2, tiles[name])
    sheet.save(os.path.join(out, "tiles.png"), 6)

    if args.build:
        title_picture(args.build, out)
        food_on_floor(args.build, out)
    print("pictures written to", out)


if __name__ == "__main__":
    main()
