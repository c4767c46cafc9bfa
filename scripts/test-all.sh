#!/bin/bash
# Sets everything up, builds both trees and runs all their tests:
# the native Linux tree (with address and undefined-behaviour sanitizers)
# and the Windows tree (under Wine).  Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "=== $name"
  local status=0
  "$@" || status=$?
  echo "=== $name took $((SECONDS - start)) s"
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
