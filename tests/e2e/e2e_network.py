#!/usr/bin/env python3
"""Network play between two real programs on 127.0.0.1, each in a window on a display of its
own: a host that waits 10 seconds before the other joins, the title, a round steered by keys in
both windows, both round ends with each player's name typed in their own window when its prompt
shows, ESC in one window ending both, and the files of both folders; then the joining program
killed mid-round, which ends the other with its reason and its files as before, and its window
closed mid-round, which the other reports as the game closed; a joining machine whose disk takes
6 seconds for each write at the round end, which the host waits for without taking it for gone;
a third program that tries to join a game already on, refused while the two play on; joining
where nobody waits, which gives up after 5 seconds or at ESC, and joining an IPv6 address, which
this system's network layer cannot reach.

    e2e_network.py --build BUILD
"""
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The helpers shared with the tools: the headless twin, pictures, files and the programs' facts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from display import Display
from failures import check, log
from files import folder_files, scores_file, table_file
from programs import Program, Run

ZERO_TABLE = [(3, 0, "Vanha Mato"), (3, 0, "Liero"), (3, 0, "Kastemato"), (3, 0, "Onni"),
              (3, 0, "ei kukaan")]


class OnDisplay:
    """The run as a program on another display sees it: everything the same but the display."""

    def __init__(self, run, display):
        self.__dict__.update(run.__dict__)
        self.display = display


def second_display(run):
    root = os.path.join(run.root, "second-display")
    os.makedirs(root, exist_ok=True)
    display = Display(root)
    run.displays = getattr(run, "displays", []) + [display]
    return OnDisplay(run, display)


def wait_stderr(program, text, timeout=30):
    deadline = time.monotonic() + timeout
    while text not in program.stderr():
        check(program.process.poll() is None or text in program.stderr(),
              f"{program.name} ended with status {program.process.returncode}: {program.stderr()!r}")
        check(time.monotonic() < deadline, f"no {text!r} on stderr within {timeout} s: {program.stderr()!r}")
        time.sleep(0.05)


def close_failure_box(program):
    """A failure's reason also shows in a message box (of a helper process, centred on the
    window); a click on its OK button closes it. The program's exit status."""
    deadline = time.monotonic() + 20
    while program.process.poll() is None and time.monotonic() < deadline:
        program.run.display.xdotool("mousemove", "318", "198", "click", "1", check_status=False)
        time.sleep(0.5)
    return program.wait_exit(timeout=5)


def start_pair(run, scores, table, wait_before_join=0, guest_env=None):
    host_folder = run.game_folder(levels=["avoin.vrx"], files={
        "vorpelix.scr": scores_file(*scores), "vorpelix.top": table_file(table)})
    # The joining machine has no level at all: it plays the one the host sends.
    guest_folder = run.game_folder(files={
        "vorpelix.scr": scores_file(*scores), "vorpelix.top": table_file(table)})
    host = run.start("vorpelix", ["/Y"], host_folder)
    wait_stderr(host, "vorpelix: waiting for the other player on UDP port 24024 (ESC gives up)\n")
    host.wait_window()
    if wait_before_join:
        log(f"the other player joins {wait_before_join} s later")
        time.sleep(wait_before_join)
    log("start vorpelix /y:127.0.0.1 on a second display")
    guest = Program(second_display(run), "vorpelix", ["/y:127.0.0.1"], guest_folder, guest_env)
    guest.wait_window()
    for program in (host, guest):
        wait_stderr(program, "vorpelix: playing with 127.0.0.1:")
        wait_stderr(program, "vorpelix: the round on 'Avoin kentt\u00e4', input delay ")
    return host, host_folder, guest, guest_folder


def round_on_screen(canvas):
    """The playfield with both heads on their start cells."""
    return canvas.has_tile(140, 60, "tileMagentaHeadRight") and canvas.has_tile(480, 400, "tileCyanHeadLeft")


def round_end_shown(canvas):
    black = all(canvas.at(x, y) == 0 for x, y in [(320, 240), (300, 400), (500, 100)])
    return black and canvas.at(84, 50) == 13 and canvas.at(84, 130) == 11


def prompt_shows(canvas, row, colour):
    """The prompt for the high-score table on text row `row`: its first letter, in `colour`."""
    return any(canvas.at(x, y) == colour for x in range(232, 240) for y in range((row - 1) * 16, row * 16))


