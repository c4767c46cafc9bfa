#!/usr/bin/env python3
"""A whole seven-ink printer profile through the engine's exports (the
Tsmcore library of the native-release tree): a stand-in printer of cyan,
magenta, yellow, black, orange, green and a grey ink (the model of the
printer modelling tests), its 432-patch chart, the output samples built for
an ink set the engine does not know, every table.  lcms2 then checks the
profile: it opens, converts Lab to the seven inks and back through every
intent, and the inks of a Lab grid through 'B2A1' never sum above the
limit.  Wall time, CPU time and peak memory are those of the process that
makes the profile.

Usage: seven_ink_build.py [--size N] [BUILD_DIR]   (default size 1,
build/native-release).  A benchmark, not a test: it is never run by CI.
"""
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


def make(library, output, size):
    tsm = tsm_exports.load(library)
    devices, labs = chart()
    handle = tsm.TSMInit(1)
    status = [tsm.TSMSetReferenceData(handle, SEVEN_INKS, len(devices), tsm_exports.doubles(devices)),
              tsm.TSMSetMeasurementData(handle, LAB, len(labs), tsm_exports.doubles(labs)),
              tsm.TSMSetProfileSize(handle, size),
              tsm.TSMCalcProfile(handle, b"Seven inks", None, None),
              tsm.TSMExportProfile(handle, output.encode())]
    tsm.TSMExit(handle)
    if any(status):
        sys.exit("engine statuses %s" % status)


def check(path):
    lcms = Lcms()
    profile = lcms.profile(path)
    grid = [[L * 5.0, a * 10.0, b * 10.0] for L in range(21) for a in range(-10, 11) for b in range(-10, 11)]
    for intent in (0, 1, 2):
        inks = lcms.run(lcms.lab, TYPE_LAB_DBL, profile, TYPE_7CLR_DBL, intent, grid, 7)
        lcms.run(profile, TYPE_7CLR_DBL, lcms.lab, TYPE_LAB_DBL, intent, inks, 3)
        sums = [sum(row) for row in inks]
        print("intent %d: %d Lab colours to seven inks and back; largest ink sum %.1f %% (limit %.0f %%)"
              % (intent, len(grid), max(sums), TOTAL_LIMIT))
        if max(sums) > TOTAL_LIMIT + 1e-6:
            sys.exit("ink sum above the limit")
    devices, labs = chart()
    errors = lcms.de00(lcms.run(profile, TYPE_7CLR_DBL, lcms.lab, TYPE_LAB_DBL, 3, devices, 3), labs)
    print("A2B1 against the chart: dE00 mean %.3f, max %.3f" % (sum(errors) / len(errors), max(errors)))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--make":
        make(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/native-release")
    parser.add_argument("--size", type=int, default=1)
    args = parser.parse_args()
    library = os.path.abspath(os.path.join(args.build, "bin", "libTsmcore.so"))
    output = os.path.join(tempfile.mkdtemp(prefix="seven_ink_"), "seven.icc")
    start = time.monotonic()
    pid = os.spawnv(os.P_NOWAIT, sys.executable,
                    [sys.executable, os.path.abspath(__file__), "--make", library, output, str(args.size)])
    status, usage = os.wait4(pid, 0)[1:]
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("the build failed")
    print("seven-ink profile (size %d): wall %.1f s, CPU %.1f s, peak memory %.0f MB, %d bytes"
          % (args.size, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, os.path.getsize(output)))
    check(output)


if __name__ == "__main__":
    main()
