#!/usr/bin/env python3
"""Vxpilot closed in the middle of its long steps, under Wine, through its
windows: each row of the table goes a wizard's road (the display roads'
and the print roads' programs, with --close-at) up to a long step, waits
there for a moment the program shows (a patch on the screen, a ramp in the
video card, a progress bar, a page's status) and closes the program with
its close button, File > Quit, Control+Q or Alt+F and Quit (the keys
pressed in the measuring window in front), with another program's plain
WM_CLOSE, or by ending the session (also as Wine's wineboot ends it, its
wait for the program cancelled by keyboard).  A row may close a measuring window instead (the small one with
Alt+F4, the one over the whole screen with its close): that must stop the
work as the window's stop does, both windows gone and the page as after
the stop (the road program checks it), before File > Quit.  Each row then
wants:

- the program ended by itself with exit code 0 and no crash box (the road
  program checks both);
- the question the page asks before quitting, answered Yes, and no other
  box from the close on but the one telling what the monitor could not
  get back;
- the video card's ramp (the virtual card's file, VMONITOR_CARD) back as it
  was before the program started;
- no profile saved, no file left behind in the user's folders or the
  colour folder: new files are allowed only in Vxtune's output folder,
  and a measurement file there must be whole.

Usage: closing_roads.py --windows BUILD_DIR --work DIR --rows display|display-windows|display-moments|print
                        [--only TEXT]
Exit code 0 when every row held, 1 otherwise.
"""
import argparse
import contextlib
import os
import re
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "print", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "monitor", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
import display_road  # noqa: E402
import print_road  # noqa: E402
import screen_keyboard  # noqa: E402
import test_deadline  # noqa: E402
import wine_session  # noqa: E402
import x_window  # noqa: E402

# The questions the pages ask before the program quits (their own texts).
MEASUREMENTS_LOST = "The measurements of this chart are lost when you quit. Quit anyway?"
STOP_CALCULATION = "Stop the profile calculation?"
MEASURING_LOST = "The measuring has not finished: its measurements are lost when you quit. Quit anyway?"
PROFILE_UNSAVED = "The profile has not been saved. Quit anyway?"
# A pre-calibration that ended is given back when the run is left; the
# question says so first, and over USB, where the monitor cannot be put
# back into its factory preset, that it will not be (the box after the
# give-back then does not say it again).
GIVEN_BACK_BUT_PRESET = ("Leaving now sets the monitor back to the settings it had before its automatic adjustment, "
                         "all but its colour preset \"6500 K\", which it cannot be put back into: choose \"6500 K\" "
                         "again in the monitor's own menu. ")
# What the monitor could not get back is told as it is given back: over
# USB it cannot be put into its factory preset.
PRESET_NOT_BACK = ("The monitor could not be put back into its colour preset \"6500 K\", which it had before its "
                   "automatic adjustment: choose \"6500 K\" again in the monitor's own menu.")

