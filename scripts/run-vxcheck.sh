#!/bin/bash
# Builds the native tree and starts Vxcheck, the monitor validation
# program, on the virtual display: the simulated display colorimeter of the
# instrument stand-in measures whatever the measure window paints.
#
#   scripts/run-vxcheck.sh [REFERENCE_FILE [DISPLAY_PROFILE]]
#
# The reference file (default: a few primaries and greys) becomes
# "Reference.txt" in the run folder build/native/vxcheck-run, which Vxcheck
# loads at start.  The display profile (default: one of the virtual panel,
# marked as the suite's own) is the profile of the display; Vxcheck only
# measures against the suite's own profiles with a chromatic adaptation tag.
# The hand-over file that the suite's main program would write is written
# here.  The history stays in the user's data folder between runs.
#
# With a $DISPLAY the program runs there until the user quits it.  Without
# one it runs on the offscreen platform with --selftest: it measures once
# by itself, prints what the main window shows and saves pictures of its
# windows into build/native/vxcheck-run/pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build build/native --target Vxcheck validator_display_profile -j "$(nproc)"

bin=$PWD/build/native/bin
run=$PWD/build/native/vxcheck-run
mkdir -p "$run/pictures"
# Help > Show Help opens Help/English.pdf of the folder the program runs in.
ln -sfn "$bin/Help" "$run/Help"
if [ $# -ge 1 ]; then
  cp "$1" "$run/Reference.txt"
else
  printf 'CGATS.17\nBEGIN_DATA_FORMAT\nSample_Name RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n%s\nEND_DATA\n' \
    "$(printf 'P1 255 0 0\nP2 0 255 0\nP3 0 0 255\nP4 255 255 0\nP5 128 128 128\nP6 64 64 64')" >"$run/Reference.txt"
fi
if [ $# -ge 2 ]; then
  profile=$(realpath "$2")
else
  profile=$run/display.icc
  "$bin/validator_display_profile" "$profile"
fi

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
printf 'niffumeulb\tEnglish' >"$temp/.MDevice"
export TMPDIR=$temp XDG_RUNTIME_DIR=$temp VXCHECK_DISPLAY_PROFILE=$profile
cd "$run"
if [ -n "${DISPLAY:-}" ]; then
  # The simulated colorimeter rests on the measure window's patch area
  # (the window opens at 10, 10).
  export ORVIXIO_SIMULATION="devices = display; sensor = 200, 300, 32, 32"
  exec "$bin/Vxcheck"
fi
# Offscreen the screen's centre lies on the patch area.
export ORVIXIO_SIMULATION="devices = display"
QT_QPA_PLATFORM=offscreen "$bin/Vxcheck" --selftest "$run/pictures"
echo "Pictures of the windows: $run/pictures"
