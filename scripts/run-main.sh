#!/bin/bash
# Sets everything up, builds the Windows tree and starts the suite's most
# complete program under Wine, on $DISPLAY or on a private Xvfb display.
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

build=build/windows
program=
for candidate in Vxpilot Vxapply Vxnudge Vxcheck; do
  if [ -f "$build/bin/$candidate.exe" ]; then
    program=$candidate
    break
  fi
done
if [ -z "$program" ]; then
  echo "No program of the suite is built yet; running the framework's Windows tests instead."
  ctest --preset windows
  exit
fi

scripts/wine-session.sh start "$build"
trap 'scripts/wine-session.sh stop "$build"' EXIT
echo "Starting $program under Wine"
scripts/wine-run.sh "$build" "$build/bin/$program.exe" "$@"
