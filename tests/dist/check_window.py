#!/usr/bin/env python3
"""A program's window as a desktop ties it to its menu entry: its class (WM_CLASS) is the
entry's id, which the entry names as StartupWMClass, and its icon (_NET_WM_ICON) shows the
installed icon of that size pixel for pixel. Reads the window with xprop on $DISPLAY.

    check_window.py WINDOW_ID DESKTOP_ENTRY ICON_FOLDER     (ICON_FOLDER: share/icons/hicolor)
"""
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_icons import read_png  # noqa: E402


def window_property(window, name, form):
    out = subprocess.run(["xprop", "-id", window, "-f", name, form, name], check=True,
                         capture_output=True, text=True).stdout
    if "=" not in out:
        return None
    return out.split("=", 1)[1].strip()


def window_icon(window):
    """(width, height, [(r, g, b, a)]) of the window's first icon, or None."""
    value = window_property(window, "_NET_WM_ICON", "32c")
    if value is None:
        return None
    numbers = [int(n) for n in value.replace(",", " ").split()]
    width, height = numbers[0], numbers[1]
    argb = numbers[2:2 + width * height]
    return width, height, [((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) for v in argb]


def icon_problems(window, desktop_id, icons):
    icon = window_icon(window)
    if icon is None:
        return ["the window has no icon (_NET_WM_ICON)"]
    width, height, shown = icon
    path = os.path.join(icons, f"{width}x{height}", "apps", desktop_id + ".png")
    if not os.path.exists(path):
        return [f"an icon of {width} x {height}, and no installed icon of that size"]
    _, _, rows = read_png(path)
    # A see-through pixel's colour does not matter.
    wanted = [p if p[3] else (0, 0, 0, 0) for row in rows for p in row]
    shown = [p if p[3] else (0, 0, 0, 0) for p in shown]
    differing = sum(a != b for a, b in zip(shown, wanted)) + abs(len(shown) - len(wanted))
    if differing:
        return [f"the {width} x {height} icon differs from {path} in {differing} pixels"]
    print(f"window {window}: the icon is {path}, pixel for pixel")
    return []


def main():
    window, entry, icons = sys.argv[1:4]
    desktop_id = os.path.basename(entry)[:-len(".desktop")]
    problems = []
    classes = re.findall(r'"([^"]*)"', window_property(window, "WM_CLASS", "8s") or "")
    if classes != [desktop_id, desktop_id]:
        problems.append(f"WM_CLASS is {classes}, not the entry's id {desktop_id}")
    named = re.search(r"^StartupWMClass=(.*)$", open(entry, encoding="utf-8").read(), re.M)
    if not named or named.group(1) != desktop_id:
        problems.append(f"{entry} does not name the class {desktop_id} as StartupWMClass")
    problems += icon_problems(window, desktop_id, icons)
    if not problems:
        print(f"window {window}: class {desktop_id}, as its entry names it")
    for problem in problems:
        print(f"window {window}: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
