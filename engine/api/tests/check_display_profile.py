#!/usr/bin/env python3
"""Checks a monitor profile of the synthetic display with two independent
colour engines: lcms2's transicc and ArgyllCMS's profcheck.

The display has sRGB primaries, gamma 2.2 and a white of 200 cd/m2 and is
measured on a 5 x 5 x 5 grid of levels.  Every patch's RGB goes through the
profile (relative colorimetric) to Lab; the measured XYZ, adapted by the
profile's own 'chad' and made relative to the white, must agree within
dE 1.  profcheck compares the profile with the same measurements written
as a .ti3 file and must find no patch off by dE00 1 either.
Usage: check_display_profile.py PROFILE
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

SRGB_TO_XYZ = [0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505]
LEVELS = [0, 64, 128, 191, 255]
D50 = [0.9642, 1.0, 0.8249]


def patches():
    for r in LEVELS:
        for g in LEVELS:
            for b in LEVELS:
                rgb = [r, g, b]
                xyz = [sum(200 * SRGB_TO_XYZ[3 * row + c] * (rgb[c] / 255) ** 2.2 for c in range(3))
                       for row in range(3)]
                yield rgb, xyz


def read_chad(data):
    count = struct.unpack(">I", data[128:132])[0]
    for i in range(count):
        sig, offset, size = struct.unpack(">4sII", data[132 + 12 * i:144 + 12 * i])
        if sig == b"chad":
            values = struct.unpack(">9i", data[offset + 8:offset + 44])
            return [v / 65536.0 for v in values]
    raise SystemExit("no 'chad' tag")


def lab_of(xyz):
    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = (f(xyz[c] / D50[c]) for c in range(3))
    return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)]


def check_with_lcms(profile, items):
    with open(profile, "rb") as handle:
        chad = read_chad(handle.read())
    white_y = items[-1][1][1]
    lines = "".join("%d %d %d\n" % tuple(rgb) for rgb, _ in items)
    result = subprocess.run(["transicc", "-i", profile, "-o", "*Lab", "-t", "1", "-n"], input=lines,
                            capture_output=True, text=True, check=True)
    rows = [list(map(float, line.split())) for line in result.stdout.splitlines() if len(line.split()) == 3]
    if len(rows) != len(items):
        raise SystemExit("transicc answered %d colours for %d patches" % (len(rows), len(items)))
    worst = total = 0.0
    for (rgb, xyz), got in zip(items, rows):
        adapted = [sum(chad[3 * r + c] * xyz[c] for c in range(3)) / white_y for r in range(3)]
        de = math.dist(got, lab_of(adapted))
        total += de
        worst = max(worst, de)
    print("%s through lcms2: mean dE %.4f, max %.4f over %d patches" % (profile, total / len(rows), worst, len(rows)))
    return worst


def check_with_argyll(profile, items):
    white_y = items[-1][1][1]
    with tempfile.TemporaryDirectory() as folder:
        ti3 = os.path.join(folder, "display.ti3")
        with open(ti3, "w") as out:
            out.write('CTI3\n\nDESCRIPTOR "synthetic display"\nDEVICE_CLASS "DISPLAY"\nCOLOR_REP "RGB_XYZ"\n\n'
                      "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                      "END_DATA_FORMAT\n\nNUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(items))
            for i, (rgb, xyz) in enumerate(items):
                out.write("%d %.4f %.4f %.4f %.6f %.6f %.6f\n" % ((i + 1,) + tuple(v / 2.55 for v in rgb) +
                                                                 tuple(v * 100 / white_y for v in xyz)))
            out.write("END_DATA\n")
        result = subprocess.run(["profcheck", "-k", ti3, profile], capture_output=True, text=True, check=True)
    found = re.search(r"max\. = ([0-9.]+), avg\. = ([0-9.]+)", result.stdout)
    if not found:
        raise SystemExit("profcheck gave no result: " + result.stdout + result.stderr)
    print("%s through profcheck: mean dE00 %s, max %s" % (profile, found.group(2), found.group(1)))
    return float(found.group(1))


def main():
    profile = sys.argv[1]
    items = list(patches())
    worst = max(check_with_lcms(profile, items), check_with_argyll(profile, items))
    if worst >= 1:
        raise SystemExit("a patch is off by %.3f" % worst)


if __name__ == "__main__":
    main()
