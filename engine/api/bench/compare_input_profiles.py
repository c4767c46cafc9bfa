#!/usr/bin/env python3
"""Accuracy of scanner and camera profiles on the reference charts and beyond.

The ColorChecker references of argyll-ref are "scanned" through a known
wide-gamut RGB device (gamma 2.2, a little deterministic noise).  From the
same data the Tsmcore library (through its TSM* exports) and ArgyllCMS
colprof each make profiles; lcms2 evaluates every profile on the scanned
values and the script prints mean, 95th percentile and largest dE00 on
the chart and on two sets of colours held out of it, scanned the same way:
300 of moderate chroma (C* up to 40) inside the device's gamut, and 500
spread over the whole of it (random device values), most of them beyond
the chart's reach.  Of the 500 a profile is judged on those its Lab
encoding holds (a* and b* from -128 to 127 relative to its white: the
greenest ones lie beyond) and on all; colprof's matrix/shaper profile,
whose XYZ connection space holds them all, is judged on the same colours
as each encoding holds.  The profiles are judged
- relative colorimetric, against the references made relative to the white
  the profile declares ('wtpt'): a scanner's (and colprof's) is the chart's
  white, a camera's the white its model gives for full RGB (for these
  charts the D50 white, full drive of the device that "scanned" them), so a
  camera's relative intent gives the chart's colours as they stand and the
  chart's white patch below the PCS white;
- absolute colorimetric (the chart only), against the references as they
  stand, the same judge for every profile whatever white it takes.

Then the ColorChecker photographed by a camera in front of the same
device, at exposures from 1 to a stop over and with a white balance left
to the profile (each channel's light times the exposure and its gain,
clipped at full drive, where it reads full drive less up to 0.6 of sensor
noise), as the camera tests photograph it: from 1.15 up the camera clips
the white patch, in every channel or, unbalanced, in some.  Tsmcore's camera profiles stating the
chart's white patch (".DCCalcWhitePoint" "No") and colprof's (its table
and its matrix/shaper profile, whose relative intents also take the white
patch as the white where it is found) are judged on the chart against the
references relative to the white patch, those stating what their model
gives for full drive ("Yes": the D50 white) against the references as
they stand.

    compare_input_profiles.py path/to/libTsmcore.so [work folder]

Use the native-release library (the sanitizer build needs its runtime
preloaded).  Not a test: a measurement for comparison.
"""
import ctypes
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import lcms2_ctypes  # noqa: E402

REF = "/usr/share/color/argyll/ref"
CHARTS = ["ColorChecker.cie", "ColorCheckerPassport.cie"]
D50 = (0.9642, 1.0, 0.8249)
# Wide primaries (x, y) and a 5000 K white, gamma 2.2: no reference clips.
PRIMARIES = [(0.7347, 0.2653), (0.1152, 0.8264), (0.1566, 0.0177)]


def read_lab(path):
    rows, fields, data = [], None, False
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] == "BEGIN_DATA_FORMAT":
            fields = []
        elif words[0] == "END_DATA_FORMAT":
            pass
        elif words[0] == "BEGIN_DATA":
            data = True
        elif words[0] == "END_DATA":
            data = False
        elif fields == [] and not data:
            fields = words
        elif data and fields and "LAB_L" in fields:
            i = fields.index("LAB_L")
            rows.append(tuple(float(w) for w in words[i:i + 3]))
    return rows


def lab_to_xyz(lab):
    l, a, b = lab
    fy = (l + 16) / 116
    f = [fy + a / 500, fy, fy - b / 200]
    inv = [t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29) for t in f]
    return [inv[i] * D50[i] for i in range(3)]


def xyz_to_lab(xyz):
    f = []
    for i in range(3):
        t = xyz[i] / D50[i]
        f.append(t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29)
    return (116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2]))


