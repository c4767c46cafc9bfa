#!/usr/bin/env python3
"""Checks the scanner wizard's saved profile with lcms2 on colours printed
on the same press as the chart but not on it, scanned by the same scanner:
the profile takes each colour's code values to Lab (absolute colorimetric),
compared with the colour's reference.  ArgyllCMS colprof makes an input
profile of the chart's own code values and references, judged the same
way beside it.  The scanner sees the colours through filters that are no
mix of the eye's curves and under a lamp without ultraviolet, so no
profile can take them exactly; the saved profile must stay within a mean
dE00 of 2.5 and a largest of 8, and come within 0.5 of colprof's mean.

Usage: check_scan_profile.py PROFILE CHART_SCANS TEST_SCANS
(the scans: "r g b X Y Z" lines, code values 0..255 and D50 XYZ, Y = 100)
"""
import ctypes
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import lcms2_ctypes  # noqa: E402

TYPE_RGB_DBL = 1 << 22 | 4 << 16 | 3 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
INTENT_ABSOLUTE = 3
MEAN_LIMIT, LARGEST_LIMIT, BESIDE_COLPROF = 2.5, 8.0, 0.5


def read_scans(path):
    return [[float(v) for v in line.split()] for line in open(path) if line.strip()]


def colours(lcms, path, scans):
    """(dE00, reference Lab, the profile's Lab) of each colour: the profile's
    Lab of its code values against its reference."""
    profile = lcms.cmsOpenProfileFromFile(path.encode(), b"r")
    to_lab = profile and lcms.cmsCreateTransform(profile, TYPE_RGB_DBL, lcms.cmsCreateLab4Profile(None),
                                                 TYPE_LAB_DBL, INTENT_ABSOLUTE, 0)
    if not to_lab:
        sys.exit("lcms2 makes no transform of %s" % path)
    found = []
    for r, g, b, x, y, z in scans:
        got, want = (ctypes.c_double * 3)(), (ctypes.c_double * 3)()
        lcms.cmsDoTransform(to_lab, (ctypes.c_double * 3)(r / 255, g / 255, b / 255), got, 1)
        lcms.cmsXYZ2Lab(lcms.cmsD50_XYZ(), want, (ctypes.c_double * 3)(x / 100, y / 100, z / 100))
        found.append((lcms.cmsCIE2000DeltaE(got, want, 1.0, 1.0, 1.0), tuple(want), tuple(got)))
    return found


def errors(lcms, path, scans):
    """Mean and largest dE00 of the profile on the colours."""
    found = [e for e, _, _ in colours(lcms, path, scans)]
    return sum(found) / len(found), max(found)


def colprof_profile(scans, folder):
    """colprof's input profile (XYZ table) of the chart's code values and references."""
    base = os.path.join(folder, "colprof_scan")
    with open(base + ".ti3", "w") as ti3:
        ti3.write('CTI3\n\nDESCRIPTOR "Scanned press chart"\nORIGINATOR "Kesa scanner road"\n'
                  'DEVICE_CLASS "INPUT"\nCOLOR_REP "XYZ_RGB"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n'
                  "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS %d\nBEGIN_DATA\n"
                  % len(scans))
        for n, (r, g, b, x, y, z) in enumerate(scans, 1):
            ti3.write("%d %.4f %.4f %.4f %.5f %.5f %.5f\n" % (n, r / 2.55, g / 2.55, b / 2.55, x, y, z))
        ti3.write("END_DATA\n")
    subprocess.run(["colprof", "-qm", "-ax", "-u", base], check=True, stdout=subprocess.DEVNULL)
    return base + ".icc"


def main():
    profile, chart, test = sys.argv[1], read_scans(sys.argv[2]), read_scans(sys.argv[3])
    lcms = lcms2_ctypes.load()
    ours = errors(lcms, profile, test)
    with tempfile.TemporaryDirectory() as folder:
        theirs = errors(lcms, colprof_profile(chart, folder), test)
    print("%d press colours beside the chart: the profile mean dE00 %.3f max %.3f; colprof's input profile of the "
          "chart mean %.3f max %.3f" % ((len(test),) + ours + theirs))
    if len(chart) != 140 or ours[0] >= MEAN_LIMIT or ours[1] >= LARGEST_LIMIT or ours[0] > theirs[0] + BESIDE_COLPROF:
        sys.exit(1)


if __name__ == "__main__":
    main()
