"""The keyboard of a Wine session's screen, pressed from outside Wine as a
user presses it: the keys go to the window the X server gives the keyboard
(the one the window manager focused), not to the window a program inside
Wine says is in front.  A road program asks for keys through a file in a
folder both sides see: it writes KEYS_WANTED there, a line of the X window
the keys are for (a number, 0 for whichever) and X key names (as
"4194305 Control_L a"), pressed in order and let go the other way round.
As a user looks before typing, the hand waits until the screen gives that
window the keyboard (a window manager hands it on a moment after a window
goes), presses the keys and renames the file to KEYS_PRESSED; when the
keyboard has not come to that window within FOCUS_WAIT seconds it presses
nothing and renames the file to KEYS_ELSEWHERE, the window that has it
written into it.

    with ScreenKeyboard(display, folder):
        ...  # the road runs, with VXPILOT_ROAD_KEYS naming the folder
"""
import ctypes
import os
import re
import subprocess
import threading
import time

KEYS_WANTED = "keys.wanted"
KEYS_PRESSED = "keys.pressed"
KEYS_ELSEWHERE = "keys.elsewhere"
FOCUS_WAIT = 30


class ScreenKeyboard:
    """A thread that presses the keys asked for in the folder on the display."""

    def __init__(self, display, folder):
        self.display, self.folder = display, folder
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        for name in (KEYS_WANTED, KEYS_PRESSED, KEYS_ELSEWHERE):  # what a run before left
            if os.path.exists(os.path.join(self.folder, name)):
                os.remove(os.path.join(self.folder, name))
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stop.set()
        self.thread.join()

    def _serve(self):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            print("screen keyboard: no display %s" % self.display, flush=True)
            return
        wanted, pressed = os.path.join(self.folder, KEYS_WANTED), os.path.join(self.folder, KEYS_PRESSED)
        while not self.stop.wait(0.05):
            if not os.path.exists(wanted):
                continue
            with open(wanted) as f:
                window, *names = f.read().split()
            focus = self._focus_on(x11, connection, int(window))
            if focus is not None:
                with open(wanted, "w") as f:
                    f.write("the keyboard is on the X window %#x (%s), not on %#x; the window manager's active "
                            "window %s\n" % (focus, self._described(focus), int(window), self._active()))
                os.replace(wanted, os.path.join(self.folder, KEYS_ELSEWHERE))
                continue
            codes = [x11.XKeysymToKeycode(connection, x11.XStringToKeysym(n.encode())) for n in names]
            for code in codes:
                xtst.XTestFakeKeyEvent(connection, code, 1, 0)
            for code in reversed(codes):
                xtst.XTestFakeKeyEvent(connection, code, 0, 0)
            x11.XFlush(connection)
            os.replace(wanted, pressed)
        x11.XCloseDisplay(connection)

    def _described(self, window):
        """The X window's name and map state, as xwininfo tells them."""
        info = subprocess.run(["xwininfo", "-display", self.display, "-id", str(window)], capture_output=True,
                              text=True).stdout
        name = re.search(r'xwininfo: Window id: \S+ (.*)', info)
        state = re.search(r"Map State: (\S+)", info)
        return "%s, %s" % (name.group(1) if name else "no name", state.group(1) if state else "not there")

    def _active(self):
        """The root window's _NET_ACTIVE_WINDOW, as xprop tells it."""
        said = subprocess.run(["xprop", "-display", self.display, "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                              text=True).stdout.strip()
        found = re.search(r"(0x[0-9a-f]+)", said)
        return "%s (%s)" % (found.group(1), self._described(int(found.group(1), 16))) if found else "none"

    @staticmethod
    def _focus_on(x11, connection, window):
        """None once the X window WINDOW (any, when 0) has the keyboard, else
        after FOCUS_WAIT seconds the one that has it."""
        end = time.monotonic() + FOCUS_WAIT
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        while True:
            x11.XGetInputFocus(connection, ctypes.byref(focus), ctypes.byref(revert))
            if not window or focus.value == window:
                return None
            if time.monotonic() > end:
                return focus.value
            time.sleep(0.01)