def solve3(m, v):
    det = lambda a: (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
                     + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    d = det(m)
    out = []
    for c in range(3):
        mc = [row[:] for row in m]
        for r in range(3):
            mc[r][c] = v[r]
        out.append(det(mc) / d)
    return out


def device_matrix():
    cols = [[x / y, 1.0, (1 - x - y) / y] for x, y in PRIMARIES]
    m = [[cols[c][r] for c in range(3)] for r in range(3)]
    s = solve3(m, list(D50))
    return [[m[r][c] * s[c] for c in range(3)] for r in range(3)]


def scan(labs):
    m = device_matrix()
    seed, out = 12345, []
    for lab in labs:
        lin = solve3(m, lab_to_xyz(lab))
        rgb = []
        for v in lin:
            seed = (seed * 1103515245 + 12345) % 2 ** 32
            noise = ((seed >> 16) % 1000) / 1000 * 1.2 - 0.6
            rgb.append(min(255.0, max(0.0, 255 * max(0.0, v) ** (1 / 2.2) + noise)))
        out.append(rgb)
    return out


def device_linear(lab):
    return solve3(device_matrix(), lab_to_xyz(lab))


def uniform_source(seed):
    state = [seed]

    def uniform(lo, hi):
        state[0] = (state[0] * 1103515245 + 12345) % 2 ** 32
        return lo + (hi - lo) * ((state[0] >> 8) % 100000) / 100000

    return uniform


def held_out_moderate(count=300):
    """Colours of chroma up to 40 inside the device's gamut."""
    uniform, labs = uniform_source(2024), []
    while len(labs) < count:
        lab = (uniform(20, 95), uniform(-40, 40), uniform(-40, 40))
        if math.hypot(lab[1], lab[2]) <= 40 and all(0 < v < 1 for v in device_linear(lab)):
            labs.append(lab)
    return labs


def held_out_device_gamut(count=500):
    """Colours of random device values, over the whole of the device's gamut."""
    uniform, m, labs = uniform_source(4711), device_matrix(), []
    for _ in range(count):
        lin = [uniform(0, 1) ** 2.2 for _ in range(3)]
        labs.append(xyz_to_lab([sum(m[r][c] * lin[c] for c in range(3)) for r in range(3)]))
    return labs


def media_white(profile):
    """XYZ of the profile's 'wtpt' tag."""
    data = open(profile, "rb").read()
    for i in range(struct.unpack(">I", data[128:132])[0]):
        sig, offset, _ = struct.unpack(">4sII", data[132 + 12 * i:144 + 12 * i])
        if sig == b"wtpt":
            return [v / 65536 for v in struct.unpack(">3i", data[offset + 8:offset + 20])]
    return list(D50)


def relative_refs(labs, white):
    return [xyz_to_lab([x / w * d for x, w, d in zip(lab_to_xyz(l), white, D50)]) for l in labs]


def write_cgats(path, fields, rows):
    with open(path, "w") as f:
        f.write("CGATS.17\nNUMBER_OF_FIELDS %d\nBEGIN_DATA_FORMAT\nSAMPLE_ID %s\nEND_DATA_FORMAT\n" % (len(fields) + 1, " ".join(fields)))
        f.write("NUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(rows))
        for i, r in enumerate(rows):
            f.write("%d %s\n" % (i + 1, " ".join("%.4f" % v for v in r)))
        f.write("END_DATA\n")


def write_ti3(path, rgbs, labs):
    with open(path, "w") as f:
        f.write('CTI3\nDESCRIPTOR "scanned chart"\nORIGINATOR "compare_input_profiles"\nDEVICE_CLASS "INPUT"\n'
                'COLOR_REP "LAB_RGB"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n'
                "SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n\n")
        f.write("NUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(rgbs))
        for i, (rgb, lab) in enumerate(zip(rgbs, labs)):
            # The scanner's values go to the .ti3 on 0..100.
            f.write("%d %s %s\n" % (i + 1, " ".join("%.4f" % (v / 2.55) for v in rgb), " ".join("%.4f" % v for v in lab)))
        f.write("END_DATA\n")


TYPE_RGB_DBL = 1 << 22 | 4 << 16 | 3 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
RELATIVE, ABSOLUTE = 1, 3
LCMS = lcms2_ctypes.load()


def lab_through(profile, intent, rgbs):
    """The Lab colours lcms2 gives for the device values (0..255)."""
    handle = LCMS.cmsOpenProfileFromFile(profile.encode(), b"r")
    lab = LCMS.cmsCreateLab4Profile(None)
    transform = handle and LCMS.cmsCreateTransform(handle, TYPE_RGB_DBL, lab, TYPE_LAB_DBL, intent, 0)
    out = []
    for rgb in rgbs if transform else []:
        got = (ctypes.c_double * 3)()
        LCMS.cmsDoTransform(transform, (ctypes.c_double * 3)(*[v / 255 for v in rgb]), got, 1)
        out.append(tuple(got))
    if transform:
        LCMS.cmsDeleteTransform(transform)
    LCMS.cmsCloseProfile(lab)
    if handle:
        LCMS.cmsCloseProfile(handle)
    return out if transform else None


def de2000(a, b):
    return LCMS.cmsCIE2000DeltaE((ctypes.c_double * 3)(*a), (ctypes.c_double * 3)(*b), 1.0, 1.0, 1.0)


def in_encoding(lab):
    """Whether the Lab encoding of the profiles' tables holds the colour."""
    return 0 <= lab[0] <= 100 and all(-128 <= v <= 127 for v in lab[1:])


def figures(errors):
    """Mean, 95th percentile and largest of the errors, as a text."""
    if not errors:
        return "%-19s" % "none"
    e = sorted(errors)
    return "%4.2f / %4.2f / %5.2f" % (sum(e) / len(e), e[round(0.95 * (len(e) - 1))], e[-1])


def errors(profile, intent, rgbs, refs):
    got = lab_through(profile, intent, rgbs)
    return [de2000(a, b) for a, b in zip(got, refs)] if got else None


def evaluate(profile, sets, held=None):
    """The figures on every set (the chart, the moderate colours, the
    device's gamut as far as the encoding holds it (as held gives it, else
    the profile's own white) and whole, the chart absolute), as a text, and
    the indexes of the gamut's colours that the encoding holds."""
    white = media_white(profile)
    found = [errors(profile, RELATIVE, rgbs, relative_refs(labs, white)) for rgbs, labs in sets]
    found.append(errors(profile, ABSOLUTE, *sets[0]))
    if held is None:
        held = [i for i, lab in enumerate(relative_refs(sets[2][1], white)) if in_encoding(lab)]
    gamut = found[2]
    columns = found[:2] + [gamut and [gamut[i] for i in held]] + found[2:]
    return "  ".join(figures(e) if e is not None else "%-19s" % "failed" for e in columns), held


def make_tsmcore(lib, device_type, size, options, device_file, lab_file, path):
    h = lib.TSMInit(ctypes.c_int16(device_type))
    lib.TSMReadReferenceData(h, lab_file.encode())
    lib.TSMReadMeasurementData(h, device_file.encode())
    lib.TSMSetProfileSize(h, ctypes.c_int16(size))
    for k, v in options:
        lib.TSMSetOption(h, k.encode(), v.encode())
    status = lib.TSMCalcProfile(h, b"scanned chart", None, None)
    if status == 0:
        status = lib.TSMExportProfile(h, path.encode())
    lib.TSMExit(h)
    return status


TSM_CASES = [
    ("scanner matrix/TRC (size 0)", 2, 0, []),
    ("camera matrix/TRC (size 0)", 4, 0, []),
    ("scanner inverse model", 2, 2, [(".Method", "0")]),
    ("scanner polynomial", 2, 2, [(".Method", "1")]),
    ("scanner mixed", 2, 2, [(".Method", "2")]),
    ("scanner fixed 19-term", 2, 2, [(".Method", "3")]),
    ("camera mixed multi-matrix (default)", 4, 2, []),
    ("camera mixed exact", 4, 2, [(".DCMixedLUT", "Exact")]),
    ("camera polynomial", 4, 2, [(".DCMixedLUT", "No")]),
    ("camera inverse model (old)", 4, 2, [(".DCOldVersion", "Yes")]),
]
COLPROF_CASES = [
    ("colprof matrix/shaper (-as)", ["-as"]),
    ("colprof one shaper/matrix (-aS)", ["-aS"]),
    ("colprof gamma+matrix (-ag)", ["-ag"]),
    ("colprof cLUT Lab (-al)", ["-al"]),
    ("colprof cLUT XYZ (-ax)", ["-ax"]),
]


# Exposures and channel gains (a white balance left to the profile).
CAMERAS = [(1.0, (1, 1, 1)), (1.15, (1, 1, 1)), (1.25, (1, 1, 1)), (1.4, (1, 1, 1)), (2.0, (1, 1, 1)),
           (1.15, (1, 0.953, 0.822))]


def photograph(rgbs, exposure, gains):
    """The device values a camera gives for the scanned ones (0..255), to
    three decimals as the camera tests hand them to the library."""
    uniform, out = uniform_source(8), []
    for rgb in rgbs:
        shot = []
        for v, gain in zip(rgb, gains):
            light = (v / 255) ** 2.2 * exposure * gain
            shot.append(round(255 - uniform(0, 0.6) if light > 1 else 255 * light ** (1 / 2.2), 3))
        out.append(shot)
    return out


def camera_exposures(lib, work):
    labs = read_lab(os.path.join(REF, "ColorChecker.cie"))
    white = max(labs, key=lambda lab: lab[0])
    relative = relative_refs(labs, lab_to_xyz(white))
    print("ColorChecker.cie photographed, chart dE00 mean / 95th percentile / max:")
    for exposure, gains in CAMERAS:
        rgbs = photograph(scan(labs), exposure, gains)
        base = os.path.join(work, "camera")
        write_cgats(base + "_rgb.txt", ["RGB_R", "RGB_G", "RGB_B"], rgbs)
        write_cgats(base + "_lab.txt", ["LAB_L", "LAB_A", "LAB_B"], labs)
        write_ti3(base + ".ti3", rgbs, labs)
        print("  exposure %.2f, gains %s (white patch %s)" % (exposure, " ".join("%.3f" % g for g in gains),
                                                               " ".join("%.1f" % v for v in rgbs[labs.index(white)])))
        for calculate, refs in (("No", relative), ("Yes", labs)):
            for size in range(4):
                path = base + "_tsm.icc"
                options = [(".DCCalcWhitePoint", calculate), (".DCCompensation", "No")]
                status = make_tsmcore(lib, 4, size, options, base + "_rgb.txt", base + "_lab.txt", path)
                found = errors(path, RELATIVE, rgbs, refs) if status == 0 else None
                name = "camera \"%s\" size %d" % (calculate, size)
                print("    %-36s %s" % (name, figures(found) if found else "status %d" % status))
        for name, args in [case for case in COLPROF_CASES if case[1] in (["-al"], ["-as"])]:
            path = base + "_colprof.icc"
            run = subprocess.run(["colprof", "-qm", "-O", path] + args + [base], capture_output=True, text=True)
            found = errors(path, RELATIVE, rgbs, relative) if run.returncode == 0 else None
            print("    %-36s %s" % (name, figures(found) if found else "failed: " + run.stderr.strip()[-120:]))


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.TSMInit.restype = ctypes.c_void_p
    for name in ["TSMReadReferenceData", "TSMReadMeasurementData", "TSMSetOption", "TSMSetProfileSize",
                 "TSMCalcProfile", "TSMExportProfile", "TSMExit"]:
        getattr(lib, name).argtypes = None
    lib.TSMReadReferenceData.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.TSMReadMeasurementData.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.TSMSetOption.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
    lib.TSMSetProfileSize.argtypes = [ctypes.c_void_p, ctypes.c_int16]
    lib.TSMCalcProfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
    lib.TSMExportProfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.TSMExit.argtypes = [ctypes.c_void_p]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    held_out = [(scan(labs), labs) for labs in (held_out_moderate(), held_out_device_gamut())]
    for chart in CHARTS:
        labs = read_lab(os.path.join(REF, chart))
        rgbs = scan(labs)
        sets = [(rgbs, labs)] + held_out
        base = os.path.join(work, chart.split(".")[0])
        write_cgats(base + "_rgb.txt", ["RGB_R", "RGB_G", "RGB_B"], rgbs)
        write_cgats(base + "_lab.txt", ["LAB_L", "LAB_A", "LAB_B"], labs)
        write_ti3(base + ".ti3", rgbs, labs)
        print("%s (%d patches), dE00 mean / 95th percentile / max:" % (chart, len(labs)))
        print("  %-36s %-19s  %-19s  %-19s  %-19s  %s" % ("", "chart", "held out C*<=40", "gamut, in encoding",
                                                         "gamut, all", "chart absolute"))
        subsets = {}  # the gamut's colours the encoding holds relative to each white: the device of that white
        for name, device, size, options in TSM_CASES:
            path = base + "_tsm.icc"
            status = make_tsmcore(lib, device, size, options, base + "_rgb.txt", base + "_lab.txt", path)
            if status != 0:
                print("  %-36s status %d" % (name, status))
                continue
            text, held = evaluate(path, sets)
            subsets.setdefault(tuple(held), name.split()[0])
            print("  %-36s %s" % (name, text))
        for name, args in COLPROF_CASES:
            path = base + "_colprof.icc"
            run = subprocess.run(["colprof", "-qm", "-O", path] + args + [base], capture_output=True, text=True)
            if run.returncode != 0:
                print("  %-36s failed: %s" % (name, run.stderr.strip()[-120:]))
                continue
            text, held = evaluate(path, sets)
            print("  %-36s %s" % (name, text))
            # The matrix/shaper profile on the colours each of ours holds, where they differ from its own.
            for subset, device in subsets.items() if args == ["-as"] else []:
                if list(subset) != held:
                    print("  %-36s %s" % ("  on the %d of the %s's white" % (len(subset), device),
                                          evaluate(path, sets, list(subset))[0]))
    camera_exposures(lib, work)

if __name__ == "__main__":
    main()
