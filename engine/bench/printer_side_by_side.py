#!/usr/bin/env python3
"""Side by side: a CMYK printer profile of the FOGRA39L chart made by this
engine (the Tsmcore library of the native-release tree, through its TSM*
exports) and by ArgyllCMS colprof -qm.  Both profiles are checked by the
same independent code: lcms2 converts every patch's CMYK through A2B1
(absolute colorimetric) and compares it with the measured Lab (dE00 mean
and maximum), and ArgyllCMS profcheck -k reports its own dE00 figures.
Wall time and peak memory are those of the process that makes the profile.

Usage: printer_side_by_side.py [BUILD_DIR]   (default build/native-release)
A benchmark, not a test: it is never run by CI.
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "api", "tests"))
from check_printer_profile import CHART, a2b1_errors, read_chart  # noqa: E402


def make_ours(library, output):
    """Runs in a child process: the profile through the exports."""
    tsm = ctypes.CDLL(library)
    tsm.TSMInit.restype = ctypes.c_void_p
    tsm.TSMInit.argtypes = [ctypes.c_int16]
    for name in ("TSMSetReferenceData", "TSMSetMeasurementData"):
        getattr(tsm, name).argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int32,
                                       ctypes.POINTER(ctypes.c_double)]
    tsm.TSMSetProfileSize.argtypes = [ctypes.c_void_p, ctypes.c_int16]
    tsm.TSMCalcProfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
    tsm.TSMExportProfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    tsm.TSMExit.argtypes = [ctypes.c_void_p]
    cmyk, lab = read_chart()
    flat = lambda rows: (ctypes.c_double * (len(rows) * len(rows[0])))(*[v for r in rows for v in r])
    handle = tsm.TSMInit(1)
    status = [tsm.TSMSetReferenceData(handle, 0x434D594B, len(cmyk), flat(cmyk)),
              tsm.TSMSetMeasurementData(handle, 0x4C616220, len(lab), flat(lab)),
              tsm.TSMSetProfileSize(handle, int(os.environ.get("PROFILE_SIZE", "1"))),
              tsm.TSMCalcProfile(handle, b"FOGRA39L", None, None),
              tsm.TSMExportProfile(handle, output.encode())]
    tsm.TSMExit(handle)
    if any(status):
        sys.exit("engine statuses %s" % status)


def timed(command, cwd):
    """Wall time and peak resident memory (MB) of one child process."""
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
    status, usage = os.wait4(proc.pid, 0)[1:]
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed" % command)
    return wall, usage.ru_maxrss / 1024.0


def profcheck(folder, profile):
    out = subprocess.run(["profcheck", "-k", "chart.ti3", profile], cwd=folder, capture_output=True, text=True)
    match = re.search(r"max\. = ([\d.]+), avg\. = ([\d.]+)", out.stdout + out.stderr)
    return (float(match.group(2)), float(match.group(1))) if match else (float("nan"), float("nan"))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--make":
        make_ours(sys.argv[2], sys.argv[3])
        return
    build = sys.argv[1] if len(sys.argv) > 1 else "build/native-release"
    library = os.path.abspath(os.path.join(build, "bin", "libTsmcore.so"))
    folder = tempfile.mkdtemp(prefix="printer_side_by_side_")
    shutil.copy(CHART, os.path.join(folder, "chart.ti3"))
    ours_wall, ours_mem = timed([sys.executable, os.path.abspath(__file__), "--make", library,
                                 os.path.join(folder, "ours.icc")], folder)
    shutil.copy(CHART, os.path.join(folder, "argyll.ti3"))
    argyll_wall, argyll_mem = timed(["colprof", "-qm", "-D", "FOGRA39L", "argyll"], folder)
    cmyk, lab = read_chart()
    print("| profile | wall time s | peak memory MB | lcms2 A2B1 dE00 mean / max | profcheck dE00 mean / max |")
    print("|---|---|---|---|---|")
    for name, wall, mem, path in (("this engine", ours_wall, ours_mem, "ours.icc"),
                                  ("colprof -qm", argyll_wall, argyll_mem, "argyll.icc")):
        mean, worst = a2b1_errors(os.path.join(folder, path), cmyk, lab)
        pmean, pworst = profcheck(folder, path)
        print("| %s | %.1f | %.0f | %.3f / %.3f | %.3f / %.3f |" % (name, wall, mem, mean, worst, pmean, pworst))
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
