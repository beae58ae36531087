#!/usr/bin/env python3
"""The devices beside the plain keyboard, in a real window: a level painted with the mouse in the
editor and then played in the game; on a French keyboard the magenta worm's keys by their place
while the name at the table is typed as the layout says; two virtual gamepads playing a round.

    e2e_devices.py --build BUILD
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The helpers shared with the tools: the headless twin, pictures, files and the programs' facts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from display import XConnection
from facts import FACTS
from failures import check, log
from files import EMPTY_ROWS, level_file, painted, scores_file, table_file, wait_file
from pictures import cell_box
from programs import Run
from rounds import wait_round_start

ZERO_TABLE = [(3, 0, "n1"), (3, 0, "n2"), (3, 0, "n3"), (3, 0, "n4"), (3, 0, "n5")]


def centre(cell):
    left, top, right, bottom = cell_box(*cell)
    return (left + right + 1) // 2, (top + bottom + 1) // 2


def shows(rows, cursor):
    """A condition on a screenshot: every playfield cell shows its tile for these rows, the two
    start cells their heads, and the cursor's cell something else (it is inverted)."""
    heads = dict(FACTS.starts)

    def condition(canvas):
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                tile = heads.get((x, y), FACTS.tiles[ch])
                left, top = cell_box(x, y)[:2]
                if canvas.has_tile(left, top, tile) == ((x, y) == cursor):
                    return False
        return True
    return condition


def paint_with_the_mouse_and_play_it(run):
    folder = run.game_folder(files={"vorpelix.scr": scores_file(1, 1),
                                    "vorpelix.top": table_file(ZERO_TABLE)})
    editor = run.start("vorpedit", [], folder)
    window = editor.wait_window()
    editor.wait_screen(shows(EMPTY_ROWS, (0, 0)), "the empty level")

    def at(cell, *actions):
        x, y = centre(cell)
        run.display.xdotool("mousemove", "--window", str(window), str(x), str(y), *actions)

    def drag(cells):
        at(cells[0], "mousedown", "1")
        for cell in cells[1:]:
            at(cell)
        run.display.xdotool("mouseup", "1")

    # Key 5 paints a block wall and becomes the current key; a click paints it elsewhere.
    editor.keys("5")
    at((10, 5), "click", "1")
    rows = painted(EMPTY_ROWS, {(0, 0): "#", (10, 5): "#"})
    editor.wait_screen(shows(rows, (10, 5)), "a wall painted by a click")

    # A drag along row 3 paints every cell passed but the magenta worm's start cell; a second
    # one goes down column 12 in a few long movements.
    drag([(1, 3), (4, 3), (8, 3)])
    rows = painted(rows, {(c, 3): "#" for c in range(1, 9) if c != 3})
    drag([(12, 8), (12, 12), (12, 16)])
    rows = painted(rows, {(12, r): "#" for r in range(8, 17)})
    editor.wait_screen(shows(rows, (12, 16)), "walls painted by dragging")

    # A right click only moves the cursor.
    at((20, 2), "click", "3")
    editor.wait_screen(shows(rows, (20, 2)), "the cursor moved by a right click")

    editor.keys("Escape", "1")
    editor.type("hiiri")
    editor.keys("Return")
    editor.type("Hiiren kentta")
    editor.keys("Return")
    wait_file(os.path.join(folder, "hiiri.vrx"), level_file(rows, "Hiiren kentta"), "the saved level")
    editor.keys("space", "Escape", "5")
    check(editor.wait_exit() == 0, "the editor ended")

    # The game plays the level: the walls are there, and the magenta worm dies against the first,
    # its head on its start cell.
    game = run.start("vorpelix", ["/K:hiiri", "/A"], folder)
    game.wait_window()
    canvas, _ = wait_round_start(game)
    check(canvas.has_tile(80 + 20 * 4, 20 * 3, "tileBlockWall"), "the painted wall in the game")
    game.keys("d")
    game.wait_screen(lambda c: c.has_tile(80 + 20 * 3, 20 * 3, "tileDeadHead"),
                     "the magenta worm dead on the painted wall")
    game.keys("Escape")
    check(game.wait_exit() == 0, "the game ended")


def french_keyboard_steers_by_place(run):
    if not shutil.which("setxkbmap"):
        log("skipped: setxkbmap not installed (x11-xkb-utils)")
        return
    folder = run.game_folder(levels=["avoin.vrx"],
                             files={"vorpelix.scr": scores_file(1, 1),
                                    "vorpelix.top": table_file(ZERO_TABLE)})
    subprocess.run(["setxkbmap", "-display", run.display.name, "fr"], check=True)
    try:
        game = run.start("vorpelix", ["/K:avoin", "/A"], folder)
        game.wait_window()
        wait_round_start(game)
        # X key codes are places: 25 is the key at the place of W (z on a French keyboard),
        # 116 the down arrow.
        with XConnection(run.display.name) as x:
            x.press_codes([25, 116], delay=0)
        game.wait_screen(lambda c: c.has_tile(80 + 20 * 3, 0, "tileDeadHead"),
                         "the magenta worm dead at the top", timeout=30)
        # Both results shown with a dead head: keys typed from here on reach the name prompt.
        game.wait_screen(lambda c: c.has_tile(100, 60, "tileDeadHead") and
                         c.has_tile(100, 140, "tileDeadHead"), "both worms' results", timeout=30)
        # The keys at the places of W, Q and A type z, a and q here.
        with XConnection(run.display.name) as x:
            x.press_codes([25, 24, 38, 36, 36])  # 36: ENTER
        expected = [(2, 1, "ei kukaan"), (1, 1, "zaq")] + ZERO_TABLE[:3]
        wait_file(os.path.join(folder, "vorpelix.top"), table_file(expected), "the table")
        game.keys("Escape")
        check(game.wait_exit() == 0, "the game ended")
    finally:
        subprocess.run(["setxkbmap", "-display", run.display.name, "us"], check=False)


def two_gamepads_play_a_round(run):
    tests = os.path.join(run.build, "sdl_host_tests")
    env = dict(run.display.env, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    result = subprocess.run([tests, "--gtest_filter=GamepadGame.*"], env=env, capture_output=True,
                            timeout=120)
    output = result.stdout.decode(errors="replace")
    check(result.returncode == 0 and "[  PASSED  ] 1 test" in output,
          f"the gamepad game in the real window: {output[-2000:]}")


if __name__ == "__main__":
    Run("devices", __doc__).main([paint_with_the_mouse_and_play_it, french_keyboard_steers_by_place,
                                  two_gamepads_play_a_round])
