#!/usr/bin/env python3
"""Side by side: display and scanner profiles made by this engine (the
Tsmcore library of the native-release tree, through its TSM* exports) and
by ArgyllCMS colprof from the same measurements.  Every profile is judged
by the same independent code: lcms2 converts device values through the
profile and compares the result with the device's
own colour (dE00 mean and maximum; displays relative to their white and
adapted by the profile's own 'chad'; scanners at the absolute intent, and
at the relative one against the colours relative to the chart's paper, X,
Y and Z each over the paper's, with the 95th percentile beside), and
ArgyllCMS profcheck reports its figures on the same colours written as a
.ti3 file.

The devices:
- a display measured through sRGB.icc (its non-power tone curve), 125
  patches of a 5 x 5 x 5 grid, judged on the patches and on 1000 random
  colours;
- a display that does not add up: a projector model with a white segment,
  channels that leak into each other and its own tone curve per channel;
- the simulated monitor's projector panel (outside/virtualmonitor's
  "projector", measured by the native-release tree's vmonitor_measure):
  S-shaped tone curves, a white segment, primaries that move with the
  drive and a grey black, on the projector wizard's chart (the RGB cube of
  six levels and the greys in steps of 17), judged on 1000 random colours;
  once warm and once read as on the projector road: from half a minute
  after the lamp was switched on, a patch a second, by a colorimeter that
  scatters as its maker states (0.4 %, longer in the dark), two decimals,
  judged against the warm projector;
- scanners made from a wide-gamut (ProPhoto) and an AdobeRGB-like
  profile, with a tone curve of their own per channel and 0.2 % noise,
  calibrated on a third of the FOGRA39L colours and judged on the others.

Usage: device_side_by_side.py [--displays | --scanners] [BUILD_DIR]
  (default build/native-release; --displays or --scanners runs those cases alone)
A benchmark, not a test: it is never run by CI.
"""
import ctypes
import math
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "api", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from check_display_profile import read_chad  # noqa: E402
from check_printer_profile import read_chart  # noqa: E402
import lcms2_ctypes  # noqa: E402
import tsm_exports  # noqa: E402

SRGB = "/usr/share/color/icc/sRGB.icc"
SCANNER_PROFILES = [("wide-gamut (ProPhoto) scanner", "/usr/share/color/argyll/ref/ProPhoto.icm"),
                    ("AdobeRGB-like scanner", "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc")]
TYPE_RGB_DBL = 1 << 22 | 4 << 16 | 3 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
TYPE_XYZ_DBL = 1 << 22 | 9 << 16 | 3 << 3
RELATIVE, ABSOLUTE = 1, 3
D50 = (0.9642, 1.0, 0.8249)
SIG_RGB, SIG_XYZ, SIG_LAB = 0x52474220, 0x58595A20, 0x4C616220
MONITOR, SCANNER = 3, 2


class Lcms:
    """The few lcms2 calls the judging needs, one thread."""

    def __init__(self):
        self.lib = lcms2_ctypes.load()

    def convert(self, path, values, forward=True, to_xyz=False, intent=RELATIVE):
        """Device RGB 0..1 to Lab (or XYZ), or Lab to device RGB."""
        lib = self.lib
        profile = lib.cmsOpenProfileFromFile(path.encode(), b"r")
        if not profile:
            sys.exit("lcms2 cannot open %s" % path)
        pcs = lib.cmsCreateXYZProfile() if to_xyz else lib.cmsCreateLab4Profile(None)
        pcs_type = TYPE_XYZ_DBL if to_xyz else TYPE_LAB_DBL
        if forward:
            transform = lib.cmsCreateTransform(profile, TYPE_RGB_DBL, pcs, pcs_type, intent, 0)
        else:
            transform = lib.cmsCreateTransform(pcs, TYPE_LAB_DBL, profile, TYPE_RGB_DBL, RELATIVE, 0)
        if not transform:
            sys.exit("lcms2 makes no transform of %s" % path)
        out = []
        for v in values:
            got = (ctypes.c_double * 3)()
            lib.cmsDoTransform(transform, (ctypes.c_double * 3)(*v), got, 1)
            out.append(list(got))
        lib.cmsDeleteTransform(transform)
        lib.cmsCloseProfile(pcs)
        lib.cmsCloseProfile(profile)
        return out

    def de00(self, a, b):
        return self.lib.cmsCIE2000DeltaE((ctypes.c_double * 3)(*a), (ctypes.c_double * 3)(*b), 1.0, 1.0, 1.0)


