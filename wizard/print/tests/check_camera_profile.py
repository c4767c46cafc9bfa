#!/usr/bin/env python3
"""Checks the camera wizard's saved profile with lcms2: every reference
colour of the camera chart (D50 XYZ, left by the wizard's run) is lit by
the even light the wizard's chart correction brings the photograph to and
turned into the camera's RGB by lcms2 through the same camera-like
response the run photographed with (its primaries, white, gamma and the
even light, also left by the run); the saved profile takes that RGB back
to Lab (absolute colorimetric), compared with the reference.  The mean
dE00 must stay below 1.5 and the largest below 4.
With --saturation-raised (the advanced mode's road raised the saturated
colours by 16 % on their picture page) the neutral patches (reference chroma below
5) must still hold so, while the colourful ones (chroma above 20) come out
more saturated than the reference on average, by at least 3 %.
Usage: check_camera_profile.py [--saturation-raised] PROFILE REFERENCES CAMERA
"""
import math
import ctypes
import sys

TYPE_RGB_DBL = 1 << 22 | 4 << 16 | 3 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
TYPE_XYZ_DBL = 1 << 22 | 9 << 16 | 3 << 3
INTENT_RELATIVE, INTENT_ABSOLUTE = 1, 3


class XyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


def read_xyz(path):
    """The XYZ columns of a CGATS file's data rows."""
    names, rows, data = [], [], False
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] == "BEGIN_DATA":
            data = True
        elif words[0] == "END_DATA":
            break
        elif data:
            rows.append(words)
        elif "XYZ_X" in words:
            names = words
    column = names.index("XYZ_X")
    return [[float(v) for v in row[column:column + 3]] for row in rows]


def read_camera(path):
    """The camera's "name values..." lines: primaries, white, gamma, even_light."""
    camera = {}
    for line in open(path):
        words = line.split()
        if words:
            camera[words[0]] = [float(v) for v in words[1:]]
    return camera


def lcms2():
    lcms = ctypes.CDLL("liblcms2.so.2")
    for name in ("cmsOpenProfileFromFile", "cmsCreateLab4Profile", "cmsCreateXYZProfile", "cmsCreateTransform",
                 "cmsCreateRGBProfile", "cmsBuildGamma", "cmsD50_XYZ"):
        getattr(lcms, name).restype = ctypes.c_void_p
    lcms.cmsOpenProfileFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lcms.cmsCreateLab4Profile.argtypes = [ctypes.c_void_p]
    lcms.cmsCreateRGBProfile.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    lcms.cmsBuildGamma.argtypes = [ctypes.c_void_p, ctypes.c_double]
    lcms.cmsCreateTransform.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32,
                                        ctypes.c_uint32, ctypes.c_uint32]
    lcms.cmsDoTransform.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32]
    lcms.cmsXYZ2Lab.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    lcms.cmsCIE2000DeltaE.restype = ctypes.c_double
    lcms.cmsCIE2000DeltaE.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_double, ctypes.c_double,
                                      ctypes.c_double]
    return lcms


def camera_profile(lcms, camera):
    white = XyY(camera["white"][0], camera["white"][1], 1.0)
    xy = camera["primaries"]
    primaries = (XyY * 3)(*[XyY(xy[2 * k], xy[2 * k + 1], 1.0) for k in range(3)])
    gamma = lcms.cmsBuildGamma(None, camera["gamma"][0])
    return lcms.cmsCreateRGBProfile(ctypes.byref(white), primaries, (ctypes.c_void_p * 3)(gamma, gamma, gamma))


def errors(lcms, path, references, camera):
    """(dE00, reference chroma, profile's chroma) of the saved profile on the
    camera's RGB against every reference."""
    saved = lcms.cmsOpenProfileFromFile(path.encode(), b"r")
    if not saved:
        sys.exit("lcms2 cannot open %s" % path)
    xyz, lab = lcms.cmsCreateXYZProfile(), lcms.cmsCreateLab4Profile(None)
    rgb_profile = camera_profile(lcms, camera)
    photograph = lcms.cmsCreateTransform(xyz, TYPE_XYZ_DBL, rgb_profile, TYPE_RGB_DBL, INTENT_RELATIVE, 0)
    to_lab = lcms.cmsCreateTransform(saved, TYPE_RGB_DBL, lab, TYPE_LAB_DBL, INTENT_ABSOLUTE, 0)
    if not photograph or not to_lab:
        sys.exit("lcms2 makes no transform of %s" % path)
    result = []
    even_light = camera["even_light"][0]
    for x, y, z in references:
        rgb, got, want = (ctypes.c_double * 3)(), (ctypes.c_double * 3)(), (ctypes.c_double * 3)()
        lit = (ctypes.c_double * 3)(*[v / 100 * even_light for v in (x, y, z)])
        lcms.cmsDoTransform(photograph, lit, rgb, 1)
        lcms.cmsDoTransform(to_lab, rgb, got, 1)
        lcms.cmsXYZ2Lab(lcms.cmsD50_XYZ(), want, (ctypes.c_double * 3)(x / 100, y / 100, z / 100))
        result.append((lcms.cmsCIE2000DeltaE(got, want, 1.0, 1.0, 1.0), math.hypot(want[1], want[2]),
                       math.hypot(got[1], got[2])))
    return result


def main():
    raised = sys.argv[1] == "--saturation-raised"
    files = sys.argv[2:] if raised else sys.argv[1:]
    references = read_xyz(files[1])
    found = errors(lcms2(), files[0], references, read_camera(files[2]))
    judged = [e for e, chroma, _ in found if chroma < 5] if raised else [e for e, _, _ in found]
    mean, worst = sum(judged) / len(judged), max(judged)
    print("The profile against the chart: mean dE00 %.3f, max %.3f over %d %spatches"
          % (mean, worst, len(judged), "neutral " if raised else ""))
    failed = len(found) != 140 or mean >= 1.5 or worst >= 4
    if raised:
        colourful = [(want, got) for _, want, got in found if want > 20]
        gain = sum(got / want for want, got in colourful) / len(colourful) - 1
        print("colourful patches (%d): chroma %+.1f %% against the reference" % (len(colourful), 100 * gain))
        failed = failed or gain < 0.03
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
