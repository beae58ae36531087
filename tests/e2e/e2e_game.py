#!/usr/bin/env python3
"""The game in a real window: the title, a round in which both worms die, the round end with two
names typed into the table, ESC, and the files afterwards; two running scores entering a table
of scores, the larger first; ESC during play on a level chosen with
/K:; a folder whose only level file is refused; the computer playing both worms, round after
round, without a key.

    e2e_game.py --build BUILD [--screenshots [DIR]]
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The helpers shared with the tools: the headless twin, pictures, files and the programs' facts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from failures import check, log
from files import EMPTY_ROWS, folder_files, level_file, read_level_rows, scores_file, table_file, wait_file
from programs import Run
from twin import Twin
from rounds import steer_both_off_the_edge, wait_round_start

# Five entries of 0 points: both dead worms, with 0 points each, get in at the top.
OLD_TABLE = [(3, 0, "Vanha Mato"), (3, 0, "Liero"), (3, 0, "Kastemato"), (3, 0, "Onni"),
             (3, 0, "ei kukaan")]


def both_worms_die_and_enter_the_table(run):
    folder = run.game_folder(levels=["avoin.vrx"],
                             files={"vorpelix.scr": scores_file(0, 0),
                                    "vorpelix.top": table_file(OLD_TABLE)})
    rows, level_title = read_level_rows(os.path.join(folder, "avoin.vrx"))
    game = run.start("vorpelix", [], folder)
    game.wait_window()

    # Running scores 0 and 0: the title picture, complete, on the grey background.
    title = game.wait_expected("complete title picture")
    check(title.at(0, 0) == 8 and title.at(639, 0) == 8, "the grey background of the title")
    check(title.has_tile(60, 0, "tileBrickWall"), "a brick of the lettering at (60, 0)")
    run.picture(title, "title.png")
    game.keys("Return")  # any key ends the title; ENTER does not start anything else

    _, item = wait_round_start(game)
    magenta_key, cyan_key = steer_both_off_the_edge(game, item)
    log(f"steered with {magenta_key} and {cyan_key}")

    # Both dead with 0 points, the table all 0: the magenta worm (equal totals) is asked first and
    # goes to the top.
    game.wait_expected("round end asking the magenta worm's name", timeout=60)
    check(game.last.has_tile(100, 60, "tileDeadHead") and game.last.has_tile(100, 140, "tileDeadHead"),
          "dead heads at (100, 60) and (100, 140)")

    game.type("P\u00e4tk\u00e4")
    game.keys("Return")
    # Then the cyan worm, whose equal total goes above the magenta entry.
    game.wait_expected("round end asking the cyan worm's name")

    game.type("Lierola")
    game.keys("Return")
    table = [(2, 0, "Lierola"), (1, 0, "P\u00e4tk\u00e4")] + OLD_TABLE[:3]
    result = game.wait_expected("round end with both names in the table")

    # The table is saved before the final answer is asked for (just after it is drawn).
    expected_table = table_file(table)
    wait_file(os.path.join(folder, "vorpelix.top"), expected_table, "vorpelix.top written before ESC")
    game.keys("Escape")
    status = game.wait_exit()
    check(status == 0, f"exit status {status} after ESC at the round end: {game.stderr()!r}")
    check(game.stderr() == "", f"messages on stderr: {game.stderr()!r}")

    files = folder_files(folder)
    check(sorted(files) == ["avoin.vrx", "vorpelix.scr", "vorpelix.top"], f"files left: {sorted(files)}")
    check(files["vorpelix.scr"] == b" 0 " + b" " * 11 + b" 0 \r\n", f"vorpelix.scr is {files['vorpelix.scr']!r}")
    check(files["vorpelix.top"] == expected_table, f"vorpelix.top is {files['vorpelix.top']!r}")
    check(b"\r\n 1             0            P\x84tk\x84\r\n" in files["vorpelix.top"],
          "the magenta entry in code page 437")
    check(files["avoin.vrx"] == level_file(rows, level_title), "the level file unchanged")


# The table a first start gets, with scores.
SCORED_TABLE = [(3, 50, "Mato Matikainen"), (3, 40, "Liisa Lierola"), (3, 30, "Kastemato"),
                (3, 20, "Onni Onkimato"), (3, 10, "ei kukaan")]


def running_scores_enter_a_table_of_scores_larger_first(run):
    folder = run.game_folder(levels=["avoin.vrx"],
                             files={"vorpelix.scr": scores_file(23, 41),
                                    "vorpelix.top": table_file(SCORED_TABLE)})
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    # Running scores 23 and 41: the round at once. Both die without eating, so their totals are
    # their running scores; the cyan worm's larger one is asked for first.
    _, item = wait_round_start(game)
    steer_both_off_the_edge(game, item)
    game.wait_expected("round end asking the cyan worm's name", timeout=60)
    game.type("Lierola")
    game.keys("Return")
    game.wait_expected("round end asking the magenta worm's name")
    game.type("P\u00e4tk\u00e4")
    game.keys("Return")
    result = game.wait_expected("round end with both totals in the table")
    run.picture(result, "round-end.png")
    table = SCORED_TABLE[:1] + [(2, 41, "Lierola")] + SCORED_TABLE[1:3] + [(1, 23, "P\u00e4tk\u00e4")]
    wait_file(os.path.join(folder, "vorpelix.top"), table_file(table), "vorpelix.top with both totals")
    game.keys("Escape")
    status = game.wait_exit()
    check(status == 0, f"exit status {status} after ESC at the round end: {game.stderr()!r}")
    scores = folder_files(folder)["vorpelix.scr"]
    check(scores == scores_file(0, 0), f"vorpelix.scr is {scores!r}, not both back at 0")


def level_chosen_with_k_and_esc_during_play(run):
    folder = run.game_folder(seed=True, files={"vorpelix.scr": scores_file(7, 5)})
    before = folder_files(folder)
    rows, _ = read_level_rows(os.path.join(folder, "linna.vrx"))
    check(rows[4][4] == "%" and rows[10][11] == "3", "linna.vrx has its bricks and food")
    game = run.start("vorpelix", ["/k:LINNA"], folder)  # the name in any letter case
    game.wait_window()
    # Running scores 7 and 5: no title picture, the round at once, with linna's layout (bricks
    # at (4, 4), the food of the middle) drawn exactly.
    canvas, _ = wait_round_start(game)
    check(canvas.cell_tile(4, 4) == "tileBrickWall" and canvas.cell_tile(11, 10) == "tileFood3",
          "linna's bricks and food on screen")

    # Both worms crawl along free rows (row 3 to the right, row 20 to the left).
    game.press_together("d", "Left")

    def both_crawled(c):
        magenta = [x for x in range(24) if c.cell_tile(x, 3, ["tileMagentaHeadRight"])]
        cyan = [x for x in range(24) if c.cell_tile(x, 20, ["tileCyanHeadLeft"])]
        return bool(magenta and cyan and magenta[0] >= 6 and cyan[0] <= 17)

    playing = game.wait_screen(both_crawled, "both worms three cells on")
    check(playing.cell_tile(3, 3) in ("tileMagentaBody", "tileEmpty"), "the magenta worm left its start")
    run.picture(playing, "play.png")
    game.keys("Escape")
    status = game.wait_exit()
    check(status == 0, f"exit status {status} after ESC during play: {game.stderr()!r}")
    check(game.stderr() == "", f"messages on stderr: {game.stderr()!r}")
    after = folder_files(folder)
    check(sorted(after) == sorted(before), f"files before {sorted(before)}, after {sorted(after)}")
    check(after["vorpelix.scr"] == scores_file(0, 0), f"vorpelix.scr is {after['vorpelix.scr']!r}")
    for name in before:
        if name != "vorpelix.scr":
            check(after[name] == before[name], f"{name} changed")


def folder_whose_only_level_is_refused(run):
    rows = list(EMPTY_ROWS)
    rows[5] = "." * 23  # one row short
    folder = run.game_folder(files={"rikki.vrx": level_file(rows, "Rikki"),
                                    "vorpelix.scr": scores_file(0, 0),
                                    "vorpelix.top": table_file(OLD_TABLE)})
    before = folder_files(folder)
    game = run.start("vorpelix", [], folder)
    started = time.monotonic()
    status = game.wait_exit(timeout=30)
    log(f"ended after {time.monotonic() - started:.1f} s with status {status}")
    check(status == 1, f"exit status {status}, not 1")
    message = game.stderr()
    check(folder in message, f"the message does not name the folder: {message!r}")
    refusal = "vorpelix: level file 'rikki.vrx' refused: row 6 has 23 characters instead of 24\n"
    check(message.startswith(refusal), f"the refusal is not named first: {message!r}")
    check(message.count("\n") == 2, f"two lines of message, not {message!r}")
    check(game.stdout() == "", f"output on stdout: {game.stdout()!r}")
    check(folder_files(folder) == before, "the folder changed")


def round_end_shown(canvas):
    """The wiped playfield with both worms' colour bars of the results."""
    black = all(canvas.at(x, y) == 0 for x, y in [(320, 240), (300, 400), (500, 100)])
    return black and canvas.at(84, 50) == 13 and canvas.at(84, 130) == 11


