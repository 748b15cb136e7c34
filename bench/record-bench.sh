#!/usr/bin/env bash
# Recording benchmark: a private 1920x1080 Xvfb, then the recorder and
# `ffmpeg -f x11grab` record it in alternated pairs (see RecordBench.cpp).
# Usage: bench/record-bench.sh BUILD_DIR [seconds] [pairs] [take...]
#   takes: default typed ratetest zoom effects quick (all when none given);
#   "recorder" and "recorder-zoom" run the default or the zoomed take alone,
#   for a profiler. On a shared machine pin the run to a few cores
#   (taskset -c 6,7 bench/record-bench.sh ...): the X server, the recorder
#   and ffmpeg then share the same ones.
set -euo pipefail
BUILD=${1:?build dir with -DSUITE_BENCH=ON}
shift
NUMBER_FILE=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$NUMBER_FILE" 2>/dev/null &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -f "$NUMBER_FILE"' EXIT
for _ in $(seq 100); do [ -s "$NUMBER_FILE" ] && break; sleep 0.1; done
DISPLAY=":$(tr -d '\n' <"$NUMBER_FILE")" "$BUILD/bench/flickwell_record_bench" "$@"
