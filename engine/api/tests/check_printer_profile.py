#!/usr/bin/env python3
"""Checks a CMYK printer profile of the FOGRA39L chart with lcms2: every
patch's CMYK goes through A2B1 (absolute colorimetric) and is compared with
its measured Lab.  The mean dE00 must stay below 1.5 and the largest below 6.
With --press the colours are those of the simulated press that printed the
chart the profile was measured from (its own model: outside/press/fit),
not FOGRA39L's measurements.
Usage: check_printer_profile.py [--press] PROFILE
"""
import ctypes
import os
import sys

CHART = "/usr/share/color/icc/FOGRA39L.ti3"
PRESS_FIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "outside", "press", "fit")
TYPE_CMYK_DBL = 1 << 22 | 6 << 16 | 4 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
INTENT_ABSOLUTE = 3


def read_chart(path=CHART):
    """The CMYK and Lab columns of the chart's data rows."""
    cmyk, lab, data = [], [], False
    for line in open(path):
        if line.startswith("BEGIN_DATA_FORMAT") or line.startswith("END_DATA_FORMAT"):
            continue
        if line.startswith("BEGIN_DATA"):
            data = True
        elif line.startswith("END_DATA"):
            break
        elif data and len(line.split()) == 11:
            fields = [float(v) for v in line.split()]
            cmyk.append(fields[1:5])
            lab.append(fields[8:11])
    return cmyk, lab


def a2b1_errors(path, cmyk, lab):
    """Mean and largest dE00 of the profile's A2B1 against the measurements."""
    lcms = ctypes.CDLL("liblcms2.so.2")
    lcms.cmsOpenProfileFromFile.restype = ctypes.c_void_p
    lcms.cmsOpenProfileFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lcms.cmsCreateLab4Profile.restype = ctypes.c_void_p
    lcms.cmsCreateLab4Profile.argtypes = [ctypes.c_void_p]
    lcms.cmsCreateTransform.restype = ctypes.c_void_p
    lcms.cmsCreateTransform.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32,
                                        ctypes.c_uint32, ctypes.c_uint32]
    lcms.cmsDoTransform.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32]
    lcms.cmsCIE2000DeltaE.restype = ctypes.c_double
    lcms.cmsCIE2000DeltaE.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_double, ctypes.c_double,
                                      ctypes.c_double]
    for f in ("cmsDeleteTransform", "cmsCloseProfile"):
        getattr(lcms, f).argtypes = [ctypes.c_void_p]
    profile = lcms.cmsOpenProfileFromFile(path.encode(), b"r")
    if not profile:
        sys.exit("lcms2 cannot open %s" % path)
    lab_profile = lcms.cmsCreateLab4Profile(None)
    transform = lcms.cmsCreateTransform(profile, TYPE_CMYK_DBL, lab_profile, TYPE_LAB_DBL, INTENT_ABSOLUTE, 0)
    if not transform:
        sys.exit("lcms2 makes no A2B1 transform of %s" % path)
    errors = []
    for device, want in zip(cmyk, lab):
        got = (ctypes.c_double * 3)()
        lcms.cmsDoTransform(transform, (ctypes.c_double * 4)(*device), got, 1)
        errors.append(lcms.cmsCIE2000DeltaE(got, (ctypes.c_double * 3)(*want), 1.0, 1.0, 1.0))
    lcms.cmsDeleteTransform(transform)
    lcms.cmsCloseProfile(lab_profile)
    lcms.cmsCloseProfile(profile)
    return sum(errors) / len(errors), max(errors)


def press_lab(cmyk):
    """The simulated press's colours of the CMYK values, noise-free."""
    sys.path.insert(0, PRESS_FIT)
    import numpy
    import fit_press_model as press
    model = press.read_parameters(press.PARAMETERS)
    return press.model_lab(model, numpy.array(cmyk), press.read_weights(press.WEIGHTS)).tolist()


def main():
    against_press = sys.argv[1] == "--press"
    cmyk, lab = read_chart()
    if against_press:
        lab = press_lab(cmyk)
    mean, worst = a2b1_errors(sys.argv[-1], cmyk, lab)
    print("A2B1 against the %s: mean dE00 %.3f, max %.3f over %d patches"
          % ("press's chart" if against_press else "chart", mean, worst, len(cmyk)))
    if len(cmyk) != 1617 or mean >= 1.5 or worst >= 6:
        sys.exit(1)


if __name__ == "__main__":
    main()
