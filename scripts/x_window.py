"""An X window destroyed on a display, as another X client (a tool's or a
window manager's "close") destroys it, whatever program owns it:

    x_window.py DISPLAY WINDOW    (WINDOW a number, as the X server gives it)
"""
import ctypes
import sys


def destroy(display, number):
    """The X window destroyed on the display."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open the display " + display)
    x11.XDestroyWindow(connection, number)
    x11.XCloseDisplay(connection)


if __name__ == "__main__":
    destroy(sys.argv[1], int(sys.argv[2], 0))
