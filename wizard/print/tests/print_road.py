#!/usr/bin/env python3
"""One road of the printer, scanner, camera and editor wizards through
Vxpilot's windows (vxpilot_print_roads.exe under Wine, in the session ctest
gives the road alone), then the independent check of the profile it saved:
lcms2 opens it, its class and colour spaces are the ones the wizard makes,
and the road's own check converts colours through it against what the
simulated device does.  The devices are the roads' realistic ones
(scripts/road_devices.py): the office panel unless VMONITOR_PANEL names
another kind, instruments that scatter as stated.

The printer roads print through the simulated printer (outside/spooler),
which this script installs in the Wine prefix for the road and takes away
after it; the printed sheet, read back, is the chart the instruments
measure.

Usage: print_road.py --windows BUILD_DIR --road ROAD --work DIR [--original PROFILE]
(--original: the printer profile the editor roads edit)
Exit code 0 when the road and its checks held, 1 otherwise.

print_road.py --windows BUILD_DIR --by-hand FOLDER prints the simulated
instruments' settings for the by-hand route (scripts/run-main.sh on a
desktop): the default chart's sheet under them, its chart written to
FOLDER, the key pressed through FOLDER/keys.txt.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "outside", "spooler"))
import lcms2_ctypes  # noqa: E402
import road_devices  # noqa: E402
import test_deadline  # noqa: E402
import wine_session  # noqa: E402


def signature(text):
    return int.from_bytes(text.encode(), "big")


# Each road: the simulated devices, the profile's name, the class and spaces
# lcms2 must read, and the check of the colours (its arguments in the work
# folder).
ROADS = {
    "camera-easy": ("devices = handheld", "Camera Road Easy.icc", ("scnr", "RGB ", "Lab "),
                    ["check_camera_profile.py", "camera_road.icc", "camera_chart_lines.txt", "camera_test_lines.txt"]),
    "camera-advanced": ("devices = handheld", "Camera Road Advanced.icc", ("scnr", "RGB ", "Lab "),
                        ["check_camera_profile.py", "--saturation-raised", "camera_road.icc",
                         "camera_chart_lines.txt", "camera_test_lines.txt"]),
    "scanner": ("devices = handheld", "Scanner Road.icc", ("scnr", "RGB ", "Lab "),
                ["check_scan_profile.py", "scanner_road.icc", "scanner_chart_scans.txt", "scanner_test_scans.txt"]),
    # The hand slips on the third swipe.
    "printer-handheld": ("devices = handheld; slip = 3; noise = 0.1; strip_error = 0.5; seed = 11",
                         "Printer Road Hand-held.icc", ("prtr", "CMYK", "Lab "),
                         ["check_printer_road.py", "printer_road.icc", "printed_chart.txt", "printer_measurements.txt"]),
    "printer-handheld-default": ("devices = handheld; slip = 3; noise = 0.1; strip_error = 0.2; seed = 11",
                                 "Printer Road Default Chart.icc", ("prtr", "CMYK", "Lab "),
                                 ["check_printer_road.py", "printer_road.icc", "printed_chart.txt",
                                  "printer_measurements.txt"]),
    "printer-table": ("devices = table; noise = 0.1; seed = 11", "Printer Road Table.icc",
                      ("prtr", "CMYK", "Lab "),
                      ["check_printer_road.py", "printer_road.icc", "printed_chart.txt", "printer_measurements.txt"]),
    "editor": ("devices = handheld", "Editor Road.icc", ("prtr", "CMYK", "Lab "),
               ["check_editor_road.py", "editor_original.icc", "Editor Road.icc"]),
    "editor-without-display": ("devices = handheld", "Editor Road.icc", ("prtr", "CMYK", "Lab "),
                               ["check_editor_road.py", "editor_original.icc", "Editor Road.icc"]),
}


# The simulated printer (outside/spooler) and the charts the printer roads
# print: their page, reference file, columns and rows (the small chart but
# on the roads of the default one, the largest the chart page offers, by
# hand and on the table).
PRINTER = "Proofer"
DEFAULT_CHART = ("Vx CMYK 1.1.ps", "Vx CMYK 1.1.txt", 33, 49)
CHARTS = {"printer-handheld-default": DEFAULT_CHART, "printer-table": DEFAULT_CHART}
SMALL_CHART = ("Vx Easy CMYK 1.2.ps", "Vx Easy CMYK 1.2.txt", 9, 5)
PART_STRIPS = 17  # the measuring page shows the table a part of the chart at a time, 17 strips or more
INK_TOLERANCE = 0.5  # % ink: the sheet is rendered at 8 bits an ink


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def table_references(columns, rows):
    """The reference patches the measuring page asks the table's head to be
    shown on the first part, (row, strip) in turn: its corners, the part's
    first patch, its last strip's first patch and that strip's last (a chart
    narrower than two parts of 17 strips is one part, the sheet's corners)."""
    last = (columns if columns < 2 * PART_STRIPS else PART_STRIPS) - 1
    return (0, 0), (0, last), (rows - 1, last)


def table_settings(layout, columns, rows, chart, keys):
    """The simulated instruments' settings for a sheet lying on the table
    with its top left corner at the table's origin: the chart read from it
    (chart, strip after strip), its grid's place (layout, mm), the hand
    that puts the table's head on the reference patches as the measuring
    page marks them, and the file the key is pressed through."""
    x, y, across, down = layout
    places = (sheet_place(r, c, rows) for r, c in table_references(columns, rows))
    hand = ", ".join("%.2f, %.2f" % (x + column * across, y + line * down) for column, line in places)
    return ("strip = %d; chart = %s; table_origin = %.2f, %.2f; table_pitch = %.2f, %.2f; table_hand = %s; "
            "key_file = %s" % (rows, windows_path(chart), x, y, down, across, hand, windows_path(keys)))


def sheet_place(row, strip, rows):
    """Where the measuring page shows a patch on the sheet as it lies in
    front of the user, (column from the left, row from the top): strip k
    the k-th column from the left, row 0 the bottom row."""
    return strip, rows - 1 - row


def patch_name(row, strip):
    """The page's name of a patch: the row's letter (A.., then AA..) and
    the strip's number."""
    letter = chr(ord("A") + row) if row < 26 else "A" + chr(ord("A") + row - 26)
    return "%s%d" % (letter, strip + 1)


# What a road does after its program: the printer taken away, the profile
# checked (colprof beside it, on a busy machine), the outcome told.
AFTER_ROAD_SECONDS = 120


def simprinter(windows, *arguments):
    """simprinter.exe (outside/spooler) in the Windows tree's session, its
    lines printed; whether it did what it was asked (in a test, by the
    test's deadline; by hand within five minutes)."""
    command = [os.path.join(SCRIPTS, "wine-run.sh"), windows, "simprinter.exe"] + list(arguments)
    try:
        done = subprocess.run(command, capture_output=True, text=True, cwd=os.path.join(windows, "bin"),
                              timeout=test_deadline.seconds_left(300, 30))
    except subprocess.TimeoutExpired:
        print("  | simprinter %s did not end in the test's time" % " ".join(arguments), flush=True)
        return False
    for line in (done.stdout + done.stderr).splitlines():
        if line.startswith("simprinter"):
            print("  | " + line, flush=True)
    return done.returncode == 0


def wait_for_sheet(path, seconds):
    """Whether the whole printed sheet (its trailer written) came to path
    within the given seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path, "rb") as sheet:
                if sheet.read().rstrip().endswith(b"%%EOF"):
                    return True
        time.sleep(0.2)
    return False


def marked_patches(columns, rows):
    """(row, strip) of the patches the printed sheet is checked at: A1, one
    in the middle (a third up, two thirds across, a place no turn or flip
    of the sheet keeps) and the last."""
    return [(0, 0), (rows // 3, columns * 2 // 3), (rows - 1, columns - 1)]


def wrong_marked_patches(patches, wanted, columns, rows, tolerance, space):
    """The patches the measuring page marks, checked on the printed sheet
    (patches: read column after column, each from the top): each with its
    own values (wanted: the reference's, row after row, in the colour space
    named space) where the page shows it, within the tolerance; the names
    of those that are not."""
    wrong = []
    for row, strip in marked_patches(columns, rows):
        column, line = sheet_place(row, strip, rows)
        got, own = patches[column * rows + line], wanted[row * columns + strip]
        print("  | patch %s on the printed sheet, column %d, row %d from the top: %s %s, its own %s" %
              (patch_name(row, strip), column + 1, line + 1, space, "/".join("%.1f" % v for v in got),
               "/".join("%.1f" % v for v in own)), flush=True)
        if max(abs(g - w) for g, w in zip(got, own)) > tolerance:
            wrong.append(patch_name(row, strip))
    return wrong


class SimulatedPrinter:
    """The printer installed in the build tree's Wine prefix, its jobs
    written to printed_sheet.ps of the work folder; a watcher reads the
    printed sheet back as the chart the instruments measure
    (printed_chart.txt).  The chart lies on the scanning table with the
    sheet's top left corner at the table's origin."""

    def __init__(self, windows, work, chart):
        global printed_page, check_chart_pages
        import printed_page  # the sheet reader wants numpy: only the printer roads load it
        import check_chart_pages  # its reader of the reference files
        self.windows, self.work = windows, work
        self.sheet, self.chart = os.path.join(work, "printed_sheet.ps"), os.path.join(work, "printed_chart.txt")
        self.keys = os.path.join(work, "keys.txt")  # the road presses the instrument's key here
        self.failure = None
        page, reference, self.columns, self.rows = chart
        shipped = os.path.join(windows, "bin", "Testcharts", "Printer", page)
        self.reference = os.path.join(windows, "bin", "Reference Files", "Printer", reference)
        self.layout = printed_page.read_chart(printed_page.render(shipped), self.columns, self.rows)[1]

    def settings(self):
        return table_settings(self.layout, self.columns, self.rows, self.chart, self.keys)

    def install(self):
        for path in (self.sheet, self.chart, self.keys):
            if os.path.exists(path):
                os.remove(path)
        simprinter(self.windows, "remove", PRINTER)
        ppd = windows_path(os.path.join(self.windows, "bin", "proofer.ppd"))
        if not simprinter(self.windows, "install", PRINTER, ppd, windows_path(self.sheet)):
            return False
        threading.Thread(target=self.watch, daemon=True).start()
        return True

    def watch(self):
        """Waits for the whole printed sheet (its trailer written; in a test
        as long as the test may, by hand 20 minutes), then writes the chart
        read from it; a failure is kept for the road's end."""
        seconds = test_deadline.seconds_left(1200)
        if not wait_for_sheet(self.sheet, seconds):
            self.failure = "no printed sheet came to %s within %d s" % (self.sheet, seconds)
            return
        try:
            patches, layout = printed_page.read_chart(printed_page.render(self.sheet), self.columns, self.rows)
        except printed_page.SheetError as error:
            self.failure = str(error)
            return
        if max(abs(a - b) for a, b in zip(layout, self.layout)) > 0.5:
            self.failure = "the chart printed at %s mm, not where the chart file has it (%s)" % (layout, self.layout)
        self.failure = self.failure or self.misplaced(patches)
        print("  | the printed sheet read back: %d patches, first at %.1f, %.1f mm, %.2f mm apart" %
              ((len(patches),) + layout[:3]), flush=True)
        with open(self.chart + ".part", "w") as f:
            f.write(printed_page.chart_text(patches))
        os.replace(self.chart + ".part", self.chart)

    def misplaced(self, patches):
        """The marked patches not in their own inks on the printed sheet, as
        a text; None when every one is."""
        inks = check_chart_pages.reference(self.reference)[1]
        wrong = wrong_marked_patches(patches, inks, self.columns, self.rows, INK_TOLERANCE, "CMYK")
        return "the printed sheet holds other inks where the page shows %s" % ", ".join(wrong) if wrong else None

    def remove(self):
        simprinter(self.windows, "remove", PRINTER)


def run_road(windows, road, work, settings, name, last, program="vxpilot_print_roads.exe", extra=(), output=None):
    """The road program under Wine (last: its last argument, if any, then the
    extra ones), its output through a file (Wine's own processes may hold a
    pipe open long after), printed and, given a list, kept there line by
    line.  In a test the program has until the test's deadline less what
    follows it (its own deadline), by hand 20 minutes; None when it ran
    over."""
    pictures = os.path.join(work, "pictures")
    os.makedirs(pictures, exist_ok=True)
    env = road_devices.environment(settings)
    env["VXPILOT_ROAD_PICTURES"] = "Z:" + pictures
    command = [os.path.join(SCRIPTS, "wine-run.sh"), windows, program, road, "Z:" + work, name]
    if last:
        command.append(last)
    command += list(extra)
    # Wine that ends at once, failing, with not a word (neither its own nor
    # the road program's, which always says how it ended) started nothing:
    # it is started again, once.
    for attempt in range(2):
        seconds = test_deadline.seconds_left(1200, AFTER_ROAD_SECONDS)
        with tempfile.TemporaryFile("w+") as out:
            try:
                code = subprocess.run(command, env=test_deadline.within(env, seconds), stdout=out,
                                      stderr=subprocess.STDOUT, timeout=seconds,
                                      cwd=os.path.join(windows, "bin")).returncode
            except subprocess.TimeoutExpired:
                code = None
            out.seek(0)
            lines = out.read().splitlines()
        if code is None:
            lines.append("the road program still ran after %d s, its deadline: stopped" % seconds)
        if code == 0 or lines or attempt == 1:
            break
        print("  | wine ended with %s before the road program said a word; started again" % code, flush=True)
    for line in lines:
        print("  | " + line, flush=True)
        if output is not None:
            output.append(line)
    for name in sorted(os.listdir(pictures)):
        if name.endswith(".bmp"):
            bmp = os.path.join(pictures, name)
            subprocess.run(["convert", bmp, bmp[:-4] + ".png"], check=False)
            os.remove(bmp)
    return code


def profile_facts(path):
    """(class, colour space, PCS) as lcms2 reads them; None when it cannot open the file."""
    lcms = lcms2_ctypes.load()
    handle = lcms.cmsOpenProfileFromFile(path.encode(), b"r")
    if not handle:
        return None
    facts = tuple(f(handle) for f in (lcms.cmsGetDeviceClass, lcms.cmsGetColorSpace, lcms.cmsGetPCS))
    lcms.cmsCloseProfile(handle)
    return facts


def road_inputs(work):
    """The editor road's test image, a photograph with its profile
    (ImageMagick's own rose), and a display profile made today for the roads
    that want one (lcms2's sRGB): a profile of another day counts as out of
    date."""
    subprocess.run(["convert", "rose:", "-resize", "800x526", "-profile", "/usr/share/color/icc/sRGB.icc",
                    os.path.join(work, "editor_image.jpg")], check=True)
    lcms = lcms2_ctypes.load()
    display = lcms.cmsCreate_sRGBProfile()
    lcms.cmsSaveProfileToFile(display, os.path.join(work, "display.icc").encode())
    lcms.cmsCloseProfile(display)


def installed_copy(windows, name):
    return os.path.join(wine_session.colour_folder(windows), name)


def run_wizard_road(windows, road, work, original=None, extra=(), output=None):
    """One road's program (run_road) over its devices, the printer roads
    with the simulated printer installed for them; its exit code (None
    when it timed out), 1 when the printed sheet could not be read back."""
    settings, name = ROADS[road][:2]
    printer = SimulatedPrinter(windows, work, CHARTS.get(road, SMALL_CHART)) if road.startswith("printer") else None
    if printer:
        if not printer.install():
            print("%s: the simulated printer cannot be installed" % road, flush=True)
            return 1
        settings += "; " + printer.settings()
    try:
        code = run_road(windows, road, work, settings, name,
                        PRINTER if printer else original and "Z:" + os.path.abspath(original), extra=extra,
                        output=output)
    finally:
        if printer:
            printer.remove()
    if printer and printer.failure:
        print("%s: %s" % (road, printer.failure), flush=True)
        code = code or 1
    return code


def by_hand_settings(windows, folder):
    """The settings of the by-hand route's instruments: the default chart's
    sheet, as its PostScript lays it (the wizard sends it unchanged to a
    PostScript printer), lies on the table and under the hand-held
    instrument; its chart is written to the folder, where keys.txt takes
    the user's presses of the instrument's key."""
    import printed_page
    page, _, columns, rows = DEFAULT_CHART
    sheet = printed_page.render(os.path.join(windows, "bin", "Testcharts", "Printer", page))
    patches, layout = printed_page.read_chart(sheet, columns, rows)
    os.makedirs(folder, exist_ok=True)
    chart, keys = os.path.join(folder, "printed_chart.txt"), os.path.join(folder, "keys.txt")
    with open(chart, "w") as f:
        f.write(printed_page.chart_text(patches))
    open(keys, "w").close()  # no presses left from a session before
    return "devices = handheld, table, display; " + table_settings(layout, columns, rows, chart, keys)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True)
    parser.add_argument("--by-hand")
    parser.add_argument("--road", choices=sorted(ROADS))
    parser.add_argument("--work")
    parser.add_argument("--original")
    args = parser.parse_args()
    if args.by_hand:
        print(by_hand_settings(os.path.abspath(args.windows), os.path.abspath(args.by_hand)))
        return 0
    if not args.road or not args.work:
        parser.error("--road and --work are needed unless --by-hand is given")
    windows, work = os.path.abspath(args.windows), os.path.abspath(args.work)
    _, name, wanted, check = ROADS[args.road]
    os.makedirs(work, exist_ok=True)
    begun = time.monotonic()
    road_inputs(work)
    print("%s: over %s" % (args.road, road_devices.description()), flush=True)
    code = run_wizard_road(windows, args.road, work, args.original)
    road_seconds = time.monotonic() - begun
    try:
        os.remove(installed_copy(windows, name))  # the other tests want the colour folder as they left it
    except OSError:
        pass
    print("%s: the road %s in %.0f s" % (args.road, "went through" if code == 0 else "failed (%s)" % code,
                                        road_seconds), flush=True)
    if code != 0:
        return 1
    saved = os.path.join(work, check[-1] if args.road.startswith("editor") else
                         check[1] if not check[1].startswith("--") else check[2])
    facts = profile_facts(saved)
    want = tuple(signature(t) for t in wanted)
    if facts != want:
        print("%s: lcms2 reads %s as class/space/PCS %s, not %s" % (args.road, saved, facts, wanted), flush=True)
        return 1
    print("%s: lcms2 opens the profile: class '%s', colour space '%s', PCS '%s'" % ((args.road,) + wanted), flush=True)
    command = [sys.executable, os.path.join(HERE, check[0])] + [a if a.startswith("--") else os.path.join(work, a)
                                                              for a in check[1:]]
    judged = subprocess.run(command, capture_output=True, text=True)
    for line in (judged.stdout + judged.stderr).splitlines():
        print("  | " + line, flush=True)
    print("%s: %s, %.0f s in all" % (args.road, "the profile holds" if judged.returncode == 0 else "the check failed",
                                    time.monotonic() - begun), flush=True)
    return judged.returncode


if __name__ == "__main__":
    sys.exit(main())
