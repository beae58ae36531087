"""What the programs say of themselves, read from the built headless twin (`render_screens
facts`): the screen's and the playfield's geometry, the worms' start cells and the tiles shown
on them, and the level characters. The Python tools and tests take these facts from the build
named by their --build option instead of writing them down again.
"""
import json
import os
import subprocess
import sys

from tile_text import read_tile_text


class Facts:
    def __init__(self, data, tile_names):
        self.width, self.height = data["screen"]
        field = data["field"]
        self.field_left, self.cell, self.cells = field["left"], field["cell"], field["cells"]
        self.field_right = self.field_left + self.cell * self.cells  # the first column right of it
        # [((x, y), tile name)], magenta first
        self.starts = [((x, y), tile_names[tile]) for x, y, tile in data["starts"]]
        self.tiles = {c: tile_names[tile] for c, tile, _, _ in data["legend"]}
        self.paint_keys = {c: key for c, _, key, _ in data["legend"]}
        self.passable = {c for c, _, _, passable in data["legend"] if passable}


def build_folder(argv=None):
    """The build folder that the command line names with --build BUILD."""
    argv = sys.argv if argv is None else argv
    for i, arg in enumerate(argv):
        if arg == "--build" and i + 1 < len(argv):
            return argv[i + 1]
        if arg.startswith("--build="):
            return arg.split("=", 1)[1]
    sys.exit(f"{os.path.basename(argv[0])}: --build BUILD is needed, a build folder with render_screens")


def read_facts(build):
    result = subprocess.run([os.path.join(os.path.abspath(build), "render_screens"), "facts"],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        sys.exit(f"render_screens facts failed: {result.stderr.strip()}")
    return Facts(json.loads(result.stdout), read_tile_text().names)


FACTS = read_facts(build_folder())
