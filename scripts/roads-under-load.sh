#!/bin/bash
# Runs the wizards' roads (the Windows tree's tests labelled "road" whose
# names match ROADS) RUNS times in a row while stress-ng keeps every core
# busy, and prints each run's result and time: a road that fails on a busy
# machine is a broken road.
#   roads-under-load.sh [BUILD_DIR [RUNS [ROADS]]]
# BUILD_DIR defaults to build/windows, RUNS to 3, ROADS to "vxpilot_.*_road".
set -u
build=${1:-build/windows}
runs=${2:-3}
roads=${3:-vxpilot_.*_road}
cores=$(nproc)

# Bounded by itself too: it stops after two hours even if this script is killed.
stress-ng --cpu "$cores" --cpu-method matrixprod --timeout 7200 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
echo "roads under load: stress-ng on $cores cores (pid $stress), $runs runs of $roads"

failed=0
for run in $(seq 1 "$runs"); do
  begun=$(date +%s)
  ctest --test-dir "$build" -L road -R "$roads" --output-on-failure > "$build/roads-under-load-$run.log" 2>&1
  code=$?
  grep -E "^ *[0-9]+/[0-9]+ Test +#|tests passed|tests failed" "$build/roads-under-load-$run.log"
  echo "run $run: $([ $code -eq 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - begun )) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
  [ $code -eq 0 ] || failed=$((failed + 1))
done
echo "roads under load: $((runs - failed)) passed, $failed failed"
[ $failed -eq 0 ]
