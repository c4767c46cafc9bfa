#!/usr/bin/env python3
"""Judges the profile a printer road saved, by lcms2 (through the printer
profile check's helper), against what the simulated printer did:
- the chart's patches as the sheet printed them (the CMYK read back from
  the printed sheet) go through the profile's A2B1 and are compared with
  the wizard's measurements of them: at absolute intent with the
  measurements as they are, at relative intent with the measurements
  made relative to the measured paper.  A profile gives back what it was
  measured from: the paper, the solids (and their overprints) and the
  black and grey ramps within 1 dE00, every other patch within 2;
- the measured colours go through B2A1 and back through A2B1 (the round
  trip of the profile's two directions);
- 30 CMYK colours off the chart (a fixed random draw) through A2B1 against
  the simulated press's own colours of them.
Usage: check_printer_road.py PROFILE PRINTED_CHART MEASUREMENTS
Exit code 0 when every mean and largest dE00 stays within its bound.
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "engine", "api", "tests"))
import check_printer_profile as printer_check  # noqa: E402

# Mean and largest dE00 allowed off the measurements.  The 45-patch chart's
# profile is a model of the printer from few colours: away from its
# patches it may miss the press by more.
BOUNDS = {"round trip": (3.5, 8.0), "press": (5.0, 12.0)}
# The largest dE00 allowed between a measured patch and the profile: the
# paper, solids and ramps, and any other patch.
KEY_PATCH_BOUND, PATCH_BOUND = 1.0, 2.0


def cgats(path):
    """The data rows of a CGATS file as dictionaries by field name."""
    lines = [l.strip() for l in open(path).read().splitlines()]
    fields = lines[lines.index("BEGIN_DATA_FORMAT") + 1].split()
    rows = lines[lines.index("BEGIN_DATA") + 1:lines.index("END_DATA")]
    return [dict(zip(fields, row.split())) for row in rows if row]


def printed_patches(path, row_length):
    """The printed CMYK of the chart's patches in the chart's order (the
    printed chart lists them strip after strip, a strip being a column of
    the sheet read from its top, and the chart's first row is the sheet's
    bottom row)."""
    rows = cgats(path)
    strips = row_length
    length = len(rows) // strips
    ordered = [None] * len(rows)
    for n, row in enumerate(rows):
        strip, position = divmod(n, length)
        ordered[(length - 1 - position) * strips + strip] = [float(row["CMYK_" + c]) for c in "CMYK"]
    return ordered


def press_module():
    """The press fit's module: its instrument weights and colorimetry."""
    sys.path.insert(0, printer_check.PRESS_FIT)
    import fit_press_model
    return fit_press_model


def measured_xyz(path):
    """The XYZ of the wizard's measurements (their spectra under D50 through
    the press check's instrument weights), the weights' white, and the
    chart's row length."""
    rows = cgats(path)
    header = open(path).read()
    row_length = int(header.split("QSAROWLENGTH")[1].split()[0])
    import numpy
    press = press_module()
    bands = sorted((k for k in rows[0] if k.startswith("nm")), key=lambda k: int(k[2:]))
    spectra = numpy.array([[float(r[b]) for b in bands] for r in rows])
    weights = press.read_weights(press.WEIGHTS)
    return spectra @ weights, weights.sum(axis=0), row_length


def key_patch(cmyk):
    """True for the paper, a solid or an overprint of solids, and a patch
    of the black ramp (black alone) or of the grey ramp (equal C, M, Y
    without black); the printed values are near the chart's."""
    near = lambda a, b: abs(a - b) < 0.5
    c, m, y, k = cmyk
    solids = all(near(v, 0) or near(v, 100) for v in cmyk)
    black = near(c, 0) and near(m, 0) and near(y, 0)
    grey = near(c, m) and near(m, y) and near(k, 0)
    return solids or black or grey


def judged_patches(intent, cmyk, errors):
    """The measured patches through the profile at one intent, each within
    its bound."""
    key = [e for c, e in zip(cmyk, errors) if key_patch(c)]
    other = [e for c, e in zip(cmyk, errors) if not key_patch(c)]
    good = max(key, default=0) < KEY_PATCH_BOUND and max(other, default=0) < PATCH_BOUND
    print("%s measured, %s: mean dE00 %.2f; paper, solids and ramps max %.2f (bound %.1f), others max %.2f "
          "(bound %.1f) over %d patches" % ("ok  " if good else "FAIL", intent, sum(errors) / len(errors),
                                            max(key, default=0), KEY_PATCH_BOUND, max(other, default=0),
                                            PATCH_BOUND, len(errors)))
    for c, e in zip(cmyk, errors):
        if e >= (KEY_PATCH_BOUND if key_patch(c) else PATCH_BOUND):
            print("       CMYK %5.1f %5.1f %5.1f %5.1f off by dE00 %.2f" % (*c, e))
    return good


def judged(name, errors):
    mean, worst = sum(errors) / len(errors), max(errors)
    bound_mean, bound_worst = BOUNDS[name]
    good = mean < bound_mean and worst < bound_worst
    print("%s %-10s: mean dE00 %.2f (bound %.1f), max %.2f (bound %.1f) over %d colours"
          % ("ok  " if good else "FAIL", name, mean, bound_mean, worst, bound_worst, len(errors)))
    return good


def main():
    profile, printed, measurements = sys.argv[1:4]
    xyz, white, row_length = measured_xyz(measurements)
    cmyk = printed_patches(printed, row_length)
    # The measurements as they are, and relative to the measured paper (the
    # patch of least ink), as the relative intent takes them.
    paper = xyz[min(range(len(cmyk)), key=lambda i: sum(cmyk[i]))]
    lab, relative = (press_module().lab_of(xyz, w).tolist() for w in (white, paper))
    lcms = printer_check.Lcms()
    results = [judged_patches("absolute", cmyk, lcms.de00(lcms.to_lab(profile, cmyk), lab)),
               judged_patches("relative", cmyk,
                              lcms.de00(lcms.to_lab(profile, cmyk, printer_check.INTENT_RELATIVE), relative))]
    results.append(judged("round trip", lcms.de00(lcms.to_lab(profile, lcms.to_cmyk(profile, lab)), lab)))
    draw = random.Random(62)
    off_chart = [[draw.uniform(0, 100) for _ in range(4)] for _ in range(30)]
    results.append(judged("press", lcms.de00(lcms.to_lab(profile, off_chart), printer_check.press_lab(off_chart))))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