BRADFORD = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]
BRADFORD_INVERSE = [[0.9869929, -0.1470543, 0.1599627], [0.4323053, 0.5183603, 0.0492912],
                    [-0.0085287, 0.0400428, 0.9684867]]


def times(m, v):
    return [sum(m[r][c] * v[c] for c in range(3)) for r in range(3)]


def lab_of(xyz, white):
    """CIELAB of a colour relative to white, adapted to D50 by Bradford."""
    cone, cone_white, cone_d50 = times(BRADFORD, xyz), times(BRADFORD, white), times(BRADFORD, D50)
    adapted = times(BRADFORD_INVERSE, [cone[c] / cone_white[c] * cone_d50[c] for c in range(3)])

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = (f(adapted[c] / D50[c]) for c in range(3))
    return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)]


def xyz_of(lab):
    fy = (lab[0] + 16) / 116
    fx, fz = fy + lab[1] / 500, fy - lab[2] / 200

    def g(t):
        return t ** 3 if t ** 3 > 216 / 24389 else (116 * t - 16) * 27 / 24389
    return [g(fx) * D50[0], g(fy) * D50[1], g(fz) * D50[2]]


# ---- the devices ----

def grid(levels):
    return [[r, g, b] for r in levels for g in levels for b in levels]


def random_rgb(count, seed):
    rng = random.Random(seed)
    return [[rng.uniform(0, 255) for _ in range(3)] for _ in range(count)]


def panel_display(build, kind, warming=()):
    """XYZ (cd/m2) of RGB 0..255 on the simulated monitor's panel of the
    kind: warm, or (warming = first, every seconds) as it warms up."""
    tool = os.path.join(build, "bin", "vmonitor_measure")

    def measure(rgbs):
        text = "".join("%.4f %.4f %.4f\n" % tuple(rgb) for rgb in rgbs)
        run = subprocess.run([tool, kind] + [str(v) for v in warming], input=text, capture_output=True, text=True,
                             check=True)
        return [[float(v) for v in line.split()] for line in run.stdout.splitlines()]
    return measure


def colorimeter(xyzs, seed):
    """The readings of a display colorimeter scattering as stated (0.4 % and
    0.004 cd/m2 in 0.5 s, integrating up to eight times longer below
    40 cd/m2), kept with two decimals."""
    rng = random.Random(seed)

    def read(v, luminance):
        longer = min(8.0, max(1.0, 40.0 / max(luminance, 1e-6)))
        return round(v + math.hypot(0.004 * v, 0.004) / math.sqrt(longer) * rng.gauss(0, 1), 2)
    return [[read(v, c[1]) for v in c] for c in xyzs]


def warming_panel_case(lcms, folder, build):
    """The projector panel read as on the projector road, judged warm."""
    readings = colorimeter(panel_display(build, "projector", (30, 1))(WIZARD_CHART), 41)
    warm = panel_display(build, "projector")
    random_set = random_rgb(1000, 7) + [[255, 255, 255]]
    scale = readings[-1][1] / warm([[255, 255, 255]])[0][1]
    truth = [[v * scale for v in c] for c in warm(random_set)]
    return Case(folder, "warming", "DISPLAY", ("patches", WIZARD_CHART, readings, None),
                [("random", random_set, truth, None)])


def srgb_display(lcms, rgbs):
    """XYZ (white Y = 100) of RGB 0..255 through sRGB.icc."""
    xyz = lcms.convert(SRGB, [[v / 255 for v in rgb] for rgb in rgbs], to_xyz=True)
    return [[v * 100 for v in c] for c in xyz]


# The projector: per-channel gain-offset-gamma curves, drive leaking into
# the other channels, a white segment that adds light where all three
# channels are on, and a black level.
PROJECTOR_PRIMARIES = [[41.2, 35.8, 18.0], [21.3, 71.5, 7.2], [1.9, 11.9, 95.0]]  # rows X, Y, Z
PROJECTOR_LEAK = [[0.93, 0.05, 0.02], [0.04, 0.92, 0.04], [0.02, 0.06, 0.92]]
PROJECTOR_CURVES = [(0.06, 2.1), (0.03, 2.4), (0.09, 1.9)]
PROJECTOR_WHITE_SEGMENT = [26.0, 28.0, 30.0]
PROJECTOR_BLACK = [0.25, 0.26, 0.35]


