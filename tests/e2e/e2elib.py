"""What the end-to-end tests share: a private Xvfb display, the programs in a real window in a
fresh game folder, keys through xdotool, screenshots read back as the 16 colour attributes, and
expected pictures drawn from the programs' own tile text and font.

Every wait polls the screen (or the process) until a condition holds, with a generous limit, so
the tests keep working on a slow or busy machine.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))

WIDTH, HEIGHT = 640, 480

# The palette and the tile text, as the tools read them.
sys.path.insert(0, os.path.join(SOURCE, "tools"))
from tile_text import PALETTE, read_tile_text  # noqa: E402

LEVEL_TILES = {".": "tileEmpty", "1": "tileFood1", "2": "tileFood2", "3": "tileFood3",
               "4": "tileFood4", "&": "tilePoop", "#": "tileBlockWall", "%": "tileBrickWall",
               "!": "tileTreeWall", ":": "tileRockWall"}
TITLE_TILES = dict(LEVEL_TILES, A="tileMagentaHeadRight", a="tileMagentaBody",
                   B="tileCyanHeadLeft", b="tileCyanBody")
del TITLE_TILES["."]
FOOD_TILES = ["tileFood1", "tileFood2", "tileFood3", "tileFood4"]


# The exit status of a test that cannot run here; CTest reports it as skipped.
SKIPPED = 77


class Failure(Exception):
    """A check that did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


# ---------------------------------------------------------------- pictures


def read_font(build):
    """The 8 x 16 code page 437 font that the build made from GNU Unifont."""
    text = open(os.path.join(build, "platform", "font.cpp"), encoding="utf-8").read()
    glyphs = re.findall(r"\{([0-9,\s]+)\}", text[text.index("= {"):])
    font = [[int(v) for v in g.split(",")] for g in glyphs]
    check(len(font) == 256 and all(len(g) == 16 for g in font), "cannot read the font")
    return font


_TILE_TEXT = read_tile_text()
TILE_NAMES = _TILE_TEXT.names
TILES = {name: _TILE_TEXT.attributes(name) for name in TILE_NAMES}
TITLE_ROWS = _TILE_TEXT.title
FONT = None  # set by Run


def cp437(text):
    return text.encode("cp437")


