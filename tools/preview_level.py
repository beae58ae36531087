#!/usr/bin/env python3
"""Render level files as the game shows them, to PNG pictures for looking at.

Usage: tools/preview_level.py --build BUILD [-o OUTDIR] [LEVEL.vrx ...]
  (default: every levels/*.vrx, into /tmp/vorpelix_levels)

Writes OUTDIR/<file>.png for each level: the 24 x 24 playfield as a round starts on it, both
worms' heads on their start cells, without the first item (the game built in BUILD, played by
its headless twin, build/render_screens), and OUTDIR/all.png, every level side by side with its
file and level name under it.

Needs python3 and the `convert` and `montage` tools of ImageMagick.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "..", "levels")
from files import scores_file, table_file  # noqa: E402
from twin import Twin  # noqa: E402


def read_level(path):
    """The 24 rows and the name of a level file (code page 437 bytes)."""
    lines = open(path, "rb").read().decode("cp437").split("\r\n")
    return lines[:24], lines[24].strip('"')


def round_start(build, root, path):
    """The round's first screen on the level, without its item; running scores that are not 0
    skip the title."""
    folder = os.path.join(root, "folder")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(path, folder)
    with open(os.path.join(folder, "vorpelix.scr"), "wb") as f:
        f.write(scores_file(1, 1))
    with open(os.path.join(folder, "vorpelix.top"), "wb") as f:
        f.write(table_file([(3, 0, "ei kukaan")] * 5))
    name = os.path.splitext(os.path.basename(path))[0]
    twin = Twin(os.path.abspath(build), root, "vorpelix", ["/K:" + name], folder)
    return twin.round_start_without_item()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="a build folder with render_screens")
    parser.add_argument("-o", "--out", default="/tmp/vorpelix_levels")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or sorted(glob.glob(os.path.join(LEVELS, "*.vrx")))
    os.makedirs(args.out, exist_ok=True)
    root = tempfile.mkdtemp(prefix="vorpelix-levels-")
    pictures = []
    for path in files:
        _, name = read_level(path)
        base = os.path.splitext(os.path.basename(path))[0]
        picture = os.path.join(args.out, base + ".png")
        round_start(args.build, root, path).write_png(picture)
        subprocess.run(["convert", picture, "-crop", "480x480+80+0", "+repage", picture], check=True)
        pictures += ["-label", "%s  %s" % (os.path.basename(path), name), picture]
        print(picture, "-", name)
    if pictures:
        sheet = os.path.join(args.out, "all.png")
        subprocess.run(["montage"] + pictures + ["-tile", "4x", "-geometry", "240x240+6+6",
                                                 "-pointsize", "14", sheet], check=True)
        print(sheet)
    shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
