#!/usr/bin/env python3
"""Judges the profile a printer road saved, by lcms2 (through the printer
profile check's helper), against what the simulated printer did:
- the chart's patches as the sheet printed them (the CMYK read back from
  the printed sheet) go through the profile's A2B1 (absolute
  colorimetric) and are compared with the wizard's measurements of them;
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

# Mean and largest dE00 allowed.  The roads print the 45-patch chart: its
# profile is a model of the printer from few colours (the engine's own
# check of such a profile on the offset data allows a mean of 2.5 on its
# patches, 3.0 over 1617).
BOUNDS = {"measured": (3.5, 10.0), "round trip": (3.5, 8.0), "press": (5.0, 12.0)}


def cgats(path):
    """The data rows of a CGATS file as dictionaries by field name."""
    lines = [l.strip() for l in open(path).read().splitlines()]
    fields = lines[lines.index("BEGIN_DATA_FORMAT") + 1].split()
    rows = lines[lines.index("BEGIN_DATA") + 1:lines.index("END_DATA")]
    return [dict(zip(fields, row.split())) for row in rows if row]


def printed_patches(path, row_length):
    """The printed CMYK of the chart's patches in the chart's order (the
    printed chart lists them strip after strip, a strip being a column)."""
    rows = cgats(path)
    strips = row_length
    length = len(rows) // strips
    ordered = [None] * len(rows)
    for n, row in enumerate(rows):
        strip, position = divmod(n, length)
        ordered[position * strips + strip] = [float(row["CMYK_" + c]) for c in "CMYK"]
    return ordered


def measured_lab(path):
    """The Lab of the wizard's measurements (its spectra under D50 through
    the press check's instrument weights), and the chart's row length."""
    rows = cgats(path)
    header = open(path).read()
    row_length = int(header.split("QSAROWLENGTH")[1].split()[0])
    sys.path.insert(0, printer_check.PRESS_FIT)
    import numpy
    import fit_press_model as press
    bands = sorted((k for k in rows[0] if k.startswith("nm")), key=lambda k: int(k[2:]))
    spectra = numpy.array([[float(r[b]) for b in bands] for r in rows])
    weights = press.read_weights(press.WEIGHTS)
    return press.lab_of(spectra @ weights, weights.sum(axis=0)).tolist(), row_length


def judged(name, errors):
    mean, worst = sum(errors) / len(errors), max(errors)
    bound_mean, bound_worst = BOUNDS[name]
    good = mean < bound_mean and worst < bound_worst
    print("%s %-10s: mean dE00 %.2f (bound %.1f), max %.2f (bound %.1f) over %d colours"
          % ("ok  " if good else "FAIL", name, mean, bound_mean, worst, bound_worst, len(errors)))
    return good


def main():
    profile, printed, measurements = sys.argv[1:4]
    lab, row_length = measured_lab(measurements)
    cmyk = printed_patches(printed, row_length)
    lcms = printer_check.Lcms()
    results = [judged("measured", lcms.de00(lcms.to_lab(profile, cmyk), lab))]
    results.append(judged("round trip", lcms.de00(lcms.to_lab(profile, lcms.to_cmyk(profile, lab)), lab)))
    draw = random.Random(62)
    off_chart = [[draw.uniform(0, 100) for _ in range(4)] for _ in range(30)]
    results.append(judged("press", lcms.de00(lcms.to_lab(profile, off_chart), printer_check.press_lab(off_chart))))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
