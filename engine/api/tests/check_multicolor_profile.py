#!/usr/bin/env python3
"""Checks the multicolour CMYK profile that Tsmcore.dll made of the offset
chart with lcms2: its colorant order gives each ink's rank in the print
order (cyan printed last), its colorant table names the inks and holds the
solids that the profile's own A2B1 (relative colorimetric) gives, within
dE 1.
Usage: check_multicolor_profile.py PROFILE
"""
import ctypes
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import lcms2_ctypes  # noqa: E402

TYPE_CMYK_DBL = 1 << 22 | 6 << 16 | 4 << 3
TYPE_LAB_DBL = 1 << 22 | 10 << 16 | 3 << 3
INTENT_RELATIVE = 1
SIG_CLRO = 0x636C726F
SIG_CLRT = 0x636C7274
NAMES = ["Cyan", "Process magenta", "Yellow", "Black"]
RANKS = [3, 0, 1, 2]


def main():
    lcms = lcms2_ctypes.load()
    profile = lcms.cmsOpenProfileFromFile(sys.argv[1].encode(), b"r")
    if not profile:
        sys.exit("lcms2 cannot open %s" % sys.argv[1])
    order = lcms.cmsReadTag(profile, SIG_CLRO)
    table = lcms.cmsReadTag(profile, SIG_CLRT)
    if not order or not table:
        sys.exit("no colorant order or colorant table")
    ranks = list(ctypes.cast(order, ctypes.POINTER(ctypes.c_uint8))[0:4])
    lab_profile = lcms.cmsCreateLab4Profile(None)
    transform = lcms.cmsCreateTransform(profile, TYPE_CMYK_DBL, lab_profile, TYPE_LAB_DBL, INTENT_RELATIVE, 0)
    failures = []
    if ranks != RANKS:
        failures.append("colorant order %s" % ranks)
    if lcms.cmsNamedColorCount(table) != 4:
        failures.append("%d colorants" % lcms.cmsNamedColorCount(table))
    for ink, name in enumerate(NAMES):
        text = ctypes.create_string_buffer(256)
        pcs = (ctypes.c_uint16 * 3)()
        lcms.cmsNamedColorInfo(table, ink, text, None, None, pcs, None)
        tag_lab, table_lab = (ctypes.c_double * 3)(), (ctypes.c_double * 3)()
        lcms.cmsLabEncoded2FloatV2(tag_lab, pcs)
        device = [0.0] * 4
        device[ink] = 100.0
        lcms.cmsDoTransform(transform, (ctypes.c_double * 4)(*device), table_lab, 1)
        difference = lcms.cmsDeltaE(tag_lab, table_lab)
        print("%-16s clrt Lab %6.2f %6.2f %6.2f, A2B1 dE %.2f" % (text.value.decode(), *tag_lab, difference))
        if text.value.decode() != name or difference >= 1:
            failures.append(name)
    if failures:
        sys.exit("failed: " + ", ".join(failures))


if __name__ == "__main__":
    main()
