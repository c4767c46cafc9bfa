#!/bin/bash
# Starts Vxcheck, the monitor validation program (native, Qt), on the
# display the desktop route left (README "Running it"): the simulated
# display colorimeter of the instrument stand-in measures whatever the
# measure window paints, through the virtual card's ramp and the virtual
# monitor.
#
#   scripts/run-vxcheck.sh [--selftest] [REFERENCE_FILE [DISPLAY_PROFILE]]
#
# The display is the monitor of the desktop route: the panel VMONITOR_PANEL
# names (the office LCD, as on the roads), with the settings the programs
# before it left (VMONITOR_SETTINGS, by default build/windows/road/desktop/
# "virtual monitor.txt", where vxpilot_monitor_road --by-hand keeps them)
# and the ramp the last program loaded into the card (VMONITOR_CARD, by
# default card.txt beside it).  Its profile is DISPLAY_PROFILE, else the
# display profile the wizards installed last in the Windows tree's Wine
# session; with neither, a profile of the ideal panel is made and Vxcheck
# measures the ideal panel.  The instruments scatter as on the roads
# (scripts/road_devices.py).  The reference file (default: the road's ten
# colours, white, primaries, secondaries, greys and one more) becomes
# "Reference.txt" in the run folder, which Vxcheck loads at start.  The
# hand-over file that Vxpilot would write is written here.  The history
# stays in the user's data folder between runs.
#
# The program is the release tree's (build/native-release, only Vxcheck's
# targets are built), or the one already built in the folder VXCHECK_BIN
# names (nothing is built then).  The run folder is vxcheck-run beside that
# folder, or the one VXCHECK_RUN names.  VXCHECK_WINDOWS_TREE names the
# Windows tree (default build/windows).
#
# With a $DISPLAY the program runs there until the user quits it.  With
# --selftest, or without a display, it runs on the offscreen platform: it
# measures once by itself, prints what the main window shows and saves
# pictures of its windows into the run folder's "pictures".
set -euo pipefail
cd "$(dirname "$0")/.."
selftest=
if [ "${1:-}" = --selftest ]; then
  selftest=1
  shift
fi
[ -n "${DISPLAY:-}" ] || selftest=1

if [ -n "${VXCHECK_BIN:-}" ]; then
  bin=$(realpath "$VXCHECK_BIN")
else
  scripts/setup.sh
  cmake --preset native-release >/dev/null
  cmake --build --preset native-release --target Vxcheck validator_display_profile
  bin=$PWD/build/native-release/bin
fi
run=$(realpath -m "${VXCHECK_RUN:-$bin/../vxcheck-run}")
windows=$(realpath -m "${VXCHECK_WINDOWS_TREE:-build/windows}")
desktop=$windows/road/desktop
mkdir -p "$run/pictures"
# Help > Show Help opens Help/English.pdf of the folder the program runs in.
ln -sfn "$bin/Help" "$run/Help"
if [ $# -ge 1 ] && [ -n "$1" ]; then
  cp "$1" "$run/Reference.txt"
else
  printf 'CGATS.17\nBEGIN_DATA_FORMAT\nSample_Name RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n%s\nEND_DATA\n' \
    "$(printf 'P1 255 255 255\nP2 255 0 0\nP3 0 255 0\nP4 0 0 255\nP5 255 255 0\nP6 0 255 255\nP7 192 192 192\nP8 128 128 128\nP9 64 64 64\nP10 200 120 80')" \
    >"$run/Reference.txt"
fi

# The display profile the wizards installed last: the newest display
# profile ('mntr') of the suite's own (creator "KESA") in the session's
# colour folder.
signature() { head -c "$2" "$1" | tail -c 4 | tr -d '\0'; }  # the four bytes that end at byte $2
installed_profile() {
  local folder file
  [ -d "$windows" ] || return 0
  folder=$(python3 -c 'import sys; sys.path.insert(0, "scripts"); import wine_session; print(wine_session.colour_folder(sys.argv[1]))' "$windows")
  [ -d "$folder" ] || return 0
  while IFS= read -r file; do
    if [ "$(signature "$folder/$file" 16)" = mntr ] && [ "$(signature "$folder/$file" 84)" = KESA ]; then
      printf '%s' "$folder/$file"
      return 0
    fi
  done < <(ls -t "$folder" | grep -iE '\.ic[cm]$' || true)
}

profile=
if [ $# -ge 2 ]; then
  profile=$(realpath "$2")
else
  profile=$(installed_profile)
fi
if [ -n "$profile" ]; then
  export VMONITOR_PANEL=${VMONITOR_PANEL:-office}
  export VMONITOR_SETTINGS=${VMONITOR_SETTINGS:-$desktop/virtual monitor.txt}
  export VMONITOR_CARD=${VMONITOR_CARD:-$desktop/card.txt}
  echo "Vxcheck on the $VMONITOR_PANEL panel as the programs before left it, against $profile"
else
  profile=$run/display.icc
  "$bin/validator_display_profile" "$profile"
  export VMONITOR_PANEL=ideal
  unset VMONITOR_SETTINGS VMONITOR_CARD
  echo "Vxcheck on the ideal panel, against a profile of it ($profile)"
fi
instruments=$(python3 scripts/road_devices.py "devices = display")

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
printf 'niffumeulb\tEnglish' >"$temp/.MDevice"
export TMPDIR=$temp XDG_RUNTIME_DIR=$temp VXCHECK_DISPLAY_PROFILE=$profile
cd "$run"
if [ -z "$selftest" ]; then
  # The simulated colorimeter rests on the measure window's patch area
  # (the window opens at 10, 10).
  export ORVIXIO_SIMULATION="$instruments; sensor = 200, 300, 32, 32"
  exec "$bin/Vxcheck"
fi
# Offscreen the screen's centre lies on the patch area.
export ORVIXIO_SIMULATION=$instruments
QT_QPA_PLATFORM=offscreen "$bin/Vxcheck" --selftest "$run/pictures"
echo "Pictures of the windows: $run/pictures"
