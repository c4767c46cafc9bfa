#!/usr/bin/env python3
"""The suite's main road across its programs, on the simulated devices.

Every program is driven through its windows and files as a person would,
and every hand-over is checked with a tool of its own.  Steps 0, 2 and 3
are the README's desktop route with a scripted hand:

  0. (--monitor-road) The monitor wizard through Vxpilot's windows
     (vxpilot_monitor_road, which starts Vxpilot through its by-hand
     start, as a person does): the pre-calibration through Vxtune on the
     virtual monitor, the measuring, the profile saved and installed for
     the first screen with the screen's record; check_monitor_road.py
     then judges the installed profile with lcms2 beside ArgyllCMS
     colprof (white point, luminance, dE00 of 50 random colours).  The
     monitor keeps the settings the pre-calibration left in
     WORK/monitor/virtual monitor.txt for the programs that follow
     (VMONITOR_SETTINGS).  Without the option the road starts from the
     profile the first screen has already.  Then, as on the desktop route,
     the Wine session is stopped and started again (scripts/wine-session.sh):
     what follows finds what the wizard left in the prefix.
  1. lcms2 opens the screen's profile; its 'vcgt', white and luminance.
  2. Vxapply loads the 'vcgt' into the virtual card (the card starts
     linear, as after a restart); the card's ramp equals lcms2's 'vcgt'.
  3. Vxcheck (native), started by scripts/run-vxcheck.sh as a person
     starts it, validates the display against the profile through the
     instrument stand-in; sqlite3 finds the run in its history.
  4. The screen's record (read with Wine's reg tool) has the reminder on;
     on a test clock a day short of its interval Vxnudge ends without a
     window, a day past it lists the first screen as due, and "Remind me
     later" closes it.
  5. Vxpilot starts over the simulated instruments and shows its frame.

The printer wizard's FOGRA39L profile (simulated hand-held instrument)
and the editor wizard's edit of that file are ctest entries of their own,
labelled "road" and chained by fixtures (wizard/print/CMakeLists.txt).

The road runs on the office LCD panel with instruments that scatter as
their makers state (scripts/road_devices.py); VMONITOR_PANEL names
another kind, "ideal" the exact devices of the unit tests;
--exact-instruments makes the instruments of the programs read exactly
(Vxcheck's colorimeter still scatters).

Pictures of the windows go to WORK/pictures.  Exit code 0 when every
check held, 1 otherwise, 77 when the native Vxcheck is not built.
Usage: road.py --windows BUILD_DIR --native-bin DIR --work DIR --profile-name NAME [--monitor-road]
               [--exact-instruments]
       road.py --windows BUILD_DIR --leave-session NAME
The road takes the wizard's profile and the first screen's record out of
the session again at its end; the second form does only that.
(NAME: the file name under which the monitor wizard installed the profile)
"""
import argparse
import ctypes
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "scripts")
sys.path.insert(0, SCRIPTS)
import lcms2_ctypes  # noqa: E402
import road_devices  # noqa: E402
import test_deadline  # noqa: E402
import wine_session  # noqa: E402
MONITOR_CHECK = os.path.join(HERE, "..", "wizard", "monitor", "tests", "check_monitor_road.py")
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
SIMULATION = "devices = handheld, table, display"
# What the road does after the monitor road (its steps 1 to 5 and the check
# before), kept from the monitor road's time in a test.
AFTER_MONITOR_ROAD_SECONDS = 400

TYPE_RGB_16 = 4 << 16 | 3 << 3 | 2
TYPE_XYZ_DBL = 1 << 22 | 9 << 16 | 3 << 3
SIG_VCGT, SIG_LUMI, SIG_WTPT, SIG_CHAD = 0x76636774, 0x6C756D69, 0x77747074, 0x63686164


