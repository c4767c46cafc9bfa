#!/usr/bin/env python3
"""Checks the camera wizard's saved profile with lcms2 on press colours
beside the camera chart, photographed by the same camera as the chart
(press_photograph.h): the profile takes each colour's code values to Lab
(absolute colorimetric), compared with the colour's reference.  ArgyllCMS
colprof makes an input profile of what the wizard had, the chart's code
values with the chart's published references, judged the same way
beside it.  The camera sees through filters that are no mix of the eye's
curves, under flashes that light the paper's brightener less than the
measuring light does, and the press cannot print every patch of the chart
as its reference has it; so no profile takes the colours exactly: the
saved profile must stay within a mean dE00 of 2.5 and a largest of 10, and
come within 0.5 of colprof's mean.
With --saturation-raised (the advanced mode's road raised the saturated
colours by 16 % on their picture page) the neutral colours (reference
chroma below 5) are judged alone: most of them are mixtures of all four
inks that the camera's filters see tinted (colprof's profile is off on
them as much), so their mean must stay below 3.5, the largest below 10 and
within 0.5 of colprof's mean; and the colourful ones (chroma above 20)
must come out more saturated than the reference on average, by at least
3 %.
Usage: check_camera_profile.py [--saturation-raised] PROFILE CHART_LINES TEST_LINES
(the lines: "r g b X Y Z", code values 0..255 and D50 XYZ, Y = 100)
"""
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import check_scan_profile as scan  # noqa: E402
import lcms2_ctypes  # noqa: E402

MEAN_LIMIT, NEUTRAL_MEAN_LIMIT, LARGEST_LIMIT, BESIDE_COLPROF, SATURATION_GAIN = 2.5, 3.5, 10.0, 0.5, 0.03


def chroma(lab):
    return math.hypot(lab[1], lab[2])


def judged(found, raised):
    """The dE00 of the colours judged: all, or the neutral ones after the saturation was raised."""
    return [e for e, want, _ in found if not raised or chroma(want) < 5]


def main():
    raised = sys.argv[1] == "--saturation-raised"
    profile, chart_path, test_path = sys.argv[2:] if raised else sys.argv[1:]
    chart, test = scan.read_scans(chart_path), scan.read_scans(test_path)
    lcms = lcms2_ctypes.load()
    ours = scan.colours(lcms, profile, test)
    with tempfile.TemporaryDirectory() as folder:
        theirs = scan.colours(lcms, scan.colprof_profile(chart, folder), test)
    mine, peer = judged(ours, raised), judged(theirs, raised)
    mean, worst, peer_mean = sum(mine) / len(mine), max(mine), sum(peer) / len(peer)
    print("%d %spress colours beside the chart: the profile mean dE00 %.3f max %.3f; colprof's input profile of the "
          "chart mean %.3f max %.3f" % (len(mine), "neutral " if raised else "", mean, worst, peer_mean, max(peer)))
    failed = (len(chart) != 140 or mean >= (NEUTRAL_MEAN_LIMIT if raised else MEAN_LIMIT) or worst >= LARGEST_LIMIT
              or mean > peer_mean + BESIDE_COLPROF)
    if raised:
        colourful = [(chroma(want), chroma(got)) for _, want, got in ours if chroma(want) > 20]
        gain = sum(got / want for want, got in colourful) / len(colourful) - 1
        print("colourful colours (%d): chroma %+.1f %% against the reference" % (len(colourful), 100 * gain))
        failed = failed or gain < SATURATION_GAIN
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
