#!/usr/bin/env python3
"""The level editor in a real window: painting with the digits, paint mode, the menu with its
shrunk picture, saving, opening, a file that does not exist, and quitting; the saved file byte
for byte.

    e2e_editor.py --build BUILD [--screenshots [DIR]]
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The helpers shared with the tools: the headless twin, pictures, files and the programs' facts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from failures import check, log
from files import EMPTY_ROWS, folder_files, level_file, painted
from programs import Run
from twin import Twin


def paint_save_open_and_quit(run):
    folder = run.game_folder(levels=["metsa.vrx"])
    forest_bytes = open(os.path.join(folder, "metsa.vrx"), "rb").read()
    editor = run.start("vorpedit", [], folder)
    editor.wait_window()
    editor.wait_expected("empty level with the cursor at (0, 0)")

    # The digits paint at once: 5 a block wall, 1 food 1.
    editor.keys("5", "Right", "1")
    rows = painted(EMPTY_ROWS, {(0, 0): "#", (1, 0): "1"})
    editor.wait_expected("a block wall and food 1 painted")

    # Paint mode: every move paints the current key; a digit paints and becomes the current key;
    # the magenta worm's start cell (3, 3) is never painted.
    editor.keys("space", "Down", "Down", "Down")
    rows = painted(rows, {(1, 1): "1", (1, 2): "1", (1, 3): "1"})
    editor.wait_expected("paint mode painting food 1")
    editor.keys("6", "Right", "Right", "Right", "space", "Right")
    rows = painted(rows, {(1, 3): "%", (2, 3): "%", (4, 3): "%"})
    editor.wait_expected("bricks painted around the start cell")

    # The menu: the playfield shrunk to the top left, then saving under a name of ten letters,
    # which keeps its first eight.
    editor.keys("Escape")
    editor.wait_expected("the menu over the shrunk playfield")
    editor.keys("1")
    editor.wait_expected("the file name prompt")
    editor.type("uusikentta")
    editor.keys("Return")
    editor.wait_expected("the level name prompt")
    editor.type("Testikentt\u00e4")
    editor.keys("Return")
    editor.wait_expected("the message that the level is saved")
    expected_file = level_file(rows, "Testikentt\u00e4")
    check(open(os.path.join(folder, "uusikent.vrx"), "rb").read() == expected_file, "uusikent.vrx as saved")
    editor.keys("space")
    editor.wait_expected("the painted level back after saving")

    # Opening a file: the list of level files, the name, the level on screen.
    editor.keys("Escape")
    editor.wait_expected("the menu with the level's new name")
    editor.keys("2")
    editor.wait_expected("the file list and the open prompt")
    editor.type("metsa")
    editor.keys("Return")
    forest = editor.wait_expected("metsa.vrx opened")
    run.picture(forest, "editor.png")

    # A file that does not exist: a message, a key, and the level stays.
    editor.keys("Escape")
    editor.wait_expected("the menu with the forest's name")
    editor.keys("2")
    editor.wait_expected("the open prompt again")
    editor.type("puuttuu")
    editor.keys("Return")
    editor.wait_expected("the message that the file cannot be opened")
    editor.keys("space")
    editor.wait_expected("the forest still there")

    # ESC, then 5 in the menu ends the editor.
    editor.keys("Escape")
    editor.wait_expected("the menu once more")
    editor.keys("5")
    status = editor.wait_exit()
    check(status == 0, f"exit status {status} after 5 in the menu")
    # The file that could not be opened, and why, is the one line on stderr.
    check(editor.stderr() == "vorpedit: level file 'puuttuu.vrx': cannot open it: No such file or directory\n",
          f"messages on stderr: {editor.stderr()!r}")
    files = folder_files(folder)
    check(sorted(files) == ["metsa.vrx", "uusikent.vrx"], f"files left: {sorted(files)}")
    check(files["uusikent.vrx"] == expected_file, "uusikent.vrx changed")
    check(files["metsa.vrx"] == forest_bytes, "metsa.vrx changed")
    log(f"saved {len(expected_file)} bytes")


def finnish_twin_of(program, root):
    """The same run as `program`'s twin, with the texts left in Finnish."""
    twin = program.twin
    finnish = Twin(twin.build, root, twin.name, twin.args, program.folder, language="fi")
    finnish.batches = [list(batch) for batch in twin.batches]
    return finnish


def in_english(run):
    folder = run.game_folder(levels=["metsa.vrx"])
    editor = run.start("vorpedit", [], folder, env={"VORPELIX_LANGUAGE": "en"})
    editor.wait_window()
    editor.wait_expected("the English panel")
    editor.keys("space")
    editor.wait_expected("the English paint mode indicator")
    editor.keys("space", "Escape")
    menu = editor.wait_expected("the English menu")
    finnish = finnish_twin_of(editor, os.path.join(run.root, "finnish-twin"))
    check(not menu.same(finnish.picture(editor.twin.stop()), 0, 256, 639, 383),
          "the menu's texts are not the Finnish ones")
    editor.keys("1")
    editor.wait_expected("the English file name prompt")
    editor.type("english")
    editor.keys("Return")
    editor.type("Forest")
    editor.keys("Return")
    editor.wait_expected("the English message that the level is saved")
    editor.keys("space", "Escape", "2")
    editor.wait_expected("the English open prompt below the file list")
    editor.type("puuttuu")
    editor.keys("Return")
    editor.wait_expected("the English message that the file cannot be opened")
    editor.keys("space", "Escape", "5")
    status = editor.wait_exit()
    check(status == 0, f"exit status {status} after 5 in the English menu")
    check(folder_files(folder)["english.vrx"] == level_file(EMPTY_ROWS, "Forest"), "english.vrx as saved")


if __name__ == "__main__":
    Run("editor", __doc__).main([paint_save_open_and_quit, in_english])
