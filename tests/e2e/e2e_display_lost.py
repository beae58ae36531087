#!/usr/bin/env python3
"""The display goes away during a write on a disk that takes seconds to flush: the window is
destroyed from outside the program (xdotool windowclose, as a crashed window manager would
leave it), or the X server dies. The write must finish whole, no temporary file may be left,
and the program must end with status 1 and one plain line on stderr saying what happened.

    e2e_display_lost.py --build BUILD
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from display import Display
from e2e_faults import HIGH_TABLE, check_files, editor_saving, slow_disk, wait_for_write
from failures import check, log
from files import scores_file, table_file
from programs import Run
from rounds import wait_round_start


def check_end(program, line):
    status = program.wait_exit(timeout=30)
    said = program.stderr()
    log(f"status {status}, stderr {said!r}")
    check(status == 1, f"exit status {status}")
    check(said == line + "\n", f"stderr is {said!r}, not the one line {line!r}")


def editor_window_destroyed_during_a_slow_save(run):
    editor, folder, saved = editor_saving(run, "Tuho")
    run.display.xdotool("windowclose", str(editor.window))
    check_end(editor, "vorpedit: the window was destroyed from outside the program")
    check_files(folder, {"vanha.vrx": saved})


def game_display_lost_during_a_slow_write(run):
    # A server of its own, killed during the write of the running scores at ESC.
    shared, run.display = run.display, Display(run.root)
    try:
        folder = run.game_folder(levels=["avoin.vrx"], files={
            "vorpelix.scr": scores_file(3, 4), "vorpelix.top": table_file(HIGH_TABLE)})
        game = run.start("vorpelix", [], folder, env=slow_disk(run))
        game.wait_window()
        wait_round_start(game)
        game.keys("Escape")
        wait_for_write(folder, "vorpelix.scr")
        run.display.xvfb.kill()
        check_end(game, f"vorpelix: the connection to the display {run.display.name} was lost")
        check_files(folder, {"vorpelix.scr": scores_file(0, 0),
                             "vorpelix.top": table_file(HIGH_TABLE)})
    finally:
        run.display.stop()
        run.display = shared


if __name__ == "__main__":
    Run("display_lost", __doc__).main([editor_window_destroyed_during_a_slow_save,
                                       game_display_lost_during_a_slow_write])
