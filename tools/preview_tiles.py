#!/usr/bin/env python3
"""Render the tile text of common/tiles.txt to PNG pictures for looking at.

Usage: tools/preview_tiles.py [OUTDIR]   (default /tmp/vorpelix_preview)

Writes, under OUTDIR:
  tile_NN_<name>.png  every tile enlarged 12 times
  tiles.png           all 19 tiles side by side, enlarged 6 times
  food_on_floor.png   the food, poop and wall tiles as they sit on the dark-grey floor
  title.png           the title picture at screen size (640 x 480)
  title_x2.png        the title picture enlarged twice

Needs python3 and the `convert` tool of ImageMagick.
"""
import os
import subprocess
import sys

from tile_text import PALETTE, read_tile_text

# Title characters and the tile each one draws; anything else leaves the grey floor.
TITLE_TILES = {
    "1": "tileFood1", "2": "tileFood2", "3": "tileFood3", "4": "tileFood4", "&": "tilePoop",
    "#": "tileBlockWall", "%": "tileBrickWall", "!": "tileTreeWall", ":": "tileRockWall",
    "A": "tileMagentaHeadRight", "a": "tileMagentaBody", "B": "tileCyanHeadLeft", "b": "tileCyanBody",
}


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


def title_canvas(tiles, title_rows):
    canvas = Canvas(640, 480, 8)
    for x in range(32):
        for y in range(24):
            ch = title_rows[y][x]
            if ch not in TITLE_TILES:
                continue
            canvas.paste(20 * x, 20 * y, tiles[TITLE_TILES[ch]])
            if ch in "#%":
                canvas.fill_box(20 * x + 4, 20 * y + 20, 20 * x + 23, 20 * y + 23, 0)
                canvas.fill_box(20 * x + 20, 20 * y + 4, 20 * x + 23, 20 * y + 23, 0)
    return canvas


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/vorpelix_preview"
    os.makedirs(out, exist_ok=True)
    text = read_tile_text()
    tiles = tiles_of(text)
    title_rows = text.title

    for k, name in enumerate(text.names):
        c = Canvas(20, 20)
        c.paste(0, 0, tiles[name])
        c.save(os.path.join(out, "tile_%02d_%s.png" % (k, name)), 12)

    sheet = Canvas(len(text.names) * 22 + 2, 24, 1)
    for k, name in enumerate(text.names):
        sheet.paste(2 + 22 * k, 2, tiles[name])
    sheet.save(os.path.join(out, "tiles.png"), 6)

    # A small playfield: the items among walls on the floor, at 4 times size.
    field = [
        "%%%%%%%%%%",
        "%........%",
        "%.1..2.&.%",
        "%........#",
        "%.3..4.!.#",
        "%.:......#",
        "##########",
    ]
    floor = Canvas(200, 140, 8)
    for y, line in enumerate(field):
        for x, ch in enumerate(line):
            if ch in TITLE_TILES:
                floor.paste(20 * x, 20 * y, tiles[TITLE_TILES[ch]])
    floor.save(os.path.join(out, "food_on_floor.png"), 4)

    title = title_canvas(tiles, title_rows)
    title.save(os.path.join(out, "title.png"))
    title.save(os.path.join(out, "title_x2.png"), 2)
    print("pictures written to", out)


if __name__ == "__main__":
    main()
