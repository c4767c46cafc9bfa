"""An X window destroyed on a display, as another X client (a tool's or a
window manager's "close") destroys it, whatever program owns it:

    x_window.py DISPLAY WINDOW    (WINDOW a number, as the X server gives it)
"""
import ctypes
import sys


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def destroy(display, number):
    """The X window destroyed on the display; False when there was none of
    that number (its program had destroyed it already)."""
    if not number:
        return False
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    errors = []
    # An error (no such window) is noted, not the end of the process as
    # Xlib's own handler has it.
    handler = ERROR_HANDLER(lambda connection, event: errors.append(event) or 0)
    previous = x11.XSetErrorHandler(handler)
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open the display " + display)
    x11.XDestroyWindow(connection, number)
    x11.XSync(connection, 0)
    x11.XCloseDisplay(connection)
    x11.XSetErrorHandler(ctypes.cast(previous, ERROR_HANDLER) if previous else ERROR_HANDLER(0))
    return not errors


if __name__ == "__main__":
    sys.exit(0 if destroy(sys.argv[1], int(sys.argv[2], 0)) else 1)
