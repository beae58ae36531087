"""A round in the real window: its first screen, with the one item chance puts on it, and the
steering that makes both worms die at once."""
from failures import log
from pictures import FOOD_TILES

MAGENTA_WAYS = [("w", [(3, 2), (3, 1), (3, 0)]), ("a", [(2, 3), (1, 3), (0, 3)])]
CYAN_WAYS = [("Down", [(20, 21), (20, 22), (20, 23)]), ("Right", [(21, 20), (22, 20), (23, 20)])]


def item_cell(canvas, expected):
    """The one playfield cell where the round's screen differs from `expected`, if it shows a
    food: (x, y, tile). None while the screen shows anything else."""
    cells, elsewhere = canvas.differing_cells(expected)
    if len(cells) != 1 or elsewhere:
        return None
    (x, y), = cells
    tile = canvas.cell_tile(x, y, FOOD_TILES)
    return (x, y, tile) if tile else None


def wait_round_start(program, timeout=60):
    """Waits for a round's first screen: the twin's, with one food on a cell of its own (the real
    run's random numbers are not the twin's). Returns (canvas, item cell)."""
    expected = program.twin.round_start_without_item()
    found = program.wait_screen(lambda c: (c, item_cell(c, expected)) if item_cell(c, expected) else None,
                                "round screen with the level, both heads and one item", timeout)
    canvas, (x, y, tile) = found
    log(f"round on screen, {tile} at ({x},{y})")
    return canvas, (x, y)


def steer_both_off_the_edge(program, item):
    """Both worms head for the nearest edge, in one key batch so that both start in the same
    tick: each dies in its 4th step, in the same tick as the other. The ways avoid the item, in
    the real window and in the twin."""
    magenta, magenta_cells = next((key, cells) for key, cells in MAGENTA_WAYS if item not in cells)
    cyan, cyan_cells = next((key, cells) for key, cells in CYAN_WAYS if item not in cells)
    program.twin.avoid(magenta_cells + cyan_cells)
    program.press_together(magenta, cyan)
    return magenta, cyan