class Canvas:
    """640 x 480 colour attributes: an expected picture, or a screenshot read back."""

    def __init__(self, pixels=None):
        self.pixels = bytearray(pixels) if pixels is not None else bytearray(WIDTH * HEIGHT)

    def copy(self):
        return Canvas(self.pixels)

    def at(self, x, y):
        return self.pixels[y * WIDTH + x]

    def set(self, x, y, a):
        self.pixels[y * WIDTH + x] = a

    def fill_box(self, x1, y1, x2, y2, a):
        x1, x2 = max(0, x1), min(WIDTH - 1, x2)
        for y in range(max(0, y1), min(HEIGHT - 1, y2) + 1):
            self.pixels[y * WIDTH + x1:y * WIDTH + x2 + 1] = bytes([a]) * (x2 - x1 + 1)
        return self

    def draw_box(self, x1, y1, x2, y2, a):
        self.fill_box(x1, y1, x2, y1, a)
        self.fill_box(x1, y2, x2, y2, a)
        self.fill_box(x1, y1, x1, y2, a)
        self.fill_box(x2, y1, x2, y2, a)
        return self

    def paste(self, x, y, tile, xor=False):
        rows = TILES[tile] if isinstance(tile, str) else tile
        for dy, row in enumerate(rows):
            start = (y + dy) * WIDTH + x
            if xor:
                row = bytes(p ^ a for p, a in zip(self.pixels[start:start + len(row)], row))
            self.pixels[start:start + len(row)] = row
        return self

    def block(self, x, y, w, h):
        return [bytes(self.pixels[(y + dy) * WIDTH + x:(y + dy) * WIDTH + x + w]) for dy in range(h)]

    def text(self, row, column, text, colour):
        """Text in the 80 x 30 grid (rows and columns from 1), drawn on colour 0."""
        data = cp437(text) if isinstance(text, str) else text
        for i, c in enumerate(data):
            left, top = 8 * (column - 1 + i), 16 * (row - 1)
            for dy in range(16):
                bits = FONT[c][dy]
                self.pixels[(top + dy) * WIDTH + left:(top + dy) * WIDTH + left + 8] = bytes(
                    colour if bits & (0x80 >> b) else 0 for b in range(8))
        return self

    def cell(self, x, y, tile):
        """A playfield cell (x, y) of 20 x 20 pixels at (80 + 20x, 20y)."""
        return self.paste(80 + 20 * x, 20 * y, tile)

    def rgb(self):
        table = b"".join(bytes(c) for c in PALETTE) + b"\x80\x80\x80" * 240
        out = bytearray(WIDTH * HEIGHT * 3)
        for i in range(3):
            out[i::3] = self.pixels.translate(bytes(table[3 * a + i] for a in range(256)))
        return bytes(out)

    def write_png(self, path):
        """An 8-bit palette PNG of the picture."""
        raw = b"".join(b"\x00" + bytes(self.pixels[y * WIDTH:(y + 1) * WIDTH]) for y in range(HEIGHT))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(
                ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 3, 0, 0, 0))
        png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)

    def differences(self, other, x1=0, y1=0, x2=WIDTH - 1, y2=HEIGHT - 1):
        """Pixels in the inclusive rectangle where the two pictures differ: [(x, y, self, other)]."""
        found = []
        for y in range(y1, y2 + 1):
            a = self.pixels[y * WIDTH + x1:y * WIDTH + x2 + 1]
            b = other.pixels[y * WIDTH + x1:y * WIDTH + x2 + 1]
            if a != b:
                found += [(x1 + i, y, p, q) for i, (p, q) in enumerate(zip(a, b)) if p != q]
        return found

    def same(self, other, x1=0, y1=0, x2=WIDTH - 1, y2=HEIGHT - 1):
        return all(self.pixels[y * WIDTH + x1:y * WIDTH + x2 + 1] ==
                   other.pixels[y * WIDTH + x1:y * WIDTH + x2 + 1] for y in range(y1, y2 + 1))

    def has_tile(self, x, y, tile):
        return self.block(x, y, 20, 20) == TILES[tile]

    def cell_tile(self, x, y, candidates=TILE_NAMES):
        """The tile shown on playfield cell (x, y), or None."""
        block = self.block(80 + 20 * x, 20 * y, 20, 20)
        for name in candidates:
            if block == TILES[name]:
                return name
        return None

    def text_at(self, row, column, text, colour):
        expected = Canvas().text(row, column, text, colour)
        n = len(cp437(text) if isinstance(text, str) else text)
        return self.same(expected, 8 * (column - 1), 16 * (row - 1), 8 * (column - 1 + n) - 1, 16 * row - 1)

    def find_text(self, text, colour, column=1):
        """The first text row that shows `text` at `column`, or None."""
        for row in range(1, 31):
            if self.text_at(row, column, text, colour):
                return row
        return None


def describe(differences, limit=6):
    shown = ", ".join(f"({x},{y}) is {p} not {q}" for x, y, p, q in differences[:limit])
    more = f" and {len(differences) - limit} more" if len(differences) > limit else ""
    return f"{len(differences)} pixels differ: {shown}{more}"


# Reading a screenshot back: each colour component becomes 2 bits (00, 55, AA, FF), the three
# are joined into a 6-bit code with big-integer arithmetic (no carries between bytes), and the
# code is looked up. Anything outside the palette becomes 255.
_COMPONENT = bytes({0x00: 0, 0x55: 1, 0xAA: 2, 0xFF: 3}.get(v, 0) for v in range(256))
_VALID = bytes(0 if v in (0x00, 0x55, 0xAA, 0xFF) else 1 for v in range(256))
_CODE = bytearray([255] * 256)
for _a, (_r, _g, _b) in enumerate(PALETTE):
    _CODE[16 * _COMPONENT[_r] + 4 * _COMPONENT[_g] + _COMPONENT[_b]] = _a