# (road, long step, moment, how the user closes, the boxes asked: one
# text, or a list of them).  The monitor road is the advanced one, with
# the pre-calibration through Vxtune (over DDC/CI; monitor-usb: over the
# monitor's USB cable), from the monitor in its factory preset "6500 K"
# with a table of its own.  The road program checks the monitor as a
# pre-calibration row left it: a stopped run gives back the controls, the
# preset and the table it found, and so does one that ended ("ended": the
# measuring that follows it stopped, or the program quit) before its
# profile was saved, and one run again after such a stop ("again") what
# the first found; the preset, which over USB cannot be given back, is
# told: by the question before leaving where it asks one, else by a box.
# How: "close" (the close button), "quit" (File > Quit), "keys" (Control+Q,
# Control let go first), "menu" (File > Quit opened with Alt+F; both keys
# pressed in the measuring window in front), "indicator" (the small
# measuring window closed), "field" (the window over the whole screen
# closed), "destroyed" (that window's X window destroyed by another X
# client, which Wine does not tell as a close), "request" (a plain WM_CLOSE posted to the frame, as "End task"
# and taskkill do), "session" (the session's query and end, as Windows
# sends them), "taskkill" (WM_CLOSE posted to every top-level window of the
# program, as taskkill without /f does, answered No, then again, Yes),
# "menu-escape" (Alt+F, then one Escape, in the measuring window in front:
# the measuring must go on, then Control+Q there), "session-wait" (the
# session's end as wineboot sends it, its box that waits for the program
# cancelled with Escape: the program's question must have the keyboard on
# its default button, take Tab and Return; the session goes on, then
# Control+Q).  The last two type on the screen's keyboard, under a window
# manager (KEYBOARD_HOWS).
ROWS = {
    "display": [
        ("monitor-easy", "measuring", "third-patch", "close", MEASURING_LOST),
        # The session's end asks as quitting does, and the program gives
        # the card back as it ends there and then.
        ("monitor-easy", "measuring", "third-patch", "session", MEASURING_LOST),
        # taskkill without /f closes every window of the program: the
        # windows over the screen leave the work alone, and the frame asks;
        # No keeps the measuring going, the indicator in front of the colour
        # field on the screen (which has no window manager here), Yes (at
        # the next taskkill) ends.
        ("monitor-easy", "measuring", "third-patch", "taskkill", [MEASURING_LOST, MEASURING_LOST]),
        # The menu bar under the colour field is left with one Escape, and
        # a question the session's end asks has the keyboard.
        ("monitor-easy", "measuring", "third-patch", "menu-escape", MEASURING_LOST),
        ("monitor-easy", "measuring", "third-patch", "session-wait", [MEASURING_LOST, MEASURING_LOST]),
        ("monitor-easy", "optimising", "first-ramp", "close", MEASURING_LOST),
        ("monitor-easy", "optimising", "twentieth-ramp", "quit", MEASURING_LOST),
        ("monitor-easy", "measuring", "chart-colour", "close", MEASURING_LOST),
        # The profile is computed in one call: the close waits for it, and
        # then asks for the profile not saved.
        ("monitor-easy", "profile", "computing", "close", PROFILE_UNSAVED),
        ("monitor", "positioning", "looking-for-monitor", "close", None),
        ("monitor", "pre-calibration", "first-reading", "close", MEASURING_LOST),
        ("monitor", "pre-calibration", "later", "quit", MEASURING_LOST),
        ("projector", "positioning", "plain-colours", "close", None),
        ("projector", "positioning", "gradient", "quit", None),
    ],
    # The measuring windows closed (a table of its own, so that each table
    # runs in its own session beside the others).
    "display-windows": [
        # A measuring window closed is a stop; Control+Q reaches the frame's
        # quit from it, also while the optimiser keeps the windows alive.
        ("monitor-easy", "measuring", "third-patch", "indicator", None),
        ("monitor-easy", "optimising", "first-ramp", "field", None),
        ("monitor-easy", "optimising", "twentieth-ramp", "keys", MEASURING_LOST),
        ("monitor-easy", "measuring", "chart-colour", "menu", MEASURING_LOST),
        ("monitor", "pre-calibration", "first-reading", "indicator", None),
        ("monitor", "pre-calibration", "ended", "indicator", None),
        ("monitor-usb", "pre-calibration", "later", "indicator", PRESET_NOT_BACK),
        ("monitor-usb", "pre-calibration", "ended", "quit", GIVEN_BACK_BUT_PRESET + MEASURING_LOST),
        ("monitor-usb", "pre-calibration", "again", "keys", [MEASURING_LOST, PRESET_NOT_BACK]),
        ("projector", "positioning", "gradient", "field", None),
    ],
    "display-moments": [
        # The moments generated rather than chosen: the positioning (the
        # projector's, the colour field's locating of the instrument on a
        # monitor) started again and again in one run, its window over the
        # screen closed at moments 100 ms apart until its end, the ways of
        # closing it in turn; each close a stop, then File > Quit.
        ("projector", "positioning", "stepped", "field", None),
        ("monitor-easy", "measuring", "stepped", "field", None),
        # The window over the screen destroyed on the screen by another X
        # client (its X window, not a close sent to it): a stop as its close
        # is, for the projector's picture, the colour field and the
        # pre-calibration, which gives the monitor back.
        ("projector", "positioning", "plain-colours", "destroyed", None),
        # Destroyed while the place found is read: no place is kept.
        ("projector", "positioning", "place-white", "destroyed", None),
        ("monitor-easy", "measuring", "third-patch", "destroyed", None),
        ("monitor", "pre-calibration", "first-reading", "destroyed", None),
    ],
    "print": [
        # Printing is one call: the close waits for it, whenever it comes.
        ("printer-handheld", "printing", "dialog-taken", "close", None),
        ("printer-handheld", "measuring", "first-strip", "close", MEASUREMENTS_LOST),
        ("printer-handheld", "measuring", "key-pressed", "quit", MEASUREMENTS_LOST),
        # Another program's plain WM_CLOSE ("End task", taskkill) asks as the
        # close button does, and the program ends as after it.
        ("printer-handheld", "measuring", "first-strip", "request", MEASUREMENTS_LOST),
        ("printer-table", "measuring", "scanning", "quit", MEASUREMENTS_LOST),
        ("printer-handheld", "profile", "half", "close", STOP_CALCULATION),
        ("scanner", "profile", "started", "close", STOP_CALCULATION),
        ("camera-easy", "profile", "started", "quit", STOP_CALCULATION),
        ("camera-easy", "profile", "half", "close", STOP_CALCULATION),
        ("camera-easy", "profile", "half", "keys", STOP_CALCULATION),
    ],
}

