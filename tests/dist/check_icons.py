#!/usr/bin/env python3
"""The installed icons: every hicolor size from 16 to 256 for both programs, each the program's
tile at a whole-number scale (every tile pixel a square of equal pixels) in the middle of
transparent padding, in the tile's own colours, with only its dark-grey floor made transparent.

    check_icons.py ICON_FOLDER     (the share/icons/hicolor of an install)
"""
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from tile_text import PALETTE, read_tile_text  # noqa: E402

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
ICONS = {"io.github.vorpelix.vorpelix": "tileMagentaHeadRight", "io.github.vorpelix.vorpedit": "tileTreeWall"}
FLOOR = 8
TILE = 20


def read_png(path):
    """(width, height, rows of (r, g, b, a))."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert (depth, colour, interlace) == (8, 3, 0), f"not 8-bit palette indices: {depth} {colour}"
    palette = [tuple(chunks[b"PLTE"][i:i + 3]) for i in range(0, len(chunks[b"PLTE"]), 3)]
    alpha = list(chunks.get(b"tRNS", b"")) + [255] * len(palette)
    raw = zlib.decompress(chunks[b"IDAT"])
    rows, previous = [], bytes(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        assert line[0] in (0, 2), f"row {y}: filter {line[0]}"
        current = bytes(line[1:]) if line[0] == 0 else bytes((a + b) & 255 for a, b in zip(line[1:], previous))
        rows.append([palette[i] + (alpha[i],) for i in current])
        previous = current
    return width, height, rows


def check_icon(path, size, tile_rows):
    width, height, rows = read_png(path)
    problems = []
    if (width, height) != (size, size):
        return [f"{width} x {height}, not {size} x {size}"]
    scale = max(1, size // TILE)
    offset = (size - TILE * scale) // 2
    for y in range(size):
        for x in range(size):
            ty, tx = (y - offset) // scale, (x - offset) // scale
            pixel = rows[y][x]
            if not (0 <= tx < TILE and 0 <= ty < TILE):
                if pixel[3] != 0:
                    problems.append(f"padding pixel ({x}, {y}) is not transparent")
                continue
            attribute = ord(tile_rows[ty][tx]) - ord("a")
            if pixel[3] == 0:
                if attribute != FLOOR:
                    problems.append(f"({x}, {y}) is transparent, the tile has colour {attribute} there")
            elif pixel != PALETTE[attribute] + (255,):
                problems.append(f"({x}, {y}) shows {pixel}, the tile has colour {attribute} there")
    if size >= TILE and rows[0][0][3] != 0:
        problems.append("the corner is not transparent")
    return problems[:5]


def main():
    folder = sys.argv[1]
    tiles = read_tile_text()
    failed = False
    for name, tile in ICONS.items():
        for size in SIZES:
            path = os.path.join(folder, f"{size}x{size}", "apps", name + ".png")
            problems = check_icon(path, size, tiles.rows[tile]) if os.path.exists(path) else ["missing"]
            print(f"{path}: {'; '.join(problems) or 'ok'}")
            failed |= bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