def canvas_from_rgb(raw):
    check(len(raw) == WIDTH * HEIGHT * 3, f"a screenshot of {len(raw)} bytes, not 640 x 480 x 3")
    planes = [raw[i::3] for i in range(3)]
    if any(1 in p.translate(_VALID) for p in planes):
        bad = next(i // 3 for i in range(len(raw)) if _VALID[raw[i]])
        raise Failure(f"pixel ({bad % WIDTH},{bad // WIDTH}) is {raw[3 * bad:3 * bad + 3].hex()}, "
                      "not a colour of the 16-colour palette")
    r, g, b = (int.from_bytes(p.translate(_COMPONENT), "big") for p in planes)
    codes = (r * 16 + g * 4 + b).to_bytes(WIDTH * HEIGHT, "big").translate(bytes(_CODE))
    if 255 in codes:
        bad = codes.index(255)
        raise Failure(f"pixel ({bad % WIDTH},{bad // WIDTH}) is {raw[3 * bad:3 * bad + 3].hex()}, "
                      "not a colour of the 16-colour palette")
    return Canvas(codes)


# ------------------------------------------------------------ expected screens


def title_picture():
    """The finished title picture, drawn in the order the game draws it."""
    c = Canvas().fill_box(0, 0, 39, 479, 8)
    for x in range(32):
        for y in range(24):
            ch = TITLE_ROWS[y][x]
            if ch in TITLE_TILES:
                c.paste(20 * x, 20 * y, TITLE_TILES[ch])
                if ch in "#%":
                    c.fill_box(20 * x + 4, 20 * y + 20, 20 * x + 23, 20 * y + 23, 0)
                    c.fill_box(20 * x + 20, 20 * y + 4, 20 * x + 23, 20 * y + 23, 0)
        if x < 30:
            c.fill_box(20 * x + 40, 0, 20 * x + 59, 479, 8)
    return c


def round_start(rows):
    """A round's screen before anyone steers: frame, level, both heads (the item not drawn)."""
    c = Canvas().fill_box(80, 0, 559, 479, 8)
    c.draw_box(0, 460, 59, 479, 5).fill_box(0, 460, 58, 478, 13)
    c.draw_box(580, 0, 639, 19, 3).fill_box(580, 0, 638, 18, 11)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in LEVEL_TILES:
                c.cell(x, y, LEVEL_TILES[ch])
    c.cell(3, 3, "tileMagentaHeadRight").cell(20, 20, "tileCyanHeadLeft")
    return c


def number_text(n):
    return (" " if n >= 0 else "-") + str(abs(n)) + " "


def round_end_picture(level_title, magenta, cyan, table):
    """The round end: black playfield, the level's name, both worms' results and the table.
    magenta and cyan are (state, total), state "dead" or "hole"."""
    c = Canvas()
    c.draw_box(0, 460, 59, 479, 5).fill_box(0, 460, 58, 478, 13)
    c.draw_box(580, 0, 639, 19, 3).fill_box(580, 0, 638, 18, 11)
    title = cp437(level_title)[:24]
    column = round(39 - len(title) / 2)  # Python rounds halves to even too
    c.text(1, column, title, 15)
    for (state, total), top, edge, fill, head, row in (
            (magenta, 40, 5, 13, "tileMagentaHeadRight", 5), (cyan, 120, 3, 11, "tileCyanHeadRight", 10)):
        c.draw_box(80, top, 89, top + 59, edge).fill_box(80, top, 88, top + 58, fill)
        c.fill_box(91, top, 139, top + 59, 8)
        c.paste(100, top + 20, "tileDeadHead" if state == "dead" else head)
        c.text(row, 21, number_text(total), 8 if state == "dead" else fill)
    high_score_table(c, table)
    return c


def high_score_table(c, table):
    """table: five (kind, score, name)."""
    c.fill_box(60, 272, 559, 479, 0)
    for i, (kind, score, name) in enumerate(table, start=1):
        c.text(2 * i + 18, 30, name, 7)
        c.fill_box(90, 32 * i + 262, 129, 32 * i + 291, 8)
        tile = {1: "tileMagentaHeadRight", 2: "tileCyanHeadRight", 3: "tileDeadHead"}.get(kind)
        if tile:
            c.paste(100, 32 * i + 267, tile)
        c.text(2 * i + 18, 21, number_text(score), {1: 13, 2: 11}.get(kind, 8))
    return c


PAINT_KEYS = [("1", "1", 0), ("2", "2", 32), ("3", "3", 64), ("4", "4", 96), ("5", "#", 128),
              ("6", "%", 160), ("7", "&", 192), ("8", "!", 224), ("9", ":", 256), ("0", ".", 290)]


def editor_screen(rows, cursor=None, paint_mode=False):
    """The editing screen for these level rows, with the XOR cursor on cell `cursor`."""
    c = Canvas()
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in LEVEL_TILES:
                c.cell(x, y, LEVEL_TILES[ch])
    c.cell(3, 3, "tileMagentaHeadRight").cell(20, 20, "tileCyanHeadLeft")
    labels = [(2 * i + 1, key) for i, (key, _, _) in enumerate(PAINT_KEYS)]
    for row, label in labels + [(21, "ESC: menu"), (23, "SPACE:"), (24, "maal.tila")]:
        c.text(row, 1, label, 7)
    for _, ch, top in PAINT_KEYS:
        c.paste(16, top, LEVEL_TILES[ch])
    if paint_mode:
        c.text(26, 1, "<MAALAUS>", 7)
    if cursor:
        c.paste(80 + 20 * cursor[0], 20 * cursor[1], [bytes([15] * 20)] * 20, xor=True)
    return c


def editor_menu(rows, level_title=""):
    """The menu: the playfield shrunk to half size at the top left, and the five commands."""
    field = editor_screen(rows)
    c = Canvas()
    for j in range(240):
        for i in range(240):
            c.set(i, j, field.at(80 + 2 * i, 2 * j))
    title = "vorpelix kentt\u00e4editori v1.0" + (f" ({level_title})" if level_title else "")
    c.text(17, 1, title, 7)
    for n, entry in enumerate(["1. tallenna", "2. avaa", "3. aloita uusi", "4. takaisin editoriin",
                               "5. lopetus"]):
        c.text(19 + n, 1, entry, 7)
    return c


# ------------------------------------------------------------------ files


def number_field(n):
    return number_text(n).encode()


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
    return zone_line(magenta, cyan)


def table_file(table):
    return b"".join(zone_line(kind, score, name) for kind, score, name in table)


def level_file(rows, title):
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
        found[name] = open(path, "rb").read() if os.path.isfile(path) else None
    return found


# ------------------------------------------------------------------ X and the programs


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _library(name):
    return ctypes.CDLL(ctypes.util.find_library(name) or f"lib{name}.so.6")


class XConnection:
    """A few libX11 and XTest calls through ctypes, for what xdotool cannot do."""

    def __init__(self, display):
        self.x11, self.xtst = _library("X11"), _library("Xtst")
        x11 = self.x11
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = x11.XOpenDisplay(display.encode())
        check(self.d, f"cannot open the display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.x11.XCloseDisplay(self.d)

    def send_wm_delete(self, window):
        """What a window manager sends when the user closes a window: a WM_PROTOCOLS client
        message with WM_DELETE_WINDOW. (xdotool's windowclose destroys the window instead, and
        Xvfb runs no window manager that could be asked.)"""
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = self.x11.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.x11.XInternAtom(self.d, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(self.x11.XSendEvent(self.d, window, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
        self.x11.XSync(self.d, 0)

    def bind_keys(self, names):
        """Gives each keysym (lower case, upper case) a key of its own on a free key code.
        Otherwise xdotool types such a letter by remapping a key for a moment, and a busy
        program may read the key only after the mapping is back: the letter is lost."""
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x11.XDisplayKeycodes(self.d, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        mapping = self.x11.XGetKeyboardMapping(self.d, low.value, count, ctypes.byref(per))
        free = [low.value + k for k in range(count)
                if not any(mapping[k * per.value + i] for i in range(per.value))]
        self.x11.XFree(mapping)
        check(len(free) >= len(names), "no free key codes")
        for code, (lower, upper) in zip(free, names):
            syms = (ctypes.c_ulong * 2)(self.x11.XStringToKeysym(lower.encode()),
                                        self.x11.XStringToKeysym(upper.encode()))
            self.x11.XChangeKeyboardMapping(self.d, code, 2, syms, 1)
        self.x11.XSync(self.d, 0)

    def press_together(self, names):
        """All the keys down, then all up, sent to the server in one go, so that the program
        reads them in one batch of events and so within one tick."""
        codes = []
        for name in names:
            code = self.x11.XKeysymToKeycode(self.d, self.x11.XStringToKeysym(name.encode()))
            check(code, f"no key code for {name}")
            codes.append(code)
        for down in (1, 0):
            for code in codes:
                self.xtst.XTestFakeKeyEvent(self.d, code, down, 0)
        self.x11.XSync(self.d, 0)


def _die_with_parent():
    """In the child before exec: the kernel ends it when the test dies, however it dies."""
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Program:
    """One run of vorpelix or vorpedit in its game folder, on the run's display."""

    def __init__(self, run, name, args, folder, env):
        self.run, self.name, self.folder = run, name, folder
        self.window = None
        self.last = None
        self.out_path = os.path.join(run.root, f"{name}-{len(run.programs)}.out")
        self.err_path = os.path.join(run.root, f"{name}-{len(run.programs)}.err")
        full_env = dict(os.environ, DISPLAY=run.display, SDL_AUDIODRIVER="dummy")
        full_env.pop("SDL_VIDEODRIVER", None)
        full_env.update(env or {})
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([os.path.join(run.build, name)] + list(args), cwd=folder,
                                            env=full_env, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, preexec_fn=_die_with_parent)
        self.started = time.monotonic()
        run.programs.append(self)

    def stderr(self):
        return open(self.err_path, "rb").read().decode("utf-8", "replace")

    def stdout(self):
        return open(self.out_path, "rb").read().decode("utf-8", "replace")

    def wait_window(self, timeout=30):
        """The program's window, once it is mapped; checks that it shows the screen at scale 1."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  f"{self.name} ended with status {self.process.returncode} before its window opened: "
                  f"{self.stderr().strip()}")
            # SDL may make its window anew when it sets up the renderer: the one to take is the
            # one still there a moment later.
            found = self.run.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid),
                                     check_status=False).split()
            time.sleep(0.2)
            again = self.run.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid),
                                     check_status=False).split()
            if found and found == again and len(found) == 1:
                window = found[0]
                geometry = self.run.xdotool("getwindowgeometry", window, check_status=False)
                if "Geometry:" not in geometry:
                    continue  # gone meanwhile
                check("Position: 0,0" in geometry and "Geometry: 640x480" in geometry,
                      f"the window is not 640 x 480 at the top left: {geometry}")
                self.window = int(window)
                self.run.xdotool("windowfocus", "--sync", window, check_status=False)
                return self.window
        raise Failure(f"no window of {self.name} within {timeout} s")

    def shot(self):
        """The window's picture as colour attributes."""
        raw = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"],
                             env=self.run.env, capture_output=True, timeout=30)
        check(raw.returncode == 0, f"import failed: {raw.stderr.decode(errors='replace')}")
        self.last = canvas_from_rgb(raw.stdout)
        return self.last

    def wait_screen(self, condition, what, timeout=30):
        """Polls screenshots until condition(canvas) is true; returns that canvas (or the true
        value condition returned, when it is not simply True)."""
        deadline = time.monotonic() + timeout
        while True:
            check(self.process.poll() is None,
                  f"{self.name} ended with status {self.process.returncode} while waiting for "
                  f"{what}: {self.stderr().strip()}")
            canvas = self.shot()
            result = condition(canvas)
            if result:
                return canvas if result is True else result
            if time.monotonic() > deadline:
                self.run.keep_picture(canvas, what)
                raise Failure(f"{self.name}: no {what} within {timeout} s")
            time.sleep(0.05)

    def wait_picture(self, expected, what, timeout=30, region=(0, 0, WIDTH - 1, HEIGHT - 1)):
        try:
            return self.wait_screen(lambda c: c.same(expected, *region), what, timeout)
        except Failure:
            if self.last is not None:
                self.run.keep_picture(expected, what + " (expected)")
                raise Failure(f"{self.name}: no {what} within {timeout} s; "
                              + describe(self.last.differences(expected, *region)))
            raise

    def keys(self, *names, delay=30):
        """Key presses, as xdotool names them (w, Down, Return, Escape, space, 5)."""
        self.run.xdotool("key", "--delay", str(delay), *names)

    def type(self, text):
        self.run.xdotool("type", "--delay", "40", text)

    def close_window(self):
        with XConnection(self.run.display) as x:
            x.send_wm_delete(self.window)

    def press_together(self, *names):
        with XConnection(self.run.display) as x:
            x.press_together(names)

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name} did not end within {timeout} s")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Run:
    """One test program's display, folders and processes; everything is stopped at the end,
    also when a check fails or the time runs out."""

    def __init__(self, name, description):
        global FONT
        parser = argparse.ArgumentParser(description=description)
        parser.add_argument("--build", required=True, help="the build folder with the programs")
        parser.add_argument("--screenshots", nargs="?", const=os.path.join(SOURCE, "docs", "screenshots"),
                            help="also write the README pictures (into docs/screenshots by default)")
        parser.add_argument("--timeout", type=float, default=170, help="seconds for the whole test")
        parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
        self.args = parser.parse_args()
        self.name = name
        self.build = os.path.abspath(self.args.build)
        FONT = read_font(self.build)
        self.artifacts = os.path.join(self.build, "e2e-artifacts", name)
        shutil.rmtree(self.artifacts, ignore_errors=True)  # what a failed run before left
        self.root = tempfile.mkdtemp(prefix=f"vorpelix-e2e-{name}-")
        self.programs = []
        self.xvfb = None
        self.display = None
        self.env = dict(os.environ)
        self.folders = 0

    # -- the display

    def start_display(self):
        """Xvfb on a display number of its own: -displayfd makes the server take the first free
        one (the one whose lock file /tmp/.X<n>-lock it can create) and tell it back."""
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.root, "xvfb.log"), "wb"), preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        check(number.strip().isdigit(), "Xvfb did not start: "
              + open(os.path.join(self.root, "xvfb.log"), errors="replace").read()[-500:])
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        log(f"Xvfb on display {self.display}")
        with XConnection(self.display) as x:
            x.bind_keys([("adiaeresis", "Adiaeresis"), ("odiaeresis", "Odiaeresis")])

    def xdotool(self, *args, check_status=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, timeout=30)
        if check_status:
            check(result.returncode == 0, f"xdotool {' '.join(args)} failed: "
                  f"{result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    # -- folders and programs

    def game_folder(self, levels=None, files=None, seed=False):
        """A fresh game folder: the shipped levels when seed is set (by tools/seed-game-folder),
        the named shipped levels, and files {name: bytes}."""
        self.folders += 1
        folder = os.path.join(self.root, f"folder{self.folders}")
        os.makedirs(folder)
        if seed:
            subprocess.run([os.path.join(SOURCE, "tools", "seed-game-folder"), os.path.join(SOURCE, "levels")],
                           env=dict(os.environ, VORPELIX_HOME=folder), check=True, capture_output=True)
        for level in levels or []:
            shutil.copy(os.path.join(SOURCE, "levels", level), os.path.join(folder, level))
        for name, data in (files or {}).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder

    def start(self, name, args=(), folder=None, env=None):
        log(f"start {name} {' '.join(args)}")
        return Program(self, name, args, folder, env)

    def picture(self, canvas, file_name):
        """A README picture, written only with --screenshots."""
        if self.args.screenshots:
            path = os.path.join(self.args.screenshots, file_name)
            canvas.write_png(path)
            log(f"wrote {path}")

    def keep_picture(self, canvas, what):
        name = re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-") + ".png"
        canvas.write_png(os.path.join(self.artifacts, name))
        log(f"kept {os.path.join(self.artifacts, name)}")

    # -- running the scenarios

    def _timeout(self, *_):
        raise Failure(f"the whole test took longer than {self.args.timeout:.0f} s")

    def cleanup(self):
        for program in self.programs:
            program.kill()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    def main(self, scenarios):
        """Runs the scenarios in order; exit status 0 when all passed."""
        missing = [tool for tool in ("Xvfb", "xdotool", "import") if not shutil.which(tool)]
        if missing:
            log(f"{self.name}: skipped, {' and '.join(missing)} not installed (tools/packages-test.txt)")
            sys.exit(SKIPPED)
        signal.signal(signal.SIGALRM, self._timeout)
        signal.signal(signal.SIGTERM, self._timeout)
        signal.alarm(int(self.args.timeout))
        failed = []
        begun = time.monotonic()
        try:
            self.start_display()
            for scenario in scenarios:
                started = time.monotonic()
                log(f"--- {scenario.__name__}")
                try:
                    scenario(self)
                    log(f"ok {scenario.__name__} ({time.monotonic() - started:.1f} s)")
                except Failure as failure:
                    failed.append(scenario.__name__)
                    log(f"FAILED {scenario.__name__}: {failure}")
                    if "longer than" in str(failure):
                        break
                except Exception:
                    failed.append(scenario.__name__)
                    log(f"FAILED {scenario.__name__}:")
                    traceback.print_exc()
                finally:
                    for program in self.programs:
                        if program.process.poll() is None:
                            log(f"stopping {program.name}; its stderr: {program.stderr().strip()}")
                        program.kill()
        except Failure as failure:
            failed.append("set-up")
            log(f"FAILED: {failure}")
        except Exception:
            failed.append("set-up")
            traceback.print_exc()
        finally:
            signal.alarm(0)
            self.cleanup()
            if failed:
                kept = os.path.join(self.artifacts, "folders")
                shutil.rmtree(kept, ignore_errors=True)
                shutil.copytree(self.root, kept, dirs_exist_ok=True)
                log(f"the game folders and program output are kept in {kept}")
            if not self.args.keep:
                shutil.rmtree(self.root, ignore_errors=True)
        log(f"{self.name}: {len(scenarios) - len(failed)} of {len(scenarios)} passed in "
            f"{time.monotonic() - begun:.1f} s")
        sys.exit(1 if failed else 0)


# ------------------------------------------------------------------ rounds

MAGENTA_WAYS = [("w", [(3, 2), (3, 1), (3, 0)]), ("a", [(2, 3), (1, 3), (0, 3)])]
CYAN_WAYS = [("Down", [(20, 21), (20, 22), (20, 23)]), ("Right", [(21, 20), (22, 20), (23, 20)])]


def item_cell(canvas, expected):
    """The one playfield cell where the round's screen differs from `expected`, if it shows a
    food: (x, y, tile). None while the screen shows anything else."""
    differences = canvas.differences(expected)
    cells = {((x - 80) // 20, y // 20) for x, y, _, _ in differences if 80 <= x < 560}
    if len(cells) != 1 or any(not 80 <= x < 560 for x, _, _, _ in differences):
        return None
    (x, y), = cells
    tile = canvas.cell_tile(x, y, FOOD_TILES)
    return (x, y, tile) if tile else None


def wait_round_start(program, rows, timeout=60):
    """Waits for a round's first screen on these level rows; returns (canvas, item cell)."""
    expected = round_start(rows)
    found = program.wait_screen(lambda c: (c, item_cell(c, expected)) if item_cell(c, expected) else None,
                                "round screen with the level, both heads and one item", timeout)
    canvas, (x, y, tile) = found
    log(f"round on screen, {tile} at ({x},{y})")
    return canvas, (x, y)


def steer_both_off_the_edge(program, item):
    """Both worms head for the nearest edge, in one key batch so that both start in the same
    tick: each dies in its 4th step, in the same tick as the other. The ways avoid the item."""
    magenta = next(key for key, cells in MAGENTA_WAYS if item not in cells)
    cyan = next(key for key, cells in CYAN_WAYS if item not in cells)
    program.press_together(magenta, cyan)
    return magenta, cyan
