"""The simulated devices the roads and other end-to-end runs go over.

A road runs on a realistic panel, the office LCD unless VMONITOR_PANEL
names another kind (a projector road names "projector"), and its
instruments scatter their readings as their makers state it.  The ideal
panel (VMONITOR_PANEL=ideal) goes with exact instruments, as in the unit
tests: the world a simple display profile fits exactly.
"""
import os

DEFAULT_PANEL = "office"


def panel(env=None):
    """The panel kind of a run with the given environment (os.environ without)."""
    env = os.environ if env is None else env
    return env.get("VMONITOR_PANEL") or DEFAULT_PANEL


def instruments(settings, env=None):
    """The simulated instruments' setting (ORVIXIO_SIMULATION's items) with
    the repeatability that goes with the run's panel (unless they name one)."""
    if "repeatability" in settings:
        return settings
    return "%s; repeatability = %s" % (settings, "off" if panel(env) == "ideal" else "stated")


def environment(settings, base=None):
    """base (os.environ without) with the run's panel and its instruments."""
    env = dict(os.environ if base is None else base)
    env["VMONITOR_PANEL"] = panel(env)
    env["ORVIXIO_SIMULATION"] = instruments(settings, env)
    return env


def description(env=None):
    """The run's devices in words, for a road's output."""
    env = os.environ if env is None else env
    exact = "repeatability = off" in instruments(env.get("ORVIXIO_SIMULATION", ""), env)
    return "the %s panel, instruments %s" % (panel(env), "exact" if exact else "scattering as their makers state")


if __name__ == "__main__":
    # road_devices.py SETTING: the instruments' setting with the run's repeatability.
    import sys
    print(instruments(sys.argv[1] if len(sys.argv) > 1 else "devices = display"))
