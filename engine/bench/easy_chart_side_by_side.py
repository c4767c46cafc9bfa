#!/usr/bin/python3
"""Side by side: printer profiles of the 45-patch easy RGB chart printed by
an RGB printer on the simulated press (its driver turns each colour into
the press's inks: each ink the complement of its channel, black the square
of the three inks' common part, taken back from them by half; the press is
outside/press/fit's model), made by this engine (the Tsmcore library of
the native-release tree, through its TSM* exports, with the options the
printer wizard gives an easy chart) and by ArgyllCMS colprof -qm from the
same readings.  Both are judged by the same independent code: lcms2 reads
every patch through 'A2B1' at absolute intent against the readings and at
relative intent against the readings made relative to the measured paper
(dE00 mean and largest; largest of the paper, the solids and the grey
ramp), and ArgyllCMS profcheck -k gives its own figures.

Usage: /usr/bin/python3 easy_chart_side_by_side.py [BUILD_DIR]
  BUILD_DIR defaults to build/native-release.
A benchmark, not a test: it is never run by CI.
"""
import ctypes
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "outside", "press", "fit"))
import fit_press_model as press  # noqa: E402
from printer_side_by_side import profcheck  # noqa: E402
from check_printer_profile import INTENT_ABSOLUTE, INTENT_RELATIVE, TYPE_LAB_DBL, Lcms, data_rows  # noqa: E402
import tsm_exports  # noqa: E402

TYPE_RGB_DBL = 1 << 22 | 4 << 16 | 3 << 3
CHART = os.path.join("bin", "Reference Files", "Printer", "Vx Easy RGB 1.2.txt")
# The options the printer wizard sets for an easy chart.
OPTIONS = {".TC22_VXPILOT": "true", ".RefineGray": "false", ".TC22_ENHANCECOLOR": "false",
           ".HueCorrectionfactor85P": "2.5", "CopyPerceptualToColRI": "1",
           "GamutMappingMethod": "CIECAM02 GamutMapping"}


def chart_rgb(build):
    """The chart's RGB (0..255) in the order of its reference file."""
    return np.array([[float(v) for v in words[2:5]] for words in data_rows(os.path.join(build, CHART))])


def driver_cmyk(rgb):
    """The inks the RGB printer's driver prints for RGB (0..255)."""
    ink = 1 - np.clip(rgb, 0, 255) / 255
    black = ink.min(axis=1) ** 2
    return 100 * np.column_stack([ink - black[:, None] / 2, black])


def readings(rgb):
    """Reflectance spectra of the printed chart, their XYZ (perfect white
    Y 100) and the weights' white."""
    weights = press.read_weights(press.WEIGHTS)
    spectra = press.reflectance(press.read_parameters(press.PARAMETERS), driver_cmyk(rgb))
    return spectra, spectra @ weights, weights.sum(axis=0)


def write_spectra(path, spectra):
    """The readings as the printer wizard hands them to the engine."""
    bands = ["nm%d" % b for b in press.BANDS]
    with open(path, "w") as f:
        f.write('ILLUMINATION_NAME\t"D50"\nOBSERVER_ANGLE\t"2"\nKEYWORD\t"SampleID"\nKEYWORD\t"SAMPLE_NAME"\n'
                "NUMBER_OF_FIELDS\t%d\nBEGIN_DATA_FORMAT\nSampleID\tSAMPLE_NAME\t%s\nEND_DATA_FORMAT\n"
                "NUMBER_OF_SETS\t%d\nBEGIN_DATA\n" % (len(bands) + 2, "\t".join(bands), len(spectra)))
        for i, s in enumerate(spectra):
            f.write("%d\tP%d\t%s\n" % (i + 1, i + 1, "\t".join("%.6f" % v for v in s)))
        f.write("END_DATA\n")


