"""Pictures of the 640 x 480 screen as colour attributes: screenshots of the real window and the
headless twin's screens read back, compared pixel by pixel, matched against the tiles of the
tile text, and written as PNG.
"""
import os
import struct
import zlib

from facts import FACTS
from failures import Failure, check
from tile_text import PALETTE, read_tile_text

WIDTH, HEIGHT = FACTS.width, FACTS.height

_TILE_TEXT = read_tile_text()
TILE_NAMES = _TILE_TEXT.names
TILES = {name: _TILE_TEXT.attributes(name) for name in TILE_NAMES}
# The tiles of the level characters a worm eats: those it may crawl onto but the empty cell's.
FOOD_TILES = sorted({FACTS.tiles[c] for c in FACTS.passable} - {FACTS.tiles["."]},
                    key=TILE_NAMES.index)

FIELD_LEFT, CELL, FIELD_RIGHT = FACTS.field_left, FACTS.cell, FACTS.field_right


def cell_box(x, y):
    """The pixels of playfield cell (x, y), inclusive."""
    left, top = FIELD_LEFT + CELL * x, CELL * y
    return left, top, left + CELL - 1, top + CELL - 1


class Canvas:
    """640 x 480 colour attributes."""

    def __init__(self, pixels=None):
        self.pixels = bytearray(pixels) if pixels is not None else bytearray(WIDTH * HEIGHT)

    def copy(self):
        return Canvas(self.pixels)

    def at(self, x, y):
        return self.pixels[y * WIDTH + x]

    def block(self, x, y, w, h):
        return [bytes(self.pixels[(y + dy) * WIDTH + x:(y + dy) * WIDTH + x + w]) for dy in range(h)]

    def take_cell(self, other, x, y):
        """This picture with playfield cell (x, y) as `other` shows it."""
        x1, y1, x2, y2 = cell_box(x, y)
        for row in range(y1, y2 + 1):
            self.pixels[row * WIDTH + x1:row * WIDTH + x2 + 1] = other.pixels[row * WIDTH + x1:row * WIDTH + x2 + 1]
        return self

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

    def differing_cells(self, other):
        """The playfield cells where the pictures differ, and whether they differ outside the
        playfield too."""
        differences = self.differences(other)
        inside = [(x, y) for x, y, _, _ in differences if FIELD_LEFT <= x < FIELD_RIGHT]
        cells = {((x - FIELD_LEFT) // CELL, y // CELL) for x, y in inside}
        return cells, len(inside) < len(differences)

    def has_tile(self, x, y, tile):
        return self.block(x, y, CELL, CELL) == TILES[tile]

    def cell_tile(self, x, y, candidates=TILE_NAMES):
        """The tile shown on playfield cell (x, y), or None."""
        x1, y1, _, _ = cell_box(x, y)
        block = self.block(x1, y1, CELL, CELL)
        for name in candidates:
            if block == TILES[name]:
                return name
        return None


def describe(differences, limit=6):
    shown = ", ".join(f"({x},{y}) is {p} not {q}" for x, y, p, q in differences[:limit])
    more = f" and {len(differences) - limit} more" if len(differences) > limit else ""
    return f"{len(differences)} pixels differ: {shown}{more}"


# Reading a picture back: each colour component becomes 2 bits (00, 55, AA, FF), the three
# are joined into a 6-bit code with big-integer arithmetic (no carries between bytes), and the
# code is looked up. Anything outside the palette becomes 255.
_COMPONENT = bytes({0x00: 0, 0x55: 1, 0xAA: 2, 0xFF: 3}.get(v, 0) for v in range(256))
_VALID = bytes(0 if v in (0x00, 0x55, 0xAA, 0xFF) else 1 for v in range(256))
_CODE = bytearray([255] * 256)
for _a, (_r, _g, _b) in enumerate(PALETTE):
    _CODE[16 * _COMPONENT[_r] + 4 * _COMPONENT[_g] + _COMPONENT[_b]] = _a


def canvas_from_rgb(raw):
    check(len(raw) == WIDTH * HEIGHT * 3, f"a picture of {len(raw)} bytes, not {WIDTH} x {HEIGHT} x 3")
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


def read_ppm(path):
    """A binary PPM of the screen (as the headless twin writes it)."""
    data = open(path, "rb").read()
    header = f"P6 {WIDTH} {HEIGHT} 255\n".encode()
    check(data.startswith(header), f"{path} is not a {WIDTH} x {HEIGHT} picture")
    return canvas_from_rgb(data[len(header):])
