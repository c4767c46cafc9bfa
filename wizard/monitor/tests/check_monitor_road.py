#!/usr/bin/env python3
"""Judges the profile the monitor road installed, with lcms2 and beside
ArgyllCMS colprof, against the virtual monitor as the program left it.

Usage: check_monitor_road.py FOLDER   (vxpilot_monitor_road's work folder:
monitor_road.icm and monitor_road_measurements.txt)

- lcms2 opens the profile and reads its 'vcgt': it must be the ramp the
  monitor was measured through;
- with that ramp the monitor's white must lie within 0.005 in x and y of
  D65 and within 5 % of 120 cd/m2;
- the profile (RGB to XYZ, relative colorimetric) predicts the measured
  colours of 50 random RGB values (the measured colours relative to the
  white, adapted to D50 by the profile's 'chad'); the mean and the largest
  dE00 must both stay below 1, the largest at most colprof's (below) where
  that one's is above 1 too;
- colprof makes a shaper/matrix profile from the chart measured the same
  way (FOLDER/colprof_road.icc), judged the same way, for comparison, and
  one from the measurements the profile carries;
- the profile carries the measurements it was made from (its 'DevD' and
  'CIED' texts): their white is the monitor's as the program left it (taken
  after the pre-calibration changed the monitor; within the colorimeter's
  scatter), and the profile predicts them within a mean dE00 of 0.2 and a
  largest of 1, or within 0.1 and 0.5 of what colprof's shaper/matrix of the
  same measurements reaches.
"""
import ctypes
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import lcms2_ctypes  # noqa: E402

TYPE_RGB_DBL = 1 << 22 | 4 << 16 | 3 << 3
TYPE_XYZ_DBL = 1 << 22 | 9 << 16 | 3 << 3
INTENT_RELATIVE = 1
SIG_VCGT = 0x76636774
SIG_CHAD = 0x63686164
D65 = (0.3127, 0.3290)
PREDICTION_LIMIT = 1.0  # dE00, for the mean and for the largest of the 50 random colours
# The white the profile carries is one reading of the colorimeter: its
# stated scatter (0.4 % of each tristimulus value, one sigma) moves x and y
# by about 0.001 and the luminance by 0.4 %; four times that still tells a
# white measured before the pre-calibration (0.01 and more away).
CARRIED_WHITE_XY, CARRIED_WHITE_Y = 0.004, 0.02
# The fit to the carried measurements: within 0.2 mean and 1 at most, or
# close to what colprof's shaper/matrix of the same measurements reaches
# where a panel's channel interaction and the readings' scatter leave more
# than any such model follows.
FIT_MEAN, FIT_MAX, FIT_BESIDE_COLPROF = 0.2, 1.0, (0.1, 0.5)

# The loaded ramp rises in even steps up to the white it chose: a step
# more than 1.5 times the one before it (or less than two thirds of it),
# past a quarter of an 8-bit level of rounding, is a kink of the tone curve
# or a clipped top; the first entries, where a gamma's steps change fast,
# are left out.  In the top tenth of the ramp (the entries above
# RAMP_TOP_ABOVE), where the white is set, a step more than 1.25 times the
# one before it (or less than 0.8 times), past a sixteenth of a level, is a
# top that bends away from the greys.
RAMP_STEP_RATIO, RAMP_STEP_SLACK, RAMP_TOE = 1.5, 64, 8
RAMP_TOP_ABOVE, RAMP_TOP_RATIO, RAMP_TOP_SLACK = 230, 1.25, 16

# The white has the colour of the light greys below it (the chart's greys
# from 128 to 250 through the loaded ramp, their mean u'v'): a white set by
# one reading of the colorimeter, which scatters about 0.001 in u'v' (rms),
# lies 0.0025 and more from them now and then; the greys' own readings
# keep them within about 0.002 of a white read four times.
WHITE_FROM_GREYS = 0.0025

# The summary's white luminance is the mean of the chart's readings of the
# white, each scattering by 0.4 %.
SUMMARY_LIMIT = 0.02

XYZ = ctypes.c_double * 3


def read_measurements(path):
    rows = {kind: [] for kind in ("RAMP", "NATIVE", "WHITE", "RANDOM", "COLOUR", "CHART", "TARGET", "SUMMARY")}
    for line in open(path):
        fields = line.split()
        if fields and fields[0] in rows:
            rows[fields[0]].append([float(v) for v in fields[1:]])
    return rows


