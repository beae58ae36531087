"""Running the programs: one test run's display, folders and processes, each program in a real
window with its headless twin beside it, and the scenarios with their time limit.

Every wait polls the screen (or the process) until a condition holds, with a generous limit, so
the tests keep working on a slow or busy machine.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

from display import Display, XConnection, die_with_parent
from failures import SKIPPED, Failure, check, log
from pictures import HEIGHT, WIDTH, describe
from twin import Twin, key_names

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class Program:
    """One run of vorpelix or vorpedit in its game folder, on the run's display. `twin` plays
    the same run headless: every key sent here is typed there too."""

    def __init__(self, run, name, args, folder, env):
        self.run, self.name, self.folder = run, name, folder
        self.window = None
        self.last = None
        number = len(run.programs)
        self.out_path = os.path.join(run.root, f"{name}-{number}.out")
        self.err_path = os.path.join(run.root, f"{name}-{number}.err")
        twin_root = os.path.join(run.root, f"{name}-{number}-twin")
        os.makedirs(twin_root)
        full_env = dict(os.environ, DISPLAY=run.display.name, SDL_AUDIODRIVER="dummy")
        full_env.pop("SDL_VIDEODRIVER", None)
        full_env.update(env or {})
        self.twin = Twin(run.build, twin_root, name, args, folder, full_env.get("VORPELIX_LANGUAGE"))
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([os.path.join(run.build, name)] + list(args), cwd=folder,
                                            env=full_env, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, preexec_fn=die_with_parent)
        self.started = time.monotonic()
        run.programs.append(self)

    def stderr(self):
        return open(self.err_path, "rb").read().decode("utf-8", "replace")

    def stdout(self):
        return open(self.out_path, "rb").read().decode("utf-8", "replace")

    def wait_window(self, timeout=30):
        """The program's window, once it is mapped; checks that it shows the screen at scale 1."""
        xdotool = self.run.display.xdotool
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  f"{self.name} ended with status {self.process.returncode} before its window opened: "
                  f"{self.stderr().strip()}")
            # SDL may make its window anew when it sets up the renderer: the one to take is the
            # one still there a moment later.
            found = xdotool("search", "--onlyvisible", "--pid", str(self.process.pid),
                            check_status=False).split()
            time.sleep(0.2)
            again = xdotool("search", "--onlyvisible", "--pid", str(self.process.pid),
                            check_status=False).split()
            if found and found == again and len(found) == 1:
                window = found[0]
                geometry = xdotool("getwindowgeometry", window, check_status=False)
                if "Geometry:" not in geometry:
                    continue  # gone meanwhile
                check("Position: 0,0" in geometry and "Geometry: 640x480" in geometry,
                      f"the window is not 640 x 480 at the top left: {geometry}")
                self.window = int(window)
                xdotool("windowfocus", "--sync", window, check_status=False)
                return self.window
        raise Failure(f"no window of {self.name} within {timeout} s")

    def shot(self):
        """The window's picture as colour attributes."""
        self.last = self.run.display.screenshot(self.window)
        return self.last

    def expected(self):
        """The twin's screen where the program now stops for keys."""
        return self.twin.picture()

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

    def wait_expected(self, what, timeout=30):
        """Waits until the window shows the twin's screen at this stop; returns the screenshot."""
        return self.wait_picture(self.expected(), what, timeout)

    def keys(self, *names, delay=30):
        """Key presses, as xdotool names them (w, Down, Return, Escape, space, 5)."""
        self.twin.type_groups([[name] for name in names])
        self.run.display.xdotool("key", "--delay", str(delay), *names)

    def type(self, text):
        self.twin.type_groups([[name] for name in key_names(text)])
        self.run.display.xdotool("type", "--delay", "40", text)

    def press_together(self, *names):
        self.twin.type_groups([list(names)])
        with XConnection(self.run.display.name) as x:
            x.press_together(names)

    def close_window(self):
        with XConnection(self.run.display.name) as x:
            x.send_wm_delete(self.window)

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
        parser = argparse.ArgumentParser(description=description)
        parser.add_argument("--build", required=True, help="the build folder with the programs")
        parser.add_argument("--screenshots", nargs="?", const=os.path.join(SOURCE, "docs", "screenshots"),
                            help="also write the README pictures (into docs/screenshots by default)")
        parser.add_argument("--timeout", type=float, default=170, help="seconds for the whole test")
        parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
        self.args = parser.parse_args()
        self.name = name
        # Before anything is touched, so that a skipped run leaves the artifacts of the last one.
        missing = [tool for tool in ("Xvfb", "xdotool", "import") if not shutil.which(tool)]
        if missing:
            log(f"{name}: skipped, {' and '.join(missing)} not installed (tools/packages-test.txt)")
            sys.exit(SKIPPED)
        self.build = os.path.abspath(self.args.build)
        self.artifacts = os.path.join(self.build, "e2e-artifacts", name)
        shutil.rmtree(self.artifacts, ignore_errors=True)  # what a failed run before left
        self.root = tempfile.mkdtemp(prefix=f"vorpelix-e2e-{name}-")
        self.programs = []
        self.display = None
        self.folders = 0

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
        if self.display:
            self.display.stop()

    def main(self, scenarios):
        """Runs the scenarios in order; exit status 0 when all passed."""
        signal.signal(signal.SIGALRM, self._timeout)
        signal.signal(signal.SIGTERM, self._timeout)
        signal.alarm(int(self.args.timeout))
        failed = []
        begun = time.monotonic()
        try:
            self.display = Display(self.root)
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
