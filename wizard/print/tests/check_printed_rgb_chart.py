#!/usr/bin/env python3
"""The easy RGB chart printed on an RGB printer: the simulated printer
(outside/spooler) installed with an RGB PostScript description, the chart's
image printed to it as the printer wizard prints an RGB chart
(print_chart_images.exe: the printing of chart images with the system's own
printing calls, at 72 pixels an inch), the printed sheet rendered by
Ghostscript as an RGB printer lays it down, its grid found by the chart's
black frame, and A1, a patch in the middle and the last one checked where
the measuring page shows them (strip k the k-th column from the left, row A
at the bottom): each holds the chart's own colour from its reference file.
The rendered sheet is kept as printed_rgb_sheet.png in the work folder.

Usage: check_printed_rgb_chart.py --windows BUILD_DIR --work DIR
Exit code 0 when the sheet holds the chart, 1 otherwise.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_chart_pages  # noqa: E402
import print_road  # noqa: E402
import printed_page  # noqa: E402  (outside/spooler, on the path print_road sets)
import test_deadline  # noqa: E402  (scripts, on the path print_road sets)

PRINTER = "RGB Proofer"
CHART = "Vx Easy RGB 1.2"
RESOLUTION = 72  # pixels an inch, as the printer wizard prints chart images
TOLERANCE = 2  # of 255: the sheet is rendered at 8 bits a channel


def print_chart(windows, image, sheet):
    """The chart's image printed to the RGB printer, the sheet written to
    sheet; whether it was (in a test by its deadline, less a minute for the
    check; by hand within seven minutes)."""
    ppd = print_road.windows_path(os.path.join(windows, "bin", "rgb_proofer.ppd"))
    print_road.simprinter(windows, "remove", PRINTER)
    if not print_road.simprinter(windows, "install", PRINTER, ppd, print_road.windows_path(sheet)):
        print("FAIL  the RGB printer cannot be installed", flush=True)
        return False
    try:
        command = [os.path.join(print_road.SCRIPTS, "wine-run.sh"), windows, "print_chart_images.exe", PRINTER,
                   str(RESOLUTION), print_road.windows_path(image)]
        try:
            done = subprocess.run(command, capture_output=True, text=True, cwd=os.path.join(windows, "bin"),
                                  timeout=test_deadline.seconds_left(300, 60))
        except subprocess.TimeoutExpired:
            print("FAIL  print_chart_images did not end in the test's time", flush=True)
            return False
        for line in (done.stdout + done.stderr).splitlines():
            print("  | " + line, flush=True)
        if done.returncode != 0:
            print("FAIL  the chart's image was not printed (exit code %d)" % done.returncode, flush=True)
            return False
        seconds = test_deadline.seconds_left(120, 60)
        if not print_road.wait_for_sheet(sheet, seconds):
            print("FAIL  no printed sheet came to %s within %d s" % (sheet, seconds), flush=True)
            return False
        return True
    finally:
        print_road.simprinter(windows, "remove", PRINTER)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    windows, work = os.path.abspath(args.windows), os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    sheet = os.path.join(work, "printed_rgb_sheet.ps")
    if os.path.exists(sheet):
        os.remove(sheet)
    charts = os.path.join(HERE, "..", "reference")
    image = os.path.abspath(os.path.join(charts, "Testcharts", CHART + ".tif"))
    columns, colours = check_chart_pages.reference(os.path.join(charts, "Printer", CHART + ".txt"))
    rows = (len(colours) + columns - 1) // columns
    if not print_chart(windows, image, sheet):
        return 1
    try:
        pixels = printed_page.render_rgb(sheet)
    except printed_page.SheetError as error:
        print("FAIL  %s" % error, flush=True)
        return 1
    picture = os.path.join(work, "printed_rgb_sheet.png")  # the sheet as rendered, to look at
    header = b"P6\n%d %d\n255\n" % (pixels.shape[1], pixels.shape[0])
    subprocess.run(["convert", "ppm:-", picture], input=header + pixels.tobytes(), check=False)
    patches, across, down = check_chart_pages.read_image_chart(pixels, columns, rows)
    print("  | the printed sheet read back: %d x %d patches of %.2f x %.2f mm" %
          (columns, rows, across * printed_page.MM, down * printed_page.MM), flush=True)
    wrong = print_road.wrong_marked_patches(patches, colours, columns, rows, TOLERANCE, "RGB")
    print("%s  the printed sheet holds the chart's own colours at the marked patches%s" %
          ("FAIL" if wrong else "ok  ", " but " + ", ".join(wrong) if wrong else ""), flush=True)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