def carried_measurements(path):
    """The profile's own measurements: (r g b X Y Z) rows from its 'DevD' and
    'CIED' texts (CGATS)."""
    data = open(path, "rb").read()
    texts = {}
    for i in range(struct.unpack(">I", data[128:132])[0]):
        signature, offset, size = struct.unpack(">4sII", data[132 + 12 * i:144 + 12 * i])
        texts[signature] = data[offset + 8:offset + size].split(b"\0")[0].decode("latin-1")

    def table(signature, columns):
        if signature not in texts:
            sys.exit("the profile carries no %s measurements" % signature.decode())
        text = texts[signature]
        names = re.search(r"BEGIN_DATA_FORMAT(.*?)END_DATA_FORMAT", text, re.S).group(1).split()
        body = re.search(r"BEGIN_DATA\s*\n(.*?)END_DATA", text, re.S).group(1)
        return [[float(row.split()[names.index(c)]) for c in columns] for row in body.strip().splitlines()]

    device = table(b"DevD", ("RGB_R", "RGB_G", "RGB_B"))
    colour = table(b"CIED", ("XYZ_X", "XYZ_Y", "XYZ_Z"))
    if len(device) != len(colour):
        sys.exit("the profile's device and colour measurements differ in count")
    return [d + c for d, c in zip(device, colour)]


def vcgt_difference(lib, profile, ramp):
    """The largest difference (of 65535) between the profile's 'vcgt' and the ramp."""
    curves = lib.cmsReadTag(profile, SIG_VCGT)
    if not curves:
        sys.exit("lcms2 finds no 'vcgt' in the profile")
    three = ctypes.cast(curves, ctypes.POINTER(ctypes.c_void_p * 3)).contents
    worst = 0
    for entry in ramp:
        i = int(entry[0])
        for c in range(3):
            worst = max(worst, abs(lib.cmsEvalToneCurve16(three[c], i * 257) - entry[1 + c]))
    return worst


def ramp_kinks(ramp):
    """The uneven steps of the ramp's channels: (channel, entry, step, the
    step before it) where a step between two entries is more than
    RAMP_STEP_RATIO times the one before it or less than its share of it,
    beyond RAMP_STEP_SLACK (in the top tenth RAMP_TOP_RATIO and
    RAMP_TOP_SLACK); the top step included, the toe (where a gamma's steps
    change fast by nature) left out."""
    entries = sorted(ramp)
    kinks = []
    for c, name in enumerate("RGB"):
        values = [row[1 + c] for row in entries]
        steps = [b - a for a, b in zip(values, values[1:])]
        for i in range(RAMP_TOE, len(steps)):
            before = steps[i - 1]
            top = i + 1 > RAMP_TOP_ABOVE
            ratio, slack = (RAMP_TOP_RATIO, RAMP_TOP_SLACK) if top else (RAMP_STEP_RATIO, RAMP_STEP_SLACK)
            if not before / ratio - slack <= steps[i] <= before * ratio + slack:
                kinks.append((name, i + 1, steps[i], before))
    return kinks


def ramp_smooth(ramp, label):
    """Prints the ramp's top entries and its uneven steps; True when there are none."""
    kinks = ramp_kinks(ramp)
    top = sorted(ramp)[-4:]
    print("%s: the ramp's entries %d..%d: %s; %s" % (
        label, int(top[0][0]), int(top[-1][0]),
        ", ".join("%s %s" % (name, " ".join("%d" % row[1 + c] for row in top)) for c, name in enumerate("RGB")),
        "every channel rises in even steps" if not kinks else "uneven steps: " + "; ".join(
            "%s at entry %d: %d after %d" % (name, i, step, before) for name, i, step, before in kinks[:6])))
    return not kinks


def uv(xyz):
    """The chromaticity u', v' of XYZ."""
    d = xyz[0] + 15 * xyz[1] + 3 * xyz[2]
    return 4 * xyz[0] / d, 9 * xyz[1] / d


def white_follows_greys(rows, label):
    """The white through the loaded ramp against the chart's light greys
    (128 to 250) through it: True when their mean u'v' is within
    WHITE_FROM_GREYS of the white's."""
    greys = [row[3:] for row in rows["CHART"] if row[0] == row[1] == row[2] and 128 <= row[0] <= 250]
    if not greys:
        print("%s: the chart holds no light greys" % label)
        return False
    mean = [sum(uv(g)[k] for g in greys) / len(greys) for k in range(2)]
    Y, x, y = rows["WHITE"][0]
    white = uv((x * Y / y, Y, (1 - x - y) * Y / y))
    apart = ((white[0] - mean[0]) ** 2 + (white[1] - mean[1]) ** 2) ** 0.5
    print("%s: the white u'v' %.4f %.4f, the %d light greys' %.4f %.4f: %.4f apart" % (
        label, white[0], white[1], len(greys), mean[0], mean[1], apart))
    return apart <= WHITE_FROM_GREYS


