#!/bin/bash
# Sets everything up, builds the Windows tree (and, for the scripted road,
# the native Vxcheck it runs) and runs the suite over its
# simulated devices (README "Simulated devices"): the instruments of the
# device SDK's stand-in and the virtual monitor behind them.
#
# With a $DISPLAY, Vxpilot starts there under Wine and runs until the user
# quits it: choose the monitor wizard and the display colorimeter in its
# start page and click through a calibration.  The virtual monitor is set
# up as the road has it (vxpilot_monitor_road --by-hand): controllable over
# DDC/CI (over its USB cable with VMONITOR_USB=1), so that the advanced mode
# offers the pre-calibration through Vxtune.  The monitor keeps its settings and its card the ramp a program
# loaded in build/windows/road/desktop, so that Vxapply and Vxcheck
# started afterwards see the same display.
#
# Without a display it runs the suite's road scripted on a private Xvfb
# that nobody sees (road/road.py): the monitor wizard through Vxpilot's
# windows with the pre-calibration through Vxtune, measuring, profile
# saved and installed (vxpilot_monitor_road, about 8 minutes), then
# Vxapply, Vxcheck, Vxnudge and Vxpilot, and prints each step, its checks
# and the figures: the profile's white point and luminance, the dE00 of
# the profile against the display (colprof's beside it) and Vxcheck's
# dE2000.  Pictures of the windows land in build/windows/road/main/pictures.
# Arguments are passed to Vxpilot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

build=build/windows
# On a desktop the instruments of the printer wizard measure the default
# chart's sheet ("Vx CMYK 1.1" as its PostScript lays it), which lies on the
# scanning table and under the hand-held instrument; the user presses the
# instrument's key by adding a line to build/windows/road/desktop/keys.txt,
# and the hand puts the table's head on the reference patches the page marks.
if [ -n "${DISPLAY:-}" ] && [ -z "${ORVIXIO_SIMULATION:-}" ]; then
  ORVIXIO_SIMULATION="$(/usr/bin/python3 wizard/print/tests/print_road.py --windows "$build" \
    --by-hand "$PWD/$build/road/desktop")"
fi
export ORVIXIO_SIMULATION="${ORVIXIO_SIMULATION:-devices = handheld, table, display}"
# The programs' gamma ramps go to the virtual monitor's video card.
export QSA_GAMMA_RAMP_LIBRARY=vmonitor.dll
# On a desktop the session keeps what the programs of the last one left
# (the profile the wizard installed, the screens' records, the wizard's
# settings); the scripted road starts from a new prefix.
if [ -n "${DISPLAY:-}" ]; then
  scripts/wine-session.sh start "$build"
else
  scripts/wine-session.sh start --fresh "$build"
fi
trap 'scripts/wine-session.sh stop "$build"' EXIT

if [ -n "${DISPLAY:-}" ]; then
  mkdir -p "$build/road/desktop"
  export VMONITOR_CARD="Z:$PWD/$build/road/desktop/card.txt"
  echo "Starting Vxpilot under Wine over the simulated instruments (${ORVIXIO_SIMULATION}) $*"
  echo "The instrument's key: echo press >> $build/road/desktop/keys.txt"
  scripts/wine-run.sh "$build" "$build/bin/vxpilot_monitor_road.exe" --by-hand "Z:$PWD/$build/road/desktop" "$@"
  exit
fi

# Vxcheck is a native program.
cmake --preset native >/dev/null
cmake --build build/native --target Vxcheck orvix -j "$(nproc)"
work=$PWD/$build/road/main
mkdir -p "$work"
echo "No display: the suite's road runs scripted on the simulated devices"
python3 road/road.py --windows "$build" --native-bin build/native/bin --work "$work" \
  --profile-name "Road Monitor.icm" --monitor-road