HOWS = {"close": ("", "close button"), "quit": (":quit", "File > Quit"), "keys": (":keys", "Control+Q"),
        "request": (":request", "WM_CLOSE from another program"),
        "session": (":session", "the session's end"),
        "taskkill": (":taskkill", "WM_CLOSE to every window"),
        "indicator": (":indicator", "small measuring window closed"),
        "field": (":field", "window over the screen closed"), "menu": (":menu", "File > Quit by Alt+F"),
        "menu-escape": (":menu-escape", "Alt+F, Escape, Control+Q"),
        "session-wait": (":session-wait", "the session's end, its wait cancelled by keyboard"),
        "destroyed": (":destroyed", "X window over the screen destroyed")}
# The ways typed on the screen's keyboard by the road's hand, as a user
# types, with a window manager handing the keyboard on as on a desktop.
KEYBOARD_HOWS = ("menu-escape", "session-wait")
WINDOW_MANAGER = "openbox"

# The card's ramp before each run: no identity ramp, another curve per
# channel, so that a ramp left by the program shows.
SEED = [[min(65535, round(65535 * (i / 255) ** exponent) + offset) for i in range(256)]
        for exponent, offset in ((0.91, 0), (0.95, 40), (1.05, 80))]
MEASUREMENT_SUFFIXES = (".txt", ".tmp", ".it8", ".cgats", ".ti3")
PROFILE_SUFFIXES = (".icc", ".icm")


def card_text(ramp):
    return "vcard-ramp 1\n" + "".join(" ".join(str(v) for v in channel) + "\n" for channel in ramp)


def read_card(path):
    try:
        with open(path) as f:
            words = f.read().split()
    except OSError:
        return None
    if words[:2] != ["vcard-ramp", "1"] or len(words) != 2 + 3 * 256:
        return None
    values = [int(w) for w in words[2:]]
    return [values[0:256], values[256:512], values[512:768]]


def watched_folders(windows):
    """The folders of the session's own prefix the program may leave a file
    in: the colour folder and the users' folders (their temporary and
    application data folders).  (The program folder is the tree's, which
    other tests share.)"""
    drive = os.path.join(wine_session.prefix(windows), "drive_c")
    return [wine_session.colour_folder(windows), os.path.join(drive, "users")]


