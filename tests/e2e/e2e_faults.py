#!/usr/bin/env python3
"""Faults in a real run: a disk that takes seconds to flush (an LD_PRELOAD shim delays fsync)
while the window is closed or SIGTERM or SIGHUP arrives; a temporary file left by a killed
program; a signal or a kill -9 while a message box is shown; a sound server that accepts and
never answers; no display; the editor's unsaved level when a signal comes or its window is
destroyed.
Every file must afterwards hold the bytes the write was to give it, and no temporary file may
be left.

    e2e_faults.py --build BUILD
"""
import fcntl
import glob
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The helpers shared with the tools: the headless twin, pictures, files and the programs' facts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from failures import check, log
from editing import OLD_ROWS, old_level_folder, save_through_menu
from files import level_file, painted, scores_file, table_file
from programs import Run
from rounds import steer_both_off_the_edge, wait_round_start

FLUSH_SECONDS = 2.5  # longer than the 2 s the host gives a program after a close
HIGH_TABLE = [(3, 50, "Mato Matikainen"), (3, 40, "Liisa Lierola"), (3, 30, "Kastemato"),
              (3, 20, "Onni Onkimato"), (3, 10, "ei kukaan")]
LOW_TABLE = [(3, 2, "Vanha Mato"), (3, 2, "Liero"), (3, 1, "Kastemato"), (3, 1, "Onni"),
             (3, 0, "ei kukaan")]
WAIT_LINE = ("vorpelix: another game has held the lock of 'vorpelix.top' for 10 s; "
             "this round's entries wait for it\n")


def slow_disk(run):
    shim = os.path.join(run.build, "tests", "libslow_fsync.so")
    check(os.path.exists(shim), f"no {shim}")
    # Under AddressSanitizer its runtime would insist on coming first.
    options = os.environ.get("ASAN_OPTIONS", "")
    return {"LD_PRELOAD": shim, "SLOW_FSYNC_SECONDS": str(FLUSH_SECONDS),
            "ASAN_OPTIONS": (options + ":" if options else "") + "verify_asan_link_order=0"}


def temporaries(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".vorpelix-new"))


def wait_for_write(folder, what, timeout=20):
    """Waits until a write is being flushed: its temporary file is there."""
    deadline = time.monotonic() + timeout
    while not temporaries(folder):
        check(time.monotonic() < deadline, f"no write of {what} began")
        time.sleep(0.02)
    log(f"writing: {temporaries(folder)}")
    return time.monotonic()


def check_files(folder, expected):
    """Each named file holds its expected bytes; no temporary file is left."""
    for name, data in expected.items():
        got = open(os.path.join(folder, name), "rb").read()
        check(got == data, f"{name} holds {got!r}, not {data!r}")
    check(not temporaries(folder), f"temporary files left: {temporaries(folder)}")


def editor_saving(run, new_title):
    """The editor opened on vanha.vrx, saving it under a new name on the slow disk."""
    folder = old_level_folder(run)
    editor = run.start("vorpedit", ["vanha"], folder, env=slow_disk(run))
    editor.wait_window()
    saved = save_through_menu(editor, "vanha", new_title)
    wait_for_write(folder, "vanha.vrx")
    return editor, folder, saved


def editor_window_closed_during_a_slow_save(run):
    editor, folder, saved = editor_saving(run, "Uusi")
    closed = time.monotonic()
    editor.close_window()
    status = editor.wait_exit(timeout=30)
    log(f"ended {time.monotonic() - closed:.2f} s after the close, status {status}")
    check(status == 0, f"exit status {status}")
    check_files(folder, {"vanha.vrx": saved})


def editor_sighup_during_a_slow_save(run):
    editor, folder, saved = editor_saving(run, "Katkos")
    editor.process.send_signal(signal.SIGHUP)
    status = editor.wait_exit(timeout=30)
    check(status == -signal.SIGHUP, f"exit status {status}, not the end by SIGHUP")
    check_files(folder, {"vanha.vrx": saved})


def editor_unsaved_level_kept_when_cut_short(run):
    # A painted cell, then SIGTERM, SIGHUP or the window destroyed from outside: the level is
    # kept beside its file, stderr says where, and the next start says it is there.
    kept = level_file(painted(OLD_ROWS, {(0, 1): "#"}), "Vanha")
    said = "vorpedit: the unsaved level is kept in vanha.vrx.unsaved\n"
    destroyed = "vorpedit: the window was destroyed from outside the program\n"
    for how, status, first in ((signal.SIGTERM, -signal.SIGTERM, ""),
                               (signal.SIGHUP, -signal.SIGHUP, ""), ("windowclose", 1, destroyed)):
        folder = old_level_folder(run)
        editor = run.start("vorpedit", ["vanha"], folder)
        editor.wait_window()
        editor.keys("Down", "5")
        editor.wait_expected("vanha.vrx opened and painted")
        if how == "windowclose":
            run.display.xdotool("windowclose", str(editor.window))
        else:
            editor.process.send_signal(how)
        ended = editor.wait_exit(timeout=30)
        log(f"{how}: status {ended}, stderr {editor.stderr()!r}")
        check(ended == status, f"{how}: exit status {ended}, not {status}")
        check(editor.stderr() == first + said, f"{how}: stderr is {editor.stderr()!r}")
        check_files(folder, {"vanha.vrx": level_file(OLD_ROWS, "Vanha"), "vanha.vrx.unsaved": kept})
    again = run.start("vorpedit", ["vanha"], folder)
    again.wait_window()
    told = ("vorpedit: vanha.vrx.unsaved holds the unsaved level of an earlier run; rename it to "
            "end in .vrx to open it\n")
    check(again.stderr() == told, f"at the next start, stderr is {again.stderr()!r}")


