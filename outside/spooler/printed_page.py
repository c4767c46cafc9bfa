#!/usr/bin/env python3
"""The sheet a job printed to the simulated printer (simprinter's output,
PostScript as Wine's PostScript driver writes it), rendered the way a
CMYK press lays down its inks (Ghostscript, 8 bits an ink, no colour
conversion), and read back as the printed chart the simulated instruments
measure (outside/orvixio's "chart" setting).

The chart's patches are found on the sheet by their black frame: the
outermost marks of full black enclose a grid of COLUMNS x ROWS equal
cells; each cell's middle is read.  The chart text lists the patches strip
after strip (a strip is one column, top to bottom, as the instruments read
it), each strip ROWS long; cells the chart leaves empty read as the paper.

Usage: printed_page.py PRINTED.ps COLUMNS ROWS CHART_OUT
Prints the grid's first patch centre and pitch in millimetres from the
sheet's top left corner ("layout X Y PITCH_ACROSS PITCH_DOWN"); exit code
0, or 1 with a message when the sheet cannot be rendered or holds no frame.
"""
import subprocess
import sys
import tempfile

import numpy

DPI = 144
MM = 25.4 / DPI  # millimetres per pixel
FRAME_BLACK = 230  # the frame's black ink (of 255); the chart's title stays lighter


class SheetError(Exception):
    pass


def rendered_page(postscript, device):
    """The first page as Ghostscript's device writes it (a PAM or PPM file)."""
    with tempfile.NamedTemporaryFile(suffix=".pnm") as out:
        done = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device, "-r%d" % DPI,
                               "-sPAPERSIZE=a4", "-dFirstPage=1", "-dLastPage=1", "-sOutputFile=" + out.name,
                               postscript], capture_output=True, text=True, timeout=120)
        with open(out.name, "rb") as rendered:
            data = rendered.read()
    if done.returncode != 0 or not data.startswith((b"P7", b"P6")):
        raise SheetError("the printed sheet %s cannot be rendered: %s" % (postscript, (done.stderr or "")[-300:]))
    return data


def render(postscript):
    """The first page as an array of rows x columns x CMYK (0..255)."""
    header, body = rendered_page(postscript, "pamcmyk32").split(b"ENDHDR\n", 1)
    fields = dict(line.split(b" ", 1) for line in header.splitlines()[1:] if b" " in line and not line.startswith(b"#"))
    width, height = int(fields[b"WIDTH"]), int(fields[b"HEIGHT"])
    return numpy.frombuffer(body[:width * height * 4], numpy.uint8).reshape(height, width, 4)


def render_rgb(postscript):
    """The first page as an RGB printer lays it down: rows x columns x RGB
    (0..255)."""
    fields, body = [], rendered_page(postscript, "ppmraw")
    while len(fields) < 4:  # P6, width, height, the largest value; comment lines between them
        line, body = body.split(b"\n", 1)
        fields += [] if line.startswith(b"#") else line.split()
    width, height = int(fields[1]), int(fields[2])
    return numpy.frombuffer(body[:width * height * 3], numpy.uint8).reshape(height, width, 3)


def frame_of(sheet):
    """(top, left, bottom, right) pixel box of the full-black frame, its
    line's middle on each side."""
    black = sheet[:, :, 3] >= FRAME_BLACK
    rows, columns = numpy.flatnonzero(black.any(axis=1)), numpy.flatnonzero(black.any(axis=0))
    if rows.size == 0:
        raise SheetError("no chart frame on the printed sheet: nothing in full black")
    top, bottom, left, right = rows[0], rows[-1], columns[0], columns[-1]
    line = numpy.flatnonzero(black[top:bottom + 1, (left + right) // 2])  # the frame's top line, from above
    width = 1
    while width < line.size and line[width] == width:
        width += 1
    half = (width - 1) / 2.0
    return top + half, left + half, bottom - half, right - half


def read_chart(sheet, columns, rows):
    """The patches' CMYK (0..100) column after column, and the layout in mm."""
    top, left, bottom, right = frame_of(sheet)
    across, down = (right - left) / columns, (bottom - top) / rows
    if across < 4 or down < 4:
        raise SheetError("no chart frame on the printed sheet: the black marks found enclose too small a grid "
                         "for %d x %d patches" % (columns, rows))
    patches = []
    for column in range(columns):
        for row in range(rows):
            y, x = top + (row + 0.5) * down, left + (column + 0.5) * across
            cell = sheet[int(y - 0.2 * down):int(y + 0.2 * down) + 1, int(x - 0.2 * across):int(x + 0.2 * across) + 1]
            patches.append(numpy.median(cell.reshape(-1, 4), axis=0) * 100.0 / 255.0)
    layout = ((left + 0.5 * across) * MM, (top + 0.5 * down) * MM, across * MM, down * MM)
    return patches, layout


def chart_text(patches):
    lines = ["CGATS.17", "NUMBER_OF_FIELDS 5", "BEGIN_DATA_FORMAT", "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K",
             "END_DATA_FORMAT", "NUMBER_OF_SETS %d" % len(patches), "BEGIN_DATA"]
    lines += ["%d %.2f %.2f %.2f %.2f" % ((n + 1,) + tuple(p)) for n, p in enumerate(patches)]
    return "\n".join(lines + ["END_DATA", ""])


def main():
    if len(sys.argv) != 5:
        print("usage: printed_page.py PRINTED.ps COLUMNS ROWS CHART_OUT", file=sys.stderr)
        return 2
    postscript, columns, rows, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    try:
        patches, layout = read_chart(render(postscript), columns, rows)
    except SheetError as error:
        print("printed_page: %s" % error, file=sys.stderr)
        return 1
    with open(out, "w") as f:
        f.write(chart_text(patches))
    print("layout %.2f %.2f %.2f %.2f" % layout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
