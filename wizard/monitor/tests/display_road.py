#!/usr/bin/env python3
"""One road of the display wizards through Vxpilot's windows
(vxpilot_display_roads.exe under Wine, in the session ctest gives the road
alone: the monitor wizard in easy mode or the projector wizard), then the
independent check of the profile it installed against the virtual monitor as
the program left it, measured through the profile's 'vcgt':

- lcms2 opens the profile: class 'mntr', colour space 'RGB ', PCS 'XYZ ';
  its 'vcgt' is the ramp the monitor was measured through;
- the white through that ramp: in easy mode the display's own white (the
  white through the identity ramp) within 0.0003 in u'v', for the
  projector D65 (the road's choice) within 0.005 in x and y; the white has
  the colour of the chart's light greys through the ramp; the profile's
  luminance tag within 3 % of the white measured;
- the profile (RGB to XYZ, relative colorimetric) predicts 50 random colours
  and a few named ones (primaries, secondaries, greys, a skin tone, a sky
  blue) as the monitor shows them: mean and largest dE00 below the road's
  limits (ArgyllCMS colprof's shaper/matrix profile of the chart measured
  the same way is judged beside it, for comparison).  The projector's
  profile does not follow its non-additive primaries, so its limits are
  wider;
- the projector's profile reproduces the measurements it carries (its
  'DevD' and 'CIED' texts: the chart's colours, the grey black's
  neighbours included; the white's own readings left out, as each profile
  takes its white to the PCS white) at least as well as colprof's
  shaper/matrix profile of the same measurements on average, and at the
  largest difference within LARGEST_ALLOWANCE of it (lcms2 judges both;
  profcheck's figures beside).

Usage: display_road.py --windows BUILD_DIR --road ROAD --work DIR
Exit code 0 when the road and its checks held, 1 otherwise.
"""
import argparse
import ctypes
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "print", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
import check_monitor_road as measured  # noqa: E402
import lcms2_ctypes  # noqa: E402
import print_road  # noqa: E402
import road_devices  # noqa: E402
import screen_keyboard  # noqa: E402
import wine_session  # noqa: E402

SIG_LUMI = 0x6C756D69
D65 = (0.3127, 0.3290)
WHITE_LIMIT = 0.005     # x and y
# The display's own white, where the road asks for it, stays as the panel
# shows it at full drive (u'v'; a white moved to one scattered reading of it
# lies about 0.001 away).
OWN_WHITE_KEPT = 0.0003
LUMINANCE_LIMIT = 0.03  # the profile's luminance tag against the white measured
# The projector's lamp warms up by the wall clock, so each run reads the
# chart a little differently and the two profiles' largest differences
# move apart by a few hundredths from run to run; the engine's own test of
# a road's readings holds ours at most colprof's exactly.
LARGEST_ALLOWANCE = 0.1

# Each road: the simulated instruments, the panel kind of the virtual
# monitor (None: the roads' own, scripts/road_devices.py), the profile's
# name, the white it must reach (None: the display's own), the limits of
# the mean and of the largest dE00, and whether the profile must fit the
# measurements it carries at least as well as colprof's shaper/matrix.  The
# instruments scatter their readings as stated, and the profile rests on
# one reading of the white.  The projector road offers the instruments of
# the by-hand route (scripts/run-main.sh), the display colorimeter chosen
# among them, as its positioning finds the instrument under their scatter.
ROADS = {
    "monitor-easy": ("devices = display", None, "Monitor Road Easy.icm", None, (1.5, 3.0), False),
    "projector": ("devices = handheld, table, display", "projector", "Projector Road.icm", D65, (2.0, 6.0), True),
}


def chromaticity(row):
    Y, x, y = row
    return x, y, Y


def luminance_tag(lib, path):
    profile = lib.cmsOpenProfileFromFile(path.encode(), b"r")
    tag = lib.cmsReadTag(profile, SIG_LUMI)
    Y = ctypes.cast(tag, ctypes.POINTER(ctypes.c_double * 3)).contents[1] if tag else None
    lib.cmsCloseProfile(profile)
    return Y


