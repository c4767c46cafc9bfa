#!/usr/bin/python3
"""Side by side: a CMYK printer profile of a measured chart (FOGRA39L unless
--chart names another) made by this engine (the Tsmcore library of the native-release tree, through its TSM*
exports) and by ArgyllCMS colprof -ql, -qm and -qh (-ql has the grids of
profile size 0, -qm those of size 1).  Every profile is judged by
the same independent code (lcms2, and ArgyllCMS profcheck for the forward
table):

- forward: every patch's CMYK through A2B1 (absolute colorimetric) against
  the measured Lab, and profcheck -k's own figures;
- inverse: 5,000 in-gamut colours (random CMYK of at most 300 % ink, their
  Lab by colprof -qh's A2B1, the independent model of the printer) through
  the profile's B2A1 and back through the judge's A2B1 and through the
  profile's own A2B1: dE00 mean, 95th percentile and maximum, and the mean
  of the colours whose CMYK has more than 90 % black;
- the darkest patch of the chart through B2A1 and the profile's own A2B1;
- grey balance: L* 5..95 with a* = b* = 0 (media-relative) through B2A1 and
  the judge's A2B1: mean and largest |a*| and |b*|; the mean also through
  the profile's own A2B1; mean and largest also through a second judge of
  another kind, a polyharmonic spline through the whole chart (numpy and
  scipy, Debian's python3-numpy and python3-scipy);
- the largest ink sum and black that B2A1 puts out over a Lab grid;
- the neutral axis through B2A0, B2A1 and B2A2 (L* 0..100 in steps of
  0.1, a* = b* = 0, media-relative): for each ink the number of times it
  turns back (rises, towards lighter greys, more than 0.2 % ink above its
  lowest value so far) and the largest such rise;
- wall time, CPU time and peak memory of the process that makes each
  profile (one thread each).

Usage: /usr/bin/python3 printer_side_by_side.py [--size N] [--option KEY=VALUE ...] [--reuse DIR]
                         [--chart PATH] [--judge QUALITY] [BUILD_DIR]
  BUILD_DIR defaults to build/native-release; --size is the engine's profile
  size (default 2); --option sets an engine option (e.g. .RefineGray=1),
  or with the key "separation" chooses a predefined separation (0..7);
  --reuse DIR keeps colprof's profiles and timings in DIR and takes them
  from there on later runs (they depend on the chart only); --chart is a
  .ti3 of CMYK and Lab; --judge the colprof quality whose A2B1 is the
  truth (default qh; another, such as qu, is made beside the three).
A benchmark, not a test: it is never run by CI.
"""
import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "api", "tests"))
from check_printer_profile import CHART, Lcms, a2b1_errors, read_chart  # noqa: E402
import tsm_exports  # noqa: E402

RELATIVE = 1
COLOURS = 5000
D50 = (0.9642, 1.0, 0.8249)
QUALITIES = ("ql", "qm", "qh")


def make_ours(library, chart, output, size, options):
    """Runs in a child process: the profile through the exports."""
    tsm = tsm_exports.load(library)
    cmyk, lab = read_chart(chart)
    handle = tsm.TSMInit(1)
    status = [tsm.TSMSetReferenceData(handle, 0x434D594B, len(cmyk), tsm_exports.doubles(cmyk)),
              tsm.TSMSetMeasurementData(handle, 0x4C616220, len(lab), tsm_exports.doubles(lab)),
              tsm.TSMSetProfileSize(handle, size)]
    for option in options:
        key, value = option.split("=", 1)
        if key == "separation":
            tsm.TSMSetPredefinedSeparation(handle, int(value))
        else:
            status.append(tsm.TSMSetOption(handle, key.encode(), value.encode()))
    tsm_exports.calculate_and_export(tsm, handle, b"FOGRA39L", output, status)


def timed(command, cwd):
    """Wall time, CPU time (s) and peak resident memory (MB) of one child."""
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
    status, usage = os.wait4(proc.pid, 0)[1:]
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed" % command)
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "memory": usage.ru_maxrss / 1024.0}


def profcheck(folder, profile):
    out = subprocess.run(["profcheck", "-k", "chart.ti3", profile], cwd=folder, capture_output=True, text=True)
    match = re.search(r"max\. = ([\d.]+), avg\. = ([\d.]+)", out.stdout + out.stderr)
    return (float(match.group(2)), float(match.group(1))) if match else (float("nan"), float("nan"))


def in_gamut_colours(lcms, judge):
    """Random CMYK of at most 300 % ink and their Lab by the judge."""
    rng = random.Random(64)
    cmyk = []
    while len(cmyk) < COLOURS:
        c = [rng.uniform(0, 100) for _ in range(4)]
        if sum(c) <= 300:
            cmyk.append(c)
    return cmyk, lcms.to_lab(judge, cmyk)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(math.ceil(p / 100.0 * len(ordered))) - 1)]