class Road:
    def __init__(self, args):
        self.windows = os.path.abspath(args.windows)
        self.native_bin = os.path.abspath(args.native_bin)
        self.work = os.path.abspath(args.work)
        self.pictures = os.path.join(self.work, "pictures")
        self.card = os.path.join(self.work, "card.txt")
        self.profile_name = args.profile_name
        self.monitor = os.path.join(self.work, "monitor")
        self.monitor_settings = os.path.join(self.monitor, "virtual monitor.txt")
        self.white = self.validated = self.accuracy = self.validated_beside = None
        self.monitor_road = args.monitor_road
        self.failures = []
        os.makedirs(self.pictures, exist_ok=True)

    # ---- helpers
    def check(self, held, text):
        print(("  ok    " if held else "  FAIL  ") + text, flush=True)
        if not held:
            self.failures.append(text)
        return held

    def wine_env(self, extra=None):
        env = road_devices.environment(os.environ.get("ORVIXIO_SIMULATION", SIMULATION))
        env.update(VMONITOR_CARD="Z:" + self.card, VMONITOR_SETTINGS="Z:" + self.monitor_settings)
        env.setdefault("QSA_GAMMA_RAMP_LIBRARY", "vmonitor.dll")  # the virtual monitor's card answers the ramp calls
        env.update(extra or {})
        return env

    def wine(self, program, *args, env=None, timeout=120):
        """Runs a program to its end; its output through a file, since Wine's own
        processes started on the way may hold a pipe open long after.  It
        may take the seconds given, and no longer than the test may."""
        command = [os.path.join(SCRIPTS, "wine-run.sh"), self.windows, program, *args]
        timeout = min(timeout, test_deadline.seconds_left(timeout))
        with tempfile.TemporaryFile("w+") as out:
            try:
                done = subprocess.run(command, env=test_deadline.within(env or self.wine_env(), timeout),
                                      stdout=out, stderr=subprocess.DEVNULL, timeout=timeout,
                                      cwd=os.path.join(self.windows, "bin"))
            except subprocess.TimeoutExpired:
                done = subprocess.CompletedProcess(command, None)  # still running: a failed check
            out.seek(0)
            done.stdout = out.read()
        return done

    def start_wine(self, program, *args, env=None):
        command = [os.path.join(SCRIPTS, "wine-run.sh"), self.windows, program, *args]
        return subprocess.Popen(command, env=env or self.wine_env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, cwd=os.path.join(self.windows, "bin"))

    def window(self, *args, timeout=120):
        return self.wine("road_window.exe", *args, timeout=timeout)

    def wait_for_text(self, title, text, seconds):
        """Whether the window's child texts hold text within the given seconds."""
        end = time.monotonic() + seconds
        while text not in self.window("texts", title).stdout:
            if time.monotonic() > end:
                print("  the window \"%s\" did not show \"%s\" within %d s" % (title, text, seconds), flush=True)
                return False
        return True

    def picture(self, title, name):
        bmp = os.path.join(self.pictures, name + ".bmp")
        taken = self.window("picture", title, "Z:" + bmp).returncode == 0
        if taken:
            subprocess.run(["convert", bmp, os.path.join(self.pictures, name + ".png")], check=False)
            os.remove(bmp)
        return self.check(taken, "picture of the window \"%s\": pictures/%s.png" % (title, name))

    # ---- 0. the monitor wizard through Vxpilot's windows
    def make_monitor_profile(self):
        print("0. The monitor wizard through Vxpilot's windows (vxpilot_monitor_road)", flush=True)
        shutil.rmtree(self.monitor, ignore_errors=True)
        os.makedirs(self.monitor)
        begun = time.monotonic()
        env = {k: v for k, v in self.wine_env().items() if k not in ("VMONITOR_CARD", "VMONITOR_SETTINGS")}
        made = self.wine("vxpilot_monitor_road.exe", "Z:" + self.monitor, self.profile_name, "keep", env=env,
                         timeout=test_deadline.seconds_left(1500, AFTER_MONITOR_ROAD_SECONDS))
        for line in made.stdout.splitlines():
            print("  | " + line, flush=True)
        if not self.check(made.returncode == 0, "the monitor road installed its profile and measured the monitor "
                          "as the program left it (%.0f s)" % (time.monotonic() - begun)):
            return False
        judged = subprocess.run([sys.executable, MONITOR_CHECK, self.monitor], capture_output=True, text=True)
        for line in (judged.stdout + judged.stderr).splitlines():
            print("  | " + line, flush=True)
        found = re.search(r"ours mean dE00 ([0-9.]+) max ([0-9.]+); colprof shaper/matrix mean ([0-9.]+) max ([0-9.]+)",
                          judged.stdout)
        self.accuracy = found.groups() if found else None
        # The programs that follow take the installed profile even when it is off.
        self.check(judged.returncode == 0, "check_monitor_road.py: the installed profile holds against the "
                   "monitor (lcms2, colprof beside it)")
        return True

    def restart_session(self):
        """The session the road runs in stopped and started again, as the
        README's desktop route does between Vxpilot and Vxapply (its start
        waits for each part as long as the test may, by hand two minutes)."""
        name = os.environ.get("SUITE_WINE_SESSION")
        for action in ("stop", "start"):
            command = [os.path.join(SCRIPTS, "wine-session.sh"), action, self.windows] + ([name] if name else [])
            done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                  timeout=test_deadline.seconds_left(300))
            failed = ": " + done.stderr.strip() if done.returncode else ""
            if not self.check(done.returncode == 0, "scripts/wine-session.sh %s%s" % (action, failed)):
                return False
        return True

    # ---- 1. the profile of the first screen, read by lcms2
    def screen_profile(self):
        print("1. The first screen's profile, as the system associates it", flush=True)
        answer = self.window("profile")
        windows_path = answer.stdout.strip()
        if not self.check(answer.returncode == 0 and windows_path.endswith("\\" + self.profile_name),
                          "the first screen's profile is the one the wizard installed: " + windows_path):
            return None
        prefix = {"WINEPREFIX": wine_session.prefix(self.windows), "WINEARCH": "win64"}
        host = subprocess.run(["winepath", "-u", windows_path], env=self.wine_env(prefix), capture_output=True,
                              text=True).stdout.strip()
        self.profile_path = host
        lcms = lcms2_ctypes.load()
        handle = lcms.cmsOpenProfileFromFile(host.encode(), b"r")
        if not self.check(bool(handle), "lcms2 opens " + os.path.basename(host)):
            return None
        vcgt = lcms.cmsReadTag(handle, SIG_VCGT)
        ramp = None
        if self.check(bool(vcgt), "lcms2 reads its 'vcgt'"):
            curves = ctypes.cast(vcgt, ctypes.POINTER(ctypes.c_void_p))
            ramp = [[lcms.cmsEvalToneCurve16(curves[c], i * 257) for i in range(256)] for c in range(3)]
        self.white = self.native_white(lcms, handle)
        lcms.cmsCloseProfile(handle)
        return ramp

    def native_white(self, lcms, handle):
        """The display's white: 'wtpt' taken back through the inverse 'chad', scaled to 'lumi'."""
        xyz = lambda sig: ctypes.cast(lcms.cmsReadTag(handle, sig), ctypes.POINTER(ctypes.c_double * 3))
        chad = lcms.cmsReadTag(handle, SIG_CHAD)
        if not (chad and lcms.cmsReadTag(handle, SIG_WTPT) and lcms.cmsReadTag(handle, SIG_LUMI)):
            return None
        m = list(ctypes.cast(chad, ctypes.POINTER(ctypes.c_double * 9)).contents)
        w = list(xyz(SIG_WTPT).contents)
        lumi = xyz(SIG_LUMI).contents[1]
        det = (m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
               + m[2] * (m[3] * m[7] - m[4] * m[6]))
        inv = [(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
               (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
               (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det]
        native = [sum(inv[3 * r + k] * w[k] for k in range(3)) for r in range(3)]
        total = sum(native)
        print("  white point x %.4f y %.4f, luminance %.1f cd/m2 (lcms2: 'wtpt', 'chad', 'lumi')"
              % (native[0] / total, native[1] / total, lumi), flush=True)
        return native[0] / total, native[1] / total, lumi

    # ---- 2. Vxapply
    def apply_calibration(self, vcgt):
        print("2. Vxapply loads the 'vcgt' into the virtual card", flush=True)
        with open(self.card, "w") as card:
            card.write("vcard-ramp 1\n" + "".join(" ".join(str(i * 257) for i in range(256)) + "\n"
                                                  for _ in range(3)))
        ran = self.wine("Vxapply.exe", timeout=60)
        self.check(ran.returncode == 0, "Vxapply ends by itself without a window")
        with open(self.card) as card:
            words = card.read().split()
        loaded = [[int(v) for v in words[2 + 256 * c:2 + 256 * (c + 1)]] for c in range(3)] if len(words) == 770 else None
        self.check(loaded is not None and vcgt is not None and loaded == vcgt,
                   "the card's ramp read back equals the 'vcgt' as lcms2 reads it (3 x 256 entries)")

    # ---- 3. Vxcheck
    def validate(self):
        print("3. Vxcheck validates the display against the profile and keeps the run (scripts/run-vxcheck.sh)",
              flush=True)
        run = os.path.join(self.work, "vxcheck")
        shutil.rmtree(run, ignore_errors=True)  # a history of this run only
        data = os.path.join(run, "data")
        os.makedirs(data)
        # As a user starts it after the desktop route, on the monitor and the
        # card the programs before left, the profile found in the session;
        # the tree's Vxcheck already built.
        env = dict(os.environ, VXCHECK_BIN=self.native_bin, VXCHECK_RUN=run, VXCHECK_WINDOWS_TREE=self.windows,
                   XDG_DATA_HOME=data, VMONITOR_CARD=self.card, VMONITOR_SETTINGS=self.monitor_settings)
        env.pop("ORVIXIO_SIMULATION", None)
        done = subprocess.run([os.path.join(SCRIPTS, "run-vxcheck.sh"), "--selftest"], env=env,
                              capture_output=True, text=True, timeout=300)
        said = [line for line in done.stdout.splitlines() if line.startswith("Vxcheck")]
        for line in said:
            print("  " + line, flush=True)
        used = [line.split(" against ", 1)[1] for line in said if " against " in line]
        self.check(used and os.path.exists(used[0]) and os.path.samefile(used[0], self.profile_path),
                   "run-vxcheck.sh takes the profile the wizard installed, on the monitor the programs left")
        with open(os.path.join(run, "Reference.txt")) as reference:
            rows = [line for line in reference.read().splitlines() if re.match(r"P\d+ ", line)]
        said = said[-1] if said else ""
        self.check('profile "%s"' % self.profile_name in said, "Vxcheck's self-test names the installed profile")
        found = re.search(r'(\d+) result rows, average dE2000 ([0-9.]+)', said)
        self.validated = found.group(2) if found else None
        self.check(done.returncode == 0 and found and int(found.group(1)) == len(rows) == 10,
                   "Vxcheck measured every patch of the reference")
        if found:
            self.check(float(found.group(2)) < 1.0, "the display matches its new profile: average dE2000 %s < 1"
                       % found.group(2))
        databases = glob.glob(os.path.join(data, "**", "*.vcsqlite"), recursive=True)
        if not self.check(len(databases) == 1, "one history database: " + ", ".join(databases)):
            return
        query = ("SELECT COUNT(*), MAX(s.AverageDeltaE2000), p.Name FROM MeasureSequence s JOIN ICCProfile p "
                 "ON p.ID = s.ICCProfileID WHERE s.Deleted = 'false';"
                 "SELECT COUNT(*) FROM Sample;")
        answer = subprocess.run(["sqlite3", "-separator", "|", databases[0], query], capture_output=True, text=True)
        lines = answer.stdout.splitlines()
        print("  sqlite3: " + " / ".join(lines), flush=True)
        runs = lines[0].split("|") if lines else []
        self.check(len(runs) == 3 and runs[0] == "1" and found and abs(float(runs[1]) - float(found.group(2))) < 0.01,
                   "sqlite3 finds the one run with the average dE2000 shown")
        self.check(len(lines) > 1 and lines[1] == str(len(rows)), "sqlite3 finds one sample per patch")
        self.validation_beside_colprof(databases[0])

    def validation_beside_colprof(self, database):
        """Vxcheck's measurements (sqlite3) judged by lcms2 against the installed
        profile and against colprof's of the monitor road's chart, the same way."""
        peer = os.path.join(self.monitor, "colprof_road.icc")
        if not self.monitor_road or not os.path.exists(peer):
            return
        query = ("SELECT d.Value0, d.Value1, d.Value2, m.Value0, m.Value1, m.Value2 FROM Sample s "
                 "JOIN ColorVector d ON d.ID = s.DisplayedRGBColorVectorID "
                 "JOIN ColorVector m ON m.ID = s.MeasuredXYZColorVectorID;")
        answer = subprocess.run(["sqlite3", "-separator", "|", database, query], capture_output=True, text=True)
        samples = [[float(v) for v in line.split("|")] for line in answer.stdout.splitlines()]
        white = next((row[3:] for row in samples if row[:3] == [255, 255, 255]), None)
        if not white:
            return
        sys.path.insert(0, os.path.dirname(MONITOR_CHECK))
        import check_monitor_road
        lib = lcms2_ctypes.load()
        ours = check_monitor_road.accuracy(lib, self.profile_path, white, samples)
        theirs = check_monitor_road.accuracy(lib, peer, white, samples)
        self.validated_beside = (ours[0], theirs[0])
        print("  Vxcheck's measurements, by lcms2: the installed profile mean dE00 %.2f, colprof's shaper/matrix of "
              "the road's chart mean %.2f" % self.validated_beside, flush=True)

    # ---- 4. Vxnudge
    def reminder_record(self):
        """The first screen's record as Wine's registry tool reads it: (on, days)."""
        key = r"HKCU\Software\Kesa\KesaCalibration\MoniCalibration\MonitorID0"
        answer = self.wine("reg", "query", key, timeout=60).stdout
        values = dict(re.findall(r"(\w+)\s+REG_DWORD\s+0x([0-9a-fA-F]+)", answer))
        on, days = int(values.get("UseCalibrationReminder", "0"), 16), int(values.get("MaxDaysCalibrationReminder", "0"), 16)
        print("  record MonitorID0: reminder %s, interval %d days (reg query)" % ("on" if on else "off", days), flush=True)
        return on, days

    def clock(self, days):
        """Vxnudge's environment with its clock the given days ahead (libfaketime)."""
        return self.wine_env({"FAKETIME": "+%dd" % days, "DONT_FAKE_MONOTONIC": "1", "LD_PRELOAD": FAKETIME})

    def remind(self):
        print("4. Vxnudge and the screen's record", flush=True)
        on, days = self.reminder_record()
        if not self.check(on and days >= 1, "the monitor wizard's record switches the reminder on"):
            return
        early = self.wine("Vxnudge.exe", env=self.clock(days - 1), timeout=30)
        if not self.check(early.returncode == 0,
                          "%d days after the profile (test clock) Vxnudge ends by itself" % (days - 1)):
            self.window("close", "Vxnudge")
        program = self.start_wine("Vxnudge.exe", env=self.clock(days + 1))
        try:
            title = "Vxnudge"
            if not self.check(self.window("wait", title, "60").returncode == 0,
                              "%d days after the profile (test clock) Vxnudge shows its reminder" % (days + 1)):
                return
            due = "Screen (1): the display profile is due for renewal."
            self.check(self.wait_for_text(title, due, 60), "it lists the first screen's profile as due for renewal")
            self.picture(title, "vxnudge")
            self.check(self.window("press", title, "Remind me later").returncode == 0, "\"Remind me later\" pressed")
            self.check(program.wait(timeout=60) == 0, "Vxnudge ends")
        finally:
            if program.poll() is None:
                program.kill()

    # ---- 5. Vxpilot
    def main_program(self):
        print("5. Vxpilot over the simulated instruments", flush=True)
        program = self.start_wine("Vxpilot.exe")
        try:
            title = "Orvix Pilot"
            if not self.check(self.window("settled", title, "60").returncode == 0,
                              "Vxpilot shows its frame with its menu bar and wizard, the splash window gone, within 60 s"):
                return
            self.picture(title, "vxpilot")
            self.check(self.window("close", title).returncode == 0, "closed by its close button")
            self.check(program.wait(timeout=60) == 0, "Vxpilot ends")
        finally:
            if program.poll() is None:
                program.kill()

    def run(self):
        if not os.path.exists(os.path.join(self.native_bin, "Vxcheck")):
            print("road: the native tree's Vxcheck is not built (%s)" % self.native_bin)
            return 77
        try:
            return self.steps()
        finally:
            leave_session(self.windows, self.profile_name)

    def steps(self):
        begun = time.monotonic()
        print("The road's devices: " + road_devices.description(), flush=True)
        if self.monitor_road and not self.make_monitor_profile():
            return 1
        print("   The Wine session stopped and started again, as the desktop route does after Vxpilot", flush=True)
        if not self.restart_session():
            return 1
        vcgt = self.screen_profile()
        if vcgt is None:
            return 1
        self.apply_calibration(vcgt)
        self.validate()
        self.remind()
        self.main_program()
        if self.white:
            print("figures: white point x %.4f y %.4f, luminance %.1f cd/m2; the display against its profile: "
                  "average dE2000 %s (Vxcheck)" % (*self.white, self.validated), flush=True)
        if self.validated_beside:
            print("figures: Vxcheck's measurements by lcms2: the profile mean dE00 %.2f, colprof's mean %.2f"
                  % self.validated_beside, flush=True)
        if self.accuracy:
            print("figures: 50 random colours, the profile against the display: dE00 mean %s max %s "
                  "(colprof's shaper/matrix on the same measurements: mean %s max %s)" % self.accuracy, flush=True)
        print("road: %d checks failed, %.0f s" % (len(self.failures), time.monotonic() - begun), flush=True)
        return 1 if self.failures else 0


def leave_session(windows, name):
    """Takes the wizard's traces out of the session again: the profile's
    association with the first screen (through the system, road_window
    forget), its file and the first screen's record, so that the other
    tests find the screen as they left it."""
    env = dict(os.environ, WINEPREFIX=wine_session.prefix(windows), WINEARCH="win64")
    record = r"HKCU\Software\Kesa\KesaCalibration\MoniCalibration\MonitorID0"
    for command in (["road_window.exe", "forget", name], ["reg", "delete", record, "/f"]):
        subprocess.run([os.path.join(SCRIPTS, "wine-run.sh"), windows, *command], env=env, cwd=os.path.join(windows, "bin"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    path = os.path.join(wine_session.colour_folder(windows), name)
    if os.path.exists(path):
        os.remove(path)
    print("road: %s and the first screen's record left the session" % name)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True)
    parser.add_argument("--leave-session")
    parser.add_argument("--native-bin")
    parser.add_argument("--work")
    parser.add_argument("--profile-name")
    parser.add_argument("--monitor-road", action="store_true")
    parser.add_argument("--exact-instruments", action="store_true")
    args = parser.parse_args()
    if args.exact_instruments:
        os.environ["ORVIXIO_SIMULATION"] = SIMULATION + "; repeatability = off"
    if args.leave_session:
        return leave_session(os.path.abspath(args.windows), args.leave_session)
    if not (args.native_bin and args.work and args.profile_name):
        parser.error("--native-bin, --work and --profile-name are needed")
    return Road(args).run()


if __name__ == "__main__":
    sys.exit(main())