def a_round_on_two_machines(run):
    host, host_folder, guest, guest_folder = start_pair(run, (0, 0), ZERO_TABLE, wait_before_join=10)
    for program in (host, guest):  # running scores of 0 and 0: each machine shows its title
        program.wait_screen(lambda c: c.at(0, 0) == 8 and c.has_tile(60, 0, "tileBrickWall"),
                            "title picture")
        program.keys("Return")
    for program in (host, guest):
        program.wait_screen(round_on_screen, "round screen with both heads")
    # Each window steers its own worm, the host's up and the joining one's down: both die at
    # the edge. The joining window uses W A D Z and the host's window the arrows: on each
    # machine both key sets steer that machine's worm.
    host.keys("Up")
    guest.keys("z")
    for program in (host, guest):
        program.wait_screen(round_end_shown, "round end", timeout=60)
        program.wait_screen(lambda c: c.has_tile(100, 60, "tileDeadHead")
                            and c.has_tile(100, 140, "tileDeadHead"), "both dead at the round end")
    time.sleep(0.5)  # past the round end's first polls, which drop keys
    # Equal totals: the magenta worm's name first; each player types when their prompt shows.
    host.wait_screen(lambda c: prompt_shows(c, 4, 13), "the magenta worm's prompt")
    host.type("Puna")
    host.keys("Return")
    run.keep_picture(guest.wait_screen(lambda c: prompt_shows(c, 9, 11), "the cyan worm's prompt"),
                     "the round end on the joining machine")
    guest.type("Sini")
    guest.keys("Return")
    table = table_file([(2, 0, "Sini"), (1, 0, "Puna")] + ZERO_TABLE[:3])
    deadline = time.monotonic() + 30
    while not (folder_files(host_folder).get("vorpelix.top") == table
               and folder_files(guest_folder).get("vorpelix.top") == table):
        check(time.monotonic() < deadline, "both tables with both names: host "
              f"{folder_files(host_folder).get('vorpelix.top')!r}, other "
              f"{folder_files(guest_folder).get('vorpelix.top')!r}")
        time.sleep(0.1)
    guest.keys("Escape")
    check(guest.wait_exit() == 0, f"the joining program's status: {guest.stderr()!r}")
    check(host.wait_exit() == 0, f"the host's status: {host.stderr()!r}")
    wait_stderr(host, "vorpelix: the other player pressed ESC: the game ends\n", timeout=5)
    for folder in (host_folder, guest_folder):
        files = folder_files(folder)
        check(files["vorpelix.scr"] == scores_file(0, 0), f"running scores {files['vorpelix.scr']!r}")
        check(files["vorpelix.top"] == table, f"table {files['vorpelix.top']!r}")
    check(sorted(folder_files(guest_folder)) == ["vorpelix.scr", "vorpelix.top"],
          "the joining machine got no level file")


def the_other_program_killed_mid_round(run):
    host, host_folder, guest, guest_folder = start_pair(run, (12, 7), ZERO_TABLE)
    before = folder_files(host_folder)
    host.wait_screen(round_on_screen, "round screen with both heads")
    host.keys("Right")
    time.sleep(0.5)
    guest.process.kill()
    guest.process.wait()
    started = time.monotonic()
    wait_stderr(host, "vorpelix: the other player is gone: no word from it for 5 seconds\n", timeout=30)
    log(f"the host found the other gone after {time.monotonic() - started:.1f} s")
    status = close_failure_box(host)
    check(status == 1, f"exit status {status}, not 1")
    check(host.stderr().count("no word from it") == 1, f"one line of reason: {host.stderr()!r}")
    check(folder_files(host_folder) == before, "the host's files changed")


def the_other_window_closed_mid_round(run):
    host, host_folder, guest, guest_folder = start_pair(run, (12, 7), ZERO_TABLE)
    host.wait_screen(round_on_screen, "round screen with both heads")
    guest.close_window()
    check(guest.wait_exit() == 0, f"the joining program's status: {guest.stderr()!r}")
    wait_stderr(host, "vorpelix: the other player is gone: it closed the game\n", timeout=10)
    check(close_failure_box(host) == 1, f"the host's status: {host.stderr()!r}")