def make_ours(library, chart, measurements, output):
    """The engine's profile as the printer wizard makes it of an easy chart
    (its options, the brightener compensation where the engine detects a
    brightener)."""
    tsm = tsm_exports.load(library)
    for name in ("TSMReadReferenceData", "TSMReadMeasurementData"):
        getattr(tsm, name).argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    tsm.TSMSetPerceptualMode.argtypes = [ctypes.c_void_p, ctypes.c_int16]
    tsm.TSMDetectBrightener.argtypes = [ctypes.c_void_p]
    handle = tsm.TSMInit(1)
    status = [tsm.TSMSetPerceptualMode(handle, 1), tsm.TSMSetProfileSize(handle, 0),
              tsm.TSMReadReferenceData(handle, chart.encode()), tsm.TSMReadMeasurementData(handle, measurements.encode())]
    options = dict(OPTIONS, CompensateFluorescence="1" if tsm.TSMDetectBrightener(handle) == 1 else "0")
    for key, value in options.items():
        status.append(tsm.TSMSetOption(handle, key.encode(), value.encode()))
    print("engine options: %s" % options)
    tsm_exports.calculate_and_export(tsm, handle, b"Easy RGB chart", output, status)


def write_ti3(path, rgb, lab):
    with open(path, "w") as f:
        f.write('CTI3\n\nDESCRIPTOR "Easy RGB chart"\nORIGINATOR "easy_chart_side_by_side"\n'
                'DEVICE_CLASS "OUTPUT"\nCOLOR_REP "RGB_LAB"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n'
                'SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n\n'
                'NUMBER_OF_SETS %d\nBEGIN_DATA\n' % len(rgb))
        for i, (d, c) in enumerate(zip(rgb, lab)):
            f.write("%d %.4f %.4f %.4f %.4f %.4f %.4f\n" % ((i + 1,) + tuple(d / 2.55) + tuple(c)))
        f.write("END_DATA\n")


def key_patch(rgb):
    """The paper, a solid or overprint of solids, or a grey."""
    return all(v in (0, 255) for v in rgb) or rgb[0] == rgb[1] == rgb[2]


def judged(lcms, profile, rgb, want, intent):
    got = lcms.run(lcms.profile(profile), TYPE_RGB_DBL, lcms.lab, TYPE_LAB_DBL, intent, (rgb / 255).tolist(), 3)
    errors = lcms.de00(got, want.tolist())
    key = [e for d, e in zip(rgb, errors) if key_patch(d)]
    return sum(errors) / len(errors), max(errors), max(key)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/native-release"
    rgb = chart_rgb(build)
    spectra, xyz, white = readings(rgb)
    paper = xyz[int(np.argmax(rgb.sum(axis=1)))]
    absolute, relative = press.lab_of(xyz, white), press.lab_of(xyz, paper)
    lcms = Lcms()
    with tempfile.TemporaryDirectory() as folder:
        write_ti3(os.path.join(folder, "chart.ti3"), rgb, absolute)
        write_spectra(os.path.join(folder, "spectra.txt"), spectra)
        make_ours(os.path.join(build, "bin", "libTsmcore.so"), os.path.join(build, CHART),
                  os.path.join(folder, "spectra.txt"), os.path.join(folder, "ours.icc"))
        subprocess.run(["colprof", "-qm", "-D", "Easy RGB chart", "-O", "qm.icc", "chart"], cwd=folder, check=True,
                       capture_output=True)
        print("A2B1 against the 45 readings, dE00 mean / max (paper, solids and greys max); profcheck -k mean / max")
        for name in ("ours", "qm"):
            path = os.path.join(folder, name + ".icc")
            figures = [judged(lcms, path, rgb, want, intent)
                       for want, intent in ((absolute, INTENT_ABSOLUTE), (relative, INTENT_RELATIVE))]
            print("%-14s absolute %.2f / %.2f (%.2f)   relative %.2f / %.2f (%.2f)   profcheck %.2f / %.2f" %
                  ((("engine" if name == "ours" else "colprof -qm"),) + figures[0] + figures[1] +
                   profcheck(folder, path)))


if __name__ == "__main__":
    main()
