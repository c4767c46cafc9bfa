#!/usr/bin/env python3
"""A whole seven-ink printer profile through the engine's exports (the
Tsmcore library of the native-release tree), by one of two routes:

- samples: a stand-in printer of cyan, magenta, yellow, black, orange,
  green and a grey ink (the model of the printer modelling tests), its
  432-patch chart measured in Lab, the output samples built for an ink set
  the engine does not know, every table;
- engine: the multicolour engine with the standard seven-ink set (CMYK,
  red, green, blue) in its table mode, on a chart of single-ink ramps and
  ink mixtures measured as spectra of a printer of its own (smooth
  absorption bands on a slightly tinted paper, with dot gain).

lcms2 then checks the profile: it opens, converts Lab to the seven inks and
back through every intent, and the inks of a Lab grid never sum above the
limit.  Wall time, CPU time and peak memory are those of the process that
makes the profile.

Usage: seven_ink_build.py [--route samples|engine] [--size N] [BUILD_DIR]
(default samples, size 1, build/native-release).  A benchmark, not a test:
it is never run by CI.
"""
import ctypes
import math
import random
import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "api", "tests"))
from check_printer_profile import TYPE_LAB_DBL, Lcms  # noqa: E402
import tsm_exports  # noqa: E402

SEVEN_INKS = 0x37434C52  # '7CLR'
LAB = 0x4C616220
TYPE_7CLR_DBL = 1 << 22 | 21 << 16 | 7 << 3  # PT_MCH7
TOTAL_LIMIT = 700.0  # the engine's own limit without a multicolour ink set: every ink at 100
SPECTRUM = 0x73706B74  # 'spkt': 36 bands, 380..730 nm
STANDARD_SEVEN_INKS = 7  # the engine's ink-set code of CMYK, red, green and blue
BANDS = [380 + 10 * i for i in range(36)]
# Absorption bands (centre nm, width nm, depth) of each ink of the engine
# route's printer, in the order C, M, Y, K, R, G, B.
ABSORPTION = [[(635, 75, 2.6)], [(540, 45, 2.4)], [(445, 40, 2.7)], [(555, 400, 2.9)],
              [(445, 40, 2.6), (530, 40, 2.3)], [(445, 40, 2.6), (645, 60, 2.4)],
              [(560, 50, 2.3), (650, 60, 2.3)]]


def seven_ink_lab(device):
    """Orange and green tint the paper, the grey ink only darkens it."""
    v = [x / 100.0 for x in device]
    cover = 1.0
    for share, ink in zip((0.3, 0.4, 0.1, 0.85, 0.25, 0.3, 0.45), v):
        cover *= 1 - share * ink
    cover = 1.0 - cover
    return [95.0 - 90.0 * cover,
            (60 * v[1] - 40 * v[0] + 50 * v[4] - 60 * v[5]) * (1 - v[3]),
            (70 * v[2] - 50 * v[0] - 20 * v[1] + 60 * v[4] + 30 * v[5]) * (1 - v[3])]


