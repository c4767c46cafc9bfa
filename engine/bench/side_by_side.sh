#!/bin/sh
# Every side-by-side figure of the profile builders in one run: the display
# and scanner profiles, then the printer profile, each beside the other
# profiler's on the same data.  A benchmark, not a test: never run by CI.
# Usage: engine/bench/side_by_side.sh [BUILD_DIR]   (default build/native-release)
set -e
here=$(dirname "$0")
build=${1:-build/native-release}
python3 "$here/device_side_by_side.py" "$build"
/usr/bin/python3 "$here/printer_side_by_side.py" "$build"
/usr/bin/python3 "$here/easy_chart_side_by_side.py" "$build"
