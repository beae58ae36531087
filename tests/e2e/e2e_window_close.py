#!/usr/bin/env python3
"""The window closed at every stage, the way a window manager closes it (WM_DELETE_WINDOW): the
title, play, the round end, the name entry, and in the editor the editing screen, the menu, the
save dialogue and its last message. Each time the program must end at once with status 0 and no
message (but the line that names where an unsaved level is kept), and every file must be either
as it was or written whole, with no temporary file left.

    e2e_window_close.py --build BUILD
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from failures import check, log
from editing import OLD_ROWS, old_level_folder, save_through_menu
from files import folder_files, level_file, painted, scores_file, table_file
from programs import Run
from rounds import steer_both_off_the_edge, wait_round_start

HIGH_TABLE = [(3, 50, "Mato Matikainen"), (3, 40, "Liisa Lierola"), (3, 30, "Kastemato"),
              (3, 20, "Onni Onkimato"), (3, 10, "ei kukaan")]
LOW_TABLE = [(3, 2, "Vanha Mato"), (3, 2, "Liero"), (3, 1, "Kastemato"), (3, 1, "Onni"),
             (3, 0, "ei kukaan")]


def close_and_check(run, program, folder, before, allowed, said=""):
    """Closes the window; the program must end within 5 s with status 0 and `said` on stderr.
    Afterwards each file of `before` is unchanged or holds one of its `allowed` contents, and
    no other file has appeared."""
    program.close_window()
    closed = time.monotonic()
    status = program.wait_exit(timeout=20)
    took = time.monotonic() - closed
    log(f"ended {took:.2f} s after the close, status {status}")
    check(status == 0, f"exit status {status} after the window was closed")
    check(took < 5, f"{took:.1f} s from the close to the end")
    check(program.stderr() == said, f"stderr is {program.stderr()!r}, not {said!r}")
    after = folder_files(folder)
    extra = sorted(set(after) - set(before) - set(allowed))
    check(not extra, f"files left behind: {extra}")
    for name in sorted(set(before) | set(allowed)):
        options = ([before[name]] if name in before else []) + allowed.get(name, [])
        check(after.get(name) in options, f"{name} holds {after.get(name)!r}, not one of {options!r}")
        if name in before and after.get(name) != before[name]:
            log(f"{name} was written whole")


def game_folder(run, scr, table):
    return run.game_folder(levels=["avoin.vrx"], files={"vorpelix.scr": scores_file(*scr),
                                                        "vorpelix.top": table_file(table)})


def game_title(run):
    folder = game_folder(run, (0, 0), HIGH_TABLE)
    before = folder_files(folder)
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    game.wait_expected("complete title picture")
    close_and_check(run, game, folder, before, {})


def game_title_being_drawn(run):
    folder = game_folder(run, (0, 0), HIGH_TABLE)
    before = folder_files(folder)
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    title = game.expected()
    # The picture grows column by column over 1.6 s: close once the first columns are there
    # (on a very slow machine the shot may come only when it is complete; that is said).
    shown = game.wait_screen(lambda c: c.same(title, 0, 0, 59, 479), "the title picture being drawn")
    log("closed while the title was being drawn" if not shown.same(title) else
        "the title was complete before it could be closed half-drawn")
    close_and_check(run, game, folder, before, {})


def game_play(run):
    folder = game_folder(run, (3, 4), HIGH_TABLE)
    before = folder_files(folder)
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    wait_round_start(game)
    game.press_together("d")
    game.wait_screen(lambda c: not c.has_tile(140, 60, "tileMagentaHeadRight"), "the magenta worm moving")
    close_and_check(run, game, folder, before, {"vorpelix.scr": [scores_file(0, 0)]})


def both_dead(run, scr, table):
    folder = game_folder(run, scr, table)
    before = folder_files(folder)
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    _, item = wait_round_start(game)
    steer_both_off_the_edge(game, item)
    return game, folder, before


def game_both_just_dead(run):
    # Closed in the pause after the last step, before the round end writes anything.
    game, folder, before = both_dead(run, (3, 4), HIGH_TABLE)

    def dead(c):
        return (any(c.cell_tile(x, y, ["tileDeadHead"]) for x, y in ((3, 0), (0, 3))) and
                any(c.cell_tile(x, y, ["tileDeadHead"]) for x, y in ((20, 23), (23, 20))))

    game.wait_screen(dead, "both dead heads on the playfield")
    close_and_check(run, game, folder, before, {"vorpelix.scr": [scores_file(0, 0)],
                                                "vorpelix.top": [table_file(HIGH_TABLE)]})


def game_round_end(run):
    # Running scores 3 and 4, both worms die without eating: totals 3 and 4, too low for the
    # table; the round end waits for ENTER or ESC.
    game, folder, before = both_dead(run, (3, 4), HIGH_TABLE)
    game.wait_expected("round end without a name to ask", timeout=60)
    close_and_check(run, game, folder, before, {"vorpelix.scr": [scores_file(0, 0)],
                                                "vorpelix.top": [table_file(HIGH_TABLE)]})


def game_name_entry(run):
    # Totals 3 and 4 enter the table; the cyan worm, with more, is asked first.
    game, folder, before = both_dead(run, (3, 4), LOW_TABLE)
    game.wait_expected("the cyan worm's name asked for", timeout=60)
    game.type("Kesk")
    game.wait_expected("half a name typed")
    whole = [table_file([(2, 4, name)] + LOW_TABLE[:4]) for name in ("Kesk", "ei kukaan")]
    close_and_check(run, game, folder, before, {"vorpelix.scr": [scores_file(0, 0)],
                                                "vorpelix.top": whole})


def editor_editing(run):
    folder = old_level_folder(run)
    before = folder_files(folder)
    editor = run.start("vorpedit", ["vanha"], folder)
    editor.wait_window()
    editor.keys("Down", "5")
    editor.wait_expected("vanha.vrx opened and painted")
    # The unsaved level is kept beside its file, and the line says where.
    kept = level_file(painted(OLD_ROWS, {(0, 1): "#"}), "Vanha")
    close_and_check(run, editor, folder, before, {"vanha.vrx.unsaved": [kept]},
                    said="vorpedit: the unsaved level is kept in vanha.vrx.unsaved\n")
    check(os.path.exists(os.path.join(folder, "vanha.vrx.unsaved")), "the level was not kept")


def editor_menu_open(run):
    folder = old_level_folder(run)
    before = folder_files(folder)
    editor = run.start("vorpedit", ["vanha"], folder)
    editor.wait_window()
    editor.wait_expected("vanha.vrx opened")
    editor.keys("Escape")
    editor.wait_expected("the menu")
    close_and_check(run, editor, folder, before, {})


def editor_save_dialogue(run):
    folder = old_level_folder(run)
    before = folder_files(folder)
    editor = run.start("vorpedit", ["vanha"], folder)
    editor.wait_window()
    half = save_through_menu(editor, "vanha", "Uusi ni", finish=False)
    editor.wait_expected("the level name half typed")
    # The file is about to be replaced: it must stay whole (the old one, or a new one in full).
    whole = level_file(OLD_ROWS, "Uusi nimi")
    close_and_check(run, editor, folder, before, {"vanha.vrx": [half, whole]})


def editor_saved_message(run):
    folder = old_level_folder(run)
    before = folder_files(folder)
    editor = run.start("vorpedit", ["vanha"], folder)
    editor.wait_window()
    saved = save_through_menu(editor, "uusi", "Uusi")
    editor.wait_expected("the message that the level is saved")
    close_and_check(run, editor, folder, before, {"uusi.vrx": [saved]})
    check(os.path.exists(os.path.join(folder, "uusi.vrx")), "uusi.vrx was not saved")


if __name__ == "__main__":
    Run("window-close", __doc__).main([game_title_being_drawn, game_title, game_play, game_both_just_dead,
                                       game_round_end, game_name_entry,
                                       editor_editing, editor_menu_open, editor_save_dialogue,
                                       editor_saved_message])