def summary_holds(rows, label):
    """The white luminance the done page's summary showed against the white
    read through the loaded ramp; True when within SUMMARY_LIMIT."""
    Y = rows["WHITE"][0][0]
    if not rows["SUMMARY"]:
        print("%s: the done page's summary showed no white luminance" % label)
        return False
    shown = rows["SUMMARY"][0][0]
    print("%s: the summary's white luminance %.1f cd/m2, the white through the loaded ramp %.1f cd/m2 (%+.1f %%)"
          % (label, shown, Y, (shown / Y - 1) * 100))
    return abs(shown / Y - 1) <= SUMMARY_LIMIT


def accuracy(lib, path, white, samples):
    """Mean and largest dE00 of the profile's colours of the samples (r g b X Y Z)."""
    profile = lib.cmsOpenProfileFromFile(path.encode(), b"r")
    if not profile:
        sys.exit("lcms2 cannot open %s" % path)
    xyz_profile = lib.cmsCreateXYZProfile()
    transform = lib.cmsCreateTransform(profile, TYPE_RGB_DBL, xyz_profile, TYPE_XYZ_DBL, INTENT_RELATIVE, 0)
    if not transform:
        sys.exit("lcms2 makes no transform of %s" % path)
    chad = lib.cmsReadTag(profile, SIG_CHAD)
    matrix = list(ctypes.cast(chad, ctypes.POINTER(ctypes.c_double * 9)).contents) if chad else None
    source = XYZ(white[0] / white[1], 1.0, white[2] / white[1])
    errors = []
    for r, g, b, X, Y, Z in samples:
        predicted = XYZ()
        lib.cmsDoTransform(transform, (ctypes.c_double * 3)(r / 255, g / 255, b / 255), predicted, 1)
        relative = XYZ(X / white[1], Y / white[1], Z / white[1])
        measured = XYZ()
        if matrix:
            for k in range(3):
                measured[k] = sum(matrix[3 * k + j] * relative[j] for j in range(3))
        else:
            lib.cmsAdaptToIlluminant(measured, source, lib.cmsD50_XYZ(), relative)
        a, b2 = XYZ(), XYZ()
        lib.cmsXYZ2Lab(lib.cmsD50_XYZ(), a, predicted)
        lib.cmsXYZ2Lab(lib.cmsD50_XYZ(), b2, measured)
        errors.append(lib.cmsCIE2000DeltaE(a, b2, 1.0, 1.0, 1.0))
    lib.cmsDeleteTransform(transform)
    lib.cmsCloseProfile(xyz_profile)
    lib.cmsCloseProfile(profile)
    return sum(errors) / len(errors), max(errors)


def prediction_holds(errors, count, beside=None):
    """The road's accuracy check: 50 colours, the mean dE00 below the limit
    and the largest below it too, or at most the largest of colprof's
    shaper/matrix of the same chart (beside: its mean and largest) where
    that one passes the limit as well: the office panel's dark blues, whose
    primaries move with the level, lie near 1 for both, higher or lower as
    the colorimeter's scatter falls."""
    largest = PREDICTION_LIMIT if beside is None else max(PREDICTION_LIMIT, beside[1])
    return count == 50 and errors[0] < PREDICTION_LIMIT and errors[1] <= largest


