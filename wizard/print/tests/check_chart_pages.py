#!/usr/bin/env python3
"""The printer charts' PostScript pages and image print their reference
files: each page, rendered by Ghostscript as a CMYK press lays down its
inks and read back by the simulated printer's sheet reader
(outside/spooler), and the RGB chart's image, read by ImageMagick as the
wizard prints it at 72 pixels an inch, holds the reference's patches where
the measuring page shows them on the sheet (strip k, the k-th patch of
every row, the k-th column from the left; the first row at the bottom)
with the reference's values (to the 8 bits of the rendering), the patches
at most 8 mm and the grid on the A4 sheet.

Usage: check_chart_pages.py REFERENCE_FOLDER CHART_FOLDER
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "outside", "spooler"))
import numpy  # noqa: E402
import printed_page  # noqa: E402

CHARTS = [("Vx CMYK 1.1.txt", "Vx CMYK 1.1.ps"), ("ECI2002 CMYK Vx Ref.txt", "ECI2002 CMYK.ps"),
          ("Vx Easy CMYK 1.2.txt", "Vx Easy CMYK 1.2.ps")]
IMAGES = [("Vx Easy RGB 1.2.txt", "Vx Easy RGB 1.2.tif")]
INK_STEP = 100.0 / 255  # one level of the rendering
IMAGE_MM = 25.4 / 72  # millimetres a pixel of a chart image on paper
DARK = 64  # every channel below it: black, of which the outermost is the image's frame


def reference(path):
    """(row length, [device values (CMYK or RGB) of each patch])."""
    lines = open(path).read().splitlines()
    row_length = int(next(l.split()[1] for l in lines if l.startswith("QSAROWLENGTH")))
    fields = lines[lines.index("BEGIN_DATA_FORMAT") + 1].split()
    begin = lines.index("BEGIN_DATA")
    columns = [n for n, f in enumerate(fields) if f.startswith(("CMYK_", "RGB_"))]
    patches = []
    for line in lines[begin + 1:lines.index("END_DATA")]:
        values = line.split()
        patches.append([float(values[c]) for c in columns])
    return row_length, patches


def largest_difference(read, patches, columns, rows):
    """The largest difference of a patch read (column after column, each
    from the top of the sheet) from its reference values."""
    worst = 0.0
    for n, wanted in enumerate(patches):
        got = read[(n % columns) * rows + rows - 1 - n // columns]
        worst = max(worst, max(abs(g - w) for g, w in zip(got, wanted)))
    return worst


def report(good, name, patches, columns, worst, across, down, width, height):
    print("%s %s: %d patches in rows of %d, largest difference %.2f, patches %.2f x %.2f mm, grid to %.0f x %.0f mm"
          % ("ok  " if good else "FAIL", name, len(patches), columns, worst, across, down, width, height))
    return good


def check(references, charts, text_name, page_name):
    columns, patches = reference(os.path.join(references, text_name))
    rows = (len(patches) + columns - 1) // columns
    read, (x, y, across, down) = printed_page.read_chart(printed_page.render(os.path.join(charts, page_name)),
                                                          columns, rows)
    worst = largest_difference(read, patches, columns, rows)
    width, height = x - across / 2 + columns * across, y - down / 2 + rows * down
    good = worst <= INK_STEP and across <= 8.05 and abs(across - down) < 0.1 and width <= 210 and height <= 297
    return report(good, page_name, patches, columns, worst, across, down, width, height)


def image_pixels(path):
    """The image as rows x columns x RGB (0..255), read by ImageMagick."""
    width, height = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                                                    text=True, check=True).stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return numpy.frombuffer(raw, numpy.uint8).reshape(height, width, 3)


def read_image_chart(pixels, columns, rows):
    """The patches' RGB column after column, each from the top, read in the
    middle of the cells of the grid the outermost dark pixels (the frame)
    enclose; the cell's width and height in pixels."""
    dark = pixels.max(axis=2) < DARK
    lines, places = numpy.flatnonzero(dark.any(axis=1)), numpy.flatnonzero(dark.any(axis=0))
    top, left = lines[0], places[0]
    across, down = (places[-1] + 1 - left) / columns, (lines[-1] + 1 - top) / rows
    patches = []
    for column in range(columns):
        for row in range(rows):
            y, x = top + (row + 0.5) * down, left + (column + 0.5) * across
            cell = pixels[int(y - 0.2 * down):int(y + 0.2 * down) + 1, int(x - 0.2 * across):int(x + 0.2 * across) + 1]
            patches.append(numpy.median(cell.reshape(-1, 3), axis=0))
    return patches, across, down


def check_image(references, charts, text_name, image_name):
    columns, patches = reference(os.path.join(references, text_name))
    rows = (len(patches) + columns - 1) // columns
    pixels = image_pixels(os.path.join(charts, image_name))
    read, across, down = read_image_chart(pixels, columns, rows)
    worst = largest_difference(read, patches, columns, rows)
    width, height = pixels.shape[1] * IMAGE_MM, pixels.shape[0] * IMAGE_MM
    across, down = across * IMAGE_MM, down * IMAGE_MM
    good = worst <= 0.5 and across <= 8.05 and abs(across - down) < 0.1 and width <= 210 and height <= 297
    return report(good, image_name, patches, columns, worst, across, down, width, height)


def main():
    references, charts = sys.argv[1], sys.argv[2]
    results = [check(references, charts, t, p) for t, p in CHARTS]
    results += [check_image(references, charts, t, i) for t, i in IMAGES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
