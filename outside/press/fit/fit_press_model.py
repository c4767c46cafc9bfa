#!/usr/bin/python3
"""Fits the simulated offset press to a published characterisation data set
(by default FOGRA39L of Debian's icc-profiles-free) and writes its
parameters beside this script; run once, and again after a change of the
model.

The press is a spectral Yule-Nielsen modified Neugebauer model:
  - the paper's reflectance, and the light of its optical brightener
    (excited by the measuring light's ultraviolet, which the inks absorb);
  - four inks (printed K, C, M, Y) as layers with a transmittance spectrum;
    an ink printed wet onto an earlier one takes only part of its film
    (trapping);
  - per ink a dot-gain curve turning the nominal area into the effective
    one, Demichel's overlaps of the effective areas, the Yule-Nielsen
    factor and the light reflected at the surface.

The spectra run from 380 to 730 nm in 10 nm bands.  Reflectance becomes
XYZ through the D50 / 2 degree weights that ArgyllCMS's spec2cie gives for
each band (made here, kept in d50_2degree_weights.txt), and CIELAB is
taken against the perfect diffuser under those weights.  The fit minimises
the CIEDE2000 differences to the data's measured CIELAB.

Usage:
  fit_press_model.py [--data FILE] [--out FILE]   fit from a first guess
  fit_press_model.py --check                      refit from the kept
      parameters and confirm they stand (mean dE00 below 1.5, parameters
      unchanged within their noise)
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = "/usr/share/color/icc/FOGRA39L.ti3"
PARAMETERS = os.path.join(HERE, "fogra39l_press.txt")
WEIGHTS = os.path.join(HERE, "d50_2degree_weights.txt")
BANDS = np.arange(380, 740, 10)
NB = len(BANDS)
INKS = "CMYK"
PRINT_ORDER = [3, 0, 1, 2]  # K, C, M, Y
# Spectra are smooth: the logits of the paper's reflectance and of the
# inks' transmittances are sums of a constant and Gaussian bands.
BASIS = np.vstack([np.ones(NB)] + [np.exp(-0.5 * ((BANDS - c) / 24.0) ** 2) for c in np.linspace(380, 730, 10)]).T
NBASIS = BASIS.shape[1]
PRIOR = {"ink": 4.0, "black": 8.0, "window": 2.0}
# Where each ink lets light through: cyan the blue and green, magenta the
# red, yellow the green and red.
WINDOWS = [(430, 500), (650, 730), (550, 730)]


# ---------------------------------------------------------------- data


def read_cgats(path):
    """The data rows of a CGATS file as dictionaries of floats."""
    fields, rows, section = [], [], None
    for line in open(path, encoding="latin-1"):  # some published sets are not UTF-8
        words = line.split()
        if not words:
            continue
        if words[0] in ("BEGIN_DATA_FORMAT", "BEGIN_DATA"):
            section = words[0]
        elif words[0] in ("END_DATA_FORMAT", "END_DATA"):
            section = None
        elif section == "BEGIN_DATA_FORMAT":
            fields += words
        elif section == "BEGIN_DATA":
            rows.append({f: float(v) for f, v in zip(fields, words)})
    return rows


def spec2cie_weights():
    """XYZ (perfect white Y = 100) of a reflectance of 1 in one band, for each band."""
    with tempfile.TemporaryDirectory() as work:
        source, target = os.path.join(work, "bands.ti3"), os.path.join(work, "xyz.ti3")
        with open(source, "w") as f:
            f.write('CTI3\n\nDESCRIPTOR "unit bands"\nDEVICE_CLASS "OUTPUT"\nCOLOR_REP "CMYK_XYZ"\n'
                    'SPECTRAL_BANDS "%d"\nSPECTRAL_START_NM "380.0"\nSPECTRAL_END_NM "730.0"\n'
                    'SPECTRAL_NORM "100.0"\n\n' % NB)
            f.write("NUMBER_OF_FIELDS %d\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K "
                    "XYZ_X XYZ_Y XYZ_Z %s\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS %d\nBEGIN_DATA\n"
                    % (8 + NB, " ".join("SPEC_%d" % b for b in BANDS), NB))
            for i in range(NB):
                values = " ".join("%.4f" % (100.0 if j == i else 0.0) for j in range(NB))
                f.write("%d 0.0 0.0 0.0 0.0 0.0 0.0 0.0 %s\n" % (i + 1, values))
            f.write("END_DATA\n")
        subprocess.run(["spec2cie", "-n", "-i", "D50", "-o", "1931_2", source, target], check=True,
                       stdout=subprocess.DEVNULL)
        rows = read_cgats(target)
    return np.array([[r["XYZ_X"], r["XYZ_Y"], r["XYZ_Z"]] for r in rows])


# ---------------------------------------------------------------- colour


def lab_of(xyz, white):
    t = xyz / white
    f = np.where(t > (6 / 29) ** 3, np.cbrt(t), t / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[:, 1] - 16, 500 * (f[:, 0] - f[:, 1]), 200 * (f[:, 1] - f[:, 2])], axis=1)


def de2000_terms(lab1, lab2):
    """The three weighted differences of CIEDE2000 (lightness, chroma, hue) and
    the rotation term's factor; dE00^2 = l^2 + c^2 + h^2 + rt * c * h."""
    L1, a1, b1 = lab1.T
    L2, a2, b2 = lab2.T
    c_mean = (np.hypot(a1, b1) + np.hypot(a2, b2)) / 2
    g = 0.5 * (1 - np.sqrt(c_mean ** 7 / (c_mean ** 7 + 25.0 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dlp, dcp = L2 - L1, c2p - c1p
    dh = h2p - h1p
    dh = np.where(dh > 180, dh - 360, np.where(dh < -180, dh + 360, dh))
    dh = np.where(c1p * c2p == 0, 0, dh)
    dHp = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    lp_mean, cp_mean = (L1 + L2) / 2, (c1p + c2p) / 2
    hsum = h1p + h2p
    hp_mean = np.where(np.abs(h1p - h2p) > 180, np.where(hsum < 360, hsum + 360, hsum - 360), hsum) / 2
    hp_mean = np.where(c1p * c2p == 0, hsum, hp_mean)
    t = (1 - 0.17 * np.cos(np.radians(hp_mean - 30)) + 0.24 * np.cos(np.radians(2 * hp_mean))
         + 0.32 * np.cos(np.radians(3 * hp_mean + 6)) - 0.20 * np.cos(np.radians(4 * hp_mean - 63)))
    sl = 1 + 0.015 * (lp_mean - 50) ** 2 / np.sqrt(20 + (lp_mean - 50) ** 2)
    sc = 1 + 0.045 * cp_mean
    sh = 1 + 0.015 * cp_mean * t
    rt = (-2 * np.sqrt(cp_mean ** 7 / (cp_mean ** 7 + 25.0 ** 7))
          * np.sin(np.radians(60 * np.exp(-(((hp_mean - 275) / 25) ** 2)))))
    return dlp / sl, dcp / sc, dHp / sh, rt


def de2000(lab1, lab2):
    l, c, h, rt = de2000_terms(lab1, lab2)
    return np.sqrt(np.maximum(l * l + c * c + h * h + rt * c * h, 0))


# ---------------------------------------------------------------- model


class Layout:
    """Where each parameter sits in the vector the fit moves."""

    def __init__(self):
        sizes = [("paper", 3), ("brightener", 1), ("ink", 4 * NBASIS), ("trapping", 4),
                 ("yule_nielsen", 1), ("surface", 1), ("spread", 12)]
        self.slices, start = {}, 0
        for name, size in sizes:
            self.slices[name] = slice(start, start + size)
            start += size
        self.size = start

    def get(self, p, name):
        return p[self.slices[name]]


LAYOUT = Layout()
BRIGHTENER_SHAPE = np.exp(-0.5 * ((BANDS - 440) / 18.0) ** 2) + 0.35 * np.exp(-0.5 * ((BANDS - 470) / 25.0) ** 2)
PRIMARIES = np.array([[(j >> i) & 1 for i in range(4)] for j in range(16)])


def trapping_exponents(trapping):
    """The film each ink keeps in each primary: trapping[i] where an ink lies under it."""
    films = np.ones((16, 4))
    rank = {ink: r for r, ink in enumerate(PRINT_ORDER)}
    for j, inks in enumerate(PRIMARIES):
        for i in range(4):
            if inks[i] and any(inks[k] and rank[k] < rank[i] for k in range(4)):
                films[j, i] = trapping[i]
    return films


def primary_spectra(paper, brightener, inks, uv, trapping):
    """Reflectance (with the brightener's light) of the 16 Neugebauer primaries."""
    films = trapping_exponents(trapping) * PRIMARIES
    log_t = np.log(inks)  # 4 x NB
    through_once = np.exp(films @ log_t)  # 16 x NB
    uv_once = np.exp(films @ np.log(uv))  # 16
    return paper * through_once ** 2 + brightener * uv_once[:, None] * through_once


def effective_areas(nominal, spread):
    """Nominal areas (0..1, patches x 4) through each ink's dot-gain curve."""
    s = spread.reshape(4, 3)
    u = 2 * nominal - 1
    gain = nominal * (1 - nominal) * (s[:, 0] + s[:, 1] * u + s[:, 2] * u * u)
    return np.clip(nominal + gain, 0, 1)


def demichel(areas):
    w = np.ones((len(areas), 16))
    for j, inks in enumerate(PRIMARIES):
        for i in range(4):
            w[:, j] *= areas[:, i] if inks[i] else 1 - areas[:, i]
    return w


def smooth(coefficients):
    """Spectra (1e-6 .. 1) of basis coefficients (one row each)."""
    logits = np.clip(np.atleast_2d(coefficients) @ BASIS.T, -13.8, 40)
    return 1 / (1 + np.exp(-logits))


def coefficients_of(spectra):
    logits = np.log(spectra / (1 - spectra))
    return np.linalg.lstsq(BASIS, np.atleast_2d(logits).T, rcond=None)[0].T


def uv_of(inks):
    """Each ink passes the exciting ultraviolet as it passes its shortest band."""
    return inks[:, 0]


def paper_of(p):
    """A white with a slight tilt, whose brightener absorbs the violet."""
    level, tilt, dip = LAYOUT.get(p, "paper")
    return np.clip((level + tilt * (BANDS - 555) / 175) * (1 - dip * np.exp(-(BANDS - 380) / 25.0)), 1e-6, 1)


def inks_of(p):
    return smooth(LAYOUT.get(p, "ink").reshape(4, NBASIS))


def reflectance(p, cmyk):
    """Reflectance spectra (patches x NB) of CMYK values (0..100)."""
    paper = paper_of(p)
    brightener = LAYOUT.get(p, "brightener")[0] * BRIGHTENER_SHAPE
    inks = inks_of(p)
    primaries = primary_spectra(paper, brightener, inks, uv_of(inks), LAYOUT.get(p, "trapping"))
    n = LAYOUT.get(p, "yule_nielsen")[0]
    w = demichel(effective_areas(cmyk / 100.0, LAYOUT.get(p, "spread")))
    return LAYOUT.get(p, "surface")[0] + (w @ primaries ** (1 / n)) ** n


def model_lab(p, cmyk, weights):
    xyz = reflectance(p, cmyk) @ weights
    return lab_of(xyz, weights.sum(axis=0))


def first_guess():
    p = np.zeros(LAYOUT.size)
    p[LAYOUT.slices["paper"]] = [0.88, 0.0, 0.3]
    p[LAYOUT.slices["brightener"]] = 0.03
    absorb = {0: (640, 60), 1: (540, 45), 2: (440, 40)}
    inks = np.ones((4, NB)) * 0.9
    for i, (centre, width) in absorb.items():
        inks[i] = 0.92 - 0.85 * np.exp(-0.5 * ((BANDS - centre) / width) ** 2)
    inks[3] = 0.12
    p[LAYOUT.slices["ink"]] = coefficients_of(inks).ravel()
    p[LAYOUT.slices["trapping"]] = [0.9, 0.9, 0.9, 1.0]
    p[LAYOUT.slices["yule_nielsen"]] = 2.0
    p[LAYOUT.slices["surface"]] = 0.004
    p[LAYOUT.slices["spread"]] = np.tile([0.3, 0.0, 0.0], 4)
    return p


def bounds():
    low, high = np.full(LAYOUT.size, -np.inf), np.full(LAYOUT.size, np.inf)
    for name, lo, hi in [("brightener", 0.0, 0.3), ("trapping", 0.3, 1.2), ("yule_nielsen", 1.0, 12.0), ("surface", 0.0, 0.05),
                         ("spread", -3.0, 3.0)]:
        low[LAYOUT.slices[name]], high[LAYOUT.slices[name]] = lo, hi
    black = LAYOUT.slices["trapping"].start + 3  # printed first, black lies on nothing
    low[black], high[black] = 1.0, 1.0 + 1e-9
    for ink in range(4):  # the press spreads each dot: a gain at mid-tones, never a loss
        low[LAYOUT.slices["spread"].start + 3 * ink] = 0.0
    return low, high


def plausibility(p):
    """What keeps the spectra physical where the colours do not fix them: the
    inks' absorption changes smoothly with the wavelength, carbon black
    absorbs alike everywhere, the paper is a bright white."""
    logits = np.clip(LAYOUT.get(p, "ink").reshape(4, NBASIS) @ BASIS.T, -13.8, 40)
    inks = inks_of(p)
    windows = [1 - inks[i][(BANDS >= low) & (BANDS <= high)] for i, (low, high) in enumerate(WINDOWS)]
    return np.concatenate([PRIOR["ink"] * np.diff(logits[:3], 2, axis=1).ravel(),
                           PRIOR["black"] * np.diff(logits[3]),
                           PRIOR["window"] * np.concatenate(windows)])


def residuals(p, cmyk, lab, weights):
    """The weighted CIEDE2000 terms (the paper, every profile's white, counts
    five times) and the plausibility terms."""
    l, c, h, _ = de2000_terms(lab, model_lab(p, cmyk, weights))
    weight = np.where(cmyk.sum(axis=1) == 0, 5.0, 1.0)
    return np.concatenate([weight * l, weight * c, weight * h, plausibility(p)])


def fit(p0, cmyk, lab, weights, evaluations):
    low, high = bounds()
    result = least_squares(residuals, np.clip(p0, low, high), bounds=(low, high), args=(cmyk, lab, weights),
                           x_scale="jac", max_nfev=evaluations)
    return result.x


# ---------------------------------------------------------------- files


def write_parameters(path, p, data, mean, worst):
    with open(path, "w") as f:
        f.write("press-model 1\n")
        f.write("# The simulated offset press, fitted by fit_press_model.py to %s\n" % os.path.basename(data))
        f.write("# (%d patches: mean dE00 %.3f, largest %.3f).  Spectra: 380..730 nm in 10 nm bands.\n"
                % (len(read_cgats(data)), mean, worst))
        f.write("# Inks in the order C M Y K; they are printed K, C, M, Y.\n")
        f.write("paper %s\n" % " ".join("%.6f" % v for v in paper_of(p)))
        brightener = LAYOUT.get(p, "brightener")[0] * BRIGHTENER_SHAPE
        f.write("brightener %s\n" % " ".join("%.6f" % v for v in brightener))
        for i, ink in enumerate(inks_of(p)):
            f.write("ink %s %s\n" % (INKS[i], " ".join("%.6f" % v for v in ink)))
        f.write("uv %s\n" % " ".join("%.6f" % v for v in uv_of(inks_of(p))))
        for name in ("trapping", "yule_nielsen", "surface", "spread"):
            f.write("%s %s\n" % (name, " ".join("%.6f" % v for v in LAYOUT.get(p, name))))


def fit_paper(spectrum):
    """The paper parameters that give the spectrum."""
    def off(q):
        p = np.zeros(LAYOUT.size)
        p[LAYOUT.slices["paper"]] = q
        return paper_of(p) - spectrum
    return least_squares(off, [0.88, 0.0, 0.3]).x


def read_parameters(path):
    p = np.zeros(LAYOUT.size)
    inks = []
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith("#") or words[0] == "press-model":
            continue
        if words[0] == "ink":
            inks.append([float(v) for v in words[2:]])
        elif words[0] == "brightener":
            values = np.array([float(v) for v in words[1:]])
            p[LAYOUT.slices["brightener"]] = values.max() / BRIGHTENER_SHAPE.max()
        elif words[0] == "uv":
            continue
        elif words[0] == "paper":
            p[LAYOUT.slices["paper"]] = fit_paper(np.array([float(v) for v in words[1:]]))
        else:
            p[LAYOUT.slices[words[0]]] = [float(v) for v in words[1:]]
    p[LAYOUT.slices["ink"]] = coefficients_of(np.array(inks)).ravel()
    return p


def write_weights(path, weights):
    with open(path, "w") as f:
        f.write("# XYZ of a reflectance of 1 in one 10 nm band (380..730 nm), D50, CIE 1931 2 degree,\n"
                "# perfect white Y = 100, as ArgyllCMS spec2cie converts spectra (made by fit_press_model.py)\n")
        for b, row in zip(BANDS, weights):
            f.write("%d %.6g %.6g %.6g\n" % (b, row[0], row[1], row[2]))


def read_weights(path):
    return np.array([[float(v) for v in line.split()[1:]] for line in open(path) if not line.startswith("#")])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=DATA)
    parser.add_argument("--out", default=PARAMETERS)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    rows = read_cgats(args.data)
    cmyk = np.array([[r["CMYK_C"], r["CMYK_M"], r["CMYK_Y"], r["CMYK_K"]] for r in rows])
    lab = np.array([[r["LAB_L"], r["LAB_A"], r["LAB_B"]] for r in rows])
    weights = spec2cie_weights()
    if args.check:
        kept = read_weights(WEIGHTS)
        if np.abs(kept - weights).max() > 1e-4 * np.abs(weights).max():
            sys.exit("spec2cie's weights differ from the kept ones")
        start = read_parameters(PARAMETERS)
        refit = fit(start, cmyk, lab, weights, 40)
        errors = de2000(lab, model_lab(refit, cmyk, weights))
        kept_errors = de2000(lab, model_lab(start, cmyk, weights))
        print("kept parameters: mean dE00 %.3f, largest %.3f; refitted: mean %.3f, largest %.3f"
              % (kept_errors.mean(), kept_errors.max(), errors.mean(), errors.max()))
        if kept_errors.mean() >= 1.5 or errors.mean() < kept_errors.mean() - 0.05:
            sys.exit("the kept parameters do not stand")
        return
    write_weights(WEIGHTS, weights)
    p = first_guess()
    for evaluations in (100, 1000):
        p = fit(p, cmyk, lab, weights, evaluations)
        errors = de2000(lab, model_lab(p, cmyk, weights))
        print("mean dE00 %.3f, largest %.3f" % (errors.mean(), errors.max()), flush=True)
    write_parameters(args.out, p, args.data, errors.mean(), errors.max())


if __name__ == "__main__":
    main()