def snapshot(windows):
    """Every file of the watched folders with its size and time."""
    files = {}
    for top in watched_folders(windows):
        for folder, _, names in os.walk(top):
            for name in names:
                path = os.path.join(folder, name)
                try:
                    info = os.stat(path)
                except OSError:
                    continue
                files[path] = (info.st_size, info.st_mtime_ns)
    return files


def whole_measurements(path):
    with open(path, "rb") as f:
        text = f.read()
    return b"BEGIN_DATA" not in text or text.rstrip().endswith(b"END_DATA")


def left_behind(before, after):
    """What the run left that it should not have: any profile, any file
    outside Vxtune's output folder ("Norvane" of the application data), and
    a measurement file there that is not whole."""
    faults = []
    for path in sorted(after):
        if before.get(path) == after[path]:
            continue
        name = path.lower()
        if name.endswith(PROFILE_SUFFIXES):
            faults.append("a profile " + path)
        elif os.sep + "norvane" + os.sep not in name:
            faults.append("a file " + path)
        elif name.endswith(MEASUREMENT_SUFFIXES) and not whole_measurements(path):
            faults.append("a measurement file cut short " + path)
    return faults


def window_manager_there(display, seconds):
    """A window manager has announced itself on the display and still runs
    (the root window keeps the announcement after it ended), as the X
    server tells within the seconds."""
    try:
        said = subprocess.run(["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                              capture_output=True, text=True, timeout=seconds).stdout
        found = re.search(r"window id # (0x[0-9a-f]+)", said)
        return bool(found) and subprocess.run(["xwininfo", "-display", display, "-id", found.group(1)],
                                              capture_output=True, timeout=seconds).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def leave_windows_to_manager(windows, managed):
    """Whether Wine's programs started from now on leave their windows to
    the window manager (the session's setting; see wine-session.sh)."""
    subprocess.run([os.path.join(HERE, "..", "..", "..", "scripts", "wine-run.sh"), windows, "reg", "add",
                    "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "Y" if managed else "N", "/f"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


@contextlib.contextmanager
def typed_on_screen(windows, folder):
    """The session's screen with a window manager, which Wine's windows are
    left to, and the road's hand on its keyboard while the row runs (a
    manager already there is kept).  The manager may take as long to come
    as the test may (by hand a minute)."""
    display = wine_session.display(windows)
    manager = None
    if not os.path.exists(os.path.join(wine_session.prefix(windows), ".suite-wm-pid")):
        manager = subprocess.Popen([WINDOW_MANAGER], env=dict(os.environ, DISPLAY=display), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + test_deadline.seconds_left(60, 30)
        while not window_manager_there(display, max(1, end - time.monotonic())):
            if manager.poll() is not None or time.monotonic() > end:
                raise RuntimeError("the window manager %s did not start on %s" % (WINDOW_MANAGER, display))
            time.sleep(0.1)
        leave_windows_to_manager(windows, True)
    os.environ["VXPILOT_ROAD_KEYS"] = "Z:" + folder
    try:
        with screen_keyboard.ScreenKeyboard(display, folder):
            yield
    finally:
        os.environ.pop("VXPILOT_ROAD_KEYS", None)
        if manager:
            leave_windows_to_manager(windows, False)
            manager.terminate()
            try:
                manager.wait(timeout=30)
            except subprocess.TimeoutExpired:
                manager.kill()
                manager.wait()


@contextlib.contextmanager
def x_windows_destroyed(windows, folder):
    """A hand outside Wine that destroys the X window whose number the road
    program writes into the folder's destroy.wanted (as another X client
    does), then renames the file to destroy.done, holding "gone" when there
    was no such window any more (the program had closed it)."""
    wanted, done = os.path.join(folder, "destroy.wanted"), os.path.join(folder, "destroy.done")
    for name in (wanted, done):
        if os.path.exists(name):
            os.remove(name)
    stop = threading.Event()

    def serve():
        while not stop.wait(0.1):
            if os.path.exists(wanted):
                with open(wanted) as f:
                    number = f.read().strip()
                destroyed = x_window.destroy(wine_session.display(windows), int(number))
                with open(wanted, "w") as f:
                    f.write("destroyed" if destroyed else "gone")
                os.replace(wanted, done)

    hand = threading.Thread(target=serve, daemon=True)
    hand.start()
    os.environ["VXPILOT_ROAD_DESTROY"] = "Z:" + folder
    try:
        yield
    finally:
        os.environ.pop("VXPILOT_ROAD_DESTROY", None)
        stop.set()
        hand.join()


def run_row(windows, work, row):
    road, step, moment, how, question = row
    label = "%s, %s, %s (%s)" % (road, step, moment, HOWS[how][1])
    folder = os.path.join(work, "%s-%s-%s-%s" % (road, step, moment, how))
    os.makedirs(folder, exist_ok=True)
    card = os.path.join(folder, "card.txt")
    with open(card, "w") as f:
        f.write(card_text(SEED))
    os.environ["VMONITOR_CARD"] = "Z:" + card
    os.environ["QSA_GAMMA_RAMP_LIBRARY"] = "vmonitor.dll"  # the print wizards' ramps reach the card too
    close_at = ["--close-at", "%s:%s%s" % (step, moment, HOWS[how][0])]
    before = snapshot(windows)
    lines = []
    begun = time.monotonic()
    if road in display_road.ROADS or road.startswith("monitor"):
        settings, panel = display_road.ROADS[road][:2] if road in display_road.ROADS else ("devices = display", None)
        os.environ.pop("VMONITOR_PANEL", None)
        if panel:
            os.environ["VMONITOR_PANEL"] = panel
        hand = (typed_on_screen(windows, folder) if how in KEYBOARD_HOWS else
                x_windows_destroyed(windows, folder) if how == "destroyed" else contextlib.nullcontext())
        with hand:
            code = print_road.run_road(windows, road, folder, settings, "Closing Road.icm", None,
                                       program="vxpilot_display_roads.exe", extra=close_at, output=lines)
    else:
        os.environ.pop("VMONITOR_PANEL", None)
        code = print_road.run_wizard_road(windows, road, folder, extra=close_at, output=lines)
    faults = [] if code == 0 else ["the road failed (%s)" % code]
    # A road cut off from outside (its session stopped) may still end with 0:
    # only one that saw Vxpilot end by itself holds.
    if not any("Vxpilot ended after " in line for line in lines):
        faults.append("the road did not see Vxpilot end by itself")
    asked = [line.split("the close asked: ", 1)[1] for line in lines if "the close asked: " in line]
    wanted = question if isinstance(question, list) else [question] if question else []
    if asked != wanted:
        faults.append("the close asked %s, not %s" % (asked or "nothing", wanted or "nothing"))
    if read_card(card) != SEED:
        faults.append("the card's ramp is not the one before the program started")
    faults += left_behind(before, snapshot(windows))
    print("closing: %s: %s in %.0f s" % (label, "; ".join(faults) if faults else "held", time.monotonic() - begun),
          flush=True)
    return label, faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--rows", required=True, choices=sorted(ROWS))
    parser.add_argument("--only", default="", help="only the rows whose road, step, moment and how hold this text")
    args = parser.parse_args()
    windows, work = os.path.abspath(args.windows), os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    begun = time.monotonic()
    results = [run_row(windows, work, row) for row in ROWS[args.rows] if args.only in " ".join(row[:4])]
    failed = [label for label, faults in results if faults]
    for label, faults in results:
        print("  %-70s %s" % (label, "; ".join(faults) if faults else "held"))
    print("closing: %d of %d rows held, %.0f s" % (len(results) - len(failed), len(results), time.monotonic() - begun),
          flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