def inverse_figures(lcms, path, judge, colours):
    """Through B2A1 and back through the judge's and the profile's A2B1."""
    cmyk, lab = colours
    printed = lcms.to_cmyk(path, lab)
    figures = {}
    for name, model in (("judge", judge), ("own", path)):
        errors = lcms.de00(lcms.to_lab(model, printed), lab)
        dark = [e for e, c in zip(errors, cmyk) if c[3] > 90]
        figures[name] = (sum(errors) / len(errors), percentile(errors, 95), max(errors), sum(dark) / len(dark))
    return figures


def darkest_patch(lcms, path, chart):
    cmyk, lab = chart
    darkest = min(lab, key=lambda v: v[0])
    printed = lcms.to_cmyk(path, [darkest])
    return lcms.de00(lcms.to_lab(path, printed), [darkest])[0], printed[0]


GREYS = [[float(L), 0.0, 0.0] for L in range(5, 96)]


def cast(got):
    """Mean and largest |a*| and |b*| of the Lab values the greys came out as."""
    a = [abs(v[1]) for v in got]
    b = [abs(v[2]) for v in got]
    return sum(a) / len(a), sum(b) / len(b), max(a), max(b)


def grey_balance(lcms, judge, path):
    return cast(lcms.to_lab(judge or path, lcms.to_cmyk(path, GREYS, RELATIVE), RELATIVE))


def lab_to_xyz(lab):
    def g(t):
        return t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29)
    fy = (lab[0] + 16) / 116
    return [w * g(f) for w, f in zip(D50, (fy + lab[1] / 500, fy, fy - lab[2] / 200))]


def xyz_to_lab(xyz):
    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29
    fx, fy, fz = (f(v / w) for v, w in zip(xyz, D50))
    return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)]


def spline_judge(chart):
    """The second judge: CMYK to Lab by a polyharmonic spline (r^5 with a
    quadratic part, smoothing 1e-4) through every patch of the chart.  Built
    from two thirds of the chart it predicts every third patch to 0.22 dE76
    on average (95th percentile 0.89), and the three-ink greys among them
    (cyan, magenta and yellow at least 20 % and within 20 % of each other)
    without a cast (mean b* -0.02).  Media-relative by the ratio of its paper
    white to D50, as lcms2 takes the relative colours from the absolute ones."""
    import numpy
    from scipy.interpolate import RBFInterpolator
    cmyk, lab = chart
    spline = RBFInterpolator(numpy.array(cmyk) / 100, numpy.array(lab), kernel="quintic", degree=2,
                             smoothing=1e-4)
    paper = lab_to_xyz(spline(numpy.zeros((1, 4)))[0])

    def relative(values):
        absolute = spline(numpy.array(values) / 100)
        return [xyz_to_lab([v * w / p for v, w, p in zip(lab_to_xyz(c), D50, paper)]) for c in absolute]
    return relative


def spline_grey(lcms, spline, path):
    return cast(spline(lcms.to_cmyk(path, GREYS, RELATIVE)))


def largest_ink(lcms, path):
    grid = [[L * 2.5, a * 5.0, b * 5.0] for L in range(41) for a in range(-24, 25) for b in range(-24, 25)]
    cmyk = lcms.to_cmyk(path, grid, RELATIVE)
    return max(sum(c) for c in cmyk), max(c[3] for c in cmyk)


def colprof_profiles(folder, reuse, chart, qualities):
    """colprof of the qualities, made here or taken from the reuse folder
    (those missing there are made and added)."""
    record = os.path.join(reuse, "timings.json") if reuse else None
    timings = {}
    if record and os.path.exists(record):
        with open(record) as f:
            timings = json.load(f)
    for quality in timings:
        shutil.copy(os.path.join(reuse, quality + ".icc"), folder)
    for quality in qualities:
        if quality in timings:
            continue
        shutil.copy(chart, os.path.join(folder, quality + ".ti3"))
        timings[quality] = timed(["colprof", "-" + quality, "-D", os.path.basename(chart), quality], folder)
        if reuse:
            os.makedirs(reuse, exist_ok=True)
            shutil.copy(os.path.join(folder, quality + ".icc"), reuse)
            with open(record, "w") as f:
                json.dump(timings, f)
    return timings


def turns(values, threshold=0.2):
    """How often values (an ink from dark to light) rise more than threshold
    above their lowest so far, and the largest rise."""
    count, worst, low, rising = 0, 0.0, values[0], False
    for v in values[1:]:
        if v < low:
            low, rising = v, False
        elif v - low > threshold:
            count += 0 if rising else 1
            rising = True
            worst = max(worst, v - low)
    return count, worst