def projector_display(rgbs):
    out = []
    for rgb in rgbs:
        d = [v / 255 for v in rgb]
        leaked = [sum(PROJECTOR_LEAK[c][k] * d[k] for k in range(3)) for c in range(3)]
        lin = [max(0.0, (x + a) / (1 + a)) ** g for x, (a, g) in zip(leaked, PROJECTOR_CURVES)]
        segment = min(lin) ** 1.2
        out.append([PROJECTOR_BLACK[r] + sum(PROJECTOR_PRIMARIES[r][c] * lin[c] for c in range(3)) +
                    PROJECTOR_WHITE_SEGMENT[r] * segment for r in range(3)])
    return out


SCANNER_CURVES = [0.92, 1.0, 1.1]


def scanner(lcms, profile, labs, seed):
    """The scanner's RGB (0..255, tone curves, 0.2 % noise) of object colours
    and the colours as the scanner's own physics gives them back."""
    encoded = [[min(1.0, max(0.0, v)) for v in rgb] for rgb in lcms.convert(profile, labs, forward=False)]
    truth = lcms.convert(profile, encoded)
    rng = random.Random(seed)
    device = [[min(255.0, max(0.0, 255 * v ** p + rng.gauss(0, 0.51))) for v, p in zip(rgb, SCANNER_CURVES)]
              for rgb in encoded]
    return device, truth


# ---- files ----

