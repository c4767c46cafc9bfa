#!/bin/bash
# Sets everything up, builds the Windows tree and starts Vxpilot, the
# suite's main program, under Wine.  With a $DISPLAY it runs there until
# the user quits it.  Without one it runs on a private Xvfb display that
# nobody can see, so it is started with /selftest: it shows its main
# window and menus, reports what it shows, and quits by itself.
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

build=build/windows
# Vxpilot measures with the simulated instruments of the device SDK's
# stand-in: a hand-held spectrophotometer, the scanning table and the display
# colorimeter, unless the caller chose others.  The program then sends its
# gamma ramps to the virtual monitor that the colorimeter reads.
export ORVIXIO_SIMULATION="${ORVIXIO_SIMULATION:-devices = handheld, table, display}"
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ ${#args[@]} -eq 0 ]; then
  args=(/selftest)
fi

scripts/wine-session.sh start "$build"
trap 'scripts/wine-session.sh stop "$build"' EXIT
echo "Starting Vxpilot under Wine over the simulated instruments (${ORVIXIO_SIMULATION}) ${args[*]:-}"
scripts/wine-run.sh "$build" "$build/bin/Vxpilot.exe" "${args[@]}"