def game_sigterm_during_a_slow_write_and_a_stale_temporary_file(run):
    # A temporary file of a program killed long ago goes at the start; the running scores are
    # being written when SIGTERM comes, and the write is finished first.
    dead = subprocess.Popen(["true"])
    dead.wait()
    stale = f".vorpelix.scr.{dead.pid}.k1ll3d.vorpelix-new"
    folder = run.game_folder(levels=["avoin.vrx"], files={
        "vorpelix.scr": scores_file(3, 4), "vorpelix.top": table_file(HIGH_TABLE),
        stale: b" 3 " + b" " * 11 + b" 4"})
    game = run.start("vorpelix", [], folder, env=slow_disk(run))
    game.wait_window()
    wait_round_start(game)
    check(stale not in os.listdir(folder), "the stale temporary file is still there")
    game.keys("Escape")
    wait_for_write(folder, "vorpelix.scr")
    game.process.send_signal(signal.SIGTERM)
    status = game.wait_exit(timeout=30)
    # ESC was ending the game anyway: once the write is done, either end may come first.
    check(status in (0, -signal.SIGTERM), f"exit status {status}")
    check_files(folder, {"vorpelix.scr": scores_file(0, 0), "vorpelix.top": table_file(HIGH_TABLE)})


def pending(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".vorpelix-pending"))


def game_cut_short_while_another_holds_the_table(run, end):
    """Another game holds the table's lock and does not let go (stopped, say): this game's round
    end says after 10 s that it waits; cut short then, it keeps the names beside the table, and
    the next start, with the lock free, puts them into it."""
    folder = run.game_folder(levels=["avoin.vrx"], files={"vorpelix.scr": scores_file(3, 4),
                                                          "vorpelix.top": table_file(LOW_TABLE)})
    holder = open(os.path.join(folder, "vorpelix.top"), "rb")
    fcntl.flock(holder, fcntl.LOCK_EX)
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    _, item = wait_round_start(game)
    steer_both_off_the_edge(game, item)
    game.wait_expected("the cyan worm's name asked for", timeout=60)
    game.type("Sini")
    game.keys("Return")
    game.wait_expected("the magenta worm's name asked for")
    game.type("Puna")
    game.keys("Return")
    deadline = time.monotonic() + 40
    while game.stderr() != WAIT_LINE:
        check(time.monotonic() < deadline, f"stderr is {game.stderr()!r}, not {WAIT_LINE!r}")
        time.sleep(0.1)
    run.keep_picture(game.shot(), "round end waiting for the table's lock")
    check(game.process.poll() is None, "the game ended instead of waiting")
    end(game)
    status = game.wait_exit(timeout=20)
    check(status in (0, -signal.SIGTERM), f"exit status {status}")
    kept = pending(folder)
    check(len(kept) == 1, f"the entries are not kept beside the table: {os.listdir(folder)}")
    said = game.stderr()[len(WAIT_LINE):]
    check(said == f"vorpelix: the round's high-score entries (for the table at the next start) "
                  f"is kept in {kept[0]}\n", f"stderr then says {said!r}")
    entries = table_file([(2, 4, "Sini"), (1, 3, "Puna")])
    check_files(folder, {kept[0]: entries, "vorpelix.top": table_file(LOW_TABLE)})
    holder.close()

    again = run.start("vorpelix", [], folder)
    again.wait_window()
    again.close_window()
    check(again.wait_exit(timeout=20) == 0, "the next start did not end at the close")
    check(not pending(folder), f"the kept entries are still there: {pending(folder)}")
    check_files(folder, {"vorpelix.top": table_file([(2, 4, "Sini"), (1, 3, "Puna")] + LOW_TABLE[:3])})


def game_window_closed_while_another_holds_the_table(run):
    game_cut_short_while_another_holds_the_table(run, lambda game: game.close_window())


def game_sigterm_while_another_holds_the_table(run):
    game_cut_short_while_another_holds_the_table(
        run, lambda game: game.process.send_signal(signal.SIGTERM))


def children(pid):
    found = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            fields = open(stat).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(stat.split("/")[2]))
    return found


