"""The tile text of common/tiles.txt: the 19 tiles by name and the title rows.

The build turns the same file into the programs' built-in table (common/tilegen.cpp reads it by
the same rules: a header line, then exactly its rows; comments and blank lines between blocks).
"""
import os

TILES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common", "tiles.txt")

# The standard 16-colour PC palette, attribute 0 to 15.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

class TileText:
    """names: the tile names in order; rows[name]: its 20 rows of letters; description[name];
    title: the 24 title rows."""

    def __init__(self, names, rows, description, title):
        self.names, self.rows, self.description, self.title = names, rows, description, title

    def attributes(self, name):
        """The tile's 20 rows as bytes of colour attributes."""
        return [bytes(ord(c) - ord("a") for c in row) for row in self.rows[name]]


def read_tile_text(path=TILES_FILE):
    """Reads the file; raises ValueError when a block is cut short or a line begins no block."""
    lines = open(path, encoding="utf-8").read().split("\n")
    names, rows, description, title = [], {}, {}, None
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line or line.startswith("#"):
            continue
        if line.startswith("title:"):
            title, i = lines[i:i + 24], i + 24
            if len(title) != 24:
                raise ValueError(f"{path}: the title is cut short")
        elif line.startswith("tile "):
            name, _, text = line[5:].partition(":")
            names.append(name)
            rows[name], description[name], i = lines[i:i + 20], text.strip(), i + 20
            if len(rows[name]) != 20:
                raise ValueError(f"{path}: {name} is cut short")
        else:
            raise ValueError(f"{path}, line {i}: begins no block: {line!r}")
    if title is None:
        raise ValueError(f"{path}: no title")
    return TileText(names, rows, description, title)