def computer_plays_both_worms_round_after_round(run):
    # Each worm alone in a blind corridor, so that each round ends within a second or two.
    rows = ["#" * 24] * 24
    rows[3] = rows[20] = "." * 24
    table = table_file(OLD_TABLE)
    folder = run.game_folder(files={"kaita.vrx": level_file(rows, "Kaita"),
                                    "vorpelix.scr": scores_file(0, 0), "vorpelix.top": table})
    game = run.start("vorpelix", ["/T:12", "/N:500", "/A"], folder)
    game.wait_window()
    # No key at all: the title goes on by itself, the worms set off, the round ends, and after a
    # pause the next round is played to its end too.
    game.wait_screen(round_end_shown, "the results of the first round", timeout=60)
    game.wait_screen(lambda c: not round_end_shown(c), "the game going on after the results", timeout=30)
    game.wait_screen(round_end_shown, "the results of the second round", timeout=60)
    game.keys("Escape")
    status = game.wait_exit()
    check(status == 0, f"exit status {status} after ESC in the demonstration: {game.stderr()!r}")
    files = folder_files(folder)
    check(files["vorpelix.top"] == table, "no computer worm entered the table")
    check(files["vorpelix.scr"] == scores_file(0, 0), f"vorpelix.scr is {files['vorpelix.scr']!r}")


