#!/bin/bash
# Sets everything up, builds both trees and runs all their tests:
# the native Linux tree (with address and undefined-behaviour sanitizers)
# and the Windows tree (under Wine).  Exits non-zero on any failure.
#
# The Windows tests mostly wait on Wine's windows, so they run in the
# background while the native tree builds and runs its tests; their
# output is printed whole when they end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Both trees compile through ccache (CMakePresets.json).  Paths inside the
# checkout are hashed relative to it, so one cache serves this command, CI
# (.ci/run) and every clone of the same folder (unity sources include their
# files by absolute path).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# A test stage's processor seconds count the processes its tests leave
# running behind them too (X servers, Wine's servers and desktops), which
# scripts/run-and-reap.py waits for.
tick=$(getconf CLK_TCK)
child_cpu() {  # processor seconds (user + system) the finished commands of the shell $1 took
  awk -v tick="$tick" '{sub(/.*\) /, ""); printf "%d", ($14 + $15) / tick}' "/proc/$1/stat"
}

stage() {
  local name=$1
  shift
  local start=$SECONDS shell=$BASHPID cpu
  cpu=$(child_cpu "$shell")
  echo "=== $name"
  local status=0
  "$@" || status=$?
  echo "=== $name took $((SECONDS - start)) s ($(($(child_cpu "$shell") - cpu)) processor s)"
  return $status
}

# The entries of a tree without a limit of their own (a TIMEOUT,
# cmake/TestFramework.cmake): each could run on without end.
unlimited_tests() {
  ctest --preset "$1" --show-only=json-v1 | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
print(" ".join(t["name"] for t in tests if "TIMEOUT" not in [p["name"] for p in t.get("properties", [])]))'
}

every_test_limited() {
  local tree unlimited status=0
  for tree in native windows; do
    unlimited=$(unlimited_tests $tree)
    [ -z "$unlimited" ] || { echo "test-all: $tree entries without a TIMEOUT: $unlimited" >&2; status=1; }
  done
  return $status
}

stage "set-up" scripts/setup.sh
stage "configure native" cmake --preset native
stage "configure windows" cmake --preset windows
stage "every test limited" every_test_limited
stage "build windows" cmake --build --preset windows -j "$jobs"
# The suite's road (a Windows test) runs the native tree's Vxcheck.
stage "build native Vxcheck" cmake --build --preset native -j "$jobs" --target Vxcheck

# The Windows tests that drive programs through their windows run in Wine
# sessions of their own and mostly wait on the screen, so twice as many
# run at once as there are cores (up to 8 sessions, for memory).  They run
# in a process group of their own, so that all of it ends with this script.
windows_jobs=$((2 * jobs))
((windows_jobs <= 8)) || windows_jobs=$((jobs > 8 ? jobs : 8))
windows_log=$(mktemp)
set -m
stage "test windows" scripts/run-and-reap.py ctest --preset windows -j "$windows_jobs" > "$windows_log" 2>&1 &
windows_tests=$!
set +m
trap 'kill -- "-$windows_tests" 2>/dev/null || true; rm -f "$windows_log"' EXIT
echo "=== test windows: started in the background; its output follows when it ends"

status=0
if stage "build native" cmake --build --preset native -j "$jobs"; then
  stage "test native" scripts/run-and-reap.py ctest --preset native -j "$jobs" || status=1
else
  status=1
fi
echo "=== waiting for the Windows tests"
wait "$windows_tests" || status=1
cat "$windows_log"
exit $status