def profcheck(profile, ti3):
    """profcheck's mean and largest dE of the profile against a .ti3."""
    out = subprocess.run(["profcheck", "-k", ti3, profile], capture_output=True, text=True)
    match = re.search(r"max\. = ([\d.]+), avg\. = ([\d.]+)", out.stdout + out.stderr)
    return (float(match.group(2)), float(match.group(1))) if match else (float("nan"), float("nan"))


def white_scatter(lib, whites, white):
    """The largest dE00 of one reading of the white from their mean (lcms2)."""
    point, mean = measured.XYZ(white[0] / white[1], 1.0, white[2] / white[1]), measured.XYZ(100.0, 0.0, 0.0)
    worst = 0.0
    for reading in whites:
        lab = measured.XYZ()
        lib.cmsXYZ2Lab(point, lab, measured.XYZ(*(v / white[1] for v in reading)))
        worst = max(worst, lib.cmsCIE2000DeltaE(lab, mean, 1.0, 1.0, 1.0))
    return worst


def carried_fit(lib, road, profile_path):
    """The failures of the fit to the carried measurements beside colprof's:
    the mean at most colprof's, the largest at most colprof's and
    LARGEST_ALLOWANCE (the white's own readings, which scatter about the
    white each profile takes, left out)."""
    carried = measured.carried_measurements(profile_path)
    whites = [row[3:] for row in carried if row[:3] == [255, 255, 255]]
    if not whites:
        return ["the profile's measurements hold no white"]
    white = [sum(w[k] for w in whites) / len(whites) for k in range(3)]
    colours = [row for row in carried if row[:3] != [255, 255, 255]]
    scatter = white_scatter(lib, whites, white)
    with tempfile.TemporaryDirectory() as folder:
        peer = measured.colprof_profile(carried, white, folder)
        ours, theirs = measured.accuracy(lib, profile_path, white, colours), measured.accuracy(lib, peer, white, colours)
        checks = profcheck(profile_path, peer[:-4] + ".ti3"), profcheck(peer, peer[:-4] + ".ti3")
    print("%s: the %d measurements the profile carries, by lcms2: ours mean dE00 %.3f max %.3f, colprof's "
          "shaper/matrix mean %.3f max %.3f (the white's %d readings left out, up to %.3f from their mean); "
          "profcheck: ours %.3f/%.3f, colprof %.3f/%.3f"
          % ((road, len(carried)) + ours + theirs + (len(whites), scatter) + checks[0] + checks[1]))
    if ours[0] > theirs[0] or ours[1] > theirs[1] + LARGEST_ALLOWANCE:
        return ["the profile fits the measurements it carries less well than colprof's shaper/matrix"]
    return []