def in_english(run):
    folder = run.game_folder(levels=["avoin.vrx"],
                             files={"vorpelix.scr": scores_file(0, 0),
                                    "vorpelix.top": table_file(OLD_TABLE)})
    english = {"VORPELIX_LANGUAGE": "en"}
    helped = run.start("vorpelix", ["/?"], folder, env=english)
    check(helped.wait_exit() == 0, "the help text ends the game")
    check("\n[A]--+--[D]             [<]--+--[>]           [ESC] end of the game\n" in helped.stdout(),
          f"the English help text: {helped.stdout()!r}")
    game = run.start("vorpelix", [], folder, env=english)
    game.wait_window()
    game.wait_expected("the title picture, which has no text")
    game.keys("Return")
    _, item = wait_round_start(game)
    steer_both_off_the_edge(game, item)
    asking = game.wait_expected("the round end asking the magenta worm's name in English", timeout=60)
    twin = game.twin
    finnish = Twin(twin.build, os.path.join(run.root, "finnish-twin"), twin.name, twin.args, folder,
                   language="fi")
    finnish.batches = [list(batch) for batch in twin.batches]
    finnish.seed = twin.seed
    check(not asking.same(finnish.picture(twin.stop()), 232, 0, 639, 479),
          "the prompt is not the Finnish one")
    game.keys("Return")
    game.wait_expected("the round end asking the cyan worm's name in English")
    game.keys("Return")
    game.wait_expected("the round end with both entries")
    wait_file(os.path.join(folder, "vorpelix.top"),
              table_file([(2, 0, "nobody"), (1, 0, "nobody")] + OLD_TABLE[:3]),
              "vorpelix.top with the English name of nobody")
    game.keys("Escape")
    check(game.wait_exit() == 0, f"the English game's end: {game.stderr()!r}")


if __name__ == "__main__":
    Run("game", __doc__).main([both_worms_die_and_enter_the_table,
                               running_scores_enter_a_table_of_scores_larger_first,
                               level_chosen_with_k_and_esc_during_play,
                               folder_whose_only_level_is_refused,
                               computer_plays_both_worms_round_after_round,
                               in_english])
