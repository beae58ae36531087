"""The files of a game folder as the programs write them, and reading a folder back."""
import os
import time

from failures import check


def cp437(text):
    return text.encode("cp437")


def number_field(n):
    """A number with its sign position and one trailing blank."""
    return ((" " if n >= 0 else "-") + str(abs(n)) + " ").encode()


def zone_line(*items):
    """Items as the programs write them: numbers with their sign position, each followed by the
    gap to the next 14-character zone, the last one as it is; then CR LF."""
    line = b""
    for i, item in enumerate(items):
        line += number_field(item) if isinstance(item, int) else cp437(item)
        if i < len(items) - 1:
            line += b" " * (14 - len(line) % 14)
    return line + b"\r\n"


def scores_file(magenta, cyan):
    """vorpelix.scr: the two worms' running scores."""
    return zone_line(magenta, cyan)


def table_file(table):
    """vorpelix.top: five (kind, score, name)."""
    return b"".join(zone_line(kind, score, name) for kind, score, name in table)


def painted(rows, cells):
    """The level rows with the cells {(column, row): character} painted over them."""
    rows = [list(r) for r in rows]
    for (x, y), ch in cells.items():
        rows[y][x] = ch
    return ["".join(r) for r in rows]


def level_file(rows, title):
    """A level file: the rows and the quoted name."""
    return b"".join(cp437(r) + b"\r\n" for r in rows) + b'"' + cp437(title) + b'"\r\n'


def read_level_rows(path):
    data = open(path, "rb").read().decode("cp437")
    lines = data.split("\r\n")
    return lines[:24], lines[24].strip('"')


EMPTY_ROWS = ["." * 24] * 24


def wait_file(path, expected, what, timeout=20):
    """Polls until the file holds exactly `expected`."""
    deadline = time.monotonic() + timeout
    while True:
        data = open(path, "rb").read() if os.path.exists(path) else None
        if data == expected:
            return
        check(time.monotonic() < deadline, f"{what}: the file holds {data!r}, not {expected!r}")
        time.sleep(0.05)


def folder_files(folder):
    """Every entry of the folder, hidden ones included, with its bytes."""
    found = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        try:
            found[name] = open(path, "rb").read() if os.path.isfile(path) else None
        except FileNotFoundError:
            pass  # gone since the listing, as a running game's lock file goes
    return found