def chart():
    """C, M, Y at 0, 50 and 100, each with every combination of the other
    four inks at 0 and 100."""
    devices = []
    for i in range(432):
        cmy, others = i // 16, i % 16
        devices.append([cmy // 9 * 50.0, cmy // 3 % 3 * 50.0, cmy % 3 * 50.0] +
                       [100.0 if others >> k & 1 else 0.0 for k in range(4)])
    return devices, [seven_ink_lab(d) for d in devices]


def ink_spectrum(bands):
    return [math.exp(-sum(d * math.exp(-((w - c) / s) ** 2) for c, s, d in bands)) for w in BANDS]


def printed_spectrum(device):
    """Paper times each ink's share of its filter, the share with dot gain."""
    paper = [0.88 + 0.05 * (w - 380) / 350 for w in BANDS]
    r = list(paper)
    for value, bands in zip(device, ABSORPTION):
        a = (value / 100.0) ** 0.85
        r = [x * (1 - a + a * t) for x, t in zip(r, ink_spectrum(bands))]
    return r


def engine_chart():
    """Paper, each ink alone in steps of 10 %, and 700 mixtures of five
    levels with at most 300 % ink (the same every run)."""
    devices = [[0.0] * 7]
    for ink in range(7):
        devices += [[10.0 * step if k == ink else 0.0 for k in range(7)] for step in range(1, 11)]
    rng = random.Random(7)
    while len(devices) < 771:
        row = [rng.randrange(5) * 25.0 for _ in range(7)]
        if sum(row) <= 300:
            devices.append(row)
    return devices, [printed_spectrum(d) for d in devices]


def make(library, output, size, route):
    tsm = tsm_exports.load(library)
    handle = tsm.TSMInit(1)
    if route == "engine":
        devices, spectra = engine_chart()
        status = [tsm.TSMSetReferenceData(handle, SEVEN_INKS, len(devices), tsm_exports.doubles(devices)),
                  tsm.TSMSetMeasurementData(handle, SPECTRUM, len(spectra), tsm_exports.doubles(spectra)),
                  tsm.TSMMcSetColorSpace(handle, STANDARD_SEVEN_INKS)]
        engine, limit = ctypes.c_void_p(), ctypes.c_double()
        tsm.TSMGetGopPointer(handle, ctypes.byref(engine), None)
        tsm.TSMSetGopPointer(handle, engine, 1)
        status.append(tsm.TSMMcGetTotalInkLimit(handle, ctypes.byref(limit)))
        with open(output + ".limit", "w") as f:
            f.write("%r\n" % limit.value)
    else:
        devices, labs = chart()
        status = [tsm.TSMSetReferenceData(handle, SEVEN_INKS, len(devices), tsm_exports.doubles(devices)),
                  tsm.TSMSetMeasurementData(handle, LAB, len(labs), tsm_exports.doubles(labs))]
    status.append(tsm.TSMSetProfileSize(handle, size))
    tsm_exports.calculate_and_export(tsm, handle, b"Seven inks", output, status)


def check(path, route, limit):
    lcms = Lcms()
    profile = lcms.profile(path)
    grid = [[L * 5.0, a * 10.0, b * 10.0] for L in range(21) for a in range(-10, 11) for b in range(-10, 11)]
    for intent in (0, 1, 2):
        inks = lcms.run(lcms.lab, TYPE_LAB_DBL, profile, TYPE_7CLR_DBL, intent, grid, 7)
        lcms.run(profile, TYPE_7CLR_DBL, lcms.lab, TYPE_LAB_DBL, intent, inks, 3)
        sums = [sum(row) for row in inks]
        print("intent %d: %d Lab colours to seven inks and back; largest ink sum %.1f %% (limit %.0f %%)"
              % (intent, len(grid), max(sums), limit))
        if max(sums) > limit + 1e-6:
            sys.exit("ink sum above the limit")
    if route == "engine":
        round_trip(lcms, profile)
        return
    devices, labs = chart()
    errors = lcms.de00(lcms.run(profile, TYPE_7CLR_DBL, lcms.lab, TYPE_LAB_DBL, 3, devices, 3), labs)
    print("A2B1 against the chart: dE00 mean %.3f, max %.3f" % (sum(errors) / len(errors), max(errors)))


def round_trip(lcms, profile):
    """Lab through 'B2A1' to inks and back through 'A2B1': the colours the
    printer makes of the chart's inks (within the printer's gamut, but not
    all within reach of the separation's ink combinations), then the
    colours that round trip gives (which the separation does reach)."""
    devices, _ = engine_chart()
    labs = lcms.run(profile, TYPE_7CLR_DBL, lcms.lab, TYPE_LAB_DBL, 1, devices, 3)
    for title in ("chart colours", "colours the separation prints"):
        inks = lcms.run(lcms.lab, TYPE_LAB_DBL, profile, TYPE_7CLR_DBL, 1, labs, 7)
        back = lcms.run(profile, TYPE_7CLR_DBL, lcms.lab, TYPE_LAB_DBL, 1, inks, 3)
        errors = sorted(lcms.de00(back, labs))
        print("%s through B2A1 and back through A2B1: dE00 mean %.3f, 95th %.3f, max %.3f"
              % (title, sum(errors) / len(errors), errors[int(0.95 * len(errors))], errors[-1]))
        labs = back


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--make":
        make(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/native-release")
    parser.add_argument("--size", type=int, default=1)
    parser.add_argument("--route", choices=("samples", "engine"), default="samples")
    args = parser.parse_args()
    library = os.path.abspath(os.path.join(args.build, "bin", "libTsmcore.so"))
    output = os.path.join(tempfile.mkdtemp(prefix="seven_ink_"), "seven.icc")
    start = time.monotonic()
    pid = os.spawnv(os.P_NOWAIT, sys.executable,
                    [sys.executable, os.path.abspath(__file__), "--make", library, output, str(args.size),
                     args.route])
    status, usage = os.wait4(pid, 0)[1:]
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("the build failed")
    print("seven-ink profile (%s route, size %d): wall %.1f s, CPU %.1f s, peak memory %.0f MB, %d bytes"
          % (args.route, args.size, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0,
             os.path.getsize(output)))
    limit = TOTAL_LIMIT
    if args.route == "engine":
        with open(output + ".limit") as f:
            limit = float(f.read())
    check(output, args.route, limit)


if __name__ == "__main__":
    main()