def running(pid):
    try:
        return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def blocked_signals(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("SigBlk:"):
            mask = int(line.split()[1], 16)
            return [s.name for s in ENDING_SIGNALS if mask >> (s - 1) & 1]
    return []


def game_showing_a_message_box(run):
    """The table vanishes during the round: the round end fails, and the message is shown in a
    box by a helper process. Returns the game and the helper."""
    folder = run.game_folder(levels=["avoin.vrx"], files={
        "vorpelix.scr": scores_file(3, 4), "vorpelix.top": table_file(HIGH_TABLE)})
    game = run.start("vorpelix", [], folder)
    game.wait_window()
    _, item = wait_round_start(game)
    os.remove(os.path.join(folder, "vorpelix.top"))
    steer_both_off_the_edge(game, item)
    deadline = time.monotonic() + 60
    while not ("vorpelix.top" in game.stderr() and children(game.process.pid)):
        check(game.process.poll() is None, f"ended with status {game.process.returncode}")
        check(time.monotonic() < deadline, "no message box")
        time.sleep(0.1)
    helpers = children(game.process.pid)
    log(f"the message: {game.stderr().strip()}; the box's helper: {helpers}")
    check(len(helpers) == 1, f"not one helper: {helpers}")
    return game, helpers[0]


def game_signal_while_a_message_box_is_shown(run):
    # SIGTERM must end the program and take the box with it.
    game, helper = game_showing_a_message_box(run)
    game.process.send_signal(signal.SIGTERM)
    status = game.wait_exit(timeout=10)
    check(status == -signal.SIGTERM, f"exit status {status}")
    time.sleep(0.2)
    check(not running(helper), f"the message box's helper is still running: {helper}")


def game_killed_while_a_message_box_is_shown(run):
    # The box goes with its program however the program ends, and listens to signals itself.
    game, helper = game_showing_a_message_box(run)
    try:
        blocked = blocked_signals(helper)
        check(not blocked, f"the message box's helper blocks {blocked}")
        game.process.kill()
        game.wait_exit(timeout=10)
        deadline = time.monotonic() + 5
        while running(helper) and time.monotonic() < deadline:
            time.sleep(0.05)
        check(not running(helper), "the message box stayed after its program was killed")
    finally:
        if running(helper):
            os.kill(helper, signal.SIGKILL)


def game_sound_server_that_never_answers(run):
    # The server accepts the connection and says nothing: the game must play on, silently, and
    # say so once.
    place = tempfile.mkdtemp(prefix="vorpelix-mute-server-")
    path = os.path.join(place, "native")
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    accepted = []
    server.settimeout(0.1)
    folder = run.game_folder(levels=["avoin.vrx"], files={
        "vorpelix.scr": scores_file(3, 4), "vorpelix.top": table_file(HIGH_TABLE)})
    game = run.start("vorpelix", [], folder, env={"SDL_AUDIODRIVER": "pulseaudio",
                                                   "PULSE_SERVER": f"unix:{path}"})
    def take_connections(seconds):
        deadline = time.monotonic() + seconds
        while game.process.poll() is None and time.monotonic() < deadline:
            try:
                accepted.append(server.accept()[0])
            except socket.timeout:
                pass

    try:
        game.wait_window()
        _, item = wait_round_start(game)
        steer_both_off_the_edge(game, item)  # the death sounds: the device is opened
        game.wait_expected("the round end", timeout=30)
        game.keys("Escape")
        take_connections(10)
        status = game.wait_exit(timeout=1)
        check(status == 0, f"exit status {status}")
        check(open(os.path.join(folder, "vorpelix.scr"), "rb").read() == scores_file(0, 0),
              "ESC did not end the game with the scores reset")
    finally:
        for connection in accepted:
            connection.close()
        server.close()
    log(f"connections accepted and left unanswered: {len(accepted)}; stderr: {game.stderr().strip()!r}")
    lines = [line for line in game.stderr().splitlines() if "sound device" in line]
    check(len(lines) == 1, f"not one line about the sound device: {game.stderr()!r}")


def game_without_a_display_names_the_one_tried(run):
    folder = run.game_folder(levels=["avoin.vrx"], files={
        "vorpelix.scr": scores_file(3, 4), "vorpelix.top": table_file(HIGH_TABLE)})
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    for display, said in ((":7919", "no display found (tried DISPLAY=:7919)"),
                          (None, "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)")):
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        result = subprocess.run([os.path.join(run.build, "vorpelix")], cwd=folder, env=env,
                                capture_output=True, timeout=30)
        message = result.stderr.decode(errors="replace")
        check(result.returncode == 1, f"exit status {result.returncode}")
        check(f"vorpelix: cannot open the window: {said}\n" in message, f"stderr: {message!r}")


if __name__ == "__main__":
    Run("faults", __doc__).main([editor_window_closed_during_a_slow_save,
                                 editor_sighup_during_a_slow_save,
                                 editor_unsaved_level_kept_when_cut_short,
                                 game_sigterm_during_a_slow_write_and_a_stale_temporary_file,
                                 game_window_closed_while_another_holds_the_table,
                                 game_sigterm_while_another_holds_the_table,
                                 game_signal_while_a_message_box_is_shown,
                                 game_killed_while_a_message_box_is_shown,
                                 game_sound_server_that_never_answers,
                                 game_without_a_display_names_the_one_tried])
