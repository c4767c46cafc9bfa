#!/usr/bin/env python3
"""The simulated printer's sheet reader on sheets written here: a grid of
known inks in its frame, printed inside a page set up as Wine's PostScript
driver sets one up (device units, the origin at the top), is found where
it lies and read back ink for ink; a sheet without a frame, and one that
is no PostScript, are refused with a message that says so."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import printed_page  # noqa: E402

MM = 72 / 25.4
INKS = [(0, 0, 0, 0), (100, 0, 0, 0), (0, 50, 0, 0), (0, 0, 25, 10), (20, 40, 60, 80), (100, 100, 100, 100)]


def sheet(framed):
    """Three columns, two rows of 10 mm patches, the first at 40 mm from the
    left and 50 mm from the top; inks in rows as INKS lists them."""
    lines = ["%!PS-Adobe-3.0", "72 600 div dup scale 150 6866 translate 1 -1 scale", "initmatrix"]
    for n, (c, m, y, k) in enumerate(INKS):
        left, top = 40 + (n % 3) * 10, 50 + (n // 3) * 10
        lines.append("%g %g %g %g setcmykcolor %g %g %g %g rectfill" % (c / 100, m / 100, y / 100, k / 100,
                                                                          left * MM, (297 - top - 10) * MM, 10 * MM, 10 * MM))
    if framed:
        lines.append("0 0 0 1 setcmykcolor 1.5 setlinewidth %g %g %g %g rectstroke" % (40 * MM, (297 - 70) * MM,
                                                                                   30 * MM, 20 * MM))
    return "\n".join(lines + ["showpage", ""])


def read(text, columns=3, rows=2):
    with tempfile.NamedTemporaryFile("w", suffix=".ps") as f:
        f.write(text)
        f.flush()
        return printed_page.read_chart(printed_page.render(f.name), columns, rows)


def refused(text):
    try:
        read(text)
    except printed_page.SheetError as error:
        return str(error)
    return None


def main():
    checks, failures = 4, []
    patches, (x, y, across, down) = read(sheet(True))
    for n, ink in enumerate(INKS):
        got = patches[(n % 3) * 2 + n // 3]
        if max(abs(g - w) for g, w in zip(got, ink)) > 0.4:
            failures.append("patch %d read as %s, printed %s" % (n, got, ink))
    if max(abs(x - 45), abs(y - 55), abs(across - 10), abs(down - 10)) > 0.3:
        failures.append("the grid found at %.2f, %.2f mm with pitch %.2f x %.2f mm, not 45, 55 and 10 x 10" %
                        (x, y, across, down))
    for text, said in ((sheet(False), "no chart frame"), ("not a page at all\n", "cannot be rendered")):
        message = refused(text)
        if not message or said not in message:
            failures.append("a bad sheet was not refused with \"%s\": %s" % (said, message))
    text = printed_page.chart_text(patches)
    if "NUMBER_OF_SETS 6" not in text or "\n6 100.00 100.00 100.00 100.00\n" not in text:
        failures.append("the chart text does not list the six patches column after column:\n" + text)
    for f in failures:
        print("FAIL " + f)
    failed = min(len(failures), checks)
    print("%d passed, %d failed" % (checks - failed, failed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
