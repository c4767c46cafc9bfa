"""The Wine prefix of a build tree's programs, as scripts/wine-env.sh
chooses it: the tree's own, or that of the session of its own that
SUITE_WINE_SESSION names (scripts/wine-session.sh run)."""
import os


def prefix(windows):
    """The prefix the Windows tree WINDOWS's programs run in."""
    session = os.environ.get("SUITE_WINE_SESSION")
    return os.path.join(windows, "wine-sessions", session) if session else os.path.join(windows, "wine-prefix")


def colour_folder(windows):
    """The system's folder of installed colour profiles in that prefix."""
    return os.path.join(prefix(windows), "drive_c", "windows", "system32", "spool", "drivers", "color")


def display(windows):
    """The X display of the session the programs of WINDOWS run in."""
    with open(os.path.join(prefix(windows), ".suite-display")) as f:
        return f.read().strip()
