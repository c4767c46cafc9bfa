#!/usr/bin/env python3
"""Shows that the monitor road's accuracy check catches a display profile
of the simplest model (the primaries' matrix and one pure gamma per
channel), the model the old ideal virtual panel followed exactly: on the
sRGB-like office panel, whose curves have a linear toe, whose channels
differ and do not add up, the check refuses the profile; on the ideal
panel the same kind of profile passes.  It also shows that the roads' ramp
check refuses a ramp that stops at 69 % and jumps at its last entry, one
whose slope changes sharply at entry 25 and tops whose last five steps
flatten or steepen (as a correction at entry 250 bent them), and passes an
even one; and that the white's check refuses a white greener than the
greys below it and passes one of their colour.

Usage: check_catches_pure_gamma.py VMONITOR_MEASURE
(the native tool that reports the virtual monitor's light)
"""
import ctypes
import math
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import check_monitor_road as road  # noqa: E402
import lcms2_ctypes  # noqa: E402

LEVELS = list(range(0, 256, 15))


class CIExyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


def measure(tool, kind, colours):
    """XYZ (cd/m2) of each RGB colour (0..255) on the panel of the kind."""
    text = "".join("%g %g %g\n" % tuple(c) for c in colours)
    done = subprocess.run([tool, kind], input=text, capture_output=True, text=True, check=True)
    return [[float(v) for v in line.split()] for line in done.stdout.splitlines()]


def xyY(xyz):
    """The chromaticity of a colour (lcms2 takes only x and y of a profile's white and primaries)."""
    total = sum(xyz)
    return CIExyY(xyz[0] / total, xyz[1] / total, 1.0)


def fitted_gamma(levels, luminances):
    """The one exponent that best gives the channel's relative luminance at its levels."""
    pairs = [(math.log(v / 255), math.log(y)) for v, y in zip(levels, luminances) if v > 0 and y > 0]
    return sum(a * b for a, b in pairs) / sum(a * a for a, _ in pairs)


def pure_gamma_profile(tool, kind, path):
    """A matrix/one-gamma-per-channel profile of the panel, made by lcms2."""
    black, white = measure(tool, kind, [(0, 0, 0), (255, 255, 255)])
    primaries, gammas = [], []
    for channel in range(3):
        ramp = [[v if k == channel else 0 for k in range(3)] for v in LEVELS]
        light = measure(tool, kind, ramp)
        full = [light[-1][k] - black[k] for k in range(3)]
        primaries.append(xyY(full))
        gammas.append(fitted_gamma(LEVELS, [(m[1] - black[1]) / full[1] for m in light]))
    lib = lcms2_ctypes.load()
    curves = (ctypes.c_void_p * 3)(*[lib.cmsBuildGamma(None, g) for g in gammas])
    profile = lib.cmsCreateRGBProfile(ctypes.byref(xyY(white)), ctypes.byref((CIExyY * 3)(*primaries)), curves)
    if not profile or not lib.cmsSaveProfileToFile(profile, path.encode()):
        sys.exit("lcms2 makes no profile")
    lib.cmsCloseProfile(profile)
    return white, gammas


def judged(tool, kind, folder):
    path = os.path.join(folder, kind + ".icc")
    white, gammas = pure_gamma_profile(tool, kind, path)
    generator = random.Random(7)
    colours = [[generator.randint(0, 255) for _ in range(3)] for _ in range(50)]
    samples = [c + m for c, m in zip(colours, measure(tool, kind, colours))]
    errors = road.accuracy(lcms2_ctypes.load(), path, white, samples)
    holds = road.prediction_holds(errors, len(samples))
    print("%s panel: gammas %s; 50 random colours mean dE00 %.3f max %.3f: %s"
          % (kind, " ".join("%.2f" % g for g in gammas), errors[0], errors[1], "passes" if holds else "refused"))
    return holds


def ramp_of(levels):
    """RAMP rows (i, r, g, b) with the same levels in each channel."""
    return [[i, v, v, v] for i, v in enumerate(levels)]


def ramp_check_holds():
    """The ramp check against ramps whose faults are known: False when it
    misjudges one."""
    even = [65535 * (i / 255) ** (1 / 2.2) for i in range(256)]
    # Rising to 69 % of the drive, then the last entry at full.
    clipped = [0.69 * v for v in even[:255]] + [65535]
    # Steps 2.6 times larger from entry 26 on.
    kinked = [100 * i if i <= 25 else 100 * 25 + 260 * (i - 25) for i in range(256)]
    verdicts = [(name, road.ramp_smooth(ramp_of(ramp), "ramp check, " + name) == want)
                for name, ramp, want in (("even", even, True), ("jump at the top", clipped, False),
                                         ("kink at entry 25", kinked, False))]
    # The last five steps after entry 250 flattened or steepened, as the
    # optimised ramps of a pre-calibrated office panel (267 then 36), a
    # wide panel in easy mode (256 then 111) and a clipping one (169 then
    # 278) had them.
    for name, step, top in (("office", 267, 36), ("wide", 256, 111), ("clipping", 169, 278)):
        bent = [step * i if i <= 250 else step * 250 + top * (i - 250) for i in range(256)]
        verdicts.append(("top bent as on the " + name + " panel",
                         not road.ramp_smooth(ramp_of(bent), "ramp check, top bent as on the %s panel" % name)))
    return all(right for _, right in verdicts)


def white_check_holds():
    """The white's check against the light greys: False when it misjudges
    a white of their colour or one as much greener as a pre-calibrated
    office panel's optimised white was (x 0.3117 y 0.3317 against greys at
    x 0.3135 y 0.328)."""
    greys = [(v, 0.3135, 0.328, v * 0.9) for v in (136, 153, 170, 187, 204, 221, 238)]

    def rows(x, y):
        chart = [[v, v, v, x0 * Y / y0, Y, (1 - x0 - y0) * Y / y0] for v, x0, y0, Y in greys]
        return {"CHART": chart, "WHITE": [[255.0, x, y]]}

    return road.white_follows_greys(rows(0.3135, 0.328), "white check, the greys' colour") and \
        not road.white_follows_greys(rows(0.3117, 0.3317), "white check, greener than the greys")


def main():
    if not ramp_check_holds():
        sys.exit("the roads' ramp check misjudges a ramp")
    if not white_check_holds():
        sys.exit("the roads' white check misjudges a white against the greys")
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        caught = not judged(tool, "office", folder)
        hidden = judged(tool, "ideal", folder)
    if not caught:
        sys.exit("the road's check passes a pure-gamma profile of the office panel")
    if not hidden:
        sys.exit("the road's check refuses the pure-gamma profile of the ideal panel it models exactly")


if __name__ == "__main__":
    main()