def a_slow_disk_at_the_round_end(run):
    shim = os.path.join(run.build, "tests", "libslow_fsync.so")
    check(os.path.exists(shim), f"no {shim}")
    options = os.environ.get("ASAN_OPTIONS", "")  # under AddressSanitizer its runtime comes first
    slow = {"LD_PRELOAD": shim, "SLOW_FSYNC_SECONDS": "3",  # a file and its folder: 6 s a write
            "ASAN_OPTIONS": (options + ":" if options else "") + "verify_asan_link_order=0"}
    high = [(3, 100, "Mato")] * 5  # no name to type
    host, host_folder, guest, guest_folder = start_pair(run, (12, 7), high, guest_env=slow)
    host.wait_screen(round_on_screen, "round screen with both heads")
    host.keys("Up")
    guest.keys("z")
    for program in (host, guest):
        program.wait_screen(round_end_shown, "round end", timeout=60)
    time.sleep(14)  # the joining machine's two writes of the round end
    host.keys("Return")
    guest.keys("Return")
    for program in (host, guest):  # both dead: running scores of 0 and 0, so the title again
        program.wait_screen(lambda c: c.at(0, 0) == 8 and c.has_tile(60, 0, "tileBrickWall"),
                            "title picture of the next round")
        program.keys("Return")
    guest.wait_screen(round_on_screen, "the next round")
    check("gone" not in host.stderr() + guest.stderr(), f"taken for gone: {host.stderr()!r}")
    guest.keys("Escape")
    check(guest.wait_exit() == 0, f"the joining program's status: {guest.stderr()!r}")
    check(host.wait_exit() == 0, f"the host's status: {host.stderr()!r}")


def a_second_player_is_refused(run):
    host, host_folder, guest, guest_folder = start_pair(run, (12, 7), ZERO_TABLE)
    host.wait_screen(round_on_screen, "round screen with both heads")
    third_folder = run.game_folder(files={"vorpelix.scr": scores_file(1, 2),
                                          "vorpelix.top": table_file(ZERO_TABLE)})
    before = folder_files(third_folder)
    log("start a third vorpelix /Y:127.0.0.1 on a display of its own")
    third = Program(second_display(run), "vorpelix", ["/Y:127.0.0.1"], third_folder, None)
    wait_stderr(host, "vorpelix: refused a second player from 127.0.0.1:")
    wait_stderr(third, "vorpelix: the other player is gone: it has another player already\n")
    check(close_failure_box(third) == 1, f"the third program's status: {third.stderr()!r}")
    check(folder_files(third_folder) == before, "the third program's files changed")
    # The two go on playing: ESC in the joining window ends both.
    check(host.process.poll() is None and guest.process.poll() is None, "the game ended")
    guest.keys("Escape")
    check(guest.wait_exit() == 0, f"the joining program's status: {guest.stderr()!r}")
    check(host.wait_exit() == 0, f"the host's status: {host.stderr()!r}")


def joining_where_nobody_waits(run):
    folder = run.game_folder(files={"vorpelix.scr": scores_file(3, 4),
                                    "vorpelix.top": table_file(ZERO_TABLE)})
    before = folder_files(folder)
    joining = run.start("vorpelix", ["/Y:127.0.0.1:24025"], folder)
    wait_stderr(joining, "vorpelix: joining 127.0.0.1 on UDP port 24025 (ESC gives up)\n")
    started = time.monotonic()
    wait_stderr(joining, "vorpelix: cannot join 127.0.0.1: nobody answered within 5 seconds\n")
    log(f"gave up after {time.monotonic() - started:.1f} s")
    check(close_failure_box(joining) == 1, f"exit status: {joining.stderr()!r}")
    check(folder_files(folder) == before, "the files changed")

    joining = run.start("vorpelix", ["/Y:127.0.0.1:24025"], folder)
    wait_stderr(joining, "vorpelix: joining 127.0.0.1 on UDP port 24025 (ESC gives up)\n")
    joining.wait_window()
    joining.keys("Escape")
    check(joining.wait_exit(timeout=4) == 0, f"exit status after ESC: {joining.stderr()!r}")
    check(joining.stderr().endswith("vorpelix: gave up waiting for the other player\n"),
          f"the last line after ESC: {joining.stderr()!r}")

    # Debian's ENet 1.3 has IPv4 addresses only.
    joining = run.start("vorpelix", ["/Y:[::1]"], folder)
    wait_stderr(joining, "vorpelix: cannot join ::1: the network layer of this system (ENet 1.3) "
                "reaches IPv4 addresses only\n")
    check(close_failure_box(joining) == 1, f"exit status: {joining.stderr()!r}")
    check(folder_files(folder) == before, "the files changed")


if __name__ == "__main__":
    run = Run("e2e_network", __doc__)
    try:
        run.main([a_round_on_two_machines, the_other_program_killed_mid_round,
                  the_other_window_closed_mid_round, a_slow_disk_at_the_round_end, a_second_player_is_refused,
                  joining_where_nobody_waits])
    finally:
        for display in getattr(run, "displays", []):
            display.stop()
