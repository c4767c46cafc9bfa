#!/bin/bash
# Sets everything up, builds both trees and runs all their tests:
# the native Linux tree (with address and undefined-behaviour sanitizers)
# and the Windows tree (under Wine).  Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Both trees compile through ccache (CMakePresets.json).  Paths inside the
# checkout are hashed relative to it, so one cache serves this command, CI
# (.ci/run) and every clone wherever it lies.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

tick=$(getconf CLK_TCK)
child_cpu() {  # processor seconds (user + system) this script's finished commands took
  awk -v tick="$tick" '{sub(/.*\) /, ""); printf "%d", ($14 + $15) / tick}' /proc/$$/stat
}

stage() {
  local name=$1
  shift
  local start=$SECONDS cpu
  cpu=$(child_cpu)
  echo "=== $name"
  local status=0
  "$@" || status=$?
  echo "=== $name took $((SECONDS - start)) s ($(($(child_cpu) - cpu)) processor s)"
  return $status
}

stage "set-up" scripts/setup.sh
stage "configure native" cmake --preset native
stage "build native" cmake --build --preset native -j "$jobs"
stage "configure windows" cmake --preset windows
stage "build windows" cmake --build --preset windows -j "$jobs"

status=0
stage "test native" ctest --preset native -j "$jobs" || status=1
stage "test windows" ctest --preset windows -j "$jobs" || status=1
exit $status
