#!/usr/bin/env python3
"""The printer charts' PostScript pages print their reference files: each
page, rendered by Ghostscript as a CMYK press lays down its inks and read
back by the simulated printer's sheet reader (outside/spooler), holds the
reference's patches where the measuring page shows them on the sheet
(strip k, the k-th patch of every row, the k-th column from the left; the
first row at the bottom) with the reference's ink values (to the 8 bits an
ink of the rendering), the patches at most 8 mm and the grid on the A4
sheet.

Usage: check_chart_pages.py REFERENCE_FOLDER CHART_FOLDER
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "outside", "spooler"))
import printed_page  # noqa: E402

CHARTS = [("Vx CMYK 1.1.txt", "Vx CMYK 1.1.ps"), ("ECI2002 CMYK Vx Ref.txt", "ECI2002 CMYK.ps"),
          ("Vx Easy CMYK 1.2.txt", "Vx Easy CMYK 1.2.ps")]
INK_STEP = 100.0 / 255  # one level of the rendering


def reference(path):
    """(row length, [CMYK of each patch])."""
    lines = open(path).read().splitlines()
    row_length = int(next(l.split()[1] for l in lines if l.startswith("QSAROWLENGTH")))
    fields = lines[lines.index("BEGIN_DATA_FORMAT") + 1].split()
    begin = lines.index("BEGIN_DATA")
    columns = [fields.index(n) for n in ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K")]
    patches = []
    for line in lines[begin + 1:lines.index("END_DATA")]:
        values = line.split()
        patches.append([float(values[c]) for c in columns])
    return row_length, patches


def check(references, charts, text_name, page_name):
    columns, patches = reference(os.path.join(references, text_name))
    rows = (len(patches) + columns - 1) // columns
    read, (x, y, across, down) = printed_page.read_chart(printed_page.render(os.path.join(charts, page_name)),
                                                          columns, rows)
    worst = 0.0
    for n, wanted in enumerate(patches):
        # The reader lists the patches column after column, each from the top of the sheet.
        got = read[(n % columns) * rows + rows - 1 - n // columns]
        worst = max(worst, max(abs(g - w) for g, w in zip(got, wanted)))
    width, height = x - across / 2 + columns * across, y - down / 2 + rows * down
    good = worst <= INK_STEP and across <= 8.05 and abs(across - down) < 0.1 and width <= 210 and height <= 297
    print("%s %s: %d patches in rows of %d, largest ink difference %.2f %%, patches %.2f x %.2f mm, grid to %.0f x %.0f mm"
          % ("ok  " if good else "FAIL", page_name, len(patches), columns, worst, across, down, width, height))
    return good


def main():
    references, charts = sys.argv[1], sys.argv[2]
    results = [check(references, charts, t, p) for t, p in CHARTS]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
