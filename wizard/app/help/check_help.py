#!/usr/bin/env python3
"""Checks the help pane's texts as the program installs them.

usage: check_help.py SOURCE SCREENS ASPELL

Every installed text is plain single-byte text as the help pane reads it
(printable ASCII, lines ended by CR-LF, no byte order mark), every step
folder has its title (one line) and its pages Step1 to StepN without gaps,
every instrument folder holds the same step folders, every page has its
picture, the steps where the instrument is seen show the one they are
for, and aspell with the British English dictionary finds no word outside
the suite's own terms ("words.txt" beside each language's texts).
"""
import os
import re
import subprocess
import sys
import tempfile

INSTRUMENTS = ("VxUnknown", "VxPro", "VxTable", "VxDisplay", "VxDisplayLT")
PAGE = re.compile(r"^Step(\d+)\.txt$")
# Steps whose picture shows the instrument at work, and a step of another
# instrument or mode whose picture it must not be: the display colorimeter
# calibrates in the dark, not on the hand-held's white tile; the table
# calibrates and measures under its own head, not by hand along a strip.
OWN_PICTURES = (
    ("VxDisplay/MonitorWizard/8", "VxPro/MonitorWizard/8"),
    ("VxDisplayLT/MonitorWizard/8", "VxPro/MonitorWizard/8"),
    ("VxDisplay/ProjectorWizard/8", "VxPro/ProjectorWizard/8"),
    ("VxTable/PrinterWizard/7", "VxPro/PrinterWizard/7"),
    ("VxTable/ScannerWizard/3", "VxPro/ScannerWizard/3"),
    ("VxTable/PrinterWizard/8/Table", "VxPro/PrinterWizard/8"),
    ("VxTable/ScannerWizard/4/Table", "VxPro/ScannerWizard/4"),
)


def encoding_faults(path, data):
    faults = []
    if data.startswith(b"\xef\xbb\xbf"):
        faults.append(f"{path}: starts with a byte order mark")
    for number, line in enumerate(data.split(b"\r\n"), 1):
        bad = [b for b in line if b < 0x20 or b > 0x7e]
        if bad:
            faults.append(f"{path}:{number}: byte 0x{bad[0]:02x} (only printable ASCII and CR-LF line ends)")
    return faults


def folder_faults(folder, files):
    faults = []
    if "StepTitle.txt" not in files:
        faults.append(f"{folder}: no StepTitle.txt")
    elif b"\n" in files["StepTitle.txt"].rstrip(b"\r\n") or not files["StepTitle.txt"].strip():
        faults.append(f"{folder}: StepTitle.txt is not one line of text")
    numbers = sorted(int(m.group(1)) for m in map(PAGE.match, files) if m)
    if numbers != list(range(1, len(numbers) + 1)) or not numbers:
        faults.append(f"{folder}: pages {numbers} (Step1 to StepN expected)")
    return faults


def picture_faults(help_root, steps_by_instrument):
    faults = []
    for instrument, steps in steps_by_instrument.items():
        for folder, files in steps.items():
            for name in files:
                picture = os.path.join(help_root, instrument, folder, name[:-4] + ".jpg")
                if PAGE.match(name) and not os.path.isfile(picture):
                    faults.append(f"{picture}: missing")
    for own, other in OWN_PICTURES:
        pictures = [os.path.join(help_root, folder, "Step1.jpg") for folder in (own, other)]
        if not all(map(os.path.isfile, pictures)):
            faults.append(f"{own} or {other}: no picture")
        elif open(pictures[0], "rb").read() == open(pictures[1], "rb").read():
            faults.append(f"{own}: shows the picture of {other}")
    return faults


def read_steps(root):
    steps = {}
    for folder, _, names in os.walk(root):
        texts = {n: open(os.path.join(folder, n), "rb").read() for n in names if n.endswith(".txt")}
        if texts:
            steps[os.path.relpath(folder, root)] = texts
    return steps


def spelling_faults(aspell, words_file, texts):
    """One aspell run in its pipe mode: each line of text goes in behind '^'
    and comes back as one answer per word ('&' or '#' for an unknown word),
    ended by an empty line."""
    unique = {}
    for name, data in texts:
        unique.setdefault(data, name)  # the instruments share most texts
    lines = [(name, line) for data, name in unique.items() for line in data.decode("ascii", "replace").splitlines()]
    with tempfile.NamedTemporaryFile("w", suffix=".pws", delete=False) as personal:
        personal.write("personal_ws-1.1 en 0\n")
        personal.write(open(words_file).read() if os.path.exists(words_file) else "")
    try:
        answer = subprocess.run([aspell, "--lang=en_GB", "--personal=" + personal.name, "-a"],
                                input="".join("^" + line + "\n" for _, line in lines).encode(),
                                capture_output=True, check=True).stdout.decode().splitlines()[1:]
    finally:
        os.unlink(personal.name)
    faults, line = [], 0
    for reply in answer:
        if not reply:
            line += 1
        elif reply[0] in "&#":
            faults.append(f"{lines[line][0]}: unknown word '{reply.split()[1]}'")
    return sorted(set(faults))


def language_faults(source, help_root, aspell):
    faults = []
    per_instrument = {i: read_steps(os.path.join(help_root, i)) for i in INSTRUMENTS}
    reference = set(per_instrument["VxUnknown"])
    texts = []
    for instrument, steps in per_instrument.items():
        if set(steps) != reference:
            faults.append(f"{instrument}: step folders differ from VxUnknown's: {sorted(set(steps) ^ reference)}")
        for folder, files in sorted(steps.items()):
            where = os.path.join(instrument, folder)
            faults += folder_faults(where, files)
            for name, data in sorted(files.items()):
                faults += encoding_faults(os.path.join(where, name), data)
                texts.append((os.path.join(where, name), data))
    faults += picture_faults(help_root, per_instrument)
    return faults + spelling_faults(aspell, os.path.join(source, "words.txt"), texts)


def main():
    source, screens, aspell = sys.argv[1:4]
    faults = []
    languages = sorted(d for d in os.listdir(source) if os.path.isdir(os.path.join(source, d)))
    for language in languages:
        help_root = os.path.join(screens, language, "Help")
        if not os.path.isdir(help_root):
            faults.append(f"{language}: no installed help in {help_root}")
            continue
        faults += language_faults(os.path.join(source, language), help_root, aspell)
    for fault in faults:
        print(fault)
    print(f"checked the help texts of {', '.join(languages)}: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
