#!/usr/bin/env python3
"""Check the tile text of common/tileText.cpp.

Every tile row must be 20 letters "a".."p", every title row 32 characters, and the tiles whose
pixels are fixed (worm heads and bodies, the block wall, the empty floor, the dead worm and the
hole) must match their pictures letter for letter. Exits non-zero on the first kind of problem.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from preview_tiles import TILE_NAMES, read_rows  # noqa: E402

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
        0: HEAD_LEFT, 1: HEAD_RIGHT, 2: BODY, 3: cyan_left, 4: recolour(HEAD_RIGHT, cyan),
        5: recolour(BODY, cyan), 6: BLOCK_WALL, 12: ["i" * 20] * 20, 13: dead_head,
        15: recolour(BODY, grey), 18: HOLE,
    }


def main():
    rows = read_rows()
    problems = []
    if len(rows) != 19 * 20 + 24:
        problems.append("expected 404 rows, found %d" % len(rows))
    for r, row in enumerate(rows[:380]):
        if len(row) != 20 or any(c < "a" or c > "p" for c in row):
            problems.append("tile row %d (tile %d, row %d) is not 20 letters a-p: %r"
                            % (r, r // 20, r % 20, row))
    for y, row in enumerate(rows[380:]):
        if len(row) != 32:
            problems.append("title row %d is %d characters long" % (y, len(row)))
        elif any(c not in ".1234&#%!:AaBb" for c in row):
            problems.append("title row %d has a character that draws no tile: %r" % (y, row))
    for k, tile in expected_tiles().items():
        for r in range(20):
            got = rows[20 * k + r] if 20 * k + r < len(rows) else None
            if got != tile[r]:
                problems.append("%s row %d: %r, expected %r" % (TILE_NAMES[k], r, got, tile[r]))
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print("tile text OK: 380 tile rows, 24 title rows, the fixed tiles match")


if __name__ == "__main__":
    main()
