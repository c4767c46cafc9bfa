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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import lcms2_ctypes  # noqa: E402

CHART = "/usr/share/color/icc/FOGRA39L.ti3"
PRESS_FIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "outside", "press", "fit")
TYPE_CMYK_DBL = 1 << 22 | 6 << 16 | 4 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
INTENT_RELATIVE, INTENT_ABSOLUTE = 1, 3


def data_rows(path):
    """The words of each line of a CGATS file's data block."""
    data = False
    for line in open(path):
        if line.startswith("BEGIN_DATA_FORMAT") or line.startswith("END_DATA_FORMAT"):
            continue
        if line.startswith("BEGIN_DATA"):
            data = True
        elif line.startswith("END_DATA"):
            break
        elif data and line.split():
            yield line.split()


def read_chart(path=CHART):
    """The CMYK and Lab columns of the chart's data rows."""
    cmyk, lab = [], []
    for words in data_rows(path):
        if len(words) == 11:
            fields = [float(v) for v in words]
            cmyk.append(fields[1:5])
            lab.append(fields[8:11])
    return cmyk, lab


class Lcms:
    """The few lcms2 calls the checks need, on whole arrays of colours."""

    def __init__(self):
        lib = lcms2_ctypes.load()
        self.lib = lib
        self.lab = lib.cmsCreateLab4Profile(None)
        self.profiles = {}

    def profile(self, path):
        if path not in self.profiles:
            self.profiles[path] = self.lib.cmsOpenProfileFromFile(path.encode(), b"r")
            if not self.profiles[path]:
                sys.exit("lcms2 cannot open %s" % path)
        return self.profiles[path]

    def run(self, source, source_type, target, target_type, intent, rows, width_out):
        # Flag 0x0100 (cmsFLAGS_NOCACHE) keeps results independent of order.
        transform = self.lib.cmsCreateTransform(source, source_type, target, target_type, intent, 0x0100)
        if not transform:
            sys.exit("lcms2 makes no transform")
        width_in = len(rows[0])
        flat_in = (ctypes.c_double * (len(rows) * width_in))(*[v for r in rows for v in r])
        flat_out = (ctypes.c_double * (len(rows) * width_out))()
        self.lib.cmsDoTransform(transform, flat_in, flat_out, len(rows))
        self.lib.cmsDeleteTransform(transform)
        return [list(flat_out[i * width_out:(i + 1) * width_out]) for i in range(len(rows))]

    def to_lab(self, path, cmyk, intent=INTENT_ABSOLUTE):
        return self.run(self.profile(path), TYPE_CMYK_DBL, self.lab, TYPE_LAB_DBL, intent, cmyk, 3)

    def to_cmyk(self, path, lab, intent=INTENT_ABSOLUTE):
        return self.run(self.lab, TYPE_LAB_DBL, self.profile(path), TYPE_CMYK_DBL, intent, lab, 4)

    def de00(self, first, second):
        return [self.lib.cmsCIE2000DeltaE((ctypes.c_double * 3)(*a), (ctypes.c_double * 3)(*b), 1.0, 1.0, 1.0)
                for a, b in zip(first, second)]


def a2b1_errors(path, cmyk, lab):
    """Mean and largest dE00 of the profile's A2B1 against the measurements."""
    lcms = Lcms()
    errors = lcms.de00(lcms.to_lab(path, cmyk), lab)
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
