"""The display: a private Xvfb server, xdotool, a few X calls of our own, and screenshots of a
window read back as colour attributes.
"""
import ctypes
import ctypes.util
import os
import signal
import subprocess
import time

from failures import check, log
from pictures import canvas_from_rgb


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

    def press_codes(self, codes, delay=0.04):
        """Presses keys one after the other by their key codes: by their place on the keyboard,
        whatever the layout makes of them."""
        for code in codes:
            for down in (1, 0):
                self.xtst.XTestFakeKeyEvent(self.d, code, down, 0)
            self.x11.XSync(self.d, 0)
            time.sleep(delay)


def die_with_parent():
    """In the child before exec: the kernel ends it when the test dies, however it dies."""
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Display:
    """Xvfb on a display number of its own, stopped by stop() (and by the kernel when the test
    dies, however it dies)."""

    def __init__(self, root):
        """-displayfd makes the server take the first free display number (the one whose lock
        file /tmp/.X<n>-lock it can create) and tell it back. The long autorepeat delay keeps a
        key that a busy machine releases late from typing itself twice."""
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset", "-ardelay", "30000"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(root, "xvfb.log"), "wb"), preexec_fn=die_with_parent)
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
              + open(os.path.join(root, "xvfb.log"), errors="replace").read()[-500:])
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        log(f"Xvfb on display {self.name}")
        with XConnection(self.name) as x:
            x.bind_keys([("adiaeresis", "Adiaeresis"), ("odiaeresis", "Odiaeresis")])

    def xdotool(self, *args, check_status=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, timeout=30)
        if check_status:
            check(result.returncode == 0, f"xdotool {' '.join(args)} failed: "
                  f"{result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    def screenshot(self, window):
        """The window's picture as colour attributes."""
        raw = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=30)
        check(raw.returncode == 0, f"import failed: {raw.stderr.decode(errors='replace')}")
        return canvas_from_rgb(raw.stdout)

    def stop(self):
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