def colprof_profile(chart, white, folder):
    """colprof's shaper/matrix profile of the chart measurements."""
    base = os.path.join(folder, "colprof_road")
    with open(base + ".ti3", "w") as ti3:
        ti3.write('CTI3\n\nDESCRIPTOR "Virtual monitor"\nORIGINATOR "Kesa monitor road"\nDEVICE_CLASS "DISPLAY"\n'
                  'COLOR_REP "RGB_XYZ"\nLUMINANCE_XYZ_CDM2 "%.4f %.4f %.4f"\nNORMALIZED_TO_Y_100 "YES"\n\n'
                  "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                  "END_DATA_FORMAT\n\nNUMBER_OF_SETS %d\nBEGIN_DATA\n" % (white[0], white[1], white[2], len(chart)))
        for n, (r, g, b, X, Y, Z) in enumerate(chart, 1):
            ti3.write("%d %.4f %.4f %.4f %.5f %.5f %.5f\n" % (n, r / 2.55, g / 2.55, b / 2.55,
                                                          X * 100 / white[1], Y * 100 / white[1], Z * 100 / white[1]))
        ti3.write("END_DATA\n")
    subprocess.run(["colprof", "-qm", "-as", base], check=True, stdout=subprocess.DEVNULL)
    return base + ".icc"


def main():
    folder = sys.argv[1]
    profile_path = os.path.join(folder, "monitor_road.icm")
    rows = read_measurements(os.path.join(folder, "monitor_road_measurements.txt"))
    lib = lcms2_ctypes.load()
    profile = lib.cmsOpenProfileFromFile(profile_path.encode(), b"r")
    if not profile:
        sys.exit("lcms2 cannot open %s" % profile_path)
    ramp_error = vcgt_difference(lib, profile, rows["RAMP"])
    lib.cmsCloseProfile(profile)

    Y, x, y = rows["WHITE"][0]
    white = (x * Y / y, Y, (1 - x - y) * Y / y)
    ours = accuracy(lib, profile_path, white, rows["RANDOM"])
    theirs = accuracy(lib, colprof_profile(rows["CHART"], white, folder), white, rows["RANDOM"])
    print("white with the 'vcgt': x %.4f y %.4f (dx %+.4f dy %+.4f), %.1f cd/m2 (%+.1f %%); 'vcgt' off the ramp by %d"
          % (x, y, x - D65[0], y - D65[1], Y, (Y / 120 - 1) * 100, ramp_error))
    print("50 random colours: ours mean dE00 %.3f max %.3f; colprof shaper/matrix mean %.3f max %.3f"
          % (ours[0], ours[1], theirs[0], theirs[1]))
    failures = []
    if ramp_error > 65535 * 0.002:
        failures.append("the 'vcgt' is not the ramp measured through")
    if not ramp_smooth(rows["RAMP"], "monitor road"):
        failures.append("the ramp does not rise in even steps to its white")
    if not white_follows_greys(rows, "monitor road"):
        failures.append("the white's colour is not the greys'")
    if not summary_holds(rows, "monitor road"):
        failures.append("the summary's white luminance is not the white the loaded ramp gives")
    if abs(x - D65[0]) > 0.005 or abs(y - D65[1]) > 0.005:
        failures.append("white off D65")
    if abs(Y / 120 - 1) > 0.05:
        failures.append("white off 120 cd/m2")
    if not prediction_holds(ours, len(rows["RANDOM"]), theirs):
        failures.append("the profile's prediction is off")
    carried = carried_measurements(profile_path)
    carried_white = next((row[3:] for row in carried if row[:3] == [255, 255, 255]), None)
    if not carried_white:
        sys.exit("the profile's measurements hold no white")
    fit = accuracy(lib, profile_path, carried_white, carried)
    with tempfile.TemporaryDirectory() as work:
        peer = colprof_profile(carried, carried_white, work)
        peer_fit, peer_prediction = accuracy(lib, peer, carried_white, carried), accuracy(lib, peer, white, rows["RANDOM"])
    X, Y2, Z = carried_white
    print("the %d measurements the profile carries: white x %.4f y %.4f %.1f cd/m2; the profile fits them at mean "
          "dE00 %.3f max %.3f" % (len(carried), X / (X + Y2 + Z), Y2 / (X + Y2 + Z), Y2, fit[0], fit[1]))
    print("colprof shaper/matrix of the measurements the profile carries: fits them at mean dE00 %.3f max %.3f; "
          "50 random colours mean %.3f max %.3f" % (peer_fit + peer_prediction))
    if (abs(X / (X + Y2 + Z) - x) > CARRIED_WHITE_XY or abs(Y2 / (X + Y2 + Z) - y) > CARRIED_WHITE_XY
            or abs(Y2 / Y - 1) > CARRIED_WHITE_Y):
        failures.append("the profile carries measurements of another white than the monitor's as left")
    if fit[0] >= max(FIT_MEAN, peer_fit[0] + FIT_BESIDE_COLPROF[0]) or \
            fit[1] >= max(FIT_MAX, peer_fit[1] + FIT_BESIDE_COLPROF[1]):
        failures.append("the profile does not fit the measurements it carries")
    if failures:
        sys.exit("; ".join(failures))


if __name__ == "__main__":
    main()
