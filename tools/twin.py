"""The headless twin of a real run: the same program, command line, folder contents and keys,
played by build/render_screens on the headless backend. Its screens are the pictures the real
window must show, so no drawing rule is written down a second time here.

The twin stops where the program stops for keys: at a key wait with nothing left to type, and
at the first keyboard poll after a wait (the first tick of a round). Stop k shows the screen
before the keys typed after it; the test reaches stop k by waiting for that picture.
"""
import os
import shutil
import subprocess

from failures import Failure, check
from pictures import FOOD_TILES, read_ppm

# The clock the twin's game starts at, and so the seed of its random numbers.
FIRST_SEED = 43200.0


# xdotool's names of the keys that type no character, as the twin's script (and the golden
# replays) name them.
SCRIPT_NAMES = {"Return": "enter", "Escape": "esc", "space": "space", "BackSpace": "backspace",
                "Up": "up", "Down": "down", "Left": "left", "Right": "right"}


def key_names(text):
    """Typed text as xdotool's key names."""
    return ["space" if c == " " else c for c in text]


class Twin:
    def __init__(self, build, root, name, args, folder, language=None):
        self.build, self.name, self.args = build, name, list(args)
        self.language = language  # VORPELIX_LANGUAGE of the real run, None when not set
        self.work = root
        self.files = {entry: open(os.path.join(folder, entry), "rb").read()
                      for entry in sorted(os.listdir(folder))
                      if os.path.isfile(os.path.join(folder, entry))}
        self.batches = [[]]  # batches[k]: the key groups typed at stop k
        self.seed = FIRST_SEED
        self.runs = {}
        self.item_cells = {}  # seed -> the first item's cell at the round start

    # -- what the test types

    def type_groups(self, groups):
        self.batches[-1] += groups

    def stop(self):
        """The stop the run has come to: a new one when keys were typed since the last."""
        if self.batches[-1]:
            self.batches.append([])
        return len(self.batches) - 1

    # -- the twin's screens

    def picture(self, stop=None, seed=None):
        """The twin's screen at a stop (by default the current one)."""
        stop = self.stop() if stop is None else stop
        seed = self.seed if seed is None else seed
        script = tuple(" ".join("+".join(SCRIPT_NAMES.get(k, k) for k in g) for g in batch)
                       for batch in self.batches[:stop])
        key = (seed, script)
        if key not in self.runs:
            self.runs[key] = self._render(seed, script)
        found = self.runs[key]
        check(stop < len(found), f"the twin of {self.name} ended before stop {stop}")
        return found[stop]

    def _render(self, seed, script):
        n = len(self.runs)
        folder = os.path.join(self.work, f"run{n}")
        out = os.path.join(self.work, f"screens{n}")
        for path in (folder, out):
            shutil.rmtree(path, ignore_errors=True)
            os.makedirs(path)
        for name, data in self.files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        with open(os.path.join(self.work, f"script{n}"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in script))
        env = {k: v for k, v in os.environ.items() if k != "VORPELIX_LANGUAGE"}
        if self.language is not None:
            env["VORPELIX_LANGUAGE"] = self.language
        result = subprocess.run(
            [os.path.join(self.build, "render_screens"), self.name, "--seed", repr(seed), "--script",
             os.path.join(self.work, f"script{n}"), "--out", out, "--", *self.args],
            cwd=folder, env=env, capture_output=True, timeout=120)
        if result.returncode != 0:
            raise Failure(f"render_screens failed: {result.stderr.decode(errors='replace')}")
        screens = []
        while os.path.exists(os.path.join(out, f"screen-{len(screens)}.ppm")):
            screens.append(read_ppm(os.path.join(out, f"screen-{len(screens)}.ppm")))
        return screens

    # -- a round's first screen, whose item lies where chance puts it

    def round_start_without_item(self):
        """The current stop's screen, a round's first, without its random item: two seeds put
        their items on different cells, and each cell is taken from the picture that shows no
        food there. Remembers each seed's item cell."""
        stop = self.stop()
        first = self.picture(stop, FIRST_SEED)
        seed = FIRST_SEED
        while True:
            seed += 1
            check(seed < FIRST_SEED + 20, "no two seeds put the first item on different cells")
            other = self.picture(stop, seed)
            cells, elsewhere = first.differing_cells(other)
            check(not elsewhere, "two seeds' round starts differ outside the playfield")
            if len(cells) == 2:
                break
        picture = first.copy()
        for x, y in cells:
            shows_food = first.cell_tile(x, y, FOOD_TILES)
            if shows_food:
                self.item_cells[FIRST_SEED] = (x, y)
                picture.take_cell(other, x, y)
            else:
                self.item_cells[seed] = (x, y)
        check(len(self.item_cells) == 2, "the twin's items are not both food")
        return picture

    def avoid(self, cells):
        """From now on the twin plays with a seed whose first item lies on none of the cells,
        so that its worms crawl where the real ones do."""
        seed = next((s for s, cell in self.item_cells.items() if cell not in cells), None)
        check(seed is not None, "both seeds of the twin put the item in the worms' way")
        self.seed = seed