def neutral_axis_turns(lcms, path):
    """Per table B2A0, B2A1, B2A2: the turns of C, M, Y and K along L* 0..100."""
    greys = [[L / 10.0, 0.0, 0.0] for L in range(1001)]
    cells = []
    for intent in (0, 1, 2):
        inks = lcms.to_cmyk(path, greys, intent)
        found = [turns([c[k] for c in inks]) for k in range(4)]
        cells.append(" ".join("%s %d%s" % (ink, n, " (%.2f)" % w if n else "") for ink, (n, w) in zip("CMYK", found)))
    return cells


def report(rows):
    header = rows[0]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows[1:]:
        print("| " + " | ".join(row) + " |")
    print()


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--make":
        make_ours(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6:])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/native-release")
    parser.add_argument("--size", type=int, default=2)
    parser.add_argument("--reuse")
    parser.add_argument("--option", action="append", default=[], help="KEY=VALUE, an engine option")
    parser.add_argument("--chart", default=CHART)
    parser.add_argument("--judge", default="qh")
    args = parser.parse_args()
    qualities = QUALITIES + (() if args.judge in QUALITIES else (args.judge,))
    library = os.path.abspath(os.path.join(args.build, "bin", "libTsmcore.so"))
    folder = tempfile.mkdtemp(prefix="printer_side_by_side_")
    chart_path = os.path.abspath(args.chart)
    shutil.copy(chart_path, os.path.join(folder, "chart.ti3"))
    timings = {"ours": timed([sys.executable, os.path.abspath(__file__), "--make", library, chart_path,
                              os.path.join(folder, "ours.icc"), str(args.size)] + args.option, folder)}
    timings.update(colprof_profiles(folder, os.path.abspath(args.reuse) if args.reuse else None, chart_path,
                                    qualities))
    names = (("this engine (size %d%s)" % (args.size, "".join(", " + o for o in args.option)), "ours"),) + \
        tuple(("colprof -" + q, q) for q in qualities)
    lcms = Lcms()
    chart = read_chart(chart_path)
    judge = os.path.join(folder, args.judge + ".icc")
    colours = in_gamut_colours(lcms, judge)
    forward = [["profile", "wall s", "CPU s", "peak MB", "lcms2 A2B1 dE00 mean / max", "profcheck mean / max"]]
    inverse = [["profile", "via -%s A2B1: mean / p95 / max / K>90 mean" % args.judge,
                "via own A2B1: mean / p95 / max / K>90 mean", "darkest patch via own A2B1 (CMYK)"]]
    axis = [["profile", "B2A0 turns (largest, % ink)", "B2A1 turns", "B2A2 turns"]]
    grey = [["profile", "grey mean abs a* / b*", "grey max abs a* / b*", "via own A2B1: grey mean abs a* / b*",
             "via spline: grey mean / max abs a* / b*", "largest ink sum / K"]]
    spline = spline_judge(chart)
    for title, key in names:
        path = os.path.join(folder, key + ".icc")
        t = timings[key]
        mean, worst = a2b1_errors(path, *chart)
        pmean, pworst = profcheck(folder, key + ".icc")
        forward.append([title, "%.1f" % t["wall"], "%.1f" % t["cpu"], "%.0f" % t["memory"],
                        "%.3f / %.3f" % (mean, worst), "%.3f / %.3f" % (pmean, pworst)])
        inv = inverse_figures(lcms, path, judge, colours)
        dark, printed = darkest_patch(lcms, path, chart)
        inverse.append([title] + ["%.2f / %.2f / %.2f / %.2f" % inv[k] for k in ("judge", "own")] +
                       ["%.2f (%s)" % (dark, "/".join("%.0f" % v for v in printed))])
        g = grey_balance(lcms, judge, path)
        own = grey_balance(lcms, None, path)
        second = spline_grey(lcms, spline, path)
        ink, black = largest_ink(lcms, path)
        grey.append([title, "%.3f / %.3f" % g[:2], "%.2f / %.2f" % g[2:], "%.3f / %.3f" % own[:2],
                     "%.3f / %.3f, %.2f / %.2f" % second, "%.0f / %.0f" % (ink, black)])
        axis.append([title] + neutral_axis_turns(lcms, path))
    print("%s, %d in-gamut colours (seeded), the judge colprof -%s's A2B1 through lcms2\n"
          % (os.path.basename(chart_path), COLOURS, args.judge))
    for table in (forward, inverse, grey, axis):
        report(table)
    ours = timings["ours"]
    for quality in qualities:
        peer = timings[quality]
        print("time ratios ours / colprof -%s: wall %.2f, CPU %.2f; memory %.2f" %
              (quality, ours["wall"] / peer["wall"], ours["cpu"] / peer["cpu"], ours["memory"] / peer["memory"]))
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
