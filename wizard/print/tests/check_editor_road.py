#!/usr/bin/env python3
"""Checks the profile the editor road saved with lcms2: test colours inside
the press gamut are printed through a profile (CIELAB to CMYK, relative
colorimetric) and read back through the original printer profile (CMYK to
CIELAB), as the printer would print them.

- Through the original profile alone every colour comes back within
  dE00 2 (the profile's own round trip on the simulated printer's data);
- through the edited one (one step lighter on the adjustments page) every
  colour and grey comes back lighter, by more than 0.3 and less than 10 in
  L*, its hue kept (dE00 without the lightness difference below 2), and
  the greys stay neutral (chroma below 2).

Usage: check_editor_road.py ORIGINAL EDITED
"""
import ctypes
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import lcms2_ctypes  # noqa: E402

TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
TYPE_CMYK_DBL = 1 << 22 | 6 << 16 | 4 << 3
INTENT_RELATIVE = 1
COLOURS = [(45, 25, 10), (55, -20, 15), (60, 8, -16), (50, -15, -15), (65, 20, 25), (30, 0, 0), (50, 0, 0), (70, 0, 0)]

Lab = ctypes.c_double * 3


def transform(lcms, source, source_type, target, target_type):
    made = lcms.cmsCreateTransform(source, source_type, target, target_type, INTENT_RELATIVE, 0)
    if not made:
        sys.exit("lcms2 makes no transform")
    return made


def printed(lcms, output, measured, lab_profile):
    """The colour printed through output and read back through measured."""
    to_cmyk = transform(lcms, lab_profile, TYPE_LAB_DBL, output, TYPE_CMYK_DBL)
    to_lab = transform(lcms, measured, TYPE_CMYK_DBL, lab_profile, TYPE_LAB_DBL)

    def run(colour):
        cmyk, back = (ctypes.c_double * 4)(), Lab()
        lcms.cmsDoTransform(to_cmyk, Lab(*colour), cmyk, 1)
        lcms.cmsDoTransform(to_lab, cmyk, back, 1)
        return tuple(back)
    return run


def main():
    lcms = lcms2_ctypes.load()
    original, edited = (lcms.cmsOpenProfileFromFile(p.encode(), b"r") for p in sys.argv[1:3])
    if not original or not edited:
        sys.exit("lcms2 cannot open the profiles")
    lab = lcms.cmsCreateLab4Profile(None)
    before, after = printed(lcms, original, original, lab), printed(lcms, edited, original, lab)
    failures = []
    for colour in COLOURS:
        b, a = before(colour), after(colour)
        round_trip = lcms.cmsCIE2000DeltaE(Lab(*colour), Lab(*b), 1.0, 1.0, 1.0)
        hue = lcms.cmsCIE2000DeltaE(Lab(a[0], a[1], a[2]), Lab(a[0], b[1], b[2]), 1.0, 1.0, 1.0)
        grey = colour[1] == 0 and colour[2] == 0
        print("Lab %5.1f %6.1f %6.1f: original %5.1f %6.1f %6.1f (dE00 %.2f), edited %5.1f %6.1f %6.1f (L* %+.2f)"
              % (colour + b + (round_trip,) + a + (a[0] - b[0],)))
        if round_trip >= 2:
            failures.append("the original's round trip of %s" % (colour,))
        if not 0.3 < a[0] - b[0] < 10 or hue >= 2 or (grey and math.hypot(a[1], a[2]) >= 2):
            failures.append("the edit of %s" % (colour,))
    if failures:
        sys.exit("failed: " + "; ".join(failures))


if __name__ == "__main__":
    main()
