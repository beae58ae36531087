#!/usr/bin/env python3
"""The level editor in a real window: painting with the digits, paint mode, the menu with its
shrunk picture, saving, opening, a file that does not exist, and quitting; the saved file byte
for byte.

    e2e_editor.py --build BUILD [--screenshots [DIR]]
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from e2elib import (EMPTY_ROWS, Run, check, folder_files, level_file, log, read_level_rows,
                    editor_menu, editor_screen)

SAVE_FILE_PROMPT = "anna kentt\u00e4tiedostolle nimi (enint. 8 merkki\u00e4): "
SAVE_TITLE_PROMPT = "anna kent\u00e4lle nimi (enint. 24 merkki\u00e4):"
OPEN_PROMPT = "avattavan kentt\u00e4tiedoston nimi (enint. 8 merkki\u00e4): "


def painted(rows, cells):
    rows = [list(r) for r in rows]
    for (x, y), ch in cells.items():
        rows[y][x] = ch
    return ["".join(r) for r in rows]


def file_list(canvas, names, row):
    """The file list as the editor prints it: 16 columns a name, five names a row."""
    for i in range(0, len(names), 5):
        line = "".join(n.ljust(16) if len(n) < 16 else n + " " for n in names[i:i + 5])
        canvas.text(row + i // 5, 1, line, 7)
    return row + (len(names) + 4) // 5


def paint_save_open_and_quit(run):
    folder = run.game_folder(levels=["metsa.vrx"])
    forest_rows, forest_title = read_level_rows(os.path.join(folder, "metsa.vrx"))
    forest_bytes = open(os.path.join(folder, "metsa.vrx"), "rb").read()
    editor = run.start("vorpedit", [], folder)
    editor.wait_window()
    editor.wait_picture(editor_screen(EMPTY_ROWS, cursor=(0, 0)), "empty level with the cursor at (0, 0)")

    # The digits paint at once: 5 a block wall, 1 food 1.
    editor.keys("5", "Right", "1")
    rows = painted(EMPTY_ROWS, {(0, 0): "#", (1, 0): "1"})
    editor.wait_picture(editor_screen(rows, cursor=(1, 0)), "a block wall and food 1 painted")

    # Paint mode: every move paints the current key; a digit paints and becomes the current key;
    # the magenta worm's start cell (3, 3) is never painted.
    editor.keys("space", "Down", "Down", "Down")
    rows = painted(rows, {(1, 1): "1", (1, 2): "1", (1, 3): "1"})
    editor.wait_picture(editor_screen(rows, cursor=(1, 3), paint_mode=True), "paint mode painting food 1")
    editor.keys("6", "Right", "Right", "Right", "space", "Right")
    rows = painted(rows, {(1, 3): "%", (2, 3): "%", (4, 3): "%"})
    editor.wait_picture(editor_screen(rows, cursor=(5, 3)), "bricks painted around the start cell")

    # The menu: the playfield shrunk to the top left, then saving under a name of ten letters,
    # which keeps its first eight.
    editor.keys("Escape")
    menu = editor_menu(rows)
    editor.wait_picture(menu, "the menu over the shrunk playfield")
    editor.keys("1")
    editor.wait_picture(menu.copy().text(25, 1, SAVE_FILE_PROMPT, 7), "the file name prompt")
    editor.type("uusikentta")
    editor.keys("Return")
    editor.wait_picture(menu.copy().text(25, 1, SAVE_FILE_PROMPT + "uusikentta", 7)
                        .text(26, 1, SAVE_TITLE_PROMPT, 7), "the level name prompt")
    editor.type("Testikentt\u00e4")
    editor.keys("Return")
    saved = (menu.copy().text(25, 1, SAVE_FILE_PROMPT + "uusikentta", 7).text(26, 1, SAVE_TITLE_PROMPT, 7)
             .text(27, 1, "Testikentt\u00e4", 7).text(28, 1, "tallennettu nimell\u00e4 uusikent.vrx.", 7))
    editor.wait_picture(saved, "the message that the level is saved")
    expected_file = level_file(rows, "Testikentt\u00e4")
    check(open(os.path.join(folder, "uusikent.vrx"), "rb").read() == expected_file, "uusikent.vrx as saved")
    editor.keys("space")
    editor.wait_picture(editor_screen(rows, cursor=(5, 3)), "the painted level back after saving")

    # Opening a file: the list of level files, the name, the level on screen.
    editor.keys("Escape")
    menu = editor_menu(rows, "Testikentt\u00e4")
    editor.wait_picture(menu, "the menu with the level's new name")
    editor.keys("2")
    asking = menu.copy()
    prompt_row = file_list(asking, ["metsa.vrx", "uusikent.vrx"], 25)
    asking.text(prompt_row, 1, OPEN_PROMPT, 7)
    editor.wait_picture(asking, "the file list and the open prompt")
    editor.type("metsa")
    editor.keys("Return")
    forest = editor.wait_picture(editor_screen(forest_rows, cursor=(5, 3)), "metsa.vrx opened")
    run.picture(forest, "editor.png")

    # A file that does not exist: a message, a key, and the level stays.
    editor.keys("Escape")
    menu = editor_menu(forest_rows, forest_title)
    editor.wait_picture(menu, "the menu with the forest's name")
    editor.keys("2")
    asking_forest = menu.copy()
    file_list(asking_forest, ["metsa.vrx", "uusikent.vrx"], 25)
    asking_forest.text(prompt_row, 1, OPEN_PROMPT, 7)
    editor.wait_picture(asking_forest, "the open prompt again")
    editor.type("puuttuu")
    editor.keys("Return")
    editor.wait_picture(asking_forest.copy().text(prompt_row, 1, OPEN_PROMPT + "puuttuu", 7)
                        .text(prompt_row + 1, 1, "tiedostoa puuttuu.vrx ei voi avata.", 7),
                        "the message that the file cannot be opened")
    editor.keys("space")
    editor.wait_picture(editor_screen(forest_rows, cursor=(5, 3)), "the forest still there")

    # ESC, then 5 in the menu ends the editor.
    editor.keys("Escape")
    editor.wait_picture(editor_menu(forest_rows, forest_title), "the menu once more")
    editor.keys("5")
    status = editor.wait_exit()
    check(status == 0, f"exit status {status} after 5 in the menu")
    check(editor.stderr() == "", f"messages on stderr: {editor.stderr()!r}")
    files = folder_files(folder)
    check(sorted(files) == ["metsa.vrx", "uusikent.vrx"], f"files left: {sorted(files)}")
    check(files["uusikent.vrx"] == expected_file, "uusikent.vrx changed")
    check(files["metsa.vrx"] == forest_bytes, "metsa.vrx changed")
    log(f"saved {len(expected_file)} bytes")


if __name__ == "__main__":
    Run("editor", __doc__).main([paint_save_open_and_quit])