def judge(road, work, wanted_white, limits, against_peer):
    """The failures found (empty when the profile holds), with its figures printed."""
    profile_path = os.path.join(work, road + ".icm")
    facts = print_road.profile_facts(profile_path)
    want = tuple(print_road.signature(t) for t in ("mntr", "RGB ", "XYZ "))
    if facts != want:
        return ["lcms2 reads %s as class/space/PCS %s, not 'mntr', 'RGB ', 'XYZ '" % (profile_path, facts)]
    print("%s: lcms2 opens the profile: class 'mntr', colour space 'RGB ', PCS 'XYZ '" % road)
    rows = measured.read_measurements(os.path.join(work, road + "_measurements.txt"))
    lib = lcms2_ctypes.load()
    failures = []
    profile = lib.cmsOpenProfileFromFile(profile_path.encode(), b"r")
    ramp_error = measured.vcgt_difference(lib, profile, rows["RAMP"])
    lib.cmsCloseProfile(profile)
    if ramp_error > 65535 * 0.002:
        failures.append("the 'vcgt' is not the ramp measured through")
    if not measured.ramp_smooth(rows["RAMP"], road):
        failures.append("the ramp does not rise in even steps to its white")
    if not measured.white_follows_greys(rows, road):
        failures.append("the white's colour is not the greys'")
    if not measured.summary_holds(rows, road):
        failures.append("the summary's white luminance is not the white the loaded ramp gives")
    x, y, Y = chromaticity(rows["WHITE"][0])
    nx, ny, nY = chromaticity(rows["NATIVE"][0])
    target = wanted_white or (nx, ny)
    print("%s: white with the 'vcgt' x %.4f y %.4f %.1f cd/m2 (the display's own x %.4f y %.4f %.1f cd/m2); "
          "off the %s white by dx %+.4f dy %+.4f" % (road, x, y, Y, nx, ny, nY, "wanted" if wanted_white else "display's",
                                                   x - target[0], y - target[1]))
    if abs(x - target[0]) > WHITE_LIMIT or abs(y - target[1]) > WHITE_LIMIT:
        failures.append("white off its target")
    if not wanted_white:
        kept = measured.uv((x * Y / y, Y, (1 - x - y) * Y / y)), measured.uv((nx * nY / ny, nY, (1 - nx - ny) * nY / ny))
        apart = ((kept[0][0] - kept[1][0]) ** 2 + (kept[0][1] - kept[1][1]) ** 2) ** 0.5
        print("%s: the white with the 'vcgt' is %.4f in u'v' from the display's own" % (road, apart))
        if apart > OWN_WHITE_KEPT:
            failures.append("the display's own white is not kept")
    tagged = luminance_tag(lib, profile_path)
    print("%s: the profile's luminance %s cd/m2" % (road, "%.1f" % tagged if tagged else "missing"))
    if not tagged or abs(tagged / Y - 1) > LUMINANCE_LIMIT:
        failures.append("the profile's luminance is not the white's")
    white = (x * Y / y, Y, (1 - x - y) * Y / y)
    with tempfile.TemporaryDirectory() as folder:
        peer = measured.colprof_profile(rows["CHART"], white, folder)
        for kind, label in (("RANDOM", "50 random colours"), ("COLOUR", "%d named colours" % len(rows["COLOUR"]))):
            mean, largest = measured.accuracy(lib, profile_path, white, rows[kind])
            theirs = measured.accuracy(lib, peer, white, rows[kind])
            print("%s: %s, the profile against the display: dE00 mean %.3f max %.3f (limits %.1f, %.1f; colprof's "
                  "shaper/matrix mean %.3f max %.3f)" % ((road, label, mean, largest) + limits + theirs))
            if mean >= limits[0] or largest >= limits[1]:
                failures.append("the profile's prediction of the %s is off" % label)
    if against_peer:
        failures += carried_fit(lib, road, profile_path)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True)
    parser.add_argument("--road", required=True, choices=sorted(ROADS))
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    windows, work = os.path.abspath(args.windows), os.path.abspath(args.work)
    settings, panel, name, wanted_white, limits, against_peer = ROADS[args.road]
    os.makedirs(work, exist_ok=True)
    pictures = os.path.join(work, "pictures")
    olds = [os.path.join(work, n) for n in (args.road + ".icm", args.road + "_measurements.txt")]
    if os.path.isdir(pictures):
        olds += [os.path.join(pictures, n) for n in os.listdir(pictures)]
    for old in olds:
        if os.path.exists(old):
            os.remove(old)  # what a run before left
    if panel:
        os.environ["VMONITOR_PANEL"] = panel
    print("%s: over %s" % (args.road, road_devices.description(road_devices.environment(settings))), flush=True)
    begun = time.monotonic()
    # The road types on the screen's keyboard through this hand.
    os.environ["VXPILOT_ROAD_KEYS"] = "Z:" + work
    with screen_keyboard.ScreenKeyboard(wine_session.display(windows), work):
        code = print_road.run_road(windows, args.road, work, settings, name, None, program="vxpilot_display_roads.exe")
    print("%s: the road %s in %.0f s" % (args.road, "went through" if code == 0 else "failed (%s)" % code,
                                        time.monotonic() - begun), flush=True)
    if code != 0:
        return 1
    failures = judge(args.road, work, wanted_white, limits, against_peer)
    print("%s: %s, %.0f s in all" % (args.road, "; ".join(failures) if failures else "the profile holds",
                                    time.monotonic() - begun), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