def write_ti3(path, kind, rgbs, colours):
    rep, fields = ("RGB_XYZ", "XYZ_X XYZ_Y XYZ_Z") if kind == "DISPLAY" else ("LAB_RGB", "LAB_L LAB_A LAB_B")
    with open(path, "w") as f:
        f.write('CTI3\n\nDESCRIPTOR "side by side"\nDEVICE_CLASS "%s"\nCOLOR_REP "%s"\n\n' % (kind, rep))
        f.write("NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B %s\nEND_DATA_FORMAT\n\n" % fields)
        f.write("NUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(rgbs))
        for i, (rgb, c) in enumerate(zip(rgbs, colours)):
            f.write("%d %s %s\n" % (i + 1, " ".join("%.5f" % (v / 2.55) for v in rgb), " ".join("%.6f" % v for v in c)))
        f.write("END_DATA\n")


def make_ours(library, kind, size, rgbs, colours, output):
    tsm = tsm_exports.load(library)
    handle = tsm.TSMInit(kind)
    if kind == MONITOR:
        status = [tsm.TSMSetReferenceData(handle, SIG_RGB, len(rgbs), tsm_exports.doubles(rgbs)),
                  tsm.TSMSetMeasurementData(handle, SIG_XYZ, len(colours), tsm_exports.doubles(colours)),
                  tsm.TSMSetOption(handle, b".AddvcgtTag", b"0")]
    else:
        status = [tsm.TSMSetReferenceData(handle, SIG_LAB, len(colours), tsm_exports.doubles(colours)),
                  tsm.TSMSetMeasurementData(handle, SIG_RGB, len(rgbs), tsm_exports.doubles(rgbs))]
    status += [tsm.TSMSetProfileSize(handle, size), tsm.TSMCalcProfile(handle, b"side by side", None, None),
               tsm.TSMExportProfile(handle, output.encode())]
    tsm.TSMExit(handle)
    return [s for s in status if s]


# ---- judging ----

def lcms_errors(lcms, profile, rgbs, labs, intent):
    got = lcms.convert(profile, [[v / 255 for v in rgb] for rgb in rgbs], intent=intent)
    errors = [lcms.de00(a, b) for a, b in zip(got, labs)]
    return sum(errors) / len(errors), max(errors), sorted(errors)[int(math.ceil(0.95 * len(errors))) - 1]


def relative_to_paper(labs, paper):
    """Colours relative to the paper: X, Y and Z each over the paper's, times D50's."""
    white = xyz_of(paper)
    return [lab_of([v / w * d for v, w, d in zip(xyz_of(lab), white, D50)], D50) for lab in labs]


def profcheck(profile, ti3):
    out = subprocess.run(["profcheck", "-k", ti3, profile], capture_output=True, text=True)
    match = re.search(r"max\. = ([\d.]+), avg\. = ([\d.]+)", out.stdout + out.stderr)
    return (float(match.group(2)), float(match.group(1))) if match else (float("nan"), float("nan"))


def colprof(folder, base, args):
    run = subprocess.run(["colprof", "-qm", "-O", base + ".icc"] + args + [base], cwd=folder,
                         capture_output=True, text=True)
    return os.path.join(folder, base + ".icc") if run.returncode == 0 else None


class Case:
    """One device: its training chart, the colours it is judged on, and the
    .ti3 files of both."""

    def __init__(self, folder, name, kind, train, judged):
        self.folder, self.name, self.kind = folder, name, kind
        self.train, self.judged = train, judged  # each (label, rgbs, colours for the engines, Lab for judging)
        self.ti3 = {}
        for label, rgbs, colours, labs in [train] + judged:
            path = os.path.join(folder, "%s_%s.ti3" % (name, label))
            write_ti3(path, kind, rgbs, [[v * 100 / train[2][-1][1] for v in c] for c in colours]
                      if kind == "DISPLAY" else colours)
            self.ti3[label] = path

    def report(self, lcms, who, profile, figures):
        cells = []
        for label, rgbs, colours, labs in [self.train] + self.judged:
            if profile is None:
                cells.append("%s: failed" % label)
                continue
            pmean, pworst = profcheck(profile, self.ti3[label])
            if self.kind == "DISPLAY":
                mean, worst, _ = lcms_errors(lcms, profile, rgbs, display_labs(profile, colours, self.train[2][-1]),
                                             RELATIVE)
                figures[(self.name, who, label)] = (mean, worst)
                cells.append("%s %.3f/%.3f (profcheck %.3f/%.3f)" % (label, mean, worst, pmean, pworst))
                continue
            paper = max(self.train[3], key=lambda lab: lab[0])
            shown = []
            for intent, name, wanted in ((RELATIVE, "relative", relative_to_paper(labs, paper)),
                                         (ABSOLUTE, "absolute", labs)):
                mean, worst, p95 = lcms_errors(lcms, profile, rgbs, wanted, intent)
                figures[(self.name, who, label, name)] = (mean, worst)
                shown.append("%s %.3f/%.3f/%.3f" % (name, mean, p95, worst))
            cells.append("%s %s (profcheck %.3f/%.3f)" % (label, ", ".join(shown), pmean, pworst))
        print("  %-22s %s" % (who, "; ".join(cells)))


def display_labs(profile, xyzs, white):
    """The measured colours as a display profile should give them: relative
    to the white, adapted to D50 by the profile's own 'chad' (Bradford when
    it has none)."""
    try:
        chad = read_chad(open(profile, "rb").read())
    except SystemExit:
        return [lab_of(c, white) for c in xyzs]
    m = [chad[0:3], chad[3:6], chad[6:9]]
    return [lab_of(times(m, [v / white[1] for v in c]), D50) for c in xyzs]


WIZARD_CHART = [rgb for rgb in grid([0, 51, 102, 153, 204, 255])] + \
    [[v, v, v] for v in range(17, 255, 17) if v % 51] + [[255, 255, 255]] * 8


def display_case(lcms, folder, name, physics, train_rgb=None):
    train_rgb = train_rgb or grid([0, 64, 128, 191, 255])
    random_set = random_rgb(1000, 7) + [[255, 255, 255]]  # profcheck takes the brightest patch as white
    train_xyz = physics(train_rgb)
    white = train_xyz[-1]
    labs = lambda xyz: [lab_of(c, white) for c in xyz]
    random_xyz = physics(random_set)
    return Case(folder, name, "DISPLAY", ("patches", train_rgb, train_xyz, labs(train_xyz)),
                [("random", random_set, random_xyz, labs(random_xyz))])


def scanner_case(lcms, folder, name, profile):
    _, chart_labs = read_chart()
    train_labs = [lab for i, lab in enumerate(chart_labs) if i % 3 == 0 or lab[0] == max(l[0] for l in chart_labs)]
    held_labs = [lab for i, lab in enumerate(chart_labs) if i % 3 != 0] + [max(chart_labs, key=lambda l: l[0])]
    train_rgb, train_truth = scanner(lcms, profile, train_labs, 11)
    held_rgb, held_truth = scanner(lcms, profile, held_labs, 12)
    tag = "".join(ch for ch in name if ch.isalnum())
    return Case(folder, tag, "INPUT", ("chart", train_rgb, train_truth, train_truth),
                [("held-out", held_rgb, held_truth, held_truth)]), name


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--make":
        import json
        spec = json.load(open(sys.argv[2]))
        failed = make_ours(spec["library"], spec["kind"], spec["size"], spec["rgbs"], spec["colours"], spec["output"])
        sys.exit("engine statuses %s" % failed if failed else 0)
    only = sys.argv[1][2:] if len(sys.argv) > 1 and sys.argv[1] in ("--displays", "--scanners") else None
    arguments = sys.argv[2:] if only else sys.argv[1:]
    build = arguments[0] if arguments else "build/native-release"
    library = os.path.abspath(os.path.join(build, "bin", "libTsmcore.so"))
    folder = tempfile.mkdtemp(prefix="device_side_by_side_")
    lcms = Lcms()
    figures = {}
    displays = [] if only == "scanners" else [
        display_case(lcms, folder, "srgb", lambda rgbs: srgb_display(lcms, rgbs)),
        display_case(lcms, folder, "projector", projector_display),
        display_case(lcms, folder, "panel", panel_display(build, "projector"), WIZARD_CHART),
        warming_panel_case(lcms, folder, build)]
    titles = ["Display with sRGB's tone curve (sRGB.icc), 125 patches",
              "Display that does not add up (projector with a white segment and leaking channels), 125 patches",
              "The simulated monitor's projector panel, warm, the projector wizard's chart of %d patches"
              % len(WIZARD_CHART),
              "The same projector read as on the road: warming up, a scattering colorimeter"]
    for case, title in zip(displays, titles):
        print("%s: dE00 mean/max by lcms2 (profcheck's beside)" % title)
        run_case(lcms, library, case, MONITOR, [("ours matrix/TRC", 0), ("ours LUT size 1", 1), ("ours LUT size 2", 2)],
                 [("colprof -as", ["-as"]), ("colprof -al", ["-al"])], figures)
    scanners = [] if only == "displays" else [scanner_case(lcms, folder, name, path) for name, path in SCANNER_PROFILES]
    for case, title in scanners:
        print("%s (tone curves, 0.2 %% noise), %d chart colours, %d held out: dE00 mean/95th/max by lcms2"
              % (title, len(case.train[1]), len(case.judged[0][1])))
        run_case(lcms, library, case, SCANNER,
                 [("ours matrix/TRC", 0), ("ours LUT size 1", 1), ("ours LUT size 2", 2)],
                 [("colprof -as", ["-as"])], figures)
    goals(figures, displays, [c for c, _ in scanners])
    print("work folder: %s" % folder)


def run_case(lcms, library, case, kind, ours, theirs, figures):
    import json
    for who, size in ours:
        output = os.path.join(case.folder, "%s_ours_%d.icc" % (case.name, size))
        spec = {"library": library, "kind": kind, "size": size, "rgbs": case.train[1], "colours": case.train[2],
                "output": output}
        spec_path = output + ".json"
        json.dump(spec, open(spec_path, "w"))
        run = subprocess.run([sys.executable, os.path.abspath(__file__), "--make", spec_path],
                             capture_output=True, text=True)
        case.report(lcms, who, output if run.returncode == 0 else None, figures)
    for who, args in theirs:
        base = "%s_%s" % (case.name, "".join(ch for ch in who if ch.isalnum()))
        os.symlink(case.ti3[case.train[0]], os.path.join(case.folder, base + ".ti3"))
        case.report(lcms, who, colprof(case.folder, base, args), figures)


def goals(figures, displays, scanners):
    print("Goals (ours against colprof in this run):")

    def line(text, ours, theirs, both=False):
        if ours not in figures or theirs not in figures:
            print("  %-58s missing" % text)
            return
        o, t = figures[ours], figures[theirs]
        met = o[0] <= t[0] and (not both or o[1] <= t[1])
        shown = "%.3f/%.3f vs %.3f/%.3f" % (o + t) if both else "%.3f vs %.3f" % (o[0], t[0])
        print("  %-58s %s  %s" % (text, shown, "met" if met else "NOT met"))
    for case in displays:
        for size in (1, 2):
            line("%s LUT size %d patches mean <= colprof -al" % (case.name, size),
                 (case.name, "ours LUT size %d" % size, "patches"), (case.name, "colprof -al", "patches"))
            line("%s LUT size %d random mean <= colprof -as" % (case.name, size),
                 (case.name, "ours LUT size %d" % size, "random"), (case.name, "colprof -as", "random"))
    for panel in (case.name for case in displays[2:]):
        line("%s matrix/TRC random mean and max <= colprof -as" % panel,
             (panel, "ours matrix/TRC", "random"), (panel, "colprof -as", "random"), both=True)
    for case in scanners:
        for intent in ("relative", "absolute"):
            line("%s matrix/TRC %s held-out mean and max <= colprof -as" % (case.name, intent),
                 (case.name, "ours matrix/TRC", "held-out", intent), (case.name, "colprof -as", "held-out", intent),
                 both=True)


if __name__ == "__main__":
    main()
