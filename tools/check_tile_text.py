#!/usr/bin/env python3
"""Check the tile text of common/tiles.txt.

Every tile row must be 20 letters "a".."p", every title row 32 characters, and the tiles whose
pixels are fixed (worm heads and bodies, the block wall, the empty floor, the dead worm and the
hole) must match their pictures letter for letter. Exits non-zero on the first kind of problem.
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tile_text import read_tile_text  # noqa: E402

HEAD_LEFT = """
iiiiaaaaaaaaaaaaiiii iiaafnnnnnnnnnnfaaii iafnnnnnnnnnnnnnnfai afnnfaafnnnnfaafnnfa
annfahhafnnfahhafnfa annahpphannahpphanfa annaiahpannaiahpanfa annahiapannahiapanfa
annaiaapannaiaapanfa annaaaahannaaaahanfa annfaaaafnnfaaaafnfa annnfaafnnnnfaafnnfa
annnnnnnnnnnnnnnnnfa annnnnnnnnnnnnnnnnfa annnnnnnnnnnnnnnnnfa annnnnnnnnnnnnnnnnfa
afnnnnnnnnnnnnnnnnfa iafnnnnnnnnnnnnnnfai iiaaffffffffffffaaii iiiiaaaaaaaaaaaaiiii
""".split()

HEAD_RIGHT = list(HEAD_LEFT)
HEAD_RIGHT[6:10] = """
annaphaiannaphaianfa annapahiannapahianfa annapaiaannapaiaanfa annahaaaannahaaaanfa
""".split()

BODY = (["iiiiiiiiiiiiiiiiiiii", "iiiiiaaaaaaaaaaiiiii", "iiiaafnnnnnnnnfaaiii",
         "iiafnnnnnnnnnnnnfaii", "iafnnnnnnnnnnnnnnfai"] + ["iannnnnnnnnnnnnnnfai"] * 10 +
        ["iafnnnnnnnnnnnnnnfai", "iiafnnnnnnnnnnnnfaii", "iiiaaffffffffffaaiii",
         "iiiiiaaaaaaaaaaiiiii", "iiiiiiiiiiiiiiiiiiii"])

BLOCK_WALL = (["aaaaaaaaaaaaaaaaaaaa", "apppppppppppppppppha"] + ["aphhhhhhhhhhhhhhhhia"] * 16 +
              ["ahiiiiiiiiiiiiiiiiia", "aaaaaaaaaaaaaaaaaaaa"])

HOLE = (["iiiiiihhhhhhhhiiiiii", "iiiihhiaaaaaaihhiiii", "iiihiaaaaaaaaaaihiii",
         "iihiaaaaaaaaaaaaihii", "iihaaaaaaaaaaaaaahii", "ihiaaaaaaaaaaaaaaihi"] +
        ["ihaaaaaaaaaaaaaaaahi"] * 11 +
        ["ihhhhhhhhhhhhhhhhhhi", "iiiiiiiiiiiiiiiiiiii", "iiiiiiiiiiiiiiiiiiii"])

DEAD_EYES = """
ahhiahhaihhiaaaaihia ahhahpphahhaahahahia ahhaphaiahhaaiapahia ahhapahiahhaaaapahia
ahhapaiaahhaiahpahia ahhahaaaahhahpphahia ahhiaaaaihhiahhaihia
""".split()


def recolour(tile, mapping):
    return ["".join(mapping.get(c, c) for c in row) for row in tile]


def expected_tiles():
    cyan = {"n": "l", "f": "d"}
    grey = {"n": "h", "f": "i"}
    cyan_left = recolour(HEAD_LEFT, cyan)
    cyan_left[1] = cyan_left[1][:4] + "l" + cyan_left[1][5:]
    dead_head = recolour(HEAD_RIGHT, grey)
    dead_head[4:11] = DEAD_EYES
    return {
        "tileMagentaHeadLeft": HEAD_LEFT, "tileMagentaHeadRight": HEAD_RIGHT,
        "tileMagentaBody": BODY, "tileCyanHeadLeft": cyan_left,
        "tileCyanHeadRight": recolour(HEAD_RIGHT, cyan), "tileCyanBody": recolour(BODY, cyan),
        "tileBlockWall": BLOCK_WALL, "tileEmpty": ["i" * 20] * 20, "tileDeadHead": dead_head,
        "tileDeadBody": recolour(BODY, grey), "tileHole": HOLE,
    }


def main():
    try:
        text = read_tile_text()
    except ValueError as error:
        sys.exit(str(error))
    problems = []
    if len(text.names) != 19:
        problems.append("expected 19 tiles, found %d" % len(text.names))
    for name in text.names:
        for r, row in enumerate(text.rows[name]):
            if len(row) != 20 or any(c < "a" or c > "p" for c in row):
                problems.append("%s row %d is not 20 letters a-p: %r" % (name, r, row))
    for y, row in enumerate(text.title):
        if len(row) != 32:
            problems.append("title row %d is %d characters long" % (y, len(row)))
        elif any(c not in ".1234&#%!:AaBb" for c in row):
            problems.append("title row %d has a character that draws no tile: %r" % (y, row))
    for name, tile in expected_tiles().items():
        got = text.rows.get(name)
        for r in range(20):
            if got is None or got[r] != tile[r]:
                problems.append("%s row %d: %r, expected %r"
                                % (name, r, got and got[r], tile[r]))
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print("tile text OK: 19 tiles, 24 title rows, the fixed tiles match")


if __name__ == "__main__":
    main()
